/*
 * Checks a check box editor from four sides: the states its edit value maps to, its answers to
 * pointer and keyboard, the definitions it writes and reads, and the pixels it draws. It ends with
 * the combo box that stands for it in a filter row and with a list of captioned items. Interactive
 * tests put a box on a shown form, turn points in the box into screen input, and read the outcome
 * from its state, its view info and a click counter. Drawing tests run the drawing routine on a
 * small bitmap and count colours. The pointer, the focus and the pressed keys belong to the whole
 * desktop, so a test sets the focus before keys, pumps messages before reading results and
 * releases what it pressed.
 */
#include "platform/WinApi.h"
#include "editors/family/cxCheckBox.h"

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditPaintUtils.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxVariants.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxThemeManager.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "tests/editors/family/EditorKeyInput.h"
#include "tests/platform/gui/StdCtrlsTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A check box with a caption on a shown form; the pointer is kept off it.
struct TCheckBoxForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  // A plain pointer, because the form passed to Make as the owner frees the box; it must not be
  // used once Form is gone.
  TcxCheckBox* CheckBox;
  TChangeCounter Clicks;

  explicit TCheckBoxForm(const String& ACaption = L"&Apply", TcxLookAndFeelKind AKind = lfUltraFlat,
                         bool ANative = false) {
    // The pointer is moved away before the form appears at (40, 40), so the box starts in its
    // normal look and not hot.
    SetCursorPos(0, 0);
    Form->SetBounds(40, 40, 260, 120);
    Form->SetColor(clWhite);
    CheckBox = Make<TcxCheckBox>(Form.get());
    CheckBox->Style()->LookAndFeel()->SetKind(AKind);
    CheckBox->Style()->LookAndFeel()->SetNativeStyle(ANative);
    CheckBox->Style()->SetColor(clWhite);
    CheckBox->SetParent(Form.get());
    // Automatic sizing goes off before the bounds are set, so that the height of 24 stays and the
    // layout tests have a known rectangle.
    CheckBox->SetAutoSize(false);
    CheckBox->SetBounds(10, 10, 160, 24);
    CheckBox->SetCaption(ACaption);
    CheckBox->OnClick = Clicks.Event();
    Form->Show();
    PumpQueuedMessages();
  }
  HWND Wnd() const { return CheckBox->Handle(); }
  TcxCustomCheckBoxViewInfo* ViewInfo() const { return CheckBox->CheckViewInfo(); }
  // Gives the middle of the check in the box's own client coordinates, which is what Mouse
  // expects. The rectangle is read from the view info at each call, so it follows a changed
  // layout.
  TPoint CheckCentre() const {
    const TRect& r = ViewInfo()->CheckBoxRect;
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // From the mouse: the pointer moves to the point, then the button the
  // message names goes down or up there (WM_MOUSEMOVE: none); the capture
  // decides who gets it.
  void Mouse(UINT AMsg, TPoint P) {
    POINT screen{P.X, P.Y};
    // Callers pass points in the box's client area, but the pointer input works in screen
    // coordinates. A point outside the client area is fine too: (200, 40) lands beside a box of
    // 160 by 24.
    ClientToScreen(Wnd(), &screen);
    const DWORD buttons = AMsg == WM_LBUTTONDOWN ? MOUSEEVENTF_LEFTDOWN
                          : AMsg == WM_LBUTTONUP ? MOUSEEVENTF_LEFTUP
                          : AMsg == WM_RBUTTONDOWN ? MOUSEEVENTF_RIGHTDOWN
                          : AMsg == WM_RBUTTONUP ? MOUSEEVENTF_RIGHTUP
                                                 : 0;
    // Two steps are sent, a plain move and then the button change at the same place, so the box
    // has seen the pointer arrive before the button acts. A failed ASSERT leaves only this helper;
    // the calling test runs on.
    ASSERT_TRUE(SendMouseInput({{screen.x, screen.y, 0}, {screen.x, screen.y, buttons}}));
  }
  // A full click needs both halves, since the box toggles on the release and not on the press.
  void Click(TPoint P) {
    Mouse(WM_LBUTTONDOWN, P);
    Mouse(WM_LBUTTONUP, P);
  }
  // The key pressed (WM_KEYDOWN; again while held: the keyboard's repeat)
  // or released, from the keyboard to the focused control.
  void Key(UINT AMsg, WORD AKey) {
    // The second value of the pair says whether the key goes up, so any message other than
    // WM_KEYUP counts as a press. The pumping afterwards lets the box act on the key before the
    // caller looks at it.
    ASSERT_TRUE(PressKeys({{AKey, AMsg == WM_KEYUP}}, false, &CheckBoxLoopStep));
    PumpQueuedMessages();
  }
  static void CheckBoxLoopStep() {
    Application->ProcessMessages();
    // Waits at most 10 milliseconds for new input, so that a loop built on this step neither spins
    // at full speed nor hangs when nothing arrives. It is static so that its address can be passed
    // as a plain function pointer.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
};

// One check drawn on a white DIB through the drawing routine.
class TCheckDib : public TTestDib {
 public:
  TCheckDib() : TTestDib(32, 32) {
    FillRaw(0xFFFFFF);
    // The canvas borrows the bitmap's device context, and the second canvas is built on the first,
    // so they have to be set up in this order.
    FCanvas = MakeOwned<TCanvas>();
    FCanvas->SetHandle(DC());
    FCxCanvas.reset(Make<TcxCanvas>(FCanvas.get()));
  }
  // The device context comes from the base class, which is destroyed after this body and the
  // members. Letting go of it here keeps the canvas from still holding it when the canvas itself
  // is destroyed.
  ~TCheckDib() { FCanvas->SetHandle(nullptr); }
  TcxCanvas* Canvas() const { return FCxCanvas.get(); }
  // A COLORREF holds red in its lowest byte while the bitmap's raw value holds blue there, so the
  // two outer bytes change places. Pure red, 0x0000FF as a COLORREF, becomes 0xFF0000 in the
  // bitmap.
  void Fill(COLORREF AColor) { FillRaw((GetRValue(AColor) << 16) | (GetGValue(AColor) << 8) | GetBValue(AColor)); }
  // Pixels outside R that are no longer AColor.
  int ChangedOutside(const TRect& R, COLORREF AColor) const {
    // R is half open: its right column and bottom row count as outside. A rectangle with no width,
    // or with its bottom above its top, holds no pixel at all, so the whole bitmap is then checked
    // for changes.
    int n = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        n += !(x >= R.Left && x < R.Right && y >= R.Top && y < R.Bottom) && At(x, y) != AColor;
    return n;
  }
  // Swaps the bytes back the other way round from Fill, so that a result compares directly with
  // RGB and ColorToRGB values.
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
  // Pixels of the colour inside R.
  int Count(const TRect& R, TColor AColor) const {
    // System colours such as clBtnFace are only indexes until ColorToRGB looks them up, so they
    // could not be compared with pixels directly. R is not clipped here and has to lie within the
    // 32 by 32 bitmap.
    const COLORREF c = ColorToRGB(AColor);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) n += At(x, y) == c;
    return n;
  }

 private:
  Owned<TCanvas> FCanvas;
  // Declared after FCanvas and therefore destroyed before it, as it needs to be because it was
  // made on top of that canvas.
  Owned<TcxCanvas> FCxCanvas;
};

// Draws one check of 13 by 13 pixels at (4, 4) without a glyph strip. Frames take up to two pixels
// on each side, so content lies from 6 to 15 in both directions, and the margin of white around
// the check shows whether a frame starts at the edge or one pixel in.
void DrawOneCheck(TCheckDib& ADib, TcxCheckBoxState AState, TcxEditCheckState ACheck, TcxEditBorderStyle AStyle,
                  TcxCheckBoxNullValueShowingStyle ANull = nssGrayedChecked) {
  cxDrawCheckBoxCheck(ADib.Canvas(), TRect(4, 4, 17, 17), AState, ACheck, nullptr, 0, AStyle, false, clBlack, clWhite,
                      true, false, false, true, nullptr, ANull);
}

}  // namespace

// ---- values and states

