/*
 * Stores trees of components as a tagged binary stream, reads them back, and wraps such a stream
 * as a resource entry or file. TWriter gathers its bytes in a buffer and leaves out what equals a
 * default or the ancestor's value; TReader walks the same grammar forward and keeps the position
 * itself, so that errors can name a byte. References between components travel as names: the
 * reader collects them while a block is read and sets them afterwards, and those to a root that
 * does not exist yet wait in a process-wide list under a mutex. Loaded is called after the local
 * references are set, and an InitInheritedComponent in progress delays it until its last resource
 * is read. A failed top-level read frees the components it created and keeps the ones it was
 * given.
 */
#include "platform/WinApi.h"
#include "platform/core/Filer.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SqlTimSt.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variants.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

// ReadFloat and WriteFloat copy ten bytes between the stream and a long double; where that type is
// a plain 8-byte double, the copy would run past the variable.
static_assert(sizeof(long double) >= 10, "vaExtended needs the x87 80-bit format");

namespace {

// Upper and lower case are equal and no locale is consulted, so names match alike on each machine.
// The ordinal comparison works code unit by code unit, so texts of different length cannot match
// and the size test saves the call.
bool SameName(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The API converts in place and keeps the length; the copy in r leaves the caller's text as it
// was.
String UpperName(const String& s) {
  String r = s;
  if (!r.empty()) CharUpperBuffW(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

String IntStr(Int64 v) { return std::to_wstring(v); }

// The first call, without an output buffer, returns the length needed and the second one converts.
// Zero bytes are answered beforehand, because the API takes a length of 0 for an error. If the
// conversion fails, the result is empty.
String Decode(UINT codePage, const char* p, size_t n) {
  if (n == 0) return String();
  const int len = MultiByteToWideChar(codePage, 0, p, static_cast<int>(n), nullptr, 0);
  String r(len > 0 ? len : 0, L'\0');
  if (len > 0) MultiByteToWideChar(codePage, 0, p, static_cast<int>(n), r.data(), len);
  return r;
}

// Measures and then converts, as Decode does in the other direction; the early return for empty
// text is needed for the same reason.
std::string Utf8(const String& s) {
  if (s.empty()) return std::string();
  const int len = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string r(len > 0 ? len : 0, '\0');
  if (len > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), r.data(), len, nullptr, nullptr);
  return r;
}

// The tags ReadIntegerOfType can read. A new integer width has to be added in both places.
bool IsIntegerType(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }
// Integer tags count as numbers too: a floating-point property accepts a value stored as a whole
// number, which ReadNumberOfType converts.
bool IsNumberType(TValueType t) {
  return IsIntegerType(t) || t == vaExtended || t == vaSingle || t == vaCurrency || t == vaDate || t == vaDouble;
}
bool IsStringType(TValueType t) { return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String; }
// Enumeration members may be called True, False, nil or Null, and WriteIdent stores those as a
// bare tag. A test for vaIdent alone would refuse them.
bool IsIdentType(TValueType t) { return t == vaIdent || t == vaFalse || t == vaTrue || t == vaNil || t == vaNull; }

// Floating-point values from the stream, read without an FPU operation on
// the bit patterns it traps on when its exceptions are unmasked (signalling
// NaNs, x87 unnormals, extended values beyond the range of a double).
double QuietNaN() { return std::numeric_limits<double>::quiet_NaN(); }

// The test runs on an integer copy of the bits, before the value is held as a double. All exponent
// bits set with a fraction other than zero is a NaN: 0x7FF0000000000001 comes back as a quiet NaN,
// while 0x7FF0000000000000, an infinity, passes unchanged.
double DoubleFromBits(const Byte* p) {
  UInt64 bits;
  std::memcpy(&bits, p, 8);
  if (((bits >> 52) & 0x7FF) == 0x7FF && (bits & 0xFFFFFFFFFFFFFull)) return QuietNaN();
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// Returning a float as a double is itself a conversion that traps on a signalling NaN, so the
// pattern is checked before the float is loaded.
double SingleFromBits(const Byte* p) {
  std::uint32_t bits;
  std::memcpy(&bits, p, 4);
  if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu)) return QuietNaN();
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Whether the x87 takes the 80-bit pattern as an ordinary operand.
bool ExtendedIsOrdinary(const Byte* p) {
  UInt64 mantissa;
  std::memcpy(&mantissa, p, 8);
  // The ten bytes are a 64-bit mantissa whose integer bit is stored explicitly, then 15 exponent
  // bits with the sign in the top bit of p[9]. The mask drops the sign.
  const int exponent = (p[8] | (p[9] << 8)) & 0x7FFF;
  if (exponent == 0x7FFF) return (mantissa << 1) == 0 || (mantissa >> 62) == 3;  // infinity or quiet NaN
  if (exponent == 0) return true;                                                // zero or denormal
  return (mantissa >> 63) != 0;                                                  // not an unnormal
}

long double ExtendedFromBits(const Byte* p) {
  if (!ExtendedIsOrdinary(p)) return QuietNaN();
  // A long double may be wider in memory than the ten bytes copied; the initial zero gives the
  // rest a defined content.
  long double v = 0;
  std::memcpy(&v, p, 10);
  return v;
}

// The range is decided on the bits, so that the conversion at the end neither overflows nor
// underflows to zero. Infinities and quiet NaNs pass both branches and are converted there.
double ExtendedToDouble(const Byte* p) {
  if (!ExtendedIsOrdinary(p)) return QuietNaN();
  UInt64 mantissa;
  std::memcpy(&mantissa, p, 8);
  const int exponent = (p[8] | (p[9] << 8)) & 0x7FFF;
  const double sign = (p[9] & 0x80) ? -1.0 : 1.0;
  if (exponent != 0x7FFF && exponent != 0) {
    // The exponent is biased by 16383, so 1.0 has e = 0. A double keeps 53 of the 64 mantissa
    // bits: 0xFFFFFFFFFFFFFC00 lies exactly halfway between the largest double and the next step,
    // and as ties go to the even neighbour it already rounds up to infinity.
    const int e = exponent - 16383;
    // Beyond DBL_MAX once rounded to 53 bits.
    if (e > 1023 || (e == 1023 && mantissa >= 0xFFFFFFFFFFFFFC00ull)) return sign * HUGE_VAL;
    // The smallest double is 2^-1074. With e = -1077 the value is below 2^-1076, less than half of
    // that, and would round to zero anyway; the product keeps the sign, so -0.0 is possible.
    if (e < -1076) return sign * 0.0;
  } else if (exponent == 0) {
    // An extended value with exponent 0 is zero or below 2^-16382, far under the smallest double.
    return sign * 0.0;
  }
  long double v = 0;
  std::memcpy(&v, p, 10);
  return static_cast<double>(v);
}

// Names[i] belongs to the value MinValue + i: with MinValue 1 and the names A and B, "b" is found
// at index 1 and gives 2. When no name matches, value is left untouched.
bool EnumValueOf(const TTypeInfo& type, const String& name, int& value) {
  for (size_t i = 0; i < type.Names.size(); ++i)
    if (SameName(type.Names[i], name)) {
      value = type.MinValue + static_cast<int>(i);
      return true;
    }
  return false;
}

// Whether two variants have the same stored form, so that a descendant
// need not store its value. A value the stream cannot hold never matches.
bool SameStoredVariant(const Variant& a, const Variant& b) {
  // Writes the value to a memory stream and hands back its bytes. A value that cannot be stored
  // gives false, so the two count as different and WriteProperty goes on to write it, where the
  // error is reported.
  auto stored = [](const Variant& v, std::vector<Byte>& bytes) {
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    try {
      TWriter w(stream.get());
      w.WriteVariant(v);
      // The writer holds its output back until it is flushed; without this call the stream would
      // still be empty when its memory is read below.
      w.FlushBuffer();
    } catch (Exception&) {
      return false;
    }
    const Byte* p = static_cast<const Byte*>(stream->Memory());
    bytes.assign(p, p + stream->Size());
    return true;
  };
  std::vector<Byte> x, y;
  return stored(a, x) && stored(b, y) && x == y;
}

// Frees an object made with new when the scope ends.
struct FreeOnExit {
  TObject* obj;
  // Runs on a normal exit and when an exception unwinds the scope, so the guarded object must not
  // be freed by other code as well.
  ~FreeOnExit() { TObject::Free(obj); }
};

// Restores a variable when the scope ends.
template <class T>
struct Restore {
  T& ref;
  T saved;
  // The old value is copied here, so the guard has to be declared before the variable is changed.
  // It keeps a reference, so the variable must outlive it.
  explicit Restore(T& r) : ref(r), saved(r) {}
  ~Restore() { ref = saved; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Process- and thread-wide state of the stream
// ---------------------------------------------------------------------------

namespace filerdetail {

// A hidden component that keeps a list of components and forgets each one
// that is freed (free notification), so the reader never holds a dangling one.
class Tracker : public TComponent {
 public:
  struct Entry {
    TComponent* c;
    // Set when CallLoaded reaches the entry, so that Loaded is not repeated for it.
    bool done;
  };
  // It has no owner that would free it; Dispose does.
  Tracker() : TComponent(nullptr) {}
  // In the order of adding. Entries vanish when their component is freed, so an iterator must not
  // be kept across a call into component code.
  std::vector<Entry> items;

  bool Contains(TComponent* c) const {
    return std::any_of(items.begin(), items.end(), [c](const Entry& e) { return e.c == c; });
  }
  // Null, the tracker itself and a component already listed are ignored. When several resources
  // are read into one instance, it still has one entry and gets one Loaded.
  void Add(TComponent* c) {
    if (!c || c == this || Contains(c)) return;
    items.push_back({c, false});
    c->FreeNotification(this);
  }
  // Ends the subscription along with the entry, so a later free of the component no longer reports
  // here.
  void Forget(TComponent* c) {
    items.erase(std::remove_if(items.begin(), items.end(), [c](const Entry& e) { return e.c == c; }), items.end());
    c->RemoveFreeNotification(this);
  }
  // Ends every subscription quietly (freeing the tracker would tell each one).
  void Release() {
    for (const Entry& e : items) e.c->RemoveFreeNotification(this);
    items.clear();
  }
  // Drops the entry while the component is going away, without calling back into it. Loops over
  // items therefore have to cope with the list shrinking under them.
  void Notification(TComponent* c, TOperation operation) override {
    if (operation == opRemove)
      items.erase(std::remove_if(items.begin(), items.end(), [c](const Entry& e) { return e.c == c; }), items.end());
    TComponent::Notification(c, operation);
  }
  // Loaded for each entry once, in list order; entries freed meanwhile drop out.
  void CallLoaded() {
    // The search starts anew in each round, because Loaded may free components or add entries and
    // so invalidate the iterator.
    for (;;) {
      auto it = std::find_if(items.begin(), items.end(), [](const Entry& e) { return !e.done; });
      if (it == items.end()) break;
      // Set before the call: if Loaded throws or leads back here, the same component is not called
      // a second time.
      it->done = true;
      it->c->Loaded();
    }
  }
  // Frees every entry, last first. Exceptions of destruction hooks are
  // dropped: this runs while another exception is on its way.
  void FreeAll() {
    while (!items.empty()) {
      TComponent* c = items.back().c;
      // Taken off the list before it is freed. Components that go along with it, such as those it
      // owns, leave through Notification, so none is freed twice.
      Forget(c);
      try {
        TObject::Free(c);
      } catch (...) {
      }
    }
  }
  // Takes the pointer by reference and leaves it null, so a second call does nothing.
  static void Dispose(Tracker*& t) {
    if (!t) return;
    t->Release();
    FreeAndNil(t);
  }
};

// A reference to a component by name, applied once the whole stream is read.
// `guards` are the objects the instance lives in (components, collection
// items): when one of them goes first, the fixup is dropped.
struct Fixup {
  // Null marks a reference that is no longer to be set; see ObjectGone.
  TPersistent* instance;
  const TPropInfo* prop;
  // The root whose names apply, taken when the reference was read: inside an inline component it
  // differs from the outer root, and by the time of resolving the reader has moved on.
  TComponent* lookupRoot;
  String name;
  std::vector<TObject*> guards;
  // The object and property for error texts, composed at reading time.
  String where;
};

// A reference to a component of a root that was not found. "Form2.Table1" is kept as rootName
// "Form2" and name "Table1" until GlobalFixupReferences finds that root. An entry with a null
// instance is dead and waits for the purge.
struct GlobalFixup {
  TPersistent* instance;
  const TPropInfo* prop;
  std::vector<TObject*> guards;
  String rootName;
  String name;
  // The number of the read that added the entry. A read that fails withdraws its own entries by it
  // and leaves those of others.
  unsigned session;
};

// The reader's working state. created, loaded, corrupt, depth and session are set up anew by each
// top-level read; pos and size stay with the reader.
struct ReaderState {
  // Must equal the stream's own position between operations: NextValue seeks back to it, and code
  // that moves the stream directly has to update it as well.
  Int64 pos = 0;
  // Taken once in the constructor; it is the bound for each read and each stored length.
  Int64 size = 0;
  TComponent* owner = nullptr;
  TComponent* parent = nullptr;
  // The name of the property being read. While DefineProperties runs, an empty name means that a
  // handler has taken the value.
  String propName;
  // False while a defined property reads its value; errors are then raised without asking OnError.
  bool canHandleExcepts = true;
  // Set once the position in the stream is no longer known to be at a value
  // boundary: from then on no error may be skipped.
  bool corrupt = false;
  // Shared by components, collections, variants and skipped values, so that their nesting adds up
  // to one limit.
  int depth = 0;
  // 1 while a TopLevel call is running; calls made inside it run as part of it.
  int entry = 0;
  // While true, references are just collected; the code that set it resolves them at the end.
  bool fixupsActive = false;
  bool registered = false;
  std::vector<Fixup> fixups;
  // The chain of objects being read, outermost first. Each Fixup copies it, so that freeing one
  // link cancels the references below it.
  std::vector<TObject*> guards;
  // Components made or supplied during this read; AbortTopLevel frees them.
  Tracker* created = nullptr;
  // Components waiting for Loaded. The list is the reader's own or borrowed from the
  // LoadingContext in progress; ownsLoaded tells which, and a borrowed one must not be disposed of
  // here.
  Tracker* loaded = nullptr;
  bool ownsLoaded = false;
  unsigned session = 0;
};

// An InitInheritedComponent in progress: Loaded waits for all its definitions.
struct LoadingContext {
  Tracker* loaded = nullptr;
  Tracker* created = nullptr;
};

// The readers with unresolved references on this thread. Being thread-local, the list is walked
// without a lock.
thread_local std::vector<ReaderState*> t_fixupReaders;
// A stack: the InitInheritedComponent started last is the one that collects.
thread_local std::vector<LoadingContext*> t_loading;
// Raised around NewInstance in CreateComponent and taken by ConsumeCreatingForReader.
thread_local bool t_creatingForReader = false;

// Recursive, because GlobalFixupReferences calls property setters while holding it, and a setter
// may read another root or free an object, which locks it again. It guards the integer identifiers
// too.
std::recursive_mutex g_fixupMutex;
std::vector<GlobalFixup>* g_globalFixups = nullptr;
// Counts the live entries, those whose instance is not null. ObjectGone looks at it first and
// takes no lock when it is 0, so each place that kills or adds an entry has to adjust it.
std::atomic<int> g_globalFixupCount{0};
// Passes of GlobalFixupReferences in progress. While it is above 0, dead entries stay in the list,
// so that the indexes of those passes remain valid.
int g_globalFixupPass = 0;
std::atomic<unsigned> g_sessionCounter{0};

struct IntConsts {
  const TTypeInfo* type;
  TIdentToInt toInt;
  TIntToIdent toIdent;
};
std::vector<IntConsts>* g_intConsts = nullptr;

// Gives InitInheritedComponent, a free function, a way to the component's state flags.
struct StateAccess {
  static void EndLoading(TComponent* c) {
    c->state_ -= csLoading;
    c->state_ -= csReading;
  }
};

// Reading the flag also clears it, so it counts for one taker: a component built inside that one's
// constructor finds false.
bool ConsumeCreatingForReader() {
  const bool v = t_creatingForReader;
  t_creatingForReader = false;
  return v;
}

bool Guarded(const std::vector<TObject*>& guards, TObject* obj) {
  return std::find(guards.begin(), guards.end(), obj) != guards.end();
}

// Marks references as dead instead of erasing them, because DoFixupReferences or
// GlobalFixupReferences may be walking the same list at this moment. The pointer is merely
// compared, not followed, so the object may already be partly destroyed.
void ObjectGone(TObject* obj) {
  for (ReaderState* r : t_fixupReaders)
    for (Fixup& f : r->fixups)
      if (f.instance == obj || Guarded(f.guards, obj)) f.instance = nullptr;
  if (g_globalFixupCount.load() == 0) return;
  std::lock_guard<std::recursive_mutex> lock(g_fixupMutex);
  if (!g_globalFixups) return;
  // An entry that is already dead is passed over; otherwise the counter would go down twice for
  // it.
  for (GlobalFixup& f : *g_globalFixups)
    if (f.instance && (f.instance == obj || Guarded(f.guards, obj))) {
      f.instance = nullptr;
      --g_globalFixupCount;
    }
}

// The caller must hold g_fixupMutex. It does nothing while a pass is running; the end of the
// outermost pass purges instead.
void PurgeGlobalFixups() {
  if (!g_globalFixups || g_globalFixupPass > 0) return;
  auto& list = *g_globalFixups;
  list.erase(std::remove_if(list.begin(), list.end(), [](const GlobalFixup& f) { return !f.instance; }), list.end());
}

// The predicate runs under the lock and sees live entries only.
void DropGlobalFixups(const std::function<bool(const GlobalFixup&)>& match) {
  std::lock_guard<std::recursive_mutex> lock(g_fixupMutex);
  if (!g_globalFixups) return;
  for (GlobalFixup& f : *g_globalFixups)
    if (f.instance && match(f)) {
      f.instance = nullptr;
      --g_globalFixupCount;
    }
  PurgeGlobalFixups();
}

// Both pointers are set to null after the delete, so later lookups find nothing instead of freed
// memory.
void Finalize() {
  std::lock_guard<std::recursive_mutex> lock(g_fixupMutex);
  delete g_globalFixups;
  g_globalFixups = nullptr;
  g_globalFixupCount = 0;
  delete g_intConsts;
  g_intConsts = nullptr;
}

// The flag keeps a reader from being listed twice, however many references it collects. The list
// holds a bare pointer, so the state has to be unregistered before it is deleted.
void RegisterFixupReader(ReaderState* s) {
  if (s->registered) return;
  t_fixupReaders.push_back(s);
  s->registered = true;
}

void UnregisterFixupReader(ReaderState* s) {
  if (!s->registered) return;
  t_fixupReaders.erase(std::remove(t_fixupReaders.begin(), t_fixupReaders.end(), s), t_fixupReaders.end());
  s->registered = false;
}

}  // namespace filerdetail

using filerdetail::Tracker;

// ---------------------------------------------------------------------------
// TFiler
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TFiler, TObject, nullptr)

TFiler::TFiler(TStream* stream) : stream_(stream) {}
// The stream is not freed: it belongs to the caller and must outlive the filer, since a TWriter
// may still flush into it from its destructor.
TFiler::~TFiler() = default;

// ---------------------------------------------------------------------------
// TReader
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TReader, TFiler, nullptr)

namespace {
// A binary value inside a stream held in memory, read in place; read-only.
class TBinaryValueView : public TCustomMemoryStream {
 public:
  // Points into the memory of the stream being read. The view is valid just for the call it is
  // made for, and a handler must copy what it wants to keep.
  TBinaryValueView(void* data, Int64 size) { SetPointer(data, size); }
  // Writing would change the source stream itself.
  int Write(const void*, int) override { throw EStreamError(L"A binary value is read-only"); }
};

struct DepthGuard {
  int& depth;
  // Counts before CheckDepth is asked; since the guard then already exists, the count is taken
  // back when that check throws.
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};
}  // namespace

// Reading starts where the stream stands now, not at its beginning. Data appended to the stream
// later is not seen.
TReader::TReader(TStream* stream) : TFiler(stream), st_(new filerdetail::ReaderState) {
  st_->pos = stream->Position();
  st_->size = stream->Size();
}

TReader::~TReader() {
  // First of all, because the thread's list still points to the state that is deleted at the end.
  filerdetail::UnregisterFixupReader(st_);
  Tracker::Dispose(st_->created);
  if (st_->ownsLoaded) Tracker::Dispose(st_->loaded);
  delete st_;
}

// Marks the reader as corrupt, so ReadProperty no longer offers the error to OnError. It does not
// return; the default branches that call it rely on that. A negative position stands for the
// current one.
void TReader::Invalid(const String& what, Int64 at) {
  st_->corrupt = true;
  throw EReadError(what + L" at byte " + IntStr(at < 0 ? st_->pos : at));
}

// Unlike Invalid this leaves the reader usable, so the value has to be read or skipped completely
// before the call.
void TReader::PropValueError() { throw EReadError(L"Invalid property value"); }

// The value is skipped first: the stream then stands at the next property, and reading can go on
// if OnError accepts the error.
void TReader::PropertyError(const String& name) {
  SkipValue();
  throw EReadError(L"Property " + name + L" does not exist");
}

// A length just read (4 bytes before the position) of `unit`-byte elements.
void TReader::CheckLength(std::int32_t length, int unit) {
  if (length < 0) Invalid(L"Invalid length " + IntStr(length), st_->pos - 4);
  // The product is formed in 64 bits, as 0x7FFFFFFF elements of two bytes would overflow 32.
  // Callers allocate after this test, so a damaged length cannot ask for more memory than the
  // stream has bytes left.
  if (static_cast<Int64>(length) * unit > st_->size - st_->pos)
    Invalid(L"Unexpected end of stream (length " + IntStr(length) + L")", st_->pos - 4);
}

void TReader::CheckDepth() {
  // Called after the depth was counted, so MaxStreamNesting levels are allowed and the next one
  // fails. Without a limit, a stream of nested lists could use up the call stack.
  if (st_->depth > MaxStreamNesting) Invalid(L"Stream nesting deeper than " + IntStr(MaxStreamNesting));
}

// True means that the handler accepts the error and reading continues; without a handler the
// answer is false.
bool TReader::Error(const String& message) {
  bool handled = false;
  if (OnError.Assigned()) OnError(this, message, handled);
  return handled;
}

Int64 TReader::Position() const { return st_->pos; }
TComponent* TReader::Owner() const { return st_->owner; }
void TReader::SetOwner(TComponent* value) { st_->owner = value; }
TComponent* TReader::Parent() const { return st_->parent; }
void TReader::SetParent(TComponent* value) { st_->parent = value; }
const String& TReader::PropName() const { return st_->propName; }
// The reader takes its bytes straight from the stream and has no buffer to drop.
void TReader::FlushBuffer() {}

// --- raw values ---------------------------------------------------------------

void TReader::Read(void* buffer, int count) {
  // Compared with the bytes left rather than by adding to the position, and before anything is
  // read. A request that is too long thus leaves position and stream together.
  if (count < 0 || count > st_->size - st_->pos) Invalid(L"Unexpected end of stream");
  if (count > 0) stream_->ReadBuffer(buffer, count);
  st_->pos += count;
}

void TReader::SkipBytes(Int64 count) {
  if (count < 0 || count > st_->size - st_->pos) Invalid(L"Unexpected end of stream");
  stream_->Seek(count, soCurrent);
  st_->pos += count;
}

TValueType TReader::ReadValue() {
  Byte b;
  Read(&b, 1);
  return static_cast<TValueType>(b);
}

// Reads one byte and seeks back to st_->pos, which stays unchanged. The following ReadValue
// delivers the same tag.
TValueType TReader::NextValue() {
  if (st_->size - st_->pos < 1) Invalid(L"Unexpected end of stream");
  Byte b;
  stream_->ReadBuffer(&b, 1);
  stream_->Seek(st_->pos, soBeginning);
  return static_cast<TValueType>(b);
}

// Just peeks; the end mark stays in the stream and has to be consumed with ReadListEnd. Null and
// the end of a list are the same tag.
bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() {
  const Int64 at = st_->pos;
  if (ReadValue() != vaList) Invalid(L"List expected", at);
}

void TReader::ReadListEnd() {
  const Int64 at = st_->pos;
  if (ReadValue() != vaNull) Invalid(L"End of list expected", at);
}

void TReader::ReadSignature() {
  const Int64 at = st_->pos;
  Byte sig[4];
  // Checked separately so that a stream shorter than the signature is reported as a wrong format,
  // not as an unexpected end.
  if (st_->size - st_->pos < 4) Invalid(L"Invalid stream format", at);
  Read(sig, 4);
  if (std::memcmp(sig, FilerSignature, 4) != 0) Invalid(L"Invalid stream format", at);
}

void TReader::ReadPrefix(TFilerFlags& flags, int& childPos) {
  flags = 0;
  const Int64 at = st_->pos;
  // A byte with the high nibble F is a prefix, and its low nibble holds the flags: 0xF2 gives
  // flags 2. Another byte, such as 5, is already the length of the class name and stays unread.
  // childPos is set only together with ffChildPos.
  const Byte b = static_cast<Byte>(NextValue());
  if ((b & 0xF0) != 0xF0) return;
  ReadValue();
  flags = b & 0x0F;
  // An unknown flag bit would announce data this reader cannot place, so it ends the read.
  if (flags & ~(ffInherited | ffChildPos | ffInline)) Invalid(L"Invalid component flags", at);
  if (flags & ffChildPos) childPos = ReadInteger();
}

// The tag is already consumed; hence an error points one byte back. Each width is read into a
// signed type, and the return extends the sign.
Int64 TReader::ReadIntegerOfType(TValueType t) {
  switch (t) {
    case vaInt8: {
      std::int8_t v;
      Read(&v, 1);
      return v;
    }
    case vaInt16: {
      std::int16_t v;
      Read(&v, 2);
      return v;
    }
    case vaInt32: {
      std::int32_t v;
      Read(&v, 4);
      return v;
    }
    case vaInt64: {
      Int64 v;
      Read(&v, 8);
      return v;
    }
    default:
      Invalid(L"Integer expected", st_->pos - 1);
  }
}

double TReader::ReadNumberOfType(TValueType t) {
  switch (t) {
    case vaExtended: {
      Byte b[10];
      Read(b, 10);
      return ExtendedToDouble(b);
    }
    case vaDouble:
    case vaDate: {
      Byte b[8];
      Read(b, 8);
      return DoubleFromBits(b);
    }
    case vaSingle: {
      Byte b[4];
      Read(b, 4);
      return SingleFromBits(b);
    }
    case vaCurrency: {
      Int64 v;
      Read(&v, 8);
      // Stored as a count of ten-thousandths: 12345 is 1.2345.
      return static_cast<double>(v) / 10000.0;
    }
    default:
      if (IsIntegerType(t)) return static_cast<double>(ReadIntegerOfType(t));
      Invalid(L"Number expected", st_->pos - 1);
  }
}

Int64 TReader::ReadInt64() { return ReadIntegerOfType(ReadValue()); }

// Any stored width is accepted; the value is what must fit. An error names the place where the
// value begins.
int TReader::ReadInteger() {
  const Int64 at = st_->pos;
  const Int64 v = ReadInt64();
  if (v < INT_MIN || v > INT_MAX) Invalid(L"Integer out of range", at);
  return static_cast<int>(v);
}

bool TReader::ReadBoolean() {
  const Int64 at = st_->pos;
  const TValueType t = ReadValue();
  if (t != vaTrue && t != vaFalse) Invalid(L"Boolean expected", at);
  return t == vaTrue;
}

// The full 80-bit precision is kept for vaExtended alone; the other number types come through a
// double.
long double TReader::ReadFloat() {
  const TValueType t = ReadValue();
  if (t == vaExtended) {
    Byte b[10];
    Read(b, 10);
    return ExtendedFromBits(b);
  }
  return ReadNumberOfType(t);
}

float TReader::ReadSingle() { return static_cast<float>(ReadNumberOfType(ReadValue())); }
double TReader::ReadDouble() { return ReadNumberOfType(ReadValue()); }
TDateTime TReader::ReadDate() { return ReadNumberOfType(ReadValue()); }
double TReader::ReadCurrency() { return ReadNumberOfType(ReadValue()); }

// A bare name without a tag: a length byte and that many UTF-8 bytes. The length is at most 255,
// so the buffer cannot overflow.
String TReader::ReadStr() {
  Byte n;
  Read(&n, 1);
  char buf[256];
  Read(buf, n);
  return Decode(CP_UTF8, buf, n);
}

// Takes each string form the writer or another producer may have chosen: vaString and vaLString
// are decoded in the ANSI code page, vaUTF8String as UTF-8, and vaWString holds UTF-16 units as
// they are.
String TReader::ReadString() {
  const Int64 at = st_->pos;
  const TValueType t = ReadValue();
  auto readLength = [&](int unit) {
    std::int32_t n;
    Read(&n, 4);
    CheckLength(n, unit);
    return n;
  };
  switch (t) {
    case vaString: {
      Byte n;
      Read(&n, 1);
      char buf[256];
      Read(buf, n);
      return Decode(CP_ACP, buf, n);
    }
    case vaLString:
    case vaUTF8String: {
      const std::int32_t n = readLength(1);
      std::string bytes(n, '\0');
      Read(bytes.data(), n);
      return Decode(t == vaLString ? CP_ACP : CP_UTF8, bytes.data(), bytes.size());
    }
    case vaWString: {
      const std::int32_t n = readLength(2);
      // Its bytes must fit the int count of Read. Only a 64-bit process could
      // allocate such a text; the doubled count would overflow there.
      if (n > INT_MAX / 2) Invalid(L"Invalid length " + IntStr(n), st_->pos - 4);
      String s(n, L'\0');
      Read(s.data(), n * 2);
      return s;
    }
    default:
      Invalid(L"String expected", at);
  }
}

Char TReader::ReadChar() {
  const Int64 at = st_->pos;
  const String s = ReadString();
  if (s.size() != 1) Invalid(L"Character expected", at);
  return s[0];
}

// The counterpart of WriteIdent: the four names stored as a bare tag come back in one fixed
// spelling, the rest as they were written.
String TReader::ReadIdent() {
  const Int64 at = st_->pos;
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return L"False";
    case vaTrue:
      return L"True";
    case vaNil:
      return L"nil";
    case vaNull:
      return L"Null";
    default:
      Invalid(L"Identifier expected", at);
  }
}

UInt64 TReader::ReadSet(const TTypeInfo* setType) {
  const Int64 at = st_->pos;
  if (ReadValue() != vaSet) Invalid(L"Set expected", at);
  const TTypeInfo* element = setType ? setType->CompType : nullptr;
  // Names follow each other until an empty one. The elements with the values 0 and 3 give 1 + 8 =
  // 9. An unknown name is merely noted, because leaving the loop early would stop in the middle of
  // the value.
  UInt64 bits = 0;
  bool bad = false;
  for (;;) {
    const String name = ReadStr();
    if (name.empty()) break;
    int v = -1;
    if (!element || !EnumValueOf(*element, name, v) || v < 0 || v >= 64)
      bad = true;
    else
      bits |= UInt64(1) << v;
  }
  // The whole value is consumed: the error can be skipped.
  if (bad) PropValueError();
  return bits;
}

Variant TReader::ReadVariant() {
  DepthGuard depth(st_->depth);
  CheckDepth();
  const Int64 at = st_->pos;
  // The tag is peeked at, not read: most branches pass on to a method that reads the tag itself,
  // and those that take raw bytes call ReadValue first.
  const TValueType t = NextValue();
  switch (t) {
    case vaNil:
      ReadValue();
      return Unassigned();
    case vaNull:
      ReadValue();
      return Null();
    case vaInt8:
      return Variant(static_cast<signed char>(ReadInt64()));
    case vaInt16:
      return Variant(static_cast<short>(ReadInt64()));
    case vaInt32:
      return Variant(static_cast<int>(ReadInt64()));
    case vaInt64:
      return Variant(ReadInt64());
    case vaExtended:
    case vaDouble:
      return Variant(ReadDouble());
    case vaSingle:
      return Variant(ReadSingle());
    case vaCurrency: {
      ReadValue();
      Int64 raw;
      Read(&raw, 8);
      // The stored count is taken over as it is. ReadCurrency would go through a double, which
      // cannot hold each 64-bit count exactly.
      return Variant(Currency::FromRaw(raw));
    }
    case vaDate:
      return VarFromDateTime(ReadDate());
    case vaString:
    case vaLString: {
      // An 8-bit string comes back as its bytes (a byte string), whatever the
      // code page: a picture or a BLOB must survive, and as text the bytes
      // still read in the ANSI code page as they were written.
      ReadValue();
      std::int32_t n = 0;
      if (t == vaString) {
        Byte len;
        Read(&len, 1);
        n = len;
      } else {
        Read(&n, 4);
        CheckLength(n, 1);
      }
      RawByteString bytes(static_cast<size_t>(n), '\0');
      if (n > 0) Read(bytes.data(), n);
      return Variant(std::move(bytes));
    }
    case vaWString:
    case vaUTF8String:
      return Variant(ReadString());
    case vaFalse:
    case vaTrue:
      return Variant(ReadBoolean());
    case vaList: {
      ReadValue();
      // The number of elements is not stored, so they are gathered up to the end mark before the
      // array can be created. The array starts at 0; an empty list gives the bounds 0 and -1.
      std::vector<Variant> items;
      while (!EndOfList()) items.push_back(ReadVariant());
      ReadListEnd();
      Variant array = VarArrayCreate({0, static_cast<int>(items.size()) - 1}, varVariant);
      for (size_t i = 0; i < items.size(); ++i) VarArrayPut(array, items[i], static_cast<int>(i));
      return array;
    }
    default:
      Invalid(L"Invalid variant value type " + IntStr(t), at);
  }
}

// Steps over exactly one value of whatever type and relies on the lengths in the stream. The
// handling of skippable errors depends on it, so a new value type has to be added here as well as
// in the method that reads it.
void TReader::SkipValue() {
  DepthGuard depth(st_->depth);
  CheckDepth();
  const Int64 at = st_->pos;
  // Returns the size in bytes, computed in 64 bits: 10 wide characters are 20 bytes.
  auto readLength = [&](int unit) -> Int64 {
    std::int32_t n;
    Read(&n, 4);
    CheckLength(n, unit);
    return static_cast<Int64>(n) * unit;
  };
  const TValueType t = ReadValue();
  switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8:
      SkipBytes(1);
      break;
    case vaInt16:
      SkipBytes(2);
      break;
    case vaInt32:
    case vaSingle:
      SkipBytes(4);
      break;
    case vaInt64:
    case vaCurrency:
    case vaDate:
    case vaDouble:
      SkipBytes(8);
      break;
    case vaExtended:
      SkipBytes(10);
      break;
    case vaString:
    case vaIdent: {
      Byte n;
      Read(&n, 1);
      SkipBytes(n);
      break;
    }
    case vaLString:
    case vaUTF8String:
    case vaBinary:
      SkipBytes(readLength(1));
      break;
    case vaWString:
      SkipBytes(readLength(2));
      break;
    case vaSet:
      // The length bytes of the names are followed until a zero, the empty name that ends a set.
      for (;;) {
        Byte n;
        Read(&n, 1);
        if (n == 0) break;
        SkipBytes(n);
      }
      break;
    case vaCollection:
      SkipCollection();
      break;
    default:
      Invalid(L"Invalid value type " + IntStr(t), at);
  }
}

// Expects the vaCollection tag to be consumed. Each item is a list of property names and values,
// which may follow an order index.
void TReader::SkipCollection() {
  while (!EndOfList()) {
    if (IsIntegerType(NextValue())) SkipValue();
    ReadListBegin();
    while (!EndOfList()) {
      ReadStr();
      SkipValue();
    }
    ReadListEnd();
  }
  ReadListEnd();
}

// --- defined properties ------------------------------------------------------

void TReader::DefineProperty(const String& name, TReaderProc readData, TWriterProc, bool) {
  // DefineProperties offers each of its names in turn, and the one equal to propName reads the
  // value. Clearing the name tells ReadProperty that the value was taken and makes the remaining
  // offers return at once.
  if (!readData || st_->propName.empty() || !SameName(name, st_->propName)) return;
  readData(this);
  st_->propName.clear();
}

void TReader::DefineBinaryProperty(const String& name, TStreamProc readData, TStreamProc, bool) {
  if (!readData || st_->propName.empty() || !SameName(name, st_->propName)) return;
  const Int64 at = st_->pos;
  if (ReadValue() != vaBinary) Invalid(L"Binary value expected", at);
  std::int32_t n;
  Read(&n, 4);
  CheckLength(n, 1);
  // Memory() is the start of the stream's data and st_->pos an offset in it, so the view begins
  // right behind the length just read.
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream_)) {
    // The bytes are read where the stream holds them (a picture or an image
    // list of some hundred KB is not copied first).
    auto* view = Make<TBinaryValueView>(static_cast<Byte*>(memory->Memory()) + st_->pos, n);
    FreeOnExit free{view};
    // The reader moves past the value before the handler runs, so its position is right however
    // much of the view the handler uses.
    SkipBytes(n);
    readData(view);
  } else {
    auto* data = Make<TMemoryStream>();
    FreeOnExit free{data};
    // Another kind of stream is copied. Here too the whole value is consumed before the handler
    // sees it.
    data->SetSize(n);
    Read(data->Memory(), n);
    data->SetPosition(0);
    readData(data);
  }
  st_->propName.clear();
}

