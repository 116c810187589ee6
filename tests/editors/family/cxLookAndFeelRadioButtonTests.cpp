/*
 * Exercises a radio button control from outside: window messages, simulated keys and pointer moves
 * go in, and checked state, focus, click counts, caption geometry, painted pixels, menu links and
 * streamed properties are read back. A small fixture shows two sibling buttons that share one
 * click counter, so a count is the sum over both. Input tests drain the message queue before they
 * assert, because focus and state changes may still be waiting there. Tests that free a button or
 * its menu inside a handler or between steps hold a heap guard.
 */
#include "platform/WinApi.h"
#include "editors/family/cxLookAndFeelRadioButton.h"

#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/Forms.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "tests/editors/family/EditorKeyInput.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

namespace {

// Two radio buttons on a shown white form; the pointer starts off them.
struct TRadioForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  // The form is passed to both buttons as owner and parent, so the fixture keeps plain pointers
  // and deletes neither button itself.
  TcxRadioButton* First;
  TcxRadioButton* Second;
  TChangeCounter Clicks;

  explicit TRadioForm(TcxLookAndFeelKind AKind = lfUltraFlat, bool ANative = false) {
    // The screen corner lies outside the form, which starts at (60, 60), so no button begins hot.
    SetCursorPos(0, 0);
    Form->SetBounds(60, 60, 260, 120);
    // A white background lets the drawing tests count every pixel that is not white as something
    // the button painted.
    Form->SetColor(clWhite);
    First = Add(L"&First", 10, AKind, ANative);
    Second = Add(L"&Second", 40, AKind, ANative);
    Form->Show();
    // Handles the messages that showing the form has queued, so they cannot mix with a test's own
    // input.
    PumpQueuedMessages();
  }
  TcxRadioButton* Add(const String& ACaption, int ATop, TcxLookAndFeelKind AKind, bool ANative) {
    auto* button = Make<TcxRadioButton>(Form.get());
    button->LookAndFeel()->SetKind(AKind);
    button->LookAndFeel()->SetNativeStyle(ANative);
    button->SetParent(Form.get());
    button->SetBounds(10, ATop, 150, 24);
    button->SetCaption(ACaption);
    button->OnClick = Clicks.Event();
    return button;
  }
  // The real pointer moves too; the system's own move for it goes first.
  void Mouse(TcxRadioButton* AButton, UINT AMsg, TPoint P, WPARAM AKeys) {
    // P is in the button's client coordinates. The cursor needs screen coordinates, hence the
    // conversion, while the message itself carries P unchanged. P may lie outside the button: the
    // message still goes to that button's window, as it would during a mouse capture.
    POINT screen{P.X, P.Y};
    ClientToScreen(AButton->Handle(), &screen);
    SetCursorPos(screen.x, screen.y);
    PumpQueuedMessages();
    SendMessageW(AButton->Handle(), AMsg, AKeys, MAKELPARAM(P.X, P.Y));
    PumpQueuedMessages();
  }
};

// Exposes the caption insets.
class TInsetRadioButton : public TcxRadioButton {
 public:
  using TcxRadioButton::TcxRadioButton;
  bool Inplace = false;
  // Lets a test case choose the in-place layout through a plain flag, without a real in-place
  // container around the button.
  bool IsInplaceButton() override { return Inplace; }
};

}  // namespace

