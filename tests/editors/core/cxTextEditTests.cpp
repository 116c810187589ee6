#include "editors/core/cxTextEdit.h"

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditSpellChecker.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEditViewData.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MouseInput.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace {

// Properties whose editing style and item stepping a test chooses.
class TTextEdListProps : public TcxTextEditProperties {
  DECLARE_CLASS(TTextEdListProps, TcxTextEditProperties)
  using TcxTextEditProperties::TcxTextEditProperties;
  static inline TcxEditEditingStyle Style = esEdit;
  TcxEditEditingStyle GetEditingStyle() override { return HideCursor() ? esNoEdit : Style; }
};
IMPLEMENT_CLASS(TTextEdListProps, TcxTextEditProperties, nullptr)

class TTextEdListEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextEdListEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;
  bool CanStepLookupItems(bool) override { return true; }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TTextEdListProps>();
  }
};
IMPLEMENT_CLASS(TTextEdListEdit, TcxTextEdit, nullptr)

// Counts the keys the editor passes on after the edit had them.

// A text editor on an active form, its inner edit focused; input comes from
// the real keyboard and mouse.
struct TTextEdOnForm : cxtest::TEditTyping {
  TcxCustomTextEdit* Edit;
  explicit TTextEdOnForm(TcxEditEditingStyle AStyle = esEdit, bool AList = false) {
    TTextEdListProps::Style = AStyle;
    Edit = AList ? static_cast<TcxCustomTextEdit*>(Make<TTextEdListEdit>(Active.Form.get()))
                 : Make<TcxTextEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 200, 24);
    FocusInner(Edit);
  }
  ~TTextEdOnForm() { TTextEdListProps::Style = esEdit; }
  void AddItems(std::initializer_list<const wchar_t*> AItems) {
    for (const wchar_t* item : AItems) Edit->ActiveProperties()->LookupItems()->Add(item);
  }
};

}  // namespace

// A character of two code units is deleted whole by Backspace after it or
// Delete before it: a lone half would stay in the text and in the value.
TEST(cxTextEdit, BackspaceAndDeleteTakeACharacterOfTwoCodeUnitsWhole) {
  const struct {
    const char* Name;
    int Caret;
    WORD Key;
  } cases[] = {{"Backspace after it", 3, VK_BACK}, {"Delete before it", 1, VK_DELETE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextEdOnForm t;
    t.Edit->SetEditValue(Variant(String(L"a\U0001F600b")));
    t.Edit->SetSelection(c.Caret, 0);
    t.Press(c.Key);
    EXPECT_EQ(t.InnerText(), L"ab");
    ASSERT_TRUE(t.Edit->ValidateEdit(false));
    EXPECT_EQ(t.Edit->EditValue().AsString(), L"ab");
  }
}

TEST(cxTextEdit, TypedTextBecomesTheValueOnValidation) {
  TTextEdOnForm t;
  TChangeCounter changes, valueChanges;
  t.Edit->Properties()->OnChange = changes.Event();
  t.Edit->Properties()->OnEditValueChanged = valueChanges.Event();
  t.Type(L"oak");
  EXPECT_EQ(t.InnerText(), L"oak");
  EXPECT_EQ(t.Edit->Text(), L"oak");
  EXPECT_TRUE(t.Edit->ModifiedAfterEnter());
  EXPECT_EQ(changes.Count, 3);  // one per character
  EXPECT_TRUE(VarIsNull(t.Edit->EditValue()));
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->EditValue().AsString(), L"oak");
  EXPECT_EQ(valueChanges.Count, 1);
  // A value set in code shows at once and is not a user change.
  t.Edit->SetEditValue(Variant(L"walnut"));
  EXPECT_EQ(t.InnerText(), L"walnut");
  EXPECT_FALSE(t.Edit->ModifiedAfterEnter());
}

// The text, mask and combo editors run nothing of themselves once one of
// their change or validation handlers has freed them.
TEST(cxTextEdit, AChangeOrValidationHandlerMayFreeTheEditor) {
  using TMake = std::function<TcxCustomEdit*(TForm*)>;
  const std::pair<const char*, TMake> kinds[] = {
      {"text", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm); }},
      {"text in place", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm, true); }},
      {"mask", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxMaskEdit>(AForm); }},
      {"combo", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxComboBox>(AForm); }},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    cxtest::ExpectEveryHandlerMayFreeEditor(make);
  }
}

// An owner may free the editor from the handler asked whether editing may
// start, as the user types the first character or deletes: the editor runs
// nothing more of itself.
TEST(cxTextEdit, AnEditingHandlerMayFreeTheEditor) {
  using TMake = std::function<TcxCustomEdit*(TForm*)>;
  const std::pair<const char*, TMake> kinds[] = {
      {"text", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm); }},
      {"text in place", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm, true); }},
      {"mask", [](TForm* AForm) -> TcxCustomEdit* {
         auto* edit = Make<TcxMaskEdit>(AForm);
         edit->Properties()->SetEditMask(L"0000");
         return edit;
       }},
      {"combo", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxComboBox>(AForm); }},
  };
  const std::pair<const char*, std::vector<INPUT>> inputs[] = {
      {"a typed character", UnicodeTextInputs(L"7")},
      {"Delete", cxtest::KeyTapInputs({VK_DELETE})},
  };
  for (const auto& [kind, make] : kinds)
    for (const auto& [input, keys] : inputs) {
      SCOPED_TRACE(testing::Message() << kind << ", " << input);
      cxtest::ExpectInputMayFreeEditor(make, cxtest::TFreeingEvent::Editing, keys);
    }
}

// An owner may free the editor from its enter, exit or focus-change handler
// as Tab moves the focus into or out of it.
TEST(cxTextEdit, AFocusHandlerMayFreeTheEditor) {
  using TMake = std::function<TcxCustomEdit*(TForm*)>;
  const std::pair<const char*, TMake> kinds[] = {
      {"text", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm); }},
      {"mask", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxMaskEdit>(AForm); }},
      {"combo", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxComboBox>(AForm); }},
  };
  struct TCase {
    const char* Name;
    cxtest::TFreeingEvent Event;
    bool FocusBefore;
  };
  const TCase cases[] = {
      {"enter", cxtest::TFreeingEvent::Enter, true},
      {"exit", cxtest::TFreeingEvent::Exit, false},
      {"focus taken", cxtest::TFreeingEvent::FocusChanged, true},
      {"focus lost", cxtest::TFreeingEvent::FocusChanged, false},
  };
  for (const auto& [kind, make] : kinds)
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << kind << ", " << c.Name);
      cxtest::ExpectInputMayFreeEditor(make, c.Event, cxtest::KeyTapInputs({VK_TAB}), c.FocusBefore);
    }
}

// An owner may free the editor from its double-click handler, a double click
// in its text being the user's way to swap it for another.
TEST(cxTextEdit, ADoubleClickHandlerMayFreeTheEditor) {
  POINT cursor{};
  GetCursorPos(&cursor);
  TFinally restoreCursor{[&] { SetCursorPos(cursor.x, cursor.y); }};
  using TMake = std::function<TcxCustomEdit*(TForm*)>;
  const std::pair<const char*, TMake> kinds[] = {
      {"text", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm); }},
      {"mask", [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxMaskEdit>(AForm); }},
      {"combo", [](TForm* AForm) -> TcxCustomEdit* {
         auto* combo = Make<TcxComboBox>(AForm);
         combo->Properties()->Items()->Add(L"oak");
         combo->Properties()->Items()->Add(L"pine");
         // A double click steps a revertable combo box to its next item.
         combo->Properties()->SetRevertable(true);
         return combo;
       }},
  };
  INPUT press{}, release{};
  press.type = release.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    // Both clicks at one moment: a double click whatever the machine's speed.
    press.mi.time = release.mi.time = GetTickCount();
    cxtest::ExpectInputMayFreeEditor(make, cxtest::TFreeingEvent::DblClick, {press, release, press, release}, false,
                                     1, [](TcxCustomEdit* AEdit) {
                                       const TPoint text = AEdit->ClientToScreen(TPoint(10, AEdit->Height() / 2));
                                       SetCursorPos(text.X, text.Y);
                                     });
  }
}

// An in-place editor activated by a click takes a second click soon after
// as a double click; the owner's double-click handler may free the editor.
TEST(cxTextEdit, ADoubleClickHandlerMayFreeAnEditorActivatedByAClick) {
  POINT cursor{};
  GetCursorPos(&cursor);
  TFinally restoreCursor{[&] { SetCursorPos(cursor.x, cursor.y); }};
  // A double-click time no machine's load outlasts: the second click counts
  // however long the test takes to send it.
  const UINT doubleClickTime = GetDoubleClickTime();
  SetDoubleClickTime(600000);
  TFinally restoreTime{[&] { SetDoubleClickTime(doubleClickTime); }};
  cxtest::TEditTyping t;
  TForm* form = t.Active.Form.get();
  TcxCustomEdit* edit = Make<TcxTextEdit>(form, true);
  TcxCustomEdit* next = Make<TcxTextEdit>(form);
  edit->SetParent(form);
  next->SetParent(form);
  edit->SetBounds(20, 20, 200, 24);
  next->SetBounds(20, 60, 200, 24);
  cxtest::TEditFreer freer;
  cxtest::BindFreeingHandler(edit, cxtest::TFreeingEvent::DblClick, freer);
  TcxObjectLinkScope alive(edit);
  TcxCustomEditData* data = nullptr;
  TFinally freeData{[&] { TObject::Free(data); }};
  edit->ActivateByMouse(TShiftState{ssLeft}, 30, 32, data);
  ReleaseCapture();
  PumpQueuedMessages();
  ASSERT_TRUE(alive.Alive());
  const TPoint text = edit->ClientToScreen(TPoint(10, edit->Height() / 2));
  SetCursorPos(text.X, text.Y);
  INPUT press{}, release{};
  press.type = release.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  cxtest::SendInputs({press, release});
  cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
}

