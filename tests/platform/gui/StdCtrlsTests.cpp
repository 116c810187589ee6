// Standard controls: the system classes they superclass, property <-> window
// state, state kept across RecreateWnd, events from real window messages,
// owner drawing and the group box's own painting.
#include "StdCtrlsTestSupport.h"

#include "platform/core/StringLists.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"

#include <utility>

using namespace stdtest;

namespace {

// Drives the standard controls through real windows and compares what a control object reports
// with what its window answers to messages and style queries. The tests place controls on the
// fixture's form; settings made before the first Handle() call have to arrive when the window is
// created, later ones on the live window, some of them by making it anew. For that reason a handle
// is asked for again after such a setting. Small recorder objects are bound to the events to count
// them, draw items or free the sender, and tests that use real input bring the form to the front
// first. The last tests compare window and GDI object counts between rounds and pass a form
// through its stored definition.
class StdCtrlsEditTest : public StdCtrlsTest {};
class StdCtrlsButtonTest : public StdCtrlsTest {};
class StdCtrlsLabelTest : public StdCtrlsTest {};
class StdCtrlsListBoxTest : public StdCtrlsTest {};
class StdCtrlsComboBoxTest : public StdCtrlsTest {};
class StdCtrlsGroupBoxTest : public StdCtrlsTest {};

// Measures the font on a screen device context, so it needs no control window. The old font is
// selected back before the release: the context must not go back still holding a font that belongs
// to the control. The result is ascent plus descent, without the spacing between lines.
int TextHeightOf(TFont* font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// Takes the text literally: GetTextExtentPoint32W knows nothing of accelerator prefixes, so "A&&B"
// counts as four characters here. The label tests rely on this to tell a caption measured with
// prefixes from one measured without.
SIZE TextExtentOf(TFont* font, const String& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font->Handle());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

// ---------------------------------------------------------------------------
// Edit and memo
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsEditTest, WindowIsAnEditWithTheStylesOfTheSettings) {
  auto* edit = Place<TEdit>();
  // These three settings come before the first Handle() call, so they have to be remembered by the
  // object and applied when the window is created.
  edit->SetReadOnly(true);
  edit->SetMaxLength(5);
  edit->SetPasswordChar(L'#');
  HWND wnd = edit->Handle();
  EXPECT_EQ(WindowClassOf(wnd), L"TEdit");
  EXPECT_TRUE(SuperclassesSystemClass(wnd, L"EDIT"));
  EXPECT_TRUE(StyleOf(wnd) & ES_AUTOHSCROLL);
  EXPECT_TRUE(StyleOf(wnd) & ES_READONLY);
  EXPECT_TRUE(StyleOf(wnd) & WS_TABSTOP);
  EXPECT_TRUE(ExStyleOf(wnd) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(SendMessageW(wnd, EM_GETLIMITTEXT, 0, 0), 5);
  EXPECT_EQ(SendMessageW(wnd, EM_GETPASSWORDCHAR, 0, 0), L'#');

  // Settings changed on a live window reach it.
  edit->SetReadOnly(false);
  // Handle() is called again for the check instead of using wnd, since a changed setting may be
  // carried out by making a new window, and the old handle would then be dead.
  EXPECT_FALSE(StyleOf(edit->Handle()) & ES_READONLY);
  edit->SetBorderStyle(bsNone);
  EXPECT_FALSE(ExStyleOf(edit->Handle()) & WS_EX_CLIENTEDGE);
  edit->SetCharCase(ecUpperCase);
  EXPECT_TRUE(StyleOf(edit->Handle()) & ES_UPPERCASE);
  // The single-line edit's height follows its font: text height plus the frame.
  auto* sized = Place<TEdit>();
  // Place was given no height, so this is the height the edit chose itself. With a text height of
  // 13 and a border of one pixel it is 13 + 8 * 1 = 21.
  EXPECT_EQ(sized->Height(), TextHeightOf(sized->Font()) + 8 * GetSystemMetrics(SM_CYBORDER));
}

// Follows the same state through three places: the object before there is a window, the first
// window, and the window that replaces it.
TEST_F(StdCtrlsEditTest, TextSelectionAndModifiedSurviveRecreation) {
  auto* edit = Place<TEdit>();
  edit->SetText(L"hello world");
  edit->SetModified(true);
  // Before the window: kept in the object.
  EXPECT_EQ(edit->Text(), L"hello world");
  EXPECT_TRUE(edit->Modified());
  // Kept for comparison only: once the window is recreated, this handle must not be used for
  // messages.
  HWND first = edit->Handle();
  Char buf[64] = {};
  GetWindowTextW(first, buf, 64);
  EXPECT_STREQ(buf, L"hello world");
  EXPECT_TRUE(SendMessageW(first, EM_GETMODIFY, 0, 0));

  // Positions count from zero: start 6 and length 5 cover "world" in "hello world". The start goes
  // first because setting it collapses the selection, which would undo a length set before it.
  edit->SetSelStart(6);
  edit->SetSelLength(5);
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_EQ(edit->SelLength(), 5);
  EXPECT_EQ(edit->SelText(), L"world");
  // Replaces the five selected characters, so the part before them stays and the text becomes
  // "hello there".
  edit->SetSelText(L"there");
  EXPECT_EQ(edit->Text(), L"hello there");

  edit->SetHideSelection(false);   // recreates the window
  // A different handle proves that the window really was replaced; without that the checks below
  // would say nothing about keeping state.
  EXPECT_NE(edit->Handle(), first);
  EXPECT_TRUE(StyleOf(edit->Handle()) & ES_NOHIDESEL);
  EXPECT_EQ(edit->Text(), L"hello there");
  // A newly made edit window starts with its modify flag clear, so the control has to carry the
  // flag over and set it again itself.
  EXPECT_TRUE(edit->Modified());
  edit->SetModified(false);
  EXPECT_FALSE(SendMessageW(edit->Handle(), EM_GETMODIFY, 0, 0));
}

TEST_F(StdCtrlsEditTest, OnChangeComesFromTheWindowsChangeNotification) {
  TEventLog log;
  auto* edit = Place<TEdit>();
  edit->OnChange = log.OnChange();
  edit->SetText(L"abc");   // before the window: nothing to notify
  edit->HandleNeeded();
  EXPECT_EQ(log.Count(L"change"), 0) << "making the window is no change";

  // Goes straight to the window, past the control's own setter. A single-line edit answers
  // WM_SETTEXT with EN_CHANGE to its parent, and that notification has to find its way back to
  // OnChange.
  SendMessageW(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"xyz"));
  EXPECT_EQ(log.Count(L"change"), 1);
  ShowInFront();
  edit->SetFocus();
  // Gaining the focus selects the whole text, so a typed character would replace "xyz". An empty
  // selection at 3, behind the last character, makes the typing append instead.
  SendMessageW(edit->Handle(), EM_SETSEL, 3, 3);
  Type(L"!");
  EXPECT_EQ(log.Count(L"change"), 2);
  EXPECT_EQ(edit->Text(), L"xyz!");
  EXPECT_TRUE(edit->Modified()) << "typing marks the text modified";
}

// Checks both settings of AutoSelect by moving the focus away and back, since the selecting
// happens when the focus arrives.
TEST_F(StdCtrlsEditTest, FocusSelectsAllTheTextWithAutoSelect) {
  auto* edit = Place<TEdit>();
  auto* other = Place<TEdit>(8, 40);
  edit->SetText(L"abcdef");
  form->Show();
  PumpPending();
  // The focus is put elsewhere first, so that the next call is a real change of focus. An edit
  // that already has the focus would get no focus message and select nothing.
  other->SetFocus();
  edit->SetFocus();
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 6);
  // Collapses the selection of six characters to a caret at 2. The zero length expected below
  // therefore shows that the returning focus selected nothing.
  edit->SetSelStart(2);
  edit->SetAutoSelect(false);
  other->SetFocus();
  edit->SetFocus();
  EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(StdCtrlsEditTest, UndoAndClipboardOperationsWorkOnTheWindow) {
  auto* edit = Place<TEdit>();
  edit->HandleNeeded();
  edit->SetText(L"one");
  // Empties the undo buffer, so that CanUndo() turning true further down can only come from the
  // typed character.
  edit->ClearUndo();
  EXPECT_FALSE(edit->CanUndo());
  ShowInFront();
  edit->SetFocus();
  // The caret goes behind "one" because the focus has just selected it; otherwise the X would
  // replace the text instead of following it.
  SendMessageW(edit->Handle(), EM_SETSEL, 3, 3);
  Type(L"X");
  EXPECT_TRUE(edit->CanUndo());
  edit->Undo();
  EXPECT_EQ(edit->Text(), L"one");

  edit->SelectAll();
  // This uses the system clipboard, so whatever it held before the test is replaced.
  edit->CutToClipboard();
  EXPECT_EQ(edit->Text(), L"");
  edit->PasteFromClipboard();
  // After the first paste the caret stands behind the inserted text with nothing selected, so the
  // second paste appends: "one" and "one" make "oneone".
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), L"oneone");
  edit->SetSelStart(0);
  edit->SetSelLength(3);
  edit->ClearSelection();
  EXPECT_EQ(edit->Text(), L"one");
}