TEST(cxRadioButtonInput, HotPressedAndNormalFollowThePointer) {
  TRadioForm f;
  TcxRadioButton* b = f.First;
  EXPECT_EQ(b->State(), rbsNormal);
  f.Mouse(b, WM_MOUSEMOVE, TPoint(8, 12), 0);
  EXPECT_EQ(b->State(), rbsHot);
  f.Mouse(b, WM_LBUTTONDOWN, TPoint(8, 12), MK_LBUTTON);
  EXPECT_EQ(b->State(), rbsPressed);
  // The button is 150 wide, so x = 200 is outside it. With the mouse button still held, the state
  // falls back from pressed to hot, not to normal.
  f.Mouse(b, WM_MOUSEMOVE, TPoint(200, 12), MK_LBUTTON);
  EXPECT_EQ(b->State(), rbsHot) << "dragged out while pressed";
  // Coming back inside before the release makes the gesture count as a click again, which gives
  // the check and the single click below.
  f.Mouse(b, WM_MOUSEMOVE, TPoint(8, 12), MK_LBUTTON);
  f.Mouse(b, WM_LBUTTONUP, TPoint(8, 12), 0);
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(f.Clicks.Count, 1);
  f.Mouse(b, WM_MOUSEMOVE, TPoint(200, 12), 0);
  // The leave notification is sent by hand, so the return to normal does not depend on when the
  // framework would notice the pointer leaving.
  SendMessageW(b->Handle(), CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(b->State(), rbsNormal);
  b->SetEnabled(false);
  EXPECT_EQ(b->State(), rbsDisabled);
}

TEST(cxRadioButtonInput, CheckingOneUnchecksItsSiblingAndFocusChecks) {
  TRadioForm f;
  f.Mouse(f.First, WM_MOUSEMOVE, TPoint(8, 12), 0);
  f.Mouse(f.First, WM_LBUTTONDOWN, TPoint(8, 12), MK_LBUTTON);
  f.Mouse(f.First, WM_LBUTTONUP, TPoint(8, 12), 0);
  EXPECT_TRUE(f.First->Checked());
  // The whole press and release gives one click, even though gaining focus can also check a button
  // and click it.
  EXPECT_EQ(f.Clicks.Count, 1);
  // The keyboard moves the focus, and the focus checks.
  f.Second->SetFocus();
  PumpQueuedMessages();
  EXPECT_TRUE(f.Second->Checked());
  EXPECT_FALSE(f.First->Checked());
  EXPECT_EQ(f.Clicks.Count, 2);
  // Checking from code with clicks held back fires nothing.
  f.First->SetClicksDisabled(true);
  f.First->SetChecked(true);
  // Clicks are allowed again before the checks below. Holding them back silences the event only:
  // the sibling is still unchecked.
  f.First->SetClicksDisabled(false);
  EXPECT_FALSE(f.Second->Checked());
  EXPECT_EQ(f.Clicks.Count, 2);
}

TEST(cxRadioButtonInput, ArrowKeysMoveTheCheckAlongTheSiblings) {
  TRadioForm f;
  f.First->SetFocus();
  PumpQueuedMessages();
  // The arrow steps start from the first button, so the test stops here if focus has not checked
  // it.
  ASSERT_TRUE(f.First->Checked());
  // From the keyboard, through the application's key handling.
  const auto loop = [] {
    Application->ProcessMessages();
    // Waits up to 10 ms for new input, so the loop neither spins nor blocks for good when no
    // message comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  };
  for (auto [key, expected] : {std::pair<WORD, TcxRadioButton*>{VK_DOWN, f.Second}, {VK_UP, f.First}}) {
    // Each key goes down and then up. Down moves from the first button to the second, and Up moves
    // back, so both directions are covered.
    ASSERT_TRUE(PressKeys({{key, false}, {key, true}}, false, loop));
    EXPECT_TRUE(expected->Focused()) << key;
    EXPECT_TRUE(expected->Checked()) << key;
  }
  EXPECT_FALSE(f.Second->Checked());
  // Space on the checked button keeps it checked and clicks nothing.
  const int clicks = f.Clicks.Count;
  ASSERT_TRUE(PressKeys({{WORD(VK_SPACE), false}, {WORD(VK_SPACE), true}}, false, loop));
  EXPECT_TRUE(f.First->Checked());
  EXPECT_EQ(f.Clicks.Count, clicks);
}

TEST(cxRadioButtonLayout, CaptionInsetsByDrawingWrappingAndSide) {
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* b = Make<TInsetRadioButton>(form.get());
  struct TCase {
    bool Native, WordWrap, Inplace;
    TAlignment Side;
    // Read as left, top, right, bottom. In the first row the unthemed left-justified caption loses
    // 2 on the left and 1 on the right and rises by 1, giving (2, -1, 99, 20). Word wrap takes 5
    // more from the right, giving 94. In-place buttons keep the top at 0.
    TRect Expected;  // from (0, 0, 100, 20)
  } cases[] = {
      {false, false, false, taLeftJustify, TRect(2, -1, 99, 20)},
      {false, false, false, taRightJustify, TRect(5, -1, 100, 20)},
      {false, true, false, taLeftJustify, TRect(2, -1, 94, 20)},
      {false, true, false, taRightJustify, TRect(5, -1, 98, 20)},
      {true, false, false, taLeftJustify, TRect(0, -1, 99, 20)},
      {true, false, false, taRightJustify, TRect(3, -1, 100, 20)},
      {true, true, false, taLeftJustify, TRect(0, -1, 97, 20)},
      {true, true, false, taRightJustify, TRect(3, -1, 100, 20)},
      {false, false, true, taLeftJustify, TRect(5, 0, 99, 20)},
      {true, true, true, taRightJustify, TRect(3, 0, 100, 20)},
  };
  for (auto& c : cases) {
    b->SetWordWrap(c.WordWrap);
    b->SetAlignment(c.Side);
    b->Inplace = c.Inplace;
    // The rectangle is adjusted in place, so every case needs a fresh one; a reused one would add
    // up the insets of earlier cases.
    TRect r(0, 0, 100, 20);
    b->AdjustCaptionRect(r, c.Native);
    EXPECT_EQ(r, c.Expected) << c.Native << c.WordWrap << c.Inplace << c.Side;
  }
}

TEST(cxRadioButtonLayout, OnlyPopupMenusAreTaken) {
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* b = Make<TcxRadioButton>(form.get());
  auto* menu = Make<TPopupMenu>(form.get());
  // The setter takes any component, but a form is not a popup menu, so the slot stays empty.
  b->SetPopupMenuComponent(form.get());
  EXPECT_EQ(b->PopupMenuComponent(), nullptr);
  b->SetPopupMenuComponent(menu);
  EXPECT_EQ(b->PopupMenu(), menu);
  // The platform's setter reaches the same slot.
  b->SetPopupMenuComponent(nullptr);
  b->SetPopupMenu(menu);
  EXPECT_EQ(b->PopupMenuComponent(), menu);
  // Freeing the menu must clear the button's reference, or the button would keep a pointer to a
  // dead object.
  TObject::Free(menu);
  EXPECT_EQ(b->PopupMenuComponent(), nullptr);
  // A stored definition's menu goes through the published property to the same reference.
  const TPropInfo* property = TcxRadioButton::StaticClass()->FindProperty(L"PopupMenu");
  ASSERT_NE(property, nullptr);
  auto* stored = Make<TPopupMenu>(form.get());
  property->SetObj(b, stored);
  EXPECT_EQ(b->PopupMenu(), stored);
  EXPECT_EQ(property->GetObj(b), stored);
  // A component of the wrong kind does more than get ignored here: it replaces the stored menu
  // with null.
  property->SetObj(b, form.get());
  EXPECT_EQ(b->PopupMenuComponent(), nullptr);
}

// A platform menu shown for the button follows it through the one link by
// which the button follows its context menu: the button letting go of the
// menu must not leave the menu holding the freed button.
TEST(cxRadioButtonLayout, AContextMenuLetGoOfStillHearsOfTheButtonsFreeing) {
  // Declared before the form, so it is destroyed after it and covers the form's teardown too.
  THeapGuard heap;
  TRadioForm f;
  // The menu has no owner, so it outlives the button and the test must free it at the end.
  auto* menu = Make<TPopupMenu>(nullptr);
  menu->Items()->Add(Make<TMenuItem>(menu));
  f.First->SetPopupMenu(menu);
  {
    // An open menu runs its own message loop, and the send below does not return until the menu
    // closes. The posted action closes it from inside that loop; the guard is the fallback and
    // must not have fired.
    TPostedAction close([] { EndMenu(); });
    THangGuard guard([] { EndMenu(); });
    const HWND h = f.First->Handle();
    const TPoint p = f.First->ClientToScreen(TPoint(5, 5));
    // This message carries screen coordinates, so the point is converted first.
    SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.X, p.Y));
    EXPECT_TRUE(close.Ran());
    EXPECT_FALSE(guard.Fired());
  }
  // Without this link the final check would pass for nothing, so the test stops if showing the
  // menu did not set it.
  ASSERT_EQ(menu->PopupComponent(), f.First);
  f.First->SetPopupMenu(nullptr);
  TObject::Free(f.First);
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  TObject::Free(menu);
}