TEST(cxCheckBoxValues, EditValuesMapToStatesAndOnlyTheThreeValuesAreValid) {
  auto properties = MakeOwned<TcxCheckBoxProperties>(nullptr);
  // State and validity are separate answers. A value that matches nothing falls back to cbsGrayed,
  // so Variant(1) reads as grayed and is still not valid, while Null is grayed and valid because
  // it is the grayed state's own value.
  struct TCase {
    Variant Value;
    TcxCheckBoxState State;
    bool Valid;
  } cases[] = {
      {Variant(true), cbsChecked, true},
      {Variant(false), cbsUnchecked, true},
      {Null(), cbsGrayed, true},
      // A Boolean compared with text is compared as text, but the type differs.
      {Variant(String(L"True")), cbsChecked, false},
      {Variant(1), cbsGrayed, false},
      {Variant(), cbsGrayed, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(properties->GetState(c.Value), c.State) << VarToStr(c.Value);
    // Validation gets a copy, so the value prepared for display a few lines on is still the one in
    // the table.
    Variant v = c.Value;
    EXPECT_EQ(properties->IsEditValueValid(v, false), c.Valid) << VarToStr(c.Value);
    Variant display;
    properties->PrepareDisplayValue(c.Value, display, false);
    // The display value is the number of the state, not a text; the texts come from
    // GetDisplayText.
    EXPECT_EQ(display.AsInteger(), static_cast<int>(c.State));
  }
  EXPECT_EQ(properties->GetDisplayText(Variant(true)), L"True");
  EXPECT_EQ(properties->GetDisplayText(Variant(false)), L"False");
  EXPECT_EQ(properties->GetDisplayText(Null()), L"");
  // Display values are compared by the state they lead to. Null and 7 both end as grayed and are
  // equal, although the variants differ in type and content.
  EXPECT_TRUE(properties->CompareDisplayValues(Null(), Variant(7)));
  EXPECT_FALSE(properties->CompareDisplayValues(Variant(true), Variant(false)));
}

TEST(cxCheckBoxValues, ValuesThatWouldMergeTwoStatesAreRefused) {
  auto properties = MakeOwned<TcxCheckBoxProperties>(nullptr);
  properties->SetValueChecked(Variant(String(L"Y")));
  properties->SetValueUnchecked(Variant(String(L"N")));
  EXPECT_EQ(properties->GetState(Variant(String(L"Y"))), cbsChecked);
  EXPECT_EQ(properties->GetState(Variant(String(L"N"))), cbsUnchecked);
  // With Y and N in place the Boolean true matches neither of them and drops to grayed, though it
  // meant checked under the default values.
  EXPECT_EQ(properties->GetState(Variant(true)), cbsGrayed);

  properties->SetValueUnchecked(Variant(String(L"Y")));  // the checked value
  // Null is refused for both states here because it is still the value of the grayed one. The
  // setters refuse without an error and keep the old value, which is why Y and N are read back
  // below.
  properties->SetValueUnchecked(Null());
  properties->SetValueChecked(Null());
  EXPECT_EQ(properties->ValueUnchecked().AsString(), L"N");
  EXPECT_EQ(properties->ValueChecked().AsString(), L"Y");
  properties->SetValueGrayed(Variant(String(L"N")));  // the unchecked value
  EXPECT_TRUE(VarIsNull(properties->ValueGrayed()));
  properties->SetValueGrayed(Variant(String(L"?")));
  EXPECT_EQ(properties->ValueGrayed().AsString(), L"?");
  // Null is accepted again since neither of the other two states uses it, and this puts the grayed
  // value back to what it was at the start.
  properties->SetValueGrayed(Null());
  EXPECT_TRUE(VarIsNull(properties->ValueGrayed()));

  // Copied only as a whole, and only when the three stay apart.
  auto copy = MakeOwned<TcxCheckBoxProperties>(nullptr);
  copy->Assign(properties.get());
  EXPECT_EQ(copy->ValueChecked().AsString(), L"Y");
  EXPECT_EQ(copy->ValueUnchecked().AsString(), L"N");
}

// The stream keeps a whole number in its narrowest form: written as an int,
// 1 reads back as an 8-bit value and 300 as a 16-bit one. The same number in
// another width is still that state's value.
TEST(cxCheckBoxValues, NumbersReadBackNarrowerStillMeanTheirState) {
  const char* text =
      "object CheckBox1: TcxCheckBox\n  Properties.ValueChecked = 300\n  Properties.ValueUnchecked = 1\n"
      "  State = cbsChecked\nend\n";
  auto box = MakeOwned<TcxCheckBox>(nullptr);
  stdtest::ReadDefinition(text, box.get());
  TcxCustomCheckBoxProperties* properties = box->Properties();
  // Guards the purpose of the test: were 300 read back as a full integer, the cases below would
  // compare equal types and show nothing about differing widths.
  ASSERT_NE(VarType(properties->ValueChecked()), varInteger);
  EXPECT_EQ(box->State(), cbsChecked);
  // Whole numbers match by value whatever their width, so an Int64 of 300 means checked and a Byte
  // of 1 means unchecked. The kind of number still counts: 300.0 is a floating-point value and is
  // not valid.
  struct TCase {
    Variant Value;
    bool Valid;
  } cases[] = {{Variant(300), true}, {Variant(Int64(300)), true}, {Variant(static_cast<Byte>(1)), true},
               {Variant(1), true},   {Variant(2), false},         {Variant(300.0), false}};
  for (auto& c : cases) {
    Variant v = c.Value;
    EXPECT_EQ(properties->IsEditValueValid(v, false), c.Valid) << VarToStr(c.Value) << " of type " << VarType(c.Value);
  }
  // The grayed value may not take a number one of the others already means.
  properties->SetValueGrayed(Variant(300));
  // An Int64 of 1 differs in width from the stored unchecked value but has the same meaning, so it
  // is refused like the 300 before it and the grayed value stays Null. The 2 that follows is free
  // and is taken.
  properties->SetValueGrayed(Variant(Int64(1)));
  EXPECT_TRUE(VarIsNull(properties->ValueGrayed()));
  properties->SetValueGrayed(Variant(2));
  EXPECT_EQ(properties->ValueGrayed().AsInteger(), 2);
  // The grayed state now has 2 as its value, not Null, and reading the state back has to find it
  // from that number.
  box->SetState(cbsGrayed);
  EXPECT_EQ(box->State(), cbsGrayed);
}

TEST(cxCheckBoxValues, StateAndCheckedAreViewsOfTheEditValue) {
  TCheckBoxForm f;
  TcxCheckBox* box = f.CheckBox;
  EXPECT_EQ(box->State(), cbsUnchecked);
  EXPECT_EQ(VarType(box->EditValue()), varBoolean);
  box->SetState(cbsGrayed);
  EXPECT_TRUE(VarIsNull(box->EditValue()));
  // Grayed reads as not checked, yet SetChecked(false) below is still a real change: it moves the
  // box from grayed to unchecked instead of stopping because Checked already returned false.
  EXPECT_FALSE(box->Checked());
  box->SetChecked(false);
  EXPECT_EQ(box->State(), cbsUnchecked);
  // One click for going to grayed and one for going back to unchecked; a change made from code
  // reports through OnClick as a user's click does.
  EXPECT_EQ(f.Clicks.Count, 2);
  // Writing the state the value already has changes nothing.
  box->SetState(cbsUnchecked);
  EXPECT_EQ(f.Clicks.Count, 2);
  box->SetEditValue(Variant(true));
  EXPECT_TRUE(box->Checked());
  // The view info is up to date right after the assignment, with no message pumped in between.
  EXPECT_EQ(f.ViewInfo()->State, cbsChecked);
  // Clearing leaves the box unchecked and not grayed, so Clear does not simply store Null.
  box->Clear();
  EXPECT_EQ(box->State(), cbsUnchecked);
}

TEST(cxCheckBoxValues, ChangingTheValuesReportsTheStateTheValueNowShows) {
  TCheckBoxForm f;
  // The number 1 is none of the default values and so shows as grayed. The click count is taken
  // after this step, because the assignment can raise OnClick by itself.
  f.CheckBox->SetEditValue(Variant(1));  // grayed
  const int clicks = f.Clicks.Count;
  // The edit value stays 1 throughout; only its meaning changes, from no known value to the
  // checked one. The box has to notice this, refresh its view info and report the new state once.
  f.CheckBox->Properties()->SetValueChecked(Variant(1));
  EXPECT_EQ(f.CheckBox->State(), cbsChecked);
  EXPECT_EQ(f.ViewInfo()->State, cbsChecked);
  EXPECT_EQ(f.Clicks.Count, clicks + 1);
}

// ---- input

TEST(cxCheckBoxInput, ClicksCycleThroughTheStates) {
  // Without AllowGrayed a click swaps checked and unchecked; with it the round is unchecked,
  // grayed, checked, unchecked. A box that was made grayed from code while AllowGrayed is off
  // leaves that state for checked and does not come back to it by clicking.
  struct TCase {
    bool AllowGrayed;
    TcxCheckBoxState Start;
    std::vector<TcxCheckBoxState> Next;
  } cases[] = {
      {false, cbsUnchecked, {cbsChecked, cbsUnchecked, cbsChecked}},
      {true, cbsUnchecked, {cbsGrayed, cbsChecked, cbsUnchecked}},
      {false, cbsGrayed, {cbsChecked, cbsUnchecked}},
  };
  for (auto& c : cases) {
    TCheckBoxForm f;
    f.CheckBox->Properties()->SetAllowGrayed(c.AllowGrayed);
    f.CheckBox->SetState(c.Start);
    // Read after SetState, which may raise OnClick on its own when the start state differs from
    // unchecked.
    int clicks = f.Clicks.Count;
    for (TcxCheckBoxState expected : c.Next) {
      f.Click(f.CheckCentre());
      EXPECT_EQ(f.CheckBox->State(), expected) << c.AllowGrayed;
      EXPECT_EQ(f.Clicks.Count, ++clicks) << "one OnClick per change";
    }
  }
}

TEST(cxCheckBoxInput, APressDraggedOutAndBackIsNoClick) {
  TCheckBoxForm f;
  const TPoint inside = f.CheckCentre();
  f.Mouse(WM_MOUSEMOVE, inside);
  EXPECT_EQ(f.ViewInfo()->CheckBoxState, ecsHot);
  f.Mouse(WM_LBUTTONDOWN, inside);
  EXPECT_EQ(f.ViewInfo()->CheckBoxState, ecsPressed);
  // The point is outside the box, 160 wide and 24 high, but the box still hears of the move
  // because it took the mouse capture on the press.
  f.Mouse(WM_MOUSEMOVE, TPoint(200, 40));
  EXPECT_EQ(f.ViewInfo()->CheckBoxState, ecsNormal);
  f.Mouse(WM_MOUSEMOVE, inside);
  // Leaving the box gave up the press for good. The button is still down when the pointer returns,
  // but the check goes neither back to pressed nor to hot, and so the release cannot toggle it.
  EXPECT_EQ(f.ViewInfo()->CheckBoxState, ecsNormal);
  f.Mouse(WM_LBUTTONUP, inside);
  EXPECT_EQ(f.CheckBox->State(), cbsUnchecked);
  EXPECT_EQ(f.Clicks.Count, 0);
  // A right click is no click either.
  f.Mouse(WM_RBUTTONDOWN, inside);
  f.Mouse(WM_RBUTTONUP, inside);
  EXPECT_EQ(f.CheckBox->State(), cbsUnchecked);
}

TEST(cxCheckBoxInput, TheHotAndPressedLooksReachTheScreen) {
  TCheckBoxForm f;
  const TPoint centre = f.CheckCentre();
  const TRect check = f.ViewInfo()->CheckBoxRect;
  // Three pixels in from the corner is past a frame of up to two pixels, and far enough from the
  // middle to miss the mark, so the sampled pixel shows the plain fill.
  const int inside = check.Left + 3;  // content, clear of the mark
  f.Mouse(WM_MOUSEMOVE, centre);
  TTestWindowPixels hot(f.Wnd(), false);
  // The first argument of cxHotButtonColor selects the pressed fill: false is passed for the hot
  // look here and true for the pressed one below.
  EXPECT_EQ(hot.At(inside, check.Top + 3), ColorToRGB(cxHotButtonColor(false, false)));
  f.Mouse(WM_LBUTTONDOWN, centre);
  TTestWindowPixels pressed(f.Wnd(), false);
  EXPECT_EQ(pressed.At(inside, check.Top + 3), ColorToRGB(cxHotButtonColor(true, false)));
  // Ends the press, so that the left button is not still down when other input follows.
  f.Mouse(WM_LBUTTONUP, centre);
}

TEST(cxCheckBoxInput, SpaceShowsThePressedCheckAndTogglesOnRelease) {
  TCheckBoxForm f;
  // Keys go to the focused control, so the box needs the focus before the first key is sent.
  f.CheckBox->SetFocus();
  PumpQueuedMessages();
  f.Key(WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(f.CheckBox->IsCheckPressed());
  EXPECT_EQ(f.ViewInfo()->CheckBoxState, ecsPressed);
  f.Key(WM_KEYDOWN, VK_SPACE);  // auto-repeat
  // Neither the first press nor its repeat toggles; if the press did, holding the space bar would
  // flip the state again and again.
  EXPECT_EQ(f.CheckBox->State(), cbsUnchecked);
  f.Key(WM_KEYUP, VK_SPACE);
  EXPECT_FALSE(f.CheckBox->IsCheckPressed());
  EXPECT_EQ(f.CheckBox->State(), cbsChecked);
  EXPECT_EQ(f.Clicks.Count, 1);

  // Losing the focus while the space bar is held cancels the press.
  f.Key(WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(f.CheckBox->IsCheckPressed());
  // The second box exists only to take the focus away in the middle of the press. The first box
  // keeps the checked state from the earlier toggle, since a cancelled press changes nothing.
  auto* other = Make<TcxCheckBox>(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetBounds(10, 50, 100, 20);
  other->SetFocus();
  PumpQueuedMessages();
  EXPECT_FALSE(f.CheckBox->IsCheckPressed());
  EXPECT_NE(f.ViewInfo()->CheckBoxState, ecsPressed);
  EXPECT_EQ(f.CheckBox->State(), cbsChecked);
  // The focus is on the other box by now, so this release arrives where no press was seen. It is
  // sent to leave the key up.
  f.Key(WM_KEYUP, VK_SPACE);  // the hand lets go
}

TEST(cxCheckBoxInput, TheAcceleratorFocusesAndToggles) {
  TCheckBoxForm f(L"&Apply");
  // A result of 0 says the character is not this box's accelerator and 1 says it was taken. Case
  // does not matter: the caption marks a capital A and the message carries a small one.
  EXPECT_EQ(f.CheckBox->Perform(CM_DIALOGCHAR, L'b', 0), 0);
  EXPECT_EQ(f.CheckBox->Perform(CM_DIALOGCHAR, L'a', 0), 1);
  PumpQueuedMessages();
  // The accelerator does two things, and both are checked: it gives the box the focus and it
  // toggles the state.
  EXPECT_TRUE(f.CheckBox->Focused());
  EXPECT_EQ(f.CheckBox->State(), cbsChecked);
}

TEST(cxCheckBoxInput, ImmediatePostPostsTheToggledValue) {
  for (bool immediate : {false, true}) {
    auto form = MakeOwned<TForm>(nullptr, 0);
    auto* box = Make<TcxCheckBox>(form.get(), true);  // in place: posting reaches the host
    box->SetParent(form.get());
    TChangeCounter posted;
    box->OnPostEditValue = posted.Event();
    box->Properties()->SetImmediatePost(immediate);
    // Toggle changes the state in both rounds; the property decides only whether the new value is
    // also posted at once, so the count is 0 without it and 1 with it.
    box->Toggle();
    EXPECT_EQ(box->State(), cbsChecked);
    EXPECT_EQ(posted.Count, immediate ? 1 : 0);
  }
}

TEST(cxCheckBoxInput, AnActionShowsItsCheckedStateWithoutAClick) {
  TCheckBoxForm f;
  auto action = MakeOwned<TAction>(nullptr);
  action->SetChecked(true);
  f.CheckBox->SetAction(action.get());
  EXPECT_EQ(f.CheckBox->State(), cbsChecked);
  action->SetChecked(false);
  EXPECT_EQ(f.CheckBox->State(), cbsUnchecked);
  // The box followed the action from unchecked to checked and back, two changes, without OnClick.
  // A change taken over from an action is thus treated unlike one made through SetState or
  // SetChecked.
  EXPECT_EQ(f.Clicks.Count, 0);
  // The action is declared after the form and so is destroyed first; the box lets go of it here
  // while both still exist.
  f.CheckBox->SetAction(nullptr);
}

namespace {

// Frees the check box its click is for; the freed memory stays filled while
// the test looks on, so whatever of the box runs on afterwards faults.
struct TCheckBoxFreer : TObject {
  // Lives as long as the freer itself, so the handling of freed memory covers the whole time in
  // which the test still looks at the box's fate.
  TFreedMemoryKept Kept;
  int Calls = 0;
  void Free(TObject* Sender) {
    ++Calls;
    // The class name is needed because this method, also called Free, hides the one inherited from
    // TObject. The count is raised first and lives in the freer, so it can still be read after the
    // sender is gone.
    TObject::Free(Sender);
  }
};

// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TCheckBoxCursorKept {
  // Starts at (0, 0), so there is a defined place to go back to even if the position cannot be
  // read.
  POINT At{};
  TCheckBoxCursorKept() { GetCursorPos(&At); }
  ~TCheckBoxCursorKept() { SetCursorPos(At.x, At.y); }
};

}  // namespace

// A click handler that frees the check box ends the toggle, whether a click,
// Space, the accelerator or code checked it: nothing of the box runs on, and
// the form goes on taking keys.
TEST(cxCheckBoxInput, AClickHandlerThatFreesTheBoxEndsTheToggle) {
  // Declared outside the loop, so the pointer is put back once, after the last case, and also when
  // an ASSERT leaves the test early.
  TCheckBoxCursorKept cursor;
  enum TInput { Mouse, Space, Accelerator, Code };
  const std::pair<const char*, TInput> cases[] = {
      {"a click", Mouse}, {"Space", Space}, {"the accelerator", Accelerator}, {"code", Code}};
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    TEditorKeyForm keys(TRect(40, 40, 300, 200));
    auto* box = Make<TcxCheckBox>(keys.Form());
    box->SetParent(keys.Form());
    box->SetBounds(10, 10, 160, 24);
    box->SetCaption(L"&Apply");
    // The box that survives. Its accelerator is used at the end to show that the form still passes
    // keys on after the first box was freed from inside its own handler.
    auto* next = Make<TcxCheckBox>(keys.Form());
    next->SetParent(keys.Form());
    next->SetBounds(10, 60, 160, 24);
    next->SetCaption(L"&Next");
    PumpQueuedMessages();
    // Only Space depends on the box having the focus. A click finds its target by position, and
    // Alt with A finds it by the caption.
    if (input == Space) {
      box->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return box->Focused(); }));
    }
    TCheckBoxFreer freer;
    box->OnClick = TNotifyEvent::Bind<&TCheckBoxFreer::Free>(&freer);
    // Records whether the box still exists. From the switch onwards the box pointer may be
    // dangling, and this is the only thing the test may ask about it.
    TAliveScope alive{box};
    switch (input) {
      case Mouse: {
        const TRect& r = box->CheckViewInfo()->CheckBoxRect;
        cxtest::ClickAt(box->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
        break;
      }
      case Space: keys.Tap(VK_SPACE); break;
      case Accelerator: keys.Send({{VK_MENU, false}, {'A', false}, {'A', true}, {VK_MENU, true}}); break;
      // Here the box is freed before SetChecked returns, so the call comes back out of an object
      // that no longer exists.
      case Code: box->SetChecked(true); break;
    }
    // Input sent from outside may still be on its way through the message queue, so the test waits
    // for the box to go; when code checked it, the condition already holds.
    ASSERT_TRUE(PumpUntil([&] { return !alive; }));
    // One call exactly: a second would mean that the toggle went on and reported the click again
    // after the box was freed.
    EXPECT_EQ(freer.Calls, 1);
    // The next box's accelerator still checks it.
    keys.Send({{VK_MENU, false}, {'N', false}, {'N', true}, {VK_MENU, true}});
    EXPECT_TRUE(next->Checked());
  }
}

