#include "editors/core/cxMaskEditModes.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cwctype>

bool cxIsMaskEmpty(const String& AMask) {
  return std::all_of(AMask.begin(), AMask.end(), [](Char c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
  });
}

// ---------------------------------------------------------------------------
// The protocol
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxMaskEditCustomMode, TObject, nullptr)

TcxMaskEditCustomMode::TcxMaskEditCustomMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties)
    : FEdit(AEdit) {
  // Only a mode without editor (formatting for the properties) keeps them.
  if (!AEdit) FProperties = AProperties;
}

bool TcxMaskEditCustomMode::HasEdit() {
  return FEdit && FEdit->InnerTextEdit() && !FEdit->ComponentState().Contains(csDestroying);
}

bool TcxMaskEditCustomMode::HasWindow() {
  return HasEdit() && FEdit->InnerTextEdit()->GetControl()->HandleAllocated();
}

TcxCustomMaskEditProperties* TcxMaskEditCustomMode::ModeProperties() {
  return HasEdit() ? FEdit->ActiveProperties() : FProperties;
}

void TcxMaskEditCustomMode::BeepOnError() {
  if (TcxCustomMaskEditProperties* properties = ModeProperties())
    if (properties->BeepOnError()) cxEditBeep();
}

bool TcxMaskEditCustomMode::ShiftOn() { return FEdit && FEdit->ShiftOn(); }
void TcxMaskEditCustomMode::SetShiftOn(bool Value) {
  if (FEdit) FEdit->SetShiftOn(Value);
}

String TcxMaskEditCustomMode::EditText() {
  return HasEdit() ? VarToStr(FEdit->InnerTextEdit()->GetEditValue()) : String();
}

void TcxMaskEditCustomMode::SetEditText(const String& AText) {
  if (HasEdit()) FEdit->PutInnerText(AText);
}

int TcxMaskEditCustomMode::SelStart() { return HasEdit() ? FEdit->InnerTextEdit()->GetSelStart() : 0; }
int TcxMaskEditCustomMode::SelLength() { return HasEdit() ? FEdit->InnerTextEdit()->GetSelLength() : 0; }
int TcxMaskEditCustomMode::CaretPosition() { return HasWindow() ? FEdit->CursorPos() : SelStart(); }

void TcxMaskEditCustomMode::SetSelection(int AStart, int ALength) {
  if (HasEdit()) FEdit->SetInternalSelection(AStart, ALength);
}

void TcxMaskEditCustomMode::SendKeyDown(Word AKey) {
  if (HasWindow()) FEdit->SendOwnKeyDown(AKey);
}

void TcxMaskEditCustomMode::SendChar(Char AChar) {
  if (HasWindow()) FEdit->SendOwnChar(AChar);
}

void TcxMaskEditCustomMode::SynchronizeEditValue() {
  if (!HasEdit()) return;
  Variant value;
  if (FEdit->ModifiedAfterEnter())
    value = Variant(GetFormattedText(EditText(), true));
  else
    FEdit->ActiveProperties()->PrepareDisplayValue(FEdit->EditValue(), value, FEdit->Focused());
  FEdit->PutInnerText(VarToStr(value));
}

// ---------------------------------------------------------------------------
// Standard mode
// ---------------------------------------------------------------------------

namespace {
TcxMaskEditCustomMode* MaskModeMakeStandard(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties) {
  return Make<TcxMaskEditStandardMode>(AEdit, AProperties);
}
}  // namespace

IMPLEMENT_CLASS(TcxMaskEditStandardMode, TcxMaskEditCustomMode, nullptr)

TcxMaskEditStandardMode::TcxMaskEditStandardMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties)
    : TcxMaskEditCustomMode(AEdit, AProperties), FMask(Make<TcxStandardMask>()) {}

void TcxMaskEditStandardMode::Compile(const String& AMask) {
  FEditMask = AMask;
  if (cxIsMaskEmpty(AMask)) {
    // No mask: the previous one's positions must not keep shaping the value
    // text (the editor still derives it through the mode).
    FMask->Compile(String());
    return;
  }
  FMask->Compile(AMask);
  if (!HasEdit()) FNeedUpdateEditValue = true;
}

String TcxMaskEditStandardMode::GetFormattedText(const String& AText, bool AMatchForBlanksAndLiterals) {
  String text = AText;
  FMask->Format(text, true, AMatchForBlanksAndLiterals);
  return text;
}

String TcxMaskEditStandardMode::GetUpdatedText(const String& AText, bool AMatchForBlanksAndLiterals) {
  if (FMask->Count() == 0) return AText;
  String text = AText;
  FMask->Format(text, FCharCase == ecNormal, AMatchForBlanksAndLiterals);
  FMask->Format2(text);
  return text;
}

bool TcxMaskEditStandardMode::IsFullValidText(const String& AText) {
  if (FMask->IsFullValid(AText)) return true;
  TcxCustomMaskEditProperties* properties = ModeProperties();
  return properties && properties->IgnoreMaskBlank() && AText == GetFormattedText(String(), true);
}

void TcxMaskEditStandardMode::UpdateEditValue() {
  if (!FNeedUpdateEditValue) return;
  if (FEdit) FEdit->SetInternalEditValueForMode(Variant(GetEmptyString()));
  FNeedUpdateEditValue = false;
}

