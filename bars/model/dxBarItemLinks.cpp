#include "bars/model/dxBarItemLinks.h"

#include "bars/model/dxBarSubItems.h"

#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/core/Filer.h"
#include "platform/core/Variants.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"

#include <algorithm>

IMPLEMENT_CLASS(TdxBarItemControlBase, TcxIUnknownObject, nullptr)

BEGIN_CLASS(TdxBarItemLink, TcxInterfacedCollectionItem, (ConstructWith<TdxBarItemLink, TCollection>))
  using K = TdxBarItemLink;
  DefaultValue(b.Prop(L"BeginGroup", &K::StoredBeginGroup, &K::SetBeginGroup), 0);
  DefaultValue(b.Prop(L"ButtonGroup", &K::ButtonGroup, &K::SetButtonGroup), bgpNone);
  DefaultValue(b.Prop(L"Distributed", &K::Distributed, &K::SetDistributed), 1);
  DefaultValue(b.Prop(L"MostRecentlyUsed", &K::MostRecentlyUsed, &K::SetMostRecentlyUsed), 1);
  DefaultValue(b.Prop(L"Position", &K::Position, &K::SetPosition), ipBeginsNewRow);
  b.Prop(L"UserCaption", &K::UserCaption, &K::SetUserCaption);
  DefaultValue(b.Prop(L"UserDefine", &K::UserDefine, &K::SetUserDefine), 0);
  b.Prop(L"UserGlyph", &K::UserGlyph, &K::SetUserGlyph).Stored = [](TObject* o) {
    return static_cast<K*>(o)->HasUserGlyph();
  };
  DefaultValue(b.Prop(L"UserPaintStyle", &K::UserPaintStyle, &K::SetUserPaintStyle), psStandard);
  DefaultValue(b.Prop(L"UserWidth", &K::UserWidth, &K::SetUserWidth), 0);
  DefaultValue(b.Prop(L"ViewLevels", &K::ViewLevels, &K::SetViewLevels), dxBarAllViewLevels.ToBits());
  b.Prop(L"Visible", &K::Visible, &K::SetVisible);
END_CLASS

IMPLEMENT_CLASS(TdxBarItemLinks, TCollection, nullptr)
IMPLEMENT_CLASS(TdxBarControlItemLinks, TdxBarItemLinks, nullptr)
IMPLEMENT_CLASS(TdxBarSubMenuControlItemLinks, TdxBarItemLinks, nullptr)

BEGIN_CLASS(TdxBarItemOptions, TPersistent, nullptr)
  b.Prop(L"ShowDescriptions", &TdxBarItemOptions::ShowDescriptions, &TdxBarItemOptions::SetShowDescriptions).Stored =
      [](TObject* o) { return static_cast<TdxBarItemOptions*>(o)->HasAssignedValue(ioShowDescriptions); };
  b.Prop(L"ShowShortCuts", &TdxBarItemOptions::ShowShortCuts, &TdxBarItemOptions::SetShowShortCuts).Stored =
      [](TObject* o) { return static_cast<TdxBarItemOptions*>(o)->HasAssignedValue(ioShowShortCuts); };
  b.Prop(L"Size", &TdxBarItemOptions::Size, &TdxBarItemOptions::SetSize).Stored = [](TObject* o) {
    return static_cast<TdxBarItemOptions*>(o)->HasAssignedValue(ioSize);
  };
END_CLASS

