// A host that draws parts of an editor itself (its background in place, a
// button, a button's face or border) answers through the view info's drawing
// hooks, which run between one stroke of the editor's drawing and the next. A
// hook that frees the editor or its form has the free done when the drawing
// is over: nothing drawn after the hook touches freed memory.
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxTextEdit.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "platform/gui/Forms.h"
#include "tests/editors/family/cxEditHookTestSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Frees its victim at the first call of whichever hook it is bound to, and
// says that it drew the part (so the editor skips its own strokes for it).
struct TDrawHookFreer : TObject {
  TFreedMemoryKept Kept;
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free(bool& AHandled) {
    AHandled = true;
    if (++Calls == 1) TObject::Free(Victim);
  }
  void Background(TObject*, TcxCanvas*, bool& AHandled) { Free(AHandled); }
  void Button(TObject*, TcxCanvas*, int, bool& AHandled) { Free(AHandled); }
  void ButtonBackground(TObject*, TcxCanvas*, const TRect&, int, bool& AHandled) { Free(AHandled); }
  void ButtonBorder(TObject*, TcxCanvas*, int, TRect&, TRect&, bool& AHandled) { Free(AHandled); }
};

using TDrawHookMake = cxtest::TEditMake;
using TDrawHookBind = std::function<void(TcxCustomEditViewInfo*, TDrawHookFreer*)>;

template <class T>
TDrawHookMake DrawHookKind(bool AInplace) {
  return [AInplace](TForm* AForm) -> TcxCustomEdit* {
    auto* edit = Make<T>(AForm, AInplace);
    edit->Properties()->Buttons()->Add();
    return edit;
  };
}

TcxCustomEdit* DrawHookRadioGroup(TForm* AForm) {
  auto* group = Make<TcxRadioGroup>(AForm, true);
  for (const wchar_t* caption : {L"One", L"Two"}) group->Properties()->Items()->Add()->SetCaption(caption);
  return group;
}

}  // namespace

