// The messages of the owner's window (and, for form-wide ones, of its
// ancestors) that the call-window hook hands the manager: activation, system
// settings, help, and saving the layout when the window goes.
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarManager.h"

#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxContainerRoutines.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <climits>

TRect dxBarKeepRectInWorkArea(TRect ARect, const TRect& AWorkArea) {
  // Worked in 64 bits: a stored toolbar may be as wide or as far away as an
  // int holds, and its shift must not wrap it back to somewhere else.
  long long left = ARect.Left, top = ARect.Top, right = ARect.Right, bottom = ARect.Bottom;
  auto shift = [&](long long dx, long long dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  };
  if (bottom > AWorkArea.Bottom) shift(0, AWorkArea.Bottom - bottom);
  if (top < AWorkArea.Top) shift(0, AWorkArea.Top - top);
  if (right > AWorkArea.Right) shift(AWorkArea.Right - right, 0);
  if (left < AWorkArea.Left) shift(AWorkArea.Left - left, 0);
  auto toInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
  return TRect(toInt(left), toInt(top), toInt(right), toInt(bottom));
}

namespace {

HWND FormWindow(TCustomForm* AForm) { return AForm && AForm->HandleAllocated() ? AForm->Handle() : nullptr; }

bool IsWindowOrDescendant(HWND AWnd, HWND AAncestor) {
  for (HWND w = AWnd; w; w = GetParent(w))
    if (w == AAncestor) return true;
  return false;
}

// Floating toolbars with a window.
std::vector<IdxBarControl*> FloatingControls(TdxBars* ABars, bool AVisibleOnly) {
  std::vector<IdxBarControl*> result;
  for (int i = 0; ABars && i < ABars->Count(); ++i) {
    TdxBar* bar = ABars->Items(i);
    if (bar->HasFloatingWindow() && (!AVisibleOnly || bar->Visible())) result.push_back(bar->Control());
  }
  return result;
}

}  // namespace

void TdxBarManager::HandleOwnerWindowMessage(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  TWinControl* owner = OwnerControl();
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  const HWND customizationForm = controller ? controller->CustomizationFormWindow() : nullptr;
  const bool ownerIsCustomizationForm =
      owner && customizationForm && owner->HandleAllocated() && owner->Handle() == customizationForm;
  // The owner goes with a parent that is being freed too: an unowned panel's
  // window is destroyed by its form's destructor before the panel itself is
  // marked, and its layout would otherwise never be saved.
  bool ownerGoing = false;
  for (TControl* control = owner; control && !ownerGoing; control = control->Parent())
    ownerGoing = control->ComponentState().Contains(csDestroying);
  if (!owner || ownerGoing || ownerIsCustomizationForm) {
    // The layout is saved when the owner goes, not when its window is only
    // made again.
    if (AMsg != WM_DESTROY || Designing()) return;
    if (owner && owner->HandleAllocated() && owner->Handle() != AWnd) return;
    SaveUserLayout();
    return;
  }
  if (!FBars) return;
  switch (AMsg) {
    // Form-wide messages.
    case WM_ACTIVATE:
      FormActivated(LOWORD(AWParam), reinterpret_cast<HWND>(ALParam), HIWORD(AWParam) != 0, AWnd);
      break;
    case WM_SYSCOLORCHANGE:
      dxBarRefreshScreenDepth();
      dxBarCreateCheckerBrush();
      RefreshDrawingResources();
      for (IdxBarControl* control : FloatingControls(FBars, false)) control->RefreshShadow();
      break;
    case WM_SETTINGCHANGE:
      // wParam names the SET value that changed.
      if (AWParam == SPI_SETNONCLIENTMETRICS) ApplySystemFont();
      if (AWParam == SPI_SETWORKAREA) KeepFloatingBarsInWorkArea();
      break;
    case WM_ACTIVATEAPP:
      ApplicationActivated(AWParam != 0);
      break;
    case WM_CHILDACTIVATE:
      SetFormActive(true, false, nullptr);
      break;
    case WM_WINDOWPOSCHANGING:
      if (reinterpret_cast<const WINDOWPOS*>(ALParam)->flags & SWP_HIDEWINDOW) SetFormActive(false, true, nullptr);
      break;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS& pos = *reinterpret_cast<const WINDOWPOS*>(ALParam);
      if (controller) {
        if (FIsCustomizing && customizationForm) controller->UpdateCustomizationFormVisibility(pos);
        if (HWND editor = controller->SubMenuEditorWindow()) {
          if (pos.flags & SWP_SHOWWINDOW) ShowWindow(editor, SW_SHOWNA);
          if (pos.flags & SWP_HIDEWINDOW) ShowWindow(editor, SW_HIDE);
        }
      }
      if ((pos.flags & SWP_SHOWWINDOW) && !InMDIChild()) SetFormActive(true, true, nullptr);
      break;
    }
    case WM_SYSCOMMAND:
      if ((AWParam & 0xFFF0) == SC_CLOSE && Designing())
        if (IdxBarActiveMenus* menus = dxBarActiveMenus();
            menus && menus->ActiveWindow() && menus->ActiveManager() == this)
          menus->HideAll();
      break;
    case WM_MDIACTIVATE:
      // The child being activated becomes active, the one being deactivated inactive.
      SetFormActive(reinterpret_cast<HWND>(ALParam) == AWnd, false, nullptr);
      break;
    // The owner's own messages.
    case WM_CREATE:
      // Toolbars that wanted to show before the form had its window.
      if (FBarRestoring) {
        CreateDockWindows();
        // The toolbars shown tell OnBarVisibleChange, whose handler may free this manager.
        TObjectWatch self(this);
        RestoreQueuedBars(nullptr);
        if (self && RestoreQueueCount() == 0) FreeBarRestoring();
      }
      break;
    case WM_CANCELMODE:
      CancelMode();
      break;
    case WM_HELP:
      if (!Designing() && ALParam) ShowHelp(*reinterpret_cast<const HELPINFO*>(ALParam));
      break;
    case WM_DISPLAYCHANGE:
      KeepFloatingBarsInWorkArea();
      break;
    default:
      break;
  }
}

