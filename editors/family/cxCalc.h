// The pocket calculator the calculator editor drops down: a grid of 27
// buttons over an arithmetic engine on 80-bit extended values. The display
// belongs to whoever shows it (the popup variant: its editor's text).
// cxCalcEngine.cpp holds the arithmetic, the number texts and the key
// mapping; cxCalc.cpp the window: metrics, layout, painting and input.
#pragma once

#include "editors/core/cxEditProperties.h"
#include "foundation/cxControls.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "platform/gui/Forms.h"

#include <array>

DECLARE_ENUM(TcxCalcState, csFirst, csValid, csError)

struct TcxButtonInfo {
  TRect BtnRect;
  bool Down = false;
  bool Grayed = false;
  TcxCalcButtonKind Kind = cbNone;
  String Text;
};
using TCalcButtons = std::array<TcxButtonInfo, cbNone>;

using TcxCalcButtonClick = TClosure<void(TObject* Sender, TcxCalcButtonKind& ButtonKind)>;

// ---- Number texts (the calculator's own: extended precision)

// Text to extended: blanks around, a sign, digits with ADecimalSeparator and
// an exponent; false for anything else and for a value beyond the extended range.
bool cxCalcTryTextToFloat(const String& AText, long double& AValue, Char ADecimalSeparator);
// General format with APrecision significant digits, as the platform writes
// floats: plain digits while they fit, else d.dddEn.
String cxCalcFloatToText(long double AValue, int APrecision, Char ADecimalSeparator);

// ---- Metrics and layout as values

struct TcxCalcMetrics {
  int FontSize = 8;
  int BtnWidth = 28;
  int BtnHeight = 22;
  int LargeBtnWidth = 47;
  int XOfs = 3;
  int YOfs = 3;
  int Width = 198;
  int Height = 131;
};

// From the client size (automatic font size) or from the font height.
TcxCalcMetrics cxCalcCalculatorMetrics(int AClientWidth, int AClientHeight, bool AAutoFontSize, int AFontHeight);
// The button rectangles of the grid; captions and flags untouched.
void cxCalcLayoutButtons(const TcxCalcMetrics& AMetrics, TCalcButtons& AButtons);
// The drawing state of a button.
TcxButtonState cxCalcButtonState(const TcxButtonInfo& AButton, bool AControlEnabled, TcxCalcButtonKind AHotButton,
                                 TcxCalcButtonKind ADownButton, bool AFocused);

// ---------------------------------------------------------------------------
// TcxCustomCalculator
// ---------------------------------------------------------------------------

class TcxCustomCalculator : public TcxControl {
  DECLARE_CLASS(TcxCustomCalculator, TcxControl)
  explicit TcxCustomCalculator(TComponent* AOwner);

  // ---- Properties
  bool AutoFontSize() const { return FAutoFontSize; }
  void SetAutoFontSize(bool AValue);
  bool BeepOnError() const { return FBeepOnError; }
  void SetBeepOnError(bool AValue) { FBeepOnError = AValue; }
  bool FocusRectVisible() const { return FFocusRectVisible; }
  void SetFocusRectVisible(bool AValue);
  int Precision() const { return FPrecision; }
  void SetPrecision(int AValue) { FPrecision = Byte(AValue); }
  long double Memory() const { return FMemory; }
  long double Value();
  void SetValue(long double AValue);
  TcxCalcState Status() const { return FStatus; }
  TcxCalcButtonKind PendingOperator() const { return FOperator; }
  const TCalcButtons& Buttons() const { return FButtons; }
  const TcxCalcMetrics& Metrics() const { return FMetrics; }
  TcxCalcButtonKind ActiveButton() const { return FActiveButton; }
  TcxCalcButtonKind DownButton() const { return FDownButton; }
  TcxCalcButtonKind PressedButton() const { return FPressedButton; }
  bool IsPopupControl = false;

  TNotifyEvent OnDisplayChange;
  TcxCalcButtonClick OnButtonClick;
  TNotifyEvent OnResult;
  TcxEditClosePopupEvent OnHidePopup;

