#include "platform/WinApi.h"
#include "editors/family/cxRadioGroup.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxThemeManager.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "editors/core/cxTextEdit.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"
#include "tests/support/TestWindowPixels.h"
#include "editors/core/cxVariants.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxFilterEditsController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Items A (no value), B (2), C ("c").
void AddRadioGroupTestItems(TcxCustomRadioGroupProperties* AProperties) {
  AProperties->Items()->Add()->SetCaption(L"A");
  TcxRadioGroupItem* b = AProperties->Items()->Add();
  b->SetCaption(L"B");
  b->SetValue(Variant(2));
  TcxRadioGroupItem* c = AProperties->Items()->Add();
  c->SetCaption(L"C");
  c->SetValue(Variant(String(L"c")));
}

// A binding that records what the editor posts.
class TRadioGroupRecordingBinding : public TcxEditDataBinding {
  DECLARE_CLASS(TRadioGroupRecordingBinding, TcxEditDataBinding)
 public:
  using TcxEditDataBinding::TcxEditDataBinding;
  void SetStoredValue(const Variant& Value) override {
    Posted = Value;
    ++PostCount;
  }
  Variant Posted;
  int PostCount = 0;
};

class TRecordingRadioGroup : public TcxRadioGroup {
  DECLARE_CLASS(TRecordingRadioGroup, TcxRadioGroup)
 public:
  using TcxRadioGroup::TcxRadioGroup;
  // The view data the group paints a copy of itself with (the caller frees it).
  TcxCustomEditViewData* CopyViewData() { return CreateEditViewData(); }
  TRadioGroupRecordingBinding* Binding() const { return static_cast<TRadioGroupRecordingBinding*>(DataBinding()); }

 protected:
  TClassOf<TcxEditDataBinding, TcxCustomEdit*> GetDataBindingClass() const override {
    return TClassOf<TcxEditDataBinding, TcxCustomEdit*>::Of<TRadioGroupRecordingBinding>();
  }
};

// A shown form with a radio group of the three test items; the pointer stays off it.
struct TRadioGroupForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TRecordingRadioGroup* Group;
  TChangeCounter Clicks;

  explicit TRadioGroupForm(int AColumns = 1) {
    SetCursorPos(0, 0);
    Form->SetBounds(80, 80, 320, 220);
    Group = Make<TRecordingRadioGroup>(Form.get());
    Group->SetParent(Form.get());
    Group->SetBounds(10, 10, 260, 150);
    Group->SetCaption(L"Choice");
    Group->Properties()->SetColumns(AColumns);
    Group->Properties()->SetDefaultValue(Variant(String(L"none")));
    AddRadioGroupTestItems(Group->Properties());
    Group->OnClick = Clicks.Event();
    Form->Show();
    PumpQueuedMessages();
  }
  HWND Button(int AIndex) const { return Group->Buttons(AIndex)->Handle(); }
  // A click from the mouse on the button's circle.
  void Click(int AIndex) {
    const TPoint at = Group->Buttons(AIndex)->ClientToScreen(TPoint(20, Group->Buttons(AIndex)->Height() / 2));
    ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}, false, false, &RadioGroupLoopStep));
    PumpQueuedMessages();
  }
  // A key from the keyboard to the focused button, through the application's
  // loop: the arrows are the form's dialog keys first.
  void Key(WORD AKey) {
    ASSERT_TRUE(PressKeys({{AKey, false}, {AKey, true}}, false, &RadioGroupLoopStep));
    PumpQueuedMessages();
  }
  static void RadioGroupLoopStep() {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  int FocusedButton() const {
    for (int i = 0; i < Group->ButtonCount(); ++i)
      if (Group->Buttons(i)->Focused()) return i;
    return -1;
  }
};

}  // namespace

BEGIN_CLASS(TRadioGroupRecordingBinding, TcxEditDataBinding,
            (ConstructWith<TRadioGroupRecordingBinding, TcxCustomEdit>))
END_CLASS

BEGIN_CLASS(TRecordingRadioGroup, TcxRadioGroup, (ConstructWith<TRecordingRadioGroup, TComponent>))
END_CLASS

// ---- values

