/*
 * Drives a hyperlink editor through its properties, direct calls, real key input, window messages
 * and form streaming, and checks which target it opens and how it looks. A recorder swaps the
 * shell-open procedure for one that appends to a shared list, so most tests judge a click or key
 * by that list. The form fixture combines that recorder with an active form and a focused inner
 * edit, and waits on a marker key to know that typed input has been handled. Later tests let
 * handlers free the editor, its form or its repository item, with a heap guard and a watch object
 * showing whether anything freed is still used.
 */
#include "editors/family/cxHyperLinkEdit.h"

#include "editors/family/cxEditRepositoryItemKinds.h"

#include "foundation/cxControls.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace {

// A painter with a link colour of its own, as a skin has.
class THyperLinkSkinLikePainter : public TcxCustomLookAndFeelPainter {
 public:
  // The value differs from the clBlue and clRed used in the painting rows, so a match there can
  // only come from this override.
  TColor DefaultHyperlinkTextColor() const override { return TColor(0x00123456); }
};

// Turns a component into its text form in two steps: the writer fills a binary stream, and the
// converter reads that stream into a second one. Without the rewind between them the converter
// would start at the end of what was written.
std::string HyperLinkStoredText(TComponent* ARoot) {
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), out(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), ARoot);
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), out.get());
  // The length is passed because the stream's memory is raw bytes with no terminating null to rely
  // on.
  return std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
}

// Every target the editor would have handed to the shell.
std::vector<String>& HyperLinkOpenedTargets() {
  // One list serves all recorders, because the shell hook is a plain function and has no object to
  // carry state in.
  static std::vector<String> targets;
  return targets;
}

void HyperLinkRecordTarget(const String& ATarget) { HyperLinkOpenedTargets().push_back(ATarget); }

// Replaces the shell for the test's duration: nothing is started.
struct THyperLinkShellRecorder {
  // Holds the procedure that was installed before, so recorders nest: an inner one puts back the
  // outer one's hook on leaving. The list is still shared, so creating an inner recorder also
  // empties what the outer one had gathered.
  TcxHyperLinkShellOpenProc Previous;
  THyperLinkShellRecorder() : Previous(cxSetHyperLinkShellOpen(&HyperLinkRecordTarget)) {
    HyperLinkOpenedTargets().clear();
  }
  ~THyperLinkShellRecorder() { cxSetHyperLinkShellOpen(Previous); }
  const std::vector<String>& Opened() const { return HyperLinkOpenedTargets(); }
};

// Counts what the editor reports. The key list is also what the form fixture waits on, so it must
// stay bound to OnAfterKeyDown for as long as keys are sent.
struct THyperLinkAfterKeys : TObject {
  std::vector<Word> Keys;
  int StartClicks = 0;
  void AfterKeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
  void StartClick(TObject*) { ++StartClicks; }
};

// A hyperlink editor on an active form, its inner edit focused.
struct THyperLinkOnForm {
  // Declared first, so the hook is in place before the form exists and is taken out only after the
  // form has gone. Moving it below the form would leave the real shell reachable while the form is
  // being destroyed.
  THyperLinkShellRecorder Shell;
  cxtest::TActiveForm Active;
  TcxHyperLinkEdit* Edit;
  THyperLinkAfterKeys After;
  THyperLinkOnForm() {
    Edit = Make<TcxHyperLinkEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 200, 24);
    Edit->OnAfterKeyDown = TKeyEvent::Bind<&THyperLinkAfterKeys::AfterKeyDown>(&After);
    Edit->Handle();
    PumpQueuedMessages();
    Inner()->SetFocus();
    // EXPECT is used because an ASSERT returns from its function, which a constructor does not
    // allow. A failed focus therefore does not stop the test that built the fixture.
    EXPECT_TRUE(PumpUntil([this] { return GetFocus() == Inner()->Handle(); }));
  }
  TWinControl* Inner() const { return Edit->InnerEdit()->GetControl(); }
  // Appends a press and release of F13 to the given input and pumps until the editor has reported
  // one more F13 than before. Input arrives in order, so by then the keys ahead of it have been
  // through the editor. With two F13 entries already logged, for example, the wait ends at the
  // third. A timeout returns only from this method, not from the calling test.
  void Send(std::vector<INPUT> AInputs) {
    const auto markers = std::count(After.Keys.begin(), After.Keys.end(), VK_F13);
    AInputs.push_back(cxtest::KeyInput(VK_F13, false));
    AInputs.push_back(cxtest::KeyInput(VK_F13, true));
    cxtest::SendInputs(AInputs);
    ASSERT_TRUE(PumpUntil([&] { return std::count(After.Keys.begin(), After.Keys.end(), VK_F13) > markers; }));
  }
  void Type(std::wstring_view AText) { Send(UnicodeTextInputs(AText)); }
  // Ctrl goes down first and up last, so Enter is both pressed and released while Ctrl is held.
  void PressCtrlEnter() {
    Send({cxtest::KeyInput(VK_CONTROL, false), cxtest::KeyInput(VK_RETURN, false), cxtest::KeyInput(VK_RETURN, true),
          cxtest::KeyInput(VK_CONTROL, true)});
  }
  // Mouse messages as the window receives them, at a point inside the text.
  void Mouse(UINT AMessage, WPARAM AKeys) {
    // SendMessageW calls the window procedure directly with client coordinates, so the result does
    // not depend on where the real pointer is. The pump afterwards handles whatever the message
    // left in the queue.
    SendMessageW(Inner()->Handle(), AMessage, AKeys, MAKELPARAM(5, 5));
    PumpQueuedMessages();
  }
};

}  // namespace

