/*
 * A list box that lives inside a container, or stands alone, and shows painted scroll bars in
 * place of its native ones. Input is shared with the container, with coordinates moved by Left and
 * Top; handlers there may free the list box, so a TObjectWatch guards what follows such calls.
 * WndProc lets a message take effect, then has the painted bars copy place, state and range from
 * the native ones, which stay the source of truth. Scrolling a painted bar goes the other way: the
 * list box is scrolled, and the bar mostly reads its position back. Typed characters feed a prefix
 * search that selects the matching item.
 */
#include "foundation/cxContainerListBox.h"

#include "foundation/cxContainerInternal.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Menus.h"
#include "platform/gui/OwnerDrawState.h"

#include <algorithm>

namespace {

using cxcontainer::TFlagScope;

// A bar that was freed is null here and counts as not showing.
bool IsBarShowing(TcxScrollBar* ABar) { return ABar && ABar->Visible(); }

// Messages after which the painted bars follow the native ones.
bool ChangesScrollBars(const TMessage& Message) {
  // Switching redraw off changes nothing to mirror, and the bars are locked meanwhile. Switching
  // it on again brings them up to date with all that happened in between.
  switch (Message.Msg) {
    case WM_SETREDRAW:
      return Message.WParam != 0;
    case WM_WINDOWPOSCHANGED: case WM_HSCROLL: case WM_VSCROLL: case LB_ADDSTRING: case LB_INSERTSTRING:
    case LB_DELETESTRING: case LB_RESETCONTENT: case LB_SETCURSEL: case LB_SETHORIZONTALEXTENT:
    case LB_SETTOPINDEX: case LB_SETCARETINDEX: case WM_MOUSEWHEEL: case CM_WININICHANGE:
      return true;
  }
  return false;
}

}  // namespace

BEGIN_CLASS(TcxCustomInnerListBox, TListBox, (ConstructWith<TcxCustomInnerListBox, TComponent>))
  b.Message<&TcxCustomInnerListBox::WMGetDlgCode>(WM_GETDLGCODE);
  b.Message<&TcxCustomInnerListBox::WMSetFocus>(WM_SETFOCUS);
  b.Message<&TcxCustomInnerListBox::WMKillFocus>(WM_KILLFOCUS);
  b.Message<&TcxCustomInnerListBox::WMNCPaint>(WM_NCPAINT);
  b.Message<&TcxCustomInnerListBox::WMPrint>(WM_PRINT);
  b.Message<&TcxCustomInnerListBox::CMMouseLeave>(CM_MOUSELEAVE);
  b.Message<&TcxCustomInnerListBox::CNDrawItem>(CN_DRAWITEM);
END_CLASS

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* AOwner) : TListBox(AOwner) {
  // The look and feel must exist before makeBar runs, since each bar takes it as its master.
  FCanvas = Make<TcxCanvas>(Canvas());
  FLookAndFeel = Make<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TcxCustomInnerListBox::LookAndFeelChanged>(this);
  auto makeBar = [this](TScrollBarKind AKind) {
    TcxScrollBar* bar = Make<TcxScrollBar>(this);
    // Makes a bar report its destruction to Notification, which clears the pointer to it.
    bar->FreeNotification(this);
    bar->SetKind(AKind);
    bar->SetSmallChange(1);
    // A bar stays hidden until PlaceScrollBar finds its native counterpart on screen.
    bar->SetVisible(false);
    bar->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel);
    return bar;
  };
  FHScrollBar = makeBar(sbHorizontal);
  FHScrollBar->OnScroll = TScrollEvent::Bind<&TcxCustomInnerListBox::HScrollHandler>(this);
  FVScrollBar = makeBar(sbVertical);
  FVScrollBar->OnScroll = TScrollEvent::Bind<&TcxCustomInnerListBox::VScrollHandler>(this);
  SetBorderStyle(bsNone);
  controlStyle_ -= csOpaque;
  controlStyle_ += csDoubleClicks;
  SetParentColor(false);
  SetParentFont(true);
}

