// The calculator's window: metrics, button layout, painting and input.
#include "editors/family/cxCalc.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "platform/core/SysUtils.h"

namespace {

// Indexed by TcxCalcButtonKind, so the order has to follow the enum. The comma is only a first
// value: LayoutButtons replaces it with the current decimal separator.
const wchar_t* const kCalcButtonCaptions[cbNone] = {
    L"Back", L"CE", L"C", L"MC", L"MR", L"MS", L"M+", L"0", L"1",   L"2",   L"3", L"4", L"5", L"6",
    L"7",    L"8",  L"9", L"+/-", L",", L"/", L"*",  L"-", L"+", L"sqrt", L"%", L"1/x", L"="};

// The grid of digits and operators: row 1 to 4, column 0 to 4.
const TcxCalcButtonKind kCalcGrid[4][5] = {
    {cbNum7, cbNum8, cbNum9, cbDiv, cbSqrt},
    {cbNum4, cbNum5, cbNum6, cbMul, cbPercent},
    {cbNum1, cbNum2, cbNum3, cbSub, cbRev},
    {cbNum0, cbSign, cbDecimal, cbAdd, cbEqual},
};
const TcxCalcButtonKind kCalcMemoryColumn[4] = {cbMC, cbMR, cbMS, cbMP};

// The calculator's height for a button height.
int CalcHeightForButton(int b) { return 5 * b + 6 * MulDiv(b, 3, 22); }

}   // namespace

// ===========================================================================
// Metrics and layout
// ===========================================================================

TcxCalcMetrics cxCalcCalculatorMetrics(int AClientWidth, int AClientHeight, bool AAutoFontSize, int AFontHeight) {
  int b;
  if (AAutoFontSize) {
    const int h = std::min(MulDiv(AClientWidth, 131, 198), AClientHeight);
    // Starts at 22 and grows while the next height comes closer to h, so 22 is also the smallest
    // button. The height rises with every step, so the first step without a gain ends at the
    // nearest fit: for h 160, b stops at 27, whose height 159 is 1 off, while 28 gives 164.
    b = 22;
    while (std::abs(CalcHeightForButton(b + 1) - h) < std::abs(CalcHeightForButton(b) - h)) ++b;
  } else {
    // With a fixed font the window follows the text: a text height of 13 gives 26 pixel buttons
    // and a calculator 154 high, whatever the client size is.
    b = 2 * AFontHeight;
  }
  TcxCalcMetrics m;
  m.BtnHeight = b;
  m.BtnWidth = MulDiv(b, 28, 22);
  m.XOfs = m.YOfs = MulDiv(b, 3, 22);
  m.LargeBtnWidth = MulDiv(m.BtnWidth, 17, 10);
  m.FontSize = MulDiv(b, 8, 22);
  m.Height = 5 * b + 6 * m.YOfs;
  // Six columns, the memory one and five of the grid, with 8 gaps; the 4 extra pixels sit between
  // memory column and grid, where the layout adds them to x0. For b 22 that is 168 + 24 + 4 = 196.
  m.Width = 6 * m.BtnWidth + 8 * m.XOfs + 4;
  return m;
}

// For b 22 (buttons 28 by 22, gap 3) x0 is 38, the first grid button spans x 41 to 69 and the
// fifth 165 to 193. The wide buttons of the top row are placed leftwards from the right edge of
// cbEqual, so the grid has to be laid out before them: cbClear takes 145 to 193, cbCancel 94 to
// 142, cbBack 43 to 91.
void cxCalcLayoutButtons(const TcxCalcMetrics& AMetrics, TCalcButtons& AButtons) {
  const int w = AMetrics.BtnWidth, h = AMetrics.BtnHeight, x = AMetrics.XOfs, y = AMetrics.YOfs;
  const int s = h + y, x0 = w + 2 * x + 4;
  for (int row = 1; row <= 4; ++row) {
    const int top = row * s + y, bottom = (row + 1) * s;
    AButtons[kCalcMemoryColumn[row - 1]].BtnRect = TRect(x, top, x + w, bottom);
    for (int c = 0; c < 5; ++c)
      AButtons[kCalcGrid[row - 1][c]].BtnRect = TRect(x0 + x + c * (w + x), top, x0 + (c + 1) * (w + x), bottom);
  }
  const int right = AButtons[cbEqual].BtnRect.Right;
  const int large = AMetrics.LargeBtnWidth;
  AButtons[cbClear].BtnRect = TRect(right - large, y, right, y + h);
  AButtons[cbCancel].BtnRect = TRect(right - large - y - large, y, right - large - y, y + h);
  AButtons[cbBack].BtnRect = TRect(right - 2 * (large + y) - large, y, right - 2 * (large + y), y + h);
}

