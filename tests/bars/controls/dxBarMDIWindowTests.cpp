// An MDI frame with a bar manager and real children, used as a user uses
// them: the maximized child's system-menu entry at the front of the main
// menu, and the manager's listeners told of each activation, with handlers
// that free the child or the whole frame.
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarFrame.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct TExceptionLog : TObject {
  void Handle(TObject*, Exception& E) { Messages.push_back(E.what()); }
  std::vector<std::string> Messages;
};

class dxBarMDIWindowTest : public TBarWindowTest {
 protected:
  // The frame is the application's main form: the manager finds its active
  // child through it.
  void SetUp() override {
    SetCursorPos(0, 0);
    ASSERT_EQ(Application->MainForm(), nullptr);
    Application->CreateForm(TBarWindowForm::StaticClass(), Form);
    Form->SetFormStyle(fsMDIForm);
    Form->SetBounds(40, 40, 640, 400);
    Manager = Make<TdxBarManager>(Form);
    MainMenu = Manager->AddToolBar(true);
    TdxBarButton* file = Manager->AddButton();
    file->SetCaption(L"文件");
    MainMenu->ItemLinks()->Add(file);
    MainMenu->SetVisible(true);
    Form->Show();
    PumpQueuedMessages();
    Application->OnException = TExceptionEvent::Bind<&TExceptionLog::Handle>(&Exceptions);
  }
  void TearDown() override {
    Application->OnException = {};
    for (const std::string& e : Exceptions.Messages) ADD_FAILURE() << "an exception reached the application: " << e;
    Exceptions.Messages.clear();
    for (TBarWindowForm* child : Children)
      if (ChildAlive(child)) TObject::Free(child);
    Children.clear();
    Watches.clear();
    if (Form) TBarWindowTest::TearDown();
    Form = nullptr;
    PumpQueuedMessages();
  }
  TBarWindowForm* NewChild() {
    auto* child = Make<TBarWindowForm>(Application);
    Children.push_back(child);
    Watches.push_back(std::make_unique<TObjectWatch>(child));
    child->SetFormStyle(fsMDIChild);
    child->Show();
    PumpQueuedMessages();
    return child;
  }
  bool ChildAlive(TBarWindowForm* AChild) const {
    for (size_t i = 0; i < Children.size(); ++i)
      if (Children[i] == AChild) return Watches[i]->Alive();
    return false;
  }

 public:
  // The frame freed by a handler: the fixture's own pointer goes first.
  void FreeFrame() { TObject::Free(std::exchange(Form, nullptr)); }

 protected:
  TdxBar* MainMenu = nullptr;
  std::vector<TBarWindowForm*> Children;
  std::vector<std::unique_ptr<TObjectWatch>> Watches;
  TExceptionLog Exceptions;
};

// A child's OnClose that asks to be freed and, when told, frees the whole
// frame first.
struct TMDIChildCloser : TObject {
  dxBarMDIWindowTest* Test = nullptr;
  bool FreesFrame = false;
  int Calls = 0;
  void Close(TObject*, TCloseAction& AAction) {
    ++Calls;
    AAction = caFree;
    if (FreesFrame) Test->FreeFrame();
  }
};

}  // namespace

