// Real keys through the keyboard hook: which manager a key reaches from an
// MDI child or from another form, and the keys the bars must leave alone.
#include "tests/bars/model/dxBarFakeNavigation.h"
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"

#include "platform/gui/ActnList.h"
#include "platform/gui/ExtCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A form that records the key messages that reach its window, that is the
// keys the bars did not swallow.
class TKeyLogForm : public TBarTestForm {
  DECLARE_CLASS(TKeyLogForm, TBarTestForm)
  explicit TKeyLogForm(TComponent* AOwner) : TBarTestForm(AOwner) {}
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) Downs.push_back(static_cast<Word>(Message.WParam));
    if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_KEYMENU) ++KeyMenus;
    TBarTestForm::WndProc(Message);
  }
  std::vector<Word> Downs;
  // The system's menu key: a lone Alt's release, as the window's default handling takes it.
  int KeyMenus = 0;
};

// A thread keyboard hook set after the bars' one, so it sees every key first:
// the end marker is seen even while the bars swallow every key.
struct TKeyboardMarker {
  TKeyboardMarker() {
    Self() = this;
    hook = SetWindowsHookExW(WH_KEYBOARD, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TKeyboardMarker() {
    UnhookWindowsHookEx(hook);
    Self() = nullptr;
  }
  static TKeyboardMarker*& Self() {
    static TKeyboardMarker* self = nullptr;
    return self;
  }
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == VK_F13 && Self()) ++Self()->Markers;
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK hook = nullptr;
  int Markers = 0;
};

// Sends the keys and the marker after them, and waits until the marker went up.
void SendKeysThroughHook(TKeyboardMarker& AMarker, const std::vector<std::pair<WORD, bool>>& AKeys) {
  std::vector<INPUT> inputs = KeysThenMarker(AKeys);
  AMarker.Markers = 0;
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  ASSERT_TRUE(PumpMessagesUntil([&] { return AMarker.Markers >= 2; }));
}

void ActivateAndFocus(HWND AActive, HWND AFocus) {
  SetForegroundWindow(AActive);
  SetActiveWindow(AActive);
  ::SetFocus(AFocus);
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == AActive && GetFocus() == AFocus; }));
}

// A button on a visible toolbar of the manager; its clicks count on ACounter.
TdxBarButton* AddShortCutButton(TdxBarManager* AManager, TShortCut AShortCut, TBarTestForm* ACounter) {
  TdxBarButton* button = AManager->AddButton();
  button->SetShortCut(AShortCut);
  button->OnClick = TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(ACounter);
  TdxBar* bar = AManager->Bars()->Count() > 0 ? AManager->Bars()->Items(0) : AManager->AddToolBar();
  bar->ItemLinks()->Add(button);
  bar->SetVisible(true);
  return button;
}

// A caption button "&File" at the end of the manager's first toolbar, its
// click on AClick, with every link of the toolbar given a control and a place.
TdxBarButton* AddAcceleratedEntry(TdxBarManager* AManager, TNotifyEvent AClick) {
  TdxBar* bar = AManager->Bars()->Items(0);
  TdxBarButton* entry = AManager->AddButton();
  entry->SetCaption(L"&File");
  entry->SetPaintStyle(psCaption);
  entry->OnClick = AClick;
  bar->ItemLinks()->Add(entry);
  for (int i = 0; i < bar->ItemLinks()->Count(); ++i) {
    bar->ItemLinks()->Items(i)->CreateControl();
    bar->ItemLinks()->Items(i)->SetItemRect(Bounds(i * 25, 0, 25, 20));
  }
  return entry;
}

constexpr TShortCut kCtrlO = 0x4000 | 'O';
constexpr TShortCut kCtrlP = 0x4000 | 'P';

using TKeys = std::vector<std::pair<WORD, bool>>;
const TKeys kPressCtrlO = {{VK_CONTROL, false}, {'O', false}, {'O', true}, {VK_CONTROL, true}};
const TKeys kPressCtrlP = {{VK_CONTROL, false}, {'P', false}, {'P', true}, {VK_CONTROL, true}};

