// The main of every test executable.
#include "platform/WinApi.h"

#include <psapi.h>

#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/Mutations.h"
#include "tests/support/TestModules.h"

// Set by the CMake test function for the executables that link the GUI layer.
#ifdef LANZE_TESTS_LINK_GUI
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- what a test may leave behind ------------------------------------------------

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(size_t(n) - 1);
  return out;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

BOOL CALLBACK AddWindowAndChildren(HWND window, LPARAM list) {
  AddWindow(window, list);
  EnumChildWindows(window, &AddWindow, list);   // every descendant, not just the direct children
  return TRUE;
}

// Every window of the calling thread: its top-level windows with all their
// descendants, and its message-only windows (which EnumThreadWindows does not
// see), sorted.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> list;
  const DWORD thread = GetCurrentThreadId();
  EnumThreadWindows(thread, &AddWindowAndChildren, reinterpret_cast<LPARAM>(&list));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    if (GetWindowThreadProcessId(w, nullptr) == thread) AddWindowAndChildren(w, reinterpret_cast<LPARAM>(&list));
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

std::string DescribeWindow(HWND window) {
  wchar_t cls[128] = L"", caption[128] = L"";
  GetClassNameW(window, cls, int(std::size(cls)));
  // Not GetWindowText: a window of another thread would have to answer a message.
  InternalGetWindowText(window, caption, int(std::size(caption)));
  std::string out = Utf8(cls);
  if (caption[0]) out += " \"" + Utf8(caption) + "\"";
  if (HWND parent = GetAncestor(window, GA_PARENT); parent && parent != GetDesktopWindow()) {
    wchar_t parentClass[128] = L"";
    GetClassNameW(parent, parentClass, int(std::size(parentClass)));
    out += " (child of " + Utf8(parentClass) + ")";
  }
  return out;
}

struct TLiveCount {
  const char* What;
  long Live;
};

#ifdef LANZE_TESTS_LINK_GUI
const char* const kGdiKindNames[] = {"pen", "brush", "font", "bitmap", "palette", "region", "DC", "icon", "metafile"};
static_assert(std::size(kGdiKindNames) == gokCount, "name every GDI object kind");
#endif

struct TSnapshot {
  std::vector<TLiveCount> Counts;   // the same entries in the same order in every snapshot
  std::vector<HWND> Windows;
};

TSnapshot TakeSnapshot() {
  TSnapshot s;
#ifdef LANZE_TESTS_LINK_GUI
  for (int kind = 0; kind < gokCount; ++kind)
    s.Counts.push_back({kGdiKindNames[kind], GdiAccounting::Live(static_cast<TGdiObjectKind>(kind))});
  s.Counts.push_back({"image list", ImgListLiveHandles()});
#endif
  s.Windows = ThreadWindows();
  return s;
}

// What `after` holds more of than `before`, e.g.
// `2 brush (3 -> 5), 1 window(s) (4 -> 5): TForm1 "Caption"`; empty when nothing
// was left behind. Windows are compared by count (a test may destroy and make
// again a window that existed before it); the new ones are named.
std::string Leftovers(const TSnapshot& before, const TSnapshot& after) {
  std::ostringstream out;
  const char* sep = "";
  for (size_t i = 0; i < after.Counts.size(); ++i) {
    const long grown = after.Counts[i].Live - before.Counts[i].Live;
    if (grown > 0) {
      out << sep << grown << ' ' << after.Counts[i].What << " (" << before.Counts[i].Live << " -> "
          << after.Counts[i].Live << ')';
      sep = ", ";
    }
  }
  const long grown = long(after.Windows.size()) - long(before.Windows.size());
  if (grown > 0) {
    out << sep << grown << " window(s) (" << before.Windows.size() << " -> " << after.Windows.size() << ')';
    std::vector<HWND> added;
    std::set_difference(after.Windows.begin(), after.Windows.end(), before.Windows.begin(), before.Windows.end(),
                        std::back_inserter(added));
    const char* listSep = ": ";
    for (HWND w : added) {
      out << listSep << DescribeWindow(w);
      listSep = "; ";
    }
  }
  return out.str();
}

// Takes what grew from `before` to `after` into `baseline`: what a test left
// behind is the test's, not its suite's set-up's or tear-down's.
void Absorb(TSnapshot& baseline, const TSnapshot& testBefore, const TSnapshot& testAfter) {
  for (size_t i = 0; i < baseline.Counts.size(); ++i)
    baseline.Counts[i].Live += std::max(0L, testAfter.Counts[i].Live - testBefore.Counts[i].Live);
  std::vector<HWND> added, merged;
  std::set_difference(testAfter.Windows.begin(), testAfter.Windows.end(), testBefore.Windows.begin(),
                      testBefore.Windows.end(), std::back_inserter(added));
  std::set_union(baseline.Windows.begin(), baseline.Windows.end(), added.begin(), added.end(),
                 std::back_inserter(merged));
  baseline.Windows = std::move(merged);
}

