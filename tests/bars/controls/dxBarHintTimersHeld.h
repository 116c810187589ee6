// The bar hints' timers run only when a test fires them (dxBarHintTimerFired): a hint
// shows, hides, or may show again at once when the test says, however long the test's
// own steps take on a loaded machine.
#pragma once

#include "bars/model/dxBarHints.h"
#include "tests/support/TimerMessagesHeld.h"

class TdxBarHintTimersHeld : public TTimerMessagesHeld {
 public:
  TdxBarHintTimersHeld()
      : TTimerMessagesHeld([](const MSG& AMsg) {
          const TdxBarHintTimers& timers = dxBarHintTimers();
          return !AMsg.hwnd && AMsg.wParam != 0 &&
                 (AMsg.wParam == timers.HintTimer || AMsg.wParam == timers.HiddenHintTimer);
        }) {}
};