// --- properties -------------------------------------------------------------

void TReader::ReadProperty(TPersistent* instance) {
  // A dotted name leads from object to object: for "Font.Size" the loop fetches the object in Font
  // and leaves Size as the property to read there.
  const String path = ReadStr();
  bool recoverable = true;
  try {
    TPersistent* target = instance;
    size_t start = 0;
    for (;;) {
      const size_t dot = path.find(L'.', start);
      if (dot == String::npos) {
        st_->propName = path.substr(start);
        break;
      }
      const String part = path.substr(start, dot - start);
      const TPropInfo* prop = target->ClassType()->FindProperty(part);
      TPersistent* next = nullptr;
      // A step needs a readable object property that holds a persistent object. Anything else
      // counts as an unknown property, and the value is skipped.
      if (prop && prop->Kind() == tkClass && prop->CanRead(pvObj)) next = dynamic_cast<TPersistent*>(prop->GetObj(target));
      if (!next) PropertyError(part);
      target = next;
      start = dot + 1;
    }
    // Published properties come first; DefineProperties is asked for names the class does not
    // publish.
    if (const TPropInfo* prop = target->ClassType()->FindProperty(st_->propName)) {
      ReadPropValue(target, prop);
    } else {
      // A defined property reads the value itself: once it started, where
      // the value ends is unknown, so its errors cannot be skipped.
      recoverable = false;
      {
        Restore<bool> keep(st_->canHandleExcepts);
        st_->canHandleExcepts = false;
        target->DefineProperties(this);
      }
      recoverable = true;
      // The name is still there when no handler recognised it, so the value is unread and can be
      // skipped.
      if (!st_->propName.empty()) PropertyError(st_->propName);
    }
  } catch (Exception& e) {
    String who;
    if (auto* c = dynamic_cast<TComponent*>(instance)) who = c->Name();
    if (who.empty()) who = instance->ClassName();
    const String message = L"Error reading " + who + L"." + path + L": " + e.Message;
    // Going on requires three things: the position is at a value boundary, no enclosing defined
    // property forbids it, and OnError accepts the message. Otherwise the error travels outwards,
    // and each enclosing object adds its own name in front.
    if (recoverable && !st_->corrupt && st_->canHandleExcepts && Error(message)) return;
    // The caller's value is not fully read either.
    st_->corrupt = true;
    throw EReadError(message);
  }
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo* prop) {
  // The tag decides which stored form is read; each branch consumes the value itself.
  const TValueType t = NextValue();
  // For a stored type that does not suit the property: skips the whole value and throws, so the
  // error can be passed over. It does not return, and the code after its calls relies on that.
  auto mismatch = [&]() {
    SkipValue();
    PropValueError();
  };
  // A collection passes although the property has no setter, because it is filled in place and not
  // assigned.
  if (prop->IsReadOnly() && !(prop->Kind() == tkClass && t == vaCollection)) {
    SkipValue();
    throw EReadError(L"Property is read-only");
  }
  switch (prop->Kind()) {
    case tkChar:
    case tkWChar: {
      // A one-character string; streams of old hold the character code.
      Int64 code = 0;
      if (IsStringType(t)) {
        const String s = ReadString();
        // The string is already consumed, so the plain error is enough and nothing has to be
        // skipped.
        if (s.size() != 1) PropValueError();
        code = s[0];
      } else if (IsIntegerType(t)) {
        code = ReadInt64();
      } else {
        mismatch();
      }
      if (code < 0 || code > (prop->Kind() == tkChar ? 0xFF : 0xFFFF)) PropValueError();
      prop->SetOrd(instance, code);
      break;
    }
    case tkVariant: {
      // What a variant cannot hold (an identifier, a set, bytes, a
      // collection), also inside a list, makes ReadVariant fail part-way.
      // The value's extent is measured first so that the error can be
      // skipped like any other mismatch.
      const Int64 start = st_->pos;
      SkipValue();
      const Int64 end = st_->pos;
      // Moves the stream and the reader's own position together; changing one alone would break
      // NextValue.
      auto seek = [&](Int64 to) {
        stream_->Seek(to, soBeginning);
        st_->pos = to;
      };
      seek(start);
      Variant v;
      // ReadVariant marks the reader as corrupt when it fails. As the end of the value is known
      // here, the position is sure again after the seek, and the earlier mark is restored.
      const bool corrupt = st_->corrupt;
      try {
        v = ReadVariant();
      } catch (EReadError&) {
        seek(end);
        st_->corrupt = corrupt;
        PropValueError();
      } catch (...) {
        seek(end);
        throw;
      }
      // Outside the try block, so an error raised by the setter keeps its own message. The value
      // is completely read by now.
      prop->SetVariant(instance, v);
      break;
    }
    case tkInteger:
      if (t == vaIdent) {
        const String ident = ReadIdent();
        // Integer properties may be stored by name, for instance a named constant, provided a
        // conversion is registered for exactly this type. An unregistered type or an unknown name
        // is an invalid value.
        const TIdentToInt toInt = FindIdentToInt(prop->PropType);
        int v = 0;
        if (!toInt || !toInt(ident, v)) PropValueError();
        prop->SetOrd(instance, v);
      } else if (IsIntegerType(t)) {
        const Int64 v = ReadInt64();
        // Signed or unsigned 32-bit values.
        if (v < INT_MIN || v > static_cast<Int64>(UINT_MAX)) PropValueError();
        prop->SetOrd(instance, v);
      } else {
        mismatch();
      }
      break;
    case tkInt64:
      // The check comes before the read, so an unsuitable value can be skipped instead of spoiling
      // the position.
      if (!IsIntegerType(t)) mismatch();
      prop->SetOrd(instance, ReadInt64());
      break;
    case tkEnumeration: {
      if (!IsIdentType(t)) mismatch();
      const String ident = ReadIdent();
      int v = 0;
      if (!EnumValueOf(*prop->PropType, ident, v)) PropValueError();
      prop->SetOrd(instance, v);
      break;
    }
    case tkSet:
      if (t != vaSet) mismatch();
      prop->SetOrd(instance, static_cast<Int64>(ReadSet(prop->PropType)));
      break;
    case tkFloat:
      if (!IsNumberType(t)) mismatch();
      prop->SetFloat(instance, prop->PropType->FloatType == ftCurr ? ReadCurrency() : ReadDouble());
      break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      if (!IsStringType(t)) mismatch();
      prop->SetStr(instance, ReadString());
      break;
    case tkClass:
      if (t == vaNil) {
        ReadValue();
        prop->SetObj(instance, nullptr);
      } else if (t == vaCollection) {
        // The collection must already exist in the object; the reader fills it and does not create
        // one.
        auto* collection = prop->CanRead(pvObj) ? dynamic_cast<TCollection*>(prop->GetObj(instance)) : nullptr;
        if (!collection) mismatch();
        // ReadCollection starts at the first item, so the tag is consumed here.
        ReadValue();
        ReadCollection(collection);
      } else if (t == vaIdent) {
        const TClass cls = prop->PropType->ClassType;
        if (!cls || !cls->InheritsFrom(TComponent::StaticClass())) mismatch();
        // The component named may come later in the stream, so the name is noted with the lookup
        // root and the chain of enclosing objects as they are now.
        filerdetail::Fixup f{instance, prop, lookupRoot_, ReadIdent(), st_->guards, String()};
        String who;
        if (auto* c = dynamic_cast<TComponent*>(instance)) who = c->Name();
        if (who.empty()) who = instance->ClassName();
        f.where = who + L"." + prop->Name;
        st_->fixups.push_back(std::move(f));
        filerdetail::RegisterFixupReader(st_);
        // Outside ReadData and ReadComponents no later step would resolve the reference, so it is
        // done at once.
        if (!st_->fixupsActive) DoFixupReferences();
      } else {
        mismatch();
      }
      break;
    case tkMethod:
      if (t == vaNil) {
        ReadValue();
        prop->SetMethod(instance, TMethod{});
      } else if (t == vaIdent) {
        // The name is read before the search, so a missing method leaves the stream at the next
        // property and the error can be skipped.
        const TMethod m = FindMethodInstance(ReadIdent(), prop);
        prop->SetMethod(instance, m);
      } else {
        mismatch();
      }
      break;
    default:
      mismatch();
  }
}

