// Mouse tracking ticked as the system does (a tick queued for the shared timer
// window and handled by the loop) with the cursor put where each case needs it; the settings controller's hidden window and its
// listeners; the system controller's synchronise message; the module's
// cursors and its shutdown with tracking left behind.
#include "platform/WinApi.h"
#include "foundation/cxControlsTracking.h"

#include "foundation/cxControls.h"
#include "foundation/FoundationModules.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/dxCore.h"
#include "platform/core/Threads.h"
#include "platform/gui/Forms.h"

#include "tests/foundation/cxControlsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <utility>

namespace {

struct Caller : IcxMouseTrackingCaller {
  int Left = 0;
  void TrackedMouseLeft() override { ++Left; }
};

struct AreaCaller : IcxMouseTrackingArea {
  bool Inside = true;
  int Left = 0;
  TPoint Asked{-1, -1};
  bool ContainsClientPoint(const TPoint& P) override {
    Asked = P;
    return Inside;
  }
  void TrackedMouseLeft() override { ++Left; }
};

// A base control that counts its mouse-leave notices and the settings
// messages it receives.
class TCountingControl : public TcxControl {
 public:
  explicit TCountingControl(TComponent* AOwner) : TcxControl(AOwner) {}
  int Leaves = 0;
  int SettingsMessages = 0;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == DXM_SETTINGSCHANGED) ++SettingsMessages;
    TcxControl::WndProc(Message);
  }

 protected:
  void MouseLeft(TControl* AControl) override {
    ++Leaves;
    TcxControl::MouseLeft(AControl);
  }
};

// A shown form with a 100 x 50 control at client (10, 10).
struct TrackingFixture {
  TTimerStandIn timers;
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TCountingControl* control = nullptr;

  TrackingFixture() {
    form->SetBounds(100, 100, 300, 200);
    control = Make<TCountingControl>(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 100, 50);
    form->Show();
    PumpQueuedMessages();
  }
  // The moves the pointer makes are dropped: only the ticks tell of leaving.
  void CursorToClient(int X, int Y) {
    const TPoint s = control->ClientToScreen(TPoint(X, Y));
    SetCursorPos(s.X, s.Y);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
  }
  // A tick of the caller's timer, queued for the timer window as the system
  // queues it, and handled by the loop.
  static void Tick(IcxMouseTrackingCaller* ACaller) {
    TMouseTrackingTimer* timer = cxMouseTrackingTimerOf(ACaller);
    ASSERT_NE(timer, nullptr);
    PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
    PumpQueuedMessages();
  }
};

// A hidden message-only window: no top-level window is made for it
// (broadcasts reach a listener through its thread's relay; see AllocateMessageHWnd).
bool IsHiddenMessageOnly(HWND AWnd) {
  if (!AWnd || !IsWindow(AWnd) || IsWindowVisible(AWnd)) return false;
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w; w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    if (w == AWnd) return true;
  return false;
}

}  // namespace

TEST(cxControlsTracking, LeavingTheAreaTellsTheCallerAndTheControlWhenLeftToo) {
  struct Case {
    const char* name;
    TPoint cursor;   // client coordinates of the control
    bool tracking;   // still tracked after the tick
    int callerTold, controlTold;
  } cases[] = {
      {"inside the area", {15, 15}, true, 0, 0},
      {"inside the control, outside the area", {80, 40}, false, 1, 0},
      {"outside the control", {150, 40}, false, 1, 1},
  };
  for (const Case& c : cases) {
    TrackingFixture f;
    Caller caller;
    cxStartMouseTracking(f.control, TRect(0, 0, 50, 25), &caller);
    ASSERT_TRUE(cxIsMouseTracking(&caller)) << c.name;
    EXPECT_EQ(TTimerStandIn::Intervals().back(), 10u);
    f.CursorToClient(c.cursor.X, c.cursor.Y);
    TrackingFixture::Tick(&caller);
    EXPECT_EQ(cxIsMouseTracking(&caller), c.tracking) << c.name;
    EXPECT_EQ(caller.Left, c.callerTold) << c.name;
    EXPECT_EQ(f.control->Leaves, c.controlTold) << c.name;
    cxStopMouseTracking(&caller);
  }
  EXPECT_EQ(cxMouseTrackingCount(), 0);
}

namespace {

// A control tracked with itself as the caller, as the containers are.
class TTrackedControl : public TCountingControl, public IcxMouseTrackingCaller {
 public:
  explicit TTrackedControl(TComponent* AOwner) : TCountingControl(AOwner) {}
  ~TTrackedControl() override { cxStopMouseTracking(this); }
  int Told = 0;
  void TrackedMouseLeft() override { ++Told; }
};

struct TFreeSender : TObject {
  TObject* Keep = nullptr;   // freed never
  int Frees = 0;
  void Free(TObject* Sender) {
    if (Sender == Keep) return;
    ++Frees;
    TObject::Free(Sender);
  }
};

}  // namespace

