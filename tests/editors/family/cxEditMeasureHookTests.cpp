// A host that draws an editor's buttons itself answers their widths through
// the editor's measure hook. The hook runs in the middle of the layout (the
// editor's own, its automatic size, a size query): a hook that frees the
// editor or its form ends the layout there, on every kind, and the form goes
// on working.
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEdit.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxCalcEdit.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "editors/family/cxSpinEdit.h"
#include "platform/core/Filer.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/editors/family/cxEditHookTestSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TMeasureHookFreer : TObject {
  TFreedMemoryKept Kept;
  TObject* Victim = nullptr;
  int Calls = 0;
  void Width(TObject*, int, int& AWidth) {
    AWidth = 17;
    if (++Calls == 1) TObject::Free(Victim);
  }
};

using TMeasureHookMake = cxtest::TEditMake;
using TMeasureHookAct = std::function<void(TcxCustomEdit*)>;

template <class T>
TMeasureHookMake MeasureHookKind() {
  return [](TForm* AForm) -> TcxCustomEdit* {
    auto* edit = Make<T>(AForm);
    // One button of automatic width at least, whatever the kind brings.
    edit->Properties()->Buttons()->Add();
    return edit;
  };
}

}  // namespace

TEST(cxEditMeasureHook, AHookThatFreesTheEditorOrItsFormEndsTheLayout) {
  struct TKind {
    const char* Name;
    TMeasureHookMake Make;
  };
  const TKind kinds[] = {
      {"button edit", MeasureHookKind<TcxButtonEdit>()},   {"combo box", MeasureHookKind<TcxComboBox>()},
      {"spin edit", MeasureHookKind<TcxSpinEdit>()},       {"blob edit", MeasureHookKind<TcxBlobEdit>()},
      {"image combo", MeasureHookKind<TcxImageComboBox>()}, {"date edit", MeasureHookKind<TcxDateEdit>()},
      {"calc edit", MeasureHookKind<TcxCalcEdit>()},       {"last-used list", MeasureHookKind<TcxMRUEdit>()},
      {"check box", MeasureHookKind<TcxCheckBox>()},
  };
  struct TInput {
    const char* Name;
    TMeasureHookAct Act;
    // Before the hook is bound: the editor focused.
    bool FocusFirst = false;
  };
  const auto typed = [](std::initializer_list<WORD> AKeys) {
    return [AKeys = std::vector<WORD>(AKeys)](TcxCustomEdit*) {
      std::vector<INPUT> inputs;
      for (WORD key : AKeys)
        for (bool up : {false, true}) inputs.push_back(cxtest::KeyInput(key, up));
      cxtest::SendInputs(inputs);
    };
  };
  const TInput inputs[] = {
      // A new size: the layout, and the automatic size measured first.
      {"resized", [](TcxCustomEdit* AEdit) { AEdit->SetBounds(20, 20, 230, 24); }},
      {"value set", [](TcxCustomEdit* AEdit) { AEdit->SetEditValue(Variant(String(L"3"))); }},
      {"disabled", [](TcxCustomEdit* AEdit) { AEdit->SetEnabled(false); }},
      // A setting the editor takes on every change of its properties.
      {"made transparent", [](TcxCustomEdit* AEdit) { AEdit->ActiveProperties()->SetTransparent(true); }},
      {"typed", typed({'3', VK_BACK}), true},
      {"Esc", typed({'3', VK_ESCAPE}), true},
      // The focus goes to the next editor.
      {"exit", typed({VK_TAB}), true},
      // The pointer over the editor: its hot look is laid out.
      {"pointer over it",
       [](TcxCustomEdit* AEdit) {
         TPoint p(AEdit->Width() / 2, AEdit->TControl::Height() / 2);
         cxtest::MovePointerOnto(AEdit->ClientToScreen(p));
       }},
      // The focus: the focused look.
      {"focused", [](TcxCustomEdit* AEdit) { AEdit->SetFocus(); }},
      // Automatic sizing switched on again: measured at once.
      {"automatic size on",
       [](TcxCustomEdit* AEdit) {
         AEdit->SetAutoSize(false);
         AEdit->SetAutoSize(true);
       }},
  };
  for (const TKind& kind : kinds)
    for (const TInput& input : inputs)
      for (bool freeForm : {false, true}) {
        // Keys that change nothing the kind shows: a date editor's digit
        // typed and taken back, a check box's digit and Esc.
        const std::string pair = std::string(kind.Name) + "/" + input.Name;
        if (pair == "date edit/typed" || pair == "check box/typed" || pair == "check box/Esc") continue;
        const std::string name = std::string(kind.Name) + ", " + input.Name + (freeForm ? ", form freed" : "");
        SCOPED_TRACE(name);
        TNamedCase named(name);
        cxtest::THookedEditor t(kind.Make, TRect(20, 20, 220, 44));
        auto* next = Make<TcxTextEdit>(t.Form);
        next->SetParent(t.Form);
        next->SetBounds(20, 60, 200, 24);
        t.Show();
        if (input.FocusFirst) {
          t.Edit->SetFocus();
          PumpQueuedMessages();
        }
        cxtest::MovePointerOnto(t.Form->ClientToScreen(TPoint(280, 200)));
        PumpQueuedMessages();
        TMeasureHookFreer freer;
        freer.Victim = t.Victim(freeForm);
        t.Edit->OnGetDefaultButtonWidth = TcxEditGetDefaultButtonWidthEvent::Bind<&TMeasureHookFreer::Width>(&freer);
        if (input.Act) input.Act(t.Edit);
        // Asked again as the freed form takes the editor with it: whatever
        // runs then, nothing touched freed memory.
        t.ExpectFreed();
      }
}