TMethod TReader::FindMethodInstance(const String& name, const TPropInfo* prop) {
  // Signatures are compared by address. A null on either side means that the parameter list is not
  // known and is not checked.
  const void* wanted = prop->PropType->Signature;
  TMethod m;
  bool error = true;
  String reason = L"Method '" + name + L"' not found";
  if (root_)
    if (const TPublishedMethod* pm = root_->ClassType()->FindMethod(name)) {
      if (!pm->Signature || !wanted || pm->Signature == wanted) {
        m.Code = pm->Code;
        m.Data = root_;
        m.Signature = pm->Signature;
        error = false;
      } else {
        reason = L"Method '" + name + L"' has an incompatible parameter list";
      }
    }
  // The handler receives the result of the search and may replace the method, clear the error or
  // set it. If it clears the error without giving a method, the property is set to an empty one.
  if (OnFindMethod.Assigned()) OnFindMethod(this, name, m, error);
  // What the handler delivered has to pass the same signature check as a method found in the root.
  if (!error && m.Code && m.Signature && wanted && m.Signature != wanted) {
    error = true;
    reason = L"Method '" + name + L"' has an incompatible parameter list";
  }
  if (error) throw EMethodNotFound(reason);
  return m;
}

void TReader::ReadCollection(TCollection* collection) {
  DepthGuard depth(st_->depth);
  CheckDepth();
  // Each BeginUpdate needs its EndUpdate, also when an item fails; otherwise the collection would
  // stay in its updating state.
  collection->BeginUpdate();
  try {
    ReadCollectionItems(collection);
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

void TReader::ReadCollectionItems(TCollection* collection) {
  if (!EndOfList()) collection->Clear();
  while (!EndOfList()) {
    // An item may be preceded by its order index, which reading ignores.
    if (IsIntegerType(NextValue())) ReadInt64();
    TCollectionItem* item = collection->Add();
    // While the item is read it belongs to the chain of guards, so a reference inside it is
    // dropped if the item is freed before it is resolved. Pop takes it off again on each way out.
    st_->guards.push_back(item);
    struct Pop {
      std::vector<TObject*>& g;
      ~Pop() { g.pop_back(); }
    } pop{st_->guards};
    ReadListBegin();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

// --- components -------------------------------------------------------------

TClass TReader::FindComponentClass(const String& className, Int64 at) {
  // Sought in this order: the event handler, the registered classes, and the published fields of
  // the lookup root and then of the root. The first class found wins.
  TClass cls = nullptr;
  if (OnFindComponentClass.Assigned()) OnFindComponentClass(this, className, cls);
  if (!cls) cls = GetClass(className);
  // The classes of the root's published component fields are known without
  // registration, as the platform's field class table makes them.
  for (TComponent* r : {lookupRoot_, root_}) {
    if (cls || !r) continue;
    for (const TPropInfo* p : r->ClassType()->Properties())
      if (p->Kind() == tkClass && p->PropType->ClassType && SameName(p->PropType->ClassType->Name, className)) {
        cls = p->PropType->ClassType;
        break;
      }
  }
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass())) {
    // Set by hand because this error does not go through Invalid: the rest of the component is
    // unread, so no enclosing property may skip the error.
    st_->corrupt = true;
    throw EClassNotFound(L"Class " + className + L" not found at byte " + IntStr(at));
  }
  return cls;
}

TComponent* TReader::CreateComponent(TClass cls, TFilerFlags flags) {
  TComponent* result = nullptr;
  if (OnCreateComponent.Assigned()) OnCreateComponent(this, cls, result);
  if (!result) {
    // Tells the constructor of the new component that a reader is creating it.
    filerdetail::t_creatingForReader = true;
    try {
      result = static_cast<TComponent*>(cls->NewInstance(st_->owner));
    } catch (...) {
      filerdetail::t_creatingForReader = false;
      throw;
    }
    // Lowered again in case nobody consumed the flag; otherwise it would apply to the next
    // component created by ordinary code.
    filerdetail::t_creatingForReader = false;
  }
  // From here on a failure of the read frees the component, also one supplied by the event
  // handler.
  st_->created->Add(result);
  if (flags & ffInline) result->state_ += csInline;
  return result;
}

// Finds the component that an inherited entry changes: among those of the current owner, then
// under the lookup root, then through the event handler. If there is none, the rest of the entry
// cannot be placed and reading ends.
TComponent* TReader::FindExistingComponent(const String& name, const String& className, Int64 at) {
  TComponent* result = st_->owner ? st_->owner->FindComponent(name) : nullptr;
  if (!result && lookupRoot_) result = lookupRoot_->FindComponent(name);
  if (!result && OnAncestorNotFound.Assigned()) OnAncestorNotFound(this, name, GetClass(className), result);
  if (!result) Invalid(L"Ancestor for '" + name + L"' not found", at);
  // The component keeps the parent it has; DoReadComponent needs that parent when it applies a
  // stored child position, and restores the reader's own one afterwards.
  st_->parent = result->GetParentComponent();
  if (!st_->parent) st_->parent = root_;
  return result;
}

void TReader::SetCompName(TComponent* component, const String& name) {
  const Int64 at = st_->pos;
  String n = name;
  // The handler may replace the name before it is given to the component.
  if (OnSetName.Assigned()) OnSetName(this, component, n);
  try {
    component->SetName(n);
  } catch (EComponentError& e) {
    // A refused name, such as a duplicate, is reported with the place in the stream added.
    throw EComponentError(e.Message + L" (component stream at byte " + IntStr(at) + L")");
  }
}

String TReader::FindUniqueName(const String& name) {
  if (name.empty()) return name;
  String result = name;
  // Another root of the same name (a second instance of a form) gets a suffix.
  for (int i = 1; i < 100000; ++i) {
    TComponent* other = FindGlobalComponent(result);
    // A name is free if no global component has it or if it belongs to the root itself. With
    // "Form1" and "Form1_1" in use, the third one becomes "Form1_2".
    if (!other || other == root_) break;
    result = name + L"_" + IntStr(i);
  }
  return result;
}

// Frames each public read: sets up the state, runs the body and then finishes or undoes it. A call
// that arrives while one is running, say from an event handler, just runs its body, so Loaded,
// references and clean-up stay with the outer call.
template <class F>
auto TReader::TopLevel(F&& body) {
  filerdetail::ReaderState& s = *st_;
  if (s.entry > 0) return body();
  s.entry = 1;
  s.corrupt = false;
  s.depth = 0;
  s.session = ++filerdetail::g_sessionCounter;
  s.created = Make<Tracker>();
  // Inside an InitInheritedComponent its list of components awaiting Loaded is borrowed, so this
  // read leaves the calls to it.
  filerdetail::LoadingContext* context = filerdetail::t_loading.empty() ? nullptr : filerdetail::t_loading.back();
  if (context) {
    s.loaded = context->loaded;
    s.ownsLoaded = false;
  } else {
    s.loaded = Make<Tracker>();
    s.ownsLoaded = true;
  }
  try {
    auto result = body();
    // Inside the try block on purpose: an exception thrown by a Loaded method undoes the read as
    // well.
    FinishTopLevel();
    return result;
  } catch (...) {
    AbortTopLevel();
    throw;
  }
}

void TReader::FinishTopLevel() {
  filerdetail::ReaderState& s = *st_;
  // Loaded comes once everything is read and every reference resolved; when
  // an InitInheritedComponent is in progress, once all its definitions are.
  if (s.ownsLoaded) s.loaded->CallLoaded();
  // After this read other roots may find here what they were waiting for.
  GlobalFixupReferences();
  // The components made here are handed to the InitInheritedComponent in progress. If one of its
  // later resources fails, it has to free them, as this reader is gone by then.
  if (!filerdetail::t_loading.empty())
    for (const Tracker::Entry& e : s.created->items) filerdetail::t_loading.back()->created->Add(e.c);
  Tracker::Dispose(s.created);
  if (s.ownsLoaded) Tracker::Dispose(s.loaded);
  s.loaded = nullptr;
  s.ownsLoaded = false;
  s.entry = 0;
}

void TReader::AbortTopLevel() {
  filerdetail::ReaderState& s = *st_;
  // References are dropped before any component is freed, so that none is applied to an object
  // that is going away.
  s.fixups.clear();
  s.fixupsActive = false;
  filerdetail::UnregisterFixupReader(st_);
  s.guards.clear();
  const unsigned session = s.session;
  filerdetail::DropGlobalFixups([session](const filerdetail::GlobalFixup& f) { return f.session == session; });
  // What existed before stays, no longer loading; what this read made goes.
  if (s.loaded)
    for (const Tracker::Entry& e : s.loaded->items)
      if (!s.created->Contains(e.c)) {
        // With a borrowed list the component may still be loading on behalf of
        // InitInheritedComponent, which then clears csLoading itself.
        e.c->state_ -= csReading;
        if (s.ownsLoaded) e.c->state_ -= csLoading;
      }
  // Cleared while the components still exist, so the reader is not left pointing at freed ones.
  if (root_ && s.created->Contains(root_)) root_ = nullptr;
  if (lookupRoot_ && s.created->Contains(lookupRoot_)) lookupRoot_ = nullptr;
  s.owner = nullptr;
  s.parent = nullptr;
  s.created->FreeAll();
  Tracker::Dispose(s.created);
  if (s.ownsLoaded) Tracker::Dispose(s.loaded);
  s.loaded = nullptr;
  s.ownsLoaded = false;
  s.depth = 0;
  s.entry = 0;
}

// Without a root the class named in the stream is created; with one, the stream is read into it.
TComponent* TReader::ReadRootComponent(TComponent* root) {
  return TopLevel([&]() -> TComponent* {
    ReadSignature();
    TFilerFlags flags = 0;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    TComponent* result;
    if (!root) {
      const Int64 at = st_->pos;
      const TClass cls = FindComponentClass(ReadStr(), at);
      // The root is created without an owner.
      st_->owner = nullptr;
      result = CreateComponent(cls, 0);
      result->state_ += csLoading;
      result->state_ += csReading;
      SetCompName(result, ReadStr());
    } else {
      result = root;
      ReadStr();  // the class name of the definition: the root's own class reads it
      result->state_ += csLoading;
      result->state_ += csReading;
      const String name = ReadStr();
      // A component being designed keeps the name it has. Otherwise the stored name is made unique
      // among the global components.
      if (!result->state_.Contains(csDesigning)) SetCompName(result, FindUniqueName(name));
    }
    root_ = result;
    lookupRoot_ = result;
    st_->loaded->Add(result);
    // Components that follow in the stream are owned by the root unless ReadDataInner finds
    // another owner.
    st_->owner = result;
    result->ReadState(this);
    result->state_ -= csReading;
    return result;
  });
}

TComponent* TReader::ReadComponent(TComponent* component) {
  return TopLevel([&] { return DoReadComponent(component); });
}

void TReader::ReadComponents(TComponent* owner, TComponent* parent, const std::function<void(TComponent*)>& proc) {
  TopLevel([&] {
    root_ = owner;
    lookupRoot_ = owner;
    st_->owner = owner;
    st_->parent = parent;
    // Held over the whole list, so components can refer to others that come later in it; the
    // references are resolved after the last one.
    st_->fixupsActive = true;
    while (!EndOfList()) {
      ReadSignature();
      TComponent* c = DoReadComponent(nullptr);
      if (proc) proc(c);
    }
    ReadListEnd();
    st_->fixupsActive = false;
    DoFixupReferences();
    // TopLevel keeps the result of its body in a variable, so the body returns a value although it
    // is not used.
    return 0;
  });
}

// Reads one component with all it contains: prefix, class name, name, and then what ReadState
// takes. An inherited entry changes a component that exists already; another one creates it,
// unless the caller supplied one.
TComponent* TReader::DoReadComponent(TComponent* component) {
  DepthGuard depth(st_->depth);
  CheckDepth();
  TFilerFlags flags = 0;
  int childPos = 0;
  ReadPrefix(flags, childPos);
  const Int64 classAt = st_->pos;
  const String className = ReadStr();
  const String compName = ReadStr();
  // Parent, owner and lookup root change while the contents are read; the next sibling must find
  // the old ones.
  Restore<TComponent*> keepParent(st_->parent);
  Restore<TComponent*> keepOwner(st_->owner);
  Restore<TComponent*> keepLookup(lookupRoot_);
  TComponent* result = component;
  bool created = false;
  if (!result) {
    if (flags & ffInherited) {
      result = FindExistingComponent(compName, className, classAt);
    } else {
      result = CreateComponent(FindComponentClass(className, classAt), flags);
      created = true;
    }
  }
  result->state_ += csLoading;
  if (!(flags & ffInherited)) SetCompName(result, compName);
  // A component stored inside another's block belongs to the reader's owner
  // and is placed in the enclosing component.
  if (created && st_->parent) result->SetParentComponent(st_->parent);
  // Inside an inline component names refer to its own components, so the lookup root changes until
  // this method ends.
  if (result->state_.Contains(csInline)) lookupRoot_ = result;
  result->state_ += csReading;
  result->ReadState(this);
  result->state_ -= csReading;
  // Applied when the component is complete. For an inherited entry st_->parent is the component's
  // own parent, set by FindExistingComponent.
  if ((flags & ffChildPos) && st_->parent) st_->parent->SetChildOrder(result, childPos);
  // Added after its contents, so components read inside it stand before it in the list and get
  // their Loaded first.
  if (st_->loaded) st_->loaded->Add(result);
  return result;
}

void TReader::ReadData(TComponent* instance) {
  // A nested call leaves its references to the outermost one, since they may name components that
  // are not read yet.
  if (st_->fixupsActive) {
    ReadDataInner(instance);
    return;
  }
  st_->fixupsActive = true;
  try {
    ReadDataInner(instance);
  } catch (...) {
    st_->fixupsActive = false;
    // Collected names are useless after a failure, and the reader must not stay registered for
    // them.
    st_->fixups.clear();
    filerdetail::UnregisterFixupReader(st_);
    throw;
  }
  st_->fixupsActive = false;
  DoFixupReferences();
}

void TReader::ReadDataInner(TComponent* instance) {
  // References found among the properties are dropped when this component is freed first.
  st_->guards.push_back(instance);
  struct Pop {
    std::vector<TObject*>& g;
    ~Pop() { g.pop_back(); }
  } pop{st_->guards};
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  Restore<TComponent*> keepParent(st_->parent);
  Restore<TComponent*> keepOwner(st_->owner);
  // Set after the properties are read, because they may decide which object takes the children. If
  // the component names no owner for them, the root becomes their owner.
  st_->parent = instance->GetChildParent();
  st_->owner = instance->GetChildOwner();
  if (!st_->owner) st_->owner = root_;
  while (!EndOfList()) DoReadComponent(nullptr);
  ReadListEnd();
}

void TReader::DoFixupReferences() {
  auto& fixups = st_->fixups;
  try {
    // Entries are only marked dead while this runs (a setter may free
    // objects), never removed, so the index stays valid.
    for (size_t i = 0; i < fixups.size(); ++i) {
      if (!fixups[i].instance) continue;
      // Copied out of the entry: a setter may lead to new references, and a growing vector would
      // leave a reference to the element dangling.
      TPersistent* instance = fixups[i].instance;
      const TPropInfo* prop = fixups[i].prop;
      String name = fixups[i].name;
      // The handler may change the copy; the name in the entry stays.
      if (OnReferenceName.Assigned()) OnReferenceName(this, name);
      // The last reference read for a property is the one that counts.
      filerdetail::DropGlobalFixups([&](const filerdetail::GlobalFixup& g) {
        return g.instance == instance && g.prop == prop;
      });
      TComponent* ref = FindNestedComponent(fixups[i].lookupRoot, name);
      // Applies to a dotted name whose first part names no existing root: "Data2.Table1" waits for
      // Data2. A root that exists but lacks the component does not make the reference wait.
      const size_t dot = name.find(L'.');
      if (!ref && dot != String::npos && dot > 0 && !FindGlobalComponent(name.substr(0, dot))) {
        // Another root that does not exist yet: resolved when it is read.
        std::lock_guard<std::recursive_mutex> lock(filerdetail::g_fixupMutex);
        if (!filerdetail::g_globalFixups) filerdetail::g_globalFixups = new std::vector<filerdetail::GlobalFixup>;
        filerdetail::g_globalFixups->push_back(
            {instance, prop, fixups[i].guards, name.substr(0, dot), name.substr(dot + 1), st_->session});
        ++filerdetail::g_globalFixupCount;
        continue;
      }
      if (ref && !ref->InheritsFrom(prop->PropType->ClassType)) {
        const String message = L"Error reading " + fixups[i].where + L": Invalid property value";
        if (st_->canHandleExcepts && Error(message)) continue;
        throw EReadError(message);
      }
      // A name that was neither found nor deferred arrives as null and clears the property.
      try {
        prop->SetObj(instance, ref);
      } catch (Exception& e) {
        const String message = L"Error reading " + fixups[i].where + L": " + e.Message;
        if (st_->canHandleExcepts && Error(message)) continue;
        throw EReadError(message);
      }
    }
  } catch (...) {
    // One refused reference that no handler accepts gives up the remaining ones too.
    fixups.clear();
    filerdetail::UnregisterFixupReader(st_);
    throw;
  }
  fixups.clear();
  filerdetail::UnregisterFixupReader(st_);
}

// ---------------------------------------------------------------------------
// TWriter
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TWriter, TFiler, nullptr)

namespace {
struct WriteDepth {
  int& depth;
  explicit WriteDepth(int& d) : depth(d) {
    // When a constructor throws, the destructor of that object does not run, so the count is taken
    // back by hand.
    if (++depth > MaxStreamNesting) {
      --depth;
      throw EWriteError(L"Objects nested deeper than " + IntStr(MaxStreamNesting) + L" levels cannot be stored");
    }
  }
  ~WriteDepth() { --depth; }
};
}  // namespace

// Position reports places in the stream, counted from where it stood at the beginning.
TWriter::TWriter(TStream* stream) : TFiler(stream) { base_ = stream->Position(); }

// A destructor must not throw, so a failure to write is swallowed here. Code that needs to know
// about it calls FlushBuffer itself, as WriteDescendent does.
TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
  }
}

