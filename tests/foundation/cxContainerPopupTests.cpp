#include <functional>
#include "foundation/cxContainerPopup.h"

#include "foundation/cxClasses.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/StdCtrls.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/foundation/cxControlsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cxtest::TActiveForm;

class TTestPopup : public TcxCustomPopupWindow {
 public:
  explicit TTestPopup(TWinControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {}
  std::vector<std::string>* Log = nullptr;
  std::string Name = "popup";
  // A notification that frees the popup (its owner list is told first).
  std::string FreeAt;
  std::vector<TTestPopup*>* Owners = nullptr;
  bool Consume = false;
  bool FitToWorkArea = false;
  // Runs after a notification is noted (it may free other popups).
  std::function<void(const std::string&)> AfterNote;
  bool ConsumeClosingClick(HWND, UINT, const TPoint&, TShiftState) override { return Consume; }

 protected:
  bool ShouldFitToWorkArea() override { return FitToWorkArea; }
  void NotifyShowing() override { Note("showing"); }
  void NotifyShowed() override { Note(ModalResult() == mrNone ? "showed" : "showed with a result"); }
  void NotifyClosing() override { Note("closing"); }
  void NotifyClosed() override { Note("closed"); }

 private:
  void Note(const char* what) {
    if (FreeAt == what) {
      if (Owners) Owners->erase(std::find(Owners->begin(), Owners->end(), this));
      TObject::Free(this);
      return;
    }
    if (!Log) return;
    const bool shown = HandleAllocated() && IsWindowVisible(WindowHandle());
    Log->push_back(Name + " " + what + (shown ? " (shown)" : " (hidden)"));
    if (AfterNote) AfterNote(what);
  }
};

// An owner control on an active form, and a popup that opens below it.
struct TPopupOnForm {
  TActiveForm Active;
  TEdit* Owner;
  TEdit* Elsewhere;
  TTestPopup* Popup;
  TEdit* Content;
  std::vector<std::string> Log;
  TPopupOnForm() {
    Owner = Make<TEdit>(Active.Form.get());
    Owner->SetParent(Active.Form.get());
    Owner->SetBounds(10, 10, 120, 24);
    Elsewhere = Make<TEdit>(Active.Form.get());
    Elsewhere->SetParent(Active.Form.get());
    Elsewhere->SetBounds(10, 180, 120, 24);
    Owner->Handle();
    Popup = MakePopup(Owner, "popup");
    Content = Make<TEdit>(Popup);
    Content->SetParent(Popup);
    Content->SetBounds(0, 0, 100, 24);
    PumpQueuedMessages();
  }
  ~TPopupOnForm() {
    for (TTestPopup* p : Made) TObject::Free(p);
  }
  TTestPopup* MakePopup(TWinControl* AOwner, const char* AName) {
    TTestPopup* p = Make<TTestPopup>(AOwner);
    p->Log = &Log;
    p->Owners = &Made;
    p->Name = AName;
    p->SetModalMode(false);
    p->SetOwnerParent(AOwner);
    p->SetOwnerBounds(TRect(0, 0, AOwner->Width(), AOwner->Height()));
    Made.push_back(p);
    return p;
  }
  TPoint ScreenCenter(TControl* AControl) {
    return AControl->ClientToScreen(TPoint(AControl->Width() / 2, AControl->Height() / 2));
  }
  std::vector<TTestPopup*> Made;
};

// Records the system keys a window receives; as a child of a form it can
// take the focus, and the keyboard's keys come to it.
struct TKeyRecorder {
  HWND Wnd = nullptr;
  static std::vector<WPARAM>& Keys() {
    static std::vector<WPARAM> keys;
    return keys;
  }
  // Presses of the marker key F13 seen: the keys before it have arrived.
  static int& Markers() {
    static int markers = 0;
    return markers;
  }
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSKEYDOWN) {
      Keys().push_back(wParam);
      return 0;
    }
    if (msg == WM_KEYDOWN && wParam == VK_F13) ++Markers();
    return DefWindowProcW(wnd, msg, wParam, lParam);
  }
  explicit TKeyRecorder(HWND AParent = nullptr) {
    static const ATOM atom = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &Proc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"LanzeTestSysKeyRecorder";
      return RegisterClassW(&c);
    }();
    (void)atom;
    Keys().clear();
    Wnd = CreateWindowExW(0, L"LanzeTestSysKeyRecorder", L"", AParent ? WS_CHILD | WS_VISIBLE : WS_POPUP, 0, 0, 10,
                          10, AParent, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TKeyRecorder() { DestroyWindow(Wnd); }
};

}  // namespace

TEST(cxCustomPopupWindow, OpensAndClosesWithItsNotificationsInOrder) {
  TPopupOnForm t;
  t.Popup->Popup(t.Content);
  ASSERT_TRUE(t.Popup->IsVisible());
  EXPECT_EQ(cxVisiblePopupCount(), 1);
  EXPECT_EQ(t.Popup->FocusedControl(), t.Content);
  EXPECT_EQ(GetFocus(), t.Content->WindowHandle());
  EXPECT_TRUE(t.Popup->Focused());
  // Below the owner.
  EXPECT_EQ(t.Popup->Top(), t.Owner->ClientToScreen(TPoint(0, t.Owner->Height())).Y);
  t.Popup->Popup(t.Content);   // open already: nothing
  t.Popup->CloseUp();
  t.Popup->CloseUp();          // closed already: nothing
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(t.Log, (std::vector<std::string>{"popup showing (hidden)", "popup showed (shown)",
                                             "popup closing (shown)", "popup closed (hidden)"}));
  // An owner that is not showing opens nothing.
  t.Log.clear();
  t.Owner->Hide();
  t.Popup->Popup(t.Content);
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_TRUE(t.Log.empty());
}

