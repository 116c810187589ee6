/*
 * Draws bars, docks, menus and item controls with the parts of the current Windows visual style,
 * and hands work to the Standard, Flat or base painter where a theme class is missing or the look
 * is shared with them. Part sizes live in one store for the whole program: the first request
 * measures them, and a theme change or a new painter marks them stale. The backgrounds of docks
 * and status bars are drawn once into a bitmap held by the control and copied from there on later
 * paints. dxBarXPPainterInitialize must run for theme changes to be noticed, and
 * dxBarXPPainterFinalize ends that.
 */
#include "bars/controls/dxBarXPPainter.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarSystemPanel.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/GdiAccounting.h"

#include <vssym32.h>

IMPLEMENT_CLASS(TdxBarXPPainter, TdxBarPainter, nullptr)

namespace {

// A local static, so the store exists from its first use whatever the order in which other globals
// are built. Its numbers count as measured only while XPMetricsMeasured() is true.
TdxBarXPMetrics& XPMetricsStore() {
  static TdxBarXPMetrics metrics;
  return metrics;
}

// The theme is measured when a size is first asked for, not when the painter
// is made: the painters are all made at start-up, where most programs never
// use this look.
bool& XPMetricsMeasured() {
  // Kept apart from the numbers, so marking them stale costs nothing: the old values stay in the
  // store until the next call of dxBarXPMetrics replaces them.
  static bool measured = false;
  return measured;
}

// False means either that the style has no such class or that the drawing failed, and then the
// pixels cannot be relied on. Callers that ignore the result first paint a background, or accept
// that the part is left out.
bool XPDrawPart(TdxThemedObjectType AType, HDC DC, int APart, int AState, const TRect& R) {
  const TdxTheme theme = dxAcquireThemeHandle(AType);
  return theme && SUCCEEDED(dxUxDrawThemeBackground(theme, DC, APart, AState, R));
}

// ADefault comes back both when the theme class is missing and when the part cannot be measured,
// so callers need no error path of their own.
TSize XPPartSize(TdxThemedObjectType AType, int APart, int AState, THEMESIZE AKind, TSize ADefault) {
  const TdxTheme theme = dxAcquireThemeHandle(AType);
  if (!theme) return ADefault;
  TSize size;
  // The screen's device context is taken only once a theme is known to exist, and given back
  // before the result is looked at, so neither way out leaks it.
  HDC DC = GetDC(nullptr);
  const HRESULT result = dxUxGetThemePartSize(theme, DC, APart, AState, AKind, size);
  ReleaseDC(nullptr, DC);
  return SUCCEEDED(result) ? size : ADefault;
}

// The content margins of a part inside (0, 0, 100, 100): left, top, right, bottom.
TRect XPContentMargins(TdxThemedObjectType AType, int APart, int AState, const TRect& ADefault) {
  const TdxTheme theme = dxAcquireThemeHandle(AType);
  if (!theme) return ADefault;
  // The bounds are 100 wide and high so that margins can be read off by subtraction: a content
  // rectangle of (3, 3, 97, 97) gives 3, 3, 100 - 97 = 3 and 3. The TRect returned therefore holds
  // four distances, not a position.
  const TRect bounds(0, 0, 100, 100);
  TRect content;
  if (FAILED(dxUxGetThemeBackgroundContentRect(theme, nullptr, APart, AState, bounds, content))) return ADefault;
  return TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
}

// The one-pixel lines of a dock row, from the row's representative toolbar.
TdxBar* XPRowRepresentative(TdxDockRow* ARow) {
  auto barOf = [ARow](int AIndex) -> TdxBar* {
    TdxBarControl* control = ARow->Col(AIndex)->BarControl();
    return control ? control->Bar() : nullptr;
  };
  // A row without columns has no bar to ask, and barOf(0) would index past its end.
  if (ARow->ColCount() == 0) return nullptr;
  TdxBar* first = barOf(0);
  // The first bar with a border speaks for the row. If none has one, the first column's bar is
  // returned, which may be borderless or null, so the caller has to check both again.
  if (first && first->BorderStyle() != bbsNone) return first;
  for (int c = 1; c < ARow->ColCount(); ++c)
    if (TdxBar* bar = barOf(c); bar && bar->BorderStyle() != bbsNone) return bar;
  return first;
}

}  // namespace

// Works on a fresh TdxBarXPMetrics and leaves the shared store alone. Most fields pass their own
// initial value as the fallback, so a part that cannot be measured keeps its built-in size.
TdxBarXPMetrics dxBarMeasureXPMetrics(bool AWindows61) {
  TdxBarXPMetrics m;
  // Just the width is read from the result, so the fallback carries 0 as its height.
  m.SeparatorSize = XPPartSize(totToolBar, TP_SEPARATOR, TS_NORMAL, TS_MIN, TSize(m.SeparatorSize, 0)).cx;
  m.SmallCloseButtonSize = XPPartSize(totWindow, WP_SMALLCLOSEBUTTON, CBS_NORMAL, TS_TRUE, m.SmallCloseButtonSize);
  // Both sides are summed for the border sizes: with the fallback margins of 3 the button border
  // comes to 3 + 3 = 6 in each direction.
  const TRect button = XPContentMargins(totToolBar, TP_SPLITBUTTON, TS_NORMAL, TRect(3, 3, 3, 3));
  m.ButtonBorderHeight = button.Top + button.Bottom;
  m.ButtonBorderWidth = button.Left + button.Right;
  // With AWindows61 set the arrow is as wide as a horizontal scroll bar is high, and the theme's
  // own size for the drop-down button is not asked for.
  m.ComboArrowWidth = AWindows61 ? GetSystemMetrics(SM_CYHSCROLL)
                                 : XPPartSize(totComboBox, CP_DROPDOWNBUTTON, CBXS_NORMAL, TS_TRUE,
                                              TSize(m.ComboArrowWidth, 0)).cx;
  m.EditBorderOffsets = XPContentMargins(totEdit, EP_EDITTEXT, ETS_NORMAL, m.EditBorderOffsets);
  m.GripperSize = XPPartSize(totRebar, RP_GRIPPER, 1, TS_TRUE, TSize(m.GripperSize, 0)).cx;
  const TRect bar = XPContentMargins(totProgress, PP_BAR, 0, TRect());
  m.ProgressBarHeight = XPPartSize(totProgress, PP_CHUNK, 0, TS_TRUE, TSize(0, 8)).cy + bar.Left + bar.Right;
  m.MenuSeparatorSize = XPPartSize(totToolBar, TP_SEPARATORVERT, TS_NORMAL, TS_TRUE, TSize(0, m.MenuSeparatorSize)).cy;
  m.StatusGripSize = XPPartSize(totStatus, SP_GRIPPER, 0, TS_TRUE, m.StatusGripSize);
  return m;
}

