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

const std::vector<TKnownFailure>& KnownPlatformFailures() {
  static const std::vector<TKnownFailure> table = {
      // The native tree goes on painting after the handler destroyed its window
      // (a hang in the native control's WM_PAINT); the tree's own code stops
      // after the handler, the window's destruction has to wait until the
      // native control's paint has returned.
      {"TTreeView", "OnCustomDrawItem", "*", "*", "TCustomTreeView::CustomDraw, inside the native tree's WM_PAINT"},
      // The same under a key that moves the selection: the native tree's key
      // handling reads its freed state after the selection notifications
      // (a fault inside the native control, seen now and then, not every run).
      {"TTreeView", "OnChanging", "key *", "*", "TCustomTreeView::CNNotify (TVN_SELCHANGING), inside the native tree's WM_KEYDOWN"},
      {"TTreeView", "OnChange", "key *", "*", "TCustomTreeView::CNNotify (TVN_SELCHANGED), inside the native tree's WM_KEYDOWN"},
  };
  return table;
}

const std::vector<TKnownFailure>& KnownLoopFailures() {
  static const std::vector<TKnownFailure> table = {
  };
  return table;
}

}  // namespace sweep