std::string g_keepReason;

// Fails the test (and the test suite's own set-up and tear-down) that ends
// with more live objects of a kind, or more windows, than it started with.
class TLeakListener : public testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const testing::TestSuite&) override {
    WarmUp();
    suiteBefore_ = TakeSnapshot();
  }
  void OnTestSuiteEnd(const testing::TestSuite& suite) override {
    const std::string left = Leftovers(suiteBefore_, TakeSnapshot());
    if (!left.empty())
      ADD_FAILURE() << "the test suite " << suite.name() << " leaked, outside its tests: " << left;
  }

  void OnTestStart(const testing::TestInfo&) override {
    g_keepReason.clear();
    // What the test before shut down and started again is made again here,
    // before the count, not in the first test that needs it; nor is it the
    // suite's.
    const TSnapshot unwarmed = TakeSnapshot();
    WarmUp();
    testBefore_ = TakeSnapshot();
    Absorb(suiteBefore_, unwarmed, testBefore_);
  }
  void OnTestEnd(const testing::TestInfo& test) override {
    const TSnapshot after = TakeSnapshot();
    Absorb(suiteBefore_, testBefore_, after);
    const std::string left = Leftovers(testBefore_, after);
    const std::string reason = std::move(g_keepReason);
    g_keepReason.clear();
    if (left.empty()) return;
    if (!reason.empty()) {
      std::printf("[  KEEPS   ] %s.%s keeps on purpose (%s): %s\n", test.test_suite_name(), test.name(),
                  reason.c_str(), left.c_str());
      std::fflush(stdout);
      return;
    }
    ADD_FAILURE_AT(test.file(), test.line()) << "the test leaked " << left;
  }

 private:
  static void WarmUp() {
    try {
      WarmUpTestCaches();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "making the process-wide objects before the test failed: " << e.what();
    }
  }

  TSnapshot suiteBefore_, testBefore_;
};

// --- faults the window system swallows ---------------------------------------------

// A fault inside a window procedure is swallowed by the window system: the
// test goes on, and the frames it skipped leave stale state behind that fails
// much later, or only sometimes. Every fault is counted as it is raised, on
// any thread, and the test it happened in fails. The last few are kept with
// the case that was running (GuardedHeap.h), so that a test running many
// cases can say which one faulted.
volatile LONG g_faultsTotal = 0;
constexpr LONG kFaultRecords = 16;
constexpr int kFaultFrames = 8;
struct TFaultRecord {
  volatile LONG Number;   // 1-based; 0: not written yet
  DWORD Code;
  void* Address;
  // The return addresses of the callers of the faulting function, innermost first.
  void* Callers[kFaultFrames];
  int CallerCount;
  char Case[192];
};
TFaultRecord g_faultRecords[kFaultRecords];
char g_caseName[192] = "";
SRWLOCK g_caseLock = SRWLOCK_INIT;

bool IsFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
      return true;
    default:
      return false;
  }
}

void CopyCaseName(char* AOut, size_t ASize) {
  AcquireSRWLockShared(&g_caseLock);
  std::snprintf(AOut, ASize, "%s", g_caseName);
  ReleaseSRWLockShared(&g_caseLock);
}

// The callers of the function that faulted, found through the unwind tables
// of the 64-bit code; a fault in a function without one (a call through a
// freed object's table lands anywhere) takes its return address from the top
// of the stack. The 32-bit code keeps no such tables: none there.
int FaultCallers(const CONTEXT* context, void** callers, int max) {
#ifdef _WIN64
  CONTEXT c = *context;
  int n = 0;
  for (int depth = 0; depth < max + 1 && c.Rip; ++depth) {
    if (depth > 0) callers[n++] = reinterpret_cast<void*>(c.Rip);
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(c.Rip, &imageBase, nullptr);
    if (function) {
      void* handlerData = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, c.Rip, function, &c, &handlerData, &establisher, nullptr);
    } else {
      MEMORY_BASIC_INFORMATION stack{};
      if (!VirtualQuery(reinterpret_cast<void*>(c.Rsp), &stack, sizeof stack) || stack.State != MEM_COMMIT) break;
      c.Rip = *reinterpret_cast<DWORD64*>(c.Rsp);
      c.Rsp += 8;
    }
  }
  return n;
#else
  (void)context;
  (void)callers;
  (void)max;
  return 0;
#endif
}

void RecordFault(const EXCEPTION_POINTERS* info) {
  const LONG number = InterlockedIncrement(&g_faultsTotal);
  TFaultRecord& r = g_faultRecords[(number - 1) % kFaultRecords];
  r.Number = 0;
  r.Code = info->ExceptionRecord->ExceptionCode;
  r.Address = info->ExceptionRecord->ExceptionAddress;
  r.CallerCount = FaultCallers(info->ContextRecord, r.Callers, kFaultFrames);
  CopyCaseName(r.Case, sizeof r.Case);
  InterlockedExchange(&r.Number, number);
}

