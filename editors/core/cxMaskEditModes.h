// The mask modes of the masked editor: every editing key, mouse press, paste
// and text change of a masked editor goes to one of them. The standard mode
// overwrites a text that always has the mask's full length; the
// regular-expression modes keep the text a prefix of some match, the extended
// one also types the literals the expression forces.
#pragma once

#include "editors/core/cxEdit.h"
#include "editors/core/cxRegExpr.h"
#include "editors/core/cxStandardMask.h"
#include "editors/core/cxTextEditProperties.h"

#include <optional>

#include <memory>
#include <vector>

class TcxCustomMaskEdit;
class TcxCustomMaskEditProperties;

DECLARE_ENUM(TcxEditMaskKind, emkStandard, emkRegExpr, emkRegExprEx)
using TcxEditMask = String;

DECLARE_EXCEPTION(EcxMaskEditError, EcxEditError)

// A mask counts as empty when it holds whitespace only (codes 0, 9, 10, 12, 13, 32).
bool cxIsMaskEmpty(const String& AMask);

class TcxMaskEditCustomMode : public TObject {
  DECLARE_CLASS(TcxMaskEditCustomMode, TObject)
  TcxMaskEditCustomMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties);

  // ---- the protocol, in slot order. The Press* operations answer True when
  // the inner edit is to process the key as usual.
  virtual TcxEditMaskKind MaskKindOfMode() const { return emkStandard; }
  virtual void AfterPasteFromClipboard() = 0;
  virtual void Compile(const String& AMask) = 0;
  virtual String GetEmptyString() = 0;
  virtual String GetFormattedText(const String& AText, bool AMatchForBlanksAndLiterals = true) = 0;
  virtual void GotoEnd() = 0;
  virtual bool IsCursorBegin() = 0;
  virtual bool IsCursorEnd() = 0;
  virtual bool IsFullValidText(const String& AText) = 0;
  virtual void LMouseDown() = 0;
  virtual void PrePasteFromClipboard() = 0;
  virtual bool PressBackSpace() = 0;
  virtual bool PressDelete() = 0;
  virtual bool PressEnd() = 0;
  virtual bool PressHome() = 0;
  virtual bool PressLeft() = 0;
  virtual bool PressRight() = 0;
  virtual bool PressSymbol(Char& ASymbol) = 0;
  virtual void SetText(const String& AText) = 0;
  virtual void SynchronizeEditValue();
  virtual void UpdateEditValue() = 0;
  virtual String GetUpdatedText(const String& AText, bool AMatchForBlanksAndLiterals = true) = 0;

  void BeepOnError();
  TcxCustomMaskEditProperties* ModeProperties();
  int ClipboardTextLength() const { return FClipboardTextLength; }
  void SetClipboardTextLength(int Value) { FClipboardTextLength = Value; }
  const String& EditMask() const { return FEditMask; }
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
  TcxEditEchoMode EchoMode() const { return FEchoMode; }
  void SetEchoMode(TcxEditEchoMode Value) { FEchoMode = Value; }
  TcxCustomMaskEdit* Edit() const { return FEdit; }

 protected:
  // An editor whose inner edit exists and that is not being destroyed.
  bool HasEdit();
  bool HasWindow();
  bool ShiftOn();
  void SetShiftOn(bool Value);
  String EditText();
  void SetEditText(const String& AText);
  int SelStart();
  int SelLength();
  // Where the caret stands: the moving end of a selection.
  int CaretPosition();
  void SetSelection(int AStart, int ALength);
  void SendKeyDown(Word AKey);
  void SendChar(Char AChar);

  TEditCharCase FCharCase = ecNormal;
  TcxEditEchoMode FEchoMode = eemNormal;
  String FEditMask;
  TcxCustomMaskEditProperties* FProperties = nullptr;
  int FClipboardTextLength = 0;
  TcxCustomMaskEdit* FEdit = nullptr;
  bool FNeedUpdateEditValue = false;
};
// A mode class: makes a mode of its kind.
using TcxMaskEditModeClass = TcxMaskEditCustomMode* (*)(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties);

class TcxMaskEditStandardMode : public TcxMaskEditCustomMode {
  DECLARE_CLASS(TcxMaskEditStandardMode, TcxMaskEditCustomMode)
  TcxMaskEditStandardMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties);

  void AfterPasteFromClipboard() override;
  void Compile(const String& AMask) override;
  String GetEmptyString() override { return FMask->EmptyString(); }
  String GetFormattedText(const String& AText, bool AMatchForBlanksAndLiterals = true) override;
  void GotoEnd() override {}
  bool IsCursorBegin() override;
  bool IsCursorEnd() override;
  bool IsFullValidText(const String& AText) override;
  void LMouseDown() override;
  void PrePasteFromClipboard() override;
  bool PressBackSpace() override;
  bool PressDelete() override;
  bool PressEnd() override;
  bool PressHome() override;
  bool PressLeft() override;
  bool PressRight() override;
  bool PressSymbol(Char& ASymbol) override;
  void SetText(const String& AText) override;
  void SynchronizeEditValue() override;
  void UpdateEditValue() override;
  String GetUpdatedText(const String& AText, bool AMatchForBlanksAndLiterals = true) override;
  // 1-based; character 0 leaves the position as it is.
  virtual Char GetBlankCharAt(int /*APosition*/) { return FMask->Blank(); }

  TcxStandardMask* Mask() const { return FMask.get(); }

 private:
  bool IsLiteralAt(int AIndex) const;
  bool BlankAt(String& AText, int AIndex);
  bool IsCaretAtSelectionStart();
  // The caret as the mode shows it: a one-character selection before the end.
  void PlaceCaret(int APosition);
  void EnsureCaretSelection();

  TObjectPtr<TcxStandardMask> FMask;
  int FSelStart = 0;
};

