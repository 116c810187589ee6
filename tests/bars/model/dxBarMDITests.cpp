// The main form's manager follows real MDI children: their activation, the
// maximized child's system menu at the front of the main menu, the merge of
// the child's main menu, and the MDI buttons' commands.
#include "tests/bars/model/dxBarTestSupport.h"

#include "bars/model/dxBarSubItems.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/KeyInput.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MessagePump.h"

#include "foundation/cxClasses.h"
#include "platform/core/Lists.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

namespace {

// Stands for the system-menu entry the sub-item layer makes.
class TTestSystemMenuItem : public TdxBarButton {
  DECLARE_CLASS(TTestSystemMenuItem, TdxBarButton)
  explicit TTestSystemMenuItem(TComponent* AOwner) : TdxBarButton(AOwner) {}
  // MenuLinks looks this handle up in the log, so an entry made for A prints as "[A]".
  HWND Child = nullptr;
};

// Has the signature dxBarSystemMenuItemMaker expects. The item belongs to AOwner, and the child
// window is only remembered, so the handle may outlive the window it names.
TdxBarItem* MakeSystemMenuItem(TComponent* AOwner, HWND AChild) {
  auto* item = Make<TTestSystemMenuItem>(AOwner);
  item->Child = AChild;
  return item;
}

// The MDI changes heard, with the windows named when they are read (a child
// is activated while its window is made, before the test knows it).
struct TMDILog : TObject {
  // Stores the raw handle beside the event's word; Take turns it into a name later. AArgs arrives
  // untyped, so this handler may only be added to a list that passes
  // TdxBarMDIStateChangeEventData.
  void Changed(TObject*, const void* AArgs) {
    const auto& data = *static_cast<const TdxBarMDIStateChangeEventData*>(AArgs);
    // Indexed by data.Change, so the order here has to match the values of that enumeration.
    static const Char* names[] = {L"activated", L"deactivated", L"maximized"};
    Events.emplace_back(names[data.Change], data.Wnd);
  }
  // Merges go into the same list as the MDI changes, so a test can check which came first. The
  // null window makes Take print the bare word without a name.
  void Merged(TdxBarManager*, TdxBarManager*, bool AAddItems) {
    Events.emplace_back(AAddItems ? L"merge" : L"unmerge", nullptr);
  }
  // Hands over what was heard since the last call and empties the list. With false the "maximized"
  // events are left out of the result but still dropped: "maximized A", "deactivated A",
  // "activated B" gives the last two, and the next call starts from nothing.
  std::vector<String> Take(bool AWithMaximized = true) {
    std::vector<String> result;
    for (auto& [what, wnd] : Events)
      if (AWithMaximized || what != L"maximized") result.push_back(wnd ? what + L" " + Name(wnd) : what);
    Events.clear();
    return result;
  }
  // The first match wins, so tests that make new children in a loop clear Names between rounds; a
  // handle used again by the system would otherwise find the older name. An unknown window gives
  // "?", which shows up in a failed comparison.
  String Name(HWND AWnd) {
    for (auto& [wnd, name] : Names)
      if (wnd == AWnd) return name;
    return L"?";
  }
  std::vector<std::pair<HWND, String>> Names;
  std::vector<std::pair<String, HWND>> Events;
};

// The fixture owns the frame through frame, and the frame owns manager and its bars. Children
// belong to Application as component owner, but are listed as raw pointers in children and freed
// by TearDown, so a test that loses a child by other means must take it off that list first.
class dxBarMDITest : public ::testing::Test {
 public:
  void SetUp() override {
    // The frame has to become the application's main form, so none may be left from an earlier
    // test or an earlier round of a loop.
    ASSERT_EQ(Application->MainForm(), nullptr);
    TBarTestForm* created = nullptr;
    Application->CreateForm(TBarTestForm::StaticClass(), created);
    frame.reset(created);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 640, 480);
    manager = Make<TdxBarManager>(frame.get());
    menu = manager->AddToolBar(true);
    // mFile is the frame's only own link, the baseline that the expected menus return to once no
    // child is merged.
    menu->ItemLinks()->Add(Button(manager, L"mFile"));
    frame->Show();
    // The maker is global state. It is set here for each test, and a test that wants the real
    // sub-item replaces it after SetUp; TearDown clears it again.
    dxBarSystemMenuItemMaker() = &MakeSystemMenuItem;
    manager->MDIStateChangedHandlers()->Add(TcxEventHandler::Bind<&TMDILog::Changed>(&log));
  }
  // Some tests call this by hand at the end of a round, and the framework calls it once more after
  // the test. The second call works on an empty frame pointer, but children is not emptied here,
  // so those tests clear it themselves to avoid freeing a child twice.
  void TearDown() override {
    dxBarSystemMenuItemMaker() = nullptr;
    // Children go while the frame still exists, since the frame's manager follows their windows.
    for (TBarTestForm* child : children) TObject::Free(child);
    frame.reset();
  }
  TdxBarItem* Button(TdxBarManager* AManager, const String& AName) {
    TdxBarItem* item = AManager->AddButton();
    item->SetName(AName);
    // The merge order places the child's command behind the frame's: mFile has 0 and cA has 10, so
    // the merged menu reads mFile, cA.
    item->SetMergeOrder(AManager == manager ? 0 : 10);
    return item;
  }
  // A child with a manager whose main menu holds one command.
  TBarTestForm* NewChild(const String& AName) {
    auto* child = Make<TBarTestForm>(Application);
    child->SetName(AName);
    child->SetFormStyle(fsMDIChild);
    auto* childManager = Make<TdxBarManager>(child);
    childManager->AddToolBar(true)->ItemLinks()->Add(Button(childManager, L"c" + AName));
    child->Show();
    children.push_back(child);
    // Registered after Show, when the activation has already been logged by handle; Take is called
    // later and finds the name.
    log.Names.emplace_back(child->Handle(), AName);
    return child;
  }
  HWND Client() { return frame->ClientHandle(); }
  // Lists every link of the main menu in order, hidden ones too. Only entries made by
  // MakeSystemMenuItem get brackets, as in [A], mFile, cA; with the real maker the system menu is
  // listed under its item name.
  std::vector<String> MenuLinks() {
    TdxBarItemLinks* links = menu->ItemLinks();
    std::vector<String> names;
    for (int i = 0; i < links->Count(); ++i) {
      auto* entry = dynamic_cast<TTestSystemMenuItem*>(links->Items(i)->Item());
      names.push_back(entry ? L"[" + log.Name(entry->Child) + L"]" : links->Items(i)->Item()->Name());
    }
    return names;
  }
  std::vector<String> TakeEvents(bool AWithMaximized = true) { return log.Take(AWithMaximized); }
  TdxBar* ChildMenu(TBarTestForm* AChild) { return ManagerOf(AChild)->MainMenuBar(); }