// The leave notice a tick sends may run a handler that frees the tracked
// control, which is its own caller: the tick ends there, telling nobody more.
TEST(cxControlsTracking, ALeaveHandlerThatFreesTheTrackedControlEndsTheTick) {
  for (bool byParent : {false, true}) {
    SCOPED_TRACE(byParent ? "the parent's handler" : "its own handler");
    TrackingFixture f;
    auto* tracked = Make<TTrackedControl>(f.form.get());
    tracked->SetParent(f.control);
    tracked->SetBounds(5, 5, 40, 20);
    TFreeSender freer;
    freer.Keep = f.control;
    // A base control's leave handler hears of its children's leaving too.
    (byParent ? static_cast<TControl*>(f.control) : tracked)->OnMouseLeave =
        TNotifyEvent::Bind<&TFreeSender::Free>(&freer);
    PumpQueuedMessages();
    const HWND wnd = tracked->Handle();
    cxStartMouseTracking(tracked, TRect(0, 0, 40, 20), tracked);
    ASSERT_TRUE(cxIsMouseTracking(tracked));
    f.CursorToClient(180, 80);   // off the form's controls
    {
      TFreedMemoryKept kept;
      TrackingFixture::Tick(tracked);
    }
    EXPECT_EQ(freer.Frees, 1);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(cxMouseTrackingCount(), 0);
  }
}

// A caller that is not the control may go on tracking a control that is freed: the next
// tick finds the control gone, tells the caller and ends the tracking.
TEST(cxControlsTracking, AFreedControlEndsTheTrackingOfAnotherCaller) {
  TrackingFixture f;
  auto* tracked = Make<TCountingControl>(f.form.get());
  tracked->SetParent(f.form.get());
  tracked->SetBounds(10, 80, 60, 30);
  PumpQueuedMessages();
  Caller caller;
  cxStartMouseTracking(tracked, TRect(0, 0, 60, 30), &caller);
  const TPoint inside = tracked->ClientToScreen(TPoint(20, 10));
  SetCursorPos(inside.X, inside.Y);
  {
    TFreedMemoryKept kept;
    TObject::Free(tracked);
    TrackingFixture::Tick(&caller);
  }
  EXPECT_EQ(caller.Left, 1);
  EXPECT_FALSE(cxIsMouseTracking(&caller));
}

TEST(cxControlsTracking, AnAreaCallerDecidesWhatIsInside) {
  TrackingFixture f;
  AreaCaller caller;
  cxStartMouseTracking(f.control, TRect(0, 0, 10, 10), &caller);
  f.CursorToClient(60, 30);   // outside the rectangle given
  TrackingFixture::Tick(&caller);
  EXPECT_TRUE(cxIsMouseTracking(&caller));
  EXPECT_EQ(caller.Asked, TPoint(60, 30));
  caller.Inside = false;
  TrackingFixture::Tick(&caller);
  EXPECT_FALSE(cxIsMouseTracking(&caller));
  EXPECT_EQ(caller.Left, 1);
  EXPECT_EQ(f.control->Leaves, 0);   // the cursor is still over the control
}

TEST(cxControlsTracking, ADisabledControlEndsTrackingAtTheNextTick) {
  TrackingFixture f;
  AreaCaller caller;
  cxStartMouseTracking(f.control, TRect(0, 0, 100, 50), &caller);
  f.CursorToClient(20, 20);
  f.control->SetEnabled(false);
  TrackingFixture::Tick(&caller);
  EXPECT_FALSE(cxIsMouseTracking(&caller));
  EXPECT_EQ(caller.Left, 1);
  EXPECT_EQ(f.control->Leaves, 1);
}

TEST(cxControlsTracking, StartingTwiceKeepsTheFirstArea) {
  TrackingFixture f;
  Caller caller;
  cxStartMouseTracking(f.control, TRect(0, 0, 50, 25), &caller);
  TMouseTrackingTimer* first = cxMouseTrackingTimerOf(&caller);
  cxStartMouseTracking(f.control, TRect(0, 0, 100, 50), &caller);
  EXPECT_EQ(cxMouseTrackingCount(), 1);
  EXPECT_EQ(cxMouseTrackingTimerOf(&caller), first);
  const TPoint origin = f.control->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(first->Bounds, TRect(origin.X, origin.Y, origin.X + 50, origin.Y + 25));
  cxStopMouseTracking(&caller);
  EXPECT_FALSE(cxIsMouseTracking(&caller));
}

