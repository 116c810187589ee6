#include "editors/core/cxMaskEdit.h"

#include "editors/core/cxDataStorage.h"
#include "editors/core/cxEditConsts.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/ScopedTranslation.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A masked editor on an active form, its inner edit focused; input comes
// from the real keyboard.
struct TMaskEdOnForm : cxtest::TEditTyping {
  TcxMaskEdit* Edit;
  TMaskEdOnForm(const String& AMask, TcxEditMaskKind AKind = emkStandard) {
    Edit = Make<TcxMaskEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 200, 24);
    Edit->Properties()->SetMaskKind(AKind);
    Edit->Properties()->SetEditMask(AMask);
    FocusInner(Edit);
  }
};

const wchar_t* const kMaskEdPhone = L"(999)000-0000";

// Counts the editors' error beeps while it lives.
struct TMaskEdBeeps {
  static inline int Count = 0;
  static BOOL WINAPI Beep(UINT) {
    ++Count;
    return TRUE;
  }
  TMaskEdBeeps() : Saved(cxSetEditBeepProc(&Beep)) { Count = 0; }
  ~TMaskEdBeeps() { cxSetEditBeepProc(Saved); }
  TcxEditBeepProc Saved;
};

}  // namespace

TEST(cxMaskEditStandard, TypingFillsEditablePositionsAndSkipsLiterals) {
  struct Case {
    const wchar_t* Typed;
    const wchar_t* Text;
    int Caret;
  };
  const Case cases[] = {
      {L"5", L"(5__)___-____", 2},
      {L"5a5", L"(55_)___-____", 3},             // a letter is dropped
      {L"555", L"(555)___-____", 5},             // the caret passes over ')'
      {L"5551234567", L"(555)123-4567", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Typed));
    TMaskEdOnForm t(kMaskEdPhone);
    t.Press(VK_HOME);
    EXPECT_EQ(t.Edit->SelStart(), 1);  // the first editable position, shown as a one-character selection
    EXPECT_EQ(t.Edit->SelLength(), 1);
    t.Type(c.Typed);
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_EQ(t.Edit->SelStart(), c.Caret);
  }
  // Typing on a literal places the character on the next editable position.
  TMaskEdOnForm t(kMaskEdPhone);
  t.Edit->SetInternalSelection(4, 1);
  t.Type(L"7");
  EXPECT_EQ(t.InnerText(), L"(___)7__-____");
  EXPECT_EQ(t.Edit->SelStart(), 6);
}

TEST(cxMaskEditStandard, BackspaceAndDeleteBlankOnlyEditablePositions) {
  TMaskEdOnForm t(kMaskEdPhone);
  t.Press(VK_HOME);
  t.Type(L"5551234567");
  // Right after ')': Backspace blanks the digit before the literal.
  t.Edit->SetInternalSelection(5, 1);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"(55_)123-4567");
  EXPECT_EQ(t.Edit->SelStart(), 3);
  // A selection across literals: only the editable positions go blank.
  t.Edit->SetInternalSelection(2, 5);
  t.Press(VK_DELETE);
  EXPECT_EQ(t.InnerText(), L"(5__)__3-4567");
  // Left and Right step over literals.
  t.Edit->SetInternalSelection(9, 1);
  t.Press(VK_LEFT);
  EXPECT_EQ(t.Edit->SelStart(), 7);
  t.Press(VK_RIGHT);
  EXPECT_EQ(t.Edit->SelStart(), 9);
  t.Press(VK_END);
  EXPECT_EQ(t.Edit->SelStart(), 13);
  // Shift+Left from a caret cell takes in the cell and the character before it.
  t.Edit->SetInternalSelection(10, 1);
  t.Press(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(t.Edit->SelStart(), 9);
  EXPECT_EQ(t.Edit->SelLength(), 2);
  // The value leaves out the blanks; validation wants every required digit.
  EXPECT_FALSE(t.Edit->ValidateEdit(false));
}

// Keys that move the caret: where it lands, and whether the key reached the
// after-key-down event (keys passed on, keys dropped at the ends, Up and Down).
TEST(cxMaskEditStandard, NavigationKeysLandOnEditablePositions) {
  struct Case {
    const char* Name;
    int Start;
    WORD Key;
    std::vector<WORD> Modifiers;
    int Caret;
    int Length;
    bool After;
  };
  const Case cases[] = {
      {"Ctrl+Left", 9, VK_LEFT, {VK_CONTROL}, 1, 1, false},
      {"Ctrl+Right", 2, VK_RIGHT, {VK_CONTROL}, 13, 0, false},
      {"Left at the first editable position", 1, VK_LEFT, {}, 1, 1, true},
      {"Right at the end", 13, VK_RIGHT, {}, 13, 0, true},
      {"Up", 6, VK_UP, {}, 6, 1, true},
      {"Down", 6, VK_DOWN, {}, 6, 1, true},
      // The inner edit then extends the emptied caret cell by one.
      {"Shift+Right", 6, VK_RIGHT, {VK_SHIFT}, 6, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaskEdOnForm t(kMaskEdPhone);
    t.Edit->SetInternalSelection(c.Start, c.Start < 13 ? 1 : 0);
    t.After.Keys.clear();
    t.Press(c.Key, c.Modifiers);
    EXPECT_EQ(t.Edit->SelStart(), c.Caret);
    EXPECT_EQ(t.Edit->SelLength(), c.Length);
    EXPECT_EQ(t.After.Saw(c.Key), c.After);
    EXPECT_EQ(t.InnerText(), L"(___)___-____");
  }
  // Left on a selection that starts at the first editable position only
  // collapses it, unless the caret stands at that start.
  TMaskEdOnForm t(kMaskEdPhone);
  t.Edit->SetInternalSelection(1, 3);  // the caret at the selection's end
  t.After.Keys.clear();
  t.Press(VK_LEFT);
  EXPECT_EQ(t.Edit->SelStart(), 1);
  EXPECT_FALSE(t.After.Saw(VK_LEFT));
  t.Edit->SetInternalSelection(3, 1);
  t.Press(VK_LEFT, {VK_SHIFT});
  t.Press(VK_LEFT, {VK_SHIFT});
  ASSERT_EQ(t.Edit->SelStart(), 1);
  ASSERT_EQ(t.Edit->SelLength(), 3);
  t.After.Keys.clear();
  t.Press(VK_LEFT);
  EXPECT_EQ(t.Edit->SelStart(), 1);
  EXPECT_TRUE(t.After.Saw(VK_LEFT));
}

// A handler of the keys the editor passes on may change the value itself
// (Up and Down stepping a number, say): the change is announced while the
// handler makes it, and is a change from code, not a typed one.
TEST(cxMaskEditStandard, AnAfterKeyHandlersOwnChangeIsAnnouncedAtOnce) {
  struct TStepper : TObject {
    cxtest::TEditAfterKeys* Keys = nullptr;
    TcxMaskEdit* Edit = nullptr;
    Word StepKey = 0;
    int Changes = 0;
    int ChangesWhenSet = -1;
    bool TypedWhenSet = true;
    void Changed(TObject*) { ++Changes; }
    void AfterKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
      Keys->AfterKeyDown(Sender, Key, Shift);
      if (Key != StepKey) return;
      Edit->SetEditValue(Variant(L"(555)123-4567"));
      ChangesWhenSet = Changes;
      TypedWhenSet = Edit->ModifiedAfterEnter();
    }
  };
  const std::pair<const char*, WORD> keys[] = {
      {"Up", VK_UP}, {"Down", VK_DOWN}, {"Left at the first editable position", VK_LEFT}};
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    TMaskEdOnForm t(kMaskEdPhone);
    TStepper stepper;
    stepper.Keys = &t.After;
    stepper.Edit = t.Edit;
    stepper.StepKey = key;
    t.Edit->Properties()->OnChange = TNotifyEvent::Bind<&TStepper::Changed>(&stepper);
    t.Edit->OnAfterKeyDown = TKeyEvent::Bind<&TStepper::AfterKeyDown>(&stepper);
    t.Edit->SetInternalSelection(1, 1);
    t.Press(key);
    EXPECT_GE(stepper.ChangesWhenSet, 1) << "the change waited for the end of the key";
    EXPECT_EQ(stepper.Changes, stepper.ChangesWhenSet) << "a change announced after the handler";
    EXPECT_FALSE(stepper.TypedWhenSet);
    EXPECT_EQ(t.InnerText(), L"(555)123-4567");
  }
}

