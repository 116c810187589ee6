#include "tests/sweep/KnownFailures.h"

namespace sweep {

// Grouped by the place of the fault: the first function of the library's own
// on the faulting thread's stack that goes on with what the handler freed
// (accessors it calls through are passed over for their caller). A hang names
// where the cases' thread was when the hang bound ran out.

const std::vector<TKnownFailure>& KnownEditorFailures() {
  static const std::vector<TKnownFailure> table = {
    // editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::DoMouseWheel
    {"TcxComboBox", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::DoMouseWheel"},
    {"TcxImageComboBox", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::DoMouseWheel"},
    {"TcxMRUEdit", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::DoMouseWheel"},
    {"TcxPopupEdit", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxDropDownEdit.cpp TcxCustomDropDownEdit::DoMouseWheel"},
    // editors/core/cxTextEdit.cpp TcxCustomTextEdit::CallOnNewLookupDisplayText
    {"TcxMRUEdit", "Properties.OnNewLookupDisplayText", "drop down from code, Enter", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::CallOnNewLookupDisplayText"},
    {"TcxMRUEdit", "Properties.OnNewLookupDisplayText", "key Enter", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::CallOnNewLookupDisplayText"},
    // editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart
    {"TcxTimeEdit", "OnEditing", "click button 1", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "OnEditing", "click button 2", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "OnEditing", "double click button 1", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "OnEditing", "double click button 2", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "OnEditing", "press, release away from button 1", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "OnEditing", "press, release away from button 2", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "OnEditing", "the wheel turned over the text", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "click button 1", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "click button 2", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "double click button 1", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "double click button 2", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "key Alt+Down", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "key Down", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "key Page Down", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "key Page Up", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "key Up", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "press, release away from button 1", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "press, release away from button 2", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    {"TcxTimeEdit", "Properties.OnChange", "the wheel turned over the text", "*", "editors/core/cxTextEdit.cpp TcxCustomTextEdit::SetSelStart"},
    // editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight
    {"TcxComboBox", "Properties.OnMeasureItem", "click button 1", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "double click button 1", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, Alt+Up", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, Enter", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, Escape", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, click away", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, click the popup's first line", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, click the popup's middle", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "drop down from code, close from code", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key Alt+Down", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key F4", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key Space", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "key a letter", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxComboBox", "Properties.OnMeasureItem", "press, release away from button 1", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "click button 1", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "double click button 1", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, Alt+Up", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, Enter", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, Escape", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, click away", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, click the popup's first line", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, click the popup's middle", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "drop down from code, close from code", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key Alt+Down", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key F4", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key Space", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "key a letter", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    {"TcxMRUEdit", "Properties.OnMeasureItem", "press, release away from button 1", "*", "editors/core/cxTextEditLookupData.cpp TcxCustomEditListBox::GetItemHeight"},
    // editors/family/cxBlobEdit.cpp TcxCustomBlobEdit::InitializePopup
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
    // editors/family/cxCalcEdit.cpp TcxCustomCalcEdit::HandlePopupShowed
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
    // editors/family/cxCalcEngine.cpp TcxCustomCalculator::CarryOut
    {"TcxCalcEdit", "OnEditing", "drop down from code, click the popup's middle", "*", "editors/family/cxCalcEngine.cpp TcxCustomCalculator::CarryOut"},
    // editors/family/cxCalcEngine.cpp TcxCustomCalculator::SetValue
    {"TcxCalcEdit", "OnEditing", "drop down from code, Escape", "*", "editors/family/cxCalcEngine.cpp TcxCustomCalculator::SetValue"},
    {"TcxCalcEdit", "OnEditing", "drop down from code, click the popup's first line", "*", "editors/family/cxCalcEngine.cpp TcxCustomCalculator::SetValue"},
    // editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::DoStartClick
    {"TcxHyperLinkEdit", "Properties.OnStartClick", "double click the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::DoStartClick"},
    // editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseDown
    {"TcxHyperLinkEdit", "OnMouseDown", "click the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseDown"},
    {"TcxHyperLinkEdit", "OnMouseDown", "double click the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseDown"},
    {"TcxHyperLinkEdit", "OnMouseDown", "press, release away from the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseDown"},
    // editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseLeft
    {"TcxHyperLinkEdit", "OnMouseLeave", "press, release away from the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseLeft"},
    // editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseUp
    {"TcxHyperLinkEdit", "OnMouseUp", "click the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseUp"},
    {"TcxHyperLinkEdit", "OnMouseUp", "double click the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseUp"},
    {"TcxHyperLinkEdit", "OnMouseUp", "press, release away from the text", "*", "editors/family/cxHyperLinkEdit.cpp TcxCustomHyperLinkEdit::MouseUp"},
    // editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::ClearSelection
    {"TcxSpinEdit", "OnEditing", "WM_CLEAR to the inner edit", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::ClearSelection"},
    {"TcxSpinEdit", "Properties.OnChange", "WM_CLEAR to the inner edit", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::ClearSelection"},
    // editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard
    {"TcxSpinEdit", "Properties.OnChange", "WM_CUT to the inner edit", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard"},
    {"TcxSpinEdit", "Properties.OnChange", "key Ctrl+X", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard"},
    {"TcxTimeEdit", "Properties.OnChange", "WM_CUT to the inner edit", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard"},
    {"TcxTimeEdit", "Properties.OnChange", "key Ctrl+X", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::CutToClipboard"},
    // editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::PasteFromClipboard
    {"TcxSpinEdit", "Properties.OnChange", "WM_PASTE to the inner edit", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::PasteFromClipboard"},
    {"TcxSpinEdit", "Properties.OnChange", "key Ctrl+V", "*", "editors/family/cxSpinEdit.cpp TcxCustomSpinEdit::PasteFromClipboard"},
    // foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem
    {"TcxComboBox", "Properties.OnDrawItem", "click button 1", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, Alt+Up", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, Enter", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, Escape", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, click away", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, click the popup's first line", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, click the popup's middle", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "drop down from code, close from code", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key Alt+Down", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key F4", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key Space", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "key a letter", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxComboBox", "Properties.OnDrawItem", "press, release away from button 1", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "click button 1", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, Alt+Up", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, Enter", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, Escape", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, click away", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, click the popup's first line", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, click the popup's middle", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "drop down from code, close from code", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key Alt+Down", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key F4", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key Space", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "key a letter", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
    {"TcxMRUEdit", "Properties.OnDrawItem", "press, release away from button 1", "*", "foundation/cxContainerListBox.cpp TcxCustomInnerListBox::CNDrawItem"},
  };
  return table;
}

const std::vector<TKnownFailure>& KnownBarFailures() {
  static const std::vector<TKnownFailure> table = {
    // a hang in the object watches, left stale by a fault swallowed before it, from bars/controls/dxBarToolbarControl.cpp TdxBarControl::PaintBar
    {"TdxBarCombo", "OnDrawItem", "Alt, then Escape", "sender", "a hang in the object watches, left stale by a fault swallowed before it, from bars/controls/dxBarToolbarControl.cpp TdxBarControl::PaintBar"},
    {"TdxBarCombo", "OnDrawItem", "double click it", "sender", "a hang in the object watches, left stale by a fault swallowed before it, from bars/controls/dxBarToolbarControl.cpp TdxBarControl::PaintBar"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Enter", "sender", "a hang in the object watches, left stale by a fault swallowed before it, from bars/controls/dxBarToolbarControl.cpp TdxBarControl::PaintBar"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Escape", "sender", "a hang in the object watches, left stale by a fault swallowed before it, from bars/controls/dxBarToolbarControl.cpp TdxBarControl::PaintBar"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Tab", "sender", "a hang in the object watches, left stale by a fault swallowed before it, from bars/controls/dxBarToolbarControl.cpp TdxBarControl::PaintBar"},
    // bars/controls/dxBarEditControls.cpp TdxBarEditControl::DrawEditField
    {"TdxBarCombo", "OnDrawItem", "Alt, then Escape", "form", "bars/controls/dxBarEditControls.cpp TdxBarEditControl::DrawEditField"},
    {"TdxBarCombo", "OnDrawItem", "double click it", "form", "bars/controls/dxBarEditControls.cpp TdxBarEditControl::DrawEditField"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Enter", "form", "bars/controls/dxBarEditControls.cpp TdxBarEditControl::DrawEditField"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Escape", "form", "bars/controls/dxBarEditControls.cpp TdxBarEditControl::DrawEditField"},
    {"TdxBarCombo", "OnDrawItem", "in its edit, Tab", "form", "bars/controls/dxBarEditControls.cpp TdxBarEditControl::DrawEditField"},
    // bars/controls/dxBarNavigation.cpp TdxBarNavigationController::ChangeSelectedObject
    {"TdxBarCombo", "OnExit", "in its edit, Tab", "form", "bars/controls/dxBarNavigation.cpp TdxBarNavigationController::ChangeSelectedObject"},
    // bars/customization/dxBarDesignController.cpp TdxBarDesignController::AddInternalItem
    {"TdxBarCombo", "BarManager.OnItemLinkChange", "right click it", "*", "bars/customization/dxBarDesignController.cpp TdxBarDesignController::AddInternalItem"},
    {"TdxBarCombo", "BarManager.OnItemLinkChange", "right click its right end", "*", "bars/customization/dxBarDesignController.cpp TdxBarDesignController::AddInternalItem"},
    {"TdxBarLabel", "BarManager.OnItemLinkChange", "right click it", "*", "bars/customization/dxBarDesignController.cpp TdxBarDesignController::AddInternalItem"},
    // bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow
    {"TdxBarCombo", "OnGetDropDownWindow", "click its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "click, then the entry of its menu, its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "double click its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "in its edit, Alt+Down", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "in its edit, F4", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    {"TdxBarCombo", "OnGetDropDownWindow", "press, release away from its right end", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::DropDownWindow"},
    // bars/model/dxBarEditItems.cpp TdxBarCustomCombo::PrepareDropDownWindow
    {"TdxBarCombo", "OnMeasureItem", "in its edit, Alt+Down", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::PrepareDropDownWindow"},
    {"TdxBarCombo", "OnMeasureItem", "in its edit, F4", "*", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::PrepareDropDownWindow"},
    // bars/model/dxBarEditItems.cpp TdxBarCustomCombo::~TdxBarCustomCombo
    {"TdxBarCombo", "OnCloseUp", "double click its right end", "form", "bars/model/dxBarEditItems.cpp TdxBarCustomCombo::~TdxBarCustomCombo"},
    // bars/model/dxBarItemLinks.cpp TdxBarItemControlBase::Item
    {"TdxBarCombo", "OnCurChange", "in its edit, Down", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemControlBase::Item"},
    // bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add
    {"TdxBarCombo", "BarManager.OnItemLinkAdd", "right click it", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add"},
    {"TdxBarCombo", "BarManager.OnItemLinkAdd", "right click its right end", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add"},
    {"TdxBarLabel", "BarManager.OnItemLinkAdd", "right click it", "*", "bars/model/dxBarItemLinks.cpp TdxBarItemLinks::Add"},
    // bars/model/dxBarToolbars.cpp TdxBar::SetDockingStyle
    {"TdxBarLabel", "BarManager.OnBarVisibleChange", "double click it", "*", "bars/model/dxBarToolbars.cpp TdxBar::SetDockingStyle"},
    // bars/model/dxBarToolbars.cpp TdxBar::SetVisible
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "double click it", "*", "bars/model/dxBarToolbars.cpp TdxBar::SetVisible"},
    {"TdxBarLabel", "BarManager.OnDocking", "double click it", "*", "bars/model/dxBarToolbars.cpp TdxBar::SetVisible"},
    // bars/model/dxBarToolbars.cpp TdxBars::FindDockTarget
    {"TdxBarLabel", "BarManager.OnDocking", "press, release away from it", "*", "bars/model/dxBarToolbars.cpp TdxBars::FindDockTarget"},
    {"TdxBarLabel", "BarManager.OnDocking", "press, release away from its right end", "*", "bars/model/dxBarToolbars.cpp TdxBars::FindDockTarget"},
    // bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "press, release away from it", "*", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop"},
    {"TdxBarLabel", "BarManager.OnBarDockingStyleChange", "press, release away from its right end", "*", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop"},
    // user32.dll (the list window destroyed inside its own measure message)
    {"TdxBarCombo", "OnMeasureItem", "click its right end", "*", "user32.dll (the list window destroyed inside its own measure message)"},
    {"TdxBarCombo", "OnMeasureItem", "click, then the entry of its menu, its right end", "*", "user32.dll (the list window destroyed inside its own measure message)"},
    {"TdxBarCombo", "OnMeasureItem", "double click its right end", "*", "user32.dll (the list window destroyed inside its own measure message)"},
    {"TdxBarCombo", "OnMeasureItem", "press, release away from its right end", "*", "user32.dll (the list window destroyed inside its own measure message)"},
  };
  return table;
}

const std::vector<TKnownFailure>& KnownLoopFailures() {
  static const std::vector<TKnownFailure> table = {
    // bars/model/dxBarToolbars.cpp: TdxBars::RunBarDragLoop
    {"the toolbar drag", "a timer", "the form", "form", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop: the dragged toolbar's window is left behind"},
    {"the toolbar drag", "a timer", "the toolbar", "sender", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop: the dragged toolbar's window is left behind"},
    // foundation/cxContainerPopup.cpp: TcxCustomPopupWindow::Notification
    {"a popup window's own loop", "a timer", "the editor it drops from", "sender", "foundation/cxContainerPopup.cpp TcxCustomPopupWindow::Notification: the popup and its loop stay, past Escape, without the control they drop from"},
    // editors/family/cxBarEditItemValueDialog.cpp: cxBarEditItemShowValueDialog
    {"the bar edit item's value dialog", "a timer", "the bar edit item", "sender", "editors/family/cxBarEditItemValueDialog.cpp cxBarEditItemShowValueDialog: the dialog goes on for a freed item, past Enter"},
  };
  return table;
}

}  // namespace sweep
