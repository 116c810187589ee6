// Handlers that free the toolbar, the manager or the whole form while the
// user's input is still being handled by what they free: a toolbar dropped
// after a drag by its grip, a combo's list closed from the keyboard, a menu
// closed by a click outside. All input is the user's (SendInput, through the
// bars' hooks and the loops the input starts), and freed memory stays
// poisoned meanwhile, so a write to what went, or a call through it, fails.
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarHintTimersHeld.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"
#include "platform/gui/ActnList.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using TFreeingInputFaults = cxtest::TAccessViolationCount;

// What a handler frees, once.
enum class TFreed { Toolbar, Manager, Form };

const char* FreedName(TFreed AWhat) {
  switch (AWhat) {
    case TFreed::Toolbar: return "the toolbar";
    case TFreed::Manager: return "the manager";
    case TFreed::Form: return "the form";
  }
  return "";
}

class TFreeingInputTest : public TBarWindowTest {
 protected:
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Run() {
      if (Calls++ == 0 && Action) Action();
    }
    void Notify(TObject*) { Run(); }
    void Bar(TdxBarManager*, TdxBar*) { Run(); }
    void Docking(TdxBar*, TdxBarDockingStyle, IdxBarDockControl*, bool&) { Run(); }
    void Hint(String&, bool&) { Run(); }
  };

  // Frees what the case names from the handler, and forgets it here.
  void FreeOnCall(TFreed AWhat, TdxBar*& ABar) {
    Freer.Action = [this, AWhat, &ABar] {
      switch (AWhat) {
        case TFreed::Toolbar:
          TObject::Free(std::exchange(ABar, nullptr));
          break;
        case TFreed::Manager:
          TObject::Free(std::exchange(Manager, nullptr));
          ABar = nullptr;
          break;
        case TFreed::Form:
          TObject::Free(std::exchange(Form, nullptr));
          Manager = nullptr;
          ABar = nullptr;
          break;
      }
    };
  }
  void Activate() { SettleActivation(); }
  // The toolbar dragged by its grip and dropped in open space, with freed
  // memory kept unreadable meanwhile; false when the input could not be given.
  // The press starts the drag's own loop; the moves and the release come to it
  // once it runs.
  bool DragByGripToOpenSpace(TdxBar* ABar) {
    const TPoint grip = ControlOf(ABar)->ClientToScreen(TPoint(-1, 3));
    const TPoint open = Form->ClientToScreen(TPoint(320, 200));
    TFreedMemoryKept kept;
    TInputScript input({
        [&] { return MouseInputs({{grip.X, grip.Y}, {grip.X, grip.Y, MOUSEEVENTF_LEFTDOWN}}); },
        [&] {
          return MouseInputs({{(grip.X + open.X) / 2, (grip.Y + open.Y) / 2},
                              {open.X, open.Y},
                              {open.X, open.Y, MOUSEEVENTF_LEFTUP}});
        },
    });
    const bool given = input.Run();
    PumpQueuedMessages();
    return given;
  }
  // A shown, active toolbar of a button and a drop-down button whose menu holds one entry.
  struct TDropDownToolbar {
    TdxBar* Bar;
    TdxBarButton* Item;
    TdxBarPopupMenu* Menu;
    TdxBarButtonControl* Control;
  };
  TDropDownToolbar AddDropDownToolbar() {
    auto* menu = Make<TdxBarPopupMenu>(Form);
    AddEntry(menu, L"导出表格");
    TdxBar* bar = AddToolbar({L"订单查询"});
    TdxBarButton* item = Manager->AddButton();
    item->SetCaption(L"导出");
    item->SetButtonStyle(bsDropDown);
    item->SetDropDownMenu(menu);
    bar->ItemLinks()->Add(item);
    PumpQueuedMessages();
    Activate();
    TdxBarButtonControl* control = ButtonControl(bar, 1);
    control->RecalcState();
    return {bar, item, menu, control};
  }
  // The next case starts on a form of its own.
  void Renew() {
    if (Form) TBarWindowTest::TearDown();
    Form = nullptr;
    TBarWindowTest::SetUp();
    Freer.Calls = 0;
    Freer.Action = nullptr;
  }

  TFreer Freer;
};

// F4 drops a focused combo's list down, Down moves to the next entry and
// Enter picks it, closing the list.
std::vector<INPUT> PickTheNextListEntry() {
  return KeyInputs({{WORD(VK_F4), false},
                    {WORD(VK_F4), true},
                    {WORD(VK_DOWN), false},
                    {WORD(VK_DOWN), true},
                    {WORD(VK_RETURN), false},
                    {WORD(VK_RETURN), true}});
}

}  // namespace

// A docked toolbar dragged by its grip and dropped in open space floats. The
// manager's OnDocking, asked as the toolbar moves, or its
// OnBarDockingStyleChange, told as the drag ends, frees the toolbar or the
// form: the drag ends without touching the toolbar list it ran for.
TEST_F(TFreeingInputTest, ADockingHandlerFreeingWhatADragMovesEndsTheDrag) {
  for (bool asked : {false, true})
    for (TFreed what : {TFreed::Toolbar, TFreed::Form}) {
      SCOPED_TRACE(asked ? "OnDocking" : "OnBarDockingStyleChange");
      SCOPED_TRACE(FreedName(what));
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      Activate();
      FreeOnCall(what, bar);
      if (asked)
        Manager->OnDocking = TdxBarCanDockingEvent::Bind<&TFreer::Docking>(&Freer);
      else
        Manager->OnBarDockingStyleChange = TdxBarEvent::Bind<&TFreer::Bar>(&Freer);
      TFreeingInputFaults faults;
      ASSERT_TRUE(DragByGripToOpenSpace(bar));
      EXPECT_GE(Freer.Calls, 1);
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
      if (Manager) {
        EXPECT_FALSE(Manager->Bars()->IsMoving());
      }
    }
}

