#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarDragInfo.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarToolbars.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

class TItemDragTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    TCustomizationFormTest::SetUp();
    Manager->SetCanCustomize(true);
    Print = Manager->AddButton();
    Print->SetCaption(L"Print");
    Edit = Manager->AddToolBar();
    Edit->SetCaption(L"Edit");
    Edit->SetDockingStyle(dsTop);
    Edit->SetDockedLeft(300);
    Cut = Manager->AddButton();
    Cut->SetCaption(L"Cut");
    Edit->ItemLinks()->Add(Cut);
    Edit->SetVisible(true);
    PumpQueuedMessages();
    Manager->Customizing(true);
    Custom = OpenForm();
    ASSERT_NE(Custom, nullptr);
    // Out of the way of the toolbars, which the drags aim at.
    Custom->SetBounds(640, 360, Custom->Width(), Custom->Height());
    Custom->PageControl->SetActivePage(Custom->tsItems);
    PumpQueuedMessages();
  }
  // The centre of the command's row in the command list, on the screen.
  TPoint CommandRowCenter(TdxBarItem* AItem) {
    TListBox* list = Custom->lbItems;
    const int row = list->Items()->IndexOfObject(AItem);
    EXPECT_GE(row, 0);
    RECT r{};
    SendMessageW(list->Handle(), LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return list->ClientToScreen(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // A form beside the drag, whose paint the test takes over. Shown without
  // taking the activation: the X focus events of an activation come back
  // late on a loaded machine, and the one that tells the old foreground it
  // lost the focus cancels the mode of whatever holds the capture then (the
  // drag detection of the press that follows).
  static TForm* ShowBystander() {
    TForm* other = Make<TForm>(nullptr, 0);
    other->SetBounds(0, 0, 100, 100);
    ShowWindow(other->Handle(), SW_SHOWNOACTIVATE);
    PumpQueuedMessages();
    return other;
  }
  static TCustomdxBarControl* BarOf(TdxBar* ABar) { return dynamic_cast<TCustomdxBarControl*>(ABar->Control()); }
  // A point inside the link's item: ALeft near its left edge, else near its right edge.
  static TPoint LinkPoint(TdxBar* ABar, int AIndex, bool ALeft) {
    const TRect r = ABar->ItemLinks()->Items(AIndex)->ItemRect();
    return BarOf(ABar)->ClientToScreen(TPoint(ALeft ? r.Left + 3 : r.Right - 3, (r.Top + r.Bottom) / 2));
  }

  TdxBarButton* Print = nullptr;
  TdxBarButton* Cut = nullptr;
  TdxBar* Edit = nullptr;
  TdxBarCustomizationForm* Custom = nullptr;
};

}  // namespace

TEST_F(TItemDragTest, ACommandDraggedFromTheCommandListOntoAToolbarAddsALinkWhereItIsDropped) {
  TListBox* list = Custom->lbItems;
  ASSERT_TRUE(list->HandleAllocated());
  const TPoint press = CommandRowCenter(Print);
  // Before "Save": the left part of its item.
  const TPoint target = LinkPoint(Toolbar, 1, true);
  // A menu whose window goes mid-drag hands it to the drag, once; the drag destroys it at its end.
  HWND menuWindow = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND secondWindow = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  bool firstKept = false, secondKept = true;
  // The platform's drag detection measures from the press: 40 pixels left start the drag.
  TItemDragScript script(press, TPoint(press.X - 40, press.Y), {[&] {
                           firstKept = dxBarSubMenuDragWindowKeeper() &&
                                       dxBarSubMenuDragWindowKeeper()(nullptr, menuWindow);
                           secondKept = dxBarSubMenuDragWindowKeeper() &&
                                        dxBarSubMenuDragWindowKeeper()(nullptr, secondWindow);
                           return DropInputs(target);
                         }});
  ASSERT_TRUE(script.Run());

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Open", L"Print", L"Save"}));
  EXPECT_EQ(Toolbar->ItemLinks()->Items(1)->Item(), Print);
  // The command stays in the list: a drag from it copies.
  EXPECT_GE(list->Items()->IndexOfObject(Print), 0);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(firstKept);
  EXPECT_FALSE(secondKept);
  EXPECT_FALSE(IsWindow(menuWindow));
  EXPECT_TRUE(IsWindow(secondWindow));
  DestroyWindow(secondWindow);
  // Between drags nothing takes a menu's window.
  EXPECT_FALSE(dxBarSubMenuDragWindowKeeper()(nullptr, secondWindow));
}

TEST_F(TItemDragTest, ACaptureTakenWhileTheLoopWaitsForInputEndsTheDrag) {
  // Another thread's message, handled while the loop waits in GetMessage,
  // gives the capture to another window: no input for the loop follows, so
  // only the capture's loss can end it. (No user's hand does that: the
  // message stands for another program taking the mouse.)
  TListBox* list = Custom->lbItems;
  ASSERT_TRUE(list->HandleAllocated());
  const TPoint press = CommandRowCenter(Print);
  HWND other = Form->Handle();
  HWND taker = AllocateHWnd([other](TMessage& m) {
    if (m.Msg == WM_APP + 2) SetCapture(other);
  });
  // Sent without waiting for the answer: once the thread ended, the message
  // waits in the queue ahead of the step's marker.
  TItemDragScript script(press, TPoint(press.X - 40, press.Y), {[taker] {
                           std::thread([taker] { SendNotifyMessageW(taker, WM_APP + 2, 0, 0); }).join();
                           return std::vector<INPUT>{};
                         }});
  ASSERT_TRUE(script.Run());
  DeallocateHWnd(taker);

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Open", L"Save"}));
}

// A timer of the application frees the customized form while a drag's loop
// runs: the manager and its drag information go with it, and the loop, the
// manager's drag routine and the list that started the drag end without
// reading them; the capture and the drag state are let go.
TEST_F(TItemDragTest, AFormFreedWhileTheDragLoopRunsEndsTheDrag) {
  TListBox* list = Custom->lbItems;
  ASSERT_TRUE(list->HandleAllocated());
  const TPoint press = CommandRowCenter(Print);
  TFreedMemoryKept kept;
  // Sent from inside the drag's loop, as the application's timer would fire there.
  TItemDragScript script(press, TPoint(press.X - 40, press.Y), {[&] {
                           Manager = nullptr;
                           Toolbar = nullptr;
                           Custom = nullptr;
                           TObject::Free(std::exchange(Form, nullptr));
                           return std::vector<INPUT>{};
                         }});
  script.Run();
  PumpQueuedMessages();
  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(dxBarSubMenuDragWindowKeeper()(nullptr, window)) << "a freed drag still takes menu windows";
  DestroyWindow(window);
}

// The drag hands the mouse messages already queued to their windows before
// its loop starts: another form's OnMouseMove run there frees the customized
// form, and the drag ends without its loop.
TEST_F(TItemDragTest, AMouseHandlerThatFreesTheFormAsTheDragBeginsEndsIt) {
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Move(TObject*, TShiftState, int, int) {
      if (++Calls == 1) Action();
    }
  };
  TFreer freer;
  freer.Action = [this] {
    Manager = nullptr;
    Toolbar = nullptr;
    Custom = nullptr;
    TObject::Free(std::exchange(Form, nullptr));
  };
  TObjectPtr<TForm> other(Make<TForm>(nullptr, 0));
  other->SetBounds(0, 0, 100, 100);
  other->OnMouseMove = TMouseMoveEvent::Bind<&TFreer::Move>(&freer);
  PostMessageW(other->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  {
    TFreedMemoryKept kept;
    Manager->RunItemDrag(Print, nullptr);
  }
  PumpQueuedMessages();
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
}

// A link under the dragged command is selected and what waits is painted at
// once: another form's OnPaint run there frees the customized form, and the
// drag ends without its feedback.
TEST_F(TItemDragTest, AnOnPaintThatFreesTheFormAsTheDragEntersALinkEndsIt) {
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Paint(TObject*) {
      if (++Calls == 1) Action();
    }
  };
  TFreer freer;
  freer.Action = [this] {
    Manager = nullptr;
    Toolbar = nullptr;
    Custom = nullptr;
    TObject::Free(std::exchange(Form, nullptr));
  };
  TObjectPtr<TForm> other(ShowBystander());
  const TPoint press = CommandRowCenter(Print);
  const TPoint target = LinkPoint(Toolbar, 1, true);
  TFreedMemoryKept kept;
  TItemDragScript script(press, TPoint(press.X - 40, press.Y), {[&] {
                           other->OnPaint = TNotifyEvent::Bind<&TFreer::Paint>(&freer);
                           InvalidateRect(other->Handle(), nullptr, TRUE);
                           return DragMoveInputs(target);
                         }});
  script.Run();
  PumpQueuedMessages();
  other->OnPaint = {};
  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
}

