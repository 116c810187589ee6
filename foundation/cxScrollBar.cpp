/*
 * Draws a scroll bar without the system control and turns mouse input, repeat timer ticks and
 * reflected scroll messages into positions between Min and Max. The view info computes the
 * rectangles of arrows, thumb and page areas from size, range and position; painting and hit
 * testing both read those rectangles. Property setters go through SetScrollParams, which checks,
 * clamps and raises the change, while user actions go through Scroll, which lets OnScroll adjust
 * the target first. A press lives in FState from MouseDown until CancelScroll, which also ends it
 * when the bar is disabled or hidden. Handlers may free the bar, so results of Scroll,
 * CancelScroll and CallUserCode must be tested before members are touched again.
 */
#include "foundation/cxScrollBar.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <climits>

namespace {

// How far the mouse may leave the bar while dragging the thumb before the
// thumb jumps back: along the bar and across it.
constexpr int kTrackingSlackAlong = 34;
constexpr int kTrackingSlackAcross = 136;

// Meaningful for the four repeating parts; the thumb and sbpNone fall through to scTrack, which
// moves nothing by itself.
TScrollCode ScrollCodeOfPart(TcxScrollBarPart APart) {
  switch (APart) {
    case sbpLineUp: return scLineUp;
    case sbpLineDown: return scLineDown;
    case sbpPageUp: return scPageUp;
    case sbpPageDown: return scPageDown;
    default: return scTrack;
  }
}

// MulDiv in 64 bits: a range may span the whole of the integers (Max - Min + 1
// does not fit in 32 bits), and nothing to share out gives 0 (not the system's
// -1). Rounds to the nearest, halves away from zero, as MulDiv does.
Int64 MulDiv64(Int64 ANumber, Int64 ANumerator, Int64 ADenominator) {
  if (ADenominator == 0) return 0;
  const Int64 product = ANumber * ANumerator;
  const bool negative = (product < 0) != (ADenominator < 0);
  const Int64 p = product < 0 ? -product : product;
  const Int64 d = ADenominator < 0 ? -ADenominator : ADenominator;
  // Adding half the divisor before dividing rounds to the nearest: 7 * 1 / 2 gives (7 + 1) / 2 =
  // 4, and -7 * 1 / 2 gives -4 because the sign is put back afterwards. The product itself still
  // has to fit in 64 bits.
  const Int64 q = (p + d / 2) / d;
  return negative ? -q : q;
}

// Clamps before narrowing, so the cast cannot wrap. AMin must not exceed AMax, as std::clamp
// demands.
int ClampToInt(Int64 AValue, int AMin, int AMax) {
  return static_cast<int>(std::clamp<Int64>(AValue, AMin, AMax));
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxScrollBarViewInfo
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxScrollBarViewInfo, TObject, (ConstructWith<TcxScrollBarViewInfo, TcxScrollBar>))
END_CLASS

TcxScrollBarViewInfo::TcxScrollBarViewInfo(TcxScrollBar* AScrollBar) : FScrollBar(AScrollBar) {}

void TcxScrollBarViewInfo::Calculate() { DoCalculate(); }

void TcxScrollBarViewInfo::DoCalculate() {
  const int W = FScrollBar->Width();
  const int H = FScrollBar->Height();
  if (FScrollBar->Kind() == sbHorizontal) {
    // Half the bar is the limit for each arrow, so they never overlap: with a metric of 17, a bar
    // 20 wide gets two arrows of 10 and a track of length 0.
    const int L = std::min(GetSystemMetrics(SM_CYHSCROLL), W / 2);
    FTopLeftArrowRect = TRect(0, 0, L, H);
    FBottomRightArrowRect = TRect(W - L, 0, W, H);
  } else {
    const int L = std::min(GetSystemMetrics(SM_CXVSCROLL), H / 2);
    FTopLeftArrowRect = TRect(0, 0, W, L);
    FBottomRightArrowRect = TRect(0, H - L, W, H);
  }
  // Must come last, because the track is what the two arrow rectangles leave between them.
  CalculateThumbnailRect();
}

// The page areas are the track on either side of the thumb, so this has to run after every change
// of the thumb rectangle. Without a thumb both stay empty, and a click on the track then hits
// nothing.
void TcxScrollBarViewInfo::AdjustPageRects() {
  FPageUpRect = TRect();
  FPageDownRect = TRect();
  if (FThumbnailRect.IsEmpty()) return;
  if (FScrollBar->Kind() == sbHorizontal) {
    FPageUpRect = TRect(FTopLeftArrowRect.Right, 0, FThumbnailRect.Left, FScrollBar->Height());
    FPageDownRect = TRect(FThumbnailRect.Right, 0, FBottomRightArrowRect.Left, FScrollBar->Height());
  } else {
    FPageUpRect = TRect(0, FTopLeftArrowRect.Bottom, FScrollBar->Width(), FThumbnailRect.Top);
    FPageDownRect = TRect(0, FThumbnailRect.Bottom, FScrollBar->Width(), FBottomRightArrowRect.Top);
  }
}

// Caches the painter's minimum, which CalculateThumbnailRect reads. After a change of painter or
// theme it has to run before Calculate, or the thumb is laid out with the old minimum.
void TcxScrollBarViewInfo::CalculateMinThumnailSize() { FThumbnailSize = FScrollBar->GetMinThumbSize(); }

// Derives the thumb from range, page and position. Example with a page: range 0 to 100, page 10,
// track 200, position 50 gives a length of 10 * 200 / 101, rounded to 20, and an offset of 180 *
// 50 / 91, rounded to 99. A disabled bar gets no thumb.
void TcxScrollBarViewInfo::CalculateThumbnailRect() {
  FThumbnailRect = TRect();
  const TcxScrollBar* sb = FScrollBar;
  const bool horizontal = sb->Kind() == sbHorizontal;
  const int trackStart = horizontal ? FTopLeftArrowRect.Right : FTopLeftArrowRect.Bottom;
  const int T = (horizontal ? FBottomRightArrowRect.Left : FBottomRightArrowRect.Top) - trackStart;
  int start = 0, length = 0;
  bool has = sb->Enabled();
  const Int64 offset = Int64(sb->Position()) - sb->Min();
  const Int64 span = Int64(sb->Max()) - sb->Min();
  if (has && sb->PageSize() != 0) {
    // The page's share is taken of span + 1 because both ends of the range count as positions. A
    // page larger than the range is cut to the track length.
    length = static_cast<int>(std::min<Int64>(T, MulDiv64(sb->PageSize(), T, span + 1)));
    length = std::max(length, FThumbnailSize);
    // The minimum length may have made the thumb longer than its share, so the track must be able
    // to hold it; otherwise there is no thumb. A range of a single value has none either.
    has = T >= FThumbnailSize && span != 0;
    // A page covering the whole range leaves no room to move: the thumb
    // stays at the track start.
    const Int64 D = span - sb->PageSize() + 1;
    // With a page the thumb reaches the end of the track at Max - PageSize + 1. Positions beyond
    // that, such as 95 in a range of 0 to 100 with page 10 (last stop 91), are drawn at the end as
    // well.
    start = trackStart + static_cast<int>(MulDiv64(T - length, std::min(offset, D), D));
  } else if (has) {
    // Without a page the thumb has the system's fixed length, and the free track is shared out
    // over the whole span: track 200, thumb 17, position 50 of 0 to 100 gives 183 * 50 / 100,
    // rounded to 92.
    length = GetSystemMetrics(horizontal ? SM_CXHTHUMB : SM_CYVTHUMB);
    has = T >= length;
    if (T - length <= 0 || span == 0)
      start = trackStart;
    else
      start = trackStart + static_cast<int>(MulDiv64(T - length, offset, span));
  }
  if (has && length > 0) {
    if (horizontal)
      FThumbnailRect = TRect(start, 0, start + length, sb->Height());
    else
      FThumbnailRect = TRect(0, start, sb->Width(), start + length);
  }
  AdjustPageRects();
}

// Moves the thumb by pixels and leaves the bar's position alone, so that a dragged thumb can stand
// between two positions. The caller keeps APos inside the track.
void TcxScrollBarViewInfo::SetThumbnailPos(int APos) {
  if (FScrollBar->Kind() == sbHorizontal)
    FThumbnailRect = TRect(APos, FThumbnailRect.Top, APos + FThumbnailRect.Width(), FThumbnailRect.Bottom);
  else
    FThumbnailRect = TRect(FThumbnailRect.Left, APos, FThumbnailRect.Right, APos + FThumbnailRect.Height());
  AdjustPageRects();
}

// ---------------------------------------------------------------------------
// TcxScrollBar
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxScrollBar, TCustomControl, (ConstructWith<TcxScrollBar, TComponent>))
  b.Message<&TcxScrollBar::WMEraseBkgnd>(WM_ERASEBKGND);
  b.Message<&TcxScrollBar::WMCancelMode>(WM_CANCELMODE);
  b.Message<&TcxScrollBar::CMMouseEnter>(CM_MOUSEENTER);
  b.Message<&TcxScrollBar::CMMouseLeave>(CM_MOUSELEAVE);
  b.Message<&TcxScrollBar::CMEnabledChanged>(CM_ENABLEDCHANGED);
  b.Message<&TcxScrollBar::CMVisibleChanged>(CM_VISIBLECHANGED);
  b.Message<&TcxScrollBar::CMCtl3DChanged>(CM_CTL3DCHANGED);
  b.Message<&TcxScrollBar::CMSysColorChange>(CM_SYSCOLORCHANGE);
  b.Message<&TcxScrollBar::CNHScroll>(CN_HSCROLL);
  b.Message<&TcxScrollBar::CNVScroll>(CN_VSCROLL);
  b.Message<&TcxScrollBar::CNCtlColorScrollBar>(CN_CTLCOLORSCROLLBAR);
  using S = TcxScrollBar;
  DefaultValue(b.Prop(L"Kind", &S::Kind, &S::SetKind), sbHorizontal);
  DefaultValue(b.Prop(L"LargeChange", &S::LargeChange, &S::SetLargeChange), 1);
  DefaultValue(b.Prop(L"SmallChange", &S::SmallChange, &S::SetSmallChange), 1);
  DefaultValue(b.Prop(L"Max", &S::Max, &S::SetMax), 100);
  DefaultValue(b.Prop(L"Min", &S::Min, &S::SetMin), 0);
  b.Prop(L"PageSize", &S::PageSize, &S::SetPageSize);
  DefaultValue(b.Prop(L"Position", &S::Position, &S::SetPosition), 0);
  DefaultValue(b.Prop(L"UnlimitedTracking", &S::UnlimitedTracking, &S::SetUnlimitedTracking), 0);
  b.Prop(L"LookAndFeel", &S::LookAndFeel, &S::SetLookAndFeel);
  // The wish, not the flag a skin may have forced off, is what gets stored.
  b.Prop(L"Ctl3D", &S::Ctl3D, &S::SetCtl3D).Stored = [](TObject* o) {
    return !static_cast<TcxScrollBar*>(o)->ParentCtl3D();
  };
  PublishControl(b, {L"ParentCtl3D", L"Align", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode",
                     L"Enabled", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"Visible"});
  b.Field(L"OnChange", &S::OnChange);
  b.Field(L"OnScroll", &S::OnScroll);
  PublishControl(b, {L"OnContextPopup", L"OnDragDrop", L"OnDragOver"});
  b.Field(L"OnEndDock", &S::OnEndDock);
  PublishControl(b, {L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
  b.Field(L"OnStartDock", &S::OnStartDock);
  PublishControl(b, {L"OnStartDrag"});
END_CLASS

TcxScrollBar::TcxScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FBitmap = Make<TBitmap>();
  FBitmap->SetPixelFormat(pfDevice);
  // The canvas draws on the off-screen bitmap, not on the window; Paint copies the result over.
  FCanvas = Make<TcxCanvas>(FBitmap->Canvas());
  FLookAndFeel = Make<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TcxScrollBar::LookAndFeelChangeHandler>(this);
  // Sizing here happens before the view info exists, which is why the methods reached from the
  // setters test FViewInfo. The first layout is made in AfterConstruction.
  SetWidth(121);
  // csCaptureMouse keeps mouse messages coming while the button is held outside the bar; dragging
  // and the MouseCapture test in TimerHandler depend on it.
  SetControlStyle(TControlStyle{csCaptureMouse, csFramed, csOpaque});
  FKind = sbHorizontal;
  SetHeight(GetSystemMetrics(SM_CYHSCROLL));
  FThemeChangedNotificator = Make<TdxThemeChangedNotificator>();
  FThemeChangedNotificator->OnThemeChanged = TdxThemeChangedEvent::Bind<&TcxScrollBar::ThemeChanged>(this);
  FTimer = Make<TcxTimer>(nullptr);
  // The timer rests until MouseDown starts it on an arrow or a page area.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(cxScrollBarFirstRepeatInterval);
  FTimer->SetOnTimer(TNotifyEvent::Bind<&TcxScrollBar::TimerHandler>(this));
}

void TcxScrollBar::AfterConstruction() {
  TCustomControl::AfterConstruction();
  // The view info's class and the minimum thumb are descendants' choices:
  // asked here, where their overrides answer.
  FViewInfo = GetViewInfoClass().Create(this);
  // The minimum thumb size comes first because Calculate already uses it.
  FViewInfo->CalculateMinThumnailSize();
  FViewInfo->Calculate();
}

TBitmap* TcxScrollBar::Bitmap() {
  // Sized on demand: a scroll bar is resized (and turned) several times
  // before it first shows, each size would make a device bitmap.
  if (Width() > 0 && Height() > 0 && (FBitmap->Width() != Width() || FBitmap->Height() != Height()))
    FBitmap->SetSize(Width(), Height());
  return FBitmap;
}

TcxScrollBar::~TcxScrollBar() {
  // The timer and the theme notificator go first, so neither can call into a bar whose view info
  // is already gone. The canvas goes before the bitmap it draws on.
  FreeAndNil(FTimer);
  FreeAndNil(FThemeChangedNotificator);
  FreeAndNil(FViewInfo);
  FreeAndNil(FLookAndFeel);
  FreeAndNil(FCanvas);
  FreeAndNil(FBitmap);
}

TcxScrollBarViewInfoClass TcxScrollBar::GetViewInfoClass() {
  return TcxScrollBarViewInfoClass::Of<TcxScrollBarViewInfo>();
}

// Throws before anything is changed. With Min 0 and Max 9 a page of 9 passes and 10 is refused;
// with Min -10 and Max -1 the limit is -1 + 10 = 9 too.
void TcxScrollBar::CheckScrollParams(int AMin, int AMax, int APageSize) {
  // The page is measured from 0, or from a minimum below 0: a range below
  // zero can hold a page as large as a range of the same length from 0 (in 64
  // bits: a range may reach from below 0 up to the largest integer).
  if (AMax < AMin || Int64(AMax) - std::min(AMin, 0) < APageSize)
    throw EInvalidOperation(cxLookUpResourceString(&scxScrollBarPropertyOutOfRange));
}

// The common path of the range and position setters after loading. An invalid range or page throws
// and leaves the bar as it was, whereas a position outside the range is moved to the nearest end
// without an error.
void TcxScrollBar::SetScrollParams(int AMin, int AMax, int APosition, int APageSize, bool ARedraw) {
  CheckScrollParams(AMin, AMax, APageSize);
  bool redraw = ARedraw && HandleAllocated();
  // The check above has ensured AMin <= AMax, which std::clamp needs.
  APosition = std::clamp(APosition, AMin, AMax);
  if (AMin == FMin && AMax == FMax && APageSize == FPageSize && APosition == FPosition)
    redraw = false;
  else {
    FMin = AMin;
    FMax = AMax;
    FPageSize = APageSize;
  }
  // An unchanged position raises no change event, but the thumb is still recomputed: range or page
  // may differ, and a thumb just dragged has to settle on the exact place of its position.
  if (APosition == FPosition) {
    if (FViewInfo) FViewInfo->CalculateThumbnailRect();
    if (redraw) RepaintBar();
    return;
  }
  // A new position also enables a disabled bar. Code that wants the bar disabled has to disable it
  // after setting the position.
  SetEnabled(true);
  FPosition = APosition;
  if (FViewInfo) FViewInfo->CalculateThumbnailRect();
  if (redraw) RepaintBar();
  // Stays last, since a handler may free the bar.
  FireChange();
}

// Note the argument order, position first; the page size is kept and the new range is checked
// against it.
void TcxScrollBar::SetParams(int APosition, int AMin, int AMax) {
  SetScrollParams(AMin, AMax, APosition, FPageSize, true);
}

// While loading, the four are taken as they are read: a stream holds Max before Min, and a
// range below the default Min (0) would be refused before its Min is read. Loaded checks
// them together.
void TcxScrollBar::SetMax(int AValue) {
  if (ComponentState().Contains(csLoading))
    FMax = AValue;
  else
    SetScrollParams(FMin, AValue, FPosition, FPageSize, true);
}

void TcxScrollBar::SetMin(int AValue) {
  if (ComponentState().Contains(csLoading))
    FMin = AValue;
  else
    SetScrollParams(AValue, FMax, FPosition, FPageSize, true);
}

void TcxScrollBar::SetPageSize(int AValue) {
  if (ComponentState().Contains(csLoading))
    FPageSize = AValue;
  else
    SetScrollParams(FMin, FMax, FPosition, AValue, true);
}

void TcxScrollBar::SetPosition(int AValue) {
  if (ComponentState().Contains(csLoading))
    FPosition = AValue;
  else
    SetScrollParams(FMin, FMax, AValue, FPageSize, true);
}

void TcxScrollBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TRect before = BoundsRect();
  // OnResize, run inside the system's resize, may free the bar.
  if (!CallUserCode({this}, [&] { TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight); })) return;
  // The off-screen image takes the new size when it is next asked for.
  if (BoundsRect() != before && Width() > 0 && Height() > 0 && FViewInfo) FViewInfo->Calculate();
}

