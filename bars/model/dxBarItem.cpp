#include "bars/model/dxBarItem.h"

#include "bars/model/dxBarItemActions.h"
#include "bars/model/dxBarItemPublishing.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarScreenTip.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "platform/core/Filer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"

#include <algorithm>

namespace {

bool IsLargeButton(TObject* AItem) { return AItem->InheritsFrom(TdxBarLargeButton::StaticClass()); }

template <class T>
void PublishButtonProperties(TClassBuilder<T>& b) {
  DefaultValue(b.Prop(L"AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp), 0);
  DefaultValue(b.Prop(L"ButtonStyle", &T::ButtonStyle, &T::SetButtonStyle), bsDefault);
  DefaultValue(b.Prop(L"CloseSubMenuOnClick", &T::CloseSubMenuOnClick, &T::SetCloseSubMenuOnClick), 1);
  DefaultValue(b.Prop(L"DropDownEnabled", &T::DropDownEnabled, &T::SetDropDownEnabled), 1);
  b.Prop(L"DropDownMenu", &T::DropDownMenu, &T::SetDropDownMenu);
  DefaultValue(b.Prop(L"GroupIndex", &T::GroupIndex, &T::SetGroupIndex), 0);
  DefaultValue(b.Prop(L"Down", &T::Down, &T::SetDown), 0).Stored = NotLinked<&TdxBarItemActionLink::IsCheckedLinked>;
  b.Prop(L"Glyph", &T::Glyph, &T::SetGlyph).Stored = [](TObject* o) { return static_cast<T*>(o)->GlyphIfAny() != nullptr; };
  b.Prop(L"LargeGlyph", &T::LargeGlyph, &T::SetLargeGlyph).Stored = [](TObject* o) {
    return static_cast<T*>(o)->LargeGlyphIfAny() != nullptr;
  };
  DefaultValue(b.Prop(L"Lowered", &T::Lowered, &T::SetLowered), 0);
  DefaultValue(b.Prop(L"ShortCut", &T::ShortCut, &T::SetShortCut), 0).Stored =
      NotLinked<&TdxBarItemActionLink::IsShortCutLinked>;
  DefaultValue(b.Prop(L"UnclickAfterDoing", &T::UnclickAfterDoing, &T::SetUnclickAfterDoing), 1);
  b.Prop(L"OnClick", &T::OnClick, &T::OnClick).Stored = NotLinked<&TdxBarItemActionLink::IsOnExecuteLinked>;
}

}  // namespace

IMPLEMENT_CLASS(TdxBarItem, TdxBarComponent, nullptr)

BEGIN_CLASS(TdxBarButton, TdxBarItem, (ConstructWith<TdxBarButton, TComponent>))
  PublishItemProperties(b);
  PublishButtonProperties(b);
  // A large button carries its small index in a property of its own, and
  // its large index is the one an action's image index follows.
  DefaultValue(b.Prop(L"ImageIndex", &TdxBarButton::ImageIndex, [](TdxBarButton* o, int v) { o->SetImageIndex(v); }), -1)
      .Stored = [](TObject* o) { return !IsLargeButton(o) && NotLinked<&TdxBarItemActionLink::IsImageIndexLinked>(o); };
  DefaultValue(b.Prop(L"LargeImageIndex", &TdxBarButton::LargeImageIndex,
                      [](TdxBarButton* o, int v) { o->SetLargeImageIndex(v); }), -1)
      .Stored = [](TObject* o) { return !IsLargeButton(o) || NotLinked<&TdxBarItemActionLink::IsImageIndexLinked>(o); };
  DefaultValue(b.Prop(L"PaintStyle", &TdxBarButton::PaintStyle, &TdxBarButton::SetPaintStyle), psStandard);
END_CLASS

BEGIN_CLASS(TdxBarLargeButton, TdxBarButton, (ConstructWith<TdxBarLargeButton, TComponent>))
  using L = TdxBarLargeButton;
  DefaultValue(b.Prop(L"AutoGrayScale", &L::AutoGrayScale, &L::SetAutoGrayScale), 1);
  DefaultValue(b.Prop(L"GlyphLayout", &L::GlyphLayout, &L::SetGlyphLayout), glTop);
  DefaultValue(b.Prop(L"Height", &L::Height, &L::SetHeight), 0);
  b.Prop(L"HotGlyph", &L::HotGlyph, &L::SetHotGlyph).Stored = [](TObject* o) {
    return !static_cast<L*>(o)->HotGlyph()->Empty();
  };
  DefaultValue(b.Prop(L"HotImageIndex", &L::HotImageIndex, &L::SetHotImageIndex), -1);
  DefaultValue(b.Prop(L"ShowCaption", &L::ShowCaption, &L::SetShowCaption), 1);
  DefaultValue(b.Prop(L"SyncImageIndex", &L::SyncImageIndex, &L::SetSyncImageIndex), 1);
  DefaultValue(b.Prop(L"Width", [](L* o) { return o->Width(); }, [](L* o, int v) { o->SetWidth(v); }), 0);
END_CLASS

BEGIN_CLASS(TdxBarLabel, TdxBarItem, (ConstructWith<TdxBarLabel, TComponent>))
  PublishItemProperties(b);
END_CLASS

BEGIN_CLASS(TdxBarSeparator, TdxBarLabel, (ConstructWith<TdxBarSeparator, TComponent>))
  DefaultValue(b.Prop(L"ShowCaption", &TdxBarSeparator::ShowCaption, &TdxBarSeparator::SetShowCaption), 1);
END_CLASS

// Texts that items load straight from the program's string table, not
// through the text repository: a replacement there does not change them.
static String DirectText(const TResStringRec& ARecord) { return LoadResString(&ARecord); }

// ---------------------------------------------------------------------------
// TdxBarItem
// ---------------------------------------------------------------------------

TdxBarItem::TdxBarItem(TComponent* AOwner) : TdxBarComponent(AOwner) {
  // A form holds hundreds of items: an item hears only of the components it
  // refers to (its action, screen tip, drop-down menu), which it asks for,
  // not of every other component of the form coming and going.
  SetHearsSiblings(false);
  TdxBarManager* manager = dxBarManagerFromObject(AOwner);
  // An item whose owner has no manager (made without owner, or on a frame or
  // data module whose form holds the manager) joins the first manager there is.
  if (!manager)
    if (TdxBarManagerList* list = dxBarManagerList()) manager = list->ManagerAt(0);
  if (manager) SetBarManager(manager);
}

// Made when a style is first given: most items of a form have none, and a form of
// thousands of items would otherwise hold two heap blocks per item for nothing. The slot
// count is the class's, known once the object is whole.
TdxBarItemStylesData* TdxBarItem::EnsureStylesData() {
  if (!FStylesData) {
    FStylesData = Make<TdxBarItemStylesData>(this, StyleCount());
    FStylesData->OnChange =
        TdxBarItemStylesDataChangeEvent::Bind<&TdxBarItem::HandleStylesChanged>(this);
  }
  return FStylesData;
}

void TdxBarItem::BeforeDestruction() {
  // OnDestroy runs while the item still hears of what goes: once the component's own
  // destruction step has run it is told of nothing, and a handler freeing what the item
  // points at (its drop-down menu, its action) would leave the links dropped next reading it.
  // The links go with the manager. The item leaves the manager's list first, and as each link
  // leaves its toolbar the manager's OnItemLinkDelete runs and the host's designer is told of
  // the change; any of them may free the manager or its form. Gone then, the manager could no
  // more let go of an item it no longer lists, which would read it as it ends: the manager and
  // the form are kept until the item has gone, and go then.
  if (!IsDestroying()) Destroying();
  CallUserCodeWhileFreeing({FBarManager, FBarManager ? FBarManager->Owner() : nullptr, Owner()}, [&] {
    if (OnDestroy) OnDestroy(this);
    TdxBarComponent::BeforeDestruction();
    FLeftItemList = true;
    if (FBarManager && FBarManager->DraggedItem() == this) FBarManager->SetDraggingItem(nullptr);
    DropAllLinks();
  });
}

TdxBarItem::~TdxBarItem() {
  TObject::Free(FStylesData);
  FStylesData = nullptr;
  while (!FLinks.empty()) FreeLastLink();
  TObject::Free(FActionLink);
  FActionLink = nullptr;
  TObject::Free(FLargeGlyph);
  TObject::Free(FGlyph);
  cxClearObjectLinks(this);
  // An item deleted without Free is still listed: a form frees its items last made first, so
  // the search starts at the end. One freed the usual way has left the list already, and a
  // search for it would walk the whole list in vain, for every item of a form that goes.
  if (FBarManager && FBarManager->ItemList() && !FLeftItemList) {
    TdxBarComponentList* items = FBarManager->ItemList();
    const int index = items->IndexOfItem(this, TList::FromEnd);
    if (index >= 0) items->Delete(index);
  }
}

void TdxBarItem::SetBarManager(TdxBarManager* AManager) {
  if (FBarManager == AManager) return;
  if (FBarManager && FBarManager->ItemList()) FBarManager->ItemList()->Remove(this);
  FBarManager = AManager;
  if (FBarManager) {
    FBarManager->ItemList()->Add(this);
    FLeftItemList = false;
  }
}

TComponent* TdxBarItem::GetParentComponent() { return HasParent() ? FBarManager : nullptr; }

void TdxBarItem::SetParentComponent(TComponent* AParent) {
  auto* manager = dynamic_cast<TdxBarManager*>(AParent);
  if (!manager) {
    // An item without category is stored with its form, which the reader
    // then offers as parent: the item keeps the manager it found.
    if (IsLoading()) return;
    throw EInvalidCast(L"Invalid class typecast");
  }
  SetBarManager(manager);
  BarManagerAssigned();
}

void TdxBarItem::Loaded() {
  TdxBarComponent::Loaded();
  if (TBasicAction* action = Action()) ApplyActionProperties(action, true);
  if (OnCreate) OnCreate(this);
}

bool TdxBarItem::Enabled() {
  if (FBarManager && FBarManager->IsCustomizing() && !FBarManager->Designing() && FCategory >= 0) return true;
  return FEnabled;
}

void TdxBarItem::SetEnabled(bool AValue) {
  if (FEnabled == AValue) return;
  FEnabled = AValue;
  if (!IsLoading()) EnabledChanged();
}

void TdxBarItem::SetVisible(TdxBarItemVisible AValue) {
  if (FVisible == AValue) return;
  FVisible = AValue;
  if (!IsLoading() && !ComponentState().Contains(csDesigning)) VisibilityChanged();
}

void TdxBarItem::SetName(const String& ANewName) {
  TdxBarComponent::SetName(ANewName);
  if (!(ComponentState().Contains(csDesigning) && ANewName.empty())) NotifyListsOfChange(false);
}

void TdxBarItem::SetAlign(TdxBarItemAlign AValue) {
  if (FAlign == AValue) return;
  FAlign = AValue;
  RepaintAllBars();
}

void TdxBarItem::SetGlyphLayout(TdxBarGlyphLayout AValue) {
  if (FGlyphLayout == AValue) return;
  FGlyphLayout = AValue;
  RepaintAllBars();
}

String TdxBarItem::CaptionWithoutMarkers() {
  String caption = Caption();
  const size_t amp = caption.find(L'&');
  if (amp != String::npos) caption.erase(amp, 1);
  const size_t dots = caption.find(L"...");
  if (dots != String::npos) caption.erase(dots, 3);
  return caption;
}

bool TdxBarItem::HintMatchesCaption() {
  const size_t bar = FHint.find(L'|');
  return (bar == String::npos ? FHint : FHint.substr(0, bar)) == CaptionWithoutMarkers();
}

bool TdxBarItem::CaptionNeedsStoring() { return !FActionLink || !FActionLink->IsCaptionLinked(); }

void TdxBarItem::SetCaption(const String& AValue) {
  if (FCaption == AValue) return;
  const bool hintFollows =
      !IsLoading() && !FCheckDefaults && CaptionSetsHint() && (FHint.empty() || HintMatchesCaption());
  FCaption = AValue;
  if (IsLoading()) return;
  if (hintFollows) {
    const size_t bar = FHint.find(L'|');
    FHint = CaptionWithoutMarkers() + (bar == String::npos ? String() : FHint.substr(bar));
  }
  CaptionChanged();
}

void TdxBarItem::SetCategory(int AValue) {
  if (IsLoading()) {
    FCategory = AValue;
    return;
  }
  if (!FBarManager || AValue < 0 || AValue >= FBarManager->Categories()->Count()) return;
  // The host's designer, told of the move, may free the designed form with this item.
  TObjectWatch self(this);
  MoveIntoCategoryOrder(AValue);
  if (!self) return;
  FCategory = AValue;
  NotifyListsOfChange(true);
}

// Behind the last item of the category in the manager's item list. The list
// is searched from its end: a new item is last, most often right behind its
// category's last one.
void TdxBarItem::MoveIntoCategoryOrder(int ACategory) {
  TdxBarComponentList* items = FBarManager->ItemList();
  int last = items->Count() - 1;
  while (last >= 0 && static_cast<TdxBarItem*>(items->Items(last))->Category() != ACategory) --last;
  if (last < 0) return;
  const int own = Index();
  FBarManager->MoveItem(own, last < own ? last + 1 : last);
}

void TdxBarItem::SetDescription(const String& AValue) {
  if (Description() == AValue) return;
  FRare.Edit().FDescription = AValue;
  NotifyListsOfChange(false);
}

TBitmap* TdxBarItem::Glyph() const {
  if (!FGlyph)
    FGlyph = dxBarNewNotifyingBitmap(TNotifyEvent::Bind<&TdxBarItem::GlyphChanged>(const_cast<TdxBarItem*>(this)));
  return FGlyph;
}

TBitmap* TdxBarItem::GlyphIfAny() const { return FGlyph && !FGlyph->Empty() ? FGlyph : nullptr; }

void TdxBarItem::SetGlyph(TBitmap* AValue) { Glyph()->Assign(AValue); }

TBitmap* TdxBarItem::LargeGlyph() const {
  if (!FLargeGlyph)
    FLargeGlyph = dxBarNewNotifyingBitmap(
        TNotifyEvent::Bind<&TdxBarItem::LargeGlyphChanged>(const_cast<TdxBarItem*>(this)));
  return FLargeGlyph;
}

TBitmap* TdxBarItem::LargeGlyphIfAny() const { return FLargeGlyph && !FLargeGlyph->Empty() ? FLargeGlyph : nullptr; }

void TdxBarItem::SetLargeGlyph(TBitmap* AValue) { LargeGlyph()->Assign(AValue); }

void TdxBarItem::SetImageIndex(int AValue) {
  if (FImageIndex == AValue) return;
  FImageIndex = AValue;
  ImageIndexChanged();
}

void TdxBarItem::SetLargeImageIndex(int AValue) {
  if (FLargeImageIndex == AValue) return;
  FLargeImageIndex = AValue;
  LargeImageIndexChanged();
}

void TdxBarItem::SetShortCut(TShortCut AValue) {
  if (FShortCut == AValue) return;
  FShortCut = AValue;
  if (!IsLoading()) ShortCutChanged();
}

void TdxBarItem::SetPaintStyle(TdxBarPaintStyle AValue) {
  if (FPaintStyle == AValue) return;
  FPaintStyle = AValue;
  if (!IsLoading()) PaintStyleChanged();
}

void TdxBarItem::SetShowCaption(bool AValue) {
  if (FShowCaption == AValue) return;
  FShowCaption = AValue;
  if (!IsLoading()) RepaintAllBars();
}

void TdxBarItem::SetWidth(int AValue) {
  if (AValue < 0 || AValue == FWidth) return;
  FWidth = AValue;
  WidthChanged();
}

int TdxBarItem::Index() const {
  return FBarManager ? FBarManager->ItemList()->IndexOfItem(const_cast<TdxBarItem*>(this), TList::FromEnd) : -1;
}

void TdxBarItem::SetIndex(int AValue) {
  if (FBarManager) FBarManager->MoveItem(Index(), AValue);
}

bool TdxBarItem::ActuallyVisible() {
  const bool customizing = FBarManager && FBarManager->IsCustomizing();
  return (FVisible == ivAlways && (HasDisplayableContent() || customizing)) ||
         (FVisible == ivInCustomizing && customizing);
}

TdxBarItemLink* TdxBarItem::CurItemLink() const {
  for (TdxBarItemLink* link : FLinks)
    if (link->Control() && link->Control()->IsActive()) return link;
  return nullptr;
}

TdxBarItemLink* TdxBarItem::LinkAt(int AIndex) const {
  return AIndex >= 0 && AIndex < LinkCount() ? FLinks[AIndex] : nullptr;
}

bool TdxBarItem::VisibleForUser() const {
  return std::any_of(FLinks.begin(), FLinks.end(), [](TdxBarItemLink* l) { return l->CanVisibleIndex() != -1; });
}

void TdxBarItem::AddLink(TdxBarItemLink* ALink) { FLinks.push_back(ALink); }

void TdxBarItem::RemoveLink(TdxBarItemLink* ALink) {
  FLinks.remove(ALink);
}

TCustomImageList* TdxBarItem::GetCurImages() { return FBarManager ? FBarManager->Images() : nullptr; }

bool TdxBarItem::ImageListHasImage(TCustomImageList* AImages, int AIndex) { return cxIsValidImageIndex(AImages, AIndex); }

bool TdxBarItem::HasImage() { return ImageListHasImage(GetCurImages(), FImageIndex); }

void TdxBarItem::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarItem*>(ASource);
  if (!source) {
    TdxBarComponent::Assign(ASource);
    return;
  }
  // A value set may rebuild the item's controls, and a focused edit's
  // control going runs its OnExit, whose handler may free this item, the
  // source or the form: the copy ends there.
  TObjectWatch self(this), sourceAlive(source);
  auto step = [&](auto ASet) {
    if (self && sourceAlive) ASet();
  };
  step([&] { SetAction(source->Action()); });
  step([&] { SetAlign(source->FAlign); });
  step([&] { SetCaption(source->Caption()); });
  step([&] { SetCategory(source->FCategory); });
  step([&] { SetDescription(source->Description()); });
  step([&] { SetEnabled(source->FEnabled); });
  step([&] { SetHelpContext(source->HelpContext()); });
  step([&] { SetHint(source->FHint); });
  step([&] { SetKeyTip(source->KeyTip()); });
  step([&] { SetMergeKind(source->MergeKind()); });
  step([&] { SetMergeOrder(source->MergeOrder()); });
  step([&] { SetStyle(source->Style()); });
  step([&] { SetScreenTip(source->ScreenTip()); });
  step([&] { SetVisible(source->FVisible); });
  step([&] { SetData(source->Data()); });
  step([&] { SetGlyph(source->FGlyph); });
  step([&] { SetImageIndex(source->FImageIndex); });
  step([&] { SetLargeGlyph(source->FLargeGlyph); });
  step([&] { SetLargeImageIndex(source->FLargeImageIndex); });
  step([&] { SetShortCut(source->FShortCut); });
  step([&] { OnClick = source->OnClick; });
}

void TdxBarItem::AssignTo(TPersistent* ADest) {
  auto* action = dynamic_cast<TCustomAction*>(ADest);
  if (!action) {
    TdxBarComponent::AssignTo(ADest);
    return;
  }
  action->SetCaption(Caption());
  if (auto* button = dynamic_cast<TdxBarButton*>(this)) action->SetChecked(button->Down());
  action->SetEnabled(Enabled());
  action->SetHelpContext(HelpContext());
  action->SetHint(FHint);
  action->SetImageIndex(FImageIndex);
  action->SetShortCut(FShortCut);
  // An item shown only while customizing leaves the action as it is.
  if (FVisible != ivInCustomizing) action->SetVisible(FVisible == ivAlways);
  action->OnExecute = OnClick;
}

// ---------------------------------------------------------------------------
// Action binding
// ---------------------------------------------------------------------------

TBasicAction* TdxBarItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TClass TdxBarItem::ActionLinkClass() { return TdxBarItemActionLink::StaticClass(); }

void TdxBarItem::SetAction(TBasicAction* AValue) {
  TBasicAction* old = Action();
  if (old == AValue) return;
  // The notice is one link for both sides: an action switched away from while
  // it runs for this item still follows the item as the component it runs for.
  if (old && old->ActionComponent() != this) old->RemoveFreeNotification(this);
  if (!AValue) {
    TObject::Free(FActionLink);
    FActionLink = nullptr;
    return;
  }
  // Values taken from an action still being read do not count as a change
  // of the design.
  const bool actionLoading = AValue->ComponentState().Contains(csLoading);
  TdxBarManager* lockedManager = actionLoading ? FBarManager : nullptr;
  if (lockedManager) lockedManager->SetDesignerNotifyLock(true);
  // Taking the action's values may run handlers that free this item, the
  // action or the form (see ApplyActionProperties).
  TObjectWatch self(this), actionAlive(AValue), managerAlive(lockedManager);
  TFinally unlock{[&] {
    if (managerAlive) lockedManager->SetDesignerNotifyLock(false);
  }};
  if (!FActionLink) {
    const TClass cls = ActionLinkClass();
    if (!cls || !cls->InheritsFrom(TdxBarItemActionLink::StaticClass()))
      throw EInvalidCast(L"Invalid class typecast");
    FActionLink = static_cast<TdxBarItemActionLink*>(cls->NewInstance(static_cast<TObject*>(this)));
  }
  FActionLink->SetAction(AValue);
  FActionLink->OnChange = TNotifyEvent::Bind<&TdxBarItem::HandleActionChange>(this);
  ApplyActionProperties(AValue, actionLoading);
  if (self && actionAlive) AValue->FreeNotification(this);
}

void TdxBarItem::UpdateFromAction() {
  if (FActionLink) FActionLink->Update();
}

void TdxBarItem::HandleActionChange(TObject* ASender) {
  if (ASender && ASender == Action()) ApplyActionProperties(Action(), false);
}

void TdxBarItem::ApplyActionProperties(TBasicAction* AAction, bool ACheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(AAction);
  if (!action) return;
  // A value taken may rebuild the item's controls, and a focused edit's
  // control going runs its OnExit, whose handler may free this item or the
  // action (with the form): the rest is then taken by nobody.
  TObjectWatch self(this), actionAlive(action);
  auto alive = [&] { return self.Alive() && actionAlive.Alive(); };
  if (!ACheckDefaults || FCaption.empty()) {
    // In check-defaults mode the caption arrives without taking the hint along.
    FCheckDefaults = ACheckDefaults;
    TFinally reset{[&] {
      if (self) FCheckDefaults = false;
    }};
    SetCaption(action->Caption());
  }
  if (!alive()) return;
  if (auto* button = dynamic_cast<TdxBarButton*>(this))
    if (!ACheckDefaults || !button->Down()) button->SetDown(action->Checked());
  if (!alive()) return;
  if (!ACheckDefaults || Enabled()) SetEnabled(action->Enabled());
  if (!alive()) return;
  if (!ACheckDefaults || HelpContext() == 0) SetHelpContext(action->HelpContext());
  if (!ACheckDefaults || FHint.empty()) SetHint(action->Hint());
  if (!ACheckDefaults || EditableImageIndex() == -1) AssignEditableImageIndex(action->ImageIndex());
  if (!alive()) return;
  if (!ACheckDefaults || FShortCut == 0) SetShortCut(action->ShortCut());
  if (!alive()) return;
  if (!ACheckDefaults || FVisible == ivAlways) SetVisible(dxBarVisibleFromBoolean(action->Visible()));
  if (!alive()) return;
  if (!ACheckDefaults || !OnClick) OnClick = action->OnExecute;
}

// ---------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------

TcxStyle* TdxBarItem::Style() const { return FStylesData ? FStylesData->GetStyle(0) : nullptr; }

void TdxBarItem::SetStyle(TcxStyle* AValue) {
  if (AValue || FStylesData) EnsureStylesData()->SetStyle(0, AValue);
}

void TdxBarItem::HandleStylesChanged(TdxBarItemStyleChangeKind AKind) {
  if (ComponentState().Contains(csDestroying)) return;
  if (AKind == sckStructure) {
    // A control going may run a focused edit's OnExit, which may free links, this item or the form.
    TObjectWatch self(this);
    for (TdxBarItemLink* link : TWatchedObjects<TdxBarItemLink>(FLinks.Snapshot())) {
      if (!self) break;
      if (link && link->Control()) link->RecreateControl();
    }
    if (self) RepaintAllBars();
  } else if (AKind == sckDrawing) {
    ForEachLinkControl([](TdxBarItemControlBase* c) { c->RecalcDrawingConsts(); });
    RepaintUnfocusedControls();
  }
}

void TdxBarItem::GetStyleViewParams(TcxViewParams& AParams) { GetStyleViewParamsOf(Style(), AParams); }

void TdxBarItem::GetStyleViewParamsOf(TcxStyle* AStyle, TcxViewParams& AParams) {
  AParams = TcxViewParams();
  TcxStyle* style = AStyle;
  if (!style) return;
  const TcxStyleValues values = style->AssignedValues();
  if (values.Contains(svBitmap)) AParams.Bitmap = style->Bitmap();
  if (values.Contains(svColor)) AParams.Color = style->Color();
  if (values.Contains(svFont)) AParams.Font = style->Font();
  if (values.Contains(svTextColor)) AParams.TextColor = style->TextColor();
}

// ---------------------------------------------------------------------------
// Click path
// ---------------------------------------------------------------------------

TdxBarItemLink* TdxBarItem::ClickItemLink() const {
  return FClickItemLink ? static_cast<TdxBarItemLink*>(FClickItemLink->Get()) : nullptr;
}

void TdxBarItem::SetClickItemLink(TdxBarItemLink* ALink) {
  if (!FClickItemLink) {
    if (!ALink) return;
    FClickItemLink = std::make_unique<TObjectWatch>();
  }
  FClickItemLink->Reset(ALink);
}

void TdxBarItem::Click() {
  if (CanClickByShortCut()) DirectClick();
}

void TdxBarItem::DirectClick() {
  if (!Enabled()) return;
  // A handler that freed the item and then raised: the application's handler
  // must not be handed the item that went as the sender.
  TObjectWatch self(this);
  try {
    // The manager's handler may free the item, or the whole form.
    if (FBarManager && !CallUserCode({this}, [&] { FBarManager->DoClickItem(this); })) return;
    DoClick();
  } catch (...) {
    Application->HandleException(self ? this : nullptr);
  }
}

void TdxBarItem::DoClick() {
  TBasicAction* action = Action();
  // Only the code is compared: OnClick taken from the action runs the action
  // (its list and update handlers included), not the handler alone.
  if (OnClick && (!action || OnClick.Method().Code != action->OnExecute.Method().Code)) {
    OnClick(this);
    return;
  }
  if (IsDesigning()) return;
  if (FActionLink) FActionLink->Execute(this);
}

bool TdxBarItem::ExecuteShortCut(TShortCut AShortCut) {
  if (!Enabled()) return false;
  if (CanClickByShortCut() && AShortCut == FShortCut) {
    Click();
    return true;
  }
  if (TdxBarItemLinks* links = ItemLinks()) return links->ExecuteShortCut(AShortCut);
  return false;
}

bool TdxBarItem::CanBePlacedOn(int, TComponent*, String& AErrorText) {
  AErrorText.clear();
  return true;
}

bool TdxBarItem::CanAccelerateLink(TdxBarItemLink*) { return Enabled(); }

TClass TdxBarItem::GetItemControlClass(bool) {
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  return registry ? registry->ItemControlClassOf(ClassType()) : nullptr;
}

String TdxBarItem::GetNewItemCaption() { return DirectText(dxSBAR_NEWITEMCAPTION); }

void TdxBarItem::DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
  DrawCommandListEntry(ACanvas, ARect, ASelected, TdxBarCommandListEntry::Button);
}