TEST(cxMaskEditStandard, CaseControlsConvertTypedLetters) {
  TMaskEdOnForm t(L">LL<LL");
  t.Press(VK_HOME);
  t.Type(L"abCD");
  EXPECT_EQ(t.InnerText(), L"ABcd");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->EditValue().AsString(), L"ABcd");
  // The editor's own case conversion applies to the shown text as well.
  TMaskEdOnForm u(L"LL-LL");
  u.Edit->Properties()->SetCharCase(ecUpperCase);
  u.Press(VK_HOME);
  u.Type(L"abCd");
  EXPECT_EQ(u.InnerText(), L"AB-CD");
}

TEST(cxMaskEditStandard, PasteOverwritesFromTheCaretAndDropsWhatDoesNotFit) {
  struct Case {
    int Caret;
    const wchar_t* Clip;
    const wchar_t* Text;
    int CaretAfter;
  };
  const Case cases[] = {
      {1, L"555", L"(555)___-____", 5},             // the caret passes the literal after the paste
      {5, L"12a", L"(___)12_-____", 9},             // a letter has no place
      {1, L"123456789012", L"(123)456-7890", 12},   // the surplus goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Clip));
    TMaskEdOnForm t(kMaskEdPhone);
    Clipboard()->SetAsText(c.Clip);
    t.Edit->SetInternalSelection(c.Caret, 1);
    t.Press('V', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_EQ(t.Edit->SelStart(), c.CaretAfter);
  }
}

// A character of two code units (typed as two Unicode packets, pasted or
// deleted) takes two neighbouring positions whole or none: half of it is no
// character, and the value would keep it.
TEST(cxMaskEditStandard, ACharacterOfTwoCodeUnitsStaysWhole) {
  const String smile = L"\xD83D\xDE00";
  struct Case {
    const char* Name;
    const wchar_t* Mask;
    std::function<void(TMaskEdOnForm&)> Act;
    String Text;
  };
  const Case cases[] = {
      {"typed where only its first half has room", L"CC",
       [&](TMaskEdOnForm& t) {
         t.Edit->SetInternalSelection(1, 1);
         t.Type(smile);
       },
       L"__"},
      {"typed before a literal", L"C-C", [&](TMaskEdOnForm& t) { t.Type(smile); }, L"_-_"},
      {"typed, then deleted from its first half", L"CCC",
       [&](TMaskEdOnForm& t) {
         t.Type(smile);
         EXPECT_EQ(t.InnerText(), smile + L"_");
         t.Press(VK_HOME);
         t.Press(VK_DELETE);
       },
       L"___"},
      {"typed, then its second half typed over", L"CCC",
       [&](TMaskEdOnForm& t) {
         t.Type(smile);
         t.Edit->SetInternalSelection(1, 1);
         t.Type(L"y");
       },
       L"_y_"},
      {"typed over the second half of another", L"CCC",
       [&](TMaskEdOnForm& t) {
         t.Edit->SetInternalSelection(1, 1);
         t.Type(smile);
         t.Press(VK_HOME);
         t.Type(smile);
       },
       smile + L"_"},
      {"pasted where only its first half has room", L"CC",
       [&](TMaskEdOnForm& t) {
         Clipboard()->SetAsText(L"a" + smile);
         t.Press('V', {VK_CONTROL});
       },
       L"a_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaskEdOnForm t(c.Mask);
    t.Press(VK_HOME);
    c.Act(t);
    EXPECT_EQ(t.InnerText(), c.Text);
  }
}

TEST(cxMaskEditStandard, CutCopiesTheSelectionAndBlanksIt) {
  TMaskEdOnForm t(L"00-00");
  t.Press(VK_HOME);
  t.Type(L"1234");
  EXPECT_EQ(t.InnerText(), L"12-34");
  t.Edit->SetInternalSelection(0, 2);
  t.Press('X', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), L"12");
  EXPECT_EQ(t.InnerText(), L"__-34");
}

// A cut by the keys (Ctrl+X: the Ctrl key is down while the mode works) or
// by the menu's message, and the menu's Delete, take out what is selected as
// the Delete key does in every kind, and with nothing selected take out
// nothing.
TEST(cxMaskEdit, CutAndClearTakeOutTheSelectionOnlyByEveryRoad) {
  struct Case {
    TcxEditMaskKind Kind;
    const wchar_t* Mask;
    const wchar_t* Value;
    int Start, Length;
    const wchar_t* Text;
  };
  const Case cases[] = {
      {emkStandard, L"00-00", L"12-34", 1, 3, L"1_-_4"},
      {emkStandard, L"00-00", L"12-34", 5, 0, L"12-34"},
      {emkRegExpr, L"\\d+", L"1234", 0, 3, L"4"},
      {emkRegExpr, L"\\d+", L"1234", 2, 0, L"1234"},
      {emkRegExprEx, L"'('\\d\\d\\d')'\\d\\d", L"(123)45", 5, 2, L"(123)"},
      {emkRegExprEx, L"'('\\d\\d\\d')'\\d\\d", L"(123)45", 2, 0, L"(123)45"},
  };
  enum TRoad { rdCtrlX, rdCut, rdClear };
  for (const Case& c : cases)
    for (TRoad road : {rdCtrlX, rdCut, rdClear}) {
      SCOPED_TRACE(testing::Message() << Utf8(c.Mask) << " at " << c.Start << "+" << c.Length << " road " << road);
      TMaskEdOnForm t(c.Mask, c.Kind);
      t.Edit->SetEditValue(Variant(String(c.Value)));
      t.Edit->SetInternalSelection(c.Start, c.Length);
      Clipboard()->SetAsText(L"kept");
      if (road == rdCtrlX) t.Press('X', {VK_CONTROL});
      else SendMessageW(t.Inner()->Handle(), road == rdCut ? WM_CUT : WM_CLEAR, 0, 0);
      EXPECT_EQ(t.InnerText(), c.Text);
      if (road != rdClear && c.Length > 0) {
        EXPECT_EQ(Clipboard()->AsText(), String(c.Value).substr(c.Start, c.Length));
      }
    }
}

TEST(cxMaskEditStandard, ValidationAndBlankTexts) {
  struct Case {
    bool IgnoreBlank;
    const wchar_t* Text;
    bool Valid;
  };
  const Case cases[] = {
      {false, L"12-34", true},  {false, L"__-__", false}, {true, L"__-__", true},
      {true, L"1_-34", false},  {false, L"12-3_", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Text));
    Owned<TcxMaskEditProperties> properties = MakeOwned<TcxMaskEditProperties>(nullptr);
    properties->SetEditMask(L"00-00");
    properties->SetIgnoreMaskBlank(c.IgnoreBlank);
    Variant value(c.Text);
    String error;
    bool failed = false;
    properties->ValidateDisplayValue(value, error, nullptr, failed);
    EXPECT_EQ(!failed, c.Valid);
    if (failed) {
      EXPECT_EQ(error, L"The edit value is invalid");
    }
  }
}

