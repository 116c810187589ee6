// The item-class registry as the customization lists read it: one row per
// item class, in order, with its control class and whether it is offered.
#pragma once

#include "bars/model/dxBarRoutines.h"

#include <gtest/gtest.h>

#include <span>

struct TdxBarItemClassRow {
  TClass item, control;
  bool offered;
};

// Each item class stands at its row's place with its control class, and the
// offered ones come in the same order through the visible-class lookup.
// Answers how many rows are offered.
inline int ExpectItemClassRows(TdxBarItemList* ARegistry, std::span<const TdxBarItemClassRow> ARows) {
  int offered = 0;
  for (int i = 0; i < static_cast<int>(ARows.size()); ++i) {
    EXPECT_EQ(ARegistry->ItemClassAt(i), ARows[i].item) << i;
    EXPECT_EQ(ARegistry->ItemControlClassOf(ARows[i].item), ARows[i].control) << i;
    if (ARows[i].offered) EXPECT_EQ(ARegistry->NthVisibleItemClass(offered++), ARows[i].item) << i;
  }
  return offered;
}
