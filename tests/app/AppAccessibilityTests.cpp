// The main window's toolbar as accessibility clients see it through the
// platform's accessibility library: its eleven buttons by their captions,
// with roles and states that follow the pointer and the model, and the
// default action of "退出系统" closing the window. Read in this process and
// from a client program in a process of its own.
#include "app/Unit5.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/AccessibleIds.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include "platform/core/ComObj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef LANZE_ACCCLIENT_EXE
#error "LANZE_ACCCLIENT_EXE (the path of accclient.exe) must be defined by the build"
#endif

namespace {

// The buttons in their order on the toolbar.
const wchar_t* const kAppAccButtons[] = {L"订单查询", L"订单管理", L"生产排单", L"生产用料统计",
                                         L"材料库",   L"五金件",   L"封边带",   L"工艺设置",
                                         L"修改密码", L"远程协助", L"退出系统"};
constexpr LONG kAppAccButtonCount = 11;

std::wstring AppAccName(IAccessible* AObject) {
  if (!AObject) return L"(no object)";
  BSTR name = nullptr;
  AObject->get_accName(AccChildId(CHILDID_SELF), &name);
  std::wstring result = AccTakeText(name);
  return result;
}

LONG AppAccInt(IAccessible* AObject, HRESULT (STDMETHODCALLTYPE IAccessible::*AGetter)(VARIANT, VARIANT*)) {
  if (!AObject) {
    ADD_FAILURE() << "no object";
    return -1;
  }
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(S_OK, (AObject->*AGetter)(AccChildId(CHILDID_SELF), &value));
  const LONG result = V_VT(&value) == VT_I4 ? V_I4(&value) : -1;
  VariantClear(&value);
  return result;
}
LONG AppAccState(IAccessible* AObject) { return AppAccInt(AObject, &IAccessible::get_accState); }
LONG AppAccRole(IAccessible* AObject) { return AppAccInt(AObject, &IAccessible::get_accRole); }

TComPtr<IAccessible> AppAccChild(IAccessible* AParent, LONG AId) {
  TComPtr<IDispatch> child;
  EXPECT_EQ(S_OK, AParent->get_accChild(AccChildId(AId), child.put())) << AId;
  return child.query<IAccessible>();
}

// The output of a program run to its end while this thread's messages are
// dispatched: the program calls into this thread's objects.
struct TAppAccRun {
  bool Ended = false;
  DWORD ExitCode = 0;
  std::string Output;
};

TAppAccRun AppAccRunPumping(std::wstring ACommandLine) {
  TAppAccRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, ACommandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (started) {
    CloseHandle(process.hThread);
    // Bounds a hang only: starting a program on a loaded machine may take long.
    run.Ended = WaitUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; },
                          [&] {
                            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT);
                            PumpQueuedMessages();
                          },
                          120000);
    if (!run.Ended) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hProcess);
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) run.Output.append(buffer, read);
  }
  CloseHandle(readEnd);
  return run;
}

class AppAccessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = Own(static_cast<TForm5*>(TForm5::StaticClass()->NewInstance(nullptr)));
    Form->SetWindowState(wsNormal);
    Form->SetBounds(20, 20, 900, 500);
    // The pointer waits outside the form: left over on a button by an
    // earlier test, it would make that button hot.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    Form->Show();
    PumpQueuedMessages();
    Toolbar = dynamic_cast<TdxBarControl*>(Form->ExpMenu->Control()->BarControlObject());
    ASSERT_NE(Toolbar, nullptr);
    ASSERT_TRUE(Toolbar->HandleAllocated());
  }
  void TearDown() override {
    if (Form->Visible()) Form->Close();
    PumpQueuedMessages();
  }

  TComPtr<IAccessible> ObjectOf(HWND AWnd) {
    TComPtr<IAccessible> object;
    EXPECT_EQ(S_OK, AccessibleObjectFromWindow(AWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               object.put_void()));
    return object;
  }
  TComPtr<IAccessible> Button(LONG AIndex) {
    TComPtr<IAccessible> toolbar = ObjectOf(Toolbar->WindowHandle());
    return toolbar ? AppAccChild(toolbar.get(), AIndex + 1) : TComPtr<IAccessible>();
  }
  TPoint ButtonCenter(int AIndex) {
    const TRect r = Form->ExpMenu->ItemLinks()->Items(AIndex)->ItemRect();
    return Toolbar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }

  Owned<TForm5> Form;
  TdxBarControl* Toolbar = nullptr;
};

}  // namespace

