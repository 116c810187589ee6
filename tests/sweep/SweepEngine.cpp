/*
 * Runs the sweep of one class and makes a test out of it for each class registered. A first
 * subject is made only to read the class's events and inputs; then each input gets a probe run
 * whose fired events decide which freeing runs follow. Each run makes its own subject inside a
 * watch, and its findings and exceptions come back as one result that is reported as a failure or
 * counted in the tally. A freeing run is judged against its probe, so the probe has to come first.
 * The helpers at the end build the input steps, which look at the subject only when they run.
 */
#include "tests/sweep/SweepEngine.h"

#include "editors/family/cxHyperLinkEdit.h"
#include "foundation/cxGraphicsCanvas.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sweep {

std::string TSweepTally::Text() const {
  std::ostringstream out;
  out << Classes << " classes, " << Events << " events, " << Inputs << " inputs; " << Probes << " probes, " << Runs
      << " freeing runs (" << NotReached << " where the event did not fire again), " << Skipped
      << " known failures skipped";
  // Stays out of the text unless known failures were actually run, so an ordinary sweep reports
  // them only as skipped.
  if (KnownStillFailing || !KnownNowPassing.empty())
    out << "; known failures run: " << KnownStillFailing << " still fail, " << KnownNowPassing.size() << " pass";
  return out.str();
}

// What a known failure still does is printed as it is found, so that the
// table's fault sites can be checked against it.
void TSweepTally::StillFailing(const std::string& ACaseName, const std::string& AFindings) {
  ++KnownStillFailing;
  std::printf("[  STILL   ] %s: %s\n", ACaseName.c_str(), AFindings.c_str());
}