TEST(cxRadioGroupValues, EditValuesSelectItemsByValueOrCaption) {
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  AddRadioGroupTestItems(properties.get());
  properties->SetDefaultCaption(L"(none)");
  struct TCase {
    Variant Value;
    int Index;
    const wchar_t* Text;
  } cases[] = {
      {Variant(String(L"A")), 0, L"A"},   {Variant(2), 1, L"B"},
      {Variant(String(L"a")), -1, L"(none)"},  // captions compare case-sensitively
      {Null(), -1, L"(none)"},            {Variant(String(L"c")), 2, L"C"},
      {Variant(String(L"B")), -1, L"(none)"},  // an item with a value is not chosen by its caption
      {Variant(3), -1, L"(none)"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(properties->GetRadioGroupItemIndex(c.Value), c.Index) << Utf8(c.Text);
    EXPECT_EQ(properties->GetDisplayText(c.Value), String(c.Text));
    Variant display;
    properties->PrepareDisplayValue(c.Value, display, false);
    EXPECT_EQ(display.AsInteger(), c.Index);
  }
  EXPECT_TRUE(properties->CompareDisplayValues(Variant(String(L"x")), Null()));
  EXPECT_FALSE(properties->CompareDisplayValues(Variant(2), Variant(String(L"A"))));

  // The way back: a value-less item gives its caption, -1 the default value.
  properties->SetDefaultValue(Variant(-1));
  EXPECT_EQ(properties->ItemIndexToEditValue(0).AsString(), String(L"A"));
  EXPECT_EQ(properties->ItemIndexToEditValue(1).AsInteger(), 2);
  EXPECT_EQ(properties->ItemIndexToEditValue(-1).AsInteger(), -1);

  // Two value-less items of one caption: the first is the one a value selects.
  properties->Items()->Items(1)->SetValue(Null());
  properties->Items()->Items(1)->SetCaption(L"A");
  EXPECT_EQ(properties->GetRadioGroupItemIndex(Variant(String(L"A"))), 0);
}

TEST(cxRadioGroupValues, SettingsCopyAndReportChangesOnlyWhenTheyDiffer) {
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  AddRadioGroupTestItems(properties.get());
  TChangeCounter changes;
  properties->OnPropertiesChanged = changes.Event();
  properties->SetDefaultValue(Variant(5));
  properties->SetDefaultValue(Variant(5));
  EXPECT_EQ(changes.Count, 1);
  properties->Items()->Items(1)->SetValue(Variant(2));  // same type and value
  EXPECT_EQ(changes.Count, 1);
  properties->Items()->Items(1)->SetValue(Variant(String(L"2")));
  EXPECT_EQ(changes.Count, 2);
  EXPECT_TRUE(properties->GetSupportedOperations().Contains(esoSortingByDisplayText));

  auto copy = MakeOwned<TcxRadioGroupProperties>(nullptr);
  copy->Assign(properties.get());
  ASSERT_EQ(copy->Items()->Count(), 3);
  EXPECT_EQ(copy->Items()->Items(2)->Value().AsString(), String(L"c"));
  EXPECT_EQ(copy->DefaultValue().AsInteger(), 5);
  EXPECT_EQ(copy->GetRadioGroupItemIndex(Variant(String(L"2"))), 1);
}

// Each change report reads every item as a host would: its class and the index a value selects.
struct TItemsSeenAtChange : TObject {
  TcxCustomRadioGroupProperties* Properties = nullptr;
  Variant Selecting = Variant(String(L"New"));
  int Reports = 0;
  int HalfBuiltItems = 0;
  int SelectedIndex = -2;
  void Changed(TObject*) {
    ++Reports;
    TcxRadioGroupItems* items = Properties->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (dynamic_cast<TcxRadioGroupItem*>(items->TCollection::Items(i)) == nullptr) ++HalfBuiltItems;
    if (HalfBuiltItems == 0) SelectedIndex = Properties->GetRadioGroupItemIndex(Selecting);
  }
};

TEST(cxRadioGroupValues, AnAddedItemIsReportedOnlyOnceItIsFullyBuilt) {
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  AddRadioGroupTestItems(properties.get());
  TItemsSeenAtChange seen;
  seen.Properties = properties.get();
  properties->OnPropertiesChanged = TNotifyEvent::Bind<&TItemsSeenAtChange::Changed>(&seen);
  properties->Items()->Add()->SetCaption(L"New");
  EXPECT_GT(seen.Reports, 0);
  EXPECT_EQ(seen.HalfBuiltItems, 0);
  EXPECT_EQ(seen.SelectedIndex, 3);
  EXPECT_EQ(properties->Items()->ChangedItemIndex(), 3);
}

// A deletion is reported once the item is out of the list: no report meets
// an item half torn down, and the report names the place the item had.
TEST(cxRadioGroupValues, ADeletedItemIsReportedOnceItIsOut) {
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  AddRadioGroupTestItems(properties.get());
  TItemsSeenAtChange seen;
  seen.Properties = properties.get();
  seen.Selecting = Variant(String(L"c"));
  struct TOperations : TObject {
    TcxRadioGroupItems* Items = nullptr;
    std::vector<std::pair<int, TcxCollectionOperation>> Seen;
    TItemsSeenAtChange* Next = nullptr;
    void Changed(TObject* Sender) {
      if (Items->ItemChanged()) Seen.push_back({Items->ChangedItemIndex(), Items->ChangedItemOperation()});
      Next->Changed(Sender);
    }
  } operations;
  operations.Items = properties->Items();
  operations.Next = &seen;
  properties->OnPropertiesChanged = TNotifyEvent::Bind<&TOperations::Changed>(&operations);
  properties->Items()->Delete(0);
  EXPECT_GT(seen.Reports, 0);
  EXPECT_EQ(seen.HalfBuiltItems, 0);
  EXPECT_EQ(seen.SelectedIndex, 1);
  EXPECT_EQ(operations.Seen, (std::vector<std::pair<int, TcxCollectionOperation>>{{0, copDelete}}));
}

// ---- layout

TEST(cxRadioGroupLayout, ColumnsAreCappedAtTheItemCountAndMayStayEmpty) {
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  struct TCase {
    int Items, Columns, Cols, Rows;
  } cases[] = {{5, 4, 4, 2}, {7, 3, 3, 3}, {2, 3, 2, 1}, {0, 2, 1, 0}, {4, 1, 1, 4}};
  for (auto& c : cases) {
    properties->Items()->Clear();
    for (int i = 0; i < c.Items; ++i) properties->Items()->Add();
    properties->SetColumns(c.Columns);
    EXPECT_EQ(properties->GetColumnCount(), c.Cols) << c.Items << "/" << c.Columns;
    EXPECT_EQ(properties->GetRowCount(), c.Rows) << c.Items << "/" << c.Columns;
  }
}

TEST(cxRadioGroupLayout, FiveItemsInFourColumnsLeaveTheLastColumnEmpty) {
  TRadioGroupForm f(4);
  f.Group->Properties()->Items()->Add()->SetCaption(L"D");
  f.Group->Properties()->Items()->Add()->SetCaption(L"E");
  PumpQueuedMessages();
  ASSERT_EQ(f.Group->ButtonCount(), 5);
  const int columns[] = {0, 0, 1, 1, 2};
  const int rows[] = {0, 1, 0, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f.Group->RadioButtons(i)->Column(), columns[i]) << i;
    EXPECT_EQ(f.Group->RadioButtons(i)->Row(), rows[i]) << i;
  }
  // Four equal columns: the third starts half-way across.
  const int width = f.Group->Buttons(0)->Width();
  EXPECT_EQ(f.Group->Buttons(4)->Left() - f.Group->Buttons(0)->Left(), 2 * width);
  EXPECT_LT(f.Group->Buttons(4)->Left() + width, f.Group->Width() - width / 2);
}

// ---- the standalone group

TEST(cxRadioGroupControl, ItemIndexIsClampedAndStoresTheItemsValue) {
  TRadioGroupForm f;
  struct TStep {
    int Set, Expected;
    Variant Value;
  } steps[] = {{10, 2, Variant(String(L"c"))},
               {0, 0, Variant(String(L"A"))},
               {-5, -1, Variant(String(L"none"))},
               {1, 1, Variant(2)}};
  for (auto& s : steps) {
    f.Group->SetItemIndex(s.Set);
    EXPECT_EQ(f.Group->ItemIndex(), s.Expected) << s.Set;
    EXPECT_TRUE(cxVariantsSameTypeAndValue(f.Group->EditValue(), s.Value)) << s.Set;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Group->RadioButtons(i)->Checked(), i == s.Expected) << s.Set;
  }
  // A value from elsewhere checks its button; one that matches nothing clears the check.
  f.Group->SetEditValue(Variant(String(L"A")));
  EXPECT_EQ(f.Group->ItemIndex(), 0);
  f.Group->SetEditValue(Variant(99));
  EXPECT_EQ(f.Group->ItemIndex(), -1);
  f.Group->Clear();
  EXPECT_EQ(f.Group->EditValue().AsString(), String(L"none"));
}

