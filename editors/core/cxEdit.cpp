#include "editors/core/cxEdit.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditSpellChecker.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControls.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxControlsTracking.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/ShiftState.h"
#include "platform/gui/StdCtrls.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

bool IsLoadingOrDestroying(TComponent* AComponent) {
  const TComponentStateSet state = AComponent->ComponentState();
  return state.Contains(csLoading) || state.Contains(csDestroying);
}

void MarkReplicatableEditControls(TControl* AControl);

// Half a length rounded up: the centre an anchor keeps.
int HalfUpForEditAnchor(int AValue) { return AValue - AValue / 2; }

// An anchor is read as it was stored, as far out as the integers go: the
// edge it gives stops at their ends instead of wrapping round to the other side.
int EditAnchorEdge(int AFrom, int ADelta) {
  return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(AFrom) + ADelta, INT_MIN, INT_MAX));
}

IcxSpellChecker* EditSpellChecker() { return cxSpellCheckerHooks().Checker; }

// The container asks for its classes before the editor has made its
// properties: a short-lived properties object of the kind answers.
template <class F>
auto AskEditPropertiesClass(TcxCustomEdit* AEdit, TcxCustomEditProperties* AProperties, F AQuestion) {
  if (AProperties) return AQuestion(AProperties);
  TObjectPtr<TcxCustomEditProperties> properties(AEdit->GetPropertiesClass().Create(nullptr));
  return AQuestion(properties.get());
}

}  // namespace

namespace {

TcxEditBeepProc& EditBeepSlot() {
  static TcxEditBeepProc proc = &MessageBeep;
  return proc;
}

}  // namespace

TcxEditBeepProc cxSetEditBeepProc(TcxEditBeepProc AProc) { return std::exchange(EditBeepSlot(), AProc); }

void cxEditBeep() {
  if (TcxEditBeepProc proc = EditBeepSlot()) proc(0);
}

TcxSpellCheckerHooks& cxSpellCheckerHooks() {
  static TcxSpellCheckerHooks hooks;
  return hooks;
}

// ---------------------------------------------------------------------------
// TcxEditChangeEventsCatcher
// ---------------------------------------------------------------------------

void TcxEditChangeEventsCatcher::Lock(bool ALock, bool AInvokeChangedOnUnlock) {
  if (ALock) {
    if (FLockCount == 0) OnChangeEvent = OnEditValueChangedEvent = false;
    ++FLockCount;
    return;
  }
  if (FLockCount <= 0) return;
  if (--FLockCount > 0 || !AInvokeChangedOnUnlock || IsLoadingOrDestroying(FEdit)) return;
  TcxCustomEditProperties* own = FEdit->Properties();
  TcxCustomEditProperties* active = FEdit->ActiveProperties();
  if (OnChangeEvent && (own->OnChange || active->OnChange)) {
    OnChangeEvent = false;
    // The handler may free the editor, and this catcher with it.
    TcxObjectLinkScope link(FEdit);
    FEdit->CallOnChangeHandlers();
    if (!link.Alive()) return;
    own = FEdit->Properties();
    active = FEdit->ActiveProperties();
  }
  if (OnEditValueChangedEvent && (own->OnEditValueChanged || active->OnEditValueChanged)) {
    OnEditValueChangedEvent = false;
    FEdit->CallOnEditValueChangedHandlers();
  }
}

IMPLEMENT_CLASS(TcxEditChangeEventsCatcher, TObject, nullptr)

// ---------------------------------------------------------------------------
// TcxEditDataBinding
// ---------------------------------------------------------------------------

TcxEditDataBinding::TcxEditDataBinding(TcxCustomEdit* AEdit) : FEdit(AEdit) {}

void TcxEditDataBinding::AfterConstruction() {
  inherited::AfterConstruction();
  FDefaultValuesProvider = GetDefaultValuesProviderClass().Create(this);
}

TcxEditDataBinding::~TcxEditDataBinding() { TObject::Free(FDefaultValuesProvider); }

TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*> TcxEditDataBinding::GetDefaultValuesProviderClass() const {
  return TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*>::Of<TcxCustomEditDefaultValuesProvider>();
}

void TcxEditDataBinding::HandleDefaultValuesChanged() {
  TcxCustomEditProperties* properties = FEdit->ActiveProperties();
  if (!FEdit->RepositoryItem()) {
    properties->Changed();
    return;
  }
  // The item's properties serve other editors too: they hear nothing; this
  // editor alone takes the new defaults.
  properties->BeginUpdate();
  properties->Changed();
  properties->EndUpdate(false);
  struct TAccess : TcxCustomEdit {
    static void Handle(TcxCustomEdit* AEdit, TObject* ASender) {
      (AEdit->*(&TAccess::HandlePropertiesChanged))(ASender);
    }
  };
  TAccess::Handle(FEdit, properties);
}

Variant TcxEditDataBinding::DisplayValue() { return Variant(FEdit->GetCurrentInnerEditText()); }
bool TcxEditDataBinding::Editing() { return FEdit->ModifiedAfterEnter(); }
bool TcxEditDataBinding::Modified() { return FEdit->ModifiedAfterEnter(); }
Variant TcxEditDataBinding::StoredValue() { return FEdit->EditValue(); }

void TcxEditDataBinding::RequestRevert() {
  // The editor's revert is protected; a standalone binding asks through Reset's path.
  struct TAccess : TcxCustomEdit {
    static void Revert(TcxCustomEdit* AEdit) { (AEdit->*(&TAccess::RevertEditValue))(); }
  };
  TAccess::Revert(FEdit);
}

void TcxEditDataBinding::SetDisplayValue(const Variant& Value) {
  struct TAccess : TcxCustomEdit {
    static void Set(TcxCustomEdit* AEdit, const Variant& V) { (AEdit->*(&TAccess::SetInnerEditValue))(V); }
  };
  TAccess::Set(FEdit, Value);
}

bool TcxEditDataBinding::EnterEditMode() {
  FEdit->SetModifiedAfterEnter(true);
  return true;
}

bool TcxEditDataBinding::CanCheckEditorValue() {
  return FEdit->ComponentState().Contains(csDesigning) || !FEdit->ModifiedAfterEnter();
}

void TcxEditDataBinding::SetModified() {
  if (FEdit->Focused()) FEdit->SetModifiedAfterEnter(true);
}

void TcxEditDataBinding::UpdateDisplayValue() {
  struct TAccess : TcxCustomEdit {
    static void Update(TcxCustomEdit* AEdit) { (AEdit->*(&TAccess::UpdateTextFromEditValue))(); }
  };
  TAccess::Update(FEdit);
}

IMPLEMENT_CLASS(TcxEditDataBinding, TPersistent, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomEditData
// ---------------------------------------------------------------------------

TcxCustomEditData::TcxCustomEditData(TcxCustomEdit* AEdit) : FEdit(AEdit) {
  FFreeNotificator = Make<TcxFreeNotificator>(nullptr);
  FFreeNotificator->OnFreeNotification =
      TcxFreeNotificationEvent::Bind<&TcxCustomEditData::HandleFreeNotification>(this);
  FFreeNotificator->AddSender(AEdit);
}

TcxCustomEditData::~TcxCustomEditData() {
  if (FEdit && FEdit->FEditData == this) FEdit->FEditData = nullptr;
  TObject::Free(FFreeNotificator);
}

void TcxCustomEditData::HandleFreeNotification(TComponent* AComponent) {
  if (AComponent == FEdit) FEdit = nullptr;
}

void TcxCustomEditData::Clear() {
  FCleared = true;
  if (FEdit && FEdit->FEditData == this) {
    struct TAccess : TcxCustomEdit {
      static void Init(TcxCustomEdit* AEdit) { (AEdit->*(&TAccess::InitializeEditData))(); }
    };
    TAccess::Init(FEdit);
    FCleared = false;
  }
}

IMPLEMENT_CLASS(TcxCustomEditData, TObject, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomEdit: creation
// ---------------------------------------------------------------------------

TcxCustomEdit::TcxCustomEdit(TComponent* AOwner, bool AIsInplace) : TcxContainer(AOwner), FIsInplace(AIsInplace) {}

void TcxCustomEdit::AfterConstruction() {
  inherited::AfterConstruction();
  {
    // No refresh while the editor's parts are still being made.
    FIsCreating = true;
    TFinally created{[&] { FIsCreating = false; }};
    InitializeEdit();
  }
  if (HandleAllocated()) ShortRefreshContainer(false);
}

void TcxCustomEdit::InitializeEdit() {
  FChangeEventsCatcher = Make<TcxEditChangeEventsCatcher>(this);
  FProperties = GetPropertiesClass().Create(this);
  {
    TObjectPtr<TcxCustomEditViewData> data(FProperties->CreateViewData(Style(), FIsInplace));
    data->FillEditContentParams(ContentParams);
    FIsContentParamsInitialized = true;
  }
  TControlStyle style = ControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csSetCaption);
  SetControlStyle(style);
  SetTabStop(true);
  CreateInnerEdit(FInnerEdit);
  if (FInnerEdit) {
    SetUpInnerEdit();
    SetInnerControl(FInnerEdit->GetControl());
  }
  // Grids paint copies of an editor (and of whatever it holds) per cell.
  MarkReplicatableEditControls(this);
  FDataBinding = GetDataBindingClass().Create(this);
  FAutoSize = !FIsInplace;
  FCaptureButtonVisibleIndex = -1;
  FEditValue = Null();
  FLockValidate = 0;
  FProperties->OnPropertiesChanged = TNotifyEvent::Bind<&TcxCustomEdit::PropertiesChangedHandler>(this);
  if (FIsInplace) {
    // A host's editor takes every key a dialog would otherwise use for
    // navigation; Tab too, unless an inner edit answers for it.
    TcxKeys keys{kAll, kArrows};
    if (!FInnerEdit) keys.Include(kTab);
    SetKeys(keys);
  }
  FDblClickTimer = Make<TcxTimer>(nullptr);
  FDblClickTimer->SetEnabled(false);
  FDblClickTimer->SetInterval(GetDoubleClickTime());
  FDblClickTimer->SetOnTimer(TNotifyEvent::Bind<&TcxCustomEdit::DblClickTimerTick>(this));
  if (!FIsInplace) FProperties->AssignDefaultValuesProviderQuietly(FDataBinding->IDefaultValuesProvider());
  EditViewInfo()->Edit = this;
  FIsJustCreated = true;
}

void TcxCustomEdit::CreateInnerEdit(IcxCustomInnerEdit*& AInnerEdit) {
  AInnerEdit = nullptr;
  const TcxInnerEditClass innerEditClass = GetInnerEditClass();
  if (!innerEditClass) return;
  TWinControl* control = innerEditClass.Create(this);
  AInnerEdit = cxInnerEditOf(control);
  if (!AInnerEdit) {
    TObject::Free(control);
    throw EcxEditError(String(L"The inner edit class ") + innerEditClass->Name + L" is no inner edit");
  }
}

void TcxCustomEdit::SetUpInnerEdit() {
  FInnerEdit->SetInnerEditParent(this);
  if (ActiveProperties()->TracksEditValueChanges())
    FInnerEdit->SetInnerEditOnChange(TNotifyEvent::Bind<&TcxCustomEdit::InnerEditChanged>(this));
  FInnerEdit->GetControl()->SetParentShowHint(false);
}

namespace {

void MarkReplicatableEditControls(TControl* AControl) {
  TControlStyle style = AControl->ControlStyle();
  style.Include(csReplicatable);
  AControl->SetControlStyle(style);
  if (auto* container = dynamic_cast<TWinControl*>(AControl))
    for (int i = 0; i < container->ControlCount(); ++i) MarkReplicatableEditControls(container->Controls(i));
}

}  // namespace

TcxCustomEdit::~TcxCustomEdit() {
  if (IcxSpellChecker* checker = EditSpellChecker()) checker->Destroying(this);
  TObject::Free(FDblClickTimer);
  if (FInnerEdit) {
    UnhookInnerEditWindow();
    FInnerEdit->SetInnerEditOnChange(TNotifyEvent());
    TWinControl* control = FInnerEdit->GetControl();
    FInnerEdit = nullptr;
    SetInnerControl(nullptr);
    TObject::Free(control);
  }
  if (FRepositoryItem) FRepositoryItem->RemoveListener(this);
  if (FProperties) {
    FProperties->OnPropertiesChanged = TNotifyEvent();
    if (!FIsInplace) FProperties->AssignDefaultValuesProviderQuietly(nullptr);
  }
  TObject::Free(FDataBinding);
  TObject::Free(FProperties);
  TObject::Free(FChangeEventsCatcher);
}

void TcxCustomEdit::DblClickTimerTick(TObject*) { FDblClickTimer->SetEnabled(false); }

TcxCustomEditPropertiesClass TcxCustomEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomEditProperties>();
}

