// Edit and combo items without bar windows: the list combo's value rules,
// the prefix match, where a drop-down window goes, the edit's own rules and
// what the component stream keeps of them.
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItemLinks.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs edit and combo bar items through a manager on a test form and compares what the setters
// leave behind. The fixture builds a list combo with three lines and counts its change notices, so
// tests can check value, index and number of notices together. Prefix matching and drop-down
// placement are free functions, called directly with tables of cases and no fixture. One test
// shows a real popup window, and one writes the form as text and reads it into a second form. The
// form owns the manager and its items, so the raw pointers are good only while the form lives.
class dxBarEditItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetName(L"Form1");
    manager = Make<TdxBarManager>(form.get());
    manager->SetName(L"BarManager");
    combo = static_cast<TdxBarCombo*>(manager->AddItem(TdxBarCombo::StaticClass()));
    combo->SetName(L"cboMaterial");
    for (const wchar_t* line : {L"橡木板", L"胡桃木板", L"松木板"}) combo->Items()->Add(line);
    // Bound after the lines are in, so nothing that filling the list may raise is counted.
    combo->OnChange = changes.Event();
  }
  Owned<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  TdxBarCombo* combo = nullptr;
  TChangeCounter changes;
};

}  // namespace

TEST_F(dxBarEditItemsTest, ListComboKeepsItemIndexAndTextInStep) {
  struct Step {
    const char* what;
    std::function<void()> act;
    int index;
    const wchar_t* text;
  };
  const Step steps[] = {
      {"a line by index", [&] { combo->SetItemIndex(1); }, 1, L"胡桃木板"},
      {"an index past the end", [&] { combo->SetItemIndex(5); }, -1, L""},
      {"a text that is a line", [&] { combo->SetText(L"松木板"); }, 2, L"松木板"},
      {"a text that is no line", [&] { combo->SetText(L"樱桃木"); }, -1, L"樱桃木"},
      {"a negative index", [&] { combo->SetItemIndex(0); combo->SetItemIndex(-7); }, -1, L""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(s.index, combo->ItemIndex());
    EXPECT_EQ(String(s.text), combo->Text());
  }
}

TEST_F(dxBarEditItemsTest, ListComboNotifiesEachCommittedChangeOnce) {
  combo->SetItemIndex(0);
  EXPECT_EQ(1, changes.Count);
  combo->SetItemIndex(0);
  EXPECT_EQ(1, changes.Count);
  // The same text under another index: still a change of the value.
  combo->Items()->Add(L"橡木板");
  combo->SetText(L"x");
  const int before = changes.Count;
  combo->SetItemIndex(3);
  EXPECT_EQ(before + 1, changes.Count);
  combo->SetText(L"橡木板");
  EXPECT_EQ(3, combo->ItemIndex());
}

TEST_F(dxBarEditItemsTest, DeletingTheChosenLineResetsTheIndexAndSortingFollowsTheText) {
  combo->SetItemIndex(2);
  // Removes the chosen line itself, so the text has to go along with the index instead of staying
  // as free text.
  combo->Items()->Delete(2);
  EXPECT_EQ(-1, combo->ItemIndex());
  EXPECT_EQ(L"", combo->Text());
  combo->SetItemIndex(0);
  combo->Items()->Add(L"白蜡木");
  combo->SetSorted(true);
  // The expected index is looked up, not written as a number, because where the line lands depends
  // on how the system orders Chinese text.
  EXPECT_EQ(combo->Items()->IndexOf(L"橡木板"), combo->ItemIndex());
  EXPECT_EQ(L"橡木板", combo->Text());
}

TEST(dxBarFindPrefixMatch, FirstLineWithTheLongestSharedBeginningWins) {
  TStringList lines;
  for (const wchar_t* line : {L"Walnut", L"Wardrobe", L"Oak", L"WALL unit"}) lines.Add(line);
  // Case is ignored and a tie goes to the earlier line: "war" shares three letters with Wardrobe
  // but two with Walnut, giving 1, while "wal" shares three with both Walnut and WALL unit, giving
  // 0. "Walnuts" still finds the shorter Walnut. "x" shares nothing and gives -1, yet empty text
  // gives the first line.
  const struct {
    const wchar_t* text;
    int expected;
  } cases[] = {{L"war", 1},  {L"wa", 0},    {L"WALL", 3}, {L"x", -1}, {L"Walnuts", 0},
               {L"oak", 2},  {L"wal", 0},   {L"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_EQ(c.expected, dxBarFindPrefixMatch(&lines, c.text));
  }
  // Without lines nothing matches, not even empty text.
  TStringList none;
  EXPECT_EQ(-1, dxBarFindPrefixMatch(&none, L""));
}

TEST(dxBarFitDropDownToWorkArea, OpensWhereThereIsRoomAndStaysInsideTheWorkArea) {
  const TRect area(0, 0, 800, 600);
  // The size of the item the window opens from: its height is skipped when the window flips above,
  // its width when it flips to the left.
  const TSize item(120, 22);
  // A window that crosses the edge flips only if the other side has more room. At y 500 a height
  // of 150 would end at 650, with 100 free below and 478 above, so the top becomes 328. At y 250 a
  // height of 400 also crosses, but 350 below beats 228 above, so it stays at 250 and overhangs.
  // On the axis where no flip applies the window is pushed back: x 700 with width 200 becomes 600.
  const struct {
    const char* what;
    TPoint at;
    TSize window;
    bool beside;
    TPoint expected;
  } cases[] = {
      {"below, fits", {100, 100}, {200, 150}, false, {100, 100}},
      {"below, crossing, more room above", {100, 500}, {200, 150}, false, {100, 500 - 22 - 150}},
      {"below, crossing, less room above", {100, 250}, {200, 400}, false, {100, 250}},
      {"below, past the right edge", {700, 100}, {200, 150}, false, {600, 100}},
      {"beside, pushed up", {300, 500}, {200, 150}, true, {300, 450}},
      {"beside, crossing, more room on the left", {750, 100}, {200, 150}, true, {750 - 200 - 120, 100}},
      {"beside, crossing, less room on the left", {300, 100}, {600, 150}, true, {300, 100}},
      {"outside the area on the top left", {-50, -40}, {200, 150}, false, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, dxBarFitDropDownToWorkArea(c.at, c.window, item, area, c.beside));
  }
}

TEST_F(dxBarEditItemsTest, EditRulesWidthMaxLengthShortCutAndAccelerator) {
  auto* edit = static_cast<TdxBarEdit*>(manager->AddItem(TdxBarEdit::StaticClass()));
  EXPECT_EQ(100, edit->Width());
  // Widths of zero or less are not clamped to some minimum; the width still reads 100 afterwards.
  for (int bad : {0, -5}) edit->SetWidth(bad);
  EXPECT_EQ(100, edit->Width());
  edit->SetMaxLength(-3);
  EXPECT_EQ(0, edit->MaxLength());
  // A window item is never clicked, neither by Click nor by its shortcut.
  TChangeCounter clicks;
  edit->OnClick = clicks.Event();
  edit->SetShortCut(TextToShortCut(L"Ctrl+E"));
  edit->Click();
  EXPECT_FALSE(edit->ExecuteShortCut(TextToShortCut(L"Ctrl+E")));
  EXPECT_EQ(0, clicks.Count);
  // On a toolbar the accelerator needs the caption shown; in a menu it does not.
  TdxBar* bar = manager->AddToolBar();
  TdxBarItemLink* onBar = bar->ItemLinks()->Add(edit);
  EXPECT_FALSE(edit->CanAccelerateLink(onBar));
  edit->SetShowCaption(true);
  EXPECT_TRUE(edit->CanAccelerateLink(onBar));
}

// The look of each kind's entry in the customization form's command list:
// every edit-like item draws an edit, a combo a combo, the rest a button.
std::vector<TdxBarCommandListEntry> gDrawnEntries;
// Has no object to report to, so it leaves the kind of entry in the global list and paints
// nothing.
void RecordCommandListEntry(TCanvas*, const TRect&, bool, const String&, TdxBarItem*, TdxBarCommandListEntry AEntry) {
  gDrawnEntries.push_back(AEntry);
}

TEST_F(dxBarEditItemsTest, CommandListEntriesTakeTheLookOfTheirKind) {
  // The drawer is a shared slot returned by reference. It is put back before the check below, so
  // later tests do not draw through the recorder.
  const TdxBarCommandListDrawProc saved = dxBarCommandListDrawer();
  dxBarCommandListDrawer() = &RecordCommandListEntry;
  gDrawnEntries.clear();
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetSize(40, 20);
  for (TClass kind : {TdxBarButton::StaticClass(), TdxCustomBarEdit::StaticClass(), TdxBarEdit::StaticClass(),
                      TdxBarCombo::StaticClass(), TCustomdxBarCombo::StaticClass()})
    manager->AddItem(kind)->DrawInCommandList(bitmap->Canvas(), TRect(0, 0, 40, 20), false);
  dxBarCommandListDrawer() = saved;
  using E = TdxBarCommandListEntry;
  EXPECT_EQ(gDrawnEntries, (std::vector<E>{E::Button, E::Edit, E::Edit, E::Combo, E::Combo}));
}

TEST_F(dxBarEditItemsTest, DropDownPlacesShowsAndHidesTheApplicationsWindow) {
  // Created without WS_VISIBLE, so the window can only become visible through the drop-down call.
  HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
                               nullptr, nullptr);
  auto* custom = static_cast<TCustomdxBarCombo*>(manager->AddItem(TCustomdxBarCombo::StaticClass()));
  struct TEvents : TObject {
    HWND Window = nullptr;
    std::vector<std::string> Log;
    // Hands the window over through the reference parameter; the combo has no window of its own to
    // show here.
    void Get(TObject*, HWND& AWindow) {
      Log.push_back("get");
      AWindow = Window;
    }
    void Down(TObject*) { Log.push_back("down"); }
    void Up(TObject*) { Log.push_back("up"); }
  } events;
  events.Window = popup;
  custom->OnGetDropDownWindow = TdxBarGetDropDownWindowEvent::Bind<&TEvents::Get>(&events);
  custom->OnDropDown = TNotifyEvent::Bind<&TEvents::Down>(&events);
  custom->OnCloseUp = TNotifyEvent::Bind<&TEvents::Up>(&events);
  // Positions are taken relative to the work area, since a taskbar at the top or left moves its
  // origin away from 0, 0.
  const TRect area = dxBarWorkAreaAt(TPoint(0, 0));
  custom->DropDownAt(area.Left + 10, area.Top + 20);
  EXPECT_TRUE(IsWindowVisible(popup));
  RECT r{};
  GetWindowRect(popup, &r);
  EXPECT_EQ(area.Left + 10, r.left);
  EXPECT_EQ(area.Top + 20, r.top);
  // The window keeps the width it was created with; only its place is set.
  EXPECT_EQ(120, r.right - r.left);
  custom->CloseUp();
  EXPECT_FALSE(IsWindowVisible(popup));
  // OnDropDown comes before the first request for the window, so a handler can still prepare it
  // there. The window is asked for twice in one round, so the handler has to bear repeated calls.
  EXPECT_EQ((std::vector<std::string>{"down", "get", "get", "up"}), events.Log);
  // Keys for the drop-down window: all but Tab, Enter and Esc; the list combo's only its paging keys.
  EXPECT_TRUE(custom->IsDropDownWindowKey(VK_DOWN, {}));
  EXPECT_FALSE(custom->IsDropDownWindowKey(VK_RETURN, {}));
  EXPECT_TRUE(combo->IsDropDownWindowKey(VK_NEXT, {}));
  EXPECT_FALSE(combo->IsDropDownWindowKey(VK_DOWN, TShiftState{ssShift}));
  EXPECT_FALSE(combo->IsDropDownWindowKey(L'A', {}));
  // Closing up only hid the window; the test created it and has to destroy it.
  DestroyWindow(popup);
}

TEST_F(dxBarEditItemsTest, TheStreamKeepsTheValuesOfEditsAndCombos) {
  combo->SetItemIndex(1);
  combo->SetDropDownCount(5);
  auto* edit = static_cast<TdxBarEdit*>(manager->AddItem(TdxBarEdit::StaticClass()));
  edit->SetName(L"edtOrder");
  edit->SetText(L"订单-2024");
  // The text has 7 characters, so a limit of 12 cannot shorten it and both values can be compared
  // unchanged.
  edit->SetMaxLength(12);
  edit->SetWidth(160);
  const String text = stdtest::WriteDefinition(form.get());
  // The definition goes through UTF-8 on its way back, which the Chinese lines and the order text
  // have to survive.
  Owned<TBarTestForm> copy(ReadBarForm(std::string(Utf8(text))));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  // The cast checks the kind as well as the name: an item read back as another class gives null
  // and stops the test at the assertion.
  auto* readCombo = dynamic_cast<TdxBarCombo*>(read->GetItemByName(L"cboMaterial"));
  auto* readEdit = dynamic_cast<TdxBarEdit*>(read->GetItemByName(L"edtOrder"));
  ASSERT_TRUE(readCombo && readEdit);
  EXPECT_EQ(3, readCombo->Items()->Count());
  EXPECT_EQ(1, readCombo->ItemIndex());
  EXPECT_EQ(L"胡桃木板", readCombo->Text());
  EXPECT_EQ(5, readCombo->DropDownCount());
  EXPECT_EQ(L"订单-2024", readEdit->Text());
  EXPECT_EQ(12, readEdit->MaxLength());
  EXPECT_EQ(160, readEdit->Width());
}

TEST_F(dxBarEditItemsTest, MoreLinesThanTheDropDownShowsMakeTheListOneScrollBarWider) {
  combo->SetDropDownWidth(150);
  // Three lines fit the default drop-down count, so no scroll bar is added and the list is 4 wider
  // than the width set.
  EXPECT_EQ(154, combo->CalcDropDownWidth());
  combo->SetDropDownCount(2);
  // With room for two of the three lines the scroll bar's width is added. It is asked from the
  // system because it varies: at 17 pixels the result is 171.
  EXPECT_EQ(154 + GetSystemMetrics(SM_CXVSCROLL), combo->CalcDropDownWidth());
}
