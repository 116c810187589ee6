// A toolbar shown, hidden or moved to another row changes the thickness of
// its dock, and the form aligns its other controls around the dock's new
// size: a client-aligned panel's OnResize, or the OnResize of a dock placed
// on the form, frees the form, the manager or another toolbar. The change
// ends there, with nothing freed touched again.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using TDockResizeFaults = cxtest::TAccessViolationCount;

struct TResizeFreer : TObject {
  std::function<void()> Action;
  int Calls = 0;
  void Notify(TObject*) {
    if (Calls++ == 0 && Action) Action();
  }
};

// What a freeing handler frees: the form (the manager with it), the manager,
// or a third object each test names (a toolbar, a dock).
enum TFreed { TheForm, TheManager, TheThird };

// The handler's action for AFreed: frees it once and forgets what went.
template <class TFormClass, class TThird>
std::function<void()> FreeingOf(const TFreed& AFreed, TFormClass*& AForm, TdxBarManager*& AManager, TThird*& AThird) {
  return [&AFreed, &AForm, &AManager, &AThird] {
    switch (AFreed) {
      case TheForm:
        TObject::Free(std::exchange(AForm, nullptr));
        AManager = nullptr;
        break;
      case TheManager: TObject::Free(std::exchange(AManager, nullptr)); break;
      case TheThird: TObject::Free(std::exchange(AThird, nullptr)); break;
    }
  };
}

}  // namespace

TEST_F(TBarWindowTest, AResizeHandlerThatFreesAsTheDockChangesItsSizeEndsTheChange) {
  enum TChange { Shown, Hidden, MovedToTheFirstRow };
  const char* changeNames[] = {"a toolbar shown in a new row", "the toolbar of the second row hidden",
                               "the toolbar of the second row moved to the first"};
  const char* freedNames[] = {"the form", "the manager", "the toolbar of the first row"};
  for (bool placedDock : {false, true})
    for (TChange change : {Shown, Hidden, MovedToTheFirstRow})
      for (TFreed freed : {TheForm, TheManager, TheThird}) {
        SCOPED_TRACE(placedDock ? "the placed dock's OnResize" : "the panel's OnResize");
        SCOPED_TRACE(changeNames[change]);
        SCOPED_TRACE(freedNames[freed]);
        THeapGuard guard;
        if (Form) TearDown();
        Form = nullptr;
        SetUp();
        TdxBar* first = AddToolbar({L"订单查询", L"材料库"});
        TdxBar* second = AddRowToolbar(1);
        second->SetVisible(change != Shown);
        TdxBarDockControl* dock = nullptr;
        if (placedDock) {
          dock = Make<TdxBarDockControl>(Form);
          dock->SetParent(Form);
          dock->SetAlign(dalTop);
          dock->SetBarManager(Manager);
          first->SetDockControl(dock);
          second->SetDockControl(dock);
          second->SetRow(1);
        }
        auto* panel = Make<TPanel>(Form);
        panel->SetParent(Form);
        panel->SetAlign(alClient);
        Form->Show();
        ASSERT_TRUE(cxtest::Activate(Form->Handle()));
        PumpQueuedMessages();
        const int panelTop = panel->Top();
        TResizeFreer freer;
        freer.Action = FreeingOf(freed, Form, Manager, first);
        (placedDock ? static_cast<TControl*>(dock) : panel)->OnResize =
            TNotifyEvent::Bind<&TResizeFreer::Notify>(&freer);
        TDockResizeFaults faults;
        {
          TFreedMemoryKept kept;
          switch (change) {
            case Shown: second->SetVisible(true); break;
            case Hidden: second->SetVisible(false); break;
            case MovedToTheFirstRow: second->SetRow(0); break;
          }
          PumpQueuedMessages();
        }
        EXPECT_GE(freer.Calls, 1);
        EXPECT_EQ(TDockResizeFaults::Count, 0);
        if (!placedDock && freed == TheThird) {
          EXPECT_NE(panel->Top(), panelTop) << "the panel followed the dock";
        }
      }
}

