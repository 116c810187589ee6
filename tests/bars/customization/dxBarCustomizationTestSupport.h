// A form with a bar manager and one docked toolbar, shown on the screen, and
// real mouse input for the customization form's tests: the cursor is put
// where the messages say and the window under it gets them.
#pragma once

#include "bars/customization/dxBarCustForm.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarSelection.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class TButton;
class TEdit;

class TCustomizedForm : public TForm {
  DECLARE_CLASS(TCustomizedForm, TForm)
  explicit TCustomizedForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

class TCustomizationFormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Double-clicks the top dock beside the toolbar, as a user opens the form.
  void DoubleClickTopDock();
  // A press and release of the left button at the centre of the control.
  void ClickControl(TControl* AControl);
  static TdxBarCustomizationForm* OpenForm() {
    return dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  }
  void SendMouse(UINT AMessage, TPoint AScreen, WPARAM AKeys);
  // A press and release of the left button at the point, both queued before
  // either is handled.
  void ClickAt(TPoint AScreen);

  TCustomizedForm* Form = nullptr;
  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;
};

// Runs the steps one after another inside a modal dialog's loop: each step
// posts its input, and the next step comes once that input went through. A
// dialog that is not up yet (its key is still in the input queue, behind the
// posted messages) is waited for: the window's activation starts the next
// step.
template <class TDialog>
class TModalScript {
 public:
  explicit TModalScript(std::vector<std::function<void(TDialog*)>> ASteps) : FSteps(std::move(ASteps)) {
    FHelper = AllocateHWnd([this](TMessage& m) {
      if (m.Msg != WM_APP) {
        m.Result = DefWindowProcW(FHelper, m.Msg, m.WParam, m.LParam);
        return;
      }
      TDialog* dialog = nullptr;
      for (int i = 0; i < Screen->CustomFormCount() && !dialog; ++i)
        if (auto* form = dynamic_cast<TDialog*>(Screen->CustomForms(i)); form && form->Visible()) dialog = form;
      if (next >= FSteps.size()) return;
      if (!dialog) {
        FWaiting = true;
        return;
      }
      FSteps[next++](dialog);
      PostMessageW(FHelper, WM_APP, 0, 0);
    });
    Current() = this;
    FActivation = SetWindowsHookExW(WH_CBT, &ActivationHook, nullptr, GetCurrentThreadId());
    PostMessageW(FHelper, WM_APP, 0, 0);
  }
  ~TModalScript() {
    UnhookWindowsHookEx(FActivation);
    if (Current() == this) Current() = nullptr;
    DeallocateHWnd(FHelper);
  }
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;
  size_t next = 0;

 private:
  static TModalScript*& Current() {
    static TModalScript* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK ActivationHook(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HCBT_ACTIVATE && Current() && std::exchange(Current()->FWaiting, false))
      PostMessageW(Current()->FHelper, WM_APP, 0, 0);
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  std::vector<std::function<void(TDialog*)>> FSteps;
  HWND FHelper = nullptr;
  HHOOK FActivation = nullptr;
  bool FWaiting = false;
};

// Input for a drag's own message loop. The loop starts inside the dispatch of
// the press (or of the move that starts the drag) and first flushes the
// pending mouse messages, so the input meant for it is posted from a marker
// message that the loop itself dispatches. A second marker, dispatched once
// that input went through, ends a loop that is still running by taking the
// capture away, so that a faulty loop fails the test instead of hanging it.
class TDragInfoScript {
 public:
  explicit TDragInfoScript(std::function<void()> AInput) : FInput(std::move(AInput)) {
    FWindow = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == WM_APP) {
        DraggingSeen = DraggingNow();
        FInput();
        if (AutoEnd) PostEnd();
      } else if (m.Msg == WM_APP + 2) {
        if (OnSent) OnSent();
      } else if (m.Msg == WM_APP + 1) {
        LoopStillRunning = DraggingNow();
        if (GetCapture()) ReleaseCapture();
      } else {
        m.Result = DefWindowProcW(FWindow, m.Msg, m.WParam, m.LParam);
      }
    });
  }
  ~TDragInfoScript() { DeallocateHWnd(FWindow); }
  TDragInfoScript(const TDragInfoScript&) = delete;
  TDragInfoScript& operator=(const TDragInfoScript&) = delete;
  void PostStart() { PostMessageW(FWindow, WM_APP, 0, 0); }
  // The closing marker; any thread may post it.
  void PostEnd() { PostMessageW(FWindow, WM_APP + 1, 0, 0); }
  HWND Window() const { return FWindow; }
  // Without it the input posts the closing marker itself.
  bool AutoEnd = true;
  // Runs for a WM_APP + 2 sent to the window (from another thread too).
  std::function<void()> OnSent;

  bool DraggingSeen = false;
  bool LoopStillRunning = false;

 private:
  static bool DraggingNow() {
    IdxBarDesignController* controller = dxBarDesignControllerSlot();
    return controller && controller->IsItemDragging();
  }
  std::function<void()> FInput;
  HWND FWindow = nullptr;
};

