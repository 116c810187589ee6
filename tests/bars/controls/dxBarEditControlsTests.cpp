// Edit and combo controls on a real toolbar, driven by real input: a click
// puts the edit window over the field, typed text (Chinese through the
// input path) stays in the control until Enter commits it or Esc gives it
// up; the combo's button and list take real clicks, its keys step and open
// the list; the window follows the bar, docked and floating.
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/cxStyles.h"
#include "foundation/cxControls.h"
#include "platform/core/StringLists.h"
#include "platform/gui/ImgList.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TEditKeyLog : TObject {
  std::vector<Word> Keys;
  void KeyDown(TObject*, Word& AKey, TShiftState) { Keys.push_back(AKey); }
};

void EditTestSendInputs(std::vector<INPUT> AInputs) {
  ASSERT_EQ(AInputs.size(), SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT)));
}

INPUT EditTestKey(WORD AKey, bool AUp) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = AKey;
  in.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
  return in;
}

class TEditItemsBarTest : public TBarWindowTest {
 public:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
    Edit->SetText(L"初始");
    Edit->OnChange = Changes.Event();
    Edit->OnCurChange = CurChanges.Event();
    Edit->OnKeyDown = TKeyEvent::Bind<&TEditKeyLog::KeyDown>(&Keys);
    Combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    for (const wchar_t* line : {L"橡木", L"胡桃木", L"松木", L"樱桃木"}) Combo->Items()->Add(line);
    Combo->OnKeyDown = TKeyEvent::Bind<&TEditKeyLog::KeyDown>(&Keys);
    Bar = AddToolbar({L"保存"});
    Bar->ItemLinks()->Add(Edit);
    Bar->ItemLinks()->Add(Combo);
    PumpQueuedMessages();
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == Form->Handle(); }));
  }
  TdxBarEditControl* EditControl() const {
    return dynamic_cast<TdxBarEditControl*>(Bar->ItemLinks()->Items(1)->Control());
  }
  TdxBarComboControl* ComboControl() const {
    return dynamic_cast<TdxBarComboControl*>(Bar->ItemLinks()->Items(2)->Control());
  }
  // A new edit, or a combo of three lines, at the toolbar's end; its control.
  TdxBarCustomEditControl* AddFieldItem(bool ACombo, TdxBarWindowItem*& AItem) {
    const int links = Bar->ItemLinks()->Count();
    if (ACombo) {
      auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
      for (const wchar_t* line : {L"橡木", L"胡桃木", L"松木"}) combo->Items()->Add(line);
      AItem = combo;
    } else {
      AItem = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
    }
    Bar->ItemLinks()->Add(AItem);
    PumpQueuedMessages();
    return dynamic_cast<TdxBarCustomEditControl*>(Bar->ItemLinks()->Items(links)->Control());
  }
  TPoint PartCenter(TdxBarItemControl* AControl, int APart) const {
    const TRect r = AControl->Parts().at(APart);
    return AControl->Parent()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  void ClickField(TdxBarCustomEditControl* AControl) {
    Click(PartCenter(AControl, 0));
    ASSERT_TRUE(PumpMessagesUntil([AControl] { return AControl->Focused() && GetFocus() == AControl->Handle(); }));
  }
  // Text through the input path, one character after another.
  void Type(const std::wstring& AText, TdxBarWinControl* AControl) {
    EditTestSendInputs(UnicodeTextInputs(AText));
    const String typed = AText;
    ASSERT_TRUE(PumpMessagesUntil([&] { return AControl->Text().ends_with(typed); }));
  }
  // A key, then the marker F13: once the item has seen the marker, the key went through.
  void Press(WORD AKey) {
    const auto markers = std::count(Keys.Keys.begin(), Keys.Keys.end(), VK_F13);
    EditTestSendInputs({EditTestKey(AKey, false), EditTestKey(AKey, true), EditTestKey(VK_F13, false),
                        EditTestKey(VK_F13, true)});
    ASSERT_TRUE(PumpMessagesUntil([&] { return std::count(Keys.Keys.begin(), Keys.Keys.end(), VK_F13) > markers; }));
  }
  void Press(WORD AKey, const std::function<bool()>& ADone) {
    EditTestSendInputs({EditTestKey(AKey, false), EditTestKey(AKey, true)});
    ASSERT_TRUE(PumpMessagesUntil(ADone));
  }
  TdxBar* Bar = nullptr;
  TdxBarEdit* Edit = nullptr;
  TdxBarCombo* Combo = nullptr;
  TChangeCounter Changes, CurChanges;
  TEditKeyLog Keys;
  TdxBarWinControl* LastEditControl = nullptr;
  TdxBarManager* BarManager() const { return Manager; }
  HWND FormWindow() const { return Form->Handle(); }
};

}  // namespace

// The mouse passing over a field selects it, without giving it the focus;
// the next item the mouse reaches takes the selection, and leaving the bar
// leaves nothing selected.
TEST_F(TEditItemsBarTest, TheSelectionFollowsTheMouseOverAFieldItDoesNotFocus) {
  TdxBar* row = AddToolbar({L"甲"});
  row->ItemLinks()->Add(Edit);
  TdxBarButton* last = Manager->AddButton();
  last->SetCaption(L"乙");
  row->ItemLinks()->Add(last);
  PumpQueuedMessages();
  TdxBarControl* bar = ControlOf(row);
  ASSERT_NE(bar, nullptr);
  auto* edit = dynamic_cast<TdxBarEditControl*>(row->ItemLinks()->Items(1)->Control());
  auto* first = dynamic_cast<TdxBarItemControl*>(row->ItemLinks()->Items(0)->Control());
  auto* second = dynamic_cast<TdxBarItemControl*>(row->ItemLinks()->Items(2)->Control());
  ASSERT_TRUE(edit && first && second);
  const struct {
    const char* Where;
    TPoint At;
    TdxBarItemControl* Selected;
  } steps[] = {
      {"the first button", ScreenCenter(row, 0), first},
      {"the field", PartCenter(edit, 0), edit},
      {"the last button", ScreenCenter(row, 2), second},
      {"off the bar", Form->ClientToScreen(TPoint(Form->ClientWidth() / 2, Form->ClientHeight() - 20)), nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Where);
    RealMouseMoveTo(step.At);
    EXPECT_EQ(bar->SelectedControl(), step.Selected);
    EXPECT_FALSE(edit->Focused());
    EXPECT_NE(GetFocus(), edit->Handle());
  }
  EXPECT_FALSE(edit->IsActive());
}

TEST_F(TEditItemsBarTest, ClickedFieldGetsTheWindowAndEnterCommitsTheChineseTextTyped) {
  TdxBarEditControl* control = EditControl();
  ASSERT_NE(control, nullptr);
  HWND before = GetFocus();
  ClickField(control);
  HWND wnd = control->Handle();
  EXPECT_EQ(ControlOf(Bar)->WindowHandle(), GetParent(wnd));
  RECT r{};
  GetWindowRect(wnd, &r);
  MapWindowPoints(nullptr, GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(control->Parts()[0], TRect(r.left, r.top, r.right, r.bottom));
  Type(L"红橡木", control);
  // The whole text was selected by the click: typing replaced it. Nothing is committed yet.
  EXPECT_EQ(L"红橡木", control->Text());
  EXPECT_EQ(L"红橡木", Edit->CurText());
  EXPECT_EQ(L"初始", Edit->Text());
  EXPECT_GE(CurChanges.Count, 3);
  EXPECT_EQ(0, Changes.Count);
  Press(VK_RETURN, [&] { return !IsWindowVisible(wnd); });
  EXPECT_EQ(L"红橡木", Edit->Text());
  EXPECT_EQ(1, Changes.Count);
  control = EditControl();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->Focused());
  EXPECT_NE(wnd, GetFocus());
  EXPECT_EQ(before, GetFocus());
}

TEST_F(TEditItemsBarTest, EscGivesTheTextUpAndLeavingTheFocusSavesItOnlyWhenAsked) {
  const struct {
    const char* what;
    bool alwaysSave;
    bool byEscape;
    const wchar_t* expected;
  } cases[] = {{"Esc, saving asked", true, true, L"初始"},
               {"focus elsewhere, saving asked", true, false, L"五金"},
               {"focus elsewhere, no saving", false, false, L"初始"}};
  HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 200, 80, 20, Form->Handle(), nullptr,
                               nullptr, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Edit->SetText(L"初始");
    Manager->SetAlwaysSaveText(c.alwaysSave);
    TdxBarEditControl* control = EditControl();
    ClickField(control);
    HWND wnd = control->Handle();
    Type(L"五金", control);
    if (c.byEscape) {
      // Held while editing ends: the text is given up even though saving is asked for.
      EditTestSendInputs({EditTestKey(VK_ESCAPE, false)});
      ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindowVisible(wnd); }));
      EditTestSendInputs({EditTestKey(VK_ESCAPE, true)});
      PumpQueuedMessages();
    } else {
      SetFocus(other);
      ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindowVisible(wnd); }));
      // The focus stays where it went.
      PumpQueuedMessages();
      EXPECT_EQ(other, GetFocus());
    }
    EXPECT_EQ(String(c.expected), Edit->Text());
    EXPECT_FALSE(EditControl()->Focused());
  }
  DestroyWindow(other);
}

