// Toolbar windows on a real form: docking at the top, hot tracking, pressing
// and clicking with the mouse, and the switch between docked and floating.
#include "bars/controls/dxBarPainter.h"
#include "platform/gui/ExtCtrls.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/ResizeLog.h"

#include "foundation/cxClasses.h"

#include <algorithm>
#include <functional>
#include <memory>

TEST_F(TBarWindowTest, ToolbarDocksAtTheTopOfTheForm) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->HandleAllocated());
  TdxDockControl* top = Dock(dsTop);
  EXPECT_EQ(GetParent(control->WindowHandle()), top->WindowHandle());
  EXPECT_TRUE(IsWindowVisible(control->WindowHandle()));
  EXPECT_EQ(0, control->Left());
  EXPECT_EQ(0, control->Top());
  // The dock is exactly as thick as its one row, and the row as the toolbar.
  EXPECT_EQ(top->Height(), control->Height());
  EXPECT_EQ(0, top->Top());
  EXPECT_EQ(Form->ClientWidth(), top->Width());
  // Items, two-pixel borders and nothing else: the toolbar is as high as a
  // button plus its border.
  const TdxBarPainter* painter = control->Painter();
  const TRect offsets = painter->GetToolbarContentOffsets(bar, dsTop, false);
  const int button = ButtonControl(bar, 0)->Height();
  EXPECT_EQ(button + offsets.Top + offsets.Bottom, control->Height());
  // Links are laid out left to right in the client area.
  const TRect first = bar->ItemLinks()->Items(0)->ItemRect();
  const TRect second = bar->ItemLinks()->Items(1)->ItemRect();
  EXPECT_EQ(0, first.Left);
  EXPECT_EQ(first.Right, second.Left);
  EXPECT_FALSE(bar->ItemLinks()->Items(2)->ItemRect().IsEmpty());
}

// Links coming to or leaving a shown toolbar cost their own item controls only: the others
// live on (a destroyed control clears the links to it) and the bar is laid out again.
TEST_F(TBarWindowTest, ChangingOneLinkOfAShownToolbarKeepsTheOtherItemControls) {
  const struct {
    const char* what;
    bool spareShown;
    std::function<void(TdxBar*, TdxBarButton*)> change;
    std::vector<int> kept;  // indexes before the change, of the links whose controls stay
  } cases[] = {
      {"a link added", true, [](TdxBar* ABar, TdxBarButton* ASpare) { ABar->ItemLinks()->Add(ASpare); }, {0, 1, 2}},
      {"a link added whose item is never shown", false,
       [](TdxBar* ABar, TdxBarButton* ASpare) { ABar->ItemLinks()->Add(ASpare); }, {0, 1, 2}},
      {"the middle link pointed at another item", true,
       [](TdxBar* ABar, TdxBarButton* ASpare) { ABar->ItemLinks()->Items(1)->SetItem(ASpare); }, {0, 2}},
      {"the middle link's item taken away", true,
       [](TdxBar* ABar, TdxBarButton*) { ABar->ItemLinks()->Items(1)->SetItem(nullptr); }, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
    TdxBarButton* spare = Manager->AddButton();
    spare->SetCaption(L"新增");
    if (!c.spareShown) spare->SetVisible(ivNever);
    PumpQueuedMessages();
    std::vector<TdxBarItemLink*> links;
    std::vector<std::unique_ptr<TcxObjectLinkScope>> alive;
    for (int i = 0; i < 3; ++i) {
      links.push_back(bar->ItemLinks()->Items(i));
      alive.push_back(std::make_unique<TcxObjectLinkScope>(links[i]->Control()));
    }
    c.change(bar, spare);
    PumpQueuedMessages();
    for (int i = 0; i < 3; ++i) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end();
      EXPECT_EQ(kept, alive[i]->Alive()) << "link " << i;
    }
    // Every shown link has a control of its own item, laid out left to right.
    TdxBarItemLinks* now = bar->ItemLinks();
    int right = 0;
    for (int i = 0; i < now->Count(); ++i) {
      TdxBarItemLink* link = now->Items(i);
      const bool shown = link->Item()->ActuallyVisible();
      ASSERT_EQ(shown, link->Control() != nullptr) << "link " << i;
      if (!shown) continue;
      EXPECT_EQ(link, link->Control()->ItemLink());
      EXPECT_EQ(right, link->ItemRect().Left) << "link " << i;
      right = link->ItemRect().Right;
    }
    TObject::Free(bar);
  }
}