// An in-place editor's owner may free it from the handler that takes the
// posted value, whichever key posts it.
TEST(cxTextEdit, APostHandlerMayFreeAnInPlaceEditor) {
  struct TCase {
    const char* Name;
    std::vector<INPUT> Keys;
    std::function<void(TcxCustomEdit*)> Prepare;
  };
  const TCase cases[] = {
      {"Enter", [] {
         std::vector<INPUT> keys = UnicodeTextInputs(L"7");
         for (const INPUT& in : cxtest::KeyTapInputs({VK_RETURN})) keys.push_back(in);
         return keys;
       }(),
       [](TcxCustomEdit* AEdit) { AEdit->Properties()->SetValidateOnEnter(true); }},
      {"the clear key with immediate posting", [] {
         std::vector<INPUT> keys = UnicodeTextInputs(L"7");
         for (const INPUT& in : cxtest::KeyTapInputs({VK_F2})) keys.push_back(in);
         return keys;
       }(),
       [](TcxCustomEdit* AEdit) {
         AEdit->Properties()->SetImmediatePost(true);
         AEdit->Properties()->SetClearKey(ShortCut(VK_F2, TShiftState()));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    cxtest::ExpectInputMayFreeEditor([](TForm* AForm) -> TcxCustomEdit* { return Make<TcxTextEdit>(AForm, true); },
                                     cxtest::TFreeingEvent::PostEditValue, c.Keys, false, 1, c.Prepare);
  }
}

TEST(cxTextEdit, SelectionClipboardAndUndoWithRealKeys) {
  TTextEdOnForm t;
  t.Type(L"pine wood");
  t.Press(VK_HOME, {VK_SHIFT});
  EXPECT_EQ(t.Edit->SelStart(), 0);
  EXPECT_EQ(t.Edit->SelLength(), 9);
  t.Press(VK_RIGHT);  // collapses to the selection's end
  EXPECT_EQ(t.Edit->SelStart(), 9);
  EXPECT_EQ(t.Edit->SelLength(), 0);
  t.Edit->SetSelection(0, 4);
  EXPECT_EQ(t.Edit->SelText(), L"pine");
  t.Press('X', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L" wood");
  EXPECT_EQ(Clipboard()->AsText(), L"pine");
  t.Press(VK_END);
  t.Press('V', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L" woodpine");
  // The edit's own undo takes the paste back.
  t.Press('Z', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L" wood");
  // The editor's undo goes back to the value it had when it took the focus.
  t.Edit->Undo();
  EXPECT_EQ(t.InnerText(), L"");
  EXPECT_FALSE(t.Edit->ModifiedAfterEnter());
}

TEST(cxTextEdit, MaxLengthHoldsForTypingAndPastingAndRefusesWhenAlreadyOver) {
  TTextEdOnForm t;
  t.Edit->ActiveProperties()->SetMaxLength(3);
  Clipboard()->SetAsText(L"12345");
  t.Press('V', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"123");
  EXPECT_EQ(t.Edit->SelStart(), 3);
  t.Type(L"9");
  EXPECT_EQ(t.InnerText(), L"123");
  // Text set in code may be longer; a replacement after it is refused.
  t.Edit->SetEditValue(Variant(L"abcdef"));
  t.Edit->SetSelection(5, 0);
  t.Edit->SetKeyboardAction(true);
  String newText;
  int newSelStart = 0;
  EXPECT_FALSE(t.Edit->PrepareSelTextReplacement(L"x", newText, newSelStart));
  t.Edit->SetKeyboardAction(false);
}


// A paste under a length limit keeps what the user has after the selection:
// what it inserts is cut to the room left (whole characters), and the edit's
// own undo takes it back.
TEST(cxTextEdit, APasteUnderALengthLimitCutsWhatItInsertsNotTheTextAfterIt) {
  const struct {
    const char* Name;
    int MaxLength, SelStart, SelLength;
    const wchar_t* Pasted;
    const wchar_t* Result;
    int Caret;
  } cases[] = {
      {"into the middle", 8, 3, 0, L"XYZ", L"abcXYdef", 5},
      {"over a selection", 6, 1, 2, L"XYZ", L"aXYdef", 3},
      {"a character of two units that does not fit", 8, 3, 0, L"X\U0001F600", L"abcXdef", 4},
      {"no room left", 6, 6, 0, L"XYZ", L"abcdef", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextEdOnForm t;
    t.Edit->ActiveProperties()->SetMaxLength(c.MaxLength);
    t.Type(L"abcdef");
    t.Edit->SetSelection(c.SelStart, c.SelLength);
    Clipboard()->SetAsText(c.Pasted);
    t.Press('V', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), c.Result);
    EXPECT_EQ(t.Edit->SelStart(), c.Caret);
    if (String(c.Result) == L"abcdef") continue;
    t.Press('Z', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), L"abcdef");
  }
}

// A single-line editor takes the first line of a pasted text of several, by
// whichever road the paste goes: the keys (with a length limit or without)
// or a call from code while the editor is not focused.
TEST(cxTextEdit, APasteOfSeveralLinesTakesTheFirstLine) {
  const struct {
    const char* Name;
    int MaxLength;
    bool ByKeys;
  } cases[] = {
      {"Ctrl+V", 0, true},
      {"Ctrl+V with a length limit", 20, true},
      {"from code, not focused", 0, false},
      {"from code, not focused, with a length limit", 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextEdOnForm t;
    t.Edit->ActiveProperties()->SetMaxLength(c.MaxLength);
    t.Type(L"wood ");
    Clipboard()->SetAsText(L"oak\r\npine\r\nteak");
    if (c.ByKeys) {
      t.Press('V', {VK_CONTROL});
    } else {
      ::SetFocus(nullptr);
      PumpQueuedMessages();
      ASSERT_FALSE(t.Edit->Focused());
      t.Edit->PasteFromClipboard();
    }
    EXPECT_EQ(t.InnerText(), L"wood oak");
    EXPECT_EQ(t.Edit->Text(), L"wood oak");
  }
}
TEST(cxTextEdit, PasswordEchoKeepsTheTextAndMasksTheWindow) {
  TTextEdOnForm t;
  t.Edit->ActiveProperties()->SetEchoMode(eemPassword);
  PumpQueuedMessages();
  ASSERT_TRUE(t.Inner()->HandleAllocated());
  EXPECT_TRUE(GetWindowLongPtrW(t.Inner()->Handle(), GWL_STYLE) & ES_PASSWORD);
  // The recreated window keeps working with real keys.
  t.Inner()->SetFocus();
  PumpQueuedMessages();
  t.Type(L"s3cret");
  EXPECT_EQ(t.Edit->Text(), L"s3cret");
  EXPECT_NE(SendMessageW(t.Inner()->Handle(), EM_GETPASSWORDCHAR, 0, 0), 0);
  t.Edit->ActiveProperties()->SetPasswordChar(L'#');
  PumpQueuedMessages();
  EXPECT_EQ(SendMessageW(t.Inner()->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'#');
  EXPECT_EQ(t.Edit->Text(), L"s3cret");
  EXPECT_EQ(t.Edit->ActiveProperties()->GetDisplayText(Variant(t.Edit->Text())), L"######");
}

TEST(cxTextEdit, WindowTextAnswersFitTheBuffer) {
  TTextEdOnForm t;
  t.Edit->SetEditValue(Variant(L"abcdef"));
  wchar_t buffer[8] = L"zzzzzzz";
  struct Case {
    WPARAM size;
    LRESULT result;
    const wchar_t* text;
  };
  std::vector<Case> cases{{4, 3, L"abc"}, {1, 0, L""}, {7, 6, L"abcdef"}};
  // On 64 bits the size is a full WPARAM: one past the int range is a size, not 4.
  if constexpr (sizeof(WPARAM) > 4) cases.push_back({(WPARAM{1} << 32) + 4, 6, L"abcdef"});
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(t.Edit->Handle(), WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)), c.result) << c.size;
    EXPECT_EQ(String(buffer), c.text) << c.size;
  }
  EXPECT_EQ(SendMessageW(t.Edit->Handle(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(SendMessageW(t.Edit->Handle(), WM_GETTEXTLENGTH, 0, 0), 6);
  EXPECT_EQ(SendMessageW(t.Edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"maple")), 1);
  EXPECT_EQ(t.Edit->EditValue().AsString(), L"maple");
}

TEST(cxTextEdit, IncrementalSearchCompletesTypedTextAndBackspaceShortensIt) {
  struct Case {
    TcxEditEditingStyle style;
    const wchar_t* afterA;
    const wchar_t* afterPr;
  };
  for (const Case& c : {Case{esEdit, L"apple", L"apricot"}, Case{esEditList, L"Apple", L"Apricot"}}) {
    TTextEdOnForm t(c.style, true);
    t.AddItems({L"Apple", L"Apricot", L"Banana"});
    t.Type(L"a");
    EXPECT_EQ(t.InnerText(), c.afterA);
    EXPECT_EQ(t.Edit->SelStart(), 1);
    EXPECT_EQ(t.Edit->SelLength(), 4);
    EXPECT_TRUE(t.Edit->FindSelection());
    t.Type(L"pr");
    EXPECT_EQ(t.InnerText(), c.afterPr);
    EXPECT_EQ(t.Edit->SelText(), L"icot");
    t.Press(VK_BACK);
    EXPECT_EQ(t.InnerText(), c.afterA);
    EXPECT_EQ(t.Edit->SelText(), L"ple");
    // Enter with a completion chooses the item and selects all of it.
    t.Press(VK_RETURN);
    EXPECT_EQ(t.Edit->SelLength(), 5);
    EXPECT_EQ(t.Edit->ItemIndex(), 0);
  }
}

namespace {

// An application's change handler that refills the suggestions as the user
// types: once, in one of the ways an application changes the items.
enum class TRefillWay { ItemByItem, Assign, InPropertiesUpdate };

struct TSuggestionRefill : TObject {
  TcxCustomTextEdit* Edit = nullptr;
  TRefillWay Way = TRefillWay::ItemByItem;
  std::vector<const wchar_t*> Items;
  int Calls = 0;
  void Refill(TObject*) {
    if (Calls++) return;
    TcxCustomEditProperties* properties = Edit->Properties();
    TStrings* items = Edit->ActiveProperties()->LookupItems();
    switch (Way) {
      case TRefillWay::ItemByItem:
        items->Clear();
        for (const wchar_t* item : Items) items->Add(item);
        break;
      case TRefillWay::Assign: {
        Owned<TStringList> list = MakeOwned<TStringList>();
        for (const wchar_t* item : Items) list->Add(item);
        Edit->ActiveProperties()->SetLookupItems(list.get());
        break;
      }
      case TRefillWay::InPropertiesUpdate:
        properties->BeginUpdate();
        items->Clear();
        for (const wchar_t* item : Items) items->Add(item);
        properties->EndUpdate();
        break;
    }
  }
};

}  // namespace

// Refilling the items from the change handler while the user types keeps the
// typed text and the completion the search selected: the lists the refill
// passes through (an empty one after clearing) do not wipe it. A list that
// ends without the text leaves a list style empty, as a character that starts
// no item would; items changed from code later still make the text follow.
TEST(cxTextEdit, ItemsRefilledWhileTypingKeepTheTypedText) {
  const struct {
    TcxEditEditingStyle style;
    TRefillWay way;
    std::vector<const wchar_t*> items;
    const wchar_t* text;
    int selLength;
  } cases[] = {
      {esEditList, TRefillWay::ItemByItem, {L"Banana", L"Apple", L"Cherry"}, L"Apple", 4},
      {esEditList, TRefillWay::Assign, {L"Banana", L"Apple", L"Cherry"}, L"Apple", 4},
      {esEditList, TRefillWay::InPropertiesUpdate, {L"Banana", L"Apple", L"Cherry"}, L"Apple", 4},
      {esFixedList, TRefillWay::ItemByItem, {L"Banana", L"Apple", L"Cherry"}, L"Apple", 4},
      {esEdit, TRefillWay::ItemByItem, {L"Banana", L"Apple", L"Cherry"}, L"apple", 4},
      // The final list lacks the typed prefix.
      {esEditList, TRefillWay::ItemByItem, {L"Banana", L"Cherry"}, L"", 0},
      {esEditList, TRefillWay::Assign, {L"Banana", L"Cherry"}, L"", 0},
      {esEdit, TRefillWay::ItemByItem, {L"Banana", L"Cherry"}, L"apple", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.style) << " way " << static_cast<int>(c.way)
                                    << " items " << c.items.size());
    TTextEdOnForm t(c.style, true);
    t.AddItems({L"Apple", L"Apricot"});
    TSuggestionRefill refill;
    refill.Edit = t.Edit;
    refill.Way = c.way;
    refill.Items = c.items;
    t.Edit->Properties()->OnChange = TNotifyEvent::Bind<&TSuggestionRefill::Refill>(&refill);
    t.Type(L"a");
    ASSERT_GE(refill.Calls, 1);
    EXPECT_EQ(t.InnerText(), c.text);
    EXPECT_EQ(t.Edit->Text(), c.text);
    EXPECT_EQ(t.Edit->SelStart(), c.selLength ? 1 : 0);
    EXPECT_EQ(t.Edit->SelLength(), c.selLength);
    EXPECT_EQ(t.Edit->FindSelection(), c.selLength > 0);
    if (c.style == esEdit || !c.selLength) continue;
    // Out of typing the display follows the items at once.
    t.Edit->ActiveProperties()->LookupItems()->Clear();
    EXPECT_EQ(t.InnerText(), L"");
  }
}

TEST(cxTextEdit, SearchRunsOnlyWhereTheStyleAllowsIt) {
  {
    // Typing in the middle of free text does not search.
    TTextEdOnForm t(esEdit, true);
    t.AddItems({L"Apple"});
    t.Edit->SetEditValue(Variant(L"pp"));
    t.Edit->SetSelection(0, 0);
    t.Type(L"a");
    EXPECT_EQ(t.InnerText(), L"app");
    EXPECT_FALSE(t.Edit->FindSelection());
  }
  {
    // An edit list swallows a character that starts no item; Delete does nothing.
    TTextEdOnForm t(esEditList, true);
    t.AddItems({L"Apple", L"Banana"});
    t.Type(L"b");
    EXPECT_EQ(t.InnerText(), L"Banana");
    t.Type(L"x");
    EXPECT_EQ(t.InnerText(), L"Banana");
    t.Press(VK_DELETE);
    EXPECT_EQ(t.InnerText(), L"Banana");
  }
}

// Backspace with the caret at the start and nothing selected has nothing to
// take away: neither a chosen item nor a completion is searched again.
TEST(cxTextEdit, BackspaceAtTheStartLeavesTheTextAndTheCaret) {
  for (TcxEditEditingStyle style : {esEdit, esEditList}) {
    SCOPED_TRACE(static_cast<int>(style));
    TTextEdOnForm t(style, true);
    t.AddItems({L"Apple", L"Apricot"});
    if (style == esEdit)
      t.Type(L"a");  // a completion, its tail selected
    else
      t.Press(VK_DOWN);  // an item chosen
    const String text = t.InnerText();
    t.Press(VK_HOME);
    t.Press(VK_BACK);
    EXPECT_EQ(t.InnerText(), text);
    EXPECT_EQ(t.Edit->ItemIndex(), 0);
    EXPECT_EQ(t.Edit->SelStart(), 0);
    EXPECT_EQ(t.Edit->SelLength(), 0);
  }
}

TEST(cxTextEdit, ArrowAndPageKeysStepTheItemsWithoutWrapping) {
  TTextEdOnForm t(esEdit, true);
  t.AddItems({L"Oak", L"Pine", L"Walnut"});
  TChangeCounter clicks;
  t.Edit->OnClick = clicks.Event();
  t.Press(VK_DOWN);
  EXPECT_EQ(t.InnerText(), L"Oak");
  t.Press(VK_UP);  // first item: stays
  EXPECT_EQ(t.Edit->ItemIndex(), 0);
  t.Press(VK_NEXT, {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"Walnut");
  t.Press(VK_DOWN);  // last item: stays
  EXPECT_EQ(t.Edit->ItemIndex(), 2);
  EXPECT_EQ(clicks.Count, 2);
  EXPECT_TRUE(t.Edit->ModifiedAfterEnter());
  // One notch of the wheel, one item, whatever the wheel-lines setting.
  const TPoint over = t.Inner()->ClientToScreen(TPoint(5, 5));
  ASSERT_TRUE(SendMouseInput({{over.X, over.Y, MOUSEEVENTF_WHEEL, WHEEL_DELTA}}));
  PumpQueuedMessages();
  EXPECT_EQ(t.InnerText(), L"Pine");
}

TEST(cxTextEdit, FixedAndNoEditStylesHideTheSelection) {
  TTextEdOnForm t(esFixedList, true);
  t.AddItems({L"Oak", L"Pine"});
  t.Edit->SetEditValue(Variant(L"Pine"));
  t.Edit->SelectAll();
  EXPECT_EQ(t.Edit->SelStart(), 0);
  EXPECT_EQ(t.Edit->SelLength(), 0);
  // Left, Right and Delete only end the find selection and pass the key on.
  const std::size_t before = t.After.Keys.size();
  t.Press(VK_DELETE);
  EXPECT_EQ(t.InnerText(), L"Pine");
  ASSERT_GT(t.After.Keys.size(), before);
  EXPECT_EQ(t.After.Keys[before], VK_DELETE);
  t.Edit->ActiveProperties()->SetHideCursor(true);
  ASSERT_EQ(t.Edit->ActiveProperties()->GetEditingStyle(), esNoEdit);
  IcxInnerTextEdit* inner = t.Edit->InnerTextEdit();
  const int innerLength = inner->GetSelLength();
  t.Edit->SetSelection(1, 2);
  EXPECT_EQ(inner->GetSelLength(), innerLength);
  EXPECT_EQ(t.Edit->SelLength(), 0);
}

TEST(cxTextEdit, ClickPlacesTheCaretWhereTheMouseIs) {
  TTextEdOnForm t;
  t.Edit->SetEditValue(Variant(L"cedar"));
  const TPoint end = t.Inner()->ClientToScreen(TPoint(t.Inner()->Width() - 4, t.Inner()->Height() / 2));
  cxtest::ClickAt(end);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->SelStart() == 5; }));
  EXPECT_EQ(t.Edit->CursorPos(), 5);
  t.Edit->SetSelStart(2);
  EXPECT_EQ(t.Edit->CursorPos(), 2);
  const TPoint start = t.Inner()->ClientToScreen(TPoint(1, t.Inner()->Height() / 2));
  cxtest::ClickAt(start);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->SelStart() == 0; }));
  EXPECT_EQ(t.Edit->CursorPos(), 0);
  EXPECT_TRUE(t.Edit->Focused());
}

