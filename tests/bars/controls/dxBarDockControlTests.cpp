// Dock controls on a real form: toolbars placed by their rows and positions,
// free-standing docks, the manager's dock colour and border, the dock's own
// mouse messages, and the drag of a toolbar with real mouse messages.
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarItemActions.h"
#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "platform/gui/ActnList.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/platform/gui/StdCtrlsTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/RealMouse.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

namespace {

class TDockTestFailingToolbar;

class TDockTest : public TBarWindowTest {
 protected:
  TRect Bounds(TdxBar* ABar) { return ControlOf(ABar)->BoundsRect(); }
  HWND Window(TdxBar* ABar) { return ControlOf(ABar)->WindowHandle(); }
  TdxBarDockControl* AddFreeDock(TdxBarDockAlign AAlign) {
    auto* dock = Make<TdxBarDockControl>(Form);
    dock->SetParent(Form);
    dock->SetAlign(AAlign);
    dock->SetBarManager(Manager);
    return dock;
  }
  // A plain toolbar, then one whose window can be made to fail in the dock's own calls
  // (below), on a form wide enough for both in one row.
  struct TFailingPair {
    TdxBar* Plain;
    TdxBar* Failing;
    TDockTestFailingToolbar* FailingControl;
  };
  TFailingPair AddPlainAndFailingToolbars();
};

// Records what the docks ask of the design controller.
struct TFakeDesignController : IdxBarDesignController {
  int ToolbarsPopups = 0;
  int MovingChanges = 0;
  TdxBarItemLink* CustomizingItemLink() override { return nullptr; }
  IdxBarSelectableItem* LastSelectedItem() override { return nullptr; }
  void DropSelection(IdxBarSelectableItem*) override {}
  void SynchronizeLastSelectedItem() override {}
  TdxBarItemLink* DesignSelectedLink(TdxBarManager*) override { return nullptr; }
  bool HasQuickControl() override { return false; }
  void SetMoving(bool) override { ++MovingChanges; }
  void SelectionChanged(TObject*) override {}
  void ShowToolbarsPopup(TdxBarManager*, const TdxBarPainter*) override { ++ToolbarsPopups; }
};

}  // namespace

// A dock placed by code (no owner) with a context menu of the manager's: it
// leaves the manager and is freed afterwards. The manager still hears of it
// for the menu's link, which lets go of it.
TEST_F(TDockTest, ADockThatLeavesTheManagerIsStillForgottenByItsPopupMenuLinkWhenFreed) {
  THeapGuard guard;
  auto* dock = Make<TdxBarDockControl>(nullptr);
  dock->SetParent(Form);
  dock->SetBarManager(Manager);
  TdxBarPopupMenuLink* link = Manager->PopupMenuLinks()->Add();
  link->SetControl(dock);
  ASSERT_EQ(link->Control(), dock);
  dock->SetBarManager(nullptr);
  TObject::Free(dock);
  EXPECT_EQ(link->Control(), nullptr);
  TObject::Free(link);
}

TEST_F(TDockTest, RowAndPositionSettersMoveTheWindows) {
  TdxBar* a = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* b = AddToolbar({L"退出系统"});
  TdxDockControl* top = Dock(dsTop);
  b->SetRow(0);
  ASSERT_EQ(top->RowCount(), 1);
  EXPECT_EQ(Bounds(a).Top, Bounds(b).Top);
  // Both were stored at the row's start: the one inserted later goes first.
  EXPECT_EQ(Bounds(a).Left, Bounds(b).Right);
  b->SetDockedLeft(300);
  EXPECT_EQ(Bounds(b).Left, 300);
  EXPECT_EQ(b->DockedLeft(), 300);
  // Row 3 of a dock with one row, outside an update: one new row.
  b->SetRow(3);
  EXPECT_EQ(top->RowCount(), 2);
  EXPECT_EQ(b->Row(), 1);
  EXPECT_EQ(Bounds(b).Top, Bounds(a).Bottom);
  EXPECT_EQ(top->Height(), Bounds(a).Height() + Bounds(b).Height());
  // Inside an update the rows are made up to the index.
  TdxBar* c = AddToolbar({L"刀具"});
  TdxBar* d = AddToolbar({L"板材"});
  Manager->BeginUpdate();
  d->SetRow(3);
  EXPECT_EQ(d->Row(), 3);
  EXPECT_EQ(top->RowCount(), 4);
  // Whatever the number of toolbars: the rows are made up to the index.
  c->SetRow(6);
  EXPECT_EQ(top->RowCount(), 7);
  EXPECT_EQ(c->Row(), 6);
  Manager->EndUpdate();
  EXPECT_EQ(c->DockingStyle(), dsTop);
  EXPECT_EQ(b->GetControlClass(), TdxBarControl::StaticClass());
  // The rows left empty went when the update ended.
  EXPECT_EQ(top->RowCount(), 4);
  EXPECT_EQ(d->Row(), 2);
  EXPECT_EQ(c->Row(), 3);
}

TEST_F(TDockTest, RowBeyondTheDockInsideAnUpdateWithOneToolbar) {
  TdxBar* a = AddToolbar({L"订单查询"});
  TdxDockControl* top = Dock(dsTop);
  a->SetVisible(false);
  a->SetDockRow(nullptr);
  ASSERT_EQ(top->RowCount(), 0);
  Manager->BeginUpdate();
  a->SetRow(3);
  EXPECT_EQ(a->Row(), 3);
  EXPECT_EQ(top->RowCount(), 4);
  Manager->EndUpdate();
  // The rows the toolbar does not hold went with the update.
  EXPECT_EQ(top->RowCount(), 1);
  EXPECT_EQ(a->Row(), 0);
  a->SetVisible(true);
  EXPECT_EQ(GetParent(Window(a)), top->WindowHandle());
}

// A row asked for inside an update is made with the rows before it, but a dock
// has no more rows than a window has pixels: the largest row number makes rows
// up to that many, not rows without end, and they go again with the update.
TEST_F(TDockTest, TheLargestRowInsideAnUpdateMakesNoMoreRowsThanADockCanShow) {
  TdxBar* a = AddToolbar({L"订单查询"});
  TdxBar* b = AddToolbar({L"材料库"});
  TdxDockControl* top = Dock(dsTop);
  Manager->BeginUpdate();
  b->SetRow(2147483647);
  EXPECT_EQ(b->Row(), 32767);
  EXPECT_EQ(top->RowCount(), 32768);
  Manager->EndUpdate();
  EXPECT_EQ(top->RowCount(), 2);
  EXPECT_EQ(a->Row(), 0);
  EXPECT_EQ(b->Row(), 1);
  EXPECT_EQ(Bounds(b).Top, Bounds(a).Bottom);
}

TEST_F(TDockTest, MoveDocksNextToAnotherToolbarOrAtARowAndPlace) {
  TdxBar* a = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* b = AddToolbar({L"退出系统"}, dsLeft);
  b->Move(a, true);
  EXPECT_EQ(b->DockingStyle(), dsTop);
  EXPECT_EQ(b->Row(), a->Row());
  EXPECT_FALSE(b->OneOnRow());
  EXPECT_EQ(Bounds(b).Left, Bounds(a).Right);
  EXPECT_EQ(Bounds(b).Top, Bounds(a).Top);
  b->Move(dsBottom, 0, 120);
  EXPECT_EQ(b->DockingStyle(), dsBottom);
  EXPECT_EQ(GetParent(Window(b)), Dock(dsBottom)->WindowHandle());
  EXPECT_EQ(Bounds(b).Left, 120);
  EXPECT_EQ(Dock(dsBottom)->Height(), Bounds(b).Height());
  // A floating toolbar goes nowhere without a dock.
  b->Move(300, 200);
  b->Move(static_cast<IdxBarDockControl*>(nullptr), 0, 10);
  EXPECT_EQ(b->DockingStyle(), dsNone);
}