namespace {

template <class T>
int IndexIn(const std::vector<T*>& AList, const T* AValue) {
  const auto it = std::find(AList.begin(), AList.end(), AValue);
  return it == AList.end() ? -1 : static_cast<int>(it - AList.begin());
}

template <class T>
void EraseFrom(std::vector<T*>& AList, const T* AValue) {
  AList.erase(std::remove(AList.begin(), AList.end(), AValue), AList.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxBarItemControlBase
// ---------------------------------------------------------------------------

TdxBarItem* TdxBarItemControlBase::Item() const { return FItemLink ? FItemLink->Item() : nullptr; }

TdxBarPaintStyle TdxBarItemControlBase::EffectivePaintStyle() {
  return FItemLink ? FItemLink->PaintStyle() : psStandard;
}

// ---------------------------------------------------------------------------
// TdxBarItemLink
// ---------------------------------------------------------------------------

TdxBarItemLink::TdxBarItemLink(TCollection* ACollection) : TcxInterfacedCollectionItem(ACollection) {
  if (TdxBarManager* manager = BarManager()) FUseCount = manager->MostRecentlyUsedUseCount();
  if (TdxBarItemLinks* owner = Owner()) owner->RecentAppend(this);
}

void TdxBarItemLink::AfterConstruction() {
  TcxInterfacedCollectionItem::AfterConstruction();
  if (TdxBarManager* manager = BarManager()) manager->DoItemLinkAdd(this);
}

void TdxBarItemLink::BeforeDestruction() {
  TcxInterfacedCollectionItem::BeforeDestruction();
  TdxBarManager* manager = BarManager();
  // A link armed for a drag (or dragged) that goes leaves no pointer to it in
  // the manager: the menus ask for it as their windows go.
  if (manager && manager->DraggedItemLink() == this) manager->SetDraggingItemLink(nullptr);
  // The rest of the teardown uses the item, the links' owner and the manager:
  // a handler that frees one of them, or the form, frees it once the link
  // has gone.
  if (manager) {
    TObject* const kept[] = {manager, manager->Owner(), FItem, Owner() ? Owner()->Owner() : nullptr};
    CallUserCodeWhileFreeing(kept, [&] { manager->DoItemLinkDelete(this); });
  }
  LeaveBarControl();
  DestroyControl();
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->DropSelection(this);
  if (FItem) {
    FItem->RemoveLink(this);
    FItem = nullptr;
  }
  LeaveOwnerLists();
}

// The window showing the links, and the manager's selection in it, forget the link.
void TdxBarItemLink::LeaveBarControl() {
  IdxBarControl* bar = BarControl();
  if (!bar || bar->IsDestroying()) return;
  TdxBarManager* manager = BarManager();
  if (manager && manager->SelectedItem() && manager->SelectedItem()->ItemLink() == this) manager->StoreSelectedItem(nullptr);
  bar->LinkDestroying(this);
}

void TdxBarItemLink::LeaveOwnerLists() {
  if (TdxBarItemLinks* owner = Owner()) {
    owner->RecentUnlink(this);
    // The lists lose the link when next read.
    FLeftLists = true;
    FAvailablePos = FCanVisiblePos = FVisiblePos = -1;
    owner->FListsPruned = true;
    owner->FLeftLinks.push_back(this);
    EraseFrom(owner->FPrimaryForDistributionItems, this);
  }
}

void TdxBarItemLink::SetCollection(TCollection* AValue) {
  if (AValue == Collection()) return;
  if (AValue && !dynamic_cast<TdxBarItemLinks*>(AValue)) throw EInvalidCast(L"Invalid class typecast");
  // Links that refuse the item refuse the link moved to them as they refuse
  // the item set on one of theirs: a separator on a toolbar, or a menu in a
  // menu it holds (menus holding each other without end).
  if (String error; AValue && FItem && !static_cast<TdxBarItemLinks*>(AValue)->CanContainItem(FItem, error))
    throw EdxException(error);
  TdxBarItemLinks* old = Owner();
  // The control belongs to the old collection's window, which forgets the link (it may be
  // leaving because its free waits: it goes later, with no window to tell).
  LeaveBarControl();
  // The control going runs a focused field's OnExit, whose handler may free this link, the
  // links it is to join, or the whole form: the move ends there. A link whose new place
  // went stays where it was, with a control again.
  TObjectWatch self(this);
  TObjectWatch targetAlive(AValue);
  DestroyControl();
  if (!self) return;
  if (AValue && !targetAlive) {
    CreateControl();
    return;
  }
  LeaveOwnerLists();
  TcxInterfacedCollectionItem::SetCollection(AValue);
  if (old) old->RebuildLists();
  if (TdxBarItemLinks* owner = Owner()) {
    FLeftLists = false;
    owner->RecentAppend(this);
    owner->RebuildLists();
  }
}

TdxBarItemLink::~TdxBarItemLink() { TObject::Free(FUserGlyph); }

TdxBarItemLink* TdxBarItemLink::OriginalItemLink() const {
  return FOriginalItemLink ? static_cast<TdxBarItemLink*>(FOriginalItemLink->Get()) : nullptr;
}

void TdxBarItemLink::SetOriginalItemLink(TdxBarItemLink* ALink) {
  if (!ALink) {
    FOriginalItemLink.reset();
    return;
  }
  if (!FOriginalItemLink) FOriginalItemLink = std::make_unique<TObjectWatch>();
  FOriginalItemLink->Reset(ALink);
}

void TdxBarItemLink::SetPrevItemName(const String& AValue) {
  if (PrevItemName() == AValue) return;
  FTexts.Set(&TTexts::FPrevItemName, AValue);
  FTexts.DropIfDefault();
}

TdxBarItemLinks* TdxBarItemLink::Owner() const { return static_cast<TdxBarItemLinks*>(Collection()); }

TdxBarManager* TdxBarItemLink::BarManager() const { return Owner() ? Owner()->BarManager() : nullptr; }

IdxBarControl* TdxBarItemLink::BarControl() const { return Owner() ? Owner()->BarControl() : nullptr; }

TdxBarItem* TdxBarItemLink::Item() const {
  if (!FItem && !LoadedItemName().empty()) {
    TdxBarManager* manager = BarManager();
    if (manager && dxBarIsComparingWithAncestor(manager)) return manager->GetItemByName(LoadedItemName());
  }
  return FItem;
}

void TdxBarItemLink::SetItem(TdxBarItem* AValue) { ChangeItem(AValue, false); }

void TdxBarItemLink::ChangeItem(TdxBarItem* AValue, bool AKeepLink) {
  if (FItem == AValue) return;
  TdxBarItemLinks* owner = Owner();
  // The manager's handler may free the link, or its whole form: the bracket
  // is closed on the owner only while it exists.
  TObjectWatch ownerAlive(owner);
  // The control going runs a focused field's OnExit, whose handler may free
  // this link, the item it is to take, or the whole form.
  TObjectWatch self(this);
  TObjectWatch newItemAlive(AValue);
  if (owner) owner->BeginUpdate();
  try {
    DestroyControl();
    if (!self || (AValue && !newItemAlive)) {
      if (ownerAlive) owner->EndUpdate();
      return;
    }
    if (FItem) {
      FItem->RemoveLink(this);
      FItem = nullptr;
    }
    if (!AValue && !AKeepLink) {
      // Without an item the placement means nothing: the link goes.
      TObject::Free(this);
    } else if (AValue) {
      String error;
      if (owner && !owner->CanContainItem(AValue, error)) throw EdxException(error);
      FItem = AValue;
      FItem->AddLink(this);
      if (owner) {
        owner->RebuildLists();
        TComponent* component = owner->Owner();
        if (component && !component->ComponentState().Contains(csLoading)) ApplyMostRecentlyUsed();
        if (owner->UpdateCount() == 1)
          if (TdxBarManager* manager = BarManager()) manager->DoItemLinkChange(this);
      }
    } else if (owner) {
      owner->RebuildLists();
    }
  } catch (...) {
    if (ownerAlive) owner->EndUpdate();
    throw;
  }
  if (owner && ownerAlive) {
    // Only this link's control changed: the bar keeps the others.
    if (owner->UpdateCount() == 1) owner->FOnlyLinksChanged = true;
    owner->EndUpdate();
  }
}

bool TdxBarItemLink::BeginGroup() const {
  TdxBarItemLinks* owner = Owner();
  if (!owner) return FBeginGroup;
  const int visibleIndex = VisibleIndex();
  if (FBeginGroup && visibleIndex != 0) {
    if (visibleIndex < 0) return true;
    return !dynamic_cast<TdxBarSeparator*>(owner->VisibleItems(visibleIndex - 1)->FItem);
  }
  // A window that widens client-aligned controls keeps a group start off
  // controls aligned to the centre or the right.
  const bool keepsOwnStart = [&] {
    IdxBarControl* bar = owner->BarControl();
    if (!bar || !FControl || !bar->ExtendsItemWhenAlignedToClient()) return false;
    const TdxBarItemAlign align = FControl->EffectiveAlign();
    return align == iaCenter || align == iaRight;
  }();
  if (visibleIndex > 0 && !keepsOwnStart) {
    const int previous = owner->VisibleItems(visibleIndex - 1)->Index();
    for (int i = previous + 1; i < Index(); ++i)
      if (owner->Items(i)->BeginGroup()) return true;
  }
  return false;
}

void TdxBarItemLink::SetBeginGroup(bool AValue) {
  if (FBeginGroup == AValue) return;
  FBeginGroup = AValue;
  // The bar laid out anew may run a focused edit's OnExit, whose handler may
  // free this link with its toolbar or form.
  TObjectWatch self(this);
  if (FControl) FControl->BeginGroupChanged();
  if (self) Changed(false);
}

void TdxBarItemLink::SetButtonGroup(TdxBarButtonGroupPosition AValue) {
  if (FButtonGroup == AValue) return;
  FButtonGroup = AValue;
  Changed(true);
}

void TdxBarItemLink::SetDistributed(bool AValue) {
  if (FDistributed == AValue) return;
  FDistributed = AValue;
  if (TdxBarItemLinks* owner = Owner())
    if (!IsPrimaryForDistribution()) owner->FPrimaryForDistributionItems.push_back(this);
  Changed(true);
}

void TdxBarItemLink::SetDistributedWithoutPrimaryList(bool AValue) {
  if (FDistributed != AValue) {
    FDistributed = AValue;
    if (TdxBarManager* manager = BarManager()) manager->SignalDesignerModified();
  }
  if (TdxBarItemLinks* owner = Owner()) EraseFrom(owner->FPrimaryForDistributionItems, this);
}

bool TdxBarItemLink::IsPrimaryForDistribution() const {
  return Owner() && IndexIn(Owner()->FPrimaryForDistributionItems, this) >= 0;
}

void TdxBarItemLink::SetPosition(TdxBarItemPosition AValue) {
  if (FPosition == AValue) return;
  FPosition = AValue;
  Changed(true);
}

void TdxBarItemLink::SetViewLevels(TdxBarItemViewLevels AValue) {
  if (FViewLevels == AValue) return;
  FViewLevels = AValue;
  Changed(true);
}

void TdxBarItemLink::SetMostRecentlyUsed(bool AValue) {
  if (FMostRecentlyUsed == AValue) return;
  FMostRecentlyUsed = AValue;
  ApplyMostRecentlyUsed();
  if (IdxBarControl* control = BarControl()) control->RepaintBar();
  Changed(false);
}

void TdxBarItemLink::SetVisible(bool AValue) {
  TdxBarManager* manager = BarManager();
  TdxBarItemLinks* owner = Owner();
  if ((manager && manager->IsLoading()) || (owner && owner->FAssigning)) {
    FLoadedVisible = AValue;
    return;
  }
  if (FVisible == AValue) return;
  FVisible = AValue;
  // The control made or dropped may run a focused edit's OnExit (see
  // SetBeginGroup).
  TObjectWatch self(this);
  if (!manager || !manager->Designing()) ApplyVisibility();
  if (self) Changed(false);
}

bool TdxBarItemLink::NotifyUserDefineChange(TdxBarUserDefine AFlag) {
  if (!FControl) return true;
  // The bar laid out anew may run a focused edit's OnExit, whose handler may
  // free this link with its toolbar or form: false then.
  TObjectWatch self(this);
  switch (AFlag) {
    case udCaption: FControl->CaptionChanged(); break;
    case udGlyph: FControl->ImageChanged(); break;
    case udPaintStyle: FControl->PaintStyleChanged(); break;
    case udWidth: FControl->WidthChanged(); break;
  }
  return self.Alive();
}

void TdxBarItemLink::SetUserDefine(TdxBarUserDefines AValue) {
  if (FUserDefine == AValue) return;
  for (TdxBarUserDefine flag : {udCaption, udGlyph, udPaintStyle, udWidth}) {
    const bool was = FUserDefine.Contains(flag);
    const bool now = AValue.Contains(flag);
    if (was == now) continue;
    if (now) {
      FUserDefine.Include(flag);
    } else {
      FUserDefine.Exclude(flag);
      switch (flag) {
        case udCaption:
          FTexts.Set(&TTexts::FUserCaption, String());
          FTexts.DropIfDefault();
          break;
        case udGlyph:
          if (FUserGlyph) FUserGlyph->Assign(nullptr);
          break;
        case udPaintStyle: FUserPaintStyle = psStandard; break;
        case udWidth: FUserWidth = 0; break;
      }
    }
    if (!NotifyUserDefineChange(flag)) return;
  }
  Changed(false);
}

void TdxBarItemLink::SetUserCaption(const String& AValue) {
  if (UserCaption() == AValue) return;
  FTexts.Edit().FUserCaption = AValue;
  FUserDefine.Include(udCaption);
  if (NotifyUserDefineChange(udCaption)) Changed(false);
}

void TdxBarItemLink::SetUserPaintStyle(TdxBarPaintStyle AValue) {
  if (PaintStyle() == AValue) return;
  FUserPaintStyle = AValue;
  FUserDefine.Include(udPaintStyle);
  if (NotifyUserDefineChange(udPaintStyle)) Changed(false);
}

void TdxBarItemLink::SetUserWidth(int AValue) {
  if (Width() == AValue) return;
  FUserWidth = AValue;
  FUserDefine.Include(udWidth);
  if (NotifyUserDefineChange(udWidth)) Changed(false);
}

void TdxBarItemLink::SetUserGlyph(TBitmap* AValue) {
  if (AValue && AValue == FUserGlyph) return;
  UserGlyph()->Assign(AValue);
  FUserDefine.Include(udGlyph);
  if (NotifyUserDefineChange(udGlyph)) Changed(false);
}

TBitmap* TdxBarItemLink::UserGlyph() const {
  if (!FUserGlyph)
    FUserGlyph = dxBarNewNotifyingBitmap(
        TNotifyEvent::Bind<&TdxBarItemLink::UserGlyphChanged>(const_cast<TdxBarItemLink*>(this)));
  return FUserGlyph;
}

bool TdxBarItemLink::HasUserGlyph() const { return FUserGlyph && !FUserGlyph->Empty(); }

void TdxBarItemLink::UserGlyphChanged(TObject*) { InvalidateControl(); }

void TdxBarItemLink::InvalidateControl() { dxBarRepaintControlOrNil(FControl); }

String TdxBarItemLink::Caption() const {
  return FUserDefine.Contains(udCaption) || !FItem ? UserCaption() : FItem->Caption();
}

TBitmap* TdxBarItemLink::Glyph() const { return FUserDefine.Contains(udGlyph) || !FItem ? UserGlyph() : FItem->Glyph(); }

TBitmap* TdxBarItemLink::GlyphIfAny() const {
  if (FUserDefine.Contains(udGlyph) || !FItem) return HasUserGlyph() ? FUserGlyph : nullptr;
  return FItem->GlyphIfAny();
}

TdxBarPaintStyle TdxBarItemLink::PaintStyle() const {
  return FUserDefine.Contains(udPaintStyle) || !FItem ? FUserPaintStyle : FItem->PaintStyle();
}

int TdxBarItemLink::Width() const {
  if (FUserDefine.Contains(udWidth)) return FUserWidth;
  return FItem && FItem->LinksTakeItemWidth() ? FItem->Width() : 0;
}

int TdxBarItemLink::AvailableIndex() const { return Owner() ? Owner()->AvailableIndexOf(this) : -1; }
int TdxBarItemLink::CanVisibleIndex() const { return Owner() ? Owner()->CanVisibleIndexOf(this) : -1; }
int TdxBarItemLink::VisibleIndex() const { return Owner() ? Owner()->VisibleIndexOf(this) : -1; }
int TdxBarItemLink::IndexInRecentList() const {
  TdxBarItemLinks* owner = Owner();
  if (!owner || !FInRecent) return -1;
  owner->RecentItems();
  return FRecentPos;
}

void TdxBarItemLink::CreateControl() {
  if (FControl || !FItem) return;
  IdxBarControl* bar = BarControl();
  if (!bar || bar->IsDestroying()) return;
  const TClass cls = FItem->GetItemControlClass(bar->IsVertical());
  if (!cls || !cls->InheritsFrom(TdxBarItemControlBase::StaticClass())) return;
  FControl = static_cast<TdxBarItemControlBase*>(cls->NewInstance(this));
  if (TdxBarItemLinks* owner = Owner()) owner->NoteLayoutChange();
}

void TdxBarItemLink::DestroyControl() {
  TdxBarItemControlBase* control = FControl;
  if (!control) return;
  FControl = nullptr;
  if (TdxBarItemLinks* owner = Owner()) owner->NoteLayoutChange();
  TObject::Free(control);
}

void TdxBarItemLink::Changed(bool AAllItems) {
  if (TdxBarItemLinks* owner = Owner()) owner->NoteLayoutChange();
  TcxInterfacedCollectionItem::Changed(AAllItems);
}

void TdxBarItemLink::RecreateControl() {
  TdxBarManager* manager = BarManager();
  if (manager && manager->IsUpdateLocked()) return;
  // The control going may run its item's OnExit (a focused edit), which may free this link.
  TObjectWatch self(this);
  DestroyControl();
  if (self) CreateControl();
}

void TdxBarItemLink::MoveInRecentList(int AIndex) {
  TdxBarItemLinks* owner = Owner();
  if (!owner) {
    FPrevRecentIndex = AIndex;
    return;
  }
  if (!FInRecent || !owner->RecentMoveTo(this, AIndex)) return;
  owner->RecentOrderChanged();
}

void TdxBarItemLink::BringToTopInRecentList(bool AIncCount) {
  if (!FItem || !FItem->ActuallyVisible() || !FVisible) return;
  TdxBarItemLinks* owner = Owner();
  // Whether the link was displayed matters only to a window that shows it; a
  // window not made yet is laid out whole when it is (and asking would make
  // the lists again for every link added to a bar of thousands).
  const bool wasDisplayed = owner && owner->FBarControl && owner->FBarControl->BarWindow() && VisibleIndex() >= 0;
  if (!owner || owner->RecentItemsActive()) {
    MoveInRecentList(0);
    if (AIncCount) ++FUseCount;
  }
  if (!owner) return;
  // The menu chain: the link that opened this menu moves up too, for a sub
  // item's menu and for a popup menu opened from an item control (a
  // drop-down button's menu).
  TdxBarItem* opener = dynamic_cast<TdxBarItem*>(owner->Owner());
  if (!opener && owner->FBarControl && dynamic_cast<TdxBarCustomPopupMenu*>(owner->Owner()))
    if (TdxBarItemControlBase* control = owner->FBarControl->OpenedFromItemControl()) opener = control->Item();
  if (!owner->FBarControl && !opener) return;
  if (!owner->IsCanVisibleLink(this)) return;
  if (!wasDisplayed && owner->FBarControl) owner->FBarControl->ScheduleRepaint();
  if (opener)
    if (TdxBarItemLink* current = opener->CurItemLink()) current->RealItemLink()->BringToTopInRecentList(AIncCount);
}

void TdxBarItemLink::SendToBottomInRecentList() {
  TdxBarItemLinks* owner = Owner();
  const bool wasDisplayed = owner && owner->FBarControl && owner->FBarControl->BarWindow() && VisibleIndex() >= 0;
  MoveInRecentList(owner ? owner->RecentCount() - 1 : 0);
  if (wasDisplayed) owner->FBarControl->ScheduleRepaint();
}

void TdxBarItemLink::SaveRecentIndex() { FPrevRecentIndex = IndexInRecentList(); }

void TdxBarItemLink::RestoreRecentIndex() {
  if (FPrevRecentIndex >= 0) MoveInRecentList(FPrevRecentIndex);
}

void TdxBarItemLink::ApplyMostRecentlyUsed() {
  if (FMostRecentlyUsed) {
    if (TdxBarManager* manager = BarManager()) FUseCount = manager->MostRecentlyUsedUseCount();
    BringToTopInRecentList(false);
  } else {
    FUseCount = 0;
    SendToBottomInRecentList();
  }
}

void TdxBarItemLink::ApplyVisibility() {
  TdxBarItemLinks* owner = Owner();
  if (owner) owner->RebuildLists();
  // The bar laid out anew may run a focused edit's OnExit, whose handler may
  // free this link with its toolbar or form.
  TObjectWatch self(this);
  if (FItem && FItem->ActuallyVisible() && FVisible) {
    BringToTopInRecentList(false);
    if (owner && owner->FBarControl) {
      CreateControl();
      if (self && FControl) FControl->LinkVisibilityChanged();
    }
  } else {
    SendToBottomInRecentList();
    if (FControl) {
      FControl->LinkVisibilityChanged();
      if (self) DestroyControl();
    }
  }
}

void TdxBarItemLink::PassBeginGroupToNext() {
  TdxBarItemLinks* owner = Owner();
  const int index = CanVisibleIndex();
  if (!FItem || !owner || index < 0 || index >= owner->CanVisibleItemCount() - 1) return;
  TdxBarItemLink* next = owner->CanVisibleItems(index + 1);
  // The first link's own group start is not shown, but a hidden first link
  // may still carry one that the next link must take over.
  if (index == 0 && next->BeginGroup())
    next->SetBeginGroup(false);
  else if (BeginGroup() && !next->BeginGroup())
    next->SetBeginGroup(true);
}

void TdxBarItemLink::ResolveLoadedItem() {
  if (LoadedItemName().empty()) return;
  TdxBarManager* manager = BarManager();
  TdxBarItem* item = manager ? manager->GetItemByName(LoadedItemName()) : nullptr;
  FTexts.Edit().FLoadedItemName.clear();
  FTexts.DropIfDefault();
  // An item the owner refuses (a separator on a toolbar, a menu that would
  // hold itself) is as good as an unknown name: the link stays without it,
  // rather than one damaged entry failing the whole form's loading.
  String refusal;
  if (TdxBarItemLinks* owner = Owner(); item && owner && !owner->CanContainItem(item, refusal)) return;
  if (item) SetItem(item);
}

void TdxBarItemLink::SetItemRect(const TRect& AValue) {
  // A link left off its bar, before and now, has no state to follow: of a
  // toolbar of thousands most links lie past its end at every placement.
  const bool staysOff = FItemRect.IsEmpty() && AValue.IsEmpty();
  FItemRect = AValue;
  if (FControl && !staysOff) FControl->RecalcState();
}

bool TdxBarItemLink::IsAccel(Word AKey, TShiftState AShift) const {
  if (AShift.Contains(ssCtrl)) return false;
  String caption = Caption();
  const int index = dxBarAccelCharIndex(caption, false);
  if (index == 0) return false;
  const Char c = caption[index - 1];
  if (c >= L'0' && c <= L'9') return AKey == c && AShift.Empty();
  return AKey == (VkKeyScanW(c) & 0xFF);
}

bool TdxBarItemLink::HasItem(const TdxBarItem* AItem) const {
  if (!FItem) return false;
  if (FItem == AItem) return true;
  TdxBarItemLinks* own = FItem->ItemLinks();
  return own && own != Owner() && own->HasItem(const_cast<TdxBarItem*>(AItem));
}

bool TdxBarItemLink::IsReferencedByLinksOwner(IdxBarLinksOwner* AOwner) const {
  if (!FItem || !AOwner) return false;
  if (dynamic_cast<IdxBarLinksOwner*>(FItem) == AOwner) return true;
  TdxBarItemLinks* own = FItem->ItemLinks();
  return own && own != Owner() && own->IsReferencedBy(AOwner);
}

bool TdxBarItemLink::ItemSupportsPaintStyle() const { return FItem && FItem->SupportsPaintStyle(); }

void TdxBarItemLink::UpdateItemFromAction() {
  if (FItem) FItem->UpdateFromAction();
}

TPoint TdxBarItemLink::ScreenToItemPoint(const TPoint& AScreenPoint) const {
  TPoint point = AScreenPoint;
  if (IdxBarControl* bar = BarControl())
    if (auto* window = dynamic_cast<TControl*>(bar->BarControlObject())) point = window->ScreenToClient(point);
  return TPoint(point.X - FItemRect.Left, point.Y - FItemRect.Top);
}

void TdxBarItemLink::CopyUsageFrom(TdxBarItemLink* ASource) {
  if (!ASource) return;
  FUseCount = ASource->FUseCount;
  // Taking the source's place puts a link that stood before the source right
  // after it, and one that stood after it right before it. A link just added
  // stands at one end of the order (last, or first once shown), so its side
  // is known without counting positions, which a list item's thousands of
  // generated links would otherwise count once each.
  TdxBarItemLinks* owner = Owner();
  if (owner && ASource != this && ASource->Owner() == owner && FInRecent && ASource->FInRecent &&
      (owner->FRecentFirst == this || owner->FRecentLast == this)) {
    TdxBarItemLink* before = owner->FRecentFirst == this ? ASource->FRecentNext : ASource;
    owner->RecentUnlink(this);
    owner->RecentInsertBefore(this, before);
    owner->RecentOrderChanged();
    return;
  }
  const int index = ASource->IndexInRecentList();
  if (index >= 0) MoveInRecentList(index);
}

void TdxBarItemLink::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarItemLink*>(ASource);
  if (!source) {
    TcxInterfacedCollectionItem::Assign(ASource);
    return;
  }
  FData = source->FData;
  FTexts.Set(&TTexts::FUserCaption, source->UserCaption());
  FTexts.DropIfDefault();
  if (source->FUserGlyph)
    UserGlyph()->Assign(source->FUserGlyph);
  else if (FUserGlyph)
    FUserGlyph->Assign(nullptr);
  FUserPaintStyle = source->FUserPaintStyle;
  FUserWidth = source->FUserWidth;
  // In an inherited form being updated, the item of the same name in this
  // manager takes the source's place.
  TdxBarItem* item = source->Item();
  TdxBarManager* manager = BarManager();
  TComponent* target = Owner() ? Owner()->Owner() : nullptr;
  const bool updating = (manager && manager->ComponentState().Contains(csUpdating)) ||
                        (target && target->ComponentState().Contains(csUpdating));
  if (item && manager && manager->IsResettingToolbar() && item->BarManager() == manager) {
    // A toolbar taking its designed state back finds its items on the form
    // by name: the designed snapshot knows them only by name. An item of
    // another manager comes from a toolbar merged into this one, and is
    // neither on this form nor in its snapshot.
    TComponent* form = manager->Owner();
    item = form ? dynamic_cast<TdxBarItem*>(form->FindComponent(item->Name())) : nullptr;
  } else if (item && updating && manager) {
    item = manager->GetItemByName(item->Name());
  }
  // The manager's OnItemLinkChange, told as the item and then each setting
  // changes, may free this link, the source or the form: the copy stops there.
  TAliveScope alive{this, source};
  // A link that loses its item here stays: it is being filled, not cleared.
  ChangeItem(item, true);
  if (!alive) return;
  SetUserDefine(source->FUserDefine);
  if (!alive) return;
  SetBeginGroup(source->BeginGroup());
  if (!alive) return;
  SetButtonGroup(source->FButtonGroup);
  if (!alive) return;
  SetDistributed(source->FDistributed);
  if (!alive) return;
  SetPosition(source->FPosition);
  if (!alive) return;
  SetViewLevels(source->FViewLevels);
  if (!alive) return;
  SetVisible(source->FVisible);
  if (!alive) return;
  // Outside a merge the copy is nobody's merge result (a merge records its
  // toolbar once the copy is made).
  FCreatedFromMergingWith = nullptr;
}

void TdxBarItemLink::DefineProperties(TFiler* AFiler) {
  TcxInterfacedCollectionItem::DefineProperties(AFiler);
  bool hasData = FItem != nullptr;
  if (auto* ancestor = dynamic_cast<TdxBarItemLink*>(AFiler->Ancestor())) {
    TdxBarItem* other = ancestor->Item();
    hasData = (other == nullptr) != (FItem == nullptr) || (other && FItem && other->Name() != FItem->Name());
  }
  AFiler->DefineProperty(
      L"ItemName", [this](TReader* r) { ReadItemName(r); }, [this](TWriter* w) { WriteItemName(w); }, hasData);
}

void TdxBarItemLink::ReadItemName(TReader* AReader) {
  const String name = AReader->ReadString();
  FTexts.Set(&TTexts::FLoadedItemName, name);
  FTexts.DropIfDefault();
}

void TdxBarItemLink::WriteItemName(TWriter* AWriter) { AWriter->WriteString(FItem ? FItem->Name() : String()); }

// ---------------------------------------------------------------------------
// Design-time selection of a link
// ---------------------------------------------------------------------------

void TdxBarItemLink::DeleteFromDesigner(IdxBarSelectableItem*& AReference, bool) {
  AReference = nullptr;
  TObject::Free(this);
}

void TdxBarItemLink::RunCustomizationAction(TdxBarCustomizationAction AAction) {
  if (AAction == caReset) {
    SetUserDefine({});
    return;
  }
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  TdxBarItemLink* source = controller ? controller->CustomizingItemLink() : nullptr;
  if (!source) return;
  switch (AAction) {
    case caChangeCaption:
      if (FItem) FItem->SetCaption(source->Caption());
      break;
    case caChangeButtonPaintStyle: SetUserPaintStyle(source->UserPaintStyle()); break;
    case caChangePosition: SetPosition(source->Position()); break;
    case caChangeViewLevels: SetViewLevels(source->ViewLevels()); break;
    case caChangeButtonGroup: SetButtonGroup(source->ButtonGroup()); break;
    case caChangeDistributed: SetDistributed(source->Distributed()); break;
    case caChangeBeginGroup: SetBeginGroup(source->BeginGroup()); break;
    case caChangeVisible: SetVisible(source->Visible()); break;
    case caChangeRecentList: SetMostRecentlyUsed(source->MostRecentlyUsed()); break;
    default: break;
  }
}

void TdxBarItemLink::CollectMasterObjects(TdxObjectList* AList) {
  if (BarControl() && Owner()) AList->Add(Owner()->Owner());
  AList->Add(FItem);
}

IdxBarSelectableItem* TdxBarItemLink::FollowingSelectable() {
  TdxBarItemLink* next = Owner() ? Owner()->NextSelectableLink(this) : nullptr;
  return next != this ? next : nullptr;
}

TPersistent* TdxBarItemLink::SelectableParentObject() {
  return BarControl() && Owner() ? Owner()->Owner() : nullptr;
}

TdxBarSelectionStatus TdxBarItemLink::DesignSelectionState() {
  IdxBarDesigner* designer = dxBarDesignerOf(BarManager());
  return designer ? designer->GetSelectionStatus(this) : ssUnselected;
}

TdxBarCustomizationActions TdxBarItemLink::SupportedCustomizationActions() {
  return FItem ? FItem->SupportedCustomizationActions() : TdxBarCustomizationActions();
}

bool TdxBarItemLink::IsDesignSelected() {
  IdxBarDesigner* designer = dxBarDesignerOf(BarManager());
  return designer && (designer->GetSelectionStatus(this) == ssActiveSelected ||
                      (FItem && designer->GetSelectionStatus(FItem) == ssActiveSelected));
}

void TdxBarItemLink::SelectInDesigner(TdxBarSelectionOperation AOperation) {
  IdxBarDesigner* designer = dxBarDesignerOf(BarManager());
  if (!designer) return;
  // The designer's listeners may free the link (with its command) as it leaves the selection.
  TObjectWatch alive(this);
  if (AOperation == soExclude) designer->SelectObject(this, soExclude);
  if (alive && FItem) designer->SelectObject(FItem, AOperation);
}

bool TdxBarItemLink::SelectParentInDesigner() {
  TdxBarManager* manager = BarManager();
  if (manager) manager->SetSelectedItem(nullptr);
  IdxBarControl* bar = BarControl();
  if (bar) bar->DeselectItemControl();
  if (IdxBarDesigner* designer = dxBarDesignerOf(manager))
    if (bar && Owner() && Owner()->Owner()) designer->SelectObject(Owner()->Owner(), soExclusive);
  return true;
}

void TdxBarItemLink::SelectionStateChanged() {
  if (FItem) FItem->SelectionStateChanged();
}

// ---------------------------------------------------------------------------
// TdxBarItemLinks
// ---------------------------------------------------------------------------

TdxBarItemLinks::TdxBarItemLinks(TdxBarManager* ABarManager, IdxBarLinksOwner* ALinksOwner)
    : TCollection(TdxBarItemLink::StaticClass()), FBarManager(ABarManager), FLinksOwner(ALinksOwner) {
  FItemOptions = Make<TdxBarItemOptions>(this);
}

void TdxBarItemLinks::BeforeDestruction() {
  TCollection::BeforeDestruction();
  DestroyBarControl();
}

// The links go while every list they leave still exists; the lists are only
// dropped afterwards.
TdxBarItemLinks::~TdxBarItemLinks() {
  FTearingDown = true;
  Clear();
  FAvailableItems.clear();
  FCanVisibleItems.clear();
  FVisibleItems.clear();
  FRecentItems.clear();
  FRecentFirst = FRecentLast = nullptr;
  FRecentCount = 0;
  FPrimaryForDistributionItems.clear();
  TObject::Free(FItemOptions);
}

// The new link announces itself to the manager's OnItemLinkAdd, whose
// handler may free it, or the whole form: then there is no link to give back
// (the collection gives none).
TdxBarItemLink* TdxBarItemLinks::Add() { return static_cast<TdxBarItemLink*>(TCollection::Add()); }

TdxBarItemLink* TdxBarItemLinks::Add(TdxBarItem* AItem) {
  TObjectWatch self(this);
  BeginUpdate();
  TdxBarItemLink* link = nullptr;
  TObjectWatch linkAlive;
  // The new link's OnItemLinkAdd may free the item (an MDI child freed there
  // takes the main menu's system-menu entry along): the link stays empty and goes.
  TObjectWatch itemAlive(AItem);
  try {
    link = Add();
    linkAlive.Reset(link);
    if (link && !itemAlive) {
      TObject::Free(link);
      link = nullptr;
    }
    if (link) link->SetItem(AItem);
  } catch (...) {
    if (linkAlive) TObject::Free(link);
    if (self) EndUpdate();
    throw;
  }
  if (!self) return nullptr;
  if (UpdateCount() == 1) FOnlyLinksChanged = true;
  EndUpdate();
  return self && linkAlive ? link : nullptr;
}

TdxBarItemLink* TdxBarItemLinks::Insert(int AIndex) { return static_cast<TdxBarItemLink*>(TCollection::Insert(AIndex)); }

void TdxBarItemLinks::Move(int ACurIndex, int ANewIndex) {
  // The bar's controls made anew as the update ends may run a focused edit's
  // OnExit, whose handler may free these links with their toolbar or form.
  TObjectWatch self(this);
  BeginUpdate();
  try {
    if (ACurIndex >= 0 && ACurIndex < Count() && ANewIndex >= 0 && ANewIndex < Count() && ACurIndex != ANewIndex)
      Items(ACurIndex)->SetIndex(ANewIndex);
  } catch (...) {
    if (self) EndUpdate();
    throw;
  }
  EndUpdate();
  if (self && FBarControl) FBarControl->RepaintBar();
}

int TdxBarItemLinks::IndexOf(const TdxBarItemLink* ALink) const {
  return ALink && ALink->Collection() == this ? ALink->Index() : -1;
}

int TdxBarItemLinks::AvailableIndexOf(const TdxBarItemLink* ALink) const {
  if (!ALink || ALink->Collection() != this) return -1;
  EnsureLists();
  return ALink->FAvailablePos;
}

int TdxBarItemLinks::CanVisibleIndexOf(const TdxBarItemLink* ALink) const {
  if (!ALink || ALink->Collection() != this) return -1;
  EnsureLists();
  return ALink->FCanVisiblePos;
}

int TdxBarItemLinks::VisibleIndexOf(const TdxBarItemLink* ALink) const {
  if (!ALink || ALink->Collection() != this) return -1;
  EnsureLists();
  return ALink->FVisiblePos;
}

bool TdxBarItemLinks::IsCanVisibleLink(const TdxBarItemLink* ALink) const {
  if (!FListsStale || FTearingDown || (FListsDropSeparators && dynamic_cast<TdxBarSeparator*>(ALink->FItem)))
    return CanVisibleIndexOf(ALink) >= 0;
  if (ALink->Collection() != this || ALink->FLeftLists || !ALink->FItem) return false;
  return IsDesigning() || (ALink->FItem->ActuallyVisible() && ALink->FVisible);
}

const std::vector<TdxBarItemLink*>& TdxBarItemLinks::RecentItems() const {
  if (FRecentStale) {
    FRecentStale = false;
    FRecentItems.clear();
    FRecentItems.reserve(FRecentCount);
    for (TdxBarItemLink* link = FRecentFirst; link; link = link->FRecentNext) {
      link->FRecentPos = static_cast<int>(FRecentItems.size());
      FRecentItems.push_back(link);
    }
  }
  return FRecentItems;
}

void TdxBarItemLinks::RecentInsertBefore(TdxBarItemLink* ALink, TdxBarItemLink* ABefore) {
  ALink->FRecentNext = ABefore;
  ALink->FRecentPrev = ABefore ? ABefore->FRecentPrev : FRecentLast;
  (ALink->FRecentPrev ? ALink->FRecentPrev->FRecentNext : FRecentFirst) = ALink;
  (ABefore ? ABefore->FRecentPrev : FRecentLast) = ALink;
  ALink->FInRecent = true;
  ++FRecentCount;
  FRecentStale = true;
  NoteLayoutChange();
}

void TdxBarItemLinks::RecentAppend(TdxBarItemLink* ALink) {
  if (!ALink->FInRecent) RecentInsertBefore(ALink, nullptr);
}

void TdxBarItemLinks::RecentUnlink(TdxBarItemLink* ALink) {
  if (!ALink->FInRecent) return;
  (ALink->FRecentPrev ? ALink->FRecentPrev->FRecentNext : FRecentFirst) = ALink->FRecentNext;
  (ALink->FRecentNext ? ALink->FRecentNext->FRecentPrev : FRecentLast) = ALink->FRecentPrev;
  ALink->FRecentPrev = ALink->FRecentNext = nullptr;
  ALink->FInRecent = false;
  ALink->FRecentPos = -1;
  --FRecentCount;
  FRecentStale = true;
  NoteLayoutChange();
}

bool TdxBarItemLinks::RecentMoveTo(TdxBarItemLink* ALink, int AIndex) {
  const int target = std::min(AIndex, FRecentCount - 1);
  TdxBarItemLink* before = nullptr;
  if (target <= 0) {
    if (FRecentFirst == ALink) return false;
    before = FRecentFirst;
  } else if (target == FRecentCount - 1) {
    if (FRecentLast == ALink) return false;
  } else {
    const std::vector<TdxBarItemLink*>& order = RecentItems();
    const int current = ALink->FRecentPos;
    if (current == target) return false;
    // The link that follows the target place once the link is taken out.
    before = order[target < current ? target : target + 1];
  }
  RecentUnlink(ALink);
  RecentInsertBefore(ALink, before);
  return true;
}

void TdxBarItemLinks::RecentRelink(const std::vector<TdxBarItemLink*>& AOrder) {
  for (TdxBarItemLink* link : AOrder) RecentUnlink(link);
  for (TdxBarItemLink* link : AOrder) RecentInsertBefore(link, nullptr);
}

void TdxBarItemLinks::RecentOrderChanged() {
  if ((FRecentItemCount > 0 && !IsDesigning()) || FListsPruned || DropsSeparatorsNow() != FListsDropSeparators)
    RebuildLists();
}

bool TdxBarItemLinks::DropsSeparatorsNow() const { return !IsCustomizing() && UpdateCount() == 0; }

void TdxBarItemLinks::SetUseRecentItems(bool AValue) {
  if (FUseRecentItems == AValue) return;
  FUseRecentItems = AValue;
  RebuildLists();
}

bool TdxBarItemLinks::IsDesigning() const { return FBarManager && FBarManager->Designing(); }

bool TdxBarItemLinks::IsCustomizing() const { return FBarManager && FBarManager->IsCustomizing(); }

bool TdxBarItemLinks::CanContainItem(TdxBarItem* AItem, String& AErrorText) {
  AErrorText.clear();
  return !FLinksOwner || FLinksOwner->CanContainItem(AItem, AErrorText);
}

bool TdxBarItemLinks::HasItem(TdxBarItem* AItem) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->HasItem(AItem)) return true;
  return false;
}

