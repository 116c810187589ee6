// The guarded heap of the test programs: while a THeapGuard lives, every
// allocation through operator new gets whole pages of its own in an arena the
// test main reserves, placed at the end of its last page, and when it is
// freed its pages are made unreachable and not handed out again before the
// outermost guard closes. Any touch of a freed block, a read as much as a
// write, then faults at the instruction that makes it, whatever the block
// holds and whatever was allocated since; a read past the end of a block
// faults too when the page after it is not in use (freed, or never handed
// out). Poisoning alone (tests/support/FreedMemory.h) cannot promise that: a
// freed list whose poison happens to end the walk over it reads as empty.
//
// The arena is reserved once and bounded (the 32-bit programs may run with
// 2 GB of address space): a run is recycled only when the outermost guard
// closes, since what a case freed is unreachable once the case is over. An
// arena that runs full, or a block freed twice, ends the program with a line
// that names the case, never silently.
//
// A guard also keeps the ordinary heap's freed blocks poisoned and out of the
// heap's hands (TFreedMemoryKept): blocks allocated before the guard opened
// and freed inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

struct THeapGuardStats {
  std::size_t ArenaBytes = 0;       // the address space reserved
  std::size_t PagesInUse = 0;       // pages handed out and not yet recycled
  std::size_t HighWaterPages = 0;   // the most pages ever in use at once
  std::size_t LiveBlocks = 0;       // blocks allocated in the arena and not freed
  std::size_t GuardedAllocations = 0;   // blocks ever allocated in the arena
};

// Counted: the outermost pair acts. CloseHeapGuard returns, at the outermost
// close, how many blocks of the ordinary heap were written to after they were
// freed (see KeepFreedMemory).
void OpenHeapGuard();
int CloseHeapGuard();
// Taking a freed block's pages out of reach is a protection change that every
// processor the program runs on has to hear of, and a sweep that makes and
// frees a form a run spends most of its time there. A sweep whose question is
// what the library touches after user code freed something may ask for the
// selective guard: only what is freed while a TFreeingScope lives (the
// handler's free and everything it sets off) is taken out of reach; the rest
// is poisoned, kept from the heap's hands until the outermost guard closes
// and checked then for writes after the free, like the ordinary heap's
// blocks. Off by default: a guard takes every freed block out of reach.
void SetHeapGuardSelective(bool ASelective);
class TFreeingScope {
 public:
  TFreeingScope();
  ~TFreeingScope();
  TFreeingScope(const TFreeingScope&) = delete;
  TFreeingScope& operator=(const TFreeingScope&) = delete;
};

// Whether the block came from the arena (for the tests of the heap itself).
bool HeapGuardOwns(const void* ABlock);
THeapGuardStats HeapGuardStats();

class THeapGuard {
 public:
  THeapGuard() { OpenHeapGuard(); }
  ~THeapGuard() { EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed"; }
  THeapGuard(const THeapGuard&) = delete;
  THeapGuard& operator=(const THeapGuard&) = delete;
};

// The case a test is running, named in the report of a crash (which ends the
// program before the test can say anything) and in the failure of a fault the
// window system swallowed: "TcxButtonEdit, OnClick frees the sender, F4".
// Nested cases restore the outer name.
void SetCurrentCaseName(const std::string& AName);
std::string CurrentCaseName();

class TNamedCase {
 public:
  explicit TNamedCase(const std::string& AName) : FOuter(CurrentCaseName()) { SetCurrentCaseName(AName); }
  ~TNamedCase() { SetCurrentCaseName(FOuter); }
  TNamedCase(const TNamedCase&) = delete;
  TNamedCase& operator=(const TNamedCase&) = delete;

 private:
  std::string FOuter;
};

// Faults raised so far in this program (counted on every thread as they are
// raised, also those the window system swallows), and a description of the
// first one raised since AFrom: its code, address, module and offset, and the
// case it named.
long FaultsRaised();
std::string FaultDescriptionSince(long AFrom);
// Where another thread of the program is now: the address it runs at and its
// callers, as a fault is described (for a report of a hang).
std::string WhereThreadIs(void* AThread);
// What the program holds of the address space (free, the largest free
// stretch, the regions the host maps, the arena's pages), for the report of a
// failure that may come from running short of it.
std::string AddressSpacePicture();
