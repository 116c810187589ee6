// Hint and popup windows: the animation choice, the hint's clamping into the
// work area, its window styles and messages; the popup placement table with
// an injected work area, then the real popup form: sizing around children,
// the frame, activation and closing when the activation goes.
#include "platform/WinApi.h"
#include "foundation/cxControlsHints.h"

#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include "tests/foundation/cxControlsTestSupport.h"
#include "platform/core/Exceptions.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives screen coordinates. If GetWindowRect fails, for instance on a null handle, the zeroed RECT
// comes back as an empty rectangle, so a comparison with real bounds fails instead of reading
// garbage.
TRect WindowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return TRect(r.left, r.top, r.right, r.bottom);
}

// Windows puts the top-left corner of the primary monitor at (0, 0), so that point picks the
// primary monitor whatever the layout of the others.
TRect PrimaryWorkArea() {
  TRect r;
  cxWorkAreaFromPoint(TPoint(0, 0), r);
  return r;
}

// ---- AnimateWindow stand-in

struct AnimateCall {
  HWND Wnd;
  DWORD Time, Flags;
};
// Global because the replaced animation procedure is a plain function pointer with no room for a
// context argument. AnimateRecorder empties it at the start of a test.
std::vector<AnimateCall> gAnimateCalls;
// Only notes the call and reports success. It does not show the window as the real AnimateWindow
// would, so a hint found visible afterwards was shown by other means.
BOOL WINAPI RecordAnimateWindow(HWND AWnd, DWORD ATime, DWORD AFlags) {
  gAnimateCalls.push_back({AWnd, ATime, AFlags});
  return TRUE;
}

// Sets the system's tooltip settings for this session and puts the old
// values back.
class TooltipSettings {
 public:
  // A failed read leaves the member at FALSE, and FALSE is then what the destructor writes back.
  TooltipSettings() {
    SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation_, 0);
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade_, 0);
  }
  // Runs on every way out of a test, including the early return of GTEST_SKIP or a failed ASSERT,
  // so the session does not keep the test's settings.
  ~TooltipSettings() { Set(animation_, fade_); }
  // For these two SPI_SET actions the value itself travels in the pointer argument, not the
  // address of a BOOL. The last argument of 0 keeps the change out of the user profile. If the
  // first call fails, the second is not made.
  static bool Set(BOOL animation, BOOL fade) {
    return SystemParametersInfoW(SPI_SETTOOLTIPANIMATION, 0, reinterpret_cast<void*>(INT_PTR(animation)), 0) &&
           SystemParametersInfoW(SPI_SETTOOLTIPFADE, 0, reinterpret_cast<void*>(INT_PTR(fade)), 0);
  }
  // Each variable starts as the opposite of the wanted value, so a failed read cannot pass for a
  // match. The ! on both sides reduces a BOOL to zero or one, as any nonzero value means true.
  static bool Is(BOOL animation, BOOL fade) {
    BOOL a = !animation, f = !fade;
    SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &a, 0);
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &f, 0);
    return !a == !animation && !f == !fade;
  }

 private:
  BOOL animation_ = FALSE, fade_ = FALSE;
};

// Counts the region updates and notes the hint area as it stands at each one. The area has to be
// caught at that moment, because it is empty again once ActivateHint returns. The inherited update
// is not called.
class THintProbe : public TcxBaseHintWindow {
 public:
  explicit THintProbe(TComponent* AOwner) : TcxBaseHintWindow(AOwner) {}
  using TcxBaseHintWindow::AdjustHintBounds;
  int RegionUpdates = 0;
  std::vector<TRect> AreasSeen;

 protected:
  void UpdateWindowRegion() override {
    ++RegionUpdates;
    AreasSeen.push_back(HintAreaBounds());
  }
};

// Replaces AnimateWindow for one test.
struct AnimateRecorder {
  // The setter returns the procedure it replaces, so one call both installs the recorder and
  // yields what the destructor must put back.
  TcxAnimateWindowProc saved;
  AnimateRecorder() : saved(cxSetAnimateWindowProc(&RecordAnimateWindow)) { gAnimateCalls.clear(); }
  ~AnimateRecorder() { cxSetAnimateWindowProc(saved); }
};

