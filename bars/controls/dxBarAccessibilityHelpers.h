// The accessibility helpers of the objects of the bar system: docks, bar
// windows (toolbars and menus), a toolbar's mark, its caption-button group and
// each caption button, and the item controls. Together they form the tree that
// keyboard navigation and key tips walk (dock, toolbars, items; toolbar,
// caption buttons; menu, items) and that accessibility clients read through
// IAccessible. A helper keeps no state of its own: it reads its owner, which
// makes it on first request through the factories installed at start-up.
#pragma once

#include "bars/controls/dxBarAccessibility.h"

#include <vector>

class IdxBarAccessibilityHelper;
class TdxBarApplicationMenuControl;
class TdxBarApplicationMenuControlAccessibilityHelper;
class TCustomdxBarControl;
class TdxBarButtonLikeControl;
class TdxBarCaptionButton;
class TdxBarCaptionButtons;
class TdxBarControl;
class TdxBarItemControl;
class TdxBarItemLink;
class TdxBarItemLinks;
class TdxBarSubMenuControl;
class TdxDockControl;

class TdxDockControlAccessibilityHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TdxDockControlAccessibilityHelper, TdxBarAccessibilityHelper)
  using TdxBarAccessibilityHelper::TdxBarAccessibilityHelper;
  TdxDockControl* DockControl() const;

  // A root, except the dock of an application menu's extra pane, which is
  // the last child of the menu window's helper.
  TcxAccessibilityHelper* Parent() override;
  // The bar windows of all rows, row by row, column by column.
  TcxAccessibilityHelper* ChildAt(int AIndex) override;
  int ChildCount() override;
  int IndexOfChild(TcxAccessibilityHelper* AChild) override;
  HWND OwnerObjectWindow() override;
  TRect ScreenBounds(int AChildID) override;
  int AccessibleState(int AChildID) override;
  int AccessibleRole(int AChildID) override;
  int SupportedFeatures(int AChildID) override;
  int ChildAtPoint(TPoint APoint, int& AIndex) override;
  int NavigateFrom(int AIndex, int ADirection) override;
  TdxBarManager* BarManager() override;
  // A root of the helper trees: hands out the process-wide key-tip windows manager.
  bool KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) override;
};

class TCustomdxBarControlAccessibilityHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TCustomdxBarControlAccessibilityHelper, TdxBarAccessibilityHelper)
  using TdxBarAccessibilityHelper::TdxBarAccessibilityHelper;
  TCustomdxBarControl* BarControl() const;

  // The item controls in display order.
  TcxAccessibilityHelper* ChildAt(int AIndex) override;
  int ChildCount() override;
  // Only item-control helpers are children here; -1 for any other.
  int IndexOfChild(TcxAccessibilityHelper* AChild) override;
  HWND OwnerObjectWindow() override;
  TRect ScreenBounds(int AChildID) override;
  int AccessibleState(int AChildID) override;
  int SupportedFeatures(int AChildID) override;
  // The item control under a screen point.
  int ChildAtPoint(TPoint APoint, int& AIndex) override;
  // A client steps from child to child: in order, or by the children's places.
  int NavigateFrom(int AIndex, int ADirection) override;
  TdxBarManager* BarManager() override;
  TdxBarAccessibilityHelper* BarLevelObject() override;
  // No moving among the items while a selected windowed item is active.
  bool AllowsChildNavigation(Word AKey) override;
  // Ctrl: the next toolbar; else the neighbour of the child in the bar's tab direction.
  TdxBarAccessibilityHelper* NextChildInTabOrder(int AIndex, TShiftState AShift) override;

  // The bar that shows this bar's hidden items: none in this system (raises EdxException).
  virtual TdxBarAccessibilityHelper* OverflowBarHelper();
  // The bar control the helper stands for.
  virtual TCustomdxBarControl* TargetBarControl() = 0;
  // Where the key tip of an item goes (screen) and how it is aligned there.
  virtual void KeyTipPointOfChild(TdxBarItemControl* AItemControl, TPoint& APoint, TAlignment& AHorzAlign,
                                  TcxAlignmentVert& AVertAlign);
  // The helper of the item's neighbour in a direction (0 left, 1 up, 2 right, 3 down), nil when none.
  virtual TdxBarAccessibilityHelper* NeighbourOfChild(TdxBarItemControl* AItemControl, int ADirection);
  // Whether the bar's parts are hidden from navigation and clients.
  virtual bool HidesChildren() { return false; }
  // The keyboard leaves the bar: it loses the focus, or at least its selected item.
  virtual void ReleaseKeyboardSelection();

 protected:
  // The bar control's key handling for its selected item.
  bool PassKeyToBar(Word& AKey);
  // Index of an item control in the bar's display order, -1 when not shown.
  int IndexOfItemControl(TdxBarItemControl* AControl);
  TdxBarItemControl* ItemControlAt(int AIndex);
  // Scrolls the bar's selected item into view.
  void MakeSelectionVisible();
};