bool TcxMaskEditStandardMode::IsLiteralAt(int AIndex) const {
  return AIndex >= 0 && AIndex < FMask->Count() && dynamic_cast<TcxStandardMaskLiteralItem*>(FMask->Items(AIndex));
}

void TcxMaskEditStandardMode::PlaceCaret(int APosition) {
  const int length = static_cast<int>(EditText().size());
  APosition = std::clamp(APosition, 0, length);
  SetSelection(APosition, APosition < length ? 1 : 0);
}

void TcxMaskEditStandardMode::EnsureCaretSelection() {
  if (!HasWindow() || !FEdit->IsMasked() || SelLength() != 0) return;
  const int caret = SelStart();
  if (caret < static_cast<int>(EditText().size())) SetSelection(caret, 1);
}

void TcxMaskEditStandardMode::SetText(const String&) { EnsureCaretSelection(); }

void TcxMaskEditStandardMode::SynchronizeEditValue() {
  TcxMaskEditCustomMode::SynchronizeEditValue();
  EnsureCaretSelection();
}

void TcxMaskEditStandardMode::LMouseDown() { EnsureCaretSelection(); }

bool TcxMaskEditStandardMode::IsCursorBegin() {
  int first = 0;
  while (first < FMask->Count() && IsLiteralAt(first)) ++first;
  // A wider selection counts only when the caret is at its start (selected
  // leftwards): Left then merely collapses it and is no step out of the editor.
  return SelStart() <= first && (SelLength() <= 1 || IsCaretAtSelectionStart());
}

// The edit control reports a selection by its ends, not by the end the caret
// is at: the caret's place tells. With two or more characters selected, the
// caret stands left of the second one only at the start.
bool TcxMaskEditStandardMode::IsCaretAtSelectionStart() {
  if (!HasWindow()) return false;
  const HWND wnd = FEdit->InnerTextEdit()->GetControl()->Handle();
  POINT caret{};
  if (GetFocus() != wnd || !GetCaretPos(&caret)) return false;
  const LRESULT second = SendMessageW(wnd, EM_POSFROMCHAR, static_cast<WPARAM>(SelStart() + 1), 0);
  if (second == -1) return false;
  return caret.x < static_cast<short>(LOWORD(second));
}

bool TcxMaskEditStandardMode::IsCursorEnd() { return SelStart() >= static_cast<int>(EditText().size()); }

bool TcxMaskEditStandardMode::PressHome() {
  if (ShiftOn()) return true;
  PlaceCaret(0);
  if (IsLiteralAt(0)) PressRight();
  return false;
}

bool TcxMaskEditStandardMode::PressEnd() {
  if (ShiftOn()) return true;
  PlaceCaret(static_cast<int>(EditText().size()));
  return false;
}

bool TcxMaskEditStandardMode::PressLeft() {
  const int start = SelStart(), length = SelLength();
  const int textLength = static_cast<int>(EditText().size());
  if (ShiftOn()) {
    if (length == 1) {
      // From the right end of the caret cell the held Shift extends
      // leftwards: one Left here takes in the cell, the key itself the
      // character before it. (A second one here would select three.)
      SetSelection(start + 1, 0);
      SendKeyDown(VK_LEFT);
    }
    return true;
  }
  if (length >= 2) {
    int position = start;
    while (position < start + length && IsLiteralAt(position)) ++position;
    if (position < start + length)
      PlaceCaret(position);
    else
      PlaceCaret(start + length >= textLength ? textLength : start);
    return false;
  }
  int literals = 0;
  while (start - 1 - literals >= 0 && IsLiteralAt(start - 1 - literals)) ++literals;
  if (start - literals > 0)
    PlaceCaret(start - literals - 1);
  else
    PlaceCaret(start);
  return false;
}

bool TcxMaskEditStandardMode::PressRight() {
  const int start = SelStart(), length = SelLength();
  const int textLength = static_cast<int>(EditText().size());
  if (ShiftOn()) {
    if (length == 1) SetSelection(start, 0);
    return true;
  }
  if (length < 2) {
    int literals = 0;
    while (start + 1 + literals < textLength && IsLiteralAt(start + 1 + literals)) ++literals;
    const int position = start + literals + 1;
    PlaceCaret(position <= textLength ? position : start);
    return false;
  }
  if (start + length >= textLength) {
    PlaceCaret(textLength);
    return false;
  }
  int position = start + length - 1;
  while (position > start && IsLiteralAt(position)) --position;
  PlaceCaret(IsLiteralAt(position) ? start + length - 1 : position);
  return false;
}

namespace {
// Whether positions AIndex and AIndex + 1 hold the two halves of one character.
bool MaskModeIsPairAt(const String& AText, int AIndex) {
  return AIndex >= 0 && AIndex + 1 < static_cast<int>(AText.size()) &&
         IsHighSurrogate(AText[static_cast<size_t>(AIndex)]) &&
         IsLowSurrogate(AText[static_cast<size_t>(AIndex + 1)]);
}
}  // namespace

