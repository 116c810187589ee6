// The attachment points of a spell checker. Nothing in this system provides
// one: both references stay null unless another component registers itself,
// and every call site skips them while they are null. The references are
// cleared when the editor module shuts down.
#pragma once

#include "platform/gui/Controls.h"

class TcxCustomEdit;

// Told what an editor does: focus, typing and its end.
class IcxSpellChecker {
 public:
  // AInnerControl: the control that takes the text (the editor itself when
  // it has no inner edit).
  virtual void CheckStart(TWinControl* AInnerControl) = 0;
  virtual void CheckFinish() = 0;
  virtual void KeyDown(TWinControl* AControl, Word& Key, TShiftState Shift) = 0;
  virtual void KeyUp(TWinControl* AControl, Word& Key, TShiftState Shift) = 0;
  virtual void KeyPress(TWinControl* AControl, Char& Key) = 0;
  // True when the checker showed its own menu for the point.
  virtual bool QueryPopup(TControl* APopupComponent, const TPoint& P) = 0;
  virtual void Destroying(TcxCustomEdit* AEdit) = 0;

 protected:
  ~IcxSpellChecker() = default;
};

// What a text editor reports of its inner control's text and windows.
class IcxSpellChecker2 {
 public:
  // The window belongs to the checker (its dialog or its menu).
  virtual bool IsSpellCheckerWindow(HWND AWnd) = 0;
  virtual void DrawMisspellings(TWinControl* AControl) = 0;
  virtual void LayoutChanged(TWinControl* AControl) = 0;
  virtual void SelectionChanged(TWinControl* AControl) = 0;
  virtual void TextChanged(TWinControl* AControl) = 0;
  virtual void Undo(TWinControl* AControl) = 0;
  // The control took (AFocused) or lost the keyboard focus.
  virtual void FocusChanged(TWinControl* AControl, bool AFocused) = 0;

 protected:
  ~IcxSpellChecker2() = default;
};

struct TcxSpellCheckerHooks {
  IcxSpellChecker* Checker = nullptr;
  IcxSpellChecker2* Checker2 = nullptr;
};

// The process-wide hooks (one instance).
TcxSpellCheckerHooks& cxSpellCheckerHooks();
