// Handlers that free a form or a menu while the window server's own loop runs
// on it: a menu's (opened by Alt+F or a right click) or a window's size loop
// (its edge dragged). The system goes on with the window and the menus it
// began with, so these outlive the freed objects until the loop has ended:
// the objects read as gone at once, their windows and menus go afterwards.
// Input by SendInput through the real loops, freed blocks unreadable.
#include "tests/platform/gui/FormsTestSupport.h"

#include "platform/gui/ActnList.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"

#include <functional>

namespace {

// Frees on its first call and notes what the window server still had then.
struct TLoopFreeingHandler : TObject {
  std::function<void()> Act;
  int Calls = 0;
  void Notify(TObject*) {
    if (++Calls == 1 && Act) Act();
  }
};

class FreeingSystemLoopsTest : public FormsFixture {
 public:
  TForm* form = nullptr;
  TForm* backdrop = nullptr;   // takes the activation once the form is gone

  void SetUp() override {
    FormsFixture::SetUp();
    backdrop = Make<TForm>(nullptr, 0);
    backdrop->SetPosition(poDesigned);
    backdrop->SetBounds(20, 20, 500, 400);
    backdrop->Show();
  }
  void TearDown() override {
    TObject::Free(backdrop);
    FormsFixture::TearDown();
  }
  void MakeForm() {
    form = Make<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 420, 320);
    form->HandleNeeded();
  }
  void ShowInFront() {
    form->Show();
    SetForegroundWindow(form->Handle());
    PumpUntil([this] {
      if (GetForegroundWindow() != form->Handle()) SetForegroundWindow(form->Handle());
      return GetForegroundWindow() == form->Handle();
    });
    PumpPending();
  }
  // "&File" with two entries, each with an action whose update runs AUpdate.
  TMenuItem* FileMenu(TMenu* AMenu, TLoopFreeingHandler& AUpdate) {
    auto* top = Make<TMenuItem>(AMenu);
    top->SetCaption(L"&File");
    AMenu->Items()->Add(top);
    auto* list = Make<TActionList>(form);
    for (const Char* caption : {L"One", L"Two"}) {
      auto* action = Make<TAction>(form);
      action->SetActionList(list);
      action->SetCaption(caption);
      action->OnUpdate = TNotifyEvent::Bind<&TLoopFreeingHandler::Notify>(&AUpdate);
      auto* item = Make<TMenuItem>(AMenu);
      item->SetAction(action);
      top->Add(item);
    }
    return top;
  }
  static void AppLoop() {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
};

// Alt+F opens File, whose opening asks its entries' actions to update them
// (or clicks File); the handler frees the form, or only its menu. Several
// rounds: the system's heap, once corrupted, fails at a later step.
TEST_F(FreeingSystemLoopsTest, AMenuLoopsHandlerThatFreesTheFormOrItsMenuLeavesTheSystemAWholeMenu) {
  enum TWhat { FormInUpdate, FormInClick, MenuInUpdate };
  for (TWhat what : {FormInUpdate, FormInClick, MenuInUpdate})
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << "case " << what << ", round " << round);
      THeapGuard heap;
      MakeForm();
      auto* edit = Make<TEdit>(form);
      edit->SetParent(form);
      auto* menu = Make<TMainMenu>(form);
      TLoopFreeingHandler freeing;
      TLoopFreeingHandler idle;
      TMenuItem* top = FileMenu(menu, what == FormInClick ? idle : freeing);
      if (what == FormInClick) top->OnClick = TNotifyEvent::Bind<&TLoopFreeingHandler::Notify>(&freeing);
      form->SetMenu(menu);
      ShowInFront();
      edit->SetFocus();
      PumpPending();
      freeing.Calls = 0;   // the idle updates so far
      const HWND window = form->Handle();
      const HMENU bar = menu->Handle(), sub = top->Handle();
      TObject* victim = what == MenuInUpdate ? static_cast<TObject*>(menu) : form;
      TObjectWatch alive(victim);
      bool keptInLoop = false;
      freeing.Act = [&] {
        TObject::Free(victim);
        keptInLoop = !alive.Alive() && IsMenu(bar) && IsMenu(sub) && IsWindow(window);
      };
      // Two Escapes close the menu the system still shows when only the menu object went.
      EXPECT_TRUE(PressKeys({{VK_MENU, false}, {'F', false}, {'F', true}, {VK_MENU, true}, {VK_ESCAPE, false},
                             {VK_ESCAPE, true}},
                            true, AppLoop));
      EXPECT_EQ(freeing.Calls, 1);
      EXPECT_TRUE(keptInLoop) << "the object goes at once, its window and menus stay for the loop";
      PumpPending();
      EXPECT_FALSE(IsMenu(sub)) << "the menus go after the loop";
      EXPECT_EQ(IsWindow(window) != FALSE, what == MenuInUpdate);
      if (what == MenuInUpdate) {
        EXPECT_EQ(form->Menu(), nullptr);
        TObject::Free(form);
      }
    }
}