bool TdxBarItemLinks::IsReferencedBy(IdxBarLinksOwner* AOwner) const {
  if (!AOwner) return false;
  if (AOwner->GetItemLinks() == this) return true;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->IsReferencedByLinksOwner(AOwner)) return true;
  return false;
}

bool TdxBarItemLinks::IsControlExists(TdxBarItemControlBase* AControl) const {
  for (int i = 0; i < Count(); ++i)
    if (AControl && Items(i)->FControl == AControl) return true;
  return false;
}

// The manager's OnItemLinkAdd, and OnItemLinkChange as the item is set, may
// free the new link or the whole form: then there is no link to give back.
TdxBarItemLink* TdxBarItemLinks::AddItemOfClass(TClass AItemClass, TComponent* AOwner) {
  TComponent* owner = AOwner ? AOwner : (FBarManager ? FBarManager->Owner() : nullptr);
  TdxBarItemLink* link = Add();
  if (!link) return nullptr;
  TObjectWatch linkAlive(link), itemAlive;
  TdxBarItem* item = nullptr;
  try {
    item = static_cast<TdxBarItem*>(AItemClass->NewInstance(owner));
    itemAlive.Reset(item);
    link->SetItem(item);
  } catch (...) {
    if (itemAlive) TObject::Free(item);
    if (linkAlive) TObject::Free(link);
    throw;
  }
  return linkAlive && itemAlive ? link : nullptr;
}