class TdxBarControlAccessibilityHelper : public TCustomdxBarControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarControlAccessibilityHelper, TCustomdxBarControlAccessibilityHelper)
  using TCustomdxBarControlAccessibilityHelper::TCustomdxBarControlAccessibilityHelper;
  TdxBarControl* Toolbar() const;

  // The item controls, then the caption-button group.
  TcxAccessibilityHelper* ChildAt(int AIndex) override;
  int ChildCount() override;
  int IndexOfChild(TcxAccessibilityHelper* AChild) override;
  // The dock's helper while docked; none while floating.
  TcxAccessibilityHelper* Parent() override;
  String AccessibleName(int AChildID) override;
  int AccessibleRole(int AChildID) override;
  TdxBarAccessibilityHelper* BarLevelObject() override { return this; }
  // A floating toolbar is a root: it hands out the key-tip windows manager.
  bool KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) override;
  // A vertical toolbar turns the arrows a quarter before the bar sees them.
  bool ProcessNavigationKey(Word& AKey) override;
  void MarkSelected(bool ASetFocus) override;
  void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) override;
  TCustomdxBarControl* TargetBarControl() override;
  // Left and Right step through the selectable links and the mark after the
  // last of them, round and round; Up and Down by geometry.
  TdxBarAccessibilityHelper* NeighbourOfChild(TdxBarItemControl* AItemControl, int ADirection) override;
  // Navigation steps through the item controls, the mark, then the caption
  // buttons (the mark is no accessible child of the bar).
  TdxBarAccessibilityHelper* NavigationChild(int AIndex) override;
  int NavigationChildCount() override;
  int NavigationChildIndex(TdxBarAccessibilityHelper* AChild) override;

  // The extra pane of an application menu leaves the keyboard to the menu.
  void ReleaseKeyboardSelection() override;

  // The helper of the toolbar's mark, nil while it has none.
  TdxBarAccessibilityHelper* MarkHelper();
  // The application menu's helper when the toolbar is its extra pane, else nil.
  TdxBarApplicationMenuControlAccessibilityHelper* PaneMenuHelper();
  // The arrow direction on the screen as the links run (a vertical toolbar
  // turns left into up and right into down).
  int TurnedDirection(int ADirection);
};

class TdxBarSubMenuControlAccessibilityHelper : public TCustomdxBarControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarSubMenuControlAccessibilityHelper, TCustomdxBarControlAccessibilityHelper)
  using TCustomdxBarControlAccessibilityHelper::TCustomdxBarControlAccessibilityHelper;
  TdxBarSubMenuControl* SubMenu() const;

  int AccessibleRole(int AChildID) override;
  bool ProcessNavigationKey(Word& AKey) override;
  TCustomdxBarControl* TargetBarControl() override;
  // Right of the band, at the item's vertical centre.
  void KeyTipPointOfChild(TdxBarItemControl* AItemControl, TPoint& APoint, TAlignment& AHorzAlign,
                          TcxAlignmentVert& AVertAlign) override;
  void ReleaseKeyboardSelection() override;
  // The menu's key tips are a level below the item that opened it.
  TdxBarAccessibilityHelper* KeyTipScopeParent() override;
  bool IsKeyTipScope() override { return true; }
  void LeaveKeyTipScope() override;

  // The selectable link before or after ALink (the first one when ALink is nil), nil when none.
  TdxBarItemLink* AdjacentSelectableLink(TdxBarItemLink* ALink, bool AForward);
  virtual void NavigateHorizontally(bool ALeftKey);
  virtual void NavigateVertically(bool AUpKey, bool AByTab);
};

