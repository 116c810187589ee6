/*
 * Plugs this layer's design controller factory, command-list drawer and toolbar name dialog into
 * three function-pointer hooks, and lists that step with the layer's other initialize/finalize
 * pairs in one table. Whoever runs the table decides when the hooks are filled and emptied.
 */
#include "bars/customization/dxBarCustomizationModules.h"

#include "bars/customization/dxBarCustForm.h"
#include "bars/customization/dxBarControlEditors.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarDragInfo.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"

namespace {

TObject* MakeCustomizationDesignController() { return Make<TdxBarDesignController>(); }

void CustomizationSeamsInitialize() {
  dxBarDesignControllerMaker() = &MakeCustomizationDesignController;
  dxBarCommandListDrawer() = &dxBarDrawCommandListEntry;
  dxBarToolbarNameDialog() = &dxBarToolbarNameEditor;
}

void CustomizationSeamsFinalize() {
  // The hooks are emptied in the reverse order of their setting; from here on they read as null.
  dxBarToolbarNameDialog() = nullptr;
  dxBarCommandListDrawer() = nullptr;
  dxBarDesignControllerMaker() = nullptr;
}

}  // namespace

std::span<const TModuleStep> BarsCustomizationModules() {
  // The array is static because the returned span only points at it: a plain local array would be
  // gone once the function returns.
  static const TModuleStep steps[] = {
      {L"dxBarCustomCustomizationForm", &dxBarCustomCustomizationFormInitialize,
       &dxBarCustomCustomizationFormFinalize},
      {L"dxBarCustForm", &dxBarCustFormInitialize, &dxBarCustFormFinalize},
      {L"dxBarCustomizationSeams", &CustomizationSeamsInitialize, &CustomizationSeamsFinalize},
      {L"dxBarQuickCustomization", &dxBarQuickCustomizationInitialize, &dxBarQuickCustomizationFinalize},
      {L"dxBarDragInfo", &dxBarDragInfoInitialize, &dxBarDragInfoFinalize},
      {L"dxBarControlEditors", &dxBarControlEditorsInitialize, &dxBarControlEditorsFinalize},
  };
  return steps;
}
