// The caption buttons of a toolbar: their states under the mouse and the
// keyboard, the hint they ask their toolbar's window for, hit testing and the
// screen tip they forget when it goes.
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarScreenTip.h"
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The toolbar's window as the buttons see it: it records the hint requests
// and frame refreshes.
class THintRecordingBarControl : public TFakeBarControl {
 public:
  // Withdrawals are recorded as well as shows, so the number of requests also reveals needless
  // repeats.
  void ActivateItemHint(bool AShow, const String& AHint, TObject* AHintObject) override {
    Requests.push_back({AShow, AHint, AHintObject});
  }
  void RefreshFrame() override { ++FrameRefreshes; }
  struct TRequest {
    bool Show;
    String Hint;
    TObject* Object;
  };
  std::vector<TRequest> Requests;
  int FrameRefreshes = 0;
};

// The buttons reach the window through the toolbar's item links, so a test sees their hint
// requests and repaints without a real window.
class dxBarCaptionButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = Make<TdxBarManager>(form.get());
    bar = manager->AddToolBar();
    buttons = bar->CaptionButtons();
    // The window is attached before any button is touched; a state change made earlier would have
    // nowhere to be recorded.
    bar->ItemLinks()->SetBarControl(&window);
    for (int i = 0; i < 3; ++i) {
      TdxBarCaptionButton* button = buttons->Add();
      // The buttons touch without gaps: 60 to 76, 76 to 92 and 92 to 108, all from 4 to 20
      // vertically. The tests below pick their points from these numbers.
      button->SetRect(TRect(60 + 16 * i, 4, 76 + 16 * i, 20));
      button->SetHint(L"按钮" + std::to_wstring(i));
    }
  }
  // Members are destroyed in reverse order, so the window goes before the form. Detaching it here
  // keeps the toolbar from using a destroyed window while the form is freed.
  void TearDown() override { bar->ItemLinks()->SetBarControl(nullptr); }
  TdxBarCaptionButton* Button(int AIndex) { return buttons->Items(AIndex); }

  std::unique_ptr<TBarTestForm, void (*)(TObject*)> form{Make<TBarTestForm>(nullptr), &TObject::Free};
  TdxBarManager* manager = nullptr;
  TdxBar* bar = nullptr;
  TdxBarCaptionButtons* buttons = nullptr;
  THintRecordingBarControl window;
};

}  // namespace

TEST_F(dxBarCaptionButtonsTest, MouseMakesButtonsHotAndPressedAndTheHintFollows) {
  // The point (70, 10) lies in button 0, which spans 60 to 76. The other buttons keep their state
  // and so send no request.
  buttons->UpdateButtonStates(TPoint(70, 10), false);
  EXPECT_EQ(TdxBarCaptionButton::StateHot, Button(0)->State());
  EXPECT_EQ(TdxBarCaptionButton::StateNormal, Button(1)->State());
  ASSERT_EQ(1u, window.Requests.size());
  EXPECT_TRUE(window.Requests[0].Show);
  EXPECT_EQ(L"按钮0", window.Requests[0].Hint);
  EXPECT_EQ(Button(0), window.Requests[0].Object);

  buttons->UpdateButtonStates(TPoint(70, 10), true);
  EXPECT_EQ(TdxBarCaptionButton::StatePressed, Button(0)->State());
  ASSERT_EQ(2u, window.Requests.size());
  EXPECT_FALSE(window.Requests[1].Show) << "a pressed button withdraws its hint";

  // Leaving: normal again, and no request for an unchanged state.
  buttons->UpdateButtonStates(TPoint(0, 0), false);
  EXPECT_EQ(TdxBarCaptionButton::StateNormal, Button(0)->State());
  // Going from pressed to normal is a change and sends the third request, even though the hint was
  // withdrawn already. The same call once more changes nothing and sends nothing.
  EXPECT_EQ(3u, window.Requests.size());
  buttons->UpdateButtonStates(TPoint(0, 0), false);
  EXPECT_EQ(3u, window.Requests.size());
  EXPECT_GT(window.FrameRefreshes, 0) << "a changed state repaints the caption";
}

TEST_F(dxBarCaptionButtonsTest, DisabledButtonKeepsItsStateAndIsNeverHit) {
  Button(1)->SetEnabled(false);
  EXPECT_EQ(TdxBarCaptionButton::StateDisabled, Button(1)->State());
  // The point is inside button 1 and the mouse is down, yet a disabled button becomes neither hot
  // nor pressed.
  buttons->UpdateButtonStates(TPoint(80, 10), true);
  EXPECT_EQ(TdxBarCaptionButton::StateDisabled, Button(1)->State());
  EXPECT_EQ(-1, buttons->IndexOfButtonAt(TPoint(80, 10)));
  // 92 is the right edge of button 1 and the left edge of button 2. Left edges are inside, so
  // button 2 is hit; 19 is the last row, since the bottom edge 20 is outside.
  EXPECT_EQ(2, buttons->IndexOfButtonAt(TPoint(92, 19)));
  EXPECT_EQ(-1, buttons->IndexOfButtonAt(TPoint(108, 10))) << "right edges are outside";
  Button(1)->SetEnabled(true);
  // Enabling goes back to normal, not to hot, though the last mouse point was over this button.
  EXPECT_EQ(TdxBarCaptionButton::StateNormal, Button(1)->State());
  EXPECT_EQ(1, buttons->IndexOfButtonAt(TPoint(80, 10)));
}