// Each setter refreshes what its toolbar shows.
TEST_F(TDockTest, SettersRefreshTheWindow) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  const HWND wnd = Window(bar);
  const struct {
    const char* Name;
    std::function<void()> Set;
  } cases[] = {
      {"ShowMark", [&] { bar->SetShowMark(false); }},
      {"Color", [&] { bar->SetColor(clRed); }},
      {"BorderStyle", [&] { bar->SetBorderStyle(bbsNone); }},
      {"UseRestSpace", [&] { bar->SetUseRestSpace(true); }},
      {"NotDocking", [&] { bar->SetNotDocking({dsBottom}); }},
      {"RotateWhenVertical", [&] { bar->SetRotateWhenVertical(false); }},
      {"MultiLine", [&] { bar->SetMultiLine(true); }},
  };
  for (const auto& c : cases) {
    PumpQueuedMessages();
    ValidateRect(wnd, nullptr);
    c.Set();
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(wnd, &update, FALSE)) << c.Name;
  }
  bar->SetCaption(L"工具");
  wchar_t text[32]{};
  GetWindowTextW(wnd, text, 32);
  EXPECT_STREQ(text, L"工具");
  bar->Move(200, 200);
  TdxBarControl* floating = ControlOf(bar);
  bar->SetAlphaBlendValue(128);
  EXPECT_TRUE(GetWindowLongPtrW(floating->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  PumpQueuedMessages();
  ValidateRect(floating->WindowHandle(), nullptr);
  bar->SetAlphaBlendValue(255);
  EXPECT_FALSE(GetWindowLongPtrW(floating->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  // The system kept no picture of a layered window: opaque again, it is drawn again whole.
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(floating->WindowHandle(), &update, FALSE));
  // A toolbar opened as another bar's popup floats too, but stays opaque.
  TdxBarControl* popup = TdxBarControl::CreateForPopup(floating, bar);
  popup->HandleNeeded();
  popup->Bar()->SetAlphaBlendValue(128);
  dxBarToolbarWindows()->ApplyAlphaBlend(popup);
  EXPECT_FALSE(GetWindowLongPtrW(popup->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  TObject::Free(popup);
  bar->SetFloatLeft(250);
  EXPECT_EQ(floating->Left(), 250);
}

TEST_F(TDockTest, NeverDockedToolbarDocksInANewLastRow) {
  TdxBar* first = AddToolbar({L"订单查询"});
  TdxBar* bar = AddToolbar({L"退出系统"}, dsNone);
  bar->SetDockedDockingStyle(dsNone);
  bar->ToggleDocking();
  EXPECT_EQ(bar->DockingStyle(), dsTop);
  EXPECT_EQ(bar->Row(), 1);
  EXPECT_EQ(Bounds(bar).Top, Bounds(first).Bottom);
  bar->ToggleDocking();
  EXPECT_EQ(bar->DockingStyle(), dsNone);
  // Back where it was docked last.
  bar->ToggleDocking();
  EXPECT_EQ(bar->DockingStyle(), dsTop);
}

// Docking back hides the toolbar first: a visibility handler that frees the
// dock it was last docked in leaves it to the manager's dock of that side.
TEST_F(TDockTest, DockingBackWhenAVisibilityHandlerFreedTheLastDockTakesTheSidesDock) {
  struct TDockFreer : TObject {
    TdxBarDockControl* Dock = nullptr;
    void VisibleChange(TdxBarManager*, TdxBar* ABar) {
      if (ABar->Visible() || !Dock) return;
      TObject::Free(std::exchange(Dock, nullptr));
    }
  } freer;
  TFreedMemoryKept kept;
  TdxBarDockControl* dock = AddFreeDock(dalTop);
  TdxBar* bar = AddToolbar({L"退出系统"});
  bar->SetDockControl(dock);
  PumpQueuedMessages();
  ASSERT_EQ(bar->DockControl(), static_cast<IdxBarDockControl*>(dock));
  bar->ToggleDocking();
  ASSERT_EQ(bar->DockingStyle(), dsNone);
  ASSERT_EQ(bar->DockedDockControl(), static_cast<IdxBarDockControl*>(dock));
  freer.Dock = dock;
  Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TDockFreer::VisibleChange>(&freer);
  bar->ToggleDocking();
  Manager->OnBarVisibleChange = nullptr;
  PumpQueuedMessages();
  EXPECT_EQ(freer.Dock, nullptr);
  EXPECT_EQ(bar->DockingStyle(), dsTop);
  EXPECT_TRUE(bar->Visible());
  ASSERT_NE(ControlOf(bar), nullptr);
  EXPECT_EQ(ControlOf(bar)->Parent(), Dock(dsTop));
}

// A dock's action pass updates the actions of the items on its own visible
// toolbars only.
TEST_F(TDockTest, ActionPassUpdatesTheItemsOfItsVisibleToolbars) {
  struct TUpdater : TObject {
    int Calls = 0;
    void Update(TObject* ASender) {
      ++Calls;
      static_cast<TAction*>(ASender)->SetEnabled(false);
    }
  } onTop, onLeft;
  auto actionFor = [&](TdxBar* ABar, TUpdater* AUpdater) {
    auto* action = Make<TAction>(Form);
    action->SetCaption(L"生产排程");
    action->OnUpdate = TNotifyEvent::Bind<&TUpdater::Update>(AUpdater);
    TdxBarItem* item = ABar->ItemLinks()->Items(0)->Item();
    item->SetAction(action);
    return item;
  };
  TdxBarItem* top = actionFor(AddToolbar({L"订单查询"}), &onTop);
  TdxBarItem* left = actionFor(AddToolbar({L"材料库"}, dsLeft), &onLeft);
  onTop.Calls = onLeft.Calls = 0;
  Dock(dsTop)->InitiateAction();
  EXPECT_GE(onTop.Calls, 1);
  EXPECT_FALSE(top->Enabled());
  EXPECT_EQ(onLeft.Calls, 0) << "another dock's toolbar is not this dock's business";
  EXPECT_TRUE(left->Enabled());
}

TEST_F(TDockTest, FreeStandingDockTakesToolbarsAndFollowsItsAlignment) {
  TdxBarDockControl* dock = AddFreeDock(dalBottom);
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  EXPECT_EQ(dock->Height(), 0);
  bar->SetDockControl(dock);
  EXPECT_EQ(bar->DockControl(), dock);
  EXPECT_EQ(bar->DockingStyle(), dsBottom);
  EXPECT_EQ(bar->RealDockControl(), dock);
  ASSERT_NE(ControlOf(bar), nullptr);
  EXPECT_EQ(GetParent(Window(bar)), dock->WindowHandle());
  EXPECT_EQ(dock->Height(), Bounds(bar).Height());
  EXPECT_EQ(Dock(dsTop)->RowCount(), 0);
  dock->SetAlign(dalLeft);
  EXPECT_EQ(dock->DockingStyle(), dsLeft);
  EXPECT_EQ(ControlOf(bar)->DockingStyle(), dsLeft);
  EXPECT_EQ(dock->Width(), Bounds(bar).Width());
  // A dock that does not allow docking refuses the toolbar.
  dock->SetAllowDocking(false);
  EXPECT_FALSE(Manager->CanDockBar(bar, dsLeft, dock));
  // A dock that goes hides its toolbars and is forgotten.
  TObject::Free(dock);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->DockControl(), nullptr);
}

TEST_F(TDockTest, DocksPaintTheManagersDockColourOrTheirOwn) {
  AddToolbar({L"订单查询"});
  TdxBarDockControl* free = AddFreeDock(dalBottom);
  AddToolbar({L"退出系统"})->SetDockControl(free);
  TdxDockControl* top = Dock(dsTop);
  auto paintedColor = [](TdxDockControl* ADock) {
    TPaintDib dib(8, 8);
    ADock->FillBackground(dib.DC(), TRect(0, 0, 8, 8), TRect(0, 0, 8, 8), nullptr, ADock->Color());
    return dib.ColorsIn(TRect(0, 0, 8, 8));
  };
  Manager->SetDockColor(clRed);
  EXPECT_EQ(top->Color(), clRed);
  EXPECT_EQ(paintedColor(top), std::set<COLORREF>{RGB(255, 0, 0)});
  EXPECT_EQ(free->Color(), clRed);
  free->SetColor(clBlue);
  EXPECT_TRUE(free->UseOwnColor());
  Manager->SetDockColor(clLime);
  EXPECT_EQ(paintedColor(free), std::set<COLORREF>{RGB(0, 0, 255)});
  EXPECT_EQ(top->Color(), clLime);
  free->SetUseOwnColor(false);
  EXPECT_EQ(free->Color(), clLime);
  Manager->SetAutoDockColor(true);
  EXPECT_TRUE(top->ParentColor());
  EXPECT_EQ(top->Color(), Form->Color());
}

TEST_F(TDockTest, OwnBackgroundPictureIsTiledFromTheOrigin) {
  AddToolbar({L"订单查询"});
  TdxDockControl* top = Dock(dsTop);
  const COLORREF columns[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0)};
  TObjectPtr<TBitmap> picture(Make<TBitmap>());
  picture->SetSize(3, 1);
  for (int x = 0; x < 3; ++x) SetPixel(picture->Canvas()->Handle(), x, 0, columns[x]);
  top->SetBackgroundBitmap(picture.get());
  EXPECT_TRUE(top->HasCustomBackground());
  EXPECT_TRUE(top->DoubleBuffered());
  // The dock's own area: each column shows the picture's column at the same
  // place from the dock's origin, whichever part is filled.
  TPaintDib own(8, 2);
  top->FillBackground(own.DC(), TRect(1, 0, 8, 2), TRect(1, 0, 8, 2), nullptr, clDefault);
  EXPECT_EQ(own.At(0, 0), kMarker);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(own.At(x, 1), columns[x % 3]) << "dock column " << x;
  // A toolbar's area names where it lies on the dock: its first column shows
  // the dock's column 4.
  TPaintDib toolbar(8, 2);
  top->FillBackground(toolbar.DC(), TRect(0, 0, 8, 2), TRect(4, 0, 12, 2), nullptr, clDefault);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(toolbar.At(x, 0), columns[(x + 4) % 3]) << "toolbar column " << x;
  top->SetBackgroundBitmap(nullptr);
  EXPECT_FALSE(top->DoubleBuffered());
}

// A change of the manager's style reaches every dock itself, not only
// through its toolbars laying themselves out again: the dock takes the
// double buffering its new background asks for and paints anew, also where
// no toolbar covers it.
TEST_F(TDockTest, StyleChangeRepaintsEveryDockWithItsNewBuffering) {
  TdxBarDockControl* free = AddFreeDock(dalBottom);
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetDockControl(free);
  PumpQueuedMessages();
  ASSERT_TRUE(free->HandleAllocated());
  ASSERT_GT(free->Height(), 0);
  const POINT bare{free->ClientWidth() - 2, free->ClientHeight() / 2};
  ASSERT_LT(Bounds(bar).Right, bare.x);
  ASSERT_FALSE(free->DoubleBuffered());
  TObjectPtr<TBitmap> picture(Make<TBitmap>());
  picture->SetSize(2, 2);
  Manager->Backgrounds()->SetBar(picture.get());
  EXPECT_TRUE(free->DoubleBuffered()) << "a picture behind the toolbars";
  for (TdxBarManagerStyle style : {bmsStandard, bmsFlat}) {
    UpdateWindow(free->WindowHandle());
    ValidateRect(free->WindowHandle(), nullptr);
    Manager->SetStyle(style);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(free->WindowHandle(), update, FALSE);
    EXPECT_TRUE(PtInRegion(update, bare.x, bare.y)) << int(style);
    DeleteObject(update);
  }
  Manager->Backgrounds()->SetBar(nullptr);
  EXPECT_FALSE(free->DoubleBuffered());
}

TEST_F(TDockTest, SunkenBorderTakesAPixelOnEverySide) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxDockControl* top = Dock(dsTop);
  const int rows = Bounds(bar).Height();
  Manager->SetSunkenBorder(true);
  EXPECT_EQ(top->Height(), rows + 2);
  EXPECT_EQ(top->ClientHeight(), rows);
  EXPECT_EQ(top->ClientWidth(), top->Width() - 2);
  // The border lies on the outermost ring only.
  TPaintDib dib(top->Width(), top->Height());
  top->DrawBorder(dib.DC());
  EXPECT_NE(dib.At(0, 0), kMarker);
  EXPECT_NE(dib.At(top->Width() - 1, top->Height() - 1), kMarker);
  EXPECT_NE(dib.At(top->Width() / 2, top->Height() - 1), kMarker);
  EXPECT_EQ(dib.ColorsIn(TRect(1, 1, top->Width() - 1, top->Height() - 1)), std::set<COLORREF>{kMarker});
  // A free-standing dock keeps a border of its own once it has one.
  TdxBarDockControl* free = AddFreeDock(dalBottom);
  EXPECT_TRUE(free->SunkenBorder());
  free->SetUseOwnSunkenBorder(true);
  Manager->SetSunkenBorder(false);
  EXPECT_TRUE(free->SunkenBorder());
  free->SetUseOwnSunkenBorder(false);
  EXPECT_FALSE(free->SunkenBorder());
  EXPECT_EQ(top->Height(), rows);
}

// On the old platform family the system colour change reaches child windows
// only: the left dock hands it to the manager (its checker brush is made
// anew), the other docks leave it alone, and on other systems none does.
TEST_F(TDockTest, OnTheOldPlatformFamilyTheLeftDockHandsOnAColourChange) {
  struct TWin9x {
    bool Saved = dxIsWin9xPlatform;
    ~TWin9x() { dxIsWin9xPlatform = Saved; }
  } restore;
  struct Case {
    bool win9x;
    TdxBarDockingStyle dock;
    bool handed;
  } cases[] = {
      {true, dsLeft, true},
      {true, dsTop, false},
      {false, dsLeft, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.win9x << " " << int(c.dock));
    dxIsWin9xPlatform = c.win9x;
    TdxDockControl* dock = Dock(c.dock);
    dock->HandleNeeded();  // an empty dock has no window until asked
    const HBRUSH checker = dxBarCheckerBrush;
    ASSERT_NE(checker, nullptr);
    dock->Perform(CM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(dxBarCheckerBrush != checker, c.handed);
  }
}

TEST_F(TDockTest, DoubleAndRightClickOnTheDock) {
  AddToolbar({L"订单查询"});
  TdxDockControl* top = Dock(dsTop);
  TFakeDesignController controller;
  dxBarDesignControllerSlot() = &controller;
  const TPoint at = top->ClientToScreen(TPoint(300, 2));
  ASSERT_TRUE(RealClickAt(at, true));
  EXPECT_EQ(controller.ToolbarsPopups, 1);
  Manager->SetCanCustomize(false);
  ASSERT_TRUE(RealClickAt(at, false, 2));
  EXPECT_FALSE(Manager->IsRunTimeCustomizing());
  Manager->SetCanCustomize(true);
  ASSERT_TRUE(RealClickAt(at, false, 2, [this] { return Manager->IsRunTimeCustomizing(); }));
  EXPECT_TRUE(Manager->IsRunTimeCustomizing());
  // While customizing the right button opens nothing.
  ASSERT_TRUE(RealClickAt(at, true));
  EXPECT_EQ(controller.ToolbarsPopups, 1);
  Manager->Customizing(false);
  dxBarDesignControllerSlot() = nullptr;
}

// ---------------------------------------------------------------------------
// The drag, with the messages the drag loop reads
// ---------------------------------------------------------------------------

namespace {

class TDragTest : public TDockTest {
 protected:
  void SetUp() override {
    TDockTest::SetUp();
    // The docking delay never passes by itself: the tests fire it.
    Manager->SetWaitForDockingTime(1000000);
  }
  void TearDown() override {
    dxBarDesignControllerSlot() = nullptr;
    TDockTest::TearDown();
  }
  // Posts a mouse move to the capture window (the form) as the system would.
  void PostMove(TPoint AScreen) {
    SetCursorPos(AScreen.X, AScreen.Y);
    POINT client{AScreen.X, AScreen.Y};
    ScreenToClient(Form->Handle(), &client);
    PostMessageW(Form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  }
  // Runs the drag of the toolbar's window from a screen point, grabbed there.
  void Drag(TdxBar* ABar, TPoint AFrom) {
    TdxBarControl* control = ControlOf(ABar);
    SetCursorPos(AFrom.X, AFrom.Y);
    RECT window;
    GetWindowRect(control->WindowHandle(), &window);
    control->RX = TPoint(AFrom.X - window.left, window.right - window.left);
    control->RY = TPoint(AFrom.Y - window.top, window.bottom - window.top);
    THangGuard guard([] { PostMessageW(GetCapture(), WM_LBUTTONUP, 0, 0); });
    dxBarRunToolbarDragLoop(control);
    ASSERT_FALSE(guard.Fired());
  }
  // Runs the step from inside the drag loop, in the order it was posted.
  void During(std::function<void()> AStep) { FSteps.push_back(std::make_unique<TPostedAction>(std::move(AStep))); }
  TPoint FormPoint(int X, int Y) { return Form->ClientToScreen(TPoint(X, Y)); }
  TPoint Grip(TdxBar* ABar) { return ControlOf(ABar)->ClientToScreen(TPoint(-1, 3)); }

 private:
  std::vector<std::unique_ptr<TPostedAction>> FSteps;
};

}  // namespace

TEST_F(TDragTest, DockedToolbarFloatsAndEscapeLeavesItThere) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TFakeDesignController controller;
  dxBarDesignControllerSlot() = &controller;
  const TPoint grip = Grip(bar);
  TdxBarDockingStyle during = dsTop;
  bool moving = false;
  PostMove(FormPoint(300, 150));
  During([&] {
    during = bar->Control() ? ControlOf(bar)->DockingStyle() : dsTop;
    moving = Manager->Bars()->IsMoving();
  });
  PostMessageW(Form->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  Drag(bar, grip);
  EXPECT_TRUE(moving);
  EXPECT_EQ(during, dsNone);
  EXPECT_FALSE(Manager->Bars()->IsMoving());
  EXPECT_EQ(controller.MovingChanges, 2);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(bar->DockingStyle(), dsNone);
  TdxBarControl* control = ControlOf(bar);
  EXPECT_FALSE(control->Moving());
  // The window's grab point is where the cursor was let go.
  RECT window;
  GetWindowRect(control->WindowHandle(), &window);
  EXPECT_EQ(bar->FloatLeft(), window.left);
  EXPECT_EQ(Dock(dsTop)->Height(), 0);
}

// A toolbar that shares its row, dragged along it by the mouse, stays in that
// row beside the other one, as does one hidden and shown again: neither opens
// a row of its own nor pushes the other into a new one.
TEST_F(TDragTest, ToolbarDraggedAlongItsSharedRowStaysInIt) {
  TdxBar* a = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* b = AddToolbar({L"五金件", L"封边带"});
  ASSERT_EQ(Dock(dsTop)->RowCount(), 1);
  ASSERT_EQ(Bounds(b).Left, 0);
  const TPoint grip = Grip(b);
  const TPoint along(grip.X + 300, grip.Y);
  MouseMoveTo(grip);
  Gesture({{grip, MOUSEEVENTF_LEFTDOWN}, {TPoint(grip.X + 150, grip.Y)}, {along}, {along, MOUSEEVENTF_LEFTUP}});
  PumpQueuedMessages();
  EXPECT_EQ(Dock(dsTop)->RowCount(), 1);
  for (TdxBar* bar : {a, b}) {
    EXPECT_EQ(bar->Row(), 0);
    EXPECT_FALSE(bar->OneOnRow());
    EXPECT_EQ(Bounds(bar).Top, 0);
    EXPECT_EQ(bar->DockedLeft(), Bounds(bar).Left);
  }
  EXPECT_EQ(Bounds(b).Left, 300);
  b->SetVisible(false);
  b->SetVisible(true);
  PumpQueuedMessages();
  EXPECT_EQ(Dock(dsTop)->RowCount(), 1);
  EXPECT_EQ(a->Row(), 0);
  EXPECT_EQ(b->Row(), 0);
  EXPECT_EQ(Bounds(b).Left, 300);
}

TEST_F(TDragTest, FloatingToolbarDocksOnlyOnceTheDelayPasses) {
  TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
  bar->Move(FormPoint(200, 150).X, FormPoint(200, 150).Y);
  PumpQueuedMessages();
  RECT window;
  GetWindowRect(Window(bar), &window);
  const TPoint grip(window.left + 4, window.top + 4);
  const TPoint overTop = FormPoint(120, 5);
  TdxBarDockingStyle afterMoves = dsTop;
  bool pending = false;
  // Continuous movement over the dock keeps the toolbar floating.
  PostMove(FormPoint(110, 6));
  PostMove(overTop);
  TdxBarDockingStyle afterDelay = dsNone;
  During([&] {
    afterMoves = ControlOf(bar)->DockingStyle();
    pending = dxBarDockingDelayPending();
    SetCursorPos(overTop.X, overTop.Y);  // where the mouse rests
    dxBarDockingTimerFired();
    afterDelay = ControlOf(bar)->DockingStyle();
  });
  PostMessageW(Form->Handle(), WM_LBUTTONUP, 0, 0);
  Drag(bar, grip);
  EXPECT_EQ(afterMoves, dsNone);
  EXPECT_TRUE(pending);
  EXPECT_EQ(afterDelay, dsTop);
  EXPECT_FALSE(dxBarDockingDelayPending());
  EXPECT_EQ(bar->DockingStyle(), dsTop);
  EXPECT_EQ(GetParent(Window(bar)), Dock(dsTop)->WindowHandle());
  EXPECT_EQ(Dock(dsTop)->Height(), Bounds(bar).Height());
}

// The delay passes and OnDocking, asked where the toolbar is to dock, frees the toolbar or
// the form: the drag ends without touching the toolbar list it ran for.
TEST_F(TDragTest, OnDockingFreeingTheToolbarOrTheFormAsTheDelayPassesEndsTheDrag) {
  struct TFreer : TObject {
    std::function<void()> Action;
    bool Armed = false;
    int Calls = 0;
    void Docking(TdxBar*, TdxBarDockingStyle, IdxBarDockControl*, bool&) {
      if (!std::exchange(Armed, false)) return;
      ++Calls;
      Action();
    }
  };
  for (bool wholeForm : {false, true}) {
    SCOPED_TRACE(wholeForm ? "the form" : "the toolbar");
    TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
    bar->Move(FormPoint(200, 150).X, FormPoint(200, 150).Y);
    PumpQueuedMessages();
    RECT window;
    GetWindowRect(Window(bar), &window);
    const TPoint overTop = FormPoint(120, 5);
    TFreer freer;
    freer.Action = [&] {
      if (wholeForm)
        TObject::Free(std::exchange(Form, nullptr));
      else
        TObject::Free(bar);
    };
    Manager->OnDocking = TdxBarCanDockingEvent::Bind<&TFreer::Docking>(&freer);
    const HWND formWindow = Form->Handle();
    PostMove(FormPoint(110, 6));
    PostMove(overTop);
    During([&] {
      SetCursorPos(overTop.X, overTop.Y);  // where the mouse rests
      freer.Armed = true;
      dxBarDockingTimerFired();
      if (IsWindow(formWindow)) PostMessageW(formWindow, WM_LBUTTONUP, 0, 0);
    });
    {
      TFreedMemoryKept kept;
      Drag(bar, TPoint(window.left + 4, window.top + 4));
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(dxBarDockingDelayPending());
    EXPECT_EQ(GetCapture(), nullptr);
    if (!wholeForm) {
      EXPECT_FALSE(Manager->Bars()->IsMoving());
      EXPECT_EQ(Manager->Bars()->Count(), 0);
      Manager->OnDocking = nullptr;
    }
  }
}

// The drag paints what waits before it takes the mouse: a form's OnPaint run
// there may free the form with the toolbar and its manager. The drag does not
// start then.
TEST_F(TDragTest, AnOnPaintThatFreesTheFormAsTheDragBeginsEndsIt) {
  struct TFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Paint(TObject*) {
      if (++Calls == 1) Action();
    }
  };
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TFreer freer;
  freer.Action = [this] { TObject::Free(std::exchange(Form, nullptr)); };
  const TPoint grip = Grip(bar);
  Form->OnPaint = TNotifyEvent::Bind<&TFreer::Paint>(&freer);
  InvalidateRect(Form->Handle(), nullptr, TRUE);
  {
    TFreedMemoryKept kept;
    Drag(bar, grip);
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TDragTest, ReleasedBeforeTheDelayTheToolbarStaysFloating) {
  TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
  bar->Move(FormPoint(200, 150).X, FormPoint(200, 150).Y);
  PumpQueuedMessages();
  RECT window;
  GetWindowRect(Window(bar), &window);
  PostMove(FormPoint(120, 5));
  PostMessageW(Form->Handle(), WM_LBUTTONUP, 0, 0);
  Drag(bar, TPoint(window.left + 4, window.top + 4));
  EXPECT_FALSE(dxBarDockingDelayPending());
  EXPECT_EQ(bar->DockingStyle(), dsNone);
}

TEST_F(TDragTest, CtrlKeepsTheToolbarFloatingAndItsChangeCountsAsAMove) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  bar->SetDockedLeft(200);  // away from the left dock's zone
  const TPoint grip = Grip(bar);
  TdxBarDockingStyle withCtrl = dsTop, afterCtrl = dsNone;
  bool pending = false;
  // Ctrl goes down over the dock: the toolbar floats at once, without a move;
  // it goes up: the toolbar waits to dock again.
  PostMessageW(Form->Handle(), WM_KEYDOWN, VK_CONTROL, 0);
  During([&] { withCtrl = ControlOf(bar)->DockingStyle(); });
  PostMessageW(Form->Handle(), WM_KEYUP, VK_CONTROL, 0);
  During([&] {
    pending = dxBarDockingDelayPending();
    dxBarDockingTimerFired();
    afterCtrl = ControlOf(bar)->DockingStyle();
    PostMessageW(Form->Handle(), WM_LBUTTONUP, 0, 0);
  });
  Drag(bar, grip);
  EXPECT_EQ(withCtrl, dsNone);
  EXPECT_TRUE(pending);
  EXPECT_EQ(afterCtrl, dsTop);
  EXPECT_EQ(bar->DockingStyle(), dsTop);
}

TEST_F(TDragTest, QuitMessageEndsTheDragAndIsPostedAgain) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  PostQuitMessage(7);
  Drag(bar, Grip(bar));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(Manager->Bars()->IsMoving());
  EXPECT_EQ(bar->DockingStyle(), dsTop);
}

namespace {

// A dock placed on a form the designer holds.
class TDesignedDock : public TdxBarDockControl {
  DECLARE_CLASS(TDesignedDock, TdxBarDockControl)
  explicit TDesignedDock(TComponent* AOwner) : TdxBarDockControl(AOwner) {}
  using TComponent::SetDesigning;
};
IMPLEMENT_CLASS(TDesignedDock, TdxBarDockControl, nullptr)

// A free-standing dock that counts the arrangements of its rows.
class TCountingDock : public TdxBarDockControl {
  DECLARE_CLASS(TCountingDock, TdxBarDockControl)
  explicit TCountingDock(TComponent* AOwner) : TdxBarDockControl(AOwner) {}
  void ArrangeRow(int AIndex, int ALength) override {
    ++Arranged;
    ArrangedRows.insert(AIndex);
    TdxBarDockControl::ArrangeRow(AIndex, ALength);
  }
  int Arranged = 0;
  std::set<int> ArrangedRows;
};
IMPLEMENT_CLASS(TCountingDock, TdxBarDockControl, nullptr)

}  // namespace

// The end of an update in which every toolbar of a row changed arranges the row once, not
// once for each of them: a stored layout of hundreds of toolbars loads in time linear in
// their number.
TEST_F(TDockTest, AnUpdateArrangesARowOnceHoweverManyOfItsToolbarsChanged) {
  auto* dock = Make<TCountingDock>(Form);
  dock->SetParent(Form);
  dock->SetAlign(dalTop);
  dock->SetBarManager(Manager);
  Form->Show();
  std::vector<TdxBar*> bars;
  Manager->BeginUpdate();
  for (int i = 0; i < 6; ++i) {
    TdxBar* bar = Manager->AddToolBar();
    bar->SetDockControl(dock);
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"板材");
    bar->ItemLinks()->Add(button);
    bar->SetVisible(true);
    bars.push_back(bar);
  }
  Manager->EndUpdate();
  PumpQueuedMessages();
  ASSERT_EQ(dock->RowCount(), 1);
  dock->Arranged = 0;
  Manager->BeginUpdate();
  for (TdxBar* bar : bars) bar->ItemLinks()->Items(0)->Item()->SetCaption(L"板材与封边带");
  Manager->EndUpdate();
  EXPECT_EQ(dock->Arranged, 1);
  // Laid out for the new captions all the same: where a fresh arrangement puts them.
  std::vector<TRect> arranged;
  for (TdxBar* bar : bars) arranged.push_back(Bounds(bar));
  dock->RealignRows();
  for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(Bounds(bars[i]), arranged[i]) << i;
}

// A toolbar given its row and then shown arranges only the row it joins: the rows the dock
// holds already are not arranged again, however many there are.
TEST_F(TDockTest, AToolbarGivenItsRowAndShownArrangesOnlyTheRowItJoins) {
  auto* dock = Make<TCountingDock>(Form);
  dock->SetParent(Form);
  dock->SetAlign(dalTop);
  dock->SetBarManager(Manager);
  Form->Show();
  auto add = [&](int ARow) {
    TdxBar* bar = Manager->AddToolBar();
    bar->SetDockControl(dock);
    bar->SetRow(ARow);
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"板材");
    bar->ItemLinks()->Add(button);
    return bar;
  };
  for (int row = 0; row < 5; ++row) add(row)->SetVisible(true);
  PumpQueuedMessages();
  ASSERT_EQ(dock->RowCount(), 5);
  for (int row : {4, 5}) {
    dock->ArrangedRows.clear();
    TdxBar* bar = add(row);
    EXPECT_TRUE(dock->ArrangedRows.empty()) << "given the row " << row;
    bar->SetVisible(true);
    EXPECT_EQ(bar->Row(), row);
    EXPECT_EQ(dock->ArrangedRows, std::set<int>{row}) << "shown in the row " << row;
    PumpQueuedMessages();
  }
}

