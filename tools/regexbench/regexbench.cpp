// Hostile input-mask expressions and inputs: each expression is compiled (it
// ends with a clear error or within the engine's limits) and, when it compiles,
// fed a long input. Prints for each the outcome, the largest set of current
// states met, the time of the compile and of each character, and the peak
// working set of the process after the case.
//
//   regexbench.exe
#include "platform/WinApi.h"
#include "tools/common/BenchTiming.h"

#include "editors/core/cxRegExpr.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

double PeakWorkingSetMB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

void RunCase(const char* AName, const String& AExpr, const String& AInput) {
  TcxRegExpr* expr = Make<TcxRegExpr>();
  TStringStream* stream = Make<TStringStream>(AExpr, seUTF8);
  const double start = BenchNow();
  std::string outcome = "compiled";
  try {
    expr->Compile(stream);
  } catch (EcxRegExprError& e) {
    outcome = "error: " + UTF8Encode((*e.Errors())[e.Errors()->Count() - 1].FullMessage());
  }
  const double compileMs = BenchNow() - start;
  int largestSet = 0;
  double perCharUs = 0;
  int accepted = 0;
  if (expr->IsCompiled()) {
    largestSet = expr->CurrentStateCount();
    const double feedStart = BenchNow();
    for (Char c : AInput) {
      Char token = c;
      if (expr->Next(token)) ++accepted;
      largestSet = std::max(largestSet, expr->CurrentStateCount());
    }
    perCharUs = AInput.empty() ? 0 : (BenchNow() - feedStart) * 1000.0 / static_cast<double>(AInput.size());
  }
  std::printf("%-34s %-44s compile %8.2f ms  input %6zu  accepted %6d  largest set %5d  %8.3f us/char  peak %6.1f MB\n",
              AName, outcome.c_str(), compileMs, AInput.size(), accepted, largestSet, perCharUs, PeakWorkingSetMB());
  std::fflush(stdout);
  TObject::Free(stream);
  TObject::Free(expr);
}

String Repeat(const String& AText, int ACount) {
  String result;
  for (int i = 0; i < ACount; ++i) result += AText;
  return result;
}

}  // namespace

int wmain(int, wchar_t**) {
  const String as(100000, L'a');
  RunCase("nesting 100000 deep", String(100000, L'(') + L"a" + String(100000, L')'), as);
  RunCase("nesting 500 deep", String(500, L'(') + L"a+" + String(500, L')'), as);
  RunCase("a{1000000000}", L"a{1000000000}", as);
  RunCase("a{99999999999999999999}", L"a{99999999999999999999}", as);
  RunCase("(a{100}){200}", L"(a{100}){200}", as);
  RunCase("a{0,400}", L"a{0,400}", as);
  RunCase("\\d{9999}", L"\\d{9999}", String(100000, L'1'));
  RunCase("a followed by 100000 ?", L"a" + String(100000, L'?'), as);
  RunCase("(a?) x 4000, then b", Repeat(L"(a?)", 4000) + L"b", as);
  RunCase("a? x 2000", Repeat(L"a?", 2000), as);
  RunCase("(a|a)*", L"(a|a)*", as);
  RunCase("((a|a)(a|a)|a)*", L"((a|a)(a|a)|a)*", as);
  RunCase("(a?){2,}", L"(a?){2,}", as);
  RunCase("(.|a|[a-z]|\\w)* on 100000", L"(.|a|[a-z]|\\w)*", as);
  return 0;
}