// Measures on the first call after the flag was cleared, otherwise answers from the store. The
// reference is to the shared store, so numbers seen through a kept reference change when a later
// call measures again; copy what must stay the same during a layout.
const TdxBarXPMetrics& dxBarXPMetrics() {
  if (!XPMetricsMeasured()) {
    XPMetricsStore() = dxBarMeasureXPMetrics(dxIsWindows7);
    XPMetricsMeasured() = true;
  }
  return XPMetricsStore();
}

// A painter made again measures the theme again.
TdxBarXPPainter::TdxBarXPPainter() { XPMetricsMeasured() = false; }

namespace {

// The painter is shared by every manager and made once: a change of the
// visual style, which may bring other part sizes, is what has it measure again.
struct TdxBarXPThemeWatch : TObject {
  // Nothing is measured here, the flag is merely cleared. The next size request does the work, and
  // several theme changes in a row cost one measurement.
  void ThemeChanged() { XPMetricsMeasured() = false; }
};

// Returned by reference so that dxBarXPPainterInitialize can store the object and FreeAndNil can
// set the same pointer back to null.
TdxThemeChangedNotificator*& XPThemeNotificator() {
  static TdxThemeChangedNotificator* notificator = nullptr;
  return notificator;
}

}  // namespace

void dxBarXPPainterInitialize() {
  // Static because the event keeps this object's address: it has to outlive the notificator, which
  // lasts until dxBarXPPainterFinalize.
  static TdxBarXPThemeWatch watch;
  // A second call changes nothing while the notificator lives. After dxBarXPPainterFinalize the
  // pointer is null again, so a new start makes a new one.
  if (XPThemeNotificator()) return;
  XPThemeNotificator() = Make<TdxThemeChangedNotificator>();
  XPThemeNotificator()->OnThemeChanged = TdxThemeChangedEvent::Bind<&TdxBarXPThemeWatch::ThemeChanged>(&watch);
  // The theme may have changed while nobody was listening, so numbers measured before this point
  // are not kept.
  XPMetricsMeasured() = false;
}

// From here on a theme change no longer marks the sizes stale. Calling this twice, or without the
// initialization, does no harm because the pointer is then null.
void dxBarXPPainterFinalize() { FreeAndNil(XPThemeNotificator()); }

// The painter is built on the first call, and its constructor clears the measured flag, so sizes
// asked for earlier are measured once more.
const TdxBarXPPainter* TdxBarXPPainter::Instance() {
  static const TdxBarXPPainter painter;
  return &painter;
}

// ---------------------------------------------------------------------------
// Simple answers
// ---------------------------------------------------------------------------

bool TdxBarXPPainter::EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const {
  // On a bar the answer is always false. In a menu the indent needs a ground of its own when the
  // item is highlighted or has the non-recent look.
  return AParams->PaintType == ptMenu && (AParams->DrawSelected || IsNonRecent(AParams->BarItemControl()));
}

// The strip lies directly above the item, outside its rectangle: an item with top 40 and a group
// size of 6 gives a strip from 34 to 40. An existing menu control tells its own size; without one
// the painter's general size is used.
TRect TdxBarXPPainter::SubMenuControlBeginGroupRect(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame&,
                                                    const TRect& AItemRect) const {
  const int size = AMenu.Control ? AMenu.Control->BeginGroupSize() : SubMenuControlBeginGroupSize();
  return TRect(AItemRect.Left, AItemRect.Top - size, AItemRect.Right, AItemRect.Top);
}

// High enough for the taller of the two marks with its margin: a close button of 13 and a grip of
// 18 give max(17, 19) = 19.
int TdxBarXPPainter::SysPanelSize() const {
  return std::max(dxBarXPMetrics().SmallCloseButtonSize.cy + 4, dxBarThemedSizeGripSize().cy + 1);
}

