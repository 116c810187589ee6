// Merging the toolbars of one manager into those of another, and undoing the
// merges while the user customizes the toolbars.
#include "bars/model/dxBarMerging.h"

#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/core/Lists.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(TdxBarMergeData, TObject, nullptr)

// ---------------------------------------------------------------------------
// TdxBarMergeData
// ---------------------------------------------------------------------------

TdxBarMergeData::TdxBarMergeData() {
  FFreeNotificator = Make<TcxFreeNotificator>(nullptr);
  FFreeNotificator->OnFreeNotification = TcxFreeNotificationEvent::Bind<&TdxBarMergeData::SavedBarFreed>(this);
  FMergedBarList = Make<TList>();
  FSavedMergedBarList = Make<TList>();
}

TdxBarMergeData::~TdxBarMergeData() {
  ClearSavedMergedBarList();
  FreeAndNil(FSavedMergedBarList);
  FreeAndNil(FMergedBarList);
  FreeAndNil(FFreeNotificator);
}

int TdxBarMergeData::MergedBarCount() const { return FMergedBarList->Count(); }

TdxBar* TdxBarMergeData::MergedBars(int AIndex) const { return static_cast<TdxBar*>(FMergedBarList->Get(AIndex)); }

int TdxBarMergeData::SavedMergedBarCount() const { return FSavedMergedBarList->Count(); }

TdxBar* TdxBarMergeData::SavedMergedBars(int AIndex) const {
  return static_cast<TdxBar*>(FSavedMergedBarList->Get(AIndex));
}

void TdxBarMergeData::ClearSavedMergedBarList() {
  for (int i = 0; i < FSavedMergedBarList->Count(); ++i) FFreeNotificator->RemoveSender(SavedMergedBars(i));
  FSavedMergedBarList->Clear();
}

void TdxBarMergeData::SaveMergedBarList(TList* AList) {
  TList* target = AList ? AList : FSavedMergedBarList;
  for (int i = 0; i < FMergedBarList->Count(); ++i) target->Add(FMergedBarList->Get(i));
  if (!AList)
    for (int i = 0; i < FSavedMergedBarList->Count(); ++i) FFreeNotificator->AddSender(SavedMergedBars(i));
}

void TdxBarMergeData::SavedBarFreed(TComponent* ABar) {
  while (FSavedMergedBarList->Remove(ABar) >= 0) {
  }
}

// ---------------------------------------------------------------------------
// The manager's merging
// ---------------------------------------------------------------------------

namespace {

std::vector<TdxBar*> BarsOf(const TdxBarManager* AManager) {
  std::vector<TdxBar*> bars;
  for (int i = 0; i < AManager->Bars()->Count(); ++i) bars.push_back(AManager->Bars()->Items(i));
  return bars;
}

// The row after the rows of the top side.
int NewTopRow(TdxBarManager* AManager, TdxBar* AExcept) {
  int rows = 0;
  for (TdxBar* bar : BarsOf(AManager))
    if (bar != AExcept && bar->DockingStyle() == dsTop && bar->Visible()) rows = std::max(rows, bar->Row() + 1);
  return rows;
}

// Whether the toolbar still lives (an unmerge may free a toolbar made by merging).
bool StillInManager(TdxBarManager* AManager, TdxBar* ABar) { return AManager->Bars()->IndexOf(ABar) >= 0; }

// Merges the toolbars put aside before customizing again; a toolbar of
// another manager keeps the visibility it had before its first merge.
void RemergeSaved(TdxBar* ABar) {
  TdxBarMergeData* data = ABar->MergeData();
  std::vector<TdxBar*> saved;
  for (int i = 0; i < data->SavedMergedBarCount(); ++i) saved.push_back(data->SavedMergedBars(i));
  data->ClearSavedMergedBarList();
  // Each merge runs the link handlers, which may free either form or a
  // toolbar still to come.
  TObjectWatch target(ABar);
  const TWatchedObjects<TdxBar> savedAlive(saved);
  for (size_t i = 0; i < savedAlive.Count() && target; ++i) {
    TdxBar* merged = savedAlive[i];
    if (!merged || merged->MergedWith() == ABar) continue;
    const bool visibleBefore = merged->VisibleBeforeMerging();
    const bool sameManager = merged->BarManager() == ABar->BarManager();
    ABar->Merge(merged);
    if (!sameManager && savedAlive[i]) merged->MergeData()->VisibleBeforeMerging = visibleBefore;
  }
}

}  // namespace

