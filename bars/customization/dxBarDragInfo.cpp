#include "bars/customization/dxBarDragInfo.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/core/Threads.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <cstdlib>

namespace {

TCustomdxBarControl* DragInfoLinkedBar(TcxObjectLink* ALink) {
  return static_cast<TCustomdxBarControl*>(dxBarObjectOfLink(ALink));
}

TdxBarItemLinks* DragInfoLinksOf(TdxBarItemLink* ALink) {
  return ALink ? dynamic_cast<TdxBarItemLinks*>(ALink->Collection()) : nullptr;
}

// The neighbour of a link among the links shown on its bar; nil at the ends.
TdxBarItemLink* DragInfoVisibleNeighbour(TdxBarItemLink* ALink, int ADelta) {
  TdxBarItemLinks* links = DragInfoLinksOf(ALink);
  const int index = links ? links->VisibleIndexOf(ALink) : -1;
  if (index < 0) return nullptr;
  const int other = index + ADelta;
  return other >= 0 && other < links->VisibleItemCount() ? links->VisibleItems(other) : nullptr;
}

TCustomdxBarControl* DragInfoBarOfWindow(HWND AWnd) {
  return dynamic_cast<TCustomdxBarControl*>(FindControl(AWnd));
}

// Watches the capture window of the running drag on this thread: when it
// loses the capture, an empty message wakes the drag loop, which then sees
// the capture gone and ends.
HWND DragInfoWatchedWindow = nullptr;

LRESULT CALLBACK DragInfoCallWndProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
  if (ACode == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(ALParam);
    if (call->message == WM_CAPTURECHANGED && call->hwnd == DragInfoWatchedWindow && DragInfoWatchedWindow)
      PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  }
  return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

class TDragInfoCaptureWatch {
 public:
  explicit TDragInfoCaptureWatch(HWND AWnd) : FSaved(DragInfoWatchedWindow) {
    DragInfoWatchedWindow = AWnd;
    FHook = SetWindowsHookExW(WH_CALLWNDPROC, &DragInfoCallWndProc, nullptr, GetCurrentThreadId());
  }
  ~TDragInfoCaptureWatch() {
    if (FHook) UnhookWindowsHookEx(FHook);
    DragInfoWatchedWindow = FSaved;
  }
  TDragInfoCaptureWatch(const TDragInfoCaptureWatch&) = delete;
  TDragInfoCaptureWatch& operator=(const TDragInfoCaptureWatch&) = delete;

 private:
  HWND FSaved;
  HHOOK FHook = nullptr;
};

// The drag that runs now (nil between drags): a menu whose window goes
// while one of its links is dragged hands the window to it.
TdxBarDragInfo* DragInfoRunning = nullptr;

bool DragInfoKeepMenuWindow(TdxBarSubMenuControl*, HWND AWnd) {
  if (!DragInfoRunning || DragInfoRunning->DraggingItemLinkParentHandle()) return false;
  DragInfoRunning->SetDraggingItemLinkParentHandle(AWnd);
  return true;
}

TdxBarCustomDragInfo* DragInfoMake(TdxBarManager* AManager) { return Make<TdxBarDragInfo>(AManager); }

TdxBarDesignController* DragInfoController() {
  return dynamic_cast<TdxBarDesignController*>(dxBarSharedDesignController());
}

}  // namespace

void dxBarDragInfoInitialize() {
  dxBarDragInfoMaker() = &DragInfoMake;
  dxBarSubMenuDragWindowKeeper() = &DragInfoKeepMenuWindow;
}

void dxBarDragInfoFinalize() {
  dxBarSubMenuDragWindowKeeper() = nullptr;
  dxBarDragInfoMaker() = nullptr;
}

