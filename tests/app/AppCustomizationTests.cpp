// The main window's bar manager keeps customizing switched off: no input on
// its bars opens the customization form.
#include "app/Unit5.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "tests/support/MessagePump.h"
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
  // The dock's own double-click (what opens the form where customizing is
  // allowed), and one on the toolbar's last pixel.
  const LPARAM dockAt = MAKELPARAM(top->Width() - 2, top->Height() / 2);
  const LPARAM barAt = MAKELPARAM(toolbar->Width() - 2, toolbar->Height() / 2);
  for (auto [window, at] : {std::pair{top->WindowHandle(), dockAt}, std::pair{toolbar->WindowHandle(), barAt}})
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
      PostMessageW(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
      PumpQueuedMessages();
    }
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_FALSE(manager->IsRunTimeCustomizing());
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}
