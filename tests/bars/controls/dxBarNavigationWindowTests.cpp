// Keyboard navigation and key tips on real toolbars, with real keys through
// the bars' keyboard hook: the menu key selects, arrows and Tab move, Enter
// clicks, key tips show after the wait and typing one clicks its item.
#include "bars/controls/dxBarAccessibility.h"
#include "bars/controls/dxBarAccessibilityHelpers.h"
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarKeyTipWindows.h"
#include "bars/controls/dxBarNavigation.h"
#include "bars/controls/dxBarWinControls.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "foundation/cxControlsTimer.h"
#include "platform/gui/ActnList.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Timers start with an interval that never runs out: the test delivers the
// key-tip wait's tick itself.
UINT_PTR WINAPI NavWindowTestSetTimer(HWND AWnd, UINT_PTR AEventID, UINT, TIMERPROC AProc) {
  return SetTimer(AWnd, AEventID, USER_TIMER_MAXIMUM, AProc);
}

int gNavWindowTestBeeps = 0;
BOOL WINAPI NavWindowTestCountBeep(UINT) {
  ++gNavWindowTestBeeps;
  return TRUE;
}

// A thread keyboard hook set after the bars' one sees every key first: it
// counts the marker key and keeps it from the bars, for whom it would be one
// more key that takes shown key tips down.
struct TNavWindowTestMarker {
  TNavWindowTestMarker() {
    Self() = this;
    Hook = SetWindowsHookExW(WH_KEYBOARD, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TNavWindowTestMarker() {
    UnhookWindowsHookEx(Hook);
    Self() = nullptr;
  }
  static TNavWindowTestMarker*& Self() {
    static TNavWindowTestMarker* self = nullptr;
    return self;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == VK_F13 && Self()) {
      ++Self()->Markers;
      return 1;
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK Hook = nullptr;
  int Markers = 0;
};

// Counts the releases of Alt that reach the queue's reader, and turns them
// into nothing: one that got through would otherwise start the window menu's
// modal loop and hang the test instead of failing it.
struct TNavWindowTestAltRelease {
  TNavWindowTestAltRelease() {
    Self() = this;
    Hook = SetWindowsHookExW(WH_GETMESSAGE, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TNavWindowTestAltRelease() {
    UnhookWindowsHookEx(Hook);
    Self() = nullptr;
  }
  static TNavWindowTestAltRelease*& Self() {
    static TNavWindowTestAltRelease* self = nullptr;
    return self;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    auto* msg = reinterpret_cast<MSG*>(ALParam);
    if (ACode == HC_ACTION && AWParam == PM_REMOVE && Self() && msg->message == WM_SYSKEYUP &&
        msg->wParam == VK_MENU) {
      ++Self()->Count;
      msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK Hook = nullptr;
  int Count = 0;
};

using TNavWindowTestKeys = std::vector<std::pair<WORD, bool>>;

TNavWindowTestKeys NavWindowTestPress(std::initializer_list<WORD> AKeys) {
  TNavWindowTestKeys keys;
  for (WORD key : AKeys) {
    keys.emplace_back(key, false);
    keys.emplace_back(key, true);
  }
  return keys;
}

class dxBarNavigationWindowTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    // Without a window menu a stray Alt release cannot start the system's
    // menu loop and hang a test (one test keeps the menu to show none gets through).
    Form->SetBorderIcons(TBorderIcons());
    FSavedSetTimer = cxSetSetTimerProc(&NavWindowTestSetTimer);
  }
  void TearDown() override {
    if (Nav()) Nav()->StopKeyboardHandling();
    FMarker.reset();
    TBarWindowTest::TearDown();
    cxSetSetTimerProc(FSavedSetTimer);
  }
  // A sub item "&File" holding one button "&Quit", on a toolbar of its own
  // (given in AToolbar when asked for).
  TdxBarSubItem* AddFileMenu(TdxBar** AToolbar = nullptr) {
    TdxBar* bar = AddToolbar({});
    TdxBarSubItem* file = Manager->AddSubItem();
    file->SetCaption(L"&File");
    file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"&Quit");
    bar->ItemLinks()->Add(file);
    if (AToolbar) *AToolbar = bar;
    return file;
  }
  TdxBarNavigationController* Nav() const { return dxBarNavigationController(); }
  TdxBarKeyTipWindowsManager* KeyTipWindows() const {
    return dynamic_cast<TdxBarKeyTipWindowsManager*>(dxBarKeyTipWindowsManager());
  }
  // Shows the form with its toolbar and gives it the keyboard; the marker
  // hook goes in after the manager's hook.
  void Activate() {
    Form->Show();
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    ::SetFocus(Form->Handle());
    ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == Form->Handle(); }));
    FMarker.reset();
    FMarker = std::make_unique<TNavWindowTestMarker>();
  }
  // Sends the keys and the marker (with Escape before it when asked), and
  // waits until the marker went up.
  void Keys(const TNavWindowTestKeys& AKeys, bool AEscapeFirst = false) {
    std::vector<INPUT> inputs = KeysThenMarker(AKeys, AEscapeFirst);
    FMarker->Markers = 0;
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(PumpMessagesUntil([this] { return FMarker->Markers >= 2; }));
    PumpQueuedMessages();
  }
  // Sends the keys and pumps until the condition holds: for keys whose
  // handling frees the form, after which no window of this thread sees the marker.
  template <class TCondition>
  void KeysUntil(const TNavWindowTestKeys& AKeys, TCondition ACondition) {
    std::vector<INPUT> inputs = KeysThenMarker(AKeys, false);
    inputs.resize(inputs.size() - 2);  // no marker: nothing of this thread would see it
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(PumpMessagesUntil(ACondition));
    PumpQueuedMessages();
  }
  // Alt goes down alone; once the key-tip wait began, its tick is delivered.
  void HoldAltUntilTheWaitEnds() {
    std::vector<INPUT> altDown = KeysThenMarker({{VK_MENU, false}}, false);
    altDown.resize(1);  // no marker: a marker key would end the wait
    ASSERT_EQ(SendInput(1, altDown.data(), sizeof(INPUT)), 1u);
    ASSERT_TRUE(PumpMessagesUntil([this] { return Nav()->IsKeyTipsWaiting(); }));
    EXPECT_TRUE(ShownKeyTips().empty()) << "nothing before the wait ends";
    TcxTimer* timer = Nav()->KeyTipsWaitingTimer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->Interval(), 500u);
    SendMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
  }
  // The index of the bar's selected item control, -1 when none.
  int SelectedIndex(TdxBar* ABar) const {
    TdxBarControl* control = ControlOf(ABar);
    TdxBarItemControl* selected = control ? control->SelectedControl() : nullptr;
    for (int i = 0; selected && i < ABar->ItemLinks()->Count(); ++i)
      if (ABar->ItemLinks()->Items(i)->Control() == selected) return i;
    return -1;
  }
  std::vector<String> ShownKeyTips() const {
    std::vector<String> r;
    for (int i = 0; i < KeyTipWindows()->WindowCount(); ++i)
      if (IsWindowVisible(KeyTipWindows()->WindowHandleAt(i))) r.push_back(KeyTipWindows()->WindowTextAt(i));
    return r;
  }
  std::vector<String> Clicked() const {
    std::vector<String> r;
    for (TdxBarItem* item : Form->Clicks) r.push_back(item->Caption());
    return r;
  }

