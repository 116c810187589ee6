// The calculator's arithmetic, its number texts and its key mapping.
#include "editors/family/cxCalc.h"

#include "editors/core/cxEditConsts.h"
#include "foundation/cxClasses.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// ===========================================================================
// Number texts
// ===========================================================================

bool cxCalcTryTextToFloat(const String& AText, long double& AValue, Char ADecimalSeparator) {
  const size_t n = AText.size();
  // The text is rewritten in C form, with a point for ADecimalSeparator, and goes to strtold once
  // its whole shape has been checked. AValue is written on success alone.
  size_t i = 0;
  while (i < n && AText[i] == L' ') ++i;
  std::string text;
  if (i < n && (AText[i] == L'+' || AText[i] == L'-')) text += char(AText[i++]);
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const Char c = AText[i];
    if (c >= L'0' && c <= L'9') {
      text += char(c);
      digits = true;
    } else if (c == ADecimalSeparator && !point) {
      text += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < n && (AText[i] == L'E' || AText[i] == L'e')) {
    text += 'e';
    ++i;
    if (i < n && (AText[i] == L'+' || AText[i] == L'-')) text += char(AText[i++]);
    if (i >= n || AText[i] < L'0' || AText[i] > L'9') return false;
    // A longer exponent only says "out of range" or "zero"; keep it short.
    // Its leading zeros say nothing and are not counted: "1E0000001" is 10.
    while (i + 1 < n && AText[i] == L'0' && AText[i + 1] >= L'0' && AText[i + 1] <= L'9') ++i;
    int length = 0;
    for (; i < n && AText[i] >= L'0' && AText[i] <= L'9'; ++i)
      if (length++ < 6) text += char(AText[i]);
  }
  while (i < n && AText[i] == L' ') ++i;
  // Whatever stopped the scan early is still unread here, so a thousand separator, a second
  // decimal separator or a letter makes the whole text fail instead of giving the part before it.
  if (i != n) return false;
  const long double value = std::strtold(text.c_str(), nullptr);
  if (!std::isfinite(value)) return false;
  AValue = value;
  return true;
}

