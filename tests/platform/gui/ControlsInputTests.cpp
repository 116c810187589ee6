// Mouse and keyboard input with real window messages: capture and clicks,
// windowless children, mouse enter/leave, keys and their reflection, drag
// and drop.
#include "tests/platform/gui/ControlsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"

#include <algorithm>
#include <utility>

namespace {

using namespace ctltest;

class TMouseLog : public TObject {
 public:
  std::vector<std::wstring> lines;
  // Moves are logged only where the test wants them: the system adds moves of
  // its own (a capture taken or given back moves nothing, yet reports it).
  std::function<bool(int X, int Y)> MoveWanted = [](int, int) { return true; };
  void Down(TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" down " + std::to_wstring(b) + L" " + std::to_wstring(x) +
                    L"," + std::to_wstring(y) + (sh.Contains(ssDouble) ? L" double" : L""));
  }
  void Up(TObject* s, TMouseButton b, TShiftState, int x, int y) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" up " + std::to_wstring(b) + L" " + std::to_wstring(x) +
                    L"," + std::to_wstring(y));
  }
  void Move(TObject* s, TShiftState, int x, int y) {
    if (!MoveWanted(x, y)) return;
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" move " + std::to_wstring(x) + L"," + std::to_wstring(y));
  }
  void Click(TObject* s) { lines.push_back(static_cast<TComponent*>(s)->Name() + L" click"); }
  void DblClick(TObject* s) { lines.push_back(static_cast<TComponent*>(s)->Name() + L" dblclick"); }
  void Attach(TControl* c) {
    c->OnMouseDown = TMouseEvent::Bind<&TMouseLog::Down>(this);
    c->OnMouseUp = TMouseEvent::Bind<&TMouseLog::Up>(this);
    c->OnMouseMove = TMouseMoveEvent::Bind<&TMouseLog::Move>(this);
    c->OnClick = TNotifyEvent::Bind<&TMouseLog::Click>(this);
    c->OnDblClick = TNotifyEvent::Bind<&TMouseLog::DblClick>(this);
  }
};

using V = std::vector<std::wstring>;
using ControlsMouseTest = ControlsTest;

TEST_F(ControlsMouseTest, APressCapturesTheMouseAndAReleaseInsideClicks) {
  MakeRoot();
  auto* a = Named(Make<TCtlPanel>(root), L"A");
  a->SetParent(root);
  a->SetBounds(10, 10, 100, 50);
  const HWND h = a->Handle();
  PumpPending();
  Give({MouseAt(root, 300, 200)});
  TMouseLog log;
  log.Attach(a);
  // Only the move outside the control, which the capture brings to it.
  log.MoveWanted = [](int X, int) { return X >= 100; };
  // Each press carries its time: the presses meant as one double click come
  // within the double-click time, the others long apart, however slow the
  // machine.
  DWORD t = GetTickCount();
  const auto later = [&t] { return t += 5000; };

  Give({MouseAt(a, 5, 6, MOUSEEVENTF_LEFTDOWN, later())});
  EXPECT_EQ(GetCapture(), h);
  EXPECT_TRUE(a->MouseCapture());
  EXPECT_EQ(GetCaptureControl(), a);
  Give({MouseAt(a, 7, 8, MOUSEEVENTF_LEFTUP, t)});
  EXPECT_EQ(GetCapture(), nullptr);

  // Released outside: the capture still brings the move and the release, but
  // no click.
  Give({MouseAt(a, 5, 6, MOUSEEVENTF_LEFTDOWN, later()), MouseAt(a, 150, 6, 0, t),
        MouseButton(MOUSEEVENTF_LEFTUP, t)});

  // A double click, then the same without csDoubleClicks.
  const DWORD first = later();
  Give({MouseAt(a, 1, 2, MOUSEEVENTF_LEFTDOWN, first), MouseButton(MOUSEEVENTF_LEFTUP, first),
        MouseButton(MOUSEEVENTF_LEFTDOWN, first + 1), MouseButton(MOUSEEVENTF_LEFTUP, first + 1)});
  a->SetControlStyle(a->ControlStyle() - csDoubleClicks);
  const DWORD second = later();
  Give({MouseButton(MOUSEEVENTF_LEFTDOWN, second), MouseButton(MOUSEEVENTF_LEFTUP, second),
        MouseButton(MOUSEEVENTF_LEFTDOWN, second + 1), MouseButton(MOUSEEVENTF_LEFTUP, second + 1)});
  // Without csCaptureMouse the press does not capture.
  a->SetControlStyle(a->ControlStyle() - csCaptureMouse);
  Give({MouseAt(a, 3, 3, MOUSEEVENTF_RIGHTDOWN, later())});
  EXPECT_EQ(GetCapture(), nullptr);
  Give({MouseButton(MOUSEEVENTF_RIGHTUP, t)});

  EXPECT_EQ(log.lines, (V{L"A down 0 5,6", L"A click", L"A up 0 7,8",                  //
                          L"A down 0 5,6", L"A move 150,6", L"A up 0 150,6",           //
                          L"A down 0 1,2", L"A click", L"A up 0 1,2",                  //
                          L"A dblclick", L"A down 0 1,2 double", L"A up 0 1,2",        //
                          L"A down 0 1,2", L"A click", L"A up 0 1,2",                  //
                          L"A down 0 1,2", L"A click", L"A up 0 1,2",                  //
                          L"A down 1 3,3", L"A up 1 3,3"}));
}