// The same drag, and OnDocking does not free but changes the toolbar being
// dragged: docks it on another side, floats it or hides it. Its window goes
// with the change; the drag ends there and the toolbar keeps what the handler
// gave it.
TEST_F(TFreeingInputTest, ADockingHandlerThatMovesOrHidesTheDraggedToolbarEndsTheDrag) {
  struct TCase {
    const char* Name;
    std::function<void(TdxBar*)> Change;
    TdxBarDockingStyle Style;
    bool Visible;
  };
  const TCase cases[] = {
      {"docks it on the left", [](TdxBar* ABar) { ABar->SetDockingStyle(dsLeft); }, dsLeft, true},
      {"floats it", [](TdxBar* ABar) { ABar->SetDockingStyle(dsNone); }, dsNone, true},
      {"hides it", [](TdxBar* ABar) { ABar->SetVisible(false); }, dsTop, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Renew();
    TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
    Activate();
    Freer.Action = [&] { c.Change(bar); };
    Manager->OnDocking = TdxBarCanDockingEvent::Bind<&TFreer::Docking>(&Freer);
    TFreeingInputFaults faults;
    ASSERT_TRUE(DragByGripToOpenSpace(bar));
    EXPECT_GE(Freer.Calls, 1);
    EXPECT_EQ(TFreeingInputFaults::Count, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(Manager->Bars()->IsMoving());
    EXPECT_EQ(bar->DockingStyle(), c.Style);
    EXPECT_EQ(bar->Visible(), c.Visible);
  }
}

// A combo on a toolbar, its list dropped with F4 and a line taken with Down
// and Enter; OnCloseUp frees the toolbar, whose window the list was lent to,
// the manager or the form: the list goes back to the combo, or goes with it,
// and is freed once.
TEST_F(TFreeingInputTest, AComboCloseUpHandlerFreeingItsToolbarManagerOrFormFreesTheListOnce) {
  for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
    SCOPED_TRACE(FreedName(what));
    Renew();
    TdxBar* bar = AddToolbar({L"订单查询"});
    auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    combo->SetCaption(L"板材");
    for (const wchar_t* line : {L"颗粒板", L"多层板", L"密度板"}) combo->Items()->Add(line);
    bar->ItemLinks()->Add(combo);
    PumpQueuedMessages();
    Activate();
    FreeOnCall(what, bar);
    combo->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
    TObjectWatch comboAlive(combo);
    TObjectWatch list(combo->ListBox());
    ASSERT_TRUE(list.Alive());
    const TPoint at = ScreenCenter(bar, 1);
    TFreeingInputFaults faults;
    {
      TFreedMemoryKept kept;
      TInputScript input({
          [&] { return ClickInputs({at.X, at.Y}); },
          PickTheNextListEntry,
      });
      ASSERT_TRUE(input.Run());
      PumpQueuedMessages();
      EXPECT_EQ(Freer.Calls, 1);
      // The combo outlives its toolbar and keeps its list, out of any window.
      if (what == TFreed::Toolbar) {
        ASSERT_TRUE(comboAlive.Alive());
        EXPECT_EQ(combo->ListBox(), list.Get());
        EXPECT_EQ(combo->ListBox()->Parent(), nullptr);
      }
    }
    EXPECT_EQ(TFreeingInputFaults::Count, 0);
    if (comboAlive) TObject::Free(combo);
    EXPECT_FALSE(list.Alive());
  }
}

// A combo in the menu of a toolbar's sub item, its list dropped with F4 and a
// line taken with Down and Enter; OnCloseUp frees the combo, the sub item, the
// toolbar, the manager or the form. The list, lent to the menu's window, is
// taken back or goes with the combo, and nothing gone is touched.
TEST_F(TFreeingInputTest, AComboCloseUpHandlerInASubMenuFreeingWhatHoldsItEndsTheCloseUp) {
  const char* names[] = {"the combo", "the sub item", "the toolbar", "the manager", "the form"};
  for (int what = 0; what < 5; ++what) {
    SCOPED_TRACE(names[what]);
    THeapGuard guard;
    Renew();
    TdxBar* bar = AddToolbar({L"订单查询"});
    TdxBarSubItem* sub = Manager->AddSubItem();
    sub->SetCaption(L"文件");
    bar->ItemLinks()->Add(sub);
    auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    combo->SetCaption(L"板材");
    for (const wchar_t* line : {L"颗粒板", L"多层板", L"密度板"}) combo->Items()->Add(line);
    sub->ItemLinks()->Add(combo);
    PumpQueuedMessages();
    Activate();
    if (what == 0 || what == 1) {
      TdxBarItem* victim = what == 0 ? static_cast<TdxBarItem*>(combo) : sub;
      Freer.Action = [victim] { TObject::Free(victim); };
    } else {
      FreeOnCall(what == 2 ? TFreed::Toolbar : what == 3 ? TFreed::Manager : TFreed::Form, bar);
    }
    combo->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
    TObjectWatch comboAlive(combo);
    const TPoint at = ScreenCenter(bar, 1);
    TFreeingInputFaults faults;
    {
      TFreedMemoryKept kept;
      TInputScript input({
          [&] { return ClickInputs({at.X, at.Y}); },
          [&] {
            IdxBarControl* menu = sub->ItemLinks()->BarControl();
            auto* window = menu ? dynamic_cast<TWinControl*>(menu->BarControlObject()) : nullptr;
            if (!window) return std::vector<INPUT>{};
            const TRect r = sub->ItemLinks()->Items(0)->ItemRect();
            const TPoint p = window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
            return ClickInputs({p.X, p.Y});
          },
          PickTheNextListEntry,
      });
      ASSERT_TRUE(input.Run());
      PumpQueuedMessages();
      if (Form && Manager) TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
      PumpQueuedMessages();
    }
    EXPECT_EQ(Freer.Calls, 1);
    EXPECT_EQ(TFreeingInputFaults::Count, 0);
    if (comboAlive) TObject::Free(combo);
  }
}

// A menu opened from the toolbar and a nested menu from it; the nested sub
// item's OnCloseUp frees the manager as a click outside the program closes
// the menus: the form's deactivation, heard through the bars' hook, ends
// without the manager it was handled for.
TEST_F(TFreeingInputTest, ASubItemCloseUpHandlerFreeingTheManagerOnAClickOutsideEndsTheDeactivation) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarSubItem* outer = Manager->AddSubItem();
  outer->SetCaption(L"文件");
  bar->ItemLinks()->Add(outer);
  TdxBarSubItem* inner = Manager->AddSubItem();
  inner->SetCaption(L"导出");
  outer->ItemLinks()->Add(inner);
  TdxBarButton* entry = Manager->AddButton();
  entry->SetCaption(L"导出为表格");
  inner->ItemLinks()->Add(entry);
  PumpQueuedMessages();
  Activate();
  FreeOnCall(TFreed::Manager, bar);
  inner->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
  const TPoint at = ScreenCenter(bar, 1);
  // Beyond the form's right edge, where no window of the program is.
  RECT form;
  GetWindowRect(Form->Handle(), &form);
  const POINT outside{form.right + 40, form.bottom - 20};
  const HWND there = WindowFromPoint(outside);
  ASSERT_TRUE(!there || GetWindowThreadProcessId(there, nullptr) != GetCurrentThreadId());
  TFreeingInputFaults faults;
  {
    TFreedMemoryKept kept;
    TInputScript input({
        [&] { return ClickInputs({at.X, at.Y}); },
        [] { return KeyInputs({{WORD(VK_DOWN), false}, {WORD(VK_DOWN), true}, {WORD(VK_RIGHT), false}, {WORD(VK_RIGHT), true}}); },
        [&] { return ClickInputs(outside); },
    });
    ASSERT_TRUE(input.Run());
    // The click lands on another program's window, which takes the
    // activation as that program reads the click: the marker after the click
    // may come back first. The deactivation follows; the menus close with it.
    ASSERT_TRUE(PumpUntil([&] { return Freer.Calls > 0; }));
    PumpQueuedMessages();
  }
  EXPECT_EQ(Freer.Calls, 1);
  EXPECT_EQ(Manager, nullptr);
  EXPECT_EQ(TFreeingInputFaults::Count, 0);
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
}

