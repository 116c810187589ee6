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
  };
  return table;
}

const std::vector<TKnownFailure>& KnownLoopFailures() {
  static const std::vector<TKnownFailure> table = {
    // bars/model/dxBarToolbars.cpp: TdxBars::RunBarDragLoop
    {"the toolbar drag", "a timer", "the form", "form", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop: the dragged toolbar's window is left behind"},
    {"the toolbar drag", "a timer", "the toolbar", "sender", "bars/model/dxBarToolbars.cpp TdxBars::RunBarDragLoop: the dragged toolbar's window is left behind"},
    // bars/model/dxBarPopupMenus.cpp: TdxBarCustomPopupMenu::RunMessageLoop
    {"the bar edit item's value dialog", "a timer", "the bar edit item", "sender", "bars/model/dxBarPopupMenus.cpp TdxBarCustomPopupMenu::RunMessageLoop: the click edits the item in the menu (no dialog opens); freed, the menu and its loop stay past Enter, with nothing selected"},
  };
  return table;
}

}  // namespace sweep
