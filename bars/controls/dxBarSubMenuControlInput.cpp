// The menu window's keys, mouse and timers: scrolling, expanding to all
// items, and tearing the menu off as a floating toolbar.
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarWinControls.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarMenuAnimation.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "platform/core/Threads.h"

#include <algorithm>

namespace {

// Serves the expand timers, which StartExpandTimer sets with this callback. The scroll timer is
// set without one and arrives as WM_TIMER through WMTimer, so both ways end in TimerFired. The
// menu is looked up by its window on each tick, and a window that yields no menu is ignored.
void CALLBACK dxBarSubMenuTimerProc(HWND AWnd, UINT, UINT_PTR AID, DWORD) {
  GuardCallback([&] {
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(FindControl(AWnd));
    if (menu) menu->TimerFired(AID);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::KillScrollTimer() {
  // The ID is cleared even without a window, because a nonzero FScrollTimerID also means "the
  // column is scrolling" to TimerFired, WMLButtonDown, ItemMouseMove and TrackDragPoint.
  if (FScrollTimerID && HandleAllocated()) KillTimer(WindowHandle(), FScrollTimerID);
  FScrollTimerID = 0;
}

void TdxBarSubMenuControl::KillExpandTimer() {
  if (FExpandMenuTimer && HandleAllocated()) KillTimer(WindowHandle(), FExpandMenuTimer);
  FExpandMenuTimer = 0;
}

// Timers 2 and 3 share FExpandMenuTimer, so starting one cancels the other and at most one is
// pending. The field stays 0 when there is no window or SetTimer fails.
void TdxBarSubMenuControl::StartExpandTimer(UINT_PTR AID, UINT AInterval) {
  KillExpandTimer();
  if (!HandleAllocated()) return;
  if (SetTimer(WindowHandle(), AID, AInterval, &dxBarSubMenuTimerProc)) FExpandMenuTimer = AID;
}

void TdxBarSubMenuControl::WMTimer(TMessage& Message) { TimerFired(static_cast<UINT_PTR>(Message.WParam)); }

void TdxBarSubMenuControl::TimerFired(UINT_PTR AID) {
  if (AID == dxBarSubMenuScrollTimerID) {
    // KillTimer does not take back a WM_TIMER that is already posted, so a late tick has to be
    // dropped here.
    if (!FScrollTimerID) return;
    const TPoint cursor = HandleAllocated() ? ScreenToClient(dxBarGetCursorPos()) : TPoint(-1, -1);
    // Each tick reads the cursor afresh and moves the column by one link, for example from top
    // index 3 to 2 over the upper button. When the end is reached the button no longer shows, and
    // the next tick takes the stopping branch.
    if (IsScrollButtonVisible(false) && GetScrollButtonRect(false).Contains(cursor)) {
      SetTopIndex(FTopIndex - 1);
      CalcLayout();
    } else if (IsScrollButtonVisible(true) && GetScrollButtonRect(true).Contains(cursor)) {
      SetTopIndex(FTopIndex + 1);
      CalcLayout();
    } else {
      // Scrolling ends here although the cursor may be at rest. Forgetting the last position and
      // making up a mouse move lets ItemMouseMove treat it as a real one and deal with what now
      // lies under the cursor.
      KillScrollTimer();
      ResetLastMousePos();
      const TPoint screen = dxBarGetCursorPos();
      TdxBarManager* manager = BarManager();
      // During an item drag the move goes to the manager's owner control instead, in that window's
      // client coordinates, and is posted rather than sent.
      if (manager && manager->DraggedItem()) {
        TWinControl* owner = manager->OwnerControl();
        if (owner && owner->HandleAllocated()) {
          const TPoint p = owner->ScreenToClient(screen);
          PostMessageW(owner->WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
        }
      } else if (HandleAllocated()) {
        SendMessageW(WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(cursor.X, cursor.Y));
      }
    }
    return;
  }
  if (AID != dxBarSubMenuSelectExpandTimerID && AID != dxBarSubMenuExpandTimerID) return;
  // A tick left over from a timer that was killed or replaced by the other one must not expand the
  // menu.
  if (FExpandMenuTimer != AID) return;
  KillExpandTimer();
  if (AID == dxBarSubMenuSelectExpandTimerID) {
    if (FChildBar) return;
    ChangeMarkState(msSelected);
  } else {
    ChangeMarkState(msPressed);
  }
}

// The expand timers run only while they can expand something.
static bool dxBarSubMenuCanExpandByTimer(TdxBarSubMenuControl* AMenu, TdxBarManager* AManager) {
  // MenusExpanded is shared by all menus, so once one of them has expanded, the others start no
  // expand timer either.
  return AMenu->IsActive() && AManager && AManager->ShowsRecentItemsFirst() && !TdxBarSubMenuControl::MenusExpanded() &&
         AManager->ShowFullMenusAfterDelay();
}

void TdxBarSubMenuControl::ApplyIsActive(bool AValue) {
  TcxObjectLinkScope self(this);
  TCustomdxBarControl::ApplyIsActive(AValue);
  if (!self.Alive()) return;
  // Activation starts the 4000 ms count towards the full menu, and deactivation stops whichever
  // expand timer is pending. The base call runs first and may free the menu, hence the check
  // before this.
  if (AValue && dxBarSubMenuCanExpandByTimer(this, BarManager()))
    StartExpandTimer(dxBarSubMenuExpandTimerID, dxBarSubMenuExpandDelay);
  else if (!AValue)
    KillExpandTimer();
}

// ---------------------------------------------------------------------------
// Expanding
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::ChangeMarkState(TdxBarMarkState AValue) {
  TdxBarManager* manager = BarManager();
  if (IsCustomizing() || !manager || !manager->ShowsRecentItemsFirst()) return;
  if (AValue == msSelected) {
    // While the selected item holds the focused window control, the mark cannot become selected:
    // the request turns into msNone.
    if (dxBarIsFocusedWinControl(SelectedControl())) AValue = msNone;
  }
  if (AValue != FMarkState) {
    FMarkState = AValue;
    if (AValue == msPressed) {
      // Expanding rebuilds the window instead of resizing it. The shared flag is set before Show
      // so that the new column is built with all items, and FExpandingMenu stays set throughout to
      // tell this teardown from a real closing.
      SetMenusExpanded(true);
      FShowAnimation = true;
      FExpandingMenu = true;
      TcxObjectLinkScope self(this);
      if (HandleAllocated()) DestroyHandle();
      if (!self.Alive()) return;
      // Show has to place the menu anew for its larger size, so it starts from the position kept
      // from the first showing. The mark is reset before Show because a state left at msPressed
      // would make the next press look like no change.
      SetBounds(FOnShowLeft, FOnShowTop, Width(), Height());
      FMarkState = msNone;
      Show();
      if (!self.Alive()) return;
      FExpandingMenu = false;
      return;
    }
    if (HandleAllocated()) {
      const TRect r = GetMarkRect();
      RECT rect{r.Left, r.Top, r.Right, r.Bottom};
      InvalidateRect(WindowHandle(), &rect, FALSE);
    }
  }
  if (manager->ShowFullMenusAfterDelay()) {
    // This runs even when the state did not change. ItemMouseMove comes here on every move while
    // the menu has a mark, so the cursor must rest on the mark for the full 900 or 1000 ms, and a
    // move elsewhere cancels a pending expansion.
    KillExpandTimer();
    const TPoint cursor = HandleAllocated() ? ScreenToClient(dxBarGetCursorPos()) : TPoint(-1, -1);
    if (AValue == msSelected && GetMarkRect().Contains(cursor) && dxBarSubMenuCanExpandByTimer(this, manager)) {
      IdxBarHintWindow* hint = dxBarHintWindow();
      StartExpandTimer(dxBarSubMenuExpandTimerID, hint && hint->IsScreenTipMode() ? 900 : 1000);
    }
  } else if (AValue == msSelected) {
    ActivateItemHint(true, cxLookUpResourceString(&dxSBAR_EXPAND), this);
  } else {
    ActivateItemHint(false, String(), this);
  }
}

void TdxBarSubMenuControl::ChangeSelectedItemControl(TdxBarItemControl* AValue) {
  TdxBarManager* manager = BarManager();
  if (GetMarkState() == msNone && AValue && dxBarSubMenuCanExpandByTimer(this, manager) && HasMark())
    StartExpandTimer(dxBarSubMenuSelectExpandTimerID, dxBarSubMenuExpandDelay);
  TcxObjectLinkScope self(this);
  // Only a selection made without the mouse scrolls the column. Scrolling for the mouse would pull
  // the item away from under the cursor.
  if (AValue && !AValue->SelectedByMouse()) MakeItemVisible(AValue);
  if (!self.Alive()) return;
  TCustomdxBarControl::ChangeSelectedItemControl(AValue);
}

void TdxBarSubMenuControl::ActivateItemByAccel(TdxBarItemControl* AControl, bool AShared) {
  TdxBarManager* manager = BarManager();
  TdxBarItemLink* link = dxBarControlLinkOrNil(AControl);
  // Accelerators reach the menu by key only.
  if (link && link->VisibleIndex() < 0 && manager && manager->GetPaintStyle() != bmsStandard) {
    // A hidden rarely used link shows first: the menu expands and the link's new control is the one to activate.
    // Showing again runs the menu's OnPopup, which may free the link's item (and the link with it).
    TcxObjectLinkScope self(this);
    TObjectWatch linkAlive(link);
    ChangeMarkState(msPressed);
    if (!self.Alive() || !linkAlive) return;
    AControl = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!AControl) return;
  }
  TCustomdxBarControl::ActivateItemByAccel(AControl, AShared);
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::WMKeyDown(TMessage& Message) {
  // False means that the menu was freed while waiting for the animation, so no member may be
  // touched after it. The mouse handlers below follow the same rule.
  if (!TerminateAnimation()) return;
  const Word key = static_cast<Word>(Message.WParam);
  const TShiftState held = KeyboardStateToShiftState();
  const bool ctrl = held.Contains(ssCtrl);
  const bool shift = held.Contains(ssShift);
  const bool alt = held.Contains(ssAlt);
  TcxObjectLinkScope self(this);
  if (HasMark() && !IsCustomizing()) {
    if (key == VK_DOWN && ctrl) {
      ChangeMarkState(msPressed);
      return;
    }
    // Plain Down or Tab on the last selectable link expands the menu, then sends the same key to
    // the new window, so that the selection can go on into the items that have just appeared. The
    // lParam of 1 is the repeat count.
    if ((key == VK_DOWN || key == VK_TAB) && !ctrl && !shift && !alt && FItemLinks && FSelectedLink &&
        FSelectedLink == FItemLinks->LastSelectableLink()) {
      ChangeMarkState(msPressed);
      if (self.Alive() && HandleAllocated()) SendMessageW(WindowHandle(), WM_KEYDOWN, key, 1);
      return;
    }
  }
  TCustomdxBarControl::WndProc(Message);
}

void TdxBarSubMenuControl::HandleBarKey(TWMKey& Message) {
  // A selected control in the parent bar is taken as the one that opened this menu. Without one,
  // Escape hides the menu directly and Left does nothing.
  TdxBarItemControl* parentSelected = FParentBar ? FParentBar->SelectedControl() : nullptr;
  TcxObjectLinkScope self(this);
  switch (Message.CharCode) {
    case VK_ESCAPE:
      if (parentSelected) {
        TCustomdxBarControl* parent = FParentBar;
        // The flag is set before closing because BecomeInactive may free this menu. For the same
        // reason the parent is held in a local and watched by its own scope.
        FClosedByEscape = true;
        TcxObjectLinkScope parentLink(parent);
        parentSelected->BecomeInactive(true);
        if (parentLink.Alive()) parent->SetIsDowned(false);
      } else {
        FClosedByEscape = true;
        Hide();
      }
      return;
    case VK_LEFT:
      if (parentSelected) {
        // In a nested menu Left closes just this level. Under a horizontal root bar it is passed
        // on to that bar, and under a vertical one it acts as Escape. Message belongs to the
        // caller, so its Result can still be written if the sent key frees the menu.
        if (FParentBar->Kind() == bkSubMenu) {
          parentSelected->BecomeInactive(true);
        } else if (TCustomdxBarControl* root = dxBarRootNonSubMenuControl(this)) {
          if (root->IsRealVertical()) {
            if (HandleAllocated()) Message.Result = SendMessageW(WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
          } else if (root->HandleAllocated()) {
            Message.Result = SendMessageW(root->WindowHandle(), WM_KEYDOWN, VK_LEFT, 0);
          }
        }
      }
      return;
    case VK_RIGHT:
      // Unlike Left, Right goes to the root bar from any depth of nesting.
      if (TCustomdxBarControl* root = dxBarRootNonSubMenuControl(this); root && root->HandleAllocated())
        Message.Result = SendMessageW(root->WindowHandle(), WM_KEYDOWN, VK_RIGHT, 0);
      return;
    default:
      TCustomdxBarControl::HandleBarKey(Message);
  }
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

bool TdxBarSubMenuControl::IsMouseInputBlocked(bool ACheckPosition) {
  return TCustomdxBarControl::IsMouseInputBlocked(ACheckPosition);
}

void TdxBarSubMenuControl::WMLButtonDown(TMessage& Message) {
  if (!TerminateAnimation()) return;
  // A running scroll timer means that the cursor is on a scroll button, so the press is swallowed.
  if (FScrollTimerID) return;
  // The coordinates are signed: while the mouse is captured, a point left of or above the client
  // area is negative.
  const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
  TcxObjectLinkScope self(this);
  if (HasMark() && GetMarkRect().Contains(p) && !IsCustomizing()) {
    // Hovering normally selects the mark beforehand, so one click expands. Otherwise the click
    // only selects it, and the item selection is dropped first because a selected, focused control
    // would turn msSelected into msNone.
    if (GetMarkState() == msSelected) {
      ChangeMarkState(msPressed);
      return;
    }
    ChangeSelectedItemControl(nullptr);
    if (self.Alive()) ChangeMarkState(msSelected);
    return;
  }
  TCustomdxBarControl::WndProc(Message);
}

void TdxBarSubMenuControl::ItemMouseDown(TMouseButton AButton, TShiftState AShift, TPoint APoint,
                                         TdxBarItemControl* AControl) {
  if (!TerminateAnimation()) return;
  // The press relies on the flag that UpdateDetachCaptionSelection keeps during mouse moves and
  // does not test the point again. DoDetach runs its own message loop and the menu may be gone
  // afterwards, so nothing follows it.
  if (AButton == mbLeft && FDetachCaptionSelected && IsDetachable()) {
    DoDetach();
    return;
  }
  TCustomdxBarControl::ItemMouseDown(AButton, AShift, APoint, AControl);
}

void TdxBarSubMenuControl::ItemMouseMove(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) {
  if (FAnimationThread) {
    if (IsMouseInputBlocked(true)) return;
    if (!TerminateAnimation()) return;
  }
  TcxObjectLinkScope self(this);
  // Windows also sends WM_MOUSEMOVE when the cursor has not moved, for example when a window
  // appears under it. Such a move must not start scrolling or hide a hint. With no stored
  // position, the move counts as real.
  const bool reallyMoved = !HasLastMousePos() || MovePointerPos() != LastMousePos();
  // On its way here the cursor may have selected another item of the parent bar, so the selection
  // is given back to the item that owns this menu.
  if (FParentBar && IsCursorOverWindow()) {
    if (TdxBarItemControl* owner = ParentItemControl(); owner && FParentBar->OwnsItemControl(owner))
      FParentBar->SelectItemControlNavigated(owner);
    if (!self.Alive()) return;
  }
  if (HasMark() && !IsCustomizing()) {
    ChangeMarkState(GetMarkRect().Contains(APoint) ? msSelected : msNone);
    if (!self.Alive()) return;
  }
  const bool overUpper = IsScrollButtonVisible(false) && GetScrollButtonRect(false).Contains(APoint);
  const bool overLower = IsScrollButtonVisible(true) && GetScrollButtonRect(true).Contains(APoint);
  if (overUpper || overLower) {
    if (reallyMoved && !FScrollTimerID) {
      TdxBarManager* manager = BarManager();
      // The manager's stored selection is cleared before the menu's own, so that it does not keep
      // pointing at a control that is about to lose the selection.
      if (manager && SelectedControl() && manager->SelectedItem() == SelectedControl()) manager->StoreSelectedItem(nullptr);
      ChangeSelectedItemControl(nullptr);
      if (!self.Alive()) return;
      if (HandleAllocated()) FScrollTimerID = SetTimer(WindowHandle(), dxBarSubMenuScrollTimerID, ScrollInterval(), nullptr);
    }
  } else {
    if (FScrollTimerID) {
      KillScrollTimer();
      ResetLastMousePos();
      if (HandleAllocated()) {
        RECT r{FItemsRect.Left, FItemsRect.Top, FItemsRect.Right, FItemsRect.Bottom};
        InvalidateRect(WindowHandle(), &r, FALSE);
      }
    }
    TCustomdxBarControl::ItemMouseMove(AShift, APoint, AControl);
    if (!self.Alive()) return;
    if (reallyMoved)
      if (TdxBarManager* manager = BarManager(); manager && !SelectedControl()) manager->HideHint();
  }
  UpdateDetachCaptionSelection(APoint);
}

void TdxBarSubMenuControl::BarMouseLeave() {
  TcxObjectLinkScope self(this);
  // The point lies far outside any caption, which deselects the detach caption through the usual
  // path.
  UpdateDetachCaptionSelection(TPoint(-10000, -10000));
  if (!self.Alive()) return;
  if ((IsScrollButtonVisible(false) || IsScrollButtonVisible(true)) && HandleAllocated()) Invalidate();
  TCustomdxBarControl::BarMouseLeave();
}

void TdxBarSubMenuControl::UpdateDetachCaptionSelection(const TPoint& AClientPoint) {
  if (!IsDetachable() || !HandleAllocated()) return;
  // The caption lies in the non-client area and its rectangle is in window coordinates, so the
  // client point is shifted by the left and top extents. With extents of 3 and 12, client point
  // (20, -8) becomes (23, 4).
  const TRect nc = GetNonClientExtents(true);
  const TPoint windowPoint(AClientPoint.X + nc.Left, AClientPoint.Y + nc.Top);
  const bool selected = DetachCaptionRect().Contains(windowPoint);
  if (selected == FDetachCaptionSelected) return;
  FDetachCaptionSelected = selected;
  // InvalidateRect reaches only the client area, so the caption is drawn at once through a window
  // DC, and only when its state has changed.
  HDC DC = GetWindowDC(WindowHandle());
  GetPainter()->SubMenuControlDrawDetachCaption(MenuFrame(), DC, DetachCaptionRect());
  ReleaseDC(WindowHandle(), DC);
  if (selected)
    ActivateItemHint(true, cxLookUpResourceString(&dxSBAR_DRAGTOMAKEMENUFLOAT), this);
  else if (!SelectedControl())
    ActivateItemHint(false, String(), this);
}

void TdxBarSubMenuControl::TrackDragPoint(TPoint APoint, bool& AAccept) {
  // The move is sent, not posted, so ItemMouseMove has already started or stopped the scroll timer
  // when the next line reads it.
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(APoint.X, APoint.Y));
  if (FScrollTimerID) AAccept = false;
}

// ---------------------------------------------------------------------------
// Detaching
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::DoDetach() {
  IdxBarSubMenuOwner* owner = SubMenuOwner();
  TdxBarItemControl* subItem = FSubItem;
  TCustomdxBarControl* parent = FParentBar;
  if (!owner || !subItem || !parent) return;
  // OnDetaching may free the sub item, and this menu with it, or the whole form.
  if (!CallUserCode({this, FItemLinks->Owner(), parent}, [&] { owner->FireMenuDetaching(); }) || !IsDetachable())
    return;
  TdxBar* bar = owner->GetMenuDetachingBar();
  if (!bar) return;
  TCustomdxBarControl* root = dxBarRootNonSubMenuControl(parent);
  // The menu may have been opened from within the very toolbar it would detach as. That bar cannot
  // be torn off from itself.
  if (root && bar->Control() && bar->Control()->BarControlObject() == root) return;
  TdxBarManager* manager = BarManager();
  // Values, not the painter: a change of look during the loop frees it.
  const int captionHalf = GetPainter()->BarCaptionAreaSize() / 2;
  TRect zone = DetachCaptionRect();
  const TRect window = dxBarGetWindowRect(WindowHandle());
  // Turns the caption into screen coordinates and widens it by 15 on each side. With the window at
  // (200, 100) and a caption of (3, 3, 120, 12), the zone is (188, 88, 335, 127).
  zone = TRect(window.Left + zone.Left - dxBarSubMenuDetachZoneIndent, window.Top + zone.Top - dxBarSubMenuDetachZoneIndent,
               window.Left + zone.Right + dxBarSubMenuDetachZoneIndent,
               window.Top + zone.Bottom + dxBarSubMenuDetachZoneIndent);
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  // Every way out of the loop is a break, so the matching SetMoving(false) at the end is reached.
  if (designer) designer->SetMoving(true);
  // The parent's window takes the capture because this menu's window goes as soon as the drag
  // begins. If another window takes the capture, the loop ends.
  const HWND capture = parent->WindowHandle();
  SetCapture(capture);
  // From here on the menu may be gone: only the parent, the sub item (through
  // the parent's links), the bar and the manager are used, each while it
  // survives what the loop dispatches (a timer may free the whole form).
  TcxObjectLinkScope subItemParent(parent);
  TObjectWatch barAlive(bar);
  TObjectWatch managerAlive(manager);
  // The sub item is a bare pointer, so the parent, once known to be alive, is asked whether it
  // still owns it before each use.
  auto subItemAlive = [&] { return subItemParent.Alive() && parent->OwnsItemControl(subItem); };
  bool dragged = false, dropped = false;
  TPoint last = dxBarGetCursorPos();
  MSG msg{};
  while (barAlive && GetCapture() == capture) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (!got) {
      // GetMessageW answers 0 for WM_QUIT, which is posted again so that the outer message loop
      // sees it too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (ServeSynchronizeWakeUp(msg)) continue;
    // Keys do not reach any window during the drag. Escape hides the bar, if it is out, and opens
    // the menu again.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        if (dragged) bar->SetVisible(false);
        if (subItemAlive()) subItem->BecomeActive(true, false);
        break;
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      dropped = true;
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      const TPoint p = dxBarGetCursorPos();
      if (p == last) continue;
      last = p;
      if (!dragged) {
        if (zone.Contains(p)) continue;
        dragged = true;
        if (subItemAlive()) subItem->BecomeInactive(true);
        // A docked bar is hidden before it is made floating, which also leads it into the next
        // branch, where it gets its position before it shows.
        if (barAlive && bar->DockingStyle() != dsNone) {
          bar->SetVisible(false);
          if (barAlive) bar->SetDockingStyle(dsNone);
        }
        if (barAlive && !bar->Visible()) {
          // With the cursor at (500, 300) and captionHalf 9, the bar first appears at (400, 291).
          bar->SetFloatLeft(p.X - 100);
          bar->SetFloatTop(p.Y - captionHalf);
          bar->SetVisible(true);
        }
        // The bar follows the cursor from the next move on.
        continue;
      } else if (zone.Contains(p)) {
        // Coming back into the zone undoes the tear-off and reopens the menu. Clearing dragged
        // keeps the code after the loop from treating this as a drop or a cancelled drag.
        bar->SetVisible(false);
        dragged = false;
        if (subItemAlive()) subItem->BecomeActive(true, true);
        break;
      }
      if (IdxBarControl* control = bar->Control(); control && control->BarWindow()) {
        const TRect r = dxBarGetWindowRect(control->BarWindow());
        // The bar is centred on the cursor horizontally: 240 wide with the cursor at X 500, its
        // left edge goes to 380.
        SetWindowPos(control->BarWindow(), nullptr, p.X - r.Width() / 2, p.Y - captionHalf, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (GetCapture() == capture) ReleaseCapture();
  // A release outside the zone keeps the bar and closes the open menus. Any other end with the bar
  // still out, such as lost capture or WM_QUIT, hides it.
  if (dragged) {
    if (dropped) {
      if (managerAlive) manager->HideAll();
    } else if (barAlive) {
      bar->SetVisible(false);
    }
  }
  if (designer) designer->SetMoving(false);
}
