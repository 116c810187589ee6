// The lookup list of an open drop-down: stepping by keys, typing into the search and hovering then choosing, each with the change
// handler freeing the editor.

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxTextEdit.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

using TAct = std::function<void(TcxCustomEdit*)>;

// The form is passed to the combo as its owner, but no parent is set here: the drawing tests set
// parent and bounds themselves before showing the form.
TcxCustomEdit* LookupCombo(TForm* AForm, bool AImmediate, bool AFixed) {
  auto* combo = Make<TcxComboBox>(AForm);
  // Ten items against four visible rows leave Page Down and End somewhere to go. The first item
  // beginning with the letter Y that the tests type is "yew", at index 8, well below the first
  // four rows.
  for (const wchar_t* item : {L"ash", L"beech", L"birch", L"cherry", L"elm", L"fir", L"oak", L"pine", L"yew", L"yucca"})
    combo->Properties()->Items()->Add(item);
  combo->Properties()->SetDropDownRows(4);
  combo->Properties()->SetImmediateUpdateText(AImmediate);
  // Home and End step the list only where the text cannot be edited.
  if (AFixed) combo->Properties()->SetDropDownListStyle(lsFixedList);
  return combo;
}

// Runs as the step before the act, so the freeing handler meets a list that is already open. A
// failed ASSERT leaves only this helper, not the test that called it.
void OpenList(cxtest::TEditTyping& t, TcxCustomEdit* AEdit) {
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return static_cast<TcxCustomDropDownEdit*>(AEdit)->DroppedDown(); }));
}

TcxCustomEditListBox* ListOf(TcxCustomEdit* AEdit) { return static_cast<TcxComboBox*>(AEdit)->LookupData()->List(); }

// LB_GETITEMRECT answers in the list's client coordinates, while the pointer moves in screen ones,
// hence the conversion. A rectangle from (0, 32) to (200, 48) gives the client point (100, 40).
// The list has to exist and the item should be among the visible rows, as index 2 is among the
// first four.
TPoint ItemCentre(TcxCustomEdit* AEdit, int AIndex) {
  TcxCustomEditListBox* list = ListOf(AEdit);
  TRect item;
  SendMessageW(list->Handle(), LB_GETITEMRECT, AIndex, reinterpret_cast<LPARAM>(&item));
  return list->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
}

// The inputs are built at once and captured by value, so the act does not depend on the
// initializer list outliving the call. The editor argument is ignored: the keys reach the editor
// through the keyboard focus.
TAct Keys(std::initializer_list<WORD> AKeys) {
  std::vector<INPUT> inputs = cxtest::KeyTapInputs(AKeys);
  return [inputs](TcxCustomEdit*) { cxtest::SendInputs(inputs); };
}

// The pointer rests on an item (hot tracking highlights it), then Enter takes it.
TAct HoverThenEnter(int AIndex) {
  // The centre is worked out when the act runs, because the list is open only by then. AEdit is
  // not touched after Enter is sent, since that key may free it.
  return [AIndex](TcxCustomEdit* AEdit) {
    cxtest::MovePointerOnto(ItemCentre(AEdit, AIndex));
    cxtest::SendInputs(cxtest::KeyTapInputs({VK_RETURN}));
  };
}

struct TLookupCase {
  const char* Name;
  bool Immediate;
  bool Fixed;
  cxtest::TFreeingEvent Event;
  TAct Act;
};

}  // namespace

TEST(cxEditLookupListLifetime, SteppingOrSearchingInTheOpenListMayFreeTheEditor) {
  using E = cxtest::TFreeingEvent;
  // With Immediate set, the stepping key alone has to raise the change. Without it, Enter follows
  // the step to take the item, except for the searched letter, which changes the text by itself.
  const TLookupCase cases[] = {
      {"Down, at once", true, false, E::Change, Keys({VK_DOWN})},
      {"Page Down, at once", true, false, E::Change, Keys({VK_NEXT})},
      {"Home, at once", true, true, E::Change, Keys({VK_HOME})},
      {"End, at once", true, true, E::Change, Keys({VK_END})},
      {"Down then Enter", false, false, E::Change, Keys({VK_DOWN, VK_RETURN})},
      {"Page Down then Enter, closing", false, false, E::CloseUp, Keys({VK_NEXT, VK_RETURN})},
      {"a letter searched", false, false, E::Change, Keys({'Y'})},
      {"a hovered item taken", false, false, E::Change, HoverThenEnter(2)},
  };
  for (const TLookupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    THeapGuard guard;
    // Plain copies keep the [=] capture below to two flags; capturing c would copy the whole case
    // with its act.
    const bool immediate = c.Immediate, fixed = c.Fixed;
    cxtest::ExpectStepMayFreeEditor([=](TForm* AForm) { return LookupCombo(AForm, immediate, fixed); }, c.Event, 1,
                                    OpenList, c.Act);
  }
}