TEST_F(ControlsMouseTest, AWindowlessChildGetsItsMouseMessagesAndKeepsTheCapture) {
  MakeRoot();
  LogEvents(root);
  auto* g = Named(Make<TCtlGraphic>(root), L"G");
  g->SetParent(root);
  g->SetBounds(50, 40, 30, 20);
  TMouseLog log;
  log.Attach(g);
  log.Attach(root);
  // Only the move far outside the child, which the capture brings to it.
  log.MoveWanted = [](int X, int) { return X >= 100; };
  const HWND h = root->Handle();
  PumpPending();
  const DWORD t = GetTickCount() + 5000;

  Give({MouseAt(root, 55, 45, MOUSEEVENTF_LEFTDOWN, t)});
  EXPECT_EQ(GetCapture(), h) << "the parent's window holds the capture for it";
  EXPECT_EQ(GetCaptureControl(), g);
  Give({MouseAt(root, 200, 200, 0, t)});   // outside: still G's
  Give({MouseAt(root, 60, 50, MOUSEEVENTF_LEFTUP, t)});
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // The parent's own area, long after.
  Give({MouseAt(root, 5, 5, MOUSEEVENTF_LEFTDOWN, t + 5000), MouseButton(MOUSEEVENTF_LEFTUP, t + 5000)});

  EXPECT_EQ(log.lines, (V{L"G down 0 5,5", L"G move 150,160", L"G click", L"G up 0 10,10", L"Root down 0 5,5",
                          L"Root click", L"Root up 0 5,5"}));
}