TEST_F(StdCtrlsEditTest, MemoLinesAreTheTextsLines) {
  auto* memo = Place<TMemo>(8, 8, 200, 100);
  // The same strings object is used before and after the window is made, so it has to work on the
  // text kept in the object as well as on the window's.
  TStrings* lines = memo->Lines();
  lines->Add(L"first");
  lines->Add(L"second");
  // Adding a line ends it with a line break, the last one too. The text therefore closes with
  // "\r\n", and that must not count as a further, empty line.
  EXPECT_EQ(memo->Text(), L"first\r\nsecond\r\n");
  memo->HandleNeeded();
  EXPECT_TRUE(StyleOf(memo->Handle()) & ES_MULTILINE);
  EXPECT_TRUE(SuperclassesSystemClass(memo->Handle(), L"EDIT"));
  lines->Insert(1, L"middle");
  EXPECT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Get(1), L"middle");
  lines->Delete(0);
  EXPECT_EQ(memo->Text(), L"middle\r\nsecond\r\n");
  lines->Put(1, L"last");
  EXPECT_EQ(lines->Get(1), L"last");
  // Two lines are left, so the valid indexes are 0 and 1. The line break at the end of the text
  // must not make index 2 valid.
  EXPECT_THROW(lines->Get(2), EStringListError);

  // A long line wrapped on screen is still one line.
  memo->SetText(String(300, L'w') + L"\r\nshort");
  // The memo is 200 pixels wide, so 300 letters take several rows on screen. The system's own line
  // count would include those rows; Count() has to go by line breaks and give 2.
  EXPECT_EQ(lines->Count(), 2);
  memo->SetWordWrap(false);   // recreates the window
  EXPECT_TRUE(StyleOf(memo->Handle()) & ES_AUTOHSCROLL);
  EXPECT_EQ(lines->Get(1), L"short");

  // X is the column and Y the row, both from zero, so this is behind "sh" in "short". It works
  // because wrapping is off by now: with it on, row 1 would still belong to the long line.
  memo->SetCaretPos({2, 1});
  EXPECT_EQ(memo->CaretPos(), TPoint(2, 1));
}

// ---------------------------------------------------------------------------
// Buttons and check boxes
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsButtonTest, ButtonClicksFromTheWindowAndSetsTheFormsModalResult) {
  TEventLog log;
  auto* button = Place<TButton>();
  button->SetCaption(L"&Go");
  button->SetModalResult(mrOk);
  button->OnClick = log.OnClick();
  HWND wnd = button->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, L"BUTTON"));
  // The low four bits of a button's style hold its kind as a number, not as separate flags.
  // BS_PUSHBUTTON is zero, so testing it with & alone could never succeed; the kind is masked out
  // and compared.
  EXPECT_EQ(StyleOf(wnd) & 0x0F, static_cast<DWORD>(BS_PUSHBUTTON));
  button->SetDefault(true);
  EXPECT_EQ(StyleOf(wnd) & 0x0F, static_cast<DWORD>(BS_DEFPUSHBUTTON));

  // BM_CLICK makes the button act out a press and release and notify its parent. Since the message
  // is sent, not posted, the click is over when the call returns and can be counted at once.
  SendMessageW(wnd, BM_CLICK, 0, 0);
  EXPECT_EQ(log.Count(L"click"), 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
  // Cleared so that the next result seen on the form can only come from the cancel button.
  form->SetModalResult(mrNone);

  // Enter presses the default button, Esc the cancel button, the
  // accelerator its button; other keys pass. (Keys go to controls that can
  // take the focus: the form shows.)
  auto* cancel = Place<TButton>(100, 8);
  form->Show();
  PumpPending();
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  // The key messages go directly to the control under test. The result is 1 when the control took
  // the key and 0 when it let it pass.
  EXPECT_EQ(cancel->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
  EXPECT_EQ(form->ModalResult(), mrCancel);
  EXPECT_EQ(button->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
  EXPECT_EQ(log.Count(L"click"), 2);
  // Esc belongs to the cancel button, so the default button has to let it pass. Its click count
  // stays at 2, which the count of 3 after the accelerator confirms.
  EXPECT_EQ(button->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 0);
  // The caption "&Go" marks a capital G; the lower-case g has to match it all the same.
  EXPECT_EQ(button->Perform(CM_DIALOGCHAR, L'g', 0), 1);
  EXPECT_EQ(log.Count(L"click"), 3);
}

TEST_F(StdCtrlsButtonTest, ModalFormEndsWithTheClickedButtonsResult) {
  auto* button = Place<TButton>();
  button->SetModalResult(mrYes);
  TLoopGuard guard;
  // Posted, not sent: ShowModal() returns only after its loop has ended, so the click has to wait
  // in the queue until that loop fetches it. A sent click would be over before the form turned
  // modal.
  PostMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->ShowModal(), mrYes);
  EXPECT_FALSE(guard.Fired());
}

TEST_F(StdCtrlsButtonTest, CheckBoxStateFollowsClicksAndCode) {
  TEventLog log;
  auto* box = Place<TCheckBox>();
  // Checked before OnClick is bound, because setting the state in code clicks as well and would
  // spoil the counts below.
  box->SetChecked(true);   // before the window
  box->OnClick = log.OnClick();
  HWND wnd = box->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, L"BUTTON"));
  // BS_3STATE is the kind that does not change its own check mark on a click. The control has to
  // work out the next state and send it to the window, so reading BM_GETCHECK below tests that
  // step.
  EXPECT_EQ(StyleOf(wnd) & 0x0F, static_cast<DWORD>(BS_3STATE));
  EXPECT_EQ(SendMessageW(wnd, BM_GETCHECK, 0, 0), BST_CHECKED);

  SendMessageW(wnd, BM_CLICK, 0, 0);
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(SendMessageW(wnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(log.Count(L"click"), 1);

  // With AllowGrayed a click goes through the grayed state.
  box->SetAllowGrayed(true);
  // The order of states starting from unchecked, where the first click left the box. Three clicks
  // lead back to unchecked and bring the click count from 1 to 4. The cast below needs the enum
  // values to equal the window's BST_ numbers.
  const TCheckBoxState expected[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState s : expected) {
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(box->State(), s);
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), static_cast<LRESULT>(s));
  }
  EXPECT_EQ(log.Count(L"click"), 4);

  // Setting the state in code clicks too; the same state does not.
  box->SetState(cbGrayed);
  box->SetState(cbGrayed);
  EXPECT_EQ(log.Count(L"click"), 5);
  box->SetAlignment(taLeftJustify);   // recreates the window
  EXPECT_TRUE(StyleOf(box->Handle()) & BS_LEFTTEXT);
  // A new window starts unchecked, so the grayed state has to be given to it again from the
  // object.
  EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
}

