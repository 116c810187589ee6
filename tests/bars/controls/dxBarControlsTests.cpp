// The bar window base: keys and mouse messages turned into selection, the
// active chain, activation, customizing presses and drags, metrics, hint
// placement, update brackets and the outline of popup bars.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarAccessibility.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarMenuAnimation.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxClasses.h"
#include "platform/gui/ActnList.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/AnimationHold.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Records what a press on a customized bar asks of the designer; the
// designer has one link selected.
struct TBarBaseDesigner : IdxBarDesignController {
  // Every query answers from a plain field and ignores the manager it is asked about, so a test
  // steers the bar by setting fields between presses. The link is borrowed, and null means that
  // nothing is selected.
  TdxBarItemLink* DesignSelectedLink(TdxBarManager*) override { return Selected; }
  bool IsSelectionComplex(TdxBarManager*) override { return Complex; }
  bool NeedDefaultSelection(TPersistent*) override { return DefaultSelection; }
  // A request is only recorded and never changes Selected, so one press cannot alter what the next
  // press finds selected.
  void SelectItem(TPersistent* AItem, int AOperation) override { Selections.emplace_back(AItem, AOperation); }
  TdxBarItemLink* Selected = nullptr;
  bool Complex = false;
  bool DefaultSelection = true;
  std::vector<std::pair<TPersistent*, int>> Selections;
};

// The manager's drag information: records the drags the manager runs.
class TBarBaseDragInfo : public TdxBarCustomDragInfo {
 public:
  // From here until EndDrag DraggingItem answers the item. The sub item test calls this directly,
  // without a mouse, and then expects the manager to report a running drag.
  void BeginDrag(TdxBarItem* AItem, TdxBarItemLink* ALink) override {
    FItem = AItem;
    Drags.emplace_back(AItem, ALink);
  }
  // Returns at once instead of following the mouse, so a drag begins and ends within the message
  // that started it. Dragging tells whether an item was held at the time, that is, whether the
  // call came between BeginDrag and EndDrag.
  void HandleDragging() override { Dragging = FItem != nullptr; }
  void EndDrag() override { FItem = nullptr; }
  TdxBarItem* DraggingItem() const override { return FItem; }
  // Static because the maker creates the instance on the manager's behalf; a test reads the record
  // without having to reach that object. SetUp empties it, since it outlives each manager.
  static inline std::vector<std::pair<TdxBarItem*, TdxBarItemLink*>> Drags;
  static inline bool Dragging = false;

 private:
  TdxBarItem* FItem = nullptr;
};

// Managers made by this fixture get the recording drag information.
class TBarWindowDragTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarBaseDragInfo::Drags.clear();
    // Has to happen before the inherited SetUp, which makes the manager: a maker put in place
    // later would come too late for a manager that has already asked for its drag information.
    FSavedMaker = std::exchange(dxBarDragInfoMaker(),
                                [](TdxBarManager*) -> TdxBarCustomDragInfo* { return Make<TBarBaseDragInfo>(); });
    TBarWindowTest::SetUp();
  }
  void TearDown() override {
    // The form goes first, and the maker is put back only afterwards, the reverse of SetUp, so the
    // recording maker stays in force for as long as the fixture's form exists.
    TBarWindowTest::TearDown();
    dxBarDragInfoMaker() = FSavedMaker;
  }

 private:
  TdxBarDragInfoMaker FSavedMaker = nullptr;
};

// A painter whose text size the test sets.
class TBarBaseMetricsPainter : public TdxBarPainter {
 public:
  // Read afresh at each call, so a single painter serves all the cases of the metrics test.
  int GetDefaultTextSize(TcxCanvas*) const override { return TextSize; }
  // A fixed height gives the metrics test a known divisor: a text size of 38 against 19 makes a
  // ratio of 2.0.
  int SubMenuControlNormalItemHeight() const override { return 19; }
  int TextSize = 0;
};

// A painter that records the outlines it is asked to give windows.
class TBarBaseRegionPainter : public TdxBarPainter {
 public:
  // Notes the request and leaves the window's real region alone. The method is const in the
  // painter's interface, which is why the record is mutable.
  void SetWindowRgn(HWND AWnd, const TRect& AWindowRect, bool) const override {
    Outlines.emplace_back(AWnd, AWindowRect);
  }
  mutable std::vector<std::pair<HWND, TRect>> Outlines;
};

// Sends a mouse message straight to a bar window at a client point.
void SendBarBaseMouse(TCustomdxBarControl* ABar, UINT AMessage, WPARAM AKeys, TPoint AClient) {
  // The cursor is placed first so that code asking for the pointer's position agrees with the
  // client point in the message. SendMessageW runs the window procedure before it returns and
  // bypasses the queue and its mouse hooks, so a test can check the outcome on the next line.
  const TPoint screen = ABar->ClientToScreen(AClient);
  SetCursorPos(screen.X, screen.Y);
  SendMessageW(ABar->WindowHandle(), AMessage, AKeys, MAKELPARAM(AClient.X, AClient.Y));
}