// A floating toolbar closed by its close box: the manager's
// OnBarVisibleChange, told as the toolbar hides, frees the manager or the
// form; the close ends there, with no manager left to tell of it.
TEST_F(TFreeingInputTest, AVisibilityHandlerFreeingTheManagerOrFormEndsTheCloseBox) {
  for (TFreed what : {TFreed::Manager, TFreed::Form}) {
    SCOPED_TRACE(FreedName(what));
    // The manager is only read once it went: whole pages of its own, gone
    // with it, make that read fault.
    THeapGuard guard;
    Renew();
    // A look whose frame the bars draw and track: the close box is theirs.
    Manager->SetStyle(bmsFlat);
    Form->Show();
    PumpQueuedMessages();
    TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
    bar->SetFloatLeft(300);
    bar->SetFloatTop(300);
    bar->SetVisible(true);
    PumpQueuedMessages();
    TdxBarControl* control = ControlOf(bar);
    ASSERT_NE(control, nullptr);
    FreeOnCall(what, bar);
    Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreer::Bar>(&Freer);
    RECT window{};
    GetWindowRect(control->WindowHandle(), &window);
    const TRect box = control->GetCloseButtonWindowRect();
    const POINT close{window.left + (box.Left + box.Right) / 2, window.top + (box.Top + box.Bottom) / 2};
    TFreeingInputFaults faults;
    TInputScript input({[&] { return ClickInputs(close); }});
    ASSERT_TRUE(input.Run());
    PumpQueuedMessages();
    EXPECT_EQ(Freer.Calls, 1);
    EXPECT_EQ(Manager, nullptr);
    EXPECT_EQ(TFreeingInputFaults::Count, 0);
    // What the case made goes while the guard is open.
    TBarWindowTest::TearDown();
    Form = nullptr;
  }
}

// A sub item whose menu may be torn off: a press on the menu's detach
// caption runs OnDetaching, which frees the form or the sub item, and the
// menu with it; the tear-off does not begin.
TEST_F(TFreeingInputTest, ADetachingHandlerFreeingTheFormOrTheSubItemEndsTheTearOff) {
  for (bool subItem : {false, true}) {
    SCOPED_TRACE(subItem ? "the sub item" : "the form");
    Renew();
    TdxBar* bar = AddToolbar({L"订单查询"});
    TdxBar* detaching = AddToolbar({}, dsNone);
    TdxBarSubItem* sub = Manager->AddSubItem();
    sub->SetCaption(L"文件");
    TdxBarButton* entry = Manager->AddButton();
    entry->SetCaption(L"导出为表格");
    sub->ItemLinks()->Add(entry);
    sub->SetDetachable(true);
    sub->SetDetachingBar(Manager->Bars()->IndexOf(detaching));
    bar->ItemLinks()->Add(sub);
    PumpQueuedMessages();
    Activate();
    TObjectWatch subAlive(sub);
    Freer.Action = [this, subItem, sub] {
      if (subItem) {
        TObject::Free(sub);
      } else {
        TObject::Free(std::exchange(Form, nullptr));
        Manager = nullptr;
      }
    };
    sub->OnDetaching = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
    const TPoint at = ScreenCenter(bar, 1);
    TFreeingInputFaults faults;
    {
      TFreedMemoryKept kept;
      TInputScript input({
          [&] { return ClickInputs({at.X, at.Y}); },
          [&] {
            // The menu opened by the click: a press on its detach caption, and the release.
            IdxBarControl* open = sub->ItemLinks()->BarControl();
            auto* menu = open ? dynamic_cast<TdxBarSubMenuControl*>(open->BarControlObject()) : nullptr;
            if (!menu) return TStepInputs{};  // asked again once the menu shows
            const TRect caption = menu->DetachCaptionRect();
            const TRect window = dxBarGetWindowRect(menu->WindowHandle());
            const POINT press{window.Left + (caption.Left + caption.Right) / 2, window.Top + (caption.Top + caption.Bottom) / 2};
            return TStepInputs{MouseInputs({{press.x, press.y},
                                            {press.x, press.y, MOUSEEVENTF_LEFTDOWN},
                                            {press.x, press.y, MOUSEEVENTF_LEFTUP}})};
          },
      });
      ASSERT_TRUE(input.Run());
      PumpQueuedMessages();
    }
    EXPECT_EQ(Freer.Calls, 1);
    EXPECT_FALSE(subAlive.Alive());
    EXPECT_EQ(TFreeingInputFaults::Count, 0);
    if (!subItem) {
      EXPECT_EQ(dxBarActiveBarControl(), nullptr);
    }
  }
}

