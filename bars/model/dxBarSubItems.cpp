#include "bars/model/dxBarSubItems.h"

#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarItemPublishing.h"
#include "bars/model/dxBarLayoutStorage.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/dxCore.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Lists.h"
#include "platform/core/StringLists.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Graphics.h"

#include <algorithm>

namespace {

template <class T>
void PublishSubItemProperties(TClassBuilder<T>& b) {
  DefaultValue(b.Prop(L"BarSize", &T::BarSize, &T::SetBarSize), 0);
  DefaultValue(b.Prop(L"Detachable", &T::Detachable, &T::SetDetachable), 0);
  DefaultValue(b.Prop(L"DetachingBar", &T::DetachingBar, &T::SetDetachingBar), -1);
  b.Prop(L"Glyph", &T::Glyph, &T::SetGlyph).Stored = [](TObject* o) { return static_cast<T*>(o)->GlyphIfAny() != nullptr; };
  DefaultValue(b.Prop(L"ImageIndex", &T::ImageIndex, [](T* o, int v) { o->SetImageIndex(v); }), -1).Stored =
      NotLinked<&TdxBarItemActionLink::IsImageIndexLinked>;
  b.Prop(L"LargeGlyph", &T::LargeGlyph, &T::SetLargeGlyph).Stored = [](TObject* o) {
    return static_cast<T*>(o)->LargeGlyphIfAny() != nullptr;
  };
  DefaultValue(b.Prop(L"LargeImageIndex", &T::LargeImageIndex, [](T* o, int v) { o->SetLargeImageIndex(v); }), -1);
  DefaultValue(b.Prop(L"ShowCaption", &T::ShowCaption, &T::SetShowCaption), 1);
  b.Prop(L"OnClick", &T::OnClick, &T::OnClick).Stored = NotLinked<&TdxBarItemActionLink::IsOnExecuteLinked>;
  b.Prop(L"OnDetaching", &T::OnDetaching, &T::OnDetaching);
  b.Prop(L"OnPaintBar", &T::OnPaintBar, &T::OnPaintBar);
}

// The links' collection read and written as the published "ItemLinks".
template <class T>
void PublishItemLinks(TClassBuilder<T>& b) {
  b.Prop(L"ItemLinks", [](T* o) { return o->ItemLinks(); }, [](T* o, TdxBarItemLinks* v) { o->SetItemLinks(v); });
}

template <class T>
void PublishListItemProperties(TClassBuilder<T>& b) {
  PublishItemProperties(b);
  PublishSubItemProperties(b);
  b.Prop(L"OnGetData", &T::OnGetData, &T::OnGetData);
  DefaultValue(b.Prop(L"ItemIndex", &T::ItemIndex, &T::SetItemIndex), -1);
  b.Prop(L"Items", &T::Items, &T::SetItems);
  DefaultValue(b.Prop(L"ShowCheck", &T::ShowCheck, &T::SetShowCheck), 0);
  DefaultValue(b.Prop(L"ShowNumbers", &T::ShowNumbers, &T::SetShowNumbers), 1);
}

// A generated link stands where the container's link stands: it counts the
// container's uses and, in the same collection, takes its recent position.
void TakeContainerLinkSettings(TdxBarItemLink* ALink, TdxBarItemLink* AContainerLink) {
  if (!AContainerLink) return;
  ALink->SetUseCount(AContainerLink->UseCount());
  if (AContainerLink->Owner() == ALink->Owner()) ALink->CopyUsageFrom(AContainerLink);
}

// A generated item is never stored nor listed: it leaves its manager's item
// list and lives in the generating item's list.
void KeepAsInternalItem(TdxBarItem* AItem, TComponentList* AList) {
  if (TdxBarManager* manager = AItem->BarManager(); manager && manager->ItemList()) manager->ItemList()->Remove(AItem);
  AList->Add(AItem);
}

TComponent* GeneratedItemOwner(TdxBarItem* AItem) {
  TdxBarManager* manager = AItem->BarManager();
  return manager ? manager->Owner() : AItem->Owner();
}

}  // namespace

IMPLEMENT_CLASS(TCustomdxBarSubItem, TdxBarItem, nullptr)

