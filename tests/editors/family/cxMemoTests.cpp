#include "editors/family/cxMemo.h"

#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxTextEdit.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Streams.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/ClipboardHolder.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/FormRoundTrip.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// A memo on an active form, its inner memo focused; input comes from the
// real keyboard.
struct TMemoOnForm : cxtest::TEditTyping {
  TcxMemo* Memo;
  TMemoOnForm() {
    Memo = Make<TcxMemo>(Active.Form.get());
    Memo->SetParent(Active.Form.get());
    Memo->SetBounds(10, 10, 200, 120);
    FocusInner(Memo);
  }
  void SendWithMarker(std::vector<INPUT>& AInputs) { AppendMarker(AInputs); }
  bool AfterSaw(Word AKey) const { return After.Saw(AKey); }
};

// The view data a standalone memo would lay itself out with.
TcxCustomMemoViewData* MemoTestViewData(TcxMemo* AMemo) {
  TcxCustomEditViewData* data = AMemo->ActiveProperties()->CreateViewData(AMemo->Style(), false);
  data->Edit = AMemo;
  return static_cast<TcxCustomMemoViewData*>(data);
}

}  // namespace

TEST(cxMemoProperties, SettingsDefaultsAssignAndStoredLineCount) {
  Owned<TcxMemoProperties> p = MakeOwned<TcxMemoProperties>(nullptr);
  EXPECT_FALSE(p->AutoSelect());
  EXPECT_EQ(p->Alignment()->Vert(), taTopJustify);
  EXPECT_EQ(p->ScrollBars(), ssNone);
  EXPECT_TRUE(p->WantReturns());
  EXPECT_FALSE(p->WantTabs());
  EXPECT_TRUE(p->WordWrap());
  EXPECT_TRUE(p->IsMultiLine());
  p->SetVisibleLineCount(-3);
  EXPECT_EQ(p->VisibleLineCount(), 0);

  TChangeCounter changes;
  p->OnPropertiesChanged = changes.Event();
  p->SetWantTabs(true);
  p->SetWantTabs(true);
  EXPECT_EQ(changes.Count, 1);
  EXPECT_TRUE(p->WantsTabs());

  Owned<TcxMemoProperties> copy = MakeOwned<TcxMemoProperties>(nullptr);
  p->SetScrollBars(ssBoth);
  p->SetVisibleLineCount(5);
  p->SetWantReturns(false);
  p->SetWordWrap(false);
  copy->Assign(p.get());
  EXPECT_EQ(copy->ScrollBars(), ssBoth);
  EXPECT_EQ(copy->VisibleLineCount(), 5);
  EXPECT_FALSE(copy->WantReturns());
  EXPECT_TRUE(copy->WantTabs());
  EXPECT_FALSE(copy->WordWrap());
}