TEST(cxRadioButtonDrawing, GlyphCaptionAndFocusInEachLook) {
  struct TCase {
    TcxLookAndFeelKind Kind;
    bool Native;
  } cases[] = {{lfFlat, false}, {lfStandard, false}, {lfUltraFlat, false}, {lfOffice11, false}, {lfUltraFlat, true}};
  for (auto& c : cases) {
    // The native look needs a usable button theme; without one this case is skipped, not failed.
    if (c.Native && !dxIsThemeUsableFor(totButton)) continue;
    TRadioForm f(c.Kind, c.Native);
    // Checked before the first picture, because focus also checks the button. Both pictures then
    // show a checked button and differ by focus alone.
    f.First->SetChecked(true);
    PumpQueuedMessages();
    TTestWindowPixels unfocused(f.First->Handle());
    const TRect glyph = f.First->ButtonRect();
    EXPECT_EQ(glyph.Left, c.Native ? 0 : 1) << c.Kind;
    // The glyph is centred in the height of 24 with integer division: a glyph 13 high would start
    // at (24 - 13) / 2 = 5.
    EXPECT_EQ(glyph.Top, (24 - glyph.Height()) / 2);
    EXPECT_GT(unfocused.NotWhite(glyph), glyph.Width()) << "the circle, look " << c.Kind;
    EXPECT_GT(unfocused.NotWhite(TRect(glyph.Right + 4, 0, 150, 24)), 20) << "the caption, look " << c.Kind;

    // The focus frames the caption with a dotted rectangle.
    f.First->SetFocus();
    PumpQueuedMessages();
    TTestWindowPixels focused(f.First->Handle());
    // Counting the same area in both pictures cancels the caption's own pixels. The area starts at
    // the glyph's right edge, so changes in the circle do not count.
    const int extra = focused.NotWhite(TRect(glyph.Right, 0, 150, 24)) - unfocused.NotWhite(TRect(glyph.Right, 0, 150, 24));
    EXPECT_GT(extra, 20) << c.Kind;
  }
}

