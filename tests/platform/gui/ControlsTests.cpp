// Window life of controls: creation, handle recreation, teardown, adopting a
// foreign window, message dispatch and subclassing, reflection, text, stream.
#include "tests/platform/gui/ControlsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/gui/Menus.h"

#include <algorithm>
#include <utility>

namespace ctltest {

// ---------------------------------------------------------------------------
// Support
// ---------------------------------------------------------------------------

int& LiveControls() {
  // Function-local, so the counter exists from the first call on, whatever order static objects
  // are built in. It is returned by reference because the control constructors and destructors
  // change it in place.
  static int n = 0;
  return n;
}

std::vector<std::wstring>& Log() {
  // One log for the whole process; it outlives each test, which is why SetUp empties it.
  static std::vector<std::wstring> log;
  return log;
}



namespace {
// p carries the address of the counter in ThreadWindowCount. Returning TRUE keeps the enumeration
// going; FALSE would end it early and give a count that is too low.
BOOL CALLBACK CountChild(HWND, LPARAM p) {
  ++*reinterpret_cast<int*>(p);
  return TRUE;
}
// EnumThreadWindows hands over only windows that are not children, and EnumChildWindows then walks
// all descendants of each, not just the direct children. CountChild therefore must not recurse
// itself, or deeper windows would be counted more than once.
BOOL CALLBACK CountTop(HWND w, LPARAM p) {
  ++*reinterpret_cast<int*>(p);
  EnumChildWindows(w, CountChild, p);
  return TRUE;
}
}  // namespace

int ThreadWindowCount() {
  int n = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountTop, reinterpret_cast<LPARAM>(&n));
  return n;
}

// The default size matters to tests that set no bounds: a click at (5, 5), for example, has to
// land inside the 100×50 panel.
TCtlPanel::TCtlPanel(TComponent* owner) : TCustomControl(owner) {
  ++LiveControls();
  controlStyle_ += csAcceptsControls;
  SetBounds(0, 0, 100, 50);
}

// Balances the constructor's increment. TearDown compares the total with the one SetUp took, so a
// panel that is never destroyed fails the test.
TCtlPanel::~TCtlPanel() { --LiveControls(); }

void TCtlPanel::Paint() {
  if (Fill != clNone) {
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
  }
  // Runs after the fill, so whatever it draws stays on top. The check is needed because calling an
  // empty std::function throws.
  if (PaintProc) PaintProc(this);
}

// DefWindowProcW answers an unknown user message with 0, so a result of 42 proves that the message
// got as far as this class's table.
void TCtlPanel::WMUserTest(TMessage& m) { m.Result = 42; }
// Keeps a copy, because the message itself lives only as long as the dispatch. The 7 travels back
// through the parent to whoever sent the WM_COMMAND, so a test can tell that the answer came from
// here.
void TCtlPanel::CNCommand(TWMCommand& m) {
  LastCommand = m;
  m.Result = 7;
}
// With DialogKeyTaken set, the key ends here with result 1 and the inherited handler does not see
// it. Panel A taking Enter logs "dialogkey:A:13".
void TCtlPanel::CMDialogKeyTest(TWMKey& m) {
  if (DialogKeyTaken) {
    m.Result = 1;
    Note(L"dialogkey:" + Name() + L":" + std::to_wstring(m.CharCode));
    return;
  }
  DispatchInherited(TCtlPanel::StaticClass(), &m);
}
// A null Control means the notice is about the panel itself and is logged as "self"; a child B of
// panel A gives "cm_enter:A<B". The note is written before MouseNotice runs, because that callback
// may free the child whose name is read here.
void TCtlPanel::CMMouseEnterTest(TCMMouseEnterLeave& m) {
  Note(L"cm_enter:" + Name() + L"<" + (m.Control ? m.Control->Name() : std::wstring(L"self")));
  if (MouseNotice) MouseNotice(m);
  DispatchInherited(TCtlPanel::StaticClass(), &m);
}
// The same order as for entering: the child's name is logged first, then MouseNotice may free the
// child, then the inherited handler gets the message.
void TCtlPanel::CMMouseLeaveTest(TCMMouseEnterLeave& m) {
  Note(L"cm_leave:" + Name() + L"<" + (m.Control ? m.Control->Name() : std::wstring(L"self")));
  if (MouseNotice) MouseNotice(m);
  DispatchInherited(TCtlPanel::StaticClass(), &m);
}
// Counts the messages delivered, without comparing texts, so a test can tell whether SetText sent
// one at all.
void TCtlPanel::CMTextChangedTest(TMessage& m) {
  ++TextChanges;
  DispatchInherited(TCtlPanel::StaticClass(), &m);
}

TCtlGraphic::TCtlGraphic(TComponent* owner) : TGraphicControl(owner) {
  ++LiveControls();
  SetBounds(0, 0, 20, 20);
}
TCtlGraphic::~TCtlGraphic() { --LiveControls(); }
// Fills with Fill as it stands; unlike the panel there is no test for clNone.
void TCtlGraphic::Paint() {
  Canvas()->Brush()->SetColor(Fill);
  Canvas()->FillRect(ClientRect());
}

namespace {
// Notification events are bound to an object and a method, hence a class rather than free
// functions. The casts from TObject are unchecked, so the sender must be a TComponent; LogEvents
// keeps to that by binding the sink to controls only.
class TEventSink : public TObject {
 public:
  void Enter(TObject* s) { Note(L"enter:" + static_cast<TComponent*>(s)->Name()); }
  void Exit(TObject* s) { Note(L"exit:" + static_cast<TComponent*>(s)->Name()); }
  void Click(TObject* s) { Note(L"click:" + static_cast<TComponent*>(s)->Name()); }
  void DblClick(TObject* s) { Note(L"dblclick:" + static_cast<TComponent*>(s)->Name()); }
  void MouseEnter(TObject* s) { Note(L"mouseenter:" + static_cast<TComponent*>(s)->Name()); }
  void MouseLeave(TObject* s) { Note(L"mouseleave:" + static_cast<TComponent*>(s)->Name()); }
};
// Static, because the events hold this object's address and controls of many tests share it.
TEventSink& Sink() {
  static TEventSink sink;
  return sink;
}
}  // namespace