TEST(cxHyperLinkEditProperties, PrefixedTextAddsTheExactPrefixOnlyWhenMissing) {
  Owned<TcxHyperLinkEditProperties> properties = MakeOwned<TcxHyperLinkEditProperties>(nullptr);
  ASSERT_EQ(properties->Prefix(), L"http://");
  struct Case {
    const wchar_t* Prefix;
    const wchar_t* Text;
    const wchar_t* Result;
  };
  const Case cases[] = {
      {L"http://", L"abc", L"http://abc"},
      {L"http://", L"  abc  ", L"http://abc"},
      {L"http://", L"http://abc", L"http://abc"},
      {L"http://", L"HTTP://abc", L"http://HTTP://abc"},  // the test is case-sensitive
      {L"http://", L"   ", L""},
      {L"", L" abc ", L"abc"},
      {L"mailto: ", L"me", L"mailto: me"},
  };
  for (const Case& c : cases) {
    properties->SetPrefix(c.Prefix);
    EXPECT_EQ(properties->PrefixedText(c.Text), c.Result) << Utf8(c.Text);
  }
}

TEST(cxHyperLinkEditStart, TargetFollowsUsePrefixAndOnlyTheSeamIsCalled) {
  struct Case {
    TcxHyperLinkEditUsePrefix UsePrefix;
    const wchar_t* Text;
    std::vector<String> Opened;
  };
  // The first two modes agree at the start of a link; they differ in what validation stores, which
  // has its own test below.
  const Case cases[] = {
      {upAlways, L"abc", {L"http://abc"}},
      {upOnlyOnExecute, L" abc ", {L"http://abc"}},
      {upNever, L" C:\\tools\\run.exe ", {L"C:\\tools\\run.exe"}},  // as typed, trimmed
      {upAlways, L"   ", {}},                                       // nothing to open
  };
  for (const Case& c : cases) {
    // A new recorder for each row empties the list, so the comparison covers exactly this row's
    // openings, including none at all.
    THyperLinkShellRecorder shell;
    Owned<TcxHyperLinkEdit> edit = MakeOwned<TcxHyperLinkEdit>(nullptr);
    edit->Properties()->SetUsePrefix(c.UsePrefix);
    edit->SetEditValue(Variant(String(c.Text)));
    edit->DoStartClick();
    EXPECT_EQ(shell.Opened(), c.Opened) << Utf8(c.Text);
  }
}

