/*
 * Holds lines of text, each with an optional object, and converts them to and from plain text,
 * delimited text, streams and files. TStrings builds its operations on a few primitives such as
 * Get, Insert and Delete, which TStringList supplies over one vector of string and object pairs,
 * adding sorting, duplicate rules and object ownership. Loading takes bytes through DecodeText
 * into SetTextStr; saving takes GetTextStr through EncodeText. Bulk changes sit between
 * BeginUpdate and EndUpdate, whose shared counter folds nested changes into one notification pair.
 * A sorted list has to stay in CompareStrings order, because Find searches it by halves.
 */
#include "platform/WinApi.h"
#include "platform/core/StringLists.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

#include <climits>
#include <memory>

BEGIN_CLASS(TStrings, TPersistent, nullptr)
END_CLASS
IMPLEMENT_CLASS(TStringList, TStrings, (ConstructPlain<TStringList>))

namespace {

const Char kListIndexError[] = L"List index out of bounds (%d)";
const Char kListCapacityError[] = L"List capacity out of bounds (%d)";
const Char kSortedListError[] = L"Operation not allowed on sorted list";
const Char kDuplicateString[] = L"String list does not allow duplicates";

// Stable merge sort of indexes that stays inside its buffers whatever the
// comparison answers: CustomSort hands the order to caller code.
template <class Less>
void MergeSortIndexes(std::vector<int>& v, Less less) {
  const std::size_t n = v.size();
  std::vector<int> tmp(n);
  // Runs of 1, 2, 4... indexes are merged in pairs until one run covers everything; five indexes
  // take three passes.
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      // Both bounds are clipped to n. With n = 5, width = 2 and lo = 4, mid and hi are both 5, so
      // the last run has no partner and is copied as it is.
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      // The right-hand index goes first only when it is strictly less; on a tie the left one wins,
      // which keeps equal lines in their old order.
      std::size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) tmp[out++] = less(v[b], v[a]) ? v[b++] : v[a++];
      while (a < mid) tmp[out++] = v[a++];
      while (b < hi) tmp[out++] = v[b++];
    }
    // The pass has filled every slot of tmp, so the swap makes it the input of the next pass.
    v.swap(tmp);
  }
}

// Gives a negative, zero or positive result. CompareStringW answers 1, 2 or 3, and subtracting
// CSTR_EQUAL (2) turns that into -1, 0 or 1.
int LocaleCompare(const String& a, const String& b, DWORD flags) {
  const int r = CompareStringW(LOCALE_USER_DEFAULT, flags, a.data(), static_cast<int>(a.size()), b.data(),
                               static_cast<int>(b.size()));
  // 0 means that the call failed, not "less"; a plain code unit comparison then decides, so
  // callers still get an order.
  if (r == 0) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return r - CSTR_EQUAL;
}

// Measures the conversion without an output buffer; MB_ERR_INVALID_CHARS makes it return 0 at the
// first malformed sequence. Empty input has to be accepted beforehand, since the API also returns
// 0 for a length of 0.
bool IsValidUtf8(const Byte* p, std::size_t n) {
  if (n == 0) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p), static_cast<int>(n),
                             nullptr, 0) > 0;
}

// The first call measures, the second fills a string of exactly that length. Flags of 0 let
// malformed bytes through without failing the call; a failed measurement gives an empty string.
String FromCodePage(UINT cp, const Byte* p, std::size_t n) {
  if (n == 0) return String();
  const char* src = reinterpret_cast<const char*>(p);
  const int len = MultiByteToWideChar(cp, 0, src, static_cast<int>(n), nullptr, 0);
  if (len <= 0) return String();
  String out(static_cast<std::size_t>(len), L'\0');
  MultiByteToWideChar(cp, 0, src, static_cast<int>(n), out.data(), len);
  return out;
}

