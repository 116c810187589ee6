// Freed memory is filled with 0xDD by the shared test main, but goes back to the
// heap at once: the next allocation may take it over and the heap writes its
// own links into it, so an object used after it was freed may still read
// something that works. While a TFreedMemoryKept lives, freed blocks stay
// filled and out of the heap's hands (up to a bound; the oldest go first), so
// a freed object read afterwards reads 0xDD and a virtual call through it
// faults. Open it before the input that frees what the test watches.
#pragma once

void KeepFreedMemory(bool AKeep);

class TFreedMemoryKept {
 public:
  TFreedMemoryKept() { KeepFreedMemory(true); }
  ~TFreedMemoryKept() { KeepFreedMemory(false); }
  TFreedMemoryKept(const TFreedMemoryKept&) = delete;
  TFreedMemoryKept& operator=(const TFreedMemoryKept&) = delete;
};
