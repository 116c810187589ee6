#include "bars/controls/dxBarMenuAnimation.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "bars/model/dxBarPopupMenus.h"
#include "platform/core/Threads.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Messaging.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace {

TdxBarAnimationInfo MenuAnimationInfo(TdxBarMenuAnimations AType, int AWidth, int AHeight) {
  TdxBarAnimationInfo info;
  info.AnimationType = AType;
  info.RealLeft = 300;
  info.RealTop = 200;
  info.RealClientWidth = AWidth;
  info.RealClientHeight = AHeight;
  info.BorderWidth = 4;
  info.BorderHeight = 4;
  dxBarInitAnimationGrowth(info, AWidth, AHeight);
  return info;
}

}  // namespace

TEST(dxBarMenuAnimationFrames, GrowthOfUnfoldAndSlide) {
  const struct {
    TdxBarMenuAnimations Type;
    int W, H;
    int FirstValue, Delta, Step, Frames;
    TRect Old;
  } cases[] = {
      {maUnfold, 200, 120, -80, 120, 8, 15, TRect(0, 0, 80, 0)},   // wider: the width starts ahead
      {maUnfold, 100, 180, 80, 100, 8, 12, TRect(0, 0, 0, 80)},    // taller: the height starts ahead
      {maSlide, 150, 340, 0, 340, 17, 20, TRect(0, 0, 150, 0)},    // 340 pixels: 20 frames
  };
  for (const auto& c : cases) {
    const TdxBarAnimationInfo info = MenuAnimationInfo(c.Type, c.W, c.H);
    EXPECT_EQ(info.FirstValue, c.FirstValue);
    EXPECT_EQ(info.Delta, c.Delta);
    EXPECT_EQ(info.Step, c.Step);
    EXPECT_EQ(info.OldClientRect, c.Old);
    EXPECT_EQ(dxBarAnimationFrameCount(info), c.Frames);
  }
}

TEST(dxBarMenuAnimationFrames, SizesPositionsAndStripsPerDirection) {
  // Wider than tall, unfolding down and right: both sides grow by 8, the width 80 ahead.
  TdxBarAnimationInfo info = MenuAnimationInfo(maUnfold, 200, 120);
  TdxBarAnimationFrame f = dxBarCalcAnimationFrame(info, 1, 300, 200, TSize(200, 120));
  EXPECT_EQ(f.ClientWidth, 88);
  EXPECT_EQ(f.ClientHeight, 8);
  EXPECT_EQ(f.WindowBounds, TRect(300, 200, 392, 212));
  // The image's bottom-left part; the old content (80 x 0) moves to the bottom edge.
  EXPECT_EQ(f.Source, TRect(0, 112, 88, 120));
  EXPECT_EQ(f.Strips[0], TRect(0, 0, 88, 8));
  f = dxBarCalcAnimationFrame(info, 15, 300, 200, TSize(192, 112));
  EXPECT_EQ(f.ClientWidth, 200);
  EXPECT_EQ(f.ClientHeight, 120);

  // Growing to the left and up: the right and bottom edges stay where the window stands.
  info = MenuAnimationInfo(maUnfold, 100, 180);
  info.LeftDirection = true;
  info.TopDirection = true;
  f = dxBarCalcAnimationFrame(info, 2, 300, 200, TSize(100, 180));
  EXPECT_EQ(f.ClientWidth, 16);
  EXPECT_EQ(f.ClientHeight, 96);
  EXPECT_EQ(f.WindowBounds, TRect(384, 284, 404, 384));
  EXPECT_EQ(f.Source, TRect(0, 0, 16, 96));
  // The system left the first frame's content (8 x 88) down and right by the growth.
  info.OldClientRect = TRect(0, 0, 8, 88);
  f = dxBarCalcAnimationFrame(info, 2, 392, 292, TSize(8, 88));
  EXPECT_EQ(f.OldFrom, TRect(8, 8, 16, 96));
  EXPECT_EQ(f.OldTo, TRect(0, 0, 8, 88));

  // Growing to the left only: the image's bottom-right part, old content to the bottom-right corner.
  info = MenuAnimationInfo(maUnfold, 100, 180);
  info.LeftDirection = true;
  info.OldClientRect = TRect(0, 0, 8, 88);
  f = dxBarCalcAnimationFrame(info, 2, 392, 200, TSize(8, 88));
  EXPECT_EQ(f.WindowBounds, TRect(384, 200, 404, 300));
  EXPECT_EQ(f.Source, TRect(84, 84, 100, 180));
  EXPECT_EQ(f.OldFrom, TRect(8, 0, 16, 88));
  EXPECT_EQ(f.OldTo, TRect(8, 8, 16, 96));
  EXPECT_EQ(f.Strips[0], TRect(0, 0, 16, 8));
  EXPECT_EQ(f.Strips[1], TRect(0, 8, 8, 96));
  EXPECT_EQ(f.StripSources[1], TPoint(84, 92));

  // A slide keeps the full width from the first frame; only the height grows, by 17.
  info = MenuAnimationInfo(maSlide, 150, 340);
  f = dxBarCalcAnimationFrame(info, 1, 300, 200, TSize(150, 340));
  EXPECT_EQ(f.ClientWidth, 150);
  EXPECT_EQ(f.ClientHeight, 17);
}