namespace {

// Frees its victim at the first row the owner draws.
struct TDrawFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void DrawItem(TcxCustomComboBox*, TcxCanvas*, int, const TRect&, TOwnerDrawState) {
    ++Calls;
    // Victim is cleared before the free, so a row drawn while the victim is being destroyed, or
    // later, finds null and frees nothing twice.
    if (TObject* victim = std::exchange(Victim, nullptr)) TObject::Free(victim);
  }
};

}  // namespace

// The open list draws the row a step or a search selects at once, while the
// step is still under way: the owner's drawing handler may free the editor or
// its form then.
TEST(cxEditLookupListLifetime, AnOwnerDrawingTheNewlySelectedRowMayFreeTheEditorOrItsForm) {
  struct TCase {
    const char* Name;
    bool Immediate;
    bool Fixed;
    WORD Key;
  };
  const TCase cases[] = {
      {"Down, at once", true, false, VK_DOWN},
      {"Page Down, at once, fixed list", true, true, VK_NEXT},
      {"End, at once, fixed list", true, true, VK_END},
      {"a letter searched", false, false, 'Y'},
  };
  for (const TCase& c : cases)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      // Held as a raw pointer because the handler may free the form; formAlive tells at the end
      // whether it is still there to be freed.
      TForm* form = Make<TForm>(nullptr, 0);
      TObjectWatch formAlive(form);
      form->SetBounds(60, 60, 360, 300);
      TcxCustomEdit* combo = LookupCombo(form, c.Immediate, c.Fixed);
      combo->SetParent(form);
      combo->SetBounds(20, 20, 200, 24);
      form->Show();
      cxtest::Activate(form->Handle());
      PumpQueuedMessages();
      TWinControl* inner = combo->InnerEdit()->GetControl();
      inner->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
      cxtest::SendInputs(cxtest::KeyTapInputs({VK_F4}));
      ASSERT_TRUE(PumpUntil([&] { return static_cast<TcxComboBox*>(combo)->DroppedDown(); }));
      // The paints caused by opening the list are drained before the handler is bound, so that the
      // first row it draws comes from the key sent below.
      PumpQueuedMessages();
      TDrawFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : combo;
      TObjectWatch victim(freer.Victim);
      static_cast<TcxComboBox*>(combo)->Properties()->OnDrawItem =
          TcxEditDrawItemEvent::Bind<&TDrawFreer::DrawItem>(&freer);
      cxtest::SendInputs(cxtest::KeyTapInputs({c.Key}));
      // EXPECT rather than ASSERT, so a failed wait still reaches the freeing of the form.
      EXPECT_TRUE(PumpUntil([&] { return !victim.Alive(); }));
      PumpQueuedMessages();
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (formAlive.Alive()) TObject::Free(form);
    }
}

// A fixed list's owner draws the current item while the editor paints, after
// a key, or a change of the items or of the current item from code: its handler
// may free the editor or its form then.
TEST(cxEditLookupListLifetime, AnOwnerDrawingTheFixedListsItemMayFreeTheEditorOrItsForm) {
  // The trace shows the road as its number: "2, the form freed" is DownKey.
  enum TRoad { ItemIndexSet, ItemDeleted, DownKey };
  for (TRoad road : {ItemIndexSet, ItemDeleted, DownKey})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::to_string(road) + (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      TForm* form = Make<TForm>(nullptr, 0);
      TObjectWatch formAlive(form);
      form->SetBounds(60, 60, 360, 300);
      auto* combo = static_cast<TcxComboBox*>(LookupCombo(form, true, true));
      combo->SetParent(form);
      combo->SetBounds(20, 20, 200, 24);
      // Starts on "birch", so the editor has an item to paint and each road has something to
      // alter.
      combo->SetItemIndex(2);
      form->Show();
      cxtest::Activate(form->Handle());
      TWinControl* inner = combo->InnerEdit()->GetControl();
      inner->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
      PumpQueuedMessages();
      TDrawFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : combo;
      TObjectWatch victim(freer.Victim);
      combo->Properties()->OnDrawItem = TcxEditDrawItemEvent::Bind<&TDrawFreer::DrawItem>(&freer);
      try {
        if (road == ItemIndexSet) {
          // Setting the index may already have drawn the item and freed the combo, so Update,
          // which forces a pending paint, is called only if the combo is still there.
          TObjectWatch comboAlive(combo);
          combo->SetItemIndex(4);
          if (comboAlive.Alive()) combo->Update();
        } else if (road == ItemDeleted) {
          // Removing "ash" moves the current "birch" from index 2 to 1.
          combo->Properties()->Items()->Delete(0);
        } else {
          cxtest::SendInputs(cxtest::KeyTapInputs({VK_DOWN}));
        }
      } catch (const EAbort&) {
      }
      EXPECT_TRUE(PumpUntil([&] { return !victim.Alive(); }));
      PumpQueuedMessages();
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (formAlive.Alive()) TObject::Free(form);
    }
}