TdxBarDragLineSegments dxBarDragLineSegments(const TRect& R, bool AVertical, bool AFirstPart) {
  auto line = [](int x1, int y1, int x2, int y2) { return std::pair<POINT, POINT>{POINT{x1, y1}, POINT{x2, y2}}; };
  if (!AVertical) {
    const int x = AFirstPart ? R.Left : R.Right - 6, t = R.Top, b = R.Bottom;
    return {line(x, t, x + 6, t),         line(x + 1, t + 1, x + 5, t + 1), line(x + 2, t + 2, x + 2, b - 2),
            line(x + 3, t + 2, x + 3, b - 2), line(x + 1, b - 2, x + 5, b - 2), line(x, b - 1, x + 6, b - 1)};
  }
  const int y = AFirstPart ? R.Top : R.Bottom - 6, l = R.Left, r = R.Right;
  return {line(l, y, l, y + 6),         line(l + 1, y + 1, l + 1, y + 5), line(l + 2, y + 2, r - 2, y + 2),
          line(l + 2, y + 3, r - 2, y + 3), line(r - 2, y + 1, r - 2, y + 5), line(r - 1, y, r - 1, y + 6)};
}

void dxBarDrawDragLine(HDC DC, const TRect& ARect, bool AVertical, bool AFirstPart) {
  const TdxBarDragLineSegments segments = dxBarDragLineSegments(ARect, AVertical, AFirstPart);
  POINT points[12];
  DWORD counts[6];
  for (size_t i = 0; i < segments.size(); ++i) {
    points[2 * i] = segments[i].first;
    points[2 * i + 1] = segments[i].second;
    counts[i] = 2;
  }
  const int old = SetROP2(DC, R2_NOT);
  PolyPolyline(DC, points, counts, 6);
  SetROP2(DC, old ? old : R2_COPYPEN);
}

// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarDragInfo, TdxBarCustomDragInfo, nullptr)

TdxBarDragInfo::TdxBarDragInfo(TdxBarManager* ABarManager) : FBarManager(ABarManager) {}

TdxBarDragInfo::~TdxBarDragInfo() {
  if (DragInfoRunning == this) DragInfoRunning = nullptr;
  // Freed with its manager while the drag runs (a handler or a timer of the
  // loop freed the form): the drag ends here with what is not the manager's.
  if (FDraggingItem || FDraggingItemLink) {
    if (FCaptureWnd && GetCapture() == FCaptureWnd) ReleaseCapture();
    SetCursor(FDefaultCursor);
    dxBarForgetWindowHandle(FDraggingItemLinkParentHandle, true);
  }
  cxReleaseObjectLink(FDragLineBarControlLink);
  cxReleaseObjectLink(FDragOverBarControlLink);
}

TdxBarItemControl* TdxBarDragInfo::DraggingControl() {
  return FDraggingItemLink ? dynamic_cast<TdxBarItemControl*>(FDraggingItemLink->Control()) : nullptr;
}

TCustomdxBarControl* TdxBarDragInfo::DragOverBarControl() const { return DragInfoLinkedBar(FDragOverBarControlLink); }

void TdxBarDragInfo::SetDragOverBarControl(TCustomdxBarControl* AValue) {
  if (DragOverBarControl() == AValue && (AValue || !FDragOverBarControlLink)) return;
  cxReleaseObjectLink(FDragOverBarControlLink);
  FDragOverBarControlLink = AValue ? cxCreateObjectLink(AValue) : nullptr;
}

TdxBarItemLinks* TdxBarDragInfo::DragOverBarItemLinks() const {
  TCustomdxBarControl* bar = DragOverBarControl();
  return bar ? bar->ItemLinks() : nullptr;
}

TdxBarItemControl* TdxBarDragInfo::DragOverItemControl() const {
  TdxBarItemLink* link = DragOverItemLink();
  return link ? dynamic_cast<TdxBarItemControl*>(link->Control()) : nullptr;
}

void TdxBarDragInfo::SetDraggingState(TdxBarDraggingState AValue) {
  FDraggingState = AValue;
  UpdateFeedback();
}

void TdxBarDragInfo::SetDragOverBeginGroup(bool AValue) {
  if (FDragOverBeginGroup == AValue) return;
  FDragOverBeginGroup = AValue;
  UpdateFeedback();
}

void TdxBarDragInfo::SetDragOverFirstPart(bool AValue) {
  if (FDragOverFirstPart == AValue) return;
  FDragOverFirstPart = AValue;
  UpdateFeedback();
}

void TdxBarDragInfo::SetDragOverVerticalDirection(bool AValue) {
  if (FDragOverVerticalDirection == AValue) return;
  FDragOverVerticalDirection = AValue;
  UpdateFeedback();
}

