/*
 * Runs user commands as action objects that menus, buttons and other clients share through links.
 * An action keeps its registered links; a property change goes to each link first, then into the
 * action's field, then out through Change. Execute and Update pass along a chain of handlers
 * (action list, application hook, the action's own event, target hook) until one handles the call.
 * Lists group actions, can suspend them, match shortcuts and refresh them when idle. Because
 * handlers may free the objects being worked on, the dispatch code copies its lists and checks
 * that objects are still alive before it goes on.
 */
#include "platform/gui/ActnList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/StringLists.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"

#include <algorithm>

namespace {

// State shared by the whole process: the callbacks used in dispatch and the lists that the idle
// update visits. The list pointers are not owned; each list adds itself in its constructor and
// takes itself out in its destructor.
struct TActnListState {
  TActionDispatchHooks hooks;
  // Live action lists in creation order, for the idle update.
  std::vector<TCustomActionList*> lists;
};

// A function-local static is built on first use, so a list constructed during static
// initialization elsewhere still finds it ready.
TActnListState& ActnListState() {
  static TActnListState state;
  return state;
}

// Removes every occurrence of the pointer and does nothing when it is absent. The object itself is
// not freed.
template <class T>
void EraseValue(std::vector<T*>& v, T* value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

// Replaces the whole set of hooks at once. AskInTurn skips a hook left empty.
void SetActionDispatchHooks(const TActionDispatchHooks& hooks) { ActnListState().hooks = hooks; }

void UpdateActionListsOnIdle() {
  // A list's handlers may free lists (their own form, say): work on a copy
  // and skip those that are gone.
  const std::vector<TCustomActionList*> lists = ActnListState().lists;
  for (TCustomActionList* list : lists) {
    // Looked up again on each pass, because the previous list's handlers may have changed the live
    // lists. The pointer from the copy is only compared, not followed, until it is found here.
    const auto& live = ActnListState().lists;
    if (std::find(live.begin(), live.end(), list) == live.end()) continue;
    list->UpdateActions();
  }
}

void ActnListInitialize() {
  RegisterClasses({TAction::StaticClass(), TActionList::StaticClass()});
}

// Undoes ActnListInitialize and drops the hooks so that no later dispatch calls into the layer
// that installed them. The live lists stay registered, since each removes itself when destroyed.
void ActnListFinalize() {
  UnRegisterClasses({TAction::StaticClass(), TActionList::StaticClass()});
  ActnListState().hooks = TActionDispatchHooks();
}

// ---------------------------------------------------------------------------
// TBasicActionLink
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TBasicActionLink, TObject, (ConstructWith<TBasicActionLink, TObject>))

TBasicActionLink::TBasicActionLink(TObject* AClient) : client_(AClient) {}

// Setting the flag tells an Execute still running on this link that its members are gone.
// Unregistering keeps the action from calling a dead link later.
TBasicActionLink::~TBasicActionLink() {
  if (destroyedFlag_) *destroyedFlag_ = true;
  if (action_) action_->UnRegisterChanges(this);
}

// AssignClient is called here and not from the constructor, where a call would reach only the base
// version and not a derived link's override.
void TBasicActionLink::AfterConstruction() {
  TObject::AfterConstruction();
  AssignClient(client_);
}

void TBasicActionLink::AssignClient(TObject*) {}

// The field action_ is not written here: UnRegisterChanges clears it and RegisterChanges sets it,
// so that the link's pointer and the action's client list change together. Passing null just
// detaches.
void TBasicActionLink::SetAction(TBasicAction* value) {
  if (value == action_) return;
  if (action_) action_->UnRegisterChanges(this);
  if (value) value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!action_) return false;
  // The action's handler may free the client and with it this link (a
  // command that closes its form): the flag tells us not to touch it then.
  bool destroyed = false;
  // Calls can nest when a handler triggers the same link again. Each call keeps the flag of the
  // one around it, and these flags form a chain through the stack frames.
  bool* outer = destroyedFlag_;
  destroyedFlag_ = &destroyed;
  // Runs on both the normal and the exception path. If the link died in an inner call, the news is
  // passed to the outer call, which would otherwise touch the dead link. If it lives, the outer
  // flag is put back, and action_ is read afresh because an action freed by its handler has set it
  // to null.
  auto leave = [&] {
    if (destroyed) {
      if (outer) *outer = true;
      return;
    }
    destroyedFlag_ = outer;
    if (action_) action_->SetActionComponent(nullptr);
  };
  // Lets the handler find out which component set the action off; it is cleared again once the
  // call is over.
  action_->SetActionComponent(AComponent);
  bool result;
  try {
    result = action_->Execute();
  } catch (...) {
    leave();
    throw;
  }
  leave();
  // The result is a local, so returning it is fine even when the link no longer exists.
  return result;
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

bool TBasicActionLink::IsOnExecuteLinked() { return true; }

void TBasicActionLink::SetOnExecute(const TNotifyEvent&) {}

void TBasicActionLink::Change() {
  if (OnChange) OnChange(action_);
}

// ---------------------------------------------------------------------------
// TBasicAction
// ---------------------------------------------------------------------------

BEGIN_CLASS(TBasicAction, TComponent, nullptr)
  b.Prop(L"OnExecute", &TBasicAction::OnExecute, &TBasicAction::OnExecute);
  // Events are plain fields, so the same member pointer serves for reading and for writing.
  b.Prop(L"OnUpdate", &TBasicAction::OnUpdate, &TBasicAction::OnUpdate);
END_CLASS

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// UnRegisterChanges erases the link it is given, which is what ends the loop, and clears the
// link's pointer to this action. The links themselves belong to others and live on.
TBasicAction::~TBasicAction() {
  while (!clients_.empty()) UnRegisterChanges(clients_.back());
}

// Handled means only that a handler is assigned; what the handler did is not asked. No member is
// touched after the call, as the handler may have freed the action.
bool TBasicAction::DoExecute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::DoUpdate() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

bool TBasicAction::Execute() { return DoExecute(); }
bool TBasicAction::Update() { return DoUpdate(); }
// A basic action accepts no target, so the two target methods below do nothing until a derived
// action overrides them.
bool TBasicAction::HandlesTarget(TObject*) { return false; }
void TBasicAction::UpdateTarget(TObject*) {}
void TBasicAction::ExecuteTarget(TObject*) {}

// Asks the component for a notice when it is freed, so that Notification can clear the pointer.
// The request to the previous component is withdrawn first, which leaves at most one held through
// this field.
void TBasicAction::SetActionComponent(TComponent* value) {
  if (value == actionComponent_) return;
  if (actionComponent_) actionComponent_->RemoveFreeNotification(this);
  actionComponent_ = value;
  if (value) value->FreeNotification(this);
}

TBasicActionLink* TBasicAction::Clients(int index) const {
  if (index < 0 || index >= ClientCount())
    throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
  return clients_[index];
}

// Moves a link to this action. A link belongs to one action at a time, so it leaves its former one
// first; registering it twice here has no effect, which keeps clients_ free of duplicates.
void TBasicAction::RegisterChanges(TBasicActionLink* value) {
  if (!value || value->action_ == this) return;
  if (value->action_) value->action_->UnRegisterChanges(value);
  value->action_ = this;
  clients_.push_back(value);
}

// A link that is not registered here is left alone, so its pointer to some other action is not
// cleared by mistake.
void TBasicAction::UnRegisterChanges(TBasicActionLink* value) {
  if (!value) return;
  auto it = std::find(clients_.begin(), clients_.end(), value);
  if (it == clients_.end()) return;
  clients_.erase(it);
  value->action_ = nullptr;
}

void TBasicAction::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == actionComponent_) actionComponent_ = nullptr;
}