  // ---- Public operations
  TcxCalcButtonKind GetButtonKindAt(int X, int Y) const;
  static TcxCalcButtonKind GetButtonKindChar(Char Ch);
  static TcxCalcButtonKind GetButtonKindKey(Word Key, TShiftState Shift);
  void CopyToClipboard();
  void PasteFromClipboard();
  // Carries out one button as a press of it would.
  // Carries out a button; false when a handler it ran (the button's, the
  // display's, the editor's change) freed the calculator.
  bool ExecuteButton(TcxCalcButtonKind AKind);

  // ---- Virtual operations introduced
  virtual TcxCustomLookAndFeelPainterClass GetPainter();
  virtual String GetDisplayText() { return String(); }
  virtual void SetDisplayText(const String& /*AText*/) {}
  virtual void HidePopup(TObject* Sender, TcxEditCloseUpReason AReason);
  virtual void LockEditorChanges(bool /*ALock*/, bool /*AInvokeChangedOnUnlock*/) {}

  void SetEnabled(bool AValue) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeft(TControl* AControl) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void AfterFocusChange() override;
  void AfterFontChange() override;
  bool PaintsThroughBuffer() override { return true; }

  void CalcSize(int AWidth, int AHeight);
  void LayoutButtons();
  void ResetOperations();
  // Forgets the number kept in memory; MC and MR gray.
  void ClearMemory();
  void InvalidateButton(TcxCalcButtonKind AKind);
  void RepaintButton(TcxCalcButtonKind AKind);
  // False when the button carried out freed the calculator.
  bool PressKeyButton(TcxCalcButtonKind AKind, bool AExecute);
  void ReleaseKeyButton();
  void StopTracking();
  bool CanHotTrack();

 private:
  // The engine's steps (cxCalcEngine.cpp).
  void BeginNumberEntry();
  void ShowError();
  bool SetResult(long double AValue);
  void CarryOut(TcxCalcButtonKind AKind);
  void UpdateMemoryButtons();
  Char DecimalSeparator() const;

  bool FAutoFontSize = true;
  bool FBeepOnError = true;
  TFormBorderStyle FBorderStyle = bsNone;
  bool FFocusRectVisible = true;
  int FCalcFontSize = 8;
  int FCalcBtnWidth = 28;
  int FCalcBtnHeight = 22;
  int FCalcLargeBtnWidth = 47;
  int FCalcXOfs = 3;
  int FCalcYOfs = 3;
  int FCalcWidth = 198;
  int FCalcHeight = 131;
  long double FMemory = 0;
  TcxCalcButtonKind FOperator = cbEqual;
  long double FOperand = 0;
  Byte FPrecision = 15;
  TcxCalcState FStatus = csFirst;
  TCalcButtons FButtons;
  TcxCalcButtonKind FActiveButton = cbNone;
  TcxCalcButtonKind FDownButton = cbNone;
  TcxCalcButtonKind FPressedButton = cbNone;
  bool FTracking = false;
  TcxCalcMetrics FMetrics;
  bool FInCalcSize = false;
};

// The variant the calculator editor drops down: its display is the text of
// the editor it belongs to, and it draws with the editor's painter.
class TcxPopupCalculator : public TcxCustomCalculator {
  DECLARE_CLASS(TcxPopupCalculator, TcxCustomCalculator)
  explicit TcxPopupCalculator(TComponent* AOwner);

  TControl* Edit() const { return FEdit; }
  void SetEdit(TControl* AValue) { FEdit = AValue; }
  void SetEditPainter(TcxCustomLookAndFeelPainterClass AValue) { FEditPainter = AValue; }
  // Forgets the key held down when the popup last closed.
  virtual void Init();

  TcxCustomLookAndFeelPainterClass GetPainter() override;
  String GetDisplayText() override;
  void SetDisplayText(const String& AText) override;

 private:
  TControl* FEdit = nullptr;
  TcxCustomLookAndFeelPainterClass FEditPainter = nullptr;
};