  TObjectPtr<TBarTestForm> frame;
  // Not owned: it goes with the frame, and a handler that frees the frame sets it to null.
  TdxBarManager* manager = nullptr;
  TdxBar* menu = nullptr;
  std::vector<TBarTestForm*> children;
  // The manager's handler points at this object. TearDown frees the frame, and the manager with
  // it, before the fixture's members are destroyed.
  TMDILog log;
};

using Names = std::vector<String>;

TEST_F(dxBarMDITest, MaximizedChildsSystemMenuLeadsTheMainMenuWhileItIsMaximized) {
  TBarTestForm* a = NewChild(L"A");
  EXPECT_EQ(manager->ActiveMDIChild(), a->Handle());
  EXPECT_EQ(TakeEvents(), (Names{L"activated A"}));
  EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));

  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_TRUE(manager->IsMDIMaximized());
  EXPECT_EQ(TakeEvents(), (Names{L"maximized A"}));
  EXPECT_EQ(MenuLinks(), (Names{L"[A]", L"mFile", L"cA"}));
  // The system menu entry is kept among the manager's internal items, and the count falls back to
  // 0 when the child is restored.
  EXPECT_EQ(manager->InternalItems()->Count(), 1);

  SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_FALSE(manager->IsMDIMaximized());
  // Restoring reports the same event as maximizing: it tells that the state changed, not which
  // way, so a listener has to ask IsMDIMaximized.
  EXPECT_EQ(TakeEvents(), (Names{L"maximized A"}));
  EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));
  EXPECT_EQ(manager->InternalItems()->Count(), 0);

  // A new child of a maximized frame comes up maximized: the entry is its own.
  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  TakeEvents();
  TBarTestForm* b = NewChild(L"B");
  ASSERT_TRUE(IsZoomed(b->Handle()));
  // The system restores A and maximizes B on the way; the activations are what count.
  EXPECT_EQ(TakeEvents(false), (Names{L"deactivated A", L"activated B"}));
  EXPECT_EQ(MenuLinks(), (Names{L"[B]", L"mFile", L"cB"}));

  // Activating another child that is not maximized removes the entry.
  SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(b->Handle()), 0);
  // B was restored first because the system would otherwise carry the maximized state over to A as
  // it is activated.
  SendMessageW(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  ASSERT_FALSE(IsZoomed(a->Handle()));
  EXPECT_EQ(manager->ActiveMDIChild(), a->Handle());
  // The first event comes from restoring B, the other two from the switch to A.
  EXPECT_EQ(TakeEvents(), (Names{L"maximized B", L"deactivated B", L"activated A"}));
  EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));
}

