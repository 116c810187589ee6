// Popup menus: a list of item links a form shows as a context menu or as the
// drop-down menu of a button, in a sub-menu window at a screen point. By
// default Popup runs a message loop of its own until the menu closes, so
// that the caller gets control back only after the user chose or cancelled.
// The model holds no window: the menu window comes from the bar controls
// layer's maker (dxBarSubMenuControlFactory), and a button's item control
// answers through the seam at the end of this header.
#pragma once

#include "bars/model/dxBarComponents.h"
#include "foundation/cxControlsRoutines.h"

class TBitmap;
class TcxCanvas;
class TFont;
class TWinControl;
class TdxBarItemOptions;

class TdxBarCustomPopupMenu : public TdxBarComponent,
                              public IdxBarLinksOwner,
                              public IdxBarSubMenuOwner,
                              public IcxMenuPopupSource {
  DECLARE_CLASS(TdxBarCustomPopupMenu, TdxBarComponent)
  // EdxException when no bar manager lives in the process.
  explicit TdxBarCustomPopupMenu(TComponent* AOwner);
  ~TdxBarCustomPopupMenu() override;
  void AfterConstruction() override;

  TBitmap* BackgroundBitmap() const { return FBackgroundBitmap; }
  void SetBackgroundBitmap(TBitmap* AValue);
  // Nil and the current manager are ignored.
  void SetBarManager(TdxBarManager* AValue);
  int BarSize() const { return FBarSize; }
  void SetBarSize(int AValue);
  TFont* EditFont() const { return FEditFont; }
  // A copy of the manager's font until the menu's own is set.
  TFont* Font() const { return FFont; }
  void SetFont(TFont* AValue);
  bool UseOwnFont() const { return FUseOwnFont; }
  void SetUseOwnFont(bool AValue);
  // The manager's font changed: a menu without a font of its own takes it; one
  // with its own keeps it. Either makes its edit font again (the manager's
  // scaling may have changed), and an open menu window is told.
  void ManagerFontChanged();
  TdxBarItemLinks* ItemLinks() const { return FItemLinks; }
  void SetItemLinks(TdxBarItemLinks* AValue);
  bool UseRecentItems() const;
  void SetUseRecentItems(bool AValue);
  // The menu window of the links while the menu is open, else nil.
  IdxBarControl* SubMenuControl() const;
  // The menu window is open.
  bool IsPopupVisible() const { return FPopupMenuVisible; }
  bool UseOwnMessageLoop() const { return FUseOwnMessageLoop; }
  // The item control that opens the menu as its drop-down, nil otherwise.
  TdxBarItemControlBase* OwnerItemControl() const { return FOwnerItemControl; }
  void SetOwnerItemControl(TdxBarItemControlBase* AValue) { FOwnerItemControl = AValue; }

  // What the next popup is shown with (PopupEx restores the defaults).
  TWinControl* OwnerControl() const { return FOwnerControl; }
  const TRect* OwnerBounds() const { return FOwnerBounds; }
  int OwnerWidth() const { return FOwnerWidth; }
  int OwnerHeight() const { return FOwnerHeight; }
  bool ShowAnimation() const { return FShowAnimation; }

  void Popup(int X, int Y);
  void PopupEx(int X, int Y, int AOwnerWidth, int AOwnerHeight, bool AShowAnimation, const TRect* AOwnerBounds,
               bool AUseOwnMessageLoop = true, TWinControl* AOwnerControl = nullptr);
  void PopupFromCursorPos();

  // Whether a key message (with the present Shift, Ctrl and Alt) is a
  // shortcut of one of the links; the link's item runs when it is.
  bool IsShortCutKey(TWMKey& AMessage);
  // Whether the item may be linked into the menu: its own placement rule
  // passes and its links do not already reference this menu.
  bool CheckRecursion(TdxBarItem* AItem, String& AErrorText);

  // The sub-menu window's close-up and popup notices.
  void SubMenuCloseUp(TObject* Sender);
  void SubMenuPopup(TObject* Sender);

  // Nil: the plain sub-menu window of the bar controls layer.
  virtual TClass GetSubMenuControlClass();
  virtual TClass GetItemLinksClass();
  // Makes the links of GetItemLinksClass for the menu (after construction,
  // so that a descendant's override is the one that runs).
  virtual TdxBarItemLinks* CreateItemLinks();
  virtual bool ExecuteShortCut(Word) { return false; }
  // A window of GetSubMenuControlClass owned by the manager; nil while the
  // bar controls layer has not started.
  virtual IdxBarControl* CreateSubMenuControl();
  virtual void FirePaintBar(TcxCanvas* ACanvas, const TRect& ARect);

  // A popup menu is always enabled and ignores Enabled and Visible.
  bool Enabled() override { return true; }
  void SetEnabled(bool) override {}
  void SetVisible(TdxBarItemVisible) override {}
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;

  // IdxBarLinksOwner
  TdxBarItemLinks* GetItemLinks() override { return FItemLinks; }
  IdxBarControl* CreateBarControl() override { return CreateSubMenuControl(); }
  bool CanContainItem(TdxBarItem* AItem, String& AErrorText) override { return CheckRecursion(AItem, AErrorText); }
  TComponent* GetInstance() override { return this; }
  // IdxBarSubMenuOwner
  int GetBarSize() override { return FBarSize; }
  void DrawBar(TcxCanvas* ACanvas, const TRect& ARect) override;
  bool AllowsMenuCustomizing() override { return true; }
  TFont* GetMenuFont() override { return FUseOwnFont ? FFont : nullptr; }
  TFont* GetMenuEditFont() override { return FUseOwnFont ? FEditFont : nullptr; }
  TBitmap* GetMenuBackgroundBitmap() override;
  // IcxMenuPopupSource
  bool IsMenuShortCut(TWMKey& AMessage) override { return IsShortCutKey(AMessage); }
  void PopupAt(int X, int Y) override { Popup(X, Y); }

  TNotifyEvent OnCloseUp;
  TdxBarPaintSubMenuBarEvent OnPaintBar;
  TNotifyEvent OnPopup;

 protected:
  // The message loop of Popup, until the menu has closed (or was freed).
  virtual void RunMessageLoop();
  // The menu answers to another manager from now on (a stored BarManager
  // read after the menu took the first manager there was).
  virtual void BarManagerChanged() {}

 private:
  void FontChanged(TObject* Sender);
  void ResetPopupDefaults();
  void ApplyEditFont();

  TBitmap* FBackgroundBitmap = nullptr;
  int FBarSize = 0;
  TFont* FEditFont = nullptr;
  TFont* FFont = nullptr;
  bool FInternalFontChange = false;
  TdxBarItemLinks* FItemLinks = nullptr;
  const TRect* FOwnerBounds = nullptr;
  TRect FOwnerBoundsCopy;
  TdxBarItemControlBase* FOwnerItemControl = nullptr;
  TWinControl* FOwnerControl = nullptr;
  int FOwnerWidth = 0;
  int FOwnerHeight = 0;
  bool FPopupMenuVisible = false;
  bool FShowAnimation = true;
  bool FUseOwnFont = false;
  bool FUseOwnMessageLoop = true;
};

