/*
 * Runs the bare edit window that sits inside a text editor control, and gives that editor an
 * interface through which it reads and drives the window. Messages enter at WndProc, which offers
 * them to the owning editor, removes combining marks that would stand on no letter of their
 * script, and then passes most of them on to the stock edit. Key and mouse handlers share each
 * event with the editor, which is also the edit's owner. Editor calls may run user code that frees
 * both objects, so object watches are checked before members are touched again. FInternalUpdating
 * links the key handlers to WndProc: it is reset before a key and raised when the editor takes
 * that key. FOwnTextWrites marks text the editor writes itself, so that text arriving from
 * elsewhere can be told apart.
 */
#include "editors/core/cxTextEditInner.h"

#include "editors/core/cxTextEdit.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxDWMApi.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxThemeManager.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

namespace {
// Posted to itself once a glass redraw is due.
constexpr UINT kcxInnerTextEditRepaintOnGlass = WM_APP + 0x81;
}  // namespace

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

void cxSaveInnerEditState(IcxInnerTextEdit* AInnerEdit, bool ASaveText, TcxCustomInnerTextEditPrevState& AState) {
  // The selection is read through the interface, so while an IME character is being delivered
  // these are the helper's stored numbers and not the window's.
  AState.PrevSelStart = AInnerEdit->GetSelStart();
  AState.PrevSelLength = AInnerEdit->GetSelLength();
  AState.IsPrevTextSaved = ASaveText;
  // PrevText is empty both when no text was asked for and when the edit is empty; IsPrevTextSaved
  // tells the two apart, and the comparison relies on it.
  AState.PrevText = ASaveText ? VarToStr(AInnerEdit->GetEditValue()) : String();
}

bool cxInnerEditStateChanged(IcxInnerTextEdit* AInnerEdit, const TcxCustomInnerTextEditPrevState& ASavedState) {
  // With no window left there is nothing to compare with, so the state counts as changed and
  // WndProc does not report the key as unused.
  if (!AInnerEdit->GetControl()->HandleAllocated()) return true;
  if (AInnerEdit->GetSelStart() != ASavedState.PrevSelStart || AInnerEdit->GetSelLength() != ASavedState.PrevSelLength)
    return true;
  // The comparison ignores letter case: "abc" turned into "ABC" with the same selection counts as
  // unchanged.
  return ASavedState.IsPrevTextSaved && !AnsiSameText(VarToStr(AInnerEdit->GetEditValue()), ASavedState.PrevText);
}

// ---------------------------------------------------------------------------
// TcxCustomInnerTextEditHelper
// ---------------------------------------------------------------------------

TcxCustomInnerTextEditHelper::TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* AEdit)
    : TcxInterfacedPersistent(nullptr), FEdit(AEdit) {}

TWinControl* TcxCustomInnerTextEditHelper::GetControl() { return FEdit; }
TcxContainer* TcxCustomInnerTextEditHelper::GetControlContainer() { return FEdit->Container(); }
void TcxCustomInnerTextEditHelper::SetInnerEditParent(TWinControl* AParent) { FEdit->SetParent(AParent); }
void TcxCustomInnerTextEditHelper::SetInnerEditReadOnly(bool AValue) { FEdit->SetReadOnly(AValue); }
void TcxCustomInnerTextEditHelper::SetInnerEditOnChange(const TNotifyEvent& AHandler) { FEdit->OnChange = AHandler; }
TNotifyEvent TcxCustomInnerTextEditHelper::GetOnChange() { return FEdit->OnChange; }
bool TcxCustomInnerTextEditHelper::GetReadOnly() { return FEdit->ReadOnly(); }

void TcxCustomInnerTextEditHelper::SafeSetFocus() {
  // Taking the focus with AutoSelect on would select the whole text, so it is off for the length
  // of the call and comes back even when SetFocus throws.
  const bool autoSelect = FEdit->AutoSelect();
  FEdit->SetAutoSelect(false);
  TFinally restore{[&] { FEdit->SetAutoSelect(autoSelect); }};
  if (FEdit->CanFocus()) FEdit->SetFocus();
}

// The qualified call goes straight to the stock edit's default handling. It passes by WndProc and
// this class's DefaultHandler, so neither the mark guards nor the editor's own handler sees the
// message.
LRESULT TcxCustomInnerTextEditHelper::CallDefWndProc(UINT AMsg, WPARAM WParam, LPARAM LParam) {
  TMessage message{};
  message.Msg = AMsg;
  message.WParam = WParam;
  message.LParam = LParam;
  FEdit->TCustomEdit::DefaultHandler(&message);
  return message.Result;
}

Variant TcxCustomInnerTextEditHelper::GetEditValue() { return Variant(FEdit->Text()); }

// Writes the text as the editor's own change. The caret and selection are put back when a lookup
// edit under validation merely corrects letter case.
void TcxCustomInnerTextEditHelper::SetEditValue(const Variant& Value) {
  TcxCustomTextEdit* edit = FEdit->Container();
  const bool designing = FEdit->ComponentState().Contains(csDesigning);
  const String text = VarToStr(Value);
  const String current = FEdit->Text();
  const bool differs = current != text;
  // The last two conditions together mean "same letters, other case": for "smith" replaced by
  // "Smith" AnsiSameText holds and the exact comparison differs, so a found part stays selected.
  // For "smith" replaced by "Smythe" the selection is not kept.
  const bool keepSelection = !designing && FEdit->HandleAllocated() && edit && edit->IsEditValidating() &&
                             edit->ActiveProperties()->UsesLookup() && edit->FindSelection() &&
                             AnsiSameText(current, text) && differs;
  int selStart = 0, selLength = 0;
  if (keepSelection) {
    selStart = GetSelStart();
    selLength = GetSelLength();
  }
  // The new text fires the editor's change handlers, which may free the
  // editor and this edit with it.
  TObjectWatch guard(FEdit);
  // While this is above zero, WndProc does not offer WM_SETTEXT and EM_REPLACESEL to
  // TakeForeignInnerText. It is a counter, so a write nested in a change handler does not end the
  // outer one's mark early.
  ++FEdit->FOwnTextWrites;
  {
    // The count comes down even when a handler throws, but not on an edit that a handler has
    // freed.
    TFinally done{[&] {
      if (guard.Alive()) --FEdit->FOwnTextWrites;
    }};
    FEdit->SetText(text);
  }
  if (!guard.Alive()) return;
  if (keepSelection) {
    SetSelStart(selStart);
    SetSelLength(selLength);
  }
  if (designing && differs) FEdit->Change();
}