void TdxBarDragInfo::SetDragOverItemLink(TdxBarItemLink* AValue) {
  if (DragOverItemLink() == AValue) return;
  FDragOverItemLink = AValue;
  FDragOverItemLinkAlive.Reset(AValue);
  if (AValue) {
    HideDragLine();
    TCustomdxBarControl* bar = DragOverBarControl();
    TdxBarItemControl* control = DragOverItemControl();
    if (bar && control) {
      TdxBarItemControl* selected = bar->SelectedControl();
      if (control->HasDropDown() || (selected && selected->HasDropDown())) {
        // Sub-menus open under the cursor, so that a link can be dropped into them. The
        // sub item's OnPopup or OnClick may free it, and the link under the cursor with it,
        // or the whole form and this drag: the caller looks whether this survived.
        if (!CallUserCode({this}, [&] { bar->SelectItemControlNavigated(control); })) return;
      } else {
        FBarManager->StoreSelectedItem(control);
        bar->ChangeSelectedItemControl(control);
      }
      // What waits is painted now, by handlers that may free the form with this drag.
      if (!CallUserCode({this}, [] { dxBarFlushPaintMessages(); })) return;
    }
  }
  UpdateFeedback();
}

void TdxBarDragInfo::EndUpdate() {
  if (FLockCount > 0) --FLockCount;
  if (FLockCount == 0 && FModified) UpdateFeedback();
}

// ---- rules

bool TdxBarDragInfo::CanDrop() {
  if (DragOverItemControl()) return true;
  // An empty bar accepts a drop anywhere.
  TdxBarItemLinks* links = DragOverBarItemLinks();
  return DragOverBarControl() && links && links->VisibleItemCount() == 0;
}

bool TdxBarDragInfo::IsCopying() {
  return GetAsyncKeyState(VK_CONTROL) < 0 || (FDraggingItem && !FDraggingItemLink);
}

bool TdxBarDragInfo::IsDropAtSamePlace() {
  if (!CanDrop()) return true;
  TdxBarItemLink* dragged = FDraggingItemLink;
  if (!dragged) return false;
  TdxBarItemLink* target = DragOverItemLink();
  if (target == dragged) return !(FDragOverBeginGroup && FDragOverFirstPart);
  TdxBarItemLink* previous = DragInfoVisibleNeighbour(dragged, -1);
  if (previous && previous == target && !dragged->BeginGroup() && !FDragOverBeginGroup && !FDragOverFirstPart)
    return true;
  TdxBarItemLink* next = DragInfoVisibleNeighbour(dragged, 1);
  if (!next) return false;
  return next == target && FDragOverFirstPart && (FDragOverBeginGroup || !target->BeginGroup());
}

TCustomdxBarControl* TdxBarDragInfo::FindDropBarControl(const TPoint& AScreenPoint) {
  TCustomdxBarControl* bar = DragInfoBarOfWindow(cxFindWindowAtScreenPoint(AScreenPoint));
  if (bar && bar->BarManager() != FBarManager) bar = nullptr;
  if (!bar && FBarManager->Bars()) {
    const POINT p{AScreenPoint.X, AScreenPoint.Y};
    for (int i = 0; i < FBarManager->Bars()->Count() && !bar; ++i) {
      auto* control = dynamic_cast<TCustomdxBarControl*>(FBarManager->Bars()->Items(i)->Control());
      RECT r{};
      if (control && control->HandleAllocated() && IsWindowVisible(control->WindowHandle()) &&
          GetWindowRect(control->WindowHandle(), &r) && PtInRect(&r, p))
        bar = control;
    }
  }
  return bar && bar->AcceptsItemDrops() ? bar : nullptr;
}

// ---- the loop