// The main menu's links replaced while a child is maximized (a designed menu
// assigned, say): the child's system menu stays its first entry.
TEST_F(dxBarMDITest, AssignedMainMenuLinksKeepTheMaximizedChildsSystemMenuFirst) {
  // Uses the real maker, because this test checks the type of the entry itself.
  dxBarSystemMenuItemMaker() = &dxBarCreateSystemMenuSubItem;
  TBarTestForm* a = NewChild(L"A");
  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  ASSERT_TRUE(manager->IsMDIMaximized());
  TdxBarItemLinks* links = menu->ItemLinks();
  ASSERT_NE(dynamic_cast<TSystemMenuSubItem*>(links->Items(0)->Item()), nullptr);
  // Kept to compare by address later: the same item must survive the assignment, not a new one
  // like it.
  TdxBarItem* systemMenu = links->Items(0)->Item();
  TdxBar* other = manager->AddToolBar();
  other->ItemLinks()->Add(Button(manager, L"mEdit"));
  // A second link to the same mFile item, hidden, so that the copy can be told apart from the
  // visible link it replaces.
  other->ItemLinks()->Add(manager->GetItemByName(L"mFile"))->SetVisible(false);
  links->Assign(other->ItemLinks());
  // The system menu plus the two assigned links; the former links mFile and cA were replaced.
  ASSERT_EQ(links->Count(), 3);
  EXPECT_EQ(links->Items(0)->Item(), systemMenu);
  EXPECT_EQ(links->Items(1)->Item()->Name(), L"mEdit");
  EXPECT_FALSE(links->Items(2)->Visible()) << "the copied links keep their visibility";
  SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_EQ(links->Count(), 2) << "the entry goes with the maximized state";
}

// A layout read while a child is maximized replaces the frame's own links
// only: the child's system menu stays the first entry and its merged menu
// stays in the main menu.
TEST_F(dxBarMDITest, ALayoutReadWhileAChildIsMaximizedKeepsItsEntryAndMenu) {
  dxBarSystemMenuItemMaker() = &dxBarCreateSystemMenuSubItem;
  TObjectPtr<TMemoryStream> layout(Make<TMemoryStream>());
  // Saved before a child exists, so the layout holds neither a system menu entry nor a merged
  // command.
  manager->SaveToStream(layout.get());
  TBarTestForm* a = NewChild(L"A");
  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  TdxBarItemLinks* links = menu->ItemLinks();
  ASSERT_EQ(links->Count(), 3);
  TdxBarItem* systemMenu = links->Items(0)->Item();
  ASSERT_NE(dynamic_cast<TSystemMenuSubItem*>(systemMenu), nullptr);
  // Saving left the position at the end; reading has to start from the beginning.
  layout->SetPosition(0);
  manager->LoadFromStream(layout.get());
  ASSERT_EQ(links->Count(), 3);
  EXPECT_EQ(links->Items(0)->Item(), systemMenu);
  EXPECT_EQ(links->Items(1)->Item()->Name(), L"mFile");
  EXPECT_EQ(links->Items(2)->Item()->Name(), L"cA");
  SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));
  // Being visible again shows that the merge could still be undone after the layout had replaced
  // the frame's links.
  EXPECT_TRUE(ChildMenu(a)->Visible());
}