TEST_F(TEditItemsBarTest, TheButtonDropsTheListBelowTheFieldAndAClickOnALineChoosesIt) {
  TdxBarComboControl* control = ComboControl();
  ASSERT_NE(control, nullptr);
  const TPoint button = PartCenter(control, 3);
  MouseMoveTo(button);
  MouseDown(button);
  ASSERT_TRUE(control->DroppedDown());
  auto* list = Combo->ListBox();
  ASSERT_TRUE(list && list->HandleAllocated());
  HWND listWnd = list->WindowHandle();
  EXPECT_TRUE(IsWindowVisible(listWnd));
  RECT r{};
  GetWindowRect(listWnd, &r);
  const TRect item = control->Parent()->GetItemRect(control);
  const TPoint origin = control->Parent()->ClientToScreen(TPoint(item.Left + control->FieldOffset(), item.Bottom));
  EXPECT_EQ(origin.X, r.left);
  EXPECT_EQ(origin.Y, r.top);
  EXPECT_EQ(Combo->Items()->Count(), list->Items()->Count());
  // A release on the button of a list opened by that press leaves it open;
  // a press on the button of an open list closes it on the release, once.
  MouseUp(button);
  EXPECT_TRUE(IsWindowVisible(listWnd));
  MouseDown(button);
  EXPECT_TRUE(ComboControl()->DroppedDown());
  MouseUp(button);
  EXPECT_FALSE(ComboControl()->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(listWnd));
  MouseDown(button);
  MouseUp(button);
  ASSERT_TRUE(ComboControl()->DroppedDown());
  listWnd = list->WindowHandle();
  EXPECT_TRUE(IsWindowVisible(listWnd));
  const TRect line = list->ItemRect(2);
  const TPoint at = list->ClientToScreen(TPoint((line.Left + line.Right) / 2, (line.Top + line.Bottom) / 2));
  Click(at);
  EXPECT_EQ(2, Combo->ItemIndex());
  EXPECT_EQ(L"松木", Combo->Text());
  EXPECT_FALSE(IsWindowVisible(listWnd));
  EXPECT_FALSE(ComboControl()->DroppedDown());
}

// Stored sizes at the limit of their type still give a list that shows: its
// width and height are not carried past the largest value, which would turn
// them negative and leave nothing to see.
TEST_F(TEditItemsBarTest, AListOfTheLargestStoredSizesStillDropsDownToBeSeen) {
  const struct {
    const char* Name;
    int DropDownWidth;
    int ItemHeight;
    int DropDownCount;  // below the line count the list scrolls
  } cases[] = {
      {"the largest width", 2147483647, 0, 8},
      {"a width a scroll bar would carry past the largest", 2147483647 - 3, 0, 2},
      {"the largest line height", 0, 2147483647, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetDropDownWidth(c.DropDownWidth);
    Combo->SetItemHeight(c.ItemHeight);
    Combo->SetDropDownCount(c.DropDownCount);
    PumpQueuedMessages();
    TdxBarComboControl* control = ComboControl();
    ASSERT_NE(control, nullptr);
    const TPoint button = PartCenter(control, 3);
    MouseMoveTo(button);
    MouseDown(button);
    MouseUp(button);
    ASSERT_TRUE(ComboControl()->DroppedDown());
    auto* list = Combo->ListBox();
    ASSERT_TRUE(list && list->HandleAllocated());
    RECT r{};
    GetWindowRect(list->WindowHandle(), &r);
    EXPECT_TRUE(IsWindowVisible(list->WindowHandle()));
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_GT(r.bottom - r.top, 0);
    ComboControl()->SetDroppedDown(false);
    PumpQueuedMessages();
  }
}

namespace {

// Gives each line the height of the current rule and counts its calls.
struct TLineMeasurer : TObject {
  std::function<int(int)> Height;
  int Calls = 0;
  void Measure(TObject*, int AIndex, int& AHeight) {
    ++Calls;
    AHeight = Height(AIndex);
  }
};

}  // namespace

// The heights OnMeasureItem gives are the list's lines and, up to the
// drop-down count, its height; a list dropped again takes the heights the
// handler gives then. Each line is asked for once a drop-down.
TEST_F(TEditItemsBarTest, TheHeightsOnMeasureItemGivesAreTheLinesOfTheListDroppedDown) {
  TLineMeasurer measurer;
  Combo->OnMeasureItem = TdxBarMeasureItemEvent::Bind<&TLineMeasurer::Measure>(&measurer);
  Combo->SetDropDownCount(3);
  TdxBarComboControl* control = ComboControl();
  ASSERT_NE(control, nullptr);
  const TPoint button = PartCenter(control, 3);
  const struct {
    const char* what;
    std::function<int(int)> height;
  } rules[] = {
      {"growing", [](int i) { return 12 + 5 * i; }},
      {"even lines taller", [](int i) { return i % 2 ? 15 : 27; }},
  };
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.what);
    measurer.Height = rule.height;
    measurer.Calls = 0;
    MouseMoveTo(button);
    MouseDown(button);
    MouseUp(button);
    ASSERT_TRUE(control->DroppedDown());
    HWND list = Combo->ListBox()->WindowHandle();
    EXPECT_EQ(Combo->Items()->Count(), measurer.Calls);
    int shown = 4;
    for (int i = 0; i < Combo->Items()->Count(); ++i) {
      EXPECT_EQ(rule.height(i), SendMessageW(list, LB_GETITEMHEIGHT, i, 0)) << "line " << i;
      if (i < Combo->DropDownCount()) shown += rule.height(i);
    }
    RECT r{};
    GetWindowRect(list, &r);
    EXPECT_EQ(shown, r.bottom - r.top);
    MouseDown(button);
    MouseUp(button);
    ASSERT_FALSE(control->DroppedDown());
  }
}

TEST_F(TEditItemsBarTest, ComboKeysStepTheLinesOpenTheListAndEnterCommitsTheLineShown) {
  Combo->SetItemIndex(1);
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  EXPECT_EQ(1, control->LocalItemIndex());
  const struct {
    WORD key;
    int expected;
  } steps[] = {{VK_UP, 0}, {VK_UP, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 3}};
  for (const auto& s : steps) {
    Press(s.key);
    EXPECT_EQ(s.expected, control->LocalItemIndex());
    EXPECT_EQ(Combo->Items()->Get(s.expected), control->Text());
  }
  EXPECT_EQ(1, Combo->ItemIndex());
  // F4 opens and closes; Alt+Down opens.
  Press(VK_F4, [&] { return control->DroppedDown(); });
  Press(VK_F4, [&] { return !control->DroppedDown(); });
  EditTestSendInputs({EditTestKey(VK_MENU, false), EditTestKey(VK_DOWN, false), EditTestKey(VK_DOWN, true),
                      EditTestKey(VK_MENU, true)});
  ASSERT_TRUE(PumpMessagesUntil([&] { return control->DroppedDown(); }));
  EXPECT_TRUE(control->Focused());
  Press(VK_F4, [&] { return !control->DroppedDown(); });
  Press(VK_RETURN, [&] { return Combo->ItemIndex() == 3; });
  EXPECT_EQ(L"樱桃木", Combo->Text());
}

// Read-only keeps a combo's list from opening, not from closing: a list left
// open when the item turns read-only closes as any other, goes back to no
// parent, and the form goes without the toolbar taking the list along.
TEST_F(TEditItemsBarTest, AComboTurnedReadOnlyWithItsListOpenStillClosesIt) {
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  Press(VK_F4, [&] { return control->DroppedDown(); });
  TControl* list = Combo->ListBox();
  ASSERT_NE(list->Parent(), nullptr);
  Combo->SetReadOnly(true);
  Press(VK_F4, [&] { return !control->DroppedDown(); });
  EXPECT_FALSE(IsWindowVisible(Combo->ListBox()->WindowHandle()));
  EXPECT_EQ(list->Parent(), nullptr);
  Press(VK_F4);
  EXPECT_FALSE(control->DroppedDown()) << "a read-only combo opened its list";

  Combo->SetReadOnly(false);
  Press(VK_F4, [&] { return control->DroppedDown(); });
  Combo->SetReadOnly(true);
  TFreedMemoryKept kept;
  TObject::Free(Form);
  Form = nullptr;
  PumpQueuedMessages();
}

namespace {

// Frees the item whose handler it is bound to, once.
struct TEditItemFreer : TObject {
  TObject* Target = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    ++Calls;
    TObject* target = Target;
    Target = nullptr;
    TObject::Free(target);
  }
  TNotifyEvent Event() { return TNotifyEvent::Bind<&TEditItemFreer::Free>(this); }
};

// Counts the access violations raised meanwhile, also those a handler
// further up swallowed.
struct TEditItemFaults {
  static inline LONG Count = 0;
  PVOID Handler = AddVectoredExceptionHandler(1, &Counted);
  TEditItemFaults() { Count = 0; }
  ~TEditItemFaults() { RemoveVectoredExceptionHandler(Handler); }
  static LONG WINAPI Counted(EXCEPTION_POINTERS* AInfo) {
    if (AInfo->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&Count);
    return EXCEPTION_CONTINUE_SEARCH;
  }
};

}  // namespace