namespace {

// Frees its victim at the first call of whichever handler it is bound to.
struct TInplaceFreer : TObject {
  TFreedMemoryKept Kept;
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free() {
    if (++Calls == 1) TObject::Free(Victim);
  }
  void Notify(TObject*) { Free(); }
  void Width(TObject*, int, int& AWidth) {
    AWidth = 17;
    Free();
  }
  void Validate(TObject*, Variant&, String&, bool&) { Free(); }
};

}  // namespace

// A host lends an in-place editor from its list and activates it (plainly, by
// a key, by a click) or deactivates it: a handler of the editor's, or its
// measure hook, that frees the editor or the form ends the step there.
TEST(cxEditMeasureHook, AnInPlaceEditorsHandlerThatFreesItOrItsFormEndsTheStep) {
  enum TStep { kActivate, kByKey, kByMouse, kDeactivate, kReassigned, kRemoved };
  enum THandler { kHook, kEnter, kExit, kChange, kValidate };
  const std::pair<TStep, const char*> steps[] = {
      {kActivate, "activated"},     {kByKey, "activated by a key"},   {kByMouse, "activated by a click"},
      {kDeactivate, "deactivated"}, {kReassigned, "given its settings again"}, {kRemoved, "removed by the host"}};
  const std::pair<THandler, const char*> handlers[] = {{kHook, "measure hook"},
                                                       {kEnter, "OnEnter"},
                                                       {kExit, "OnExit"},
                                                       {kChange, "OnChange"},
                                                       {kValidate, "OnValidate"}};
  for (const auto& [step, stepName] : steps)
    for (const auto& [handler, handlerName] : handlers)
      for (bool freeForm : {false, true}) {
        const std::string name = std::string(stepName) + ", " + handlerName + (freeForm ? ", form freed" : "");
        SCOPED_TRACE(name);
        TNamedCase named(name);
        THeapGuard heap;
        cxtest::TActiveForm active;
        TForm* form = active.Form.get();
        Owned<TcxButtonEditProperties> properties{Make<TcxButtonEditProperties>(nullptr)};
        properties->Buttons()->Items(0)->SetWidth(0);
        TcxInplaceEditList* list = Make<TcxInplaceEditList>(form);
        TcxCustomEdit* edit = list->GetEdit(properties.get());
        edit->SetParent(form);
        edit->SetBounds(20, 20, 200, 24);
        edit->Handle();
        TcxCustomEditData* data = nullptr;
        if (step == kDeactivate || step == kReassigned || step == kRemoved) {
          edit->Activate(data);
          // Typed as a user types into the focused editor: the change it leaves is what the step posts.
          cxtest::SendInputs({cxtest::KeyInput('7', false), cxtest::KeyInput('7', true)});
        }
        PumpQueuedMessages();
        if (step == kDeactivate || step == kReassigned || step == kRemoved) {
          ASSERT_NE(edit->Text().find(L'7'), String::npos) << "the typed key reached the editor";
        }
        TInplaceFreer freer;
        if (freeForm) active.Form.release();
        freer.Victim = freeForm ? static_cast<TObject*>(form) : edit;
        TObjectWatch alive(freer.Victim);
        switch (handler) {
          case kHook:
            edit->OnGetDefaultButtonWidth = TcxEditGetDefaultButtonWidthEvent::Bind<&TInplaceFreer::Width>(&freer);
            break;
          case kEnter: edit->OnEnter = TNotifyEvent::Bind<&TInplaceFreer::Notify>(&freer); break;
          case kExit: edit->OnExit = TNotifyEvent::Bind<&TInplaceFreer::Notify>(&freer); break;
          case kChange: edit->Properties()->OnChange = TNotifyEvent::Bind<&TInplaceFreer::Notify>(&freer); break;
          case kValidate:
            edit->Properties()->OnValidate = TcxEditValidateEvent::Bind<&TInplaceFreer::Validate>(&freer);
            break;
        }
        try {
          switch (step) {
            case kActivate: edit->Activate(data); break;
            case kByKey: edit->ActivateByKey(L'7', data); break;
            case kByMouse: edit->ActivateByMouse(TShiftState{ssLeft}, 30, 30, data); break;
            case kDeactivate: edit->Deactivate(); break;
            case kReassigned: {
              TcxCustomEdit* again = list->GetEdit(properties.get());
              EXPECT_EQ(again, alive.Alive() ? edit : nullptr);
              break;
            }
            case kRemoved: list->RemoveItem(properties.get()); break;
          }
        } catch (const EAbort&) {
        }
        PumpQueuedMessages();
        if (alive.Alive()) {
          TObject::Free(list);
          if (freeForm) TObject::Free(form);
        } else {
          // The host's removal frees the editor itself.
          if (step != kRemoved || freeForm) {
            EXPECT_GE(freer.Calls, 1);
          }
          TObject::Free(list);
        }
        TObject::Free(data);
      }
}

