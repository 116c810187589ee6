// Handlers of the platform's forms, menus and standard controls that free
// their sender, its form or the control the event is about, reached by the
// input a user gives (SendInput, through the application's loop) and with
// freed blocks unreadable: the step after the handler touches nothing freed.
#include "tests/platform/gui/FormsTestSupport.h"

#include "platform/gui/ActnList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One handler of every signature used here; it runs Act on its first call.
struct TFreeingHandler : TObject {
  std::function<void(TObject* Sender)> Act;
  int Calls = 0;
  bool Answer = true;   // CanClose
  void Fire(TObject* Sender) {
    if (++Calls == 1 && Act) Act(Sender);
  }
  void Notify(TObject* Sender) { Fire(Sender); }
  void CloseQuery(TObject* Sender, bool& CanClose) {
    Fire(Sender);
    CanClose = Answer;
  }
  void ShortCut(TWMKey&, bool&) { Fire(nullptr); }
  void KeyPress(TObject* Sender, Char&) { Fire(Sender); }
  void Changing(TObject* Sender, bool&) { Fire(Sender); }
  void TreeChanged(TObject* Sender, TTreeNode*) { Fire(Sender); }
  void ShowHint(String&, bool& CanShow, THintInfo& Info) {
    Fire(Info.HintControl);
    CanShow = true;
  }
  void DragOver(TObject* Sender, TObject*, int, int, TDragState State, bool& Accept) {
    Accept = true;
    if (State == dsDragLeave) Fire(Sender);
  }
  void DragDrop(TObject*, TObject*, int, int) { ++Calls; }
  void MeasureItem(TWinControl* Control, int, int& Height) {
    Height = 16;
    Fire(Control);
  }
};

class FreeingHandlersTest : public FormsFixture {
 public:
  TForm* form = nullptr;
  // A form behind the one under test: it takes the activation, and the keys
  // that follow, once the tested form is gone.
  TForm* backdrop = nullptr;

  void SetUp() override {
    FormsFixture::SetUp();
    backdrop = Make<TForm>(nullptr, 0);
    backdrop->SetPosition(poDesigned);
    backdrop->SetBounds(20, 20, 500, 400);
    backdrop->Show();
  }
  void TearDown() override {
    Application->OnShowHint = TShowHintEvent();
    if (Screen) Screen->OnActiveControlChange = nullptr;
    TObject::Free(backdrop);
    FormsFixture::TearDown();
  }
  void MakeForm() {
    form = Make<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 420, 320);
    form->HandleNeeded();
  }
  template <class T>
  T* Place(TWinControl* AParent, int ALeft, int ATop, int AWidth, int AHeight) {
    T* c = Make<T>(form);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c;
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
  static POINT Center(TControl* AControl) {
    const TPoint p = AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
    return {p.X, p.Y};
  }
  static void AppLoop() {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  void FreeFormIfAlive(const TObjectWatch& AAlive) {
    if (AAlive.Alive()) TObject::Free(form);
    form = nullptr;
  }
};

// The modal loop and the steps around it: each handler frees the form; the
// form is closed by a click on a button whose ModalResult ends the loop.
TEST_F(FreeingHandlersTest, AModalFormFreedByItsOwnHandlerEndsItsLoop) {
  enum TWho { Show, Activate, Deactivate, CloseQueryRefuses, CloseQueryAgrees };
  for (TWho who : {Show, Activate, Deactivate, CloseQueryRefuses, CloseQueryAgrees}) {
    SCOPED_TRACE(static_cast<int>(who));
    THeapGuard heap;
    TLoopGuard loop;
    MakeForm();
    auto* ok = Place<TButton>(form, 20, 20, 100, 30);
    ok->SetModalResult(mrOk);
    TFreeingHandler freeing;
    freeing.Act = [](TObject* Sender) { TObject::Free(Sender); };
    freeing.Answer = who == CloseQueryAgrees;
    TFreeingHandler clicker;
    clicker.Act = [ok](TObject*) {
      std::vector<INPUT> in = ClickInputs(Center(ok));
      SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
    };
    form->OnActivate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(who == Activate ? &freeing : &clicker);
    if (who == Show) form->OnShow = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    if (who == Deactivate) form->OnDeactivate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    if (who == CloseQueryRefuses || who == CloseQueryAgrees)
      form->OnCloseQuery = TCloseQueryEvent::Bind<&TFreeingHandler::CloseQuery>(&freeing);
    TObjectWatch alive(form);
    // Closed with its button before OnDeactivate freed it: the answer stands.
    EXPECT_EQ(form->ShowModal(), who == Deactivate ? mrOk : mrCancel);
    EXPECT_EQ(freeing.Calls, 1);
    EXPECT_FALSE(alive.Alive());
    EXPECT_FALSE(loop.Fired());
  }
}

// A modal form disables the application's other windows before it shows:
// told so (WM_ENABLE), a window's own code frees the form, which is then
// never shown and answers as closed, or frees itself, and the form runs on.
TEST_F(FreeingHandlersTest, AModalFormFreedAsTheOtherWindowsAreDisabledIsNeverShown) {
  for (bool freeModal : {true, false}) {
    SCOPED_TRACE(freeModal ? "the modal form freed" : "the disabled window freed");
    THeapGuard heap;
    TLoopGuard loop;
    MakeForm();
    TFreeingHandler closer;
    closer.Act = [this](TObject*) { PostMessageW(form->Handle(), WM_CLOSE, 0, 0); };
    form->OnActivate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&closer);
    TFreeOnDisable hook;
    hook.Window = backdrop;
    hook.Victim = freeModal ? static_cast<TObject*>(form) : backdrop;
    backdrop->WindowProc = TWndMethod::Bind<&TFreeOnDisable::Proc>(&hook);
    TObjectWatch formAlive(form), backdropAlive(backdrop);
    const long faults = FaultsRaised();
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EXPECT_EQ(hook.Victim, nullptr);
    EXPECT_NE(formAlive.Alive(), freeModal);
    EXPECT_EQ(closer.Calls, freeModal ? 0 : 1);
    EXPECT_FALSE(loop.Fired());
    if (backdropAlive.Alive()) {
      EXPECT_TRUE(IsWindowEnabled(backdrop->Handle()));
      backdrop->WindowProc = TWndMethod::Bind<&TForm::WndProc>(backdrop);
    } else {
      backdrop = Make<TForm>(nullptr, 0);   // freed by the fixture
    }
    FreeFormIfAlive(formAlive);
  }
}