// A handler of the item frees it, on the way the user or the code went: the
// combo's list opened or closed by F4, a line chosen from code or by Down and
// Enter, an edit's text set from code or typed and committed. Nothing of the
// item, its control or its list is touched afterwards, and the bar goes on.
TEST_F(TEditItemsBarTest, AHandlerThatFreesItsItemEndsTheWorkOfTheItemAndItsControl) {
  enum TKind { kCombo, kEdit };
  const struct {
    const char* what;
    TKind kind;
    TNotifyEvent TCustomdxBarCombo::*comboEvent;
    std::function<void(TEditItemsBarTest&, TdxBarWindowItem*, const TEditItemFreer&)> drive;
  } cases[] = {
      {"OnDropDown, F4 opens", kCombo, &TCustomdxBarCombo::OnDropDown,
       [](TEditItemsBarTest& t, TdxBarWindowItem*, const TEditItemFreer& f) {
         t.Press(VK_F4, [&] { return f.Calls > 0; });
       }},
      {"OnCloseUp, F4 closes", kCombo, &TCustomdxBarCombo::OnCloseUp,
       [](TEditItemsBarTest& t, TdxBarWindowItem*, const TEditItemFreer& f) {
         t.Press(VK_F4, [&] { return f.Calls > 0; });
       }},
      {"OnChange, a line chosen from code", kCombo, &TdxBarWindowItem::OnChange,
       [](TEditItemsBarTest&, TdxBarWindowItem* AItem, const TEditItemFreer&) {
         static_cast<TdxBarCombo*>(AItem)->SetItemIndex(2);
       }},
      {"OnChange, Down and Enter", kCombo, &TdxBarWindowItem::OnChange,
       [](TEditItemsBarTest&, TdxBarWindowItem*, const TEditItemFreer& f) {
         EditTestSendInputs({EditTestKey(VK_DOWN, false), EditTestKey(VK_DOWN, true), EditTestKey(VK_RETURN, false),
                             EditTestKey(VK_RETURN, true)});
         ASSERT_TRUE(PumpMessagesUntil([&] { return f.Calls > 0; }));
       }},
      {"OnChange, the text set from code", kEdit, nullptr,
       [](TEditItemsBarTest&, TdxBarWindowItem* AItem, const TEditItemFreer&) { AItem->SetText(L"五金件"); }},
      {"OnChange, a text typed and committed", kEdit, nullptr,
       [](TEditItemsBarTest& t, TdxBarWindowItem*, const TEditItemFreer& f) {
         t.Type(L"抽屉", t.LastEditControl);
         t.Press(VK_RETURN, [&] { return f.Calls > 0; });
       }},
      {"OnChange, a combo left with its text saved", kCombo, &TdxBarWindowItem::OnChange,
       [](TEditItemsBarTest& t, TdxBarWindowItem*, const TEditItemFreer& f) {
         t.BarManager()->SetAlwaysSaveText(true);
         t.Type(L"榆木", t.LastEditControl);
         ::SetFocus(t.FormWindow());
         ASSERT_TRUE(PumpMessagesUntil([&] { return f.Calls > 0; }));
         t.BarManager()->SetAlwaysSaveText(false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int links = Bar->ItemLinks()->Count();
    TdxBarWindowItem* item = nullptr;
    TdxBarCustomEditControl* control = AddFieldItem(c.kind == kCombo, item);
    ASSERT_NE(control, nullptr);
    LastEditControl = dynamic_cast<TdxBarWinControl*>(control);
    const bool opensList = c.comboEvent == &TCustomdxBarCombo::OnCloseUp;
    const bool needsFocus = std::string(c.what).find("code") == std::string::npos;
    if (needsFocus) ClickField(control);
    if (opensList) Press(VK_F4, [&] { return static_cast<TdxBarComboControl*>(control)->DroppedDown(); });
    TEditItemFreer freer;
    freer.Target = item;
    if (c.comboEvent && c.comboEvent != &TdxBarWindowItem::OnChange)
      static_cast<TCustomdxBarCombo*>(item)->*c.comboEvent = freer.Event();
    else
      item->OnChange = freer.Event();
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      c.drive(*this, item, freer);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(TEditItemFaults::Count, 0);
    EXPECT_EQ(Bar->ItemLinks()->Count(), links);
    EXPECT_EQ(GetCapture(), nullptr);
  }
  // The bar still works: its own combo opens its list.
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  Press(VK_F4, [&] { return control->DroppedDown(); });
  Press(VK_F4, [&] { return !control->DroppedDown(); });
}

// A character typed into a field, or a line stepped to by the wheel, runs
// the item's OnCurChange, which frees the item: the edit window goes from
// inside its own key message, and nothing of the item, its control or its
// window is touched afterwards; the bar goes on.
TEST_F(TEditItemsBarTest, AnOnCurChangeThatFreesItsItemAsTheUserTypesOrWheelsEndsThere) {
  enum TWay { kTyped, kWheel };
  const struct {
    const char* what;
    bool combo;
    TWay way;
  } cases[] = {
      {"edit, a character typed", false, kTyped},
      {"combo, a character typed", true, kTyped},
      {"combo, the wheel steps the line", true, kWheel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int links = Bar->ItemLinks()->Count();
    TdxBarWindowItem* item = nullptr;
    TdxBarCustomEditControl* control = AddFieldItem(c.combo, item);
    ASSERT_NE(control, nullptr);
    ClickField(control);
    TEditItemFreer freer;
    freer.Target = item;
    item->OnCurChange = freer.Event();
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      if (c.way == kTyped) {
        EditTestSendInputs(UnicodeTextInputs(L"柜"));
      } else {
        INPUT wheel{};
        wheel.type = INPUT_MOUSE;
        wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
        wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
        SendInput(1, &wheel, sizeof(wheel));
      }
      ASSERT_TRUE(PumpMessagesUntil([&] { return freer.Calls > 0; }));
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(TEditItemFaults::Count, 0);
    EXPECT_EQ(Bar->ItemLinks()->Count(), links);
  }
  // The bar still works: its own edit takes a typed text.
  TdxBarEditControl* edit = EditControl();
  ClickField(edit);
  Type(L"抽屉", edit);
}

// The keyboard moves from a field to its neighbour: leaving the field runs
// the item's OnExit, which frees the item (at the first leave, or at the
// second after the field was left once by Enter); the bar makes its controls
// anew. The move goes on to the neighbour's new control, nothing freed is
// touched.
TEST_F(TEditItemsBarTest, AnOnExitThatFreesItsItemAsTabLeavesTheFieldSelectsTheNeighbour) {
  struct TFreeAt : TObject {
    TObject* Target = nullptr;
    int Calls = 0;
    int At = 1;
    void Exit(TObject*) {
      if (++Calls == At) TObject::Free(std::exchange(Target, nullptr));
    }
  };
  const struct {
    const char* what;
    bool shift;
    bool enterFirst;   // Enter leaves the field once, a click enters it again
  } cases[] = {
      {"Tab", false, false},
      {"Shift+Tab", true, false},
      {"Enter, a click again, Tab", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int at = Bar->ItemLinks()->Count();
    auto* item = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
    Bar->ItemLinks()->Add(item);
    auto* after = static_cast<TdxBarButton*>(Manager->AddItem(TdxBarButton::StaticClass()));
    after->SetCaption(L"下一步");
    TdxBarItemLink* before = Bar->ItemLinks()->Items(at - 1);
    TdxBarItemLink* next = Bar->ItemLinks()->Add(after);
    PumpQueuedMessages();
    auto* control = dynamic_cast<TdxBarCustomEditControl*>(Bar->ItemLinks()->Items(at)->Control());
    ASSERT_NE(control, nullptr);
    TFreeAt freer;
    freer.Target = item;
    freer.At = c.enterFirst ? 2 : 1;
    item->OnExit = TNotifyEvent::Bind<&TFreeAt::Exit>(&freer);
    ClickField(control);
    if (c.enterFirst) {
      Press(VK_RETURN, [&] { return freer.Calls == 1; });
      ClickField(control);
    }
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      std::vector<INPUT> keys;
      if (c.shift) keys.push_back(EditTestKey(VK_SHIFT, false));
      keys.push_back(EditTestKey(VK_TAB, false));
      keys.push_back(EditTestKey(VK_TAB, true));
      if (c.shift) keys.push_back(EditTestKey(VK_SHIFT, true));
      EditTestSendInputs(keys);
      ASSERT_TRUE(PumpMessagesUntil([&] { return freer.Calls == freer.At; }));
      PumpQueuedMessages();
    }
    EXPECT_EQ(TEditItemFaults::Count, 0);
    EXPECT_EQ(Bar->ItemLinks()->Count(), at + 1);
    TdxBarItemLink* neighbour = c.shift ? before : next;
    EXPECT_EQ(ControlOf(Bar)->SelectedLink(), neighbour);
    EXPECT_NE(neighbour->Control(), nullptr);
    // Leave the bar for the next case.
    EditTestSendInputs({EditTestKey(VK_ESCAPE, false), EditTestKey(VK_ESCAPE, true)});
    PumpQueuedMessages();
    ::SetFocus(Form->Handle());
    PumpQueuedMessages();
  }
}

// The manager's image options copied from another manager's while a toolbar's
// field has the focus: large icons lay the toolbars out anew, the field's
// control going runs the item's OnExit, whose handler frees the form. The
// copy ends there.
TEST_F(TEditItemsBarTest, ImageOptionsCopiedWhileAFieldsOnExitFreesTheFormEndThere) {
  struct TFormFreer : TObject {
    TBarWindowForm** Form = nullptr;
    int Calls = 0;
    void Exit(TObject*) {
      ++Calls;
      TObject::Free(std::exchange(*Form, nullptr));
    }
  } freer;
  freer.Form = &Form;
  TObjectPtr<TBarWindowForm> other(Make<TBarWindowForm>(nullptr));
  auto* otherManager = Make<TdxBarManager>(other.get());
  otherManager->SetLargeIcons(true);
  PumpQueuedMessages();
  Edit->OnExit = TNotifyEvent::Bind<&TFormFreer::Exit>(&freer);
  ClickField(EditControl());
  {
    TFreedMemoryKept kept;
    Manager->ImageOptions()->Assign(otherManager->ImageOptions());
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(Form, nullptr);
}

// A link of the toolbar changed from code while the toolbar's field has the
// focus: the toolbar lays its controls out anew, the field's control going
// runs the item's OnExit, whose handler frees the form. The change ends there
// and touches nothing that went.
TEST_F(TEditItemsBarTest, ALinkChangedWhileAFieldsOnExitFreesTheFormEndsThere) {
  struct TFormFreer : TObject {
    TBarWindowForm** Form = nullptr;
    int Calls = 0;
    void Exit(TObject*) {
      ++Calls;
      TObject::Free(std::exchange(*Form, nullptr));
    }
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"links moved", [this] { Bar->ItemLinks()->Move(1, 0); }},
      {"begins a group", [this] { Bar->ItemLinks()->Items(1)->SetBeginGroup(true); }},
      {"user settings", [this] { Bar->ItemLinks()->Items(1)->SetUserDefine({udWidth}); }},
      {"user width", [this] { Bar->ItemLinks()->Items(1)->SetUserWidth(300); }},
      {"user caption", [this] { Bar->ItemLinks()->Items(1)->SetUserCaption(L"很长很长的标题很长很长的标题"); }},
      {"hidden", [this] { Bar->ItemLinks()->Items(0)->SetVisible(false); }},
      // The field's own link: its control goes first of all.
      {"the field's link given another item", [this] { Bar->ItemLinks()->Items(1)->SetItem(Combo); }},
      {"the field's link emptied", [this] { Bar->ItemLinks()->Items(1)->SetItem(nullptr); }},
      {"the field's link freed", [this] { TObject::Free(Bar->ItemLinks()->Items(1)); }},
      {"the field's link moved to another toolbar",
       [this] { Bar->ItemLinks()->Items(1)->SetCollection(Manager->AddToolBar()->ItemLinks()); }},
  };
  // Each case has a form of its own.
  TearDown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TNamedCase named(c.what);
    SetUp();
    TFormFreer freer;
    freer.Form = &Form;
    Edit->OnExit = TNotifyEvent::Bind<&TFormFreer::Exit>(&freer);
    ClickField(EditControl());
    {
      TFreedMemoryKept kept;
      c.change();
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(Form, nullptr);
    TearDown();
  }
  SetUp();
}

// The pointer passing over a floating toolbar's caption button while the
// toolbar's field is being edited makes the button hot and leaves the field
// as it is: the editing goes on, and the item's OnExit does not run (a
// handler that frees the form there would free it under the pointer's move).
TEST_F(TEditItemsBarTest, ACaptionButtonGoingHotLeavesTheFieldBeingEdited) {
  struct TExits : TObject {
    int Calls = 0;
    void Exit(TObject*) { ++Calls; }
  } exits;
  Manager->SetHideFloatingBarsWhenInactive(false);
  Manager->SetStyle(bmsFlat);
  Bar->SetDockingStyle(dsNone);
  Bar->SetFloatLeft(300);
  Bar->SetFloatTop(300);
  TdxBarCaptionButton* button = Bar->CaptionButtons()->Add();
  PumpQueuedMessages();
  Edit->OnExit = TNotifyEvent::Bind<&TExits::Exit>(&exits);
  ClickField(EditControl());
  TdxBarControl* control = ControlOf(Bar);
  ASSERT_FALSE(button->Rect().IsEmpty());
  const TRect window = dxBarGetWindowRect(control->WindowHandle());
  const TRect r = button->Rect();
  const TPoint at(window.Left + (r.Left + r.Right) / 2, window.Top + (r.Top + r.Bottom) / 2);
  {
    TFreedMemoryKept kept;
    RealMouseMoveTo(at);
    PumpQueuedMessages();
    RealMouseMoveTo(TPoint(at.X + 1, at.Y));
    PumpQueuedMessages();
  }
  EXPECT_EQ(TdxBarCaptionButton::StateHot, button->State());
  EXPECT_EQ(0, exits.Calls);
  ASSERT_NE(EditControl(), nullptr);
  EXPECT_TRUE(EditControl()->Focused());
  Edit->OnExit = nullptr;
}

TEST_F(TEditItemsBarTest, TypingInTheComboMatchesALineAndTheOpenListFollows) {
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  Press(VK_F4, [&] { return control->DroppedDown(); });
  Type(L"胡", control);
  EXPECT_EQ(1, control->LocalItemIndex());
  EXPECT_EQ(-1, Combo->ListBox()->ItemIndex());
  Type(L"桃木", control);
  EXPECT_EQ(1, Combo->ListBox()->ItemIndex());
  EXPECT_EQ(-1, Combo->ItemIndex());
  // Characters that share their codes with the list's paging keys are text.
  Type(L"(&\"!", control);
  EXPECT_EQ(L"胡桃木(&\"!", control->Text());
  EXPECT_TRUE(control->DroppedDown());
}

TEST_F(TEditItemsBarTest, TheWindowStandsOverTheFieldAndHidesWithTheBarDockedAndFloating) {
  for (TdxBarDockingStyle style : {dsTop, dsNone}) {
    SCOPED_TRACE(static_cast<int>(style));
    Bar->SetDockingStyle(style);
    Bar->SetVisible(true);
    PumpQueuedMessages();
    TdxBarEditControl* control = EditControl();
    ASSERT_NE(control, nullptr);
    ClickField(control);
    HWND wnd = control->Handle();
    HWND barWnd = ControlOf(Bar)->WindowHandle();
    EXPECT_EQ(barWnd, GetParent(wnd));
    RECT window{}, field{};
    GetWindowRect(wnd, &window);
    const TRect part = control->Parts()[0];
    field = RECT{part.Left, part.Top, part.Right, part.Bottom};
    MapWindowPoints(barWnd, nullptr, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.left, window.left);
    EXPECT_EQ(field.top, window.top);
    EXPECT_EQ(field.right, window.right);
    Bar->SetVisible(false);
    PumpQueuedMessages();
    EXPECT_FALSE(IsWindow(wnd) && IsWindowVisible(wnd));
  }
}

TEST_F(TEditItemsBarTest, LayoutKeepsTheFieldAtLeastTwentyPixelsAndTheCaptionDoesNotStartEditing) {
  Edit->SetShowCaption(true);
  Edit->SetCaption(L"订单号");
  PumpQueuedMessages();
  TdxBarEditControl* control = EditControl();
  ASSERT_NE(control, nullptr);
  TRect field;
  control->GetFieldRect(field);
  EXPECT_EQ(control->ItemBounds().Right, field.Right);
  EXPECT_EQ(Edit->Width(), field.Width());
  EXPECT_GT(control->FieldOffset(), 0);
  EXPECT_EQ(control->FieldOffset(), field.Left - control->ItemBounds().Left);
  EXPECT_EQ(control->FieldOffset() + 20, control->MinimalWidth());
  // Dragging the right edge past the caption stops at the smallest field.
  const TRect bounds = control->ItemBounds();
  control->BeginSizing(TPoint(bounds.Right - 2, bounds.Top + 2));
  control->TrackSizing(TPoint(bounds.Left - 40, bounds.Top + 2));
  EXPECT_EQ(control->MinimalWidth(), control->SizingEditWidth());
  control->EndSizing(true);
  EXPECT_EQ(20, Bar->ItemLinks()->Items(1)->UserWidth());
  PumpQueuedMessages();
  control = EditControl();
  ASSERT_NE(control, nullptr);
  // A click on the caption does not focus the edit; one on the field does.
  Click(PartCenter(control, 2));
  EXPECT_FALSE(EditControl()->Focused());
  ClickField(EditControl());
}

// An edit that shows its icon before the field keeps a field of at least
// twenty pixels when its edge is dragged past the caption: the icon is no
// part of the field, and a stored width below it (or below zero) would be
// the field's width in the stream.
TEST_F(TEditItemsBarTest, ResizingAnEditThatShowsItsIconKeepsTheFieldAtLeastTwentyPixels) {
  auto* images = Make<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  auto image = MakeOwned<TBitmap>();
  image->SetSize(16, 16);
  images->AddMasked(image.get(), clNone);
  Manager->ImageOptions()->SetImages(images);
  Manager->SetStyle(bmsOffice11);
  Edit->SetImageIndex(0);
  Edit->SetShowCaption(true);
  Edit->SetCaption(L"订单号");
  PumpQueuedMessages();
  for (bool rightEdge : {true, false}) {
    SCOPED_TRACE(rightEdge ? "right edge" : "left edge");
    TdxBarEditControl* control = EditControl();
    ASSERT_NE(control, nullptr);
    ASSERT_FALSE(control->Parts().at(1).IsEmpty());
    const TRect bounds = control->ItemBounds();
    control->BeginSizing(TPoint(rightEdge ? bounds.Right - 2 : bounds.Left + 2, bounds.Top + 2));
    control->TrackSizing(TPoint(rightEdge ? bounds.Left - 40 : bounds.Right + 40, bounds.Top + 2));
    EXPECT_EQ(control->FieldOffset() + 20, control->SizingEditWidth());
    control->EndSizing(true);
    EXPECT_EQ(20, Bar->ItemLinks()->Items(1)->UserWidth());
    Bar->ItemLinks()->Items(1)->SetUserWidth(100);
    PumpQueuedMessages();
  }
}

// An edit of the largest width, set on the item or on its link, keeps that
// width and is shown as wide as a window can be, its caption before the
// field: not at its smallest, and no edge past the end of the numbers.
TEST_F(TEditItemsBarTest, AnEditOfTheLargestWidthIsShownAsWideAsAWindowCanBe) {
  struct Case {
    const char* Name;
    bool OnLink;
    bool Caption;
    int Width;
  };
  const Case cases[] = {
      {"item, no caption", false, false, INT_MAX},
      {"item, caption", false, true, INT_MAX},
      {"item, caption, just below the largest", false, true, INT_MAX - 10},
      {"link, caption", true, true, INT_MAX},
  };
  // Alone on its bar, so that no neighbour pushes it out of the row.
  TdxBar* wide = AddToolbar({});
  TdxBarItemLink* link = wide->ItemLinks()->Add(Edit);
  Edit->SetCaption(L"订单号");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetShowCaption(c.Caption);
    if (c.OnLink)
      link->SetUserWidth(c.Width);
    else
      Edit->SetWidth(c.Width);
    PumpQueuedMessages();
    EXPECT_EQ(c.Width, c.OnLink ? link->Width() : Edit->Width());
    auto* control = dynamic_cast<TdxBarEditControl*>(link->Control());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(dxBarMaxWindowExtent, control->Width());
    const TRect bounds = control->ItemBounds();
    EXPECT_EQ(dxBarMaxWindowExtent, bounds.Right - bounds.Left);
    TRect field;
    control->GetFieldRect(field);
    EXPECT_EQ(bounds.Right, field.Right);
    EXPECT_EQ(bounds.Left + control->FieldOffset(), field.Left);
    EXPECT_EQ(c.Caption, control->FieldOffset() > 0);
    Edit->SetWidth(100);  // the link's own width comes last: it stays
  }
  // Made narrow again, it is back on the bar and a click puts the edit window on it.
  link->SetUserDefine(link->UserDefine() - udWidth);
  Edit->SetWidth(100);
  PumpQueuedMessages();
  auto* narrow = dynamic_cast<TdxBarEditControl*>(link->Control());
  ASSERT_NE(narrow, nullptr);
  TRect field;
  narrow->GetFieldRect(field);
  EXPECT_EQ(field.Width(), 100);
  ClickField(narrow);
}

TEST_F(TEditItemsBarTest, AnUnfocusedFieldIsPaintedByThePainterWithTheItemsText) {
  TdxBarEditControl* control = EditControl();
  ASSERT_NE(control, nullptr);
  const TRect bounds = control->ItemBounds();
  const TRect field = control->Parts()[0];
  auto paint = [&](const String& AText) {
    Edit->SetText(AText);
    TPaintDib dib(bounds.Right + 4, bounds.Bottom + 4);
    control->Paint(dib.Canvas(), bounds, ptHorz);
    int dark = 0;
    for (int y = field.Top; y < field.Bottom; ++y)
      for (int x = field.Left; x < field.Right; ++x)
        if (GetRValue(dib.At(x, y)) < 100) ++dark;
    return std::pair<int, COLORREF>(dark, dib.At(field.Right - 2, field.Top + 1));
  };
  const auto empty = paint(L"");
  EXPECT_EQ(0, empty.first);
  EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(clWindow)), empty.second);
  EXPECT_GT(paint(L"板材规格").first, 10);
}

TEST_F(TEditItemsBarTest, TheItemFocusesItsControlAndEditsItsTextUncommitted) {
  Edit->SetFocus(true);
  TdxBarEditControl* control = EditControl();
  ASSERT_TRUE(PumpMessagesUntil([&] { return control->Focused() && GetFocus() == control->Handle(); }));
  EXPECT_EQ(Bar->ItemLinks()->Items(1), Edit->FocusedItemLink());
  Edit->SetCurText(L"三聚氰胺板");
  EXPECT_EQ(L"三聚氰胺板", control->Text());
  EXPECT_EQ(L"三聚氰胺板", Edit->CurText());
  EXPECT_EQ(L"初始", Edit->Text());
  // The list combo's current index is the focused control's line.
  Combo->SetItemIndex(0);
  Combo->SetFocus(true);
  TdxBarComboControl* combo = ComboControl();
  ASSERT_TRUE(PumpMessagesUntil([&] { return combo->Focused(); }));
  Combo->SetCurItemIndex(2);
  EXPECT_EQ(2, Combo->CurItemIndex());
  EXPECT_EQ(L"松木", combo->Text());
  EXPECT_EQ(0, Combo->ItemIndex());
}

TEST_F(TEditItemsBarTest, TheBarAnswersTheEditWindowsColoursFromTheEditStyle) {
  auto style = MakeOwned<TcxStyle>(nullptr);
  style->SetColor(static_cast<TColor>(RGB(0x20, 0x40, 0x60)));
  style->SetTextColor(static_cast<TColor>(RGB(0xC0, 0x10, 0x10)));
  style->SetAssignedValues({svColor, svTextColor});
  Edit->SetStyleEdit(style.get());
  TdxBarEditControl* control = EditControl();
  ASSERT_NE(control, nullptr);
  ClickField(control);
  const HWND bar = ControlOf(Bar)->WindowHandle();
  HDC DC = CreateCompatibleDC(nullptr);
  const LRESULT brush = SendMessageW(bar, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(control->Handle()));
  EXPECT_EQ(RGB(0x20, 0x40, 0x60), GetBkColor(DC));
  EXPECT_EQ(RGB(0xC0, 0x10, 0x10), GetTextColor(DC));
  LOGBRUSH lb{};
  ASSERT_NE(0, GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof lb, &lb));
  EXPECT_EQ(RGB(0x20, 0x40, 0x60), lb.lbColor);
  // A window that is none of the bar's edits gets the default answer.
  SetBkColor(DC, RGB(1, 2, 3));
  SendMessageW(bar, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(bar));
  EXPECT_NE(RGB(0x20, 0x40, 0x60), GetBkColor(DC));
  DeleteDC(DC);
  Edit->SetStyleEdit(nullptr);
}