// What the accessibility factory of the test made and was told.
struct TBarBaseHelperLog {
  // Chooses what MakeBarBaseHelper builds next: an accessible helper when true, a plain object
  // when false.
  bool Accessible = false;
  std::vector<String> Classes;
  int Freed = 0;
  int Told = 0;
  TObject* Made = nullptr;
};
// The factory hook takes a plain function, which can carry no state of its own, so the factory,
// the helpers and the test meet in this one object. It lasts for the whole run, and the test
// assigns a fresh log before each part.
TBarBaseHelperLog& BarBaseHelperLog() {
  static TBarBaseHelperLog log;
  return log;
}

// Deliberately not derived from the accessibility helper class, so the bar holds an object that it
// cannot offer as an accessible helper. Its destructor shows when the bar lets go of it.
class TBarBasePlainHelper : public TObject {
 public:
  ~TBarBasePlainHelper() override { ++BarBaseHelperLog().Freed; }
};

class TBarBaseAccessibleHelper : public TdxBarAccessibilityHelper {
 public:
  explicit TBarBaseAccessibleHelper(TObject* AOwner) : TdxBarAccessibilityHelper(AOwner) {}
  ~TBarBaseAccessibleHelper() override { ++BarBaseHelperLog().Freed; }
  // The count is kept in the shared log and not in the helper, so it can still be read once the
  // helper is gone. The inherited call stays, so that the helper reacts to the loss of its owner
  // as usual.
  void OwnerObjectDestroyed() override {
    ++BarBaseHelperLog().Told;
    TdxBarAccessibilityHelper::OwnerObjectDestroyed();
  }
};

TObject* MakeBarBaseHelper(TCustomdxBarControl* AOwner, const String& AClassName) {
  TBarBaseHelperLog& log = BarBaseHelperLog();
  log.Classes.push_back(AClassName);
  // Both branches are cast to TObject because the two helper classes are unrelated, and the
  // conditional needs one common pointer type.
  log.Made = log.Accessible ? static_cast<TObject*>(Make<TBarBaseAccessibleHelper>(AOwner))
                            : static_cast<TObject*>(Make<TBarBasePlainHelper>());
  return log.Made;
}

}  // namespace

// A bar window that is a popup or not, as the test says.
class TBarBasePopupWindow : public TCustomdxBarControl {
  DECLARE_CLASS(TBarBasePopupWindow, TCustomdxBarControl)
  explicit TBarBasePopupWindow(TComponent* AOwner) : TCustomdxBarControl(AOwner) {}
  // Asked anew on each call, so a test can turn a living window from a popup into an ordinary bar
  // by changing the field.
  bool IsPopupWindow() override { return Popup; }
  bool Popup = true;

 protected:
  // The inherited call fills the structure first, otherwise it would overwrite what is set here.
  // Assigning WS_POPUP, instead of adding it, drops the child style, and without a parent the
  // window is top-level, so its bounds are screen coordinates.
  void CreateParams(TCreateParams& Params) override {
    TCustomdxBarControl::CreateParams(Params);
    Params.Style = WS_POPUP;
    Params.WndParent = nullptr;
  }
};
IMPLEMENT_CLASS(TBarBasePopupWindow, TCustomdxBarControl, nullptr)

