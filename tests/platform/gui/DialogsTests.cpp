// The file dialogs and the picture dialogs, driven by real keyboard input:
// once a dialog shows, a message its own loop dispatches sends it keys
// through the system's input queue, as a user's would arrive.
#include "FormsTestSupport.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtDlgs.h"
#include "platform/gui/Graphics.h"
#include "platform/core/SysUtils.h"

#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The batch goes to the system in one call, so no other input lands between its events. SendInput
// returns how many events it queued, and a smaller count means the input was blocked.
void SendKeys(std::vector<INPUT> inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  EXPECT_EQ(sent, inputs.size()) << "SendInput refused the keys";
}

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

// Press and release travel together, so a test does not leave the key held down for the next one.
void PressKey(WORD vk) { SendKeys({Key(vk, false), Key(vk, true)}); }

// Characters as the keyboard's Unicode packets.
void TypeText(const String& text) { SendKeys(UnicodeTextInputs(text)); }

// The temp path may come in its short 8.3 form. It is expanded here because a test compares it
// with the name the dialog returns. The path ends in a backslash, so callers append a file name
// directly.
String TempFolder() {
  Char dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  Char full[MAX_PATH];
  GetLongPathNameW(dir, full, MAX_PATH);
  return full;
}

// Runs a dialog and hands it `input` once it shows: a hook on the thread's
// window procedures sees the dialog's window shown (a dialog box shows
// itself when its loop first runs idle) and posts a marker, which that loop
// dispatches next, with the window up. Notes what the dialog reported
// meanwhile.
class TDialogDriver : public TObject {
 public:
  // Takes over the dialog's OnShow and OnClose. A test that needs its own handler must assign it
  // after constructing the driver, and the driver's count for that event then stays at zero. The
  // dialog is not owned and its events point at this object.
  TDialogDriver(TCommonDialog* dialog, std::function<void()> input) : dialog_(dialog), input_(std::move(input)) {
    dialog_->OnShow = TNotifyEvent::Bind<&TDialogDriver::Shown>(this);
    dialog_->OnClose = TNotifyEvent::Bind<&TDialogDriver::Closed>(this);
  }

  // Execute's result. Should the input never reach the dialog, the hang
  // guard closes it with IDCANCEL and the run fails.
  bool Run() {
    // A hook procedure receives no user pointer, so ShownProc finds its driver through this
    // static. It is set before the hook is installed, and it means one driver runs at a time.
    Current() = this;
    // This kind of hook is called after a window procedure has handled its message, so the show
    // has already taken effect when ShownProc looks.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &ShownProc, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook, nullptr);
    bool result = false;
    {
      THangGuard guard([this] {
        if (IsWindow(dialog_->Handle())) PostMessageW(dialog_->Handle(), WM_COMMAND, IDCANCEL, 0);
      });
      result = dialog_->Execute();
      EXPECT_FALSE(guard.Fired()) << "the keys did not reach the dialog";
    }
    UnhookWindowsHookEx(hook);
    Current() = nullptr;
    // Clearing the marker also rearms ShownProc, which ignores windows while a marker exists.
    marker_.reset();
    return result;
  }

  int Shows = 0, Closes = 0;
  HWND HandleWhenShown = nullptr;
  HWND Dialog = nullptr;   // the dialog window the hook saw shown
  bool VisibleWhenInputSent = false;
  bool ForegroundWhenInputSent = false;
  String Caption;
  // Starts as a non-null dummy, so finding nullptr here proves that Closed ran and saw the handle
  // already cleared.
  HWND HandleAfterClose = reinterpret_cast<HWND>(1);

 private:
  static TDialogDriver*& Current() {
    static TDialogDriver* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK ShownProc(int code, WPARAM wParam, LPARAM lParam) {
    GuardCallback([&] {
      TDialogDriver* self = Current();
      const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
      // The first dialog that shows takes the marker. Later ones, such as a message box, which has
      // the same window class, are passed over.
      if (code != HC_ACTION || !self || self->marker_ || call->message != WM_WINDOWPOSCHANGED) return;
      if (!(reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW)) return;
      // A file dialog can host child dialogs of the same class. Skipping children leaves the
      // top-level window that the keys are meant for.
      if (GetWindowLongPtrW(call->hwnd, GWL_STYLE) & WS_CHILD) return;
      Char cls[16] = L"";
      GetClassNameW(call->hwnd, cls, 16);
      if (String(cls) != L"#32770") return;   // the dialog box class
      self->Dialog = call->hwnd;
      self->marker_ = std::make_unique<TPostedAction>([self] { self->SendInput(); });
    });
    // The early returns above leave just the lambda, so the next hook is called on every path.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  void Shown(TObject* sender) {
    EXPECT_EQ(sender, dialog_);
    ++Shows;
    HandleWhenShown = dialog_->Handle();
  }
  void Closed(TObject*) {
    ++Closes;
    HandleAfterClose = dialog_->Handle();
  }
  // Records the window's state before running input_, because the input may close the dialog or
  // free it. The window is brought to the foreground first, since queued keys go to whichever
  // window has the focus.
  void SendInput() {
    VisibleWhenInputSent = IsWindowVisible(Dialog) != FALSE;
    Char text[256] = L"";
    GetWindowTextW(Dialog, text, 256);
    Caption = text;
    SetForegroundWindow(Dialog);
    ForegroundWhenInputSent = GetForegroundWindow() == Dialog;
    input_();
  }

  TCommonDialog* dialog_;
  std::function<void()> input_;
  std::unique_ptr<TPostedAction> marker_;
};

class DialogsTest : public FormsFixture {};

// Make is a plain function pointer. A captureless lambda converts to it when the return types
// match, hence the casts to TOpenDialog* in the table.
struct TDialogCase {
  const char* Name;
  TOpenDialog* (*Make)();
};

const TDialogCase kDialogs[] = {
    {"open", [] { return static_cast<TOpenDialog*>(Make<TOpenDialog>(nullptr)); }},
    {"save", [] { return static_cast<TOpenDialog*>(Make<TSaveDialog>(nullptr)); }},
    {"open, old style",
     [] {
       auto* d = Make<TOpenDialog>(nullptr);
       d->SetOptions(d->Options() + ofOldStyleDialog);
       return d;
     }},
    {"open picture", [] { return static_cast<TOpenDialog*>(Make<TOpenPictureDialog>(nullptr)); }},
    {"save picture", [] { return static_cast<TOpenDialog*>(Make<TSavePictureDialog>(Application)); }},
};

}  // namespace