// A shown toolbar keeps its item controls' sizes between layouts (a link added measures its
// own control only), yet every change that can alter a size has it measured again: after the
// change and a link added behind it, each link is as large as on a toolbar made anew with the
// same items and font.
TEST_F(TBarWindowTest, ItemSizesOfAShownToolbarFollowEveryChange) {
  const struct {
    const char* what;
    std::function<void(TdxBar*)> change;
  } cases[] = {
      {"a caption lengthened", [](TdxBar* ABar) { ABar->ItemLinks()->Items(1)->Item()->SetCaption(L"材料库存明细"); }},
      {"the bar's font enlarged",
       [](TdxBar* ABar) {
         ABar->SetUseOwnFont(true);
         ABar->Font()->SetSize(ABar->Font()->Size() * 2);
       }},
      // The last item took the rest of the row, measured at its least; with a link behind
      // it, it is an ordinary item again.
      {"the last item aligned to the rest of the row",
       [](TdxBar* ABar) {
         ABar->SetUseRestSpace(true);
         ABar->ItemLinks()->Items(2)->Item()->SetAlign(iaClient);
       }},
      {"the middle item given a drop-down arrow",
       [](TdxBar* ABar) {
         static_cast<TdxBarButton*>(ABar->ItemLinks()->Items(1)->Item())->SetButtonStyle(bsDropDown);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
    c.change(bar);
    PumpQueuedMessages();
    TdxBarButton* added = Manager->AddButton();
    added->SetCaption(L"新增");
    bar->ItemLinks()->Add(added);
    PumpQueuedMessages();

    TdxBar* fresh = Manager->AddToolBar();
    fresh->SetDockingStyle(dsTop);
    fresh->SetRow(bar->Row() + 1);
    fresh->SetUseRestSpace(bar->UseRestSpace());
    fresh->SetUseOwnFont(bar->UseOwnFont());
    fresh->Font()->Assign(bar->Font());
    for (int i = 0; i < bar->ItemLinks()->Count(); ++i) fresh->ItemLinks()->Add(bar->ItemLinks()->Items(i)->Item());
    fresh->SetVisible(true);
    PumpQueuedMessages();
    ASSERT_EQ(4, fresh->ItemLinks()->Count());
    for (int i = 0; i < 4; ++i) {
      const TRect kept = bar->ItemLinks()->Items(i)->ItemRect();
      const TRect made = fresh->ItemLinks()->Items(i)->ItemRect();
      EXPECT_FALSE(made.IsEmpty()) << "link " << i;
      EXPECT_EQ(made.Width(), kept.Width()) << "link " << i;
      EXPECT_EQ(made.Height(), kept.Height()) << "link " << i;
    }
    TObject::Free(fresh);
    TObject::Free(bar);
    TObject::Free(added);
  }
}

// A caption changed on a shown toolbar widens its button, and the bar, by exactly what the
// new text takes more in the bar's font.
TEST_F(TBarWindowTest, LongerCaptionWidensTheShownToolbarByTheTextsWidth) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  TdxBarControl* control = ControlOf(bar);
  const int barWidth = control->Width();
  const int buttonWidth = bar->ItemLinks()->Items(1)->ItemRect().Width();
  const int lastLeft = bar->ItemLinks()->Items(2)->ItemRect().Left;
  auto textWidth = [&](const String& AText) {
    HDC dc = GetDC(control->WindowHandle());
    const HGDIOBJ old = SelectObject(dc, control->Font()->Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc, AText.c_str(), static_cast<int>(AText.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control->WindowHandle(), dc);
    return static_cast<int>(size.cx);
  };
  const int more = textWidth(L"材料库存明细") - textWidth(L"材料库");
  ASSERT_GT(more, 0);
  bar->ItemLinks()->Items(1)->Item()->SetCaption(L"材料库存明细");
  PumpQueuedMessages();
  EXPECT_EQ(buttonWidth + more, bar->ItemLinks()->Items(1)->ItemRect().Width());
  EXPECT_EQ(lastLeft + more, bar->ItemLinks()->Items(2)->ItemRect().Left);
  EXPECT_EQ(barWidth + more, control->Width());
}

// A shown toolbar answers its dock's size questions from its last layout while nothing it
// is made from changed; right after any change of its links or items the answers are those
// of a toolbar made anew with the same links (each question asked once before the change,
// so a layout kept too long would show).
TEST_F(TBarWindowTest, SizeQuestionsRightAfterAChangeMatchAToolbarMadeAnew) {
  const struct {
    const char* what;
    std::function<void(TdxBar*)> change;
  } cases[] = {
      {"a link begins a group", [](TdxBar* ABar) { ABar->ItemLinks()->Items(1)->SetBeginGroup(true); }},
      {"a link hidden", [](TdxBar* ABar) { ABar->ItemLinks()->Items(2)->SetVisible(false); }},
      {"an item never shown", [](TdxBar* ABar) { ABar->ItemLinks()->Items(2)->Item()->SetVisible(ivNever); }},
      {"a caption lengthened", [](TdxBar* ABar) { ABar->ItemLinks()->Items(0)->Item()->SetCaption(L"材料库存明细"); }},
      {"a link removed", [](TdxBar* ABar) { TObject::Free(ABar->ItemLinks()->Items(1)); }},
      {"a link pointed at a new item",
       [this](TdxBar* ABar) {
         TdxBarButton* wide = Manager->AddButton();
         wide->SetCaption(L"生产用料统计报表");
         ABar->ItemLinks()->Items(1)->SetItem(wide);
       }},
  };
  auto questions = [](TdxBarControl* AControl) {
    // (The least length of a horizontal bar is its first recent item's: a bar made anew has
    // another recent order.)
    return std::vector<int>{AControl->CalcFullWidthForStyle(dsTop), AControl->CalcHeightForStyle(dsTop),
                            AControl->CalcWidthForStyle(dsLeft), AControl->CalcFullHeightForStyle(dsLeft)};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统", L"五金件"});
    TdxBarControl* control = ControlOf(bar);
    const std::vector<int> before = questions(control);
    c.change(bar);
    const std::vector<int> after = questions(control);
    EXPECT_NE(before, after);

    TdxBar* fresh = Manager->AddToolBar();
    fresh->SetDockingStyle(dsTop);
    fresh->SetRow(bar->Row() + 1);
    for (int i = 0; i < bar->ItemLinks()->Count(); ++i) {
      TdxBarItemLink* link = bar->ItemLinks()->Items(i);
      TdxBarItemLink* copy = fresh->ItemLinks()->Add(link->Item());
      copy->SetBeginGroup(link->StoredBeginGroup());
      copy->SetVisible(link->Visible());
    }
    fresh->SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(questions(ControlOf(fresh)), after);
    EXPECT_EQ(ControlOf(fresh)->Width(), control->Width());
    TObject::Free(fresh);
    TObject::Free(bar);
  }
}

// A form made maximized while hidden lays out its docks before their windows exist: the
// top dock arranges its toolbar and takes its thickness then, so that a control aligned
// under it, whose window is made first, meets only the size it is shown with.
TEST_F(TBarWindowTest, DockTakesItsThicknessBeforeTheWindowsAreMade) {
  auto* panel = Make<TPanel>(Form);
  panel->SetParent(Form);
  panel->SetAlign(alClient);
  panel->SendToBack();
  TResizeLog log;
  panel->OnResize = TNotifyEvent::Bind<&TResizeLog::OnResize>(&log);
  TdxBar* bar = Manager->AddToolBar();
  bar->SetDockingStyle(dsTop);
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"订单查询");
  bar->ItemLinks()->Add(button);
  bar->SetVisible(true);
  TdxDockControl* top = Dock(dsTop);
  top->SetHeight(top->Height() + 5);   // a thickness stored by another machine

  Form->SetWindowState(wsMaximized);
  Form->HandleNeeded();
  EXPECT_FALSE(top->HandleAllocated());
  EXPECT_EQ(top->Height(), ControlOf(bar)->Height());
  Form->Show();
  PumpQueuedMessages();
  ASSERT_TRUE(top->HandleAllocated());
  EXPECT_EQ(top->Height(), ControlOf(bar)->Height());
  const TRect client = Form->ClientRect();
  ASSERT_FALSE(log.Sizes.empty());
  for (const TPoint& size : log.Sizes) EXPECT_EQ(size, TPoint(client.Width(), client.Height() - top->Height()));
  panel->OnResize = nullptr;
}

TEST_F(TBarWindowTest, ButtonsHotTrackPressAndClick) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  TdxBarControl* control = ControlOf(bar);
  const TPoint exitButton = ScreenCenter(bar, 2);
  MouseMoveTo(exitButton);
  EXPECT_EQ(ButtonControl(bar, 2), control->SelectedControl());
  EXPECT_EQ(0, ButtonControl(bar, 2)->HotPartIndex());
  EXPECT_TRUE(ButtonControl(bar, 2)->DrawsSelected());

  MouseDown(exitButton);
  EXPECT_TRUE(control->IsActive());
  EXPECT_TRUE(control->IsDowned());
  EXPECT_TRUE(Form->Clicks.empty());
  MouseUp(exitButton);
  ASSERT_EQ(1u, Form->Clicks.size());
  EXPECT_EQ(bar->ItemLinks()->Items(2)->Item(), Form->Clicks[0]);
  // The click closes the bar's mode.
  EXPECT_FALSE(control->IsActive());
  EXPECT_EQ(nullptr, dxBarActiveBarControl());

  // Moving to another button moves the hot state with the mouse.
  MouseMoveTo(ScreenCenter(bar, 0));
  EXPECT_EQ(ButtonControl(bar, 0), control->SelectedControl());
  EXPECT_EQ(-1, ButtonControl(bar, 2)->HotPartIndex());
}

