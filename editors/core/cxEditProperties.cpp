/*
 * Keeps the settings of an editor kind and settles which value applies: for the bounds and the
 * read-only state an assigned value wins, then the attached default-values provider, then a fixed
 * default. Setters that signal do so through Changed, which calls OnPropertiesChanged or, while
 * locked or inside an update bracket, only records the change for the outermost EndUpdate.
 * Alignment is held twice, an inner object with what was assigned and a public one refreshed from
 * it on each read. Live properties objects share one process-wide list, through which a dying
 * provider detaches itself. The sub-objects exist only once AfterConstruction has run.
 */
#include "editors/core/cxEditProperties.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxVariants.h"

#include <algorithm>

namespace {

// The list is a function-local static, so it is built on first use and does not depend on the
// initialisation order of other globals. The properties constructor and destructor maintain it.
std::vector<TcxCustomEditProperties*>& Live() {
  static std::vector<TcxCustomEditProperties*> live;
  return live;
}

// Runs the update bracket's end also when the body raises.
struct TUpdateBracket {
  // With AInvokeChanged false the bracket still nests, but its own end never signals. The
  // properties object must outlive the bracket, as the destructor calls into it.
  explicit TUpdateBracket(TcxCustomEditProperties* AProperties, bool AInvokeChanged = true)
      : Properties(AProperties), InvokeChanged(AInvokeChanged) {
    Properties->BeginUpdate();
  }
  ~TUpdateBracket() { Properties->EndUpdate(InvokeChanged); }
  TcxCustomEditProperties* Properties;
  bool InvokeChanged;
};

}  // namespace

// The search starts with the object itself, so a component is returned as its own owner. The
// result is null for a null argument or when the chain ends without a component.
TComponent* cxFindOwningComponent(TPersistent* APersistent) {
  while (APersistent) {
    if (auto* component = dynamic_cast<TComponent*>(APersistent)) return component;
    APersistent = cxGetOwnerOf(APersistent);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TcxCustomEditDefaultValuesProvider
// ---------------------------------------------------------------------------

TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner) {}

// Detaching here keeps properties objects from holding a dangling provider pointer. Virtual calls
// made from a destructor resolve to this class, so a descendant's override of ClearUsers or
// GetInstance does not take part.
TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider() { ClearUsers(); }

// Users are recognised by object identity through GetInstance, not by comparing interface
// pointers. The base ClearDefaultValuesProvider only nulls the pointer and sends no Changed, so
// editors are not refreshed from here.
void TcxCustomEditDefaultValuesProvider::ClearUsers() {
  for (TcxCustomEditProperties* properties : TcxCustomEditProperties::LiveObjects())
    if (properties->IDefaultValuesProvider() && properties->IDefaultValuesProvider()->GetInstance() == GetInstance())
      properties->ClearDefaultValuesProvider();
}

IMPLEMENT_CLASS(TcxCustomEditDefaultValuesProvider, TcxInterfacedPersistent,
                (ConstructWith<TcxCustomEditDefaultValuesProvider, TPersistent>))

// ---------------------------------------------------------------------------
// TcxEditAlignment
// ---------------------------------------------------------------------------

TcxEditAlignment::TcxEditAlignment(TPersistent* AOwner) : FOwner(AOwner) {}

// The fields are copied directly instead of through the setters, so one notification covers all
// three, and it is sent even when nothing differs. The owner and the OnChanged handler of the
// target stay as they are.
void TcxEditAlignment::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxEditAlignment*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FVert = source->FVert;
  FHorz = source->FHorz;
  FIsHorzAssigned = source->FIsHorzAssigned;
  DoChanged();
}

// The assigned mark is part of the test: on a fresh object Horz is already taLeftJustify, yet
// SetHorz(taLeftJustify) must still mark it assigned so that it overrides a provider's alignment.
void TcxEditAlignment::SetHorz(TAlignment Value) {
  if (FIsHorzAssigned && FHorz == Value) return;
  FHorz = Value;
  FIsHorzAssigned = true;
  DoChanged();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment Value) {
  if (FVert == Value) return;
  FVert = Value;
  DoChanged();
}

// Only the mark is cleared. FHorz and FVert keep their values, so a Vert other than taTopJustify
// still makes IsStored true afterwards.
void TcxEditAlignment::Reset() {
  FIsHorzAssigned = false;
  DoChanged();
}