TEST_F(TDockTest, EmptyFreeStandingDockStaysVisibleOnlyInTheDesigner) {
  auto* dock = Make<TDesignedDock>(Form);
  dock->SetParent(Form);
  dock->SetBarManager(Manager);
  Form->Show();
  PumpQueuedMessages();
  ASSERT_TRUE(dock->HandleAllocated());
  EXPECT_EQ(0, dock->Height()) << "at run time an empty dock takes no room";
  // In the designer it keeps a strip to be found by, unless zero size is allowed.
  dock->SetDesigning(true, false);
  dock->UpdateDock();
  EXPECT_EQ(3, dock->ClientHeight());
  dock->SetAllowZeroSizeInDesignTime(true);
  EXPECT_EQ(0, dock->ClientHeight());
  dock->SetAllowZeroSizeInDesignTime(false);
  EXPECT_EQ(3, dock->ClientHeight());
  // A toolbar in it sizes it to the toolbar; leaving, the strip comes back.
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetDockControl(dock);
  PumpQueuedMessages();
  EXPECT_EQ(Bounds(bar).Height(), dock->Height());
  bar->SetDockControl(nullptr);
  bar->SetDockingStyle(dsTop);
  PumpQueuedMessages();
  EXPECT_EQ(3, dock->ClientHeight());
  dock->SetDesigning(false, false);
  TObject::Free(dock);
}