enum class TItemDragEnd { Drop, CopyWithCtrl, Escape, CaptureLost };
// Where the button is released: the right part of "Cut", the customized
// form's background, or over the dragged link's own place a few pixels
// forward of where it was pressed.
enum class TItemDragTarget { EditRight, Background, OwnPlace };

struct TItemDragCase {
  const char* Name;
  // The link of "Standard" that is dragged.
  int Pressed;
  TItemDragTarget Target;
  int Forward;
  TItemDragEnd End;
  std::vector<String> Standard, EditLinks;
  bool SaveBeginsGroup;
};

class TToolbarLinkDragTest : public TItemDragTest, public ::testing::WithParamInterface<TItemDragCase> {};

TEST_P(TToolbarLinkDragTest, MovesCopiesRemovesOrLeavesTheLink) {
  const TItemDragCase& c = GetParam();
  const TPoint press = LinkPoint(Toolbar, c.Pressed, true);
  TPoint target = c.Target == TItemDragTarget::EditRight    ? LinkPoint(Edit, 0, false)
                  : c.Target == TItemDragTarget::Background ? Form->ClientToScreen(TPoint(200, 200))
                                                            : TPoint(press.X + c.Forward, press.Y);
  HWND other = Form->Handle();
  // The press lands on the disabled customized form: the bars' mouse hook
  // hands it to the toolbar. 20 pixels down leave the drag rectangle.
  std::vector<std::function<std::vector<INPUT>()>> inDrag{[target] { return DragMoveInputs(target); }};
  switch (c.End) {
    case TItemDragEnd::Drop: break;
    case TItemDragEnd::CopyWithCtrl:
      // Ctrl is still held when the button goes up: the drop reads it.
      inDrag.push_back([] { return KeyInputs({{WORD(VK_CONTROL), false}}); });
      break;
    case TItemDragEnd::Escape:
      inDrag.push_back([] { return KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}}); });
      break;
    case TItemDragEnd::CaptureLost:
      // Another window takes the mouse (no user's hand does that).
      inDrag.push_back([other] {
        SetCapture(other);
        return std::vector<INPUT>{};
      });
      break;
  }
  inDrag.push_back([target] { return MouseInputs({{target.X, target.Y, MOUSEEVENTF_LEFTUP}}); });
  if (c.End == TItemDragEnd::CopyWithCtrl) inDrag.push_back([] { return KeyInputs({{WORD(VK_CONTROL), true}}); });
  TItemDragScript script(press, TPoint(press.X, press.Y + 20), std::move(inDrag));
  ASSERT_TRUE(script.Run());
  if (GetCapture()) ReleaseCapture();
  PumpQueuedMessages();

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(BarLinkCaptions(Toolbar), c.Standard);
  EXPECT_EQ(BarLinkCaptions(Edit), c.EditLinks);
  if (Toolbar->ItemLinks()->Count() == 2) {
    EXPECT_EQ(Toolbar->ItemLinks()->Items(1)->BeginGroup(), c.SaveBeginsGroup);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TToolbarLinkDragTest,
    ::testing::Values(
        TItemDragCase{"MovedOntoAnotherToolbar", 0, TItemDragTarget::EditRight, 0, TItemDragEnd::Drop, {L"Save"},
                      {L"Cut", L"Open"}, false},
        TItemDragCase{"CopiedWithCtrl", 0, TItemDragTarget::EditRight, 0, TItemDragEnd::CopyWithCtrl,
                      {L"Open", L"Save"}, {L"Cut", L"Open"}, false},
        TItemDragCase{"ReleasedOverNoBar", 0, TItemDragTarget::Background, 0, TItemDragEnd::Drop, {L"Save"}, {L"Cut"},
                      false},
        TItemDragCase{"CancelledWithEsc", 0, TItemDragTarget::EditRight, 0, TItemDragEnd::Escape, {L"Open", L"Save"},
                      {L"Cut"}, false},
        TItemDragCase{"CaptureTakenByAnotherWindow", 0, TItemDragTarget::EditRight, 0, TItemDragEnd::CaptureLost,
                      {L"Open", L"Save"}, {L"Cut"}, false},
        // Over its own place: 3 pixels change nothing, 4 forward start a group there.
        TItemDragCase{"ThreePixelsOverItsOwnPlace", 1, TItemDragTarget::OwnPlace, 3, TItemDragEnd::Drop,
                      {L"Open", L"Save"}, {L"Cut"}, false},
        TItemDragCase{"FourPixelsForwardOverItsOwnPlace", 1, TItemDragTarget::OwnPlace, 4, TItemDragEnd::Drop,
                      {L"Open", L"Save"}, {L"Cut"}, true}),
    [](const ::testing::TestParamInfo<TItemDragCase>& AInfo) { return std::string(AInfo.param.Name); });