// Blanks the editable position AIndex of AText; False when it keeps what it holds.
bool TcxMaskEditStandardMode::BlankAt(String& AText, int AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int>(AText.size()) || AIndex >= FMask->Count() || IsLiteralAt(AIndex))
    return false;
  const Char blank = GetBlankCharAt(AIndex + 1);
  if (blank == 0 || AText[static_cast<size_t>(AIndex)] == blank) return false;
  AText[static_cast<size_t>(AIndex)] = blank;
  return true;
}

bool TcxMaskEditStandardMode::PressDelete() {
  const int start = SelStart(), length = SelLength();
  String text = EditText();
  bool changed = false;
  int from = start, to = std::min(start + length, static_cast<int>(text.size()));
  // A character of two code units goes whole: half of it left behind is no
  // character, and the value would keep it.
  if (from < to) {
    if (MaskModeIsPairAt(text, from - 1)) --from;
    if (MaskModeIsPairAt(text, to - 1)) ++to;
  }
  for (int i = from; i < to; ++i) changed = BlankAt(text, i) || changed;
  if (changed) SetEditText(text);
  PlaceCaret(start);
  return false;
}

bool TcxMaskEditStandardMode::PressBackSpace() {
  if (SelLength() <= 1) PressLeft();
  PressDelete();
  return false;
}

bool TcxMaskEditStandardMode::PressSymbol(Char& ASymbol) {
  String text = EditText();
  const int caret = SelStart();
  if (text.empty() || caret >= static_cast<int>(text.size()) || caret >= FMask->Count()) return false;
  if (IsLiteralAt(caret)) {
    SetShiftOn(false);
    if (SelLength() >= 2) PressDelete();
    PressRight();
    if (SelStart() != caret) return PressSymbol(ASymbol);
    return false;
  }
  Char symbol = ASymbol;
  if (!FMask->Items(caret)->Check(symbol)) return false;
  // A character of two code units comes as its two halves, one after the
  // other, and takes two neighbouring positions: the first half only where
  // the second one has its place right after it, the second only right after
  // the first. Half of one alone is no character, and the value would keep it.
  const bool high = IsHighSurrogate(symbol), low = IsLowSurrogate(symbol);
  if (high) {
    Char second = 0xDC00;
    if (caret + 1 >= static_cast<int>(text.size()) || caret + 1 >= FMask->Count() || IsLiteralAt(caret + 1) ||
        !FMask->Items(caret + 1)->Check(second))
      return false;
  }
  if (low && (caret == 0 || !IsHighSurrogate(text[static_cast<size_t>(caret - 1)]))) return false;
  if (FEdit && !FEdit->IsSymbolAllowedAt(symbol, caret + 1)) return false;
  if (symbol == 0) {
    BeepOnError();
    return false;
  }
  if (SelLength() >= 2) {
    PressDelete();
    text = EditText();
  }
  // What is typed over half of a character takes its other half too (the
  // second half just typed keeps the first one before it).
  if (!low && MaskModeIsPairAt(text, caret - 1)) BlankAt(text, caret - 1);
  if (MaskModeIsPairAt(text, caret) && !high) BlankAt(text, caret + 1);
  text[static_cast<size_t>(caret)] = symbol;
  SetEditText(text);
  PlaceCaret(caret);
  SetShiftOn(false);
  PressRight();
  return false;
}

void TcxMaskEditStandardMode::PrePasteFromClipboard() {
  FSelStart = SelStart();
  SetSelection(FSelStart, FClipboardTextLength);
}

void TcxMaskEditStandardMode::AfterPasteFromClipboard() {
  const int last = std::max(0, static_cast<int>(EditText().size()) - 1);
  const int position = std::clamp(FSelStart + FClipboardTextLength, 0, last);
  PlaceCaret(position);
  if (IsLiteralAt(position)) {
    SetShiftOn(false);
    PressRight();
  }
}

// ---------------------------------------------------------------------------
// Regular-expression mode
// ---------------------------------------------------------------------------
//
// Before every key head and tail are checked against the inner edit: while
// they still are its text on both sides of the caret and nothing else moved
// the caret or used the automaton, the automaton stands where the head ends
// and the key goes on from there; otherwise both are taken afresh, so that
// they, the automaton and the shown text cannot drift apart.

namespace {
TcxMaskEditCustomMode* MaskModeMakeRegExpr(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties) {
  return Make<TcxMaskEditRegExprMode>(AEdit, AProperties);
}
TcxMaskEditCustomMode* MaskModeMakeRegExprEx(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties) {
  return Make<TcxMaskEditRegExprExMode>(AEdit, AProperties);
}

// Compiles AMask into ARegExpr; expression errors become one mask error.
void MaskModeCompileRegExpr(TcxRegExpr* ARegExpr, const String& AMask) {
  TStringStream stream(AMask, seUTF8);
  try {
    ARegExpr->Compile(&stream);
  } catch (const EcxRegExprError& e) {
    String message = cxLookUpResourceString(&scxMaskEditRegExprError);
    if (const TcxRegExprErrors* errors = e.Errors())
      for (int i = 0; i < errors->Count(); ++i) message += L"\r\n" + (*errors)[i].FullMessage();
    throw EcxMaskEditError(message);
  }
}
}  // namespace

IMPLEMENT_CLASS(TcxMaskEditRegExprMode, TcxMaskEditCustomMode, nullptr)

TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties)
    : TcxMaskEditCustomMode(AEdit, AProperties), FRegExpr(Make<TcxRegExpr>()) {
  if (AProperties) FRegExpr->SetCaseInsensitive(AProperties->CaseInsensitive());
}

void TcxMaskEditRegExprMode::SetRegExprCaseInsensitive() {
  FMouseAction = true;
  if (TcxCustomMaskEditProperties* properties = ModeProperties())
    FRegExpr->SetCaseInsensitive(properties->CaseInsensitive());
}

void TcxMaskEditRegExprMode::Compile(const String& AMask) {
  FEditMask = AMask;
  FMouseAction = true;
  FScratch.reset();
  if (cxIsMaskEmpty(AMask)) {
    // No mask: the previous one's expression must not go on answering (the
    // empty text of an extended mode would compile the empty mask anew).
    TObjectPtr<TcxRegExpr> empty(Make<TcxRegExpr>());
    empty->SetCaseInsensitive(FRegExpr->CaseInsensitive());
    empty->OnSymbolUpdate = FRegExpr->OnSymbolUpdate;
    empty->OnSymbolDelete = FRegExpr->OnSymbolDelete;
    FRegExpr = std::move(empty);
    return;
  }
  MaskModeCompileRegExpr(FRegExpr.get(), AMask);
}

TcxRegExpr* TcxMaskEditRegExprMode::Scratch() {
  if (!FScratch) {
    TObjectPtr<TcxRegExpr> scratch(Make<TcxRegExpr>());
    MaskModeCompileRegExpr(scratch.get(), FEditMask);
    FScratch = std::move(scratch);
  }
  FScratch->OnSymbolUpdate = nullptr;
  FScratch->SetUpdateOn(false);
  FScratch->SetCaseInsensitive(FRegExpr->CaseInsensitive());
  FScratch->Reset();
  return FScratch.get();
}

String TcxMaskEditRegExprMode::Feed(const String& AText) {
  String accepted;
  for (size_t i = 0; i < AText.size(); ++i) {
    Char token = AText[i];
    if (!FRegExpr->Next(token)) continue;
    if (MaskModeIsPairAt(AText, static_cast<int>(i))) {
      // A character of two code units goes in whole or not at all: its
      // first half alone would be a broken character.
      Char second = AText[++i];
      if (!FRegExpr->Next(second)) {
        FRegExpr->Prev();
        continue;
      }
      accepted += token;
      token = second;
    }
    accepted += token;
  }
  return accepted;
}

String TcxMaskEditRegExprMode::GetFormattedText(const String& AText, bool) {
  if (!FRegExpr->IsCompiled()) return String();
  // The automaton no longer stands where the head ends.
  FMouseAction = true;
  FRegExpr->Reset();
  return Feed(AText);
}

bool TcxMaskEditRegExprMode::IsFullValidText(const String& AText) {
  if (AText.empty()) return true;
  if (!FRegExpr->IsCompiled()) return false;
  TcxRegExpr* check = Scratch();
  for (Char c : AText) {
    Char token = c;
    if (!check->Next(token)) return false;
  }
  TcxCustomMaskEditProperties* properties = ModeProperties();
  return (properties && properties->IgnoreMaskBlank()) || check->IsFinal();
}

void TcxMaskEditRegExprMode::Resynchronize() {
  FPendingHigh = 0;
  if (!FRegExpr->IsCompiled()) return;
  const String text = EditText();
  const int start = std::min(SelStart(), static_cast<int>(text.size()));
  const bool inStep = !FMouseAction && FSelect.empty() && static_cast<int>(FHead.size()) == start &&
                      FHead.size() + FTail.size() == text.size() && text.compare(0, FHead.size(), FHead) == 0 &&
                      text.compare(FHead.size(), String::npos, FTail) == 0;
  FMouseAction = false;
  if (inStep) return;
  FRegExpr->Reset();
  FHead = Feed(text.substr(0, static_cast<size_t>(start)));
  FSelect.clear();
  FTail = text.substr(static_cast<size_t>(start));
}

// True when what follows the caret still fits behind the head: the inner
// edit may then apply the key itself. Otherwise the tail goes and the head
// alone is written.
bool TcxMaskEditRegExprMode::KeepTailOrDropIt() {
  if (TailFits()) return true;
  FTail.clear();
  ApplyText(FHead, static_cast<int>(FHead.size()));
  return false;
}

bool TcxMaskEditRegExprMode::TailFits() {
  int accepted = 0;
  bool fits = true;
  for (Char c : FTail) {
    Char token = c;
    if (!FRegExpr->Next(token)) {
      fits = false;
      break;
    }
    ++accepted;
  }
  while (accepted-- > 0) FRegExpr->Prev();
  return fits;
}

void TcxMaskEditRegExprMode::ApplyText(const String& AText, int ACaret) {
  SetEditText(AText);
  SetSelection(ACaret, 0);
}

// The head is fed up to the selection's start (Resynchronize), never to its
// end: a selection always begins the tail, and goes back there. (Fed up to a
// caret at the selection's end, the head would hold the selection and the
// automaton would have to step back over it; the text comes out the same.)
void TcxMaskEditRegExprMode::CutSelection() {
  const int length = SelLength();
  if (length <= 0) return;
  FSelect = FTail.substr(0, static_cast<size_t>(length));
  FTail.erase(0, static_cast<size_t>(length));
}

