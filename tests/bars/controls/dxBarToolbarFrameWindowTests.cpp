// The frame of toolbar windows driven by real messages: the floating
// toolbar's close button with its capture loop, resizing by the edges,
// keeping it on the screen, the mark's hint timer, the MDI area's close
// button, keys that move between toolbars and click by accelerator, fonts,
// a window destroyed from outside, popup toolbars, and pixels of vertical
// captions and of the floating frame.
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarToolbarFrame.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarRoutines.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/FreedMemory.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

TPoint Center(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

TRect WindowRect(HWND AWnd) {
  RECT r{};
  GetWindowRect(AWnd, &r);
  return TRect(r.left, r.top, r.right, r.bottom);
}

// A point given in a toolbar window's coordinates, on the screen.
TPoint ScreenOf(TdxBarControl* AControl, TPoint AWindowPoint) {
  const TRect r = WindowRect(AControl->WindowHandle());
  return TPoint(r.Left + AWindowPoint.X, r.Top + AWindowPoint.Y);
}

class TToolbarFrameTest : public TBarWindowTest {
 protected:
  // The frame drawn and tracked by the bars themselves: the classic looks
  // leave the close button to the system and put the mark at the caption's
  // left end.
  void SetUp() override {
    TBarWindowTest::SetUp();
    Manager->SetStyle(bmsFlat);
  }
  // A floating toolbar's window framed for its painter's look: shown, with the
  // look's content offsets between the window and its client area.
  void ExpectFramedForItsLook(TdxBar* ABar) {
    TdxBarControl* control = ControlOf(ABar);
    ASSERT_NE(control, nullptr);
    const HWND wnd = control->WindowHandle();
    EXPECT_TRUE(IsWindowVisible(wnd));
    const TRect window = WindowRect(wnd);
    RECT client{};
    GetClientRect(wnd, &client);
    const TRect offsets = control->GetPainter()->GetToolbarContentOffsets(ABar, dsNone, false);
    EXPECT_EQ(window.Width() - client.right, offsets.Left + offsets.Right);
    EXPECT_EQ(window.Height() - client.bottom, offsets.Top + offsets.Bottom);
  }
  // A floating toolbar at a screen place, as wide as its items in one row.
  TdxBar* AddFloating(std::initializer_list<const wchar_t*> ACaptions, TPoint APlace = TPoint(300, 300)) {
    // The form shows first: its floating toolbar then lies above it.
    if (!Form->Visible()) Form->Show();
    PumpQueuedMessages();
    TdxBar* bar = Manager->AddToolBar();
    bar->SetFloatLeft(APlace.X);
    bar->SetFloatTop(APlace.Y);
    bar->SetFloatClientWidth(400);
    bar->SetDockingStyle(dsNone);
    for (const wchar_t* caption : ACaptions) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      button->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
      bar->ItemLinks()->Add(button);
    }
    bar->SetVisible(true);
    PumpQueuedMessages();
    return bar;
  }
  // What the system does before a mouse message: it asks the window what
  // lies under the cursor.
  static LRESULT HitTest(TdxBarControl* AControl, TPoint AScreen) {
    SetCursorPos(AScreen.X, AScreen.Y);
    return SendMessageW(AControl->WindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(AScreen.X, AScreen.Y));
  }
  // Posts a mouse message at a screen point in the window's client coordinates.
  static void PostMouse(TdxBarControl* AControl, UINT AMessage, TPoint AScreen, WPARAM AKeys = 0) {
    SetCursorPos(AScreen.X, AScreen.Y);
    const TPoint client = AControl->ScreenToClient(AScreen);
    PostMessageW(AControl->WindowHandle(), AMessage, AKeys,
                 MAKELPARAM(static_cast<WORD>(client.X), static_cast<WORD>(client.Y)));
  }
  // A press as the system delivers it: hit test, then the button message.
  static void Press(TdxBarControl* AControl, TPoint AScreen) {
    HitTest(AControl, AScreen);
    PostMouse(AControl, WM_LBUTTONDOWN, AScreen, MK_LBUTTON);
  }
  std::set<int> RowTops(TdxBar* ABar) {
    std::set<int> tops;
    for (int i = 0; i < ABar->ItemLinks()->Count(); ++i) tops.insert(ABar->ItemLinks()->Items(i)->ItemRect().Top);
    return tops;
  }
};

struct TBarCloseWatch : TObject {
  std::vector<TdxBar*> Closed;
  int CloseButtonClicks = 0;
  void BarClose(TdxBarManager*, TdxBar* ABar) { Closed.push_back(ABar); }
  void CloseButtonClick(TObject*) { ++CloseButtonClicks; }
};

}  // namespace

TEST_F(TToolbarFrameTest, FloatingFrameAnswersResizeEdgesCaptionAndCloseButton) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  const TRect window = WindowRect(control->WindowHandle());
  EXPECT_EQ(HTTOP, HitTest(control, TPoint(window.Left + 40, window.Top)));
  EXPECT_EQ(HTLEFT, HitTest(control, TPoint(window.Left, window.Top + window.Height() / 2)));
  EXPECT_EQ(HTRIGHT, HitTest(control, TPoint(window.Right - 1, window.Top + window.Height() / 2)));
  EXPECT_EQ(HTBOTTOM, HitTest(control, TPoint(window.Left + 40, window.Bottom - 1)));
  const TRect caption = control->ClientToWindowRect(control->GetCaptionRect());
  EXPECT_EQ(HTCLIENT, HitTest(control, ScreenOf(control, TPoint(caption.Left + 3, caption.Top + 3))));
  EXPECT_EQ(HTCAPTION, control->HitTest());
  EXPECT_EQ(HTCLIENT, HitTest(control, ScreenOf(control, Center(control->GetCloseButtonWindowRect()))));
  EXPECT_EQ(HTCLOSE, control->HitTest());
  EXPECT_EQ(HTCLIENT, HitTest(control, ScreenCenter(bar, 0)));
  EXPECT_EQ(0, control->HitTest()) << "a press on an item is the item's";
}

TEST_F(TToolbarFrameTest, CloseButtonClosesOnlyWhenReleasedOverIt) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  TBarCloseWatch watch;
  Manager->OnBarClose = TdxBarEvent::Bind<&TBarCloseWatch::BarClose>(&watch);
  const TPoint close = ScreenOf(control, Center(control->GetCloseButtonWindowRect()));
  const TPoint away = ScreenCenter(bar, 0);

  // Pressed, then dragged off and released elsewhere: the bar stays. (The
  // close box's own loop takes the move and the release.)
  TdxBarMarkState whilePressed = msNone, whileAway = msNone;
  Gesture({{close, MOUSEEVENTF_LEFTDOWN},
           {away, 0, [&] { whilePressed = control->CloseButtonState(); }},
           {away, MOUSEEVENTF_LEFTUP, [&] { whileAway = control->CloseButtonState(); }}});
  EXPECT_EQ(msPressed, whilePressed);
  EXPECT_EQ(msSelected, whileAway) << "held away from the button";
  EXPECT_TRUE(bar->Visible());
  EXPECT_TRUE(watch.Closed.empty());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(msNone, control->CloseButtonState());

  // Released over it: the toolbar hides and the manager tells.
  Click(close);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(nullptr, ControlOf(bar));
  ASSERT_EQ(1u, watch.Closed.size());
  EXPECT_EQ(bar, watch.Closed[0]);
  Manager->OnBarClose = nullptr;
}

