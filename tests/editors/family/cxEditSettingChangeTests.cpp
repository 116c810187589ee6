// A setting changed from code reshapes the text of a masked editor (a time
// editor's format, a mask, its kind, the character case) or of a currency
// editor (its null text, its nullability) at once; the change
// handler that text fires may free the editor with its settings: neither the
// settings' setter nor the editor's reaction goes on with what was freed.
#include "editors/core/cxMaskEdit.h"
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct TSettingChangeFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    if (++Calls == 1) TObject::Free(Victim);
  }
};

TcxCustomEdit* TimeAtNoon(TForm* AForm) {
  auto* edit = Make<TcxTimeEdit>(AForm);
  edit->SetEditValue(VarFromDateTime(0.5));
  return edit;
}

TcxCustomEdit* MaskedText(TForm* AForm, const wchar_t* AMask, const wchar_t* AText) {
  auto* edit = Make<TcxMaskEdit>(AForm);
  if (AMask) edit->Properties()->SetEditMask(AMask);
  edit->SetEditValue(Variant(String(AText)));
  return edit;
}

TcxMaskEditProperties* MaskOf(TcxCustomEdit* AEdit) { return static_cast<TcxMaskEdit*>(AEdit)->Properties(); }
TcxTimeEditProperties* TimeOf(TcxCustomEdit* AEdit) { return static_cast<TcxTimeEdit*>(AEdit)->Properties(); }

TcxCustomEdit* EmptyCurrency(TForm* AForm) { return Make<TcxCurrencyEdit>(AForm); }
TcxCurrencyEditProperties* CurrencyOf(TcxCustomEdit* AEdit) { return static_cast<TcxCurrencyEdit*>(AEdit)->Properties(); }

}  // namespace

TEST(cxEditSettingChange, AChangeHandlerMayFreeTheEditorWhoseTextASettingReshapes) {
  const struct {
    const char* Name;
    std::function<TcxCustomEdit*(TForm*)> Make;
    std::function<void(TcxCustomEdit*)> Change;
    // A focused currency editor keeps the text being edited.
    bool AlsoFocused = true;
  } cases[] = {
      {"the time format", TimeAtNoon, [](TcxCustomEdit* E) { TimeOf(E)->SetTimeFormat(tfHourMin); }},
      {"the twelve-hour clock", TimeAtNoon, [](TcxCustomEdit* E) { TimeOf(E)->SetUse24HourFormat(false); }},
      {"a new mask", [](TForm* F) { return MaskedText(F, nullptr, L"123"); },
       [](TcxCustomEdit* E) { MaskOf(E)->SetEditMask(L"0;1;_"); }},
      {"a new mask kind", [](TForm* F) { return MaskedText(F, nullptr, L"123"); },
       [](TcxCustomEdit* E) {
         MaskOf(E)->SetMaskKind(emkRegExpr);
         MaskOf(E)->SetEditMask(L"\\d");
       }},
      {"the character case", [](TForm* F) { return MaskedText(F, L"aaa;1;_", L"abc"); },
       [](TcxCustomEdit* E) { MaskOf(E)->SetCharCase(ecUpperCase); }},
      {"the currency's null text", EmptyCurrency, [](TcxCustomEdit* E) { CurrencyOf(E)->SetNullString(L"—"); }, false},
      {"the currency's nullability", EmptyCurrency, [](TcxCustomEdit* E) { CurrencyOf(E)->SetNullable(false); }, false},
  };
  for (const auto& c : cases)
    for (bool focused : {false, true}) {
      if (focused && !c.AlsoFocused) continue;
      const std::string name = std::string(c.Name) + (focused ? ", focused" : "");
      SCOPED_TRACE(name);
      TNamedCase named("a change handler frees the editor as " + name + " changes");
      THeapGuard heap;
      cxtest::TActiveForm active;
      TForm* form = active.Form.get();
      TcxCustomEdit* edit = c.Make(form);
      edit->SetParent(form);
      edit->SetBounds(10, 10, 150, 24);
      PumpQueuedMessages();
      if (focused) {
        edit->SetFocus();
        PumpQueuedMessages();
      }
      TSettingChangeFreer freer;
      freer.Victim = edit;
      edit->Properties()->OnChange = TNotifyEvent::Bind<&TSettingChangeFreer::Free>(&freer);
      TObjectWatch gone(edit);
      c.Change(edit);
      PumpQueuedMessages();
      EXPECT_FALSE(gone.Alive());
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(form->ControlCount(), 0);
    }
}