// The mouse is far from all buttons, which would make button 2 normal; the selection by keyboard
// overrides that for this one button.
TEST_F(dxBarCaptionButtonsTest, KeyboardSelectedButtonStaysHot) {
  Button(2)->SetSelectedByNavigation(true);
  buttons->UpdateButtonStates(TPoint(0, 0), false);
  EXPECT_EQ(TdxBarCaptionButton::StateHot, Button(2)->State());
  EXPECT_EQ(TdxBarCaptionButton::StateNormal, Button(0)->State());
}

TEST_F(dxBarCaptionButtonsTest, RectIsTheUnionOfThePlacedButtons) {
  EXPECT_EQ(TRect(60, 4, 108, 20), buttons->Rect());
  // An empty rectangle means the button is not placed. It has to be skipped: counted as a point at
  // (0, 0), it would pull the union's left and top edges to 0.
  Button(2)->SetRect(TRect());
  EXPECT_EQ(TRect(60, 4, 92, 20), buttons->Rect());
  for (int i = 0; i < 3; ++i) Button(i)->SetRect(TRect());
  EXPECT_TRUE(buttons->Rect().IsEmpty());
}

TEST_F(dxBarCaptionButtonsTest, ClickFiresOnClickAndAFreedScreenTipIsForgotten) {
  struct TCounter : TObject {
    int Clicks = 0;
    TObject* Sender = nullptr;
    void Click(TObject* ASender) {
      ++Clicks;
      Sender = ASender;
    }
  } counter;
  // The sender is the button itself, so one handler can serve several buttons.
  Button(1)->SetOnClick(TNotifyEvent::Bind<&TCounter::Click>(&counter));
  Button(1)->Click();
  EXPECT_EQ(1, counter.Clicks);
  EXPECT_EQ(Button(1), counter.Sender);
  Button(0)->Click();  // no handler: nothing

  auto* repository = Make<TdxBarScreenTipRepository>(form.get());
  TdxBarScreenTip* tip = repository->Items()->Add();
  Button(0)->SetScreenTip(tip);
  // The tip is freed through its own collection, not through the button, so the button has to be
  // told of it to drop its reference.
  TObject::Free(tip);
  EXPECT_EQ(nullptr, Button(0)->ScreenTip());
}

TEST_F(dxBarCaptionButtonsTest, AssignCopiesTheButton) {
  Button(0)->SetKeyTip(L"K");
  Button(0)->SetEnabled(false);
  // The copy joins the same toolbar; Assign gives it the source's rectangle too, so the two
  // overlap until one is placed anew.
  TdxBarCaptionButton* copy = buttons->Add();
  copy->Assign(Button(0));
  EXPECT_EQ(L"按钮0", copy->Hint());
  EXPECT_EQ(L"K", copy->KeyTip());
  EXPECT_FALSE(copy->Enabled());
  EXPECT_EQ(Button(0)->Rect(), copy->Rect());
}

// A toolbar's caption buttons are part of the stored form: written and read
// back, each keeps its settings and its screen tip, kept in a repository on the form.
TEST(dxBarCaptionButtonsStored, ButtonsAndTheirScreenTipsReadBack) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  form->SetName(L"Form1");
  auto* repository = Make<TdxBarScreenTipRepository>(form.get());
  // The names matter: the repository is looked up by name in the form that is read back.
  repository->SetName(L"ScreenTips");
  TdxBarScreenTip* tip = repository->Items()->Add();
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager");
  TdxBarCaptionButtons* buttons = manager->AddToolBar()->CaptionButtons();
  TdxBarCaptionButton* button = buttons->Add();
  button->SetHint(L"帮助");
  button->SetKeyTip(L"H");
  button->SetEnabled(false);
  button->SetScreenTip(tip);
  // This button keeps its defaults, to show that the first one's settings do not spill over to the
  // next when read.
  buttons->Add();

  // The text is narrowed one character at a time, which keeps only characters that fit a char. The
  // Chinese hint must still come back intact from it.
  const String text = stdtest::WriteDefinition(form.get());
  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  ASSERT_NE(copy.get(), nullptr);
  TdxBarCaptionButtons* read = ManagerOf(copy.get())->Bars()->Items(0)->CaptionButtons();
  ASSERT_EQ(read->Count(), 2);
  EXPECT_EQ(read->Items(0)->Hint(), L"帮助");
  EXPECT_EQ(read->Items(0)->KeyTip(), L"H");
  EXPECT_FALSE(read->Items(0)->Enabled());
  auto* readRepository = dynamic_cast<TdxBarScreenTipRepository*>(copy->FindComponent(L"ScreenTips"));
  ASSERT_NE(readRepository, nullptr);
  ASSERT_EQ(readRepository->Items()->Count(), 1);
  // The tip must be the one in the copied form's repository; a reference to the original form's
  // tip would fail here.
  EXPECT_EQ(read->Items(0)->ScreenTip(), readRepository->Items()->Items(0));
  EXPECT_TRUE(read->Items(1)->Enabled());
  EXPECT_EQ(read->Items(1)->ScreenTip(), nullptr);
}