TEST(cxMemoProperties, DisplayTextIsTheFirstLineUnlessTheFullTextIsAsked) {
  Owned<TcxMemoProperties> p = MakeOwned<TcxMemoProperties>(nullptr);
  const String longLine(300, L'x');
  struct Case {
    String value;
    bool full;
    String shown;
  };
  const Case cases[] = {
      {L"first\r\nsecond", false, L"first"},
      {L"first\r\nsecond", true, L"first\r\nsecond"},
      {L"one\ntwo", false, L"one"},
      {longLine, false, String(250, L'x')},
      {longLine, true, longLine},
      // A character of two code units across the cut goes whole, not halved.
      {String(249, L'x') + L"\U00020000yz", false, String(249, L'x')},
      {String(248, L'x') + L"\U00020000yz", false, String(248, L'x') + L"\U00020000"},
      {L"", false, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p->GetDisplayText(Variant(c.value), c.full), c.shown) << Utf8(c.value).substr(0, 20) << " " << c.full;
}

TEST(cxMemoProperties, LineBreaksAreNormalisedToCarriageReturnLineFeed) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case cases[] = {
      {L"a\n\rb", L"a\r\n\r\nb"}, {L"a\r\nb", L"a\r\nb"}, {L"a\nb", L"a\r\nb"},
      {L"a\rb", L"a\r\nb"},       {L"\n", L"\r\n"},       {L"ab", L"ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(cxMemoNormalizeLineBreaks(c.in), String(c.out)) << Utf8(c.in);
}

TEST(cxMemoViewData, DrawTextFlagsFollowAlignmentScrollBarsAndWordWrap) {
  cxtest::TActiveForm active;
  TcxMemo* memo = Make<TcxMemo>(active.Form.get());
  TcxMemoProperties* p = memo->Properties();
  struct Case {
    TAlignment align;
    TScrollStyle bars;
    bool wrap;
    unsigned flags;
  };
  const unsigned base = 0x4000 | 0x400 | 0x40000;
  const Case cases[] = {
      {taLeftJustify, ssNone, true, base | 0x100 | 0x20000},
      {taCenter, ssVertical, true, 1 | base | 0x100 | 0x20000},
      {taRightJustify, ssNone, false, 2 | base},
      {taLeftJustify, ssHorizontal, true, base},
      {taLeftJustify, ssBoth, true, base},
  };
  for (const Case& c : cases) {
    p->Alignment()->SetHorz(c.align);
    p->SetScrollBars(c.bars);
    p->SetWordWrap(c.wrap);
    TObjectPtr<TcxCustomMemoViewData> data(MemoTestViewData(memo));
    EXPECT_EQ(data->GetDrawTextFlags(), c.flags)
        << c.align << " " << c.bars << " " << c.wrap;
  }
}

// A line count from a stored form, or a text of very many rows in a large
// font, can ask for more than a window can show: the memo's heights stay
// positive and bounded instead of wrapping round.
TEST(cxMemo, HugeLineCountsAndRowsGiveABoundedHeight) {
  cxtest::TActiveForm active;
  TcxMemo* memo = Make<TcxMemo>(active.Form.get());
  memo->SetParent(active.Form.get());
  constexpr int kBound = 4 + cxMaxEditContentExtent;
  constexpr int kOneRow = -1;  // stands for 4 + the height of one row
  struct TCase {
    int VisibleLines;
    int FontHeight;  // pixels; 0 keeps the style's font
    int TextLines;
    int MinContent, Unbounded, AtWidth;
  };
  const TCase cases[] = {
      {0x7FFFFFFF, 0, 0, kBound, kBound, kOneRow},  // the largest stored count
      {1 << 28, 0, 0, kBound, kBound, kOneRow},     // wraps past the sign at 8 pixels a row or more
      {0, -60000, 40000, 0, kOneRow, kBound},       // no limit: the text's own rows in a huge font
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.VisibleLines << " " << c.FontHeight << " " << c.TextLines);
    memo->Properties()->SetVisibleLineCount(c.VisibleLines);
    if (c.FontHeight) memo->Style()->Font()->SetHeight(c.FontHeight);
    TObjectPtr<TcxCustomMemoViewData> data(MemoTestViewData(memo));
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    TcxCanvas canvas(bitmap->Canvas());
    canvas.Font()->Assign(data->Style->GetVisibleFont());
    const int rowHeight = canvas.TextHeight(L"Zg");
    // Each case asks for more than the integer range, else it would show nothing.
    const std::int64_t rows = c.VisibleLines > 0 ? c.VisibleLines : c.TextLines;
    ASSERT_GT(rows * rowHeight, std::int64_t{0x7FFFFFFF});
    auto expected = [&](int AValue) { return AValue == kOneRow ? 4 + rowHeight : AValue; };
    String text;
    for (int i = 0; i < c.TextLines; ++i) text += L"oak\r\n";

    TSize minContent;
    TcxEditSizeProperties unbounded;
    data->GetEditConstantPartSize(&canvas, unbounded, minContent);
    if (c.MinContent) {
      EXPECT_EQ(minContent.cy, expected(c.MinContent)) << "the least height of the content";
    }
    EXPECT_EQ(data->GetEditContentSize(&canvas, Variant(text), unbounded).cy, expected(c.Unbounded))
        << "the content at its own width";
    TcxEditSizeProperties atWidth;
    atWidth.Width = 180;
    EXPECT_EQ(data->GetEditContentSize(&canvas, Variant(text), atWidth).cy, expected(c.AtWidth))
        << "the content at a given width";
  }
}

TEST(cxMemo, VisibleLineCountSizesTheMemoWhateverAutoSizeSays) {
  cxtest::TActiveForm active;
  TcxMemo* memo = Make<TcxMemo>(active.Form.get());
  memo->SetParent(active.Form.get());
  EXPECT_EQ(memo->Width(), 185);
  EXPECT_EQ(memo->Height(), 89);
  memo->SetAutoSize(false);
  EXPECT_FALSE(memo->AutoSizeEnabled());
  memo->Properties()->SetVisibleLineCount(4);
  EXPECT_TRUE(memo->AutoSizeEnabled());

  TObjectPtr<TcxCustomMemoViewData> data(MemoTestViewData(memo));
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  TcxCanvas canvas(bitmap->Canvas());
  canvas.Font()->Assign(data->Style->GetVisibleFont());
  const int rowHeight = canvas.TextHeight(L"Zg");
  TSize minContent;
  TcxEditSizeProperties sizeProperties;
  const TSize size = data->GetEditConstantPartSize(&canvas, sizeProperties, minContent);
  EXPECT_EQ(minContent.cy, 4 + 4 * rowHeight);
  EXPECT_EQ(data->GetLineCountLimit(), 4);
  memo->HandleNeeded();
  PumpQueuedMessages();
  EXPECT_EQ(memo->Height(), size.cy + 4 + 4 * rowHeight) << "four lines tall";
  EXPECT_EQ(memo->Width(), 185) << "the width stays the user's";

  // The memo draws at its default offsets whatever a container asks, and
  // measures with them: 1 + 1 across, 1 + 3 (in place 1 + 1) down.
  for (bool inplace : {false, true}) {
    TObjectPtr<TcxCustomMemoViewData> measured(
        static_cast<TcxCustomMemoViewData*>(memo->ActiveProperties()->CreateViewData(memo->Style(), inplace)));
    measured->EditContentParams.Offsets = TRect(3, 3, 3, 3);
    EXPECT_EQ(measured->GetEditContentSizeCorrection(), inplace ? TSize(2, 2) : TSize(2, 4)) << inplace;
  }

  // A horizontal bar adds its height to the constant part.
  TSize withoutBar = size;
  memo->Properties()->SetScrollBars(ssHorizontal);
  TObjectPtr<TcxCustomMemoViewData> barData(MemoTestViewData(memo));
  TSize minWithBar;
  const TSize withBar = barData->GetEditConstantPartSize(&canvas, sizeProperties, minWithBar);
  EXPECT_EQ(withBar.cy, withoutBar.cy + GetSystemMetrics(SM_CYHSCROLL));
}

TEST(cxMemo, TypedLinesBecomeLinesAndTheValue) {
  TMemoOnForm t;
  t.Type(L"oak");
  t.Press(VK_RETURN);
  t.Type(L"pine");
  EXPECT_EQ(t.InnerText(), L"oak\r\npine");
  ASSERT_EQ(t.Memo->Lines()->Count(), 2);
  EXPECT_EQ(t.Memo->Lines()->Get(1), L"pine");
  EXPECT_EQ(t.Memo->CaretPos(), TPoint(4, 1));
  ASSERT_TRUE(t.Memo->ValidateEdit(false));
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"oak\r\npine");

  // Lines set from code reach the value.
  t.Memo->Lines()->SetText(L"a\r\nb\r\nc");
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"a\r\nb\r\nc");
  t.Memo->SetCaretPos(TPoint(1, 2));
  EXPECT_EQ(t.Memo->SelStart(), 7);
}