// Set through any control reference (a stored definition's reader sets them
// so), the drag settings reach every button.
TEST(cxRadioGroupControl, DragSettingsPassToEveryButton) {
  TRadioGroupForm f;
  TControl* control = f.Group;
  control->SetDragKind(dkDock);
  control->SetDragMode(dmAutomatic);
  for (int i = 0; i < f.Group->ButtonCount(); ++i) {
    EXPECT_EQ(f.Group->Buttons(i)->DragKind(), dkDock) << i;
    EXPECT_EQ(f.Group->Buttons(i)->DragMode(), dmAutomatic) << i;
  }
}

TEST(cxRadioGroupControl, ItemsSharingAValueKeepTheOneChosen) {
  // Two value-less items of one caption store the same text: choosing the
  // second must not jump to the first.
  TRadioGroupForm f;
  f.Group->Properties()->Items()->Items(1)->SetValue(Null());
  f.Group->Properties()->Items()->Items(1)->SetCaption(L"A");
  PumpQueuedMessages();
  f.Group->SetItemIndex(1);
  EXPECT_EQ(f.Group->ItemIndex(), 1);
  EXPECT_EQ(f.Group->EditValue().AsString(), String(L"A"));
  f.Group->SetEditValue(Variant(String(L"A")));
  EXPECT_EQ(f.Group->ItemIndex(), 1);
  f.Click(1);
  EXPECT_EQ(f.Group->ItemIndex(), 1);
  // The group's own picture (a painted copy) shows the item its buttons hold.
  Owned<TcxCustomEditViewData> data(f.Group->CopyViewData());
  auto info = MakeOwned<TcxCustomRadioGroupViewInfo>();
  data->EditValueToDrawValue(nullptr, f.Group->EditValue(), info.get());
  EXPECT_EQ(info->ItemIndex, 1);
  // Values alone (a host's cells) select the first such item.
  EXPECT_EQ(f.Group->Properties()->GetRadioGroupItemIndex(f.Group->EditValue()), 0);
  EXPECT_EQ(f.Group->Properties()->GetRadioGroupItemIndex(f.Group->EditValue(), 1), 1);
  EXPECT_EQ(f.Group->Properties()->GetRadioGroupItemIndex(f.Group->EditValue(), 2), 0) << "item 2 is not selected by A";
}

// The buttons stay with their items, and the value with the item chosen,
// whatever items come, go or move before it.
TEST(cxRadioGroupControl, ButtonsAndTheValueStayWithTheirItemsWhenItemsComeAndGo) {
  TRadioGroupForm f;
  TcxRadioGroupItems* items = f.Group->Properties()->Items();
  auto checkedCaption = [&] {
    for (int i = 0; i < f.Group->ButtonCount(); ++i)
      if (f.Group->RadioButtons(i)->Checked()) return f.Group->Buttons(i)->Caption();
    return String(L"(none)");
  };
  f.Group->SetItemIndex(2);
  TChangeCounter changed;
  f.Group->Properties()->OnEditValueChanged = changed.Event();
  items->Delete(0);
  PumpQueuedMessages();
  ASSERT_EQ(f.Group->ButtonCount(), 2);
  EXPECT_EQ(f.Group->EditValue().AsString(), String(L"c"));
  EXPECT_EQ(f.Group->ItemIndex(), 1);
  EXPECT_EQ(checkedCaption(), String(L"C"));

  f.Group->SetItemIndex(0);  // B (2)
  changed.Count = 0;
  TWinControl* buttonB = f.Group->Buttons(0);
  TWinControl* buttonC = f.Group->Buttons(1);
  auto* added = static_cast<TcxRadioGroupItem*>(items->Insert(0));
  added->SetCaption(L"New");
  PumpQueuedMessages();
  ASSERT_EQ(f.Group->ButtonCount(), 3);
  EXPECT_NE(f.Group->Buttons(0), buttonB) << "the new item's button sits at its place";
  EXPECT_EQ(f.Group->Buttons(1), buttonB);
  EXPECT_EQ(f.Group->Buttons(2), buttonC);
  EXPECT_EQ(f.Group->EditValue().AsInteger(), 2);
  EXPECT_EQ(f.Group->ItemIndex(), 1);
  EXPECT_EQ(checkedCaption(), String(L"B"));
  // The chosen item deleted: its value stays, and no button shows it.
  items->Delete(1);
  PumpQueuedMessages();
  EXPECT_EQ(f.Group->EditValue().AsInteger(), 2);
  EXPECT_EQ(f.Group->ItemIndex(), -1);
  EXPECT_EQ(changed.Count, 0) << "the items changed, not the value";
}

// Thousands of items filled in from code inside one update: each item's
// button is made as it comes and stays with it; the whole list rebuilt for
// each item made the filling cubic (4000 items took minutes).
TEST(cxRadioGroupControl, ThousandsOfItemsFilledInOneUpdateEachGetTheirButton) {
  constexpr int kCount = 4000;
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* group = Make<TcxRadioGroup>(form.get());
  group->SetParent(form.get());
  TcxRadioGroupItems* items = group->Properties()->Items();
  items->BeginUpdate();
  for (int i = 0; i < kCount; ++i) {
    TcxRadioGroupItem* item = items->Add();
    item->SetCaption(IntToStr(i));
    item->SetValue(Variant(i));
  }
  // One more before the first, still inside the update.
  static_cast<TcxRadioGroupItem*>(items->Insert(0))->SetCaption(L"first");
  items->EndUpdate();
  ASSERT_EQ(group->ButtonCount(), kCount + 1);
  group->SetItemIndex(kCount);
  EXPECT_EQ(group->EditValue().AsInteger(), kCount - 1);
  EXPECT_TRUE(group->RadioButtons(kCount)->Checked());
  for (int i : {0, 1, kCount / 2, kCount})
    EXPECT_EQ(group->Buttons(i)->Caption(), items->Items(i)->Caption()) << i;
}

// ---- input

