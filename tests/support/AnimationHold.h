// A menu animation held at the frame it drew until the menu ends it: the
// animation thread waits for the end the main thread asks for as the menu
// goes (the thread's terminated flag, which has no event to wait on). Nothing
// is timed: the pause only yields the processor while the flag is not set.
#pragma once

#include "bars/controls/dxBarMenuAnimation.h"
#include "platform/WinApi.h"

inline void HoldAnimationUntilItEnds(TdxBarAnimationThread* AThread) {
  while (!AThread->Terminated()) Sleep(1);
}