// A sunken border put on the docks, by the manager for all of them or by one
// dock for itself, changes the dock's client size: the OnResize of a dock
// placed on the form frees the form, the manager or that dock. The change
// ends there, with nothing freed touched again, and a dock that is left gets
// its border all the same.
TEST_F(TBarWindowTest, AResizeHandlerThatFreesAsTheDocksBorderChangesEndsTheChange) {
  const char* freedNames[] = {"the form", "the manager", "the dock"};
  for (bool byTheManager : {true, false})
    for (TFreed freed : {TheForm, TheManager, TheThird}) {
      SCOPED_TRACE(byTheManager ? "the manager's border" : "the dock's own border");
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      // Two placed docks, each with a toolbar: the first one's handler frees.
      TdxBarDockControl* docks[2] = {};
      for (int i = 0; i < 2; ++i) {
        TdxBar* bar = AddToolbar({i == 0 ? L"订单查询" : L"材料库"});
        docks[i] = Make<TdxBarDockControl>(Form);
        docks[i]->SetParent(Form);
        docks[i]->SetAlign(i == 0 ? dalTop : dalBottom);
        docks[i]->SetBarManager(Manager);
        bar->SetDockControl(docks[i]);
      }
      PumpQueuedMessages();
      TResizeFreer freer;
      freer.Action = FreeingOf(freed, Form, Manager, docks[0]);
      docks[0]->OnResize = TNotifyEvent::Bind<&TResizeFreer::Notify>(&freer);
      TDockResizeFaults faults;
      {
        TFreedMemoryKept kept;
        if (byTheManager)
          Manager->SetSunkenBorder(true);
        else
          docks[0]->SetSunkenBorder(true);
        PumpQueuedMessages();
      }
      EXPECT_GE(freer.Calls, 1);
      EXPECT_EQ(TDockResizeFaults::Count, 0);
      if (byTheManager && freed == TheThird) {
        EXPECT_EQ(docks[1]->ClientWidth(), docks[1]->Width() - 2) << "the other dock has its border";
      }
    }
}

// A toolbar moved from code into another row of a dock placed on the form is
// hidden and shown again on the way; the manager's OnBarVisibleChange, told
// of the showing, frees that dock (or the form, or the manager). The move ends
// there, with the dock that went not arranged again.
TEST_F(TBarWindowTest, AVisibilityHandlerThatFreesTheDockAToolbarIsMovedIntoEndsTheMove) {
  struct TVisibleFreer : TObject {
    std::function<void()> Action;
    int Calls = 0;
    void Changed(TdxBarManager*, TdxBar* ABar) {
      if (ABar->Visible() && Calls++ == 0 && Action) Action();
    }
  };
  const char* freedNames[] = {"the form", "the manager", "the dock"};
  for (bool besideAnother : {false, true})
    for (TFreed freed : {TheForm, TheManager, TheThird}) {
      SCOPED_TRACE(besideAnother ? "in front of a toolbar of the second row" : "to a new row");
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      TdxBar* other = AddRowToolbar(1);
      TdxBarDockControl* dock = Make<TdxBarDockControl>(Form);
      dock->SetParent(Form);
      dock->SetAlign(dalTop);
      dock->SetBarManager(Manager);
      bar->SetDockControl(dock);
      other->SetDockControl(dock);
      other->SetRow(1);
      Form->Show();
      PumpQueuedMessages();
      TVisibleFreer freer;
      freer.Action = FreeingOf(freed, Form, Manager, dock);
      Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TVisibleFreer::Changed>(&freer);
      TDockResizeFaults faults;
      {
        TFreedMemoryKept kept;
        if (besideAnother)
          bar->Move(other, false);
        else
          bar->Move(dock, 2, 10);
        PumpQueuedMessages();
      }
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(TDockResizeFaults::Count, 0);
    }
}

// A toolbar dragged by its gripper out of the top dock and back in: the dock
// loses or takes its thickness as the drag begins, floats the toolbar or
// docks it again, and a client-aligned panel's OnResize, armed for that
// step, frees the form, the manager or the dragged toolbar. The drag ends
// there, with nothing freed touched again.
TEST_F(TBarWindowTest, AResizeHandlerThatFreesAsADraggedToolbarLeavesOrEntersTheDockEndsTheDrag) {
  enum TStep { Begins, Floats, DocksAgain };
  const char* stepNames[] = {"as the drag begins", "as the toolbar floats", "as it docks again"};
  const char* freedNames[] = {"the form", "the manager", "the toolbar"};
  for (TStep step : {Begins, Floats, DocksAgain})
    for (TFreed freed : {TheForm, TheManager, TheThird}) {
      SCOPED_TRACE(stepNames[step]);
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      auto* panel = Make<TPanel>(Form);
      panel->SetParent(Form);
      panel->SetAlign(alClient);
      ASSERT_TRUE(cxtest::Activate(Form->Handle()));
      PumpQueuedMessages();
      TdxBarControl* control = ControlOf(bar);
      const TPoint grip = control->ClientToScreen(TPoint(-1, 3));
      const TPoint free = Form->ClientToScreen(TPoint(300, 150));
      const TPoint backToTop = Dock(dsTop)->ClientToScreen(TPoint(40, 5));
      TResizeFreer freer;
      freer.Action = FreeingOf(freed, Form, Manager, bar);
      // Each step's message is taken before the drag's loop handles it.
      auto armAt = [&](TStep AStep) -> std::function<void()> {
        if (AStep != step) return [] {};
        return [&] { panel->OnResize = TNotifyEvent::Bind<&TResizeFreer::Notify>(&freer); };
      };
      TDockResizeFaults faults;
      {
        TFreedMemoryKept kept;
        MouseMoveTo(grip);
        Gesture({{grip, MOUSEEVENTF_LEFTDOWN, armAt(Begins)},
                 {free, 0, armAt(Floats)},
                 {backToTop, 0, armAt(DocksAgain)},
                 // A floating toolbar docks once the docking delay has passed.
                 {backToTop, MOUSEEVENTF_LEFTUP, [] { dxBarDockingTimerFired(); }}});
        PumpQueuedMessages();
      }
      EXPECT_GE(freer.Calls, 1);
      EXPECT_EQ(TDockResizeFaults::Count, 0);
    }
}