TEST(cxRadioGroupInput, ClicksAndArrowsChooseAndTheValueFollows) {
  TRadioGroupForm f;
  TChangeCounter changed;
  f.Group->Properties()->OnEditValueChanged = changed.Event();
  f.Click(1);
  EXPECT_EQ(f.Group->ItemIndex(), 1);
  EXPECT_EQ(f.Group->EditValue().AsInteger(), 2);
  EXPECT_EQ(f.FocusedButton(), 1);
  EXPECT_EQ(changed.Count, 1);
  EXPECT_GE(f.Clicks.Count, 1);

  f.Key(VK_DOWN);
  EXPECT_EQ(f.FocusedButton(), 2);
  EXPECT_EQ(f.Group->ItemIndex(), 2);
  EXPECT_EQ(f.Group->EditValue().AsString(), String(L"c"));
  f.Key(VK_UP);
  f.Key(VK_UP);
  EXPECT_EQ(f.Group->ItemIndex(), 0);
  EXPECT_EQ(f.Group->EditValue().AsString(), String(L"A")) << "an item without a value gives its caption";
  EXPECT_EQ(changed.Count, 4);
  // Nothing was posted without ImmediatePost.
  EXPECT_EQ(f.Group->Binding()->PostCount, 0);
}

namespace {

// A radio group of the three test items on the active form, with a text
// editor that holds the focus before it.
// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TRadioGroupCursorKept {
  POINT At{};
  TRadioGroupCursorKept() { GetCursorPos(&At); }
  ~TRadioGroupCursorKept() { SetCursorPos(At.x, At.y); }
};

struct TActiveRadioGroup {
  TRadioGroupCursorKept Cursor;
  cxtest::TActiveForm Active{TRect(60, 60, 400, 300)};
  TcxRadioGroup* Group;
  TcxTextEdit* Before;
  TActiveRadioGroup() {
    Before = Make<TcxTextEdit>(Active.Form.get());
    Before->SetParent(Active.Form.get());
    Before->SetBounds(10, 10, 150, 24);
    Group = Make<TcxRadioGroup>(Active.Form.get());
    Group->SetParent(Active.Form.get());
    Group->SetBounds(10, 50, 260, 150);
    AddRadioGroupTestItems(Group->Properties());
    PumpQueuedMessages();
    Before->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return Before->Focused(); }));
  }
  TPoint ButtonPoint(int AIndex) const {
    return Group->Buttons(AIndex)->ClientToScreen(TPoint{8, Group->Buttons(AIndex)->Height() / 2});
  }
};

INPUT RadioGroupMouse(DWORD AFlags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = AFlags;
  return in;
}

// Frees the group its handler is called for; the freed memory stays filled
// while the test looks on.
struct TRadioGroupFreer : TObject {
  TFreedMemoryKept Kept;
  int Calls = 0;
  void Free(TObject* Sender) {
    if (++Calls == 1) TObject::Free(Sender);
  }
  void FreeOnMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) { Free(Sender); }
};

}  // namespace

// A press alone moves the focus to the button but chooses nothing: the click
// chooses, and a release outside the button leaves the choice as it was.
TEST(cxRadioGroupInput, APressAloneChoosesNothingAndAReleaseOutsideKeepsItSo) {
  TActiveRadioGroup t;
  TChangeCounter changed;
  t.Group->Properties()->OnEditValueChanged = changed.Event();
  const TPoint on = t.ButtonPoint(1);
  SetCursorPos(on.X, on.Y);
  PumpQueuedMessages();
  cxtest::SendInputs({RadioGroupMouse(MOUSEEVENTF_LEFTDOWN)});
  ASSERT_TRUE(PumpUntil([&] { return t.Group->Buttons(1)->Focused(); }));
  PumpQueuedMessages();
  EXPECT_FALSE(t.Group->RadioButtons(1)->Checked()) << "the press alone";
  EXPECT_EQ(t.Group->ItemIndex(), -1);
  const TPoint away = t.Group->ClientToScreen(TPoint{t.Group->Width() - 5, t.Group->Height() - 5});
  SetCursorPos(away.X, away.Y);
  PumpQueuedMessages();
  ASSERT_EQ(GetCapture(), t.Group->Buttons(1)->Handle()) << "the pressed button holds the mouse";
  cxtest::SendInputs({RadioGroupMouse(MOUSEEVENTF_LEFTUP)});
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }));
  PumpQueuedMessages();
  EXPECT_EQ(t.Group->ItemIndex(), -1) << "released outside";
  EXPECT_EQ(changed.Count, 0);
  // Away from the press, so that the system takes it for no double click.
  cxtest::ClickAt(t.Group->Buttons(1)->ClientToScreen(TPoint{40, t.Group->Buttons(1)->Height() / 2}));
  EXPECT_TRUE(PumpUntil([&] { return t.Group->ItemIndex() == 1; }));
  EXPECT_EQ(t.Group->EditValue().AsInteger(), 2);
  EXPECT_EQ(changed.Count, 1);
}

// A handler that frees the group as a choice is made (the value's handler
// as a click, an arrow key or code chooses, the group's enter handler as the
// press focuses a button, the mouse-down handler a host gives the group as its
// button is pressed): neither the group nor its button runs on, and the form
// goes on.
TEST(cxRadioGroupInput, AHandlerThatFreesTheGroupAsAChoiceIsMadeEndsIt) {
  enum TWay { Click, Press, Code, GroupClick, MouseDown, Arrow, Accelerator };
  const std::pair<const char*, TWay> cases[] = {{"a click", Click},
                                                {"an arrow key", Arrow},
                                                {"the item's accelerator", Accelerator},
                                                {"the press", Press},
                                                {"code", Code},
                                                {"the group's click handler, a click", GroupClick},
                                                {"the group's mouse-down handler, a click", MouseDown}};
  for (const auto& [name, way] : cases) {
    SCOPED_TRACE(name);
    THeapGuard guard;
    TNamedCase named(name);
    TActiveRadioGroup t;
    if (way == Arrow) {
      // The first button chosen and focused by a click before the handler is set.
      cxtest::ClickAt(t.ButtonPoint(0));
      ASSERT_TRUE(PumpUntil([&] { return t.Group->ItemIndex() == 0 && t.Group->Buttons(0)->Focused(); }));
    }
    TRadioGroupFreer freer;
    if (way == Press)
      t.Group->OnEnter = TNotifyEvent::Bind<&TRadioGroupFreer::Free>(&freer);
    else if (way == GroupClick)
      t.Group->OnClick = TNotifyEvent::Bind<&TRadioGroupFreer::Free>(&freer);
    else if (way == MouseDown)
      t.Group->OnMouseDown = TMouseEvent::Bind<&TRadioGroupFreer::FreeOnMouseDown>(&freer);
    else
      t.Group->Properties()->OnEditValueChanged = TNotifyEvent::Bind<&TRadioGroupFreer::Free>(&freer);
    TAliveScope alive{t.Group};
    if (way == Code)
      t.Group->SetItemIndex(1);
    else if (way == Accelerator) {
      t.Group->Properties()->Items()->Items(1)->SetCaption(L"&Berry");
      PressKeys({{VK_MENU, false}, {'B', false}, {'B', true}, {VK_MENU, true}}, false,
                &TRadioGroupForm::RadioGroupLoopStep);
    } else if (way == Arrow)
      cxtest::SendInputs({cxtest::KeyInput(VK_DOWN, false), cxtest::KeyInput(VK_DOWN, true)});
    else
      cxtest::ClickAt(t.ButtonPoint(1));
    ASSERT_TRUE(PumpUntil([&] { return !alive; }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    t.Before->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return t.Before->Focused(); }));
  }
}