LONG WINAPI CountFault(EXCEPTION_POINTERS* info) {
  if (IsFault(info->ExceptionRecord->ExceptionCode)) RecordFault(info);
  return EXCEPTION_CONTINUE_SEARCH;
}

// " (module.exe+0x1234)" for an address inside a module; empty for none (a
// null address, a call through a null pointer, would read as "this program").
std::string ModuleAndOffset(void* address) {
  HMODULE module = nullptr;
  if (!address || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      static_cast<LPCWSTR>(address), &module))
    return {};
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const char* name = std::strrchr(path, '\\');
  char where[MAX_PATH + 32];
  std::snprintf(where, sizeof(where), " (%s+0x%llx)", name ? name + 1 : path,
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(address) - reinterpret_cast<UINT_PTR>(module)));
  return where;
}

// ", called from a.exe+0x12, a.exe+0x34" for the callers found.
std::string CallerList(void* const* callers, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string where = ModuleAndOffset(callers[i]);
    if (where.empty()) {
      char text[32];
      std::snprintf(text, sizeof text, " %p", callers[i]);
      where = text;
    }
    // " (a.exe+0x12)" loses its brackets in the list.
    if (where.size() > 3 && where[1] == '(') where = " " + where.substr(2, where.size() - 3);
    out += (i == 0 ? ", called from" : ",") + where;
  }
  return out;
}

class TFaultListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { before_ = g_faultsTotal; }
  void OnTestEnd(const testing::TestInfo& test) override {
    const LONG faults = g_faultsTotal - before_;
    if (faults == 0) return;
    ADD_FAILURE_AT(test.file(), test.line())
        << faults << " fault(s) raised during the test, the first: " << FaultDescriptionSince(before_)
        << " (a fault inside a window procedure is swallowed; it is a crash all the same)";
  }

 private:
  LONG before_ = 0;
};

// --- a test that hangs ---------------------------------------------------------------

// A test that never ends is killed with its program by the run's time limit
// (WINE_TIMEOUT, the seconds wine-exec gives the program), leaving only the
// name of the test. Shortly before that limit a watch names the case and where
// the thread running the tests stands, and ends the program: it ends nothing
// the limit would not have ended. LANZE_TEST_HANG_SECONDS=N also ends a single
// test that runs longer than N seconds (0: no watch at all).
// The watch's state lives as long as the process: its thread outlives the
// listeners, which the test framework frees at exit.
ULONGLONG g_hangTestBoundMs = 0;      // 0: no bound per test
ULONGLONG g_hangProgramBoundMs = 0;   // 0: no limit known
ULONGLONG g_hangProgramStarted = 0;
HANDLE g_hangTested = nullptr;
volatile LONG g_hangSerial = 0;   // odd while a test runs
volatile ULONGLONG g_hangStarted = 0;
char g_hangTest[192] = "";

DWORD WINAPI WatchForHangs(LPVOID) {
  for (;;) {
    Sleep(1000);
    const LONG serial = g_hangSerial;
    if (!(serial & 1)) continue;
    const ULONGLONG now = GetTickCount64();
    const bool testTooLong = g_hangTestBoundMs && now - g_hangStarted >= g_hangTestBoundMs;
    const bool programNearLimit = g_hangProgramBoundMs && now - g_hangProgramStarted >= g_hangProgramBoundMs;
    if ((!testTooLong && !programNearLimit) || serial != g_hangSerial) continue;
    char name[192];
    CopyCaseName(name, sizeof name);
    std::fprintf(stderr, "\n*** hang: %s%s%s has run for %llu s%s; the thread running the tests is at %s\n", g_hangTest,
                 name[0] ? ", case " : "", name, (now - g_hangStarted) / 1000ull,
                 testTooLong ? "" : ", and the program is near its time limit", WhereThreadIs(g_hangTested).c_str());
    if (g_faultsTotal > 0)
      std::fprintf(stderr, "*** the last fault raised: %s\n", FaultDescriptionSince(g_faultsTotal - 1).c_str());
    std::fprintf(stderr, "*** %s\n", AddressSpacePicture().c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 4);
  }
}

