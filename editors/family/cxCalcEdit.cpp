/*
 * Implements a numeric editor whose popup is a calculator working directly on the editor's text.
 * Typed text is filtered character by character, turned into a double or Null for the edit value,
 * and turned back into text by the properties, which also decide precision, separators and
 * scientific form. The calculator reads and writes the editor's text through its display methods
 * and asks the editor to close the popup. Handlers run on the way may free the editor and the
 * calculator with it, so steps that can reach them check for survival before touching members
 * again. Registration at the end is counted, so initialize and finalize calls must pair up.
 */
#include "editors/family/cxCalcEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditViewData.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Assigned values
// ---------------------------------------------------------------------------

void TcxCalcEditPropertiesValues::SetPrecision(bool Value) {
  // An unchanged flag signals nothing; SetPrecision of the properties relies on a real change
  // signalling through here.
  if (FPrecision == Value) return;
  FPrecision = Value;
  if (Properties()) Properties()->Changed();
}

void TcxCalcEditPropertiesValues::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxCalcEditPropertiesValues*>(Source);
  // A source of another type has no precision flag to copy, so the inherited method alone decides
  // what to do with it.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The inherited copy and the precision flag can both signal a change; the update bracket makes
  // them one step, and the guard closes it even when an exception leaves the method.
  if (Properties()) Properties()->BeginUpdate();
  TFinally done{[&] {
    if (Properties()) Properties()->EndUpdate();
  }};
  inherited::Assign(Source);
  SetPrecision(source->Precision());
}

void TcxCalcEditPropertiesValues::RestoreDefaults() {
  if (Properties()) Properties()->BeginUpdate();
  TFinally done{[&] {
    if (Properties()) Properties()->EndUpdate();
  }};
  inherited::RestoreDefaults();
  // Clearing the flag leaves the stored number alone: the properties' Precision() then ignores it
  // and takes the provider's default, or 15 without a provider.
  SetPrecision(false);
}

BEGIN_CLASS(TcxCalcEditPropertiesValues, TcxTextEditPropertiesValues,
            (ConstructWith<TcxCalcEditPropertiesValues, TcxCustomEditProperties>))
  DefaultValue(b.Prop(L"Precision", &TcxCalcEditPropertiesValues::Precision, &TcxCalcEditPropertiesValues::SetPrecision),
               false);
END_CLASS

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

namespace {

// Read from the format settings at each call, so a separator changed at run time takes effect at
// once.
Char CalcEdDecimalSeparator() { return FormatSettings().DecimalSeparator; }

// Removes every thousand separator wherever it stands, without checking the grouping: with a comma
// as separator both 1,234 and 12,34 become 1234.
String CalcEdWithoutThousandSeparators(const String& AText) {
  String text = AText;
  std::erase(text, FormatSettings().ThousandSeparator);
  return text;
}

// The platform's text-to-extended conversion, kept to the range a double
// holds: a number beyond it would turn into infinity once stored.
bool CalcEdTextToDouble(const String& AText, double& AValue) {
  // On failure AValue is left untouched; callers that need a defined number must set it
  // themselves, as TryTextToFloat does with 0.
  long double value = 0;
  if (!cxCalcTryTextToFloat(AText, value, CalcEdDecimalSeparator())) return false;
  const long double magnitude = std::fabs(value);
  // Zero is let through first, as it lies below the smallest magnitude allowed. The upper limit is
  // a little under the largest double, so 1e308 passes while 1e309, still a good extended value,
  // is refused.
  if (value != 0 && (magnitude < 5e-324L || magnitude > 1.7e308L)) return false;
  AValue = static_cast<double>(value);
  return true;
}

// The digits the calculator works with are those the editor shows: a
// precision of 0 shows 15, and would otherwise leave the calculator two.
int CalcEdCalculatorPrecision(TcxCustomCalcEditProperties* AProperties) {
  const int precision = AProperties->Precision();
  return precision == 0 ? 15 : precision;
}

}  // namespace

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {
  // The base setter is called directly because this class's own SetBeepOnError would also signal a
  // change, which nobody needs during construction.
  TcxCustomEditProperties::SetBeepOnError(true);
  SetImmediateDropDown(false);
  SetPopupSizeable(false);
  SetValidateOnEnter(true);
}

void TcxCustomCalcEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomCalcEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  // Holds back the change signals of all the setters below until the copy is complete, and
  // releases them on an exception too.
  TFinally done{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetBeepOnError(source->BeepOnError());
  // The raw field is copied, not Precision(), which would cap it at 15 or put the provider's
  // default in its place. Without the flag in the source, the flag is cleared here so that this
  // object's data decides as well.
  if (source->AssignedValues()->Precision())
    SetPrecision(source->FPrecision);
  else
    AssignedValues()->SetPrecision(false);
  SetQuickClose(source->QuickClose());
  SetScientificFormat(source->ScientificFormat());
  SetUseThousandSeparator(source->UseThousandSeparator());
}

// AssignedValues() must be of this class, since the precision flag that Precision() and
// SetPrecision() consult exists only there.
TcxCustomEditPropertiesValuesClass TcxCustomCalcEditProperties::GetValuesObjectClass() const {
  return TcxCustomEditPropertiesValuesClass::Of<TcxCalcEditPropertiesValues>();
}

TcxCustomEditClass TcxCustomCalcEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxCalcEdit>();
}

// The provider's ready text is used only when the editor is unfocused, no display format is
// assigned here and the provider has a format of its own. In the other cases the value itself is
// taken and PrepareDisplayValue formats it.
TcxDataEditValueSource TcxCustomCalcEditProperties::GetEditValueSource(bool AEditFocused) {
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  const bool text = !AEditFocused && !AssignedValues()->DisplayFormat() && provider &&
                    provider->IsDisplayFormatDefined(!QueryDisplayFormatOptions().Contains(dfoNoCurrencyValue));
  return text ? evsText : evsValue;
}

int TcxCustomCalcEditProperties::Precision() const {
  // The stored number counts only while its assigned flag is set. Whatever the source, the result
  // is capped at 15, so a stored 20 reads back as 15; 0 passes through and is replaced by 15 where
  // digits are produced.
  int value = FPrecision;
  if (!AssignedValues()->Precision()) {
    IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
    value = provider ? provider->DefaultPrecision() : 15;
  }
  return std::min(value, 15);
}

void TcxCustomCalcEditProperties::SetPrecision(int Value) {
  // Clamped before the cast to a byte, which would otherwise wrap: 256 would become 0, whereas
  // here it becomes 255, and -1 becomes 0.
  const Byte value = Byte(std::clamp(Value, 0, 255));
  // Equal numbers are not enough to return: assigning the number the field already holds must
  // still set the flag, or the provider's default would stay in force.
  if (AssignedValues()->Precision() && FPrecision == value) return;
  FPrecision = value;
  // The flag's setter signals the change once; when it was set already, signal here.
  if (AssignedValues()->Precision())
    Changed();
  else
    AssignedValues()->SetPrecision(true);
}

// Adds the change signal to the base setter, so that HandlePropertiesChanged can pass the new
// setting on to the calculator.
void TcxCustomCalcEditProperties::SetBeepOnError(bool Value) {
  if (BeepOnError() == Value) return;
  TcxCustomEditProperties::SetBeepOnError(Value);
  Changed();
}

void TcxCustomCalcEditProperties::SetQuickClose(bool Value) {
  if (FQuickClose == Value) return;
  FQuickClose = Value;
  Changed();
}

void TcxCustomCalcEditProperties::SetScientificFormat(bool Value) {
  if (FScientificFormat == Value) return;
  FScientificFormat = Value;
  Changed();
}

void TcxCustomCalcEditProperties::SetUseThousandSeparator(bool Value) {
  if (FUseThousandSeparator == Value) return;
  FUseThousandSeparator = Value;
  Changed();
}

bool TcxCustomCalcEditProperties::TryTextToFloat(const String& AText, double& AValue) {
  // Thousand separators are dropped whether or not the properties show them, so text formatted
  // with the option on still reads after it is turned off.
  if (CalcEdTextToDouble(CalcEdWithoutThousandSeparators(AText), AValue)) return true;
  AValue = 0;
  return false;
}