TEST_F(TBarWindowTest, ArrowKeysMoveTheSelectionAlongTheBarsOwnDirection) {
  TdxBar* across = AddToolbar({L"订单查询", L"材料库", L"退出系统"});
  // Docking at the left makes this bar vertical, which gives the cases one bar for each direction.
  TdxBar* down = AddToolbar({L"五金件", L"板材", L"封边"}, dsLeft);
  const struct {
    const char* what;
    TdxBar* bar;
    WPARAM key;
    int from, to;
  } cases[] = {
      {"Right: the next", across, VK_RIGHT, 0, 1},
      {"Left from the first wraps to the last", across, VK_LEFT, 0, 2},
      {"End", across, VK_END, 0, 2},
      {"Home", across, VK_HOME, 2, 0},
      {"Tab: the next", across, VK_TAB, 1, 2},
      {"Down does not walk a horizontal bar", across, VK_DOWN, 0, 0},
      {"Down walks a vertical bar", down, VK_DOWN, 0, 1},
      {"Up from the first wraps", down, VK_UP, 0, 2},
      {"Right on a vertical bar turns into Down, which does not walk there", down, VK_RIGHT, 1, 1},
  };
  // Each round focuses the starting button, sends one key and gives the focus up again, so no case
  // inherits the selection of the one before. With three buttons, Left from index 0 wraps to index
  // 2, while Down on the horizontal bar leaves index 0 selected.
  for (const auto& c : cases) {
    TdxBarControl* control = ControlOf(c.bar);
    control->BarGetFocus(ButtonControl(c.bar, c.from));
    ASSERT_TRUE(control->IsActive()) << c.what;
    // The bar window's own key path: on the user's road the navigation
    // controller takes the arrows first (across bars, by geometry).
    SendMessageW(control->WindowHandle(), WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(ButtonControl(c.bar, c.to), control->SelectedControl()) << c.what;
    control->BarLostFocus();
  }
  // No bar active: the key goes to the window's own handling only.
  TdxBarControl* control = ControlOf(across);
  // The last round's BarLostFocus must have left no active bar, or the key below would be tested
  // in the wrong state.
  ASSERT_EQ(nullptr, dxBarActiveBarControl());
  SendMessageW(control->WindowHandle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(nullptr, control->SelectedControl());
  EXPECT_FALSE(control->IsActive());
}

TEST_F(TBarWindowTest, MouseReachesABarOutsideTheActiveChainOnlyWhileNoBarIsActive) {
  TdxBar* first = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* second = AddToolbar({L"五金件", L"退出系统"});
  TdxBarControl* one = ControlOf(first);
  TdxBarControl* two = ControlOf(second);
  // Makes the first bar active. The second is a separate toolbar outside its chain, so the real
  // mouse move that follows must not make it track a link.
  one->BarGetFocus(ButtonControl(first, 0));
  MouseMoveTo(ScreenCenter(second, 1));
  EXPECT_EQ(nullptr, two->TrackedLink()) << "the active bar's chain holds the mouse";
  EXPECT_EQ(ButtonControl(first, 0), one->SelectedControl());
  one->BarLostFocus();
  ASSERT_EQ(nullptr, dxBarActiveBarControl());
  // The system's own move for the cursor placed above may still be queued.
  PumpQueuedMessages();
  MouseMoveTo(ScreenCenter(second, 0));
  EXPECT_EQ(second->ItemLinks()->Items(0), two->TrackedLink());
}

TEST_F(TBarWindowTest, ABarThatBecomesActiveLetsTheActionsOfItsItemsUpdateThem) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  // Stands in for an application's update handler: it counts its calls and sets the action to
  // whatever the test currently wants.
  struct TUpdater : TObject {
    bool Enable = true;
    int Updates = 0;
    void Update(TObject* ASender) {
      ++Updates;
      static_cast<TAction*>(ASender)->SetEnabled(Enable);
    }
  } updater;
  auto* action = Make<TAction>(Form);
  action->SetCaption(L"材料库");
  action->OnUpdate = TNotifyEvent::Bind<&TUpdater::Update>(&updater);
  TdxBarItem* item = bar->ItemLinks()->Items(1)->Item();
  item->SetAction(action);
  PumpQueuedMessages();
  ASSERT_TRUE(item->Enabled());
  updater.Enable = false;
  // Taken right before the activation, so that a higher count afterwards comes from BarGetFocus
  // and not from the updates that ran earlier. The exact number of rounds is left open.
  const int before = updater.Updates;
  TdxBarControl* control = ControlOf(bar);
  control->BarGetFocus(ButtonControl(bar, 0));
  EXPECT_GT(updater.Updates, before);
  EXPECT_FALSE(item->Enabled()) << "the keyboard must not reach an item its action disabled";
  control->BarLostFocus();
  // The updater lives on the stack while the action belongs to the form and lasts until TearDown,
  // so the item is detached from the action before this function returns.
  item->SetAction(nullptr);
}

TEST_F(TBarWindowDragTest, CustomizingPressesSelectInTheDesignerAndArmADragThatStartsOutsideTheDragRectangle) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TBarBaseDesigner designer;
  // Declared after the designer and therefore destroyed before it, so the slot never points at a
  // designer that is already gone.
  TScopedHook<IdxBarDesignController*> slot(dxBarDesignControllerSlot(), &designer);
  Manager->Customizing(true);
  PumpQueuedMessages();
  ASSERT_TRUE(Manager->IsCustomizing());
  TdxBarItemLink* link = bar->ItemLinks()->Items(0);
  designer.Selected = link;
  TdxBarControl* control = ControlOf(bar);
  const TRect r = link->ItemRect();
  const TPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);

  // Which selection each press asks for.
  const struct {
    const char* what;
    UINT down, up;
    WPARAM keys;
    bool complex;
    int operation;
  } presses[] = {
      {"left press: the link alone", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, false, soExclusive},
      {"Shift: taken out", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT, false, soExclude},
      {"right press on a plain selection: added", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, false, soAdd},
      {"right press on a complex selection: alone", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, true, soExclusive},
  };
  // The release ends the press before the next case starts. Exactly one recorded request also
  // proves that the release itself selects nothing. The two right presses differ only in Complex:
  // false adds the link, true selects it alone.
  for (const auto& p : presses) {
    designer.Selections.clear();
    designer.Complex = p.complex;
    SendBarBaseMouse(control, p.down, p.keys, centre);
    SendBarBaseMouse(control, p.up, 0, centre);
    ASSERT_EQ(1u, designer.Selections.size()) << p.what;
    EXPECT_EQ(static_cast<TPersistent*>(link), designer.Selections[0].first) << p.what;
    EXPECT_EQ(p.operation, designer.Selections[0].second) << p.what;
  }

  // A press and a release in place: no drag, and the manager forgets the
  // item that was about to be dragged.
  SendBarBaseMouse(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  // This is the armed state: the manager knows the link and the bar holds the capture, but no drag
  // has been recorded yet.
  EXPECT_EQ(link, Manager->DraggedItemLink());
  EXPECT_EQ(control->WindowHandle(), GetCapture());
  SendBarBaseMouse(control, WM_LBUTTONUP, 0, centre);
  EXPECT_EQ(nullptr, Manager->DraggedItemLink());
  EXPECT_EQ(nullptr, Manager->DraggedItem());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_TRUE(TBarBaseDragInfo::Drags.empty());

  // Moves within the system's drag rectangle (SM_CXDRAG by SM_CYDRAG, centred
  // on the press) keep the drag armed; the first pixel past it runs the drag.
  const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  // The right and bottom edges lie outside. With a drag width of 4 and a press at x = 50 the
  // rectangle runs from 48 to 52: a move to 51 keeps the drag armed and a move to 52 starts it.
  // Adding the full width to the left edge keeps odd widths exact, where two halves would lose a
  // pixel.
  const TRect drag(centre.X - cx / 2, centre.Y - cy / 2, centre.X - cx / 2 + cx, centre.Y - cy / 2 + cy);
  SendBarBaseMouse(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  for (const TPoint inside : {TPoint(drag.Left, drag.Top), TPoint(drag.Right - 1, drag.Bottom - 1)}) {
    SendBarBaseMouse(control, WM_MOUSEMOVE, MK_LBUTTON, inside);
    EXPECT_TRUE(TBarBaseDragInfo::Drags.empty());
    EXPECT_EQ(control->WindowHandle(), GetCapture());
  }
  // The whole drag runs inside this one call, because the recorder's HandleDragging does not wait
  // for a release. That is why its start, its handling and its end can all be checked straight
  // afterwards.
  SendBarBaseMouse(control, WM_MOUSEMOVE, MK_LBUTTON, TPoint(drag.Right, centre.Y));
  ASSERT_EQ(1u, TBarBaseDragInfo::Drags.size());
  EXPECT_EQ(link->Item(), TBarBaseDragInfo::Drags[0].first);
  EXPECT_EQ(link, TBarBaseDragInfo::Drags[0].second);
  EXPECT_TRUE(TBarBaseDragInfo::Dragging);
  // The drag ended with its loop.
  EXPECT_FALSE(Manager->IsDragging());
  EXPECT_EQ(nullptr, GetCapture());
  SendBarBaseMouse(control, WM_LBUTTONUP, 0, centre);
  // Customizing ends while the designer is still in its slot; the hook takes it out only when the
  // test returns.
  Manager->Customizing(false);
}

// A customizing drag that passes a sub item opens its menu, so that the
// item can be dropped into it, only when that menu could take the item.
TEST_F(TBarWindowDragTest, ADragOverASubItemOpensItsMenuOnlyWhenTheMenuCouldTakeTheDraggedItem) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  sub->SetCaption(L"材料");
  TdxBarButton* entry = Manager->AddButton();
  entry->SetCaption(L"板材");
  sub->ItemLinks()->Add(entry);
  bar->ItemLinks()->Add(sub);
  TBarBaseDesigner designer;
  TScopedHook<IdxBarDesignController*> slot(dxBarDesignControllerSlot(), &designer);
  Manager->Customizing(true);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  const struct {
    const char* what;
    TdxBarItem* dragged;
    bool opens;
  } cases[] = {{"a button", bar->ItemLinks()->Items(0)->Item(), true}, {"the sub item into itself", sub, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Looked up again in each round and not kept, because a bar may replace its item controls when
    // it is repainted.
    auto* subControl = dynamic_cast<TdxBarItemControl*>(bar->ItemLinks()->Items(1)->Control());
    ASSERT_NE(subControl, nullptr);
    // Starts the drag on the recorder itself, so no press or mouse loop is involved. The null link
    // stands for an item that does not come from a place on a bar.
    Manager->DragInfo()->BeginDrag(c.dragged, nullptr);
    ASSERT_TRUE(Manager->IsDragging());
    control->SelectItemControlNavigated(subControl);
    EXPECT_EQ(c.opens, subControl->IsDroppedDown());
    // The selection is cleared while the drag is still on, and only then does the drag end, so the
    // second case starts with nothing selected and nothing dragged.
    control->SelectItemControlNavigated(nullptr);
    Manager->DragInfo()->EndDrag();
    PumpQueuedMessages();
  }
  Manager->Customizing(false);
}

// With a menu of the toolbar open, the arrows move to the next sub item and
// open its menu at once, without the show animation a mouse hover asked of
// it earlier.
TEST_F(TBarWindowTest, ASubItemChosenFromTheKeyboardOpensItsMenuWithoutAnimation) {
  // Created without buttons, since the sub items are added by hand below. The pump after the loop
  // lets the bar take them in before their controls are asked for.
  TdxBar* bar = AddToolbar({});
  TdxBarSubItem* subs[2] = {};
  for (TdxBarSubItem*& sub : subs) {
    sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
    sub->SetCaption(L"材料");
    TdxBarButton* entry = Manager->AddButton();
    entry->SetCaption(L"板材");
    sub->ItemLinks()->Add(entry);
    bar->ItemLinks()->Add(sub);
  }
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  // Fetches the control at each use, so the test holds no pointer across the messages it pumps.
  auto controlAt = [bar](int AIndex) { return dynamic_cast<TdxBarItemControl*>(bar->ItemLinks()->Items(AIndex)->Control()); };
  auto menuOf = [](TdxBarSubItem* ASub) {
    // There is no bar control while the sub item's menu has no window, so the answer is null for a
    // closed menu.
    IdxBarControl* menu = ASub->ItemLinks()->BarControl();
    return menu ? dynamic_cast<TdxBarSubMenuControl*>(menu->BarControlObject()) : nullptr;
  };
  // The mouse passes the second sub item, then opens the first.
  control->SelectItemControlNavigated(controlAt(1));
  control->SelectItemControlNavigated(controlAt(0));
  // The first menu is opened before animations are switched on, so the only menu to open under the
  // new setting is the one the arrow key brings up.
  Click(ScreenCenter(bar, 0));
  ASSERT_TRUE(controlAt(0)->IsDroppedDown());
  // Menus animate from now on; an animation that starts holds at its first
  // frame until its menu goes.
  Manager->SetMenuAnimations(maSlide);
  // Without the hold, an animation started by mistake could be over before the check below, and
  // the test would pass for the wrong reason.
  TScopedHook<TdxBarAnimationFramePacer> pacer(dxBarAnimationFramePacer(), &HoldAnimationUntilItEnds);
  TypeKey(VK_RIGHT);
  ASSERT_EQ(controlAt(1), control->SelectedControl());
  ASSERT_TRUE(controlAt(1)->IsDroppedDown());
  ASSERT_NE(menuOf(subs[1]), nullptr);
  EXPECT_FALSE(menuOf(subs[1])->ShowAnimation());
  // The menus are closed and their messages handled while the pacer is still in place, since it
  // goes out of scope at the end of the test.
  control->HideAll();
  PumpQueuedMessages();
}

TEST_F(TBarWindowTest, MetricsFollowThePaintersTextSize) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  TBarBaseMetricsPainter painter;
  control->SetPainter(&painter);
  // The normal item height is 19.
  const struct {
    int text;
    double ratio;
    int arrow;
  } cases[] = {{12, 1.0, 4}, {19, 1.0, 4}, {24, 24.0 / 19, 4}, {25, 25.0 / 19, 5}, {38, 2.0, 7}};
  // A ratio is the text size over 19 but never less than 1: 12 gives 1.0 instead of 12/19, and 38
  // gives 2.0. The sizes 24 and 25 lie on either side of the step where the arrow grows from 4 to
  // 5.
  for (const auto& c : cases) {
    painter.TextSize = c.text;
    // Changing the painter's field tells the bar nothing, so the metrics are recalculated by hand
    // for each case.
    control->CalcMetrics();
    EXPECT_EQ(c.text, control->TextSize());
    EXPECT_DOUBLE_EQ(c.ratio, control->Ratio()) << c.text;
    EXPECT_EQ(c.arrow, control->MenuArrowHeight()) << c.text;
  }
  // The painter is a local object while the bar lives until TearDown, so the bar has to let go of
  // it here.
  control->SetPainter(nullptr);
}

