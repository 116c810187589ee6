// The item controls of sub items (a menu entry or toolbar button that opens
// the item's own links as a sub-menu), of container items (on a toolbar they
// open their generated links in a menu of their own; in a menu those links
// stand in place) and of a maximized MDI child's system-menu entry.
#pragma once

#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"

class TCustomdxBarContainerItem;
class TCustomdxBarSubItem;
class TSystemMenuSubItem;

class TdxBarSubItemControl : public TdxBarButtonLikeControl {
  DECLARE_CLASS(TdxBarSubItemControl, TdxBarButtonLikeControl)
  using TdxBarButtonLikeControl::TdxBarButtonLikeControl;
  void BeforeDestruction() override;

  TCustomdxBarSubItem* SubItem() const;
  // The sub-menu window: the bar control of the item's links, nil until made.
  TdxBarSubMenuControl* SubMenu();
  TCustomdxBarControl* SubMenuControl() override;
  TCustomdxBarControl* OpenSubMenuControl() override { return SubMenuControl(); }
  bool IsDroppedDown() override;
  void FillDrawParams(bool AFull) override;
  bool CanDropDownNow() override;
  bool ClickExecutesItem() override { return false; }
  bool ClickClosesMenus() override { return false; }
  bool HasDropDown() override { return true; }
  bool OpensSubItems() override { return true; }
  bool UsesParentSubMenuStyle() override;
  bool AcceptsDoubleClick() override;
  bool IsAcceleratorChar(Word AKey) override;
  void BecomeActive(bool AImmediately, bool AByMouse) override;
  void BecomeInactive(bool AImmediately) override;
  void Press(bool AByMouse) override;
  void CloseUp(bool AHasSubMenu) override;
  void DropDown(bool AByMouse) override;
  // No longer active, without closing anything: its menu is already going.
  void LeaveActiveState() { FIsActive = false; }

  // Makes the item's links create their menu window.
  virtual void EnsureSubMenuControl();
  virtual void PrepareSubMenu();
  // The screen point the menu opens at and the size of the owner it leaves
  // uncovered (its width beside a menu, its height below a toolbar).
  virtual void CalcSubMenuOrigin(TPoint& AOrigin, int& AOwnerWidth, int& AOwnerHeight);
  // Whether becoming active may open the menu.
  virtual bool MayDropDown() { return true; }

 protected:
  String AccessibilityHelperClass() override { return L"TdxBarSubItemControlAccessibilityHelper"; }
  void OpenByPress(bool AByMouse) override;
  bool ArrowInTextColor() override;
  bool HasCustomSelectedTextColor() override;
  int CaptionAreaWidth() override;
  int GetCaptionOffset() override;
  TdxBarItemViewLevels GetPossibleViewLevels() override;
  TdxBarItemControlViewStructure DefaultViewStructure() override;

 private:
  // The menu closed by itself (Esc, a click elsewhere): the control closes up too.
  void HandleMenuClosed(TObject* ASender);
};

class TdxBarContainerItemControl : public TdxBarSubItemControl {
  DECLARE_CLASS(TdxBarContainerItemControl, TdxBarSubItemControl)
  using TdxBarSubItemControl::TdxBarSubItemControl;
  TCustomdxBarContainerItem* ContainerItem() const;
  void EnsureSubMenuControl() override;
  bool DrawsSelected() override;
  bool OpensSubItems() override;

 protected:
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
  String FetchCaption() override;
};

// The menu a container item opens from a toolbar: the container's generated
// links, taken out again when it closes.
class TContainerItemSubMenuControl : public TdxBarSubMenuControl {
  DECLARE_CLASS(TContainerItemSubMenuControl, TdxBarSubMenuControl)
  explicit TContainerItemSubMenuControl(TComponent* AOwner);
  ~TContainerItemSubMenuControl() override;
  TCustomdxBarContainerItem* ContainerItem() const {
    return static_cast<TCustomdxBarContainerItem*>(FContainerItem.Get());
  }
  void SetContainerItem(TCustomdxBarContainerItem* AValue) { FContainerItem.Reset(AValue); }
  bool IsCustomizing() override { return false; }
  // Fired after the generated links are taken out, when the menu closes.
  const TNotifyEvent& OnContainerCloseUp() const { return FOnContainerCloseUp; }
  void SetOnContainerCloseUp(const TNotifyEvent& AValue) { FOnContainerCloseUp = AValue; }

 private:
  void HandleCloseUp(TObject* ASender);
  // Followed, not owned: a menu whose free waits for its own paint outlives
  // the item when a drawing handler frees it.
  TObjectWatch FContainerItem;
  TNotifyEvent FOnContainerCloseUp;
};

class TSystemMenuSubItemControl : public TdxBarSubItemControl {
  DECLARE_CLASS(TSystemMenuSubItemControl, TdxBarSubItemControl)
  using TdxBarSubItemControl::TdxBarSubItemControl;
  TSystemMenuSubItem* Item() const;
  bool AllowsCustomizing() override { return false; }
  bool IsSelectable() override;
  bool DrawsShadow() override { return false; }
  bool OpensSubItems() override { return false; }
  bool CanDropDownNow() override;
  // A double click runs the child's default system command (normally Close).
  bool AcceptsDoubleClick() override { return true; }
  void DefaultDoubleClickAction() override;

 protected:
  int CalcWidth() override { return GetSystemMetrics(SM_CXSMICON); }
  int CalcHeight() override { return GetSystemMetrics(SM_CYSMICON); }
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
};

// The controls layer's part of sub items: the menu window maker and the
// opener of a link's sub-menu (dxBarSubItems.h), filled at start-up.
void dxBarSubItemControlsInitialize();
void dxBarSubItemControlsFinalize();
