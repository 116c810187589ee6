/*
 * Joins the module steps of the platform, foundation and bars code into one list, and runs the
 * shared warm-ups in one call.
 */
#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarControlsModules.h"
#include "bars/customization/dxBarCustomizationModules.h"
#include "bars/model/dxBar.h"
#include "foundation/FoundationModules.h"
#include "platform/gui/GuiModules.h"
#include "tests/support/BarWarmUp.h"
#include "tests/support/GuiWarmUp.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/PainterWarmUp.h"
#include "tests/support/TestModules.h"

// Each list is appended whole, in the order written, so platform core steps come first and bar
// controls last; duplicates are kept.
std::vector<TModuleStep> TestModules() {
  std::vector<TModuleStep> steps;
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModules(), AccessibilityModules(),
                    BarTextsModules(), BarsCustomizationModules(), BarModuleModules(), BarControlsModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  return steps;
}

// Keeps no flag of its own: a second call runs all four warm-ups again, in this order.
void WarmUpTestCaches() {
  WarmUpGuiCaches();
  WarmUpPainterResources();
  WarmUpBarControlsCaches();
  WarmUpLibraryTimerWindow();
}