void TBasicAction::Change() {
  // The handler may free the action (with its form): nothing is told then.
  if (!CallUserCode({this}, [&] {
        if (OnChange) OnChange(this);
      }))
    return;
  // A link's change handler may drop links (its client goes away): tell only
  // those that are still registered, while the action is there.
  TAliveScope alive{this};
  // The copy keeps the loop valid while handlers add or remove links. A link registered during the
  // round is not told in it.
  const std::vector<TBasicActionLink*> links = clients_;
  for (TBasicActionLink* link : links) {
    if (!alive) return;
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
  }
}

// ---------------------------------------------------------------------------
// TContainedAction
// ---------------------------------------------------------------------------

BEGIN_CLASS(TContainedAction, TBasicAction, nullptr)
  b.Prop(L"Category", &TContainedAction::Category, &TContainedAction::SetCategory);
END_CLASS

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

// Taking itself out of the list is also what lets the list's destructor loop come to an end.
TContainedAction::~TContainedAction() {
  if (actionList_) actionList_->RemoveAction(this);
}

void TContainedAction::SetActionList(TCustomActionList* value) {
  if (value == actionList_) return;
  if (actionList_) actionList_->RemoveAction(this);
  if (value) value->AddAction(this);
}

// Only the list's change event is raised: the links show no category, so they are not told.
void TContainedAction::SetCategory(const String& value) {
  if (value == category_) return;
  category_ = value;
  if (actionList_) actionList_->Change();
}

