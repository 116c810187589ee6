/*
 * Holds the slots through which a customization layer plugs into the bar model, and finds a
 * manager's designer through one of them. Each slot starts null, so callers must test it before
 * use.
 */
#include "bars/model/dxBarSelection.h"

#include "bars/model/dxBarManager.h"

#include "platform/gui/Forms.h"

TdxBarDesignerLookup& dxBarDesignerLookup() {
  static TdxBarDesignerLookup lookup = nullptr;
  return lookup;
}

IdxBarDesigner* dxBarDesignerOf(TdxBarManager* AManager) {
  if (!AManager) return nullptr;
  // At run time the customization form's selection is the manager's designer while it customizes.
  if (IdxBarDesigner* helper = AManager->DesignHelper()) return helper;
  // A manager neither designed nor customized gets null even when a lookup is installed.
  if (!(AManager->Designing() || AManager->IsRunTimeCustomizing()) || !dxBarDesignerLookup()) return nullptr;
  return dxBarDesignerLookup()(AManager);
}

HWND IdxBarDesignController::CustomizationFormWindow() {
  TCustomForm* form = CustomizationForm();
  // HandleAllocated is asked first, because reading Handle would create the window.
  return form && form->HandleAllocated() ? form->Handle() : nullptr;
}

IMPLEMENT_CLASS(TdxBarCustomDragInfo, TObject, nullptr)

TdxBarDragInfoMaker& dxBarDragInfoMaker() {
  static TdxBarDragInfoMaker maker = nullptr;
  return maker;
}

IdxBarDesignController*& dxBarDesignControllerSlot() {
  static IdxBarDesignController* controller = nullptr;
  return controller;
}

TdxBarCommandListDrawProc& dxBarCommandListDrawer() {
  static TdxBarCommandListDrawProc drawer = nullptr;
  return drawer;
}