TcxCustomInnerListBox::~TcxCustomInnerListBox() {
  // Bars on a parent go with the list box's owned components; the others now.
  if (FHScrollBar && !FHScrollBar->Parent()) FreeAndNil(FHScrollBar);
  if (FVScrollBar && !FVScrollBar->Parent()) FreeAndNil(FVScrollBar);
  // Detached first, so that freeing the look and feel cannot call back into a list box being
  // destroyed.
  if (FLookAndFeel) FLookAndFeel->OnChanged = nullptr;
  FreeAndNil(FLookAndFeel);
  FreeAndNil(FCanvas);
}

// Runs for other components too, hence the comparison. The code that uses the bars tests for null,
// so the list box goes on working after one is freed.
void TcxCustomInnerListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TListBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
}

void TcxCustomInnerListBox::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { RedrawIfHandleAllocated(); }

void TcxCustomInnerListBox::RedrawIfHandleAllocated() {
  if (HandleAllocated()) Invalidate();
}

void TcxCustomInnerListBox::DestroyWnd() {
  // The redraw lock belongs to the window. Left set, it would keep the bars of a newly created
  // window from being placed, as that window starts with redraw on and gets no message to clear
  // the flag.
  FIsRedrawLocked = false;
  TListBox::DestroyWnd();
}

// An item counts as visible when at least one of its corners lies in the list box, so a partly
// shown one does too. In a box 100 wide and 50 high, an item from (0, 45) to (100, 60) is visible
// by its corner (0, 45). The 1 is taken off because right and bottom lie just outside the
// rectangle.
bool TcxCustomInnerListBox::ItemVisible(int Index) {
  const TRect r = ItemRect(Index);
  const TRect client(0, 0, Width(), Height());
  return client.Contains(TPoint(r.Left, r.Top)) || client.Contains(TPoint(r.Right - 1, r.Top)) ||
         client.Contains(TPoint(r.Left, r.Bottom - 1)) || client.Contains(TPoint(r.Right - 1, r.Bottom - 1));
}

TPopupMenu* TcxCustomInnerListBox::PopupMenu() { return FContainer ? FContainer->PopupMenu() : TListBox::PopupMenu(); }

// ---- input passed on to the container

void TcxCustomInnerListBox::DragDrop(TObject* Source, int X, int Y) {
  // The container takes the drop instead of the list box, in its own coordinates: with the list
  // box at Left 2, a drop at X 10 arrives as 12.
  if (FContainer)
    static_cast<TControl*>(FContainer)->DragDrop(Source, X + Left(), Y + Top());
  else
    TListBox::DragDrop(Source, X, Y);
}

void TcxCustomInnerListBox::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (FContainer)
    static_cast<TControl*>(FContainer)->DragOver(Source, X + Left(), Y + Top(), State, Accept);
  else
    TListBox::DragOver(Source, X, Y, State, Accept);
}

// The container sees the key first. If it sets Key to 0 or its handler frees the list box, the key
// ends there.
void TcxCustomInnerListBox::KeyDown(Word& Key, TShiftState Shift) {
  TObjectWatch guard(this);
  if (FContainer) static_cast<TWinControl*>(FContainer)->KeyDown(Key, Shift);
  if (guard.Alive() && Key != 0) TListBox::KeyDown(Key, Shift);
}

void TcxCustomInnerListBox::KeyPress(Char& Key) {
  TObjectWatch guard(this);
  if (FContainer) {
    // Within a container, Tab is dropped here and reaches neither the container's handler nor the
    // list box's.
    if (Key == VK_TAB) Key = 0;
    if (Key != 0) static_cast<TWinControl*>(FContainer)->KeyPress(Key);
    if (!guard.Alive()) return;
    // Enter has been offered to the container by now and goes no further, so the list box's own
    // key handler does not see it.
    if (Key == VK_RETURN) Key = 0;
  }
  if (Key == 0) return;
  // OnKeyPress, then our own search instead of the platform list's.
  TWinControl::KeyPress(Key);
  if (guard.Alive() && Key != 0) ProcessAutoCompleteKey(Key);
}

