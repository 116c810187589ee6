/*
 * Joins the start-up steps of the platform, foundation, accessibility and bar layers into one list
 * for the tests, and separately fills shared caches by calling the warm-up helper of each area in
 * turn.
 */
#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarControlsModules.h"
#include "bars/model/dxBar.h"
#include "foundation/FoundationModules.h"
#include "platform/gui/GuiModules.h"
#include "tests/support/BarWarmUp.h"
#include "tests/support/FaderWarmUp.h"
#include "tests/support/GuiWarmUp.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/PainterWarmUp.h"
#include "tests/support/TestModules.h"

std::vector<TModuleStep> TestModules() {
  std::vector<TModuleStep> steps;
  // The steps keep this order, so a new list belongs after those it relies on.
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModules(), AccessibilityModules(), BarTextsModules(),
                    BarModuleModules(), BarControlsModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  return steps;
}

void WarmUpTestCaches() {
  WarmUpGuiCaches();
  WarmUpPainterResources();
  WarmUpBarControlsCaches();
  // Bar windows watch the mouse with the library's timers.
  WarmUpLibraryTimerWindow();
  // Marks and buttons of the looks that fade.
  WarmUpFader();
}
