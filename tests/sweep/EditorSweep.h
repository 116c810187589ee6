// What the editors' sweep lends the sweep of the other components: an editor
// on the case's form with its content, and the inputs an editor takes (a
// repository item's events fire under the input of the editor that uses it).
#pragma once

#include "editors/core/cxEdit.h"
#include "tests/sweep/SweepEngine.h"

namespace editorsweep {

struct TEditSubject : sweep::TSubject {
  TcxCustomEdit* Edit = nullptr;
  TcxCustomEdit* Live() const { return Alive() ? Edit : nullptr; }
};

// Items wherever the editor's active properties keep a list, a caption with
// an accelerator, a clear key and a value.
void GiveContent(TcxCustomEdit* AEdit);
// Every input an editor takes, read from the subject's editor.
std::vector<sweep::TInput> EditorInputs(sweep::TSubject& ATemplate);
// The editor classes swept, each with published events.
std::vector<TClass> SweptEditorClasses();

}  // namespace editorsweep