TEST(cxTextEdit, ViewDataKeepsOneZgRowAndClampsTheSelection) {
  auto edit = MakeOwned<TcxTextEdit>(nullptr);
  TObjectPtr<TcxCustomEditViewData> data(edit->ActiveProperties()->CreateViewData(edit->Style(), false));
  TObjectPtr<TcxCustomTextEditViewInfo> info(Make<TcxCustomTextEditViewInfo>());
  TObjectPtr<TBitmap> measure(Make<TBitmap>());
  measure->Canvas()->Font()->Assign(edit->Style()->GetVisibleFont());
  const int row = measure->Canvas()->TextHeight(L"Zg");
  // A text rectangle lower than one row of "Zg" grows to that row, as far as
  // the client rectangle allows, and never past it.
  for (int height : {row + 4, row + 6, 10}) {
    SCOPED_TRACE(height);
    data->Calculate(TRect(0, 0, 100, height), TPoint(-1, -1), cxmbNone, TShiftState(), info.get(), false);
    const TRect& client = info->ClientRect;
    ASSERT_LT(client.Height() - 4, row) << "the offsets alone leave less than a row";
    EXPECT_EQ(info->TextRect.Bottom, std::min(info->TextRect.Top + row, client.Bottom));
  }
  // A selection past the end draws nothing highlighted.
  info->Text = L"oak";
  info->SelStart = 7;
  info->SelLength = 2;
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetWidth(100);
  bitmap->SetHeight(30);
  TcxCanvas canvas(bitmap->Canvas());
  info->TextRect = TRect(0, 0, 100, 30);
  info->DrawText(&canvas);
  EXPECT_TRUE(info->TextOutData.Initialized);
  EXPECT_EQ(info->TextOutData.SelLength, 0);
  // Offset moves the prepared rows, not only the rectangle.
  const int x = cxGetTextRow(info->TextOutData.TextRows, 0)->TextOriginX;
  info->Offset(5, 0);
  EXPECT_EQ(cxGetTextRow(info->TextOutData.TextRows, 0)->TextOriginX, x + 5);
}