class dxBarKeyboardTest : public ::testing::Test {
 protected:
  TFakeNavigation navigation;
  TScopedHook<IdxBarNavigation*> seam{dxBarNavigation(), &navigation};
  TKeyboardMarker marker;
};

// With the focus in an MDI child, the child's shortcuts come first and the
// frame's main menu and toolbars still run theirs.
TEST_F(dxBarKeyboardTest, ShortCutsReachTheChildAndTheFrameFromAnMDIChild) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  TBarTestForm* created = nullptr;
  Application->CreateForm(TBarTestForm::StaticClass(), created);
  TObjectPtr<TBarTestForm> frame(created);
  frame->SetFormStyle(fsMDIForm);
  frame->SetBounds(40, 40, 500, 400);
  TdxBarManager* frameManager = Make<TdxBarManager>(frame.get());
  AddShortCutButton(frameManager, kCtrlO, frame.get());
  AddShortCutButton(frameManager, kCtrlP, frame.get());
  frame->Show();
  auto* child = Make<TBarTestForm>(Application);
  child->SetFormStyle(fsMDIChild);
  TdxBarManager* childManager = Make<TdxBarManager>(child);
  AddShortCutButton(childManager, kCtrlP, child);
  child->Show();
  ActivateAndFocus(frame->Handle(), child->Handle());

  SendKeysThroughHook(marker, kPressCtrlO);
  EXPECT_EQ(frame->ExitClicks, 1);
  SendKeysThroughHook(marker, kPressCtrlP);
  EXPECT_EQ(child->ExitClicks, 1);
  EXPECT_EQ(frame->ExitClicks, 1);
  TObject::Free(child);
}

// A key in a form without manager reaches the main form's manager only when
// that manager allows calls from other forms.
TEST_F(dxBarKeyboardTest, KeyInAnotherFormReachesTheMainFormWhenAllowed) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  TBarTestForm* created = nullptr;
  Application->CreateForm(TBarTestForm::StaticClass(), created);
  TObjectPtr<TBarTestForm> main(created);
  main->SetBounds(40, 40, 300, 200);
  TdxBarManager* manager = Make<TdxBarManager>(main.get());
  AddShortCutButton(manager, kCtrlO, main.get());
  main->Show();
  TObjectPtr<TBarTestForm> other(Make<TBarTestForm>(nullptr));
  other->SetBounds(380, 40, 200, 150);
  other->Show();
  for (bool allow : {false, true}) {
    manager->SetAllowCallFromAnotherForm(allow);
    main->ExitClicks = 0;
    ActivateAndFocus(other->Handle(), other->Handle());
    SendKeysThroughHook(marker, kPressCtrlO);
    EXPECT_EQ(main->ExitClicks, allow ? 1 : 0) << allow;
  }
}

// An edit of a bar hands on the release of an Alt pressed alone inside it:
// the menu key counts only when the edit marked it pending.
TEST_F(dxBarKeyboardTest, AltReleaseHandedOnByAnEditEntersMenuModeWhenPending) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  TdxBarManager* manager = Make<TdxBarManager>(form.get());
  form->Show();
  ActivateAndFocus(form->Handle(), form->Handle());
  constexpr LPARAM kAltUp = static_cast<LPARAM>(0x80000001u);
  EXPECT_EQ(dxBarCallKeyboardHookDirectly(VK_MENU, kAltUp), 0);
  EXPECT_EQ(navigation.Selected, nullptr);
  dxBarSetMenuKeyPending(true);
  EXPECT_EQ(dxBarCallKeyboardHookDirectly(VK_MENU, kAltUp), 1);
  EXPECT_EQ(navigation.Selected, manager);
  // Handled: the flag does not outlive the release.
  navigation.Selected = nullptr;
  EXPECT_EQ(dxBarCallKeyboardHookDirectly(VK_MENU, kAltUp), 0);
  EXPECT_EQ(navigation.Selected, nullptr);
}