// The buffer is emptied after the write succeeded, and the bytes are added to flushed_, so
// Position does not jump.
void TWriter::FlushBuffer() {
  if (buf_.empty()) return;
  stream_->WriteBuffer(buf_.data(), static_cast<NativeInt>(buf_.size()));
  flushed_ += static_cast<Int64>(buf_.size());
  buf_.clear();
}

Int64 TWriter::Position() const { return base_ + flushed_ + static_cast<Int64>(buf_.size()); }

// Adds to the buffer and leaves the stream alone. WriteData and WriteDescendent count on this:
// they take back output by cutting the buffer to an earlier size.
void TWriter::Write(const void* buffer, int count) {
  if (count <= 0) return;
  const Byte* p = static_cast<const Byte*>(buffer);
  buf_.insert(buf_.end(), p, p + count);
}

void TWriter::WriteValue(TValueType value) {
  const Byte b = value;
  Write(&b, 1);
}

void TWriter::WriteSignature() { Write(FilerSignature, 4); }

void TWriter::WritePrefix(TFilerFlags flags, int childPos) {
  // Without flags nothing is written, and the next byte is the length of the class name;
  // ReadPrefix tells the two apart by the high nibble.
  if (!flags) return;
  const Byte b = 0xF0 | flags;
  Write(&b, 1);
  if (flags & ffChildPos) WriteInteger(childPos);
}

