/*
 * Joins the step lists of the platform, foundation, skin, bar and editor layers with the program's
 * own step into one start-up list, built on first request and shared by later callers.
 */
#include "app/ProgramModules.h"
#include "app/Unit5.h"
#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarControlsModules.h"
#include "bars/customization/dxBarCustomizationModules.h"
#include "bars/model/dxBar.h"
#include "editors/core/EditorsCoreModules.h"
#include "editors/family/EditorsFamilyModules.h"
#include "foundation/FoundationModules.h"
#include "platform/gui/GuiModules.h"
#include "skins/SkinsModules.h"
#include "skins/bars/SkinsBarsModules.h"

const std::vector<TModuleStep>& ProgramModules() {
  // Static because the joined list needs these entries from its first build onward.
  static const TModuleStep appSteps[] = {
      {L"Unit5", &Unit5Initialize, &Unit5Finalize},
  };
  // Built once and never changed afterwards: growing the vector later could move its elements and
  // break pointers held to them.
  static const std::vector<TModuleStep> steps = [] {
    std::vector<TModuleStep> all;
    for (std::span<const TModuleStep> list :
         {PlatformCoreModules(), PlatformGuiModules(), FoundationModulesBeforeSkins(), SkinsEngineModules(),
          FoundationModulesAfterSkins(), AccessibilityModules(), BarTextsModules(), BarsCustomizationModules(),
          BarModuleModules(), BarControlsModules(),
          SkinsPainterModules(), SkinsBarsModules(), EditorsCoreModules(), EditorsFamilyModules(),
          std::span<const TModuleStep>(appSteps)})
      all.insert(all.end(), list.begin(), list.end());
    return all;
  }();
  return steps;
}