// The order is the priority: disabled beats pressed, and pressed beats hot. A button held by the
// mouse with the pointer dragged off it is not shown hot, even if it was the hot one before the
// press.
TcxButtonState cxCalcButtonState(const TcxButtonInfo& AButton, bool AControlEnabled, TcxCalcButtonKind AHotButton,
                                 TcxCalcButtonKind ADownButton, bool AFocused) {
  if (AButton.Grayed || !AControlEnabled) return cxbsDisabled;
  if (AButton.Down) return cxbsPressed;
  if (AButton.Kind == AHotButton && AButton.Kind != ADownButton) return cxbsHot;
  if (AButton.Kind == cbEqual && AFocused) return cxbsDefault;
  return cxbsNormal;
}

// ===========================================================================
// TcxCustomCalculator
// ===========================================================================

BEGIN_CLASS(TcxCustomCalculator, TcxControl, nullptr)
  DefaultValue(b.Publish(L"TabStop"), true);
END_CLASS

TcxCustomCalculator::TcxCustomCalculator(TComponent* AOwner) : TcxControl(AOwner) {
  for (int k = 0; k < cbNone; ++k) {
    FButtons[size_t(k)].Kind = TcxCalcButtonKind(k);
    FButtons[size_t(k)].Text = kCalcButtonCaptions[k];
  }
  SetBounds(Left(), Top(), 198, 131);
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque};
  SetColor(clBtnFace);
  SetParentColor(false);
  SetTabStop(true);
  SetKeys(TcxKeys{kAll, kArrows, kChars, kTab});
  LayoutButtons();
}

void TcxCustomCalculator::SetAutoFontSize(bool AValue) {
  if (FAutoFontSize == AValue) return;
  FAutoFontSize = AValue;
  if (Font()->OnChange) Font()->OnChange(Font());
}

void TcxCustomCalculator::SetFocusRectVisible(bool AValue) {
  if (FFocusRectVisible == AValue) return;
  FFocusRectVisible = AValue;
  InvalidateButton(cbEqual);
}

void TcxCustomCalculator::SetEnabled(bool AValue) {
  TcxControl::SetEnabled(AValue);
  Invalidate();
}

TcxCustomLookAndFeelPainterClass TcxCustomCalculator::GetPainter() {
  return TcxStandardLookAndFeelPainter::Instance();
}

void TcxCustomCalculator::HidePopup(TObject* Sender, TcxEditCloseUpReason AReason) {
  if (OnHidePopup) OnHidePopup(Sender, AReason);
}

