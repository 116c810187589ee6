// The window server's own modal loops: a menu's (WM_ENTERMENULOOP ... WM_EXITMENULOOP) and a
// window's move or size (WM_ENTERSIZEMOVE ... WM_EXITSIZEMOVE). Such a loop goes on with the
// window and the menus it began with whatever our handlers free meanwhile, and the system's
// menu code does not survive a menu destroyed under it (it corrupts its own heap). So a window
// whose control is freed while a loop runs on it (or on a window inside it), and a menu handle
// released while a menu loop runs on the thread, are handed over here: the window is hidden and
// detached from the control at once (the control is gone for everyone), the loop is asked to
// end, and both are destroyed once the loops have ended.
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
// Destroys whatever waits, loop or not (module shutdown).
void Finalize();

}  // namespace systemloops
