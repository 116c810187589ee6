/*
 * Keeps the process-wide state of the bar library and offers the free helpers other code uses for
 * windows, links, fonts, sounds and messages. dxBarInitialize fills one state record and
 * dxBarFinalize empties it; the calls are counted, so nested ones do no work. In between, managers
 * join a list that installs the hooks when needed and removes them when the last manager leaves,
 * and item classes enter a registry that also makes them known to the component stream. Factories,
 * makers and hooks are function slots that start as nil and are assigned through the reference
 * their accessor returns.
 */
#include "bars/model/dxBarRoutines.h"

#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarScreenTip.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxControls.h"
#include "platform/core/SystemLibraries.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"

#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarSelection.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mmsystem.h>
#include <type_traits>
#include <span>
#include <utility>

IMPLEMENT_CLASS(TdxBarManagerList, TObject, nullptr)
IMPLEMENT_CLASS(TRegItemRecord, TObject, nullptr)
IMPLEMENT_CLASS(TdxBarItemList, TObject, nullptr)

namespace {

// Managers, ItemClasses and DesignController are owned here as raw pointers, and dxBarFinalize
// frees them in a fixed order. The last two are made on first request, so they may stay nil for a
// whole run.
struct TModuleState {
  // What InitProc held before BarInitProc took its place. BarInitProc calls it first, so the chain
  // stays whole.
  void (*PreviousInitProc)() = nullptr;
  TdxBarLayeredWindowApi LayeredWindowApi;
  TdxBarManagerList* Managers = nullptr;
  TdxBarItemList* ItemClasses = nullptr;
  TObject* DesignController = nullptr;
  // Nil outside the span between start-up and shutdown, which turns the tracking functions into
  // no-ops for controls that come early or die late.
  std::unique_ptr<std::vector<TObject*>> LiveControls;
  // Set at the start of the teardown and left set until the next dxBarInitialize, so that the
  // getters that make objects on demand make none while or after the others are freed.
  bool Finalizing = false;
  int RunCount = 0;
};

// A function-local static is built at the first call, so the record is ready however early another
// module's static initializer asks for it.
TModuleState& State() {
  static TModuleState state;
  return state;
}

struct TCursorEntry {
  short Id;
  const wchar_t* Name;
};

constexpr TCursorEntry kCursors[] = {{crdxBarDrag, L"DXBARDRAGCURSOR"},
                                     {crdxBarDragCopy, L"DXBARDRAGCOPYCURSOR"},
                                     {crdxBarDragNoDrop, L"DXBARDRAGNODROPCURSOR"},
                                     {crdxBarEditSizing, L"DXBAREDITSIZINGCURSOR"}};

// Binds the entries by name at run time instead of linking to them. An entry may be nil, so
// callers test it before use, as dxBarSetWindowAlpha does.
TdxBarLayeredWindowApi LookUpLayeredWindowApi() {
  TdxBarLayeredWindowApi api;
  // The function type is taken from the entry itself, so another entry needs just its field and
  // one more call below.
  auto lookUp = [](auto& AEntry, const char* AName) {
    AEntry = SystemLibraryFunction<std::remove_reference_t<decltype(AEntry)>>(L"user32.dll", AName);
  };
  lookUp(api.UpdateLayeredWindow, "UpdateLayeredWindow");
  lookUp(api.AnimateWindow, "AnimateWindow");
  lookUp(api.SetLayeredWindowAttributes, "SetLayeredWindowAttributes");
  return api;
}

// Initialising the application also stops a menu sound still playing.
void BarInitProc() {
  if (State().PreviousInitProc) State().PreviousInitProc();
  dxBarStopMenuSound();
}

}  // namespace

// Returns the slot by reference: a layer above stores its maker through this call, and the model
// needs no knowledge of the window classes. Callers must expect nil until that has happened.
TdxBarSideDockFactory& dxBarSideDockFactory() {
  static TdxBarSideDockFactory factory = nullptr;
  return factory;
}

TdxBarToolbarControlFactory& dxBarToolbarControlFactory() {
  static TdxBarToolbarControlFactory factory = nullptr;
  return factory;
}

TdxBarSubMenuControlFactory& dxBarSubMenuControlFactory() {
  static TdxBarSubMenuControlFactory factory = nullptr;
  return factory;
}

// An index out of range gives nil here, whereas TdxBarItemList::RegistrationAt raises an error for
// it.
TdxBarManager* TdxBarManagerList::ManagerAt(int AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FItems[AIndex] : nullptr;
}

// Covers a list that goes while managers are still in it: Remove drops the hooks and the hint
// window only with the last manager. The managers themselves are not freed here.
TdxBarManagerList::~TdxBarManagerList() {
  dxBarRemoveHooks();
  dxBarFreeHintWindow();
}

// A manager already in the list is ignored, so the joined notice runs once for each entry.
void TdxBarManagerList::Add(TdxBarManager* AManager) {
  if (std::find(FItems.begin(), FItems.end(), AManager) != FItems.end()) return;
  // Asks the hooks themselves, not whether the list is empty, so that hooks already in place are
  // not installed twice.
  if (!dxBarHooksInstalled()) dxBarInstallHooks();
  FItems.push_back(AManager);
  // Called after the manager is in the list, so that a handler which walks the list finds it
  // there.
  if (TdxBarManagerProc joined = dxBarManagerJoinedProc()) joined(AManager);
  // A manager at design time does not bring up the hint window; the first one that runs in the
  // application does.
  if (!AManager->Designing()) dxBarCreateHintWindow();
}

// An unknown manager is ignored, which keeps the joined and left notices in pairs.
void TdxBarManagerList::Remove(TdxBarManager* AManager) {
  const auto found = std::find(FItems.begin(), FItems.end(), AManager);
  if (found == FItems.end()) return;
  FItems.erase(found);
  if (FItems.empty()) {
    dxBarRemoveHooks();
    dxBarFreeHintWindow();
  }
  // Called last: the handler sees a list without the manager and, if it was the last one, the
  // hooks already gone.
  if (TdxBarManagerProc left = dxBarManagerLeftProc()) left(AManager);
}

TdxBarManager* TdxBarManagerList::CustomizingBarManager() const {
  for (TdxBarManager* manager : FItems)
    if (manager->IsRunTimeCustomizing()) return manager;
  return nullptr;
}

