/*
 * Lays out and paints a strip above or below a window's client area, holding a size grip and a
 * close button. The layout is computed in window coordinates, from sizes alone; a second function
 * feeds it the live window's rectangles, and the painter draws from the result. The painter hands
 * the grip and button rectangles back in screen coordinates, and both stay empty when the panel
 * isn't drawn.
 */
#include "bars/controls/dxBarSystemPanel.h"

#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/model/dxBarDrawing.h"

#include <algorithm>

namespace {

void Exclude(HDC DC, const TRect& R) { ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom); }

TRect Shifted(const TRect& R, int ADx, int ADy) { return TRect(R.Left + ADx, R.Top + ADy, R.Right + ADx, R.Bottom + ADy); }

}  // namespace

TdxBarSysPanelLayout dxBarCalcSysPanelLayout(const TSize& AWindowSize, const TRect& AClient, TdxCorner AGripCorner) {
  TdxBarSysPanelLayout layout;
  // The left border width stands for all four sides.
  const int b = AClient.Left;
  layout.BorderWidth = b;
  const TRect inner(b, b, AWindowSize.cx - b, AWindowSize.cy - b);
  layout.AtTop = AGripCorner == coTopLeft || AGripCorner == coTopRight;
  layout.Panel = layout.AtTop ? TRect(inner.Left, inner.Top, inner.Right, AClient.Top)
                              : TRect(inner.Left, AClient.Bottom, inner.Right, inner.Bottom);
  int s = std::min(GetSystemMetrics(SM_CXSIZE), layout.Panel.Height() - 4);
  // An odd side is forced by rounding down: a panel 20 high allows at most 16, which becomes 15.
  // Zero becomes -1 and is caught below.
  if (s % 2 == 0) --s;
  // A panel too low for a button gets none, rather than a square of
  // negative size.
  if (s < 1) return layout;
  const bool gripLeft = AGripCorner == coTopLeft || AGripCorner == coBottomLeft;
  const int cell = s + 4;
  // The button's cell sits at the end of the panel opposite the grip.
  const int cellLeft = gripLeft ? layout.Panel.Right - cell : layout.Panel.Left;
  const int left = cellLeft + (cell - s) / 2;
  int top = layout.Panel.Top + (layout.Panel.Height() - s) / 2;
  // The separator line takes the panel row nearest the client area. With height 20 and side 15,
  // the top offset is 2 in an upper panel and 3 in a lower one, so 2 rows stay free on either side
  // of the button.
  if (!layout.AtTop) ++top;
  layout.CloseButton = TRect(left, top, left + s, top + s);
  return layout;
}

bool dxBarGetSysPanelLayout(HWND AWindow, TdxCorner AGripCorner, TdxBarSysPanelLayout& ALayout, TRect& AWindowRect) {
  RECT window, client;
  if (!GetWindowRect(AWindow, &window) || !GetClientRect(AWindow, &client)) return false;
  // Client corners go to screen coordinates first, so that subtracting the window's origin gives
  // window coordinates.
  MapWindowPoints(AWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const TRect clientR(client.left - window.left, client.top - window.top, client.right - window.left,
                      client.bottom - window.top);
  const TSize size(window.right - window.left, window.bottom - window.top);
  ALayout = dxBarCalcSysPanelLayout(size, clientR, AGripCorner);
  AWindowRect = TRect(window.left, window.top, window.right, window.bottom);
  return true;
}

void dxBarDrawSysPanel(HWND AWindow, bool ADrawPanel, bool AFlat, bool ACloseButtonHot, bool ACloseButtonPressed,
                       TRect& ACloseButtonRect, TRect& AGripRect, TdxCorner AGripCorner) {
  ACloseButtonRect = TRect();
  AGripRect = TRect();
  TdxBarSysPanelLayout layout;
  TRect windowR;
  if (!dxBarGetSysPanelLayout(AWindow, AGripCorner, layout, windowR)) return;
  const RECT window{windowR.Left, windowR.Top, windowR.Right, windowR.Bottom};
  const TSize size(window.right - window.left, window.bottom - window.top);
  HDC DC = GetWindowDC(AWindow);
  if (!DC) return;
  const int saved = SaveDC(DC);
  HBRUSH frame = dxBarSysBrush(AFlat ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME);
  // The frame must be drawn before the clip region is narrowed to the panel, which lies inside it.
  dxBarFrameRect(DC, TRect(0, 0, size.cx, size.cy), frame, layout.BorderWidth);
  if (ADrawPanel && !layout.Panel.IsEmpty()) {
    const TRect& panel = layout.Panel;
    IntersectClipRect(DC, panel.Left, panel.Top, panel.Right, panel.Bottom);
    const TRect line = layout.AtTop ? TRect(panel.Left, panel.Bottom - 1, panel.Right, panel.Bottom)
                                    : TRect(panel.Left, panel.Top, panel.Right, panel.Top + 1);
    dxBarFillRect(DC, line, frame);
    // Each finished part is cut out of the clip region, so the closing background fill can cover
    // the whole panel without painting over it.
    Exclude(DC, line);
    TRect grip = panel;
    dxPaintSizeGripCorner(DC, grip, AGripCorner);
    Exclude(DC, grip);
    AGripRect = Shifted(grip, window.left, window.top);
    if (!layout.CloseButton.IsEmpty()) {
      const TRect button = layout.CloseButton;
      // A pressed button looks pushed only while it is also hot; pressed alone, it keeps the
      // raised edge.
      const bool pushed = ACloseButtonHot && ACloseButtonPressed && !AFlat;
      RECT face{button.Left + 2, button.Top + 2, button.Right - 2, button.Bottom - 2};
      // The inset of 2 per side leaves nothing to draw for a button of side 1 or 3.
      if (face.right > face.left && face.bottom > face.top)
        DrawFrameControl(DC, &face, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT | (pushed ? DFCS_PUSHED : 0));
      RECT outer{button.Left, button.Top, button.Right, button.Bottom};
      if ((ACloseButtonHot || ACloseButtonPressed) && !AFlat) {
        DrawEdge(DC, &outer, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        dxBarFrameRect(DC, dxBarShrunkRect(button, 1, 1), dxBarSysBrush(COLOR_BTNFACE));
      } else {
        dxBarFrameRectDouble(DC, button, COLOR_BTNFACE);
      }
      Exclude(DC, button);
      ACloseButtonRect = Shifted(button, window.left, window.top);
    }
    dxBarFillRect(DC, panel, dxBarSysBrush(COLOR_BTNFACE));
  }
  // Restoring drops the narrowed clip region before the context is released.
  RestoreDC(DC, saved);
  ReleaseDC(AWindow, DC);
}
