// Base-control module routines: the pure key, shift and caption helpers,
// monitor work areas against the system, window ancestry and enabled state
// on real windows, the drag-start loop fed with posted messages, component
// paths, designer notification and the popup-menu routines.
#include "platform/WinApi.h"
#include "foundation/cxControlsRoutines.h"

#include "foundation/cxControls.h"
#include "foundation/cxControlsTimer.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include "tests/foundation/cxControlsTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Plain Win32 windows, destroyed with the object.
const wchar_t* TestWindowClass() {
  // The class name is registered on the first call and the flag lives as long as the process, so
  // later calls only return the name. Registering the same name a second time for one module would
  // fail.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    // The default window procedure gives these windows no behaviour of their own, so what the
    // tests see comes from the window styles and the routines under test.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"cxRoutinesTestWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    registered = true;
  }
  return L"cxRoutinesTestWindow";
}

// Owns one window handle. With WS_CHILD the parent argument is the parent, with WS_POPUP the
// system takes it as the owner. Declare parents before children: locals are destroyed in reverse
// order, so the children then go first.
struct Wnd {
  HWND h = nullptr;
  Wnd(DWORD style, HWND parent, int x, int y, int w, int h_, DWORD exStyle = 0) {
    h = CreateWindowExW(exStyle, TestWindowClass(), L"", style, x, y, w, h_, parent, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
  }
  ~Wnd() {
    // Destroying a window also destroys its children and the windows it owns, so the handle may
    // already be dead here even though it was created successfully.
    if (h && IsWindow(h)) DestroyWindow(h);
  }
  // A copy would hold the same handle and destroy it a second time.
  Wnd(const Wnd&) = delete;
  Wnd& operator=(const Wnd&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Pure helpers
// ---------------------------------------------------------------------------

TEST(cxControlsRoutines, StripAccelAmpersands) {
  // A pair of ampersands gives one, a single one is dropped, and the flag matters only for a
  // single one at the very end. In "a&&&b" the first two give one ampersand and the third is
  // dropped. "&&" with the flag stays "&" because the pair is used up before the end is looked at.
  struct Case {
    const wchar_t* text;
    bool underscore;
    const wchar_t* expected;
  } cases[] = {
      {L"&File", false, L"File"},         {L"Save &As", true, L"Save As"},
      {L"Fish && Chips", false, L"Fish & Chips"},
      {L"a&&&b", false, L"a&b"},          {L"Tail&", false, L"Tail"},
      {L"Tail&", true, L"Tail_"},         {L"&", true, L"_"},
      {L"&&", true, L"&"},                {L"", true, L""},
      {L"文件(&F)", false, L"文件(F)"},
  };
  for (const Case& c : cases) {
    // The old content shows that the result is replaced and not appended to, also for the empty
    // text.
    String result = L"stale";
    cxStripAccelAmpersands(c.text, c.underscore, result);
    EXPECT_EQ(result, c.expected) << c.text << " underscore " << c.underscore;
    // The overload that returns the string has to agree with the one that fills a parameter.
    EXPECT_EQ(cxStripAccelAmpersands(c.text, c.underscore), c.expected);
  }
}

TEST(cxControlsRoutines, NonTypingKeys) {
  // Named keys are mixed with bare codes. Numpad 0 counts as non-typing here although it can
  // produce a digit.
  const Word nonTyping[] = {3,   VK_BACK, VK_TAB, 12, VK_RETURN, VK_SHIFT, VK_CAPITAL, VK_ESCAPE, VK_PRIOR,
                            VK_DOWN, VK_DELETE, VK_HELP, VK_LWIN, VK_APPS, VK_NUMPAD0, VK_F1, VK_F24,
                            VK_NUMLOCK, VK_SCROLL, VK_LSHIFT, VK_RMENU, VK_PROCESSKEY, VK_ATTN, VK_OEM_CLEAR};
  for (Word key : nonTyping) EXPECT_TRUE(cxIsNonTypingKey(key)) << key;
  // Space, digits and letters count as typing, and so do codes that fall between the non-typing
  // ranges. 256 and 0xFFFF lie beyond one byte and must not be cut down to a code that is in the
  // list.
  const Word typing[] = {0, 1, 2, 4, 10, 11, 14, 15, 21, 26, 28, VK_SPACE, 48, 'A', 'Z', 90, 146, 159,
                         166, 186, 228, 230, 245, 255, 256, 0xFFFF};
  for (Word key : typing) EXPECT_FALSE(cxIsNonTypingKey(key)) << key;
}

TEST(cxControlsRoutines, NumericEditAndControlChars) {
  // The separator is read from the current settings, so the cases hold whatever decimal separator
  // the machine uses.
  const Char sep = FormatSettings().DecimalSeparator;
  // Kind 0 takes digits and signs but no separator, kind 1 takes the separator too, and kind 2
  // takes the separator and the letter e in either case. Kind 3 does not inherit the exponent from
  // kind 2.
  struct Case {
    Char c;
    Byte kind;
    bool expected;
  } cases[] = {
      {L'5', 0, true},  {L'-', 0, true},  {L'+', 0, true},  {sep, 0, false},  {sep, 1, true},
      {sep, 2, true},   {L'e', 1, false}, {L'e', 2, true},  {L'E', 2, true},  {L'x', 2, false},
      {L' ', 1, false}, {L'e', 3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(cxIsNumericEditChar(c.c, c.kind), c.expected) << int(c.c) << "/" << int(c.kind);
  EXPECT_TRUE(cxIsNotControlChar(L'a'));
  EXPECT_TRUE(cxIsNotControlChar(L'中'));
  // Both ends of the control range are covered: a tab below the space and the delete character at
  // 0x7F.
  EXPECT_FALSE(cxIsNotControlChar(L'\t'));
  EXPECT_FALSE(cxIsNotControlChar(L'\x7F'));
}

TEST(cxControlsRoutines, ShiftStateHelpers) {
  // 5 is MK_LBUTTON (1) plus MK_SHIFT (4).
  EXPECT_EQ(cxShiftToMouseKeyFlags({ssShift, ssLeft}), WPARAM(5));
  // Alt and double click have no MK_ flag, so they add nothing to the result. The next check has
  // only those two and gets 0.
  EXPECT_EQ(cxShiftToMouseKeyFlags({ssCtrl, ssRight, ssMiddle, ssAlt, ssDouble}),
            WPARAM(MK_CONTROL | MK_RBUTTON | MK_MBUTTON));
  EXPECT_EQ(cxShiftToMouseKeyFlags({ssAlt, ssDouble}), WPARAM(0));

  EXPECT_TRUE(cxIsShiftStateEmpty({}));
  EXPECT_TRUE(cxIsShiftStateEmpty({ssTouch, ssPen}));   // not among the tested flags
  EXPECT_FALSE(cxIsShiftStateEmpty({ssDouble}));

  // The optional second argument lets ssDouble accompany the left button. It relaxes nothing else:
  // Shift, a second button or an empty set still fail.
  EXPECT_TRUE(cxIsLeftButtonOnly({ssLeft}));
  EXPECT_FALSE(cxIsLeftButtonOnly({ssLeft, ssDouble}));
  EXPECT_TRUE(cxIsLeftButtonOnly({ssLeft, ssDouble}, true));
  EXPECT_FALSE(cxIsLeftButtonOnly({ssLeft, ssShift}, true));
  EXPECT_FALSE(cxIsLeftButtonOnly({ssLeft, ssRight}, true));
  EXPECT_FALSE(cxIsLeftButtonOnly({}, true));
}

TEST(cxControlsRoutines, DragDetectAreaIsSymmetric) {
  // The threshold itself is already outside. With a threshold of 5, an offset of 4 on both axes is
  // inside and an offset of 5 on a single axis is not, in either direction.
  const int t = Mouse->DragThreshold();
  const TPoint p(100, 100);
  EXPECT_TRUE(cxIsInDragDetectArea(p, 100, 100));
  EXPECT_TRUE(cxIsInDragDetectArea(p, 100 + t - 1, 100 - t + 1));
  EXPECT_FALSE(cxIsInDragDetectArea(p, 100 + t, 100));
  EXPECT_FALSE(cxIsInDragDetectArea(p, 100 - t, 100));
  EXPECT_FALSE(cxIsInDragDetectArea(p, 100, 100 - t));
  // Points at opposite ends of the coordinate range are far apart.
  EXPECT_FALSE(cxIsInDragDetectArea(TPoint(-1, -1), INT_MAX, -1));
  EXPECT_FALSE(cxIsInDragDetectArea(TPoint(1, 1), 1, INT_MIN));
  // In 32-bit arithmetic INT_MAX minus INT_MIN wraps to -1, which would pass for a move of one
  // pixel. The distance has to be taken without that wrap.
  EXPECT_FALSE(cxIsInDragDetectArea(TPoint(INT_MIN, 0), INT_MAX, 0));
}

TEST(cxControlsRoutines, TranslateVirtualKey) {
  // A key that produces a character gives that character, while function and arrow keys give 0.
  EXPECT_EQ(cxTranslateVirtualKeyToChar(VK_SPACE), L' ');
  EXPECT_EQ(cxTranslateVirtualKeyToChar(VK_F1), Char(0));
  EXPECT_EQ(cxTranslateVirtualKeyToChar(VK_LEFT), Char(0));
  EXPECT_EQ(cxPassKeyThrough(VK_RETURN), VK_RETURN);
}

// ---------------------------------------------------------------------------
// Monitors
// ---------------------------------------------------------------------------

TEST(cxControlsRoutines, WorkAreaMatchesTheMonitorInfo) {
  EnsureControlsRoutinesModule();
  // The far points lie outside any usual desktop, so the nearest monitor has to be picked for
  // them, as MONITOR_DEFAULTTONEAREST does for the expected value.
  const POINT points[] = {{10, 10}, {-5000, -5000}, {100000, 300}, {640, 100000}};
  for (POINT pt : points) {
    MONITORINFO info{};
    // GetMonitorInfoW needs the structure size filled in before the call, or it fails.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info));
    // Values that no work area would have, so an output that was never written shows up as a
    // mismatch.
    TRect area(1, 2, 3, 4);
    cxWorkAreaFromPoint(TPoint(pt.x, pt.y), area);
    EXPECT_EQ(area, TRect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom))
        << pt.x << "," << pt.y;
  }
  // Without a monitor: the primary work area.
  RECT primary{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
  TRect area(1, 2, 3, 4);
  cxMonitorWorkArea(nullptr, area);
  EXPECT_EQ(area, TRect(primary.left, primary.top, primary.right, primary.bottom));
  // If the system call had failed, the zeroed rectangle would equal an empty result and the
  // comparison above would pass, so the width is checked on its own.
  EXPECT_GT(area.Width(), 0);
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

TEST(cxControlsRoutines, WindowAncestryAndEnabledState) {
  // The tree is top, child, grandChild, and beside it a popup that top owns. The top window is
  // never shown: ancestry and enabled state do not depend on visibility.
  Wnd top(WS_OVERLAPPEDWINDOW, nullptr, 50, 50, 300, 200);
  Wnd child(WS_CHILD | WS_VISIBLE, top.h, 10, 10, 200, 150);
  Wnd grandChild(WS_CHILD | WS_VISIBLE, child.h, 5, 5, 50, 50);
  Wnd owned(WS_POPUP, top.h, 0, 0, 20, 20);
  // Several checks below expect false for a null handle, so a failed creation could otherwise pass
  // for a correct answer.
  ASSERT_TRUE(top.h && child.h && grandChild.h && owned.h);

  EXPECT_TRUE(cxHasChildWindowStyle(child.h));
  EXPECT_FALSE(cxHasChildWindowStyle(top.h));

  // A window counts as its own child here, and the relation reaches over more than one level but
  // only downwards.
  EXPECT_TRUE(cxIsSameOrChildWindow(top.h, top.h));
  EXPECT_TRUE(cxIsSameOrChildWindow(top.h, grandChild.h));
  EXPECT_FALSE(cxIsSameOrChildWindow(grandChild.h, top.h));
  EXPECT_FALSE(cxIsSameOrChildWindow(top.h, owned.h));   // owned, not a child
  EXPECT_FALSE(cxIsSameOrChildWindow(nullptr, nullptr));

  // This walk climbs with GetParent, which returns the parent of a child window and the owner of a
  // popup. That is why the owned popup has top as an ancestor here although it is not top's child.
  EXPECT_TRUE(cxHasAncestorWindow(top.h, grandChild.h));
  EXPECT_TRUE(cxHasAncestorWindow(top.h, owned.h));      // GetParent gives the owner
  EXPECT_FALSE(cxHasAncestorWindow(child.h, top.h));
  EXPECT_FALSE(cxHasAncestorWindow(nullptr, grandChild.h));

  EXPECT_TRUE(cxIsWindowEnabledDeep(grandChild.h));
  EnableWindow(child.h, FALSE);
  // The system looks only at the window's own disabled style, so the grandchild still reports
  // enabled while its parent is disabled. The deep test climbs from grandChild to child and finds
  // the disabled one.
  EXPECT_TRUE(IsWindowEnabled(grandChild.h));
  EXPECT_FALSE(cxIsWindowEnabledDeep(grandChild.h));
  EnableWindow(child.h, TRUE);
  // The walk stops at the first window without WS_CHILD: a disabled owner
  // does not disable its popup.
  EnableWindow(top.h, FALSE);
  // The window at which the walk stops is tested as well: from grandChild it passes child and ends
  // at the disabled top. From the owned popup it ends at the popup itself and never reaches top.
  EXPECT_FALSE(cxIsWindowEnabledDeep(grandChild.h));
  EXPECT_TRUE(cxIsWindowEnabledDeep(owned.h));
  EnableWindow(top.h, TRUE);
  EXPECT_FALSE(cxIsWindowEnabledDeep(nullptr));
}

TEST(cxControlsRoutines, RectsAndMapping) {
  // A popup without border or caption has its client origin at its window origin, so screen
  // positions are plain sums. The child at (10, 20) in a window at (40, 30) starts at (50, 50)
  // and, being 100 by 50, ends at (150, 100).
  Wnd top(WS_POPUP, nullptr, 40, 30, 300, 200);
  Wnd child(WS_CHILD, top.h, 10, 20, 100, 50);
  TRect r;
  EXPECT_TRUE(cxReadClientRect(child.h, r));
  EXPECT_EQ(r, TRect(0, 0, 100, 50));
  EXPECT_TRUE(cxReadWindowRect(child.h, r));
  EXPECT_EQ(r, TRect(50, 50, 150, 100));

  r = TRect(1, 2, 3, 4);
  // The number is no window handle. A failed read must leave an empty rectangle and not the values
  // passed in.
  EXPECT_FALSE(cxReadWindowRect(reinterpret_cast<HWND>(0x7654), r));
  EXPECT_EQ(r, TRect());
  r = TRect(1, 2, 3, 4);
  EXPECT_FALSE(cxReadClientRect(nullptr, r));
  EXPECT_EQ(r, TRect());

  TRect mapped(0, 0, 10, 10);
  // A null window stands for the screen. The child's client origin is (50, 50) on the screen, and
  // mapping the result back into top subtracts (40, 30), which gives (10, 20).
  cxMapRectBetweenWindows(child.h, nullptr, mapped);
  EXPECT_EQ(mapped, TRect(50, 50, 60, 60));
  cxMapRectBetweenWindows(nullptr, top.h, mapped);
  EXPECT_EQ(mapped, TRect(10, 20, 20, 30));
  TPoint p(-3, 4);
  // The child sits at (10, 20) inside top, so (-3, 4) becomes (-3 - 10, 4 - 20). Negative results
  // are kept as they are.
  cxMapPointBetweenWindows(top.h, child.h, p);
  EXPECT_EQ(p, TPoint(-13, -16));

  auto* control = Make<TCustomControl>(nullptr);
  // Declared after top, so the control is freed while its parent window still exists.
  Owned<TCustomControl> owner(control);
  r = TRect(1, 2, 3, 4);
  EXPECT_FALSE(cxGetControlWindowRect(control, r));   // no window
  EXPECT_EQ(r, TRect());
  // The parent window has to be set before the handle is asked for, since a child window cannot be
  // created without one. The expected corner is then 40 + 5 and 30 + 6.
  control->SetParentWindow(top.h);
  control->SetBounds(5, 6, 30, 40);
  control->HandleNeeded();
  EXPECT_TRUE(cxGetControlWindowRect(control, r));
  EXPECT_EQ(r, TRect(45, 36, 75, 76));
  EXPECT_FALSE(cxGetControlWindowRect(nullptr, r));
}

TEST(cxControlsRoutines, FindWindowAtScreenPointReachesDisabledChildren) {
  // Topmost, so that other windows on the desktop do not cover the points. On the screen the child
  // covers (220, 170) to (340, 270), the disabled grandchild (230, 180) to (270, 220) and the
  // hidden window (280, 180) to (320, 220).
  Wnd top(WS_POPUP | WS_VISIBLE, nullptr, 200, 150, 200, 150, WS_EX_TOPMOST);
  Wnd child(WS_CHILD | WS_VISIBLE, top.h, 20, 20, 120, 100);
  Wnd grandChild(WS_CHILD | WS_VISIBLE | WS_DISABLED, child.h, 10, 10, 40, 40);
  Wnd hidden(WS_CHILD, child.h, 60, 10, 40, 40);
  // Lets the windows finish showing before the screen is searched.
  PumpQueuedMessages();
  // The system's own WindowFromPoint passes over disabled windows, so reaching the grandchild
  // takes a further search among the children.
  EXPECT_EQ(cxFindWindowAtScreenPoint(TPoint(235, 185)), grandChild.h);
  EXPECT_EQ(cxFindWindowAtScreenPoint(TPoint(285, 185)), child.h);   // the hidden one is skipped
  EXPECT_EQ(cxFindWindowAtScreenPoint(TPoint(205, 155)), top.h);
}

TEST(cxControlsRoutines, HandleObtainable) {
  EXPECT_FALSE(cxIsHandleObtainable(nullptr));
  Owned<TCustomControl> lonely(Make<TCustomControl>(nullptr));
  EXPECT_FALSE(cxIsHandleObtainable(lonely.get()));

  // Having a parent control is not enough: the chain of parents must end at something that can
  // carry a window, and here its top has none.
  auto* child = Make<TCustomControl>(lonely.get());
  child->SetParent(lonely.get());
  EXPECT_FALSE(cxIsHandleObtainable(child));

  Wnd host(WS_POPUP, nullptr, 0, 0, 100, 100);
  // Giving the topmost control a parent window makes the whole chain obtainable, so the child's
  // answer changes without touching the child.
  lonely->SetParentWindow(host.h);
  EXPECT_TRUE(cxIsHandleObtainable(lonely.get()));
  EXPECT_TRUE(cxIsHandleObtainable(child));
  // The host window is destroyed before the control at the end of the test, so the control lets go
  // of it first.
  lonely->SetParentWindow(nullptr);

  // A form is a top-level window and needs no parent for its handle.
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  EXPECT_TRUE(cxIsHandleObtainable(form.get()));
  auto* onForm = Make<TCustomControl>(form.get());
  onForm->SetParent(form.get());
  EXPECT_TRUE(cxIsHandleObtainable(onForm));
  EXPECT_FALSE(onForm->HandleAllocated());   // the test created nothing
}

namespace {

// Counts the CM_INVALIDATE messages it gets.
class TInvalidateCounter : public TCustomControl {
  DECLARE_CLASS(TInvalidateCounter, TCustomControl)
  explicit TInvalidateCounter(TComponent* AOwner) : TCustomControl(AOwner) {}
  int Count = 0;
  // The parameter of the latest message, which tells the test what the sender passed along.
  WPARAM LastWParam = 0;
  // Freed, or its window destroyed, by the next CM_INVALIDATE.
  TWinControl* FreeOnInvalidate = nullptr;
  // Clears the window but leaves the object alive, which is a different state for the caller to
  // survive than a freed control.
  TWinControl* DestroyWindowOnInvalidate = nullptr;
  // Counts first, then removes the chosen victim while the sender is still inside its call. That
  // puts the sender in the position of returning to a control, or a window, that is gone.
  void CMInvalidate(TMessage& Message) {
    ++Count;
    LastWParam = Message.WParam;
    // The pointer is cleared before the free, so a further CM_INVALIDATE sent during the
    // destruction cannot free the victim twice.
    if (TWinControl* victim = std::exchange(FreeOnInvalidate, nullptr)) TObject::Free(victim);
    if (TWinControl* victim = std::exchange(DestroyWindowOnInvalidate, nullptr)) victim->DestroyHandle();
    // Goes on to the inherited handling, so the real invalidation still happens. The victims in
    // these tests are children of this control, never the control itself.
    DispatchInherited(TInvalidateCounter::StaticClass(), &Message);
  }
};

// Binds CM_INVALIDATE to the method above. Without this entry the message would go straight to the
// inherited handler and the count would stay 0.
BEGIN_CLASS(TInvalidateCounter, TCustomControl, (ConstructWith<TInvalidateCounter, TComponent>))
  b.Message<&TInvalidateCounter::CMInvalidate>(CM_INVALIDATE);
END_CLASS

bool HasUpdate(TWinControl* c) { return GetUpdateRect(c->WindowHandle(), nullptr, FALSE) != 0; }

}  // namespace

TEST(cxControlsRoutines, InvalidateControlWithParent) {
  Wnd host(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 300);
  Owned<TInvalidateCounter> parent(Make<TInvalidateCounter>(nullptr));
  parent->SetBounds(0, 0, 250, 250);
  parent->SetParentWindow(host.h);
  auto* control = Make<TCustomControl>(parent.get());
  // WS_CLIPCHILDREN: invalidating the control's own window leaves its
  // children alone.
  control->SetControlStyle(control->ControlStyle() + csAcceptsControls);
  control->SetParent(parent.get());
  control->SetBounds(10, 10, 200, 200);
  auto* plain = Make<TCustomControl>(parent.get());
  plain->SetParent(control);
  plain->SetBounds(0, 0, 40, 40);
  auto* opaque = Make<TCustomControl>(parent.get());
  opaque->SetParent(control);
  opaque->SetBounds(50, 0, 40, 40);
  // Differs from the plain control in these style flags only, so the last check below can tell
  // children that show the parent's background from those that do not.
  opaque->SetControlStyle(opaque->ControlStyle() + csOpaque - csParentBackground);
  // Creates the windows and handles their first messages before anything is measured.
  parent->HandleNeeded();
  PumpQueuedMessages();
  // Empties the update region of each of the four windows, so HasUpdate afterwards reports only
  // what the next call invalidated. A null rectangle validates the whole client area.
  auto validateAll = [&] {
    for (TWinControl* c : {static_cast<TWinControl*>(parent.get()), static_cast<TWinControl*>(control),
                           static_cast<TWinControl*>(plain), static_cast<TWinControl*>(opaque)})
      ValidateRect(c->WindowHandle(), nullptr);
  };

  validateAll();
  // With both flags off only the parent is told, through CM_INVALIDATE with a parameter of 1. The
  // control's own window stays valid.
  cxInvalidateControlWithParent(control, false, false);
  EXPECT_EQ(parent->Count, 1);
  EXPECT_EQ(parent->LastWParam, WPARAM(1));
  EXPECT_FALSE(HasUpdate(control));

  validateAll();
  // The second argument adds the control's own window, and its children are left out.
  cxInvalidateControlWithParent(control, true, false);
  EXPECT_TRUE(HasUpdate(control));
  EXPECT_FALSE(HasUpdate(plain));

  validateAll();
  // The third argument carries the invalidation on to the children, but not to the opaque one,
  // which does not show what lies behind it.
  cxInvalidateControlWithParent(control, true, true);
  EXPECT_TRUE(HasUpdate(control));
  EXPECT_TRUE(HasUpdate(plain));
  EXPECT_FALSE(HasUpdate(opaque));

  // Without a window nothing happens.
  Owned<TCustomControl> windowless(Make<TCustomControl>(nullptr));
  // The count is compared with its value before the calls, so the check does not depend on how
  // many messages the earlier steps sent.
  const int before = parent->Count;
  cxInvalidateControlWithParent(windowless.get(), true, true);
  cxInvalidateControlWithParent(nullptr, true, true);
  EXPECT_EQ(parent->Count, before);
}

TEST(cxControlsRoutines, InvalidateControlWithParentThatFreesTheControl) {
  // The parent's CM_INVALIDATE handling frees the control, or only its
  // window: the control is not touched again, and no null window (which
  // would stand for every window) is invalidated.
  for (bool freeControl : {true, false}) {
    SCOPED_TRACE(freeControl ? "control freed" : "window destroyed");
    Wnd host(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 300);
    // Stands to the right of the host and has nothing to do with the control. It would get an
    // update region only if every window were invalidated through a null handle.
    Wnd bystander(WS_POPUP | WS_VISIBLE, nullptr, 310, 0, 100, 100);
    Owned<TInvalidateCounter> parent(Make<TInvalidateCounter>(nullptr));
    parent->SetBounds(0, 0, 250, 250);
    parent->SetParentWindow(host.h);
    THeapGuard guard;
    // Made without an owner. The handler frees it in the first pass and the end of the loop frees
    // it in the second.
    auto* control = Make<TCustomControl>(nullptr);
    control->SetControlStyle(control->ControlStyle() + csAcceptsControls);
    control->SetParent(parent.get());
    auto* child = Make<TCustomControl>(control);
    child->SetParent(control);
    parent->HandleNeeded();
    PumpQueuedMessages();
    // The first painting is done with by now, so an update region found later must come from the
    // call under test.
    ValidateRect(bystander.h, nullptr);
    (freeControl ? parent->FreeOnInvalidate : parent->DestroyWindowOnInvalidate) = control;
    cxInvalidateControlWithParent(control, true, true);
    // The parent was told exactly once, so the victim really went away in the middle of the call.
    EXPECT_EQ(parent->Count, 1);
    EXPECT_EQ(GetUpdateRect(bystander.h, nullptr, FALSE), FALSE);
    // In this pass only the window was destroyed. The object is still alive and has to be freed
    // here.
    if (!freeControl) TObject::Free(control);
  }
}

TEST(cxControlsRoutines, MDIFormTests) {
  EXPECT_FALSE(cxIsMDIChildForm(nullptr));
  EXPECT_FALSE(cxIsMDIParentForm(nullptr));
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  EXPECT_FALSE(cxIsMDIChildForm(form.get()));
  // The style makes the form an MDI parent only; the child test must keep the two roles apart.
  form->SetFormStyle(fsMDIForm);
  EXPECT_TRUE(cxIsMDIParentForm(form.get()));
  EXPECT_FALSE(cxIsMDIChildForm(form.get()));
}

TEST(cxControlsRoutines, MessageWindowIsSharedAndAlive) {
  EnsureControlsRoutinesModule();
  TcxMessageWindow* window = cxGetMessageWindow();
  // Stops the test here on null, since the handle is read from the pointer below.
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(cxGetMessageWindow(), window);
  EXPECT_TRUE(IsWindow(window->Handle()));
  // A top-level window: the broadcasts reach it.
  EXPECT_EQ(GetParent(window->Handle()), nullptr);
}

// ---------------------------------------------------------------------------
// Drag start
// ---------------------------------------------------------------------------

namespace {

// A visible window holding the cursor at a known point; cxWaitForDragStart
// runs, and once it waits the user gives the input of the case (moves,
// releases, keys) through the system's input queue. A hang guard ends a loop
// that does not stop by itself, so a fault cannot hang the run.
struct DragFixture {
  // Covers (300, 200) to (500, 400) on the screen, with the default press point in the middle.
  // Topmost keeps other windows from taking the mouse input.
  Wnd window{WS_POPUP | WS_VISIBLE, nullptr, 300, 200, 200, 200, WS_EX_TOPMOST};
  TPoint press;   // screen

  explicit DragFixture(const TPoint& AAt = TPoint(400, 300)) {
    PumpQueuedMessages();
    SetCursorPos(AAt.X, AAt.Y);
    PumpQueuedMessages();
    POINT cursor;
    // The real position is read back and used as the origin of the moves, because the system may
    // place the cursor elsewhere than asked, for example when the point is off the screen.
    GetCursorPos(&cursor);
    press = TPoint(cursor.x, cursor.y);
    // Moves the warp produced are in the queue now; drop them.
    MSG msg;
    // A leftover move would reach the wait as if the user had made it, so the queue is emptied
    // before the case starts.
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
  }

  // Posts the input, arms the guard and then blocks in the wait, whose message loop is what runs
  // the posted action. Both have to be set up first, since nothing after the call runs until it
  // returns.
  int Run(std::vector<INPUT> AInput) {
    TPostedAction input([AInput] { cxmouse::Send(AInput); });
    // Taking the capture away makes the wait give up, so a case that hangs ends as a failed check.
    THangGuard guard([] { ReleaseCapture(); });
    const int result = cxWaitForDragStart(window.h);
    EXPECT_FALSE(guard.Fired()) << "the input did not end the wait";
    EXPECT_TRUE(input.Ran());
    return result;
  }
  // Offsets count from the press point and not from the previous move.
  INPUT Move(int dx, int dy) const { return cxmouse::At(TPoint(press.X + dx, press.Y + dy)); }
  static INPUT Up(DWORD AFlags = MOUSEEVENTF_LEFTUP) { return cxmouse::Button(AFlags); }
  static INPUT Key(WORD AKey, bool AUp = false) {
    // An event without flags is a key press; only the release needs a flag.
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = AKey;
    in.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
    return in;
  }
};

}  // namespace

TEST(cxControlsRoutines, WaitForDragStart) {
  const int t = Mouse->DragThreshold();
  // The small-move case uses the threshold minus 1, which would be no move at all with a threshold
  // of 1.
  ASSERT_GT(t, 1);
  using F = DragFixture;
  // The results are 0 for a button released without a drag, 1 for a move that reached the
  // threshold and 2 for a cancelled wait.
  struct Case {
    const char* name;
    std::function<std::vector<INPUT>(const DragFixture&)> input;
    int expected;
  } cases[] = {
      {"release", [](const F&) { return std::vector<INPUT>{F::Up()}; }, 0},
      {"right release", [](const F&) { return std::vector<INPUT>{F::Up(MOUSEEVENTF_RIGHTUP)}; }, 0},
      {"small moves, then release",
       [t](const F& f) {
         // Both moves are measured from the press. With a threshold of 5 the cursor goes from +4
         // to -4, a jump of 8 between the two events, and still no drag starts.
         return std::vector<INPUT>{f.Move(t - 1, 0), f.Move(-(t - 1), t - 1), F::Up(MOUSEEVENTF_MIDDLEUP)};
       },
       0},
      {"right", [t](const F& f) { return std::vector<INPUT>{f.Move(t, 0), F::Up()}; }, 1},
      {"left", [t](const F& f) { return std::vector<INPUT>{f.Move(-t, 0), F::Up()}; }, 1},
      {"up", [t](const F& f) { return std::vector<INPUT>{f.Move(0, -t), F::Up()}; }, 1},
      {"down", [t](const F& f) { return std::vector<INPUT>{f.Move(0, t), F::Up()}; }, 1},
      {"escape", [](const F&) { return std::vector<INPUT>{F::Key(VK_ESCAPE), F::Key(VK_ESCAPE, true)}; }, 2},
      {"other key ignored", [](const F&) { return std::vector<INPUT>{F::Key('A'), F::Key('A', true), F::Up()}; },
       0},
  };
  for (const Case& c : cases) {
    // Each case gets a new window and a cursor put back to the start, so no case begins where the
    // last one ended.
    DragFixture f;
    EXPECT_EQ(f.Run(c.input(f)), c.expected) << c.name;
    // The capture must be given up on each way out. A window that kept it would go on taking the
    // mouse input.
    EXPECT_NE(GetCapture(), f.window.h) << c.name;
  }
}

TEST(cxControlsRoutines, WaitForDragStartLeftOfAndAboveTheWindow) {
  // The press near the window's top-left corner: the moves go to negative
  // client coordinates, which the capture still brings to the window.
  const int t = Mouse->DragThreshold();
  for (TPoint away : {TPoint(-t, 0), TPoint(0, -t)}) {
    // The press is 2 pixels inside the window on both axes. With a threshold of 5 the move to the
    // left ends at client x 2 - 5 = -3.
    DragFixture f(TPoint(302, 202));
    EXPECT_EQ(f.Run({f.Move(away.X, away.Y), DragFixture::Up()}), 1) << away.X << "," << away.Y;
  }
}

TEST(cxControlsRoutines, WaitForDragStartRepostsQuit) {
  DragFixture f;
  // Posted after the fixture is built, because the fixture pumps messages and could take the quit
  // itself. The queue hands out WM_QUIT only when no posted message is left, so the action in Run
  // still gets its turn.
  PostQuitMessage(7);
  EXPECT_EQ(f.Run({}), 2);
  EXPECT_NE(GetCapture(), f.window.h);
  MSG msg;
  // The wait took the quit message off the queue and had to put it back with the same exit code,
  // or the application's main loop would never see it. Removing it here keeps it from the tests
  // that follow.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(7));
}

TEST(cxControlsRoutines, WaitForDragStartWithoutWindowEndsAtOnce) {
  // There is no window to capture the mouse with, so the result is that of a cancelled wait and no
  // input is needed.
  EXPECT_EQ(cxWaitForDragStart(nullptr), 2);
}

// ---------------------------------------------------------------------------
// Components and the designer
// ---------------------------------------------------------------------------

TEST(cxControlsRoutines, ComponentDottedPath) {
  // Old content again: a null component must give an empty path and not leave the string alone.
  String path = L"stale";
  cxGetComponentDottedPath(nullptr, path);
  EXPECT_EQ(path, L"");

  Owned<TComponent> alone(Make<TComponent>(nullptr));
  alone->SetName(L"Alone");
  cxGetComponentDottedPath(alone.get(), path);
  EXPECT_EQ(path, L"Alone");

  // The owner chain is button, form, application. The path walks all of it, so the unnamed
  // application still contributes its dot at the front. The component above has no owner and
  // therefore no dot.
  auto* form = Make<TForm>(Application, 0);
  Owned<TForm> formOwner(form);
  form->SetName(L"Form1");
  auto* button = Make<TComponent>(form);
  button->SetName(L"Button1");
  cxGetComponentDottedPath(button, path);
  EXPECT_EQ(path, L".Form1.Button1");   // the application's name is empty
}

namespace {

// Makes SetDesigning callable, so a test can switch the design state without a designer.
class TDesignForm : public TForm {
 public:
  TDesignForm() : TForm(nullptr, 0) {}
  using TComponent::SetDesigning;
};

// Shared by the tests that watch the designer, so each of them clears it before it starts.
std::vector<TCustomForm*> gDesignerCalls;
void RecordDesigner(TCustomForm* ARoot) { gDesignerCalls.push_back(ARoot); }

// Re-enters the controller from the designer notification.
TcxDesignController* gReentrantController = nullptr;
// Records the call before it goes back into the controller. If the controller did not stop the
// nested call, this would recurse without end.
void ReenterDesigner(TCustomForm* ARoot) {
  gDesignerCalls.push_back(ARoot);
  gReentrantController->DesignerModified(ARoot);
}
void FailingDesigner(TCustomForm*) { throw Exception(L"designer failed"); }
TcxDesignController* gControllerToFree = nullptr;
// Clears the global before the free, so the test can see from the null that the notification
// really ran.
void FreeingDesigner(TCustomForm*) { TObject::Free(std::exchange(gControllerToFree, nullptr)); }

// Puts the process's designer notification back however the test ends: the
// re-entering one reaches a controller on the test's stack.
class TDesignerProcScope {
 public:
  // The setter returns the procedure that was active before, and that one is kept for the
  // destructor.
  explicit TDesignerProcScope(TcxDesignerModifiedProc AProc) : FSaved(cxSetDesignerModifiedProc(AProc)) {}
  ~TDesignerProcScope() {
    cxSetDesignerModifiedProc(FSaved);
    gReentrantController = nullptr;
  }
  // A copy would put the saved procedure back a second time, perhaps over a newer one.
  TDesignerProcScope(const TDesignerProcScope&) = delete;
  TDesignerProcScope& operator=(const TDesignerProcScope&) = delete;

 private:
  TcxDesignerModifiedProc FSaved;
};

}  // namespace

TEST(cxControlsRoutines, DesignerNotification) {
  gDesignerCalls.clear();
  Owned<TDesignForm> form(Make<TDesignForm>());
  auto* control = Make<TCustomControl>(form.get());
  control->SetParent(form.get());
  Owned<TcxDesignController> owned(Make<TcxDesignController>());
  TcxDesignController& controller = *owned;
  // Declared after the controller and therefore undone before it is freed, so no notification can
  // be left pointing at a dead controller.
  TDesignerProcScope designer(&RecordDesigner);

  cxNotifyDesignerModified(control);   // run time: nothing
  EXPECT_TRUE(gDesignerCalls.empty());

  // The state set on the form also reaches the controls it owns, which the next check makes sure
  // of.
  form->SetDesigning(true);
  ASSERT_TRUE(control->ComponentState().Contains(csDesigning));
  cxNotifyDesignerModified(control);
  ASSERT_EQ(gDesignerCalls.size(), 1u);
  // The designer is told about the form at the root, not about the control that changed.
  EXPECT_EQ(gDesignerCalls[0], form.get());

  // Locks are counted: after two locks and one unlock the controller is still locked.
  // Notifications made meanwhile are dropped and not saved up, so the count is still 1 once the
  // last lock is gone.
  controller.LockDesignerModified();
  controller.LockDesignerModified();
  controller.DesignerModified(form.get());
  controller.UnLockDesignerModified();
  EXPECT_TRUE(controller.IsDesignerModifiedLocked());
  controller.DesignerModified(form.get());
  controller.UnLockDesignerModified();
  controller.UnLockDesignerModified();   // never below zero
  EXPECT_FALSE(controller.IsDesignerModifiedLocked());
  EXPECT_EQ(gDesignerCalls.size(), 1u);
  controller.DesignerModified(form.get());
  EXPECT_EQ(gDesignerCalls.size(), 2u);

  // A notification that comes back into the controller is not repeated; a
  // failing one leaves the controller usable.
  gReentrantController = &controller;
  // Procedures set in the middle of the test need no scope of their own. The one declared above
  // holds the procedure from before the test and restores it at the end.
  cxSetDesignerModifiedProc(&ReenterDesigner);
  controller.DesignerModified(form.get());
  // One more than before: the outer call was recorded and the nested one was stopped by the
  // controller.
  EXPECT_EQ(gDesignerCalls.size(), 3u);
  cxSetDesignerModifiedProc(&FailingDesigner);
  EXPECT_THROW(controller.DesignerModified(form.get()), Exception);
  // The flag has to be cleared while the exception passes through, or later notifications would be
  // taken for nested ones.
  EXPECT_FALSE(controller.State().Contains(dsDesignerModifying));

  // A designer that frees the controller it was told through: the
  // controller's state is not touched once it is gone.
  {
    THeapGuard guard;
    gControllerToFree = Make<TcxDesignController>();
    cxSetDesignerModifiedProc(&FreeingDesigner);
    gControllerToFree->DesignerModified(form.get());
    EXPECT_EQ(gControllerToFree, nullptr);
  }

  // A parent being destroyed: nothing.
  cxSetDesignerModifiedProc(&RecordDesigner);
  // Called directly to put the form and its components in the destroying state while they are all
  // still alive and can be passed to the routine.
  form->Destroying();
  cxNotifyDesignerModified(control);
  // Still 3, since neither the failing nor the freeing procedure records its call.
  EXPECT_EQ(gDesignerCalls.size(), 3u);
}

namespace {

// A library control that says it is designed without the design state.
class TDesignedPreviewControl : public TcxControl {
 public:
  using TcxControl::TcxControl;
  bool Designed = false;
  // The answer comes from the field alone, so it can disagree with the component state in both
  // directions.
  bool IsDesigning() override { return Designed; }
};

}  // namespace

TEST(cxControlsRoutines, DesignerNotificationAsksALibraryControlWhetherItIsDesigned) {
  gDesignerCalls.clear();
  TDesignerProcScope designer(&RecordDesigner);
  Owned<TDesignForm> form(Make<TDesignForm>());
  auto* control = Make<TDesignedPreviewControl>(form.get());
  control->SetParent(form.get());
  cxNotifyDesignerModified(control);
  EXPECT_TRUE(gDesignerCalls.empty());
  control->Designed = true;
  cxNotifyDesignerModified(control);
  ASSERT_EQ(gDesignerCalls.size(), 1u);
  EXPECT_EQ(gDesignerCalls[0], form.get());
  // Designed with the state, but saying otherwise: nothing.
  form->SetDesigning(true);
  // For a library control its own answer decides, even though the component state now says that it
  // is being designed.
  control->Designed = false;
  cxNotifyDesignerModified(control);
  EXPECT_EQ(gDesignerCalls.size(), 1u);
}

// ---------------------------------------------------------------------------
// Popup menus
// ---------------------------------------------------------------------------

namespace {

// A component that is no platform menu but offers the popup interface. It answers one shortcut and
// notes where it was asked to appear instead of showing anything.
class TFakeMenuSource : public TComponent, public IcxMenuPopupSource {
 public:
  TFakeMenuSource() : TComponent(nullptr) {}
  bool IsMenuShortCut(TWMKey& AMessage) override {
    // Stored before the answer, so a refused key also proves that the source was asked.
    LastKey = AMessage.CharCode;
    return AMessage.CharCode == VK_F6;
  }
  void PopupAt(int X, int Y) override { Shown.push_back(TPoint(X, Y)); }
  Word LastKey = 0;
  std::vector<TPoint> Shown;
};

class TMenuProbe : public TObject {
 public:
  std::vector<int> Heights;
  size_t Next = 0;
  int Clicks = 0;
  // Hands out the heights in the order of the calls and starts over at the end. The list must be
  // filled before the first measure, since its size is the divisor.
  void Measure(TObject*, TCanvas*, int&, int& Height) { Height = Heights.at(Next++ % Heights.size()); }
  void Click(TObject*) { ++Clicks; }
};

// The menu is the owner of the new item, so the tests free only the menu.
TMenuItem* AddItem(TPopupMenu* menu, const wchar_t* caption) {
  auto* item = Make<TMenuItem>(menu);
  item->SetCaption(caption);
  menu->Items()->Add(item);
  return item;
}

}  // namespace

TEST(cxControlsRoutines, PopupMenuHeight) {
  EXPECT_EQ(cxCalculatePopupMenuHeight(nullptr), 0);
  Owned<TPopupMenu> menu(Make<TPopupMenu>(nullptr));
  // An empty menu still has a fixed height of 4, which is added once to each of the totals below.
  // A null menu has none.
  EXPECT_EQ(cxCalculatePopupMenuHeight(menu.get()), 4);

  // Plain items: the menu font's "Qg" height plus 4 each.
  HDC dc = GetDC(nullptr);
  // The expected height is measured here with the same font, so it follows the system settings of
  // the machine.
  HGDIOBJ old = SelectObject(dc, Screen->MenuFont()->Handle());
  SIZE qg{};
  GetTextExtentPoint32W(dc, L"Qg", 2, &qg);
  // The old font goes back into the device context before it is released, because a screen context
  // must not be returned with a foreign font selected.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  AddItem(menu.get(), L"One");
  AddItem(menu.get(), L"Two");
  AddItem(menu.get(), L"Hidden")->SetVisible(false);
  // The hidden item does not count. With a text height of 15 the two visible ones give 2 * 19 + 4
  // = 42.
  EXPECT_EQ(cxCalculatePopupMenuHeight(menu.get()), 2 * (qg.cy + 4) + 4);

  // Owner-drawn items measure themselves; a break starts a new column and
  // the tallest column counts.
  Owned<TPopupMenu> drawn(Make<TPopupMenu>(nullptr));
  // Without owner drawing the items would be measured by the font and the measure events would not
  // decide the height.
  drawn->SetOwnerDraw(true);
  TMenuProbe probe;
  probe.Heights = {10, 20, 30, 25, 7};
  for (const wchar_t* caption : {L"a", L"b", L"c", L"d", L"e"}) {
    TMenuItem* item = AddItem(drawn.get(), caption);
    item->OnMeasureItem = TMenuMeasureItemEvent::Bind<&TMenuProbe::Measure>(&probe);
  }
  // The break is on the third item, which becomes the first of the second column. That column is
  // the taller one here with 30 + 25 + 7 = 62.
  drawn->Items()->Items(2)->SetBreak(mbBreak);   // columns: 10+20 | 30+25+7
  EXPECT_EQ(cxCalculatePopupMenuHeight(drawn.get()), 62 + 4);
  // Starts the heights from the first item again. Now the first column wins with 60 against 42, so
  // the result is not simply that of the last column.
  probe.Next = 0;
  probe.Heights = {40, 20, 30, 5, 7};            // columns: 40+20 | 30+5+7
  EXPECT_EQ(cxCalculatePopupMenuHeight(drawn.get()), 60 + 4);
  // Heights that add up beyond the int range give the largest height, not a
  // wrapped small or negative one.
  probe.Next = 0;
  // Two halves make INT_MAX - 1, which still fits. The fixed 4 takes the sum past the limit, so
  // the final addition has to be bounded as well.
  probe.Heights = {INT_MAX / 2, INT_MAX / 2, INT_MAX / 2, 1, 1};   // columns: two halves | a half and 2
  EXPECT_EQ(cxCalculatePopupMenuHeight(drawn.get()), INT_MAX);
}

TEST(cxControlsRoutines, PopupMenuHeightOfAMenuThatAMeasureFrees) {
  // An item's OnMeasureItem may free the item, an item measured before it, or
  // the whole menu: the measure counts what it measured and is still there,
  // skips none of the items after it, and touches nothing freed.
  struct TFreeingMeasure : TObject {
    TObject* Victim = nullptr;
    int FreeAt = 1;   // the measure (counted from 1) that frees the victim
    int Measured = 0;
    void Measure(TObject*, TCanvas*, int&, int& Height) {
      Height = 10;
      // The height is set before the free and the victim is taken out of the field first, so only
      // one measure frees it. This object lives on the test's stack and outlasts the item that
      // called it.
      if (++Measured == FreeAt) TObject::Free(std::exchange(Victim, nullptr));
    }
  };
  enum TVictim { TheMenu, TheItem, AnEarlierItem };
  // An item freed in its own measure is not counted, which leaves 2 * 10 + 4 = 24. One freed while
  // the next is measured was counted already, so the total stays 3 * 10 + 4 = 34. In both cases
  // all three are measured, while freeing the menu ends the work after one.
  const struct {
    const char* Name;
    TVictim Victim;
    int Measured, Height;
  } cases[] = {{"the menu", TheMenu, 1, 0},
               {"the item itself", TheItem, 3, 2 * 10 + 4},
               {"an item measured before", AnEarlierItem, 3, 3 * 10 + 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    auto* menu = Make<TPopupMenu>(nullptr);
    menu->SetOwnerDraw(true);
    TFreeingMeasure measure;
    for (const wchar_t* caption : {L"a", L"b", L"c"})
      AddItem(menu, caption)->OnMeasureItem = TMenuMeasureItemEvent::Bind<&TFreeingMeasure::Measure>(&measure);
    // Both item cases take the first item as victim. The casts give the two branches a common
    // type.
    measure.Victim = c.Victim == TheMenu ? static_cast<TObject*>(menu) : static_cast<TObject*>(menu->Items()->Items(0));
    // Freeing at the first measure hits the item being measured, freeing at the second hits the
    // one before it.
    measure.FreeAt = c.Victim == AnEarlierItem ? 2 : 1;
    TObjectWatch alive(menu);
    const int height = cxCalculatePopupMenuHeight(menu);
    EXPECT_EQ(measure.Measured, c.Measured);
    // With the menu gone only its end and the number of measures are checked. Otherwise the menu
    // survived and has to be freed here.
    if (c.Victim == TheMenu) {
      EXPECT_FALSE(alive);
    } else {
      EXPECT_EQ(height, c.Height);
      TObject::Free(menu);
    }
  }
}

TEST(cxControlsRoutines, PopupMenuShortCutAndShow) {
  TWMKey key{};
  key.Msg = WM_KEYDOWN;
  key.CharCode = VK_F5;
  EXPECT_FALSE(cxPopupMenuIsShortCut(nullptr, key));
  EXPECT_FALSE(cxShowPopupMenu(nullptr, nullptr, 1, 2));

  Owned<TFakeMenuSource> source(Make<TFakeMenuSource>());
  EXPECT_FALSE(cxPopupMenuIsShortCut(source.get(), key));
  // The key was refused but did reach the source, so the false came from its answer and not from
  // the source being overlooked.
  EXPECT_EQ(source->LastKey, VK_F5);
  key.CharCode = VK_F6;
  EXPECT_TRUE(cxPopupMenuIsShortCut(source.get(), key));
  // A null caller is allowed, and the point arrives at the source unchanged.
  EXPECT_TRUE(cxShowPopupMenu(nullptr, source.get(), 30, 40));
  ASSERT_EQ(source->Shown.size(), 1u);
  EXPECT_EQ(source->Shown[0], TPoint(30, 40));

  // A platform popup menu: its shortcuts run the item.
  Owned<TPopupMenu> menu(Make<TPopupMenu>(nullptr));
  TMenuProbe probe;
  TMenuItem* item = AddItem(menu.get(), L"Refresh");
  item->SetShortCut(ShortCut(VK_F5, {}));
  item->OnClick = TNotifyEvent::Bind<&TMenuProbe::Click>(&probe);
  key.CharCode = VK_F5;
  // For a platform menu the shortcut test also runs the matching item, so the click count has to
  // rise with the true result.
  EXPECT_TRUE(cxPopupMenuIsShortCut(menu.get(), key));
  EXPECT_EQ(probe.Clicks, 1);
  key.CharCode = VK_F7;
  EXPECT_FALSE(cxPopupMenuIsShortCut(menu.get(), key));

  // Other components are not menus.
  Owned<TComponent> other(Make<TComponent>(nullptr));
  EXPECT_FALSE(cxPopupMenuIsShortCut(other.get(), key));
  EXPECT_FALSE(cxShowPopupMenu(nullptr, other.get(), 0, 0));

  // Without AutoPopup a platform menu is not shown; with it, it is shown for
  // the caller (an action its menu loop runs closes it).
  Owned<TComponent> caller(Make<TComponent>(nullptr));
  menu->SetAutoPopup(false);
  EXPECT_FALSE(cxShowPopupMenu(caller.get(), menu.get(), 10, 10));
  // A refused menu is left as it was; the caller is not recorded in it.
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  menu->SetAutoPopup(true);
  // Showing the menu blocks until it closes, so the closing action is posted beforehand and runs
  // from the menu's own message loop. The guard tries the same if the first attempt has no effect.
  TPostedAction close([] { EndMenu(); });
  THangGuard guard([] { EndMenu(); });
  EXPECT_TRUE(cxShowPopupMenu(caller.get(), menu.get(), 120, 130));
  EXPECT_TRUE(close.Ran());
  EXPECT_FALSE(guard.Fired());
  EXPECT_EQ(menu->PopupComponent(), caller.get());
  EXPECT_EQ(menu->PopupPoint(), TPoint(120, 130));
  // The caller is destroyed before the menu at the end of the test, so the menu drops its pointer
  // to it first.
  menu->SetPopupComponent(nullptr);
}

TEST(cxControlsRoutines, CursorPosAndDoubleClickTime) {
  // An unlikely start value, so a routine that reports success without writing the point is
  // noticed.
  TPoint p(-7, -7);
  EXPECT_TRUE(cxCursorPosOrInvalid(p));
  POINT expected;
  GetCursorPos(&expected);
  EXPECT_EQ(p, TPoint(expected.x, expected.y));
  EXPECT_EQ(cxSystemDoubleClickTime(), static_cast<int>(GetDoubleClickTime()));
}
