// Keeps the clock from running chosen timers while a test fires them itself: their
// WM_TIMER messages are turned into WM_NULL as the thread's loop takes them (the thread's
// WH_GETMESSAGE hook), so a step that takes long on a loaded machine cannot let a timer
// run out by itself first. The timers stay set, as the code under test set them.
#pragma once

#include "platform/WinApi.h"

#include <functional>
#include <utility>

class TTimerMessagesHeld {
 public:
  // AHeld tells, for a WM_TIMER the loop is about to hand out, whether it is held back.
  explicit TTimerMessagesHeld(std::function<bool(const MSG&)> AHeld) : held_(std::move(AHeld)) {
    previous_ = std::exchange(Current(), this);
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TTimerMessagesHeld() {
    UnhookWindowsHookEx(hook_);
    Current() = previous_;
  }
  TTimerMessagesHeld(const TTimerMessagesHeld&) = delete;
  TTimerMessagesHeld& operator=(const TTimerMessagesHeld&) = delete;

 private:
  static TTimerMessagesHeld*& Current() {
    static TTimerMessagesHeld* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    auto* msg = reinterpret_cast<MSG*>(ALParam);
    if (ACode == HC_ACTION && msg->message == WM_TIMER)
      for (TTimerMessagesHeld* held = Current(); held; held = held->previous_)
        if (held->held_(*msg)) {
          msg->message = WM_NULL;
          break;
        }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  std::function<bool(const MSG&)> held_;
  TTimerMessagesHeld* previous_ = nullptr;
  HHOOK hook_ = nullptr;
};
