#include "bars/controls/dxBarApplicationMenuLayout.h"

#include "platform/core/Math.h"

#include <algorithm>

int dxBarApplicationMenuExtraPaneWidth(int AItemsWidth, int AFrameWidth, int AFixedSize, double AWidthRatio,
                                       int ATextSize, int ANormalItemHeight) {
  // Only a wrong stored size or ratio asks for a menu wider than a window can
  // be: its pane takes what is left up to that width, not an overflowed width.
  const int widest = std::max(0, dxBarApplicationMenuMaxWidth - AItemsWidth - AFrameWidth);
  if (AFixedSize != 0)
    return std::clamp(MulDiv(std::min(AFixedSize, widest), ATextSize, ANormalItemHeight), 0, widest);
  const double width = AWidthRatio * AItemsWidth;
  if (!(width < widest)) return widest;  // also a ratio that is no number
  return std::max(0, static_cast<int>(Round(width)));
}

TdxBarApplicationMenuAreas dxBarApplicationMenuCalcAreas(const TRect& AItemsRect, const TRect& AContentRect,
                                                         int APaneWidth, bool ACustomizing) {
  TdxBarApplicationMenuAreas areas;
  areas.Items = AItemsRect;
  TRect& buttons = areas.Buttons;
  buttons = TRect(AItemsRect.Left, AItemsRect.Bottom, AItemsRect.Right, AContentRect.Bottom);
  buttons.Top += 4;
  buttons.Right += 1;
  buttons.Bottom -= 1;
  // A look without a bottom frame leaves no room for the row: an empty row
  // rather than one turned inside out.
  if (buttons.Bottom < buttons.Top) buttons.Bottom = buttons.Top;
  if (!ACustomizing) {
    areas.ExtraPane = TRect(AItemsRect.Right - APaneWidth, AItemsRect.Top, AItemsRect.Right, AItemsRect.Bottom);
    areas.Items.Right = areas.ExtraPane.Left;
  }
  return areas;
}

std::vector<TRect> dxBarApplicationMenuArrangeButtons(const TRect& ARow, std::span<const int> AWidths) {
  std::vector<TRect> rects(AWidths.size());
  int left = ARow.Left;
  size_t arranged = 0;
  for (; arranged < AWidths.size(); ++arranged) {
    const int right = left + AWidths[arranged];
    if (right > ARow.Right) break;
    rects[arranged] = TRect(left, ARow.Top, right, ARow.Bottom);
    left = right + dxBarApplicationMenuButtonSpacing;
  }
  if (arranged > 0) {
    const int shift = ARow.Right - rects[arranged - 1].Right;
    for (size_t i = 0; i < arranged; ++i) {
      rects[i].Left += shift;
      rects[i].Right += shift;
    }
  }
  return rects;
}