TEST_F(TBarWindowTest, AHintNearTheBottomOfTheWorkAreaGoesAboveTheBar) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(control->WindowHandle(), MONITOR_DEFAULTTOPRIMARY), &info);
  // The gap between the cursor and the hint: 20 pixels at 96 DPI, scaled to the screen.
  const int d = dxBarScaleToScreenDPI(20, 96);
  const int height = 30;
  TPoint high(info.rcWork.left + 50, info.rcWork.top + 100);
  control->AdjustHintPosition(high, height);
  EXPECT_EQ(info.rcWork.top + 100 + d, high.Y) << "below the cursor";
  // One pixel too low. With a gap of 20 and a work area ending at 1040 the point is at 991, and
  // 991 + 20 + 30 = 1041 runs past the end, so the hint flips above the bar.
  TPoint low(info.rcWork.left + 50, info.rcWork.bottom - d - height + 1);
  control->AdjustHintPosition(low, height);
  EXPECT_EQ(control->ClientToScreen(TPoint(0, 0)).Y - height, low.Y) << "above the bar";
  // One pixel higher than the case before: 990 + 20 + 30 = 1040 ends exactly at the edge and still
  // counts as fitting. Together the two points pin down the comparison.
  TPoint fits(info.rcWork.left + 50, info.rcWork.bottom - d - height);
  control->AdjustHintPosition(fits, height);
  EXPECT_EQ(info.rcWork.bottom - height, fits.Y) << "just fits below";
}