namespace {

// A visibility handler that frees the toolbar it hears hidden.
struct TBarFreeOnHide : TObject {
  bool Freed = false;
  void VisibleChange(TdxBarManager*, TdxBar* ABar) {
    if (ABar->Visible()) return;
    Freed = true;
    TObject::Free(ABar);
  }
};

}  // namespace

// The close box hides the toolbar first; a handler that frees it then leaves
// no toolbar to report closed.
TEST_F(TToolbarFrameTest, TheCloseBoxReportsNoToolbarThatAVisibilityHandlerFreed) {
  TdxBar* bar = AddFloating({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  TBarCloseWatch watch;
  TBarFreeOnHide freeOnHide;
  Manager->OnBarClose = TdxBarEvent::Bind<&TBarCloseWatch::BarClose>(&watch);
  Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TBarFreeOnHide::VisibleChange>(&freeOnHide);
  const int bars = Manager->Bars()->Count();
  Click(ScreenOf(control, Center(control->GetCloseButtonWindowRect())));
  Manager->OnBarClose = nullptr;
  Manager->OnBarVisibleChange = nullptr;
  EXPECT_TRUE(freeOnHide.Freed);
  EXPECT_EQ(Manager->Bars()->Count(), bars - 1);
  EXPECT_TRUE(watch.Closed.empty());
}

TEST_F(TToolbarFrameTest, QuitRequestDuringTheCloseButtonLoopStillEndsTheOuterLoop) {
  TdxBar* bar = AddFloating({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  Press(control, ScreenOf(control, Center(control->GetCloseButtonWindowRect())));
  TPostedAction quit([] { PostQuitMessage(7); });
  bool quitSeen = false;
  WPARAM code = 0;
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      quitSeen = true;
      code = msg.wParam;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_TRUE(quit.Ran());
  EXPECT_TRUE(quitSeen);
  EXPECT_EQ(7u, code);
  EXPECT_TRUE(bar->Visible()) << "the quit request is no release";
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(TToolbarFrameTest, DraggingAnEdgeRewrapsTheItems) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库", L"五金件", L"退出系统"});
  TdxBarControl* control = ControlOf(bar);
  const HWND wnd = control->WindowHandle();
  const TRect before = WindowRect(wnd);
  ASSERT_EQ(1u, RowTops(bar).size());

  // The right edge dragged to half the width: more rows, a taller window.
  RECT sizing{before.Left, before.Top, before.Left + before.Width() / 2, before.Bottom};
  EXPECT_EQ(1, SendMessageW(wnd, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&sizing)));
  EXPECT_EQ(before.Left, sizing.left);
  EXPECT_LE(sizing.right - sizing.left, before.Width() / 2);
  EXPECT_GT(sizing.bottom - sizing.top, before.Height());
  SetWindowPos(wnd, nullptr, sizing.left, sizing.top, sizing.right - sizing.left, sizing.bottom - sizing.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  PumpQueuedMessages();
  EXPECT_GT(RowTops(bar).size(), 1u);
  EXPECT_EQ(control->ClientWidth(), bar->FloatClientWidth()) << "the new size is stored";

  // A corner changes nothing; the top edge stops at -15.
  SetWindowPos(wnd, nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const TRect now = WindowRect(wnd);
  RECT corner{0, 0, 900, 900};
  SendMessageW(wnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&corner));
  EXPECT_EQ(now, TRect(corner.left, corner.top, corner.right, corner.bottom));
  RECT top{now.Left, -400, now.Right, now.Bottom};
  SendMessageW(wnd, WM_SIZING, WMSZ_TOP, reinterpret_cast<LPARAM>(&top));
  EXPECT_EQ(-15, top.top);

  MINMAXINFO info{};
  SendMessageW(wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(10, info.ptMinTrackSize.x);
  EXPECT_EQ(30000, info.ptMaxTrackSize.y);
}

TEST_F(TToolbarFrameTest, RightEdgeDraggedWithTheMouseWrapsTheItems) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库", L"五金件", L"退出系统"});
  TdxBarControl* control = ControlOf(bar);
  const HWND wnd = control->WindowHandle();
  const TRect before = WindowRect(wnd);
  ASSERT_EQ(1u, RowTops(bar).size());
  // A press on the right edge: its sizing loop follows the pointer until the
  // button comes up.
  const TPoint edge(before.Right - 1, before.Top + before.Height() / 2);
  ASSERT_EQ(HTRIGHT, HitTest(control, edge));
  const TPoint target(before.Left + before.Width() / 2, edge.Y);
  Gesture({{edge, MOUSEEVENTF_LEFTDOWN}, {target}, {target, MOUSEEVENTF_LEFTUP}});
  const TRect after = WindowRect(wnd);
  EXPECT_EQ(before.Left, after.Left);
  EXPECT_LE(after.Right, target.X) << "no wider than the pointer left it";
  EXPECT_GT(after.Height(), before.Height()) << "the items wrapped into more rows";
  EXPECT_GT(RowTops(bar).size(), 1u);
  EXPECT_EQ(control->ClientWidth(), bar->FloatClientWidth()) << "the new size is stored";
}

TEST_F(TToolbarFrameTest, FloatingToolbarMovedOffTheScreensComesBack) {
  TdxBar* bar = AddFloating({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetCursorPos(work.left + 100, work.top + 100);
  SetWindowPos(control->WindowHandle(), nullptr, work.left - 5000, work.top - 4000, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  TRect r = WindowRect(control->WindowHandle());
  EXPECT_EQ(work.left, r.Left);
  EXPECT_EQ(work.top, r.Top);
  SetWindowPos(control->WindowHandle(), nullptr, work.right + 10, work.top + 50, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  r = WindowRect(control->WindowHandle());
  EXPECT_EQ(work.right, r.Right) << "only the axis it left on is corrected";
  EXPECT_EQ(work.top + 50, r.Top);
}

TEST_F(TToolbarFrameTest, MarkHintGoesWhenTheTimerFindsTheCursorOffTheMark) {
  Manager->SetShowHint(true);
  TdxBar* bar = AddFloating({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMark());
  const TPoint mark = ScreenOf(control, Center(control->GetMarkWindowRect()));
  HitTest(control, mark);
  MouseMoveTo(mark);
  EXPECT_EQ(msSelected, control->MarkState());
  EXPECT_TRUE(control->MoreButtonsHintTimerRunning());
  EXPECT_EQ(control, dxBarHintObject()) << "the mark asks for \"More Buttons\"";
  // A tick with the cursor still on the mark changes nothing.
  SendMessageW(control->WindowHandle(), WM_TIMER, dxBarMoreButtonsHintTimerID, 0);
  EXPECT_EQ(msSelected, control->MarkState());
  // The cursor goes to the caption; the next tick ends the hint.
  const TRect caption = control->ClientToWindowRect(control->GetCaptionRect());
  const TPoint onCaption = ScreenOf(control, TPoint(caption.Left + 3, caption.Top + 3));
  SetCursorPos(onCaption.X, onCaption.Y);
  SendMessageW(control->WindowHandle(), WM_TIMER, dxBarMoreButtonsHintTimerID, 0);
  EXPECT_EQ(msNone, control->MarkState());
  EXPECT_FALSE(control->MoreButtonsHintTimerRunning());
  EXPECT_EQ(nullptr, dxBarHintObject());
}

TEST_F(TToolbarFrameTest, PressOnTheMarkTogglesIt) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMark());
  const TPoint mark = control->ClientToScreen(Center(control->GetMarkRect()));
  EXPECT_EQ(HTCLIENT, HitTest(control, mark));
  EXPECT_EQ(0, control->HitTest()) << "the mark is no move zone";
  Click(mark);
  EXPECT_EQ(msPressed, control->MarkState());
  Click(mark);
  EXPECT_EQ(msSelected, control->MarkState());
  // A double click ends as a single click does: pressed.
  DoubleClick(mark);
  EXPECT_EQ(msPressed, control->MarkState());
}

namespace {

// A designer whose quick-customization popup is a plain popup toolbar of the
// toolbar whose mark was pressed.
class TQuickPopupDesigner : public IdxBarDesignController {
 public:
  TdxBarControl* ShowQuickControl(TdxBarControl* ABarControl, const TRect& AOwnerRect) override {
    OwnerRect = AOwnerRect;
    Popup = TdxBarControl::CreateForPopup(ABarControl, ABarControl->Bar());
    Popup->SetOwnerBounds(AOwnerRect);
    return Popup;
  }
  TdxBarControl* Popup = nullptr;
  TRect OwnerRect;
};

}  // namespace

TEST_F(TToolbarFrameTest, PressedMarkHoldsTheQuickPopupAgainstItUntilReleased) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  TQuickPopupDesigner designer;
  TDesignControllerScope scope(&designer);
  const TRect markRect = control->GetMarkRect();
  const TPoint mark = control->ClientToScreen(Center(markRect));
  Click(mark);
  ASSERT_NE(nullptr, designer.Popup);
  EXPECT_EQ(designer.Popup, control->QuickPopup());
  const TPoint corner = control->ClientToScreen(TPoint(markRect.Left, markRect.Top));
  EXPECT_EQ(TRect(corner.X, corner.Y, corner.X + markRect.Width(), corner.Y + markRect.Height()), designer.OwnerRect);
  // The toolbar moves: the popup's owner rectangle follows the mark.
  TdxDockControl* dock = Dock(dsTop);
  const TRect dockBefore = WindowRect(dock->WindowHandle());
  Form->SetBounds(Form->Left() + 30, Form->Top(), Form->Width(), Form->Height());
  SetWindowPos(control->WindowHandle(), nullptr, control->Left() + 1, control->Top(), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpQueuedMessages();
  ASSERT_EQ(designer.Popup, control->QuickPopup());
  const TPoint moved = control->ClientToScreen(TPoint(control->GetMarkRect().Left, control->GetMarkRect().Top));
  EXPECT_EQ(moved, TPoint(designer.Popup->OwnerBounds().Left, designer.Popup->OwnerBounds().Top));
  EXPECT_NE(dockBefore.Left, WindowRect(dock->WindowHandle()).Left);
  // A second press releases the mark and frees the popup.
  TcxObjectLinkScope popup(designer.Popup);
  const TPoint again = control->ClientToScreen(Center(control->GetMarkRect()));
  Click(again);
  EXPECT_FALSE(popup.Alive());
  EXPECT_EQ(nullptr, control->QuickPopup());
  EXPECT_EQ(msSelected, control->MarkState());
}

// The quick popup goes by itself while the mark is pressed (its own close,
// code of the program); a bar made at once may sit at its address. The
// toolbar forgets the popup as it goes, and releasing the mark frees nothing
// of another's.
TEST_F(TToolbarFrameTest, AQuickPopupThatWentIsForgottenAndABarAtItsAddressIsNotFreed) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  TQuickPopupDesigner designer;
  TDesignControllerScope scope(&designer);
  const TPoint mark = control->ClientToScreen(Center(control->GetMarkRect()));
  Click(mark);
  ASSERT_NE(nullptr, designer.Popup);
  ASSERT_EQ(designer.Popup, control->QuickPopup());
  TObject* const place = designer.Popup;
  TObject::Free(designer.Popup);
  designer.Popup = nullptr;
  EXPECT_EQ(nullptr, control->QuickPopup());
  // A bar window made since, at the same address, as the live list tells.
  dxBarTrackLiveControl(place);
  {
    TFreedMemoryKept kept;
    Click(control->ClientToScreen(Center(control->GetMarkRect())));
  }
  dxBarUntrackLiveControl(place);
  EXPECT_EQ(msSelected, control->MarkState());
}

TEST_F(TToolbarFrameTest, CloseButtonOfTheMainMenuBarClicksOnRelease) {
  Manager->SetShowCloseButton(true);
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetIsMainMenu(true);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMDIArea());
  ASSERT_FALSE(control->ShowsMDIButtons());
  TBarCloseWatch watch;
  Manager->OnCloseButtonClick = TNotifyEvent::Bind<&TBarCloseWatch::CloseButtonClick>(&watch);
  const TPoint button = control->ClientToScreen(Center(control->GetMDIButtonRect(mdibClose)));
  const TPoint away = ScreenCenter(bar, 0);

  MouseMoveTo(button);
  MouseDown(button);
  EXPECT_EQ(control->WindowHandle(), GetCapture());
  EXPECT_EQ(4, control->MDIButtonDrawState(mdibClose)) << "held with the cursor on it";
  MouseMoveTo(away);
  EXPECT_EQ(3, control->MDIButtonDrawState(mdibClose)) << "held with the cursor away";
  MouseUp(away);
  EXPECT_EQ(0, watch.CloseButtonClicks);
  EXPECT_EQ(nullptr, GetCapture());

  Click(button);
  EXPECT_EQ(1, watch.CloseButtonClicks);
  EXPECT_FALSE(dxBarMDIButtonPressState().Pressed);
  Manager->OnCloseButtonClick = nullptr;
}

// Another window that takes the mouse while the close button is held (a
// drag that some control of the program begins, say) ends the hold: the
// state is shared by every toolbar, and a hold that outlived its capture
// swallowed the next click on any toolbar and stopped their hot tracking.
TEST_F(TToolbarFrameTest, CloseButtonHeldWhenAnotherWindowTakesTheMouseLetsGo) {
  Manager->SetShowCloseButton(true);
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetIsMainMenu(true);
  TdxBar* other = AddToolbar({L"材料库", L"五金件"}, dsBottom);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMDIArea());
  TBarCloseWatch watch;
  Manager->OnCloseButtonClick = TNotifyEvent::Bind<&TBarCloseWatch::CloseButtonClick>(&watch);
  const TPoint button = control->ClientToScreen(Center(control->GetMDIButtonRect(mdibClose)));
  const TPoint nowhere = Form->ClientToScreen(TPoint(Form->ClientWidth() / 2, Form->ClientHeight() / 2));

  // Released over the button and released over no toolbar.
  for (const TPoint release : {button, nowhere}) {
    SCOPED_TRACE(release == button ? "released over the button" : "released elsewhere");
    Form->Clicks.clear();
    MouseMoveTo(button);
    MouseDown(button);
    ASSERT_EQ(control->WindowHandle(), GetCapture());
    ASSERT_TRUE(dxBarMDIButtonPressState().Pressed);
    HWND taker = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, taker);
    SetCapture(taker);
    EXPECT_FALSE(dxBarMDIButtonPressState().Pressed);
    EXPECT_EQ(0, control->MDIButtonDrawState(mdibClose)) << "drawn released";
    ReleaseCapture();
    DestroyWindow(taker);
    MouseUp(release);
    EXPECT_EQ(0, watch.CloseButtonClicks) << "the hold had ended";

    Click(ScreenCenter(other, 1));
    EXPECT_EQ(Form->Clicks, (std::vector<TdxBarItem*>{other->ItemLinks()->Items(1)->Item()}));
  }
  Manager->OnCloseButtonClick = nullptr;
}

// The hold is the toolbar's that has the mouse: another toolbar going meanwhile (the
// program hides one as the user holds the button) neither ends it nor leaves the
// mouse held by the menu bar after the release.
TEST_F(TToolbarFrameTest, CloseButtonHeldWhileAnotherToolbarGoesClicksOnRelease) {
  Manager->SetShowCloseButton(true);
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetIsMainMenu(true);
  TdxBar* going = AddToolbar({L"封边带"}, dsBottom);
  TdxBar* other = AddToolbar({L"材料库", L"五金件"}, dsBottom);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMDIArea());
  TBarCloseWatch watch;
  Manager->OnCloseButtonClick = TNotifyEvent::Bind<&TBarCloseWatch::CloseButtonClick>(&watch);
  const TPoint button = control->ClientToScreen(Center(control->GetMDIButtonRect(mdibClose)));
  MouseMoveTo(button);
  MouseDown(button);
  ASSERT_EQ(control->WindowHandle(), GetCapture());
  TObject::Free(going);
  EXPECT_TRUE(dxBarMDIButtonPressState().Pressed);
  EXPECT_EQ(4, control->MDIButtonDrawState(mdibClose)) << "drawn held";
  MouseUp(button);
  EXPECT_EQ(1, watch.CloseButtonClicks);
  EXPECT_EQ(nullptr, GetCapture());
  Click(ScreenCenter(other, 1));
  EXPECT_EQ(Form->Clicks, (std::vector<TdxBarItem*>{other->ItemLinks()->Items(1)->Item()}));
  Manager->OnCloseButtonClick = nullptr;
}

// A manager of the program's own that hears its events through the
// manager's dispatchers, as a descendant may.
class TDispatchLogManager : public TdxBarManager {
  DECLARE_CLASS(TDispatchLogManager, TdxBarManager)
  explicit TDispatchLogManager(TComponent* AOwner) : TdxBarManager(AOwner) {}
  void DoBarClose(TdxBar* ABar) override {
    Log.push_back(L"bar close " + ABar->Caption());
    TdxBarManager::DoBarClose(ABar);
  }
  void DoCloseButtonClick() override {
    Log.push_back(L"close button");
    TdxBarManager::DoCloseButtonClick();
  }
  std::vector<String> Log;
};

TEST_F(TToolbarFrameTest, CloseButtonsGoThroughTheManagersDispatchers) {
  TObject::Free(Manager);
  auto* manager = Make<TDispatchLogManager>(Form);
  Manager = manager;
  Manager->SetStyle(bmsFlat);
  TBarCloseWatch watch;
  Manager->OnBarClose = TdxBarEvent::Bind<&TBarCloseWatch::BarClose>(&watch);
  Manager->OnCloseButtonClick = TNotifyEvent::Bind<&TBarCloseWatch::CloseButtonClick>(&watch);
  TdxBar* floating = AddFloating({L"订单查询"});
  floating->SetCaption(L"查询");
  TdxBarControl* control = ControlOf(floating);
  const TPoint close = ScreenOf(control, Center(control->GetCloseButtonWindowRect()));
  Click(close);
  ASSERT_FALSE(floating->Visible());

  Manager->SetShowCloseButton(true);
  TdxBar* menu = AddToolbar({L"退出系统"});
  menu->SetIsMainMenu(true);
  control = ControlOf(menu);
  const TPoint button = control->ClientToScreen(Center(control->GetMDIButtonRect(mdibClose)));
  Click(button);
  EXPECT_EQ(manager->Log, (std::vector<String>{L"bar close 查询", L"close button"}));
  EXPECT_EQ(watch.Closed, (std::vector<TdxBar*>{floating}));
  EXPECT_EQ(watch.CloseButtonClicks, 1);
  Manager->OnBarClose = nullptr;
  Manager->OnCloseButtonClick = nullptr;
}

TEST_F(TToolbarFrameTest, CtrlTabMovesToTheNextToolbarAndEscapeCloses) {
  TdxBar* first = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* second = AddToolbar({L"五金件", L"退出系统"});
  TdxBarControl* one = ControlOf(first);
  TdxBarControl* two = ControlOf(second);
  one->BarGetFocus(ButtonControl(first, 0));
  ASSERT_TRUE(one->IsActive());
  TypeKey(VK_TAB, true);
  EXPECT_FALSE(one->IsActive());
  EXPECT_TRUE(two->IsActive());
  EXPECT_EQ(ButtonControl(second, 0), two->SelectedControl());
  // Past the last toolbar the walk wraps to the first.
  TypeKey(VK_TAB, true);
  EXPECT_TRUE(one->IsActive());
  TypeKey(VK_ESCAPE);
  EXPECT_FALSE(one->IsActive());
  EXPECT_TRUE(one->ClosedByEscape());
  EXPECT_EQ(nullptr, dxBarActiveBarControl());
}

TEST_F(TToolbarFrameTest, AcceleratorClicksAUniqueItemAndOnlySelectsASharedOne) {
  TdxBar* bar = AddToolbar({L"订单(&Q)", L"材料(&W)", L"五金(&W)", L"退出(&E)"});
  // Buttons that show their captions answer to their accelerators.
  for (int i = 0; i < bar->ItemLinks()->Count(); ++i) bar->ItemLinks()->Items(i)->Item()->SetPaintStyle(psCaption);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  control->BarGetFocus(ButtonControl(bar, 0));
  TypeKey('E');
  ASSERT_EQ(1u, Form->Clicks.size());
  EXPECT_EQ(bar->ItemLinks()->Items(3)->Item(), Form->Clicks[0]);
  control->BarGetFocus(ButtonControl(bar, 0));
  TypeKey('W');
  EXPECT_EQ(1u, Form->Clicks.size()) << "two items answer to W";
  EXPECT_EQ(ButtonControl(bar, 1), control->SelectedControl());
  TypeKey('W');
  EXPECT_EQ(ButtonControl(bar, 2), control->SelectedControl()) << "the next one answering to W";
  control->BarLostFocus();
}

TEST_F(TToolbarFrameTest, BarFontReachesTheWindow) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  const int textSize = control->TextSize();
  const int height = control->Height();
  bar->Font()->SetHeight(bar->Font()->Height() * 2);
  PumpQueuedMessages();
  EXPECT_EQ(bar->Font()->Height(), control->Font()->Height());
  EXPECT_GT(control->TextSize(), textSize);
  EXPECT_GT(control->Height(), height);
}

TEST_F(TToolbarFrameTest, WindowDestroyedFromOutsideHidesTheBarUntilItsDockComesBack) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  // The form has its window: windows destroyed from now on are remembered.
  Manager->BeginBarRestoring();
  DestroyWindow(ControlOf(bar)->WindowHandle());
  PumpQueuedMessages();
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(nullptr, ControlOf(bar));
  EXPECT_GE(Manager->RestoreQueueIndexOf(bar), 0);
  Manager->RestoreQueuedBars(Manager->Bars()->DockControls(dsTop));
  PumpQueuedMessages();
  EXPECT_TRUE(bar->Visible());
  ASSERT_NE(nullptr, ControlOf(bar));
  EXPECT_TRUE(IsWindowVisible(ControlOf(bar)->WindowHandle()));
}

