// Real mouse input for tests that watch the mouse go through the thread's
// hooks, the capture and the window under the pointer, as a user's hand
// gives it (SendInput): a disabled form, a menu's hook or a capture decides
// where each press lands, not the test.
#pragma once

#include "platform/WinApi.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// One mouse event: the pointer moves to the screen point, then the buttons
// change as the flags say (MOUSEEVENTF_LEFTDOWN, ...; none for a move alone).
// A wheel turn is MOUSEEVENTF_WHEEL with its delta.
struct TPointerEvent {
  int X = 0, Y = 0;
  DWORD Buttons = 0;
  int WheelDelta = 0;
  // This press makes a double click with the press before it: both carry
  // the same time stamp.
  bool Double = false;
};

// The time stamps the events carry. Two presses in one place are a double
// click when they come within the double-click time of each other; each
// press here is later than the last one by more than that, unless it is
// asked to be the second of a double click. So whether the system sees a
// double click never depends on how fast the machine runs.
inline DWORD MouseInputStamp(bool ASameAsLast) {
  static DWORD last = 0;
  if (ASameAsLast && last) return last;
  const DWORD now = GetTickCount();
  const DWORD next = last + GetDoubleClickTime() + 1;
  // The later of the two, across the counter's wrap.
  last = (last && static_cast<LONG>(next - now) > 0) ? next : now;
  return last;
}

inline INPUT MouseEventInput(const TPointerEvent& AEvent) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(AEvent.X) * 65536 + 32768) / w);
  input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(AEvent.Y) * 65536 + 32768) / h);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | AEvent.Buttons;
  if (AEvent.Buttons & MOUSEEVENTF_WHEEL) input.mi.mouseData = static_cast<DWORD>(AEvent.WheelDelta);
  constexpr DWORD presses = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_MIDDLEDOWN;
  input.mi.time = MouseInputStamp(AEvent.Double || !(AEvent.Buttons & presses));
  return input;
}

inline std::vector<INPUT> MouseInputs(const std::vector<TPointerEvent>& AEvents) {
  std::vector<INPUT> inputs;
  for (const TPointerEvent& e : AEvents) inputs.push_back(MouseEventInput(e));
  return inputs;
}

// A press and release of the left button (or, with ARight, the right one)
// at the point, the pointer moved there first; ADouble adds a second click
// that makes a double click.
inline std::vector<INPUT> ClickInputs(POINT AAt, bool ARight = false, bool ADouble = false) {
  const DWORD down = ARight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = ARight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  std::vector<TPointerEvent> events{{AAt.x, AAt.y, 0}, {AAt.x, AAt.y, down}, {AAt.x, AAt.y, up}};
  if (ADouble) {
    events.push_back({AAt.x, AAt.y, down, 0, true});
    events.push_back({AAt.x, AAt.y, up});
  }
  return MouseInputs(events);
}

// Keys pressed and released, each (virtual key, released) in order.
inline std::vector<INPUT> KeyInputs(const std::vector<std::pair<WORD, bool>>& AKeys) {
  std::vector<INPUT> inputs;
  for (auto [key, up] : AKeys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  }
  return inputs;
}

// The parts one after another.
inline std::vector<INPUT> JoinInputs(std::initializer_list<std::vector<INPUT>> AParts) {
  std::vector<INPUT> inputs;
  for (const std::vector<INPUT>& part : AParts) inputs.insert(inputs.end(), part.begin(), part.end());
  return inputs;
}

// Keys go to the thread that holds the foreground. Here (Wine on an X
// server without a window manager) the program loses it when the window
// that had the server's focus goes (a dialog closed), where the system would
// hand the activation back to the dialog's owner: a key would then go
// nowhere. When no window of this thread holds the foreground, the root
// window under the point takes it, as a click on it would give it (else the
// active window, else a window of the thread that a user could turn to).
// EnumThreadWindows' callback: the first window shown and enabled (a named
// function, as the callback's calling convention on 32-bit wants).
inline BOOL CALLBACK FirstShownEnabledWindow(HWND AWnd, LPARAM AFound) {
  if (!IsWindowVisible(AWnd) || !IsWindowEnabled(AWnd)) return TRUE;
  *reinterpret_cast<HWND*>(AFound) = AWnd;
  return FALSE;
}