BEGIN_CLASS(TdxBarSubItem, TCustomdxBarSubItem, (ConstructWith<TdxBarSubItem, TComponent>))
  PublishItemProperties(b);
  PublishSubItemProperties(b);
  DefaultValue(b.Prop(L"AllowCustomizing", &TdxBarSubItem::AllowCustomizing, &TdxBarSubItem::SetAllowCustomizing), 1);
  PublishItemLinks(b);
  b.Prop(L"ItemOptions", &TdxBarSubItem::ItemOptions, &TdxBarSubItem::SetItemOptions);
  b.Prop(L"OnCloseUp", &TdxBarSubItem::OnCloseUp, &TdxBarSubItem::OnCloseUp);
  b.Prop(L"OnPopup", &TdxBarSubItem::OnPopup, &TdxBarSubItem::OnPopup);
END_CLASS

IMPLEMENT_CLASS(TCustomdxBarContainerItem, TCustomdxBarSubItem, nullptr)

BEGIN_CLASS(TdxBarContainerItem, TCustomdxBarContainerItem, (ConstructWith<TdxBarContainerItem, TComponent>))
  PublishItemProperties(b);
  PublishSubItemProperties(b);
  b.Prop(L"OnGetData", &TdxBarContainerItem::OnGetData, &TdxBarContainerItem::OnGetData);
  PublishItemLinks(b);
END_CLASS

BEGIN_CLASS(TdxBarListItem, TCustomdxBarContainerItem, (ConstructWith<TdxBarListItem, TComponent>))
  PublishListItemProperties(b);
END_CLASS

BEGIN_CLASS(TdxBarExtraPaneListItem, TdxBarListItem, (ConstructWith<TdxBarExtraPaneListItem, TComponent>))
  PublishListItemProperties(b);
END_CLASS

BEGIN_CLASS(TdxBarExtraPaneItem, TCollectionItem, (ConstructWith<TdxBarExtraPaneItem, TCollection>))
  using B = TdxBarExtraPaneItem;
  DefaultValue(b.Prop(L"Data", &B::Data, &B::SetData), 0);
  b.Prop(L"DisplayText", &B::DisplayText, &B::SetDisplayText);
  DefaultValue(b.Prop(L"ImageIndex", &B::ImageIndex, &B::SetImageIndex), -1);
  b.Prop(L"Text", &B::Text, &B::SetText);
END_CLASS

IMPLEMENT_CLASS(TdxBarExtraPaneItems, TOwnedCollection, nullptr)
IMPLEMENT_CLASS(TSystemMenuSubItem, TCustomdxBarSubItem, (ConstructWith<TSystemMenuSubItem, TComponent>))

TdxBarSubItemLinkOpener& dxBarSubItemLinkOpener() {
  static TdxBarSubItemLinkOpener opener = nullptr;
  return opener;
}

// ---------------------------------------------------------------------------
// TCustomdxBarSubItem
// ---------------------------------------------------------------------------

TCustomdxBarSubItem::TCustomdxBarSubItem(TComponent* AOwner) : TdxBarItem(AOwner) {
  FShowCaption = true;
  FItemLinks = Make<TdxBarSubMenuControlItemLinks>(BarManager(), this);
}

TCustomdxBarSubItem::~TCustomdxBarSubItem() {
  // Not through the manager: a generated item may outlive the manager it was
  // made for (freed by a handler while the item's menu was built), and the
  // toolbar, while it exists, is all there is to let go of.
  if (FDetachingBar) FDetachingBar->RemoveFreeNotification(this);
  FDetachingBar = nullptr;
  TdxBarItemLinks* links = std::exchange(FItemLinks, nullptr);
  TObject::Free(links);
}

void TCustomdxBarSubItem::BarManagerAssigned() {
  if (FItemLinks) FItemLinks->SetBarManager(BarManager());
}

void TCustomdxBarSubItem::SetBarSize(int AValue) { FBarSize = std::max(AValue, 0); }

int TCustomdxBarSubItem::DetachingBar() const { return FDetachingBar ? FDetachingBar->Index() : -1; }