TEST_F(TToolbarFrameTest, CaptionDoubleClickDocksANeverDockedBarOnANewLastRow) {
  AddToolbar({L"订单查询"});
  TdxBar* bar = AddFloating({L"材料库"});
  bar->SetDockedDockingStyle(dsNone);
  TdxBarControl* control = ControlOf(bar);
  const TRect caption = control->ClientToWindowRect(control->GetCaptionRect());
  const TPoint onCaption = ScreenOf(control, TPoint(caption.Left + 3, caption.Top + 3));
  DoubleClick(onCaption);
  EXPECT_EQ(dsTop, bar->DockingStyle());
  EXPECT_TRUE(bar->OneOnRow());
  EXPECT_EQ(1, bar->Row());
  EXPECT_EQ(2, Dock(dsTop)->RowCount());
}

TEST_F(TToolbarFrameTest, PopupToolbarOpensAboveAnOwnerNearTheBottom) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* parent = ControlOf(bar);
  TdxBarControl* popup = TdxBarControl::CreateForPopup(parent, bar);
  ASSERT_TRUE(popup->IsPopupWindow());
  EXPECT_EQ(bar, popup->PopupBar());
  EXPECT_NE(bar, popup->Bar()) << "its links belong to a hidden toolbar of its own";
  EXPECT_TRUE(popup->Bar()->Hidden());
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect owner(work.left + 100, work.bottom - 10, work.left + 160, work.bottom);
  popup->Popup(owner);
  const TRect r = WindowRect(popup->WindowHandle());
  EXPECT_EQ(owner.Top, r.Bottom);
  EXPECT_EQ(owner.Left, r.Left);
  EXPECT_TRUE(IsWindowVisible(popup->WindowHandle()));
  const int bars = Manager->Bars()->Count();
  TObject::Free(popup);
  EXPECT_EQ(bars - 1, Manager->Bars()->Count()) << "the hidden toolbar goes with the popup";
}