void TcxMaskEditRegExprMode::RestoreSelection() {
  if (FSelect.empty()) return;
  FTail = FSelect + FTail;
  FSelect.clear();
}

std::optional<bool> TcxMaskEditRegExprMode::StartSymbolKey(Char ASymbol, Char& AHigh) {
  // Taken before the bringing in line, which forgets it.
  AHigh = FPendingHigh;
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  if (IsHighSurrogate(ASymbol)) {
    FPendingHigh = ASymbol;
    return false;
  }
  if (IsLowSurrogate(ASymbol) && AHigh == 0) {
    BeepOnError();
    return false;
  }
  return std::nullopt;
}

bool TcxMaskEditRegExprMode::PressSymbol(Char& ASymbol) {
  // A mask may spell a character of two code units out: it is taken or
  // refused as the pair, half of one alone being no character.
  Char high = 0;
  if (const std::optional<bool> answer = StartSymbolKey(ASymbol, high)) return *answer;
  const bool low = IsLowSurrogate(ASymbol);
  CutSelection();
  Char first = high, symbol = ASymbol;
  bool accepted = true;
  if (low) {
    accepted = FRegExpr->Next(first);
    if (accepted && !FRegExpr->Next(symbol)) {
      FRegExpr->Prev();
      accepted = false;
    }
  } else {
    accepted = FRegExpr->Next(symbol);
  }
  if (!accepted) {
    RestoreSelection();
    BeepOnError();
    return false;
  }
  FSelect.clear();
  if (!low) {
    ASymbol = symbol;
    FHead += symbol;
    return KeepTailOrDropIt();
  }
  // The inner edit would put in one code unit: the pair is written here.
  FHead += first;
  FHead += symbol;
  if (KeepTailOrDropIt()) ApplyText(FHead + FTail, static_cast<int>(FHead.size()));
  return false;
}

// Backspace and Delete on a selection: it goes, and so does the tail when it
// no longer fits behind the head.
bool TcxMaskEditRegExprMode::DeleteSelection() {
  CutSelection();
  FSelect.clear();
  return KeepTailOrDropIt();
}

// A caret put between the halves of a character of two code units (a click,
// a selection from code) takes the whole character as the selection: the key
// then removes it whole, not half of it.
void TcxMaskEditRegExprMode::SelectSplitPair() {
  if (SelLength() != 0) return;
  const int caret = SelStart();
  if (MaskModeIsPairAt(EditText(), caret - 1)) SetSelection(caret - 1, 2);
}

bool TcxMaskEditRegExprMode::PressBackSpace() {
  SelectSplitPair();
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  if (SelLength() > 0) return DeleteSelection();
  if (FHead.empty()) return false;
  // A character of two code units goes whole, where the inner edit would
  // take one of them.
  const bool pair = MaskModeIsPairAt(FHead, static_cast<int>(FHead.size()) - 2);
  for (int i = pair ? 2 : 1; i > 0; --i) {
    FRegExpr->Prev();
    FHead.pop_back();
  }
  if (!pair) return KeepTailOrDropIt();
  if (KeepTailOrDropIt()) ApplyText(FHead + FTail, static_cast<int>(FHead.size()));
  return false;
}

bool TcxMaskEditRegExprMode::PressDelete() {
  SelectSplitPair();
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  if (SelLength() > 0) return DeleteSelection();
  if (FTail.empty()) return false;
  const bool pair = MaskModeIsPairAt(FTail, 0);
  FTail.erase(0, pair ? 2 : 1);
  if (!pair) return KeepTailOrDropIt();
  if (KeepTailOrDropIt()) ApplyText(FHead + FTail, static_cast<int>(FHead.size()));
  return false;
}

bool TcxMaskEditRegExprMode::PressHome() {
  Resynchronize();
  return true;
}

bool TcxMaskEditRegExprMode::PressEnd() {
  GotoEnd();
  return true;
}

void TcxMaskEditRegExprMode::GotoEnd() {
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return;
  // The tail fed case-corrected; the text already fits, so nothing is lost.
  const String corrected = Feed(FTail);
  if (corrected.size() == FTail.size() && corrected != FTail && HasEdit()) {
    const int start = SelStart(), length = SelLength();
    SetEditText(FHead + corrected);
    SetSelection(start, length);
  }
  FHead += corrected;
  FTail.clear();
}

// The system edit moves the caret by one code unit: over a character of two
// it would stop between the halves, and the next Backspace, Delete or typed
// character would leave half of it in the text and the value. The caret
// passes the whole character here instead. With Shift the same holds for
// the selection's moving end (typing over the selection would break the
// character); its other end, the anchor, stays where it is.
bool TcxMaskEditRegExprMode::StepOverPair(int ADirection) {
  const bool shift = ShiftOn();
  const int start = SelStart(), length = SelLength();
  if (!shift && length != 0) return false;
  const String text = EditText();
  // The edit control reports a selection by its ends: the caret tells which
  // of them moves.
  const int caret = length > 0 ? CaretPosition() : start;
  if (!MaskModeIsPairAt(text, ADirection < 0 ? caret - 2 : caret)) return false;
  const int moved = caret + 2 * ADirection;
  const int anchor = !shift ? moved : caret == start ? start + length : start;
  // A negative length selects from the anchor back to the caret, which the
  // edit control then keeps at the selection's start.
  SetSelection(anchor, moved - anchor);
  // Head and tail no longer end at the caret: the next key takes them afresh.
  FMouseAction = true;
  return true;
}