// A value set from code reaches the lines and tells of the change once.
TEST(cxMemo, AValueFromCodeFillsTheLinesAndNotifiesOnce) {
  TMemoOnForm t;
  TChangeCounter changes, valueChanges;
  t.Memo->Properties()->OnChange = changes.Event();
  t.Memo->Properties()->OnEditValueChanged = valueChanges.Event();
  t.Memo->SetEditValue(Variant(String(L"oak\npine")));
  EXPECT_EQ(t.InnerText(), L"oak\r\npine");
  EXPECT_EQ(t.Memo->Lines()->Count(), 2);
  EXPECT_EQ(changes.Count, 1);
  EXPECT_EQ(valueChanges.Count, 1);
  EXPECT_FALSE(t.Memo->ModifiedAfterEnter());
  // Lines set from code are a change too; new windows for new scroll bars
  // that take the text over are none.
  t.Memo->Lines()->SetText(L"ash");
  EXPECT_EQ(changes.Count, 2);
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"ash");
  t.Memo->Properties()->SetScrollBars(ssBoth);
  EXPECT_EQ(t.InnerText(), L"ash");
  EXPECT_EQ(changes.Count, 2);
  // Lines given in one call are one change, whatever steps the list takes.
  TObjectPtr<TStringList> given(Make<TStringList>());
  for (const wchar_t* line : {L"elm", L"fir"}) given->Add(line);
  t.Memo->SetLines(given.get());
  EXPECT_EQ(changes.Count, 3);
  EXPECT_EQ(t.InnerText(), L"elm\r\nfir");
  t.Memo->Lines()->Exchange(0, 1);
  EXPECT_EQ(changes.Count, 4);
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"fir\r\nelm");
  t.Memo->Properties()->OnChange = TNotifyEvent();
  t.Memo->Properties()->OnEditValueChanged = TNotifyEvent();
}

// Lone line feeds and carriage returns become whole breaks in the value as in the text
// shown, whether or not the memo has its window yet: the two never disagree and no line
// is lost.
TEST(cxMemo, AValueWithLoneBreaksReadsBackAsItIsShown) {
  const String given = L"a\nb\rc\r\nd";
  const String sound = L"a\r\nb\r\nc\r\nd";
  TMemoOnForm t;
  Owned<TcxMemo> windowless = MakeOwned<TcxMemo>(nullptr);
  for (TcxMemo* memo : {t.Memo, windowless.get()}) {
    SCOPED_TRACE(memo->HandleAllocated() ? "with a window" : "without a window");
    memo->SetEditValue(Variant(given));
    EXPECT_EQ(memo->EditValue().AsString(), sound);
    EXPECT_EQ(memo->Lines()->Text(), sound);
    EXPECT_EQ(memo->Lines()->Count(), 4);
  }
  EXPECT_FALSE(windowless->HandleAllocated());
}