// The application menu: its items, the extra pane beside them (whose dock is
// the menu's last child) and the row of buttons below them are one level of
// navigation. Up, Down and Tab move through the three groups in turn, going
// on from the last link of one to the first of the next; Left and Right go
// by the places of the items, the menu's items standing for the whole height
// of the items area beside the pane.
class TdxBarApplicationMenuControlAccessibilityHelper : public TdxBarSubMenuControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarApplicationMenuControlAccessibilityHelper, TdxBarSubMenuControlAccessibilityHelper)
  using TdxBarSubMenuControlAccessibilityHelper::TdxBarSubMenuControlAccessibilityHelper;
  TdxBarApplicationMenuControl* Menu() const;

  TcxAccessibilityHelper* ChildAt(int AIndex) override;
  int ChildCount() override;
  int IndexOfChild(TcxAccessibilityHelper* AChild) override;
  // The keys of the menu's items, its buttons and (handed on by the pane) the pane's entries.
  bool ProcessNavigationKey(Word& AKey) override;
  void NavigateHorizontally(bool ALeftKey) override;
  void NavigateVertically(bool AUpKey, bool AByTab) override;
  TdxBarAccessibilityHelper* NeighbourOfChild(TdxBarItemControl* AItemControl, int ADirection) override;
  // A button's key tip stands at the centre of the button.
  void KeyTipPointOfChild(TdxBarItemControl* AItemControl, TPoint& APoint, TAlignment& AHorzAlign,
                          TcxAlignmentVert& AVertAlign) override;
  // The level above: what the menu's owner control offers as its accessible object.
  TdxBarAccessibilityHelper* KeyTipScopeParent() override;

  // The link after (or before) the control's in the order of the groups, round and round.
  TdxBarAccessibilityHelper* AdjacentInGroups(TdxBarItemControl* AControl, bool AForward);
  // The nearest control in an arrow direction from AControl, by the places used for moving.
  TdxBarAccessibilityHelper* DirectionalNeighbour(TdxBarItemControl* AControl, int ADirection);

 private:
  // The control the keyboard stands on in the menu, the pane or the buttons; nil when none.
  TdxBarItemControl* CurrentControl();
  // The groups that take part, in order: items, pane entries, buttons.
  std::vector<TdxBarItemLinks*> Groups();
  // A control's screen bounds as used for moving by the arrows.
  TRect NavigationBounds(TdxBarItemControl* AControl);
  TcxAccessibilityHelper* PaneDockHelper();
};

class TdxBarControlMarkAccessibilityHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TdxBarControlMarkAccessibilityHelper, TdxBarAccessibilityHelper)
  using TdxBarAccessibilityHelper::TdxBarAccessibilityHelper;
  ~TdxBarControlMarkAccessibilityHelper() override;
  TdxBarControl* Toolbar() const;

  TcxAccessibilityHelper* Parent() override;
  HWND OwnerObjectWindow() override;
  TRect ScreenBounds(int AChildID) override;
  int AccessibleState(int AChildID) override;
  bool Selectable() override { return Visible(); }
  TdxBarManager* BarManager() override;
  TdxBarAccessibilityHelper* BarLevelObject() override;
  // Along the links the mark comes after the last selectable link and
  // before the first one; across them, by geometry.
  IdxBarAccessibilityHelper* FindNeighbourInDirection(int ADirection) override;
  bool ProcessNavigationKey(Word& AKey) override;
  bool WantsNavigationKey(Word AKey) override;
  void MarkSelected(bool ASetFocus) override;
  void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) override;

 private:
  // The mark's popup closed: by Escape in navigation mode the mark is selected again.
  void MarkPopupDestroyed(TObject* Sender);
  // The popup the mark listens to, for as long as both exist.
  TObjectWatch FWatchedPopup;
};

class TdxBarCaptionButtonsAccessibilityHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TdxBarCaptionButtonsAccessibilityHelper, TdxBarAccessibilityHelper)
  using TdxBarAccessibilityHelper::TdxBarAccessibilityHelper;
  TdxBarCaptionButtons* CaptionButtons() const;
  TdxBarControl* Toolbar() const;

  // The buttons in reverse order: the first child is the rightmost button.
  TcxAccessibilityHelper* ChildAt(int AIndex) override;
  int ChildCount() override;
  int IndexOfChild(TcxAccessibilityHelper* AChild) override;
  TcxAccessibilityHelper* Parent() override;
  HWND OwnerObjectWindow() override;
  TRect ScreenBounds(int AChildID) override;
  int AccessibleState(int AChildID) override;
  int SupportedFeatures(int AChildID) override;
  int NavigateFrom(int AIndex, int ADirection) override;
  TdxBarManager* BarManager() override;
  TdxBarAccessibilityHelper* BarLevelObject() override;
  void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) override;
};

class TdxBarCaptionButtonAccessibilityHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TdxBarCaptionButtonAccessibilityHelper, TdxBarAccessibilityHelper)
  using TdxBarAccessibilityHelper::TdxBarAccessibilityHelper;
  TdxBarCaptionButton* CaptionButton() const;
  TdxBarControl* Toolbar() const;

  TcxAccessibilityHelper* Parent() override;
  HWND OwnerObjectWindow() override;
  TRect ScreenBounds(int AChildID) override;
  int AccessibleState(int AChildID) override;
  int AccessibleRole(int AChildID) override;
  String AccessibleName(int AChildID) override;
  int SupportedFeatures(int AChildID) override;
  bool Selectable() override { return Visible(); }
  TdxBarManager* BarManager() override;
  TdxBarAccessibilityHelper* BarLevelObject() override;
  bool ProcessNavigationKey(Word& AKey) override;
  bool WantsNavigationKey(Word AKey) override;
  void MarkSelected(bool ASetFocus) override;
  void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) override;
  String AssignedKeyTip() override;
  String DefaultKeyTip() override { return L"Y"; }
  void FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo) override;
  void ExecuteKeyTip(TObject* Sender) override;

 private:
  void ClickButton();
  void UpdateButtonStates();
};

class TdxBarItemControlAccessibilityHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TdxBarItemControlAccessibilityHelper, TdxBarAccessibilityHelper)
  using TdxBarAccessibilityHelper::TdxBarAccessibilityHelper;
  TdxBarItemControl* ItemControl() const;

  TcxAccessibilityHelper* Parent() override;
  HWND OwnerObjectWindow() override;
  TRect ScreenBounds(int AChildID) override;
  int AccessibleState(int AChildID) override;
  int AccessibleRole(int AChildID) override;
  // The caption without its accelerator marks.
  String AccessibleName(int AChildID) override;
  String DefaultActionText(int AChildID) override;
  // The press is posted: the click may close the program or free the bar,
  // which must not happen inside the client's call.
  void PerformDefaultAction(int AChildID) override;
  int SupportedFeatures(int AChildID) override;
  bool Selectable() override;
  TdxBarManager* BarManager() override;
  TdxBarAccessibilityHelper* BarLevelObject() override;
  IdxBarAccessibilityHelper* FindNeighbourInDirection(int ADirection) override;
  bool ProcessNavigationKey(Word& AKey) override;
  void MarkSelected(bool ASetFocus) override;
  void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) override;
  String AssignedKeyTip() override;
  // Alt plus a letter gives that letter; else the caption's accelerator; else "Y".
  String DefaultKeyTip() override;
  void FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo) override;

  // A hidden item's key tip runs the one of its copy on the overflow bar.
  virtual bool KeyTipActsThroughOverflow() { return false; }

 protected:
  TCustomdxBarControlAccessibilityHelper* ParentBarHelper();

 private:
  void ExecuteKeyTipThroughOverflow(TObject* Sender);
};