void TdxBarDragInfo::BeginDrag(TdxBarItem* AItem, TdxBarItemLink* AItemLink) {
  // A menu whose window goes from now on hands it to this drag.
  if (!DragInfoRunning) DragInfoRunning = this;
  FDraggingItem = AItem;
  FDraggingItemLink = AItemLink;
  FDraggingItemAlive.Reset(AItem);
  FDraggingItemLinkAlive.Reset(AItemLink);
  POINT cursor{};
  GetCursorPos(&cursor);
  FLastScreenPoint = TPoint(cursor.x, cursor.y);
  if (AItemLink) FDragDownPoint = AItemLink->ScreenToItemPoint(FLastScreenPoint);
  FDefaultCursor = GetCursor();
  FCaptureWnd = FBarManager->DialogParentHandle();
  if (FCaptureWnd) SetCapture(FCaptureWnd);
  dxBarFlushMouseMessages();
}

void TdxBarDragInfo::HandleDragging() {
  TdxBarDesignController* controller = DragInfoController();
  const bool outer = controller && !controller->DesignStates().Contains(dsKeyAlreadyProcessed);
  if (outer) controller->SetDesignStates(controller->DesignStates() + dsKeyAlreadyProcessed);
  TFinally keys{[controller, outer] {
    if (outer) controller->SetDesignStates(controller->DesignStates() - dsKeyAlreadyProcessed);
  }};
  // The loop waits in GetMessage: a capture taken away by another window
  // must wake it, or it would wait for input that no longer comes to it.
  TDragInfoCaptureWatch watch(FCaptureWnd);
  // Whatever the loop dispatches, and the feedback of a move (paints, the
  // menus it opens), may free the form and its manager, and this with them.
  TObjectWatch self(this);
  const HWND captureWnd = FCaptureWnd;
  MSG msg{};
  while (self && DraggedAlive() && captureWnd && GetCapture() == captureWnd) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (ServeSynchronizeWakeUp(msg)) continue;
    switch (msg.message) {
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) return;
        if (msg.wParam == VK_CONTROL) CopyKeyChanged(true);
        break;
      case WM_KEYUP:
        if (msg.wParam == VK_CONTROL) CopyKeyChanged(false);
        break;
      case WM_MOUSEMOVE: {
        POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
        ClientToScreen(msg.hwnd, &p);
        TrackMouseMove(TPoint(p.x, p.y));
        break;
      }
      case WM_LBUTTONUP:
        DragDrop();
        return;
      default:
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
  }
}

void TdxBarDragInfo::CopyKeyChanged(bool ADown) {
  if (!CanDrop()) return;
  SetDraggingState(ADown ? dsCopy : dsDrag);
}

void TdxBarDragInfo::TrackMouseMove(const TPoint& AScreenPoint) {
  FLastScreenPoint = AScreenPoint;
  const HWND under = cxFindWindowAtScreenPoint(AScreenPoint);
  // The categories of the open form take an item dragged from its command list.
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TListBox* categories =
      form && form->BarManager == FBarManager && FBarManager->Designing() && FDraggingItem && !FDraggingItemLink
          ? form->CategoriesList()
          : nullptr;
  if (categories && categories->HandleAllocated()) {
    const int own = FDraggingItem->Category();
    if (under == categories->Handle()) {
      const TPoint local = categories->ScreenToClient(AScreenPoint);
      const int index = categories->ItemAtPos(local, true);
      SetDragOverItemLink(nullptr);
      SetDragOverBarControl(nullptr);
      if (index >= 0) {
        categories->SetItemIndex(index);
        SetDraggingState(dsCategory);
      } else {
        categories->SetItemIndex(own);
        SetDraggingState(dsNoDrop);
      }
      return;
    }
    if (categories->ItemIndex() != own) categories->SetItemIndex(own);
  }
  // Opening a sub menu under the cursor runs its handlers, which may free the dragged item or
  // the whole form with this drag.
  TObjectWatch self(this);
  BeginUpdate();
  TFinally update{[&] {
    if (self) EndUpdate();
  }};
  {
    // The sub-menu editor activated shows its menu again, whose drawing
    // handlers may free the form, and this drag with it.
    if (TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
        editor && editor->HandleAllocated() && under == editor->Handle()) {
      SendMessageW(under, CM_ACTIVATE, 0, 0);
      if (!self) return;
    }
    TCustomdxBarControl* bar = FindDropBarControl(AScreenPoint);
    TdxBarItemLink* link = nullptr;
    bool vertical = false, first = false, beginGroup = false;
    bool allow = bar != nullptr;
    if (bar) {
      const TPoint local = bar->ScreenToClient(AScreenPoint);
      bar->HitTestDropLink(local, link, vertical, first, beginGroup);
      bar->TrackItemDragPoint(local, allow);
    }
    SetDragOverBarControl(bar);
    SetDragOverItemLink(link);
    if (!self) return;
    if (!DraggedAlive()) {
      // Nothing is left to drop: the loop ends at its next turn.
      SetDraggingState(dsNoDrag);
      return;
    }
    if (link && !DragOverItemLink()) {
      // The link under the cursor went as the drag entered it: nothing here
      // takes the drop until the next move looks again.
      ForgetDragOverItemLink();
      SetDraggingState(dsNoDrag);
      return;
    }
    SetDragOverVerticalDirection(vertical);
    SetDragOverFirstPart(first);
    SetDragOverBeginGroup(beginGroup);
    if (!allow || !CanDrop())
      SetDraggingState(dsNoDrop);
    else if (IsCopying())
      SetDraggingState(dsCopy);
    else if (DragOverItemControl() && FDraggingItemLink &&
             (DragOverItemLink() == FDraggingItemLink || IsDropAtSamePlace()))
      SetDraggingState(dsBeginGroup);
    else
      SetDraggingState(dsDrag);
  }
}