void TdxBarItem::DrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected,
                                      TdxBarCommandListEntry AEntry) {
  const String caption = dxBarRemoveAccelChars(Caption());
  if (TdxBarCommandListDrawProc draw = dxBarCommandListDrawer()) {
    draw(ACanvas, ARect, ASelected, caption, this, AEntry);
    return;
  }
  // Without the customization form's painter: the system's list look.
  if (ASelected) {
    ACanvas->Brush()->SetColor(clHighlight);
    ACanvas->FillRect(ARect);
  } else {
    DrawCommandListBackground(ACanvas, ARect, false);
  }
  ACanvas->Font()->SetColor(ASelected ? clHighlightText : clWindowText);
  TRect textRect = ARect;
  textRect.Left += 2;
  String text = caption;
  ACanvas->TextRect(textRect, text, {tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis});
}

void TdxBarItem::DrawCommandListBackground(TCanvas* ACanvas, const TRect& ARect, bool) {
  ACanvas->Brush()->SetColor(clWindow);
  ACanvas->FillRect(ARect);
}

void TdxBarItem::ShowEventHandlerInDesigner() {
  if (IdxBarDesigner* designer = dxBarDesignerOf(FBarManager)) designer->ShowDefaultEventHandler(this);
}

// ---------------------------------------------------------------------------
// Change notices
// ---------------------------------------------------------------------------