// Lines travel with the form line by line, thousands of them; an update that changes no
// line leaves the text as it was, its final break included.
TEST(cxMemo, ManyStoredLinesTravelWithTheFormAndAnUpdateKeepsTheText) {
  String text;
  for (int i = 0; i < 5000; ++i) text += (i ? L"\r\n" : L"") + IntToStr(i) + L" 樱桃木";
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  form->SetName(L"StoredForm");
  auto* memo = Make<TcxMemo>(form.get());
  memo->SetName(L"Notes");
  memo->SetParent(form.get());
  memo->Lines()->SetText(text);
  Owned<TForm> read;
  ASSERT_NO_THROW(read = ReadBackForm(form.get()));
  auto* readMemo = dynamic_cast<TcxMemo*>(read->FindComponent(L"Notes"));
  ASSERT_NE(readMemo, nullptr);
  EXPECT_EQ(readMemo->Lines()->Count(), 5000);
  EXPECT_EQ(readMemo->Lines()->Get(4999), L"4999 樱桃木");
  EXPECT_TRUE(readMemo->Lines()->Text() == text);

  TStrings* lines = readMemo->Lines();
  for (const wchar_t* kept : {L"a\r\n", L"\r\n", L"a\r\n\r\nb\r\n", L"a\r\nb"}) {
    SCOPED_TRACE(testing::PrintToString(String(kept)));
    lines->SetText(kept);
    lines->BeginUpdate();
    EXPECT_EQ(lines->Text(), String(kept));
    lines->EndUpdate();
    EXPECT_EQ(lines->Text(), String(kept));
    lines->BeginUpdate();
    lines->SetText(kept);
    lines->EndUpdate();
    EXPECT_EQ(lines->Text(), String(kept));
  }
  // A line added in an update ends the text with that line, as it does outside one.
  lines->SetText(L"a\r\n");
  lines->BeginUpdate();
  lines->Add(L"b");
  EXPECT_EQ(lines->Count(), 2);
  lines->EndUpdate();
  EXPECT_EQ(lines->Text(), String(L"a\r\nb"));
}

TEST(cxMemo, EnterAndTabReachTheTextOnlyWhenWanted) {
  TMemoOnForm t;
  t.Memo->Properties()->SetWantReturns(false);
  t.Type(L"a");
  t.Press(VK_RETURN);
  EXPECT_EQ(t.InnerText(), L"a");
  t.Memo->Properties()->SetWantReturns(true);
  t.Memo->Properties()->SetWantTabs(true);
  t.Press(VK_TAB);
  t.Type(L"b");
  EXPECT_EQ(t.InnerText(), L"a\tb");
  EXPECT_EQ(GetFocus(), t.Inner()->Handle());
}

TEST(cxMemo, InPlaceEnterGoesToTheMemoOrTheContainerByWantReturns) {
  cxtest::TActiveForm active;
  struct Case {
    bool wantReturns, ctrl, memoKeepsIt;
  };
  const Case cases[] = {{true, false, true}, {true, true, false}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    TcxCustomEdit* created = TcxCustomEditClass::Of<TcxMemo>().Create(active.Form.get(), true);
    auto* memo = static_cast<TcxMemo*>(created);
    memo->SetParent(active.Form.get());
    memo->Properties()->SetWantReturns(c.wantReturns);
    cxtest::TEditAfterKeys container;
    memo->OnKeyDown = TKeyEvent::Bind<&cxtest::TEditAfterKeys::AfterKeyDown>(&container);
    memo->SetBounds(10, 10, 150, 60);
    memo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == memo->InnerEdit()->GetControl()->Handle(); }));
    // Enter (with Ctrl or not) from the keyboard, through the application's loop.
    std::vector<std::pair<WORD, bool>> keys{{WORD(VK_RETURN), false}, {WORD(VK_RETURN), true}};
    if (c.ctrl) {
      keys.insert(keys.begin(), {WORD(VK_CONTROL), false});
      keys.push_back({WORD(VK_CONTROL), true});
    }
    ASSERT_TRUE(PressKeys(keys, false, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }));
    // The container's handling is where OnKeyDown fires.
    EXPECT_EQ(!container.Saw(VK_RETURN), c.memoKeepsIt) << c.wantReturns << " " << c.ctrl;
    memo->OnKeyDown = TKeyEvent();
    TObject::Free(memo);
  }
}

TEST(cxMemo, CtrlAWithLinesSelectsAllAndNeverReachesTheSystemMemo) {
  TMemoOnForm t;
  t.Type(L"walnut");
  t.Press(VK_HOME);
  // Ctrl with keypad 1 (virtual key 97, the letter's character code) is no select-all.
  t.Press(VK_NUMPAD1, {VK_CONTROL});
  EXPECT_EQ(t.Memo->SelLength(), 0);
  t.Press('A', {VK_CONTROL});
  EXPECT_EQ(t.Memo->SelStart(), 0);
  EXPECT_EQ(t.Memo->SelLength(), 6);
  EXPECT_TRUE(t.AfterSaw('A'));
  EXPECT_EQ(t.InnerText(), L"walnut");
}

TEST(cxMemo, SelTextKeepsTheWholeTextWithinMaxLength) {
  TMemoOnForm t;
  t.Memo->Properties()->SetMaxLength(10);
  t.Memo->SetSelText(L"123456789012345");
  EXPECT_EQ(t.InnerText(), L"1234567890");
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"1234567890");
  // Text after the selection counts too: nothing fits here.
  t.Memo->SetSelection(0, 0);
  t.Memo->SetSelText(L"x");
  EXPECT_EQ(t.InnerText(), L"1234567890");
  // Replacing a selection frees its room.
  t.Memo->SetSelection(0, 3);
  t.Memo->SetSelText(L"abcdef");
  EXPECT_EQ(t.InnerText(), L"abc4567890");
}