// ---- feedback

void TdxBarDragInfo::SetCursorOf(int ACursor) { ::SetCursor(Screen->Cursors(ACursor)); }

void TdxBarDragInfo::ForgetDragOverItemLink() {
  FDragOverItemLink = nullptr;
  FDragOverItemLinkAlive.Reset(nullptr);
}

void TdxBarDragInfo::UpdateFeedback() {
  if (FLockCount > 0) {
    FModified = true;
    return;
  }
  FModified = false;
  switch (FDraggingState) {
    case dsNoDrop:
      HideDragLine();
      ForgetDragOverItemLink();
      SetCursorOf(crdxBarDragNoDrop);
      break;
    case dsBeginGroup:
      HideDragLine();
      SetCursorOf(crdxBarDrag);
      break;
    case dsCategory:
      SetCursorOf(crdxBarDrag);
      break;
    case dsCopy:
      HideDragLine();
      ShowDragLine();
      SetCursorOf(crdxBarDragCopy);
      break;
    case dsDrag:
      HideDragLine();
      if (!IsDropAtSamePlace()) ShowDragLine();
      SetCursorOf(crdxBarDrag);
      break;
    case dsNoDrag:
      HideDragLine();
      ::SetCursor(FDefaultCursor);
      break;
  }
}

void TdxBarDragInfo::CalcDragLineRect(TCustomdxBarControl* ABar, TRect& ARect, bool& AVertical, bool& AFirstPart) {
  AVertical = FDragOverVerticalDirection;
  TdxBarItemLink* link = DragOverItemLink();
  if (!link) {
    ARect = ABar->ClientRect();
    AFirstPart = true;
    return;
  }
  AFirstPart = FDragOverFirstPart;
  if (FDragOverBeginGroup) {
    if (AFirstPart)
      if (TdxBarItemLink* previous = DragInfoVisibleNeighbour(link, -1)) link = previous;
    AFirstPart = !AFirstPart;
  } else if (!AFirstPart) {
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    TdxBarItemLink* next = DragInfoVisibleNeighbour(link, 1);
    if (control && !control->LastInRow && next && !next->BeginGroup()) {
      link = next;
      AFirstPart = true;
    }
  }
  ARect = link->ItemRect();
}

void TdxBarDragInfo::ShowDragLine() {
  TCustomdxBarControl* bar = DragOverBarControl();
  if (!bar || !bar->HandleAllocated() || !CanDrop()) return;
  CalcDragLineRect(bar, FDragLineRect, FDragLineVerticalDirection, FDragLineFirstPart);
  DrawDragLine(bar);
  cxReleaseObjectLink(FDragLineBarControlLink);
  FDragLineBarControlLink = cxCreateObjectLink(bar);
  FDragLineVisible = true;
}

