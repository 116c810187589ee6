/*
 * Keeps the application menu's extra pane and its row of bottom buttons as thin fronts over hidden
 * bar items that do the showing. The pane turns its entries into lines of one list item and passes
 * that item's clicks on with the menu as sender. Each bottom button copies an ordinary button into
 * an internal item through a notify list, and a click on the copy runs the original's handler. The
 * hidden items are made under the menu's manager, so a change of manager starts at the menu and
 * makes each of them again. Header and button widths live only on those items and must be carried
 * across.
 */
#include "bars/model/dxBarApplicationMenu.h"

#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"
#include "foundation/cxClasses.h"
#include "platform/core/StringLists.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Graphics.h"

#include <cmath>


BEGIN_CLASS(TdxBarApplicationMenuExtraPane, TPersistent, nullptr)
  using B = TdxBarApplicationMenuExtraPane;
  // Asked when the property is to be stored: a default header is left out, so it is looked up
  // again in the language then in use.
  b.Prop(L"Header", &B::Header, &B::SetHeader).Stored = [](TObject* o) {
    return static_cast<B*>(o)->HeaderNeedsStoring();
  };
  b.Prop(L"Items", &B::Items, &B::SetItems);
  DefaultValue(b.Prop(L"Size", &B::Size, &B::SetSize), 0);
  b.Prop(L"WidthRatio", &B::WidthRatio, &B::SetWidthRatio).Stored = [](TObject* o) {
    return static_cast<B*>(o)->WidthRatioNeedsStoring();
  };
END_CLASS

IMPLEMENT_CLASS(TdxBarApplicationMenuButtonItem, TdxBarButton, (ConstructWith<TdxBarApplicationMenuButtonItem, TComponent>))

BEGIN_CLASS(TdxBarApplicationMenuButton, TCollectionItem, (ConstructWith<TdxBarApplicationMenuButton, TCollection>))
  using B = TdxBarApplicationMenuButton;
  b.Prop(L"Item", &B::Item, &B::SetItem);
  DefaultValue(b.Prop(L"Width", &B::Width, &B::SetWidth), 0);
END_CLASS

IMPLEMENT_CLASS(TdxBarApplicationMenuButtons, TOwnedCollection, nullptr)

BEGIN_CLASS(TdxBarCustomApplicationMenu, TdxBarCustomPopupMenu, nullptr)
END_CLASS

BEGIN_CLASS(TdxBarApplicationMenu, TdxBarCustomApplicationMenu, (ConstructWith<TdxBarApplicationMenu, TComponent>))
  using B = TdxBarApplicationMenu;
  b.Prop(L"BackgroundBitmap", &B::BackgroundBitmap, &B::SetBackgroundBitmap);
  b.Prop(L"BarManager", &B::BarManager, &B::SetBarManager);
  DefaultValue(b.Prop(L"BarSize", &B::BarSize, &B::SetBarSize), 0);
  b.Prop(L"Buttons", &B::Buttons, &B::SetButtons);
  b.Prop(L"ExtraPane", &B::ExtraPane, &B::SetExtraPane);
  // The font counts as worth storing only while UseOwnFont is on.
  b.Prop(L"Font", &B::Font, &B::SetFont).Stored = [](TObject* o) { return static_cast<B*>(o)->UseOwnFont(); };
  b.Prop(L"ItemLinks", &B::ItemLinks, &B::SetItemLinks);
  DefaultValue(b.Prop(L"UseOwnFont", &B::UseOwnFont, &B::SetUseOwnFont), 0);
  b.Prop(L"OnCloseUp", &B::OnCloseUp, &B::OnCloseUp);
  b.Prop(L"OnExtraPaneItemClick", &B::OnExtraPaneItemClick, &B::SetOnExtraPaneItemClick);
  b.Prop(L"OnPaintBar", &B::OnPaintBar, &B::OnPaintBar);
  b.Prop(L"OnPopup", &B::OnPopup, &B::OnPopup);
END_CLASS
IMPLEMENT_CLASS(TdxBarApplicationMenuItemLinks, TdxBarSubMenuControlItemLinks, nullptr)
IMPLEMENT_CLASS(TdxBarApplicationMenuButtonItemLinks, TdxBarSubMenuControlItemLinks, nullptr)