namespace {

// Frees the control its handler is called for; the freed memory stays filled
// while the test looks on, so whatever of the control runs on faults.
struct TButtonControlFreer : TObject {
  TFreedMemoryKept Kept;
  int Calls = 0;
  // Counts before freeing, as Sender is gone afterwards. The call names TObject because this
  // method hides the inherited Free; without the qualifier it would call itself without end.
  void Free(TObject* Sender) {
    ++Calls;
    TObject::Free(Sender);
  }
};

// A radio button that tells its owner when it is checked, as a descendant may.
class TTellingRadioButton : public TRadioButton {
 public:
  using TRadioButton::TRadioButton;
  TNotifyEvent OnChecked;
  void SetChecked(bool AValue) override {
    // The base class sets the state first and the handler is called last, since it may free this
    // button: nothing may touch the object after that call. OnChecked runs for each true passed
    // in, even if the button is already checked, and never for false.
    TRadioButton::SetChecked(AValue);
    if (AValue && OnChecked) OnChecked(this);
  }
};

// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TButtonControlCursorKept {
  POINT At{};
  TButtonControlCursorKept() { GetCursorPos(&At); }
  ~TButtonControlCursorKept() { SetCursorPos(At.x, At.y); }
};

}  // namespace

// The focus a mouse press gives a button runs the enter handler, and an
// action's checked state shown on a button runs what a descendant does on
// checking: either may free the button, which then runs nothing of itself.
TEST_F(StdCtrlsButtonTest, AButtonFreedByWhatItsPressOrItsActionRunsIsLeftAlone) {
  // Declared first, so it is destroyed last and puts the pointer back even when one of the ASSERT
  // checks below leaves the test early.
  TButtonControlCursorKept cursor;
  form->Show();
  PumpPending();
  SetForegroundWindow(form->Handle());
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetForegroundWindow() == form->Handle(); }));
  {
    auto* first = Place<TButton>(8, 8);
    auto* button = Place<TButton>(100, 8);
    // Another button has to hold the focus first; otherwise the press on the second button would
    // change no focus and OnEnter would not run.
    first->SetFocus();
    ASSERT_TRUE(PumpMessagesUntil([&] { return first->Focused(); }));
    TButtonControlFreer freer;
    button->OnEnter = TNotifyEvent::Bind<&TButtonControlFreer::Free>(&freer);
    TAliveScope alive{button};
    // SetCursorPos takes screen coordinates, so the point six pixels inside the button is
    // converted first. The pending messages are then pumped to let the pointer's move arrive
    // before the press.
    const TPoint at = button->ClientToScreen(TPoint{6, 6});
    SetCursorPos(at.X, at.Y);
    PumpPending();
    // Neither event carries a move, so both take place where the pointer stands. They enter the
    // queue in one call, so the release is already on its way when the press frees the button and
    // has to cope with the button being gone.
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, press, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !alive; }));
    PumpPending();
    // One call means that the button was entered, and so freed, once; nothing left over from the
    // press ran the handler again.
    EXPECT_EQ(freer.Calls, 1);
  }
  // The action's check reaches the button through its link when it is
  // checked; any other change of the action shows its checked state again.
  for (bool otherChange : {false, true}) {
    SCOPED_TRACE(otherChange ? "another change" : "the check");
    auto action = MakeOwned<TAction>(nullptr);
    auto* radio = Place<TTellingRadioButton>(8, 60);
    radio->SetAction(action.get());
    // In this round the action is checked before the freeing handler is bound, so the button
    // survives the check. It is the caption change that passes the checked state on again, and
    // only then is the button freed.
    if (otherChange) action->SetChecked(true);
    TButtonControlFreer freer;
    radio->OnChecked = TNotifyEvent::Bind<&TButtonControlFreer::Free>(&freer);
    TAliveScope alive{radio};
    if (otherChange)
      action->SetCaption(L"Other");
    else
      action->SetChecked(true);
    // No message pumping is needed here: the action tells its button directly, so the button is
    // already gone when the setter returns.
    EXPECT_FALSE(alive);
    EXPECT_EQ(freer.Calls, 1);
  }
}

// ---------------------------------------------------------------------------
// Label
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsLabelTest, AutoSizeFitsTheCaptionAndKeepsTheAlignedSide) {
  auto* label = Place<TLabel>(50, 10);
  label->SetCaption(L"Some caption");
  const SIZE size = TextExtentOf(label->Font(), L"Some caption");
  EXPECT_EQ(label->Width(), size.cx);
  EXPECT_EQ(label->Height(), size.cy);
  EXPECT_EQ(label->Left(), 50);

  // Right-aligned: the right edge stays where it was.
  const int right = label->Left() + label->Width();
  // With the right edge fixed, a shorter caption has to move Left. If the width goes from 70 to
  // 12, Left goes from 50 to 108 and the right edge stays at 120.
  label->SetAlignment(taRightJustify);
  label->SetCaption(L"Hi");
  EXPECT_EQ(label->Left() + label->Width(), right);
  EXPECT_EQ(label->Width(), TextExtentOf(label->Font(), L"Hi").cx);

  // "&&" is one ampersand; without ShowAccelChar both show.
  label->SetAlignment(taLeftJustify);
  label->SetCaption(L"A&&B");
  // The expected width is measured from "A&B", the three characters drawn. With ShowAccelChar off
  // the label has to become as wide as the four characters of the raw caption.
  EXPECT_EQ(label->Width(), TextExtentOf(label->Font(), L"A&B").cx);
  label->SetShowAccelChar(false);
  EXPECT_EQ(label->Width(), TextExtentOf(label->Font(), L"A&&B").cx);
}