TClassOf<TcxEditDataBinding, TcxCustomEdit*> TcxCustomEdit::GetDataBindingClass() const {
  return TClassOf<TcxEditDataBinding, TcxCustomEdit*>::Of<TcxEditDataBinding>();
}

TcxContainerStyleClass TcxCustomEdit::ContainerStyleClass() {
  return AskEditPropertiesClass(this, FProperties, [](TcxCustomEditProperties* AProperties) {
    return AProperties->GetStyleClass();
  });
}

TcxContainerStyleValues TcxCustomEdit::GetHiddenStyleValues() {
  return TcxContainerStyleValues{10, 11, 12, 13, 14, 15};
}

void TcxCustomEdit::ReadState(TReader* Reader) {
  // The stored values go in silently; Loaded applies them once.
  FProperties->OnPropertiesChanged = TNotifyEvent();
  inherited::ReadState(Reader);
}

void TcxCustomEdit::SetName(const String& NewName) {
  inherited::SetName(NewName);
  if (FDataBinding) FDataBinding->UpdateNotConnectedDBEditDisplayValue();
}

void TcxCustomEdit::RequestAlign() {
  inherited::RequestAlign();
  if (HandleAllocated()) ShortRefreshContainer(false);
}

TcxEditSilentApplyScope::TcxEditSilentApplyScope(TcxCustomEdit* AEdit) : FEdit(AEdit) {
  AEdit->LockChangeEvents(true);
  AEdit->LockClick(true);
}

TcxEditSilentApplyScope::~TcxEditSilentApplyScope() {
  auto* edit = static_cast<TcxCustomEdit*>(FEdit.Get());
  if (!edit) return;
  edit->LockClick(false);
  edit->LockChangeEvents(false, false);
}

void TcxCustomEdit::Loaded() {
  FIsFirstSetSize = true;
  // An editor with a window refreshes its look at each step, which asks the
  // application's measure hook: it may free the editor.
  TcxObjectLinkScope link(this);
  inherited::Loaded();
  if (!link.Alive()) return;
  {
    TcxEditSilentApplyScope silent(this);
    FDataBinding->UpdateNotConnectedDBEditDisplayValue();
    if (HandleAllocated()) ShortRefreshContainer(false);
  }
  if (!link.Alive()) return;
  if (!FRepositoryItem)
    FProperties->OnPropertiesChanged = TNotifyEvent::Bind<&TcxCustomEdit::PropertiesChangedHandler>(this);
  HandlePropertiesChanged(ActiveProperties());
  if (!link.Alive()) return;
  EditViewInfo()->Shadow = false;
  TakeColorAndFontFromStyle(Style());
}

// ---------------------------------------------------------------------------
// Properties and the repository item
// ---------------------------------------------------------------------------

TcxCustomEditProperties* TcxCustomEdit::ActiveProperties() {
  if (!FRepositoryItem) return FProperties;
  TcxCustomEditProperties* properties = FRepositoryItem->Properties();
  properties->AssignDefaultValuesProviderQuietly(FDataBinding->IDefaultValuesProvider());
  return properties;
}

TcxCustomEditProperties* TcxCustomEdit::GetRepositoryItemProperties() {
  return FRepositoryItem ? FRepositoryItem->Properties() : nullptr;
}

bool TcxCustomEdit::IsRepositoryItemAcceptable(TcxEditRepositoryItem* AItem) {
  return !AItem || AItem->Properties()->ClassType()->InheritsFrom(TClass(GetPropertiesClass()));
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* Value) {
  if (FRepositoryItem == Value) return;
  if (!IsRepositoryItemAcceptable(Value)) throw EcxEditError(cxLookUpResourceString(&cxSEditInvalidRepositoryItem));
  BeforeRepositoryItemChange();
  if (FRepositoryItem) {
    FRepositoryItem->RemoveListener(this);
    RemoveFreeNotification(FRepositoryItem);
  }
  FRepositoryItem = Value;
  if (FRepositoryItem) {
    FRepositoryItem->AddListener(this);
    FreeNotification(FRepositoryItem);
  }
  // The editor brought in line with the other settings (its new size, its
  // new text) runs its handlers, which may free it.
  TObjectWatch alive(this);
  if (FRepositoryItem) {
    FProperties->AssignDefaultValuesProviderQuietly(nullptr);
    if (!IsLoadingOrDestroying(this)) HandlePropertiesChanged(FRepositoryItem->Properties());
    if (!alive) return;
    FProperties->OnPropertiesChanged = TNotifyEvent();
  } else {
    if (!IsLoadingOrDestroying(this))
      FProperties->OnPropertiesChanged = TNotifyEvent::Bind<&TcxCustomEdit::PropertiesChangedHandler>(this);
    FProperties->SetIDefaultValuesProvider(FDataBinding->IDefaultValuesProvider());
    if (!alive) return;
  }
  AfterRepositoryItemChange();
}

// An item taken away from the components the editor knows (freed, or removed
// from their owner) is no longer the editor's: its own properties come back.
void TcxCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || AComponent != FRepositoryItem) return;
  if (ComponentState().Contains(csDestroying))
    FRepositoryItem = nullptr;
  else
    SetRepositoryItem(nullptr);
}

void TcxCustomEdit::ItemRemoved(TcxEditRepositoryItem* Sender) {
  if (Sender == FRepositoryItem) {
    FRepositoryItem = nullptr;
    FProperties->OnPropertiesChanged = TNotifyEvent::Bind<&TcxCustomEdit::PropertiesChangedHandler>(this);
    FProperties->AssignDefaultValuesProviderQuietly(FIsInplace ? nullptr : FDataBinding->IDefaultValuesProvider());
  }
}

void TcxCustomEdit::PropertiesChanged(TcxEditRepositoryItem* Sender) {
  if (!IsLoadingOrDestroying(this)) HandlePropertiesChanged(Sender->Properties());
}

void TcxCustomEdit::HandlePropertiesChanged(TObject*) {
  FIsEditValidated = false;
  UpdateInnerEditReadOnly();
  if (FModifiedAfterEnter && IsValueReadOnly()) SetModifiedAfterEnter(false);
  if (ActiveProperties()->Transparent()) {
    // The refresh of the new look asks the application's measure hook, which
    // may free the editor.
    TcxObjectLinkScope link(this);
    SetTransparent(true);
    if (!link.Alive()) return;
  }
  StoreAutoSizeAnchor();
  if (HandleAllocated()) ShortRefreshContainer(false);
}

bool TcxCustomEdit::IsValueReadOnly() { return ActiveProperties()->ReadOnly() || FDataBinding->IsDataReadOnly(); }

// ---------------------------------------------------------------------------
// Value flow
// ---------------------------------------------------------------------------

void TcxCustomEdit::SetEditValue(const Variant& Value) {
  if (FEditValueChangingLockCount > 0) return;
  TcxObjectLinkScope link(this);
  LockClick(true);
  TFinally unlock{[&] {
    if (link.Alive()) LockClick(false);
  }};
  if (!FKeyboardAction || DoEditing()) StoreEditValue(Value, true);
}

void TcxCustomEdit::SetInternalEditValue(const Variant& Value) {
  if (FEditValueChangingLockCount > 0) return;
  if (!FKeyboardAction || DoEditing()) StoreEditValue(Value, true);
}

Variant TcxCustomEdit::EditingValue() {
  if (Focused() && !FIsEditValidated && FModifiedAfterEnter) return GetValueFromEditingText();
  return EditValue();
}

void TcxCustomEdit::Reset() { FDataBinding->RequestRevert(); }

void TcxCustomEdit::StoreEditValue(const Variant& AValue, bool) {
  if (FKeyboardAction && !DoEditing()) return;
  bool changed = false;
  if (ActiveProperties()->CanCompareEditValue()) {
    const bool comparable = (cxVariantIsNumberOrBcd(AValue) && cxVariantIsNumberOrBcd(FEditValue)) ||
                            VarType(AValue) == VarType(FEditValue) || (VarIsStr(AValue) && VarIsStr(FEditValue));
    changed = !(comparable && cxVariantsMatchStrict(AValue, FEditValue));
  }
  FEditValue = AValue;
  TcxObjectLinkScope link(this);
  // The new text fires the change of the inner edit, whose handler may free the editor.
  UpdateTextFromEditValue();
  if (!link.Alive()) return;
  if (FKeyboardAction)
    SetModifiedAfterEnter(true);
  else
    SetEditModified(false);
  if (changed) {
    NotifyEditValueChanged();
    if (link.Alive() && !ActiveProperties()->TracksEditValueChanges()) NotifyChange();
  }
}

void TcxCustomEdit::SetEditModified(bool Value) {
  FModified = Value;
  if (!Value) FModifiedAfterEnter = false;
}

void TcxCustomEdit::SetModifiedAfterEnter(bool Value) {
  FModifiedAfterEnter = Value;
  if (Value) {
    FModified = true;
    FIsEditValidated = false;
  }
}

void TcxCustomEdit::PushModifiedState() { FPrevModifiedList.push_back({FModified, FModifiedAfterEnter}); }

void TcxCustomEdit::PopModifiedState() {
  if (FPrevModifiedList.empty()) return;
  const TcxEditModifiedState state = FPrevModifiedList.back();
  FPrevModifiedList.pop_back();
  FModified = state.Modified;
  FModifiedAfterEnter = state.ModifiedAfterEnter;
}

