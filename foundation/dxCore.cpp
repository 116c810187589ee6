/*
 * Reads the Windows version into process-wide flags, keeps the repository of string-table records,
 * and converts text, Variants and locale data for the rest of the library. Callers pair
 * dxCoreInitialize with dxCoreFinalize: the first start-up fills the flags and the last shutdown
 * frees the repository, which is made on first use and not at start-up. A product's procedure
 * fills its sorted list during registration; a localizer then walks the lists through Translate,
 * and NotifyListeners tells the listeners afterwards. The code-page functions read dxIsNTPlatform,
 * so before start-up they take the non-NT path for UTF-8.
 */
#include "platform/WinApi.h"
#include "foundation/dxCore.h"

#include "platform/core/SysUtils.h"
#include "platform/core/Variants.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <cstring>
#include <exception>

IMPLEMENT_CLASS(TdxProductResourceStrings, TObject, nullptr)
IMPLEMENT_CLASS(TdxResourceStringsRepository, TObject, (ConstructPlain<TdxResourceStringsRepository>))

bool dxIsWin9xPlatform = false;
bool dxIsWindows95 = false;
bool dxIsNTPlatform = false;
bool dxIsWindowsXP = false;
bool dxIsWindowsXPOrLater = false;
bool dxIsWindowsVista = false;
bool dxIsWindowsVistaOrLater = false;
bool dxIsWindows7 = false;
bool dxIsWow64Process = false;

namespace {

// Start-ups not yet matched by a shutdown. The flags are computed on the step from 0 to 1, and the
// repository is freed on the step from 1 to 0.
int gDxCoreUsers = 0;
TdxResourceStringsRepository* gRepository = nullptr;

// Counts as an override only while gHasWeekStartOverride is true. The separate flag is needed
// because 0 is a valid day (Sunday) and cannot stand for "not set".
Word gWeekStartOverride = 0;
bool gHasWeekStartOverride = false;

}  // namespace

// ---------------------------------------------------------------------------
// Operating-system flags
// ---------------------------------------------------------------------------

TdxOSFlags dxComputeOSFlags(DWORD APlatformId, DWORD AMajorVersion, DWORD AMinorVersion) {
  TdxOSFlags f;
  f.IsWin9xPlatform = APlatformId == VER_PLATFORM_WIN32_WINDOWS;
  // Within the 9x family the minor version alone decides: 4.0 passes, 4.10 does not.
  f.IsWindows95 = f.IsWin9xPlatform && AMinorVersion == 0;
  f.IsNTPlatform = APlatformId == VER_PLATFORM_WIN32_NT;
  f.IsWindowsXP = f.IsNTPlatform && AMajorVersion == 5 && AMinorVersion > 0;
  // Leaves out 5.0 alone among the NT versions from 5 up: 5.1, 5.2 and 6.0 pass, 4.0 fails on the
  // major version.
  f.IsWindowsXPOrLater = f.IsNTPlatform && AMajorVersion >= 5 && !(AMajorVersion == 5 && AMinorVersion == 0);
  // Covers the whole 6.x line. Version 6.1 sets this flag, IsWindowsVistaOrLater and IsWindows7
  // together, so code that wants 6.0 alone must also test IsWindows7.
  f.IsWindowsVista = f.IsNTPlatform && AMajorVersion == 6;
  f.IsWindowsVistaOrLater = f.IsNTPlatform && AMajorVersion >= 6;
  f.IsWindows7 = f.IsNTPlatform && AMajorVersion == 6 && AMinorVersion == 1;
  return f;
}

bool dxQueryIsWow64Process() {
  using TIsWow64Process = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return false;
  // Looked up at run time because the oldest systems do not export it, and a static import would
  // keep the program from loading there.
  auto fn = reinterpret_cast<TIsWow64Process>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  if (!fn) return false;
  BOOL wow64 = FALSE;
  // The call's own result is tested first: after a failure the value in wow64 says nothing about
  // the process.
  return fn(GetCurrentProcess(), &wow64) && wow64;
}

