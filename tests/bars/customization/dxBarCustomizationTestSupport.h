// A form with a bar manager and one docked toolbar, shown on the screen, and
// the customization form's tests' input: real mouse and keys (SendInput),
// which the bars' hooks, the disabled customized form, the capture and the
// focus route as they route a user's.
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
#include "tests/support/MouseInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class TButton;
class TEdit;
class TdxBarPopupMenu;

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
  // A click of the left button at the centre of the control.
  void ClickControl(TControl* AControl);
  static TdxBarCustomizationForm* OpenForm() {
    return dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  }
  // Real mouse input run through the application's loop: while the
  // customization form is up the customized form is disabled, and the bars'
  // mouse hook hands a press over it to the toolbar under the pointer.
  void Mouse(const std::vector<TPointerEvent>& AEvents);
  // A click of the left (or right) button at the point; ADouble makes it a
  // double click.
  void ClickAt(TPoint AScreen, bool ARight = false, bool ADouble = false);

  TCustomizedForm* Form = nullptr;
  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;
};

// One round of the application's message loop, as the program runs it,
// then a wait for the next message.
inline void ApplicationLoopStep() {
  Application->ProcessMessages();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
}

// The centre of a control on the screen.
inline POINT ControlCentre(TControl* AControl) {
  const TPoint p = AControl->ClientToScreen(TPoint(AControl->Width() / 2, AControl->Height() / 2));
  return POINT{p.X, p.Y};
}

// The visible form of the class, nil when none is up.
template <class TDialog>
TDialog* ShownDialog() {
  for (int i = 0; i < Screen->CustomFormCount(); ++i)
    if (auto* form = dynamic_cast<TDialog*>(Screen->CustomForms(i)); form && form->Visible()) return form;
  return nullptr;
}

// A click at the centre of a button (or any control).
inline std::vector<INPUT> ClickControlInputs(TControl* AControl) { return ClickInputs(ControlCentre(AControl)); }

// A click on a list's row, with Ctrl held or not.
std::vector<INPUT> ClickRowInputs(TListBox* AList, int ARow, bool ACtrl = false);

// A click on a list's row run through the application's loop.
void ClickListRow(TListBox* AList, int ARow, bool ACtrl = false);

// Drops the design-time menu down from its "... modify" button and clicks
// the entry, as a user picks it; AWhileOpen looks at the menu first, from
// inside the menu's own loop.
void PickFromModifyMenu(TdxBarCustomCustomizationForm* AForm, TdxBarPopupMenu* AMenu, TdxBarItem* AEntry,
                        const std::function<void()>& AWhileOpen = {});

// The edit clicked, its text selected (Home, Shift+End) and the text typed
// over it, as a user replaces what a dialog proposes.
std::vector<INPUT> TypeIntoInputs(TEdit* AEdit, const wchar_t* AText);

// Runs the steps one after another inside a modal dialog's loop: each step
// looks at the dialog and answers the input it gives it (see TInputScript);
// the next step comes once that input went through. The first step waits
// for the dialog: it runs in the loop that the code or the input opening the
// dialog starts.
template <class TDialog>
class TModalScript {
 public:
  using TStep = std::function<std::vector<INPUT>(TDialog*)>;
  explicit TModalScript(std::vector<TStep> ASteps) : FScript(Wrap(std::move(ASteps))) { FScript.Start(); }
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;
  // The steps that ran.
  size_t next = 0;

 private:
  std::vector<TInputScript::TStep> Wrap(std::vector<TStep> ASteps) {
    std::vector<TInputScript::TStep> steps;
    for (TStep& step : ASteps)
      steps.push_back([this, step = std::move(step)]() -> TStepInputs {
        TDialog* dialog = ShownDialog<TDialog>();
        if (!dialog) return std::nullopt;
        ++next;
        return step(dialog);
      });
    return steps;
  }
  TInputScript FScript;
};

// A drag with the left button as a user makes it: the pointer goes to the
// press point and presses; then it moves away, far enough to start the drag,
// whose loop then gets the rest: the moves to the target and the release
// (and keys between them: Ctrl to copy, Esc to cancel). Each part is sent
// once the one before went through, so the press is read where it was made
// and the drag loop is running when the moves come. When the last part went
// through, a drag still running is ended by taking its capture away, so
// that a faulty loop fails the test instead of hanging it.
class TItemDragScript {
 public:
  TItemDragScript(TPoint APress, TPoint AAway, std::vector<std::function<std::vector<INPUT>()>> AInDrag);
  bool Run() { return FScript.Run(&ApplicationLoopStep); }

  bool DraggingSeen = false;
  bool LoopStillRunning = false;

 private:
  static bool DraggingNow() {
    IdxBarDesignController* controller = dxBarDesignControllerSlot();
    return controller && controller->IsItemDragging();
  }
  TInputScript FScript;
};

// A move of the pointer with the left button held, and its release.
inline std::vector<INPUT> DragMoveInputs(TPoint AAt) { return MouseInputs({{AAt.X, AAt.Y, 0}}); }
inline std::vector<INPUT> DropInputs(TPoint AAt) {
  return MouseInputs({{AAt.X, AAt.Y, 0}, {AAt.X, AAt.Y, MOUSEEVENTF_LEFTUP}});
}

// The captions of a toolbar's links, in order.
inline std::vector<String> BarLinkCaptions(TdxBar* ABar) {
  std::vector<String> captions;
  for (int i = 0; i < ABar->ItemLinks()->Count(); ++i) captions.push_back(ABar->ItemLinks()->Items(i)->Caption());
  return captions;
}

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

