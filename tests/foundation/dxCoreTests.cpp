/*
 * Exercises the resource string repository first, then the OS flags, week start, code page,
 * variant and small helper functions. Registration procedures fill products with identifiers and
 * records; the repository searches those products in order, walks them through a translate hook
 * and tells its listeners about changes. Much of this is about callbacks that alter the repository
 * while it is calling them. The week start override and the OS flags are process-wide, so the
 * tests that touch them undo their own changes. The repository tests build private instances,
 * except the one that asks for the shared repository.
 */
#include "platform/WinApi.h"
#include "foundation/dxCore.h"

#include "platform/core/SysUtils.h"
#include "platform/core/Variants.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 60800 is in tests/foundation/dxCoreTests.rc; 60810.. are not.
RESOURCESTRING(sTableText, 60800, L"compiled default")
RESOURCESTRING(sAlpha, 60810, L"alpha")
RESOURCESTRING(sBeta, 60811, L"beta")
RESOURCESTRING(sGamma, 60812, L"gamma")
RESOURCESTRING(sOther, 60813, L"other product's text")

struct RepositoryDeleter {
  // Objects from Make are released through TObject::Free, so a plain unique_ptr with its default
  // delete will not do.
  void operator()(TObject* p) const { TObject::Free(p); }
};
using RepositoryPtr = std::unique_ptr<TdxResourceStringsRepository, RepositoryDeleter>;

// Five calls leave four entries, because SALPHA collides with sAlpha when case is ignored. The
// duplicate carries a different record, so a product that replaced the first one would be noticed.
void AddFirstProduct(TdxProductResourceStrings* p) {
  // Out of name order, and one identifier twice in another case.
  p->Add(L"sGamma", &sGamma);
  p->Add(L"sAlpha", &sAlpha);
  p->Add(L"sBeta", &sBeta);
  p->Add(L"SALPHA", &sOther);
  // This string has a table entry that differs from its compiled default, which shows whether the
  // table is consulted first.
  p->Add(L"sTable", &sTableText);
}

// sAlpha is also in the first product but with another record here, so the text returned tells
// which product answered. sOwn exists only here.
void AddSecondProduct(TdxProductResourceStrings* p) {
  p->Add(L"sAlpha", &sOther);
  p->Add(L"sOwn", &sOther);
}

// Translate handler that logs its calls. Names and Records grow in step, so the same index in both
// describes one call.
class Recorder : public TObject {
 public:
  std::vector<String> Names;
  std::vector<const TResStringRec*> Records;
  // When set, each call unregisters "First" after logging. Once that product is gone, further
  // calls find no such name and change nothing.
  TdxResourceStringsRepository* UnregisterFrom = nullptr;
  void Translate(const String& AName, const TResStringRec* ARec) {
    Names.push_back(AName);
    Records.push_back(ARec);
    if (UnregisterFrom) UnregisterFrom->UnRegisterProduct(L"First");
  }
};

}  // namespace