// Assigns the events outright, so a handler of the test's own has to be set after this call, or it
// is replaced.
void LogEvents(TControl* c) {
  c->OnClick = TNotifyEvent::Bind<&TEventSink::Click>(&Sink());
  c->OnDblClick = TNotifyEvent::Bind<&TEventSink::DblClick>(&Sink());
  c->OnMouseEnter = TNotifyEvent::Bind<&TEventSink::MouseEnter>(&Sink());
  c->OnMouseLeave = TNotifyEvent::Bind<&TEventSink::MouseLeave>(&Sink());
  // Only window controls can take the focus and have OnEnter and OnExit; a windowless control gets
  // just the four events above.
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    w->OnEnter = TNotifyEvent::Bind<&TEventSink::Enter>(&Sink());
    w->OnExit = TNotifyEvent::Bind<&TEventSink::Exit>(&Sink());
  }
}

// Uses the system's STATIC class, so no window class has to be registered. Without a border the
// client area starts at the window's corner, the screen's (0, 0). The window is visible so that
// controls put into it really show, and WS_CLIPCHILDREN keeps its own painting off them.
HostWindow::HostWindow(int w, int h) {
  wnd_ = CreateWindowExW(0, L"STATIC", L"controls test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HostWindow::~HostWindow() { DestroyWindow(wnd_); }

// The live count is remembered rather than assumed to be zero, so the check in TearDown covers
// only what this test made. A failed ASSERT here keeps the test body from running without a host.
void ControlsTest::SetUp() {
  Log().clear();
  liveAtStart = LiveControls();
  host = new HostWindow(400, 300);
  ASSERT_TRUE(host->Handle());
}

// The root goes first, while the host window it sits in still exists; after that the host is
// destroyed, remaining messages are handled, and only then are the survivors counted. A test that
// frees the root itself must set root to null, or it would be freed a second time here.
void ControlsTest::TearDown() {
  TObject::Free(root);
  root = nullptr;
  delete host;
  PumpPending();
  EXPECT_EQ(LiveControls(), liveAtStart) << "test controls left alive";
}

// The root has no owner, so TearDown or the test must free it. Each call overwrites root: a test
// that builds a scene in a loop frees the previous root before calling again.
TCtlPanel* ControlsTest::MakeRoot(int w, int h) {
  root = Make<TCtlPanel>(nullptr);
  root->SetName(L"Root");
  root->SetBounds(0, 0, w, h);
  root->SetParentWindow(host->Handle());
  return root;
}

}  // namespace ctltest

using namespace ctltest;

// Ties the handler methods to their message numbers; a handler not listed here would not be
// reached by dispatch. Align and Caption have to stay among the published names, because the
// stream test expects both values back after reading.
BEGIN_CLASS(TCtlPanel, TCustomControl, (ConstructWith<TCtlPanel, TComponent>))
  PublishControl(b, {L"Align", L"Caption", L"Color", L"TabOrder", L"TabStop", L"Visible", L"OnClick"});
  // Other tests use WM_USER + 2 and WM_USER + 7 for messages that this class must not answer, so a
  // new message here needs another number.
  b.Message<&TCtlPanel::WMUserTest>(WM_USER + 1);
  b.Message<&TCtlPanel::CNCommand>(CN_COMMAND);
  b.Message<&TCtlPanel::CMDialogKeyTest>(CM_DIALOGKEY);
  b.Message<&TCtlPanel::CMMouseEnterTest>(CM_MOUSEENTER);
  b.Message<&TCtlPanel::CMMouseLeaveTest>(CM_MOUSELEAVE);
  b.Message<&TCtlPanel::CMTextChangedTest>(CM_TEXTCHANGED);
END_CLASS

IMPLEMENT_CLASS(TCtlGraphic, TGraphicControl, (ConstructWith<TCtlGraphic, TComponent>))

namespace {

// ---------------------------------------------------------------------------
// Creation, recreation, teardown
// ---------------------------------------------------------------------------

using ControlsWindowTest = ControlsTest;

TEST_F(ControlsWindowTest, HandlesAreCreatedWithTheParentChainAndBoundToTheirControls) {
  MakeRoot();
  auto* a = Named(Make<TCtlPanel>(root), L"A");
  a->SetParent(root);
  a->SetBounds(10, 20, 120, 80);
  auto* b = Named(Make<TCtlPanel>(root), L"B");
  b->SetParent(a);
  b->SetBounds(5, 6, 30, 20);

  // HandleAllocated is asked before Handle is called anywhere, since Handle makes a missing window
  // on demand and would hide that the parent had not made it.
  ASSERT_TRUE(root->HandleAllocated());
  ASSERT_TRUE(a->HandleAllocated()) << "a showing parent creates the handles of its children";
  ASSERT_TRUE(b->HandleAllocated());
  EXPECT_TRUE(root->Showing());
  EXPECT_TRUE(b->Showing());
  EXPECT_EQ(GetParent(root->Handle()), host->Handle());
  EXPECT_EQ(GetParent(a->Handle()), root->Handle());
  EXPECT_EQ(GetParent(b->Handle()), a->Handle());
  EXPECT_EQ(FindControl(a->Handle()), a);
  EXPECT_EQ(FindControl(host->Handle()), nullptr);
  Char cls[64];
  GetClassNameW(a->Handle(), cls, 64);
  EXPECT_STREQ(cls, L"TCtlPanel");
  RECT r;
  GetWindowRect(b->Handle(), &r);
  // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into A's
  // client area, where B's bounds of 5, 6, 30, 20 must come out as the corners (5, 6) and (35,
  // 26).
  MapWindowPoints(nullptr, a->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(TRect(r.left, r.top, r.right, r.bottom), TRect(5, 6, 35, 26));
}

// Later controls stack above earlier ones whatever order their windows are made in, and a
// window made again goes back to its place among the others.
TEST_F(ControlsWindowTest, SiblingWindowsStackInTheOrderOfTheirControls) {
  MakeRoot();
  std::vector<TCtlPanel*> panels;
  for (const Char* name : {L"A", L"B", L"C"}) {
    auto* p = Named(Make<TCtlPanel>(root), name);
    p->SetVisible(false);   // no window until asked for
    p->SetParent(root);
    panels.push_back(p);
  }
  // GW_CHILD gives the topmost child and GW_HWNDNEXT goes one down, so the list runs from the top
  // of the stack to the bottom.
  auto stack = [&] {
    std::vector<HWND> top_down;
    for (HWND w = GetWindow(root->Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) top_down.push_back(w);
    return top_down;
  };
  // The windows are made in the order B, A, C, yet the stack must read C, B, A from the top.
  // Stacking by time of creation would give C, A, B.
  for (int i : {1, 0, 2}) ASSERT_NE(panels[static_cast<size_t>(i)]->Handle(), nullptr);
  EXPECT_EQ(stack(), (std::vector<HWND>{panels[2]->Handle(), panels[1]->Handle(), panels[0]->Handle()}));
  for (int i : {1, 2, 0}) {
    panels[static_cast<size_t>(i)]->RecreateWnd();
    // Asking for the handle makes sure a window exists again before the stack is compared, as the
    // panels are hidden.
    ASSERT_NE(panels[static_cast<size_t>(i)]->Handle(), nullptr);
    EXPECT_EQ(stack(), (std::vector<HWND>{panels[2]->Handle(), panels[1]->Handle(), panels[0]->Handle()}))
        << "after making the window of " << i << " again";
  }
}

TEST_F(ControlsWindowTest, RecreateWndKeepsChildrenTextAndBounds) {
  MakeRoot();
  auto* a = Named(Make<TCtlPanel>(root), L"A");
  a->SetParent(root);
  a->SetBounds(10, 20, 120, 80);
  auto* b = Named(Make<TCtlPanel>(root), L"B");
  b->SetParent(a);
  b->SetBounds(5, 6, 30, 20);
  auto* g = Named(Make<TCtlGraphic>(root), L"G");
  g->SetParent(a);
  a->SetText(L"caption of A");
  // B's window is a child of A's and dies with it, so both old handles are kept to show that both
  // windows were really replaced.
  const HWND oldA = a->Handle(), oldB = b->Handle();

  a->RecreateWnd();

  ASSERT_TRUE(a->HandleAllocated());
  ASSERT_TRUE(b->HandleAllocated());
  EXPECT_FALSE(IsWindow(oldA));
  EXPECT_FALSE(IsWindow(oldB));
  EXPECT_NE(a->Handle(), oldA);
  EXPECT_EQ(GetParent(b->Handle()), a->Handle());
  EXPECT_EQ(FindControl(b->Handle()), b);
  // Two children: B and the windowless G, which has no window to lose but must still be in A's
  // list.
  EXPECT_EQ(a->ControlCount(), 2);
  EXPECT_EQ(g->Parent(), a);
  EXPECT_EQ(a->Text(), L"caption of A");
  Char text[64];
  GetWindowTextW(a->Handle(), text, 64);
  EXPECT_STREQ(text, L"caption of A");
  EXPECT_EQ(a->BoundsRect(), TRect(10, 20, 130, 100));
  EXPECT_EQ(b->BoundsRect(), TRect(5, 6, 35, 26));
  EXPECT_TRUE(b->Showing());
}

TEST_F(ControlsWindowTest, DestroyHandleKeepsTheControlAndHandleMakesANewWindow) {
  MakeRoot();
  auto* a = Make<TCtlPanel>(root);
  a->SetParent(root);
  a->SetText(L"kept");
  const HWND old = a->Handle();
  a->DestroyHandle();
  EXPECT_FALSE(a->HandleAllocated());
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(a->Text(), L"kept") << "the text lives in the control while it has no window";
  // There is no window at this point; asking for the handle is what makes the new one.
  const HWND again = a->Handle();
  EXPECT_TRUE(IsWindow(again));
  EXPECT_EQ(a->Text(), L"kept");
}

// A control may be freed as its window is destroyed (a window that frees
// itself once it is gone, or a handler of that which frees a sibling): the
// destruction of the windows goes on with what is left, and touches nothing
// freed.
TEST_F(ControlsWindowTest, AControlFreedWhileItsWindowOrASiblingsIsDestroyedStopsBeingTouched) {
  struct TFreer : TObject {
    TCtlPanel* Watched = nullptr;
    TControl* Victim = nullptr;
    void WindowProc(TMessage& m) {
      TCtlPanel* watched = Watched;
      watched->WndProc(m);
      // The window procedure handles WM_DESTROY first and the victim is freed after it. Victim is
      // emptied before the freeing starts, so another WM_DESTROY arriving meanwhile cannot free it
      // twice.
      if (m.Msg == WM_DESTROY && Victim) TObject::Free(std::exchange(Victim, nullptr));
    }
  };
  for (bool itself : {true, false}) {
    SCOPED_TRACE(itself ? "the control frees itself" : "the control frees its sibling");
    THeapGuard guard;
    MakeRoot();
    auto* a = Make<TCtlPanel>(root);
    a->SetParent(root);
    auto* b = Make<TCtlPanel>(root);
    b->SetParent(root);
    TFreer freer;
    freer.Watched = a;
    freer.Victim = itself ? static_cast<TControl*>(a) : b;
    a->WindowProc = TWndMethod::Bind<&TFreer::WindowProc>(&freer);
    // Asks for both handles up front, so that there are two real windows for DestroyHandle to take
    // down.
    a->Handle();
    b->Handle();
    // The watch has to be taken now, because the freer's Victim is null once it has acted.
    TObjectWatch freed(freer.Victim);
    root->DestroyHandle();
    EXPECT_FALSE(freed.Alive());
    EXPECT_FALSE(root->HandleAllocated());
    EXPECT_EQ(root->ControlCount(), 1);
    // Freed inside the loop so that the next round's MakeRoot does not overwrite a live root.
    TObject::Free(root);
    root = nullptr;
  }
}

TEST_F(ControlsWindowTest, AChildWithoutParentWindowCannotCreateItsHandle) {
  auto* lonely = Make<TCtlPanel>(nullptr);
  lonely->SetName(L"Lonely");
  // A try block rather than EXPECT_THROW, because the text of the message, with the control's name
  // in it, is checked too.
  try {
    lonely->Handle();
    ADD_FAILURE() << "no exception";
  } catch (EInvalidOperation& e) {
    EXPECT_EQ(e.Message, L"Control 'Lonely' has no parent window");
  }
  TObject::Free(lonely);
}

TEST_F(ControlsWindowTest, FreeingTheOwnerLeavesNoWindowAndNoControl) {
  const int windowsBefore = ThreadWindowCount();
  auto* owner = Make<TComponent>(nullptr);
  auto* top = Make<TCtlPanel>(owner);
  top->SetParentWindow(host->Handle());
  std::vector<HWND> handles;
  for (int i = 0; i < 3; ++i) {
    auto* p = Make<TCtlPanel>(owner);
    p->SetParent(top);
    auto* inner = Make<TCtlPanel>(owner);
    inner->SetParent(p);
    (Make<TCtlGraphic>(owner))->SetParent(inner);
    handles.push_back(p->Handle());
    handles.push_back(inner->Handle());
  }
  // Seven windows: the top panel and two panels in each of three rounds. The live count is ten, as
  // each round also makes a graphic control, which has no window.
  EXPECT_EQ(ThreadWindowCount(), windowsBefore + 7);
  EXPECT_EQ(LiveControls(), liveAtStart + 10);

  TObject::Free(owner);

  EXPECT_EQ(LiveControls(), liveAtStart);
  EXPECT_EQ(ThreadWindowCount(), windowsBefore);
  // The handles were gathered beforehand since the controls can no longer be asked. Besides the
  // windows being gone, the lookup from handle to control must not return a freed control.
  for (HWND h : handles) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindControl(h), nullptr);
  }
}

TEST_F(ControlsWindowTest, FreeingAParentFreesItsChildrenOwnedElsewhere) {
  MakeRoot();
  auto* owner = Make<TComponent>(nullptr);
  auto* p = Make<TCtlPanel>(owner);
  p->SetParent(root);
  auto* child = Make<TCtlPanel>(owner);
  child->SetParent(p);
  (Make<TCtlGraphic>(owner))->SetParent(child);
  // Asked for before the freeing, both to make sure the windows exist and to have something to
  // check afterwards.
  const HWND ph = p->Handle(), ch = child->Handle();
  EXPECT_EQ(owner->ComponentCount(), 3);

  TObject::Free(p);

  EXPECT_FALSE(IsWindow(ph));
  EXPECT_FALSE(IsWindow(ch));
  EXPECT_EQ(owner->ComponentCount(), 0) << "freed children leave their owner";
  EXPECT_EQ(root->ControlCount(), 0);
  TObject::Free(owner);
}

TEST_F(ControlsWindowTest, AControlFreedInItsOwnClickHandlerDoesNotCrash) {
  MakeRoot();
  struct Killer : TObject {
    TControl* victim = nullptr;
    void Click(TObject*) { TObject::Free(victim); }
  } killer;
  auto* a = Make<TCtlPanel>(nullptr);
  a->SetParent(root);
  killer.victim = a;
  a->OnClick = TNotifyEvent::Bind<&Killer::Click>(&killer);
  const HWND h = a->Handle();
  const int live = LiveControls();

  // The click comes with the release, so the panel is freed in the middle of handling that
  // message. Afterwards neither its window nor a mouse capture may be left.
  Give({MouseAt(a, 5, 5, MOUSEEVENTF_LEFTDOWN), MouseButton(MOUSEEVENTF_LEFTUP)});

  EXPECT_EQ(LiveControls(), live - 1);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(root->ControlCount(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

// A new window's first messages run user code (the control's OnResize as the window takes
// its size). A control freed there stops whatever went on with it: the parent that was
// showing it goes on with its other children, and a caller that asked for the freed
// control's own window gets the silent exception instead of a control that is gone.
TEST_F(ControlsWindowTest, AControlFreedByItsOnResizeWhileItsWindowIsMadeStopsThere) {
  struct Killer : TObject {
    TControl* Victim = nullptr;
    // Resizing can be reported more than once while a window is made; emptying Victim first lets
    // only the first report free the control.
    void Resize(TObject*) { TObject::Free(std::exchange(Victim, nullptr)); }
  } killer;
  MakeRoot();
  // While the root is hidden its children get no windows, so both are made later, inside
  // SetVisible(true), which is the moment under test.
  root->SetVisible(false);
  auto* doomed = Make<TCtlPanel>(nullptr);
  doomed->SetParent(root);
  doomed->SetBounds(0, 0, 50, 20);
  auto* other = Make<TCtlPanel>(nullptr);
  other->SetParent(root);
  other->SetBounds(0, 30, 50, 20);
  killer.Victim = doomed;
  // Bound only after SetBounds, so that setting the size here does not already trigger the
  // freeing.
  doomed->OnResize = TNotifyEvent::Bind<&Killer::Resize>(&killer);
  const int live = LiveControls();
  {
    TFreedMemoryKept kept;
    root->SetVisible(true);
  }
  EXPECT_EQ(killer.Victim, nullptr);
  EXPECT_EQ(LiveControls(), live - 1);
  ASSERT_EQ(root->ControlCount(), 1);
  EXPECT_TRUE(other->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(other->WindowHandle()));

  // Hidden, so that giving it a parent window does not make its own window yet; HandleNeeded is to
  // be the call that does.
  auto* asked = Make<TCtlPanel>(nullptr);
  asked->SetVisible(false);
  asked->SetParentWindow(host->Handle());
  killer.Victim = asked;
  asked->OnResize = TNotifyEvent::Bind<&Killer::Resize>(&killer);
  {
    TFreedMemoryKept kept;
    EXPECT_THROW(asked->HandleNeeded(), EAbort);
  }
  EXPECT_EQ(killer.Victim, nullptr);
  // Still one below the count taken earlier: the asked panel added one and its freeing took it
  // away again.
  EXPECT_EQ(LiveControls(), live - 1);
}

// A control, like every object, reads as gone from the moment it begins to be freed: the
// last messages of its window, sent while it is destroyed, already see it so through a guard
// (the platform's watch on a control) taken before.
TEST_F(ControlsWindowTest, AWatchOnAControlClearsAsItsFreeingBegins) {
  struct Spy : TObject {
    TWndMethod Inherited;
    const TObjectWatch* Watch = nullptr;
    int DestroysSeenAlive = 0, Destroys = 0;
    void Proc(TMessage& m) {
      // Looks at the watch before passing the message on, while the control is still being taken
      // down.
      if (m.Msg == WM_DESTROY) {
        ++Destroys;
        if (Watch->Alive()) ++DestroysSeenAlive;
      }
      Inherited(m);
    }
  } spy;
  MakeRoot();
  auto* a = Make<TCtlPanel>(nullptr);
  a->SetParent(root);
  ASSERT_TRUE(a->Handle());
  TObjectWatch watch(a);
  spy.Watch = &watch;
  // The old procedure must be saved before it is replaced, otherwise the spy would pass each
  // message to itself without end.
  spy.Inherited = a->WindowProc;
  a->WindowProc = TWndMethod::Bind<&Spy::Proc>(&spy);
  TObject::Free(a);
  // Shows that the message did come by, so that the zero on the next line means something.
  EXPECT_EQ(spy.Destroys, 1);
  EXPECT_EQ(spy.DestroysSeenAlive, 0);
  EXPECT_FALSE(watch.Alive());
}

// ---------------------------------------------------------------------------
// Adopting a window
// ---------------------------------------------------------------------------

std::vector<UINT>& ForeignLog() {
  static std::vector<UINT> log;
  return log;
}

// WM_USER + 7 is answered with 99, which DefWindowProcW would not return, so the test can tell
// that this procedure, and not the default one, was reached.
LRESULT CALLBACK ForeignProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 7) {
    ForeignLog().push_back(msg);
    return 99;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

TEST_F(ControlsWindowTest, AnAdoptedWindowIsSubclassedAndCanBeGivenBack) {
  MakeRoot();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ForeignProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CtlTestForeign";
  RegisterClassW(&wc);
  HWND foreign = CreateWindowExW(0, L"CtlTestForeign", L"made elsewhere", WS_CHILD | WS_VISIBLE, 3, 4, 50, 40,
                                 root->Handle(), nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(foreign);
  ForeignLog().clear();
  auto* adopter = Make<TCtlPanel>(nullptr);

  adopter->AdoptWindowHandle(foreign);

  EXPECT_EQ(adopter->WindowHandle(), foreign);
  EXPECT_EQ(FindControl(foreign), adopter);
  // The control takes over the window's place: 50×40 at (3, 4) gives the corners (3, 4) and (53,
  // 44).
  EXPECT_EQ(adopter->BoundsRect(), TRect(3, 4, 53, 44));
  EXPECT_EQ(adopter->Text(), L"made elsewhere");
  EXPECT_EQ(SendMessageW(foreign, WM_USER + 1, 0, 0), 42) << "the control's message table sees the message";
  EXPECT_EQ(SendMessageW(foreign, WM_USER + 7, 0, 0), 99) << "unhandled messages reach the old procedure";
  EXPECT_EQ(ForeignLog().size(), 1u);

  auto* other = Make<TCtlPanel>(nullptr);
  // The window already belongs to a control, and a second one must not take it over.
  EXPECT_THROW(other->AdoptWindowHandle(foreign), EInvalidOperation);
  TObject::Free(other);

  EXPECT_EQ(adopter->DetachWindowHandle(), foreign);
  EXPECT_FALSE(adopter->HandleAllocated());
  EXPECT_EQ(FindControl(foreign), nullptr);
  // Detaching must put back the very procedure the window had before, not merely forget the
  // control.
  EXPECT_EQ(GetWindowLongPtrW(foreign, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ForeignProc));
  TObject::Free(adopter);
  EXPECT_TRUE(IsWindow(foreign)) << "a detached window is not destroyed with the control";

  // Adopted and kept: the control destroys it.
  auto* keeper = Make<TCtlPanel>(nullptr);
  keeper->AdoptWindowHandle(foreign);
  TObject::Free(keeper);
  EXPECT_FALSE(IsWindow(foreign));
  // A class cannot be unregistered while a window of it exists, so this has to follow the freeing
  // of the keeper.
  UnregisterClassW(L"CtlTestForeign", wc.hInstance);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

class TRecorder : public TObject {
 public:
  TWndMethod Saved;
  std::vector<UINT> Seen;
  void Proc(TMessage& m) {
    Seen.push_back(m.Msg);
    // Answered here and not passed to Saved, which is how a subclass swallows a message; the
    // others go on to the procedure that was there before.
    if (m.Msg == WM_USER + 2) {
      m.Result = 5;
      return;
    }
    Saved(m);
  }
};

TEST_F(ControlsWindowTest, MessagesGoThroughWindowProcAndTheMessageTables) {
  MakeRoot();
  auto* a = Make<TCtlPanel>(root);
  a->SetParent(root);
  EXPECT_EQ(a->Perform(WM_USER + 1, 0, 0), 42);
  EXPECT_EQ(SendMessageW(a->Handle(), WM_USER + 1, 0, 0), 42);

  TRecorder rec;
  rec.Saved = a->WindowProc;
  {
    // The hook lasts until the end of this block and then restores the old procedure; the recorder
    // must see nothing of the message sent after it.
    TScopedHook subclass(a->WindowProc, TWndMethod::Bind<&TRecorder::Proc>(&rec));
    EXPECT_EQ(SendMessageW(a->Handle(), WM_USER + 2, 0, 0), 5) << "the subclass took the message";
    EXPECT_EQ(SendMessageW(a->Handle(), WM_USER + 1, 0, 0), 42) << "and passed the other one on";
    EXPECT_EQ(a->Perform(WM_USER + 1, 0, 0), 42);
    // Two sightings, one from SendMessageW and one from Perform: both ways lead through
    // WindowProc.
    EXPECT_EQ(std::count(rec.Seen.begin(), rec.Seen.end(), WM_USER + 1), 2);
  }
  rec.Seen.clear();
  SendMessageW(a->Handle(), WM_USER + 2, 0, 0);
  EXPECT_TRUE(rec.Seen.empty());
}

TEST_F(ControlsWindowTest, ParentReflectsNotificationsToTheChildControl) {
  MakeRoot();
  auto* child = Make<TCtlPanel>(root);
  child->SetParent(root);
  // WM_COMMAND carries the item id in the low word and the notification code in the high word,
  // with the child's handle in LPARAM. The root finds the child by that handle and sends it
  // CN_COMMAND; the child's 7 comes back as the result.
  const LRESULT r = SendMessageW(root->Handle(), WM_COMMAND, MAKEWPARAM(12, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(child->Handle()));
  EXPECT_EQ(r, 7);
  EXPECT_EQ(child->LastCommand.Msg, CN_COMMAND);
  EXPECT_EQ(child->LastCommand.ItemID, 12);
  EXPECT_EQ(child->LastCommand.NotifyCode, BN_CLICKED);
  EXPECT_EQ(child->LastCommand.Ctl, child->Handle());

  // Colours: the child answers with its brush and sets its font colour.
  child->SetColor(clYellow);
  child->Font()->SetColor(clRed);
  HDC dc = GetDC(child->Handle());
  // The system expects a background brush as the result and the colours set on the given DC, so
  // all three are checked.
  const LRESULT brush = SendMessageW(root->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(child->Handle()));
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(child->Brush()->Handle()));
  EXPECT_EQ(GetTextColor(dc), static_cast<COLORREF>(clRed));
  EXPECT_EQ(GetBkColor(dc), static_cast<COLORREF>(clYellow));
  ReleaseDC(child->Handle(), dc);
}

TEST_F(ControlsWindowTest, TextLivesInTheWindowOnceThereIsOne) {
  auto* a = Make<TCtlPanel>(nullptr);
  a->SetText(L"before");
  EXPECT_EQ(a->Text(), L"before");
  EXPECT_EQ(a->TextChanges, 1);
  a->SetText(L"before");
  EXPECT_EQ(a->TextChanges, 1) << "an unchanged text sends no CM_TEXTCHANGED";
  {
    // Without a window the control answers WM_GETTEXT itself: never half a
    // surrogate pair, and on 64 bits a size past the int range is a size.
    Char held[8];
    a->SetText(L"ab\xD83D\xDE00");
    // The text is four units long, "ab" and a surrogate pair. A buffer of four holds three and the
    // terminator, but the third would be the first half of the pair, so only two are copied.
    EXPECT_EQ(a->GetTextBuf(held, 4), 2);
    EXPECT_STREQ(held, L"ab");
    if constexpr (sizeof(WPARAM) > 4) {
      // Cut to 32 bits this size would be 2, room for a single character. Taken whole it is ample,
      // and all four units are copied; with the terminator they fit the real buffer of eight.
      EXPECT_EQ(a->Perform(WM_GETTEXT, (WPARAM{1} << 32) + 2, reinterpret_cast<LPARAM>(held)), 4);
    }
    a->SetText(L"before");
  }
  MakeRoot();
  a->SetParent(root);
  Char buf[32];
  GetWindowTextW(a->Handle(), buf, 32);
  EXPECT_STREQ(buf, L"before");
  SetWindowTextW(a->Handle(), L"from outside");
  // The text was changed behind the control's back, so this holds only if it is read from the
  // window and not from a stored copy.
  EXPECT_EQ(a->Caption(), L"from outside");
  Char small[4];
  // The size counts the terminator: room for four means three characters, "fro".
  EXPECT_EQ(a->GetTextBuf(small, 4), 3);
  EXPECT_STREQ(small, L"fro");
}

TEST_F(ControlsWindowTest, TheStreamPutsChildControlsIntoTheirParents) {
  // The reader has to make the child panels from the class name in the stream, so the class must
  // be registered first.
  RegisterClasses({TCtlPanel::StaticClass()});
  auto* form = Make<TCtlPanel>(nullptr);
  form->SetName(L"Form");
  auto* p = Make<TCtlPanel>(form);
  p->SetName(L"Outer");
  p->SetParent(form);
  p->SetCaption(L"outer caption");
  auto* q = Make<TCtlPanel>(form);
  q->SetName(L"Inner");
  q->SetParent(p);
  q->SetAlign(alTop);
  auto* stream = Make<TMemoryStream>();
  WriteComponentToStream(stream, form);
  // Frees the originals, which the form owns, before anything is read, so what is found later can
  // only come from the stream.
  TObject::Free(form);

  // Writing left the position at the end, where there would be nothing to read.
  stream->SetPosition(0);
  auto* copy = Make<TCtlPanel>(nullptr);
  ReadComponentFromStream(stream, copy);
  TObject::Free(stream);

  // Both panels are looked up in the copy, their owner, though Inner sits inside Outer: ownership
  // is flat while the parents are nested, and the stream has to restore both.
  auto* outer = dynamic_cast<TCtlPanel*>(copy->FindComponent(L"Outer"));
  auto* inner = dynamic_cast<TCtlPanel*>(copy->FindComponent(L"Inner"));
  ASSERT_TRUE(outer && inner);
  EXPECT_EQ(outer->Parent(), copy);
  EXPECT_EQ(inner->Parent(), outer);
  EXPECT_EQ(outer->Caption(), L"outer caption");
  EXPECT_EQ(inner->Align(), alTop);
  TObject::Free(copy);
}

// A window control on the system's button class, as the standard controls
// build theirs.
class TCtlButton : public TWinControl {
  DECLARE_CLASS(TCtlButton, TWinControl)
 public:
  explicit TCtlButton(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 80, 24); }
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    // Comes after the inherited call, which fills in the parameters that are then based on the
    // system's BUTTON class.
    CreateSubClass(params, L"BUTTON");
    params.Style |= BS_PUSHBUTTON;
  }
  void CNCommand(TWMCommand& m) {
    // A button can send other notification codes through the same message; only real clicks are
    // counted.
    if (m.NotifyCode == BN_CLICKED) ++clicks;
  }
  int clicks = 0;
};

BEGIN_CLASS(TCtlButton, TWinControl, (ConstructWith<TCtlButton, TComponent>))
  b.Message<&TCtlButton::CNCommand>(CN_COMMAND);
END_CLASS

TEST_F(ControlsWindowTest, ASuperclassedSystemControlWorksAndGetsItsNotificationsBack) {
  MakeRoot();
  auto* button = Make<TCtlButton>(root);
  button->SetText(L"Press");
  button->SetParent(root);
  const HWND h = button->Handle();
  Char cls[64];
  GetClassNameW(h, cls, 64);
  EXPECT_STREQ(cls, L"TCtlButton");
  EXPECT_NE(button->DefWndProc(), reinterpret_cast<WNDPROC>(DefWindowProcW)) << "the button's own procedure";
  Char text[16];
  GetWindowTextW(h, text, 16);
  EXPECT_STREQ(text, L"Press");
  SendMessageW(h, BM_CLICK, 0, 0);   // the button tells its parent, which reflects it
  EXPECT_EQ(button->clicks, 1);
  SendMessageW(h, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(SendMessageW(h, BM_GETSTATE, 0, 0) & BST_PUSHED) << "the system class handles its messages";
}

TEST_F(ControlsWindowTest, VisibleShowsAndHidesTheWindowAndEnabledEnablesIt) {
  MakeRoot();
  auto* a = Make<TCtlPanel>(root);
  a->SetParent(root);
  const HWND h = a->Handle();
  EXPECT_TRUE(IsWindowVisible(h));
  a->Hide();
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_FALSE(a->Showing());
  a->Show();
  EXPECT_TRUE(IsWindowVisible(h));
  a->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(h));
  a->SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(h));
  // A child of a hidden parent gets its window only when the parent shows.
  a->Hide();
  auto* inner = Make<TCtlPanel>(root);
  inner->SetParent(a);
  // Asks HandleAllocated, because Handle would make the window and spoil the check.
  EXPECT_FALSE(inner->HandleAllocated());
  a->Show();
  EXPECT_TRUE(inner->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(inner->Handle()));
}

TEST_F(ControlsWindowTest, TheCursorOfTheControlIsSetForItsClientArea) {
  MakeRoot();
  auto* a = Make<TCtlPanel>(root);
  a->SetParent(root);
  a->SetCursor(crHandPoint);
  // LPARAM holds the hit-test code in the low word and the mouse message in the high word. A
  // result of 1 says that the cursor has been set and that processing should stop.
  EXPECT_EQ(SendMessageW(a->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(a->Handle()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            1);
  // Cursors loaded with a null instance are shared, so loading the hand again gives the same
  // handle and the two can be compared.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(ControlsWindowTest, AContextMenuRequestGoesToOnContextPopupInClientCoordinates) {
  MakeRoot();
  auto* a = Make<TCtlPanel>(root);
  a->SetParent(root);
  a->SetBounds(20, 30, 50, 50);
  struct Popup : TObject {
    std::vector<TPoint> points;
    void OnPopup(TObject*, TPoint p, bool& handled) {
      points.push_back(p);
      handled = true;
    }
  } popup;
  a->OnContextPopup = TContextPopupEvent::Bind<&Popup::OnPopup>(&popup);
  // WM_CONTEXTMENU carries a screen position, so the client point (7, 9) is converted first and
  // must arrive in the handler as (7, 9) again.
  const TPoint screen = a->ClientToScreen({7, 9});
  EXPECT_EQ(SendMessageW(a->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(a->Handle()),
                         MAKELPARAM(screen.X, screen.Y)),
            1);
  // The position (-1, -1) stands for a request from the keyboard. It is no real point and must
  // reach the handler unconverted.
  SendMessageW(a->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(a->Handle()), MAKELPARAM(-1, -1));
  EXPECT_EQ(popup.points, (std::vector<TPoint>{{7, 9}, {-1, -1}}));
}

// A menu shown for a control follows it through the one link by which the
// control follows its context menu: shown for another control, or let go of
// by this one, neither may lose the other's freeing.
TEST_F(ControlsWindowTest, AContextMenuSharedOrLetGoOfStillHearsOfTheControlsAndTellsThem) {
  THeapGuard heap;
  MakeRoot();
  auto show = [](TControl* c) {
    // The menu runs its own message loop inside SendMessageW, which returns only when the menu is
    // closed. The closing therefore has to be arranged before the message is sent, with the guard
    // as the way out if the menu hangs.
    TPostedAction close([] { EndMenu(); });
    THangGuard guard([] { EndMenu(); });
    const HWND h = static_cast<TWinControl*>(c)->Handle();
    const TPoint p = c->ClientToScreen({5, 5});
    SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.X, p.Y));
    EXPECT_TRUE(close.Ran());
    EXPECT_FALSE(guard.Fired());
  };
  auto* a = Make<TCtlPanel>(root);
  a->SetParent(root);
  a->SetBounds(0, 0, 50, 50);
  auto* b = Make<TCtlPanel>(root);
  b->SetParent(root);
  b->SetBounds(60, 0, 50, 50);
  auto* shared = Make<TPopupMenu>(nullptr);
  shared->Items()->Add(Make<TMenuItem>(shared));
  a->SetPopupMenu(shared);
  b->SetPopupMenu(shared);
  show(a);
  show(b);
  ASSERT_EQ(shared->PopupComponent(), b);
  // The menu was last shown for B, but A refers to it as well, and both must drop it as it is
  // freed.
  TObject::Free(shared);
  EXPECT_EQ(a->PopupMenu(), nullptr);
  EXPECT_EQ(b->PopupMenu(), nullptr);

  auto* menu = Make<TPopupMenu>(nullptr);
  menu->Items()->Add(Make<TMenuItem>(menu));
  a->SetPopupMenu(menu);
  show(a);
  // A no longer uses the menu, yet the menu still names A as the control it was last shown for;
  // freeing A must clear that too.
  a->SetPopupMenu(nullptr);
  TObject::Free(a);
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  TObject::Free(menu);
}

// A control that keeps its own automatic-size switch behind a getter that
// hides the platform's; one declares the property with its own accessors.
class TCtlHiddenAutoSize : public TCustomControl {
  DECLARE_CLASS(TCtlHiddenAutoSize, TCustomControl)
  using TCustomControl::TCustomControl;
  // Not an override: it hides the inherited getter, so the result depends on the type through
  // which it is called. The setter below is virtual and reaches this class either way.
  bool AutoSize() const { return own; }
  void SetAutoSize(bool v) override { own = v; }
  bool own = true;
};
class TCtlOwnAutoSize : public TCtlHiddenAutoSize {
  DECLARE_CLASS(TCtlOwnAutoSize, TCtlHiddenAutoSize)
  using TCtlHiddenAutoSize::TCtlHiddenAutoSize;
};
IMPLEMENT_CLASS(TCtlHiddenAutoSize, TCustomControl, (ConstructWith<TCtlHiddenAutoSize, TComponent>))
BEGIN_CLASS(TCtlOwnAutoSize, TCtlHiddenAutoSize, (ConstructWith<TCtlOwnAutoSize, TComponent>))
  DefaultValue(b.DeclareProp(L"AutoSize", &TCtlHiddenAutoSize::AutoSize, &TCtlHiddenAutoSize::SetAutoSize), true);
END_CLASS

// Publishing binds the nearest declaration, the class's own first; a class
// whose accessors of the name are redefined below that declaration is refused
// by name: the stream would reach the platform's switch, the class reads its own.
TEST(ControlsPublishing, ANameIsBoundToTheAccessorsTheClassUses) {
  // A builder of the test's own, so trying things out here does not change the registered class.
  TClassBuilder<TCtlHiddenAutoSize> hidden;
  try {
    PublishControl(hidden, {L"AutoSize"});
    ADD_FAILURE() << "published the platform's accessors of a redefined getter";
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(e.Message.find(L"TCtlHiddenAutoSize"), String::npos) << e.Message;
  }
  TClassBuilder<TCtlOwnAutoSize> own;
  // The default is false here while the registered declaration of the ancestor kind says true, so
  // the Default found below tells which declaration was bound.
  DefaultValue(own.DeclareProp(L"AutoSize", &TCtlOwnAutoSize::AutoSize, &TCtlOwnAutoSize::SetAutoSize), false);
  const TPropInfo& p = own.Publish(L"AutoSize");
  EXPECT_FALSE(p.Default) << "the class's own declaration, not its ancestor's";
  Owned<TCtlOwnAutoSize> control(Make<TCtlOwnAutoSize>(nullptr));
  // own starts as true, so writing 0 shows that the setter reached this class's field.
  p.SetOrd(control.get(), 0);
  EXPECT_FALSE(control->own);
  EXPECT_EQ(p.GetOrd(control.get()), 0);
  EXPECT_THROW(own.Publish(L"AutoSize"), EInvalidOperation) << "published twice";
}

TEST(ControlsPublishing, UnknownPropertyNamesAreRefused) {
  TClassBuilder<TCtlPanel> b;
  EXPECT_THROW(PublishControl(b, {L"NoSuchProperty"}), EInvalidOperation);
  PublishControl(b, {L"TabStop", L"OnEnter"});
  // Exactly two: the refused name before them left nothing behind in the builder.
  EXPECT_EQ(b.Props.size(), 2u);
  TClassBuilder<TCtlGraphic> g;
  EXPECT_THROW(PublishControl(g, {L"TabStop"}), EInvalidOperation) << "window-control properties need a window control";
}

}  // namespace

// The code of a real scroll message, and the names the component stream stores.
TEST(ControlsScrollTypes, MessageCodesAndNames) {
  struct Case {
    WPARAM WParam;
    bool Known;
    TScrollCode Code;
  };
  // The scroll code is only the low word; a thumb message carries the position in the high word,
  // and neither 1234 nor 0xFFFF there may disturb the result.
  const Case cases[] = {{SB_LINEUP, true, scLineUp},
                        {MAKEWPARAM(SB_THUMBTRACK, 1234), true, scTrack},
                        {MAKEWPARAM(SB_THUMBPOSITION, 0xFFFF), true, scPosition},
                        {SB_ENDSCROLL, true, scEndScroll},
                        {SB_ENDSCROLL + 1, false, scLineUp}};
  for (const Case& c : cases) {
    // Preset to the value the last case expects: for an unknown code the function returns false
    // and leaves the variable as it was.
    TScrollCode code = scLineUp;
    EXPECT_EQ(ScrollCodeOf(c.WParam, code), c.Known) << c.WParam;
    EXPECT_EQ(code, c.Code) << c.WParam;
  }
  // These names are what streams contain, so renaming a value would make streams already written
  // unreadable.
  EXPECT_EQ(EnumName(scEndScroll), L"scEndScroll");
  EXPECT_EQ(EnumName(sbVertical), L"sbVertical");
}