// In window coordinates; empty unless the window shows both scroll bars.
TRect dxBarXPScrollBarCorner(HWND AWindow, const TRect& AWindowRect) {
  const LONG_PTR style = GetWindowLongPtrW(AWindow, GWL_STYLE);
  if ((style & WS_HSCROLL) == 0 || (style & WS_VSCROLL) == 0) return TRect();
  RECT client;
  if (!GetClientRect(AWindow, &client)) return TRect();
  // The client rectangle is mapped as two points to the screen, because AWindowRect is in screen
  // coordinates too. Subtracting its corner below turns the result into window coordinates.
  MapWindowPoints(AWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const bool leftBar = (GetWindowLongPtrW(AWindow, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  // With the vertical bar on the right the corner starts where the client area ends: client right
  // 300 and window left 100 give 200. With the bar on the left it starts one bar width before the
  // client area: client left 117, width 17 and window left 100 give 0.
  const int left = (leftBar ? client.left - cx : client.right) - AWindowRect.Left;
  const int top = client.bottom - AWindowRect.Top;
  return TRect(left, top, left + cx, top + cy);
}

// Paints into the window's non-client area and reports where the close button and the grip are, in
// screen coordinates. Each piece is painted and then cut out of the clip region, so the closing
// fill with button face covers just what is left and nothing is painted over twice. The order of
// the steps is therefore part of the method.
void TdxBarXPPainter::SysPanelDraw(HWND AWindow, bool ASizable, bool ACloseButtonHot, bool ACloseButtonPressed,
                                   TRect& ACloseButtonRect, TRect& AGripRect, TdxCorner AGripCorner) const {
  // Without the themed grip and close button both would be plain button
  // face, there to be hit but not seen: the Standard look draws them then.
  if (!dxAcquireThemeHandle(totWindow) || !dxAcquireThemeHandle(totScrollBar)) {
    TdxBarStandardPainter::Instance()->SysPanelDraw(AWindow, ASizable, ACloseButtonHot, ACloseButtonPressed,
                                                    ACloseButtonRect, AGripRect, AGripCorner);
    return;
  }
  // Cleared before the early exits, so a panel that is not drawn, or a window that cannot be
  // sized, leaves no old rectangle for the caller to hit.
  ACloseButtonRect = TRect();
  AGripRect = TRect();
  TdxBarSysPanelLayout layout;
  TRect window;
  if (!dxBarGetSysPanelLayout(AWindow, AGripCorner, layout, window)) return;
  const TSize size(window.Width(), window.Height());
  HDC DC = GetWindowDC(AWindow);
  if (!DC) return;
  // The clip region is narrowed again and again below; the saved state brings the context back as
  // it was before it is released.
  const int saved = SaveDC(DC);
  // The border is drawn for every window that gets this far, sizable or not. It must come before
  // the clipping to the panel, which would cut most of it away.
  dxBarFrameRect(DC, TRect(0, 0, size.cx, size.cy), dxBarSysBrush(COLOR_BTNSHADOW), layout.BorderWidth);
  if (ASizable && !layout.Panel.IsEmpty()) {
    const TRect& panel = layout.Panel;
    auto exclude = [DC](const TRect& R) { ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom); };
    auto toScreen = [&window](const TRect& R) {
      return TRect(R.Left + window.Left, R.Top + window.Top, R.Right + window.Left, R.Bottom + window.Top);
    };
    // The square where both scroll bars meet belongs to no scroll bar: with the
    // panel below them nothing else would paint it. Filled first, so that the
    // grip and the close button stay on top where they reach into it.
    if (!layout.AtTop) {
      const TRect corner = dxBarXPScrollBarCorner(AWindow, window);
      if (!corner.IsEmpty()) dxBarFillRect(DC, corner, dxBarSysBrush(COLOR_BTNFACE));
    }
    // Set after the scroll bar corner is filled, since that square lies beside the panel and would
    // be clipped off.
    IntersectClipRect(DC, panel.Left, panel.Top, panel.Right, panel.Bottom);
    // The separating line sits on the panel's edge towards the contents: its last row when the
    // panel is at the top, its first row when it is at the bottom.
    const TRect line = layout.AtTop ? TRect(panel.Left, panel.Bottom - 1, panel.Right, panel.Bottom)
                                    : TRect(panel.Left, panel.Top, panel.Right, panel.Top + 1);
    dxBarFillRect(DC, line, dxBarSysBrush(COLOR_BTNSHADOW));
    exclude(line);
    // The grip in its corner, as the themed grip places itself.
    const bool right = AGripCorner == coTopRight || AGripCorner == coBottomRight;
    const bool bottom = AGripCorner == coBottomLeft || AGripCorner == coBottomRight;
    const TSize gripSize = dxBarThemedSizeGripSize();
    TRect grip = panel;
    // One pixel wider than the grip itself: a panel ending at 200 with a grip 16 wide gives 183 to
    // 200. This rectangle is both cut out of the final fill and returned for hit testing, so it
    // has to agree with where dxBarDrawThemedSizeGrip paints.
    if (right) grip.Left = grip.Right - gripSize.cx - 1; else grip.Right = grip.Left + gripSize.cx + 1;
    if (bottom) grip.Top = grip.Bottom - gripSize.cy; else grip.Bottom = grip.Top + gripSize.cy;
    dxBarDrawThemedSizeGrip(DC, panel, AGripCorner);
    exclude(grip);
    AGripRect = toScreen(grip);
    // The close button at the other end.
    const TSize closeSize = dxBarThemedSmallCloseButtonSize();
    // Centres the button vertically and uses the same distance as its gap from the panel's end: a
    // panel 19 high and a button of 13 give 3. A button as high as the panel or higher gets 0, not
    // a negative offset.
    const int offset = closeSize.cy < panel.Height() ? (panel.Height() - closeSize.cy) / 2 : 0;
    TRect close = panel;
    if (right) {
      close.Left += offset;
      close.Right = close.Left + closeSize.cx;
    } else {
      close.Right -= offset;
      close.Left = close.Right - closeSize.cx;
    }
    close.Top += offset;
    close.Bottom = close.Top + closeSize.cy;
    // The call is given the whole panel, not the rectangle worked out above. The two must place
    // the button alike, or the fill below would paint over part of it.
    dxBarDrawThemedSmallCloseButton(DC, panel, ACloseButtonHot, AGripCorner, ACloseButtonPressed);
    exclude(close);
    ACloseButtonRect = toScreen(close);
    // Comes last: the line, the grip and the button are already excluded from the clip region, so
    // this reaches the remaining ground alone.
    dxBarFillRect(DC, panel, dxBarSysBrush(COLOR_BTNFACE));
  }
  RestoreDC(DC, saved);
  ReleaseDC(AWindow, DC);
}

bool TdxBarXPPainter::KeepsCaptionUnshifted(TdxBarItemControl* AControl) const {
  return AControl && AControl->UsesParentSubMenuStyle();
}

// The manager's own brush for themed toolbars wins. Without a manager, or when it has no such
// brush, the base painter's choice is used.
HBRUSH TdxBarXPPainter::BarToolbarBrush(TdxBarManager* AManager) const {
  HBRUSH brush = AManager ? AManager->ThemeToolbarsBrush() : nullptr;
  return brush ? brush : TdxBarPainter::BarToolbarBrush(AManager);
}

HBRUSH TdxBarXPPainter::BarToolbarBrushEx(TCustomdxBarControl* ABarControl) const {
  return BarToolbarBrush(BarManagerOf(ABarControl));
}

HBRUSH TdxBarXPPainter::GlyphBkgndBrush(TdxBarItemControl* AControl, TdxBarPaintType APaintType, bool AGlyphEmpty,
                                        bool ASelected, bool ADowned, bool, bool, bool, bool) const {
  // An empty glyph place in a selected menu item takes the selection's brush, so the highlight
  // runs through it without a gap. A pressed-down item keeps the normal ground there.
  if (ASelected && AGlyphEmpty && APaintType == ptMenu && !ADowned) return ParentSelectedBrush(AControl);
  return ItemBackgroundBrush(AControl);
}

TColor TdxBarXPPainter::EditGetEnabledBkColor() const { return dxBarThemedEditFillColor(dxAcquireThemeHandle(totEdit), 1); }
TColor TdxBarXPPainter::EditGetDisabledBkColor(const TdxBarItemPaintValues&) const {
  return dxBarThemedEditFillColor(dxAcquireThemeHandle(totEdit), 4);
}
TColor TdxBarXPPainter::EditGetEnabledTextColor() const {
  return dxBarThemedEditTextColor(dxAcquireThemeHandle(totEdit), 1);
}
TColor TdxBarXPPainter::EditGetDisabledTextColor() const {
  return dxBarThemedEditTextColor(dxAcquireThemeHandle(totEdit), 4);
}

TColor TdxBarXPPainter::ProgressControlBarBrushColor() const {
  COLORREF color = 0;
  const TdxTheme theme = dxAcquireThemeHandle(totProgress);
  // Having the theme is not enough: a style may draw its chunks from a picture and define no fill
  // colour, in which case the call fails and the base colour is used.
  if (theme && SUCCEEDED(dxUxGetThemeColor(theme, PP_CHUNK, 0, TMT_FILLCOLOR, color)))
    return static_cast<TColor>(color);
  return TdxBarPainter::ProgressControlBarBrushColor();
}

// ---------------------------------------------------------------------------
// Docks, toolbars, marks and captions
// ---------------------------------------------------------------------------

void TdxBarXPPainter::DockControlFillBackground(TdxDockControl* ADock, HDC DC, const TRect& ADestR,
                                                const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  // The bitmap belongs to the dock and holds the background of its whole client area. A dock
  // without one, or no dock at all, is painted directly by the base class.
  TBitmap* cache = ADock ? ADock->BackgroundTempBitmap() : nullptr;
  if (!cache) {
    TdxBarPainter::DockControlFillBackground(ADock, DC, ADestR, ASourceR, ABrush, AColor);
    return;
  }
  // Emptiness is the sole sign that the picture must be drawn. Its size is not compared with the
  // client area here, so after a change of size, rows or theme the bitmap has to be emptied
  // elsewhere to be drawn afresh.
  if (cache->Empty()) {
    const TRect whole = ADock->ClientRect();
    if (whole.IsEmpty()) return;
    cache->SetSize(whole.Width(), whole.Height());
    HDC cacheDC = cache->Canvas()->Handle();
    const TRect bounds(0, 0, whole.Width(), whole.Height());
    // The plain fill makes sure the bitmap never holds unpainted pixels, which would be copied to
    // the screen from then on.
    if (!XPDrawPart(totRebar, cacheDC, 0, 1, bounds)) dxFillSolidRect(cacheDC, bounds, clBtnFace);
    // The row lines become part of the cached picture, on top of the ground, and so show the rows
    // as they were when it was drawn.
    DrawDockRowLines(ADock, cacheDC);
  }
  // The corner of ASourceR picks the place in the dock's client coordinates, while the size comes
  // from ADestR: the copy is never stretched.
  BitBlt(DC, ADestR.Left, ADestR.Top, ADestR.Width(), ADestR.Height(), cache->Canvas()->Handle(), ASourceR.Left,
         ASourceR.Top, SRCCOPY);
}

void TdxBarXPPainter::DrawDockRowLines(TdxDockControl* ADock, HDC DC) const {
  const TdxBarDockingStyle side = ADock->DockingStyle();
  const bool vertical = side == dsLeft || side == dsRight;
  const int count = ADock->RowCount();
  for (int i = 0; i < count; ++i) {
    TdxBar* bar = XPRowRepresentative(ADock->Row(i));
    // The bar found may still be null or borderless, as XPRowRepresentative falls back to the
    // first column. Such rows, and those of status bars, get no lines.
    if (!bar || bar->BorderStyle() == bbsNone || bar->IsStatusBarLike()) continue;
    const TRect R = ADock->GetRowRect(i);
    const bool first = i == 0, last = i == count - 1;
    // Which outer lines are left out depends on the side. In a top dock with two rows, row 0 gets
    // just its shadow line and row 1 just its highlight, so the lines meet between them; a single
    // row there gets none. A single row gets the shadow in a left dock, and the highlight in a
    // bottom or right one.
    if (!(first && (side == dsTop || side == dsLeft))) {
      const TRect lead = vertical ? TRect(R.Left, R.Top, R.Left + 1, R.Bottom) : TRect(R.Left, R.Top, R.Right, R.Top + 1);
      dxFillSolidRect(DC, lead, clBtnHighlight);
    }
    if (!(last && (side == dsTop || side == dsBottom || side == dsRight))) {
      const TRect trail =
          vertical ? TRect(R.Right - 1, R.Top, R.Right, R.Bottom) : TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom);
      dxFillSolidRect(DC, trail, clBtnShadow);
    }
  }
}

void TdxBarXPPainter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH) const {
  // A bar that cannot dock elsewhere has nothing to be dragged by, so it shows no gripper.
  if (!ABarControl->CanDock()) return;
  const bool vertical = ABarControl->IsDockedLeftOrRight();
  // The gripper is inset by 2 on all sides and then moved along the bar: with a BeforeFingersSize
  // of 1 and a GripperSize of 5, a bar starting at 0 has it from 3 to 8.
  TRect R = dxBarShrunkRect(ARect, 2, 2);
  if (vertical) {
    R.Top += BeforeFingersSize();
    R.Bottom = R.Top + GripperSize();
  } else {
    R.Left += BeforeFingersSize();
    R.Right = R.Left + GripperSize();
  }
  XPDrawPart(totRebar, DC, vertical ? RP_GRIPPERVERT : RP_GRIPPER, 1, R);
}