void TcxEditAlignment::DoChanged() { cxInvokeNotifyEvent(this, OnChanged); }

BEGIN_CLASS(TcxEditAlignment, TPersistent, nullptr)
  b.Prop(L"Horz", &TcxEditAlignment::Horz, &TcxEditAlignment::SetHorz).Stored = [](TObject* o) {
    // The mark decides, not the value, so an explicitly assigned taLeftJustify is written too.
    return static_cast<TcxEditAlignment*>(o)->IsHorzAssigned();
  };
  DefaultValue(b.Prop(L"Vert", &TcxEditAlignment::Vert, &TcxEditAlignment::SetVert), taTopJustify);
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomEditPropertiesValues
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesValues::TcxCustomEditPropertiesValues(TcxCustomEditProperties* AOwner) : FOwner(AOwner) {}

TPersistent* TcxCustomEditPropertiesValues::GetOwner() { return FOwner; }

// Copies the flags only; the bounds and the read-only value they refer to are copied by
// TcxCustomEditProperties::Assign. The bracket folds up to three Changed calls into one.
void TcxCustomEditPropertiesValues::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomEditPropertiesValues*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  TUpdateBracket bracket(FOwner);
  SetMaxValue(source->FMaxValue);
  SetMinValue(source->FMinValue);
  SetReadOnly(source->FReadOnly);
}

void TcxCustomEditPropertiesValues::RestoreDefaults() {
  TUpdateBracket bracket(FOwner);
  SetMaxValue(false);
  SetMinValue(false);
  SetReadOnly(false);
}

// Every flag change passes through here, so the owner hears of real transitions only. Setting a
// flag that is already set is silent, which is why the value setters of the owner record their
// change themselves.
void TcxCustomEditPropertiesValues::SetFlag(bool& AFlag, bool AValue) {
  if (AFlag == AValue) return;
  AFlag = AValue;
  FOwner->Changed();
}

void TcxCustomEditPropertiesValues::SetMaxValue(bool Value) { SetFlag(FMaxValue, Value); }
void TcxCustomEditPropertiesValues::SetMinValue(bool Value) { SetFlag(FMinValue, Value); }
void TcxCustomEditPropertiesValues::SetReadOnly(bool Value) { SetFlag(FReadOnly, Value); }

namespace {
// A bound flag is stored only when set, its value is 0 (which the value's own
// stored rule leaves out) and the owner publishes a property of that name.
bool BoundFlagStored(TObject* o, bool AFlag, const Char* AName, double (TcxCustomEditProperties::*AValue)()) {
  auto* values = static_cast<TcxCustomEditPropertiesValues*>(o);
  TcxCustomEditProperties* owner = values->Properties();
  // For example, an assigned MaxValue of 10 gives false, because loading that value through
  // SetMaxValue sets the flag again; an assigned MaxValue of 0 gives true, so the flag itself
  // carries the information.
  return AFlag && (owner->*AValue)() == 0 && owner->ClassType()->FindProperty(AName);
}
}  // namespace

BEGIN_CLASS(TcxCustomEditPropertiesValues, TPersistent,
            (ConstructWith<TcxCustomEditPropertiesValues, TcxCustomEditProperties>))
  b.Prop(L"MaxValue", &TcxCustomEditPropertiesValues::MaxValue, &TcxCustomEditPropertiesValues::SetMaxValue).Stored =
      [](TObject* o) {
        auto* v = static_cast<TcxCustomEditPropertiesValues*>(o);
        return BoundFlagStored(o, v->MaxValue(), L"MaxValue", &TcxCustomEditProperties::MaxValue);
      };
  b.Prop(L"MinValue", &TcxCustomEditPropertiesValues::MinValue, &TcxCustomEditPropertiesValues::SetMinValue).Stored =
      [](TObject* o) {
        auto* v = static_cast<TcxCustomEditPropertiesValues*>(o);
        return BoundFlagStored(o, v->MinValue(), L"MinValue", &TcxCustomEditProperties::MinValue);
      };
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomEditProperties
// ---------------------------------------------------------------------------

const std::vector<TcxCustomEditProperties*>& TcxCustomEditProperties::LiveObjects() { return Live(); }

// There is one slot for the whole process, handed out by reference: storing a new function
// replaces the previous one. It may be empty, and the destructor tests for that.
std::function<void(TcxCustomEditProperties*)>& TcxCustomEditProperties::DisconnectHook() {
  static std::function<void(TcxCustomEditProperties*)> hook;
  return hook;
}

