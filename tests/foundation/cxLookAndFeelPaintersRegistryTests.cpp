#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "tests/foundation/cxLookAndFeelsTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {


class TFakePainter : public TcxCustomLookAndFeelPainter {
 public:
  TFakePainter() = default;
};
const TFakePainter PainterP, PainterQ;

// Counts its own destruction, so ownership of registry data shows.
class TCountedData : public TObject {
 public:
  explicit TCountedData(int& AFreed) : FFreed(AFreed) {}
  ~TCountedData() override { ++FFreed; }

 private:
  int& FFreed;
};

class TRecordingListener : public TObject, public IcxLookAndFeelPainterListener {
 public:
  TRecordingListener(std::vector<std::pair<int, TcxCustomLookAndFeelPainterClass>>& ALog, int AId)
      : FLog(ALog), FId(AId) {}
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }
  void HandlePainterRegistryChange(TcxCustomLookAndFeelPainterClass APainter) override {
    FLog.emplace_back(FId, APainter);
  }

 private:
  std::vector<std::pair<int, TcxCustomLookAndFeelPainterClass>>& FLog;
  int FId;
};

}  // namespace

TEST(cxExtendedStylePainters, NamesAreUniqueWhateverTheirCaseAndTheFirstRegistrationWins) {
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  int freed = 0;
  auto* d = Make<TCountedData>(freed);
  Owned<TCountedData> e(Make<TCountedData>(freed));
  EXPECT_TRUE(registry->Register(L"UserSkin", &PainterP, d));
  EXPECT_FALSE(registry->Register(L"USERSKIN", &PainterQ, e.get()));
  EXPECT_EQ(freed, 0) << "a refused registration leaves the data with its caller";
  EXPECT_EQ(registry->Count(), 1);

  TcxCustomLookAndFeelPainterClass found = nullptr;
  EXPECT_TRUE(registry->GetPainterByName(L"userskin", found));
  EXPECT_EQ(found, &PainterP);
  TObject* data = nullptr;
  EXPECT_TRUE(registry->GetPainterData(&PainterP, data));
  EXPECT_EQ(data, d);

  // Unknown names and painters: the name lookup leaves its out value, the
  // data lookup clears it.
  found = &PainterQ;
  EXPECT_FALSE(registry->GetPainterByName(L"Other", found));
  EXPECT_EQ(found, &PainterQ);
  data = e.get();
  EXPECT_FALSE(registry->GetPainterData(&PainterQ, data));
  EXPECT_EQ(data, nullptr);
  String name = L"x";
  EXPECT_FALSE(registry->GetNameByPainter(&PainterQ, name));
  EXPECT_EQ(name, L"");
}

TEST(cxExtendedStylePainters, EntriesStaySortedAndOnePainterAnswersItsFirstName) {
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  ASSERT_TRUE(registry->Register(L"Zeta", &PainterP, nullptr));
  ASSERT_TRUE(registry->Register(L"Mid", &PainterQ, nullptr));
  ASSERT_TRUE(registry->Register(L"Alpha", &PainterP, nullptr));
  EXPECT_EQ(registry->Names(0), L"Alpha");
  EXPECT_EQ(registry->Names(1), L"Mid");
  EXPECT_EQ(registry->Names(2), L"Zeta");
  String name;
  EXPECT_TRUE(registry->GetNameByPainter(&PainterP, name));
  EXPECT_EQ(name, L"Alpha");
}

TEST(cxExtendedStylePainters, DataIsFreedExactlyOnceOnUnregisterOrWithTheRegistry) {
  int freed = 0;
  {
    Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
    registry->Register(L"One", &PainterP, Make<TCountedData>(freed));
    registry->Register(L"Two", &PainterQ, Make<TCountedData>(freed));
    EXPECT_TRUE(registry->Unregister(L"ONE"));
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(registry->Unregister(L"One"));
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);
}