// A hovered button asks for its own rectangle only (and the one it takes the hot state from),
// not for the toolbar: the region is read before anything paints it.
TEST_F(TBarWindowTest, HoverInvalidatesOnlyTheButtonsWhoseLookChanges) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  const HWND wnd = ControlOf(bar)->WindowHandle();
  PumpQueuedMessages();
  auto hoverAt = [&](int AIndex) {
    const TPoint p = ScreenCenter(bar, AIndex);
    SetCursorPos(p.X, p.Y);
    POINT client{p.X, p.Y};
    ScreenToClient(wnd, &client);
    ValidateRect(wnd, nullptr);
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    TRect box;
    const int kind = GetUpdateRgn(wnd, region, FALSE);
    GetRgnBox(region, reinterpret_cast<RECT*>(&box));
    DeleteObject(region);
    return kind == NULLREGION ? TRect() : box;
  };
  hoverAt(2);
  PumpQueuedMessages();
  const TRect second = ButtonControl(bar, 1)->ItemBounds(), third = ButtonControl(bar, 2)->ItemBounds();
  ASSERT_GT(second.Left, 0);
  EXPECT_EQ(hoverAt(1), TRect(second.Left, second.Top, third.Right, third.Bottom));
  EXPECT_EQ(hoverAt(1), TRect());   // still over the same button
  PumpQueuedMessages();
}

