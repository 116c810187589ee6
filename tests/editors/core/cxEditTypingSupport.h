// Real keyboard input into an editor on an active form: the fixtures of the
// editor tests derive from TEditTyping, make their editor and call FocusInner.
#pragma once

#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxTextEdit.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include "foundation/cxClasses.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace cxtest {

// The keys an editor has passed on, through its after-key-down event.
struct TEditAfterKeys : TObject {
  std::vector<Word> Keys;
  void AfterKeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
  bool Saw(Word AKey) const { return std::count(Keys.begin(), Keys.end(), AKey) > 0; }
};

class TEditTyping {
 public:
  TActiveForm Active;
  TEditAfterKeys After;

  // Hooks the editor's after-key-down event and focuses its inner edit.
  void FocusInner(TcxCustomEdit* AEdit) {
    FEdit = AEdit;
    AEdit->OnAfterKeyDown = TKeyEvent::Bind<&TEditAfterKeys::AfterKeyDown>(&After);
    AEdit->Handle();
    PumpQueuedMessages();
    Inner()->SetFocus();
    EXPECT_TRUE(PumpUntil([this] { return GetFocus() == Inner()->Handle(); }));
  }
  TWinControl* Inner() const { return FEdit->InnerEdit()->GetControl(); }
  String InnerText() const { return Inner()->Text(); }
  // Characters as the keyboard's Unicode packets (an input method's road).
  void Type(std::wstring_view AText) {
    std::vector<INPUT> inputs = UnicodeTextInputs(AText);
    AppendMarker(inputs);
  }
  // Virtual keys with modifiers held around them, then the marker.
  void Press(WORD AKey, std::vector<WORD> AModifiers = {}) {
    std::vector<INPUT> inputs;
    for (WORD m : AModifiers) inputs.push_back(KeyInput(m, false));
    inputs.push_back(KeyInput(AKey, false));
    inputs.push_back(KeyInput(AKey, true));
    for (auto it = AModifiers.rbegin(); it != AModifiers.rend(); ++it) inputs.push_back(KeyInput(*it, true));
    AppendMarker(inputs);
  }
  // F13 after the input: once the editor has passed it on, all before it
  // went through. The application's loop reads it, as it reads a user's
  // keys: each is offered to the form (dialog keys, Tab, Enter) first.
  void AppendMarker(std::vector<INPUT>& AInputs) {
    const auto markers = std::count(After.Keys.begin(), After.Keys.end(), VK_F13);
    AInputs.push_back(KeyInput(VK_F13, false));
    AInputs.push_back(KeyInput(VK_F13, true));
    SendInputs(AInputs);
    ASSERT_TRUE(WaitUntil([&] { return std::count(After.Keys.begin(), After.Keys.end(), VK_F13) > markers; },
                          [] {
                            Application->ProcessMessages();
                            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                          }));
  }

 private:
  TcxCustomEdit* FEdit = nullptr;
};


// The handlers an owner may free the editor from (a form that swaps the
// editor for another once a value is typed or accepted, editing starts, the
// value is posted or the focus comes or goes).
enum class TFreeingEvent {
  Change, EditValueChanged, Validate, Editing, PostEditValue, Enter, Exit, FocusChanged, DblClick,
  // The editor's click, a button's click; a drop-down editor's closing and opening.
  Click, ButtonClick, CloseUp, InitPopup
};

struct TEditFreer : TObject {
  // The freed editor stays filled with 0xDD while the test looks on: whatever
  // of it runs on after the handler reads that and faults.
  TFreedMemoryKept Kept;
  int Calls = 0;
  // The handler's call to free on (a later one, where the first must pass).
  int FreeAtCall = 1;
  void Free(TObject* Sender) {
    if (++Calls == FreeAtCall) TObject::Free(Sender);
  }
  void FreeOnValidate(TObject* Sender, Variant&, String&, bool&) { Free(Sender); }
  void FreeOnEditing(TObject* Sender, bool&) { Free(Sender); }
  void FreeOnButtonClick(TObject* Sender, int) { Free(Sender); }
};

