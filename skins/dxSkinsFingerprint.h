// The fingerprint of the built-in skin's stream: the build records it beside the
// stream (tools/skingen), and start-up compares it with the stream it finds, so
// that a damaged skin is refused without reading the whole skin.
//
// A 64-bit multiply-rotate hash over 8-byte words (then the tail bytes and the
// length): it sees every changed, missing or added byte, which is what a
// damaged resource amounts to, and runs at a few GB/s. Not a defence against a
// deliberate forgery. Standard C++ only: the generator includes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint64_t dxSkinsFingerprint(const void* AData, size_t ASize) {
  constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
  constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
  auto rotl = [](uint64_t v, int s) { return (v << s) | (v >> (64 - s)); };
  const auto* p = static_cast<const unsigned char*>(AData);
  uint64_t h = 0x27D4EB2F165667C5ull ^ (uint64_t(ASize) * kPrime1);
  size_t i = 0;
  for (; i + 8 <= ASize; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);   // little-endian on every target built
    h = rotl(h ^ (word * kPrime2), 31) * kPrime1;
  }
  for (; i < ASize; ++i) h = rotl(h ^ (uint64_t(p[i]) * kPrime1), 11) * kPrime2;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  return h;
}