// Posts a mouse message to the window that holds the capture (else to the
// window under the point), with the cursor put there as a real mouse would.
inline void DragInfoPostMouse(UINT AMessage, TPoint AScreen, WPARAM AKeys, HWND AWnd = nullptr) {
  SetCursorPos(AScreen.X, AScreen.Y);
  HWND wnd = AWnd ? AWnd : (GetCapture() ? GetCapture() : WindowFromPoint(POINT{AScreen.X, AScreen.Y}));
  POINT client{AScreen.X, AScreen.Y};
  ScreenToClient(wnd, &client);
  PostMessageW(wnd, AMessage, AKeys, MAKELPARAM(client.x, client.y));
}

// Presses the left button on a list and moves it far enough for the platform's
// drag detection, which measures from where the cursor is at the press (the
// cursor stays there until the move is read); then lets the script run.
inline void DragInfoStartListDrag(TWinControl* AList, TPoint APress, TDragInfoScript& AScript) {
  DragInfoPostMouse(WM_LBUTTONDOWN, APress, MK_LBUTTON, AList->Handle());
  const TPoint away = AList->ScreenToClient(TPoint(APress.X - 40, APress.Y));
  PostMessageW(AList->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.X, away.Y));
  AScript.PostStart();
}

// The captions of a toolbar's links, in order.
inline std::vector<String> BarLinkCaptions(TdxBar* ABar) {
  std::vector<String> captions;
  for (int i = 0; i < ABar->ItemLinks()->Count(); ++i) captions.push_back(ABar->ItemLinks()->Items(i)->Caption());
  return captions;
}

// Empties the edit and types the text into it as characters.
void TypeInto(TEdit* AEdit, const wchar_t* AText);
// A press and release of the left button at the centre of a button's window.
void ClickButton(TButton* AButton);

// A designer that keeps any number of selected objects, as the host's form designer does.
class TListSyncDesigner : public IdxBarDesigner {
 public:
  bool CanDeleteComponent(TComponent*) override { return true; }
  TdxBarSelectionStatus GetSelectionStatus(TPersistent* AObject) override {
    return std::count(Selection.begin(), Selection.end(), AObject) ? ssActiveSelected : ssUnselected;
  }
  void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) override {
    if (AOperation == soExclusive) Selection.clear();
    std::erase(Selection, AObject);
    if (AOperation != soExclude) Selection.push_back(AObject);
    // The host's designer tells the open form of every change.
    if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm()) form->DesignSelectionChanged(nullptr);
  }
  // As the host's designer does: the base with the first number no other component has.
  String UniqueName(const String& ABaseName) override { return ABaseName + IntToStr(++NameCount); }
  void ShowDefaultEventHandler(TComponent*) override {}
  void GetSelection(TdxObjectList* AList) override {
    for (TPersistent* object : Selection) AList->Add(object);
  }
  static IdxBarDesigner* Lookup(TdxBarManager*) { return Current; }
  static inline TListSyncDesigner* Current = nullptr;
  std::vector<TPersistent*> Selection;
  int NameCount = 0;
};

class TListSyncDesignedForm : public TForm {
 public:
  explicit TListSyncDesignedForm(TComponent* AOwner) : TForm(AOwner, 0) { SetDesigning(true); }
};

// Gives the control's form the activation and the control the focus, as a
// click would.
inline void FocusFormControl(TWinControl* AControl) {
  const HWND form = GetAncestor(AControl->Handle(), GA_ROOT);
  SetForegroundWindow(form);
  SetActiveWindow(form);
  ::SetFocus(AControl->Handle());
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == form && GetFocus() == AControl->Handle(); }));
}

// One round of the application's message loop, as the program runs it,
// then a wait for the next message.
inline void ApplicationLoopStep() {
  Application->ProcessMessages();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
}

// A key typed into the focused control, with Ctrl held or not, as a user
// types it: it passes the bars' keyboard hook, which sees every key of the
// form first, and the application's loop.
inline void TypeKeyInto(TWinControl* AControl, WORD AKey, bool ACtrl = false) {
  FocusFormControl(AControl);
  std::vector<std::pair<WORD, bool>> keys{{AKey, false}, {AKey, true}};
  if (ACtrl) {
    keys.insert(keys.begin(), {WORD(VK_CONTROL), false});
    keys.push_back({WORD(VK_CONTROL), true});
  }
  ASSERT_TRUE(PressKeys(keys, false, &ApplicationLoopStep));
  Application->ProcessMessages();
}

inline void ListSyncKey(TListBox* AList, WORD AKey, bool ACtrl) { TypeKeyInto(AList, AKey, ACtrl); }