TEST_F(TToolbarFrameTest, TextOnALeftDockRunsDownwards) {
  TdxBar* bar = AddToolbar({L"Materials"}, dsLeft);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->IsVertical());
  const TRect client = control->ClientRect();
  TPaintDib dib(client.Width(), client.Height());
  SendMessageW(control->WindowHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT);
  const TRect item = bar->ItemLinks()->Items(0)->ItemRect();
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  TRect box(10000, 10000, -1, -1);
  for (int y = item.Top; y < item.Bottom; ++y)
    for (int x = item.Left; x < item.Right; ++x)
      if (dib.At(x, y) == text) {
        box = TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1));
      }
  ASSERT_GT(box.Right, box.Left) << "the caption is drawn";
  EXPECT_GT(box.Height(), 2 * box.Width()) << "a caption of nine letters runs down the bar";
}

TEST_F(TToolbarFrameTest, FloatingFrameDrawsCaptionAndBorderAroundTheClientArea) {
  TdxBar* bar = AddFloating({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  const TRect window = WindowRect(control->WindowHandle());
  TPaintDib dib(window.Width(), window.Height());
  SendMessageW(control->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.DC()), PRF_NONCLIENT);
  const TdxBarPainter* painter = control->Painter();
  const TRect caption = painter->CalcFloatingCaptionRect(TRect(0, 0, window.Width(), window.Height()));
  EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(painter->FloatingCaptionBackColor(control))),
            dib.At(caption.Left, caption.Top + 1));
  const TRect client = control->ClientBounds();
  EXPECT_EQ((std::set<COLORREF>{kMarker}), dib.ColorsIn(client)) << "the frame leaves the client area alone";
  EXPECT_NE(kMarker, dib.At(0, window.Height() / 2));
  EXPECT_NE(kMarker, dib.At(window.Width() - 1, window.Height() - 1));
  // The close button is part of the caption.
  const TRect close = control->GetCloseButtonWindowRect();
  EXPECT_NE((std::set<COLORREF>{kMarker}), dib.ColorsIn(close));
}