// The published popup menu of forms.
class TdxBarPopupMenu : public TdxBarCustomPopupMenu {
  DECLARE_CLASS(TdxBarPopupMenu, TdxBarCustomPopupMenu)
  explicit TdxBarPopupMenu(TComponent* AOwner) : TdxBarCustomPopupMenu(AOwner) {}
  TdxBarItemOptions* ItemOptions() const;
  void SetItemOptions(TdxBarItemOptions* AValue);
};

// ---------------------------------------------------------------------------
// Seam filled by the bar controls layer: the menu windows of popup menus
// ---------------------------------------------------------------------------

// Where and how a button's drop-down menu opens, as its item control says.
struct TdxBarDropDownPlacement {
  // The control's bar is a menu or a vertical toolbar: the menu opens to the side.
  bool OpensSideways = false;
  // The control's rectangle on the screen when its bar gives children
  // shadows, else empty.
  TRect OwnerBounds;
  TWinControl* OwnerControl = nullptr;
  bool ShowAnimation = false;
  int ItemWidth = 0;
  int ItemHeight = 0;
};

// What a button's drop-down menu needs of the item control that opens it
// (the menu window itself comes from dxBarSubMenuControlFactory).
class IdxBarPopupMenuWindows {
 public:
  // The placement values of a button's item control.
  virtual TdxBarDropDownPlacement DropDownPlacement(TdxBarItemControlBase* AControl) = 0;
  // The opened window remembers the control as its drop-down button, and
  // opened by keyboard, its first selectable link is selected.
  virtual void AttachDropDownButton(IdxBarControl* AWindow, TdxBarItemControlBase* AControl, bool AByMouse) = 0;

 protected:
  ~IdxBarPopupMenuWindows() = default;
};
// Nil until the bar controls layer starts: buttons then open no drop-down menu.
IdxBarPopupMenuWindows*& dxBarPopupMenuWindows();
