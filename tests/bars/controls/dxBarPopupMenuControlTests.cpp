// Drop-down menus of buttons with the real menu window: where they open,
// what the window keeps of the button, and how it lets go of it.
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "platform/gui/Messaging.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

namespace {

class TDropDownMenuTest : public TBarWindowTest {
 protected:
  // A toolbar whose first button drops down a menu of two buttons.
  TdxBarButtonControl* AddMenuButton(TdxBarDockingStyle AStyle) {
    bar = AddToolbar({L"Open"}, AStyle);
    button = dynamic_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
    menu = Make<TdxBarPopupMenu>(Form);
    for (const wchar_t* caption : {L"First", L"Second"}) {
      TdxBarButton* entry = Manager->AddButton();
      entry->SetCaption(caption);
      menu->ItemLinks()->Add(entry);
    }
    button->SetButtonStyle(bsDropDown);
    button->SetDropDownMenu(menu);
    PumpQueuedMessages();
    return ButtonControl(bar, 0);
  }
  TdxBarSubMenuControl* MenuWindow() const {
    IdxBarControl* window = menu->SubMenuControl();
    return window ? dynamic_cast<TdxBarSubMenuControl*>(window->BarControlObject()) : nullptr;
  }
  TdxBar* bar = nullptr;
  TdxBarButton* button = nullptr;
  TdxBarPopupMenu* menu = nullptr;
};

// Below a horizontal toolbar the menu leans on the button's height; beside
// a vertical one, on its width.
TEST_F(TDropDownMenuTest, MenuWindowKeepsTheButtonAndItsSideUntilCloseUp) {
  struct {
    TdxBarDockingStyle Style;
    bool Sideways;
  } const cases[] = {{dsTop, false}, {dsLeft, true}};
  for (const auto& c : cases) {
    TdxBarButtonControl* control = AddMenuButton(c.Style);
    ASSERT_NE(control, nullptr);
    const TRect item = control->ItemBounds();
    control->DropDown(false);
    TdxBarSubMenuControl* window = MenuWindow();
    ASSERT_NE(window, nullptr) << c.Style;
    EXPECT_TRUE(control->IsDroppedDown());
    EXPECT_EQ(window->DropDownButton(), control);
    EXPECT_EQ(window->OwnerWidth(), c.Sideways ? item.Width() : 0) << c.Style;
    EXPECT_EQ(window->OwnerHeight(), c.Sideways ? 0 : item.Height()) << c.Style;
    EXPECT_EQ(window->OwnerControl(), static_cast<TWinControl*>(ControlOf(bar)));
    // The menu took no loop of its own and forgot its owner item control.
    EXPECT_EQ(menu->OwnerItemControl(), nullptr);

    control->CloseUp(true);
    // Closing up may free the menu window; one that stays has let go of the button.
    if (TdxBarSubMenuControl* stays = MenuWindow()) {
      EXPECT_EQ(stays->DropDownButton(), nullptr);
    }
    EXPECT_FALSE(control->DroppedDownFlag());
    menu->ItemLinks()->DestroyBarControl();
    TObject::Free(menu);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}

// A disabled drop-down part or a button without menu opens nothing.
TEST_F(TDropDownMenuTest, NothingOpensWithoutAnEnabledMenu) {
  TdxBarButtonControl* control = AddMenuButton(dsTop);
  button->SetDropDownEnabled(false);
  control->DropDown(true);
  EXPECT_EQ(MenuWindow(), nullptr);
  EXPECT_FALSE(control->DroppedDownFlag());
  button->SetDropDownEnabled(true);
  button->SetDropDownMenu(nullptr);
  control->DropDown(true);
  EXPECT_FALSE(control->DroppedDownFlag());
}

// Opened by keyboard, the menu starts on its first entry; by mouse on none.
TEST_F(TDropDownMenuTest, KeyboardOpeningSelectsTheFirstEntry) {
  TdxBarButtonControl* control = AddMenuButton(dsTop);
  for (bool byMouse : {true, false}) {
    control->DropDown(byMouse);
    TdxBarSubMenuControl* window = MenuWindow();
    ASSERT_NE(window, nullptr);
    TdxBarItemLink* selected = window->SelectedLink();
    if (byMouse)
      EXPECT_EQ(selected, nullptr);
    else
      EXPECT_EQ(selected, menu->ItemLinks()->Items(0));
    control->CloseUp(true);
    PumpQueuedMessages();
    EXPECT_EQ(MenuWindow(), nullptr);  // the window went with the close
  }
}

// A menu that closed itself (not through its button) leaves the button free
// to drop it down again, drawn up; so does one that never opened.
TEST_F(TDropDownMenuTest, MenuClosedByItselfCanDropDownAgain) {
  TdxBarButtonControl* control = AddMenuButton(dsTop);
  control->DropDown(true);
  ASSERT_NE(MenuWindow(), nullptr);
  MenuWindow()->Hide();
  // The closing window let go of the button at once, not at its next paint.
  EXPECT_FALSE(control->DroppedDownFlag());
  PumpQueuedMessages();
  EXPECT_EQ(MenuWindow(), nullptr);
  EXPECT_FALSE(control->IsDroppedDown());
  // Closed by its own Esc, likewise.
  control->DropDown(false);
  ASSERT_NE(MenuWindow(), nullptr);
  TypeKey(VK_ESCAPE);
  EXPECT_EQ(MenuWindow(), nullptr);
  EXPECT_FALSE(control->DroppedDownFlag());
  control->FillDrawParams(true);
  EXPECT_FALSE(static_cast<TdxBarButtonLikeControlDrawParams*>(control->DrawParams())->DroppedDown);
  control->DropDown(true);
  EXPECT_NE(MenuWindow(), nullptr);
  control->CloseUp(true);
  PumpQueuedMessages();

  // A menu whose popup handler closes it before it shows never knew its
  // button: the button is left up all the same, and opens it again later.
  struct TCloseOnPopup : TObject {
    TdxBarPopupMenu* Menu = nullptr;
    void Popup(TObject*) { Menu->ItemLinks()->DestroyBarControl(); }
  } closer;
  closer.Menu = menu;
  menu->OnPopup = TNotifyEvent::Bind<&TCloseOnPopup::Popup>(&closer);
  control->DropDown(true);
  EXPECT_EQ(MenuWindow(), nullptr);
  EXPECT_FALSE(control->DroppedDownFlag());
  menu->OnPopup = TNotifyEvent();
  control->DropDown(true);
  EXPECT_NE(MenuWindow(), nullptr);
  EXPECT_TRUE(control->IsDroppedDown());
  control->CloseUp(true);
}

// The shared test main counts windows and GDI objects around every test:
// a thousand showings of a popup menu, closed by Esc, by the window itself
// and by its button, leave nothing behind.
TEST_F(TDropDownMenuTest, AThousandPopupsLeaveNothingBehind) {
  TdxBarButtonControl* control = AddMenuButton(dsTop);
  Form->Show();
  for (int i = 0; i < 1000; ++i) {
    if (i % 3 == 2) {
      control->DropDown(true);
    } else {
      menu->PopupEx(Form->Left() + 20 + i % 40, Form->Top() + 60, 0, 0, i % 2 == 0, nullptr, false);
    }
    TdxBarSubMenuControl* window = MenuWindow();
    ASSERT_NE(window, nullptr) << i;
    ASSERT_TRUE(menu->IsPopupVisible()) << i;
    if (i % 3 == 0)
      SendMessageW(window->WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
    else if (i % 3 == 1)
      window->Hide();
    else
      control->CloseUp(true);
    ASSERT_EQ(MenuWindow(), nullptr) << i;
    ASSERT_FALSE(menu->IsPopupVisible()) << i;
  }
  PumpQueuedMessages();
}

// The popup's own loop with the real window: a command posted while it is
// open is lost, the close comes from the window, the message fetched after
// it is handed back, and the window is gone when Popup returns.
constexpr UINT kPopupCloseMarker = WM_APP + 51;
constexpr UINT kPopupLaterMarker = WM_APP + 52;

struct TPopupLoopProbe : TObject {
  TdxBarPopupMenu* Menu = nullptr;
  HWND Wnd = nullptr;
  int Commands = 0;
  int Later = 0;
  bool WasVisible = false;
  void WndProc(TMessage& M) {
    if (M.Msg == WM_COMMAND) {
      ++Commands;
    } else if (M.Msg == kPopupCloseMarker) {
      IdxBarControl* window = Menu->SubMenuControl();
      WasVisible = window && window->IsWindowVisible();
      if (auto* bar = window ? dynamic_cast<TCustomdxBarControl*>(window->BarControlObject()) : nullptr) bar->HideAll();
    } else if (M.Msg == kPopupLaterMarker) {
      ++Later;
    } else {
      M.Result = DefWindowProcW(Wnd, M.Msg, M.WParam, M.LParam);
    }
  }
};

TEST_F(TDropDownMenuTest, OwnLoopRunsUntilTheWindowClosesAndHandsBackTheNextMessage) {
  AddMenuButton(dsTop);
  TChangeCounter closeUps;
  menu->OnCloseUp = closeUps.Event();
  TPopupLoopProbe probe;
  probe.Menu = menu;
  probe.Wnd = AllocateHWnd(TWndMethod::Bind<&TPopupLoopProbe::WndProc>(&probe));
  PumpQueuedMessages();
  PostMessageW(probe.Wnd, WM_COMMAND, 1, 0);
  PostMessageW(probe.Wnd, kPopupCloseMarker, 0, 0);
  PostMessageW(probe.Wnd, kPopupLaterMarker, 0, 0);
  menu->Popup(Form->Left() + 20, Form->Top() + 60);
  EXPECT_TRUE(probe.WasVisible);
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_EQ(closeUps.Count, 1);
  EXPECT_EQ(probe.Commands, 0);
  EXPECT_EQ(probe.Later, 0);
  PumpQueuedMessages();
  EXPECT_EQ(probe.Later, 1);
  EXPECT_EQ(menu->SubMenuControl(), nullptr);
  DeallocateHWnd(probe.Wnd);
}

// The form behind an open popup menu, as a user right-clicks it: a right
// press outside the menu closes it, and its release, which then finds no
// menu open, reaches neither the form nor its context menu.
struct TRightClickLog : TObject {
  int Ups = 0;
  int ContextPopups = 0;
  void MouseUp(TObject*, TMouseButton AButton, TShiftState, int, int) {
    if (AButton == mbRight) ++Ups;
  }
  void ContextPopup(TObject*, TPoint, bool& AHandled) {
    ++ContextPopups;
    AHandled = true;
  }
};

// A right click where the cursor is, then the marker key.
std::vector<INPUT> RightClickThenMarker() {
  std::vector<INPUT> inputs(2);
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  for (const INPUT& key : KeysThenMarker({}, false)) inputs.push_back(key);
  return inputs;
}

TEST_F(TDropDownMenuTest, ARightClickOutsideAnOpenMenuClosesItAndNothingOpensBehind) {
  AddMenuButton(dsTop);
  TRightClickLog log;
  Form->OnMouseUp = TMouseEvent::Bind<&TRightClickLog::MouseUp>(&log);
  Form->OnContextPopup = TContextPopupEvent::Bind<&TRightClickLog::ContextPopup>(&log);
  SetForegroundWindow(Form->Handle());
  SetActiveWindow(Form->Handle());
  ASSERT_TRUE(PumpUntil([this] { return GetActiveWindow() == Form->Handle(); }));
  const TPoint outside = Form->ClientToScreen(TPoint(Form->ClientWidth() - 40, Form->ClientHeight() - 40));
  TKeyInputMarker marker;
  bool sent = false;
  // Inside the menu's own loop: the right click, then the marker key.
  TPostedAction click([&] {
    SetCursorPos(outside.X, outside.Y);
    std::vector<INPUT> inputs = RightClickThenMarker();
    sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
  });
  {
    THangGuard guard([this] {
      if (TdxBarSubMenuControl* window = MenuWindow()) window->HideAll();
    });
    menu->Popup(Form->Left() + 20, Form->Top() + 60);
    EXPECT_FALSE(guard.Fired());
  }
  ASSERT_TRUE(click.Ran());
  ASSERT_TRUE(sent);
  ASSERT_TRUE(PumpUntil([&marker] { return marker.Seen() >= 2; }));
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_EQ(log.Ups, 0);
  EXPECT_EQ(log.ContextPopups, 0);
  // With no menu open, the form's right click is its own.
  TKeyInputMarker second;
  std::vector<INPUT> inputs = RightClickThenMarker();
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  ASSERT_TRUE(PumpUntil([&second] { return second.Seen() >= 2; }));
  EXPECT_EQ(log.Ups, 1);
  EXPECT_EQ(log.ContextPopups, 1);
}

}  // namespace

// A close-up handler that raises: the exception reaches the caller, and the
// menu is closed all the same, so it opens again next time.
TEST_F(TDropDownMenuTest, AnOnCloseUpThatRaisesStillLeavesTheMenuClosedAndAbleToOpen) {
  AddMenuButton(dsTop);
  struct TRaiser : TObject {
    void CloseUp(TObject*) { throw Exception(L"close-up failed"); }
  } raiser;
  menu->OnCloseUp = TNotifyEvent::Bind<&TRaiser::CloseUp>(&raiser);
  ASSERT_NE(nullptr, ShowPopup(menu, Form->Left() + 20, Form->Top() + 60));
  EXPECT_THROW(MenuWindow()->Hide(), Exception);
  EXPECT_EQ(nullptr, MenuWindow());
  EXPECT_FALSE(menu->IsPopupVisible());
  menu->OnCloseUp = TNotifyEvent();
  TdxBarSubMenuControl* window = ShowPopup(menu, Form->Left() + 20, Form->Top() + 60);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(menu->IsPopupVisible());
  EXPECT_TRUE(IsWindowVisible(window->WindowHandle()));
  window->Hide();
  PumpQueuedMessages();
}