// A form that is the active window while a test runs.
struct ActiveForm {
  // The form is built by its member initialiser, so it already exists when the constructor body
  // shows it, and it is freed with this object.
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  ActiveForm() {
    form->SetBounds(60, 60, 200, 150);
    form->Show();
    SetForegroundWindow(form->Handle());
    SetActiveWindow(form->Handle());
    // Activation may need messages to be handled before it is complete. The result of the wait is
    // not checked here, so a test that depends on this form being active has to assert it.
    PumpMessagesUntil([this] { return GetActiveWindow() == form->WindowHandle(); });
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Hint window
// ---------------------------------------------------------------------------

TEST(cxBaseHintWindow, AnimationChoiceTable) {
  // Animation switched off wins over every style that would animate, even with fade on. With it
  // on, cxhaAuto becomes a fade or, without fade, a downward slide, while a named style ignores
  // the fade setting: cxhaFadeIn stays cxhaFadeIn with fade off.
  struct Case {
    TcxHintAnimationStyle style;
    bool animation, fade;
    TcxHintAnimationStyle expected;
  } cases[] = {
      {cxhaAuto, true, true, cxhaFadeIn},          {cxhaAuto, true, false, cxhaSlideDownward},
      {cxhaAuto, false, true, cxhaNone},           {cxhaNone, true, true, cxhaNone},
      {cxhaSlideFromLeft, true, false, cxhaSlideFromLeft},
      {cxhaSlideFromLeft, false, false, cxhaNone}, {cxhaFadeIn, true, false, cxhaFadeIn},
      {cxhaHide, true, true, cxhaHide},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cxGetHintEffectiveAnimationStyle(c.style, c.animation, c.fade), c.expected)
        << EnumName(c.style) << " " << c.animation << c.fade;

  // cxhaAuto has no flags of its own: it must first be resolved to an effective style, as in the
  // table above. Every style that does give flags carries AW_SLIDE, the blend included.
  struct Flags {
    TcxHintAnimationStyle style;
    DWORD flags;
  } flags[] = {
      {cxhaSlideFromLeft, AW_HOR_POSITIVE | AW_SLIDE}, {cxhaSlideFromRight, AW_HOR_NEGATIVE | AW_SLIDE},
      {cxhaSlideDownward, AW_VER_POSITIVE | AW_SLIDE}, {cxhaSlideUpward, AW_VER_NEGATIVE | AW_SLIDE},
      {cxhaSlideFromCenter, AW_CENTER | AW_SLIDE},     {cxhaHide, AW_HIDE | AW_SLIDE},
      {cxhaActivate, AW_ACTIVATE | AW_SLIDE},          {cxhaFadeIn, AW_BLEND | AW_SLIDE},
      {cxhaAuto, 0},                                   {cxhaNone, 0},
  };
  for (const Flags& f : flags) EXPECT_EQ(cxGetHintAnimationFlags(f.style), f.flags) << EnumName(f.style);
}

TEST(cxBaseHintWindow, ActivateHintAnimatesShortHintsOnly) {
  EnsureControlsRoutinesModule();
  // Must be constructed before the first Set, since its constructor reads the values that are to
  // be restored.
  TooltipSettings restore;
  // Reads the settings back as well, because the checks below depend on the values in force and
  // not just on the call's return value. A session that refuses the change skips the test instead
  // of failing it.
  if (!TooltipSettings::Set(TRUE, TRUE) || !TooltipSettings::Is(TRUE, TRUE))
    GTEST_SKIP() << "the tooltip settings cannot be changed here";
  AnimateRecorder recorder;
  Owned<TcxBaseHintWindow> hint(Make<TcxBaseHintWindow>(nullptr));
  EXPECT_EQ(hint->GetAnimationStyle(), cxhaAuto);
  EXPECT_EQ(hint->GetAnimationDelay(), 100);
  // The two lengths on either side of the limit: 99 characters still animate, 100 no longer do.
  const String text99(99, L'x'), text100(100, L'x');

  // cxhaAuto with the system's tooltip fade on: a blend for AnimationDelay ms.
  hint->SetAnimationDelay(150);
  hint->ActivateHint(TRect(100, 100, 300, 120), text99);
  ASSERT_EQ(gAnimateCalls.size(), 1u);
  EXPECT_EQ(gAnimateCalls[0].Wnd, hint->WindowHandle());
  EXPECT_EQ(gAnimateCalls[0].Time, 150u);
  EXPECT_EQ(gAnimateCalls[0].Flags, DWORD(AW_BLEND | AW_SLIDE));
  EXPECT_TRUE(IsWindowVisible(hint->WindowHandle()));

  // A negative delay, taken as the system's unsigned time, would hold the
  // program in the animation for weeks: it animates in no time instead.
  gAnimateCalls.clear();
  hint->SetAnimationDelay(-1);
  hint->ActivateHint(TRect(100, 100, 300, 120), text99);
  ASSERT_EQ(gAnimateCalls.size(), 1u);
  EXPECT_EQ(gAnimateCalls[0].Time, 0u);
  hint->SetAnimationDelay(150);

  gAnimateCalls.clear();
  // Same bounds, style and settings as the calls before; only the extra character stops the
  // animation.
  hint->ActivateHint(TRect(100, 100, 300, 120), text100);
  EXPECT_TRUE(gAnimateCalls.empty());

  // The style is still cxhaAuto, so taking away the fade alone turns the blend into a downward
  // slide. The call list was just seen to be empty and needs no clearing.
  ASSERT_TRUE(TooltipSettings::Set(TRUE, FALSE));
  hint->ActivateHint(TRect(100, 100, 300, 120), L"short");
  ASSERT_EQ(gAnimateCalls.size(), 1u);
  EXPECT_EQ(gAnimateCalls[0].Flags, DWORD(AW_VER_POSITIVE | AW_SLIDE));

  gAnimateCalls.clear();
  // A named style overrides the system's preferred effect but, as the last step of this test
  // shows, not the system's switch for animation as a whole.
  hint->SetAnimationStyle(cxhaSlideFromRight);
  hint->ActivateHint(TRect(100, 100, 300, 120), L"short");
  ASSERT_EQ(gAnimateCalls.size(), 1u);
  EXPECT_EQ(gAnimateCalls[0].Flags, DWORD(AW_HOR_NEGATIVE | AW_SLIDE));

  gAnimateCalls.clear();
  hint->SetAnimationStyle(cxhaNone);
  hint->ActivateHint(TRect(100, 100, 300, 120), L"short");
  EXPECT_TRUE(gAnimateCalls.empty());

  hint->SetAnimationStyle(cxhaSlideFromRight);
  // Fade stays on here to show that it does not count once animation is off. The hint must still
  // appear, only without an AnimateWindow call.
  ASSERT_TRUE(TooltipSettings::Set(FALSE, TRUE));
  hint->ActivateHint(TRect(100, 100, 300, 120), L"short");
  EXPECT_TRUE(gAnimateCalls.empty());
  EXPECT_TRUE(IsWindowVisible(hint->WindowHandle()));
}

TEST(cxBaseHintWindow, KeptInsideTheWorkArea) {
  EnsureControlsRoutinesModule();
  AnimateRecorder recorder;
  Owned<TcxBaseHintWindow> hint(Make<TcxBaseHintWindow>(nullptr));
  // The expected rectangles are built from the real work area, so they hold for any screen size
  // and any taskbar position.
  const TRect wa = PrimaryWorkArea();
  // Size is kept and only the position changes. Where the edges conflict, left and top win: in the
  // last case the width is 50 more than the work area, so resting on the right edge would put the
  // left side at wa.Left - 50. It starts at wa.Left instead and runs 50 past the right.
  struct Case {
    TRect asked;
    TRect expected;
  } cases[] = {
      // At the right edge, 200 wide: moved left onto the edge.
      {TRect(wa.Right - 50, wa.Top + 10, wa.Right + 150, wa.Top + 30),
       TRect(wa.Right - 200, wa.Top + 10, wa.Right, wa.Top + 30)},
      // Left of and above the work area: starts at its left and top.
      {TRect(wa.Left - 100, wa.Top - 40, wa.Left + 100, wa.Top - 20), TRect(wa.Left, wa.Top, wa.Left + 200, wa.Top + 20)},
      {TRect(wa.Left + 20, wa.Bottom - 5, wa.Left + 120, wa.Bottom + 25),
       TRect(wa.Left + 20, wa.Bottom - 30, wa.Left + 120, wa.Bottom)},
      // Inside: unchanged (the platform's hint would add 4 to the height).
      {TRect(wa.Left + 30, wa.Top + 40, wa.Left + 130, wa.Top + 60), TRect(wa.Left + 30, wa.Top + 40, wa.Left + 130, wa.Top + 60)},
      // Larger than the work area: the top-left corner stays inside.
      {TRect(wa.Left + 10, wa.Top + 10, wa.Left + 10 + wa.Width() + 50, wa.Top + 30),
       TRect(wa.Left, wa.Top + 10, wa.Left + wa.Width() + 50, wa.Top + 30)},
  };
  for (const Case& c : cases) {
    // One hint serves all the cases, so each activation must also move a window that is already
    // showing from the bounds of the case before.
    hint->ActivateHint(c.asked, L"clamped hint");
    EXPECT_EQ(WindowRect(hint->WindowHandle()), c.expected);
    // The control's own bounds must agree with the real window. Without a parent both are in
    // screen coordinates and can be compared with the same rectangle.
    EXPECT_EQ(hint->BoundsRect(), c.expected);
  }
}

TEST(cxBaseHintWindow, WindowStylesAndNoActivation) {
  EnsureControlsRoutinesModule();
  AnimateRecorder recorder;
  ActiveForm active;
  // ActiveForm does not report whether it got the activation. Without this check the later
  // comparisons could fail for a reason that has nothing to do with the hint.
  ASSERT_EQ(GetActiveWindow(), active.form->WindowHandle());
  Owned<TcxBaseHintWindow> hint(Make<TcxBaseHintWindow>(nullptr));
  hint->ActivateHint(TRect(300, 300, 420, 320), L"no activation");
  // Lets queued messages be handled first, so that an activation arriving late would still be
  // caught below.
  PumpQueuedMessages();
  HWND h = hint->WindowHandle();
  ASSERT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetActiveWindow(), active.form->WindowHandle());
  EXPECT_EQ(GetForegroundWindow(), active.form->WindowHandle());
  const LONG style = GetWindowLongW(h, GWL_STYLE), exStyle = GetWindowLongW(h, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_BORDER);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_EQ(hint->Caption(), L"no activation");
  // The mouse falls through to the window below.
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(310, 310)), LRESULT(HTTRANSPARENT));

  hint->SetBorderStyle(bsSingle);   // made again with a border
  // The handle is asked for again below, since the window made for the new border style is not the
  // one that h names.
  hint->ActivateHint(TRect(300, 300, 420, 320), L"bordered");
  EXPECT_TRUE(GetWindowLongW(hint->WindowHandle(), GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetWindowLongW(hint->WindowHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(cxBaseHintWindow, EraseBackgroundOnlyWhenAsked) {
  EnsureControlsRoutinesModule();
  AnimateRecorder recorder;
  Owned<TcxBaseHintWindow> hint(Make<TcxBaseHintWindow>(nullptr));
  // The hint is 40 by 20, the same size as the bitmap it is asked to erase into.
  hint->ActivateHint(TRect(300, 300, 340, 320), L"erase");
  Owned<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(40, 20);
  HDC dc = bitmap->Canvas()->Handle();
  // Paints a marker colour, so that a pixel which kept it proves nothing was drawn there.
  auto fill = [&] {
    RECT r{0, 0, 40, 20};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  fill();
  // The answer is 1 even though nothing is painted: Windows is told the background has been dealt
  // with and does not leave it marked for erasing.
  EXPECT_EQ(SendMessageW(hint->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 255));

  hint->SetNeedEraseBackground(true);
  // Restores the marker, so that the colour found next must come from this second message.
  fill();
  EXPECT_EQ(SendMessageW(hint->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(GetPixel(dc, 5, 5), ColorToGDI(hint->Color()));
}

TEST(cxBaseHintWindow, StandardHintBehavesLikeThePlatformHint) {
  EnsureControlsRoutinesModule();
  AnimateRecorder recorder;
  Owned<TcxBaseHintWindow> hint(Make<TcxBaseHintWindow>(nullptr));
  hint->SetStandardHint(true);
  hint->ActivateHint(TRect(200, 200, 300, 220), L"standard");
  HWND h = hint->WindowHandle();
  EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_BORDER);
  // The platform's hint adds 4 to the height and never animates.
  EXPECT_EQ(WindowRect(h), TRect(200, 200, 300, 224));
  EXPECT_TRUE(gAnimateCalls.empty());

  // Its text change resizes it to the text; ours keeps the bounds.
  hint->SetCaption(L"a much longer text than before");
  // Only a change from 100 is checked, because the exact width depends on the font and its
  // measurements.
  EXPECT_NE(hint->Width(), 100);
  Owned<TcxBaseHintWindow> own(Make<TcxBaseHintWindow>(nullptr));
  // Same request as for the standard hint, and a different outcome: the height stays 20 where the
  // other became 224 - 200 = 24, and the longer caption leaves the width at 100.
  own->ActivateHint(TRect(200, 200, 300, 220), L"own");
  own->SetCaption(L"a much longer text than before");
  EXPECT_EQ(own->BoundsRect(), TRect(200, 200, 300, 220));
}

TEST(cxBaseHintWindow, HintAreaIsHandedToTheNextActivation) {
  EnsureControlsRoutinesModule();
  AnimateRecorder recorder;
  Owned<THintProbe> hint(Make<THintProbe>(nullptr));
  // Goes through the interface, as a caller that knows only a TObject would. The hint stays the
  // owner, so the pointer is good only while the hint lives.
  IcxHintAreaTarget* target = Supports<IcxHintAreaTarget>(static_cast<TObject*>(hint.get()));
  ASSERT_NE(target, nullptr);
  target->SetHintAreaBounds(TRect(1, 2, 3, 4));
  hint->ActivateHint(TRect(200, 200, 300, 220), L"area");
  // An assertion and not an expectation, since the next line reads the first element of the list.
  ASSERT_EQ(hint->RegionUpdates, 1);
  EXPECT_EQ(hint->AreasSeen[0], TRect(1, 2, 3, 4));
  // The area serves a single activation. Were it kept, the next hint would be shaped by a
  // rectangle meant for this one.
  EXPECT_EQ(hint->HintAreaBounds(), TRect());
}

// A new size runs the hint's OnResize, which may free it: nothing of the hint
// is touched afterwards, whether its window is made then or was made before,
// our own behaviour or the platform's.
TEST(cxBaseHintWindow, AHintFreedByItsResizeAsItActivatesIsLeftAlone) {
  // The pointer is cleared before the free, so the object cannot be handed over twice. Calls still
  // counts a second resize, which would fail the check for exactly one.
  struct TFreer : TObject {
    TObject* Hint = nullptr;
    int Calls = 0;
    void Resize(TObject*) {
      ++Calls;
      TObject::Free(std::exchange(Hint, nullptr));
    }
  };
  EnsureControlsRoutinesModule();
  for (bool standard : {false, true})
    for (bool made : {false, true}) {
      SCOPED_TRACE(std::string(standard ? "the platform's hint" : "our hint") +
                   (made ? ", window made before" : ", window made now"));
      THeapGuard guard;
      // The fault count runs on from pass to pass, so only the difference from this starting value
      // belongs to the current combination.
      const long faults = FaultsRaised();
      // Held as a plain pointer because the handler frees the hint; an Owned would free it a
      // second time.
      auto* hint = Make<TcxBaseHintWindow>(nullptr);
      // No recorder is installed in this test, so this style keeps the real AnimateWindow from
      // being called.
      hint->SetAnimationStyle(cxhaNone);
      hint->SetStandardHint(standard);
      // Runs before the handler is bound, so this activation frees nothing. Its size of 100 by 20
      // differs from the later 160 by 40, so the second activation still is a resize.
      if (made) hint->ActivateHint(TRect(100, 100, 200, 120), L"first");
      TFreer freer;
      freer.Hint = hint;
      hint->OnResize = TNotifyEvent::Bind<&TFreer::Resize>(&freer);
      try {
        hint->ActivateHint(TRect(100, 100, 260, 140), L"a hint");
      } catch (const EAbort&) {
        // Freed as its window was made: the silent exception ends the callers too.
      }
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    }
}

// ---------------------------------------------------------------------------
// Popup placement
// ---------------------------------------------------------------------------

TEST(cxPopupWindow, PlacementTable) {
  // The work area is fixed, so the numbers below do not depend on the machine's screens.
  const TRect wa(0, 0, 1000, 800);
  // Only the opening direction flips, and only when the other side has strictly more room; "beside
  // without room" has 400 on both sides and stays right. "below flips up" would end at 720 + 150 =
  // 870, past 800, and has 700 above against 80 below, so it opens at 700 - 150 = 550. The other
  // axis is clamped instead, even for INT_MAX, where adding the size to the position in a 32-bit
  // int would overflow.
  struct Case {
    const char* name;
    TRect owner;
    TSize size;
    TcxPopupDirection direction;
    TcxPopupAlignHorz horz;
    TcxPopupAlignVert vert;
    // The anchor is the point whose work area is asked for, taken before any flip or clamping. For
    // an edge alignment it lies on that edge of the owner; when centred it is the popup's own
    // unclamped coordinate, as in (0 + 100 - 150) / 2 = -25, which then becomes 0 in the expected
    // position.
    TPoint expected, anchor;
  } cases[] = {
      // Below and above, aligned to either edge.
      {"below left", {100, 100, 200, 120}, {150, 100}, pdVertical, pahLeft, pavBottom, {100, 120}, {100, 120}},
      {"below right", {100, 100, 200, 120}, {150, 100}, pdVertical, pahRight, pavBottom, {50, 120}, {200, 120}},
      {"above left", {100, 300, 200, 320}, {150, 100}, pdVertical, pahLeft, pavTop, {100, 200}, {100, 300}},
      {"below centred", {100, 100, 201, 120}, {150, 100}, pdVertical, pahCenter, pavBottom, {75, 120}, {75, 120}},
      // Flips by room, in the opening direction only.
      {"below flips up", {100, 700, 200, 720}, {150, 150}, pdVertical, pahLeft, pavBottom, {100, 550}, {100, 720}},
      {"above flips down", {100, 50, 200, 70}, {150, 100}, pdVertical, pahLeft, pavTop, {100, 70}, {100, 50}},
      // Less room above: stays below and runs past the bottom; x clamped.
      {"no room anywhere", {950, 300, 990, 320}, {150, 600}, pdVertical, pahLeft, pavBottom, {850, 320}, {950, 320}},
      {"above without room", {100, 450, 200, 470}, {150, 600}, pdVertical, pahLeft, pavTop, {100, -150}, {100, 450}},
      // Centred on the owner, then clamped.
      {"centred clamped", {0, 100, 100, 120}, {150, 100}, pdVertical, pahCenter, pavBottom, {0, 120}, {-25, 120}},
      {"centred odd", {500, 100, 601, 120}, {150, 100}, pdVertical, pahCenter, pavBottom, {475, 120}, {475, 120}},
      {"centred vertically", {100, 10, 200, 30}, {150, 100}, pdVertical, pahLeft, pavCenter, {100, 0}, {100, -30}},
      // Beside the owner.
      {"right of", {100, 100, 200, 120}, {150, 100}, pdHorizontal, pahRight, pavTop, {200, 100}, {200, 100}},
      {"left of", {300, 100, 400, 120}, {150, 100}, pdHorizontal, pahLeft, pavBottom, {150, 20}, {300, 120}},
      {"right flips left", {900, 100, 950, 120}, {150, 100}, pdHorizontal, pahRight, pavTop, {750, 100}, {950, 100}},
      {"left flips right", {100, 100, 150, 120}, {150, 100}, pdHorizontal, pahLeft, pavTop, {150, 100}, {100, 100}},
      {"beside clamped vertically", {100, 10, 200, 30}, {150, 100}, pdHorizontal, pahRight, pavBottom, {200, 0}, {200, 30}},
      {"beside at the bottom", {100, 780, 200, 790}, {150, 100}, pdHorizontal, pahRight, pavTop, {200, 700}, {200, 780}},
      {"beside without room", {400, 100, 600, 120}, {500, 100}, pdHorizontal, pahRight, pavTop, {600, 100}, {600, 100}},
      {"beside centred", {100, 100, 200, 120}, {150, 100}, pdHorizontal, pahCenter, pavTop, {75, 100}, {75, 100}},
      // As large as the settings allow: its far edge lies past the screen, not wrapped round before it.
      {"wider than any screen", {100, 100, 200, 120}, {INT_MAX, 100}, pdVertical, pahLeft, pavBottom, {0, 120}, {100, 120}},
      {"taller than any screen", {100, 100, 200, 120}, {150, INT_MAX}, pdHorizontal, pahRight, pavTop, {200, 0}, {200, 100}},
  };
  for (const Case& c : cases) {
    std::vector<TPoint> anchors;
    // The callback stands in for the monitor lookup and keeps the point it was given, so the
    // choice of monitor can be checked apart from the position.
    const TPoint p = cxCalculatePopupPosition(c.owner, c.size, c.direction, c.horz, c.vert, [&](const TPoint& a) {
      anchors.push_back(a);
      return wa;
    });
    EXPECT_EQ(p, c.expected) << c.name;
    // One lookup per placement: a flip to the other side does not ask for a work area again. The
    // count also guards the index below.
    ASSERT_EQ(anchors.size(), 1u) << c.name;
    EXPECT_EQ(anchors[0], c.anchor) << c.name;
  }
}

TEST(cxPopupWindow, WorkAreaOfTheAnchorsMonitor) {
  // Two monitors side by side; the owner straddles the border and the popup
  // is aligned to its right edge, which lies on the second monitor.
  auto twoMonitors = [](const TPoint& a) { return a.X < 1000 ? TRect(0, 0, 1000, 800) : TRect(1000, 0, 2000, 800); };
  // The owner reaches 10 pixels into each monitor, so the aligned edge alone decides which work
  // area applies.
  const TRect owner(990, 100, 1010, 120);
  // The right edge at 1010 selects the second monitor. 1010 - 150 = 860 lies left of that work
  // area, so x is moved up to 1000.
  EXPECT_EQ(cxCalculatePopupPosition(owner, TSize(150, 100), pdVertical, pahRight, pavBottom, twoMonitors),
            TPoint(1000, 120));
  // The left edge at 990 selects the first monitor. 990 + 150 = 1140 passes its right side, so x
  // becomes 1000 - 150 = 850.
  EXPECT_EQ(cxCalculatePopupPosition(owner, TSize(150, 100), pdVertical, pahLeft, pavBottom, twoMonitors),
            TPoint(850, 120));
}

// ---------------------------------------------------------------------------
// Popup window
// ---------------------------------------------------------------------------

namespace {

// Records the WM_NCACTIVATE values a plain window receives.
std::vector<WPARAM> gNCActivate;

// Makes DrawFrame callable from the tests and counts the closings, while the real CloseUp still
// does the work.
class TPopupProbe : public TcxPopupWindow {
 public:
  using TcxPopupWindow::DrawFrame;
  int Closed = 0;
  // How many WM_NCACTIVATE the recording window had seen when the first
  // CloseUp ran.
  size_t NCActivateAtClose = 0;
  void CloseUp() override {
    // The count is taken before the inherited close, since hiding the popup can send the owner
    // further WM_NCACTIVATE messages. Later calls leave the first value alone.
    if (Closed++ == 0) NCActivateAtClose = gNCActivate.size();
    TcxPopupWindow::CloseUp();
  }
};

// Every message still goes to DefWindowProcW, so the window activates and draws its caption like
// an ordinary one while being recorded.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCACTIVATE) gNCActivate.push_back(w);
  return DefWindowProcW(h, msg, w, l);
}

HWND CreateRecordingWindow() {
  // The class stays registered for the life of the process, and registering the same name again
  // would fail, so it is done only for the first window.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"cxPopupTestOwner";
    RegisterClassW(&wc);
    registered = true;
  }
  // The window is created visible and may receive activation messages at once, so a test clears
  // gNCActivate just before the part it wants to watch. A failed creation returns null, which the
  // caller must check.
  return CreateWindowExW(0, L"cxPopupTestOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The parent is passed as the owner too, so the child is freed along with it and callers must not
// free the returned pointer.
TCustomControl* AddChild(TWinControl* parent, int x, int y, int w, int h) {
  auto* child = Make<TCustomControl>(parent);
  child->SetParent(parent);
  child->SetBounds(x, y, w, h);
  return child;
}

}  // namespace

TEST(cxPopupWindow, DefaultsAndIndents) {
  Owned<TcxPopupWindow> popup(Make<TcxPopupWindow>());
  EXPECT_EQ(popup->Owner(), nullptr);
  // Qualified because the popup has a BorderStyle of its own, checked further down, that hides the
  // form's and has a different type.
  EXPECT_EQ(popup->TCustomForm::BorderStyle(), bsNone);
  EXPECT_EQ(popup->FormStyle(), fsStayOnTop);
  EXPECT_EQ(popup->DefaultMonitor(), dmDesktop);
  EXPECT_TRUE(popup->GetAdjustable());
  EXPECT_EQ(popup->GetAlignHorz(), pahLeft);
  EXPECT_EQ(popup->GetAlignVert(), pavBottom);
  EXPECT_EQ(popup->GetDirection(), pdVertical);
  EXPECT_EQ(popup->BorderStyle(), pbsNone);
  EXPECT_EQ(popup->GetFrameColor(), clWindowText);
  EXPECT_FALSE(popup->Visible());
  ASSERT_NE(popup->cxCanvas(), nullptr);
  EXPECT_EQ(popup->cxCanvas()->Canvas(), popup->Canvas());

  const std::pair<TcxPopupBorderStyle, int> sizes[] = {{pbsNone, 0}, {pbsUltraFlat, 1}, {pbsFlat, 1}, {pbs3D, 2}};
  for (auto [style, size] : sizes) {
    popup->SetBorderStyle(style);
    EXPECT_EQ(popup->GetBorderSize(), size) << EnumName(style);
  }
  popup->SetBorderStyle(pbs3D);
  popup->SetBorderSpace(4);
  popup->SetBounds(0, 0, 100, 80);
  // The indent is border size plus border space, here 2 + 4 = 6, the same on all four sides. The
  // client area of a 100 by 80 popup therefore ends at 94 and 74.
  for (int side = 0; side < 4; ++side) EXPECT_EQ(popup->ContentIndent(side), 6);
  EXPECT_EQ(popup->ClientBounds(), TRect(6, 6, 94, 74));
}

// The windows' own properties are reachable by name, as run-time code and the
// designer reach them; writing one through its record changes the window.
TEST(cxPopupWindow, PropertiesAreReachableByName) {
  Owned<TcxPopupWindow> popup(Make<TcxPopupWindow>());
  Owned<TcxBaseHintWindow> hint(Make<TcxBaseHintWindow>(nullptr));
  // Booleans, enumerations, numbers and colours are all read and written as ordinals, so one Int64
  // table covers them. Each written value differs from the default, or a write that did nothing
  // would pass.
  struct Case {
    TObject* Object;
    const Char* Name;
    Int64 Default;
    Int64 Written;
  };
  const Case cases[] = {
      {popup.get(), L"Adjustable", 1, 0},
      {popup.get(), L"AlignHorz", pahLeft, pahRight},
      {popup.get(), L"AlignVert", pavBottom, pavTop},
      {popup.get(), L"BorderSpace", 0, 4},
      {popup.get(), L"Direction", pdVertical, pdHorizontal},
      {popup.get(), L"FrameColor", clWindowText, clRed},
      {hint.get(), L"AnimationStyle", cxhaAuto, cxhaFadeIn},
      {hint.get(), L"AnimationDelay", 100, 250},
      {hint.get(), L"BorderStyle", bsNone, bsSingle},
      {hint.get(), L"NeedEraseBackground", 0, 1},
      {hint.get(), L"StandardHint", 0, 1},
  };
  for (const Case& c : cases) {
    const TPropInfo* info = c.Object->ClassType()->FindDeclaredProperty(c.Name);
    ASSERT_NE(info, nullptr) << String(c.Name);
    EXPECT_EQ(info->GetOrd(c.Object), c.Default) << String(c.Name);
    info->SetOrd(c.Object, c.Written);
    EXPECT_EQ(info->GetOrd(c.Object), c.Written) << String(c.Name);
  }
  // The ordinary getters confirm that the writes reached the objects themselves, beyond what the
  // property records report about their own values.
  EXPECT_EQ(popup->GetAlignHorz(), pahRight);
  EXPECT_EQ(popup->GetBorderSpace(), 4);
  EXPECT_EQ(hint->GetAnimationDelay(), 250);
  EXPECT_TRUE(hint->GetStandardHint());
  // The form's own border keeps its name.
  TClass borderStyleClass = popup->ClassType()->DeclaringClass(L"BorderStyle");
  ASSERT_NE(borderStyleClass, nullptr);
  // The name must resolve to a class that the popup's parent is or descends from, which means that
  // the popup class does not redeclare BorderStyle as a property.
  EXPECT_TRUE(TcxPopupWindow::StaticClass()->Parent->InheritsFrom(borderStyleClass));
}

TEST(cxPopupWindow, SizesAroundItsChildrenOnce) {
  Owned<TcxPopupWindow> popup(Make<TcxPopupWindow>());
  // Together the children span 80 by 60: the first gives the width, the second ends at 50 + 10 =
  // 60. An indent of 6 on each side makes the popup 92 by 72, and both children shift by 6 without
  // changing their distance.
  TCustomControl* a = AddChild(popup.get(), 0, 0, 80, 40);
  TCustomControl* b = AddChild(popup.get(), 20, 50, 30, 10);
  popup->SetBorderStyle(pbs3D);
  popup->SetBorderSpace(4);
  for (int pass = 0; pass < 2; ++pass) {   // a second sizing (each Popup sizes) moves nothing
    popup->CalculateSize();
    EXPECT_EQ(a->BoundsRect(), TRect(6, 6, 86, 46)) << pass;
    EXPECT_EQ(b->BoundsRect(), TRect(26, 56, 56, 66)) << pass;
    EXPECT_EQ(popup->Width(), 6 + 80 + 6) << pass;
    EXPECT_EQ(popup->Height(), 6 + 60 + 6) << pass;
  }
  // A new frame takes the children back first; the next sizing applies it.
  popup->SetBorderStyle(pbsUltraFlat);
  EXPECT_EQ(a->BoundsRect(), TRect(0, 0, 80, 40));
  popup->CalculateSize();
  // The indent is now 1 + 4 = 5, counted from the original positions. Had the old 6 not been taken
  // back first, the child would stand at 11.
  EXPECT_EQ(a->BoundsRect(), TRect(5, 5, 85, 45));
  EXPECT_EQ(popup->Width(), 5 + 80 + 5);
  popup->SetBorderSpace(0);
  popup->CalculateSize();
  EXPECT_EQ(a->BoundsRect(), TRect(1, 1, 81, 41));
  EXPECT_EQ(popup->Height(), 1 + 60 + 1);

  // Not adjustable: nothing moves. Without children the size stays.
  popup->SetAdjustable(false);
  // The new space still gives the children their original places back, but the sizing that follows
  // does not apply the indent of 11.
  popup->SetBorderSpace(10);
  popup->CalculateSize();
  EXPECT_EQ(a->BoundsRect(), TRect(0, 0, 80, 40));
  Owned<TcxPopupWindow> empty(Make<TcxPopupWindow>());
  empty->SetBounds(0, 0, 33, 44);
  empty->SetBorderStyle(pbs3D);
  empty->CalculateSize();
  EXPECT_EQ(empty->Width(), 33);
  EXPECT_EQ(empty->Height(), 44);
}

// Taking the children back for a new frame moves them, which runs their
// OnResize: one that frees the popup ends the change there.
TEST(cxPopupWindow, AChildThatFreesThePopupAsANewFrameMovesItEndsThere) {
  // Calls arriving after the popup is gone return before they are counted, so Calls shows whether
  // the free took place and not how often the handler ran.
  struct TFreer : TObject {
    TObject* Popup = nullptr;
    int Calls = 0;
    void Resize(TObject*) {
      if (!Popup) return;
      ++Calls;
      TObject::Free(std::exchange(Popup, nullptr));
    }
  };
  for (bool style : {false, true}) {
    SCOPED_TRACE(style ? "border style" : "border space");
    THeapGuard guard;
    const long faults = FaultsRaised();
    // A plain pointer, because the child's handler frees the popup, and its children with it,
    // inside the setter called below.
    auto* popup = Make<TcxPopupWindow>();
    // A control without a window of its own hears of every move.
    auto* a = Make<TGraphicControl>(popup);
    a->SetParent(popup);
    a->SetBounds(0, 0, 80, 40);
    AddChild(popup, 20, 50, 30, 10);
    popup->SetBorderStyle(pbs3D);
    // Sizes once before the handler is bound, which moves the children in by 2. Without that shift
    // the new frame would have nothing to take back and no child would be resized or moved.
    popup->CalculateSize();
    TFreer freer;
    a->OnResize = TNotifyEvent::Bind<&TFreer::Resize>(&freer);
    freer.Popup = popup;
    // Either setter changes the indent: the style from 2 to 1, the space from 2 to 6.
    if (style)
      popup->SetBorderStyle(pbsFlat);
    else
      popup->SetBorderSpace(4);
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  }
}

TEST(cxPopupWindow, DrawsItsFrame) {
  Owned<TPopupProbe> popup(Make<TPopupProbe>());
  popup->SetBounds(0, 0, 20, 16);
  Owned<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(20, 16);
  // Kept so that it can be put back at the end. The bitmap is declared after the popup and so is
  // destroyed first, which would leave the popup's canvas wrapper pointing at a freed canvas.
  TCanvas* formCanvas = popup->cxCanvas()->Canvas();
  popup->cxCanvas()->SetCanvas(bitmap->Canvas());
  const COLORREF background = RGB(255, 0, 255);
  // Repaints the marker colour before each style, so that no pixel of the previous frame can
  // satisfy a check. The handle is fetched again on every call and returned for the reads that
  // follow.
  auto draw = [&](TcxPopupBorderStyle style) {
    HDC dc = bitmap->Canvas()->Handle();
    RECT r{0, 0, 20, 16};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    popup->SetBorderStyle(style);
    popup->DrawFrame();
    return dc;
  };
  auto rgb = [](TColor c) { return ColorToGDI(c); };

  HDC dc = draw(pbsNone);
  EXPECT_EQ(GetPixel(dc, 0, 0), background);

  popup->SetFrameColor(RGB(10, 20, 30));
  dc = draw(pbsUltraFlat);
  // All four corners and two points along the edges; in a 20 by 16 popup the last column is 19 and
  // the last row 15. The pixel at (1, 1) must keep the marker, which shows that the frame is one
  // pixel thick.
  for (POINT p : {POINT{0, 0}, POINT{19, 0}, POINT{0, 15}, POINT{19, 15}, POINT{10, 0}, POINT{19, 8}})
    EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(10, 20, 30)) << p.x << "," << p.y;
  EXPECT_EQ(GetPixel(dc, 1, 1), background);

  dc = draw(pbsFlat);   // a raised inner edge
  EXPECT_EQ(GetPixel(dc, 0, 5), rgb(clBtnHighlight));
  EXPECT_EQ(GetPixel(dc, 19, 5), rgb(clBtnShadow));
  EXPECT_EQ(GetPixel(dc, 5, 15), rgb(clBtnShadow));
  EXPECT_EQ(GetPixel(dc, 1, 1), background);

  dc = draw(pbs3D);     // a raised outer edge, then a raised inner edge
  // Two rings are checked, columns 0 and 19 for the outer edge and 1 and 18 for the inner one. (2,
  // 2) is the first pixel inside both.
  EXPECT_EQ(GetPixel(dc, 0, 5), rgb(cl3DLight));
  EXPECT_EQ(GetPixel(dc, 19, 5), rgb(cl3DDkShadow));
  EXPECT_EQ(GetPixel(dc, 1, 5), rgb(clBtnHighlight));
  EXPECT_EQ(GetPixel(dc, 18, 5), rgb(clBtnShadow));
  EXPECT_EQ(GetPixel(dc, 5, 14), rgb(clBtnShadow));
  EXPECT_EQ(GetPixel(dc, 2, 2), background);
  popup->cxCanvas()->SetCanvas(formCanvas);
}

TEST(cxPopupWindow, PopupOpensNextToItsOwner) {
  EnsureControlsRoutinesModule();
  Owned<TForm> ownerForm(Make<TForm>(nullptr, 0));
  ownerForm->SetBounds(100, 100, 300, 200);
  // A size set only on the owner, so finding 14 on the popup later shows that it took over the
  // owner's font.
  ownerForm->Font()->SetSize(14);
  ownerForm->Show();
  Owned<TcxPopupWindow> popup(Make<TcxPopupWindow>());
  TCustomControl* child = AddChild(popup.get(), 0, 0, 80, 40);
  popup->SetBorderStyle(pbsFlat);
  popup->SetOwnerParent(ownerForm.get());
  // Relative to the client area of the owner parent. The check below adds the client origin on the
  // screen to each side.
  popup->SetOwnerBounds(TRect(10, 20, 110, 40));

  const TRect ownerScreen = popup->OwnerScreenBounds();
  const TPoint origin = ownerForm->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(ownerScreen, TRect(origin.X + 10, origin.Y + 20, origin.X + 110, origin.Y + 40));

  // Opens twice to show that closing and reopening neither moves the child again nor lets the
  // popup grow.
  for (int pass = 0; pass < 2; ++pass) {
    popup->Popup();
    PumpQueuedMessages();
    HWND h = popup->WindowHandle();
    ASSERT_TRUE(IsWindowVisible(h)) << pass;
    // With the default alignment the popup hangs from the owner's bottom-left corner. Its size is
    // the child plus one pixel of flat border on each side: 80 + 2 = 82 and 40 + 2 = 42.
    EXPECT_EQ(WindowRect(h), TRect(ownerScreen.Left, ownerScreen.Bottom, ownerScreen.Left + 82, ownerScreen.Bottom + 42))
        << pass;
    EXPECT_EQ(child->BoundsRect(), TRect(1, 1, 81, 41)) << pass;
    EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongW(h, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    EXPECT_EQ(popup->Font()->Size(), 14);
    popup->CloseUp();
    EXPECT_FALSE(IsWindowVisible(h));
  }

  // The owner going away leaves a popup that opens at the bounds as given.
  ownerForm.reset();
  EXPECT_EQ(popup->GetOwnerParent(), nullptr);
  EXPECT_EQ(popup->OwnerScreenBounds(), TRect(10, 20, 110, 40));
}

TEST(cxPopupWindow, ApplicationDeactivationClosesIt) {
  EnsureControlsRoutinesModule();
  gNCActivate.clear();
  // A bare Win32 window and not a form, so that the messages sent to the previously active window
  // can be recorded.
  HWND owner = CreateRecordingWindow();
  ASSERT_NE(owner, nullptr);
  SetForegroundWindow(owner);
  SetActiveWindow(owner);
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == owner; }));

  Owned<TPopupProbe> popup(Make<TPopupProbe>());
  // No owner parent is set in this test, so these bounds count as screen coordinates.
  popup->SetOwnerBounds(TRect(60, 60, 160, 80));
  popup->SetBounds(0, 0, 100, 60);
  // Drops what the window received while it was created and activated, leaving only the messages
  // caused by opening the popup.
  gNCActivate.clear();
  popup->Popup();
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == popup->WindowHandle(); }));
  EXPECT_EQ(popup->PrevActiveWindow(), owner);
  // The owner lost the activation but its caption was told to stay active.
  ASSERT_FALSE(gNCActivate.empty());
  EXPECT_EQ(gNCActivate.back(), WPARAM(TRUE));

  // Before it closes, the owner's caption is told to look inactive (here the
  // owner then gets the activation back, as the application stays active).
  gNCActivate.clear();
  // Sent directly to imitate the switch to another application, without needing a second process
  // to take the foreground.
  SendMessageW(popup->WindowHandle(), WM_ACTIVATEAPP, FALSE, 0);
  ASSERT_GE(popup->Closed, 1);
  // The value is unsigned, so this has to hold before 1 is subtracted for the index below.
  ASSERT_GE(popup->NCActivateAtClose, 1u);
  // Looks at the last message before the first CloseUp and not at the end of the list, where the
  // owner's renewed activation may have added a TRUE.
  EXPECT_EQ(gNCActivate[popup->NCActivateAtClose - 1], WPARAM(FALSE));
  EXPECT_FALSE(IsWindowVisible(popup->WindowHandle()));
  EXPECT_FALSE(popup->Visible());

  // The application becoming active again leaves it closed.
  const int closed = popup->Closed;
  SendMessageW(popup->WindowHandle(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(popup->Closed, closed);
  DestroyWindow(owner);
}

TEST(cxPopupWindow, ClosesWhenAnotherFormIsActivated) {
  EnsureControlsRoutinesModule();
  ActiveForm first;
  Owned<TPopupProbe> popup(Make<TPopupProbe>());
  popup->SetOwnerBounds(TRect(60, 60, 160, 80));
  popup->SetBounds(0, 0, 100, 60);
  popup->Popup();
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == popup->WindowHandle(); }));

  ActiveForm second;
  // The second form pumps messages in its constructor, so the popup may already be closed by now;
  // the wait then ends at once.
  ASSERT_TRUE(PumpMessagesUntil([&] { return popup->Closed > 0; }));
  EXPECT_FALSE(IsWindowVisible(popup->WindowHandle()));
  // Needed beside the visibility check, since IsWindowVisible also gives FALSE for a null handle.
  EXPECT_NE(popup->WindowHandle(), nullptr);   // closed, not freed
}