// A combo's list is open when code takes its toolbar, its link or the whole
// form away: the control closes the list as it goes, and the application's
// OnCloseUp frees the form. Freed again while it goes itself, the form goes
// once; freed while only the toolbar or the link goes, it goes once that has
// gone, and nothing freed is read or written meanwhile.
TEST_F(TEditItemsBarTest, AnOnCloseUpThatFreesTheFormAsTheOpenCombosControlGoesFreesItOnce) {
  enum TGoing { gToolbar, gLink, gForm };
  const struct {
    const char* what;
    TGoing going;
  } cases[] = {{"the toolbar going", gToolbar}, {"the link going", gLink}, {"the form going", gForm}};
  struct TFormFreer : TObject {
    TBarWindowForm** Form = nullptr;
    int Calls = 0;
    void CloseUp(TObject*) {
      if (++Calls == 1) TObject::Free(*Form);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Form) SetUp();
    TdxBarComboControl* control = ComboControl();
    ClickField(control);
    Press(VK_F4, [&] { return control->DroppedDown(); });
    TFormFreer freer;
    freer.Form = &Form;
    Combo->OnCloseUp = TNotifyEvent::Bind<&TFormFreer::CloseUp>(&freer);
    TObject* going = c.going == gToolbar ? static_cast<TObject*>(Bar)
                     : c.going == gLink  ? static_cast<TObject*>(Bar->ItemLinks()->Items(2))
                                         : static_cast<TObject*>(Form);
    TObjectWatch formAlive(Form);
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      TObject::Free(going);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(formAlive.Alive());
    EXPECT_EQ(TEditItemFaults::Count, 0);
    Form = nullptr;
  }
}

