// The application menu's areas as values: pane width, the split of the items
// rectangle, and the right-aligned row of bottom buttons.
#include "bars/controls/dxBarApplicationMenuLayout.h"

#include <gtest/gtest.h>

#include <limits>

TEST(dxBarApplicationMenuLayout, ExtraPaneWidthFromRatioOrScaledFixedSize) {
  struct TCase {
    int ItemsWidth, FixedSize;
    double Ratio;
    int TextSize, Expected;
  } cases[] = {
      {120, 0, 2.5, 19, 300},   // the default ratio: a 120 column makes a 420 menu
      {100, 0, 0.25, 19, 25},
      {10, 0, 0.25, 19, 2},     // 2.5 rounds to even
      {14, 0, 0.25, 19, 4},     // 3.5 rounds to even
      {120, 190, 2.5, 19, 190}, // a fixed size at the normal item height is exact
      {120, 190, 2.5, 24, 240}, // and grows with the text
      {120, 10, 2.5, 20, 11},   // 10.53 rounds to nearest
      {120, 0, 0, 19, 0},
      // Wrong stored values make the widest menu (its frame 6 wide), not an overflowed width.
      {120, 0, 1e9, 19, dxBarApplicationMenuMaxWidth - 126},
      {120, 0, 1e30, 19, dxBarApplicationMenuMaxWidth - 126},
      {120, 0, std::numeric_limits<double>::infinity(), 19, dxBarApplicationMenuMaxWidth - 126},
      {120, 2147483647, 2.5, 24, dxBarApplicationMenuMaxWidth - 126},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Expected, dxBarApplicationMenuExtraPaneWidth(c.ItemsWidth, 6, c.FixedSize, c.Ratio, c.TextSize, 19))
        << c.ItemsWidth << " " << c.FixedSize << " " << c.Ratio << " " << c.TextSize;
}

TEST(dxBarApplicationMenuLayout, ItemsRectSplitsIntoColumnPaneAndButtonRow) {
  const TRect items(3, 3, 423, 200);
  const TRect content(3, 3, 423, 230);
  const TdxBarApplicationMenuAreas areas = dxBarApplicationMenuCalcAreas(items, content, 300, false);
  EXPECT_EQ(TRect(3, 3, 123, 200), areas.Items);
  EXPECT_EQ(TRect(123, 3, 423, 200), areas.ExtraPane);
  EXPECT_EQ(TRect(3, 204, 424, 229), areas.Buttons);

  // While customizing there is no pane: the items keep the whole width.
  const TdxBarApplicationMenuAreas customizing = dxBarApplicationMenuCalcAreas(items, content, 300, true);
  EXPECT_EQ(items, customizing.Items);
  EXPECT_TRUE(customizing.ExtraPane.IsEmpty());

  // A frame without a bottom strip gives an empty row, not an inverted one.
  const TdxBarApplicationMenuAreas flat = dxBarApplicationMenuCalcAreas(items, items, 300, false);
  EXPECT_EQ(flat.Buttons.Top, flat.Buttons.Bottom);
}

TEST(dxBarApplicationMenuLayout, ButtonsThatFitAreRightAlignedTheRestLeftOut) {
  const TRect row(10, 100, 210, 124);
  struct TCase {
    std::vector<int> Widths;
    std::vector<TRect> Expected;
  } cases[] = {
      {{}, {}},
      {{50}, {TRect(160, 100, 210, 124)}},
      {{50, 60}, {TRect(94, 100, 144, 124), TRect(150, 100, 210, 124)}},
      // 100 + 6 + 94 fills the row exactly.
      {{100, 94}, {TRect(10, 100, 110, 124), TRect(116, 100, 210, 124)}},
      // The second would pass the edge: it and all after it (even a narrow one) are left out.
      {{100, 95, 10}, {TRect(110, 100, 210, 124), TRect(), TRect()}},
      {{300, 10}, {TRect(), TRect()}},
  };
  for (const TCase& c : cases) {
    const std::vector<TRect> rects = dxBarApplicationMenuArrangeButtons(row, c.Widths);
    ASSERT_EQ(c.Expected.size(), rects.size());
    for (size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(c.Expected[i], rects[i]) << c.Widths.size() << " buttons, #" << i;
  }
}