void TdxBarItemLinks::FreeForeignItems(TdxBarManager* AForeignManager) {
  TdxBarManager* bracket = dynamic_cast<TdxBar*>(Owner()) ? FBarManager : nullptr;
  // Each link freed tells OnItemLinkDelete, whose handler may free these
  // links (their toolbar, the form) or the other manager: the freeing ends
  // there, and the bracket closes on a manager that is still there.
  TObjectWatch self(this), bracketAlive(bracket), foreignAlive(AForeignManager);
  if (bracket) bracket->BeginUpdate();
  TFinally done{[&] {
    if (bracket && bracketAlive) bracket->EndUpdate();
  }};
  for (int i = Count() - 1; i >= 0; --i) {
    TdxBarItemLink* link = Items(i);
    TdxBarManager* manager = link->FItem ? link->FItem->BarManager() : link->BarManager();
    if (AForeignManager ? manager == AForeignManager : manager != FBarManager) TObject::Free(link);
    if (!self || (AForeignManager && !foreignAlive)) return;
    i = std::min(i, Count());
  }
}

void TdxBarItemLinks::ClearItemRects() {
  for (int i = 0; i < Count(); ++i) Items(i)->SetItemRect(TRect());
}

bool TdxBarItemLinks::ShowsAllLinks() { return !dynamic_cast<TdxBar*>(Owner()); }