// Turning the bar swaps its sides, so 121 by 17 becomes 17 by 121. During loading the size is left
// alone, because the stream supplies its own.
void TcxScrollBar::SetKind(TScrollBarKind AValue) {
  if (AValue == FKind) return;
  FKind = AValue;
  // The swapped size runs OnResize, which may free the bar.
  if (!ComponentState().Contains(csLoading) &&
      !CallUserCode({this}, [&] { SetBounds(Left(), Top(), Height(), Width()); }))
    return;
  // Needed besides the layout in SetBounds, which skips it when the bounds stay equal, as they do
  // for a square bar or while loading.
  if (FViewInfo) FViewInfo->Calculate();
  Invalidate();
}

void TcxScrollBar::SetLookAndFeel(TcxLookAndFeel* AValue) { FLookAndFeel->Assign(AValue); }

// FRealCtl3D holds what was asked for, so the answer stays true while a skin has switched the
// inherited flag off.
bool TcxScrollBar::Ctl3D() const { return TCustomControl::Ctl3D() || FRealCtl3D; }

void TcxScrollBar::SetCtl3D(bool AValue) {
  FRealCtl3D = AValue;
  if (TCustomControl::Ctl3D() != AValue) TCustomControl::SetCtl3D(AValue);
}

void TcxScrollBar::Loaded() {
  TCustomControl::Loaded();
  // The range read is checked as a whole now. A bad one fails the reading as it would have
  // failed a setter, and leaves the bar with the range of a new one.
  try {
    CheckScrollParams(FMin, FMax, FPageSize);
  } catch (...) {
    FMin = 0;
    FMax = 100;
    FPageSize = 0;
    FPosition = 0;
    if (FViewInfo) FViewInfo->Calculate();
    throw;
  }
  // A position read outside the range is clamped quietly; loading raises no change event.
  FPosition = std::clamp(FPosition, FMin, FMax);
  if (FViewInfo) FViewInfo->Calculate();
}