// A change handler that frees the check box while it takes a state without a
// click (an action's checked state; a state read from a stored definition,
// applied as loading ends): the box runs nothing of itself afterwards.
TEST(cxCheckBoxInput, AChangeHandlerThatFreesTheBoxWhileItTakesAStateSilently) {
  for (bool loading : {false, true}) {
    SCOPED_TRACE(loading ? "loaded" : "action");
    Owned<TForm> form{Make<TForm>(nullptr, 0)};
    auto* box = Make<TcxCheckBox>(form.get());
    box->SetParent(form.get());
    auto action = MakeOwned<TAction>(nullptr);
    // The action is attached before the handler is bound, so whatever attaching does cannot free
    // the box early; only the later change of the action's checked state counts.
    if (!loading) box->SetAction(action.get());
    TCheckBoxFreer freer;
    // OnChange is used and not OnClick, because a state taken from an action or from a definition
    // does not raise OnClick and the freer would not be called.
    box->Properties()->OnChange = TNotifyEvent::Bind<&TCheckBoxFreer::Free>(&freer);
    TAliveScope alive{box};
    if (loading) {
      const char* text = "object CheckBox1: TcxCheckBox\n  State = cbsChecked\nend\n";
      stdtest::ReadDefinition(text, box);
    } else {
      action->SetChecked(true);
    }
    // No messages are pumped before this check: the box has to be freed within SetChecked or
    // ReadDefinition itself.
    EXPECT_FALSE(alive);
    EXPECT_EQ(freer.Calls, 1);
  }
}