// Locks nest, and SetBounds drops calls while the count is above zero. An unlock without a
// matching lock leaves the count at zero.
void TcxCustomInnerTextEditHelper::LockBounds(bool ALock) {
  if (ALock)
    ++FEdit->FLockBoundsCount;
  else if (FEdit->FLockBoundsCount > 0)
    --FEdit->FLockBoundsCount;
}

void TcxCustomInnerTextEditHelper::ClearSelection() { FEdit->ClearSelection(); }
void TcxCustomInnerTextEditHelper::CopyToClipboard() { FEdit->CopyToClipboard(); }

void TcxCustomInnerTextEditHelper::SelectAll() {
  if (FEdit->HandleAllocated()) FEdit->SelectAll();
}

TAlignment TcxCustomInnerTextEditHelper::GetAlignment() { return FEdit->FAlignment; }

void TcxCustomInnerTextEditHelper::SetAlignment(TAlignment Value) {
  if (FEdit->FAlignment == Value) return;
  FEdit->FAlignment = Value;
  // Alignment is a window style, so a change needs a new window. With left alignment on editing
  // the window stays ES_LEFT outside the designer, whatever this value is.
  if (!FEdit->FUseLeftAlignmentOnEditing) FEdit->RecreateInnerWindow();
}

bool TcxCustomInnerTextEditHelper::GetUseLeftAlignmentOnEditing() { return FEdit->FUseLeftAlignmentOnEditing; }

void TcxCustomInnerTextEditHelper::SetUseLeftAlignmentOnEditing(bool Value) {
  if (FEdit->FUseLeftAlignmentOnEditing == Value) return;
  FEdit->FUseLeftAlignmentOnEditing = Value;
  // For left-aligned text both settings give the same window style, so the window is kept.
  if (FEdit->FAlignment != taLeftJustify) FEdit->RecreateInnerWindow();
}

bool TcxCustomInnerTextEditHelper::GetAutoSelect() { return FEdit->AutoSelect(); }
void TcxCustomInnerTextEditHelper::SetAutoSelect(bool Value) { FEdit->SetAutoSelect(Value); }
TEditCharCase TcxCustomInnerTextEditHelper::GetCharCase() { return FEdit->CharCase(); }
void TcxCustomInnerTextEditHelper::SetCharCase(TEditCharCase Value) { FEdit->SetCharCase(Value); }
bool TcxCustomInnerTextEditHelper::GetHideSelection() { return FEdit->HideSelection(); }
void TcxCustomInnerTextEditHelper::SetHideSelection(bool Value) { FEdit->SetHideSelection(Value); }
int TcxCustomInnerTextEditHelper::GetMaxLength() { return FEdit->MaxLength(); }
void TcxCustomInnerTextEditHelper::SetMaxLength(int Value) { FEdit->SetMaxLength(Value); }
bool TcxCustomInnerTextEditHelper::GetOEMConvert() { return FEdit->OEMConvert(); }
void TcxCustomInnerTextEditHelper::SetOEMConvert(bool Value) { FEdit->SetOEMConvert(Value); }
String TcxCustomInnerTextEditHelper::GetTextHint() { return FEdit->TextHint(); }
void TcxCustomInnerTextEditHelper::SetTextHint(const String& Value) { FEdit->SetTextHint(Value); }
String TcxCustomInnerTextEditHelper::GetSelText() { return FEdit->SelText(); }
void TcxCustomInnerTextEditHelper::SetSelText(const String& Value) { FEdit->SetSelText(Value); }
TImeMode TcxCustomInnerTextEditHelper::GetImeMode() { return FEdit->ImeMode(); }
void TcxCustomInnerTextEditHelper::SetImeMode(TImeMode Value) { FEdit->SetImeMode(Value); }
TImeName TcxCustomInnerTextEditHelper::GetImeName() { return FEdit->ImeName(); }
void TcxCustomInnerTextEditHelper::SetImeName(const TImeName& Value) { FEdit->SetImeName(Value); }
TcxEditEchoMode TcxCustomInnerTextEditHelper::GetEchoMode() { return FEdit->FEchoMode; }

void TcxCustomInnerTextEditHelper::SetEchoMode(TcxEditEchoMode Value) {
  if (FEdit->FEchoMode == Value) return;
  FEdit->FEchoMode = Value;
  // ES_PASSWORD and the password character are applied while a window is created. CreateParams and
  // CreateHandle read the mode from the editor's active properties and not from this field, so the
  // properties must hold the new mode by now.
  FEdit->RecreateInnerWindow();
}

Char TcxCustomInnerTextEditHelper::GetPasswordChar() { return FEdit->FPasswordChar; }

void TcxCustomInnerTextEditHelper::SetPasswordChar(Char Value) {
  if (FEdit->FPasswordChar == Value) return;
  FEdit->FPasswordChar = Value;
  // In the other echo modes the character has no effect on the window, so it is just stored.
  if (FEdit->FEchoMode == eemPassword) FEdit->RecreateInnerWindow();
}

int TcxCustomInnerTextEditHelper::GetFirstVisibleCharIndex() {
  if (!FEdit->HandleAllocated()) return 0;
  // Asks which character lies at the client's top left corner. The answer packs the character
  // index in the low word and the line index in the high word.
  return LOWORD(SendMessageW(FEdit->Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(0, 0)));
}

// Gives the second byte of a double-byte character, and does so just until the first of its two
// WM_CHAR messages has been handled; after that the answer is 0.
Char TcxCustomInnerTextEditHelper::GetImeLastChar() { return FEdit->FImeCharCount == 2 ? FEdit->FImeLastChar : 0; }
bool TcxCustomInnerTextEditHelper::GetInternalUpdating() { return FEdit->FInternalUpdating; }
void TcxCustomInnerTextEditHelper::SetInternalUpdating(bool Value) { FEdit->FInternalUpdating = Value; }

bool TcxCustomInnerTextEditHelper::GetIsInplace() {
  TcxCustomTextEdit* edit = FEdit->Container();
  return edit && edit->IsInplace();
}