void TcxCustomInnerListBox::KeyUp(Word& Key, TShiftState Shift) {
  TObjectWatch guard(this);
  if (FContainer) {
    if (Key == VK_TAB) Key = 0;
    if (Key != 0) static_cast<TWinControl*>(FContainer)->KeyUp(Key, Shift);
  }
  if (guard.Alive() && Key != 0) TListBox::KeyUp(Key, Shift);
}

// The list box handles the press first, so its selection is already up to date when the
// container's handler runs.
void TcxCustomInnerListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TListBox::MouseDown(Button, Shift, X, Y);
  if (!guard.Alive() || !FContainer) return;
  // Kept in a local because the container's handler may free the list box while the container
  // lives on; the member could not be read then.
  TcxContainer* container = FContainer;
  // Up just while the container handles the press, so that it can tell a press passed on by its
  // inner control from one of its own. It is lowered on an exception too.
  container->SetInnerControlMouseDown(true);
  TObjectWatch containerGuard(container);
  try {
    static_cast<TControl*>(container)->MouseDown(Button, Shift, X + Left(), Y + Top());
  } catch (...) {
    if (containerGuard.Alive()) container->SetInnerControlMouseDown(false);
    throw;
  }
  if (containerGuard.Alive()) container->SetInnerControlMouseDown(false);
}

void TcxCustomInnerListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TListBox::MouseMove(Shift, X, Y);
  if (guard.Alive() && FContainer) static_cast<TControl*>(FContainer)->MouseMove(Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TListBox::MouseUp(Button, Shift, X, Y);
  if (guard.Alive() && FContainer) static_cast<TControl*>(FContainer)->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::Click() {
  TObjectWatch guard(this);
  TListBox::Click();
  if (!guard.Alive()) return;
  // Selecting an item may have scrolled the list, so the vertical bar is set to the new top item.
  if (FVScrollBar) FVScrollBar->SetPosition(TopIndex());
  if (FContainer) FContainer->Click();
}

void TcxCustomInnerListBox::DblClick() {
  TObjectWatch guard(this);
  TListBox::DblClick();
  if (guard.Alive() && FContainer) FContainer->DblClick();
}

bool TcxCustomInnerListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (!FContainer) return TListBox::DoMouseWheel(Shift, WheelDelta, MousePos);
  // The container's OnMouseWheel may free this list box and leave the wheel
  // unhandled: the wheel is then taken, and nothing of the list box is read.
  TObjectWatch guard(this);
  if (static_cast<TControl*>(FContainer)->DoMouseWheel(Shift, WheelDelta, MousePos) || !guard.Alive()) return true;
  return TListBox::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TcxCustomInnerListBox::WMSetFocus(TWMSetFocus& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TcxCustomInnerListBox::StaticClass(), &Message);
  if (!guard.Alive() || !FContainer || FContainer->IsDestroying() || ComponentState().Contains(csDestroying)) return;
  // FocusedWnd is the window that lost the focus. When that is the container itself, the focus has
  // merely moved inward and nothing is reported.
  if (FContainer->HandleAllocated() && Message.FocusedWnd == FContainer->WindowHandle()) return;
  FContainer->FocusChanged();
}

void TcxCustomInnerListBox::WMKillFocus(TWMKillFocus& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TcxCustomInnerListBox::StaticClass(), &Message);
  if (!guard.Alive() || !FContainer || FContainer->IsDestroying() || ComponentState().Contains(csDestroying)) return;
  FContainer->FocusChanged();
}

void TcxCustomInnerListBox::WMGetDlgCode(TWMGetDlgCode& Message) {
  DispatchInherited(TcxCustomInnerListBox::StaticClass(), &Message);
  if (!FContainer) return;
  // Character input is asked for in any case, Tab just while Ctrl is up (GetKeyState is negative
  // for a key held down). Ctrl+Tab is thus not claimed here.
  Message.Result |= DLGC_WANTCHARS;
  if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
}