void TCustomdxBarSubItem::SetDetachingBar(int AValue) {
  TdxBarManager* manager = BarManager();
  const int count = manager && manager->Bars() ? manager->Bars()->Count() : 0;
  if (count == 0 || AValue < -1 || AValue >= count) AValue = -1;
  if (AValue == DetachingBar()) return;
  if (FDetachingBar) FDetachingBar->RemoveFreeNotification(this);
  FDetachingBar = AValue >= 0 ? manager->Bars()->Items(AValue) : nullptr;
  if (FDetachingBar) FDetachingBar->AddFreeNotification(this);
}

void TCustomdxBarSubItem::ChangeIsInternal(bool AValue) {
  FIsInternal = AValue;
  if (FItemLinks) FItemLinks->SetInternal(AValue);
}

void TCustomdxBarSubItem::SetItemLinks(TdxBarItemLinks* AValue) {
  if (FItemLinks && AValue) FItemLinks->Assign(AValue);
}

void TCustomdxBarSubItem::DropDown(bool AByMouse) {
  TdxBarSubItemLinkOpener opener = dxBarSubItemLinkOpener();
  if (!opener) return;
  for (int i = 0; i < LinkCount(); ++i)
    if (opener(LinkAt(i), AByMouse)) return;
}

IdxBarControl* TCustomdxBarSubItem::CreateSubMenuControl() {
  TdxBarSubMenuControlFactory factory = dxBarSubMenuControlFactory();
  if (!factory) return nullptr;
  TdxBarItemLink* link = CurItemLink();
  TdxBarManager* manager = link && link->BarManager() ? link->BarManager() : BarManager();
  IdxBarSubMenuControl* menu = factory(manager, nullptr);
  if (!menu) return nullptr;
  IdxBarControl* parentBar = link ? link->BarControl() : nullptr;
  if (parentBar) menu->SetMenuParentWindow(parentBar->BarWindow());
  return menu->SubMenuBarControl();
}

void TCustomdxBarSubItem::PaintSubMenuBar(TcxCanvas* ACanvas, const TRect& ARect) {
  if (OnPaintBar) OnPaintBar(this, ACanvas, ARect);
}

void TCustomdxBarSubItem::FireCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomdxBarSubItem::FireDetaching() {
  if (OnDetaching) OnDetaching(this);
}

void TCustomdxBarSubItem::FirePopup() {
  if (OnPopup) OnPopup(this);
}

void TCustomdxBarSubItem::BarNotification(TdxBar* ABar, bool AInserted) {
  TdxBarItem::BarNotification(ABar, AInserted);
  if (!AInserted && ABar && ABar == FDetachingBar) SetDetachingBar(-1);
}

void TCustomdxBarSubItem::Notification(TComponent* AComponent, TOperation Operation) {
  TdxBarItem::Notification(AComponent, Operation);
  // The toolbar goes: it has already dropped this item from its list.
  if (Operation == opRemove && AComponent && AComponent == FDetachingBar) FDetachingBar = nullptr;
}

TdxBarCustomizationActions TCustomdxBarSubItem::SupportedCustomizationActions() {
  TdxBarCustomizationActions actions = TdxBarItem::SupportedCustomizationActions();
  if (BarManager() && BarManager()->Designing()) actions.Include(caChangeButtonGroup);
  return actions;
}

String TCustomdxBarSubItem::SectionName(const String& ABaseSection) { return dxBarSubItemSection(ABaseSection, this); }

void TCustomdxBarSubItem::ResetFromSavedState(TCustomIniFile* ASavedState, const String& ABaseSection) {
  // Reading the links tells OnItemLinkAdd and OnItemLinkDelete, whose
  // handlers may free this sub item, an item of its links, or the manager
  // (whose designed layout is being read) with the form.
  TAliveScope alive{this, BarManager()};
  LoadFromIni(ASavedState, ABaseSection, skIni);
  if (!alive) return;
  ReloadLinkSettings(ASavedState, ABaseSection);
  // Nested sub items reset their links too; the list is taken first, as
  // reading may replace the links.
  TWatchedObjects<TdxBarItem> items;
  for (int i = 0; i < FItemLinks->Count(); ++i)
    if (TdxBarItem* item = FItemLinks->Items(i)->Item(); item && item != this) items.Add(item);
  for (TdxBarItem* item : items) {
    if (item) item->ResetFromSavedState(ASavedState, ABaseSection);
    if (!alive) return;
  }
}