// A toolbar button's action whose handler, run as the bars ask it, frees the toolbar, the
// manager or the form: the form's idle pass over its docks' toolbars (OnUpdate), a sub item
// dropped down or an edit focused from code (their toolbar takes the keyboard and updates
// its actions first), and the hint of the button the pointer rests on (OnHint). What asked
// the handler ends there.
TEST_F(TFreeingInputTest, AnActionHandlerFreeingTheToolbarManagerOrFormEndsWhatAskedIt) {
  // The hint's delay ends when the test says, not when the clock does.
  const TdxBarHintTimersHeld hintTimersHeld;
  enum TRoad { rIdlePass, rSubItemDropDown, rEditFocus, rHint };
  const struct {
    const char* Name;
    TRoad Road;
  } roads[] = {
      {"the form's idle action pass", rIdlePass},
      {"a sub item dropped down from code", rSubItemDropDown},
      {"an edit focused from code", rEditFocus},
      {"the hint of the button under the pointer", rHint},
  };
  for (const auto& road : roads)
    for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(road.Name);
      SCOPED_TRACE(FreedName(what));
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      // A second toolbar in the row, whose button runs the same action: the idle pass
      // goes on from one to the other.
      TdxBar* next = AddToolbar({L"五金件"});
      TdxBarItem* subject = nullptr;
      if (road.Road == rSubItemDropDown) {
        TdxBarSubItem* sub = Manager->AddSubItem();
        sub->ItemLinks()->Add(Manager->AddButton());
        subject = sub;
      } else if (road.Road == rEditFocus) {
        subject = Manager->AddItem(TdxBarEdit::StaticClass());
      }
      if (subject) {
        subject->SetCaption(L"板材");
        bar->ItemLinks()->Add(subject);
      }
      auto* action = Make<TAction>(Form);
      action->SetCaption(L"订单查询");
      action->SetHint(L"查询全部订单");
      bar->ItemLinks()->Items(0)->Item()->SetAction(action);
      next->ItemLinks()->Items(0)->Item()->SetAction(action);
      PumpQueuedMessages();
      Activate();
      if (road.Road == rHint) MouseMoveTo(ScreenCenter(bar, 0));
      FreeOnCall(what, bar);
      if (road.Road == rHint)
        action->OnHint = THintEvent::Bind<&TFreer::Hint>(&Freer);
      else
        action->OnUpdate = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        switch (road.Road) {
          case rIdlePass: Form->UpdateActions(); break;
          case rSubItemDropDown: static_cast<TdxBarSubItem*>(subject)->DropDown(false); break;
          case rEditFocus: static_cast<TdxBarEdit*>(subject)->SetFocus(); break;
          case rHint: {
            const UINT_PTR timer = dxBarHintTimers().HintTimer;
            ASSERT_NE(timer, 0u) << "the hint waits for its timer";
            dxBarHintTimerFired(timer);
            break;
          }
        }
        PumpQueuedMessages();
      }
      EXPECT_GE(Freer.Calls, 1);
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      if (road.Road == rHint) {
        EXPECT_FALSE(Manager && Manager->IsHintShowing());
        if (Manager) MouseMoveTo(TPoint(0, 0));
      }
    }
}

// A floating toolbar of a form that is not active, kept shown: a press on it
// activates the form first, and the form's OnActivate frees the toolbar, the
// manager or the form. The press ends there, wherever it was: on the close
// box (a client press in the flat look, the system's close box in the
// standard one), on an item, on the caption, on a caption button.
TEST_F(TFreeingInputTest, AnActivationHandlerFreeingWhatAFloatingToolbarPressReachesEndsThePress) {
  enum TPlace { CloseBox, Item, Caption, CaptionButton };
  for (TdxBarManagerStyle style : {bmsFlat, bmsStandard})
    for (TPlace place : {CloseBox, Item, Caption, CaptionButton})
      for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
        SCOPED_TRACE(style == bmsFlat ? "flat" : "standard");
        SCOPED_TRACE(place);
        SCOPED_TRACE(FreedName(what));
        THeapGuard guard;
        Renew();
        Manager->SetHideFloatingBarsWhenInactive(false);
        Manager->SetStyle(style);
        Form->Show();
        PumpQueuedMessages();
        TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
        bar->SetFloatLeft(300);
        bar->SetFloatTop(300);
        TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
        PumpQueuedMessages();
        TdxBarControl* control = ControlOf(bar);
        ASSERT_NE(control, nullptr);
        const TRect window = dxBarGetWindowRect(control->WindowHandle());
        auto onWindow = [&](const TRect& R) {
          return POINT{window.Left + (R.Left + R.Right) / 2, window.Top + (R.Top + R.Bottom) / 2};
        };
        const TRect caption = control->ClientToWindowRect(control->GetCaptionRect());
        const TRect mark = control->GetMarkWindowRect();
        const TPoint item = ScreenCenter(bar, 0);
        const POINT at = place == CloseBox        ? onWindow(control->GetCloseButtonWindowRect())
                         : place == Item          ? POINT{item.X, item.Y}
                         : place == CaptionButton ? onWindow(button->Rect())
                                                  : POINT{window.Left + std::max(caption.Left, mark.Right) + 4,
                                                          window.Top + caption.Top + 3};
        TObjectPtr<TForm> other(Make<TForm>(nullptr, 0));
        other->SetBounds(700, 500, 200, 120);
        other->Show();
        PumpQueuedMessages();
        ASSERT_TRUE(cxtest::Activate(other->Handle()));
        FreeOnCall(what, bar);
        Form->OnActivate = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
        TFreeingInputFaults faults;
        TInputScript input({[&] { return ClickInputs(at); }});
        ASSERT_TRUE(input.Run());
        PumpQueuedMessages();
        EXPECT_EQ(Freer.Calls, 1);
        EXPECT_EQ(TFreeingInputFaults::Count, 0);
        EXPECT_EQ(GetCapture(), nullptr);
        if (Form) Form->OnActivate = TNotifyEvent();
        other.reset();
        // What the case made goes while the guard is open.
        TBarWindowTest::TearDown();
        Form = nullptr;
      }
}