// A target nothing can open is reported, naming it, rather than dropped
// without a word: the user asked for it to open.
TEST(cxHyperLinkEditStart, ATargetTheShellCannotOpenIsAnError) {
  // No recorder here: the call has to reach the procedure installed by default for its failure to
  // be seen.
  Owned<TcxHyperLinkEdit> edit = MakeOwned<TcxHyperLinkEdit>(nullptr);
  // Without this a prefix could be put in front of the path, and the target tried would no longer
  // be the one given.
  edit->Properties()->SetUsePrefix(upNever);
  const String target = L"Z:\\no-such-folder-7c1e\\no-such-file.x7c1e";
  edit->SetEditValue(Variant(target));
  try {
    edit->DoStartClick();
    // Reached only if the start returned normally. An exception of another type is not caught
    // below and fails the test through the framework.
    ADD_FAILURE() << "no error";
  } catch (const EcxEditError& e) {
    EXPECT_NE(e.Message.find(target), String::npos) << Utf8(e.Message);
  }
}

TEST(cxHyperLinkEditStart, AnOnStartClickHandlerReplacesTheShell) {
  THyperLinkShellRecorder shell;
  THyperLinkAfterKeys handler;
  Owned<TcxHyperLinkEdit> edit = MakeOwned<TcxHyperLinkEdit>(nullptr);
  edit->Properties()->SetOnStartClick(TNotifyEvent::Bind<&THyperLinkAfterKeys::StartClick>(&handler));
  edit->SetEditValue(Variant(String(L"abc")));
  edit->DoStartClick();
  EXPECT_EQ(handler.StartClicks, 1);
  EXPECT_TRUE(shell.Opened().empty());
}

TEST(cxHyperLinkEditStart, ValidationPrefixesTheValueOnlyWithUsePrefixAlways) {
  THyperLinkShellRecorder shell;
  struct Case {
    TcxHyperLinkEditUsePrefix UsePrefix;
    const wchar_t* Value;
  };
  const Case cases[] = {{upAlways, L"http://abc"}, {upOnlyOnExecute, L"abc"}, {upNever, L"abc"}};
  for (const Case& c : cases) {
    THyperLinkOnForm f;
    f.Edit->Properties()->SetUsePrefix(c.UsePrefix);
    f.Type(L"abc");
    ASSERT_TRUE(f.Edit->ValidateEdit(false));
    EXPECT_EQ(VarToStr(f.Edit->EditValue()), c.Value);
    // Validation may change the value but must not start the link.
    EXPECT_TRUE(f.Shell.Opened().empty());
  }
}

TEST(cxHyperLinkEditInput, CtrlEnterOpensTheTypedTargetOnce) {
  THyperLinkOnForm f;
  f.Type(L"abc");
  f.PressCtrlEnter();
  // The whole list is compared, so a second opening, such as one caused by releasing Enter, would
  // fail too.
  EXPECT_EQ(f.Shell.Opened(), std::vector<String>{L"http://abc"});
  EXPECT_EQ(f.Inner()->Text(), L"abc");  // the key was consumed: no line break, no other change

  // With no start key nothing starts the link.
  f.Edit->Properties()->SetStartKey(0);
  f.PressCtrlEnter();
  // The list is not cleared between the two presses, so a size still at 1 means that the second
  // press opened nothing.
  EXPECT_EQ(f.Shell.Opened().size(), 1u);
}

TEST(cxHyperLinkEditInput, ClicksStartTheLinkAsSingleClickSays) {
  struct Case {
    bool SingleClick;
    bool Double;
    bool SelectAll;
    size_t Opened;
    // The default lets rows with four values stand for an ordinary press and release; only the
    // last row turns the press off.
    bool Pressed = true;
  };
  const Case cases[] = {
      {false, false, false, 0},  // a click only places the caret
      {false, true, false, 1},   // a double-click opens
      {true, false, false, 1},   // one click opens a single-click link
      {true, false, true, 0},    // not when the click ends with text selected
      {true, false, false, 0, false},  // nor a release of a press made elsewhere
  };
  for (const Case& c : cases) {
    THyperLinkOnForm f;
    f.Edit->Properties()->SetSingleClick(c.SingleClick);
    f.Type(L"abc");
    if (c.SelectAll) f.Inner()->Perform(EM_SETSEL, 0, -1);
    // Windows reports a double click as down, up, double-click, up, where the third message takes
    // the place of a second down. One opening is expected from the whole sequence, although it
    // holds two releases.
    if (c.Double) {
      f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON);
      f.Mouse(WM_LBUTTONUP, 0);
      f.Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON);
      f.Mouse(WM_LBUTTONUP, 0);
    } else {
      if (c.Pressed) f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON);
      // Selected again because the press at (5, 5) places the caret and drops the earlier
      // selection. The release is what must find text selected.
      if (c.SelectAll) f.Inner()->Perform(EM_SETSEL, 0, -1);
      f.Mouse(WM_LBUTTONUP, 0);
    }
    EXPECT_EQ(f.Shell.Opened().size(), c.Opened) << c.SingleClick << c.Double << c.SelectAll << c.Pressed;
    // The guard is needed because front() on an empty vector is undefined.
    if (c.Opened) {
      EXPECT_EQ(f.Shell.Opened().front(), L"http://abc");
    }
  }
}