class THangWatch : public testing::EmptyTestEventListener {
 public:
  // False when no watch is wanted.
  static bool Start() {
    g_hangProgramStarted = GetTickCount64();
    if (const char* bound = std::getenv("LANZE_TEST_HANG_SECONDS"); bound && *bound) {
      g_hangTestBoundMs = std::strtoull(bound, nullptr, 10) * 1000ull;
      if (g_hangTestBoundMs == 0) return false;
    }
    // Half a minute before the limit: the program started after wine-exec's clock did.
    if (const char* limit = std::getenv("WINE_TIMEOUT"); limit && std::strtoull(limit, nullptr, 10) > 60)
      g_hangProgramBoundMs = (std::strtoull(limit, nullptr, 10) - 30) * 1000ull;
    if (!g_hangTestBoundMs && !g_hangProgramBoundMs) return false;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_hangTested, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    const HANDLE thread = CreateThread(nullptr, 0, &WatchForHangs, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
  }
  void OnTestStart(const testing::TestInfo& test) override {
    std::snprintf(g_hangTest, sizeof g_hangTest, "%s.%s", test.test_suite_name(), test.name());
    g_hangStarted = GetTickCount64();
    InterlockedIncrement(&g_hangSerial);
  }
  void OnTestEnd(const testing::TestInfo&) override { InterlockedIncrement(&g_hangSerial); }
};

// --- where the time goes ------------------------------------------------------------

// LANZE_PROFILE_FILE=path: the thread running the tests is sampled every few
// milliseconds, and at the end the file lists each code address seen with how
// many samples stood in it ("self") and how many had it among their callers
// ("total"), as offsets into this program (tools map them to functions).
// A table of its own, never the heap: the sampler must not allocate while the
// thread it stopped may hold the heap's lock.
struct TProfileEntry {
  UINT_PTR Offset;   // 0: empty
  unsigned Self, Total;
};
constexpr size_t kProfileEntries = size_t(1) << 16;
TProfileEntry* g_profile = nullptr;
volatile LONG g_profileDone = 0;
HANDLE g_profiled = nullptr;
HANDLE g_profiler = nullptr;

void CountSample(UINT_PTR AOffset, bool ASelf) {
  for (size_t i = (AOffset * 2654435761u) % kProfileEntries, n = 0; n < kProfileEntries; ++n, i = (i + 1) % kProfileEntries) {
    TProfileEntry& e = g_profile[i];
    if (e.Offset != AOffset && e.Offset != 0) continue;
    e.Offset = AOffset;
    e.Self += ASelf;
    ++e.Total;
    return;
  }
}

DWORD WINAPI SampleTheTests(LPVOID) {
  const UINT_PTR image = reinterpret_cast<UINT_PTR>(GetModuleHandleW(nullptr));
  while (!g_profileDone) {
    Sleep(20);
    if (SuspendThread(g_profiled) == static_cast<DWORD>(-1)) continue;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    void* frames[kFaultFrames + 1];
    int n = 0;
    if (GetThreadContext(g_profiled, &context)) {
#ifdef _WIN64
      frames[n++] = reinterpret_cast<void*>(context.Rip);
#else
      frames[n++] = reinterpret_cast<void*>(context.Eip);
#endif
      n += FaultCallers(&context, frames + 1, kFaultFrames);
    }
    ResumeThread(g_profiled);
    for (int i = 0; i < n; ++i) CountSample(reinterpret_cast<UINT_PTR>(frames[i]) - image + 1, i == 0);
  }
  return 0;
}

void StartProfile() {
  if (!std::getenv("LANZE_PROFILE_FILE")) return;
  g_profile = static_cast<TProfileEntry*>(
      VirtualAlloc(nullptr, kProfileEntries * sizeof(TProfileEntry), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!g_profile) return;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_profiled, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  g_profiler = CreateThread(nullptr, 0, &SampleTheTests, nullptr, 0, nullptr);
}

void WriteProfile() {
  const char* path = std::getenv("LANZE_PROFILE_FILE");
  if (!g_profile || !g_profiler || !path) return;
  g_profileDone = 1;
  WaitForSingleObject(g_profiler, INFINITE);
  CloseHandle(g_profiler);
  if (FILE* out = std::fopen(path, "w")) {
    for (size_t i = 0; i < kProfileEntries; ++i)
      if (g_profile[i].Offset)
        std::fprintf(out, "%llx %u %u\n", static_cast<unsigned long long>(g_profile[i].Offset - 1), g_profile[i].Self,
                     g_profile[i].Total);
    std::fclose(out);
  }
}

// --- the guarded heap (GuardedHeap.h) --------------------------------------------

// One reservation, handed out in runs of whole pages from its start; a run's
// first page holds the block's start (the block ends where the run ends). The
// page tables beside it say, for each run's first page, how long the run is
// and whether it is in use, freed (its pages out of reach, waiting for the
// outermost guard to close) or free to be handed out again. No guard page
// follows a run: under Wine every page whose access differs from its
// neighbour's is a mapping of its own to the host, and the host allows some
// 65,000 of them per process; runs in use side by side share one.
constexpr size_t kPage = 4096;
#if INTPTR_MAX > INT32_MAX
constexpr size_t kArenaBytes = size_t(2) << 30;
#else
constexpr size_t kArenaBytes = size_t(384) << 20;
#endif
constexpr size_t kArenaPages = kArenaBytes / kPage;
// A block larger than this comes from the ordinary heap: it would take too
// much of the arena for what the guard adds to it.
constexpr size_t kLargestGuardedBlock = kArenaBytes / 32;
constexpr uint32_t kNoRun = 0xFFFFFFFFu;
constexpr uint32_t kStateMask = 0xC0000000u;
constexpr uint32_t kInUse = 0x40000000u;
constexpr uint32_t kFreed = 0x80000000u;
constexpr uint32_t kRecyclable = 0xC0000000u;
// Beside the state: a freed run whose pages were left within reach (see
// TFreeingScope), which its next allocation need not make reachable again.
constexpr uint32_t kReachable = 0x20000000u;
constexpr uint32_t kLengthMask = 0x1FFFFFFFu;
constexpr size_t kShortRuns = 64;   // free lists by length, 1..64 pages; one list for longer runs

struct TArena {
  char* Base = nullptr;
  uint32_t* Runs = nullptr;      // per run's first page: state | length in pages
  uint32_t* NextRun = nullptr;   // per run's first page: the next run of its list
  uint32_t FreeLists[kShortRuns + 1];
  uint32_t Quarantine = kNoRun;  // freed since the last recycling
  size_t Fresh = 0;              // pages never handed out start here
  int Open = 0;
  // Set by a caller that takes out of reach only what is freed inside a
  // TFreeingScope (Freeing counts the scopes open).
  bool Selective = false;
  long Freeing = 0;
  THeapGuardStats Stats;
};
TArena g_arena;
SRWLOCK g_arenaLock = SRWLOCK_INIT;

[[noreturn]] void HeapGuardFailure(const char* what, const void* block) {
  char name[192];
  CopyCaseName(name, sizeof name);
  std::fprintf(stderr, "\n*** guarded heap: %s (block %p, %zu of %zu pages in use) in %s%s%s\n", what, block,
               g_arena.Stats.PagesInUse, kArenaPages, name[0] ? "case " : "", name,
               name[0] ? "" : "no named case");
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 4);
  std::abort();
}

bool ReserveArena() {
  if (g_arena.Base) return true;
  void* base = VirtualAlloc(nullptr, kArenaBytes, MEM_RESERVE, PAGE_NOACCESS);
  void* tables = VirtualAlloc(nullptr, 2 * kArenaPages * sizeof(uint32_t), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!base || !tables) {
    if (base) VirtualFree(base, 0, MEM_RELEASE);
    if (tables) VirtualFree(tables, 0, MEM_RELEASE);
    return false;
  }
  g_arena.Base = static_cast<char*>(base);
  g_arena.Runs = static_cast<uint32_t*>(tables);
  g_arena.NextRun = g_arena.Runs + kArenaPages;
  for (uint32_t& head : g_arena.FreeLists) head = kNoRun;
  g_arena.Stats.ArenaBytes = kArenaBytes;
  return true;
}

bool InArena(const void* p) {
  return g_arena.Base && p >= g_arena.Base && p < g_arena.Base + kArenaBytes;
}

// Where a run handed out comes from: the fresh end (never committed), or a
// free list, its pages committed and out of reach or, freed within reach
// (see TFreeingScope), handed out as they are.
enum class TRunSource { Fresh, OutOfReach, WithinReach };

uint32_t TakeRun(uint32_t pages, TRunSource& ASource) {
  uint32_t* link = &g_arena.FreeLists[std::min<size_t>(pages, kShortRuns + 1) - 1];
  for (uint32_t run = *link; run != kNoRun; link = &g_arena.NextRun[run], run = *link)
    if ((g_arena.Runs[run] & kLengthMask) == pages) {
      *link = g_arena.NextRun[run];
      ASource = (g_arena.Runs[run] & kReachable) ? TRunSource::WithinReach : TRunSource::OutOfReach;
      return run;
    }
  ASource = TRunSource::Fresh;
  if (g_arena.Fresh + pages > kArenaPages) return kNoRun;
  const uint32_t run = static_cast<uint32_t>(g_arena.Fresh);
  g_arena.Fresh += pages;
  return run;
}

void* GuardedAllocate(size_t size) {
  const size_t rounded = (std::max<size_t>(size, 1) + 15) & ~size_t(15);
  const uint32_t pages = static_cast<uint32_t>((rounded + kPage - 1) / kPage);
  AcquireSRWLockExclusive(&g_arenaLock);
  TRunSource source = TRunSource::Fresh;
  const uint32_t run = TakeRun(pages, source);
  if (run == kNoRun) HeapGuardFailure("the arena is full", nullptr);
  char* start = g_arena.Base + size_t(run) * kPage;
  DWORD was = 0;
  if ((source == TRunSource::OutOfReach && !VirtualProtect(start, size_t(pages) * kPage, PAGE_READWRITE, &was)) ||
      (source == TRunSource::Fresh && !VirtualAlloc(start, size_t(pages) * kPage, MEM_COMMIT, PAGE_READWRITE)))
    HeapGuardFailure("the system refused to hand out pages of the arena", start);
  g_arena.Runs[run] = kInUse | pages;
  THeapGuardStats& stats = g_arena.Stats;
  stats.PagesInUse += pages;
  stats.HighWaterPages = std::max(stats.HighWaterPages, stats.PagesInUse);
  ++stats.LiveBlocks;
  ++stats.GuardedAllocations;
  ReleaseSRWLockExclusive(&g_arenaLock);
  return start + size_t(pages) * kPage - rounded;
}

void GuardedFree(void* p) {
  AcquireSRWLockExclusive(&g_arenaLock);
  const size_t run = (static_cast<char*>(p) - g_arena.Base) / kPage;
  const uint32_t entry = g_arena.Runs[run];
  const uint32_t pages = entry & kLengthMask;
  // The block's start is where its allocation put it: its run ends at its end.
  const uintptr_t end = reinterpret_cast<uintptr_t>(g_arena.Base) + (run + pages) * kPage;
  if ((entry & kStateMask) != kInUse || pages == 0 || end - reinterpret_cast<uintptr_t>(p) > size_t(pages) * kPage ||
      (end - reinterpret_cast<uintptr_t>(p)) % 16 != 0)
    HeapGuardFailure((entry & kStateMask) == kInUse || entry == 0 ? "a pointer into the arena that no allocation gave"
                                                                 : "a block freed twice",
                     p);
  // Taken out of reach, not decommitted: under Wine, a change of protection
  // costs a fifth of a decommit, and a page used again is not faulted in and
  // zeroed anew. The pages stay committed, up to the arena's high-water mark.
  if (g_arena.Selective && g_arena.Freeing == 0) {
    // Within reach, but poisoned whole and not handed out again before the
    // case is over; a write to it is found when it is recycled.
    std::memset(g_arena.Base + run * kPage, 0xDD, size_t(pages) * kPage);
    g_arena.Runs[run] = kFreed | kReachable | pages;
  } else {
    DWORD was = 0;
    if (!VirtualProtect(g_arena.Base + run * kPage, size_t(pages) * kPage, PAGE_NOACCESS, &was))
      HeapGuardFailure("the system refused to take the pages of a freed block out of reach", p);
    g_arena.Runs[run] = kFreed | pages;
  }
  g_arena.NextRun[run] = g_arena.Quarantine;
  g_arena.Quarantine = static_cast<uint32_t>(run);
  --g_arena.Stats.LiveBlocks;
  ReleaseSRWLockExclusive(&g_arenaLock);
}

// What was freed since the last recycling goes to the free lists: the case
// that freed it is over. Answers how many of the runs freed within reach
// were written to after they were freed.
int RecycleQuarantine() {
  AcquireSRWLockExclusive(&g_arenaLock);
  int written = 0;
  for (uint32_t run = g_arena.Quarantine; run != kNoRun;) {
    const uint32_t next = g_arena.NextRun[run];
    const uint32_t pages = g_arena.Runs[run] & kLengthMask;
    if (g_arena.Runs[run] & kReachable) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(g_arena.Base + size_t(run) * kPage);
      if (std::any_of(bytes, bytes + size_t(pages) * kPage, [](unsigned char b) { return b != 0xDD; })) ++written;
    }
    g_arena.Runs[run] = kRecyclable | (g_arena.Runs[run] & (kReachable | kLengthMask));
    uint32_t& head = g_arena.FreeLists[std::min<size_t>(pages, kShortRuns + 1) - 1];
    g_arena.NextRun[run] = head;
    head = run;
    g_arena.Stats.PagesInUse -= pages;
    run = next;
  }
  g_arena.Quarantine = kNoRun;
  ReleaseSRWLockExclusive(&g_arenaLock);
  return written;
}