 private:
  TcxSetTimerProc FSavedSetTimer = nullptr;
  std::unique_ptr<TNavWindowTestMarker> FMarker;
};

}  // namespace

// A toolbar window of a kind that keeps what the keyboard selected while the
// mouse moves over its other items.
class TNavWindowTestKeepingToolbar : public TdxBarControl {
 public:
  using TdxBarControl::TdxBarControl;
  TdxBarBehaviorOptions BehaviorOptions() override {
    TdxBarBehaviorOptions options = TdxBarControl::BehaviorOptions();
    options.Include(bboMouseCantUnselectNavigationItem);
    return options;
  }
};

// The mouse moves the keyboard's selection on a plain toolbar, not on one
// that asks to keep it.
TEST_F(dxBarNavigationWindowTest, TheMouseLeavesTheKeyboardSelectionOfABarThatKeepsIt) {
  const TdxBarToolbarControlFactory saved = dxBarToolbarControlFactory();
  Activate();
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps ? "keeps" : "plain");
    if (keeps)
      dxBarToolbarControlFactory() = [](TdxBarManager* AManager, TdxBar* ABar) -> IdxBarControl* {
        return Make<TNavWindowTestKeepingToolbar>(AManager, ABar);
      };
    // Off the bar: a new bar under the cursor would take its place as the last one seen.
    SetCursorPos(0, 0);
    TdxBar* bar = AddToolbar({L"One", L"Two", L"Three"});
    dxBarToolbarControlFactory() = saved;
    ASSERT_EQ(dynamic_cast<TNavWindowTestKeepingToolbar*>(ControlOf(bar)) != nullptr, keeps);
    bar->SetShowMark(false);
    // Right takes the key tips down and selects the second item.
    Keys(NavWindowTestPress({VK_MENU, VK_RIGHT}));
    ASSERT_EQ(SelectedIndex(bar), 1);
    MouseMoveTo(ScreenCenter(bar, 2));
    EXPECT_EQ(SelectedIndex(bar), keeps ? 1 : 2);
    Nav()->StopKeyboardHandling();
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}

TEST_F(dxBarNavigationWindowTest, TheMenuKeyAloneSelectsTheFirstItemAndShowsTheKeyTips) {
  Manager->SetUseF10ForMenu(true);
  TdxBar* bar = AddToolbar({L"&Open", L"&Save", L"E&xit"});
  Activate();
  for (WORD menuKey : {WORD(VK_MENU), WORD(VK_F10)}) {
    SCOPED_TRACE(menuKey == VK_MENU ? "Alt" : "F10");
    Keys(NavWindowTestPress({menuKey}));
    EXPECT_TRUE(Nav()->NavigationMode());
    EXPECT_EQ(SelectedIndex(bar), 0);
    EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"O", L"S", L"X"}));
    // Escape at the top level of key tips ends keyboard handling.
    Keys(NavWindowTestPress({VK_ESCAPE}));
    EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
    EXPECT_EQ(KeyTipWindows()->WindowCount(), 0);
    EXPECT_EQ(SelectedIndex(bar), -1);
    EXPECT_FALSE(Nav()->SelectedObject());
  }
}

