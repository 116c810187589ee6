#include "tests/sweep/KnownFailures.h"

namespace sweep {

// Grouped by the place of the fault: the first function of the library's own
// on the faulting thread's stack that goes on with what the handler freed
// (accessors it calls through are passed over for their caller). A hang names
// where the cases' thread was when the hang bound ran out.

const std::vector<TKnownFailure>& KnownEditorFailures() {
  static const std::vector<TKnownFailure> table = {
    // editors/core/cxEdit.cpp TcxCustomEdit::CalculateAutoSize: the value set is no date; once the
    // change handler freed the repository item, the refresh of the inner edit's change message
    // measures the text with the editor's own date properties, which raise for the value, and the
    // error the call itself raises without the free reaches the application from that message.
    // What an editor measures for a value its properties cannot show is still to be decided.
    {"TcxEditRepositoryDateItem", "Properties.OnChange", "EditValue from code", "sender", "editors/core/cxEdit.cpp TcxCustomEdit::CalculateAutoSize: a conversion error of the value set reaches the application from the refresh of the inner edit's change message once the handler freed the repository item"},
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
  };
  return table;
}

}  // namespace sweep