TEST(dxCoreRepository, ProductKeepsIdentifiersInNameOrderAndTheFirstRecordOfADuplicate) {
  auto* product = Make<TdxProductResourceStrings>(L"First", &AddFirstProduct);
  EXPECT_EQ(product->Name(), L"First");
  ASSERT_EQ(product->ResStringsCount(), 4);
  const wchar_t* expected[] = {L"sAlpha", L"sBeta", L"sGamma", L"sTable"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(product->Names(i), expected[i]) << i;
  // Lookup ignores case and returns the position in the sorted list, not the order of adding; a
  // missing name gives -1.
  EXPECT_EQ(product->GetIndexByName(L"SALPHA"), 0);
  EXPECT_EQ(product->ResStrings(product->GetIndexByName(L"salpha")), &sAlpha);
  EXPECT_EQ(product->GetIndexByName(L"stable"), 3);
  EXPECT_EQ(product->GetIndexByName(L"sDelta"), -1);
  EXPECT_EQ(product->Values(3), L"Text from the table");
  // Valid indexes run from 0 to count - 1, so with four entries index 4 must throw.
  EXPECT_THROW(product->Names(4), EStringListError);
  product->Clear();
  EXPECT_EQ(product->ResStringsCount(), 0);
  TObject::Free(product);
}

TEST(dxCoreRepository, RegistrationLookupAndUnregistration) {
  RepositoryPtr repo(Make<TdxResourceStringsRepository>());
  repo->RegisterProduct(L"First", &AddFirstProduct);
  repo->RegisterProduct(L"Second", &AddSecondProduct);
  // Names need not be unique: this appends a second "First" with different contents instead of
  // replacing the product at index 0.
  repo->RegisterProduct(L"First", &AddSecondProduct);
  // A null procedure is accepted and registers a product with no entries.
  repo->RegisterProduct(L"Empty", nullptr);
  ASSERT_EQ(repo->ProductsCount(), 4);
  EXPECT_EQ(repo->Products(3)->ResStringsCount(), 0);

  // The first product that has an identifier answers, whatever the case.
  EXPECT_EQ(repo->GetOriginalValue(L"SALPHA"), L"alpha");
  EXPECT_EQ(repo->GetOriginalValue(L"sOwn"), L"other product's text");
  EXPECT_EQ(repo->GetOriginalValue(L"sTable"), L"Text from the table");
  EXPECT_EQ(repo->GetOriginalValue(L"sNowhere"), L"");

  // Product names match exactly.
  EXPECT_EQ(repo->GetProductIndexByName(L"Second"), 1);
  EXPECT_EQ(repo->GetProductIndexByName(L"second"), -1);
  repo->UnRegisterProduct(L"first");
  repo->UnRegisterProduct(L"Unknown");
  EXPECT_EQ(repo->ProductsCount(), 4);

  // Of two products of one name only the first goes.
  repo->UnRegisterProduct(L"First");
  ASSERT_EQ(repo->ProductsCount(), 3);
  // Removing index 0 moves the rest down: Second is now 0, the later First 1 and Empty 2. That
  // First was filled by AddSecondProduct, so its sOwn sits at 1 after sAlpha.
  EXPECT_EQ(repo->GetProductIndexByName(L"First"), 1);
  EXPECT_EQ(repo->Products(1)->GetIndexByName(L"sOwn"), 1);
  EXPECT_EQ(repo->GetOriginalValue(L"sAlpha"), L"other product's text");
}

TEST(dxCoreRepository, TranslateVisitsEveryIdentifierInNameOrderOnlyWithAHandler) {
  RepositoryPtr repo(Make<TdxResourceStringsRepository>());
  repo->RegisterProduct(L"First", &AddFirstProduct);
  repo->RegisterProduct(L"Second", &AddSecondProduct);
  Recorder rec;
  repo->Translate();  // no handler: nothing to call, nothing breaks
  repo->OnTranslateResString = TdxLocalizationTranslateResStringEvent::Bind<&Recorder::Translate>(&rec);
  repo->Translate();
  // Sorting is within a product, not across them: four names from First, then two from Second.
  // sAlpha is therefore reported twice, with a different record each time.
  const std::vector<String> names = {L"sAlpha", L"sBeta", L"sGamma", L"sTable", L"sAlpha", L"sOwn"};
  EXPECT_EQ(rec.Names, names);
  EXPECT_EQ(rec.Records[0], &sAlpha);
  EXPECT_EQ(rec.Records[4], &sOther);

  // A handler that unregisters the product being walked ends that product's walk.
  rec.Names.clear();
  rec.UnregisterFrom = repo.get();
  repo->Translate();
  // The first sAlpha comes from First, which is then unregistered, so its other three names are
  // not reported. The walk still goes on to both names of Second.
  EXPECT_EQ(rec.Names, (std::vector<String>{L"sAlpha", L"sAlpha", L"sOwn"}));
}

// The identifier handed to the handler stays its own while the handler runs,
// whatever the handler does to the product it came from first.
TEST(dxCoreRepository, TheIdentifierOutlivesTheHandlersChangesToItsProduct) {
  struct Localizer : TObject {
    TdxResourceStringsRepository* Repo = nullptr;
    std::vector<String> Seen;
    void Translate(const String& AName, const TResStringRec*) {
      // The product goes before AName is read. AName is a reference, so the push_back below would
      // read freed text if it pointed into the product's own storage.
      if (Seen.empty()) Repo->UnRegisterProduct(L"First");
      Seen.push_back(AName);
    }
  };
  // Declared before the repository, so it is destroyed after it and its scope spans the
  // repository's whole life.
  THeapGuard guard;
  RepositoryPtr repo(Make<TdxResourceStringsRepository>());
  repo->RegisterProduct(L"First", &AddFirstProduct);
  Localizer localizer;
  localizer.Repo = repo.get();
  repo->OnTranslateResString = TdxLocalizationTranslateResStringEvent::Bind<&Localizer::Translate>(&localizer);
  repo->Translate();
  EXPECT_EQ(localizer.Seen, std::vector<String>{L"sAlpha"});
}

// A localizer that lets go of the hook while it runs (it is being freed, say)
// ends the walk: nothing is called through the cleared hook.
TEST(dxCoreRepository, AHandlerThatClearsTheHookEndsTheWalk) {
  struct Localizer : TObject {
    TdxResourceStringsRepository* Repo = nullptr;
    int Calls = 0;
    void Translate(const String&, const TResStringRec*) {
      ++Calls;
      // Six identifiers are registered, so a walk that kept going would either count more calls or
      // call through an empty hook.
      Repo->OnTranslateResString = nullptr;
    }
  };
  RepositoryPtr repo(Make<TdxResourceStringsRepository>());
  repo->RegisterProduct(L"First", &AddFirstProduct);
  repo->RegisterProduct(L"Second", &AddSecondProduct);
  Localizer localizer;
  localizer.Repo = repo.get();
  repo->OnTranslateResString = TdxLocalizationTranslateResStringEvent::Bind<&Localizer::Translate>(&localizer);
  repo->Translate();
  EXPECT_EQ(localizer.Calls, 1);
}

namespace {

// A listener that can leave, make others leave or join during its call.
struct Listener : IdxLocalizerListener {
  TdxResourceStringsRepository* Repo = nullptr;
  std::vector<int>* Log = nullptr;
  int Id = 0;
  // Removed in this order during the call. The listener may list itself.
  std::vector<Listener*> RemoveOnCall;
  Listener* AddOnCall = nullptr;
  bool FreeRepoOnCall = false;
  // The test's own smart pointer. Freeing through it leaves that pointer null, so the repository
  // is not freed a second time at scope end.
  RepositoryPtr* Owner = nullptr;
  bool Throw = false;
  // The order matters: the call is logged even if it then throws, a throwing listener leaves the
  // list alone, and freeing comes last because Repo dangles afterwards.
  void TranslationChanged() override {
    Log->push_back(Id);
    if (Throw) throw EdxException(L"listener " + std::to_wstring(Id) + L" failed");
    for (Listener* l : RemoveOnCall) Repo->RemoveListener(l);
    if (AddOnCall) Repo->AddListener(AddOnCall);
    if (FreeRepoOnCall) Owner->reset();
  }
};

}  // namespace

TEST(dxCoreRepository, ListenersAreAddedOnceAndEachIsToldOnceAlthoughTheListChanges) {
  RepositoryPtr repo(Make<TdxResourceStringsRepository>());
  std::vector<int> log;
  Listener l[5];
  for (int i = 0; i < 5; ++i) {
    l[i].Repo = repo.get();
    l[i].Log = &log;
    l[i].Id = i;
  }
  repo->AddListener(&l[0]);
  repo->AddListener(&l[1]);
  // Adding a listener again is ignored and keeps its first position; otherwise 0 would be logged
  // twice.
  repo->AddListener(&l[0]);
  repo->AddListener(&l[2]);
  repo->AddListener(&l[3]);
  repo->NotifyListeners();
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));

  // 1 removes itself and 3 (whose turn has not come), and adds 4 (next round).
  l[1].RemoveOnCall = {&l[1], &l[3]};
  l[1].AddOnCall = &l[4];
  log.clear();
  repo->NotifyListeners();
  // 3 was removed before its turn and is not called, while 4 joined during the round and has to
  // wait for the next one.
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
  log.clear();
  repo->NotifyListeners();
  EXPECT_EQ(log, (std::vector<int>{0, 2, 4}));

  // Removing a listener that already had its turn skips nobody.
  l[2].RemoveOnCall = {&l[0]};
  log.clear();
  repo->NotifyListeners();
  EXPECT_EQ(log, (std::vector<int>{0, 2, 4}));
  repo->RemoveListener(&l[0]);  // absent: nothing

  // A listener that frees the repository ends the round.
  l[2].FreeRepoOnCall = true;
  l[2].Owner = &repo;
  log.clear();
  repo->NotifyListeners();
  // 0 left in the previous round, so 2 is first. It frees the repository and 4 is not told; the
  // round must not touch the repository's members after that call returns.
  EXPECT_EQ(log, (std::vector<int>{2}));
  EXPECT_TRUE(repo == nullptr);
}