// A move that waited in the queue while the pointer went on (the system's own move after a
// released capture, read late on a busy machine) is followed by the move that took the
// pointer further: that one still hot-tracks, though the cursor stood there already when the
// late one was handled.
TEST_F(TBarWindowTest, AMoveReadAfterThePointerWentOnLetsTheNextMoveHotTrack) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  TdxBarControl* control = ControlOf(bar);
  const HWND wnd = control->WindowHandle();
  PumpQueuedMessages();
  const auto moveMessage = [&](int AIndex) {
    const TPoint p = control->ScreenToClient(ScreenCenter(bar, AIndex));
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
  };
  const TPoint next = ScreenCenter(bar, 1);
  SetCursorPos(next.X, next.Y);
  moveMessage(0);
  EXPECT_EQ(ButtonControl(bar, 0), control->SelectedControl());
  moveMessage(1);
  EXPECT_EQ(ButtonControl(bar, 1), control->SelectedControl());
  EXPECT_EQ(0, ButtonControl(bar, 1)->HotPartIndex());
  // A second move to the very same place changes nothing.
  moveMessage(1);
  EXPECT_EQ(ButtonControl(bar, 1), control->SelectedControl());
  PumpQueuedMessages();
}

// Moving from button to button, each move asks for the rectangles of the two buttons whose
// look changes once, however many steps of the move ask for them: what the screen shows
// afterwards is what the whole toolbar painted afresh shows.
TEST_F(TBarWindowTest, HoverLeavesTheScreenAsAFullPaintDrawsIt) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  const HWND wnd = ControlOf(bar)->WindowHandle();
  RECT client{};
  GetClientRect(wnd, &client);
  auto screenMatchesFullPaint = [&] {
    PumpQueuedMessages();
    TPaintDib shown(client.right, client.bottom), painted(client.right, client.bottom);
    const HDC dc = GetDC(wnd);
    BitBlt(shown.DC(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(wnd, dc);
    SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(painted.DC()), PRF_CLIENT);
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x)
        if (shown.At(x, y) != painted.At(x, y)) return ::testing::AssertionFailure() << "differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
  };
  for (const int button : {2, 0, 1, 2, 1}) {
    MouseMoveTo(ScreenCenter(bar, button));
    ASSERT_EQ(ButtonControl(bar, button), ControlOf(bar)->SelectedControl());
    EXPECT_TRUE(screenMatchesFullPaint()) << "over button " << button;
  }
  MouseMoveTo(Form->ClientToScreen(TPoint(300, 200)));
  EXPECT_EQ(nullptr, ControlOf(bar)->SelectedControl());
  EXPECT_TRUE(screenMatchesFullPaint()) << "after leaving";
}