TEST(cxMaskEditProperties, DisplayOutOfFocusShowsBlanksAsSpacesUnlessAskedOtherwise) {
  Owned<TcxMaskEditProperties> properties = MakeOwned<TcxMaskEditProperties>(nullptr);
  properties->SetEditMask(L"00-00");
  Variant display;
  properties->PrepareDisplayValue(Variant(L"12-3 "), display, false);
  EXPECT_EQ(display.AsString(), L"12-3 ");
  properties->SetAlwaysShowBlanksAndLiterals(true);
  properties->PrepareDisplayValue(Variant(L"12-3 "), display, false);
  EXPECT_EQ(display.AsString(), L"12-3_");
  properties->SetAlwaysShowBlanksAndLiterals(false);
  properties->PrepareDisplayValue(Variant(L"12-3 "), display, true);
  EXPECT_EQ(display.AsString(), L"12-3_");
}

TEST(cxMaskEditProperties, MaskKindMaskCaseAndLengthRules) {
  Owned<TcxMaskEditProperties> properties = MakeOwned<TcxMaskEditProperties>(nullptr);
  properties->SetEditMask(L"   ");
  EXPECT_FALSE(properties->IsMasked());
  properties->SetEditMask(L"00");
  properties->SetMaxLength(5);
  EXPECT_EQ(properties->MaxLength(), 0);
  // A wrong expression raises one message with every error, and the mask stays.
  properties->SetMaskKind(emkRegExpr);
  properties->SetEditMask(L"\\d+");
  try {
    properties->SetEditMask(L"(\\d");
    ADD_FAILURE() << "no error";
  } catch (const EcxMaskEditError& e) {
    const String message = e.Message;
    EXPECT_EQ(message.rfind(L"Regular expression errors:\r\n", 0), 0u) << Utf8(message);
    const String missing = L"Missing ')'";
    ASSERT_GE(message.size(), missing.size());
    EXPECT_EQ(message.substr(message.size() - missing.size()), missing) << Utf8(message);
    EXPECT_EQ(message.find(L"\r\n"), message.rfind(L"\r\n")) << "one error, one line";
  }
  EXPECT_EQ(properties->EditMask(), L"\\d+");
  {
    // The messages are the text repository's: a translation applies.
    TScopedTranslation translation({{&scxMaskEditRegExprError, L"表达式错误:"},
                                               {&scxRegExprMissing, L"缺少 %s"},
                                               {&scxMaskEditInvalidEditValue, L"值无效"}});
    try {
      properties->SetEditMask(L"(\\d");
      ADD_FAILURE() << "no error";
    } catch (const EcxMaskEditError& e) {
      EXPECT_EQ(Utf8(e.Message), Utf8(L"表达式错误:\r\n缺少 )"));
    }
    Variant value(L"x");
    String error;
    bool failed = false;
    properties->ValidateDisplayValue(value, error, nullptr, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Utf8(error), Utf8(L"值无效"));
  }
  // A converted case makes matching case-insensitive for good.
  properties->SetCharCase(ecUpperCase);
  EXPECT_TRUE(properties->CaseInsensitive());
  properties->SetCaseInsensitive(false);
  EXPECT_TRUE(properties->CaseInsensitive());
}