namespace {

// The pane's default header in the current language, also the list item's
// caption after creation.
String ExtraPaneDefaultHeader() { return cxLookUpResourceString(&dxSBAR_RECENTDOCUMENTS); }

// An internal item of the menu belongs to the manager (it is freed with it)
// but no list of the manager offers it: customization must not show it.
void dxBarAppMenuHideFromManagerLists(TdxBarItem* AItem) {
  // Both steps are conditional: a menu without a manager gives its items none, and a manager may
  // have no item list at the moment.
  if (TdxBarManager* manager = AItem->BarManager())
    if (manager->ItemList()) manager->ItemList()->Remove(AItem);
}

// A null menu yields a null manager, so callers can pass the result of a failed cast straight in.
TdxBarManager* dxBarAppMenuManagerOf(TdxBarCustomApplicationMenu* AMenu) {
  return AMenu ? AMenu->BarManager() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuExtraPane
// ---------------------------------------------------------------------------

TdxBarApplicationMenuExtraPane::TdxBarApplicationMenuExtraPane(TdxBarCustomApplicationMenu* AApplicationMenu)
    : FApplicationMenu(AApplicationMenu) {
  // The change handler is bound last, when both the entries and the list item it works on exist.
  FItems = Make<TdxBarExtraPaneItems>(AApplicationMenu);
  CreateListItem(ExtraPaneDefaultHeader());
  FItems->OnChange = TNotifyEvent::Bind<&TdxBarApplicationMenuExtraPane::ItemsChange>(this);
}

// Overwrites FListItem without freeing the previous one: a caller that replaces the item must hold
// the old pointer and free it.
void TdxBarApplicationMenuExtraPane::CreateListItem(const String& AHeader) {
  FListItem = Make<TdxBarExtraPaneListItem>(dxBarAppMenuManagerOf(FApplicationMenu));
  dxBarAppMenuHideFromManagerLists(FListItem);
  FListItem->SetCaption(AHeader);
  FListItem->OnClick = TNotifyEvent::Bind<&TdxBarApplicationMenuExtraPane::ListItemClick>(this);
  FListItem->OnGetDisplayText =
      TdxBarExtraPaneGetDisplayTextEvent::Bind<&TdxBarApplicationMenuExtraPane::ListItemGetDisplayText>(this);
}

// Does nothing when the list item already belongs to the menu's present manager, so repeated calls
// are harmless and keep the item.
void TdxBarApplicationMenuExtraPane::BarManagerChanged() {
  TdxBarExtraPaneListItem* old = FListItem;
  if (old && old->BarManager() == dxBarAppMenuManagerOf(FApplicationMenu)) return;
  // Its lines are rebuilt from the entries at each opening: the header is
  // all it keeps.
  CreateListItem(old ? old->Caption() : ExtraPaneDefaultHeader());
  // Freed last: its caption has been read by now, and FListItem already points to the replacement.
  TObject::Free(old);
}

TdxBarApplicationMenuExtraPane::~TdxBarApplicationMenuExtraPane() {
  // Unhooked first, so that freeing the entries cannot call back into a pane being destroyed. The
  // list item goes before the entries because its lines point to them.
  if (FItems) FItems->OnChange = nullptr;
  FreeAndNil(FListItem);
  FreeAndNil(FItems);
}

TPersistent* TdxBarApplicationMenuExtraPane::GetOwner() { return FApplicationMenu; }

// Goes through the setters, so the entries are copied into this pane's own collection and the
// header lands on its own list item. A source of another class is left to the base class.
void TdxBarApplicationMenuExtraPane::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarApplicationMenuExtraPane*>(ASource);
  if (!source) {
    TPersistent::Assign(ASource);
    return;
  }
  SetWidthRatio(source->WidthRatio());
  SetSize(source->Size());
  SetItems(source->Items());
  SetHeader(source->Header());
  OnItemClick = source->OnItemClick;
}

String TdxBarApplicationMenuExtraPane::Header() const { return FListItem->Caption(); }

// The header has no field of its own; the list item's caption is its only store.
void TdxBarApplicationMenuExtraPane::SetHeader(const String& AValue) { FListItem->SetCaption(AValue); }

// Compares with the text of the current language, so one and the same header can be the default in
// one language and a custom one in another.
bool TdxBarApplicationMenuExtraPane::HeaderNeedsStoring() const { return Header() != ExtraPaneDefaultHeader(); }

// A negative value leaves the old one: with a size of 200, -5 keeps 200, while 0 is accepted and
// switches back to the ratio.
void TdxBarApplicationMenuExtraPane::SetSize(int AValue) {
  if (AValue >= 0) FSize = AValue;
}

// A NaN fails the comparison too and is ignored like a negative ratio.
void TdxBarApplicationMenuExtraPane::SetWidthRatio(double AValue) {
  if (AValue >= 0) FWidthRatio = AValue;
}

// Line i always comes from entry i. ListItemClick depends on this order, as it reports the line's
// index as the entry's index.
void TdxBarApplicationMenuExtraPane::RebuildListItemStrings() {
  TStrings* lines = FListItem->Items();
  lines->BeginUpdate();
  try {
    lines->Clear();
    for (int i = 0; i < FItems->Count(); ++i) lines->AddObject(FItems->Items(i)->Text(), FItems->Items(i));
  } catch (...) {
    // The update must be closed on failure as well, or the lines would stay locked in BeginUpdate.
    lines->EndUpdate();
    throw;
  }
  lines->EndUpdate();
}

// The lines carry the entries themselves: none may outlive its entry. While
// the menu is open they follow the entries at once (lines that already match
// are left alone, and the buttons made from them with them); while it is
// closed they are only let go, as the next opening makes them again, so that
// adding thousands of entries does not rebuild them thousands of times.
void TdxBarApplicationMenuExtraPane::ItemsChange(TObject*) {
  if (!FListItem) return;
  TStrings* lines = FListItem->Items();
  // Without lines there is no pointer to an entry to let go. With the menu closed, the first of
  // many changes clears the lines and the later ones end here.
  if (lines->Count() == 0) return;
  if (!FApplicationMenu || !FApplicationMenu->IsPopupVisible()) {
    lines->Clear();
    return;
  }
  // Compares both the entry pointer and the text. Renaming the third of five entries keeps the
  // count and the pointers, but the text differs at index 2 and the lines are rebuilt.
  bool same = lines->Count() == FItems->Count();
  for (int i = 0; same && i < FItems->Count(); ++i)
    same = lines->GetObject(i) == FItems->Items(i) && lines->Get(i) == FItems->Items(i)->Text();
  if (!same) RebuildListItemStrings();
}

// Handlers receive the menu as sender, not the internal list item, which users of the menu do not
// know.
void TdxBarApplicationMenuExtraPane::ListItemClick(TObject*) {
  if (OnItemClick) OnItemClick(FApplicationMenu, FListItem->ItemIndex());
}

// Without a handler ADisplayText keeps the text the caller put in.
void TdxBarApplicationMenuExtraPane::ListItemGetDisplayText(TObject*, int AIndex, String& ADisplayText) {
  if (OnGetItemDisplayText) OnGetItemDisplayText(FApplicationMenu, AIndex, ADisplayText);
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuButtonItem
// ---------------------------------------------------------------------------

void TdxBarApplicationMenuButtonItem::DoClick() {
  // FButton is null once the item has been replaced after a change of manager, and Item() is null
  // while nothing is mirrored; a click then does nothing.
  TdxBarButton* external = FButton ? FButton->Item() : nullptr;
  if (external && external->OnClick) external->OnClick(external);
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuButton
// ---------------------------------------------------------------------------

TdxBarApplicationMenuButton::TdxBarApplicationMenuButton(TCollection* ACollection) : TCollectionItem(ACollection) {
  // The internal item comes first, since synchronizing writes to it. No button is mirrored yet, so
  // the closing call leaves it blank and hidden.
  CreateInternalItem();
  FNotifyList = Make<TdxBarComponentList>();
  FNotifyList->OnNotify = TcxComponentListNotifyEvent::Bind<&TdxBarApplicationMenuButton::ExternalItemNotify>(this);
  FNotifyList->OnComponentListChanged =
      TcxComponentListChangeEvent::Bind<&TdxBarApplicationMenuButton::ExternalItemChanged>(this);
  SynchronizeInternalItem();
}

TdxBarApplicationMenuButton::~TdxBarApplicationMenuButton() {
  // The list goes first so that it cannot notify a half-destroyed button. The mirrored button is
  // not owned and is only forgotten; the internal item is freed.
  FreeAndNil(FNotifyList);
  FExternalItem = nullptr;
  FreeAndNil(FInternalItem);
}

// The copy mirrors the same external button as the source, through an internal item of its own.
void TdxBarApplicationMenuButton::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarApplicationMenuButton*>(ASource);
  if (!source) {
    TCollectionItem::Assign(ASource);
    return;
  }
  SetWidth(source->Width());
  SetItem(source->Item());
}

// The manager is reached through the collection's menu. In a collection of another class the cast
// fails and the item is made without a manager.
void TdxBarApplicationMenuButton::CreateInternalItem() {
  auto* buttons = dynamic_cast<TdxBarApplicationMenuButtons*>(Collection());
  FInternalItem = Make<TdxBarApplicationMenuButtonItem>(
      dxBarAppMenuManagerOf(buttons ? buttons->ApplicationMenu() : nullptr));
  FInternalItem->FButton = this;
  dxBarAppMenuHideFromManagerLists(FInternalItem);
}

void TdxBarApplicationMenuButton::BarManagerChanged() {
  TdxBarApplicationMenuButtonItem* old = FInternalItem;
  auto* buttons = dynamic_cast<TdxBarApplicationMenuButtons*>(Collection());
  if (old && old->BarManager() == dxBarAppMenuManagerOf(buttons ? buttons->ApplicationMenu() : nullptr)) return;
  // The width is not part of what is mirrored, so synchronizing would not bring it back: it is
  // read before FInternalItem is overwritten.
  const int width = old ? old->Width() : 0;
  CreateInternalItem();
  FInternalItem->SetWidth(width);
  SynchronizeInternalItem();
  // Cut loose before it is freed, so the old item no longer leads back to this button.
  if (old) old->FButton = nullptr;
  TObject::Free(old);
}

int TdxBarApplicationMenuButton::Width() const { return FInternalItem->Width(); }

void TdxBarApplicationMenuButton::SetWidth(int AValue) { FInternalItem->SetWidth(AValue); }

// Does not copy the look itself: the change of the list's contents reaches ExternalItemChanged,
// which synchronizes.
void TdxBarApplicationMenuButton::SetItem(TdxBarButton* AValue) {
  if (FExternalItem == AValue) return;
  FNotifyList->BeginUpdate();
  try {
    // The removal may reach ExternalItemNotify and clear FExternalItem; that does no harm, as the
    // next statement sets it anyway.
    if (FExternalItem) FNotifyList->Remove(FExternalItem);
    FExternalItem = AValue;
    if (FExternalItem) FNotifyList->Add(FExternalItem);
  } catch (...) {
    FNotifyList->EndUpdate();
    throw;
  }
  FNotifyList->EndUpdate();
}

void TdxBarApplicationMenuButton::ExternalItemNotify(TObject*, TComponent* AComponent, TListNotification AAction) {
  // The list reports the removal before the item is gone: forget it at once.
  if (AAction != lnAdded && AComponent == FExternalItem) FExternalItem = nullptr;
}

// Which component changed and how does not matter: the whole look is copied again from whatever
// FExternalItem now holds.
void TdxBarApplicationMenuButton::ExternalItemChanged(TObject*, TComponent*, TcxComponentCollectionNotification) {
  SynchronizeInternalItem();
}

// Must cover the same properties in both branches, otherwise a value of the last mirrored button
// would survive its removal. Width is left out on purpose: it belongs to the bottom button.
void TdxBarApplicationMenuButton::SynchronizeInternalItem() {
  TdxBarApplicationMenuButtonItem* item = FInternalItem;
  if (TdxBarButton* external = FExternalItem) {
    item->SetCaption(external->Caption());
    item->SetEnabled(external->Enabled());
    item->SetGlyph(external->Glyph());
    item->SetHint(external->Hint());
    item->SetImageIndex(external->ImageIndex());
    item->SetScreenTip(external->ScreenTip());
    item->SetVisible(external->Visible());
  } else {
    item->SetCaption(String());
    item->SetEnabled(true);
    // Empties the item's own picture in place.
    item->Glyph()->Assign(nullptr);
    item->SetHint(String());
    item->SetImageIndex(-1);
    item->SetScreenTip(nullptr);
    item->SetVisible(ivNever);
  }
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuButtons
// ---------------------------------------------------------------------------

TdxBarApplicationMenuButtons::TdxBarApplicationMenuButtons(TdxBarCustomApplicationMenu* AApplicationMenu)
    : TOwnedCollection(AApplicationMenu, TdxBarApplicationMenuButton::StaticClass()) {}

// Null when the owner is not an application menu; callers must check.
TdxBarCustomApplicationMenu* TdxBarApplicationMenuButtons::ApplicationMenu() const {
  return dynamic_cast<TdxBarCustomApplicationMenu*>(Owner());
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuItemLinks
// ---------------------------------------------------------------------------

Variant TdxBarApplicationMenuItemLinks::ItemOptionValue(TdxBarItemOption AOption) {
  // An assigned value or a parent collection leaves the answer to the base class; the defaults
  // below apply only to unassigned options of top-level links.
  if (ItemOptions()->HasAssignedValue(AOption) || ParentItemLinks())
    return TdxBarSubMenuControlItemLinks::ItemOptionValue(AOption);
  switch (AOption) {
    // Tells the menu's own links by their owner: owned by the application menu gives false, owned
    // by anything else gives true.
    case ioShowDescriptions: return Variant(dynamic_cast<TdxBarCustomApplicationMenu*>(Owner()) == nullptr);
    case ioShowShortCuts: return Variant(false);
    // Reached for ioSize, the one option not named above.
    default: return Variant(static_cast<int>(misLarge));
  }
}

// ---------------------------------------------------------------------------
// TdxBarCustomApplicationMenu
// ---------------------------------------------------------------------------

TClass& dxBarApplicationMenuControlClassSlot() {
  // A function-local static is initialized on the first call, so the slot can be filled during
  // start-up whatever the initialization order of the modules.
  static TClass slot = nullptr;
  return slot;
}

TdxBarCustomApplicationMenu::TdxBarCustomApplicationMenu(TComponent* AOwner) : TdxBarCustomPopupMenu(AOwner) {
  // Made only after the base constructor has run. A virtual call from there cannot reach the
  // BarManagerChanged override below, which uses both objects without a null check.
  FButtons = Make<TdxBarApplicationMenuButtons>(this);
  FExtraPane = Make<TdxBarApplicationMenuExtraPane>(this);
}

TdxBarCustomApplicationMenu::~TdxBarCustomApplicationMenu() {
  FreeAndNil(FExtraPane);
  FreeAndNil(FButtons);
}

// The slot is read at each call, so a class registered after the menu was created still counts.
TClass TdxBarCustomApplicationMenu::GetSubMenuControlClass() {
  if (TClass cls = dxBarApplicationMenuControlClassSlot()) return cls;
  return TdxBarCustomPopupMenu::GetSubMenuControlClass();
}

TClass TdxBarCustomApplicationMenu::GetItemLinksClass() { return TdxBarApplicationMenuItemLinks::StaticClass(); }

TdxBarItemLinks* TdxBarCustomApplicationMenu::CreateItemLinks() {
  // The cast picks the links-owner interface of the menu, the type under which the collection
  // knows its owner.
  return Make<TdxBarApplicationMenuItemLinks>(BarManager(), static_cast<IdxBarLinksOwner*>(this));
}

// The base class goes first; the pane and the buttons then compare their items' manager with the
// menu's and replace those that differ.
void TdxBarCustomApplicationMenu::BarManagerChanged() {
  TdxBarCustomPopupMenu::BarManagerChanged();
  FExtraPane->BarManagerChanged();
  for (int i = 0; i < FButtons->Count(); ++i) FButtons->Items(i)->BarManagerChanged();
}

bool TdxBarCustomApplicationMenu::ExecuteShortCut(Word AShortCut) {
  // Without links the result is false and nothing is executed.
  return ItemLinks() && ItemLinks()->ExecuteShortCut(AShortCut);
}