// An item's accelerator focuses its button and so chooses the item, from
// whichever control has the focus; a disabled item's does nothing.
TEST(cxRadioGroupInput, AnItemsAcceleratorChoosesIt) {
  TActiveRadioGroup t;
  TcxRadioGroupItems* items = t.Group->Properties()->Items();
  items->Items(1)->SetCaption(L"&Berry");
  items->Items(2)->SetCaption(L"&Cherry");
  items->Items(2)->SetEnabled(false);
  PumpQueuedMessages();
  auto alt = [](WORD AKey) {
    ASSERT_TRUE(PressKeys({{VK_MENU, false}, {AKey, false}, {AKey, true}, {VK_MENU, true}}, false,
                          &TRadioGroupForm::RadioGroupLoopStep));
    PumpQueuedMessages();
  };
  alt('B');
  EXPECT_EQ(t.Group->ItemIndex(), 1);
  EXPECT_EQ(t.Group->EditValue().AsInteger(), 2);
  EXPECT_TRUE(t.Group->Buttons(1)->Focused());
  t.Before->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return t.Before->Focused(); }));
  alt('C');
  EXPECT_EQ(t.Group->ItemIndex(), 1);
  EXPECT_TRUE(t.Before->Focused());
}

// Resizing runs OnResize inside the system's call: a handler there that
// frees the group ends the resize, and the form goes on.
TEST(cxRadioGroupControl, AResizeHandlerMayFreeTheGroup) {
  THeapGuard guard;
  TRadioGroupForm f;
  TRadioGroupFreer freer;
  f.Group->OnResize = TNotifyEvent::Bind<&TRadioGroupFreer::Free>(&freer);
  TAliveScope alive{f.Group};
  f.Group->SetBounds(10, 10, 200, 120);
  EXPECT_FALSE(alive);
  EXPECT_EQ(freer.Calls, 1);
  PumpQueuedMessages();
  EXPECT_EQ(f.Form->ControlCount(), 0);
}

// The choice's handler takes the chosen item out of reach (disables it,
// deletes it, clears the items): its button had the focus, gives it up, and
// the group's exit handler frees the group or the form. The rebuilding of the
// buttons ends there, and the form goes on.
struct TRadioGroupSteps : TObject {
  std::function<void()> OnChangeStep, OnExitStep;
  static void Run(std::function<void()>& AStep) {
    if (auto step = std::exchange(AStep, nullptr)) step();
  }
  void Change(TObject*) { Run(OnChangeStep); }
  void Exit(TObject*) { Run(OnExitStep); }
};

TEST(cxRadioGroupInput, AnExitHandlerThatFreesTheGroupAsTheChosenItemGoesEndsTheRebuild) {
  const std::pair<const char*, std::function<void(TcxRadioGroupItems*)>> changes[] = {
      {"disabled", [](TcxRadioGroupItems* AItems) { AItems->Items(1)->SetEnabled(false); }},
      {"deleted", [](TcxRadioGroupItems* AItems) { AItems->Delete(1); }},
      {"all cleared", [](TcxRadioGroupItems* AItems) { AItems->Clear(); }}};
  for (const auto& [change, act] : changes)
    for (bool freeForm : {false, true}) {
      const std::string name = std::string("the chosen item ") + change + (freeForm ? ", the form freed" : ", the group freed");
      SCOPED_TRACE(name);
      THeapGuard guard;
      TNamedCase named(name);
      TActiveRadioGroup t;
      TRadioGroupSteps steps;
      TcxRadioGroup* group = t.Group;
      steps.OnChangeStep = [group, &act] { act(group->Properties()->Items()); };
      steps.OnExitStep = [&t, group, freeForm] {
        if (freeForm)
          TObject::Free(t.Active.Form.release());
        else
          TObject::Free(group);
      };
      group->Properties()->OnChange = TNotifyEvent::Bind<&TRadioGroupSteps::Change>(&steps);
      group->OnExit = TNotifyEvent::Bind<&TRadioGroupSteps::Exit>(&steps);
      TAliveScope alive{group};
      cxtest::ClickAt(t.ButtonPoint(1));
      ASSERT_TRUE(PumpUntil([&] { return !alive; }));
      PumpQueuedMessages();
      EXPECT_FALSE(steps.OnExitStep) << "the exit handler ran";
      if (!freeForm) {
        t.Before->SetFocus();
        EXPECT_TRUE(PumpUntil([&] { return t.Before->Focused(); }));
      }
    }
}

TEST(cxRadioGroupInput, ImmediatePostPostsEachChoiceOfAFocusedGroup) {
  TRadioGroupForm f;
  f.Group->Properties()->SetImmediatePost(true);
  f.Group->Buttons(0)->SetFocus();
  PumpQueuedMessages();
  const int afterFocus = f.Group->Binding()->PostCount;  // focusing button 0 chose it
  EXPECT_EQ(f.Group->ItemIndex(), 0);
  f.Click(1);
  EXPECT_EQ(f.Group->Binding()->PostCount, afterFocus + 1);
  EXPECT_EQ(f.Group->Binding()->Posted.AsInteger(), 2);
  f.Key(VK_DOWN);
  EXPECT_EQ(f.Group->Binding()->PostCount, afterFocus + 2);
  EXPECT_EQ(f.Group->Binding()->Posted.AsString(), String(L"c"));
  // A value set by code is not the user's choice: nothing is posted.
  f.Group->SetItemIndex(0);
  EXPECT_EQ(f.Group->Binding()->PostCount, afterFocus + 2);
}