// A spell checker is offered a masked editor's text only without a mask, and
// like a text editor's only when the text is shown and may be changed.
TEST(cxMaskEdit, SpellingIsOfferedWithoutAMaskForAShownChangeableText) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxMaskEdit* edit = Make<TcxMaskEdit>(form.get());
  IcxEditExtendedAccess* access = edit;
  EXPECT_TRUE(access->SupportsSpelling());
  edit->Properties()->SetEditMask(L"00-00");
  EXPECT_FALSE(access->SupportsSpelling());
  edit->Properties()->SetEditMask(L"");
  edit->Properties()->SetEchoMode(eemPassword);
  EXPECT_FALSE(access->SupportsSpelling());
  edit->Properties()->SetEchoMode(eemNormal);
  edit->Properties()->SetReadOnly(true);
  EXPECT_FALSE(access->SupportsSpelling());
}

TEST(cxMaskEdit, KindChangedAloneClearsTheMaskButAssignedTogetherKeepsIt) {
  TMaskEdOnForm t(L"00:00");
  t.Edit->Properties()->SetMaskKind(emkRegExpr);
  EXPECT_EQ(t.Edit->Properties()->EditMask(), L"");
  Owned<TcxMaskEditProperties> source = MakeOwned<TcxMaskEditProperties>(nullptr);
  source->SetMaskKind(emkRegExpr);
  source->SetEditMask(L"\\d+");
  TMaskEdOnForm u(L"00:00");
  u.Edit->Properties()->Assign(source.get());
  EXPECT_EQ(u.Edit->Properties()->MaskKind(), emkRegExpr);
  EXPECT_EQ(u.Edit->Properties()->EditMask(), L"\\d+");
  u.Type(L"4x2");
  EXPECT_EQ(u.InnerText(), L"42");
}

// A mask taken away leaves a plain text editor: texts and values pass unchanged.
// In every kind: an extended expression's empty text once asked the cleared
// mask to compile, which raised.
TEST(cxMaskEdit, ClearingTheMaskLeavesTextsUnchanged) {
  const std::pair<TcxEditMaskKind, const wchar_t*> masks[] = {
      {emkStandard, L"00-00"}, {emkRegExpr, L"\\d+"}, {emkRegExprEx, L"'('\\d\\d\\d')'\\d\\d"}};
  for (const auto& [kind, mask] : masks) {
    SCOPED_TRACE(Utf8(mask));
    TMaskEdOnForm t(mask, kind);
    t.Type(L"12");
    EXPECT_NO_THROW(t.Edit->Properties()->SetEditMask(L""));
    EXPECT_FALSE(t.Edit->IsMasked());
    t.Edit->SetEditText(L"hello");
    EXPECT_EQ(t.InnerText(), L"hello");
    EXPECT_EQ(t.Edit->EditValue().AsString(), L"hello");
    t.Edit->Properties()->SetEditMask(mask);
    EXPECT_NO_THROW(t.Edit->Properties()->SetEditMask(L"   "));
    t.Edit->SetEditText(L"abc");
    EXPECT_EQ(t.Edit->EditValue().AsString(), L"abc");
  }
}

// Typed character by character, the text stays the longest prefix of a
// match: a character that cannot continue one is refused.
// Each refused character beeps once when the properties ask for it.
TEST(cxMaskEditRegExpr, TypedTextKeepsToThePatternsLanguage) {
  struct Case {
    const wchar_t* Pattern;
    const wchar_t* Typed;
    const wchar_t* Text;
    bool Complete;
    int Beeps;
  };
  const Case cases[] = {
      {L"\\d+", L"1a2", L"12", true, 1},
      {L"[a-c]x", L"axb", L"ax", true, 1},
      {L"(ab|cd)e", L"acbe", L"abe", true, 1},
      {L"\\d\\d?-\\d", L"12-", L"12-", false, 0},
      {L"\\d\\d?-\\d", L"1-5", L"1-5", true, 0},
      {L"\\d\\d?-\\d", L"1234-5", L"12-5", true, 2},
      {L"a(b)?", L"ac", L"a", true, 1},
      {L"(0|1)*2", L"01x102", L"01102", true, 1},
  };
  TMaskEdBeeps beeps;
  for (const Case& c : cases) {
    for (bool beepOnError : {false, true}) {
      SCOPED_TRACE(Utf8(c.Pattern) + " " + Utf8(c.Typed) + (beepOnError ? " beeping" : ""));
      TMaskEdOnForm t(c.Pattern, emkRegExpr);
      t.Edit->Properties()->SetBeepOnError(beepOnError);
      TMaskEdBeeps::Count = 0;
      t.Type(c.Typed);
      EXPECT_EQ(t.InnerText(), c.Text);
      EXPECT_EQ(t.Edit->Mode()->IsFullValidText(t.InnerText()), c.Complete);
      EXPECT_EQ(TMaskEdBeeps::Count, beepOnError ? c.Beeps : 0);
    }
  }
}

// Backspace after a character of two code units, or Delete before it, takes
// it whole: half of one is no character, and the value would keep it.
TEST(cxMaskEditRegExpr, BackspaceAndDeleteTakeACharacterOfTwoCodeUnitsWhole) {
  const String smile = L"\xD83D\xDE00";
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx})
    for (bool backspace : {true, false}) {
      SCOPED_TRACE(std::string(kind == emkRegExpr ? "expression" : "extended expression") +
                   (backspace ? ", Backspace" : ", Delete"));
      TMaskEdOnForm t(L".+", kind);
      t.Type(L"a" + smile + L"b");
      ASSERT_EQ(t.InnerText(), L"a" + smile + L"b");
      t.Edit->SetInternalSelection(backspace ? 3 : 1, 0);
      t.Press(backspace ? VK_BACK : VK_DELETE);
      EXPECT_EQ(t.InnerText(), L"ab");
      EXPECT_EQ(t.Edit->SelStart(), 1);
      t.Type(L"c");
      EXPECT_EQ(t.InnerText(), L"acb");
    }
}