class TdxBarButtonLikeControlAccessibilityHelper : public TdxBarItemControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarButtonLikeControlAccessibilityHelper, TdxBarItemControlAccessibilityHelper)
  using TdxBarItemControlAccessibilityHelper::TdxBarItemControlAccessibilityHelper;
  TdxBarButtonLikeControl* ButtonLikeControl() const;

  int AccessibleRole(int AChildID) override;
  // Opens the drop-down when the control has one for key tips, else clicks.
  void ExecuteKeyTip(TObject* Sender) override;
  // Ends keyboard handling and clicks, the item's UnclickAfterDoing off meanwhile.
  virtual void ClickByKeyTip();
  virtual bool OpensDropDownByKeyTip() { return false; }
  // Opens the drop-down; whether it is open now.
  virtual bool DropDownByKeyTip() { return false; }

 protected:
  bool OpenDropDownByPress(bool AByMouse);
};

class TdxBarButtonControlAccessibilityHelper : public TdxBarButtonLikeControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarButtonControlAccessibilityHelper, TdxBarButtonLikeControlAccessibilityHelper)
  using TdxBarButtonLikeControlAccessibilityHelper::TdxBarButtonLikeControlAccessibilityHelper;
  int AccessibleRole(int AChildID) override;
  bool OpensDropDownByKeyTip() override;
  bool DropDownByKeyTip() override { return OpenDropDownByPress(false); }
};

class TdxBarSubItemControlAccessibilityHelper : public TdxBarButtonLikeControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarSubItemControlAccessibilityHelper, TdxBarButtonLikeControlAccessibilityHelper)
  using TdxBarButtonLikeControlAccessibilityHelper::TdxBarButtonLikeControlAccessibilityHelper;
  int AccessibleRole(int AChildID) override;
  bool OpensDropDownByKeyTip() override { return true; }
  bool DropDownByKeyTip() override { return OpenDropDownByPress(true); }
};

// The helper of an item control that hosts a window (edits, combos). It asks
// the item control only what every item control answers (HasWindow).
class TdxBarWinControlAccessibilityHelper : public TdxBarItemControlAccessibilityHelper {
  DECLARE_CLASS(TdxBarWinControlAccessibilityHelper, TdxBarItemControlAccessibilityHelper)
  using TdxBarItemControlAccessibilityHelper::TdxBarItemControlAccessibilityHelper;
  int AccessibleRole(int AChildID) override;
  bool KeyTipActsThroughOverflow() override { return true; }
  // Keyboard handling ends and the control becomes the selected object, with the focus.
  void ExecuteKeyTip(TObject* Sender) override;
};

// The factories the owners call, by the helper class name each owner gives;
// nil for a name that has no helper.
TObject* dxBarCreateDockAccessibilityHelper(TdxDockControl* ADock, const String& AClassName);
TObject* dxBarCreateBarControlAccessibilityHelper(TCustomdxBarControl* ABarControl, const String& AClassName);
TObject* dxBarCreateMarkAccessibilityHelper(TdxBarControl* AControl, const String& AClassName);
TObject* dxBarCreateItemControlAccessibilityHelper(TdxBarItemControl* AControl, const String& AClassName);
IdxBarAccessibilityHelper* dxBarCreateCaptionButtonAccessibilityHelper(TObject* AOwner, const String& AClassName);

// The bar windows' start-up installs the factories; shutdown clears them and
// drops default actions still waiting to run.
void dxBarAccessibilityHelpersInitialize();
void dxBarAccessibilityHelpersFinalize();
// The message window the default actions are posted to, made on first use;
// nil outside start-up and shutdown.
HWND dxBarAccessibleActionsWindow();