// The object enters the live list before its sub-objects are made, so code walking the list can
// meet one whose pointers are still null.
TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {
  Live().push_back(this);
}

void TcxCustomEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  // The class factories are virtual: they are asked once the object is whole.
  FFreeNotificator = Make<TcxFreeNotificator>(nullptr);
  FFreeNotificator->OnFreeNotification =
      TcxFreeNotificationEvent::Bind<&TcxCustomEditProperties::HandleFreeNotification>(this);
  // HandleAlignmentChanged writes to FInnerAlignment, which is created last. Nothing may change
  // FAlignment between attaching the handler and that creation.
  FAlignment = Make<TcxEditAlignment>(this);
  FAlignment->OnChanged = TNotifyEvent::Bind<&TcxCustomEditProperties::HandleAlignmentChanged>(this);
  FAssignedValues = GetValuesObjectClass().Create(this);
  FAutoSelect = true;
  FButtons = GetButtonsClass().Create(this, TcxEditButtons::GetButtonClass());
  FButtons->OnChange = TNotifyEvent::Bind<&TcxCustomEditProperties::HandleButtonsChanged>(this);
  FButtonsViewStyle = bvsNormal;
  FUseLeftAlignmentOnEditing = DefaultUseLeftAlignmentOnEditing();
  FUseMouseWheel = true;
  // The inner alignment gets no OnChanged handler, so writing to it is silent and its users call
  // Changed themselves where a signal is wanted.
  FInnerAlignment = Make<TcxEditAlignment>(this);
  FUpdateCount = 0;
}

TcxCustomEditProperties::~TcxCustomEditProperties() {
  // The hook runs first, while the sub-objects still exist and the object is still in the live
  // list, so it may read the properties it is told to forget.
  if (DisconnectHook()) DisconnectHook()(this);
  ClearDefaultValuesProvider();
  TObject::Free(FButtons);
  TObject::Free(FInnerAlignment);
  TObject::Free(FAssignedValues);
  TObject::Free(FAlignment);
  TObject::Free(FFreeNotificator);
  auto& live = Live();
  // Erasing after remove keeps the remaining objects in creation order, as LiveObjects promises.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TcxCustomEditProperties::Assign(TPersistent* Source) {
  // The assigned bounds and read-only state are cleared before they are
  // copied: from themselves they would be copied from what was just cleared.
  if (Source == this) return;
  auto* source = dynamic_cast<TcxCustomEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Collects the signals of all the setters below into one. SetAlignment calls Changed without
  // comparing, so copying from another properties object records a change even when the settings
  // are equal.
  TUpdateBracket bracket(this);
  SetAutoSelect(source->AutoSelect());
  FButtons->Assign(source->Buttons());
  SetButtonsViewStyle(source->ButtonsViewStyle());
  FBeepOnError = source->FBeepOnError;
  FClearKey = source->FClearKey;
  FClickKey = source->FClickKey;
  SetUseLeftAlignmentOnEditing(source->UseLeftAlignmentOnEditing());
  // The provider is shared by pointer and not owned. It is stored directly, without the signal of
  // SetIDefaultValuesProvider.
  FIDefaultValuesProvider = source->FIDefaultValuesProvider;
  SetAlignment(source->Alignment());
  // Without the clearing, a target bound would survive a source that has none: a target with 100
  // assigned, copied from an unassigned source, must end unassigned and take its maximum from the
  // provider again. The same holds for the minimum and the read-only state.
  FAssignedValues->SetMaxValue(false);
  if (source->AssignedValues()->MaxValue()) SetMaxValue(source->MaxValue());
  FAssignedValues->SetMinValue(false);
  if (source->AssignedValues()->MinValue()) SetMinValue(source->MinValue());
  FAssignedValues->SetReadOnly(false);
  if (source->AssignedValues()->ReadOnly()) SetReadOnly(source->ReadOnly());
  FImmediatePost = source->FImmediatePost;
  SetTransparent(source->Transparent());
  FUseMouseWheel = source->FUseMouseWheel;
  FValidateOnEnter = source->FValidateOnEnter;
  OnButtonClick = source->OnButtonClick;
  OnChange = source->OnChange;
  OnEditValueChanged = source->OnEditValueChanged;
  OnValidate = source->OnValidate;
}