// The arrow keys pass a character of two code units whole: a caret left
// between its halves would have the next key break it. With Shift the
// selection's moving end passes it whole and the other end stays, so what is
// typed over the selection replaces whole characters.
TEST(cxMaskEditRegExpr, ArrowKeysPassACharacterOfTwoCodeUnitsWhole) {
  const String smile = L"\xD83D\xDE00";
  struct Key {
    WORD Key;
    std::vector<WORD> Modifiers;
  };
  const Key left{VK_LEFT, {}}, right{VK_RIGHT, {}}, shiftLeft{VK_LEFT, {VK_SHIFT}}, shiftRight{VK_RIGHT, {VK_SHIFT}},
      shiftHome{VK_HOME, {VK_SHIFT}}, shiftEnd{VK_END, {VK_SHIFT}}, ctrlShiftLeft{VK_LEFT, {VK_CONTROL, VK_SHIFT}},
      ctrlShiftRight{VK_RIGHT, {VK_CONTROL, VK_SHIFT}};
  // In "a", the smile, "b": the caret, the keys, the selection they leave,
  // then a key that edits there and the text it leaves.
  struct Case {
    const char* Name;
    int Caret;
    std::vector<Key> Keys;
    int SelStart, SelLength;
    WORD Edit;  // 0: type "x"
    String Text;
  };
  const Case cases[] = {
      {"Left, Backspace", 3, {left}, 1, 0, VK_BACK, smile + L"b"},
      {"Right, Delete", 1, {right}, 3, 0, VK_DELETE, L"a" + smile},
      {"Shift+Left", 3, {shiftLeft}, 1, 2, 0, L"axb"},
      {"Shift+Right", 1, {shiftRight}, 1, 2, 0, L"axb"},
      {"Shift+Left twice", 4, {shiftLeft, shiftLeft}, 1, 3, 0, L"ax"},
      {"Shift+Right twice", 0, {shiftRight, shiftRight}, 0, 3, 0, L"xb"},
      // The anchor stays: back over the smile, the selection is empty again.
      {"Shift+Right, Shift+Left", 1, {shiftRight, shiftLeft}, 1, 0, 0, L"ax" + smile + L"b"},
      {"Shift+Left, Shift+Right", 3, {shiftLeft, shiftRight}, 3, 0, 0, L"a" + smile + L"xb"},
      {"Shift+Left twice, Shift+Right", 4, {shiftLeft, shiftLeft, shiftRight}, 3, 1, 0, L"a" + smile + L"x"},
      {"Shift+Right thrice, Shift+Left", 0, {shiftRight, shiftRight, shiftRight, shiftLeft}, 0, 3, 0, L"xb"},
      {"Shift+Home", 3, {shiftHome}, 0, 3, 0, L"xb"},
      {"Shift+End", 1, {shiftEnd}, 1, 3, 0, L"ax"},
      {"Ctrl+Shift+Left", 3, {ctrlShiftLeft}, 0, 3, 0, L"xb"},
      {"Ctrl+Shift+Right", 1, {ctrlShiftRight}, 1, 3, 0, L"ax"},
  };
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << ", kind " << kind);
      TMaskEdOnForm t(L".+", kind);
      t.Type(L"a" + smile + L"b");
      t.Edit->SetInternalSelection(c.Caret, 0);
      for (const Key& k : c.Keys) t.Press(k.Key, k.Modifiers);
      EXPECT_EQ(t.Edit->SelStart(), c.SelStart);
      EXPECT_EQ(t.Edit->SelLength(), c.SelLength);
      if (c.Edit) t.Press(c.Edit);
      else t.Type(L"x");
      EXPECT_EQ(t.InnerText(), c.Text);
      EXPECT_EQ(VarToStr(t.Edit->Text()), c.Text);
    }
  // A caret put between the halves from elsewhere: both keys take the whole.
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx})
  for (WORD key : {VK_BACK, VK_DELETE}) {
    SCOPED_TRACE(testing::Message() << (key == VK_BACK ? "Backspace" : "Delete") << " between the halves, kind " << kind);
    TMaskEdOnForm t(L".+", kind);
    t.Type(L"a" + smile + L"b");
    t.Edit->SetInternalSelection(2, 0);
    t.Press(key);
    EXPECT_EQ(t.InnerText(), L"ab");
    EXPECT_EQ(t.Edit->SelStart(), 1);
  }
}

// A character of two code units (typed, set or pasted) where the expression
// has room for one code unit only is refused whole: its first half alone would stay in
// the text and the value as a broken character.
TEST(cxMaskEditRegExpr, ACharacterOfTwoCodeUnitsWithRoomForHalfOfItIsRefusedWhole) {
  const String smile = L"\xD83D\xDE00";
  struct Case {
    const wchar_t* Pattern;
    TcxEditMaskKind Kind;
    String Text;
  };
  const Case cases[] = {
      {L"..", emkRegExpr, L"ab"},
      {L"'<'..'>'", emkRegExprEx, L"<ab>"},
      {L".{3}", emkRegExpr, L"a" + smile},  // room for both halves: it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Pattern));
    TMaskEdBeeps beeps;
    TMaskEdOnForm t(c.Pattern, c.Kind);
    t.Edit->ActiveProperties()->SetBeepOnError(true);
    t.Press(VK_END);
    t.Type(L"a" + smile + L"b");
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_EQ(VarToStr(t.Edit->Text()), c.Text);
    // Given from code or pasted, it goes whole as well.
    t.Edit->SetText(L"a" + smile + L"b");
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_EQ(VarToStr(t.Edit->EditValue()), c.Text);
    Clipboard()->SetAsText(L"a" + smile + L"b");
    t.Edit->SetInternalSelection(0, static_cast<int>(t.InnerText().size()));
    t.Press('V', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), c.Text);
  }
}

// A mask that spells a character of two code units out takes that character
// typed, set from code or pasted; another character with the same first half
// is refused whole, and so is a second half on its own.
TEST(cxMaskEditRegExpr, ACharacterOfTwoCodeUnitsSpelledOutByTheMaskIsTaken) {
  const String smile = L"\xD83D\xDE00", grin = L"\xD83D\xDE01";
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    SCOPED_TRACE(kind == emkRegExpr ? "expression" : "extended expression");
    TMaskEdBeeps beeps;
    TMaskEdOnForm t(L"(\xD83D\xDE00|x)\\d", kind);
    t.Edit->ActiveProperties()->SetBeepOnError(true);
    t.Type(smile + L"5");
    EXPECT_EQ(t.InnerText(), smile + L"5");
    EXPECT_EQ(VarToStr(t.Edit->Text()), smile + L"5");
    t.Press(VK_BACK);
    t.Press(VK_BACK);
    EXPECT_EQ(t.InnerText(), L"");
    TMaskEdBeeps::Count = 0;
    t.Type(grin + String(L"\xDE00") + L"x5");
    EXPECT_EQ(t.InnerText(), L"x5");
    EXPECT_GE(TMaskEdBeeps::Count, 2);
    t.Edit->SetText(smile + L"7");
    EXPECT_EQ(t.InnerText(), smile + L"7");
    EXPECT_EQ(VarToStr(t.Edit->EditValue()), smile + L"7");
    Clipboard()->SetAsText(smile + L"8");
    t.Edit->SetInternalSelection(0, static_cast<int>(t.InnerText().size()));
    t.Press('V', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), smile + L"8");
  }
}