void TdxBarManager::CreateDockWindows() {
  FInternalState += bisHandleCreating;
  TFinally done{[this] { FInternalState -= bisHandleCreating; }};
  const std::vector<IdxBarDockControl*> docks = FDockControls;
  for (IdxBarDockControl* dock : docks) dock->CreateDockWindow();
}

// A modal loop starts (a dialog disables the form, a menu tracks): key tips
// wait no longer, and menus that close on deactivation close.
void TdxBarManager::CancelMode() {
  if (IdxBarNavigation* navigation = dxBarNavigation(); navigation && navigation->IsKeyTipsWaiting())
    navigation->EndKeyTipsWaiting(false);
  FInternalState += bisModalActivating;
  // Closing the menus runs their OnCloseUp handlers, which may free this
  // manager's form.
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FInternalState -= bisModalActivating;
  }};
  if (cxIsChangingWindowsEnabling()) return;
  IdxBarActiveMenus* menus = dxBarActiveMenus();
  if (menus && menus->ActiveWindow() && menus->ActiveManager() == this && menus->ActiveHidesOnDeactivate())
    menus->HideAll();
}

bool TdxBarManager::InMDIChild() const {
  TCustomForm* master = MasterForm();
  return master && master->FormStyle() == fsMDIChild;
}

void TdxBarManager::FormActivated(WORD AState, HWND AOtherWnd, bool AMinimized, HWND AWnd) {
  // Deactivation closes the open menus, whose handlers may free this manager.
  TObjectWatch self(this);
  FInternalState += bisFormActivating;
  TFinally done{[this, &self] {
    if (self) FInternalState -= bisFormActivating;
  }};
  // An MDI child that is not the active one follows no activation.
  if (InMDIChild()) {
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || main->ActiveMDIChild() != MasterForm()) return;
  }
  TCustomForm* top = TopLevelForm();
  const HWND topWnd = FormWindow(top);
  // A bar's shadow strip (a popup the bar window owns) stands for its bar:
  // the window system may hand it the activation, which stays the form's.
  if (AOtherWnd && !dynamic_cast<IdxBarControl*>(FindControl(AOtherWnd)))
    if (const HWND owner = GetWindow(AOtherWnd, GW_OWNER); owner && dynamic_cast<IdxBarControl*>(FindControl(owner)))
      AOtherWnd = owner;
  // A floating toolbar or a menu of the same form takes the activation.
  if (AState == WA_INACTIVE && AOtherWnd)
    if (auto* bar = dynamic_cast<IdxBarControl*>(FindControl(AOtherWnd)))
      if (TdxBarManager* manager = bar->ManagerOfBarControl(); manager && manager->TopLevelForm() == top) return;
  // A window of the open menus (an item's in-place edit) taking the activation changes nothing.
  IdxBarActiveMenus* menus = dxBarActiveMenus();
  if (AOtherWnd && menus && menus->ActiveWindow() && menus->ChainOwnsWindow(AOtherWnd)) return;
  // A modal dialog disables the form: the form still counts as active, so
  // its floating toolbars stay.
  const bool modal = FMainFormActive && topWnd && !IsWindowEnabled(topWnd) && !Designing();
  SetFormActive(modal || AState != WA_INACTIVE || (AOtherWnd && AOtherWnd == topWnd), false, AOtherWnd);
  if (!self) return;
  // While the form is disabled for customizing, the customization form is
  // the one that becomes active.
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  const HWND customizationForm = controller ? controller->CustomizationFormWindow() : nullptr;
  if (AState != WA_INACTIVE && !FInternalState.Contains(bisToolbarsVisibleChanging) && FIsCustomizing &&
      customizationForm && topWnd && !IsWindowEnabled(topWnd) && !IsWindowOrDescendant(AWnd, customizationForm))
    SendMessageW(customizationForm, WM_ACTIVATE, MAKEWPARAM(AState, AMinimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(topWnd));
  if (AState == WA_INACTIVE && AOtherWnd != topWnd && FMouseTrackingBarControl)
    FMouseTrackingBarControl->BarMouseLeft();
}