// A toolbar dragged by its gripper into a row of its own, or back into the
// row of another toolbar, changes its dock's thickness while the drag goes
// on: a client-aligned panel's OnResize frees the form, the manager or the
// other toolbar. The drag ends there, with nothing freed touched again.
TEST_F(TBarWindowTest, AResizeHandlerThatFreesAsADraggedToolbarChangesRowsEndsTheDrag) {
  const char* freedNames[] = {"the form", "the manager", "the other toolbar"};
  for (bool intoANewRow : {true, false})
    for (TFreed freed : {TheForm, TheManager, TheThird}) {
      SCOPED_TRACE(intoANewRow ? "dragged into a new row" : "dragged into the first row");
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      TdxBar* other = AddToolbar({L"订单查询", L"材料库"});
      TdxBar* dragged = AddToolbar({L"五金件", L"封边带"});
      if (!intoANewRow) dragged->SetRow(1);
      auto* panel = Make<TPanel>(Form);
      panel->SetParent(Form);
      panel->SetAlign(alClient);
      ASSERT_TRUE(cxtest::Activate(Form->Handle()));
      PumpQueuedMessages();
      ASSERT_EQ(Dock(dsTop)->RowCount(), intoANewRow ? 1 : 2);
      const TPoint grip = ControlOf(dragged)->ClientToScreen(TPoint(-1, 3));
      // Below the row, or on the first row next to the other toolbar.
      const TPoint target = intoANewRow ? TPoint(grip.X + 1, grip.Y + 24) : Dock(dsTop)->ClientToScreen(TPoint(300, 3));
      const TPoint released(target.X + 1, target.Y + 1);
      TResizeFreer freer;
      freer.Action = FreeingOf(freed, Form, Manager, other);
      auto arm = [&] { panel->OnResize = TNotifyEvent::Bind<&TResizeFreer::Notify>(&freer); };
      TDockResizeFaults faults;
      {
        TFreedMemoryKept kept;
        MouseMoveTo(grip);
        Gesture({{grip, MOUSEEVENTF_LEFTDOWN, arm}, {target}, {released}, {released, MOUSEEVENTF_LEFTUP}});
        PumpQueuedMessages();
      }
      EXPECT_GE(freer.Calls, 1);
      EXPECT_EQ(TDockResizeFaults::Count, 0);
      if (freed == TheThird) {
        EXPECT_EQ(Dock(dsTop)->RowCount(), 1) << "the toolbar stands alone in the dock";
      }
    }
}

// The program gives a toolbar that shares the first row a row of its own (a
// new place after OneOnRow, or WholeRow): the dock grows, and a client-aligned
// panel's OnResize frees the form, the manager or that toolbar. The change
// ends there, with nothing freed touched again.
TEST_F(TBarWindowTest, AResizeHandlerThatFreesAsAToolbarTakesARowOfItsOwnEndsTheChange) {
  enum TChange { PlacedAfterOneOnRow, MadeWholeRow };
  const char* changeNames[] = {"a new place after OneOnRow", "WholeRow"};
  const char* freedNames[] = {"the form", "the manager", "the toolbar"};
  for (TChange change : {PlacedAfterOneOnRow, MadeWholeRow})
    for (TFreed freed : {TheForm, TheManager, TheThird}) {
      SCOPED_TRACE(changeNames[change]);
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      AddToolbar({L"订单查询", L"材料库"});
      TdxBar* moved = AddToolbar({L"五金件", L"封边带"});
      auto* panel = Make<TPanel>(Form);
      panel->SetParent(Form);
      panel->SetAlign(alClient);
      PumpQueuedMessages();
      ASSERT_EQ(Dock(dsTop)->RowCount(), 1);
      TResizeFreer freer;
      freer.Action = FreeingOf(freed, Form, Manager, moved);
      panel->OnResize = TNotifyEvent::Bind<&TResizeFreer::Notify>(&freer);
      TDockResizeFaults faults;
      {
        TFreedMemoryKept kept;
        // The form's or the manager's going takes the toolbar with it.
        TObjectWatch movedAlive(moved);
        if (change == MadeWholeRow) {
          moved->SetWholeRow(true);
        } else {
          moved->SetOneOnRow(true);
          if (movedAlive) moved->SetDockedLeft(5);
        }
        PumpQueuedMessages();
      }
      EXPECT_GE(freer.Calls, 1);
      EXPECT_EQ(TDockResizeFaults::Count, 0);
    }
}