TEST_F(StdCtrlsLabelTest, OpaqueLabelFillsItsColourTransparentOneLeavesTheBackground) {
  auto* label = Place<TLabel>(0, 0);
  // Switched off before the bounds are set, or the label would fit itself to its caption and not
  // stay 20 x 10.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 20, 10);
  label->SetColor(clRed);
  std::unique_ptr<TBitmap, void (*)(TObject*)> bmp(NewBitmap(20, 10, clWhite), &TObject::Free);
  // A label has no window of its own and paints on the device context passed with WM_PAINT.
  // Passing the bitmap's context catches its drawing without anything on screen.
  label->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
  EXPECT_EQ(PixelAt(bmp.get(), 0, 0), clRed);
  // The last pixel of a 20 x 10 area: together with (0, 0) it shows that the fill reaches opposite
  // corners. The bitmap starts white, so an unpainted pixel would be noticed.
  EXPECT_EQ(PixelAt(bmp.get(), 19, 9), clRed);

  label->SetTransparent(true);
  // A fresh white bitmap, because the first one is red now and would hide whether the transparent
  // label painted anything.
  std::unique_ptr<TBitmap, void (*)(TObject*)> clear(NewBitmap(20, 10, clWhite), &TObject::Free);
  label->Perform(WM_PAINT, reinterpret_cast<WPARAM>(clear->Canvas()->Handle()), 0);
  EXPECT_EQ(PixelAt(clear.get(), 0, 0), clWhite);
  EXPECT_EQ(PixelAt(clear.get(), 19, 9), clWhite);
}

TEST_F(StdCtrlsLabelTest, AcceleratorFocusesTheFocusControl) {
  auto* edit = Place<TEdit>(8, 40);
  auto* label = Place<TLabel>();
  label->SetCaption(L"&Name:");
  label->SetFocusControl(edit);
  // Shown first because a control on a hidden form cannot take the focus.
  form->Show();
  PumpPending();
  EXPECT_EQ(label->Perform(CM_DIALOGCHAR, L'n', 0), 1);
  EXPECT_EQ(GetFocus(), edit->Handle());
  // The x is not the accelerator of "&Name:", so the label has to report the key as not handled
  // and leave it to others.
  EXPECT_EQ(label->Perform(CM_DIALOGCHAR, L'x', 0), 0);
  // The focus control going away clears the reference.
  TObject::Free(edit);
  EXPECT_EQ(label->FocusControl(), nullptr);
}

// ---------------------------------------------------------------------------
// List box
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsListBoxTest, ItemsLiveInTheWindowAndSurviveRecreation) {
  auto* list = Place<TListBox>();
  TObject marker;
  // Items before the window are kept and go into it when it is made.
  list->Items()->AddObject(L"beta", &marker);
  list->Items()->Add(L"alpha");
  list->SetItemIndex(1);
  HWND wnd = list->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, L"LISTBOX"));
  EXPECT_TRUE(StyleOf(wnd) & LBS_NOTIFY);
  EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(wnd, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(list->Items()->GetObject(0), &marker);

  list->Items()->Insert(1, L"gamma");
  EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 3);
  // The search ignores case: "GAMMA" finds "gamma" at the index where it was inserted.
  EXPECT_EQ(list->Items()->IndexOf(L"GAMMA"), 1);
  list->SetTopIndex(1);

  // A sorted list is made again: the items come back in sorted order, each
  // with its object.
  list->SetSorted(true);
  HWND sorted = list->Handle();
  EXPECT_NE(sorted, wnd);
  EXPECT_TRUE(StyleOf(sorted) & LBS_SORT);
  // The order before was beta, gamma, alpha. Sorted it is alpha, beta, gamma, so the marker moves
  // from index 0 to 1 together with "beta".
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Items()->Get(0), L"alpha");
  EXPECT_EQ(list->Items()->Get(1), L"beta");
  EXPECT_EQ(list->Items()->GetObject(1), &marker);
  // Add returns the place the item really took, not the end of the list: "aardvark" sorts before
  // "alpha" and gets 0.
  EXPECT_EQ(list->Items()->Add(L"aardvark"), 0);

  EXPECT_THROW(list->Items()->Get(10), EStringListError);
  // An invalid index raises a different exception here than in Items(): the strings throw
  // EStringListError, the list box itself EListError.
  EXPECT_THROW(list->GetSelected(10), EListError);
  list->Clear();
  EXPECT_EQ(SendMessageW(sorted, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(StdCtrlsListBoxTest, MultiSelectionIsKeptAcrossRecreation) {
  auto* list = Place<TListBox>();
  list->SetMultiSelect(true);
  for (const Char* s : {L"a", L"b", L"c", L"d"}) list->Items()->Add(s);
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  EXPECT_EQ(list->SelCount(), 2);
  HWND wnd = list->Handle();
  EXPECT_TRUE(StyleOf(wnd) & LBS_EXTENDEDSEL);
  EXPECT_EQ(SendMessageW(wnd, LB_GETSELCOUNT, 0, 0), 2);

  // Switches between the two kinds of multiple selection, which are different window styles. Items
  // 1 and 3 have to be selected again in the new window and item 2 has to stay clear.
  list->SetExtendedSelect(false);   // recreates the window
  EXPECT_TRUE(StyleOf(list->Handle()) & LBS_MULTIPLESEL);
  EXPECT_TRUE(list->GetSelected(1));
  EXPECT_FALSE(list->GetSelected(2));
  EXPECT_TRUE(list->GetSelected(3));
  list->SelectAll();
  EXPECT_EQ(list->SelCount(), 4);
  list->ClearSelection();
  EXPECT_EQ(list->SelCount(), 0);

  auto* single = Place<TListBox>(200, 8);
  // A single-selection list has no count of selected items and answers -1, which is different from
  // the 0 a multi-selection list gives when nothing is selected.
  EXPECT_EQ(single->SelCount(), -1);
  EXPECT_EQ(single->ItemIndex(), -1);
}

TEST_F(StdCtrlsListBoxTest, ClickingAnItemSelectsItAndClicks) {
  TEventLog log;
  auto* list = Place<TListBox>(8, 8, 120, 100);
  for (const Char* s : {L"one", L"two", L"three"}) list->Items()->Add(s);
  list->OnClick = log.OnClick();
  form->Show();
  PumpPending();
  const TRect r = list->ItemRect(2);
  EXPECT_GT(r.Height(), 0);
  EXPECT_EQ(list->ItemAtPos({r.Left + 5, r.Top + 1}, true), 2);
  // The flag asks for an existing item. A point below the last one then gives -1; without the flag
  // it gives the index where a new item would go, here 3.
  EXPECT_EQ(list->ItemAtPos({5, r.Bottom + 20}, true), -1);
  EXPECT_EQ(list->ItemAtPos({5, r.Bottom + 20}, false), 3) << "below the last item: Count";
  EXPECT_EQ(list->ItemRect(3).Top, r.Bottom) << "the rectangle after the last item";

  // The click passes through the system's input queue and reaches whichever window lies in front
  // at that point, so the form has to be in front first.
  ShowInFront();
  Click(list, r.Left + 5, r.Top + r.Height() / 2);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(log.Count(L"click"), 1) << "LBN_SELCHANGE clicks once";
  // Setting the index in code is no click.
  list->SetItemIndex(0);
  EXPECT_EQ(log.Count(L"click"), 1);
}

// Switches automatic dragging on from the press itself.
class TAutoDragSwitch : public TObject {
 public:
  explicit TAutoDragSwitch(TListBox* AList) : List(AList) {}
  TListBox* List;
  // Runs while the press is still being handled, so the list has to look at its drag mode after
  // the handler, not before it.
  void MouseDown(TObject*, TMouseButton, TShiftState, int, int) { List->SetDragMode(dmAutomatic); }
};

TEST_F(StdCtrlsListBoxTest, AMouseDownHandlerThatSwitchesOnAutomaticDraggingStartsTheDragWithThatPress) {
  auto* list = Place<TListBox>(8, 8, 120, 100);
  for (const Char* s : {L"one", L"two"}) list->Items()->Add(s);
  TAutoDragSwitch drag(list);
  list->OnMouseDown = TMouseEvent::Bind<&TAutoDragSwitch::MouseDown>(&drag);
  form->Show();
  PumpPending();
  const TRect r = list->ItemRect(1);
  ShowInFront();
  // Only the press is given, the release being held back, so that the state in between can be
  // checked.
  ctltest::Give({ctltest::MouseAt(list, r.Left + 5, r.Top + r.Height() / 2, MOUSEEVENTF_LEFTDOWN)});
  EXPECT_EQ(list->ItemIndex(), 1) << "the press still selects the item first";
  EXPECT_TRUE(list->Dragging());
  // The drag is ended without a drop before the button is released, so the release cannot drop
  // anything. The release is still needed: without it the system would take the mouse button as
  // held down in later tests.
  list->EndDrag(false);
  ctltest::Give({ctltest::MouseButton(MOUSEEVENTF_LEFTUP)});
  EXPECT_FALSE(list->Dragging());
}

// Records the owner drawing and measuring of a list box.
class TDrawRecorder : public TObject {
 public:
  struct Call {
    int Index;
    TRect Rect;
    TOwnerDrawState State;
  };
  std::vector<Call> Calls;
  TCanvas* Canvas = nullptr;
  void DrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
    // The drawing is recorded and then painted in a colour picked by index: item 0 red, 1 lime, 2
    // blue, 3 yellow, and item 4 red again. Canvas has to be set before the first item is drawn,
    // and Index must not be negative.
    Calls.push_back({Index, Rect, State});
    static const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    Canvas->Brush()->SetColor(colors[Index % 4]);
    Canvas->FillRect(Rect);
  }
  // Gives each item a height of its own, 10, 15 and 20 for the first three, so that a height taken
  // from the wrong item would show.
  void MeasureItem(TWinControl*, int Index, int& Height) { Height = 10 + 5 * Index; }
  // Searches from the end, because an item may be drawn several times and its latest state is the
  // one that counts. The result is null if the item was never drawn, and the pointer is good only
  // until the next drawing adds to Calls.
  const Call* Last(int index) const {
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it)
      if (it->Index == index) return &*it;
    return nullptr;
  }
};