TEST_F(TToolbarFrameTest, WidenedFloatingToolbarShowsItsCaptionAtTheNewWidth) {
  TdxBar* bar = AddFloating({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  const HWND wnd = control->WindowHandle();
  const TRect before = WindowRect(wnd);
  // The system paints the frame while it resizes the window, before the
  // control has taken its new bounds.
  SetWindowPos(wnd, nullptr, 0, 0, before.Width() + 120, before.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpQueuedMessages();
  const TRect window = WindowRect(wnd);
  ASSERT_EQ(before.Width() + 120, window.Width());
  TPaintDib expected(window.Width(), window.Height());
  SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(expected.DC()), PRF_NONCLIENT);
  TPaintDib shown(window.Width(), window.Height());
  HDC dc = GetWindowDC(wnd);
  BitBlt(shown.DC(), 0, 0, window.Width(), window.Height(), dc, 0, 0, SRCCOPY);
  ReleaseDC(wnd, dc);
  const TRect close = control->GetCloseButtonWindowRect();
  ASSERT_GT(close.Left, before.Width()) << "the close button moved with the right edge";
  const TRect caption = control->Painter()->CalcFloatingCaptionRect(TRect(0, 0, window.Width(), window.Height()));
  int differing = 0;
  for (int y = caption.Top; y < caption.Bottom; ++y)
    for (int x = caption.Left; x < caption.Right; ++x) differing += expected.At(x, y) != shown.At(x, y) ? 1 : 0;
  EXPECT_EQ(0, differing) << "the caption on the screen is the one of the new width";
}

TEST_F(TToolbarFrameTest, CaptionButtonTracksTheMouseShowsItsHintAndClicksOnRelease) {
  Manager->SetShowHint(true);
  TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
  struct TCounter : TObject {
    int Clicks = 0;
    void Click(TObject*) { ++Clicks; }
  } counter;
  TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
  button->SetHint(L"帮助");
  button->SetOnClick(TNotifyEvent::Bind<&TCounter::Click>(&counter));
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  const TRect place = button->Rect();
  ASSERT_FALSE(place.IsEmpty()) << "the frame placed the button in the caption";
  EXPECT_LT(place.Right, control->GetMarkWindowRect().Left) << "left of the mark";
  const TPoint at = ScreenOf(control, Center(place));
  EXPECT_EQ(HTCLIENT, HitTest(control, at));
  EXPECT_EQ(HTOBJECT, control->HitTest()) << "a caption button is no move zone";

  MouseMoveTo(at);
  EXPECT_EQ(TdxBarCaptionButton::StateHot, button->State());
  auto* source = dynamic_cast<IdxBarHintSource*>(dxBarHintObject());
  ASSERT_NE(nullptr, source) << "the hot button asks for its hint";
  String hint, shortCut;
  EXPECT_TRUE(source->GetHintInfo(hint, shortCut));
  EXPECT_EQ(L"帮助", hint);

  Click(at);
  EXPECT_EQ(1, counter.Clicks);
  EXPECT_EQ(TdxBarCaptionButton::StateHot, button->State()) << "released over it";

  // Disabled: never hit, never clicked.
  button->SetEnabled(false);
  Click(at);
  EXPECT_EQ(1, counter.Clicks);
  EXPECT_EQ(TdxBarCaptionButton::StateDisabled, button->State());
}

// In every look a floating toolbar's caption buttons find their place in its
// caption, between what the caption starts with and the mark or close box at
// its end, and the pointer makes them hot there.
TEST_F(TToolbarFrameTest, CaptionButtonsTakeTheirPlaceInTheCaptionOfEveryLook) {
  for (TdxBarManagerStyle style : {bmsStandard, bmsEnhanced, bmsFlat, bmsXP, bmsOffice11}) {
    SCOPED_TRACE(static_cast<int>(style));
    Manager->SetStyle(style);
    TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
    TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
    PumpQueuedMessages();
    TdxBarControl* control = ControlOf(bar);
    RedrawWindow(control->WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const TRect place = button->Rect();
    ASSERT_FALSE(place.IsEmpty()) << "the button has no place in the caption";
    const TRect caption = control->ClientToWindowRect(control->GetCaptionRect());
    EXPECT_TRUE(place.Left >= caption.Left && place.Right <= caption.Right && place.Top >= caption.Top &&
                place.Bottom <= caption.Bottom);
    for (const TRect& other : {control->GetMarkWindowRect(), control->GetCloseButtonWindowRect()})
      EXPECT_TRUE(other.IsEmpty() || place.Right <= other.Left || place.Left >= other.Right) << "over the mark or close box";
    MouseMoveTo(ScreenOf(control, Center(place)));
    EXPECT_EQ(TdxBarCaptionButton::StateHot, button->State());
    MouseMoveTo(TPoint(0, 0));
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}

// The OnClick of a hot caption button frees the button: the hint the
// release asked for no longer tells of it when its delay ends, and nothing
// shows.
TEST_F(TToolbarFrameTest, ACaptionButtonFreedByItsClickIsNoLongerTheHintsButton) {
  Manager->SetShowHint(true);
  TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
  struct TDeleter : TObject {
    int Clicks = 0;
    void Click(TObject* ASender) {
      ++Clicks;
      TObject::Free(ASender);
    }
  } deleter;
  TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
  button->SetHint(L"帮助");
  button->SetOnClick(TNotifyEvent::Bind<&TDeleter::Click>(&deleter));
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  const TPoint at = ScreenOf(control, Center(button->Rect()));
  MouseMoveTo(at);
  ASSERT_EQ(TdxBarCaptionButton::StateHot, button->State());
  {
    TFreedMemoryKept kept;
    Click(at);
    ASSERT_EQ(1, deleter.Clicks);
    EXPECT_EQ(0, bar->CaptionButtons()->Count());
    EXPECT_EQ(0u, dxBarHintTimers().HintTimer) << "the hint of the freed button still waits to show";
    // The hint's delay ends as the timer would.
    if (const UINT_PTR timer = dxBarHintTimers().HintTimer) dxBarHintTimerFired(timer);
    PumpQueuedMessages();
  }
  IdxBarHintWindow* window = dxBarHintWindow();
  EXPECT_FALSE(window && window->IsVisible()) << "a hint shows for a button that is gone";
}

TEST_F(TToolbarFrameTest, GripperShowsTheMoveCursor) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  const HWND wnd = control->WindowHandle();
  const TPoint grip = control->ClientToScreen(TPoint(-2, 4));
  SetCursorPos(grip.X, grip.Y);
  SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(crSizeAll, control->Cursor());
  const TPoint item = ScreenCenter(bar, 0);
  SetCursorPos(item.X, item.Y);
  SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(crDefault, control->Cursor());
  // A toolbar that may not dock anywhere shows no move cursor.
  bar->SetNotDocking({dsNone, dsLeft, dsTop, dsRight, dsBottom});
  SetCursorPos(grip.X, grip.Y);
  SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(crDefault, control->Cursor());
}

TEST_F(TToolbarFrameTest, LeavingTheBarGivesTheFocusBackToTheWindowThatHadIt) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  auto* first = Make<TEdit>(Form);
  first->SetParent(Form);
  first->SetBounds(10, 100, 100, 24);
  auto* second = Make<TEdit>(Form);
  second->SetParent(Form);
  second->SetBounds(10, 140, 100, 24);
  PumpQueuedMessages();
  SetForegroundWindow(Form->WindowHandle());
  ::SetFocus(first->WindowHandle());
  ASSERT_EQ(first->WindowHandle(), GetFocus());
  TdxBarControl* control = ControlOf(bar);
  control->BarGetFocus(ButtonControl(bar, 1));
  EXPECT_TRUE(control->IsFocused());
  ::SetFocus(second->WindowHandle());
  control->BarLostFocus();
  EXPECT_FALSE(control->IsActive());
  ASSERT_TRUE(Application->Active());
  EXPECT_EQ(first->WindowHandle(), GetFocus());
}

TEST_F(TToolbarFrameTest, FrameIsHatchedWhileAnotherManagerCustomizes) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  const HWND wnd = control->WindowHandle();
  const TPoint offset = control->GetClientOffset();
  ASSERT_GT(offset.X, 1);
  auto gripperColors = [&] {
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    std::set<COLORREF> colors;
    HDC dc = GetWindowDC(wnd);
    for (int y = 0; y < control->Height(); ++y)
      for (int x = 0; x < offset.X; ++x) colors.insert(GetPixel(dc, x, y));
    ReleaseDC(wnd, dc);
    return colors;
  };
  const std::set<COLORREF> normal = gripperColors();
  auto* otherForm = Make<TBarWindowForm>(nullptr);
  TdxBarManager* other = Make<TdxBarManager>(otherForm);
  other->Customizing(true);
  ASSERT_TRUE(Manager->OtherManagerCustomizing());
  const std::set<COLORREF> hatched = gripperColors();
  other->Customizing(false);
  TObject::Free(otherForm);
  EXPECT_NE(normal, hatched);
  EXPECT_EQ(normal, gripperColors()) << "the frame is plain again";
}

TEST_F(TToolbarFrameTest, CaptionAndTurningReachTheWindow) {
  TdxBar* bar = AddToolbar({L"Materials"}, dsLeft);
  TdxBarControl* control = ControlOf(bar);
  bar->SetCaption(L"五金件");
  wchar_t text[32]{};
  GetWindowTextW(control->WindowHandle(), text, 32);
  EXPECT_EQ(String(L"五金件"), String(text));
  // The bar's text runs down the side dock until the toolbar is told not to turn it.
  LOGFONTW font{};
  GetObjectW(control->Canvas()->Font()->Handle(), sizeof font, &font);
  EXPECT_EQ(-900, font.lfEscapement);
  bar->SetRotateWhenVertical(false);
  EXPECT_FALSE(control->IsVertical());
  GetObjectW(control->Canvas()->Font()->Handle(), sizeof font, &font);
  EXPECT_EQ(0, font.lfEscapement);
}

TEST_F(TToolbarFrameTest, FloatingCaptionTextIsInTheMenuCaptionFont) {
  // Wide enough for some caption text left of the mark and the close button.
  TdxBar* bar = AddFloating({L"订单查询", L"材料库", L"五金件"});
  bar->SetCaption(L"板材工具栏");
  PumpQueuedMessages();
  // The caption text of the window as printed: the columns of the caption
  // left of its mark and close button.
  auto captionText = [&] {
    TdxBarControl* control = ControlOf(bar);
    const TRect window = WindowRect(control->WindowHandle());
    TPaintDib dib(window.Width(), window.Height());
    SendMessageW(control->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.DC()), PRF_NONCLIENT);
    const TRect caption = control->Painter()->CalcFloatingCaptionRect(TRect(0, 0, window.Width(), window.Height()));
    int right = std::min(caption.Right, control->GetCloseButtonWindowRect().Left);
    if (control->HasMark()) right = std::min(right, control->GetMarkWindowRect().Left);
    std::vector<std::vector<COLORREF>> columns;
    for (int x = caption.Left; x < right; ++x) {
      columns.emplace_back();
      for (int y = caption.Top; y < caption.Bottom; ++y) columns.back().push_back(dib.At(x, y));
    }
    return columns;
  };
  HFONT owned = nullptr;
  EXPECT_EQ(Manager->BarCaptionFont()->Handle(), dxBarFloatingCaptionFont(ControlOf(bar), owned));
  EXPECT_EQ(nullptr, owned) << "the manager's font is shared";
  const auto managerFont = captionText();
  std::set<COLORREF> colours;
  for (const auto& column : managerFont) colours.insert(column.begin(), column.end());
  ASSERT_GT(colours.size(), 1u) << "some text is drawn";

  // A bar font of the same face, three times as high, makes the items
  // larger but the caption text stays in the menu-caption size.
  bar->SetUseOwnFont(true);
  bar->Font()->Assign(Manager->Font());
  bar->Font()->SetHeight(Manager->Font()->Height() * 3);
  bar->SetUseOwnFont(true);
  PumpQueuedMessages();
  ASSERT_EQ(Manager->Font()->Height() * 3, ControlOf(bar)->Font()->Height());
  HFONT made = dxBarFloatingCaptionFont(ControlOf(bar), owned);
  ASSERT_NE(nullptr, owned);
  EXPECT_EQ(owned, made);
  LOGFONTW shared{}, own{};
  GetObjectW(Manager->BarCaptionFont()->Handle(), sizeof shared, &shared);
  GetObjectW(owned, sizeof own, &own);
  EXPECT_EQ(shared.lfHeight, own.lfHeight);
  EXPECT_STREQ(shared.lfFaceName, own.lfFaceName);
  GdiDeleteObject(owned);
  const long live = GdiAccounting::Live();
  auto ownFont = captionText();
  ASSERT_GE(std::min(ownFont.size(), managerFont.size()), 30u);
  ownFont.resize(std::min(ownFont.size(), managerFont.size()));
  EXPECT_TRUE(std::equal(ownFont.begin(), ownFont.end(), managerFont.begin()));
  EXPECT_EQ(live, GdiAccounting::Live()) << "the font made for the caption goes after drawing";
}