TEST_F(TBarWindowTest, ReleaseDecidesWhichButtonClicks) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  // Released off the toolbar: nothing clicks.
  MouseMoveTo(ScreenCenter(bar, 0));
  MouseDown(ScreenCenter(bar, 0));
  const TPoint away = Form->ClientToScreen(TPoint(300, 200));
  MouseMoveTo(away);
  MouseUp(away);
  EXPECT_TRUE(Form->Clicks.empty());
  // With the button held the press moves along the toolbar: the button
  // under the release clicks.
  MouseMoveTo(ScreenCenter(bar, 0));
  MouseDown(ScreenCenter(bar, 0));
  MouseMoveTo(ScreenCenter(bar, 1));
  MouseUp(ScreenCenter(bar, 1));
  ASSERT_EQ(1u, Form->Clicks.size());
  EXPECT_EQ(bar->ItemLinks()->Items(1)->Item(), Form->Clicks[0]);
  // A disabled button never becomes hot and never clicks (it may be selected, drawn disabled).
  bar->ItemLinks()->Items(1)->Item()->SetEnabled(false);
  Click(ScreenCenter(bar, 1));
  EXPECT_EQ(1u, Form->Clicks.size());
  EXPECT_EQ(-1, ButtonControl(bar, 1)->HotPartIndex());
  EXPECT_FALSE(ControlOf(bar)->IsActive());
}