TEST_F(AppAccessibility, TheToolbarsChildrenAreItsElevenButtonsByCaption) {
  TComPtr<IAccessible> toolbar = ObjectOf(Toolbar->WindowHandle());
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(ROLE_SYSTEM_TOOLBAR, AppAccRole(toolbar.get()));
  LONG count = 0;
  ASSERT_EQ(S_OK, toolbar->get_accChildCount(&count));
  // The buttons, then the group of caption buttons, which a docked toolbar does not show.
  ASSERT_EQ(kAppAccButtonCount + 1, count);
  TComPtr<IAccessible> captionButtons = AppAccChild(toolbar.get(), count);
  ASSERT_TRUE(captionButtons);
  EXPECT_EQ(STATE_SYSTEM_INVISIBLE, AppAccState(captionButtons.get()));
  for (LONG i = 0; i < kAppAccButtonCount; ++i) {
    SCOPED_TRACE(Utf8(kAppAccButtons[i]));
    TComPtr<IAccessible> button = AppAccChild(toolbar.get(), i + 1);
    ASSERT_TRUE(button);
    EXPECT_EQ(std::wstring(kAppAccButtons[i]), AppAccName(button.get()));
    EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, AppAccRole(button.get()));
    EXPECT_EQ(0, AppAccState(button.get()) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE |
                                              STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_PRESSED));
  }

  // The dock above the form's client area lists the toolbar.
  auto* dock = dynamic_cast<TdxDockControl*>(Form->BarManager->Bars()->DockControls(dsTop)->DockControlObject());
  ASSERT_NE(dock, nullptr);
  TComPtr<IAccessible> top = ObjectOf(dock->WindowHandle());
  ASSERT_TRUE(top);
  ASSERT_EQ(S_OK, top->get_accChildCount(&count));
  ASSERT_EQ(1, count);
  TComPtr<IAccessible> docked = AppAccChild(top.get(), 1);
  ASSERT_TRUE(docked);
  EXPECT_EQ(toolbar.get(), docked.get()) << "in this process: the one object of the toolbar";
}