// A combo's open list previews the entry it moves to in the combo: the combo's
// OnCurChange runs, and it frees the toolbar, the manager or the form, with the
// combo and its list. The list ends its key or its tracking there: Down typed
// into the open list, and the pointer dragged from the drop button down over
// the entries with the button held.
TEST_F(TFreeingInputTest, AComboCurChangeHandlerFreeingWhatHoldsItsOpenListEndsTheListsInput) {
  for (bool dragged : {false, true})
    for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(dragged ? "the pointer dragged over the list" : "Down in the list");
      SCOPED_TRACE(FreedName(what));
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
      combo->SetCaption(L"板材");
      for (const wchar_t* line : {L"颗粒板", L"多层板", L"密度板", L"实木板"}) combo->Items()->Add(line);
      bar->ItemLinks()->Add(combo);
      PumpQueuedMessages();
      Activate();
      const TRect r = bar->ItemLinks()->Items(1)->ItemRect();
      const TPoint arrow = ControlOf(bar)->ClientToScreen(TPoint(r.Right - 4, (r.Top + r.Bottom) / 2));
      const TPoint field = ScreenCenter(bar, 1);
      std::vector<TInputScript::TStep> opening;
      if (dragged) {
        opening.push_back([&] { return MouseInputs({{arrow.X, arrow.Y}, {arrow.X, arrow.Y, MOUSEEVENTF_LEFTDOWN}}); });
      } else {
        opening.push_back([&] { return ClickInputs({field.X, field.Y}); });
        opening.push_back([] { return KeyInputs({{WORD(VK_F4), false}, {WORD(VK_F4), true}}); });
      }
      TInputScript open(std::move(opening));
      ASSERT_TRUE(open.Run());
      PumpQueuedMessages();
      TCustomListBox* list = combo->ListBox();
      ASSERT_TRUE(list && list->HandleAllocated() && IsWindowVisible(list->WindowHandle())) << "the list is open";
      const TRect box = dxBarGetWindowRect(list->WindowHandle());
      const int row = std::max(list->ItemHeight(), 8);
      const int x = (box.Left + box.Right) / 2;
      const int y = box.Top + 2 + row * 2 + row / 2;
      FreeOnCall(what, bar);
      combo->OnCurChange = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        TInputScript input({[&] {
          return dragged ? MouseInputs({{x, y - row}, {x, y}})
                         : KeyInputs({{WORD(VK_DOWN), false}, {WORD(VK_DOWN), true}});
        }});
        ASSERT_TRUE(input.Run());
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      if (Manager) Manager->HideAll();
      // What the case made goes while the guard is open.
      TBarWindowTest::TearDown();
      Form = nullptr;
    }
}

// A floating toolbar docked again by the user: a double click on its caption,
// or a drag by the caption onto the top dock. The manager's OnDocking (asked),
// OnBarDockingStyleChange or OnBarVisibleChange (told) frees the toolbar, the
// manager or the form: the double click or the drag's loop ends there without
// touching what went.
TEST_F(TFreeingInputTest, ADockingHandlerFreeingWhatAFloatingCaptionDocksEndsTheInput) {
  enum TEvent { Docking, DockingStyleChange, VisibleChange };
  for (bool drag : {false, true})
    for (TEvent event : {Docking, DockingStyleChange, VisibleChange})
      for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
        SCOPED_TRACE(drag ? "dragged by the caption" : "caption double click");
        SCOPED_TRACE(event);
        SCOPED_TRACE(FreedName(what));
        THeapGuard guard;
        Renew();
        Manager->SetHideFloatingBarsWhenInactive(false);
        Form->Show();
        PumpQueuedMessages();
        TdxBar* bar = AddToolbar({L"订单查询", L"材料库"}, dsNone);
        bar->SetFloatLeft(300);
        bar->SetFloatTop(300);
        PumpQueuedMessages();
        Activate();
        TdxBarControl* control = ControlOf(bar);
        ASSERT_NE(control, nullptr);
        const TRect window = dxBarGetWindowRect(control->WindowHandle());
        const TRect caption = control->ClientToWindowRect(control->GetCaptionRect());
        const TRect mark = control->GetMarkWindowRect();
        const POINT at{window.Left + std::max(caption.Left, mark.Right) + 4, window.Top + caption.Top + 3};
        const TPoint dock = Form->ClientToScreen(TPoint(120, 5));
        FreeOnCall(what, bar);
        switch (event) {
          case Docking: Manager->OnDocking = TdxBarCanDockingEvent::Bind<&TFreer::Docking>(&Freer); break;
          case DockingStyleChange: Manager->OnBarDockingStyleChange = TdxBarEvent::Bind<&TFreer::Bar>(&Freer); break;
          case VisibleChange: Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreer::Bar>(&Freer); break;
        }
        TFreeingInputFaults faults;
        TInputScript input(drag ? std::vector<TInputScript::TStep>{
                                      [&] { return MouseInputs({{at.x, at.y}, {at.x, at.y, MOUSEEVENTF_LEFTDOWN}}); },
                                      [&] {
                                        return MouseInputs({{(at.x + dock.X) / 2, (at.y + dock.Y) / 2},
                                                            {dock.X, dock.Y}});
                                      },
                                      // Resting over the dock: the docking delay passes, then the release.
                                      [&] {
                                        SetCursorPos(dock.X, dock.Y);
                                        if (dxBarDockingDelayPending()) dxBarDockingTimerFired();
                                        return MouseInputs({{dock.X, dock.Y, MOUSEEVENTF_LEFTUP}});
                                      }}
                                : std::vector<TInputScript::TStep>{
                                      [&] { return ClickInputs(at, false, true); }});
        ASSERT_TRUE(input.Run());
        PumpQueuedMessages();
        if (event != VisibleChange) {
          EXPECT_GE(Freer.Calls, 1);
        }
        EXPECT_EQ(TFreeingInputFaults::Count, 0);
        EXPECT_EQ(GetCapture(), nullptr);
        if (Manager) {
          EXPECT_FALSE(Manager->Bars()->IsMoving());
        }
        TBarWindowTest::TearDown();
        Form = nullptr;
      }
}

