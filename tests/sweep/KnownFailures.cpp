#include "tests/sweep/KnownFailures.h"

namespace sweep {

// Grouped by the place of the fault: the first function of the library's own
// on the faulting thread's stack that goes on with what the handler freed
// (accessors it calls through are passed over for their caller). A hang names
// where the cases' thread was when the hang bound ran out.

const std::vector<TKnownFailure>& KnownEditorFailures() {
  static const std::vector<TKnownFailure> table = {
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
  };
  return table;
}

}  // namespace sweep