String TcxCustomCalcEditProperties::FloatToDisplayText(double AValue) {
  const int precision = Precision() == 0 ? 15 : Precision();
  String text = FloatToStrF(AValue, FScientificFormat ? ffExponent : ffGeneral, precision, 0);
  if (UsesThousandSeparator(true)) cxInsertThousandSeparators(text);
  // Trailing zeros go from the mantissa only: 1.500E+3 becomes 1.5E+3. The test for a decimal
  // separator protects whole mantissas, whose zeros carry value.
  if (FScientificFormat && text.find(CalcEdDecimalSeparator()) != String::npos) {
    const size_t e = text.find_first_of(L"Ee");
    String exponent = e == String::npos ? String() : text.substr(e);
    // Without an exponent e is npos, and this takes the whole text as mantissa.
    String mantissa = text.substr(0, e);
    while (!mantissa.empty() && mantissa.back() == L'0') mantissa.pop_back();
    // When all decimals were zeros the separator is left at the end and goes too: 2.000E+3 is now
    // 2.E+3 and becomes 2E+3.
    if (!mantissa.empty() && mantissa.back() == CalcEdDecimalSeparator()) mantissa.pop_back();
    text = mantissa + exponent;
  }
  return text;
}

void TcxCustomCalcEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  // No value shows as empty text, not as 0, so the user can tell the two apart.
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || (VarIsStr(AEditValue) && AEditValue.AsString().empty())) {
    ADisplayValue = Variant(String());
    return;
  }
  double value = 0;
  if (VarIsStr(AEditValue)) {
    if (!TryTextToFloat(Trim(AEditValue.AsString()), value)) {
      // Text that is no number stays as it is rather than turning into 0.
      ADisplayValue = Variant(AEditValue.AsString());
      return;
    }
  } else {
    value = VarAsType(AEditValue, varDouble).AsDouble();
  }
  // The display format applies only while the editor is unfocused. During editing the plain number
  // is shown, because a format's extra characters could not be parsed back.
  if (!AEditFocused && AssignedValues()->DisplayFormat()) {
    ADisplayValue = Variant(FormatFloat(DisplayFormat(), value));
    return;
  }
  ADisplayValue = Variant(FloatToDisplayText(value));
}

bool TcxCustomCalcEditProperties::IsEditValueValid(Variant& AEditValue, bool) {
  // Null and empty are valid because a cleared editor yields Null. A string must be empty or parse
  // within the range of a double; other types that are not numeric are refused.
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || VarIsNumeric(AEditValue)) return true;
  if (!VarIsStr(AEditValue)) return false;
  const String text = AEditValue.AsString();
  double value = 0;
  return text.empty() || CalcEdTextToDouble(text, value);
}

BEGIN_CLASS(TcxCustomCalcEditProperties, TcxCustomPopupEditProperties,
            (ConstructWith<TcxCustomCalcEditProperties, TPersistent>))
  b.DeclareProp(L"AssignedValues", &TcxCustomCalcEditProperties::AssignedValues,
                &TcxCustomCalcEditProperties::SetAssignedValues);
  // The default declared here must agree with what the constructor sets: a value equal to the
  // default is not stored, so a mismatch would load as a different setting.
  DefaultValue(b.DeclareProp(L"BeepOnError", &TcxCustomCalcEditProperties::BeepOnError,
                             &TcxCustomCalcEditProperties::SetBeepOnError),
               true);
  // Only an assigned precision is stored: otherwise the data decides.
  b.DeclareProp(L"Precision", &TcxCustomCalcEditProperties::Precision, &TcxCustomCalcEditProperties::SetPrecision)
      .Stored = [](TObject* o) { return static_cast<TcxCustomCalcEditProperties*>(o)->AssignedValues()->Precision(); };
  DefaultValue(b.DeclareProp(L"QuickClose", &TcxCustomCalcEditProperties::QuickClose,
                             &TcxCustomCalcEditProperties::SetQuickClose),
               false);
  DefaultValue(b.DeclareProp(L"ScientificFormat", &TcxCustomCalcEditProperties::ScientificFormat,
                             &TcxCustomCalcEditProperties::SetScientificFormat),
               false);
  DefaultValue(b.DeclareProp(L"UseThousandSeparator", &TcxCustomCalcEditProperties::UseThousandSeparator,
                             &TcxCustomCalcEditProperties::SetUseThousandSeparator),
               false);
END_CLASS

