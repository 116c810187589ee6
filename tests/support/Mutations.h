// Damaged copies of valid data, for the tests that feed a reader what a hostile or broken
// file could hold, and the inputs that once broke a reader, kept as regression cases.
//
// Every test seeds its own generator with a fixed number and runs a fixed count of cases, so
// a run reads the same inputs on every machine; a failing case is reported by its number and
// can be replayed alone.
//
// Regression inputs live in tests/<layer>/fuzz-regressions/<reader>/, one file per input
// (any name); RegressionInputs("<reader>") returns their contents in name order. Add the
// shortest input that showed a fault there when the fault is mended.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace mutation {

using Bytes = std::vector<Byte>;

// A value that stored sizes, counts and offsets are read from: small ones hit tags and
// lengths, the others the limits a reader must check before it allocates or loops.
inline std::uint32_t InterestingValue(std::mt19937& rng) {
  static constexpr std::uint32_t kValues[] = {0,          1,          2,          0x7F,       0x80,
                                              0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,
                                              0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                                              0x40000000, 0x01000000};
  return kValues[rng() % std::size(kValues)];
}

// One to four edits: bit flips, random or small bytes, inserted and deleted bytes, a cut, a
// 16- or 32-bit field overwritten with a limit value, a run of bytes repeated, and a splice
// of another sample's bytes (when `others` is given).
inline void Mutate(Bytes& data, std::mt19937& rng, const std::vector<Bytes>* others = nullptr) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    if (data.empty()) {
      data.push_back(static_cast<Byte>(rng()));
      continue;
    }
    const size_t at = rng() % data.size();
    switch (rng() % 10) {
      case 0:
        data[at] ^= static_cast<Byte>(1u << (rng() % 8));
        break;
      case 1:
        data[at] = static_cast<Byte>(rng());
        break;
      case 2:
        data[at] = static_cast<Byte>(rng() % 24);
        break;
      case 3:
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), static_cast<Byte>(rng()));
        break;
      case 4:
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + 1 + rng() % 8)));
        break;
      case 5:
        data.resize(at);
        break;
      case 6: {
        const std::uint32_t v = InterestingValue(rng);
        const size_t width = rng() % 2 ? 4 : 2;
        for (size_t k = 0; k < width && at + k < data.size(); ++k) data[at + k] = static_cast<Byte>(v >> (8 * k));
        break;
      }
      case 7: {
        const size_t len = std::min<size_t>(data.size() - at, 1 + rng() % 64);
        const Bytes run(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + len));
        const size_t to = rng() % data.size();
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), run.begin(), run.end());
        break;
      }
      case 8:
        if (others && !others->empty()) {
          const Bytes& other = (*others)[rng() % others->size()];
          if (!other.empty()) {
            const size_t from = rng() % other.size();
            const size_t len = std::min<size_t>(other.size() - from, 1 + rng() % 256);
            data.resize(at);
            data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(from),
                        other.begin() + static_cast<std::ptrdiff_t>(from + len));
          }
          break;
        }
        [[fallthrough]];
      default: {
        const size_t len = 1 + rng() % 16;
        for (size_t k = 0; k < len && at + k < data.size(); ++k) data[at + k] = static_cast<Byte>(rng());
        break;
      }
    }
  }
}

// The same edits on text (expressions, masks, INI files): characters instead of bytes, with
// the characters of `alphabet` preferred where one is given.
inline std::wstring MutateText(std::wstring text, std::mt19937& rng, const std::wstring& alphabet = L"") {
  auto pick = [&]() -> wchar_t {
    if (!alphabet.empty() && rng() % 4) return alphabet[rng() % alphabet.size()];
    return static_cast<wchar_t>(rng() % 3 ? 32 + rng() % 95 : rng() % 0x3000);
  };
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    const size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), pick());
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1 + rng() % 4);
        break;
      case 2:
        if (at < text.size()) text[at] = pick();
        break;
      case 3:
        if (!text.empty()) {
          const size_t from = rng() % text.size();
          text.insert(at, text.substr(from, 1 + rng() % 8));
        }
        break;
      default:
        text.insert(at, std::to_wstring(InterestingValue(rng)));
        break;
    }
  }
  return text;
}

// The seed and the count of cases a damaged-input test runs: its own fixed ones, unless a
// campaign (tools/fuzzcampaign.sh) asks for others through LANZE_FUZZ_SEED and
// LANZE_FUZZ_COUNT to read inputs the suite never reads.
inline unsigned Seed(unsigned fixed) {
  const char* value = std::getenv("LANZE_FUZZ_SEED");
  return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fixed;
}
inline int Count(int fixed) {
  const char* value = std::getenv("LANZE_FUZZ_COUNT");
  return value && *value ? static_cast<int>(std::strtol(value, nullptr, 10)) : fixed;
}

// The case a damaged-input test is reading, which the report of a crash names (a crash ends
// the test process at once, before any failure message of the test is printed): with the
// seed it is enough to replay the case alone.
inline char CurrentCase[128] = "";
class TCaseGuard {
 public:
  TCaseGuard(const char* reader, unsigned seed, int index) {
    std::snprintf(CurrentCase, sizeof CurrentCase, "%s, seed %u, case %d", reader, seed, index);
  }
  TCaseGuard(const char* reader, const std::wstring& input) {
    std::snprintf(CurrentCase, sizeof CurrentCase, "%s, input %ls", reader, input.c_str());
  }
  ~TCaseGuard() { CurrentCase[0] = 0; }
  TCaseGuard(const TCaseGuard&) = delete;
  TCaseGuard& operator=(const TCaseGuard&) = delete;
};

// The contents of tests/<layer>/fuzz-regressions/<reader>/*, in name order, with their file
// names. The folder is read from the source tree through Wine's mapping of the host's root.
inline std::vector<std::pair<std::wstring, Bytes>> RegressionInputs(const wchar_t* reader) {
  std::vector<std::pair<std::wstring, Bytes>> inputs;
#ifdef LANZE_TEST_SOURCE_DIR
  std::wstring folder = L"Z:" + std::wstring(LANZE_TEST_SOURCE_DIR) + L"\\fuzz-regressions\\" + reader + L"\\";
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return inputs;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    HANDLE file = CreateFileW((folder + found.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    Bytes data(found.nFileSizeLow);
    DWORD read = 0;
    if (!data.empty()) ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &read, nullptr);
    CloseHandle(file);
    data.resize(read);
    inputs.emplace_back(found.cFileName, std::move(data));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(inputs.begin(), inputs.end());
#else
  (void)reader;
#endif
  return inputs;
}

}  // namespace mutation
