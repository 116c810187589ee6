// Keeps the clock from running the bar hints' timers while a test drives them: a hint
// shows, hides, or may show again at once only when the test fires its timer
// (dxBarHintTimerFired), however long the test's own steps take on a loaded machine.
// The timers stay set, as the library set them; only their WM_TIMER messages are turned
// into WM_NULL as the thread's loop takes them, so their procedure never runs.
#pragma once

#include "bars/model/dxBarHints.h"
#include "platform/WinApi.h"

class TdxBarHintTimersHeld {
 public:
  TdxBarHintTimersHeld() : hook_(SetWindowsHookExW(WH_GETMESSAGE, &Proc, nullptr, GetCurrentThreadId())) {}
  ~TdxBarHintTimersHeld() { UnhookWindowsHookEx(hook_); }
  TdxBarHintTimersHeld(const TdxBarHintTimersHeld&) = delete;
  TdxBarHintTimersHeld& operator=(const TdxBarHintTimersHeld&) = delete;
  bool Installed() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    auto* msg = reinterpret_cast<MSG*>(ALParam);
    if (ACode == HC_ACTION && msg->message == WM_TIMER && !msg->hwnd && msg->wParam != 0) {
      const TdxBarHintTimers& timers = dxBarHintTimers();
      if (msg->wParam == timers.HintTimer || msg->wParam == timers.HiddenHintTimer) msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK hook_;
};
