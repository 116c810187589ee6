// Handlers that free their editor, on every road the user's input or a
// program's call takes into them: the editor runs nothing of itself once a
// handler freed it (freed memory stays poisoned while a step runs, so a read
// faults and a write fails the test), and the form goes on working.
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxTextEdit.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TLifetimeMake = std::function<TcxCustomEdit*(TForm*)>;
using TLifetimeBefore = std::function<void(cxtest::TEditTyping&, TcxCustomEdit*)>;
using TLifetimeAct = std::function<void(TcxCustomEdit*)>;

struct TLifetimeCase {
  const char* Name;
  TLifetimeMake Make;
  cxtest::TFreeingEvent Event;
  int FreeAtCall;
  TLifetimeBefore Before;
  TLifetimeAct Act;
};

// A key pressed and released with the modifiers held around it.
std::vector<INPUT> LifetimeChord(WORD AKey, std::initializer_list<WORD> AModifiers = {}) {
  std::vector<INPUT> inputs;
  for (WORD m : AModifiers) inputs.push_back(cxtest::KeyInput(m, false));
  inputs.push_back(cxtest::KeyInput(AKey, false));
  inputs.push_back(cxtest::KeyInput(AKey, true));
  for (auto it = std::rbegin(AModifiers); it != std::rend(AModifiers); ++it)
    inputs.push_back(cxtest::KeyInput(*it, true));
  return inputs;
}

TLifetimeAct LifetimeKeys(WORD AKey, std::initializer_list<WORD> AModifiers = {}) {
  std::vector<INPUT> inputs = LifetimeChord(AKey, AModifiers);
  return [inputs](TcxCustomEdit*) { cxtest::SendInputs(inputs); };
}

// Keys the application's own loop dispatches, as the program's does: a
// button's accelerator reaches the form only through it.
TLifetimeAct LifetimeApplicationKeys(WORD AKey, std::initializer_list<WORD> AModifiers = {}) {
  std::vector<INPUT> inputs = LifetimeChord(AKey, AModifiers);
  return [inputs](TcxCustomEdit* AEdit) {
    TcxObjectLinkScope alive(AEdit);
    cxtest::SendInputs(inputs);
    WaitUntil([&] { return !alive.Alive(); }, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    });
  };
}

TLifetimeAct LifetimeTyped(const wchar_t* AText) {
  return [AText](TcxCustomEdit*) { cxtest::SendInputs(UnicodeTextInputs(AText)); };
}

// The pointer moves onto the point as a user's does, then clicks: the
// editor lights its button up on the way, as a press needs.
void LifetimeClick(const TPoint& AScreenPoint) {
  cxtest::MovePointerOnto(AScreenPoint);
  cxtest::ClickAt(AScreenPoint);
}

TWinControl* LifetimeInner(TcxCustomEdit* AEdit) { return AEdit->InnerEdit()->GetControl(); }

// A message sent as another program (or the system) would send it.
TLifetimeAct LifetimeMessage(UINT AMessage, bool AToInner) {
  return [AMessage, AToInner](TcxCustomEdit* AEdit) {
    SendMessageW(AToInner ? LifetimeInner(AEdit)->Handle() : AEdit->Handle(), AMessage, 0, 0);
  };
}

TcxCustomEdit* LifetimeCombo(TForm* AForm, bool APostOnTab = false) {
  auto* combo = Make<TcxComboBox>(AForm);
  for (const wchar_t* item : {L"ash", L"beech", L"cherry"}) combo->Properties()->Items()->Add(item);
  combo->Properties()->SetPostPopupValueOnTab(APostOnTab);
  return combo;
}

// Opens the popup with F4 and waits until it shows.
void LifetimeOpen(cxtest::TEditTyping& t, TcxCustomEdit* AEdit) {
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return static_cast<TcxCustomDropDownEdit*>(AEdit)->DroppedDown(); }));
}

// A text editor showing "oak", all of it selected.
TcxCustomEdit* LifetimeSelectedText(TForm* AForm) {
  auto* edit = Make<TcxTextEdit>(AForm);
  edit->SetEditValue(Variant(String(L"oak")));
  return edit;
}

void LifetimeSelectAll(cxtest::TEditTyping&, TcxCustomEdit* AEdit) {
  static_cast<TcxCustomTextEdit*>(AEdit)->SelectAll();
  ASSERT_EQ(static_cast<TcxCustomTextEdit*>(AEdit)->SelLength(), 3);
}

TcxCustomEdit* LifetimeSearchingText(TForm* AForm) {
  auto* edit = Make<TcxTextEdit>(AForm);
  for (const wchar_t* item : {L"apple", L"apricot"}) edit->Properties()->LookupItems()->Add(item);
  return edit;
}