TEST_F(dxBarKeyboardTest, DisabledAcceleratorsAndBlockedKeysAreLeftAlone) {
  TFakeToolbarWindows windows;
  {
    TObjectPtr<TKeyLogForm> form(Make<TKeyLogForm>(nullptr));
    form->SetBounds(60, 60, 300, 200);
    TdxBarManager* manager = Make<TdxBarManager>(form.get());
    TdxBarButton* shortCut = AddShortCutButton(manager, kCtrlO, form.get());
    TdxBarButton* entry =
        AddAcceleratedEntry(manager, TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get()));
    (void)shortCut;
    form->Show();
    ActivateAndFocus(form->Handle(), form->Handle());
    const TKeys altF = {{VK_MENU, false}, {'F', false}, {'F', true}, {VK_MENU, true}};

    // Enabled, the accelerator runs the item and the form never sees the letter.
    SendKeysThroughHook(marker, altF);
    EXPECT_EQ(form->ExitClicks, 1);
    EXPECT_EQ(std::count(form->Downs.begin(), form->Downs.end(), Word('F')), 0);
    // Disabled, the letter goes on to the form as the system key it is.
    entry->SetEnabled(false);
    form->Downs.clear();
    SendKeysThroughHook(marker, altF);
    EXPECT_EQ(form->ExitClicks, 1);
    EXPECT_EQ(std::count(form->Downs.begin(), form->Downs.end(), Word('F')), 1);

    // While a caption button is held, no key reaches the bars or the form.
    dxBarSetKeysBlocked(true);
    form->Downs.clear();
    SendKeysThroughHook(marker, kPressCtrlO);
    dxBarSetKeysBlocked(false);
    EXPECT_EQ(form->ExitClicks, 1);
    EXPECT_TRUE(form->Downs.empty());
    SendKeysThroughHook(marker, kPressCtrlO);
    EXPECT_EQ(form->ExitClicks, 2);
  }
}