namespace {
// An OnDrawItem whose first call frees the target.
struct TDrawFreer : TObject {
  TObject* Target = nullptr;
  int Calls = 0;
  void Draw(TObject*, int, const TRect&, TOwnerDrawState) {
    if (++Calls == 1) TObject::Free(Target);
  }
};
}  // namespace

// The combo's own drawing of its field frees, as the bar paints it, the combo,
// its link, its toolbar or the form: the picture under way finishes with what it
// draws whole, what was freed goes once the paint has ended, and nothing freed
// is read or written meanwhile.
TEST_F(TEditItemsBarTest, AnOnDrawItemThatFreesWhatItsFieldIsDrawnOnEndsThePaintCleanly) {
  enum TGoing { gCombo, gLink, gToolbar, gForm };
  const struct {
    const char* what;
    TGoing going;
  } cases[] = {{"the combo", gCombo}, {"its link", gLink}, {"its toolbar", gToolbar}, {"the form", gForm}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Form) SetUp();
    ASSERT_NE(ComboControl(), nullptr);
    TDrawFreer freer;
    freer.Target = c.going == gCombo    ? static_cast<TObject*>(Combo)
                   : c.going == gLink   ? static_cast<TObject*>(Bar->ItemLinks()->Items(2))
                   : c.going == gToolbar ? static_cast<TObject*>(Bar)
                                         : static_cast<TObject*>(Form);
    TObjectWatch target(freer.Target);
    Combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TDrawFreer::Draw>(&freer);
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      // The line shown changes: the field is drawn again through the bar's paint.
      Combo->SetItemIndex(1);
      ASSERT_TRUE(PumpMessagesUntil([&] { return freer.Calls > 0; }));
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(target.Alive());
    EXPECT_EQ(TEditItemFaults::Count, 0);
    // Each case starts from a whole bar.
    if (c.going != gForm) TearDown();
    Form = nullptr;
  }
}

// The menus' mouse and focus checks ask whether a window belongs to the open
// combo, from inside the bars' hooks: the answer comes from the list the combo
// dropped down, never from the item's OnGetDropDownWindow, which may free the
// item or the form. A click on a line of the open list asks the handler once,
// as the list closes; a handler that frees on that later call ends the close
// cleanly.
TEST_F(TEditItemsBarTest, TheMenusChecksOfAnOpenComboDoNotAskItsOnGetDropDownWindow) {
  struct TWindowAsker : TObject {
    int Calls = 0;
    int FreeAt = 0;
    std::function<void()> Frees;
    void Get(TObject*, HWND&) {
      if (++Calls == FreeAt && Frees) Frees();
    }
  };
  enum TFrees { kNothing, kTheCombo, kTheForm };
  const char* names[] = {"the handler frees nothing", "the handler frees the combo", "the handler frees the form"};
  for (TFrees frees : {kNothing, kTheCombo, kTheForm}) {
    SCOPED_TRACE(names[frees]);
    if (frees != kNothing) {
      TearDown();
      SetUp();
    }
    TWindowAsker asker;
    TChangeCounter chosen;
    Combo->OnGetDropDownWindow = TdxBarGetDropDownWindowEvent::Bind<&TWindowAsker::Get>(&asker);
    Combo->OnChange = chosen.Event();
    TdxBarComboControl* control = ComboControl();
    ASSERT_NE(control, nullptr);
    const TPoint button = PartCenter(control, 3);
    // The mouse alone, with no marker key: a key to the open combo's field
    // asks the handler too, rightly, from outside the hooks.
    Gesture({{button}, {button, MOUSEEVENTF_LEFTDOWN}, {button, MOUSEEVENTF_LEFTUP}});
    ASSERT_TRUE(control->DroppedDown());
    auto* list = Combo->ListBox();
    ASSERT_TRUE(list && list->HandleAllocated() && IsWindowVisible(list->WindowHandle()));
    const TRect line = list->ItemRect(2);
    const TPoint at = list->ClientToScreen(TPoint((line.Left + line.Right) / 2, (line.Top + line.Bottom) / 2));
    const int asked = asker.Calls;
    asker.FreeAt = asked + 1;
    asker.Frees = [this, frees] {
      if (frees == kTheForm)
        TObject::Free(std::exchange(Form, nullptr));
      else if (frees == kTheCombo)
        TObject::Free(Combo);
    };
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      Gesture({{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}});
    }
    EXPECT_EQ(asker.Calls, asked + 1) << "asked other than by the close";
    EXPECT_EQ(TEditItemFaults::Count, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    if (frees == kNothing) {
      EXPECT_EQ(chosen.Count, 1) << "the click on the line did not reach the list";
      EXPECT_EQ(Combo->ItemIndex(), 2);
      EXPECT_FALSE(control->DroppedDown());
    }
  }
}

