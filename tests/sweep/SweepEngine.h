// One sweep over the classes of a family: for each class, each input the
// class takes is given once with every published event recording (the probe),
// and then again for each event the probe saw fire, with that event's handler
// freeing the sender, and once more freeing the form. An event that an input
// does not fire needs no run: its handler would never be called.
#pragma once

#include "tests/sweep/SweepSupport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sweep {

// The objects of one run: the form and the component whose events are swept.
struct TSubject {
  virtual ~TSubject() = default;
  TCaseForm Case;
  TComponent* Subject = nullptr;
  TObjectWatch SubjectAlive;
  bool Alive() const { return SubjectAlive.Alive() && Case.FormAlive.Alive(); }
  // The events bound in a run: the subject's, and those of the components
  // whose events its input fires too (a bar item's manager).
  virtual std::vector<TEventSlot> Events() { return PublishedEvents(Subject); }
};

// One input as a user gives it (or, where the input is the program's own, as
// code gives it). Prepare runs before the handlers are bound (focus, say) and
// answers false when the subject takes no such input; the steps run one after
// the other, each once the input of the one before has been taken.
struct TInput {
  std::string Name;
  std::function<bool(TSubject&)> Prepare;
  std::function<std::vector<TInputDriver::TStep>(TSubject&)> Steps;
};

struct TFamily {
  std::string Name;
  // A new subject of the class on a new shown form; null when the class
  // cannot be made so (it then belongs in the family's exclusions).
  std::function<std::unique_ptr<TSubject>(TClass)> Make;
  // The inputs of the class, read from a subject made for that.
  std::function<std::vector<TInput>(TSubject&)> Inputs;
  const std::vector<TKnownFailure>* Known = nullptr;
};

struct TSweepTally {
  int Classes = 0;
  int Events = 0;       // events published, summed over the classes
  int Inputs = 0;       // inputs given, summed over the classes
  int Probes = 0;
  int Runs = 0;         // runs with a freeing handler
  int NotReached = 0;   // the event did not fire again once the handler freed (nondeterministic input)
  int Skipped = 0;      // known failures
  int KnownStillFailing = 0;
  // A run left objects the first time only: the library made them on first use and keeps them.
  bool FirstUseKept = false;
  std::vector<std::string> KnownNowPassing;
  void StillFailing(const std::string& ACaseName, const std::string& AFindings);
  std::string Text() const;
};

// Sweeps one class; each failure is reported with class, event, input and
// what the handler freed.
void SweepClass(const TFamily& AFamily, TClass AClass, TSweepTally& ATally);

// One test per class, named after it in ASuite, that sweeps the class in the
// family AFamily makes and tells the tally. Registered once the modules have
// started: the registries the classes come from are filled then.
void RegisterSweepTests(const char* ASuite, const std::vector<TClass>& AClasses, std::function<TFamily()> AFamily);

// ---- what the families' inputs are made of

using TSteps = std::vector<TInputDriver::TStep>;

TPoint Centre(const TRect& R);

// The focus on the plain edit before the subject, the subject still there.
bool FocusBefore(TSubject& S);

// A part of the subject a pointer reaches: where it is on the screen, or
// nothing once it is gone.
using TLocate = std::function<std::optional<TPoint>(TSubject&)>;
struct TPart {
  std::string Name;
  TLocate Locate;
};

// A step that gives the mouse action at the part, when the part is still there.
TInputDriver::TStep MouseAt(TSubject& S, TLocate ALocate, TMouseAction AAction);
// A step that presses the keys, each pressed and released with the modifiers held around them.
TInputDriver::TStep Keys(std::vector<WORD> AKeys, std::vector<WORD> AModifiers = {});

// The pointer on the part, the focus elsewhere before: clicked, pressed and
// released away from it, double-clicked and right-clicked ("click the text").
void AddPointerInputs(std::vector<TInput>& AInputs, const TPart& APart);

// The keys an edit is given while it has the focus, named as their cases
// are; with AClearKey, the clear key (F2) the editors' cases set.
struct TKeyCase {
  const char* Name;
  std::vector<WORD> Keys;
  std::vector<WORD> Modifiers;
};
std::vector<TKeyCase> EditingKeys(bool AClearKey);

// A call the program makes on a family's subject S (one that answers
// LiveAs<T>()), made only while the component is there; what the component
// refuses with an error is its answer.
template <class T, class S>
TInputDriver::TStep CodeOn(S& ASubject, std::function<void(T*)> ACall) {
  return [&ASubject, ACall] {
    if (T* component = ASubject.template LiveAs<T>()) try {
        ACall(component);
      } catch (const Exception&) {
      }
  };
}

// The input that is one such call, named "… from code".
template <class T, class S>
TInput FromCodeOn(const std::string& AName, std::function<void(T*)> ACall, std::function<bool(TSubject&)> APrepare) {
  return {AName + " from code", APrepare,
          [ACall](TSubject& s) { return TSteps{CodeOn<T>(static_cast<S&>(s), ACall)}; }};
}

}  // namespace sweep