// The maximized child's system menu, opened from its entry in the main menu,
// and its Close clicked: the child's OnClose asks to be freed and may free
// the whole frame first, whose going takes the child's window, the entry,
// the open menu and the clicked button along. The child is still freed, and
// no window is made for it again.
TEST_F(dxBarMDIWindowTest, CloseClickedInTheChildsSystemMenuFreesTheChildAlsoWhenItsOnCloseFreesTheFrame) {
  for (const bool freesFrame : {false, true}) {
    SCOPED_TRACE(freesFrame ? "OnClose frees the frame" : "OnClose frees the child");
    if (!Form) SetUp();
    THeapGuard guard;
    TBarWindowForm* child = NewChild();
    SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    PumpQueuedMessages();
    ASSERT_NE(dynamic_cast<TSystemMenuSubItem*>(MainMenu->ItemLinks()->Items(0)->Item()), nullptr);
    TMDIChildCloser closer;
    closer.Test = this;
    closer.FreesFrame = freesFrame;
    child->OnClose = TCloseEvent::Bind<&TMDIChildCloser::Close>(&closer);
    Click(ScreenCenter(MainMenu, 0));
    auto* entry = dynamic_cast<TdxBarSubItemControl*>(MainMenu->ItemLinks()->Items(0)->Control());
    ASSERT_NE(entry, nullptr);
    TdxBarSubMenuControl* menu = entry->SubMenu();
    ASSERT_NE(menu, nullptr);
    TdxBarItemLink* close = nullptr;
    for (int i = 0; i < menu->ItemLinks()->Count(); ++i)
      if (menu->ItemLinks()->Items(i)->Item()->Tag() == SC_CLOSE) close = menu->ItemLinks()->Items(i);
    ASSERT_NE(close, nullptr);
    const TRect r = close->ItemRect();
    Click(menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    PumpQueuedMessages();
    EXPECT_EQ(closer.Calls, 1);
    EXPECT_FALSE(ChildAlive(child));
    EXPECT_EQ(Form == nullptr, freesFrame);
    TearDown();
  }
}

// The listeners told of a child's activation, deactivation or change of
// maximized state free the frame or the child the message is about.
TEST_F(dxBarMDIWindowTest, MDIStateListenersThatFreeTheFrameOrTheChildEndTheCheck) {
  struct TFreer : TObject {
    dxBarMDIWindowTest* Test = nullptr;
    TdxBarMDIStateChange Change = mdiscActivated;
    TBarWindowForm* Child = nullptr;   // nil: the frame
    bool Freed = false;
    void Changed(TObject*, const void* AArgs) {
      if (static_cast<const TdxBarMDIStateChangeEventData*>(AArgs)->Change != Change || Freed) return;
      Freed = true;
      if (Child)
        TObject::Free(Child);
      else
        Test->FreeFrame();
    }
  };
  const struct {
    const char* What;
    TdxBarMDIStateChange Change;
    bool Frame;
  } cases[] = {{"activated frees the frame", mdiscActivated, true},
               {"activated frees the child", mdiscActivated, false},
               {"deactivated frees the frame", mdiscDeactivated, true},
               {"deactivated frees the child", mdiscDeactivated, false},
               {"maximized frees the frame", mdiscMaximizedChanged, true},
               {"maximized frees the child", mdiscMaximizedChanged, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    if (!Form) SetUp();
    THeapGuard guard;
    TBarWindowForm* first = NewChild();
    TFreer freer;
    freer.Test = this;
    freer.Change = c.Change;
    Manager->MDIStateChangedHandlers()->Add(TcxEventHandler::Bind<&TFreer::Changed>(&freer));
    if (c.Change == mdiscMaximizedChanged) {
      freer.Child = c.Frame ? nullptr : first;
      SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(first->Handle()), 0);
    } else {
      // A second child: the first is deactivated, the second activated as it is made.
      auto* second = Make<TBarWindowForm>(Application);
      Children.push_back(second);
      Watches.push_back(std::make_unique<TObjectWatch>(second));
      freer.Child = c.Frame ? nullptr : (c.Change == mdiscDeactivated ? first : second);
      second->SetFormStyle(fsMDIChild);
      second->Show();
    }
    PumpQueuedMessages();
    EXPECT_TRUE(freer.Freed);
    if (Form) Manager->MDIStateChangedHandlers()->Remove(TcxEventHandler::Bind<&TFreer::Changed>(&freer));
    TearDown();
  }
}

// The frame's manager follows the child that is maximized, restored or left
// for another: the system-menu entry goes in or out of the main menu, and
// the child's main menu merges or unmerges. Each handler on the way (the link
// handlers, the merge events, the child's toolbar visibility) frees the child
// or the whole frame; a child freed there checks the state again from inside
// (and takes the entry being linked along). The check ends with nothing
// freed touched.
TEST_F(dxBarMDIWindowTest, HandlersThatFreeTheChildOrTheFrameAsTheMainMenuFollowsItEndTheCheck) {
  struct TFreer : TObject {
    dxBarMDIWindowTest* Test = nullptr;
    TBarWindowForm* Child = nullptr;  // nil: the frame
    bool Armed = false;
    int Calls = 0;
    void Go() {
      if (!std::exchange(Armed, false)) return;
      ++Calls;
      if (Child)
        TObject::Free(Child);
      else
        Test->FreeFrame();
    }
    void Link(TdxBarManager*, TdxBarItemLink*) { Go(); }
    void Bar(TdxBarManager*, TdxBar*) { Go(); }
    void Merge(TdxBarManager*, TdxBarManager*, bool) { Go(); }
  };
  enum TEvent { evLinkAdd, evLinkDelete, evLinkChange, evMenuMerge, evMerge, evChildBarVisible };
  enum TRoad { rdMaximize, rdRestore, rdOtherChild };
  const char* eventNames[] = {"OnItemLinkAdd", "OnItemLinkDelete", "OnItemLinkChange", "OnMenuMerge", "OnMerge",
                              "the child's OnBarVisibleChange"};
  const char* roadNames[] = {"maximized", "restored", "another child made"};
  // Each handler on the roads where it runs.
  const struct {
    TEvent Event;
    TRoad Road;
  } cases[] = {{evLinkAdd, rdMaximize},      {evLinkAdd, rdOtherChild},     {evLinkDelete, rdRestore},
               {evLinkDelete, rdOtherChild}, {evLinkChange, rdMaximize},    {evMenuMerge, rdMaximize},
               {evMenuMerge, rdRestore},     {evMenuMerge, rdOtherChild},   {evMerge, rdMaximize},
               {evMerge, rdRestore},         {evMerge, rdOtherChild},       {evChildBarVisible, rdMaximize},
               {evChildBarVisible, rdRestore}, {evChildBarVisible, rdOtherChild}};
  for (const auto& c : cases)
    for (bool frame : {false, true}) {
      std::string name = std::string(eventNames[c.Event]) + ", " + roadNames[c.Road] + ", frees the " +
                         (frame ? "frame" : "child");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      if (!Form) SetUp();
      THeapGuard guard;
      TBarWindowForm* child = NewChild();
      auto* childManager = Make<TdxBarManager>(child);
      TdxBar* childMenu = childManager->AddToolBar(true);
      TdxBarButton* edit = childManager->AddButton();
      edit->SetCaption(L"编辑");
      childMenu->ItemLinks()->Add(edit);
      childMenu->SetVisible(true);
      PumpQueuedMessages();
      if (c.Road != rdMaximize) {
        SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
        PumpQueuedMessages();
      }
      TFreer freer;
      freer.Test = this;
      freer.Child = frame ? nullptr : child;
      switch (c.Event) {
        case evLinkAdd: Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer); break;
        case evLinkDelete: Manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer); break;
        case evLinkChange: Manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer); break;
        case evMenuMerge: Manager->OnMenuMerge = TdxBarMergeEvent::Bind<&TFreer::Merge>(&freer); break;
        case evMerge: Manager->OnMerge = TdxBarMergeEvent::Bind<&TFreer::Merge>(&freer); break;
        case evChildBarVisible:
          childManager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreer::Bar>(&freer);
          break;
      }
      freer.Armed = true;
      cxtest::TAccessViolationCount faults;
      switch (c.Road) {
        case rdMaximize:
          SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
          break;
        case rdRestore:
          SendMessageW(Form->ClientHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->Handle()), 0);
          break;
        case rdOtherChild: NewChild(); break;
      }
      PumpQueuedMessages();
      freer.Armed = false;
      EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
      EXPECT_EQ(freer.Calls, 1);
      if (Form) {
        Manager->OnItemLinkAdd = nullptr;
        Manager->OnItemLinkDelete = nullptr;
        Manager->OnItemLinkChange = nullptr;
        Manager->OnMenuMerge = nullptr;
        Manager->OnMerge = nullptr;
      }
      TearDown();
    }
}