TEST(cxExtendedStylePainters, ListenersAreToldOnceEachFromTheLastAdded) {
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  std::vector<std::pair<int, TcxCustomLookAndFeelPainterClass>> log;
  Owned<TRecordingListener> first(Make<TRecordingListener>(log, 1)), second(Make<TRecordingListener>(log, 2));
  registry->AddListener(first.get());
  registry->AddListener(second.get());
  registry->AddListener(first.get());
  EXPECT_EQ(registry->Listeners()->Count(), 2);

  registry->Register(L"UserSkin", &PainterP, nullptr);
  using Entry = std::pair<int, TcxCustomLookAndFeelPainterClass>;
  EXPECT_EQ(log, (std::vector<Entry>{{2, &PainterP}, {1, &PainterP}}));

  log.clear();
  registry->Register(L"userskin", &PainterQ, nullptr);  // refused: nobody hears
  EXPECT_FALSE(registry->Unregister(L"Nothing"));
  EXPECT_TRUE(log.empty());

  registry->RemoveListener(second.get());
  registry->RemoveListener(second.get());
  EXPECT_TRUE(registry->Unregister(L"UserSkin"));
  EXPECT_EQ(log, (std::vector<Entry>{{1, &PainterP}}));
  registry->RemoveListener(first.get());
}

// A listener that fails to take the news is reported through the
// application's exception handling; the change stands and every other
// listener hears of it, a registration as well as a removal.
TEST(cxExtendedStylePainters, AListenerThatRaisesLeavesTheChangeMadeAndTheOthersTold) {
  struct TRaisingListener : TObject, IcxLookAndFeelPainterListener {
    int _AddRef() override { return -1; }
    int _Release() override { return -1; }
    void HandlePainterRegistryChange(TcxCustomLookAndFeelPainterClass) override {
      throw Exception(L"The listener failed");
    }
  };
  struct TFailures : TObject {
    std::vector<String> Messages;
    void Record(TObject*, Exception& E) { Messages.push_back(E.Message); }
  } failures;
  TScopedHook onException(Application->OnException, TExceptionEvent::Bind<&TFailures::Record>(&failures));
  std::vector<std::pair<int, TcxCustomLookAndFeelPainterClass>> log;
  Owned<TRecordingListener> first(Make<TRecordingListener>(log, 1)), last(Make<TRecordingListener>(log, 2));
  Owned<TRaisingListener> raising(Make<TRaisingListener>());
  // Made after the listeners, so it goes first.
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  registry->AddListener(first.get());
  registry->AddListener(raising.get());
  registry->AddListener(last.get());
  using Entry = std::pair<int, TcxCustomLookAndFeelPainterClass>;

  EXPECT_TRUE(registry->Register(L"UserSkin", &PainterP, nullptr));
  TcxCustomLookAndFeelPainterClass found = nullptr;
  EXPECT_TRUE(registry->GetPainterByName(L"UserSkin", found));
  EXPECT_EQ(log, (std::vector<Entry>{{2, &PainterP}, {1, &PainterP}}));
  EXPECT_EQ(failures.Messages, std::vector<String>{L"The listener failed"});

  log.clear();
  int freed = 0;
  EXPECT_TRUE(registry->Register(L"Other", &PainterQ, Make<TCountedData>(freed)));
  log.clear();
  EXPECT_TRUE(registry->Unregister(L"Other"));
  EXPECT_FALSE(registry->GetPainterByName(L"Other", found));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(log, (std::vector<Entry>{{2, &PainterQ}, {1, &PainterQ}}));
  EXPECT_EQ(failures.Messages.size(), 3u);
}

// The registry a deferred registration below registers into, and how often it ran.
TcxExtendedStylePainters* gDeferredTarget = nullptr;
int gDeferredRuns = 0;

void RegisterDeferredP() {
  ++gDeferredRuns;
  // Registering from inside the registry's own question is how it is used.
  EXPECT_TRUE(gDeferredTarget->Register(L"Deferred", &PainterP, nullptr));
}