void TdxBarXPPainter::BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush,
                                        bool AHorizontal) const {
  ABarControl->DrawBackgroundRect(DC, ARect, true, clNone, ABrush);
  // The part names follow the toolbar's direction, not the line's: TP_SEPARATORVERT belongs to a
  // vertical toolbar and is the horizontal line, which is why AHorizontal selects it.
  XPDrawPart(totToolBar, DC, AHorizontal ? TP_SEPARATORVERT : TP_SEPARATOR, TS_NORMAL, ARect);
}

void TdxBarXPPainter::PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                          HBRUSH ABrush) const {
  ABarControl->DrawBackgroundRect(DC, ARect, true, clNone, ABrush);
  TRect R = ARect;
  TdxBar* bar = ABarControl->Bar();
  // On a borderless bar the mark is drawn in by 2 pixels across the bar's direction: left and
  // right when docked at a side, above and below otherwise.
  if (bar && bar->BorderStyle() == bbsNone)
    R = ABarControl->IsDockedLeftOrRight() ? dxBarShrunkRect(R, 2, 0) : dxBarShrunkRect(R, 0, 2);
  const TdxBarMarkState state = ABarControl->MarkState();
  XPDrawPart(totToolBar, DC, TP_BUTTON, state == msPressed ? TS_PRESSED : state == msSelected ? TS_HOT : TS_NORMAL, R);
}