void TcxCustomCalculator::CreateParams(TCreateParams& Params) {
  TcxControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
  // Without CS_DBLCLKS the second of two quick clicks arrives as an ordinary press, so fast entry
  // of the same digit loses none.
  Params.WindowClass.style &= ~UINT(CS_DBLCLKS);
  if (IsPopupControl) return;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

// Returns cbNone for the gaps between buttons. That value names no button, so callers test for it
// before they index FButtons.
TcxCalcButtonKind TcxCustomCalculator::GetButtonKindAt(int X, int Y) const {
  for (const TcxButtonInfo& button : FButtons)
    if (button.BtnRect.Contains(TPoint{X, Y})) return button.Kind;
  return cbNone;
}

void TcxCustomCalculator::LayoutButtons() {
  FMetrics.FontSize = FCalcFontSize;
  FMetrics.BtnWidth = FCalcBtnWidth;
  FMetrics.BtnHeight = FCalcBtnHeight;
  FMetrics.LargeBtnWidth = FCalcLargeBtnWidth;
  FMetrics.XOfs = FCalcXOfs;
  FMetrics.YOfs = FCalcYOfs;
  FMetrics.Width = FCalcWidth;
  FMetrics.Height = FCalcHeight;
  cxCalcLayoutButtons(FMetrics, FButtons);
  FButtons[cbDecimal].Text = String(1, FormatSettings().DecimalSeparator);
  for (TcxButtonInfo& button : FButtons) {
    button.Down = false;
    button.Grayed = false;
  }
  // A new layout starts the engine afresh: no pending operation, an empty memory.
  ResetOperations();
  FMemory = 0;
  FButtons[cbMC].Grayed = true;
  FButtons[cbMR].Grayed = true;
}

void TcxCustomCalculator::CalcSize(int AWidth, int AHeight) {
  int fontHeight = 0;
  if (!FAutoFontSize) {
    const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
    if (TcxScreenCanvas* canvas = cxGetSharedScreenCanvas()) {   // none once the graphics module has shut down
      canvas->Font()->Assign(Font());
      fontHeight = canvas->TextHeight(L"Qq");
    }
  }
  const TcxCalcMetrics m = cxCalcCalculatorMetrics(AWidth, AHeight, FAutoFontSize, fontHeight);
  FCalcFontSize = m.FontSize;
  FCalcBtnWidth = m.BtnWidth;
  FCalcBtnHeight = m.BtnHeight;
  FCalcLargeBtnWidth = m.LargeBtnWidth;
  FCalcXOfs = m.XOfs;
  FCalcYOfs = m.YOfs;
  FCalcWidth = m.Width;
  FCalcHeight = m.Height;
  LayoutButtons();
}

void TcxCustomCalculator::Resize() {
  // SetClientSize below can lead back here. The flag lets that inner call skip the calculation and
  // only run the inherited Resize, so fitting the window to the calculated size does not repeat
  // itself.
  if (!FInCalcSize) {
    // Setting the size resizes the window, and its WM_SIZE runs OnResize
    // inside that call: a handler there may free the calculator.
    TObjectWatch alive(this);
    FInCalcSize = true;
    try {
      const TRect client = ClientRect();
      CalcSize(client.Width(), client.Height());
      SetClientSize(TPoint{FCalcWidth, FCalcHeight});
    } catch (...) {
      if (alive.Alive()) FInCalcSize = false;
      throw;
    }
    if (!alive.Alive()) return;
    FInCalcSize = false;
  }
  TcxControl::Resize();
}

// ---- Painting

void TcxCustomCalculator::InvalidateButton(TcxCalcButtonKind AKind) {
  if (AKind == cbNone || !HandleAllocated()) return;
  InvalidateRect(FButtons[AKind].BtnRect, false);
}

// Paints at once instead of waiting for the message queue, so the pressed look is visible before
// ExecuteButton starts its work.
void TcxCustomCalculator::RepaintButton(TcxCalcButtonKind AKind) {
  InvalidateButton(AKind);
  if (HandleAllocated()) UpdateWindow(WindowHandle());
}

void TcxCustomCalculator::Paint() {
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  TcxCanvas* canvas = Canvas();
  painter->DrawWindowContent(canvas, IsPopupControl ? ClientRect() : Bounds());
  canvas->Font()->Assign(Font());
  if (FAutoFontSize) {
    canvas->Font()->SetSize(FCalcFontSize);
    TFontStyles style = canvas->Font()->Style();
    // Bold follows the calculated size: 22 pixel buttons give size 8 and normal weight, 30 pixel
    // buttons size 11 and bold.
    if (FCalcFontSize > 9)
      style.Include(fsBold);
    else
      style.Exclude(fsBold);
    canvas->Font()->SetStyle(style);
  }
  const bool focused = Focused();
  for (const TcxButtonInfo& button : FButtons) {
    if (!canvas->RectVisible(button.BtnRect)) continue;
    const TcxButtonState state = cxCalcButtonState(button, Enabled(), FActiveButton, FDownButton, focused);
    // The painter draws the button without a caption. The text follows separately, because its
    // colour depends on the button's kind and a pressed button shifts it.
    painter->DrawButton(canvas, button.BtnRect, L"", state, true, clDefault, clDefault, false, false);
    TRect r = button.BtnRect;
    if (state == cxbsPressed) {
      const int shift = painter->ButtonTextShift();
      r = TRect(r.Left + shift, r.Top + shift, r.Right + shift, r.Bottom + shift);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(painter->CalcEditButtonTextColor(button.Kind));
    canvas->DrawTexT(button.Text, r, cxtfCenterH | cxtfCenterV | cxtfSingleLine, state != cxbsDisabled);
    canvas->Brush()->SetStyle(bsSolid);
  }
  if (FFocusRectVisible && focused) {
    TRect r = FButtons[cbEqual].BtnRect;
    r = TRect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
    canvas->DrawFocusRect(r);
  }
}

void TcxCustomCalculator::AfterFocusChange() {
  TcxControl::AfterFocusChange();
  // Both the focus rectangle and the default look sit on cbEqual, so the other buttons need no
  // repaint.
  InvalidateButton(cbEqual);
}

void TcxCustomCalculator::AfterFontChange() {
  if (!ComponentState().Contains(csLoading)) SetParentFont(false);
  TcxControl::AfterFontChange();
}

// ---- Mouse

bool TcxCustomCalculator::CanHotTrack() {
  return GetPainter()->IsButtonHotTrack() && Enabled() && !Dragging();
}

void TcxCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // In the designer and in a popup a press must not take the focus, so FocusOnClick is off for the
  // inherited call. It is put back on both ways out, unless the calculator was freed meanwhile.
  const bool focus = !ComponentState().Contains(csDesigning) && !IsPopupControl;
  const bool focusOnClick = FocusOnClick();
  if (!focus) SetFocusOnClick(false);
  // The press's handlers (and the focus it gives) may free the calculator.
  TAliveScope alive{this};
  try {
    TcxControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    if (alive) SetFocusOnClick(focusOnClick);
    throw;
  }
  if (!alive) return;
  SetFocusOnClick(focusOnClick);
  if (Button != mbLeft) return;
  const TcxCalcButtonKind kind = GetButtonKindAt(X, Y);
  if (kind == cbNone || FButtons[kind].Grayed) return;
  // Capture keeps the moves and the release coming when the pointer leaves the window. FTracking
  // and FDownButton are set together here and cleared together in StopTracking, so FDownButton is
  // a real button while FTracking is true.
  SetMouseCapture(true);
  FTracking = true;
  FDownButton = kind;
  FButtons[kind].Down = true;
  RepaintButton(kind);
}

void TcxCustomCalculator::MouseMove(TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseMove(Shift, X, Y); })) return;
  const TcxCalcButtonKind kind = GetButtonKindAt(X, Y);
  // During a press only the pressed button changes: it pops up when the pointer leaves it and goes
  // down again on return. Its Down flag at release decides whether MouseUp carries it out.
  if (FTracking) {
    const bool over = kind == FDownButton;
    if (FButtons[FDownButton].Down != over) {
      FButtons[FDownButton].Down = over;
      RepaintButton(FDownButton);
    }
    return;
  }
  if (!CanHotTrack() || kind == FActiveButton) return;
  const TcxCalcButtonKind old = FActiveButton;
  FActiveButton = kind;
  if (old != cbNone && !FButtons[old].Grayed) InvalidateButton(old);
  if (kind != cbNone && !FButtons[kind].Grayed) InvalidateButton(kind);
}