// Each row gives the menu with the child shown, maximized and restored. With alwaysMerge the merge
// follows activation alone, so cA is there from the start and only the [A] entry comes and goes.
TEST_F(dxBarMDITest, ChildMenuMergesWhileMaximizedUnlessAlwaysMerged) {
  struct TCase {
    bool alwaysMerge;
    Names shown, maximized, restored;
  } const cases[] = {
      {false, {L"mFile"}, {L"[A]", L"mFile", L"cA"}, {L"mFile"}},
      {true, {L"mFile", L"cA"}, {L"[A]", L"mFile", L"cA"}, {L"mFile", L"cA"}},
  };
  for (const TCase& c : cases) {
    manager->SetAlwaysMerge(c.alwaysMerge);
    TBarTestForm* a = NewChild(L"A");
    EXPECT_EQ(MenuLinks(), c.shown) << c.alwaysMerge;
    // The child's own menu is visible exactly while it is not merged, so its commands are not
    // shown twice.
    EXPECT_EQ(ChildMenu(a)->Visible(), !c.alwaysMerge) << c.alwaysMerge;
    SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
    EXPECT_EQ(MenuLinks(), c.maximized) << c.alwaysMerge;
    EXPECT_FALSE(ChildMenu(a)->Visible()) << c.alwaysMerge;
    SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->Handle()), 0);
    EXPECT_EQ(MenuLinks(), c.restored) << c.alwaysMerge;
    EXPECT_EQ(ChildMenu(a)->Visible(), !c.alwaysMerge) << c.alwaysMerge;
    // Freeing the active child must undo the merge too: in the second row the menu goes from
    // mFile, cA back to mFile.
    TObject::Free(a);
    children.clear();
    EXPECT_EQ(MenuLinks(), (Names{L"mFile"})) << c.alwaysMerge;
    log.Names.clear();
  }
}

// An application that merges the menus itself: the manager only records the
// merge and hides the child's menu, and hears both directions.
TEST_F(dxBarMDITest, OnMenuMergeLetsTheApplicationMergeAndOnMergeReports) {
  // The handler only logs and moves no links, which is why cA is missing from the menu below
  // although the merge counts as done.
  manager->OnMenuMerge = TdxBarMergeEvent::Bind<&TMDILog::Merged>(&log);
  TBarTestForm* a = NewChild(L"A");
  TakeEvents();
  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  // The merge is heard before the change of state that caused it.
  EXPECT_EQ(TakeEvents(), (Names{L"merge", L"maximized A"}));
  EXPECT_EQ(MenuLinks(), (Names{L"[A]", L"mFile"}));
  EXPECT_EQ(ChildMenu(a)->MergedWith(), menu);
  EXPECT_FALSE(ChildMenu(a)->Visible());
  // With OnMenuMerge cleared, the manager undoes the merge itself and reports it through OnMerge.
  manager->OnMenuMerge = nullptr;
  manager->OnMerge = TdxBarMergeEvent::Bind<&TMDILog::Merged>(&log);
  SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_EQ(TakeEvents(), (Names{L"unmerge", L"maximized A"}));
  EXPECT_EQ(ChildMenu(a)->MergedWith(), nullptr);
  EXPECT_TRUE(ChildMenu(a)->Visible());
}

