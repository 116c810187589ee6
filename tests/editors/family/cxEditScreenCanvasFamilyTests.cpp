// The editors of the family measure their captions, buttons and text on the
// shared screen canvas, a canvas over a DC of the desktop that the system
// keeps in a small cache: each measurement gives that DC back when it is done.
#include "platform/WinApi.h"
#include "editors/core/cxButtonEdit.h"
#include "editors/family/cxButtonGroup.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxCalc.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxGroupBox.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Forms.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>

TEST(cxEditKindsScreenCanvas, MeasuringAnEditorLeavesNoScreenDCHeld) {
  // Laid out again at a new size, each measures on the shared canvas.
  const auto resize = [](TControl* AControl) { AControl->SetBounds(10, 10, 170, 70); };
  struct TCase {
    const char* Name;
    std::function<TControl*(TComponent*)> Maker;
    std::function<void(TControl*)> Measure;
  } cases[] = {
      {"spin", [](TComponent* AOwner) -> TControl* { return Make<TcxSpinEdit>(AOwner); }, resize},
      {"check box",
       [](TComponent* AOwner) -> TControl* {
         TcxCheckBox* box = Make<TcxCheckBox>(AOwner);
         box->SetCaption(L"Caption");
         return box;
       },
       resize},
      {"group box",
       [](TComponent* AOwner) -> TControl* {
         TcxCustomGroupBox* box = Make<TcxCustomGroupBox>(AOwner);
         box->SetCaption(L"Caption");
         return box;
       },
       resize},
      {"radio group",
       [](TComponent* AOwner) -> TControl* {
         TcxRadioGroup* group = Make<TcxRadioGroup>(AOwner);
         group->Properties()->Items()->Add()->SetCaption(L"One");
         return group;
       },
       resize},
      {"calculator",
       [](TComponent* AOwner) -> TControl* {
         TcxPopupCalculator* calc = Make<TcxPopupCalculator>(AOwner);
         calc->SetAutoFontSize(false);
         return calc;
       },
       resize},
      {"button", [](TComponent* AOwner) -> TControl* { return Make<TcxButton>(AOwner); },
       [](TControl* AControl) { static_cast<TcxButton*>(AControl)->GetOptimalSize(); }},
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(0, 0, 400, 300);
  form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TControl* control = c.Maker(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 150, 60);
    PumpQueuedMessages();
    TcxScreenCanvas* shared = cxGetSharedScreenCanvas();
    shared->Dormant();
    c.Measure(control);
    PumpQueuedMessages();
    EXPECT_FALSE(shared->Canvas()->HandleAllocated());
    TObject::Free(control);
  }
}