BEGIN_CLASS(TcxCalcEditProperties, TcxCustomCalcEditProperties, (ConstructWith<TcxCalcEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"ButtonGlyph", L"ClearKey",
             L"DisplayFormat", L"ImeMode", L"ImeName", L"ImmediatePost", L"Precision",
             L"QuickClose", L"ReadOnly", L"ScientificFormat", L"UseLeftAlignmentOnEditing",
             L"UseThousandSeparator", L"OnCloseUp", L"OnInitPopup", L"OnPopup"});
  // Declared again with the values the constructor gives these two inherited properties.
  DefaultValue(b.Publish(L"ImmediateDropDown"), false);
  DefaultValue(b.Publish(L"ValidateOnEnter"), true);
END_CLASS

// ---------------------------------------------------------------------------
// The calculator bound to its editor
// ---------------------------------------------------------------------------

void TcxCalcEditPopupCalculator::SetCalcEdit(TcxCustomCalcEdit* AValue) {
  // Two pointers to the same editor are kept in step: the typed one for this class, the plain
  // control for the base class. Set the editor through here, not through SetEdit alone.
  FCalcEdit = AValue;
  SetEdit(AValue);
}

void TcxCalcEditPopupCalculator::RelayoutForFont() {
  AfterFontChange();
  Resize();
  // The popup is a tool for the editor's number: what one opening kept in
  // memory is not carried into the next.
  ClearMemory();
}

TcxCustomLookAndFeelPainterClass TcxCalcEditPopupCalculator::GetPainter() {
  // The painter is looked for in order: the editor's view info, then the look and feel of its
  // popup controls, then the base class's choice. Each can be absent, for instance before the view
  // info has a painter.
  if (!FCalcEdit) return TcxPopupCalculator::GetPainter();
  if (TcxCustomEditViewInfo* info = FCalcEdit->EditViewInfo())
    if (info->Painter) return info->Painter;
  return FCalcEdit->PopupControlsLookAndFeel() ? FCalcEdit->PopupControlsLookAndFeel()->Painter()
                                               : TcxPopupCalculator::GetPainter();
}

String TcxCalcEditPopupCalculator::GetDisplayText() { return FCalcEdit ? FCalcEdit->Text() : String(); }

void TcxCalcEditPopupCalculator::SetDisplayText(const String& AText) {
  // The new text reaches the editor's change handler at once outside a
  // button's step (a paste): it may free the editor, and this calculator with
  // it, so the editor is held here, not read from the calculator again.
  TcxCustomCalcEdit* edit = FCalcEdit;
  // The editor may refuse to enter editing; the text then stays as it was and is not marked as
  // modified.
  if (!edit || !edit->DoEditing()) return;
  TcxObjectLinkScope link(edit);
  edit->PutInnerText(AText);
  if (link.Alive()) edit->SetModifiedAfterEnter(true);
}

void TcxCalcEditPopupCalculator::LockEditorChanges(bool ALock, bool AInvokeChangedOnUnlock) {
  // Lets the engine hold the editor's change events while a button is carried out, so that
  // intermediate texts need not reach the handlers.
  if (FCalcEdit) FCalcEdit->LockChangeEvents(ALock, AInvokeChangedOnUnlock);
}

void TcxCalcEditPopupCalculator::KeyDown(Word& Key, TShiftState Shift) {
  // The calculator first: Enter has carried out = and Esc C by the time the
  // popup closes. Its handlers (the editor's change) may free the editor and
  // this calculator with it.
  if (!CallUserCode({this}, [&] { TcxPopupCalculator::KeyDown(Key, Shift); }) || !FCalcEdit) return;
  // Key is a reference, so the switch sees what the base class and its handlers left in it: a key
  // they set to 0 closes nothing.
  const bool alt = Shift.Contains(ssAlt);
  switch (Key) {
    // Tab is handed to the editor, which has its own handling for leaving the control.
    case VK_TAB: static_cast<TcxCustomMaskEdit*>(FCalcEdit)->KeyDown(Key, Shift); break;
    case VK_RETURN: HidePopup(this, crEnter); break;
    case VK_ESCAPE: HidePopup(this, crCancel); break;
    case VK_UP:
    case VK_DOWN:
      // Up and Down close only with Alt, the usual shortcut for a drop-down.
      if (alt) HidePopup(this, crClose);
      break;
    case VK_F4:
      // Alt+F4 is left alone, since it is the platform's shortcut for closing the window.
      if (!alt) HidePopup(this, crClose);
      break;
    case VK_INSERT:
      // The shift state must match exactly, so Ctrl+Shift+Insert does nothing. The paste goes by
      // way of the editor, which first checks that it may be edited and then calls the
      // calculator's paste.
      if (Shift == TShiftState{ssShift})
        FCalcEdit->PasteFromClipboard();
      else if (Shift == TShiftState{ssCtrl})
        CopyToClipboard();
      break;
    default: break;
  }
}

