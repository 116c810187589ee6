// Scope helpers shared by the container module's sources: each undoes what it
// did when the scope ends, also when an exception leaves it.
#pragma once

#include "foundation/cxClasses.h"

namespace cxcontainer {

// Sets a flag for the scope and puts back the value it had.
struct TFlagScope {
  TFlagScope(bool& AFlag, bool AValue) : Flag(AFlag), Saved(AFlag) { Flag = AValue; }
  ~TFlagScope() { Flag = Saved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  bool& Flag;
  bool Saved;
};

// Holds a lock count up for the scope.
struct TCounterScope {
  explicit TCounterScope(int& ACounter) : Counter(ACounter) { ++Counter; }
  ~TCounterScope() { --Counter; }
  TCounterScope(const TCounterScope&) = delete;
  TCounterScope& operator=(const TCounterScope&) = delete;
  int& Counter;
};


}  // namespace cxcontainer