// The frame asks its MDI children first; one of them frees the frame.
TEST_F(FreeingHandlersTest, AnMDIChildThatFreesItsFrameWhenAskedToCloseEndsTheQuestion) {
  THeapGuard heap;
  TForm* frame = nullptr;
  Application->CreateForm(TForm::StaticClass(), frame);
  frame->SetFormStyle(fsMDIForm);
  frame->Show();
  for (int i = 0; i < 2; ++i) {
    auto* child = Make<TForm>(frame, 0);
    child->SetFormStyle(fsMDIChild);
    child->Show();
  }
  TFreeingHandler freeing;
  freeing.Act = [frame](TObject*) { TObject::Free(frame); };
  frame->MDIChildren(0)->OnCloseQuery = TCloseQueryEvent::Bind<&TFreeingHandler::CloseQuery>(&freeing);
  TObjectWatch alive(frame);
  EXPECT_EQ(SendMessageW(frame->Handle(), WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freeing.Calls, 1);
}

// Keys from the keyboard: a shortcut, typing into a list, the accelerators of a check box and a tab, Ctrl+Tab between
// pages; each one's handler frees the object it names.
TEST_F(FreeingHandlersTest, AKeysHandlerThatFreesItsFormOrControlEndsTheKey) {
  using TKeys = std::vector<std::pair<WORD, bool>>;
  const TKeys ctrlK{{VK_CONTROL, false}, {'K', false}, {'K', true}, {VK_CONTROL, true}};
  const TKeys ctrlTab{{VK_CONTROL, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_CONTROL, true}};
  const auto alt = [](WORD AKey) {
    return TKeys{{VK_MENU, false}, {AKey, false}, {AKey, true}, {VK_MENU, true}};
  };
  struct TCase {
    const char* Name;
    TKeys Keys;
    // Builds the case on the form; gives the object the handler frees.
    std::function<TObject*(FreeingHandlersTest&, TFreeingHandler&, TEdit*)> Build;
  };
  const auto menuWithAction = [](FreeingHandlersTest& t, TFreeingHandler& h) {
    auto* menu = Make<TMainMenu>(t.form);
    auto* top = Make<TMenuItem>(menu);
    top->SetCaption(L"&File");
    menu->Items()->Add(top);
    auto* list = Make<TActionList>(t.form);
    auto* action = Make<TAction>(t.form);
    action->SetActionList(list);
    action->SetCaption(L"Go");
    action->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    auto* item = Make<TMenuItem>(menu);
    item->SetAction(action);
    top->Add(item);
    t.form->SetMenu(menu);
    action->OnUpdate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&h);
  };
  const auto pages = [](FreeingHandlersTest& t, TFreeingHandler& h, TEdit* AEdit, bool AChanging) -> TObject* {
    auto* control = t.Place<TPageControl>(t.form, 10, 60, 300, 200);
    TTabSheet* sheets[2];
    for (int i = 0; i < 2; ++i) {
      sheets[i] = Make<TTabSheet>(t.form);
      sheets[i]->SetPageControl(control);
      sheets[i]->SetCaption(i ? L"&Second" : L"First");
    }
    control->SetActivePageIndex(0);
    AEdit->SetParent(sheets[0]);
    if (AChanging)
      control->OnChanging = TTabChangingEvent::Bind<&TFreeingHandler::Changing>(&h);
    else
      sheets[1]->OnShow = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&h);
    return control;
  };
  const std::vector<TCase> cases{
      {"the form's OnShortCut", ctrlK,
       [](FreeingHandlersTest& t, TFreeingHandler& h, TEdit*) -> TObject* {
         t.form->OnShortCut = TShortCutEvent::Bind<&TFreeingHandler::ShortCut>(&h);
         return t.form;
       }},
      {"a menu shortcut's action update", ctrlK,
       [&](FreeingHandlersTest& t, TFreeingHandler& h, TEdit*) -> TObject* {
         menuWithAction(t, h);
         return t.form;
       }},
      {"a list box's OnKeyPress", {{'B', false}, {'B', true}},
       [](FreeingHandlersTest& t, TFreeingHandler& h, TEdit*) -> TObject* {
         auto* list = t.Place<TListBox>(t.form, 10, 60, 120, 100);
         for (const Char* s : {L"alpha", L"beta"}) list->Items()->Add(s);
         list->OnKeyPress = TKeyPressEvent::Bind<&TFreeingHandler::KeyPress>(&h);
         return list;   // focused below instead of the edit
       }},
      {"a check box's OnEnter on its accelerator", alt('W'),
       [](FreeingHandlersTest& t, TFreeingHandler& h, TEdit*) -> TObject* {
         auto* check = t.Place<TCheckBox>(t.form, 10, 60, 120, 24);
         check->SetCaption(L"&Wide");
         check->OnEnter = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&h);
         return check;
       }},
      {"a page's OnShow on Ctrl+Tab", ctrlTab,
       [&](FreeingHandlersTest& t, TFreeingHandler& h, TEdit* AEdit) { return pages(t, h, AEdit, false); }},
      {"a page's OnShow on a tab's accelerator", alt('S'),
       [&](FreeingHandlersTest& t, TFreeingHandler& h, TEdit* AEdit) { return pages(t, h, AEdit, false); }},
      {"OnChanging on Ctrl+Tab", ctrlTab,
       [&](FreeingHandlersTest& t, TFreeingHandler& h, TEdit* AEdit) { return pages(t, h, AEdit, true); }},
      {"OnChanging on a tab's accelerator", alt('S'),
       [&](FreeingHandlersTest& t, TFreeingHandler& h, TEdit* AEdit) { return pages(t, h, AEdit, true); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard heap;
    MakeForm();
    auto* edit = Place<TEdit>(form, 10, 10, 120, 24);
    TFreeingHandler freeing;
    TObject* victim = c.Build(*this, freeing, edit);
    freeing.Act = [victim](TObject*) { TObject::Free(victim); };
    ShowInFront();
    if (auto* list = dynamic_cast<TListBox*>(victim))
      list->SetFocus();
    else
      edit->SetFocus();
    PumpPending();
    freeing.Calls = 0;   // the idle updates of the actions so far
    TObjectWatch formAlive(form);
    TObjectWatch alive(victim);
    EXPECT_TRUE(PressKeys(c.Keys, false, AppLoop));
    if (formAlive.Alive()) PressKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}}, false, AppLoop);
    EXPECT_FALSE(alive.Alive());
    EXPECT_GE(freeing.Calls, 1);
    FreeFormIfAlive(formAlive);
  }
}