TNotifyEvent TcxCustomInnerTextEditHelper::GetOnSelChange() { return FEdit->FOnSelChange; }
void TcxCustomInnerTextEditHelper::SetOnSelChange(const TNotifyEvent& Value) { FEdit->FOnSelChange = Value; }

// While an IME character arrives in pieces the stored selection is answered, as WM_IME_CHAR saved
// it or a setter changed it since. The window's own caret moves between the pieces.
int TcxCustomInnerTextEditHelper::GetSelStart() { return FEdit->FImeCharCount > 0 ? FSelStart : FEdit->SelStart(); }
int TcxCustomInnerTextEditHelper::GetSelLength() { return FEdit->FImeCharCount > 0 ? FSelLength : FEdit->SelLength(); }

// During an IME character the value is stored instead of applied. WM_CHAR puts it into the window
// after the last piece if the editor has a find selection by then.
void TcxCustomInnerTextEditHelper::SetSelStart(int Value) {
  if (!FEdit->HandleAllocated()) return;
  if (FEdit->FImeCharCount > 0)
    FSelStart = Value;
  else
    FEdit->SetSelStart(Value);
}

void TcxCustomInnerTextEditHelper::SetSelLength(int Value) {
  if (!FEdit->HandleAllocated()) return;
  if (FEdit->FImeCharCount > 0)
    FSelLength = Value;
  else
    FEdit->SetSelLength(Value);
}

IMPLEMENT_CLASS(TcxCustomInnerTextEditHelper, TcxInterfacedPersistent, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomInnerTextEdit
// ---------------------------------------------------------------------------

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  FHelper = Make<TcxCustomInnerTextEditHelper>(this);
  TControlStyle style = ControlStyle();
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetBorderStyle(bsNone);
  SetParentColor(true);
  SetParentFont(false);
  // SetBounds ignores calls while this flag is set, so it is cleared last, after the property
  // setters above have run.
  FIsCreating = false;
}

TcxCustomInnerTextEdit::~TcxCustomInnerTextEdit() {
  // The field is emptied before the helper is freed, so code that runs during the freeing finds
  // null and not a half-destroyed object.
  TcxCustomInnerTextEditHelper* helper = FHelper;
  FHelper = nullptr;
  TObject::Free(helper);
}

// Gives null when the owner is not a text editor, so the edit must also work alone; callers check
// the result unless an earlier test has proved it.
TcxCustomTextEdit* TcxCustomInnerTextEdit::Container() const { return dynamic_cast<TcxCustomTextEdit*>(Owner()); }

TAlignment TcxCustomInnerTextEdit::EffectiveWindowAlignment() {
  TcxCustomTextEdit* edit = Container();
  if (!edit) return taLeftJustify;
  const TAlignment alignment = edit->ActiveProperties()->Alignment()->Horz();
  // The designer shows the real alignment even when editing is to be left-aligned, since nothing
  // is typed there.
  if (!FUseLeftAlignmentOnEditing || ComponentState().Contains(csDesigning)) return alignment;
  return taLeftJustify;
}

// True when the window is to edit left-aligned but the text should appear right-aligned or
// centred. WndProc then paints the unfocused text through PaintAlignedText.
bool TcxCustomInnerTextEdit::PaintsAlignedTextItself() {
  TcxCustomTextEdit* edit = Container();
  return edit && FUseLeftAlignmentOnEditing && edit->ActiveProperties()->Alignment()->Horz() != taLeftJustify;
}

void TcxCustomInnerTextEdit::RecreateInnerWindow() {
  // Without a window there is nothing to do: the next one reads the current settings when it is
  // created.
  if (HandleAllocated()) RecreateWnd();
}

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // Indexed by TAlignment, whose order is left, right, centre; the entries must keep that order.
  static const DWORD alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  // The base class may have set alignment and border bits already. They are cleared first, because
  // right and centre bits left over would combine with the new one.
  Params.Style &= ~static_cast<DWORD>(ES_LEFT | ES_RIGHT | ES_CENTER | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
  Params.Style |= alignments[EffectiveWindowAlignment()] | ES_AUTOHSCROLL;
  TcxCustomTextEdit* edit = Container();
  if (edit && edit->ActiveProperties()->EchoMode() == eemPassword) Params.Style |= ES_PASSWORD;
  Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
}

void TcxCustomInnerTextEdit::CreateHandle() {
  TcxCustomTextEdit* edit = Container();
  if (edit) edit->ClearSavedChildControlRegions();
  TCustomEdit::CreateHandle();
  if (!edit || !HandleAllocated()) return;
  TcxCustomTextEditProperties* properties = edit->ActiveProperties();
  if (properties->EchoMode() != eemPassword) return;
  Char passwordChar = properties->PasswordChar();
  // A character of 0 leaves the system's own password sign in place, which is kept just for the
  // themed native look. A star is forced otherwise, and also when PaintAlignedText draws the
  // unfocused text, because that method draws stars and the sign would change with the focus.
  if (passwordChar == 0 &&
      (!cxAreThemesEnabled() || !edit->IsNativeStyleActive() ||
       (properties->Alignment()->Horz() != taLeftJustify && FUseLeftAlignmentOnEditing)))
    passwordChar = L'*';
  if (passwordChar != 0) SendMessageW(Handle(), EM_SETPASSWORDCHAR, passwordChar, 0);
}

// The window starts empty and takes its text through the edit's own default
// handling afterwards, as every later text does.
void TcxCustomInnerTextEdit::CreateWindowHandle(const TCreateParams& Params) {
  // Params is constant and its caption is still needed below, so the window is created from a copy
  // with an empty caption.
  TCreateParams params = Params;
  params.Caption = L"";
  TCustomEdit::CreateWindowHandle(params);
  if (!HandleAllocated() || !Params.Caption || !*Params.Caption) return;
  // The message below goes directly to the stock default handling and does not pass the WM_SETTEXT
  // filter in WndProc, so the marks are taken out here.
  const String text = cxTextEditWithoutStrayMarks(Params.Caption);
  TMessage message{};
  message.Msg = WM_SETTEXT;
  message.LParam = reinterpret_cast<LPARAM>(text.c_str());
  TCustomEdit::DefaultHandler(&message);
}