void TcxCustomEditProperties::BeginUpdate() {
  // Only the outermost bracket resets the record; a nested one must not lose a change made before
  // it.
  if (FUpdateCount == 0) FChangedOccurred = false;
  ++FUpdateCount;
}

// A surplus call is ignored, so the count never goes below zero. With two nested brackets and one
// change, the inner end takes the count from 2 to 1 and stays silent, and the outer end takes it
// to 0 and signals. An inner end with AInvokeChanged false does not drop the record, so an outer
// end with true still reports it.
void TcxCustomEditProperties::EndUpdate(bool AInvokeChanged) {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && AInvokeChanged && FChangedOccurred) Changed();
}

// Only the direct owner is examined, not the whole owner chain; an owner that is not a component
// counts as not being destroyed.
bool TcxCustomEditProperties::OwnerIsDestroying() {
  auto* component = dynamic_cast<TComponent*>(Owner());
  return component && component->ComponentState().Contains(csDestroying);
}

// The single gate for change signals. A change made under a lock or during the owner's destruction
// is only recorded; a closing outermost bracket comes back here and is tested again, so LockUpdate
// also holds back the bracket's signal.
void TcxCustomEditProperties::Changed() {
  if (ChangedLocked() || OwnerIsDestroying()) {
    FChangedOccurred = true;
    return;
  }
  CallOnPropertiesChanged();
}

// The owner's handler refreshes the editor, whose change handlers may free
// it, and these properties with it: the count goes back only on an object
// that is still there.
void TcxCustomEditProperties::CallOnPropertiesChanged() {
  if (!OnPropertiesChanged) return;
  TAliveScope alive{this};
  // A counter rather than a flag, because the handler may change the properties and re-enter:
  // IsChanging stays true until the outermost call returns.
  ++FIsChangingCount;
  try {
    OnPropertiesChanged(this);
  } catch (...) {
    if (alive) --FIsChangingCount;
    throw;
  }
  if (alive) --FIsChangingCount;
}

// Carries an edit made on the public alignment object into the inner one, from which Alignment
// refreshes the public one. Without this copy the next read would overwrite the edit.
void TcxCustomEditProperties::HandleAlignmentChanged(TObject*) {
  FInnerAlignment->FHorz = FAlignment->FHorz;
  FInnerAlignment->FIsHorzAssigned = FAlignment->FIsHorzAssigned;
  FInnerAlignment->FVert = FAlignment->FVert;
  Changed();
}

void TcxCustomEditProperties::HandleButtonsChanged(TObject*) { Changed(); }

TcxCustomEditPropertiesValuesClass TcxCustomEditProperties::GetValuesObjectClass() const {
  return TcxCustomEditPropertiesValuesClass::Of<TcxCustomEditPropertiesValues>();
}

TcxEditButtonsClass TcxCustomEditProperties::GetButtonsClass() const {
  return TcxEditButtonsClass::Of<TcxEditButtons>();
}

// Without a provider this returns what FAlignment already holds, so Alignment, which has just
// copied the inner value there, leaves it unchanged.
TAlignment TcxCustomEditProperties::GetEffectiveHorzAlignment() {
  return FIDefaultValuesProvider ? FIDefaultValuesProvider->DefaultAlignment() : FAlignment->Horz();
}

// Returns the same object each time, after refreshing it from the inner alignment. With a provider
// whose default is taRightJustify and nothing assigned, Horz reads taRightJustify while
// IsHorzAssigned stays false, so the default shows without becoming an assignment. The handler is
// detached meanwhile so that a read is never reported as a change.
TcxEditAlignment* TcxCustomEditProperties::Alignment() {
  const TNotifyEvent handler = FAlignment->OnChanged;
  FAlignment->OnChanged = TNotifyEvent();
  FAlignment->FHorz = FInnerAlignment->FHorz;
  FAlignment->FIsHorzAssigned = FInnerAlignment->FIsHorzAssigned;
  FAlignment->FVert = FInnerAlignment->FVert;
  TComponent* owning = cxFindOwningComponent(this);
  const bool writing = FInnerAlignment->IsStored() && owning && owning->ComponentState().Contains(csWriting);
  // While the owner is written the stored values go out as they are.
  if (!writing && !FAlignment->FIsHorzAssigned) FAlignment->FHorz = GetEffectiveHorzAlignment();
  FAlignment->OnChanged = handler;
  return FAlignment;
}