// A disabled item sharing the letter of an enabled one in keyboard mode takes
// no part in the letter's choice: the letter runs the enabled item.
TEST_F(dxBarNavigationWindowTest, ADisabledItemDoesNotShadowTheEnabledOneOfItsLetter) {
  TdxBar* bar = AddToolbar({L"&Alpha", L"&Beta", L"&Bravo"});
  for (int i = 0; i < 3; ++i)
    bar->ItemLinks()->Items(i)->Item()->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  bar->ItemLinks()->Items(1)->Item()->SetEnabled(false);
  Activate();
  Keys(NavWindowTestPress({VK_MENU}));
  EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"A", L"B", L"B"}));
  Keys(NavWindowTestPress({'B'}));
  EXPECT_EQ(Clicked(), (std::vector<String>{L"&Bravo"}));
}

// A key the key tips do not take leaves them before it goes on: the menu
// key again ends keyboard handling, Enter clicks the selected item, End moves.
TEST_F(dxBarNavigationWindowTest, AKeyTheKeyTipsDoNotTakeTakesThemDown) {
  Manager->SetUseF10ForMenu(true);
  TdxBar* bar = AddToolbar({L"&Open", L"&Save"});
  Activate();
  const struct {
    const char* what;
    WORD key;
    std::vector<String> clicked;
    int selected;
  } cases[] = {{"Alt", VK_MENU, {}, -1},
               {"F10", VK_F10, {}, -1},
               {"Enter", VK_RETURN, {L"&Open"}, -1},
               {"End", VK_END, {}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Form->Clicks.clear();
    Keys(NavWindowTestPress({VK_MENU}));
    ASSERT_EQ(ShownKeyTips().size(), 2u);
    Keys(NavWindowTestPress({c.key}));
    EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
    EXPECT_EQ(KeyTipWindows()->WindowCount(), 0);
    EXPECT_EQ(SelectedIndex(bar), c.selected);
    EXPECT_EQ(Clicked(), c.clicked);
    Nav()->StopKeyboardHandling();
  }
}

TEST_F(dxBarNavigationWindowTest, ArrowsHomeEndAndTabMoveAndEnterClicks) {
  TdxBar* bar = AddToolbar({L"One", L"Two", L"Three", L"Four"});
  bar->SetShowMark(false);  // a shown mark lies on the way round (tested below)
  Activate();
  Keys(NavWindowTestPress({VK_MENU}));
  ASSERT_EQ(SelectedIndex(bar), 0);
  const struct {
    const char* what;
    TNavWindowTestKeys keys;
    int selected;
  } cases[] = {{"Right", NavWindowTestPress({VK_RIGHT}), 1},
               {"Right again", NavWindowTestPress({VK_RIGHT}), 2},
               {"Left", NavWindowTestPress({VK_LEFT}), 1},
               {"End", NavWindowTestPress({VK_END}), 3},
               {"Home", NavWindowTestPress({VK_HOME}), 0},
               {"Tab", NavWindowTestPress({VK_TAB}), 1},
               {"Shift+Tab", {{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}}, 0},
               {"Shift+Tab at the first goes round to the last", {{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    EXPECT_EQ(SelectedIndex(bar), c.selected);
    EXPECT_FALSE(Nav()->KeyTipsHandlingMode()) << "a navigation key leaves the key tips";
  }
  Keys(NavWindowTestPress({VK_RETURN}));
  EXPECT_EQ(Clicked(), (std::vector<String>{L"Four"}));
}

// The arrows select an edit on the way without giving it the keyboard, and
// go on past it; once the edit has the keyboard, they are the edit's.
TEST_F(dxBarNavigationWindowTest, TheArrowsPassAnEditTheyDoNotFocusAndStayInOneThatHasTheKeyboard) {
  TdxBar* bar = AddToolbar({L"One"});
  bar->SetShowMark(false);
  auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
  edit->SetText(L"板材");
  bar->ItemLinks()->Add(edit);
  TdxBarButton* two = Manager->AddButton();
  two->SetCaption(L"Two");
  bar->ItemLinks()->Add(two);
  PumpQueuedMessages();
  auto* field = dynamic_cast<TdxBarWinControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(field, nullptr);
  Activate();
  Keys(NavWindowTestPress({VK_MENU}));
  ASSERT_EQ(SelectedIndex(bar), 0);
  Keys(NavWindowTestPress({VK_RIGHT}));
  ASSERT_EQ(SelectedIndex(bar), 1);
  EXPECT_FALSE(field->Focused());
  EXPECT_TRUE(field->IsActive());
  EXPECT_TRUE(Nav()->NeedsKey(VK_RIGHT, TShiftState())) << "an edit the arrows only passed keeps no key";
  Keys(NavWindowTestPress({VK_RIGHT}));
  EXPECT_EQ(SelectedIndex(bar), 2);
  Keys(NavWindowTestPress({VK_LEFT}));
  ASSERT_EQ(SelectedIndex(bar), 1);
  // Enter gives the edit the keyboard: Left moves its caret, not the selection.
  Keys(NavWindowTestPress({VK_RETURN}));
  ASSERT_TRUE(field->Focused());
  ASSERT_EQ(GetFocus(), field->Handle());
  EXPECT_FALSE(Nav()->NeedsKey(VK_LEFT, TShiftState()));
  Keys(NavWindowTestPress({VK_LEFT}));
  EXPECT_EQ(SelectedIndex(bar), 1);
  EXPECT_TRUE(field->Focused());
}

TEST_F(dxBarNavigationWindowTest, HeldAltShowsTheKeyTipsAtTheItemsAfterTheWaitAndTypingOneClicksIt) {
  TdxBar* bar = AddToolbar({L"&Open", L"&Save", L"E&xit"});
  Activate();
  HoldAltUntilTheWaitEnds();
  ASSERT_EQ(ShownKeyTips(), (std::vector<String>{L"O", L"S", L"X"}));
  for (int i = 0; i < 3; ++i) {
    RECT r;
    GetWindowRect(KeyTipWindows()->WindowHandleAt(i), &r);
    const TPoint centre = ScreenCenter(bar, i);
    EXPECT_TRUE(r.left <= centre.X && centre.X <= r.right && r.top <= centre.Y && centre.Y <= r.bottom)
        << "tip " << i << " over its item";
  }
  // Alt goes up, then the key tip of Save is typed.
  Keys({{VK_MENU, true}, {'S', false}, {'S', true}});
  EXPECT_EQ(Clicked(), (std::vector<String>{L"&Save"}));
  EXPECT_EQ(KeyTipWindows()->WindowCount(), 0);
}

TEST_F(dxBarNavigationWindowTest, AltReleasedAfterTheKeyTipsCameUpStartsNoWindowMenu) {
  Form->SetBorderIcons(TBorderIcons{biSystemMenu});
  AddToolbar({L"&Open", L"&Save"});
  Activate();
  TNavWindowTestAltRelease releases;
  HoldAltUntilTheWaitEnds();
  ASSERT_EQ(ShownKeyTips().size(), 2u);
  Keys({{VK_MENU, true}});
  EXPECT_EQ(0, releases.Count);
  EXPECT_TRUE(Nav()->KeyTipsHandlingMode()) << "the key tips stay for typing";
}

TEST_F(dxBarNavigationWindowTest, EscapeAtTheTopLevelOfKeyTipsEndsThem) {
  AddToolbar({L"&Open", L"&Save"});
  Activate();
  HoldAltUntilTheWaitEnds();
  ASSERT_EQ(ShownKeyTips().size(), 2u);
  Keys({{VK_MENU, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}});
  EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
  EXPECT_EQ(KeyTipWindows()->WindowCount(), 0);
  EXPECT_TRUE(Clicked().empty());
}

// Held Alt brings the tips up without selecting an item; a key they do not
// take (an arrow, a function key) takes them down and clicks nothing, while
// Shift going down before a letter keeps them.
TEST_F(dxBarNavigationWindowTest, AfterHeldAltANonCharacterKeyTakesTheKeyTipsDown) {
  AddToolbar({L"&Open", L"&Save"});
  Activate();
  const struct {
    const char* what;
    TNavWindowTestKeys keys;
    bool tipsStay;
  } cases[] = {{"Right", NavWindowTestPress({VK_RIGHT}), false},
               {"Down", NavWindowTestPress({VK_DOWN}), false},
               {"F5", NavWindowTestPress({VK_F5}), false},
               {"Shift held", {{VK_SHIFT, false}}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HoldAltUntilTheWaitEnds();
    Keys({{VK_MENU, true}});
    ASSERT_EQ(ShownKeyTips().size(), 2u);
    Keys(c.keys);
    EXPECT_EQ(Nav()->KeyTipsHandlingMode(), c.tipsStay);
    EXPECT_EQ(ShownKeyTips().size(), c.tipsStay ? 2u : 0u);
    EXPECT_TRUE(Clicked().empty());
    if (c.tipsStay) Keys({{VK_SHIFT, true}});
    Nav()->StopKeyboardHandling();
  }
}

// A letter that fits no key tip is theirs: it beeps, leaves them up and
// clicks nothing, not even an item whose accelerator it is.
TEST_F(dxBarNavigationWindowTest, ALetterThatFitsNoKeyTipBeepsAndClicksNothing) {
  TdxBar* bar = AddToolbar({L"&Open", L"&Print"});
  bar->ItemLinks()->Items(1)->Item()->SetKeyTip(L"R");
  Activate();
  TdxBarBeepProc saved = dxBarSetBeepProc(&NavWindowTestCountBeep);
  gNavWindowTestBeeps = 0;
  HoldAltUntilTheWaitEnds();
  ASSERT_EQ(ShownKeyTips(), (std::vector<String>{L"O", L"R"}));
  Keys({{VK_MENU, true}, {'P', false}, {'P', true}});
  EXPECT_EQ(gNavWindowTestBeeps, 1);
  EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"O", L"R"}));
  EXPECT_TRUE(Clicked().empty());
  Keys(NavWindowTestPress({'R'}));
  EXPECT_EQ(Clicked(), (std::vector<String>{L"&Print"}));
  dxBarSetBeepProc(saved);
}

// A toolbar the program frees or hides while the key tips are up takes its
// tips along: they neither stay on the screen nor take a key; when no tip is
// left, the key tips end.
TEST_F(dxBarNavigationWindowTest, AToolbarFreedOrHiddenUnderTheKeyTipsTakesItsTipsAlong) {
  TdxBarBeepProc saved = dxBarSetBeepProc(&NavWindowTestCountBeep);
  for (int gone : {0, 1, 2}) {
    SCOPED_TRACE(gone == 0 ? "freed" : gone == 1 ? "hidden" : "all freed");
    TdxBar* bar = AddToolbar({L"&Open", L"&Save"});
    TdxBar* other = AddToolbar({L"&Print"});
    Activate();
    HoldAltUntilTheWaitEnds();
    Keys({{VK_MENU, true}});
    ASSERT_EQ(ShownKeyTips().size(), 3u);
    if (gone == 1)
      bar->SetVisible(false);
    else
      TObject::Free(bar);
    if (gone == 2) TObject::Free(std::exchange(other, nullptr));
    PumpQueuedMessages();
    if (gone == 2) {
      EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
      EXPECT_EQ(KeyTipWindows()->WindowCount(), 0);
      continue;
    }
    EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"P"}));
    gNavWindowTestBeeps = 0;
    Keys(NavWindowTestPress({'S'}));
    EXPECT_EQ(gNavWindowTestBeeps, 1) << "the gone tip takes no key";
    EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"P"}));
    Keys(NavWindowTestPress({'P'}));
    EXPECT_EQ(Clicked(), (std::vector<String>{L"&Print"}));
    Form->Clicks.clear();
    Nav()->StopKeyboardHandling();
    if (gone == 1) TObject::Free(bar);
    TObject::Free(other);
  }
  dxBarSetBeepProc(saved);
}

