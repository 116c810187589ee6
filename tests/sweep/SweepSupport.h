// The machinery of the sweeps: published events found and bound through the
// class information, one handler that fits every event and frees what the
// case says, input given step by step through the system's queue (each step
// from whichever message loop runs when the input before it has been taken),
// and the run of one case with the guarded heap open and its name set, so
// that a fault anywhere names it.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/Components.h"
#include "platform/core/System.h"
#include "platform/gui/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sweep {

std::string Narrow(const String& AText);

// ---- published events ---------------------------------------------------------

// An event property of a component, or of a persistent object the component
// owns and publishes (an editor's Properties): "OnClick", "Properties.OnChange".
// Events of other components a property names (an action, a drop-down menu)
// belong to those components.
struct TEventSlot {
  TComponent* Sender = nullptr;   // the component the event is of
  TObject* Holder = nullptr;      // the object whose property it is
  const TPropInfo* Prop = nullptr;
  std::string Path;
};

// Every writable event property of the component and of its owned persistents,
// the component's own first, each once.
std::vector<TEventSlot> PublishedEvents(TComponent* AComponent);
// The event names alone, for the component's class: what the sweep of a class
// walks (a new object is made and freed to read them).
std::vector<std::string> PublishedEventPaths(TComponent* AComponent);

// ---- the handler ------------------------------------------------------------------

enum class TFreeWhat { Nothing, Sender, Form };
const char* FreeWhatText(TFreeWhat AWhat);

// What one run of a case saw: the events in the order they first fired, and
// whether the handler freed what it was to free.
struct TRunRecord {
  std::vector<std::string> Fired;
  bool Freed = false;
};

// Binds one handler to every event of the slots. Each handler records its
// event; the one of AFreeAt frees AWhat (the event's sender, or the form) at
// its first call, unless that is already being freed (a handler of a
// component's destruction event has nothing left to free).
//
// The one handler fits every event shape: an event is called through a code
// pointer with its data object first and the event's own arguments after it,
// and the handler reads only that first argument and answers zero. Both
// targets' calling conventions leave the arguments to the caller to remove,
// so a function declared with fewer of them is called safely, and no event of
// the library answers a value returned through memory (they answer nothing,
// a Boolean or an integer).
class TEventBindings {
 public:
  TEventBindings(std::vector<TEventSlot> ASlots, TForm* AForm, const std::string& AFreeAt, TFreeWhat AWhat,
                 TRunRecord& ARecord);
  ~TEventBindings();
  TEventBindings(const TEventBindings&) = delete;
  TEventBindings& operator=(const TEventBindings&) = delete;

 private:
  struct THandler;
  void Fired(THandler* AHandler);
  std::vector<TEventSlot> FSlots;
  std::vector<THandler*> FHandlers;
  TObjectWatch FForm;
  std::string FFreeAt;
  TFreeWhat FWhat;
  TRunRecord& FRecord;
};

// ---- input ------------------------------------------------------------------------

// Runs the steps of an input one after the other: each once the input the
// steps before it sent has been taken from the queue, by whichever message
// loop runs then (the test's own, or a menu's, a drag's, a popup's that an
// earlier step began). A loop still running after the last step (a menu the
// input opened and left open) is ended as a user would end it: Escape, a
// click away, a cancelled mode. Bounded by the hang bound, not by time.
class TInputDriver {
 public:
  using TStep = std::function<void()>;
  // False when the steps did not all run (a hang); ALoopLeftOpen tells
  // whether the driver had to end a loop the input left running.
  bool Run(const std::vector<TStep>& ASteps, bool& ALoopLeftOpen);
  // True while a step runs from the tick a loop other than the driver's own
  // dispatched: a loop the input began is running then.
  static bool RunningInNestedLoop();
};