void TdxBarXPPainter::BarCaptionFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH) const {
  TdxBarManager* manager = BarManagerOf(ABarControl);
  // Without a manager nothing can tell that the main form is active, so the caption is drawn
  // inactive.
  dxFillSolidRect(DC, R, manager && manager->MainFormActive() ? clActiveCaption : clInactiveCaption);
}

void TdxBarXPPainter::BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  if (R.IsEmpty()) return;
  const TdxBarMarkState state = ABarControl->CloseButtonState();
  XPDrawPart(totWindow, DC, WP_SMALLCLOSEBUTTON, state == msPressed ? CBS_PUSHED : state == msSelected ? CBS_HOT : CBS_NORMAL, R);
}

void TdxBarXPPainter::BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState, HDC DC,
                                       const TRect& R) const {
  // The ground is painted first, as the themed button may be transparent in places and its
  // previous state would show through.
  dxBarFillRect(DC, R, ABarControl->GetToolbarBrush());
  const int part = AButton == mdibMinimize ? WP_MDIMINBUTTON : AButton == mdibRestore ? WP_MDIRESTOREBUTTON
                                                                                      : WP_MDICLOSEBUTTON;
  // The bar numbers the button states differently from the theme, so they are translated: 1
  // becomes 4, 4 becomes 3, 2 stays 2, and anything else is drawn as 1.
  const int state = AState == 1 ? 4 : AState == 2 ? 2 : AState == 4 ? 3 : 1;
  XPDrawPart(totWindow, DC, part, state, R);
}

void TdxBarXPPainter::BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R,
                                               const TRect& AClientRect, HBRUSH ABrush) const {
  TdxBarFlatPainter::Instance()->BarDrawFloatingBarBorder(ABarControl, DC, R, AClientRect, ABrush);
}