// The maximized child's system-menu entry makes its menu afresh at each
// opening: the links of the items it made go, and the new ones come, each
// telling the frame manager's OnItemLinkDelete or OnItemLinkAdd (also for an
// entry of a sub menu the program added to the child's system menu). A
// handler there frees the child, whose going drops the system-menu entry
// with what it made, or the whole frame. The opening ends with nothing freed
// touched. So does a restore picked from the entry's own menu, which drops
// the entry while its menu runs the click, and the entry's double click.
TEST_F(dxBarMDIWindowTest, ASystemMenuEntryThatGoesWhileItsMenuIsMadeOrUsedEndsCleanly) {
  struct TFreer : TObject {
    dxBarMDIWindowTest* Test = nullptr;
    TBarWindowForm* Child = nullptr;  // nil: the frame
    TdxBarItemLinks* Outside = nullptr;  // set: the first link told of other links than these
    bool Armed = false;
    int Calls = 0;
    void Link(TdxBarManager*, TdxBarItemLink* ALink) {
      if (!Armed || (Outside && ALink->Owner() == Outside)) return;
      Armed = false;
      ++Calls;
      if (Child)
        TObject::Free(Child);
      else
        Test->FreeFrame();
    }
  };
  enum TRoad { rdAddOpening, rdDeleteOpeningAgain, rdAddInASubMenu, rdRestorePicked, rdDoubleClick };
  const char* roadNames[] = {"OnItemLinkAdd as it opens", "OnItemLinkDelete as it opens again",
                             "OnItemLinkAdd in a sub menu of the system menu", "restore picked",
                             "double click"};
  for (TRoad road : {rdAddOpening, rdDeleteOpeningAgain, rdAddInASubMenu, rdRestorePicked, rdDoubleClick})
    for (bool frame : {false, true}) {
      if (road >= rdRestorePicked && frame) continue;
      std::string name = std::string(roadNames[road]) + (frame ? ", frees the frame" : ", frees the child");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      if (!Form) SetUp();
      THeapGuard guard;
      TBarWindowForm* child = NewChild();
      if (road == rdAddInASubMenu) {
        HMENU sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, 0x1010, L"排列");
        AppendMenuW(GetSystemMenu(child->Handle(), FALSE), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"窗口");
      }
      SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
      PumpQueuedMessages();
      TFreer freer;
      freer.Test = this;
      freer.Child = frame ? nullptr : child;
      if (road == rdAddInASubMenu) freer.Outside = MainMenu->ItemLinks()->Items(0)->Item()->ItemLinks();
      if (road == rdDeleteOpeningAgain) {
        Click(ScreenCenter(MainMenu, 0));
        Manager->HideAll();
        PumpQueuedMessages();
      }
      if (road == rdDeleteOpeningAgain)
        Manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer);
      else
        Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer);
      freer.Armed = road <= rdAddInASubMenu;
      cxtest::TAccessViolationCount faults;
      if (road == rdDoubleClick)
        DoubleClick(ScreenCenter(MainMenu, 0));
      else
        Click(ScreenCenter(MainMenu, 0));
      if (road == rdRestorePicked) {
        auto* entry = dynamic_cast<TdxBarSubItemControl*>(MainMenu->ItemLinks()->Items(0)->Control());
        ASSERT_NE(entry, nullptr);
        TdxBarSubMenuControl* menu = entry->SubMenu();
        ASSERT_NE(menu, nullptr);
        TdxBarItemLink* restore = nullptr;
        for (int i = 0; i < menu->ItemLinks()->Count(); ++i)
          if (menu->ItemLinks()->Items(i)->Item()->Tag() == SC_RESTORE) restore = menu->ItemLinks()->Items(i);
        ASSERT_NE(restore, nullptr);
        const TRect r = restore->ItemRect();
        Click(menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
      }
      PumpQueuedMessages();
      EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
      if (road <= rdAddInASubMenu) {
        EXPECT_EQ(freer.Calls, 1);
      }
      if (road == rdRestorePicked) {
        EXPECT_FALSE(IsZoomed(child->Handle()));
      }
      if (Form) {
        Manager->OnItemLinkAdd = nullptr;
        Manager->OnItemLinkDelete = nullptr;
        Manager->HideAll();
      }
      TearDown();
    }
}

