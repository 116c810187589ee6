#include "bars/controls/dxBarSubMenuControl.h"

#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "platform/core/Exceptions.h"

#include <algorithm>

IMPLEMENT_CLASS(TdxBarSubMenuControlViewInfo, TCustomdxBarControlViewInfo,
                (ConstructWith<TdxBarSubMenuControlViewInfo, TCustomdxBarControl>))
IMPLEMENT_CLASS(TdxBarSubMenuControl, TCustomdxBarControl, (ConstructWith<TdxBarSubMenuControl, TComponent>))
IMPLEMENT_CLASS(TdxBarInternalSubMenuControl, TdxBarSubMenuControl,
                (ConstructWith<TdxBarInternalSubMenuControl, TComponent>))
IMPLEMENT_CLASS(TdxBarCustomizingPopup, TdxBarInternalSubMenuControl,
                (ConstructWith<TdxBarCustomizingPopup, TComponent>))

// ---------------------------------------------------------------------------
// Layout values
// ---------------------------------------------------------------------------

TdxBarSubMenuPlacement dxBarCalcSubMenuPlacement(const TdxBarSubMenuPlacementInput& AInput) {
  TdxBarSubMenuPlacement result;
  result.Bounds = AInput.Bounds;
  return result;
}

TdxBarMenuAnimations dxBarResolveMenuAnimation(TdxBarMenuAnimations AAnimation, int ARandom100) {
  if (AAnimation != maRandom) return AAnimation;
  if (ARandom100 < 33) return maUnfold;
  if (ARandom100 < 66) return maSlide;
  return maFade;
}

TdxBarSubMenuScrollState dxBarCalcSubMenuScrollState(int, int, int) { return {}; }

int dxBarSubMenuDetachCaptionHeight(int ATextHeight) {
  const int h = ATextHeight / 2;
  return h % 2 == 0 ? h + 1 : h;
}

int dxBarSubMenuLargeItemTextSize(int ATextSize, bool AShowDescriptions) {
  return AShowDescriptions ? ATextSize * 5 / 2 : ATextSize * 2;
}

TColor dxBarSubMenuLightColor(TColor AButtonFace) { return AButtonFace; }

// ---------------------------------------------------------------------------
// View info
// ---------------------------------------------------------------------------

void TdxBarSubMenuControlViewInfo::Calculate() { TCustomdxBarControlViewInfo::Calculate(); }

TdxBarSubMenuControl* TdxBarSubMenuControlViewInfo::BarControl() const {
  return static_cast<TdxBarSubMenuControl*>(TCustomdxBarControlViewInfo::BarControl());
}

// ---------------------------------------------------------------------------
// The menu window
// ---------------------------------------------------------------------------