void TdxBarXPPainter::ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int& ATextLeft) const {
  TdxBarFlatPainter::Instance()->ShiftFloatingCaption(ABarControl, ACaption, ATextLeft);
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

int TdxBarXPPainter::ButtonThemeState(bool AEnabled, bool ADrawDowned, bool ADowned, bool ADroppedDown,
                                      bool ASelected, bool AIsSplit) {
  // The tests go from the strongest state to the weakest, and the first that holds decides: a
  // button both down and under the mouse is TS_CHECKED, not TS_HOT, and a disabled one shows none
  // of the others.
  if (!AEnabled) return TS_DISABLED;
  if (ADrawDowned) return TS_PRESSED;
  // A dropped-down split button is not drawn checked as a whole; DrawButtonControlArrowBackground
  // shows the open state on its arrow part instead.
  if (ADowned || (ADroppedDown && !AIsSplit)) return TS_CHECKED;
  if (ASelected) return TS_HOT;
  return TS_NORMAL;
}

void TdxBarXPPainter::FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool, const TRect& R,
                                     TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected, bool ADowned,
                                     bool ADrawDowned, bool ADroppedDown, bool AIsSplit) const {
  const bool inMenu = APaintType == ptMenu;
  // Two cases get a plain fill and no themed button: a control with its own background brush, and
  // an empty glyph place in a menu item that is selected or non-recent, where a button frame would
  // break up the item's ground.
  if ((AControl && AControl->OwnBackgroundBrush()) ||
      (inMenu && AGlyphEmpty && !ADowned && (ASelected || IsNonRecent(AControl)))) {
    dxBarFillRect(DC, R, ABrush);
    return;
  }
  DrawBackground(AControl, DC, R, ABrush, false);
  // A control drawn in its parent menu's style marks each active state on a bar with the system
  // highlight colour instead of a themed button. At rest it goes on to the themed part below.
  if (KeepsCaptionUnshifted(AControl) && !inMenu && (ADrawDowned || ASelected || ADowned || ADroppedDown)) {
    dxBarFillRect(DC, R, dxBarSysBrush(COLOR_HIGHLIGHT));
    return;
  }
  // The control's own state: its draw parameters hold it only while it paints itself.
  const bool enabled = !AControl || AControl->Enabled();
  XPDrawPart(totToolBar, DC, AIsSplit ? TP_SPLITBUTTON : TP_BUTTON,
             ButtonThemeState(enabled, ADrawDowned, ADowned, ADroppedDown, ASelected, AIsSplit), R);
}

void TdxBarXPPainter::DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                                       HBRUSH ABrush) const {
  TdxBarPainter::DrawButtonControlArrowBackground(AParams, R, ABrush);
  const bool inMenu = AParams->PaintType == ptMenu;
  TdxBarItemControl* control = AParams->BarItemControl();
  // The first matching state wins, and either the item or its drop-down being disabled is enough
  // for TS_DISABLED. In a menu a pressed control or one that is down does not change the arrow; an
  // open drop-down still does.
  int state = TS_NORMAL;
  if (!AParams->Enabled || !AParams->DropDownEnabled)
    state = TS_DISABLED;
  else if (AParams->DroppedDown || (!inMenu && control && control->IsPressed()))
    state = TS_PRESSED;
  else if (AParams->Downed && !inMenu)
    state = TS_CHECKED;
  else if (AParams->DrawSelected)
    state = TS_HOT;
  XPDrawPart(totToolBar, AParams->Canvas->Handle(), inMenu ? TP_BUTTON : TP_SPLITBUTTONDROPDOWN, state, R);
}

void TdxBarXPPainter::DrawButtonControlArrow(TdxBarButtonLikeControlDrawParams* ADrawParams, TRect R) const {
  // On a bar the themed drop-down part brings its own arrow, so a second one must not be drawn
  // over it. In a menu the arrow's ground is a plain TP_BUTTON, and without a theme there is no
  // part at all, so the base class adds the arrow.
  if (ADrawParams->PaintType == ptMenu || !dxAcquireThemeHandle(totToolBar))
    TdxBarPainter::DrawButtonControlArrow(ADrawParams, R);
}

void TdxBarXPPainter::PaintCheckGlyph(TdxBarItemControl* AControl, HDC DC, int X, int Y, int AScale) const {
  TdxBarFlatPainter::Instance()->PaintCheckGlyph(AControl, DC, X, Y, AScale);
}

// Paints the ground around the icon and leaves the icon's own rectangle alone. For an item of (0,
// 0, 200, 24) with its icon at (0, 2, 20, 22) the pieces are (20, 2, 21, 22), (0, 0, 21, 2), (0,
// 22, 21, 24) and (21, 0, 200, 24), which meet without overlapping.
void TdxBarXPPainter::DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  if (!control->Parent()) return;
  HDC DC = AParams->Canvas->Handle();
  const bool selected = AParams->DrawSelected;
  const bool opaque = selected || IsNonRecent(control);
  const TRect I = SubMenuItemIconRect(control, ARect);
  // The cast gives null for items that are not button-like, and those count as not down.
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(AParams);
  const bool downed = button && button->Downed;
  const bool noImage = !control->HasImage(AParams->ViewSize());
  // The selection covers the icon column only when there is no image and the item is not down;
  // otherwise the column keeps the menu's ground and the highlight starts to the right of it.
  const HBRUSH band = noImage && selected && !downed ? ParentSelectedBrush(control) : ParentBkBrush(control);
  DrawBackground(control, DC, TRect(I.Right, I.Top, I.Right + 1, I.Bottom), band, opaque);
  if (ARect.Top < I.Top) DrawBackground(control, DC, TRect(I.Left, ARect.Top, I.Right + 1, I.Top), band, opaque);
  if (I.Bottom < ARect.Bottom)
    DrawBackground(control, DC, TRect(I.Left, I.Bottom, I.Right + 1, ARect.Bottom), band, opaque);
  DrawBackground(control, DC, TRect(I.Right + 1, ARect.Top, ARect.Right, ARect.Bottom),
                 selected ? ParentSelectedBrush(control) : ParentBkBrush(control), opaque);
}

