#include "platform/WinApi.h"
#include "editors/family/cxCalc.h"
#include "editors/family/cxCalcEdit.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MouseInput.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A calculator that shows its display in a string, and counts results.
class TCalcWithDisplay : public TcxCustomCalculator {
 public:
  using TcxCustomCalculator::TcxCustomCalculator;
  String Display;
  int DisplayChanges = 0;
  int Results = 0;
  int Markers = 0;
  String GetDisplayText() override { return Display; }
  void SetDisplayText(const String& AText) override { Display = AText; }
  void Changed(TObject*) { ++DisplayChanges; }
  void Resulted(TObject*) { ++Results; }
  void KeyWent(TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_F13) ++Markers;
  }
};

Owned<TCalcWithDisplay> MakeCalc() {
  auto calc = MakeOwned<TCalcWithDisplay>(nullptr);
  calc->SetBeepOnError(false);
  calc->OnDisplayChange = TNotifyEvent::Bind<&TCalcWithDisplay::Changed>(calc.get());
  calc->OnResult = TNotifyEvent::Bind<&TCalcWithDisplay::Resulted>(calc.get());
  return calc;
}

// Presses: digits and the operator characters as typed; r 1/x, n +/-,
// C clear, E clear entry, B back, S MS, P M+, R MR, L MC.
void CalcPress(TcxCustomCalculator* ACalc, const std::string& AKeys) {
  static const std::map<char, TcxCalcButtonKind> named = {{'r', cbRev}, {'n', cbSign}, {'C', cbClear},
                                                          {'E', cbCancel}, {'B', cbBack}, {'S', cbMS},
                                                          {'P', cbMP},    {'R', cbMR},   {'L', cbMC}};
  for (char c : AKeys) {
    auto it = named.find(c);
    ACalc->ExecuteButton(it != named.end() ? it->second : TcxCustomCalculator::GetButtonKindChar(Char(c)));
  }
}

String CalcText(const char* AText) { return String(AText, AText + std::char_traits<char>::length(AText)); }

String CalcDecimal(const char* AText) {
  String r;
  for (const char* p = AText; *p; ++p) r += *p == '.' ? FormatSettings().DecimalSeparator : Char(*p);
  return r;
}

}  // namespace

// ---- numbers

TEST(cxCalcNumbers, TextsRoundTripAtFifteenDigits) {
  struct TCase {
    long double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},           {-0.0L, "0"},        {20, "20"},       {0.125L, "0.125"},
      {1.0L / 3, "0.333333333333333"},         {2.0L / 3, "0.666666666666667"},
      {1e15L, "1E15"},    {123456789012345.0L, "123456789012345"},
      {0.00001L, "0.00001"}, {0.000001L, "1E-6"}, {-2.5e300L, "-2.5E300"}, {1e4000L, "1E4000"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(cxCalcFloatToText(c.Value, 15, L'.'), CalcText(c.Text)) << c.Text;
    long double back = 0;
    EXPECT_TRUE(cxCalcTryTextToFloat(CalcText(c.Text), back, L'.')) << c.Text;
  }
  long double v = 0;
  for (const char* bad : {"", " ", "1.2.3", "1e", "abc", "12abc", "1,5", "1e99999"})
    EXPECT_FALSE(cxCalcTryTextToFloat(CalcText(bad), v, L'.')) << bad;
  ASSERT_TRUE(cxCalcTryTextToFloat(L" -1.5e3 ", v, L'.'));
  EXPECT_EQ(v, -1500.0L);
  ASSERT_TRUE(cxCalcTryTextToFloat(L"1,5", v, L','));
  EXPECT_EQ(v, 1.5L);
  // An exponent's leading zeros are no digits of it, however many there are.
  for (auto [text, value] : {std::pair{"1E0000001", 10.0L}, {"2.5e-0000003", 0.0025L}, {"4E+00000000000000000002", 400.0L},
                             {"7E0000000", 7.0L}}) {
    ASSERT_TRUE(cxCalcTryTextToFloat(CalcText(text), v, L'.')) << text;
    EXPECT_EQ(v, value) << text;
  }
}

// ---- the engine