void TdxBarManager::Merge(TdxBarManager* ABarManager, bool ACanCreateNewBar) {
  if (!ABarManager || ABarManager == this)
    throw EdxException(cxLookUpResourceString(&dxSBAR_CANTMERGEBARMANAGER));
  const std::vector<TdxBar*> others = BarsOf(ABarManager);
  for (TdxBar* bar : others) {
    if (bar->MergedWith()) throw EdxException(cxLookUpResourceString(&dxSBAR_ONEOFTOOLBARSALREADYMERGED));
    if (bar->MergedBarCount() > 0) throw EdxException(cxLookUpResourceString(&dxSBAR_ONEOFTOOLBARSHASMERGEDTOOLBARS));
  }
  std::vector<TdxBar*> visible;
  for (TdxBar* bar : others)
    if (bar->Visible()) visible.push_back(bar);
  // A toolbar of the same caption that is merged itself takes no toolbar in:
  // refused here, before any toolbar has merged, not halfway through.
  for (TdxBar* bar : visible)
    if (TdxBar* target = BarByCaption(bar->Caption()); target && target->MergedWith())
      throw EdxException(cxLookUpResourceString(&dxSBAR_CANTMERGEWITHMERGEDTOOLBAR));
  // Each merge and each toolbar made runs handlers (OnMergeItemLink, OnBarAdd,
  // the link events) that may free either form, this manager or a toolbar
  // still to come: the merge ends with this manager and skips what went.
  TObjectWatch self(this);
  const TWatchedObjects<TdxBar> visibleAlive(visible);
  dxBarInManagerUpdate(this, [&] {
    for (size_t i = 0; i < visibleAlive.Count() && self; ++i)
      if (TdxBar* bar = visibleAlive[i])
        if (TdxBar* target = BarByCaption(bar->Caption())) target->Merge(bar);
    if (!ACanCreateNewBar) return;
    for (size_t i = 0; i < visibleAlive.Count() && self; ++i) {
      TdxBar* bar = visibleAlive[i];
      if (!bar || bar->MergedWith()) continue;
      TdxBar* made = FBars->Add();
      if (!self || !made) return;
      if (!visibleAlive[i]) {
        // Made for a toolbar that went meanwhile: it takes nothing in.
        TObject::Free(made);
        continue;
      }
      TAliveScope alive{made, bar};
      made->SetCreatedByMerging(true);
      if (alive) made->SetDockingStyle(dsTop);
      if (alive && self) made->SetRow(NewTopRow(this, made));
      if (alive) made->SetCaption(bar->Caption());
      if (alive) made->Merge(bar);
      if (alive) made->SetVisible(true);
    }
  });
}

void TdxBarManager::Unmerge(TdxBarManager* ABarManager) {
  // Each unmerge runs the link handlers, which may free either form.
  TObjectWatch self(this);
  dxBarInManagerUpdate(this, [&] {
    const std::vector<TdxBar*> bars = BarsOf(this);
    for (auto it = bars.rbegin(); it != bars.rend() && self; ++it) {
      TdxBar* bar = *it;
      for (int i = StillInManager(this, bar) ? bar->MergedBarCount() - 1 : -1; i >= 0; --i) {
        TdxBar* merged = bar->MergeData()->MergedBars(i);
        if (merged->BarManager() != ABarManager) continue;
        bar->Unmerge(merged);
        // The last toolbar taken from a toolbar made by merging frees it.
        if (!self || !StillInManager(this, bar)) break;
        i = std::min(i, bar->MergedBarCount());
      }
    }
  });
}