// ---- painter

void TcxScrollBar::FireChange() {
  // The parent's handling of the change may free the bar.
  if (!CallUserCode({this}, [&] { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); })) return;
  // The event comes after CM_CHANGED, and nothing may follow it that touches the bar.
  if (OnChange) OnChange(this);
}

// The handler receives the position by reference and may replace it; Scroll clamps what comes
// back.
void TcxScrollBar::FireScroll(TScrollCode AScrollCode, int& AScrollPos) {
  if (OnScroll) OnScroll(this, AScrollCode, AScrollPos);
}

void TcxScrollBar::DrawTrackBackground(TcxCanvas* ACanvas, const TRect& ARect) {
  FLookAndFeel->GetAvailablePainter(totScrollBar)->DrawScrollBarBackground(ACanvas, ARect, FKind == sbHorizontal);
}

void TcxScrollBar::DrawPart(TcxCanvas* ACanvas, const TRect& ARect, TcxScrollBarPart APart,
                            TcxButtonState AState) {
  FLookAndFeel->GetAvailablePainter(totScrollBar)->DrawScrollBarPart(ACanvas, FKind == sbHorizontal, ARect, APart,
                                                                      AState);
}

bool TcxScrollBar::UsesHotTrack() { return FLookAndFeel->GetAvailablePainter(totScrollBar)->IsButtonHotTrack(); }

