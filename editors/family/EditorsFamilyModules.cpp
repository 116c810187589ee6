/*
 * Hands out the table by which a caller can start and stop the editor kinds, each row holding a
 * module name with its initialize and finalize functions; none of them is called here.
 */
#include "editors/family/EditorsFamilyModules.h"

#include "editors/family/cxButtons.h"
#include "editors/family/cxCalendar.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxGroupBox.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxCalcEdit.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "editors/family/cxBarEditItem.h"

std::span<const TModuleStep> EditorsFamilyModules() {
  // Static storage is required because the returned span is only a pointer and a length, and an
  // automatic array would be gone when the function returned. A new editor kind goes above the two
  // closing rows, which depend on the kinds before them.
  static const TModuleStep steps[] = {
      {L"cxImage", &cxImageInitialize, &cxImageFinalize},
      {L"cxButtons", &cxButtonsInitialize, &cxButtonsFinalize},
      {L"cxCheckBox", &cxCheckBoxInitialize, &cxCheckBoxFinalize},
      {L"cxGroupBox", &cxGroupBoxInitialize, &cxGroupBoxFinalize},
      {L"cxRadioGroup", &cxRadioGroupInitialize, &cxRadioGroupFinalize},
      {L"cxMemo", &cxMemoInitialize, &cxMemoFinalize},
      {L"cxCalendar", &cxCalendarInitialize, &cxCalendarFinalize},
      {L"cxCurrencyEdit", &cxCurrencyEditInitialize, &cxCurrencyEditFinalize},
      {L"cxHyperLinkEdit", &cxHyperLinkEditInitialize, &cxHyperLinkEditFinalize},
      {L"cxSpinEdit", &cxSpinEditInitialize, &cxSpinEditFinalize},
      {L"cxTimeEdit", &cxTimeEditInitialize, &cxTimeEditFinalize},
      {L"cxBlobEdit", &cxBlobEditInitialize, &cxBlobEditFinalize},
      {L"cxCalcEdit", &cxCalcEditInitialize, &cxCalcEditFinalize},
      {L"cxDateEdit", &cxDateEditInitialize, &cxDateEditFinalize},
      // Last: the repository items and the toolbar item use every kind above.
      {L"cxEditRepositoryItems", &cxEditRepositoryItemsInitialize, &cxEditRepositoryItemsFinalize},
      {L"cxBarEditItem", &cxBarEditItemInitialize, &cxBarEditItemFinalize},
  };
  // The span takes its length from the array type, 16 rows at present, so adding a row needs no
  // count to be changed.
  return steps;
}