// The merge handlers free the child or the whole frame as the child is
// maximized or restored: the main menu, the child's menu and the managers are
// not read afterwards, and the frame's manager ends the check it was in.
TEST_F(dxBarMDITest, AMergeHandlerThatFreesTheChildOrTheFrameEndsTheCheck) {
  // Frees its target at the first call in the wanted direction. Frame chooses between the frame
  // and the last child; AddItems chooses merging or unmerging.
  struct TFreer : TObject {
    dxBarMDITest* Test = nullptr;
    bool Frame = false;
    bool OnMerge = false;
    bool AddItems = true;
    int Calls = 0;
    // This event comes only with links being merged, so it passes on as a merge; its rows
    // therefore have addItems true.
    void MergingLink(TdxBarManager*, TdxBarItemLinks*, TdxBarItemLinks*, TdxBarItemLink*, TdxBarItemMergeKind&, int&) {
      Merged(nullptr, nullptr, true);
    }
    void Merged(TdxBarManager*, TdxBarManager*, bool AAddItems) {
      if (AAddItems != AddItems || Calls > 0) return;
      // Counted before anything is freed, so an event raised by the destruction itself returns at
      // the check above.
      ++Calls;
      if (Frame) {
        // The fixture lets go of both pointers before the destruction starts, so the next round
        // sees an empty frame and calls SetUp, and TearDown does not free it again.
        Test->manager = nullptr;
        TObject::Free(Test->frame.release());
      } else {
        TBarTestForm* child = Test->children.back();
        Test->children.pop_back();
        TObject::Free(child);
      }
    }
  };
  enum TEvent { kMenuMerge, kMerge, kMergeItemLink };
  const struct {
    const char* what;
    bool frame;
    TEvent event;
    bool addItems;
  } cases[] = {
      {"OnMenuMerge merging frees the child", false, kMenuMerge, true},
      {"OnMenuMerge merging frees the frame", true, kMenuMerge, true},
      {"OnMenuMerge unmerging frees the frame", true, kMenuMerge, false},
      {"OnMerge unmerging frees the frame", true, kMerge, false},
      {"OnMergeItemLink frees the child", false, kMergeItemLink, true},
      {"OnMergeItemLink frees the frame", true, kMergeItemLink, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has set up the first round; later rounds find the frame gone and build their
    // own.
    if (!frame) SetUp();
    TFreer freer;
    freer.Test = this;
    freer.Frame = c.frame;
    freer.AddItems = c.addItems;
    // OnMergeItemLink has a signature of its own; the other two events share one type, so the
    // handler is bound to whichever the row names.
    if (c.event == kMergeItemLink)
      manager->OnMergeItemLink = TdxBarMergeItemLinkEvent::Bind<&TFreer::MergingLink>(&freer);
    else
      (c.event == kMerge ? manager->OnMerge : manager->OnMenuMerge) = TdxBarMergeEvent::Bind<&TFreer::Merged>(&freer);
    TBarTestForm* a = NewChild(L"A");
    TObjectWatch childAlive(a);
    // Read now, because Client goes through the frame, which the handler may free.
    const HWND client = Client();
    {
      TFreedMemoryKept kept;
      SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
      // The unmerging rows ignore the merge and need a restore to fire. In the merging rows a may
      // already be freed, and the first condition keeps its handle from being read.
      if (!c.addItems && freer.Calls == 0) SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->Handle()), 0);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    if (c.frame) {
      // The freed frame must no longer be the main form, which the next SetUp also requires.
      EXPECT_EQ(Application->MainForm(), nullptr);
    }
    // The frame may take its child along.
    if (!childAlive) std::erase(children, a);
    TearDown();
    children.clear();
    log.Names.clear();
    log.Events.clear();
  }
}

// The child's own toolbar handler frees the child as the merge hides its menu
// (maximizing) or the unmerge shows it again (restoring): the child's place,
// kept while its docks change, is not put back on a form that went.
TEST_F(dxBarMDITest, AChildsToolbarHandlerThatFreesTheChildAsItsMenuMergesEndsThere) {
  struct TFreer : TObject {
    dxBarMDITest* Test = nullptr;
    int Calls = 0;
    void Changed(TdxBarManager*, TdxBar*) {
      // Counts every call, also those after the child was freed, so the expected value of 1 means
      // that no further notification came.
      if (Calls++ > 0) return;
      TBarTestForm* child = Test->children.back();
      Test->children.pop_back();
      TObject::Free(child);
    }
  };
  for (const bool restoring : {false, true}) {
    SCOPED_TRACE(restoring ? "restoring" : "maximizing");
    if (!frame) SetUp();
    TFreer freer;
    freer.Test = this;
    const HWND client = Client();
    {
      THeapGuard guard;
      TBarTestForm* a = NewChild(L"A");
      const HWND child = a->Handle();
      if (restoring) SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
      // Bound after the child was maximized in the restoring round, so the first change heard is
      // the menu being shown again rather than hidden by the merge.
      ManagerOf(a)->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreer::Changed>(&freer);
      SendMessageW(client, restoring ? WM_MDIRESTORE : WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_TRUE(children.empty());
    // The main menu is the frame's own again even though the merge or unmerge was cut short.
    EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));
    TearDown();
    children.clear();
    log.Names.clear();
    log.Events.clear();
  }
}

