// TApplication: the application window, the message loop, exceptions, hints;
// the module's globals and start-up.
#include "platform/gui/Forms.h"

#include "platform/core/SysUtils.h"
#include "platform/core/Threads.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"

#include <algorithm>

// Holds the single application object and everything that feeds it: one hidden window, the message
// loop, error reporting, hints and help. Run takes messages one at a time through ProcessMessage
// and falls into Idle when the queue is empty; messages for the hidden window arrive at AppWndProc
// and go on to WndProc. The free functions in the unnamed namespaces are callbacks that lower
// modules reach through hook tables. FormsInitialize must run first, as it creates Mouse, Screen
// and Application and then fills those tables; FormsFinalize empties the tables before it frees
// the objects.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;
TMouse* Mouse = nullptr;
void (*InitProc)() = nullptr;
THintWindowClass HintWindowClass = nullptr;

namespace {

const Char kAppWindowClass[] = L"TApplication";
constexpr UINT_PTR kHintTimer = 1;
// What the single hint timer is waiting for: htmShow is the pause before a hint appears, htmHide
// the time it stays up, htmReshow a new attempt to show it. htmNone means that no timer runs.
enum { htmNone, htmShow, htmHide, htmReshow };

int SystemMessageBox(HWND owner, const String& text, const String& caption, UINT flags) {
  return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

// Message boxes go through this pointer so that SetMessageBoxFunction can replace them; it holds a
// usable function at all times, the system's by default.
TMessageBoxFunction gMessageBox = &SystemMessageBox;

// The object pointer is stored in the window only after CreateWindowExW returns, so the messages
// sent during creation find none and get default handling. The guard keeps C++ exceptions from
// unwinding through the system's frames.
LRESULT CALLBACK AppWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* app = reinterpret_cast<TApplication*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (!app) return DefWindowProcW(wnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  GuardCallback([&] { app->WndProc(m); }, app);
  return m.Result;
}

// Asks for the module that contains AppWndProc, which is the right instance for the window class
// even when this code lives in a DLL and not in the executable. The reference count is left alone,
// so the handle needs no release.
HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&AppWndProc), &module);
  return module;
}

// The hint of a control: its own, else the nearest parent's.
String HintOf(TControl* control) {
  for (; control; control = control->Parent())
    if (!control->Hint().empty()) return control->Hint();
  return String();
}

// The control whose hint shows for `control`: the nearest one with ShowHint.
TControl* HintControlOf(TControl* control) {
  while (control && !control->ShowHint()) control = control->Parent();
  // A control being designed shows no hint, and the search does not go on to its parents: the
  // result is null.
  if (control && control->ComponentState().Contains(csDesigning)) control = nullptr;
  return control;
}

// How far below the hot spot a hint goes: clear of the mouse cursor.
int CursorHeightMargin() { return GetSystemMetrics(SM_CYCURSOR) * 2 / 3; }

// ---- hooks of the lower modules --------------------------------------------

HCURSOR HookCursorHandle(TCursor cursor) {
  // Lower modules may ask for a cursor before Screen exists or after it is gone; they then get the
  // system arrow.
  return Screen ? Screen->Cursors(cursor) : LoadCursorW(nullptr, IDC_ARROW);
}

TCursor HookScreenCursor() { return Screen ? Screen->Cursor() : crDefault; }

void HookHintMouseMessage(TControl* control, TMessage& message) {
  if (Application) Application->HintMouseMessage(control, message);
}

void HookControlDestroyed(TControl* control);

// Finds a target for an action among the controls of a showing form: the
// active control, the form, then every visible control.
bool TraverseForAction(TWinControl* container, TBasicAction* action, bool execute) {
  // The search goes depth first and asks a control before its own children. A container that is
  // not showing ends its whole branch here, so nothing inside a hidden panel or page can take the
  // action. The first control that answers true stops the search.
  if (!container->Showing()) return false;
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    if (c->Visible() && (execute ? c->ExecuteAction(action) : c->UpdateAction(action))) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && TraverseForAction(w, action, execute)) return true;
  }
  return false;
}

bool FormTakesAction(TCustomForm* form, TBasicAction* action, bool execute) {
  if (!form || form->ComponentState().Contains(csDesigning) || !form->Showing()) return false;
  auto take = [&](TControl* c) { return c && (execute ? c->ExecuteAction(action) : c->UpdateAction(action)); };
  // The short-circuit keeps the order: later candidates are not asked once one has taken the
  // action. The active control and the form may be asked, refuse, and the active control be asked
  // again in the traversal.
  return take(form->ActiveControl()) || take(form) || TraverseForAction(form, action, execute);
}

bool TargetAction(TBasicAction* action, bool execute) {
  TCustomForm* form = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (FormTakesAction(form, action, execute)) return true;
  TCustomForm* mainForm = Application ? Application->MainForm() : nullptr;
  // The main form is the second choice, so its controls can serve an action raised while another
  // form is active. The comparison avoids asking the same form twice.
  return mainForm != form && FormTakesAction(mainForm, action, execute);
}