// Input as the system's queue takes it: keys, each pressed and released with
// the modifiers held around it, and mouse buttons at screen points.
void SendKeys(const std::vector<WORD>& AKeys, const std::vector<WORD>& AModifiers = {});
void SendUnicodeChar(wchar_t AChar);
enum class TMouseAction { Move, Click, DoubleClick, RightClick, Press, Release, WheelDown };
void SendMouse(TMouseAction AAction, TPoint AScreen);

// ---- the cases ------------------------------------------------------------------

// Counts the windows of the thread (top-level with their descendants, and
// message-only windows).
int ThreadWindowCount();

// One form, shown and active, with a plain edit before the subject and one
// after it in the tab order, as a user's form has.
struct TCaseForm {
  TCaseForm();
  ~TCaseForm();
  TCaseForm(const TCaseForm&) = delete;
  TCaseForm& operator=(const TCaseForm&) = delete;
  // Shows the form, makes it the active window and lets everything settle;
  // the clipboard holds "12".
  void Show();
  // Focuses the control and waits until the focus is inside it.
  static bool FocusInside(TWinControl* AControl);
  TForm* Form = nullptr;
  TWinControl* Before = nullptr;
  TWinControl* After = nullptr;
  TObjectWatch FormAlive;
  // The point on the form that nothing covers, for clicks "away".
  TPoint AwayPoint() const;
};

// What went wrong in a run, empty when nothing did: faults, and what the run
// left behind (windows, GDI objects, image lists). The library makes some
// objects at their first use and keeps them (the shared brush cache, the bar
// edit items' shared editors): what a run leaves is a leak when the same run
// repeated leaves it again.
struct TRunFindings {
  std::vector<std::string> Faults;
  std::vector<std::string> Leftovers;
  bool Any() const { return !Faults.empty() || !Leftovers.empty(); }
  std::vector<std::string> All() const {
    std::vector<std::string> all = Faults;
    all.insert(all.end(), Leftovers.begin(), Leftovers.end());
    return all;
  }
};

// Watches one run: the faults raised, the exceptions that reached the
// application, windows left behind. Opens the guarded heap and names the
// case for the crash report. A run whose freeing is done inside a
// TFreeingScope (the freeing handler, the freeing timer) may ask for the
// selective guard: what the case frees is then out of reach at once, and
// the rest of the run's frees cost no protection change.
enum class TGuardKind { EveryFree, FreedByTheCase };
class TRunWatch {
 public:
  explicit TRunWatch(const std::string& ACaseName, TGuardKind AGuard = TGuardKind::EveryFree);
  ~TRunWatch();
  TRunWatch(const TRunWatch&) = delete;
  TRunWatch& operator=(const TRunWatch&) = delete;
  // Call after the case's objects are gone.
  TRunFindings Finish();
  const std::vector<std::string>& Exceptions() const { return FExceptions; }

 private:
  void HandleException(TObject* Sender, Exception& E);
  struct TState;
  std::unique_ptr<TState> FState;
  std::vector<std::string> FExceptions;
};

// ---- the known failures -----------------------------------------------------------

// A case the sweep expects to fail until the fault named is mended: the
// sweep skips it with that reason. "*" matches any class, event or input;
// What may be "sender", "form" or "*".
struct TKnownFailure {
  const char* Class;
  const char* Event;
  const char* Input;
  const char* What;
  const char* FaultSite;
};
// The entry that covers the case, null when none.
const TKnownFailure* FindKnownFailure(const std::vector<TKnownFailure>& ATable, const std::string& AClass,
                                      const std::string& AEvent, const std::string& AInput, TFreeWhat AWhat);
// LANZE_SWEEP_RUN_KNOWN=1 runs the known failures too, to see which are mended.
bool RunKnownFailures();

// While the faults of a sweep are being found, a case that crashed the
// program is set aside in the file LANZE_SWEEP_SKIP_FILE names (one case a
// line), and LANZE_SWEEP_DONE_FILE collects the cases run to the end, so that
// the run after a crash goes on where it stopped.
bool CaseSetAside(const std::string& ACaseName);
void NoteCaseDone(const std::string& ACaseName);

}  // namespace sweep