// A button of the main menu's MDI area held while what the area shows changes
// under it: the maximized child goes, so that only the manager's close button
// is left, or a child is maximized, so that its buttons take the area. The
// release over the button now at that place does nothing: the press was for
// another one, and its command is no longer the one pressed.
TEST_F(dxBarMDIWindowTest, AButtonHeldWhileTheMDIAreaChangesDoesNothingOnRelease) {
  struct TCloseWatch : TObject {
    int Clicks = 0;
    void Click(TObject*) { ++Clicks; }
  } watch;
  Manager->SetShowCloseButton(true);
  Manager->OnCloseButtonClick = TNotifyEvent::Bind<&TCloseWatch::Click>(&watch);
  auto control = [&] { return dynamic_cast<TdxBarControl*>(MainMenu->Control()); };
  auto closeButton = [&] {
    TdxBarControl* c = control();
    const TRect r = c->GetMDIButtonRect(mdibClose);
    return c->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  auto maximize = [&](TBarWindowForm* AChild) {
    SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(AChild->Handle()), 0);
    PumpQueuedMessages();
  };

  // The child's close button held; the child goes.
  TBarWindowForm* child = NewChild();
  maximize(child);
  ASSERT_TRUE(control()->ShowsMDIButtons());
  MouseMoveTo(closeButton());
  MouseDown(closeButton());
  ASSERT_TRUE(dxBarMDIButtonPressState().Pressed);
  TObject::Free(child);
  PumpQueuedMessages();
  ASSERT_FALSE(control()->ShowsMDIButtons());
  ASSERT_TRUE(control()->HasMDIArea());
  MouseUp(closeButton());
  EXPECT_EQ(watch.Clicks, 0) << "the manager's close button was not the one pressed";

  // The manager's close button held; a child is maximized.
  TBarWindowForm* other = NewChild();
  TObjectWatch otherAlive(other);  // it may take the first child's address
  SendMessageW(Form->ClientHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(other->Handle()), 0);
  PumpQueuedMessages();
  ASSERT_FALSE(control()->ShowsMDIButtons());
  MouseMoveTo(closeButton());
  MouseDown(closeButton());
  ASSERT_TRUE(dxBarMDIButtonPressState().Pressed);
  maximize(other);
  ASSERT_TRUE(control()->ShowsMDIButtons());
  MouseUp(closeButton());
  PumpQueuedMessages();
  EXPECT_TRUE(otherAlive.Alive()) << "the child's close button was not the one pressed";
  EXPECT_EQ(watch.Clicks, 0);
  Manager->OnCloseButtonClick = nullptr;
  // Freed here: the fixture knows children by their address.
  if (otherAlive) TObject::Free(other);
}