void TdxBarManager::ApplicationActivated(bool AActive) {
  if (FInternalState.Contains(bisModalActivating)) return;
  if (!AActive) {
    const HWND topWnd = FormWindow(TopLevelForm());
    if (FMainFormActive && topWnd && !IsWindowEnabled(topWnd)) FInternalState += bisWasActive;
    // Closing the menus runs their handlers, which may free this manager.
    TObjectWatch self(this);
    SetFormActive(false, false, nullptr);
    if (!self) return;
    IdxBarActiveMenus* menus = dxBarActiveMenus();
    if (menus && menus->ActiveWindow() && menus->ActiveManager() == this)
      if (!CallUserCode({this}, [&] { menus->HideAll(); })) return;
    if (IdxBarControl* bar = FSelectedItem && FSelectedItem->ItemLink() ? FSelectedItem->ItemLink()->BarControl()
                                                                      : nullptr)
      if (HWND wnd = bar->BarWindow()) SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
  } else if (FInternalState.Contains(bisWasActive)) {
    // The floating toolbars shown again may run handlers that free the form.
    TObjectWatch self(this);
    SetFormActive(true, false, nullptr);
    if (self) FInternalState -= bisWasActive;
  }
}

namespace {

// Shown, and neither it nor an ancestor up through child windows minimized.
bool ShownAndRestored(HWND AWnd) {
  if (!IsWindowVisible(AWnd)) return false;
  for (HWND w = AWnd; w; w = dxBarChildParent(w))
    if (IsIconic(w)) return false;
  return true;
}

}  // namespace

void TdxBarManager::SetFormActive(bool AActive, bool AForce, HWND AOtherWnd) {
  if (!AForce && AActive == FMainFormActive) return;
  FMainFormActive = AActive;
  if (FInternalState.Contains(bisToolbarsVisibleChanging)) return;
  TObjectWatch self(this);
  FInternalState += bisToolbarsVisibleChanging;
  TFinally done{[this, &self] {
    if (self) FInternalState -= bisToolbarsVisibleChanging;
  }};
  ShowOrHideFloatingBars(AActive, AForce, AOtherWnd);
}