// Whoever asks first, in whatever way, finds the deferred painter there, and
// the registration runs once; one taken back before anybody asked never runs.
TEST(cxExtendedStylePainters, ADeferredRegistrationRunsOnceAtTheFirstQuestion) {
  struct TCase {
    const char* question;
    std::function<void(TcxExtendedStylePainters*)> ask;
  };
  const TCase cases[] = {
      {"look-up by name", [](TcxExtendedStylePainters* r) {
         TcxCustomLookAndFeelPainterClass found = nullptr;
         EXPECT_TRUE(r->GetPainterByName(L"DEFERRED", found));
         EXPECT_EQ(found, &PainterP);
       }},
      {"name of a painter", [](TcxExtendedStylePainters* r) {
         String name;
         EXPECT_TRUE(r->GetNameByPainter(&PainterP, name));
         EXPECT_EQ(name, L"Deferred");
       }},
      {"data of a painter", [](TcxExtendedStylePainters* r) {
         TObject* data = nullptr;
         EXPECT_TRUE(r->GetPainterData(&PainterP, data));
       }},
      {"enumeration", [](TcxExtendedStylePainters* r) {
         ASSERT_EQ(r->Count(), 2);
         EXPECT_EQ(r->Names(0), L"Deferred");
       }},
      {"registration of the same name", [](TcxExtendedStylePainters* r) {
         EXPECT_FALSE(r->Register(L"deferred", &PainterQ, nullptr));
       }},
      {"removal", [](TcxExtendedStylePainters* r) {
         r->Unregister(L"Deferred");
         TcxCustomLookAndFeelPainterClass found = nullptr;
         EXPECT_FALSE(r->GetPainterByName(L"Deferred", found)) << "the removal took the deferred painter away";
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.question);
    Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
    registry->Register(L"Other", &PainterQ, nullptr);
    gDeferredTarget = registry.get();
    gDeferredRuns = 0;
    registry->AddDeferredRegistration(&RegisterDeferredP);
    registry->AddDeferredRegistration(&RegisterDeferredP);
    EXPECT_EQ(gDeferredRuns, 0) << "nothing runs before somebody asks";
    c.ask(registry.get());
    EXPECT_EQ(gDeferredRuns, 1);
    c.ask(registry.get());
    EXPECT_EQ(gDeferredRuns, 1);
    EXPECT_FALSE(registry->RemoveDeferredRegistration(&RegisterDeferredP)) << "it ran: nothing to take back";
  }

  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  gDeferredTarget = registry.get();
  gDeferredRuns = 0;
  registry->AddDeferredRegistration(&RegisterDeferredP);
  EXPECT_TRUE(registry->RemoveDeferredRegistration(&RegisterDeferredP));
  EXPECT_EQ(registry->Count(), 0);
  EXPECT_EQ(gDeferredRuns, 0);
  gDeferredTarget = nullptr;
}

int gDeferredFailingRuns = 0;

void RegisterDeferredFailing() {
  ++gDeferredFailingRuns;
  throw Exception(L"The skin cannot be read");
}

struct TDeferredRegistrationFailures : TObject {
  std::vector<String> Messages;
  void Record(TObject*, Exception& E) { Messages.push_back(E.Message); }
};

// A deferred registration that fails is reported once, through the
// application's exception handling, from the message loop after the question
// that set it off; that question and every later one are answered from the
// registry without its painter, nothing retries it, and the registrations
// given with it still run, before or after it.
TEST(cxExtendedStylePainters, AFailingDeferredRegistrationIsReportedOnceAndTheRegistryGoesOn) {
  const std::pair<const char*, std::vector<TcxExtendedStylePainters::TcxDeferredRegistration>> orders[] = {
      {"failing first", {&RegisterDeferredFailing, &RegisterDeferredP}},
      {"failing while the first registers", {&RegisterDeferredP, &RegisterDeferredFailing}},
  };
  for (const auto& [name, order] : orders) {
    SCOPED_TRACE(name);
    TDeferredRegistrationFailures failures;
    TScopedHook onException(Application->OnException,
                            TExceptionEvent::Bind<&TDeferredRegistrationFailures::Record>(&failures));
    Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
    gDeferredTarget = registry.get();
    gDeferredRuns = gDeferredFailingRuns = 0;
    for (auto registration : order) registry->AddDeferredRegistration(registration);
    for (int question = 0; question < 2; ++question) {
      TcxCustomLookAndFeelPainterClass found = nullptr;
      EXPECT_TRUE(registry->GetPainterByName(L"Deferred", found));
      EXPECT_EQ(found, &PainterP);
      EXPECT_EQ(registry->Count(), 1);
      EXPECT_EQ(gDeferredRuns, 1);
      EXPECT_EQ(gDeferredFailingRuns, 1);
      PumpQueuedMessages();
      EXPECT_EQ(failures.Messages, std::vector<String>{L"The skin cannot be read"});
    }
    EXPECT_TRUE(registry->Register(L"Later", &PainterQ, nullptr)) << "the registry takes new painters";
    gDeferredTarget = nullptr;
  }
}

void RegisterDeferredFailingToo() { throw Exception(L"The other skin cannot be read"); }

int LiveObjectLinks() {
  TcxObjectLinkController* controller = cxGetObjectLinkController();
  return controller ? controller->LinkCount() : 0;
}

// The application's handler may fail itself as it reports: every failure is
// still reported, each once, and no link to the registry is left behind.
TEST(cxExtendedStylePainters, EveryFailureIsReportedWhenTheReportItselfRaises) {
  struct TRaisingReport : TObject {
    std::vector<String> Messages;
    void Report(TObject*, Exception& E) {
      Messages.push_back(E.Message);
      throw Exception(L"The report failed");
    }
  } reports;
  TScopedHook onException(Application->OnException, TExceptionEvent::Bind<&TRaisingReport::Report>(&reports));
  const int links = LiveObjectLinks();
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  registry->AddDeferredRegistration(&RegisterDeferredFailing);
  registry->AddDeferredRegistration(&RegisterDeferredFailingToo);
  EXPECT_EQ(registry->Count(), 0);
  PumpQueuedMessages();
  EXPECT_EQ(reports.Messages, (std::vector<String>{L"The skin cannot be read", L"The other skin cannot be read"}));
  EXPECT_EQ(LiveObjectLinks(), links);
}

// A skin painter asks the registry for its data as it draws, so a deferred
// registration may fail inside a paint. Its report, a message box whose modal
// loop paints the windows under it, comes once the paint has returned, and
// once: the repaint from the report's loop asks the registry again without a
// second report or a second try.
TEST(cxExtendedStylePainters, AFailureFoundInsideAPaintIsReportedOnceAfterThePaint) {
  struct TPaintingForm : TObject {
    TForm* Form = nullptr;
    TcxExtendedStylePainters* Registry = nullptr;
    int Paints = 0;
    bool Painting = false;
    int ReportsInsideAPaint = 0;
    std::vector<String> Reports;
    void Paint(TObject*) {
      ++Paints;
      Painting = true;
      Registry->Count();
      Painting = false;
    }
    // What the message box's modal loop does for a window under it.
    void Report(TObject*, Exception& E) {
      Reports.push_back(E.Message);
      if (Painting) ++ReportsInsideAPaint;
      if (Paints > 4) return;
      InvalidateRect(Form->Handle(), nullptr, TRUE);
      UpdateWindow(Form->Handle());
    }
  } painting;
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(40, 40, 160, 120);
  form->Show();
  PumpQueuedMessages();
  painting.Form = form.get();
  painting.Registry = registry.get();
  form->OnPaint = TNotifyEvent::Bind<&TPaintingForm::Paint>(&painting);
  TScopedHook onException(Application->OnException, TExceptionEvent::Bind<&TPaintingForm::Report>(&painting));
  gDeferredFailingRuns = 0;
  registry->AddDeferredRegistration(&RegisterDeferredFailing);
  InvalidateRect(form->Handle(), nullptr, TRUE);
  UpdateWindow(form->Handle());
  EXPECT_EQ(painting.Paints, 1);
  EXPECT_TRUE(painting.Reports.empty()) << "reported before the paint returned";
  PumpQueuedMessages();
  EXPECT_EQ(painting.Reports, std::vector<String>{L"The skin cannot be read"});
  EXPECT_EQ(painting.ReportsInsideAPaint, 0);
  EXPECT_EQ(gDeferredFailingRuns, 1);
  EXPECT_EQ(painting.Paints, 2) << "the paint that asked, and the one from the report's loop";
  form->OnPaint = nullptr;
}

// What the process writes to the debug output while it lives: the system
// raises each line as an exception a debugger would take.
class TDebugOutput {
 public:
  TDebugOutput() : FHandler(AddVectoredExceptionHandler(1, &Catch)) { Lines().clear(); }
  ~TDebugOutput() { RemoveVectoredExceptionHandler(FHandler); }
  static std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> lines;
    return lines;
  }

 private:
  static LONG WINAPI Catch(EXCEPTION_POINTERS* AInfo) {
    constexpr DWORD kNarrow = 0x40010006, kWide = 0x4001000A;
    const EXCEPTION_RECORD* r = AInfo->ExceptionRecord;
    if (r->NumberParameters >= 2 && r->ExceptionCode == kWide) {
      Lines().emplace_back(reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1]));
    } else if (r->NumberParameters >= 2 && r->ExceptionCode == kNarrow) {
      std::wstring line;
      for (const char* c = reinterpret_cast<const char*>(r->ExceptionInformation[1]); *c; ++c)
        line += static_cast<wchar_t>(static_cast<unsigned char>(*c));
      Lines().push_back(line);
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }
  PVOID FHandler;
};

