// Scope helpers shared by the container module's sources: each undoes what it
// did when the scope ends, also when an exception leaves it. One that changes
// a field of an object may be given that object: the scope may run user code
// that frees it, and nothing is then put back.
#pragma once

#include "foundation/cxClasses.h"

namespace cxcontainer {

// Follows the object whose field a scope changes; without one (module state,
// which lives on) the field is always there.
class TFieldOwner {
 public:
  explicit TFieldOwner(TObject* AOwner) : FHasOwner(AOwner != nullptr), FWatch(AOwner) {}
  bool Alive() const { return !FHasOwner || FWatch.Alive(); }

 private:
  bool FHasOwner;
  TObjectWatch FWatch;
};

// Sets a flag for the scope and puts back the value it had.
struct TFlagScope {
  TFlagScope(bool& AFlag, bool AValue, TObject* AOwner = nullptr) : Flag(AFlag), Saved(AFlag), Owner(AOwner) {
    Flag = AValue;
  }
  ~TFlagScope() {
    if (Owner.Alive()) Flag = Saved;
  }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  bool& Flag;
  bool Saved;
  TFieldOwner Owner;
};

// Sets a flag to a final value when the scope ends (also on an exception),
// whatever it held on entry: for a "request pending" flag that is handled in
// the scope and must read False afterwards.
struct TFlagOnExit {
  TFlagOnExit(bool& AFlag, bool AFinal, TObject* AOwner = nullptr) : Flag(AFlag), Final(AFinal), Owner(AOwner) {}
  ~TFlagOnExit() {
    if (Owner.Alive()) Flag = Final;
  }
  TFlagOnExit(const TFlagOnExit&) = delete;
  TFlagOnExit& operator=(const TFlagOnExit&) = delete;
  bool& Flag;
  bool Final;
  TFieldOwner Owner;
};

// Holds a lock count up for the scope.
struct TCounterScope {
  explicit TCounterScope(int& ACounter, TObject* AOwner = nullptr) : Counter(ACounter), Owner(AOwner) { ++Counter; }
  ~TCounterScope() {
    if (Owner.Alive()) --Counter;
  }
  TCounterScope(const TCounterScope&) = delete;
  TCounterScope& operator=(const TCounterScope&) = delete;
  int& Counter;
  TFieldOwner Owner;
};

}  // namespace cxcontainer