TEST_F(StdCtrlsListBoxTest, OwnerDrawnItemsGetTheirRectangleAndState) {
  TDrawRecorder recorder;
  auto* list = Place<TListBox>(0, 0, 100, 80);
  // Without a border the client area is the full 100 x 80, so the item rectangles and the pixels
  // of the bitmap can be given as plain numbers.
  list->SetBorderStyle(bsNone);
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(20);
  recorder.Canvas = list->Canvas();
  list->OnDrawItem = TDrawItemEvent::Bind<&TDrawRecorder::DrawItem>(&recorder);
  for (const Char* s : {L"a", L"b", L"c"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  HWND wnd = list->Handle();
  EXPECT_TRUE(StyleOf(wnd) & LBS_OWNERDRAWFIXED);
  EXPECT_EQ(list->ItemHeight(), 20);
  // Items are 20 high, so item 2 covers 2 * 20 = 40 up to 60 over the full width.
  EXPECT_EQ(list->ItemRect(2), TRect(0, 40, 100, 60));

  std::unique_ptr<TBitmap, void (*)(TObject*)> bmp(NewBitmap(100, 80, clWhite), &TObject::Free);
  list->PaintTo(bmp->Canvas()->Handle(), 0, 0);
  // An ASSERT, because the lines below use the pointer and it is null if the item was not drawn.
  ASSERT_NE(recorder.Last(2), nullptr);
  EXPECT_EQ(recorder.Last(2)->Rect, TRect(0, 40, 100, 60));
  EXPECT_FALSE(recorder.Last(0)->State.Contains(odSelected));
  EXPECT_TRUE(recorder.Last(1)->State.Contains(odSelected));
  // The handler's colours are what the list shows.
  EXPECT_EQ(PixelAt(bmp.get(), 50, 10), clRed);
  // The heights 10, 30 and 50 are the middles of items 0, 1 and 2, well away from their edges.
  EXPECT_EQ(PixelAt(bmp.get(), 50, 30), clLime);
  EXPECT_EQ(PixelAt(bmp.get(), 50, 50), clBlue);
}

// An item's draw handler may free the box (a form that swaps the list for
// another as it shows): the owner drawing ends there.
class TFreeingDrawer : public TObject {
 public:
  TControl* Victim = nullptr;
  void DrawItem(TWinControl*, int, TRect, TOwnerDrawState) {
    // Victim is cleared before the object is freed, so a further call of the handler, even one
    // during the freeing, finds null and does not free it twice.
    if (Victim) TObject::Free(std::exchange(Victim, nullptr));
  }
};

TEST_F(StdCtrlsListBoxTest, AnItemDrawHandlerThatFreesTheListBoxEndsTheDrawingThere) {
  THeapGuard guard;
  TFreeingDrawer drawer;
  auto* list = Place<TListBox>(0, 0, 100, 80);
  list->SetStyle(lbOwnerDrawFixed);
  // There are two items, so one is still waiting to be drawn when the first one's handler frees
  // the box.
  for (const Char* s : {L"a", L"b"}) list->Items()->Add(s);
  drawer.Victim = list;
  list->OnDrawItem = TDrawItemEvent::Bind<&TFreeingDrawer::DrawItem>(&drawer);
  TObjectWatch alive(list);
  // Showing the form causes the painting that calls the handler. The box is gone by the end of the
  // pumping, while the form lives on and is freed later by TearDown.
  form->Show();
  PumpPending();
  EXPECT_FALSE(alive.Alive());
}

TEST_F(StdCtrlsListBoxTest, VariableItemsAreMeasuredByOnMeasureItem) {
  TDrawRecorder recorder;
  auto* list = Place<TListBox>(0, 0, 100, 120);
  list->SetStyle(lbOwnerDrawVariable);
  recorder.Canvas = list->Canvas();
  list->OnMeasureItem = TMeasureItemEvent::Bind<&TDrawRecorder::MeasureItem>(&recorder);
  list->OnDrawItem = TDrawItemEvent::Bind<&TDrawRecorder::DrawItem>(&recorder);
  // Added before the window: measured when they go into it.
  for (const Char* s : {L"a", L"b"}) list->Items()->Add(s);
  list->HandleNeeded();
  // Added to the live window, so this item is measured on insertion, while the two before it were
  // measured as the window was filled. Both ways must give 10 + 5 * index.
  list->Items()->Add(L"c");
  EXPECT_TRUE(StyleOf(list->Handle()) & LBS_OWNERDRAWVARIABLE);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), 10 + 5 * i) << i;
  // The heights belong to the window and vanish with it, so the new window has to ask
  // OnMeasureItem again for its items.
  list->RecreateWnd();
  list->HandleNeeded();   // a hidden form's controls get their windows again on demand
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), 10 + 5 * i) << "after recreation " << i;
}