// ---------------------------------------------------------------------------
// The thread on a real menu window, paced by the test
// ---------------------------------------------------------------------------

namespace {

// Holds the worker after each frame until the test lets it go on (or the
// animation is stopped), and counts the frames drawn.
struct TAnimationGate {
  HANDLE FrameDrawn = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE Proceed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> Frames{0};
  ~TAnimationGate() {
    CloseHandle(FrameDrawn);
    CloseHandle(Proceed);
  }
};

class dxBarMenuAnimationWindow : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    dxBarAnimationFramePacer() = [this](TdxBarAnimationThread* AThread) {
      ++Gate.Frames;
      SetEvent(Gate.FrameDrawn);
      while (!AThread->Terminated() && WaitForSingleObject(Gate.Proceed, 5) == WAIT_TIMEOUT) {
      }
    };
  }
  void TearDown() override {
    dxBarAnimationFramePacer() = nullptr;
    TBarWindowTest::TearDown();
  }
  TdxBarInternalSubMenuControl* OpenAnimated(TdxBarMenuAnimations AAnimation, int ACount) {
    Manager->SetMenuAnimations(AAnimation);
    Form->Show();
    auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
    for (int i = 0; i < ACount; ++i) menu->ItemLinks()->Add(Manager->AddButton());
    menu->SetMenuOrigin(TPoint(200, 150));
    menu->SetShowAnimation(true);
    menu->Show();
    return menu;
  }
  // A popup menu of entries that animates with the manager's animation.
  TdxBarPopupMenu* AnimatedPopup(TdxBarMenuAnimations AAnimation, int ACount) {
    Manager->SetMenuAnimations(AAnimation);
    Form->Show();
    auto* popup = Make<TdxBarPopupMenu>(Form);
    for (int i = 0; i < ACount; ++i) AddEntry(popup, L"工序");
    PumpQueuedMessages();
    return popup;
  }
  // Pumps (the worker's window moves are sent to this thread) until a frame is drawn.
  bool WaitForFrame() {
    return PumpUntil([this] { return WaitForSingleObject(Gate.FrameDrawn, 0) == WAIT_OBJECT_0; });
  }
  TAnimationGate Gate;
};

// With no application window, a worker's wake-up is a message to the UI
// thread itself, which only the loop that runs can serve: the test sends it
// that way, whether or not the application made its window.
class TThreadMessageWake : public TObject {
 public:
  TThreadMessageWake() : FSaved(SetWakeMainThread(TNotifyEvent::Bind<&TThreadMessageWake::Wake>(this))) {}
  ~TThreadMessageWake() { SetWakeMainThread(FSaved); }
  TThreadMessageWake(const TThreadMessageWake&) = delete;
  TThreadMessageWake& operator=(const TThreadMessageWake&) = delete;

 private:
  void Wake(TObject*) { PostThreadMessageW(MainThreadID(), WM_NULL, 0, 0); }
  TNotifyEvent FSaved;
};