namespace {

// Makes one change from the combo's OnMeasureItem, as the second line is
// measured, and counts the lines asked for.
struct TMeasureItemChanger : TObject {
  std::function<void()> Change;
  int Calls = 0;
  void Measure(TObject*, int, int&) {
    if (++Calls == 2 && Change) Change();
  }
};

// The errors that reach the application's error reporting.
struct TComboReportedErrors : TObject {
  std::vector<String> Messages;
  void Report(TObject*, Exception& E) { Messages.push_back(E.Message); }
};

}  // namespace

// In the menu of a sub item on the toolbar, the combo's own drawing of its
// field, as the menu first paints, frees the toolbar that holds the sub item,
// or the sub item: the menu goes with what opened it, and its paint ends
// without an error reaching the application.
TEST_F(TEditItemsBarTest, AnOnDrawItemInASubMenuThatFreesWhatOpenedTheMenuEndsThePaintQuietly) {
  enum TGoing { gToolbar, gSubItem };
  const struct {
    const char* what;
    TGoing going;
  } cases[] = {{"the toolbar", gToolbar}, {"the sub item", gSubItem}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TearDown();
    SetUp();
    auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
    sub->SetCaption(L"工艺");
    sub->ItemLinks()->Add(Combo);
    Bar->ItemLinks()->Add(sub);
    PumpQueuedMessages();
    TdxBarItemLink* subLink = Bar->ItemLinks()->Items(Bar->ItemLinks()->Count() - 1);
    auto* window = dynamic_cast<TWinControl*>(Bar->Control());
    ASSERT_NE(window, nullptr);
    const TRect r = subLink->ItemRect();
    const TPoint at = window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    TDrawFreer freer;
    freer.Target = c.going == gToolbar ? static_cast<TObject*>(Bar) : static_cast<TObject*>(sub);
    TObjectWatch target(freer.Target);
    Combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TDrawFreer::Draw>(&freer);
    TComboReportedErrors errors;
    TScopedHook<TExceptionEvent> reporting(Application->OnException,
                                           TExceptionEvent::Bind<&TComboReportedErrors::Report>(&errors));
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      Click(at);
      ASSERT_TRUE(PumpMessagesUntil([&] { return freer.Calls > 0; }));
      PumpQueuedMessages();
    }
    EXPECT_GE(freer.Calls, 1);  // a free held to the paint's end may see one more drawing
    EXPECT_FALSE(target.Alive());
    EXPECT_EQ(errors.Messages, std::vector<String>{});
    EXPECT_EQ(TEditItemFaults::Count, 0);
    if (c.going == gToolbar) Bar = nullptr;
  }
}

// A list about to drop down, by a click on the arrow, F4 or Alt+Down: the
// combo's OnMeasureItem, asked for the second line, changes the toolbar the
// list is lent to, the manager's look, or the items on the toolbar, and the
// bar window or the combo's control is rebuilt or gone. The drop-down stops
// there: no error reaches the application, nothing freed is touched, no
// control stands dropped down and the list is out of every window. Put back
// as it was, the combo drops its list down as ever.
TEST_F(TEditItemsBarTest, AnOnMeasureItemThatRebuildsWhatTheListDropsFromEndsTheDropDown) {
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"re-docks the toolbar on the left", [this] { Bar->SetDockingStyle(dsLeft); }},
      {"floats the toolbar",
       [this] {
         Bar->SetFloatLeft(300);
         Bar->SetFloatTop(300);
         Bar->SetDockingStyle(dsNone);
       }},
      {"hides the toolbar", [this] { Bar->SetVisible(false); }},
      {"changes the manager's style",
       [this] { Manager->SetStyle(Manager->Style() == bmsFlat ? bmsOffice11 : bmsFlat); }},
      {"changes the look-and-feel",
       [this] {
         Manager->LookAndFeel()->SetKind(lfUltraFlat);
         Manager->SetStyle(bmsUseLookAndFeel);
       }},
      {"widens the combo", [this] { Combo->SetWidth(300); }},
      {"hides the combo", [this] { Combo->SetVisible(ivNever); }},
      {"hides the sub item", [this] { Bar->ItemLinks()->Items(3)->Item()->SetVisible(ivNever); }},
      {"clears the toolbar", [this] { Bar->ItemLinks()->Clear(); }},
  };
  enum TInput { kArrow, kF4, kAltDown };
  const char* inputNames[] = {"a click on the arrow", "F4", "Alt+Down"};
  auto comboControl = [this]() -> TdxBarComboControl* {
    for (int i = 0; i < Bar->ItemLinks()->Count(); ++i)
      if (Bar->ItemLinks()->Items(i)->Item() == Combo)
        return dynamic_cast<TdxBarComboControl*>(Bar->ItemLinks()->Items(i)->Control());
    return nullptr;
  };
  for (const auto& c : changes)
    for (TInput input : {kArrow, kF4, kAltDown}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(inputNames[input]);
      // The toolbar's old window, the old controls and their links are read
      // only once they went: whole pages of their own make that read fault.
      THeapGuard guard;
      TearDown();
      SetUp();
      auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      sub->SetCaption(L"工艺");
      Bar->ItemLinks()->Add(sub);
      PumpQueuedMessages();
      TMeasureItemChanger changer;
      changer.Change = c.change;
      Combo->OnMeasureItem = TdxBarMeasureItemEvent::Bind<&TMeasureItemChanger::Measure>(&changer);
      TComboReportedErrors errors;
      TScopedHook<TExceptionEvent> reporting(Application->OnException,
                                             TExceptionEvent::Bind<&TComboReportedErrors::Report>(&errors));
      TdxBarComboControl* control = comboControl();
      ASSERT_NE(control, nullptr);
      TEditItemFaults faults;
      if (input == kArrow) {
        const TPoint arrow = PartCenter(control, 3);
        MouseMoveTo(arrow);
        MouseDown(arrow);
        MouseUp(arrow);
      } else {
        ClickField(control);
        if (input == kF4)
          EditTestSendInputs({EditTestKey(VK_F4, false), EditTestKey(VK_F4, true)});
        else
          EditTestSendInputs({EditTestKey(VK_MENU, false), EditTestKey(VK_DOWN, false), EditTestKey(VK_DOWN, true),
                              EditTestKey(VK_MENU, true)});
        ASSERT_TRUE(PumpMessagesUntil([&] { return changer.Calls >= 2; }));
      }
      PumpQueuedMessages();
      // The list was measured up to the change, not a line further.
      EXPECT_EQ(changer.Calls, 2);
      EXPECT_TRUE(errors.Messages.empty()) << (errors.Messages.empty() ? String() : errors.Messages[0]);
      EXPECT_EQ(TEditItemFaults::Count, 0);
      EXPECT_EQ(Combo->ListBox()->Parent(), nullptr);
      EXPECT_EQ(Combo->ShownDropDownWindow(), nullptr);
      for (int i = 0; i < Combo->LinkCount(); ++i)
        if (auto* any = dynamic_cast<TCustomdxBarComboControl*>(Combo->LinkAt(i)->Control())) {
          EXPECT_FALSE(any->DroppedDown());
        }
      EXPECT_EQ(GetCapture(), nullptr);

      // As it was: the next click on the arrow drops the whole list down.
      changer.Change = nullptr;
      Bar->SetDockingStyle(dsTop);
      Bar->SetVisible(true);
      Combo->SetVisible(ivAlways);
      sub->SetVisible(ivAlways);
      if (!comboControl()) Bar->ItemLinks()->Add(Combo);
      PumpQueuedMessages();
      control = comboControl();
      ASSERT_NE(control, nullptr);
      const TPoint arrow = PartCenter(control, 3);
      changer.Calls = 0;
      MouseMoveTo(arrow);
      MouseDown(arrow);
      MouseUp(arrow);
      ASSERT_TRUE(control->DroppedDown());
      TCustomListBox* list = Combo->ListBox();
      EXPECT_EQ(list->Parent(), control->Parent());
      EXPECT_TRUE(IsWindowVisible(list->WindowHandle()));
      EXPECT_EQ(list->Items()->Count(), Combo->Items()->Count());
      EXPECT_EQ(changer.Calls, Combo->Items()->Count());
      MouseDown(arrow);
      MouseUp(arrow);
      EXPECT_FALSE(control->DroppedDown());
      EXPECT_TRUE(errors.Messages.empty());
      // What the case made goes while the guard is open.
      TearDown();
      Form = nullptr;
    }
}

namespace {

// A combo's handler that gives the application's own drop-down window and,
// once, makes a change as it is asked.
struct TOwnDropDown : TObject {
  HWND Window = nullptr;
  std::function<void()> Change;
  void Run() {
    if (Change) std::exchange(Change, nullptr)();
  }
  void Notify(TObject*) { Run(); }
  void Get(TObject*, HWND& AWindow) {
    AWindow = Window;
    Run();
  }
};

}  // namespace

