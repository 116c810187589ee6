// The quick-customization popup of a toolbar (opened from its mark): the
// links that do not fit, then "Add or Remove Buttons", a sub-menu that lists
// every link of the toolbar with a check mark and shows or hides the link on
// a click without closing, "Reset Toolbar" and "Customize...".
#pragma once

#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarSubItems.h"

class TcxObjectLink;
class TcxTimer;

// The popup window. It keeps its parent toolbar's mark (screen rectangle) in
// its owner bounds, and closes shortly after the selection moved to another bar.
class TdxBarQuickControl : public TdxBarControl {
  DECLARE_CLASS(TdxBarQuickControl, TdxBarControl)
  TdxBarQuickControl(TComponent* AOwner, TdxBar* ABar);
  // The popup constructor (the class a toolbar names in GetQuickControlClass):
  // frees the internal items of the previous popup, then makes the popup of
  // the toolbar control AOrigin.ParentBarControl (showing nothing yet).
  explicit TdxBarQuickControl(TdxBarControlPopupOrigin AOrigin);
  ~TdxBarQuickControl() override;
  void AfterConstruction() override;
  static TdxBarQuickControl* CreateForPopup(TdxBarControl* AParentBarControl, TdxBar* ABar);

  TWinControl* GetOwnerControl() override;
  HBRUSH GetToolbarBrush() override;
  bool IsPopupWindow() override { return true; }
  bool IsQuickCustomizationControl() override { return true; }
  TdxBarKind Kind() const override { return bkBarQuickControl; }
  TCustomForm* GetHostForm() override;
  TPoint GetPopupSize() override;
  bool CanClose() override { return false; }
  bool BlocksOtherBars() override { return false; }
  // Opens against the mark: to the right only from a floating toolbar whose
  // painter wants it so.
  void Popup(const TRect& AOwnerRect) override;
  void StartHidingTimer();
  TcxTimer* HidingTimer() const { return FHidingTimer; }
  // What the timer does when it fires.
  void HidingTimerTick(TObject* Sender);
  TdxBarControl* ParentToolbar();
  // The parent toolbar's mark in screen coordinates.
  TRect GetMarkScreenRect() { return GetParentMarkScreenRect(); }

 protected:
  void WndProc(TMessage& Message) override;

 private:
  TcxTimer* FHidingTimer = nullptr;
  // Set by the popup constructor: AfterConstruction sets up the popup's own parts.
  bool FForPopup = false;
};

// "Add or Remove Buttons": its links are internal, so none is ever customized.
class TdxBarQuickAccessItem : public TdxBarSubItem {
  DECLARE_CLASS(TdxBarQuickAccessItem, TdxBarSubItem)
  explicit TdxBarQuickAccessItem(TComponent* AOwner);
  ~TdxBarQuickAccessItem() override;
  // The toolbar whose links the sub-menu lists.
  void SetToolbarControl(TdxBarControl* AControl);
  TdxBarControl* ToolbarControl() const;
  IdxBarControl* CreateSubMenuControl() override;
  // The list is made afresh each time the sub-menu opens.
  void FirePopup() override;

 private:
  TcxObjectLink* FToolbarControlLink = nullptr;
};

class TdxBarQuickAccessSubControl : public TdxBarSubMenuControl {
  DECLARE_CLASS(TdxBarQuickAccessSubControl, TdxBarSubMenuControl)
  using TdxBarSubMenuControl::TdxBarSubMenuControl;
  bool IsQuickCustomizationControl() override { return true; }
};

// The check-list entry: one item per popup, one link per toolbar link; each
// link's original link is the toolbar link it stands for.
class TdxBarQuickCustItem : public TdxBarButton {
  DECLARE_CLASS(TdxBarQuickCustItem, TdxBarButton)
  using TdxBarButton::TdxBarButton;
  void DoClick() override;
};

DECLARE_ENUM(TdxBarQuickCustExtButtonKind, qebReset, qebCustomize)

// "Reset Toolbar" and "Customize...".
class TdxBarQuickCustExtButton : public TdxBarButton {
  DECLARE_CLASS(TdxBarQuickCustExtButton, TdxBarButton)
  explicit TdxBarQuickCustExtButton(TComponent* AOwner) : TdxBarButton(AOwner) {}
  ~TdxBarQuickCustExtButton() override;
  TdxBarQuickCustExtButtonKind ButtonKind = qebCustomize;
  void SetToolbarControl(TdxBarControl* AControl);
  void DoClick() override;

 private:
  TcxObjectLink* FToolbarControlLink = nullptr;
};

class TdxCustomQuickCustItemControl : public TdxBarButtonControl {
  DECLARE_CLASS(TdxCustomQuickCustItemControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  virtual bool IsChecked() = 0;

 protected:
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
  int CalcWidth() override;
};

class TdxBarQuickCustItemControl : public TdxCustomQuickCustItemControl {
  DECLARE_CLASS(TdxBarQuickCustItemControl, TdxCustomQuickCustItemControl)
  using TdxCustomQuickCustItemControl::TdxCustomQuickCustItemControl;
  void ExecuteClick(bool AByMouse) override;
  using TdxCustomQuickCustItemControl::ExecuteClick;
  bool ClickClosesMenus() override { return false; }
  bool IsChecked() override;
  // The toolbar link this entry stands for (nil when it is gone).
  TdxBarItemLink* SourceLink();

 protected:
  String FetchCaption() override;
  TBitmap* FetchGlyph() override;
  int FetchImageIndex() override;
  TCustomImageList* ImageListForSize(TdxBarItemControlViewSize ASize) override;
  String FetchHint() override;
  TBitmap* FetchLargeGlyph() override;
  int FetchLargeImageIndex() override;
  TShortCut FetchShortCut() override;
};

class TdxBarQuickCustExtButtonControl : public TdxCustomQuickCustItemControl {
  DECLARE_CLASS(TdxBarQuickCustExtButtonControl, TdxCustomQuickCustItemControl)
  using TdxCustomQuickCustItemControl::TdxCustomQuickCustItemControl;
  bool IsChecked() override { return false; }

 protected:
  int CalcTextAreaOffset() override;
};

void dxBarQuickCustomizationInitialize();
void dxBarQuickCustomizationFinalize();