namespace {

using TAccessViolationCounter = cxtest::TAccessViolationCount;

}  // namespace

// The side docks are made while the manager builds its bars collection; on a
// shown form the bottom dock is moved into place at once and brackets a
// manager update before that collection exists.
TEST(TDockOnAShownForm, AManagerMadeOnAShownFormFaultsNowhere) {
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  form->SetBounds(40, 40, 400, 300);
  form->Show();
  PumpQueuedMessages();
  TAccessViolationCounter faults;
  auto* manager = Make<TdxBarManager>(form.get());
  TdxBar* bar = manager->AddToolBar();
  bar->SetDockingStyle(dsBottom);
  bar->SetVisible(true);
  PumpQueuedMessages();
  EXPECT_EQ(TAccessViolationCounter::Count, 0);
  form.reset();
  EXPECT_EQ(TAccessViolationCounter::Count, 0);
}

// A docked toolbar continues its dock's picture across its frame and its
// client area alike: where the toolbar shows its background, each column
// shows the picture's column that lies at the same place on the dock.
TEST_F(TDockTest, DockedToolbarContinuesTheDocksPictureWithoutASeam) {
  Form->Show();
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxDockControl* dock = Dock(dsTop);
  constexpr int kColumns = 17;
  auto column = [](int AIndex) { return RGB(10 * AIndex + 40, 200 - 5 * AIndex, 90); };
  TObjectPtr<TBitmap> picture(Make<TBitmap>());
  picture->SetPixelFormat(pf24bit);
  picture->SetSize(kColumns, 1);
  for (int x = 0; x < kColumns; ++x) SetPixel(picture->Canvas()->Handle(), x, 0, column(x));
  dock->SetBackgroundBitmap(picture.get());
  bar->SetDockedLeft(5);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  ASSERT_EQ(control->Left(), 5);
  ASSERT_GT(control->GetClientOffset().X, 0) << "the toolbar has a frame before its client area";
  const int width = control->Width(), height = control->Height();
  TPaintDib dib(width, height);
  SendMessageW(control->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.DC()), PRF_NONCLIENT | PRF_CLIENT);
  std::string row;
  int frame = 0, client = 0;
  const int y = control->GetClientOffset().Y + 1;
  for (int x = 0; x < width; ++x) {
    const bool shown = dib.At(x, y) == column((control->Left() + x) % kColumns);
    row += shown ? 'o' : '-';
    if (shown) ++(x < control->GetClientOffset().X ? frame : client);
  }
  EXPECT_GT(frame, 0) << row;
  EXPECT_GT(client, width / 2) << row;
  dock->SetBackgroundBitmap(nullptr);
}