void TdxBarXPPainter::DateNavigatorDrawButton(TdxBarItem*, HDC DC, const TRect& ARect, const String& ACaption,
                                              bool APressed) const {
  dxBarFillRect(DC, ARect, dxBarSysBrush(COLOR_WINDOW));
  // When not pressed the button is drawn TS_HOT, because a toolbar button in its normal state has
  // no visible frame in the stock Windows styles.
  XPDrawPart(totToolBar, DC, TP_BUTTON, APressed ? TS_PRESSED : TS_HOT, ARect);
  PaintButtonFaceText(DC, ARect, false, ACaption, APressed ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

void TdxBarXPPainter::SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNSHADOW));
  if (!AMenu.Detachable) return;
  const TRect inner = dxBarShrunkRect(R, 1, 1);
  // The frame around the detach caption lies inside the border and is one pixel taller than the
  // caption: with R starting at 0 and a caption height of 7 it runs from 1 to 9.
  dxBarFrameRect(DC, TRect(inner.Left, inner.Top, inner.Right, inner.Top + AMenu.DetachCaptionHeight + 1),
                 dxBarSysBrush(COLOR_MENU));
  SubMenuControlDrawDetachCaption(AMenu, DC, AMenu.DetachCaptionRect);
}

void TdxBarXPPainter::SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame&, HDC DC, const TRect& R, HBRUSH) const {
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_MENU));
}

void TdxBarXPPainter::SubMenuControlDrawBeginGroup(const TdxBarSubMenuFrame& AMenu,
                                                   const TdxBarSubMenuItemFrame& AItem, TcxCanvas* ACanvas,
                                                   const TRect& R) const {
  // An item with ChangeRecentGroup set keeps the plain ground in the gap above it even when the
  // item itself is non-recent.
  SubMenuFillBackground(AMenu, ACanvas->Handle(), R, AMenu.BkBrush, AItem.NonRecent && !AItem.ChangeRecentGroup);
  SubMenuControlDrawSeparator(ACanvas, R);
}

void TdxBarXPPainter::SubMenuControlDrawSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  // The part is drawn straight onto what is there, so the caller has to fill the background first,
  // as SubMenuControlDrawBeginGroup does. Without a theme the gap simply stays empty.
  XPDrawPart(totToolBar, ACanvas->Handle(), TP_SEPARATORVERT, TS_NORMAL, R);
}

// ---------------------------------------------------------------------------
// Edits, combos, spin edits, progress bars and status bars
// ---------------------------------------------------------------------------

// Without the themed parts of these items (a visual style lacking their
// classes, or none while the look stays), the Standard look draws them: a
// part that cannot be drawn would leave its pixels unpainted.
void TdxBarXPPainter::EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const {
  const TdxTheme theme = dxAcquireThemeHandle(totEdit);
  if (!theme) {
    TdxBarStandardPainter::Instance()->EditControlDrawBorder(AParams, ARect);
    return;
  }
  TdxBarItemControl* control = AParams->BarItemControl();
  const int state = dxBarEditControlThemeState(control);
  TcxCanvas* canvas = AParams->Canvas;
  HDC DC = canvas->Handle();
  const TRect outer = ARect;
  // Set beforehand so that a failing theme call still leaves a usable frame of one pixel.
  TRect content = dxBarShrunkRect(outer, 1, 1);
  dxUxGetThemeBackgroundContentRect(theme, DC, EP_EDITTEXT, state, outer, content);
  // ARect goes back to the caller reduced to the inside of the frame, for the contents to be drawn
  // in; outer keeps the full size for the painting below.
  ARect = content;
  canvas->SaveClipRegion();
  // Both branches below paint the whole outer rectangle, so the clip is what keeps them off the
  // edit's interior.
  dxBarClipToFrameBorder(canvas, outer, content);
  // An unselected edit shows no frame when it is enabled on a bar, or transparent anywhere: the
  // parent's ground is painted in its place. A disabled edit on a bar, one in a menu that is not
  // transparent, and any selected one get the themed frame.
  if (((AParams->Enabled && AParams->PaintType != ptMenu) || AParams->IsTransparent) && !AParams->DrawSelected)
    DrawBackground(control, DC, outer, ParentBkBrush(control), IsNonRecent(control));
  else
    XPDrawPart(totEdit, DC, EP_EDITTEXT, state, outer);
  canvas->RestoreClipRegion();
}

void TdxBarXPPainter::CustomComboDrawItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                                          const TRect& ARect, bool AInteriorIsDrawing) const {
  TdxBarFlatPainter::Instance()->CustomComboDrawItem(ACanvas, AText, AItems, AIndex, ARect, AInteriorIsDrawing);
}

void TdxBarXPPainter::ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect,
                                                  bool AInClientArea) const {
  const TdxTheme theme = dxAcquireThemeHandle(totComboBox);
  if (!theme) {
    TdxBarStandardPainter::Instance()->ComboControlDrawArrowButton(AParams, ARect, AInClientArea);
    return;
  }
  // Disabled outranks dropped down, which outranks hot, so an open combo stays pressed while the
  // mouse is over it.
  const int state = !AParams->Enabled ? CBXS_DISABLED : AParams->DroppedDown ? CBXS_PRESSED
                                                        : AParams->DrawSelected ? CBXS_HOT : CBXS_NORMAL;
  HDC DC = AParams->Canvas->Handle();
  // Where the themed button lets its ground through, the field's own colour goes underneath, so
  // the button appears to stand inside the edit.
  if (dxUxIsThemeBackgroundPartiallyTransparent(theme, CP_DROPDOWNBUTTON, state))
    dxFillSolidRect(DC, ARect, AParams->Enabled ? EditGetEnabledBkColor() : EditGetDisabledBkColor({}));
  XPDrawPart(totComboBox, DC, CP_DROPDOWNBUTTON, state, ARect);
}