TEST(cxCustomPopupWindow, TheFocusGoesToTheTargetOfTheOpening) {
  struct Case {
    const char* name;
    bool capture;
    bool contentIsTabStop;
    bool passOwner;
    const char* focused;   // FocusedControl and the window with the focus
  } cases[] = {
      {"capturing, a tab stop inside", true, true, false, "content"},
      {"capturing, no tab stop inside", true, false, false, "popup"},
      {"not capturing, the owner given", false, true, true, "owner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPopupOnForm t;
    t.Popup->SetCaptureFocus(c.capture);
    t.Content->SetTabStop(c.contentIsTabStop);
    t.Elsewhere->SetFocus();
    PumpQueuedMessages();
    t.Popup->Popup(c.passOwner ? t.Owner : nullptr);
    TWinControl* expected = std::string(c.focused) == "content" ? static_cast<TWinControl*>(t.Content)
                            : std::string(c.focused) == "owner" ? static_cast<TWinControl*>(t.Owner)
                                                                : static_cast<TWinControl*>(t.Popup);
    EXPECT_EQ(t.Popup->FocusedControl(), expected);
    EXPECT_EQ(GetFocus(), expected->WindowHandle());
    t.Popup->CloseUp();
  }
}

TEST(cxCustomPopupWindow, OutsideClickClosesAndPassesOn) {
  TPopupOnForm t;
  t.Popup->Popup(t.Content);
  ASSERT_TRUE(t.Popup->IsVisible());
  cxtest::ClickAt(t.ScreenCenter(t.Elsewhere));
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(GetFocus(), t.Elsewhere->WindowHandle());
  EXPECT_FALSE(t.Popup->JustClosed());
}

// A mouse hook of the program's own, installed before a popup opens: it is asked after the
// popups' hook.
struct TLaterMouseHook {
  static int& Presses() {
    static int presses = 0;
    return presses;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == WM_LBUTTONDOWN) ++Presses();
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  TLaterMouseHook() : Hook(SetWindowsHookExW(WH_MOUSE, &Proc, nullptr, GetCurrentThreadId())) { Presses() = 0; }
  ~TLaterMouseHook() { UnhookWindowsHookEx(Hook); }
  TLaterMouseHook(const TLaterMouseHook&) = delete;
  TLaterMouseHook& operator=(const TLaterMouseHook&) = delete;
  HHOOK Hook;
};

// The popups' hooks come with the first open popup and go after the last one closes; a click
// that closes the popup from inside its hook still reaches the hooks after it.
TEST(cxCustomPopupWindow, ThePopupHooksAreThereOnlyWhileAPopupIsOpen) {
  TPopupOnForm t;
  EXPECT_FALSE(cxPopupHooksInstalled());
  TLaterMouseHook later;
  t.Popup->Popup(t.Content);
  ASSERT_TRUE(t.Popup->IsVisible());
  EXPECT_TRUE(cxPopupHooksInstalled());
  cxtest::ClickAt(t.ScreenCenter(t.Elsewhere));
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(TLaterMouseHook::Presses(), 1);
  EXPECT_FALSE(cxPopupHooksInstalled());
  // Opened and closed from code alike.
  t.Popup->Popup(t.Content);
  EXPECT_TRUE(cxPopupHooksInstalled());
  t.Popup->CloseUp();
  EXPECT_FALSE(cxPopupHooksInstalled());
}

// A hook the system refuses leaves none of the three behind: the popup opens and closes
// without them, and the next change that wants them installs the whole set.
TEST(cxCustomPopupWindow, AFailedHookInstallLeavesNoHookAndALaterOneInstallsThemAll) {
  for (int kind : {WH_CALLWNDPROC, WH_GETMESSAGE, WH_MOUSE}) {
    SCOPED_TRACE(kind);
    TPopupOnForm t;
    cxFailNextThreadHookInstall(kind);
    ASSERT_NO_THROW(t.Popup->Popup(t.Content));
    EXPECT_TRUE(t.Popup->IsVisible());
    ASSERT_NO_THROW(t.Popup->CloseUp());
    EXPECT_FALSE(t.Popup->IsVisible());
    EXPECT_FALSE(cxPopupHooksInstalled());
    cxFailNextThreadHookInstall(-1);
    t.Popup->Popup(t.Content);
    EXPECT_TRUE(cxPopupHooksInstalled());
    cxtest::ClickAt(t.ScreenCenter(t.Elsewhere));
    EXPECT_FALSE(t.Popup->IsVisible());
    EXPECT_FALSE(cxPopupHooksInstalled());
  }
}

// The owner learns through JustClosed that the click closed its popup (so a
// drop-down button does not open it again); the click itself reaches it.
TEST(cxCustomPopupWindow, ClickOnTheOwnersDropDownAreaClosesAndTellsTheOwner) {
  TPopupOnForm t;
  struct TDowns : TObject {
    int Count = 0;
    void Down(TObject*, TMouseButton, TShiftState, int, int) { ++Count; }
  } downs;
  t.Owner->OnMouseDown = TMouseEvent::Bind<&TDowns::Down>(&downs);
  for (bool consume : {true, false}) {
    SCOPED_TRACE(consume ? "consumed" : "passed");
    downs.Count = 0;
    t.Popup->Consume = consume;
    t.Popup->Popup(t.Content);
    ASSERT_TRUE(t.Popup->IsVisible());
    cxtest::ClickAt(t.ScreenCenter(t.Owner));
    EXPECT_FALSE(t.Popup->IsVisible());
    EXPECT_EQ(downs.Count, 1);
    EXPECT_EQ(t.Popup->JustClosed(), consume);
    EXPECT_FALSE(t.Popup->JustClosed());   // read and cleared
  }
  t.Owner->OnMouseDown = nullptr;
}

TEST(cxCustomPopupWindow, NestedPopupsAndHidingTheOwner) {
  TPopupOnForm t;
  t.Popup->SetBounds(0, 0, 200, 80);
  t.Popup->Popup(t.Content);
  TTestPopup* child = t.MakePopup(t.Content, "child");
  auto* childContent = Make<TEdit>(child);
  childContent->SetParent(child);
  childContent->SetBounds(0, 0, 80, 24);
  child->Popup(childContent);
  ASSERT_EQ(cxVisiblePopupCount(), 2);
  // The child belongs to the first popup's content.
  EXPECT_TRUE(cxIsWindowInsideControl(t.Popup, child->WindowHandle()));
  EXPECT_TRUE(cxIsControlWindow(t.Popup, child->WindowHandle(), true));

  // A click inside the child closes neither.
  cxtest::ClickAt(t.ScreenCenter(childContent));
  EXPECT_TRUE(child->IsVisible());
  EXPECT_TRUE(t.Popup->IsVisible());

  // The owner's window being hidden closes its popup and the later one,
  // newest first.
  t.Log.clear();
  SendMessageW(t.Owner->WindowHandle(), WM_SHOWWINDOW, FALSE, 0);
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  EXPECT_EQ(t.Log, (std::vector<std::string>{"child closing (shown)", "child closed (hidden)",
                                             "popup closing (shown)", "popup closed (hidden)"}));

  // Hidden as controls are (a window position change), the owner takes its
  // own popup away; the nested one goes with the next click, since its
  // owner's form is a popup that is no longer open.
  t.Popup->Popup(t.Content);
  child->Popup(childContent);
  t.Log.clear();
  t.Owner->Hide();
  EXPECT_FALSE(t.Popup->IsVisible());
  cxtest::ClickAt(t.ScreenCenter(t.Elsewhere));
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  EXPECT_EQ(t.Log, (std::vector<std::string>{"popup closing (shown)", "popup closed (hidden)",
                                             "child closing (shown)", "child closed (hidden)"}));
}

// Hiding an owner closes its popup and the later ones, whatever their
// handlers do to the list meanwhile: a popup that an earlier popup's closing
// frees takes no other popup's turn, and no popup meant to close stays open.
TEST(cxCustomPopupWindow, HidingTheOwnerClosesItsPopupsWhenAClosingFreesAnOlderOne) {
  TPopupOnForm t;
  TTestPopup* older = t.MakePopup(t.Elsewhere, "older");
  older->SetCaptureFocus(false);
  older->SetBounds(0, 0, 60, 30);
  older->Popup(nullptr);
  t.Popup->SetBounds(0, 0, 200, 80);
  t.Popup->Popup(t.Content);
  TTestPopup* child = t.MakePopup(t.Content, "child");
  child->SetBounds(0, 0, 60, 30);
  child->Popup(nullptr);
  ASSERT_EQ(cxVisiblePopupCount(), 3);
  child->AfterNote = [&t, older](const std::string& AWhat) {
    if (AWhat != "closed") return;
    t.Made.erase(std::find(t.Made.begin(), t.Made.end(), older));
    TObject::Free(older);
  };
  t.Log.clear();
  SendMessageW(t.Owner->WindowHandle(), WM_SHOWWINDOW, FALSE, 0);
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(t.Log, (std::vector<std::string>{"child closing (shown)", "child closed (hidden)",
                                             "popup closing (shown)", "popup closed (hidden)"}));
}

TEST(cxCustomPopupWindow, PopupOpenedFromAGrandchildIsInsideTheControl) {
  TPopupOnForm t;
  auto* box = Make<TGroupBox>(t.Active.Form.get());
  box->SetParent(t.Active.Form.get());
  box->SetBounds(150, 10, 150, 100);
  auto* inner = Make<TGroupBox>(box);
  inner->SetParent(box);
  inner->SetBounds(5, 15, 120, 70);
  auto* grandchild = Make<TEdit>(inner);
  grandchild->SetParent(inner);
  grandchild->SetBounds(5, 15, 80, 24);
  grandchild->Handle();
  TTestPopup* popup = t.MakePopup(grandchild, "deep");
  popup->SetCaptureFocus(false);
  popup->Popup(nullptr);
  ASSERT_TRUE(popup->IsVisible());
  EXPECT_TRUE(cxIsWindowInsideControl(box, popup->WindowHandle()));
  EXPECT_FALSE(cxIsWindowInsideControl(t.Owner, popup->WindowHandle()));
  EXPECT_TRUE(cxIsWindowOnControlForm(grandchild, box->WindowHandle()));
  popup->CloseUp();
}

TEST(cxCustomPopupWindow, SystemKeysWhileAPopupIsOpen) {
  TPopupOnForm t;
  // The keys go to a window of the owner's form that has the focus and
  // records them; Alt with each key is typed on the keyboard.
  TKeyRecorder recorder(t.Active.Form->Handle());
  t.Popup->SetCaptureFocus(false);
  t.Popup->Popup(nullptr);
  ASSERT_TRUE(t.Popup->IsVisible());
  SetFocus(recorder.Wnd);
  ASSERT_EQ(GetFocus(), recorder.Wnd);
  const auto altKey = [&](WORD AKey) {
    TKeyRecorder::Keys().clear();
    TKeyRecorder::Markers() = 0;
    cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(AKey, false),
                        cxtest::KeyInput(AKey, true), cxtest::KeyInput(VK_MENU, true),
                        cxtest::KeyInput(VK_F13, false), cxtest::KeyInput(VK_F13, true)});
    EXPECT_TRUE(PumpMessagesUntil([] { return TKeyRecorder::Markers() > 0; }));
    return std::count(TKeyRecorder::Keys().begin(), TKeyRecorder::Keys().end(), WPARAM(AKey));
  };
  const std::pair<WORD, bool> cases[] = {{VK_F4, true},     {VK_PRIOR, true}, {VK_NEXT, true},
                                         {VK_END, true},    {VK_HOME, true},  {VK_LEFT, true},
                                         {VK_DOWN, true},   {'A', false},     {VK_RETURN, false},
                                         {VK_SPACE, false}, {VK_F5, false}};
  for (auto [key, passes] : cases) EXPECT_EQ(altKey(key), passes ? 1 : 0) << "key " << key;
  t.Popup->CloseUp();
  // With no popup open every key passes.
  EXPECT_EQ(altKey('A'), 1);
}