IMPLEMENT_CLASS(TDispatchLogManager, TdxBarManager, nullptr)

// The manager's look changed while a toolbar floats: its frame takes the new
// look's sizes, so that the new border and caption are drawn around the
// client area and not under its items, and the items still all show.
TEST_F(TToolbarFrameTest, FloatingFrameTakesTheSizesOfANewLook) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库", L"五金件"});
  bar->SetCaption(L"查询");
  for (TdxBarManagerStyle style : {bmsStandard, bmsOffice11, bmsEnhanced, bmsFlat}) {
    SCOPED_TRACE(static_cast<int>(style));
    Manager->SetStyle(style);
    PumpQueuedMessages();
    TdxBarControl* control = ControlOf(bar);
    ASSERT_NE(control, nullptr);
    const HWND wnd = control->WindowHandle();
    const TRect window = WindowRect(wnd);
    RECT client{};
    GetClientRect(wnd, &client);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    const TRect offsets = control->GetPainter()->GetToolbarContentOffsets(bar, dsNone, false);
    EXPECT_EQ(TPoint(origin.x - window.Left, origin.y - window.Top), TPoint(offsets.Left, offsets.Top));
    EXPECT_EQ(window.Width() - client.right, offsets.Left + offsets.Right);
    EXPECT_EQ(window.Height() - client.bottom, offsets.Top + offsets.Bottom);
    for (int i = 0; i < bar->ItemLinks()->Count(); ++i) {
      const TRect item = bar->ItemLinks()->Items(i)->ItemRect();
      EXPECT_TRUE(item.Right <= client.right && item.Bottom <= client.bottom) << "item " << i << " shows whole";
    }
  }
}

