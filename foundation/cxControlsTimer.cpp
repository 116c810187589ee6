/*
 * Runs all timers of the module through one hidden message-only window. A TcxTimer that is enabled
 * and has a handler takes a fresh identifier, asks for a system timer on that window and enters
 * itself in gRunning. When WM_TIMER arrives, the window looks its identifier up in that list and
 * fires the owner. Changes to a timer's properties go through Update, which stops the old run
 * before starting a new one. The user count and gShutDown decide whether the window may be made,
 * and the last finalize ends the runs and frees it.
 */
#include "platform/WinApi.h"
#include "foundation/cxControlsTimer.h"

#include "platform/gui/Messaging.h"

#include <algorithm>
#include <utility>
#include <vector>

// Dispatches each WM_TIMER to the running timer that owns its identifier.
class TcxTimerWindow : public TcxMessageWindow {
  DECLARE_CLASS(TcxTimerWindow, TcxMessageWindow)
  TcxTimerWindow() : TcxMessageWindow(TMessageOnly{}) {}

 protected:
  void HandleMessage(TMessage& AMessage) override;
};

IMPLEMENT_CLASS(TcxMessageWindow, TObject, (ConstructPlain<TcxMessageWindow>))
IMPLEMENT_CLASS(TcxTimerWindow, TcxMessageWindow, (ConstructPlain<TcxTimerWindow>))

BEGIN_CLASS(TcxTimer, TComponent, (ConstructWith<TcxTimer, TComponent>))
  DefaultValue(b.Prop(L"Enabled", &TcxTimer::Enabled, &TcxTimer::SetEnabled), 1);
  DefaultValue(b.Prop(L"Interval", &TcxTimer::Interval, &TcxTimer::SetInterval), 1000);
  b.Prop(L"OnTimer", &TcxTimer::OnTimer, &TcxTimer::SetOnTimer);
END_CLASS