// The inner Assign has no listener and the copies into FAlignment bypass its setters, so the
// Changed at the end is the only signal. It is sent even when the values are equal.
void TcxCustomEditProperties::SetAlignment(TcxEditAlignment* Value) {
  FInnerAlignment->Assign(Value);
  FAlignment->FHorz = FInnerAlignment->FHorz;
  FAlignment->FIsHorzAssigned = FInnerAlignment->FIsHorzAssigned;
  FAlignment->FVert = FInnerAlignment->FVert;
  Changed();
}

// The flag, not the number, tells whether a bound was assigned, so an assigned 0 differs from no
// bound and overrides the provider. MinValue and ReadOnly resolve in the same order.
double TcxCustomEditProperties::MaxValue() {
  if (FAssignedValues->MaxValue()) return FMaxValue;
  return FIDefaultValuesProvider ? FIDefaultValuesProvider->DefaultMaxValue() : 0.0;
}

double TcxCustomEditProperties::MinValue() {
  if (FAssignedValues->MinValue()) return FMinValue;
  return FIDefaultValuesProvider ? FIDefaultValuesProvider->DefaultMinValue() : 0.0;
}

// The early exit needs the flag as well as the value: FMaxValue starts at 0, and a first
// SetMaxValue(0) must still mark the bound assigned.
void TcxCustomEditProperties::SetMaxValue(double Value) {
  if (FAssignedValues->MaxValue() && FMaxValue == Value) return;
  BeginUpdate();
  FMaxValue = Value;
  FAssignedValues->SetMaxValue(true);
  // Needed when going from 10 to 20: the flag is already set, so SetFlag stays silent and
  // EndUpdate would find nothing to report. SetMinValue and SetReadOnly do the same.
  FChangedOccurred = true;
  EndUpdate();
}

void TcxCustomEditProperties::SetMinValue(double Value) {
  if (FAssignedValues->MinValue() && FMinValue == Value) return;
  BeginUpdate();
  FMinValue = Value;
  FAssignedValues->SetMinValue(true);
  FChangedOccurred = true;
  EndUpdate();
}

// The setters nest their own brackets in this one, so their ends only lower the count and the
// single signal comes when this bracket closes.
void TcxCustomEditProperties::SetMinMaxValues(double AMinValue, double AMaxValue) {
  if (FAssignedValues->MinValue() && FAssignedValues->MaxValue() && FMinValue == AMinValue &&
      FMaxValue == AMaxValue)
    return;
  TUpdateBracket bracket(this);
  SetMinValue(AMinValue);
  SetMaxValue(AMaxValue);
  FChangedOccurred = true;
}

bool TcxCustomEditProperties::ReadOnly() {
  if (FAssignedValues->ReadOnly()) return FReadOnly;
  return FIDefaultValuesProvider ? FIDefaultValuesProvider->DefaultReadOnly() : false;
}

void TcxCustomEditProperties::SetReadOnly(bool Value) {
  if (FAssignedValues->ReadOnly() && FReadOnly == Value) return;
  BeginUpdate();
  FReadOnly = Value;
  FAssignedValues->SetReadOnly(true);
  FChangedOccurred = true;
  EndUpdate();
}

void TcxCustomEditProperties::SetAutoSelect(bool Value) {
  if (FAutoSelect == Value) return;
  FAutoSelect = Value;
  Changed();
}

void TcxCustomEditProperties::SetButtons(TcxEditButtons* Value) { FButtons->Assign(Value); }

void TcxCustomEditProperties::SetButtonsViewStyle(TcxEditButtonsViewStyle Value) {
  if (FButtonsViewStyle == Value) return;
  FButtonsViewStyle = Value;
  Changed();
}

void TcxCustomEditProperties::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Changed();
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value) {
  if (FUseLeftAlignmentOnEditing == Value) return;
  FUseLeftAlignmentOnEditing = Value;
  Changed();
}

// The pointer is kept without ownership and without comparing it to the old one. An editor is
// recognised as an owner that implements IcxEditValidationSource; with other owners the change
// stays silent.
void TcxCustomEditProperties::SetIDefaultValuesProvider(IcxEditDefaultValuesProvider* Value) {
  FIDefaultValuesProvider = Value;
  if (dynamic_cast<IcxEditValidationSource*>(Owner())) Changed();
}

void TcxCustomEditProperties::GetValidationErrorMessage(int, String& AText) {
  AText = cxLookUpResourceString(&cxSEditValidateErrorText);
}