// A typed, pasted or set break that the length limit leaves no room for
// stays out whole: it is not cut to a lone carriage return that makes no line.
TEST(cxMemo, TheLengthLimitKeepsLineBreaksWhole) {
  enum TWay { Typed, Pasted, SetFromCode };
  struct TCase {
    const char* Name;
    int MaxLength;
    TWay Way;
    const wchar_t* Added;  // what is pasted or set; Enter or Ctrl+Enter typed
    const wchar_t* Expected;
  } cases[] = {
      {"Enter without room", 4, Typed, L"", L"abc"},
      {"Ctrl+Enter without room", 4, Typed, L"ctrl", L"abc"},
      {"Enter with room", 5, Typed, L"", L"abc\r\n"},
      {"pasted break without room", 4, Pasted, L"\nxyz", L"abc"},
      {"pasted break with room", 6, Pasted, L"\nxyz", L"abc\r\nx"},
      {"break set from code without room", 4, SetFromCode, L"\r\nq", L"abc"},
      {"text before a break that has no room", 6, SetFromCode, L"de\r\nq", L"abcde"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm t;
    t.Memo->Properties()->SetMaxLength(c.MaxLength);
    t.Memo->SetEditValue(Variant(String(L"abc")));
    t.Memo->SetSelection(3, 0);
    if (c.Way == Typed) {
      t.Press(VK_RETURN, *c.Added ? std::vector<WORD>{VK_CONTROL} : std::vector<WORD>{});
    } else if (c.Way == Pasted) {
      Clipboard()->SetAsText(c.Added);
      t.Press('V', {VK_CONTROL});
    } else {
      t.Memo->SetSelText(c.Added);
    }
    EXPECT_EQ(t.InnerText(), c.Expected);
    ASSERT_TRUE(t.Memo->ValidateEdit(false));
    EXPECT_EQ(t.Memo->EditValue().AsString(), c.Expected);
  }
  Clipboard()->Clear();
}

TEST(cxMemo, ReplacedAndPastedTextGetsWholeLineBreaks) {
  TMemoOnForm t;
  SendMessageW(t.Inner()->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"a\n\rb"));
  EXPECT_EQ(t.InnerText(), L"a\r\n\r\nb");
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"a\r\n\r\nb");
  EXPECT_EQ(t.Memo->Lines()->Count(), 3);
  Clipboard()->SetAsText(L"\nc");
  t.Press('V', {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"a\r\n\r\nb\r\nc");
}