// Asks the application-wide event only. The action counts as handled just when the handler sets
// its flag, so an event that leaves it alone lets the search go on.
bool AppActionHook(TBasicAction* action, bool execute) {
  if (!Application) return false;
  bool handled = false;
  const TActionEvent& e = execute ? Application->OnActionExecute : Application->OnActionUpdate;
  if (e) e(action, handled);
  return handled;
}

// Finds a form by name, ignoring case, for code that resolves references between separately loaded
// forms. Forms marked csInline are skipped, since their names need not be unique in the
// application.
TComponent* FindGlobalForm(const String& name) {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* f = Screen->CustomForms(i);
    if (!f->ComponentState().Contains(csInline) && SameText(f->Name(), name)) return f;
  }
  return nullptr;
}

// Enumeration procedures stop the enumeration when their body raises.
BOOL CALLBACK DisableWindowProc(HWND wnd, LPARAM data) {
  return GuardCallback(FALSE, [&] {
    auto* ctx = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(data);
    if (wnd != ctx->first && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
      // The window is recorded before it is disabled: if the list cannot grow, the exception
      // leaves no window disabled without a record of it. Windows that were already disabled stay
      // out of the list, so EnableTaskWindows does not enable them by mistake.
      ctx->second->push_back(wnd);
      EnableWindow(wnd, FALSE);
    }
    return TRUE;
  });
}