namespace {

// Counts the position changes the watched windows get, through a message
// hook of the thread (every SetWindowPos that moves or sizes a window ends
// in one WM_WINDOWPOSCHANGED).
class TPositionChangeCounter {
 public:
  // With AEveryRequest, every request to place a watched window counts, also one that
  // leaves it where it is.
  explicit TPositionChangeCounter(std::vector<HWND> AWatched, bool AEveryRequest = false) {
    Watched() = std::move(AWatched);
    Count() = 0;
    EveryRequest() = AEveryRequest;
    FHook = SetWindowsHookExW(WH_CALLWNDPROCRET, &Hook, nullptr, GetCurrentThreadId());
  }
  ~TPositionChangeCounter() {
    UnhookWindowsHookEx(FHook);
    Watched().clear();
  }
  TPositionChangeCounter(const TPositionChangeCounter&) = delete;
  TPositionChangeCounter& operator=(const TPositionChangeCounter&) = delete;
  static int& Count() {
    static int count = 0;
    return count;
  }

 private:
  static std::vector<HWND>& Watched() {
    static std::vector<HWND> watched;
    return watched;
  }
  static bool& EveryRequest() {
    static bool every = false;
    return every;
  }
  static LRESULT CALLBACK Hook(int ACode, WPARAM AWParam, LPARAM ALParam) {
    const auto* info = reinterpret_cast<const CWPRETSTRUCT*>(ALParam);
    if (ACode == HC_ACTION && info->message == (EveryRequest() ? WM_WINDOWPOSCHANGING : WM_WINDOWPOSCHANGED)) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(info->lParam);
      const bool placed =
          EveryRequest() || (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
      if (placed && std::find(Watched().begin(), Watched().end(), info->hwnd) != Watched().end()) ++Count();
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK FHook;
};

}  // namespace

// A toolbar shown in a dock of a hundred moves only the windows whose place
// it takes, and lays out no other toolbar again: the rows it leaves alone
// keep their windows and their buttons' controls as they are, also in a look
// whose dock picture shows through the toolbars.
TEST_F(TDockTest, ToolbarShownInABusyDockMovesOnlyTheWindowsItDisplaces) {
  Form->SetBounds(40, 40, 900, 600);
  Form->Show();
  std::vector<TdxBar*> bars;
  std::vector<HWND> windows;
  auto add = [&](int ARow) {
    TdxBar* bar = Manager->AddToolBar();
    bar->SetDockingStyle(dsTop);
    bar->SetRow(ARow);
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"板材" + std::to_wstring(bars.size()));
    bar->ItemLinks()->Add(button);
    bars.push_back(bar);
    return bar;
  };
  // A hundred toolbars, four to a row, shown in one update.
  Manager->BeginUpdate();
  for (int i = 0; i < 100; ++i) add(i / 4)->SetVisible(true);
  Manager->EndUpdate();
  PumpQueuedMessages();
  TdxDockControl* top = Dock(dsTop);
  ASSERT_EQ(top->RowCount(), 25);
  for (TdxBar* bar : bars) windows.push_back(Window(bar));
  for (TdxBarManagerStyle style : {bmsStandard, bmsOffice11}) {
    Manager->SetStyle(style);
    PumpQueuedMessages();
    const struct {
      const char* where;
      int row;
    } cases[] = {{"a new last row", top->RowCount()}, {"the first row", 0}, {"a middle row", 12}};
    for (const auto& c : cases) {
      // The windows that may move: those of the row it joins.
      const int bound = c.row < top->RowCount() ? top->Row(c.row)->ColCount() : 0;
      TdxBar* bar = add(c.row);
      std::vector<std::unique_ptr<TcxObjectLinkScope>> buttons;
      for (size_t i = 0; i + 1 < bars.size(); ++i)
        buttons.push_back(std::make_unique<TcxObjectLinkScope>(ButtonControl(bars[i], 0)));
      TPositionChangeCounter counter(windows);
      bar->SetVisible(true);
      EXPECT_LE(TPositionChangeCounter::Count(), bound) << c.where << " " << style;
      EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(), [](const auto& b) { return !b->Alive(); }), 0)
          << c.where << " " << style;
      EXPECT_EQ(bar->Row(), c.row) << c.where;
      windows.push_back(Window(bar));
      PumpQueuedMessages();
    }
  }
  // Every window sits where a fresh arrangement of the whole dock puts it.
  std::vector<TRect> shown;
  for (TdxBar* bar : bars) shown.push_back(Bounds(bar));
  top->RealignRows();
  for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(Bounds(bars[i]), shown[i]) << i;
}

// The manager's alignment changed while the dock was not shown (its form
// hidden, or the dock itself): when the dock shows again its toolbars stand
// where a fresh arrangement with the new alignment puts them, not where the
// old one left them.
TEST_F(TDockTest, AlignmentChangedWhileTheDockIsHiddenHoldsWhenItShowsAgain) {
  const struct {
    const char* hidden;
    bool form;
  } cases[] = {{"the form", true}, {"the dock", false}};
  for (const auto& c : cases) {
    Manager->SetAutoAlignBars(false);
    Form->SetBounds(40, 40, 700, 300);
    Form->Show();
    TdxBar* a = AddToolbar({L"订单查询"});
    TdxBar* b = AddToolbar({L"退出系统"});
    b->SetRow(0);
    TdxDockControl* top = Dock(dsTop);
    ASSERT_EQ(a->Row(), b->Row()) << c.hidden;
    // The second toolbar stands apart from the first, as a user drags it.
    top->SetColPosition(ControlOf(a), TPoint(400, Bounds(a).Top));
    top->RealignRows();
    PumpQueuedMessages();
    ASSERT_EQ(Bounds(a).Left, 400) << c.hidden;
    if (c.form)
      Form->Hide();
    else
      top->SetVisible(false);
    PumpQueuedMessages();
    Manager->SetAutoAlignBars(true);
    if (c.form)
      Form->Show();
    else
      top->SetVisible(true);
    PumpQueuedMessages();
    // Aligned: packed side by side from the row's start.
    const TRect shownA = Bounds(a), shownB = Bounds(b);
    EXPECT_EQ(std::min(shownA.Left, shownB.Left), 0) << c.hidden;
    EXPECT_EQ(std::max(shownA.Left, shownB.Left), std::min(shownA.Right, shownB.Right)) << c.hidden;
    top->RealignRows();
    EXPECT_EQ(shownA, Bounds(a)) << c.hidden;
    EXPECT_EQ(shownB, Bounds(b)) << c.hidden;
    TObject::Free(a);
    TObject::Free(b);
    PumpQueuedMessages();
  }
}

namespace {

// Counts, for the watched windows, the paints they take (sent, or taken from
// the queue), the erases and frame paints, the position changes that move or
// size them and those that change their place in the z-order.
class TPaintAndMoveCounter {
 public:
  explicit TPaintAndMoveCounter(std::vector<HWND> AWatched) {
    State() = TState{std::move(AWatched), {}, {}, {}, {}};
    FSent = SetWindowsHookExW(WH_CALLWNDPROC, &SentHook, nullptr, GetCurrentThreadId());
    FQueued = SetWindowsHookExW(WH_GETMESSAGE, &QueuedHook, nullptr, GetCurrentThreadId());
  }
  ~TPaintAndMoveCounter() {
    UnhookWindowsHookEx(FSent);
    UnhookWindowsHookEx(FQueued);
    State() = TState{};
  }
  TPaintAndMoveCounter(const TPaintAndMoveCounter&) = delete;
  TPaintAndMoveCounter& operator=(const TPaintAndMoveCounter&) = delete;
  int Paints(HWND AWnd) const { return Count(State().Paints, AWnd); }
  int Moves(HWND AWnd) const { return Count(State().Moves, AWnd); }
  int Erases(HWND AWnd) const { return Count(State().Erases, AWnd); }
  int Restacks(HWND AWnd) const { return Count(State().Restacks, AWnd); }
  // Of every watched window.
  int Erases() const { return static_cast<int>(State().Erases.size()); }
  int Restacks() const { return static_cast<int>(State().Restacks.size()); }
  void Reset() {
    State().Paints.clear();
    State().Moves.clear();
    State().Erases.clear();
    State().Restacks.clear();
  }

