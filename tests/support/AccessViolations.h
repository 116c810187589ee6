// Counts the access violations raised while it lives, also those a handler
// further up (a window procedure) swallows: a test of a freed object's use
// expects none.
#pragma once

#include <windows.h>

namespace cxtest {

class TAccessViolationCount {
 public:
  static inline LONG Count = 0;
  TAccessViolationCount() : FHandler(AddVectoredExceptionHandler(1, &Counted)) { Count = 0; }
  ~TAccessViolationCount() { RemoveVectoredExceptionHandler(FHandler); }
  TAccessViolationCount(const TAccessViolationCount&) = delete;
  TAccessViolationCount& operator=(const TAccessViolationCount&) = delete;

 private:
  static LONG WINAPI Counted(EXCEPTION_POINTERS* AInfo) {
    if (AInfo->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&Count);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  PVOID FHandler;
};

}  // namespace cxtest
