// Scopes the skin bar painter's drawing shares: a DC's clip region kept
// around drawing that clips, and the shared paint canvas bound to a DC.
#pragma once

#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/System.h"

class TdxBarSkinClipScope {
 public:
  explicit TdxBarSkinClipScope(HDC DC) : FDC(DC), FState(SaveDC(DC)) {}
  ~TdxBarSkinClipScope() { RestoreDC(FDC, FState); }
  TdxBarSkinClipScope(const TdxBarSkinClipScope&) = delete;
  TdxBarSkinClipScope& operator=(const TdxBarSkinClipScope&) = delete;
  // An empty or inverted R holds no pixel and lets nothing through: the
  // system would intersect with its normalised area, and an element grown
  // past R by its offsets would show in a rectangle squeezed past empty.
  void Intersect(const TRect& R) const {
    if (R.IsEmpty())
      IntersectClipRect(FDC, 0, 0, 0, 0);
    else
      IntersectClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom);
  }
  // An empty or inverted R keeps nothing out: the system would exclude its
  // normalised area, a hole in a frame squeezed smaller than its borders.
  void Exclude(const TRect& R) const {
    if (!R.IsEmpty()) ExcludeClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom);
  }

 private:
  HDC FDC;
  int FState;
};

// Runs ADraw(canvas) with the shared paint canvas bound to DC. Without a DC
// there is nothing to draw on, and the shared canvas is gone once shutdown
// has begun: nothing is drawn then, where the skin's drawing would fail on a
// canvas with no DC, inside a paint. (Draw parameters always carry a canvas:
// the item control's is its bar's, and the editors' drawing hooks skip a call
// without one.)
template <class TDraw>
void dxBarSkinPaintOn(HDC DC, TDraw&& ADraw) {
  TcxPaintCanvas* canvas = DC ? cxGetSharedPaintCanvas() : nullptr;
  if (!canvas) return;
  canvas->BeginPaint(DC);
  TFinally end{[canvas] { canvas->EndPaint(); }};
  ADraw(canvas);
}