TEST(cxHyperLinkEditProperties, AssignAndLinkColourInTheStyle) {
  Owned<TcxHyperLinkEditProperties> source = MakeOwned<TcxHyperLinkEditProperties>(nullptr);
  source->SetLinkColor(clRed);
  source->SetSingleClick(true);
  source->SetPrefix(L"ftp://");
  // Zero differs from the default, since Ctrl+Enter starts a link in an editor whose start key was
  // never set. A value equal to the default would not show whether Assign copied it.
  source->SetStartKey(0);
  source->SetUsePrefix(upNever);
  Owned<TcxHyperLinkEdit> edit = MakeOwned<TcxHyperLinkEdit>(nullptr);
  edit->Properties()->Assign(source.get());
  TcxHyperLinkEditProperties* p = edit->Properties();
  EXPECT_EQ(p->LinkColor(), clRed);
  EXPECT_TRUE(p->SingleClick());
  EXPECT_EQ(p->Prefix(), L"ftp://");
  EXPECT_EQ(p->StartKey(), 0);
  EXPECT_EQ(p->UsePrefix(), upNever);
  EXPECT_FALSE(p->AutoComplete());
  EXPECT_TRUE(p->GetSupportedOperations().Contains(esoAlwaysHotTrack));
  // The editor's style shows the new link colour, underlined.
  EXPECT_EQ(edit->Style()->TextColor(), clRed);
  EXPECT_TRUE(edit->Style()->TextStyle().Contains(fsUnderline));
}