int TcxScrollBar::GetMinThumbSize() {
  // The painter is asked with true for a vertical bar here, whereas the drawing calls pass true
  // for a horizontal one.
  return FLookAndFeel->GetAvailablePainter(totScrollBar)->ScrollBarMinimalThumbSize(FKind == sbVertical);
}

// A part looks pressed only while it is both pressed and under the mouse: dragging off a held
// arrow shows it normal, and no other part turns hot meanwhile. A thumb whose painter has no hot
// tracking stays normal even when pressed.
TcxButtonState TcxScrollBar::PartState(TcxScrollBarPart APart) {
  if (!Enabled()) return cxbsDisabled;
  if (APart != FState.HotPart || (APart == sbpThumbnail && !UsesHotTrack())) return cxbsNormal;
  if (FState.PressedPart == sbpNone)
    return ComponentState().Contains(csDesigning) ? cxbsNormal : cxbsHot;
  return APart == FState.PressedPart ? cxbsPressed : cxbsNormal;
}

void TcxScrollBar::PaintPart(TcxCanvas* ACanvas, const TRect& ARect, TcxScrollBarPart APart) {
  DrawPart(ACanvas, ARect, APart, PartState(APart));
}

void TcxScrollBar::PaintParts(TcxCanvas* ACanvas) {
  // The background covers the whole bar and has to come first, since the parts are drawn over it.
  DrawTrackBackground(ACanvas, TRect(0, 0, Width(), Height()));
  PaintPart(ACanvas, FViewInfo->TopLeftArrowRect(), sbpLineUp);
  PaintPart(ACanvas, FViewInfo->BottomRightArrowRect(), sbpLineDown);
  if (!FViewInfo->ThumbnailRect().IsEmpty()) PaintPart(ACanvas, FViewInfo->ThumbnailRect(), sbpThumbnail);
  if (!FViewInfo->PageUpRect().IsEmpty()) PaintPart(ACanvas, FViewInfo->PageUpRect(), sbpPageUp);
  if (!FViewInfo->PageDownRect().IsEmpty()) PaintPart(ACanvas, FViewInfo->PageDownRect(), sbpPageDown);
}

