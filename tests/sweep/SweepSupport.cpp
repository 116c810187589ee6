#include "tests/sweep/SweepSupport.h"

#include "platform/core/Exceptions.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <utility>

namespace sweep {

std::string Narrow(const String& AText) {
  std::string out;
  for (Char c : AText) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// ---- published events ---------------------------------------------------------

namespace {

void CollectEvents(TComponent* ASender, TObject* AHolder, const std::string& APrefix, int ADepth,
                   std::set<TObject*>& ASeen, std::vector<TEventSlot>& AOut) {
  const std::vector<const TPropInfo*>& props = AHolder->ClassType()->Properties();
  for (const TPropInfo* p : props)
    if (p->Kind() == tkMethod && p->CanWrite(pvMethod))
      AOut.push_back({ASender, AHolder, p, APrefix + Narrow(p->Name)});
  if (ADepth == 0) return;
  // The persistents the object owns, the writable properties first: an
  // editor's "Properties" before the "ActiveProperties" that answer the same
  // object.
  std::vector<const TPropInfo*> objects;
  for (const TPropInfo* p : props)
    if (p->Kind() == tkClass && p->CanRead(pvObj)) objects.push_back(p);
  std::stable_partition(objects.begin(), objects.end(), [](const TPropInfo* p) { return !p->IsReadOnly(); });
  for (const TPropInfo* p : objects) {
    TObject* object = p->GetObj(AHolder);
    if (!object || dynamic_cast<TComponent*>(object) || !ASeen.insert(object).second) continue;
    CollectEvents(ASender, object, APrefix + Narrow(p->Name) + ".", ADepth - 1, ASeen, AOut);
  }
}

}  // namespace

std::vector<TEventSlot> PublishedEvents(TComponent* AComponent) {
  std::vector<TEventSlot> slots;
  std::set<TObject*> seen{AComponent};
  CollectEvents(AComponent, AComponent, "", 2, seen, slots);
  return slots;
}

std::vector<std::string> PublishedEventPaths(TComponent* AComponent) {
  std::vector<std::string> paths;
  for (const TEventSlot& slot : PublishedEvents(AComponent)) paths.push_back(slot.Path);
  return paths;
}

// ---- the handler ------------------------------------------------------------------

const char* FreeWhatText(TFreeWhat AWhat) {
  switch (AWhat) {
    case TFreeWhat::Sender: return "frees the sender";
    case TFreeWhat::Form: return "frees the form";
    default: return "frees nothing";
  }
}

struct TEventBindings::THandler : TObject {
  TEventBindings* Owner = nullptr;
  size_t Index = 0;
  TObjectWatch Sender;
  // The one handler of every event shape (see the header).
  static Int64 Call(TObject* ASelf) {
    auto* handler = static_cast<THandler*>(ASelf);
    handler->Owner->Fired(handler);
    return 0;
  }
};

TEventBindings::TEventBindings(std::vector<TEventSlot> ASlots, TForm* AForm, const std::string& AFreeAt,
                               TFreeWhat AWhat, TRunRecord& ARecord)
    : FSlots(std::move(ASlots)), FForm(AForm), FFreeAt(AFreeAt), FWhat(AWhat), FRecord(ARecord) {
  for (size_t i = 0; i < FSlots.size(); ++i) {
    THandler* handler = Make<THandler>();
    handler->Owner = this;
    handler->Index = i;
    handler->Sender.Reset(FSlots[i].Sender);
    FHandlers.push_back(handler);
    TMethod method;
    method.Code = reinterpret_cast<TCodePointer>(&THandler::Call);
    method.Data = handler;
    method.Signature = FSlots[i].Prop->PropType->Signature;
    FSlots[i].Prop->SetMethod(FSlots[i].Holder, method);
  }
}

TEventBindings::~TEventBindings() {
  for (size_t i = 0; i < FSlots.size(); ++i) {
    // What the case freed took its events with it.
    if (FHandlers[i]->Sender.Alive()) FSlots[i].Prop->SetMethod(FSlots[i].Holder, TMethod{});
    TObject::Free(FHandlers[i]);
  }
}

void TEventBindings::Fired(THandler* AHandler) {
  const std::string& path = FSlots[AHandler->Index].Path;
  if (std::find(FRecord.Fired.begin(), FRecord.Fired.end(), path) == FRecord.Fired.end())
    FRecord.Fired.push_back(path);
  if (FRecord.Freed || FWhat == TFreeWhat::Nothing || path != FFreeAt) return;
  TComponent* target = static_cast<TComponent*>(FWhat == TFreeWhat::Sender ? AHandler->Sender.Get() : FForm.Get());
  if (!target || target->ComponentState().Contains(csDestroying)) return;
  FRecord.Freed = true;
  TFreeingScope freeing;
  TObject::Free(target);
}

// ---- input ------------------------------------------------------------------------

namespace {

INPUT KeyInput(WORD AKey, bool AUp) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = AKey;
  in.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
  return in;
}

void Send(std::vector<INPUT>& AInputs) {
  const UINT sent = SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT));
  EXPECT_EQ(sent, AInputs.size()) << "the system refused the input";
}

}  // namespace

