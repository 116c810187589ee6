// What the program's own module list leaves behind once started: the
// item-class registry, with the rows every layer adds in their places.
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarStaticControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "editors/family/cxBarEditItem.h"
#include "editors/family/cxBarEditItemControl.h"

#include "tests/bars/controls/dxBarItemClassRows.h"

#include <gtest/gtest.h>

// Compares the shared item-class registry with a table built from the bar windows' rows plus five
// more, first by size, then by its rows, and last by position among the visible classes.
TEST(ProgramModules, RegisterTheItemClassesInTheOrderOfTheCustomizationLists) {
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  ASSERT_NE(registry, nullptr);
  std::vector<TdxBarItemClassRow> rows = BarWindowsItemClassRows();
  // Only the last of these five rows carries true, so the four before it take no visible position:
  // TcxBarEditItem comes at 9, right after TdxBarSeparator at 8.
  rows.insert(rows.end(), {{TdxBarQuickCustExtButton::StaticClass(), TdxBarQuickCustExtButtonControl::StaticClass(), false},
                           {TdxBarQuickCustItem::StaticClass(), TdxBarQuickCustItemControl::StaticClass(), false},
                           {TdxBarQuickAccessItem::StaticClass(), TdxBarSubItemControl::StaticClass(), false},
                           {TSystemMenuSubItem::StaticClass(), TSystemMenuSubItemControl::StaticClass(), false},
                           {TcxBarEditItem::StaticClass(), TcxBarEditItemControl::StaticClass(), true}});
  // A registry of another length ends the test here, before its rows are compared.
  ASSERT_EQ(registry->Count(), static_cast<int>(rows.size()));
  EXPECT_EQ(ExpectItemClassRows(registry, rows), 10);
  EXPECT_EQ(registry->NthVisibleItemClass(8), TdxBarSeparator::StaticClass());
  EXPECT_EQ(registry->NthVisibleItemClass(9), TcxBarEditItem::StaticClass());
  // Positions count from zero: ten visible classes fill 0 to 9, so 10 is the first past the end
  // and must give null.
  EXPECT_EQ(registry->NthVisibleItemClass(10), nullptr);
}