void TCustomdxBarSubItem::LoadFromIni(TCustomIniFile* AIniFile, const String& ABaseSection,
                                      TdxBarStoringKind AStoringKind) {
  if (Name().empty() || !AIniFile) return;
  const String section = SectionName(ABaseSection);
  if (AIniFile->ReadInteger(section, L"ItemLinkCount", -1) >= 0)
    dxBarReadItemLinks(FItemLinks, AIniFile, section, AStoringKind);
}

void TCustomdxBarSubItem::ReloadLinkSettings(TCustomIniFile* ASavedState, const String& ABaseSection) {
  if (Name().empty() || !ASavedState) return;
  dxBarReloadLinkSettings(FItemLinks, ASavedState, SectionName(ABaseSection));
}

void TCustomdxBarSubItem::SaveToIni(TCustomIniFile* AIniFile, const String& ABaseSection,
                                    TdxBarStoringKind AStoringKind) {
  if (Name().empty() || !AIniFile) return;
  dxBarWriteItemLinks(FItemLinks, AIniFile, SectionName(ABaseSection), AStoringKind);
}

bool TCustomdxBarSubItem::CanContainItem(TdxBarItem* AItem, String& AErrorText) {
  AErrorText.clear();
  return !AItem || dxBarMenuAcceptsItem(this, this, AItem, AErrorText);
}

// ---------------------------------------------------------------------------
// TdxBarSubItem
// ---------------------------------------------------------------------------

TdxBarItemOptions* TdxBarSubItem::ItemOptions() const {
  return const_cast<TdxBarSubItem*>(this)->TCustomdxBarSubItem::ItemLinks()->ItemOptions();
}

void TdxBarSubItem::SetItemOptions(TdxBarItemOptions* AValue) {
  if (AValue) ItemLinks()->SetItemOptions(AValue);
}

String TdxBarSubItem::GetNewItemCaption() { return LoadResString(&dxSBAR_NEWSUBITEMCAPTION); }

bool TdxBarSubItem::IsSameContainerKind(TdxBarItem* AOther) { return dynamic_cast<TdxBarSubItem*>(AOther) != nullptr; }

// ---------------------------------------------------------------------------
// TCustomdxBarContainerItem
// ---------------------------------------------------------------------------

void TCustomdxBarContainerItem::AddContainedLinks(TdxBarItemLinks* ATarget, int, TdxBarItemLink* AContainerLink,
                                                  bool AFireGetData) {
  FetchContainedData(ATarget, AContainerLink, AFireGetData);
}

bool TCustomdxBarContainerItem::FetchContainedData(TdxBarItemLinks* ATarget, TdxBarItemLink* AContainerLink,
                                                   bool AFireGetData) {
  if (FNeedClearItemList) ClearGeneratedItems();
  if (!AFireGetData || !OnGetData) return true;
  TObjectWatch self(this);
  // The window that is to show the links counts too: links put in place
  // after it went would stay there for good.
  IdxBarControl* window = ATarget ? ATarget->BarControl() : nullptr;
  TAliveScope alive{this, ATarget, AContainerLink, window ? window->BarControlObject() : nullptr};
  FInOnGetData = true;
  TFinally done{[&] {
    if (self) FInOnGetData = false;
  }};
  OnGetData(this);
  return alive.Alive();
}

void TCustomdxBarContainerItem::RemoveContainedLinks(TdxBarItemLinks* ATarget, int AIndex) {
  if (!ATarget || AIndex < 0) return;
  // Each link going runs the manager's OnItemLinkDelete, which may free the
  // manager or the form, and with them this item and the links.
  TAliveScope alive{this, ATarget};
  while (alive && AIndex < ATarget->Count()) {
    TdxBarItemLink* link = ATarget->Items(AIndex);
    TdxBarItemLink* original = link->OriginalItemLink();
    if (!original || original == link || original->Item() != this) break;
    TObject::Free(link);
  }
}

void TCustomdxBarContainerItem::ClearGeneratedItems() { FNeedClearItemList = false; }