// Focus moved by Tab: the screen's handler of the new active control frees
// the form or that control; the focus message ends with it.
TEST_F(FreeingHandlersTest, TheScreensActiveControlHandlerThatFreesTheFormOrTheControlEndsTheFocusChange) {
  for (bool freeForm : {true, false}) {
    SCOPED_TRACE(freeForm ? "form" : "control");
    THeapGuard heap;
    MakeForm();
    auto* first = Place<TEdit>(form, 10, 10, 120, 24);
    auto* next = Place<TEdit>(form, 10, 40, 120, 24);
    ShowInFront();
    first->SetFocus();
    PumpPending();
    TFreeingHandler freeing;
    TObject* victim = freeForm ? static_cast<TObject*>(form) : next;
    freeing.Act = [victim](TObject*) { TObject::Free(victim); };
    Screen->OnActiveControlChange = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    TObjectWatch formAlive(form);
    TObjectWatch alive(victim);
    const long faults = FaultsRaised();
    EXPECT_TRUE(PressKeys({{VK_TAB, false}, {VK_TAB, true}}, false, AppLoop));
    Screen->OnActiveControlChange = nullptr;
    EXPECT_FALSE(alive.Alive());
    EXPECT_GE(freeing.Calls, 1);   // again as the focus settles elsewhere
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    FreeFormIfAlive(formAlive);
  }
}

// The application's loop, idle, asks the actions of the forms' controls and
// menu entries to update them; an update frees what it updates, what holds
// it, the form or a later sibling, and the walk goes on with what is left.
TEST_F(FreeingHandlersTest, AnIdleActionUpdateThatFreesWhatItUpdatesEndsTheWalkThere) {
  enum TWho { Button, Panel, Form, LaterSibling, Entry, ParentEntry, Menu };
  for (TWho who : {Button, Panel, Form, LaterSibling, Entry, ParentEntry, Menu}) {
    SCOPED_TRACE(static_cast<int>(who));
    THeapGuard heap;
    TLoopGuard loop;
    MakeForm();
    auto* panel = Place<TPanel>(form, 10, 10, 300, 200);
    auto* button = Place<TButton>(panel, 10, 10, 80, 24);
    auto* sibling = Place<TButton>(panel, 10, 40, 80, 24);
    auto* menu = Make<TMainMenu>(form);
    auto* top = Make<TMenuItem>(menu);
    top->SetCaption(L"&File");
    menu->Items()->Add(top);
    auto* entry = Make<TMenuItem>(menu);
    top->Add(entry);
    form->SetMenu(menu);
    // An action of no list: only its client's link updates it.
    auto* action = Make<TAction>(form);
    action->SetCaption(L"Act");
    TFreeingHandler freeing;
    action->OnUpdate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    if (who <= LaterSibling)
      button->SetAction(action);
    else
      entry->SetAction(action);
    TObject* const victims[] = {button, panel, form, sibling, entry, top, menu};
    TObject* victim = victims[who];
    freeing.Act = [this, victim](TObject*) {
      TObject::Free(victim);
      PostMessageW(backdrop->Handle(), WM_NULL, 0, 0);   // wakes the loop's wait
    };
    ShowInFront();
    PumpPending();
    freeing.Calls = 0;
    TObjectWatch formAlive(form);
    TObjectWatch alive(victim);
    TObjectWatch siblingAlive(sibling);
    Application->HandleMessage();   // nothing queued: the loop idles
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(freeing.Calls, 1);
    EXPECT_FALSE(loop.Fired());
    if (who == Button) {
      EXPECT_TRUE(siblingAlive.Alive()) << "the walk went on to the next control";
    }
    FreeFormIfAlive(formAlive);
    PumpPending();
  }
}

// A system control's own code goes on with its window after the messages it
// sends: a list box adding an item asks its owner to measure it, and the
// measuring handler frees the list or the form. The item is added by a
// button's click.
TEST_F(FreeingHandlersTest, AHandlerThatFreesASystemControlWhileItsOwnCodeRunsLeavesItsWindowToTheEnd) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "form" : "list");
    THeapGuard heap;
    MakeForm();
    auto* list = Place<TListBox>(form, 10, 10, 150, 100);
    list->SetStyle(lbOwnerDrawVariable);
    list->Items()->Add(L"alpha");
    auto* add = Place<TButton>(form, 200, 10, 100, 30);
    TFreeingHandler adding;
    adding.Act = [list](TObject*) { list->Items()->Add(L"beta"); };
    add->OnClick = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&adding);
    ShowInFront();
    TFreeingHandler freeing;
    TObject* victim = freeForm ? static_cast<TObject*>(form) : list;
    freeing.Act = [victim](TObject*) { TObject::Free(victim); };
    list->OnMeasureItem = TMeasureItemEvent::Bind<&TFreeingHandler::MeasureItem>(&freeing);
    const HWND window = list->Handle();
    TObjectWatch formAlive(form);
    TObjectWatch alive(victim);
    EXPECT_TRUE(SendMouseClick(Center(add), false, false, AppLoop));
    EXPECT_EQ(adding.Calls, 1);
    EXPECT_FALSE(alive.Alive());
    EXPECT_FALSE(IsWindow(window)) << "gone once the list's own call returned";
    FreeFormIfAlive(formAlive);
  }
}

