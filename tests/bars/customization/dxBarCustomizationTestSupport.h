// A form with a bar manager and one docked toolbar, shown on the screen, and
// real mouse input for the customization form's tests: the cursor is put
// where the messages say and the window under it gets them.
#pragma once

#include "bars/customization/dxBarCustForm.h"
#include "bars/model/dxBar.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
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
// posts its input, and the next step comes once that input went through.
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
      if (!dialog || next >= FSteps.size()) return;
      FSteps[next++](dialog);
      PostMessageW(FHelper, WM_APP, 0, 0);
    });
    PostMessageW(FHelper, WM_APP, 0, 0);
  }
  ~TModalScript() { DeallocateHWnd(FHelper); }
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;
  size_t next = 0;

 private:
  std::vector<std::function<void(TDialog*)>> FSteps;
  HWND FHelper = nullptr;
};

// Empties the edit and types the text into it as characters.
void TypeInto(TEdit* AEdit, const wchar_t* AText);
// A press and release of the left button at the centre of a button's window.
void ClickButton(TButton* AButton);