void TcxCustomEdit::LockChangeEvents(bool ALock, bool AInvokeChangedOnUnlock) {
  FChangeEventsCatcher->Lock(ALock, AInvokeChangedOnUnlock);
}

void TcxCustomEdit::LockClick(bool ALock) {
  if (ALock)
    ++FClickLockCount;
  else if (FClickLockCount > 0)
    --FClickLockCount;
}

void TcxCustomEdit::LockEditValueChanging(bool ALock) {
  if (ALock)
    ++FEditValueChangingLockCount;
  else if (FEditValueChangingLockCount > 0)
    --FEditValueChangingLockCount;
}

// Each handler may free the editor (an owner that drops it once a value is
// typed or accepted): nothing of it is read after a handler that did.
void TcxCustomEdit::CallOnChangeHandlers() {
  if (FProperties->OnChange && !CallUserCode({this}, [&] { FProperties->OnChange(this); })) return;
  if (FRepositoryItem && FRepositoryItem->Properties()->OnChange) FRepositoryItem->Properties()->OnChange(this);
}

void TcxCustomEdit::FireValidate(Variant& ADisplayValue, String& AErrorText, bool& AError) {
  if (FProperties->OnValidate &&
      !CallUserCode({this}, [&] { FProperties->OnValidate(this, ADisplayValue, AErrorText, AError); }))
    return;
  if (FRepositoryItem && FRepositoryItem->Properties()->OnValidate)
    FRepositoryItem->Properties()->OnValidate(this, ADisplayValue, AErrorText, AError);
}

void TcxCustomEdit::CallOnEditValueChangedHandlers() {
  if (FProperties->OnEditValueChanged && !CallUserCode({this}, [&] { FProperties->OnEditValueChanged(this); }))
    return;
  if (FRepositoryItem && FRepositoryItem->Properties()->OnEditValueChanged)
    FRepositoryItem->Properties()->OnEditValueChanged(this);
}

void TcxCustomEdit::HandleContentChange() {
  if (Focused())
    SetModifiedAfterEnter(true);
  else if (!ActiveProperties()->IsChanging())
    FDataBinding->SetModified();
  NotifyChange();
}

void TcxCustomEdit::NotifyChange() {
  if (IsLoadingOrDestroying(this)) return;
  if (FProperties->OnChange || ActiveProperties()->OnChange) {
    if (FChangeEventsCatcher->IsLocked()) {
      FChangeEventsCatcher->OnChangeEvent = true;
    } else {
      TcxObjectLinkScope link(this);
      if (FIsInplace)
        CallHandlersAsModified(&TcxCustomEdit::CallOnChangeHandlers);
      else
        CallOnChangeHandlers();
      if (!link.Alive()) return;
    }
  }
  TcxCustomEditProperties* active = ActiveProperties();
  if (!active->TracksEditValueChanges() && !active->CanCompareEditValue()) NotifyEditValueChanged();
}

void TcxCustomEdit::NotifyEditValueChanged() {
  if (IsLoadingOrDestroying(this)) return;
  if (!FProperties->OnEditValueChanged && !ActiveProperties()->OnEditValueChanged) return;
  if (FChangeEventsCatcher->IsLocked()) {
    FChangeEventsCatcher->OnEditValueChangedEvent = true;
  } else if (FIsInplace) {
    CallHandlersAsModified(&TcxCustomEdit::CallOnEditValueChangedHandlers);
  } else {
    CallOnEditValueChangedHandlers();
  }
}

void TcxCustomEdit::CallHandlersAsModified(void (TcxCustomEdit::*AHandlers)()) {
  TcxObjectLinkScope link(this);
  PushModifiedState();
  TFinally pop{[&] {
    if (link.Alive()) PopModifiedState();
  }};
  SetEditModified(true);
  SetModifiedAfterEnter(true);
  (this->*AHandlers)();
}

bool TcxCustomEdit::CanModifyValue() {
  if (FIsInplace) return ActiveProperties()->IsEffectivelyModifiable();
  TcxCustomEditProperties* active = ActiveProperties();
  if (active->AssignedValues()->ReadOnly()) return !active->ReadOnly();
  IcxEditDefaultValuesProvider* provider = FDataBinding->IDefaultValuesProvider();
  return provider->DefaultCanModify() && provider->CanSetEditMode();
}

bool TcxCustomEdit::DoEditing() {
  if (!AllowsEditing()) return false;
  if (FDataBinding->Modified()) return true;
  if (!CanModifyValue()) return false;
  // The handler may free the editor (an owner that swaps it for another the
  // moment the user starts to edit): the answer is then False, so that no
  // caller edits on, and nothing of the editor is touched.
  TcxObjectLinkScope link(this);
  FEditModeSetting = true;
  TFinally reset{[&] {
    if (link.Alive()) FEditModeSetting = false;
  }};
  bool canEdit = true;
  if (FIsInplace) {
    LockEditValueChanging(true);
    TFinally unlock{[&] {
      if (link.Alive()) LockEditValueChanging(false);
    }};
    if (OnEditing) OnEditing(this, canEdit);
    return canEdit && link.Alive();
  }
  const bool editing = FDataBinding->Editing();
  if (OnEditing) OnEditing(this, canEdit);
  if (!canEdit || !link.Alive()) return false;
  if (editing) {
    FDataBinding->SetModified();
    return true;
  }
  LockEditValueChanging(true);
  TFinally unlock{[&] { LockEditValueChanging(false); }};
  return FDataBinding->EnterEditMode();
}

void TcxCustomEdit::CheckDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError) {
  TcxCustomEditProperties* active = ActiveProperties();
  if (active->UsesDisplayValue()) active->ValidateDisplayValue(ADisplayValue, AErrorText, this, AError);
}

String TcxCustomEdit::GetCurrentInnerEditText() { return GetInnerEditText(); }

// A handler that frees the editor ends the validation: the answer is then
// False, so that no caller goes on with the editor.
bool TcxCustomEdit::ValidateEdit(bool ARaiseExceptionOnError) {
  if (!FModifiedAfterEnter || FIsEditValidated || FLockValidate != 0) return true;
  TcxObjectLinkScope link(this);
  FIsEditValidating = true;
  TFinally done{[&] {
    if (link.Alive()) FIsEditValidating = false;
  }};
  Variant displayValue(GetInnerEditText());
  bool error = false;
  String errorText;
  CheckDisplayValue(displayValue, errorText, error);
  if (!link.Alive()) return false;
  // The corrected value goes into the inner edit also when the error is raised.
  auto correct = [&] {
    if (!link.Alive()) return;
    if (GetInnerEditText() != VarToStr(displayValue)) {
      SetInnerEditValue(displayValue);
      if (!link.Alive()) return;
      if (Visible()) {
        SelectAll();
        if (!IsEditClass()) RecalculateDisplayText();
      }
    }
  };
  if (error) {
    if (ARaiseExceptionOnError) {
      try {
        HandleValidationError(errorText, true);
      } catch (...) {
        correct();
        throw;
      }
    }
    correct();
    return false;
  }
  if (FKeyboardAction && !DoEditing()) return link.Alive();
  ApplyDisplayValuePreservingState(displayValue);
  if (!link.Alive()) return false;
  if (!FIsInplace && !Focused()) SetModifiedAfterEnter(false);
  FIsEditValidated = true;
  return true;
}

void TcxCustomEdit::HandleValidationError(const String& AErrorText, bool AAbort) {
  // The focus going elsewhere and coming back runs the handlers of both
  // controls, which may free the editor: the error is still reported.
  TcxObjectLinkScope link(this);
  if (!CanFocus()) {
    FIsEditValidated = true;
  } else if (Visible() && !Focused()) {
    FValidateErrorProcessing = true;
    TFinally reset{[&] {
      if (link.Alive()) FValidateErrorProcessing = false;
    }};
    if (InnerControl() && InnerControl()->CanFocus())
      InnerControl()->SetFocus();
    else
      SetFocus();
  }
  if (link.Alive()) {
    if (Visible()) SelectAll();
    if (ActiveProperties()->BeepOnError()) cxEditBeep();
  }
  if (!AErrorText.empty()) throw EcxEditValidationError(AErrorText);
  if (AAbort) throw EAbort(String());
}

void TcxCustomEdit::ApplyDisplayValuePreservingState(const Variant& AValue) {
  TcxObjectLinkScope link(this);
  PushModifiedState();
  TFinally pop{[&] {
    if (link.Alive()) PopModifiedState();
  }};
  ApplyDisplayValue(AValue);
}

void TcxCustomEdit::ConvertToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) {
  ActiveProperties()->PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
}

bool TcxCustomEdit::CanPostEditValue() {
  if (ComponentState().Contains(csDesigning)) return false;
  return FDataBinding->CanPostEditorValue();
}

bool TcxCustomEdit::PostEditValue() {
  if (CanPostEditValue()) {
    CommitEditValue(true);
    return true;
  }
  if (Focused() && DoEditing()) {
    TcxObjectLinkScope link(this);
    SetModifiedAfterEnter(true);
    FIsEditValidated = true;
    TFinally clear{[&] {
      if (link.Alive()) SetModifiedAfterEnter(false);
    }};
    CommitEditValue(false);
    return true;
  }
  return false;
}

void TcxCustomEdit::CommitEditValue(bool AValidateEdit) {
  TcxObjectLinkScope link(this);
  if (AValidateEdit) {
    const bool keyboardAction = FKeyboardAction;
    FKeyboardAction = false;
    TFinally restore{[&] {
      if (link.Alive()) FKeyboardAction = keyboardAction;
    }};
    if (!ValidateEdit(true)) return;
  }
  try {
    BeginPosting();
    TFinally end{[&] {
      if (link.Alive()) EndPosting();
    }};
    if (FIsInplace) {
      if (OnPostEditValue) OnPostEditValue(this);
      if (!link.Alive()) return;
      SetEditModified(false);
    } else if (FDataBinding->Modified()) {
      FDataBinding->SetStoredValue(EditValue());
    }
  } catch (...) {
    // A failed post is reported, in place too: the host must not take the
    // value as posted. The focus comes back so that the user can correct it.
    if (link.Alive()) HandleValidationError(String(), false);
    throw;
  }
}