TEST_F(ControlsMouseTest, EnterAndLeaveFollowTheControlUnderTheMouse) {
  MakeRoot();
  LogEvents(root);
  auto* g = Named(Make<TCtlGraphic>(root), L"G");
  g->SetParent(root);
  g->SetBounds(50, 40, 30, 20);
  LogEvents(g);
  auto* w = Named(Make<TCtlPanel>(root), L"W");
  w->SetParent(root);
  w->SetBounds(200, 100, 50, 50);
  LogEvents(w);

  // The pointer comes from beyond the host window, crosses the controls and
  // leaves the host again.
  PumpPending();
  INPUT away{};
  away.type = INPUT_MOUSE;
  away.mi.dx = MulDiv(600, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  away.mi.dy = MulDiv(500, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  away.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Give({away});
  PumpUntil([] { return MouseControl() == nullptr; });
  Log().clear();
  Give({MouseAt(root, 55, 45)});
  EXPECT_EQ(MouseControl(), g);
  Give({MouseAt(root, 56, 45)});   // no change: no messages
  Give({MouseAt(root, 10, 10)});
  Give({MouseAt(w, 1, 1)});
  Give({away});
  EXPECT_TRUE(PumpUntil([] { return MouseControl() == nullptr; }));

  EXPECT_EQ(Log(), (V{L"cm_enter:Root<G", L"mouseenter:G",                                    //
                      L"cm_leave:Root<G", L"mouseleave:G", L"cm_enter:Root<self", L"mouseenter:Root",  //
                      L"cm_leave:Root<self", L"mouseleave:Root", L"cm_enter:W<self", L"cm_enter:Root<W",
                      L"mouseenter:W",  //
                      L"cm_leave:W<self", L"cm_leave:Root<W", L"mouseleave:W"}));
}

// After every move the system watches for the mouse leaving the window it moved in: also
// when another window had the watch in between, or the watch had ended.
TEST_F(ControlsMouseTest, EveryMoveLeavesTheLeaveOfItsWindowWatched) {
  MakeRoot();
  auto* w = Named(Make<TCtlPanel>(root), L"W");
  w->SetParent(root);
  w->SetBounds(200, 100, 50, 50);
  auto watched = [] {
    TRACKMOUSEEVENT query{sizeof(query), TME_QUERY, nullptr, 0};
    TrackMouseEvent(&query);
    return (query.dwFlags & TME_LEAVE) ? query.hwndTrack : nullptr;
  };
  auto moveIn = [](HWND AWnd, int AX, int AY) {
    POINT p{AX, AY};
    ClientToScreen(AWnd, &p);
    SetCursorPos(p.x, p.y);
    SendMessageW(AWnd, WM_MOUSEMOVE, 0, Pt(AX, AY));
  };
  const HWND r = root->Handle(), c = w->Handle();
  moveIn(r, 10, 10);
  EXPECT_EQ(watched(), r);
  moveIn(r, 11, 10);
  EXPECT_EQ(watched(), r);
  moveIn(c, 5, 5);
  EXPECT_EQ(watched(), c);
  moveIn(r, 12, 10);
  EXPECT_EQ(watched(), r);
  TRACKMOUSEEVENT cancel{sizeof(cancel), TME_LEAVE | TME_CANCEL, r, 0};
  TrackMouseEvent(&cancel);
  ASSERT_EQ(watched(), nullptr);
  moveIn(r, 13, 10);
  EXPECT_EQ(watched(), r);
  cancel.hwndTrack = r;
  TrackMouseEvent(&cancel);
  PumpQueuedMessages();
}

// A parent that learns the mouse entered or left a child may free the child
// (a container whose handler of the inner control's leaving runs user code):
// the child's own steps after the notice end there.
TEST_F(ControlsMouseTest, AParentThatFreesTheChildAsTheMouseEntersOrLeavesItEndsTheChildsSteps) {
  for (bool leaving : {false, true}) {
    SCOPED_TRACE(leaving ? "leaving" : "entering");
    THeapGuard guard;
    MakeRoot();
    auto* w = Named(Make<TCtlPanel>(root), L"W");
    w->SetParent(root);
    w->SetBounds(200, 100, 50, 50);
    LogEvents(w);
    const UINT freeAt = leaving ? CM_MOUSELEAVE : CM_MOUSEENTER;
    root->MouseNotice = [&](TCMMouseEnterLeave& m) {
      if (m.Msg == freeAt && m.Control == w) TObject::Free(w);
    };
    TObjectWatch alive(w);
    SendMessageW(w->Handle(), WM_MOUSEMOVE, 0, Pt(1, 1));
    if (alive.Alive()) SendMessageW(w->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(MouseControl(), nullptr);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), L"mouseenter:W"), leaving ? 1 : 0);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), L"mouseleave:W"), 0);
    TObject::Free(root);
    root = nullptr;
    Log().clear();
  }
}