bool GuardOpen() { return g_arena.Open > 0; }
}  // namespace

void* operator new(std::size_t size) {
  if (GuardOpen() && size <= kLargestGuardedBlock) return GuardedAllocate(size);
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

// --- freed memory is poisoned --------------------------------------------------

// A freed block is filled with 0xDD before it goes back to the heap: an object
// used after it was freed then reads a wild pointer and faults, or a plain
// wrong value, at once, instead of reading what it held before, which works
// or not depending on the optimisation and on what the heap did since. The
// other forms of new and delete (arrays, sized, nothrow) forward to these two.
// The compiler knows that a store just before free is dead and would drop the
// fill; the empty statement that claims to read the block keeps it.

namespace {
// The blocks freed while a TFreedMemoryKept lives, a ring: when it is full the
// oldest goes back to the heap. Any thread may free, hence the lock (a static
// one: delete runs before main, too). A block that goes back no longer all
// 0xDD was written to after it was freed.
constexpr size_t kKeptBlocks = size_t(1) << 14;
void* g_keptBlocks[kKeptBlocks];
size_t g_keptNext = 0;
int g_keepFreed = 0;
int g_writtenAfterFree = 0;
SRWLOCK g_keptLock = SRWLOCK_INIT;

void ReleaseKeptBlock(void*& block) {
  if (!block) return;
  const auto* bytes = static_cast<const unsigned char*>(block);
  const size_t size = _msize(block);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != 0xDD) {
      ++g_writtenAfterFree;
      break;
    }
  std::free(block);
  block = nullptr;
}
}  // namespace