void TWriter::WriteListBegin() { WriteValue(vaList); }
void TWriter::WriteListEnd() { WriteValue(vaNull); }

void TWriter::WriteInteger(int value) { WriteInteger(static_cast<Int64>(value)); }

// Picks the smallest type that holds the value: 127 takes vaInt8, 128 vaInt16 and 40000 vaInt32.
// Readers must therefore accept each integer type for an integer.
void TWriter::WriteInteger(Int64 value) {
  if (value >= -128 && value <= 127) {
    WriteValue(vaInt8);
    const std::int8_t v = static_cast<std::int8_t>(value);
    Write(&v, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(vaInt16);
    const std::int16_t v = static_cast<std::int16_t>(value);
    Write(&v, 2);
  } else if (value >= INT_MIN && value <= INT_MAX) {
    WriteValue(vaInt32);
    const std::int32_t v = static_cast<std::int32_t>(value);
    Write(&v, 4);
  } else {
    WriteValue(vaInt64);
    Write(&value, 8);
  }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
void TWriter::WriteChar(Char value) { WriteString(String(1, value)); }

void TWriter::WriteString(const String& value) {
  const bool ascii = std::all_of(value.begin(), value.end(), [](Char c) { return c < 0x80; });
  // The stored length is 32-bit and a reader takes no more than INT_MAX bytes:
  // only a 64-bit process can hold a longer text, and it must not be cut short.
  if (value.size() > static_cast<size_t>(ascii ? INT_MAX : INT_MAX / 2))
    throw EWriteError(L"String too long to store");
  // Text beyond ASCII is stored as UTF-16, since its meaning as 8-bit text would depend on the
  // code page of the reading machine. Pure ASCII takes one byte a character and reads the same in
  // the ANSI code pages of Windows.
  if (!ascii) {
    WriteValue(vaWString);
    const std::int32_t n = static_cast<std::int32_t>(value.size());
    Write(&n, 4);
    Write(value.data(), n * 2);
    return;
  }
  WriteNarrowString(std::string(value.begin(), value.end()));
}

// 255 bytes still fit the one-byte length, 256 need the long form. Callers have made sure that the
// size fits a 32-bit length.
void TWriter::WriteNarrowString(const std::string& bytes) {
  if (bytes.size() <= 255) {
    WriteValue(vaString);
    const Byte n = static_cast<Byte>(bytes.size());
    Write(&n, 1);
  } else {
    WriteValue(vaLString);
    const std::int32_t n = static_cast<std::int32_t>(bytes.size());
    Write(&n, 4);
  }
  Write(bytes.data(), static_cast<int>(bytes.size()));
}

void TWriter::WriteStr(const String& value) {
  const std::string bytes = Utf8(value);
  // The limit counts UTF-8 bytes, not characters: 130 letters of two bytes each make 260 and are
  // refused.
  if (bytes.size() > 255) throw EWriteError(L"Name too long to store: " + value);
  const Byte n = static_cast<Byte>(bytes.size());
  Write(&n, 1);
  Write(bytes.data(), n);
}

// These four names have tags of their own and are matched without regard to case. ReadIdent turns
// the tags back into names.
void TWriter::WriteIdent(const String& ident) {
  if (SameName(ident, L"False"))
    WriteValue(vaFalse);
  else if (SameName(ident, L"True"))
    WriteValue(vaTrue);
  else if (SameName(ident, L"Null"))
    WriteValue(vaNull);
  else if (SameName(ident, L"nil"))
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

void TWriter::WriteFloat(long double value) {
  WriteValue(vaExtended);
  // Ten bytes are the 80-bit value; what a long double has beyond them is padding.
  Write(&value, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(vaSingle);
  Write(&value, 4);
}

void TWriter::WriteDouble(double value) {
  WriteValue(vaDouble);
  Write(&value, 8);
}

void TWriter::WriteCurrency(double value) {
  const double scaled = value * 10000.0;
  // Written as a negated comparison so that a NaN, for which each comparison is false, is refused
  // as well. The bound lies just below 2^63, about 9.22e18, so llround stays in range.
  if (!(std::fabs(scaled) < 9.2e18)) throw EWriteError(L"Currency value out of range");
  const Int64 v = std::llround(scaled);
  WriteValue(vaCurrency);
  Write(&v, 8);
}

void TWriter::WriteDate(TDateTime value) {
  WriteValue(vaDate);
  Write(&value, 8);
}

void TWriter::WriteSet(UInt64 bits, const TTypeInfo* setType) {
  WriteValue(vaSet);
  // Bits are stored as the names of their elements. Without an element type the set is stored
  // empty, and a bit without a name is left out, because an empty name would end the list for the
  // reader.
  const TTypeInfo* element = setType ? setType->CompType : nullptr;
  for (int i = 0; i < 64; ++i) {
    if (!(bits & (UInt64(1) << i)) || !element) continue;
    const String name = element->NameOf(i);
    if (!name.empty()) WriteStr(name);
  }
  WriteStr(String());
}

void TWriter::WriteVariant(const Variant& source) {
  WriteDepth depth(depth_);
  // A reference is stored as the value it refers to.
  Variant referred;
  // The reference is resolved once up front; the branches below then deal with plain values.
  if (VarIsByRef(source)) VarCopyNoInd(referred, source);
  const Variant& value = VarIsByRef(source) ? referred : source;
  const TVarType type = VarType(value);
  if (type & varArray) {
    if (VarArrayDimCount(value) != 1) throw EWriteError(L"Only one-dimensional variant arrays can be stored");
    WriteListBegin();
    // The array's own bounds are used, but they are not stored: an array from 1 to 3 comes back as
    // 0 to 2.
    for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
      const Variant element = VarArrayGet(value, i);
      // Null is stored as the byte that ends a list: a reader would stop there and fail
      // on what follows, so such a list would be written but never read back.
      if ((VarType(element) & varTypeMask) == varNull && !(VarType(element) & varArray))
        throw EWriteError(L"A Null element of a variant list cannot be stored");
      WriteVariant(element);
    }
    WriteListEnd();
    return;
  }
  switch (type & varTypeMask) {
    case varEmpty:
      WriteValue(vaNil);
      break;
    case varNull:
      WriteValue(vaNull);
      break;
    case varString: {
      // The bytes as they are, as an 8-bit string.
      const RawByteString& bytes = value.AsAnsiString();
      if (bytes.size() > static_cast<size_t>(INT_MAX)) throw EWriteError(L"String too long to store");
      WriteNarrowString(bytes);
      break;
    }
    case varOleStr:
    case varUString: {
      // Always in the wide form, so that the text comes back as Unicode text
      // (an 8-bit string now reads back as a byte string).
      const String text = value.AsString();
      if (text.size() > static_cast<size_t>(INT_MAX / 2)) throw EWriteError(L"String too long to store");
      WriteValue(vaWString);
      const std::int32_t n = static_cast<std::int32_t>(text.size());
      Write(&n, 4);
      Write(text.data(), n * 2);
      break;
    }
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
      WriteInteger(value.AsInt64());
      break;
    case varUInt64: {
      // The stream's widest integer is signed: a number above its range
      // would come back negative, so it travels as its exact decimal text.
      const UInt64 number = value.AsUInt64();
      if (number <= static_cast<UInt64>(std::numeric_limits<Int64>::max()))
        WriteInteger(static_cast<Int64>(number));
      else
        WriteVariant(Variant(String(std::to_wstring(number))));
      break;
    }
    case varSingle:
      WriteSingle(static_cast<float>(value.AsDouble()));
      break;
    case varDouble:
      WriteDouble(value.AsDouble());
      break;
    case varCurrency: {
      // The exact count of ten-thousandths is written. WriteCurrency takes a double and would
      // round large amounts.
      const Int64 raw = value.AsCurrency().Value;
      WriteValue(vaCurrency);
      Write(&raw, 8);
      break;
    }
    case varDate:
      WriteDate(value.AsDateTime());
      break;
    case varBoolean:
      WriteBoolean(value.AsBoolean());
      break;
    default:
      // The custom kinds the stream has no value for travel as a date (a
      // time stamp) or as their text.
      if (VarIsCustom(value)) {
        Variant stored;
        try {
          stored = VarIsSQLTimeStamp(value) ? VarFromDateTime(VarToDateTime(value)) : Variant(value.AsAnsiString());
        } catch (EVariantError&) {
          throw EWriteError(L"Variant of type " + VarTypeAsText(type) + L" cannot be stored");
        }
        // Written as the replacement value, so it comes back as a date or a byte string and not in
        // its custom type.
        WriteVariant(stored);
        break;
      }
      throw EWriteError(L"Variant of type " + VarTypeAsText(type) + L" cannot be stored");
  }
}

// propPath_ holds the way to the object being written, for example "Font.", so Size is stored as
// "Font.Size". It is empty at the level of a component or a collection item.
void TWriter::WritePropName(const String& name) { WriteStr(propPath_ + name); }

// The callback has to write exactly one complete value after the name, since a reader that does
// not know the property skips one value.
void TWriter::DefineProperty(const String& name, TReaderProc, TWriterProc writeData, bool hasData) {
  if (!hasData || !writeData) return;
  WritePropName(name);
  writeData(this);
}

void TWriter::DefineBinaryProperty(const String& name, TStreamProc, TStreamProc writeData, bool hasData) {
  if (!hasData || !writeData) return;
  WritePropName(name);
  // The length precedes the data and is unknown until the callback has finished, so its output is
  // collected first.
  auto* data = Make<TMemoryStream>();
  FreeOnExit free{data};
  writeData(data);
  const Int64 size = data->Size();
  if (size > INT_MAX) throw EWriteError(L"Binary property too large: " + name);
  WriteValue(vaBinary);
  const std::int32_t n = static_cast<std::int32_t>(size);
  Write(&n, 4);
  Write(data->Memory(), n);
}

// --- components and properties -------------------------------------------------

void TWriter::WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }

// With an ancestor, only the differences from it are stored; with null the defaults are the
// measure.
void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  const size_t start = buf_.size();
  rootAncestor_ = ancestor;
  ancestor_ = ancestor;
  root_ = root;
  lookupRoot_ = root;
  try {
    WriteSignature();
    WriteComponent(root);
  } catch (...) {
    // Nothing of a failed component reaches the stream.
    buf_.resize(start);
    throw;
  }
  // The one regular flush, after everything has succeeded. Flushing earlier would put bytes into
  // the stream that a failure could no longer take back.
  FlushBuffer();
}

void TWriter::WriteComponent(TComponent* component) {
  WriteDepth depth(depth_);
  Restore<TPersistent*> keepAncestor(ancestor_);
  Restore<TComponent*> keepRootAncestor(rootAncestor_);
  // Among children the counterpart in the ancestor is found by name. A component without one has a
  // null ancestor and is written in full.
  if (ancestorList_) {
    ancestor_ = nullptr;
    for (TComponent* c : *ancestorList_)
      if (SameName(c->Name(), component->Name())) {
        ancestor_ = c;
        break;
      }
  }
  // The flag is removed on both ways out, after success and after an exception.
  component->state_ += csWriting;
  try {
    component->WriteState(this);
  } catch (...) {
    component->state_ -= csWriting;
    throw;
  }
  component->state_ -= csWriting;
}

void TWriter::WriteData(TComponent* instance) {
  // Where the entry begins, in case it turns out to say nothing and is cut off at the end.
  const size_t previous = buf_.size();
  const Int64 flushedBefore = flushed_;
  TFilerFlags flags = 0;
  if (instance->ComponentState().Contains(csInline))
    flags |= ancestor_ ? ffInherited : ffInline;
  else if (ancestor_)
    flags |= ffInherited;
  // The position is stored when the component is not the next one in the ancestor's order. If the
  // ancestor has A, B and the descendant B, A, then B is written with position 0 and A with
  // position 1. Once the ancestor's list is used up, further components simply follow at the end.
  const int ancestorCount = ancestorList_ ? static_cast<int>(ancestorList_->size()) : 0;
  if (ancestorList_ && ancestorPos_ < ancestorCount &&
      (!ancestor_ || (*ancestorList_)[ancestorPos_] != ancestor_))
    flags |= ffChildPos;
  WritePrefix(flags, childPos_);
  // A length byte of $F0 or more would read as a prefix.
  const String className = instance->ClassName();
  if (Utf8(className).size() >= 0xF0) throw EWriteError(L"Class name too long to store: " + className);
  WriteStr(className);
  WriteStr(instance->Name());
  const size_t propertiesStart = buf_.size();
  if (ancestorList_ && ancestorPos_ < ancestorCount) {
    // A component that is new in the descendant uses up a place among the children but none in the
    // ancestor's list.
    if (ancestor_) ++ancestorPos_;
    ++childPos_;
  }
  WriteProperties(instance);
  WriteListEnd();
  {
    // The children have lists, positions and roots of their own. The restored values let the next
    // sibling continue where this component left off.
    Restore<std::vector<TComponent*>*> keepList(ancestorList_);
    Restore<int> keepPos(ancestorPos_);
    Restore<int> keepChild(childPos_);
    Restore<TComponent*> keepRoot(root_);
    Restore<TComponent*> keepRootAncestor(rootAncestor_);
    std::vector<TComponent*> ancestors;
    // Set to null first: unless there is an ancestor component to compare with, the children must
    // not be matched against the list this component belongs to.
    ancestorList_ = nullptr;
    ancestorPos_ = 0;
    childPos_ = 0;
    if (!ignoreChildren_) {
      if (auto* a = dynamic_cast<TComponent*>(ancestor_)) {
        // Below an inline component references are named relative to it, and that holds on the
        // ancestor's side too.
        if (a->ComponentState().Contains(csInline)) rootAncestor_ = a;
        a->GetChildren([&ancestors](TComponent* c) { ancestors.push_back(c); }, rootAncestor_);
        ancestorList_ = &ancestors;
      }
      if (instance->ComponentState().Contains(csInline)) root_ = instance;
      instance->GetChildren([this](TComponent* c) { WriteComponent(c); }, root_);
    }
  }
  // Closes the list of children, as the earlier WriteListEnd closed the properties. An entry that
  // holds nothing else is therefore two bytes longer than propertiesStart. It may be cut off only
  // while its bytes are still in the buffer, which the comparison of flushed_ makes sure of, and
  // only if it carries no child position.
  WriteListEnd();
  // An inherited component that changed nothing needs no entry at all.
  if (instance != root_ && flags == ffInherited && buf_.size() == propertiesStart + 2 && flushed_ == flushedBefore)
    buf_.resize(previous);
}

void TWriter::WriteProperties(TPersistent* instance) {
  WriteDepth depth(depth_);
  for (const TPropInfo* prop : instance->ClassType()->Properties()) {
    if (!prop->IsStored(instance)) continue;
    const TPropInfo* ancestorProp = nullptr;
    if (ancestor_) {
      // Looked up by name in the ancestor's own class, which may be a different one. If the kind
      // differs, the values cannot be compared and the property is treated as having no ancestor.
      ancestorProp = ancestor_->ClassType()->FindProperty(prop->Name);
      if (ancestorProp && ancestorProp->Kind() != prop->Kind()) ancestorProp = nullptr;
    }
    if (prop->Kind() == tkClass)
      WriteObjectProp(instance, prop, ancestorProp);
    else
      WriteProperty(instance, prop);
  }
  // Defined properties come after the published ones; both belong to the same list, which the
  // caller closes.
  instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo* prop) {
  const TPropInfo* ap = nullptr;
  if (ancestor_) {
    ap = ancestor_->ClassType()->FindProperty(prop->Name);
    if (ap && ap->Kind() != prop->Kind()) ap = nullptr;
  }
  const TTypeInfo* type = prop->PropType;
  switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: {
      // A property without a setter could not be read back.
      if (!prop->CanWrite(pvOrd)) return;
      const Int64 v = prop->GetOrd(instance);
      // An ancestor's value takes the place of the default. With a default of 5, the value 5 is
      // left out; but if the ancestor has 7, the 5 must be stored, or reading would leave the 7. A
      // property that has neither is stored in any case.
      if (ap ? ap->GetOrd(ancestor_) == v : (prop->HasDefault && v == prop->Default)) return;
      if (prop->Kind() == tkChar || prop->Kind() == tkWChar) {
        WritePropName(prop->Name);
        WriteChar(static_cast<Char>(v));
      } else if (prop->Kind() == tkEnumeration) {
        const String name = type->NameOf(static_cast<int>(v));
        if (name.empty())
          throw EWriteError(L"Value " + IntStr(v) + L" of property " + prop->Name + L" has no name in " + type->Name);
        WritePropName(prop->Name);
        WriteIdent(name);
      } else if (prop->Kind() == tkSet) {
        WritePropName(prop->Name);
        WriteSet(static_cast<UInt64>(v), type);
      } else if (prop->Kind() == tkInt64) {
        WritePropName(prop->Name);
        WriteInteger(v);
      } else {
        WritePropName(prop->Name);
        String ident;
        const TIntToIdent toIdent = FindIntToIdent(type);
        // A registered name is preferred to the number; a value without one is stored as an
        // integer. The converter takes an int, hence the range test before the call.
        if (toIdent && v >= INT_MIN && v <= INT_MAX && toIdent(static_cast<int>(v), ident))
          WriteIdent(ident);
        else
          WriteInteger(v);
      }
      return;
    }
    case tkFloat: {
      if (!prop->CanWrite(pvFloat)) return;
      const double v = prop->GetFloat(instance);
      // Zero is what a floating-point property is taken to hold when nothing is stored.
      if (ap ? ap->GetFloat(ancestor_) == v : v == 0) return;
      WritePropName(prop->Name);
      // Compared by address: a date property has to use the very type description DateTimeTypeInfo
      // returns, another one named alike would be stored as a plain number.
      if (type == DateTimeTypeInfo())
        WriteDate(v);
      else
        switch (type->FloatType) {
          case ftSingle:
            WriteSingle(static_cast<float>(v));
            break;
          case ftDouble:
            WriteDouble(v);
            break;
          case ftCurr:
            WriteCurrency(v);
            break;
          default:
            WriteFloat(v);
        }
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
      if (!prop->CanWrite(pvStr)) return;
      const String v = prop->GetStr(instance);
      if (ap ? ap->GetStr(ancestor_) == v : v.empty()) return;
      WritePropName(prop->Name);
      WriteString(v);
      return;
    }
    case tkVariant: {
      if (!prop->CanWrite(pvVariant)) return;
      const Variant v = prop->GetVariant(instance);
      if (ap ? SameStoredVariant(v, ap->GetVariant(ancestor_)) : VarIsEmpty(v)) return;
      WritePropName(prop->Name);
      try {
        WriteVariant(v);
      } catch (EWriteError& e) {
        throw EWriteError(L"Property " + prop->Name + L": " + e.Message);
      }
      return;
    }
    case tkMethod: {
      if (!prop->CanWrite(pvMethod)) return;
      const TMethod m = prop->GetMethod(instance);
      // The name is sought in the root being written, since the reader binds handlers to its root
      // by name.
      const String name = MethodName(m, lookupRoot_);
      // A handler of another object has no name the stream could bind.
      if (m.Code && name.empty()) return;
      // Only the code addresses are compared: the objects behind the two methods are different
      // roots even when the handler is the same one.
      if (ap ? ap->GetMethod(ancestor_).Code == m.Code : !m.Code) return;
      WritePropName(prop->Name);
      if (m.Code)
        WriteIdent(name);
      else
        WriteValue(vaNil);
      return;
    }
    case tkClass:
      WriteObjectProp(instance, prop, ap);
      return;
    default:
      return;
  }
}