class TcxMaskEditRegExprMode : public TcxMaskEditCustomMode {
  DECLARE_CLASS(TcxMaskEditRegExprMode, TcxMaskEditCustomMode)
  TcxMaskEditRegExprMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties);

  TcxEditMaskKind MaskKindOfMode() const override { return emkRegExpr; }
  void AfterPasteFromClipboard() override {}
  void Compile(const String& AMask) override;
  String GetEmptyString() override { return String(); }
  String GetFormattedText(const String& AText, bool AMatchForBlanksAndLiterals = true) override;
  void GotoEnd() override;
  bool IsCursorBegin() override { return SelStart() == 0; }
  bool IsCursorEnd() override { return SelStart() + SelLength() >= static_cast<int>(EditText().size()); }
  bool IsFullValidText(const String& AText) override;
  void LMouseDown() override { FMouseAction = true; }
  void PrePasteFromClipboard() override {}
  bool PressBackSpace() override;
  bool PressDelete() override;
  bool PressEnd() override;
  bool PressHome() override;
  bool PressLeft() override;
  bool PressRight() override;
  bool PressSymbol(Char& ASymbol) override;
  void SetText(const String& AText) override;
  void SynchronizeEditValue() override;
  void UpdateEditValue() override {}
  String GetUpdatedText(const String& AText, bool = true) override { return AText; }
  virtual void CutSelection();
  virtual void RestoreSelection();

  void SetRegExprCaseInsensitive();
  TcxRegExpr* RegExpr() const { return FRegExpr.get(); }

 protected:
  // Head and tail follow the inner edit: the text before the selection,
  // consumed by the automaton, and the text after it.
  virtual void Resynchronize();
  // The start of a typed key, brought in line first. A character of two code
  // units comes as its two halves, one key each: the first half is held back
  // until the second comes (only the pair says whether the expression takes
  // the character), and a second half without a first is refused with the
  // error beep; both end the key. The answer PressSymbol gives when the key
  // ends here, none when it goes on; AHigh is the held first half the key
  // completes, 0 for a whole character.
  std::optional<bool> StartSymbolKey(Char ASymbol, Char& AHigh);
  // Whether every tail character is accepted after the head; the automaton
  // ends where it started.
  bool TailFits();
  bool KeepTailOrDropIt();
  // Moves the caret over a whole character of two code units (ADirection -1
  // or 1), with Shift the selection's moving end; False when there is none
  // next to it, or when a selection is to collapse (no Shift).
  bool StepOverPair(int ADirection);
  void SelectSplitPair();
  bool DeleteSelection();
  // Feeds AText from the current state, rejections skipped; the accepted
  // characters, case-corrected.
  String Feed(const String& AText);
  void ApplyText(const String& AText, int ACaret);
  // A second automaton of the same mask, at its start, for the questions
  // asked beside the typing (is a whole text valid, what is the empty text)
  // without moving the first. Compiled once per mask (a compilation costs
  // far more than feeding a text); each call sets it back to its start, with
  // no symbol handler and updates off.
  TcxRegExpr* Scratch();

  String FHead;
  TObjectPtr<TcxRegExpr> FRegExpr;
  TObjectPtr<TcxRegExpr> FScratch;
  String FSelect;
  String FTail;
  bool FMouseAction = false;
  // The first half of a character of two code units, held back until its
  // second half comes: only the two together say whether the expression
  // takes the character. Any other key forgets it (Resynchronize).
  Char FPendingHigh = 0;
};

// Also types the literals the expression forces and removes them with the
// character that forced them.
class TcxMaskEditRegExprExMode : public TcxMaskEditRegExprMode {
  DECLARE_CLASS(TcxMaskEditRegExprExMode, TcxMaskEditRegExprMode)
  TcxMaskEditRegExprExMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties);

  TcxEditMaskKind MaskKindOfMode() const override { return emkRegExprEx; }
  void Compile(const String& AMask) override;
  String GetEmptyString() override;
  String GetFormattedText(const String& AText, bool AMatchForBlanksAndLiterals = true) override;
  void GotoEnd() override;
  bool IsFullValidText(const String& AText) override;
  bool PressBackSpace() override;
  bool PressDelete() override;
  bool PressEnd() override;
  bool PressHome() override;
  bool PressLeft() override;
  bool PressRight() override;
  bool PressSymbol(Char& ASymbol) override;
  void SetText(const String& AText) override;
  void UpdateEditValue() override;

 protected:
  void Resynchronize() override;

 private:
  // The text as the expression lays it out: typed characters that fit with
  // the literals they force. AForced marks the forced positions; ALength is
  // how many characters of AText were taken before the first one rejected
  // (all of them when it equals AText's length). With ASkipRejected a
  // character that does not fit is passed over and the next one tried.
  String Layout(const String& AText, std::vector<bool>& AForced, int& ALength, bool ASkipRejected = false);
  // Whether the text is the one the expression lays out (AForced marks its
  // forced literals); a text put in past the mask may not be.
  bool IsOwnLayout(const String& AText, std::vector<bool>& AForced);
  String LeadingLiterals();
  void ReplaceRange(int AStart, int AEnd, const String& AInsert, bool ABeepOnReject);
  bool StepBack(const String& AText, int APosition);
  void SymbolUpdate(Char ASymbol) { FUpdate += ASymbol; }
  void SymbolDelete() { ++FDeleteNumber; }
  void InternalSymbolUpdate(Char ASymbol) { FInternalUpdate += ASymbol; }

  String FInternalUpdate;
  int FDeleteNumber = 0;
  String FUpdate;
  String FLeadingLiterals;
};
