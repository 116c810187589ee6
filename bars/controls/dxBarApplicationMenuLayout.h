// The application menu's areas as values: the width its extra pane adds, the
// split of the items rectangle into the items column, the pane and the
// button row, and the right-aligned row of bottom buttons. The menu window
// fills these from its painter and item controls and applies the result.
#pragma once

#include "platform/core/System.h"

#include <span>
#include <vector>

// The widest application menu: the largest extent a window can have.
constexpr int dxBarApplicationMenuMaxWidth = 32767;

// The pane's width for an items column AItemsWidth wide: a fixed size given
// at the painter's normal item height, scaled to the menu's text size, else
// the ratio times the column width, rounded; never wider than what the
// column and the frame around the content (AFrameWidth) leave of the widest menu.
int dxBarApplicationMenuExtraPaneWidth(int AItemsWidth, int AFrameWidth, int AFixedSize, double AWidthRatio,
                                       int ATextSize, int ANormalItemHeight);

struct TdxBarApplicationMenuAreas {
  TRect Items;      // the column of menu items
  TRect ExtraPane;  // empty while customizing
  TRect Buttons;    // the row of bottom buttons
};

// AItemsRect is the sub-menu's items rectangle, AContentRect the client area
// inside the sub-menu's own offsets; the buttons take the strip between them
// at the bottom, the pane the rightmost APaneWidth pixels of the items.
TdxBarApplicationMenuAreas dxBarApplicationMenuCalcAreas(const TRect& AItemsRect, const TRect& AContentRect,
                                                         int APaneWidth, bool ACustomizing);

// Gap between two bottom buttons.
constexpr int dxBarApplicationMenuButtonSpacing = 6;

// One rectangle per button width, in order: the buttons that fit in the row
// from its left, right-aligned as a group; an empty rectangle for every
// button from the first one that does not fit.
std::vector<TRect> dxBarApplicationMenuArrangeButtons(const TRect& ARow, std::span<const int> AWidths);