void SendKeys(const std::vector<WORD>& AKeys, const std::vector<WORD>& AModifiers) {
  std::vector<INPUT> inputs;
  for (WORD m : AModifiers) inputs.push_back(KeyInput(m, false));
  for (WORD key : AKeys) {
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
  }
  for (auto m = AModifiers.rbegin(); m != AModifiers.rend(); ++m) inputs.push_back(KeyInput(*m, true));
  Send(inputs);
}

void SendUnicodeChar(wchar_t AChar) {
  std::vector<INPUT> inputs(2);
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wScan = AChar;
    inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
  }
  Send(inputs);
}

void SendMouse(TMouseAction AAction, TPoint AScreen) {
  // Absolute coordinates are in 65536ths of the primary screen; rounded up so
  // that the system's conversion back lands on the pixel meant.
  const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  auto input = [&](DWORD AFlags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(AScreen.X) * 65536 + width - 1) / width);
    in.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(AScreen.Y) * 65536 + height - 1) / height);
    in.mi.dwFlags = AFlags | MOUSEEVENTF_ABSOLUTE;
    return in;
  };
  std::vector<INPUT> inputs{input(MOUSEEVENTF_MOVE)};
  switch (AAction) {
    case TMouseAction::Move: break;
    case TMouseAction::Click:
      inputs.push_back(input(MOUSEEVENTF_LEFTDOWN));
      inputs.push_back(input(MOUSEEVENTF_LEFTUP));
      break;
    case TMouseAction::DoubleClick:
      for (int i = 0; i < 2; ++i) {
        inputs.push_back(input(MOUSEEVENTF_LEFTDOWN));
        inputs.push_back(input(MOUSEEVENTF_LEFTUP));
      }
      break;
    case TMouseAction::RightClick:
      inputs.push_back(input(MOUSEEVENTF_RIGHTDOWN));
      inputs.push_back(input(MOUSEEVENTF_RIGHTUP));
      break;
    case TMouseAction::Press: inputs.push_back(input(MOUSEEVENTF_LEFTDOWN)); break;
    case TMouseAction::Release: inputs.push_back(input(MOUSEEVENTF_LEFTUP)); break;
    case TMouseAction::WheelDown: {
      INPUT wheel = input(MOUSEEVENTF_WHEEL);
      wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;   // the wheel turns where the pointer is
      wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
      inputs.push_back(wheel);
      break;
    }
  }
  Send(inputs);
}

namespace {

struct TDriverState {
  const std::vector<TInputDriver::TStep>* Steps = nullptr;
  size_t Next = 0;
  bool Done = false;
  bool LoopLeftOpen = false;
  int Endings = 0;
  HWND Window = nullptr;
};
TDriverState* g_driver = nullptr;
bool g_stepNested = false;

bool InputPending() { return HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0; }

BOOL CALLBACK AddShownWindow(HWND AWnd, LPARAM AList) {
  if (IsWindowVisible(AWnd) && IsWindowEnabled(AWnd)) reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AWnd);
  return TRUE;
}