TdxBarSubMenuControl::TdxBarSubMenuControl(TComponent* AOwner) : TCustomdxBarControl(AOwner) {}
TdxBarSubMenuControl::~TdxBarSubMenuControl() = default;
void TdxBarSubMenuControl::BeforeDestruction() { TCustomdxBarControl::BeforeDestruction(); }
void TdxBarSubMenuControl::Show() {}
void TdxBarSubMenuControl::Hide() {}
void TdxBarSubMenuControl::SetMenuOrigin(const TPoint&) {}
void TdxBarSubMenuControl::SetMenuParentItemControl(TdxBarItemControlBase*) {}
TdxBarItemControl* TdxBarSubMenuControl::ParentItemControl() const {
  return FDropDownButton ? static_cast<TdxBarItemControl*>(FDropDownButton) : FSubItem;
}
IdxBarSubMenuOwner* TdxBarSubMenuControl::SubMenuOwner() const { return nullptr; }
void TdxBarSubMenuControl::TerminateAnimation() {}
bool TdxBarSubMenuControl::MenusExpanded() { return false; }
void TdxBarSubMenuControl::SetMenusExpanded(bool) {}
void TdxBarSubMenuControl::SetTopIndex(int AValue) { FTopIndex = std::max(0, AValue); }
bool TdxBarSubMenuControl::IsScrollButtonVisible(bool) { return false; }
TRect TdxBarSubMenuControl::GetScrollButtonRect(bool) { return TRect(); }
void TdxBarSubMenuControl::TimerFired(UINT_PTR) {}
int TdxBarSubMenuControl::BandSize() { return 0; }
TRect TdxBarSubMenuControl::BandRect() { return TRect(); }
bool TdxBarSubMenuControl::IsDetachable() { return false; }
int TdxBarSubMenuControl::DetachCaptionHeight() { return 0; }
TRect TdxBarSubMenuControl::DetachCaptionRect() { return TRect(); }
TdxBarSubMenuFrame TdxBarSubMenuControl::MenuFrame() { return TdxBarSubMenuFrame(); }
void TdxBarSubMenuControl::DoDetach() {}
void TdxBarSubMenuControl::CalcLayout() { TCustomdxBarControl::CalcLayout(); }
bool TdxBarSubMenuControl::HitTestDropLink(TPoint APoint, TdxBarItemLink*& ALink, bool& AVertical, bool& ABefore,
                                           bool& AOnSeparator) {
  return TCustomdxBarControl::HitTestDropLink(APoint, ALink, AVertical, ABefore, AOnSeparator);
}
void TdxBarSubMenuControl::CalcMetrics() { TCustomdxBarControl::CalcMetrics(); }
bool TdxBarSubMenuControl::CanShowItemHints() { return false; }
TPersistent* TdxBarSubMenuControl::GetOwnerObject() { return nullptr; }
int TdxBarSubMenuControl::CalcTextSize() { return TCustomdxBarControl::CalcTextSize(); }
int TdxBarSubMenuControl::FrameBorderSize() { return TCustomdxBarControl::FrameBorderSize(); }
TRect TdxBarSubMenuControl::GetOuterBounds() { return TCustomdxBarControl::GetOuterBounds(); }
bool TdxBarSubMenuControl::IsOwnerWindow(HWND) { return false; }
bool TdxBarSubMenuControl::IsInternalPopup() { return false; }
bool TdxBarSubMenuControl::HasMark() { return false; }
TRect TdxBarSubMenuControl::GetMarkRect() { return TRect(); }
void TdxBarSubMenuControl::ChangeMarkState(TdxBarMarkState AValue) { TCustomdxBarControl::ChangeMarkState(AValue); }
void TdxBarSubMenuControl::ChangeSelectedItemControl(TdxBarItemControl* AValue) {
  TCustomdxBarControl::ChangeSelectedItemControl(AValue);
}
void TdxBarSubMenuControl::RepaintItemControl(TdxBarItemControl* AControl) {
  TCustomdxBarControl::RepaintItemControl(AControl);
}
void TdxBarSubMenuControl::DrawBackgroundRect(HDC DC, const TRect& ARect, bool AInClientCoords, TColor AColor,
                                              HBRUSH ABrush) {
  TCustomdxBarControl::DrawBackgroundRect(DC, ARect, AInClientCoords, AColor, ABrush);
}
bool TdxBarSubMenuControl::HasCustomBackground() { return false; }
void TdxBarSubMenuControl::PaintNonClientArea(HDC) {}
TBitmap* TdxBarSubMenuControl::GetBackgroundBitmap() { return nullptr; }
int TdxBarSubMenuControl::BeginGroupSize() { return TCustomdxBarControl::BeginGroupSize(); }
int TdxBarSubMenuControl::ItemTextSize(TdxBarItemControl* AControl) const {
  return TCustomdxBarControl::ItemTextSize(AControl);
}
TFont* TdxBarSubMenuControl::GetItemEditFont() { return TCustomdxBarControl::GetItemEditFont(); }
bool TdxBarSubMenuControl::IsCustomizing() { return TCustomdxBarControl::IsCustomizing(); }
bool TdxBarSubMenuControl::IsShadowVisible() { return TCustomdxBarControl::IsShadowVisible(); }
int TdxBarSubMenuControl::LinkBeginGroupSize(TdxBarItemLink* ALink) {
  return TCustomdxBarControl::LinkBeginGroupSize(ALink);
}
TRect TdxBarSubMenuControl::GetItemAreaRect(TdxBarItemControl* AControl, bool AWithSeparator) {
  return TCustomdxBarControl::GetItemAreaRect(AControl, AWithSeparator);
}
void TdxBarSubMenuControl::DrawItemControlContent(TdxBarItemControl* AControl, TcxCanvas* ACanvas,
                                                  const TRect& ARect) {
  TCustomdxBarControl::DrawItemControlContent(AControl, ACanvas, ARect);
}
void TdxBarSubMenuControl::PaintItemControls() { TCustomdxBarControl::PaintItemControls(); }
bool TdxBarSubMenuControl::IsMouseInputBlocked(bool ACheckPosition) {
  return TCustomdxBarControl::IsMouseInputBlocked(ACheckPosition);
}
void TdxBarSubMenuControl::DrawBorder(HDC, const TRect&) {}
bool TdxBarSubMenuControl::GetFixedSize(TSize&) { return false; }
bool TdxBarSubMenuControl::RightButtonActsAsLeft() { return true; }
void TdxBarSubMenuControl::CalcContentSize(TSize& ASize) { ASize = TSize(); }
UINT TdxBarSubMenuControl::ScrollInterval() { return dxBarSubMenuScrollInterval; }
void TdxBarSubMenuControl::ShowMenuWindow() {}
void TdxBarSubMenuControl::PaintContent() {}
void TdxBarSubMenuControl::DrawBackground(TcxCanvas*, const TRect&, HBRUSH, TColor) {}
TRect TdxBarSubMenuControl::GetNonClientExtents(bool) { return TRect(); }
TRect TdxBarSubMenuControl::GetContentOffsets() { return TRect(); }
void TdxBarSubMenuControl::PlaceMenu(TSize, bool& AFlippedX, bool& AFlippedY) { AFlippedX = AFlippedY = false; }
void TdxBarSubMenuControl::MarkRecentItems() {}
void TdxBarSubMenuControl::PaintClientTo(HDC) {}
void TdxBarSubMenuControl::CreateParams(TCreateParams& Params) { TCustomdxBarControl::CreateParams(Params); }
void TdxBarSubMenuControl::CreateWnd() { TCustomdxBarControl::CreateWnd(); }
void TdxBarSubMenuControl::DestroyWnd() { TCustomdxBarControl::DestroyWnd(); }
void TdxBarSubMenuControl::DestroyWindowHandle() { TCustomdxBarControl::DestroyWindowHandle(); }
void TdxBarSubMenuControl::WndProc(TMessage& Message) { TCustomdxBarControl::WndProc(Message); }
void TdxBarSubMenuControl::Paint() {}
void TdxBarSubMenuControl::RecalcLayout(bool ARebuildControls) { TCustomdxBarControl::RecalcLayout(ARebuildControls); }
bool TdxBarSubMenuControl::IsUpdateLocked() { return TCustomdxBarControl::IsUpdateLocked(); }
void TdxBarSubMenuControl::CalcItemsRect() { TCustomdxBarControl::CalcItemsRect(); }
void TdxBarSubMenuControl::CalcMenuItemRects(int ATopIndex, int& ABottom) {
  TCustomdxBarControl::CalcMenuItemRects(ATopIndex, ABottom);
}
void TdxBarSubMenuControl::ReserveTopScrollArea() {}
void TdxBarSubMenuControl::ReserveBottomScrollArea() {}
void TdxBarSubMenuControl::MakeItemVisible(TdxBarItemControl*) {}
void TdxBarSubMenuControl::AssignDefaultFont() {}
void TdxBarSubMenuControl::CreateLinkControls() { TCustomdxBarControl::CreateLinkControls(); }
void TdxBarSubMenuControl::DestroyLinkControls() { TCustomdxBarControl::DestroyLinkControls(); }
void TdxBarSubMenuControl::BarMouseLeave() { TCustomdxBarControl::BarMouseLeave(); }
void TdxBarSubMenuControl::ItemMouseMove(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) {
  TCustomdxBarControl::ItemMouseMove(AShift, APoint, AControl);
}
void TdxBarSubMenuControl::ItemMouseDown(TMouseButton AButton, TShiftState AShift, TPoint APoint,
                                         TdxBarItemControl* AControl) {
  TCustomdxBarControl::ItemMouseDown(AButton, AShift, APoint, AControl);
}
void TdxBarSubMenuControl::ReturnFocus() { TCustomdxBarControl::ReturnFocus(); }
void TdxBarSubMenuControl::ApplyIsActive(bool AValue) { TCustomdxBarControl::ApplyIsActive(AValue); }
void TdxBarSubMenuControl::HideChain() { TCustomdxBarControl::HideChain(); }
void TdxBarSubMenuControl::HandleBarKey(TWMKey& Message) { TCustomdxBarControl::HandleBarKey(Message); }
void TdxBarSubMenuControl::ActivateItemByAccel(TdxBarItemControl* AControl, bool AByKey) {
  TCustomdxBarControl::ActivateItemByAccel(AControl, AByKey);
}
bool TdxBarSubMenuControl::AllowsCustomizing() { return TCustomdxBarControl::AllowsCustomizing(); }
void TdxBarSubMenuControl::TrackDragPoint(TPoint) {}
void TdxBarSubMenuControl::InitCustomizePopup() {}
void TdxBarSubMenuControl::ShowCustomizePopup(TdxBarItemControl* AControl) {
  TCustomdxBarControl::ShowCustomizePopup(AControl);
}
void TdxBarSubMenuControl::StartAnimation(bool, bool) {}
void TdxBarSubMenuControl::AnimationThreadTerminated(TObject*) { FAnimationThread = nullptr; }
void TdxBarSubMenuControl::KillScrollTimer() {}
void TdxBarSubMenuControl::KillExpandTimer() {}
void TdxBarSubMenuControl::StartExpandTimer(UINT_PTR, UINT) {}
void TdxBarSubMenuControl::UpdateDetachCaptionSelection(const TPoint&) {}
void TdxBarSubMenuControl::CreateLightBrush() {}
void TdxBarSubMenuControl::FreeLightBrush() {}
void TdxBarSubMenuControl::WMTimer(TMessage&) {}
void TdxBarSubMenuControl::WMKeyDown(TMessage&) {}
void TdxBarSubMenuControl::WMLButtonDown(TMessage&) {}
void TdxBarSubMenuControl::WMNCCalcSize(TMessage&) {}
void TdxBarSubMenuControl::WMNCHitTest(TMessage&) {}
void TdxBarSubMenuControl::WMPrint(TMessage&) {}
void TdxBarSubMenuControl::WMPrintClient(TMessage&) {}
void TdxBarSubMenuControl::FontChanged(TMessage&) {}

TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl(TComponent* AOwner) : TdxBarSubMenuControl(AOwner) {}
TdxBarInternalSubMenuControl::~TdxBarInternalSubMenuControl() = default;

TdxBarCustomizingPopup::TdxBarCustomizingPopup(TComponent* AOwner) : TdxBarInternalSubMenuControl(AOwner) {
  FShowAnimation = false;
}
void TdxBarCustomizingPopup::DoShowCustomizingPopup() {}

IdxBarSubMenuControl* dxBarCreateSubMenuControl(TComponent* AOwner, TClass AClass) {
  if (!AClass) return Make<TdxBarSubMenuControl>(AOwner);
  if (!AClass->InheritsFrom(TdxBarSubMenuControl::StaticClass()))
    throw EInvalidOperation(L"Not a menu window class: " + String(AClass->Name));
  return static_cast<TdxBarSubMenuControl*>(AClass->NewInstance(AOwner));
}
