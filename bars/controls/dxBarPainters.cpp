#include "bars/controls/dxBarPainters.h"

#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarXPPainter.h"
#include "bars/model/dxBar.h"

// Every look has its painter; the skin slot starts as the standard look's
// until a skin layer fills it.
void dxBarRegisterPainters() {
  dxBarPainterClassSlot(bmsStandard) = TdxBarStandardPainter::Instance();
  dxBarPainterClassSlot(bmsEnhanced) = TdxBarEnhancedPainter::Instance();
  dxBarPainterClassSlot(bmsFlat) = TdxBarFlatPainter::Instance();
  // The model resolves the visual-style look to Enhanced where no theme can draw.
  dxBarPainterClassSlot(bmsXP) = TdxBarXPPainter::Instance();
  dxBarPainterClassSlot(bmsOffice11) = TdxBarOffice11Painter::Instance();
  dxBarPainterClassSlot(bmsUseLookAndFeel) = TdxBarStandardPainter::Instance();
  dxBarXPPainterInitialize();
}

void dxBarUnregisterPainters() {
  dxBarXPPainterFinalize();
  for (int style = bmsStandard; style <= bmsUseLookAndFeel; ++style)
    dxBarPainterClassSlot(static_cast<TdxBarManagerStyle>(style)) = nullptr;
}

// The manager's own painter (made by the maker for its style, or its style's
// slot): every bar window, dock and menu asks here, so that what fills a slot
// reaches all of them.
const TdxBarPainter* dxBarManagerPainter(TdxBarManager* AManager) {
  const TdxBarPainter* painter = AManager ? AManager->DefaultPainter() : nullptr;
  return painter ? painter : TdxBarPainter::Instance();
}

const TdxBarPainter* dxBarSharedFlatPainter() { return TdxBarFlatPainter::Instance(); }