TEST(cxCustomPopupWindow, ModalLoopDropsAltKeysAndClosesOnAModalResult) {
  TPopupOnForm t;
  TKeyRecorder recorder;
  t.Popup->SetModalMode(true);
  THangGuard hang([&] { t.Popup->CloseUp(); });
  TPostedAction keys([&] {
    PostMessageW(recorder.Wnd, WM_SYSKEYDOWN, VK_SPACE, 0x20000000);
    PostMessageW(recorder.Wnd, WM_SYSKEYDOWN, 'A', 0x20000000);
  });
  TPostedAction result([&] { t.Popup->SetModalResult(mrOk); });
  t.Popup->Popup(t.Content);
  EXPECT_FALSE(hang.Fired());
  EXPECT_TRUE(keys.Ran());
  EXPECT_TRUE(result.Ran());
  EXPECT_FALSE(t.Popup->IsVisible());
  PumpQueuedMessages();
  EXPECT_EQ(TKeyRecorder::Keys(), std::vector<WPARAM>{'A'});
}

// Esc typed into a modal popup closes it: its loop must not keep a user who
// has no mouse at hand. (An editor's popup, which runs no loop of its own,
// leaves Esc to its editor.) With the mouse held, Esc only lets it go.
TEST(cxCustomPopupWindow, EscClosesAModalPopup) {
  TPopupOnForm t;
  t.Popup->SetModalMode(true);
  THangGuard hang([&] { t.Popup->CloseUp(); });
  bool visibleAfterFirstEsc = false;
  TPostedAction keys([&] {
    // The mouse pressed in the popup is let go, the popup stays.
    SetCapture(t.Popup->WindowHandle());
    cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
    PumpMessagesUntil([&] { return GetCapture() == nullptr; });
    visibleAfterFirstEsc = t.Popup->IsVisible();
    cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
  });
  t.Popup->Popup(t.Content);
  EXPECT_FALSE(hang.Fired());
  EXPECT_TRUE(keys.Ran());
  EXPECT_TRUE(visibleAfterFirstEsc);
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(t.Popup->ModalResult(), mrCancel);
}