void TcxCustomCalculator::StopTracking() {
  if (!FTracking) return;
  FTracking = false;
  SetMouseCapture(false);
  const TcxCalcButtonKind kind = FDownButton;
  FDownButton = cbNone;
  if (kind != cbNone) {
    FButtons[kind].Down = false;
    RepaintButton(kind);
  }
}

void TcxCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Noted before StopTracking clears them. ExecuteButton comes last, after the button is drawn up
  // again and the inherited handlers have run, because it may free the calculator.
  const TcxCalcButtonKind kind = FDownButton;
  const bool wasDown = FTracking && kind != cbNone && FButtons[kind].Down;
  StopTracking();
  if (!CallUserCode({this}, [&] { TcxControl::MouseUp(Button, Shift, X, Y); })) return;
  if (Button == mbLeft && wasDown) ExecuteButton(kind);
}

void TcxCustomCalculator::MouseLeft(TControl* AControl) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseLeft(AControl); })) return;
  if (!CanHotTrack() || FActiveButton == cbNone) return;
  const TcxCalcButtonKind old = FActiveButton;
  FActiveButton = cbNone;
  if (!FButtons[old].Grayed) InvalidateButton(old);
}

// ---- Keyboard

void TcxCustomCalculator::ReleaseKeyButton() {
  if (FPressedButton == cbNone) return;
  const TcxCalcButtonKind old = FPressedButton;
  FPressedButton = cbNone;
  FButtons[old].Down = false;
  RepaintButton(old);
}