bool TcxCustomEditProperties::UsesDataDisplayFormat(bool AEditFocused) {
  const TcxEditDisplayFormatOptions options = QueryDisplayFormatOptions();
  if (AEditFocused || !options.Contains(dfoSupports) || !FIDefaultValuesProvider) return false;
  return FIDefaultValuesProvider->IsDisplayFormatDefined(!options.Contains(dfoNoCurrencyValue));
}

// True only for a kind that supports display formats, takes its value for one argument and text
// for the other, and has a provider with a format defined. The base class reports evsValue for
// both arguments, so it answers false.
bool TcxCustomEditProperties::IsValueEditorWithValueFormatting() {
  const TcxEditDisplayFormatOptions options = QueryDisplayFormatOptions();
  return options.Contains(dfoSupports) && GetEditValueSource(true) == evsValue &&
         GetEditValueSource(false) == evsText && FIDefaultValuesProvider &&
         FIDefaultValuesProvider->IsDisplayFormatDefined(!options.Contains(dfoNoCurrencyValue));
}

bool TcxCustomEditProperties::IsEffectivelyModifiable() {
  // An explicit False outranks the provider, even one that is read-only by default or refuses
  // modification, so this test must come before the others.
  if (FAssignedValues->ReadOnly() && !FReadOnly) return true;
  if (ReadOnly()) return false;
  if (!FIDefaultValuesProvider) return true;
  return FIDefaultValuesProvider->DefaultCanModify() && FIDefaultValuesProvider->CanSetEditMode();
}

// Values are compared as they would be displayed, so two different edit values that a kind turns
// into the same display value match. The base PrepareDisplayValue copies its input, which makes
// this a strict comparison of the edit values themselves.
bool TcxCustomEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
  Variant display1, display2;
  PrepareDisplayValue(AEditValue1, display1, false);
  PrepareDisplayValue(AEditValue2, display2, false);
  return cxVariantsMatchStrict(display1, display2);
}

// Creates the object by its run-time class, so a descendant yields its own kind. It carries that
// class's defaults; the settings of this object are not copied.
TcxCustomEditProperties* TcxCustomEditProperties::CreatePreviewProperties() {
  return TcxCustomEditPropertiesClass(ClassType()).Create(nullptr);
}

String TcxCustomEditProperties::GetDisplayText(const Variant&, bool, bool) { return String(); }

TcxEditSupportedOperations TcxCustomEditProperties::GetSupportedOperations() {
  TcxEditSupportedOperations result;
  if (FButtons->Count() > 0) result.Include(esoHotTrack);
  return result;
}

void TcxCustomEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) {
  DisplayValue = AEditValue;
}

// Only marks are cleared. FMaxValue, FMinValue and FReadOnly keep their old contents, which go
// unread while unassigned, and the vertical alignment is left as it is.
void TcxCustomEditProperties::RestoreDefaults() {
  FInnerAlignment->Reset();
  TUpdateBracket bracket(this);
  FAssignedValues->RestoreDefaults();
}

// Does nothing for kinds whose UsesDisplayValue is false, as in the base class. The default
// message is filled in before the handlers run, so they can keep or replace it; a text passed in
// by the caller is respected.
void TcxCustomEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                   bool& AError) {
  if (!UsesDisplayValue()) return;
  if (AErrorText.empty()) GetValidationErrorMessage(0, AErrorText);
  bool changed;
  RunValidateHandlers(ADisplayValue, AErrorText, changed, AEdit, AError);
}

// Without a validation source, this object's own OnValidate is called directly and no repository
// item is consulted. AError is not reset here, so a true passed in and left alone by the handlers
// counts as an error.
void TcxCustomEditProperties::RunValidateHandlers(Variant& ADisplayValue, String& AErrorText, bool& AChanged,
                                                  TObject* AEdit, bool& AError) {
  AChanged = false;
  auto* source = dynamic_cast<IcxEditValidationSource*>(AEdit);
  TcxCustomEditProperties* own = source ? source->GetOwnProperties() : this;
  TcxCustomEditProperties* item = source ? source->GetRepositoryItemProperties() : nullptr;
  if (!own->OnValidate && !(item && item->OnValidate)) return;
  // A copy is needed because the handlers receive ADisplayValue by reference and may overwrite it.
  const Variant kept = ADisplayValue;
  // A handler may free the editor, and with it these properties when they
  // are the editor's own: nothing of either is read afterwards.
  TcxObjectLinkScope link(AEdit);
  if (source)
    source->FireValidate(ADisplayValue, AErrorText, AError);
  else
    own->OnValidate(AEdit, ADisplayValue, AErrorText, AError);
  if (!AError || (AEdit && !link.Alive())) return;
  // The comparison is by text: a handler that replaces the number 5 by the string "5" counts as
  // having changed nothing, and the editor's current text then becomes the display value.
  if (VarToStr(ADisplayValue) != VarToStr(kept)) {
    AChanged = true;
  } else if (source) {
    ADisplayValue = Variant(source->GetCurrentInnerEditText());
  }
}