// ---- loading

TEST(cxCheckBoxLoading, AStoredStateWinsAndWithoutOneTheBoxEndsUnchecked) {
  for (const char* text : {"object CheckBox1: TcxCheckBox\n  State = cbsGrayed\nend\n",
                           "object CheckBox1: TcxCheckBox\nend\n"}) {
    auto box = MakeOwned<TcxCheckBox>(nullptr);
    TChangeCounter clicks;
    // Bound before reading, so that a click raised at any moment of loading would be counted.
    box->OnClick = clicks.Event();
    stdtest::ReadDefinition(text, box.get());
    // The expected result is worked out from the definition itself: the word State occurs in the
    // first text only, so the first has to end grayed and the second unchecked.
    const bool stored = std::strstr(text, "State") != nullptr;
    EXPECT_EQ(box->State(), stored ? cbsGrayed : cbsUnchecked) << text;
    EXPECT_EQ(clicks.Count, 0) << text;
  }
}

// Under stored values of other types the value the box was created with
// (the Boolean False) may already read as the stored state: the box still
// ends loading holding that state's own value.
TEST(cxCheckBoxLoading, TheStateReadBackHoldsItsOwnStoredValue) {
  // In the first case the Boolean False matches neither Y nor N and already reads as grayed, yet
  // the box must end with '?'. In the second it compares as text with 'False' and already reads as
  // unchecked, yet the box must end with the string. The third really changes its state.
  struct TCase {
    const char* Values;
    const char* State;
    TcxCheckBoxState Expected;
    const wchar_t* Value;
  } cases[] = {
      {"  Properties.ValueChecked = 'Y'\n  Properties.ValueGrayed = '?'\n  Properties.ValueUnchecked = 'N'\n",
       "  State = cbsGrayed\n", cbsGrayed, L"?"},
      {"  Properties.ValueChecked = 'Y'\n  Properties.ValueUnchecked = 'False'\n", "", cbsUnchecked, L"False"},
      {"  Properties.ValueChecked = 'Y'\n  Properties.ValueUnchecked = 'N'\n", "  State = cbsChecked\n", cbsChecked, L"Y"},
  };
  for (const TCase& c : cases) {
    const std::string text = std::string("object CheckBox1: TcxCheckBox\n") + c.Values + c.State + "end\n";
    SCOPED_TRACE(text);
    auto box = MakeOwned<TcxCheckBox>(nullptr);
    stdtest::ReadDefinition(text.c_str(), box.get());
    EXPECT_EQ(box->State(), c.Expected);
    // The state's own value: of its type, not only of its text.
    Variant value = box->EditValue();
    EXPECT_EQ(VarToStr(value), String(c.Value));
    // Comparing texts is not enough, because the Boolean False and the string 'False' give the
    // same text. Only a comparison that includes the type shows that the stored value replaced the
    // initial one.
    EXPECT_TRUE(cxVariantsSameTypeAndValue(value, box->Properties()->StateValue(c.Expected))) << VarType(value);
    EXPECT_TRUE(box->Properties()->IsEditValueValid(value, false));
  }
}

