#include "bars/model/dxBarHints.h"

#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"

#include "platform/gui/Forms.h"

namespace {

struct THintState {
  IdxBarHintWindow* BarHintWindow = nullptr;
  TdxBarHintTimers Timers;
  TdxBarManager* HintManager = nullptr;
  TObject* FHintObject = nullptr;   // the object that asked for the hint
  bool HintActive = false;          // the last request was a show request
  String HintText;
  bool HintShown = false;           // the current request has put a hint on screen
  unsigned Request = 0;             // counts the requests that changed what is asked for
};

THintState& State() {
  static THintState state;
  return state;
}

void CALLBACK HintTimerProc(HWND, UINT, UINT_PTR AID, DWORD) {
  GuardCallback([AID] { dxBarHintTimerFired(AID); });
}

void StopHintTimer() {
  TdxBarHintTimers& t = State().Timers;
  dxBarStopTimer(nullptr, t.HintTimer);
  t.HintTimer = 0;
}

void StopHiddenHintTimer() {
  TdxBarHintTimers& t = State().Timers;
  if (t.HiddenHintTimer) t.QuickReshow = false;
  dxBarStopTimer(nullptr, t.HiddenHintTimer);
  t.HiddenHintTimer = 0;
}

// A running timer is given its new time in place (one round trip to the window server, where
// stopping it and making another takes two: the mouse moving from button to button restarts
// the wait for the hint each time).
void StartHintTimer(UINT AInterval, bool AHides) {
  TdxBarHintTimers& t = State().Timers;
  t.HintTimer = SetTimer(nullptr, t.HintTimer, AInterval, &HintTimerProc);
  t.HintTimerInterval = AInterval;
  t.HintTimerHides = AHides;
}

bool HintVisible() { return State().BarHintWindow && State().BarHintWindow->IsVisible(); }

bool ManagerUsable(TdxBarManager* AManager) {
  TdxBarManagerList* list = dxBarManagerList();
  if (!AManager || !list || AManager->IsDestroying()) return false;
  for (int i = 0; i < list->Count(); ++i)
    if (list->ManagerAt(i) == AManager) return true;
  return false;
}

void ShowHintNow(TdxBarManager* AManager) {
  THintState& s = State();
  String text, shortCut;
  bool show = false;
  if (!s.HintText.empty()) {
    text = s.HintText;
    show = true;
  } else if (auto* source = dynamic_cast<IdxBarHintSource*>(s.FHintObject)) {
    // The source asks its item's action (OnHint), whose handler may free the form, the
    // manager and the source with it, or the source's toolbar: no hint is shown then.
    // It may also take the hint back (hints switched off, the hint hidden, the pointer
    // gone elsewhere in a loop it runs): the newer request has decided then.
    TObjectWatch managerAlive(AManager);
    const unsigned request = s.Request;
    bool has = false;
    if (!CallUserCode({AManager, s.FHintObject}, [&] { has = source->GetHintInfo(text, shortCut); })) {
      if (managerAlive) AManager->HideHint();
      return;
    }
    if (s.Request != request) return;
    if (has && (source->IsHintEnabled() || AManager->ShowHintForDisabledItems())) {
      if (!AManager->ShowShortCutInHint() && !(Application && Application->HintShortCuts())) shortCut.clear();
      show = true;
    }
  }
  if (show && s.BarHintWindow && s.BarHintWindow->ActivateHintEx(AManager, text, shortCut)) {
    s.HintShown = true;
    s.HintManager = AManager;
    StartHintTimer(dxBarHideHintTime(s.BarHintWindow), true);
    return;
  }
  AManager->HideHint();
}

// The manager's selected item control asks for its hint only while its bar
// is not active: in an active bar (a menu, keyboard mode) the selection is
// the keyboard's, not the resting mouse's.
bool SelectionWantsHint(TdxBarManager* AManager) {
  TdxBarItemControlBase* selected = AManager->SelectedItem();
  if (!selected) return false;
  IdxBarControl* bar = selected->ItemLink() ? selected->ItemLink()->BarControl() : nullptr;
  return !bar || !bar->IsActive();
}

// AFollows: a hint was on screen just before this request (the screen tip that
// a show request takes away first): the request follows it as if it still showed.
void HintRequest(TdxBarManager* AManager, bool AShow, const String& AText, TObject* AObject, bool AFollows = false) {
  THintState& s = State();
  AFollows = AFollows || HintVisible();
  if (!AShow && !s.HintActive) return;
  ++s.Request;
  s.HintActive = AShow;
  s.HintText = AText;
  s.HintShown = false;
  const bool something = AShow && (SelectionWantsHint(AManager) || !AText.empty() || AObject);
  if (something && !AFollows && !s.Timers.QuickReshow) {
    s.FHintObject = AObject;
    s.HintManager = AManager;
    StartHintTimer(dxBarShowHintTime(s.BarHintWindow), false);
    return;
  }
  StopHintTimer();
  s.FHintObject = AObject;
  if (something) {
    ShowHintNow(AManager);
  } else if (AFollows) {
    if (HintVisible()) s.BarHintWindow->HideHint();
    if (AShow) {
      StopHiddenHintTimer();
      s.Timers.QuickReshow = true;
      s.Timers.HiddenHintTimer = SetTimer(nullptr, 0, dxBarQuickReshowTime, &HintTimerProc);
    }
  }
}

}  // namespace

