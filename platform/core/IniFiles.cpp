/*
 * Turns INI text into sections and keys, and key values into numbers, dates and bytes. The typed
 * readers and writers of the base class convert to or from text and go through the virtual
 * ReadString and WriteString, so they work the same on either store. The in-memory store parses
 * lines into ordered sections with lookup indexes and writes back when asked. The file-backed
 * store owns an in-memory one: it compares the file's stamp before use, reloads on a difference,
 * and saves each change at once. Removing entries or sections requires rebuilding the matching
 * index.
 */
#include "platform/WinApi.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <unordered_map>
#include <unordered_set>

IMPLEMENT_CLASS(TCustomIniFile, TObject, nullptr)
IMPLEMENT_CLASS(TMemIniFile, TCustomIniFile, nullptr)
IMPLEMENT_CLASS(TIniFile, TCustomIniFile, nullptr)

// ---------------------------------------------------------------------------
// Value conversions
// ---------------------------------------------------------------------------

namespace {

String TrimBlanks(const String& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= L' ') ++b;
  while (e > b && s[e - 1] <= L' ') --e;
  return s.substr(b, e - b);
}

// Reads an optional sign, then an optional hex prefix, then digits up to the end of the text.
// Leading blanks are skipped, but anything after the digits, even a blank, makes it fail, as does
// a prefix with no digits. `out` is set only on success.
bool ParseInt(const String& text, int& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] <= L' ') ++i;
  bool neg = false;
  if (i < n && (text[i] == L'-' || text[i] == L'+')) neg = text[i++] == L'-';
  bool hex = false;
  if (i < n && text[i] == L'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  UInt64 v = 0;
  for (; i < n; ++i) {
    const Char c = text[i];
    int d;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (hex && c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (hex && c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + d;
    // Checking after each digit keeps v within 32 bits before the next multiplication, so a long
    // run of digits cannot wrap the 64-bit value.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    // Hexadecimal fills the 32 bits: $FFFFFFFF is -1.
    const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    out = neg ? -bits : bits;
    return true;
  }
  // The negative range reaches one further: -2147483648 is accepted while 2147483648 is refused.
  // The negation below runs in 64 bits because 2147483648 does not fit an int.
  if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
  out = neg ? static_cast<int>(-static_cast<Int64>(v)) : static_cast<int>(v);
  return true;
}

String InvariantFloatText(double value) {
  wchar_t buf[64];
  // The shortest of 15 or 17 significant digits that reads back the same.
  std::swprintf(buf, 64, L"%.15g", value);
  // For example 0.1 + 0.2 prints as 0.3 with 15 digits, which reads back as a different double, so
  // it becomes 0.30000000000000004.
  if (std::wcstod(buf, nullptr) != value) std::swprintf(buf, 64, L"%.17g", value);
  return buf;
}

bool InvariantTextToFloat(const String& text, double& out) {
  String s = TrimBlanks(text);
  if (s.empty()) return false;
  // Files written where the decimal separator is a comma read as well.
  if (s.find(L'.') == String::npos) {
    const auto comma = s.find(L',');
    // Only a single comma in a text without a point counts as the decimal separator: "3,25"
    // becomes 3.25, while "1,234.5" and "1,2,3" keep their commas and fail the character check
    // below.
    if (comma != String::npos && s.find(L',', comma + 1) == String::npos) s[comma] = L'.';
  }
  // wcstod would also take words such as "inf" and "nan" and hexadecimal floats; limiting the
  // characters first rules these out.
  for (Char c : s)
    if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E')) return false;
  wchar_t* end = nullptr;
  const double v = std::wcstod(s.c_str(), &end);
  // The whole text must be consumed, so "1e" fails, and an overflow such as 1e999 comes back
  // infinite and fails too.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

constexpr int kDateDelta = 693594;  // days from 0001-01-01 to 1899-12-30

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Counts days from 0001-01-01 as day 1, then shifts so that 1899-12-30 is 0. For 1900-01-01: 1 +
// 1899 * 365 + 474 - 18 + 4 = 693596, minus 693594 gives 2. The range check comes first because
// DaysInMonth indexes its table with the month.
bool EncodeDate(int y, int m, int d, double& out) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  int days = d;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  const int py = y - 1;
  days += py * 365 + py / 4 - py / 100 + py / 400;
  out = days - kDateDelta;
  return true;
}

// Reads at most maxDigits digits and leaves `i` on the first character not taken. Further digits
// are left for the caller, which then finds them where it expects a separator or the end. The
// small limits passed here also keep `out` from overflowing.
bool ReadNumber(const String& s, std::size_t& i, int maxDigits, int& out) {
  const std::size_t start = i;
  out = 0;
  while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && i - start < static_cast<std::size_t>(maxDigits))
    out = out * 10 + (s[i++] - L'0');
  return i > start;
}

// Parses hh:nn[:ss[.zzz]] from `i` onwards into a fraction of a day, so 06:00 gives 0.25. It
// leaves `i` after the last character used; the caller checks that nothing follows.
bool ParseTimePart(const String& s, std::size_t& i, double& out) {
  int h, n, sec = 0, ms = 0;
  if (!ReadNumber(s, i, 2, h) || i >= s.size() || s[i] != L':') return false;
  ++i;
  if (!ReadNumber(s, i, 2, n)) return false;
  if (i < s.size() && s[i] == L':') {
    ++i;
    if (!ReadNumber(s, i, 2, sec)) return false;
    if (i < s.size() && s[i] == L'.') {
      ++i;
      const std::size_t start = i;
      if (!ReadNumber(s, i, 3, ms)) return false;
      // The digits are a decimal fraction of a second, so short ones are scaled up: ".5" gives 500
      // and ".05" gives 50 milliseconds.
      for (std::size_t k = i - start; k < 3; ++k) ms *= 10;
    }
  }
  if (h > 23 || n > 59 || sec > 59) return false;
  out = (((h * 60.0 + n) * 60.0 + sec) * 1000.0 + ms) / 86400000.0;
  return true;
}

bool InvariantTextToDateTime(const String& text, TDateTime& out) {
  const String s = TrimBlanks(text);
  std::size_t i = 0;
  double date = 0, time = 0;
  bool hasDate = false;
  int y, m, d;
  // A date is yyyy-mm-dd (or with '/' or '.'); a time alone has a ':' second.
  const std::size_t save = i;
  // The date is tried first. With "12:30" the number 12 is read but ':' is no date separator, so
  // the position goes back and the text is parsed again as a time.
  if (ReadNumber(s, i, 4, y) && i < s.size() && (s[i] == L'-' || s[i] == L'/' || s[i] == L'.')) {
    const Char sep = s[i++];
    if (!ReadNumber(s, i, 2, m) || i >= s.size() || s[i] != sep) return false;
    ++i;
    if (!ReadNumber(s, i, 2, d) || !EncodeDate(y, m, d, date)) return false;
    hasDate = true;
    while (i < s.size() && (s[i] == L' ' || s[i] == L'T')) ++i;
  } else {
    i = save;
  }
  if (i < s.size()) {
    if (!ParseTimePart(s, i, time) || i != s.size()) return false;
  } else if (!hasDate) {
    return false;
  }
  // Before 1899-12-30 the whole part is negative but the time of day still counts by its size, so
  // it is subtracted: 1899-12-29 06:00 is -1 - 0.25 = -1.25, not -0.75.
  out = date < 0 ? date - time : date + time;
  return true;
}

String BytesToHex(const void* data, std::size_t size) {
  static const Char digits[] = L"0123456789ABCDEF";
  const Byte* p = static_cast<const Byte*>(data);
  String out(size * 2, L'0');
  for (std::size_t i = 0; i < size; ++i) {
    out[2 * i] = digits[p[i] >> 4];
    out[2 * i + 1] = digits[p[i] & 15];
  }
  return out;
}

// Decodes as many whole pairs as it can instead of failing: "0AFz10" gives the single byte 0A, and
// an odd last digit is dropped.
TBytes HexToBytes(const String& text) {
  auto digit = [](Char c) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  };
  TBytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<Byte>(hi << 4 | lo));
  }
  return out;
}