// A paste while another program holds the clipboard open does nothing, as in
// the platform's edit: no error reaches the user, and the text stays.
TEST(cxMemo, APasteWhileAnotherProgramHoldsTheClipboardDoesNothing) {
  TMemoOnForm t;
  t.Memo->SetEditValue(Variant(String(L"ab")));
  Clipboard()->SetAsText(L"xy");
  TEscapedExceptions escaped;
  {
    TClipboardHolder holder;
    ASSERT_TRUE(holder.Holding());
    SendMessageW(t.Inner()->Handle(), WM_PASTE, 0, 0);
  }
  EXPECT_TRUE(escaped.Messages.empty()) << escaped.Messages.front();
  EXPECT_EQ(t.Memo->EditValue().AsString(), L"ab");
  SendMessageW(t.Inner()->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(t.InnerText().find(L"xy") != std::wstring::npos, true);
}

TEST(cxMemo, ClearAndCutKeepTheValueInStep) {
  TMemoOnForm t;
  t.Type(L"maple");
  t.Memo->SetSelection(0, 3);
  t.Memo->CutToClipboard();
  EXPECT_EQ(t.InnerText(), L"le");
  EXPECT_EQ(Clipboard()->AsText(), L"map");
  t.Memo->SetSelection(0, 1);
  SendMessageW(t.Inner()->Handle(), WM_CLEAR, 0, 0);
  EXPECT_EQ(t.InnerText(), L"e");
  t.Memo->Properties()->SetReadOnly(true);
  t.Memo->SetSelection(0, 1);
  SendMessageW(t.Inner()->Handle(), WM_CLEAR, 0, 0);
  EXPECT_EQ(t.InnerText(), L"e");
}

namespace {

TObjectPtr<TStringList> MemoTestLines(std::initializer_list<const wchar_t*> ALines) {
  TObjectPtr<TStringList> lines(Make<TStringList>());
  for (const wchar_t* line : ALines) lines->Add(line);
  return lines;
}

// A memo with "maple" typed and "map" selected, between a form's edge and a
// text editor, whose change handler frees it; ATake takes the selected text
// away. Nothing of the memo runs on, and typing into the next editor works.
void ExpectTakingTextMayFreeTheMemo(const std::function<void(TcxMemo*)>& ATake) {
  TMemoOnForm t;
  TcxTextEdit* next = Make<TcxTextEdit>(t.Active.Form.get());
  next->SetParent(t.Active.Form.get());
  next->SetBounds(10, 140, 200, 24);
  t.Type(L"maple");
  t.Memo->SetSelection(0, 3);
  cxtest::TEditFreer freer;
  cxtest::BindFreeingHandler(t.Memo, cxtest::TFreeingEvent::Change, freer);
  TcxObjectLinkScope alive(t.Memo);
  ATake(t.Memo);
  cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
}

using TMemoTaking = std::pair<const char*, std::function<void(TcxMemo*)>>;

}  // namespace

// A change handler may free the memo when part of its text is cleared or
// replaced by the clear message or from code, or its whole text is set.
TEST(cxMemo, AChangeHandlerMayFreeTheMemoWhenTextIsClearedOrReplaced) {
  const TMemoTaking cases[] = {
      {"WM_CLEAR", [](TcxMemo* AMemo) { SendMessageW(AMemo->InnerMemoControl()->Handle(), WM_CLEAR, 0, 0); }},
      {"cut from code", [](TcxMemo* AMemo) { AMemo->CutToClipboard(); }},
      {"cleared from code", [](TcxMemo* AMemo) { AMemo->ClearSelection(); }},
      {"selected text set from code", [](TcxMemo* AMemo) { AMemo->SetSelText(L"桦"); }},
      {"value set from code", [](TcxMemo* AMemo) { AMemo->SetEditValue(Variant(String(L"桦\r\n柚"))); }},
      {"lines set from code", [](TcxMemo* AMemo) { AMemo->Lines()->SetText(L"桦\r\n柚"); }},
      // Changes of several steps: the handler runs once, as the last of them.
      {"lines assigned from code", [](TcxMemo* AMemo) { AMemo->SetLines(MemoTestLines({L"桦", L"柚"}).get()); }},
      {"lines added from code", [](TcxMemo* AMemo) { AMemo->Lines()->AddStrings(MemoTestLines({L"桦", L"柚"}).get()); }},
      {"lines read from a stream", [](TcxMemo* AMemo) {
         TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
         MemoTestLines({L"桦", L"柚"})->SaveToStream(stream.get());
         stream->SetPosition(0);
         AMemo->Lines()->LoadFromStream(stream.get());
       }},
  };
  for (const auto& [name, take] : cases) {
    SCOPED_TRACE(name);
    ExpectTakingTextMayFreeTheMemo(take);
  }
}

// The same when the text is cut by the keyboard or the cut message: these go
// through the editors' common cut handler.
TEST(cxMemo, AChangeHandlerMayFreeTheMemoWhenTextIsCut) {
  auto keys = [](WORD AModifier, WORD AKey) {
    return [AModifier, AKey](TcxMemo*) {
      cxtest::SendInputs({cxtest::KeyInput(AModifier, false), cxtest::KeyInput(AKey, false),
                          cxtest::KeyInput(AKey, true), cxtest::KeyInput(AModifier, true)});
    };
  };
  const TMemoTaking cases[] = {
      {"Ctrl+X", keys(VK_CONTROL, 'X')},
      {"Shift+Delete", keys(VK_SHIFT, VK_DELETE)},
      {"WM_CUT", [](TcxMemo* AMemo) { SendMessageW(AMemo->InnerMemoControl()->Handle(), WM_CUT, 0, 0); }},
  };
  for (const auto& [name, take] : cases) {
    SCOPED_TRACE(name);
    ExpectTakingTextMayFreeTheMemo(take);
  }
}

TEST(cxMemo, ScrollBarsRecreateBothWindowsAndTheMemoOwnsItsBars) {
  TMemoOnForm t;
  HWND editWnd = t.Memo->Handle();
  HWND innerWnd = t.Inner()->Handle();
  EXPECT_FALSE(t.Memo->HasOwnScrollBars());
  t.Memo->Properties()->SetScrollBars(ssVertical);
  EXPECT_TRUE(t.Memo->HasOwnScrollBars());
  EXPECT_NE(t.Memo->Handle(), editWnd);
  EXPECT_NE(t.Inner()->Handle(), innerWnd);
  EXPECT_TRUE(GetWindowLongPtrW(t.Inner()->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(t.Memo->CanScrollContent(dirDown));
  EXPECT_FALSE(t.Memo->CanScrollContent(dirLeft));

  // Scrolling by line moves the text and reports the new position.
  String text;
  for (int i = 0; i < 40; ++i) text += L"line\r\n";
  t.Memo->Lines()->SetText(text);
  int pos = 0;
  t.Memo->HandleScroll(sbVertical, scLineDown, pos);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(SendMessageW(t.Inner()->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  pos = 10;
  t.Memo->HandleScroll(sbVertical, scTrack, pos);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(SendMessageW(t.Inner()->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 10);
  // The first visible character: line 10 starts after ten "line\r\n".
  EXPECT_EQ(t.Memo->InnerTextEdit()->GetFirstVisibleCharIndex(), 60);
}

// A memo without word wrap scrolls sideways; the first visible character
// moves with it, so a spell checker hears of that scroll too.
TEST(cxMemo, ASidewaysScrollMovesTheFirstVisibleCharacter) {
  TMemoOnForm t;
  t.Memo->Properties()->SetWordWrap(false);
  t.Memo->Properties()->SetScrollBars(ssHorizontal);
  t.Memo->Lines()->SetText(String(400, L'w'));
  SendMessageW(t.Inner()->Handle(), EM_SETSEL, 0, 0);
  EXPECT_EQ(t.Memo->InnerTextEdit()->GetFirstVisibleCharIndex(), 0);
  int pos = 0;
  for (int i = 0; i < 5; ++i) t.Memo->HandleScroll(sbHorizontal, scPageDown, pos);
  EXPECT_GT(pos, 0);
  EXPECT_GT(t.Memo->InnerTextEdit()->GetFirstVisibleCharIndex(), 0);
}

namespace {

// An action that works on memo editors only, counting what it did.
struct TMemoOnlyAction : TBasicAction {
  explicit TMemoOnlyAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  bool HandlesTarget(TObject* Target) override { return dynamic_cast<TcxMemo*>(Target) != nullptr; }
  void ExecuteTarget(TObject* Target) override { Executed = Target; }
  void UpdateTarget(TObject* Target) override { Updated = Target; }
  TObject* Executed = nullptr;
  TObject* Updated = nullptr;
};

}  // namespace

// The focused inner memo hands the actions it cannot take to its editor.
TEST(cxMemo, ActionsForTheEditorReachItThroughTheInnerMemo) {
  TMemoOnForm t;
  Owned<TMemoOnlyAction> action = MakeOwned<TMemoOnlyAction>(nullptr);
  EXPECT_TRUE(t.Inner()->ExecuteAction(action.get()));
  EXPECT_EQ(action->Executed, t.Memo);
  EXPECT_TRUE(t.Inner()->UpdateAction(action.get()));
  EXPECT_EQ(action->Updated, t.Memo);
  Owned<TBasicAction> other = MakeOwned<TBasicAction>(nullptr);
  EXPECT_FALSE(t.Inner()->ExecuteAction(other.get()));
}

TEST(cxMemo, FilterRowsOfferPatternAndBlankOperators) {
  TcxCustomFilterEditHelperClass helper = cxFilterEditsControllerInstance()->FindHelper(TcxMemoProperties::StaticClass());
  ASSERT_NE(helper, nullptr);
  const TcxFilterControlOperators ops = helper->GetSupportedFilterOperators(nullptr, nullptr, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{fcoLike, fcoNotLike, fcoBlanks, fcoNonBlanks}));
}

TEST(cxMemoChinese, ChineseLinesTypeAsWholeCharacters) {
  TMemoOnForm t;
  t.Type(L"胡桃木");
  t.Press(VK_RETURN);
  t.Type(L"樱桃木");
  EXPECT_EQ(t.InnerText(), L"胡桃木\r\n樱桃木");
  EXPECT_EQ(t.Memo->CaretPos(), TPoint(3, 1));
  ASSERT_TRUE(t.Memo->ValidateEdit(false));
  EXPECT_EQ(t.Memo->Properties()->GetDisplayText(t.Memo->EditValue()), L"胡桃木");
}

// The text a memo paints without a live inner edit keeps its line breaks.
TEST(cxMemoPainting, PaintedTextKeepsItsLinesAndAnEmptyTextDrawsNothing) {
  cxtest::TActiveForm active;
  TcxMemo* memo = Make<TcxMemo>(active.Form.get());
  TObjectPtr<TcxCustomMemoViewData> data(MemoTestViewData(memo));
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(120, 80);
  TcxCanvas canvas(bitmap->Canvas());
  TObjectPtr<TFont> font(Make<TFont>());
  font->Assign(memo->Style()->GetVisibleFont());
  canvas.Font()->Assign(font.get());
  const int rowHeight = canvas.TextHeight(L"Zg");
  ASSERT_LT(rowHeight * 3, 80);

  auto darkRowsIn = [&](int ATop, int ABottom) {
    int count = 0;
    for (int y = ATop; y < ABottom; ++y)
      for (int x = 0; x < 120; ++x)
        if (GetRValue(bitmap->Canvas()->GetPixel(x, y)) < 128) {
          ++count;
          break;
        }
    return count;
  };
  for (const wchar_t* text : {L"", L"WM\r\nWM"}) {
    canvas.FillRect(TRect(0, 0, 120, 80), clWhite);
    TObjectPtr<TcxCustomMemoViewInfo> info(Make<TcxCustomMemoViewInfo>());
    info->Text = text;
    info->TextRect = TRect(0, 0, 120, 80);
    info->DrawTextFlags = data->GetDrawTextFlags();
    info->Font = font.get();
    info->TextColor = clBlack;
    info->DrawText(&canvas);
    const bool empty = String(text).empty();
    EXPECT_EQ(darkRowsIn(0, rowHeight) > 0, !empty) << Utf8(text);
    EXPECT_EQ(darkRowsIn(rowHeight, 2 * rowHeight) > 0, !empty) << Utf8(text);
    EXPECT_EQ(darkRowsIn(2 * rowHeight, 80), 0) << Utf8(text);
  }
}

// A shown memo keeps its border and sets its text in from it exactly as a text
// editor does: its inner memo has no frame or margins of its own.
TEST(cxMemoPainting, TheShownTextIsInsetFromTheBorderAsATextEditorsIs) {
  cxtest::TActiveForm active;
  TcxMemo* memo = Make<TcxMemo>(active.Form.get());
  memo->SetParent(active.Form.get());
  memo->SetBounds(10, 10, 200, 100);
  memo->Lines()->SetText(L"WMWM\r\nWMWM");
  TcxTextEdit* edit = Make<TcxTextEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  edit->SetBounds(10, 130, 200, 24);
  edit->SetText(L"WMWM");
  PumpQueuedMessages();
  ASSERT_TRUE(memo->InnerControl()->Visible());
  // The first column and row with dark ink, from the window's corner.
  auto firstInk = [](HWND AWnd) {
    TTestWindowPixels pixels(AWnd);
    TPoint first(pixels.Width(), pixels.Height());
    for (int y = 0; y < pixels.Height(); ++y)
      for (int x = 0; x < pixels.Width(); ++x)
        if (GetRValue(pixels.At(x, y)) < 96 && GetGValue(pixels.At(x, y)) < 96 && GetBValue(pixels.At(x, y)) < 96) {
          first.X = std::min(first.X, x);
          first.Y = std::min(first.Y, y);
        }
    return first;
  };
  const TPoint inMemo = firstInk(memo->Handle()), inEdit = firstInk(edit->Handle());
  ASSERT_LT(inEdit.X, 200);
  EXPECT_GT(inEdit.X, memo->EditViewInfo()->ClientRect.Left);
  EXPECT_EQ(inMemo.X, inEdit.X);
  EXPECT_EQ(inMemo.Y, inEdit.Y);
  // The border is not covered: the memo's outer ring shows its border, not the text's white.
  TTestWindowPixels pixels(memo->Handle());
  EXPECT_EQ(pixels.Count(TRect(0, 0, 200, 100), RGB(255, 255, 255)) -
                pixels.Count(TRect(1, 1, 199, 99), RGB(255, 255, 255)),
            0);
}

// New scroll bars make the memo's window anew, and its first size runs
// OnResize: a handler there that frees the memo or its form ends the change
// quietly, and nothing of either is touched afterwards.
TEST(cxMemo, AnOnResizeThatFreesTheMemoOrItsFormAsTheScrollBarsChangeEndsTheChange) {
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    int Calls = 0;
    void Free(TObject*) {
      if (++Calls == 1) TObject::Free(Victim);
    }
  };
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the memo freed");
    THeapGuard heap;
    const long faults = FaultsRaised();
    TMemoOnForm t;
    TFreer freer;
    freer.Victim = freeForm ? static_cast<TObject*>(t.Active.Form.release()) : t.Memo;
    TObjectWatch alive(freer.Victim);
    t.Memo->OnResize = TNotifyEvent::Bind<&TFreer::Free>(&freer);
    EXPECT_NO_THROW(t.Memo->Properties()->SetScrollBars(ssVertical));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  }
}

// A character of two code units is deleted whole by Backspace after it or
// Delete before it: a lone half would stay in the text and in the value.
TEST(cxMemo, BackspaceAndDeleteTakeACharacterOfTwoCodeUnitsWhole) {
  struct TCase {
    const char* Name;
    int Caret;
    WORD Key;
  } cases[] = {{"Backspace after it", 3, VK_BACK}, {"Delete before it", 1, VK_DELETE}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm t;
    t.Memo->SetEditValue(Variant(String(L"a\U0001F600b")));
    t.Memo->SetSelection(c.Caret, 0);
    t.Press(c.Key);
    EXPECT_EQ(t.InnerText(), L"ab");
    ASSERT_TRUE(t.Memo->ValidateEdit(false));
    EXPECT_EQ(t.Memo->EditValue().AsString(), L"ab");
  }
}

// A character of two code units typed where the length limit leaves room for
// one stays out whole: neither half is kept alone.
TEST(cxMemo, TheLengthLimitKeepsATypedCharacterOfTwoCodeUnitsWhole) {
  const struct {
    const char* Name;
    int MaxLength;
    const wchar_t* Expected;
  } cases[] = {
      {"room for one unit", 4, L"abc"},
      {"room for both", 5, L"abc\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm t;
    t.Memo->Properties()->SetMaxLength(c.MaxLength);
    t.Memo->SetEditValue(Variant(String(L"abc")));
    t.Memo->SetSelection(3, 0);
    t.Type(L"\U0001F600");
    EXPECT_EQ(t.InnerText(), c.Expected);
    ASSERT_TRUE(t.Memo->ValidateEdit(false));
    EXPECT_EQ(t.Memo->EditValue().AsString(), c.Expected);
  }
}

// A long line typed a character at a time, characters of two code units among
// them, reads back whole.
TEST(cxMemo, ALongTypedLineWithCharactersOfTwoCodeUnitsReadsBackWhole) {
  TMemoOnForm t;
  String line;
  for (int i = 0; i < 300; ++i) line += (i % 7 == 3) ? String(L"\U0001F600") : String(1, Char(L'a' + i % 26));
  t.Type(line.c_str());
  t.Press(VK_RETURN);
  t.Type(L"x");
  EXPECT_EQ(t.InnerText(), line + L"\r\nx");
  ASSERT_TRUE(t.Memo->ValidateEdit(false));
  EXPECT_EQ(t.Memo->EditValue().AsString(), line + L"\r\nx");
}
