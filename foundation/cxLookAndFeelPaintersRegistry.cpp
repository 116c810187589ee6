// The skin-painter registry and the painters' shared drawing resources.
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"

#include "foundation/cxClasses.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Messaging.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Failures of deferred registrations waiting for the thread's message loop.
// The registry is first asked as painters draw, inside a paint; the report, a
// message box whose modal loop paints the windows under it, must not run
// there. It is posted and runs when the messages are next dispatched.
struct TcxPendingRegistrationFailure {
  TcxObjectLink* Registry;  // the report's sender; null once it is freed
  std::exception_ptr Failure;
};
std::vector<TcxPendingRegistrationFailure> gPendingRegistrationFailures;
HWND gRegistrationFailureWindow = nullptr;
constexpr UINT kReportRegistrationFailures = WM_APP;

void ReportRegistrationFailures() {
  // Taken first: a report's modal loop dispatches messages, and a failure
  // found meanwhile is posted anew.
  if (HWND wnd = std::exchange(gRegistrationFailureWindow, nullptr)) DeallocateHWnd(wnd);
  const std::vector<TcxPendingRegistrationFailure> failures = std::exchange(gPendingRegistrationFailures, {});
  for (const TcxPendingRegistrationFailure& pending : failures) {
    try {
      std::rethrow_exception(pending.Failure);
    } catch (...) {
      ApplicationHandleException(pending.Registry ? pending.Registry->Ref : nullptr);
    }
    cxReleaseObjectLink(pending.Registry);
  }
}

// Called inside the handler of a registration's failure.
void PostRegistrationFailureReport(TObject* ARegistry) {
  // Without an application there is no message box either: the failure goes
  // to the debug output at once.
  if (!Application) {
    ApplicationHandleException(ARegistry);
    return;
  }
  gPendingRegistrationFailures.push_back({cxCreateObjectLink(ARegistry), std::current_exception()});
  if (gRegistrationFailureWindow) return;  // posted already
  try {
    gRegistrationFailureWindow = AllocateMessageHWnd([](TMessage& Message) {
      if (Message.Msg == kReportRegistrationFailures)
        ReportRegistrationFailures();
      else
        Message.Result = DefWindowProcW(gRegistrationFailureWindow, Message.Msg, Message.WParam, Message.LParam);
    });
  } catch (...) {
  }
  // Nowhere to post to: reported now rather than never.
  if (!gRegistrationFailureWindow || !PostMessageW(gRegistrationFailureWindow, kReportRegistrationFailures, 0, 0))
    ReportRegistrationFailures();
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxExtendedStylePainterInfo
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxExtendedStylePainterInfo, TObject, nullptr)

TcxExtendedStylePainterInfo::TcxExtendedStylePainterInfo(const String& AName,
                                                         TcxCustomLookAndFeelPainterClass APainter,
                                                         TObject* AData)
    : FData(AData), FName(AName), FPainter(APainter) {}

TcxExtendedStylePainterInfo::~TcxExtendedStylePainterInfo() { FreeAndNil(FData); }

// ---------------------------------------------------------------------------
// TcxExtendedStylePainters
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxExtendedStylePainters, TcxObjectList, (ConstructPlain<TcxExtendedStylePainters>))

TcxExtendedStylePainters::TcxExtendedStylePainters()
    : TcxObjectList(true), FListeners(Make<TInterfaceList>()) {
  FListeners->_AddRef();
}

TcxExtendedStylePainters::~TcxExtendedStylePainters() {
  cxClearObjectLinks(this);  // a failure report waiting to be made names no freed sender
  TInterfaceList* listeners = FListeners;
  FListeners = nullptr;
  listeners->_Release();
  Clear();  // the entries and their data
}

void TcxExtendedStylePainters::AddDeferredRegistration(TcxDeferredRegistration ARegistration) {
  // Given twice before anybody asked, it still runs once.
  if (ARegistration && std::find(FDeferred.begin(), FDeferred.end(), ARegistration) == FDeferred.end())
    FDeferred.push_back(ARegistration);
}

bool TcxExtendedStylePainters::RemoveDeferredRegistration(TcxDeferredRegistration ARegistration) {
  const auto found = std::find(FDeferred.begin(), FDeferred.end(), ARegistration);
  if (found == FDeferred.end()) return false;
  FDeferred.erase(found);
  return true;
}

void TcxExtendedStylePainters::RunDeferredRegistrationsNow() const {
  // One at a time, in the order given. A registration's own questions (the
  // look-up of the base painter a skin builds on, its registration) run the
  // ones given after it first, so that it, too, sees the registry as if made
  // at once; each is taken off before it runs, so none re-enters itself, and
  // each failure is caught where it happens, so one failing inside another
  // does not fail the other.
  while (!FDeferred.empty()) {
    // Taken off before it runs: one that fails is not retried, which would
    // fail again at every question, every paint.
    const TcxDeferredRegistration registration = FDeferred.front();
    FDeferred.erase(FDeferred.begin());
    try {
      registration();
    } catch (...) {
      // Reported once, from the message loop after the question (which may
      // come inside a paint). A question answers by its result alone: the one
      // that set the registration off is answered from the registry as it
      // stands, without that painter, as every later one is, and the
      // registrations after it still run.
      PostRegistrationFailureReport(const_cast<TcxExtendedStylePainters*>(this));
    }
  }
}