 private:
  struct TState {
    std::vector<HWND> Watched, Paints, Moves, Erases, Restacks;
  };
  static TState& State() {
    static TState state;
    return state;
  }
  static int Count(const std::vector<HWND>& AList, HWND AWnd) {
    return static_cast<int>(std::count(AList.begin(), AList.end(), AWnd));
  }
  static bool Watched(HWND AWnd) {
    return std::find(State().Watched.begin(), State().Watched.end(), AWnd) != State().Watched.end();
  }
  static void Note(HWND AWnd, UINT AMsg, LPARAM ALParam) {
    if (!Watched(AWnd)) return;
    if (AMsg == WM_PAINT) State().Paints.push_back(AWnd);
    if (AMsg == WM_NCPAINT || AMsg == WM_ERASEBKGND) State().Erases.push_back(AWnd);
    if (AMsg == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(ALParam);
      if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) State().Moves.push_back(AWnd);
      if (!(pos->flags & SWP_NOZORDER)) State().Restacks.push_back(AWnd);
    }
  }
  static LRESULT CALLBACK SentHook(int ACode, WPARAM AWParam, LPARAM ALParam) {
    const auto* info = reinterpret_cast<const CWPSTRUCT*>(ALParam);
    if (ACode == HC_ACTION) Note(info->hwnd, info->message, info->lParam);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  static LRESULT CALLBACK QueuedHook(int ACode, WPARAM AWParam, LPARAM ALParam) {
    const auto* msg = reinterpret_cast<const MSG*>(ALParam);
    if (ACode == HC_ACTION && AWParam == PM_REMOVE) Note(msg->hwnd, msg->message, msg->lParam);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  HHOOK FSent;
  HHOOK FQueued;
};

// The pixels of the window that differ from what a fresh paint of it and its
// children shows: what a change left unpainted.
int DockTestStalePixels(HWND AWnd) {
  const TTestWindowPixels shown(AWnd, false);
  RedrawWindow(AWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const TTestWindowPixels fresh(AWnd, false);
  int stale = 0;
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) stale += shown.At(x, y) != fresh.At(x, y);
  return stale;
}

}  // namespace

// An update of the manager freezes every dock: inside it no dock paints and
// no toolbar is re-arranged, whatever changes; its end, not an inner one,
// arranges every dock and paints each once.
TEST_F(TDockTest, UpdateFreezesEveryDockAndItsEndArrangesAndPaintsEachOnce) {
  TdxBar* a = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* b = AddToolbar({L"退出系统"});
  AddToolbar({L"刀具"}, dsLeft);
  TdxDockControl* top = Dock(dsTop);
  TdxDockControl* left = Dock(dsLeft);
  b->SetRow(1);
  PumpQueuedMessages();
  ASSERT_NE(a->Row(), b->Row());
  const TRect shownB = Bounds(b);
  const int topHeight = top->Height();
  TPaintAndMoveCounter counter({top->WindowHandle(), left->WindowHandle(), Window(b)});
  Manager->BeginUpdate();
  Manager->BeginUpdate();
  b->SetRow(0);
  a->ItemLinks()->Items(0)->Item()->SetCaption(L"订单查询与统计");
  for (TdxDockControl* dock : {top, left}) InvalidateRect(dock->WindowHandle(), nullptr, TRUE);
  PumpQueuedMessages();
  Manager->EndUpdate();
  PumpQueuedMessages();
  for (TdxDockControl* dock : {top, left}) EXPECT_EQ(counter.Paints(dock->WindowHandle()), 0);
  EXPECT_EQ(counter.Moves(Window(b)), 0);
  EXPECT_EQ(Bounds(b), shownB);
  EXPECT_EQ(top->Height(), topHeight);
  Manager->EndUpdate();
  PumpQueuedMessages();
  // Arranged: the second toolbar joined the first one's row, after its
  // longer caption, and the dock lost the row it left.
  EXPECT_EQ(Bounds(b).Top, Bounds(a).Top);
  EXPECT_EQ(Bounds(b).Left, Bounds(a).Right);
  EXPECT_EQ(top->Height(), Bounds(a).Height());
  EXPECT_EQ(counter.Moves(Window(b)), 1);
  for (TdxDockControl* dock : {top, left}) EXPECT_EQ(counter.Paints(dock->WindowHandle()), 1);
  EXPECT_TRUE(IsWindowVisible(top->WindowHandle()));
  EXPECT_TRUE(IsWindowVisible(left->WindowHandle()));
  // The form shows what a fresh paint of it shows: nothing held back while
  // the docks were frozen stays unpainted.
  EXPECT_EQ(DockTestStalePixels(Form->Handle()), 0);
}

// What an update holds back while the docks are frozen is painted when it
// ends, also a change that only invalidates one button: a disabled button,
// a disabled button whose neighbour a handler hides (the hiding is an update
// of its own), and a disabled button whose form is resized before it paints
// (the bottom dock's move is an update).
TEST_F(TDockTest, WhatAnUpdateHoldsBackIsPaintedWhenItEnds) {
  const std::function<void(TdxBar*, TdxBar*)> changes[] = {
      [this](TdxBar* ATop, TdxBar*) {
        Manager->BeginUpdate();
        ATop->ItemLinks()->Items(0)->Item()->SetEnabled(false);
        Manager->EndUpdate();
      },
      [](TdxBar* ATop, TdxBar*) {
        ATop->ItemLinks()->Items(0)->Item()->SetEnabled(false);
        ATop->ItemLinks()->Items(1)->Item()->SetVisible(ivNever);
      },
      [this](TdxBar* ATop, TdxBar*) {
        ATop->ItemLinks()->Items(0)->Item()->SetEnabled(false);
        Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + 40, Form->Height() + 30);
      },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    TearDown();
    SetUp();
    TdxBar* top = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
    TdxBar* bottom = AddToolbar({L"就绪"}, dsBottom);
    UpdateWindow(Form->Handle());
    PumpQueuedMessages();
    changes[i](top, bottom);
    PumpQueuedMessages();
    EXPECT_EQ(DockTestStalePixels(Form->Handle()), 0);
  }
}

// A dock hidden inside an update stays hidden when it ends; a dock frozen by
// an update that its manager's end leaves open shows and paints again.
TEST_F(TDockTest, AnUpdateThawsOnlyTheDocksStillShownAndThawsThemAlsoWhenTheManagerGoes) {
  TdxBarDockControl* hidden = AddFreeDock(dalTop);
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetDockControl(hidden);
  PumpQueuedMessages();
  ASSERT_TRUE(IsWindowVisible(hidden->WindowHandle()));
  Manager->BeginUpdate();
  hidden->SetVisible(false);
  Manager->EndUpdate();
  EXPECT_FALSE(hidden->Visible());
  EXPECT_FALSE(IsWindowVisible(hidden->WindowHandle()));
  hidden->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(hidden->WindowHandle()));

  // The dock outlives its manager, which goes inside an update.
  Manager->BeginUpdate();
  ASSERT_FALSE(IsWindowVisible(hidden->WindowHandle()));
  TObject::Free(Manager);
  Manager = nullptr;
  EXPECT_TRUE(IsWindowVisible(hidden->WindowHandle()));
}

// A resize of the form moves the bottom dock; without a status bar in it the
// move repaints no other dock's toolbar, step after step of a live resize.
TEST_F(TDockTest, AResizeOfTheFormRepaintsNoToolbarItDoesNotChange) {
  TdxBar* top = AddToolbar({L"订单查询", L"材料库"});
  AddToolbar({L"刀具"}, dsBottom);
  UpdateWindow(Form->Handle());
  PumpQueuedMessages();
  TPaintAndMoveCounter counter({Window(top), Dock(dsTop)->WindowHandle()});
  for (int step = 1; step <= 3; ++step) {
    Form->SetBounds(Form->Left(), Form->Top(), Form->Width(), Form->Height() + 10);
    PumpQueuedMessages();
  }
  EXPECT_EQ(counter.Paints(Window(top)), 0);
  EXPECT_EQ(counter.Paints(Dock(dsTop)->WindowHandle()), 0);
}

// A toolbar placed inside an update stores where it stands, though its dock
// is frozen meanwhile: a free-standing dock turned from the bottom to the
// left side, and toolbars dragged to another row inside an update.
TEST_F(TDockTest, ToolbarsInAFrozenDockStoreTheirPlaceAndReadAsShown) {
  TdxBarDockControl* dock = AddFreeDock(dalBottom);
  TdxBar* a = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* b = AddToolbar({L"退出系统"});
  a->SetDockControl(dock);
  b->SetDockControl(dock);
  PumpQueuedMessages();
  dock->SetAlign(dalLeft);
  PumpQueuedMessages();
  for (TdxBar* bar : {a, b}) {
    EXPECT_EQ(bar->DockedDockingStyle(), dsLeft);
    EXPECT_EQ(bar->DockedLeft(), Bounds(bar).Left);
    EXPECT_EQ(bar->DockedTop(), Bounds(bar).Top);
  }
  // Inside an update, a toolbar of the frozen dock still answers keys and
  // reads as shown.
  Manager->BeginUpdate();
  EXPECT_TRUE(ControlOf(a)->IsWindowVisible());
  Manager->EndUpdate();
}

// A toolbar shown again inside an update (a layout read back from a stream
// does so) keeps the stored place it was given meanwhile, on a horizontal and
// a vertical dock, and its window stands there once the update ends.
TEST_F(TDockTest, ToolbarShownInsideAnUpdateKeepsItsStoredPlace) {
  TdxBar* top = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* left = AddToolbar({L"五金件"}, dsLeft);
  Manager->BeginUpdate();
  for (TdxBar* bar : {top, left}) bar->SetVisible(false);
  top->SetDockedLeft(350);
  left->SetDockedTop(150);
  for (TdxBar* bar : {top, left}) bar->SetVisible(true);
  Manager->EndUpdate();
  PumpQueuedMessages();
  EXPECT_EQ(top->DockedLeft(), 350);
  EXPECT_EQ(Bounds(top).Left, 350);
  EXPECT_EQ(left->DockedTop(), 150);
  EXPECT_EQ(Bounds(left).Top, 150);
  // The stored layout read back puts them where it was written.
  auto* stream = Make<TMemoryStream>();
  Manager->SaveToStream(stream);
  top->SetDockedLeft(100);
  left->SetDockingStyle(dsRight);
  PumpQueuedMessages();
  stream->SetPosition(0);
  Manager->LoadFromStream(stream);
  TObject::Free(stream);
  PumpQueuedMessages();
  EXPECT_EQ(top->DockedLeft(), 350);
  EXPECT_EQ(Bounds(top).Left, 350);
  EXPECT_EQ(left->DockingStyle(), dsLeft);
  EXPECT_EQ(left->DockedTop(), 150);
  EXPECT_EQ(Bounds(left).Top, 150);
}