bool TcxMaskEditRegExprMode::PressLeft() {
  Resynchronize();
  return !StepOverPair(-1);
}

bool TcxMaskEditRegExprMode::PressRight() {
  Resynchronize();
  return !StepOverPair(1);
}

void TcxMaskEditRegExprMode::SetText(const String& AText) {
  if (!FRegExpr->IsCompiled()) return;
  // The editor shows the text only after this: the next key looks again.
  FMouseAction = true;
  FRegExpr->Reset();
  if (FClipboardTextLength >= 1 && !AText.empty()) {
    const size_t count = std::min(AText.size(), static_cast<size_t>(std::max(0, SelStart()) + FClipboardTextLength));
    FHead = Feed(AText.substr(0, count));
    FTail = AText.substr(count);
    FClipboardTextLength = 0;
  } else {
    FHead.clear();
    FTail = AText;
  }
}

void TcxMaskEditRegExprMode::SynchronizeEditValue() {
  TcxMaskEditCustomMode::SynchronizeEditValue();
  if (!FRegExpr->IsCompiled()) return;
  const String text = EditText();
  SetSelection(static_cast<int>(text.size()), 0);
  FRegExpr->Reset();
  FHead = FRegExpr->NextEx(text);
  FTail.clear();
}

// ---------------------------------------------------------------------------
// Extended regular-expression mode
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxMaskEditRegExprExMode, TcxMaskEditRegExprMode, nullptr)

TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties)
    : TcxMaskEditRegExprMode(AEdit, AProperties) {
  FRegExpr->OnSymbolUpdate = TcxSymbolUpdateEvent::Bind<&TcxMaskEditRegExprExMode::SymbolUpdate>(this);
  FRegExpr->OnSymbolDelete = TcxSymbolDeleteEvent::Bind<&TcxMaskEditRegExprExMode::SymbolDelete>(this);
}

void TcxMaskEditRegExprExMode::Compile(const String& AMask) {
  FUpdate.clear();
  FLeadingLiterals.clear();
  FRegExpr->SetUpdateOn(false);
  TcxMaskEditRegExprMode::Compile(AMask);
  if (!FRegExpr->IsCompiled() || cxIsMaskEmpty(AMask)) return;
  if (!HasEdit()) FNeedUpdateEditValue = true;
  FRegExpr->Reset();
  FRegExpr->SetUpdateOn(true);
  // What every text starts with, learnt once: the keys ask for it each time.
  FLeadingLiterals = FUpdate;
}

String TcxMaskEditRegExprExMode::GetEmptyString() {
  if (!FRegExpr->IsCompiled()) return String();
  TcxRegExpr* empty = Scratch();
  FInternalUpdate.clear();
  empty->OnSymbolUpdate = TcxSymbolUpdateEvent::Bind<&TcxMaskEditRegExprExMode::InternalSymbolUpdate>(this);
  empty->SetUpdateOn(true);
  return FInternalUpdate;
}

String TcxMaskEditRegExprExMode::LeadingLiterals() { return FRegExpr->IsCompiled() ? FLeadingLiterals : String(); }

void TcxMaskEditRegExprExMode::UpdateEditValue() {
  if (!FNeedUpdateEditValue) return;
  if (FEdit) FEdit->SetInternalEditValueForMode(Variant(GetEmptyString()));
  FNeedUpdateEditValue = false;
}

String TcxMaskEditRegExprExMode::Layout(const String& AText, std::vector<bool>& AForced, int& ALength,
                                        bool ASkipRejected) {
  AForced.clear();
  ALength = 0;
  if (!FRegExpr->IsCompiled()) return String();
  FRegExpr->SetUpdateOn(false);
  FRegExpr->Reset();
  FUpdate.clear();
  FRegExpr->SetUpdateOn(true);
  String result = FUpdate;
  AForced.assign(result.size(), true);
  // result[matched, pending) are forced literals the text has not passed yet.
  size_t pending = result.size();
  size_t matched = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const Char c = AText[i];
    if (matched < pending) {
      // Forced literals stand here: the text may repeat them, or go on
      // after them without.
      if (c == result[matched] || (FRegExpr->CaseInsensitive() && std::towupper(c) == std::towupper(result[matched]))) {
        ++matched;
        ++ALength;
        continue;
      }
      matched = pending;
    }
    Char token = c;
    FUpdate.clear();
    // A character of two code units goes in whole or not at all: its first
    // half alone would be a broken character. Fed with updates off, the
    // second half is not taken for a literal the first one forced (a mask
    // may spell the character out); the literals forced after the pair
    // come when updates are switched on again.
    const bool pair = MaskModeIsPairAt(AText, static_cast<int>(i));
    if (pair) FRegExpr->SetUpdateOn(false);
    bool accepted = FRegExpr->Next(token);
    String unit(1, token);
    if (pair) {
      Char second = AText[++i];
      if (accepted && !FRegExpr->Next(second)) {
        FRegExpr->Prev();
        accepted = false;
      }
      unit += second;
      FRegExpr->SetUpdateOn(true);
      if (!accepted) FUpdate.clear();
    }
    if (!accepted) {
      if (ASkipRejected) continue;
      break;
    }
    result += unit;
    AForced.insert(AForced.end(), unit.size(), false);
    result += FUpdate;
    AForced.insert(AForced.end(), FUpdate.size(), true);
    matched = result.size() - FUpdate.size();
    pending = result.size();
    ALength += static_cast<int>(unit.size());
  }
  return result;
}