namespace {

// Asks the manager for another look each time the watched window is hidden,
// as a program's message hook or window handler may.
struct TLookSwitcher {
  static inline TLookSwitcher* Current = nullptr;
  TdxBarManager* Manager = nullptr;
  HWND Watched = nullptr;
  std::vector<TdxBarManagerStyle> Looks;
  int Asks = 0;
  HHOOK Hook = nullptr;
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(ALParam);
    TLookSwitcher* s = Current;
    if (ACode == HC_ACTION && s && m->hwnd == s->Watched && m->message == WM_SHOWWINDOW && !m->wParam)
      s->Manager->SetStyle(s->Looks[s->Asks++ % s->Looks.size()]);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  void Start() {
    Current = this;
    Hook = SetWindowsHookExW(WH_CALLWNDPROC, &Proc, nullptr, GetCurrentThreadId());
  }
  ~TLookSwitcher() {
    if (Hook) UnhookWindowsHookEx(Hook);
    Current = nullptr;
  }
};

}  // namespace

// A handler that asks for another look on every pass of a look change: the
// change ends, and the manager is left in one look, the one its painter
// draws and its floating toolbar is framed and laid out in.
TEST_F(TToolbarFrameTest, AHandlerThatKeepsSwitchingTheLookLeavesOneLook) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
  TLookSwitcher switcher;
  switcher.Manager = Manager;
  switcher.Watched = ControlOf(bar)->WindowHandle();
  switcher.Looks = {bmsStandard, bmsOffice11, bmsFlat, bmsEnhanced};
  switcher.Start();
  Manager->SetStyle(bmsXP);
  PumpQueuedMessages();
  UnhookWindowsHookEx(switcher.Hook);
  switcher.Hook = nullptr;
  ASSERT_GT(switcher.Asks, 1) << "the handler ran on more than one pass";
  EXPECT_EQ(Manager->PainterClass(), Manager->PainterClassForStyle());
  TdxBarControl* control = ControlOf(bar);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetPainter(), dxBarManagerPainter(Manager));
  ExpectFramedForItsLook(bar);
}