TEST(cxControlsTracking, SettingsControllerWindowLivesWithItsListeners) {
  TcxSettingsController* controller = cxGetSettingsController();
  ASSERT_EQ(controller->ListenerCount(), 0);
  EXPECT_EQ(controller->WindowHandle(), nullptr);
  {
    TrackingFixture f;
    // A base control listens from its creation; one without a window is
    // skipped when the listeners are told.
    Owned<TCountingControl> windowless = MakeOwned<TCountingControl>(nullptr);
    EXPECT_EQ(controller->ListenerCount(), 2);
    const HWND wnd = controller->WindowHandle();
    ASSERT_TRUE(IsHiddenMessageOnly(wnd));
    const int before = f.control->SettingsMessages;
    SendMessageW(wnd, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    SendMessageW(wnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(f.control->SettingsMessages, before + 1);
    EXPECT_EQ(windowless->SettingsMessages, 0);
    EXPECT_FALSE(windowless->HandleAllocated());
  }
  EXPECT_EQ(controller->ListenerCount(), 0);
  EXPECT_EQ(controller->WindowHandle(), nullptr);
}

namespace {

// Frees another listener, and makes a new control, as it handles the settings message.
class TReplacingListener : public TCountingControl {
 public:
  using TCountingControl::TCountingControl;
  TControl* Victim = nullptr;
  TCountingControl* Made = nullptr;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == DXM_SETTINGSCHANGED && Victim) {
      TWinControl* parent = Victim->Parent();
      TObject::Free(std::exchange(Victim, nullptr));
      Made = Make<TCountingControl>(Owner());
      Made->SetParent(parent);
      Made->SetBounds(0, 150, 20, 20);
    }
    TCountingControl::WndProc(Message);
  }
};

}  // namespace

// A listener's handling of the settings message may free others: each listener is told at
// most once, and only those listening when the notice came.
TEST(cxControlsTracking, AListenerFreedByAnotherIsNotTold) {
  TrackingFixture f;
  auto* replacing = Make<TReplacingListener>(f.form.get());
  replacing->SetParent(f.form.get());
  auto* victim = Make<TCountingControl>(f.form.get());
  victim->SetParent(f.form.get());
  auto* last = Make<TCountingControl>(f.form.get());
  last->SetParent(f.form.get());
  PumpQueuedMessages();
  replacing->Victim = victim;
  const int before = last->SettingsMessages;
  SendMessageW(cxGetSettingsController()->WindowHandle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
  ASSERT_NE(replacing->Made, nullptr);
  EXPECT_EQ(replacing->Made->SettingsMessages, 0);
  EXPECT_EQ(last->SettingsMessages, before + 1);
}

TEST(cxControlsTracking, SystemControllerRunsQueuedSynchronisation) {
  TcxSystemController* controller = cxGetSystemController();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(IsHiddenMessageOnly(controller->Handle()));
  bool ran = false;
  std::thread worker([&ran] { TThread::Synchronize(nullptr, [&ran] { ran = true; }); });
  // The call is queued once the event is signalled.
  WaitForSingleObject(SyncEvent(), INFINITE);
  SendMessageW(controller->Handle(), DXM_SYNCHRONIZE, 0, 0);
  EXPECT_TRUE(ran);
  worker.join();
}

TEST(cxControlsTracking, ModuleInstallsItsCursors) {
  const HCURSOR right = LoadCursorW(GetModuleHandleW(nullptr), L"CX_RIGHTSCROLLCURSOR");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(Screen->Cursors(crcxRightScroll), right);
  EXPECT_EQ(Screen->Cursors(crcxHandPoint), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
  for (TCursor id = crcxDragCopy; id <= crcxMultiDragCopy; ++id)
    EXPECT_NE(Screen->Cursors(id), Screen->Cursors(crDefault)) << id;
}

// The module's start-up counts its entries: only the last exit shuts it down.
TEST(cxControlsTracking, StartUpEnteredTwiceShutsDownAtTheLastExitOnly) {
  TcxSystemController* controller = cxGetSystemController();
  ASSERT_NE(controller, nullptr);
  cxControlsInitialize();
  EXPECT_EQ(cxGetSystemController(), controller);
  cxControlsFinalize();
  EXPECT_EQ(cxGetSystemController(), controller);
  EXPECT_FALSE(cxControlsIsFinalizing());
}

TEST(cxControlsTracking, ShutdownWithTrackingLeftReportsAndStillFinishes) {
  Caller caller;
  cxStartMouseTracking(nullptr, TRect(0, 0, 10, 10), &caller);
  try {
    cxControlsFinalize();
    ADD_FAILURE() << "no report";
  } catch (const EdxException& e) {
    EXPECT_EQ(e.Message, L"MouseTrackingTimerList.Count <> 0");
  }
  EXPECT_EQ(cxMouseTrackingCount(), 0);
  EXPECT_EQ(cxGetSystemController(), nullptr);
  EXPECT_TRUE(cxControlsIsFinalizing());
  cxStartMouseTracking(nullptr, TRect(0, 0, 10, 10), &caller);
  EXPECT_FALSE(cxIsMouseTracking(&caller));
  cxControlsInitialize();
  EXPECT_NE(cxGetSystemController(), nullptr);
  EXPECT_FALSE(cxControlsIsFinalizing());
}

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM ACount) {
  ++*reinterpret_cast<int*>(ACount);
  return TRUE;
}

// The thread's top-level and message-only windows.
int ThreadWindowCount() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, static_cast<LPARAM>(reinterpret_cast<INT_PTR>(&count)));
  for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) != nullptr;)
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) ++count;
  return count;
}

}  // namespace