// The forced literals are laid in where the text leaves them out (a value
// stored or pasted without them): fed plainly, every character after the
// first missing literal would be refused and lost.
String TcxMaskEditRegExprExMode::GetFormattedText(const String& AText, bool) {
  if (!FRegExpr->IsCompiled()) return String();
  std::vector<bool> forced;
  int taken = 0;
  return Layout(AText, forced, taken, true);
}

bool TcxMaskEditRegExprExMode::IsFullValidText(const String& AText) {
  if (AText == LeadingLiterals()) return true;
  FRegExpr->SetUpdateOn(false);
  const bool result = TcxMaskEditRegExprMode::IsFullValidText(AText);
  FRegExpr->SetUpdateOn(true);
  return result;
}

bool TcxMaskEditRegExprExMode::IsOwnLayout(const String& AText, std::vector<bool>& AForced) {
  int taken = 0;
  return Layout(AText, AForced, taken) == AText;
}

// The extended mode keeps no head or tail between keys: each key lays the
// shown text out again (ReplaceRange), so only the caret and the selection
// are brought in line here.
void TcxMaskEditRegExprExMode::Resynchronize() {
  FMouseAction = false;
  FPendingHigh = 0;
  if (!FRegExpr->IsCompiled() || !HasWindow()) return;
  const String text = EditText();
  const int size = static_cast<int>(text.size());
  std::vector<bool> forced;
  const bool own = IsOwnLayout(text, forced);
  const int start = std::min(SelStart(), size);
  const int length = std::min(SelLength(), size - start);
  const int leading = static_cast<int>(LeadingLiterals().size());
  // A selection that ends inside a character's forced literals takes them in.
  if (own && length > 0) {
    int end = start + length;
    while (end > leading && end < size && forced[static_cast<size_t>(end)]) ++end;
    if (end != start + length) SetSelection(start, end - start);
  }
  // The caret never stands between a character and the literals it forced.
  if (own && length == 0) {
    int position = start;
    while (position > leading && position < size && forced[static_cast<size_t>(position)]) ++position;
    if (position != start) SetSelection(position, 0);
  }
}

// Puts AInsert in place of [AStart, AEnd) and lays the text out again: the
// head with its new literals, then the rest while it still fits. The range
// is one of the shown text, whatever put that text there.
void TcxMaskEditRegExprExMode::ReplaceRange(int AStart, int AEnd, const String& AInsert, bool ABeepOnReject) {
  const String text = EditText();
  const int size = static_cast<int>(text.size());
  AStart = std::clamp(AStart, 0, size);
  AEnd = std::clamp(AEnd, AStart, size);
  const String head = text.substr(0, static_cast<size_t>(AStart)) + AInsert;
  const String tail = text.substr(static_cast<size_t>(AEnd));
  std::vector<bool> forced;
  int taken = 0;
  const String laidHead = Layout(head, forced, taken);
  if (taken < static_cast<int>(head.size())) {
    if (ABeepOnReject) BeepOnError();
    return;
  }
  const int caret = static_cast<int>(laidHead.size());
  int takenAll = 0;
  String laid = Layout(head + tail, forced, takenAll);
  if (takenAll < static_cast<int>(head.size() + tail.size())) laid = laidHead;  // the rest no longer fits
  if (laid != text) SetEditText(laid);
  SetSelection(caret, 0);
}

// Feeds the text before APosition as the expression lays it out and steps
// back over its last character: FDeleteNumber counts the forced literals the
// step took back with it. False when nothing but forced leading literals
// stood there.
bool TcxMaskEditRegExprExMode::StepBack(const String& AText, int APosition) {
  std::vector<bool> forced;
  int taken = 0;
  Layout(AText.substr(0, static_cast<size_t>(std::clamp(APosition, 0, static_cast<int>(AText.size())))), forced,
         taken);
  FDeleteNumber = 0;
  return FRegExpr->Prev();
}

bool TcxMaskEditRegExprExMode::PressSymbol(Char& ASymbol) {
  // A character of two code units goes in whole or not at all.
  Char high = 0;
  if (const std::optional<bool> answer = StartSymbolKey(ASymbol, high)) return *answer;
  const bool low = IsLowSurrogate(ASymbol);
  const int leading = static_cast<int>(LeadingLiterals().size());
  int start = SelStart();
  int end = start + SelLength();
  // The literals every text starts with stay in front of what is typed, also
  // when the caret stands before them.
  if (start < leading) {
    start = leading;
    end = std::max(end, leading);
  }
  ReplaceRange(start, end, low ? String{high, ASymbol} : String(1, ASymbol), true);
  return false;
}