BOOL CALLBACK CollectTopMost(HWND wnd, LPARAM data) {
  return GuardCallback(FALSE, [&] {
    auto* list = reinterpret_cast<std::vector<HWND>*>(data);
    if (IsWindowVisible(wnd) && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
      // The hint window stays on top: it is hidden by the next message anyway.
      if (!(Application && Application->HintWindow() && Application->HintWindow()->WindowHandle() == wnd))
        list->push_back(wnd);
    }
    return TRUE;
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Module routines
// ---------------------------------------------------------------------------

void ApplicationHandleException(TObject* sender) {
  // Before the application object exists, or once it is gone, the exception
  // still leaves a trace, as one with no handler at all does.
  if (Application) {
    Application->HandleException(sender);
    return;
  }
  // std::current_exception is null outside a catch block, where a bare throw would end the
  // program.
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (Exception& e) {
    OutputDebugStringW((L"Exception with no application to report it: " + e.Message + L"\n").c_str());
  } catch (...) {
    OutputDebugStringW(L"Exception with no application to report it\n");
  }
}

// Null stands for the system's message box in both directions: passing it restores the default,
// and it is returned when the default was in place. A caller can therefore hand the result back
// later to undo its change.
TMessageBoxFunction SetMessageBoxFunction(TMessageBoxFunction function) {
  TMessageBoxFunction previous = gMessageBox;
  gMessageBox = function ? function : &SystemMessageBox;
  return previous == &SystemMessageBox ? nullptr : previous;
}

// A hint may hold two texts parted by a bar: "Save|Saves the file" gives "Save" here and "Saves
// the file" from GetLongHint. Without a bar both functions return the whole text. Only the first
// bar counts, so the long part of "a|b|c" is "b|c".
String GetShortHint(const String& Hint) {
  const size_t bar = Hint.find(L'|');
  return bar == String::npos ? Hint : Hint.substr(0, bar);
}

String GetLongHint(const String& Hint) {
  const size_t bar = Hint.find(L'|');
  return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

// Disables the visible, enabled top-level windows of the calling thread except activeWindow; null
// spares none. The caller owns the returned list and must pass it to EnableTaskWindows once, which
// deletes it.
std::vector<HWND>* DisableTaskWindows(HWND activeWindow) {
  auto* list = new std::vector<HWND>();
  std::pair<HWND, std::vector<HWND>*> ctx{activeWindow, list};
  EnumThreadWindows(GetCurrentThreadId(), &DisableWindowProc, reinterpret_cast<LPARAM>(&ctx));
  return list;
}

void EnableTaskWindows(std::vector<HWND>* windowList) {
  if (!windowList) return;
  for (HWND w : *windowList)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  delete windowList;
}

// ---------------------------------------------------------------------------
// TApplication: life and window
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TApplication, TComponent, (ConstructWith<TApplication, TComponent>))

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // The title starts as the program's file name without folder and extension: C:\Apps\Demo.exe
  // gives "Demo".
  title_ = ChangeFileExt(ExtractFileName(ExeName()), L"");
  // Worker threads that need the main thread now call WakeMainThread. The earlier handler is kept
  // for the destructor to put back.
  previousWake_ = SetWakeMainThread(TNotifyEvent::Bind<&TApplication::WakeMainThread>(this));
}

TApplication::~TApplication() {
  // Restores the previous wake-up only when nobody chained after us.
  if (GetWakeMainThread() == TNotifyEvent::Bind<&TApplication::WakeMainThread>(this))
    SetWakeMainThread(previousWake_);
  StopHintTimer();
  DestroyComponents();   // the forms go while the window they are owned by still exists
  hintWindow_ = nullptr;
  mainForm_ = nullptr;
  // The handle is taken out in one atomic step, so a worker thread that wakes the main thread from
  // now on posts to the thread and not to a dying window. Clearing the stored pointer next keeps
  // the messages sent by DestroyWindow away from this half-destroyed object.
  if (HWND h = handle_.exchange(nullptr)) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    DestroyWindow(h);
  }
}

// Creates the window on first use; later calls return the stored handle. Code that must not create
// it as a side effect reads handle_ directly instead.
HWND TApplication::Handle() {
  if (HWND h = handle_.load()) return h;
  HINSTANCE instance = ModuleInstance();
  WNDCLASSW existing{};
  if (!GetClassInfoW(instance, kAppWindowClass, &existing)) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &AppWndProc;
    cls.hInstance = instance;
    cls.hIcon = LoadIconW(instance, L"MAINICON");
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = kAppWindowClass;
    // An already registered class is accepted, since another caller may have registered it between
    // the test and this call.
    if (!RegisterClassW(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
  }
  // Hidden and empty: it owns the forms (unless the main form is on the
  // task bar), receives the application's own messages and carries the title.
  HWND h = CreateWindowExW(0, kAppWindowClass, title_.c_str(),
                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                           GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                           nullptr, instance, nullptr);
  if (!h) RaiseLastOSError();
  // From this line on AppWndProc finds the object and messages reach WndProc.
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The system menu of the task bar button offers what a main window offers.
  if (HMENU menu = GetSystemMenu(h, FALSE)) {
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  }
  handle_.store(h);
  active_ = GetActiveWindow() != nullptr;
  return h;
}

HWND TApplication::MainFormHandle() { return mainForm_ && mainForm_->HandleAllocated() ? mainForm_->WindowHandle() : nullptr; }

void TApplication::SetMainFormOnTaskBar(bool value) {
  if (mainFormOnTaskBar_ == value) return;
  mainFormOnTaskBar_ = value;
  // Which window owns the main form is settled when its window is made, so an existing one is made
  // anew for the change to take effect.
  if (mainForm_ && mainForm_->HandleAllocated()) mainForm_->RecreateWnd();
}

void TApplication::SetTitle(const String& value) {
  title_ = value;
  if (HWND h = handle_.load()) SetWindowTextW(h, value.c_str());
}

String TApplication::ExeName() const {
  String name(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit fills the buffer and returns its full size, so only a smaller
    // result is complete. The buffer then doubles: 260, 520, 1040 characters and so on. A failed
    // call returns 0 and yields an empty string.
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

void TApplication::Initialize() {
  if (InitProc) InitProc();
}

// Creates a component owned by the application, stores it through setReference and then completes
// it with AfterConstruction. The first TForm to complete this way becomes the main form. When
// completion raises, the reference is cleared, the instance is freed if it still exists, and the
// exception goes on to the caller.
void TApplication::CreateFormInstance(TClass InstanceClass, const std::function<void(TComponent*)>& setReference) {
  if (!InstanceClass->Create)
    throw EInvalidOperation(String(L"Cannot create an instance of abstract class ") + InstanceClass->Name);
  TObject* obj = InstanceClass->Create(this);
  auto* instance = dynamic_cast<TComponent*>(obj);
  if (!instance) {
    TObject::Free(obj);
    throw EInvalidCast(L"Invalid class typecast");
  }
  // The reference is set before the definition is read, so that the form's
  // own OnCreate can use it already.
  setReference(instance);
  auto* form = dynamic_cast<TForm*>(instance);
  const bool becomesMain = form && !mainForm_;
  // The form's OnCreate may free it: the caller is then left no reference to it,
  // and it does not become the main form.
  TObjectWatch alive(instance);
  try {
    instance->AfterConstruction();
  } catch (...) {
    setReference(nullptr);
    if (alive) TObject::Free(instance);
    throw;
  }
  if (!alive) {
    setReference(nullptr);
    return;
  }
  // mainForm_ is tested again because OnCreate may itself have created a form that took the role
  // in the meantime.
  if (becomesMain && !mainForm_) {
    mainForm_ = form;
    form->HandleNeeded();
  }
}

void TApplication::FormDestroyed(TCustomForm* form) {
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == mainForm_) mainForm_ = nullptr;
  if (AComponent == hintWindow_) hintWindow_ = nullptr;
}

// ---------------------------------------------------------------------------
// The message loop
// ---------------------------------------------------------------------------

void TApplication::Run() {
  // Returns at once without a main form. Otherwise it loops until terminated_ is set, by WM_QUIT
  // or by the end of the Windows session. The try block lies inside the loop, so an exception from
  // one message is reported and the next message is still served.
  terminated_ = false;
  if (!mainForm_) return;
  if (showMainForm_) mainForm_->SetVisible(true);
  do {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  } while (!terminated_);
}

// Only posts WM_QUIT. The loop ends when ProcessMessage takes that message from the queue, so the
// code after this call still runs.
void TApplication::Terminate() { PostQuitMessage(0); }

// Takes at most one message and returns false only when the queue is empty; WM_QUIT counts as a
// message. OnMessage sees it first and can claim it.
bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  // A worker's wake-up posted to the thread (before the window existed).
  if (ServeSynchronizeWakeUp(Msg)) return true;
  bool handled = false;
  if (OnMessage) OnMessage(Msg, handled);
  // The order matters, since each test may consume the message and stop the later ones. IsHintMsg
  // is the exception: it only closes the hint and lets the message go on.
  if (!handled && !IsHintMsg(Msg) && !IsMDIMsg(Msg) && !IsKeyMsg(Msg) && !IsDlgMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle(msg);
}

// Runs when no message waits. It refreshes the control under the mouse and the long hint, then
// calls OnIdle, and updates actions only while `done` stays true. A handler that clears `done` has
// more work to do: the updates and the wait are skipped and the loop comes straight back.
void TApplication::Idle(const MSG&) {
  TControl* control = DoMouseIdle();
  if (showHint_ && !mouseControl_) CancelHint();
  SetHint(GetLongHint(HintOf(control)));
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
    if (done) {
      UpdateActionListsOnIdle();
      // The forms' own action links; a handler may free forms meanwhile.
      if (Screen) {
        // Works on a copy, because an update handler may create or free forms and so change the
        // list. Each form is looked up in the live list before it is used, since a pointer in the
        // copy may have gone stale.
        const std::vector<TCustomForm*> forms = Screen->customForms_;
        for (TCustomForm* f : forms) {
          const auto& live = Screen->customForms_;
          if (std::find(live.begin(), live.end(), f) != live.end() && f->Visible() && f->Enabled())
            f->UpdateActions();
        }
      }
    }
  } catch (...) {
    HandleException(this);
  }
  FreeDeviceContexts();
  // Work done for other threads may have changed what the actions depend on, so the loop makes
  // another round before it waits.
  if (GetCurrentThreadId() == MainThreadID() && CheckSynchronize()) done = false;
  // Sleeps until a new message arrives. Without this an idle program would keep a processor core
  // busy.
  if (done) WaitMessage();
}

TControl* TApplication::DoMouseIdle() {
  POINT p{};
  GetCursorPos(&p);
  TControl* result = FindDragTarget({p.x, p.y}, true);
  if (result && result->ComponentState().Contains(csDesigning)) result = nullptr;
  mouseControl_ = result;
  return result;
}

bool TApplication::IsHintMsg(MSG& Msg) {
  if (hintWindow_ && hintWindow_->IsHintMsg(Msg)) CancelHint();
  return false;
}

bool TApplication::IsMDIMsg(MSG& Msg) {
  if (!mainForm_ || mainForm_->FormStyle() != fsMDIForm || !mainForm_->ClientHandle()) return false;
  TForm* active = Screen ? Screen->ActiveForm() : nullptr;
  return active && active->FormStyle() == fsMDIChild && TranslateMDISysAccel(mainForm_->ClientHandle(), &Msg);
}

// Keys go first to the control of the window (CN_KEYDOWN ...), which offers
// them to the menus, the form's shortcuts and the dialog keys before the
// window sees them as WM_KEYDOWN.
bool TApplication::IsKeyMsg(MSG& Msg) {
  // Finds the window that should get the key: the one holding the mouse capture, else the
  // message's window or its nearest parent that belongs to a control. The client window of an MDI
  // main form has no control of its own and stands for that form. A nonzero answer means the key
  // is used up and is not dispatched.
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND wnd = GetCapture();
  if (!wnd) {
    wnd = Msg.hwnd;
    if (mainForm_ && wnd && wnd == mainForm_->ClientHandle()) {
      wnd = mainForm_->WindowHandle();
    } else {
      while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
    }
  }
  if (!wnd || !FindControl(wnd)) return false;
  return SendMessageW(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::IsDlgMsg(MSG& Msg) { return dialogHandle_ && IsDialogMessageW(dialogHandle_, &Msg); }

// Called from worker threads, so it only reads the atomic handle and posts. With a window, WndProc
// answers WM_NULL by running the waiting calls; without one, ProcessMessage catches the message
// posted to the thread.
void TApplication::WakeMainThread(TObject*) {
  if (HWND h = handle_.load())
    PostMessageW(h, WM_NULL, 0, 0);
  else
    PostThreadMessageW(MainThreadID(), WM_NULL, 0, 0);
}

// ---------------------------------------------------------------------------
// The application window's messages
// ---------------------------------------------------------------------------

void TApplication::WndProc(TMessage& Message) {
  HWND h = handle_.load();
  // A hook may unhook others (freeing their objects): only those still hooked
  // are asked.
  const std::vector<TWindowHook> hooks = windowHooks_;
  for (const TWindowHook& hook : hooks) {
    if (std::find(windowHooks_.begin(), windowHooks_.end(), hook) == windowHooks_.end()) continue;
    // A hook that returns true has dealt with the message: neither the later hooks nor the switch
    // below see it, and the result it left stands.
    if (hook(Message)) return;
  }
  switch (Message.Msg) {
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked off
      // before comparing: 0xF022 becomes 0xF020, which is SC_MINIMIZE.
      switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE: Minimize(); return;
        case SC_RESTORE: Restore(); return;
      }
      break;
    case WM_CLOSE:
      // Closing goes to the main form, which can refuse. The message does not reach
      // DefWindowProcW, which would destroy the application window.
      if (mainForm_) mainForm_->Close();
      return;
    case WM_SETTINGCHANGE:
      if (Mouse) Mouse->SettingChanged(static_cast<int>(Message.WParam));
      SettingChange(reinterpret_cast<TWMSettingChange&>(Message));
      break;
    case WM_ACTIVATEAPP:
      Message.Result = DefWindowProcW(h, Message.Msg, Message.WParam, Message.LParam);
      active_ = Message.WParam != 0;
      if (!active_) CancelHint();
      // Posted and not sent, so OnActivate and OnDeactivate run after the system has finished
      // switching between the programs.
      PostMessageW(h, active_ ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
      return;
    case WM_ENDSESSION:
      if (Message.WParam) terminated_ = true;
      return;
    case WM_QUERYENDSESSION:
      // Windows may end the session when there is no main form or when its CloseQuery agrees; 0
      // refuses.
      Message.Result = !mainForm_ || mainForm_->CloseQuery() ? 1 : 0;
      return;
    case WM_NULL:
      if (GetCurrentThreadId() == MainThreadID()) CheckSynchronize();
      return;
    case WM_TIMER:
      if (Message.WParam == kHintTimer) {
        HintTimerExpired();
        return;
      }
      break;
    case CM_RELEASE:
      FreeWindowlessReleasedForms();
      return;
    case CM_ACTIVATE:
      if (OnActivate) OnActivate(this);
      return;
    case CM_DEACTIVATE:
      if (OnDeactivate) OnDeactivate(this);
      return;
    case CM_APPKEYDOWN:
      Message.Result = IsShortCut(reinterpret_cast<TWMKey&>(Message)) ? 1 : 0;
      return;
    case CM_APPSYSCOMMAND:
      if (HWND main = MainFormHandle(); main && IsWindowEnabled(main) && IsWindowVisible(main)) {
        SendMessageW(main, WM_SYSCOMMAND, Message.WParam, Message.LParam);
        Message.Result = 1;
      }
      return;
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE:
      Message.Result = DispatchAction(Message.Msg, reinterpret_cast<TBasicAction*>(Message.LParam)) ? 1 : 0;
      return;
  }
  Message.Result = DefWindowProcW(h, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::SettingChange(TWMSettingChange& Message) {
  if (updateFormatSettings_ && Message.Section && SameText(Message.Section, L"intl")) {
    // The thread took its locale when it started: follow the user's new one.
    SetThreadLocale(LOCALE_USER_DEFAULT);
    GetFormatSettings();
  }
  if (!Screen) return;
  if (Message.Flag == 0 || Message.Flag == SPI_SETNONCLIENTMETRICS || Message.Flag == SPI_SETICONTITLELOGFONT)
    Screen->ResetFonts();
}

bool TApplication::DispatchAction(UINT Msg, TBasicAction* Action) {
  if (!Action) return false;
  return TargetAction(Action, Msg == CM_ACTIONEXECUTE);
}

// Adding the same hook twice has no effect. The window is created here if need be, since without
// it there would be no messages to hook.
void TApplication::HookMainWindow(TWindowHook hook) {
  if (std::find(windowHooks_.begin(), windowHooks_.end(), hook) == windowHooks_.end()) windowHooks_.push_back(hook);
  Handle();
}

void TApplication::UnhookMainWindow(TWindowHook hook) { std::erase(windowHooks_, hook); }

// ---------------------------------------------------------------------------
// Exceptions and message boxes
// ---------------------------------------------------------------------------

void TApplication::HandleException(TObject* Sender) {
  // A mouse capture left over from the failed operation would keep drawing all mouse input to that
  // window, so it is cancelled before any error is shown.
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  const std::exception_ptr current = std::current_exception();
  if (!current) return;
  auto report = [&](Exception& e) {
    // A handler that raises itself has nowhere to go: the caller is a window
    // procedure or the message loop.
    try {
      if (OnException)
        OnException(Sender, e);
      else
        ShowException(e);
    } catch (...) {
    }
  };
  try {
    // Rethrowing sorts the exception by type. EAbort ends an operation silently; exceptions of
    // other kinds are wrapped in an Exception, so OnException and ShowException deal with one type
    // only. The method has to be called while an exception is being handled, otherwise there is
    // nothing to report.
    std::rethrow_exception(current);
  } catch (EAbort&) {
  } catch (Exception& e) {
    report(e);
  } catch (std::exception& e) {
    Exception wrapped(UTF8ToString(e.what()));
    report(wrapped);
  } catch (...) {
    Exception wrapped(L"Unknown exception");
    report(wrapped);
  }
}

void TApplication::ShowException(Exception& E) {
  String text = E.Message;
  // Adds a full stop when the last character sorts after '.', as letters and digits do: "File not
  // found" becomes "File not found." A text that ends in '.', '!' or ')' is left as it is.
  if (!text.empty() && text.back() > L'.') text += L'.';
  MessageBox(text, Title(), MB_OK | MB_ICONSTOP);
}

// Makes the box modal to all windows of the thread: they are disabled and topmost ones are lowered
// so that none covers it. Both steps are undone on the normal path and when the box function
// raises. The windows must be enabled again before the former active window can be reactivated.
int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags) {
  HWND active = GetActiveWindow();
  HWND owner = active ? active : Handle();
  std::vector<HWND>* windows = DisableTaskWindows(nullptr);
  NormalizeTopMosts();
  int result = 0;
  try {
    result = gMessageBox(owner, Text, Caption.empty() ? Title() : Caption, Flags);
  } catch (...) {
    RestoreTopMosts();
    EnableTaskWindows(windows);
    throw;
  }
  RestoreTopMosts();
  EnableTaskWindows(windows);
  if (active && IsWindow(active)) SetActiveWindow(active);
  return result;
}

// ---------------------------------------------------------------------------
// Windows of the application
// ---------------------------------------------------------------------------

void TApplication::Minimize() {
  if (HWND main = MainFormHandle(); main && !IsIconic(main)) ShowWindow(main, SW_MINIMIZE);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (HWND main = MainFormHandle(); main && IsIconic(main)) ShowWindow(main, SW_RESTORE);
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  HWND main = MainFormHandle();
  if (!main) return;
  // Picks the popup last active under the main form, so a modal dialog comes to the front and not
  // the disabled form behind it.
  HWND last = GetLastActivePopup(main);
  if (last && IsWindowVisible(last) && IsWindowEnabled(last)) SetForegroundWindow(last);
}

void TApplication::NormalizeTopMosts() {
  // Calls nest: only the outermost one lowers the windows, and only the matching last
  // RestoreTopMosts raises them. A second pass in between would find no topmost windows and lose
  // the recorded list.
  if (topMostLevel_++ > 0) return;
  topMostList_.clear();
  EnumThreadWindows(GetCurrentThreadId(), &CollectTopMost, reinterpret_cast<LPARAM>(&topMostList_));
  for (HWND w : topMostList_)
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TApplication::RestoreTopMosts() {
  if (topMostLevel_ == 0 || --topMostLevel_ > 0) return;
  // Each window goes above those raised before it, so walking the list backwards leaves the first
  // recorded one on top. Windows destroyed in the meantime are skipped.
  for (auto it = topMostList_.rbegin(); it != topMostList_.rend(); ++it)
    if (IsWindow(*it)) SetWindowPos(*it, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  topMostList_.clear();
}

void TApplication::ModalStarted() {
  // Modal forms may open further modal forms; the events fire only for the first to start and the
  // last to finish.
  if (++modalLevel_ == 1 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
  if (modalLevel_ > 0 && --modalLevel_ == 0 && OnModalEnd) OnModalEnd(this);
}

bool TApplication::IsShortCut(TWMKey& Message, TCustomForm* from) {
  bool handled = false;
  if (OnShortCut) OnShortCut(Message, handled);
  if (handled) return true;
  HWND main = MainFormHandle();
  // The form that passes the key on is given as `from` and is not asked again. A main form
  // disabled by a modal window gets no shortcuts either.
  return mainForm_ && mainForm_ != from && main && IsWindowEnabled(main) && mainForm_->IsFormShortCut(Message);
}

// ---------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------

bool TApplication::HelpCommand(int Command, NativeInt Data) {
  bool callHelp = true;
  bool result = false;
  // The handler can clear callHelp to keep WinHelp from running, and its own result then stands.
  // Otherwise the result of WinHelp replaces it, provided a help file is set.
  if (OnHelp) result = OnHelp(static_cast<Word>(Command), Data, callHelp);
  if (callHelp && !helpFile_.empty())
    result = WinHelpW(Handle(), helpFile_.c_str(), static_cast<UINT>(Command), static_cast<ULONG_PTR>(Data)) != 0;
  return result;
}

bool TApplication::HelpContext(THelpContext Context) { return HelpCommand(HELP_CONTEXT, Context); }

bool TApplication::HelpJump(const String& JumpID) {
  return HelpCommand(HELP_KEY, reinterpret_cast<NativeInt>(JumpID.c_str()));
}

// ---------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------

void TApplication::SetShowHint(bool value) {
  if (showHint_ == value) return;
  showHint_ = value;
  if (!value) {
    CancelHint();
    if (hintWindow_) FreeAndNil(hintWindow_);
  }
}

void TApplication::SetHintColor(TColor value) {
  hintColor_ = value;
  if (hintWindow_) hintWindow_->SetColor(value);
}

void TApplication::SetHint(const String& value) {
  if (hint_ == value) return;
  hint_ = value;
  if (OnHint) OnHint(this);
}

void TApplication::StartHintTimer(int Value, int Mode) {
  StopHintTimer();
  hintTimerMode_ = Mode;
  // A pause of zero or less becomes one millisecond, so the hint still comes through the timer and
  // not from within the mouse message.
  if (Value <= 0) Value = 1;
  SetTimer(Handle(), kHintTimer, static_cast<UINT>(Value), nullptr);
}

void TApplication::StopHintTimer() {
  if (hintTimerMode_ != htmNone) {
    // Uses the stored handle and not Handle(), which would create a window just to stop a timer in
    // it.
    if (HWND h = handle_.load()) KillTimer(h, kHintTimer);
    hintTimerMode_ = htmNone;
  }
}

// The control under a mouse message's point. While no window holds the mouse, the system
// gives a move to the window under the pointer: that window's own control (or the windowless
// one inside it there) is the one under the point, found without asking the window server
// which window is there (a round trip, and a hit test sent through every thread hook). While
// one holds it, the window under the point is asked for.
namespace {
TControl* MouseTargetOf(TControl* AControl, TPoint AClientPos, TPoint AScreenPos) {
  auto* window = dynamic_cast<TWinControl*>(AControl);
  if (window && window->HandleAllocated() && window->ClientRect().Contains(AClientPos) && !GetCapture()) {
    if (TControl* inner = window->ControlAtPos(AClientPos, true)) return inner;
    return window;
  }
  return FindDragTarget(AScreenPos, true);
}
}  // namespace

// Decides on each mouse message whether a hint is due. Movement inside the area of the hint
// already shown changes nothing; elsewhere the pause starts again. While a hint is active the
// short pause is used, so going along a row of buttons shows their hints quickly. The control can
// alter the pause through CM_HINTSHOWPAUSE.
void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!showHint_ || !Control) return;
  const auto& mouse = reinterpret_cast<TWMMouse&>(Message);
  const TPoint clientPos(mouse.XPos, mouse.YPos);
  const TPoint screenPos = Control->ClientToScreen(clientPos);
  TControl* newHintControl = HintControlOf(MouseTargetOf(Control, clientPos, screenPos));
  if (!newHintControl) {
    CancelHint();
    return;
  }
  if (newHintControl == hintControl_ && hintCursorRect_.Contains(screenPos)) return;
  const bool wasActive = hintActive_;
  int pause = wasActive ? hintShortPause_ : hintPause_;
  newHintControl->Perform(CM_HINTSHOWPAUSE, wasActive, reinterpret_cast<LPARAM>(&pause));
  HideHint();
  hintControl_ = newHintControl;
  // With no area recorded, further moves over the same control restart the timer, so the hint
  // appears once the mouse has rested for the full pause.
  hintCursorRect_ = TRect();
  StartHintTimer(pause, htmShow);
}

void TApplication::HintTimerExpired() {
  // The mode is read first because StopHintTimer resets it. Stopping also makes the timer fire
  // only once, as a system timer would otherwise repeat.
  const int mode = hintTimerMode_;
  StopHintTimer();
  switch (mode) {
    case htmShow:
    case htmReshow:
      if (hintControl_) ActivateHint(Mouse ? Mouse->CursorPos() : TPoint());
      break;
    case htmHide:
      // The hint stays away until the mouse moves to another control.
      HideHint();
      break;
  }
}

// Fills in a THintInfo with defaults, lets the control (CM_HINTSHOW, where 0 means show) and then
// OnShowHint change it, and shows the hint from what remains. Either step may free the control, so
// the watch is checked after each before `control` is used again.
void TApplication::ActivateHint(TPoint CursorPos) {
  if (!hintControl_) hintControl_ = HintControlOf(FindDragTarget(CursorPos, true));
  if (!hintControl_ || !showHint_) {
    CancelHint();
    return;
  }
  TControl* control = hintControl_;
  THintInfo info;
  info.HintControl = control;
  info.HintWindowClass = HintWindowClass ? HintWindowClass : THintWindow::StaticClass();
  // With a cursor 32 pixels high the margin is 32 * 2 / 3 = 21, so a mouse at (100, 200) puts the
  // hint at (100, 221).
  info.HintPos = {CursorPos.X, CursorPos.Y + CursorHeightMargin()};
  info.HintMaxWidth = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
  info.HintColor = hintColor_;
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(CursorPos);
  info.HintStr = GetShortHint(HintOf(control));
  info.ReshowTimeout = 0;
  info.HideTimeout = hintHidePause_;
  TObjectWatch guard(control);
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (!guard.Alive()) return;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  // OnShowHint may free the control (the hint's subject goes as it shows).
  if (!guard.Alive()) return;
  hintActive_ = canShow;
  if (canShow && !info.HintStr.empty()) {
    // A control may ask for its own kind of hint window. The present one is kept while the class
    // matches and replaced when it differs.
    if (hintWindow_ && hintWindow_->ClassType() != info.HintWindowClass) FreeAndNil(hintWindow_);
    if (!hintWindow_) {
      hintWindow_ = dynamic_cast<THintWindow*>(info.HintWindowClass->NewInstance(this));
      if (!hintWindow_) return;
    }
    hintWindow_->SetColor(info.HintColor);
    TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    // CalcHintRect gives a rectangle for the text alone; adding HintPos moves it to its place on
    // the screen.
    r = {r.Left + info.HintPos.X, r.Top + info.HintPos.Y, r.Right + info.HintPos.X, r.Bottom + info.HintPos.Y};
    hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
    const TPoint topLeft = control->ClientToScreen(info.CursorRect.TopLeft());
    const TPoint bottomRight = control->ClientToScreen(info.CursorRect.BottomRight());
    // Kept in screen coordinates, because HintMouseMessage compares it with the screen position of
    // later mouse moves.
    hintCursorRect_ = {topLeft, bottomRight};
    if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout, htmHide);
    return;
  }
  if (info.ReshowTimeout > 0)
    StartHintTimer(info.ReshowTimeout, htmReshow);
  else
    HideHint();
}

// Only hides the window and keeps hintControl_ and hintCursorRect_. That is why a hint that timed
// out does not come back while the mouse stays in the same area. CancelHint clears them as well,
// so the next move can start a new hint.
void TApplication::HideHint() {
  if (hintWindow_ && hintWindow_->HandleAllocated() && IsWindowVisible(hintWindow_->WindowHandle()))
    ShowWindow(hintWindow_->WindowHandle(), SW_HIDE);
}

void TApplication::CancelHint() {
  if (!hintControl_ && !hintActive_) return;
  HideHint();
  hintControl_ = nullptr;
  hintActive_ = false;
  hintCursorRect_ = TRect();
  StopHintTimer();
}

namespace {

void HookControlDestroyed(TControl* control) {
  if (!Application) return;
  Application->ControlDestroyed(control);
}

}  // namespace

// Drops each pointer held here to a control that is going away, so that no later mouse message,
// timer or idle step uses it.
void TApplication::ControlDestroyed(TControl* control) {
  // A control freed while another program has the focus was never replaced as the screen's
  // active control (no form of ours took the focus from it): the screen must not keep it.
  if (Screen) {
    if (Screen->activeControl_ == control) Screen->activeControl_ = nullptr;
    if (Screen->lastActiveControl_ == control) Screen->lastActiveControl_ = nullptr;
  }
  if (mouseControl_ == control) mouseControl_ = nullptr;
  if (hintControl_ == control) CancelHint();
  if (control == hintWindow_) hintWindow_ = nullptr;
}

// ---------------------------------------------------------------------------
// Module start-up
// ---------------------------------------------------------------------------

namespace {

// The callback exception handler before FormsInitialize installed the
// application's.
TCallbackExceptionHandler& PreviousCallbackHandler() {
  static TCallbackExceptionHandler previous = nullptr;
  return previous;
}

}  // namespace

void FormsInitialize() {
  // From here on an exception in any window, hook, enumeration or timer
  // procedure reaches Application->HandleException (OnException).
  PreviousCallbackHandler() = SetCallbackExceptionHandler(&ApplicationHandleException);
  RegisterClasses({TForm::StaticClass(), THintWindow::StaticClass()});
  HintWindowClass = THintWindow::StaticClass();
  try {
    Mouse = Make<TMouse>();
    Screen = Make<TScreen>(nullptr);   // raises when the system's fonts cannot be made
    Application = Make<TApplication>(nullptr);
  } catch (...) {
    // Nothing half made stays behind: a later start-up starts afresh.
    FormsFinalize();
    throw;
  }
  // The hooks go in only after all three objects exist, so a failed start leaves none of them
  // installed.
  TControlsHooks& hooks = ControlsHooks();
  hooks.CursorHandle = &HookCursorHandle;
  hooks.ScreenCursor = &HookScreenCursor;
  hooks.HintMouseMessage = &HookHintMouseMessage;
  hooks.ControlDestroyed = &HookControlDestroyed;
  TActionDispatchHooks actions;
  actions.ApplicationExecute = [](TBasicAction* a) { return AppActionHook(a, true); };
  actions.ApplicationUpdate = [](TBasicAction* a) { return AppActionHook(a, false); };
  actions.TargetExecute = [](TBasicAction* a) { return TargetAction(a, true); };
  actions.TargetUpdate = [](TBasicAction* a) { return TargetAction(a, false); };
  SetActionDispatchHooks(actions);
  RegisterFindGlobalComponentProc(&FindGlobalForm);
}

void FormsFinalize() {
  // Undoes FormsInitialize. The hooks go first, so that controls and actions no longer call into
  // objects about to be freed.
  UnregisterFindGlobalComponentProc(&FindGlobalForm);
  SetActionDispatchHooks(TActionDispatchHooks{});
  TControlsHooks& hooks = ControlsHooks();
  hooks.CursorHandle = nullptr;
  hooks.ScreenCursor = nullptr;
  hooks.HintMouseMessage = nullptr;
  hooks.ControlDestroyed = nullptr;
  // The forms go while Application still answers (their OnDestroy may ask it).
  if (Application) Application->DestroyComponents();
  // Application goes before Screen and Mouse, which its destructor and the components it owns may
  // still use.
  FreeAndNil(Application);
  FreeAndNil(Screen);
  FreeAndNil(Mouse);
  HintWindowClass = nullptr;
  UnRegisterClasses({TForm::StaticClass(), THintWindow::StaticClass()});
  SetCallbackExceptionHandler(PreviousCallbackHandler());
  PreviousCallbackHandler() = nullptr;
}
