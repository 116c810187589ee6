/*
 * Gives the plain look of toolbars, menus and their items: default sizes, text colours, the part
 * rectangles of buttons and combos, toolbar edge offsets and background fills. The painter holds
 * no state, so each answer comes from the arguments, the bar or manager reached through them, and
 * system metrics. Most steps go through virtual calls, so a derived look that overrides one small
 * metric or brush also changes the larger calculations built on it. Item backgrounds are either
 * filled here with a brush or handed to the parent bar, while BarDrawBackground picks one source
 * for a whole bar and stops at the first that applies.
 */
#include "bars/controls/dxBarPainter.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_CLASS(TdxBarPainter, TObject, nullptr)

const TdxBarPainter* TdxBarPainter::Instance() {
  // Built on the first call and shared by every caller afterwards, so the pointer must not be
  // deleted.
  static const TdxBarPainter painter;
  return &painter;
}

namespace {

// The result is a number in a handle's clothing, not a GDI object: COLOR_BTNFACE (15) becomes 16.
// It needs no DeleteObject.
HBRUSH SysBrush(int AIndex) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(AIndex + 1)); }

// FillRect leaves out the right and bottom edges, so rectangles that share an edge neither overlap
// nor leave a gap. Unlike dxBarFillRect, there is no test for an empty rectangle here.
void FillWithBrush(HDC DC, const TRect& R, HBRUSH ABrush) {
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  FillRect(DC, &r, ABrush);
}

}  // namespace

// ---- common metrics

int TdxBarPainter::GetDefaultTextSize(TcxCanvas* ACanvas) const { return ACanvas->TextHeight(L"Wg") + 6; }

// Half the font height, rounded down: a height of -11 or 11 gives 5. Without a control or a parent
// bar the offset is 0.
int TdxBarPainter::GetControlCaptionOffset(TdxBarItemControl* AControl) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  if (!bar) return 0;
  // A font given by its cell height has a positive height: half of either, never a negative offset.
  return std::abs(bar->Font()->Height()) / 2;
}

// Only items in a sub-menu have a text column to skip; with the base SubMenuTextAreaOffset a text
// size of 19 gives 20. Items on any other kind of bar, or on none, get 0.
int TdxBarPainter::TextAreaOffset(TdxBarItemControl* AControl) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  return bar && bar->Kind() == bkSubMenu ? SubMenuTextAreaOffset(bar->TextSize()) : 0;
}

int TdxBarPainter::ControlTextAreaOffset(TdxBarItemControl* AControl) {
  return AControl ? AControl->CalcTextAreaOffset() : 0;
}

// The tail is as wide as the bar's icon area, so the two ends of an item match; 0 without a parent
// bar.
int TdxBarPainter::GetTailAreaSize(TdxBarItemControl* AControl) const {
  return AControl && AControl->Parent() ? AControl->Parent()->IconAreaSize() : 0;
}

TRect TdxBarPainter::ItemControlGetIndents(TdxBarItemControlDrawParams*, int) const { return TRect(3, 0, 3, 0); }

// Normally the bar's text size. Links with large menu items use 40 scaled by the bar's ratio and
// rounded to the nearest pixel, so a ratio of 1.25 gives 50. The correction hook runs last in both
// cases, which lets a look adjust the final size; the base hook changes nothing. ABarControl must
// not be null.
int TdxBarPainter::GetIconAreaSize(TCustomdxBarControl* ABarControl) const {
  TdxBarItemLinks* links = ABarControl->ItemLinks();
  int size = ABarControl->TextSize();
  if (links && links->EffectiveMenuItemSize() == misLarge)
    size = static_cast<int>(ABarControl->Ratio() * 40 + 0.5);
  CorrectButtonControlDefaultHeight(size);
  return size;
}

bool TdxBarPainter::IsFlatItemTextForMenu() const { return IsFlatItemText() && !dxIsButtonFaceWhite(); }

// The highlight text colour is used only for a selected item that is not flat, since a flat look
// does not put the dark highlight fill behind its text.
TColor TdxBarPainter::ItemTextColor(TdxBarItemControl*, bool ASelected, bool AFlat) const {
  return ASelected && !AFlat ? clHighlightText : clBtnText;
}

