// The application menu's window: a sub-menu window whose items column shares
// its content area with the extra pane on the right and a row of buttons
// along the bottom. The buttons are links of the menu window's own; their
// controls are rebuilt each time the menu shows.
#pragma once

#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarSubMenuControl.h"

#include <vector>

class TdxBarApplicationMenuControl;
class TdxBarCustomApplicationMenu;

// ---------------------------------------------------------------------------
// The extra pane: a hidden toolbar in a dock of its own inside the menu window
// ---------------------------------------------------------------------------

// Group separators run across the pane, above the item that begins the group.
class TdxBarExtraPaneControlViewInfo : public TdxBarControlViewInfo {
  DECLARE_CLASS(TdxBarExtraPaneControlViewInfo, TdxBarControlViewInfo)
  using TdxBarControlViewInfo::TdxBarControlViewInfo;

 protected:
  void AddSeparatorForLink(TdxBarItemLink* ALink) override;
};

// The toolbar window of the extra pane. It belongs to the menu: it never
// docks elsewhere nor floats, it has no frame, it stacks its items one under
// the other, and the questions a menu answers for its items (painter,
// behaviour, accelerators, Escape, customizing) go to the menu window.
class TdxBarExtraPaneControl : public TdxBarControl {
  DECLARE_CLASS(TdxBarExtraPaneControl, TdxBarControl)
  TdxBarExtraPaneControl(TComponent* AOwner, TdxBar* ABar) : TdxBarControl(AOwner, ABar) {}

  // The menu window the pane's dock lies in; nil once it has gone.
  TdxBarApplicationMenuControl* Menu() const;
  bool IsControlsCreated() const { return FIsControlsCreated; }

  bool CanDock() override { return false; }
  // Its entries look like the menu's, never like raised toolbar buttons.
  bool UsesNonFlatLook() override { return false; }
  // The pane shows no rarely used items: no layout waits for later (its
  // own rebuild of the list's lines would ask for one again and again).
  void ScheduleRepaint() override {}
  TdxBarBehaviorOptions BehaviorOptions() override;
  const TdxBarPainter* GetPainter() override;
  bool IsInActiveChain() override;
  // Hiding the pane closes the whole menu chain.
  void Hide() override;
  void DrawBackgroundRect(HDC DC, const TRect& ARect, bool AInClientCoords, TColor AColor, HBRUSH ABrush) override;
  void DrawFrame(HDC) override {}
  bool HasNonClientArea() override { return false; }

 protected:
  TClass GetViewInfoClass() override { return TdxBarExtraPaneControlViewInfo::StaticClass(); }
  void WndProc(TMessage& Message) override;
  void CalcLayout() override;
  void CalcItemsRect() override;
  void CalcToolbarItemRects() override;
  void CreateLinkControls() override;
  bool ExpandsContainerItems() override { return true; }
  void DestroyLinkControls() override;
  void DrawBarBackground() override;
  void DrawSeparator(const TRect& ARect, bool AHorizontal) override;
  void HideChain() override;
  // The pane takes the keyboard as a menu does, within the menu's activity:
  // not as a toolbar of the form (which cancels what the form is doing and
  // would close the menu the pane lies in).
  void EnterBarFocus(TdxBarItemControl* AControl) override { TCustomdxBarControl::EnterBarFocus(AControl); }
  void LeaveBarFocus() override { TCustomdxBarControl::LeaveBarFocus(); }
  void HandleBarKey(TWMKey& Message) override;
  TdxBarItemLink* FindEnabledLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter,
                                         bool& AShared) override;
  void ActivateItemByAccel(TdxBarItemControl* AControl, bool AShared) override;
  bool OpensCustomizePopupOn(bool APressed) override;
  void InitCustomizePopup() override;
  void ShowCustomizePopup(TdxBarItemControl* AControl) override;

 private:
  bool FIsControlsCreated = false;
};

// The private dock of the extra pane: nobody docks into it, and its only
// toolbar covers its whole client area. The menu window places it.
class TdxBarExtraPaneDockControl : public TdxBarDockControl {
  DECLARE_CLASS(TdxBarExtraPaneDockControl, TdxBarDockControl)
  explicit TdxBarExtraPaneDockControl(TComponent* AOwner);
  TClass GetBarControlClass() override { return TdxBarExtraPaneControl::StaticClass(); }
  // The toolbar docked here, nil when none.
  TdxBarControl* PaneControl() const;
  void ArrangeRows() override;
  // The menu window decides the dock's size.
  void UpdateDockSize() override {}
};

class TdxBarApplicationMenuControlViewInfo : public TdxBarSubMenuControlViewInfo {
  DECLARE_CLASS(TdxBarApplicationMenuControlViewInfo, TdxBarSubMenuControlViewInfo)
  using TdxBarSubMenuControlViewInfo::TdxBarSubMenuControlViewInfo;
  // The menu's controls, then every visible bottom button that has a place.
  void Calculate() override;
};