// The number is first printed in scientific form and then laid out by hand from its digits and
// power. With a precision of 15, 12.5 prints as 1.25000000000000e+01, which gives the digits 125
// and the power 1, and so "12.5".
String cxCalcFloatToText(long double AValue, int APrecision, Char ADecimalSeparator) {
  if (std::isnan(AValue)) return L"NAN";
  if (std::isinf(AValue)) return AValue < 0 ? L"-INF" : L"INF";
  APrecision = std::clamp(APrecision, 1, 18);
  char buffer[64];
  // The first digit stands before the point, so APrecision - 1 are asked for after it. The MinGW
  // routine is used because the Microsoft runtime reads %Le as a plain double.
  __mingw_snprintf(buffer, sizeof buffer, "%.*Le", APrecision - 1, AValue);
  // d.ddddde[+-]x: the significant digits and the power of the first one.
  const std::string s = buffer;
  const size_t e = s.find('e');
  std::string digits;
  bool negative = false;
  for (size_t k = 0; k < e; ++k) {
    if (s[k] == '-') negative = true;
    if (s[k] >= '0' && s[k] <= '9') digits += s[k];
  }
  const int power = std::atoi(s.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Returning before the sign is added also makes negative zero a plain "0".
  if (digits == "0") return L"0";
  String r = negative ? L"-" : L"";
  // Digits before the decimal point, the platform's way of counting.
  const int exponent = power + 1;
  auto widen = [](const std::string& ADigits) { return String(ADigits.begin(), ADigits.end()); };
  // Fixed notation is left when the integer part has more digits than the precision, or when more
  // than four zeros would follow the decimal separator. At precision 15, 1e14 is still written out
  // and 1e15 becomes "1E15"; 0.00001 stays as it is and 0.000001 becomes "1E-6".
  if (exponent > APrecision || exponent < -4) {
    r += Char(digits[0]);
    if (digits.size() > 1) r += ADecimalSeparator + widen(digits.substr(1));
    return r + L'E' + IntToStr(power);
  }
  if (exponent <= 0) {
    r += L'0';
    r += ADecimalSeparator;
    r.append(size_t(-exponent), L'0');
    return r + widen(digits);
  }
  for (int k = 0; k < exponent; ++k) r += k < int(digits.size()) ? Char(digits[size_t(k)]) : L'0';
  if (int(digits.size()) > exponent) r += ADecimalSeparator + widen(digits.substr(size_t(exponent)));
  return r;
}

namespace {

String CalcRemoveThousandSeparators(const String& AText) {
  const Char separator = FormatSettings().ThousandSeparator;
  String r;
  for (Char c : AText)
    if (c != separator) r += c;
  return r;
}

void CalcBeep() { MessageBeep(0); }

}   // namespace

// ===========================================================================
// Value and clipboard
// ===========================================================================

Char TcxCustomCalculator::DecimalSeparator() const { return FormatSettings().DecimalSeparator; }

// The current number is kept as the display's text, so it is parsed at each call. An error reads
// as 0 because the display then holds a message; other text that is no number raises
// EConvertError, which ExecuteButton turns into the error display.
long double TcxCustomCalculator::Value() {
  if (FStatus == csError) return 0;
  String text = Trim(GetDisplayText());
  if (text.empty()) text = L"0";
  text = CalcRemoveThousandSeparators(text);
  long double value = 0;
  if (!cxCalcTryTextToFloat(text, value, DecimalSeparator()))
    throw EConvertError(L"'" + text + L"' is not a valid floating point value");
  return value;
}

void TcxCustomCalculator::SetValue(long double AValue) {
  // What is shown is what later steps calculate with, so a result is rounded to FPrecision digits
  // here. At 15 digits, 1 / 3 is kept as 0.333333333333333 and times 3 gives 0.999999999999999.
  const String text = cxCalcFloatToText(AValue, std::max<int>(FPrecision, 2), DecimalSeparator());
  if (text == GetDisplayText()) return;
  // The display reaches the editor's handlers, which may free the calculator.
  TAliveScope alive{this};
  SetDisplayText(text);
  if (alive && OnDisplayChange) OnDisplayChange(this);
}

void TcxCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(GetDisplayText()); }

void TcxCustomCalculator::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_UNICODETEXT) && !Clipboard()->HasFormat(CF_TEXT)) return;
  const String text =
      Trim(StringReplace(Clipboard()->AsText(), FormatSettings().CurrencyString, L"", TReplaceFlags{rfReplaceAll}));
  // A text that is no number (letters, thousand separators) pastes as 0.
  long double value = 0;
  if (!cxCalcTryTextToFloat(text, value, DecimalSeparator())) value = 0;
  // The display's handlers may free the calculator (with its editor).
  TAliveScope alive{this};
  SetValue(value);
  // The pasted number counts as typed: it ends an error, further digits are added to it and a
  // pending operation takes it as its second operand.
  if (alive) FStatus = csValid;
}

// ===========================================================================
// Keys
// ===========================================================================

TcxCalcButtonKind TcxCustomCalculator::GetButtonKindChar(Char Ch) {
  switch (Ch) {
    case 8: return cbBack;
    case L'%': return cbPercent;
    case L'*': return cbMul;
    case L'+': return cbAdd;
    case L',':
    case L'.': return cbDecimal;
    case L'-': return cbSub;
    case L'/': return cbDiv;
    case L'=': return cbEqual;
    case L'@': return cbSqrt;
    default:
      if (Ch >= L'0' && Ch <= L'9') return TcxCalcButtonKind(cbNum0 + (Ch - L'0'));
      return cbNone;
  }
}

TcxCalcButtonKind TcxCustomCalculator::GetButtonKindKey(Word Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_RETURN: return cbEqual;
    case VK_ESCAPE: return cbClear;
    case VK_DELETE: return cbCancel;
    case VK_F9: return cbSign;
    case L'C': return ctrl ? cbNone : cbClear;
    case L'L': return ctrl ? cbMC : cbNone;
    case L'M': return ctrl ? cbMS : cbNone;
    case L'P': return ctrl ? cbMP : cbNone;
    case L'R': return ctrl ? cbMR : cbRev;
    default: return cbNone;
  }
}