TEST(cxHyperLinkEditProperties, PrefixIsStoredOnlyWhenItDiffersFromTheDefault) {
  struct Case {
    const wchar_t* Prefix;
    bool Stored;
  };
  const Case cases[] = {{L"http://", false}, {L"ftp://", true}, {L"", true}};
  for (const Case& c : cases) {
    auto form = MakeOwned<TForm>(nullptr, 0);
    auto* edit = Make<TcxHyperLinkEdit>(form.get());
    // The name is how the copy is found after reading, through FindComponent on the second form.
    edit->SetName(L"Link");
    edit->SetParent(form.get());
    edit->Properties()->SetPrefix(c.Prefix);
    const std::string text = HyperLinkStoredText(form.get());
    // A plain substring search, so a stored "UsePrefix" would match as well. The test leaves that
    // property alone, and the first row confirms that nothing containing the word is written by
    // default.
    EXPECT_EQ(text.find("Prefix") != std::string::npos, c.Stored) << text;

    Owned<TMemoryStream> binary(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    binary->SetPosition(0);
    auto other = MakeOwned<TForm>(nullptr, 0);
    ReadComponentFromStream(binary.get(), other.get());
    auto* read = dynamic_cast<TcxHyperLinkEdit*>(other->FindComponent(L"Link"));
    // Stops here if the component is absent or of another class, since the next line uses the
    // pointer.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Properties()->Prefix(), c.Prefix);
  }
}

TEST(cxHyperLinkEditPainting, LinkColourAndUnderlineWhenPaintedWithoutAnEditor) {
  Owned<TcxHyperLinkEditProperties> properties = MakeOwned<TcxHyperLinkEditProperties>(nullptr);
  // Lives outside the loop because each view info keeps only a plain pointer to it.
  const THyperLinkSkinLikePainter skin;
  struct Case {
    TColor LinkColor;
    bool Skinned;
    bool Selected;
    TColor FontColor;
  };
  const Case cases[] = {
      {clBlue, false, false, clBlue},
      {clBlue, true, false, TColor(0x00123456)},  // the default colour gives way to the skin's
      {clRed, true, false, clRed},                // a chosen colour does not
      {clRed, false, true, clHighlightText},      // a selected cell keeps the selection's text colour
  };
  for (const Case& c : cases) {
    properties->SetLinkColor(c.LinkColor);
    Owned<TcxHyperLinkEditViewInfo> info = MakeOwned<TcxHyperLinkEditViewInfo>();
    info->EditProperties = properties.get();
    info->Painter = c.Skinned ? &skin : nullptr;
    info->IsSelected = c.Selected;
    // Set in all rows, not just the selected one: an unselected row that failed to apply its link
    // colour would show this colour and fail.
    info->TextColor = clHighlightText;
    TcxCanvas* canvas = cxGetSharedScreenCanvas();
    // The screen canvas is shared, so its font is saved here and put back at the end of the row.
    // The style is cleared in between so that an underline found afterwards must come from
    // PrepareCanvasFont.
    const TFontStyles savedStyle = canvas->Font()->Style();
    const TColor savedColor = canvas->Font()->Color();
    canvas->Font()->SetStyle(TFontStyles());
    info->PrepareCanvasFont(canvas);
    EXPECT_TRUE(canvas->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(canvas->Font()->Color(), c.FontColor) << c.LinkColor;
    // Both start from a placeholder colour, so the text colour compared below has to have been set
    // by the call.
    TColor brush = clDefault, text = clDefault;
    info->GetCustomButtonColors(brush, text);
    EXPECT_EQ(text, info->LinkTextColor());
    canvas->Font()->SetStyle(savedStyle);
    canvas->Font()->SetColor(savedColor);
  }
}

TEST(cxHyperLinkEditInput, ASingleClickLinkShowsTheHandAndPutsBackOnlyWhatItReplaced) {
  struct Case {
    bool SingleClick;
    TCursor Own;
    TCursor Over;
  };
  const Case cases[] = {
      {true, crDefault, crcxHandPoint},  // the hand over a single-click link
      {false, crDefault, crDefault},     // a double-click link keeps the default
      {true, crCross, crCross},          // a cursor of the user's own is not replaced
  };
  for (const Case& c : cases) {
    THyperLinkOnForm f;
    f.Edit->Properties()->SetSingleClick(c.SingleClick);
    f.Edit->SetCursor(c.Own);
    // Enter and leave are sent straight to the editor, which makes the check independent of the
    // real pointer.
    f.Edit->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(f.Edit->Cursor(), c.Over) << c.SingleClick << " " << c.Own;
    if (c.Over == crcxHandPoint) {
      EXPECT_EQ(f.Inner()->Cursor(), crcxHandPoint) << "the inner edit shows it too";
    }
    f.Edit->Perform(CM_MOUSELEAVE, 0, 0);
    // In the crCross row this shows that leaving does not reset the cursor to crDefault: only a
    // hand the editor put there is taken away.
    EXPECT_EQ(f.Edit->Cursor(), c.Own) << c.SingleClick << " " << c.Own;
  }
}

TEST(cxHyperLinkEditInput, AnInPlaceSingleClickLinkShowsTheHandWhenActivatedByTheMouse) {
  // Needed although no link is started explicitly: the activating click opens one, and it must go
  // to the list.
  THyperLinkShellRecorder shell;
  auto form = MakeOwned<TForm>(nullptr, 0);
  form->SetBounds(60, 60, 300, 120);
  form->Show();
  auto* edit = Make<TcxHyperLinkEdit>(form.get(), true);
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 200, 24);
  edit->Properties()->SetSingleClick(true);
  edit->SetEditValue(Variant(String(L"abc")));
  PumpQueuedMessages();
  // The pointer really is where the activating click was: elsewhere, the mouse tracking
  // timer would see it leave (and put the cursor back) whenever the pump ran late enough.
  POINT click{20, 12};
  ClientToScreen(edit->Handle(), &click);
  SetCursorPos(click.x, click.y);
  TcxCustomEditData* data = nullptr;
  edit->ActivateByMouse(TShiftState(), 20, 12, data);
  PumpQueuedMessages();
  EXPECT_EQ(edit->Cursor(), crcxHandPoint);
  // The click that activated it, replayed as its release, starts the link.
  EXPECT_EQ(shell.Opened(), std::vector<String>{L"http://abc"});
  // The test frees whatever the activation left in this pointer, and only once the checks on the
  // editor are done.
  TObject::Free(data);
}

TEST(cxHyperLinkEditPainting, ASingleClickLinkHotTracksAsAWhole) {
  Owned<TcxHyperLinkEditProperties> properties = MakeOwned<TcxHyperLinkEditProperties>(nullptr);
  for (bool single : {false, true}) {
    properties->SetSingleClick(single);
    Owned<TcxHyperLinkEditViewInfo> info = MakeOwned<TcxHyperLinkEditViewInfo>();
    info->EditProperties = properties.get();
    // Called through the base type because in C++ a derived class that overrides one overload
    // hides the others of that name.
    TcxCustomEditViewInfo* asEdit = info.get();
    EXPECT_EQ(asEdit->IsHotTrack(), single);
    // The answer with a point must match the one without: the link is hot as a whole or not at
    // all.
    EXPECT_EQ(asEdit->IsHotTrack(TPoint(4, 4)), single);
  }
}

namespace {

// The editor's own start handler moves the editor to another repository item
// and frees the one it had.
struct THyperLinkItemSwapper : TObject {
  TcxCustomEdit* Edit = nullptr;
  TcxEditRepositoryItem* Old = nullptr;
  TcxEditRepositoryItem* New = nullptr;
  int OldCalls = 0, NewCalls = 0;
  void Own(TObject*) {
    // The order matters: the editor moves to the new item before the old one is freed, so it is
    // never left using a freed item. The exchange clears Old first, so a second call cannot free
    // the same item again.
    Edit->SetRepositoryItem(New);
    TObject::Free(std::exchange(Old, nullptr));
  }
  void OldItem(TObject*) { ++OldCalls; }
  void NewItem(TObject*) { ++NewCalls; }
};

}  // namespace

// After the editor's own start handler the repository item's handler runs:
// the one of the item the editor uses then, never one of an item the own
// handler freed.
TEST(cxHyperLinkEditStart, TheOwnHandlerMayReplaceAndFreeTheRepositoryItem) {
  THeapGuard heap;
  THyperLinkOnForm f;
  TForm* form = f.Active.Form.get();
  auto* oldItem = Make<TcxEditRepositoryHyperLinkItem>(form);
  auto* newItem = Make<TcxEditRepositoryHyperLinkItem>(form);
  THyperLinkItemSwapper swapper;
  swapper.Edit = f.Edit;
  swapper.Old = oldItem;
  swapper.New = newItem;
  f.Edit->Properties()->SetOnStartClick(TNotifyEvent::Bind<&THyperLinkItemSwapper::Own>(&swapper));
  oldItem->Properties()->SetOnStartClick(TNotifyEvent::Bind<&THyperLinkItemSwapper::OldItem>(&swapper));
  newItem->Properties()->SetOnStartClick(TNotifyEvent::Bind<&THyperLinkItemSwapper::NewItem>(&swapper));
  f.Edit->SetRepositoryItem(oldItem);
  f.Type(L"abc");
  // Watches the old item, so Alive() turning false proves that the handler really freed it and the
  // checks below test the intended case.
  TObjectWatch gone(oldItem);
  f.PressCtrlEnter();
  EXPECT_FALSE(gone.Alive());
  EXPECT_EQ(swapper.OldCalls, 0);
  // One call on the new item and none on the old means that the item is looked up after the
  // editor's own handler has returned, not before.
  EXPECT_EQ(swapper.NewCalls, 1);
  EXPECT_EQ(f.Edit->RepositoryItem(), newItem);
  EXPECT_TRUE(f.Shell.Opened().empty());
}

// The pointer's handlers may free the editor as the pointer comes onto it or
// leaves it: the hand cursor of a single-click link is then neither shown nor
// put back, and nothing of the freed editor is read (it is unreadable here).
TEST(cxHyperLinkEditInput, APointerHandlerMayFreeTheEditorAsThePointerComesAndGoes) {
  struct TFreer : TObject {
    int Calls = 0;
    void Free(TObject*) {
      // Freed on the first call only, so a repeated event shows up as a count above 1 instead of a
      // double free.
      if (++Calls == 1) TObject::Free(Edit);
    }
    TcxHyperLinkEdit* Edit = nullptr;
  };
  for (const bool singleClick : {false, true})
    for (const bool leaving : {false, true}) {
      const std::string name = std::string(leaving ? "OnMouseLeave" : "OnMouseEnter") +
                               (singleClick ? ", a single-click link" : ", a double-click link");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard heap;
      THyperLinkOnForm f;
      f.Edit->Properties()->SetSingleClick(singleClick);
      TFreer freer;
      freer.Edit = f.Edit;
      (leaving ? f.Edit->OnMouseLeave : f.Edit->OnMouseEnter) = TNotifyEvent::Bind<&TFreer::Free>(&freer);
      TObjectWatch alive(f.Edit);
      f.Edit->Perform(CM_MOUSEENTER, 0, 0);
      // Leaving always follows entering here. When the enter handler has already freed the editor,
      // there is nothing left to send the second message to.
      if (alive.Alive()) f.Edit->Perform(CM_MOUSELEAVE, 0, 0);
      PumpQueuedMessages();
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(freer.Calls, 1);
    }
}

// The start handler may free the editor or its form, whichever input started
// the link: the start key, a click on a single-click link or a double click.
// Nothing of either is touched afterwards.
TEST(cxHyperLinkEditInput, AStartHandlerMayFreeTheEditorOrItsForm) {
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    int Calls = 0;
    void Free(TObject*) {
      if (++Calls == 1) TObject::Free(Victim);
    }
  };
  enum TRoad { StartKey, SingleClick, DoubleClick };
  const std::pair<TRoad, const char*> roads[] = {
      {StartKey, "Ctrl+Enter"}, {SingleClick, "a click on a single-click link"}, {DoubleClick, "a double click"}};
  for (const auto& [road, name] : roads)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(name) + (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard heap;
      // Taken as a baseline, because a fault inside a window procedure may not reach the test as
      // an exception; the count is compared again at the end.
      const long faults = FaultsRaised();
      THyperLinkOnForm f;
      // Off for the double click: with it on, the first release would already start the link and
      // free the victim before the double-click message was sent.
      f.Edit->Properties()->SetSingleClick(road == SingleClick);
      f.Type(L"abc");
      TFreer freer;
      // Releasing the form hands its ownership to the freer, so the fixture does not destroy it a
      // second time. When the editor is the victim, the form stays with the fixture.
      freer.Victim = freeForm ? static_cast<TObject*>(f.Active.Form.release()) : f.Edit;
      TObjectWatch alive(freer.Victim);
      f.Edit->Properties()->SetOnStartClick(TNotifyEvent::Bind<&TFreer::Free>(&freer));
      // Read while the editor lives, because Inner() goes through the editor pointer, which
      // dangles once the handler has run.
      const HWND inner = f.Inner()->Handle();
      auto mouse = [&](UINT AMessage, WPARAM AKeys) {
        // Checked before each message: in the double-click case the handler runs at the third
        // message, and the final release is then skipped.
        if (alive.Alive()) SendMessageW(inner, AMessage, AKeys, MAKELPARAM(5, 5));
      };
      switch (road) {
        case StartKey:
          // Sent without the fixture's Send, which waits for a marker key that a freed editor can
          // no longer report.
          cxtest::SendInputs({cxtest::KeyInput(VK_CONTROL, false), cxtest::KeyInput(VK_RETURN, false),
                              cxtest::KeyInput(VK_RETURN, true), cxtest::KeyInput(VK_CONTROL, true)});
          break;
        case SingleClick:
          mouse(WM_LBUTTONDOWN, MK_LBUTTON);
          mouse(WM_LBUTTONUP, 0);
          break;
        case DoubleClick:
          mouse(WM_LBUTTONDOWN, MK_LBUTTON);
          mouse(WM_LBUTTONUP, 0);
          mouse(WM_LBUTTONDBLCLK, MK_LBUTTON);
          mouse(WM_LBUTTONUP, 0);
          break;
      }
      // Sent mouse messages have finished by now, but the keys are still queued and reach the
      // editor only through this pump.
      EXPECT_TRUE(PumpUntil([&] { return !alive.Alive(); }));
      PumpQueuedMessages();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      EXPECT_TRUE(f.Shell.Opened().empty());
    }
}