// The pointer goes from the parent's own area into a child window: the system
// gives the child its move and tells the parent it was left (here in that
// order, as the window server delivers them). The child stays under the mouse;
// a windowless child of the parent would not.
TEST_F(ControlsMouseTest, TheParentsLeaveKeepsTheChildWindowThePointerWentInto) {
  MakeRoot();
  auto* w = Named(Make<TCtlPanel>(root), L"W");
  w->SetParent(root);
  w->SetBounds(200, 100, 50, 50);
  auto* g = Named(Make<TCtlGraphic>(root), L"G");
  g->SetParent(root);
  g->SetBounds(50, 40, 30, 20);
  SendMessageW(root->Handle(), WM_MOUSEMOVE, 0, Pt(10, 10));
  SendMessageW(w->Handle(), WM_MOUSEMOVE, 0, Pt(1, 1));
  LogEvents(w);
  Log().clear();
  SendMessageW(root->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(MouseControl(), w);
  EXPECT_EQ(Log(), V{});
  // Over the windowless child, the parent's leave is the child's too.
  SendMessageW(root->Handle(), WM_MOUSEMOVE, 0, Pt(55, 45));
  ASSERT_EQ(MouseControl(), g);
  SendMessageW(root->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(MouseControl(), nullptr);
}

// The parent's window carries the mouse of its windowless children: a press
// or a click handler of the child may free the parent (a drop-down button
// whose menu entry asks a question, and the form goes meanwhile). The parent's
// window procedure touches nothing of it after the child had the message.
TEST_F(ControlsMouseTest, AWindowlessChildsHandlerThatFreesItsParentEndsTheParentsMessage) {
  struct TParentFreer : TObject {
    TCtlPanel** Root = nullptr;
    int Frees = 0;
    void Free() {
      ++Frees;
      TObject::Free(std::exchange(*Root, nullptr));
    }
    void Down(TObject*, TMouseButton, TShiftState, int, int) { Free(); }
    void Click(TObject*) { Free(); }
  };
  for (bool onClick : {false, true}) {
    SCOPED_TRACE(onClick ? "OnClick frees the parent" : "OnMouseDown frees the parent");
    THeapGuard guard;
    MakeRoot();
    auto* g = Make<TCtlGraphic>(root);
    g->SetParent(root);
    g->SetBounds(50, 40, 30, 20);
    PumpPending();
    TParentFreer freer;
    freer.Root = &root;
    if (onClick)
      g->OnClick = TNotifyEvent::Bind<&TParentFreer::Click>(&freer);
    else
      g->OnMouseDown = TMouseEvent::Bind<&TParentFreer::Down>(&freer);
    Give({MouseAt(g, 5, 5), MouseButton(MOUSEEVENTF_LEFTDOWN), MouseButton(MOUSEEVENTF_LEFTUP)});
    EXPECT_EQ(freer.Frees, 1);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(ControlsMouseTest, AFreedControlIsForgottenAsMouseAndCaptureControl) {
  MakeRoot();
  auto* g = Make<TCtlGraphic>(root);
  g->SetParent(root);
  g->SetBounds(0, 0, 30, 30);
  PumpPending();
  Give({MouseAt(root, 5, 5, MOUSEEVENTF_LEFTDOWN, GetTickCount() + 5000)});
  ASSERT_EQ(GetCaptureControl(), g);
  TObject::Free(g);
  EXPECT_EQ(MouseControl(), nullptr);
  EXPECT_NE(GetCaptureControl(), g);
  Give({MouseButton(MOUSEEVENTF_LEFTUP)});   // nobody to deliver to: no crash
  Give({MouseAt(root, 6, 6)});
}

TEST_F(ControlsMouseTest, WheelMessagesRunUpToTheParentThatTakesThem) {
  MakeRoot();
  auto* a = Named(Make<TCtlPanel>(root), L"A");
  a->SetParent(root);
  struct Wheel : TObject {
    std::vector<std::wstring> seen;
    void OnWheel(TObject* s, TShiftState sh, int delta, TPoint, bool& handled) {
      seen.push_back(static_cast<TComponent*>(s)->Name() + L" " + std::to_wstring(delta) +
                     (sh.Contains(ssCtrl) ? L" ctrl" : L""));
      handled = static_cast<TComponent*>(s)->Name() == L"Root";
    }
  } wheel;
  a->OnMouseWheel = TMouseWheelEvent::Bind<&Wheel::OnWheel>(&wheel);
  root->OnMouseWheel = TMouseWheelEvent::Bind<&Wheel::OnWheel>(&wheel);
  SetForegroundWindow(host->Handle());
  a->SetFocus();
  PumpUntil([a] { return GetFocus() == a->Handle(); });
  // Over the control, Ctrl held, the wheel turned one notch towards the
  // user: the focused control hears it first.
  Give({MouseAt(a, 10, 10)});
  INPUT turn{};
  turn.type = INPUT_MOUSE;
  turn.mi.dwFlags = MOUSEEVENTF_WHEEL;
  turn.mi.mouseData = static_cast<DWORD>(-120);
  Give({Key(VK_CONTROL), turn, Key(VK_CONTROL, true)});
  EXPECT_EQ(wheel.seen, (V{L"A -120 ctrl", L"Root -120 ctrl"}));
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

class TKeyLog : public TObject {
 public:
  std::vector<std::wstring> lines;
  Word swallow = 0;
  void Down(TObject* s, Word& key, TShiftState) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" keydown " + std::to_wstring(key));
    if (key == swallow) key = 0;
  }
  void Press(TObject* s, Char& key) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" keypress " + std::wstring(1, key));
    if (key == L'x') key = L'y';
  }
  void Up(TObject* s, Word& key, TShiftState) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" keyup " + std::to_wstring(key));
  }
};