// A handler that runs the message loop (a progress shown while it works):
// the loop must not hand the handler's own key to the bars again, which
// would run the command once more from inside itself, nested as deep as the
// system lets hooks go.
TEST_F(dxBarKeyboardTest, AHandlerThatRunsTheMessageLoopRunsOnceForItsKey) {
  TFakeToolbarWindows windows;
  struct TPumpingHandler : TObject {
    int Calls = 0, Depth = 0, Deepest = 0;
    void Click(TObject*) {
      ++Calls;
      Deepest = std::max(Deepest, ++Depth);
      Application->ProcessMessages();
      --Depth;
    }
  };
  {
    TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
    form->SetBounds(60, 60, 300, 200);
    TdxBarManager* manager = Make<TdxBarManager>(form.get());
    TPumpingHandler handler;
    TdxBarButton* shortCut = AddShortCutButton(manager, kCtrlO, form.get());
    shortCut->OnClick = TNotifyEvent::Bind<&TPumpingHandler::Click>(&handler);
    AddAcceleratedEntry(manager, TNotifyEvent::Bind<&TPumpingHandler::Click>(&handler));
    form->Show();
    ActivateAndFocus(form->Handle(), form->Handle());
    const struct {
      const char* what;
      TKeys keys;
    } cases[] = {{"shortcut", kPressCtrlO},
                 {"accelerator", {{VK_MENU, false}, {'F', false}, {'F', true}, {VK_MENU, true}}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      handler.Calls = handler.Deepest = 0;
      SendKeysThroughHook(marker, c.keys);
      EXPECT_EQ(handler.Calls, 1);
      EXPECT_EQ(handler.Deepest, 1);
    }
  }
}

// A command run for a key while Alt is held (an accelerator, an Alt shortcut)
// took the key the window never saw: the window would take Alt's release for
// a lone Alt and start the window menu's loop, which eats the next keys. The
// release is the bars' too, whichever of the two keys goes up first.
TEST_F(dxBarKeyboardTest, AltReleasedAfterACommandItRanIsNoMenuKey) {
  TFakeToolbarWindows windows;
  {
    TObjectPtr<TKeyLogForm> form(Make<TKeyLogForm>(nullptr));
    form->SetBounds(60, 60, 300, 200);
    TdxBarManager* manager = Make<TdxBarManager>(form.get());
    AddShortCutButton(manager, static_cast<TShortCut>(0x8000 | 'P'), form.get());
    AddAcceleratedEntry(manager, TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get()));
    form->Show();
    ActivateAndFocus(form->Handle(), form->Handle());
    const struct {
      const char* what;
      TKeys keys;
    } cases[] = {
        {"accelerator, Alt up last", {{VK_MENU, false}, {'F', false}, {'F', true}, {VK_MENU, true}}},
        {"accelerator, Alt up first", {{VK_MENU, false}, {'F', false}, {VK_MENU, true}, {'F', true}}},
        {"Alt shortcut, Alt up first", {{VK_MENU, false}, {'P', false}, {VK_MENU, true}, {'P', true}}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      form->ExitClicks = form->KeyMenus = 0;
      SendKeysThroughHook(marker, c.keys);
      EXPECT_EQ(form->ExitClicks, 1);
      EXPECT_EQ(form->KeyMenus, 0);
    }
    // Alt alone afterwards is the menu key again.
    navigation.Selected = nullptr;
    SendKeysThroughHook(marker, {{VK_MENU, false}, {VK_MENU, true}});
    EXPECT_EQ(navigation.Selected, manager);
  }
}

// An action's update handler, asked during the search for a shortcut's item,
// frees a panel that carries a manager of its own: the search goes on past
// it, and Alt's accelerators are not looked for in the manager that went.
TEST_F(dxBarKeyboardTest, AShortCutSearchSurvivesAManagerFreedOnTheWay) {
  struct TPanelFreer : TObject {
    TPanel* Panel = nullptr;
    void Update(TObject*) { TObject::Free(std::exchange(Panel, nullptr)); }
  };
  const struct {
    const char* what;
    bool focusPanel;
    TKeys keys;
  } cases[] = {
      {"form's manager first, Ctrl+Q", false, {{VK_CONTROL, false}, {'Q', false}, {'Q', true}, {VK_CONTROL, true}}},
      {"panel's manager first, Alt+Q", true, {{VK_MENU, false}, {'Q', false}, {'Q', true}, {VK_MENU, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TObjectPtr<TKeyLogForm> form(Make<TKeyLogForm>(nullptr));
    form->SetBounds(60, 60, 300, 200);
    TdxBarManager* manager = Make<TdxBarManager>(form.get());
    TPanelFreer freer;
    freer.Panel = Make<TPanel>(form.get());
    freer.Panel->SetParent(form.get());
    freer.Panel->SetBounds(10, 60, 200, 80);
    TdxBarManager* panelManager = Make<TdxBarManager>(freer.Panel);
    AddShortCutButton(panelManager, kCtrlP, form.get());
    auto* action = Make<TAction>(form.get());
    action->SetActionList(Make<TActionList>(form.get()));
    action->OnUpdate = TNotifyEvent::Bind<&TPanelFreer::Update>(&freer);
    AddShortCutButton(manager, kCtrlP, form.get())->SetAction(action);
    form->Show();
    ActivateAndFocus(form->Handle(), c.focusPanel ? freer.Panel->Handle() : form->Handle());
    TFreedMemoryKept kept;
    SendKeysThroughHook(marker, c.keys);
    EXPECT_EQ(freer.Panel, nullptr);
    EXPECT_EQ(form->ExitClicks, 0);
  }
}

}  // namespace

IMPLEMENT_CLASS(TKeyLogForm, TBarTestForm, nullptr)