int TContainedAction::Index() const { return actionList_ ? actionList_->IndexOfAction(const_cast<TContainedAction*>(this)) : -1; }

// Moves the action within its list, with the target clamped to the valid range; without a list it
// does nothing. With four actions A B C D, moving B to 9 clamps to 3; erasing B leaves A C D, and
// inserting at 3 gives A C D B. The position counts after the erase, so it is the final index.
void TContainedAction::SetIndex(int value) {
  const int cur = Index();
  if (cur < 0) return;
  const int count = actionList_->ActionCount();
  value = std::clamp(value, 0, count - 1);
  if (value == cur) return;
  auto& v = actionList_->actions_;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + value, this);
  actionList_->Change();
}

// Any state but asNormal suspends, asSuspendedEnabled included. An action without a list is never
// suspended.
bool TContainedAction::Suspended() { return actionList_ && actionList_->State() != asNormal; }

namespace {

// The list's handler, the application's, the action's own, then the target's:
// the first that handles it ends the round. Each is user code that may free
// the action with its form: an action freed on the way counts as handled, so
// that neither the next handler nor the caller goes on with it.
bool AskInTurn(TContainedAction* AAction, TCustomActionList* AList, bool (TCustomActionList::*AListAsk)(TBasicAction*),
               TActionDispatchProc AApplication, bool (TContainedAction::*AOwn)(), TActionDispatchProc ATarget) {
  // Reset by no step, and no step needs to: a later handler is asked only while it is still false.
  bool handled = false;
  if (AList && !CallUserCode({AAction}, [&] { handled = (AList->*AListAsk)(AAction); })) return true;
  if (handled) return true;
  if (AApplication && !CallUserCode({AAction}, [&] { handled = AApplication(AAction); })) return true;
  if (handled) return true;
  if (!CallUserCode({AAction}, [&] { handled = (AAction->*AOwn)(); })) return true;
  if (handled) return true;
  // The last step needs no check for a freed action, since nothing uses the action afterwards.
  return ATarget && ATarget(AAction);
}

}  // namespace

bool TContainedAction::Execute() {
  if (Suspended()) return false;
  // A copy, so the round keeps its own callbacks even if a handler installs other hooks meanwhile.
  const auto hooks = ActnListState().hooks;
  return AskInTurn(this, actionList_, &TCustomActionList::ExecuteAction, hooks.ApplicationExecute,
                   &TContainedAction::BasicExecute, hooks.TargetExecute);
}

bool TContainedAction::Update() {
  if (Suspended()) return false;
  const auto hooks = ActnListState().hooks;
  return AskInTurn(this, actionList_, &TCustomActionList::UpdateAction, hooks.ApplicationUpdate,
                   &TContainedAction::BasicUpdate, hooks.TargetUpdate);
}

