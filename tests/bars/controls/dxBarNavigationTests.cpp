// The keyboard navigation controller on stand-in helpers: key tips waiting
// for the menu key, narrowing as letters are typed, running, beeping; arrow
// and Tab moves; Escape; the manager's focus lock; objects that go. And the
// key-tip windows themselves.
#include "bars/controls/dxBarKeyTipWindows.h"
#include "bars/controls/dxBarNavigation.h"
#include "bars/model/dxBarHooks.h"
#include "foundation/cxControlsTimer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/bars/controls/dxBarAccTestHelpers.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

int gNavTestBeeps = 0;
// Has the signature of MessageBeep and returns its success value, so a test counts beeps without
// making a sound.
BOOL WINAPI NavTestCountBeep(UINT) {
  ++gNavTestBeeps;
  return TRUE;
}

// A root (the dock, handing out the key-tip windows) over a toolbar that is
// not selectable itself, with three buttons in a row: key tips AB, AC and X.
class dxBarNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WarmUpLibraryTimerWindow();
    Nav = MakeOwned<TdxBarNavigationController>();
    // The former controller is kept and put back in TearDown, since the slot is global and
    // outlives the test.
    FSavedNavigation = std::exchange(dxBarNavigation(), Nav.get());
    FSavedBeep = dxBarSetBeepProc(&NavTestCountBeep);
    gNavTestBeeps = 0;
    // The pending flag is global too; clearing it here and in TearDown keeps one test's menu key
    // out of the next.
    dxBarSetMenuKeyPending(false);
    Root = Tree.Add(nullptr, TRect(0, 0, 300, 40), false);
    Root->Windows = &Windows;
    Bar = Tree.Add(Root, TRect(0, 0, 300, 20), false);
    A = Tree.Add(Bar, TRect(0, 0, 20, 20), true);
    B = Tree.Add(Bar, TRect(20, 0, 40, 20), true);
    C = Tree.Add(Bar, TRect(40, 0, 60, 20), true);
    // AB and AC share a first letter, so one key can only narrow them; X is complete after one
    // key.
    A->Assigned = L"AB";
    B->Assigned = L"AC";
    C->Assigned = L"X";
  }
  void TearDown() override {
    // The controller goes first, so the checks below see what it left behind.
    Nav.reset();
    dxBarNavigation() = FSavedNavigation;
    dxBarSetBeepProc(FSavedBeep);
    dxBarSetMenuKeyPending(false);
    EXPECT_TRUE(Windows.Live.empty()) << "key-tip windows left behind";
    // Drops the tree's own references before the count; a helper still alive after this is held by
    // something else.
    Tree.Kept.clear();
    EXPECT_EQ(gBarAccTestLiveHelpers, 0) << "the controller kept a helper";
  }

  // Reads the selection anew at each call, so a second key goes to whatever the first one
  // selected.
  void Key(Word AKey, TShiftState AShift = {}) {
    Nav->HandleKey(AKey, AShift, Nav->SelectedObject(), Nav->SelectedObjectParent());
  }
  void BeginWaiting(IdxBarAccessibilityHelper* ARoot) { Nav->BeginKeyTipsWaiting(ARoot); }
  // Delivers the tick by hand instead of waiting half a second. A failed ASSERT here leaves just
  // this method, not the test that called it.
  void FireWaitingTimer() {
    TcxTimer* timer = Nav->KeyTipsWaitingTimer();
    ASSERT_TRUE(timer && timer->TimerOn());
    EXPECT_EQ(timer->Interval(), 500u);
    // SendMessageW returns after the window has handled the message, so callers can check the
    // outcome at once.
    SendMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
  }
  // Lists helpers in the fixed order A, B, C, not in the order they ran, and a helper that ran
  // twice appears once.
  std::vector<TBarAccTestHelper*> Executed() const {
    std::vector<TBarAccTestHelper*> r;
    for (TBarAccTestHelper* h : {A, B, C})
      if (h->Executed) r.push_back(h);
    return r;
  }

  TBarAccTestTree Tree;
  TBarAccTestWindows Windows;
  Owned<TdxBarNavigationController> Nav;
  // Plain pointers to helpers that Tree keeps alive; they are not to be used once Tree.Kept has
  // let go of them.
  TBarAccTestHelper *Root = nullptr, *Bar = nullptr, *A = nullptr, *B = nullptr, *C = nullptr;

 private:
  IdxBarNavigation* FSavedNavigation = nullptr;
  TdxBarBeepProc FSavedBeep = nullptr;
};