RawByteString ToCodePage(UINT cp, const String& s) {
  if (s.empty()) return RawByteString();
  // Lengths are passed explicitly, so no terminator is counted and embedded nulls survive. The
  // last two arguments must be null for CP_UTF8, otherwise the call fails.
  const int len = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  if (len <= 0) return RawByteString();
  RawByteString out(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), len, nullptr, nullptr);
  return out;
}

String FromUtf16(const Byte* p, std::size_t n, bool bigEndian) {
  String out;
  out.reserve(n / 2 + 1);
  // Testing i + 1 keeps the pair inside the buffer. The bytes 41 00 in little endian and 00 41 in
  // big endian both give 0x0041.
  for (std::size_t i = 0; i + 1 < n; i += 2)
    out.push_back(bigEndian ? static_cast<Char>((p[i] << 8) | p[i + 1]) : static_cast<Char>(p[i] | (p[i + 1] << 8)));
  // A lone last byte cannot form a code unit and is shown as the replacement character instead of
  // vanishing; 5 bytes give two units and one U+FFFD.
  if (n % 2) out.push_back(L'\xFFFD');
  return out;
}

const Byte kBomUtf8[] = {0xEF, 0xBB, 0xBF};
const Byte kBomUtf16LE[] = {0xFF, 0xFE};
const Byte kBomUtf16BE[] = {0xFE, 0xFF};

