#include "bars/model/dxBarComponents.h"

#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"

#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/core/Filer.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

IMPLEMENT_CLASS(TdxObjectList, TObjectList, nullptr)
IMPLEMENT_CLASS(TdxBarComponent, TcxComponent, nullptr)
IMPLEMENT_CLASS(TdxBarComponentList, TcxComponentList, nullptr)

BEGIN_CLASS(TdxBarGroup, TdxBarComponent, (ConstructWith<TdxBarGroup, TComponent>))
  DefaultValue(b.Prop(L"Enabled", &TdxBarGroup::Enabled, &TdxBarGroup::SetEnabled), 1);
  DefaultValue(b.Prop(L"Visible", &TdxBarGroup::Visible, &TdxBarGroup::SetVisible), ivAlways);
END_CLASS

// ---------------------------------------------------------------------------
// TdxObjectList
// ---------------------------------------------------------------------------

int TdxObjectList::Add(TObject* AObject) {
  if (!AObject || IndexOf(AObject) >= 0) return -1;
  return TObjectList::Add(AObject);
}

void TdxObjectList::AddList(TObjectList* AObjects) {
  for (int i = 0; i < AObjects->Count(); ++i) Add(AObjects->Get(i));
}

void TdxObjectList::CopyFrom(TObjectList* ASource) {
  Clear();
  SetCapacity(ASource->Capacity());
  AddList(ASource);
}

void TdxObjectList::CopyTo(TObjectList* ADestination) {
  ADestination->Clear();
  ADestination->SetCapacity(Capacity());
  auto* unique = dynamic_cast<TdxObjectList*>(ADestination);
  for (int i = 0; i < Count(); ++i) {
    if (unique)
      unique->Add(Get(i));
    else
      ADestination->Add(Get(i));
  }
}

void TdxObjectList::XorList(TObjectList* ASourceA, TObjectList* ASourceB) {
  Clear();
  for (int i = 0; i < ASourceA->Count(); ++i)
    if (ASourceB->IndexOf(ASourceA->Get(i)) < 0) Add(ASourceA->Get(i));
  for (int i = 0; i < ASourceB->Count(); ++i)
    if (ASourceA->IndexOf(ASourceB->Get(i)) < 0) Add(ASourceB->Get(i));
}

// ---------------------------------------------------------------------------
// The designer and the design controller
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// TdxBarComponent, TdxBarComponentList
// ---------------------------------------------------------------------------

TdxBarComponent::TdxBarComponent(TComponent* AOwner) : TcxComponent(AOwner) {}

bool TdxBarComponent::MayBeDeleted(bool) {
  IdxBarDesigner* designer = dxBarDesignerOf(FBarManager);
  return !designer || designer->CanDeleteComponent(this);
}

void TdxBarComponent::DeleteFromDesigner(IdxBarSelectableItem*& AReference, bool ADeleteComponent) {
  if (!MayBeDeleted(ADeleteComponent)) return;
  AReference = nullptr;
  TObject::Free(this);
}

void TdxBarComponent::CollectMasterObjects(TdxObjectList* AObjects) {
  if (AObjects) AObjects->Add(Owner());
}

TdxBarSelectionStatus TdxBarComponent::DesignSelectionState() {
  IdxBarDesigner* designer = dxBarDesignerOf(FBarManager);
  return designer ? designer->GetSelectionStatus(this) : ssUnselected;
}

void TdxBarComponent::SelectInDesigner(TdxBarSelectionOperation AOperation) {
  if (IdxBarDesigner* designer = dxBarDesignerOf(FBarManager)) designer->SelectObject(this, AOperation);
}

TdxBarComponent::~TdxBarComponent() {
  // The lists forget the component through its free notification.
  FChangeNotifies.clear();
}