TEST_F(TBarWindowTest, RepaintInsideAnUpdateBracketWaitsForItsEnd) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  // The link's Ref turns null when the control it watches is freed, so the test can tell a
  // replaced control from a kept one without touching a dead pointer. The link itself must be
  // released by the test.
  TcxObjectLink* watch = cxCreateObjectLink(ButtonControl(bar, 0));
  Manager->BeginUpdate();
  control->RepaintBar();
  EXPECT_NE(nullptr, watch->Ref) << "the item controls stay while the bracket is open";
  Manager->EndUpdate(false);
  control->RepaintBar();
  EXPECT_EQ(nullptr, watch->Ref) << "outside a bracket the item controls are made anew";
  cxReleaseObjectLink(watch);
  EXPECT_NE(nullptr, ButtonControl(bar, 0));
}

// A button whose look changes twice before the bar paints is drawn once; a change after
// the paint is drawn again.
TEST_F(TBarWindowTest, AnItemIsRedrawnForEveryChangeAfterTheBarsLastPaint) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  TdxBarButtonControl* first = ButtonControl(bar, 0);
  const TRect bounds = first->ItemBounds();
  auto pending = [&] {
    // Reads the bounding rectangle of what waits to be painted, without erasing or validating
    // anything. With nothing waiting the rectangle is all zeros, which counts as empty.
    RECT r{};
    GetUpdateRect(control->WindowHandle(), &r, FALSE);
    return TRect(r.left, r.top, r.right, r.bottom);
  };
  // Paints at once and not through the queue, so the test starts with nothing pending and any
  // later rectangle comes from its own calls.
  UpdateWindow(control->WindowHandle());
  ASSERT_TRUE(pending().IsEmpty());
  control->RepaintItemControl(first);
  control->RepaintItemControl(first);
  EXPECT_EQ(pending(), bounds);
  UpdateWindow(control->WindowHandle());
  EXPECT_TRUE(pending().IsEmpty());
  // Checks that the paint ended the earlier request: a bar that still took the item for pending
  // would skip this change and leave the old look on the screen.
  control->RepaintItemControl(first);
  EXPECT_EQ(pending(), bounds);
}