TEST_F(AppAccessibility, ButtonStatesFollowThePointerAndTheModel) {
  SetForegroundWindow(Form->WindowHandle());
  // Hot under the pointer.
  TdxBarItemLink* help = Form->ExpMenu->ItemLinks()->Items(9);
  const TPoint at = ButtonCenter(9);
  SendPointer(at.X, at.Y, 0);
  ASSERT_TRUE(PumpUntil([&] { return Toolbar->SelectedLink() == help; }));
  EXPECT_EQ(STATE_SYSTEM_HOTTRACKED, AppAccState(Button(9).get()) & (STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_PRESSED));
  EXPECT_EQ(0, AppAccState(Button(8).get()) & STATE_SYSTEM_HOTTRACKED);
  // Pressed while the mouse button holds it down; released away from it, no
  // click and no press.
  SendPointer(at.X, at.Y, MOUSEEVENTF_LEFTDOWN);
  PumpQueuedMessages();
  EXPECT_EQ(STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED, AppAccState(Button(9).get()));
  const TPoint away(at.X, at.Y + 200);
  SendPointer(away.X, away.Y, 0);
  SendPointer(away.X, away.Y, MOUSEEVENTF_LEFTUP);
  PumpQueuedMessages();
  EXPECT_EQ(0, AppAccState(Button(9).get()) & STATE_SYSTEM_PRESSED);
  EXPECT_TRUE(Form->Visible());
  // Pressed: a checked button that is down.
  Form->btnHelp->SetButtonStyle(bsChecked);
  Form->btnHelp->SetDown(true);
  PumpQueuedMessages();
  EXPECT_NE(0, AppAccState(Button(9).get()) & STATE_SYSTEM_PRESSED);
  EXPECT_EQ(0, AppAccState(Button(8).get()) & STATE_SYSTEM_PRESSED);
  Form->btnHelp->SetDown(false);
  PumpQueuedMessages();
  EXPECT_EQ(0, AppAccState(Button(9).get()) & STATE_SYSTEM_PRESSED);

  // Disabled by the model.
  Form->btnPassword->SetEnabled(false);
  PumpQueuedMessages();
  EXPECT_NE(0, AppAccState(Button(8).get()) & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(0, AppAccState(Button(7).get()) & STATE_SYSTEM_UNAVAILABLE);

  // A hidden window shows no button.
  Form->Hide();
  PumpQueuedMessages();
  for (LONG i : {0, 10}) EXPECT_NE(0, AppAccState(Button(i).get()) & STATE_SYSTEM_INVISIBLE) << i;
}

TEST_F(AppAccessibility, TheDefaultActionOfTheExitButtonClosesTheWindow) {
  TComPtr<IAccessible> exitButton = Button(10);
  ASSERT_TRUE(exitButton);
  ASSERT_EQ(L"退出系统", AppAccName(exitButton.get()));
  EXPECT_EQ(S_OK, exitButton->accDoDefaultAction(AccChildId(CHILDID_SELF)));
  // The click is posted: the client's call returns before the window goes.
  EXPECT_TRUE(Form->Visible());
  EXPECT_TRUE(PumpUntil([&] { return !Form->Visible(); }));
}

// Another process reads the toolbar through the library's marshalling and
// presses "退出系统"; its calls run here while this thread pumps messages.
TEST_F(AppAccessibility, AClientInAnotherProcessReadsTheButtonsAndClosesTheWindow) {
  const std::wstring command = L"\"" + WindowsPathOf(LANZE_ACCCLIENT_EXE) + L"\" " +
                               std::to_wstring(reinterpret_cast<ULONG_PTR>(Toolbar->WindowHandle())) + L" 退出系统";
  const TAppAccRun run = AppAccRunPumping(command);
  ASSERT_TRUE(run.Ended) << run.Output;
  EXPECT_EQ(0u, run.ExitCode) << run.Output;
  std::vector<std::string> lines;
  for (size_t start = 0; start < run.Output.size();) {
    size_t end = run.Output.find('\n', start);
    if (end == std::string::npos) end = run.Output.size();
    lines.push_back(run.Output.substr(start, end - start));
    start = end + 1;
  }
  // "children", then "child<TAB>name<TAB>role<TAB>state" per child, then "action<TAB>result".
  ASSERT_GE(lines.size(), static_cast<size_t>(kAppAccButtonCount + 2)) << run.Output;
  EXPECT_EQ(0u, lines[0].rfind("children\t", 0)) << lines[0];
  char role[16];
  std::snprintf(role, sizeof(role), "%lx", static_cast<unsigned long>(ROLE_SYSTEM_PUSHBUTTON));
  for (LONG i = 0; i < kAppAccButtonCount; ++i) {
    const std::string& line = lines[i + 1];
    const size_t stateAt = line.rfind('\t') + 1;
    EXPECT_EQ("child\t" + Utf8(kAppAccButtons[i]) + "\t" + role + "\t", line.substr(0, stateAt));
    EXPECT_EQ(0ul, std::strtoul(line.c_str() + stateAt, nullptr, 16) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))
        << line;
  }
  EXPECT_NE(std::string::npos, run.Output.find("action\t00000000")) << run.Output;
  EXPECT_TRUE(PumpUntil([&] { return !Form->Visible(); }));
}