TEST(cxCalcEngine, SequencesGiveExactDecimalResults) {
  struct TCase {
    const char* Keys;
    const char* Display;
  } cases[] = {
      {"2+3*4=", "20"},                  // left to right, no precedence
      {"5+=", "5"},                      // = right after an operator forgets it
      {"2+3==", "5"},                    // = does not repeat the last operation
      {"2+*3=", "6"},                    // a second operator replaces the first
      {"8/r", "0.125"},                  // 1/x as the pending second operand
      {"8/r=", "64"},
      {"200+10%", "220"},
      {"50*10%", "5"},
      {"200-10%", "180"},
      {"50/10%", "500"},
      {"0.1+0.2=", "0.3"},
      {"1/3=", "0.333333333333333"},
      {"2/3*3=", "2"},
      {"1000000*1000000=", "1000000000000"},
      {"9@", "3"},
      {"2@", "1.4142135623731"},
      {"12.5n", "-12.5"},
      {"12B", "1"},
      {"1BB", "0"},
      {"5nB", "0"},
      {"0.", "0."},
      {"0..5", "0.5"},
      {"7+2E3=", "3"},                   // clear entry, as clear, forgets the pending operation
  };
  for (const TCase& c : cases) {
    auto calc = MakeCalc();
    CalcPress(calc.get(), c.Keys);
    EXPECT_EQ(calc->Display, CalcDecimal(c.Display)) << c.Keys;
    EXPECT_NE(calc->Status(), csError) << c.Keys;
  }
}

TEST(cxCalcEngine, ErrorsShowErrorUntilCleared) {
  for (const char* keys : {"1/0=", "4n@", "0r", "5/0%"}) {
    auto calc = MakeCalc();
    CalcPress(calc.get(), keys);
    EXPECT_EQ(calc->Display, L"Error") << keys;
    EXPECT_EQ(calc->Status(), csError) << keys;
    EXPECT_EQ(calc->Value(), 0.0L) << keys;
    // Digits, operators and memory keys only repeat the error.
    CalcPress(calc.get(), "7+S=");
    EXPECT_EQ(calc->Display, L"Error") << keys;
    EXPECT_EQ(calc->Memory(), 0.0L) << keys;
    CalcPress(calc.get(), "E");
    EXPECT_EQ(calc->Display, L"0") << keys;
    CalcPress(calc.get(), "6*2=");
    EXPECT_EQ(calc->Display, L"12") << keys;
  }
  // A result beyond the extended range is an error, not "INF".
  auto calc = MakeCalc();
  CalcPress(calc.get(), "10*9");
  calc->SetValue(1e4900L);
  CalcPress(calc.get(), "=");
  EXPECT_EQ(calc->Display, String(L"1E4901"));
  CalcPress(calc.get(), "*9");
  calc->SetValue(1e4900L);
  CalcPress(calc.get(), "=");
  EXPECT_EQ(calc->Display, L"Error");
  EXPECT_EQ(calc->Status(), csError);
}

// A display that is no number (a lone minus sign typed into the editor, an
// exponent with a separator behind it) cannot be calculated with: the keys
// that read it show the error, as a division by zero does, and raise nothing.
TEST(cxCalcEngine, ADisplayThatIsNoNumberShowsTheError) {
  for (const String& display : {CalcText("-"), CalcDecimal("1E20.")}) {
    for (const char* keys : {"+", "=", "%", "n", "r", "@", "S", "P"}) {
      SCOPED_TRACE(testing::Message() << Utf8(display) << " then " << keys);
      auto calc = MakeCalc();
      calc->Display = display;
      EXPECT_NO_THROW(CalcPress(calc.get(), keys));
      EXPECT_EQ(calc->Display, L"Error");
      EXPECT_EQ(calc->Status(), csError);
      EXPECT_EQ(calc->Memory(), 0.0L);
      CalcPress(calc.get(), "C6*2=");
      EXPECT_EQ(calc->Display, L"12");
    }
  }
}