TEST_F(dxBarMDITest, MDIButtonsSendTheirSystemCommandsToTheActiveChild) {
  TBarTestForm* a = NewChild(L"A");
  EXPECT_TRUE(ManagerOf(a)->OwnerIsMDIChild(false));
  EXPECT_TRUE(ManagerOf(a)->OwnerIsMDIChild(true));
  EXPECT_FALSE(manager->OwnerIsMDIChild(true));
  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  manager->DoMDIButtonCommand(mdibRestore);
  EXPECT_FALSE(IsZoomed(a->Handle()));
  // The minimized child stays the active one, so the close command below still reaches it.
  manager->DoMDIButtonCommand(mdibMinimize);
  EXPECT_TRUE(IsIconic(a->Handle()));
  struct TCloser : TObject {
    void Close(TObject*, TCloseAction& AAction) {
      ++Closes;
      AAction = caFree;
    }
    int Closes = 0;
  } closer;
  a->OnClose = TCloseEvent::Bind<&TCloser::Close>(&closer);
  // The form is destroyed by the close, so its handle is kept to ask the system about the window
  // afterwards.
  const HWND window = a->Handle();
  manager->DoMDIButtonCommand(mdibClose);
  EXPECT_EQ(closer.Closes, 1);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window); }));
  // The child freed itself through caFree; leaving it in the list would make TearDown free it
  // again.
  children.clear();
  EXPECT_EQ(manager->ActiveMDIChild(), nullptr);
  EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));
}

// Closing maximized children through their close command: the next child
// takes over the entry and the merge, and after the last one the main menu
// is the frame's own again.
TEST_F(dxBarMDITest, ClosingMaximizedChildrenHandsTheMainMenuOnAndFinallyBack) {
  struct TFreeOnClose : TObject {
    void Close(TObject*, TCloseAction& AAction) { AAction = caFree; }
  } freeOnClose;
  TBarTestForm* a = NewChild(L"A");
  TBarTestForm* b = NewChild(L"B");
  for (TBarTestForm* child : {a, b}) child->OnClose = TCloseEvent::Bind<&TFreeOnClose::Close>(&freeOnClose);
  SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b->Handle()), 0);
  ASSERT_EQ(MenuLinks(), (Names{L"[B]", L"mFile", L"cB"}));
  TakeEvents();
  // Takes the handle and drops the child from children before the command, since the form destroys
  // itself on closing. The assertion inside leaves only this lambda, not the test.
  auto close = [&](TBarTestForm* AChild) {
    const HWND window = AChild->Handle();
    std::erase(children, AChild);
    manager->DoMDIButtonCommand(mdibClose);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window); }));
  };
  close(b);
  EXPECT_EQ(manager->ActiveMDIChild(), a->Handle());
  EXPECT_TRUE(manager->IsMDIMaximized());
  EXPECT_EQ(MenuLinks(), (Names{L"[A]", L"mFile", L"cA"}));
  // One internal item, not two: B's entry went when A's took its place.
  EXPECT_EQ(manager->InternalItems()->Count(), 1);
  close(a);
  EXPECT_FALSE(manager->IsMDIMaximized());
  EXPECT_EQ(MenuLinks(), (Names{L"mFile"}));
  EXPECT_EQ(manager->InternalItems()->Count(), 0);
  // The events of both closes together. The last child is deactivated with nothing activated after
  // it.
  EXPECT_EQ(TakeEvents(false), (Names{L"deactivated B", L"activated A", L"deactivated A"}));
}

