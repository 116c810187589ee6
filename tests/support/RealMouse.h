// Mouse input as the user gives it: SendInput moves the pointer and presses
// its buttons, so the thread's mouse hooks, the capture and the window under
// the pointer decide who hears each message, as they do for the user. The
// marker key sent after the input tells when it has gone through.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"

#include <functional>
#include <vector>

// The pointer moved to a screen point (absolute, on the primary screen).
inline INPUT RealMouseMoveInput(TPoint AScreen) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // The system maps 0..65535 onto the screen's pixels rounding down: one more
  // lands on the pixel itself.
  in.mi.dx = MulDiv(AScreen.X, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
  in.mi.dy = MulDiv(AScreen.Y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return in;
}

// A button pressed or released where the pointer is (MOUSEEVENTF_LEFTDOWN ...).
inline INPUT RealMouseButtonInput(DWORD AFlags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = AFlags;
  return in;
}

// Sends the inputs, then the marker key, and runs the message loop (one
// message at a time, or AStep) until the marker went through, or ADone holds
// (a handler that frees the window, or a loop the input starts, may hold the
// marker back). False when the input was refused or on a hang.
inline bool SendRealMouse(std::vector<INPUT> AInputs, const std::function<bool()>& ADone = {},
                          const std::function<void()>& AStep = {}) {
  // The mouse inputs of one call share a time stamp, later than the last
  // press's by more than the double-click time (see MouseInputStamp): only
  // presses sent in one call make a double click.
  const DWORD time = MouseInputStamp(false);
  for (INPUT& in : AInputs)
    if (in.type == INPUT_MOUSE) in.mi.time = time;
  TKeyInputMarker marker;
  for (const INPUT& key : KeysThenMarker({}, false)) AInputs.push_back(key);
  if (SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT)) != AInputs.size()) return false;
  const auto done = [&] { return marker.Seen() >= 2 || (ADone && ADone()); };
  const bool ok = AStep ? WaitUntil(done, AStep) : PumpMessagesUntil(done);
  PumpQueuedMessages();
  return ok;
}

// The pointer moved to the point and the button clicked there, AClicks times
// in a row (2: a double click).
inline bool RealClickAt(TPoint AScreen, bool ARight = false, int AClicks = 1, const std::function<bool()>& ADone = {}) {
  std::vector<INPUT> inputs{RealMouseMoveInput(AScreen)};
  for (int i = 0; i < AClicks; ++i) {
    inputs.push_back(RealMouseButtonInput(ARight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN));
    inputs.push_back(RealMouseButtonInput(ARight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP));
  }
  return SendRealMouse(std::move(inputs), ADone);
}