void TcxScrollBar::Paint() {
  if (Width() <= 0 || Height() <= 0 || !FViewInfo) return;
  // Called for its side effect: it brings the off-screen image to the current size before FCanvas
  // draws on it.
  Bitmap();
  PaintParts(FCanvas);
  // The finished image is copied in one step, so the window never shows a half-drawn bar.
  BitBlt(TCustomControl::Canvas()->Handle(), 0, 0, Width(), Height(), FBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TcxScrollBar::RepaintBar() {
  // Repaint draws at once instead of waiting for a later paint message, which keeps the bar in
  // step with a drag or a repeating press.
  if (HandleAllocated()) Repaint();
}

// A nonzero result reports the background as erased; Paint covers the entire client area, so
// erasing first would just flicker.
void TcxScrollBar::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

// ---- geometry

int TcxScrollBar::TrackStart() {
  return FKind == sbHorizontal ? FViewInfo->TopLeftArrowRect().Right : FViewInfo->TopLeftArrowRect().Bottom;
}

int TcxScrollBar::TrackLength() {
  return (FKind == sbHorizontal ? FViewInfo->BottomRightArrowRect().Left : FViewInfo->BottomRightArrowRect().Top) -
         TrackStart();
}

TcxScrollBarPart TcxScrollBar::GetScrollBarPart(const TPoint& P) {
  auto in = [&P](const TRect& R) { return R.Contains(P); };
  if (!in(TRect(0, 0, Width(), Height()))) return sbpNone;
  if (in(FViewInfo->TopLeftArrowRect())) return sbpLineUp;
  if (in(FViewInfo->BottomRightArrowRect())) return sbpLineDown;
  // No thumb means no page areas either, so the rest of the track does not react to the mouse.
  if (FViewInfo->ThumbnailRect().IsEmpty()) return sbpNone;
  if (in(FViewInfo->ThumbnailRect())) return sbpThumbnail;
  if (in(FViewInfo->PageUpRect())) return sbpPageUp;
  if (in(FViewInfo->PageDownRect())) return sbpPageDown;
  return sbpNone;
}

// The inverse of CalculateThumbnailRect. For range 0 to 100, page 10, track 200 and thumb 20, a
// thumb 99 pixels along gives 91 * 99 / 180, rounded to 50.
int TcxScrollBar::PositionFromThumbnail() {
  const TRect& thumb = FViewInfo->ThumbnailRect();
  const int length = FKind == sbHorizontal ? thumb.Width() : thumb.Height();
  const int offset = (FKind == sbHorizontal ? thumb.Left : thumb.Top) - TrackStart();
  const Int64 range = Int64(FMax) - FMin + (FPageSize > 0 ? 1 - FPageSize : 0);
  // A thumb filling the track leaves no free track: the position is Min. The
  // callers clamp the answer into Min .. Max.
  const Int64 position = FMin + MulDiv64(range, offset, TrackLength() - length);
  return ClampToInt(position, INT_MIN, INT_MAX);
}

bool TcxScrollBar::IsRepeatPart(TcxScrollBarPart APart) const {
  return APart == sbpLineUp || APart == sbpLineDown || APart == sbpPageUp || APart == sbpPageDown;
}

// ---- scrolling

bool TcxScrollBar::Scroll(TScrollCode AScrollCode) {
  // A step beyond Max (or Min) stops there, also next to the integers' limits.
  Int64 next = FPosition;
  switch (AScrollCode) {
    case scLineUp: next = Int64(FPosition) - FSmallChange; break;
    case scLineDown: next = Int64(FPosition) + FSmallChange; break;
    case scPageUp: next = Int64(FPosition) - FLargeChange; break;
    case scPageDown: next = Int64(FPosition) + FLargeChange; break;
    case scTop: next = FMin; break;
    case scBottom: next = FMax; break;
    // Tracking, scPosition and scEndScroll propose the current position, so OnScroll is told where
    // the bar already stands.
    default: break;
  }
  // Position 98 with LargeChange 10 and Max 100 would be 108; the handler is offered 100.
  int pos = ClampToInt(next, FMin, FMax);
  TObjectWatch guard(this);
  FireScroll(AScrollCode, pos);
  if (!guard.Alive()) return false;
  // Clamped again because the handler may have put any number there, and against the limits as
  // they are now, which it may have changed too.
  pos = std::clamp(pos, FMin, FMax);
  if (pos == FPosition) return true;
  // While tracking, the position is stored directly. SetPosition would recompute the thumb from
  // it, pulling the thumb away from the mouse, and raise the change event.
  if (AScrollCode == scTrack) {
    FPosition = pos;
    RepaintBar();
  } else
    SetPosition(pos);
  return guard.Alive();
}

// Ends a press, whatever its cause, and answers false when the bar was freed on the way. With
// nothing pressed it merely stops the timer and forgets the hot part, without any scroll event.
// After a drag OnScroll hears scPosition and then scEndScroll; after other presses just
// scEndScroll.
bool TcxScrollBar::CancelScroll() {
  if (FState.PressedPart == sbpNone) {
    FTimer->SetEnabled(false);
    FState.HotPart = sbpNone;
    return true;
  }
  if (FState.PressedPart == sbpThumbnail) {
    TObjectWatch guard(this);
    SetPosition(std::clamp(PositionFromThumbnail(), FMin, FMax));
    if (!guard.Alive() || !Scroll(scPosition)) return false;
  }
  FTimer->SetEnabled(false);
  // Cleared before scEndScroll is reported, so a handler that disables or hides the bar finds no
  // press to end a second time.
  FState.PressedPart = sbpNone;
  FState.HotPart = sbpNone;
  if (!Scroll(scEndScroll)) return false;
  FViewInfo->CalculateThumbnailRect();
  Invalidate();
  return true;
}

// Repeats the step of the held part. A tick without mouse capture or without a repeating part ends
// the press through CancelScroll instead.
void TcxScrollBar::TimerHandler(TObject*) {
  if (MouseCapture() && IsRepeatPart(FState.PressedPart)) {
    // The first tick came after the initial delay; from here on the repeat interval applies until
    // MouseDown sets the initial one again.
    if (FTimer->Interval() == cxScrollBarFirstRepeatInterval) FTimer->SetInterval(cxScrollBarRepeatInterval);
    if (!Scroll(ScrollCodeOfPart(FState.PressedPart))) return;
    if (!IsRepeatPart(FState.PressedPart)) return;   // OnScroll ended the press
    POINT p;
    GetCursorPos(&p);
    // The step above ran even if the cursor has since left the part; the timer now pauses until
    // MouseMove sees the mouse on that part again.
    FTimer->SetEnabled(GetScrollBarPart(ScreenToClient(TPoint(p.x, p.y))) == FState.PressedPart);
  } else
    CancelScroll();
}

// ---- mouse

void TcxScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The mouse events are user code, which may free the bar.
  if (!CallUserCode({this}, [&] { TCustomControl::MouseDown(Button, Shift, X, Y); })) return;
  if (Button != mbLeft) return;
  const TcxScrollBarPart part = GetScrollBarPart({X, Y});
  if (part == sbpNone) return;
  if (part == sbpThumbnail) {
    // MouseMove measures from these three values rather than from the previous move, so rounding
    // does not add up during a drag. FSavePosition is where the bar returns when the mouse strays
    // too far.
    FDownMousePos = {X, Y};
    FSavePosition = FPosition;
    FSaveThumbnailPos = FViewInfo->ThumbnailRect().TopLeft();
    FState.PressedPart = part;
    FState.HotPart = part;
    if (!Scroll(scTrack)) return;
  } else {
    // The press is recorded before Scroll, so a handler that ends it leaves a trace that can be
    // tested afterwards.
    FState.PressedPart = part;
    FState.HotPart = part;
    if (!Scroll(ScrollCodeOfPart(part))) return;
    // OnScroll may have ended the press (the bar disabled or hidden): then
    // nothing repeats.
    if (FState.PressedPart != part) return;
    FTimer->SetInterval(cxScrollBarFirstRepeatInterval);
    FTimer->SetEnabled(true);
  }
  RepaintBar();
}

void TcxScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TCustomControl::MouseMove(Shift, X, Y); })) return;
  if (FState.PressedPart == sbpThumbnail) {
    const bool horizontal = FKind == sbHorizontal;
    TRect area(0, 0, Width(), Height());
    const int dx = horizontal ? kTrackingSlackAlong : kTrackingSlackAcross;
    const int dy = horizontal ? kTrackingSlackAcross : kTrackingSlackAlong;
    // A horizontal bar of 200 by 17 accepts the mouse from -34 to 234 along it and from -136 to
    // 153 across it.
    area = TRect(area.Left - dx, area.Top - dy, area.Right + dx, area.Bottom + dy);
    if (FUnlimitedTracking || area.Contains(TPoint(X, Y))) {
      const int delta = horizontal ? X - FDownMousePos.X : Y - FDownMousePos.Y;
      const TRect& thumb = FViewInfo->ThumbnailRect();
      const int length = horizontal ? thumb.Width() : thumb.Height();
      const int origin = horizontal ? FSaveThumbnailPos.X : FSaveThumbnailPos.Y;
      // Keeps the thumb between the arrows: a track starting at 17 with length 166 and a thumb of
      // 20 allow 17 to 163.
      const int pos = std::clamp(origin + delta, TrackStart(), TrackStart() + TrackLength() - length);
      if (pos != (horizontal ? thumb.Left : thumb.Top)) {
        FViewInfo->SetThumbnailPos(pos);
        RepaintBar();
      }
      const int p = std::clamp(PositionFromThumbnail(), FMin, FMax);
      // In a small range many pixels share one position; the thumb follows each of them, but
      // OnScroll runs just when the position changes.
      if (p != FPosition) {
        // Stored before the call because Scroll proposes FPosition for scTrack.
        FPosition = p;
        if (!Scroll(scTrack)) return;
      }
    } else {
      // Outside the slack the bar goes back to where the drag began. The press stays active, so
      // when the mouse returns the thumb follows it again from the saved origin.
      if (FSavePosition != FPosition) {
        TObjectWatch guard(this);
        SetPosition(FSavePosition);
        if (!guard.Alive() || !Scroll(scTrack)) return;
      }
      // Needed even when the position did not change, since the thumb may have moved by less than
      // one position.
      FViewInfo->CalculateThumbnailRect();
      RepaintBar();
    }
    return;
  }
  const TcxScrollBarPart part = GetScrollBarPart({X, Y});
  // Leaving the held part pauses the repeating, and coming back resumes it.
  if (FState.PressedPart != sbpNone) FTimer->SetEnabled(part == FState.PressedPart);
  if (part != FState.HotPart) {
    FState.HotPart = part;
    if (UsesHotTrack()) RepaintBar();
  }
}

void TcxScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TCustomControl::MouseUp(Button, Shift, X, Y); })) return;
  if (Button != mbLeft || !CancelScroll()) return;
  // CancelScroll cleared the hot part, so it is found again from the mouse for the hover look.
  FState.HotPart = GetScrollBarPart({X, Y});
  RepaintBar();
}

// The system sends this when a mode such as mouse capture has to end, for instance because a
// dialog opens; a press or drag then finishes as if the button were released.
void TcxScrollBar::WMCancelMode(TWMNoParams& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxScrollBar::StaticClass(), &Message); })) return;
  CancelScroll();
}

void TcxScrollBar::CMMouseEnter(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxScrollBar::StaticClass(), &Message); })) return;
  if (UsesHotTrack() || IsRepeatPart(FState.PressedPart)) RepaintBar();
}

void TcxScrollBar::CMMouseLeave(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxScrollBar::StaticClass(), &Message); })) return;
  // A dragged thumb remains the hot part outside the bar, because PartState shows it pressed only
  // while it is hot.
  if (FState.PressedPart != sbpThumbnail) FState.HotPart = sbpNone;
  if (UsesHotTrack() || IsRepeatPart(FState.PressedPart)) Invalidate();
}

void TcxScrollBar::CMEnabledChanged(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxScrollBar::StaticClass(), &Message); })) return;
  // Disabling during a press ends it first. The layout that follows removes the thumb of a
  // disabled bar, or brings it back on enabling.
  if (!Enabled() && !CancelScroll()) return;
  if (FViewInfo) FViewInfo->CalculateThumbnailRect();
  Invalidate();
}