// A mark of one script with no letter of that script before it has nothing to
// sit on and makes the system edit of this platform fault while it lays the
// text out: it is taken out, typed or put in, while a mark on a letter of its
// script and a generic accent stay.
TEST(cxTextEdit, AStrayScriptMarkNeverReachesTheSystemEdit) {
  TTextEdOnForm t;
  t.Type(L"a\x0EC8" L"b");
  EXPECT_EQ(t.InnerText(), L"ab");
  EXPECT_EQ(t.Edit->SelStart(), 2);
  t.Type(L"\x0E81\x0EC8");
  EXPECT_EQ(t.InnerText(), L"ab\x0E81\x0EC8");
  SendMessageW(t.Inner()->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x\x0ECCy\x0E81\x0EB8"));
  EXPECT_EQ(t.InnerText(), L"xy\x0E81\x0EB8");
  // Deleting the letter under a mark leaves the mark stray: it goes too.
  t.Edit->SetSelStart(3);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"xy");
  t.Edit->SetEditValue(Variant(L"1\x0EC9"));
  EXPECT_EQ(t.InnerText(), L"1");
  // Typed over a selection, a stray mark leaves the selection as it is.
  t.Edit->SetEditValue(Variant(L"ab"));
  t.Edit->SetSelStart(1);
  t.Edit->SetSelLength(1);
  t.Type(L"\x0ECA");
  EXPECT_EQ(t.InnerText(), L"ab");
  // A Hebrew point on a box-drawing character beside an Arabic letter; a
  // point on a Hebrew letter and an accent on a Latin one.
  t.Edit->SetEditValue(Variant(L"\x10DB\x0E81" L"8\x08AF" L"7 \x2574\x05B8X"));
  EXPECT_EQ(t.InnerText(), L"\x10DB\x0E81" L"8\x08AF" L"7 \x2574X");
  t.Edit->SetEditValue(Variant(L"\x05E9\x05B8 e\x0301"));
  EXPECT_EQ(t.InnerText(), L"\x05E9\x05B8 e\x0301");
  // A digit or an unassigned code point of the mark's own block is no letter
  // to sit on; marks stacked on a letter stay.
  t.Edit->SetEditValue(Variant(L"\x0ED0\x0EC8\x0EFC\x0EC9\x0E80\x0ECA\x0E81\x0EB1\x0EC8"));
  EXPECT_EQ(t.InnerText(), L"\x0ED0\x0EFC\x0E80\x0E81\x0EB1\x0EC8");
  t.Edit->SetSelStart(0);
  t.Edit->SetSelLength(0);
  t.Edit->SetSelText(L"\x0EFC\x0EC8");
  EXPECT_EQ(t.InnerText(), L"\x0EFC\x0ED0\x0EFC\x0E80\x0E81\x0EB1\x0EC8");
  RedrawWindow(t.Inner()->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// A single-line kind painted with automatic height breaks a text that does
// not fit into rows; rows that do not fit the height are drawn from the top.
TEST(cxTextEdit, AutomaticHeightBreaksTheTextIntoRows) {
  namespace f = cxTextFormat;
  auto properties = MakeOwned<TcxTextEditProperties>(nullptr);
  properties->Alignment()->SetVert(taVCenter);
  Owned<TcxEditStyle> style{Make<TcxEditStyle>(nullptr, csNormal, nullptr, false)};
  TObjectPtr<TBitmap> measure(Make<TBitmap>());
  measure->Canvas()->Font()->Assign(style->GetVisibleFont());
  const int row = measure->Canvas()->TextHeight(L"Zg");
  const String longText = L"oak ash beech elm yew fir pine";
  struct TCase {
    const wchar_t* Name;
    bool AutoHeight;
    String Text;
    int Height;
    bool Broken, Centred;
  } const cases[] = {
      {L"fits one row", true, L"oak", 8 * row, false, true},
      {L"no automatic height", false, longText, 8 * row, false, true},
      {L"rows that fit", true, longText, 8 * row, true, true},
      {L"rows that do not fit", true, longText, row + 2, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Name));
    TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
    if (c.AutoHeight) data->PaintOptions.Include(epoAutoHeight);
    TObjectPtr<TcxCustomTextEditViewInfo> info(Make<TcxCustomTextEditViewInfo>());
    TcxCanvas canvas(measure->Canvas());
    data->EditValueToDrawValue(&canvas, Variant(c.Text), info.get());
    data->Calculate(TRect(0, 0, 60, c.Height), TPoint(-1, -1), cxmbNone, TShiftState(), info.get(), false);
    const unsigned flags = info->DrawTextFlags;
    EXPECT_EQ((flags & f::WordBreak) != 0, c.Broken);
    EXPECT_EQ((flags & f::EditControl) != 0, c.Broken);
    EXPECT_EQ((flags & f::SingleLine) != 0, !c.Broken);
    EXPECT_EQ((flags & f::AlignYMask) != 0, c.Centred);
  }
}

// The base line lies one pixel under the font's ascent, from the top, the
// bottom or the centre of the text rectangle as the text is aligned.
TEST(cxTextEdit, TheBaseLineFollowsTheVerticalAlignment) {
  auto font = MakeOwned<TFont>();
  font->SetName(L"Tahoma");
  font->SetSize(12);
  TObjectPtr<TBitmap> measure(Make<TBitmap>());
  measure->Canvas()->Font()->Assign(font.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(measure->Canvas()->Handle(), &metrics);
  TObjectPtr<TcxCustomTextEditViewInfo> info(Make<TcxCustomTextEditViewInfo>());
  info->Font = font.get();
  info->TextRect = TRect(10, 20, 110, 61);
  const struct {
    unsigned Flag;
    int BaseLine;
  } cases[] = {
      {0, 20 + metrics.tmAscent + 1},
      {0x10, 20 + (41 - metrics.tmHeight) / 2 + metrics.tmAscent + 1},
      {0x20, 61 - metrics.tmDescent + 1},
  };
  for (const auto& c : cases) {
    info->DrawTextFlags = c.Flag;
    EXPECT_EQ(info->GetTextBaseLine(), c.BaseLine) << c.Flag;
  }
  auto edit = MakeOwned<TcxTextEdit>(nullptr);
  EXPECT_TRUE(static_cast<TcxCustomEdit*>(edit.get())->HasTextBaseLine());
}

TEST(cxTextEditChinese, ChineseTextTypesAsWholeCharacters) {
  TTextEdOnForm t;
  t.Type(L"胡桃木");
  EXPECT_EQ(t.InnerText(), L"胡桃木");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->EditValue().AsString(), L"胡桃木");
  // A character outside the basic plane never goes in by half at the limit.
  t.Edit->SetEditValue(Variant(L""));
  t.Edit->ActiveProperties()->SetMaxLength(2);
  t.Type(L"木\U00020000");
  EXPECT_EQ(t.InnerText(), L"木");
  t.Edit->ActiveProperties()->SetMaxLength(3);
  t.Type(L"\U00020000");
  EXPECT_EQ(t.InnerText(), L"木\U00020000");
  // Pasted text is cut between characters too.
  t.Edit->SetEditValue(Variant(L""));
  t.Edit->ActiveProperties()->SetMaxLength(2);
  Clipboard()->SetAsText(L"松\U00020000");
  t.Press('V', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"松");
}

TEST(cxTextEditChinese, SearchCompletesChineseItems) {
  TTextEdOnForm t(esEditList, true);
  t.AddItems({L"橡木", L"胡桃木", L"胡杨"});
  t.Type(L"胡");
  EXPECT_EQ(t.InnerText(), L"胡桃木");
  EXPECT_EQ(t.Edit->SelText(), L"桃木");
  t.Type(L"杨");
  EXPECT_EQ(t.InnerText(), L"胡杨");
  EXPECT_EQ(t.Edit->ItemIndex(), 2);
}

namespace {

// A list whose wheel-lines setting a test chooses; counts its scroll messages.
class TTextEdWheelList : public TcxCustomEditListBox {
  DECLARE_CLASS(TTextEdWheelList, TcxCustomEditListBox)
  using TcxCustomEditListBox::TcxCustomEditListBox;
  static inline UINT Lines = 3;
  int VScrolls = 0;

 protected:
  UINT WheelScrollLines() override { return Lines; }
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_VSCROLL) ++VScrolls;
    TcxCustomEditListBox::WndProc(Message);
  }
};
IMPLEMENT_CLASS(TTextEdWheelList, TcxCustomEditListBox, (ConstructWith<TTextEdWheelList, TComponent>))

class TTextEdListLookup : public TcxCustomTextEditLookupData {
  DECLARE_CLASS(TTextEdListLookup, TcxCustomTextEditLookupData)
  using TcxCustomTextEditLookupData::TcxCustomTextEditLookupData;
  TClassOf<TcxCustomEditListBox, TComponent*> GetListBoxClass() const override {
    return TClassOf<TcxCustomEditListBox, TComponent*>::Of<TTextEdWheelList>();
  }
};
IMPLEMENT_CLASS(TTextEdListLookup, TcxCustomTextEditLookupData, nullptr)

class TTextEdPopupProps : public TTextEdListProps {
  DECLARE_CLASS(TTextEdPopupProps, TTextEdListProps)
  using TTextEdListProps::TTextEdListProps;
  TcxTextEditLookupDataClass GetLookupDataClass() const override {
    return TcxTextEditLookupDataClass::Of<TTextEdListLookup>();
  }
};
IMPLEMENT_CLASS(TTextEdPopupProps, TTextEdListProps, nullptr)

class TTextEdPopupEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextEdPopupEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TTextEdPopupProps>();
  }
};
IMPLEMENT_CLASS(TTextEdPopupEdit, TcxTextEdit, nullptr)

}  // namespace

TEST(cxTextEditListBox, AnOpenListMovesItsHighlightUntilAnItemIsChosen) {
  cxtest::TActiveForm active;
  auto* edit = Make<TTextEdPopupEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  for (int i = 0; i < 30; ++i) edit->ActiveProperties()->LookupItems()->Add(L"木材 " + IntToStr(i));
  TcxCustomTextEditLookupData* data = edit->LookupData();
  data->Initialize(active.Form.get());
  auto* list = static_cast<TTextEdWheelList*>(data->List());
  ASSERT_NE(list, nullptr);
  data->PositionVisualArea(TRect(10, 50, 160, 130));
  PumpQueuedMessages();
  ASSERT_TRUE(list->IsVisible());
  EXPECT_EQ(list->Items()->Count(), 30);
  edit->ActiveProperties()->LookupItems()->Add(L"松木");
  EXPECT_EQ(list->Items()->Count(), 31);

  // Stepping moves the highlight only; choosing makes it current.
  data->Go(egdNext, false);
  data->Go(egdNext, false);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(data->GetCurrentKey().AsInteger(), -1);
  EXPECT_EQ(edit->Text(), L"");
  data->SelectItem();
  EXPECT_EQ(data->GetCurrentKey().AsInteger(), 1);
  EXPECT_EQ(edit->Text(), L"木材 1");

  // The wheel: lines as set; a page for "one screen at a time"; nothing for none.
  struct Case {
    UINT lines;
    int scrolls;
    bool used;
  };
  for (const Case& c : {Case{2, 2, true}, Case{WHEEL_PAGESCROLL, 1, true}, Case{0, 0, false}}) {
    TTextEdWheelList::Lines = c.lines;
    list->VScrolls = 0;
    EXPECT_EQ(list->DoMouseWheel(TShiftState(), -WHEEL_DELTA, TPoint()), c.used) << c.lines;
    EXPECT_EQ(list->VScrolls, c.scrolls) << c.lines;
  }
  TTextEdWheelList::Lines = 3;
}

