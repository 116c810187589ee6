// A bound set from code pulls the value of an editor back into range, and the
// value's change handlers may then free the editor, or the repository item
// whose bound it was: nothing freed is touched afterwards.
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "editors/family/cxSpinEdit.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for an application's change handler that destroys an object while the setter that
// fired it is still running. Victim must be set before the handler is bound.
struct TBoundClampFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    // Each call is counted but the first alone frees, so a repeated notification shows up as a
    // count of 2 instead of a second free of the same object.
    if (++Calls == 1) TObject::Free(Victim);
  }
};

// The conditional yields the event member itself, not a copy, so the assignment binds one of the
// two events and leaves the other as it was. AFreer is held by address and must outlive the
// binding.
void BindClampFreer(TcxCustomEditProperties* AProperties, bool AValueChanged, TBoundClampFreer& AFreer) {
  (AValueChanged ? AProperties->OnEditValueChanged : AProperties->OnChange) =
      TNotifyEvent::Bind<&TBoundClampFreer::Free>(&AFreer);
}

}  // namespace

TEST(cxEditValueBounds, AHandlerOfTheClampedValueMayFreeTheEditor) {
  // The enumerators index the names array below, so both must keep the same order.
  enum TKind { Spin, Currency, Date };
  const char* const names[] = {"spin", "currency", "date"};
  for (TKind kind : {Spin, Currency, Date})
    for (bool valueChanged : {false, true}) {
      const std::string name = std::string(names[kind]) + (valueChanged ? ", value changed" : ", change");
      SCOPED_TRACE(name);
      TNamedCase named("a new maximum clamps the " + name + " handler's editor");
      THeapGuard heap;
      cxtest::TActiveForm active;
      TForm* form = active.Form.get();
      TcxCustomEdit* edit = kind == Spin       ? static_cast<TcxCustomEdit*>(Make<TcxSpinEdit>(form))
                            : kind == Currency ? static_cast<TcxCustomEdit*>(Make<TcxCurrencyEdit>(form))
                                               : static_cast<TcxCustomEdit*>(Make<TcxDateEdit>(form));
      edit->SetParent(form);
      edit->SetBounds(10, 10, 150, 24);
      // The value goes in before the handler is bound, so this first change cannot run the freer.
      edit->SetEditValue(kind == Date ? VarFromDateTime(45000) : Variant(100));
      PumpQueuedMessages();
      TBoundClampFreer freer;
      freer.Victim = edit;
      BindClampFreer(edit->Properties(), valueChanged, freer);
      // The watch is set up while the editor still exists; after the setter, edit may dangle and
      // is not dereferenced again.
      TObjectWatch gone(edit);
      // The new maximum lies below the stored value, which forces a clamp: 100 comes down to 50,
      // and day 45000 to day 44000.
      edit->Properties()->SetMaxValue(kind == Date ? 44000 : 50);
      PumpQueuedMessages();
      EXPECT_FALSE(gone.Alive());
      EXPECT_EQ(freer.Calls, 1);
      // The editor was the form's one control, so a count of zero shows that the form's list holds
      // no pointer to it.
      EXPECT_EQ(form->ControlCount(), 0);
    }
}

// Each editor that uses the item takes the new bound in turn; the first whose
// clamp runs the freeing handler ends the round.
TEST(cxEditValueBounds, AHandlerOfTheClampedValueMayFreeTheRepositoryItem) {
  for (int editors : {1, 2})
    for (bool valueChanged : {false, true}) {
      SCOPED_TRACE(testing::Message() << editors << " editor(s), " << (valueChanged ? "value changed" : "change"));
      TNamedCase named("a new maximum of the item clamps its editors");
      THeapGuard heap;
      cxtest::TActiveForm active;
      TForm* form = active.Form.get();
      auto* item = Make<TcxEditRepositoryCurrencyItem>(form);
      std::vector<TcxCurrencyEdit*> edits;
      for (int i = 0; i < editors; ++i) {
        auto* edit = Make<TcxCurrencyEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10 + 30 * i, 150, 24);
        edit->SetRepositoryItem(item);
        edit->SetEditValue(Variant(100));
        edits.push_back(edit);
      }
      PumpQueuedMessages();
      TBoundClampFreer freer;
      freer.Victim = item;
      // The handler sits on the item's own settings, which the editors share, so a clamp in either
      // editor can run it.
      BindClampFreer(item->Properties(), valueChanged, freer);
      TObjectWatch gone(item);
      item->Properties()->SetMaxValue(50);
      PumpQueuedMessages();
      EXPECT_FALSE(gone.Alive());
      // With two editors both hold 100 against a maximum of 50, yet one call is expected, as the
      // item is gone after the first clamp.
      EXPECT_EQ(freer.Calls, 1);
      // The editors outlive the item here, so they can still be read; each must have dropped its
      // link to it.
      for (TcxCurrencyEdit* edit : edits) EXPECT_EQ(edit->RepositoryItem(), nullptr);
    }
}
