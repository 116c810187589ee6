/*
 * Builds and tears down the window that the customization tests work on, and turns user gestures
 * into queued mouse and key input. The fixture's click helpers send a gesture at once. The free
 * functions either return inputs for a script step or run a script of such steps, where a later
 * step can act inside the nested loop of a menu or drag that an earlier step opened. Positions are
 * worked out in screen pixels from the live controls, so the form must be shown and laid out
 * first.
 */
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"

#include "bars/controls/dxBarDockControl.h"
#include "bars/customization/dxBarCustomizationFormPainter.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSelection.h"
#include "platform/gui/StdCtrls.h"

BEGIN_CLASS(TCustomizedForm, TForm, (ConstructWith<TCustomizedForm, TComponent>))
END_CLASS

void TCustomizationFormTest::SetUp() {
  // The form covers x 40 to 600 and y 40 to 340, so the pointer starts outside it.
  SetCursorPos(0, 0);
  Form = Make<TCustomizedForm>(nullptr);
  Form->SetBounds(40, 40, 560, 300);
  Manager = Make<TdxBarManager>(Form);
  Manager->Categories()->Add(L"File");
  Toolbar = Manager->AddToolBar();
  Toolbar->SetCaption(L"Standard");
  Toolbar->SetDockingStyle(dsTop);
  // Order matters to the tests: link 0 is "Open" and link 1 is "Save".
  for (const wchar_t* caption : {L"Open", L"Save"}) {
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(caption);
    Toolbar->ItemLinks()->Add(button);
  }
  Toolbar->SetVisible(true);
  Form->Show();
  PumpQueuedMessages();
}

void TCustomizationFormTest::TearDown() {
  if (GetCapture()) ReleaseCapture();
  // Customizing ends while the manager still exists, because freeing the form also frees the
  // manager it owns. A test that frees the form itself must set Form and Manager to null.
  if (Manager && Manager->IsRunTimeCustomizing()) Manager->Customizing(false);
  TObject::Free(Form);
  PumpQueuedMessages();
}

void TCustomizationFormTest::Mouse(const std::vector<TPointerEvent>& AEvents) {
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_TRUE(SendMouseInput(AEvents, &ApplicationLoopStep));
}

void TCustomizationFormTest::ClickAt(TPoint AScreen, bool ARight, bool ADouble) {
  ASSERT_TRUE(SendMouseClick(POINT{AScreen.X, AScreen.Y}, ARight, ADouble, &ApplicationLoopStep));
}

void TCustomizationFormTest::DoubleClickTopDock() {
  auto* control = dynamic_cast<TdxDockControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
  ASSERT_NE(control, nullptr);
  RECT r{};
  GetWindowRect(control->Handle(), &r);
  // Right of the toolbar, inside the dock.
  ClickAt(TPoint(r.right - 10, (r.top + r.bottom) / 2), false, true);
}

void TCustomizationFormTest::ClickControl(TControl* AControl) {
  const POINT p = ControlCentre(AControl);
  ClickAt(TPoint(p.x, p.y));
}

std::vector<INPUT> ClickRowInputs(TListBox* AList, int ARow, bool ACtrl) {
  const TRect r = AList->ItemRect(ARow);
  // ItemRect is in the list's client coordinates: a row from (0, 16) to (100, 32) gives (50, 24)
  // before the shift to the screen.
  const TPoint at = AList->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  if (!ACtrl) return ClickInputs(POINT{at.X, at.Y});
  // Ctrl is released in the same batch, so it can't stay held for later input.
  return JoinInputs({KeyInputs({{WORD(VK_CONTROL), false}}), ClickInputs(POINT{at.X, at.Y}),
                     KeyInputs({{WORD(VK_CONTROL), true}})});
}

void ClickListRow(TListBox* AList, int ARow, bool ACtrl) {
  // The row's position is read when the step runs, not when the script is built.
  ASSERT_TRUE(TInputScript({[=] { return ClickRowInputs(AList, ARow, ACtrl); }}).Run(&ApplicationLoopStep));
}

void PickFromModifyMenu(TdxBarCustomCustomizationForm* AForm, TdxBarPopupMenu* AMenu, TdxBarItem* AEntry,
                        const std::function<void()>& AWhileOpen) {
  TCheckableButton* button = nullptr;
  for (int i = 0; i < AForm->ComponentCount() && !button; ++i)
    if (auto* candidate = dynamic_cast<TCheckableButton*>(AForm->Components(i));
        candidate && candidate->DropDownMenu() == AMenu)
      button = candidate;
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->Visible());
  bool menuUp = false;
  // The button clicked; inside the menu's own loop, the entry.
  TInputScript script({[button] { return ClickControlInputs(button); },
                       [&]() -> TStepInputs {
                         IdxBarControl* bar = AMenu->ItemLinks()->BarControl();
                         TdxBarItemLink* link = nullptr;
                         for (int i = 0; i < AMenu->ItemLinks()->Count() && !link; ++i)
                           if (AMenu->ItemLinks()->Items(i)->Item() == AEntry) link = AMenu->ItemLinks()->Items(i);
                         menuUp = bar && link;
                         // An empty answer ends the step without input, whereas nullopt would keep
                         // it waiting; the missing menu or entry is then reported through menuUp.
                         if (!menuUp) return std::vector<INPUT>{};
                         // The callback must leave the entry's link alive, since its rectangle is
                         // read afterwards.
                         if (AWhileOpen) AWhileOpen();
                         const TRect r = link->ItemRect();
                         POINT at{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
                         ClientToScreen(bar->BarWindow(), &at);
                         return ClickInputs(at);
                       }});
  ASSERT_TRUE(script.Run(&ApplicationLoopStep));
  EXPECT_TRUE(menuUp);
}

std::vector<INPUT> TypeIntoInputs(TEdit* AEdit, const wchar_t* AText) {
  std::vector<INPUT> inputs = ClickControlInputs(AEdit);
  for (const INPUT& key : KeyInputs({{WORD(VK_HOME), false},
                                     {WORD(VK_HOME), true},
                                     {WORD(VK_SHIFT), false},
                                     {WORD(VK_END), false},
                                     {WORD(VK_END), true},
                                     {WORD(VK_SHIFT), true}}))
    inputs.push_back(key);
  for (const INPUT& key : UnicodeTextInputs(AText)) inputs.push_back(key);
  return inputs;
}

// The steps hold this object's address, so it must stay in place until Run returns. AInDrag is
// copied part by part because the parameter is gone by then.
TItemDragScript::TItemDragScript(TPoint APress, TPoint AAway,
                                 std::vector<std::function<std::vector<INPUT>()>> AInDrag)
    : FScript([&] {
        std::vector<TInputScript::TStep> steps;
        steps.push_back([APress] { return MouseInputs({{APress.X, APress.Y, 0}, {APress.X, APress.Y, MOUSEEVENTF_LEFTDOWN}}); });
        steps.push_back([AAway] { return MouseInputs({{AAway.X, AAway.Y, 0}}); });
        for (size_t i = 0; i < AInDrag.size(); ++i)
          steps.push_back([this, i, part = AInDrag[i]] {
            // Sampled once the move away went through and before the first part's input exists,
            // since a later part may already drop the item. With no parts it stays false.
            if (i == 0) DraggingSeen = DraggingNow();
            return part();
          });
        return steps;
      }()) {
  FScript.AtEnd = [this] {
    // Read before the capture is released, because the release ends the drag and would hide that
    // it was still running.
    LoopStillRunning = DraggingNow();
    if (GetCapture()) ReleaseCapture();
  };
}