namespace {

// The form's window is the manager's owner window or one of the ancestors
// it reaches through child windows; a manager of an MDI child form is active
// only while that form is the main form's active MDI child.
bool ManagerActiveOn(TdxBarManager* AManager, HWND AFormWnd) {
  if (!dxBarIsManagerOwnerWindow(AManager, AFormWnd)) return false;
  TCustomForm* master = AManager->MasterForm();
  if (!master || master->FormStyle() != fsMDIChild) return true;
  TCustomForm* mainForm = Application ? Application->MainForm() : nullptr;
  return mainForm && mainForm->ActiveMDIChild() == master;
}

}  // namespace

// Goes round the list from the given manager and returns the first other one that is active on the
// same top-level form. The manager itself comes back when there is no such one or when it is not
// in the list.
TdxBarManager* TdxBarManagerList::NextActive(TdxBarManager* AManager, bool AGoForward) const {
  const auto found = std::find(FItems.begin(), FItems.end(), AManager);
  if (found == FItems.end()) return AManager;
  TCustomForm* form = AManager->TopLevelForm();
  // Without a window handle this stays nil; dxBarIsManagerOwnerWindow then refuses each candidate
  // and the search ends with the manager it started from.
  HWND formWnd = form && form->HandleAllocated() ? form->Handle() : nullptr;
  const int count = Count(), start = static_cast<int>(found - FItems.begin());
  for (int step = 1; step < count; ++step) {
    // Adding the count before the second remainder keeps the index from going negative. With three
    // managers, start 0 and going backward, step 1 gives -1 % 3 = -1, then (-1 + 3) % 3 = 2, the
    // last manager.
    TdxBarManager* candidate = FItems[((start + (AGoForward ? step : -step)) % count + count) % count];
    if (ManagerActiveOn(candidate, formWnd)) return candidate;
  }
  return AManager;
}

// Nil before dxBarInitialize and after dxBarFinalize, so callers test the result.
TdxBarManagerList* dxBarManagerList() { return State().Managers; }

const TdxBarLayeredWindowApi& dxBarLayeredWindowApi() { return State().LayeredWindowApi; }

TdxBarItemList::~TdxBarItemList() {
  while (!FItems.empty()) RemoveRegistrationAt(Count() - 1);
}

void TdxBarItemList::AddRegistration(TdxBarItemClass AItemClass, TdxBarItemControlClass AItemControlClass,
                                     bool AVisible) {
  // Held by the smart pointer until it is stored, so that an exception from RegisterClass does not
  // leak the record.
  TObjectPtr<TRegItemRecord> record(Make<TRegItemRecord>(AItemClass, AItemControlClass, AVisible));
  // A class the stream knows already (the bar module's own item classes,
  // another registration of it) stays known when this registration goes.
  if (AItemClass && GetClass(AItemClass->Name) != AItemClass) {
    RegisterClass(AItemClass);
    // Marks this record as the one that must undo the RegisterClass above. A further registration
    // of the same class finds it known and stays unmarked.
    record->FStreamsClass = true;
  }
  FItems.push_back(record.release());
}

// Takes out the first registration of the class and leaves later ones in place. A class that is
// not registered is ignored.
void TdxBarItemList::RemoveRegistration(TdxBarItemClass AItemClass) {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->FItemClass == AItemClass) return RemoveRegistrationAt(i);
}

void TdxBarItemList::RemoveRegistrationAt(int AIndex) {
  TRegItemRecord* record = RegistrationAt(AIndex);
  // Erased before the search below, so that the record cannot find itself as the other
  // registration of its class.
  FItems.erase(FItems.begin() + AIndex);
  if (record->FStreamsClass) {
    // The duty to unregister passes to another record of the same class if there is one. With a
    // class registered twice, removing the first record keeps it known to the stream, and removing
    // the second takes it out.
    const auto other = std::find_if(FItems.begin(), FItems.end(), [record](const TRegItemRecord* r) {
      return r->FItemClass == record->FItemClass;
    });
    if (other != FItems.end())
      (*other)->FStreamsClass = true;
    else
      UnRegisterClass(record->FItemClass);
  }
  // Freed last, because the search and UnRegisterClass still read its class.
  TObject::Free(record);
}

TRegItemRecord* TdxBarItemList::RegistrationAt(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) TList::Error(L"List index out of bounds (%d)", AIndex);
  return FItems[AIndex];
}

int TdxBarItemList::VisibleItemCount() const {
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const TRegItemRecord* r) { return r->FVisible; }));
}

// The index counts visible registrations only. For visible, hidden, visible and index 1, the first
// entry lowers the index to 0, the hidden one does not touch it because the && stops early, and
// the third is returned.
TdxBarItemClass TdxBarItemList::NthVisibleItemClass(int AIndex) const {
  if (AIndex < 0) return nullptr;
  for (const TRegItemRecord* r : FItems)
    if (r->FVisible && AIndex-- == 0) return r->FItemClass;
  return nullptr;
}

// With several registrations of one class the earliest decides, the same one RemoveRegistration
// would take out first.
TdxBarItemControlClass TdxBarItemList::ItemControlClassOf(TdxBarItemClass AItemClass) const {
  for (const TRegItemRecord* r : FItems)
    if (r->FItemClass == AItemClass) return r->FItemControlClass;
  return nullptr;
}

// Does not depend on dxBarInitialize, so item classes can be registered before start-up. Once the
// shutdown has begun it makes no new registry and may return nil.
TdxBarItemList* dxBarSharedItemClassRegistry() {
  TModuleState& s = State();
  if (!s.ItemClasses && !s.Finalizing) s.ItemClasses = Make<TdxBarItemList>();
  return s.ItemClasses;
}

void dxBarAddItemClassToRegistry(TdxBarItemClass AItemClass, TdxBarItemControlClass AItemControlClass,
                                 bool AVisible) {
  if (TdxBarItemList* list = dxBarSharedItemClassRegistry()) list->AddRegistration(AItemClass, AItemControlClass, AVisible);
}

void dxBarRemoveItemClassFromRegistry(TdxBarItemClass AItemClass) {
  // Reads the state directly, since the getter would make a registry just to remove something from
  // it.
  if (TdxBarItemList* list = State().ItemClasses) list->RemoveRegistration(AItemClass);
}

// Accepts a manager or the owner of one. If an owner has several managers, the one that joined the
// list first is returned.
TdxBarManager* dxBarManagerFromObject(TObject* AObject) {
  if (!AObject) return nullptr;
  if (auto* manager = dynamic_cast<TdxBarManager*>(AObject)) return manager;
  TdxBarManagerList* list = dxBarManagerList();
  if (!list) return nullptr;
  for (int i = 0; i < list->Count(); ++i)
    if (list->ManagerAt(i)->Owner() == AObject) return list->ManagerAt(i);
  return nullptr;
}

