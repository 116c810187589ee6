// Fields most owners leave at their defaults, held in a block of their own that is made on the
// first value other than the default: a form of thousands of buttons would otherwise hold
// them once per button for nothing. While there is no block, reads answer the defaults.
#pragma once

#include <memory>

template <class T>
class TdxBarSideBlock {
 public:
  // The fields, or their defaults while no block was made.
  const T& Get() const { return FBlock ? *FBlock : Defaults(); }
  // The fields to write, the block made if there is none yet.
  T& Edit() {
    if (!FBlock) FBlock = std::make_unique<T>();
    return *FBlock;
  }
  // Writes one field; a default value makes no block.
  template <class F, class V>
  void Set(F T::*AField, const V& AValue) {
    if (!FBlock && AValue == Defaults().*AField) return;
    Edit().*AField = AValue;
  }
  // Frees the block once every field is back at its default (the fields compare with ==).
  void DropIfDefault() {
    if (FBlock && *FBlock == Defaults()) FBlock.reset();
  }
  bool HasBlock() const { return FBlock != nullptr; }

 private:
  static const T& Defaults() {
    // The holder costs its owner one pointer, as the block's pointer alone did.
    static_assert(sizeof(TdxBarSideBlock) == sizeof(void*));
    static const T defaults;
    return defaults;
  }
  std::unique_ptr<T> FBlock;
};