// A program that holds the manager's update open (LockUpdate) keeps working
// toolbars: Alt with an item's accelerator clicks the item.
TEST_F(dxBarNavigationWindowTest, AcceleratorsClickWhileTheProgramHoldsTheUpdateOpen) {
  AddToolbar({L"&Open", L"&Save"});
  Activate();
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    Manager->SetLockUpdate(locked);
    Form->Clicks.clear();
    Keys({{VK_MENU, false}, {'S', false}, {'S', true}, {VK_MENU, true}});
    EXPECT_EQ(Clicked(), (std::vector<String>{L"&Save"}));
    Nav()->StopKeyboardHandling();
  }
  Manager->SetLockUpdate(false);
}

// The program's toolbars have Chinese captions without accelerators: their
// key tips are numbered.
TEST_F(dxBarNavigationWindowTest, ChineseCaptionsGetNumberedKeyTipsThatTypingRuns) {
  AddToolbar({L"打开", L"保存", L"退出"});
  Activate();
  HoldAltUntilTheWaitEnds();
  EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"Y1", L"Y2", L"Y3"}));
  Keys({{VK_MENU, true}, {'Y', false}, {'Y', true}});
  EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"Y1", L"Y2", L"Y3"})) << "all three still fit";
  Keys(NavWindowTestPress({'2'}));
  EXPECT_EQ(Clicked(), (std::vector<String>{L"保存"}));
  EXPECT_TRUE(ShownKeyTips().empty());
}