// A deferred registration that fails before the application object exists,
// or once it is gone, is not lost without a trace: its message goes to the
// debug output.
TEST(cxExtendedStylePainters, AFailingDeferredRegistrationWithNoApplicationGoesToTheDebugOutput) {
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  registry->AddDeferredRegistration(&RegisterDeferredFailing);
  std::vector<std::wstring> lines;
  {
    TDebugOutput output;
    TScopedHook noApplication(Application, static_cast<TApplication*>(nullptr));
    EXPECT_EQ(registry->Count(), 0);
    lines = TDebugOutput::Lines();
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& ALine) {
    return ALine.find(L"The skin cannot be read") != std::wstring::npos;
  })) << lines.size() << " line(s) written";
}

// A deferred skin builds on a base painter whose own registration was
// deferred after it: the skin's look-up of the base runs that registration
// first and finds the base, as it would in a registry made at once.
void RegisterDeferredBase() { EXPECT_TRUE(gDeferredTarget->Register(L"Base", &PainterQ, nullptr)); }

void RegisterDeferredOnBase() {
  ++gDeferredRuns;
  TcxCustomLookAndFeelPainterClass base = nullptr;
  EXPECT_TRUE(gDeferredTarget->GetPainterByName(L"Base", base));
  EXPECT_EQ(base, &PainterQ);
  if (base) {
    EXPECT_TRUE(gDeferredTarget->Register(L"Skin", &PainterP, nullptr));
  }
}