int KeepFreedMemory(bool AKeep) {
  AcquireSRWLockExclusive(&g_keptLock);
  g_keepFreed += AKeep ? 1 : -1;
  int written = 0;
  if (g_keepFreed == 0) {
    for (void*& block : g_keptBlocks) ReleaseKeptBlock(block);
    written = g_writtenAfterFree;
    g_writtenAfterFree = 0;
  }
  ReleaseSRWLockExclusive(&g_keptLock);
  return written;
}

void OpenHeapGuard() {
  // Opened and closed by the thread that runs the tests only; other threads
  // see the count change between two of their allocations, which is harmless.
  if (g_arena.Open == 0 && !ReserveArena()) HeapGuardFailure("the arena's address space could not be reserved", nullptr);
  ++g_arena.Open;
  KeepFreedMemory(true);
}

int CloseHeapGuard() {
  const int written = --g_arena.Open == 0 ? RecycleQuarantine() : 0;
  return written + KeepFreedMemory(false);
}

void SetHeapGuardSelective(bool ASelective) { g_arena.Selective = ASelective; }

TFreeingScope::TFreeingScope() { InterlockedIncrement(&g_arena.Freeing); }
TFreeingScope::~TFreeingScope() { InterlockedDecrement(&g_arena.Freeing); }