namespace {

// A checker that only records what the editor tells it.
struct TTextEdSpellLog : IcxSpellChecker2 {
  int Layouts = 0, Texts = 0, Selections = 0;
  std::vector<bool> Focus;
  bool IsSpellCheckerWindow(HWND) override { return false; }
  void DrawMisspellings(TWinControl*) override {}
  void LayoutChanged(TWinControl*) override { ++Layouts; }
  void SelectionChanged(TWinControl*) override { ++Selections; }
  void TextChanged(TWinControl*) override { ++Texts; }
  void Undo(TWinControl*) override {}
  void FocusChanged(TWinControl*, bool AFocused) override { Focus.push_back(AFocused); }
};

}  // namespace

// The auto-correction record travels by address: a record that is not
// readable memory of this process is ignored instead of read.
TEST(cxTextEdit, AutoCorrectionReadsOnlyARecordOfARegisteredChecker) {
  TTextEdOnForm t;
  t.Edit->SetEditValue(Variant(L"teh oak"));
  const wchar_t* word = L"the";
  TcxSpellCheckerAutoCorrectWordInfo info{word, 0, 3, 3};
  const HWND wnd = t.Edit->Handle();
  const UINT message = cxSpellCheckerAutoCorrectMessage();
  ASSERT_NE(message, 0u);
  SendMessageW(wnd, message, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(t.InnerText(), L"teh oak");  // no checker: nothing happens

  TTextEdSpellLog checker;
  cxSpellCheckerHooks().Checker2 = &checker;
  TFinally unregister{[] { cxSpellCheckerHooks().Checker2 = nullptr; }};
  for (LPARAM bogus : {LPARAM(0), LPARAM(0x10), LPARAM(-64)}) SendMessageW(wnd, message, 0, bogus);
  TcxSpellCheckerAutoCorrectWordInfo dangling{reinterpret_cast<const wchar_t*>(0x20), 0, 3, 3};
  SendMessageW(wnd, message, 0, reinterpret_cast<LPARAM>(&dangling));
  EXPECT_EQ(t.InnerText(), L"teh oak");
  SendMessageW(wnd, message, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(t.InnerText(), L"the oak");
  EXPECT_EQ(t.Edit->SelStart(), 3);
  EXPECT_GT(checker.Texts, 0);
}

// Right-aligned text with left alignment for editing: the inner edit paints
// it right while unfocused; focused, the edit itself shows it from the left.
TEST(cxTextEdit, RightAlignedTextMovesLeftOnlyWhileFocused) {
  TTextEdOnForm t;
  t.Edit->ActiveProperties()->Alignment()->SetHorz(taRightJustify);
  ASSERT_TRUE(t.Edit->ActiveProperties()->UseLeftAlignmentOnEditing());
  t.Edit->SetEditValue(Variant(L"OAK"));
  auto* other = Make<TEdit>(t.Active.Form.get());
  other->SetParent(t.Active.Form.get());
  other->SetBounds(20, 100, 100, 24);
  TWinControl* inner = t.Inner();
  // The first and last columns with ink, painted through the message's DC.
  auto inkColumns = [inner]() {
    const int w = inner->Width(), h = inner->Height();
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->SetSize(w, h);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, w, h));
    SendMessageW(inner->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(canvas->Handle()), 0);
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if ((ColorToRGB(canvas->GetPixel(x, y)) & 0xFFFFFF) != 0xFFFFFF) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return std::pair<int, int>(first, last);
  };
  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == other->Handle(); }));
  const auto unfocused = inkColumns();
  ASSERT_GE(unfocused.first, 0);
  EXPECT_GT(unfocused.first, inner->Width() / 2);
  EXPECT_GE(unfocused.second, inner->Width() - 12);

  inner->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
  const auto focused = inkColumns();
  ASSERT_GE(focused.first, 0);
  EXPECT_LT(focused.first, 6);
  EXPECT_LT(focused.second, inner->Width() / 2);
}

namespace {

// A numeric kind that groups digits while focused.
class TTextEdGroupedProps : public TcxTextEditProperties {
  DECLARE_CLASS(TTextEdGroupedProps, TcxTextEditProperties)
  using TcxTextEditProperties::TcxTextEditProperties;
  bool SupportsValueBounds() override { return true; }
  bool UsesThousandSeparator(bool) override { return true; }
};
IMPLEMENT_CLASS(TTextEdGroupedProps, TcxTextEditProperties, nullptr)

class TTextEdGroupedEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextEdGroupedEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TTextEdGroupedProps>();
  }
};
IMPLEMENT_CLASS(TTextEdGroupedEdit, TcxTextEdit, nullptr)

}  // namespace

// Typed digits are regrouped as they come; the caret stays after the same
// digits it followed.
TEST(cxTextEdit, TypedDigitsAreRegroupedKeepingTheCaretAfterTheSameDigits) {
  const Char thousand = FormatSettings().ThousandSeparator;
  FormatSettings().ThousandSeparator = L',';
  TFinally restore{[&] { FormatSettings().ThousandSeparator = thousand; }};
  cxtest::TActiveForm active;
  auto* edit = Make<TTextEdGroupedEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  edit->SetBounds(20, 20, 200, 24);
  cxtest::TEditAfterKeys after;
  edit->OnAfterKeyDown = TKeyEvent::Bind<&cxtest::TEditAfterKeys::AfterKeyDown>(&after);
  TWinControl* inner = edit->InnerEdit()->GetControl();
  inner->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
  auto typeThenMarker = [&](std::wstring_view AText, std::vector<INPUT> AThen = {}) {
    std::vector<INPUT> inputs = UnicodeTextInputs(AText);
    inputs.insert(inputs.end(), AThen.begin(), AThen.end());
    inputs.push_back(cxtest::KeyInput(VK_F13, false));
    inputs.push_back(cxtest::KeyInput(VK_F13, true));
    const auto markers = std::count(after.Keys.begin(), after.Keys.end(), VK_F13);
    cxtest::SendInputs(inputs);
    ASSERT_TRUE(PumpUntil([&] { return std::count(after.Keys.begin(), after.Keys.end(), VK_F13) > markers; }));
  };
  typeThenMarker(L"1234567");
  EXPECT_EQ(inner->Text(), L"1,234,567");
  EXPECT_EQ(edit->SelStart(), 9);
  // Home, two Rights (after "1,2"... the caret counts digits, not commas), then 9.
  typeThenMarker(L"", {cxtest::KeyInput(VK_HOME, false), cxtest::KeyInput(VK_HOME, true),
                       cxtest::KeyInput(VK_RIGHT, false), cxtest::KeyInput(VK_RIGHT, true)});
  typeThenMarker(L"9");
  EXPECT_EQ(inner->Text(), L"19,234,567");
  EXPECT_EQ(edit->SelStart(), 2);
}

// The regrouped text fires the change handlers once more; one that frees
// the editor there leaves no caret to be put back.
TEST(cxTextEdit, AChangeHandlerOfTheRegroupedTextMayFreeTheEditor) {
  const Char thousand = FormatSettings().ThousandSeparator;
  FormatSettings().ThousandSeparator = L',';
  TFinally restore{[&] { FormatSettings().ThousandSeparator = thousand; }};
  // Calls 1-4 are the four typed digits; the fifth is the regrouped 1,234.
  cxtest::ExpectInputMayFreeEditor([](TForm* AForm) -> TcxCustomEdit* { return Make<TTextEdGroupedEdit>(AForm); },
                                   cxtest::TFreeingEvent::Change, UnicodeTextInputs(L"1234"), false, 5);
}

TEST(cxTextEdit, ARegionalSettingsChangeRebuildsTheShownTextButNotTheTextBeingTyped) {
  TTextEdOnForm t;
  t.Edit->SetEditValue(Variant(L"walnut"));
  t.Edit->ActiveProperties()->SetCharCase(ecUpperCase);
  // Text set in code, the editor not modified by the user: rebuilt from the
  // edit value, as by every text editor.
  t.Inner()->SetText(L"set");
  t.Edit->SetModifiedAfterEnter(false);
  cxFormatControllerInstance()->NotifyListeners();
  EXPECT_EQ(t.InnerText(), L"WALNUT");
  // Typed and not posted: the user's text stays.
  t.Press(VK_END);
  t.Type(L"X");
  ASSERT_EQ(t.InnerText(), L"WALNUTX");
  cxFormatControllerInstance()->NotifyListeners();
  EXPECT_EQ(t.InnerText(), L"WALNUTX");
  // Posted, it is the value the next rebuild shows.
  t.Edit->ValidateEdit(true);
  t.Inner()->SetText(L"set");
  t.Edit->SetModifiedAfterEnter(false);
  cxFormatControllerInstance()->NotifyListeners();
  EXPECT_EQ(t.InnerText(), L"WALNUTX");
}

namespace {

// An inner edit that counts the characters the system edit gets.
class TTextEdCountingInner : public TcxCustomInnerTextEdit {
  DECLARE_CLASS(TTextEdCountingInner, TcxCustomInnerTextEdit)
  using TcxCustomInnerTextEdit::TcxCustomInnerTextEdit;
  std::vector<WPARAM> Chars;
  void DefaultHandler(void* Message) override {
    auto* message = static_cast<TMessage*>(Message);
    if (message->Msg == WM_CHAR) Chars.push_back(message->WParam);
    TcxCustomInnerTextEdit::DefaultHandler(Message);
  }
};
IMPLEMENT_CLASS(TTextEdCountingInner, TcxCustomInnerTextEdit, (ConstructWith<TTextEdCountingInner, TComponent>))

class TTextEdDropProps : public TTextEdPopupProps {
  DECLARE_CLASS(TTextEdDropProps, TTextEdPopupProps)
  using TTextEdPopupProps::TTextEdPopupProps;
  bool IsLookupListKey(Word AKey, TShiftState) override { return AKey == VK_UP || AKey == VK_DOWN; }
};
IMPLEMENT_CLASS(TTextEdDropProps, TTextEdPopupProps, nullptr)

// A drop-down stand-in: its popup is "open" when the test says so. It keeps
// to the text editor's own step (a key for the open list, a character on the
// way to the system edit); a real drop-down's opening and closing are the
// drop-down tests' business.
class TTextEdDropEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextEdDropEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;
  bool Open = false;
  bool HasPopupWindow() override { return Open; }
  TTextEdCountingInner* Counting() const { return static_cast<TTextEdCountingInner*>(InnerEdit()->GetControl()); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TTextEdDropProps>();
  }
  TcxInnerEditClass GetInnerEditClass() const override { return TcxInnerEditClass::Of<TTextEdCountingInner>(); }
};
IMPLEMENT_CLASS(TTextEdDropEdit, TcxTextEdit, (ConstructWith<TTextEdDropEdit, TComponent>))

}  // namespace