bool dxBarIsComparingWithAncestor(TComponent* AComponent) {
  const TComponentStateSet state = AComponent->ComponentState();
  return state.Contains(csLoading) && state.Contains(csAncestor) && !state.Contains(csReading);
}

TdxBarItemVisible dxBarVisibleFromBoolean(bool AValue) { return AValue ? ivAlways : ivNever; }

// Tries the levels in the order given and returns the first the set contains; 255 tells the caller
// that the set holds none of them.
int dxBarMostCompactViewLevel(TdxBarItemViewLevels ALevels) {
  for (TdxBarItemViewLevel level : {ivlControlOnly, ivlSmallIcon, ivlSmallIconWithText, ivlLargeIconWithText})
    if (ALevels.Contains(level)) return level;
  return 255;
}

// Returns the 1-based position of the character after the last single ampersand, or 0 if there is
// none. The position refers to the caption as it is left: stripped when markers are removed,
// unchanged otherwise.
int dxBarAccelCharIndex(String& ACaption, bool ARemoveMarkers) {
  int result = 0;
  String stripped;
  const size_t n = ACaption.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = ACaption[i];
    // An ampersand at the very end has no character to mark and is kept as ordinary text.
    if (c == L'&' && i + 1 < n) {
      if (ACaption[i + 1] == L'&') {
        stripped += L'&';
        // Steps over the second ampersand of a pair, so that it is not taken as a marker for the
        // next character: with markers removed, "A&&B" becomes "A&B" and the result is 0.
        ++i;
        continue;
      }
      // For "Sa&ve" the ampersand is at index 2. With markers removed, two characters are
      // collected so far and the result is 3, the v of "Save"; with markers kept it is 2 + 2 = 4,
      // the v of the unchanged text.
      result = ARemoveMarkers ? static_cast<int>(stripped.size()) + 1 : static_cast<int>(i) + 2;
      continue;
    }
    stripped += c;
  }
  if (ARemoveMarkers) ACaption = stripped;
  return result;
}

String dxBarRemoveAccelChars(const String& ACaption) { return cxStripAccelAmpersands(ACaption, false); }

Word dxBarShortCutFromKey(Word AKey, LPARAM AKeyData) {
  if (AKey == 0) return 0;
  // One read of the key state: each GetKeyState is a round trip to the window server under the
  // compatibility layer, and every key pressed asks this.
  const TShiftState shift = KeyDataToShiftState(AKeyData);
  // The modifiers are added above the key code, which must therefore stay below 0x2000, as virtual
  // key codes do. Ctrl with C gives 0x43 + 0x4000 = 0x4043.
  Word result = AKey;
  if (shift.Contains(ssShift)) result += 0x2000;
  if (shift.Contains(ssCtrl)) result += 0x4000;
  if (shift.Contains(ssAlt)) result += 0x8000;
  return result;
}

bool dxBarMenuSoundsOn = true;

void dxBarPlayMenuSound(int AEntry) {
  // Entry 2 has no name, and PlaySound takes a nil name as the order to stop the sound now
  // playing; dxBarStopMenuSound relies on it.
  static const wchar_t* const sounds[] = {L"MenuPopup", L"MenuCommand", nullptr};
  if (!dxBarMenuSoundsOn || AEntry < 0 || AEntry > 2) return;
  // The sound library is bound on the first menu sound, not at start; while
  // it is not loaded no sound plays that a stop could end.
  if (!sounds[AEntry] && !GetModuleHandleW(L"winmm.dll")) return;
  static const auto playSound = SystemLibraryFunction<decltype(&PlaySoundW)>(L"winmm.dll", "PlaySoundW");
  // SND_ASYNC returns at once so that the menu does not wait for the sound, and SND_NODEFAULT
  // keeps the system from playing its default sound when the alias has none.
  if (playSound) playSound(sounds[AEntry], nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT);
}

// Directions are 0 left, 1 up, 2 right and 3 down. A candidate must lie wholly beyond the source's
// edge on that side; the smallest gap between the edges wins, and equal gaps are settled by the
// angle between the centres. Returns its index, or -1 when none qualifies or the direction is out
// of range.
int dxBarPickNearestInDirection(const TRect& ASource, const std::vector<TRect>& ACandidates, int ADirection,
                                bool AAllowWrap) {
  if (ADirection < 0 || ADirection > 3) return -1;
  // Screen coordinates grow downward, so up is 270 degrees and down is 90.
  static const double directionAngles[] = {180, 270, 0, 90};
  // Edges and centres are reckoned wider than the rectangles' own integers: a width taken in
  // them overflows for a rectangle spanning more than half their range, and its centre then
  // lands at the far end, turning every angle.
  struct TSpan {
    long long Left, Top, Right, Bottom;
  };
  auto spanOf = [](const TRect& R) { return TSpan{R.Left, R.Top, R.Right, R.Bottom}; };
  auto pick = [&](const TSpan& S) {
    int best = -1;
    long long bestDistance = 0;
    double bestDeviation = 0;
    const long double sx = S.Left + (S.Right - S.Left) / 2.0L, sy = S.Top + (S.Bottom - S.Top) / 2.0L;
    for (size_t i = 0; i < ACandidates.size(); ++i) {
      const TSpan C = spanOf(ACandidates[i]);
      // A rectangle that touches the source has gap 0 and counts; one that overlaps its edge has a
      // negative gap and is passed over.
      const long long distance = ADirection == 0   ? S.Left - C.Right
                                 : ADirection == 1 ? S.Top - C.Bottom
                                 : ADirection == 2 ? C.Left - S.Right
                                                   : C.Top - S.Bottom;
      if (distance < 0) continue;
      const long double cx = C.Left + (C.Right - C.Left) / 2.0L, cy = C.Top + (C.Bottom - C.Top) / 2.0L;
      double angle = static_cast<double>(std::atan2(cy - sy, cx - sx) * 180.0L / 3.14159265358979323846L);
      // atan2 answers between -180 and 180 degrees; this brings the angle into the range of the
      // table above.
      if (angle < 0) angle += 360;
      const double d = angle - directionAngles[ADirection];
      // Takes the shorter way round the circle. Going right, a centre at 350 degrees gives d = 350
      // and a deviation of min(350, 10) = 10.
      const double deviation = d >= 0 ? std::min(std::fabs(d), std::fabs(d - 360)) : std::min(std::fabs(d), std::fabs(d + 360));
      // The comparisons are strict, so among full equals the candidate that comes first in the
      // list stays chosen.
      if (best < 0 || distance < bestDistance || (distance == bestDistance && deviation < bestDeviation)) {
        best = static_cast<int>(i);
        bestDistance = distance;
        bestDeviation = deviation;
      }
    }
    return best;
  };
  const TSpan source = spanOf(ASource);
  int result = pick(source);
  // Wrapping exists for left and right only; going up or down with nothing beyond gives -1 even
  // when it is allowed.
  if (result < 0 && AAllowWrap && (ADirection == 0 || ADirection == 2)) {
    const long long width = source.Right - source.Left;
    // Moves the source past the far end, keeping its width and height. Going left, it then ends at
    // 0x3FFFFFFF, so the smallest gap belongs to the candidate whose right edge lies furthest
    // right; going right it is the mirror image. A source that is itself among the candidates can
    // be the answer.
    const long long left = ADirection == 0 ? 0x3FFFFFFF - width : -0x3FFFFFFF;
    result = pick(TSpan{left, source.Top, left + width, source.Bottom});
  }
  return result;
}