// A system button of the maximized child hovered, Alt pressed (the main menu
// takes the keyboard) and the pointer moved off the bar: the button is drawn
// as it was before the hover, not left hot until the pointer comes back.
TEST_F(dxBarMDIWindowTest, AHotSystemButtonCoolsWhenThePointerLeavesInKeyboardMode) {
  // A style that draws a hot system button apart.
  Manager->SetStyle(bmsFlat);
  TBarWindowForm* child = NewChild();
  SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  PumpQueuedMessages();
  auto* control = dynamic_cast<TdxBarControl*>(MainMenu->Control());
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->ShowsMDIButtons());
  const TRect r = control->GetMDIButtonRect(mdibClose);
  auto pixels = [&] {
    const TTestWindowPixels shown(control->WindowHandle(), false);
    std::vector<COLORREF> result;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) result.push_back(shown.At(x, y));
    return result;
  };
  const std::vector<COLORREF> cool = pixels();
  MouseMoveTo(control->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  ASSERT_GE(dxBarMDIButtonPressState().HotIndex, 0);
  ASSERT_NE(pixels(), cool) << "the hovered button is drawn hot";
  TypeKeys({{VK_MENU, false}, {VK_MENU, true}});
  ASSERT_TRUE(control->IsActive());
  MouseMoveTo(Form->ClientToScreen(TPoint(320, 300)));
  EXPECT_EQ(dxBarMDIButtonPressState().HotIndex, -1);
  EXPECT_EQ(pixels(), cool);
  TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
}

