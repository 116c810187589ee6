// A captioned top-level window with a system menu of its own that records
// the system commands it is sent (the stand-in of an MDI child whose system
// menu the bars show).
#pragma once

#include "platform/WinApi.h"

#include <vector>

class TSysCommandWindow {
 public:
  TSysCommandWindow() {
    Commands().clear();
    WNDCLASSW cls{};
    cls.lpfnWndProc = &Proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kClassName;
    RegisterClassW(&cls);
    FWnd = CreateWindowExW(0, kClassName, L"child", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           cls.hInstance, nullptr);
  }
  ~TSysCommandWindow() {
    DestroyWindow(FWnd);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  }
  TSysCommandWindow(const TSysCommandWindow&) = delete;
  TSysCommandWindow& operator=(const TSysCommandWindow&) = delete;

  HWND Wnd() const { return FWnd; }
  // The commands every such window heard, in order.
  static std::vector<WPARAM>& Commands() {
    static std::vector<WPARAM> commands;
    return commands;
  }

 private:
  static constexpr const wchar_t* kClassName = L"LanzeSysCommandTestWindow";
  static LRESULT CALLBACK Proc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (AMsg == WM_SYSCOMMAND) {
      Commands().push_back(AWParam);
      return 0;
    }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
  }
  HWND FWnd = nullptr;
};