bool TcxMaskEditRegExprExMode::PressBackSpace() {
  SelectSplitPair();
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  const String text = EditText();
  const int size = static_cast<int>(text.size());
  const int leading = static_cast<int>(LeadingLiterals().size());
  const int start = std::min(SelStart(), size), length = std::min(SelLength(), size - start);
  if (length > 0) {
    ReplaceRange(std::max(start, std::min(leading, start + length)), start + length, String(), false);
    return false;
  }
  // A character of two code units goes whole.
  const int units = MaskModeIsPairAt(text, start - 2) ? 2 : 1;
  std::vector<bool> forced;
  if (!IsOwnLayout(text, forced)) {
    // A text put in past the mask: the character before the caret goes and
    // the rest is laid out again.
    if (start - units >= leading) ReplaceRange(start - units, start, String(), false);
    else BeepOnError();
    return false;
  }
  // The character goes with the literals it forced; only forced leading
  // literals before the caret stay.
  if (!StepBack(text, start - units + 1)) {
    BeepOnError();
    return false;
  }
  // The literals forced before the caret go with their character, taken
  // from the layout: a character of two code units is one step of the
  // expression, which the automaton's own step back does not know (it would
  // take its second half for a forced literal, or leave its first half).
  int position = start;
  while (position > leading && forced[static_cast<size_t>(position - 1)]) --position;
  const int characterUnits = MaskModeIsPairAt(text, position - 2) ? 2 : 1;
  ReplaceRange(std::max(0, position - characterUnits), start, String(), false);
  return false;
}

bool TcxMaskEditRegExprExMode::PressDelete() {
  SelectSplitPair();
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  const String text = EditText();
  const int size = static_cast<int>(text.size());
  const int leading = static_cast<int>(LeadingLiterals().size());
  const int start = std::min(SelStart(), size), length = std::min(SelLength(), size - start);
  if (length > 0) {
    ReplaceRange(std::max(start, std::min(leading, start + length)), start + length, String(), false);
    return false;
  }
  if (start >= size) return false;
  if (start < leading) {
    BeepOnError();
    return false;
  }
  std::vector<bool> forced;
  int end = start + (MaskModeIsPairAt(text, start) ? 2 : 1);
  if (IsOwnLayout(text, forced))
    while (end < size && forced[static_cast<size_t>(end)]) ++end;
  ReplaceRange(start, end, String(), false);
  return false;
}

// The caret passes a character and the literals it forced in one step; with
// Shift the selection takes them in the same way.
bool TcxMaskEditRegExprExMode::PressLeft() {
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  const bool shift = ShiftOn();
  if (SelLength() > 0 && !shift) return true;
  const String text = EditText();
  std::vector<bool> forced;
  if (!IsOwnLayout(text, forced)) return true;
  const int caret = std::min(shift ? CaretPosition() : SelStart(), static_cast<int>(text.size()));
  if (caret <= 0) return true;
  const bool stepped = StepBack(text, caret);
  // Forced leading literals alone: the key itself goes over the last of them.
  int literals = stepped ? FDeleteNumber : std::max(0, FDeleteNumber - 1);
  if (stepped) {
    // The literals before the caret and the character before them, taken
    // from the layout: a character of two code units is one step, whose
    // halves the caret never stands between.
    int position = caret;
    while (position > 0 && forced[static_cast<size_t>(position - 1)]) --position;
    literals = caret - position + (MaskModeIsPairAt(text, position - 2) ? 1 : 0);
  }
  literals = std::min(literals, caret - 1);
  for (int i = 0; i < literals; ++i) SendKeyDown(VK_LEFT);
  return true;
}

bool TcxMaskEditRegExprExMode::PressRight() {
  Resynchronize();
  if (!FRegExpr->IsCompiled()) return true;
  const bool shift = ShiftOn();
  if (SelLength() > 0 && !shift) return true;
  const String text = EditText();
  std::vector<bool> forced;
  if (!IsOwnLayout(text, forced)) return true;
  const int size = static_cast<int>(text.size());
  const int caret = std::min(shift ? CaretPosition() : SelStart(), size);
  if (caret >= size) return true;
  // The literals the next character forces come after it; a character of
  // two code units is passed whole.
  const int units = MaskModeIsPairAt(text, caret) ? 2 : 1;
  int literals = units - 1;
  for (int next = caret + units; next < size && forced[static_cast<size_t>(next)]; ++next) ++literals;
  for (int i = 0; i < literals; ++i) SendKeyDown(VK_RIGHT);
  return true;
}

bool TcxMaskEditRegExprExMode::PressHome() {
  Resynchronize();
  return true;
}

bool TcxMaskEditRegExprExMode::PressEnd() {
  Resynchronize();
  return true;
}

void TcxMaskEditRegExprExMode::GotoEnd() { Resynchronize(); }

void TcxMaskEditRegExprExMode::SetText(const String& AText) {
  FClipboardTextLength = 0;
  if (!FRegExpr->IsCompiled()) return;
  std::vector<bool> forced;
  int taken = 0;
  Layout(AText, forced, taken);
  if (HasWindow()) Resynchronize();
}

TcxMaskEditModeClass cxMaskEditModeClassOf(TcxEditMaskKind AKind) {
  switch (AKind) {
    case emkRegExpr:
      return &MaskModeMakeRegExpr;
    case emkRegExprEx:
      return &MaskModeMakeRegExprEx;
    default:
      return &MaskModeMakeStandard;
  }
}