TEST(cxRadioButtonDrawing, NoFocusRectangleWithoutCaptionAndEmbossedWhenDisabled) {
  TRadioForm f;
  f.First->SetCaption(String());
  f.First->SetFocus();
  PumpQueuedMessages();
  TTestWindowPixels empty(f.First->Handle());
  const TRect glyph = f.First->ButtonRect();
  // The button has focus here, so a focus frame drawn around an empty caption would show up as
  // pixels that are not white.
  EXPECT_EQ(empty.NotWhite(TRect(glyph.Right + 1, 0, 150, 24)), 0);

  // The ultra-flat painter gives no editor text colour: disabled text is embossed.
  f.Second->SetEnabled(false);
  PumpQueuedMessages();
  TTestWindowPixels disabled(f.Second->Handle());
  EXPECT_EQ(f.Second->State(), rbsDisabled);
  // The glyph rectangle comes from the first button but serves for the second, as both have the
  // same size and look.
  const TRect caption(glyph.Right + 4, 0, 150, 24);
  EXPECT_GT(disabled.Count(caption, ColorToRGB(clBtnShadow)), 5);
  EXPECT_EQ(disabled.Count(caption, ColorToRGB(clWindowText)), 0);
}

TEST(cxRadioButtonInput, RealArrowKeysMoveFocusAndCheckAndSpaceKeepsIt) {
  TEditorKeyForm keys(TRect(60, 60, 320, 180));
  TChangeCounter clicks;
  TcxRadioButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = Make<TcxRadioButton>(keys.Form());
    buttons[i]->SetParent(keys.Form());
    buttons[i]->SetBounds(10, 10 + 30 * i, 150, 24);
    buttons[i]->SetCaption(L"Option");
    buttons[i]->OnClick = clicks.Event();
  }
  buttons[0]->SetFocus();
  // Simulated keys go to whichever window has the system focus, so tapping must wait until the
  // first button really holds it.
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == buttons[0]->Handle(); }));
  ASSERT_TRUE(buttons[0]->Checked());
  struct TStep {
    WORD Key;
    int Checked;
  } steps[] = {{VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_UP, 1}, {VK_LEFT, 0}, {VK_SPACE, 0}};
  for (auto& step : steps) {
    // Starting at button 0, Down and Right go to 1 and 2, Up and Left go back to 1 and 0, and
    // Space stays at 0. With the first focus that makes 1 + 4 = 5 clicks.
    keys.Tap(step.Key);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(buttons[i]->Checked(), i == step.Checked) << step.Key << " button " << i;
      EXPECT_EQ(buttons[i]->Focused(), i == step.Checked) << step.Key << " button " << i;
    }
  }
  EXPECT_EQ(clicks.Count, 5) << "the first focus and each arrow click once; space on a checked button does not";
}