TEST(cxCalcEngine, DigitLimitFollowsThePrecision) {
  auto calc = MakeCalc();
  CalcPress(calc.get(), "123456789012345");
  EXPECT_EQ(calc->Display, L"123456789012345");
  CalcPress(calc.get(), "6");
  EXPECT_EQ(calc->Display, L"123456789012345") << "the 16th digit is dropped";
  // A minus sign does not count.
  CalcPress(calc.get(), "C12345678901234n5");
  EXPECT_EQ(calc->Display, L"-123456789012345");
  CalcPress(calc.get(), "6");
  EXPECT_EQ(calc->Display, L"-123456789012345");
}

TEST(cxCalcEngine, MemoryKeysAndTheirGrayedButtons) {
  auto calc = MakeCalc();
  auto grayed = [&] { return std::pair{calc->Buttons()[cbMC].Grayed, calc->Buttons()[cbMR].Grayed}; };
  EXPECT_EQ(grayed(), (std::pair{true, true}));
  CalcPress(calc.get(), "12S");
  EXPECT_EQ(calc->Memory(), 12.0L);
  EXPECT_EQ(grayed(), (std::pair{false, false}));
  CalcPress(calc.get(), "3P");
  EXPECT_EQ(calc->Memory(), 15.0L);
  // The next digit starts a new number; MR recalls into an entry.
  CalcPress(calc.get(), "2*R=");
  EXPECT_EQ(calc->Display, L"30");
  CalcPress(calc.get(), "15nP");
  EXPECT_EQ(calc->Memory(), 0.0L);
  EXPECT_EQ(grayed(), (std::pair{true, true}));
  CalcPress(calc.get(), "4SL");
  EXPECT_EQ(calc->Memory(), 0.0L);
  EXPECT_EQ(grayed(), (std::pair{true, true}));
}

TEST(cxCalcEngine, EventsAndTheButtonClickHandler) {
  auto calc = MakeCalc();
  CalcPress(calc.get(), "2+3=");
  EXPECT_EQ(calc->Results, 1);
  CalcPress(calc.get(), "*10%");
  EXPECT_EQ(calc->Results, 2);
  // Typed digits are no display change of the calculator; results are.
  calc->DisplayChanges = 0;
  CalcPress(calc.get(), "C");
  EXPECT_EQ(calc->DisplayChanges, 1);
  CalcPress(calc.get(), "1/0=");
  EXPECT_EQ(calc->DisplayChanges, 1) << "the error text is no display change";
  // The handler may turn one button into another.
  struct TSwap : TObject {
    void Click(TObject*, TcxCalcButtonKind& AKind) {
      if (AKind == cbAdd) AKind = cbMul;
    }
  } swap;
  calc = MakeCalc();
  calc->OnButtonClick = TcxCalcButtonClick::Bind<&TSwap::Click>(&swap);
  CalcPress(calc.get(), "3+4=");
  EXPECT_EQ(calc->Display, L"12");
}

// ---- metrics and layout