void TdxBarPainter::DisabledTextColorPair(TdxBarItemControl*, bool ASelected, bool AFlat, TColor& AMain,
                                          TColor& AOffset) const {
  // Equal colours make the offset copy of the text indistinguishable from the main one; the shadow
  // and highlight pair below gives the embossed disabled look.
  if (ASelected || AFlat) {
    AMain = AOffset = clGrayText;
  } else {
    AMain = clBtnShadow;
    AOffset = clBtnHighlight;
  }
}

// Mind the order of the results: AOffset comes before AMain here, but DisabledTextColorPair takes
// AMain first. Both are TColor references, so a swapped call still compiles. An enabled item gets
// the same colour in both, and a colour from its style wins even while the item is selected. A
// disabled item never consults the style.
void TdxBarPainter::GetTextColors(TdxBarItemControl* AControl, bool AEnabled, bool ASelected, bool AFlat,
                                  TColor& AOffset, TColor& AMain) const {
  if (AEnabled) {
    // The item's style may give its text a colour of its own.
    TcxViewParams style;
    if (TdxBarItem* item = AControl ? AControl->Item() : nullptr) item->GetStyleViewParams(style);
    AMain = AOffset = style.TextColor != clDefault ? style.TextColor : EnabledTextColor(AControl, ASelected, AFlat);
  } else
    DisabledTextColorPair(AControl, ASelected, AFlat, AMain, AOffset);
}

// ---- buttons

int TdxBarPainter::GetButtonWidth(int AIconSize, int) const { return AIconSize + GetButtonBorderWidth(); }
// With the base border of 6, a 16 pixel icon gives a button 22 high. The text size is passed for
// looks that need it and is ignored here.
int TdxBarPainter::GetButtonHeight(int AIconSize, int) const { return AIconSize + GetButtonBorderHeight(); }

// An arrow is no wider than a window can be, whatever width is stored:
// doubled or added to its button's face, a larger one would wrap round to a
// sliver of a button.
int TdxBarPainter::RealButtonArrowWidth(TdxBarManager* AManager, bool ALargeIcons) const {
  // The cap comes before the doubling so that a huge stored width cannot overflow. Without a
  // manager the width is 11; with large icons that becomes 22, and the odd step below makes it 23.
  int width = std::min(AManager ? AManager->ButtonArrowWidth() : 11, dxBarMaxWindowExtent);
  if (ALargeIcons || (AManager && AManager->LargeIcons())) width = std::min(width * 2, dxBarMaxWindowExtent);
  if (width % 2 == 0) ++width;
  return width;
}

// Unlike RealButtonArrowWidth, this width is neither doubled for large icons nor made odd.
int TdxBarPainter::RealLargeButtonArrowWidth(TdxBarManager* AManager) const {
  return std::min(AManager ? AManager->LargeButtonArrowWidth() : 13, dxBarMaxWindowExtent);
}

// AWidth is increased in place. A split button outside a menu grows by its arrow plus the right
// edit indent, which is 0 in the base look. An unsplit drop-down that is no menu item grows by
// half the bar's text size, and only when it has a parent bar.
void TdxBarPainter::AddArrowWidth(TdxBarButtonLikeControlDrawParams* AParams, int& AWidth) const {
  if (!AParams->IsDropDown) return;
  if (AParams->SplitDropDown) {
    if (AParams->PaintType != ptMenu) AWidth += EditBaseIndents().Right + AParams->ArrowSize.cx;
  } else if (!AParams->IsMenuItem) {
    TCustomdxBarControl* bar = AParams->BarItemControl()->Parent();
    if (bar) AWidth += bar->TextSize() / 2;
  }
}

void TdxBarPainter::CalculateButtonParts(TdxBarButtonLikeControlDrawParams* AParams, std::vector<TRect>& AParts,
                                         const TRect& ABounds) const {
  // ABounds only seeds parts that are missing; rectangles already in AParts are kept. A caller
  // with new bounds therefore has to pass an empty vector.
  if (AParts.empty()) AParts.push_back(ABounds);
  if (!AParams->IsDropDown) return;
  if (AParts.size() < 2) AParts.resize(2, ABounds);
  // The arrow is cut from the right end and the face stops where it starts: bounds from 0 to 40
  // with an arrow of 11 give an arrow from 29 to 40 and a face from 0 to 29.
  AParts[1].Left = AParts[1].Right - AParams->ArrowSize.cx;
  AParts[0].Right = AParts[1].Left;
}