inline void TakeForegroundAt(POINT AAt) {
  HWND foreground = GetForegroundWindow();
  if (foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId()) return;
  HWND under = WindowFromPoint(AAt);
  HWND root = under ? GetAncestor(under, GA_ROOT) : nullptr;
  if (!root || GetWindowThreadProcessId(root, nullptr) != GetCurrentThreadId()) root = GetActiveWindow();
  if (!root) EnumThreadWindows(GetCurrentThreadId(), &FirstShownEnabledWindow, reinterpret_cast<LPARAM>(&root));
  if (root) SetForegroundWindow(root);
}

// The screen point the first mouse event of the input aims at; the cursor's
// when there is none.
inline POINT FirstMousePoint(const std::vector<INPUT>& AInputs) {
  for (const INPUT& in : AInputs)
    if (in.type == INPUT_MOUSE && (in.mi.dwFlags & MOUSEEVENTF_ABSOLUTE)) {
      const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
      return POINT{static_cast<LONG>((static_cast<LONGLONG>(in.mi.dx) * w) >> 16),
                   static_cast<LONG>((static_cast<LONGLONG>(in.mi.dy) * h) >> 16)};
    }
  POINT cursor{};
  GetCursorPos(&cursor);
  return cursor;
}

using TStepInputs = std::optional<std::vector<INPUT>>;

// Input given in steps, each sent once the one before it went through,
// whichever message loop read it. A press that starts a loop of its own (a
// drag's, a menu's, a modal dialog's) is answered from inside that loop, as a
// user's hand goes on while it runs: each step's input is followed by the
// marker key F13 (its scan code numbers the step), and the marker's release,
// seen by a keyboard hook set after every other one of the thread, posts the
// next step to a window that any loop dispatches to. A step is a function, so
// the points it aims at are taken when it runs (a popup that just opened, a
// dialog that just showed); a step that finds nothing to aim at yet answers
// nullopt and is asked again when a window is next shown or activated (a
// dialog that input still queued opens).
class TInputScript {
 public:
  using TStep = std::function<TStepInputs()>;