// A listener that fails must not leave the ones after it with the texts of
// before: every one is told, and the caller then learns of the first failure.
TEST(dxCoreRepository, ListenersAfterAFailingOneAreToldAndTheFirstFailureIsRaised) {
  RepositoryPtr repo(Make<TdxResourceStringsRepository>());
  std::vector<int> log;
  Listener l[3];
  for (int i = 0; i < 3; ++i) {
    l[i].Repo = repo.get();
    l[i].Log = &log;
    l[i].Id = i;
    repo->AddListener(&l[i]);
  }
  // Two failures in one round show which one is kept: the caller must see the message of listener
  // 0, not that of 2.
  l[0].Throw = l[2].Throw = true;
  try {
    repo->NotifyListeners();
    ADD_FAILURE() << "no failure raised";
  } catch (const EdxException& e) {
    EXPECT_EQ(e.Message, L"listener 0 failed");
  }
  // 1 and 2 were called even though 0 had already thrown, so the exception is held back until the
  // round is done.
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
  // The round is over: the next one runs as usual.
  l[0].Throw = l[2].Throw = false;
  log.clear();
  repo->NotifyListeners();
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
}

TEST(dxCoreRepository, TheProcessRepositoryIsMadeOnceOnFirstUse) {
  TdxResourceStringsRepository* repo = dxGetResourceStringsRepository();
  ASSERT_NE(repo, nullptr);
  // The same pointer must come back, so that what one caller registers is seen by the others.
  EXPECT_EQ(dxGetResourceStringsRepository(), repo);
}