// The form makes its window anew (a style of its window changed): the docks
// make theirs as the form's comes and every docked toolbar stands in its dock
// again, whichever dock's window went first.
TEST_F(TDockTest, ToolbarsComeBackInTheirDocksWhenTheFormMakesItsWindowAgain) {
  TdxBar* left = AddToolbar({L"刀具"}, dsLeft);
  TdxBar* top = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* bottom = AddToolbar({L"退出系统"}, dsBottom);
  Form->RecreateWnd();
  PumpQueuedMessages();
  for (TdxBar* bar : {left, top, bottom}) {
    EXPECT_TRUE(bar->Visible()) << bar->DockingStyle();
    ASSERT_NE(ControlOf(bar), nullptr) << bar->DockingStyle();
    EXPECT_TRUE(IsWindowVisible(Window(bar))) << bar->DockingStyle();
    EXPECT_EQ(GetParent(Window(bar)), Dock(bar->DockingStyle())->WindowHandle()) << bar->DockingStyle();
  }
  EXPECT_EQ(Manager->RestoreQueueCount(), 0);
}

// A free-standing dock makes its window anew alone: its toolbars come back in
// their rows and order, and nothing stays waiting (a toolbar hidden later
// stays hidden when the form makes its window anew).
TEST_F(TDockTest, ToolbarsComeBackInTheirRowsWhenTheirDockMakesItsWindowAgain) {
  TdxBarDockControl* dock = AddFreeDock(dalTop);
  std::vector<TdxBar*> bars;
  for (const wchar_t* caption : {L"订单查询", L"材料库", L"刀具", L"退出系统"}) {
    bars.push_back(AddToolbar({caption}));
    bars.back()->SetDockControl(dock);
  }
  bars[1]->Move(bars[0], true);
  bars[3]->Move(bars[2], true);
  PumpQueuedMessages();
  ASSERT_EQ(dock->RowCount(), 2);
  std::vector<TRect> shown;
  for (TdxBar* bar : bars) shown.push_back(Bounds(bar));
  ASSERT_EQ(shown[0].Top, shown[1].Top);
  ASSERT_EQ(shown[2].Top, shown[3].Top);
  ASSERT_NE(shown[0].Top, shown[2].Top);
  ASSERT_EQ(shown[0].Right, shown[1].Left);
  dock->RecreateWnd();
  PumpQueuedMessages();
  EXPECT_EQ(dock->RowCount(), 2);
  for (size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(ControlOf(bars[i]), nullptr);
    EXPECT_EQ(GetParent(Window(bars[i])), dock->WindowHandle());
    EXPECT_EQ(Bounds(bars[i]), shown[i]);
  }
  EXPECT_EQ(Manager->RestoreQueueCount(), 0);
  bars[0]->SetVisible(false);
  Form->RecreateWnd();
  PumpQueuedMessages();
  EXPECT_FALSE(bars[0]->Visible());
  EXPECT_TRUE(bars[1]->Visible());
}

// The toolbars coming back as the form or a free-standing dock makes its
// window anew tell OnBarVisibleChange. A handler that frees the manager ends
// the restoring there; one that frees another toolbar still waiting leaves
// that one out; nothing freed is touched.
TEST_F(TDockTest, AToolbarComingBackWhoseHandlerFreesTheManagerOrAnotherEndsThere) {
  struct TFreeOnShow : TObject {
    TdxBarManager* Manager = nullptr;
    TdxBar* Bars[2] = {};
    int Calls = 0;
    void VisibleChange(TdxBarManager*, TdxBar* ABar) {
      if (!ABar->Visible() || Calls++) return;
      if (Manager)
        TObject::Free(Manager);
      else
        TObject::Free(ABar == Bars[0] ? Bars[1] : Bars[0]);
    }
  };
  const struct {
    const char* what;
    bool freeDock;
    bool manager;
  } cases[] = {{"the form's window, the manager freed", false, true},
               {"the form's window, another toolbar freed", false, false},
               {"a free-standing dock's window, the manager freed", true, true},
               {"a free-standing dock's window, another toolbar freed", true, false}};
  // Each case makes its form under the guarded heap: a touch of what went faults at once.
  TearDown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    SetUp();
    TdxBarDockControl* dock = c.freeDock ? AddFreeDock(dalTop) : nullptr;
    TFreeOnShow freer;
    freer.Bars[0] = AddToolbar({L"订单查询"});
    freer.Bars[1] = AddToolbar({L"材料库"});
    for (TdxBar* bar : freer.Bars)
      if (dock) bar->SetDockControl(dock);
    PumpQueuedMessages();
    if (c.manager) freer.Manager = Manager;
    Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreeOnShow::VisibleChange>(&freer);
    const long faults = FaultsRaised();
    if (dock)
      dock->RecreateWnd();
    else
      Form->RecreateWnd();
    Form->HandleNeeded();
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EXPECT_EQ(freer.Calls, 1);
    if (c.manager) {
      EXPECT_EQ(dxBarManagerFromObject(Form), nullptr);
    } else {
      ASSERT_EQ(Manager->Bars()->Count(), 1);
      EXPECT_TRUE(Manager->Bars()->Items(0)->Visible());
      EXPECT_EQ(Manager->RestoreQueueCount(), 0);
      Manager->OnBarVisibleChange = nullptr;
    }
    TearDown();
  }
  SetUp();
}

// A free-standing dock freed while its form lives hides its toolbars:
// OnBarVisibleChange, told of the first, frees that toolbar, the manager or
// the form. Nothing that went is touched afterwards.
TEST_F(TDockTest, AFreedDockWhoseToolbarHandlerFreesLeavesNothingTouched) {
  enum TFreed { frToolbar, frManager, frForm };
  struct TFreeOnHide : TObject {
    TBarWindowForm** Form = nullptr;
    TdxBarManager* Manager = nullptr;
    TFreed Freed = frToolbar;
    int Calls = 0;
    void VisibleChange(TdxBarManager*, TdxBar* ABar) {
      if (Calls++) return;
      if (Freed == frToolbar)
        TObject::Free(ABar);
      else if (Freed == frManager)
        TObject::Free(Manager);
      else
        TObject::Free(std::exchange(*Form, nullptr));
    }
  };
  // Each case makes its form under the guarded heap: a touch of what went faults at once.
  TearDown();
  for (TFreed freed : {frToolbar, frManager, frForm}) {
    SCOPED_TRACE(freed);
    THeapGuard guard;
    SetUp();
    TdxBarDockControl* dock = AddFreeDock(dalTop);
    for (const wchar_t* caption : {L"订单查询", L"材料库"}) AddToolbar({caption})->SetDockControl(dock);
    PumpQueuedMessages();
    TFreeOnHide freer;
    freer.Form = &Form;
    freer.Manager = Manager;
    freer.Freed = freed;
    Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreeOnHide::VisibleChange>(&freer);
    const long faults = FaultsRaised();
    TObject::Free(dock);
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EXPECT_GE(freer.Calls, 1);
    if (freed == frToolbar) {
      ASSERT_EQ(Manager->Bars()->Count(), 1);
      EXPECT_FALSE(Manager->Bars()->Items(0)->Visible());
      Manager->OnBarVisibleChange = nullptr;
    }
    TearDown();
  }
  SetUp();
}

// A toolbar docks at the bottom of the form: the bottom dock grows upwards,
// its lower edge staying on the form's, with one move and one sizing of its
// window (each move of that dock updates the manager, which updates the
// dock, which must not move it again).
TEST_F(TDockTest, BottomDockGrowsUpwardsWithOneMoveAndOneSizing) {
  AddToolbar({L"订单查询"});
  TdxDockControl* bottom = Dock(dsBottom);
  TPaintAndMoveCounter counter({bottom->WindowHandle()});
  TdxBar* bar = AddToolbar({L"退出系统"}, dsBottom);
  EXPECT_LE(counter.Moves(bottom->WindowHandle()), 2);
  EXPECT_EQ(bottom->Height(), Bounds(bar).Height());
  EXPECT_EQ(bottom->BoundsRect().Bottom, Form->ClientHeight());
}

// Toolbars shown one after another, each in a row of its own, before the form
// paints: the dock grows at each, and the toolbars already in it are not
// erased and framed again for it (a dock of many rows would pay for all of
// them at each new one). What the form shows afterwards is what a fresh
// paint of it shows, in the looks whose dock marks its rows or takes a
// picture of its whole size.
TEST_F(TDockTest, ToolbarsShownRowByRowLeaveTheToolbarsAlreadyThereAlone) {
  for (TdxBarManagerStyle style : {bmsEnhanced, bmsXP, bmsOffice11}) {
    SCOPED_TRACE(style);
    TearDown();
    SetUp();
    Manager->SetStyle(style);
    Form->SetBounds(40, 40, 700, 500);
    Form->Show();
    PumpQueuedMessages();
    std::vector<TdxBar*> bars;
    for (int i = 0; i < 8; ++i) bars.push_back(AddRowToolbar(i));
    std::vector<HWND> shown;
    std::vector<int> erases;
    for (TdxBar* bar : bars) {
      TPaintAndMoveCounter counter(shown);
      bar->SetVisible(true);
      erases.push_back(counter.Erases());
      shown.push_back(Window(bar));
    }
    ASSERT_EQ(Dock(dsTop)->RowCount(), 8);
    // The eighth show erases no more of the seven toolbars before it than
    // the fourth did of the three before it.
    EXPECT_LE(erases.back(), erases[3]);
    PumpQueuedMessages();
    EXPECT_EQ(DockTestStalePixels(Form->Handle()), 0);
  }
}