// Backspace after a character of two code units and the literal it forced
// takes the character whole with the literal: its first half left behind
// would be a broken character in the text and the value.
TEST(cxMaskEditRegExprEx, BackspaceTakesACharacterOfTwoCodeUnitsWithItsLiterals) {
  const String smile = L"\xD83D\xDE00";
  TMaskEdOnForm t(L"'<'.{3}'>'", emkRegExprEx);
  t.Type(L"a" + smile);
  ASSERT_EQ(t.InnerText(), L"<a" + smile + L">");
  // Left from the end steps over the mask's literal and the whole character,
  // and Right back over both: the caret never stands between its halves.
  t.Press(VK_END);
  t.Press(VK_LEFT);
  EXPECT_EQ(t.Edit->SelStart(), 2);
  t.Press(VK_RIGHT);
  EXPECT_EQ(t.Edit->SelStart(), 5);
  t.Press(VK_END);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"<a");
  EXPECT_EQ(VarToStr(t.Edit->Text()), L"<a");
}

TEST(cxMaskEditRegExpr, EditingInTheMiddleKeepsOrDropsTheRest) {
  TMaskEdOnForm t(L"a\\d+|b[a-z]+", emkRegExpr);
  t.Type(L"a123");
  // Deleting a digit keeps a rest that still fits.
  t.Edit->SetInternalSelection(2, 0);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"a23");
  // A new first letter that the rest cannot follow drops the rest.
  t.Edit->SetInternalSelection(0, 1);
  t.Type(L"b");
  EXPECT_EQ(t.InnerText(), L"b");
  t.Type(L"c1d");
  EXPECT_EQ(t.InnerText(), L"bcd");
  // Removing the first letter leaves a rest no match starts with.
  t.Edit->SetInternalSelection(1, 0);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"");
  // What is typed next is checked against the text shown, not a stale state.
  t.Type(L"a5");
  EXPECT_EQ(t.InnerText(), L"a5");
  // Pasted text keeps only what the pattern accepts.
  t.Press(VK_END);
  Clipboard()->SetAsText(L"6x7");
  t.Press('V', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"a567");
}

// A value set from outside is the text the next key continues: the pattern
// checks what is typed against the text before the caret, wherever it stands.
TEST(cxMaskEditRegExpr, TypingContinuesAValueSetFromOutside) {
  TMaskEdOnForm t(L"[a-z]\\d*", emkRegExpr);
  t.Edit->SetEditValue(Variant(L"a12"));
  EXPECT_EQ(t.InnerText(), L"a12");
  t.Press(VK_END);
  t.Type(L"5x");
  EXPECT_EQ(t.InnerText(), L"a125");
  t.Edit->SetInternalSelection(1, 0);
  t.Type(L"7");
  EXPECT_EQ(t.InnerText(), L"a7125");
  t.Press(VK_HOME);
  t.Type(L"9");  // no match starts with a digit
  EXPECT_EQ(t.InnerText(), L"a7125");
}

// Text given to the editor from outside is kept as the mask shapes it,
// whether the editor has a window yet, is shown or is focused: an expression
// that takes any text keeps it whole.
TEST(cxMaskEdit, TextSetFromOutsideIsKeptAsTheMaskShapesIt) {
  struct Case {
    const wchar_t* Pattern;
    TcxEditMaskKind Kind;
    const wchar_t* Text;
    const wchar_t* Kept;
  };
  const Case cases[] = {
      {L".*", emkRegExpr, L"ab 12", L"ab 12"},   {L"\\w*", emkRegExpr, L"ab12", L"ab12"},
      {L".*", emkRegExprEx, L"ab 12", L"ab 12"}, {L"\\w*", emkRegExprEx, L"ab12", L"ab12"},
      {L"\\d+", emkRegExpr, L"1a2", L"12"},      {L"'('\\d\\d\\d')'", emkRegExprEx, L"555", L"(555)"},
      {L"00-00", emkStandard, L"12-34", L"12-34"},
  };
  enum { kNoWindow, kShown, kFocused };
  for (const Case& c : cases) {
    for (int state : {kNoWindow, kShown, kFocused}) {
      SCOPED_TRACE(Utf8(c.Pattern) + " kind " + std::to_string(c.Kind) + " state " + std::to_string(state));
      TMaskEdOnForm t(c.Pattern, c.Kind);
      TcxMaskEdit* edit = t.Edit;
      if (state == kNoWindow) {
        edit = Make<TcxMaskEdit>(t.Active.Form.get());
        edit->Properties()->SetMaskKind(c.Kind);
        edit->Properties()->SetEditMask(c.Pattern);
      } else if (state == kShown) {
        auto* other = Make<TcxTextEdit>(t.Active.Form.get());
        other->SetParent(t.Active.Form.get());
        other->SetBounds(20, 60, 100, 24);
        other->SetFocus();
        PumpQueuedMessages();
        ASSERT_FALSE(edit->Focused());
      }
      edit->SetText(c.Text);
      EXPECT_EQ(edit->Text(), c.Kept);
      EXPECT_EQ(VarToStr(edit->EditValue()), c.Kept);
      if (state != kNoWindow) continue;
      // Shown later, it shows what it kept.
      edit->SetParent(t.Active.Form.get());
      edit->SetBounds(20, 100, 100, 24);
      edit->Handle();
      EXPECT_EQ(edit->InnerEdit()->GetControl()->Text(), c.Kept);
    }
  }
}