namespace {

// The first code points of the Unicode blocks below U+3000.
constexpr Char kTextEditBlockStarts[] = {
    0x0000, 0x0080, 0x0100, 0x0180, 0x0250, 0x02B0, 0x0300, 0x0370, 0x0400, 0x0500, 0x0530, 0x0590, 0x0600,
    0x0700, 0x0750, 0x0780, 0x07C0, 0x0800, 0x0840, 0x0860, 0x0870, 0x08A0, 0x0900, 0x0980, 0x0A00, 0x0A80,
    0x0B00, 0x0B80, 0x0C00, 0x0C80, 0x0D00, 0x0D80, 0x0E00, 0x0E80, 0x0F00, 0x1000, 0x10A0, 0x1100, 0x1200,
    0x1380, 0x13A0, 0x1400, 0x1680, 0x16A0, 0x1700, 0x1720, 0x1740, 0x1760, 0x1780, 0x1800, 0x18B0, 0x1900,
    0x1950, 0x1980, 0x19E0, 0x1A00, 0x1A20, 0x1AB0, 0x1B00, 0x1B80, 0x1BC0, 0x1C00, 0x1C50, 0x1C80, 0x1C90,
    0x1CC0, 0x1CD0, 0x1D00, 0x1D80, 0x1DC0, 0x1E00, 0x1F00, 0x2000, 0x2070, 0x20A0, 0x20D0, 0x2100, 0x2150,
    0x2190, 0x2200, 0x2300, 0x2400, 0x2440, 0x2460, 0x2500, 0x2580, 0x25A0, 0x2600, 0x2700, 0x27C0, 0x27F0,
    0x2800, 0x2900, 0x2980, 0x2A00, 0x2B00, 0x2C00, 0x2C60, 0x2C80, 0x2D00, 0x2D30, 0x2D80, 0x2DE0, 0x2E00,
    0x2E80, 0x2F00, 0x2FE0, 0x2FF0, 0x3000};

// The block of a character; the Arabic blocks count as one, the Vedic
// extensions go with Devanagari.
int TextEditBlockOf(Char C) {
  if ((C >= 0x0600 && C < 0x0700) || (C >= 0x0750 && C < 0x0780) || (C >= 0x0870 && C < 0x0900)) return 0x0600;
  if (C >= 0x1CD0 && C < 0x1D00) return 0x0900;
  // The table must stay in ascending order for this search. It finds the first start above C and
  // steps back one: for U+0EC8 that is 0x0F00, then 0x0E80. The first entry is 0, so there is an
  // entry to step back to, and characters from U+3000 up all give 0x3000.
  const Char* end = std::end(kTextEditBlockStarts);
  return *(std::upper_bound(std::begin(kTextEditBlockStarts), end, C) - 1);
}

// A mark that belongs to one script: it is drawn on a letter of its block.
// The generic combining marks (accents, symbols' marks) sit on anything.
bool TextEditIsScriptMark(Char C) {
  // Below U+0370 lie Latin and the generic accents, and from U+3000 up the table makes no
  // distinctions, so nothing there counts as a script mark.
  if (C < 0x0370 || C >= 0x3000) return false;
  const int block = TextEditBlockOf(C);
  // Marks of these four blocks are accepted on any character, like the accents at U+0300.
  if (block == 0x1AB0 || block == 0x1DC0 || block == 0x20D0 || block == 0x2DE0) return false;
  WORD type = 0;
  // If the system cannot classify the character it counts as no mark and stays in the text.
  return GetStringTypeW(CT_CTYPE3, &C, 1, &type) && (type & C3_NONSPACING);
}

// A mark sits on a letter of its script or on a mark already seated there. A
// digit or an unassigned code point of the block is no letter: a Lao tone
// mark after one faults the system edit as one after a Latin letter does.
bool TextEditIsStrayMark(const String& ABefore, Char AMark) {
  if (!TextEditIsScriptMark(AMark)) return false;
  // At the start of the text there is no letter to carry the mark.
  if (ABefore.empty()) return true;
  const Char base = ABefore.back();
  // For U+0EC8 after "a" the blocks are 0x0E80 and 0x0000, so the mark is stray.
  if (TextEditBlockOf(base) != TextEditBlockOf(AMark)) return true;
  WORD type = 0;
  // Here a failed classification works the other way: a base that is not known to be a letter or a
  // mark cannot carry one, so the mark is stray.
  return !GetStringTypeW(CT_CTYPE3, &base, 1, &type) || !(type & (C3_ALPHA | C3_NONSPACING | C3_VOWELMARK));
}

}  // namespace

// Copies the text without its stray marks. When given, APosition is an index into AText and comes
// back as the matching index in the result.
String cxTextEditWithoutStrayMarks(const String& AText, int* APosition) {
  String result;
  result.reserve(AText.size());
  int removedBefore = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const Char c = AText[i];
    // The test looks at the result so far and not at the source, so a mark that followed a dropped
    // one is judged by the last character kept.
    if (TextEditIsStrayMark(result, c)) {
      // Dropped units in front of the position pull it back. With "a", two stray marks and "b" and
      // a position of 3, two are counted, and the position becomes 1, just before "b".
      if (APosition && static_cast<int>(i) < *APosition) ++removedBefore;
      continue;
    }
    result += c;
  }
  if (APosition) *APosition -= removedBefore;
  return result;
}

// Selects directly in the stock edit. EM_SETSEL does not pass through WndProc this way, so
// OnSelChange does not fire for a selection that is just preparation for a deletion or a typed
// character.
void TcxCustomInnerTextEdit::CallDefaultSelection(int AStart, int AEnd) {
  TMessage message{};
  message.Msg = EM_SETSEL;
  message.WParam = static_cast<WPARAM>(AStart);
  message.LParam = static_cast<LPARAM>(AEnd);
  TCustomEdit::DefaultHandler(&message);
}

// A character typed: a stray mark is not taken, and one typed between a Lao
// letter and its marks takes the marks it would leave stray with it.
bool TcxCustomInnerTextEdit::GuardCharStrayMarks(TMessage& Message) {
  const Char c = static_cast<Char>(Message.WParam);
  // Codes below 32 are commands such as Backspace, which GuardDeletionStrayMarks handles. Password
  // text is left as typed.
  if (!HandleAllocated() || c < 32 || FEchoMode == eemPassword) return true;
  int start = SelStart(), end = start + SelLength();
  const int asked = end;
  String insert(1, c);
  // The result is not needed here: an emptied insert alone decides whether the character is
  // refused, even if the range has grown.
  GuardStrayMarks(start, end, insert);
  if (insert.empty()) {
    // A stray mark typed is not taken (nor does it take the selection out).
    Message.Result = 0;
    return false;
  }
  // With the caret at 1 between a letter and its mark, typing "x" moves end from 1 to 2. Selecting
  // 1 to 2 lets the stock edit replace the mark with "x" in one step.
  if (end != asked) CallDefaultSelection(start, end);
  return true;
}