void TCustomdxBarContainerItem::RequestRebuild() {
  if (FInOnGetData) return;
  if (TdxBarManager* manager = BarManager(); manager && manager->IsResettingToolbar()) return;
  // New content changes this item's links alone: the other toolbars keep
  // their controls and layout. A link on an open menu (or a quick
  // customizing window) is left to the full update, which closes it rather
  // than leave it showing the old content.
  bool toolbarsOnly = true;
  for (int i = 0; toolbarsOnly && i < LinkCount(); ++i)
    if (IdxBarControl* bar = LinkAt(i) ? LinkAt(i)->BarControl() : nullptr) toolbarsOnly = bar->Kind() == bkBarControl;
  ApplyLinksVisibility(toolbarsOnly);
}

bool TCustomdxBarContainerItem::HasDisplayableContent() { return static_cast<bool>(OnGetData); }

// ---------------------------------------------------------------------------
// TdxBarContainerItem
// ---------------------------------------------------------------------------

TdxBarContainerItem::TdxBarContainerItem(TComponent* AOwner) : TCustomdxBarContainerItem(AOwner) {
  ItemLinks()->OnChange = TNotifyEvent::Bind<&TdxBarContainerItem::HandleLinksChange>(this);
}

void TdxBarContainerItem::AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                                            bool AFireGetData) {
  if (!FetchContainedData(ATarget, AContainerLink, AFireGetData)) return;
  TdxBarItemLinks* own = ItemLinks();
  if (!ATarget || ATarget == own) return;
  // The own list may change while links are added (a link of this very
  // container): the sources are taken first, each watched, as every new link
  // runs the manager's OnItemLinkAdd.
  const int count = own->CanVisibleItemCount();
  std::vector<TObjectWatch> sources(count);
  for (int i = 0; i < count; ++i) sources[i].Reset(own->CanVisibleItems(i));
  TAliveScope alive{this, ATarget, AContainerLink};
  ATarget->BeginUpdate();
  TObjectWatch target(ATarget);
  TFinally done{[&] {
    if (target) ATarget->EndUpdate();
  }};
  int placed = 0;
  for (const TObjectWatch& source : sources) {
    if (!source) continue;
    TdxBarItemLink* link = ATarget->Insert(std::min(AIndex + placed, ATarget->Count()));
    if (!alive) return;
    if (!link || !source) continue;
    link->SetOriginalItemLink(AContainerLink);
    // Taking the item runs the manager's OnItemLinkChange, which may free the
    // new link, or this item and the links with the form.
    TObjectWatch linkAlive(link);
    link->Assign(static_cast<TdxBarItemLink*>(source.Get()));
    if (!alive) return;
    if (!linkAlive) continue;
    if (placed == 0 && GroupsContainedLinks()) link->SetBeginGroup(true);
    TakeContainerLinkSettings(link, AContainerLink);
    ++placed;
  }
}

void TdxBarContainerItem::RemoveContainedLinks(TdxBarItemLinks* ATarget, int AIndex) {
  if (ATarget != ItemLinks()) TCustomdxBarContainerItem::RemoveContainedLinks(ATarget, AIndex);
}

bool TdxBarContainerItem::HasVisibleContainedItem() {
  TdxBarItemLinks* own = ItemLinks();
  if (!own || own->Count() == 0) return false;
  bool anyItem = false;
  for (int i = 0; i < own->Count(); ++i) {
    TdxBarItem* item = own->Items(i)->Item();
    if (!item) continue;
    anyItem = true;
    if (item->ActuallyVisible()) return true;
  }
  return !anyItem;
}

bool TdxBarContainerItem::HasDisplayableContent() {
  return TCustomdxBarContainerItem::HasDisplayableContent() || HasVisibleContainedItem();
}

// ---------------------------------------------------------------------------
// TdxBarListItem
// ---------------------------------------------------------------------------

TdxBarListItem::TdxBarListItem(TComponent* AOwner) : TCustomdxBarContainerItem(AOwner) {
  FItemList = Make<TComponentList>(true);
  FItems = Make<TStringList>();
  FItems->OnChange = TNotifyEvent::Bind<&TdxBarListItem::HandleItemsChange>(this);
}

