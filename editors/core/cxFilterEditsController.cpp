/*
 * Supplies the default behaviour of filter editing and the process-wide lookup from an editor
 * properties class to its helper. A registration is stored twice: in the class list under the
 * parent class, and together with its helper in FHelpers. A lookup asks the class list first and
 * then searches FHelpers for the class it got, so both stores must change together. A helper
 * borrows or creates an editor, fits it to the column's properties and later reads the value back.
 */
#include "editors/core/cxFilterEditsController.h"

#include "editors/core/cxEdit.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditProperties.h"

#include <algorithm>

TcxCustomFilterEditHelperClass TcxCustomFilterEditHelper::Instance() {
  static const TcxCustomFilterEditHelper instance;
  return &instance;
}

void TcxCustomFilterEditHelper::ClearPropertiesEvents(TcxCustomEditProperties* AProperties) const {
  if (!AProperties) return;
  AProperties->OnButtonClick = TcxEditButtonClickEvent();
  AProperties->OnChange = TNotifyEvent();
  AProperties->OnEditValueChanged = TNotifyEvent();
  AProperties->OnValidate = TcxEditValidateEvent();
}

TcxFilterControlOperators TcxCustomFilterEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                                  TcxValueTypeClass AValueTypeClass,
                                                                                  bool AExtendedSet) const {
  TcxFilterControlOperators result;
  // Both loops rely on the declaration order of the enum. A string type gets ten operators, or
  // fourteen when extended; other types get eight or twelve.
  for (int op = fcoEqual; op <= fcoNonBlanks; ++op) result.Include(static_cast<TcxFilterControlOperator>(op));
  if (AExtendedSet)
    for (int op = fcoBetween; op <= fcoNotInList; ++op) result.Include(static_cast<TcxFilterControlOperator>(op));
  // A missing value type counts as non-string, so it loses the like operators too.
  if (!AValueTypeClass || !AValueTypeClass->IsString()) {
    result.Exclude(fcoLike);
    result.Exclude(fcoNotLike);
  }
  return result;
}

void TcxCustomFilterEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* AEditProperties,
                                                     bool AHasButtons) const {
  // The copy has to come first, since it would overwrite the settings made below.
  AProperties->Assign(AEditProperties);
  AProperties->Alignment()->SetHorz(taLeftJustify);
  AProperties->Alignment()->SetVert(taTopJustify);
  AProperties->SetBeepOnError(false);
  if (!AHasButtons) AProperties->Buttons()->Clear();
  AProperties->SetReadOnly(false);
  AProperties->SetValidateOnEnter(true);
  // The base helper answers true here, so the provider is dropped only for helpers that override
  // that method.
  if (!KeepsDefaultValuesProvider(AEditProperties)) AProperties->SetIDefaultValuesProvider(nullptr);
  ClearPropertiesEvents(AProperties);
}

void TcxCustomFilterEditHelper::InitializeFilterEdit(TcxCustomEdit* AEdit,
                                                     TcxCustomEditProperties* AEditProperties) const {
  InitializeProperties(AEdit->ActiveProperties(), AEditProperties, EditPropertiesHasButtons());
}

void TcxCustomFilterEditHelper::GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                               Variant& V, String& S) const {
  V = AEdit->EditValue();
  // The text comes from the column's properties, not the editor's, so it reads as it does in the
  // column.
  S = AEditProperties->GetDisplayText(V, false, true);
}

TcxCustomEdit* TcxCustomFilterEditHelper::GetFilterEdit(TcxCustomEditProperties* AEditProperties,
                                                       TcxInplaceEditList* AInplaceEditList) const {
  const TcxCustomEditPropertiesClass propertiesClass = GetFilterEditPropertiesClass();
  // A helper that names no properties class yields no editor, so callers must expect null.
  if (!propertiesClass) return nullptr;
  TcxCustomEdit* edit;
  if (AInplaceEditList) {
    edit = AInplaceEditList->GetEdit(propertiesClass);
  } else {
    // This short-lived properties object exists only to tell which editor class goes with it.
    TcxCustomEditProperties* sample = propertiesClass.Create(nullptr);
    const TcxCustomEditClass editClass = sample->GetContainerClass();
    TObject::Free(sample);
    edit = editClass.Create(nullptr, false);
  }
  InitializeFilterEdit(edit, AEditProperties);
  return edit;
}

bool TcxCustomFilterEditHelper::IsValueValid(TcxValueTypeClass AValueTypeClass, Variant& AValue) const {
  return AValueTypeClass && AValueTypeClass->IsValueValid(AValue);
}

namespace {

TcxFilterEditsController*& Controller() {
  static TcxFilterEditsController* controller = nullptr;
  return controller;
}

// Gives null for a null class and for one without a parent; registering, unregistering and lookup
// all share it, so their keys agree.
TClass KeyOf(TClass AClass) { return AClass ? AClass->Parent : nullptr; }

}  // namespace

TcxFilterEditsController::TcxFilterEditsController() : FItems(Make<TcxRegisteredClassList>()) {}

TcxFilterEditsController::~TcxFilterEditsController() { TObject::Free(FItems); }

int TcxFilterEditsController::Count() const { return FItems->Count(); }

// Every registration is an entry of its own, so that a helper a program puts
// in front of an editor kind's for a while steps aside for it again.
void TcxFilterEditsController::Register(TClass AItemClass, TcxCustomFilterEditHelperClass AHelper) {
  const TClass key = KeyOf(AItemClass);
  if (!key) return;
  FHelpers.emplace_back(AItemClass, AHelper);
  FItems->Register(key, AItemClass);
}

// Removes every registration of exactly that pair; the class list keeps one
// entry for each registration of the class that is left.
void TcxFilterEditsController::Unregister(TClass AItemClass, TcxCustomFilterEditHelperClass AHelper) {
  const TClass key = KeyOf(AItemClass);
  if (key && std::erase_if(FHelpers, [&](const auto& e) { return e.first == AItemClass && e.second == AHelper; }) > 0) {
    FItems->Unregister(key, AItemClass);
    for (const auto& e : FHelpers)
      if (e.first == AItemClass) FItems->Register(key, AItemClass);
  }
  // May destroy this object, so no member can be touched afterwards. Comparing with the shared
  // pointer keeps a separately created controller from freeing the shared one.
  if (FItems->Count() == 0 && Controller() == this) FreeAndNil(Controller());
}

// The last registration of the class whose entry answers.
TcxCustomFilterEditHelperClass TcxFilterEditsController::FindHelper(TClass APropertiesClass) const {
  const TClass key = KeyOf(APropertiesClass);
  if (!key) return nullptr;
  const TClass registered = FItems->FindClass(key);
  // Searching backwards lets the newest registration win: after (A, h1) and (A, h2) the answer is
  // h2, and h1 again once h2 is unregistered.
  auto known = std::find_if(FHelpers.rbegin(), FHelpers.rend(), [&](const auto& e) { return e.first == registered; });
  return known != FHelpers.rend() ? known->second : nullptr;
}

TcxFilterEditsController* cxFilterEditsControllerInstance() {
  if (!Controller()) Controller() = Make<TcxFilterEditsController>();
  return Controller();
}

// Lets callers test for the controller without creating it, as cxFilterEditsControllerInstance
// would.
bool cxFilterEditsControllerExists() { return Controller() != nullptr; }

IMPLEMENT_CLASS(TcxFilterEditsController, TObject, nullptr)