TEST(cxRadioGroupInput, AReadOnlyGroupIgnoresClicksSpaceAndArrows) {
  TRadioGroupForm f;
  f.Group->SetItemIndex(0);
  f.Group->Properties()->SetReadOnly(true);
  PumpQueuedMessages();
  f.Click(1);
  EXPECT_EQ(f.Group->ItemIndex(), 0);
  f.Group->Buttons(2)->SetFocus();
  PumpQueuedMessages();
  EXPECT_EQ(f.Group->ItemIndex(), 0) << "focus alone does not choose";
  f.Key(VK_SPACE);
  EXPECT_EQ(f.Group->ItemIndex(), 0);
  f.Key(VK_UP);
  EXPECT_EQ(f.Group->ItemIndex(), 0);
  EXPECT_EQ(f.Group->EditValue().AsString(), String(L"A"));
  // The chosen button still takes its own click.
  f.Click(0);
  EXPECT_EQ(f.Group->ItemIndex(), 0);
}

TEST(cxRadioGroupInput, FocusAndTabOrderGoToTheChosenButton) {
  TRadioGroupForm f;
  auto list = MakeOwned<TList>();
  f.Group->GetTabOrderList(list.get());
  EXPECT_EQ(list->Count(), 0) << "nothing chosen: the group itself is the stop";
  f.Group->SetItemIndex(2);
  f.Group->Properties()->Items()->Items(1)->SetEnabled(false);
  PumpQueuedMessages();
  list->Clear();
  f.Group->GetTabOrderList(list.get());
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Get(0), f.Group->Buttons(0));
  EXPECT_EQ(list->Get(1), f.Group->Buttons(2));
  f.Group->SetFocus();
  PumpQueuedMessages();
  EXPECT_EQ(f.FocusedButton(), 2);
  EXPECT_FALSE(f.Group->IsContainerFocused());
  EXPECT_TRUE(f.Group->Focused());
}

// ---- loading

TEST(cxRadioGroupLoading, TheStoredIndexIsAppliedAfterTheValueIsReset) {
  const char* text =
      "object RadioGroup1: TcxRadioGroup\n"
      "  Properties.DefaultValue = 'none'\n"
      "  Properties.Items = <\n"
      "    item\n      Caption = 'A'\n    end\n"
      "    item\n      Caption = 'B'\n      Value = 2\n    end>\n"
      "  ItemIndex = 1\n"
      "end\n";
  TMemoryStream source, binary;
  source.WriteBuffer(text, static_cast<int>(std::strlen(text)));
  source.SetPosition(0);
  ObjectTextToBinary(&source, &binary);
  binary.SetPosition(0);
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* group = Make<TcxRadioGroup>(form.get());
  group->SetParent(form.get());
  TChangeCounter clicks, changes;
  group->OnClick = clicks.Event();
  group->Properties()->OnChange = changes.Event();
  group->Properties()->OnEditValueChanged = changes.Event();
  {
    TReader reader(&binary);
    reader.ReadRootComponent(group);
  }
  ASSERT_EQ(group->ButtonCount(), 2);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(group->EditValue().AsInteger(), 2);
  EXPECT_EQ(clicks.Count, 0);
  EXPECT_EQ(changes.Count, 0) << "loading changes nothing a handler hears of";
}

// ---- drawing without button windows

TEST(cxRadioGroupDrawing, InPlaceButtonsInEachLook) {
  struct TCase {
    TcxLookAndFeelKind Kind;
    bool Native;
  } cases[] = {{lfFlat, false}, {lfStandard, false}, {lfUltraFlat, false}, {lfOffice11, false}, {lfStandard, true}};
  for (auto& c : cases) {
    if (c.Native && !dxIsThemeUsableFor(totButton)) continue;
    auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
    AddRadioGroupTestItems(properties.get());
    properties->SetColumns(3);
    auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, true);
    style->LookAndFeel()->SetKind(c.Kind);
    style->LookAndFeel()->SetNativeStyle(c.Native);
    style->SetColor(clWhite);
    TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
    auto viewInfo = MakeOwned<TcxCustomRadioGroupViewInfo>();
    const TRect bounds(0, 0, 240, 24);
    data->Calculate(bounds, TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(), false);
    data->EditValueToDrawValue(nullptr, Variant(2), viewInfo.get());
    ASSERT_EQ(viewInfo->ButtonCount(), 3);
    EXPECT_EQ(viewInfo->ItemIndex, 1);
    EXPECT_EQ(viewInfo->ButtonsInfo[0]->Bounds.Left, 1) << "in-place button offset";

    TTestDib dib(240, 24);
    const RECT all{0, 0, 240, 24};
    FillRect(dib.DC(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    auto platformCanvas = MakeOwned<TCanvas>();
    platformCanvas->SetHandle(dib.DC());
    TcxCanvas* canvas = Make<TcxCanvas>(platformCanvas.get());
    for (int i = 0; i < 3; ++i) viewInfo->PaintEditButton(canvas, i);
    TObject::Free(canvas);
    platformCanvas->SetHandle(nullptr);

    // Each glyph: drawn, and the chosen one differs from the others (its dot).
    const TSize glyph = style->LookAndFeel()->GetAvailablePainter(totButton)->RadioButtonSize();
    auto glyphPixels = [&](int AButton) {
      auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(viewInfo->ButtonsInfo[static_cast<size_t>(AButton)]);
      const TRect r = button->GetGlyphRect(nullptr, glyph, false, taRightJustify);
      std::vector<DWORD> pixels;
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) pixels.push_back(GetPixel(dib.DC(), x, y));
      return pixels;
    };
    const auto first = glyphPixels(0), chosen = glyphPixels(1), last = glyphPixels(2);
    EXPECT_EQ(first, last) << "look " << c.Kind;
    EXPECT_NE(first, chosen) << "look " << c.Kind;
    int drawn = 0;
    for (DWORD p : first) drawn += p != RGB(255, 255, 255);
    EXPECT_GT(drawn, glyph.cx) << "look " << c.Kind;
    // The caption right of each glyph.
    for (int i = 0; i < 3; ++i) {
      const TRect b = viewInfo->ButtonsInfo[static_cast<size_t>(i)]->Bounds;
      int text = 0;
      for (int y = b.Top; y < b.Bottom; ++y)
        for (int x = b.Left + glyph.cx + 4; x < b.Right; ++x) text += GetPixel(dib.DC(), x, y) != RGB(255, 255, 255);
      EXPECT_GT(text, 5) << "caption " << i << ", look " << c.Kind;
    }
  }
}