// ---------------------------------------------------------------------------
// Combo box
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsComboBoxTest, StylesItemsAndTextFollowTheWindow) {
  auto* combo = Place<TComboBox>();
  for (const Char* s : {L"red", L"green", L"blue"}) combo->Items()->Add(s);
  combo->SetText(L"typed");
  HWND wnd = combo->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, L"COMBOBOX"));
  // The low two bits hold the combo's kind as a number. CBS_DROPDOWNLIST has both bits set, so
  // testing for CBS_DROPDOWN with & alone would accept it too.
  EXPECT_EQ(StyleOf(wnd) & 3, static_cast<DWORD>(CBS_DROPDOWN));
  EXPECT_NE(combo->EditHandle(), nullptr);
  EXPECT_EQ(SendMessageW(wnd, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(combo->Text(), L"typed") << "the kept text goes into the edit";

  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), L"green");
  combo->SetCharCase(ecUpperCase);   // recreates the window
  EXPECT_TRUE(StyleOf(combo->Handle()) & CBS_UPPERCASE);
  EXPECT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->ItemIndex(), 1);

  combo->SetStyle(csDropDownList);
  EXPECT_EQ(StyleOf(combo->Handle()) & 3, static_cast<DWORD>(CBS_DROPDOWNLIST));
  // A drop-down list shows its choice in a field that cannot be edited, so there is no edit window
  // to return.
  EXPECT_EQ(combo->EditHandle(), nullptr);
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetText(L"blue");   // a list's text chooses its item
  EXPECT_EQ(combo->ItemIndex(), 2);
  combo->SetText(L"purple");
  // No item is called "purple", so the text chooses nothing and the former choice, "blue", is
  // dropped.
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_THROW(combo->Items()->Get(5), EStringListError);
}

TEST_F(StdCtrlsComboBoxTest, SelectingAndTypingGiveTheirEvents) {
  TEventLog log;
  auto* combo = Place<TComboBox>();
  combo->SetStyle(csDropDownList);
  for (const Char* s : {L"a", L"b", L"c"}) combo->Items()->Add(s);
  // The starting choice is made before the handlers are bound, so the counts below come from the
  // keys.
  combo->SetItemIndex(0);
  combo->OnChange = log.OnChange();
  combo->OnClick = log.OnClick();
  form->Show();
  PumpPending();
  // A key moves the selection: CBN_SELCHANGE clicks and, without OnSelect,
  // changes.
  ShowInFront();
  combo->SetFocus();
  Press({VK_DOWN});
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(log.Count(L"click"), 1);
  EXPECT_EQ(log.Count(L"change"), 1);
  // Once OnSelect is set, it takes the place of OnChange for a choice from the list: the next key
  // raises the select count to 1 and leaves the change count at 1.
  combo->OnSelect = log.OnSelect();
  Press({VK_DOWN});
  EXPECT_EQ(log.Count(L"select"), 1);
  EXPECT_EQ(log.Count(L"change"), 1);

  // Typing into the edit part changes the text and goes through the key events.
  combo->SetStyle(csDropDown);
  combo->SetText(L"");
  int keys = 0;
  struct Keys : TObject {
    int* count;
    void Press(TObject*, Char& Key) {
      // Counts before looking at the key, so swallowed keys count as well. Setting Key to zero
      // keeps the character from reaching the edit part.
      ++*count;
      if (Key == L'z') Key = 0;   // swallowed
    }
  } keyHandler;
  keyHandler.count = &keys;
  combo->OnKeyPress = TKeyPressEvent::Bind<&Keys::Press>(&keyHandler);
  combo->SetFocus();
  Type(L"qz");
  // Both characters pass through the handler, but only "q" gets into the text. So there is one
  // change, bringing the count from 1 to 2, and the swallowed "z" adds none.
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(combo->Text(), L"q");
  EXPECT_EQ(log.Count(L"change"), 2) << "CBN_EDITCHANGE";
}

TEST_F(StdCtrlsComboBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheEvents) {
  TDrawRecorder recorder;
  auto* combo = Place<TComboBox>(0, 0, 120, 24);
  combo->SetStyle(csOwnerDrawVariable);
  recorder.Canvas = combo->Canvas();
  combo->OnMeasureItem = TMeasureItemEvent::Bind<&TDrawRecorder::MeasureItem>(&recorder);
  combo->OnDrawItem = TDrawItemEvent::Bind<&TDrawRecorder::DrawItem>(&recorder);
  for (const Char* s : {L"a", L"b", L"c"}) combo->Items()->Add(s);
  combo->SetItemIndex(2);
  HWND wnd = combo->Handle();
  EXPECT_TRUE(StyleOf(wnd) & CBS_OWNERDRAWVARIABLE);
  // Asks the window itself for the height of each list item: 10, 15 and 20.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(wnd, CB_GETITEMHEIGHT, i, 0), 10 + 5 * i) << i;
  form->Show();
  PumpPending();
  combo->Repaint();
  // The selection field shows the selected item, drawn by the handler.
  ASSERT_NE(recorder.Last(2), nullptr);
  // The list is closed, so the latest drawing of item 2 has to be the one in the selection field,
  // which odComboBoxEdit marks.
  EXPECT_TRUE(recorder.Last(2)->State.Contains(odComboBoxEdit));
}