void TcxCustomEdit::RevertEditValue() {
  if (!FModifiedAfterEnter || !ActiveProperties()->IsResetEditClass()) return;
  TcxObjectLinkScope link(this);
  LockChangeEvents(true);
  TFinally unlock{[&] {
    if (link.Alive()) LockChangeEvents(false);
  }};
  SetModifiedAfterEnter(false);
  IcxEditDefaultValuesProvider* provider = FDataBinding->IDefaultValuesProvider();
  SetInternalEditValue(provider->IsDataStorage() ? FDataBinding->StoredValue() : FPrevEditValue);
  if (!link.Alive()) return;
  SetEditModified(true);
  SelectAll();
  if (ActiveProperties()->ImmediatePost() && CanPostEditValue()) CommitEditValue(false);
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool TcxCustomEdit::HasDefaultButton() {
  TcxEditButtons* buttons = ActiveProperties()->Buttons();
  for (int i = 0; i < buttons->Count(); ++i)
    if (buttons->Items(i)->Visible() && buttons->Items(i)->Default()) return true;
  return false;
}

bool TcxCustomEdit::IsButtonClickShortCut(Word Key, TShiftState Shift) {
  return HasDefaultButton() && ShortCut(Key, Shift) == ActiveProperties()->ClickKey();
}

bool TcxCustomEdit::IsClearOrClickKey(Word Key, TShiftState Shift) {
  const TShortCut shortCut = ShortCut(Key, Shift);
  return shortCut == ActiveProperties()->ClearKey() || (HasDefaultButton() && shortCut == ActiveProperties()->ClickKey());
}

// A disabled default button keeps its key (nothing else is typed by it) but
// runs nothing, as a click on it runs nothing.
void TcxCustomEdit::ClickDefaultButton() {
  TcxEditButtons* buttons = ActiveProperties()->Buttons();
  for (int i = 0; i < buttons->Count(); ++i)
    if (buttons->Items(i)->Visible() && buttons->Items(i)->Default()) {
      if (buttons->Items(i)->Enabled()) FireButtonClick(i);
      return;
    }
}

// The click handler may free the editor (a button that swaps or closes what
// it belongs to): the repository item's handler then never runs.
void TcxCustomEdit::FireButtonClick(int AButtonIndex) {
  if (FProperties->OnButtonClick &&
      !CallUserCode({this}, [&] { FProperties->OnButtonClick(this, AButtonIndex); }))
    return;
  if (FRepositoryItem && FRepositoryItem->Properties()->OnButtonClick)
    FRepositoryItem->Properties()->OnButtonClick(this, AButtonIndex);
}

void TcxCustomEdit::FireAfterKeyDown(Word& Key, TShiftState Shift) {
  if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
}

// The own handler may end the editing the popup belonged to (a host that lends
// this editor takes it back and detaches the repository item): the repository
// item the close began with still hears of it, unless the handler freed it.
void TcxCustomEdit::FireClosePopup(TcxEditCloseUpReason AReason, TcxEditRepositoryItem* ARepositoryItem) {
  TObjectWatch repositoryAlive(ARepositoryItem);
  if (FProperties->OnClosePopup && !CallUserCode({this}, [&] { FProperties->OnClosePopup(this, AReason); })) return;
  if (repositoryAlive.Alive() && ARepositoryItem->Properties()->OnClosePopup)
    ARepositoryItem->Properties()->OnClosePopup(this, AReason);
}

void TcxCustomEdit::MarkModifiedAndClick() {
  SetModifiedAfterEnter(true);
  if (FClickLockCount == 0) Click();
}

bool TcxCustomEdit::InternalFocused() { return !(ActiveProperties()->DisplayDependsOnFocus() && !Focused()); }

bool TcxCustomEdit::AcceptsMouseWheel(TShiftState Shift) {
  return !FIsInplace || ActiveProperties()->UseMouseWheel() || Shift.Contains(ssCtrl);
}

bool TcxCustomEdit::CanProcessKeyDown(Word& Key, TShiftState Shift) {
  return FDataBinding->Modified() || !IsEditingKeyDown(Key, Shift) || DoEditing();
}

bool TcxCustomEdit::IsCharAcceptable(Char AChar) {
  IcxEditDefaultValuesProvider* provider = ActiveProperties()->IDefaultValuesProvider();
  return !(provider && !provider->IsValidChar(AChar) && !provider->IsOnSetTextAssigned());
}

bool TcxCustomEdit::CheckKeyPress(Char& Key) {
  if (Key >= 32 && !IsCharAcceptable(Key)) {
    Key = 0;
    cxEditBeep();
  } else if (!FDataBinding->Modified() && IsEditingChar(Key) && !DoEditing()) {
    Key = 0;
  }
  return Key != 0;
}

bool TcxCustomEdit::HasFormFocus() {
  if (Focused()) return true;
  TCustomForm* form = GetParentForm(this);
  return form && (form->ActiveControl() == this || (InnerControl() && form->ActiveControl() == InnerControl()));
}

void TcxCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
  FIsEditValueResetting = false;
  FIsEscapeDown = Key == VK_ESCAPE;
  TcxObjectLinkScope link(this);
  {
    TFinally reset{[&] {
      if (link.Alive()) FIsEscapeDown = false;
    }};
    if (!IsButtonClickShortCut(Key, Shift)) inherited::KeyDown(Key, Shift);
    if (Key == 0 || !link.Alive()) return;
    ProcessKeyDown(Key, Shift);
    if (!link.Alive()) return;
    if (Key != 0 && ShouldFireAfterKeyDown(Key, Shift)) FireAfterKeyDown(Key, Shift);
    if (!link.Alive()) return;
  }
  if (Key != 0)
    if (IcxSpellChecker* checker = EditSpellChecker()) checker->KeyDown(this, Key, Shift);
}