// A popup that runs no loop of its own closes on a result once the message
// that set it is done (a button's OnClick runs after it sets the result);
// the close query may keep it open, and a popup in its own loop closes once.
TEST(cxCustomPopupWindow, ModalResultClosesThePopupOnceTheMessageIsDone) {
  struct TQuery : TObject {
    bool Allow = true;
    int Asked = 0;
    void CloseQuery(TObject*, bool& CanClose) {
      ++Asked;
      CanClose = Allow;
    }
  };
  const struct {
    bool ModalMode;
    bool Allow;
    bool Closes;
  } cases[] = {{false, true, true}, {false, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "modal " << c.ModalMode << ", allowed " << c.Allow);
    TPopupOnForm t;
    TQuery query;
    query.Allow = c.Allow;
    t.Popup->OnCloseQuery = TCloseQueryEvent::Bind<&TQuery::CloseQuery>(&query);
    t.Popup->SetModalMode(c.ModalMode);
    bool openRightAfter = false;
    THangGuard hang([&] { t.Popup->CloseUp(); });
    TPostedAction result([&] {
      t.Popup->SetModalResult(mrOk);
      openRightAfter = t.Popup->IsVisible();
    });
    t.Popup->Popup(t.Content);
    PumpQueuedMessages();
    EXPECT_FALSE(hang.Fired());
    ASSERT_TRUE(result.Ran());
    EXPECT_TRUE(openRightAfter);
    EXPECT_EQ(t.Popup->IsVisible(), !c.Closes);
    EXPECT_EQ(query.Asked, 1);
    EXPECT_EQ(std::count(t.Log.begin(), t.Log.end(), "popup closing (shown)"), c.Closes ? 1 : 0);
    EXPECT_EQ(t.Popup->ModalResult(), c.Closes ? mrOk : mrNone);
    t.Popup->OnCloseQuery = TCloseQueryEvent();
    t.Popup->CloseUp();
  }
}

