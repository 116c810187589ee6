// The window server's own code running on a window: its modal loops, a menu's
// (WM_ENTERMENULOOP ... WM_EXITMENULOOP) and a window's move or size (WM_ENTERSIZEMOVE ...
// WM_EXITSIZEMOVE), and a system control's procedure. Such code goes on with the window and the
// menus it began with whatever our handlers free meanwhile, and does not survive them destroyed
// under it (the menu code corrupts its own heap). So a window whose control is freed while such
// code runs on it (or on a window inside it), and a menu handle released while a menu loop runs
// on the thread, are handed over here: the window is hidden and detached from the control at once
// (the control is gone for everyone), a menu loop is asked to end, and both are destroyed once
// that code has ended.
#pragma once

#include "platform/WinApi.h"

namespace systemloops {

// Each of the four notifications, given by the window procedures that receive them
// (before any handler runs: a handler of the exit runs after its loop).
void NoteLoopMessage(HWND AWindow, UINT AMsg);
// The message a window whose loop ended posts itself, to destroy what waited for the end: every
// window procedure that notes the loops answers it (true) before anything else.
bool HandleLeftoversMessage(UINT AMsg);
// A loop runs on the window or on one of its descendants.
bool LoopRunsOn(HWND AWindow);
// A menu loop runs on this thread.
bool MenuLoopRuns();
// The window's control is gone: AOriginal is the procedure the window had under the control
// (the system class's or DefWindowProcW); it gets the window's messages until it goes.
void DestroyWindowAfterLoop(HWND AWindow, WNDPROC AOriginal);
void DestroyMenuAfterLoop(HMENU AMenu);
// The window is destroyed: no loop runs on it any more.
void WindowDestroyed(HWND AWindow);
// A call of a system class's procedure (an edit's, a list box's) for the window: the system's
// code goes on with its window after the notifications it sends, whose handlers may free the
// control or its form. While the call runs the window counts as in a loop; what waited for it
// alone is destroyed as it returns. Holds nothing of the control.
class TSystemProcedureCall {
 public:
  explicit TSystemProcedureCall(HWND AWindow);
  ~TSystemProcedureCall();
  TSystemProcedureCall(const TSystemProcedureCall&) = delete;
  TSystemProcedureCall& operator=(const TSystemProcedureCall&) = delete;

 private:
  unsigned FToken;
};
// Destroys whatever waits, loop or not (module shutdown).
void Finalize();

}  // namespace systemloops
