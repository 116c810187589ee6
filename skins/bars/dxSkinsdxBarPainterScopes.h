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
  void Intersect(const TRect& R) const { IntersectClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom); }
  void Exclude(const TRect& R) const { ExcludeClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom); }

 private:
  HDC FDC;
  int FState;
};

class TdxBarSkinPaintCanvasScope {
 public:
  explicit TdxBarSkinPaintCanvasScope(HDC DC) : FCanvas(cxGetSharedPaintCanvas()) { FCanvas->BeginPaint(DC); }
  ~TdxBarSkinPaintCanvasScope() { FCanvas->EndPaint(); }
  TdxBarSkinPaintCanvasScope(const TdxBarSkinPaintCanvasScope&) = delete;
  TdxBarSkinPaintCanvasScope& operator=(const TdxBarSkinPaintCanvasScope&) = delete;
  TcxPaintCanvas* Canvas() const { return FCanvas; }

 private:
  TcxPaintCanvas* FCanvas;
};

// R less (or, with negative values, grown by) the four offsets.
inline TRect dxBarSkinDeflated(const TRect& R, const TRect& AOffsets) {
  return TRect(R.Left + AOffsets.Left, R.Top + AOffsets.Top, R.Right - AOffsets.Right, R.Bottom - AOffsets.Bottom);
}