// A sub-menu about to open asks its entries' actions to update them, and an
// update handler frees the form with its menu. The message comes as the
// system's menu loop sends it: with the real loop, the window server here
// goes on with the destroyed menu inside its own loop, whatever the form does.
TEST_F(FreeingHandlersTest, AnEntrysActionUpdateThatFreesTheFormEndsTheSubMenusOpening) {
  THeapGuard heap;
  MakeForm();
  auto* menu = Make<TMainMenu>(form);
  auto* top = Make<TMenuItem>(menu);
  top->SetCaption(L"&File");
  menu->Items()->Add(top);
  auto* list = Make<TActionList>(form);
  TFreeingHandler freeing;
  TFreeingHandler clicked;
  top->OnClick = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&clicked);
  for (const Char* caption : {L"One", L"Two"}) {
    auto* action = Make<TAction>(form);
    action->SetActionList(list);
    action->SetCaption(caption);
    action->OnUpdate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    auto* item = Make<TMenuItem>(menu);
    item->SetAction(action);
    top->Add(item);
  }
  form->SetMenu(menu);
  TForm* victim = form;
  freeing.Act = [victim](TObject*) { TObject::Free(victim); };
  TObjectWatch alive(form);
  SendMessageW(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(top->Handle()), 0);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freeing.Calls, 1) << "the second entry's update is not asked of a freed menu";
  EXPECT_EQ(clicked.Calls, 0);
}

// The mouse: a right click whose menu's OnPopup frees the menu or its form, a
// click on a tree node whose OnChange frees the tree, a drop whose target's
// leave handler frees the target, a resting pointer whose hint handler frees
// the control.
TEST_F(FreeingHandlersTest, AMouseHandlerThatFreesItsFormOrControlEndsTheGesture) {
  {
    SCOPED_TRACE("popup");
    for (bool freeForm : {false, true}) {
      THeapGuard heap;
      MakeForm();
      auto* panel = Place<TPanel>(form, 10, 10, 120, 80);
      auto* menu = Make<TPopupMenu>(form);
      auto* item = Make<TMenuItem>(menu);
      item->SetCaption(L"Entry");
      menu->Items()->Add(item);
      panel->SetPopupMenu(menu);
      TFreeingHandler freeing;
      TObject* victim = freeForm ? static_cast<TObject*>(form) : menu;
      freeing.Act = [victim](TObject*) { TObject::Free(victim); };
      menu->OnPopup = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
      ShowInFront();
      TObjectWatch formAlive(form);
      TObjectWatch alive(victim);
      EXPECT_TRUE(SendMouseClick(Center(panel), true));
      EXPECT_FALSE(alive.Alive()) << freeForm;
      FreeFormIfAlive(formAlive);
    }
  }
  {
    SCOPED_TRACE("tree");
    THeapGuard heap;
    MakeForm();
    auto* tree = Place<TTreeView>(form, 10, 10, 200, 200);
    tree->SetSelected(tree->Items()->AddObject(nullptr, L"alpha", nullptr));
    tree->Items()->AddObject(nullptr, L"beta", nullptr);
    ShowInFront();
    TFreeingHandler freeing;
    freeing.Act = [](TObject* Sender) { TObject::Free(Sender); };
    tree->OnChange = TTVChangedEvent::Bind<&TFreeingHandler::TreeChanged>(&freeing);
    TObjectWatch alive(tree);
    const TRect r = tree->Items()->Item(1)->DisplayRect(true);
    const TPoint at = tree->ClientToScreen({r.Left + 3, (r.Top + r.Bottom) / 2});
    EXPECT_TRUE(SendMouseClick({at.X, at.Y}));
    EXPECT_FALSE(alive.Alive());
    TObject::Free(form);
  }
  {
    SCOPED_TRACE("drop");
    THeapGuard heap;
    MakeForm();
    auto* source = Place<TPanel>(form, 10, 10, 80, 60);
    auto* target = Place<TPanel>(form, 200, 10, 120, 120);
    source->SetDragMode(dmAutomatic);
    TFreeingHandler freeing;
    freeing.Act = [](TObject* Sender) { TObject::Free(Sender); };
    target->OnDragOver = TDragOverEvent::Bind<&TFreeingHandler::DragOver>(&freeing);
    TFreeingHandler dropped;
    target->OnDragDrop = TDragDropEvent::Bind<&TFreeingHandler::DragDrop>(&dropped);
    ShowInFront();
    TObjectWatch alive(target);
    const POINT a = Center(source), b = Center(target);
    EXPECT_TRUE(SendMouseInput({{a.x, a.y, 0},
                                {a.x, a.y, MOUSEEVENTF_LEFTDOWN},
                                {a.x + 30, a.y, 0},
                                {b.x, b.y, 0},
                                {b.x + 2, b.y, 0},
                                {b.x + 2, b.y, MOUSEEVENTF_LEFTUP}}));
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(dropped.Calls, 0) << "nothing is dropped on a freed target";
    EXPECT_EQ(DragObject(), nullptr);
    TObject::Free(form);
  }
  {
    SCOPED_TRACE("hint");
    THeapGuard heap;
    MakeForm();
    auto* panel = Place<TPanel>(form, 10, 10, 120, 80);
    panel->SetHint(L"tip");
    panel->SetShowHint(true);
    Application->SetShowHint(true);
    TFreeingHandler freeing;
    freeing.Act = [](TObject* Sender) { TObject::Free(Sender); };
    Application->OnShowHint = TShowHintEvent::Bind<&TFreeingHandler::ShowHint>(&freeing);
    ShowInFront();
    const POINT c = Center(panel);
    EXPECT_TRUE(SendMouseInput({{c.x, c.y, 0}, {c.x + 1, c.y, 0}}));
    TObjectWatch alive(panel);
    // The hint timer's tick, given at once (the application's timer 1).
    SendMessageW(Application->Handle(), WM_TIMER, 1, 0);
    PumpPending();
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(freeing.Calls, 1);
    TObject::Free(form);
  }
}

}  // namespace