namespace {

struct TRadioEnterFreer : TObject {
  int Calls = 0;
  void Free(TObject* Sender) {
    // Only the first call frees the sender; later ones are just counted, so a repeated event shows
    // up as a wrong count instead of a second free. The call is qualified because a plain Free
    // would call this method again.
    if (++Calls == 1) TObject::Free(Sender);
  }
  void FreeOnMouse(TObject* Sender, TMouseButton, TShiftState, int, int) { Free(Sender); }
  void FreeOnMove(TObject* Sender, TShiftState, int, int) { Free(Sender); }
};

}  // namespace

// The button's OnEnter may free it, whichever input focuses it (a click, its
// accelerator through the application's loop), and so may its click and
// mouse handlers, the pointer's entering and leaving among them: the button
// reads nothing of itself afterwards (freed memory is unreadable here), and
// the form goes on.
TEST(cxRadioButtonInput, AHandlerThatFreesTheButtonEndsItsInput) {
  enum TInput { Click, Accelerator, Pass };
  enum TEvent { Enter, OnClick, MouseDown, MouseUp, MouseMove, MouseEnter, MouseLeave };
  const struct {
    const char* Name;
    TEvent Event;
    TInput Input;
  } cases[] = {{"OnEnter, a click", Enter, Click},
               {"OnEnter, the accelerator", Enter, Accelerator},
               {"OnClick, a click", OnClick, Click},
               {"OnMouseDown, a click", MouseDown, Click},
               {"OnMouseUp, a click", MouseUp, Click},
               {"OnMouseMove, the pointer moving onto it", MouseMove, Click},
               {"OnMouseEnter, the pointer moving onto it", MouseEnter, Click},
               {"OnMouseLeave, the pointer passing over it", MouseLeave, Pass}};
  for (const auto& [name, event, input] : cases) {
    SCOPED_TRACE(name);
    THeapGuard guard;
    TNamedCase named(name);
    TRadioForm f;
    cxtest::Activate(f.Form->Handle());
    // Focus starts on the first button, so that input to the second one makes it enter. Focus also
    // checks the first button, which stays checked unless the second is checked before being
    // freed, as in the OnClick and OnMouseUp cases.
    f.First->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return f.First->Focused(); }));
    TRadioEnterFreer freer;
    if (event == MouseDown || event == MouseUp)
      (event == MouseDown ? f.Second->OnMouseDown : f.Second->OnMouseUp) =
          TMouseEvent::Bind<&TRadioEnterFreer::FreeOnMouse>(&freer);
    else if (event == MouseMove)
      f.Second->OnMouseMove = TMouseMoveEvent::Bind<&TRadioEnterFreer::FreeOnMove>(&freer);
    else if (event == MouseEnter || event == MouseLeave)
      (event == MouseEnter ? f.Second->OnMouseEnter : f.Second->OnMouseLeave) =
          TNotifyEvent::Bind<&TRadioEnterFreer::Free>(&freer);
    else
      (event == OnClick ? f.Second->OnClick : f.Second->OnEnter) = TNotifyEvent::Bind<&TRadioEnterFreer::Free>(&freer);
    // Tells when the second button is gone, so the wait below need not touch the button's memory.
    TAliveScope alive{f.Second};
    if (input == Click) {
      cxtest::ClickAt(f.Second->ClientToScreen(TPoint(8, 12)));
    } else if (input == Pass) {
      cxtest::MovePointerOnto(f.Second->ClientToScreen(TPoint(8, 12)));
      // The second button ends at x = 160, so (200, 90) lies beside and below it and the pointer
      // truly leaves.
      cxtest::MovePointerOnto(f.Form->ClientToScreen(TPoint(200, 90)));
    } else {
      // Alt+S matches the S marked in the caption "&Second". The keys are released in reverse
      // order, so Alt is held for the whole of S.
      cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput('S', false),
                          cxtest::KeyInput('S', true), cxtest::KeyInput(VK_MENU, true)});
    }
    ASSERT_TRUE(WaitUntil([&] { return !alive; }, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }));
    // Input left over after the freeing, such as the release that follows a press, is handled
    // before the calls are counted.
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    // The click checked the button before its handler freed it.
    EXPECT_EQ(f.First->Checked(), event != OnClick && event != MouseUp);
    // The form must still be able to give focus to the remaining button after its sibling died
    // during input.
    f.First->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return f.First->Focused(); }));
  }
}

