// Editors measure their text, captions and buttons on the shared screen
// canvas, a canvas over a DC of the desktop that the system keeps in a small
// cache: each measurement gives that DC back when it is done.
#include "platform/WinApi.h"
#include "editors/core/cxButtonEdit.h"

#include "editors/core/cxEditButtons.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Forms.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>

TEST(cxEditScreenCanvas, MeasuringAnEditorLeavesNoScreenDCHeld) {
  struct Case {
    const char* name;
    std::function<void(TcxButtonEdit*)> measure;
  } cases[] = {
      // The automatic size is measured on the shared canvas.
      {"its automatic size, asked by a new height", [](TcxButtonEdit* e) { e->SetHeight(60); }},
      // A text button's caption is measured as the editor lays itself out.
      {"its layout, at a new width", [](TcxButtonEdit* e) { e->SetWidth(240); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<TForm> form{Make<TForm>(nullptr, 0)};
    form->SetBounds(40, 40, 320, 200);
    form->Show();
    auto* edit = Make<TcxButtonEdit>(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    edit->Properties()->Buttons()->Items(0)->SetKind(bkText);
    edit->Properties()->Buttons()->Items(0)->SetCaption(L"Pick");
    PumpQueuedMessages();
    TcxScreenCanvas* shared = cxGetSharedScreenCanvas();
    shared->Dormant();
    c.measure(edit);
    PumpQueuedMessages();
    EXPECT_FALSE(shared->Canvas()->HandleAllocated());
  }
}