// The mark at the end of the toolbar is one more stop of the keyboard: after
// the last item and before the first, by the arrows and by Tab; while it is
// the stop, it is drawn selected; Escape there ends keyboard handling.
TEST_F(dxBarNavigationWindowTest, TheArrowsAndTabStopAtTheMarkBetweenTheLastItemAndTheFirst) {
  TdxBar* bar = AddToolbar({L"One", L"Two", L"Three"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMark());
  Activate();
  Keys(NavWindowTestPress({VK_MENU}));
  ASSERT_EQ(SelectedIndex(bar), 0);
  const TNavWindowTestKeys shiftTab = {{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}};
  const int kMark = -1;
  const struct {
    const char* what;
    TNavWindowTestKeys keys;
    int selected;  // kMark: the mark
  } cases[] = {{"Left at the first", NavWindowTestPress({VK_LEFT}), kMark},
               {"Left at the mark", NavWindowTestPress({VK_LEFT}), 2},
               {"Right at the last", NavWindowTestPress({VK_RIGHT}), kMark},
               {"Right at the mark", NavWindowTestPress({VK_RIGHT}), 0},
               {"Shift+Tab at the first", shiftTab, kMark},
               {"Tab at the mark", NavWindowTestPress({VK_TAB}), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    EXPECT_EQ(SelectedIndex(bar), c.selected == kMark ? -1 : c.selected);
    EXPECT_EQ(control->GetMarkState() == msSelected, c.selected == kMark);
    auto* mark = dynamic_cast<TdxBarAccessibilityHelper*>(control->MarkIAccessibilityHelper());
    EXPECT_EQ(mark && dxBarHelperOf(Nav()->SelectedObject()) == mark, c.selected == kMark);
  }
  Keys(shiftTab);
  ASSERT_EQ(control->GetMarkState(), msSelected);
  Keys(NavWindowTestPress({VK_ESCAPE}));
  EXPECT_EQ(control->GetMarkState(), msNone);
  EXPECT_FALSE(Nav()->SelectedObject());
}

namespace {

// An application menu window in a look whose frame leaves room for the row of buttons.
class TNavWindowFramedPainter : public TdxBarPainter {
 public:
  TRect ApplicationMenuGetFrameSizes() const override { return TRect(0, 0, 0, 30); }
};
class TNavWindowFramedAppMenu : public TdxBarApplicationMenuControl {
  DECLARE_CLASS(TNavWindowFramedAppMenu, TdxBarApplicationMenuControl)
  using TdxBarApplicationMenuControl::TdxBarApplicationMenuControl;
  const TdxBarPainter* GetPainter() override {
    static const TNavWindowFramedPainter painter;
    return &painter;
  }
};
IMPLEMENT_CLASS(TNavWindowFramedAppMenu, TdxBarApplicationMenuControl,
                (ConstructWith<TNavWindowFramedAppMenu, TComponent>))

}  // namespace

// In the application menu the keys go through its items, the recent
// documents beside them and the buttons below them as one level: Down and Up
// run on from the end of one group into the next, round and round; Tab in the
// pane is Down there; Left and Right cross between the items and the pane.
TEST_F(dxBarNavigationWindowTest, TheApplicationMenusKeysGoThroughItsItemsThePaneAndTheButtons) {
  TScopedHook<TClass> windowClass(dxBarApplicationMenuControlClassSlot(), TNavWindowFramedAppMenu::StaticClass());
  auto* menu = Make<TdxBarApplicationMenu>(Form);
  for (const wchar_t* caption : {L"新建", L"打开"}) {
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(caption);
    menu->ItemLinks()->Add(button);
  }
  TdxBarButton* options = Manager->AddButton();
  options->SetCaption(L"选项");
  TdxBarButton* exit = Manager->AddButton();
  exit->SetCaption(L"退出");
  menu->Buttons()->Add()->SetItem(options);
  menu->Buttons()->Add()->SetItem(exit);
  menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
  menu->ExtraPaneItems()->Add()->SetText(L"D:\\图纸\\门板.dwg");
  Activate();
  menu->PopupEx(Form->Left() + 20, Form->Top() + 60, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  IdxBarControl* opened = menu->SubMenuControl();
  auto* window = opened ? dynamic_cast<TdxBarApplicationMenuControl*>(opened->BarControlObject()) : nullptr;
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(dynamic_cast<TdxBarApplicationMenuControlAccessibilityHelper*>(window->AccessibilityHelper()));
  TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
  ASSERT_NE(pane, nullptr);
  // The caption of the item the keyboard stands on.
  auto selected = [&]() -> String {
    auto* helper = dynamic_cast<TdxBarItemControlAccessibilityHelper*>(dxBarHelperOf(Nav()->SelectedObject()));
    TdxBarItemControl* control = helper ? helper->ItemControl() : nullptr;
    return control && control->Item() ? control->Item()->Caption() : String(L"-");
  };
  const TNavWindowTestKeys shiftTab = {{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}};
  const struct {
    const char* what;
    TNavWindowTestKeys keys;
    String selected;
  } cases[] = {{"Down: the first item", NavWindowTestPress({VK_DOWN}), L"新建"},
               {"Down", NavWindowTestPress({VK_DOWN}), L"打开"},
               {"Down past the items: the pane", NavWindowTestPress({VK_DOWN}), L"&1 柜体"},
               {"Tab in the pane", NavWindowTestPress({VK_TAB}), L"&2 门板"},
               {"Down past the pane: the buttons", NavWindowTestPress({VK_DOWN}), L"选项"},
               {"Down", NavWindowTestPress({VK_DOWN}), L"退出"},
               {"Down past the buttons: the items again", NavWindowTestPress({VK_DOWN}), L"新建"},
               {"Up before the items: the last button", NavWindowTestPress({VK_UP}), L"退出"},
               {"Up", NavWindowTestPress({VK_UP}), L"选项"},
               {"Up before the buttons: the pane", NavWindowTestPress({VK_UP}), L"&2 门板"},
               {"Shift+Tab in the pane", shiftTab, L"&1 柜体"},
               {"Left from the pane: the items", NavWindowTestPress({VK_LEFT}), L"新建"},
               {"Right from the items: the pane", NavWindowTestPress({VK_RIGHT}), L"&1 柜体"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    EXPECT_EQ(selected(), c.selected);
    ASSERT_TRUE(menu->IsPopupVisible());
  }
  Keys(NavWindowTestPress({VK_ESCAPE}));
  EXPECT_FALSE(menu->IsPopupVisible());
}

namespace {

struct TNavWindowTestFormFreer : TObject {
  TForm* Form = nullptr;
  void Free(TObject*) { TObject::Free(std::exchange(Form, nullptr)); }
};

}  // namespace

// A key-tip road that ends in a menu whose OnCloseUp frees the form: the keys
// of its last step go to no window, and nothing of the road is left for the
// next form, whose held Alt brings its own key tips up.
TEST_F(dxBarNavigationWindowTest, AKeyTipRoadWhoseMenuClosingFreesTheFormLeavesNothingForTheNextForm) {
  const struct {
    const char* what;
    WORD key;  // typed in the open menu's key tips
  } cases[] = {{"its key tip", 'Q'}, {"Escape", VK_ESCAPE}, {"Alt", VK_MENU}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard heapGuard;
    cxtest::TAccessViolationCount faults;
    TdxBarSubItem* file = AddFileMenu();
    TNavWindowTestFormFreer freer;
    freer.Form = Form;
    file->OnCloseUp = TNotifyEvent::Bind<&TNavWindowTestFormFreer::Free>(&freer);
    Activate();
    HoldAltUntilTheWaitEnds();
    Keys({{VK_MENU, true}, {'F', false}, {'F', true}});
    ASSERT_EQ(ShownKeyTips(), (std::vector<String>{L"Q"}));
    TcxObjectLinkScope formAlive(Form);
    // No marker: with the form gone it would reach no hook of ours.
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wVk = c.key;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !formAlive.Alive(); }));
    PumpQueuedMessages();
    EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
    EXPECT_FALSE(Nav()->IsKeyTipsWaiting());
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);

    Form = Make<TBarWindowForm>(nullptr);
    Form->SetBorderIcons(TBorderIcons());
    Form->SetBounds(40, 40, 640, 320);
    Manager = Make<TdxBarManager>(Form);
    AddToolbar({L"&Open", L"&Save"});
    Activate();
    HoldAltUntilTheWaitEnds();
    EXPECT_EQ(ShownKeyTips(), (std::vector<String>{L"O", L"S"}));
    Keys({{VK_MENU, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}});
    TearDown();
    SetUp();
  }
}