// A toolbar shown in a new row is placed once, where its row puts it: it does
// not first stand at the place it has stored (in the first row, over the
// toolbar there), which it would uncover again a moment later.
TEST_F(TDockTest, ToolbarShownInANewRowNeverStandsOverAnother) {
  TdxBar* first = AddToolbar({L"订单查询", L"订单管理", L"生产排单"});
  ASSERT_EQ(Bounds(first).TopLeft(), TPoint(0, 0));
  TdxBar* bar = Manager->AddToolBar();
  bar->SetDockingStyle(dsTop);
  bar->SetRow(1);
  // Not where its window first stands: a move there would be seen.
  bar->SetDockedLeft(40);
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"退出系统");
  bar->ItemLinks()->Add(button);
  UpdateWindow(Form->Handle());
  PumpQueuedMessages();
  TPaintAndMoveCounter counter({Window(first)});
  bar->SetVisible(true);
  PumpQueuedMessages();
  EXPECT_EQ(Bounds(bar).Top, Bounds(first).Bottom);
  EXPECT_EQ(counter.Paints(Window(first)), 0);
  EXPECT_EQ(counter.Erases(Window(first)), 0);
  EXPECT_EQ(DockTestStalePixels(Form->Handle()), 0);
}

namespace {

// A toolbar window whose view-info calculations fail while armed, except
// those its own messages ask for (a window's message reports its failure
// itself): what fails is the dock's own call.
class TDockTestFailingToolbar : public TdxBarControl {
 public:
  using TdxBarControl::TdxBarControl;
  void CalculateViewInfo() override {
    if (Failing && FMessages == 0) throw Exception(L"布局失败");
    TdxBarControl::CalculateViewInfo();
  }
  void WndProc(TMessage& AMessage) override {
    ++FMessages;
    TFinally done{[this] { --FMessages; }};
    TdxBarControl::WndProc(AMessage);
  }
  bool Failing = false;

 private:
  int FMessages = 0;
};

}  // namespace

TDockTest::TFailingPair TDockTest::AddPlainAndFailingToolbars() {
  Form->SetBounds(40, 40, 900, 300);
  TdxBar* plain = AddToolbar({L"订单", L"材料库", L"刀具"});
  const TdxBarToolbarControlFactory saved = dxBarToolbarControlFactory();
  dxBarToolbarControlFactory() = [](TdxBarManager* AManager, TdxBar* ABar) -> IdxBarControl* {
    return Make<TDockTestFailingToolbar>(AManager, ABar);
  };
  TFinally restore{[&saved] { dxBarToolbarControlFactory() = saved; }};
  TdxBar* failing = AddToolbar({L"退出系统"});
  return {plain, failing, dynamic_cast<TDockTestFailingToolbar*>(ControlOf(failing))};
}

namespace {

struct TDockTestExceptionCount : TObject {
  void Handle(TObject*, Exception&) { ++Count; }
  int Count = 0;
};

std::vector<TRect> DockTestItemRects(TdxBar* ABar) {
  std::vector<TRect> rects;
  for (int i = 0; i < ABar->ItemLinks()->Count(); ++i) rects.push_back(ABar->ItemLinks()->Items(i)->ItemRect());
  return rects;
}

}  // namespace

// One toolbar of a row fails while the row is arranged: the failure is
// reported once, the other toolbar of the row is still laid out (its items
// where a fresh calculation puts them), the dock takes the size its rows need
// (the failing toolbar's window took its new height before it failed), and the
// row is arranged again at the dock's next update (the failing toolbar's items
// laid out for its new size).
TEST_F(TDockTest, AToolbarFailingInItsRowLeavesTheOthersLaidOutAndTheRowToBeArrangedAgain) {
  const auto [plain, failing, failingControl] = AddPlainAndFailingToolbars();
  ASSERT_NE(failingControl, nullptr);
  failing->SetRow(0);
  PumpQueuedMessages();
  TdxDockControl* top = Dock(dsTop);
  ASSERT_EQ(plain->Row(), failing->Row());
  const int heightBefore = top->Height();

  TDockTestExceptionCount reported;
  TScopedHook<TExceptionEvent> handler(Application->OnException,
                                       TExceptionEvent::Bind<&TDockTestExceptionCount::Handle>(&reported));
  auto* large = static_cast<TdxBarLargeButton*>(Manager->AddItem(TdxBarLargeButton::StaticClass()));
  large->SetCaption(L"订单查询与生产排单");
  large->SetHeight(64);
  failingControl->Failing = true;
  int raised = 0;
  try {
    // A tall wide button: the failing toolbar grows in both directions and
    // its row is arranged again.
    failing->ItemLinks()->Add(large);
  } catch (const Exception&) {
    ++raised;
  }
  failingControl->Failing = false;
  PumpQueuedMessages();
  EXPECT_EQ(raised + reported.Count, 1);
  const std::vector<TRect> laidOut = DockTestItemRects(plain);
  ControlOf(plain)->CalculateViewInfo();
  EXPECT_EQ(DockTestItemRects(plain), laidOut);
  ASSERT_GT(Bounds(failing).Height(), heightBefore);
  EXPECT_EQ(top->Height(), top->CalcDockSize());

  top->UpdateChangedRows();
  const std::vector<TRect> failingLaidOut = DockTestItemRects(failing);
  failingControl->CalculateViewInfo();
  EXPECT_EQ(DockTestItemRects(failing), failingLaidOut);
  std::vector<TRect> arranged;
  for (TdxBar* bar : {plain, failing}) arranged.push_back(Bounds(bar));
  top->RealignRows();
  EXPECT_EQ(Bounds(plain), arranged[0]);
  EXPECT_EQ(Bounds(failing), arranged[1]);
  // Side by side in the row, the grown toolbar overlapping nothing.
  const TRect a = Bounds(plain), b = Bounds(failing);
  EXPECT_EQ(a.Top, b.Top);
  EXPECT_TRUE(a.Right <= b.Left || b.Right <= a.Left);
}

// A row failing after another row was arranged: whichever way the dock was asked (all its
// rows again, or its update), the arranged row's band is still invalidated for its repaint
// before the failure goes on.
TEST_F(TDockTest, TheRowsArrangedBeforeAFailingRowAreRepaintedAllTheSame) {
  const auto [plain, failing, failingControl] = AddPlainAndFailingToolbars();
  ASSERT_NE(failingControl, nullptr);
  plain->SetRow(0);
  failing->SetRow(1);
  TdxDockControl* top = Dock(dsTop);
  const struct {
    const char* Way;
    void (*Ask)(TdxDockControl*);
  } ways[] = {
      {"all rows", [](TdxDockControl* ADock) { ADock->RealignRows(); }},
      {"update", [](TdxDockControl* ADock) { ADock->UpdateDock(); }},
  };
  for (const auto& way : ways) {
    PumpQueuedMessages();
    ASSERT_EQ(top->RowCount(), 2) << way.Way;
    ASSERT_EQ(plain->Row(), 0) << way.Way;
    const TRect band = top->GetRowRect(0);
    ASSERT_FALSE(band.IsEmpty()) << way.Way;
    ValidateRect(top->WindowHandle(), nullptr);
    failingControl->Failing = true;
    bool raised = false;
    try {
      way.Ask(top);
    } catch (const Exception&) {
      raised = true;
    }
    failingControl->Failing = false;
    EXPECT_TRUE(raised) << way.Way;
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(top->WindowHandle(), update, FALSE);
    EXPECT_TRUE(PtInRegion(update, (band.Left + band.Right) / 2, (band.Top + band.Bottom) / 2)) << way.Way;
    DeleteObject(update);
  }
}

// The window system keeps a window's place within 16-bit coordinates: a toolbar its row
// lays out farther along stays where the system put it, and arranging the row again moves
// no window (before, every arrangement placed it again, and a load of hundreds of toolbars
// in one row moved every window for every toolbar).
TEST_F(TDockTest, AToolbarLaidOutBeyondTheFarthestPlaceOfAWindowIsNotPlacedAgain) {
  Form->Show();
  Manager->BeginUpdate();
  std::vector<TdxBar*> bars;
  for (int i = 0; i < 4; ++i) {
    TdxBar* bar = Manager->AddToolBar();
    bar->SetDockingStyle(dsTop);
    bar->SetRow(0);
    TdxBarButton* button = Manager->AddButton();
    // As wide as a toolbar can shrink: a quarter of the farthest place or more.
    button->SetCaption(String(3000, L'板'));
    bar->ItemLinks()->Add(button);
    bar->SetVisible(true);
    bars.push_back(bar);
  }
  Manager->EndUpdate();
  PumpQueuedMessages();
  int farthest = 0;
  std::vector<HWND> windows;
  for (TdxBar* bar : bars) {
    farthest = std::max(farthest, ControlOf(bar)->NewLeft);
    windows.push_back(Window(bar));
  }
  ASSERT_GT(farthest, 32767) << "the row lays a toolbar out beyond a window's farthest place";
  TPositionChangeCounter counter(windows, true);
  for (int i = 0; i < 3; ++i) Dock(dsTop)->RealignRows();
  EXPECT_EQ(TPositionChangeCounter::Count(), 0);
}


// A dock placed on a form is stored with it: read back, it is found by its
// class name and keeps what made it differ from its manager.
TEST(TDockStream, AFreeStandingDockIsReadBackWithItsOwnSettings) {
  TObjectPtr<TBarWindowForm> form(Make<TBarWindowForm>(nullptr));
  form->SetName(L"Form1");
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager");
  manager->SetSunkenBorder(true);
  manager->SetDockColor(clTeal);
  auto* dock = Make<TdxBarDockControl>(form.get());
  dock->SetName(L"OrderDock");
  dock->SetParent(form.get());
  dock->SetBarManager(manager);
  dock->SetAlign(dalLeft);
  dock->SetAllowDocking(false);
  dock->SetColor(clRed);
  dock->SetSunkenBorder(false);
  dock->SetAllowZeroSizeInDesignTime(true);
  const String text = stdtest::WriteDefinition(form.get());
  TObjectPtr<TBarWindowForm> copy(Make<TBarWindowForm>(nullptr));
  stdtest::ReadDefinition(std::string(text.begin(), text.end()).c_str(), copy.get());
  auto* read = dynamic_cast<TdxBarDockControl*>(copy->FindComponent(L"OrderDock"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->BarManager(), copy->FindComponent(L"BarManager"));
  EXPECT_EQ(read->Align(), dalLeft);
  EXPECT_FALSE(read->AllowDocking());
  EXPECT_TRUE(read->UseOwnColor());
  EXPECT_EQ(read->Color(), clRed);
  EXPECT_TRUE(read->UseOwnSunkenBorder());
  EXPECT_FALSE(read->SunkenBorder());
  EXPECT_TRUE(read->AllowZeroSizeInDesignTime());
}