// A control told of a change may lay its bar out anew and make its controls again, and a
// focused edit's control going runs its item's OnExit, which may free links, this item or the
// form: the walk skips links gone and ends where this item went.
template <class F>
bool TdxBarItem::ForEachLinkControl(F&& AProc, TdxBarUserDefines ASkipOverridden) const {
  TObjectWatch self(const_cast<TdxBarItem*>(this));
  for (TdxBarItemLink* link : TWatchedObjects<TdxBarItemLink>(FLinks.Snapshot())) {
    if (!self) break;
    if (link)
      if (TdxBarItemControlBase* control = link->Control())
        if ((link->UserDefine() * ASkipOverridden).Empty()) AProc(control);
  }
  return static_cast<bool>(self);
}

void TdxBarItem::CaptionChanged() {
  if (ForEachLinkControl([](TdxBarItemControlBase* c) { c->CaptionChanged(); }, {udCaption}))
    NotifyListsOfChange(false);
}

void TdxBarItem::EnabledChanged() {
  if (ForEachLinkControl([](TdxBarItemControlBase* c) {
        c->ClearDrawingCache(false);
        c->EnabledStateChanged();
      }))
    NotifyListsOfChange(false);
}

void TdxBarItem::ImageIndexChanged() {
  if (ForEachLinkControl([](TdxBarItemControlBase* c) { c->ClearDrawingCache(true); }, {udGlyph}) &&
      ForEachLinkControl([](TdxBarItemControlBase* c) { c->ImageChanged(); }, {udGlyph}))
    NotifyListsOfChange(false);
}