int TcxExtendedStylePainters::Count() const {
  RunDeferredRegistrations();
  return TcxObjectList::Count();
}

int TcxExtendedStylePainters::IndexOfName(const String& AName) const {
  // Names are matched with A-Z folded only, so a skin name in another script
  // keeps its exact spelling.
  for (int i = 0; i < Count(); ++i)
    if (SameText(Names(i), AName)) return i;
  return -1;
}

bool TcxExtendedStylePainters::GetPainterByName(const String& AName,
                                                TcxCustomLookAndFeelPainterClass& Painter) const {
  const int index = IndexOfName(AName);
  if (index < 0) return false;
  Painter = Painters(index);
  return true;
}

bool TcxExtendedStylePainters::GetNameByPainter(TcxCustomLookAndFeelPainterClass APainter,
                                                String& AName) const {
  AName.clear();
  for (int i = 0; i < Count(); ++i)
    if (Painters(i) == APainter) {
      AName = Names(i);
      return true;
    }
  return false;
}

bool TcxExtendedStylePainters::GetPainterData(TcxCustomLookAndFeelPainterClass APainter,
                                              TObject*& Data) const {
  Data = nullptr;
  for (int i = 0; i < Count(); ++i)
    if (Painters(i) == APainter) {
      Data = PainterInfo(i)->Data();
      return true;
    }
  return false;
}

void TcxExtendedStylePainters::SortByName() {
  Sort([](void* A, void* B) {
    return AnsiCompareStr(static_cast<TcxExtendedStylePainterInfo*>(A)->Name(),
                          static_cast<TcxExtendedStylePainterInfo*>(B)->Name());
  });
}

bool TcxExtendedStylePainters::Register(const String& AName,
                                        TcxCustomLookAndFeelPainterClass APainter,
                                        TObject* AData) {
  if (IndexOfName(AName) >= 0) return false;
  auto* info = Make<TcxExtendedStylePainterInfo>(AName, APainter, AData);
  try {
    Add(info);
  } catch (...) {
    // The caller keeps its data when the entry could not be kept.
    info->FData = nullptr;
    TObject::Free(info);
    throw;
  }
  SortByName();
  NotifyListeners(APainter);
  return true;
}

bool TcxExtendedStylePainters::Unregister(const String& AName) {
  const int index = IndexOfName(AName);
  if (index < 0) return false;
  TcxExtendedStylePainterInfo* info = PainterInfo(index);
  Delete(index);
  TObjectPtr<TcxExtendedStylePainterInfo> freed(info);
  NotifyListeners(info->Painter());
  return true;
}

void TcxExtendedStylePainters::NotifyListeners(TcxCustomLookAndFeelPainterClass APainter) {
  if (!FListeners) return;
  // Last to first, each listener there when the change came told once. A
  // listener's handler (a look-and-feel telling its controls) may free
  // listeners, which shifts the list, and even the registry: the listeners
  // are taken first, and each is told while it is still listening. The change
  // is made whatever a listener does with it: one that raises is reported
  // through the application's exception handling and the others are still told.
  std::vector<IInterface*> listeners;
  for (int i = FListeners->Count() - 1; i >= 0; --i) listeners.push_back(FListeners->Get(i));
  // Compared as stored: the list's own look-up asks the object for its
  // identity, and one that went meanwhile is gone.
  const auto listening = [this](IInterface* AItem) {
    for (int i = 0; FListeners && i < FListeners->Count(); ++i)
      if (FListeners->Get(i) == AItem) return true;
    return false;
  };
  TObjectWatch alive(this);
  for (IInterface* item : listeners) {
    if (!alive) return;
    if (!listening(item)) continue;
    try {
      if (auto* listener = dynamic_cast<IcxLookAndFeelPainterListener*>(item))
        listener->HandlePainterRegistryChange(APainter);
    } catch (...) {
      ApplicationHandleException(alive ? this : nullptr);
    }
  }
}

void TcxExtendedStylePainters::AddListener(IcxLookAndFeelPainterListener* AListener) {
  if (!AListener || !FListeners) return;
  if (FListeners->IndexOf(AListener) < 0) FListeners->Add(AListener);
}

void TcxExtendedStylePainters::RemoveListener(IcxLookAndFeelPainterListener* AListener) {
  if (!AListener || !FListeners) return;
  FListeners->Remove(AListener);
}

// ---------------------------------------------------------------------------
// Module resources
// ---------------------------------------------------------------------------

namespace {

int gCxLookAndFeelPaintersRegistryUsers = 0;
TcxExtendedStylePainters* gRegistry = nullptr;

HINSTANCE ResourceModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&cxGetStylePainterRegistry), &module);
  return module;
}

}  // namespace