// Reads from the current position to the end and hands back the starting position, so that the
// caller can restore it. The size is limited because ReadBuffer is given its count as an int; a
// position at or past the end gives no bytes.
TBytes ReadRest(TStream* stream, Int64& startPos) {
  startPos = stream->Position();
  const Int64 rest = stream->Size() - startPos;
  if (rest > INT_MAX) throw EStreamError(L"Stream too large for a binary value");
  TBytes bytes(static_cast<std::size_t>(rest > 0 ? rest : 0));
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCustomIniFile
// ---------------------------------------------------------------------------

bool TCustomIniFile::SectionExists(const String& section) {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.IndexOf(ident) >= 0;
}

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int def) {
  int v;
  // The empty default makes a missing key fail in ParseInt just like malformed text, so both end
  // in `def`.
  return ParseInt(ReadString(section, ident, String()), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
  WriteString(section, ident, std::to_wstring(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool def) {
  // The default passes through as 1 or 0, so a missing or non-numeric value, including the word
  // "true", gives `def` unchanged.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? L"1" : L"0");
}

// Floats and dates are written in the user's format settings, as the
// platform does; a float that the settings' shortest form would not give back
// exactly is written with all its digits. Reading accepts the settings' form
// and, when that fails, the invariant one ('.' or ',' decimal separator,
// yyyy-mm-dd hh:nn:ss[.zzz]), so a file moved between locales still reads.
double TCustomIniFile::ReadFloat(const String& section, const String& ident, double def) {
  const String s = TrimBlanks(ReadString(section, ident, String()));
  double v;
  // The user's format is tried first, so a text that both forms accept takes its meaning from the
  // settings.
  if (!s.empty() && (TryStrToFloat(s, v) || InvariantTextToFloat(s, v))) return v;
  return def;
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value) {
  String s = FloatToStr(value);
  double back;
  if (!TryStrToFloat(s, back) || back != value) {
    s = InvariantFloatText(value);
    // The point is replaced by the settings' separator so that the full-length form is still in
    // the notation ReadFloat tries first.
    for (Char& c : s)
      if (c == L'.') c = FormatSettings().DecimalSeparator;
  }
  WriteString(section, ident, s);
}

TDateTime TCustomIniFile::ReadDate(const String& section, const String& ident, TDateTime def) {
  const String s = TrimBlanks(ReadString(section, ident, String()));
  TDateTime v;
  if (s.empty()) return def;
  if (TryStrToDate(s, v)) return v;
  // Truncation goes towards zero, which is the date part for negative values too: -1.25 gives -1,
  // where rounding down would give the day before.
  return InvariantTextToDateTime(s, v) ? std::trunc(v) : def;
}

void TCustomIniFile::WriteDate(const String& section, const String& ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& section, const String& ident, TDateTime def) {
  const String s = TrimBlanks(ReadString(section, ident, String()));
  TDateTime v;
  if (s.empty()) return def;
  if (TryStrToDateTime(s, v)) return v;
  return InvariantTextToDateTime(s, v) ? v : def;
}

void TCustomIniFile::WriteDateTime(const String& section, const String& ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

TDateTime TCustomIniFile::ReadTime(const String& section, const String& ident, TDateTime def) {
  const String s = TrimBlanks(ReadString(section, ident, String()));
  TDateTime v;
  if (s.empty()) return def;
  if (TryStrToTime(s, v)) return v;
  // The absolute value undoes the subtraction made for dates before 1899-12-30: -1.25 minus its
  // whole part is -0.25, which stands for 06:00 or 0.25.
  return InvariantTextToDateTime(s, v) ? std::fabs(v - std::trunc(v)) : def;
}

void TCustomIniFile::WriteTime(const String& section, const String& ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

int TCustomIniFile::ReadBinaryStream(const String& section, const String& ident, TStream* value) {
  const TBytes bytes = HexToBytes(ReadString(section, ident, String()));
  // With nothing decoded the stream is not touched at all.
  if (bytes.empty()) return 0;
  const Int64 pos = value->Position();
  value->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  value->SetPosition(pos);
  return static_cast<int>(bytes.size());
}

void TCustomIniFile::EraseSections(TStrings* sections) {
  for (int i = 0; i < sections->Count(); ++i) EraseSection(sections->Get(i));
}

void TCustomIniFile::WriteBinaryStream(const String& section, const String& ident, TStream* value) {
  Int64 pos;
  const TBytes bytes = ReadRest(value, pos);
  // The position is put back before the write, so it is restored even when WriteString raises.
  value->SetPosition(pos);
  WriteString(section, ident, BytesToHex(bytes.data(), bytes.size()));
}

// ---------------------------------------------------------------------------
// TMemIniFile
// ---------------------------------------------------------------------------

namespace {

struct IniEntry {
  String Name;   // the key, or the whole line of a comment or other line
  String Value;
  bool IsKey = true;
};

struct IniSection {
  String Name;
  std::vector<IniEntry> Entries;
  // Holds positions in Entries, so erasing an entry makes the later ones wrong until ReindexKeys
  // runs.
  std::unordered_map<String, std::size_t> Keys;  // folded key -> first entry
};

bool HasLineBreak(const String& s) { return s.find_first_of(L"\r\n") != String::npos; }

}  // namespace

// Sections and Entries keep the order of the text and are what gets written; Index and Keys only
// speed up lookups and hold positions in them. Sections are held by pointer so that an IniSection*
// stays valid while the vector grows, which parsing relies on.
struct TMemIniFile::Data {
  bool CaseSensitive = false;
  std::vector<String> Preamble;  // lines before the first section
  std::vector<std::unique_ptr<IniSection>> Sections;
  std::unordered_map<String, std::size_t> Index;  // folded name -> section

  // Gives the form under which names are indexed. Index and Keys must be built with the same
  // CaseSensitive setting that lookups use, so changing it calls for a full Reindex.
  String Fold(const String& s) const {
    if (CaseSensitive || s.empty()) return s;
    String u = s;
    CharUpperBuffW(u.data(), static_cast<DWORD>(u.size()));
    return u;
  }
  IniSection* Find(const String& name) {
    const auto it = Index.find(Fold(name));
    return it == Index.end() ? nullptr : Sections[it->second].get();
  }
  IniSection* FindOrAdd(const String& name) {
    if (IniSection* s = Find(name)) return s;
    auto sec = std::make_unique<IniSection>();
    sec->Name = name;
    // The index entry takes the size before the push, which is the position the new section will
    // get.
    Index.emplace(Fold(name), Sections.size());
    Sections.push_back(std::move(sec));
    return Sections.back().get();
  }
  // Accepts a null section, so the result of Find can be passed straight in. The pointer it
  // returns is good only until Entries grows or shrinks.
  IniEntry* FindKey(IniSection* sec, const String& ident) {
    if (!sec) return nullptr;
    const auto it = sec->Keys.find(Fold(ident));
    return it == sec->Keys.end() ? nullptr : &sec->Entries[it->second];
  }
  void AddKey(IniSection* sec, const String& name, const String& value) {
    // emplace leaves an existing mapping alone. After "a=1" and "a=2" the index still points to
    // the first line, while the second stays in Entries and is written back.
    sec->Keys.emplace(Fold(name), sec->Entries.size());
    sec->Entries.push_back({name, value, true});
  }
  void ReindexKeys(IniSection& sec) {
    sec.Keys.clear();
    for (std::size_t i = 0; i < sec.Entries.size(); ++i)
      if (sec.Entries[i].IsKey) sec.Keys.emplace(Fold(sec.Entries[i].Name), i);
  }
  void Reindex() {
    ReindexSections();
    for (auto& sec : Sections) ReindexKeys(*sec);
  }
  // After sections went: their keys' places within each section stay.
  void ReindexSections() {
    Index.clear();
    for (std::size_t i = 0; i < Sections.size(); ++i) Index.emplace(Fold(Sections[i]->Name), i);
  }
  // CaseSensitive is deliberately not part of the content and survives a reload.
  void Clear() {
    Preamble.clear();
    Sections.clear();
    Index.clear();
  }

  // One line of INI text. Lines are untrusted: anything that is neither a
  // section header nor name=value is kept as it is and never read as a key.
  void ParseLine(const String& line, IniSection*& current) {
    String s = TrimBlanks(line);
    if (s.empty()) return;
    if (s[0] == L'[' && s.size() >= 2 && s.back() == L']') {
      // Blanks inside the brackets are dropped, so "[ Main ]" opens "Main"; a name seen before
      // reopens its first section.
      current = FindOrAdd(TrimBlanks(s.substr(1, s.size() - 2)));
      return;
    }
    if (!current) {
      Preamble.push_back(std::move(s));
      return;
    }
    // Only the first '=' splits the line: "path=a=b" is key "path" with value "a=b". A line
    // starting with ';' is not searched, so ";x=1" stays a comment.
    const auto eq = s[0] == L';' ? String::npos : s.find(L'=');
    if (eq == String::npos) {
      current->Entries.push_back({std::move(s), String(), false});
      return;
    }
    AddKey(current, TrimBlanks(s.substr(0, eq)), TrimBlanks(s.substr(eq + 1)));
  }

  void ParseText(const String& text) {
    Clear();
    IniSection* current = nullptr;
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
      std::size_t end = text.find_first_of(L"\r\n", start);
      if (end == String::npos) end = n;
      ParseLine(text.substr(start, end - start), current);
      start = end;
      // Steps over CR LF as one break, and over a lone CR or LF as well.
      if (start < n && text[start] == L'\r') ++start;
      if (start < n && text[start] == L'\n') ++start;
    }
  }
};

TMemIniFile::TMemIniFile(const String& fileName, TTextEncoding encoding)
    : TCustomIniFile(fileName), data_(std::make_unique<Data>()), encoding_(encoding) {
  LoadFile();
}

TMemIniFile::~TMemIniFile() = default;

// Clears first, so a missing file or a directory leaves empty content rather than the old one. The
// encoding is then left as it was.
void TMemIniFile::LoadFile() {
  data_->Clear();
  if (FileName().empty()) return;
  const DWORD attr = GetFileAttributesW(FileName().c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return;
  TFileStream* stream = Make<TFileStream>(FileName(), fmOpenRead | fmShareDenyWrite);
  try {
    LoadFromStream(stream, encoding_);
  } catch (...) {
    TObject::Free(stream);
    throw;
  }
  TObject::Free(stream);
}

void TMemIniFile::Clear() { data_->Clear(); }

// Appends to `list` without clearing it, unlike ReadSection. Lines that are not keys have their
// whole text in Name.
void TMemIniFile::GetStrings(TStrings* list) {
  list->BeginUpdate();
  try {
    for (const String& line : data_->Preamble) list->Add(line);
    if (!data_->Preamble.empty()) list->Add(String());
    for (const auto& sec : data_->Sections) {
      list->Add(L"[" + sec->Name + L"]");
      for (const IniEntry& e : sec->Entries) list->Add(e.IsKey ? e.Name + L"=" + e.Value : e.Name);
      list->Add(String());
    }
  } catch (...) {
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

void TMemIniFile::SetStrings(TStrings* list) {
  data_->Clear();
  IniSection* current = nullptr;
  const int n = list->Count();
  for (int i = 0; i < n; ++i) {
    // A list line may itself hold line breaks (Text was not used to fill it).
    const String line = list->Get(i);
    if (HasLineBreak(line)) {
      std::size_t start = 0;
      while (start <= line.size()) {
        std::size_t end = line.find_first_of(L"\r\n", start);
        if (end == String::npos) end = line.size();
        data_->ParseLine(line.substr(start, end - start), current);
        // Steps one character at a time, so CR LF yields an extra empty piece, which ParseLine
        // ignores. When no break is left, `end` is the line's size and this step ends the loop.
        start = end + 1;
      }
    } else {
      data_->ParseLine(line, current);
    }
  }
}

void TMemIniFile::LoadFromStream(TStream* stream, TTextEncoding encoding) {
  const Int64 rest = stream->Size() - stream->Position();
  if (rest > INT_MAX) throw EIniFileException(L"INI text too large");
  std::string bytes(static_cast<std::size_t>(rest > 0 ? rest : 0), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
  TTextEncoding found = teDefault;
  const String text = DecodeText(bytes.data(), bytes.size(), encoding, &found);
  // Parsing replaces the old content only after reading and decoding have succeeded, so a failure
  // before this point leaves it in place.
  data_->ParseText(text);
  encoding_ = found;
}

// Builds the file text and picks the encoding for it. The choice is returned through `encoding`;
// encoding_ itself stays as set, so a fallback to UTF-8 applies to this save only.
String TMemIniFile::TextForSaving(TTextEncoding& encoding) {
  String text;
  auto line = [&text](const String& s) {
    text += s;
    text += L"\r\n";
  };
  auto reject = [](const IniSection& sec, const String& what) {
    throw EIniFileException(L"Cannot store " + what + L" of section '" + sec.Name + L"' in an INI file");
  };
  for (const String& s : data_->Preamble) line(s);
  if (!data_->Preamble.empty()) line(String());
  for (const auto& sec : data_->Sections) {
    if (HasLineBreak(sec->Name)) reject(*sec, L"the name");
    line(L"[" + sec->Name + L"]");
    for (const IniEntry& e : sec->Entries) {
      if (!e.IsKey) {
        line(e.Name);
        continue;
      }
      // The line must read back as this same key.
      const String l = e.Name + L"=" + e.Value;
      // Trimmed because ParseLine trims before it looks at the first character. Key ";x" would
      // come back as a comment, and key "[a" with value "b]" would form "[a=b]", a section header.
      const String t = TrimBlanks(l);
      if (HasLineBreak(e.Name) || HasLineBreak(e.Value) || e.Name.find(L'=') != String::npos ||
          (!t.empty() && t[0] == L';') || (!t.empty() && t[0] == L'[' && t.back() == L']'))
        reject(*sec, L"key '" + e.Name + L"'");
      line(l);
    }
    line(String());
  }
  encoding = encoding_ == teDefault ? teUTF8 : encoding_;
  if (encoding == teANSI) {
    BOOL lossy = FALSE;
    if (!text.empty())
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                          nullptr, &lossy);
    if (lossy) encoding = teUTF8;
  }
  return text;
}

// No more than LoadFromStream takes back.
static RawByteString BytesForSaving(const String& text, TTextEncoding encoding) {
  RawByteString bytes = EncodeText(text, encoding, true);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw EIniFileException(L"INI text too large");
  return bytes;
}

void TMemIniFile::SaveToStream(TStream* stream) {
  TTextEncoding enc;
  const String text = TextForSaving(enc);
  const RawByteString bytes = BytesForSaving(text, enc);
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TMemIniFile::UpdateFile() {
  if (FileName().empty()) return;
  TTextEncoding enc;
  const String text = TextForSaving(enc);
  // Checking and encoding finish before the file is created, so refused or oversized text leaves
  // the existing file as it was.
  const RawByteString bytes = BytesForSaving(text, enc);
  TFileStream* stream = Make<TFileStream>(FileName(), fmCreate);
  try {
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  } catch (...) {
    TObject::Free(stream);
    throw;
  }
  TObject::Free(stream);
}

void TMemIniFile::Rename(const String& fileName, bool reload) {
  SetFileName(fileName);
  // Without a reload the content stays, and the next UpdateFile writes it under the new name.
  if (reload) LoadFile();
}

bool TMemIniFile::CaseSensitive() const { return data_->CaseSensitive; }

void TMemIniFile::SetCaseSensitive(bool value) {
  if (data_->CaseSensitive == value) return;
  data_->CaseSensitive = value;
  // Only the indexes change. Sections merged while loading case-insensitively stay merged until a
  // reload; going the other way, "[A]" and "[a]" both stay in the list but lookups reach only the
  // first.
  data_->Reindex();
}

bool TMemIniFile::SectionExists(const String& section) { return data_->Find(section) != nullptr; }

bool TMemIniFile::ValueExists(const String& section, const String& ident) {
  return data_->FindKey(data_->Find(section), ident) != nullptr;
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& def) {
  const IniEntry* e = data_->FindKey(data_->Find(section), ident);
  return e ? e->Value : def;
}

// Adds the section and key when missing and otherwise changes the first line of that key. Names
// and values are not checked here but in TextForSaving, when they are saved.
void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  IniSection* sec = data_->FindOrAdd(section);
  if (IniEntry* e = data_->FindKey(sec, ident))
    e->Value = value;
  else
    data_->AddKey(sec, ident, value);
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (IniSection* sec = data_->Find(section))
      for (const IniEntry& e : sec->Entries)
        if (e.IsKey) strings->Add(e.Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const auto& sec : data_->Sections) strings->Add(sec->Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (IniSection* sec = data_->Find(section))
      for (const IniEntry& e : sec->Entries)
        if (e.IsKey) strings->Add(e.Name + L"=" + e.Value);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& section) {
  const auto it = data_->Index.find(data_->Fold(section));
  if (it == data_->Index.end()) return;
  // Later sections move down by one, so their positions in Index must be rebuilt.
  data_->Sections.erase(data_->Sections.begin() + it->second);
  data_->ReindexSections();
}

void TMemIniFile::EraseSections(TStrings* sections) {
  std::unordered_set<String> names;
  // Folding the names into a set lets one pass over the sections do the work; repeated or unknown
  // names in the list have no effect.
  for (int i = 0; i < sections->Count(); ++i) names.insert(data_->Fold(sections->Get(i)));
  auto& list = data_->Sections;
  const std::size_t before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::unique_ptr<IniSection>& sec) { return names.count(data_->Fold(sec->Name)) != 0; }),
             list.end());
  if (list.size() != before) data_->ReindexSections();
}

void TMemIniFile::DeleteKey(const String& section, const String& ident) {
  IniSection* sec = data_->Find(section);
  if (!sec) return;
  const auto it = sec->Keys.find(data_->Fold(ident));
  if (it == sec->Keys.end()) return;
  sec->Entries.erase(sec->Entries.begin() + it->second);
  // Besides correcting shifted positions, this brings a repeated key into view: with "a=1" and
  // "a=2", deleting "a" removes the first line and the next read gives "2".
  data_->ReindexKeys(*sec);
}

// ---------------------------------------------------------------------------
// TIniFile
// ---------------------------------------------------------------------------

TIniFile::TIniFile(const String& fileName) : TCustomIniFile(fileName) {
  mem_ = Make<TMemIniFile>(fileName);
  stamp_ = CurrentStamp();
}

TIniFile::~TIniFile() { FreeAndNil(mem_); }

// Identifies the file's state by existence, write time and size. A missing file, an empty name or
// a failed query gives the default stamp, with all fields false or zero.
TIniFile::Stamp TIniFile::CurrentStamp() const {
  Stamp s;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (FileName().empty() || !GetFileAttributesExW(FileName().c_str(), GetFileExInfoStandard, &info)) return s;
  s.Exists = true;
  s.WriteTime = (UInt64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  s.Size = (UInt64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return s;
}

// Returns the in-memory copy after reloading it if the file's stamp has changed. Callers that
// change it must call this once, before the change; a reload between the change and Store would
// discard it.
TMemIniFile* TIniFile::Fresh() {
  const Stamp now = CurrentStamp();
  if (!(now == stamp_)) {
    mem_->Rename(FileName(), true);
    // Recorded only after the reload succeeds, so a failed one is tried again. The stamp was taken
    // before reading, so a file that changes during the read differs at the next call.
    stamp_ = now;
  }
  return mem_;
}

void TIniFile::Store() {
  try {
    mem_->UpdateFile();
  } catch (EIniFileException&) {
    // No real stamp equals this one, since CurrentStamp gives a zero write time when Exists is
    // false. A key with a line break, for instance, is already in memory when saving refuses it;
    // the forced reload removes it again.
    stamp_ = Stamp{false, ~UInt64(0), 0};  // memory and file differ: read the file again next time
    throw;
  } catch (Exception&) {
    stamp_ = Stamp{false, ~UInt64(0), 0};
    throw EIniFileException(L"Unable to write to " + FileName());
  }
  // Takes the stamp of the file just written, so that this object's own save does not cause a
  // reload.
  stamp_ = CurrentStamp();
}

bool TIniFile::SectionExists(const String& section) { return Fresh()->SectionExists(section); }

bool TIniFile::ValueExists(const String& section, const String& ident) {
  return Fresh()->ValueExists(section, ident);
}

String TIniFile::ReadString(const String& section, const String& ident, const String& def) {
  return Fresh()->ReadString(section, ident, def);
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  Fresh()->WriteString(section, ident, value);
  Store();
}

void TIniFile::ReadSection(const String& section, TStrings* strings) { Fresh()->ReadSection(section, strings); }

void TIniFile::ReadSections(TStrings* strings) { Fresh()->ReadSections(strings); }

void TIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  Fresh()->ReadSectionValues(section, strings);
}

void TIniFile::EraseSection(const String& section) {
  TMemIniFile* mem = Fresh();
  // Leaves the file unwritten when there is nothing to erase, so its write time does not change.
  if (!mem->SectionExists(section)) return;
  mem->EraseSection(section);
  Store();
}

void TIniFile::EraseSections(TStrings* sections) {
  TMemIniFile* mem = Fresh();
  bool any = false;
  // Stops at the first section found, because one match is enough to make the write necessary.
  for (int i = 0; i < sections->Count() && !any; ++i) any = mem->SectionExists(sections->Get(i));
  if (!any) return;
  mem->EraseSections(sections);
  Store();
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  TMemIniFile* mem = Fresh();
  if (!mem->ValueExists(section, ident)) return;
  mem->DeleteKey(section, ident);
  Store();
}

// Nothing is pending here, because every method that changes content has already called Store.
void TIniFile::UpdateFile() {}