TEST(cxCheckBoxLoading, ThePropertiesCaptionBecomesTheTextAndIsNeverWritten) {
  // The caption is set through the property's type information, the way a reader of definitions
  // reaches it, and the check box takes the text over as its own caption.
  const TPropInfo* caption = TcxCheckBoxProperties::StaticClass()->FindProperty(L"Caption");
  ASSERT_NE(caption, nullptr);
  auto box = MakeOwned<TcxCheckBox>(nullptr);
  box->SetName(L"CheckBox1");
  caption->SetStr(box->Properties(), L"From properties");
  EXPECT_EQ(box->Caption(), L"From properties");
  TMemoryStream binary, text;
  WriteComponentToStream(&binary, box.get());
  // Writing leaves the stream at its end; without going back to the start the conversion to text
  // would find nothing to read.
  binary.SetPosition(0);
  ObjectBinaryToText(&binary, &text);
  // The stream's memory is not ended by a zero character, so the length is passed along with it.
  const std::string written(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  // Needed for the next check to mean something: the text searched for there also occurs inside
  // "Properties.Caption = 'From properties'", and only the absence of that form proves it is the
  // box's own caption.
  EXPECT_EQ(written.find("Properties.Caption"), std::string::npos) << written;
  EXPECT_NE(written.find("Caption = 'From properties'"), std::string::npos) << written;

  // An older definition that kept the caption in the properties still shows it.
  const char* older = "object CheckBox1: TcxCheckBox\n  Properties.Caption = 'Older'\nend\n";
  auto loaded = MakeOwned<TcxCheckBox>(nullptr);
  stdtest::ReadDefinition(older, loaded.get());
  EXPECT_EQ(loaded->Caption(), L"Older");
}

// ---- layout

TEST(cxCheckBoxLayout, CheckTextAndFocusRectanglesOfAStandaloneBox) {
  struct TCase {
    TAlignment Alignment;
    bool CheckOnLeft;
  } cases[] = {{taLeftJustify, true}, {taRightJustify, false}};
  for (auto& c : cases) {
    TCheckBoxForm f;
    f.CheckBox->Properties()->SetAlignment(c.Alignment);
    // The focus rectangle is among the things measured, so the box is given the focus before the
    // layout is read.
    f.CheckBox->SetFocus();
    PumpQueuedMessages();
    TcxCustomCheckBoxViewInfo* vi = f.ViewInfo();
    // The size comes from the painter and not from a constant, so the expectations hold for
    // whatever size the current look uses.
    const TSize check = TcxCustomLookAndFeelPainter::Instance()->CheckButtonSize();
    EXPECT_EQ(vi->CheckBoxRect.Width(), check.cx);
    const TRect& client = vi->ClientRect;
    if (c.CheckOnLeft) {
      EXPECT_EQ(vi->CheckBoxRect.Left, client.Left + 2);
      // The check keeps two pixels to the client edge and three to the text; with the check on the
      // right both distances are mirrored.
      EXPECT_EQ(vi->TextRect.Left, vi->CheckBoxRect.Right + 3);
    } else {
      EXPECT_EQ(vi->CheckBoxRect.Right, client.Right - 2);
      EXPECT_EQ(vi->TextRect.Right, vi->CheckBoxRect.Left - 3);
    }
    // The check is centred in the height left by a margin of two pixels above and below. For a
    // client height of 24 and a check 13 high that is 2 + (24 - 4 - 13) / 2 = 5, with the odd half
    // pixel cut off.
    EXPECT_EQ(vi->CheckBoxRect.Top, client.Top + 2 + (client.Height() - 4 - check.cy) / 2);
    EXPECT_EQ(vi->TextRect.Top, client.Top + 1);
    // The focus rectangle frames the caption's own extent, inside the text area grown by one.
    EXPECT_FALSE(vi->FocusRect.IsEmpty());
    EXPECT_LT(vi->FocusRect.Width(), vi->TextRect.Width());
    EXPECT_GE(vi->FocusRect.Left, vi->TextRect.Left - 1);
    EXPECT_LE(vi->FocusRect.Right, vi->TextRect.Right + 1);
    f.CheckBox->Properties()->SetFullFocusRect(true);
    PumpQueuedMessages();
    // Recalculates the view info in place, which is why the pointer taken earlier can still be
    // read. With the full focus rectangle the frame starts one pixel left of the text area and no
    // longer at the caption's own extent.
    f.CheckBox->ShortRefreshContainer(false);
    EXPECT_EQ(vi->FocusRect.Left, vi->TextRect.Left - 1);
  }
}

// What a host must repaint after a new calculation, against the view info
// it last painted: the check when its interaction state or its state changed,
// nothing of it otherwise.
TEST(cxCheckBoxLayout, TheUpdateRegionHoldsTheCheckOnlyWhenItChanged) {
  TCheckBoxForm f;
  TcxCustomCheckBoxViewInfo* painted = f.ViewInfo();
  const TRect check = painted->CheckBoxRect;
  // With an empty rectangle the points probed below would say nothing about the check, so the test
  // stops here in that case.
  ASSERT_FALSE(check.IsEmpty());
  struct TCase {
    const char* Name;
    void (*Change)(TcxCustomCheckBoxViewInfo*);
    bool Check;
  } cases[] = {
      {"nothing", [](TcxCustomCheckBoxViewInfo*) {}, false},
      {"the interaction state", [](TcxCustomCheckBoxViewInfo* v) { v->CheckBoxState = ecsPressed; }, true},
      {"the state", [](TcxCustomCheckBoxViewInfo* v) { v->State = v->State == cbsChecked ? cbsUnchecked : cbsChecked; },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto current = MakeOwned<TcxCustomCheckBoxViewInfo>();
    // The new view info is made equal to the painted one first, with the bounds and the check
    // rectangle set explicitly, so that the case's own change is the only difference between the
    // two.
    current->Assign(painted);
    current->Bounds = painted->Bounds;
    current->CheckBoxRect = check;
    c.Change(current.get());
    // The returned region belongs to the caller and is freed by this owner.
    Owned<TcxRegion> region{current->GetUpdateRegion(painted)};
    EXPECT_EQ(region->PtInRegion(TPoint((check.Left + check.Right) / 2, (check.Top + check.Bottom) / 2)), c.Check);
    // One pixel beyond the right edge lies in the gap before the text. It has to stay out of the
    // region in all three cases, so that repainting the check does not spread to its surroundings.
    EXPECT_EQ(region->PtInRegion(TPoint(check.Right + 1, check.Top)), false) << "only the check";
  }
}

TEST(cxCheckBoxLayout, NarrowOrCaptionlessBoxesHaveNoTextOrFocusRectangle) {
  TCheckBoxForm f(L"");
  f.CheckBox->SetFocus();
  PumpQueuedMessages();
  // The box has the focus, and there is still no rectangle, because without a caption there is
  // nothing to frame.
  EXPECT_TRUE(f.ViewInfo()->FocusRect.IsEmpty());
  f.CheckBox->SetCaption(L"Caption");
  // Ten pixels less the margin of two on both sides leave six, so the check itself is cut down and
  // no room remains for text.
  f.CheckBox->SetWidth(10);
  PumpQueuedMessages();
  f.CheckBox->ShortRefreshContainer(false);
  EXPECT_EQ(f.ViewInfo()->TextRect.Width(), 0);
  EXPECT_LE(f.ViewInfo()->CheckBoxRect.Width(), 6);
}

TEST(cxCheckBoxLayout, InPlaceChecksAreCentredUnlessAlignedOrCaptioned) {
  auto properties = MakeOwned<TcxCheckBoxProperties>(nullptr);
  auto style = MakeOwned<TcxCheckBoxStyle>(nullptr, csNormal, nullptr, true);
  style->SetBorderStyle(ebsSingle);
  const TRect bounds(0, 0, 80, 20);
  // Runs one whole calculation for a cell of 80 by 20. The default point (-1, -1) lies outside the
  // cell and stands for a pointer that is elsewhere. The view data is freed when the lambda
  // returns, and the view info it filled goes to the caller.
  auto calculate = [&](bool AFocused, TcxEditPaintOptions AOptions, TPoint P = TPoint(-1, -1)) {
    TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
    data->Focused = AFocused;
    data->PaintOptions = AOptions;
    auto* vi = Make<TcxCustomCheckBoxViewInfo>();
    data->Calculate(bounds, P, cxmbNone, TShiftState(), vi, false);
    return Owned<TcxCustomCheckBoxViewInfo>(vi);
  };
  const TSize check = TcxCustomLookAndFeelPainter::Instance()->CheckButtonSize();
  auto centred = calculate(true, TcxEditPaintOptions());
  EXPECT_EQ(centred->Alignment, taCenter);
  const TRect& client = centred->ClientRect;
  EXPECT_EQ(centred->CheckBoxRect.Left, client.Left + (client.Width() - check.cx) / 2);
  EXPECT_TRUE(centred->FocusRect.IsEmpty()) << "no focus rectangle unless the host asks";
  auto asked = calculate(true, TcxEditPaintOptions{epoShowFocusRectWhenInplace});
  // When the host asks for it, the focus rectangle of a captionless cell frames the client area
  // one pixel in, not the missing caption.
  EXPECT_EQ(asked->FocusRect.Left, client.Left + 1);
  EXPECT_EQ(asked->FocusRect.Right, client.Right - 1);
  // The single frame follows the pointer.
  EXPECT_EQ(centred->BorderColor, clBtnShadow);
  // The point is the middle of the cell. Hovering changes the check to hot and the cell's single
  // border from the shadow colour to the highlight colour.
  auto hot = calculate(false, TcxEditPaintOptions(), TPoint(40, 10));
  EXPECT_EQ(hot->CheckBoxState, ecsHot);
  EXPECT_EQ(hot->BorderColor, clHighlight);
  // A host asks the view info whether the cell hot-tracks: the whole check box does, buttons or not.
  TcxCustomEditViewInfo* asEdit = centred.get();
  EXPECT_TRUE(asEdit->IsHotTrack());
  EXPECT_TRUE(asEdit->IsHotTrack(TPoint(3, 3)));
  properties->SetUseAlignmentWhenInplace(true);
  auto aligned = calculate(false, TcxEditPaintOptions());
  EXPECT_EQ(aligned->Alignment, taLeftJustify);
  // Both calculations use the same bounds and border, so the client rectangle of the first serves
  // as the measure for the second: the check is now at its left margin and no longer in the
  // middle.
  EXPECT_EQ(aligned->CheckBoxRect.Left, client.Left + 2);
}

TEST(cxCheckBoxLayout, CaptionFlagsFollowAlignmentAndMultiLine) {
  auto properties = MakeOwned<TcxCheckBoxProperties>(nullptr);
  auto style = MakeOwned<TcxCheckBoxStyle>(nullptr, csNormal, nullptr, true);
  // Right alignment moves the check to the other side but leaves the caption's text left-aligned,
  // so the first two cases have the same flags. Several lines start at the top in a standalone box
  // and are centred vertically in a cell; a single line is centred in both.
  struct TCase {
    TAlignment Alignment;
    bool MultiLine, Inplace;
    int Expected;
  } cases[] = {
      {taLeftJustify, false, false, cxtfLeft | cxtfSingleLine | cxtfShowPrefix | cxtfCenterV},
      {taRightJustify, false, false, cxtfLeft | cxtfSingleLine | cxtfShowPrefix | cxtfCenterV},
      {taCenter, false, true, cxtfCenterH | cxtfSingleLine | cxtfShowPrefix | cxtfCenterV},
      {taLeftJustify, true, false, cxtfLeft | cxtfWordBreak | cxtfNoClip | cxtfShowPrefix | cxtfTop},
      {taLeftJustify, true, true, cxtfLeft | cxtfWordBreak | cxtfNoClip | cxtfShowPrefix | cxtfCenterV},
  };
  for (auto& c : cases) {
    properties->SetAlignment(c.Alignment);
    properties->SetMultiLine(c.MultiLine);
    TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), c.Inplace));
    // The cast is needed because CreateViewData returns the general editor type, while the caption
    // flags belong to the check box's own view data.
    EXPECT_EQ(static_cast<TcxCustomCheckBoxViewData*>(data.get())->GetCaptionDrawFlags(),
              static_cast<unsigned>(c.Expected));
  }
}