// Pasted or stored text is shaped by the expression: what does not fit is
// dropped, forced literals left out are laid in, and the caret follows the
// pasted part as shaped.
TEST(cxMaskEditRegExpr, PastedAndStoredTextsAreShapedByThePattern) {
  struct Case {
    const wchar_t* Pattern;
    TcxEditMaskKind Kind;
    const wchar_t* Before;  // typed first
    int Caret;
    const wchar_t* Clip;
    const wchar_t* Text;
    int CaretAfter;
  };
  const wchar_t* const phone = L"'('\\d\\d\\d') '\\d\\d\\d-\\d\\d\\d\\d";
  const Case cases[] = {
      {L"[a-z]\\d*", emkRegExpr, L"a12", 1, L"3x4", L"a3412", 3},
      {phone, emkRegExprEx, L"", 1, L"5551234567", L"(555) 123-4567", 14},
      {phone, emkRegExprEx, L"", 1, L"555123", L"(555) 123-", 10},
      {phone, emkRegExprEx, L"", 0, L"(555) 123-4567", L"(555) 123-4567", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Clip));
    TMaskEdOnForm t(c.Pattern, c.Kind);
    t.Press(VK_END);
    if (*c.Before) t.Type(c.Before);
    t.Edit->SetInternalSelection(c.Caret, 0);
    Clipboard()->SetAsText(c.Clip);
    t.Press('V', {VK_CONTROL});
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_EQ(t.Edit->SelStart(), c.CaretAfter);
  }
  // A value kept without the literals is shown with them.
  TMaskEdOnForm t(phone, emkRegExprEx);
  t.Edit->SetEditValue(Variant(L"5551234567"));
  EXPECT_EQ(t.InnerText(), L"(555) 123-4567");
}

TEST(cxMaskEditStandard, AClickShowsTheCaretAsOneCharacterCell) {
  TMaskEdOnForm t(kMaskEdPhone);
  const TPoint start = t.Inner()->ClientToScreen(TPoint(1, t.Inner()->Height() / 2));
  cxtest::ClickAt(start);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->SelStart() == 0 && t.Edit->SelLength() == 1; }));
  t.Type(L"8");  // on the literal: the digit goes to the next editable position
  EXPECT_EQ(t.InnerText(), L"(8__)___-____");
}

TEST(cxMaskEditRegExprEx, ForcedLiteralsComeAndGoWithTheirCharacter) {
  TMaskEdOnForm t(L"'('\\d\\d\\d') '\\d\\d\\d-\\d\\d\\d\\d", emkRegExprEx);
  EXPECT_EQ(t.InnerText(), L"(");
  t.Press(VK_END);
  t.Type(L"555");
  EXPECT_EQ(t.InnerText(), L"(555) ");
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"(55");
  t.Type(L"5");
  EXPECT_EQ(t.InnerText(), L"(555) ");
  t.Press(VK_LEFT);
  EXPECT_EQ(t.Edit->SelStart(), 3);
  t.Press(VK_RIGHT);
  EXPECT_EQ(t.Edit->SelStart(), 6);
  t.Type(L"123x4567");
  EXPECT_EQ(t.InnerText(), L"(555) 123-4567");
  EXPECT_TRUE(t.Edit->Mode()->IsFullValidText(t.InnerText()));
  // A selection ending before forced literals takes them in, and typing
  // over it lays them out again.
  t.Edit->SetInternalSelection(3, 1);
  t.Type(L"9");
  EXPECT_EQ(t.InnerText(), L"(559) 123-4567");
  // Backspace at the leading literal refuses.
  t.Edit->SetInternalSelection(1, 0);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"(559) 123-4567");
  // Deleting a middle digit leaves a rest that no longer fits: it goes.
  t.Edit->SetInternalSelection(2, 0);
  t.Press(VK_DELETE);
  EXPECT_EQ(t.InnerText(), L"(5");
  // Typed with the caret before the leading literal, a character goes after it
  // and what follows is kept when it still fits.
  TMaskEdOnForm u(L"'('\\d+", emkRegExprEx);
  u.Press(VK_END);
  u.Type(L"12");
  EXPECT_EQ(u.InnerText(), L"(12");
  u.Press(VK_HOME);
  EXPECT_EQ(u.Edit->SelStart(), 0);
  u.Type(L"3");
  EXPECT_EQ(u.InnerText(), L"(312");
  EXPECT_EQ(u.Edit->SelStart(), 2);
}

// With Shift the selection takes a character and the literals it forced in one
// step, as the caret does without; a text put into the edit window past the
// editor (not laid out by the expression) is still edited character by character.
TEST(cxMaskEditRegExprEx, ShiftSelectsWithTheLiteralsAndAForeignTextStaysEditable) {
  TMaskEdOnForm t(L"'('\\d\\d\\d') '\\d\\d\\d-\\d\\d\\d\\d", emkRegExprEx);
  t.Press(VK_END);
  t.Type(L"555");
  ASSERT_EQ(t.InnerText(), L"(555) ");
  t.Press(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(t.Edit->SelStart(), 3);
  EXPECT_EQ(t.Edit->SelLength(), 3);
  t.Press(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(t.Edit->SelStart(), 2);
  EXPECT_EQ(t.Edit->SelLength(), 4);
  t.Edit->SetInternalSelection(3, 0);
  t.Press(VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(t.Edit->SelStart(), 3);
  EXPECT_EQ(t.Edit->SelLength(), 3);

  TEscapedExceptions escapes;
  HWND inner = t.Inner()->Handle();
  SendMessageW(inner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"(555"));
  t.Edit->SetInternalSelection(3, 0);
  t.Press(VK_DELETE);
  EXPECT_EQ(t.InnerText(), L"(55");
  SendMessageW(inner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"(555"));
  t.Edit->SetInternalSelection(4, 0);
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"(55");
  EXPECT_TRUE(escapes.Messages.empty()) << escapes.Messages.front();
}

// A damaged extended mask is refused and leaves the editor without one; a text
// pasted in front of what was put in past the editor, with a Lao tone mark on
// an unassigned Lao code point, once made the system edit fault.
TEST(cxMaskEditRegExprEx, ARefusedMaskLeavesATextEditorThatTakesAnyPaste) {
  TMaskEdOnForm t(L"", emkRegExprEx);
  TEscapedExceptions escapes;
  EXPECT_THROW(t.Edit->Properties()->SetEditMask(L"(\\;|1\\d|2[0-3]-5]\\d]"), EcxMaskEditError);
  ASSERT_FALSE(t.Edit->IsMasked());
  HWND inner = t.Inner()->Handle();
  SendMessageW(inner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"c\x01DC_3Y'-)  ''z5 "));
  t.Edit->SetInternalSelection(0, 0);
  t.Edit->SetSelText(L"Z )\x08F5\x0EFC\x0EC8" L"3\x0EC8" L"3\x2571" L"B5");
  EXPECT_EQ(t.InnerText(), L"Z )\x0EFC" L"33\x2571" L"B5c\x01DC_3Y'-)  ''z5 ");
  RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(escapes.Messages.empty()) << escapes.Messages.front();
}