namespace {

class TDragInfoDesignedForm : public TForm {
 public:
  explicit TDragInfoDesignedForm(TComponent* AOwner) : TForm(AOwner, 0) { SetDesigning(true); }
};

struct TCategoryDropCase {
  const char* Name;
  // Released over the row of "File", or over the list below its rows.
  bool OnARow;
  int Category;
};

class TCategoryDropTest : public ::testing::TestWithParam<TCategoryDropCase> {};

}  // namespace

TEST_P(TCategoryDropTest, ACommandReleasedOverTheCategoriesListTakesTheCategoryUnderIt) {
  const TCategoryDropCase& c = GetParam();
  SetCursorPos(0, 0);
  auto host = MakeOwned<TDragInfoDesignedForm>(nullptr);
  auto* manager = Make<TdxBarManager>(host.get());
  manager->Categories()->Add(L"File");
  TdxBarButton* print = manager->AddButton();
  print->SetCaption(L"Print");
  dxBarShowCustomizationForm(manager, true);
  auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  ASSERT_NE(custom, nullptr);
  custom->SetBounds(640, 360, custom->Width(), custom->Height());
  custom->PageControl->SetActivePage(custom->tsItems);
  PumpQueuedMessages();
  TListBox* list = custom->lbItems;
  TListBox* categories = custom->lbCategories;
  ASSERT_TRUE(list->HandleAllocated());
  const int row = list->Items()->IndexOfObject(print);
  ASSERT_GE(row, 0);
  const TRect r = list->ItemRect(row);
  const TPoint press = list->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  const TRect file = categories->ItemRect(1);
  const TPoint target = categories->ClientToScreen(
      c.OnARow ? TPoint(file.Left + 20, (file.Top + file.Bottom) / 2) : TPoint(20, categories->ClientHeight() - 4));
  TItemDragScript script(press, TPoint(press.X - 40, press.Y), {[target] { return DropInputs(target); }});
  ASSERT_TRUE(script.Run());
  if (GetCapture()) ReleaseCapture();

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(print->Category(), c.Category);
  // Off the rows the list shows the command's own category again.
  EXPECT_EQ(categories->ItemIndex(), c.Category);
  EXPECT_FALSE(manager->IsDragging());
  dxBarShowCustomizationForm(manager, false);
}

