// A list emptied by a handler while the library keeps one of its entries across the
// handler (the link a combo draws, the toolbar being painted, the link going, the combo
// control going): the kept entry leaves the list and goes once the keeping ends, and the
// emptying ends. Driven as a user drives it, on the real manager with the toolbar shown,
// under the guarded heap; a hang is caught by the run's hang bound.
#include "bars/model/dxBar.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "tests/support/MessagePump.h"
#include "tests/sweep/SweepSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace clearinglists {

using namespace sweep;
using TSteps = std::vector<TInputDriver::TStep>;

// Runs the handler's change once, on its first call.
struct TOnce : TObject {
  std::function<void()> Change;
  int Calls = 0;
  void Act() {
    if (++Calls == 1 && Change) Change();
  }
  void Notify(TObject*) { Act(); }
  void LinkGoing(TdxBarManager*, TdxBarItemLink*) { Act(); }
  void Draw(TObject*, int, const TRect&, TOwnerDrawState) { Act(); }
};

// A form with a manager, a docked toolbar holding a combo between two buttons, and a
// second toolbar: each list emptied holds entries that go at once beside the kept one.
struct TWorld {
  TCaseForm Case;
  TdxBarManager* Manager = nullptr;
  TdxBar* Bar = nullptr;
  TdxBarCombo* Combo = nullptr;
  TObjectWatch ManagerAlive, BarAlive, ComboAlive, ComboLinkAlive;
  TWorld() {
    Manager = Make<TdxBarManager>(Case.Form);
    ManagerAlive.Reset(Manager);
    Bar = Manager->AddToolBar();
    BarAlive.Reset(Bar);
    Bar->SetDockingStyle(dsTop);
    Bar->ItemLinks()->Add(Button(L"First"));
    Combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    for (const wchar_t* t : {L"One", L"Two", L"Three"}) Combo->Items()->Add(t);
    ComboAlive.Reset(Combo);
    ComboLinkAlive.Reset(Bar->ItemLinks()->Add(Combo));
    Bar->ItemLinks()->Add(Button(L"Last"));
    TdxBar* other = Manager->AddToolBar();
    other->SetDockingStyle(dsTop);
    other->ItemLinks()->Add(Button(L"Other"));
    Bar->SetVisible(true);
    other->SetVisible(true);
  }
  TdxBarButton* Button(const wchar_t* ACaption) {
    auto* b = Manager->AddButton();
    b->SetCaption(ACaption);
    return b;
  }
  bool Whole() const { return Case.FormAlive.Alive() && ManagerAlive.Alive(); }
  TWinControl* BarWindow() const {
    IdxBarControl* control = BarAlive.Alive() ? Bar->Control() : nullptr;
    return control ? dynamic_cast<TWinControl*>(control->BarControlObject()) : nullptr;
  }
  std::optional<TPoint> ComboArrow() const {
    TWinControl* window = BarWindow();
    if (!window || !ComboLinkAlive.Alive()) return std::nullopt;
    const TRect r = static_cast<TdxBarItemLink*>(ComboLinkAlive.Get())->ItemRect();
    return window->ClientToScreen(TPoint(r.Right - 5, (r.Top + r.Bottom) / 2));
  }
};