void TdxBarPainter::CalculateComboParts(TdxBarItemControlDrawParams* AParams, std::vector<TRect>& AParts,
                                        const TRect& ABounds, int AArrowWidth) const {
  if (AParts.size() < 4) AParts.resize(4, ABounds);
  const TRect offsets = ComboControlButtonOffsets(AParams->PaintType);
  TRect button(ABounds.Left + offsets.Left, ABounds.Top + offsets.Top, ABounds.Right - offsets.Right,
               ABounds.Bottom - offsets.Bottom);
  // Replaces the left edge set above, so only the right, top and bottom offsets count. With bounds
  // (0, 0, 100, 20), offsets of 2 and an arrow width of 11, the button is (87, 2, 98, 18) and,
  // with an arrow offset of 1, part 0 ends at 86.
  button.Left = button.Right - AArrowWidth;
  AParts[3] = button;
  // Part 0 keeps the field's left edge that the edit parts gave it.
  AParts[0].Right = button.Left - ComboControlArrowOffset();
}

// ---- toolbars

int TdxBarPainter::BorderSizeX() const { return GetSystemMetrics(SM_CXFRAME); }
int TdxBarPainter::BorderSizeY() const { return GetSystemMetrics(SM_CYFRAME); }

int TdxBarPainter::BarCaptionSize() const {
  NONCLIENTMETRICSW metrics{};
  // Windows requires the structure size to be set before the call. The structure starts zeroed, so
  // a failed call yields a caption height of 0.
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return metrics.iSmCaptionHeight;
}