// The same Close reached from the keyboard: Alt gives the main menu the keys
// with the system-menu entry selected, Down opens its menu, Up goes round to
// Close and Enter runs it. The child's OnClose frees the child or the whole
// frame; the keys end cleanly, nothing freed touched.
TEST_F(dxBarMDIWindowTest, CloseReachedByKeysInTheChildsSystemMenuEndsCleanlyAlsoWhenItsOnCloseFreesTheFrame) {
  for (const bool freesFrame : {false, true}) {
    SCOPED_TRACE(freesFrame ? "OnClose frees the frame" : "OnClose frees the child");
    if (!Form) SetUp();
    // Without the frame's window menu a stray Alt release cannot start the
    // system's menu loop.
    Form->SetBorderIcons(TBorderIcons());
    THeapGuard guard;
    cxtest::TAccessViolationCount faults;
    TBarWindowForm* child = NewChild();
    SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    PumpQueuedMessages();
    ASSERT_NE(dynamic_cast<TSystemMenuSubItem*>(MainMenu->ItemLinks()->Items(0)->Item()), nullptr);
    TMDIChildCloser closer;
    closer.Test = this;
    closer.FreesFrame = freesFrame;
    child->OnClose = TCloseEvent::Bind<&TMDIChildCloser::Close>(&closer);
    TypeKey(VK_MENU);
    TypeKey(VK_DOWN);
    auto* entry = dynamic_cast<TdxBarSubItemControl*>(MainMenu->ItemLinks()->Items(0)->Control());
    ASSERT_NE(entry, nullptr);
    TdxBarSubMenuControl* menu = entry->SubMenu();
    ASSERT_NE(menu, nullptr) << "Down opens the entry's menu";
    auto onClose = [menu] {
      TdxBarItemLink* selected = menu->SelectedLink();
      return selected && selected->Item()->Tag() == SC_CLOSE;
    };
    for (int i = 0; i < menu->ItemLinks()->Count() && !onClose(); ++i) TypeKey(VK_UP);
    ASSERT_TRUE(onClose());
    std::vector<INPUT> enter = KeysThenMarker({{WORD(VK_RETURN), false}, {WORD(VK_RETURN), true}}, false);
    enter.resize(2);  // no marker: the frame and its keyboard may be gone
    ASSERT_EQ(SendInput(2, enter.data(), sizeof(INPUT)), 2u);
    ASSERT_TRUE(PumpMessagesUntil([&closer] { return closer.Calls > 0; }));
    PumpQueuedMessages();
    EXPECT_EQ(closer.Calls, 1);
    EXPECT_FALSE(ChildAlive(child));
    EXPECT_EQ(Form == nullptr, freesFrame);
    EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
    TearDown();
  }
}

// The maximized child goes while its system menu, opened from the keyboard,
// is still open: freed outright, or made normal again, by the program between
// two keys. The entry and the buttons it made go with it (or its menu no
// longer belongs to a maximized child); the open menu goes or stays inert,
// and the keys and the pointer that follow, over where the menu was, touch
// nothing freed and send no command to a window that is gone.
TEST_F(dxBarMDIWindowTest, AChildThatGoesWhileItsSystemMenuIsOpenLeavesTheFollowingKeysAndMovesHarmless) {
  enum TRoad { rdFreed, rdRestored, rdFrameFreed };
  const char* names[] = {"child freed", "child restored", "frame freed"};
  for (TRoad road : {rdFreed, rdRestored, rdFrameFreed}) {
    SCOPED_TRACE(names[road]);
    if (!Form) SetUp();
    Form->SetBorderIcons(TBorderIcons());
    THeapGuard guard;
    cxtest::TAccessViolationCount faults;
    TBarWindowForm* child = NewChild();
    SendMessageW(Form->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    PumpQueuedMessages();
    ASSERT_NE(dynamic_cast<TSystemMenuSubItem*>(MainMenu->ItemLinks()->Items(0)->Item()), nullptr);
    TypeKey(VK_MENU);
    TypeKey(VK_DOWN);
    auto* entry = dynamic_cast<TdxBarSubItemControl*>(MainMenu->ItemLinks()->Items(0)->Control());
    ASSERT_NE(entry, nullptr);
    TdxBarSubMenuControl* menu = entry->SubMenu();
    ASSERT_NE(menu, nullptr) << "Down opens the entry's menu";
    const TRect shown = menu->BoundsRect();
    TypeKey(VK_DOWN);
    if (road == rdFreed)
      TObject::Free(child);
    else if (road == rdRestored)
      SendMessageW(Form->ClientHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    else
      FreeFrame();
    PumpQueuedMessages();
    if (Form) {
      for (int i = 0; i < MainMenu->ItemLinks()->Count(); ++i)
        EXPECT_EQ(dynamic_cast<TSystemMenuSubItem*>(MainMenu->ItemLinks()->Items(i)->Item()), nullptr)
            << "no system-menu entry for a child no longer maximized";
      const TPoint inside((shown.Left + shown.Right) / 2, shown.Top + 4);
      MouseMoveTo(inside);
      MouseMoveTo(TPoint(inside.X, shown.Bottom - 4));
      TypeKey(VK_DOWN);
      TypeKey(VK_UP);
      TypeKey(VK_RIGHT);
      TypeKey(VK_RETURN);
      TypeKey(VK_ESCAPE);
      TypeKey(VK_ESCAPE);
      PumpQueuedMessages();
    }
    if (road != rdFrameFreed) {
      EXPECT_EQ(road == rdRestored, ChildAlive(child));
    }
    if (road == rdRestored) {
      EXPECT_FALSE(IsZoomed(child->Handle()));
    }
    EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
    TearDown();
  }
}