// The list, not the owner, is the parent for streaming, so an action is stored beneath the list
// that holds it.
bool TContainedAction::HasParent() { return actionList_ != nullptr; }

TComponent* TContainedAction::GetParentComponent() { return actionList_; }

void TContainedAction::SetParentComponent(TComponent* value) {
  // While read, an action stored outside a list (directly in its form) is
  // handed the form as parent: that only means "no list".
  if (value && !value->Is<TCustomActionList>() && ComponentState().Contains(csLoading)) return;
  if (value && !value->Is<TCustomActionList>())
    throw EInvalidCast(L"Invalid class typecast: " + value->ClassName() + L" is not an action list");
  SetActionList(static_cast<TCustomActionList*>(value));
}

// An action read inside a list joins it here; under any other parent it stays without one.
// SetActionList ignores a repeat, so it does no harm if the list is already set.
void TContainedAction::ReadState(TReader* reader) {
  TBasicAction::ReadState(reader);
  if (TComponent* parent = reader->Parent(); parent && parent->Is<TCustomActionList>())
    SetActionList(static_cast<TCustomActionList*>(parent));
}

// ---------------------------------------------------------------------------
// TCustomAction
// ---------------------------------------------------------------------------

BEGIN_CLASS(TCustomAction, TContainedAction, nullptr)
END_CLASS

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

TCustomAction::~TCustomAction() { FreeAndNil(secondaryShortCuts_); }

namespace {
// The action's links that show its properties, each while it is still
// registered: a client's answer may run user code (a check box's OnClick, the
// OnExit of a control disabled with the focus) that frees other clients, or
// the action with its form. False when the action went.
template <class F>
bool ForEachActionLink(TObject* action, const std::vector<TBasicActionLink*>& clients, F&& f) {
  // The alive check comes before each look at clients, because that reference leads into the
  // action and ends with it.
  TAliveScope alive{action};
  const std::vector<TBasicActionLink*> links = clients;
  for (TBasicActionLink* link : links) {
    if (!alive) return false;
    if (std::find(clients.begin(), clients.end(), link) == clients.end()) continue;
    // A link derived only from TBasicActionLink has none of the property setters and is passed
    // over.
    if (auto* al = dynamic_cast<TActionLink*>(link)) f(al);
  }
  return alive.Alive();
}
}  // namespace

// The update handlers run first, and a check mark set tells the clients (a
// check box's OnClick among them): either may free the action with its form,
// and then nothing more is executed.
bool TCustomAction::Execute() {
  if (Suspended()) return false;
  // Updating first lets the update handlers set Enabled and Checked for the current situation, so
  // that the decisions below rest on fresh values.
  if (!CallUserCode({this}, [&] { Update(); })) return true;
  // An action outside a group toggles on each run. One in a group is only ever checked here, not
  // unchecked: with group 2 and already checked it stays so, and it is raised when another action
  // of the group is checked.
  if (enabled_ && autoCheck_ && (!checked_ || groupIndex_ == 0))
    if (!CallUserCode({this}, [&] { SetChecked(!checked_); })) return true;
  return enabled_ && TContainedAction::Execute();
}

bool TCustomAction::Update() {
  bool handled = false;
  if (!CallUserCode({this}, [&] { handled = TContainedAction::Update(); })) return true;
  // Nothing can run an action that has neither its own OnExecute nor a list
  // that executes it: show it disabled. An action list's OnExecute counts,
  // since it may be the only code behind its actions.
  if (!handled && disableIfNoHandler_ && !Suspended() && !OnExecute &&
      !(ActionList() && ActionList()->OnExecute))
    SetEnabled(false);
  // Only a local is returned, because SetEnabled tells clients whose handlers may have freed the
  // action.
  return handled;
}