// A click on a check box runs its action, which checks itself and tells its
// clients and its change handler: the handler may free the action or the
// form. The checking ends there; nothing of the action is touched after.
TEST_F(FreeingHandlersTest, AnActionFreedAsItIsCheckedEndsTheChecking) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the action freed");
    THeapGuard heap;
    MakeForm();
    auto* actions = Make<TActionList>(form);
    auto* action = Make<TAction>(form);
    action->SetActionList(actions);
    action->SetAutoCheck(true);
    action->SetCaption(L"Wide");
    auto* box = Place<TCheckBox>(form, 10, 10, 120, 24);
    box->SetAction(action);
    TFreeingHandler freeing;
    TObject* victim = freeForm ? static_cast<TObject*>(form) : action;
    freeing.Act = [victim](TObject*) { TObject::Free(victim); };
    action->OnChange = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    ShowInFront();
    TObjectWatch formAlive(form);
    TObjectWatch alive(victim);
    EXPECT_TRUE(SendMouseClick(Center(box)));
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(freeing.Calls, 1);
    FreeFormIfAlive(formAlive);
  }
}

// A memo's lines changed from code: each change of the text runs OnChange,
// which may free the memo (and its lines) or its form. A change of one step
// ends with the text written; one of several steps (the list's update
// bracket) is gathered and written once, as its last step, so the list never
// goes on over a freed memo.
TEST_F(FreeingHandlersTest, AMemosChangeHandlerThatFreesItOrItsFormEndsAChangeOfItsLines) {
  const std::pair<const char*, std::function<void(TStrings*)>> changes[] = {
      {"a line added", [](TStrings* L) { L->Add(L"three"); }},
      {"a line added with an object", [](TStrings* L) { L->AddObject(L"three", L); }},
      {"a line put", [](TStrings* L) { L->Put(0, L"first"); }},
      {"lines exchanged", [](TStrings* L) { L->Exchange(0, 1); }},
      {"a line moved", [](TStrings* L) { L->Move(0, 1); }},
      {"lines added from a list",
       [](TStrings* L) {
         Owned<TStringList> more(Make<TStringList>());
         more->Add(L"three");
         more->Add(L"four");
         L->AddStrings(more.get());
       }},
      {"lines assigned",
       [](TStrings* L) {
         Owned<TStringList> other(Make<TStringList>());
         other->Add(L"a");
         other->Add(L"b");
         L->Assign(other.get());
       }},
      {"comma text", [](TStrings* L) { L->SetCommaText(L"x,y,z"); }},
  };
  for (const auto& [name, change] : changes)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(name) + (freeForm ? ", form freed" : ""));
      THeapGuard heap;
      MakeForm();
      auto* memo = Place<TMemo>(form, 20, 20, 200, 100);
      ShowInFront();
      memo->Lines()->SetText(L"one\r\ntwo");
      PumpPending();
      TFreeingHandler handler;
      TObject* victim = freeForm ? static_cast<TObject*>(form) : memo;
      handler.Act = [victim](TObject*) { TObject::Free(victim); };
      memo->OnChange = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&handler);
      TObjectWatch alive(victim), formAlive(form);
      change(memo->Lines());
      PumpPending();
      EXPECT_EQ(handler.Calls, 1);
      EXPECT_FALSE(alive.Alive());
      FreeFormIfAlive(formAlive);
    }
}

namespace {
// A bordered panel whose frame's paint frees Victim.
class TFramePaintFreer : public TPanel {
 public:
  explicit TFramePaintFreer(TComponent* AOwner) : TPanel(AOwner) {}
  TObject* Victim = nullptr;
  void CreateParams(TCreateParams& Params) override {
    TPanel::CreateParams(Params);
    Params.Style |= WS_BORDER;
  }
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_NCPAINT && Victim) {
      TObjectWatch self(this);
      TObject::Free(std::exchange(Victim, nullptr));
      if (!self) return;
    }
    TPanel::WndProc(Message);
  }
};
}  // namespace

// A page shown again as it becomes the active one: the system paints its
// controls' frames before the showing returns, and a paint that frees the
// control, the page, the page control or the form ends the change there.
TEST_F(FreeingHandlersTest, AControlsPaintThatFreesItsPageAsThePageIsShownEndsTheChange) {
  enum TWho { Control, Page, PageControl, Form };
  for (TWho who : {Control, Page, PageControl, Form}) {
    SCOPED_TRACE(static_cast<int>(who));
    THeapGuard heap;
    MakeForm();
    auto* control = Place<TPageControl>(form, 10, 60, 300, 200);
    TTabSheet* sheets[2];
    for (int i = 0; i < 2; ++i) {
      sheets[i] = Make<TTabSheet>(form);
      sheets[i]->SetPageControl(control);
      sheets[i]->SetCaption(i ? L"Second" : L"First");
    }
    control->SetActivePageIndex(0);
    auto* child = Place<TFramePaintFreer>(sheets[1], 10, 10, 50, 50);
    ShowInFront();
    // The second page's window is made the first time it is shown; shown
    // again it only changes its state.
    control->SetActivePageIndex(1);
    PumpPending();
    control->SetActivePageIndex(0);
    PumpPending();
    TObject* const victims[] = {child, sheets[1], control, form};
    child->Victim = victims[who];
    TObjectWatch formAlive(form), alive(victims[who]);
    const long faults = FaultsRaised();
    control->SetActivePageIndex(1);
    EXPECT_FALSE(alive.Alive());
    PumpPending();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    if (who == Control) {
      EXPECT_EQ(control->ActivePage(), sheets[1]);
      EXPECT_TRUE(sheets[1]->Showing());
      EXPECT_FALSE(sheets[0]->Showing());
    }
    FreeFormIfAlive(formAlive);
  }
}