// Returns true without doing anything when this button is already down by key, which keeps the
// auto-repeat of a held key from running it again. Otherwise the previous key button is let go
// first, so at most one is held by the keyboard.
bool TcxCustomCalculator::PressKeyButton(TcxCalcButtonKind AKind, bool AExecute) {
  if (AKind == FPressedButton) return true;
  ReleaseKeyButton();
  FPressedButton = AKind;
  FButtons[AKind].Down = true;
  RepaintButton(AKind);
  return !AExecute || ExecuteButton(AKind);
}

// The key handlers and the buttons carried out may free the calculator.
void TcxCustomCalculator::KeyDown(Word& Key, TShiftState Shift) {
  if (!CallUserCode({this}, [&] { TcxControl::KeyDown(Key, Shift); })) return;
  const TcxCalcButtonKind kind = GetButtonKindKey(Key, Shift);
  if (kind != cbNone) PressKeyButton(kind, true);
}

void TcxCustomCalculator::KeyPress(Char& Key) {
  if (!CallUserCode({this}, [&] { TcxControl::KeyPress(Key); })) return;
  // Ctrl+V and Ctrl+C arrive as the characters 22 and 3.
  if (Key == 22) {
    PasteFromClipboard();
    return;
  }
  if (Key == 3) {
    CopyToClipboard();
    return;
  }
  const TcxCalcButtonKind kind = GetButtonKindChar(Key);
  if (kind == cbNone) return;
  // Back repeats while its key is held; the others run once per press.
  if (kind == cbBack) {
    // With AExecute false the call only shows the press and returns true on repeats too, so
    // ExecuteButton runs for each repeated character.
    if (PressKeyButton(kind, false)) ExecuteButton(kind);
  } else {
    PressKeyButton(kind, true);
  }
}

void TcxCustomCalculator::KeyUp(Word& Key, TShiftState Shift) {
  if (!CallUserCode({this}, [&] { TcxControl::KeyUp(Key, Shift); })) return;
  ReleaseKeyButton();
}

// ===========================================================================
// TcxPopupCalculator
// ===========================================================================

IMPLEMENT_CLASS(TcxPopupCalculator, TcxCustomCalculator, nullptr)

TcxPopupCalculator::TcxPopupCalculator(TComponent* AOwner) : TcxCustomCalculator(AOwner) { IsPopupControl = true; }

// A key button still marked down, say because the popup closed before its KeyUp came, would make
// PressKeyButton take the next press of that key for a repeat and ignore it.
void TcxPopupCalculator::Init() { ReleaseKeyButton(); }

TcxCustomLookAndFeelPainterClass TcxPopupCalculator::GetPainter() {
  return FEditPainter ? FEditPainter : TcxCustomCalculator::GetPainter();
}

// The popup keeps no text of its own: the edit's text is the display. Without an edit it reads as
// empty and writes are dropped.
String TcxPopupCalculator::GetDisplayText() { return FEdit ? FEdit->Text() : String(); }

void TcxPopupCalculator::SetDisplayText(const String& AText) {
  if (FEdit) FEdit->SetText(AText);
}