TEST(cxCustomPopupWindow, ApplicationDeactivationAndClosingByMessage) {
  TPopupOnForm t;
  t.Popup->SetCaptureFocus(false);
  t.Popup->Popup(nullptr);
  ASSERT_TRUE(t.Popup->IsVisible());
  SendMessageW(t.Active.Form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(t.Popup->IsVisible());

  // Switching the kind of window of an open popup reopens it as the other.
  t.Popup->Popup(nullptr);
  t.Popup->SetCaptureFocus(true);
  ASSERT_TRUE(t.Popup->IsVisible());
  EXPECT_EQ(GetWindowLongW(t.Popup->WindowHandle(), GWL_STYLE) & (WS_CHILD | WS_POPUP), LONG(WS_POPUP));
  EXPECT_EQ(GetFocus(), t.Content->WindowHandle());
  t.Popup->SetCaptureFocus(false);
  ASSERT_TRUE(t.Popup->IsVisible());
  EXPECT_EQ(GetWindowLongW(t.Popup->WindowHandle(), GWL_STYLE) & (WS_CHILD | WS_POPUP), LONG(WS_CHILD));
  EXPECT_TRUE(GetWindowLongW(t.Popup->WindowHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  t.Popup->SetCaptureFocus(true);
  t.Popup->ClosePopup();
  EXPECT_TRUE(t.Popup->IsVisible());   // later, when the message is handled
  PumpQueuedMessages();
  EXPECT_FALSE(t.Popup->IsVisible());
}

TEST(cxCustomPopupWindow, FittingIntoTheWorkArea) {
  TPopupOnForm t;
  TRect wa;
  cxWorkAreaFromPoint(TPoint(0, 0), wa);
  t.Popup->FitToWorkArea = true;
  struct Case {
    const char* name;
    TPoint position;
    TSize size;
    TPoint expectedPosition;
    TSize expectedSize;
  };
  const Case cases[] = {
      {"inside", TPoint(wa.Left + 10, wa.Top + 10), TSize(100, 50), TPoint(wa.Left + 10, wa.Top + 10), TSize(100, 50)},
      {"left of it", TPoint(wa.Left - 30, wa.Top + 10), TSize(100, 50), TPoint(wa.Left, wa.Top + 10), TSize(70, 50)},
      {"past the bottom right", TPoint(wa.Right - 40, wa.Bottom - 20), TSize(100, 50),
       TPoint(wa.Right - 40, wa.Bottom - 20), TSize(40, 20)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    t.Popup->SetBounds(0, 0, k.size.cx, k.size.cy);
    TPoint p = k.position;
    t.Popup->CorrectBoundsWithDesktopWorkArea(p);
    EXPECT_EQ(p, k.expectedPosition);
    EXPECT_EQ(TSize(t.Popup->Width(), t.Popup->Height()), k.expectedSize);
  }
  t.Popup->FitToWorkArea = false;
  TPoint p(wa.Left - 30, wa.Top - 30);
  t.Popup->CorrectBoundsWithDesktopWorkArea(p);
  EXPECT_EQ(p, TPoint(wa.Left - 30, wa.Top - 30));
}

TEST(cxCustomPopupWindow, ListConsistencyIsAsserted) {
  TPopupOnForm t;
  EXPECT_THROW(cxAddVisiblePopup(nullptr), EAssertionFailed);
  EXPECT_THROW(cxRemoveVisiblePopup(t.Popup), EAssertionFailed);
  cxAddVisiblePopup(t.Popup);
  EXPECT_THROW(cxAddVisiblePopup(t.Popup), EAssertionFailed);
  cxRemoveVisiblePopup(t.Popup);
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

TEST(cxCustomPopupWindow, ActivatingAnotherFormClosesIt) {
  TPopupOnForm t;
  t.Popup->Popup(t.Content);
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == t.Popup->WindowHandle(); }));
  TActiveForm other(TRect(400, 60, 600, 200));
  EXPECT_TRUE(PumpMessagesUntil([&] { return !t.Popup->IsVisible(); }));
  // Deactivation locked: the popup stays.
  t.Popup->Popup(t.Content);
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == t.Popup->WindowHandle(); }));
  t.Popup->LockDeactivate(true);
  cxtest::Activate(other.Form->Handle());
  EXPECT_TRUE(t.Popup->IsVisible());
  t.Popup->LockDeactivate(false);
  t.Popup->CloseUp();
}