TEST(cxExtendedStylePainters, ADeferredRegistrationFindsWhatIsDeferredAfterIt) {
  Owned<TcxExtendedStylePainters> registry(Make<TcxExtendedStylePainters>());
  gDeferredTarget = registry.get();
  gDeferredRuns = 0;
  registry->AddDeferredRegistration(&RegisterDeferredOnBase);
  registry->AddDeferredRegistration(&RegisterDeferredBase);
  TcxCustomLookAndFeelPainterClass found = nullptr;
  EXPECT_TRUE(registry->GetPainterByName(L"Skin", found));
  EXPECT_EQ(found, &PainterP);
  EXPECT_EQ(registry->Count(), 2);
  EXPECT_EQ(gDeferredRuns, 1);
  gDeferredTarget = nullptr;
}

// ---------------------------------------------------------------------------
// Module resources
// ---------------------------------------------------------------------------

class cxPainterModuleResources : public ::testing::Test {
 protected:
  void SetUp() override { cxLookAndFeelPaintersRegistryInitialize(); }
  void TearDown() override { cxLookAndFeelPaintersRegistryFinalize(); }
};

TEST_F(cxPainterModuleResources, StartUpMakesTheRegistryGlyphSizeImagesAndPatterns) {
  EXPECT_NE(cxGetStylePainterRegistry(), nullptr);
  // The system check-box bitmap holds 4 x 3 glyphs.
  HBITMAP checks = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759));
  ASSERT_NE(checks, nullptr);
  BITMAP info{};
  GetObjectW(checks, sizeof(info), &info);
  DeleteObject(checks);
  EXPECT_EQ(cxCheckButtonGlyphSize, TSize(info.bmWidth / 4, info.bmHeight / 3));
  EXPECT_GT(cxCheckButtonGlyphSize.cx, 0);

  ASSERT_NE(cxIndicatorImages(), nullptr);
  EXPECT_EQ(cxIndicatorImages()->Count(), 6);
  EXPECT_EQ(cxIndicatorImages()->Width(), 8);
  EXPECT_EQ(cxIndicatorImages()->Height(), 9);
}