// A right click opens a popup menu whose entries' actions update them as it
// opens; the update frees the popup menu or the form that owns it.
TEST_F(FreeingSystemLoopsTest, APopupMenusUpdateThatFreesTheMenuOrItsFormEndsTheMenu) {
  for (bool freeForm : {false, true})
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << (freeForm ? "form" : "menu") << ", round " << round);
      THeapGuard heap;
      MakeForm();
      auto* panel = Make<TPanel>(form);
      panel->SetParent(form);
      panel->SetBounds(10, 10, 150, 100);
      auto* popup = Make<TPopupMenu>(form);
      TLoopFreeingHandler freeing;
      auto* list = Make<TActionList>(form);
      auto* action = Make<TAction>(form);
      action->SetActionList(list);
      action->SetCaption(L"Entry");
      action->OnUpdate = TNotifyEvent::Bind<&TLoopFreeingHandler::Notify>(&freeing);
      auto* item = Make<TMenuItem>(popup);
      item->SetAction(action);
      popup->Items()->Add(item);
      panel->SetPopupMenu(popup);
      ShowInFront();
      PumpPending();
      freeing.Calls = 0;
      const HMENU handle = popup->Handle();
      TObject* victim = freeForm ? static_cast<TObject*>(form) : popup;
      TObjectWatch alive(victim);
      bool keptInLoop = false;
      freeing.Act = [&] {
        TObject::Free(victim);
        keptInLoop = !alive.Alive() && IsMenu(handle);
      };
      const TPoint at = panel->ClientToScreen({40, 40});
      EXPECT_TRUE(SendMouseClick({at.X, at.Y}, true, false, AppLoop));
      PressKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}}, false, AppLoop);
      EXPECT_EQ(freeing.Calls, 1);
      EXPECT_TRUE(keptInLoop);
      PumpPending();
      EXPECT_FALSE(IsMenu(handle));
      if (!freeForm) TObject::Free(form);
    }
}

// The user drags the form's right edge; its OnResize frees it. The size loop
// ends with the button's release, and the window goes after it.
TEST_F(FreeingSystemLoopsTest, AResizeHandlerThatFreesTheFormInItsSizeLoopLetsTheLoopEnd) {
  THeapGuard heap;
  MakeForm();
  form->SetBorderStyle(bsSizeable);
  Make<TEdit>(form)->SetParent(form);
  ShowInFront();
  TLoopFreeingHandler freeing;
  const HWND window = form->Handle();
  TObjectWatch alive(form);
  bool keptInLoop = false;
  freeing.Act = [&] {
    TObject::Free(form);
    keptInLoop = !alive.Alive() && IsWindow(window) && !IsWindowVisible(window);
  };
  form->OnResize = TNotifyEvent::Bind<&TLoopFreeingHandler::Notify>(&freeing);
  RECT r;
  GetWindowRect(window, &r);
  const int x = r.right - 2, y = (r.top + r.bottom) / 2;
  ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTRIGHT);
  EXPECT_TRUE(SendMouseInput({{x, y, 0},
                              {x, y, MOUSEEVENTF_LEFTDOWN},
                              {x + 10, y, 0},
                              {x + 30, y, 0},
                              {x + 30, y, MOUSEEVENTF_LEFTUP}},
                             AppLoop));
  EXPECT_EQ(freeing.Calls, 1);
  EXPECT_TRUE(keptInLoop);
  PumpPending();
  EXPECT_FALSE(IsWindow(window));
  form = nullptr;
}

}  // namespace
