// The design controller's customization-form part: the bar model's way to
// open and close the customization form, to reach its window and to tell it
// of style, help button and option changes.
#pragma once

#include "bars/model/dxBarSelection.h"
#include "platform/core/System.h"

class TdxBarDesignController : public TObject, public IdxBarDesignController {
  DECLARE_CLASS(TdxBarDesignController, TObject)
  TdxBarDesignController() = default;

  TCustomForm* CustomizationForm() override;
  HWND CustomizationFormWindow() override;
  void ShowCustomizationForm(TdxBarManager* AManager, bool AShow) override;
  TdxBarManager* CustomizationFormManager() override;
  bool IsCustomizationFormActive() override;
  void UpdateCustomizationFormVisibility(const WINDOWPOS& APos) override;
  void CustomizationFormStyleChanged() override;
  void UpdateCustomizationFormHelpButton() override;
  void UpdateCustomizationFormOptions() override;
  HWND SubMenuEditorWindow() override;
};

// Draws an item's entry of the command list with the live form's painter
// (the standard one without a form): edits and combos as edit entries.
void dxBarDrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected, const String& ACaption,
                               TdxBarItem* AItem);
