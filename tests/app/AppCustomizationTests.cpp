// The main window's bar manager keeps customizing switched off: no input on
// its bars opens the customization form.
#include "app/Unit5.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

TEST(Form5Customization, DoubleClicksOnTheDockAndToolbarOpenNoCustomizationForm) {
  auto form = Own(static_cast<TForm5*>(TForm5::StaticClass()->NewInstance(nullptr)));
  form->SetWindowState(wsNormal);
  form->SetBounds(20, 20, 900, 500);
  form->Show();
  PumpQueuedMessages();
  TdxBarManager* manager = form->BarManager;
  EXPECT_FALSE(manager->CanCustomize());
  auto* top = dynamic_cast<TdxDockControl*>(manager->Bars()->DockControls(dsTop)->DockControlObject());
  auto* toolbar = dynamic_cast<TdxBarControl*>(form->ExpMenu->Control()->BarControlObject());
  ASSERT_NE(top, nullptr);
  ASSERT_NE(toolbar, nullptr);
  // A double click from the mouse, past the bars' mouse hook, on the row's
  // last pixel: what opens the form on a dock where customizing is allowed
  // (the whole-row toolbar covers the dock, so the toolbar takes it).
  const TPoint at = top->ClientToScreen(TPoint(top->Width() - 2, top->Height() / 2));
  ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}, false, true));
  PumpQueuedMessages();
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_FALSE(manager->IsRunTimeCustomizing());
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}