namespace {

// Frees a toolbar as the watched window is hidden (a look change hides a
// floating toolbar to give it the new frame), as a program's hook may.
struct TToolbarFreer {
  static inline TdxBar* Doomed = nullptr;
  static inline HWND Watched = nullptr;
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(ALParam);
    if (ACode == HC_ACTION && Doomed && m->hwnd == Watched && m->message == WM_SHOWWINDOW && !m->wParam)
      TObject::Free(std::exchange(Doomed, nullptr));
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
};

}  // namespace

// A look change whose handler frees a toolbar the change has already passed:
// every toolbar still there, the one after it included, is framed and laid
// out in the new look (a walk by index passed over the next one).
TEST_F(TToolbarFrameTest, AToolbarFreedDuringALookChangeLeavesTheOthersInTheNewLook) {
  Manager->SetStyle(bmsStandard);
  TdxBar* first = AddFloating({L"订单查询"}, TPoint(200, 200));
  TdxBar* second = AddFloating({L"材料库"}, TPoint(300, 300));
  TdxBar* third = AddFloating({L"板材"}, TPoint(400, 400));
  TToolbarFreer::Doomed = first;
  TToolbarFreer::Watched = ControlOf(second)->WindowHandle();
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &TToolbarFreer::Proc, nullptr, GetCurrentThreadId());
  Manager->SetStyle(bmsOffice11);
  PumpQueuedMessages();
  UnhookWindowsHookEx(hook);
  ASSERT_EQ(TToolbarFreer::Doomed, nullptr) << "the handler ran";
  ASSERT_EQ(Manager->Bars()->Count(), 2);
  for (TdxBar* bar : {second, third}) {
    SCOPED_TRACE(bar == third ? "third" : "second");
    ExpectFramedForItsLook(bar);
  }
}

// A caption button reached with the keyboard stays hot while the mouse is
// elsewhere only as long as the navigation holds it selected: a navigation
// that lets go of it without telling it (the object above it forgotten)
// leaves it normal at the next mouse move.
TEST_F(TToolbarFrameTest, ACaptionButtonIsHotByTheKeyboardOnlyWhileTheNavigationHoldsIt) {
  TdxBar* bar = AddFloating({L"订单查询", L"材料库"});
  TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
  PumpQueuedMessages();
  Form->Show();
  ASSERT_TRUE(cxtest::Activate(Form->Handle()));
  MouseMoveTo(TPoint(0, 0));
  // F10 selects the first item; Tab, Tab reach the mark; Left the last item; Up the button above it.
  for (WORD key : {VK_F10, VK_TAB, VK_TAB, VK_LEFT, VK_UP}) TypeKey(key);
  ASSERT_TRUE(button->IAccessibilityHelper()->IsSelected());
  // The window's report of the mouse, away from the button.
  const TPoint elsewhere(0, ControlOf(bar)->Height() - 3);
  bar->CaptionButtons()->UpdateButtonStates(elsewhere, false);
  EXPECT_EQ(TdxBarCaptionButton::StateHot, button->State()) << "selected by the keyboard, the mouse elsewhere";
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  ASSERT_NE(navigation, nullptr);
  navigation->UnassignObject(bar->CaptionButtons()->IAccessibilityHelper());
  ASSERT_FALSE(button->IAccessibilityHelper()->IsSelected());
  bar->CaptionButtons()->UpdateButtonStates(elsewhere, false);
  EXPECT_EQ(TdxBarCaptionButton::StateNormal, button->State());
  TypeKey(VK_ESCAPE);
}