void TdxBarItem::HotImageChanged() {
  ForEachLinkControl([](TdxBarItemControlBase* c) {
    c->ClearDrawingCache(false);
    c->HotImageChanged();
  });
}

void TdxBarItem::LargeImageIndexChanged() {
  if (ForEachLinkControl([](TdxBarItemControlBase* c) { c->ClearDrawingCache(true); }) &&
      ForEachLinkControl([](TdxBarItemControlBase* c) { c->LargeImageChanged(); }))
    NotifyListsOfChange(false);
}

void TdxBarItem::PaintStyleChanged() {}

void TdxBarItem::ShortCutChanged() {
  TObjectWatch self(this);
  RepaintBarsOfKinds({bkSubMenu});
  if (self) NotifyListsOfChange(false);
}

void TdxBarItem::VisibilityChanged() { ApplyLinksVisibility(false); }

void TdxBarItem::ApplyLinksVisibility(bool ALinksOnly) {
  // A link's control going, and the rebuild the bracket ends with, may run a focused edit's
  // OnExit, which may free links, this item, the manager or the form.
  TdxBarManager* manager = FBarManager;
  TObjectWatch self(this), managerAlive(manager);
  if (manager) ALinksOnly ? manager->BeginLinksUpdate() : manager->BeginUpdate();
  try {
    for (TdxBarItemLink* link : TWatchedObjects<TdxBarItemLink>(FLinks.Snapshot())) {
      if (!self) break;
      if (link) link->ApplyVisibility();
    }
  } catch (...) {
    if (managerAlive) manager->EndUpdate();
    throw;
  }
  if (managerAlive) manager->EndUpdate();
  if (self) NotifyListsOfChange(false);
}