TEST_F(TBarWindowTest, APopupBarTakesItsOutlineFromThePainterWheneverItsSizeChanges) {
  auto* window = Make<TBarBasePopupWindow>(Manager);
  TBarBaseRegionPainter painter;
  window->SetPainter(&painter);
  window->HandleNeeded();
  // Creating the window may already have asked for an outline; only requests made by the resize
  // below should count.
  painter.Outlines.clear();
  window->SetBounds(200, 150, 80, 40);
  ASSERT_FALSE(painter.Outlines.empty());
  EXPECT_EQ(window->WindowHandle(), painter.Outlines.back().first);
  // The outline is in the window's own coordinates, so the position 200, 150 drops out and only
  // the size 80 by 40 remains. The last request is the one checked, as a single resize may ask
  // more than once.
  EXPECT_EQ(TRect(0, 0, 80, 40), painter.Outlines.back().second);
  window->Popup = false;
  painter.Outlines.clear();
  // The size changes again, so a window still treated as a popup would have asked for a new
  // outline.
  window->SetBounds(200, 150, 90, 50);
  EXPECT_TRUE(painter.Outlines.empty()) << "a bar that is no popup keeps its rectangle";
  // Freed here and not left to its owner, because the painter it uses is local to this test.
  TObject::Free(window);
}

TEST_F(TBarWindowTest, ABarWindowMakesItsAccessibleObjectOnceAndLetsGoOfItWhenItGoes) {
  TScopedHook<TdxBarControlAccessibilityHelperFactory> factory(dxBarControlAccessibilityHelperFactory(),
                                                               &MakeBarBaseHelper);
  TBarBaseHelperLog& log = BarBaseHelperLog();
  log = TBarBaseHelperLog();
  auto* bar = Make<TBarBasePopupWindow>(Manager);
  TObject* helper = bar->IAccessibilityHelper();
  ASSERT_NE(nullptr, helper);
  EXPECT_EQ(helper, bar->IAccessibilityHelper()) << "made once";
  // The name asked for is that of the base bar class, although the window is of a derived class,
  // and it was asked for once despite the two calls.
  EXPECT_EQ(std::vector<String>{L"TCustomdxBarControlAccessibilityHelper"}, log.Classes);
  EXPECT_EQ(nullptr, bar->AccessibilityHelper()) << "a plain object is no accessible helper";
  TObject::Free(bar);
  EXPECT_EQ(1, log.Freed) << "what is no helper goes with the bar";

  // An accessible helper outlives the bar while a client holds it: it is
  // told, and goes with the client's last reference.
  log = TBarBaseHelperLog();
  log.Accessible = true;
  bar = Make<TBarBasePopupWindow>(Manager);
  // Plays the outside client. It takes its own reference before the bar is freed, and that
  // reference alone decides when the helper goes.
  TInterfacePtr<IdxBarAccessibilityHelper> client(bar->AccessibilityHelper());
  ASSERT_TRUE(client);
  TObject::Free(bar);
  EXPECT_EQ(1, log.Told);
  EXPECT_EQ(0, log.Freed) << "the client's reference keeps it";
  client = nullptr;
  EXPECT_EQ(1, log.Freed);
  log = TBarBaseHelperLog();
}