void dxBarStopMenuSound() { dxBarPlayMenuSound(2); }

TBitmap* dxBarNewNotifyingBitmap(const TNotifyEvent& AHandler) {
  TBitmap* bitmap = Make<TBitmap>();
  bitmap->OnChange = AHandler;
  return bitmap;
}

namespace {

// Logical heights are negative character heights: "at least 11 pixels"
// means a height of -11 or below.
LONG AtLeastElevenPixels(LONG AHeight) { return AHeight > -11 ? -11 : AHeight; }

// The font takes a handle of its own made from the logical font.
void GiveFontHandle(TFont* ATarget, const LOGFONTW& AFont) {
  HFONT handle = GdiCreateFont(AFont);
  // Thrown before the target is touched, so the target keeps the font it had.
  if (!handle) throw EOutOfResources(L"Out of system resources");
  // The font takes the handle over and counts it as its own.
  GdiDisown(handle);
  ATarget->SetHandle(handle);
}

}  // namespace

// Starts from the system's small caption font. Unless that is wanted as it is, the height is
// brought to at least 11 pixels and the face replaced by AFont's, while weight and the other
// attributes stay the system's. The caller owns the handle and must expect nil when the metrics
// cannot be read.
HFONT dxBarCreateMenuFont(TFont* AFont, bool AAsSystem) {
  NONCLIENTMETRICSW metrics{};
  // The system call reads the structure's size from this field and fails if it is not set.
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  LOGFONTW font = metrics.lfSmCaptionFont;
  if (!AAsSystem) {
    font.lfHeight = AtLeastElevenPixels(font.lfHeight);
    if (AFont) {
      // Cut to one character less than the array holds, which leaves room for the closing zero.
      const String face = AFont->Name().substr(0, LF_FACESIZE - 1);
      // Clears the former name first; a shorter new name would otherwise be followed by the rest
      // of the old one.
      std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
      std::copy(face.begin(), face.end(), font.lfFaceName);
    }
  }
  return GdiCreateFont(font);
}

// Scaled, the target gets the attributes of AFont with the height of the system's icon title font,
// at least 11 pixels; if the system does not tell that height, AFont's own is kept. Unscaled it is
// a plain copy.
void dxBarAssignScaledFont(TFont* AFont, TFont* ATarget, bool AScaled) {
  if (!AFont || !ATarget) return;
  if (!AScaled) return dxBarCopyFont(AFont, ATarget);
  LOGFONTW font{};
  if (!GetObjectW(AFont->Handle(), sizeof(font), &font)) return;
  LOGFONTW iconTitle{};
  if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0))
    font.lfHeight = AtLeastElevenPixels(iconTitle.lfHeight);
  GiveFontHandle(ATarget, font);
}

bool dxBarModuleFinalizing() { return State().Finalizing; }

// These accessors pass nil through, so that callers can go from a link to its control or item
// without a test at each step.
TdxBarItemControlBase* dxBarLinkControlOrNil(TdxBarItemLink* ALink) { return ALink ? ALink->Control() : nullptr; }
TdxBarItemLink* dxBarControlLinkOrNil(TdxBarItemControlBase* AControl) { return AControl ? AControl->ItemLink() : nullptr; }
TdxBarItem* dxBarControlItemOrNil(TdxBarItemControlBase* AControl) { return AControl ? AControl->Item() : nullptr; }
TdxBarItem* dxBarLinkItemOrNil(TdxBarItemLink* ALink) { return ALink ? ALink->Item() : nullptr; }

void dxBarRepaintControlOrNil(TdxBarItemControlBase* AControl) {
  if (AControl) AControl->Repaint();
}

void dxBarManagerSignalModified(TdxBarManager* AManager) {
  if (AManager) AManager->SignalDesignerModified();
}

bool dxBarAnyPopupMenuVisible() {
  TdxBarManagerList* list = dxBarManagerList();
  for (int i = 0; list && i < list->Count(); ++i) {
    TdxBarManager* manager = list->ManagerAt(i);
    // A manager on its way out may have let go of part of its menus already, so they are not
    // looked at.
    if (manager->IsDestroying()) continue;
    for (int j = 0; j < manager->PopupMenuCount(); ++j) {
      TdxBarItemLinks* links = dxBarOwnedItemLinks(manager->PopupMenuAt(j));
      IdxBarControl* control = links ? links->BarControl() : nullptr;
      if (control && !control->IsDestroying() && control->IsWindowVisible()) return true;
    }
  }
  return false;
}

IdxBarLinksOwner* dxBarLinksOwnerIntfOf(TObject* AObject) { return dynamic_cast<IdxBarLinksOwner*>(AObject); }

TdxBarItemLinks* dxBarOwnedItemLinks(TObject* AObject) {
  IdxBarLinksOwner* owner = dxBarLinksOwnerIntfOf(AObject);
  return owner ? owner->GetItemLinks() : nullptr;
}

// Gives text to append to a hint, such as " (Ctrl+S)". A shortcut without a text gives an empty
// string instead of empty brackets.
String dxBarShortCutSuffix(Word AShortCut) {
  const String text = ShortCutToText(AShortCut);
  return text.empty() ? String() : L" (" + text + L")";
}