TEST(cxCalcLayout, MetricsFromTheSizeOrTheFont) {
  struct TCase {
    int Width, Height;
    bool Auto;
    int FontHeight;
    int BtnHeight, BtnWidth, Ofs, Large, Font, CalcWidth, CalcHeight;
  } cases[] = {
      // f(23) = 133 is nearer 131 than f(22) = 128.
      {198, 131, true, 0, 23, 29, 3, 49, 8, 202, 133},
      {100, 60, true, 0, 22, 28, 3, 48, 8, 196, 128},   // never below 22
      {396, 262, true, 0, 45, 57, 6, 97, 16, 394, 261},
      {198, 131, false, 13, 26, 33, 4, 56, 9, 234, 154},
  };
  for (const TCase& c : cases) {
    const TcxCalcMetrics m = cxCalcCalculatorMetrics(c.Width, c.Height, c.Auto, c.FontHeight);
    EXPECT_EQ(m.BtnHeight, c.BtnHeight) << c.Width;
    EXPECT_EQ(m.BtnWidth, c.BtnWidth) << c.Width;
    EXPECT_EQ(m.XOfs, c.Ofs) << c.Width;
    EXPECT_EQ(m.LargeBtnWidth, c.Large) << c.Width;
    EXPECT_EQ(m.FontSize, c.Font) << c.Width;
    EXPECT_EQ(m.Width, c.CalcWidth) << c.Width;
    EXPECT_EQ(m.Height, c.CalcHeight) << c.Width;
  }
  TCalcButtons buttons;
  TcxCalcMetrics metrics;
  metrics.BtnWidth = 28;
  metrics.BtnHeight = 22;
  metrics.XOfs = metrics.YOfs = 3;
  metrics.LargeBtnWidth = 47;
  cxCalcLayoutButtons(metrics, buttons);
  // w 28, h 22, x = y = 3, s 25, x0 = 38.
  EXPECT_EQ(buttons[cbMC].BtnRect, TRect(3, 28, 31, 50));
  EXPECT_EQ(buttons[cbNum7].BtnRect, TRect(41, 28, 69, 50));
  EXPECT_EQ(buttons[cbEqual].BtnRect, TRect(165, 103, 193, 125));
  EXPECT_EQ(buttons[cbClear].BtnRect, TRect(146, 3, 193, 25));
  EXPECT_EQ(buttons[cbCancel].BtnRect, TRect(96, 3, 143, 25));
  EXPECT_EQ(buttons[cbBack].BtnRect, TRect(46, 3, 93, 25));
  for (const TcxButtonInfo& a : buttons)
    for (const TcxButtonInfo& b : buttons) {
      if (a.Kind == b.Kind) continue;
      EXPECT_TRUE(a.BtnRect.Right <= b.BtnRect.Left || b.BtnRect.Right <= a.BtnRect.Left ||
                  a.BtnRect.Bottom <= b.BtnRect.Top || b.BtnRect.Bottom <= a.BtnRect.Top)
          << int(a.Kind) << " overlaps " << int(b.Kind);
    }
}

// ---- input on a window

namespace {

struct TCalcForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TCalcWithDisplay* Calc;
  TCalcForm() {
    Form->SetBounds(60, 60, 320, 260);
    Calc = Make<TCalcWithDisplay>(Form.get());
    Calc->SetBeepOnError(false);
    Calc->SetParent(Form.get());
    Calc->SetBounds(10, 10, 198, 131);
    Calc->OnKeyDown = TKeyEvent::Bind<&TCalcWithDisplay::KeyWent>(Calc);
    Form->Show();
    PumpQueuedMessages();
  }
  void Click(TcxCalcButtonKind AKind) {
    const TRect r = Calc->Buttons()[AKind].BtnRect;
    const TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    Mouse(p, MOUSEEVENTF_LEFTDOWN);
    Mouse(p, MOUSEEVENTF_LEFTUP);
  }
  // From the mouse at a point of the calculator: the pointer moves there,
  // then the button goes down or up (none: a move alone); the capture
  // decides who gets it.
  void Mouse(TPoint P, DWORD AButtons = 0) {
    const TPoint s = Calc->ClientToScreen(P);
    ASSERT_TRUE(SendMouseInput({{s.X, s.Y, 0}, {s.X, s.Y, AButtons}}));
  }
  // Real keys, then the marker; the calculator has the focus.
  void Type(const std::vector<std::pair<WORD, bool>>& AKeys) {
    Calc->Markers = 0;
    std::vector<INPUT> inputs = KeysThenMarker(AKeys, false);
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(PumpUntil([&] { return Calc->Markers == 1; }));
    PumpQueuedMessages();
  }
  static std::vector<std::pair<WORD, bool>> Taps(std::initializer_list<WORD> AKeys) {
    std::vector<std::pair<WORD, bool>> r;
    for (WORD k : AKeys) {
      r.push_back({k, false});
      r.push_back({k, true});
    }
    return r;
  }
  static std::vector<std::pair<WORD, bool>> Ctrl(WORD AKey) {
    return {{VK_CONTROL, false}, {AKey, false}, {AKey, true}, {VK_CONTROL, true}};
  }
};

class TCalcPixels : public TTestDib {
 public:
  using TTestDib::TTestDib;
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
};

}  // namespace