// A button editor showing "oak"; its one button a text button with an accelerator.
TcxCustomEdit* LifetimeButtonEdit(TForm* AForm) {
  auto* edit = Make<TcxButtonEdit>(AForm);
  TcxEditButton* button = edit->Properties()->Buttons()->Items(0);
  button->SetKind(bkText);
  button->SetCaption(L"&Go");
  edit->SetEditValue(Variant(String(L"oak")));
  return edit;
}

void LifetimeRun(const TLifetimeCase& c) {
  SCOPED_TRACE(c.Name);
  TNamedCase name(c.Name);
  cxtest::ExpectStepMayFreeEditor(c.Make, c.Event, c.FreeAtCall, c.Before, c.Act);
}

}  // namespace

// A drop-down editor freed by its close or open handlers: Enter, Esc and a
// click on an item close the list, Tab closes it taking the item, a typed
// letter or a paste opens it.
TEST(cxEditLifetime, DropDownCloseAndOpenHandlersMayFreeTheEditor) {
  using E = cxtest::TFreeingEvent;
  const TLifetimeMake combo = [](TForm* AForm) { return LifetimeCombo(AForm); };
  const TLifetimeCase cases[] = {
      {"Enter closes", combo, E::CloseUp, 1, LifetimeOpen, LifetimeKeys(VK_RETURN)},
      {"Esc closes", combo, E::CloseUp, 1, LifetimeOpen, LifetimeKeys(VK_ESCAPE)},
      {"Tab closes and posts", [](TForm* AForm) { return LifetimeCombo(AForm, true); }, E::CloseUp, 1, LifetimeOpen,
       LifetimeKeys(VK_TAB)},
      {"a click on an item closes", combo, E::CloseUp, 1, LifetimeOpen,
       [](TcxCustomEdit* AEdit) {
         TcxCustomEditListBox* list = static_cast<TcxComboBox*>(AEdit)->LookupData()->List();
         TRect item;
         SendMessageW(list->Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
         LifetimeClick(list->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2)));
       }},
      {"a letter opens", combo, E::InitPopup, 1, nullptr, LifetimeTyped(L"b")},
      {"Ctrl+V opens", combo, E::InitPopup, 1,
       [](cxtest::TEditTyping&, TcxCustomEdit*) { Clipboard()->SetAsText(L"cherry"); }, LifetimeKeys('V', {VK_CONTROL})},
  };
  for (const TLifetimeCase& c : cases) LifetimeRun(c);
}

// A text editor freed by the change its cleared, cut or replaced selection
// makes, or by the editing handler a cut asks first.
TEST(cxEditLifetime, TextSelectionChangesMayFreeTheEditor) {
  using E = cxtest::TFreeingEvent;
  const TLifetimeCase cases[] = {
      {"Ctrl+X", LifetimeSelectedText, E::Change, 1, LifetimeSelectAll, LifetimeKeys('X', {VK_CONTROL})},
      {"WM_CLEAR to the editor", LifetimeSelectedText, E::Change, 1, LifetimeSelectAll,
       LifetimeMessage(WM_CLEAR, false)},
      {"WM_CLEAR to the inner edit", LifetimeSelectedText, E::Change, 1, LifetimeSelectAll,
       LifetimeMessage(WM_CLEAR, true)},
      {"selected text set in code", LifetimeSelectedText, E::Change, 1, LifetimeSelectAll,
       [](TcxCustomEdit* AEdit) { static_cast<TcxCustomTextEdit*>(AEdit)->SetSelText(L"elm"); }},
      {"text set in code", LifetimeSelectedText, E::Change, 1, nullptr,
       [](TcxCustomEdit* AEdit) { AEdit->SetText(L"elm"); }},
      {"WM_CUT asks to edit", LifetimeSelectedText, E::Editing, 1, LifetimeSelectAll, LifetimeMessage(WM_CUT, true)},
  };
  for (const TLifetimeCase& c : cases) LifetimeRun(c);
}

// Incremental search: the click a search makes when the typed text leaves
// the items ("a", then "x"), and the change Enter makes taking the shown
// completion, may free the editor.
TEST(cxEditLifetime, IncrementalSearchHandlersMayFreeTheEditor) {
  using E = cxtest::TFreeingEvent;
  const TLifetimeCase cases[] = {
      {"click of a search", LifetimeSearchingText, E::Click, 2, nullptr, LifetimeTyped(L"ax")},
      {"Enter on a completion", LifetimeSearchingText, E::Change, 1,
       [](cxtest::TEditTyping& t, TcxCustomEdit* AEdit) {
         // The typed part keeps its letter case: taking the item changes the text.
         t.Type(L"A");
         ASSERT_TRUE(static_cast<TcxCustomTextEdit*>(AEdit)->FindSelection());
       },
       LifetimeKeys(VK_RETURN)},
  };
  for (const TLifetimeCase& c : cases) LifetimeRun(c);
}

