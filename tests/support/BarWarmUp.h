// The bar windows' part of WarmUpTestCaches, for the test executables that
// link the bar controls layer: what a toolbar makes once, on its first
// measuring and painting.
#pragma once

#include "bars/controls/dxBarAccessibilityHelpers.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarItemControls.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"

inline void WarmUpBarControlsCaches() {
  // Bar windows measure through the shared screen canvas before they have a window.
  cxGetSharedScreenCanvas()->Handle();
  // Menus draw their backgrounds through the shared paint canvas: its pen,
  // brush and font are made the first time it is bound to a device context.
  if (TcxPaintCanvas* paint = cxGetSharedPaintCanvas()) {
    HDC screen = GetDC(nullptr);
    paint->BeginPaint(screen);
    paint->Pen()->Handle();
    paint->Brush()->Handle();
    paint->Font()->Handle();
    paint->EndPaint();
    ReleaseDC(nullptr, screen);
  }
  dxBarFlatBrushes();
  // Glyphs are drawn through the shared work bitmaps and their canvases.
  for (TBitmap* bitmap : {static_cast<TBitmap*>(cxGetDrawBitmap(16, 16)), static_cast<TBitmap*>(cxGetImageBitmap(16, 16)),
                          static_cast<TBitmap*>(cxGetMaskBitmap(16, 16))})
    bitmap->Canvas()->Handle();
  // Item controls keep their glyphs as pixels and render and lend them through one bitmap.
  TObjectPtr<TdxCachedImageOptions> cache(Make<TdxCachedImageOptions>());
  cache->Cache(TRect(0, 0, 16, 16), nullptr, nullptr, -1, idmNormal, false, clNone, false);
  // The default actions accessibility clients ask of items run from a message window.
  dxBarAccessibleActionsWindow();
}