// A host that tells the editor's button states through its view info (as a
// toolbar does for its edits) is asked in the middle of the layout too: a
// handler that frees the editor or its form ends the layout there.
TEST(cxEditMeasureHook, AButtonStateHandlerThatFreesTheEditorOrItsFormEndsTheLayout) {
  const std::pair<const char*, TMeasureHookMake> kinds[] = {{"button edit", MeasureHookKind<TcxButtonEdit>()},
                                                            {"combo box", MeasureHookKind<TcxComboBox>()}};
  const std::pair<const char*, TMeasureHookAct> inputs[] = {
      {"resized", [](TcxCustomEdit* AEdit) { AEdit->SetBounds(20, 20, 230, 24); }},
      {"focused", [](TcxCustomEdit* AEdit) { AEdit->SetFocus(); }},
      {"value set", [](TcxCustomEdit* AEdit) { AEdit->SetEditValue(Variant(String(L"3"))); }},
  };
  for (const auto& [kindName, make] : kinds)
    for (const auto& [inputName, act] : inputs)
      for (bool freeForm : {false, true}) {
        const std::string name = std::string(kindName) + ", " + inputName + (freeForm ? ", form freed" : "");
        SCOPED_TRACE(name);
        TNamedCase named(name);
        cxtest::THookedEditor t(make, TRect(20, 20, 220, 44));
        t.Show();
        cxtest::TButtonStateFreer freer;
        freer.Victim = t.Victim(freeForm);
        t.Edit->EditViewInfo()->OnGetButtonState =
            TcxEditGetButtonStateEvent::Bind<&cxtest::TButtonStateFreer::State>(&freer);
        act(t.Edit);
        t.ExpectFreed("the handler was not asked");
      }
}

// A host reads stored settings into an editor it shows, its measure hook set:
// the editor's end of loading lays it out again, and a hook that frees the
// editor or its form ends the loading there.
TEST(cxEditMeasureHook, AHookThatFreesTheEditorOrItsFormWhileItLoadsEndsTheLoading) {
  const std::pair<const char*, TMeasureHookMake> kinds[] = {
      {"button edit", MeasureHookKind<TcxButtonEdit>()},
      {"combo box", MeasureHookKind<TcxComboBox>()},
      {"spin edit", MeasureHookKind<TcxSpinEdit>()},
      {"check box", MeasureHookKind<TcxCheckBox>()},
      {"mask edit",
       [](TForm* AForm) -> TcxCustomEdit* {
         auto* edit = Make<TcxMaskEdit>(AForm);
         edit->Properties()->SetEditMask(L"00-00");
         edit->Properties()->Buttons()->Add();
         return edit;
       }},
  };
  for (const auto& [kindName, make] : kinds)
    for (bool freeForm : {false, true}) {
      const std::string name = std::string(kindName) + (freeForm ? ", form freed" : "");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      cxtest::THookedEditor t(make, TRect(20, 20, 220, 44));
      t.Show();
      Owned<TMemoryStream> stored(Make<TMemoryStream>());
      WriteComponentToStream(stored.get(), t.Edit);
      stored->SetPosition(0);
      TMeasureHookFreer freer;
      freer.Victim = t.Victim(freeForm);
      t.Edit->OnGetDefaultButtonWidth = TcxEditGetDefaultButtonWidthEvent::Bind<&TMeasureHookFreer::Width>(&freer);
      ReadComponentFromStream(stored.get(), t.Edit);
      t.ExpectFreed();
    }
}