// Backspace, Delete, cut and clear: the range they take out grows over the
// marks it would leave stray.
void TcxCustomInnerTextEdit::GuardDeletionStrayMarks(TMessage& Message) {
  // A read-only edit deletes nothing: its selection stays as the user left it.
  if (!HandleAllocated() || ReadOnly()) return;
  // Delete acts on its key-down message, while Backspace arrives as the character 8.
  const bool key = Message.Msg == WM_KEYDOWN && Message.WParam == VK_DELETE;
  const bool back = Message.Msg == WM_CHAR && Message.WParam == 8;
  if (!key && !back && Message.Msg != WM_CLEAR && Message.Msg != WM_CUT) return;
  int start = SelStart(), end = start + SelLength();
  // The system edit takes one code unit at the caret: next to a character of
  // two it would leave half of it in the text and the value, so the whole
  // character is taken.
  bool whole = false;
  if (start == end) {
    const String text = Text();
    const int size = static_cast<int>(text.size());
    if (key) {
      // With no selection Delete takes the unit after the caret. At the end of the text this
      // points past it, and GuardStrayMarks clamps it back.
      ++end;
      // Shift+Delete and Ctrl+Delete are the edit's own commands.
      if (GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && end < size &&
          IsHighSurrogate(text[static_cast<size_t>(start)]) && IsLowSurrogate(text[static_cast<size_t>(end)])) {
        ++end;
        whole = true;
      }
    } else if (back) {
      // Backspace takes the unit before the caret. At the start of the text this gives -1, which
      // the check below rejects and GuardStrayMarks clamps to 0. For "a" and a surrogate pair with
      // the caret at 3, start goes to 2 and then to 1, so 1 to 3 is taken.
      --start;
      if (start > 0 && start < size && IsLowSurrogate(text[static_cast<size_t>(start)]) &&
          IsHighSurrogate(text[static_cast<size_t>(start - 1)])) {
        --start;
        whole = true;
      }
    } else {
      // Cut and clear without a selection take nothing out.
      return;
    }
  }
  const int asked = end;
  String insert;
  GuardStrayMarks(start, end, insert);
  // If neither marks nor a surrogate pair widened the range, the message goes on with the user's
  // selection untouched.
  if (end == asked && !whole) return;
  // Backspace and Delete on a selection take out the selection.
  CallDefaultSelection(back && SelLength() == 0 ? start : SelStart(), end);
}

// Works out a replacement of AStart to AEnd by AInsert without changing the window. The range is
// clamped to the text, AInsert loses its stray marks, and AEnd grows over marks that would follow
// the wrong character. The result is false when a non-empty insert was emptied and no range is
// left to remove, so the caller has nothing to do.
bool TcxCustomInnerTextEdit::GuardStrayMarks(int& AStart, int& AEnd, String& AInsert) {
  const String text = HandleAllocated() ? String(Text()) : String();
  const int size = static_cast<int>(text.size());
  AStart = std::clamp(AStart, 0, size);
  AEnd = std::clamp(AEnd, AStart, size);
  // Cleaning gives the same start with and without the insert appended, so cutting off the length
  // of the cleaned prefix leaves exactly what survives of the insert.
  const String before = text.substr(0, static_cast<size_t>(AStart));
  // The inserted text's marks count with what stands before it.
  String inserted = cxTextEditWithoutStrayMarks(before + AInsert).substr(
      cxTextEditWithoutStrayMarks(before).size());
  // Each mark after the range is tested against the end of this string. For a letter with two
  // marks and the range 0 to 1 deleted, it is empty, both marks are stray, and AEnd goes from 1 to
  // 3.
  const String joined = before + inserted;
  while (AEnd < size && TextEditIsStrayMark(joined, text[static_cast<size_t>(AEnd)])) ++AEnd;
  const bool nothing = inserted.empty() && !AInsert.empty() && AEnd == AStart;
  AInsert = inserted;
  return !nothing;
}


void TcxCustomInnerTextEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // Margins belong to the window and not to the control, so every new window needs them set again.
  AdjustMargins();
}

void TcxCustomInnerTextEdit::AdjustMargins() {
  // Sets a left margin of 0 and a right margin of 1 pixel. PaintAlignedText reads them back from
  // the window, so both ways of drawing agree.
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 1));
}

void TcxCustomInnerTextEdit::MouseLeft(TControl*) {
  if (TcxCustomTextEdit* edit = Container()) edit->ShortRefreshContainer(true);
}

void TcxCustomInnerTextEdit::DragDrop(TObject* Source, int X, int Y) {
  // The position is relative to this edit; adding Left and Top moves it into the parent's
  // coordinates. With Left at 3, an X of 5 becomes 8. The mouse handlers below do the same.
  if (TcxCustomTextEdit* edit = Container())
    static_cast<TControl*>(edit)->DragDrop(Source, X + Left(), Y + Top());
}

void TcxCustomInnerTextEdit::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (TcxCustomTextEdit* edit = Container())
    static_cast<TControl*>(edit)->DragOver(Source, X + Left(), Y + Top(), State, Accept);
}

bool TcxCustomInnerTextEdit::ExecuteAction(TBasicAction* Action) {
  if (TCustomEdit::ExecuteAction(Action)) return true;
  TcxCustomTextEdit* edit = Container();
  // Actions that the stock edit does not handle get a second chance with the editor's data
  // binding.
  return edit && edit->DataBinding()->ExecuteAction(Action);
}

bool TcxCustomInnerTextEdit::UpdateAction(TBasicAction* Action) {
  if (TCustomEdit::UpdateAction(Action)) return true;
  TcxCustomTextEdit* edit = Container();
  return edit && edit->DataBinding()->UpdateAction(Action);
}

bool TcxCustomInnerTextEdit::CanFocus() {
  TcxCustomTextEdit* edit = Container();
  // The editor decides about focus for both; the inner window's own state counts just when it has
  // no editor.
  return edit ? edit->CanFocus() : TCustomEdit::CanFocus();
}

void TcxCustomInnerTextEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Bounds given during creation or under a lock are dropped and not remembered, so the caller
  // must set them again afterwards.
  if (FIsCreating || FLockBoundsCount != 0) return;
  TcxCustomTextEdit* edit = Container();
  // Moving the inner edit would make the editor realign its controls, which could move the edit
  // again, so aligning is locked for the move.
  if (edit) edit->LockAlignControls(true);
  TFinally unlock{[&] {
    if (edit) edit->LockAlignControls(false);
  }};
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TcxCustomInnerTextEdit::DefaultHandler(void* Message) {
  TcxCustomTextEdit* edit = Container();
  // The editor may consume the message here. Code in this class that must avoid that calls
  // TCustomEdit::DefaultHandler by its qualified name.
  if (edit && edit->InnerControlDefaultHandler(*static_cast<TMessage*>(Message))) return;
  TCustomEdit::DefaultHandler(Message);
}

void TcxCustomInnerTextEdit::Click() {
  // The click handler may free the edit, so the editor is looked up after the watch has been
  // asked.
  TObjectWatch guard(this);
  TCustomEdit::Click();
  if (guard.Alive())
    if (TcxCustomTextEdit* edit = Container()) edit->Click();
}

void TcxCustomInnerTextEdit::DblClick() {
  TObjectWatch guard(this);
  TCustomEdit::DblClick();
  if (guard.Alive())
    if (TcxCustomTextEdit* edit = Container()) edit->DblClick();
}

void TcxCustomInnerTextEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TCustomEdit::MouseDown(Button, Shift, X, Y);
  TcxCustomTextEdit* edit = guard.Alive() ? Container() : nullptr;
  if (!edit) return;
  // The editor needs a watch of its own: its handler may free it, and the flag must then not be
  // reset on a dead object.
  TObjectWatch editGuard(edit);
  edit->SetInnerControlMouseDown(true);
  TFinally reset{[&] {
    if (editGuard.Alive()) edit->SetInnerControlMouseDown(false);
  }};
  static_cast<TControl*>(edit)->MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerTextEdit::MouseMove(TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TCustomEdit::MouseMove(Shift, X, Y);
  if (guard.Alive())
    if (TcxCustomTextEdit* edit = Container()) static_cast<TControl*>(edit)->MouseMove(Shift, X + Left(), Y + Top());
}

void TcxCustomInnerTextEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TCustomEdit::MouseUp(Button, Shift, X, Y);
  if (guard.Alive())
    if (TcxCustomTextEdit* edit = Container())
      static_cast<TControl*>(edit)->MouseUp(Button, Shift, X + Left(), Y + Top());
}

// The editor sees every key first; a key it swallows never reaches the edit.
void TcxCustomInnerTextEdit::KeyDown(Word& Key, TShiftState Shift) {
  // WndProc reads this flag after the key has been handled; true means that the editor took the
  // key.
  FInternalUpdating = false;
  TObjectWatch guard(this);
  if (TcxCustomTextEdit* edit = Container()) {
    try {
      static_cast<TWinControl*>(edit)->KeyDown(Key, Shift);
    } catch (...) {
      // A handler that throws counts as having taken the key, so the flag is raised before the
      // exception travels on.
      if (guard.Alive()) FInternalUpdating = true;
      throw;
    }
    if (!guard.Alive()) return;
    if (Key == 0) FInternalUpdating = true;
  }
  // This comes after the editor's turn, so a shortcut that the editor swallowed does not reach the
  // clipboard.
  if (Key != 0 && SendsClipboardKeyAsMessage(Key, Shift)) Key = 0;
  if (Key != 0) TCustomEdit::KeyDown(Key, Shift);
}

// The system edit cuts, copies and pastes on Shift+Delete, Ctrl+Insert and
// Shift+Insert by itself, past the editor's checks (editing allowed, maximum
// length, whole characters, no copy of a password). They take the road of
// Ctrl+X, Ctrl+C and Ctrl+V instead: the clipboard messages.
bool TcxCustomInnerTextEdit::SendsClipboardKeyAsMessage(Word Key, TShiftState Shift) {
  // Mouse button states are masked out and the rest must match exactly, so Ctrl+Shift+Insert is
  // none of the three shortcuts.
  const TShiftState modifiers = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  UINT message = 0;
  if (Key == VK_INSERT && modifiers == TShiftState{ssShift})
    message = WM_PASTE;
  else if (Key == VK_INSERT && modifiers == TShiftState{ssCtrl})
    message = WM_COPY;
  else if (Key == VK_DELETE && modifiers == TShiftState{ssShift} && SelLength() > 0)
    message = WM_CUT;
  // On false the key continues on its normal way to the stock edit.
  if (message == 0 || !HandleAllocated()) return false;
  SendMessageW(Handle(), message, 0, 0);
  return true;
}

void TcxCustomInnerTextEdit::KeyPress(Char& Key) {
  FInternalUpdating = false;
  TObjectWatch guard(this);
  if (Key == VK_TAB) Key = 0;
  // A character outside the basic plane comes as two messages: when the
  // length limit leaves no room for both, neither goes in.
  if (IsHighSurrogate(Key)) {
    // A selection is replaced, so its length is free again. With a limit of 10, 9 units of text
    // and no selection, 9 + 2 = 11 is too long and both halves are dropped; with one unit selected
    // the sum is 10 and fits. A limit of 0 means none.
    FDropLowSurrogate = MaxLength() > 0 && GetTextLen() - SelLength() + 2 > MaxLength();
    if (FDropLowSurrogate) Key = 0;
  } else if (IsLowSurrogate(Key) && FDropLowSurrogate) {
    FDropLowSurrogate = false;
    Key = 0;
  }
  if (TcxCustomTextEdit* edit = Container()) {
    if (Key != 0) {
      try {
        static_cast<TWinControl*>(edit)->KeyPress(Key);
      } catch (...) {
        if (guard.Alive()) FInternalUpdating = true;
        throw;
      }
      if (!guard.Alive()) return;
      if (Key == 0) FInternalUpdating = true;
    }
    // The system edit beeps at Enter and Escape.
    if ((Key == VK_RETURN || Key == VK_ESCAPE) &&
        (edit->IsInplace() || edit->FIsPopupWindowJustClosed || (Key == VK_RETURN && !edit->BeepOnEnter()))) {
      Key = 0;
      // The flag spares one Enter or Escape after the popup has closed; the next press is judged
      // afresh.
      edit->FIsPopupWindowJustClosed = false;
    }
  }
  if (Key != 0) TCustomEdit::KeyPress(Key);
}

