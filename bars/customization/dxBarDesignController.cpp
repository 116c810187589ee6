#include "bars/customization/dxBarDesignController.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarManager.h"

BEGIN_CLASS(TdxBarDesignController, TObject, nullptr)
END_CLASS

TCustomForm* TdxBarDesignController::CustomizationForm() { return dxBarGetCustomizationForm(); }

HWND TdxBarDesignController::CustomizationFormWindow() {
  TCustomForm* form = CustomizationForm();
  return form && form->HandleAllocated() ? form->Handle() : nullptr;
}

void TdxBarDesignController::ShowCustomizationForm(TdxBarManager* AManager, bool AShow) {
  dxBarShowCustomizationForm(AManager, AShow);
}

TdxBarManager* TdxBarDesignController::CustomizationFormManager() {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  return form ? form->BarManager : nullptr;
}

bool TdxBarDesignController::IsCustomizationFormActive() {
  TCustomForm* form = CustomizationForm();
  return form && form->Active();
}

void TdxBarDesignController::UpdateCustomizationFormVisibility(const WINDOWPOS& APos) {
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm()) form->UpdateVisibility(APos);
}

void TdxBarDesignController::CustomizationFormStyleChanged() { dxBarNotifyCustomizationFormStyleChanged(); }

void TdxBarDesignController::UpdateCustomizationFormHelpButton() { dxBarUpdateCustomizationFormHelpButton(); }

void TdxBarDesignController::UpdateCustomizationFormOptions() { dxBarUpdateCustomizationFormOptions(); }

HWND TdxBarDesignController::SubMenuEditorWindow() {
  TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
  return editor && editor->HandleAllocated() ? editor->Handle() : nullptr;
}

void dxBarDrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected, const String& ACaption,
                               TdxBarItem* AItem) {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TdxBarCustomizationFormPainterClass painter =
      form ? form->PainterClass() : TdxBarCustomizationFormStandardPainter::Instance();
  if (dynamic_cast<TCustomdxBarCombo*>(AItem))
    painter->DrawEdit(ACanvas, ARect, AItem, ASelected, true);
  else if (dynamic_cast<TdxBarEdit*>(AItem))
    painter->DrawEdit(ACanvas, ARect, AItem, ASelected, false);
  else
    painter->DrawButtonOrSubItem(ACanvas, ARect, AItem, ACaption, ASelected);
}