// The floating toolbars as the present activation wants them.
void TdxBarManager::UpdateFloatingBarsVisibility() {
  if (FInternalState.Contains(bisToolbarsVisibleChanging)) return;
  TObjectWatch self(this);
  FInternalState += bisToolbarsVisibleChanging;
  TFinally done{[this, &self] {
    if (self) FInternalState -= bisToolbarsVisibleChanging;
  }};
  if (FMainFormActive || !FHideFloatingBarsWhenInactive)
    ShowOrHideFloatingBars(true, true, nullptr);
  else
    ShowOrHideFloatingBars(false, true, nullptr);
}

void TdxBarManager::ShowOrHideFloatingBars(bool AActive, bool AForce, HWND AOtherWnd) {
  if (!FBars) return;
  // A floating toolbar hidden with the focus in its edit runs the edit's
  // OnExit, which may free another toolbar, or the form with this manager:
  // the walk passes over the toolbars that went and ends with the manager.
  TObjectWatch self(this);
  auto forEachFloating = [&](auto AProc) {
    TWatchedObjects<TdxBar> bars;
    for (int i = 0; i < FBars->Count(); ++i) bars.Add(FBars->Items(i));
    for (size_t i = 0; i < bars.Count() && self; ++i)
      if (TdxBar* bar = bars[i]; bar && bar->Visible() && bar->HasFloatingWindow()) AProc(bar->Control());
  };
  const bool follow = FHideFloatingBarsWhenInactive || AForce;
  if (!follow) forEachFloating([](IdxBarControl* AControl) { AControl->RefreshFrame(); });
  if (!self) return;
  TWinControl* owner = OwnerControl();
  if (AActive) {
    if ((owner && owner->HandleAllocated() && ShownAndRestored(owner->Handle())) || InMDIChild())
      forEachFloating([](IdxBarControl* AControl) { AControl->ShowFloatingWindow(true); });
    return;
  }
  const HWND topWnd = FormWindow(TopLevelForm());
  if (AOtherWnd && topWnd && GetParent(AOtherWnd) == topWnd) return;
  IdxBarActiveMenus* menus = dxBarActiveMenus();
  // The menus' OnCloseUp handlers may free toolbars, or this manager.
  if (menus && menus->ActiveWindow() && menus->ShouldHideOnFocusChange(AOtherWnd) &&
      !CallUserCode({this}, [&] { menus->HideAll(); }))
    return;
  if (IdxBarNavigation* navigation = dxBarNavigation()) navigation->StopKeyboardHandling();
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  if (!follow) {
    if (controller && controller->QuickControlWindow()) controller->CloseQuickControl();
    return;
  }
  // The focus went to a window of this program that is no form (an edit of
  // a floating toolbar, a drop-down), or to the customization form: the
  // toolbars stay.
  if (AOtherWnd && !dxBarIsForeignProcessWindow(AOtherWnd) && !(Application && AOtherWnd == Application->Handle())) {
    const bool toCustomizationForm =
        FIsCustomizing && controller && AOtherWnd == controller->CustomizationFormWindow();
    if (!dynamic_cast<TCustomForm*>(FindControl(AOtherWnd)) || toCustomizationForm) return;
  }
  forEachFloating([](IdxBarControl* AControl) {
    if (AControl->CanHideFloatingWindow()) AControl->ShowFloatingWindow(false);
  });
  if (!self) return;
  if (HWND mainWnd = FormWindow(MainForm()); !AForce && mainWnd) SendMessageW(mainWnd, WM_NCACTIVATE, 0, 0);
}