// The page control picks another active page as pages come, go or hide
// their tabs, or as a page is shown from code; the OnShow of the page it
// shows may free that page, the page control or the form, and nothing of
// what is gone is touched again.
TEST_F(FreeingHandlersTest, AnOnShowThatFreesThePageControlAsItPicksAnotherPageEndsThere) {
  enum TChange { FirstPageAdded, ActivePageRemoved, ActiveTabHidden, PageShown };
  enum TWho { Page, PageControl, Form };
  for (TChange change : {FirstPageAdded, ActivePageRemoved, ActiveTabHidden, PageShown})
    for (TWho who : {Page, PageControl, Form}) {
      SCOPED_TRACE(testing::Message() << "change " << change << ", frees " << who);
      THeapGuard heap;
      MakeForm();
      auto* control = Place<TPageControl>(form, 10, 60, 300, 200);
      ShowInFront();
      TTabSheet* sheets[2] = {Make<TTabSheet>(form), Make<TTabSheet>(form)};
      TTabSheet* shown = change == FirstPageAdded ? sheets[0] : sheets[1];
      TFreeingHandler freeing;
      TObject* const victims[] = {shown, control, form};
      freeing.Act = [victim = victims[who]](TObject*) { TObject::Free(victim); };
      if (change != FirstPageAdded) {
        for (TTabSheet* sheet : sheets) sheet->SetPageControl(control);
        control->SetActivePage(sheets[0]);
        PumpPending();
      }
      shown->OnShow = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
      TObjectWatch formAlive(form), alive(victims[who]), controlAlive(control);
      const long faults = FaultsRaised();
      switch (change) {
        case FirstPageAdded: sheets[0]->SetPageControl(control); break;
        case ActivePageRemoved: sheets[0]->SetPageControl(nullptr); break;
        case ActiveTabHidden: sheets[0]->SetTabVisible(false); break;
        case PageShown: sheets[1]->Show(); break;
      }
      PumpPending();
      EXPECT_EQ(freeing.Calls, 1);
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (controlAlive.Alive() && change != PageShown) {
        EXPECT_EQ(control->ActivePage(), nullptr);   // the page it picked is gone
      }
      FreeFormIfAlive(formAlive);
    }
}

// A form shown for the first time is placed where its Position asks; the
// placing asks the form's OnCanResize, which may free the form: the showing
// ends there.
TEST_F(FreeingHandlersTest, AFormFreedAsItIsPlacedForItsFirstShowIsNotShown) {
  struct TCanResizeFreer : TObject {
    TObject* Victim = nullptr;
    void CanResize(TObject*, int&, int&, bool&) {
      if (Victim) TObject::Free(std::exchange(Victim, nullptr));
    }
  };
  for (TPosition position : {poScreenCenter, poDesktopCenter, poMainFormCenter}) {
    SCOPED_TRACE(static_cast<int>(position));
    THeapGuard heap;
    MakeForm();
    form->SetPosition(position);
    TCanResizeFreer freer;
    freer.Victim = form;
    form->OnCanResize = TCanResizeEvent::Bind<&TCanResizeFreer::CanResize>(&freer);
    TObjectWatch formAlive(form);
    const long faults = FaultsRaised();
    form->Show();
    PumpPending();
    EXPECT_FALSE(formAlive.Alive());
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    FreeFormIfAlive(formAlive);
  }
}

// Disabled from code while it holds the focus, a button loses it and its
// OnExit runs, which may free the button or its form: the button is not
// drawn again afterwards.
TEST_F(FreeingHandlersTest, AFocusedButtonDisabledWhoseOnExitFreesItIsNotTouchedAfterwards) {
  for (bool bitmapButton : {true, false})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(bitmapButton ? "bitmap button" : "button") + (freeForm ? ", form" : ", button"));
      THeapGuard heap;
      MakeForm();
      TButton* button = bitmapButton ? Place<TBitBtn>(form, 10, 10, 90, 28) : Place<TButton>(form, 10, 10, 90, 28);
      Place<TEdit>(form, 10, 50, 120, 24);
      ShowInFront();
      button->SetFocus();
      PumpPending();
      TFreeingHandler freeing;
      TObject* victim = freeForm ? static_cast<TObject*>(form) : button;
      freeing.Act = [victim](TObject*) { TObject::Free(victim); };
      button->OnExit = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
      TObjectWatch formAlive(form), alive(victim);
      const long faults = FaultsRaised();
      button->SetEnabled(false);
      PumpPending();
      EXPECT_EQ(freeing.Calls, 1);
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      FreeFormIfAlive(formAlive);
    }
}

// A menu bar put on a shown form takes room from its client area: the
// form's OnResize, or its client control's, runs before the system returns
// and may free the form or the menu; the menu is not touched afterwards.
TEST_F(FreeingHandlersTest, AMenuBarWhoseRoomRunsAResizeThatFreesTheFormOrMenuEndsThere) {
  enum TWho { FormFreesForm, ClientFreesForm, FormFreesMenu };
  for (TWho who : {FormFreesForm, ClientFreesForm, FormFreesMenu}) {
    SCOPED_TRACE(static_cast<int>(who));
    THeapGuard heap;
    MakeForm();
    auto* menu = Make<TMainMenu>(form);
    auto* top = Make<TMenuItem>(menu);
    top->SetCaption(L"&File");
    menu->Items()->Add(top);
    auto* client = Place<TPanel>(form, 0, 0, 10, 10);
    client->SetAlign(alClient);
    ShowInFront();
    TFreeingHandler freeing;
    TObject* victim = who == FormFreesMenu ? static_cast<TObject*>(menu) : form;
    freeing.Act = [victim](TObject*) { TObject::Free(victim); };
    (who == ClientFreesForm ? client->OnResize : form->OnResize) =
        TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
    TObjectWatch formAlive(form), alive(victim);
    const long faults = FaultsRaised();
    form->SetMenu(menu);
    PumpPending();
    EXPECT_GE(freeing.Calls, 1);
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    if (formAlive.Alive()) {
      EXPECT_EQ(form->Menu(), nullptr);
      form->OnResize = TNotifyEvent();
    }
    FreeFormIfAlive(formAlive);
  }
}