void TWriter::WriteObjectProp(TPersistent* instance, const TPropInfo* prop, const TPropInfo* ap) {
  if (!prop->CanRead(pvObj)) return;
  TObject* value = prop->GetObj(instance);
  TObject* ancestorValue = ap && ap->CanRead(pvObj) ? ap->GetObj(ancestor_) : nullptr;
  // An empty property needs an entry only where the ancestor has an object, so that reading clears
  // it.
  if (!value) {
    if (ap && ancestorValue && prop->CanWrite(pvObj)) {
      WritePropName(prop->Name);
      WriteValue(vaNil);
    }
    return;
  }
  auto* component = dynamic_cast<TComponent*>(value);
  // An independent component is stored as a reference by name; sub-components and other persistent
  // objects are stored with their contents.
  if (component && !component->ComponentStyle().Contains(csSubComponent)) {
    if (!prop->CanWrite(pvObj)) return;
    // The published field of an owned component, named after it: bound by
    // name again when the component is read, not a stored reference.
    if (component->Owner() == instance && SameName(component->Name(), prop->Name)) return;
    const String ref = ComponentRefName(component, lookupRoot_);
    // A component without a usable name cannot be found again on reading.
    if (ref.empty()) return;
    if (ap) {
      auto* ac = dynamic_cast<TComponent*>(ancestorValue);
      // Compared by name and not by address, because each root has its own instance of the
      // component the reference means.
      if (ac && SameName(ComponentRefName(ac, rootAncestor_), ref)) return;
    }
    WritePropName(prop->Name);
    WriteIdent(ref);
    return;
  }
  auto* persistent = dynamic_cast<TPersistent*>(value);
  if (!persistent) return;
  if (auto* collection = dynamic_cast<TCollection*>(persistent)) {
    // Collections are stored as a whole or not at all; single items are not compared with those of
    // the ancestor.
    if (ap ? CollectionsEqual(collection, dynamic_cast<TCollection*>(ancestorValue)) : collection->Count() == 0)
      return;
    WritePropName(prop->Name);
    WriteCollection(collection);
    return;
  }
  Restore<String> keepPath(propPath_);
  Restore<TPersistent*> keepAncestor(ancestor_);
  // The object gets no entry of its own: its properties follow as "Font.Size", "Font.Name" and so
  // on, each compared with the ancestor's object. Without such an object the defaults decide.
  propPath_ += prop->Name + L".";
  ancestor_ = ap ? dynamic_cast<TPersistent*>(ancestorValue) : nullptr;
  WriteProperties(persistent);
}