TEST_F(StdCtrlsComboBoxTest, AnItemDrawHandlerThatFreesTheComboBoxEndsTheDrawingThere) {
  THeapGuard guard;
  TFreeingDrawer drawer;
  auto* combo = Place<TComboBox>(0, 0, 120, 24);
  combo->SetStyle(csOwnerDrawFixed);
  for (const Char* s : {L"a", L"b"}) combo->Items()->Add(s);
  // Gives the closed combo an item to show in its selection field; that drawing is what calls the
  // freeing handler.
  combo->SetItemIndex(1);
  drawer.Victim = combo;
  combo->OnDrawItem = TDrawItemEvent::Bind<&TFreeingDrawer::DrawItem>(&drawer);
  TObjectWatch alive(combo);
  form->Show();
  PumpPending();
  EXPECT_FALSE(alive.Alive());
}

TEST_F(StdCtrlsComboBoxTest, DroppedListShowsDropDownCountItems) {
  auto* combo = Place<TComboBox>();
  combo->SetStyle(csDropDownList);
  // More items than either count asked for below, so the height of the list is limited by
  // DropDownCount and not by running out of items.
  for (int i = 0; i < 20; ++i) combo->Items()->Add(L"item" + std::to_wstring(i));
  combo->SetDropDownCount(5);
  form->Show();
  PumpPending();
  for (int count : {5, 10}) {
    combo->SetDropDownCount(count);
    combo->SetDroppedDown(true);
    PumpPending();
    EXPECT_TRUE(combo->DroppedDown());
    RECT r{};
    GetWindowRect(combo->ListHandle(), &r);
    // With an item height of 13 this gives 5 * 13 + 2 = 67 and 10 * 13 + 2 = 132.
    EXPECT_EQ(r.bottom - r.top, count * combo->ItemHeight() + 2) << count;
    // Closed before the next count is set, so the next round opens the list anew at its new
    // height.
    combo->SetDroppedDown(false);
  }
}

// ---------------------------------------------------------------------------
// Group box
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsGroupBoxTest, FramePixelsAndClientAreaBelowTheCaption) {
  auto* box = Place<TGroupBox>(0, 0, 60, 50);
  box->SetColor(clWhite);
  box->HandleNeeded();
  auto* inner = Make<TPanel>(form);
  inner->SetParent(box);
  inner->SetAlign(alClient);
  const int th = TextHeightOf(box->Font());
  // A panel filling the client area shows where that area lies: two pixels in from the left, right
  // and bottom edges, and two below the caption's height. For a text height of 13 this is (2, 15,
  // 58, 48).
  EXPECT_EQ(inner->BoundsRect(), TRect(2, th + 2, 58, 48));

  // Hidden for the painting, or the panel would cover the inside of the box that is checked below.
  inner->SetVisible(false);
  std::unique_ptr<TBitmap, void (*)(TObject*)> bmp(NewBitmap(60, 50, clBlack), &TObject::Free);
  box->PaintTo(bmp->Canvas()->Handle(), 0, 0);
  // The top line runs through the middle of the caption's height: a text height of 13 puts it at
  // 13 / 2 - 1 = 5.
  const int top = th / 2 - 1;
  // System colours are only references to the current scheme; they are turned into real RGB values
  // to be comparable with pixels.
  const TColor shadow = Rgb(clBtnShadow), light = Rgb(clBtnHighlight);
  // The frame is a dark rectangle with a light one shifted by one pixel right and down. So dark
  // columns stand at 0 and 58 with light ones at 1 and 59, and the bottom has dark at 48 and light
  // at 49.
  EXPECT_EQ(PixelAt(bmp.get(), 0, top + 10), shadow);
  EXPECT_EQ(PixelAt(bmp.get(), 1, top + 10), light);
  EXPECT_EQ(PixelAt(bmp.get(), 58, top + 10), shadow);
  EXPECT_EQ(PixelAt(bmp.get(), 59, top + 10), light);
  EXPECT_EQ(PixelAt(bmp.get(), 20, top), shadow);
  EXPECT_EQ(PixelAt(bmp.get(), 20, 48), shadow);
  EXPECT_EQ(PixelAt(bmp.get(), 20, 49), light);
  EXPECT_EQ(PixelAt(bmp.get(), 20, 20), clWhite) << "inside: the box's colour";
  EXPECT_EQ(PixelAt(bmp.get(), 20, 0), clWhite) << "above the frame";
}

// The caption sits on the frame's top line, from eight pixels in, and hides
// the line behind it.
TEST_F(StdCtrlsGroupBoxTest, TheCaptionIsDrawnOverTheTopLine) {
  auto* box = Place<TGroupBox>(0, 0, 120, 50);
  box->SetColor(clWhite);
  box->Font()->SetColor(clBlack);
  // The spaces around the word matter: under the leading one the background is painted but no
  // letter, so a pixel there shows whether the frame line was hidden.
  box->SetCaption(L" Items ");
  box->HandleNeeded();
  std::unique_ptr<TBitmap, void (*)(TObject*)> bmp(NewBitmap(120, 50, clRed), &TObject::Free);
  box->PaintTo(bmp->Canvas()->Handle(), 0, 0);
  const int th = TextHeightOf(box->Font());
  const int textWidth = bmp->Canvas()->TextWidth(L" Items ");
  int dark = 0;
  for (int y = 0; y < th; ++y)
    for (int x = 8; x < 8 + textWidth; ++x) dark += PixelAt(bmp.get(), x, y) == clBlack;
  // The exact number of black pixels depends on the font and its smoothing, so the test asks only
  // for more than a few.
  EXPECT_GT(dark, 10) << "the caption's letters";
  EXPECT_EQ(PixelAt(bmp.get(), 9, th / 2 - 1), clWhite) << "the line is hidden under the caption's leading space";
  EXPECT_EQ(PixelAt(bmp.get(), 110, th / 2 - 1), Rgb(clBtnShadow)) << "and runs on after it";
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  // A nonzero result continues the enumeration; zero would stop it after the first window.
  return TRUE;
}

// EnumChildWindows goes down into nested windows too, so a leftover window inside another control
// would be counted as well.
int ChildWindowCount(HWND parent) {
  int n = 0;
  EnumChildWindows(parent, CountChild, reinterpret_cast<LPARAM>(&n));
  return n;
}

