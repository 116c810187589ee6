// Real input (SendInput) given in steps, each sent once the one before it
// went through, whichever message loop read it: a press that starts a loop
// of its own (a toolbar's or a link's drag, a menu's) is answered from inside
// that loop, as a user's hand goes on while it runs. Each step is followed by
// the marker key F13; a keyboard hook set after every other one of the thread
// sees the marker's release as the loop reading the input takes it, and posts
// the next step to a window that any loop dispatches to.
#pragma once

#include "platform/WinApi.h"
#include "tests/support/MessagePump.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// A screen point as an absolute pointer position; the pointer moves there,
// then the buttons change as the flags say (none: a move alone).
inline INPUT dxBarStepMouse(POINT AAt, DWORD AButtons = 0) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(AAt.x) * 65536 + 32768) / w);
  in.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(AAt.y) * 65536 + 32768) / h);
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | AButtons;
  return in;
}

// A press and release of the left button at the point, the pointer moved there first.
inline std::vector<INPUT> dxBarStepClick(POINT AAt) {
  return {dxBarStepMouse(AAt), dxBarStepMouse(AAt, MOUSEEVENTF_LEFTDOWN), dxBarStepMouse(AAt, MOUSEEVENTF_LEFTUP)};
}

// Keys pressed and released, each in turn.
inline std::vector<INPUT> dxBarStepKeys(std::initializer_list<WORD> AKeys) {
  std::vector<INPUT> inputs;
  for (WORD key : AKeys)
    for (bool up : {false, true}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = key;
      in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(in);
    }
  return inputs;
}

class TdxBarStepInput {
 public:
  using TStep = std::function<std::vector<INPUT>()>;

  explicit TdxBarStepInput(std::vector<TStep> ASteps) : FSteps(std::move(ASteps)) {
    FWindow = CreateWindowExW(0, ClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Current() = this;
    FHook = SetWindowsHookExW(WH_KEYBOARD, &KeyboardProc, nullptr, GetCurrentThreadId());
  }
  ~TdxBarStepInput() {
    UnhookWindowsHookEx(FHook);
    if (Current() == this) Current() = nullptr;
    DestroyWindow(FWindow);
  }
  TdxBarStepInput(const TdxBarStepInput&) = delete;
  TdxBarStepInput& operator=(const TdxBarStepInput&) = delete;

  // Sends the first step and runs the thread's loop until the last one went
  // through, or, once it was sent, until AEnded holds: input that frees the
  // program's last window leaves no window of it for the marker to reach.
  // False when input was refused or on a hang.
  bool Run(const std::function<bool()>& AEnded = {}) {
    SendNext();
    return PumpMessagesUntil([&] {
      return FFailed || FDone || (FNext == FSteps.size() && AEnded && AEnded());
    }) && !FFailed;
  }
  // How many steps were sent so far.
  size_t Sent() const { return FNext; }

 private:
  static TdxBarStepInput*& Current() {
    static TdxBarStepInput* current = nullptr;
    return current;
  }
  static const wchar_t* ClassName() {
    static const ATOM atom = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &WindowProc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"LanzeTestBarStepInput";
      return RegisterClassW(&c);
    }();
    (void)atom;
    return L"LanzeTestBarStepInput";
  }
  static LRESULT CALLBACK WindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (AMsg == WM_APP)
      if (auto* self = reinterpret_cast<TdxBarStepInput*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA))) {
        self->SendNext();
        return 0;
      }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
  }
  // The marker's release, as a loop removes it from the queue.
  static LRESULT CALLBACK KeyboardProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    TdxBarStepInput* self = Current();
    if (ACode == HC_ACTION && AWParam == VK_F13 && (ALParam & (LPARAM(1) << 31)) && self) {
      if (self->FNext < self->FSteps.size())
        PostMessageW(self->FWindow, WM_APP, 0, 0);
      else
        self->FDone = true;
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  void SendNext() {
    if (FNext >= FSteps.size()) return;
    std::vector<INPUT> inputs = FSteps[FNext++]();
    for (const INPUT& marker : dxBarStepKeys({VK_F13})) inputs.push_back(marker);
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) FFailed = true;
  }

  std::vector<TStep> FSteps;
  size_t FNext = 0;
  bool FDone = false;
  bool FFailed = false;
  HWND FWindow = nullptr;
  HHOOK FHook = nullptr;
};