TSize TdxBarPainter::StatusBarGripSize(TdxBarManager*) const {
  if (IsNativeBackground() && dxBarThemeAvailable()) {
    TSize size;
    HDC DC = GetDC(nullptr);
    const HRESULT result =
        dxUxGetThemePartSize(dxAcquireThemeHandle(totStatus), DC, dxBarStatusGripperPart, 0, TS_TRUE, size);
    // Released before the result is tested, so both the themed return and the fallback to scroll
    // bar metrics give the screen DC back.
    ReleaseDC(nullptr, DC);
    if (SUCCEEDED(result) && size.cx > 0 && size.cy > 0) return size;
  }
  return TSize(GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

int TdxBarPainter::BarFingersSize(TdxBarControl* ABarControl) const {
  return ABarControl && ABarControl->CanDock() ? FingersSize(ABarControl) : EmptyFingersSize();
}

// Works out the offsets for three cases: a floating bar, a docked bar with a single border, and a
// docked bar without one. In the last case only a status bar gets offsets, with room for the size
// grip on the right when asked.
TRect TdxBarPainter::GetToolbarContentOffsets(TdxBar* ABar, TdxBarDockingStyle AStyle, bool AHasSizeGrip) const {
  TdxBarControl* control = ABar && ABar->Control() ? dynamic_cast<TdxBarControl*>(ABar->Control()->BarControlObject())
                                                   : nullptr;
  if (AStyle == dsNone) {
    TRect r(BorderSizeX(), BorderSizeY(), BorderSizeX(), BorderSizeY());
    // The caption belongs to every window that may be closed, whether or
    // not its toolbar lets the user close it now.
    if (!control || control->CanClose()) {
      r.Left += BarHorSize();
      r.Right += BarHorSize();
      r.Top += BarCaptionAreaSize() + BarTopSize();
      r.Bottom += BarBottomSize();
    }
    return r;
  }
  if (!ABar || ABar->BorderStyle() == bbsSingle) {
    TRect r = BarBorderSizes(ABar, AStyle);
    // The fingers lie at the start of the bar's length: on the left of a horizontal bar, at the
    // top of a vertical one.
    const int fingers = BarFingersSize(control);
    if (AStyle == dsTop || AStyle == dsBottom)
      r.Left += fingers;
    else
      r.Top += fingers;
    return r;
  }
  TRect r;
  if (ABar->IsStatusBarLike()) {
    const TRect extra = StatusBarBorderOffsets();
    r = TRect(extra.Left, StatusBarTopBorderSize() + extra.Top, extra.Right, extra.Bottom);
    if (AHasSizeGrip) r.Right += StatusBarGripSize(ABar->BarManager()).cx;
  }
  return r;
}

HBRUSH TdxBarPainter::BarToolbarBrush(TdxBarManager*) const { return SysBrush(COLOR_BTNFACE); }
// Goes through the virtual BarToolbarBrush, so a look that overrides that one is followed here
// too. A null bar asks for the brush without a manager.
HBRUSH TdxBarPainter::BarToolbarBrushEx(TCustomdxBarControl* ABarControl) const {
  return BarToolbarBrush(ABarControl ? ABarControl->BarManager() : nullptr);
}
HBRUSH TdxBarPainter::BarToolbarSelBrush(TdxBarManager*) const { return SysBrush(COLOR_HIGHLIGHT); }
HBRUSH TdxBarPainter::BarToolbarDownedSelBrush(TdxBarManager*) const { return SysBrush(COLOR_BTNFACE); }

// ---- backgrounds

void TdxBarPainter::DrawBackground(TdxBarItemControl* AControl, HDC DC, const TRect& ARect, HBRUSH ABrush,
                                   bool AOpaque) const {
  if (AOpaque || !AControl || !AControl->Parent())
    FillWithBrush(DC, ARect, ABrush ? ABrush : BarToolbarBrush(BarManagerOf(AControl)));
  else
    AControl->Parent()->DrawBackgroundRect(DC, ARect, true, clNone, ABrush);
}

// A null ABrush falls back to the toolbar brush only on the opaque path; otherwise it is passed to
// the bar as it is.
void TdxBarPainter::DrawBackground(const TdxBarItemPaintValues& AValues, HDC DC, const TRect& ARect, HBRUSH ABrush,
                                   bool AOpaque) const {
  if (ARect.IsEmpty()) return;
  if (AOpaque || !AValues.Bar)
    FillWithBrush(DC, ARect, ABrush ? ABrush : BarToolbarBrush(AValues.Manager));
  else
    AValues.Bar->DrawBackgroundRect(DC, ARect, true, clNone, ABrush);
}

void TdxBarPainter::FillItemPaintValues(TdxBarItemControl* AControl, TdxBarItemPaintValues& AValues) const {
  // Reset first, so a reused record keeps nothing from an earlier control and a null control
  // leaves the defaults.
  AValues = TdxBarItemPaintValues();
  if (!AControl) return;
  TCustomdxBarControl* bar = AControl->Parent();
  AValues.Bar = bar;
  AValues.Manager = AControl->BarManager();
  AValues.BarBkBrush = ParentBkBrush(AControl);
  AValues.BarToolbarBrush = bar ? bar->GetToolbarBrush() : BarToolbarBrush(AValues.Manager);
  AValues.ItemBrush = AControl->BackgroundBrush();
  AValues.NonRecent = IsNonRecent(AControl);
  AValues.TextSize = bar ? bar->TextSize() : 0;
  AValues.IconAreaSize = bar ? bar->IconAreaSize() : 0;
  TdxBarItemControlDrawParams* params = AControl->DrawParams();
  AValues.ImageSize = AControl->GetImageSize(params ? params->ViewSize() : cvsSmall);
  // Points at the control's own vector rather than a copy, so the values must not outlive the
  // control, and later changes to its parts show through.
  AValues.Parts = &AControl->Parts();
}

// The order of the tests sets the priority: the bar's own picture, then the status bar fill, then
// the bar's own colour, then the docked or floating fill. Each match returns, so exactly one
// source paints.
void TdxBarPainter::BarDrawBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                      const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  if (TBitmap* own = ABarControl ? ABarControl->GetBackgroundBitmap() : nullptr; own && !own->Empty()) {
    dxBarTileBitmap(DC, ADestR, ASourceR, own);
    return;
  }
  auto* toolbar = dynamic_cast<TdxBarControl*>(ABarControl);
  TdxBar* bar = toolbar ? toolbar->Bar() : nullptr;
  // A status bar spans its whole window with one fill, frame included,
  // unless the manager's picture is to show through.
  if (bar && bar->IsStatusBarLike() && !ManagerBarBackgroundBitmap(ABarControl)) {
    TRect window(0, 0, toolbar->Width(), toolbar->Height());
    if (toolbar->HandleAllocated()) {
      RECT r;
      GetWindowRect(toolbar->WindowHandle(), &r);
      // Moves the screen rectangle to the origin, because the status bar fill expects window
      // coordinates: (100, 200, 500, 222) becomes (0, 0, 400, 22).
      window = TRect(0, 0, r.right - r.left, r.bottom - r.top);
    }
    StatusBarFillBackground(toolbar, DC, ADestR, ASourceR, window, ABrush, AColor);
    return;
  }
  if (bar && bar->Color() != clDefault && bar->Color() != clNone) {
    dxFillSolidRect(DC, ADestR, bar->Color());
    return;
  }
  if (ABarControl && ABarControl->DockControl())
    BarDrawDockedBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
  else
    BarDrawFloatingBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
}

// An empty bitmap is answered as null, so callers need only one test.
TBitmap* TdxBarPainter::ManagerBarBackgroundBitmap(TCustomdxBarControl* ABarControl) {
  TdxBarManager* manager = ABarControl ? ABarControl->BarManager() : nullptr;
  TBitmap* bitmap = manager && manager->Backgrounds() ? manager->Backgrounds()->Bar() : nullptr;
  return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

bool TdxBarPainter::BarHasCustomBackground(TCustomdxBarControl* ABarControl) const {
  if (!ABarControl) return false;
  if (HasOwnBarBackground() || ManagerBarBackgroundBitmap(ABarControl)) return true;
  if (TBitmap* own = ABarControl->GetBackgroundBitmap(); own && !own->Empty()) return true;
  auto* toolbar = dynamic_cast<TdxBarControl*>(ABarControl);
  return toolbar && toolbar->Bar() && toolbar->Bar()->Color() != clDefault;
}

void TdxBarPainter::DrawItemBackground(TdxBarItemControl* AControl, TcxCanvas* ACanvas, const TRect& ASourceR,
                                       HBRUSH ABrush) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  if (bar && ACanvas) bar->DrawBackgroundRect(ACanvas->Handle(), ASourceR, true, clNone, ABrush);
}

// An explicit colour wins over ABrush, and ABrush over the manager's toolbar brush.
void TdxBarPainter::DockControlFillBackground(TdxDockControl* ADockControl, HDC DC, const TRect& ADestR, const TRect&,
                                              HBRUSH ABrush, TColor AColor) const {
  if (AColor != clNone && AColor != clDefault)
    dxFillSolidRect(DC, ADestR, AColor);
  else
    FillWithBrush(DC, ADestR, ABrush ? ABrush : BarToolbarBrush(ADockControl ? ADockControl->BarManager() : nullptr));
}

void TdxBarPainter::BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush,
                                      bool AHorizontal) const {
  // The base group size of 6 gives a side of (6 - 2) / 2 = 2. A horizontal separator from 10 to 16
  // then has strips at 10 to 12 and 14 to 16, leaving 12 to 14 for the two pixel etched line.
  const int side = BarBeginGroupSideSize();
  TRect first = ARect, second = ARect, line = ARect;
  if (AHorizontal) {
    first.Bottom = ARect.Top + side;
    second.Top = ARect.Bottom - side;
    line.Top = first.Bottom;
    line.Bottom = second.Top;
  } else {
    first.Right = ARect.Left + side;
    second.Left = ARect.Right - side;
    line.Left = first.Right;
    line.Right = second.Left;
  }
  ABarControl->DrawBackgroundRect(DC, first, true, clNone, ABrush);
  ABarControl->DrawBackgroundRect(DC, second, true, clNone, ABrush);
  // The background under the line has to be painted before DrawEdge, which draws only the edge
  // itself and would cover nothing else in the rectangle.
  ABarControl->DrawBackgroundRect(DC, line, true, clNone, ABrush);
  RECT r{line.Left, line.Top, line.Right, line.Bottom};
  DrawEdge(DC, &r, EDGE_ETCHED, AHorizontal ? BF_TOP : BF_LEFT);
}
