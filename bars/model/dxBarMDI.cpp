// The main form's manager follows its MDI children: a maximized child's
// system menu becomes the first entry of the main menu, the child's own main
// menu merges into it, and listeners hear of every activation and change of
// the maximized state.
#include "bars/model/dxBarManager.h"

#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarMerging.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxClasses.h"
#include "platform/core/Lists.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <memory>
#include <vector>

TdxBarSystemMenuItemMaker& dxBarSystemMenuItemMaker() {
  static TdxBarSystemMenuItemMaker maker = nullptr;
  return maker;
}

namespace {

// The private message that makes a toolbar window lay out and repaint later.
constexpr UINT BarDeferredRepaintMessage = 0x8065;

enum class TMergeKind { None, Merge, Unmerge };

TdxBarManager* ManagerOfWindow(HWND AWnd) {
  if (!AWnd) return nullptr;
  TWinControl* control = FindControl(AWnd);
  return control ? dxBarManagerFromObject(control) : nullptr;
}

HWND WindowOfBar(TdxBar* ABar) {
  IdxBarControl* control = ABar ? ABar->Control() : nullptr;
  auto* window = control ? dynamic_cast<TWinControl*>(control->BarControlObject()) : nullptr;
  return window && window->HandleAllocated() ? window->Handle() : nullptr;
}

}  // namespace

HWND TdxBarManager::ActiveMDIChild() const {
  TForm* main = Application ? Application->MainForm() : nullptr;
  if (!main || !main->ClientHandle()) return nullptr;
  return reinterpret_cast<HWND>(SendMessageW(main->ClientHandle(), WM_MDIGETACTIVE, 0, 0));
}

void TdxBarManager::DoMDIButtonCommand(TdxBarMDIButton AButton) {
  static const WPARAM commands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
  if (HWND child = ActiveMDIChild()) SendMessageW(child, WM_SYSCOMMAND, commands[AButton], 0);
}

bool TdxBarManager::OwnerIsMDIChild(bool ARecursive) const {
  if (ARecursive) {
    TCustomForm* master = MasterForm();
    return master && master->FormStyle() == fsMDIChild;
  }
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  return form && form->FormStyle() == fsMDIChild;
}

TcxEventHandlerCollection* TdxBarManager::MDIStateChangedHandlers() const {
  return FMDIStateChangedHandlers.get();
}

void TdxBarManager::CheckMDIState() {
  if (IsDestroying()) return;
  HWND active = ActiveMDIChild();
  // A child whose window is gone is no active child any more.
  if (active && !IsWindow(active)) active = nullptr;
  const bool wasMaximized = FIsMDIMaximized;
  FIsMDIMaximized = active && IsZoomed(active);
  // The docks keep redrawing: switching it off and on again would repaint
  // them on every activation of a child.
  BeginUpdateWithoutRedraw();
  // The merge handlers may free the frame, and this manager with it.
  TObjectWatch self(this);
  TFinally done{[&] {
    if (!self) return;
    bool anyChanged = false;
    for (int i = 0; i < FBars->Count(); ++i) anyChanged = anyChanged || FBars->Items(i)->ChangedFlag();
    EndUpdateWithoutRedraw(anyChanged);
    if (FIsMDIMaximized)
      if (HWND menu = WindowOfBar(FMainMenuBar)) PostMessageW(menu, BarDeferredRepaintMessage, 0, 0);
    FPrevActiveMDIChild = active;
  }};
  if (active != FPrevActiveMDIChild) {
    // Nothing to report for "no child": the previous one is deactivated,
    // and when the last child closed no new one is activated.
    if (FPrevActiveMDIChild && !ReportMDIChange(mdiscDeactivated, FPrevActiveMDIChild)) return;
    if (active) ReportMDIChange(mdiscActivated, active);
  } else if (wasMaximized != FIsMDIMaximized && active) {
    ReportMDIChange(mdiscMaximizedChanged, active);
  }
}