// The key that activates an in-place masked editor goes through the mask, and
// the inner edit draws again afterwards.
TEST(cxMaskEdit, InPlaceActivationByAKeyTypesThroughTheMask) {
  struct Case {
    wchar_t Key;
    const wchar_t* Text;
    int Caret;
  } const cases[] = {{L'7', L"7_-__", 1}, {L'x', L"__-__", 0}};  // a letter is refused
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(String(1, c.Key)));
    TcxCustomEditData* data = nullptr;
    {
      cxtest::TActiveForm active;
      auto* edit = static_cast<TcxMaskEdit*>(TcxCustomEditClass::Of<TcxMaskEdit>().Create(active.Form.get(), true));
      edit->SetParent(active.Form.get());
      edit->SetBounds(10, 10, 150, 24);
      edit->Properties()->SetEditMask(L"00-00");
      edit->Properties()->SetAutoSelect(false);
      edit->Handle();
      edit->ActivateByKey(c.Key, data);
      PumpPending();
      TWinControl* inner = edit->InnerEdit()->GetControl();
      EXPECT_EQ(inner->Text(), c.Text);
      EXPECT_EQ(edit->SelStart(), c.Caret);
      EXPECT_TRUE(IsWindowVisible(inner->Handle()));
    }
    TObject::Free(data);
  }
}

TEST(cxMaskEditFilter, PatternOperatorsOnlyWithoutAMaskAndPatternsTypedWholly) {
  const TcxCustomFilterEditHelperClass helper = TcxFilterMaskEditHelper::Instance();
  Owned<TcxMaskEditProperties> source = MakeOwned<TcxMaskEditProperties>(nullptr);
  EXPECT_TRUE(helper->GetSupportedFilterOperators(source.get(), TcxStringValueType::Instance(), false).Contains(fcoLike));
  source->SetEditMask(L"00-00");
  const TcxFilterControlOperators masked =
      helper->GetSupportedFilterOperators(source.get(), TcxStringValueType::Instance(), true);
  EXPECT_FALSE(masked.Contains(fcoLike));
  EXPECT_FALSE(masked.Contains(fcoNotLike));
  EXPECT_TRUE(masked.Contains(fcoInList));
  Owned<TcxMaskEditProperties> filter = MakeOwned<TcxMaskEditProperties>(nullptr);
  helper->InitializeProperties(filter.get(), source.get(), false);
  EXPECT_FALSE(filter->AutoSelect());
  source->SetMaskKind(emkRegExpr);
  source->SetEditMask(L"\\d+");
  helper->InitializeProperties(filter.get(), source.get(), false);
  EXPECT_EQ(filter->MaskKind(), emkRegExprEx);
  EXPECT_EQ(filter->EditMask(), L"\\d+");
}

// A form keeps its masked editors' settings through the component stream.
TEST(cxMaskEdit, TheStoredFormKeepsTheMaskSettings) {
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  auto* edit = Make<TcxMaskEdit>(form.get());
  edit->SetName(L"MaskEdit1");
  edit->SetParent(form.get());
  edit->Properties()->SetMaskKind(emkRegExpr);
  edit->Properties()->SetEditMask(L"[0-9]+");
  edit->Properties()->SetIgnoreMaskBlank(true);
  edit->SetText(L"123");
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  Owned<TForm> other(Make<TForm>(nullptr, 0));
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxMaskEdit*>(other->FindComponent(L"MaskEdit1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties()->MaskKind(), emkRegExpr);
  EXPECT_EQ(read->Properties()->EditMask(), L"[0-9]+");
  EXPECT_TRUE(read->Properties()->IgnoreMaskBlank());
  EXPECT_EQ(read->Text(), L"123");
  read->Handle();
  EXPECT_EQ(read->InnerEdit()->GetControl()->Text(), L"123");
}

// Another window (an automation tool, a program of the user's) may put text
// straight into the inner edit window: it is shaped by the mask as the
// editor's own text and selection text are, and text the mask refuses stays
// out. Each message's result is compared with the editor's own road given the
// same text on a twin editor.
TEST(cxMaskEdit, TextPutIntoTheInnerWindowFromOutsideGoesThroughTheMask) {
  struct Case {
    const wchar_t* Pattern;
    TcxEditMaskKind Kind;
    UINT Message;
    const wchar_t* Text;
  };
  const Case cases[] = {
      {L"00-00", emkStandard, WM_SETTEXT, L"1a2b"},     {L"00-00", emkStandard, EM_REPLACESEL, L"1a2b"},
      {L"\\d+", emkRegExpr, WM_SETTEXT, L"1a2"},        {L"\\d+", emkRegExpr, EM_REPLACESEL, L"x9y"},
      {L"'('\\d\\d\\d')'", emkRegExprEx, WM_SETTEXT, L"5a55"},
      {L"'('\\d\\d\\d')'", emkRegExprEx, EM_REPLACESEL, L"5a5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Pattern) + (c.Message == WM_SETTEXT ? " WM_SETTEXT " : " EM_REPLACESEL ") + Utf8(c.Text));
    String expected;
    {
      TMaskEdOnForm twin(c.Pattern, c.Kind);
      if (c.Message == WM_SETTEXT) {
        twin.Edit->SetText(c.Text);
      } else {
        twin.Edit->SetInternalSelection(0, 0);
        twin.Edit->SetSelText(c.Text);
      }
      expected = twin.InnerText();
    }
    TMaskEdOnForm t(c.Pattern, c.Kind);
    if (c.Message == EM_REPLACESEL) t.Edit->SetInternalSelection(0, 0);
    SendMessageW(t.Inner()->Handle(), c.Message, TRUE, reinterpret_cast<LPARAM>(c.Text));
    PumpQueuedMessages();
    EXPECT_EQ(t.InnerText(), expected);
    EXPECT_EQ(t.InnerText().find(L'a'), String::npos);
  }
}