TEST(ClearingAListWhileAnEntryIsKept, TheKeptEntryLeavesAndGoesOnceTheKeepingEnds) {
  enum TRoad { rComboDraw, rLinkDelete, rComboCloseUp };
  enum TEmptied { eToolbarLinks, eManagerToolbars };
  const struct {
    const char* name;
    TRoad road;
    TEmptied emptied;
    bool mainMenu;
  } cases[] = {
      {"a combo drawn on the toolbar, its OnDrawItem empties the toolbar", rComboDraw, eToolbarLinks, false},
      {"a combo drawn on the toolbar, its OnDrawItem frees the manager's toolbars", rComboDraw, eManagerToolbars, false},
      {"a combo drawn on the main menu, its OnDrawItem frees the manager's toolbars", rComboDraw, eManagerToolbars, true},
      {"a link freed from code, OnItemLinkDelete frees the manager's toolbars", rLinkDelete, eManagerToolbars, false},
      {"a combo's list open as its toolbar is re-docked, its OnCloseUp empties the toolbar", rComboCloseUp, eToolbarLinks, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRunWatch watch(c.name);
    bool finished = false, leftOpen = false;
    {
      TWorld w;
      if (c.mainMenu) w.Bar->SetIsMainMenu(true);
      TOnce once;
      once.Change = [&w, &c] {
        if (!w.Whole()) return;
        if (c.emptied == eManagerToolbars)
          w.Manager->Bars()->Clear();
        else if (w.BarAlive.Alive())
          w.Bar->ItemLinks()->Clear();
      };
      if (c.road == rComboDraw) {
        w.Combo->SetShowEditor(true);
        w.Combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TOnce::Draw>(&once);
      } else if (c.road == rLinkDelete) {
        w.Manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TOnce::LinkGoing>(&once);
      } else {
        w.Combo->OnCloseUp = TNotifyEvent::Bind<&TOnce::Notify>(&once);
      }
      w.Case.Show();
      TSteps steps;
      if (c.road == rComboDraw) {
        // The toolbar's first paint has drawn the combo; a repaint draws it again.
        steps = {[&w] {
          if (TWinControl* window = w.BarWindow()) window->Repaint();
        }};
      } else if (c.road == rLinkDelete) {
        steps = {[&w] {
          if (w.BarAlive.Alive()) TObject::Free(w.Bar->ItemLinks()->Items(w.Bar->ItemLinks()->Count() - 1));
        }};
      } else {
        steps = {[&w] {
                   if (std::optional<TPoint> at = w.ComboArrow()) SendMouse(TMouseAction::Click, *at);
                 },
                 [&w] {
                   PumpMessagesUntil([&w] { return !w.ComboAlive.Alive() || w.Combo->DroppedDown(); });
                   if (w.BarAlive.Alive()) w.Bar->SetDockingStyle(dsLeft);
                 },
                 [] { SendKeys({VK_ESCAPE}); }};
      }
      if (TCaseForm::FocusInside(w.Case.Before)) {
        TInputDriver driver;
        finished = driver.Run(steps, leftOpen);
      }
      PumpQueuedMessages();
      EXPECT_GT(once.Calls, 0) << "the handler ran";
      ASSERT_TRUE(w.Whole());
      // The list is empty, and the kept entry went with the rest once the keeping ended.
      if (c.emptied == eManagerToolbars) {
        EXPECT_EQ(w.Manager->Bars()->Count(), 0);
        EXPECT_FALSE(w.BarAlive.Alive());
        EXPECT_EQ(w.Manager->MainMenuBar(), nullptr) << "the manager forgot its main menu as it left";
      } else {
        ASSERT_TRUE(w.BarAlive.Alive());
        EXPECT_EQ(w.Bar->ItemLinks()->Count(), 0);
      }
      EXPECT_FALSE(w.ComboLinkAlive.Alive());
      EXPECT_TRUE(w.ComboAlive.Alive()) << "the combo item itself stays";
      EXPECT_EQ(w.Combo->LinkCount(), 0);
      // The manager goes on: a new toolbar shows.
      TdxBar* again = w.Manager->AddToolBar();
      again->ItemLinks()->Add(w.Button(L"Again"));
      again->SetVisible(true);
      PumpQueuedMessages();
    }
    PumpQueuedMessages();
    TRunFindings f = watch.Finish();
    EXPECT_TRUE(finished) << "hang";
    for (const std::string& s : f.Faults) ADD_FAILURE() << s;
    for (const std::string& e : watch.Exceptions()) ADD_FAILURE() << "exception " << e;
  }
}

}  // namespace clearinglists