// A stored form that holds a radio button reads it back: the stream finds the
// class by its name.
TEST(cxRadioButtonStreaming, AStoredRadioButtonReadsBack) {
  const std::string text =
      "object P: TPanel\n"
      "  object R: TcxRadioButton\n"
      "    Caption = 'Choice'\n"
      "    Transparent = True\n"
      "  end\n"
      "end\n";
  TMemoryStream source, binary;
  source.WriteBuffer(text.data(), static_cast<int>(text.size()));
  // Writing leaves the position at the end, so the stream is rewound before it is converted; the
  // binary one is rewound likewise before reading.
  source.SetPosition(0);
  ObjectTextToBinary(&source, &binary);
  binary.SetPosition(0);
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* panel = Make<TPanel>(form.get());
  panel->SetParent(form.get());
  {
    TReader reader(&binary);
    // The existing panel is filled in as the root, while the button inside it has to be created by
    // the reader from its class name.
    reader.ReadRootComponent(panel);
  }
  // The cast gives null both when no component has that name and when it is of another class, so
  // one check covers both.
  auto* button = dynamic_cast<TcxRadioButton*>(panel->FindComponent(L"R"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), panel);
  EXPECT_EQ(button->Caption(), L"Choice");
  EXPECT_TRUE(button->Transparent());
}