TEST(cxCalcInput, MouseClicksCarryOutButtonsAndGrayedOnesAreIgnored) {
  TCalcForm form;
  for (TcxCalcButtonKind k : {cbNum7, cbMul, cbNum6, cbEqual}) form.Click(k);
  EXPECT_EQ(form.Calc->Display, L"42");
  // MC and MR are grayed while the memory is 0: a click does nothing.
  form.Click(cbMR);
  EXPECT_EQ(form.Calc->Display, L"42");
  EXPECT_EQ(form.Calc->DownButton(), cbNone);
  form.Click(cbMS);
  form.Click(cbClear);
  form.Click(cbMR);
  EXPECT_EQ(form.Calc->Display, L"42");
  // A press that leaves the button before the release does not count.
  const TRect r = form.Calc->Buttons()[cbNum1].BtnRect;
  form.Mouse(TPoint(r.Left + 5, r.Top + 5), MOUSEEVENTF_LEFTDOWN);
  EXPECT_TRUE(form.Calc->Buttons()[cbNum1].Down);
  form.Mouse(TPoint(r.Left - 20, r.Top + 5));
  EXPECT_FALSE(form.Calc->Buttons()[cbNum1].Down);
  form.Mouse(TPoint(r.Left - 20, r.Top + 5), MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(form.Calc->Display, L"42");
  EXPECT_EQ(form.Calc->DownButton(), cbNone);
}

TEST(cxCalcInput, ANewSizeClearsThePendingOperationAndTheMemory) {
  TCalcForm form;
  CalcPress(form.Calc, "7S2+");
  ASSERT_EQ(form.Calc->Memory(), 7.0L);
  form.Calc->SetBounds(10, 10, 300, 200);
  EXPECT_GT(form.Calc->Metrics().BtnHeight, 23);
  EXPECT_EQ(form.Calc->ClientWidth(), form.Calc->Metrics().Width);
  EXPECT_EQ(form.Calc->Memory(), 0.0L);
  EXPECT_TRUE(form.Calc->Buttons()[cbMC].Grayed);
  EXPECT_TRUE(form.Calc->Buttons()[cbMR].Grayed);
  CalcPress(form.Calc, "3=");
  EXPECT_EQ(form.Calc->Display, L"3");
}

TEST(cxCalcInput, KeysTypedOnTheKeyboard) {
  TCalcForm form;
  SetForegroundWindow(form.Form->WindowHandle());
  form.Calc->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form.Calc->WindowHandle(); }));
  // Characters: digits, operators, the decimal point; Enter is "=".
  form.Type(TCalcForm::Taps({'1', '2', VK_ADD, '3', VK_DECIMAL, '5', VK_RETURN}));
  EXPECT_EQ(form.Calc->Display, CalcDecimal("15.5"));
  EXPECT_EQ(form.Calc->PressedButton(), cbNone) << "released with its key";
  // F9 is +/-, Backspace is Back, R is 1/x, Escape clears.
  form.Type(TCalcForm::Taps({VK_F9}));
  EXPECT_EQ(form.Calc->Display, CalcDecimal("-15.5"));
  form.Type(TCalcForm::Taps({VK_ESCAPE, '8', 'R'}));
  EXPECT_EQ(form.Calc->Display, CalcDecimal("0.125"));
  form.Type(TCalcForm::Taps({'4', '5', VK_BACK}));
  EXPECT_EQ(form.Calc->Display, L"4");
  // Ctrl+M stores, Ctrl+P adds, Ctrl+L clears; Ctrl+R recalls, even 0.
  form.Type(TCalcForm::Ctrl('M'));
  EXPECT_EQ(form.Calc->Memory(), 4.0L);
  form.Type(TCalcForm::Ctrl('P'));
  EXPECT_EQ(form.Calc->Memory(), 8.0L);
  form.Type(TCalcForm::Taps({VK_DELETE}));
  EXPECT_EQ(form.Calc->Display, L"0");
  form.Type(TCalcForm::Ctrl('R'));
  EXPECT_EQ(form.Calc->Display, L"8");
  form.Type(TCalcForm::Ctrl('L'));
  EXPECT_TRUE(form.Calc->Buttons()[cbMR].Grayed);
  form.Type(TCalcForm::Taps({'7'}));
  form.Type(TCalcForm::Ctrl('R'));
  EXPECT_EQ(form.Calc->Display, L"0");
}