TdxBarListItem::~TdxBarListItem() {
  FreeAndNil(FItemList);
  if (FItems) FItems->OnChange = nullptr;
  FreeAndNil(FItems);
}

TStrings* TdxBarListItem::Items() const { return FItems; }

void TdxBarListItem::SetItems(TStrings* AValue) {
  if (AValue) FItems->Assign(AValue);
}

void TdxBarListItem::HandleItemsChange(TObject*) {
  // Buttons made for the old lines no longer match them.
  RequestItemListClear();
  RequestRebuild();
}

// The check mark and the numbers are given to the buttons when they are made.
void TdxBarListItem::SetItemIndex(int AValue) {
  if (FItemIndex == AValue) return;
  FItemIndex = AValue;
  if (FShowCheck) RequestItemListClear();
}

void TdxBarListItem::SetShowCheck(bool AValue) {
  if (FShowCheck == AValue) return;
  FShowCheck = AValue;
  RequestItemListClear();
}

void TdxBarListItem::SetShowNumbers(bool AValue) {
  if (FShowNumbers == AValue) return;
  FShowNumbers = AValue;
  RequestItemListClear();
}

int TdxBarListItem::DataIndex() {
  if (FItemIndex < 0 || FItemIndex >= FItems->Count()) return -1;
  int count = 0;
  for (int i = 0; i <= FItemIndex; ++i)
    if (!IsSeparatorLine(FItems->Get(i))) ++count;
  return count - 1;
}

// A button number no line has selects no line (-1), rather than an index
// past the lines that readers of Items would take for a line.
void TdxBarListItem::SetDataIndex(int AValue) {
  const int lines = FItems->Count();
  int index = -1;
  int count = -1;
  for (int i = 0; i < lines; ++i) {
    if (!IsSeparatorLine(FItems->Get(i))) ++count;
    if (count == AValue) {
      index = i;
      break;
    }
  }
  SetItemIndex(index);
}

String TdxBarListItem::GetLineDisplayText(int AIndex) { return FormatLineText(FItems->Get(AIndex)); }

int TdxBarListItem::ButtonLineCount() {
  int count = 0;
  for (int i = 0; i < FItems->Count(); ++i)
    if (!IsSeparatorLine(FItems->Get(i))) ++count;
  return count;
}

// Past "Z" the numbers go on through the characters that follow. The codes
// held by surrogate halves name no character, so the run steps over them,
// and characters past the 16-bit range are written as surrogate pairs:
// a long list never gets a malformed caption, nor one cut short by a code
// that wrapped to zero. A button past the last character gets no number.
String TdxBarListItem::NumberPrefix(int AButtonNumber) {
  if (AButtonNumber < 0) return String();
  if (AButtonNumber < 9) return String(L"&") + static_cast<Char>(L'1' + AButtonNumber) + L" ";
  long long code = static_cast<long long>(AButtonNumber) + 56;
  if (code >= 0xD800) code += 0x800;
  if (code > 0x10FFFF) return String();
  String number;
  if (code < 0x10000) {
    number += static_cast<Char>(code);
  } else {
    code -= 0x10000;
    number += static_cast<Char>(0xD800 + (code >> 10));
    number += static_cast<Char>(0xDC00 + (code & 0x3FF));
  }
  return L"&" + number + L" ";
}

void TdxBarListItem::GenerateButtons() {
  TComponent* owner = GeneratedItemOwner(this);
  TObjectWatch self(this);
  int k = 0;
  for (int j = 0; j < FItems->Count(); ++j) {
    const String line = FItems->Get(j);
    if (IsSeparatorLine(line)) continue;
    // An extra pane's OnGetDisplayText runs here: it may free this item.
    const String text = GetLineDisplayText(j);
    if (!self) return;
    TdxBarButton* button = Make<TdxBarButton>(owner);
    KeepAsInternalItem(button, FItemList);
    button->SetAction(Action());
    if (FShowCheck && j == FItemIndex) {
      button->SetButtonStyle(bsChecked);
      button->SetDown(true);
    }
    // The hint is set after the caption: the caption rules would derive
    // one from it.
    button->SetCaption((FShowNumbers ? NumberPrefix(k) : String()) + text);
    button->SetHint(GetLineHint(line));
    button->SetTag(j);
    button->OnClick = TNotifyEvent::Bind<&TdxBarListItem::HandleLineClick>(this);
    button->SetEnabled(Enabled());
    ++k;
  }
}

