// Drag and drop between controls: the drag objects, the drag loop driven by
// a hidden capture window, and the CM_DRAG protocol with the targets.
#include "platform/gui/Controls.h"

#include "platform/gui/ControlsInternal.h"
#include "platform/gui/ImgList.h"

#include <cstdlib>

#include <windowsx.h>

using namespace controlsdetail;

namespace {

constexpr const Char* kCaptureClass = L"PlatformDragCapture";

// The state of the one drag that can run at a time. BeginDrag sets control first and object later,
// through DragInit; a set object means that the drag is running. DragTo follows the mouse, and
// FinishDrag clears both. Handlers called in between may end the drag, so code that goes on after
// a call compares object with the pointer it started with.
struct DragState {
  TDragObject* object = nullptr;
  TControl* control = nullptr;     // the dragged control (BeginDrag)
  // Whether FinishDrag frees object, taken from its AutoFree() when the drag starts.
  bool autoFree = false;
  HWND capture = nullptr;
  TPoint startPos;
  int threshold = 5;
  bool active = false;             // the mouse left the threshold
  bool lastAccepted = false;
  bool releasing = false;          // our own ReleaseCapture
  bool imageShown = false;
  // The cursor from before the drag, put back at its end.
  HCURSOR saveCursor = nullptr;
  bool classRegistered = false;
};

DragState& Drag() {
  static DragState s;
  return s;
}

HCURSOR DragCursorHandle(TCursor cursor) {
  // An installed hook decides alone. Without one only the standard cursors are known, so others,
  // crDrag among them, show as the arrow; crNone gives null, which hides the cursor.
  if (ControlsHooks().CursorHandle) return ControlsHooks().CursorHandle(cursor);
  switch (cursor) {
    case crNoDrop:
    case crNo: return LoadCursorW(nullptr, IDC_NO);
    case crNone: return nullptr;
    case crDefault:
    case crArrow: return LoadCursorW(nullptr, IDC_ARROW);
    default: return LoadCursorW(nullptr, IDC_ARROW);
  }
}

void DragDone(bool drop);
void DragTo(TPoint pos);

LRESULT CALLBACK CaptureWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DragState& d = Drag();
  // Messages sent while the window is being created or destroyed arrive when capture does not hold
  // it, and they go to the default procedure. Creation depends on this, since WM_NCCREATE must not
  // be answered with zero.
  if (d.object && wnd == d.capture) {
    TMessage m{msg, wParam, lParam, 0};
    GuardCallback([&] { d.object->WndProc(m); });
    // m lives in this frame, so the result can be read even when the message ended the drag and
    // freed the object.
    return m.Result;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

HWND CreateCaptureWindow() {
  DragState& d = Drag();
  HINSTANCE inst = GetModuleHandleW(nullptr);
  if (!d.classRegistered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CaptureWndProc;
    wc.hInstance = inst;
    wc.lpszClassName = kCaptureClass;
    // A class that exists already is accepted, and the flag keeps later drags from registering it
    // again.
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
    d.classRegistered = true;
  }
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, kCaptureClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst,
                           nullptr);
  if (!w) RaiseLastOSError();
  return w;
}

void DestroyCaptureWindow() {
  DragState& d = Drag();
  if (!d.capture) return;
  HWND w = d.capture;
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns. The flag keeps WndProc from taking
  // that for a cancelled drag.
  d.releasing = true;
  if (GetCapture() == w) ReleaseCapture();
  d.releasing = false;
  // Cleared before DestroyWindow, so that the window's last messages no longer reach the drag
  // object.
  d.capture = nullptr;
  DestroyWindow(w);
}

LRESULT DragMessage(TControl* target, TDragMessage msg, TPoint pos) {
  DragState& d = Drag();
  // The record is on the stack, so a target may use it only while it handles the message. What
  // Perform returns is the target's answer: for a move or a leave, nonzero means accepted.
  TDragRec rec;
  rec.Pos = pos;
  rec.Source = d.object;
  rec.Target = target;
  return target->Perform(CM_DRAG, static_cast<WPARAM>(msg), reinterpret_cast<LPARAM>(&rec));
}

// Falls back to the screen position when the control cannot convert it, so that a drag does not
// break off over such a target.
TPoint TargetPos(TControl* target, TPoint screen) {
  try {
    return target->ScreenToClient(screen);
  } catch (const Exception&) {
    return screen;
  }
}

void DragTo(TPoint pos) {
  DragState& d = Drag();
  if (!d.object) return;
  if (!d.active) {
    // Both distances must stay below the threshold for the drag to keep waiting. With a start at
    // (100,100) and a threshold of 5, (104,96) is still a click and (105,100) starts the drag. A
    // threshold of 0 starts it at the first move.
    if (std::abs(d.startPos.X - pos.X) < d.threshold && std::abs(d.startPos.Y - pos.Y) < d.threshold) return;
    d.active = true;
    if (TDragImageList* images = d.object->GetDragImages()) {
      images->BeginDrag(GetDesktopWindow(), pos.X, pos.Y);
      d.imageShown = true;
    }
  }
  TDragObject* obj = d.object;
  TControl* target = FindDragTarget(pos, false);
  // On a change of target the old one hears dmDragLeave before the new one hears dmDragEnter.
  // DragTarget is cleared before the leave message, so code run from its handler does not find the
  // old target there.
  if (target != obj->DragTarget) {
    if (TControl* old = obj->DragTarget) {
      obj->DragTarget = nullptr;
      DragMessage(old, dmDragLeave, pos);
      // The handler may have ended the drag and freed obj, so only the pointer is compared and obj
      // is not read.
      if (d.object != obj) return;
    }
    obj->DragTarget = target;
    obj->DragPos = pos;
    if (target) {
      obj->DragTargetPos = TargetPos(target, pos);
      DragMessage(target, dmDragEnter, pos);
      if (d.object != obj) return;
    }
  }
  obj->DragPos = pos;
  // Read again, because DragControlDestroying clears DragTarget when the enter handler frees the
  // target.
  target = obj->DragTarget;
  bool accepted = false;
  if (target) {
    obj->DragTargetPos = TargetPos(target, pos);
    accepted = DragMessage(target, dmDragMove, pos) != 0;
    if (d.object != obj) return;
  }
  d.lastAccepted = accepted;
  if (TDragImageList* images = obj->GetDragImages(); images && d.imageShown) images->DragMove(pos.X, pos.Y);
  ::SetCursor(DragCursorHandle(obj->GetDragCursor(accepted, pos.X, pos.Y)));
}

// Ends the drag. Without `notify` (shutdown, the dragged control dies) the
// controls hear nothing.
void FinishDrag(bool drop, bool notify) {
  DragState& d = Drag();
  TDragObject* obj = d.object;
  // The object stays registered while the target's handlers run below, so a handler that cancels
  // or ends the drag comes back here. Cancelling turns that second call away.
  if (!obj || obj->Cancelling) return;
  obj->Cancelling = true;
  obj->Dropped = drop;
  const bool autoFree = d.autoFree;
  // The capture goes before any control is told, so handlers run with the mouse free, for instance
  // to show a dialog.
  DestroyCaptureWindow();
  if (d.imageShown) {
    if (TDragImageList* images = obj->GetDragImages()) images->EndDrag();
    d.imageShown = false;
  }
  if (d.saveCursor) ::SetCursor(d.saveCursor);
  TControl* target = obj->DragTarget;
  const TPoint pos = obj->DragPos;
  bool accepted = false;
  TPoint targetPos{0, 0};
  // A drag that never passed its threshold tells no target anything, but Finished is still called
  // below, as not accepted.
  if (notify && target && d.active) {
    // The target's last word (dsDragLeave) decides whether it takes the drop.
    targetPos = TargetPos(target, pos);
    // The target's leave handler may free it: nothing is dropped then.
    TObjectWatch targetAlive(target);
    // The leave message goes out even when the drag is cancelled. A drop needs all three: the
    // target's yes, a release rather than a cancel, and a target still alive after its handler.
    accepted = DragMessage(target, dmDragLeave, pos) != 0 && drop && targetAlive.Alive();
    if (accepted && d.object == obj) DragMessage(target, dmDragDrop, pos);
  }
  // Cleared before Finished, so that an end handler can start the next drag; BeginDrag refuses
  // while object or control is set.
  d.object = nullptr;
  d.control = nullptr;
  d.active = false;
  d.autoFree = false;
  if (notify) {
    try {
      // A refused or cancelled drag reports no target and the position (0,0).
      if (!accepted) targetPos = {0, 0};
      obj->Finished(accepted ? target : nullptr, targetPos.X, targetPos.Y, accepted);
    } catch (...) {
      // The end handler may throw, and the object still has to be freed here because nothing
      // refers to it any more.
      if (autoFree) TObject::Free(obj);
      throw;
    }
  }
  if (autoFree) TObject::Free(obj);
}

void DragDone(bool drop) { FinishDrag(drop, true); }

void DragInit(TDragObject* obj, bool immediate, int threshold) {
  DragState& d = Drag();
  // Set before the window is made, so that FinishDrag can clean up and free the object if
  // CreateCaptureWindow throws.
  d.object = obj;
  // The caller may supply an object that served an earlier drag, so what that drag left behind is
  // reset.
  obj->DragTarget = nullptr;
  obj->Cancelling = false;
  obj->Dropped = false;
  POINT p;
  GetCursorPos(&p);
  d.startPos = {p.x, p.y};
  obj->DragPos = d.startPos;
  d.saveCursor = ::GetCursor();
  d.threshold = std::max(0, threshold);
  d.active = false;
  d.lastAccepted = false;
  d.capture = CreateCaptureWindow();
  obj->DragHandle = d.capture;
  SetCapture(d.capture);
  // An immediate drag skips the threshold. active is set before DragTo, which would otherwise
  // start the images itself, and DragTo then tells the control under the cursor at once.
  if (immediate) {
    d.active = true;
    if (TDragImageList* images = obj->GetDragImages()) {
      images->BeginDrag(GetDesktopWindow(), d.startPos.X, d.startPos.Y);
      d.imageShown = true;
    }
    DragTo(d.startPos);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Module routines
// ---------------------------------------------------------------------------

TDragObject* DragObject() { return Drag().object; }

void CancelDrag() {
  DragState& d = Drag();
  if (d.object)
    DragDone(false);
  // During the start event there is no object yet. Clearing control is then the only sign, and
  // BeginDrag gives up when it finds it changed.
  d.control = nullptr;
}

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
  // The window found may belong to no control, so the search climbs to the nearest parent that
  // does; without one the result is null. A child at the point is preferred to the control that
  // owns the window.
  HWND w = WindowFromPoint({Pos.X, Pos.Y});
  TWinControl* c = nullptr;
  while (w && !(c = FindControl(w))) w = GetParent(w);
  if (!c) return nullptr;
  if (TControl* inner = c->ControlAtPos(c->ScreenToClient(Pos), AllowDisabled)) return inner;
  return c;
}

namespace controlsdetail {

void DoDragMsg(TControl* control, TCMDrag& message) {
  TDragRec* rec = message.DragRec;
  if (!rec || !rec->Source) return;
  TObject* source = rec->Source;
  // Handlers get the dragged control itself as the source, not the object that wraps it. Other
  // kinds of drag object are passed as they are.
  if (auto* co = dynamic_cast<TDragControlObject*>(rec->Source)) source = co->Control();
  const TPoint p = TargetPos(control, rec->Pos);
  switch (message.DragMessage) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      const TDragState state = message.DragMessage == dmDragEnter   ? dsDragEnter
                               : message.DragMessage == dmDragLeave ? dsDragLeave
                                                                     : dsDragMove;
      bool accept = true;
      control->DragOver(source, p.X, p.Y, state, accept);
      // This result is what DragMessage returns to DragTo and FinishDrag, where it chooses the
      // cursor and decides on the drop.
      message.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop:
      control->DragDrop(source, p.X, p.Y);
      break;
    case dmFindTarget:
      message.Result = reinterpret_cast<LRESULT>(control);
      break;
    default:
      break;
  }
}

void DragControlDestroying(TControl* control) {
  DragState& d = Drag();
  if (!d.object) return;
  // The target is forgotten first, so neither FinishDrag nor the next DragTo sends a message to a
  // control that is going away.
  if (d.object->DragTarget == control) d.object->DragTarget = nullptr;
  // If the dragged control dies, the drag ends without a word. An object from the start event may
  // wrap another control than the one that began the drag; then only its reference is cleared and
  // the drag goes on.
  if (d.control == control) FinishDrag(false, false);
  else if (auto* co = dynamic_cast<TBaseDragControlObject*>(d.object); co && co->Control() == control)
    co->SetControl(nullptr);
}

void DragFinalize() {
  DragState& d = Drag();
  // Comes first because it destroys the capture window, and a class cannot be unregistered while
  // one of its windows exists.
  FinishDrag(false, false);
  if (d.classRegistered) {
    UnregisterClassW(kCaptureClass, GetModuleHandleW(nullptr));
    d.classRegistered = false;
  }
}

}  // namespace controlsdetail

// ---------------------------------------------------------------------------
// TControl's part
// ---------------------------------------------------------------------------

void TControl::CMDrag(TCMDrag& Message) { DoDragMsg(this, Message); }

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->IsForm() && dragKind_ != dkDock)
    throw EInvalidOperation(L"Cannot drag a form");
  DragState& d = Drag();
  // One drag at a time. control is checked as well, because it is already set while the start
  // event runs and object is not.
  if (d.object || d.control) return;
  // A negative threshold asks for the general setting.
  if (Threshold < 0) Threshold = ControlsHooks().DragThreshold;
  d.control = this;
  TObjectWatch guard(this);
  TDragObject* obj = nullptr;
  DoStartDrag(obj);
  if (!guard.Alive() || d.control != this) {   // CancelDrag from OnStartDrag
    // DragControlDestroying does nothing while there is no object, so a control freed in its own
    // start event is still recorded here and must be cleared.
    if (d.control == this) d.control = nullptr;
    return;
  }
  d.autoFree = false;
  // The start event may leave the object null, and a standard one is then made around this
  // control.
  if (!obj) {
    obj = Make<TDragControlObjectEx>(this);
  }
  d.autoFree = obj->AutoFree();
  try {
    DragInit(obj, Immediate, Threshold);
  } catch (...) {
    // The start has failed halfway. This removes what DragInit has set up and tells no control.
    FinishDrag(false, false);
    throw;
  }
}

