#include "tests/sweep/KnownFailures.h"

namespace sweep {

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
  };
  return table;
}

}  // namespace sweep