// Makes AEvent's handler of AEdit free the editor through AFreer.
inline void BindFreeingHandler(TcxCustomEdit* AEdit, TFreeingEvent AEvent, TEditFreer& AFreer) {
  TcxCustomEditProperties* properties = AEdit->Properties();
  const TNotifyEvent free = TNotifyEvent::Bind<&TEditFreer::Free>(&AFreer);
  switch (AEvent) {
    case TFreeingEvent::Change: properties->OnChange = free; break;
    case TFreeingEvent::EditValueChanged: properties->OnEditValueChanged = free; break;
    case TFreeingEvent::Validate:
      properties->OnValidate = TcxEditValidateEvent::Bind<&TEditFreer::FreeOnValidate>(&AFreer);
      break;
    case TFreeingEvent::Editing: AEdit->OnEditing = TcxEditEditingEvent::Bind<&TEditFreer::FreeOnEditing>(&AFreer); break;
    case TFreeingEvent::PostEditValue: AEdit->OnPostEditValue = free; break;
    case TFreeingEvent::Enter: AEdit->OnEnter = free; break;
    case TFreeingEvent::Exit: AEdit->OnExit = free; break;
    case TFreeingEvent::FocusChanged: AEdit->OnFocusChanged = free; break;
    case TFreeingEvent::DblClick: AEdit->OnDblClick = free; break;
    case TFreeingEvent::Click: AEdit->OnClick = free; break;
    case TFreeingEvent::ButtonClick:
      properties->OnButtonClick = TcxEditButtonClickEvent::Bind<&TEditFreer::FreeOnButtonClick>(&AFreer);
      break;
    case TFreeingEvent::CloseUp:
    case TFreeingEvent::InitPopup: {
      auto* dropDown = dynamic_cast<TcxCustomDropDownEditProperties*>(properties);
      ASSERT_NE(dropDown, nullptr) << "a drop-down editor's event";
      (AEvent == TFreeingEvent::CloseUp ? dropDown->OnCloseUp : dropDown->OnInitPopup) = free;
      break;
    }
  }
}

// After the input that makes a handler free the editor AAlive watches: the
// editor goes at the handler's first call and nothing of it runs on
// afterwards; typing into ANext then still works.
inline void ExpectFreedAndTypingGoesOn(TEditTyping& ATyping, const TcxObjectLinkScope& AAlive,
                                       const TEditFreer& AFreer, TcxCustomEdit* ANext) {
  ASSERT_TRUE(PumpUntil([&] { return !AAlive.Alive(); }));
  PumpQueuedMessages();
  EXPECT_EQ(AFreer.Calls, AFreer.FreeAtCall);
  ATyping.FocusInner(ANext);
  ATyping.Type(L"42");
  EXPECT_EQ(ATyping.InnerText(), L"42");
}

// AMake's editor on a form between two text editors, with AEvent's handler
// freeing it at the handler's AFreeAtCall-th call, takes AInput with its own
// inner edit focused (the one of the editor before it with AFocusBefore):
// the editor goes, nothing of it runs on, and typing into the editor after it
// still works. APrepare sets the editor up before it is focused.
inline void ExpectInputMayFreeEditor(const std::function<TcxCustomEdit*(TForm*)>& AMake, TFreeingEvent AEvent,
                                     const std::vector<INPUT>& AInput, bool AFocusBefore = false,
                                     int AFreeAtCall = 1,
                                     const std::function<void(TcxCustomEdit*)>& APrepare = nullptr) {
  TEditTyping t;
  TForm* form = t.Active.Form.get();
  TcxCustomEdit* before = Make<TcxTextEdit>(form);
  TcxCustomEdit* edit = AMake(form);
  TcxCustomEdit* next = Make<TcxTextEdit>(form);
  int top = 20;
  for (TcxCustomEdit* e : {before, edit, next}) {
    e->SetParent(form);
    e->SetBounds(20, top, 200, 24);
    top += 40;
  }
  if (APrepare) APrepare(edit);
  t.FocusInner(AFocusBefore ? before : edit);
  TEditFreer freer;
  freer.FreeAtCall = AFreeAtCall;
  BindFreeingHandler(edit, AEvent, freer);
  TcxObjectLinkScope alive(edit);
  SendInputs(AInput);
  ExpectFreedAndTypingGoesOn(t, alive, freer, next);
}