TEST_F(DialogsTest, EachDialogShowsAndEscapeCancelsIt) {
  for (const TDialogCase& c : kDialogs) {
    SCOPED_TRACE(c.Name);
    auto dialog = Own(c.Make());
    // The title mixes Chinese characters with the case name, so a lossy conversion on the way to
    // the window would show up in the Caption check.
    dialog->SetTitle(L"岚泽 " + String(c.Name, c.Name + std::strlen(c.Name)));
    dialog->SetFileName(L"untouched.flt");
    // Declared after the dialog and so destroyed before it, while the events it bound still have a
    // living owner.
    TDialogDriver driver(dialog.get(), [] { PressKey(VK_ESCAPE); });
    EXPECT_FALSE(driver.Run());
    EXPECT_EQ(driver.Shows, 1);
    EXPECT_EQ(driver.Closes, 1);
    EXPECT_EQ(driver.HandleWhenShown, driver.Dialog) << "Handle is the dialog's window";
    EXPECT_TRUE(driver.VisibleWhenInputSent);
    EXPECT_TRUE(driver.ForegroundWhenInputSent);
    EXPECT_EQ(driver.Caption, dialog->Title());
    EXPECT_EQ(driver.HandleAfterClose, nullptr);
    EXPECT_FALSE(IsWindow(driver.Dialog));
    EXPECT_EQ(dialog->FileName(), L"untouched.flt") << "a cancelled dialog changes nothing";
    EXPECT_EQ(dialog->Files()->Count(), 0);
  }
}

// While the dialog shows (user code run by its loop), as it closes (OnClose
// after OK) or before it shows, as its form is told it is disabled, the
// dialog or the form that owns it is freed: Execute answers false, having
// chosen nothing for anyone, and touches neither.
TEST_F(DialogsTest, ADialogFreedWhileItRunsEndsItsExecute) {
  struct TFreeOnClose : TObject {
    TObject* Victim = nullptr;
    void Closed(TObject*) { TObject::Free(Victim); }
  };
  // The values double as indexes into names below, so both must keep the same order.
  enum TWhen { WhileShown, OnClose, AsDisabled };
  const String file = TempFolder() + L"lanze-dialog-freed.txt";
  // The file exists before the dialog opens, so Return in the OnClose case confirms a real name
  // and the dialog gets as far as closing with OK.
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  for (TWhen when : {WhileShown, OnClose, AsDisabled})
    for (bool freeForm : {false, true}) {
      const char* names[] = {"while shown", "OnClose after OK", "as the form is disabled"};
      SCOPED_TRACE(testing::Message() << names[when] << ", frees the " << (freeForm ? "form" : "dialog"));
      THeapGuard heap;
      auto* form = Make<TForm>(nullptr, 0);
      form->Show();
      SetForegroundWindow(form->Handle());
      PumpPending();
      auto* dialog = Make<TOpenDialog>(form);
      dialog->SetFileName(file);
      TObject* victim = freeForm ? static_cast<TObject*>(form) : dialog;
      TObjectWatch alive(victim);
      TObjectWatch formAlive(form);
      // This serves the first two moments. For OnClose it just confirms, and the freeing happens
      // later in TFreeOnClose. For AsDisabled the victim is gone before the dialog shows, so this
      // is not expected to run.
      TDialogDriver driver(dialog, [&] {
        if (when == OnClose) {
          PressKey(VK_RETURN);
          return;
        }
        TObject::Free(victim);
        if (!freeForm) PressKey(VK_ESCAPE);   // the dialog's window outlives its object
      });
      TFreeOnClose closing;
      closing.Victim = victim;
      // Replaces the handler the driver's constructor bound, so this line has to follow it.
      if (when == OnClose) dialog->OnClose = TNotifyEvent::Bind<&TFreeOnClose::Closed>(&closing);
      TFreeOnDisable disabling;
      disabling.Window = form;
      disabling.Victim = victim;
      if (when == AsDisabled) form->WindowProc = TWndMethod::Bind<&TFreeOnDisable::Proc>(&disabling);
      EXPECT_FALSE(driver.Run());
      EXPECT_FALSE(alive.Alive());
      // No OnShow means the free happened before the dialog came up, which is the moment this case
      // is about.
      if (when == AsDisabled) {
        EXPECT_EQ(driver.Shows, 0);
      }
      // The form survives when the dialog alone was freed. Execute must then have enabled it
      // again, or the user would be left with a dead window.
      if (formAlive.Alive()) {
        EXPECT_TRUE(IsWindowEnabled(form->Handle()));
        // The form gets its own window procedure back before it is freed, so the messages of its
        // destruction do not pass through the helper, whose victim is already gone.
        form->WindowProc = TWndMethod::Bind<&TForm::WndProc>(form);
        TObject::Free(form);
      }
    }
  DeleteFileW(file.c_str());
}