// The base controls' modules shut down in reverse start order, as the program
// ends, and start again: the windows they made go with the shutdown, none is
// made while they are down, and each is made again after the start.
TEST(cxControlsTracking, ModulesShutDownWholeAndStartAgain) {
  std::vector<const TModuleStep*> steps;
  for (const wchar_t* name : {L"cxControlsRoutines", L"cxControlsTimer", L"cxContainer", L"cxControls"})
    for (const TModuleStep& step : FoundationModules())
      if (std::wstring_view(step.Name) == name) steps.push_back(&step);
  ASSERT_EQ(steps.size(), 4u);
  TChangeCounter ticks;
  auto startTimer = [&ticks] {
    Owned<TcxTimer> timer(Make<TcxTimer>(nullptr));
    timer->SetOnTimer(ticks.Event());
    return timer->TimerOn();
  };
  ASSERT_NE(cxGetMessageWindow(), nullptr);
  ASSERT_TRUE(startTimer());
  ASSERT_NE(cxGetSystemController(), nullptr);
  cxGetSystemController()->Handle();
  const int windows = ThreadWindowCount();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)->Finalize();
    EXPECT_EQ(cxGetMessageWindow(), nullptr);
    EXPECT_FALSE(startTimer());
    EXPECT_EQ(cxGetTimerWindowHandle(), nullptr);
    EXPECT_EQ(cxGetSystemController(), nullptr);
    EXPECT_EQ(ThreadWindowCount(), windows - 3) << "the message, timer and system controller windows";

    for (const TModuleStep* step : steps) step->Initialize();
    EXPECT_NE(cxGetMessageWindow(), nullptr);
    EXPECT_TRUE(startTimer());
    ASSERT_NE(cxGetSystemController(), nullptr);
    cxGetSystemController()->Handle();
    EXPECT_EQ(ThreadWindowCount(), windows);
    EXPECT_NE(Screen->Cursors(crcxRightScroll), Screen->Cursors(crDefault));
  }
}

// Only "one screen at a time" is a page; an ordinary line count larger than a page is kept.
TEST(cxControlsTracking, WheelStepsFollowTheSystemLineCount) {
  struct Case {
    UINT lines;
    int pageLines, steps;
  } cases[] = {{3, 10, 3}, {0, 10, 0}, {WHEEL_PAGESCROLL, 7, 7}, {WHEEL_PAGESCROLL, 0, 1}, {12, 5, 12}, {500, 20, 500}};
  for (const Case& c : cases) EXPECT_EQ(cxWheelScrollSteps(c.lines, c.pageLines), c.steps) << c.lines;
}

// A leave handler that serves messages (a dialog, a hint shown at once) lets
// the next ticks of the same tracking through: they do not tell the leave
// again inside it, nested one deeper each tick.
TEST(cxControlsTracking, ALeaveHandlerThatServesMessagesIsToldOnce) {
  TrackingFixture f;
  Caller caller;
  cxStartMouseTracking(f.control, TRect(0, 0, 50, 25), &caller);
  TMouseTrackingTimer* timer = cxMouseTrackingTimerOf(&caller);
  const UINT_PTR id = timer->EventID();
  struct TNested : TObject {
    UINT_PTR Id;
    int Calls = 0;
    void Leave(TObject*) {
      if (++Calls > 3) return;   // the loop's bound when every tick tells again
      PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, Id, 0);
      PumpQueuedMessages();
    }
  } nested;
  nested.Id = id;
  f.control->OnMouseLeave = TNotifyEvent::Bind<&TNested::Leave>(&nested);
  f.CursorToClient(150, 40);
  PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, id, 0);
  PumpQueuedMessages();
  EXPECT_EQ(nested.Calls, 1);
  EXPECT_EQ(caller.Left, 1);
  EXPECT_EQ(f.control->Leaves, 1);
  EXPECT_FALSE(cxIsMouseTracking(&caller));
}