TEST(dxCoreOSFlags, FlagsFollowPlatformAndVersion) {
  // The exact flags and the "or later" flags part ways as versions rise. 5.2 still counts as XP
  // and 6.3 still as Vista, but 10.0 keeps only the "or later" ones. 7 appears for 6.1 alone, and
  // Win32s sets nothing, not even the 9x flag.
  struct Case {
    DWORD platform, major, minor;
    const char* set;  // letters of the flags that are true
  } cases[] = {
      // 9 = 9x, 5 = Windows 95, N = NT, x = XP, X = XP or later, v = Vista, V = Vista or later, 7 = Windows 7
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "95"},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "9"},
      {VER_PLATFORM_WIN32_NT, 4, 0, "N"},
      {VER_PLATFORM_WIN32_NT, 5, 0, "N"},
      {VER_PLATFORM_WIN32_NT, 5, 1, "NxX"},
      {VER_PLATFORM_WIN32_NT, 5, 2, "NxX"},
      {VER_PLATFORM_WIN32_NT, 6, 0, "NXvV"},
      {VER_PLATFORM_WIN32_NT, 6, 1, "NXvV7"},
      {VER_PLATFORM_WIN32_NT, 6, 3, "NXvV"},
      {VER_PLATFORM_WIN32_NT, 10, 0, "NXV"},
      {VER_PLATFORM_WIN32s, 3, 1, ""},
  };
  for (const Case& c : cases) {
    const TdxOSFlags f = dxComputeOSFlags(c.platform, c.major, c.minor);
    const std::string set = c.set;
    // Each flag is compared with the presence of its letter, so a flag that is wrongly true fails
    // as well as one that is wrongly false.
    auto has = [&set](char ch) { return set.find(ch) != std::string::npos; };
    SCOPED_TRACE(std::to_string(c.platform) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_EQ(f.IsWin9xPlatform, has('9'));
    EXPECT_EQ(f.IsWindows95, has('5'));
    EXPECT_EQ(f.IsNTPlatform, has('N'));
    EXPECT_EQ(f.IsWindowsXP, has('x'));
    EXPECT_EQ(f.IsWindowsXPOrLater, has('X'));
    EXPECT_EQ(f.IsWindowsVista, has('v'));
    EXPECT_EQ(f.IsWindowsVistaOrLater, has('V'));
    EXPECT_EQ(f.IsWindows7, has('7'));
  }
}