void TdxBarManager::MergeOrUnmergeBars(TdxBarManager* AManager, bool ASaving) {
  std::vector<TdxBar*> mergedHere;
  for (TdxBar* bar : BarsOf(this))
    if (bar->MergedWith() && bar->MergedWith()->BarManager() == this) mergedHere.push_back(bar);
  // Each unmerge runs the link handlers, which may free either form.
  TObjectWatch self(this);
  dxBarInManagerUpdate(this, [&] {
    const std::vector<TdxBar*> bars = BarsOf(this);
    for (auto it = bars.rbegin(); it != bars.rend() && self; ++it) {
      TdxBar* bar = *it;
      if (!StillInManager(this, bar)) continue;
      if (ASaving) bar->MergeData()->SaveMergedBarList(nullptr);
      const bool made = bar->CreatedByMerging();
      if (made) {
        bar->MergeData()->CreatedByMergingBarVisibleBeforeCustomization = bar->Visible();
        bar->SetShouldNotBeDestroyedIfEmptyAfterUnmerge(true);
      }
      // Toolbars of another manager stay hidden meanwhile: they show in the
      // toolbar they are merged into, not on their own.
      for (int i = bar->MergedBarCount() - 1; i >= 0; --i) {
        TdxBar* merged = bar->MergeData()->MergedBars(i);
        if (!AManager || merged->BarManager() == AManager) bar->Unmerge(merged, false);
        if (!self || !StillInManager(this, bar)) break;
        i = std::min(i, bar->MergedBarCount());
      }
      if (made && self && StillInManager(this, bar)) bar->SetShouldNotBeDestroyedIfEmptyAfterUnmerge(false);
    }
    for (TdxBar* bar : mergedHere)
      if (self && StillInManager(this, bar) && !bar->MergedWith()) bar->SetVisible(bar->VisibleBeforeMerging());
  });
}

void TdxBarManager::RestoreMergesAfterCustomizing() {
  // Each merge runs the link handlers, which may free either form or a
  // toolbar still to come.
  TObjectWatch self(this);
  dxBarInManagerUpdate(this, [&] {
    for (TdxBar* bar : BarsOf(this))
      if (self && StillInManager(this, bar) && !bar->CreatedByMerging()) RemergeSaved(bar);
    if (!self) return;
    for (TdxBar* bar : BarsOf(this)) {
      if (!self || !StillInManager(this, bar) || !bar->CreatedByMerging()) continue;
      RemergeSaved(bar);
      if (!self || !StillInManager(this, bar)) continue;
      // Every toolbar it held went meanwhile (a child closed while the user
      // customized): it goes as it would have with them, not shown empty.
      if (bar->MergedBarCount() == 0 && bar->ItemLinks()->Count() == 0) {
        TObject::Free(bar);
        continue;
      }
      // Only a toolbar set aside comes back as it was: one made while the user
      // customized (a child activated meanwhile) was never put aside, and
      // stays as it is.
      if (!bar->Hidden()) continue;
      bar->SetHidden(false);
      if (self && StillInManager(this, bar))
        bar->SetVisible(bar->MergeData()->CreatedByMergingBarVisibleBeforeCustomization);
    }
  });
}

void TdxBarManager::DoMergeItemLink(TdxBarItemLinks* ADstItemLinks, TdxBarItemLinks* ASrcItemLinks,
                                    TdxBarItemLink* ASrcItemLink, TdxBarItemMergeKind& AMergeKind, int& AMergeIndex) {
  if (OnMergeItemLink) OnMergeItemLink(this, ADstItemLinks, ASrcItemLinks, ASrcItemLink, AMergeKind, AMergeIndex);
}