void TdxBarItem::WidthChanged() {
  ForEachLinkControl([](TdxBarItemControlBase* c) { c->WidthChanged(); }, {udWidth});
}

void TdxBarItem::RefreshLinkControls() {
  ForEachLinkControl([](TdxBarItemControlBase* c) { c->RefreshContent(); });
}

// A control selected on a window in menu or keyboard mode keeps the look
// that window gave it.
bool TdxBarItem::IsControlOfActiveSelection(TdxBarItemControlBase* AControl) const {
  IdxBarControl* bar = AControl->ItemLink() ? AControl->ItemLink()->BarControl() : nullptr;
  return bar && AControl->IsSelected() && bar->IsActive();
}

void TdxBarItem::RepaintUnfocusedControls() {
  ForEachLinkControl([this](TdxBarItemControlBase* c) {
    if (!IsControlOfActiveSelection(c)) c->Repaint();
  });
}

// A toolbar repainted whole is laid out anew and may make its controls
// again: a focused edit's control going runs its OnExit, which may free
// links, this item or the form.
void TdxBarItem::RepaintBarsOfKinds(TdxBarKinds AKinds) {
  TObjectWatch self(this);
  for (TdxBarItemLink* link : TWatchedObjects<TdxBarItemLink>(FLinks.Snapshot())) {
    if (!self) break;
    if (!link) continue;
    TdxBarItemControlBase* control = link->Control();
    IdxBarControl* bar = link->BarControl();
    if (!control || !bar || !AKinds.Contains(bar->Kind()) || IsControlOfActiveSelection(control)) continue;
    bar->RepaintBar();
  }
}