// A loop is still running after the last step: the user ends it, each tick a
// little more firmly.
void EndOpenLoop(TDriverState& AState) {
  AState.LoopLeftOpen = true;
  switch (AState.Endings++) {
    case 0: SendKeys({VK_ESCAPE}); break;
    case 1: SendKeys({VK_ESCAPE}); break;
    case 2: {
      // Far from every window the cases make.
      SendMouse(TMouseAction::Click, TPoint(GetSystemMetrics(SM_CXSCREEN) - 4, GetSystemMetrics(SM_CYSCREEN) - 4));
      break;
    }
    case 3:
      if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
      break;
    case 4: EndMenu(); break;
    case 5: {
      // A modal window nobody can reach with the keyboard any more: closed
      // as its close box closes it.
      std::vector<HWND> windows;
      EnumThreadWindows(GetCurrentThreadId(), &AddShownWindow, reinterpret_cast<LPARAM>(&windows));
      for (HWND w : windows) PostMessageW(w, WM_CLOSE, 0, 0);
      break;
    }
    default: break;   // the hang bound ends the run
  }
}

void RunNextStep(TDriverState& AState, bool AOuter) {
  if (AState.Next < AState.Steps->size()) {
    const TInputDriver::TStep& step = (*AState.Steps)[AState.Next++];
    const bool outerNested = std::exchange(g_stepNested, !AOuter);
    step();
    g_stepNested = outerNested;
    return;
  }
  if (AOuter)
    AState.Done = true;
  else
    EndOpenLoop(AState);
}

LRESULT CALLBACK DriverProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  // A tick dispatched by a loop other than the driver's own: that loop runs
  // now. Its next step waits until the loop has taken the input before it.
  if (AMsg == WM_TIMER && g_driver && g_driver->Window == AWnd) {
    if (!InputPending()) RunNextStep(*g_driver, false);
    return 0;
  }
  return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

HWND MakeDriverWindow() {
  static const ATOM atom = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = &DriverProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"LanzeSweepInputDriver";
    return RegisterClassW(&c);
  }();
  (void)atom;
  return CreateWindowExW(0, L"LanzeSweepInputDriver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

bool TInputDriver::RunningInNestedLoop() { return g_stepNested; }

bool TInputDriver::Run(const std::vector<TStep>& ASteps, bool& ALoopLeftOpen) {
  TDriverState state;
  state.Steps = &ASteps;
  state.Window = MakeDriverWindow();
  TDriverState* outer = g_driver;
  g_driver = &state;
  SetTimer(state.Window, 1, USER_TIMER_MINIMUM, nullptr);
  const bool finished = WaitUntil([&] { return state.Done; }, [&] {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The driver's own tick, taken by its own loop: nothing nested runs.
      if (msg.hwnd == state.Window && msg.message == WM_TIMER) {
        PeekMessageW(&msg, state.Window, WM_TIMER, WM_TIMER, PM_REMOVE);
        if (!InputPending()) RunNextStep(state, true);
        return;
      }
      // Everything else goes through the application's own handling, as in
      // the program's loop: its key steps (a form's dialog keys, Tab, the
      // accelerators), its hints and its MDI steps.
      Application->HandleMessage();
      return;
    }
    RunNextStep(state, true);
    if (!state.Done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  });
  KillTimer(state.Window, 1);
  DestroyWindow(state.Window);
  g_driver = outer;
  ALoopLeftOpen = state.LoopLeftOpen;
  return finished;
}

// ---- the cases ------------------------------------------------------------------

namespace {

BOOL CALLBACK CountChild(HWND, LPARAM ACount) {
  ++*reinterpret_cast<int*>(ACount);
  return TRUE;
}

BOOL CALLBACK CountWindow(HWND AWnd, LPARAM ACount) {
  ++*reinterpret_cast<int*>(ACount);
  EnumChildWindows(AWnd, &CountChild, ACount);
  return TRUE;
}

}  // namespace

int ThreadWindowCount() {
  int count = 0;
  const DWORD thread = GetCurrentThreadId();
  EnumThreadWindows(thread, &CountWindow, reinterpret_cast<LPARAM>(&count));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    if (GetWindowThreadProcessId(w, nullptr) == thread) CountWindow(w, reinterpret_cast<LPARAM>(&count));
  return count;
}

TCaseForm::TCaseForm() {
  Form = Make<TForm>(nullptr, 0);
  FormAlive.Reset(Form);
  Form->SetBounds(60, 60, 440, 320);
  Form->SetCaption(L"Sweep");
  Before = Make<TEdit>(Form);
  Before->SetParent(Form);
  Before->SetBounds(8, 8, 120, 22);
}

TCaseForm::~TCaseForm() {
  if (FormAlive.Alive()) TObject::Free(Form);
}

void TCaseForm::Show() {
  // What a paste brings is the same in every run: what an earlier case cut or
  // copied would make a paste's events differ from one run to the next.
  Clipboard()->SetAsText(L"12");
  if (!After) {
    After = Make<TEdit>(Form);
    After->SetParent(Form);
    After->SetBounds(300, 8, 120, 22);
  }
  Form->Show();
  SetForegroundWindow(Form->Handle());
  SetActiveWindow(Form->Handle());
  PumpMessagesUntil([this] { return !FormAlive.Alive() || GetActiveWindow() == Form->Handle(); });
  PumpQueuedMessages();
}

bool TCaseForm::FocusInside(TWinControl* AControl) {
  TObjectWatch alive(AControl);
  AControl->SetFocus();
  return PumpMessagesUntil([&] {
    if (!alive.Alive()) return true;
    HWND focus = GetFocus();
    return focus && (focus == AControl->WindowHandle() || IsChild(AControl->WindowHandle(), focus));
  });
}

TPoint TCaseForm::AwayPoint() const {
  const TRect client = Form->ClientRect();
  return Form->ClientToScreen(TPoint(client.Right - 12, client.Bottom - 12));
}

// ---- the watch of one run -------------------------------------------------------

namespace {

// Ends the program, naming the case, when a case runs far past any
// reasonable time: a loop that takes no messages would hang the run silently.
class TWatchdog {
 public:
  static TWatchdog& Instance() {
    static TWatchdog watchdog;
    return watchdog;
  }
  void Arm() {
    FArmed = GetTickCount64();
    SetEvent(FWake);
  }
  void Disarm() { FArmed = 0; }

 private:
  TWatchdog() {
    FWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &FTested, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    CreateThread(nullptr, 0, &Watch, this, 0, nullptr);
  }
  static DWORD WINAPI Watch(LPVOID AThis) {
    auto* self = static_cast<TWatchdog*>(AThis);
    for (;;) {
      WaitForSingleObject(self->FWake, 5000);
      const ULONGLONG armed = self->FArmed;
      if (armed && GetTickCount64() - armed > 2 * kHangBoundMs) {
        std::fprintf(stderr, "\n*** hang: the case %s runs on past the hang bound, at %s\n", CurrentCaseName().c_str(),
                     WhereThreadIs(self->FTested).c_str());
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 5);
      }
    }
  }
  HANDLE FWake = nullptr;
  HANDLE FTested = nullptr;   // the thread the cases run on
  std::atomic<ULONGLONG> FArmed{0};
};

struct TExceptionRecorder : TObject {
  std::vector<std::string>* Out = nullptr;
  void Handle(TObject*, Exception& E) {
    Out->push_back(Narrow(String(E.ClassName())) + ": " + Narrow(E.Message));
  }
};

}  // namespace

