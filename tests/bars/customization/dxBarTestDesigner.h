// The host's form designer of a designed form in the tests: the run-time
// selection rules, and names that are the base name and a number. While it
// lives it is the designer of every manager.
#pragma once

#include "bars/customization/dxBarRunTimeSelectionController.h"
#include "bars/model/dxBarSelection.h"

#include <utility>

class TTestFormDesigner : public TdxBarRunTimeSelectionController {
 public:
  TTestFormDesigner() : FPrevious(std::exchange(dxBarDesignerLookup(), &Lookup)) { Current = this; }
  ~TTestFormDesigner() override {
    dxBarDesignerLookup() = FPrevious;
    Current = nullptr;
  }
  String UniqueName(const String& ABaseName) override { return ABaseName + L"1"; }

 private:
  static IdxBarDesigner* Lookup(TdxBarManager*) { return Current; }
  static inline TTestFormDesigner* Current = nullptr;
  TdxBarDesignerLookup FPrevious;
};