int TdxBarItemLinks::DisplayedLinkCount() {
  if (ShowsAllLinks() || !FBarControl) return VisibleItemCount();
  const TRect client = FBarControl->ClientRect();
  int count = 0;
  for (TdxBarItemLink* link : Displayed()) {
    const TRect& r = link->FItemRect;
    const bool inside = r.Left >= client.Left && r.Top >= client.Top && r.Right <= client.Right && r.Bottom <= client.Bottom;
    if (r.Right <= r.Left || r.Bottom <= r.Top || !inside) break;
    ++count;
  }
  return count;
}

namespace {

bool IsSelectableLink(TdxBarItemLink* ALink) { return ALink->Control() && ALink->Control()->IsSelectable(); }

}  // namespace

TdxBarItemLink* TdxBarItemLinks::StepSelectableLink(TdxBarItemLink* ALink, bool AAnyLink, int AStep) {
  const int count = DisplayedLinkCount();
  if (count == 0) return nullptr;
  if (!ALink) {
    for (int i = 0; i < count; ++i) {
      TdxBarItemLink* link = Displayed()[AStep > 0 ? i : count - 1 - i];
      if (IsSelectableLink(link)) return link;
    }
    return nullptr;
  }
  const int start = VisibleIndexOf(ALink);
  if (start < 0 || start >= count) return nullptr;
  for (int i = (start + AStep + count) % count; i != start; i = (i + AStep + count) % count) {
    TdxBarItemLink* link = Displayed()[i];
    if (AAnyLink || IsSelectableLink(link)) return link;
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::FirstSelectableLink() { return StepSelectableLink(nullptr, false, 1); }
TdxBarItemLink* TdxBarItemLinks::LastSelectableLink() { return StepSelectableLink(nullptr, false, -1); }
TdxBarItemLink* TdxBarItemLinks::NextSelectableLink(TdxBarItemLink* ALink, bool AAnyLink) {
  return StepSelectableLink(ALink, AAnyLink, 1);
}
TdxBarItemLink* TdxBarItemLinks::PrevSelectableLink(TdxBarItemLink* ALink, bool AAnyLink) {
  return StepSelectableLink(ALink, AAnyLink, -1);
}

TdxBarItemLink* TdxBarItemLinks::FindLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AStartLink) {
  AShift.Exclude(ssAlt);
  return LocateAccelLink(AKey, AShift, AStartLink);
}

bool TdxBarItemLinks::AccelMatches(TdxBarItemLink* ALink, Word AKey, TShiftState AShift) const {
  return ALink->FItem && ALink->FItem->CanAccelerateLink(ALink) && ALink->IsAccel(AKey, AShift);
}

TdxBarItemLink* TdxBarControlItemLinks::LocateAccelLink(Word AKey, TShiftState AShift, TdxBarItemLink* AStartLink) {
  if (!BarControl() || !BarControl()->IsWindowVisible()) return nullptr;
  // The walk goes among the links it can select: one it started from that it
  // cannot select (a disabled one) it never meets again, so it also ends at
  // the first link it met.
  TdxBarItemLink* first = nullptr;
  TdxBarItemLink* link = AStartLink;
  for (;;) {
    link = NextSelectableLink(link);
    if (!link || link == AStartLink || link == first) return nullptr;
    if (!first) first = link;
    if (AccelMatches(link, AKey, AShift)) return link;
  }
}

TdxBarItemLink* TdxBarSubMenuControlItemLinks::LocateAccelLink(Word AKey, TShiftState AShift,
                                                                 TdxBarItemLink* AStartLink) {
  const int count = CanVisibleItemCount();
  if (count == 0) return nullptr;
  int start = CanVisibleIndexOf(AStartLink);
  if (start < 0) start = 0;
  for (int step = 1; step <= count; ++step) {
    TdxBarItemLink* link = CanVisibleItems((start + step) % count);
    if (AccelMatches(link, AKey, AShift)) return link;
  }
  return nullptr;
}

Variant TdxBarItemLinks::DefaultItemOptionValue(TdxBarItemOption AOption) {
  switch (AOption) {
    case ioShowDescriptions: return Variant(false);
    case ioShowShortCuts: return Variant(true);
    default: return Variant(static_cast<int>(misNormal));
  }
}

TdxBarItemLinks* TdxBarItemLinks::ParentItemLinks() const {
  if (!FBarControl || FBarControl->IsDestroying()) return nullptr;
  TdxBarItemControlBase* opener = FBarControl->OpenedFromItemControl();
  TdxBarItemLinks* parent = opener && opener->ItemLink() ? opener->ItemLink()->Owner() : nullptr;
  return parent != this ? parent : nullptr;
}

Variant TdxBarItemLinks::ItemOptionValue(TdxBarItemOption AOption) {
  TdxBarItemLinks* parent = ParentItemLinks();
  if (FItemOptions->HasAssignedValue(AOption) || !parent) {
    switch (AOption) {
      case ioShowDescriptions: return Variant(FItemOptions->ShowDescriptions());
      case ioShowShortCuts: return Variant(FItemOptions->ShowShortCuts());
      default: return Variant(static_cast<int>(FItemOptions->Size()));
    }
  }
  return parent->ItemOptionValue(AOption);
}

TdxBarMenuItemSize TdxBarItemLinks::EffectiveMenuItemSize() {
  return static_cast<TdxBarMenuItemSize>(ItemOptionValue(ioSize).AsInteger());
}

// ---------------------------------------------------------------------------
// TdxBarItemOptions
// ---------------------------------------------------------------------------

TdxBarItemOptions::TdxBarItemOptions(TdxBarItemLinks* AItemLinks) : FItemLinks(AItemLinks) {}

void TdxBarItemOptions::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarItemOptions*>(ASource);
  if (!source) {
    TPersistent::Assign(ASource);
    return;
  }
  FAssignedValues = source->FAssignedValues;
  FShowDescriptions = source->FShowDescriptions;
  FShowShortCuts = source->FShowShortCuts;
  FSize = source->FSize;
}