TEST(cxCustomPopupWindow, OwnerCaptionStaysActiveWhileAPopupIsOpen) {
  TPopupOnForm t;
  struct TRecorder : TObject {
    std::vector<WPARAM> NCActivate;
    TWndMethod Saved;
    void Proc(TMessage& M) {
      if (M.Msg == WM_NCACTIVATE) NCActivate.push_back(M.WParam);
      Saved(M);
    }
  } recorder;
  TForm* form = t.Active.Form.get();
  recorder.Saved = form->WindowProc;
  form->WindowProc = TWndMethod::Bind<&TRecorder::Proc>(&recorder);
  t.Popup->SetCaptureFocus(false);
  t.Popup->Popup(nullptr);
  ASSERT_TRUE(t.Popup->IsVisible());
  recorder.NCActivate.clear();
  // Swallowed on the way: the form never sees it, and the sender is told
  // it was handled.
  EXPECT_EQ(SendMessageW(form->Handle(), WM_NCACTIVATE, FALSE, 0), LRESULT(1));
  EXPECT_TRUE(recorder.NCActivate.empty());
  SendMessageW(form->Handle(), WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(recorder.NCActivate, std::vector<WPARAM>{TRUE});
  t.Popup->CloseUp();
  recorder.NCActivate.clear();
  SendMessageW(form->Handle(), WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(recorder.NCActivate, std::vector<WPARAM>{FALSE});

  // Another form took the activation meanwhile: when the last popup closes
  // the owner's caption is drawn inactive at last.
  t.Popup->Popup(nullptr);
  TActiveForm other(TRect(400, 60, 600, 200));
  ASSERT_TRUE(t.Popup->IsVisible());
  recorder.NCActivate.clear();
  t.Popup->CloseUp();
  EXPECT_EQ(recorder.NCActivate, std::vector<WPARAM>{FALSE});
  form->WindowProc = recorder.Saved;
}

TEST(cxCustomPopupWindow, ClosingWindowsClosePopups) {
  {
    SCOPED_TRACE("the popup's own window closed");
    TPopupOnForm t;
    t.Popup->Popup(t.Content);
    ASSERT_TRUE(t.Popup->IsVisible());
    SendMessageW(t.Popup->WindowHandle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(t.Popup->IsVisible());
    // It took the focus; closing it closes the window it was opened from.
    EXPECT_FALSE(t.Active.Form->Visible());
  }
  {
    SCOPED_TRACE("the owner's form closed under a popup without focus");
    TPopupOnForm t;
    t.Popup->SetCaptureFocus(false);
    t.Popup->Popup(nullptr);
    ASSERT_TRUE(t.Popup->IsVisible());
    SendMessageW(t.Active.Form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(t.Popup->IsVisible());
  }
  {
    SCOPED_TRACE("another window closed");
    TPopupOnForm t;
    t.Popup->SetCaptureFocus(false);
    t.Popup->Popup(nullptr);
    TActiveForm other(TRect(400, 60, 600, 200));
    SendMessageW(other.Form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(t.Popup->IsVisible());
    t.Popup->CloseUp();
  }
}

TEST(cxCustomPopupWindow, OwnerTakesTheFocusBackWhenThePopupHides) {
  TPopupOnForm t;
  t.Owner->SetFocus();
  PumpQueuedMessages();
  t.Popup->Popup(t.Content);
  ASSERT_EQ(GetFocus(), t.Content->WindowHandle());
  // The form's own window takes the focus while the popup stays open.
  t.Popup->LockDeactivate(true);
  ::SetFocus(t.Active.Form->Handle());
  PumpQueuedMessages();
  ASSERT_EQ(GetFocus(), t.Active.Form->WindowHandle());
  ASSERT_TRUE(t.Popup->IsVisible());
  t.Popup->LockDeactivate(false);
  t.Popup->CloseUp();
  PumpQueuedMessages();
  EXPECT_EQ(GetFocus(), t.Owner->WindowHandle());
}

// A popup whose window is destroyed while it is open (its owner form's window
// goes, or whoever holds the handle destroys it) is closed, with its
// notifications, and opens again with a new window; with TerminateOnDestroy
// the application is asked to end.
TEST(cxCustomPopupWindow, AWindowDestroyedUnderAnOpenPopupClosesIt) {
  for (bool captureFocus : {false, true})
    for (bool terminate : {false, true}) {
      SCOPED_TRACE(std::string(captureFocus ? "capturing the focus" : "without the focus") +
                   (terminate ? ", terminating" : ""));
      TPopupOnForm t;
      t.Popup->SetCaptureFocus(captureFocus);
      t.Popup->SetTerminateOnDestroy(terminate);
      t.Popup->Popup(t.Content);
      ASSERT_TRUE(t.Popup->IsVisible());
      t.Log.clear();
      DestroyWindow(t.Popup->WindowHandle());
      EXPECT_FALSE(t.Popup->IsVisible());
      EXPECT_EQ(cxVisiblePopupCount(), 0);
      EXPECT_EQ(t.Log, (std::vector<std::string>{"popup closing (hidden)", "popup closed (hidden)"}));
      MSG quit;
      EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, terminate);
      // It opens again, in a window of its own.
      t.Popup->Popup(t.Content);
      EXPECT_TRUE(t.Popup->IsVisible());
      EXPECT_TRUE(IsWindowVisible(t.Popup->WindowHandle()));
      t.Popup->CloseUp();
    }
}

// The content's OnEnter, run as the popup shows and takes the focus, frees
// the owner's form, which takes the popup's window with it while the popup is
// still showing itself. The popup closes once the showing is over, and no
// error reaches the user.
TEST(cxCustomPopupWindow, AContentOnEnterThatFreesTheOwnersFormClosesThePopup) {
  struct TFailures : TObject {
    std::vector<String> Messages;
    void Record(TObject*, Exception& E) { Messages.push_back(E.Message); }
  } failures;
  TScopedHook onException(Application->OnException, TExceptionEvent::Bind<&TFailures::Record>(&failures));
  TPopupOnForm t;
  struct TFormFreer : TObject {
    TForm* Form = nullptr;
    int Calls = 0;
    void Free(TObject*) {
      ++Calls;
      TObject::Free(std::exchange(Form, nullptr));
    }
  } freer;
  freer.Form = t.Active.Form.release();
  t.Content->OnEnter = TNotifyEvent::Bind<&TFormFreer::Free>(&freer);
  {
    TFreedMemoryKept kept;
    t.Popup->Popup(t.Content);
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_TRUE(failures.Messages.empty()) << UTF8Encode(failures.Messages.front());
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

// Freed while it is open, a popup leaves the open popups without its close
// notifications: its handlers would meet an object half gone.
TEST(cxCustomPopupWindow, FreedWhileOpenItLeavesWithoutItsCloseNotifications) {
  TPopupOnForm t;
  t.Popup->SetCaptureFocus(false);
  t.Popup->Popup(nullptr);
  ASSERT_TRUE(t.Popup->IsVisible());
  t.Log.clear();
  t.Made.erase(std::find(t.Made.begin(), t.Made.end(), t.Popup));
  TObject::Free(t.Popup);
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  EXPECT_TRUE(t.Log.empty()) << t.Log.front();
}

namespace {

// Frees the popup from one of its events, or from an event of its content.
struct TPopupFreer : TObject {
  TTestPopup* Popup = nullptr;
  std::vector<TTestPopup*>* Made = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    ++Calls;
    Made->erase(std::find(Made->begin(), Made->end(), Popup));
    TObject::Free(Popup);
  }
  TNotifyEvent Event() { return TNotifyEvent::Bind<&TPopupFreer::Free>(this); }
};

}  // namespace

// A handler run as the popup opens may free the control it was to focus (its
// content made anew, say): the popup opens all the same, and the focus goes
// where it goes when no control is given.
TEST(cxCustomPopupWindow, AFocusTargetFreedAsThePopupOpensIsNotUsed) {
  struct TContentFreer : TObject {
    TEdit* Content = nullptr;
    void Free(TObject*) { TObject::Free(std::exchange(Content, nullptr)); }
  };
  for (bool onResize : {false, true}) {
    SCOPED_TRACE(onResize ? "OnResize as its window is made" : "OnShow");
    TPopupOnForm t;
    auto* next = Make<TEdit>(t.Popup);
    next->SetParent(t.Popup);
    next->SetBounds(0, 30, 100, 24);
    TContentFreer freer;
    freer.Content = t.Content;
    (onResize ? t.Popup->OnResize : t.Popup->OnShow) = TNotifyEvent::Bind<&TContentFreer::Free>(&freer);
    {
      TFreedMemoryKept kept;
      t.Popup->Popup(t.Content);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Content, nullptr);
    EXPECT_TRUE(t.Popup->IsVisible());
    EXPECT_EQ(GetFocus(), next->Handle());
    t.Popup->OnResize = nullptr;
    t.Popup->OnShow = nullptr;
    t.Popup->CloseUp();
  }
}

// The pointer coming onto an open popup, and going away from it, fires the
// popup's OnMouseEnter and OnMouseLeave. A handler that frees the popup ends
// the notice there.
TEST(cxCustomPopupWindow, APointerNoticeThatFreesThePopupEndsThere) {
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "OnMouseLeave" : "OnMouseEnter");
    TPopupOnForm t;
    const TPoint away = t.ScreenCenter(t.Elsewhere);
    cxmouse::Give({cxmouse::At(away)});
    // Larger than its content, so that part of it is the popup's own.
    t.Popup->SetAdjustable(false);
    t.Popup->SetBounds(0, 0, 160, 90);
    t.Popup->Popup(nullptr);
    PumpQueuedMessages();
    ASSERT_TRUE(t.Popup->IsVisible());
    // Beside the content, on the popup's own client area.
    const TPoint inside = t.Popup->ClientToScreen(TPoint(t.Popup->ClientWidth() - 12, t.Popup->ClientHeight() - 12));
    TPopupFreer freer;
    freer.Popup = t.Popup;
    freer.Made = &t.Made;
    if (leave) {
      cxmouse::Give({cxmouse::At(inside)});
      t.Popup->OnMouseLeave = freer.Event();
    } else {
      t.Popup->OnMouseEnter = freer.Event();
    }
    THeapGuard guard;
    cxmouse::Give({cxmouse::At(leave ? away : inside)});
    EXPECT_TRUE(PumpMessagesUntil([&] { return freer.Calls > 0; }));
    EXPECT_EQ(cxVisiblePopupCount(), 0);
  }
}

// Opening and closing a popup, and making its window anew for another CaptureFocus or
// IsTopMost, run handlers that may free it: the step ends there, touches nothing of the
// freed popup, and leaves no popup listed as open.
TEST(cxCustomPopupWindow, AHandlerThatFreesThePopupEndsTheStep) {
  enum TStep { Opening, Closing, CaptureFocusChange, TopMostChange };
  struct Case {
    const char* name;
    TStep step;
    const char* freeAt;   // a notification, or one of the events below
  } cases[] = {
      {"OnResize as its window is made", Opening, "OnResize"},
      {"OnShowing", Opening, "showing"},
      {"OnShow", Opening, "OnShow"},
      {"the content's OnEnter as it takes the focus", Opening, "OnEnter"},
      {"OnShowed", Opening, "showed"},
      {"OnClosing", Closing, "closing"},
      {"OnHide", Closing, "OnHide"},
      {"OnClosed", Closing, "closed"},
      {"OnClosed, CaptureFocus changing", CaptureFocusChange, "closed"},
      {"OnClosed, IsTopMost changing", TopMostChange, "closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPopupOnForm t;
    TTestPopup* popup = t.Popup;
    if (c.step == Closing || c.step == CaptureFocusChange || c.step == TopMostChange) popup->Popup(t.Content);
    TPopupFreer freer;
    freer.Popup = popup;
    freer.Made = &t.Made;
    const std::string at = c.freeAt;
    if (at == "OnResize") popup->OnResize = freer.Event();
    if (at == "OnShow") popup->OnShow = freer.Event();
    if (at == "OnHide") popup->OnHide = freer.Event();
    if (at == "OnEnter") t.Content->OnEnter = freer.Event();
    popup->FreeAt = at;
    TFreedMemoryKept kept;
    switch (c.step) {
      case Opening:
        popup->Popup(t.Content);
        break;
      case Closing:
        popup->CloseUp();
        break;
      case CaptureFocusChange:
        popup->SetCaptureFocus(false);
        break;
      case TopMostChange:
        popup->SetIsTopMost(true);
        break;
    }
    EXPECT_EQ(std::find(t.Made.begin(), t.Made.end(), popup), t.Made.end()) << "the popup is freed";
    EXPECT_EQ(cxVisiblePopupCount(), 0);
    PumpQueuedMessages();
  }
}

// Before it shows, the popup takes the size of its content and fits into the
// work area: with a window already made, each is an OnResize, whose handler
// may free the popup. The opening ends there and leaves no popup listed.
TEST(cxCustomPopupWindow, AnOnResizeBeforeTheShowThatFreesThePopupEndsTheOpening) {
  for (bool fitting : {false, true}) {
    SCOPED_TRACE(fitting ? "fitting into the work area" : "taking the content's size");
    THeapGuard guard;
    TPopupOnForm t;
    TTestPopup* popup = t.MakePopup(t.Owner, "guarded");
    auto* content = Make<TEdit>(popup);
    content->SetParent(popup);
    content->SetBounds(0, 0, 100, 24);
    popup->HandleNeeded();
    if (fitting) {
      // Sized by hand, higher than the work area: only the fitting resizes.
      TRect workArea;
      cxWorkAreaFromPoint(TPoint(0, 0), workArea);
      popup->SetAdjustable(false);
      popup->SetBounds(0, 0, 100, workArea.Height() + 50);
      popup->SetOwnerParent(nullptr);
      popup->SetOwnerBounds(TRect(workArea.Left + 10, workArea.Top + 10, workArea.Left + 130, workArea.Top + 30));
      popup->FitToWorkArea = true;
    } else {
      popup->SetBounds(0, 0, 10, 10);
    }
    TPopupFreer freer;
    freer.Popup = popup;
    freer.Made = &t.Made;
    popup->OnResize = freer.Event();
    popup->Popup(content);
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(std::find(t.Made.begin(), t.Made.end(), popup), t.Made.end()) << "the popup is freed";
    EXPECT_EQ(cxVisiblePopupCount(), 0);
    PumpQueuedMessages();
  }
}

// The control a popup gave the focus is remembered for its next opening (the
// popup opened again, or after its window was made anew); freed meanwhile by
// its owner, it is forgotten, not handed to that opening.
TEST(cxCustomPopupWindow, AFocusTargetFreedWhileThePopupIsClosedIsForgotten) {
  for (bool capture : {false, true}) {
    SCOPED_TRACE(capture ? "capturing, a control of its own given" : "not capturing, a control of the form given");
    THeapGuard guard;
    TPopupOnForm t;
    t.Popup->SetCaptureFocus(capture);
    // Placed on the popup but owned by the form, or on the form.
    auto* target = Make<TEdit>(t.Active.Form.get());
    target->SetParent(capture ? static_cast<TWinControl*>(t.Popup) : t.Active.Form.get());
    target->SetBounds(0, 30, 100, 24);
    PumpQueuedMessages();
    t.Popup->Popup(target);
    ASSERT_EQ(t.Popup->FocusedControl(), target);
    t.Popup->CloseUp();
    PumpQueuedMessages();
    TObject::Free(target);
    EXPECT_EQ(t.Popup->FocusedControl(), nullptr);
    static_cast<TcxPopupWindow*>(t.Popup)->Popup();
    PumpQueuedMessages();
    EXPECT_TRUE(t.Popup->IsVisible());
    t.Popup->CloseUp();
  }
}

// The popup's owner control is also the control it opens beside (its owner
// parent) until another is given: the popup still hears when its owner
// control goes, and a popup without one does not open.
TEST(cxCustomPopupWindow, ANewOwnerParentKeepsTheOwnerControlsFreeNotice) {
  THeapGuard guard;
  TPopupOnForm t;
  ASSERT_EQ(t.Popup->GetOwnerParent(), t.Owner);
  t.Popup->SetOwnerParent(t.Active.Form.get());
  TObject::Free(t.Owner);
  EXPECT_EQ(t.Popup->OwnerControl(), nullptr);
  t.Popup->Popup(nullptr);
  EXPECT_FALSE(t.Popup->IsVisible());
}

// The popup's OnShow hides or frees its owner's form: the application loses
// the activation while the popup is still showing itself. The popup cannot
// close before the showing is over; it closes then, and no error reaches the
// user.
TEST(cxCustomPopupWindow, AnOnShowThatHidesOrFreesTheOwnersFormClosesThePopupAfterwards) {
  struct TFailures : TObject {
    std::vector<String> Messages;
    void Record(TObject*, Exception& E) { Messages.push_back(E.Message); }
  } failures;
  TScopedHook onException(Application->OnException, TExceptionEvent::Bind<&TFailures::Record>(&failures));
  struct THandler : TObject {
    std::function<void()> Act;
    void Show(TObject*) {
      if (Act) std::exchange(Act, nullptr)();
    }
  };
  for (const bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the form hidden");
    failures.Messages.clear();
    THeapGuard guard;
    TPopupOnForm t;
    THandler handler;
    handler.Act = [&] {
      if (!freeForm) {
        t.Active.Form->Hide();
        return;
      }
      t.Made.clear();   // the popup goes with its owner
      TObject::Free(t.Active.Form.release());
    };
    t.Popup->OnShow = TNotifyEvent::Bind<&THandler::Show>(&handler);
    t.Popup->Popup(t.Content);
    PumpQueuedMessages();
    EXPECT_FALSE(handler.Act) << "the handler did not run";
    EXPECT_EQ(cxVisiblePopupCount(), 0);
    EXPECT_TRUE(failures.Messages.empty()) << UTF8Encode(failures.Messages.front());
    if (!freeForm) {
      EXPECT_FALSE(t.Popup->IsVisible());
    }
  }
}

// The popup's OnResize, run as its window is made, frees the owner's form,
// which takes the popup's new window with it: the opening ends quietly, and
// the popup is left closed.
TEST(cxCustomPopupWindow, AnOnResizeAsItsWindowIsMadeThatFreesTheOwnersFormEndsTheOpeningQuietly) {
  struct TFreer : TObject {
    TForm* Form = nullptr;
    void Free(TObject*) { TObject::Free(std::exchange(Form, nullptr)); }
  } freer;
  THeapGuard guard;
  TPopupOnForm t;
  freer.Form = t.Active.Form.release();
  t.Popup->OnResize = TNotifyEvent::Bind<&TFreer::Free>(&freer);
  EXPECT_NO_THROW(t.Popup->Popup(t.Content));
  PumpQueuedMessages();
  EXPECT_EQ(freer.Form, nullptr) << "the handler did not run";
  EXPECT_FALSE(t.Popup->IsVisible());
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  t.Popup->OnResize = TNotifyEvent();
}