// Enter on the sub item the menu key selected opens its menu and takes the
// toolbar's key tips down, as any key that is no key tip does: the menu's own
// letters then reach it.
TEST_F(dxBarNavigationWindowTest, EnterOpensTheSelectedSubItemUnderTheKeyTipsAndTakesThemDown) {
  TdxBarSubItem* file = AddFileMenu();
  file->ItemLinks()->Items(0)->Item()->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  Activate();
  Keys(NavWindowTestPress({VK_MENU}));
  ASSERT_EQ(ShownKeyTips(), (std::vector<String>{L"F"}));
  Keys(NavWindowTestPress({VK_RETURN}));
  ASSERT_TRUE(file->ItemLinks()->Items(0)->Control()) << "the menu is open";
  EXPECT_TRUE(ShownKeyTips().empty());
  EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
  Keys(NavWindowTestPress({'Q'}));
  EXPECT_EQ(Clicked(), (std::vector<String>{L"&Quit"}));
}

namespace {

struct TNavWindowTestFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    ++Calls;
    TObject::Free(std::exchange(Victim, nullptr));
  }
};

}  // namespace

// A sub item opened from the key tips, by its tip or by Enter, whose OnPopup
// frees the sub item, its toolbar or the manager leaves no tip over the
// place where they were, and no key-tip mode that would eat the next letters.
TEST_F(dxBarNavigationWindowTest, ASubItemWhoseOpeningFreesItLeavesNoKeyTips) {
  enum TVictim { vItem, vToolbar, vManager };
  const struct {
    const char* what;
    WORD key;
    TVictim victim;
  } cases[] = {{"tip, item", 'F', vItem},          {"tip, toolbar", 'F', vToolbar},
               {"tip, manager", 'F', vManager},    {"Enter, item", VK_RETURN, vItem},
               {"Enter, toolbar", VK_RETURN, vToolbar}, {"Enter, manager", VK_RETURN, vManager}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard heapGuard;
    cxtest::TAccessViolationCount faults;
    TdxBar* bar = nullptr;
    TdxBarSubItem* file = AddFileMenu(&bar);
    TNavWindowTestFreer freer;
    freer.Victim = c.victim == vItem ? static_cast<TObject*>(file)
                   : c.victim == vToolbar ? static_cast<TObject*>(bar) : static_cast<TObject*>(Manager);
    file->OnPopup = TNotifyEvent::Bind<&TNavWindowTestFreer::Free>(&freer);
    Activate();
    Keys(NavWindowTestPress({VK_MENU}));
    ASSERT_EQ(ShownKeyTips(), (std::vector<String>{L"F"}));
    Keys(NavWindowTestPress({c.key}));
    ASSERT_EQ(freer.Calls, 1);
    EXPECT_TRUE(ShownKeyTips().empty());
    EXPECT_FALSE(Nav()->KeyTipsHandlingMode());
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
    if (c.victim == vManager) Manager = Make<TdxBarManager>(Form);
    TearDown();
    SetUp();
  }
}