void TcxCustomInnerListBox::CMMouseLeave(TCMMouseEnterLeave& Message) {
  // The container hears of it first, and its OnMouseLeave may free it, this
  // list box with it.
  TObjectWatch guard(this);
  DispatchInherited(TcxCustomInnerListBox::StaticClass(), &Message);
  // The pointer may have left the container along with the list box, so its hot state is worked
  // out again.
  if (guard.Alive() && FContainer) FContainer->ShortRefreshContainer(true);
}

void TcxCustomInnerListBox::DefaultHandler(void* Message) {
  // The container may answer the message in place of the system list box; true means it is done
  // with.
  if (FContainer && FContainer->InnerControlDefaultHandler(*static_cast<TMessage*>(Message))) return;
  TListBox::DefaultHandler(Message);
}

// With automatic dragging the container drags; the list box's own drag is off
// meanwhile.
void TcxCustomInnerListBox::HandleAutomaticDragClick(TMessage& Message) {
  TObjectWatch guard(this);
  TcxContainer* container = FContainer;
  TObjectWatch containerGuard(container);
  const bool shift = (Message.WParam & MK_SHIFT) != 0, ctrl = (Message.WParam & MK_CONTROL) != 0;
  // The halves of LParam are signed: a coordinate of -5 arrives as 65531 and must be cast to short
  // to be -5 again.
  const TPoint point(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
  // Must precede TListBox::WndProc below, which would otherwise start the list box's own drag on
  // this click.
  SetDragMode(dmManual);
  auto restore = [&] {
    if (guard.Alive()) SetDragMode(dmAutomatic);
  };
  try {
    // Pressing on an item that is already selected drags the whole selection. With items 2, 3 and
    // 4 selected, a plain click on 3 would reduce the selection to 3 if the list saw it. Shift
    // without Ctrl is left out, as it extends a range.
    if (MultiSelect() && (!shift || ctrl)) {
      const int item = ItemAtPos(point, true);
      if (item >= 0 && GetSelected(item)) {
        // The selection stays: the list never sees this click.
        container->BeginDrag(false);
        restore();
        return;
      }
    }
    // Here the click selects in the normal way first. A drag follows unless Ctrl or Shift is
    // changing a multiple selection.
    TListBox::WndProc(Message);
    // The click's handlers may have freed the list box or its container: no drag then.
    if (guard.Alive() && containerGuard.Alive() && !(MultiSelect() && (ctrl || shift))) container->BeginDrag(false);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TcxCustomInnerListBox::WndProc(TMessage& Message) {
  if (FContainer && FContainer->InnerControlMenuHandler(Message)) return;
  // Noted before the message is handled, so the lock is already lifted when the bars are updated
  // further down.
  if (Message.Msg == WM_SETREDRAW) FIsRedrawLocked = Message.WParam == 0;
  TObjectWatch guard(this);
  if (Message.Msg == WM_LBUTTONDOWN && FContainer && DragMode() == dmAutomatic &&
      !ComponentState().Contains(csDesigning)) {
    HandleAutomaticDragClick(Message);
  } else {
    TListBox::WndProc(Message);
  }
  if (!guard.Alive()) return;
  // Placing the bars can itself cause WM_NCCALCSIZE; the flag, set during the placement, keeps
  // that from starting another one.
  if (Message.Msg == WM_NCCALCSIZE && !FScrollBarsCalculating) {
    SetExternalScrollBarsParameters();
  } else if (ChangesScrollBars(Message)) {
    SetExternalScrollBarsParameters();
    if (Message.Msg == WM_WINDOWPOSCHANGED && HandleAllocated() && IsBarShowing(FHScrollBar) &&
        IsBarShowing(FVScrollBar)) {
      // WM_NCPAINT expects a region in screen coordinates, while the corner is relative to the
      // list box. A corner from (83, 83) to (100, 100) in a window at (200, 300) gives (283, 383)
      // to (300, 400).
      TRect corner = SizeGripCorner();
      RECT window{};
      GetWindowRect(WindowHandle(), &window);
      if (HRGN region = GdiCreateRectRgn(corner.Left + window.left, corner.Top + window.top,
                                         corner.Right + window.left, corner.Bottom + window.top)) {
        // SendMessageW returns after the painting is done, so the region can be deleted right
        // after it.
        SendMessageW(WindowHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
        GdiDeleteObject(region);
      }
    }
  }
}

// ---- painted scroll bars

void TcxCustomInnerListBox::PlaceScrollBar(TcxScrollBar* ABar, LONG AObjectId, int ABarKind) {
  if (!ABar) return;
  SCROLLBARINFO info{};
  bool show = false;
  TRect bounds;
  // Without a parent, a window or a native bar on screen, show stays false and the painted bar is
  // hidden below.
  if (Parent() && HandleAllocated() && cxQueryScrollBarInfo(WindowHandle(), AObjectId, info) &&
      (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0) {
    ABar->SetEnabled((info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0 && ABar->Parent() && ABar->Parent()->Enabled());
    // The native bar is given in screen coordinates. The painted one is a sibling of the list box,
    // so it needs those of the parent.
    const TPoint topLeft = Parent()->ScreenToClient(TPoint(info.rcScrollBar.left, info.rcScrollBar.top));
    const int w = info.rcScrollBar.right - info.rcScrollBar.left, h = info.rcScrollBar.bottom - info.rcScrollBar.top;
    // A rectangle that starts outside the parent or is larger than the list box is not used, and
    // the bar is hidden.
    show = !(topLeft.X < 0 || topLeft.Y < 0 || w > Width() || h > Height());
    if (show) bounds = TRect(topLeft.X, topLeft.Y, topLeft.X + w, topLeft.Y + h);
  }
  if (show) {
    if (ABar->Parent() != Parent()) {
      // If the change of parent sends the list box a message that would place the bars, the raised
      // count makes that nested call return at once.
      ++FScrollBarsLockCount;
      try {
        ABar->SetParent(Parent());
      } catch (...) {
        --FScrollBarsLockCount;
        throw;
      }
      --FScrollBarsLockCount;
    }
    ABar->SetCtl3D(false);
    ABar->SetBoundsRect(bounds);
    // The painted bar must lie above the list box to cover the native one.
    ABar->BringToFront();
  } else {
    ABar->SetBoundsRect(TRect());
  }
  ABar->SetVisible(show);
  if (!show) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(WindowHandle(), ABarKind, &si)) return;
  // The page is held between 0 and the maximum: with nMax 9 and nPage 12 it becomes 9.
  const int page = std::max(0, std::min(static_cast<int>(si.nPage), si.nMax));
  // The bar's own order: minimum, maximum, position, page.
  ABar->SetScrollParams(si.nMin, si.nMax, si.nPos, page, true);
}

void TcxCustomInnerListBox::SetExternalScrollBarsParameters() {
  // While redraw is off the bars keep their last state; the WM_SETREDRAW that ends the lock leads
  // back here.
  if (ComponentState().Contains(csDestroying) || FScrollBarsLockCount > 0 || !cxCanQueryScrollBarInfo() ||
      FIsRedrawLocked)
    return;
  TFlagScope calculating(FScrollBarsCalculating, true, this);
  PlaceScrollBar(FHScrollBar, OBJID_HSCROLL, SB_HORZ);
  PlaceScrollBar(FVScrollBar, OBJID_VSCROLL, SB_VERT);
}

void TcxCustomInnerListBox::HScrollHandler(TObject*, TScrollCode ScrollCode, int& ScrollPos) {
  if (!FHScrollBar || !FHScrollBar->HandleAllocated() || !HandleAllocated()) return;
  // The system list box follows a thumb being dragged from its own native bar's track
  // position, which the painted bar never moves: the thumb dragged here is given as a
  // position, which the list box takes from the message.
  const WORD code = ScrollCode == scTrack ? SB_THUMBPOSITION : static_cast<WORD>(ScrollCode);
  // Calls the system list box directly, past WndProc, so the usual update of the bars does not
  // follow and the position is read back by hand. The cast above relies on the scroll codes having
  // the same numbers as the SB_ codes.
  CallWindowProcW(DefWndProc(), WindowHandle(), WM_HSCROLL, MAKEWPARAM(code, ScrollPos),
                  reinterpret_cast<LPARAM>(FHScrollBar->WindowHandle()));
  FHScrollBar->SetPosition(GetScrollPos(WindowHandle(), SB_HORZ));
}

void TcxCustomInnerListBox::VScrollHandler(TObject*, TScrollCode ScrollCode, int& ScrollPos) {
  if (!FVScrollBar || !FVScrollBar->HandleAllocated() || !HandleAllocated()) return;
  switch (ScrollCode) {
    case scLineUp:
    case scLineDown:
      SetTopIndex(ScrollPos);
      break;
    // SetTopIndex stops at the last full page, so the position is read back. With 10 items and 4
    // showing, a thumb at 9 ends at 6.
    case scPosition:
    case scTrack:
      SetTopIndex(ScrollPos);
      FVScrollBar->SetPosition(GetScrollPos(WindowHandle(), SB_VERT));
      break;
    default:
      CallWindowProcW(DefWndProc(), WindowHandle(), WM_VSCROLL, MAKEWPARAM(ScrollCode, ScrollPos),
                      reinterpret_cast<LPARAM>(FVScrollBar->WindowHandle()));
      FVScrollBar->SetPosition(GetScrollPos(WindowHandle(), SB_VERT));
      break;
  }
}

TRect TcxCustomInnerListBox::SizeGripCorner() {
  if (!FContainer || !cxCanQueryScrollBarInfo() || !IsBarShowing(FHScrollBar) || !IsBarShowing(FVScrollBar))
    return TRect();
  // The bars are placed in the parent's coordinates, the corner is relative to the list box. With
  // the list box at (2, 2), a vertical bar at Left 85 and a horizontal one at Top 85, both 17
  // thick, it runs from (83, 83) to (100, 100).
  const int left = FVScrollBar->Left() - Left(), top = FHScrollBar->Top() - Top();
  return TRect(left, top, left + FVScrollBar->Width(), top + FHScrollBar->Height());
}

void TcxCustomInnerListBox::FillSizeGripCorner() {
  const TRect corner = SizeGripCorner();
  // The corner is empty without a container, so FContainer is set whenever the fill is reached.
  if (!corner.IsEmpty()) cxFillSizeGripCorner(FContainer, corner);
}

void TcxCustomInnerListBox::WMNCPaint(TMessage& Message) {
  DispatchInherited(TcxCustomInnerListBox::StaticClass(), &Message);
  // Filled after the inherited painting, which would otherwise cover it.
  FillSizeGripCorner();
}

void TcxCustomInnerListBox::WMPrint(TWMPrint& Message) {
  if (Message.Flags & PRF_NONCLIENT) {
    // With the flag removed, the inherited handler leaves out the non-client area and with it the
    // native bars.
    Message.Flags &= ~PRF_NONCLIENT;
    FillSizeGripCorner();
  }
  DispatchInherited(TcxCustomInnerListBox::StaticClass(), &Message);
}

// Owner-drawn items: the focus rectangle only over the default drawing (an
// OnDrawItem handler draws its own).
void TcxCustomInnerListBox::CNDrawItem(TWMDrawItem& Message) {
  const DRAWITEMSTRUCT& dis = *Message.DrawItemStruct;
  Message.Result = TRUE;
  auto* canvas = static_cast<TControlCanvas*>(Canvas());
  const TOwnerDrawState state = OwnerDrawStateFromFlags(dis.itemState);
  const int index = static_cast<int>(dis.itemID);
  const TRect rect(dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
  // The canvas gives up any handle of its own before it borrows the one of this message.
  canvas->FreeHandle();
  canvas->SetHandle(dis.hDC);
  auto release = [&] { canvas->SetHandle(nullptr); };
  TObjectWatch guard(this);
  try {
    // Font and brush are set afresh for each item, because the highlight colours of a selected one
    // would otherwise carry over to the next.
    canvas->SetFont(Font());
    canvas->SetBrush(Brush());
    if (index >= 0 && state.Contains(odSelected)) {
      canvas->Brush()->SetColor(clHighlight);
      canvas->Font()->SetColor(clHighlightText);
    }
    // An empty list sends an item number of -1, for instance to show the focus; its area is just
    // filled.
    if (index < 0)
      canvas->FillRect(rect);
    else if (!CallUserCode({this}, [&] { DrawItem(index, rect, state); }))
      return;   // OnDrawItem freed the list box, its canvas with it
    // DrawFocusRect inverts pixels, so a second call over a handler's own rectangle would erase
    // it.
    if (state.Contains(odFocused) && IsDefaultItemDrawing()) DrawFocusRect(dis.hDC, &dis.rcItem);
  } catch (...) {
    if (guard.Alive()) release();
    throw;
  }
  // The device context is valid for this message alone, so the canvas must let go of it.
  release();
}

// ---- incremental search

void TcxCustomInnerListBox::ProcessAutoCompleteKey(Char& Key) {
  if (!AutoComplete()) return;
  const DWORD now = CurrentTickCount();
  // A pause as long as the delay starts a new search. The unsigned difference survives the wrap of
  // the tick counter: from 0xFFFFFFF0 to 0x10 it is 32 milliseconds.
  if (now - FPrevKeyPressTime >= static_cast<DWORD>(AutoCompleteDelay())) FAutoCompleteFilter.clear();
  FPrevKeyPressTime = now;
  if (Key == VK_BACK) {
    if (!FAutoCompleteFilter.empty()) {
      FAutoCompleteFilter.pop_back();
      // A surrogate pair is one character.
      if (!FAutoCompleteFilter.empty() && IsHighSurrogate(FAutoCompleteFilter.back()))
        FAutoCompleteFilter.pop_back();
    }
  } else if (Key < L' ') {
    // Enter, Esc and the other control characters are no part of an item's text.
    return;
  } else {
    // A Unicode window receives UTF-16 units: the only character that spans
    // two messages is a surrogate pair, whose second half is taken with it.
    FAutoCompleteFilter += Key;
    MSG next;
    // The next character is looked at without being removed, so one that is no second half stays
    // in the queue as a key press of its own.
    if (IsHighSurrogate(Key) && HandleAllocated() &&
        PeekMessageW(&next, WindowHandle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
        IsLowSurrogate(static_cast<Char>(next.wParam))) {
      PeekMessageW(&next, WindowHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
      FAutoCompleteFilter += static_cast<Char>(next.wParam);
    }
  }
  // Reached by Backspace once nothing is left to search for: the first item is chosen.
  if (FAutoCompleteFilter.empty()) {
    SetItemIndex(0);
    Click();
    return;
  }
  if (!HandleAllocated()) return;
  // Finds the first item that begins with the filter, ignoring case; -1 makes the search start at
  // the top of the list.
  const LRESULT found = SendMessageW(WindowHandle(), LB_FINDSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(FAutoCompleteFilter.c_str()));
  // Without a match the selection stays as it was, but the filter keeps the character. Further
  // typing finds nothing until Backspace removes it or the delay runs out.
  if (found != LB_ERR) {
    TObjectWatch guard(this);
    // The old selection is cleared first, so that the match ends up as the one selected item.
    if (MultiSelect()) {
      ClearSelection();
      SendMessageW(WindowHandle(), LB_SELITEMRANGE, TRUE, MAKELPARAM(found, found));
    }
    SetItemIndex(static_cast<int>(found));
    Click();
    if (!guard.Alive()) return;
  }
  // A typed character counts as used whether or not it matched, so nothing after this acts on it
  // again. Backspace is passed on.
  if (Key != VK_BACK && Key != VK_RETURN && Key != VK_ESCAPE) Key = 0;
}