// A press that the user takes back, released off the items (elsewhere on the
// form, or on the toolbar where no item is), ends the toolbar's mode with it:
// the other toolbars hot-track again, and the keys typed afterwards are the
// form's, not arrows and Enter that click a command of the toolbar.
TEST_F(TBarWindowTest, APressReleasedOffTheItemsEndsTheToolbarsMode) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* other = AddToolbar({L"五金件"}, dsBottom);
  TdxBarControl* control = ControlOf(bar);
  // The gap of a group's beginning is toolbar with no item.
  bar->ItemLinks()->Items(1)->SetBeginGroup(true);
  SettleActivation();
  const TRect first = bar->ItemLinks()->Items(0)->ItemRect(), second = bar->ItemLinks()->Items(1)->ItemRect();
  const TPoint emptyPart = control->ClientToScreen(TPoint((first.Right + second.Left) / 2, (first.Top + first.Bottom) / 2));
  ASSERT_EQ(nullptr, control->ItemAtPos(control->ScreenToClient(emptyPart)));
  const TPoint onForm = Form->ClientToScreen(TPoint(300, 150));
  const struct {
    const char* Where;
    TPoint At;
    bool FormTakesTheMouse;
  } releases[] = {{"on the form", onForm, false},
                  {"on the toolbar off its items", emptyPart, false},
                  {"to the form that took the mouse meanwhile", ScreenCenter(bar, 0), true}};
  for (const auto& release : releases) {
    SCOPED_TRACE(release.Where);
    MouseMoveTo(ScreenCenter(bar, 0));
    MouseDown(ScreenCenter(bar, 0));
    ASSERT_TRUE(control->IsDowned());
    if (release.FormTakesTheMouse) SetCapture(Form->Handle());
    MouseMoveTo(release.At);
    MouseUp(release.At);
    if (release.FormTakesTheMouse) ReleaseCapture();
    EXPECT_FALSE(control->IsActive());
    EXPECT_FALSE(control->IsDowned());
    EXPECT_EQ(nullptr, dxBarActiveBarControl());
    MouseMoveTo(ScreenCenter(other, 0));
    EXPECT_EQ(0, ButtonControl(other, 0)->HotPartIndex());
    TypeKey(VK_RIGHT);
    TypeKey(VK_RETURN);
    EXPECT_TRUE(Form->Clicks.empty());
    MouseMoveTo(onForm);
  }
}

TEST_F(TBarWindowTest, ClickHandlerThatFreesTheFormEndsCleanly) {
  struct TFreeingHandler : TObject {
    TBarWindowForm** Form;
    void Click(TObject*) { FreeAndNil(*Form); }
  } handler;
  handler.Form = &Form;
  TdxBar* bar = AddToolbar({L"退出系统"});
  static_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item())->OnClick =
      TNotifyEvent::Bind<&TFreeingHandler::Click>(&handler);
  Click(ScreenCenter(bar, 0));
  EXPECT_EQ(nullptr, Form);
  EXPECT_EQ(nullptr, dxBarActiveBarControl());
}

TEST_F(TBarWindowTest, CheckedButtonTogglesBeforeItsHandlerRuns) {
  TdxBar* bar = AddToolbar({L"五金件"});
  auto* button = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
  button->SetButtonStyle(bsChecked);
  struct TWatch : TObject {
    TdxBarButton* Button;
    bool SeenDown = false;
    void Click(TObject*) { SeenDown = Button->Down(); }
  } watch;
  watch.Button = button;
  button->OnClick = TNotifyEvent::Bind<&TWatch::Click>(&watch);
  Click(ScreenCenter(bar, 0));
  EXPECT_TRUE(watch.SeenDown);
  EXPECT_TRUE(button->Down());
}

TEST_F(TBarWindowTest, CaptionDoubleClickFloatsAndDocksBack) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* docked = ControlOf(bar);
  // The gripper area before the first item moves the toolbar.
  const TPoint grip = docked->ClientToScreen(TPoint(-1, 3));
  DoubleClick(grip);
  PumpQueuedMessages();
  EXPECT_EQ(dsNone, bar->DockingStyle());
  TdxBarControl* floating = ControlOf(bar);
  ASSERT_NE(floating, nullptr);
  ASSERT_TRUE(floating->HandleAllocated());
  const LONG_PTR style = GetWindowLongPtrW(floating->WindowHandle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(floating->WindowHandle()));
  EXPECT_EQ(0, Dock(dsTop)->Height());

  // A double click on the floating caption docks it back at the top.
  RECT window;
  GetWindowRect(floating->WindowHandle(), &window);
  // Beside the mark, which the classic looks put at the caption's left end.
  const TRect mark = floating->GetMarkWindowRect();
  const TPoint caption(window.left + std::max(8, static_cast<int>(mark.Right) + 4),
                       window.top + GetSystemMetrics(SM_CYFRAME) + 2);
  DoubleClick(caption);
  PumpQueuedMessages();
  EXPECT_EQ(dsTop, bar->DockingStyle());
  TdxBarControl* again = ControlOf(bar);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetParent(again->WindowHandle()), Dock(dsTop)->WindowHandle());
  EXPECT_EQ(again->Height(), Dock(dsTop)->Height());
}

