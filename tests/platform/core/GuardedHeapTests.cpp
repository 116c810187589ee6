// The guarded heap of the test main (tests/support/GuardedHeap.h): a touch of
// a freed block faults at the touch, and the arena gives back what the cases
// freed once they are over.
#include "platform/WinApi.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The touches of freed blocks below are what the tests are about.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace {

// Catches the access faults at one block, the way a debugger would: the
// handler, ahead of every other, notes the fault and makes the page
// reachable again so that the touching instruction runs once more and the
// test goes on. The page is out of reach again when the watch ends, as the
// heap left it.
class TFaultWatch {
 public:
  explicit TFaultWatch(const void* ABlock) {
    Block() = reinterpret_cast<UINT_PTR>(ABlock);
    Hits() = 0;
    FHandler = AddVectoredExceptionHandler(1, &Caught);
  }
  ~TFaultWatch() {
    RemoveVectoredExceptionHandler(FHandler);
    DWORD was = 0;
    if (Hits() > 0) VirtualProtect(PageOf(Block()), 4096, PAGE_NOACCESS, &was);
    Block() = 0;
  }
  int Faults() const { return Hits(); }

 private:
  static UINT_PTR& Block() {
    static UINT_PTR block = 0;
    return block;
  }
  static int& Hits() {
    static int hits = 0;
    return hits;
  }
  static void* PageOf(UINT_PTR p) { return reinterpret_cast<void*>(p & ~UINT_PTR(4095)); }
  static LONG WINAPI Caught(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    if (PageOf(r->ExceptionInformation[1]) != PageOf(Block())) return EXCEPTION_CONTINUE_SEARCH;
    ++Hits();
    DWORD was = 0;
    VirtualProtect(PageOf(Block()), 4096, PAGE_READWRITE, &was);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  PVOID FHandler = nullptr;
};

struct TLinked {
  TLinked* Next = nullptr;
  int Value = 0;
};

// The count of faults is read after the touch: the compiler may not move it
// before (a volatile access orders only volatile accesses).
void TouchDone() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// A read the compiler must make, whether or not its result is used.
int ReadValue(TLinked* ANode) { return *static_cast<volatile int*>(&ANode->Value); }

TEST(GuardedHeap, ATouchOfAFreedBlockFaultsAtTheTouch) {
  THeapGuard guard;
  TLinked* node = new TLinked{nullptr, 7};
  ASSERT_TRUE(HeapGuardOwns(node));
  EXPECT_EQ(ReadValue(node), 7);
  delete node;
  {
    // A read, which poisoning alone lets pass whenever the poison happens to
    // be a value the reader accepts.
    TFaultWatch watch(node);
    (void)ReadValue(node);
    TouchDone();
    EXPECT_EQ(watch.Faults(), 1);
  }
  {
    TFaultWatch watch(node);
    *static_cast<volatile int*>(&node->Value) = 8;
    TouchDone();
    EXPECT_EQ(watch.Faults(), 1);
  }
}

TEST(GuardedHeap, EachBlockEndsWhereItsPagesEnd) {
  THeapGuard guard;
  for (size_t size : {size_t(1), size_t(16), size_t(100), size_t(4096), size_t(5000), size_t(70000)}) {
    SCOPED_TRACE(size);
    std::unique_ptr<char[]> block(new char[size]);
    ASSERT_TRUE(HeapGuardOwns(block.get()));
    const auto end = reinterpret_cast<UINT_PTR>(block.get()) + size;
    EXPECT_LT((0 - end) % 4096, 16u) << "the block ends within 16 bytes of its last page's end";
    std::memset(block.get(), 0x5A, size);   // all of it is writable
    MEMORY_BASIC_INFORMATION page{};
    VirtualQuery(block.get(), &page, sizeof page);
    EXPECT_EQ(page.State, DWORD(MEM_COMMIT));
  }
}

TEST(GuardedHeap, OnlyAllocationsInsideAGuardAreGuardedAndFreedPagesAreRecycledAfterTheOutermostClose) {
  std::unique_ptr<int> before(new int(1));
  EXPECT_FALSE(HeapGuardOwns(before.get()));
  size_t pagesBefore = 0;
  {
    THeapGuard outer;
    pagesBefore = HeapGuardStats().PagesInUse;
    {
      THeapGuard inner;
      for (int i = 0; i < 100; ++i) delete new std::string(200, 'x');
    }
    // Still quarantined: the outer guard is open, the case is not over.
    EXPECT_GE(HeapGuardStats().PagesInUse, pagesBefore + 100);
    std::unique_ptr<int> inside(new int(2));
    EXPECT_TRUE(HeapGuardOwns(inside.get()));
  }
  EXPECT_LE(HeapGuardStats().PagesInUse, pagesBefore);
  std::unique_ptr<int> after(new int(3));
  EXPECT_FALSE(HeapGuardOwns(after.get()));
}

TEST(GuardedHeap, TheSelectiveGuardTakesOutOfReachWhatTheCaseFreesAndChecksTheRestForWrites) {
  OpenHeapGuard();
  SetHeapGuardSelective(true);
  TLinked* byTheCase = new TLinked{nullptr, 1};
  TLinked* byTheLibrary = new TLinked{nullptr, 2};
  {
    TFreeingScope freeing;
    delete byTheCase;
  }
  delete byTheLibrary;
  {
    TFaultWatch watch(byTheCase);
    (void)ReadValue(byTheCase);
    TouchDone();
    EXPECT_EQ(watch.Faults(), 1) << "freed by the case: out of reach";
  }
  {
    TFaultWatch watch(byTheLibrary);
    EXPECT_EQ(ReadValue(byTheLibrary), int(0xDDDDDDDD)) << "freed elsewhere: poisoned";
    TouchDone();
    EXPECT_EQ(watch.Faults(), 0);
  }
  // Not handed out again while the case runs, so a write to it stays there to be found.
  {
    std::vector<std::unique_ptr<TLinked>> made;
    for (int i = 0; i < 50; ++i) {
      made.emplace_back(new TLinked);
      EXPECT_NE(made.back().get(), byTheLibrary);
    }
  }
  *static_cast<volatile int*>(&byTheLibrary->Value) = 3;
  SetHeapGuardSelective(false);
  EXPECT_EQ(CloseHeapGuard(), 1) << "the write after the free is counted";

  // Recycled, a block freed within reach is handed out and written again.
  THeapGuard again;
  for (int i = 0; i < 50; ++i) {
    std::unique_ptr<TLinked> node(new TLinked{nullptr, i});
    EXPECT_EQ(ReadValue(node.get()), i);
  }
}

TEST(GuardedHeap, TheCaseNamedIsTheInnermostOne) {
  TNamedCase outer("outer case");
  {
    TNamedCase inner("inner case");
    EXPECT_EQ(CurrentCaseName(), "inner case");
  }
  EXPECT_EQ(CurrentCaseName(), "outer case");
}

}  // namespace