TEST(dxCoreOSFlags, ProcessFlagsAreSetAtStartUp) {
  dxCoreInitialize();  // counted: harmless when the module list started it already
  OSVERSIONINFOW info{};
  // GetVersionExW fails unless the size is filled in first.
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  // Expected values are computed from the version this process is told, so the comparisons do not
  // depend on which NT version runs the test.
  const TdxOSFlags f = dxComputeOSFlags(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
  EXPECT_TRUE(dxIsNTPlatform);
  EXPECT_EQ(dxIsWindows7, f.IsWindows7);
  EXPECT_EQ(dxIsWindowsVistaOrLater, f.IsWindowsVistaOrLater);
  // The addresses are compared, not the values: both names must refer to one variable, so they
  // cannot drift apart.
  EXPECT_EQ(&IsWindows6OrLater, &dxIsWindowsVistaOrLater);
  EXPECT_EQ(&IsWinXPOrLater, &dxIsWindowsXPOrLater);
  EXPECT_EQ(dxIsWow64Process, dxQueryIsWow64Process());
  // Balances the initialize call above, since the calls are counted.
  dxCoreFinalize();
}

TEST(dxCoreWeekStart, LocaleNumberingIsMappedToSundayFirst) {
  // The locale counts from Monday as 0, the result from Sunday as 0, so valid days map to (day +
  // 1) % 7: 5 gives 6 and 6 gives 0. Values outside 0 to 6 fall back to 0; the formula alone would
  // turn 7 into 1.
  const std::pair<int, Word> cases[] = {{0, 1}, {1, 2}, {5, 6}, {6, 0}, {7, 0}, {-1, 0}};
  for (auto [locale, expected] : cases) EXPECT_EQ(dxLocaleDayToWeekStart(locale), expected) << locale;
  EXPECT_LE(dxReadLocaleWeekStart(), 6);
}

TEST(dxCoreWeekStart, OverrideTakesOnlyValidDaysAndClearingReadsTheLocaleAgain) {
  const Word locale = dxReadLocaleWeekStart();
  // Adding 3 modulo 7 stays in range and can never equal the locale's day; 5 gives 1, for example.
  const int other = (locale + 3) % 7;
  // The override outlives a test, so one left behind elsewhere would make the checks below
  // meaningless.
  ASSERT_FALSE(dxHasWeekStartOverride());
  EXPECT_EQ(dxGetEffectiveWeekStart(), locale);
  dxSetWeekStartOverride(other);
  EXPECT_TRUE(dxHasWeekStartOverride());
  EXPECT_EQ(dxGetEffectiveWeekStart(), other);
  // Invalid days are ignored: they neither replace nor clear the override already set.
  dxSetWeekStartOverride(7);
  dxSetWeekStartOverride(-1);
  EXPECT_EQ(dxGetEffectiveWeekStart(), other);
  dxClearWeekStartOverride();
  EXPECT_FALSE(dxHasWeekStartOverride());
  EXPECT_EQ(dxGetEffectiveWeekStart(), locale);
}

TEST(dxCoreCodePages, RoundTripsAndCounts) {
  const String chinese = L"岚泽家具";
  const AnsiString gbk = dxEncodeWideString(chinese, 936);
  EXPECT_EQ(gbk, AnsiString("\xE1\xB0\xD4\xF3\xBC\xD2\xBE\xDF"));
  EXPECT_EQ(dxDecodeAnsiString(gbk, 936), chinese);
  // When decoding, the count is in bytes, not characters: 4 bytes are two double-byte characters
  // under 936.
  EXPECT_EQ(dxDecodeAnsiString(gbk, 936, 4), L"岚泽");
  // A count beyond the data is cut to it instead of reading past the end.
  EXPECT_EQ(dxDecodeAnsiString(gbk, 936, 1000), chinese);
  // Zero means nothing at all, not "the whole string".
  EXPECT_EQ(dxDecodeAnsiString(gbk, 936, 0), L"");

  const AnsiString utf8 = dxEncodeWideString(chinese, CP_UTF8);
  EXPECT_EQ(utf8, UTF8Encode(chinese));
  EXPECT_EQ(dxDecodeAnsiString(utf8, CP_UTF8), chinese);
  // When encoding, the count is in wide characters, so 1 yields the complete UTF-8 sequence of the
  // first character.
  EXPECT_EQ(dxEncodeWideString(chinese, CP_UTF8, 1), UTF8Encode(L"岚"));
  EXPECT_EQ(dxEncodeWideString(chinese, CP_UTF8, 99), utf8);

  EXPECT_EQ(dxEncodeWideString(L"", 936), "");
  EXPECT_EQ(dxDecodeAnsiString("", CP_UTF8), L"");
  EXPECT_EQ(dxDecodeAnsiString("plain", 1252), L"plain");
}

TEST(dxCoreVariants, ArraysGiveTheirRawBytesAndOtherValuesTheirText) {
  // The lower bound is 1, hence the i + 1 below. The bytes must start at the first element
  // whatever the bound is.
  Variant bytes = VarArrayCreate({1, 4}, varByte);
  const int values[] = {0x41, 0x00, 0xFF, 0x7F};
  for (int i = 0; i < 4; ++i) VarArrayPut(bytes, Variant(static_cast<unsigned char>(values[i])), i + 1);
  // The length is passed explicitly because the second byte is zero and would end the literal
  // early.
  EXPECT_EQ(dxConvertVariantToAnsi(bytes), AnsiString("\x41\x00\xFF\x7F", 4));
  EXPECT_TRUE(dxVariantHoldsBytes(bytes));

  // Wider elements keep all their bytes.
  Variant words = VarArrayCreate({0, 1}, varWord);
  VarArrayPut(words, Variant(Word(0x1234)), 0);
  VarArrayPut(words, Variant(Word(0xABCD)), 1);
  // Bytes come out in memory order, low byte first: 0x1234 becomes 34 12.
  EXPECT_EQ(dxConvertVariantToAnsi(words), AnsiString("\x34\x12\xCD\xAB", 4));
  Variant ints = VarArrayCreate({0, 0}, varInteger);
  VarArrayPut(ints, Variant(0x01020304), 0);
  EXPECT_EQ(dxConvertVariantToAnsi(ints), AnsiString("\x04\x03\x02\x01", 4));

  // Elements of a Variant array must be byte values.
  EXPECT_EQ(dxConvertVariantToAnsi(VarArrayOf({Variant(65), Variant(66)})), "AB");
  // 256 is the first value that does not fit a byte; it throws instead of being cut to 0.
  EXPECT_THROW(dxConvertVariantToAnsi(VarArrayOf({Variant(256)})), EVariantError);
  // Bounds 0 to -1 describe an array without elements, which gives an empty string and no error.
  EXPECT_EQ(dxConvertVariantToAnsi(VarArrayCreate({0, -1}, varByte)), "");

  // A byte string gives its bytes as they are, also those that are no text in
  // the active code page (a lone lead byte under 936).
  const RawByteString raw("\x81\x00\xFF", 3);
  EXPECT_EQ(dxConvertVariantToAnsi(Variant(raw)), raw);
  // A value that is neither array nor string is converted to its text, so 42 becomes two
  // characters; Null becomes an empty string.
  EXPECT_EQ(dxConvertVariantToAnsi(Variant(42)), "42");
  EXPECT_EQ(dxConvertVariantToAnsi(Null()), "");
  EXPECT_EQ(dxConvertVariantToWide(Variant(String(L"岚泽"))), L"岚泽");
  EXPECT_EQ(dxConvertVariantToString(VarArrayOf({Variant(104), Variant(105)})), L"hi");
  // Strings count as holding bytes too. Numbers do not, and neither does a byte array with two
  // dimensions.
  EXPECT_TRUE(dxVariantHoldsBytes(Variant(String(L"x"))));
  EXPECT_FALSE(dxVariantHoldsBytes(Variant(1)));
  EXPECT_FALSE(dxVariantHoldsBytes(VarArrayCreate({0, 1, 0, 1}, varByte)));
}

TEST(dxCoreHelpers, ColoursCharactersSetsAndLocaleTexts) {
  // A colour keeps red in its lowest byte while RGBQUAD stores blue first, so the channels have to
  // be picked out one by one. The second argument goes to rgbReserved.
  const RGBQUAD q = dxMakeRGBQuadFromColor(0x00332211, 0x80);
  EXPECT_EQ(q.rgbRed, 0x11);
  EXPECT_EQ(q.rgbGreen, 0x22);
  EXPECT_EQ(q.rgbBlue, 0x33);
  EXPECT_EQ(q.rgbReserved, 0x80);
  // A high byte of 0xFF marks a system colour index, which must be resolved to the current colour
  // before it is split.
  const RGBQUAD sys = dxMakeRGBQuadFromColor(static_cast<int>(0xFF000000 | COLOR_WINDOW));
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(sys.rgbRed, GetRValue(window));
  EXPECT_EQ(sys.rgbBlue, GetBValue(window));

  EXPECT_TRUE(dxGetCharTypeFlags(L'A') & C1_UPPER);
  EXPECT_TRUE(dxGetCharTypeFlags(L'\t') & C1_CNTRL);
  EXPECT_FALSE(dxGetCharTypeFlags(L'岚') & C1_CNTRL);

  TSysCharSet set{'a', 200};
  EXPECT_TRUE(dxWideCharInSet(L'a', set));
  EXPECT_TRUE(dxWideCharInSet(wchar_t(200), set));
  // The set holds only 8-bit codes. 0x161 has the low byte of 'a', so a test that cut the
  // character to a byte would wrongly find it.
  EXPECT_FALSE(dxWideCharInSet(wchar_t(0x100 + 'a'), set));

  char buf[4] = {1, 2, 3, 4};
  char copy[4] = {};
  // The source comes first and the destination second, the reverse of memcpy.
  dxCopyBytes(buf, copy, 4);
  EXPECT_EQ(copy[3], 4);
  // Only three of four bytes are cleared; the last one shows that the count is respected.
  dxClearBytes(buf, 3);
  EXPECT_EQ(buf[0] + buf[1] + buf[2], 0);
  EXPECT_EQ(buf[3], 4);

  // An item the locale cannot supply gives the caller's fallback text.
  EXPECT_EQ(dxReadLocaleString(LOCALE_USER_DEFAULT, 0x7FFF, L"fallback"), L"fallback");
  const String week = dxReadLocaleString(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, L"x");
  // The terminating null that the system counts must not be part of the string. An assertion,
  // because week[0] is read next.
  ASSERT_EQ(week.size(), 1u);
  EXPECT_TRUE(week[0] >= L'0' && week[0] <= L'6');
}

TEST(dxCoreException, IsThePlatformsException) {
  try {
    // Caught by reference to the base class, so the object is not sliced and ClassName still
    // reports the derived type.
    throw EdxException(L"A control should contain only a single TdxBarManager");
  } catch (Exception& e) {
    EXPECT_STREQ(e.ClassName(), L"EdxException");
    EXPECT_EQ(e.Message, L"A control should contain only a single TdxBarManager");
  }
}