void TControl::EndDrag(bool Drop) {
  // Without effect unless this very control is the one being dragged.
  if (Dragging()) DragDone(Drop);
}

bool TControl::Dragging() const { return Drag().object && Drag().control == this; }

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without a handler the drag is refused. With one the answer starts as true, so a handler that
  // leaves Accept alone accepts.
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

// A drag of kind dkDock is a docking: it reports through the dock events.
void TControl::DoStartDrag(TDragObject*& DragObject) {
  // obj is passed by reference, so the handler can supply its own drag object.
  const TStartDragEvent& event = dragKind_ == dkDock ? OnStartDock : OnStartDrag;
  if (event) event(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  const TEndDragEvent& event = dragKind_ == dkDock ? OnEndDock : OnEndDrag;
  if (event) event(this, Target, X, Y);
}

// Called by the drag object before the end event when nothing accepted the drop.
void TControl::DragCanceled() {}

TDragImageList* TControl::GetDragImages() { return nullptr; }

// ---------------------------------------------------------------------------
// Drag objects
// ---------------------------------------------------------------------------

void TDragObject::Assign(TDragObject* source) {
  // A null source changes nothing. Cancelling and Dropped are not copied, as they belong to the
  // course of one drag.
  if (!source) return;
  AlwaysShowDragImages = source->AlwaysShowDragImages;
  DragHandle = source->DragHandle;
  DragPos = source->DragPos;
  DragTarget = source->DragTarget;
  DragTargetPos = source->DragTargetPos;
  MouseDeltaX = source->MouseDeltaX;
  MouseDeltaY = source->MouseDeltaY;
}

void TDragObject::Finished(TObject*, int, int, bool) {}

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

TDragImageList* TDragObject::GetDragImages() { return nullptr; }

String TDragObject::Name() { return ClassName(); }

void TDragObject::HideDragImage() {
  if (TDragImageList* images = GetDragImages()) images->HideDragImage();
}

void TDragObject::ShowDragImage() {
  if (TDragImageList* images = GetDragImages()) images->ShowDragImage();
}

void TDragObject::WndProc(TMessage& Message) {
  DragState& d = Drag();
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      // Mouse messages carry client coordinates of the capture window, while the drag works with
      // screen positions throughout.
      ClientToScreen(DragHandle, &p);
      DragTo({p.x, p.y});
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      ClientToScreen(DragHandle, &p);
      // The button may come up at a point no move message reported. One more step then makes the
      // target under that point the current one before the drop.
      if (d.object == this && (p.x != DragPos.X || p.y != DragPos.Y) && d.active) DragTo({p.x, p.y});
      // Asked again, because that step's handlers may have ended the drag and freed this object;
      // only its address is compared here.
      if (d.object == this) DragDone(true);
      break;
    }
    case WM_CAPTURECHANGED:
      // Another window has taken the mouse, which cancels the drag, unless DestroyCaptureWindow
      // released it itself.
      if (!d.releasing && d.object == this) DragDone(false);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Escape cancels. Ctrl, pressed or released, repeats the last position, so that the target
      // can answer anew and the cursor follows without a mouse move.
      if (Message.WParam == VK_ESCAPE && Message.Msg == WM_KEYDOWN)
        DragDone(false);
      else if (Message.WParam == VK_CONTROL && d.active)
        DragTo(DragPos);
      break;
    case WM_CANCELMODE:
      if (d.object == this) DragDone(false);
      break;
    default:
      Message.Result = DefWindowProcW(DragHandle, Message.Msg, Message.WParam, Message.LParam);
      break;
  }
}

