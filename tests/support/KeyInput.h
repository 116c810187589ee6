// Real keyboard input for tests that watch keys go through the hooks.
#pragma once

#include "platform/WinApi.h"
#include "tests/support/MessagePump.h"

#include <functional>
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

// Counts the marker key F13 as it goes through the thread's keyboard hooks.
// Set after every other hook of the thread (the bars' one, which swallows the
// keys an open menu takes), it is the first to see each key, so the marker is
// counted whoever takes it.
class TKeyInputMarker {
 public:
  TKeyInputMarker() {
    Current() = this;
    hook_ = SetWindowsHookExW(WH_KEYBOARD, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TKeyInputMarker() {
    UnhookWindowsHookEx(hook_);
    Current() = nullptr;
  }
  TKeyInputMarker(const TKeyInputMarker&) = delete;
  TKeyInputMarker& operator=(const TKeyInputMarker&) = delete;
  int Seen() const { return seen_; }

 private:
  static TKeyInputMarker*& Current() {
    static TKeyInputMarker* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == VK_F13 && Current()) ++Current()->seen_;
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK hook_ = nullptr;
  int seen_ = 0;
};

// Presses and releases the keys as a user does (SendInput: through the
// thread's keyboard hooks to the focused window), then the marker, and runs
// the message loop until the marker went through, by then the keys before it
// have been handled. No Escape first (see KeysThenMarker) unless asked. The
// loop is one message dispatched at a time, or AStep: the application's own
// loop, which offers keys to the form's dialog keys and shortcuts first.
// False when the input was refused or on a hang.
inline bool PressKeys(const std::vector<std::pair<WORD, bool>>& AKeys, bool AEscapeFirst = false,
                      const std::function<void()>& AStep = {}) {
  TKeyInputMarker marker;
  std::vector<INPUT> inputs = KeysThenMarker(AKeys, AEscapeFirst);
  if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) return false;
  const auto done = [&marker] { return marker.Seen() >= 2; };
  return AStep ? WaitUntil(done, AStep) : PumpMessagesUntil(done);
}