bool StartsWith(const Byte* p, std::size_t n, const Byte* bom, std::size_t bomSize) {
  // The length test comes first, so data shorter than the mark is never read past its end.
  return n >= bomSize && std::equal(bom, bom + bomSize, p);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text encodings
// ---------------------------------------------------------------------------

String DecodeText(const void* data, std::size_t size, TTextEncoding encoding, TTextEncoding* detected) {
  const Byte* p = static_cast<const Byte*>(data);
  // The conversion helpers pass their lengths to Windows as int, so a larger size has to be
  // refused before the casts.
  if (size > static_cast<std::size_t>(INT_MAX)) throw EStreamError(L"Text too large to decode");
  TTextEncoding found = encoding;
  std::size_t skip = 0;
  // A byte order mark is skipped only if the caller left the encoding open or asked for that same
  // one. FF FE 41 00 with teDefault becomes little endian "A"; with teANSI all four bytes are
  // decoded as text.
  if (StartsWith(p, size, kBomUtf8, 3)) {
    if (encoding == teDefault || encoding == teUTF8) found = teUTF8, skip = 3;
  } else if (StartsWith(p, size, kBomUtf16LE, 2)) {
    if (encoding == teDefault || encoding == teUTF16LE) found = teUTF16LE, skip = 2;
  } else if (StartsWith(p, size, kBomUtf16BE, 2)) {
    if (encoding == teDefault || encoding == teUTF16BE) found = teUTF16BE, skip = 2;
  }
  p += skip;
  size -= skip;
  // Still teDefault here means that no mark was found. Bytes that form valid UTF-8, including pure
  // ASCII and empty data, count as UTF-8, and the rest as the ANSI code page.
  if (found == teDefault) found = IsValidUtf8(p, size) ? teUTF8 : teANSI;
  // The caller receives the encoding actually used, never teDefault, so it can be stored for a
  // later save.
  if (detected) *detected = found;
  switch (found) {
    case teUTF16LE: return FromUtf16(p, size, false);
    case teUTF16BE: return FromUtf16(p, size, true);
    case teANSI: return FromCodePage(CP_ACP, p, size);
    default: return FromCodePage(CP_UTF8, p, size);
  }
}

RawByteString EncodeText(const String& text, TTextEncoding encoding, bool withBOM) {
  // The code-page conversions count in int: a longer text would be cut short.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw EStreamError(L"Text too large to encode");
  RawByteString out;
  switch (encoding) {
    case teUTF16LE:
    case teUTF16BE: {
      const bool be = encoding == teUTF16BE;
      // The mark is written in the same byte order as the text that follows, which is what lets
      // DecodeText recognise it.
      if (withBOM) out.append(reinterpret_cast<const char*>(be ? kBomUtf16BE : kBomUtf16LE), 2);
      out.reserve(out.size() + text.size() * 2);
      for (Char c : text) {
        // Splitting by shifts makes the result independent of the machine's byte order: 0x20AC is
        // stored as AC 20 in little endian and 20 AC in big endian.
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out.push_back(be ? hi : lo);
        out.push_back(be ? lo : hi);
      }
      return out;
    }
    // ANSI text has no byte order mark, so withBOM has no effect here.
    case teANSI: return ToCodePage(CP_ACP, text);
    // teDefault also ends up here and is written as UTF-8.
    default:
      if (withBOM) out.append(reinterpret_cast<const char*>(kBomUtf8), 3);
      out += ToCodePage(CP_UTF8, text);
      return out;
  }
}

// ---------------------------------------------------------------------------
// TStrings
// ---------------------------------------------------------------------------

void TStrings::Error(const String& msg, int data) {
  // Replaces the first %d by the number and always throws, so callers can treat it as the end of
  // their path. A message without %d stays unchanged, and its callers pass 0.
  String text = msg;
  const auto at = text.find(L"%d");
  if (at != String::npos) text.replace(at, 2, std::to_wstring(data));
  throw EStringListError(text);
}

void TStrings::Put(int index, const String& s) {
  // Deleting the line loses its object, so the object is fetched first and goes back in with the
  // new string.
  TObject* obj = GetObject(index);
  BeginUpdate();
  try {
    Delete(index);
    InsertObject(index, s, obj);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The base class stores no objects: reads give null and PutObject drops what it is given.
// Descendants that keep objects override both.
TObject* TStrings::GetObject(int) { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

int TStrings::Capacity() { return Count(); }

void TStrings::SetCapacity(int) {}

int TStrings::Add(const String& s) {
  // The index is taken before the insertion, when the count equals the position the new line will
  // get.
  const int index = Count();
  Insert(index, s);
  return index;
}

// Putting the line in may run a control's change handler that frees the list
// (a memo's lines): its object is set only on a list that is still there.
int TStrings::AddObject(const String& s, TObject* obj) {
  TObjectWatch self(this);
  const int index = Add(s);
  if (obj && self) PutObject(index, obj);
  return index;
}

void TStrings::Append(const String& s) { Add(s); }

void TStrings::AddStrings(TStrings* strings) {
  if (!strings) return;
  BeginUpdate();
  try {
    // Count first: adding a list to itself copies it once.
    const int n = strings->Count();
    for (int i = 0; i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::InsertObject(int index, const String& s, TObject* obj) {
  TObjectWatch self(this);
  Insert(index, s);
  if (obj && self) PutObject(index, obj);
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  try {
    // The first line's string and object are saved because Put and PutObject overwrite them before
    // they are needed for the second line.
    const String s1 = Get(index1);
    TObject* o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    const String s = Get(curIndex);
    TObject* obj = GetObject(curIndex);
    // newIndex counts positions after the removal. Moving 0 to 2 in A, B, C leaves B, C and
    // inserts at 2, giving B, C, A.
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Linear search through CompareStrings, so a descendant's rule on case applies here too. The first
// match wins, and -1 means none.
int TStrings::IndexOf(const String& s) {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const String& name) {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const String s = Get(i);
    // The name ends at the first separator. Lines without one are passed over, even if the whole
    // line equals the name.
    const auto sep = s.find(nameValueSeparator_);
    if (sep != String::npos && CompareStrings(s.substr(0, sep), name) == 0) return i;
  }
  return -1;
}

// Compares pointers, not contents; searching for null finds the first line that has no object.
int TStrings::IndexOfObject(TObject* obj) {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

String TStrings::ExtractName(const String& s) {
  const auto sep = s.find(nameValueSeparator_);
  return sep == String::npos ? String() : s.substr(0, sep);
}

String TStrings::Names(int index) { return ExtractName(Get(index)); }

String TStrings::Values(const String& name) {
  const int i = IndexOfName(name);
  return i < 0 ? String() : ValueFromIndex(i);
}

// An empty value removes the line instead of storing "name=". Otherwise the first line with that
// name is rewritten whole, or a new line is added for it.
void TStrings::SetValue(const String& name, const String& value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    if (i < 0) i = Add(String());
    Put(i, name + nameValueSeparator_ + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(int index) {
  // A negative index gives an empty string instead of an error, matching the -1 that the searches
  // return.
  if (index < 0) return String();
  const String s = Get(index);
  const auto sep = s.find(nameValueSeparator_);
  // Everything after the first separator belongs to the value: with '=' the line a=b=c yields b=c.
  // The npos test matters because npos + 1 wraps to 0 and would return the whole line.
  return sep == String::npos ? String() : s.substr(sep + 1);
}

void TStrings::SetValueFromIndex(int index, const String& value) {
  if (!value.empty()) {
    // A negative index appends a line with an empty name, so with '=' the value v is stored as
    // "=v".
    if (index < 0) index = Add(String());
    Put(index, Names(index) + nameValueSeparator_ + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

String TStrings::GetTextStr() {
  String out;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    out += Get(i);
    // The last line gets a break too. The lines "a" and "" become "a", break, break, and
    // SetTextStr reads exactly two lines back from that.
    out += lineBreak_;
  }
  return out;
}

void TStrings::SetTextStr(const String& text) {
  BeginUpdate();
  try {
    Clear();
    const std::size_t n = text.size();
    std::size_t start = 0;
    // An empty line break has to take this branch: searching for an empty string matches at start,
    // and the other loop would never advance.
    if (lineBreak_ == L"\r\n" || lineBreak_.empty()) {
      // The usual line break reads every line end: CR LF, LF and CR.
      while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != L'\r' && text[end] != L'\n') ++end;
        Add(text.substr(start, end - start));
        // CR is tested before LF, so CR LF is consumed as one line end, while LF CR counts as two
        // and leaves an empty line between them.
        if (end < n && text[end] == L'\r') ++end;
        if (end < n && text[end] == L'\n') ++end;
        start = end;
      }
    } else {
      while (start < n) {
        const auto end = text.find(lineBreak_, start);
        if (end == String::npos) {
          Add(text.substr(start));
          break;
        }
        // A break at the very end of the text adds no empty line, since start then reaches n and
        // the loop stops.
        Add(text.substr(start, end - start));
        start = end + lineBreak_.size();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::DelimitedText() {
  const int n = Count();
  // A single empty line is written as a pair of quotes; an empty result would read back as a list
  // without lines.
  if (n == 1 && Get(0).empty()) return String(2, quoteChar_);
  String out;
  for (int i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    for (Char c : s) {
      // Quotes are added only where reading back would split or alter the line. Without
      // strictDelimiter_ that includes blanks and control characters, which SetDelimitedText
      // treats as separators.
      if (c == L'\0' || c == quoteChar_ || c == delimiter_ || (!strictDelimiter_ && c <= L' ')) {
        quote = true;
        break;
      }
    }
    if (quote) {
      String q(1, quoteChar_);
      // Quotes inside the line are doubled, so with the double quote as quoteChar_ the line a"b
      // becomes "a""b".
      for (Char c : s) {
        q.push_back(c);
        if (c == quoteChar_) q.push_back(c);
      }
      q.push_back(quoteChar_);
      s.swap(q);
    }
    if (i > 0) out.push_back(delimiter_);
    out += s;
  }
  return out;
}

void TStrings::SetDelimitedText(const String& text) {
  const std::size_t n = text.size();
  // Without strictDelimiter_ every character up to the space separates items and is skipped around
  // delimiters: "a b" gives two lines. In strict mode blanks are part of the text.
  auto isBlank = [this](Char c) { return !strictDelimiter_ && c <= L' '; };
  BeginUpdate();
  try {
    Clear();
    std::size_t p = 0;
    while (p < n && isBlank(text[p])) ++p;
    while (p < n) {
      String s;
      if (text[p] == quoteChar_) {
        // Quoted: doubled quotes stand for one; an unterminated quote runs
        // to the end of the text.
        ++p;
        while (p < n) {
          if (text[p] == quoteChar_) {
            // Two quotes in a row add one quote and the item goes on; a single one closes it. The
            // bound test keeps the look-ahead inside the text.
            if (p + 1 < n && text[p + 1] == quoteChar_) {
              s.push_back(quoteChar_);
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s.push_back(text[p++]);
        }
      } else {
        const std::size_t start = p;
        while (p < n && text[p] != delimiter_ && !(!strictDelimiter_ && text[p] <= L' ')) ++p;
        // The item may be empty: in ",a" with a comma as delimiter the scan stops at once and an
        // empty line comes before a.
        s = text.substr(start, p - start);
      }
      Add(s);
      while (p < n && isBlank(text[p])) ++p;
      if (p < n && text[p] == delimiter_) {
        // A delimiter that ends the text still has an empty item after it, which the loop would
        // miss because p reaches n. This makes "a," two lines, as DelimitedText wrote them.
        if (p + 1 == n) Add(String());
        ++p;
        while (p < n && isBlank(text[p])) ++p;
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::CommaText() {
  const Char d = delimiter_, q = quoteChar_;
  const bool strict = strictDelimiter_;
  // DelimitedText reads its rules from these fields, so they are changed for the call and put back
  // on both the normal and the exception path.
  delimiter_ = L',';
  quoteChar_ = L'"';
  strictDelimiter_ = false;
  String result;
  try {
    result = DelimitedText();
  } catch (...) {
    delimiter_ = d, quoteChar_ = q, strictDelimiter_ = strict;
    throw;
  }
  delimiter_ = d, quoteChar_ = q, strictDelimiter_ = strict;
  return result;
}

void TStrings::SetCommaText(const String& text) {
  const Char d = delimiter_, q = quoteChar_;
  const bool strict = strictDelimiter_;
  delimiter_ = L',';
  quoteChar_ = L'"';
  strictDelimiter_ = false;
  // The new lines may run a control's change handler that frees the list (a memo's lines).
  TObjectWatch self(this);
  // Runs when the function is left, by return or by exception. The fields are touched only if the
  // watch shows that the list still exists.
  TFinally restore{[&] {
    if (self) delimiter_ = d, quoteChar_ = q, strictDelimiter_ = strict;
  }};
  SetDelimitedText(text);
}

void TStrings::BeginUpdate() {
  // The state hook runs before the counter rises, because TStringList fires OnChanging only while
  // the count is 0. Nested calls only count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An unmatched EndUpdate is ignored rather than leaving the count negative,
  // which would silence every later change.
  if (updateCount_ <= 0) return;
  --updateCount_;
  // Here the counter drops first, for the same reason: the outermost EndUpdate reaches Changed
  // with a count of 0, and OnChange fires once for the whole batch.
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& s1, const String& s2) { return LocaleCompare(s1, s2, NORM_IGNORECASE); }

void TStrings::Assign(TPersistent* source) {
  // The cast also gives null for a null source; both that and a foreign type are left to
  // TPersistent.
  TStrings* src = dynamic_cast<TStrings*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a list to itself must stop here, since Clear would empty the source before it is
  // copied.
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    lineBreak_ = src->lineBreak_;
    nameValueSeparator_ = src->nameValueSeparator_;
    delimiter_ = src->delimiter_;
    quoteChar_ = src->quoteChar_;
    strictDelimiter_ = src->strictDelimiter_;
    writeBOM_ = src->writeBOM_;
    encoding_ = src->encoding_;
    AddStrings(src);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Compares the strings exactly, including case, unlike IndexOf; objects and settings are not
// considered.
bool TStrings::Equals(TStrings* strings) {
  if (!strings) return false;
  const int n = Count();
  if (n != strings->Count()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

void TStrings::LoadFromStream(TStream* stream, TTextEncoding encoding) {
  // Loading starts at the current position, not at the beginning. A position past the end makes
  // this negative, which the next lines treat as no data.
  const Int64 remaining = stream->Size() - stream->Position();
  if (remaining > INT_MAX) throw EStreamError(L"Stream too large to load as text");
  std::string bytes(static_cast<std::size_t>(remaining > 0 ? remaining : 0), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
  TTextEncoding found = teDefault;
  // Reading and decoding finish before the list is touched, so a failure up to here leaves the old
  // lines in place.
  const String text = DecodeText(bytes.data(), bytes.size(), encoding, &found);
  // The raw bytes are released now, so they do not occupy memory alongside the decoded text and
  // the new lines.
  bytes.clear();
  bytes.shrink_to_fit();
  BeginUpdate();
  try {
    SetTextStr(text);
    // Remembered so that a later save with teDefault writes the encoding that was loaded.
    encoding_ = found;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::SaveToStream(TStream* stream, TTextEncoding encoding) {
  if (encoding == teDefault) encoding = encoding_ == teDefault ? teUTF8 : encoding_;
  const RawByteString bytes = EncodeText(GetTextStr(), encoding, writeBOM_);
  // The encoded size needs its own check: 1.5 billion UTF-16 units pass the limit in EncodeText
  // but take 3 billion bytes, too many for the int cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw EStreamError(L"Text too large to save");
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TStrings::LoadFromFile(const String& fileName, TTextEncoding encoding) {
  // The deleter frees the stream, and with it the file handle, even when loading throws.
  std::unique_ptr<TFileStream, void (*)(TFileStream*)> stream(Make<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite),
                                                              [](TFileStream* s) { TObject::Free(s); });
  LoadFromStream(stream.get(), encoding);
}

void TStrings::SaveToFile(const String& fileName, TTextEncoding encoding) {
  // Encode before the file is truncated: a failure leaves the old file whole.
  if (encoding == teDefault) encoding = encoding_ == teDefault ? teUTF8 : encoding_;
  const RawByteString bytes = EncodeText(GetTextStr(), encoding, writeBOM_);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw EStreamError(L"Text too large to save");
  std::unique_ptr<TFileStream, void (*)(TFileStream*)> stream(Make<TFileStream>(fileName, fmCreate),
                                                              [](TFileStream* s) { TObject::Free(s); });
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

// ---------------------------------------------------------------------------
// TStringList
// ---------------------------------------------------------------------------

TStringList::~TStringList() {
  // Nobody is told about the strings leaving with the list.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (ownsObjects_)
    for (Item& item : items_) FreeAndNil(item.Obj);
}

void TStringList::CheckIndex(int index) const {
  // Error throws, so code after a call to CheckIndex may index items_ directly.
  if (index < 0 || index >= static_cast<int>(items_.size())) Error(kListIndexError, index);
}

String TStringList::Get(int index) {
  CheckIndex(index);
  return items_[index].Str;
}

void TStringList::Put(int index, const String& s) {
  // A new string in place could break the order that Find depends on, so a sorted list refuses it.
  // Unlike the base version, the object is left untouched.
  if (sorted_) Error(kSortedListError, 0);
  CheckIndex(index);
  Changing();
  items_[index].Str = s;
  Changed();
}

TObject* TStringList::GetObject(int index) {
  CheckIndex(index);
  return items_[index].Obj;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  TObject* old = items_[index].Obj;
  // The new pointer is stored before the old object is freed, so the list does not refer to a
  // dying object while its destructor runs.
  items_[index].Obj = obj;
  // An owned object that is replaced would otherwise be lost.
  if (ownsObjects_ && old != obj) TObject::Free(old);
  Changed();
}

void TStringList::SetCapacity(int newCapacity) {
  if (newCapacity < Count()) Error(kListCapacityError, newCapacity);
  // Only reserves room; a smaller value that still holds all lines does not shrink the vector.
  items_.reserve(newCapacity);
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* obj) {
  int index = Count();
  // Duplicate rules apply only to a sorted list. Find sets index even when it returns false,
  // replacing the append position with the one that keeps the order.
  if (sorted_ && Find(s, index)) {
    switch (duplicates_) {
      // The existing line's index is returned and obj is not stored, so it remains with the
      // caller.
      case dupIgnore: return index;
      // Error throws, so control does not run on into dupAccept.
      case dupError: Error(kDuplicateString, 0);
      case dupAccept: break;
    }
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* obj) {
  if (sorted_) Error(kSortedListError, 0);
  // An index equal to Count() is valid and appends.
  if (index < 0 || index > Count()) Error(kListIndexError, index);
  InsertItem(index, s, obj);
}

// Does no checking of its own: AddObject and InsertObject settle the index and the sorted rule
// before calling it.
void TStringList::InsertItem(int index, const String& s, TObject* obj) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  // The pointer is saved before the erase, and the object is freed only once its line has left the
  // list.
  TObject* obj = items_[index].Obj;
  items_.erase(items_.begin() + index);
  if (ownsObjects_) TObject::Free(obj);
  Changed();
}

void TStringList::Clear() {
  // An empty list returns early, so clearing it again raises no change events.
  if (items_.empty()) return;
  Changing();
  std::vector<Item> old;
  // The lines move to a local vector first, so the list is already empty when the destructors of
  // owned objects run.
  old.swap(items_);
  if (ownsObjects_)
    for (Item& item : old) FreeAndNil(item.Obj);
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  // String and object swap together, so ownership stays intact and nothing is freed.
  std::swap(items_[index1], items_[index2]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  if (sorted_) Error(kSortedListError, 0);
  CheckIndex(curIndex);
  // newIndex is at most Count() - 1, which is the size after the erase, so the insertion below is
  // valid even at the very end.
  CheckIndex(newIndex);
  Changing();
  Item item = std::move(items_[curIndex]);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(const String& s) {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  // Find assigns index on every path, so it needs no starting value.
  return Find(s, index) ? index : -1;
}

// Binary search for the first line not less than s; it requires sorted order. In a, c, e a search
// for d ends with index 2, the place where d belongs, and returns false.
bool TStringList::Find(const String& s, int& index) {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(items_[mid].Str, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one hit is enough: hi is already mid - 1, so lo = mid ends
        // the loop at the match. With dupAccept the search goes on left to the first equal line.
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::QuickSortBy(TStringListSortCompare compare) {
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The comparison reads the list by index, so the list stays as it is until
  // the order is known.
  MergeSortIndexes(order, [this, compare](int a, int b) { return compare(this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  // The order holds each index exactly once, so no item is moved from twice.
  for (int i : order) sorted.push_back(std::move(items_[i]));
  items_.swap(sorted);
}

void TStringList::Sort() {
  // Compares through CompareStrings, so the result matches the order Find expects under the
  // current case setting.
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[a].Str, list->items_[b].Str);
  });
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  // A sorted list is left alone, since a caller's order would break Find. SetSorted and
  // SetCaseSensitive therefore call Sort while sorted_ is false.
  if (sorted_ || Count() < 2 || !compare) return;
  Changing();
  QuickSortBy(compare);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (sorted_ == value) return;
  // Sorting comes before the flag is set; with sorted_ already true CustomSort would return
  // without doing anything.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (caseSensitive_ == value) return;
  caseSensitive_ = value;
  if (sorted_) {
    // The order depends on the comparison: sort again under the new one.
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

void TStringList::Changed() {
  // Silent while an update is open; the outermost EndUpdate reports the change through
  // SetUpdateState instead.
  if (UpdateCount() == 0 && OnChange.Assigned()) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging.Assigned()) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const String& s1, const String& s2) {
  // With flags of 0 case counts, but the order is still that of the user's locale, not of the
  // character codes.
  return LocaleCompare(s1, s2, caseSensitive_ ? 0 : NORM_IGNORECASE);
}