TEST(cxCalcInput, ClipboardCopyAndPaste) {
  TCalcForm form;
  SetForegroundWindow(form.Form->WindowHandle());
  form.Calc->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form.Calc->WindowHandle(); }));
  form.Type(TCalcForm::Taps({'6', '4'}));
  form.Type(TCalcForm::Ctrl('C'));
  EXPECT_EQ(Clipboard()->AsText(), L"64");
  const String currency = FormatSettings().CurrencyString;
  struct TCase {
    String Text;
    String Display;
  } cases[] = {
      // Not a number, thousand separators included: 0.
      {String(L"1") + FormatSettings().ThousandSeparator + L"234", L"0"},
      {L"12abc", L"0"},
      {L"", L"0"},
      {L" " + currency + CalcDecimal("12.5") + L" ", CalcDecimal("12.5")},
  };
  for (const TCase& c : cases) {
    Clipboard()->SetAsText(L"64");
    form.Type(TCalcForm::Ctrl('V'));
    ASSERT_EQ(form.Calc->Display, L"64");
    Clipboard()->SetAsText(c.Text);
    form.Type(TCalcForm::Ctrl('V'));
    EXPECT_EQ(form.Calc->Display, c.Display) << Utf8(c.Text);
  }
  // A pasted number is an entry: an operator takes it as its operand.
  form.Type(TCalcForm::Taps({VK_ADD, '6', VK_RETURN}));
  EXPECT_EQ(form.Calc->Display, CalcDecimal("18.5"));
}

namespace {

struct TCalcFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    if (++Calls == 1) TObject::Free(Victim);
  }
};

}  // namespace

// The pasted number reaches the display's handler, which may free the
// calculator or its form: the paste ends there, and the next form takes input.
TEST(cxCalcInput, ADisplayHandlerMayFreeTheCalculatorOnAPaste) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the calculator freed");
    THeapGuard heap;
    auto form = std::make_unique<TCalcForm>();
    SetForegroundWindow(form->Form->WindowHandle());
    form->Calc->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->Calc->WindowHandle(); }));
    Clipboard()->SetAsText(L"12");
    TCalcFreer freer;
    freer.Victim = freeForm ? static_cast<TObject*>(form->Form.release()) : form->Calc;
    form->Calc->OnDisplayChange = TNotifyEvent::Bind<&TCalcFreer::Free>(&freer);
    TObjectWatch gone(freer.Victim);
    cxtest::SendInputs({cxtest::KeyInput(VK_CONTROL, false), cxtest::KeyInput('V', false),
                        cxtest::KeyInput('V', true), cxtest::KeyInput(VK_CONTROL, true)});
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    if (!freeForm) {
      EXPECT_EQ(form->Form->ControlCount(), 0);
    }
  }
  cxtest::TEditTyping next;
  auto* edit = Make<TcxTextEdit>(next.Active.Form.get());
  edit->SetParent(next.Active.Form.get());
  next.FocusInner(edit);
  next.Type(L"42");
  EXPECT_EQ(next.InnerText(), L"42");
}