  explicit TInputScript(std::vector<TStep> ASteps) : FSteps(std::move(ASteps)) {
    FWindow = CreateWindowExW(0, ClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The window hooks wake every live script; each takes what is for it.
    if (Live().empty()) {
      WindowHooks()[0] = SetWindowsHookExW(WH_CBT, &ActivationProc, nullptr, GetCurrentThreadId());
      WindowHooks()[1] = SetWindowsHookExW(WH_CALLWNDPROCRET, &ShowProc, nullptr, GetCurrentThreadId());
    }
    Live().push_back(this);
  }
  ~TInputScript() {
    UnhookMarker();
    std::erase(Live(), this);
    if (Live().empty())
      for (HHOOK& hook : WindowHooks()) UnhookWindowsHookEx(std::exchange(hook, nullptr));
    DestroyWindow(FWindow);
    if (FAnchor) DestroyWindow(FAnchor);
  }
  TInputScript(const TInputScript&) = delete;
  TInputScript& operator=(const TInputScript&) = delete;

  // Runs once the last step went through, from the loop that read it: a
  // loop still running then (a drag that missed its release) can be ended
  // here, so that a fault fails the test instead of hanging it.
  std::function<void()> AtEnd;

  // Posts the first step: the next loop that dispatches runs it (the modal
  // loop of a dialog the caller opens next, say).
  void Start() {
    PostMessageW(FWindow, WM_APP, kStart, 0);
    SetTimer(FWindow, kHangTimer, kHangBoundMs, nullptr);
  }
  // Runs the message loop (one message at a time, or AStep: the
  // application's loop) until the last step went through. False when input
  // was refused or on a hang.
  bool Wait(const std::function<void()>& AStep = {}) {
    const auto done = [this] { return FFailed || FEnded; };
    const bool finished = AStep ? WaitUntil(done, AStep) : PumpMessagesUntil(done);
    return finished && !FFailed;
  }
  bool Run(const std::function<void()>& AStep = {}) {
    Start();
    return Wait(AStep);
  }
  // The steps that ran (their input sent).
  size_t StepsRun() const { return FRun; }
  bool Ended() const { return FEnded; }

 private:
  static constexpr UINT_PTR kHangTimer = 1;
  // What a posted wake-up is for; each counts only in its own state (a
  // dialog's show and its activation both wake a step that waits for it).
  static constexpr WPARAM kStart = 0, kWindow = 1, kMarker = 2, kForegroundLost = 3;

  // The one script whose marker hook is set: two would each see the same marker.
  static TInputScript*& Hooked() {
    static TInputScript* current = nullptr;
    return current;
  }
  static std::vector<TInputScript*>& Live() {
    static std::vector<TInputScript*> live;
    return live;
  }
  static HHOOK (&WindowHooks())[2] {
    static HHOOK hooks[2] = {};
    return hooks;
  }
  static const wchar_t* ClassName() {
    static const ATOM atom = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &WindowProc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"LanzeTestInputScript";
      return RegisterClassW(&c);
    }();
    (void)atom;
    return L"LanzeTestInputScript";
  }
  bool HookMarker() {
    if (Hooked() == this) return true;
    // A script before this one whose last marker is still on its way (a
    // dialog's script whose last click closed the dialog) sees it first.
    if (Hooked()) PumpMessagesUntil([] { return !Hooked(); });
    if (Hooked()) return false;
    Hooked() = this;
    FMarkerHook = SetWindowsHookExW(WH_KEYBOARD, &MarkerProc, nullptr, GetCurrentThreadId());
    return true;
  }
  void UnhookMarker() {
    if (FMarkerHook) UnhookWindowsHookEx(std::exchange(FMarkerHook, nullptr));
    if (Hooked() == this) Hooked() = nullptr;
  }
  std::vector<INPUT> Marker() const {
    std::vector<INPUT> keys = KeyInputs({{WORD(VK_F13), false}, {WORD(VK_F13), true}});
    for (INPUT& key : keys) key.ki.wScan = FMarkerId;
    return keys;
  }
  bool Send(std::vector<INPUT> AInputs) {
    TakeForegroundAt(FirstMousePoint(AInputs));
    // No window of the thread left to take it (a step freed the form): a
    // window of the script's own takes the foreground, so the marker still
    // reaches this thread's keyboard hook.
    HWND foreground = GetForegroundWindow();
    if (!foreground || GetWindowThreadProcessId(foreground, nullptr) != GetCurrentThreadId()) {
      if (!FAnchor)
        FAnchor = CreateWindowExW(WS_EX_TOOLWINDOW, ClassName(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
      SetForegroundWindow(FAnchor);
      SetFocus(FAnchor);
    }
    const std::vector<INPUT> marker = Marker();
    AInputs.insert(AInputs.end(), marker.begin(), marker.end());
    return SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT)) == AInputs.size();
  }
  void RunStep() {
    if (FEnded || FFailed) return;
    FWaitingWindow = false;
    if (FRun == FSteps.size()) {
      FEnded = true;
      KillTimer(FWindow, kHangTimer);
      UnhookMarker();
      if (AtEnd) AtEnd();
      return;
    }
    std::optional<std::vector<INPUT>> inputs = FSteps[FRun]();
    if (!inputs) {
      FWaitingWindow = true;
      return;
    }
    if (!HookMarker()) {
      FFailed = true;
      return;
    }
    ++FRun;
    FMarkerId = static_cast<BYTE>(FRun % 250 + 1);
    FOutstanding = true;
    if (!Send(std::move(*inputs))) FFailed = true;
  }
  // A step whose input never went through (a loop that does not read it, a
  // dialog that never came) must fail the test, not hang it: after the hang
  // bound the script fails and ends what loops it can (a capture, a menu or
  // a dialog that Esc closes, the active window's own loop).
  void GiveUp() {
    KillTimer(FWindow, kHangTimer);
    if (FEnded || FFailed) return;
    FFailed = true;
    UnhookMarker();
    if (GetCapture()) ReleaseCapture();
    std::vector<INPUT> keys = KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}});
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    if (HWND active = GetActiveWindow()) PostMessageW(active, WM_CLOSE, 0, 0);
  }
  static LRESULT CALLBACK MarkerProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    TInputScript* self = Hooked();
    // The release of this step's marker: the step's input went through.
    if (self && ACode == HC_ACTION && AWParam == VK_F13 && (ALParam & (LPARAM(1) << 31)) &&
        ((ALParam >> 16) & 0xFF) == self->FMarkerId)
      PostMessageW(self->FWindow, WM_APP, kMarker, self->FMarkerId);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  static LRESULT CALLBACK ShowProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(ALParam);
    if (ACode == HC_ACTION && call->message == WM_SHOWWINDOW && call->wParam)
      for (TInputScript* script : Live()) PostMessageW(script->FWindow, WM_APP, kWindow, 0);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  static LRESULT CALLBACK ActivationProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    // Posted: the window becomes active (and shows) before the step runs.
    // An activation of nothing is the thread losing the foreground (see
    // TakeForegroundAt): a marker still queued then goes nowhere.
    if (ACode == HCBT_ACTIVATE)
      for (TInputScript* script : Live()) PostMessageW(script->FWindow, WM_APP, AWParam ? kWindow : kForegroundLost, 0);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  static LRESULT CALLBACK WindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    auto* self = reinterpret_cast<TInputScript*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    if (self && AMsg == WM_TIMER && AWParam == kHangTimer) {
      self->GiveUp();
      return 0;
    }
    if (AMsg != WM_APP || !self) return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    switch (AWParam) {
      case kStart:
        if (self->FRun == 0 && !self->FOutstanding) self->RunStep();
        break;
      case kWindow:
        if (self->FWaitingWindow) self->RunStep();
        break;
      case kMarker:
        if (self->FOutstanding && static_cast<BYTE>(ALParam) == self->FMarkerId) {
          self->FOutstanding = false;
          self->RunStep();
        }
        break;
      case kForegroundLost:
        // The marker is sent again once the thread has the foreground back;
        // should the first one come through after all, the second is of a
        // step gone by and counts for nothing.
        if (self->FOutstanding && !self->Send({})) self->FFailed = true;
        break;
    }
    return 0;
  }

  std::vector<TStep> FSteps;
  size_t FRun = 0;
  bool FEnded = false;
  bool FFailed = false;
  // The input of the last step was sent and its marker has not come yet.
  bool FOutstanding = false;
  // The step waits for a window to show or be activated.
  bool FWaitingWindow = false;
  BYTE FMarkerId = 0;
  HWND FWindow = nullptr;
  HWND FAnchor = nullptr;
  HHOOK FMarkerHook = nullptr;
};

// Sends the events and runs the message loop (one message at a time, or
// AStep) until they went through. False when refused or on a hang.
inline bool SendMouseInput(const std::vector<TPointerEvent>& AEvents, const std::function<void()>& AStep = {}) {
  TInputScript script({[&AEvents] { return MouseInputs(AEvents); }});
  return script.Run(AStep);
}

// A click (see ClickInputs) sent and gone through.
inline bool SendMouseClick(POINT AAt, bool ARight = false, bool ADouble = false,
                           const std::function<void()>& AStep = {}) {
  TInputScript script({[&] { return ClickInputs(AAt, ARight, ADouble); }});
  return script.Run(AStep);
}