// A button editor freed by its button's click handler (a click, the click
// key, the button's accelerator), or by the change a cut or a paste makes,
// whichever key or message brings it.
TEST(cxEditLifetime, ButtonEditorClickAndClipboardHandlersMayFreeTheEditor) {
  using E = cxtest::TFreeingEvent;
  const TLifetimeBefore select = LifetimeSelectAll;
  const TLifetimeBefore clipboard = [](cxtest::TEditTyping&, TcxCustomEdit*) { Clipboard()->SetAsText(L"elm"); };
  const TLifetimeCase cases[] = {
      {"a click on the button", LifetimeButtonEdit, E::ButtonClick, 1, nullptr,
       [](TcxCustomEdit* AEdit) {
         const TRect r = AEdit->EditViewInfo()->ButtonsInfo[0]->Bounds;
         LifetimeClick(AEdit->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
       }},
      {"Ctrl+Enter", LifetimeButtonEdit, E::ButtonClick, 1, nullptr, LifetimeKeys(VK_RETURN, {VK_CONTROL})},
      {"the accelerator", LifetimeButtonEdit, E::ButtonClick, 1, nullptr, LifetimeApplicationKeys('G', {VK_MENU})},
      {"Ctrl+X", LifetimeButtonEdit, E::Change, 1, select, LifetimeKeys('X', {VK_CONTROL})},
      {"Shift+Del", LifetimeButtonEdit, E::Change, 1, select, LifetimeKeys(VK_DELETE, {VK_SHIFT})},
      {"Ctrl+V", LifetimeButtonEdit, E::Change, 1, clipboard, LifetimeKeys('V', {VK_CONTROL})},
      {"Shift+Ins", LifetimeButtonEdit, E::Change, 1, clipboard, LifetimeKeys(VK_INSERT, {VK_SHIFT})},
      {"WM_CUT", LifetimeButtonEdit, E::Change, 1, select, LifetimeMessage(WM_CUT, false)},
      {"WM_PASTE", LifetimeButtonEdit, E::Change, 1, clipboard, LifetimeMessage(WM_PASTE, false)},
  };
  for (const TLifetimeCase& c : cases) LifetimeRun(c);
}

// The item chosen in code becomes the value: its change handlers may free
// the combo box.
TEST(cxEditLifetime, ItemChosenInCodeMayFreeTheComboBox) {
  using E = cxtest::TFreeingEvent;
  const TLifetimeAct choose = [](TcxCustomEdit* AEdit) { static_cast<TcxComboBox*>(AEdit)->SetItemIndex(1); };
  const TLifetimeMake combo = [](TForm* AForm) { return LifetimeCombo(AForm); };
  const TLifetimeCase cases[] = {
      {"OnChange", combo, E::Change, 1, nullptr, choose},
      {"OnEditValueChanged", combo, E::EditValueChanged, 1, nullptr, choose},
  };
  for (const TLifetimeCase& c : cases) LifetimeRun(c);
}

namespace {

// Frees what it is given from the handler it is bound to, once.
struct TLifetimeTargetFreer : TObject {
  TObject* Target = nullptr;
  int Calls = 0;
  void Notify(TObject*) {
    ++Calls;
    if (TObject* target = std::exchange(Target, nullptr)) TObject::Free(target);
  }
};

}  // namespace

// Disabled or hidden, the focused editor loses the focus, and its OnExit may
// free it or its form: neither is read afterwards (freed memory is unreadable
// here), and the other editor of the form still takes typing.
TEST(cxEditLifetime, DisablingOrHidingTheFocusedEditorMayFreeItOrItsForm) {
  const struct {
    const char* Name;
    bool FreeForm;
    std::function<void(TcxCustomEdit*)> Act;
  } cases[] = {
      {"disabled, OnExit frees the editor", false, [](TcxCustomEdit* AEdit) { AEdit->SetEnabled(false); }},
      {"hidden, OnExit frees the editor", false, [](TcxCustomEdit* AEdit) { AEdit->SetVisible(false); }},
      {"disabled, OnExit frees the form", true, [](TcxCustomEdit* AEdit) { AEdit->SetEnabled(false); }},
      {"hidden, OnExit frees the form", true, [](TcxCustomEdit* AEdit) { AEdit->SetVisible(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    TNamedCase name(c.Name);
    const long faults = FaultsRaised();
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    auto* edit = Make<TcxTextEdit>(form);
    auto* next = Make<TcxTextEdit>(form);
    int top = 20;
    for (TcxCustomEdit* e : {static_cast<TcxCustomEdit*>(edit), static_cast<TcxCustomEdit*>(next)}) {
      e->SetParent(form);
      e->SetBounds(20, top, 200, 24);
      top += 40;
    }
    t.FocusInner(edit);
    TLifetimeTargetFreer freer;
    if (c.FreeForm) t.Active.Form.release();
    freer.Target = c.FreeForm ? static_cast<TObject*>(form) : edit;
    edit->OnExit = TNotifyEvent::Bind<&TLifetimeTargetFreer::Notify>(&freer);
    TObjectWatch alive(c.FreeForm ? static_cast<TObject*>(form) : edit);
    c.Act(edit);
    PumpQueuedMessages();
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    if (!c.FreeForm) {
      t.FocusInner(next);
      t.Type(L"42");
      EXPECT_EQ(t.InnerText(), L"42");
    }
  }
}


namespace {

// Logs the handlers of a drop-down editor's Tab, and frees what it is given
// from the one named, once.
struct TLifetimeTabLog : TObject {
  enum TEvent { None, CloseUp, Change, EditValueChanged, Exit, AfterKeyDown };
  std::vector<TEvent> Events;
  TEvent FreeOn = None;
  TObject* Target = nullptr;
  int Frees = 0;
  void Heard(TEvent AEvent) {
    Events.push_back(AEvent);
    if (AEvent != FreeOn || !Target) return;
    ++Frees;
    TFreeingScope freeing;
    TObject::Free(std::exchange(Target, nullptr));
  }
  void OnCloseUp(TObject*) { Heard(CloseUp); }
  void OnChange(TObject*) { Heard(Change); }
  void OnEditValueChanged(TObject*) { Heard(EditValueChanged); }
  void OnExit(TObject*) { Heard(Exit); }
  void OnAfterKeyDown(TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_TAB) Heard(AfterKeyDown);
  }
};

}  // namespace

// Tab pressed while a combo's list is open, the list's next line chosen:
// with PostPopupValueOnTab the line is taken over and posted as the focus
// leaves, without it nothing is taken; either way the focus goes on to the
// next control. A handler on that road may free the editor or its form:
// nothing freed is touched, and the next control takes the focus and typing.
TEST(cxEditLifetime, TabWithTheListOpenMovesOnWhateverItsHandlersFree) {
  using E = TLifetimeTabLog;
  const struct {
    const char* Name;
    bool PostOnTab;
    E::TEvent FreeOn;
    bool FreeForm;
    bool TypeFirst;  // a letter typed in the open list: the exit posts it
  } cases[] = {
      {"posting, nothing freed", true, E::None, false, false},
      {"not posting, nothing freed", false, E::None, false, false},
      {"posting, OnCloseUp frees the editor", true, E::CloseUp, false, false},
      {"posting, OnChange frees the editor", true, E::Change, false, false},
      {"posting, OnEditValueChanged frees the editor", true, E::EditValueChanged, false, false},
      {"posting, OnExit frees the editor", true, E::Exit, false, false},
      {"posting, OnAfterKeyDown frees the editor", true, E::AfterKeyDown, false, false},
      {"posting, OnCloseUp frees the form", true, E::CloseUp, true, false},
      {"posting, OnChange frees the form", true, E::Change, true, false},
      {"posting, OnExit frees the form", true, E::Exit, true, false},
      {"not posting, OnCloseUp frees the editor", false, E::CloseUp, false, false},
      {"not posting, OnEditValueChanged frees the editor", false, E::EditValueChanged, false, true},
      {"not posting, OnExit frees the editor", false, E::Exit, false, false},
      {"not posting, OnCloseUp frees the form", false, E::CloseUp, true, false},
      {"not posting, OnExit frees the form", false, E::Exit, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    TNamedCase name(std::string("Tab with the list open, ") + c.Name);
    const long faults = FaultsRaised();
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    auto* before = Make<TcxTextEdit>(form);
    auto* combo = static_cast<TcxComboBox*>(LifetimeCombo(form, c.PostOnTab));
    auto* next = Make<TcxTextEdit>(form);
    int top = 20;
    for (TcxCustomEdit* e : {static_cast<TcxCustomEdit*>(before), static_cast<TcxCustomEdit*>(combo),
                             static_cast<TcxCustomEdit*>(next)}) {
      e->SetParent(form);
      e->SetBounds(20, top, 200, 24);
      top += 40;
    }
    t.FocusInner(combo);
    LifetimeOpen(t, combo);
    if (c.TypeFirst) t.Type(L"x");
    t.Press(VK_DOWN);
    TLifetimeTabLog log;
    log.FreeOn = c.FreeOn;
    if (c.FreeOn != E::None) {
      if (c.FreeForm) t.Active.Form.release();
      log.Target = c.FreeForm ? static_cast<TObject*>(form) : combo;
    }
    combo->Properties()->OnCloseUp = TNotifyEvent::Bind<&TLifetimeTabLog::OnCloseUp>(&log);
    combo->Properties()->OnChange = TNotifyEvent::Bind<&TLifetimeTabLog::OnChange>(&log);
    combo->Properties()->OnEditValueChanged = TNotifyEvent::Bind<&TLifetimeTabLog::OnEditValueChanged>(&log);
    combo->OnExit = TNotifyEvent::Bind<&TLifetimeTabLog::OnExit>(&log);
    if (c.FreeOn == E::AfterKeyDown) combo->OnAfterKeyDown = TKeyEvent::Bind<&TLifetimeTabLog::OnAfterKeyDown>(&log);
    TObjectWatch comboAlive(combo), formAlive(form);
    const HWND nextInner = next->InnerEdit()->GetControl()->Handle();
    cxtest::SendInputs(cxtest::KeyTapInputs({VK_TAB}));
    if (c.FreeForm)
      ASSERT_TRUE(PumpUntil([&] { return !formAlive.Alive(); }));
    else
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() == nextInner; }));
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EXPECT_EQ(log.Frees, c.FreeOn == E::None ? 0 : 1);
    if (c.FreeOn != E::None) {
      EXPECT_FALSE((c.FreeForm ? formAlive : comboAlive).Alive());
    } else {
      // The Part's reasons and values: the first line taken over and posted,
      // or nothing taken and the list closed as the focus left.
      EXPECT_FALSE(combo->DroppedDown());
      EXPECT_EQ(combo->CloseUpReason(), c.PostOnTab ? crTab : crUnknown);
      EXPECT_EQ(VarToStr(combo->EditValue()), c.PostOnTab ? L"ash" : L"");
      const std::vector<E::TEvent> heard =
          c.PostOnTab ? std::vector<E::TEvent>{E::Change, E::EditValueChanged, E::CloseUp, E::Exit}
                      : std::vector<E::TEvent>{E::CloseUp, E::Exit};
      EXPECT_EQ(log.Events, heard);
    }
    if (!c.FreeForm) {
      EXPECT_EQ(GetFocus(), nextInner);
      t.FocusInner(next);
      t.Type(L"42");
      EXPECT_EQ(t.InnerText(), L"42");
    }
  }
}


namespace {

struct TLifetimeSizeFreer : TObject {
  TObject* Target = nullptr;
  void CanResize(TObject*, int&, int&, bool&) { Free(); }
  void Resized(TObject*) { Free(); }
  void Free() {
    if (TObject* target = std::exchange(Target, nullptr)) TObject::Free(target);
  }
};

}  // namespace

// The form's frame dragged: the form aligns the self-sizing editor, which asks
// its can-resize handler and measures itself, then is resized; a handler on
// that road that frees the editor or its form ends the sizing.
TEST(cxEditLifetime, ASizeHandlerOfAnAlignedEditorMayFreeItOrItsForm) {
  for (bool canResize : {true, false})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(canResize ? "OnCanResize" : "OnResize") + (freeForm ? " frees the form" : " frees the editor"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      auto* form = Make<TForm>(nullptr, 0);
      form->SetPosition(poDesigned);
      form->SetBounds(40, 40, 300, 200);
      auto* edit = Make<TcxTextEdit>(form);
      edit->SetParent(form);
      edit->SetAlign(alTop);
      form->Show();
      PumpQueuedMessages();
      TLifetimeSizeFreer freer;
      freer.Target = freeForm ? static_cast<TObject*>(form) : edit;
      if (canResize)
        edit->OnCanResize = TCanResizeEvent::Bind<&TLifetimeSizeFreer::CanResize>(&freer);
      else
        edit->OnResize = TNotifyEvent::Bind<&TLifetimeSizeFreer::Resized>(&freer);
      TObjectWatch formAlive(form), alive(freer.Target);
      SetWindowPos(form->Handle(), nullptr, 0, 0, 360, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      PumpQueuedMessages();
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (formAlive.Alive()) TObject::Free(form);
    }
}