void TdxBarListItem::FreeGeneratedButtons() { FItemList->Clear(); }

void TdxBarListItem::AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                                       bool AFireGetData) {
  if (!FetchContainedData(ATarget, AContainerLink, AFireGetData) || !ATarget) return;
  // Lines changed while buttons of the old lines were still shown: they go
  // now, as the links that showed them were taken out before this placement.
  if (FItemList->Count() != 0 && FItemList->Count() != ButtonLineCount()) FreeGeneratedButtons();
  // The lines' display texts may come from a handler (an extra pane's).
  TAliveScope alive{this, ATarget, AContainerLink};
  if (FItemList->Count() == 0) GenerateButtons();
  if (!alive) return;
  ATarget->BeginUpdate();
  TObjectWatch target(ATarget);
  TFinally done{[&] {
    if (target) ATarget->EndUpdate();
  }};
  // Every new link runs the manager's OnItemLinkAdd, which may take the
  // lines or the buttons away: the walk stops where they end.
  int k = 0;
  bool afterSeparator = false;
  for (int j = 0; j < FItems->Count() && k < FItemList->Count(); ++j) {
    if (IsSeparatorLine(FItems->Get(j))) {
      afterSeparator = true;
      continue;
    }
    TdxBarItemLink* link = ATarget->Insert(std::min(AIndex + k, ATarget->Count()));
    if (!alive) return;
    if (!link || k >= FItemList->Count()) continue;
    link->SetOriginalItemLink(AContainerLink);
    // Taking the button runs the manager's OnItemLinkChange, which may free
    // the new link, or this item and the links with the form.
    TObjectWatch linkAlive(link);
    link->SetItem(static_cast<TdxBarItem*>(FItemList->Items(k)));
    if (!alive) return;
    if (!linkAlive) continue;
    link->SetBeginGroup(k == 0 || afterSeparator);
    TakeContainerLinkSettings(link, AContainerLink);
    afterSeparator = false;
    ++k;
  }
}

void TdxBarListItem::ClearGeneratedItems() {
  TCustomdxBarContainerItem::ClearGeneratedItems();
  if (FItemList->Count() == 0) return;
  auto* first = static_cast<TdxBarItem*>(FItemList->Items(0));
  if (first->LinkCount() == 0) FreeGeneratedButtons();
}

bool TdxBarListItem::HasDisplayableContent() {
  return TCustomdxBarContainerItem::HasDisplayableContent() || FItems->Count() > 0;
}

void TdxBarListItem::EnabledChanged() {
  TCustomdxBarContainerItem::EnabledChanged();
  for (int i = 0; i < FItemList->Count(); ++i)
    if (auto* button = dynamic_cast<TdxBarButton*>(FItemList->Items(i))) button->SetEnabled(Enabled());
}

void TdxBarListItem::DirectClick() {
  if (!CurItemLink()) TCustomdxBarContainerItem::DirectClick();
}

void TdxBarListItem::HandleLineClick(TObject* ASender) {
  auto* button = dynamic_cast<TComponent*>(ASender);
  if (!button) return;
  // Through the setter: the check moves to this line at the next placement.
  SetItemIndex(static_cast<int>(button->Tag()));
  DirectClick();
}

// ---------------------------------------------------------------------------
// TdxBarExtraPaneItem
// ---------------------------------------------------------------------------

void TdxBarExtraPaneItem::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarExtraPaneItem*>(ASource);
  if (!source) {
    TCollectionItem::Assign(ASource);
    return;
  }
  SetData(source->Data());
  SetDisplayText(source->DisplayText());
  SetImageIndex(source->ImageIndex());
  SetText(source->Text());
}

void TdxBarExtraPaneItem::SetDisplayText(const String& AValue) {
  if (FDisplayText == AValue) return;
  FDisplayText = AValue;
  Changed(false);
}

void TdxBarExtraPaneItem::SetText(const String& AValue) {
  if (FText == AValue) return;
  FText = AValue;
  Changed(false);
}