// Calls the check with each message the thread's loops take from the queue
// (the popup's own loop, while it runs).
class TLoopMessageWatch {
 public:
  explicit TLoopMessageWatch(std::function<void()> ACheck) : FCheck(std::move(ACheck)) {
    Current() = this;
    FHook = SetWindowsHookExW(WH_GETMESSAGE, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TLoopMessageWatch() {
    UnhookWindowsHookEx(FHook);
    Current() = nullptr;
  }
  TLoopMessageWatch(const TLoopMessageWatch&) = delete;
  TLoopMessageWatch& operator=(const TLoopMessageWatch&) = delete;

 private:
  static TLoopMessageWatch*& Current() {
    static TLoopMessageWatch* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == PM_REMOVE && Current()) Current()->FCheck();
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  std::function<void()> FCheck;
  HHOOK FHook = nullptr;
};

}  // namespace

// The animated popup runs its own loop; the thread's end and the final
// placement reach the menu inside it, and the menu, no longer animating,
// paints. (The hang guard is a ceiling only: it closes a menu that never
// finishes, which fails the test.)
TEST_F(dxBarMenuAnimationWindow, AnAnimatedPopupMenuFinishesInsideItsOwnLoop) {
  dxBarAnimationFramePacer() = nullptr;
  TdxBarPopupMenu* popup = AnimatedPopup(maSlide, 6);
  TThreadMessageWake wake;
  bool animated = false, finished = false, painted = false;
  TLoopMessageWatch watch([&] {
    TdxBarSubMenuControl* window = WindowOf(popup);
    if (!window || finished) return;
    if (window->IsAnimating()) animated = true;
    if (!animated || window->IsAnimating() || window->ShowAnimation()) return;
    finished = true;
    // The menu draws again: more than its background is on the window.
    const TTestWindowPixels pixels(window->WindowHandle());
    const TRect all(0, 0, pixels.Width(), pixels.Height());
    painted = pixels.Count(all, pixels.At(pixels.Width() - 3, pixels.Height() / 2), false) > 0;
    PostMessageW(window->WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  THangGuard guard([popup] {
    if (TdxBarSubMenuControl* window = WindowOf(popup)) window->HideAll();
  });
  popup->Popup(Form->Left() + 40, Form->Top() + 60);
  EXPECT_FALSE(guard.Fired());
  EXPECT_TRUE(animated);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(painted);
  EXPECT_FALSE(popup->IsPopupVisible());
}

// A key typed while the menu grows, inside the popup's own loop, ends the
// animation at once: the menu stands at its final place and size.
TEST_F(dxBarMenuAnimationWindow, AKeyDuringTheAnimationEndsItAtTheFinalPlace) {
  TdxBarPopupMenu* popup = AnimatedPopup(maSlide, 6);
  TThreadMessageWake wake;
  TdxBarAnimationInfo info{};
  bool sent = false, ended = false;
  int framesAtKey = 0;
  TRect placed;
  RECT client{};
  HWND helper = nullptr;
  // The first frame drawn, the key goes in (the worker waits at the gate meanwhile).
  helper = AllocateHWnd([&](TMessage& m) {
    if (m.Msg != WM_APP) {
      m.Result = DefWindowProcW(helper, m.Msg, m.WParam, m.LParam);
      return;
    }
    TdxBarSubMenuControl* window = WindowOf(popup);
    if (!window || !window->IsAnimating() || sent) return;
    info = window->AnimationThread()->AnimationInfo();
    GetClientRect(window->WindowHandle(), &client);
    framesAtKey = Gate.Frames.load();
    std::vector<INPUT> keys = KeysThenMarker({{VK_DOWN, false}, {VK_DOWN, true}}, false);
    sent = SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
  });
  dxBarAnimationFramePacer() = [this, helper](TdxBarAnimationThread* AThread) {
    if (++Gate.Frames == 1) PostMessageW(helper, WM_APP, 0, 0);
    while (!AThread->Terminated() && WaitForSingleObject(Gate.Proceed, 5) == WAIT_TIMEOUT) {
    }
  };
  TLoopMessageWatch watch([&] {
    TdxBarSubMenuControl* window = WindowOf(popup);
    if (!sent || ended || !window || window->IsAnimating()) return;
    ended = true;
    placed = dxBarGetWindowRect(window->WindowHandle());
    EXPECT_FALSE(window->ShowAnimation());
    EXPECT_TRUE(IsWindowVisible(window->WindowHandle()));
    PostMessageW(window->WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  THangGuard guard([popup] {
    if (TdxBarSubMenuControl* window = WindowOf(popup)) window->HideAll();
  });
  popup->Popup(Form->Left() + 40, Form->Top() + 60);
  DeallocateHWnd(helper);
  EXPECT_FALSE(guard.Fired());
  ASSERT_TRUE(sent);
  ASSERT_TRUE(ended);
  EXPECT_EQ(framesAtKey, 1);
  EXPECT_EQ(Gate.Frames.load(), 1);
  // Mid-animation the window was shorter than it became.
  EXPECT_LT(client.bottom, info.RealClientHeight);
  EXPECT_EQ(placed, TRect(info.RealLeft, info.RealTop, info.RealLeft + info.BorderWidth + info.RealClientWidth,
                          info.RealTop + info.BorderHeight + info.RealClientHeight));
}

TEST_F(dxBarMenuAnimationWindow, AnUnpacedAnimationReachesTheExactFinalSize) {
  auto* menu = OpenAnimated(maUnfold, 3);
  ASSERT_TRUE(menu->IsAnimating());
  const TdxBarAnimationInfo info = menu->AnimationThread()->AnimationInfo();
  // Let every frame go; the client height is not a multiple of the step in general.
  ASSERT_TRUE(PumpUntil([&] {
    SetEvent(Gate.Proceed);
    // The final placement follows the thread's end.
    return !menu->IsAnimating() && !menu->ShowAnimation();
  }));
  EXPECT_EQ(Gate.Frames.load(), dxBarAnimationFrameCount(info));
  RECT client{};
  GetClientRect(menu->WindowHandle(), &client);
  EXPECT_EQ(client.right, info.RealClientWidth);
  EXPECT_EQ(client.bottom, info.RealClientHeight);
  menu->Hide();
}

TEST_F(dxBarMenuAnimationWindow, FreeingTheMenuMidAnimationWaitsAndPlacesNothing) {
  auto* menu = OpenAnimated(maUnfold, 8);
  ASSERT_TRUE(menu->IsAnimating());
  ASSERT_TRUE(WaitForFrame());
  const HWND wnd = menu->WindowHandle();
  const int frames = Gate.Frames.load();
  TObject::Free(menu);
  // The worker was stopped and waited for: no frame after the free, no window left.
  EXPECT_EQ(Gate.Frames.load(), frames);
  EXPECT_FALSE(IsWindow(wnd));
  PumpQueuedMessages();
}

// While a key waits for the worker to stop, the thread serves messages sent
// from elsewhere (another thread, a broadcast); one whose handler frees the
// menu stops the same animation again from inside that wait. Each stop waits,
// the thread is freed once, and the key's or the press's handler ends on the
// freed menu without touching it.
TEST_F(dxBarMenuAnimationWindow, AMenuFreedWhileAKeyWaitsForTheWorkerEndsCleanly) {
  TdxBarInternalSubMenuControl* menu = nullptr;
  HWND helper = nullptr;
  int freed = 0;
  helper = AllocateHWnd([&](TMessage& m) {
    if (m.Msg != WM_APP) {
      m.Result = DefWindowProcW(helper, m.Msg, m.WParam, m.LParam);
      return;
    }
    ++freed;
    TObject::Free(menu);
  });
  std::atomic<bool> notified{false};
  dxBarAnimationFramePacer() = [this, helper, &notified](TdxBarAnimationThread* AThread) {
    ++Gate.Frames;
    SetEvent(Gate.FrameDrawn);
    while (!AThread->Terminated() && WaitForSingleObject(Gate.Proceed, 5) == WAIT_TIMEOUT) {
    }
    // Told to stop: the UI thread waits for this one now and serves what is sent to it.
    if (AThread->Terminated() && !notified.exchange(true)) SendNotifyMessageW(helper, WM_APP, 0, 0);
  };
  // A key and a mouse press both stop the animation first.
  for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
    SCOPED_TRACE(message);
    notified = false;
    freed = 0;
    menu = OpenAnimated(maUnfold, 8);
    ASSERT_TRUE(menu->IsAnimating());
    ASSERT_TRUE(WaitForFrame());
    const HWND wnd = menu->WindowHandle();
    TObjectWatch watch(menu);
    SendMessageW(wnd, message, message == WM_KEYDOWN ? VK_DOWN : MK_LBUTTON, message == WM_KEYDOWN ? 0 : MAKELPARAM(5, 5));
    EXPECT_TRUE(notified.load());
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(watch.Alive());
    EXPECT_FALSE(IsWindow(wnd));
    PumpQueuedMessages();
  }
  DeallocateHWnd(helper);
}

// Out of resources, the picture the frames are drawn from cannot be made
// (its memory device context or its bitmap): what was made of it is given
// back, nothing is drawn from it, and the menu stands at its place.
TEST_F(dxBarMenuAnimationWindow, APictureThatCannotBeMadeLeaksNothing) {
  auto* menu = OpenAnimated(maNone, 4);
  ASSERT_FALSE(menu->IsAnimating());
  RECT client{};
  GetClientRect(menu->WindowHandle(), &client);
  TdxBarAnimationInfo info{};
  info.AnimationMenu = menu;
  info.AnimationType = maSlide;
  info.RealClientWidth = client.right;
  info.RealClientHeight = client.bottom;
  dxBarInitAnimationGrowth(info, client.right, client.bottom);
  for (const long skip : {0L, 1L}) {
    SCOPED_TRACE(skip == 0 ? "device context" : "bitmap");
    const long dcs = GdiAccounting::Live(gokDC), bitmaps = GdiAccounting::Live(gokBitmap);
    GdiAccounting::FailCreations(skip, 1);
    auto* thread = Make<TdxBarAnimationThread>(info);
    GdiAccounting::ResetFailures();
    EXPECT_EQ(thread->CompatibleDC(), nullptr);
    TObject::Free(thread);
    EXPECT_EQ(GdiAccounting::Live(gokDC), dcs);
    EXPECT_EQ(GdiAccounting::Live(gokBitmap), bitmaps);
  }
  menu->Hide();
}

// A paint that reaches the window while it grows (the system invalidates it
// on every resize) leaves the frame as the worker drew it, also for a window
// that paints through a buffer, which would otherwise copy an empty buffer
// over the frame.
TEST_F(dxBarMenuAnimationWindow, APaintDuringTheAnimationLeavesTheFrame) {
  auto* menu = OpenAnimated(maSlide, 6);
  ASSERT_TRUE(menu->IsAnimating());
  menu->SetDoubleBuffered(true);
  ASSERT_TRUE(WaitForFrame());
  const HWND wnd = menu->WindowHandle();
  RECT client{};
  GetClientRect(wnd, &client);
  HDC DC = GetDC(wnd);
  std::vector<COLORREF> before;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) before.push_back(GetPixel(DC, x, y));
  InvalidateRect(wnd, nullptr, TRUE);
  UpdateWindow(wnd);
  RECT pending{};
  EXPECT_FALSE(GetUpdateRect(wnd, &pending, FALSE));
  int changed = 0;
  for (int y = 0, i = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x, ++i)
      if (GetPixel(DC, x, y) != before[i]) ++changed;
  ReleaseDC(wnd, DC);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(menu->IsAnimating());
  menu->Hide();
  PumpQueuedMessages();
}

// An animated menu's picture is drawn once as its window is made, outside a
// paint message, and its side band's OnPaintBar runs then: a handler that
// frees the menu or its form there ends the popup, and the window made for
// the animation goes without touching what went.
TEST_F(dxBarMenuAnimationWindow, ASideBandHandlerFreeingTheMenuAsItsPictureIsTakenEndsThePopup) {
  struct TFreer : TObject {
    TObject* Target = nullptr;
    TObjectWatch TargetAlive;
    int Calls = 0;
    void Paint(TObject*, TcxCanvas*, const TRect&) {
      ++Calls;
      if (TargetAlive.Alive()) TObject::Free(Target);
    }
  };
  for (TdxBarMenuAnimations animation : {maUnfold, maSlide})
    for (bool freesForm : {false, true}) {
      SCOPED_TRACE(std::string(animation == maUnfold ? "unfold" : "slide") + (freesForm ? ", frees the form" : ", frees the menu"));
      if (!Form) SetUp();
      TdxBarPopupMenu* popup = AnimatedPopup(animation, 6);
      popup->SetBarSize(20);
      TFreer freer;
      freer.Target = freesForm ? static_cast<TObject*>(Form) : popup;
      freer.TargetAlive.Reset(freer.Target);
      popup->OnPaintBar = TdxBarPaintSubMenuBarEvent::Bind<&TFreer::Paint>(&freer);
      {
        TFreedMemoryKept kept;
        THangGuard guard([] { ReleaseCapture(); });
        popup->Popup(Form->Left() + 40, Form->Top() + 60);
        PumpQueuedMessages();
        EXPECT_FALSE(guard.Fired());
      }
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_FALSE(freer.TargetAlive.Alive());
      EXPECT_EQ(dxBarActiveBarControl(), nullptr);
      if (freesForm) {
        Form = nullptr;
        Manager = nullptr;
      }
    }
}