void TcxCustomInnerTextEdit::KeyUp(Word& Key, TShiftState Shift) {
  FInternalUpdating = false;
  TObjectWatch guard(this);
  if (Key == VK_TAB) Key = 0;
  if (TcxCustomTextEdit* edit = Container(); edit && Key != 0) {
    try {
      static_cast<TWinControl*>(edit)->KeyUp(Key, Shift);
    } catch (...) {
      if (guard.Alive()) FInternalUpdating = true;
      throw;
    }
    if (!guard.Alive()) return;
    if (Key == 0) FInternalUpdating = true;
  }
  if (Key != 0) TCustomEdit::KeyUp(Key, Shift);
}

void TcxCustomInnerTextEdit::PaintAlignedText(TMessage& Message) {
  PAINTSTRUCT ps{};
  // A device context in WParam belongs to the sender, so BeginPaint and EndPaint are used just
  // when there is none.
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  const bool ownDC = dc == nullptr;
  if (ownDC) {
    // The frame's paint inside BeginPaint may free the editor.
    TObjectWatch guard(this);
    dc = BeginPaint(Handle(), &ps);
    if (!dc || !guard.Alive()) return;
  }
  {
    TObjectPtr<TCanvas> canvas(Make<TCanvas>());
    canvas->SetHandle(dc);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    String text = Text();
    // One star is drawn for each code unit, so the width measured below is that of the hidden text
    // and not of the real one.
    if (FEchoMode == eemPassword) text.assign(text.size(), L'*');
    const LRESULT margins = SendMessageW(Handle(), EM_GETMARGINS, 0, 0);
    const int leftMargin = LOWORD(margins), rightMargin = HIWORD(margins);
    const int textWidth = canvas->TextWidth(text);
    const TRect client = ClientRect();
    // The container is not checked because WndProc calls this method just after
    // PaintsAlignedTextItself has found one.
    const TAlignment alignment = Container()->ActiveProperties()->Alignment()->Horz();
    // With a client width of 100, a text width of 40 and margins of 0 and 1, right alignment gives
    // 100 - 40 - 1 = 59 and centring gives (100 - 41) / 2 = 29.
    int x = leftMargin;
    if (alignment == taRightJustify)
      x = leftMargin + client.Width() - textWidth - rightMargin;
    else if (alignment == taCenter)
      x = leftMargin + (client.Width() - (rightMargin + leftMargin + textWidth)) / 2;
    canvas->TextRect(client, x, 0, text);
    // The canvas merely borrowed the device context. It is detached before the canvas goes, so
    // that EndPaint or the sender can still release it.
    canvas->SetHandle(nullptr);
  }
  if (ownDC) EndPaint(Handle(), &ps);
  Message.Result = 0;
}