// A split button's drop-down menu is open; the button is clicked: on its
// face by the user's mouse, or by an accessibility client's default action;
// or the program frees the button. That closes the menu first, and the
// menu's OnCloseUp frees the toolbar, the manager or the form: what closed
// the menu ends there.
TEST_F(TFreeingInputTest, ADropDownMenusCloseUpFreeingWhatItsButtonsClickOrFreeReachesEndsIt) {
  enum TRoad { rFaceClick, rDefaultAction, rButtonFreed };
  const char* const names[] = {"a click on the face", "the default action", "the button freed"};
  for (TRoad road : {rFaceClick, rDefaultAction, rButtonFreed})
    for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(names[road]);
      SCOPED_TRACE(FreedName(what));
      THeapGuard guard;
      Renew();
      auto [bar, item, menu, control] = AddDropDownToolbar();
      ASSERT_EQ(2u, control->Parts().size());
      const TRect arrow = control->Parts()[1];
      const TPoint onArrow =
          ControlOf(bar)->ClientToScreen(TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2));
      const TPoint onFace =
          ControlOf(bar)->ClientToScreen(TPoint(control->Parts()[0].Left + 3, (arrow.Top + arrow.Bottom) / 2));
      Click(onArrow);
      ASSERT_TRUE(menu->IsPopupVisible());
      ASSERT_TRUE(control->IsDroppedDown());
      FreeOnCall(what, bar);
      menu->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
      TObjectWatch menuAlive(menu);
      // What the handler frees goes, at once or once what it ran in has ended.
      TObjectWatch freed(what == TFreed::Toolbar ? static_cast<TObject*>(bar)
                         : what == TFreed::Manager ? static_cast<TObject*>(Manager)
                                                   : static_cast<TObject*>(Form));
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        switch (road) {
          case rFaceClick: Click(onFace); break;
          case rDefaultAction: {
            auto* helper = dynamic_cast<IAccessible*>(control->IAccessibilityHelper());
            ASSERT_NE(helper, nullptr);
            VARIANT self;
            VariantInit(&self);
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            EXPECT_EQ(helper->accDoDefaultAction(self), S_OK);
            break;
          }
          case rButtonFreed: TObject::Free(item); break;
        }
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_FALSE(freed.Alive());
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
      if (menuAlive.Alive()) menu->OnCloseUp = nullptr;
    }
}

// A sub item's menu opened from the toolbar is open when the program frees
// the toolbar or the sub item; the sub item's OnCloseUp, told as the menu
// closes with them, frees the manager or the form. What the program freed
// finishes going, and what the handler freed goes after it.
TEST_F(TFreeingInputTest, ASubItemCloseUpFreeingTheManagerOrFormAsTheProgramFreesItsToolbarOrItEndsCleanly) {
  for (bool freeToolbar : {true, false})
    for (TFreed what : {TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(freeToolbar ? "the toolbar freed" : "the sub item freed");
      SCOPED_TRACE(FreedName(what));
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      TdxBarSubItem* sub = Manager->AddSubItem();
      sub->SetCaption(L"文件");
      bar->ItemLinks()->Add(sub);
      sub->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"导出为表格");
      PumpQueuedMessages();
      Activate();
      Click(ScreenCenter(bar, 1));
      auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(control->IsDroppedDown());
      TdxBar* toFree = bar;
      FreeOnCall(what, bar);
      sub->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
      TObjectWatch freed(what == TFreed::Manager ? static_cast<TObject*>(Manager) : static_cast<TObject*>(Form));
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        if (freeToolbar)
          TObject::Free(toFree);
        else
          TObject::Free(sub);
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_FALSE(freed.Alive());
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      EXPECT_EQ(dxBarActiveBarControl(), nullptr);
    }
}

// A toolbar whose drop-down menu is open is told to leave its active mode.
// No input of the user's comes here with the menu still open (the menu's own
// hooks close it first, whatever the click or key), so the bar is told
// directly, as code that ends the bar's mode would. Closing the drop-down runs
// the menu's OnCloseUp, which frees the toolbar, the manager or the form; the
// deactivation ends there without touching the bar.
TEST_F(TFreeingInputTest, ACloseUpFreeingWhatADeactivatedToolbarHoldsEndsTheDeactivation) {
  for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
    SCOPED_TRACE(FreedName(what));
    THeapGuard guard;
    Renew();
    auto [bar, item, menu, control] = AddDropDownToolbar();
    ASSERT_EQ(2u, control->Parts().size());
    const TRect arrow = control->Parts()[1];
    Click(ControlOf(bar)->ClientToScreen(TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2)));
    ASSERT_TRUE(control->IsDroppedDown());
    TdxBarControl* toolbar = ControlOf(bar);
    ASSERT_TRUE(toolbar->IsActive());
    FreeOnCall(what, bar);
    menu->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
    TObjectWatch menuAlive(menu);
    TObjectWatch toolbarAlive(toolbar);
    TFreeingInputFaults faults;
    {
      TFreedMemoryKept kept;
      toolbar->SetIsActive(false);
      PumpQueuedMessages();
    }
    EXPECT_EQ(Freer.Calls, 1);
    EXPECT_FALSE(toolbarAlive.Alive());
    EXPECT_EQ(TFreeingInputFaults::Count, 0);
    EXPECT_EQ(dxBarActiveBarControl(), nullptr);
    if (menuAlive.Alive()) menu->OnCloseUp = nullptr;
  }
}