// Goes through the setters, so the destination's links are told of each difference. Category and
// list membership are not copied. A destination that is no TCustomAction is left to the base
// class.
void TCustomAction::AssignTo(TPersistent* Dest) {
  auto* d = dynamic_cast<TCustomAction*>(Dest);
  if (!d) {
    TContainedAction::AssignTo(Dest);
    return;
  }
  d->SetAutoCheck(autoCheck_);
  d->SetCaption(caption_);
  d->SetChecked(checked_);
  d->SetEnabled(enabled_);
  d->SetGroupIndex(groupIndex_);
  d->SetHelpContext(helpContext_);
  d->SetHelpKeyword(helpKeyword_);
  d->SetHelpType(helpType_);
  d->SetHint(hint_);
  d->SetImageIndex(imageIndex_);
  d->SetShortCut(shortCut_);
  d->SetVisible(visible_);
  d->SetDisableIfNoHandler(disableIfNoHandler_);
  if (secondaryShortCuts_) d->SetSecondaryShortCuts(secondaryShortCuts_);
  // The events come last, so the property changes above still report to the destination's earlier
  // OnChange.
  d->OnExecute = OnExecute;
  d->OnUpdate = OnUpdate;
  d->OnHint = OnHint;
  d->OnChange = OnChange;
}

// The handler may rewrite the text in place or refuse the hint by clearing the flag; without a
// handler the hint is shown.
bool TCustomAction::DoHint(String& HintStr) {
  bool canShow = true;
  if (OnHint) OnHint(HintStr, canShow);
  return canShow;
}

void TCustomAction::SetCaption(const String& value) {
  if (value == caption_) return;
  // The links are told while caption_ still holds the old text, so one that reads the action
  // during the call sees the old value. OnChange runs after the store and sees the new one. The
  // other property setters keep the same order.
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetCaption(value); })) return;
  caption_ = value;
  Change();
}

// The clients told, the group's other actions raised and the change handler
// may each free the action (or its list) with the form: nothing of it is
// touched after that.
void TCustomAction::SetChecked(bool value) {
  // The equality test alone would not stop a client that sets Checked again while being told,
  // since checked_ still holds the old value then. checking_ ends that recursion.
  if (value == checked_ || checking_) return;
  TAliveScope alive{this};
  checking_ = true;
  try {
    // A false result means the action is gone, so checking_ must not be reset on the way out.
    if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetChecked(value); })) return;
    checked_ = value;
    if (groupIndex_ > 0 && checked_ && ActionList()) {
      TCustomActionList* list = ActionList();
      TAliveScope listAlive{list};
      for (int i = 0; i < list->ActionCount(); ++i) {
        auto* other = dynamic_cast<TCustomAction*>(list->Actions(i));
        // The call does not spread further: the other action ends up unchecked and so skips its
        // own group loop.
        if (other && other != this && other->groupIndex_ == groupIndex_) other->SetChecked(false);
        if (!alive || !listAlive) return;
      }
    }
    Change();
  } catch (...) {
    // Without this reset, an exception from a handler would leave every later SetChecked without
    // effect.
    if (alive) checking_ = false;
    throw;
  }
  if (alive) checking_ = false;
}

void TCustomAction::SetEnabled(bool value) {
  if (value == enabled_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetEnabled(value); })) return;
  enabled_ = value;
  Change();
}

void TCustomAction::SetHelpContext(THelpContext value) {
  if (value == helpContext_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetHelpContext(value); })) return;
  helpContext_ = value;
  Change();
}

void TCustomAction::SetHelpKeyword(const String& value) {
  if (value == helpKeyword_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetHelpKeyword(value); })) return;
  helpKeyword_ = value;
  Change();
}

void TCustomAction::SetHelpType(THelpType value) {
  if (value == helpType_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetHelpType(value); })) return;
  helpType_ = value;
  Change();
}

void TCustomAction::SetHint(const String& value) {
  if (value == hint_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetHint(value); })) return;
  hint_ = value;
  Change();
}

void TCustomAction::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetImageIndex(value); })) return;
  imageIndex_ = value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetShortCut(value); })) return;
  shortCut_ = value;
  Change();
}