TcxExtendedStylePainters* cxGetStylePainterRegistry() { return gRegistry; }

void cxMeasureCheckButtonGlyph() {
  constexpr int OBM_CHECKBOXES_ID = 32759;
  HBITMAP bitmap = GdiLoadBitmap(nullptr, MAKEINTRESOURCEW(OBM_CHECKBOXES_ID));
  BITMAP info{};
  if (bitmap && GetObjectW(bitmap, sizeof(info), &info) == sizeof(info))
    cxCheckButtonGlyphSize = TSize(info.bmWidth / 4, info.bmHeight / 3);
  GdiDeleteObject(bitmap);
}

namespace {
TCustomImageList* gIndicatorImages = nullptr;
TBitmap* gScrollBarPatternBitmaps[2] = {nullptr, nullptr};

void PaintScrollBarPatterns() {
  const TColor colors[2][2] = {{clBtnFace, clBtnHighlight}, {clBlack, cl3DDkShadow}};
  for (int i = 0; i < 2; ++i) {
    TCanvas* canvas = gScrollBarPatternBitmaps[i]->Canvas();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        canvas->SetPixel(x, y, ColorToRGB(colors[i][(x % 2 == y % 2) ? 0 : 1]));
  }
}
}  // namespace

// Both are made on first use, which is a painter's: a painter never raises, so
// a resource that cannot be had now (out of GDI objects, say) gives nothing to
// draw, and the next use tries again.
TCustomImageList* cxIndicatorImages() {
  if (!gIndicatorImages && gCxLookAndFeelPaintersRegistryUsers > 0) {
    try {
      cxLoadIndicatorImages();
    } catch (const Exception&) {
      cxFreeIndicatorImages();
    }
  }
  return gIndicatorImages;
}

TBitmap* cxScrollBarPatternBitmaps(int AIndex) {
  if (AIndex < 0 || AIndex > 1) return nullptr;
  if (!gScrollBarPatternBitmaps[AIndex] && gCxLookAndFeelPaintersRegistryUsers > 0) {
    try {
      cxBuildScrollBarPatternBitmaps();
    } catch (const Exception&) {
      cxFreeScrollBarPatternBitmaps();
    }
  }
  return gScrollBarPatternBitmaps[AIndex];
}

void cxLoadIndicatorImages() {
  static const Char* const names[] = {L"CX_ARROWBITMAP",      L"CX_EDITBITMAP",
                                      L"CX_INSERTBITMAP",     L"CX_MULTIDOTBITMAP",
                                      L"CX_MULTIARROWBITMAP", L"CX_FILTERBITMAP"};
  cxFreeIndicatorImages();
  const HINSTANCE module = ResourceModule();
  TBitmap* bitmap = Make<TBitmap>();
  TImageList* images = nullptr;
  try {
    for (const Char* name : names) {
      bitmap->LoadFromResourceName(module, name);
      if (!images) images = Make<TImageList>(nullptr, bitmap->Width(), bitmap->Height());
      images->AddMasked(bitmap, TColor(0xFFFFFF));
    }
  } catch (...) {
    TObject::Free(bitmap);
    TObject::Free(images);
    throw;
  }
  TObject::Free(bitmap);
  gIndicatorImages = images;
}

void cxFreeIndicatorImages() {
  TCustomImageList* images = gIndicatorImages;
  gIndicatorImages = nullptr;
  TObject::Free(images);
}

void cxBuildScrollBarPatternBitmaps() {
  for (TBitmap*& bitmap : gScrollBarPatternBitmaps)
    if (!bitmap) bitmap = Make<TBitmap>(8, 8);
  PaintScrollBarPatterns();
}

void cxRefreshScrollBarPatternBitmaps() {
  if (gScrollBarPatternBitmaps[0] && gScrollBarPatternBitmaps[1]) PaintScrollBarPatterns();
}

void cxFreeScrollBarPatternBitmaps() {
  for (TBitmap*& bitmap : gScrollBarPatternBitmaps) {
    TBitmap* b = bitmap;
    bitmap = nullptr;
    TObject::Free(b);
  }
}

void cxLookAndFeelPaintersRegistryInitialize() {
  if (gCxLookAndFeelPaintersRegistryUsers++ > 0) return;
  gRegistry = Make<TcxExtendedStylePainters>();
  cxMeasureCheckButtonGlyph();
}

void cxLookAndFeelPaintersRegistryFinalize() {
  if (gCxLookAndFeelPaintersRegistryUsers == 0 || --gCxLookAndFeelPaintersRegistryUsers > 0) return;
  // A report still waiting for the message loop is made now: the loop may not run again.
  ReportRegistrationFailures();
  cxFreeScrollBarPatternBitmaps();
  cxFreeIndicatorImages();
  TcxExtendedStylePainters* registry = gRegistry;
  gRegistry = nullptr;
  TObject::Free(registry);
}