void TcxCalcEditPopupCalculator::KeyPress(Char& Key) {
  // Copied because the base class receives Key by reference and may change it. The base runs
  // first, so the result is already in the editor when quick close shuts the popup.
  const Char key = Key;
  if (!CallUserCode({this}, [&] { TcxPopupCalculator::KeyPress(Key); })) return;
  if (key == L'=' && FCalcEdit && FCalcEdit->ActiveProperties()->QuickClose()) HidePopup(this, crEnter);
}

IMPLEMENT_CLASS(TcxCalcEditPopupCalculator, TcxPopupCalculator, nullptr)

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomCalcEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomCalcEditProperties>();
}

TcxCustomEditPropertiesClass TcxCalcEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCalcEditProperties>();
}

void TcxCustomCalcEdit::InitializeEdit() {
  inherited::InitializeEdit();
  // Runs before the calculator exists; methods reached from here must cope with a null
  // FCalculator, as HandlePropertiesChanged does.
  SetValue(0);
  // The editor is passed as owner, so the calculator's life ends with the editor's.
  FCalculator = Make<TcxCalcEditPopupCalculator>(this);
  if (PopupWindow()) FCalculator->SetParent(PopupWindow());
  FCalculator->SetCalcEdit(this);
  // The button sizes are to follow the font height, which SetupPopupWindow supplies at each
  // opening, and not the client size.
  FCalculator->SetAutoFontSize(false);
  FCalculator->OnHidePopup = TcxEditClosePopupEvent::Bind<&TcxCustomCalcEdit::HidePopupForCalculator>(this);
  FCalculator->SetBeepOnError(ActiveProperties()->BeepOnError());
  FCalculator->SetPrecision(CalcEdCalculatorPrecision(ActiveProperties()));
  // Done last, once the calculator is bound to its editor and set up.
  ActiveProperties()->SetPopupControl(FCalculator);
}

void TcxCustomCalcEdit::BeforeDestruction() {
  // The calculator must not call back into an editor that is going.
  if (FCalculator) FCalculator->OnHidePopup = TcxEditClosePopupEvent();
  inherited::BeforeDestruction();
}

void TcxCustomCalcEdit::HidePopupForCalculator(TObject*, TcxEditCloseUpReason AReason) { ClosePopupWithReason(AReason); }

double TcxCustomCalcEdit::Value() {
  const Variant value = EditValue();
  // No value reads as 0 here, so a caller that must tell an empty editor from a zero has to look
  // at EditValue.
  if (VarIsNull(value) || VarIsEmpty(value) || (VarIsStr(value) && value.AsString().empty())) return 0;
  if (VarIsStr(value)) {
    double number = 0;
    // TryTextToFloat reports failure by its result and sets 0; raising keeps unreadable text from
    // passing for a real zero.
    if (!TcxCustomCalcEditProperties::TryTextToFloat(Trim(value.AsString()), number))
      throw EConvertError(L"'" + value.AsString() + L"' is not a valid floating point value");
    return number;
  }
  return VarAsType(value, varDouble).AsDouble();
}

void TcxCustomCalcEdit::SetValue(double AValue) { SetInternalEditValue(Variant(AValue)); }

void TcxCustomCalcEdit::PasteFromClipboard() {
  if (DoEditing() && FCalculator) FCalculator->PasteFromClipboard();
}

void TcxCustomCalcEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
  TcxCustomCalcEditProperties* properties = ActiveProperties();
  String text = VarToStr(ADisplayValue);
  // Separators are removed only when the editor itself inserts them. With a comma as separator,
  // 1,234 becomes 1234 with the option on and Null with it off, as the parser does not accept the
  // comma.
  if (properties->UseThousandSeparator() && !properties->ScientificFormat()) text = CalcEdWithoutThousandSeparators(text);
  text = Trim(text);
  double value = 0;
  // Text that is no number gives Null, not 0, and so does a number outside the range of a double.
  if (text.empty() || !CalcEdTextToDouble(text, value))
    AEditValue = Null();
  else
    AEditValue = Variant(value);
}

Variant TcxCustomCalcEdit::GetValueFromEditingText() {
  Variant value;
  // Uses the same conversion as posting, so the value seen while typing and the one stored later
  // agree.
  PrepareEditValue(Variant(Text()), value, true);
  return value;
}

void TcxCustomCalcEdit::KeyPress(Char& Key) {
  // Both keys give the current decimal separator, so either works under any regional setting. As a
  // consequence a thousand separator of comma or point cannot be typed, only inserted by
  // formatting.
  if (Key == L'.' || Key == L',') Key = FormatSettings().DecimalSeparator;
  inherited::KeyPress(Key);
}

bool TcxCustomCalcEdit::IsCharAcceptable(Char AChar) {
  // Control characters such as Backspace are no text input and must get through for editing to
  // work.
  if (AChar < 32) return true;
  bool accepted = cxIsNumericEditChar(AChar, 2);
  if (accepted) {
    const String current = Text();
    // The selection is clamped to the text because erase throws when the start lies beyond the
    // end.
    const int start = std::clamp(SelStart(), 0, static_cast<int>(current.size()));
    const int length = std::clamp(SelLength(), 0, static_cast<int>(current.size()) - start);
    String text = current;
    // Tries the key on a copy: the selection is removed, the character put in its place and the
    // result parsed. With 12 and the 2 selected, typing 5 tests 15; a second decimal separator
    // after 1.5 fails to parse and is refused.
    text.erase(size_t(start), size_t(length));
    // A lone minus is no number yet but begins one, so it is accepted when nothing else would
    // remain in the text.
    if (!(AChar == L'-' && text.empty())) {
      text.insert(text.begin() + start, AChar);
      double value = 0;
      accepted = TcxCustomCalcEditProperties::TryTextToFloat(text, value);
    }
  }
  if (!accepted && ActiveProperties()->BeepOnError()) MessageBeep(0);
  return accepted;
}

void TcxCustomCalcEdit::HandlePropertiesChanged(TObject* Sender) {
  // While the format settings are changing the properties need not be passed on.
  if (ActiveProperties()->FormatChanging()) return;
  TcxObjectLinkScope link(this);
  inherited::HandlePropertiesChanged(Sender);
  // The inherited step may have run a handler that freed the editor, so the link is tested before
  // any member. The inner editor and the calculator can both be absent while the editor is still
  // being built.
  if (!link.Alive() || !InnerEdit() || !FCalculator) return;
  TcxCustomCalcEditProperties* properties = ActiveProperties();
  FCalculator->SetBeepOnError(properties->BeepOnError());
  FCalculator->SetPrecision(CalcEdCalculatorPrecision(properties));
  // Setting the popup control can itself count as a change of the properties; the lock keeps it
  // from leading back into this handler.
  properties->LockUpdate(true);
  TFinally unlock{[&] { properties->LockUpdate(false); }};
  properties->SetPopupControl(FCalculator);
}

void TcxCustomCalcEdit::DoExit() {
  TcxObjectLinkScope link(this);
  // The display depends on the focus: after leaving, the display format or the provider's text
  // replaces the plain number shown during editing, so the text is built anew.
  inherited::DoExit();
  // The exit handler may have freed the editor.
  if (link.Alive()) DataBinding()->UpdateDisplayValue();
}

bool TcxCustomCalcEdit::CanOpenPopup() {
  return !ActiveProperties()->ReadOnly() && DataBinding()->IsDataAvailable() && inherited::CanOpenPopup();
}

void TcxCustomCalcEdit::InitializePopup() {
  // The properties hold a single popup control. If they serve several editors, another one's
  // calculator may be in place, so this editor puts its own back before each opening.
  if (FCalculator) ActiveProperties()->SetPopupControl(FCalculator);
  inherited::InitializePopup();
}