BEGIN_CLASS(TcxCustomEditProperties, TcxInterfacedPersistent, (ConstructWith<TcxCustomEditProperties, TPersistent>))
  b.DeclareProp(L"Alignment", &TcxCustomEditProperties::Alignment, &TcxCustomEditProperties::SetAlignment).Stored =
      [](TObject* o) { return static_cast<TcxCustomEditProperties*>(o)->InnerAlignment()->IsStored(); };
  b.DeclareProp(L"AssignedValues", &TcxCustomEditProperties::AssignedValues, &TcxCustomEditProperties::SetAssignedValues);
  DefaultValue(b.Prop(L"AutoSelect", &TcxCustomEditProperties::AutoSelect, &TcxCustomEditProperties::SetAutoSelect), true);
  DefaultValue(b.Prop(L"BeepOnError", &TcxCustomEditProperties::BeepOnError, &TcxCustomEditProperties::SetBeepOnError), false);
  DefaultValue(b.Prop(L"ClearKey", &TcxCustomEditProperties::ClearKey, &TcxCustomEditProperties::SetClearKey), 0);
  // 16397 is 0x4000 | VK_RETURN (16384 + 13), the initial value of FClickKey. The two must stay
  // equal, or an untouched key would no longer match the declared default.
  DefaultValue(b.Prop(L"ClickKey", &TcxCustomEditProperties::ClickKey, &TcxCustomEditProperties::SetClickKey), 16397);
  DefaultValue(b.Prop(L"ImmediatePost", &TcxCustomEditProperties::ImmediatePost, &TcxCustomEditProperties::SetImmediatePost), false);
  b.DeclareProp(L"ReadOnly", &TcxCustomEditProperties::ReadOnly, &TcxCustomEditProperties::SetReadOnly).Stored =
      [](TObject* o) { return static_cast<TcxCustomEditProperties*>(o)->AssignedValues()->ReadOnly(); };
  b.DeclareProp(L"UseLeftAlignmentOnEditing", &TcxCustomEditProperties::UseLeftAlignmentOnEditing,
                &TcxCustomEditProperties::SetUseLeftAlignmentOnEditing).Stored = [](TObject* o) {
    auto* p = static_cast<TcxCustomEditProperties*>(o);
    // Compared with the virtual default instead of a constant, so a kind that overrides
    // DefaultUseLeftAlignmentOnEditing stores the property only when it departs from its own
    // default.
    return p->UseLeftAlignmentOnEditing() != p->DefaultUseLeftAlignmentOnEditing();
  };
  b.DeclareProp(L"MaxValue", &TcxCustomEditProperties::MaxValue, &TcxCustomEditProperties::SetMaxValue).Stored =
      [](TObject* o) { return static_cast<TcxCustomEditProperties*>(o)->AssignedValues()->MaxValue(); };
  b.DeclareProp(L"MinValue", &TcxCustomEditProperties::MinValue, &TcxCustomEditProperties::SetMinValue).Stored =
      [](TObject* o) { return static_cast<TcxCustomEditProperties*>(o)->AssignedValues()->MinValue(); };
  DefaultValue(b.Prop(L"ValidateOnEnter", &TcxCustomEditProperties::ValidateOnEnter, &TcxCustomEditProperties::SetValidateOnEnter), false);
  b.Field(L"OnButtonClick", &TcxCustomEditProperties::OnButtonClick);
  b.Field(L"OnChange", &TcxCustomEditProperties::OnChange);
  b.Field(L"OnClosePopup", &TcxCustomEditProperties::OnClosePopup);
  b.Field(L"OnEditValueChanged", &TcxCustomEditProperties::OnEditValueChanged);
  b.Field(L"OnValidate", &TcxCustomEditProperties::OnValidate);
END_CLASS