// The system edit beeps at Enter and Escape and knows nothing of Tab: it gets
// Enter only in a standalone editor that asks for the beep.
TEST(cxTextEdit, TabNeverAndEnterOnlyWhenWantedReachTheSystemEdit) {
  cxtest::TActiveForm active;
  struct Case {
    bool inplace, beepOnEnter, popupJustClosed;
    WPARAM key;
    bool reaches;
  };
  const Case cases[] = {
      {false, true, false, VK_RETURN, true},   {false, false, false, VK_RETURN, false},
      {true, true, false, VK_RETURN, false},   {false, true, true, VK_RETURN, false},
      {false, true, true, VK_ESCAPE, false},   {false, true, false, VK_ESCAPE, true},
      {false, true, false, VK_TAB, false},     {true, true, false, VK_TAB, false},
  };
  for (const Case& c : cases) {
    TcxCustomEdit* created = TcxCustomEditClass::Of<TTextEdDropEdit>().Create(active.Form.get(), c.inplace);
    auto* edit = static_cast<TTextEdDropEdit*>(created);
    edit->SetParent(active.Form.get());
    edit->SetBeepOnEnter(c.beepOnEnter);
    edit->SetIsPopupWindowJustClosed(c.popupJustClosed);
    TTextEdCountingInner* inner = edit->Counting();
    inner->HandleNeeded();
    // The character alone, on the stand-in's edit window: the key's own
    // road (a dialog key first) is the drop-down and editor tests' business.
    SendMessageW(inner->Handle(), WM_CHAR, c.key, 1);
    const bool reached = std::count(inner->Chars.begin(), inner->Chars.end(), c.key) > 0;
    EXPECT_EQ(reached, c.reaches) << "inplace " << c.inplace << " beep " << c.beepOnEnter << " closed "
                                  << c.popupJustClosed << " key " << c.key;
    if (c.popupJustClosed && !c.reaches) {
      EXPECT_FALSE(edit->IsPopupWindowJustClosed());
    }
    TObject::Free(edit);
  }
}

// With the popup open, list keys move the list and leave the text alone.
TEST(cxTextEdit, ListKeysGoToTheOpenListUnchanged) {
  cxtest::TActiveForm active;
  auto* edit = Make<TTextEdDropEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  for (const wchar_t* item : {L"Oak", L"Pine", L"Walnut"}) edit->ActiveProperties()->LookupItems()->Add(item);
  edit->SetEditValue(Variant(L"Oak"));
  edit->LookupData()->Initialize(active.Form.get());
  edit->LookupData()->PositionVisualArea(TRect(10, 60, 160, 120));
  TcxCustomEditListBox* list = edit->LookupData()->List();
  list->SetItemIndex(0);
  TWinControl* inner = edit->InnerEdit()->GetControl();
  inner->HandleNeeded();
  edit->Open = true;
  SendMessageW(inner->Handle(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(inner->Text(), L"Oak");
  edit->Open = false;
  SendMessageW(inner->Handle(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
}

// In-place activation rewrites the text from the value, so the selection the
// activation asks for has to be made afterwards; activation by a key leaves
// the typed character with the caret after it, not selected away again.
TEST(cxTextEdit, InplaceActivationSelectsAfterTheTextIsShown) {
  struct TCase {
    bool AutoSelect;
    int SelStart, SelLength;
  } cases[] = {{true, 0, 5}, {false, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "AutoSelect " << c.AutoSelect);
    TcxCustomEditData* data = nullptr;
    {
      cxtest::TActiveForm active;
      auto* edit = static_cast<TcxTextEdit*>(TcxCustomEditClass::Of<TcxTextEdit>().Create(active.Form.get(), true));
      edit->SetParent(active.Form.get());
      edit->SetBounds(10, 10, 150, 24);
      edit->Properties()->SetAutoSelect(c.AutoSelect);
      edit->SetEditValue(Variant(L"maple"));
      edit->Handle();
      edit->InnerTextEdit()->SetSelStart(3);
      edit->Activate(data);
      EXPECT_EQ(edit->InnerEdit()->GetControl()->Text(), L"maple");
      EXPECT_EQ(edit->SelStart(), c.SelStart);
      EXPECT_EQ(edit->SelLength(), c.SelLength);
      ASSERT_TRUE(edit->Deactivate());

      edit->ActivateByKey(L'z', data);
      PumpPending();
      EXPECT_EQ(edit->InnerEdit()->GetControl()->Text(), c.AutoSelect ? L"z" : L"zmaple");
      EXPECT_EQ(edit->SelStart(), 1);
      EXPECT_EQ(edit->SelLength(), 0);
    }
    TObject::Free(data);
  }
}

// A standalone text editor sizes itself and does not take its parent's
// colour unless told to; only a change from that is written, and read back.
TEST(cxTextEdit, StoredAutoSizeAndParentColorKeepTheirDefaults) {
  auto written = [](TComponent* AComponent) {
    Owned<TMemoryStream> binary(Make<TMemoryStream>()), out(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), AComponent);
    binary->SetPosition(0);
    ObjectBinaryToText(binary.get(), out.get());
    return std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = Make<TcxTextEdit>(form.get());
  edit->SetName(L"Stored");
  edit->SetParent(form.get());
  EXPECT_TRUE(edit->AutoSize());
  EXPECT_FALSE(edit->ParentColor());
  const std::string plain = written(form.get());
  EXPECT_EQ(plain.find("AutoSize"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("ParentColor"), std::string::npos) << plain;

  edit->SetAutoSize(false);
  edit->SetParentColor(true);
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  Owned<TForm> other{Make<TForm>(nullptr, 0)};
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxTextEdit*>(other->FindComponent(L"Stored"));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->AutoSize());
  EXPECT_TRUE(read->ParentColor());
}

// What counts as "the user's typing changed something": the selection, or the
// text beyond letter case (so a completion that only recased the text keeps
// its find selection); without a window everything counts as changed.
TEST(cxTextEdit, InnerStateChangeIgnoresLetterCaseAndNeedsAWindow) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = Make<TcxTextEdit>(form.get());
  edit->SetParent(form.get());
  IcxInnerTextEdit* inner = edit->InnerTextEdit();
  TWinControl* control = inner->GetControl();
  // Selection written before the window exists is dropped, not kept for later.
  ASSERT_FALSE(control->HandleAllocated());
  inner->SetSelStart(2);
  TcxCustomInnerTextEditPrevState state;
  cxSaveInnerEditState(inner, true, state);
  EXPECT_TRUE(cxInnerEditStateChanged(inner, state));

  control->SetText(L"oak");
  control->HandleNeeded();
  ASSERT_TRUE(control->HandleAllocated());
  EXPECT_EQ(inner->GetSelStart(), 0);
  struct TCase {
    const wchar_t* Text;
    int SelStart;
    bool SaveText;
    bool Changed;
  } cases[] = {{L"OAK", 0, true, false}, {L"oaks", 0, true, true}, {L"oak", 1, true, true}, {L"pine", 0, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Text));
    control->SetText(L"oak");
    inner->SetSelStart(0);
    inner->SetSelLength(0);
    cxSaveInnerEditState(inner, c.SaveText, state);
    control->SetText(c.Text);
    inner->SetSelStart(c.SelStart);
    inner->SetSelLength(0);
    EXPECT_EQ(cxInnerEditStateChanged(inner, state), c.Changed);
  }
}

// A selection that moved without scrolling is reported once, when the
// scroll bars are brought up to date, and not again while it stays.
TEST(cxTextEdit, MovedSelectionAndFocusChangesReachTheChecker) {
  TTextEdOnForm t;
  t.Edit->SetEditValue(Variant(L"oak and pine"));
  TTextEdSpellLog checker;
  cxSpellCheckerHooks().Checker2 = &checker;
  TFinally unregister{[] { cxSpellCheckerHooks().Checker2 = nullptr; }};
  t.Edit->SetScrollBarsParameters();
  const int settled = checker.Selections;
  t.Edit->SetSelection(4, 3);
  EXPECT_EQ(checker.Selections, settled);
  t.Edit->SetScrollBarsParameters();
  EXPECT_EQ(checker.Selections, settled + 1);
  t.Edit->SetScrollBarsParameters();
  EXPECT_EQ(checker.Selections, settled + 1);
  // The checker hears of the inner edit losing and taking the focus.
  auto* other = Make<TEdit>(t.Active.Form.get());
  other->SetParent(t.Active.Form.get());
  other->SetBounds(20, 100, 100, 24);
  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == other->Handle(); }));
  t.Inner()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == t.Inner()->Handle(); }));
  EXPECT_EQ(checker.Focus, (std::vector<bool>{false, true}));
}


namespace {

// Refuses editing, as a host whose record cannot be edited does.
struct TTextEdRefusal : TObject {
  void Editing(TObject*, bool& CanEdit) { CanEdit = false; }
};

// Counts the characters the editor's key-press event sees.
struct TTextEdKeyLog : TObject {
  std::vector<Char> Chars;
  void KeyPress(TObject*, Char& Key) { Chars.push_back(Key); }
};

// A character as an input method hands it over: one WM_IME_CHAR per UTF-16
// unit. Sent: the keyboard's input (Unicode packets) arrives as WM_CHAR, not
// as an input method's characters.
void SendImeChars(TWinControl* AInner, std::wstring_view AText) {
  for (wchar_t c : AText) SendMessageW(AInner->Handle(), WM_IME_CHAR, c, 1);
  PumpQueuedMessages();
}

}  // namespace