void TdxBarComponent::NotifyListsOfChange(bool AAllChanged) {
  if (ComponentState().Contains(csDestroying) || FChangeNotifies.empty()) return;
  // Each list's handler may be the program's: it may free this component, or the lists
  // after it (a group that goes with the form).
  TObjectWatch self(this);
  const TWatchedObjects<TdxBarComponentList> lists(FChangeNotifies.Snapshot());
  for (size_t i = 0; i < lists.Count() && self; ++i)
    if (TdxBarComponentList* list = lists[i]) list->ComponentChanged(AAllChanged ? nullptr : this);
}

TdxBarComponentList::~TdxBarComponentList() {
  for (int i = 0; i < Count(); ++i) {
    Items(i)->FChangeNotifies.remove(this);
  }
}

void TdxBarComponentList::ComponentChanged(TdxBarComponent* AComponent) {
  if (OnComponentListChanged && UpdateCount() == 0) OnComponentListChanged(this, AComponent, ccnChanged);
}

void TdxBarComponentList::Move(int ACurIndex, int ANewIndex) {
  if (ACurIndex == ANewIndex) return;
  TcxComponentList::Move(ACurIndex, ANewIndex);
  // The plain list moves without a word: the lists that show the members
  // (the customization form's) would keep the old order until filled again.
  TObjectWatch self(this);
  ComponentChanged(nullptr);
  if (self) HolderChanged();
}

void TdxBarComponentList::Clear() {
  const bool any = Count() > 0;
  TObjectWatch self(this);
  TcxComponentList::Clear();
  if (any && self) HolderChanged();
}

void TdxBarComponentList::HolderChanged() {
  if (FHolder && UpdateCount() == 0) FHolder->NotifyListsOfChange(false);
}

void TdxBarComponentList::NotifyChanged(TComponent* AComponent, TListNotification AAction) {
  auto* component = static_cast<TdxBarComponent*>(AComponent);
  auto& lists = component->FChangeNotifies;
  if (AAction != lnAdded) ++FRemovalCount;
  if (AAction == lnAdded) {
    if (std::find(lists.begin(), lists.end(), this) == lists.end()) lists.push_back(this);
  } else if (!component->ComponentState().Contains(csDestroying)) {
    lists.remove(this);
  }
  // The list's handlers may be the program's, and free the list.
  TObjectWatch self(this);
  TcxComponentList::NotifyChanged(AComponent, AAction);
  if (self) HolderChanged();
}

// ---------------------------------------------------------------------------
// TdxBarGroup
// ---------------------------------------------------------------------------

namespace {

// The groups one value has reached so far as it passes down from the group it
// was given to: an inner group shared by several groups passes it on once,
// not once for every way down to it. Another value given on the way (by a
// member's handler) starts a cascade of its own inside the running one.
struct TdxBarGroupCascade {
  int Value;
  std::unordered_set<TdxBarGroup*> Reached;
  TdxBarGroupCascade* Outer = nullptr;
};

TdxBarGroupCascade*& dxBarGroupEnabledCascade() {
  static TdxBarGroupCascade* cascade = nullptr;
  return cascade;
}

TdxBarGroupCascade*& dxBarGroupVisibleCascade() {
  static TdxBarGroupCascade* cascade = nullptr;
  return cascade;
}

// Runs AProc for the group unless the running cascade of this value reached
// the group already.
template <class F>
void dxBarGroupCascade(TdxBarGroupCascade*& ACascade, TdxBarGroup* AGroup, int AValue, F&& AProc) {
  if (ACascade && ACascade->Value == AValue) {
    if (ACascade->Reached.insert(AGroup).second) AProc();
    return;
  }
  TdxBarGroupCascade own{AValue, {AGroup}, ACascade};
  ACascade = &own;
  TFinally restore{[&] { ACascade = own.Outer; }};
  AProc();
}

}  // namespace

TdxBarGroup::TdxBarGroup(TComponent* AOwner) : TdxBarComponent(AOwner), FItems(Make<TdxBarComponentList>()) {
  // A member added or taken out from code reaches the open customization form's lists.
  FItems->SetHolder(this);
}