// A floating toolbar's caption button clicked by the user: its OnClick frees
// the toolbar (with the window that tracked the press), the manager or the
// form. The click ends there, the capture is let go, and the hint the hot
// button asked for does not show for what went.
TEST_F(TFreeingInputTest, ACaptionButtonClickHandlerFreeingItsToolbarEndsTheClick) {
  for (TdxBarManagerStyle style : {bmsFlat, bmsStandard})
    for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(style == bmsFlat ? "flat" : "standard");
      SCOPED_TRACE(FreedName(what));
      THeapGuard guard;
      Renew();
      Manager->SetStyle(style);
      Manager->SetShowHint(true);
      Form->Show();
      PumpQueuedMessages();
      TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
      bar->SetFloatLeft(300);
      bar->SetFloatTop(300);
      TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
      button->SetHint(L"帮助");
      bar->CaptionButtons()->Add();
      PumpQueuedMessages();
      Activate();
      TdxBarControl* control = ControlOf(bar);
      ASSERT_NE(control, nullptr);
      const TRect window = dxBarGetWindowRect(control->WindowHandle());
      const TRect R = button->Rect();
      const POINT at{window.Left + (R.Left + R.Right) / 2, window.Top + (R.Top + R.Bottom) / 2};
      FreeOnCall(what, bar);
      button->SetOnClick(TNotifyEvent::Bind<&TFreer::Notify>(&Freer));
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        TInputScript input({[&] { return ClickInputs(at); }});
        ASSERT_TRUE(input.Run());
        PumpQueuedMessages();
        if (const UINT_PTR timer = dxBarHintTimers().HintTimer) dxBarHintTimerFired(timer);
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
      TBarWindowTest::TearDown();
      Form = nullptr;
    }
}

// A field on a toolbar edited by the user: the item's OnEnter (the click that
// gives the field the keyboard), OnCurChange (a character typed, a combo's
// line stepped by Down or by the wheel) or OnExit (the field left by Esc, Tab
// or Enter) frees the toolbar, the manager or the form. The input ends there
// without touching what went.
TEST_F(TFreeingInputTest, AFieldHandlerFreeingWhatHoldsTheFieldEndsTheEditing) {
  enum TEvent { kEnter, kCurChange, kExit };
  const struct {
    const char* what;
    bool combo;
    TEvent event;
    std::function<std::vector<INPUT>(TPoint)> input;
  } cases[] = {
      {"OnEnter, the field clicked", false, kEnter, [](TPoint AAt) { return ClickInputs({AAt.X, AAt.Y}); }},
      {"OnEnter, the combo clicked", true, kEnter, [](TPoint AAt) { return ClickInputs({AAt.X, AAt.Y}); }},
      {"OnCurChange, a character typed", false, kCurChange, [](TPoint) { return UnicodeTextInputs(L"柜"); }},
      {"OnCurChange, Down steps the line", true, kCurChange,
       [](TPoint) { return KeyInputs({{WORD(VK_DOWN), false}, {WORD(VK_DOWN), true}}); }},
      {"OnCurChange, the wheel steps the line", true, kCurChange,
       [](TPoint AAt) { return MouseInputs({{AAt.X, AAt.Y, MOUSEEVENTF_WHEEL, -WHEEL_DELTA}}); }},
      {"OnExit, Esc", false, kExit, [](TPoint) { return KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}}); }},
      {"OnExit, Tab", false, kExit, [](TPoint) { return KeyInputs({{WORD(VK_TAB), false}, {WORD(VK_TAB), true}}); }},
      {"OnExit, Enter in the combo", true, kExit,
       [](TPoint) { return KeyInputs({{WORD(VK_RETURN), false}, {WORD(VK_RETURN), true}}); }},
  };
  for (const auto& c : cases)
    for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(FreedName(what));
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      TdxBarWindowItem* item = nullptr;
      if (c.combo) {
        auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
        for (const wchar_t* line : {L"颗粒板", L"多层板", L"密度板"}) combo->Items()->Add(line);
        combo->SetItemIndex(0);
        item = combo;
      } else {
        item = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
        item->SetText(L"板材");
      }
      item->SetCaption(L"板材");
      bar->ItemLinks()->Add(item);
      bar->ItemLinks()->Add(Manager->AddButton());
      PumpQueuedMessages();
      Activate();
      auto* control = dynamic_cast<TdxBarEditControl*>(bar->ItemLinks()->Items(1)->Control());
      ASSERT_NE(control, nullptr);
      const TRect field = control->Parts().at(0);
      const TPoint at = ControlOf(bar)->ClientToScreen(TPoint(field.Left + 4, (field.Top + field.Bottom) / 2));
      const TNotifyEvent freeing = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
      if (c.event == kEnter) item->OnEnter = freeing;
      if (c.event != kEnter) {
        TInputScript focus({[&] { return ClickInputs({at.X, at.Y}); }});
        ASSERT_TRUE(focus.Run());
        PumpQueuedMessages();
        ASSERT_TRUE(control->Focused());
        if (c.event == kCurChange) item->OnCurChange = freeing;
        if (c.event == kExit) item->OnExit = freeing;
      }
      FreeOnCall(what, bar);
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        TInputScript input({[&] { return c.input(at); }});
        ASSERT_TRUE(input.Run());
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
      TBarWindowTest::TearDown();
      Form = nullptr;
    }
}

