#include "editors/core/cxButtonEdit.h"

#include "editors/core/cxEditButtons.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {
struct TButtonEditClicks : TObject {
  std::vector<int> Buttons;
  void Clicked(TObject*, int AButtonIndex) { Buttons.push_back(AButtonIndex); }
};
}  // namespace

TEST(cxButtonEdit, StartsWithOneDefaultEllipsisThatCtrlEnterClicks) {
  cxtest::TActiveForm active;
  TcxButtonEdit* edit = Make<TcxButtonEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  ASSERT_EQ(edit->Properties()->Buttons()->Count(), 1);
  TcxEditButton* button = edit->Properties()->Buttons()->Items(0);
  EXPECT_EQ(button->Kind(), bkEllipsis);
  EXPECT_TRUE(button->Default());
  TButtonEditClicks clicks;
  edit->Properties()->OnButtonClick = TcxEditButtonClickEvent::Bind<&TButtonEditClicks::Clicked>(&clicks);
  edit->Handle();
  edit->InnerEdit()->GetControl()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->InnerEdit()->GetControl()->Handle(); }));
  cxtest::PressKey(VK_RETURN, {VK_CONTROL});
  ASSERT_TRUE(PumpUntil([&] { return !clicks.Buttons.empty(); }));
  EXPECT_EQ(clicks.Buttons, std::vector<int>{0});
}
