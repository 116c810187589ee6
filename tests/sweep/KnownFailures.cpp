#include "tests/sweep/KnownFailures.h"

namespace sweep {

// Grouped by the place of the fault: the function that goes on with what the
// handler freed (the first of the callers that is the library's own), with
// the classes that share it where one entry stands for several.

const std::vector<TKnownFailure>& KnownEditorFailures() {
  static const std::vector<TKnownFailure> table = {
    // platform/gui/StdCtrls.cpp: TButtonControl::WndProc
    {"TcxRadioGroup", "OnClick", "click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "double click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "double click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "double click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "double click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "double click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "double click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "press, release away from button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "press, release away from button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "press, release away from button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "press, release away from radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "press, release away from radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnClick", "press, release away from radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "double click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "double click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "double click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "double click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "double click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "double click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "press, release away from button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "press, release away from button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "press, release away from button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "press, release away from radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "press, release away from radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEditing", "press, release away from radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "double click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "double click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "double click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "double click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "double click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "double click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "press, release away from button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "press, release away from button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "press, release away from button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "press, release away from radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "press, release away from radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "OnEnter", "press, release away from radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "double click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "double click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "double click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "double click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "double click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "double click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "press, release away from button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "press, release away from button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "press, release away from button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "press, release away from radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "press, release away from radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnChange", "press, release away from radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "double click button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "double click button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "double click button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "double click radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "double click radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "double click radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "press, release away from button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "press, release away from button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "press, release away from button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "press, release away from radio button 1", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "press, release away from radio button 2", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "press, release away from radio button 3", "*", "platform/gui/StdCtrls.cpp TButtonControl::WndProc"},
    // ?: TEdit::~TEdit
    {"TcxCurrencyEdit", "Properties.OnChange", "focus out by a click on the next control", "sender", "? TEdit::~TEdit"},
    {"TcxDateEdit", "Properties.OnChange", "focus out by a click on the next control", "sender", "? TEdit::~TEdit"},
    {"TcxCurrencyEdit", "Properties.OnChange", "key Tab", "sender", "? TEdit::~TEdit"},
    // ?: TWindowItemStrings::RestoreToWindow
    {"TcxComboBox", "Properties.OnMeasureItem", "click button 1", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "click button 1", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "double click button 1", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "double click button 1", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, Alt+Up", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, Alt+Up", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, Enter", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, Enter", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, Escape", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, Escape", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, click away", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, click away", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, click the popup's first line", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, click the popup's first line", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, click the popup's middle", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, click the popup's middle", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, close from code", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, close from code", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key Alt+Down", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key Alt+Down", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key F4", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key F4", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key Space", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key Space", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key a letter", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key a letter", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxComboBox", "Properties.OnMeasureItem", "press, release away from button 1", "*", "? TWindowItemStrings::RestoreToWindow"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "press, release away from button 1", "*", "? TWindowItemStrings::RestoreToWindow"},
    // editors/family/cxCalcEdit.cpp: TcxCalcEditPopupCalculator::KeyDown
    {"TcxCalcEdit", "Properties.OnChange", "drop down from code, Escape", "*", "editors/family/cxCalcEdit.cpp TcxCalcEditPopupCalculator::KeyDown"},
    // foundation/cxControls.cpp: TcxControl::DoContextPopup (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit, TcxSpinEdit, TcxTimeEdit)
    {"*", "OnContextPopup", "right click button 1", "*", "foundation/cxControls.cpp TcxControl::DoContextPopup"},
    // (TcxMRUEdit, TcxSpinEdit, TcxTimeEdit)
    {"*", "OnContextPopup", "right click button 2", "*", "foundation/cxControls.cpp TcxControl::DoContextPopup"},
    // (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxCheckBox, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxHyperLinkEdit, TcxImageComboBox, TcxMRUEdit, TcxMaskEdit, TcxMemo, TcxPopupEdit, TcxRadioGroup, TcxSpinEdit, TcxTextEdit, TcxTimeEdit)
    {"*", "OnContextPopup", "right click the text", "*", "foundation/cxControls.cpp TcxControl::DoContextPopup"},
    // foundation/cxControls.cpp: TcxControl::MouseMove (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseMove", "press, release away from button 1", "*", "foundation/cxControls.cpp TcxControl::MouseMove"},
    {"TcxMRUEdit", "OnMouseMove", "press, release away from button 2", "*", "foundation/cxControls.cpp TcxControl::MouseMove"},
    // (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxCheckBox, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxHyperLinkEdit, TcxImage, TcxImageComboBox, TcxMRUEdit, TcxMaskEdit, TcxMemo, TcxPopupEdit, TcxSpinEdit, TcxTextEdit, TcxTimeEdit)
    {"*", "OnMouseMove", "press, release away from the text", "*", "foundation/cxControls.cpp TcxControl::MouseMove"},
    {"TcxImage", "OnMouseMove", "right click the text", "*", "foundation/cxControls.cpp TcxControl::MouseMove"},
    // editors/family/cxBlobEdit.cpp: TcxCustomBlobEdit::InitializePopup
    {"TcxBlobEdit", "Properties.OnInitPopup", "click button 1", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "click the text", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "double click button 1", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "double click the text", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, Alt+Up", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, Enter", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, Escape", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, click away", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, click the popup's first line", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, click the popup's middle", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "drop down from code, close from code", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "key Alt+Down", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "key F4", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "key Space", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "key a letter", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "press, release away from button 1", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    {"TcxBlobEdit", "Properties.OnInitPopup", "press, release away from the text", "*", "editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup"},
    // editors/family/cxCalcEdit.cpp: TcxCustomCalcEdit::HandlePopupShowed
    {"TcxCalcEdit", "Properties.OnPopup", "click button 1", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "double click button 1", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, Alt+Up", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, Enter", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, Escape", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, click away", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, click the popup's first line", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, click the popup's middle", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "drop down from code, close from code", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "key Alt+Down", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "key F4", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    {"TcxCalcEdit", "Properties.OnPopup", "press, release away from button 1", "*", "editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed"},
    // editors/family/cxCalcEngine.cpp: TcxCustomCalculator::CarryOut
    {"TcxCalcEdit", "OnEditing", "drop down from code, click the popup's middle", "*", "editors/family/cxCalcEngine.cpp TcxCustomCalculator::CarryOut"},
    // editors/family/cxCalcEngine.cpp: TcxCustomCalculator::SetValue
    {"TcxCalcEdit", "OnEditing", "drop down from code, Escape", "*", "editors/family/cxCalcEngine.cpp TcxCustomCalculator::SetValue"},
    {"TcxCalcEdit", "OnEditing", "drop down from code, click the popup's first line", "*", "editors/family/cxCalcEngine.cpp TcxCustomCalculator::SetValue"},
    // editors/family/cxCalendar.cpp: TcxCustomCalendar::DoButtonAction
    {"TcxDateEdit", "OnEditing", "drop down from code, click calendar button btnClear", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::DoButtonAction"},
    {"TcxDateEdit", "OnEditing", "drop down from code, click calendar button btnToday", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::DoButtonAction"},
    {"TcxDateEdit", "Properties.OnChange", "drop down from code, click calendar button btnClear", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::DoButtonAction"},
    {"TcxDateEdit", "Properties.OnChange", "drop down from code, click calendar button btnToday", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::DoButtonAction"},
    {"TcxDateEdit", "Properties.OnEditValueChanged", "drop down from code, click calendar button btnClear", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::DoButtonAction"},
    {"TcxDateEdit", "Properties.OnEditValueChanged", "drop down from code, click calendar button btnToday", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::DoButtonAction"},
    // editors/family/cxCalendar.cpp: TcxCustomCalendar::MouseUp
    {"TcxDateEdit", "OnEditing", "drop down from code, click a calendar day", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::MouseUp"},
    {"TcxDateEdit", "Properties.OnChange", "drop down from code, click a calendar day", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::MouseUp"},
    {"TcxDateEdit", "Properties.OnEditValueChanged", "drop down from code, click a calendar day", "*", "editors/family/cxCalendar.cpp TcxCustomCalendar::MouseUp"},
    // editors/family/cxCheckBox.cpp: TcxCustomCheckBox::StoreEditValue
    {"TcxCheckBox", "OnClick", "click the text", "*", "editors/family/cxCheckBox.cpp TcxCustomCheckBox::StoreEditValue"},
    {"TcxCheckBox", "OnClick", "double click the text", "*", "editors/family/cxCheckBox.cpp TcxCustomCheckBox::StoreEditValue"},
    {"TcxCheckBox", "OnClick", "key Space", "*", "editors/family/cxCheckBox.cpp TcxCustomCheckBox::StoreEditValue"},
    // editors/core/cxDropDownEditComboBox.cpp: TcxCustomComboBox::FireDrawItem
    {"TcxComboBox", "Properties.OnDrawItem", "click button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "click button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, Alt+Up", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, Alt+Up", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, Enter", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, Enter", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, Escape", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, Escape", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, click away", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, click away", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, click the popup's first line", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, click the popup's first line", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, click the popup's middle", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, click the popup's middle", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, close from code", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, close from code", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key Alt+Down", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key Alt+Down", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key F4", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key F4", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key Space", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key Space", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key a letter", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key a letter", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "press, release away from button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "press, release away from button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::FireDrawItem"},
    // editors/core/cxDropDownEditComboBox.cpp: TcxCustomComboBox::HandlePopupShowed (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "click button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    {"TcxImageComboBox", "Properties.OnPopup", "click the text", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "double click button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    {"TcxImageComboBox", "Properties.OnPopup", "double click the text", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, Alt+Up", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, Enter", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, Escape", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, click away", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, click the popup's first line", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, click the popup's middle", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "drop down from code, close from code", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "key Alt+Down", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "key F4", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "key Space", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "key a letter", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnPopup", "press, release away from button 1", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    {"TcxImageComboBox", "Properties.OnPopup", "press, release away from the text", "*", "editors/core/cxDropDownEditComboBox.cpp TcxCustomComboBox::HandlePopupShowed"},
    // editors/family/cxDateEdit.cpp: TcxCustomDateEdit::HandlePopupClosed
    {"TcxDateEdit", "Properties.OnClosePopup", "double click button 1", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, Alt+Up", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, Enter", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, Escape", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, click a calendar day", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, click away", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, click calendar button btnClear", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, click calendar button btnToday", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnClosePopup", "drop down from code, close from code", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "double click button 1", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, Alt+Up", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, Enter", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, Escape", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, click a calendar day", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, click away", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, click calendar button btnClear", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, click calendar button btnToday", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    {"TcxDateEdit", "Properties.OnCloseUp", "drop down from code, close from code", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupClosed"},
    // editors/family/cxDateEdit.cpp: TcxCustomDateEdit::HandlePopupShowed
    {"TcxDateEdit", "Properties.OnPopup", "click button 1", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "double click button 1", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, Alt+Up", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, Enter", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, Escape", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click a calendar day", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click away", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar arrow caNextMonth", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar arrow caNextYear", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar arrow caPrevMonth", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar arrow caPrevYear", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar button btnClear", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar button btnNow", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar button btnOk", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click calendar button btnToday", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, click the calendar's month", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "drop down from code, close from code", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "key Alt+Down", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "key F4", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    {"TcxDateEdit", "Properties.OnPopup", "press, release away from button 1", "*", "editors/family/cxDateEdit.cpp TcxCustomDateEdit::HandlePopupShowed"},
    // editors/core/cxDropDownEdit.cpp: TcxCustomDropDownEdit::DoMouseWheel (TcxComboBox, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::DoMouseWheel"},
    // editors/core/cxDropDownEdit.cpp: TcxCustomDropDownEdit::MouseDown (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnEnter", "click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnEnter", "click button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxBlobEdit", "OnEnter", "click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxImageComboBox", "OnEnter", "click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnEnter", "double click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnEnter", "double click button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxBlobEdit", "OnEnter", "double click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxImageComboBox", "OnEnter", "double click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnEnter", "press, release away from button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnEnter", "press, release away from button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxBlobEdit", "OnEnter", "press, release away from the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxImageComboBox", "OnEnter", "press, release away from the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnEnter", "right click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnEnter", "right click button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxBlobEdit", "OnEnter", "right click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxImageComboBox", "OnEnter", "right click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnMouseDown", "click button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "double click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnMouseDown", "double click button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "double click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "press, release away from button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnMouseDown", "press, release away from button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "press, release away from the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "right click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxMRUEdit", "OnMouseDown", "right click button 2", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxBlobEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "OnMouseDown", "right click the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxDateEdit", "Properties.OnChange", "click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxDateEdit", "Properties.OnChange", "double click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxDateEdit", "Properties.OnChange", "press, release away from button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    {"TcxDateEdit", "Properties.OnChange", "right click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "Properties.OnInitPopup", "click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "Properties.OnInitPopup", "double click button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // (TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "Properties.OnInitPopup", "press, release away from button 1", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::MouseDown"},
    // editors/core/cxDropDownEdit.cpp: TcxCustomDropDownEdit::ProcessKeyDown (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "OnEditing", "drop down from code, Enter", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::ProcessKeyDown"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnClosePopup", "drop down from code, Enter", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::ProcessKeyDown"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnClosePopup", "drop down from code, Escape", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::ProcessKeyDown"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnCloseUp", "drop down from code, Enter", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::ProcessKeyDown"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "Properties.OnCloseUp", "drop down from code, Escape", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::ProcessKeyDown"},
    // editors/core/cxDropDownEdit.cpp: TcxCustomDropDownEdit::TakeLookupSelection (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "OnEditing", "drop down from code, click the popup's first line", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::TakeLookupSelection"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit)
    {"*", "OnEditing", "drop down from code, click the popup's middle", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::TakeLookupSelection"},
    // editors/core/cxEdit.cpp: TcxCustomEdit::DblClickTimerTick
    {"TcxTimeEdit", "OnEditing", "click button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "OnEditing", "click button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "OnEditing", "double click button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "OnEditing", "double click button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "OnEditing", "press, release away from button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "OnEditing", "press, release away from button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxHyperLinkEdit", "OnMouseLeave", "press, release away from the text", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "click button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "click button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "double click button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "double click button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "key Alt+Down", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "key Down", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "key Page Down", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "key Page Up", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "key Up", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "press, release away from button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "press, release away from button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxTimeEdit", "Properties.OnChange", "the wheel turned over the text", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    {"TcxCheckBox", "Properties.OnEditValueChanged", "EditValue from code", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "Properties.OnInitPopup", "key Space", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    // (TcxComboBox, TcxImageComboBox, TcxMRUEdit, TcxPopupEdit)
    {"*", "Properties.OnInitPopup", "key a letter", "*", "editors/core/cxEdit.cpp TcxCustomEdit::DblClickTimerTick"},
    // editors/core/cxEdit.cpp: TcxCustomEdit::FireButtonClick (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxPopupEdit, TcxSpinEdit, TcxTimeEdit)
    {"*", "Properties.OnButtonClick", "click button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    // (TcxRadioGroup, TcxSpinEdit, TcxTimeEdit)
    {"*", "Properties.OnButtonClick", "click button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "click button 3", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "click radio button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "click radio button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "click radio button 3", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    // (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxImageComboBox, TcxPopupEdit, TcxRadioGroup, TcxSpinEdit, TcxTimeEdit)
    {"*", "Properties.OnButtonClick", "double click button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    // (TcxRadioGroup, TcxSpinEdit, TcxTimeEdit)
    {"*", "Properties.OnButtonClick", "double click button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "double click button 3", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "double click radio button 1", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "double click radio button 2", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxRadioGroup", "Properties.OnButtonClick", "double click radio button 3", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxSpinEdit", "Properties.OnButtonClick", "key Up", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    {"TcxTimeEdit", "Properties.OnButtonClick", "key Up", "*", "editors/core/cxEdit.cpp TcxCustomEdit::FireButtonClick"},
    // editors/core/cxEdit.cpp: TcxCustomEdit::InnerControlFallbackHandler
    {"TcxDateEdit", "Properties.OnChange", "WM_CUT to the inner edit", "*", "editors/core/cxEdit.cpp TcxCustomEdit::InnerControlFallbackHandler"},
    {"TcxDateEdit", "Properties.OnChange", "key Ctrl+X", "*", "editors/core/cxEdit.cpp TcxCustomEdit::InnerControlFallbackHandler"},
    // (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxHyperLinkEdit, TcxImageComboBox, TcxMRUEdit, TcxMaskEdit, TcxMemo, TcxPopupEdit, TcxSpinEdit, TcxTextEdit, TcxTimeEdit)
    {"*", "OnEditing", "WM_CUT to the inner edit", "*", "editors/core/cxEdit.cpp TcxCustomEdit::InnerControlFallbackHandler"},
    // editors/family/cxHyperLinkEdit.cpp: TcxCustomHyperLinkEdit::DoStartClick
    {"TcxHyperLinkEdit", "Properties.OnStartClick", "double click the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::DoStartClick"},
    // editors/core/cxTextEditInner.cpp: TcxCustomInnerTextEditHelper::SetEditValue (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxHyperLinkEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit, TcxTimeEdit)
    {"*", "Properties.OnChange", "EditValue from code", "*", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    // (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxHyperLinkEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit, TcxTimeEdit)
    {"*", "Properties.OnChange", "ItemIndex from code", "*", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    // (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxHyperLinkEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxTextEdit)
    {"*", "Properties.OnChange", "SelText from code", "*", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    // (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit)
    {"*", "Properties.OnChange", "WM_CLEAR to the inner edit", "*", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxCurrencyEdit", "Properties.OnChange", "click the text", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxDateEdit", "Properties.OnChange", "click the text", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxCurrencyEdit", "Properties.OnChange", "double click the text", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxDateEdit", "Properties.OnChange", "double click the text", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxCurrencyEdit", "Properties.OnChange", "focus out by a click on the next control", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxDateEdit", "Properties.OnChange", "focus out by a click on the next control", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxCurrencyEdit", "Properties.OnChange", "key Tab", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxDateEdit", "Properties.OnChange", "key Tab", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxCurrencyEdit", "Properties.OnChange", "press, release away from the text", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxDateEdit", "Properties.OnChange", "press, release away from the text", "form", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxCurrencyEdit", "Properties.OnChange", "right click the text", "*", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    {"TcxDateEdit", "Properties.OnChange", "right click the text", "*", "editors/core/cxTextEditInner.cpp TcxCustomInnerTextEditHelper::SetEditValue"},
    // editors/family/cxMemo.cpp: TcxCustomMemo::ApplyProgrammaticTextChange
    {"TcxMemo", "Properties.OnChange", "SelText from code", "*", "editors/family/cxMemo.cpp TcxCustomMemo::ApplyProgrammaticTextChange"},
    {"TcxMemo", "Properties.OnEditValueChanged", "SelText from code", "*", "editors/family/cxMemo.cpp TcxCustomMemo::ApplyProgrammaticTextChange"},
    // editors/family/cxRadioGroup.cpp: TcxCustomRadioGroup::SetItemIndex
    {"TcxRadioGroup", "OnClick", "ItemIndex from code", "*", "editors/family/cxRadioGroup.cpp TcxCustomRadioGroup::SetItemIndex"},
    {"TcxRadioGroup", "Properties.OnChange", "ItemIndex from code", "*", "editors/family/cxRadioGroup.cpp TcxCustomRadioGroup::SetItemIndex"},
    {"TcxRadioGroup", "Properties.OnEditValueChanged", "ItemIndex from code", "*", "editors/family/cxRadioGroup.cpp TcxCustomRadioGroup::SetItemIndex"},
    // editors/family/cxSpinEdit.cpp: TcxCustomSpinEdit::CutToClipboard
    {"TcxTimeEdit", "Properties.OnChange", "WM_CUT to the inner edit", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard"},
    {"TcxTimeEdit", "Properties.OnChange", "key Ctrl+X", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard"},
    // editors/core/cxTextEdit.cpp: TcxCustomTextEdit::CallOnNewLookupDisplayText
    {"TcxMRUEdit", "Properties.OnNewLookupDisplayText", "drop down from code, Enter", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::CallOnNewLookupDisplayText"},
    {"TcxMRUEdit", "Properties.OnNewLookupDisplayText", "key Enter", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::CallOnNewLookupDisplayText"},
    // editors/core/cxTextEdit.cpp: TcxCustomTextEdit::ClearSelection (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxDateEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit)
    {"*", "OnEditing", "WM_CLEAR to the inner edit", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::ClearSelection"},
    // editors/core/cxTextEdit.cpp: TcxCustomTextEdit::CutToClipboard (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit)
    {"*", "Properties.OnChange", "WM_CUT to the inner edit", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::CutToClipboard"},
    // (TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxCurrencyEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit)
    {"*", "Properties.OnChange", "key Ctrl+X", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::CutToClipboard"},
    // editors/core/cxTextEditKeys.cpp: TcxCustomTextEdit::HandleLookupCurrentChanged
    {"TcxImageComboBox", "Properties.OnChange", "ItemIndex from code", "*", "editors/core/cxTextEditKeys.cpp TcxCustomTextEdit::HandleLookupCurrentChanged"},
    // (TcxButtonEdit, TcxComboBox, TcxHyperLinkEdit, TcxImageComboBox, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxTextEdit)
    {"*", "Properties.OnEditValueChanged", "ItemIndex from code", "*", "editors/core/cxTextEditKeys.cpp TcxCustomTextEdit::HandleLookupCurrentChanged"},
    // editors/core/cxTextEdit.cpp: TcxCustomTextEdit::PasteFromClipboard (TcxButtonEdit, TcxComboBox, TcxCurrencyEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit)
    {"*", "Properties.OnChange", "WM_PASTE to the inner edit", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::PasteFromClipboard"},
    // (TcxButtonEdit, TcxComboBox, TcxCurrencyEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxSpinEdit, TcxTextEdit)
    {"*", "Properties.OnChange", "key Ctrl+V", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::PasteFromClipboard"},
    // editors/core/cxTextEditKeys.cpp: TcxCustomTextEdit::SetItemIndex
    {"TcxBlobEdit", "Properties.OnChange", "ItemIndex from code", "*", "editors/core/cxTextEditKeys.cpp TcxCustomTextEdit::SetItemIndex"},
    {"TcxMemo", "Properties.OnChange", "ItemIndex from code", "*", "editors/core/cxTextEditKeys.cpp TcxCustomTextEdit::SetItemIndex"},
    // (TcxBlobEdit, TcxCalcEdit, TcxCurrencyEdit, TcxDateEdit, TcxMemo, TcxSpinEdit, TcxTimeEdit)
    {"*", "Properties.OnEditValueChanged", "ItemIndex from code", "*", "editors/core/cxTextEditKeys.cpp TcxCustomTextEdit::SetItemIndex"},
    // editors/core/cxTextEdit.cpp: TcxCustomTextEdit::SetSelText (TcxBlobEdit, TcxButtonEdit, TcxCalcEdit, TcxComboBox, TcxDateEdit, TcxHyperLinkEdit, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxTextEdit)
    {"*", "OnEditing", "SelText from code", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelText"},
    // editors/core/cxTextEditLookupData.cpp: TcxCustomTextEditLookupData::SetCurrentKey (TcxButtonEdit, TcxComboBox, TcxHyperLinkEdit, TcxImageComboBox, TcxMRUEdit, TcxMaskEdit, TcxPopupEdit, TcxTextEdit)
    {"*", "OnEditing", "ItemIndex from code", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomTextEditLookupData::SetCurrentKey"},
    {"TcxImageComboBox", "OnEditing", "key End", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomTextEditLookupData::SetCurrentKey"},
    {"TcxImageComboBox", "OnEditing", "key Home", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomTextEditLookupData::SetCurrentKey"},
    // ?: TcxHyperLinkEditViewInfo::Publish
    {"TcxHyperLinkEdit", "OnMouseDown", "click the text", "*", "? TcxHyperLinkEditViewInfo::Publish"},
    {"TcxHyperLinkEdit", "OnMouseDown", "double click the text", "*", "? TcxHyperLinkEditViewInfo::Publish"},
    {"TcxHyperLinkEdit", "OnMouseDown", "press, release away from the text", "*", "? TcxHyperLinkEditViewInfo::Publish"},
    {"TcxHyperLinkEdit", "OnMouseUp", "click the text", "*", "? TcxHyperLinkEditViewInfo::Publish"},
    {"TcxHyperLinkEdit", "OnMouseUp", "double click the text", "*", "? TcxHyperLinkEditViewInfo::Publish"},
    {"TcxHyperLinkEdit", "OnMouseUp", "press, release away from the text", "*", "? TcxHyperLinkEditViewInfo::Publish"},
    // ?: editorsweep::TEditSubject::~TEditSubject
    {"TcxCurrencyEdit", "Properties.OnChange", "click the text", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
    {"TcxDateEdit", "Properties.OnChange", "click the text", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
    {"TcxCurrencyEdit", "Properties.OnChange", "double click the text", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
    {"TcxDateEdit", "Properties.OnChange", "double click the text", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
    {"TcxDateEdit", "Properties.OnChange", "key Tab", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
    {"TcxCurrencyEdit", "Properties.OnChange", "press, release away from the text", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
    {"TcxDateEdit", "Properties.OnChange", "press, release away from the text", "sender", "? editorsweep::TEditSubject::~TEditSubject"},
  };
  return table;
}

const std::vector<TKnownFailure>& KnownBarFailures() {
  static const std::vector<TKnownFailure> table = {
    // ?: ?
    {"TdxBarCombo", "OnMeasureItem", "click its right end", "*", "? ?"},
    {"TdxBarCombo", "OnMeasureItem", "click, then the entry of its menu, its right end", "*", "? ?"},
    {"TdxBarCombo", "OnMeasureItem", "double click its right end", "*", "? ?"},
    {"TdxBarCombo", "OnMeasureItem", "press, release away from its right end", "*", "? ?"},
    // bars/controls/dxBarSubItemControls.cpp: TContainerItemSubMenuControl::~TContainerItemSubMenuControl
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "double click it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "double click it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "double click its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "double click its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "press, release away from it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "press, release away from it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "press, release away from its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "press, release away from its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "double click it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "double click its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "press, release away from it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "press, release away from its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    {"TdxBarListItem", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarSubItemControls.cpp TContainerItemSubMenuControl::~TContainerItemSubMenuControl"},
    // bars/model/dxBarEditItems.cpp: TCustomdxBarCombo::DropDownAt
    {"TCustomdxBarCombo", "OnDropDown", "click its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TdxBarCombo", "OnDropDown", "click its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TCustomdxBarCombo", "OnDropDown", "click, then the entry of its menu, its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TdxBarCombo", "OnDropDown", "click, then the entry of its menu, its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TCustomdxBarCombo", "OnDropDown", "double click its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TdxBarCombo", "OnDropDown", "double click its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TCustomdxBarCombo", "OnDropDown", "in its edit, Alt+Down", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TdxBarCombo", "OnDropDown", "in its edit, Alt+Down", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TCustomdxBarCombo", "OnDropDown", "in its edit, F4", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TdxBarCombo", "OnDropDown", "in its edit, F4", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TCustomdxBarCombo", "OnDropDown", "press, release away from its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    {"TdxBarCombo", "OnDropDown", "press, release away from its right end", "*", "bars/model/dxBarEditItems.cpp TCustomdxBarCombo::DropDownAt"},
    // bars/model/dxBarSubItems.cpp: TCustomdxBarContainerItem::AddContainedLinks (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "Alt, Down, then Enter on its menu's entry", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "Alt, then Down", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "Alt, then Enter", "form", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "Alt, then Up", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "Alt, then its accelerator letter", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "click it", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "click its right end", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "click, then the entry of its menu, it", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "click, then the entry of its menu, its right end", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "double click it", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "double click its right end", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "in a popup menu, Down and Enter", "sender", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "in a popup menu, Escape", "sender", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "in a popup menu, a click on it", "sender", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "press, release away from it", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "press, release away from its right end", "*", "bars/model/dxBarSubItems.cpp TCustomdxBarContainerItem::AddContainedLinks"},
    // bars/controls/dxBarControls.cpp: TCustomdxBarControl::DestroyLinkControls
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then Alt", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then Down and Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then Escape", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then a click away", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then a click on its entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then a right click on its entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then its entry's accelerator", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarContainerItem", "BarManager.OnClickItem", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarSubItem", "BarManager.OnClickItem", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, then Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarContainerItem", "BarManager.OnClickItem", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarSubItem", "BarManager.OnClickItem", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarContainerItem", "BarManager.OnClickItem", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarSubItem", "BarManager.OnClickItem", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "in a popup menu, Down and Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarButton", "BarManager.OnClickItem", "its accelerator Alt+W", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarLargeButton", "BarManager.OnClickItem", "its accelerator Alt+W", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarListItem", "BarManager.OnItemLinkDelete", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkDelete", "in a popup menu, Down and Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkDelete", "in a popup menu, Escape", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "OnClick", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TCustomdxBarCombo", "OnCloseUp", "double click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // (TCustomdxBarCombo, TcxBarEditItem, TdxBarEdit)
    {"*", "OnEnter", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TCustomdxBarCombo", "OnExit", "double click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarQuickAccessItem", "OnPopup", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarSubItem", "OnPopup", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarLabel", "every event recording", "double click it", "nothing", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"TdxBarLabel", "every event recording", "double click its right end", "nothing", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // bars/controls/dxBarControls.cpp: TCustomdxBarControl::NotifyItemsWindowDestroying
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "press, release away from it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "press, release away from its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnClickItem", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnClickItem", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnClickItem", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnClickItem", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TSystemMenuSubItem, TdxBarApplicationMenuButtonItem, TdxBarQuickAccessItem)
    {"*", "BarManager.OnClickItem", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TSystemMenuSubItem, TdxBarApplicationMenuButtonItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TSystemMenuSubItem, TdxBarApplicationMenuButtonItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "double click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem)
    {"*", "BarManager.OnClickItem", "in a popup menu, a click on it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickCustExtButton", "BarManager.OnClickItem", "its accelerator Alt+W", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TSystemMenuSubItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "press, release away from it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TSystemMenuSubItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "press, release away from its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarLabel", "BarManager.OnDocking", "press, release away from it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarLabel", "BarManager.OnDocking", "press, release away from its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkAdd", "right click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkAdd", "right click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then Alt", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then Down and Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then Escape", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then a click away", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then a click on its entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then a right click on its entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then its entry's accelerator", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkChange", "right click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkChange", "right click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then Down", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then Up", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then its accelerator letter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "double click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "double click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "double click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then Alt", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then Down and Enter", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then Escape", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then a click away", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then a click on its entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then a right click on its entry", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then its entry's accelerator", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "press, release away from it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "press, release away from it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "press, release away from its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "press, release away from its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnShowToolbarsPopup", "right click it", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnShowToolbarsPopup", "right click its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // bars/controls/dxBarControls.cpp: TCustomdxBarControl::WndProc
    {"TdxBarCombo", "OnDrawItem", "click its right end", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::WndProc"},
    {"TdxBarCombo", "OnDrawItem", "click, then the entry of its menu, its right end", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::WndProc"},
    {"TdxBarCombo", "OnDrawItem", "double click its right end", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::WndProc"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Alt+Down", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::WndProc"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, F4", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::WndProc"},
    {"TdxBarCombo", "OnDrawItem", "press, release away from its right end", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::WndProc"},
    // bars/controls/dxBarControls.cpp: TCustomdxBarControl::~TCustomdxBarControl
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then Alt", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then Down and Enter", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then Escape", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then a click away", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then a click on its entry", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then a right click on its entry", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkDelete", "popped up, then its entry's accelerator", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::~TCustomdxBarControl"},
    // foundation/cxGraphicsCanvas.cpp: TcxCanvas::RestoreClipRegion
    {"TdxBarQuickCustItem", "OnClick", "in a popup menu, Down and Enter", "sender", "foundation/cxGraphicsCanvas.cpp TcxCanvas::RestoreClipRegion"},
    // foundation/cxClassesComponents.cpp: TcxComponentCollectionItem::Changed
    {"TdxBarLabel", "BarManager.OnBarAdd", "Alt, Down, then Enter on its menu's entry", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarLabel", "BarManager.OnBarAdd", "Alt, then Enter", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarLabel", "BarManager.OnBarAdd", "Alt, then Space", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then Alt", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then Down and Enter", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then Escape", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then a click away", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then a click on its entry", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then a right click on its entry", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarAdd", "popped up, then its entry's accelerator", "*", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then Alt", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then Down and Enter", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then Escape", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then a click away", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then a click on its entry", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then a right click on its entry", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then its entry's accelerator", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "press, release away from it", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "press, release away from its right end", "form", "foundation/cxClassesComponents.cpp TcxComponentCollectionItem::Changed"},
    // editors/family/cxBarEditItem.cpp: TcxCustomBarEditItem::SetEditValue
    {"TcxBarEditItem", "OnChange", "EditValue from code", "*", "editors/family/cxBarEditItem.cpp TcxCustomBarEditItem::SetEditValue"},
    // bars/model/dxBarToolbars.cpp: TdxBar::SetVisible
    {"TdxBarCombo", "OnCloseUp", "double click its right end", "sender", "bars/model/dxBarToolbars.cpp TdxBar::SetVisible"},
    {"TdxBarCombo", "OnExit", "double click its right end", "sender", "bars/model/dxBarToolbars.cpp TdxBar::SetVisible"},
    // bars/controls/dxBarApplicationMenuControl.cpp: TdxBarApplicationMenuControl::ExtraPaneControl
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then Alt", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then Down and Enter", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then Escape", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then a click away", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then a click on its entry", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then a right click on its entry", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    {"TdxBarApplicationMenu", "BarManager.OnBarVisibleChange", "popped up, then its entry's accelerator", "form", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::ExtraPaneControl"},
    // bars/controls/dxBarApplicationMenuControl.cpp: TdxBarApplicationMenuControl::SetItemLinks
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then Alt", "sender", "bars/controls/dxBarApplicationMenuControl.cpp TdxBarApplicationMenuControl::SetItemLinks"},
    // bars/controls/dxBarEditControls.cpp: TdxBarComboControl::SetFocused
    {"TdxBarCombo", "OnEnter", "Alt, Down, then Enter on its menu's entry", "form", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "Alt, then Enter", "form", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "Alt, then its accelerator letter", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "click it", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "click its right end", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "click, then the entry of its menu, it", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "click, then the entry of its menu, its right end", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "double click it", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "double click its right end", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "in a popup menu, Down and Enter", "form", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "in a popup menu, a click on it", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "press, release away from it", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnEnter", "press, release away from its right end", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "double click it", "form", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "double click its right end", "form", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "in a popup menu, Down and Enter", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "in a popup menu, a click on it", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "in its edit, Enter", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "in its edit, Escape", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    {"TdxBarCombo", "OnExit", "in its edit, Tab", "*", "bars/controls/dxBarEditControls.cpp TdxBarComboControl::SetFocused"},
    // bars/controls/dxBarToolbarFrame.cpp: TdxBarControl::ChangeMarkState
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "Alt, Down, then Enter on its menu's entry", "form", "bars/controls/dxBarToolbarFrame.cpp TdxBarControl::ChangeMarkState"},
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "Alt, then Enter", "form", "bars/controls/dxBarToolbarFrame.cpp TdxBarControl::ChangeMarkState"},
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "Alt, then Space", "form", "bars/controls/dxBarToolbarFrame.cpp TdxBarControl::ChangeMarkState"},
    // bars/controls/dxBarToolbarControl.cpp: TdxBarControl::~TdxBarControl
    {"TdxBarLabel", "BarManager.OnBarAdd", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnBarAdd", "Alt, then Enter", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnBarAdd", "Alt, then Space", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "Alt, then Enter", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "Alt, then Space", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "Alt, Down, then Enter on its menu's entry", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "Alt, then Enter", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "Alt, then Space", "sender", "bars/controls/dxBarToolbarControl.cpp TdxBarControl::~TdxBarControl"},
    // bars/model/dxBarEditItems.cpp: TdxBarCustomCombo::DrawEditInterior
    {"TdxBarCombo", "OnDrawItem", "Alt, then Escape", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "ItemIndex from code", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "Text from code", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "double click it", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "in a popup menu, Down and Enter", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "in a popup menu, Escape", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "in a popup menu, a click on it", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Enter", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Escape", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Tab", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DrawEditInterior"},
    // bars/model/dxBarEditItems.cpp: TdxBarCustomCombo::DropDownWindow
    {"TdxBarCombo", "OnGetDropDownWindow", "click its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "click, then the entry of its menu, its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "double click its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "in its edit, Alt+Down", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "in its edit, F4", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "press, release away from its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    // bars/model/dxBarEditItems.cpp: TdxBarCustomCombo::PrepareDropDownWindow
    {"TdxBarCombo", "OnMeasureItem", "in its edit, Alt+Down", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::PrepareDropDownWindow"},
    {"TdxBarCombo", "OnMeasureItem", "in its edit, F4", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::PrepareDropDownWindow"},
    // bars/model/dxBarEditItems.cpp: TdxBarCustomCombo::~TdxBarCustomCombo
    {"TdxBarCombo", "OnCloseUp", "double click its right end", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::~TdxBarCustomCombo"},
    // bars/customization/dxBarDesignController.cpp: TdxBarDesignController::ShowToolbarsPopup (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnShowToolbarsPopup", "right click it", "form", "bars/customization/dxBarDesignController.cpp TdxBarDesignController::ShowToolbarsPopup"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnShowToolbarsPopup", "right click its right end", "form", "bars/customization/dxBarDesignController.cpp TdxBarDesignController::ShowToolbarsPopup"},
    // bars/model/dxBarItem.cpp: TdxBarItem::CurItemLink
    {"TdxBarCombo", "OnCurChange", "in its edit, Ctrl+V", "*", "bars/model/dxBarItem.cpp TdxBarItem::CurItemLink"},
    {"TdxBarCombo", "OnCurChange", "in its edit, Ctrl+Z", "*", "bars/model/dxBarItem.cpp TdxBarItem::CurItemLink"},
    {"TdxBarCombo", "OnCurChange", "in its edit, Space", "*", "bars/model/dxBarItem.cpp TdxBarItem::CurItemLink"},
    {"TdxBarCombo", "OnCurChange", "in its edit, a letter", "*", "bars/model/dxBarItem.cpp TdxBarItem::CurItemLink"},
    // bars/model/dxBarItem.cpp: TdxBarItem::DirectClick (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, Down, then Enter on its menu's entry", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, then Down", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, then Enter", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, then Up", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarApplicationMenuButtonItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "Alt, then its accelerator letter", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click it", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarApplicationMenuButtonItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click its right end", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click, then the entry of its menu, it", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "click, then the entry of its menu, its right end", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "double click it", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarApplicationMenuButtonItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "double click its right end", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "in a popup menu, Down and Enter", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarContainerItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "in a popup menu, a click on it", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TdxBarButton, TdxBarLargeButton, TdxBarQuickCustExtButton)
    {"*", "BarManager.OnClickItem", "its accelerator Alt+W", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarApplicationMenu", "BarManager.OnClickItem", "popped up, then Down and Enter", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarPopupMenu", "BarManager.OnClickItem", "popped up, then Down and Enter", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarApplicationMenu", "BarManager.OnClickItem", "popped up, then a click on its entry", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarPopupMenu", "BarManager.OnClickItem", "popped up, then a click on its entry", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarApplicationMenu", "BarManager.OnClickItem", "popped up, then a right click on its entry", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarPopupMenu", "BarManager.OnClickItem", "popped up, then a right click on its entry", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarApplicationMenu", "BarManager.OnClickItem", "popped up, then its entry's accelerator", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    {"TdxBarPopupMenu", "BarManager.OnClickItem", "popped up, then its entry's accelerator", "*", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "press, release away from it", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // (TSystemMenuSubItem, TdxBarContainerItem, TdxBarQuickAccessItem, TdxBarSubItem)
    {"*", "BarManager.OnClickItem", "press, release away from its right end", "form", "bars/model/dxBarItem.cpp TdxBarItem::DirectClick"},
    // bars/model/dxBarItemLinks.cpp: TdxBarItemLink::ChangeItem
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, Down, then Enter on its menu's entry", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then Down", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then Up", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then its accelerator letter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click, then the entry of its menu, it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "click, then the entry of its menu, its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "double click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "double click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then Alt", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then Down and Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then Escape", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then a click away", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then a click on its entry", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then a right click on its entry", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkChange", "popped up, then its entry's accelerator", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "press, release away from it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "press, release away from its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkChange", "right click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkChange", "right click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::ChangeItem"},
    // bars/model/dxBarItemLinks.cpp: TdxBarItemLink::Item
    {"TdxBarQuickCustItem", "OnClick", "Alt, then Enter", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    {"TdxBarQuickCustItem", "OnClick", "click it", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    {"TdxBarQuickCustItem", "OnClick", "click, then the entry of its menu, it", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    {"TdxBarQuickCustItem", "OnClick", "double click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    {"TdxBarQuickCustItem", "OnClick", "in a popup menu, Down and Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    {"TdxBarQuickCustItem", "OnClick", "in a popup menu, a click on it", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    {"TdxBarCombo", "OnCurChange", "in its edit, Down", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Item"},
    // bars/model/dxBarItemLinks.cpp: TdxBarItemLink::Owner (TSystemMenuSubItem, TdxBarListItem, TdxBarQuickAccessItem)
    {"*", "BarManager.OnItemLinkDelete", "Alt, Down, then Enter on its menu's entry", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then Down", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then Down", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then Up", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then Up", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "Alt, then its accelerator letter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "Alt, then its accelerator letter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    // (TSystemMenuSubItem, TdxBarListItem, TdxBarQuickAccessItem)
    {"*", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    // (TSystemMenuSubItem, TdxBarListItem, TdxBarQuickAccessItem)
    {"*", "BarManager.OnItemLinkDelete", "click, then the entry of its menu, its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "double click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "double click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "double click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "double click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "in a popup menu, Down and Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "in a popup menu, Down and Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "press, release away from it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "press, release away from it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "press, release away from its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "press, release away from its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLink::Owner"},
    // bars/model/dxBarItemLinks.cpp: TdxBarItemLinks::Add
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "Alt, Down, then Enter on its menu's entry", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add"},
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "Alt, then Enter", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add"},
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "Alt, then Space", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add"},
    // bars/model/dxBarItemLinks.cpp: TdxBarItemLinks::AddItemOfClass (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkAdd", "right click it", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::AddItemOfClass"},
    // (TCustomdxBarCombo, TdxBarButton, TdxBarCombo, TdxBarContainerItem, TdxBarEdit, TdxBarExtraPaneListItem, TdxBarLargeButton, TdxBarListItem, TdxBarSubItem)
    {"*", "BarManager.OnItemLinkAdd", "right click its right end", "form", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::AddItemOfClass"},
    // bars/model/dxBarSubItems.cpp: TdxBarListItem::AddContainedLinks
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, Down, then Enter on its menu's entry", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, Down, then Enter on its menu's entry", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then Down", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then Down", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then Enter", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then Enter", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then Up", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then Up", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then its accelerator letter", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then its accelerator letter", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "click, then the entry of its menu, its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "double click it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "double click it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "double click its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "double click its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "press, release away from it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "press, release away from it", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "press, release away from its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "press, release away from its right end", "form", "bars/model/dxBarSubItems.cpp TdxBarListItem::AddContainedLinks"},
    // bars/controls/dxBarNavigation.cpp: TdxBarNavigationController::ChangeSelectedObject (TCustomdxBarCombo, TcxBarEditItem, TdxBarEdit)
    {"*", "OnExit", "in its edit, Tab", "form", "bars/controls/dxBarNavigation.cpp TdxBarNavigationController::ChangeSelectedObject"},
    // bars/customization/dxBarQuickCustomization.cpp: TdxBarQuickCustExtButton::DoClick
    {"TdxBarQuickCustExtButton", "OnClick", "Alt, then Enter", "*", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    {"TdxBarQuickCustExtButton", "OnClick", "click it", "*", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    {"TdxBarQuickCustExtButton", "OnClick", "click, then the entry of its menu, it", "*", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    {"TdxBarQuickCustExtButton", "OnClick", "double click it", "form", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    {"TdxBarQuickCustExtButton", "OnClick", "in a popup menu, Down and Enter", "*", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    {"TdxBarQuickCustExtButton", "OnClick", "in a popup menu, a click on it", "*", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    {"TdxBarQuickCustExtButton", "OnClick", "its accelerator Alt+W", "*", "bars/customization/dxBarQuickCustomization.cpp TdxBarQuickCustExtButton::DoClick"},
    // bars/controls/dxBarSubMenuControl.cpp: TdxBarSubMenuControl::SubMenuOwner
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then Alt", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then Down and Enter", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then Escape", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then a click away", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then a click on its entry", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then a right click on its entry", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnBarDockingStyleChange", "popped up, then its entry's accelerator", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarSubItem", "BarManager.OnClickItem", "in a popup menu, a click on it", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkAdd", "in a popup menu, Down and Enter", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkAdd", "in a popup menu, Escape", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkAdd", "in a popup menu, a click on it", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then Alt", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then Down and Enter", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then Escape", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then a click away", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then a click on its entry", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then a right click on its entry", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "BarManager.OnItemLinkAdd", "popped up, then its entry's accelerator", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "in a popup menu, Down and Enter", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "in a popup menu, Escape", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "in a popup menu, a click on it", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkDelete", "in a popup menu, Down and Enter", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "in a popup menu, Down and Enter", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "in a popup menu, Down and Enter", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "BarManager.OnItemLinkDelete", "in a popup menu, Escape", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TSystemMenuSubItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarContainerItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarListItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "*", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarQuickAccessItem", "BarManager.OnItemLinkDelete", "in a popup menu, a click on it", "sender", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then Alt", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then Alt", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then Down and Enter", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then Down and Enter", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then Escape", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then Escape", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then a click away", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then a click away", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then a click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then a click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then a right click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then a right click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then its entry's accelerator", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnCloseUp", "popped up, then its entry's accelerator", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "in a popup menu, Down and Enter", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "in a popup menu, Escape", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "in a popup menu, a click on it", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then Alt", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then Alt", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then Down and Enter", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then Down and Enter", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then Escape", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then Escape", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then a click away", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then a click away", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then a click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then a click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then a right click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then a right click on its entry", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarApplicationMenu", "OnPopup", "popped up, then its entry's accelerator", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    {"TdxBarPopupMenu", "OnPopup", "popped up, then its entry's accelerator", "form", "bars/controls/dxBarSubMenuControl.cpp TdxBarSubMenuControl::SubMenuOwner"},
    // bars/controls/dxBarWinControls.cpp: TdxBarWinControl::HandleMenuKeyDown
    {"TCustomdxBarCombo", "OnGetDropDownWindow", "in its edit, Alt+Down", "*", "bars/controls/dxBarWinControls.cpp TdxBarWinControl::HandleMenuKeyDown"},
    // bars/model/dxBarEditItems.cpp: TdxBarWindowItem::StoreText
    {"TdxBarCombo", "OnChange", "ItemIndex from code", "*", "bars/model/dxBarEditItems.cpp TdxBarWindowItem::StoreText"},
    // (TCustomdxBarCombo, TdxBarCombo, TdxBarEdit)
    {"*", "OnChange", "Text from code", "*", "bars/model/dxBarEditItems.cpp TdxBarWindowItem::StoreText"},
    // bars/model/dxBarToolbars.cpp: TdxBars::FindDockTarget
    {"TdxBarLabel", "BarManager.OnDocking", "press, release away from it", "form", "bars/model/dxBarToolbars.cpp TdxBars::FindDockTarget"},
    {"TdxBarLabel", "BarManager.OnDocking", "press, release away from its right end", "form", "bars/model/dxBarToolbars.cpp TdxBars::FindDockTarget"},
    // a hang: the object watches a swallowed fault of an earlier case left behind
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then Escape", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarApplicationMenu", "OnCloseUp", "popped up, then a click away", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "Alt, then Escape", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "ItemIndex from code", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "Text from code", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "click, then the entry of its menu, its right end", "form", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "double click it", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "in a popup menu, Down and Enter", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "in a popup menu, Escape", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "in a popup menu, a click on it", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Enter", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Escape", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Tab", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    {"TdxBarCombo", "OnEnter", "in a popup menu, Down and Enter", "sender", "a hang that follows a fault swallowed in an earlier case (stale object watch)"},
    // ?: barsweep::TBarSweepTest::TestBody
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkAdd", "Alt, then Enter", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarListItem", "BarManager.OnItemLinkAdd", "Alt, then Enter", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarExtraPaneListItem", "BarManager.OnItemLinkChange", "Alt, then Enter", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnDrawItem", "click its right end", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnDrawItem", "double click its right end", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Alt+Down", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, F4", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnDrawItem", "press, release away from its right end", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnEnter", "Alt, Down, then Enter on its menu's entry", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnEnter", "Alt, then Enter", "sender", "? barsweep::TBarSweepTest::TestBody"},
    {"TdxBarCombo", "OnExit", "double click it", "sender", "? barsweep::TBarSweepTest::TestBody"},
    // (TdxBarContainerItem, TdxBarExtraPaneListItem, TdxBarListItem)
    {"*", "OnGetData", "Alt, then Enter", "sender", "? barsweep::TBarSweepTest::TestBody"},
  };
  return table;
}

const std::vector<TKnownFailure>& KnownLoopFailures() {
  static const std::vector<TKnownFailure> table = {
    // bars/controls/dxBarControls.cpp: TCustomdxBarControl::DestroyLinkControls
    {"the toolbar drag", "a timer", "the form", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"a floating toolbar's caption button held", "a timer", "the form", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    {"the sub-menu detach", "a timer", "the form", "form", "bars/controls/dxBarControls.cpp TCustomdxBarControl::DestroyLinkControls"},
    // bars/controls/dxBarControls.cpp: TCustomdxBarControl::NotifyItemsWindowDestroying
    {"the toolbar name dialog", "a timer", "the bar manager", "sender", "bars/controls/dxBarControls.cpp TCustomdxBarControl::NotifyItemsWindowDestroying"},
    // bars/model/dxBarToolbars.cpp: TdxBars::RunBarDragLoop (the freed toolbar's window is left behind)
    {"the toolbar drag", "a timer", "the toolbar", "sender", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop: the freed toolbar's window is left behind"},
    // bars/controls/dxBarSubMenuControlInput.cpp: TdxBarSubMenuControl::DoDetach (goes on for a freed sub item)
    {"the sub-menu detach", "a timer", "the sub item", "sender", "bars/controls/dxBarSubMenuControlInput.cpp TdxBarSubMenuControl::DoDetach: the loop goes on for a freed sub item past Escape"},
    // bars/customization/dxBarCustomCustomizationForm.cpp: TdxBarCustomCustomizationForm::UpdateCommandListActions
    {"the item drag while customizing", "a timer", "the form", "form", "bars/customization/dxBarCustomCustomizationForm.cpp TdxBarCustomCustomizationForm::UpdateCommandListActions"},
    // bars/customization/dxBarDragInfo.cpp: TdxBarDragInfo::EndDrag
    {"the item drag while customizing", "a timer", "the item", "sender", "bars/customization/dxBarDragInfo.cpp TdxBarDragInfo::EndDrag"},
    // foundation/cxContainerPopup.cpp: TcxCustomPopupWindow::Notification (the popup stays open without its owner)
    {"a popup window's own loop", "a timer", "the editor it drops from", "sender", "foundation/cxContainerPopup.cpp TcxCustomPopupWindow::Notification: the popup and its loop stay, past Escape, without the control they drop from"},
    // editors/family/cxBarEditItemValueDialog.cpp: cxBarEditItemShowValueDialog
    {"the bar edit item's value dialog", "a timer", "the bar edit item", "sender", "editors/family/cxBarEditItemValueDialog.cpp cxBarEditItemShowValueDialog: the dialog goes on for a freed item, past Enter"},
  };
  return table;
}

}  // namespace sweep