namespace {

void ComputeProcessOSFlags() {
  OSVERSIONINFOW info{};
  // GetVersionExW checks this size and fails when it is not filled in beforehand.
  info.dwOSVersionInfoSize = sizeof(info);
  // After a failure the zeroed record gives platform id 0, which is neither the 9x nor the NT id,
  // so all the version flags come out false.
  if (!GetVersionExW(&info)) info = OSVERSIONINFOW{};
  const TdxOSFlags f = dxComputeOSFlags(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
  dxIsWin9xPlatform = f.IsWin9xPlatform;
  dxIsWindows95 = f.IsWindows95;
  dxIsNTPlatform = f.IsNTPlatform;
  dxIsWindowsXP = f.IsWindowsXP;
  dxIsWindowsXPOrLater = f.IsWindowsXPOrLater;
  dxIsWindowsVista = f.IsWindowsVista;
  dxIsWindowsVistaOrLater = f.IsWindowsVistaOrLater;
  dxIsWindows7 = f.IsWindows7;
  dxIsWow64Process = dxQueryIsWow64Process();
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxProductResourceStrings
// ---------------------------------------------------------------------------

TdxProductResourceStrings::TdxProductResourceStrings(const String& AName,
                                                     TdxAddResourceStringsProcedure AInitializeProc)
    : FName(AName), FInitializeProc(AInitializeProc) {
  // Runs last, when the name and the empty list exist and Add can be called. The product is not in
  // the repository yet at this point, so a lookup there from inside the procedure does not find
  // it.
  if (FInitializeProc) FInitializeProc(this);
}

TdxProductResourceStrings::~TdxProductResourceStrings() {
  FInitializeProc = nullptr;
}

// The search does not stop at a match but goes on to the left, so AIndex ends at the first entry
// not less than the name. With entries a, c, e and the name d: mid 1 (c) moves lo to 2, mid 2 (e)
// moves hi to 1, and the result is false with AIndex 2, where d belongs. An empty list gives hi -1
// and AIndex 0.
bool TdxProductResourceStrings::Find(const String& AName, int& AIndex) const {
  // Same order and matching as a sorted, case-insensitive string list.
  int lo = 0, hi = ResStringsCount() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = AnsiCompareText(FResStrings[mid].Name, AName);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  AIndex = lo;
  return found;
}

void TdxProductResourceStrings::Add(const String& AResStringName, const TResStringRec* AResStringAddr) {
  int index;
  if (Find(AResStringName, index)) return;
  // Inserting at the position from Find keeps the list sorted, which the next binary search relies
  // on; appending would break lookups.
  FResStrings.insert(FResStrings.begin() + index, TEntry{AResStringName, AResStringAddr});
}

void TdxProductResourceStrings::Clear() {
  FResStrings.clear();
}

int TdxProductResourceStrings::GetIndexByName(const String& AName) const {
  int index;
  return Find(AName, index) ? index : -1;
}

void TdxProductResourceStrings::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= ResStringsCount())
    throw EStringListError(Format(L"List index out of bounds (%d)", {AIndex}));
}

// The reference points into the list, so a later Add or Clear can leave it dangling. Callers that
// run other code in between need a copy.
const String& TdxProductResourceStrings::Names(int AIndex) const {
  CheckIndex(AIndex);
  return FResStrings[AIndex].Name;
}

const TResStringRec* TdxProductResourceStrings::ResStrings(int AIndex) const {
  CheckIndex(AIndex);
  return FResStrings[AIndex].Rec;
}

String TdxProductResourceStrings::Values(int AIndex) const {
  return LoadResString(ResStrings(AIndex));
}

// ---------------------------------------------------------------------------
// TdxResourceStringsRepository
// ---------------------------------------------------------------------------

// One running NotifyListeners: the next position to call and the end of the
// listeners that were there when it started, both kept in step with removals.
struct TdxResourceStringsRepository::TNotification {
  // Positions in FListeners. Next is raised before the listener is called, so a listener that is
  // running already lies below it.
  std::size_t Next = 0;
  std::size_t End = 0;
  // Set by the repository's destructor. Once true, the running call must not touch the
  // repository's members again.
  bool RepositoryGone = false;
};

TdxResourceStringsRepository::~TdxResourceStringsRepository() {
  // A listener may free the repository from inside its call. The records live on the stack of the
  // running NotifyListeners calls, so they can still be marked here and those loops stop by
  // themselves.
  for (TNotification* n : FNotifications) n->RepositoryGone = true;
  // The repository owns its products but not its listeners, which are dropped without being freed.
  for (TdxProductResourceStrings* p : FProducts) TObject::Free(p);
  FProducts.clear();
}

void TdxResourceStringsRepository::RegisterProduct(const String& AProductName,
                                                   TdxAddResourceStringsProcedure AAddStringsProc) {
  // The product's procedure runs inside Make. If it raises, the push below is not reached and the
  // repository stays as it was.
  auto* product = Make<TdxProductResourceStrings>(AProductName, AAddStringsProc);
  FProducts.push_back(product);
}

void TdxResourceStringsRepository::UnRegisterProduct(const String& AProductName) {
  const int index = GetProductIndexByName(AProductName);
  if (index < 0) return;
  TdxProductResourceStrings* product = FProducts[index];
  // Taken out before it is freed, so the list holds no pointer to a dead product while the
  // destructor runs.
  FProducts.erase(FProducts.begin() + index);
  TObject::Free(product);
}

// Product names are compared exactly, case included, whereas identifiers inside a product ignore
// case. The first match wins when a name was registered twice.
int TdxResourceStringsRepository::GetProductIndexByName(const String& AName) const {
  for (std::size_t i = 0; i < FProducts.size(); ++i)
    if (FProducts[i]->Name() == AName) return static_cast<int>(i);
  return -1;
}

TdxProductResourceStrings* TdxResourceStringsRepository::Products(int AIndex) const {
  if (AIndex < 0 || AIndex >= ProductsCount())
    throw EListError(Format(L"List index out of bounds (%d)", {AIndex}));
  return FProducts[AIndex];
}

String TdxResourceStringsRepository::GetOriginalValue(const String& AName) const {
  // Registration order decides: when two products hold the same identifier, the one registered
  // earlier supplies the text.
  for (TdxProductResourceStrings* p : FProducts) {
    const int index = p->GetIndexByName(AName);
    if (index >= 0) return p->Values(index);
  }
  return String();
}

void TdxResourceStringsRepository::Translate() {
  if (!OnTranslateResString) return;
  // Positions are checked on every step: the handler may change the lists,
  // even unregister the product being walked, or let go of the hook.
  for (int i = 0; OnTranslateResString && i < ProductsCount();) {
    TdxProductResourceStrings* product = FProducts[i];
    // Compares the stored pointer without following it, because the handler may already have freed
    // the product.
    auto present = [this, i, product] { return i < ProductsCount() && FProducts[i] == product; };
    // The order of the tests matters: present() must hold before product is followed for its
    // count. The hook is tested again because the handler may have cleared it.
    for (int j = 0; OnTranslateResString && present() && j < product->ResStringsCount(); ++j) {
      // A copy: the handler's argument must not go with the product's list.
      const String name = product->Names(j);
      OnTranslateResString(name, product->ResStrings(j));
    }
    // A product that went has made room for the next one at its place.
    if (present()) ++i;
  }
}

void TdxResourceStringsRepository::AddListener(IdxLocalizerListener* AListener) {
  if (!AListener) return;
  // A listener is held at most once, so one RemoveListener is enough to detach it and a round does
  // not call it twice.
  if (std::find(FListeners.begin(), FListeners.end(), AListener) != FListeners.end()) return;
  FListeners.push_back(AListener);
}

void TdxResourceStringsRepository::RemoveListener(IdxLocalizerListener* AListener) {
  const auto it = std::find(FListeners.begin(), FListeners.end(), AListener);
  if (it == FListeners.end()) return;
  const std::size_t pos = static_cast<std::size_t>(it - FListeners.begin());
  FListeners.erase(it);
  // Keeps running rounds on the right listener after the erase has shifted the list. With A, B, C,
  // D and B being called, Next is 2 and End is 4. Removing A gives Next 1 and End 3, and C now
  // sits at 1, so it is neither skipped nor repeated. Removing D instead lowers End alone. A
  // listener that joined during the round lies at or past End, and removing it changes neither.
  for (TNotification* n : FNotifications) {
    if (pos < n->Next) {
      --n->Next;
      --n->End;
    } else if (pos < n->End) {
      --n->End;
    }
  }
}

void TdxResourceStringsRepository::NotifyListeners() {
  TNotification n;
  // Fixing the end here leaves out listeners that join during the round, which also keeps a
  // listener that adds others from prolonging it.
  n.End = FListeners.size();
  // The repository holds the address of a local variable from here on, so leave() has to take it
  // out before this function returns or raises.
  FNotifications.push_back(&n);
  auto leave = [this, &n] {
    if (!n.RepositoryGone) FNotifications.erase(std::find(FNotifications.begin(), FNotifications.end(), &n));
  };
  // A listener that raises does not keep the others from refetching their
  // texts: they are all told, and the first failure is raised afterwards.
  std::exception_ptr first;
  while (!n.RepositoryGone && n.Next < n.End) {
    // The position moves on before the call. If the listener removes itself, RemoveListener then
    // sees it below Next and steps back to the one that slid into its place.
    IdxLocalizerListener* listener = FListeners[n.Next++];
    try {
      listener->TranslationChanged();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  leave();
  if (first) std::rethrow_exception(first);
}

TdxResourceStringsRepository* dxGetResourceStringsRepository() {
  // Made on demand, so registering a product does not depend on dxCoreInitialize having run.
  // dxCoreFinalize frees it, and pointers from earlier calls are dead after that.
  if (!gRepository) gRepository = Make<TdxResourceStringsRepository>();
  return gRepository;
}

// ---------------------------------------------------------------------------
// First day of the week
// ---------------------------------------------------------------------------

Word dxLocaleDayToWeekStart(int ALocaleDay) {
  // Shifts from Monday-based to Sunday-based numbering: 0 (Monday) becomes 1, 5 (Saturday) becomes
  // 6, and 6 (Sunday) becomes 7, which wraps to 0. Values outside 0 to 6 also end at 0.
  const int day = ALocaleDay + 1;
  return static_cast<Word>(day > 6 || day < 0 ? 0 : day);
}

Word dxReadLocaleWeekStart() {
  // Both a failed read and text that is not a number fall back to the locale value 0, which makes
  // Monday (1) the first day.
  const String text = dxReadLocaleString(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, L"0");
  return dxLocaleDayToWeekStart(StrToIntDef(text, 0));
}

Word dxGetEffectiveWeekStart() {
  // Without an override the locale is read on each call, so a change of the thread's locale shows
  // at once.
  return gHasWeekStartOverride ? gWeekStartOverride : dxReadLocaleWeekStart();
}

void dxSetWeekStartOverride(int ADay) {
  if (ADay < 0 || ADay > 6) return;
  gWeekStartOverride = static_cast<Word>(ADay);
  gHasWeekStartOverride = true;
}

void dxClearWeekStartOverride() {
  gHasWeekStartOverride = false;
}

bool dxHasWeekStartOverride() {
  return gHasWeekStartOverride;
}

// ---------------------------------------------------------------------------
// Code pages
// ---------------------------------------------------------------------------

String dxDecodeAnsiString(const AnsiString& AData, UINT ACodePage, int AByteCount) {
  if (AData.empty()) return String();
  const int size = static_cast<int>(AData.size());
  // The count is brought into the range 0 to size before it reaches the API, where -1 would mean
  // zero-terminated input and make the terminator part of the result.
  const int count = AByteCount < 0 || AByteCount > size ? size : AByteCount;
  if (count == 0) return String();
  // UTF-8 is decoded by the library's own routine off NT, because the earliest 9x systems do not
  // know CP_UTF8 in this API.
  if (!dxIsNTPlatform && ACodePage == CP_UTF8) return UTF8Decode(std::string_view(AData.data(), count));
  // The first call only measures. With an explicit count the length has no terminator, so the
  // string gets exactly the characters converted, embedded zeros included.
  const int length = MultiByteToWideChar(ACodePage, 0, AData.data(), count, nullptr, 0);
  if (length <= 0) return String();
  String result(static_cast<std::size_t>(length), L'\0');
  // MB_PRECOMPOSED is not allowed with CP_UTF8: the call would fail with an invalid-flags error.
  const DWORD flags = ACodePage == CP_UTF8 ? 0 : MB_PRECOMPOSED;
  int written = MultiByteToWideChar(ACodePage, flags, AData.data(), count, result.data(), length);
  // Some code pages (ISO-2022, symbol) accept no flags at all.
  if (written == 0 && flags != 0)
    written = MultiByteToWideChar(ACodePage, 0, AData.data(), count, result.data(), length);
  // Cuts the buffer to what was really written; if the conversions failed, the result is empty and
  // not a run of zero characters.
  result.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return result;
}

AnsiString dxEncodeWideString(const String& AText, UINT ACodePage, int ACharCount) {
  if (AText.empty()) return AnsiString();
  const int size = static_cast<int>(AText.size());
  const int count = ACharCount < 0 || ACharCount > size ? size : ACharCount;
  if (count == 0) return AnsiString();
  if (!dxIsNTPlatform && ACodePage == CP_UTF8) return UTF8Encode(std::wstring_view(AText.data(), count));
  // Measures first, as in decoding. Both calls pass the same flags and count, so the length fits
  // the second one. Characters the code page lacks become its default character without any
  // report.
  const int length = WideCharToMultiByte(ACodePage, 0, AText.data(), count, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return AnsiString();
  AnsiString result(static_cast<std::size_t>(length), '\0');
  const int written =
      WideCharToMultiByte(ACodePage, 0, AText.data(), count, result.data(), length, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return result;
}

// ---------------------------------------------------------------------------
// Variants
// ---------------------------------------------------------------------------

namespace {

template <class T>
void AppendRaw(AnsiString& out, T value) {
  char bytes[sizeof(T)];
  // Copies the value in memory order, low byte first on Windows: the 16-bit value 258 is appended
  // as the bytes 2 and 1.
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// The element's bytes as the array stores them.
void AppendElement(AnsiString& out, const Variant& e, TVarType elementType) {
  switch (elementType) {
    case varByte:
    case varShortInt:
      // Keeps the low byte, so a varShortInt of -1 is stored as 255.
      out.push_back(static_cast<char>(e.AsInteger()));
      break;
    case varSmallint:
    case varWord:
      AppendRaw(out, static_cast<std::uint16_t>(e.AsInteger()));
      break;
    case varBoolean:
      // An array stores True as a 16-bit -1, that is two bytes of 255, not as a single 1.
      AppendRaw(out, static_cast<std::int16_t>(e.AsBoolean() ? -1 : 0));
      break;
    case varInteger:
    case varLongWord:
    case varError:
      // Read as 64 bits first because a varLongWord above 2147483647 does not fit a signed 32-bit
      // integer; the cast then keeps the low four bytes.
      AppendRaw(out, static_cast<std::uint32_t>(e.AsInt64()));
      break;
    case varSingle:
      AppendRaw(out, static_cast<float>(e.AsDouble()));
      break;
    case varDouble:
    case varDate:
      AppendRaw(out, e.AsDouble());
      break;
    case varCurrency:
      AppendRaw(out, e.AsCurrency().Value);
      break;
    case varInt64:
      AppendRaw(out, e.AsInt64());
      break;
    case varUInt64:
      AppendRaw(out, e.AsUInt64());
      break;
    default: {
      // Variant (or string) elements carry no raw layout: each must be a byte value.
      const int v = e.AsInteger();
      // Checked before the cast, which would otherwise turn 256 into 0 without notice.
      if (v < 0 || v > 255) throw EVariantOverflowError(L"Arithmetic overflow error");
      out.push_back(static_cast<char>(v));
      break;
    }
  }
}

}  // namespace

AnsiString dxConvertVariantToAnsi(const Variant& V) {
  if (VarIsArray(V) && VarArrayDimCount(V) == 1) {
    // Masks off the array flag and leaves the element type that AppendElement switches on.
    const TVarType elementType = V.VType() & varTypeMask;
    const int low = VarArrayLowBound(V, 1);
    const int high = VarArrayHighBound(V, 1);
    AnsiString result;
    // The bounds come from the array, so it need not start at 0. An empty one has its high bound
    // below its low bound and gives an empty string.
    for (int i = low; i <= high; ++i) AppendElement(result, VarArrayGet(V, i), elementType);
    return result;
  }
  // A byte string is already the bytes: going through text would lose those
  // the active code page cannot map (double-byte code pages).
  if (VarType(V) == varString) return V.AsAnsiString();
  return dxEncodeWideString(VarToStr(V), CP_ACP);
}

String dxConvertVariantToWide(const Variant& V) {
  // Strings return before any code page is involved and so lose no characters. Other values go
  // through bytes: an array holding 72 and 105 becomes "Hi".
  if (VarIsStr(V)) return V.AsString();
  return dxDecodeAnsiString(dxConvertVariantToAnsi(V), CP_ACP);
}

String dxConvertVariantToString(const Variant& V) {
  return dxConvertVariantToWide(V);
}

bool dxVariantHoldsBytes(const Variant& V) {
  return VarIsStr(V) || (VarIsArray(V) && VarArrayDimCount(V) == 1);
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

bool dxWideCharInSet(Char C, const TSysCharSet& ASet) {
  // The comparison must come first: without it the cast would fold 0x141 to 0x41 and a set holding
  // "A" would seem to hold that character.
  return C < 256 && ASet.Contains(static_cast<unsigned char>(C));
}

RGBQUAD dxMakeRGBQuadFromColor(int AColor, Byte AReserved) {
  const TColor rgb = ColorToRGB(AColor);
  RGBQUAD q;
  // A TColor has red in its low byte while RGBQUAD starts with blue, so the channels are moved one
  // by one: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
  q.rgbRed = GetRValue(rgb);
  q.rgbGreen = GetGValue(rgb);
  q.rgbBlue = GetBValue(rgb);
  q.rgbReserved = AReserved;
  return q;
}

bool dxCallGetStringTypeW(DWORD AInfoType, const Char* AText, int ALength, Word* ACharTypes) {
  return GetStringTypeW(AInfoType, AText, ALength, ACharTypes) != FALSE;
}

Word dxGetCharTypeFlags(Char C) {
  Word flags = 0;
  return dxCallGetStringTypeW(CT_CTYPE1, &C, 1, &flags) ? flags : 0;
}

void dxClearBytes(void* P, std::size_t ACount) {
  if (P && ACount) std::memset(P, 0, ACount);
}

void dxCopyBytes(const void* ASource, void* ADest, std::size_t ACount) {
  // The arguments run source first, the reverse of memmove. The ranges may overlap, and a null
  // pointer or a zero count makes the call do nothing.
  if (ASource && ADest && ACount) std::memmove(ADest, ASource, ACount);
}

String dxReadLocaleString(LCID ALocale, LCTYPE AType, const String& ADefault) {
  const int length = GetLocaleInfoW(ALocale, AType, nullptr, 0);
  if (length <= 0) return ADefault;
  String text(static_cast<std::size_t>(length), L'\0');
  const int written = GetLocaleInfoW(ALocale, AType, text.data(), length);
  if (written <= 0) return ADefault;
  // GetLocaleInfoW counts the terminating zero: for the text "6" it returns 2, and the string is
  // cut to one character.
  text.resize(static_cast<std::size_t>(written - 1));
  return text;
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void dxCoreInitialize() {
  // Later start-ups only raise the count, so they neither compute the flags again nor reset an
  // override that is in force.
  if (gDxCoreUsers++ > 0) return;
  ComputeProcessOSFlags();
  // Kept as the override's value without the flag: until an override is set,
  // the live locale is read.
  gWeekStartOverride = dxReadLocaleWeekStart();
  gHasWeekStartOverride = false;
}

void dxCoreFinalize() {
  // The zero test keeps an unmatched shutdown from driving the count negative, which would make
  // the next start-up miss its turn.
  if (gDxCoreUsers == 0 || --gDxCoreUsers > 0) return;
  FreeAndNil(gRepository);
}