void TdxBarDragInfo::HideDragLine() {
  if (!FDragLineVisible) return;
  FDragLineVisible = false;
  TCustomdxBarControl* bar = DragInfoLinkedBar(FDragLineBarControlLink);
  dxBarReleaseObjectLink(FDragLineBarControlLink);
  if (bar && bar->HandleAllocated()) DrawDragLine(bar);
}

void TdxBarDragInfo::DrawDragLine(TCustomdxBarControl* ABar) {
  HDC DC = GetDC(ABar->WindowHandle());
  dxBarDrawDragLine(DC, FDragLineRect, FDragLineVerticalDirection, FDragLineFirstPart);
  ReleaseDC(ABar->WindowHandle(), DC);
}

// ---- the drop

void TdxBarDragInfo::DragDrop() {
  switch (FDraggingState) {
    case dsNoDrop:
      RemoveDraggedLink();
      break;
    case dsBeginGroup:
      DropAsBeginGroup();
      break;
    case dsCategory:
      DropOnCategory();
      break;
    case dsCopy:
    case dsDrag: {
      // The link the drop aimed at went since the last move: the drop has no
      // place, and lands nowhere else.
      if (FDragOverItemLink && !DragOverItemLink()) {
        SetDraggingState(dsNoDrag);
        break;
      }
      const bool moving = FDraggingState == dsDrag && FDraggingItemLink;
      SetDraggingState(dsNoDrag);
      DropLink(moving);
      break;
    }
    case dsNoDrag:
      break;
  }
}

void TdxBarDragInfo::RemoveDraggedLink() {
  TdxBarItemLink* link = FDraggingItemLink;
  // A handler of the drop may have freed the link already.
  if (!link || !FDraggingItemLinkAlive) return;
  FDraggingItemLink = nullptr;
  if (DragOverItemLink() == link) ForgetDragOverItemLink();
  link->PassBeginGroupToNext();
  // The manager's OnItemLinkDelete runs as the link goes; it may free the
  // form, and the manager and this drag information with it.
  TdxBarManager* manager = FBarManager;
  if (!CallUserCode({this, manager}, [&] { TObject::Free(link); })) return;
  manager->SignalDesignerModified();
}

void TdxBarDragInfo::DropAsBeginGroup() {
  TdxBarItemLink* link = FDraggingItemLink;
  if (!link) return;
  const TPoint p = link->ScreenToItemPoint(FLastScreenPoint);
  const int distance = FDragOverVerticalDirection ? p.Y - FDragDownPoint.Y : p.X - FDragDownPoint.X;
  if (std::abs(distance) <= 3) return;
  const bool forward = distance > 0;
  TCustomdxBarControl* bar = DragOverBarControl();
  TdxBarItemControl* control = DraggingControl();
  if (forward == link->BeginGroup()) {
    if (bar && control) bar->ChangeSelectedItemControl(control);
    return;
  }
  if (bar && control) bar->ChangeSelectedItemControl(control);
  if (control) FBarManager->StoreSelectedItem(control);
  link->SetBeginGroup(forward);
}

void TdxBarDragInfo::DropOnCategory() {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TListBox* categories = form ? form->CategoriesList() : nullptr;
  if (!categories || !FDraggingItem) return;
  const int index = categories->ItemIndex();
  if (index >= 0 && index != FDraggingItem->Category()) FDraggingItem->SetCategory(index);
}

