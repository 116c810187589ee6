// The repository item an editor takes its settings from may be freed by the
// application's own handler while a key or a step the user gives is still
// being handled: what follows asks the editor for its settings again instead
// of reading the freed ones.
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "platform/gui/Menus.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct TRepositoryItemGoneFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free() {
    if (++Calls == 1) TObject::Free(Victim);
  }
  void Editing(TObject*, bool&) { Free(); }
  void Click(TObject*) { Free(); }
  void Change(TObject*) { Free(); }
  // The value handler reads every text it is asked about as ten.
  void GetValue(TObject*, const String&, Variant& AValue, String&, bool& AError) {
    AValue = Variant(10);
    AError = false;
    Free();
  }
};

std::vector<INPUT> RepositoryItemGoneChord(WORD AModifier, WORD AKey) {
  return {cxtest::KeyInput(AModifier, false), cxtest::KeyInput(AKey, false), cxtest::KeyInput(AKey, true),
          cxtest::KeyInput(AModifier, true)};
}

}  // namespace

// A lookup editor (the last-used list, the image combo) that has not been
// edited yet asks its editing handler before an arrow or page key steps
// through its items; a memo asks it before Enter or Tab goes into its text;
// the clear key empties the image combo, which is a click; a letter typed
// into a fixed-list combo finds the item it begins, whose text is a change.
// The handler frees the repository item: the key goes on with the editor's
// own settings, and the form goes on taking input.
TEST(cxEditRepositoryItemGone, AHandlerThatFreesTheItemLetsTheKeyGoOn) {
  enum TKind { kMRU, kImageCombo, kMemo, kFixedListCombo };
  enum THandler { hEditing, hClick, hChange };
  const struct {
    const char* Name;
    TKind Kind;
    std::vector<INPUT> Keys;
    THandler Handler = hEditing;
  } cases[] = {
      {"last-used list, Down", kMRU, cxtest::KeyTapInputs({VK_DOWN})},
      {"last-used list, Page Down", kMRU, cxtest::KeyTapInputs({VK_NEXT})},
      {"last-used list, Up", kMRU, cxtest::KeyTapInputs({VK_UP})},
      {"image combo, Down", kImageCombo, cxtest::KeyTapInputs({VK_DOWN})},
      {"image combo, Page Up", kImageCombo, cxtest::KeyTapInputs({VK_PRIOR})},
      {"image combo, the clear key", kImageCombo, RepositoryItemGoneChord(VK_CONTROL, VK_DELETE), hClick},
      {"memo, Enter", kMemo, cxtest::KeyTapInputs({VK_RETURN})},
      {"memo, Tab", kMemo, cxtest::KeyTapInputs({VK_TAB})},
      {"memo, Ctrl+Enter", kMemo, RepositoryItemGoneChord(VK_CONTROL, VK_RETURN)},
      {"fixed-list combo, a letter", kFixedListCombo, cxtest::KeyTapInputs({'B'}), hChange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    THeapGuard heap;
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    TcxCustomEdit* edit = nullptr;
    TcxTextEdit* next = nullptr;
    TcxEditRepositoryItem* item = nullptr;
    if (c.Kind == kMRU) {
      cxtest::TEditAboveNext<TcxMRUEdit, TcxEditRepositoryMRUItem> f(form, true);
      for (const wchar_t* s : {L"ash", L"beech", L"cherry"}) f.Properties->LookupItems()->Add(s);
      edit = f.Edit, next = f.Next, item = f.Item;
    } else if (c.Kind == kImageCombo) {
      cxtest::TEditAboveNext<TcxImageComboBox, TcxEditRepositoryImageComboBoxItem> f(form, true);
      for (int i = 0; i < 3; ++i) {
        auto* entry = static_cast<TcxImageComboBoxItem*>(f.Properties->Items()->Add());
        entry->SetDescription(L"Entry " + IntToStr(i));
        entry->SetValue(Variant(i));
      }
      f.Properties->SetClearKey(TextToShortCut(L"Ctrl+Del"));
      f.Edit->SetEditValue(Variant(1));
      edit = f.Edit, next = f.Next, item = f.Item;
    } else if (c.Kind == kFixedListCombo) {
      cxtest::TEditAboveNext<TcxComboBox, TcxEditRepositoryComboBoxItem> f(form, true);
      for (const wchar_t* s : {L"ash", L"beech", L"cherry"}) f.Properties->Items()->Add(s);
      f.Properties->SetDropDownListStyle(lsFixedList);
      edit = f.Edit, next = f.Next, item = f.Item;
    } else {
      cxtest::TEditAboveNext<TcxMemo, TcxEditRepositoryMemoItem> f(form, true);
      f.Properties->SetWantReturns(true);
      f.Properties->SetWantTabs(true);
      edit = f.Edit, next = f.Next, item = f.Item;
    }
    t.FocusInner(edit);
    TRepositoryItemGoneFreer freer;
    freer.Victim = item;
    TObjectWatch gone(item);
    TcxObjectLinkScope editAlive(edit);
    switch (c.Handler) {
      case hEditing: edit->OnEditing = TcxEditEditingEvent::Bind<&TRepositoryItemGoneFreer::Editing>(&freer); break;
      case hClick: edit->OnClick = TNotifyEvent::Bind<&TRepositoryItemGoneFreer::Click>(&freer); break;
      case hChange: item->Properties()->OnChange = TNotifyEvent::Bind<&TRepositoryItemGoneFreer::Change>(&freer); break;
    }
    cxtest::SendInputs(c.Keys);
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    ASSERT_TRUE(editAlive.Alive());
    EXPECT_EQ(edit->RepositoryItem(), nullptr);
    t.FocusInner(next);
    t.Type(L"42");
    EXPECT_EQ(t.InnerText(), L"42");
  }
}

// A spin editor holding a text it cannot read asks the value handler for the
// current value before each step (a key, the wheel, a click on its button).
// The handler frees the repository item, the editor or the form: that step
// is not taken, nothing freed is read, and the form goes on taking input.
TEST(cxEditRepositoryItemGone, AValueHandlerThatFreesWhatAStepReadsEndsTheStep) {
  KeepsResourcesOnPurpose("the editors' shared solid-brush cache takes a colour on its first use");
  enum TVictim { vItem, vEditor, vForm };
  enum TStep { sUp, sPageUp, sCtrlUp, sWheel, sButton };
  const struct {
    const char* Name;
    TVictim Victim;
    TStep Step;
  } cases[] = {
      {"the repository item, Up", vItem, sUp},         {"the repository item, Page Up", vItem, sPageUp},
      {"the repository item, wheel", vItem, sWheel},   {"the repository item, the button", vItem, sButton},
      {"the editor, Up", vEditor, sUp},                {"the editor, the button", vEditor, sButton},
      {"the editor, wheel", vEditor, sWheel},          {"the form, Up", vForm, sUp},
      {"the form, Ctrl+Up", vForm, sCtrlUp},           {"the form, the button", vForm, sButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    THeapGuard heap;
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    cxtest::TEditAboveNext<TcxSpinEdit, TcxEditRepositorySpinItem> f(form, true);
    auto* edit = f.Edit;
    auto* next = f.Next;
    t.FocusInner(edit);
    t.Type(L"-");
    TRepositoryItemGoneFreer freer;
    freer.Victim = c.Victim == vItem     ? static_cast<TObject*>(f.Item)
                   : c.Victim == vEditor ? static_cast<TObject*>(edit)
                                         : t.Active.Form.release();
    TObjectWatch gone(freer.Victim);
    f.Properties->SetOnGetValue(TcxSpinEditGetValueEvent::Bind<&TRepositoryItemGoneFreer::GetValue>(&freer));
    switch (c.Step) {
      case sUp: cxtest::SendInputs(cxtest::KeyTapInputs({VK_UP})); break;
      case sPageUp: cxtest::SendInputs(cxtest::KeyTapInputs({VK_PRIOR})); break;
      case sCtrlUp: cxtest::SendInputs(RepositoryItemGoneChord(VK_CONTROL, VK_UP)); break;
      case sWheel: {
        const TPoint p = edit->ClientToScreen(TPoint(20, edit->Height() / 2));
        cxtest::SendInputs(MouseInputs({{p.X, p.Y, 0, 0}, {p.X, p.Y, MOUSEEVENTF_WHEEL, WHEEL_DELTA}}));
        break;
      }
      case sButton: {
        const TRect b = edit->EditViewInfo()->ButtonsInfo[0]->Bounds;
        const TPoint p = edit->ClientToScreen(TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
        cxtest::SendInputs(MouseInputs({{p.X, p.Y, MOUSEEVENTF_LEFTDOWN}, {p.X, p.Y, MOUSEEVENTF_LEFTUP}}));
        break;
      }
    }
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    if (c.Victim == vForm) continue;
    // Without its repository item the editor keeps the text it cannot read,
    // for the user to correct; typing goes on there.
    TcxCustomTextEdit* typed = c.Victim == vItem ? static_cast<TcxCustomTextEdit*>(edit) : next;
    t.FocusInner(typed);
    typed->SelectAll();
    t.Type(L"42");
    EXPECT_EQ(t.InnerText(), L"42");
  }
}

// A radio group whose buttons are its repository item's items asks its
// editing handler as a button is clicked; the handler frees the repository
// item, and the buttons go with its items. The click ends there, and the
// form goes on taking input.
TEST(cxEditRepositoryItemGone, AnEditingHandlerThatFreesTheItemEndsTheClickOfItsButton) {
  THeapGuard heap;
  cxtest::TEditTyping t;
  TForm* form = t.Active.Form.get();
  cxtest::TEditAboveNext<TcxRadioGroup, TcxEditRepositoryRadioGroupItem> f(form, true);
  f.Edit->SetBounds(20, 20, 180, 90);
  for (const wchar_t* caption : {L"ash", L"beech", L"cherry"}) f.Properties->Items()->Add()->SetCaption(caption);
  f.Next->SetTop(130);
  PumpQueuedMessages();
  ASSERT_EQ(f.Edit->ButtonCount(), 3);
  TRepositoryItemGoneFreer freer;
  freer.Victim = f.Item;
  TObjectWatch gone(f.Item);
  TcxObjectLinkScope groupAlive(f.Edit);
  f.Edit->OnEditing = TcxEditEditingEvent::Bind<&TRepositoryItemGoneFreer::Editing>(&freer);
  TWinControl* button = f.Edit->Buttons(1);
  cxtest::ClickAt(button->ClientToScreen(TPoint(8, button->Height() / 2)));
  ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
  PumpQueuedMessages();
  EXPECT_EQ(freer.Calls, 1);
  ASSERT_TRUE(groupAlive.Alive());
  EXPECT_EQ(f.Edit->ButtonCount(), 0) << "the buttons went with the items";
  t.FocusInner(f.Next);
  t.Type(L"42");
  EXPECT_EQ(t.InnerText(), L"42");
}