namespace {

int gCxControlsTimerUsers = 0;
// Set by the shutdown: the shared window is not made any more.
bool gShutDown = false;
TcxTimerWindow* gTimerWindow = nullptr;
// The running timers by identifier, in start order.
std::vector<std::pair<UINT_PTR, TcxTimer*>> gRunning;
UINT_PTR gLastEventID = 0;
TcxSetTimerProc gSetTimerReplacement = nullptr;

// Returns null once the shutdown has run, and Start then leaves its timer stopped.
TcxTimerWindow* TimerWindow() {
  if (!gTimerWindow && !gShutDown) gTimerWindow = Make<TcxTimerWindow>();
  return gTimerWindow;
}

TcxTimer* FindRunning(UINT_PTR AEventID) {
  for (const auto& entry : gRunning)
    if (entry.first == AEventID) return entry.second;
  return nullptr;
}

// Identifiers count up from 1; one still running is never handed out twice.
UINT_PTR NewEventID() {
  // Zero is skipped because EventID uses it for "never started". After the largest value the
  // counter wraps to 0, moves on to 1, and takes 2 if 1 is still running.
  do {
    ++gLastEventID;
  } while (gLastEventID == 0 || FindRunning(gLastEventID));
  return gLastEventID;
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxMessageWindow
// ---------------------------------------------------------------------------

TcxMessageWindow::TcxMessageWindow() { Handle(); }

HWND TcxMessageWindow::Handle() const {
  if (!FHandle) {
    // The handler holds a plain pointer to this object, so the destructor must destroy the window.
    // The call through it is virtual, which is how a descendant's HandleMessage gets the messages.
    auto* self = const_cast<TcxMessageWindow*>(this);
    std::function<void(TMessage&)> handler([self](TMessage& m) { self->HandleMessage(m); });
    FHandle = FMessageOnly ? AllocateMessageHWnd(std::move(handler)) : AllocateHWnd(std::move(handler));
  }
  return FHandle;
}

// FMessageOnly must be set before Handle runs, since Handle picks the kind of window by it.
TcxMessageWindow::TcxMessageWindow(TMessageOnly AKind) : FMessageOnly(true) {
  if (!AKind.Deferred) Handle();
}

TcxMessageWindow::~TcxMessageWindow() {
  DeallocateHWnd(FHandle);
  FHandle = nullptr;
}

void TcxMessageWindow::HandleMessage(TMessage& AMessage) {
  AMessage.Result = DefWindowProcW(FHandle, AMessage.Msg, AMessage.WParam, AMessage.LParam);
}

// ---------------------------------------------------------------------------
// TcxTimerWindow
// ---------------------------------------------------------------------------

void TcxTimerWindow::HandleMessage(TMessage& AMessage) {
  if (AMessage.Msg != WM_TIMER) {
    TcxMessageWindow::HandleMessage(AMessage);
    return;
  }
  AMessage.Result = 0;
  // Ticks of stopped or freed timers find no owner and are dropped.
  if (TcxTimer* timer = FindRunning(static_cast<UINT_PTR>(AMessage.WParam))) timer->FireTimer();
  // The timer may be gone now: nothing touches it any more.
}

// ---------------------------------------------------------------------------
// TcxTimer
// ---------------------------------------------------------------------------

TcxTimer::TcxTimer(TComponent* AOwner) : TComponent(AOwner) {}

TcxTimer::~TcxTimer() {
  Stop();
}

void TcxTimer::SetEnabled(bool AValue) {
  if (FEnabled == AValue) return;
  FEnabled = AValue;
  Update();
}

void TcxTimer::SetInterval(Cardinal AValue) {
  // An unchanged value does not restart the run. A new one does: going from 1000 to 500 after 600
  // ms puts the next tick 500 ms after the change.
  if (FInterval == AValue || AValue == 0) return;
  FInterval = AValue;
  Update();
}

void TcxTimer::SetOnTimer(const TNotifyEvent& AValue) {
  FOnTimer = AValue;
  Update();
}

void TcxTimer::FireTimer() {
  if (FOnTimer) FOnTimer(this);
}

void TcxTimer::Start() {
  // A new timer is enabled but has no handler, so its first run begins when OnTimer is assigned.
  if (!FEnabled || FTimerOn || !FOnTimer) return;
  TcxTimerWindow* window = TimerWindow();
  if (!window) return;
  const UINT_PTR id = NewEventID();
  // A failure (no system timer left) leaves the timer stopped; the next
  // update tries again.
  const TcxSetTimerProc setTimer = cxCurrentSetTimerProc();
  if (!setTimer(window->Handle(), id, FInterval, nullptr)) return;
  // Recorded only after the system call succeeded, so Stop never kills a timer that was not made.
  FEventID = id;
  FTimerOn = true;
  gRunning.emplace_back(id, this);
}

void TcxTimer::Stop() {
  if (!FTimerOn) return;
  if (gTimerWindow) KillTimer(gTimerWindow->Handle(), FEventID);
  FTimerOn = false;
  // Leaving the list is what makes a tick already in the queue find no owner, as KillTimer does
  // not remove posted messages.
  const auto it = std::find_if(gRunning.begin(), gRunning.end(),
                               [this](const auto& entry) { return entry.second == this; });
  if (it != gRunning.end()) gRunning.erase(it);
}

void TcxTimer::Update() {
  Stop();
  Start();
}

HWND cxGetTimerWindowHandle() {
  // Reads the pointer directly, so that asking does not create the window.
  return gTimerWindow ? gTimerWindow->Handle() : nullptr;
}

int cxGetRunningTimerCount() {
  return static_cast<int>(gRunning.size());
}

TcxSetTimerProc cxCurrentSetTimerProc() { return gSetTimerReplacement ? gSetTimerReplacement : &SetTimer; }

TcxSetTimerProc cxSetSetTimerProc(TcxSetTimerProc AProc) {
  // Runs already started keep going; the new procedure applies from the next start.
  return std::exchange(gSetTimerReplacement, AProc);
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void cxControlsTimerInitialize() {
  if (gCxControlsTimerUsers++ > 0) return;
  gShutDown = false;
}

void cxControlsTimerFinalize() {
  // With two users the first call only lowers the count from 2 to 1, and the second shuts down. A
  // call at zero does nothing.
  if (gCxControlsTimerUsers == 0 || --gCxControlsTimerUsers > 0) return;
  // Clearing FTimerOn makes a later Stop, such as the one in a timer's destructor, return at once.
  gShutDown = true;
  // Timers still alive stop with the window; they start no more.
  for (const auto& entry : gRunning) entry.second->FTimerOn = false;
  gRunning.clear();
  gRunning.shrink_to_fit();
  FreeAndNil(gTimerWindow);
}
