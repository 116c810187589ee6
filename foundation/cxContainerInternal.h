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

// Sets a flag to a final value when the scope ends (also on an exception),
// whatever it held on entry: for a "request pending" flag that is handled in
// the scope and must read False afterwards.
struct TFlagOnExit {
  TFlagOnExit(bool& AFlag, bool AFinal) : Flag(AFlag), Final(AFinal) {}
  ~TFlagOnExit() { Flag = Final; }
  TFlagOnExit(const TFlagOnExit&) = delete;
  TFlagOnExit& operator=(const TFlagOnExit&) = delete;
  bool& Flag;
  bool Final;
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