const char* const kGdiKinds[] = {"pen", "brush", "font", "bitmap", "palette", "region", "DC", "icon", "metafile"};

// The live GDI objects by kind and the image lists; the brushes of the shared
// solid brush cache do not count: it keeps one for each colour ever painted.
std::vector<long> GdiCounts() {
  std::vector<long> counts;
  for (int kind = 0; kind < gokCount; ++kind) counts.push_back(GdiAccounting::Live(static_cast<TGdiObjectKind>(kind)));
  if (TcxSolidBrushCache* cache = cxGetSolidBrushCache()) counts[gokBrush] -= cache->Depth() + cache->RetiredCount();
  counts.push_back(ImgListLiveHandles());
  return counts;
}

// The guarded heap open for the run; at its close, blocks of the ordinary
// heap written to after they were freed fail the run's test, named.
struct TRunGuard {
  std::string Case;
  TRunGuard(const std::string& ACase, TGuardKind AKind) : Case(ACase) {
    OpenHeapGuard();
    SetHeapGuardSelective(AKind == TGuardKind::FreedByTheCase);
  }
  ~TRunGuard() {
    SetHeapGuardSelective(false);
    if (const int written = CloseHeapGuard())
      ADD_FAILURE() << Case << ": " << written << " block(s) written to after they were freed";
  }
};

struct TRunWatch::TState {
  TRunGuard Guard;
  TNamedCase Name;
  long Faults;
  int Windows;
  std::vector<long> Gdi = GdiCounts();
  TExceptionEvent SavedHandler;
  TExceptionRecorder* Recorder = nullptr;
  TState(const std::string& ACase, TGuardKind AGuard)
      : Guard(ACase, AGuard), Name(ACase), Faults(FaultsRaised()), Windows(ThreadWindowCount()) {}
};