IMPLEMENT_CLASS(TDragObject, TObject, (ConstructPlain<TDragObject>))
IMPLEMENT_CLASS(TDragObjectEx, TDragObject, (ConstructPlain<TDragObjectEx>))

TBaseDragControlObject::TBaseDragControlObject(TControl* AControl) : control_(AControl) {}

void TBaseDragControlObject::Assign(TDragObject* source) {
  TDragObject::Assign(source);
  // The control is taken over only from a source that has one to give; otherwise the present one
  // stays.
  if (auto* s = dynamic_cast<TBaseDragControlObject*>(source)) control_ = s->control_;
}

void TBaseDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted) {
  // The control was destroyed during the drag, so there is nobody left to tell.
  if (!control_) return;
  if (!Accepted) {
    // DragCanceled may free the control, and the end event must then not be raised. If the control
    // survives, it hears both, and the end event gets a null target.
    TObjectWatch guard(control_);
    control_->DragCanceled();
    if (!guard.Alive()) return;
    Target = nullptr;
  }
  EndDrag(Target, X, Y);
}

void TBaseDragControlObject::EndDrag(TObject* Target, int X, int Y) {
  if (control_) control_->DoEndDrag(Target, X, Y);
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
  // The control's own cursor is used only over a target that accepts; refusal, or a control that
  // is gone, gives the general one.
  if (Accepted && Control()) return Control()->DragCursor();
  return TDragObject::GetDragCursor(Accepted, X, Y);
}

// Checked on each call, since the control can disappear while the drag goes on.
TDragImageList* TDragControlObject::GetDragImages() { return Control() ? Control()->GetDragImages() : nullptr; }

void TDragControlObject::HideDragImage() {
  if (TDragImageList* images = GetDragImages()) images->HideDragImage();
}

void TDragControlObject::ShowDragImage() {
  if (TDragImageList* images = GetDragImages()) images->ShowDragImage();
}

IMPLEMENT_CLASS(TBaseDragControlObject, TDragObject, nullptr)
IMPLEMENT_CLASS(TDragControlObject, TBaseDragControlObject, nullptr)
IMPLEMENT_CLASS(TDragControlObjectEx, TDragControlObject, nullptr)