bool HeapGuardOwns(const void* ABlock) { return InArena(ABlock); }

THeapGuardStats HeapGuardStats() {
  AcquireSRWLockShared(&g_arenaLock);
  const THeapGuardStats stats = g_arena.Stats;
  ReleaseSRWLockShared(&g_arenaLock);
  return stats;
}

void SetCurrentCaseName(const std::string& AName) {
  AcquireSRWLockExclusive(&g_caseLock);
  std::snprintf(g_caseName, sizeof g_caseName, "%s", AName.c_str());
  ReleaseSRWLockExclusive(&g_caseLock);
}

std::string CurrentCaseName() {
  char name[sizeof g_caseName];
  CopyCaseName(name, sizeof name);
  return name;
}

long FaultsRaised() { return g_faultsTotal; }

#ifndef _WIN64
// The words on a stack that point into this program's own code, innermost
// first: with no unwind tables here, its likely callers. Only reads and
// writes AWords (no heap: the stack's thread may be stopped holding its lock).
int StackCallers(const void* AStackTop, UINT_PTR* AWords, int AMax) {
  const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  const UINT_PTR begin = reinterpret_cast<UINT_PTR>(image) + nt->OptionalHeader.BaseOfCode;
  const UINT_PTR end = begin + nt->OptionalHeader.SizeOfCode;
  MEMORY_BASIC_INFORMATION stack{};
  if (!VirtualQuery(AStackTop, &stack, sizeof stack) || stack.State != MEM_COMMIT) return 0;
  const auto* word = static_cast<const UINT_PTR*>(AStackTop);
  const auto* last = reinterpret_cast<const UINT_PTR*>(static_cast<const BYTE*>(stack.BaseAddress) + stack.RegionSize);
  int found = 0;
  for (; word < last && found < AMax; ++word)
    if (*word >= begin && *word < end) AWords[found++] = *word - reinterpret_cast<UINT_PTR>(image);
  return found;
}
#endif

std::string WhereThreadIs(HANDLE AThread) {
  // What is read while the thread stands goes into fixed buffers; the text is
  // made after it runs again: it may have stood holding the heap's lock.
  void* at = nullptr;
  void* callers[kFaultFrames] = {};
  int callerCount = 0;
#ifndef _WIN64
  UINT_PTR stackWords[24];
  int stackCount = 0;
#endif
  if (SuspendThread(AThread) == static_cast<DWORD>(-1)) return "(the thread could not be stopped)";
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  const bool read = GetThreadContext(AThread, &context);
  if (read) {
#ifdef _WIN64
    at = reinterpret_cast<void*>(context.Rip);
#else
    at = reinterpret_cast<void*>(context.Eip);
    stackCount = StackCallers(reinterpret_cast<const void*>(context.Esp), stackWords, 24);
#endif
    callerCount = FaultCallers(&context, callers, kFaultFrames);
  }
  ResumeThread(AThread);
  if (!read) return "(its context could not be read)";
  char text[32];
  std::snprintf(text, sizeof text, "%p", at);
  std::string out = text + ModuleAndOffset(at) + CallerList(callers, callerCount);
#ifndef _WIN64
  if (stackCount > 0) out += ", on its stack:";
  for (int i = 0; i < stackCount; ++i) {
    std::snprintf(text, sizeof text, " +0x%lx", static_cast<unsigned long>(stackWords[i]));
    out += text;
  }
#endif
  return out;
}