void TcxScrollBar::CMVisibleChanged(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxScrollBar::StaticClass(), &Message); })) return;
  // A hidden bar must not go on repeating, so the timer and any press end here.
  if (!Visible()) CancelScroll();
}

void TcxScrollBar::CNHScroll(TWMScroll& Message) {
  TScrollCode code;
  // Codes that ScrollCodeOf does not translate are ignored; the others take the same path as a
  // mouse step, with OnScroll and clamping.
  if (ScrollCodeOf(static_cast<Word>(Message.ScrollCode), code)) Scroll(code);
}

// The code alone decides the step, so the direction of the message makes no difference.
void TcxScrollBar::CNVScroll(TWMScroll& Message) { CNHScroll(Message); }

// ---- look and feel and themes

void TcxScrollBar::LookAndFeelChangeHandler(TcxLookAndFeel*, TcxLookAndFeelValues) { LookAndFeelChanged(); }

void TcxScrollBar::LookAndFeelChanged() {
  const bool skinned = FLookAndFeel->SkinPainter() != nullptr && FLookAndFeel->Painter() == FLookAndFeel->SkinPainter();
  // Setting the inherited flag makes CMCtl3DChanged run. This mark stops it from recording a value
  // forced by the skin as the wish and from calling back here.
  FChangingCtl3D = true;
  if (skinned && FRealCtl3D)
    TCustomControl::SetCtl3D(false);
  else
    TCustomControl::SetCtl3D(FRealCtl3D);
  FChangingCtl3D = false;
  if (!FViewInfo) return;
  FViewInfo->CalculateMinThumnailSize();
  FViewInfo->Calculate();
  Invalidate();
}