// A combo whose drop-down is a window of the application's: OnDropDown or
// OnGetDropDownWindow, on the way a click on the arrow drops it down,
// re-docks the toolbar or clears it, and the control that was to stand
// dropped down goes. The window does not show, to be left open with no
// control to close it; put back, the combo opens and closes it as ever.
TEST_F(TEditItemsBarTest, AComboWhoseControlGoesOnTheWayDoesNotShowItsOwnDropDownWindow) {
  const struct {
    const char* what;
    bool asksWindow;
    std::function<void()> change;
  } cases[] = {
      {"OnDropDown re-docks the toolbar", false, [this] { Bar->SetDockingStyle(dsLeft); }},
      {"OnDropDown clears the toolbar", false, [this] { Bar->ItemLinks()->Clear(); }},
      {"OnGetDropDownWindow re-docks the toolbar", true, [this] { Bar->SetDockingStyle(dsLeft); }},
      {"OnGetDropDownWindow clears the toolbar", true, [this] { Bar->ItemLinks()->Clear(); }},
  };
  const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_BORDER, 0, 0, 120, 80, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TearDown();
    SetUp();
    auto* own = static_cast<TCustomdxBarCombo*>(Manager->AddItem(TCustomdxBarCombo::StaticClass()));
    Bar->ItemLinks()->Add(own);
    PumpQueuedMessages();
    auto ownControl = [this, own]() -> TCustomdxBarComboControl* {
      for (int i = 0; i < Bar->ItemLinks()->Count(); ++i)
        if (Bar->ItemLinks()->Items(i)->Item() == own)
          return dynamic_cast<TCustomdxBarComboControl*>(Bar->ItemLinks()->Items(i)->Control());
      return nullptr;
    };
    TOwnDropDown handler;
    handler.Window = window;
    handler.Change = c.change;
    own->OnGetDropDownWindow = TdxBarGetDropDownWindowEvent::Bind<&TOwnDropDown::Get>(&handler);
    if (!c.asksWindow) own->OnDropDown = TNotifyEvent::Bind<&TOwnDropDown::Notify>(&handler);
    TComboReportedErrors errors;
    TScopedHook<TExceptionEvent> reporting(Application->OnException,
                                           TExceptionEvent::Bind<&TComboReportedErrors::Report>(&errors));
    TEditItemFaults faults;
    TCustomdxBarComboControl* control = ownControl();
    ASSERT_NE(control, nullptr);
    TPoint arrow = PartCenter(control, 3);
    MouseMoveTo(arrow);
    MouseDown(arrow);
    MouseUp(arrow);
    PumpQueuedMessages();
    EXPECT_FALSE(handler.Change) << "the handler did not act";
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(own->ShownDropDownWindow(), nullptr);
    for (int i = 0; i < own->LinkCount(); ++i)
      if (auto* any = dynamic_cast<TCustomdxBarComboControl*>(own->LinkAt(i)->Control())) {
        EXPECT_FALSE(any->DroppedDown());
      }
    EXPECT_TRUE(errors.Messages.empty()) << (errors.Messages.empty() ? String() : errors.Messages[0]);
    EXPECT_EQ(TEditItemFaults::Count, 0);

    Bar->SetDockingStyle(dsTop);
    if (!ownControl()) Bar->ItemLinks()->Add(own);
    PumpQueuedMessages();
    control = ownControl();
    ASSERT_NE(control, nullptr);
    arrow = PartCenter(control, 3);
    MouseMoveTo(arrow);
    MouseDown(arrow);
    MouseUp(arrow);
    EXPECT_TRUE(control->DroppedDown());
    EXPECT_TRUE(IsWindowVisible(window));
    MouseDown(arrow);
    MouseUp(arrow);
    EXPECT_FALSE(control->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(window));
    TearDown();
    Form = nullptr;
  }
  DestroyWindow(window);
}

namespace {

// Frees the combo from the first drawing of a line of its list once armed.
struct TListLineFreer : TObject {
  TObject* Target = nullptr;
  void Draw(TObject*, int, const TRect&, TOwnerDrawState) { TObject::Free(std::exchange(Target, nullptr)); }
};

}  // namespace

// The list open and its line chosen by the text typed: a character more
// matches no line, and the list lets the line go, drawing it again, through
// the combo's OnDrawItem, which frees the combo. The list goes with it, and
// the typing ends there without touching either.
TEST_F(TEditItemsBarTest, AnOnDrawItemFreeingTheComboAsItsOpenListLetsTheTypedLineGoEndsTheTyping) {
  THeapGuard guard;
  TearDown();
  SetUp();
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  Press(VK_F4, [&] { return control->DroppedDown(); });
  Type(L"胡桃木", control);
  ASSERT_EQ(1, Combo->ListBox()->ItemIndex());
  TListLineFreer freer;
  TObjectWatch list(Combo->ListBox());
  Combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TListLineFreer::Draw>(&freer);
  freer.Target = Combo;
  TEditItemFaults faults;
  EditTestSendInputs(UnicodeTextInputs(L"x"));
  ASSERT_TRUE(PumpMessagesUntil([&] { return !freer.Target; }));
  PumpQueuedMessages();
  EXPECT_FALSE(list.Alive());
  EXPECT_EQ(TEditItemFaults::Count, 0);
  TearDown();
  Form = nullptr;
}

// Enter or Escape ends the editing in a field; leaving the field runs the
// item's OnExit, which frees the toolbar, and a toolbar made at once may sit
// at the freed one's address. The editing ends without taking that bar for
// the one it came from: nothing is hidden or told through the freed one.
TEST_F(TEditItemsBarTest, EndingTheEditingAfterAnOnExitFreedTheToolbarLeavesABarAtItsAddressAlone) {
  for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
    SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
    if (!Bar) {
      Bar = AddToolbar({L"保存"});
      Bar->ItemLinks()->Add(Edit);
      PumpQueuedMessages();
    }
    TdxBarEditControl* control = EditControl();
    ASSERT_NE(control, nullptr);
    ClickField(control);
    TBarFreedAtItsAddress freer;
    freer.Target = Bar;
    freer.Control = control->Parent();
    Edit->OnExit = TNotifyEvent::Bind<&TBarFreedAtItsAddress::Free>(&freer);
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      Press(key, [&] { return freer.Calls > 0; });
      PumpQueuedMessages();
    }
    dxBarUntrackLiveControl(freer.Control);
    Edit->OnExit = nullptr;
    Bar = nullptr;
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(TEditItemFaults::Count, 0);
  }
}

namespace {

struct TFocusChangeFreer : TObject {
  std::function<void()> Free;
  int Calls = 0;
  void Notify(TObject*) {
    if (Calls++ == 0 && Free) Free();
  }
};

}  // namespace

// Enter or Escape ends the editing in a field, and the focus goes back to the
// form's control that had it before; that control's focus handler frees the
// item, the toolbar, the manager or the form. The editing ends there, with
// nothing freed touched again, and the focus stays where it went.
TEST_F(TEditItemsBarTest, AFocusHandlerOfTheControlTheEditingGivesTheFocusBackToThatFreesEndsTheEditing) {
  enum TFreed { TheItem, TheToolbar, TheManager, TheForm };
  const char* freedNames[] = {"the item", "the toolbar", "the manager", "the form"};
  for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)})
    for (TFreed freed : {TheItem, TheToolbar, TheManager, TheForm}) {
      SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      TearDown();
      SetUp();
      auto* before = Make<TcxControl>(Form);
      before->SetParent(Form);
      before->SetBounds(10, 200, 100, 24);
      PumpQueuedMessages();
      before->SetFocus();
      PumpQueuedMessages();
      ASSERT_EQ(GetFocus(), before->Handle());
      ClickField(EditControl());
      TFocusChangeFreer freer;
      freer.Free = [&] {
        switch (freed) {
          case TheItem: TObject::Free(std::exchange(Edit, nullptr)); break;
          case TheToolbar: TObject::Free(std::exchange(Bar, nullptr)); break;
          case TheManager: TObject::Free(std::exchange(Manager, nullptr)); break;
          case TheForm:
            TObject::Free(std::exchange(Form, nullptr));
            Manager = nullptr;
            break;
        }
      };
      before->OnFocusChanged = TNotifyEvent::Bind<&TFocusChangeFreer::Notify>(&freer);
      TEditItemFaults faults;
      Press(key, [&] { return freer.Calls > 0; });
      PumpQueuedMessages();
      EXPECT_EQ(TEditItemFaults::Count, 0);
      if (!Form) continue;
      EXPECT_EQ(GetFocus(), before->Handle());
      before->OnFocusChanged = nullptr;
      TearDown();
      Form = nullptr;
    }
}

namespace {

// Counts the line messages list boxes of this thread are sent.
struct TListLineTraffic {
  static inline int Added = 0;
  static inline int Read = 0;
  HHOOK Hook = SetWindowsHookExW(WH_CALLWNDPROC, &Seen, nullptr, GetCurrentThreadId());
  TListLineTraffic() { Added = Read = 0; }
  ~TListLineTraffic() { UnhookWindowsHookEx(Hook); }
  static LRESULT CALLBACK Seen(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION) {
      const auto* m = reinterpret_cast<const CWPSTRUCT*>(ALParam);
      if (m->message == LB_ADDSTRING) ++Added;
      if (m->message == LB_GETTEXT) ++Read;
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
};

}  // namespace

// A list combo's lines go into its list once for each drop-down, and closing
// reads none of them back out: a long list opens and closes as quickly the
// second time as the first, instead of every line being read out as the
// list closes and put in twice as it opens again.
TEST_F(TEditItemsBarTest, EachDropDownPutsEveryLineInOnceAndClosingReadsNoneBack) {
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  const int lines = Combo->Items()->Count();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TListLineTraffic traffic;
    Press(VK_F4, [&] { return control->DroppedDown(); });
    EXPECT_EQ(lines, Combo->ListBox()->Items()->Count());
    EXPECT_EQ(lines, TListLineTraffic::Added);
    TListLineTraffic::Read = 0;
    Press(VK_F4, [&] { return !control->DroppedDown(); });
    EXPECT_EQ(0, TListLineTraffic::Read);
  }
  // The lines chosen from still reach the item.
  Press(VK_F4, [&] { return control->DroppedDown(); });
  Press(VK_DOWN, [&] { return Combo->ListBox()->ItemIndex() == 0; });
  Press(VK_RETURN, [&] { return !ComboControl()->Focused(); });
  EXPECT_EQ(0, Combo->ItemIndex());
  // Nor does an item freed while its list is open read its lines back out.
  ClickField(ComboControl());
  Press(VK_F4, [&] { return ComboControl()->DroppedDown(); });
  TListLineTraffic traffic;
  TObject::Free(std::exchange(Combo, nullptr));
  PumpQueuedMessages();
  EXPECT_EQ(0, TListLineTraffic::Read);
}

namespace {

// Asked whether a key goes to the open drop-down window, frees what it was given once.
struct TKeyCheckFreer : TObject {
  std::function<void()> Free;
  int Calls = 0;
  void Check(TObject*, Word, TShiftState, bool&) {
    if (Calls++ == 0 && Free) std::exchange(Free, nullptr)();
  }
};

}  // namespace