// Taking the activation runs the popup's OnActivate and its focused child's
// OnEnter, either of which may free the popup: its activation handling then
// stops, writing nothing into it.
TEST(cxPopupWindow, AnActivationHandlerThatFreesThePopupEndsThere) {
  EnsureControlsRoutinesModule();
  // Its method is named Free as well and hides the inherited one, hence the qualified call inside.
  // Clearing Victim first makes any later event harmless to an object already freed.
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    void Free(TObject*) {
      if (TObject* victim = std::exchange(Victim, nullptr)) TObject::Free(victim);
    }
  };
  for (bool byChild : {false, true}) {
    SCOPED_TRACE(byChild ? "a child's OnEnter" : "OnActivate");
    ActiveForm owner;
    auto* popup = Make<TcxPopupWindow>();
    // Tells whether the popup still exists without reading from it, which the plain pointer could
    // not do once the handler has run.
    TObjectWatch alive(popup);
    TCustomControl* child = AddChild(popup, 0, 0, 80, 40);
    // Lets the child take the focus when the popup is activated, which is what raises its OnEnter.
    child->SetTabStop(true);
    popup->SetOwnerParent(owner.form.get());
    popup->SetOwnerBounds(TRect(10, 20, 110, 40));
    TFreer freer;
    freer.Victim = popup;
    if (byChild)
      child->OnEnter = TNotifyEvent::Bind<&TFreer::Free>(&freer);
    else
      popup->OnActivate = TNotifyEvent::Bind<&TFreer::Free>(&freer);
    {
      TFreedMemoryKept kept;
      popup->Popup();
      EXPECT_TRUE(PumpMessagesUntil([&] { return !alive; }));
    }
    // If the handler never ran, the popup is freed here so that it does not outlive the pass;
    // Victim is then still set and the check at the end of the loop fails.
    if (alive) TObject::Free(popup);
    // Handles what is still queued while the freer and the owner form exist, so nothing left over
    // from this pass reaches the next.
    PumpQueuedMessages();
    EXPECT_EQ(freer.Victim, nullptr);
  }
}