// Every handler on the way (the merge events, the merging of the links, the
// listeners) may free the child, the frame or both: what follows a call only
// uses what survived it.
bool TdxBarManager::ReportMDIChange(TdxBarMDIStateChange AChange, HWND AWnd) {
  const bool childMaximized = IsWindow(AWnd) && IsZoomed(AWnd);
  TdxBar* menu = FMainMenuBar;
  TObjectWatch self(this);
  // The child's system menu as the first entry of the main menu.
  if (menu) {
    if (AChange != mdiscDeactivated && FIsMDIMaximized) {
      if (FInternalItems->Count() == 0 && dxBarSystemMenuItemMaker() && GetSystemMenu(AWnd, FALSE)) {
        TdxBarItem* item = dxBarSystemMenuItemMaker()(Owner(), AWnd);
        if (item) {
          if (item->BarManager() != this) item->SetParentComponent(this);
          // The manager's own item: never stored, never listed for the user.
          FItems->Remove(item);
          FInternalItems->Add(item);
          TdxBarItemLinks* links = menu->ItemLinks();
          TObjectWatch linksAlive(links);
          TdxBarItemLink* link = links->Add(item);
          if (!self) return false;
          if (link && linksAlive) links->Move(links->IndexOf(link), 0);
        }
      }
    } else if ((AChange == mdiscDeactivated || (AChange == mdiscMaximizedChanged && !childMaximized)) &&
               FInternalItems->Count() > 0) {
      FInternalItems->Clear();
    }
  }
  if (!self) return false;
  if (menu && FMainMenuBar != menu) menu = FMainMenuBar;

  // The child's main menu merges into this manager's.
  TdxBarManager* childManager = ManagerOfWindow(AWnd);
  TMergeKind kind = TMergeKind::None;
  if (AChange == mdiscMaximizedChanged && FAlwaysMerge)
    kind = TMergeKind::None;
  else if (AChange != mdiscDeactivated && (FAlwaysMerge || FIsMDIMaximized))
    kind = TMergeKind::Merge;
  else if (AChange == mdiscDeactivated || (AChange == mdiscMaximizedChanged && !childMaximized))
    kind = TMergeKind::Unmerge;
  TdxBar* childMenu = childManager && childManager != this ? childManager->MainMenuBar() : nullptr;
  TObjectWatch childAlive(childManager);
  if (menu && childMenu) {
    TAliveScope menus{menu, childMenu};
    if (kind == TMergeKind::Merge) {
      if (OnMenuMerge) {
        if (!CallUserCode({this}, [&] { OnMenuMerge(this, childManager, true); })) return false;
        if (menus && !childMenu->MergedWith()) {
          TdxBarMergeData* data = childMenu->MergeData();
          data->MergedWith = menu;
          menu->MergeData()->MergedBarList()->Add(childMenu);
          data->VisibleBeforeMerging = childMenu->Visible();
        }
        if (menus) childMenu->SetVisible(false);
      } else if (childMenu->MergedWith() != menu) {
        // Activating the merged child again merges nothing twice.
        menu->Merge(childMenu);
      }
    } else if (kind == TMergeKind::Unmerge) {
      std::vector<TdxBar*> merged;
      for (int i = 0; i < menu->MergedBarCount(); ++i) merged.push_back(menu->MergeData()->MergedBars(i));
      std::vector<std::unique_ptr<TObjectWatch>> mergedAlive;
      for (TdxBar* bar : merged) mergedAlive.push_back(std::make_unique<TObjectWatch>(bar));
      menu->Unmerge(nullptr, false);
      if (!self) return false;
      if (OnMenuMerge && !CallUserCode({this}, [&] { OnMenuMerge(this, childManager, false); })) return false;
      for (size_t i = 0; i < merged.size(); ++i)
        if (*mergedAlive[i]) merged[i]->SetVisible(merged[i]->VisibleBeforeMerging());
    }
  }
  if (!self) return false;
  if (OnMerge && childAlive && kind != TMergeKind::None &&
      !CallUserCode({this}, [&] { OnMerge(this, childManager, kind == TMergeKind::Merge); }))
    return false;

  TdxBarMDIStateChangeEventData data;
  data.Change = AChange;
  data.Wnd = AWnd;
  return CallUserCode({this}, [&] { MDIStateChangedHandlers()->CallEvents(this, &data); });
}
