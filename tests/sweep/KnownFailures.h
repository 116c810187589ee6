// The cases the sweeps find failing while their mends are under way in the
// modules named: each is skipped with the place of its fault, so that the
// sweeps run green meanwhile. Remove an entry when its mend lands; with
// LANZE_SWEEP_RUN_KNOWN=1 the sweeps run the entries too and name each that
// passes ("[  MENDED  ]").
#pragma once

#include "tests/sweep/SweepSupport.h"

#include <vector>

namespace sweep {

// Class, event ("Properties.OnChange", "BarManager.OnClickItem"), input,
// what the handler frees ("sender", "form" or "*"), and the fault's place.
// An input that fails with no handler freeing anything has the event "every
// event recording" and frees "nothing"; it is skipped whole.
const std::vector<TKnownFailure>& KnownEditorFailures();
const std::vector<TKnownFailure>& KnownBarFailures();
const std::vector<TKnownFailure>& KnownPlatformFailures();
// Class: the loop; event: "a timer"; input: what the timer frees.
const std::vector<TKnownFailure>& KnownLoopFailures();

}  // namespace sweep