TdxBarHintWindowFactory& dxBarHintWindowFactory() {
  static TdxBarHintWindowFactory factory = nullptr;
  return factory;
}

IdxBarHintWindow* dxBarHintWindow() { return State().BarHintWindow; }

TObject* dxBarHintObject() { return State().FHintObject; }

void dxBarHintObjectDestroying(TObject* AObject) {
  THintState& s = State();
  if (!AObject || s.FHintObject != AObject) return;
  s.FHintObject = nullptr;
  // The hint it asked for goes with it: shown, it would stay on screen over
  // whatever took the control's place until its auto-hide (minutes for a
  // screen tip); waiting, it would come for nothing.
  if (s.HintActive && ManagerUsable(s.HintManager)) s.HintManager->HideHint();
}

void dxBarHideShownHint() {
  THintState& s = State();
  if (s.HintActive && ManagerUsable(s.HintManager))
    s.HintManager->HideHint();
  else if (HintVisible())
    s.BarHintWindow->HideHint();
}

void dxBarCreateHintWindow() {
  if (!State().BarHintWindow && dxBarHintWindowFactory()) State().BarHintWindow = dxBarHintWindowFactory()();
}

void dxBarFreeHintWindow() {
  THintState& s = State();
  StopHintTimer();
  StopHiddenHintTimer();
  s.HintManager = nullptr;
  s.FHintObject = nullptr;
  s.HintActive = false;
  s.HintShown = false;
  s.HintText.clear();
  s.HintText.shrink_to_fit();
  if (IdxBarHintWindow* window = s.BarHintWindow) {
    s.BarHintWindow = nullptr;
    window->Release();
  }
}

void dxBarClearHintText() { State().HintText.clear(); }

UINT dxBarShowHintTime(IdxBarHintWindow* AWindow) { return AWindow && AWindow->IsScreenTipMode() ? 900 : 1000; }

UINT dxBarHideHintTime(IdxBarHintWindow* AWindow) {
  return AWindow && AWindow->IsScreenTipMode() ? 200000 : 10000;
}

const TdxBarHintTimers& dxBarHintTimers() { return State().Timers; }

void dxBarHintTimerFired(UINT_PTR ATimerID) {
  THintState& s = State();
  if (ATimerID == 0) return;
  if (ATimerID == s.Timers.HiddenHintTimer) {
    StopHiddenHintTimer();
    return;
  }
  if (ATimerID != s.Timers.HintTimer) return;
  const bool hides = s.Timers.HintTimerHides;
  StopHintTimer();
  if (!ManagerUsable(s.HintManager)) return;
  if (hides)
    s.HintManager->HideHint();
  else
    ShowHintNow(s.HintManager);
}

void dxBarHintManagerDestroying(TdxBarManager* AManager) {
  THintState& s = State();
  if (s.HintManager != AManager) return;
  if (s.Timers.HintTimer) {
    StopHintTimer();
    if (HintVisible()) s.BarHintWindow->HideHint();
  }
  StopHiddenHintTimer();
  s.HintManager = nullptr;
  s.FHintObject = nullptr;
  s.HintActive = false;
}

// ---------------------------------------------------------------------------
// The manager's side
// ---------------------------------------------------------------------------

void TdxBarManager::ActivateHint(bool AShow, const String& ACustomHint, TObject* AHintObject) {
  // Hints switched off or customizing only keep new hints from coming: a hint
  // that shows or waits for its delay still goes, else it would stay on
  // screen (its auto-hide is a hide request too) or show afterwards.
  if (AShow && (IsCustomizing() || !FShowHint)) return;
  // A screen tip goes before the next is laid out; one that showed is still followed at
  // once (or opens the re-show window), as a plain hint is.
  IdxBarHintWindow* window = dxBarHintWindow();
  const bool shown = HintVisible();
  if (AShow && window && window->IsScreenTipMode()) HintRequest(this, false, String(), nullptr);
  HintRequest(this, AShow, ACustomHint, AHintObject, shown);
}

void TdxBarManager::HideHint() { ActivateHint(false); }

bool TdxBarManager::IsHintShowing() const { return HintVisible(); }