// A link whose free waits (kept by a step that called the code freeing this item) leaves the
// item, and goes once the keeping ends.
void TdxBarItem::FreeLastLink() {
  TdxBarItemLink* link = FLinks.back();
  FreeListEntry(link, [link] { link->SetItem(nullptr); });
}

void TdxBarItem::DropAllLinks() {
  if (FLinks.empty()) return;
  TdxBarManager* manager = FBarManager && !FBarManager->IsDestroying() ? FBarManager : nullptr;
  // Only links go: the bracket's end lays out again the toolbars that lost one,
  // keeping the controls of the links that stay (a menu open from one of them
  // stays open), and repaints the others as they stand. A link in an open menu
  // drops its row by itself, as when it is freed alone: only links shown on
  // toolbars take the bracket.
  const bool bracket = manager && std::any_of(FLinks.begin(), FLinks.end(), [](TdxBarItemLink* l) {
                         IdxBarControl* control = l->BarControl();
                         return control && control->Kind() != bkSubMenu;
                       }) && !manager->IsUpdateLocked();
  // Each link freed runs the manager's OnItemLinkDelete, which may free the form, and this
  // item and the manager with it. An item whose own free is under way stays whole until it
  // ends; any other stops dropping once it went, and the bracket is closed only on a manager
  // that is left.
  const bool going = TObject::FreeUnderWay(this);
  TObjectWatch self(going ? nullptr : this), managerAlive(manager);
  auto left = [&] { return going || self.Alive(); };
  if (bracket) manager->BeginLinksUpdate();
  try {
    while (left() && !FLinks.empty()) FreeLastLink();
  } catch (...) {
    if (bracket && managerAlive) manager->EndUpdate();
    throw;
  }
  if (bracket && managerAlive) manager->EndUpdate();
}

// ---------------------------------------------------------------------------
// Design-time selection
// ---------------------------------------------------------------------------

bool TdxBarItem::MayBeDeleted(bool ADeleteComponent) {
  if (LinkCount() > 0 && !ADeleteComponent) return true;
  IdxBarDesigner* designer = dxBarDesignerOf(FBarManager);
  return !designer || designer->CanDeleteComponent(this);
}

void TdxBarItem::DeleteFromDesigner(IdxBarSelectableItem*& AReference, bool ADeleteComponent) {
  if (ADeleteComponent || LinkCount() == 0)
    TdxBarComponent::DeleteFromDesigner(AReference, ADeleteComponent);
  else
    DropAllLinks();
}

void TdxBarItem::RunCustomizationAction(TdxBarCustomizationAction AAction) {
  if (LinkCount() != 1) return;
  TdxBarItemLink* link = FLinks.front();
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  if (controller && controller->LastSelectedItem() == static_cast<IdxBarSelectableItem*>(link)) return;
  link->RunCustomizationAction(AAction);
}

void TdxBarItem::CollectMasterObjects(TdxObjectList* AList) {
  if (FBarManager) AList->Add(FBarManager->Owner());
}

TdxBarItemLink* TdxBarItem::DesignSelectedLink() const {
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  TdxBarItemLink* link = controller && FBarManager ? controller->DesignSelectedLink(FBarManager) : nullptr;
  if (link && link->Item() == this) return link;
  return LinkAt(0);
}

IdxBarSelectableItem* TdxBarItem::FollowingSelectable() {
  TdxBarItemLink* start = DesignSelectedLink();
  if (!start) return nullptr;
  for (IdxBarSelectableItem* next = start->FollowingSelectable(); next && next != start;
       next = next->FollowingSelectable()) {
    auto* link = dynamic_cast<TdxBarItemLink*>(next);
    if (!link) return nullptr;
    if (link->Item() && link->Item() != this) return link->Item();
  }
  return nullptr;
}

TPersistent* TdxBarItem::SelectableParentObject() {
  TdxBarItemLink* link = DesignSelectedLink();
  return link && link->BarControl() ? link->Owner()->Owner() : nullptr;
}

TdxBarCustomizationActions TdxBarItem::SupportedCustomizationActions() {
  if (!FBarManager || !FBarManager->Designing()) return {caReset, caDeleteLink, caChangeCaption, caChangeBeginGroup};
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  if (controller && controller->CustomizingItemLink())
    return {caReset,         caDelete,           caDeleteItem,        caDeleteLink,
            caChangeCaption, caChangePosition,   caChangeViewLevels,  caChangeDistributed,
            caChangeBeginGroup, caChangeVisible, caChangeRecentList};
  return {caDelete};
}

bool TdxBarItem::SelectParentInDesigner() {
  TdxBarItemLink* link = DesignSelectedLink();
  if (!link) return false;
  if (IdxBarDesigner* designer = dxBarDesignerOf(FBarManager))
    if (TComponent* owner = link->Owner() ? link->Owner()->Owner() : nullptr) designer->SelectObject(owner, soExclusive);
  return true;
}

void TdxBarItem::SelectionStateChanged() {
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->SynchronizeLastSelectedItem();
  ForEachLinkControl([](TdxBarItemControlBase* c) { c->Repaint(); });
}

// ---------------------------------------------------------------------------
// TdxBarButton
// ---------------------------------------------------------------------------

bool dxBarMenuAcceptsItem(IdxBarLinksOwner* AMenu, TComponent* AContainer, TdxBarItem* AItem, String& AErrorText) {
  if (!AItem || !AItem->CanBePlacedOn(1, AContainer, AErrorText)) return false;
  TdxBarItemLinks* own = AItem->ItemLinks();
  if (own && own->IsReferencedBy(AMenu)) {
    AErrorText = cxLookUpResourceString(&dxSBAR_RECURSIVEMENUS);
    return false;
  }
  return true;
}

TdxBarButton::TdxBarButton(TComponent* AOwner) : TdxBarItem(AOwner) { FUnclickAfterDoing = true; }

void TdxBarButton::SetDropDownMenu(TdxBarPopupMenu* AValue) {
  if (AValue == FDropDownMenu) return;
  if (AValue && AValue->ItemLinks()->IsReferencedBy(this))
    throw EdxException(cxLookUpResourceString(&dxSBAR_RECURSIVEMENUS));
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = AValue;
  if (FDropDownMenu) FDropDownMenu->FreeNotification(this);
}

TdxBarItemLinks* TdxBarButton::ItemLinks() { return FDropDownMenu ? FDropDownMenu->ItemLinks() : nullptr; }