TRunWatch::TRunWatch(const std::string& ACaseName, TGuardKind AGuard)
    : FState(std::make_unique<TState>(ACaseName, AGuard)) {
  TWatchdog::Instance().Arm();
  FState->Recorder = Make<TExceptionRecorder>();
  FState->Recorder->Out = &FExceptions;
  FState->SavedHandler = Application->OnException;
  Application->OnException = TExceptionEvent::Bind<&TExceptionRecorder::Handle>(FState->Recorder);
}

TRunWatch::~TRunWatch() {
  Application->OnException = FState->SavedHandler;
  TObject::Free(FState->Recorder);
  TWatchdog::Instance().Disarm();
}

TRunFindings TRunWatch::Finish() {
  PumpQueuedMessages();
  if (GetCapture()) ReleaseCapture();
  TRunFindings findings;
  const long faults = FaultsRaised() - FState->Faults;
  if (faults > 0)
    findings.Faults.push_back(std::to_string(faults) + " fault(s), the first " + FaultDescriptionSince(FState->Faults));
  const int windows = ThreadWindowCount();
  if (windows > FState->Windows)
    findings.Leftovers.push_back(std::to_string(windows - FState->Windows) + " window(s) left behind");
  const std::vector<long> gdi = GdiCounts();
  for (size_t i = 0; i < gdi.size(); ++i)
    if (gdi[i] > FState->Gdi[i])
      findings.Leftovers.push_back(std::to_string(gdi[i] - FState->Gdi[i]) + " " +
                                   (i < std::size(kGdiKinds) ? kGdiKinds[i] : "image list") + "(s) left behind");
  return findings;
}

// ---- the known failures -----------------------------------------------------------

namespace {

bool Matches(const char* APattern, const std::string& AText) {
  // '*' stands for any run of characters.
  const char* p = APattern;
  size_t t = 0, starP = std::string::npos, starT = 0;
  while (t < AText.size()) {
    if (p[0] == '*') {
      starP = static_cast<size_t>(p - APattern);
      starT = t;
      ++p;
    } else if (p[0] && p[0] == AText[t]) {
      ++p;
      ++t;
    } else if (starP != std::string::npos) {
      p = APattern + starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p[0] == '*') ++p;
  return !p[0];
}

}  // namespace

const TKnownFailure* FindKnownFailure(const std::vector<TKnownFailure>& ATable, const std::string& AClass,
                                      const std::string& AEvent, const std::string& AInput, TFreeWhat AWhat) {
  const std::string what = AWhat == TFreeWhat::Sender ? "sender" : AWhat == TFreeWhat::Form ? "form" : "nothing";
  for (const TKnownFailure& entry : ATable)
    if (Matches(entry.Class, AClass) && Matches(entry.Event, AEvent) && Matches(entry.Input, AInput) &&
        Matches(entry.What, what))
      return &entry;
  return nullptr;
}

// While the faults of a class are being found, a case that crashed the
// program is set aside in the file LANZE_SWEEP_SKIP_FILE names (one case a
// line), and LANZE_SWEEP_DONE_FILE collects the cases run to the end, so that
// the run after a crash goes on where it stopped.
namespace {

std::vector<std::string> ReadCaseNames(const char* AVariable) {
  std::vector<std::string> out;
  if (const char* path = std::getenv(AVariable))
    if (FILE* f = std::fopen(path, "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, f)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) out.push_back(name);
      }
      std::fclose(f);
    }
  return out;
}

}  // namespace

bool CaseSetAside(const std::string& ACaseName) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = ReadCaseNames("LANZE_SWEEP_SKIP_FILE");
    for (std::string& done : ReadCaseNames("LANZE_SWEEP_DONE_FILE")) all.push_back(std::move(done));
    std::sort(all.begin(), all.end());
    return all;
  }();
  return std::binary_search(names.begin(), names.end(), ACaseName);
}

void NoteCaseDone(const std::string& ACaseName) {
  if (const char* path = std::getenv("LANZE_SWEEP_DONE_FILE"))
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", ACaseName.c_str());
      std::fclose(f);
    }
}

bool RunKnownFailures() {
  const char* value = std::getenv("LANZE_SWEEP_RUN_KNOWN");
  return value && value[0] == '1';
}

}  // namespace sweep