// ===========================================================================
// The engine
// ===========================================================================

void TcxCustomCalculator::ResetOperations() {
  // cbEqual as the operator means that nothing is pending, and csFirst that the next digit starts
  // a new number. Display and memory stay as they are.
  FOperator = cbEqual;
  FStatus = csFirst;
}

void TcxCustomCalculator::ClearMemory() {
  FMemory = 0;
  UpdateMemoryButtons();
}

void TcxCustomCalculator::BeginNumberEntry() {
  // Only the first key of a number replaces the old display by 0; later keys find csValid and go
  // on with the text.
  if (FStatus != csFirst) return;
  FStatus = csValid;
  SetDisplayText(L"0");
}

void TcxCustomCalculator::ShowError() {
  FStatus = csError;
  // Shown outside a calculation, the text reaches the editor's handlers at once.
  TAliveScope alive{this};
  SetDisplayText(cxLookUpResourceString(&scxSCalcError));
  if (alive && FBeepOnError) CalcBeep();
}

bool TcxCustomCalculator::SetResult(long double AValue) {
  // Beyond the extended range the result is no number to show or go on with.
  if (!std::isfinite(AValue)) {
    ShowError();
    return false;
  }
  // True means only that the number was finite: the handlers SetValue reaches may have freed the
  // calculator.
  SetValue(AValue);
  return true;
}

void TcxCustomCalculator::UpdateMemoryButtons() {
  const bool empty = FMemory == 0;
  FButtons[cbMC].Grayed = empty;
  FButtons[cbMR].Grayed = empty;
  InvalidateButton(cbMC);
  InvalidateButton(cbMR);
}

bool TcxCustomCalculator::ExecuteButton(TcxCalcButtonKind AKind) {
  TAliveScope alive{this};
  if (OnButtonClick && !CallUserCode({this}, [&] { OnButtonClick(this, AKind); })) return false;
  if (AKind == cbNone) return true;
  if (FStatus == csError && AKind != cbCancel && AKind != cbClear) {
    ShowError();
    return alive.Alive();
  }
  // The editor's notices are held back while the button works, so that a digit which first writes
  // "0" and then "7" is reported as one change, and only if the text differs from this one in the
  // end.
  const String before = GetDisplayText();
  LockEditorChanges(true, false);
  try {
    CarryOut(AKind);
  } catch (const EConvertError&) {
    // A display that is no number (a lone minus sign typed into the editor)
    // cannot be calculated with: the calculator shows its error, as for a
    // division by zero, rather than let the conversion error reach the user
    // from a key.
    if (alive) ShowError();
  } catch (...) {
    if (alive) LockEditorChanges(false, GetDisplayText() != before);
    throw;
  }
  // The display's handlers may have freed the calculator (with its editor);
  // the editor's change, fired as its events are unlocked, may free both.
  if (!alive) return false;
  LockEditorChanges(false, GetDisplayText() != before);
  return alive.Alive();
}