// Created on first request, so an action without secondary shortcuts carries no list. The action
// owns it and frees it in its destructor.
TStrings* TCustomAction::SecondaryShortCuts() {
  if (!secondaryShortCuts_) secondaryShortCuts_ = Make<TStringList>();
  return secondaryShortCuts_;
}

void TCustomAction::SetSecondaryShortCuts(TStrings* value) {
  if (!value) {
    if (secondaryShortCuts_) secondaryShortCuts_->Clear();
    return;
  }
  // Copies the contents into the action's own list; the caller keeps the one passed in. Neither
  // links nor OnChange are told.
  SecondaryShortCuts()->Assign(value);
}

bool TCustomAction::IsSecondaryShortCutsStored() const {
  // Looks at the field and not at SecondaryShortCuts(), which would create the list merely by
  // being asked.
  return secondaryShortCuts_ && secondaryShortCuts_->Count() > 0;
}

void TCustomAction::SetVisible(bool value) {
  if (value == visible_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetVisible(value); })) return;
  visible_ = value;
  Change();
}

void TCustomAction::SetAutoCheck(bool value) {
  if (value == autoCheck_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetAutoCheck(value); })) return;
  autoCheck_ = value;
  Change();
}

void TCustomAction::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  if (!ForEachActionLink(this, ClientList(), [&](TActionLink* l) { l->SetGroupIndex(value); })) return;
  groupIndex_ = value;
  // Joining a group where another action is checked: only one stays checked. The other
  // action's clients and handlers hear of it, and may free this action, its list or both
  // with the form: nothing of what went is touched after that.
  if (groupIndex_ > 0 && checked_ && ActionList()) {
    TAliveScope alive{this};
    TCustomActionList* list = ActionList();
    TAliveScope listAlive{list};
    for (int i = 0; i < list->ActionCount(); ++i) {
      auto* other = dynamic_cast<TCustomAction*>(list->Actions(i));
      if (other && other != this && other->groupIndex_ == groupIndex_) other->SetChecked(false);
      if (!alive) return;
      if (!listAlive) break;
    }
  }
  Change();
}

TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

bool TCustomAction::HandleShortCut(TShortCut shortCut) {
  // Zero stands for no shortcut. Without this test it would match each action whose own shortcut
  // is unset.
  if (shortCut == 0) return false;
  if (shortCut == shortCut_) return true;
  if (!secondaryShortCuts_) return false;
  // The secondary shortcuts are kept as text and parsed at each query, so edits to the list take
  // effect at once.
  for (int i = 0; i < secondaryShortCuts_->Count(); ++i)
    if (TextToShortCut(secondaryShortCuts_->Get(i)) == shortCut) return true;
  return false;
}

// ---------------------------------------------------------------------------
// TAction
// ---------------------------------------------------------------------------