void TcxCustomInnerTextEdit::WndProc(TMessage& Message) {
  TcxCustomTextEdit* edit = Container();
  if (edit && edit->InnerControlMenuHandler(Message)) return;
  TObjectWatch guard(this);
  // Read before dispatching: an edit that is being destroyed loses the focus too, and the editor
  // should not be told of that.
  const bool destroying = ComponentState().Contains(csDestroying);
  // This must run before the message is dispatched, because it works by widening the selection
  // that the stock edit is about to delete.
  GuardDeletionStrayMarks(Message);
  switch (Message.Msg) {
    case WM_PAINT:
      if (edit && edit->OnGlass() && cxIsDwmCompositionOn()) {
        cxPaintClientOnGlass(Handle());
        Message.Result = 0;
        return;
      }
      // A focused edit is drawn by the system, left-aligned, so that the caret and the text agree;
      // the aligned picture is for the unfocused state.
      if (edit && HandleAllocated() && PaintsAlignedTextItself() && !Focused()) {
        PaintAlignedText(Message);
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // With automatic dragging a press starts a drag of the whole editor and does not place the
      // caret.
      if (edit && edit->DragMode() == dmAutomatic && !edit->ComponentState().Contains(csDesigning)) {
        edit->BeginAutoDrag();
        return;
      }
      break;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
      TCustomEdit::WndProc(Message);
      // The system edit paints over the glass while it colours itself: redraw
      // the client on glass once, after the edit is done.
      if (guard.Alive() && edit && !FRepaintOnGlass && edit->OnGlass() && cxIsDwmCompositionOn()) {
        FRepaintOnGlass = true;
        PostMessageW(Handle(), kcxInnerTextEditRepaintOnGlass, 0, 0);
      }
      return;
    case kcxInnerTextEditRepaintOnGlass:
      if (FRepaintOnGlass) {
        cxRedrawClientOnGlass(Handle());
        // Lowered after the redraw, so a colour request that arrives during it does not post
        // another one.
        FRepaintOnGlass = false;
      }
      return;
    case WM_ERASEBKGND:
      // Reports the background as erased, which leaves filling it to the painting.
      Message.Result = 1;
      return;
    case WM_NCPAINT:
      Message.Result = 0;
      return;
    case WM_KEYDOWN: {
      // While the popup is open, keys meant for the lookup list go to the list's window. If that
      // has no handle yet, the key is handled here like any other.
      if (edit && edit->HasPopupWindow() && edit->LookupData() &&
          edit->ActiveProperties()->IsLookupListKey(static_cast<Word>(Message.WParam),
                                                    KeyDataToShiftState(static_cast<int>(Message.LParam)))) {
        if (TWinControl* list = edit->LookupData()->GetActiveControl(); list && list->HandleAllocated()) {
          SendMessageW(list->Handle(), WM_KEYDOWN, Message.WParam, Message.LParam);
          return;
        }
      }
      TcxCustomInnerTextEditPrevState state;
      cxSaveInnerEditState(FHelper, true, state);
      FInternalUpdating = false;
      TCustomEdit::WndProc(Message);
      if (!guard.Alive() || !edit) return;
      Word key = static_cast<Word>(Message.WParam);
      // The after-key event is for keys that did nothing: not taken by the editor, and neither
      // text nor selection changed. Right Arrow in the middle of the text moves the caret and does
      // not fire it; at the end of the text it does.
      if (key != 0 && !FInternalUpdating && !cxInnerEditStateChanged(FHelper, state)) {
        edit->FireAfterKeyDown(key, KeyDataToShiftState(static_cast<int>(Message.LParam)));
        Message.WParam = key;
      }
      return;
    }
    case WM_CHAR: {
      if (!GuardCharStrayMarks(Message)) return;
      // Taken after the guard, so a selection the guard widened belongs to the starting state and
      // is not itself seen as a change.
      TcxCustomInnerTextEditPrevState state;
      cxSaveInnerEditState(FHelper, true, state);
      FInternalUpdating = false;
      TCustomEdit::WndProc(Message);
      if (!guard.Alive() || !edit) return;
      if (FImeCharCount > 0) {
        // Each WM_CHAR uses up one piece of the IME character. At zero the getters turn to the
        // window again, and the stored selection is applied to it.
        --FImeCharCount;
        if (FImeCharCount == 0 && edit->FindSelection()) {
          SetSelStart(FHelper->FSelStart);
          SetSelLength(FHelper->FSelLength);
        }
      }
      edit->FLookupDataTextChangedLocked = false;
      // A typed character that changed something without the editor's own doing ends the find
      // selection.
      if (!FInternalUpdating && cxInnerEditStateChanged(FHelper, state)) edit->SetFindSelection(false);
      return;
    }
    case WM_IME_CHAR:
      // A window that is not Unicode gets a double-byte character as two WM_CHAR messages, so the
      // pieces are counted: 2 if the high byte is set, else 1.
      if (!IsWindowUnicode(Handle())) {
        if (HIBYTE(LOWORD(Message.WParam)) != 0) {
          FImeCharCount = 2;
          FImeLastChar = static_cast<Char>(LOBYTE(LOWORD(Message.WParam)));
        } else {
          FImeCharCount = 1;
        }
        FHelper->FSelStart = SelStart();
        FHelper->FSelLength = SelLength();
      }
      break;
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(Message);
      if (!guard.Alive() || !edit) return;
      Message.Result |= DLGC_WANTCHARS;
      // Tab is asked for just while Ctrl is up, so Ctrl+Tab stays with the dialog.
      if (edit->WantsTabKey() && GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
      if (edit->IsInplace() || edit->HasPopupWindow()) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_SETFOCUS:
      TCustomEdit::WndProc(Message);
      if (!guard.Alive() || !edit || destroying) return;
      // Focus that comes from the editor's own window has not left the editor, so it is not
      // reported as a change.
      if (edit->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == edit->Handle()) return;
      edit->FocusChanged();
      return;
    case WM_KILLFOCUS:
      TCustomEdit::WndProc(Message);
      if (guard.Alive() && edit && !destroying) edit->FocusChanged();
      return;
    case WM_CLEAR:
      if (ReadOnly() || !edit) return;
      {
        // The cleared text fires the editor's change handlers, which may free it.
        TcxObjectLinkScope editLink(edit);
        const bool keyboardAction = edit->KeyboardAction();
        // The editor sees this clearing as the user's action. The earlier value is restored and
        // not simply reset, since the message can arrive inside another keyboard action.
        edit->SetKeyboardAction(true);
        TFinally restore{[&] {
          if (editLink.Alive()) edit->SetKeyboardAction(keyboardAction);
        }};
        edit->ClearSelection();
      }
      return;
    case WM_COPY:
    case WM_CUT:
      // A password never leaves the edit, nor is it cut away into nowhere.
      if (FEchoMode == eemPassword) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_UNDO:
      TCustomEdit::WndProc(Message);
      if (guard.Alive() && edit) edit->HandleInnerUndo();
      return;
    case EM_REPLACESEL:
      // A focused editor may refuse the edit, and the text then stays as it is.
      if (edit && edit->Focused() && !edit->DoEditing()) return;
      if (edit && FOwnTextWrites == 0 && edit->TakeForeignInnerText(Message)) return;
      if (Message.LParam && HandleAllocated()) {
        int start = SelStart(), end = start + SelLength();
        String insert = reinterpret_cast<const Char*>(Message.LParam);
        const String asked = insert;
        if (!GuardStrayMarks(start, end, insert)) return;
        if (insert != asked || end != start + SelLength()) {
          CallDefaultSelection(start, end);
          // The message now points into a local string, so it must be dispatched before this block
          // ends; a break would leave the pointer dangling.
          Message.LParam = reinterpret_cast<LPARAM>(insert.c_str());
          TCustomEdit::WndProc(Message);
          return;
        }
      }
      break;
    case WM_SETTEXT:
      if (edit && FOwnTextWrites == 0 && edit->TakeForeignInnerText(Message)) return;
      if (Message.LParam) {
        const String text = cxTextEditWithoutStrayMarks(reinterpret_cast<const Char*>(Message.LParam));
        if (text != reinterpret_cast<const Char*>(Message.LParam)) {
          // The cleaned copy lives just in this block, so the message is dispatched here too.
          Message.LParam = reinterpret_cast<LPARAM>(text.c_str());
          TCustomEdit::WndProc(Message);
          return;
        }
      }
      break;
    case EM_SETSEL:
      TCustomEdit::WndProc(Message);
      // The event fires after the stock handling, so handlers read the new selection.
      if (guard.Alive()) cxInvokeNotifyEvent(this, FOnSelChange);
      return;
    case WM_IME_COMPOSITION:
      if (edit && !edit->DoEditing()) return;
      break;
    case WM_SETFONT:
    case WM_SIZE:
      TCustomEdit::WndProc(Message);
      // A new font or size can disturb the margins, so they are set again.
      if (guard.Alive()) AdjustMargins();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TCustomEdit::WndProc(Message);
      if (!guard.Alive()) return;
      TControl* control = reinterpret_cast<TControl*>(Message.LParam);
      // A null LParam means that the pointer entered or left this edit itself and not a control
      // inside it.
      if (!control) control = this;
      if (Message.Msg == CM_MOUSEENTER)
        MouseEntered(control);
      else
        MouseLeft(control);
      return;
    }
  }
  TCustomEdit::WndProc(Message);
}

BEGIN_CLASS(TcxCustomInnerTextEdit, TCustomEdit, (ConstructWith<TcxCustomInnerTextEdit, TComponent>))
END_CLASS