TEST_F(TBarWindowTest, TheDesignerSelectedItemIsFramedInTheWindowTextColour) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TBarBaseDesigner designer;
  TScopedHook<IdxBarDesignController*> slot(dxBarDesignControllerSlot(), &designer);
  Manager->Customizing(true);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  TdxBarItemControl* item = ButtonControl(bar, 0);
  const TRect r = control->GetItemRect(item);
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // The colours of the ring AInset pixels inside the item's rectangle.
  auto frame = [&](const TPaintDib& ADib, int AInset = 0) {
    // Shrinks the rectangle by the inset, so 0 gives the outermost ring and 1 the ring just inside
    // it. Right and bottom are exclusive, hence the minus one when pixels are read. A set holding
    // a single colour proves that the whole ring has it.
    const TRect q(r.Left + AInset, r.Top + AInset, r.Right - AInset, r.Bottom - AInset);
    std::set<COLORREF> ring;
    for (int x = q.Left; x < q.Right; ++x) ring.insert({ADib.At(x, q.Top), ADib.At(x, q.Bottom - 1)});
    for (int y = q.Top; y < q.Bottom; ++y) ring.insert({ADib.At(q.Left, y), ADib.At(q.Right - 1, y)});
    return ring;
  };
  {
    designer.Selected = bar->ItemLinks()->Items(1);
    // The item is drawn at its place in the bar's own coordinates, so the bitmap must reach from
    // the origin to just past the item's far corner.
    TPaintDib dib(r.Right + 2, r.Bottom + 2);
    control->DrawItemControlContent(item, dib.Canvas(), r);
    EXPECT_NE(std::set<COLORREF>{text}, frame(dib)) << "another link is selected";
  }
  {
    designer.Selected = bar->ItemLinks()->Items(0);
    TPaintDib dib(r.Right + 2, r.Bottom + 2);
    control->DrawItemControlContent(item, dib.Canvas(), r);
    // Two pixels thick.
    EXPECT_EQ(std::set<COLORREF>{text}, frame(dib));
    EXPECT_EQ(std::set<COLORREF>{text}, frame(dib, 1));
    // The first row below the two-pixel frame, halfway along the item.
    EXPECT_NE(text, dib.At((r.Left + r.Right) / 2, r.Top + 2)) << "a frame, not a fill";
  }
  {
    // The designer's own look: a two-pixel focus frame, dotted in the
    // button-text colour on every other pixel of both rings.
    designer.DefaultSelection = false;
    TPaintDib dib(r.Right + 2, r.Bottom + 2);
    control->DrawItemControlContent(item, dib.Canvas(), r);
    const COLORREF dot = GetSysColor(COLOR_BTNTEXT);
    for (int inset : {0, 1}) {
      SCOPED_TRACE(inset);
      // Dots sit where x + y is even, and the sum picks the first such x at least four pixels from
      // the corner. With Left 0 and y 1 it starts at 4, finds 5 odd and moves on to x = 5, where 5
      // + 1 is even; the neighbour at 6 must then be free of a dot. The left edge below is checked
      // the same way, with the row moved instead.
      const int y = r.Top + inset, x = r.Left + 4 + ((r.Left + 4 + y) % 2 != 0);
      EXPECT_EQ(dot, dib.At(x, y));
      EXPECT_NE(dot, dib.At(x + 1, y));
      const int left = r.Left + inset, down = r.Top + 4 + ((left + r.Top + 4) % 2 != 0);
      EXPECT_EQ(dot, dib.At(left, down));
      EXPECT_NE(dot, dib.At(left, down + 1));
    }
  }
  // The designer lets go of the link before customizing ends, so nothing is framed from then on.
  designer.Selected = nullptr;
  Manager->Customizing(false);
}

TEST_F(TBarWindowTest, TextOnAVerticalBarRunsDownwards) {
  TdxBar* across = AddToolbar({L"订单查询"});
  TdxBar* down = AddToolbar({L"五金件"}, dsLeft);
  const struct {
    TdxBar* bar;
    int escapement;
  } cases[] = {{across, 0}, {down, -900}};
  // Font angles are in tenths of a degree, counted counter-clockwise, so -900 is a quarter turn
  // clockwise and the text reads from top to bottom.
  for (const auto& c : cases) {
    TdxBarControl* control = ControlOf(c.bar);
    ASSERT_EQ(c.escapement != 0, control->IsVertical());
    // Called directly, so that the canvas font can be checked without waiting for a paint.
    control->UpdateCanvasFont();
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(control->cxCanvas()->Font()->Handle(), sizeof font, &font));
    EXPECT_EQ(c.escapement, font.lfEscapement);
    EXPECT_EQ(c.escapement, font.lfOrientation);
  }
}

TEST_F(TBarWindowTest, ContainerItemsShowTheirLinksInPlaceAndTakeThemBack) {
  TdxBar* bar = AddToolbar({L"订单查询", L"退出系统"});
  auto container = [&](const wchar_t* ACaption, std::initializer_list<const wchar_t*> AContents) {
    auto* item = static_cast<TdxBarContainerItem*>(Manager->AddItem(TdxBarContainerItem::StaticClass()));
    item->SetCaption(ACaption);
    for (const wchar_t* caption : AContents) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      item->ItemLinks()->Add(button);
    }
    return item;
  };
  TdxBarItemLinks* links = bar->ItemLinks();
  TdxBarItemLink* first = links->Add(container(L"板材", {L"五金件", L"封边"}));
  // A new link is added at the end, here index 2, and then moved between the two buttons. The
  // second container stays last, so the test covers one container inside the row and one at its
  // end.
  first->SetIndex(1);
  TdxBarItemLink* last = links->Add(container(L"材料库", {L"面板"}));
  auto captions = [&] {
    std::vector<String> result;
    for (int i = 0; i < links->Count(); ++i) result.push_back(links->Items(i)->Item()->Caption());
    return result;
  };
  const std::vector<String> stored{L"订单查询", L"板材", L"退出系统", L"材料库"};
  ASSERT_EQ(stored, captions());
  TdxBarControl* control = ControlOf(bar);
  // The bracket keeps the bar from rebuilding its controls while the links are swapped out and
  // back.
  Manager->BeginUpdate();
  control->ExpandContainerItems();
  // Each container's place is taken by its contents in their own order: one link becomes two at
  // index 1, and the last becomes its single button.
  EXPECT_EQ((std::vector<String>{L"订单查询", L"五金件", L"封边", L"退出系统", L"面板"}), captions());
  EXPECT_EQ(nullptr, first->Collection()) << "a container that groups its links leaves the bar meanwhile";
  control->CollapseContainerItems();
  EXPECT_EQ(stored, captions());
  // Compares the links themselves and not only the captions: the containers return as the same
  // objects, so pointers held to them stay valid.
  EXPECT_EQ(first, links->Items(1));
  EXPECT_EQ(last, links->Items(3));
  Manager->EndUpdate();
}