INSTANTIATE_TEST_SUITE_P(Drops, TCategoryDropTest,
                         ::testing::Values(TCategoryDropCase{"OnARow", true, 1},
                                           TCategoryDropCase{"BelowTheRows", false, 0}),
                         [](const ::testing::TestParamInfo<TCategoryDropCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

namespace {

// The drop's link events and what their handler frees.
struct TFreeingDropCase {
  const char* Name;
  bool OnDelete;     // OnItemLinkDelete (the moved link's removal), else OnItemLinkAdd (the new link)
  bool FreesTheForm;  // else the toolbar the link is dropped on
};

class TFreeingDropTest : public TItemDragTest, public ::testing::WithParamInterface<TFreeingDropCase> {
 protected:
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    // Once: the freed toolbar's own links are told as they go, too.
    TdxBarItemLink* Told = nullptr;
    void Link(TdxBarManager*, TdxBarItemLink* L) {
      Told = L;
      if (Calls++ == 0) Action();
    }
  };
};

}  // namespace

// While customizing, a link of one toolbar is dragged onto another's link
// with the mouse and let go there: the manager's OnItemLinkAdd (the link made
// at the drop) or OnItemLinkDelete (the moved link's removal) frees the
// toolbar it was dropped on, or the form: the drop ends without touching
// them, and the drag lets go of the mouse.
TEST_P(TFreeingDropTest, ALinkEventFreeingTheTargetToolbarOrTheFormEndsTheDrop) {
  const TFreeingDropCase& c = GetParam();
  TFreer freer;
  freer.Action = [&] {
    if (c.FreesTheForm) {
      Manager = nullptr;
      Toolbar = nullptr;
      Custom = nullptr;
      TObject::Free(std::exchange(Form, nullptr));
    } else {
      TObject::Free(std::exchange(Edit, nullptr));
    }
  };
  (c.OnDelete ? Manager->OnItemLinkDelete : Manager->OnItemLinkAdd) = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer);
  ASSERT_TRUE(cxtest::Activate(Custom->Handle()));
  const TPoint press = LinkPoint(Toolbar, 0, true);
  const TPoint target = LinkPoint(Edit, 0, false);
  {
    TFreedMemoryKept kept;
    // The press arms the drag, a move out of the drag rectangle starts its
    // loop, which then gets the move onto the target and the release.
    TInputScript input({
        [&] { return MouseInputs({{press.X, press.Y}, {press.X, press.Y, MOUSEEVENTF_LEFTDOWN}}); },
        [&] { return MouseInputs({{press.X, press.Y + 20}}); },
        [&] { return MouseInputs({{target.X, target.Y}, {target.X, target.Y, MOUSEEVENTF_LEFTUP}}); },
    });
    ASSERT_TRUE(input.Run());
    PumpQueuedMessages();
  }
  EXPECT_GE(freer.Calls, 1);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
  if (!c.FreesTheForm) {
    EXPECT_EQ(Manager->Bars()->IndexOf(Edit), -1);
    const std::vector<String> left = c.OnDelete ? std::vector<String>{L"Save"} : std::vector<String>{L"Open", L"Save"};
    EXPECT_EQ(BarLinkCaptions(Toolbar), left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, TFreeingDropTest,
    ::testing::Values(TFreeingDropCase{"AddFreesTheTargetToolbar", false, false},
                      TFreeingDropCase{"AddFreesTheForm", false, true},
                      TFreeingDropCase{"DeleteFreesTheTargetToolbar", true, false},
                      TFreeingDropCase{"DeleteFreesTheForm", true, true}),
    [](const ::testing::TestParamInfo<TFreeingDropCase>& AInfo) { return std::string(AInfo.param.Name); });

namespace {

// Whole pages for every object of the case: a read of what went faults.
class TGuardedItemDragTest : public TItemDragTest {
 protected:
  void SetUp() override {
    OpenHeapGuard();
    TItemDragTest::SetUp();
  }
  void TearDown() override {
    TItemDragTest::TearDown();
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
  // A sub item "More" holding a "Paste" button, linked at the end of a toolbar.
  TdxBarSubItem* AddMoreWithPaste(TdxBar* AToolbar) {
    TdxBarSubItem* more = Manager->AddSubItem();
    more->SetCaption(L"More");
    TdxBarButton* paste = Manager->AddButton();
    paste->SetCaption(L"Paste");
    more->ItemLinks()->Add(paste);
    AToolbar->ItemLinks()->Add(more);
    PumpQueuedMessages();
    return more;
  }
};

// What is dragged, and what the manager's OnItemLinkAdd frees as the drop
// makes the new link: the command dragged from the list, or the item or the
// toolbar of the link being moved.
struct TDraggedFreedCase {
  const char* Name;
  bool FromCommandList;  // Print from the command list, else Edit's link (Cut)
  bool FreesToolbar;     // Edit, the moved link's toolbar, else the dragged item
};

class TDraggedFreedDropTest : public TGuardedItemDragTest, public ::testing::WithParamInterface<TDraggedFreedCase> {
 protected:
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Link(TdxBarManager*, TdxBarItemLink*) {
      if (Calls++ == 0) Action();
    }
  };
};

}  // namespace

// The new link's OnItemLinkAdd frees what is dragged: nothing is left to
// copy, so the drop adds no link (the empty one goes again) and touches
// nothing freed; a command that went leaves the command list at once.
TEST_P(TDraggedFreedDropTest, AnOnItemLinkAddThatFreesWhatIsDraggedAddsNoLink) {
  const TDraggedFreedCase& c = GetParam();
  TdxBarItem* dragged = c.FromCommandList ? static_cast<TdxBarItem*>(Print) : Cut;
  TFreer freer;
  freer.Action = [&] {
    if (c.FreesToolbar)
      TObject::Free(std::exchange(Edit, nullptr));
    else
      TObject::Free(dragged);
  };
  Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer);
  const TPoint press = c.FromCommandList ? CommandRowCenter(Print) : LinkPoint(Edit, 0, true);
  const TPoint away = c.FromCommandList ? TPoint(press.X - 40, press.Y) : TPoint(press.X, press.Y + 20);
  const TPoint target = LinkPoint(Toolbar, 1, true);
  {
    TFreedMemoryKept kept;
    TItemDragScript script(press, away, {[target] { return DragMoveInputs(target); },
                                         [target] { return MouseInputs({{target.X, target.Y, MOUSEEVENTF_LEFTUP}}); }});
    ASSERT_TRUE(script.Run());
    if (GetCapture()) ReleaseCapture();
    PumpQueuedMessages();
    EXPECT_TRUE(script.DraggingSeen);
    EXPECT_FALSE(script.LoopStillRunning);
  }
  Manager->OnItemLinkAdd = TdxBarItemLinkEvent();
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Open", L"Save"}));
  if (!c.FreesToolbar) {
    for (int i = 0; i < Custom->lbItems->Items()->Count(); ++i)
      EXPECT_NE(Custom->lbItems->Items()->GetObject(i), static_cast<TObject*>(dragged)) << "row " << i;
    // The list paints its rows, none of them a command that went.
    RedrawWindow(Custom->lbItems->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, TDraggedFreedDropTest,
    ::testing::Values(TDraggedFreedCase{"TheCommandDraggedFromTheList", true, false},
                      TDraggedFreedCase{"TheItemOfTheMovedLink", false, false},
                      TDraggedFreedCase{"TheToolbarOfTheMovedLink", false, true}),
    [](const ::testing::TestParamInfo<TDraggedFreedCase>& AInfo) { return std::string(AInfo.param.Name); });

namespace {

// What goes with the link under a running drag.
enum class TOverFreed { Item, Link, Toolbar };

struct TOverFreedCase {
  const char* Name;
  TOverFreed Freed;
  // Next the user presses Ctrl before letting go of the button.
  bool CtrlPressed;
};

class TOverFreedDragTest : public TGuardedItemDragTest, public ::testing::WithParamInterface<TOverFreedCase> {
 protected:
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Paint(TObject*) {
      if (Action && Calls++ == 0) Action();
    }
  };
};

}  // namespace

// A command of the list is dragged onto "Save" of the toolbar; as the drag
// enters the link it paints what waits, and another form's OnPaint frees the
// link (with its item, or with its toolbar). The drag goes on over what is
// there now, and neither the move, the next key nor the release reads the
// link that went: a drop lands where the pointer is.
TEST_P(TOverFreedDragTest, TheLinkUnderTheDragGoesAsTheDragEntersIt) {
  const TOverFreedCase& c = GetParam();
  TObjectPtr<TForm> other(ShowBystander());
  TFreer freer;
  other->OnPaint = TNotifyEvent::Bind<&TFreer::Paint>(&freer);
  const TPoint press = CommandRowCenter(Print);
  const TPoint target = LinkPoint(Toolbar, 1, true);
  std::vector<std::function<std::vector<INPUT>()>> inDrag{[&] {
    freer.Action = [&] {
      TdxBarItemLink* link = Toolbar->ItemLinks()->Items(1);
      switch (c.Freed) {
        case TOverFreed::Item: TObject::Free(link->Item()); break;
        case TOverFreed::Link: TObject::Free(link); break;
        case TOverFreed::Toolbar: TObject::Free(std::exchange(Toolbar, nullptr)); break;
      }
    };
    InvalidateRect(other->Handle(), nullptr, TRUE);
    return DragMoveInputs(target);
  }};
  if (c.CtrlPressed) inDrag.push_back([] { return KeyInputs({{WORD(VK_CONTROL), false}}); });
  inDrag.push_back([target] { return MouseInputs({{target.X, target.Y, MOUSEEVENTF_LEFTUP}}); });
  if (c.CtrlPressed) inDrag.push_back([] { return KeyInputs({{WORD(VK_CONTROL), true}}); });
  {
    TFreedMemoryKept kept;
    TItemDragScript script(press, TPoint(press.X - 40, press.Y), std::move(inDrag));
    ASSERT_TRUE(script.Run());
    if (GetCapture()) ReleaseCapture();
    PumpQueuedMessages();
    EXPECT_TRUE(script.DraggingSeen);
    EXPECT_FALSE(script.LoopStillRunning);
  }
  other->OnPaint = {};
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
  if (Toolbar) {
    EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Open", L"Print"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TOverFreedDragTest,
    ::testing::Values(TOverFreedCase{"ItsItemThenRelease", TOverFreed::Item, false},
                      TOverFreedCase{"ItselfThenCtrl", TOverFreed::Link, true},
                      TOverFreedCase{"ItsToolbarThenCtrl", TOverFreed::Toolbar, true}),
    [](const ::testing::TestParamInfo<TOverFreedCase>& AInfo) { return std::string(AInfo.param.Name); });

// A link of "Standard" is dragged over its sub item "More", whose menu opens
// under the pointer, and on to "Edit", where the button is let go. The drop
// rebuilds the toolbars and closes the menu: the sub item's OnCloseUp frees
// the form, and the drop ends without touching the manager that went.
TEST_F(TGuardedItemDragTest, AnOnCloseUpThatFreesTheFormAsTheDropClosesTheMenuEndsIt) {
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void CloseUp(TObject*) {
      if (Action && Calls++ == 0) Action();
    }
  };
  TFreer freer;
  TdxBarSubItem* more = AddMoreWithPaste(Toolbar);
  more->OnCloseUp = TNotifyEvent::Bind<&TFreer::CloseUp>(&freer);
  const TPoint press = LinkPoint(Toolbar, 0, true);
  const TPoint over = LinkPoint(Toolbar, 2, true);
  const TPoint target = LinkPoint(Edit, 0, false);
  bool opened = false;
  {
    TFreedMemoryKept kept;
    TItemDragScript script(press, TPoint(press.X, press.Y + 20),
                           {[over] { return DragMoveInputs(over); },
                            [&] {
                              auto* menu = dynamic_cast<TCustomdxBarControl*>(more->ItemLinks()->BarControl());
                              opened = menu && menu->HandleAllocated() && IsWindowVisible(menu->WindowHandle());
                              freer.Action = [this] {
                                Manager = nullptr;
                                Toolbar = nullptr;
                                Edit = nullptr;
                                Custom = nullptr;
                                TObject::Free(std::exchange(Form, nullptr));
                              };
                              return DropInputs(target);
                            }});
    script.Run();
    if (GetCapture()) ReleaseCapture();
    PumpQueuedMessages();
    EXPECT_TRUE(script.DraggingSeen);
    EXPECT_FALSE(script.LoopStillRunning);
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(dxBarDesignControllerSlot()->IsItemDragging());
}

// A link dragged over a sub item of another toolbar opens its menu under the
// pointer; dropped on the menu's entry, it moves into the menu after it.
TEST_F(TGuardedItemDragTest, ALinkDroppedIntoASubMenuOpenedUnderTheDragMovesThere) {
  TdxBarSubItem* more = AddMoreWithPaste(Edit);
  const TPoint press = LinkPoint(Toolbar, 0, true);
  const TPoint over = LinkPoint(Edit, 1, true);
  TPoint inMenu{};
  bool opened = false;
  TItemDragScript script(press, TPoint(press.X, press.Y + 20),
                         {[over] { return DragMoveInputs(over); },
                          [&] {
                            auto* menu = dynamic_cast<TCustomdxBarControl*>(more->ItemLinks()->BarControl());
                            opened = menu && menu->HandleAllocated() && IsWindowVisible(menu->WindowHandle());
                            if (!opened) return DropInputs(over);
                            const TRect r = more->ItemLinks()->Items(0)->ItemRect();
                            inMenu = menu->ClientToScreen(TPoint(r.Left + 5, r.Bottom - 3));
                            return DragMoveInputs(inMenu);
                          },
                          [&] { return DropInputs(inMenu); }});
  script.Run();
  if (GetCapture()) ReleaseCapture();
  PumpQueuedMessages();
  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_TRUE(opened);
  std::vector<String> menuCaptions;
  for (int i = 0; i < more->ItemLinks()->Count(); ++i) menuCaptions.push_back(more->ItemLinks()->Items(i)->Caption());
  EXPECT_EQ(menuCaptions, (std::vector<String>{L"Paste", L"Open"}));
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Save"}));
}

// A program step frees the toolbar the drag is over, with the mark drawn on
// it: the release, now over no bar, takes the dragged link away as a release
// over the form does, and reads nothing of the toolbar that went.
TEST_F(TGuardedItemDragTest, TheToolbarUnderTheDragFreedBeforeTheReleaseTakesNoDrop) {
  const TPoint press = LinkPoint(Toolbar, 0, true);
  const TPoint target = LinkPoint(Edit, 0, false);
  TItemDragScript script(press, TPoint(press.X, press.Y + 20),
                         {[target] { return DragMoveInputs(target); },
                          [&] {
                            TObject::Free(std::exchange(Edit, nullptr));
                            return std::vector<INPUT>{};
                          },
                          [&] { return DropInputs(target); }});
  script.Run();
  if (GetCapture()) ReleaseCapture();
  PumpQueuedMessages();
  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Save"}));
}