namespace {

struct TRunResult {
  bool Applies = true;
  TRunRecord Record;
  TRunFindings Findings;
  std::vector<std::string> Exceptions;
  bool LoopLeftOpen = false;
};

// The order here is the measurement: the watch takes its counts before the subject exists, and
// Finish compares them after the subject is gone, so whatever the subject left behind shows up as
// a difference.
TRunResult RunOnce(const TFamily& AFamily, TClass AClass, const TInput& AInput, const std::string& AFreeAt,
                   TFreeWhat AWhat, const std::string& ACaseName) {
  TRunResult result;
  TRunWatch watch(ACaseName, TGuardKind::FreedByTheCase);
  {
    std::unique_ptr<TSubject> subject = AFamily.Make(AClass);
    if (!subject || !AInput.Prepare(*subject)) {
      result.Applies = false;
    } else {
      // Built before the handlers are bound, so events fired while the steps are put together are
      // not recorded. The driver keeps a pointer to this vector, so it must outlive Run.
      const std::vector<TInputDriver::TStep> steps = AInput.Steps(*subject);
      {
        // The inner block ends the bindings before the subject is freed. Events fired by that
        // freeing are therefore neither recorded nor able to free anything.
        TEventBindings bindings(subject->Events(), subject->Case.Form, AFreeAt, AWhat, result.Record);
        TInputDriver driver;
        if (!driver.Run(steps, result.LoopLeftOpen))
          result.Findings.Faults.push_back("the input's steps did not all run (a hang)");
        // Messages the last step posted are taken while the handlers are still bound, so events
        // that come late still count for this input.
        PumpQueuedMessages();
      }
    }
    subject.reset();
    PumpQueuedMessages();
  }
  TRunFindings findings = watch.Finish();
  // Appended, not assigned, so that a hang noted above stays in the list, ahead of the faults.
  result.Findings.Faults.insert(result.Findings.Faults.end(), findings.Faults.begin(), findings.Faults.end());
  result.Findings.Leftovers = findings.Leftovers;
  result.Exceptions = watch.Exceptions();
  return result;
}

// A run that faulted nowhere but left objects behind is made again: what it
// left only the first time was made on first use and kept (the tally notes
// that the class's test keeps it on purpose).
template <class F>
TRunResult RunCounted(F ARun, TSweepTally& ATally) {
  TRunResult result = ARun();
  // Only leftovers without a fault earn a second run; a fault is returned as it was found.
  if (!result.Applies || !result.Findings.Faults.empty() || result.Findings.Leftovers.empty()) return result;
  TRunResult again = ARun();
  // If the first run left one window and the second nothing, the leftover is dropped and noted in
  // the tally. If the second run finds anything, the first run's leftovers stand. The record and
  // exceptions returned are those of the first run either way.
  if (!again.Findings.Any()) {
    ATally.FirstUseKept = true;
    result.Findings.Leftovers.clear();
  }
  return result;
}

std::string Join(const std::vector<std::string>& AParts) {
  std::string out;
  for (const std::string& part : AParts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

}  // namespace

void SweepClass(const TFamily& AFamily, TClass AClass, TSweepTally& ATally) {
  const std::string className = Narrow(AClass->Name);
  std::vector<TInput> inputs;
  size_t events = 0;
  {
    // The block closes this watch before the first run opens its own.
    TRunWatch watch(className + ", reading its events and inputs");
    std::unique_ptr<TSubject> subject = AFamily.Make(AClass);
    if (!subject) {
      ADD_FAILURE() << className << " cannot be made for the sweep; name it in the family's exclusions";
      return;
    }
    events = subject->Events().size();
    // The inputs outlive the subject they are read from, so they must not hold on to it: Prepare
    // and Steps are handed the subject of each run.
    inputs = AFamily.Inputs(*subject);
    // Freed before Finish counts, or its own windows would be taken for leftovers.
    subject.reset();
    const TRunFindings findings = watch.Finish();
    // A class's first object may make what the library keeps from then on.
    if (!findings.Faults.empty()) ADD_FAILURE() << className << ", made and freed: " << Join(findings.Faults);
    if (!findings.Leftovers.empty()) ATally.FirstUseKept = true;
  }
  ++ATally.Classes;
  ATally.Events += static_cast<int>(events);
  for (const TInput& input : inputs) {
    const std::string probeName = className + ", every event recording, " + input.Name;
    // An input that fails with no handler freeing anything is skipped whole:
    // what its events are is not known then.
    const TKnownFailure* knownProbe = AFamily.Known ? FindKnownFailure(*AFamily.Known, className, "every event recording",
                                                                        input.Name, TFreeWhat::Nothing)
                                                    : nullptr;
    // Probe names are not passed to NoteCaseDone, so a resumed sweep gives the probe again and
    // learns afresh which events fired.
    if ((knownProbe && !RunKnownFailures()) || CaseSetAside(probeName)) {
      ++ATally.Skipped;
      continue;
    }
    const TRunResult probe =
        RunCounted([&] { return RunOnce(AFamily, AClass, input, "", TFreeWhat::Nothing, probeName); }, ATally);
    if (!probe.Applies) continue;
    ++ATally.Inputs;
    ++ATally.Probes;
    // Whatever the outcome here, the freeing runs below still follow for the events the probe
    // recorded.
    if (knownProbe) {
      if (probe.Findings.Any())
        ATally.StillFailing(probeName, Join(probe.Findings.All()));
      else
        ATally.KnownNowPassing.push_back(probeName + " (" + knownProbe->FaultSite + ")");
    } else if (probe.Findings.Any()) {
      ADD_FAILURE() << probeName << ": " << Join(probe.Findings.All());
    }
    // Fired holds each event path once, so a probe that saw OnEnter and OnExit leads to four runs:
    // two events, each freeing the sender and then the form.
    for (const std::string& event : probe.Record.Fired)
      for (TFreeWhat what : {TFreeWhat::Sender, TFreeWhat::Form}) {
        // This text is also the key looked up in the skip and done files, so a change of wording
        // makes names already written there stop matching.
        const std::string name = className + ", " + event + " " + FreeWhatText(what) + ", " + input.Name;
        const TKnownFailure* known =
            AFamily.Known ? FindKnownFailure(*AFamily.Known, className, event, input.Name, what) : nullptr;
        if (known && !RunKnownFailures()) {
          ++ATally.Skipped;
          continue;
        }
        if (CaseSetAside(name)) {
          ++ATally.Skipped;
          continue;
        }
        ++ATally.Runs;
        TRunResult run = RunCounted([&] { return RunOnce(AFamily, AClass, input, event, what, name); }, ATally);
        // Freed also stays false when the event fired but its target was already gone or being
        // destroyed.
        if (!run.Record.Freed) ++ATally.NotReached;
        // What the input raises anyway is the class's own behaviour, not the freeing's.
        for (const std::string& e : run.Exceptions)
          if (std::find(probe.Exceptions.begin(), probe.Exceptions.end(), e) == probe.Exceptions.end())
            run.Findings.Faults.push_back("an exception reached the application: " + e);
        // New exceptions have joined the faults by now, so a known failure that shows only as an
        // exception still counts as failing.
        if (known) {
          if (run.Findings.Any())
            ATally.StillFailing(name, Join(run.Findings.All()));
          else
            ATally.KnownNowPassing.push_back(name + " (" + known->FaultSite + ")");
          NoteCaseDone(name);
          continue;
        }
        if (run.Findings.Any()) ADD_FAILURE() << name << ": " << Join(run.Findings.All());
        // Noted after a failure too: it means the case ran to its end, not that it passed. A case
        // that ends the program never gets here.
        NoteCaseDone(name);
      }
  }
}

namespace {

// A hyperlink editor's click would start the system's browser.
void NoShellOpen(const String&) {}

class TSweepClassTest : public ::testing::Test {
 public:
  TSweepClassTest(TFamily AFamily, TClass AClass) : FFamily(std::move(AFamily)), FClass(AClass) {}

 protected:
  void SetUp() override { FSavedShellOpen = cxSetHyperLinkShellOpen(&NoShellOpen); }
  void TearDown() override { cxSetHyperLinkShellOpen(FSavedShellOpen); }
  void TestBody() override {
    TcxSolidBrushCache* brushes = cxGetSolidBrushCache();
    // Compared with the depth after the sweep, and only if the cache is still the same object.
    const int cachedBrushes = brushes ? brushes->Depth() : 0;
    TSweepTally tally;
    SweepClass(FFamily, FClass, tally);
    // Pages become whole megabytes, rounded down: 1000 pages are 4096000 bytes, printed as 3.
    std::printf("[  SWEEP   ] %s: %s; the guarded heap at most %zu MB\n", Narrow(FClass->Name).c_str(),
                tally.Text().c_str(), HeapGuardStats().HighWaterPages * 4096 >> 20);
    for (const std::string& now : tally.KnownNowPassing) std::printf("[  MENDED  ] %s\n", now.c_str());
    // Each run checks what it leaves itself; what stays is what the library keeps once made.
    if (tally.FirstUseKept || (brushes && cxGetSolidBrushCache() == brushes && brushes->Depth() > cachedBrushes))
      KeepsResourcesOnPurpose("what the library makes on first use and keeps: the shared brush cache's colours, "
                              "the bar edit items' shared editors and style");
  }

 private:
  TFamily FFamily;
  TClass FClass;
  TcxHyperLinkShellOpenProc FSavedShellOpen = nullptr;
};

}  // namespace

// The factory runs when the test does, after this function has returned, so it holds copies of the
// class and of AFamily. Each test builds its own family then.
void RegisterSweepTests(const char* ASuite, const std::vector<TClass>& AClasses, std::function<TFamily()> AFamily) {
  for (TClass c : AClasses)
    ::testing::RegisterTest(ASuite, Narrow(c->Name).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [c, AFamily]() -> ::testing::Test* { return new TSweepClassTest(AFamily(), c); });
}

// ---- what the families' inputs are made of

TPoint Centre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// FocusInside also answers true when the edit was freed while waiting, hence the check on the
// subject after it.
bool FocusBefore(TSubject& S) { return TCaseForm::FocusInside(S.Case.Before) && S.Alive(); }

// The place is looked up when the step runs, since earlier steps may have moved or removed the
// part. S is held by reference and must outlive the step.
TInputDriver::TStep MouseAt(TSubject& S, TLocate ALocate, TMouseAction AAction) {
  return [&S, ALocate, AAction] {
    if (std::optional<TPoint> at = ALocate(S)) SendMouse(AAction, *at);
  };
}

TInputDriver::TStep Keys(std::vector<WORD> AKeys, std::vector<WORD> AModifiers) {
  return [AKeys, AModifiers] { SendKeys(AKeys, AModifiers); };
}

void AddPointerInputs(std::vector<TInput>& AInputs, const TPart& APart) {
  // Copied because the steps are made long after APart may be gone.
  const TLocate locate = APart.Locate;
  auto add = [&](const std::string& AName, std::function<TSteps(TSubject&)> ASteps) {
    AInputs.push_back({AName + " " + APart.Name, FocusBefore, std::move(ASteps)});
  };
  add("click", [locate](TSubject& s) { return TSteps{MouseAt(s, locate, TMouseAction::Click)}; });
  add("press, release away from", [locate](TSubject& s) {
    // The TCaseForm belongs to the subject and remains when a handler frees the form inside it, so
    // FormAlive can still be asked.
    TCaseForm* form = &s.Case;
    return TSteps{MouseAt(s, locate, TMouseAction::Press), [form] {
                    // The button must go up even when the press freed the form, or it would stay
                    // down for the runs that follow. AwayPoint reads the form, so a fixed point is
                    // used then.
                    SendMouse(TMouseAction::Release, form->FormAlive.Alive() ? form->AwayPoint() : TPoint(4, 4));
                  }};
  });
  add("double click", [locate](TSubject& s) { return TSteps{MouseAt(s, locate, TMouseAction::DoubleClick)}; });
  add("right click", [locate](TSubject& s) { return TSteps{MouseAt(s, locate, TMouseAction::RightClick)}; });
}

std::vector<TKeyCase> EditingKeys(bool AClearKey) {
  // Letters are virtual-key codes, which match the capitals; a lowercase 'a' would be the numeric
  // keypad's 1.
  std::vector<TKeyCase> keys = {
      {"Enter", {VK_RETURN}, {}},      {"Escape", {VK_ESCAPE}, {}},        {"Tab", {VK_TAB}, {}},
      {"F4", {VK_F4}, {}},             {"Alt+Down", {VK_DOWN}, {VK_MENU}}, {"Up", {VK_UP}, {}},
      {"Down", {VK_DOWN}, {}},         {"Left", {VK_LEFT}, {}},            {"Right", {VK_RIGHT}, {}},
      {"Page Up", {VK_PRIOR}, {}},     {"Page Down", {VK_NEXT}, {}},       {"Home", {VK_HOME}, {}},
      {"End", {VK_END}, {}},           {"Delete", {VK_DELETE}, {}},        {"Backspace", {VK_BACK}, {}},
      {"a letter", {'A'}, {}},         {"Ctrl+X", {'X'}, {VK_CONTROL}},    {"Ctrl+C", {'C'}, {VK_CONTROL}},
      {"Ctrl+V", {'V'}, {VK_CONTROL}}, {"Ctrl+Z", {'Z'}, {VK_CONTROL}},
  };
  if (AClearKey) keys.push_back({"the clear key", {VK_F2}, {}});
  keys.push_back({"Space", {VK_SPACE}, {}});
  return keys;
}

}  // namespace sweep