using ControlsKeyTest = ControlsTest;

TEST_F(ControlsKeyTest, KeyMessagesFireTheKeyEventsAndSpecialKeysGoToTheDialogManager) {
  MakeRoot();
  auto* a = Named(Make<TCtlPanel>(root), L"A");
  a->SetParent(root);
  TKeyLog keys;
  a->OnKeyDown = TKeyEvent::Bind<&TKeyLog::Down>(&keys);
  a->OnKeyPress = TKeyPressEvent::Bind<&TKeyLog::Press>(&keys);
  a->OnKeyUp = TKeyEvent::Bind<&TKeyLog::Up>(&keys);
  const HWND h = a->Handle();
  // Typed on the keyboard while the control has the focus.
  PumpPending();
  PumpUntil([this] {
    if (GetForegroundWindow() != host->Handle()) SetForegroundWindow(host->Handle());
    return GetForegroundWindow() == host->Handle();
  });
  a->SetFocus();
  ASSERT_TRUE(PumpUntil([h] { return GetFocus() == h; }));
  Give({Key('Q'), Key('Q', true)});
  EXPECT_EQ(keys.lines, (V{L"A keydown 81", L"A keypress q", L"A keyup 81"}));

  // Reflected key: Tab is offered to the top-level control as CM_DIALOGKEY,
  // which takes it; a plain letter is not.
  Log().clear();   // the pointer over the host may have been noticed meanwhile
  root->DialogKeyTaken = true;
  EXPECT_EQ(SendMessageW(h, CN_KEYDOWN, VK_TAB, 0), 1);
  EXPECT_EQ(SendMessageW(h, CN_KEYDOWN, 'Q', 0), 0);
  EXPECT_EQ(Log(), (V{L"dialogkey:Root:9"}));
}

// ---------------------------------------------------------------------------
// Drag and drop
// ---------------------------------------------------------------------------