TEST(cxCheckBoxLayout, GlyphStripImages) {
  // A strip is laid out in groups, normal images first and then pressed ones. With six images and
  // grayed supported a group has three, so checked and pressed is 1 + 3 = 4. Without grayed a
  // group has two and the same state is 1 + 2 = 3. Hot has no group of its own here and uses the
  // normal image.
  struct TCase {
    TcxCheckBoxState State;
    TcxEditCheckState Check;
    bool SupportGrayed;
    int Count, Expected;
  } cases[] = {
      {cbsUnchecked, ecsNormal, true, 6, 0}, {cbsChecked, ecsHot, true, 6, 1},
      {cbsGrayed, ecsNormal, true, 6, 2},    {cbsChecked, ecsPressed, true, 6, 4},
      {cbsGrayed, ecsPressed, true, 6, 5},   {cbsChecked, ecsPressed, true, 3, 1},  // pressed reuses the normal images
      {cbsChecked, ecsPressed, false, 4, 3}, {cbsGrayed, ecsNormal, false, 2, 0},  // two per group
  };
  for (auto& c : cases)
    EXPECT_EQ(cxGetCheckBoxGlyphIndex(c.State, c.Check, c.SupportGrayed, c.Count), c.Expected)
        << c.State << " " << c.Check << " " << c.Count;
}

TEST(cxCheckBoxLayout, CheckFrameStyleFollowsHotTracking) {
  // Indexed by the number of the border style, so the entries must stay in the order of the
  // enumeration and reach up to ebsOffice11. A style added or moved there needs the same change
  // here.
  const TcxEditBorderStyle selected[] = {ebsFlat, ebsThick, ebsThick, ebs3D, ebs3D, ebsUltraFlat, ebsOffice11};
  for (int i = 0; i <= ebsOffice11; ++i) {
    const auto style = static_cast<TcxEditBorderStyle>(i);
    EXPECT_EQ(cxCheckBoxCheckBorderStyle(style, chsNormal), style);
    EXPECT_EQ(cxCheckBoxCheckBorderStyle(style, chsSelected), selected[i]) << i;
  }
  EXPECT_EQ(cxCheckBoxThemeState(cbsUnchecked, ecsNormal), 1);
  // Windows numbers the themed check box from 1, with four interaction states for each of three
  // check states. Grayed is the third group and disabled the last of its four, giving 2 * 4 + 4 =
  // 12.
  EXPECT_EQ(cxCheckBoxThemeState(cbsGrayed, ecsDisabled), 12);
}

// ---- drawing

TEST(cxCheckBoxDrawing, TheMaskHoldsTheMarkOnly) {
  HBITMAP mask = cxCheckBoxMask();
  ASSERT_NE(mask, nullptr);
  TCheckDib dib;
  // The rectangle has 9 by 9 = 81 pixels. More than 5 and fewer than 40 of them in red means that
  // a mark was drawn, and not the whole block filled.
  cxDrawCheckBoxMark(dib.Canvas(), TRect(6, 6, 15, 15), clRed);
  const int red = dib.Count(TRect(0, 0, 32, 32), clRed);
  EXPECT_GT(red, 5);
  EXPECT_LT(red, 40);
  EXPECT_EQ(dib.Count(TRect(0, 0, 32, 6), clRed) + dib.Count(TRect(0, 0, 6, 32), clRed), 0) << "clipped";
}

TEST(cxCheckBoxDrawing, ClassicFramesAndContents) {
  // Looks at the corner of the check rectangle. Styles whose frame fills the rectangle show a
  // frame colour there, while those with a one-pixel frame set further in leave the white
  // background, and are therefore checked again at (5, 5).
  struct TCase {
    TcxEditBorderStyle Style;
    TColor Outer;  // colour at the check rectangle's top-left
  } cases[] = {
      {ebsSingle, clWhite},      {ebsThick, clBlack},         {ebsFlat, clBtnShadow},
      {ebs3D, clBtnShadow},      {ebsUltraFlat, clWhite},     {ebsOffice11, clWhite},
  };
  for (auto& c : cases) {
    TCheckDib dib;
    DrawOneCheck(dib, cbsUnchecked, ecsNormal, c.Style);
    EXPECT_EQ(dib.At(4, 4), ColorToRGB(c.Outer)) << c.Style;
    EXPECT_EQ(dib.At(10, 10), ColorToRGB(clWindow)) << c.Style;
  }
  // One-pixel frames sit one pixel in, in their own colours.
  TCheckDib single;
  DrawOneCheck(single, cbsUnchecked, ecsNormal, ebsSingle);
  EXPECT_EQ(single.At(5, 5), ColorToRGB(clBlack));
  TCheckDib ultra, office;
  DrawOneCheck(ultra, cbsUnchecked, ecsNormal, ebsUltraFlat);
  DrawOneCheck(office, cbsUnchecked, ecsNormal, ebsOffice11);
  EXPECT_EQ(ultra.At(5, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(office.At(5, 5), ColorToRGB(clBtnText));
  TCheckDib hot;
  DrawOneCheck(hot, cbsUnchecked, ecsHot, ebsUltraFlat);
  EXPECT_EQ(hot.At(5, 5), ColorToRGB(cxHighlightBorderColor(false)));
  // Hovering changes the content as well as the frame, which takes the highlight colour.
  EXPECT_EQ(hot.At(10, 10), ColorToRGB(cxHotButtonColor(false, false)));
}

// A check given less room than its frame and mark (a narrow or low column)
// draws what fits into its rectangle, and an in-place check box nothing outside
// its bounds: never over the cells beside it.
TEST(cxCheckBoxDrawing, ANarrowCheckDrawsNothingOutsideItsRoom) {
  // Green and not the usual white, because a white or gray pixel drawn beside the check would go
  // unnoticed on a white background.
  const COLORREF fill = RGB(0, 255, 0);
  // One pixel wide, two by two, no width at all, and a bottom above the top. The last two hold no
  // pixels, so drawing them may not change the bitmap anywhere.
  const TRect rects[] = {TRect(10, 10, 11, 23), TRect(10, 10, 12, 12), TRect(10, 10, 10, 23), TRect(10, 10, 23, 7)};
  const TcxEditBorderStyle styles[] = {ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat, ebsOffice11};
  for (const TRect& r : rects)
    for (TcxEditBorderStyle style : styles)
      for (TcxCheckBoxState state : {cbsUnchecked, cbsChecked, cbsGrayed}) {
        TCheckDib dib;
        dib.Fill(fill);
        cxDrawCheckBoxCheck(dib.Canvas(), r, state, ecsNormal, nullptr, 0, style, false, clBlack, clWhite, true, false,
                            false, true, nullptr, nssGrayedChecked);
        EXPECT_EQ(dib.ChangedOutside(r, fill), 0)
            << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << " style " << style << " state " << state;
      }
  // Cells of 20 by 8, 2 by 2 and 4 by 24: too low, too small both ways, and too narrow for a full
  // check.
  const TRect cells[] = {TRect(6, 10, 26, 18), TRect(10, 10, 12, 12), TRect(10, 4, 14, 28)};
  for (const TRect& cell : cells)
    for (TcxEditBorderStyle style : styles) {
      SCOPED_TRACE(testing::Message() << cell.Width() << "x" << cell.Height() << " style " << style);
      auto properties = MakeOwned<TcxCheckBoxProperties>(nullptr);
      auto editStyle = MakeOwned<TcxCheckBoxStyle>(nullptr, csNormal, nullptr, true);
      editStyle->LookAndFeel()->SetKind(lfUltraFlat);
      editStyle->LookAndFeel()->SetNativeStyle(false);
      editStyle->SetBorderStyle(style);
      editStyle->SetColor(clWhite);
      TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(editStyle.get(), true));
      Owned<TcxCustomCheckBoxViewInfo> viewInfo(Make<TcxCustomCheckBoxViewInfo>());
      data->Calculate(TRect(0, 0, cell.Width(), cell.Height()), TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(),
                      false);
      // Sets the state to draw after the layout is known; checked is chosen so that the mark has
      // to be cut to the cell as well as the frame.
      data->EditValueToDrawValue(nullptr, Variant(true), viewInfo.get());
      // The layout was calculated for a cell at (0, 0), and Offset has to move all its rectangles
      // to the cell's place. One left behind would draw outside the cell and be counted.
      viewInfo->Offset(cell.Left, cell.Top);
      TCheckDib dib;
      dib.Fill(fill);
      viewInfo->Paint(dib.Canvas());
      EXPECT_EQ(dib.ChangedOutside(cell, fill), 0);
    }
}

TEST(cxCheckBoxDrawing, GrayedStatesFollowTheNullStyle) {
  // The check rectangle without two pixels of frame on each side: from 4 + 2 = 6 to 17 - 2 = 15,
  // which is 81 pixels.
  const TRect content(6, 6, 15, 15);
  struct TCase {
    TcxEditBorderStyle Style;
    TcxCheckBoxNullValueShowingStyle Null;
    TColor Fill;
    TColor Mark;  // clNone: no mark
  } cases[] = {
      {ebsUltraFlat, nssUnchecked, clWindow, clNone},
      {ebsUltraFlat, nssInactive, clBtnFace, clNone},
      {ebsUltraFlat, nssGrayedChecked, clWindow, clBtnShadow},
      {ebsOffice11, nssGrayedChecked, clWindow, clBtnShadow},
  };
  for (auto& c : cases) {
    TCheckDib dib;
    DrawOneCheck(dib, cbsGrayed, ecsNormal, c.Style, c.Null);
    // More than 40 of the 81 pixels are fill even when a mark lies on top. Where no mark is
    // expected, the check that follows demands all 81.
    EXPECT_GT(dib.Count(content, c.Fill), 40) << c.Null;
    if (c.Mark == clNone)
      EXPECT_EQ(dib.Count(content, c.Fill), content.Width() * content.Height()) << c.Null;
    else
      EXPECT_GT(dib.Count(content, c.Mark), 5) << c.Null;
  }
  TCheckDib checked, disabled;
  DrawOneCheck(checked, cbsChecked, ecsNormal, ebsUltraFlat);
  EXPECT_GT(checked.Count(content, clBtnText), 5);
  DrawOneCheck(disabled, cbsChecked, ecsDisabled, ebsUltraFlat);
  EXPECT_GT(disabled.Count(content, clBtnFace), 40);
  EXPECT_GT(disabled.Count(content, clBtnShadow), 5);
  // A disabled mark must have changed its colour entirely; a single pixel in the normal text
  // colour would show a mixture of both looks.
  EXPECT_EQ(disabled.Count(content, clBtnText), 0);
}

TEST(cxCheckBoxDrawing, AGlyphStripImageIsCutForTheState) {
  auto strip = MakeOwned<TBitmap>();
  strip->SetPixelFormat(pf24bit);
  // Six images of 10 by 10 side by side, each in a colour of its own, so that the colour found
  // later tells which image was cut out.
  strip->SetSize(60, 10);
  const TColor colours[] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};
  for (int i = 0; i < 6; ++i) {
    strip->Canvas()->Brush()->SetColor(colours[i]);
    strip->Canvas()->FillRect(TRect(i * 10, 0, i * 10 + 10, 10));
  }
  // The bottom-left pixel's colour is the transparent one.
  strip->Canvas()->Brush()->SetColor(clWhite);
  // A white bottom row keeps the images themselves visible. Without it the bottom-left pixel would
  // be red, and the whole first image would become transparent.
  strip->Canvas()->FillRect(TRect(0, 9, 60, 10));
  struct TCase {
    TcxCheckBoxState State;
    TcxEditCheckState Check;
    TColor Expected;
  } cases[] = {{cbsUnchecked, ecsNormal, clRed}, {cbsChecked, ecsNormal, clLime}, {cbsGrayed, ecsHot, clBlue},
               {cbsChecked, ecsPressed, clAqua}};
  for (auto& c : cases) {
    TCheckDib dib;
    cxDrawCheckBoxCheck(dib.Canvas(), TRect(4, 4, 14, 14), c.State, c.Check, strip.get(), 6, ebsFlat, false, clBlack,
                        clWhite, true, false, false, true, nullptr, nssGrayedChecked);
    // The check is as large as one image, so (8, 8) is four pixels into it and clear of the white
    // row at the bottom. Checked and pressed takes image 1 + 3 = 4, which is aqua.
    EXPECT_EQ(dib.At(8, 8), ColorToRGB(c.Expected)) << c.State << " " << c.Check;
  }
}