// Every change of the display reaches the editor's handlers, which may free
// the calculator: nothing of it is touched after one that did.
void TcxCustomCalculator::CarryOut(TcxCalcButtonKind AKind) {
  TAliveScope alive{this};
  const bool ready = FStatus == csFirst || FStatus == csValid;
  switch (AKind) {
    case cbNum0: case cbNum1: case cbNum2: case cbNum3: case cbNum4:
    case cbNum5: case cbNum6: case cbNum7: case cbNum8: case cbNum9: {
      BeginNumberEntry();
      if (!alive) return;
      String text = GetDisplayText();
      if (text == L"0") text.clear();
      const size_t minus = text.find(L'-');
      // The limit counts characters, the decimal separator among them. A minus sign adds itself
      // and all before it: at precision 15, "-12" may grow to 16 characters and "1E-5" to 18.
      const size_t limit = size_t(std::max<int>(FPrecision, 2)) + (minus == String::npos ? 0 : minus + 1);
      if (text.size() < limit) {
        text += Char(L'0' + (AKind - cbNum0));
        SetDisplayText(text);
      } else {
        SetDisplayText(text.empty() ? String(L"0") : text);
        if (alive && FBeepOnError) CalcBeep();
      }
      break;
    }
    case cbDecimal: {
      BeginNumberEntry();
      if (!alive) return;
      const String text = GetDisplayText();
      if (text.find(DecimalSeparator()) == String::npos) SetDisplayText(text + DecimalSeparator());
      break;
    }
    case cbBack: {
      BeginNumberEntry();
      if (!alive) return;
      const String text = GetDisplayText();
      // "7" and "-7" both go back to "0", which avoids leaving a lone minus sign; "12" becomes
      // "1".
      if (text.size() <= 1 || (text.size() == 2 && text[0] == L'-'))
        SetDisplayText(L"0");
      else
        SetDisplayText(text.substr(0, text.size() - 1));
      break;
    }
    case cbCancel:
    case cbClear:
      FStatus = csFirst;
      SetValue(0);
      if (alive) FOperator = cbEqual;
      break;
    case cbSign:
      SetResult(-Value());
      break;
    case cbSqrt:
    case cbRev: {
      if (!ready) break;
      // With an operation pending, the root or reciprocal becomes its second operand. In 2 + 9,
      // root, =, the 9 turns into 3 with csValid and the result is 5; without an operation csFirst
      // makes the next digit start afresh.
      const bool pending = FOperator == cbDiv || FOperator == cbMul || FOperator == cbSub || FOperator == cbAdd;
      FStatus = pending ? csValid : csFirst;
      const long double v = Value();
      if (AKind == cbSqrt ? v < 0 : v == 0) {
        ShowError();
        break;
      }
      SetResult(AKind == cbSqrt ? std::sqrt(v) : 1.0L / v);
      break;
    }
    case cbMC:
      FMemory = 0;
      UpdateMemoryButtons();
      break;
    case cbMS:
    case cbMP: {
      if (!ready) break;
      FStatus = csFirst;
      const long double memory = AKind == cbMS ? Value() : FMemory + Value();
      // Checked before it is stored, so a sum out of range leaves the old memory in place.
      if (!std::isfinite(memory)) {
        ShowError();
        break;
      }
      FMemory = memory;
      UpdateMemoryButtons();
      break;
    }
    case cbMR:
      if (!ready) break;
      // Going through csFirst makes BeginNumberEntry set csValid, so the recalled number counts as
      // typed: 5 + and a memory of 3 give 8.
      FStatus = csFirst;
      BeginNumberEntry();
      if (alive) SetValue(FMemory);
      break;
    case cbDiv: case cbMul: case cbSub: case cbAdd: case cbPercent: case cbEqual: {
      // An operation pending from before is carried out only if a number was entered since;
      // otherwise the new operator just replaces the old, so 2 + * 3 = gives 6. There is no
      // precedence: 2 + 3 * 4 = gives 20.
      if (FStatus == csValid) {
        FStatus = csFirst;
        long double v = Value();
        // Percent works out the second operand and then completes the operation: 200 + 10 % takes
        // 20 and shows 220, 200 * 10 % takes 0.1 and shows 20.
        if (AKind == cbPercent) {
          if (FOperator == cbDiv || FOperator == cbMul)
            v = v / 100;
          else if (FOperator == cbSub || FOperator == cbAdd)
            v = FOperand * v / 100;
        }
        switch (FOperator) {
          case cbDiv:
            if (v == 0)
              ShowError();
            else
              SetResult(FOperand / v);
            break;
          case cbMul: SetResult(FOperand * v); break;
          case cbSub: SetResult(FOperand - v); break;
          case cbAdd: SetResult(FOperand + v); break;
          default: break;
        }
      }
      if (!alive) return;
      FOperator = AKind;
      // Read back from the display, so the next step starts from the rounded number shown; after
      // an error it is 0.
      FOperand = Value();
      if ((AKind == cbPercent || AKind == cbEqual) && OnResult) OnResult(this);
      break;
    }
    default:
      break;
  }
}