class TdxBarApplicationMenuControl : public TdxBarSubMenuControl {
  DECLARE_CLASS(TdxBarApplicationMenuControl, TdxBarSubMenuControl)
  // The owner is the bar manager.
  explicit TdxBarApplicationMenuControl(TComponent* AOwner);
  ~TdxBarApplicationMenuControl() override;
  // Unless the manager is being customized: the extra pane's dock and its
  // hidden toolbar (the dock's class is a virtual choice, made here).
  void AfterConstruction() override;
  virtual TClass GetExtraPaneDockControlClass() { return TdxBarExtraPaneDockControl::StaticClass(); }
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // The pane's toolbar takes part in the menu's activity.
  bool IsInActiveChain() override;
  // The items, the pane and the buttons are one level of keyboard navigation.
  String GetAccessibilityHelperClass() override { return L"TdxBarApplicationMenuControlAccessibilityHelper"; }

  // The application menu becomes the owner of the button links too.
  void SetItemLinks(TdxBarItemLinks* AValue) override;
  TdxBarBehaviorOptions BehaviorOptions() override;
  // The component whose links the window shows; nil for links of another owner.
  TdxBarCustomApplicationMenu* ApplicationMenu() const;
  TdxBarItemLinks* ButtonLinks() const { return FButtonLinks; }
  const TRect& ButtonsRect() const { return FButtonsRect; }
  const TRect& ExtraPaneRect() const { return FExtraPaneRect; }
  int ExtraPaneSize() const { return FExtraPaneSize; }
  // The hidden toolbar that shows the extra pane and its dock; nil for a
  // menu made while customizing.
  TdxBar* Bar() const { return FBar; }
  TdxBarExtraPaneDockControl* ExtraPaneDockControl() const { return FExtraPaneDockControl; }
  // The pane's toolbar window while the menu shows, else nil.
  TdxBarExtraPaneControl* ExtraPaneControl() const;
  // The sub-menu's content rectangle: the client area less the sub-menu's
  // own offsets (the application menu's frame lies inside it).
  TRect ContentRect();

  // Layout.
  void CalcMenuSize(TSize& ASize) override;
  TRect GetContentOffsets() override;
  // Sub-menus of the items open over the extra pane.
  bool GetChildPlacementRect(TRect& ARect) override;
  // Painting.
  void DrawBorder(HDC DC, const TRect& ARect) override;
  void PaintContent() override;
  void DrawBackground(TcxCanvas* ACanvas, const TRect& ARect, HBRUSH ABrush, TColor AColor) override;
  // Showing: the button links are filled from the menu's buttons first.
  void ShowMenuWindow() override;

  // Also the controls of the bottom buttons.
  bool OwnsItemControl(TdxBarItemControl* AControl) override;
  // Fills the button links with one link per button of the menu.
  void RebuildButtonLinks();

 protected:
  TClass GetViewInfoClass() override { return TdxBarApplicationMenuControlViewInfo::StaticClass(); }
  void CalcItemsRect() override;
  // The menu's column, then the row of buttons.
  void CalcMenuItemRects(int ATopIndex, int& ABottom) override;
  // Only controls painted as menu items scroll into view.
  void MakeItemVisible(TdxBarItemControl* AControl) override;
  // Accelerators are looked up over the items, the pane and the buttons
  // together (a scratch collection of copies of their links).
  TdxBarItemLink* FindLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter) override;
  TdxBarItemLink* FindEnabledLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter,
                                         bool& AShared) override;
  void ActivateItemByAccel(TdxBarItemControl* AControl, bool AShared) override;
  // The pane's toolbar goes before the window it lies in.
  void DestroyWnd() override;

 private:
  friend class TdxBarExtraPaneControl;
  void CreateExtraPane();
  // Fills the scratch collection with copies of every link the keyboard can
  // reach; false when a link handler freed this menu or the collection.
  bool RebuildTotalItemLinks();
  // The items' links, the pane's and the buttons' one after the other.
  std::vector<TdxBarItemLinks*> AcceleratorLinkSources();
  void ArrangeButtons();
  // The part of the content area around the items, pane and band.
  void PaintContentArea(TcxCanvas* ACanvas);

  TdxBar* FBar = nullptr;
  TdxBarExtraPaneDockControl* FExtraPaneDockControl = nullptr;
  TdxBarItemLinks* FTotalItemLinks = nullptr;
  TdxBarItemLinks* FButtonLinks = nullptr;
  TRect FButtonsRect;
  TRect FExtraPaneRect;
  int FExtraPaneSize = 0;
};