// ---------------------------------------------------------------------------
// TdxBarExtraPaneItems
// ---------------------------------------------------------------------------

TdxBarExtraPaneItems::TdxBarExtraPaneItems(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TdxBarExtraPaneItem::StaticClass()) {}

void TdxBarExtraPaneItems::Update(TCollectionItem* AItem) {
  TOwnedCollection::Update(AItem);
  if (OnChange) OnChange(this);
}

int TdxBarExtraPaneItems::IndexOf(const String& AText) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Text() == AText) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// TdxBarExtraPaneListItem
// ---------------------------------------------------------------------------

TdxBarExtraPaneListItem::TdxBarExtraPaneListItem(TComponent* AOwner) : TdxBarListItem(AOwner) {}

TdxBarExtraPaneItem* TdxBarExtraPaneListItem::Entry(int AIndex) const {
  if (AIndex < 0 || AIndex >= Items()->Count()) return nullptr;
  return dynamic_cast<TdxBarExtraPaneItem*>(Items()->GetObject(AIndex));
}

String TdxBarExtraPaneListItem::GetLineDisplayText(int AIndex) {
  TdxBarExtraPaneItem* entry = Entry(AIndex);
  String text = entry ? entry->DisplayText() : String();
  // The handler may free this item, its entries or the whole form: the file
  // the line names is read first, for a handler that leaves no text.
  const String file = entry ? entry->Text() : Items()->Get(AIndex);
  TObjectWatch self(this);
  TObjectWatch entryAlive(entry);
  if (OnGetDisplayText) OnGetDisplayText(this, AIndex, text);
  if (text.empty()) {
    // Without an entry the line itself names the file.
    const bool readable = self && (!entry || entryAlive) && AIndex < Items()->Count();
    const String named = !readable ? file : entry ? entry->Text() : Items()->Get(AIndex);
    text = ChangeFileExt(ExtractFileName(named), String());
  }
  return text;
}

void TdxBarExtraPaneListItem::ApplyEntryImages() {
  bool anyImage = false;
  int k = 0;
  std::vector<std::pair<TdxBarItem*, int>> images;
  for (int j = 0; j < Items()->Count() && k < ItemList()->Count(); ++j) {
    if (IsSeparatorLine(Items()->Get(j))) continue;
    auto* button = dynamic_cast<TdxBarButton*>(ItemList()->Items(k++));
    TdxBarExtraPaneItem* entry = Entry(j);
    if (!button || !entry || entry->ImageIndex() == -1) continue;
    anyImage = true;
    button->SetImageIndex(entry->ImageIndex());
  }
  for (int i = 0; i < ItemList()->Count(); ++i)
    if (auto* button = dynamic_cast<TdxBarButton*>(ItemList()->Items(i)))
      button->SetPaintStyle(anyImage ? psCaptionGlyph : psStandard);
}

void TdxBarExtraPaneListItem::AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                                                bool AFireGetData) {
  // The caption label of the last placement goes: the list item counts
  // buttons only.
  for (int i = ItemList()->Count() - 1; i >= 0; --i)
    if (ItemList()->Items(i)->InheritsFrom(TdxBarLabel::StaticClass())) ItemList()->Delete(i);
  TAliveScope alive{this, ATarget, AContainerLink};
  TdxBarListItem::AddContainedLinks(ATarget, AIndex, AContainerLink, AFireGetData);
  if (!ATarget || !alive) return;
  ApplyEntryImages();
  TdxBarLabel* label = Make<TdxBarLabel>(GeneratedItemOwner(this));
  KeepAsInternalItem(label, ItemList());
  label->SetCaption(Caption());
  TObjectWatch labelAlive(label);
  TdxBarItemLink* link = ATarget->Insert(std::min(AIndex, ATarget->Count()));
  if (!alive || !link || !labelAlive) return;
  link->SetOriginalItemLink(AContainerLink);
  TObjectWatch linkAlive(link);
  link->SetItem(label);
  if (!alive || !linkAlive) return;
  TakeContainerLinkSettings(link, AContainerLink);
}

bool TdxBarExtraPaneListItem::HasDisplayableContent() {
  return TdxBarListItem::HasDisplayableContent() || !Caption().empty();
}