// A drop-down button in a sub item's menu, hovered by the user: its drop-down
// menu opens when the open timer fires, or closes when the close timer fires
// after the pointer left it. The drop-down menu's OnPopup (or OnCloseUp)
// frees the toolbar, the manager or the form; the timer's work ends there.
TEST_F(TFreeingInputTest, AMenuDropDownWhoseTimerOpensOrClosesAMenuThatFreesItsHoldersEndsCleanly) {
  for (bool opening : {true, false})
    for (TFreed what : {TFreed::Toolbar, TFreed::Manager, TFreed::Form}) {
      SCOPED_TRACE(opening ? "OnPopup as the open timer fires" : "OnCloseUp as the close timer fires");
      SCOPED_TRACE(FreedName(what));
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      TdxBarSubItem* sub = Manager->AddSubItem();
      sub->SetCaption(L"文件");
      bar->ItemLinks()->Add(sub);
      sub->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"导出为表格");
      auto* menu = Make<TdxBarPopupMenu>(Form);
      AddEntry(menu, L"导出表格");
      TdxBarButton* item = Manager->AddButton();
      item->SetCaption(L"导出");
      item->SetButtonStyle(bsDropDown);
      item->SetDropDownMenu(menu);
      sub->ItemLinks()->Add(item);
      PumpQueuedMessages();
      Activate();
      Click(ScreenCenter(bar, 1));
      auto* subControl = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
      ASSERT_NE(subControl, nullptr);
      ASSERT_TRUE(subControl->IsDroppedDown());
      auto* control = dynamic_cast<TdxBarButtonControl*>(sub->ItemLinks()->Items(1)->Control());
      ASSERT_NE(control, nullptr);
      TCustomdxBarControl* menuWindow = control->Parent();
      const TRect r = menuWindow->GetItemRect(control);
      const TPoint on = menuWindow->ClientToScreen(TPoint(r.Left + 10, (r.Top + r.Bottom) / 2));
      const TPoint off = menuWindow->ClientToScreen(TPoint(r.Left + 10, r.Top - 5));
      ASSERT_TRUE(SendMouseInput({{on.X - 1, on.Y}, {on.X, on.Y}}));
      PumpQueuedMessages();
      ASSERT_TRUE(dxBarDropDownOpenPending(control));
      FreeOnCall(what, bar);
      if (opening) {
        menu->OnPopup = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
      } else {
        dxBarDropDownOpenTimerFired();
        PumpQueuedMessages();
        ASSERT_TRUE(control->IsDroppedDown());
        menu->OnCloseUp = TNotifyEvent::Bind<&TFreer::Notify>(&Freer);
        ASSERT_TRUE(SendMouseInput({{off.X, off.Y}}));
        PumpQueuedMessages();
        ASSERT_TRUE(dxBarDropDownClosePending(control));
      }
      TFreeingInputFaults faults;
      {
        TFreedMemoryKept kept;
        if (opening)
          dxBarDropDownOpenTimerFired();
        else
          dxBarDropDownCloseTimerFired();
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_EQ(TFreeingInputFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
    }
}

// A docked toolbar dragged by its grip into a dock placed on the form; the
// manager's OnDocking, asked with that dock as the target is looked for or
// as the toolbar is about to enter it, frees it: the toolbar does not go into
// the freed dock.
TEST_F(TFreeingInputTest, ADockingHandlerFreeingTheDockADragEntersEndsThere) {
  for (int freeAtAsk : {1, 2}) {
  SCOPED_TRACE(freeAtAsk == 1 ? "asked while looking" : "asked before entering");
  Renew();
  auto* formDock = Make<TdxBarDockControl>(Form);
  formDock->SetParent(Form);
  formDock->SetAlign(dalNone);
  formDock->SetBarManager(Manager);
  formDock->SetBounds(60, 150, 500, 40);
  TdxBar* resident = AddToolbar({L"工艺设置"});
  resident->SetDockControl(formDock);
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  Activate();
  PumpQueuedMessages();
  ASSERT_GT(formDock->Height(), 0);
  struct TDockFreer : TObject {
    TdxBarDockControl* Dock = nullptr;
    int FreeAtAsk = 1;
    int Asks = 0;
    int Calls = 0;
    void Docking(TdxBar*, TdxBarDockingStyle, IdxBarDockControl* ADock, bool&) {
      if (!Dock || ADock != static_cast<IdxBarDockControl*>(Dock) || ++Asks < FreeAtAsk) return;
      ++Calls;
      TObject::Free(std::exchange(Dock, nullptr));
    }
  } freer;
  freer.Dock = formDock;
  freer.FreeAtAsk = freeAtAsk;
  Manager->OnDocking = TdxBarCanDockingEvent::Bind<&TDockFreer::Docking>(&freer);
  const TPoint grip = ControlOf(bar)->ClientToScreen(TPoint(-1, 3));
  const TPoint target = formDock->ClientToScreen(TPoint(formDock->Width() / 2, formDock->Height() / 2));
  TFreeingInputFaults faults;
  {
    TFreedMemoryKept kept;
    TInputScript input({
        [&] { return MouseInputs({{grip.X, grip.Y}, {grip.X, grip.Y, MOUSEEVENTF_LEFTDOWN}}); },
        [&] {
          return MouseInputs({{(grip.X + target.X) / 2, (grip.Y + target.Y) / 2},
                              {target.X, target.Y},
                              {target.X, target.Y, MOUSEEVENTF_LEFTUP}});
        },
    });
    ASSERT_TRUE(input.Run());
    PumpQueuedMessages();
  }
  Manager->OnDocking = nullptr;
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(TFreeingInputFaults::Count, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Manager->Bars()->IsMoving());
  EXPECT_TRUE(bar->Visible());
  EXPECT_NE(ControlOf(bar), nullptr);
  }
}