IdxBarControl* TdxBarButton::CreateBarControl() { return FDropDownMenu ? FDropDownMenu->SubMenuControl() : nullptr; }

bool TdxBarButton::CanContainItem(TdxBarItem* AItem, String& AErrorText) {
  if (FDropDownMenu) return FDropDownMenu->CheckRecursion(AItem, AErrorText);
  AErrorText.clear();
  return false;
}

void TdxBarButton::Notification(TComponent* AComponent, TOperation AOperation) {
  TdxBarItem::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

void TdxBarButton::ShowDropDownMenu(TdxBarItemControlBase* AControl, int X, int Y, bool AByMouse) {
  TdxBarPopupMenu* menu = FDropDownMenu;
  IdxBarPopupMenuWindows* windows = dxBarPopupMenuWindows();
  if (!menu || !AControl || !windows) return;
  const TdxBarDropDownPlacement placement = windows->DropDownPlacement(AControl);
  TcxObjectLinkScope menuAlive(menu);
  TcxObjectLinkScope controlAlive(AControl);
  menu->SetOwnerItemControl(AControl);
  TFinally reset{[&] {
    if (menuAlive.Alive()) menu->SetOwnerItemControl(nullptr);
  }};
  const TRect* ownerBounds = placement.OwnerBounds.IsEmpty() ? nullptr : &placement.OwnerBounds;
  if (placement.OpensSideways)
    menu->PopupEx(X, Y, placement.ItemWidth, 0, placement.ShowAnimation, ownerBounds, false, placement.OwnerControl);
  else
    menu->PopupEx(X, Y, 0, placement.ItemHeight, placement.ShowAnimation, ownerBounds, false,
                  placement.OwnerControl);
  if (!menuAlive.Alive() || !controlAlive.Alive()) return;
  if (IdxBarControl* window = menu->SubMenuControl()) windows->AttachDropDownButton(window, AControl, AByMouse);
}

TdxBarButtonStyle TdxBarButton::ButtonStyle() const {
  const bool checked = FInternalStates.Contains(bstChecked);
  const bool dropDown = FInternalStates.Contains(bstDropDown);
  return checked ? (dropDown ? bsCheckedDropDown : bsChecked) : (dropDown ? bsDropDown : bsDefault);
}

void TdxBarButton::SetButtonStyle(TdxBarButtonStyle AValue) {
  if (ButtonStyle() == AValue) return;
  FInternalStates = {};
  if (AValue == bsChecked || AValue == bsCheckedDropDown) FInternalStates.Include(bstChecked);
  if (AValue == bsDropDown || AValue == bsCheckedDropDown) FInternalStates.Include(bstDropDown);
  // Only a checkable button belongs to a group: a number kept by one made plain would still
  // carry its AllowAllUp to the group, and would be stored yet not read back.
  if (!IsCheckable()) FGroupIndex = 0;
  SetDown(false);
  TObjectWatch self(this);
  if (!IsLoading()) RepaintAllBars();
  if (self) NotifyListsOfChange(false);
}

template <class F>
void TdxBarButton::ForEachGroupButton(F&& AProc) {
  if (!FBarManager) return;
  for (int i = 0; i < FBarManager->ItemCount(); ++i)
    if (auto* button = dynamic_cast<TdxBarButton*>(FBarManager->Items(i)))
      if (button != this && button->FGroupIndex == FGroupIndex) AProc(button);
}

TdxBarButton* TdxBarButton::FindDownGroupButton() {
  TdxBarButton* found = nullptr;
  ForEachGroupButton([&found](TdxBarButton* b) {
    if (!found && b->IsCheckable() && b->FDown) found = b;
  });
  return found;
}

bool TdxBarButton::OtherGroupButtonDown() { return FindDownGroupButton() != nullptr; }

void TdxBarButton::SetAllowAllUp(bool AValue) {
  if (FAllowAllUp == AValue) return;
  FAllowAllUp = AValue;
  if (FGroupIndex != 0) ForEachGroupButton([AValue](TdxBarButton* b) { b->FAllowAllUp = AValue; });
}

void TdxBarButton::SetDown(bool AValue) {
  if (FDown == AValue || (AValue && !IsCheckable())) return;
  TdxBarButton* previous = nullptr;
  if (!IsLoading() && IsCheckable() && FGroupIndex != 0) {
    if (AValue)
      previous = FindDownGroupButton();
    else if (!FAllowAllUp && !OtherGroupButtonDown())
      return;
  }
  FDown = AValue;
  if (IsLoading()) return;
  RepaintUnfocusedControls();
  if (previous) previous->SetDown(false);
}

void TdxBarButton::SetDropDownEnabled(bool AValue) {
  if (FDropDownEnabled == AValue) return;
  FDropDownEnabled = AValue;
  if (!IsLoading()) RepaintUnfocusedControls();
}

void TdxBarButton::SetGroupIndex(int AValue) {
  if (FGroupIndex == AValue) return;
  FGroupIndex = IsCheckable() ? AValue : 0;
  SetDown(false);
}

void TdxBarButton::SetLowered(bool AValue) {
  if (FLowered == AValue) return;
  FLowered = AValue;
  if (!IsLoading()) RepaintAllBars();
}

void TdxBarButton::Click() {
  if (Enabled() && IsCheckable()) SetDown(!FDown);
  TdxBarItem::Click();
}

bool TdxBarButton::CanAccelerateLink(TdxBarItemLink* ALink) {
  if (!TdxBarItem::CanAccelerateLink(ALink)) return false;
  if (!ALink || !dynamic_cast<TdxBar*>(ALink->Owner()->Owner())) return true;
  auto showsCaption = [](TdxBarPaintStyle AStyle) { return AStyle == psCaption || AStyle == psCaptionGlyph; };
  if (showsCaption(ALink->PaintStyle())) return true;
  TdxBarItemControlBase* control = ALink->Control();
  return control && showsCaption(control->EffectivePaintStyle());
}

void TdxBarButton::PaintStyleChanged() {
  ForEachLinkControl([](TdxBarItemControlBase* c) { c->PaintStyleChanged(); }, {udPaintStyle});
}

String TdxBarButton::GetNewItemCaption() { return DirectText(dxSBAR_NEWBUTTONCAPTION); }

TdxBarCustomizationActions TdxBarButton::SupportedCustomizationActions() {
  TdxBarCustomizationActions actions = TdxBarItem::SupportedCustomizationActions();
  actions.Include(caChangeButtonPaintStyle);
  if (BarManager() && BarManager()->Designing()) actions.Include(caChangeButtonGroup);
  return actions;
}

// ---------------------------------------------------------------------------
// TdxBarLargeButton
// ---------------------------------------------------------------------------

TdxBarLargeButton::TdxBarLargeButton(TComponent* AOwner) : TdxBarButton(AOwner) {
  FShowCaption = true;
  FHotGlyph = dxBarNewNotifyingBitmap(TNotifyEvent::Bind<&TdxBarLargeButton::HandleHotGlyphChanged>(this));
}

TdxBarLargeButton::~TdxBarLargeButton() {
  TObject::Free(FHotGlyph);
  FHotGlyph = nullptr;
}

void TdxBarLargeButton::SetHotGlyph(TBitmap* AValue) { FHotGlyph->Assign(AValue); }

void TdxBarLargeButton::HotImageChanged() {
  ForEachLinkControl([](TdxBarItemControlBase* c) { c->HotImageChanged(); });
}

bool TdxBarLargeButton::HotImageAvailable() {
  TdxBarImageOptions* options = BarManager() ? BarManager()->ImageOptions() : nullptr;
  return options && ImageListHasImage(options->HotImages(), FHotImageIndex);
}

bool TdxBarLargeButton::LargeImageAvailable() {
  TdxBarImageOptions* options = BarManager() ? BarManager()->ImageOptions() : nullptr;
  return options && ImageListHasImage(options->LargeImages(), LargeImageIndex());
}

TdxBarCustomizationActions TdxBarLargeButton::SupportedCustomizationActions() {
  TdxBarCustomizationActions actions = TdxBarButton::SupportedCustomizationActions();
  actions.Exclude(caChangeButtonPaintStyle);
  return actions;
}

void TdxBarLargeButton::SetAutoGrayScale(bool AValue) {
  if (FAutoGrayScale == AValue) return;
  FAutoGrayScale = AValue;
  RepaintUnfocusedControls();
}

void TdxBarLargeButton::SetHeight(int AValue) {
  if (AValue < 0 || AValue == FHeight) return;
  FHeight = AValue;
  RepaintAllBars();
}

void TdxBarLargeButton::SetHotImageIndex(int AValue) {
  if (FHotImageIndex == AValue) return;
  FHotImageIndex = AValue;
  HotImageChanged();
}

void TdxBarLargeButton::SetSyncImageIndex(bool AValue) {
  if (IsLoading() && !FInSyncImageIndex) FSetSyncImageIndex = true;
  if (FSyncImageIndex == AValue) return;
  FSyncImageIndex = AValue;
  if (FSyncImageIndex) LargeImageIndexChanged();
}

void TdxBarLargeButton::SetLargeImageIndex(int AValue) {
  if (IsLoading() && !FInSyncImageIndex) FSetLargeImageIndex = true;
  TdxBarButton::SetLargeImageIndex(AValue);
}

// The controls told of a new picture may lay their bar out anew, and a
// focused edit's control going runs its OnExit, whose handler may free this
// button: the index kept in step is then set on nothing.
void TdxBarLargeButton::LargeImageIndexChanged() {
  TObjectWatch self(this);
  if (!FInSyncImageIndex && FSyncImageIndex) {
    if (IsLoading() && FSetImageIndex) {
      SetSyncImageIndex(LargeImageIndex() == ImageIndex());
    } else {
      // Through the setter, marked as the copy it is.
      FInSyncImageIndex = true;
      TFinally done{[&] {
        if (self) FInSyncImageIndex = false;
      }};
      SetImageIndex(LargeImageIndex());
    }
  }
  if (self) TdxBarButton::LargeImageIndexChanged();
}

void TdxBarLargeButton::SetImageIndex(int AValue) {
  if (IsLoading() && !FInSyncImageIndex) FSetImageIndex = true;
  TObjectWatch self(this);
  TdxBarButton::SetImageIndex(AValue);
  if (!self || FInSyncImageIndex) return;
  if (IsLoading() && LargeImageIndex() == -1 && (FSyncImageIndex || !FSetSyncImageIndex)) {
    // An old stream that stored only the small index gives the large one too.
    FInSyncImageIndex = true;
    TFinally done{[&] {
      if (self) FInSyncImageIndex = false;
    }};
    SetLargeImageIndex(ImageIndex());
  } else if (!(IsLoading() && FSetSyncImageIndex)) {
    // A small index of its own, at run time or from a stream that said
    // nothing about the synchronisation, ends it.
    SetSyncImageIndex(false);
  }
}

void TdxBarLargeButton::WidthChanged() { RepaintAllBars(); }

bool TdxBarLargeButton::CanAccelerateLink(TdxBarItemLink* ALink) {
  if (!TdxBarButton::CanAccelerateLink(ALink)) return false;
  return !ALink || !dynamic_cast<TdxBar*>(ALink->Owner()->Owner()) || ShowCaption();
}

void TdxBarLargeButton::DefineProperties(TFiler* AFiler) {
  TdxBarButton::DefineProperties(AFiler);
  AFiler->DefineProperty(
      L"ImageIndex", [this](TReader* r) { ReadImageIndex(r); }, [this](TWriter* w) { WriteImageIndex(w); },
      !FSyncImageIndex);
}

void TdxBarLargeButton::ReadImageIndex(TReader* AReader) { SetImageIndex(AReader->ReadInteger()); }

void TdxBarLargeButton::WriteImageIndex(TWriter* AWriter) { AWriter->WriteInteger(ImageIndex()); }

void TdxBarLargeButton::Loaded() {
  // The item's OnCreate ends the item's step: its handler may free the button.
  TcxObjectLinkScope self(this);
  TdxBarButton::Loaded();
  if (self.Alive()) FSetImageIndex = FSetLargeImageIndex = FSetSyncImageIndex = false;
}

// ---------------------------------------------------------------------------
// Labels and separators
// ---------------------------------------------------------------------------

TdxBarLabel::TdxBarLabel(TComponent* AOwner) : TdxBarItem(AOwner) { FShowCaption = true; }

bool TdxBarSeparator::CanBePlacedOn(int AContainerKind, TComponent*, String& AErrorText) {
  if (AContainerKind == 1) {
    AErrorText.clear();
    return true;
  }
  AErrorText = DirectText(dxSBAR_CANTPLACESEPARATOR);
  return false;
}

String TdxBarSeparator::GetNewItemCaption() { return DirectText(dxSBAR_NEWSEPARATORCAPTION); }

TdxBarCustomizationActions TdxBarSeparator::SupportedCustomizationActions() {
  TdxBarCustomizationActions actions = TdxBarLabel::SupportedCustomizationActions();
  actions.Exclude(caChangeRecentList);
  return actions;
}

void TdxBarItem::SetScreenTip(TdxBarScreenTip* AValue) {
  TdxBarScreenTip* old = ScreenTip();
  if (old == AValue) return;
  if (old) old->RemoveFreeNotification(this);
  FRare.Edit().FScreenTip = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TdxBarItem::Notification(TComponent* AComponent, TOperation Operation) {
  TdxBarComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == ScreenTip()) FRare.Edit().FScreenTip = nullptr;
  if (AComponent == Action()) SetAction(nullptr);
}