void TdxBarManager::KeepFloatingBarsInWorkArea() {
  TWinControl* owner = OwnerControl();
  if (!owner) return;
  const POINT centre{owner->Left() + owner->Width() / 2, owner->Top() + owner->Height() / 2};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST), &info)) return;
  const TRect work(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
  SetDesignerNotifyLock(true);
  TFinally unlock{[this] { SetDesignerNotifyLock(false, false); }};
  for (int i = 0; i < FBars->Count(); ++i) {
    TdxBar* bar = FBars->Items(i);
    if (bar->DockingStyle() != dsNone) continue;
    IdxBarControl* control = bar->Control();
    const HWND wnd = control ? control->BarWindow() : nullptr;
    TRect r;
    if (RECT bounds; wnd && GetWindowRect(wnd, &bounds)) {
      r = TRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    } else {
      TRect offsets;
      if (TdxBarToolbarContentOffsets offsetsOf = dxBarToolbarContentOffsets())
        offsets = offsetsOf(DefaultPainter(), bar, dsNone);
      // The stored size may be as large as an int holds: the far edges saturate.
      auto edge = [](int AStart, long long AExtent) {
        return static_cast<int>(std::min<long long>(AStart + AExtent, INT_MAX));
      };
      r = TRect(bar->FloatLeft(), bar->FloatTop(),
                edge(bar->FloatLeft(), 0LL + bar->FloatClientWidth() + offsets.Left + offsets.Right),
                edge(bar->FloatTop(), 0LL + bar->FloatClientHeight() + offsets.Top + offsets.Bottom));
    }
    const TRect kept = dxBarKeepRectInWorkArea(r, work);
    if (kept == r) continue;
    if (wnd) {
      SetWindowPos(wnd, nullptr, kept.Left, kept.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      bar->SetFloatLeft(kept.Left);
      bar->SetFloatTop(kept.Top);
    }
  }
}

// ---------------------------------------------------------------------------
// F1 help
// ---------------------------------------------------------------------------

void TdxBarManager::ShowHelp(const HELPINFO& AInfo) {
  if (AInfo.iContextType != HELPINFO_WINDOW) return;
  IdxBarActiveMenus* menus = dxBarActiveMenus();
  if (menus && menus->ActiveWindow()) {
    // The selected item, else the nearest item of the chain that opened a
    // menu and has a help context.
    const std::vector<TdxBarItemControlBase*> chain = menus->HelpItemControls();
    TdxBarItemControlBase* control = chain.empty() ? nullptr : chain.front();
    for (TdxBarItemControlBase* candidate : chain)
      if (candidate && candidate->Item() && candidate->Item()->HelpContext() != 0) {
        control = candidate;
        break;
      }
    ShowItemHelp(control, menus->ActiveBarHelpContext());
    return;
  }
  auto* bar = dynamic_cast<IdxBarControl*>(FindControl(static_cast<HWND>(AInfo.hItemHandle)));
  if (!bar) return;
  ShowItemHelp(bar->ItemControlAtScreenPoint(TPoint(AInfo.MousePos.x, AInfo.MousePos.y)), bar->BarHelpContext());
}

void TdxBarManager::ShowItemHelp(TdxBarItemControlBase* AItemControl, int ABarHelpContext) {
  TdxBarItem* item = dxBarControlItemOrNil(AItemControl);
  const bool itemContext = item && item->HelpContext() != 0;
  const int context = itemContext ? item->HelpContext() : ABarHelpContext;
  // Where the help popup of an item shows: under the middle of the item,
  // taken before the menus close.
  POINT below{0, 0};
  if (itemContext) {
    TdxBarItemLink* link = AItemControl->ItemLink();
    IdxBarControl* bar = link ? link->BarControl() : nullptr;
    const TRect r = link ? link->ItemRect() : TRect();
    below = POINT{(r.Left + r.Right) / 2, r.Bottom};
    if (HWND wnd = bar ? bar->BarWindow() : nullptr) ClientToScreen(wnd, &below);
  }
  // The menus' OnCloseUp handlers may free this manager's form: the help of
  // a form that went is not shown.
  TObjectWatch self(this);
  HideAll();
  if (!self || context == 0 || !Application) return;
  TCustomForm* form = MainForm();
  if (!form || !form->BorderIcons().Contains(biHelp)) {
    Application->HelpContext(context);
    return;
  }
  if (itemContext) Application->HelpCommand(HELP_SETPOPUP_POS, MAKELONG(below.x, below.y));
  Application->HelpCommand(HELP_CONTEXTPOPUP, context);
}