TEST(cxCalcPaint, ButtonsDrawInTheirStates) {
  TCalcForm form;
  auto painter = TcxStandardLookAndFeelPainter::Instance();
  // What the painter draws for a button rectangle in a state, at a face pixel.
  auto face = [&](TcxCalcButtonKind AKind, TcxButtonState AState) {
    const TRect r = form.Calc->Buttons()[AKind].BtnRect;
    TCalcPixels dib(r.Right + 2, r.Bottom + 2);
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(dib.DC());
    auto cx = MakeOwned<TcxCanvas>(canvas.get());
    painter->DrawButton(cx.get(), r, L"", AState, true, clDefault, clDefault, false, false);
    canvas->SetHandle(nullptr);
    return std::pair{dib.At(r.Left + 1, r.Top + 1), dib.At(r.Right - 2, r.Bottom - 2)};
  };
  auto shown = [&](TcxCalcButtonKind AKind) {
    const TRect r = form.Calc->Buttons()[AKind].BtnRect;
    TCalcPixels dib(form.Calc->Width(), form.Calc->Height());
    form.Calc->PaintTo(dib.DC(), 0, 0);
    return std::pair{dib.At(r.Left + 1, r.Top + 1), dib.At(r.Right - 2, r.Bottom - 2)};
  };
  EXPECT_EQ(shown(cbNum5), face(cbNum5, cxbsNormal));
  EXPECT_EQ(shown(cbMC), face(cbMC, cxbsDisabled));
  ASSERT_NE(face(cbNum5, cxbsNormal), face(cbNum5, cxbsPressed));
  const TRect r = form.Calc->Buttons()[cbNum5].BtnRect;
  form.Mouse(TPoint(r.Left + 5, r.Top + 5), MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(shown(cbNum5), face(cbNum5, cxbsPressed));
  form.Mouse(TPoint(r.Left + 5, r.Top + 5), MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(shown(cbNum5), face(cbNum5, cxbsNormal));
  form.Calc->SetEnabled(false);
  EXPECT_EQ(shown(cbNum5), face(cbNum5, cxbsDisabled));
}

// The popup variant as the calculator editor drops it down: its display is
// the editor's text, typed into through the open popup.
TEST(cxCalcPopup, ThePopupVariantWorksOnItsEditorsText) {
  cxtest::TEditTyping t;
  auto* edit = Make<TcxCalcEdit>(t.Active.Form.get());
  edit->SetParent(t.Active.Form.get());
  edit->SetBounds(10, 10, 150, 24);
  edit->Properties()->SetBeepOnError(false);
  t.FocusInner(edit);
  edit->SetEditValue(Variant(12));
  edit->SetDroppedDown(true);
  TcxPopupCalculator* calc = edit->Calculator();
  ASSERT_TRUE(PumpUntil([&] { return edit->DroppedDown() && GetFocus() == calc->Handle(); }));
  EXPECT_TRUE(calc->IsPopupControl);
  EXPECT_EQ(calc->Edit(), edit);
  struct TMarkers : TObject {
    int Count = 0;
    void KeyWent(TObject*, Word& AKey, TShiftState) {
      if (AKey == VK_F13) ++Count;
    }
  } markers;
  calc->OnKeyDown = TKeyEvent::Bind<&TMarkers::KeyWent>(&markers);
  auto send = [&](std::vector<INPUT> inputs) {
    inputs.push_back(cxtest::KeyInput(VK_F13, false));
    inputs.push_back(cxtest::KeyInput(VK_F13, true));
    const int before = markers.Count;
    cxtest::SendInputs(inputs);
    ASSERT_TRUE(PumpUntil([&] { return markers.Count > before; }));
  };
  send(UnicodeTextInputs(L"+3="));
  EXPECT_EQ(edit->Text(), L"15");
  send(UnicodeTextInputs(L"1/0="));
  EXPECT_EQ(edit->Text(), L"Error");
  send(UnicodeTextInputs(L"5"));
  EXPECT_EQ(edit->Text(), L"Error") << "only clearing leaves the error";
  send({cxtest::KeyInput('C', false), cxtest::KeyInput('C', true)});
  EXPECT_EQ(edit->Text(), L"0");
}

// The calculator fits its window to its buttons as it is resized, and that
// second resize runs OnResize inside the first: a handler there that frees
// the calculator ends the resize, and the form goes on.
TEST(cxCalcLayout, AResizeHandlerRunWhileTheCalculatorFitsItsWindowMayFreeIt) {
  THeapGuard heap;
  TCalcForm form;
  TCalcFreer freer;
  freer.Victim = form.Calc;
  form.Calc->OnResize = TNotifyEvent::Bind<&TCalcFreer::Free>(&freer);
  TObjectWatch gone(form.Calc);
  form.Calc->SetBounds(10, 10, 260, 200);
  EXPECT_FALSE(gone.Alive());
  EXPECT_EQ(freer.Calls, 1);
  PumpQueuedMessages();
  EXPECT_EQ(form.Form->ControlCount(), 0);
}