void TcxCustomCalcEdit::SetupPopupWindow() {
  inherited::SetupPopupWindow();
  // Order matters: the window handle and the editor's font must be in place before the layout,
  // which takes its measures from that font.
  FCalculator->HandleNeeded();
  FCalculator->Font()->Assign(StyledFont());
  FCalculator->RelayoutForFont();
}

void TcxCustomCalcEdit::HandlePopupShowed(TObject* Sender) {
  // The popup handler may free the editor.
  if (!CallUserCode({this}, [&] { inherited::HandlePopupShowed(Sender); })) return;
  // Clears the state of a key still held from the last closing, so the calculator starts this
  // opening with no button down.
  if (FCalculator) FCalculator->Init();
}

void TcxCustomCalcEdit::HandlePopupClosed(TObject* Sender) {
  // The 0 that replaces an error reaches the change handlers, which may free the editor.
  TcxObjectLinkScope link(this);
  // The calculator shows its error as ordinary editor text, recognised here by comparison with the
  // same resource string. It is replaced before the popup is gone, so that it does not remain as
  // the number.
  if (Text() == cxLookUpResourceString(&scxSCalcError)) SetValue(0);
  if (!link.Alive()) return;
  // The selection is set after that replacement, since the caret position depends on the length of
  // the final text.
  if (ActiveProperties()->AutoSelect())
    SelectAll();
  else
    SetSelStart(static_cast<int>(Text().size()));
  inherited::HandlePopupClosed(Sender);
}

BEGIN_CLASS(TcxCustomCalcEdit, TcxCustomPopupEdit, (ConstructWith<TcxCustomCalcEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomCalcEdit::Properties, &TcxCustomCalcEdit::SetProperties);
  // Not stored, because it is only a view of EditValue as a double; storing both would save the
  // same number twice.
  b.DeclareProp(L"Value", &TcxCustomCalcEdit::Value, &TcxCustomCalcEdit::SetValue).Stored = [](TObject*) {
    return false;
  };
END_CLASS

BEGIN_CLASS(TcxCalcEdit, TcxCustomCalcEdit, (ConstructWith<TcxCalcEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"TextHint",
                     L"EditValue", L"Value", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick",
                     L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// Filter helper and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterCalcEditHelper::Instance() {
  // One shared instance, created on first use. Registering and unregistering must pass the same
  // pointer, which the static guarantees.
  static const TcxFilterCalcEditHelper instance;
  return &instance;
}

TcxCustomEditClass TcxFilterCalcEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxCalcEdit>(); }

TcxCustomEditPropertiesClass TcxFilterCalcEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCalcEditProperties>();
}

// Numbers compare but never match a pattern, whatever the value type.
TcxFilterControlOperators TcxFilterCalcEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                                               TcxValueTypeClass,
                                                                               bool AExtendedSet) const {
  return TcxCustomFilterEditHelper::GetSupportedFilterOperators(AProperties, nullptr, AExtendedSet);
}

void TcxFilterCalcEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  // In a filter the popup closes as soon as = is pressed, through the calculator's KeyPress. The
  // cast passes over properties of another kind, which have no such option.
  if (auto* properties = dynamic_cast<TcxCustomCalcEditProperties*>(AProperties)) properties->SetQuickClose(true);
}

namespace {
// Kept inside a function so that it is ready on first use, whatever the order in which static
// objects are set up.
int& CalcEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxCalcEditInitialize() {
  // Only the first call registers. After two calls the count is 2, and the first finalize lowers
  // it to 1 and leaves everything registered.
  if (CalcEditInitCount()++ > 0) return;
  RegisterClass(TcxCalcEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxCalcEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryCalcItem));
  cxFilterEditsControllerInstance()->Register(TcxCalcEditProperties::StaticClass(), TcxFilterCalcEditHelper::Instance());
}

void cxCalcEditFinalize() {
  // A call without a matching initialize is ignored, so the count cannot go negative; only the
  // call that brings it to 0 unregisters.
  if (CalcEditInitCount() == 0 || --CalcEditInitCount() > 0) return;
  UnRegisterClass(TcxCalcEdit::StaticClass());
  // At shutdown the controller or the registry may already be gone, so each is asked for only if
  // it still exists.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxCalcEditProperties::StaticClass(),
                                                  TcxFilterCalcEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxCalcEditProperties::StaticClass());
}
