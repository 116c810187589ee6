#include "platform/gui/SystemLoops.h"

#include <algorithm>
#include <vector>

namespace systemloops {

namespace {

struct TRunningLoop {
  HWND Window;
  bool Menu;
  unsigned Token = 0;   // a system procedure's call, else 0
};

struct TLeftWindow {
  HWND Window;
  WNDPROC Original;
};

struct TLoopState {
  std::vector<TRunningLoop> Loops;
  std::vector<TLeftWindow> Windows;
  std::vector<HMENU> Menus;
  unsigned LastToken = 0;
};

thread_local TLoopState loopState;

// Posted to the window whose loop ended, when something waits for the end: the system finishes
// its loop after the notification, and still reads the menu it showed.
UINT LeftoversMessage() {
  static const UINT id = RegisterWindowMessageW(L"PlatformSystemLoopLeftovers");
  return id;
}

bool Waiting() { return !loopState.Windows.empty() || !loopState.Menus.empty(); }

void DestroyLeftovers(bool AAll) {
  TLoopState& s = loopState;
  const std::vector<TLeftWindow> windows = s.Windows;
  for (const TLeftWindow& w : windows) {
    if (!AAll && LoopRunsOn(w.Window)) continue;
    if (IsWindow(w.Window)) {
      // The menu bar belongs to the menu object, not to the window: the system would destroy it
      // with the window, and a live menu's handle with it.
      if (!(GetWindowLongW(w.Window, GWL_STYLE) & WS_CHILD)) ::SetMenu(w.Window, nullptr);
      DestroyWindow(w.Window);   // WM_NCDESTROY takes it off the list
    }
    std::erase_if(s.Windows, [&w](const TLeftWindow& x) { return x.Window == w.Window; });
  }
  if (AAll || !MenuLoopRuns()) {
    const std::vector<HMENU> menus = std::move(s.Menus);
    s.Menus.clear();
    for (HMENU m : menus) {
      // Its sub-menus belong to other entries, each on this list when it went.
      while (GetMenuItemCount(m) > 0)
        if (!RemoveMenu(m, 0, MF_BYPOSITION)) break;
      DestroyMenu(m);
    }
  }
}

LRESULT CALLBACK LeftWindowProcedure(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = DefWindowProcW;
  for (const TLeftWindow& w : loopState.Windows)
    if (w.Window == wnd) original = w.Original;
  if (HandleLeftoversMessage(msg)) return 0;
  switch (msg) {
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
      NoteLoopMessage(wnd, msg);
      break;
    case WM_NCDESTROY: {
      std::erase_if(loopState.Windows, [wnd](const TLeftWindow& w) { return w.Window == wnd; });
      WindowDestroyed(wnd);
      SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      break;
    }
    default:
      break;
  }
  return CallWindowProcW(original, wnd, msg, wParam, lParam);
}

}  // namespace

void NoteLoopMessage(HWND AWindow, UINT AMsg) {
  TLoopState& s = loopState;
  const bool menu = AMsg == WM_ENTERMENULOOP || AMsg == WM_EXITMENULOOP;
  if (AMsg == WM_ENTERMENULOOP || AMsg == WM_ENTERSIZEMOVE) {
    s.Loops.push_back({AWindow, menu});
    return;
  }
  const auto found = std::find_if(s.Loops.rbegin(), s.Loops.rend(), [&](const TRunningLoop& l) {
    return l.Window == AWindow && l.Menu == menu && l.Token == 0;
  });
  if (found == s.Loops.rend()) return;
  s.Loops.erase(std::next(found).base());
  if (Waiting()) PostMessageW(AWindow, LeftoversMessage(), 0, 0);
}

bool LoopRunsOn(HWND AWindow) {
  if (!AWindow) return false;
  for (const TRunningLoop& l : loopState.Loops)
    if (l.Window == AWindow || IsChild(AWindow, l.Window)) return true;
  return false;
}

bool MenuLoopRuns() {
  const auto& loops = loopState.Loops;
  return std::any_of(loops.begin(), loops.end(), [](const TRunningLoop& l) { return l.Menu; });
}

bool HandleLeftoversMessage(UINT AMsg) {
  if (AMsg != LeftoversMessage()) return false;
  DestroyLeftovers(false);
  return true;
}

void DestroyWindowAfterLoop(HWND AWindow, WNDPROC AOriginal) {
  TLoopState& s = loopState;
  bool menu = false;
  for (const TRunningLoop& l : s.Loops)
    if (l.Window == AWindow || IsChild(AWindow, l.Window)) menu = menu || l.Menu;
  s.Windows.push_back({AWindow, AOriginal ? AOriginal : DefWindowProcW});
  SetWindowLongPtrW(AWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LeftWindowProcedure));
  SetWindowPos(AWindow, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Its menu closes with it; the loop ends at its next step.
  if (menu) EndMenu();
}

void DestroyMenuAfterLoop(HMENU AMenu) {
  if (!AMenu) return;
  loopState.Menus.push_back(AMenu);
}

void WindowDestroyed(HWND AWindow) {
  std::erase_if(loopState.Loops, [AWindow](const TRunningLoop& l) { return l.Window == AWindow; });
}

TSystemProcedureCall::TSystemProcedureCall(HWND AWindow) {
  TLoopState& s = loopState;
  FToken = ++s.LastToken;
  if (FToken == 0) FToken = ++s.LastToken;
  s.Loops.push_back({AWindow, false, FToken});
}

TSystemProcedureCall::~TSystemProcedureCall() {
  TLoopState& s = loopState;
  std::erase_if(s.Loops, [this](const TRunningLoop& l) { return l.Token == FToken; });
  // The system's procedure has returned: what waited for it alone goes now.
  if (Waiting()) DestroyLeftovers(false);
}

void Finalize() {
  TLoopState& s = loopState;
  s.Loops.clear();
  DestroyLeftovers(true);
}

}  // namespace systemloops