// AMake's editor on a form between two text editors, its inner edit focused
// and brought by ABefore to where the step begins (a popup opened, a
// completion shown); with AEvent's handler freeing it at the handler's
// AFreeAtCall-th call, AAct (real input, a message, a call from code) frees
// it: nothing of it runs on afterwards, and typing into the editor after it
// still works.
inline void ExpectStepMayFreeEditor(const std::function<TcxCustomEdit*(TForm*)>& AMake, TFreeingEvent AEvent,
                                    int AFreeAtCall, const std::function<void(TEditTyping&, TcxCustomEdit*)>& ABefore,
                                    const std::function<void(TcxCustomEdit*)>& AAct) {
  TEditTyping t;
  TForm* form = t.Active.Form.get();
  TcxCustomEdit* before = Make<TcxTextEdit>(form);
  TcxCustomEdit* edit = AMake(form);
  TcxCustomEdit* next = Make<TcxTextEdit>(form);
  int top = 20;
  for (TcxCustomEdit* e : {before, edit, next}) {
    e->SetParent(form);
    e->SetBounds(20, top, 200, 24);
    top += 40;
  }
  t.FocusInner(edit);
  if (ABefore) ABefore(t, edit);
  TEditFreer freer;
  freer.FreeAtCall = AFreeAtCall;
  BindFreeingHandler(edit, AEvent, freer);
  TcxObjectLinkScope alive(edit);
  AAct(edit);
  ExpectFreedAndTypingGoesOn(t, alive, freer, next);
}

inline std::vector<INPUT> KeyTapInputs(std::initializer_list<WORD> AKeys) {
  std::vector<INPUT> inputs;
  for (WORD key : AKeys)
    for (bool up : {false, true}) inputs.push_back(KeyInput(key, up));
  return inputs;
}

// Types into AEdit (focused by FocusInner) with AEvent's handler freeing it:
// a character, then Enter with validation on Enter for the events that come
// with the accepted value.
inline void ExpectHandlerMayFreeEditor(TEditTyping& ATyping, TcxCustomEdit* AEdit, TFreeingEvent AEvent,
                                       TcxCustomEdit* ANext) {
  TEditFreer freer;
  AEdit->Properties()->SetValidateOnEnter(true);
  BindFreeingHandler(AEdit, AEvent, freer);
  TcxObjectLinkScope alive(AEdit);
  std::vector<INPUT> inputs = UnicodeTextInputs(L"7");
  if (AEvent != TFreeingEvent::Change)
    for (bool up : {false, true}) inputs.push_back(KeyInput(VK_RETURN, up));
  SendInputs(inputs);
  ExpectFreedAndTypingGoesOn(ATyping, alive, freer, ANext);
}

// The check above for each of the handlers in turn, each time on a fresh
// editor made by AMake on a form, with a text editor below it to type into.
inline void ExpectEveryHandlerMayFreeEditor(const std::function<TcxCustomEdit*(TForm*)>& AMake) {
  for (TFreeingEvent event : {TFreeingEvent::Change, TFreeingEvent::EditValueChanged, TFreeingEvent::Validate}) {
    SCOPED_TRACE(testing::Message() << "event " << static_cast<int>(event));
    TEditTyping t;
    TForm* form = t.Active.Form.get();
    TcxCustomEdit* edit = AMake(form);
    TcxCustomEdit* next = Make<TcxTextEdit>(form);
    edit->SetParent(form);
    next->SetParent(form);
    edit->SetBounds(20, 20, 200, 24);
    next->SetBounds(20, 60, 200, 24);
    t.FocusInner(edit);
    ExpectHandlerMayFreeEditor(t, edit, event, next);
  }
}

// An editor of class TEdit on the typing form with a text editor below it to
// type into after; with AWithItem its properties are those of a repository
// item of class TItem it takes: the fixture of the tests whose handlers free
// the editor, its form or its repository item.
template <class TEdit, class TItem>
struct TEditAboveNext {
  using TProperties = std::remove_pointer_t<decltype(std::declval<TEdit*>()->Properties())>;
  TEdit* Edit;
  TcxTextEdit* Next;
  TcxEditRepositoryItem* Item = nullptr;
  TProperties* Properties;
  TEditAboveNext(TForm* AForm, bool AWithItem)
      : Edit(Make<TEdit>(AForm)), Next(Make<TcxTextEdit>(AForm)), Properties(Edit->Properties()) {
    for (TcxCustomEdit* e : {static_cast<TcxCustomEdit*>(Edit), static_cast<TcxCustomEdit*>(Next)}) {
      e->SetParent(AForm);
      e->SetBounds(20, e == Edit ? 20 : 60, 180, 24);
    }
    if (!AWithItem) return;
    Item = Make<TItem>(AForm);
    Edit->SetRepositoryItem(Item);
    Properties = static_cast<TProperties*>(Item->Properties());
  }
};

}  // namespace cxtest