bool TdxBarItemOptions::ShowDescriptions() const {
  return HasAssignedValue(ioShowDescriptions) ? FShowDescriptions
                                              : FItemLinks->DefaultItemOptionValue(ioShowDescriptions).AsBoolean();
}

void TdxBarItemOptions::SetShowDescriptions(bool AValue) {
  FShowDescriptions = AValue;
  FAssignedValues.Include(ioShowDescriptions);
}

bool TdxBarItemOptions::ShowShortCuts() const {
  return HasAssignedValue(ioShowShortCuts) ? FShowShortCuts
                                           : FItemLinks->DefaultItemOptionValue(ioShowShortCuts).AsBoolean();
}

void TdxBarItemOptions::SetShowShortCuts(bool AValue) {
  FShowShortCuts = AValue;
  FAssignedValues.Include(ioShowShortCuts);
}

TdxBarMenuItemSize TdxBarItemOptions::Size() const {
  return HasAssignedValue(ioSize)
             ? FSize
             : static_cast<TdxBarMenuItemSize>(FItemLinks->DefaultItemOptionValue(ioSize).AsInteger());
}

void TdxBarItemOptions::SetSize(TdxBarMenuItemSize AValue) {
  FSize = AValue;
  FAssignedValues.Include(ioSize);
}

