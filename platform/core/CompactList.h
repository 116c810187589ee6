// A list of pointers that keeps its first entry inside itself and goes to the heap only from
// the second. Most objects of a large form are listed once (an item's one link, a component's
// one list): each heap block spared is one free less when the form goes, and under the
// compatibility layer a free costs more than the few bytes it returns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class TCompactList {
 public:
  using value_type = T*;
  using iterator = T**;
  using const_iterator = T* const*;

  TCompactList() = default;
  // The first entry lives inside the list, so the list cannot be moved or copied as a whole;
  // copy its entries instead.
  TCompactList(const TCompactList&) = delete;
  TCompactList& operator=(const TCompactList&) = delete;
  ~TCompactList() {
    if (FData != &FFirst) delete[] FData;
  }

  iterator begin() { return FData; }
  iterator end() { return FData + FSize; }
  const_iterator begin() const { return FData; }
  const_iterator end() const { return FData + FSize; }
  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T*& operator[](std::size_t AIndex) { return FData[AIndex]; }
  T* operator[](std::size_t AIndex) const { return FData[AIndex]; }
  T* front() const { return FData[0]; }
  T* back() const { return FData[FSize - 1]; }

  void push_back(T* AValue) {
    if (FSize == FCapacity) Grow();
    FData[FSize++] = AValue;
  }
  iterator erase(iterator AFirst, iterator ALast) {
    std::copy(ALast, end(), AFirst);
    FSize -= static_cast<unsigned>(ALast - AFirst);
    return AFirst;
  }
  iterator erase(iterator APosition) { return erase(APosition, APosition + 1); }
  // Removes every entry equal to the value.
  void remove(T* AValue) { erase(std::remove(begin(), end(), AValue), end()); }
  void pop_back() { --FSize; }
  void clear() { FSize = 0; }
  // A snapshot to walk while the list may change.
  std::vector<T*> Snapshot() const { return std::vector<T*>(begin(), end()); }

 private:
  void Grow() {
    const unsigned capacity = FCapacity * 2;
    T** data = new T*[capacity];
    std::copy(begin(), end(), data);
    if (FData != &FFirst) delete[] FData;
    FData = data;
    FCapacity = capacity;
  }

  T* FFirst = nullptr;
  T** FData = &FFirst;
  // As wide as a pointer together: the list is no larger than a standard vector.
  unsigned FSize = 0;
  unsigned FCapacity = 1;
};