namespace {

// What a handler reached from the keyboard does to the item it runs for.
enum class TNavWindowTestBlow { FreeItem, HideItem, FreeToolbar, FreeForm };

struct TNavWindowTestBlower : TObject {
  TNavWindowTestBlow Blow = TNavWindowTestBlow::FreeItem;
  TdxBarItem* Item = nullptr;
  TdxBar* Toolbar = nullptr;
  TForm** Form = nullptr;
  int Calls = 0;
  void Run() {
    if (Calls++) return;
    switch (Blow) {
      case TNavWindowTestBlow::FreeItem: TObject::Free(std::exchange(Item, nullptr)); break;
      case TNavWindowTestBlow::HideItem: Item->SetVisible(ivNever); break;
      case TNavWindowTestBlow::FreeToolbar: TObject::Free(std::exchange(Toolbar, nullptr)); break;
      case TNavWindowTestBlow::FreeForm: TObject::Free(std::exchange(*Form, nullptr)); break;
    }
  }
  void Notify(TObject*) { Run(); }
};

}  // namespace

// Two toolbars in two rows, the second's buttons a button group whose middle
// button runs an action. The keyboard reaches a handler that frees the item,
// hides it, frees its toolbar or frees the form: the action's OnUpdate, run
// as Ctrl+Tab gives the second toolbar the keyboard, or the button's OnClick,
// run by Enter. The arrows and Tab pressed after it end cleanly, touching
// nothing that went.
TEST_F(dxBarNavigationWindowTest, ArrowsAfterAHandlerFreedOrHidTheGroupsItemEndCleanly) {
  enum TRoad { rCtrlTabUpdate, rEnterClick };
  const TNavWindowTestBlow blows[] = {TNavWindowTestBlow::FreeItem, TNavWindowTestBlow::HideItem,
                                      TNavWindowTestBlow::FreeToolbar, TNavWindowTestBlow::FreeForm};
  const char* blowNames[] = {"frees the item", "hides the item", "frees the toolbar", "frees the form"};
  for (TRoad road : {rCtrlTabUpdate, rEnterClick})
    for (int b = 0; b < 4; ++b) {
      SCOPED_TRACE(road == rCtrlTabUpdate ? "OnUpdate by Ctrl+Tab" : "OnClick by Enter");
      SCOPED_TRACE(blowNames[b]);
      THeapGuard heapGuard;
      cxtest::TAccessViolationCount faults;
      TdxBar* first = AddToolbar({L"One", L"Two"});
      first->SetShowMark(false);
      TdxBar* group = Manager->AddToolBar();
      group->SetDockingStyle(dsTop);
      group->SetRow(1);
      group->SetShowMark(false);
      const wchar_t* captions[] = {L"开料", L"封边", L"钻孔", L"包装"};
      const TdxBarButtonGroupPosition positions[] = {bgpNone, bgpStart, bgpMember, bgpMember};
      for (int i = 0; i < 4; ++i) {
        TdxBarButton* button = Manager->AddButton();
        button->SetCaption(captions[i]);
        group->ItemLinks()->Add(button)->SetButtonGroup(positions[i]);
      }
      group->SetVisible(true);
      TNavWindowTestBlower blower;
      blower.Blow = blows[b];
      blower.Item = group->ItemLinks()->Items(2)->Item();
      blower.Toolbar = group;
      blower.Form = reinterpret_cast<TForm**>(&Form);
      auto* action = Make<TAction>(Form);
      action->SetCaption(L"钻孔");
      action->OnExecute = TNotifyEvent::Bind<&TNavWindowTestBlower::Notify>(&blower);
      blower.Item->SetAction(action);
      if (road == rCtrlTabUpdate) action->OnUpdate = TNotifyEvent::Bind<&TNavWindowTestBlower::Notify>(&blower);
      PumpQueuedMessages();
      Activate();
      Keys(NavWindowTestPress({VK_MENU}));
      ASSERT_EQ(SelectedIndex(first), 0);
      const TNavWindowTestKeys ctrlTab = {{VK_CONTROL, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_CONTROL, true}};
      const bool formGoes = blows[b] == TNavWindowTestBlow::FreeForm;
      const auto called = [&blower] { return blower.Calls > 0; };
      if (road == rCtrlTabUpdate) {
        if (formGoes) KeysUntil(ctrlTab, called); else Keys(ctrlTab);
      } else {
        Keys(ctrlTab);
        ASSERT_EQ(blower.Calls, 0);
        Keys(NavWindowTestPress({VK_RIGHT, VK_RIGHT}));
        ASSERT_EQ(SelectedIndex(group), 2);
        if (formGoes) KeysUntil(NavWindowTestPress({VK_RETURN}), called); else Keys(NavWindowTestPress({VK_RETURN}));
      }
      EXPECT_EQ(blower.Calls, 1);
      const TNavWindowTestKeys arrows = NavWindowTestPress({VK_RIGHT, VK_LEFT, VK_LEFT, VK_DOWN, VK_UP, VK_TAB, VK_RIGHT});
      if (formGoes) KeysUntil(arrows, [] { return true; }); else Keys(arrows);
      PumpQueuedMessages();
      EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
      if (Form) {
        Keys(NavWindowTestPress({VK_ESCAPE}));
        if (blows[b] != TNavWindowTestBlow::FreeToolbar) {
          ASSERT_TRUE(group->Visible());
        }
      }
      TearDown();
      SetUp();
    }
}

