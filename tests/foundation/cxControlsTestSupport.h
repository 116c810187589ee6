// Start-up shared by the tests of the base-control routines and the hints.
#pragma once

#include "foundation/cxControlsRoutines.h"
#include "platform/core/Modules.h"

// The routines' module, once per process (the tests may run alone); not
// counted a second time when the module list has started it, so that its
// shutdown still ends it.
inline void EnsureControlsRoutinesModule() {
  static bool started = false;
  if (started || IsModuleInitialized(L"cxControlsRoutines")) return;
  started = true;
  cxControlsRoutinesInitialize();
}

#include "foundation/cxControlsTimer.h"

#include <vector>

// Timers of the library and thread timers of the base controls start no
// system timer while it lives: a test drives every tick itself (WM_TIMER to
// the timer window with the timer's identifier) and sees the intervals asked
// for.
class TTimerStandIn {
 public:
  TTimerStandIn() : previous_(cxSetSetTimerProc(&Record)) { Intervals().clear(); }
  ~TTimerStandIn() { cxSetSetTimerProc(previous_); }
  TTimerStandIn(const TTimerStandIn&) = delete;
  TTimerStandIn& operator=(const TTimerStandIn&) = delete;

  static std::vector<UINT>& Intervals() {
    static std::vector<UINT> intervals;
    return intervals;
  }
  // The identifier handed out to a thread timer (no window, no identifier).
  static constexpr UINT_PTR kThreadTimerID = 0x7A11;

 private:
  static UINT_PTR WINAPI Record(HWND AWnd, UINT_PTR AEventID, UINT AElapse, TIMERPROC) {
    Intervals().push_back(AElapse);
    return AWnd ? AEventID : kThreadTimerID;
  }
  TcxSetTimerProc previous_;
};

#include "platform/gui/Controls.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// Mouse input through the system's input queue, as a user gives it: the hooks,
// the capture and the window under the pointer decide where it goes.
namespace cxmouse {

// A move of the pointer to a screen point, with the button flags given (a
// press or release happens where the pointer then is).
inline INPUT At(const TPoint& AScreen, DWORD AFlags = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(AScreen.X, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(AScreen.Y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | AFlags;
  return in;
}

// A press or release where the pointer is, without moving it.
inline INPUT Button(DWORD AFlags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = AFlags;
  return in;
}

// A client point of a control on the screen.
inline TPoint OnScreen(TControl* AControl, const TPoint& AClient) { return AControl->ClientToScreen(AClient); }

// Queues the input; whoever pumps next (the test, or a loop the input starts)
// receives it in order.
inline void Send(std::vector<INPUT> AInputs) {
  const UINT sent = SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT));
  EXPECT_EQ(sent, AInputs.size()) << "SendInput refused the input";
}

// Sends the input and handles everything it brings.
inline void Give(std::vector<INPUT> AInputs) {
  Send(std::move(AInputs));
  PumpQueuedMessages();
}

// A turn of the wheel, given to the window that has the focus.
inline INPUT Wheel(int ADelta) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = static_cast<DWORD>(ADelta);
  return in;
}

}  // namespace cxmouse