using TNavTestKeys = std::vector<std::pair<Word, TShiftState>>;

}  // namespace

TEST_F(dxBarNavigationTest, WaitingShowsTheKeyTipsOnlyWhenTheMenuKeyIsStillPendingAtTheTimer) {
  for (bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "Alt still pending" : "another key came in between");
    dxBarSetMenuKeyPending(true);
    BeginWaiting(Root);
    EXPECT_TRUE(Nav->IsKeyTipsWaiting());
    EXPECT_TRUE(Windows.Shown().empty()) << "nothing before the timer";
    // Stands for another key pressed during the wait: the timer still runs out, but no key tips
    // may come up.
    if (!pending) dxBarSetMenuKeyPending(false);
    FireWaitingTimer();
    EXPECT_FALSE(Nav->KeyTipsWaitingTimer());
    EXPECT_EQ(Nav->KeyTipsHandlingMode(), pending);
    // Without the flag the timer is gone, yet the controller still counts as waiting, until
    // StopKeyboardHandling ends that.
    EXPECT_EQ(Nav->IsKeyTipsWaiting(), !pending) << "without the key tips the root waits on";
    EXPECT_EQ(Windows.Shown(), pending ? (std::vector<String>{L"AB", L"AC", L"X"}) : std::vector<String>{});
    EXPECT_FALSE(dxBarMenuKeyPending());
    Nav->StopKeyboardHandling();
    EXPECT_FALSE(Nav->IsKeyTipsWaiting() || Nav->KeyTipsHandlingMode());
  }
  // The callers' contract: a root, and only that root while it waits.
  EXPECT_THROW(Nav->BeginKeyTipsWaiting(static_cast<IdxBarAccessibilityHelper*>(nullptr)), EdxException);
  BeginWaiting(Root);
  // A second call for the same root is accepted, while a different one throws as long as the first
  // waits.
  EXPECT_NO_THROW(BeginWaiting(Root));
  EXPECT_THROW(BeginWaiting(Bar), EdxException);
  Nav->EndKeyTipsWaiting(true);
  EXPECT_EQ(Windows.Shown().size(), 3u) << "ending the wait with showing shows the root's key tips";
  // With key tips already up the call neither throws nor starts a wait.
  BeginWaiting(Root);
  EXPECT_FALSE(Nav->IsKeyTipsWaiting()) << "no waiting while key tips are shown";
  Nav->StopKeyboardHandling();
}

TEST_F(dxBarNavigationTest, TypingNarrowsTwoTipsThatShareALetterThenTheSecondLetterRunsOne) {
  Nav->SetKeyTipsShowingState(Root, String());
  EXPECT_EQ(Windows.Shown(), (std::vector<String>{L"AB", L"AC", L"X"}));
  // Letter keys arrive as virtual key codes, which equal the capital letters. A fits AB and AC, so
  // X drops out and nothing runs yet.
  Key('A');
  EXPECT_EQ(Windows.Shown(), (std::vector<String>{L"AB", L"AC"}));
  EXPECT_EQ(Nav->KeyTipsShowingState().TypingString, L"A");
  EXPECT_TRUE(Executed().empty());
  // The typed text becomes AC, the whole tip of B, so B runs and A, with AB, does not.
  Key('C');
  EXPECT_EQ(Executed(), (std::vector<TBarAccTestHelper*>{B}));
  EXPECT_EQ(gNavTestBeeps, 0);
  Nav->StopKeyboardHandling();
}