TEST_F(TBarWindowTest, TheBackgroundLeavesItemsOutEvenWhenTheyAreNotDrawn) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  // A whole row: the background shows beside the items.
  bar->SetWholeRow(true);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  const TRect client = control->ClientRect();
  const TRect item = bar->ItemLinks()->Items(1)->ItemRect();
  const TRect mark = control->Painter()->BarMarkItemRect(control);
  // Makes sure there is a strip of bare background between the last item and the bar's mark;
  // without it the checks of that strip would say nothing.
  ASSERT_GT(mark.Left - item.Right, 10);
  const TRect beside(item.Right, client.Top, mark.Left, client.Bottom);
  auto print = [&](const TPaintDib& ADib) {
    // Paints into the given bitmap before it returns, with no need for the window to have an
    // invalid area. Pixels that nobody paints keep the marker colour.
    SendMessageW(control->WindowHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ADib.DC()), PRF_CLIENT);
  };
  {
    TPaintDib dib(client.Width(), client.Height());
    print(dib);
    const TRect inner(item.Left + 1, item.Top + 1, item.Right - 1, item.Bottom - 1);
    EXPECT_EQ(0u, dib.ColorsIn(inner).count(kMarker)) << "the item is drawn";
    EXPECT_EQ(0u, dib.ColorsIn(beside).count(kMarker)) << "so is the background";
  }
  Manager->BeginUpdate();
  {
    TPaintDib dib(client.Width(), client.Height());
    print(dib);
    // The whole rectangle must still be marker: the background may not fill the place of an item
    // even though the item itself is skipped, or it would flash until the update ends.
    EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(item)) << "items wait for the end of the update";
    EXPECT_EQ(0u, dib.ColorsIn(beside).count(kMarker)) << "the background is drawn around them";
  }
  Manager->EndUpdate(false);
}

TEST_F(TBarWindowTest, AClickOnADisabledItemOfAnActiveToolbarClosesIt) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarItemLink* disabled = bar->ItemLinks()->Items(1);
  disabled->Item()->SetEnabled(false);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  // The bar is made active through its enabled button, so that the click on the disabled one has
  // an active mode to end.
  control->BarGetFocus(ButtonControl(bar, 0));
  ASSERT_TRUE(control->IsActive());
  const TRect r = disabled->ItemRect();
  const TPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  SendBarBaseMouse(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendBarBaseMouse(control, WM_LBUTTONUP, 0, centre);
  EXPECT_FALSE(control->IsActive());
  EXPECT_EQ(nullptr, dxBarActiveBarControl());
  // The buttons made by AddToolbar report their clicks to the form, so an empty list shows that
  // the press closed the bar without running the disabled item.
  EXPECT_TRUE(Form->Clicks.empty());
}

// A bar that became active over another remembers that one, to give it the
// active mode back. When the one remembered goes first, the remembering bar
// must forget it: were its address looked up later, a bar made since at the
// same address (as the heap may hand it out at once) would pass for it and
// be made the active bar without ever having been activated.
TEST_F(TBarWindowTest, ABarFreedWhileAnotherRemembersItAsThePreviousActiveBarIsForgotten) {
  TdxBar* first = AddToolbar({L"订单查询", L"材料库"});
  TdxBar* second = AddToolbar({L"五金件", L"退出系统"});
  TdxBarControl* one = ControlOf(first);
  TdxBarControl* two = ControlOf(second);
  one->BarGetFocus(ButtonControl(first, 0));
  // Activated on top of the first bar without ending its active mode, which is what makes the
  // second bar remember the first.
  two->BarGetFocus(ButtonControl(second, 0));
  ASSERT_EQ(two, dxBarActiveBarControl());
  TObjectWatch oneAlive(one);
  TObject::Free(first);
  ASSERT_FALSE(oneAlive.Alive());
  // A window made at the freed one's address, as far as the live list tells.
  dxBarTrackLiveControl(one);
  // Freeing the active bar is the moment when it would hand the active mode back to the one it
  // remembers.
  TObject::Free(second);
  // The result is stored before the address is taken off the live list, and the list is cleaned
  // before the check, so a failed expectation leaves no freed address behind for later tests.
  TCustomdxBarControl* active = dxBarActiveBarControl();
  dxBarUntrackLiveControl(one);
  EXPECT_EQ(nullptr, active);
}
