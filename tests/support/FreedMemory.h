// Freed memory is filled with 0xDD by the shared test main, but goes back to the
// heap at once: the next allocation may take it over and the heap writes its
// own links into it, so an object used after it was freed may still read
// something that works, and a write into it goes unseen. While a
// TFreedMemoryKept lives, freed blocks stay filled and out of the heap's hands
// (up to a bound; the oldest go first): a freed object read afterwards reads
// 0xDD and a virtual call through it faults, and a block written to after it
// was freed fails the test when it goes back. Open it before the input that
// frees what the test watches.
#pragma once

#include <gtest/gtest.h>

// Counted: the outermost pair acts. Returns, at the outermost end, how many
// of the blocks kept were written to after they were freed.
int KeepFreedMemory(bool AKeep);

class TFreedMemoryKept {
 public:
  TFreedMemoryKept() { KeepFreedMemory(true); }
  ~TFreedMemoryKept() {
    EXPECT_EQ(KeepFreedMemory(false), 0) << "block(s) written to after they were freed";
  }
  TFreedMemoryKept(const TFreedMemoryKept&) = delete;
  TFreedMemoryKept& operator=(const TFreedMemoryKept&) = delete;
};