// A shown page moved to another page control on the screen gets a new
// window there and is shown in it; a control's paint that frees the page
// ends the move, and neither page control is left with it.
TEST_F(FreeingHandlersTest, APageFreedAsItIsShownOnAnotherPageControlEndsTheMove) {
  THeapGuard heap;
  MakeForm();
  TPageControl* controls[2] = {Place<TPageControl>(form, 10, 10, 190, 200), Place<TPageControl>(form, 210, 10, 190, 200)};
  auto* sheet = Make<TTabSheet>(form);
  sheet->SetPageControl(controls[0]);
  auto* child = Place<TFramePaintFreer>(sheet, 10, 10, 50, 50);
  ShowInFront();
  ASSERT_TRUE(sheet->Showing());
  child->Victim = sheet;
  TObjectWatch alive(sheet);
  const long faults = FaultsRaised();
  sheet->SetPageControl(controls[1]);
  EXPECT_FALSE(alive.Alive());
  PumpPending();
  EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  EXPECT_EQ(controls[0]->PageCount(), 0);
  EXPECT_EQ(controls[1]->PageCount(), 0);
  EXPECT_EQ(controls[1]->ControlCount(), 0);
}

// A bordered panel made anew for its new border look is shown again at
// once; a control's paint that frees the panel or the form ends the change.
TEST_F(FreeingHandlersTest, APanelRemadeForItsBorderAndFreedByAControlsPaintEndsTheChange) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "form" : "panel");
    THeapGuard heap;
    MakeForm();
    auto* panel = Place<TPanel>(form, 10, 10, 200, 150);
    panel->SetBorderStyle(bsSingle);
    auto* child = Place<TFramePaintFreer>(panel, 10, 10, 50, 50);
    ShowInFront();
    TObject* victim = freeForm ? static_cast<TObject*>(form) : panel;
    child->Victim = victim;
    TObjectWatch formAlive(form), alive(victim);
    const long faults = FaultsRaised();
    panel->SetCtl3D(false);
    EXPECT_FALSE(alive.Alive());
    PumpPending();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    FreeFormIfAlive(formAlive);
  }
}

// A control moved to another parent leaves the old one first: a page leaving
// shows the next page (OnShow), a button leaving moves its neighbour
// (OnResize). One that frees the new parent leaves the control without a
// parent, on neither.
TEST_F(FreeingHandlersTest, AHandlerThatFreesTheNewParentAsAControlLeavesItsOldOneLeavesItParentless) {
  enum TMove { Page, ToolButton };
  for (TMove move : {Page, ToolButton}) {
    SCOPED_TRACE(static_cast<int>(move));
    THeapGuard heap;
    MakeForm();
    TFreeingHandler freeing;
    TWinControl* from = nullptr;
    TWinControl* to = nullptr;
    TControl* moved = nullptr;
    switch (move) {
      case Page: {
        auto* pages = Place<TPageControl>(form, 10, 10, 190, 200);
        from = pages;
        to = Place<TPageControl>(form, 210, 10, 190, 200);
        TTabSheet* sheets[2];
        for (TTabSheet*& sheet : sheets) {
          sheet = Make<TTabSheet>(form);
          sheet->SetPageControl(pages);
        }
        pages->SetActivePageIndex(0);
        sheets[1]->OnShow = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
        moved = sheets[0];
        ShowInFront();
        break;
      }
      case ToolButton: {
        from = Place<TToolBar>(form, 0, 0, 400, 30);
        to = Place<TToolBar>(form, 0, 40, 400, 30);
        TToolButton* buttons[2];
        for (TToolButton*& button : buttons) {
          button = Make<TToolButton>(form);
          button->SetParent(from);
        }
        buttons[1]->OnResize = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
        moved = buttons[0];
        ShowInFront();
        break;
      }
    }
    PumpPending();
    freeing.Calls = 0;   // showing the form placed the buttons
    freeing.Act = [to](TObject*) { TObject::Free(to); };
    TObjectWatch targetAlive(to), movedAlive(moved);
    const long faults = FaultsRaised();
    moved->SetParent(to);
    PumpPending();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EXPECT_EQ(freeing.Calls, 1);
    EXPECT_FALSE(targetAlive.Alive());
    ASSERT_TRUE(movedAlive.Alive());
    EXPECT_EQ(moved->Parent(), nullptr);
    for (int i = 0; i < from->ControlCount(); ++i) EXPECT_NE(from->Controls(i), moved);
    if (move == Page) {
      EXPECT_EQ(static_cast<TPageControl*>(from)->PageCount(), 1);
    }
    if (move == ToolButton) {
      EXPECT_EQ(static_cast<TToolBar*>(from)->ButtonCount(), 1);
    }
    TObject::Free(moved);
    TObject::Free(form);
    form = nullptr;
  }
}