TEST(cxRadioGroupDrawing, ButtonWindowsTakeTheLookOfTheGroupsBorder) {
  struct TCase {
    TcxEditBorderStyle Border;
    TcxLookAndFeelKind Kind;
  } cases[] = {{ebsFlat, lfFlat}, {ebs3D, lfStandard}, {ebsUltraFlat, lfUltraFlat}, {ebsOffice11, lfOffice11}};
  for (auto& c : cases) {
    TRadioGroupForm f;
    f.Group->Style()->LookAndFeel()->SetNativeStyle(false);
    f.Group->Style()->SetBorderStyle(c.Border);
    f.Group->SetItemIndex(1);
    PumpQueuedMessages();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Group->RadioButtons(i)->LookAndFeel()->Kind(), c.Kind) << c.Border;
    // The chosen button's glyph differs from the others' by its dot; each shows a caption.
    TTestWindowPixels first(f.Button(0)), chosen(f.Button(1));
    const TRect glyph = f.Group->RadioButtons(0)->ButtonRect();
    ASSERT_FALSE(glyph.IsEmpty());
    const COLORREF background = first.At(first.Width() - 1, 0);
    int differing = 0, drawn = 0;
    for (int y = glyph.Top; y < glyph.Bottom; ++y)
      for (int x = glyph.Left; x < glyph.Right; ++x) {
        differing += first.At(x, y) != chosen.At(x, y);
        drawn += first.At(x, y) != background;
      }
    EXPECT_GT(differing, 3) << c.Border;
    EXPECT_GT(drawn, glyph.Width()) << c.Border;
    const TRect caption(glyph.Right + 4, 0, first.Width(), first.Height());
    EXPECT_GT(first.Count(caption, background, false), 5) << c.Border;
  }
}

// The buttons fill the group's client area up to its edges, so the frame must lie
// outside it: its right and bottom edges stay whole beside and under the buttons.
TEST(cxRadioGroupDrawing, TheFrameStaysClosedBesideAndUnderTheButtons) {
  for (TcxEditBorderStyle border : {ebsSingle, ebsThick, ebsUltraFlat}) {
    TRadioGroupForm f;
    f.Group->Style()->LookAndFeel()->SetNativeStyle(false);
    f.Group->Style()->SetBorderStyle(border);
    f.Group->Style()->SetBorderColor(clRed);
    PumpQueuedMessages();
    TcxCustomEditViewInfo* info = f.Group->EditViewInfo();
    ASSERT_FALSE(info->NativeStyle) << border;
    const COLORREF frame = ColorToRGB(info->BorderColor);
    const TRect client = info->ClientRect;
    const TRect first = f.Group->Buttons(0)->BoundsRect(), last = f.Group->Buttons(2)->BoundsRect();
    ASSERT_EQ(first.Right, client.Right) << border;
    ASSERT_GE(last.Bottom, client.Bottom - 2) << border;
    TTestWindowPixels pixels(f.Group->Handle());
    int openRows = 0, openColumns = 0;
    for (int y = first.Top; y < last.Bottom; ++y)
      openRows += pixels.Count(TRect(client.Right, y, pixels.Width(), y + 1), frame) == 0;
    for (int x = first.Left; x < first.Right; ++x)
      openColumns += pixels.Count(TRect(x, client.Bottom, x + 1, pixels.Height()), frame) == 0;
    EXPECT_EQ(openRows, 0) << "right edge, border " << border;
    EXPECT_EQ(openColumns, 0) << "bottom edge, border " << border;
  }
}

namespace {

// A skin that draws every radio glyph as a red square, a disabled one blue.
class TRadioGroupRedSkin : public TcxCustomLookAndFeelPainter {
 public:
  void DrawRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState, bool, bool, TColor,
                       bool) const override {
    ACanvas->FillRect(TRect(X, Y, X + 12, Y + 12), AState == cxbsDisabled ? clBlue : clRed);
  }
  TSize RadioButtonSize() const override { return TSize(12, 12); }
};
const TRadioGroupRedSkin RadioGroupRedSkin;

}  // namespace

TEST(cxRadioGroupDrawing, ASkinnedButtonDrawsOverTheGroupsBackground) {
  TRadioGroupForm f;
  f.Group->Style()->SetColor(clLime);
  f.Group->RadioButtons(0)->LookAndFeel()->SetSkinPainter(&RadioGroupRedSkin);
  PumpQueuedMessages();
  // A plain button would fill with its own colour; the skinned one shows the group's.
  f.Group->RadioButtons(0)->SetColor(clYellow);
  TTestWindowPixels pixels(f.Button(0));
  const int top = (pixels.Height() - 12) / 2;
  EXPECT_EQ(pixels.Count(TRect(1, top, 13, top + 12), RGB(255, 0, 0)), 144);
  EXPECT_EQ(pixels.At(15, top + 6), RGB(0, 255, 0)) << "the group's background between glyph and caption";
  EXPECT_GT(pixels.Count(TRect(20, 0, pixels.Width(), pixels.Height()), RGB(0, 255, 0), false), 5) << "the caption";
  EXPECT_FALSE(f.Group->SkinsPaintCopy());
  // The glyph is drawn in the button's state.
  f.Group->SetEnabled(false);
  PumpQueuedMessages();
  TTestWindowPixels disabled(f.Button(0));
  EXPECT_EQ(disabled.Count(TRect(1, top, 13, top + 12), RGB(0, 0, 255)), 144);
  f.Group->RadioButtons(0)->LookAndFeel()->SetSkinPainter(nullptr);
}

// A button of the group writes its caption in the group's caption font and
// colour, and never embossed, even while the group is disabled.
TEST(cxRadioGroupDrawing, ButtonCaptionsTakeTheGroupsCaptionLook) {
  TRadioGroupForm f;
  f.Group->Style()->LookAndFeel()->SetNativeStyle(false);
  f.Group->Style()->SetTextColor(clRed);
  f.Group->RadioButtons(0)->Font()->SetColor(clBlue);
  PumpQueuedMessages();
  TTestWindowPixels pixels(f.Button(0));
  const TRect caption(20, 0, pixels.Width(), pixels.Height());
  EXPECT_GT(pixels.Count(caption, RGB(255, 0, 0)), 5) << "the group's colour";
  EXPECT_EQ(pixels.Count(caption, RGB(0, 0, 255)), 0) << "not the button's own";

  f.Group->SetEnabled(false);
  PumpQueuedMessages();
  TTestWindowPixels disabled(f.Button(0));
  const COLORREF background = disabled.At(disabled.Width() - 1, 0);
  EXPECT_GT(disabled.Count(caption, background, false), 5) << "the caption";
  EXPECT_EQ(disabled.Count(caption, ColorToRGB(clBtnHighlight)), 0) << "no embossed text";
}

