// An editor shown on an active form for tests of a host's hooks that free the
// editor or its form: the guarded heap opened first, so that a touch of what
// went faults at once.
#pragma once

#include "editors/core/cxEdit.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"

#include <functional>

namespace cxtest {

// A host's button-state handler that frees its victim (the editor or its form)
// the first time it is asked; freed memory stays poisoned while it lives.
struct TButtonStateFreer : TObject {
  TFreedMemoryKept Kept;
  TObject* Victim = nullptr;
  int Calls = 0;
  void State(TObject*, int, TcxEditButtonState&) {
    if (++Calls == 1) TObject::Free(Victim);
  }
};

using TEditMake = std::function<TcxCustomEdit*(TForm*)>;

class THookedEditor {
 public:
  THookedEditor(const TEditMake& AMake, const TRect& ABounds) : Form(FActive.Form.get()), Edit(AMake(Form)) {
    Edit->SetParent(Form);
    Edit->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  }
  // The editor's window made and settled.
  void Show() {
    Edit->Handle();
    PumpQueuedMessages();
  }
  // The object the hook is to free from now on: the form (no longer the
  // test's to free) or the editor.
  TObject* Victim(bool AForm) {
    if (AForm) FActive.Form.release();
    TObject* victim = AForm ? static_cast<TObject*>(Form) : Edit;
    FAlive.Reset(victim);
    FFormReleased = AForm;
    return victim;
  }
  // The case proves nothing when the hook never freed its victim: it says so,
  // and frees the form it let go.
  void ExpectFreed(const char* AWhat = "the hook was not asked") {
    PumpQueuedMessages();
    if (!FAlive.Alive()) return;
    ADD_FAILURE() << AWhat;
    if (FFormReleased) TObject::Free(Form);
  }

 private:
  THeapGuard FHeap;
  TActiveForm FActive;

 public:
  TForm* const Form;
  TcxCustomEdit* const Edit;

 private:
  TObjectWatch FAlive;
  bool FFormReleased = false;
};

}  // namespace cxtest