void TdxBarDragInfo::DropLink(bool AMoving) {
  TdxBarItemLinks* links = DragOverBarItemLinks();
  TCustomdxBarControl* bar = DragOverBarControl();
  if (!links || !bar) return;
  TdxBarManager* manager = FBarManager;
  TdxBarItemLink* target = DragOverItemLink();
  TdxBarItemLink* added = nullptr;
  // The new link announces itself to the manager's OnItemLinkAdd and the
  // moved one's removal to its OnItemLinkDelete: either handler may free the
  // target toolbar (its links and window with it) or the whole form, and the
  // manager and this drag information with it. The drop goes on only while
  // all of them exist, and each update is ended only on what still exists.
  TAliveScope alive{this, manager, links, bar};
  TObjectWatch addedAlive, targetAlive(target);
  manager->SetDesignerNotifyLock(true);
  manager->BeginUpdate();
  manager->ItemList()->BeginUpdate();
  links->BeginUpdate();
  TObjectWatch linksAlive(links), managerAlive(manager);
  // The drop adds no item: the item list's update ends quietly unless a
  // handler freed or made an item meanwhile.
  const std::vector<TComponent*> items = dxBarItemListContents(manager);
  auto endUpdates = [&] {
    if (linksAlive) links->EndUpdate();
    if (!managerAlive) return;
    dxBarEndItemListUpdate(manager, items);
    // Rebuilding the bars closes the menus still open: their OnCloseUp may
    // free the form, and this manager with it.
    if (managerAlive) manager->EndUpdate(true);
    if (managerAlive) manager->SetDesignerNotifyLock(false, true);
  };
  try {
    added = links->Add();
    addedAlive.Reset(added);
    // OnItemLinkAdd may also have freed the new link, or what is dragged (the
    // item, or the link with its toolbar): with nothing left to copy, the
    // empty link goes again. Copying, placing and grouping the new link tell
    // OnItemLinkChange, which may free the same: each step goes on only with
    // what is left.
    if (added && addedAlive && alive && !DraggedAlive()) TObject::Free(added);
    if (added && addedAlive && alive) {
      added->BringToTopInRecentList(false);
      if (TdxBarItemLink* source = FDraggingItemLink) {
        // While it is copied, the link being moved away counts as already gone.
        if (AMoving) source->SetMarkedForDeletion(true);
        added->Assign(source);
        if (FDraggingItemLinkAlive) source->SetMarkedForDeletion(false);
        if (alive && addedAlive) added->SetBeginGroup(false);
      } else {
        added->SetItem(FDraggingItem);
      }
      if (target && targetAlive && alive && addedAlive) {
        int index = target->Index();
        if (!FDragOverBeginGroup && !FDragOverFirstPart) ++index;
        added->SetIndex(index);
        if (((FDragOverBeginGroup && !FDragOverFirstPart) ||
             (!FDragOverBeginGroup && FDragOverFirstPart && target->BeginGroup())) &&
            alive && addedAlive && targetAlive) {
          added->SetBeginGroup(true);
          if (targetAlive) target->SetBeginGroup(false);
        }
      }
      if (AMoving && alive) RemoveDraggedLink();
    }
  } catch (...) {
    endUpdates();
    throw;
  }
  endUpdates();
  if (!alive || !addedAlive) return;
  added->CreateControl();
  auto* control = dynamic_cast<TdxBarItemControl*>(added->Control());
  // Selecting the new control ends another's editing, and hiding the open menus closes
  // them: either runs the program's handlers (OnExit, OnCloseUp), which may free the bar,
  // the manager or the new link.
  const auto stillHere = [&] { return alive && addedAlive && (!control || added->Control() == control); };
  if (control) {
    manager->StoreSelectedItem(control);
    if (!stillHere()) return;
    bar->ChangeSelectedItemControl(control);
    if (!stillHere()) return;
  }
  TCustomdxBarControl* active = dxBarCurrentActiveControl();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar);
  if (active && toolbar && active != bar) {
    active->HideAll();
    if (!stillHere()) return;
    if (control) toolbar->BarGetFocus(control);
    if (!stillHere()) return;
  }
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->SelectItem(added, static_cast<int>(soAdd));
}

void TdxBarDragInfo::EndDrag() {
  if (DragInfoRunning == this) DragInfoRunning = nullptr;
  if (FCaptureWnd && GetCapture() == FCaptureWnd) ReleaseCapture();
  SetDraggingState(dsNoDrag);
  dxBarForgetWindowHandle(FDraggingItemLinkParentHandle, true);
  if (FDraggingItemLink && FDraggingItemLinkAlive) FDraggingItemLink->InvalidateControl();
  FDraggingItem = nullptr;
  FDraggingItemLink = nullptr;
  FDraggingItemAlive.Reset(nullptr);
  FDraggingItemLinkAlive.Reset(nullptr);
  ForgetDragOverItemLink();
  SetDragOverBarControl(nullptr);
  dxBarReleaseObjectLink(FDragLineBarControlLink);
}