// Ctrl+F4 and Ctrl+Tab as the user presses them, through the application's
// loop, on maximized children whose menus are merged; a listener frees the
// child it hears of in the middle of the switch.
TEST_F(dxBarMDITest, KeyboardSwitchWhileAListenerFreesTheChildMidway) {
  // Acts once, on the first event that matches both the kind and the window.
  struct TFreer : TObject {
    dxBarMDITest* Test = nullptr;
    String Kind;
    HWND Target = nullptr;
    int Calls = 0;
    void Changed(TObject*, const void* AArgs) {
      const auto& data = *static_cast<const TdxBarMDIStateChangeEventData*>(AArgs);
      static const Char* names[] = {L"activated", L"deactivated", L"maximized"};
      if (Calls > 0 || data.Wnd != Target || Kind != names[data.Change]) return;
      ++Calls;
      // The event carries only a handle, so the form is found through the fixture's list. The loop
      // must break after the erase, which invalidates its iterators.
      for (TBarTestForm* child : Test->children)
        if (child->Handle() == Target) {
          std::erase(Test->children, child);
          TObject::Free(child);
          break;
        }
    }
  };
  struct TFreeOnClose : TObject {
    void Close(TObject*, TCloseAction& AAction) { AAction = caFree; }
  } freeOnClose;
  // B is active when the keys are pressed. Ctrl+F4 closes it and Ctrl+Tab leaves it, so in both
  // cases A is the child to be activated.
  const struct {
    const char* what;
    WORD key;
    const Char* kind;
    bool freeA;
  } cases[] = {
      {"Ctrl+F4, A freed as it is activated", VK_F4, L"activated", true},
      {"Ctrl+Tab, B freed as it is deactivated", VK_TAB, L"deactivated", false},
      {"Ctrl+Tab, A freed as it is activated", VK_TAB, L"activated", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!frame) SetUp();
    TBarTestForm* a = NewChild(L"A");
    TBarTestForm* b = NewChild(L"B");
    for (TBarTestForm* child : {a, b}) child->OnClose = TCloseEvent::Bind<&TFreeOnClose::Close>(&freeOnClose);
    SendMessageW(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b->Handle()), 0);
    ASSERT_EQ(MenuLinks(), (Names{L"[B]", L"mFile", L"cB"}));
    // They tell afterwards which forms are gone, whether the listener freed them or, for B under
    // Ctrl+F4, its own close did.
    TObjectWatch aAlive(a), bAlive(b);
    TFreer freer;
    freer.Test = this;
    freer.Kind = c.kind;
    freer.Target = c.freeA ? a->Handle() : b->Handle();
    // Added only now, so the activations during the preparation are not mistaken for the switch
    // under test.
    manager->MDIStateChangedHandlers()->Add(TcxEventHandler::Bind<&TFreer::Changed>(&freer));
    // Keyboard input goes to the active window, so the frame has to be activated before the keys
    // are pressed.
    ASSERT_TRUE(cxtest::Activate(frame->Handle()));
    SetFocus(b->Handle());
    cxtest::TAccessViolationCount faults;
    {
      TFreedMemoryKept kept;
      // The flag of each pair marks a release: Ctrl down, key down, key up, Ctrl up. Between them
      // the lambda runs the application's own message handling, then waits up to 10 ms for more
      // input.
      ASSERT_TRUE(PressKeys({{VK_CONTROL, false}, {c.key, false}, {c.key, true}, {VK_CONTROL, true}}, false,
                            [] {
                              Application->ProcessMessages();
                              MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                            }));
      PumpQueuedMessages();
    }
    if (!aAlive) std::erase(children, a);
    // Does nothing if the listener has already taken the child off the list.
    if (!bAlive) std::erase(children, b);
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
    // Which child ends up active, and whether it is maximized, is left to the system; the menu
    // only has to agree with it.
    const HWND active = manager->ActiveMDIChild();
    TBarTestForm* activeChild = nullptr;
    for (TBarTestForm* child : children)
      if (child->Handle() == active) activeChild = child;
    Names expected{L"mFile"};
    // With B active and maximized this expects [B], mFile, cB; with no active child, or one that
    // is not maximized, only mFile.
    if (activeChild && IsZoomed(active)) expected = {L"[" + log.Name(active) + L"]", L"mFile", L"c" + log.Name(active)};
    EXPECT_EQ(MenuLinks(), expected);
    EXPECT_EQ(manager->InternalItems()->Count(), activeChild && IsZoomed(active) ? 1 : 0);
    // freer ends with this round, and TearDown frees children, which can raise more MDI events, so
    // the handler has to be removed first.
    manager->MDIStateChangedHandlers()->Remove(TcxEventHandler::Bind<&TFreer::Changed>(&freer));
    TearDown();
    children.clear();
    log.Names.clear();
    log.Events.clear();
  }
}

// Without the fixture, since the form must not be an MDI frame. Checking the state by hand has to
// find no child and leave the manager unmaximized.
TEST(dxBarMDI, NoMDIFrameNoActiveChild) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  auto* manager = Make<TdxBarManager>(form.get());
  form->Show();
  EXPECT_EQ(manager->ActiveMDIChild(), nullptr);
  manager->CheckMDIState();
  EXPECT_FALSE(manager->IsMDIMaximized());
}

}  // namespace

// Completes DECLARE_CLASS from outside the unnamed namespace, whose names are still visible in
// this file.
IMPLEMENT_CLASS(TTestSystemMenuItem, TdxBarButton, nullptr)