TEST_F(cxPainterModuleResources, IndicatorImagesAreInKindOrderWithWhiteTransparent) {
  ASSERT_NE(cxIndicatorImages(), nullptr);
  // (image, black pixel, pixel that is white in the glyph and so shows the
  // red background)
  struct Case {
    int Image;
    TPoint Ink, Clear;
  };
  const Case cases[] = {
      {0, {2, 1}, {0, 1}},  // arrow: the tip column
      {5, {0, 1}, {7, 1}},  // filter: the funnel's top row
  };
  for (const Case& c : cases) {
    Owned<TBitmap> target(Make<TBitmap>(8, 9));
    target->SetPixelFormat(pf32bit);
    target->Canvas()->Brush()->SetColor(clRed);
    target->Canvas()->FillRect(TRect(0, 0, 8, 9));
    cxIndicatorImages()->Draw(target->Canvas(), 0, 0, c.Image);
    EXPECT_EQ(target->Canvas()->GetPixel(c.Ink.X, c.Ink.Y), clBlack) << c.Image;
    EXPECT_EQ(target->Canvas()->GetPixel(c.Clear.X, c.Clear.Y), clRed) << c.Image;
  }
}

TEST_F(cxPainterModuleResources, ScrollBarPatternsCheckerTheSystemColours) {
  ASSERT_NE(cxScrollBarPatternBitmaps(0), nullptr);
  ASSERT_NE(cxScrollBarPatternBitmaps(1), nullptr);
  TCanvas* normal = cxScrollBarPatternBitmaps(0)->Canvas();
  TCanvas* pressed = cxScrollBarPatternBitmaps(1)->Canvas();
  EXPECT_EQ(cxScrollBarPatternBitmaps(0)->Width(), 8);
  EXPECT_EQ(cxScrollBarPatternBitmaps(0)->Height(), 8);
  EXPECT_EQ(normal->GetPixel(0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(normal->GetPixel(1, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(normal->GetPixel(7, 7), ColorToRGB(clBtnFace));
  EXPECT_EQ(pressed->GetPixel(0, 0), clBlack);
  EXPECT_EQ(pressed->GetPixel(0, 1), ColorToRGB(cl3DDkShadow));
}

// The images and patterns are made by the first painter that draws them; when
// the system has no GDI object to spare then, the painter draws nothing and
// raises nothing, and a later paint makes them.
TEST_F(cxPainterModuleResources, APainterOutOfResourcesDrawsNothingAndTriesAgainLater) {
  Owned<TBitmap> target(Make<TBitmap>(40, 20));
  target->SetPixelFormat(pf32bit);
  TcxCanvas canvas(target->Canvas());
  canvas.Canvas()->Handle();
  struct Case {
    const char* name;
    std::function<void()> free;
    std::function<void()> paint;
    std::function<bool()> made;
  } cases[] = {
      {"indicator", [] { cxFreeIndicatorImages(); },
       [&] { TcxStandardLookAndFeelPainter::Instance()->DrawIndicatorImage(&canvas, TRect(0, 0, 20, 20), ikArrow); },
       [] { return cxIndicatorImages() != nullptr; }},
      {"scroll-bar track", [] { cxFreeScrollBarPatternBitmaps(); },
       [&] {
         TcxStandardLookAndFeelPainter::Instance()->DrawScrollBarPart(&canvas, true, TRect(0, 0, 40, 20), sbpPageUp,
                                                                       cxbsNormal);
       },
       [] { return cxScrollBarPatternBitmaps(0) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.free();
    GdiAccounting::FailNextCreations(LONG_MAX);
    EXPECT_NO_THROW(c.paint());
    // The paint did ask for objects and was refused; it kept nothing half made.
    EXPECT_GT(GdiAccounting::InjectedFailures(), 0);
    EXPECT_FALSE(c.made());
    GdiAccounting::ResetFailures();
    c.paint();
    EXPECT_TRUE(c.made());
  }
}

TEST(cxPainterModule, ShutdownClearsEveryReferenceAndAPairOfCallsIsCounted) {
  fndtest::TLookAndFeelModulesDown down;
  ASSERT_TRUE(down.Down()) << "something besides the module list keeps the painter module running";
  cxLookAndFeelPaintersRegistryInitialize();
  cxLookAndFeelPaintersRegistryInitialize();
  cxLookAndFeelPaintersRegistryFinalize();
  EXPECT_NE(cxGetStylePainterRegistry(), nullptr);
  EXPECT_NE(cxIndicatorImages(), nullptr);
  cxLookAndFeelPaintersRegistryFinalize();
  EXPECT_EQ(cxGetStylePainterRegistry(), nullptr);
  EXPECT_EQ(cxIndicatorImages(), nullptr);
  EXPECT_EQ(cxScrollBarPatternBitmaps(0), nullptr);
  EXPECT_EQ(cxScrollBarPatternBitmaps(1), nullptr);
}