// The characters an input method delivers take the editor's key road (its
// key-press event, incremental search, the length limit and the editing
// check), a character outside the basic plane as a whole or not at all.
TEST(cxTextEditChinese, InputMethodCharactersTakeTheKeyRoadAsWholeCharacters) {
  {
    TTextEdOnForm t(esEditList, true);
    t.AddItems({L"橡木", L"\U00020000木", L"\U00020001杨"});
    TTextEdKeyLog keys;
    t.Edit->OnKeyPress = TKeyPressEvent::Bind<&TTextEdKeyLog::KeyPress>(&keys);
    SendImeChars(t.Inner(), L"橡");
    EXPECT_EQ(t.InnerText(), L"橡木");
    EXPECT_EQ(t.Edit->SelText(), L"木");
    EXPECT_EQ(keys.Chars, std::vector<Char>{L'橡'});
    t.Press(VK_BACK);
    SendImeChars(t.Inner(), L"\U00020001");
    EXPECT_EQ(t.InnerText(), L"\U00020001杨");
    EXPECT_EQ(t.Edit->SelText(), L"杨");
    EXPECT_EQ(t.Edit->ItemIndex(), 2);
    // A character that starts no item is swallowed whole.
    SendImeChars(t.Inner(), L"\U00020002");
    EXPECT_EQ(t.InnerText(), L"\U00020001杨");
  }
  {
    TTextEdOnForm t;
    t.Edit->ActiveProperties()->SetMaxLength(2);
    SendImeChars(t.Inner(), L"木\U00020000");
    EXPECT_EQ(t.InnerText(), L"木");
    t.Edit->ActiveProperties()->SetMaxLength(3);
    SendImeChars(t.Inner(), L"\U00020000");
    EXPECT_EQ(t.InnerText(), L"木\U00020000");
    // The window text is never cut inside the pair either.
    wchar_t buffer[4] = L"zzz";
    EXPECT_EQ(SendMessageW(t.Edit->Handle(), WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 1);
    EXPECT_EQ(String(buffer), L"木");
  }
  {
    TTextEdOnForm t;
    TTextEdRefusal refusal;
    t.Edit->OnEditing = TcxEditEditingEvent::Bind<&TTextEdRefusal::Editing>(&refusal);
    SendImeChars(t.Inner(), L"胡桃");
    EXPECT_EQ(t.InnerText(), L"");
  }
}

// Shift+Insert, Ctrl+Insert and Shift+Delete do what Ctrl+V, Ctrl+C and
// Ctrl+X do: the system edit would paste past a refusal of editing and cut a
// character in half at the length limit.
TEST(cxTextEdit, InsertAndDeleteClipboardKeysTakeTheEditorsRoad) {
  {
    TTextEdOnForm t;
    TTextEdRefusal refusal;
    t.Edit->OnEditing = TcxEditEditingEvent::Bind<&TTextEdRefusal::Editing>(&refusal);
    Clipboard()->SetAsText(L"oak");
    t.Press(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(t.InnerText(), L"");
    t.Press('V', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), L"");
  }
  TTextEdOnForm t;
  t.Edit->ActiveProperties()->SetMaxLength(2);
  Clipboard()->SetAsText(L"松\U00020000");
  t.Press(VK_INSERT, {VK_SHIFT});
  EXPECT_EQ(t.InnerText(), L"松");
  t.Edit->ActiveProperties()->SetMaxLength(0);
  t.Edit->SetEditValue(Variant(L"pine wood"));
  t.Edit->SetSelection(0, 5);
  t.Press(VK_INSERT, {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), L"pine ");
  EXPECT_EQ(t.InnerText(), L"pine wood");
  t.Edit->SetSelection(5, 4);
  t.Press(VK_DELETE, {VK_SHIFT});
  EXPECT_EQ(Clipboard()->AsText(), L"wood");
  EXPECT_EQ(t.InnerText(), L"pine ");
  EXPECT_TRUE(t.Edit->ModifiedAfterEnter());
  // The cut is the system edit's own, so its undo takes it back.
  t.Press('Z', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"pine wood");
}

// No key and no call copies a password to the clipboard or cuts it away.
TEST(cxTextEdit, APasswordNeverReachesTheClipboard) {
  TTextEdOnForm t;
  t.Edit->ActiveProperties()->SetEchoMode(eemPassword);
  PumpQueuedMessages();
  t.Inner()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == t.Inner()->Handle(); }));
  t.Type(L"s3cret");
  struct TCase {
    const char* Name;
    std::function<void()> Act;
  } cases[] = {
      {"Ctrl+Insert", [&] { t.Press(VK_INSERT, {VK_CONTROL}); }},
      {"Ctrl+C", [&] { t.Press('C', {VK_CONTROL}); }},
      {"Shift+Delete", [&] { t.Press(VK_DELETE, {VK_SHIFT}); }},
      {"Ctrl+X", [&] { t.Press('X', {VK_CONTROL}); }},
      {"CopyToClipboard", [&] { t.Edit->CopyToClipboard(); }},
      {"CutToClipboard", [&] { t.Edit->CutToClipboard(); }},
      {"WM_COPY", [&] { SendMessageW(t.Inner()->Handle(), WM_COPY, 0, 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Clipboard()->SetAsText(L"untouched");
    t.Edit->SelectAll();
    c.Act();
    EXPECT_EQ(Clipboard()->AsText(), L"untouched");
    EXPECT_EQ(t.Edit->Text(), L"s3cret");
  }
}

namespace {

// A binding that takes the actions it is given.
class TTextEdActionBinding : public TcxEditDataBinding {
  DECLARE_CLASS(TTextEdActionBinding, TcxEditDataBinding)
  using TcxEditDataBinding::TcxEditDataBinding;
  static inline TBasicAction* Taken = nullptr;
  static inline int Asked = 0;
  bool ExecuteAction(TBasicAction* Action) override { return ++Asked, Action == Taken; }
  bool UpdateAction(TBasicAction* Action) override { return ++Asked, Action == Taken; }
};
IMPLEMENT_CLASS(TTextEdActionBinding, TcxEditDataBinding, nullptr)

class TTextEdActionEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextEdActionEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;

 protected:
  TClassOf<TcxEditDataBinding, TcxCustomEdit*> GetDataBindingClass() const override {
    return TClassOf<TcxEditDataBinding, TcxCustomEdit*>::Of<TTextEdActionBinding>();
  }
};
IMPLEMENT_CLASS(TTextEdActionEdit, TcxTextEdit, (ConstructWith<TTextEdActionEdit, TComponent>))

// An action the platform runs on an edit control by itself.
class TTextEdEditAction : public TBasicAction {
  DECLARE_CLASS(TTextEdEditAction, TBasicAction)
  using TBasicAction::TBasicAction;
  int Targets = 0;
  bool HandlesTarget(TObject* Target) override { return dynamic_cast<TCustomEdit*>(Target) != nullptr; }
  void ExecuteTarget(TObject*) override { ++Targets; }
  void UpdateTarget(TObject*) override { ++Targets; }
};
IMPLEMENT_CLASS(TTextEdEditAction, TBasicAction, nullptr)

}  // namespace

// An action the inner edit does not run itself is the data binding's to take.
TEST(cxTextEdit, InnerEditLeavesActionsItDoesNotTakeToTheDataBinding) {
  auto edit = MakeOwned<TTextEdActionEdit>(nullptr);
  TWinControl* inner = edit->InnerEdit()->GetControl();
  auto own = MakeOwned<TTextEdEditAction>(nullptr);
  auto other = MakeOwned<TBasicAction>(nullptr);
  TTextEdActionBinding::Asked = 0;
  EXPECT_TRUE(inner->ExecuteAction(own.get()));
  EXPECT_TRUE(inner->UpdateAction(own.get()));
  EXPECT_EQ(own->Targets, 2);
  EXPECT_EQ(TTextEdActionBinding::Asked, 0);
  EXPECT_FALSE(inner->ExecuteAction(other.get()));
  TTextEdActionBinding::Taken = other.get();
  EXPECT_TRUE(inner->ExecuteAction(other.get()));
  EXPECT_TRUE(inner->UpdateAction(other.get()));
  EXPECT_EQ(TTextEdActionBinding::Asked, 3);
  TTextEdActionBinding::Taken = nullptr;
}

// The editor takes the input-method settings of its properties, and stores
// and reads back its own.
TEST(cxTextEdit, EditorTakesTheInputMethodSettingsOfItsProperties) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = Make<TcxTextEdit>(form.get());
  edit->SetName(L"Ime");
  edit->SetParent(form.get());
  EXPECT_EQ(edit->ImeMode(), imDontCare);
  edit->Properties()->SetImeMode(imOpen);
  edit->Properties()->SetImeName(L"拼音");
  EXPECT_EQ(edit->ImeMode(), imOpen);
  EXPECT_EQ(edit->ImeName(), L"拼音");
  EXPECT_EQ(edit->InnerTextEdit()->GetImeMode(), imOpen);
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  Owned<TForm> other{Make<TForm>(nullptr, 0)};
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxTextEdit*>(other->FindComponent(L"Ime"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ImeMode(), imOpen);
  EXPECT_EQ(read->ImeName(), L"拼音");
}

namespace {

// A host field that takes no character by itself.
class TTextEdRefusingProvider : public TcxCustomEditDefaultValuesProvider {
  DECLARE_CLASS(TTextEdRefusingProvider, TcxCustomEditDefaultValuesProvider)
  using TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider;
  bool IsValidChar(Char) override { return false; }
};
IMPLEMENT_CLASS(TTextEdRefusingProvider, TcxCustomEditDefaultValuesProvider,
                (ConstructWith<TTextEdRefusingProvider, TPersistent>))

class TTextEdRefusingBinding : public TcxEditDataBinding {
  DECLARE_CLASS(TTextEdRefusingBinding, TcxEditDataBinding)
  using TcxEditDataBinding::TcxEditDataBinding;
  TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*> GetDefaultValuesProviderClass() const override {
    return TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*>::Of<TTextEdRefusingProvider>();
  }
};
IMPLEMENT_CLASS(TTextEdRefusingBinding, TcxEditDataBinding, nullptr)

class TTextEdRefusingEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextEdRefusingEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;

 protected:
  TClassOf<TcxEditDataBinding, TcxCustomEdit*> GetDataBindingClass() const override {
    return TClassOf<TcxEditDataBinding, TcxCustomEdit*>::Of<TTextEdRefusingBinding>();
  }
};
IMPLEMENT_CLASS(TTextEdRefusingEdit, TcxTextEdit, (ConstructWith<TTextEdRefusingEdit, TComponent>))

}  // namespace

// The valid characters let a digit in where the host refuses it; a character
// above the single-byte codes is no member by its low byte (丰 is U+4E30, and
// U+20030 ends in the unit DC30: both would pass as the digit 0).
TEST(cxTextEditChinese, ValidCharsAcceptTheirOwnCodesOnly) {
  cxtest::TEditTyping t;
  auto* edit = Make<TTextEdRefusingEdit>(t.Active.Form.get());
  edit->SetParent(t.Active.Form.get());
  edit->SetBounds(20, 20, 200, 24);
  TcxTextEditChars digits;
  for (char c = '0'; c <= '9'; ++c) digits.set(static_cast<unsigned char>(c));
  edit->Properties()->SetValidChars(digits);
  t.FocusInner(edit);
  t.Type(L"5a丰\U00020030");
  EXPECT_EQ(t.InnerText(), L"5");
}