TdxBarGroup::~TdxBarGroup() {
  // A group freed during a cascade leaves it: a new group at its address is another group.
  for (TdxBarGroupCascade* cascade : {dxBarGroupEnabledCascade(), dxBarGroupVisibleCascade()})
    for (; cascade; cascade = cascade->Outer) cascade->Reached.erase(this);
  TObject::Free(FItemsNames);
  TObject::Free(FItems);
  // Freed by its manager's going, the group finds the manager's list already gone.
  if (TdxBarComponentList* list = FBarManager ? FBarManager->GroupList() : nullptr) list->Remove(this);
}

bool TdxBarGroup::ContainsGroup(TdxBarGroup* AGroup) {
  // Groups may share inner groups: each is searched once, or a ladder of
  // groups that each hold the next two would be searched along every one of
  // its ways down, twice as many for every two more groups.
  std::unordered_set<TdxBarGroup*> searched{this};
  std::vector<TdxBarGroup*> pending{this};
  while (!pending.empty()) {
    TdxBarGroup* group = pending.back();
    pending.pop_back();
    if (group == AGroup) return true;
    for (int i = 0; i < group->FItems->Count(); ++i)
      if (auto* inner = dynamic_cast<TdxBarGroup*>(group->Items(i)); inner && searched.insert(inner).second)
        pending.push_back(inner);
  }
  return false;
}

bool TdxBarGroup::ClosesCycle(TdxBarComponent* AItem) {
  auto* group = dynamic_cast<TdxBarGroup*>(AItem);
  return group && group->ContainsGroup(this);
}

void TdxBarGroup::Add(TdxBarComponent* AItem) {
  if (!AItem || IndexOf(AItem) >= 0) return;
  if (ClosesCycle(AItem)) throw EdxException(cxLookUpResourceString(&dxSBAR_RECURSIVEGROUPS));
  FItems->Add(AItem);
}

void TdxBarGroup::Delete(int AIndex) { FItems->Delete(AIndex); }

void TdxBarGroup::Remove(TdxBarComponent* AItem) { FItems->Remove(AItem); }

int TdxBarGroup::IndexOf(TdxBarComponent* AItem) const { return FItems->IndexOf(AItem); }

void TdxBarGroup::Move(int AFromIndex, int AToIndex) { FItems->Move(AFromIndex, AToIndex); }

int TdxBarGroup::Index() const { return FBarManager ? FBarManager->GroupList()->IndexOf(const_cast<TdxBarGroup*>(this)) : -1; }

void TdxBarGroup::SetIndex(int AValue) {
  const int index = Index();
  if (index >= 0 && index != AValue) FBarManager->GroupList()->Move(index, AValue);
}

template <class F>
void TdxBarGroup::ForEachMember(bool ABracket, F&& AProc) {
  // One update of the manager for all members.
  TdxBarManager* manager = ABracket ? FBarManager : nullptr;
  // A member's change runs handlers (a focused edit's OnExit as its control
  // goes) that may free a member, this group, the manager or the form: the
  // walk skips the members that went and ends with this group, and the
  // bracket is closed on a live manager only.
  TObjectWatch self(this);
  TObjectWatch managerAlive(manager);
  TWatchedObjects<TdxBarComponent> members;
  for (int i = 0; i < FItems->Count(); ++i) members.Add(Items(i));
  if (manager) manager->BeginUpdate();
  try {
    for (TdxBarComponent* member : members) {
      if (!self) break;
      if (member) AProc(member);
    }
  } catch (...) {
    if (manager && managerAlive) manager->EndUpdate();
    throw;
  }
  if (manager && managerAlive) manager->EndUpdate();
}

void TdxBarGroup::SetEnabled(bool AValue) {
  FEnabled = AValue;
  dxBarGroupCascade(dxBarGroupEnabledCascade(), this, AValue, [&] {
    // An open quick-customization control must not be rebuilt under the user.
    IdxBarDesignController* controller = dxBarDesignControllerSlot();
    const bool bracket = !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying) &&
                         !(controller && controller->HasQuickControl());
    ForEachMember(bracket, [AValue](TdxBarComponent* AMember) { AMember->SetEnabled(AValue); });
  });
}

