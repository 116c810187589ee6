// Test controls and helpers of the controls tests: a host window that plays
// the part of a form, controls that count their live instances and log what
// happens to them, bounded message pumps.
#pragma once

#include "platform/WinApi.h"
#include "platform/gui/Controls.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ctltest {

// Every test control adds itself here while alive.
int& LiveControls();

// What the test controls saw, in order ("enter:A", "click:B", ...).
std::vector<std::wstring>& Log();
inline void Note(const std::wstring& s) { Log().push_back(s); }

// Windows of this thread, child windows included.
int ThreadWindowCount();

// A windowed container that paints itself: fills its client area with Fill
// (unless clNone) and then runs PaintProc.
class TCtlPanel : public TCustomControl {
  DECLARE_CLASS(TCtlPanel, TCustomControl)
  explicit TCtlPanel(TComponent* owner);
  ~TCtlPanel() override;
  void Paint() override;

  TColor Fill = clNone;
  std::function<void(TCtlPanel*)> PaintProc;
  // Messages of the control's own table: a user message answered with 42
  // and the notifications the tests look at.
  void WMUserTest(TMessage& m);
  void CNCommand(TWMCommand& m);
  void CMDialogKeyTest(TWMKey& m);
  void CMMouseEnterTest(TCMMouseEnterLeave& m);
  void CMMouseLeaveTest(TCMMouseEnterLeave& m);
  void CMTextChangedTest(TMessage& m);
  // Runs as the panel learns that the mouse entered or left it or a child
  // (before it passes the notice on); may free the child.
  std::function<void(TCMMouseEnterLeave&)> MouseNotice;
  TWMCommand LastCommand{};
  int TextChanges = 0;
  bool DialogKeyTaken = false;
};

// A control without a window that fills itself with Fill.
class TCtlGraphic : public TGraphicControl {
  DECLARE_CLASS(TCtlGraphic, TGraphicControl)
  explicit TCtlGraphic(TComponent* owner);
  ~TCtlGraphic() override;
  void Paint() override;
  TColor Fill = clGreen;
};

// Sets the name and logs enter/exit/click under it.
template <class T>
T* Named(T* c, const wchar_t* name) {
  c->SetName(name);
  return c;
}
void LogEvents(TControl* c);

// A plain top-level window of the thread that hosts a root control through
// its ParentWindow, as a form would.
class HostWindow {
 public:
  HostWindow(int w = 400, int h = 300);
  ~HostWindow();
  HWND Handle() const { return wnd_; }

 private:
  HWND wnd_;
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A root panel of w×h at (0, 0) in the host window.
  TCtlPanel* MakeRoot(int w = 400, int h = 300);
  HostWindow* host = nullptr;
  TCtlPanel* root = nullptr;
  int liveAtStart = 0;
};

inline LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace ctltest

namespace ctltest {

// Mouse input through the system's input queue, as a user gives it: the
// capture and the window under the pointer decide where it goes. A move of
// the pointer to a client point of a control, with the button flags given (a
// press or a release where the pointer then is); ATime, when not 0, is the
// time the input carries (the system's double-click time reads it).
inline INPUT MouseAt(TControl* AControl, int X, int Y, DWORD AFlags = 0, DWORD ATime = 0) {
  const TPoint s = AControl->ClientToScreen({X, Y});
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(s.X, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(s.Y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | AFlags;
  in.mi.time = ATime;
  return in;
}
// A press or release where the pointer is.
inline INPUT MouseButton(DWORD AFlags, DWORD ATime = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = AFlags;
  in.mi.time = ATime;
  return in;
}
inline INPUT Key(WORD AKey, bool AUp = false) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = AKey;
  in.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
  return in;
}
// Sends the input and handles everything it brings.
inline void Give(std::vector<INPUT> AInputs) {
  EXPECT_EQ(SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT)), AInputs.size());
  PumpPending();
}

}  // namespace ctltest