void TcxScrollBar::CMCtl3DChanged(TMessage& Message) {
  DispatchInherited(TcxScrollBar::StaticClass(), &Message);
  if (FChangingCtl3D) return;
  // A change from outside, such as the parent's or SetCtl3D's, becomes the new wish;
  // LookAndFeelChanged may then switch the inherited flag off again for a skin.
  FRealCtl3D = TCustomControl::Ctl3D();
  LookAndFeelChanged();
}

void TcxScrollBar::ThemeChanged() {
  cxRefreshScrollBarPatternBitmaps();
  if (!FViewInfo) return;
  // Another theme may bring another minimum thumb, so it is read again before the layout.
  FViewInfo->CalculateMinThumnailSize();
  FViewInfo->Calculate();
  Invalidate();
  if (Parent()) Parent()->Realign();
}

void TcxScrollBar::CMSysColorChange(TMessage& Message) {
  DispatchInherited(TcxScrollBar::StaticClass(), &Message);
  cxRefreshScrollBarPatternBitmaps();
}

void TcxScrollBar::CNCtlColorScrollBar(TMessage& Message) {
  cxRefreshScrollBarPatternBitmaps();
  // Subtracting CN_BASE turns the reflected message back into the system's own, and the default
  // window procedure then supplies the brush. Without a window handle the result is left as it
  // came.
  if (HandleAllocated()) Message.Result = CallWindowProcW(DefWndProc(), WindowHandle(), Message.Msg - CN_BASE,
                                                          Message.WParam, Message.LParam);
}