void TdxBarGroup::SetVisible(TdxBarItemVisible AValue) {
  FVisible = AValue;
  dxBarGroupCascade(dxBarGroupVisibleCascade(), this, AValue, [&] {
    const bool bracket = !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying);
    ForEachMember(bracket, [AValue](TdxBarComponent* AMember) { AMember->SetVisible(AValue); });
  });
}

bool TdxBarGroup::IsComparedWithAncestor() const {
  return FItemsNames && dxBarIsComparingWithAncestor(const_cast<TdxBarGroup*>(this));
}

int TdxBarGroup::Count() const { return IsComparedWithAncestor() ? FItemsNames->Count() : FItems->Count(); }

String TdxBarGroup::MemberName(int AIndex) const {
  return IsComparedWithAncestor() ? FItemsNames->Get(AIndex) : Items(AIndex)->Name();
}

void TdxBarGroup::SetName(const String& ANewName) {
  TdxBarComponent::SetName(ANewName);
  NotifyListsOfChange(false);
}

TComponent* TdxBarGroup::GetParentComponent() { return FBarManager; }

void TdxBarGroup::SetParentComponent(TComponent* AParent) {
  auto* manager = dynamic_cast<TdxBarManager*>(AParent);
  if (!manager || manager == FBarManager) return;
  // Freed by its manager's going, the group finds the manager's list already gone.
  if (TdxBarComponentList* list = FBarManager ? FBarManager->GroupList() : nullptr) list->Remove(this);
  FBarManager = manager;
  manager->GroupList()->Add(this);
}

void TdxBarGroup::DefineProperties(TFiler* AFiler) {
  TdxBarComponent::DefineProperties(AFiler);
  bool hasData = true;
  if (auto* ancestor = dynamic_cast<TdxBarGroup*>(AFiler->Ancestor())) {
    hasData = ancestor->Count() != Count();
    for (int i = 0; !hasData && i < Count(); ++i) hasData = ancestor->MemberName(i) != MemberName(i);
  }
  AFiler->DefineProperty(
      L"Items", [this](TReader* r) { ReadItems(r); }, [this](TWriter* w) { WriteItems(w); }, hasData);
}

void TdxBarGroup::ReadItems(TReader* AReader) {
  auto* names = Make<TStringList>();
  try {
    AReader->ReadListBegin();
    while (!AReader->EndOfList()) names->Add(AReader->ReadString());
    AReader->ReadListEnd();
  } catch (...) {
    TObject::Free(names);
    throw;
  }
  if (ComponentState().Contains(csLoading)) {
    TObject::Free(FItemsNames);
    FItemsNames = names;
    return;
  }
  FItems->Clear();
  AddNamedItems(names);
}

void TdxBarGroup::AddNamedItems(TStringList* ANames) {
  struct TFree {
    TStringList* Names;
    ~TFree() { TObject::Free(Names); }
  } free{ANames};
  TComponent* form = FBarManager ? FBarManager->Owner() : nullptr;
  // A damaged stored form may name groups that hold one another: the member
  // that would close the cycle is left out, so that one bad name does not
  // cost the user the whole form. Code that asks for a cycle is still refused.
  for (int i = 0; form && i < ANames->Count(); ++i)
    if (auto* item = dynamic_cast<TdxBarComponent*>(form->FindComponent(ANames->Get(i))); item && !ClosesCycle(item))
      Add(item);
}

void TdxBarGroup::WriteItems(TWriter* AWriter) {
  AWriter->WriteListBegin();
  for (int i = 0; i < Count(); ++i) AWriter->WriteString(MemberName(i));
  AWriter->WriteListEnd();
}

void TdxBarGroup::Loaded() {
  TdxBarComponent::Loaded();
  if (!FItemsNames) return;
  TStringList* names = FItemsNames;
  FItemsNames = nullptr;
  AddNamedItems(names);
}