void TWriter::WriteCollection(TCollection* value) {
  WriteDepth depth(depth_);
  Restore<String> keepPath(propPath_);
  Restore<TPersistent*> keepAncestor(ancestor_);
  // The reader starts at the item when it resolves a property name, so the path that led to the
  // collection must not appear in it.
  propPath_.clear();
  // Items are written in full, since the reader clears the collection before it adds those in the
  // stream.
  ancestor_ = nullptr;
  WriteValue(vaCollection);
  if (value)
    for (int i = 0; i < value->Count(); ++i) {
      WriteListBegin();
      WriteProperties(value->Items(i));
      WriteListEnd();
    }
  WriteListEnd();
}

// With the root being written as the point of view: one of its own components is "Table1", the
// root itself "Owner", a component of another root "Data2.Table1", and a component without a named
// owner "Data2.Owner". Empty text means that there is no name to store.
String TWriter::ComponentRefName(TComponent* component, TComponent* lookupRoot) const {
  if (!component) return String();
  if (lookupRoot && component->Owner() == lookupRoot) return component->Name();
  if (component == lookupRoot) return L"Owner";
  TComponent* owner = component->Owner();
  if (owner && !owner->Name().empty() && !component->Name().empty())
    return owner->Name() + L"." + component->Name();
  if (!component->Name().empty()) return component->Name() + L".Owner";
  return String();
}

String TWriter::MethodName(const TMethod& method, TComponent* lookupRoot) const {
  // A method bound to an object other than the root yields no name, as the reader could not bind
  // it.
  if (!method.Code || !lookupRoot || method.Data != lookupRoot) return String();
  const TPublishedMethod* pm = lookupRoot->ClassType()->FindMethodByCode(method.Code);
  return pm ? pm->Name : String();
}

bool TWriter::CollectionsEqual(TCollection* a, TCollection* b) {
  const int countA = a ? a->Count() : 0;
  const int countB = b ? b->Count() : 0;
  // Null counts as an empty collection. If one side is empty, they are equal only when the other
  // is empty too.
  if (countA == 0 || countB == 0) return countA == countB;
  if (a->ClassType() != b->ClassType() || countA != countB) return false;
  // Compares the stored bytes, which covers each property that would reach the stream. Each side
  // is written with its own root, so references to components of the same name give the same text.
  auto write = [](TCollection* c, TComponent* root) {
    auto* stream = Make<TMemoryStream>();
    FreeOnExit free{stream};
    TWriter w(stream);
    w.root_ = root;
    w.lookupRoot_ = root;
    w.WriteCollection(c);
    w.FlushBuffer();
    const Byte* p = static_cast<const Byte*>(stream->Memory());
    return std::vector<Byte>(p, p + stream->Size());
  };
  return write(a, lookupRoot_) == write(b, rootAncestor_);
}