// A bordered tree view or panel is made anew for its new border look: the
// OnResize of its new window may free it or the form, and the change ends
// there quietly.
TEST_F(FreeingHandlersTest, AControlRemadeForItsBorderAndFreedByItsOnResizeEndsTheChange) {
  struct TResizeFreer : TObject {
    TObject* Victim = nullptr;
    void Resized(TObject*) {
      if (Victim) TObject::Free(std::exchange(Victim, nullptr));
    }
  };
  for (const bool panel : {false, true}) {
    for (const bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(panel ? "panel" : "tree view") + (freeForm ? ", form freed" : ", itself freed"));
      THeapGuard heap;
      MakeForm();
      TWinControl* control;
      if (panel) {
        auto* p = Place<TPanel>(form, 10, 10, 200, 150);
        p->SetBorderStyle(bsSingle);
        control = p;
      } else {
        auto* tree = Place<TTreeView>(form, 10, 10, 200, 150);
        tree->Items()->Add(nullptr, L"Root");
        control = tree;
      }
      ShowInFront();
      TResizeFreer resize;
      resize.Victim = freeForm ? static_cast<TObject*>(form) : control;
      control->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&resize);
      TObjectWatch formAlive(form), alive(resize.Victim);
      const long faults = FaultsRaised();
      EXPECT_NO_THROW(control->SetCtl3D(false));
      EXPECT_FALSE(alive.Alive());
      PumpPending();
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      FreeFormIfAlive(formAlive);
    }
  }
}

// A form's first show makes its controls' windows and aligns them: a child's
// OnResize, or the OnShow of the page its page control picks, runs then and
// may free the form, which ends the show quietly (Show, Visible and
// ShowModal alike), or only the panel the child sits on, and the form is
// shown all the same.
TEST_F(FreeingHandlersTest, AFormsFirstShowWhoseChildFreesTheFormOrItsPanelEndsQuietly) {
  enum TTrigger { ChildResize, PageShow };
  enum TShowBy { ShowCalled, VisibleSet, Modal };
  const struct {
    TTrigger trigger;
    bool freeForm;     // else the panel the child sits on
    bool formWindow;   // the form's own window made before the show
  } cases[] = {
      {ChildResize, true, true}, {ChildResize, true, false}, {ChildResize, false, true},
      {PageShow, true, true},    {PageShow, false, true},
  };
  for (const auto& c : cases)
    for (TShowBy by : {ShowCalled, VisibleSet, Modal}) {
      SCOPED_TRACE(testing::Message() << "trigger " << c.trigger << (c.freeForm ? ", form" : ", panel")
                                      << (c.formWindow ? "" : ", no window yet") << ", by " << by);
      THeapGuard heap;
      TLoopGuard loop;
      form = Make<TForm>(nullptr, 0);
      form->SetPosition(poDesigned);
      form->SetBounds(60, 60, 420, 320);
      if (c.formWindow) form->HandleNeeded();
      auto* host = Place<TPanel>(form, 0, 0, 10, 10);
      host->SetAlign(alClient);
      TFreeingHandler freeing;
      TObject* victim = c.freeForm ? static_cast<TObject*>(form) : host;
      freeing.Act = [victim](TObject*) { TObject::Free(victim); };
      if (c.trigger == ChildResize) {
        auto* child = Place<TPanel>(host, 0, 0, 10, 10);
        child->SetAlign(alClient);
        child->OnResize = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
      } else {
        auto* pages = Place<TPageControl>(host, 0, 0, 200, 150);
        auto* sheet = Make<TTabSheet>(form);
        sheet->SetPageControl(pages);
        sheet->OnShow = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
      }
      // A modal form left alive is closed once it is active.
      TFreeingHandler closer;
      closer.Act = [this](TObject*) { PostMessageW(form->Handle(), WM_CLOSE, 0, 0); };
      if (by == Modal) form->OnActivate = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&closer);
      TObjectWatch formAlive(form), alive(victim);
      const long faults = FaultsRaised();
      switch (by) {
        case ShowCalled: EXPECT_NO_THROW(form->Show()); break;
        case VisibleSet: EXPECT_NO_THROW(form->SetVisible(true)); break;
        case Modal: {
          int result = mrNone;
          EXPECT_NO_THROW(result = form->ShowModal());
          EXPECT_EQ(result, mrCancel);
          break;
        }
      }
      PumpPending();
      EXPECT_EQ(freeing.Calls, 1);
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      EXPECT_FALSE(loop.Fired());
      EXPECT_EQ(formAlive.Alive(), !c.freeForm);
      if (formAlive.Alive()) {
        if (by == Modal) {
          EXPECT_EQ(closer.Calls, 1);
        } else {
          EXPECT_TRUE(form->Visible());
          EXPECT_TRUE(IsWindowVisible(form->Handle()));
        }
        form->OnActivate = TNotifyEvent();
      }
      FreeFormIfAlive(formAlive);
    }
}

namespace {

// A focused control whose window is made anew (an edit's echo, a memo's
// wrapping) loses the focus with its old window, and its OnExit may free it
// or its form: no new window is made for it.
TEST_F(FreeingHandlersTest, AFocusedControlWhoseOnExitFreesItAsItsWindowIsMadeAnewEndsThere) {
  const struct {
    const char* Name;
    bool Memo;
    std::function<void(TWinControl*)> Recreate;
  } cases[] = {
      {"edit echo", false, [](TWinControl* c) { static_cast<TEdit*>(c)->SetPasswordChar(L'*'); }},
      {"memo wrapping", true, [](TWinControl* c) { static_cast<TMemo*>(c)->SetWordWrap(false); }},
  };
  for (const auto& c : cases)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (freeForm ? ", form" : ", control"));
      THeapGuard heap;
      MakeForm();
      TWinControl* control = c.Memo ? static_cast<TWinControl*>(Place<TMemo>(form, 10, 10, 120, 60))
                                    : Place<TEdit>(form, 10, 10, 120, 24);
      Place<TEdit>(form, 10, 80, 120, 24);
      ShowInFront();
      control->SetFocus();
      PumpPending();
      TFreeingHandler freeing;
      TObject* victim = freeForm ? static_cast<TObject*>(form) : control;
      freeing.Act = [victim](TObject*) { TObject::Free(victim); };
      control->OnExit = TNotifyEvent::Bind<&TFreeingHandler::Notify>(&freeing);
      TObjectWatch formAlive(form), alive(victim);
      const long faults = FaultsRaised();
      c.Recreate(control);
      PumpPending();
      EXPECT_EQ(freeing.Calls, 1);
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      FreeFormIfAlive(formAlive);
    }
}

}  // namespace