class TDragLog : public TObject {
 public:
  std::vector<std::wstring> lines;
  bool accept = true;
  void Over(TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" over " + static_cast<TComponent*>(src)->Name() + L" " +
                    std::to_wstring(x) + L"," + std::to_wstring(y) + L" " + std::to_wstring(st));
    a = accept;
  }
  void Drop(TObject* s, TObject* src, int x, int y) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" drop " + static_cast<TComponent*>(src)->Name() + L" " +
                    std::to_wstring(x) + L"," + std::to_wstring(y));
  }
  void End(TObject* s, TObject* target, int x, int y) {
    lines.push_back(static_cast<TComponent*>(s)->Name() + L" end " +
                    (target ? static_cast<TComponent*>(target)->Name() : std::wstring(L"nil")) + L" " +
                    std::to_wstring(x) + L"," + std::to_wstring(y));
  }
};

class ControlsDragTest : public ControlsTest {
 protected:
  TCtlPanel *source, *target;
  TDragLog log;
  void Build() {
    MakeRoot(400, 300);
    source = Named(Make<TCtlPanel>(root), L"Source");
    source->SetParent(root);
    source->SetBounds(10, 10, 50, 50);
    source->SetDragMode(dmAutomatic);
    target = Named(Make<TCtlPanel>(root), L"Target");
    target->SetParent(root);
    target->SetBounds(200, 100, 80, 60);
    target->OnDragOver = TDragOverEvent::Bind<&TDragLog::Over>(&log);
    target->OnDragDrop = TDragDropEvent::Bind<&TDragLog::Drop>(&log);
    source->OnEndDrag = TEndDragEvent::Bind<&TDragLog::End>(&log);
    UpdateWindow(host->Handle());
  }
  // A move of the pointer to a screen point, with a button flag; the drag's
  // capture window takes it, as it takes every move while the drag runs.
  void Pointer(int sx, int sy, DWORD AFlags = 0) {
    ASSERT_TRUE(DragObject());
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(sx, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(sy, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | AFlags;
    Give({in});
  }
  // The press on the source that starts its automatic drag.
  void PressSource() { Give({MouseAt(source, 5, 5, MOUSEEVENTF_LEFTDOWN)}); }
};

TEST_F(ControlsDragTest, AnAutomaticDragDropsOnAnAcceptingTarget) {
  Build();
  PressSource();
  ASSERT_TRUE(source->Dragging());
  ASSERT_TRUE(DragObject());
  EXPECT_EQ(GetCapture(), DragObject()->DragHandle);
  const TPoint t = target->ClientToScreen({10, 20});
  Pointer(t.X, t.Y);
  Pointer(t.X + 1, t.Y);
  Pointer(t.X + 1, t.Y, MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(DragObject(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(log.lines, (V{L"Target over Source 10,20 0", L"Target over Source 10,20 2", L"Target over Source 11,20 2",
                          L"Target over Source 11,20 1", L"Target drop Source 11,20", L"Source end Target 11,20"}));
}

TEST_F(ControlsDragTest, ARefusedOrCancelledDragEndsWithoutTarget) {
  Build();
  log.accept = false;
  PressSource();
  const TPoint t = target->ClientToScreen({10, 20});
  Pointer(t.X, t.Y);
  Pointer(t.X, t.Y, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(log.lines.back(), L"Source end nil 0,0");
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::wstring& s) { return s.find(L"drop") != std::wstring::npos; }),
            0);

  log.lines.clear();
  log.accept = true;
  // The keyboard goes to the dragged control, which has the focus.
  SetForegroundWindow(host->Handle());
  source->SetFocus();
  ASSERT_TRUE(PumpMessagesUntil([this] { return GetFocus() == source->Handle(); }));
  PressSource();
  Pointer(t.X, t.Y);
  // Escape on the keyboard: the drag's key handling takes it.
  Give({Key(VK_ESCAPE), Key(VK_ESCAPE, true)});
  Give({MouseButton(MOUSEEVENTF_LEFTUP)});
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log.lines.back(), L"Source end nil 0,0");

  // A manual drag waits for the threshold before it looks for targets.
  log.lines.clear();
  source->SetDragMode(dmManual);
  POINT cursor;
  GetCursorPos(&cursor);
  source->BeginDrag(false, 10);
  ASSERT_TRUE(source->Dragging());
  Pointer(cursor.x + 3, cursor.y + 3);
  EXPECT_TRUE(log.lines.empty());
  source->EndDrag(false);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log.lines, (V{L"Source end nil 0,0"}));
}

TEST_F(ControlsDragTest, FreeingTheDraggedControlEndsTheDrag) {
  Build();
  PressSource();
  ASSERT_TRUE(DragObject());
  const HWND cap = DragObject()->DragHandle;
  TObject::Free(source);
  EXPECT_EQ(DragObject(), nullptr);
  EXPECT_FALSE(IsWindow(cap));
  EXPECT_EQ(GetCapture(), nullptr);
  Give({MouseButton(MOUSEEVENTF_LEFTUP)});
}

}  // namespace