BEGIN_CLASS(TAction, TCustomAction, (ConstructWith<TAction, TComponent>))
  DefaultValue(b.Prop(L"AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck), 0);
  // The defaults given for the properties here have to agree with the values a new action starts
  // with: a stored form leaves out a property that equals its default, and reading does not set
  // it.
  b.Prop(L"Caption", &TAction::Caption, &TAction::SetCaption);
  DefaultValue(b.Prop(L"Checked", &TAction::Checked, &TAction::SetChecked), 0);
  DefaultValue(b.Prop(L"DisableIfNoHandler", &TAction::DisableIfNoHandler, &TAction::SetDisableIfNoHandler), 1);
  DefaultValue(b.Prop(L"Enabled", &TAction::Enabled, &TAction::SetEnabled), 1);
  DefaultValue(b.Prop(L"GroupIndex", &TAction::GroupIndex, &TAction::SetGroupIndex), 0);
  DefaultValue(b.Prop(L"HelpContext", &TAction::HelpContext, &TAction::SetHelpContext), 0);
  b.Prop(L"HelpKeyword", &TAction::HelpKeyword, &TAction::SetHelpKeyword);
  DefaultValue(b.Prop(L"HelpType", &TAction::HelpType, &TAction::SetHelpType), htContext);
  b.Prop(L"Hint", &TAction::Hint, &TAction::SetHint);
  DefaultValue(b.Prop(L"ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex), -1);
  DefaultValue(b.Prop(L"ShortCut", &TAction::ShortCut, &TAction::SetShortCut), 0);
  // Reading creates the list, so a stored form always finds one to fill. The Stored test keeps an
  // absent or empty list from being written.
  b.Prop(L"SecondaryShortCuts", [](TAction* a) { return a->SecondaryShortCuts(); },
         [](TAction* a, TStrings* v) { a->SetSecondaryShortCuts(v); })
      .Stored = [](TObject* o) { return static_cast<TAction*>(o)->IsSecondaryShortCutsStored(); };
  DefaultValue(b.Prop(L"Visible", &TAction::Visible, &TAction::SetVisible), 1);
  b.Prop(L"OnHint", &TAction::OnHint, &TAction::OnHint);
END_CLASS

TAction::TAction(TComponent* AOwner) : TCustomAction(AOwner) {}

// ---------------------------------------------------------------------------
// TActionLink
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TActionLink, TBasicActionLink, (ConstructWith<TActionLink, TObject>))

TActionLink::TActionLink(TObject* AClient) : TBasicActionLink(AClient) {}

// Null when there is no action or when it is not a TCustomAction. The Is...Linked answers below
// rest on this alone; a derived link can narrow them by also comparing the client's value with the
// action's.
TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }

bool TActionLink::IsCaptionLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHelpContextLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHelpLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsAutoCheckLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsOnExecuteLinked() { return CustomAction() != nullptr; }

// The setters do nothing here; a derived link overrides those its client can show.
// ForEachActionLink calls them without asking the matching Is...Linked first, so an override has
// to make that test itself.
void TActionLink::SetAutoCheck(bool) {}
void TActionLink::SetCaption(const String&) {}
void TActionLink::SetChecked(bool) {}
void TActionLink::SetEnabled(bool) {}
void TActionLink::SetGroupIndex(int) {}
void TActionLink::SetHelpContext(THelpContext) {}
void TActionLink::SetHelpKeyword(const String&) {}
void TActionLink::SetHelpType(THelpType) {}
void TActionLink::SetHint(const String&) {}
void TActionLink::SetImageIndex(int) {}
void TActionLink::SetShortCut(TShortCut) {}
void TActionLink::SetVisible(bool) {}
void TActionLink::SetOnExecute(const TNotifyEvent&) {}

// ---------------------------------------------------------------------------
// TCustomActionList
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TCustomActionList, TComponent, nullptr)

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {
  ActnListState().lists.push_back(this);
}

TCustomActionList::~TCustomActionList() {
  // Comes before the actions are freed, so that an idle update set off by their destruction no
  // longer finds this list.
  EraseValue(ActnListState().lists, this);
  // The actions of a list go with it, whoever owns them.
  while (!actions_.empty()) TObject::Free(actions_.back());
  // Withdraws the free notification, so the image list does not notify a destroyed object.
  SetImages(nullptr);
}

TContainedAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount())
    throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
  return actions_[index];
}

int TCustomActionList::IndexOfAction(TContainedAction* action) const {
  auto it = std::find(actions_.begin(), actions_.end(), action);
  return it == actions_.end() ? -1 : static_cast<int>(it - actions_.begin());
}

// The images are referred to, not owned. The free notification lets Notification clear the pointer
// when they go first.
void TCustomActionList::SetImages(TCustomImageList* value) {
  if (value == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = value;
  if (images_) images_->FreeNotification(this);
  Change();
}

void TCustomActionList::SetState(TActionListState value) {
  if (value == state_) return;
  state_ = value;
  // Enables the actions for as long as dispatch is suspended. The earlier Enabled values are not
  // kept, so going back to asNormal leaves the actions enabled until an update handler decides
  // otherwise.
  if (state_ == asSuspendedEnabled) {
    for (size_t i = 0; i < actions_.size(); ++i)
      if (auto* a = dynamic_cast<TCustomAction*>(actions_[i])) a->SetEnabled(true);
  }
  Change();
}

// The handler has to set handled itself; left false, the call goes on to the application hook and
// then to the action's own event.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  if (state_ == asNormal && OnExecute) OnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (state_ == asNormal && OnUpdate) OnUpdate(Action, handled);
  return handled;
}