TEST_F(dxBarNavigationTest, KeyTipKeysWhileShown) {
  const struct {
    const char* what;
    bool acDisabled;
    TNavTestKeys keys;
    // A nullptr entry stands for C; the loop below puts the helper in before comparing.
    std::vector<TBarAccTestHelper*> executed;
    int beeps;
    bool stillShown;
    const wchar_t* typed;
  } cases[] = {
      {"a disabled tip narrows but never runs", true, {{'A', {}}, {'C', {}}}, {}, 0, true, L"AC"},
      {"a letter that fits no tip beeps and changes nothing", false, {{'Q', {}}}, {}, 1, true, L""},
      {"after a miss a fitting letter still runs", false, {{'Q', {}}, {'X', {}}}, {nullptr}, 1, false, L""},
      {"Alt plus a letter is no key tip: key-tip mode ends", false, {{'X', {ssAlt}}}, {}, 0, false, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gNavTestBeeps = 0;
    for (TBarAccTestHelper* h : {A, B, C}) h->Executed = 0;
    // Set in each pass, so the disabled AC of the first case does not carry over into the next
    // ones.
    B->KeyTipEnabled = !c.acDisabled;
    Nav->SetKeyTipsShowingState(Root, String());
    for (const auto& [key, shift] : c.keys) Key(key, shift);
    // A copy, because the cases are const and the nullptr entries have to be replaced.
    std::vector<TBarAccTestHelper*> expected = c.executed;
    for (auto*& h : expected)
      if (!h) h = C;
    EXPECT_EQ(Executed(), expected);
    EXPECT_EQ(gNavTestBeeps, c.beeps);
    EXPECT_EQ(Nav->KeyTipsHandlingMode(), c.stillShown);
    // The typed text is compared just for cases that leave the tips up. After A and C on a
    // disabled AC it reads AC, with no run and no beep.
    if (c.stillShown) {
      EXPECT_EQ(Nav->KeyTipsShowingState().TypingString, c.typed);
    }
    Nav->StopKeyboardHandling();
  }
  // Asking (the hook does) never beeps; Alt keeps a letter from the key tips,
  // and a letter that fits none is theirs too (to beep at).
  Nav->SetKeyTipsShowingState(Root, String());
  EXPECT_TRUE(Nav->NeedsKey('X', {}));
  EXPECT_FALSE(Nav->NeedsKey('X', {ssAlt}));
  EXPECT_TRUE(Nav->NeedsKey('Q', {}));
  EXPECT_TRUE(Nav->NeedsKey(VK_ESCAPE, {}));
  // The counter was last reset for the final case, which expects no beep, so any beep here would
  // come from the NeedsKey calls.
  EXPECT_EQ(gNavTestBeeps, 0);
  Nav->StopKeyboardHandling();
}

TEST_F(dxBarNavigationTest, ALetterWhileWaitingEndsTheWait) {
  const struct {
    const char* what;
    Word key;
    std::vector<String> shown;
    bool runsX;
    int beeps;
  } cases[] = {{"a shared first letter shows the tips that fit", 'A', {L"AB", L"AC"}, false, 0},
               {"a whole key tip runs at once", 'X', {}, true, 0},
               {"a letter that fits nothing beeps", 'Q', {}, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gNavTestBeeps = 0;
    C->Executed = 0;
    dxBarSetMenuKeyPending(true);
    BeginWaiting(Root);
    // No tick is sent in this test, so the letter alone has to end the wait. A leaves AB and AC on
    // show, X runs C without showing tips, and Q beeps and shows nothing.
    Key(c.key);
    EXPECT_FALSE(Nav->IsKeyTipsWaiting());
    EXPECT_FALSE(Nav->KeyTipsWaitingTimer());
    // The letter uses up the pending menu key as well, not just the timer.
    EXPECT_FALSE(dxBarMenuKeyPending());
    EXPECT_EQ(Windows.Shown(), c.shown);
    EXPECT_EQ(C->Executed, c.runsX ? 1 : 0);
    EXPECT_EQ(gNavTestBeeps, c.beeps);
    Nav->StopKeyboardHandling();
  }
}

TEST_F(dxBarNavigationTest, ArrowsAndTabMoveTheSelection) {
  const struct {
    const char* what;
    TBarAccTestHelper* from;
    Word key;
    TShiftState shift;
    TBarAccTestHelper* to;
    // Tab is expected to select with focus and the arrows without it.
    bool focus;
  } cases[] = {{"Tab forward, with focus", A, VK_TAB, {}, B, true},
               {"Shift+Tab backwards", B, VK_TAB, {ssShift}, A, true},
               {"Right", A, VK_RIGHT, {}, B, false},
               {"Left", C, VK_LEFT, {}, B, false},
               {"nothing to the left: stays", A, VK_LEFT, {}, A, false},
               {"no selection: the first selectable under the parent", nullptr, VK_DOWN, {}, A, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own start. Without a from helper just the parent is assigned, so the key
    // has to find the first selectable child of Bar, which is A.
    if (c.from)
      c.from->MarkSelected(false);
    else
      Nav->AssignSelectedObject(nullptr, Bar);
    // Cleared after the starting selection is made, so a true value can come from the key alone.
    for (TBarAccTestHelper* h : {A, B, C}) h->LastSetFocus = false;
    EXPECT_TRUE(Nav->NeedsKey(c.key, c.shift));
    Key(c.key, c.shift);
    EXPECT_EQ(Nav->SelectedObject(), static_cast<IdxBarAccessibilityHelper*>(c.to));
    EXPECT_EQ(Nav->SelectedObjectParent(), static_cast<IdxBarAccessibilityHelper*>(Bar));
    // When the selection stays put there is no new selection whose focus flag could be checked.
    if (c.to != c.from) {
      EXPECT_EQ(c.to->LastSetFocus, c.focus);
    }
  }
  // Tab with Ctrl held is not a navigation key (it goes to the next toolbar).
  BYTE state[256], saved[256];
  GetKeyboardState(saved);
  std::copy(saved, saved + 256, state);
  // The high bit of an entry marks the key as down in this thread's keyboard state.
  state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  // The answer is stored first so that the real state is back before the checks; the plain Tab
  // check below needs Ctrl up.
  const bool ctrlTab = Nav->IsNavigationKey(VK_TAB);
  SetKeyboardState(saved);
  EXPECT_FALSE(ctrlTab);
  EXPECT_TRUE(Nav->IsNavigationKey(VK_TAB));
  EXPECT_FALSE(Nav->IsNavigationKey('A'));
  Nav->StopKeyboardHandling();
  EXPECT_FALSE(Nav->SelectedObject());
}

TEST_F(dxBarNavigationTest, EscapeGoesFirstToTheTargetAndEndsKeyboardModeOnlyWhenUnhandled) {
  const struct {
    const char* what;
    Word key;
    bool targetHandlesEscape;
    bool offered;
    bool stillSelected;
  } cases[] = {{"Escape the target handles (a menu closes one level)", VK_ESCAPE, true, true, true},
               {"Escape nobody handles unselects", VK_ESCAPE, false, true, false},
               {"Alt unselects without asking", VK_MENU, true, false, false},
               {"F10 unselects without asking", VK_F10, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Root and Bar are not selectable themselves, so the default selection comes down to A, the
    // first button.
    Nav->SelectDefaultObject(static_cast<IdxBarAccessibilityHelper*>(Root));
    ASSERT_EQ(Nav->SelectedObject(), static_cast<IdxBarAccessibilityHelper*>(A));
    EXPECT_TRUE(Nav->NavigationMode());
    A->Offered.clear();
    // With 0 the helper handles none of the keys in the cases, so Escape is offered to it and
    // comes back unhandled.
    A->HandlesKey = c.targetHandlesEscape ? VK_ESCAPE : 0;
    Key(c.key);
    EXPECT_EQ(!A->Offered.empty(), c.offered);
    EXPECT_EQ(Nav->SelectedObject() != nullptr, c.stillSelected);
    EXPECT_EQ(Nav->NavigationMode(), c.stillSelected);
    // Needed after the first case, where the handled Escape leaves A selected and navigation mode
    // on.
    Nav->StopKeyboardHandling();
  }
  // With key tips shown Escape steps back a level; at the top keyboard handling ends.
  A->MarkSelected(false);
  A->Offered.clear();
  Nav->SetKeyTipsShowingState(Root, L"A");
  // A is selected but is not offered this Escape: the key tips take it, and as Root is their top
  // level the selection goes with them.
  Key(VK_ESCAPE);
  EXPECT_TRUE(A->Offered.empty());
  EXPECT_FALSE(Nav->KeyTipsHandlingMode());
  EXPECT_FALSE(Nav->SelectedObject());
}

TEST_F(dxBarNavigationTest, ChangingTheSelectionHoldsTheManagersFocusLockEvenWhenSelectingFails) {
  Owned<TForm> form = MakeOwned<TForm>(nullptr, 0);
  auto* manager = Make<TdxBarManager>(form.get());
  A->Manager = B->Manager = C->Manager = manager;
  A->MarkSelected(false);
  Nav->ChangeSelectedObject(false, B);
  // The helper notes the lock count at the moment it is selected: 1 inside the call, and 0 again
  // once the call has returned.
  EXPECT_EQ(B->LockSeenWhenSelected, 1);
  EXPECT_EQ(manager->ChangingFocusedItemControlLockCount(), 0);
  C->ThrowOnSelect = true;
  // The lock must be released on the way out of an exception too, or the count would stay at 1.
  EXPECT_THROW(Nav->ChangeSelectedObject(false, C), EdxException);
  EXPECT_EQ(manager->ChangingFocusedItemControlLockCount(), 0);
  // No lock count is negative, so -1 still there afterwards shows that the helper was not selected
  // again. ThrowOnSelect is also still set, so a second selection would throw.
  C->LockSeenWhenSelected = -1;
  Nav->ChangeSelectedObject(false, C, C);
  EXPECT_EQ(C->LockSeenWhenSelected, -1) << "selecting the selected object again does nothing";
  Nav->StopKeyboardHandling();
  // The form is a local and goes before TearDown, so the helpers first let go of the manager made
  // on it.
  A->Manager = B->Manager = C->Manager = nullptr;
}

TEST_F(dxBarNavigationTest, AnObjectThatGoesIsForgotten) {
  A->MarkSelected(false);
  // B is not selected, so its going must leave the selection of A alone.
  Nav->UnassignObject(B);
  EXPECT_EQ(Nav->SelectedObject(), static_cast<IdxBarAccessibilityHelper*>(A));
  // When the selected object itself goes its parent stays known, so a later key still has a place
  // to start from.
  Nav->UnassignObject(A);
  EXPECT_FALSE(Nav->SelectedObject());
  EXPECT_EQ(Nav->SelectedObjectParent(), static_cast<IdxBarAccessibilityHelper*>(Bar));
  A->MarkSelected(false);
  Nav->UnassignObject(Bar);
  EXPECT_FALSE(Nav->SelectedObject() || Nav->SelectedObjectParent()) << "its parent goes: both are forgotten";

  Nav->SetKeyTipsShowingState(Root, String());
  Nav->UnassignObject(Root);
  EXPECT_FALSE(Nav->KeyTipsHandlingMode());
  EXPECT_TRUE(Windows.Live.empty()) << "the key tips of a container that goes are hidden";
  // The same must hold before any tip is up: a waiting root that goes takes the wait and its timer
  // along.
  dxBarSetMenuKeyPending(true);
  BeginWaiting(Root);
  Nav->UnassignObject(Root);
  EXPECT_FALSE(Nav->IsKeyTipsWaiting() || Nav->KeyTipsWaitingTimer());
}

// An item control that goes while the key tips are up (rebuilt, or its
// toolbar freed) takes its tip along: typing the tip finds nothing to run,
// not freed memory, and the tip lets go of the helper with its window.
TEST_F(dxBarNavigationTest, ATipGoesWithItsItemWhileShown) {
  Nav->SetKeyTipsShowingState(Root, String());
  // Counted once the tips are up, so the differences below come from C going and nothing else.
  const int live = gBarAccTestLiveHelpers;
  const size_t windows = Windows.Live.size();
  // C was added last, so it is the last child. OwnerObjectDestroyed is called while the tree still
  // holds C, and its reference is dropped after that.
  Bar->Children.pop_back();
  C->OwnerObjectDestroyed();
  for (auto& kept : Tree.Kept)
    if (kept.get() == static_cast<IdxBarAccessibilityHelper*>(C)) kept = nullptr;
  EXPECT_EQ(gBarAccTestLiveHelpers, live - 1) << "the dropped tip lets go of the helper";
  EXPECT_EQ(Windows.Live.size(), windows - 1) << "and its window goes";
  // X was the tip of C alone. AB and AC are still up, so the letter is a miss and key-tip mode
  // goes on.
  Key('X');
  EXPECT_EQ(gNavTestBeeps, 1) << "its letter fits no tip";
  EXPECT_TRUE(Nav->KeyTipsHandlingMode());
  Nav->StopKeyboardHandling();
}

TEST(dxBarKeyTipWindowsTest, AWindowSitsAtItsBasePointByTheAlignments) {
  // Centring takes off half the size and right or bottom all of it: from (100, 50), a 20 by 10
  // window starts at (90, 45) or (80, 40).
  const TSize size{20, 10};
  const struct {
    TAlignment horz;
    TcxAlignmentVert vert;
    TRect bounds;
  } cases[] = {{taLeftJustify, vaTop, TRect(100, 50, 120, 60)},
               {taCenter, vaCenter, TRect(90, 45, 110, 55)},
               {taRightJustify, vaBottom, TRect(80, 40, 100, 50)}};
  for (const auto& c : cases)
    EXPECT_EQ(dxBarKeyTipWindowBounds(TPoint(100, 50), size, c.horz, c.vert), c.bounds)
        << int(c.horz) << "/" << int(c.vert);
}

TEST(dxBarKeyTipWindowsTest, WindowsArePopupsThatNeverActivateAndGoWithoutLeaks) {
  auto* windows = dynamic_cast<TdxBarKeyTipWindowsManager*>(dxBarKeyTipWindowsManager());
  ASSERT_TRUE(windows) << "the bar controls' start-up makes the manager";
  // A first window lets the shared measuring canvas take the tips' font.
  TObject* first = nullptr;
  windows->CreateKeyTipWindow(L"W", TPoint(0, 0), first, true, vaTop, taLeftJustify);
  windows->DeleteKeyTipWindow(first);
  // The baseline is taken after the warm-up window, so a font the canvas keeps does not count as a
  // leak at the end.
  const long gdi = GdiAccounting::Live();
  const HWND active = GetActiveWindow();
  TObject *enabled = nullptr, *disabled = nullptr;
  windows->CreateKeyTipWindow(L"F", TPoint(200, 100), enabled, true, vaTop, taLeftJustify);
  windows->CreateKeyTipWindow(L"E2", TPoint(300, 100), disabled, false, vaCenter, taCenter);
  windows->KeyTipWindowsChanged();
  ASSERT_EQ(windows->WindowCount(), 2);
  // Windows are indexed in the order they were made: 0 is F and 1 is E2.
  const HWND wnd = windows->WindowHandleAt(0);
  ASSERT_TRUE(IsWindow(wnd));
  EXPECT_TRUE(IsWindowVisible(wnd));
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE), exStyle = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // Each bit is checked by itself, so a failure prints the one that is missing.
  for (LONG_PTR bit : {LONG_PTR(WS_EX_TOOLWINDOW), LONG_PTR(WS_EX_TOPMOST), LONG_PTR(WS_EX_NOACTIVATE)})
    EXPECT_TRUE(exStyle & bit) << std::hex << bit;
  EXPECT_EQ(GetActiveWindow(), active);
  RECT r;
  GetWindowRect(wnd, &r);
  EXPECT_EQ(TPoint(r.left, r.top), TPoint(200, 100)) << "left and top at the base point";
  EXPECT_GT(r.right - r.left, 0);
  // The answer to a mouse click must refuse activation as well; the style bit and this reply are
  // checked separately.
  EXPECT_EQ(SendMessageW(wnd, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  EXPECT_FALSE(windows->WindowEnabledAt(1));
  EXPECT_EQ(windows->WindowTextAt(1), L"E2");
  windows->DeleteKeyTipWindow(enabled);
  windows->DeleteKeyTipWindow(disabled);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(windows->WindowCount(), 0);
  EXPECT_EQ(GdiAccounting::Live(), gdi);
}

TEST(dxBarKeyTipWindowsTest, ATipIsDrawnLikeAHintAndGreyedWhenDisabled) {
  auto* windows = dynamic_cast<TdxBarKeyTipWindowsManager*>(dxBarKeyTipWindowsManager());
  ASSERT_TRUE(windows);
  const COLORREF text = GetSysColor(COLOR_INFOTEXT), grey = GetSysColor(COLOR_GRAYTEXT),
                 back = GetSysColor(COLOR_INFOBK);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    TObject* window = nullptr;
    windows->CreateKeyTipWindow(L"W", TPoint(100, 100), window, enabled, vaTop, taLeftJustify);
    // Each pass deletes its window at the end, so index 0 is the window just made.
    const HWND wnd = windows->WindowHandleAt(0);
    RECT client;
    GetClientRect(wnd, &client);
    TPaintDib dib(client.right, client.bottom);
    // The window paints into the bitmap through the message, so the result does not depend on what
    // covers it on the screen.
    SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT);
    // The inset of two pixels keeps the edge out of the colour checks, while the marker check
    // below takes in the whole client area.
    const std::set<COLORREF> inside = dib.ColorsIn(TRect(2, 2, client.right - 2, client.bottom - 2));
    EXPECT_TRUE(inside.count(back)) << "the hint background";
    // The two text colours exclude each other: an enabled tip must show no grey, and a disabled
    // one no normal text colour.
    EXPECT_EQ(inside.count(text) > 0, enabled);
    EXPECT_EQ(inside.count(grey) > 0, !enabled);
    EXPECT_FALSE(dib.ColorsIn(TRect(0, 0, client.right, client.bottom)).count(kMarker)) << "every pixel painted";
    windows->DeleteKeyTipWindow(window);
  }
}
