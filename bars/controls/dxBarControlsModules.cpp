/*
 * Connects the bar model to the windows that display it. Start-up stores makers, window tables and
 * a control class in slots reached through functions that return references, and registers
 * painters, item classes and the dock class. Shutdown clears the slots and takes the registrations
 * back, largely in reverse order. Both sides build the item-class table with the same function, so
 * what is removed matches what was added as long as the handed-over classes have not changed in
 * between. The pair is published as a single module step.
 */
#include "bars/controls/dxBarControlsModules.h"

#include "bars/controls/dxBarAccessibilityHelpers.h"
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarHintWindow.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarKeyTipWindows.h"
#include "bars/controls/dxBarNavigation.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarPopupMenuControl.h"
#include "bars/controls/dxBarStaticControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"

#include <span>
#include <vector>

namespace {

// One registry entry. Start-up uses all three fields, while shutdown needs only ItemClass.
struct TItemClassRow {
  TdxBarItemClass ItemClass;
  TdxBarItemControlClass ItemControlClass;
  bool Listed;  // offered by the customization lists
};

// Every item class against the item-control class that shows its links, in
// the order the customization lists offer them; the quick-customization
// classes (handed over by their layer) go in before the system-menu entry.
// The editor-hosting item registers its own row in its module's step.
std::vector<TItemClassRow> ItemClassRows() {
  std::vector<TItemClassRow> rows = {
      {TdxBarButton::StaticClass(), TdxBarButtonControl::StaticClass(), true},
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
      {TdxBarApplicationMenuButtonItem::StaticClass(), TdxBarApplicationMenuButtonControl::StaticClass(), false},
  };
  // The span is read afresh on each call and an empty one adds nothing. With three pairs handed
  // over, they take indexes 12 to 14 after the twelve fixed rows, and the system-menu entry lands
  // at 15.
  for (const TdxBarItemClassPair& pair : dxBarQuickCustomizationItemClasses())
    rows.push_back({pair.ItemClass, pair.ItemControlClass, false});
  rows.push_back({TSystemMenuSubItem::StaticClass(), TSystemMenuSubItemControl::StaticClass(), false});
  return rows;
}

}  // namespace

void dxBarControlsInitialize() {
  dxBarSideDockFactory() = &dxBarCreateSideDock;
  // A dock placed on a form is stored with the form and found by name when it is read back.
  RegisterClass(TdxBarDockControl::StaticClass());
  dxBarToolbarControlFactory() = &dxBarCreateToolbarControl;
  // The slot borrows a function-local static object, so clearing it at shutdown frees nothing.
  dxBarToolbarWindows() = dxBarDockToolbarWindows();
  dxBarActiveMenus() = dxBarControlsActiveMenus();
  dxBarRegisterPainters();
  dxBarHintWindowFactory() = &dxBarCreateBarHintWindow;
  dxBarSubMenuControlFactory() = &dxBarCreateSubMenuControl;
  dxBarSubItemControlsInitialize();
  dxBarEditControlsInitialize();
  dxBarPopupMenuWindows() = dxBarControlsPopupMenuWindows();
  dxBarApplicationMenuControlClassSlot() = TdxBarApplicationMenuControl::StaticClass();
  // Registration follows row order, so moving a row in the table also moves its class in the
  // registry.
  for (const TItemClassRow& row : ItemClassRows())
    dxBarAddItemClassToRegistry(row.ItemClass, row.ItemControlClass, row.Listed);
  dxBarAccessibilityHelpersInitialize();
  // A dock asks this slot for its helper on demand and tests it for null; while the slot is empty
  // the dock simply has no helper and tries again at the next request.
  dxDockControlAccessibilityHelperFactory() = &dxBarCreateDockAccessibilityHelper;
  dxBarControlAccessibilityHelperFactory() = &dxBarCreateBarControlAccessibilityHelper;
  dxBarControlMarkAccessibilityHelperFactory() = &dxBarCreateMarkAccessibilityHelper;
  dxBarItemControlAccessibilityHelperFactory() = &dxBarCreateItemControlAccessibilityHelper;
  dxBarCaptionButtonAccessibilityHelperFactory() = &dxBarCreateCaptionButtonAccessibilityHelper;
  dxBarKeyTipWindowsInitialize();
  dxBarNavigationInitialize();
}

void dxBarControlsFinalize() {
  dxBarNavigationFinalize();
  dxBarKeyTipWindowsFinalize();
  dxBarCaptionButtonAccessibilityHelperFactory() = nullptr;
  dxBarItemControlAccessibilityHelperFactory() = nullptr;
  dxBarControlMarkAccessibilityHelperFactory() = nullptr;
  dxBarControlAccessibilityHelperFactory() = nullptr;
  dxDockControlAccessibilityHelperFactory() = nullptr;
  dxBarAccessibilityHelpersFinalize();
  // The painters leave here, ahead of the item classes, although start-up registered them before
  // those classes; this is the one departure from strict reverse order.
  dxBarFreeFlatBrushes();
  dxBarFreeGlyphCacheBitmap();
  dxBarUnregisterPainters();
  const std::vector<TItemClassRow> rows = ItemClassRows();
  // Walks backwards, so the system-menu entry goes first and TdxBarButton last.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) dxBarRemoveItemClassFromRegistry(row->ItemClass);
  dxBarApplicationMenuControlClassSlot() = nullptr;
  dxBarPopupMenuWindows() = nullptr;
  dxBarEditControlsFinalize();
  dxBarSubItemControlsFinalize();
  dxBarSubMenuControlFactory() = nullptr;
  dxBarHintWindowFactory() = nullptr;
  dxBarActiveMenus() = nullptr;
  dxBarToolbarWindows() = nullptr;
  dxBarToolbarControlFactory() = nullptr;
  UnRegisterClass(TdxBarDockControl::StaticClass());
  dxBarSideDockFactory() = nullptr;
}

// The function-local static is built on first use, so another layer can assign through the
// reference before this module starts. The span does not own its pairs: the array behind it must
// outlive shutdown, which reads it again.
std::span<const TdxBarItemClassPair>& dxBarQuickCustomizationItemClasses() {
  static std::span<const TdxBarItemClassPair> classes;
  return classes;
}

// The array is static because the returned span only points at it.
std::span<const TModuleStep> BarControlsModules() {
  static const TModuleStep steps[] = {{L"dxBarControls", &dxBarControlsInitialize, &dxBarControlsFinalize}};
  return steps;
}