// A combo whose drop-down is a window of the application's is open, and a key
// typed asks the combo's OnCheckKeyForDropDownWindow whether it goes there:
// the handler frees the combo, its toolbar or the form. The key ends there,
// without touching the control that went.
TEST_F(TEditItemsBarTest, AKeyCheckThatFreesWhatHoldsTheOpenComboEndsTheKey) {
  enum TFreed { kItem, kToolbar, kForm };
  const std::pair<const char*, TFreed> cases[] = {{"the combo", kItem}, {"the toolbar", kToolbar}, {"the form", kForm}};
  const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_BORDER, 0, 0, 120, 80, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (const auto& [what, freed] : cases) {
    SCOPED_TRACE(what);
    THeapGuard guard;
    TearDown();
    SetUp();
    auto* own = static_cast<TCustomdxBarCombo*>(Manager->AddItem(TCustomdxBarCombo::StaticClass()));
    Bar->ItemLinks()->Add(own);
    PumpQueuedMessages();
    TOwnDropDown dropDown;
    dropDown.Window = window;
    own->OnGetDropDownWindow = TdxBarGetDropDownWindowEvent::Bind<&TOwnDropDown::Get>(&dropDown);
    auto* control = dynamic_cast<TCustomdxBarComboControl*>(Bar->ItemLinks()->Items(3)->Control());
    ASSERT_NE(control, nullptr);
    ClickField(control);
    Press(VK_F4, [&] { return control->DroppedDown(); });
    PumpQueuedMessages();
    ASSERT_TRUE(IsWindowVisible(window));
    TKeyCheckFreer freer;
    freer.Free = [&, freed = freed] {
      switch (freed) {
        case kItem: TObject::Free(own); break;
        case kToolbar: TObject::Free(std::exchange(Bar, nullptr)); break;
        case kForm: TObject::Free(std::exchange(Form, nullptr)); break;
      }
    };
    own->OnCheckKeyForDropDownWindow = TdxBarCheckKeyForDropDownWindowEvent::Bind<&TKeyCheckFreer::Check>(&freer);
    TEditItemFaults faults;
    {
      TFreedMemoryKept kept;
      EditTestSendInputs({EditTestKey('A', false), EditTestKey('A', true)});
      EXPECT_TRUE(PumpMessagesUntil([&] { return freer.Calls > 0; }));
      PumpQueuedMessages();
    }
    EXPECT_EQ(TEditItemFaults::Count, 0);
    ShowWindow(window, SW_HIDE);
    if (Form) TearDown();
    Form = nullptr;
    Bar = nullptr;
  }
  DestroyWindow(window);
}

// The program changes a combo's lines while its list is open (a list of
// recent values filled anew): the open list shows the new lines, and a click
// on one of them chooses the line the user saw, instead of the list still
// showing the old lines and a click committing whatever line now stands at
// that place.
TEST_F(TEditItemsBarTest, LinesChangedWhileTheListIsOpenShowInItAndAreTheOnesChosen) {
  TdxBarComboControl* control = ComboControl();
  ClickField(control);
  Press(VK_F4, [&] { return control->DroppedDown(); });
  auto* list = Combo->ListBox();
  ASSERT_TRUE(list && list->HandleAllocated());
  Combo->Items()->BeginUpdate();
  Combo->Items()->Clear();
  for (const wchar_t* line : {L"柚木", L"枫木"}) Combo->Items()->Add(line);
  Combo->Items()->EndUpdate();
  PumpQueuedMessages();
  ASSERT_TRUE(ComboControl()->DroppedDown());
  ASSERT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->Items()->Get(0), L"柚木");
  EXPECT_EQ(list->Items()->Get(1), L"枫木");
  const TRect line = list->ItemRect(1);
  Click(list->ClientToScreen(TPoint((line.Left + line.Right) / 2, (line.Top + line.Bottom) / 2)));
  EXPECT_EQ(1, Combo->ItemIndex());
  EXPECT_EQ(L"枫木", Combo->Text());
  EXPECT_FALSE(ComboControl()->DroppedDown());

  // The new lines are measured as at a drop-down: an OnMeasureItem that frees
  // the combo ends the change there.
  ClickField(ComboControl());
  Press(VK_F4, [&] { return ComboControl()->DroppedDown(); });
  struct TMeasureFreer : TObject {
    TObject* Target = nullptr;
    void Measure(TObject*, int, int&) { TObject::Free(std::exchange(Target, nullptr)); }
  } freer;
  freer.Target = Combo;
  Combo->OnMeasureItem = TdxBarMeasureItemEvent::Bind<&TMeasureFreer::Measure>(&freer);
  TEditItemFaults faults;
  {
    TFreedMemoryKept kept;
    Combo->Items()->Add(L"榉木");
    PumpQueuedMessages();
  }
  Combo = nullptr;
  EXPECT_EQ(freer.Target, nullptr);
  EXPECT_EQ(TEditItemFaults::Count, 0);
}

namespace {

// Frees, once, what the case names: the field's item, its toolbar or the form.
struct TFieldHandlerFreer : TObject {
  std::function<void()> Action;
  int Calls = 0;
  void Run() {
    if (Calls++ == 0 && Action) Action();
  }
  void Notify(TObject*) { Run(); }
  void Key(TObject*, Word&, TShiftState) { Run(); }
  void KeyPress(TObject*, Char&) { Run(); }
};

}  // namespace

// The hosted window's own messages run the item's OnEnter (the field clicked),
// OnKeyUp and OnKeyPress (a key typed); a handler that frees the item, the
// toolbar or the form ends the message there, whatever the guarded heap
// catches, and the form (when it is left) still takes a click.
TEST_F(TEditItemsBarTest, AFieldsEnterOrKeyHandlerThatFreesItsItemToolbarOrFormEndsThere) {
  enum THandler { OnEnter, OnKeyUp, OnKeyPress };
  enum TFreed { TheItem, TheToolbar, TheForm };
  const char* handlerNames[] = {"OnEnter", "OnKeyUp", "OnKeyPress"};
  const char* freedNames[] = {"the item", "the toolbar", "the form"};
  for (THandler handler : {OnEnter, OnKeyUp, OnKeyPress})
    for (TFreed freed : {TheItem, TheToolbar, TheForm}) {
      SCOPED_TRACE(handlerNames[handler]);
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      TdxBarEditControl* control = EditControl();
      ASSERT_NE(control, nullptr);
      TFieldHandlerFreer freer;
      freer.Action = [&] {
        switch (freed) {
          case TheItem: TObject::Free(std::exchange(Edit, nullptr)); break;
          case TheToolbar: TObject::Free(std::exchange(Bar, nullptr)); break;
          case TheForm:
            TObject::Free(std::exchange(Form, nullptr));
            Manager = nullptr;
            Edit = nullptr;
            Bar = nullptr;
            break;
        }
      };
      TEditItemFaults faults;
      if (handler == OnEnter) {
        Edit->OnEnter = TNotifyEvent::Bind<&TFieldHandlerFreer::Notify>(&freer);
        Click(PartCenter(control, 0));
      } else {
        ClickField(control);
        if (handler == OnKeyUp) Edit->OnKeyUp = TKeyEvent::Bind<&TFieldHandlerFreer::Key>(&freer);
        else Edit->OnKeyPress = TKeyPressEvent::Bind<&TFieldHandlerFreer::KeyPress>(&freer);
        EditTestSendInputs({EditTestKey('A', false), EditTestKey('A', true)});
      }
      ASSERT_TRUE(PumpMessagesUntil([&] { return freer.Calls > 0; }));
      PumpQueuedMessages();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(TEditItemFaults::Count, 0);
      // What is left goes on: the toolbar's combo takes the focus.
      if (Bar)
        for (int i = 0; i < Bar->ItemLinks()->Count(); ++i)
          if (auto* combo = dynamic_cast<TdxBarComboControl*>(Bar->ItemLinks()->Items(i)->Control())) ClickField(combo);
    }
}

// The toolbar of a field being edited is hidden, floated or docked elsewhere
// from code; the field's OnExit, run as the editing ends on the way, frees the
// item, the toolbar or the form. The change ends there without touching what
// went.
TEST_F(TEditItemsBarTest, AFieldsOnExitThatFreesWhatHoldsItAsItsToolbarHidesFloatsOrDocksEndsThere) {
  enum TChange { Hide, Float, DockLeft };
  enum TFreed { TheItem, TheToolbar, TheForm };
  const char* changeNames[] = {"hidden", "floated", "docked left"};
  const char* freedNames[] = {"the item", "the toolbar", "the form"};
  for (TChange change : {Hide, Float, DockLeft})
    for (TFreed freed : {TheItem, TheToolbar, TheForm}) {
      SCOPED_TRACE(changeNames[change]);
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      TdxBarEditControl* control = EditControl();
      ASSERT_NE(control, nullptr);
      ClickField(control);
      TFieldHandlerFreer freer;
      freer.Action = [&] {
        switch (freed) {
          case TheItem: TObject::Free(std::exchange(Edit, nullptr)); break;
          case TheToolbar: TObject::Free(std::exchange(Bar, nullptr)); break;
          case TheForm:
            TObject::Free(std::exchange(Form, nullptr));
            Manager = nullptr;
            Edit = nullptr;
            Bar = nullptr;
            break;
        }
      };
      Edit->OnExit = TNotifyEvent::Bind<&TFieldHandlerFreer::Notify>(&freer);
      TEditItemFaults faults;
      TdxBar* bar = Bar;
      switch (change) {
        case Hide: bar->SetVisible(false); break;
        case Float: bar->SetDockingStyle(dsNone); break;
        case DockLeft: bar->SetDockingStyle(dsLeft); break;
      }
      PumpQueuedMessages();
      EXPECT_EQ(TEditItemFaults::Count, 0);
      EXPECT_EQ(freer.Calls, 1);
      if (Edit) Edit->OnExit = {};
    }
}
