#include "bars/controls/dxBarPainters.h"

#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/model/dxBar.h"

// Looks without a painter of their own yet draw with the enhanced one, which
// also stands in for the visual-style look while themes are unavailable; the
// skin slot starts as the standard look's until a skin layer fills it.
void dxBarRegisterPainters() {
  for (int style = bmsStandard; style <= bmsUseLookAndFeel; ++style)
    dxBarPainterClassSlot(static_cast<TdxBarManagerStyle>(style)) = TdxBarEnhancedPainter::Instance();
  dxBarPainterClassSlot(bmsStandard) = TdxBarStandardPainter::Instance();
  dxBarPainterClassSlot(bmsFlat) = TdxBarFlatPainter::Instance();
  dxBarPainterClassSlot(bmsUseLookAndFeel) = TdxBarStandardPainter::Instance();
}

void dxBarUnregisterPainters() {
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