TEST_F(DialogsTest, PictureDialogsListTheRegisteredPictureFormats) {
  auto open = Own(Make<TOpenPictureDialog>(nullptr));
  auto save = Own(Make<TSavePictureDialog>(nullptr));
  EXPECT_EQ(open->Filter(), GraphicFilter(TGraphic::StaticClass()));
  EXPECT_EQ(save->Filter(), open->Filter());
  for (const Char* mask : {L"*.bmp", L"*.ico", L"*.emf", L"*.wmf", L"*.jpg"})
    EXPECT_NE(open->Filter().find(mask), String::npos) << mask;
}

TEST_F(DialogsTest, SaveDialogReturnsTheConfirmedNameWithTheDefaultExtension) {
  const String folder = TempFolder();
  const String expected = folder + L"lanze-dialog-save.txt";
  // A leftover file would make ofOverwritePrompt ask a question that the typed keys do not answer.
  DeleteFileW(expected.c_str());
  auto dialog = Own(Make<TSaveDialog>(nullptr));
  dialog->SetInitialDir(folder);
  dialog->SetFilter(L"Filters (*.flt)|*.flt|All files (*.*)|*.*");
  // Picks the second pair, *.*, which implies no extension. The .txt in the result must therefore
  // come from the default extension.
  dialog->SetFilterIndex(2);
  // Given with its dot, yet the expected name has a single one: lanze-dialog-save.txt.
  dialog->SetDefaultExt(L".txt");
  dialog->SetOptions(dialog->Options() + ofOverwritePrompt);
  TDialogDriver driver(dialog.get(), [] {
    TypeText(L"lanze-dialog-save");
    PressKey(VK_RETURN);
  });
  ASSERT_TRUE(driver.Run());
  EXPECT_TRUE(SameText(dialog->FileName(), expected)) << dialog->FileName();
  ASSERT_EQ(dialog->Files()->Count(), 1);
  EXPECT_EQ(dialog->Files()->Get(0), dialog->FileName());
  EXPECT_EQ(dialog->FilterIndex(), 2);
  EXPECT_EQ(driver.Closes, 1);
}

TEST_F(DialogsTest, OpenDialogWithMultiSelectReturnsEveryChosenFile) {
  const String folder = TempFolder() + L"lanze-dialog-open\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  // One name lies outside ASCII, so both the typing and the returned list must carry Unicode.
  const String names[] = {L"甲.flt", L"b.flt"};
  for (const String& name : names) {
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  auto dialog = Own(Make<TOpenDialog>(nullptr));
  dialog->SetInitialDir(folder);
  dialog->SetFilter(L"Filters (*.flt)|*.flt");
  dialog->SetOptions(dialog->Options() + ofAllowMultiSelect + ofFileMustExist);
  TDialogDriver driver(dialog.get(), [&] {
    // Several names go into the one edit field, each in quotes and parted by a space: "甲.flt"
    // "b.flt".
    TypeText(L"\"" + names[0] + L"\" \"" + names[1] + L"\"");
    PressKey(VK_RETURN);
  });
  // The result is kept and the files are removed before it is asserted, because a failing ASSERT
  // leaves the test at once and would skip the cleanup.
  const bool confirmed = driver.Run();
  for (const String& name : names) DeleteFileW((folder + name).c_str());
  RemoveDirectoryW(folder.c_str());
  ASSERT_TRUE(confirmed);
  std::vector<String> files;
  // The order and letter case of the returned names are not part of the check, so both lists are
  // lowered and sorted before they are compared.
  for (int i = 0; i < dialog->Files()->Count(); ++i) files.push_back(LowerCase(dialog->Files()->Get(i)));
  std::sort(files.begin(), files.end());
  std::vector<String> expected{LowerCase(folder + names[0]), LowerCase(folder + names[1])};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  // Whatever order the dialog chose, FileName must match the first entry of the unsorted list.
  EXPECT_EQ(dialog->FileName(), dialog->Files()->Get(0));
}