std::string AddressSpacePicture() {
  // The address space: how much is free and the largest free stretch (a 32-bit
  // program runs out of the one before its memory), and how many regions the
  // host must map (the host bounds them per process).
  size_t freeBytes = 0, largestFree = 0, regions = 0;
  MEMORY_BASIC_INFORMATION info{};
  for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;) {
    ++regions;
    if (info.State == MEM_FREE) {
      freeBytes += info.RegionSize;
      largestFree = std::max(largestFree, static_cast<size_t>(info.RegionSize));
    }
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  // Read without the arena's lock: a hung test thread may hold it.
  const size_t pagesInUse = g_arena.Stats.PagesInUse;
  char text[256];
  std::snprintf(text, sizeof text,
                "address space free %zu MB (largest %zu MB) in %zu regions; arena at %p, pages in use %zu",
                freeBytes >> 20, largestFree >> 20, regions, static_cast<void*>(g_arena.Base), pagesInUse);
  return text;
}

std::string FaultDescriptionSince(long AFrom) {
  const TFaultRecord& r = g_faultRecords[AFrom % kFaultRecords];
  if (g_faultsTotal <= AFrom) return "none";
  if (r.Number != AFrom + 1) return "(no longer recorded: too many since)";
  char text[96];
  std::snprintf(text, sizeof text, "exception %08lx at %p", static_cast<unsigned long>(r.Code), r.Address);
  std::string out = text + ModuleAndOffset(r.Address) + CallerList(r.Callers, r.CallerCount);
  if (r.Case[0]) out += std::string(" in case ") + r.Case;
  return out;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  if (InArena(p)) {
    GuardedFree(p);
    return;
  }
  std::memset(p, 0xDD, _msize(p));
  asm volatile("" : : "r"(p) : "memory");
  AcquireSRWLockExclusive(&g_keptLock);
  if (g_keepFreed > 0) {
    ReleaseKeptBlock(g_keptBlocks[g_keptNext]);
    g_keptBlocks[g_keptNext] = p;
    g_keptNext = (g_keptNext + 1) % kKeptBlocks;
    p = nullptr;
  }
  ReleaseSRWLockExclusive(&g_keptLock);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

// A crash names the test it happened in and ends the process at once: Wine would
// otherwise start its debugger, which can take the rest of the run's time. The module
// and offset beside the address let the faulting function be looked up in that module's
// own symbols (Wine's libraries carry them).
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  void* const address = info->ExceptionRecord->ExceptionAddress;
  void* callers[kFaultFrames] = {};
  const std::string where =
      ModuleAndOffset(address) + CallerList(callers, FaultCallers(info->ContextRecord, callers, kFaultFrames));
  char name[192];
  CopyCaseName(name, sizeof name);
  std::fprintf(stderr, "\n*** crash: exception %08lx at %p%s in %s.%s%s%s\n",
               static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), address, where.c_str(),
               test ? test->test_suite_name() : "(no test)", test ? test->name() : "", name[0] ? ", case " : "",
               name);
  // A fault the window system swallowed earlier in the same case left the
  // state this crash tripped over: that first fault is where to look.
  if (name[0]) {
    const LONG total = g_faultsTotal;
    for (LONG n = std::max<LONG>(1, total - kFaultRecords + 1); n < total; ++n) {
      const TFaultRecord& r = g_faultRecords[(n - 1) % kFaultRecords];
      if (r.Number == n && std::strcmp(r.Case, name) == 0) {
        std::fprintf(stderr, "*** after an earlier fault in the case: %s\n", FaultDescriptionSince(n - 1).c_str());
        break;
      }
    }
  }
  if (mutation::CurrentCase[0]) std::fprintf(stderr, "*** while reading damaged input: %s\n", mutation::CurrentCase);
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void KeepsResourcesOnPurpose(const char* reason) {
  g_keepReason = reason && *reason ? reason : "no reason given";
}

int main(int argc, char** argv)
{
    // A crash must end the test process with a failure code, not wait for someone to
    // dismiss Wine's crash dialog (the run would hang until its timeout).
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&ReportCrash);

    testing::InitGoogleTest(&argc, argv);

    // Tests see the process as the program sees it: every module of the layers
    // under test started in program order, and shut down afterwards.
    const std::vector<TModuleStep> modules = TestModules();
    InitializeModules(modules);
    WarmUpTestCaches();
    // Appended after the result printer: gtest reports a test's end to the
    // listeners in reverse order, so the leak is counted before the result is printed.
    testing::UnitTest::GetInstance()->listeners().Append(new TLeakListener);
    testing::UnitTest::GetInstance()->listeners().Append(new TFaultListener);
    if (THangWatch::Start()) testing::UnitTest::GetInstance()->listeners().Append(new THangWatch);
    AddVectoredExceptionHandler(1, &CountFault);
    StartProfile();
    const int result = RUN_ALL_TESTS();
    WriteProfile();
    // A campaign of damaged inputs (tools/fuzzcampaign.sh) sums up the most memory a batch
    // committed: what a reader allocated without touching it stays out of the resident size.
    if (std::getenv("LANZE_FUZZ_SEED")) {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
        std::printf("peak commit %zu KB\n", static_cast<size_t>(counters.PeakPagefileUsage >> 10));
    }
    try {
        FinalizeModules();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module shutdown failed: %s\n", e.what());
        return 1;
    }
    return result;
}