void TdxBarItemLinks::CreateBarControl() {
  if (FBarControl || !FLinksOwner) return;
  FBarControl = FLinksOwner->CreateBarControl();
  if (FBarControl) FBarControl->SetItemLinks(this);
}

void TdxBarItemLinks::DestroyBarControl() {
  IdxBarControl* control = FBarControl;
  if (!control) return;
  // A focused edit's control going runs its item's OnExit, which may free
  // these links with their toolbar, the manager or the form.
  TObjectWatch self(this);
  for (int i = 0; self && i < Count(); ++i) Items(i)->DestroyControl();
  if (!self) return;
  FBarControl = nullptr;
  // The window goes before the links it shows, also when its owner is going
  // already and would free it later.
  if (control->IsBeingFreed()) return;
  TObject* window = control->BarControlObject();
  TObjectWatch windowAlive(window);
  TObject::Free(window);
  // A window painting right now (a drawing handler freed what it shows) goes
  // only once its paint ends, when these links may be gone: it lets go of them.
  if (windowAlive.Alive()) control->SetItemLinks(nullptr);
}

void TdxBarItemLinks::UpdateActionLinks() {
  // An update handler may free these links (their toolbar, the manager, the
  // form): the walk ends there. It may free its own item or others, taking
  // their links along: the walk goes on after the link just updated, where
  // it stands now, or at its place when it went (the next moved up into it).
  // Run on every idle pass: one watch at a time, no list of them.
  TObjectWatch self(this);
  for (int i = 0; self && i < Count();) {
    TdxBarItemLink* link = Items(i);
    TObjectWatch alive(link);
    link->UpdateItemFromAction();
    if (!self) return;
    if (!alive) continue;
    if (i < Count() && Items(i) == link) {
      ++i;
    } else {
      const int at = IndexOf(link);
      i = at >= 0 ? at + 1 : i + 1;
    }
  }
}

bool TdxBarItemLinks::ExecuteShortCut(Word AShortCut) {
  if (AShortCut == 0) return false;
  // The actions' update handlers decide first whether their items are enabled.
  // They may free these links, or the links of a sub item asked below, with
  // the form: a key whose form went has been taken.
  TObjectWatch self(this);
  UpdateActionLinks();
  if (!self) return true;
  const TWatchedObjects<TdxBarItemLink> links(Available());
  for (TdxBarItemLink* link : links) {
    if (!self) return true;
    if (!link) continue;
    if (link->FItem && link->FItem->ExecuteShortCut(AShortCut)) return true;
  }
  return !self;
}

bool TdxBarItemLinks::RecentItemsActive() const {
  return FBarManager && FBarManager->CanShowRecentItems() && FUseRecentItems &&
         (!ParentItemLinks() || ParentItemLinks()->RecentItemsActive());
}

int TdxBarItemLinks::CalcRecentItemCount() const {
  if (!RecentItemsActive()) return -1;
  int minCount = INT_MAX;
  int maxCount = 0;
  for (TdxBarItemLink* link : CanVisible()) {
    minCount = std::min(minCount, link->FUseCount);
    maxCount = std::max(maxCount, link->FUseCount);
  }
  const int P = FBarManager->MostRecentItemsPercents();
  const int threshold = minCount + MulDiv(maxCount - minCount, 100 - P, 100);
  int result = 0;
  const std::vector<TdxBarItemLink*>& recent = RecentItems();
  for (int i = CanVisibleItemCount() - 1; i >= 0; --i) {
    if (i >= static_cast<int>(recent.size())) continue;
    TdxBarItemLink* link = recent[i];
    if (link->Collection() == this && link->FUseCount >= threshold) {
      result = i + 1;
      break;
    }
  }
  return result == CanVisibleItemCount() ? -1 : result;
}

void TdxBarItemLinks::ChangeRecentItemCount(int AValue) {
  if (!RecentItemsActive()) AValue = -1;
  FPrevRecentItemCount = FRecentItemCount;
  if (AValue == FRecentItemCount) return;
  FRecentItemCount = AValue;
  RebuildLists();
}

void TdxBarItemLinks::RestoreRecentItemCount() {
  FRecentItemCount = FPrevRecentItemCount;
  RebuildLists();
}

void TdxBarItemLinks::ResolveLoadedItems() {
  for (int i = 0; i < Count(); ++i) Items(i)->ResolveLoadedItem();
  ApplyLoadedUsageState(true);
}

void TdxBarItemLinks::ApplyLoadedUsageState(bool AWithVisibility) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->FItem) Items(i)->ApplyMostRecentlyUsed();
  if (AWithVisibility) {
    // Each link shown or hidden tells OnItemLinkChange, whose handler may
    // free a link, these links or the whole form.
    TObjectWatch self(this);
    TWatchedObjects<TdxBarItemLink> links;
    for (int i = Count() - 1; i >= 0; --i) links.Add(Items(i));
    for (TdxBarItemLink* link : links) {
      if (link) link->SetVisible(link->FLoadedVisible);
      if (!self) return;
    }
  }
  // Recent positions read from a stored layout, lowest position first and,
  // within one position, in collection order.
  std::vector<TdxBarItemLink*> placed;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->FLoadedRecentIndex >= 0 && Items(i)->FLoadedRecentIndex < Count()) placed.push_back(Items(i));
  std::stable_sort(placed.begin(), placed.end(), [](TdxBarItemLink* a, TdxBarItemLink* b) {
    return a->FLoadedRecentIndex < b->FLoadedRecentIndex;
  });
  for (TdxBarItemLink* link : placed) {
    link->FUseCount = link->FLoadedUseCount;
    link->MoveInRecentList(link->FLoadedRecentIndex);
    link->FLoadedRecentIndex = -1;
  }
  if (!AWithVisibility) {
    // Usage data alone: the links a menu can show lead the recent list.
    std::vector<TdxBarItemLink*> order = RecentItems();
    EnsureLists();
    std::stable_partition(order.begin(), order.end(),
                          [](TdxBarItemLink* ALink) { return ALink->FCanVisiblePos >= 0; });
    RecentRelink(order);
    RebuildLists();
  }
  for (int j = 0; j < Count(); ++j) Items(j)->FLoadedRecentIndex = -1;
  if (FBarControl) FBarControl->RebuildItemControls();
}

void TdxBarItemLinks::RebuildLists() {
  if (FTearingDown) return;
  FListsStale = true;
  FListsDropSeparators = DropsSeparatorsNow();
}

void TdxBarItemLinks::BuildLists() const {
  const bool full = FListsStale && !FTearingDown;
  FListsStale = FListsPruned = false;
  // Lists made again to the same links leave the bars' layouts standing (a
  // toolbar's placement asks for them afresh each time).
  std::vector<TdxBarItemLink*> before;
  if (full) before.swap(FCanVisibleItems);
  // The links that left are told by address, not read: one may be freed already.
  std::vector<const TdxBarItemLink*> left;
  left.swap(FLeftLinks);
  if (!full) {
    NoteLayoutChange();
    // Only links went: the lists lose them (and the copies that stood for them).
    std::sort(left.begin(), left.end());
    auto gone = [&left](TdxBarItemLink* ALink) {
      return std::binary_search(left.begin(), left.end(), ALink) || ALink->OriginalItemLinkGone();
    };
    for (auto* list : {&FAvailableItems, &FCanVisibleItems, &FVisibleItems})
      list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
  } else {
    FAvailableItems.clear();
    FCanVisibleItems.clear();
    FVisibleItems.clear();
    const bool designing = IsDesigning();
    const bool recentFirst = !designing && FRecentItemCount > 0;
    for (int i = 0; i < Count(); ++i) {
      TdxBarItemLink* link = Items(i);
      link->FAvailablePos = link->FCanVisiblePos = link->FVisiblePos = -1;
      // A copy whose original went stands for nothing: it is no entry any more.
      if (link->FLeftLists || !link->FItem || link->OriginalItemLinkGone() ||
          (!designing && !link->FItem->ActuallyVisible()))
        continue;
      link->FAvailablePos = static_cast<int>(FAvailableItems.size());
      FAvailableItems.push_back(link);
      if (designing || link->FVisible) {
        link->FCanVisiblePos = static_cast<int>(FCanVisibleItems.size());
        FCanVisibleItems.push_back(link);
        if (designing || FRecentItemCount == -1) FVisibleItems.push_back(link);
      }
    }
    if (recentFirst) {
      for (TdxBarItemLink* link = FRecentFirst; link; link = link->FRecentNext) {
        if (static_cast<int>(FVisibleItems.size()) >= FRecentItemCount) break;
        if (link->FCanVisiblePos >= 0) FVisibleItems.push_back(link);
      }
      std::sort(FVisibleItems.begin(), FVisibleItems.end(),
                [](TdxBarItemLink* a, TdxBarItemLink* b) { return a->FCanVisiblePos < b->FCanVisiblePos; });
    }
    if (FListsDropSeparators) {
      // Trailing separators and all but the last of a run disappear.
      bool laterIsSeparator = true;
      bool dropped = false;
      for (int i = static_cast<int>(FVisibleItems.size()) - 1; i >= 0; --i) {
        TdxBarItemLink* link = FVisibleItems[i];
        const bool isSeparator = dynamic_cast<TdxBarSeparator*>(link->FItem) != nullptr;
        if (isSeparator && laterIsSeparator) {
          link->FCanVisiblePos = -1;
          FVisibleItems[i] = nullptr;
          dropped = true;
        } else {
          laterIsSeparator = isSeparator;
        }
      }
      if (dropped) {
        FVisibleItems.erase(std::remove(FVisibleItems.begin(), FVisibleItems.end(), nullptr), FVisibleItems.end());
        FCanVisibleItems.erase(std::remove_if(FCanVisibleItems.begin(), FCanVisibleItems.end(),
                                              [](TdxBarItemLink* ALink) { return ALink->FCanVisiblePos < 0; }),
                               FCanVisibleItems.end());
      }
    }
  }
  if (full && before != FCanVisibleItems) NoteLayoutChange();
  for (size_t i = 0; i < FAvailableItems.size(); ++i) FAvailableItems[i]->FAvailablePos = static_cast<int>(i);
  for (size_t i = 0; i < FCanVisibleItems.size(); ++i) FCanVisibleItems[i]->FCanVisiblePos = static_cast<int>(i);
  for (size_t i = 0; i < FVisibleItems.size(); ++i) FVisibleItems[i]->FVisiblePos = static_cast<int>(i);
}