// One control of every kind, shown, painted and recreated, on `owner`.
void BuildAll(TComponent* owner, TWinControl* parent) {
  // The owner frees the controls and the parent shows them. The two are kept apart here so that
  // freeing the owner removes what was built while the parent form stays.
  auto place = [&](TControl* c, int x, int y) {
    c->SetParent(parent);
    c->SetLeft(x);
    c->SetTop(y);
  };
  auto* edit = Make<TEdit>(owner);
  place(edit, 0, 0);
  edit->SetText(L"text");
  place(Make<TMemo>(owner), 130, 0);
  auto* label = Make<TLabel>(owner);
  place(label, 0, 30);
  label->SetCaption(L"label");
  place(Make<TButton>(owner), 0, 50);
  auto* check = Make<TCheckBox>(owner);
  place(check, 80, 50);
  check->SetChecked(true);
  auto* list = Make<TListBox>(owner);
  place(list, 0, 80);
  // Owner-drawn without a handler, so the control's own fallback drawing of the item is run as
  // well.
  list->SetStyle(lbOwnerDrawFixed);
  list->Items()->Add(L"a");
  auto* combo = Make<TComboBox>(owner);
  place(combo, 130, 100);
  combo->SetStyle(csOwnerDrawFixed);
  combo->Items()->Add(L"b");
  combo->SetItemIndex(0);
  auto* group = Make<TGroupBox>(owner);
  place(group, 280, 0);
  group->SetCaption(L"group");
  auto* panel = Make<TPanel>(owner);
  place(panel, 280, 110);
  place(Make<TBevel>(owner), 0, 190);
  auto* bit = Make<TBitBtn>(owner);
  place(bit, 60, 190);
  bit->SetKind(bkAbort);
  auto* pages = Make<TPageControl>(owner);
  place(pages, 140, 160);
  auto* sheet = Make<TTabSheet>(owner);
  // A sheet joins its page control through this setter, so it does not go through the place
  // helper.
  sheet->SetPageControl(pages);
  sheet->SetCaption(L"sheet");
  auto* tree = Make<TTreeView>(owner);
  place(tree, 0, 230);
  // The inner call adds "root" first and its result is the parent under which "leaf" is added, so
  // the tree has two levels.
  tree->Items()->AddChild(tree->Items()->Add(nullptr, L"root"), L"leaf");
  auto* bar = Make<TToolBar>(owner);
  bar->SetParent(parent);
  auto* tool = Make<TToolButton>(owner);
  tool->SetParent(bar);
  tool->SetCaption(L"tool");
}

TEST_F(StdCtrlsTest, ControlsLeaveNoWindowsOrGdiObjectsBehind) {
  form->Show();
  // One full life of the controls: built, painted, given new windows and freed. A resource lost at
  // any of these steps shows up as a difference between two rounds.
  auto round = [&] {
    auto* owner = Make<TComponent>(nullptr);
    BuildAll(owner, form);
    PumpPending();
    auto* bmp = NewBitmap(400, 300, clWhite);
    form->PaintTo(bmp->Canvas()->Handle(), 0, 0);
    TObject::Free(bmp);
    // Only windowed controls that have a window at this moment are recreated; labels and bevels
    // are passed over.
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(owner->Components(i)); w && w->HandleAllocated()) w->RecreateWnd();
    PumpPending();
    TObject::Free(owner);
  };
  round();   // fills the caches of fonts and brushes shared by later users
  const long gdi = GdiAccounting::Live();
  const int windows = ChildWindowCount(form->Handle());
  round();
  EXPECT_EQ(GdiAccounting::Live(), gdi);
  EXPECT_EQ(ChildWindowCount(form->Handle()), windows);
  // Equal counts alone would also hold if some window were left behind in the first round and none
  // in the second, so the number itself has to be zero.
  EXPECT_EQ(windows, 0);
}

// ---------------------------------------------------------------------------
// Stored definitions
// ---------------------------------------------------------------------------

TEST_F(StdCtrlsTest, StoredDefinitionSetsThePublishedProperties) {
  // Label1 names Edit1 as its focus control before Edit1 is defined. The reader has to keep the
  // name and connect the two once the later object exists.
  const char* text =
      "object Form1: TForm\n"
      "  object Label1: TLabel\n"
      "    Left = 8\n    Top = 8\n    Caption = '&Toolbar name:'\n    FocusControl = Edit1\n"
      "    Transparent = True\n"
      "  end\n"
      "  object Edit1: TEdit\n"
      "    Left = 8\n    Top = 27\n    Width = 251\n    Height = 21\n    MaxLength = 10\n    Text = 'x'\n"
      "    PasswordChar = '*'\n"
      "  end\n"
      "  object CheckBox1: TCheckBox\n"
      "    Left = 8\n    Top = 60\n    Caption = 'Large'\n    State = cbChecked\n"
      "  end\n"
      "  object ListBox1: TListBox\n"
      "    Left = 8\n    Top = 80\n    Style = lbOwnerDrawFixed\n    ItemHeight = 22\n    MultiSelect = True\n"
      "    Items.Strings = (\n      'one'\n      'two')\n"
      "  end\n"
      "  object ComboBox1: TComboBox\n"
      "    Left = 140\n    Top = 80\n    Style = csDropDownList\n    DropDownCount = 100\n"
      "    Items.Strings = (\n      'None'\n      'Random')\n"
      "  end\n"
      "  object Button1: TButton\n"
      "    Left = 186\n    Top = 58\n    Caption = 'OK'\n    Default = True\n    ModalResult = 1\n"
      "  end\n"
      "end\n";
  ReadDefinition(text, form);
  auto* label = dynamic_cast<TLabel*>(form->FindComponent(L"Label1"));
  auto* edit = dynamic_cast<TEdit*>(form->FindComponent(L"Edit1"));
  auto* box = dynamic_cast<TCheckBox*>(form->FindComponent(L"CheckBox1"));
  auto* list = dynamic_cast<TListBox*>(form->FindComponent(L"ListBox1"));
  auto* combo = dynamic_cast<TComboBox*>(form->FindComponent(L"ComboBox1"));
  auto* button = dynamic_cast<TButton*>(form->FindComponent(L"Button1"));
  // The cast gives null both for a missing component and for one of another class, so this covers
  // the two cases before the pointers are used.
  ASSERT_TRUE(label && edit && box && list && combo && button);
  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(edit->MaxLength(), 10);
  EXPECT_EQ(edit->Text(), L"x");
  EXPECT_EQ(edit->PasswordChar(), L'*');
  // Checks the window as well as the property: the character read from the definition has to
  // arrive when the window is made.
  EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(list->Style(), lbOwnerDrawFixed);
  EXPECT_EQ(list->ItemHeight(), 22);
  EXPECT_TRUE(list->MultiSelect());
  EXPECT_EQ(list->Items()->Count(), 2);
  // A count far above the two items is kept as stored and not cut down to the number of items.
  EXPECT_EQ(combo->DropDownCount(), 100);
  EXPECT_EQ(combo->Items()->Get(1), L"Random");
  EXPECT_TRUE(button->Default());
  // The definition holds the plain number 1, which has to be the same value as mrOk.
  EXPECT_EQ(button->ModalResult(), mrOk);
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETITEMHEIGHT, 0, 0), 22);

  // Written back, the settings that differ from the defaults are stored.
  const String written = WriteDefinition(form);
  // The whole form is written, so these searches look for settings of different controls in one
  // text; npos means that a setting was not stored.
  EXPECT_NE(written.find(L"ItemHeight = 22"), String::npos);
  EXPECT_NE(written.find(L"PasswordChar = '*'"), String::npos) << "a character, stored as one";
  EXPECT_NE(written.find(L"State = cbChecked"), String::npos);
  EXPECT_EQ(written.find(L"Checked = True"), String::npos) << "State carries it";
  EXPECT_NE(written.find(L"'Random'"), String::npos);
}

}  // namespace
