// The item-class registry as the customization lists read it: one row per
// item class, in order, with its control class and whether it is offered.
#pragma once

#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarStaticControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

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
    if (ARows[i].offered) {
      EXPECT_EQ(ARegistry->NthVisibleItemClass(offered++), ARows[i].item) << i;
    }
  }
  return offered;
}

// The rows the bar windows' start-up registers first, in order; other layers'
// rows (quick customization, the system menu, editor-hosting items) follow.
inline std::vector<TdxBarItemClassRow> BarWindowsItemClassRows() {
  return {{TdxBarButton::StaticClass(), TdxBarButtonControl::StaticClass(), true},
          {TdxBarLargeButton::StaticClass(), TdxBarLargeButtonControl::StaticClass(), true},
          {TdxBarEdit::StaticClass(), TdxBarEditControl::StaticClass(), true},
          {TCustomdxBarCombo::StaticClass(), TCustomdxBarComboControl::StaticClass(), true},
          {TdxBarCombo::StaticClass(), TdxBarComboControl::StaticClass(), true},
          {TdxBarSubItem::StaticClass(), TdxBarSubItemControl::StaticClass(), true},
          {TdxBarListItem::StaticClass(), TdxBarContainerItemControl::StaticClass(), true},
          {TdxBarContainerItem::StaticClass(), TdxBarContainerItemControl::StaticClass(), true},
          {TdxBarExtraPaneListItem::StaticClass(), TdxBarContainerItemControl::StaticClass(), false},
          {TdxBarLabel::StaticClass(), TdxBarCustomStaticControl::StaticClass(), false},
          {TdxBarSeparator::StaticClass(), TdxBarSeparatorControl::StaticClass(), true},
          {TdxBarApplicationMenuButtonItem::StaticClass(), TdxBarApplicationMenuButtonControl::StaticClass(), false}};
}