// ---------------------------------------------------------------------------
// Integer identifiers, date-time type, global fixups
// ---------------------------------------------------------------------------

void RegisterIntegerConsts(const TTypeInfo* integerType, TIdentToInt identToInt, TIntToIdent intToIdent) {
  std::lock_guard<std::recursive_mutex> lock(filerdetail::g_fixupMutex);
  if (!filerdetail::g_intConsts) filerdetail::g_intConsts = new std::vector<filerdetail::IntConsts>;
  // Registering a type again replaces its conversions instead of adding a second entry.
  for (auto& e : *filerdetail::g_intConsts)
    if (e.type == integerType) {
      e.toInt = identToInt;
      e.toIdent = intToIdent;
      return;
    }
  filerdetail::g_intConsts->push_back({integerType, identToInt, intToIdent});
}

void UnregisterIntegerConsts(const TTypeInfo* integerType) {
  std::lock_guard<std::recursive_mutex> lock(filerdetail::g_fixupMutex);
  if (!filerdetail::g_intConsts) return;
  auto& list = *filerdetail::g_intConsts;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.type == integerType; }),
             list.end());
}

// Null for a type that is not registered; callers have to test for it. Types are matched by
// address.
TIdentToInt FindIdentToInt(const TTypeInfo* integerType) {
  std::lock_guard<std::recursive_mutex> lock(filerdetail::g_fixupMutex);
  if (filerdetail::g_intConsts)
    for (const auto& e : *filerdetail::g_intConsts)
      if (e.type == integerType) return e.toInt;
  return nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* integerType) {
  std::lock_guard<std::recursive_mutex> lock(filerdetail::g_fixupMutex);
  if (filerdetail::g_intConsts)
    for (const auto& e : *filerdetail::g_intConsts)
      if (e.type == integerType) return e.toIdent;
  return nullptr;
}

// Case does not matter, and the first match in the table wins. Without a match value stays as it
// is.
bool IdentToInt(const String& ident, int& value, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& e : map)
    if (SameName(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  return false;
}

// When several names share a value, the first one in the table is the one that gets stored.
bool IntToIdent(int value, String& ident, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& e : map)
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  return false;
}

const TTypeInfo* DateTimeTypeInfo() {
  // A function-local static has one address in the program and is initialised once even if threads
  // race for it. WriteProperty relies on that address.
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkFloat;
    t.Name = L"TDateTime";
    t.FloatType = ftDouble;
    return t;
  }();
  return &info;
}

void GlobalFixupReferences() {
  using namespace filerdetail;
  std::lock_guard<std::recursive_mutex> lock(g_fixupMutex);
  if (!g_globalFixups) return;
  // Counted before the loop: entries killed during it stay in place until the pass is over, so i
  // keeps pointing at the right one.
  ++g_globalFixupPass;
  // Declared after the lock, so it is destroyed before it: the purge still runs under the mutex,
  // also when an exception leaves the loop.
  struct Pass {
    ~Pass() {
      --g_globalFixupPass;
      PurgeGlobalFixups();
    }
  } pass;
  // By index: a setter may read other roots, which adds entries.
  for (size_t i = 0; i < g_globalFixups->size(); ++i) {
    GlobalFixup& f = (*g_globalFixups)[i];
    if (!f.instance) continue;
    TComponent* root = FindGlobalComponent(f.rootName);
    // The root is not there yet; the entry stays for a later pass.
    if (!root) continue;
    // Copied before the setter runs, because new entries may move the vector and f would then
    // refer to freed memory.
    TPersistent* instance = f.instance;
    const TPropInfo* prop = f.prop;
    const String name = f.name;
    // Marked as done before the setter is called, so a pass started from inside it does not set
    // the property a second time.
    f.instance = nullptr;
    --g_globalFixupCount;
    TComponent* ref = FindNestedComponent(root, name);
    // A component of the wrong class is dropped silently. A name the root does not have gives
    // null, which clears the property.
    if (ref && !ref->InheritsFrom(prop->PropType->ClassType)) continue;
    try {
      prop->SetObj(instance, ref);
    } catch (Exception&) {
      // The object is not the one being read now: nobody to report to.
    }
  }
}

void RemoveFixups(TPersistent* instance) { filerdetail::ObjectGone(instance); }

// ---------------------------------------------------------------------------
// Stream helpers and resources
// ---------------------------------------------------------------------------

TComponent* ReadComponentFromStream(TStream* stream, TComponent* instance) {
  TReader reader(stream);
  return reader.ReadRootComponent(instance);
}

void WriteComponentToStream(TStream* stream, TComponent* instance) { WriteDescendentToStream(stream, instance, nullptr); }

void WriteDescendentToStream(TStream* stream, TComponent* instance, TComponent* ancestor) {
  TWriter writer(stream);
  writer.WriteDescendent(instance, ancestor);
}

void WriteComponentResToStream(TStream* stream, const String& resName, TComponent* instance) {
  auto* data = Make<TMemoryStream>();
  FreeOnExit free{data};
  // Written to memory first: the entry's header holds the size of the data.
  WriteComponentToStream(data, instance);
  // The 16-bit resource entry: $FF, type 10 (RCDATA), upper-case name, flags, size.
  String name = UpperName(resName.substr(0, 63));
  std::string ansi;
  if (!name.empty()) {
    const int n = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
    ansi.assign(n > 0 ? n : 0, '\0');
    if (n > 0)
      WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), ansi.data(), n, nullptr, nullptr);
  }
  // The header is 0xFF, the type 10 in two bytes, the name with its closing zero, two flag bytes
  // and the size in four bytes, low byte first. For a six-letter name that makes 3 + 7 + 2 + 4 =
  // 16 bytes, and a size of 0x1234 is stored as 34 12 00 00.
  std::vector<Byte> header;
  header.push_back(0xFF);
  header.push_back(10);
  header.push_back(0);
  header.insert(header.end(), ansi.begin(), ansi.end());
  header.push_back(0);
  header.push_back(0x30);
  header.push_back(0x10);
  const std::uint32_t size = static_cast<std::uint32_t>(data->Size());
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<Byte>(size >> (8 * i)));
  // Header and data go out in one write, after the component has been stored successfully, so a
  // component that cannot be stored leaves the target untouched.
  std::vector<Byte> all(header);
  const Byte* p = static_cast<const Byte*>(data->Memory());
  all.insert(all.end(), p, p + size);
  stream->WriteBuffer(all.data(), static_cast<int>(all.size()));
}

TComponent* ReadComponentResFromStream(TStream* stream, TComponent* instance) {
  const Int64 start = stream->Position();
  const Int64 available = stream->Size() - start;
  // Throws in each case, so the code after its calls can take the condition as met.
  auto invalid = [] { throw EInvalidImage(L"Invalid stream format: not a component resource"); };
  Byte head[3];
  if (available < 3 || stream->Read(head, 3) != 3) invalid();
  if (head[0] != 0xFF || head[1] != 10 || head[2] != 0) invalid();
  // Bytes consumed since the start of the entry; each further part is checked against what is
  // available before it is read.
  Int64 used = 3;
  for (;;) {
    Byte c;
    // The name is skipped, not compared. The bound ends the search after 257 bytes if no closing
    // zero appears.
    if (used >= available || used > 3 + 256 || stream->Read(&c, 1) != 1) invalid();
    ++used;
    if (c == 0) break;
  }
  Byte tail[6];
  if (available - used < 6 || stream->Read(tail, 6) != 6) invalid();
  used += 6;
  // The first two bytes are the flags and are ignored. The highest byte is made unsigned before
  // the shift, because shifting it as an int could reach the sign bit.
  const std::uint32_t size = tail[2] | (tail[3] << 8) | (tail[4] << 16) | (static_cast<std::uint32_t>(tail[5]) << 24);
  // A size beyond the end of the stream shows a damaged or cut file before any component is
  // created.
  if (size > available - used) invalid();
  return ReadComponentFromStream(stream, instance);
}

TComponent* ReadComponentResFile(const String& fileName, TComponent* instance) {
  auto* file = Make<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
  FreeOnExit free{file};
  return ReadComponentResFromStream(file, instance);
}

void WriteComponentResFile(const String& fileName, TComponent* instance) {
  auto* file = Make<TFileStream>(fileName, fmCreate);
  FreeOnExit free{file};
  // The entry bears the name of the class, the name under which InitInheritedComponent looks for a
  // definition.
  WriteComponentResToStream(file, instance->ClassName(), instance);
}

// Finds the module whose image contains the class description, so a class that lives in a DLL gets
// its resources from that DLL. The module's reference count is not raised, so there is nothing to
// release. Null or an unknown address gives the executable.
HINSTANCE FindClassHInstance(TClass cls) {
  HMODULE module = nullptr;
  if (cls && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(cls), &module))
    return module;
  return GetModuleHandleW(nullptr);
}

HINSTANCE FindResourceHInstance(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

namespace {
bool InternalReadComponentRes(const String& resName, HINSTANCE module, TComponent*& instance) {
  // Asked first, because a missing resource is an ordinary answer here and not an error.
  if (!FindResourceW(module, resName.c_str(), RT_RCDATA)) return false;
  auto* stream = Make<TResourceStream>(module, resName, RT_RCDATA);
  FreeOnExit free{stream};
  // An instance passed in is filled; a null one is replaced by the component created from the
  // stream.
  instance = ReadComponentFromStream(stream, instance);
  return true;
}
}  // namespace

TComponent* ReadComponentRes(const String& resName, TComponent* instance) {
  const HINSTANCE module =
      FindResourceHInstance(instance ? FindClassHInstance(instance->ClassType()) : GetModuleHandleW(nullptr));
  TComponent* result = instance;
  if (!InternalReadComponentRes(resName, module, result)) throw EResNotFound(L"Resource " + resName + L" not found");
  return result;
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
  using filerdetail::LoadingContext;
  using filerdetail::t_loading;
  const TComponentStateSet state = instance->ComponentState();
  // Nested in another loading (an inline frame): that one calls Loaded.
  const bool localize = !state.Contains(csInline) && !state.Contains(csLoading);
  // It lives in this call's frame while t_loading points to it, so it has to be taken off the list
  // before the function is left.
  LoadingContext context;
  bool pushed = false;
  if (localize) {
    context.loaded = Make<Tracker>();
    context.created = Make<Tracker>();
    t_loading.push_back(&context);
    pushed = true;
  }
  // May be called twice: the flag makes the second call, after a failure later in the same try
  // block, do nothing.
  auto pop = [&] {
    if (pushed) {
      t_loading.erase(std::find(t_loading.begin(), t_loading.end(), &context));
      pushed = false;
    }
  };
  // Goes up the class chain first and reads on the way back: the definition of the base class
  // comes before that of the descendant, whose entries change components the base has made. It
  // stops at TComponent or at rootAncestor, which is not read itself.
  std::function<bool(TClass)> init = [&](TClass cls) -> bool {
    if (!cls || cls == TComponent::StaticClass() || cls == rootAncestor) return false;
    bool result = init(cls->Parent);
    // A local copy, since the callee may assign to its parameter; the instance itself must stay
    // the same.
    TComponent* target = instance;
    const HINSTANCE module = FindResourceHInstance(FindClassHInstance(cls));
    // The read stands on the left of the "or" so that it always takes place; with result first, a
    // definition found in a base class would suppress that of the descendant. The outcome is true
    // if any class had one.
    return InternalReadComponentRes(UpperName(cls->Name), module, target) || result;
  };
  try {
    const bool result = init(instance->ClassType());
    if (localize) {
      // Taken off before Loaded is called, so a component that reads another root from its Loaded
      // starts an independent read.
      pop();
      context.loaded->CallLoaded();
      // Comes last, when this instance is complete and other roots may refer to its components.
      GlobalFixupReferences();
      Tracker::Dispose(context.loaded);
      Tracker::Dispose(context.created);
    }
    return result;
  } catch (...) {
    if (localize) {
      pop();
      // What the instance had before stays, no longer loading.
      for (const Tracker::Entry& e : context.loaded->items)
        if (!context.created->Contains(e.c)) filerdetail::StateAccess::EndLoading(e.c);
      // Frees what the earlier resources created; those readers have finished and handed their
      // components over in FinishTopLevel. The instance was passed in, is not on this list and
      // survives.
      context.created->FreeAll();
      Tracker::Dispose(context.loaded);
      Tracker::Dispose(context.created);
    }
    throw;
  }
}