// Runs the first action that matches. True means the key was used up, whatever Execute returned.
bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0 || state_ != asNormal) return false;
  for (size_t i = 0; i < actions_.size(); ++i) {
    auto* a = dynamic_cast<TCustomAction*>(actions_[i]);
    if (!a || !a->HandleShortCut(shortCut)) continue;
    // The update handler may free the action (and this list): the key was its.
    if (!CallUserCode({a}, [&] { a->Update(); })) return true;
    // A disabled match ends the search: the key counts as unused, and later actions with the same
    // shortcut are not tried.
    if (!a->Enabled()) return false;
    a->Execute();
    return true;
  }
  return false;
}

bool TCustomActionList::IsShortCut(TWMKey& Message) {
  return IsShortCut(ShortCut(static_cast<Byte>(Message.CharCode), KeyDataToShiftState(Message.KeyData)));
}

void TCustomActionList::UpdateActions() {
  if (state_ != asNormal) return;
  const auto cs = ComponentState();
  // Handlers stay quiet while the list is half read, shown in a designer or being destroyed.
  if (cs.Contains(csLoading) || cs.Contains(csDesigning) || cs.Contains(csDestroying)) return;
  // The copy allows for handlers that add or remove actions; an action no longer in the list is
  // skipped by the index test before it is touched.
  const std::vector<TContainedAction*> actions = actions_;
  for (TContainedAction* a : actions)
    if (IndexOfAction(a) >= 0 && !CallUserCode({this}, [&] { a->Update(); })) return;
}

// Only actions owned by the root being written are passed on; one that belongs to another owner is
// not stored with it.
void TCustomActionList::GetChildren(TGetChildProc proc, TComponent* root) {
  for (TContainedAction* a : actions_)
    if (a->Owner() == root) proc(a);
}

void TCustomActionList::SetChildOrder(TComponent* child, int order) {
  auto* a = dynamic_cast<TContainedAction*>(child);
  if (a && a->ActionList() == this) a->SetIndex(order);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == images_) {
    // Cleared directly and not through SetImages, which would call back into the image list while
    // it is going away.
    images_ = nullptr;
    Change();
  }
}

void TCustomActionList::Change() {
  if (OnChange) OnChange(this);
}

// Appends at the end and sets the action's pointer before the event, so that a handler already
// sees both sides in agreement. SetActionList has taken the action out of its former list by then.
void TCustomActionList::AddAction(TContainedAction* action) {
  actions_.push_back(action);
  action->actionList_ = this;
  Change();
}

void TCustomActionList::RemoveAction(TContainedAction* action) {
  EraseValue(actions_, action);
  action->actionList_ = nullptr;
  // While the list is being destroyed its actions leave one by one, and no change is reported for
  // them.
  if (!ComponentState().Contains(csDestroying)) Change();
}

// ---------------------------------------------------------------------------
// TActionList
// ---------------------------------------------------------------------------

BEGIN_CLASS(TActionList, TCustomActionList, (ConstructWith<TActionList, TComponent>))
  b.Prop(L"Images", &TActionList::Images, &TActionList::SetImages);
  // The default has to be the state a new list starts in, as a stored form leaves it out.
  DefaultValue(b.Prop(L"State", &TActionList::State, &TActionList::SetState), asNormal);
  b.Prop(L"OnChange", &TActionList::OnChange, &TActionList::OnChange);
  b.Prop(L"OnExecute", &TActionList::OnExecute, &TActionList::OnExecute);
  b.Prop(L"OnUpdate", &TActionList::OnUpdate, &TActionList::OnUpdate);
END_CLASS

TActionList::TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