int TdxBarItemLinks::MergePosition(int AMergeOrder, int AEnd) const {
  int position = 0;
  int best = -1;
  for (int i = 0; i < AEnd; ++i) {
    TdxBarItem* item = Items(i)->FItem;
    const int order = item ? item->MergeOrder() : 0;
    if (order <= AMergeOrder && order >= best) {
      best = order;
      position = i + 1;
    }
  }
  return position;
}

void TdxBarItemLinks::Merge(TdxBarItemLinks* ASource, TdxBar* AMergingBar) {
  // The manager's handlers told of the merge (of each link made, changed,
  // merged) may free either collection (their form), the source link or its item.
  TAliveScope lists{this, ASource};
  // The links are taken before the first handler runs: one that frees or
  // moves other source links, earlier or later ones, neither shifts the walk
  // past a link nor has a gone one merged.
  TWatchedObjects<TdxBarItemLink> sources;
  for (int s = 0; s < ASource->Count(); ++s) sources.Add(ASource->Items(s));
  for (TdxBarItemLink* source : sources) {
    if (!source || source->Collection() != ASource) continue;
    TdxBarItem* sourceItem = source->FItem;
    if (!sourceItem) continue;
    TdxBarItemMergeKind kind = sourceItem->MergeKind();
    int position = -1;
    if (kind == mkMergeByCaption)
      for (int i = Count() - 1; i >= 0 && position < 0; --i) {
        TdxBarItem* item = Items(i)->FItem;
        if (item && item->MergeKind() == mkMergeByCaption && Items(i)->Caption() == source->Caption() &&
            item->IsSameKindBothWays(sourceItem))
          position = i;
      }
    if (kind != mkNone && position < 0) {
      position = MergePosition(sourceItem->MergeOrder(), Count());
      kind = mkAdd;
    }
    TObjectWatch sourceAlive(source);
    if (FBarManager) {
      FBarManager->DoMergeItemLink(this, ASource, source, kind, position);
      if (!lists) return;
      if (!sourceAlive) continue;
    }
    if (position < 0) kind = mkNone;
    if (kind == mkMergeByCaption &&
        (position >= Count() || !Items(position)->FItem || !Items(position)->FItem->IsSameKindBothWays(sourceItem)))
      kind = mkNone;
    if (kind == mkAdd && position > Count()) kind = mkNone;
    if (kind == mkMergeByCaption) {
      TdxBarItemLinks* target = Items(position)->FItem->ItemLinks();
      // The same menu on both toolbars holds its entries already: copied
      // into itself it would grow by each entry it copies, without end.
      if (target && sourceItem->ItemLinks() && target != sourceItem->ItemLinks())
        target->Merge(sourceItem->ItemLinks(), AMergingBar);
      if (!lists) return;
    } else if (kind == mkAdd) {
      TdxBarItemLink* link = Insert(position);
      // The new link announces itself: the manager's handler may take it, or the form, away.
      if (!lists) return;
      if (!link || IndexOf(link) < 0) continue;
      TObjectWatch linkAlive(link);
      // Or the source link, or its item (which takes its links along): the
      // empty link made for it goes again.
      if (!sourceAlive) {
        TObject::Free(link);
        if (!lists) return;
        continue;
      }
      link->Assign(source);
      if (!lists) return;
      if (linkAlive) link->FCreatedFromMergingWith = AMergingBar;
    }
  }
}

void TdxBarItemLinks::Unmerge(TdxBar* ABar) {
  // Each link dropped tells the manager's OnItemLinkDelete, which may free
  // these links (their toolbar, the form), or other links of them.
  TObjectWatch self(this);
  for (int i = Count() - 1; self && i >= 0; --i) {
    if (i >= Count()) continue;
    TdxBarItemLink* link = Items(i);
    if (link->FCreatedFromMergingWith && (!ABar || link->FCreatedFromMergingWith == ABar))
      TObject::Free(link);
    else if (link->FItem && link->FItem->ItemLinks() && link->FItem->ItemLinks() != this)
      link->FItem->ItemLinks()->Unmerge(ABar);
  }
}

void TdxBarItemLinks::Assign(TPersistent* ASource) {
  if (!dynamic_cast<TdxBarItemLinks*>(ASource)) {
    TCollection::Assign(ASource);
    return;
  }
  // A copy of themselves leaves the links as they are: the visibility given
  // back afterwards is only that of links the copy makes.
  if (ASource == this) return;
  TdxBarItem* systemMenu = LeadingSystemMenu();
  FAssigning = true;
  // The links dropped and made tell the manager's link events, whose handlers
  // may free these links (their toolbar, the form) or the system menu (its
  // child closed): the copy ends with them.
  TObjectWatch self(this), systemMenuAlive(systemMenu);
  TFinally finish{[&] {
    if (!self) return;
    FAssigning = false;
    TWatchedObjects<TdxBarItemLink> links;
    for (int i = 0; i < Count(); ++i) links.Add(Items(i));
    for (size_t i = 0; self && i < links.Count(); ++i)
      if (TdxBarItemLink* link = links[i]) link->SetVisible(link->FLoadedVisible);
    if (self && systemMenuAlive) KeepSystemMenuFirst(systemMenu);
  }};
  TCollection::Assign(ASource);
}

bool TdxBarItemLinks::HasLinkOf(TdxBarItem* AItem) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Item() == AItem) return true;
  return false;
}

TdxBarItem* TdxBarItemLinks::LeadingSystemMenu() const {
  return Count() > 0 && dynamic_cast<TSystemMenuSubItem*>(Items(0)->Item()) ? Items(0)->Item() : nullptr;
}

// The link made tells the manager's OnItemLinkAdd, whose handler may free these links.
void TdxBarItemLinks::KeepSystemMenuFirst(TdxBarItem* ASystemMenu) {
  if (!ASystemMenu || HasLinkOf(ASystemMenu)) return;
  TObjectWatch self(this);
  if (TdxBarItemLink* link = Add(ASystemMenu); self && link) Move(IndexOf(link), 0);
}

void TdxBarItemLinks::Update(TCollectionItem* AItem) {
  NoteLayoutChange();
  const bool onlyLinks = !AItem && std::exchange(FOnlyLinksChanged, false);
  if (FTearingDown) return;
  if (!AItem) RebuildLists();
  TComponent* owner = Owner();
  if (owner && owner->ComponentState().Contains(csDestroying)) return;
  TCollection::Update(AItem);
  // A window's own links are no part of the design. The host's designer, told
  // of the change, may free the designed form, and these links with it.
  if (FBarManager && !FInternal) {
    TObjectWatch self(this);
    FBarManager->SignalDesignerModified();
    if (!self) return;
  }
  if (AItem) {
    if (FBarManager) FBarManager->DoItemLinkChange(static_cast<TdxBarItemLink*>(AItem));
    return;
  }
  if (FBarControl) {
    // The bar's controls made anew may run a focused edit's OnExit, whose
    // handler may free these links with their toolbar or form.
    TObjectWatch self(this);
    if (onlyLinks)
      FBarControl->ItemLinksChanged();
    else
      FBarControl->RepaintBar();
    if (!self) return;
  }
  if (OnChange) OnChange(this);
}