// A strip of one or two images has none for the later states: each state
// draws an image of the strip, never the empty room past its end.
TEST(cxCheckBoxDrawing, AStripOfOneOrTwoImagesDrawsEveryStateFromIt) {
  // With one image each state falls back to it. With two there is no pressed group, so checked and
  // pressed uses the normal checked image, and grayed, which has no image of its own, uses the
  // first.
  struct TCase {
    int Count;
    TcxCheckBoxState State;
    TcxEditCheckState Check;
    TColor Expected;
  } cases[] = {{1, cbsChecked, ecsNormal, clRed},  {1, cbsGrayed, ecsPressed, clRed},
               {2, cbsChecked, ecsPressed, clLime}, {2, cbsGrayed, ecsNormal, clRed},
               {2, cbsGrayed, ecsPressed, clRed}};
  for (auto& c : cases) {
    auto strip = MakeOwned<TBitmap>();
    strip->SetPixelFormat(pf24bit);
    strip->SetSize(10 * c.Count, 10);
    const TColor colours[] = {clRed, clLime};
    for (int i = 0; i < c.Count; ++i) {
      strip->Canvas()->Brush()->SetColor(colours[i]);
      strip->Canvas()->FillRect(TRect(i * 10, 0, i * 10 + 10, 10));
    }
    strip->Canvas()->Brush()->SetColor(clWhite);  // the transparent colour
    strip->Canvas()->FillRect(TRect(0, 9, 10 * c.Count, 10));
    TCheckDib dib;
    cxDrawCheckBoxCheck(dib.Canvas(), TRect(4, 4, 14, 14), c.State, c.Check, strip.get(), c.Count, ebsFlat, false,
                        clBlack, clWhite, true, false, false, true, nullptr, nssGrayedChecked);
    EXPECT_EQ(dib.At(8, 8), ColorToRGB(c.Expected)) << c.Count << " " << c.State << " " << c.Check;
  }
}

TEST(cxCheckBoxDrawing, TheControlInEachLook) {
  struct TCase {
    TcxLookAndFeelKind Kind;
    bool Native;
  } cases[] = {{lfFlat, false}, {lfStandard, false}, {lfUltraFlat, false}, {lfOffice11, false}, {lfUltraFlat, true}};
  for (auto& c : cases) {
    // The themed look can only be drawn where the system has a usable theme for buttons, so that
    // case is left out elsewhere.
    if (c.Native && !dxIsThemeUsableFor(totButton)) continue;
    TCheckBoxForm f(L"Caption", c.Kind, c.Native);
    f.CheckBox->SetState(cbsChecked);
    PumpQueuedMessages();
    TTestWindowPixels pixels(f.Wnd());
    const TRect check = f.ViewInfo()->CheckBoxRect;
    // The background around the check, the check's frame at its corner.
    EXPECT_EQ(pixels.At(0, 0), RGB(255, 255, 255)) << c.Kind;
    // Some looks draw their frame one pixel inside the check rectangle. CheckBorderOffset gives
    // that distance, without which the sample could hit the white background and miss the frame.
    const int frame = check.Top + f.ViewInfo()->CheckBorderOffset;
    EXPECT_NE(pixels.At(check.Left + check.Width() / 2, frame), RGB(255, 255, 255)) << c.Kind;
    int dark = 0;
    for (int y = check.Top + 2; y < check.Bottom - 2; ++y)
      for (int x = check.Left + 2; x < check.Right - 2; ++x) {
        const COLORREF p = pixels.At(x, y);
        // The three channels add up to 765 for white, so a sum below 200 means nearly black. The
        // loops leave out two pixels on each side, which keeps the frame from being counted as
        // part of the mark.
        dark += GetRValue(p) + GetGValue(p) + GetBValue(p) < 200;
      }
    EXPECT_GT(dark, 5) << "the mark, look " << c.Kind;
    // The caption is drawn right of the check.
    int text = 0;
    for (int x = f.ViewInfo()->TextRect.Left; x < f.ViewInfo()->TextRect.Right; ++x)
      for (int y = 4; y < 20; ++y) text += pixels.At(x, y) != RGB(255, 255, 255);
    // Anything that is not pure white counts, so that the soft edges of smoothed text are
    // included.
    EXPECT_GT(text, 20) << c.Kind;
  }
}

// ---- real keys and the filter row

