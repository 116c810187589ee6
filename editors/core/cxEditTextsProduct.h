// One product of the editor layer's texts in the text repository: the
// listing procedure made from a text table (NAME(X) lists X(identifier, id,
// text) in registration order) and the start-up and shutdown steps.
#pragma once

#include "foundation/dxCore.h"

#define CX_ADD_PRODUCT_TEXT(Name, Id, Text) AProduct->Add(L"" #Name, &Name);

// The module keeps a count of its start-ups: only the first registers the
// product and only the matching last shutdown removes it.
#define CX_DEFINE_TEXT_PRODUCT(ModuleName, ProductName, Table)                                     \
  namespace {                                                                                     \
  void Add##ModuleName##Texts(TdxProductResourceStrings* AProduct) { Table(CX_ADD_PRODUCT_TEXT) }    \
  int ModuleName##StartCount = 0;                                                                 \
  }                                                                                               \
  void ModuleName##Initialize() {                                                                 \
    if (ModuleName##StartCount++ == 0)                                                            \
      dxGetResourceStringsRepository()->RegisterProduct(ProductName, &Add##ModuleName##Texts);    \
  }                                                                                               \
  void ModuleName##Finalize() {                                                                   \
    if (ModuleName##StartCount > 0 && --ModuleName##StartCount == 0)                              \
      dxGetResourceStringsRepository()->UnRegisterProduct(ProductName);                           \
  }
