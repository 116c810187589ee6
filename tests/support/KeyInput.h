// Real keyboard input for tests that watch keys go through the hooks.
#pragma once

#include "platform/WinApi.h"

#include <string_view>
#include <utility>
#include <vector>

// Text as the keyboard's Unicode packets, each character pressed and
// released: the path typed Chinese takes from an input method.
inline std::vector<INPUT> UnicodeTextInputs(std::wstring_view AText) {
  std::vector<INPUT> inputs;
  for (wchar_t c : AText)
    for (bool up : {false, true}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wScan = c;
      in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(in);
    }
  return inputs;
}

// The keys, each (virtual key, released) in order, then Escape, which ends a
// system menu loop an unswallowed Alt or F10 may have begun, and the marker
// key F13 pressed and released: once the marker has gone through, so have
// the keys before it. Without AEscapeFirst only the marker follows: for
// keys the test knows the bars swallow, where Escape would have a meaning.
inline std::vector<INPUT> KeysThenMarker(const std::vector<std::pair<WORD, bool>>& AKeys, bool AEscapeFirst = true) {
  std::vector<INPUT> inputs;
  auto add = [&inputs](WORD AKey, bool AUp) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = AKey;
    in.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  };
  for (auto [key, up] : AKeys) add(key, up);
  for (WORD key : {WORD(VK_ESCAPE), WORD(VK_F13)}) {
    if (key == VK_ESCAPE && !AEscapeFirst) continue;
    add(key, false);
    add(key, true);
  }
  return inputs;
}