// The double-click messages belong here because the second press of a double click arrives as one
// of them in place of a button-down message. Button releases, moves and the wheel do not count.
bool dxBarIsMouseDownMessage(UINT AMessage) {
  switch (AMessage) {
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

namespace {

// Dispatches the waiting messages of the range to their windows instead of discarding them, so
// window procedures run inside this call and callers must be ready for that.
void FlushMessages(UINT AFirst, UINT ALast) {
  MSG msg;
  for (;;) {
    const BOOL got = PeekMessageW(&msg, nullptr, AFirst, ALast, PM_REMOVE);
    if (!got) return;
    if (msg.message == WM_QUIT) {
      // The quit was taken off the queue, so it is posted again for the main loop. Returning at
      // once matters: the next peek would fetch the same quit again and the loop would not end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

// PeekMessage hands out a pending quit whatever the filter.
void dxBarFlushMouseMessages() { FlushMessages(WM_MOUSEFIRST, WM_MOUSEHWHEEL); }

// WM_PAINT stays pending while a window has an area to update, and removing the message does not
// change that. The loop ends because the dispatched windows validate their area as they paint.
void dxBarFlushPaintMessages() { FlushMessages(WM_PAINT, WM_PAINT); }

// Removes the characters without dispatching them, so that a key already dealt with does not also
// arrive as typed text.
void dxBarDropPendingChars(HWND AWnd) {
  MSG msg;
  while (PeekMessageW(&msg, AWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
  }
}

// The id is zeroed only when the timer was really stopped, so a failed attempt keeps it for
// another try. An id of 0 means that no timer runs.
bool dxBarStopTimer(HWND AWnd, UINT_PTR& ATimerID) {
  if (ATimerID == 0) return false;
  const bool killed = KillTimer(AWnd, ATimerID) != FALSE;
  if (killed) ATimerID = 0;
  return killed;
}

// Position and size are masked out by the flags, so the zeros passed for them have no effect.
void dxBarSetWindowZPos(HWND AWnd, HWND AInsertAfter, bool AActivate, UINT AExtraFlags) {
  SetWindowPos(AWnd, AInsertAfter, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | (AActivate ? 0 : SWP_NOACTIVATE) | AExtraFlags);
}

int dxBarShowAppMessageBox(const String& AText, UINT AFlags) {
  return Application->MessageBox(AText, Application->Title(), AFlags);
}

namespace {

// The classes the component stream finds by name. The item classes are
// among them because the item-control classes that complete their
// registrations come with the bar windows' layer (dxBarControlsModules).
std::span<const TClass> StreamedClasses() {
  // Start-up and shutdown both walk this one table, so a class added here is registered and
  // unregistered alike.
  static const TClass classes[] = {
      TdxBarManager::StaticClass(),       TdxBar::StaticClass(),          TdxBarGroup::StaticClass(),
      TdxBarButton::StaticClass(),        TdxBarLargeButton::StaticClass(), TdxBarLabel::StaticClass(),
      TdxBarSeparator::StaticClass(),     TdxBarScreenTip::StaticClass(), TdxBarScreenTipBand::StaticClass(),
      TdxBarScreenTipRepository::StaticClass(),
      TdxBarScreenTipCollection::StaticClass(), TdxBarSubItem::StaticClass(), TdxBarContainerItem::StaticClass(),
      TdxBarListItem::StaticClass(),      TdxBarExtraPaneListItem::StaticClass(), TdxBarPopupMenu::StaticClass(),
      TdxBarApplicationMenu::StaticClass(), TdxBarApplicationMenuButtons::StaticClass(),
      TdxBarApplicationMenuButton::StaticClass(), TdxBarEdit::StaticClass(), TCustomdxBarCombo::StaticClass(),
      TdxBarCombo::StaticClass()};
  return classes;
}

void FreeDesignController() {
  TModuleState& s = State();
  if (!s.DesignController) return;
  IdxBarDesignController*& slot = dxBarDesignControllerSlot();
  // The slot is emptied before the object goes, so that it does not point at a freed controller,
  // and only if it still holds this one; a controller stored there by someone else stays.
  if (slot == dynamic_cast<IdxBarDesignController*>(s.DesignController)) slot = nullptr;
  FreeAndNil(s.DesignController);
}

}  // namespace

// The steps the bar windows' layer adds to the start-up (it follows this
// one): the navigation controller, the item classes against their controls;
// the customization layer's step registers its editors and design helpers.
void dxBarInitialize() {
  TModuleState& s = State();
  // Further calls are only counted. Each needs its own dxBarFinalize before the state is taken
  // down.
  if (s.RunCount++ > 0) return;
  s.Finalizing = false;
  for (TClass cls : StreamedClasses()) RegisterClass(cls);
  dxBarSystemMenuItemMaker() = &dxBarCreateSystemMenuSubItem;
  s.LayeredWindowApi = LookUpLayeredWindowApi();
  s.Managers = Make<TdxBarManagerList>();
  dxBarRefreshScreenDepth();
  dxBarCreateCheckerBrush();
  s.LiveControls = std::make_unique<std::vector<TObject*>>();
  // A cursor missing from the resources leaves its id to the default cursor.
  if (Screen)
    for (const TCursorEntry& entry : kCursors)
      Screen->SetCursors(entry.Id, cxLoadCursorFromResourceData(GetModuleHandleW(nullptr), entry.Name));
  // Only an executable puts its procedure into InitProc; within a library the slot is left alone.
  if (!IsLibrary()) {
    s.PreviousInitProc = InitProc;
    InitProc = &BarInitProc;
  }
}

void dxBarFinalize() {
  TModuleState& s = State();
  // A call without a matching dxBarInitialize is ignored, so the count cannot fall below zero.
  if (s.RunCount == 0 || --s.RunCount > 0) return;
  // Must come before anything is freed: a destructor below that asks for the item class registry
  // or the design controller then gets no new one.
  s.Finalizing = true;
  // Restored only while the slot still holds BarInitProc; a procedure installed on top of it since
  // then stays.
  if (InitProc == &BarInitProc) InitProc = s.PreviousInitProc;
  s.PreviousInitProc = nullptr;
  s.LiveControls.reset();
  // Freed before the streamed classes are unregistered at the end, so that its records first undo
  // the registrations they made themselves.
  FreeAndNil(s.ItemClasses);
  FreeDesignController();
  dxBarDeleteCheckerBrush();
  // The destructor of the list also removes the hooks and the hint window, which is why the hint
  // text is cleared only after it.
  FreeAndNil(s.Managers);
  dxBarClearHintText();
  if (Screen)
    for (const TCursorEntry& entry : kCursors) Screen->SetCursors(entry.Id, nullptr);
  s.LayeredWindowApi = {};
  if (dxBarSystemMenuItemMaker() == &dxBarCreateSystemMenuSubItem) dxBarSystemMenuItemMaker() = nullptr;
  for (TClass cls : StreamedClasses()) UnRegisterClass(cls);
}

// ---------------------------------------------------------------------------
// Process-wide objects made on first use or by other layers
// ---------------------------------------------------------------------------

void dxBarTrackLiveControl(TObject* AControl) {
  // Entering a control again changes nothing, so one dxBarUntrackLiveControl is enough to take it
  // out.
  std::vector<TObject*>* list = State().LiveControls.get();
  if (list && AControl && std::find(list->begin(), list->end(), AControl) == list->end()) list->push_back(AControl);
}

void dxBarUntrackLiveControl(TObject* AControl) {
  if (std::vector<TObject*>* list = State().LiveControls.get()) std::erase(*list, AControl);
}

// Compares addresses without touching the object, so it may be asked about a pointer whose control
// could already be destroyed.
bool dxBarIsLiveControl(TObject* AControl) {
  const std::vector<TObject*>* list = State().LiveControls.get();
  return list && AControl && std::find(list->begin(), list->end(), AControl) != list->end();
}

// Returns a copy, so that the caller can go through it while controls are being made or destroyed.
std::vector<TObject*> dxBarLiveControls() {
  const std::vector<TObject*>* list = State().LiveControls.get();
  return list ? *list : std::vector<TObject*>();
}

IdxBarNavigation* dxBarNavigationControllerInstance() { return dxBarNavigation(); }

TdxBarDesignControllerMaker& dxBarDesignControllerMaker() {
  static TdxBarDesignControllerMaker maker = nullptr;
  return maker;
}

// Made at the first request once a maker is set, and kept until dxBarFinalize. Returns nil without
// a maker, or when the shutdown began before one was made.
IdxBarDesignController* dxBarSharedDesignController() {
  TModuleState& s = State();
  if (!s.DesignController && !s.Finalizing && dxBarDesignControllerMaker()) {
    // Owned by the smart pointer until the type has been checked, so that an object of the wrong
    // kind is freed when the exception leaves.
    TObjectPtr<TObject> made(dxBarDesignControllerMaker()());
    if (made && !dynamic_cast<IdxBarDesignController*>(made.get()))
      throw EInvalidOperation(L"The design controller maker made no design controller");
    s.DesignController = made.release();
    if (s.DesignController) dxBarDesignControllerSlot() = dynamic_cast<IdxBarDesignController*>(s.DesignController);
  }
  return dynamic_cast<IdxBarDesignController*>(s.DesignController);
}

// ---------------------------------------------------------------------------
// Objects, interfaces and links
// ---------------------------------------------------------------------------

IdxBarAccessibilityHelper* dxBarAccessibilityIntfOf(TObject* AObject) {
  return dynamic_cast<IdxBarAccessibilityHelper*>(AObject);
}

void dxBarOwnerHelperDestroyed(IdxBarAccessibilityHelper*& AHelper) {
  // The caller's variable is emptied first, so that code run by the notice finds nil there and
  // does not use the helper again.
  if (IdxBarAccessibilityHelper* helper = std::exchange(AHelper, nullptr)) {
    // Held across the notice: the variable's reference may be the last one.
    TInterfacePtr<IdxBarAccessibilityHelper> hold(helper);
    // Gives up the variable's own reference. If it was the last, the count goes from 1 to 2 with
    // the hold and back to 1 here; the notice runs on a living object, which goes when the hold
    // ends.
    helper->_Release();
    helper->OwnerObjectDestroyed();
  }
}

void dxBarOwnerHelperDestroyed(TInterfacePtr<IdxBarAccessibilityHelper>& AHelper) {
  IdxBarAccessibilityHelper* helper = AHelper.get();
  if (!helper) return;
  // The other overload releases one reference of the variable it is given. This takes that
  // reference before the assignment below gives up the smart pointer's own.
  helper->_AddRef();
  AHelper = nullptr;
  dxBarOwnerHelperDestroyed(helper);
}

// The interface pointer is optional. When asked for, it is set to nil on failure too, so the
// caller is not left with an old value.
bool dxBarIsSelectableObject(TObject* AObject, IdxBarSelectableItem** AIntf) {
  IdxBarSelectableItem* item = dynamic_cast<IdxBarSelectableItem*>(AObject);
  if (AIntf) *AIntf = item;
  return item != nullptr;
}

bool dxBarIsSelectableOnly(TObject* AObject) { return dxBarIsSelectableObject(AObject); }

IdxBarSelectableItem* dxBarSelectableIntfOf(TObject* AObject) { return dynamic_cast<IdxBarSelectableItem*>(AObject); }

TPersistent* dxBarSelectableInstance(IdxBarSelectableItem* AItem) { return AItem ? AItem->SelectableInstance() : nullptr; }

void dxBarKeepSelectableOnly(TdxObjectList* AList) {
  if (!AList) return;
  // Goes from the end, because a deletion moves the later entries down and a forward pass would
  // skip one.
  for (int i = AList->Count() - 1; i >= 0; --i)
    if (!dxBarIsSelectableOnly(AList->Get(i))) AList->Delete(i);
}

TObject* dxBarObjectOfLink(TcxObjectLink* ALink) { return ALink ? ALink->Ref : nullptr; }

// The caller's pointer is already nil when the release runs.
void dxBarReleaseObjectLink(TcxObjectLink*& ALink) { cxReleaseObjectLink(std::exchange(ALink, nullptr)); }

void dxBarEnumNamesToArray(const TTypeInfo& AType, std::vector<String>& ANames) { ANames = AType.Names; }

void dxBarSetElementNamesToArray(const TTypeInfo& ASetType, std::vector<String>& ANames) {
  if (ASetType.CompType)
    dxBarEnumNamesToArray(*ASetType.CompType, ANames);
  else
    ANames.clear();
}

// ---------------------------------------------------------------------------
// Managers, forms and windows
// ---------------------------------------------------------------------------

namespace {

bool IsChildWindow(HWND AWnd) { return (GetWindowLongPtrW(AWnd, GWL_STYLE) & WS_CHILD) != 0; }

// The window's parent while it is a child window, else nil.
HWND ChildWindowParent(HWND AWnd) { return AWnd ? dxBarChildParent(AWnd) : nullptr; }

TWinControl* ManagerOwnerControl(TdxBarManager* AManager) {
  return AManager ? dynamic_cast<TWinControl*>(AManager->Owner()) : nullptr;
}

}  // namespace

TdxBarManager* dxBarManagerOfWindow(HWND AWnd) { return AWnd ? dxBarManagerFromObject(FindControl(AWnd)) : nullptr; }

TWinControl* dxBarWinControlOwner(TComponent* AComponent) {
  for (TComponent* c = AComponent; c; c = c->Owner())
    if (auto* control = dynamic_cast<TWinControl*>(c)) return control;
  return nullptr;
}

// Finds the nearest windowed owner, then climbs through its parent windows until a control owns a
// manager. The climb ends at the first window that is not a child, so a manager of another
// top-level form is not found. Nil when the first control has no window yet.
TdxBarManager* dxBarManagerForComponent(TComponent* AComponent) {
  TWinControl* control = dxBarWinControlOwner(AComponent);
  if (!control || !control->HandleAllocated()) return nullptr;
  while (control) {
    if (TdxBarManager* manager = dxBarManagerFromObject(control)) return manager;
    control = control->HandleAllocated() ? dxBarChildWindowControlParent(control->Handle()) : nullptr;
  }
  return nullptr;
}

// Starts at the parent, so the window's own control is not returned, and passes over windows that
// have no control. It does not leave the top-level window.
TWinControl* dxBarChildWindowControlParent(HWND AWnd) {
  for (HWND wnd = ChildWindowParent(AWnd); wnd; wnd = ChildWindowParent(wnd))
    if (TWinControl* control = FindControl(wnd)) return control;
  return nullptr;
}

// Starts at the window itself and climbs with GetParent, which leads from a popup window on to its
// owner; unlike dxBarChildWindowControlParent it can therefore cross into another top-level
// window.
TWinControl* dxBarFindPlatformControl(HWND AWnd) {
  for (HWND wnd = AWnd; wnd; wnd = GetParent(wnd))
    if (TWinControl* control = FindControl(wnd)) return control;
  return nullptr;
}

// Kind 2 gives the nearest form, kind 1 the nearest MDI child form, any other the outermost. For a
// toolbar in an MDI child form, kinds 1 and 2 give that form and kind 0 the main form. Kind 1
// without an MDI child on the way ends with the outermost form too.
TCustomForm* dxBarControlFormByKind(TControl* AControl, int AKind) {
  auto* control = dynamic_cast<TWinControl*>(AControl);
  if (!control || !control->HandleAllocated()) return nullptr;
  TCustomForm* result = nullptr;
  for (HWND wnd = control->Handle(); wnd; wnd = GetParent(wnd)) {
    auto* form = dynamic_cast<TCustomForm*>(FindControl(wnd));
    if (form) result = form;
    // Stops at the top-level window, since GetParent would go on to the window that owns it.
    if (!IsChildWindow(wnd)) break;
    if (form && (AKind == 2 || (AKind == 1 && cxIsMDIChildForm(form)))) break;
  }
  return result;
}

TCustomForm* dxBarComponentParentForm(TComponent* AComponent) {
  TWinControl* control = dxBarWinControlOwner(AComponent);
  return control ? dxBarControlFormByKind(control, 2) : nullptr;
}

TCustomForm* dxBarManagerFormByKind(TdxBarManager* AManager, int AKind) {
  return AManager ? dxBarControlFormByKind(dynamic_cast<TControl*>(AManager->Owner()), AKind) : nullptr;
}

bool dxBarIsManagerOwnerWindow(TdxBarManager* AManager, HWND AWnd) {
  TWinControl* owner = ManagerOwnerControl(AManager);
  if (!AWnd || !owner || !owner->HandleAllocated()) return false;
  for (HWND wnd = owner->Handle(); wnd; wnd = ChildWindowParent(wnd))
    if (wnd == AWnd) return true;
  return false;
}

TWinControl* dxBarWindowedControlOf(TControl* AControl) {
  if (!AControl) return nullptr;
  if (auto* control = dynamic_cast<TWinControl*>(AControl)) return control;
  return AControl->Parent();
}

// The window itself is compared separately, because IsChild is true only for windows below it, at
// any depth.
bool dxBarControlContainsWindow(TWinControl* AControl, HWND AWnd) {
  if (!AWnd || !AControl || !AControl->HandleAllocated()) return false;
  return AControl->Handle() == AWnd || IsChild(AControl->Handle(), AWnd);
}

bool dxBarControlContainsControl(TWinControl* AContainer, TControl* AControl) {
  TWinControl* windowed = dxBarWindowedControlOf(AControl);
  if (!AContainer || !windowed) return false;
  // The window tree decides when both have handles; otherwise the Parent chain does, so the
  // question can be answered before the windows exist. A control without a window of its own is
  // judged by its parent.
  if (AContainer->HandleAllocated() && windowed->HandleAllocated())
    return dxBarControlContainsWindow(AContainer, windowed->Handle());
  for (TWinControl* c = windowed; c; c = c->Parent())
    if (c == AContainer) return true;
  return false;
}

bool dxBarManagerOwnerContains(TdxBarManager* AManager, TControl* AControl) {
  return dxBarControlContainsControl(ManagerOwnerControl(AManager), AControl);
}

TCustomForm* dxBarActiveFormOrMDIChild() {
  const HWND active = GetActiveWindow();
  auto* form = active ? dynamic_cast<TCustomForm*>(FindControl(active)) : nullptr;
  // An active window that is disabled, as a form behind a modal dialog is, does not count.
  if (!form || !IsWindowEnabled(active)) return nullptr;
  if (form->FormStyle() == fsMDIForm)
    if (TCustomForm* child = form->ActiveMDIChild()) return child;
  return form;
}

void dxBarCancelActiveFormMode() {
  const HWND active = GetActiveWindow();
  if (auto* form = active ? dynamic_cast<TCustomForm*>(FindControl(active)) : nullptr) form->SendCancelMode(nullptr);
}

// SetActiveWindow wants a top-level window, so the climb first leaves the child windows.
void dxBarActivateTopWindow(HWND AWnd) {
  HWND wnd = AWnd;
  while (wnd && IsChildWindow(wnd)) wnd = GetParent(wnd);
  if (wnd) SetActiveWindow(wnd);
}

void dxBarSetWindowAlpha(HWND AWnd, Byte AAlpha) {
  const auto setAttributes = dxBarLayeredWindowApi().SetLayeredWindowAttributes;
  if (!setAttributes || !AWnd) return;
  const LONG_PTR exStyle = GetWindowLongPtrW(AWnd, GWL_EXSTYLE);
  // Below 255 the window needs the layered style before its alpha can be set. At 255 the style is
  // taken off again instead of being kept with full alpha.
  if (AAlpha < 255) {
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrW(AWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    setAttributes(AWnd, 0, AAlpha, LWA_ALPHA);
  } else if (exStyle & WS_EX_LAYERED) {
    SetWindowLongPtrW(AWnd, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    // A window that stops being layered must draw itself anew, frame and children included.
    RedrawWindow(AWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

// True when the focus is on the window or on a window above it, not when it is on one of its
// children.
bool dxBarWindowChainFocused(HWND AWnd) {
  const HWND focus = GetFocus();
  if (!focus) return false;
  for (HWND wnd = AWnd; wnd; wnd = ChildWindowParent(wnd))
    if (wnd == focus) return true;
  return false;
}

// A dock frozen by its manager's update has its visible style switched off
// meanwhile, and the system reads it and every window in it as hidden; the
// toolbars in it are shown all the same (they store their place, take keys
// and the mouse), so a frozen dock counts as shown.
bool dxBarWindowVisible(HWND AWnd) {
  if (!AWnd) return false;
  if (IsWindowVisible(AWnd)) return true;
  const TdxBarManagerList* managers = dxBarManagerList();
  if (!managers || !IsWindow(AWnd)) return false;
  // IsWindowVisible fails as soon as one ancestor is hidden, so each level is examined by itself:
  // its own style must show it, or a manager must know it as a frozen dock. One hidden window of
  // another kind makes the answer false.
  for (HWND wnd = AWnd; wnd; wnd = ChildWindowParent(wnd)) {
    if (GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE) continue;
    bool frozen = false;
    for (int i = 0; i < managers->Count() && !frozen; ++i) frozen = managers->ManagerAt(i)->IsDockWindowFrozen(wnd);
    if (!frozen) return false;
  }
  return true;
}

bool dxBarControlWindowVisible(TWinControl* AControl) {
  return AControl && AControl->HandleAllocated() && dxBarWindowVisible(AControl->Handle());
}

// Follows the chain of owners over any number of steps; a window does not count as its own owner.
bool dxBarIsWindowOwnedBy(HWND AWnd, HWND AOwner) {
  if (!AWnd || !AOwner) return false;
  for (HWND owner = GetWindow(AWnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
    if (owner == AOwner) return true;
  return false;
}

bool dxBarIsForeignProcessWindow(HWND AWnd) {
  if (!AWnd) return true;
  // Starts at 0, so a handle that is no longer a window matches no process and counts as foreign,
  // as nil does.
  DWORD process = 0;
  GetWindowThreadProcessId(AWnd, &process);
  return process != GetCurrentProcessId();
}

// Without ADestroy the handle is only forgotten, for a window that is destroyed elsewhere.
// Otherwise the variable is cleared after DestroyWindow, so messages handled during the
// destruction still find the handle.
void dxBarForgetWindowHandle(HWND& AWnd, bool ADestroy) {
  if (!AWnd) return;
  if (ADestroy) DestroyWindow(AWnd);
  AWnd = nullptr;
}

TRect dxBarWorkAreaAt(const TPoint& APoint) {
  TRect area;
  cxWorkAreaFromPoint(APoint, area);
  return area;
}

void dxBarEnsureMinWidth(int& AValue, int AMinimum) { AValue = std::max(AValue, AMinimum); }

// At 120 pixels per inch and a reference of 96, 16 becomes 20, 2 (2.5) becomes 2 and 6 (7.5)
// becomes 8. A reference of 0 returns the value unchanged, and without a screen object 96 is
// assumed.
int dxBarScaleToScreenDPI(int AValue, int AReference) {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  // Halves go to the even neighbour: the rounding mode of nearbyint.
  return AReference ? static_cast<int>(std::nearbyint(static_cast<double>(AValue) * ppi / AReference)) : AValue;
}

// ---------------------------------------------------------------------------
// Key tips, layout storage, mouse buttons, fonts
// ---------------------------------------------------------------------------

IdxBarAccessibilityHelper* dxBarFindKeyTipScope(IdxBarAccessibilityHelper* AHelper) {
  // Begins with the parent, so the helper itself is not the answer even if it is a scope. If none
  // of its ancestors is one, the topmost is returned.
  IdxBarAccessibilityHelper* scope = AHelper ? AHelper->KeyTipScopeParent() : nullptr;
  while (scope && !scope->IsKeyTipScope()) {
    IdxBarAccessibilityHelper* parent = scope->KeyTipScopeParent();
    if (!parent) break;
    scope = parent;
  }
  return scope;
}

void dxBarKeyTipsStepBack(IdxBarAccessibilityHelper* AContainer) {
  if (AContainer) AContainer->LeaveKeyTipScope();
}

TdxBarRootAccessibleHook& dxBarRootAccessibleHook() {
  static TdxBarRootAccessibleHook hook = nullptr;
  return hook;
}

IdxBarAccessibilityHelper* dxBarRootAccessibleForWindow(HWND AWnd) {
  // The hook is asked first; when it has nothing for the window, the helper of the main menu of
  // the window's manager is used. Each step may be missing, and the result is then nil.
  if (TdxBarRootAccessibleHook hook = dxBarRootAccessibleHook())
    if (IdxBarAccessibilityHelper* root = hook(AWnd)) return root;
  TdxBarManager* manager = dxBarManagerOfWindow(AWnd);
  TdxBar* mainMenu = manager ? manager->MainMenuBar() : nullptr;
  IdxBarControl* control = mainMenu ? mainMenu->Control() : nullptr;
  auto* owner = control ? dynamic_cast<IdxBarAccessibilityHelperOwner*>(control->BarControlObject()) : nullptr;
  return owner ? owner->AccessibilityHelper() : nullptr;
}

String dxBarSectionDelimiter(TdxBarStoringKind AKind) { return AKind == skReg ? L"\\" : L"."; }

bool dxBarMouseButtonDown(int AButton, int ASwappedButton) {
  // GetAsyncKeyState reports the physical buttons, so with swapped buttons the primary one has to
  // be read as the right button.
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? ASwappedButton : AButton;
  // The high bit means that the button is down now; the other bits are ignored.
  return (GetAsyncKeyState(button) & 0x8000) != 0;
}

bool dxBarPrimaryButtonDown() { return dxBarMouseButtonDown(VK_LBUTTON, VK_RBUTTON); }

bool dxBarSecondaryButtonDown() { return dxBarMouseButtonDown(VK_RBUTTON, VK_LBUTTON); }

// Copies through the logical font, so the target gets a handle of its own and does not depend on
// the life of the source. If the source cannot be read, the target stays as it was.
void dxBarCopyFont(TFont* AFont, TFont* ATarget) {
  if (!AFont || !ATarget) return;
  LOGFONTW font{};
  if (GetObjectW(AFont->Handle(), sizeof(font), &font)) GiveFontHandle(ATarget, font);
}