// A drag from the gripper: the toolbar keeps its docked and its floating
// window for the drag, floats where the cursor leaves the docking zones, and
// docks again with the very window it had docked.
TEST_F(TBarWindowTest, DragFloatsTheToolbarAndDocksItBackWithItsKeptWindow) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  const HWND dockedWindow = control->WindowHandle();
  const TPoint grip = control->ClientToScreen(TPoint(-1, 3));
  const TPoint free = Form->ClientToScreen(TPoint(300, 150));
  const TPoint backToTop = Dock(dsTop)->ClientToScreen(TPoint(40, 5));

  struct TStep {
    bool Moving = false;
    HWND Docked = nullptr;
    HWND Floating = nullptr;
    HWND Bound = nullptr;
    TdxBarDockingStyle Style = dsNone;
  } whileDocked, whileFloating;
  auto record = [&](TStep& AStep) {
    AStep = {control->Moving(), control->DockedHandle(), control->FloatingHandle(), control->WindowHandle(),
             control->DockingStyle()};
  };
  // Each step's state is read as the drag's own loop takes the next step.
  MouseMoveTo(grip);
  Gesture({{grip, MOUSEEVENTF_LEFTDOWN},
           {free, 0, [&] { record(whileDocked); }},
           {backToTop, 0, [&] { record(whileFloating); }},
           // A floating toolbar docks once the docking delay has passed.
           {backToTop, MOUSEEVENTF_LEFTUP, [] { dxBarDockingTimerFired(); }}});

  EXPECT_TRUE(whileDocked.Moving);
  EXPECT_EQ(dockedWindow, whileDocked.Docked);
  EXPECT_NE(nullptr, whileDocked.Floating);
  EXPECT_EQ(dockedWindow, whileDocked.Bound);
  EXPECT_EQ(dsNone, whileFloating.Style);
  EXPECT_EQ(whileDocked.Floating, whileFloating.Bound);  // the kept floating window is taken over
  // Back in the top dock with the window it started with; the floating one is gone.
  EXPECT_FALSE(control->Moving());
  EXPECT_EQ(dsTop, control->DockingStyle());
  EXPECT_EQ(dsTop, bar->DockingStyle());
  EXPECT_EQ(dockedWindow, control->WindowHandle());
  EXPECT_EQ(GetParent(dockedWindow), Dock(dsTop)->WindowHandle());
  EXPECT_FALSE(IsWindow(whileDocked.Floating));
  EXPECT_EQ(control->Height(), Dock(dsTop)->Height());
}

TEST_F(TBarWindowTest, HoveredBarThatMovesKeepsItsHotButtonWhileTheMouseStaysOnIt) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  MouseMoveTo(ScreenCenter(bar, 1));
  ASSERT_EQ(ButtonControl(bar, 1), control->SelectedControl());
  // The dock lays the bar out anew somewhere else, and the mouse follows it there: the
  // watch over the bar's window checks where the window is now, not where it was.
  SetWindowPos(control->WindowHandle(), nullptr, control->Left() + 150, control->Top() + 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MouseMoveTo(ScreenCenter(bar, 1));
  EXPECT_EQ(ButtonControl(bar, 1), control->SelectedControl());
  MouseMoveTo(Form->ClientToScreen(TPoint(300, 250)));
  EXPECT_EQ(nullptr, control->SelectedControl());
}