void TcxCustomEdit::ProcessKeyDown(Word& Key, TShiftState Shift) {
  if (Key == 0) return;
  TcxCustomEditProperties* active = ActiveProperties();
  const TShortCut shortCut = ShortCut(Key, Shift);
  TcxObjectLinkScope link(this);
  if (shortCut == active->ClearKey()) {
    LockChangeEvents(true);
    FKeyboardAction = true;
    {
      TFinally done{[&] {
        if (!link.Alive()) return;
        FKeyboardAction = false;
        LockChangeEvents(false);
      }};
      SetInternalEditValue(GetClearedValue());
      if (!link.Alive()) return;
      // The click the cleared value makes may have freed the repository item
      // whose settings these were: they are asked for again.
      if (ActiveProperties()->ImmediatePost() && CanPostEditValue()) CommitEditValue(false);
      if (!link.Alive()) return;
      FIsEditValidated = true;
    }
    Key = 0;
    return;
  }
  if (HasDefaultButton() && shortCut == active->ClickKey()) {
    // The character the key also typed must not reach the text.
    MSG message;
    PeekMessageW(&message, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    if (InnerControl() && InnerControl()->HandleAllocated())
      PeekMessageW(&message, InnerControl()->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    ClickDefaultButton();
    Key = 0;
    return;
  }
  const bool canProcess = CanProcessKeyDown(Key, Shift);
  if (!link.Alive()) {
    Key = 0;
    return;
  }
  // The editing handler may have freed the repository item whose settings
  // these were: they are asked for again.
  active = ActiveProperties();
  if (canProcess) {
    if (Key == VK_TAB) {
      if (Focused() && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && !active->WantsTabs()) {
        // Closing a popup on Tab runs its close handlers, and the after-key
        // handler is the user's: either may free the editor. The Tab still
        // takes the focus on, to the control that came after the editor
        // (found now, while the editor is there to count from), when that
        // control and its form are still there.
        TCustomForm* tabForm = GetParentForm(this);
        TWinControl* following = nullptr;
        if (tabForm)
          following = tabForm->FindNextControl(tabForm->ActiveControl() ? tabForm->ActiveControl() : this,
                                               !Shift.Contains(ssShift), true, false);
        TObjectWatch tabFormAlive(tabForm), followingAlive(following);
        const auto moveOnWithoutEditor = [&] {
          if (tabFormAlive.Alive() && followingAlive.Alive() && following->CanFocus()) following->SetFocus();
        };
        PrepareTabNavigation(Shift);
        if (!link.Alive()) {
          Key = 0;
          moveOnWithoutEditor();
          return;
        }
        FireAfterKeyDown(Key, Shift);
        if (Key == 0) return;
        if (!link.Alive()) {
          moveOnWithoutEditor();
          return;
        }
        Key = 0;
        if (TCustomForm* form = GetParentForm(this)) {
          TWinControl* current = form->ActiveControl() ? form->ActiveControl() : this;
          form->SelectNext(current, !Shift.Contains(ssShift), true);
        }
        // The exit handler of the focus going may have freed the editor.
        if (!link.Alive()) return;
        if (Focused() && InnerControl() && InnerControl()->CanFocus()) InnerControl()->SetFocus();
      }
      return;
    }
    if (Key == VK_RETURN && active->ValidateOnEnter()) {
      Key = 0;
      LockChangeEvents(true);
      TFinally unlock{[&] {
        if (link.Alive()) LockChangeEvents(false);
      }};
      if (ValidateEdit(true) && CanPostEditValue()) CommitEditValue(false);
      return;
    }
    if (Key == VK_ESCAPE && FModifiedAfterEnter &&
        (FDataBinding->IDefaultValuesProvider()->IsDataStorage() || active->IsResetEditClass())) {
      {
        LockChangeEvents(true);
        TFinally unlock{[&] {
          if (link.Alive()) LockChangeEvents(false);
        }};
        FDataBinding->RequestRevert();
        if (link.Alive()) SetEditModified(true);
      }
      if (!link.Alive()) return;
      FIsEditValueResetting = true;
      Key = 0;
      return;
    }
    if (HandlesNavigationKeys()) return;
    if (Key < VK_PRIOR || Key > VK_DOWN) return;
  }
  FireAfterKeyDown(Key, Shift);
  Key = 0;
}

void TcxCustomEdit::KeyPress(Char& Key) {
  if (FIsEditValueResetting && Key == 27) {
    FIsEditValueResetting = false;
    Key = 0;
    return;
  }
  TcxObjectLinkScope link(this);
  inherited::KeyPress(Key);
  if (!link.Alive()) Key = 0;
  if (Key == 0) return;
  ProcessKeyPress(Key);
  // Nothing is typed into an editor a handler freed meanwhile.
  if (!link.Alive()) {
    Key = 0;
    return;
  }
  if (IcxSpellChecker* checker = EditSpellChecker()) checker->KeyPress(this, Key);
}

void TcxCustomEdit::KeyUp(Word& Key, TShiftState Shift) {
  TcxObjectLinkScope link(this);
  inherited::KeyUp(Key, Shift);
  if (!link.Alive()) return;
  ProcessKeyUp(Key, Shift);
  // A key that posts (a check toggled on release) may have freed the editor.
  if (!link.Alive()) return;
  if (IcxSpellChecker* checker = EditSpellChecker()) checker->KeyUp(this, Key, Shift);
}

void TcxCustomEdit::Click() {
  if (ComponentState().Contains(csDestroying) || FClickLockCount > 0) return;
  if (ComponentState().Contains(csLoading) && !CanClickWhileLoading()) return;
  inherited::Click();
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------

// The enter and exit handlers, and the change handlers the refreshed text
// fires, may free the editor (a form that swaps it for another as the focus
// comes or goes): nothing of it runs on after them.
void TcxCustomEdit::DoEnter() {
  if (ComponentState().Contains(csDestroying)) return;
  TcxObjectLinkScope link(this);
  if (!FValidateErrorProcessing) HandleFocusEnter();
  if (!link.Alive()) return;
  if (HandleAllocated()) ShortRefreshContainer(false);
  if (IcxSpellChecker* checker = EditSpellChecker()) checker->CheckStart(InnerControl() ? InnerControl() : this);
}

void TcxCustomEdit::HandleFocusEnter() {
  TcxObjectLinkScope link(this);
  PushModifiedState();
  {
    TFinally pop{[&] {
      if (link.Alive()) PopModifiedState();
    }};
    inherited::DoEnter();
    if (!link.Alive()) return;
    if (RefreshesOnEnter()) FDataBinding->UpdateDisplayValue();
    if (!link.Alive()) return;
    if (ActiveProperties()->IsResetEditClass()) FPrevEditValue = EditValue();
    if (RefreshesOnEnter()) UpdateTextFromEditValue();
    if (!link.Alive()) return;
  }
  FModifiedAfterEnter = false;
}

void TcxCustomEdit::HandleFocusChanged() {
  // The new look asks the application's measure hook, which may free the editor.
  TcxObjectLinkScope link(this);
  RecalculateDisplayText();
  if (!link.Alive()) return;
  // A modal form closed with a result other than cancel takes the text as it is.
  auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
  if (form && form->FormState().Contains(fsModal) && !form->Visible() && form->ModalResult() != 0 &&
      form->ModalResult() != mrCancel)
    ValidateEdit(false);
}

void TcxCustomEdit::AfterFocusChange() {
  if (ComponentState().Contains(csDestroying) || FValidateErrorProcessing) return;
  const bool focused = Focused() && Application && Application->Active();
  if (focused == FFocused) return;
  FFocused = focused;
  TcxObjectLinkScope link(this);
  inherited::AfterFocusChange();
  if (link.Alive()) HandleFocusChanged();
}

void TcxCustomEdit::GetTabOrderList(TList* List) {
  inherited::GetTabOrderList(List);
  // The host is reached through its editor while one is shown on it.
  if (FIsInplace && Visible() && Parent()) List->Remove(Parent());
}

void TcxCustomEdit::CMEnter(TMessage& Message) {
  TcxObjectLinkScope link(this);
  DispatchInherited(TcxCustomEdit::StaticClass(), &Message);
  // The enter handler may have freed the editor.
  if (!link.Alive()) return;
  if (FInnerEdit && FDataBinding->CanModify() && !IsValueReadOnly()) FInnerEdit->SetInnerEditReadOnly(false);
}

void TcxCustomEdit::CMShowingChanged(TMessage& Message) {
  // A window shown paints its frame before the call returns, and a draw
  // handler there may free the editor.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomEdit::StaticClass(), &Message); })) return;
  if (Showing()) AlignInnerControl();
}

void TcxCustomEdit::UpdateInnerEditReadOnly() {
  if (FInnerEdit && !ComponentState().Contains(csDestroying)) FInnerEdit->SetInnerEditReadOnly(IsValueReadOnly());
}

void TcxCustomEdit::SetParent(TWinControl* AParent) {
  if (FIsJustCreated && AParent) {
    // The first parent: the display is brought up to date before the window exists.
    FIsJustCreated = false;
    TcxObjectLinkScope link(this);
    FDataBinding->UpdateNotConnectedDBEditDisplayValue();
    HandlePropertiesChanged(FProperties);
    if (!link.Alive()) return;
    FDataBinding->UpdateDisplayValue();
    if (!link.Alive()) return;
  }
  inherited::SetParent(AParent);
}

void TcxCustomEdit::DoExit() {
  TcxObjectLinkScope link(this);
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = false;
  TFinally restore{[&] {
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  if (IcxSpellChecker* checker = EditSpellChecker()) checker->CheckFinish();
  ValidateAndPostOnExit(true);
}

void TcxCustomEdit::ValidateAndPostOnExit(bool ACallExit) {
  if (ComponentState().Contains(csDestroying) || FValidateErrorProcessing) return;
  // A validation handler that moved the focus away left the editor in the
  // middle of its own validation: that validation finishes the value (and
  // reports its error, taking the focus back). Validating here too would ask
  // the handler again from inside itself, and refreshing the text would put
  // back the value the user is leaving. The user did leave: OnExit runs.
  if (FIsEditValidating) {
    if (ACallExit) inherited::DoExit();
    return;
  }
  TcxObjectLinkScope link(this);
  PushModifiedState();
  LockChangeEvents(true);
  try {
    if (ValidateEdit(true) && !FIsInplace && CanPostEditValue()) CommitEditValue(false);
  } catch (...) {
    if (link.Alive()) {
      LockChangeEvents(false);
      if (link.Alive()) PopModifiedState();
    }
    throw;
  }
  if (!link.Alive()) return;
  LockChangeEvents(false);
  if (!link.Alive()) return;
  if (RefreshesOnEnter()) FDataBinding->UpdateDisplayValue();
  if (!link.Alive()) return;
  RecalculateDisplayText();
  if (!link.Alive()) return;
  if (HandleAllocated()) ShortRefreshContainer(false);
  if (!link.Alive()) return;
  PopModifiedState();
  if (ACallExit) inherited::DoExit();
  if (link.Alive()) FModifiedAfterEnter = false;
}

// ---------------------------------------------------------------------------
// View info and buttons
// ---------------------------------------------------------------------------

TcxContainerViewInfoClass TcxCustomEdit::ContainerViewInfoClass() {
  return AskEditPropertiesClass(this, FProperties ? ActiveProperties() : nullptr,
                                [](TcxCustomEditProperties* AProperties) -> TcxContainerViewInfoClass {
                                  return AProperties->GetViewInfoClass();
                                });
}

TcxCustomEditViewData* TcxCustomEdit::CreateEditViewData() {
  auto* style = static_cast<TcxCustomEditStyle*>(CurrentStateStyle());
  TcxCustomEditViewData* data = ActiveProperties()->CreateViewData(style, FIsInplace);
  if (FIsInplace && FIsContentParamsInitialized) data->EditContentParams = ContentParams;
  const bool innerEditMissing = GetInnerEditClass() && !FInnerEdit;
  data->Edit = ComponentState().Contains(csDestroying) || innerEditMissing ? nullptr : this;
  data->WindowHandle = HandleAllocated() ? Handle() : nullptr;
  PrepareViewData(data);
  data->HasCapture = HandleAllocated() && GetCapture() == Handle();
  data->CaptureButtonIndex = FCaptureButtonVisibleIndex;
  data->VisibleBounds = GetVisibleBounds();
  return data;
}

void TcxCustomEdit::PrepareViewData(TcxCustomEditViewData* AViewData) {
  AViewData->Enabled = Enabled();
  AViewData->Focused = Focused();
  if (HScrollBar() && IsHScrollBarVisible()) AViewData->HScrollBar = HScrollBar();
  AViewData->InnerEdit = FInnerEdit;
  AViewData->IsDesigning = ComponentState().Contains(csDesigning);
  AViewData->OnGetDefaultButtonWidth = OnGetDefaultButtonWidth;
  if (VScrollBar() && IsVScrollBarVisible()) AViewData->VScrollBar = VScrollBar();
}

bool TcxCustomEdit::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) {
  if (!FProperties) return inherited::UpdateStateAt(AMousePos, AButton, AShift);
  // A press whose focus did not come (the editor it would leave refused its
  // text) ends with the control's own handling of it: it presses no button
  // either, so that its release runs nothing the user could not reach.
  if (FLeftPressing && AButton == cxmbLeft && !AShift.Contains(ssDouble) &&
      CanFocusOnClickAt(AMousePos.X, AMousePos.Y) && !Focused() && !MayKeepMouseUnfocused()) {
    AButton = cxmbNone;
    AShift.Exclude(ssLeft);
  }
  // What the pointer changes is repainted part by part against a copy of the
  // view info (no flicker while hovering over buttons); any other refresh
  // repaints the whole editor.
  return UpdateStateAt(AMousePos, AButton, AShift, FMouseRefresh && HandleAllocated());
}

bool TcxCustomEdit::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift,
                                  bool AKeepCopy) {
  if (!HandleAllocated() || GetCapture() != Handle()) FCaptureButtonVisibleIndex = -1;
  FStateButton = AButton;
  FStateShift = AShift;
  TObjectPtr<TcxCustomEditViewInfo> copy;
  if (AKeepCopy) {
    copy.reset(static_cast<TcxCustomEditViewInfo*>(ContainerViewInfoClass().Create()));
    copy->Assign(EditViewInfo());
    copy->HasBackground = EditViewInfo()->HasBackground;
  }
  const TShiftState noHotTrack{ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble};
  const bool hotTrack = (AShift * noHotTrack).Empty() && CurrentStateStyle()->HotTrack();
  TObjectWatch guard(this);
  RecalcViewInfo(AMousePos, hotTrack);
  if (!guard.Alive()) return true;
  const TRect innerRect = IsEditClass() && InnerControl() ? InnerControl()->BoundsRect() : TRect();
  const bool repainted = HandleAllocated() && EditViewInfo()->Repaint(Handle(), innerRect, copy.get());
  if (repainted || !copy) {
    // The automatic size's OnResize may free the editor.
    AlignInnerControl();
    if (!guard.Alive()) return true;
    RecalcViewInfo(AMousePos, hotTrack);
    if (!guard.Alive()) return true;
    ApplyStyleToInnerControl();
    ApplyWindowRegion();
  }
  if (EditViewInfo()->ContainerState.Contains(csHotTrack) && HandleAllocated())
    cxStartMouseTracking(this, TRect(0, 0, Width(), TControl::Height()), this);
  return true;
}

void TcxCustomEdit::RecalcViewInfo(const TPoint& AMousePos, bool AHotTrack) {
  inherited::RecalcViewInfo(AMousePos, AHotTrack);
  // The container calculates once before the editor's parts exist.
  if (!FProperties) return;
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  viewInfo->Edit = this;
  viewInfo->RememberButtonStates();
  TObjectPtr<TcxCustomEditViewData> data(CreateEditViewData());
  // The calculation may ask a measure handler of the application, which may
  // free the editor and this view info with it.
  TObjectWatch guard(this);
  data->Calculate(TRect(0, 0, Width(), TControl::Height()), AMousePos, FStateButton, FStateShift, viewInfo,
                  FStateButton != cxmbNone);
  if (!guard.Alive() || data->Abandoned() || !viewInfo->ButtonStatesChanged()) return;
  // A released button; clicked when the pointer is still over it. An editor
  // hidden while the button was held (a host that ended the editing) keeps
  // the mouse until the release, but shows no button to click. The button is
  // the one held, wherever it now is in the row: code may have hidden or
  // shown another one meanwhile.
  const int lastPressed = viewInfo->LastPressedButtonIndex;
  if (lastPressed >= 0 && viewInfo->ButtonCount() > 0) {
    const bool click = viewInfo->VisibleIndexOf(lastPressed) == viewInfo->SelectedButton &&
                       viewInfo->SelectedButton >= 0 && Showing();
    HandleButtonUp(lastPressed);
    if (guard.Alive() && click) FireButtonClick(lastPressed);
  }
  if (!guard.Alive()) return;
  if (viewInfo->PressedButton >= 0 && lastPressed < 0)
    HandleButtonDown(viewInfo->ButtonsInfo[viewInfo->PressedButton]->ButtonIndex);
}

void TcxCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The double-click handler, or a pressed button's handlers (a spin step's
  // change), may free the editor.
  TcxObjectLinkScope link(this);
  if (Button == mbLeft && FDblClickTimer->Enabled()) {
    FDblClickTimer->SetEnabled(false);
    if (ButtonIndexAt(TPoint(X, Y)) < 0) DblClick();
    if (!link.Alive()) return;
  }
  {
    FLeftPressing = Button == mbLeft;
    TFinally pressed{[&] {
      if (link.Alive()) FLeftPressing = false;
    }};
    inherited::MouseDown(Button, Shift, X, Y);
  }
  if (!link.Alive()) return;
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  if (Button == mbLeft && HandleAllocated() && GetCapture() == Handle() && viewInfo->PressedButton >= 0 &&
      viewInfo->ButtonsInfo[viewInfo->PressedButton]->Data.State == ebsPressed)
    FCaptureButtonVisibleIndex = viewInfo->PressedButton;
}

void TcxCustomEdit::DblClick() {
  TPoint p;
  GetCursorPos(reinterpret_cast<POINT*>(&p));
  if (HandleAllocated()) ::ScreenToClient(Handle(), reinterpret_cast<POINT*>(&p));
  if (ButtonIndexAt(p) < 0) {
    inherited::DblClick();
    return;
  }
  // Rapid clicks on a button all count: the second press of a double click
  // presses the button again and clicks. The press runs the button's
  // handlers (a spin step's change), which may free the editor.
  TcxObjectLinkScope link(this);
  if (HandleAllocated()) {
    TShiftState shift = cxGetCurrentShiftState();
    shift.Include(ssLeft);
    cxForwardMouseMessage(this, WM_LBUTTONDOWN, shift, p);
  }
  if (link.Alive()) Click();
}

int TcxCustomEdit::ButtonIndexAt(const TPoint& APoint) const {
  const TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  for (int i = 0; i < viewInfo->ButtonCount(); ++i) {
    const TRect& r = viewInfo->ButtonsInfo[i]->Bounds;
    if (APoint.X >= r.Left && APoint.X < r.Right && APoint.Y >= r.Top && APoint.Y < r.Bottom) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Accelerators, hints, clipboard messages, transparency
// ---------------------------------------------------------------------------

void TcxCustomEdit::CMDialogChar(TWMKey& Message) {
  // Every control of the form hears the character, hidden and disabled ones
  // too (a page not shown): only buttons the user can reach answer it.
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  for (int i = 0; CanFocus() && i < viewInfo->ButtonCount(); ++i) {
    const TcxEditButtonViewInfo* button = viewInfo->ButtonsInfo[i];
    if (button->Data.State != ebsDisabled && IsAccel(Message.CharCode, button->Data.Caption)) {
      FireButtonClick(button->ButtonIndex);
      Message.Result = 1;
      return;
    }
  }
  DispatchInherited(TcxCustomEdit::StaticClass(), &Message);
}

void TcxCustomEdit::CMHintShow(TCMHintShow& Message) {
  THintInfo* info = Message.HintInfo;
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  const int index = viewInfo->HitTestButton(info->CursorPos);
  if (index == -2) {
    Message.Result = -1;
    return;
  }
  String text;
  if (index >= 0) text = GetShortHint(viewInfo->ButtonsInfo[index]->Data.Hint);
  if (text.empty() && ShowHint()) text = GetShortHint(Hint());
  info->HintStr = text;
  info->CursorRect = viewInfo->GetPartBounds(index);
  Message.Result = 0;
}

void TcxCustomEdit::WMCopy(TMessage&) { CopyToClipboard(); }

// A cut or a paste changes the text, whose change handler may free the
// editor: the flag goes back only on an editor that is still there.
void TcxCustomEdit::WMCut(TMessage&) {
  TcxObjectLinkScope link(this);
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = true;
  TFinally restore{[&] {
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  if (IsValueReadOnly() || !FDataBinding->IsDataAvailable())
    CopyToClipboard();
  else
    CutToClipboard();
}

void TcxCustomEdit::WMPaste(TMessage&) {
  if (IsValueReadOnly() || !FDataBinding->IsDataAvailable()) return;
  TcxObjectLinkScope link(this);
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = true;
  TFinally restore{[&] {
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  PasteFromClipboard();
}

void TcxCustomEdit::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The anchors keep an automatically sized editor's edge where the designer
  // left it, whatever width the stored value gives it on loading.
  Filer->DefineProperty(
      L"AnchorX", [this](TReader* Reader) { ReadAnchorX(Reader); }, [this](TWriter* Writer) { WriteAnchorX(Writer); },
      UsesHorzAutoSizeAnchor());
  Filer->DefineProperty(
      L"AnchorY", [this](TReader* Reader) { ReadAnchorY(Reader); }, [this](TWriter* Writer) { WriteAnchorY(Writer); },
      UsesVertAutoSizeAnchor());
}

void TcxCustomEdit::ReadAnchorX(TReader* Reader) {
  FAnchorX = Reader->ReadInteger();
  AlignInnerControl();
}

void TcxCustomEdit::WriteAnchorX(TWriter* Writer) {
  StoreAutoSizeAnchor();
  Writer->WriteInteger(FAnchorX);
}

void TcxCustomEdit::ReadAnchorY(TReader* Reader) {
  FAnchorY = Reader->ReadInteger();
  AlignInnerControl();
}

void TcxCustomEdit::WriteAnchorY(TWriter* Writer) {
  StoreAutoSizeAnchor();
  Writer->WriteInteger(FAnchorY);
}

bool TcxCustomEdit::IsChildWindow(HWND AWnd) { return cxIsWindowInsideControl(this, AWnd); }

void TcxCustomEdit::RefreshHotStateAtCursor() {
  if (!HandleAllocated() || !FProperties) return;
  TPoint p;
  GetCursorPos(reinterpret_cast<POINT*>(&p));
  ::ScreenToClient(Handle(), reinterpret_cast<POINT*>(&p));
  FStateButton = cxmbNone;
  FStateShift = KeyboardStateToShiftState();
  RecalcViewInfo(p, true);
}

void TcxCustomEdit::FocusInnerControl() {
  if (FInnerEdit)
    FInnerEdit->SafeSetFocus();
  else
    inherited::FocusInnerControl();
}

// A kind's own view data decides whether it draws natively (a group box does
// in the Office 2003 look too); before its properties exist, the editors' rule.
bool TcxCustomEdit::IsNativeStyleActive() {
  if (!FProperties) return TcxCustomEditViewData::IsNativeStyle(Style()->LookAndFeel());
  TObjectPtr<TcxCustomEditViewData> data(ActiveProperties()->CreateViewData(Style(), FIsInplace));
  return data->NativeStyle;
}

TcxEditStateColorKind TcxCustomEdit::GetPainterState() {
  const TcxEditStateColorKind kind = inherited::GetPainterState();
  return kind != esckDisabled && FProperties && IsValueReadOnly() ? esckReadOnly : kind;
}

bool TcxCustomEdit::CalcBorderExtents(TRect& AExtents) {
  // The editor's own layout decides its border; before the first layout the
  // container's style does.
  const TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  if (!FProperties || viewInfo->ShadowRect.IsEmpty()) return inherited::CalcBorderExtents(AExtents);
  const TRect& b = viewInfo->Bounds;
  const TRect& r = viewInfo->ShadowRect;
  AExtents = TRect(r.Left - b.Left, r.Top - b.Top, b.Right - r.Right, b.Bottom - r.Bottom);
  return viewInfo->Shadow;
}

bool TcxCustomEdit::InnerControlFallbackHandler(TMessage& Message) {
  if (inherited::InnerControlFallbackHandler(Message)) return true;
  const bool innerClipboard = FInnerEdit && FInnerEdit->CanProcessClipboardMessages();
  switch (Message.Msg) {
    // The editing handler asked first, and the change handlers of the new
    // text, may free the editor: nothing of it is touched afterwards.
    case WM_CUT: {
      if (innerClipboard) return false;
      TcxObjectLinkScope link(this);
      const bool keyboardAction = FKeyboardAction;
      FKeyboardAction = true;
      TFinally restore{[&] {
        if (link.Alive()) FKeyboardAction = keyboardAction;
      }};
      const bool editing = DoEditing();
      if (!link.Alive()) return true;
      if (editing)
        CutToClipboard();
      else
        CopyToClipboard();
      return true;
    }
    case WM_PASTE: {
      if (innerClipboard) return false;
      TcxObjectLinkScope link(this);
      if (DoEditing()) {
        const bool keyboardAction = FKeyboardAction;
        FKeyboardAction = true;
        TFinally restore{[&] {
          if (link.Alive()) FKeyboardAction = keyboardAction;
        }};
        PasteFromClipboard();
      }
      return true;
    }
    case WM_CLEAR:
      FDataBinding->EnterEditMode();
      return false;
    case WM_CONTEXTMENU: {
      if (!HandleAllocated()) return false;
      TObjectWatch guard(this);
      if (CanFocus()) SetFocus();
      if (!guard.Alive()) return true;
      Message.Result = SendMessageW(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), Message.LParam);
      return true;
    }
  }
  return false;
}

void TcxCustomEdit::DefaultHandler(void* Message) {
  // The editor's menu is its own: a context menu request it did not show
  // goes no further up to the parent.
  if (static_cast<TMessage*>(Message)->Msg == WM_CONTEXTMENU) return;
  inherited::DefaultHandler(Message);
}

void TcxCustomEdit::DoContextPopup(TPoint MousePos, bool& Handled) {
  // A registered checker offers its suggestions instead of the editor's menu.
  if (IcxSpellChecker* checker = EditSpellChecker())
    if (checker->QueryPopup(this, MousePos)) {
      Handled = true;
      return;
    }
  inherited::DoContextPopup(MousePos, Handled);
}

bool TcxCustomEdit::NeedsCopyPainting() {
  return ControlState().Contains(csPaintCopy) && FDataBinding->IDefaultValuesProvider()->IsDataStorage();
}

void TcxCustomEdit::PaintStoredValueCopy() {
  ClipCanvasToWindowRegion();
  TObjectPtr<TcxCustomEditViewInfo> viewInfo(static_cast<TcxCustomEditViewInfo*>(ContainerViewInfoClass().Create()));
  viewInfo->Edit = this;
  TObjectPtr<TcxCustomEditViewData> data(CreateEditViewData());
  data->EditValueToDrawValue(Canvas(), FDataBinding->StoredValue(), viewInfo.get());
  const TRect bounds(0, 0, Width(), TControl::Height());
  data->Calculate(bounds, TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(), false);
  // A measure hook that freed the editor ended the calculation.
  if (data->Abandoned()) return;
  viewInfo->Paint(Canvas());
  Canvas()->ExcludeClipRect(bounds);
}

void TcxCustomEdit::Paint() {
  if (NeedsCopyPainting())
    PaintStoredValueCopy();
  else
    inherited::Paint();
}

void TcxCustomEdit::SetTransparent(bool Value) {
  FTransparent = Value;
  TControlStyle style = ControlStyle();
  if (Value)
    style.Exclude(csOpaque);
  else
    style.Include(csOpaque);
  SetControlStyle(style);
  if (HandleAllocated()) ShortRefreshContainer(false);
}

void TcxCustomEdit::SetAutoSize(bool Value) {
  if (FAutoSize == Value || FIsInplace) return;
  FAutoSize = Value;
  HandleAutoSizeChanged();
  if (!Value) return;
  TObjectWatch alive(this);
  if (!HandleAllocated() && !FHandleAllocating && cxIsHandleObtainable(this) && !MakeAutoSizedWindow()) return;
  AlignInnerControl();
  if (alive && HandleAllocated()) ShortRefreshContainer(false);
}

bool TcxCustomEdit::AutoWidthOnly() {
  if (!AutoSizeEnabled() || AllowsAutoHeight()) return false;
  const TAlign align = Align();
  return AllowsAutoWidth() && (align == alNone || align == alLeft || align == alRight);
}

void TcxCustomEdit::FillSizeProperties(TcxEditSizeProperties& AEditSizeProperties) {
  AEditSizeProperties = TcxEditSizeProperties();
  if (AutoWidthOnly()) {
    AEditSizeProperties.MaxLineCount = 1;
    AEditSizeProperties.Width = 2147483647;
  } else {
    AEditSizeProperties.Width = Width();
  }
}

bool TcxCustomEdit::CalculateAutoSize(int& AWidth, int& AHeight) {
  if (!AutoSizeEnabled()) return true;
  const TAlign align = Align();
  const bool autoWidth = AllowsAutoWidth() && (align == alNone || align == alLeft || align == alRight);
  const bool heightFree = align == alNone || align == alTop || align == alBottom;
  if (!autoWidth && !heightFree) return true;
  TcxEditSizeProperties size;
  FillSizeProperties(size);
  // Measured as the editor lays itself out (its caption, frame, scroll bars
  // and size constraints count), in the normal state: the editor keeps its
  // size while it is hot, focused or disabled. The shared canvas gets its own
  // font back: other measurements share it.
  TObjectPtr<TcxCustomEditViewData> data(ActiveProperties()->CreateViewData(Style(), false));
  if (!(GetInnerEditClass() && !FInnerEdit)) data->Edit = this;
  PrepareViewData(data.get());
  data->Enabled = true;
  data->Focused = false;
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return true;   // the graphics module has shut down
  TObjectPtr<TFont> sharedFont(Make<TFont>());
  sharedFont->Assign(canvas->Font());
  TFinally restore{[&] { canvas->Font()->Assign(sharedFont.get()); }};
  const TSize wanted = data->GetEditSize(canvas, EditValue(), size);
  // A measure hook that freed the editor or its repository item ended the measuring.
  if (data->Abandoned()) return false;
  if (autoWidth) AWidth = wanted.cx;
  if (heightFree) AHeight = wanted.cy;
  return true;
}

bool TcxCustomEdit::CanResize(int& NewWidth, int& NewHeight) {
  // The handler asked may free the editor: nothing is left to measure.
  TObjectWatch self(this);
  if (!inherited::CanResize(NewWidth, NewHeight) || !self.Alive()) return false;
  const TComponentStateSet state = ComponentState();
  // While applying, the size asked for is the automatic one already; while
  // the editor's parts are being made there is nothing to measure yet.
  if (!FProperties || FIsCreating || FAutoSizing || state.Contains(csLoading) || state.Contains(csDestroying))
    return true;
  return CalculateAutoSize(NewWidth, NewHeight);
}

void TcxCustomEdit::StoreAutoSizeAnchor() {
  const TComponentStateSet state = ComponentState();
  // A loaded anchor holds until the first size after loading applied it.
  if (state.Contains(csLoading) || state.Contains(csReading) || !FProperties || FIsFirstSetSize) return;
  TcxEditAlignment* alignment = ActiveProperties()->Alignment();
  if (UsesHorzAutoSizeAnchor())
    FAnchorX = EditAnchorEdge(Left(), alignment->Horz() == taCenter ? HalfUpForEditAnchor(Width()) : Width());
  if (UsesVertAutoSizeAnchor())
    FAnchorY = EditAnchorEdge(Top(), alignment->Vert() == taVCenter ? HalfUpForEditAnchor(TControl::Height())
                                                                     : TControl::Height());
}

void TcxCustomEdit::AlignInnerControl() {
  if (!HandleAllocated() || ComponentState().Contains(csDestroying) || !FProperties || FAutoSizing) return;
  TSize size(Width(), TControl::Height());
  if (!CalculateAutoSize(size.cx, size.cy)) return;
  int left = Left();
  int top = Top();
  const bool firstSize = FIsFirstSetSize;
  FIsFirstSetSize = false;
  if (UsesAutoSizeAnchor() && AutoWidthOnly()) {
    if (!firstSize) StoreAutoSizeAnchor();
    TcxEditAlignment* alignment = ActiveProperties()->Alignment();
    if (UsesHorzAutoSizeAnchor() && FAnchorX != 2147483647)
      left = EditAnchorEdge(FAnchorX, -(alignment->Horz() == taCenter ? HalfUpForEditAnchor(size.cx) : size.cx));
    if (UsesVertAutoSizeAnchor() && FAnchorY != 2147483647)
      top = EditAnchorEdge(FAnchorY, -(alignment->Vert() == taVCenter ? HalfUpForEditAnchor(size.cy) : size.cy));
  }
  if (left != Left() || top != Top() || size.cx != Width() || size.cy != TControl::Height()) {
    // The size's handlers may free the editor.
    TObjectWatch self(this);
    FAutoSizing = true;
    TFinally done{[&] {
      if (self.Alive()) FAutoSizing = false;
    }};
    SetBounds(left, top, size.cx, size.cy);
    if (!self.Alive()) return;
  }
  PositionInnerEdit();
}

void TcxCustomEdit::PositionInnerEdit() {
  if (!FInnerEdit) return;
  TWinControl* control = FInnerEdit->GetControl();
  const TRect& r = ViewInfo()->ClientRect;
  if (control->BoundsRect() == r) return;
  ++FRefreshLockCount;
  TFinally unlock{[&] { --FRefreshLockCount; }};
  control->SetBoundsRect(r);
}

// The window of an automatically sized editor, which takes its size as it is
// made. That first size is an OnResize, whose handler may free the editor:
// false then (the platform's abort of the freed window's creation ends here).
bool TcxCustomEdit::MakeAutoSizedWindow() {
  TObjectWatch alive(this);
  FHandleAllocating = true;
  TFinally done{[&] {
    if (alive) FHandleAllocating = false;
  }};
  return AliveAfter(alive, [&] { HandleNeeded(); });
}

int TcxCustomEdit::EditHeight() {
  // An automatically sized editor takes its size when its window is made:
  // the window comes first, so that the height read is that size.
  const TComponentStateSet state = ComponentState();
  if (!HandleAllocated() && !FHandleAllocating && !FIsCreating && FProperties && AutoSizeEnabled() &&
      !state.Contains(csLoading) && !state.Contains(csDestroying) && cxIsHandleObtainable(this)) {
    // A freed editor has no height.
    if (!MakeAutoSizedWindow()) return 0;
  }
  return TControl::Height();
}

// ---------------------------------------------------------------------------
// In place
// ---------------------------------------------------------------------------

void TcxCustomEdit::Activate(TcxCustomEditData*& AEditData) {
  if (!AEditData && GetEditDataClass()) AEditData = GetEditDataClass().Create(this);
  FEditData = AEditData;
  if (FEditData && FEditData->Cleared()) {
    InitializeEditData();
    FEditData->SetCleared(false);
  }
  // Showing lays the editor out (its OnResize, the measure hook), and the
  // focus and the text shown run the enter and change handlers: each may
  // free the editor.
  TcxObjectLinkScope link(this);
  SetVisible(true);
  if (!link.Alive()) return;
  if (HandleAllocated() && CanFocus()) {
    SetFocus();
    if (!link.Alive()) return;
    if (ActiveProperties()->AutoSelect()) SelectAll();
  }
  UpdateTextFromEditValue();
  if (!link.Alive()) return;
  SetEditModified(false);
  InplaceParams.MultiRowParent = true;
}

void TcxCustomEdit::ActivateByKey(Char AKey, TcxCustomEditData*& AEditData) {
  // The key typed into the editor may fire a change handler that frees it.
  TcxObjectLinkScope link(this);
  HookInnerEditWindow();
  TFinally unhook{[&] {
    if (link.Alive()) UnhookInnerEditWindow();
  }};
  Activate(AEditData);
  if (link.Alive() && ForwardsActivationKey(AKey) && HandleAllocated()) SendMessageW(Handle(), WM_CHAR, AKey, 0);
}

void TcxCustomEdit::HookInnerEditWindow() {
  if (!FInnerEdit || FObjectInstance) return;
  TWinControl* control = FInnerEdit->GetControl();
  if (!control->HandleAllocated()) {
    if (!cxIsHandleObtainable(control)) return;
    control->HandleNeeded();
  }
  FObjectInstance = MakeObjectInstance(TWndMethod::Bind<&TcxCustomEdit::InnerEditWindowProc>(this));
  FInnerEditDefWindowProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      control->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FObjectInstance)));
}

void TcxCustomEdit::UnhookInnerEditWindow() {
  if (!FObjectInstance) return;
  if (FInnerEdit && FInnerEdit->GetControl()->HandleAllocated())
    SetWindowLongPtrW(FInnerEdit->GetControl()->Handle(), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(FInnerEditDefWindowProc));
  FreeObjectInstance(FObjectInstance);
  FObjectInstance = nullptr;
  FInnerEditDefWindowProc = nullptr;
}

void TcxCustomEdit::InnerEditWindowProc(TMessage& Message) {
  HWND wnd = FInnerEdit && FInnerEdit->GetControl()->HandleAllocated() ? FInnerEdit->GetControl()->Handle() : nullptr;
  Message.Result = CallWindowProcW(FInnerEditDefWindowProc, wnd, Message.Msg, Message.WParam, Message.LParam);
}

void TcxCustomEdit::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
  TcxObjectLinkScope link(this);
  Activate(AEditData);
  if (!link.Alive() || !HandleAllocated()) return;
  POINT p{X, Y};
  if (Parent() && Parent()->HandleAllocated()) MapWindowPoints(Parent()->Handle(), Handle(), &p, 1);
  const TPoint point(p.x, p.y);
  // The press may run handlers that free the editor, or the host it was lent
  // to, whose window took the editor's with it: nothing asks for a new one.
  if (Shift.Contains(ssLeft)) {
    cxForwardMouseMessage(this, WM_MOUSEMOVE, TShiftState(), point);
    if (!link.Alive() || !HandleAllocated()) return;
    cxForwardMouseMessage(this, WM_LBUTTONDOWN, Shift, point);
    if (!link.Alive() || !HandleAllocated()) return;
    if (GetCapture() == WindowHandle() && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) ReleaseCapture();
  } else {
    cxForwardMouseMessage(this, WM_LBUTTONUP, Shift, point);
    if (!link.Alive()) return;
  }
  FDblClickTimer->SetEnabled(true);
}

bool TcxCustomEdit::Deactivate() {
  FDblClickTimer->SetEnabled(false);
  // The validation handler, and the change handlers of the refreshed text,
  // may free the editor: it is then no valid editor to leave.
  TcxObjectLinkScope link(this);
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = false;
  TFinally restore{[&] {
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  const bool valid = ValidateEdit(true);
  if (valid && link.Alive()) {
    UpdateTextFromEditValue();
    if (!link.Alive()) return false;
    FIsEditValidated = true;
  }
  return valid && link.Alive();
}

BEGIN_CLASS(TcxCustomEdit, TcxContainer, (ConstructWith<TcxCustomEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.Message<&TcxCustomEdit::CMDialogChar>(CM_DIALOGCHAR);
  b.Message<&TcxCustomEdit::CMHintShow>(CM_HINTSHOW);
  b.Message<&TcxCustomEdit::WMCopy>(WM_COPY);
  b.Message<&TcxCustomEdit::WMCut>(WM_CUT);
  b.Message<&TcxCustomEdit::WMPaste>(WM_PASTE);
  b.Message<&TcxCustomEdit::CMEnter>(CM_ENTER);
  b.Message<&TcxCustomEdit::CMShowingChanged>(CM_SHOWINGCHANGED);
  b.Prop(L"Height", &TcxCustomEdit::EditHeight, &TControl::SetHeight).Stored = [](TObject* o) {
    return static_cast<TcxCustomEdit*>(o)->IsHeightStored();
  };
  // The editor keeps its own automatic-size switch (on for standalone
  // editors) and paints its own background, not the parent's, unless its kind
  // prefers the parent's colour (those publish their own default).
  DefaultValue(b.DeclareProp(L"AutoSize", &TcxCustomEdit::AutoSize, &TcxCustomEdit::SetAutoSize), true);
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), false);
  b.Publish(L"Width").Stored = [](TObject* o) { return static_cast<TcxCustomEdit*>(o)->IsWidthStored(); };
  b.DeclareProp(L"EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValue).Stored = [](TObject* o) {
    return static_cast<TcxCustomEdit*>(o)->EditValueNeedsStoring();
  };
  b.DeclareProp(L"Properties", &TcxCustomEdit::Properties, &TcxCustomEdit::SetProperties);
  b.DeclareProp(L"RepositoryItem", &TcxCustomEdit::RepositoryItem, &TcxCustomEdit::SetRepositoryItem);
  b.DeclareProp(L"Style", &TcxCustomEdit::Style, &TcxCustomEdit::SetEditStyle);
  b.DeclareProp(L"StyleDisabled", &TcxCustomEdit::StyleDisabled, &TcxCustomEdit::SetStyleDisabled);
  b.DeclareProp(L"StyleFocused", &TcxCustomEdit::StyleFocused, &TcxCustomEdit::SetStyleFocused);
  b.DeclareProp(L"StyleHot", &TcxCustomEdit::StyleHot, &TcxCustomEdit::SetStyleHot);
  b.DeclareField(L"OnEditing", &TcxCustomEdit::OnEditing);
  b.DeclareField(L"OnPostEditValue", &TcxCustomEdit::OnPostEditValue);
  b.DeclareField(L"OnAfterKeyDown", &TcxCustomEdit::OnAfterKeyDown);
  b.DeclareField(L"PropertiesEvents", &TcxCustomEdit::PropertiesEvents);
END_CLASS

// ---------------------------------------------------------------------------
// TcxInplaceEditList
// ---------------------------------------------------------------------------

namespace {

std::vector<TcxInplaceEditList*>& EditLists() {
  static std::vector<TcxInplaceEditList*> lists;
  return lists;
}

void DisconnectFromEditLists(TcxCustomEditProperties* AProperties) {
  for (TcxInplaceEditList* list : EditLists()) list->DisconnectProperties(AProperties);
}

}  // namespace

TcxInplaceEditList::TcxInplaceEditList(TComponent* AEditorOwner) : FEditorOwner(AEditorOwner) {
  EditLists().push_back(this);
}

TcxInplaceEditList::~TcxInplaceEditList() {
  auto& lists = EditLists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  DropFreed();
  while (!FItems.empty()) RemoveAt(0);
}

TcxCustomEdit* TcxInplaceEditList::CreateEdit(TcxCustomEditPropertiesClass APropertiesClass) {
  TcxCustomEditProperties* sample = APropertiesClass.Create(nullptr);
  const TcxCustomEditClass editClass = sample->GetContainerClass();
  TObject::Free(sample);
  TcxCustomEdit* edit = editClass.Create(FEditorOwner, true);
  edit->SetVisible(false);
  return edit;
}

void TcxInplaceEditList::DropFreed() {
  std::erase_if(FItems, [](const TcxEditListItem& AItem) { return !AItem.Alive->Alive(); });
}

void TcxInplaceEditList::Add(TcxCustomEdit* AEdit, TcxCustomEditProperties* AProperties) {
  FItems.push_back({AEdit, AProperties, std::make_unique<TObjectWatch>(AEdit)});
}

int TcxInplaceEditList::Count() {
  DropFreed();
  return static_cast<int>(FItems.size());
}

// An entry without a properties object is an editor handed out by class (a filter row's):
// no properties object (a null one) finds, claims or frees it.
TcxCustomEdit* TcxInplaceEditList::FindEdit(TcxCustomEditProperties* AProperties) {
  if (!AProperties) return nullptr;
  DropFreed();
  for (TcxEditListItem& item : FItems)
    if (item.Properties == AProperties) return item.Edit;
  for (TcxEditListItem& item : FItems)
    if (!item.Properties && item.Edit->Properties()->ClassType() == AProperties->ClassType()) {
      item.Properties = AProperties;
      return item.Edit;
    }
  return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::FindEdit(TcxCustomEditPropertiesClass APropertiesClass) {
  DropFreed();
  for (TcxEditListItem& item : FItems)
    if (!item.Properties && item.Edit->Properties()->ClassType() == TClass(APropertiesClass)) return item.Edit;
  return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::GetEdit(TcxCustomEditProperties* AProperties) {
  if (!AProperties) throw EInvalidOperation(L"An in-place editor needs a properties object");
  TcxCustomEdit* edit = FindEdit(AProperties);
  if (!edit) {
    edit = CreateEdit(TcxCustomEditPropertiesClass(AProperties->ClassType()));
    Add(edit, AProperties);
  }
  // The editor brought in line with the settings refreshes its look, which
  // runs the application's code (its measure hook, an OnResize) that may
  // free it: no editor is then handed out.
  TObjectWatch alive(edit);
  edit->LockChangeEvents(true);
  TFinally unlock{[&] {
    if (alive) edit->LockChangeEvents(false, false);
  }};
  edit->Properties()->Assign(AProperties);
  return alive ? edit : nullptr;
}

TcxCustomEdit* TcxInplaceEditList::GetEdit(TcxCustomEditPropertiesClass APropertiesClass) {
  if (TcxCustomEdit* edit = FindEdit(APropertiesClass)) return edit;
  TcxCustomEdit* edit = CreateEdit(APropertiesClass);
  Add(edit, nullptr);
  return edit;
}

void TcxInplaceEditList::RemoveAt(std::size_t AIndex) {
  // An editor freed meanwhile (by another's exit handler) only leaves the list.
  TcxCustomEdit* edit = FItems[AIndex].Alive->Alive() ? FItems[AIndex].Edit : nullptr;
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(AIndex));
  if (!edit) return;
  // The focus leaving with the parent runs the editor's exit handlers, which
  // may free it.
  TObjectWatch alive(edit);
  edit->SetParent(nullptr);
  if (alive) TObject::Free(edit);
}

void TcxInplaceEditList::RemoveItem(TcxCustomEditProperties* AProperties) {
  if (!AProperties) return;
  DropFreed();
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Properties == AProperties) {
      RemoveAt(i);
      return;
    }
}

void TcxInplaceEditList::RemoveItem(TcxCustomEditPropertiesClass APropertiesClass) {
  DropFreed();
  for (std::size_t i = FItems.size(); i-- > 0;)
    if (i < FItems.size() && FItems[i].Alive->Alive() && !FItems[i].Properties &&
        FItems[i].Edit->Properties()->ClassType() == TClass(APropertiesClass))
      RemoveAt(i);
}

void TcxInplaceEditList::DisconnectProperties(TcxCustomEditProperties* AProperties) {
  if (!AProperties) return;
  for (TcxEditListItem& item : FItems)
    if (item.Properties == AProperties) item.Properties = nullptr;
}

IMPLEMENT_CLASS(TcxInplaceEditList, TObject, nullptr)

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void cxForwardMouseMessage(TWinControl* AControl, UINT AMsg, TShiftState AShift, const TPoint& APoint) {
  WPARAM keys = 0;
  if (AShift.Contains(ssShift)) keys |= MK_SHIFT;
  if (AShift.Contains(ssCtrl)) keys |= MK_CONTROL;
  if (AShift.Contains(ssLeft)) keys |= MK_LBUTTON;
  if (AShift.Contains(ssRight)) keys |= MK_RBUTTON;
  if (AShift.Contains(ssMiddle)) keys |= MK_MBUTTON;
  SendMessageW(AControl->Handle(), AMsg, keys, MAKELPARAM(APoint.X, APoint.Y));
}

TShiftState cxMouseButtonShiftEx(TcxMouseButton AButton) {
  switch (AButton) {
    case cxmbLeft: return TShiftState{ssLeft};
    case cxmbRight: return TShiftState{ssRight};
    case cxmbMiddle: return TShiftState{ssMiddle};
    default: return TShiftState();
  }
}

TcxLookAndFeelKind cxEditLookAndFeelKind(TcxCustomEdit* AEdit) {
  if (AEdit->IsInplace()) return AEdit->Style()->LookAndFeel()->Kind();
  TcxEditButtons* buttons = AEdit->ActiveProperties()->Buttons();
  if (buttons->Count() == 0) return lfStandard;
  auto data = TObjectPtr<TcxCustomEditViewData>(
      AEdit->ActiveProperties()->CreateViewData(AEdit->Style(), AEdit->IsInplace()));
  switch (data->ResolveButtonsStyle()) {
    case btsFlat: case btsSimple: case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

IcxCustomInnerEdit* cxInnerEditOf(TWinControl* AControl) {
  if (auto* helper = dynamic_cast<IcxInnerEditHelper*>(AControl)) return helper->GetHelper();
  return dynamic_cast<IcxCustomInnerEdit*>(AControl);
}

TcxCustomEditClass TcxCustomEditProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TcxCustomEdit>(); }

void cxEditInitialize() {
  if (Screen)
    Screen->SetCursors(crcxEditMouseWheel,
                       cxLoadCursorFromResourceData(GetModuleHandleW(nullptr), L"CXEDIT_MOUSEWHEEL"));
  TcxCustomEditProperties::DisconnectHook() = &DisconnectFromEditLists;
  cxEditStylesInitialize();
  // Stored forms hold style controllers of their own.
  RegisterClass(TcxEditStyleController::StaticClass());
}

void cxEditFinalize() {
  cxSpellCheckerHooks() = TcxSpellCheckerHooks();
  if (Screen) Screen->SetCursors(crcxEditMouseWheel, nullptr);
  UnRegisterClass(TcxEditStyleController::StaticClass());
  cxEditStylesFinalize();
  cxFreeEditPropertiesRegistry();
  TcxCustomEditProperties::DisconnectHook() = nullptr;
}
