#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarDragInfo.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Input for a drag's own message loop. The loop starts inside the dispatch of
// the press (or of the move that starts the drag) and first flushes the
// pending mouse messages, so the input meant for it is posted from a marker
// message that the loop itself dispatches. A second marker, dispatched once
// that input went through, ends a loop that is still running by taking the
// capture away, so that a faulty loop fails the test instead of hanging it.
class TDragInfoScript {
 public:
  explicit TDragInfoScript(std::function<void()> AInput) : FInput(std::move(AInput)) {
    FWindow = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == WM_APP) {
        DraggingSeen = DraggingNow();
        FInput();
        if (AutoEnd) PostEnd();
      } else if (m.Msg == WM_APP + 2) {
        if (OnSent) OnSent();
      } else if (m.Msg == WM_APP + 1) {
        LoopStillRunning = DraggingNow();
        if (GetCapture()) ReleaseCapture();
      } else {
        m.Result = DefWindowProcW(FWindow, m.Msg, m.WParam, m.LParam);
      }
    });
  }
  ~TDragInfoScript() { DeallocateHWnd(FWindow); }
  TDragInfoScript(const TDragInfoScript&) = delete;
  TDragInfoScript& operator=(const TDragInfoScript&) = delete;
  void PostStart() { PostMessageW(FWindow, WM_APP, 0, 0); }
  // The closing marker; any thread may post it.
  void PostEnd() { PostMessageW(FWindow, WM_APP + 1, 0, 0); }
  HWND Window() const { return FWindow; }
  // Without it the input posts the closing marker itself.
  bool AutoEnd = true;
  // Runs for a WM_APP + 2 sent to the window (from another thread too).
  std::function<void()> OnSent;

  bool DraggingSeen = false;
  bool LoopStillRunning = false;

 private:
  static bool DraggingNow() {
    IdxBarDesignController* controller = dxBarDesignControllerSlot();
    return controller && controller->IsItemDragging();
  }
  std::function<void()> FInput;
  HWND FWindow = nullptr;
};

// Posts a mouse message to the window that holds the capture (else to the
// window under the point), with the cursor put there as a real mouse would.
void DragInfoPostMouse(UINT AMessage, TPoint AScreen, WPARAM AKeys, HWND AWnd = nullptr) {
  SetCursorPos(AScreen.X, AScreen.Y);
  HWND wnd = AWnd ? AWnd : (GetCapture() ? GetCapture() : WindowFromPoint(POINT{AScreen.X, AScreen.Y}));
  POINT client{AScreen.X, AScreen.Y};
  ScreenToClient(wnd, &client);
  PostMessageW(wnd, AMessage, AKeys, MAKELPARAM(client.x, client.y));
}

std::vector<String> DragInfoCaptions(TdxBar* ABar) {
  std::vector<String> captions;
  for (int i = 0; i < ABar->ItemLinks()->Count(); ++i) captions.push_back(ABar->ItemLinks()->Items(i)->Caption());
  return captions;
}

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
  TDragInfoScript script([&] {
    firstKept = dxBarSubMenuDragWindowKeeper() && dxBarSubMenuDragWindowKeeper()(nullptr, menuWindow);
    secondKept = dxBarSubMenuDragWindowKeeper() && dxBarSubMenuDragWindowKeeper()(nullptr, secondWindow);
    DragInfoPostMouse(WM_MOUSEMOVE, target, MK_LBUTTON);
    DragInfoPostMouse(WM_LBUTTONUP, target, 0);
  });
  DragInfoPostMouse(WM_LBUTTONDOWN, press, MK_LBUTTON, list->Handle());
  // Far enough for the platform's drag detection, which measures from where
  // the cursor is at the press: the cursor stays there until the move is read.
  const TPoint away = list->ScreenToClient(TPoint(press.X - 40, press.Y));
  PostMessageW(list->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.X, away.Y));
  script.PostStart();
  PumpQueuedMessages();

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(DragInfoCaptions(Toolbar), (std::vector<String>{L"Open", L"Print", L"Save"}));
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
  // only the capture's loss can end it.
  TListBox* list = Custom->lbItems;
  ASSERT_TRUE(list->HandleAllocated());
  const TPoint press = CommandRowCenter(Print);
  HWND other = Form->Handle();
  std::thread sender;
  TDragInfoScript* running = nullptr;
  TDragInfoScript script([&] {
    HWND window = running->Window();
    sender = std::thread([window, running] {
      SendMessageW(window, WM_APP + 2, 0, 0);
      running->PostEnd();
    });
  });
  running = &script;
  script.AutoEnd = false;
  script.OnSent = [other] { SetCapture(other); };
  DragInfoPostMouse(WM_LBUTTONDOWN, press, MK_LBUTTON, list->Handle());
  const TPoint away = list->ScreenToClient(TPoint(press.X - 40, press.Y));
  PostMessageW(list->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.X, away.Y));
  script.PostStart();
  PumpQueuedMessages();
  if (sender.joinable()) sender.join();
  PumpQueuedMessages();
  if (GetCapture()) ReleaseCapture();

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(DragInfoCaptions(Toolbar), (std::vector<String>{L"Open", L"Save"}));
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
  TDragInfoScript script([&] {
    DragInfoPostMouse(WM_MOUSEMOVE, target, MK_LBUTTON);
    if (c.End == TItemDragEnd::CopyWithCtrl) PostMessageW(GetCapture(), WM_KEYDOWN, VK_CONTROL, 1);
    if (c.End == TItemDragEnd::Escape) PostMessageW(GetCapture(), WM_KEYDOWN, VK_ESCAPE, 1);
    if (c.End == TItemDragEnd::CaptureLost) SetCapture(other);
    DragInfoPostMouse(WM_LBUTTONUP, target, 0);
  });
  HWND bar = BarOf(Toolbar)->WindowHandle();
  // The cursor is put there first: whatever moves that makes are handled before the press.
  SetCursorPos(press.X, press.Y);
  PumpQueuedMessages();
  DragInfoPostMouse(WM_MOUSEMOVE, press, 0, bar);
  DragInfoPostMouse(WM_LBUTTONDOWN, press, MK_LBUTTON, bar);
  PumpQueuedMessages();
  // Out of the drag rectangle: the toolbar starts the drag.
  DragInfoPostMouse(WM_MOUSEMOVE, TPoint(press.X, press.Y + 20), MK_LBUTTON, bar);
  script.PostStart();
  PumpQueuedMessages();
  if (GetCapture()) ReleaseCapture();
  PumpQueuedMessages();

  EXPECT_TRUE(script.DraggingSeen);
  EXPECT_FALSE(script.LoopStillRunning);
  EXPECT_EQ(DragInfoCaptions(Toolbar), c.Standard);
  EXPECT_EQ(DragInfoCaptions(Edit), c.EditLinks);
  if (Toolbar->ItemLinks()->Count() == 2) EXPECT_EQ(Toolbar->ItemLinks()->Items(1)->BeginGroup(), c.SaveBeginsGroup);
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