namespace {

// A panel whose leave notice for a child frees that child, as a handler that
// drops a hot item's control might.
class TFreeingPanel : public TCtlPanel {
 public:
  explicit TFreeingPanel(TComponent* AOwner) : TCtlPanel(AOwner) {}
  TControl* Victim = nullptr;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CM_MOUSELEAVE && Victim && Message.LParam == reinterpret_cast<LPARAM>(Victim)) {
      TObject::Free(std::exchange(Victim, nullptr));
      return;
    }
    TCtlPanel::WndProc(Message);
  }
};

}  // namespace

// The mouse leaves a windowless child for its parent's own area; the parent,
// told first, frees the child: the child's own leave notice stops there.
TEST_F(ControlsMouseTest, AChildFreedByItsParentsLeaveNoticeIsLeftAlone) {
  MakeRoot();
  auto* panel = Named(Make<TFreeingPanel>(root), L"P");
  panel->SetParent(root);
  panel->SetBounds(10, 10, 200, 150);
  auto* g = Named(Make<TCtlGraphic>(panel), L"G");
  g->SetParent(panel);
  g->SetBounds(20, 20, 40, 30);
  struct TLeaves : TObject {
    int Count = 0;
    void Left(TObject*) { ++Count; }
  } leaves;
  g->OnMouseLeave = TNotifyEvent::Bind<&TLeaves::Left>(&leaves);
  PumpPending();
  Give({MouseAt(panel, 30, 30)});
  ASSERT_EQ(MouseControl(), g);
  panel->Victim = g;
  {
    TFreedMemoryKept kept;
    Give({MouseAt(panel, 150, 120)});
  }
  EXPECT_EQ(panel->Victim, nullptr);
  EXPECT_EQ(panel->ControlCount(), 0);
  EXPECT_EQ(leaves.Count, 0);
  EXPECT_EQ(MouseControl(), panel);
}

// A control wider than the 16 bits of a mouse message's position: the press
// and the release are where they happened, taken from the message, even when
// the pointer has moved on by the time the control reads them. (A window is
// held to 16 bits by the system: the wide control is a windowless one.)
TEST_F(ControlsMouseTest, APressBeyondSixteenBitsOnAWideControlIsWhereItHappened) {
  MakeRoot();
  auto* g = Named(Make<TCtlGraphic>(root), L"G");
  g->SetParent(root);
  // x 36864 (0x9000, negative as a signed word) shows 364 pixels into the root.
  g->SetBounds(-36500, 10, 40000, 50);
  root->Handle();
  PumpPending();
  Give({MouseAt(root, 300, 200)});
  TMouseLog log;
  log.Attach(g);
  log.MoveWanted = [](int, int) { return false; };
  Give({MouseAt(g, 36864, 5, MOUSEEVENTF_LEFTDOWN, GetTickCount()), MouseButton(MOUSEEVENTF_LEFTUP),
        MouseAt(g, 36700, 40)});
  EXPECT_EQ(log.lines, (V{L"G down 0 36864,5", L"G click", L"G up 0 36864,5"}));
}