// The key tip of an item typed while the key tips show runs the item's
// OnClick, which frees the item, hides it, frees its toolbar or frees the
// form. The keys typed after it (another tip, the arrows, the menu key and
// Escape) end cleanly, and no key-tip window stays on the screen.
TEST_F(dxBarNavigationWindowTest, ATypedKeyTipWhoseClickFreesWhatItRunsOnEndsCleanly) {
  const TNavWindowTestBlow blows[] = {TNavWindowTestBlow::FreeItem, TNavWindowTestBlow::HideItem,
                                      TNavWindowTestBlow::FreeToolbar, TNavWindowTestBlow::FreeForm};
  const char* blowNames[] = {"frees the item", "hides the item", "frees the toolbar", "frees the form"};
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(blowNames[b]);
    THeapGuard heapGuard;
    cxtest::TAccessViolationCount faults;
    TdxBar* bar = AddToolbar({L"&Open", L"&Save", L"E&xit"});
    TNavWindowTestBlower blower;
    blower.Blow = blows[b];
    blower.Item = bar->ItemLinks()->Items(1)->Item();
    blower.Toolbar = bar;
    blower.Form = reinterpret_cast<TForm**>(&Form);
    blower.Item->OnClick = TNotifyEvent::Bind<&TNavWindowTestBlower::Notify>(&blower);
    PumpQueuedMessages();
    Activate();
    HoldAltUntilTheWaitEnds();
    ASSERT_EQ(ShownKeyTips().size(), 3u);
    const bool formGoes = blows[b] == TNavWindowTestBlow::FreeForm;
    const auto called = [&blower] { return blower.Calls > 0; };
    const TNavWindowTestKeys typed = {{VK_MENU, true}, {'S', false}, {'S', true}};
    if (formGoes) KeysUntil(typed, called); else Keys(typed);
    EXPECT_EQ(blower.Calls, 1);
    const TNavWindowTestKeys after = NavWindowTestPress({'O', VK_RIGHT, VK_LEFT, VK_MENU, VK_ESCAPE});
    if (formGoes) KeysUntil(after, [] { return true; }); else Keys(after);
    PumpQueuedMessages();
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
    EXPECT_EQ(KeyTipWindows()->WindowCount(), 0);
    TearDown();
    SetUp();
  }
}