TEST_F(TBarWindowTest, ToolbarTakesKeysButNeverTheActivation) {
  TdxBar* docked = AddToolbar({L"订单查询"});
  TdxBar* lower = AddToolbar({L"材料库"}, dsNone);
  TdxBar* upper = AddToolbar({L"五金件"}, dsNone);
  const HWND dockedWnd = ControlOf(docked)->WindowHandle();
  const HWND lowerWnd = ControlOf(lower)->WindowHandle();
  const HWND upperWnd = ControlOf(upper)->WindowHandle();
  EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS, SendMessageW(dockedWnd, WM_GETDLGCODE, 0, 0));
  auto isAbove = [](HWND AWnd, HWND AOther) {
    for (HWND wnd = AWnd; wnd; wnd = GetWindow(wnd, GW_HWNDNEXT))
      if (wnd == AOther) return true;
    return false;
  };
  SetWindowPos(upperWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(isAbove(upperWnd, lowerWnd));
  // A click on an inactive floating toolbar raises it above the other
  // floating windows without taking the activation from the form.
  for (HWND wnd : {dockedWnd, lowerWnd})
    EXPECT_EQ(MA_NOACTIVATE,
              SendMessageW(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Form->WindowHandle()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  EXPECT_TRUE(isAbove(lowerWnd, upperWnd));
}

TEST_F(TBarWindowTest, StyleChangeGivesTheToolbarItsNewFrame) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* const control = ControlOf(bar);
  auto clientOffset = [&] {
    POINT origin{0, 0};
    ClientToScreen(ControlOf(bar)->WindowHandle(), &origin);
    RECT window{};
    GetWindowRect(ControlOf(bar)->WindowHandle(), &window);
    return TPoint(origin.x - window.left, origin.y - window.top);
  };
  std::vector<TPoint> seen;
  for (TdxBarManagerStyle style : {bmsFlat, bmsStandard}) {
    Manager->SetStyle(style);
    PumpQueuedMessages();
    ASSERT_EQ(control, ControlOf(bar)) << "the same window takes the new look";
    const TRect offsets = control->Painter()->GetToolbarContentOffsets(bar, dsTop, false);
    EXPECT_EQ(TPoint(offsets.Left, offsets.Top), clientOffset()) << style;
    seen.push_back(clientOffset());
  }
  EXPECT_NE(seen[0], seen[1]) << "the flat look's gripper moves the client area";
}

TEST_F(TBarWindowTest, RecentItemsRepaintOfADockedToolbarComesAsAQueuedMessage) {
  Manager->SetStyle(bmsFlat);  // a look that shows recent items
  TdxBar* docked = AddToolbar({L"订单查询"});
  TdxBar* floating = AddToolbar({L"材料库"}, dsNone);
  for (TdxBar* bar : {docked, floating}) {
    const HWND wnd = ControlOf(bar)->WindowHandle();
    PumpQueuedMessages();
    ControlOf(bar)->ScheduleRepaint();
    MSG msg{};
    EXPECT_EQ(bar == docked, PeekMessageW(&msg, wnd, DXM_BAR_RECALC, DXM_BAR_RECALC, PM_NOREMOVE) != 0);
  }
  PumpQueuedMessages();
}

TEST_F(TBarWindowTest, PrintingTheWholeWindowPutsTheClientAtItsPlaceInsideTheFrame) {
  TdxBar* bar = AddToolbar({L"开料", L"封边"}, dsNone);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_NE(control, nullptr);
  const HWND wnd = control->WindowHandle();
  RECT window{}, client{};
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  const int dx = origin.x - window.left, dy = origin.y - window.top;
  ASSERT_TRUE(dx > 0 || dy > 0) << "a floating toolbar has a frame";
  TPaintDib whole(window.right - window.left, window.bottom - window.top);
  TPaintDib inside(client.right, client.bottom);
  SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(whole.DC()), PRF_NONCLIENT | PRF_CLIENT);
  SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(inside.DC()), PRF_CLIENT);
  int differing = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      if (whole.At(x + dx, y + dy) != inside.At(x, y)) ++differing;
  EXPECT_EQ(0, differing);
}