TEST(cxEditDrawHook, AHookThatFreesTheEditorOrItsFormHasItFreedWhenTheDrawingIsOver) {
  const std::pair<const char*, TDrawHookMake> kinds[] = {
      {"button edit", DrawHookKind<TcxButtonEdit>(false)},
      {"button edit in place", DrawHookKind<TcxButtonEdit>(true)},
      {"combo box", DrawHookKind<TcxComboBox>(false)},
      // Asks whether a button is drawn by the host while it lays the buttons out.
      {"spin edit", DrawHookKind<TcxSpinEdit>(false)},
      // Each radio button draws the group's background under itself.
      {"radio group in place", DrawHookRadioGroup},
  };
  const std::pair<const char*, TDrawHookBind> hooks[] = {
      {"background",
       [](TcxCustomEditViewInfo* AInfo, TDrawHookFreer* AFreer) {
         AInfo->OnDrawBackground = TcxEditDrawBackgroundEvent::Bind<&TDrawHookFreer::Background>(AFreer);
       }},
      {"button",
       [](TcxCustomEditViewInfo* AInfo, TDrawHookFreer* AFreer) {
         AInfo->OnDrawButton = TcxEditDrawButtonEvent::Bind<&TDrawHookFreer::Button>(AFreer);
       }},
      {"button background",
       [](TcxCustomEditViewInfo* AInfo, TDrawHookFreer* AFreer) {
         AInfo->OnDrawButtonBackground =
             TcxEditDrawButtonBackgroundEvent::Bind<&TDrawHookFreer::ButtonBackground>(AFreer);
       }},
      {"button border",
       [](TcxCustomEditViewInfo* AInfo, TDrawHookFreer* AFreer) {
         AInfo->OnDrawButtonBorder = TcxEditDrawButtonBorderEvent::Bind<&TDrawHookFreer::ButtonBorder>(AFreer);
       }},
  };
  const std::pair<const char*, std::function<void(TcxCustomEdit*)>> inputs[] = {
      {"repainted",
       [](TcxCustomEdit* AEdit) {
         RedrawWindow(AEdit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
       }},
      // A new size: laid out again, then drawn.
      {"resized", [](TcxCustomEdit* AEdit) { AEdit->SetBounds(20, 20, 230, 60); }},
  };
  for (const auto& [kindName, make] : kinds)
    for (const auto& [hookName, bind] : hooks)
      for (const auto& [inputName, act] : inputs)
        for (bool freeForm : {false, true}) {
          const std::string kind = kindName, hook = hookName;
          // Only an in-place editor's background is its host's to draw; a
          // radio group has no buttons of the kind.
          if (hook == "background" && kind.find("in place") == std::string::npos) continue;
          if (hook != "background" && kind.find("radio") != std::string::npos) continue;
          const std::string name = kind + ", " + hook + ", " + inputName + (freeForm ? ", form freed" : "");
          SCOPED_TRACE(name);
          TNamedCase named(name);
          cxtest::THookedEditor t(make, TRect(20, 20, 220, 70));
          t.Show();
          TDrawHookFreer freer;
          freer.Victim = t.Victim(freeForm);
          bind(t.Edit->EditViewInfo(), &freer);
          act(t.Edit);
          t.ExpectFreed();
        }
}

namespace {

struct TDisplayTextFreer : TObject {
  TFreedMemoryKept Kept;
  TObject* Victim = nullptr;
  void Text(TObject*, String& AText) {
    AText = L"shown";
    FreeAndNil(Victim);
  }
};

}  // namespace

// A host that draws values with an editor's properties (no editor of its own)
// gives the text shown through the view data's OnGetDisplayText. A handler that
// frees the properties, the style or the view info ends the calculation: the
// view data says so and touches none of them again.
TEST(cxEditDrawHook, AHostsDisplayTextThatFreesWhatTheCalculationUsesEndsIt) {
  const std::pair<const char*, std::function<TcxCustomEditProperties*()>> kinds[] = {
      {"text edit", [] { return static_cast<TcxCustomEditProperties*>(Make<TcxTextEditProperties>(nullptr)); }},
      {"image combo", [] { return static_cast<TcxCustomEditProperties*>(Make<TcxImageComboBoxProperties>(nullptr)); }},
      {"combo box", [] { return static_cast<TcxCustomEditProperties*>(Make<TcxComboBoxProperties>(nullptr)); }},
      {"memo", [] { return static_cast<TcxCustomEditProperties*>(Make<TcxMemoProperties>(nullptr)); }},
  };
  enum TVictim { kProperties, kStyle, kViewInfo };
  const std::pair<TVictim, const char*> victims[] = {
      {kProperties, "properties"}, {kStyle, "style"}, {kViewInfo, "view info"}};
  enum TStep { kDraw, kMeasure };
  const std::pair<TStep, const char*> steps[] = {{kDraw, "drawn"}, {kMeasure, "measured"}};
  for (const auto& [kindName, make] : kinds)
    for (const auto& [victim, victimName] : victims)
      for (const auto& [step, stepName] : steps) {
        // A measurement makes no view info the host could free.
        if (step == kMeasure && victim == kViewInfo) continue;
        const std::string name = std::string(kindName) + ", " + victimName + " freed, " + stepName;
        SCOPED_TRACE(name);
        TNamedCase named(name);
        THeapGuard heap;
        TcxCustomEditProperties* properties = make();
        auto* style = Make<TcxEditStyle>(nullptr, csNormal, nullptr, true);
        TcxCustomEditViewInfo* viewInfo = properties->GetViewInfoClass().Create();
        TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style, true));
        TDisplayTextFreer freer;
        freer.Victim = victim == kProperties ? static_cast<TObject*>(properties)
                       : victim == kStyle    ? static_cast<TObject*>(style)
                                             : viewInfo;
        data->OnGetDisplayText = TcxEditViewDataGetDisplayTextEvent::Bind<&TDisplayTextFreer::Text>(&freer);
        TcxCanvas* canvas = cxGetSharedScreenCanvas();
        if (step == kDraw) {
          data->EditValueToDrawValue(canvas, Variant(String(L"value")), viewInfo);
          data->Calculate(TRect(0, 0, 120, 22), TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo, false);
        } else {
          TcxEditSizeProperties free;
          data->GetEditContentSize(canvas, Variant(String(L"value")), free);
        }
        EXPECT_TRUE(data->Abandoned());
        EXPECT_EQ(freer.Victim, nullptr) << "the handler was not asked";
        if (victim != kProperties) TObject::Free(properties);
        if (victim != kStyle) TObject::Free(style);
        if (victim != kViewInfo) TObject::Free(viewInfo);
      }
}