TEST(cxRadioGroupDrawing, ButtonMetricsAndThemeStates) {
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, true);
  style->LookAndFeel()->SetNativeStyle(false);
  for (bool inplace : {false, true}) {
    TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), inplace));
    TcxButtonGroupMetrics m;
    static_cast<TcxCustomRadioGroupViewData*>(data.get())->GetButtonMetrics(false, nullptr, m);
    EXPECT_EQ(m.TextGap, 3);
    EXPECT_EQ(m.AutoTextGap, 7);
    EXPECT_EQ(m.WidthAdjust, inplace ? -5 : -6);
    EXPECT_EQ(m.LeftMargin, inplace ? 1 : 6);
    EXPECT_EQ(m.ButtonOffset, inplace ? 1 : 6);
    EXPECT_EQ(m.LayoutWidthAdjust, inplace ? -2 : -6);
    EXPECT_EQ(m.ColumnSpacing, 0);
    EXPECT_GT(m.GlyphWidth, 0);
  }
  const int unchecked[] = {4, 1, 3, 2}, checked[] = {8, 5, 7, 6};
  for (TcxEditButtonState s : {ebsDisabled, ebsNormal, ebsPressed, ebsSelected}) {
    EXPECT_EQ(cxRadioGroupThemeState(false, s), unchecked[static_cast<int>(s)]);
    EXPECT_EQ(cxRadioGroupThemeState(true, s), checked[static_cast<int>(s)]);
  }
}

// ---- registration

TEST(cxRadioGroupModule, RegisteredAsAnEditorKindWithAFilterHelper) {
  EXPECT_EQ(cxEditPropertiesRegistry()->FindByDescription(L"RadioGroup"), TcxRadioGroupProperties::StaticClass());
  TcxCustomFilterEditHelperClass helper =
      cxFilterEditsControllerInstance()->FindHelper(TcxRadioGroupProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterRadioGroupHelper::Instance());
  auto properties = MakeOwned<TcxRadioGroupProperties>(nullptr);
  AddRadioGroupTestItems(properties.get());
  properties->SetDefaultCaption(L"(none)");
  properties->SetDefaultValue(Variant(-1));
  EXPECT_TRUE(helper->UseDisplayValue());
  EXPECT_TRUE(helper->GetSupportedFilterOperators(properties.get(), nullptr, true).Contains(fcoInList));
  EXPECT_EQ(helper->GetSupportedFilterOperators(properties.get(), nullptr, false),
            (TcxFilterControlOperators{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks}));

  // A condition is typed in a fixed list of the item captions.
  Owned<TcxCustomEdit> edit(helper->GetFilterEdit(properties.get()));
  auto* combo = dynamic_cast<TcxCustomComboBox*>(edit.get());
  ASSERT_NE(combo, nullptr);
  TcxCustomComboBoxProperties* list = combo->ActiveProperties();
  ASSERT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->Items()->Get(0), L"A");
  EXPECT_EQ(list->Items()->Get(2), L"C");
  EXPECT_EQ(list->DropDownListStyle(), lsFixedList);
  EXPECT_FALSE(static_cast<bool>(list->OnChange)) << "the radio group's events stay with the radio group";
  struct TCase {
    Variant Value;
    int Entry;
    Variant Read;
    const wchar_t* Text;
  } cases[] = {
      {Variant(String(L"A")), 0, Null(), L"A"},  // the item's own value, even Null
      {Variant(2), 1, Variant(2), L"B"},
      {Variant(String(L"c")), 2, Variant(String(L"c")), L"C"},
      {Variant(String(L"x")), -1, Variant(-1), L"(none)"},
  };
  for (auto& c : cases) {
    helper->SetFilterValue(edit.get(), properties.get(), c.Value);
    EXPECT_EQ(combo->ItemIndex(), c.Entry) << c.Entry;
    Variant v;
    String text = L"unset";
    helper->GetFilterValue(edit.get(), properties.get(), v, text);
    EXPECT_TRUE(cxVariantsSameTypeAndValue(v, c.Read)) << c.Entry;
    EXPECT_EQ(text, c.Text) << c.Entry;
  }
}

// ---- in place

TEST(cxRadioGroupInplace, ActivationByMouseChoosesTheButtonUnderThePoint) {
  SetCursorPos(0, 0);
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(80, 80, 320, 200);
  auto* group = Make<TcxRadioGroup>(form.get(), true);
  group->SetParent(form.get());
  group->SetBounds(30, 20, 240, 60);
  AddRadioGroupTestItems(group->Properties());
  group->Properties()->SetColumns(3);
  form->Show();
  PumpQueuedMessages();
  ASSERT_EQ(group->ButtonCount(), 3);
  ASSERT_EQ(group->ItemIndex(), -1);
  // The point is the host's: the middle of the second button, moved by the group's place.
  const TRect second = group->EditViewInfo()->ButtonsInfo[1]->Bounds;
  const int x = group->Left() + second.Left + second.Width() / 2;
  const int y = group->Top() + second.Top + second.Height() / 2;
  TcxCustomEditData* data = nullptr;
  // A point off the buttons activates without pressing any.
  group->ActivateByMouse(TShiftState{ssLeft}, 1, 1, data);
  PumpQueuedMessages();
  EXPECT_EQ(GetCapture(), nullptr);
  group->ActivateByMouse(TShiftState{ssLeft}, x, y, data);
  PumpQueuedMessages();
  EXPECT_EQ(GetCapture(), group->Buttons(1)->Handle()) << "the press went to the second button";
  EXPECT_EQ(group->ItemIndex(), -1) << "the press alone does not choose";
  // The user lets go of the button where it was pressed.
  SendMessageW(group->Buttons(1)->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(second.Width() / 2, second.Height() / 2));
  PumpQueuedMessages();
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(group->EditValue().AsInteger(), 2);
  TObject::Free(data);
}

TEST(cxRadioGroupInplace, ButtonsAskForArrowsAndTabOnlyInPlace) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(80, 80, 320, 200);
  for (bool inplace : {false, true}) {
    auto* group = Make<TcxRadioGroup>(form.get(), inplace);
    group->SetParent(form.get());
    group->SetBounds(10, 10, 240, 100);
    AddRadioGroupTestItems(group->Properties());
    form->Show();
    PumpQueuedMessages();
    ASSERT_EQ(group->ButtonCount(), 3);
    const LRESULT code = SendMessageW(group->Buttons(0)->Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_EQ((code & DLGC_WANTARROWS) != 0, inplace);
    EXPECT_EQ((code & DLGC_WANTTAB) != 0, inplace);
    EXPECT_TRUE(group->IsInternalControl(group->Buttons(2)));
    TObject::Free(group);
  }
}