// Tab typed through the application's loop, which offers each key to the
// form as a dialog key first. A standalone editor leaves Tab to the form (as
// a platform edit does): the focus moves on and the editor's after-key-down
// handler is not asked. In place the editor wants Tab: its handler sees it
// and, by clearing it, keeps the focus; else the editor moves the focus on.
TEST(cxTextEdit, TabIsTheFormsInAStandaloneEditorAndTheEditorsInPlaceWhereItsHandlerMayKeepIt) {
  struct TTabKeeper : TObject {
    int Seen = 0;
    bool Keep = false;
    void AfterKeyDown(TObject*, Word& Key, TShiftState) {
      if (Key != VK_TAB) return;
      ++Seen;
      if (Keep) Key = 0;
    }
  };
  const struct {
    const char* Name;
    bool Inplace, Keep;
    int Seen;
    bool FocusStays;
  } cases[] = {{"standalone", false, true, 0, false},
               {"in place, kept by the handler", true, true, 1, true},
               {"in place, let go", true, false, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    cxtest::TActiveForm active;
    TcxCustomEdit* edit = TcxCustomEditClass::Of<TcxTextEdit>().Create(active.Form.get(), c.Inplace);
    edit->SetParent(active.Form.get());
    edit->SetBounds(10, 10, 120, 24);
    auto* other = Make<TButton>(active.Form.get());
    other->SetParent(active.Form.get());
    other->SetBounds(10, 50, 80, 24);
    TTabKeeper keeper;
    keeper.Keep = c.Keep;
    edit->OnAfterKeyDown = TKeyEvent::Bind<&TTabKeeper::AfterKeyDown>(&keeper);
    edit->SetFocus();
    PumpQueuedMessages();
    const HWND focused = GetFocus();
    ASSERT_TRUE(focused == edit->Handle() || IsChild(edit->Handle(), focused));
    ASSERT_TRUE(PressKeys({{VK_TAB, false}, {VK_TAB, true}}, false, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }));
    PumpQueuedMessages();
    EXPECT_EQ(keeper.Seen, c.Seen);
    EXPECT_EQ(GetFocus() == focused, c.FocusStays);
    if (!c.FocusStays) {
      EXPECT_EQ(GetFocus(), other->Handle());
    }
    edit->OnAfterKeyDown = nullptr;
  }
}

// The auto-correction replaces the word through the system edit, which
// reports the change before the call returns: the editor's change handler
// there may free the editor, and the correction ends with it.
TEST(cxTextEdit, AChangeHandlerRunByAnAutoCorrectionMayFreeTheEditor) {
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    int Calls = 0;
    void Free(TObject*) {
      if (++Calls == 1) TObject::Free(Victim);
    }
  };
  THeapGuard heap;
  TTextEdOnForm t;
  t.Edit->SetEditValue(Variant(L"teh oak"));
  TTextEdSpellLog checker;
  cxSpellCheckerHooks().Checker2 = &checker;
  TFinally unregister{[] { cxSpellCheckerHooks().Checker2 = nullptr; }};
  TFreer freer;
  freer.Victim = t.Edit;
  t.Edit->Properties()->OnChange = TNotifyEvent::Bind<&TFreer::Free>(&freer);
  const wchar_t* word = L"the";
  TcxSpellCheckerAutoCorrectWordInfo info{word, 0, 3, 3};
  TObjectWatch alive(t.Edit);
  SendMessageW(t.Edit->Handle(), cxSpellCheckerAutoCorrectMessage(), 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freer.Calls, 1);
  PumpQueuedMessages();
  EXPECT_EQ(t.Active.Form->ControlCount(), 0);
}

// A window made anew for a new case or echo keeps the caret where the user
// left it: the next key goes there, not over the whole text.
TEST(cxTextEdit, ACaseOrEchoChangeWhileTypingKeepsTheCaret) {
  const std::pair<const char*, std::function<void(TcxCustomTextEditProperties*)>> changes[] = {
      {"case", [](TcxCustomTextEditProperties* p) { p->SetCharCase(ecUpperCase); }},
      {"echo", [](TcxCustomTextEditProperties* p) { p->SetEchoMode(eemPassword); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TTextEdOnForm t;
    t.Type(L"pine wood");
    t.Press(VK_HOME);
    for (int i = 0; i < 4; ++i) t.Press(VK_RIGHT);
    HWND before = t.Inner()->Handle();
    change(t.Edit->ActiveProperties());
    PumpQueuedMessages();
    ASSERT_NE(t.Inner()->Handle(), before);
    EXPECT_EQ(GetFocus(), t.Inner()->Handle());
    EXPECT_EQ(t.Edit->SelStart(), 4);
    EXPECT_EQ(t.Edit->SelLength(), 0);
    t.Type(L"x");
    EXPECT_EQ(Utf8(t.Edit->Text()).size(), 10u);
    EXPECT_TRUE(t.Edit->ModifiedAfterEnter());
    EXPECT_TRUE(VarIsNull(t.Edit->EditValue()));
  }
}

// A character of two code units comes as two messages. In a list style the
// search waits for the whole character: its first half alone would match
// an item whose first character only shares that half, and a character that
// starts no item would leave that item chosen, its selection splitting a
// character in two.
TEST(cxTextEdit, ListStylesSearchACharacterOfTwoCodeUnitsWhole) {
  const struct {
    const char* Name;
    std::initializer_list<const wchar_t*> Items;
    const wchar_t* Before;  // typed first
    const wchar_t* Text;
    int SelStart, SelLength, ItemIndex;
  } cases[] = {
      {"it starts an item", {L"\U00020000x", L"\U00020001y"}, L"", L"\U00020001y", 2, 1, 1},
      {"it starts no item", {L"\U00020000x"}, L"", L"", 0, 0, -1},
      {"it continues no item", {L"a\U00020000", L"b"}, L"a", L"a\U00020000", 1, 2, 0},
  };
  for (TcxEditEditingStyle style : {esEditList, esFixedList}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", " << c.Name);
      TTextEdOnForm t(style, true);
      t.Edit->ActiveProperties()->SetFixedListSelection(true);
      t.AddItems(c.Items);
      if (*c.Before) t.Type(c.Before);
      TChangeCounter clicks;
      t.Edit->OnClick = clicks.Event();
      t.Type(L"\U00020001");
      EXPECT_EQ(t.InnerText(), c.Text);
      IcxInnerTextEdit* inner = t.Edit->InnerTextEdit();
      EXPECT_EQ(inner->GetSelStart(), c.SelStart);
      EXPECT_EQ(inner->GetSelLength(), c.SelLength);
      EXPECT_EQ(t.Edit->ItemIndex(), c.ItemIndex);
      // No item is chosen on the way: one click at most, for the item found.
      EXPECT_EQ(clicks.Count, c.ItemIndex == 1 ? 1 : 0);
    }
  }
}

// The prepared rows past the 32 held inline move with the rest.
TEST(cxTextEdit, OffsetMovesEveryPreparedRow) {
  TObjectPtr<TcxCustomTextEditViewInfo> info(Make<TcxCustomTextEditViewInfo>());
  for (int i = 0; i < 40; ++i) info->Text += L"w ";
  info->DrawTextFlags = cxTextFormat::WordBreak;
  info->TextRect = TRect(0, 0, 10, 4000);
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetSize(100, 100);
  TcxCanvas canvas(bitmap->Canvas());
  info->DrawText(&canvas);
  const int rows = info->TextOutData.RowCount;
  ASSERT_GT(rows, 32);
  std::vector<TPoint> before;
  for (int i = 0; i < rows; ++i) {
    const TcxTextRow* row = cxGetTextRow(info->TextOutData.TextRows, i);
    before.push_back(TPoint(row->TextOriginX, row->TextOriginY));
  }
  info->Offset(3, 7);
  for (int i = 0; i < rows; ++i) {
    const TcxTextRow* row = cxGetTextRow(info->TextOutData.TextRows, i);
    EXPECT_EQ(TPoint(row->TextOriginX, row->TextOriginY), TPoint(before[i].X + 3, before[i].Y + 7)) << i;
  }
}

// A width as large as an int holds is measured without wrapping: the size
// asked for a text is never negative, whatever the extra pixels added to it.
TEST(cxTextEdit, ASizeForAWidthNearTheIntLimitDoesNotWrap) {
  for (TcxEditEditingStyle style : {esEdit, esFixedList}) {
    TTextEdOnForm t(style, true);
    TObjectPtr<TcxCustomEditViewData> data(t.Edit->ActiveProperties()->CreateViewData(t.Edit->Style(), false));
    data->Edit = t.Edit;
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    TcxCanvas canvas(bitmap->Canvas());
    TcxEditSizeProperties narrow;
    narrow.Width = 100;
    const TSize usual = data->GetEditSize(&canvas, Variant(L"oak"), narrow, nullptr);
    for (int width : {INT_MAX - 3, INT_MAX}) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", width " << width);
      TcxEditSizeProperties wide;
      wide.Width = width;
      const TSize size = data->GetEditSize(&canvas, Variant(L"oak"), wide, nullptr);
      EXPECT_GE(size.cx, width);
      EXPECT_EQ(size.cy, usual.cy);
      // The content alone, measured as the editor measures it.
      wide.Width = width;
      EXPECT_GE(data->GetEditContentSize(&canvas, Variant(L"oak"), wide).cx, width);
    }
  }
}

namespace {

// A dialog closed by its default button from the editor: the text typed
// there is the editor's value once the dialog is gone.
struct TModalTyping : TObject {
  TcxTextEdit* Edit = nullptr;
  String Typed;
  void Activate(TObject*) {
    Edit->SetFocus();
    std::vector<INPUT> inputs = UnicodeTextInputs(Typed.c_str());
    for (bool up : {false, true}) inputs.push_back(cxtest::KeyInput(VK_RETURN, up));
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
  }
};

}  // namespace

TEST(cxTextEdit, ADialogClosedByItsDefaultButtonKeepsTheTypedText) {
  // The window the dialog goes back to.
  Owned<TForm> main{Make<TForm>(nullptr, 0)};
  main->SetBounds(20, 20, 200, 100);
  main->Show();
  SetForegroundWindow(main->Handle());
  SetActiveWindow(main->Handle());
  PumpMessagesUntil([&] { return GetActiveWindow() == main->WindowHandle(); });
  // Closed with a result other than cancel, the dialog takes the text as it
  // is; cancelled, it leaves the value alone.
  const std::pair<int, const wchar_t*> cases[] = {{mrOk, L"after"}, {mrCancel, L""}};
  for (const auto& [result, value] : cases) {
    SCOPED_TRACE(result);
    Owned<TForm> form{Make<TForm>(nullptr, 0)};
    form->SetBounds(60, 60, 300, 160);
    TModalTyping typing;
    typing.Edit = Make<TcxTextEdit>(form.get());
    typing.Edit->SetParent(form.get());
    typing.Edit->SetBounds(10, 10, 200, 24);
    auto* button = Make<TButton>(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 60, 80, 24);
    button->SetDefault(true);
    button->SetModalResult(result);
    typing.Typed = L"after";
    form->OnActivate = TNotifyEvent::Bind<&TModalTyping::Activate>(&typing);
    EXPECT_EQ(form->ShowModal(), result);
    EXPECT_EQ(typing.Edit->Text(), L"after");
    EXPECT_EQ(VarToStr(typing.Edit->EditValue()), value);
  }
}