TEST(cxCheckBoxInput, RealSpaceKeyPressesThenTogglesOnRelease) {
  TEditorKeyForm keys(TRect(40, 40, 300, 160));
  auto* box = Make<TcxCheckBox>(keys.Form());
  box->SetParent(keys.Form());
  box->SetBounds(10, 10, 160, 24);
  box->SetCaption(L"Apply");
  TChangeCounter clicks;
  box->OnClick = clicks.Event();
  box->SetFocus();
  // Waits until the window really has the keyboard focus; a key sent earlier could go to another
  // window.
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box->Handle(); }));
  keys.Send({{VK_SPACE, false}});
  EXPECT_EQ(box->CheckViewInfo()->CheckBoxState, ecsPressed);
  EXPECT_EQ(box->State(), cbsUnchecked) << "nothing toggles while the key is down";
  keys.Send({{VK_SPACE, true}});
  EXPECT_EQ(box->State(), cbsChecked);
  EXPECT_NE(box->CheckViewInfo()->CheckBoxState, ecsPressed);
  keys.Tap(VK_SPACE);
  EXPECT_EQ(box->State(), cbsUnchecked);
  // Two full key strokes, the first sent as separate halves and the second by Tap, and each gives
  // one click on its release.
  EXPECT_EQ(clicks.Count, 2);
}

TEST(cxCheckBoxFilter, TheFilterRowPicksCheckedOrUncheckedFromAFixedList) {
  auto properties = MakeOwned<TcxCheckBoxProperties>(nullptr);
  properties->SetValueChecked(Variant(String(L"Y")));
  properties->SetValueUnchecked(Variant(String(L"N")));
  properties->SetDisplayChecked(L"Yes");
  properties->SetDisplayUnchecked(L"No");
  TChangeCounter changes;
  // Set so that the later check can tell whether the list's properties took the handler over;
  // without a handler here it would pass in any case.
  properties->OnChange = changes.Event();
  TcxCustomFilterEditHelperClass helper =
      cxFilterEditsControllerInstance()->FindHelper(TcxCheckBoxProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterCheckBoxHelper::Instance());
  EXPECT_TRUE(helper->UseDisplayValue());
  EXPECT_EQ(helper->GetSupportedFilterOperators(properties.get(), nullptr, true),
            (TcxFilterControlOperators{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks}));
  // The helper creates a new editor for each request and hands it to the caller, who owns it.
  Owned<TcxCustomEdit> edit(helper->GetFilterEdit(properties.get()));
  auto* combo = dynamic_cast<TcxCustomComboBox*>(edit.get());
  ASSERT_NE(combo, nullptr);
  TcxCustomComboBoxProperties* list = combo->ActiveProperties();
  ASSERT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->Items()->Get(0), L"Yes");
  EXPECT_EQ(list->Items()->Get(1), L"No");
  EXPECT_EQ(list->DropDownListStyle(), lsFixedList);
  EXPECT_FALSE(static_cast<bool>(list->OnChange)) << "the check box's events stay with the check box";
  // The filter works with the stored values and shows the display texts: Y selects the entry Yes
  // and is read back as Y. An unknown value such as '?' selects nothing and reads back as Null, so
  // it does not survive the round trip.
  struct TCase {
    Variant Value;
    int Item;
    Variant Read;
    const wchar_t* Text;
  } cases[] = {
      {Variant(String(L"Y")), 0, Variant(String(L"Y")), L"Yes"},
      {Variant(String(L"N")), 1, Variant(String(L"N")), L"No"},
      {Null(), -1, Null(), L""},  // grayed selects no entry
      {Variant(String(L"?")), -1, Null(), L""},
  };
  for (auto& c : cases) {
    helper->SetFilterValue(edit.get(), properties.get(), c.Value);
    EXPECT_EQ(combo->ItemIndex(), c.Item) << c.Item;
    Variant v;
    // Filled with a marker first, so that a helper which leaves the text untouched cannot pass for
    // one that returned an empty text.
    String text = L"unset";
    helper->GetFilterValue(edit.get(), properties.get(), v, text);
    EXPECT_TRUE(cxVariantsSameTypeAndValue(v, c.Read)) << c.Item;
    EXPECT_EQ(text, c.Text) << c.Item;
  }
}

TEST(cxCheckBoxLoading, TheCheckSideIsStoredOnceAssignedAndReadBack) {
  for (TAlignment alignment : {taLeftJustify, taRightJustify}) {
    for (bool assigned : {false, true}) {
      auto box = MakeOwned<TcxCheckBox>(nullptr);
      box->SetName(L"CheckBox1");
      // Left is also the default side, yet it has to be written once it was assigned. What counts
      // is that a side was chosen, not whether it differs from the default.
      if (assigned) box->Properties()->SetAlignment(alignment);
      box->SetChecked(assigned);
      TMemoryStream binary, text;
      WriteComponentToStream(&binary, box.get());
      binary.SetPosition(0);
      ObjectBinaryToText(&binary, &text);
      const std::string written(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
      EXPECT_EQ(written.find("Properties.Alignment") != std::string::npos, assigned) << written;
      // Checked is a view of the stored state, and the default automatic size is not written.
      EXPECT_EQ(written.find(" Checked ="), std::string::npos) << written;
      EXPECT_EQ(written.find("State = cbsChecked") != std::string::npos, assigned) << written;
      EXPECT_EQ(written.find("AutoSize"), std::string::npos) << written;
      // The conversion to text has read the binary stream to its end, so it goes back to the start
      // for the second reading.
      binary.SetPosition(0);
      auto read = MakeOwned<TcxCheckBox>(nullptr);
      {
        // The reader has a block of its own and is destroyed before the results are checked.
        TReader reader(&binary);
        reader.ReadRootComponent(read.get());
      }
      EXPECT_EQ(read->Properties()->Alignment(), assigned ? alignment : taLeftJustify) << written;
      EXPECT_EQ(read->Checked(), assigned);
    }
  }
}

// ---- captioned items

namespace {

struct TCaptionItemChanges : TObject {
  // One entry for each notification in the order they came, so a test can check both how many
  // there were and which item each one named.
  std::vector<TCollectionItem*> Items;
  void Changed(TObject*, TCollectionItem* AItem) { Items.push_back(AItem); }
};

// Reads the texts through the interface and not through the collection, so the order checked is
// the one that users of the interface see.
std::vector<String> CaptionItemTexts(IcxCaptionItemList* AList) {
  std::vector<String> texts;
  for (int i = 0; i < AList->GetCount(); ++i) texts.push_back(AList->GetCaption(i));
  return texts;
}

}  // namespace

TEST(cxCaptionItems, ACaptionChangeReportsItsItemOrResortsASortedList) {
  auto items = MakeOwned<TcxCaptionItems>(nullptr, TcxCaptionItem::StaticClass());
  TCaptionItemChanges changes;
  items->OnChange = TcxCollectionNotifyEvent::Bind<&TCaptionItemChanges::Changed>(&changes);
  for (const wchar_t* caption : {L"beta", L"Alpha", L"gamma"})
    static_cast<TcxCaptionItem*>(items->Add())->SetCaption(caption);
  auto* list = dynamic_cast<IcxCaptionItemList*>(items.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(CaptionItemTexts(list), (std::vector<String>{L"beta", L"Alpha", L"gamma"})) << "unsorted keeps the order";
  // Drops what adding the items and giving them their first captions reported, so that only the
  // change under test remains.
  changes.Items.clear();
  TcxCaptionItem* first = items->Items(0);
  first->SetCaption(L"delta");
  ASSERT_EQ(changes.Items.size(), 1u);
  EXPECT_EQ(changes.Items[0], first) << "a change of the item, not of the whole list";
  changes.Items.clear();
  first->SetCaption(L"delta");
  EXPECT_TRUE(changes.Items.empty()) << "the same text changes nothing";
  // Sorted: case-insensitive caption order, kept when a caption changes.
  items->SetSorted(true);
  // Switching Sorted on has not moved anything yet: the first item is still the one called delta,
  // and this caption change is what sorts the list. Hence delta is missing from the expected
  // result and Alpha is still there.
  items->Items(0)->SetCaption(L"Zeta");
  EXPECT_EQ(CaptionItemTexts(list), (std::vector<String>{L"Alpha", L"gamma", L"Zeta"}));
  // The first item is now Alpha. It becomes omega and moves between gamma and Zeta, an order that
  // shows case is ignored, since by character code the capital Z would come before the small
  // letters.
  items->Items(0)->SetCaption(L"omega");
  EXPECT_EQ(CaptionItemTexts(list), (std::vector<String>{L"gamma", L"omega", L"Zeta"}));
}

TEST(cxCaptionItems, AssignCopiesCaptionAndTagAndOnlyANonZeroTagIsStored) {
  auto items = MakeOwned<TcxCaptionItems>(nullptr, TcxCaptionItem::StaticClass());
  auto* source = static_cast<TcxCaptionItem*>(items->Add());
  auto* target = static_cast<TcxCaptionItem*>(items->Add());
  source->SetCaption(L"First");
  const TPropInfo* tag = TcxCaptionItem::StaticClass()->FindProperty(L"Tag");
  ASSERT_NE(tag, nullptr);
  // A tag of zero is the default and is left out of a definition. Setting it to -7 also shows that
  // negative numbers count as set and are copied unchanged.
  EXPECT_FALSE(tag->IsStored(source));
  source->SetTag(-7);
  EXPECT_TRUE(tag->IsStored(source));
  target->Assign(source);
  EXPECT_EQ(target->Caption(), L"First");
  EXPECT_EQ(target->Tag(), -7);
}
