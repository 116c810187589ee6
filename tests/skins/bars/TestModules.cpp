/*
 * Joins the bar skin tests' module steps into one flat list and, in a separate call, warms the
 * GUI, painter, bar control and timer window caches.
 */
#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarControlsModules.h"
#include "bars/model/dxBar.h"
#include "foundation/FoundationModules.h"
#include "platform/gui/GuiModules.h"
#include "skins/SkinsModules.h"
#include "skins/bars/SkinsBarsModules.h"
#include "tests/support/BarWarmUp.h"
#include "tests/support/GuiWarmUp.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/PainterWarmUp.h"
#include "tests/support/TestModules.h"

// The program's order: the skin engine inside the foundation's steps, the
// skin painters after the bar windows, the bar skin painter last.
std::vector<TModuleStep> TestModules() {
  std::vector<TModuleStep> steps;
  // Each function runs once, left to right, before the first insert; a new module's place in the
  // braces is its place in the result.
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModulesBeforeSkins(), SkinsEngineModules(),
                    FoundationModulesAfterSkins(), AccessibilityModules(), BarTextsModules(), BarModuleModules(),
                    BarControlsModules(), SkinsPainterModules(), SkinsBarsModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  return steps;
}

void WarmUpTestCaches() {
  WarmUpGuiCaches();
  WarmUpPainterResources();
  WarmUpBarControlsCaches();
  WarmUpLibraryTimerWindow();
  // The returned canvases are dropped; both getters are called only for their effect.
  cxGetSharedScreenCanvas();
  cxGetSharedPaintCanvas();
}