void TdxBarXPPainter::SpinEditControlDrawButton(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                                int AButtonIndex) const {
  if (!dxAcquireThemeHandle(totSpin)) {
    TdxBarStandardPainter::Instance()->SpinEditControlDrawButton(AParams, ARect, AButtonIndex);
    return;
  }
  TdxBarItemControl* control = AParams->BarItemControl();
  HDC DC = AParams->Canvas->Handle();
  DrawBackground(control, DC, ARect, ParentBkBrush(control), false);
  // The parts come as 3 (upper) and 4 (lower) from the layout, 1 and 2 from older callers.
  const bool up = AButtonIndex == 1 || AButtonIndex == 3;
  // The index is passed on to GetSpinEditButtonState as it came, in either numbering; only the
  // choice of the part is made from the simplified flag.
  XPDrawPart(totSpin, DC, up ? SPNP_UP : SPNP_DOWN, GetSpinEditButtonState(AParams, AButtonIndex), ARect);
}

void TdxBarXPPainter::ProgressControlDrawBackground(TdxBarProgressControlDrawParams* ADrawParams,
                                                    TRect& BarR) const {
  const int part = ADrawParams->PaintType == ptVert ? PP_BARVERT : PP_BAR;
  HDC DC = ADrawParams->Canvas->Handle();
  const TdxTheme theme = dxAcquireThemeHandle(totProgress);
  if (!theme) {
    TdxBarPainter::ProgressControlDrawBackground(ADrawParams, BarR);
    return;
  }
  TdxBarItemControl* control = ADrawParams->BarItemControl();
  // The parent's ground is needed just where the frame is see-through; an opaque part covers the
  // whole rectangle by itself.
  if (dxUxIsThemeBackgroundPartiallyTransparent(theme, part, 0))
    DrawBackground(control, DC, BarR, ParentBkBrush(control), false);
  dxUxDrawThemeBackground(theme, DC, part, 0, BarR);
  // The chunks fill the bar inside its frame.
  TRect content;
  // BarR is an output too: it shrinks to the inside of the frame, and stays the full bar if the
  // theme cannot tell.
  if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, DC, part, 0, BarR, content))) BarR = content;
}

void TdxBarXPPainter::ProgressControlDrawChunks(TdxBarProgressControlDrawParams* ADrawParams, const TRect& BarR,
                                                HBRUSH ABarBrush) const {
  // ABarBrush is used only when the themed chunks could not be drawn and the base class fills the
  // bar.
  if (!XPDrawPart(totProgress, ADrawParams->Canvas->Handle(),
                  ADrawParams->PaintType == ptVert ? PP_CHUNKVERT : PP_CHUNK, 0, BarR))
    TdxBarPainter::ProgressControlDrawChunks(ADrawParams, BarR, ABarBrush);
}

HBRUSH TdxBarXPPainter::EditControlGetRightCaptionIndentBrush(TdxBarEditLikeControlDrawParams* AParams) const {
  return AParams->BarItemControl()->BackgroundBrush();
}

void TdxBarXPPainter::ColorComboDrawCustomButton(TdxBarColorComboControlDrawParams* AParams,
                                                 const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  // Passed as a horizontal item with an empty glyph that is never down, so the menu cases in
  // FrameGlyphArea are skipped even inside a menu, and the button is pressed, hot or normal.
  FrameGlyphArea(control, AParams->Canvas->Handle(), ParentBkBrush(control), false, ARect, ptHorz, true,
                 AParams->DrawSelected, false, AParams->IsPressed, false, false);
  // Drawn after the button, which would otherwise cover the dots.
  PaintCustomColorDots(AParams, ARect);
}

void TdxBarXPPainter::ColorComboDrawCustomButtonAdjacentZone(TdxBarColorComboControlDrawParams* AParams,
                                                             const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  DrawBackgroundFrameRect(control, AParams->Canvas->Handle(), ARect, ParentBkBrush(control), false);
}

void TdxBarXPPainter::FillColorCell(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const {
  if (!AParams->Enabled) {
    TdxBarPainter::FillColorCell(AParams, ARect);
    return;
  }
  dxBarFillRect(AParams->Canvas->Handle(), ARect, dxBarSysBrush(COLOR_BTNTEXT));
}

void TdxBarXPPainter::StatusBarFillNativeBackground(TdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                                    const TRect& ASourceR, const TRect& AWholeR, HBRUSH ABrush,
                                                    TColor AColor) const {
  TBitmap* cache = ABarControl ? ABarControl->BackgroundTempBitmap() : nullptr;
  const TRect& whole = AWholeR;
  // The theme is checked before the bitmap is used: nothing else fills it below, so without the
  // class it would be cached and copied unpainted.
  if (!cache || !dxAcquireThemeHandle(totStatus) || whole.IsEmpty()) {
    TdxBarPainter::StatusBarFillBackground(ABarControl, DC, ADestR, ASourceR, AWholeR, ABrush, AColor);
    return;
  }
  // Works like the dock's cache: drawn once for the whole bar, with no later check of its size, so
  // the bitmap must be emptied when the bar's size or the theme changes.
  if (cache->Empty()) {
    cache->SetSize(whole.Width(), whole.Height());
    XPDrawPart(totStatus, cache->Canvas()->Handle(), 0, 0, TRect(0, 0, whole.Width(), whole.Height()));
  }
  // ASourceR is taken relative to the whole bar's top left corner, since the bitmap was drawn from
  // (0, 0).
  BitBlt(DC, ADestR.Left, ADestR.Top, ADestR.Width(), ADestR.Height(), cache->Canvas()->Handle(), ASourceR.Left,
         ASourceR.Top, SRCCOPY);
}
