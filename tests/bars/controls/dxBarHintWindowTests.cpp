// The bar hint window: hovering a toolbar button shows its hint once the
// show timer fires, drawn as a screen tip below the cursor; a button without
// a hint shows none; the views lay out plain hints and screen tips.
#include "bars/controls/dxBarHintWindow.h"
#include "bars/controls/dxBarPainter.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarHintTimersHeld.h"
#include "platform/gui/ActnList.h"

#include <functional>
#include <memory>

namespace {

TdxBarHintWindow* HintWindow() { return dynamic_cast<TdxBarHintWindow*>(dxBarHintWindow()); }

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF color = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return color;
}

class dxBarHintWindowTest : public TBarWindowTest {
 protected:
  // Runs the pending show-delay or auto-hide timer as its window timer would.
  void FireHintTimer() {
    const UINT_PTR id = dxBarHintTimers().HintTimer;
    ASSERT_NE(id, 0u) << "no hint timer runs";
    dxBarHintTimerFired(id);
    PumpQueuedMessages();
  }
  bool HintShown() { return HintWindow() && HintWindow()->IsVisible(); }
  // Only the test runs the hint timers.
  TdxBarHintTimersHeld HintTimersHeld;
};

TEST_F(dxBarHintWindowTest, HoveredButtonShowsItsHintBelowTheCursorAndOneWithoutShowsNone) {
  TdxBar* bar = AddToolbar({L"订单查询", L"五金件", L"退出系统"});
  Manager->Items(0)->SetHint(L"订单查询|查询全部订单");
  Manager->Items(1)->SetHint(String());  // a caption gives a hint of its own
  Manager->Items(2)->SetHint(L"退出系统");
  ASSERT_NE(HintWindow(), nullptr);

  const TPoint over = ScreenCenter(bar, 0);
  MouseMoveTo(over);
  EXPECT_FALSE(HintShown()) << "a hint waits for its timer";
  EXPECT_EQ(dxBarHintTimers().HintTimerInterval, 1000u);
  FireHintTimer();
  ASSERT_TRUE(HintShown());
  TdxBarHintWindow* window = HintWindow();
  EXPECT_EQ(window->Caption(), L"订单查询") << "the short part of the hint";
  EXPECT_TRUE(window->IsScreenTipWindow());
  EXPECT_EQ(dxBarHintTimers().HintTimerInterval, 200000u) << "auto-hide of a screen-tip window";
  RECT r;
  GetWindowRect(window->WindowHandle(), &r);
  EXPECT_EQ(r.left, over.X);
  EXPECT_EQ(r.top, over.Y + 20);
  EXPECT_TRUE(GetWindowLongW(window->WindowHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Rounded corners: the window has a region (a plain hint has none).
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(window->WindowHandle(), region), ERROR);
  DeleteObject(region);
  // Drawn: the hint background at the edge, the text colour inside the text.
  UpdateWindow(window->WindowHandle());
  EXPECT_EQ(ScreenPixel(r.left + 2, r.top + 3), static_cast<COLORREF>(ColorToRGB(clInfoBk)));
  const COLORREF text = static_cast<COLORREF>(ColorToRGB(clInfoText));
  bool textDrawn = false;
  for (int y = r.top + 6; y < r.bottom - 5 && !textDrawn; ++y)
    for (int x = r.left + 5; x < r.right - 6 && !textDrawn; ++x) textDrawn = ScreenPixel(x, y) == text;
  EXPECT_TRUE(textDrawn);

  // The next button has no hint: the tip goes at once and nothing replaces it,
  // then or later.
  MouseMoveTo(ScreenCenter(bar, 1));
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(dxBarHintTimers().HintTimer, 0u);

  // A button with a screen tip shows the whole tip, which goes with the tip.
  auto* repository = Make<TdxBarScreenTipRepository>(Form);
  TdxBarScreenTip* tip = repository->Items()->Add();
  tip->Header()->SetText(L"退出");
  tip->Description()->SetText(L"关闭主窗口并结束程序");
  Manager->Items(2)->SetScreenTip(tip);
  MouseMoveTo(ScreenCenter(bar, 2));
  FireHintTimer();
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(HintWindow()->Caption(), L"退出系统");
  ASSERT_NE(dynamic_cast<TdxBarScreenTipViewInfo*>(HintWindow()->ViewInfo()), nullptr);
  EXPECT_EQ(HintWindow()->ClientWidth(), 210);
  TObject::Free(tip);
  EXPECT_FALSE(HintShown()) << "a freed tip takes its shown view with it";
  EXPECT_EQ(Manager->Items(2)->ScreenTip(), nullptr);
  EXPECT_EQ(dxBarHintTimers().HintTimer, 0u) << "the tip's auto-hide goes with it";

  // Pressing a button takes its hint away and cancels the one still waiting.
  MouseMoveTo(ScreenCenter(bar, 0));
  FireHintTimer();
  ASSERT_TRUE(HintShown());
  Click(ScreenCenter(bar, 0));
  EXPECT_FALSE(HintShown());
  // The click moved the link up its recent list and the toolbar rebuilt its
  // controls: the button under the resting cursor is hot again and asks anew.
  EXPECT_FALSE(dxBarHintTimers().HintTimerHides);
}

// A button's hint, drawn as a screen tip by a painter of no skin, is framed
// in every bar style: without the frame a tip over a white picture or window
// shows its text with no edge at all.
TEST_F(dxBarHintWindowTest, AButtonsTipHasAFrameInEveryStyle) {
  TdxBar* bar = AddToolbar({L"工艺设置"});
  Manager->Items(0)->SetHint(L"工艺设置");
  const COLORREF frame = static_cast<COLORREF>(ColorToRGB(clWindowFrame));
  for (TdxBarManagerStyle style : {bmsStandard, bmsEnhanced, bmsFlat, bmsXP, bmsOffice11, bmsUseLookAndFeel}) {
    SCOPED_TRACE(static_cast<int>(style));
    Manager->SetStyle(style);
    PumpQueuedMessages();
    MouseMoveTo(ScreenCenter(bar, 0));
    FireHintTimer();
    ASSERT_TRUE(HintShown());
    ASSERT_TRUE(HintWindow()->IsScreenTipWindow());
    RECT r;
    GetWindowRect(HintWindow()->WindowHandle(), &r);
    UpdateWindow(HintWindow()->WindowHandle());
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    EXPECT_EQ(ScreenPixel(midX, r.top), frame) << "top";
    EXPECT_EQ(ScreenPixel(r.left, midY), frame) << "left";
    EXPECT_EQ(ScreenPixel(midX, r.bottom - 1), frame) << "bottom";
    EXPECT_EQ(ScreenPixel(r.right - 1, midY), frame) << "right";
    EXPECT_EQ(ScreenPixel(r.left + 2, r.top + 3), static_cast<COLORREF>(ColorToRGB(clInfoBk))) << "inside";
    // Off the button and back: the next style's tip is asked for anew.
    Manager->HideHint();
    MouseMoveTo(TPoint(midX, r.bottom + 200));
    PumpQueuedMessages();
  }
}

TEST_F(dxBarHintWindowTest, CustomTextShowsAPlainHintAndAnEmptyOneNothing) {
  AddToolbar({L"订单查询"});
  TdxBarHintWindow* window = HintWindow();
  ASSERT_NE(window, nullptr);
  Manager->ActivateHint(true, L"提示 plain");
  FireHintTimer();
  ASSERT_TRUE(HintShown());
  EXPECT_FALSE(window->IsScreenTipWindow());
  EXPECT_EQ(window->Caption(), L"提示 plain");
  auto* view = dynamic_cast<TdxBarHintViewInfo*>(window->ViewInfo());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(window->ClientWidth(), view->BoundsRect().Width());
  EXPECT_EQ(view->GetTextRect(), TRect(3, 3, view->BoundsRect().Right - 1, view->BoundsRect().Bottom - 1));
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(window->WindowHandle(), region), ERROR) << "a plain hint is a plain rectangle";
  DeleteObject(region);

  Manager->HideHint();
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(window->ViewInfo(), nullptr) << "hiding frees the view";
  EXPECT_FALSE(window->ActivateHintEx(Manager, String(), L"Ctrl+O"));
  EXPECT_FALSE(HintShown());
}

// A plain hint on screen, then a button's hint drawn as a screen tip: the
// change of mode hides the window, which must not take the new view with it.
TEST_F(dxBarHintWindowTest, ScreenTipAfterAPlainHintReplacesItAtOnce) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  Manager->Items(0)->SetHint(L"订单查询");
  Manager->ActivateHint(true, L"提示 plain");
  FireHintTimer();
  ASSERT_TRUE(HintShown());
  ASSERT_FALSE(HintWindow()->IsScreenTipWindow());
  MouseMoveTo(ScreenCenter(bar, 0));
  ASSERT_TRUE(HintShown()) << "a hint on screen is followed at once";
  EXPECT_TRUE(HintWindow()->IsScreenTipWindow());
  EXPECT_EQ(HintWindow()->Caption(), L"订单查询");
  ASSERT_NE(dynamic_cast<TdxBarLikeHintScreenTipViewInfo*>(HintWindow()->ViewInfo()), nullptr);
  UpdateWindow(HintWindow()->WindowHandle());
  EXPECT_EQ(HintWindow()->ClientWidth(), HintWindow()->ViewInfo()->BoundsRect().Width());
}

// Freeing a screen tip takes away only what was made from it: the tip of
// another item, shown whole or as a hint from its header, stays; its own
// goes with it either way.
TEST_F(dxBarHintWindowTest, FreeingATipHidesOnlyTheTipItShows) {
  TdxBar* bar = AddToolbar({L"订单查询", L"五金件"});
  auto* repository = Make<TdxBarScreenTipRepository>(Form);
  for (bool description : {true, false}) {
    SCOPED_TRACE(description);
    repository->SetShowDescription(description);
    TdxBarScreenTip* shown = repository->Items()->Add();
    shown->Header()->SetText(L"订单");
    shown->Description()->SetText(L"查询全部订单");
    TdxBarScreenTip* other = repository->Items()->Add();
    other->Header()->SetText(L"五金");
    Manager->Items(0)->SetScreenTip(shown);
    Manager->Items(1)->SetScreenTip(other);
    MouseMoveTo(ScreenCenter(bar, 0));
    FireHintTimer();
    ASSERT_TRUE(HintShown());
    ASSERT_TRUE(HintWindow()->IsScreenTipWindow());
    TObject::Free(other);
    EXPECT_TRUE(HintShown()) << "the tip of another item";
    TObject::Free(shown);
    EXPECT_FALSE(HintShown()) << "its own tip";
    EXPECT_EQ(dxBarHintTimers().HintTimer, 0u) << "its auto-hide goes with it, or the next hint waits for it";
    MouseMoveTo(ScreenCenter(bar, 1));
  }
}

// The button's action is asked for the hint as its delay ends; its OnHint
// takes the hint back (hints switched off, the hint hidden, the pointer gone
// off the toolbar in a loop the handler runs): nothing shows.
struct THintTakingBack : TObject {
  std::function<void()> Action;
  void Hint(String&, bool&) {
    if (Action) std::exchange(Action, nullptr)();
  }
};

TEST_F(dxBarHintWindowTest, AnOnHintThatTakesTheHintBackShowsNothing) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* action = Make<TAction>(Form);
  action->SetHint(L"查询全部订单");
  Manager->Items(0)->SetAction(action);
  THintTakingBack handler;
  action->OnHint = THintEvent::Bind<&THintTakingBack::Hint>(&handler);
  const struct {
    const char* Name;
    std::function<void()> Action;
  } cases[] = {
      {"hints switched off", [&] { Manager->SetShowHint(false); }},
      {"the hint hidden", [&] { Manager->HideHint(); }},
      {"the pointer gone", [&] { MouseMoveTo(TPoint(0, 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MouseMoveTo(TPoint(0, 0));
    Manager->SetShowHint(true);
    MouseMoveTo(ScreenCenter(bar, 0));
    handler.Action = c.Action;
    FireHintTimer();
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(dxBarHintTimers().HintTimer, 0u) << "no auto-hide waits for a hint never shown";
  }
}

// ---------------------------------------------------------------------------
// Views as values
// ---------------------------------------------------------------------------

class dxBarScreenTipViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TComponent>(nullptr));
    repository = Make<TdxBarScreenTipRepository>(form.get());
    repository->SetName(L"Repo");
    tip = repository->Items()->Add();
  }
  std::unique_ptr<TdxBarScreenTipViewInfo, void (*)(TObject*)> Calculated() {
    std::unique_ptr<TdxBarScreenTipViewInfo, void (*)(TObject*)> view(
        static_cast<TdxBarScreenTipViewInfo*>(
            dxBarCreateHintViewInfo(nullptr, L"Hint", String(), TdxBarPainter::Instance(), tip)),
        &TObject::Free);
    view->Calculate(measure->Canvas());
    return view;
  }
  static void SetGlyph(TdxBarCustomScreenTipBand* ABand, int AWidth, int AHeight) {
    std::unique_ptr<TBitmap, void (*)(TObject*)> glyph(Make<TBitmap>(AWidth, AHeight), &TObject::Free);
    ABand->SetGlyph(glyph.get());
  }
  std::unique_ptr<TComponent, void (*)(TObject*)> form{nullptr, &TObject::Free};
  // Measures with fonts of its own, freed with the test.
  std::unique_ptr<TBitmap, void (*)(TObject*)> measure{Make<TBitmap>(1, 1), &TObject::Free};
  TdxBarScreenTipRepository* repository = nullptr;
  TdxBarScreenTip* tip = nullptr;
};

TEST_F(dxBarScreenTipViewTest, ViewChoiceFollowsTheRepositoryAndTheTip) {
  struct Case {
    bool HasTip, ShowDescription, UseHintAsHeader;
    const wchar_t* Header;
    bool FullTip;
    const wchar_t* Text;  // of the screen-tip-like hint
  } const cases[] = {
      {false, true, false, L"", false, L"Hint"},
      {true, true, false, L"Header", true, nullptr},
      {true, false, false, L"Header", false, L"Header"},
      {true, false, true, L"Header", false, L"Hint"},
      {true, false, false, L"", false, L"Hint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.HasTip << c.ShowDescription << c.UseHintAsHeader);
    repository->SetShowDescription(c.ShowDescription);
    tip->SetUseHintAsHeader(c.UseHintAsHeader);
    tip->Header()->SetText(c.Header);
    std::unique_ptr<TdxBarCustomHintViewInfo, void (*)(TObject*)> view(
        dxBarCreateHintViewInfo(nullptr, L"Hint", String(), TdxBarPainter::Instance(), c.HasTip ? tip : nullptr),
        &TObject::Free);
    EXPECT_TRUE(view->IsScreenTipLike());
    EXPECT_EQ(dynamic_cast<TdxBarScreenTipViewInfo*>(view.get()) != nullptr, c.FullTip);
    if (auto* like = dynamic_cast<TdxBarLikeHintScreenTipViewInfo*>(view.get())) {
      EXPECT_EQ(like->Text(), c.Text);
    }
  }
}

TEST_F(dxBarScreenTipViewTest, TipWidthAndBandLayout) {
  tip->Header()->SetText(L"H");
  tip->Description()->SetText(L"Some description");
  auto view = Calculated();
  EXPECT_EQ(view->BoundsRect().Width(), 210);
  ASSERT_EQ(view->BandCount(), 2) << "an empty footer shows no band";
  TdxBarScreenTipBandViewInfo* header = view->Bands(0);
  TdxBarScreenTipBandViewInfo* description = view->Bands(1);
  EXPECT_EQ(header->TextBounds().Left, 6);
  EXPECT_EQ(header->TextBounds().Top, 6);
  EXPECT_EQ(header->BandBounds().Height(), header->TextSize().cy + 12);
  EXPECT_EQ(description->BandBounds().Top, header->BandBounds().Bottom);
  EXPECT_EQ(description->TextBounds(), TRect(14, description->BandBounds().Top + 6, 210 - 14,
                                              description->BandBounds().Top + 6 + description->TextSize().cy));
  EXPECT_EQ(view->BoundsRect().Height(), description->BandBounds().Bottom);

  // A description glyph widens the tip and takes the left of the band; a
  // glyph wider than its area is scaled down to it.
  SetGlyph(tip->Description(), 188, 40);
  view = Calculated();
  EXPECT_EQ(view->BoundsRect().Width(), 318);
  description = view->Bands(1);
  EXPECT_EQ(description->GlyphBounds(), TRect(14, description->BandBounds().Top + 6, 14 + 94,
                                               description->BandBounds().Top + 6 + 20));
  EXPECT_EQ(description->TextBounds().Left, 14 + 94 + 14);
  tip->Description()->SetTextAlign(stbtaLeft);
  view = Calculated();
  EXPECT_EQ(view->Bands(1)->GlyphBounds().Right, 318 - 14);

  // A long single-line header widens the tip; an explicit width is kept otherwise.
  tip->Header()->SetText(String(60, L'W'));
  view = Calculated();
  EXPECT_EQ(view->BoundsRect().Width(), view->Bands(0)->TextSize().cx + 12);
  // With a glyph beside it, the header's text still gets the whole of its line.
  SetGlyph(tip->Header(), 16, 16);
  view = Calculated();
  EXPECT_EQ(view->BoundsRect().Width(), 6 + 16 + 6 + view->Bands(0)->TextSize().cx + 6);
  EXPECT_EQ(view->Bands(0)->TextBounds().Width(), view->Bands(0)->TextSize().cx);
  tip->Header()->SetGlyph(nullptr);
  tip->Header()->SetText(L"H");
  tip->SetWidth(250);
  EXPECT_EQ(Calculated()->BoundsRect().Width(), 250);
}

// A band's glyph is drawn as the bar glyphs are: a glyph with an alpha
// channel is blended over the tip, not copied over it.
TEST_F(dxBarScreenTipViewTest, BandGlyphIsBlendedByItsAlpha) {
  std::unique_ptr<TBitmap, void (*)(TObject*)> glyph(Make<TBitmap>(), &TObject::Free);
  glyph->SetPixelFormat(pf32bit);
  glyph->SetSize(6, 6);
  for (int y = 0; y < 6; ++y) {
    auto* row = static_cast<Byte*>(glyph->ScanLine(y));
    for (int x = 0; x < 6; ++x) {
      // Blue at half opacity (premultiplied); the bottom-left pixel clear.
      const bool clear = y == 5 && x == 0;
      const Byte pixel[4] = {Byte(clear ? 0 : 128), 0, 0, Byte(clear ? 0 : 128)};
      std::copy(pixel, pixel + 4, row + x * 4);
    }
  }
  tip->Header()->SetText(L"H");
  tip->Description()->SetGlyph(glyph.get());
  auto view = Calculated();
  ASSERT_EQ(view->BandCount(), 2);
  TdxBarScreenTipBandViewInfo* band = view->Bands(1);
  const TRect bounds = band->GlyphBounds();
  ASSERT_EQ(bounds.Width(), 6);
  std::unique_ptr<TBitmap, void (*)(TObject*)> target(Make<TBitmap>(view->BoundsRect().Width(),
                                                                      view->BoundsRect().Height()),
                                                      &TObject::Free);
  target->Canvas()->Brush()->SetColor(clWhite);
  target->Canvas()->FillRect(view->BoundsRect());
  band->Paint(target->Canvas(), TdxBarPainter::Instance());
  const COLORREF drawn = GetPixel(target->Canvas()->Handle(), bounds.Left + 2, bounds.Top + 2);
  EXPECT_NEAR(GetRValue(drawn), 127, 2);
  EXPECT_NEAR(GetGValue(drawn), 127, 2);
  EXPECT_NEAR(GetBValue(drawn), 255, 2);
  EXPECT_EQ(GetPixel(target->Canvas()->Handle(), bounds.Left, bounds.Bottom - 1), RGB(255, 255, 255));
}

// One monitor whose work area is narrower than the hints asked for below.
class TNarrowWorkArea {
 public:
  TNarrowWorkArea() : previous_(cxSetMonitorProcs({&FromPoint, &GetInfo})) {}
  ~TNarrowWorkArea() { cxSetMonitorProcs(previous_); }
  TNarrowWorkArea(const TNarrowWorkArea&) = delete;
  TNarrowWorkArea& operator=(const TNarrowWorkArea&) = delete;
  static constexpr int Width = 300;

 private:
  static HMONITOR WINAPI FromPoint(POINT, DWORD) { return reinterpret_cast<HMONITOR>(1); }
  static BOOL WINAPI GetInfo(HMONITOR, MONITORINFO* AInfo) {
    AInfo->rcMonitor = AInfo->rcWork = RECT{-Width, 0, 0, 600};
    AInfo->dwFlags = 0;
    return TRUE;
  }
  TcxMonitorProcs previous_;
};

// No hint is wider than the work area it shows on: a tip's long header and
// its explicit width give way, the header breaking into lines, and a plain
// hint breaks its text inside its frame.
TEST_F(dxBarScreenTipViewTest, NoHintIsWiderThanTheWorkArea) {
  const TNarrowWorkArea narrow;
  String words;
  for (int i = 0; i < 40; ++i) words += L"订单 order ";
  tip->Header()->SetText(words);
  tip->Description()->SetText(words);
  for (const int width : {0, 5000}) {
    SCOPED_TRACE(width);
    tip->SetWidth(width);
    auto view = Calculated();
    EXPECT_EQ(view->BoundsRect().Width(), TNarrowWorkArea::Width);
    ASSERT_EQ(view->BandCount(), 2);
    TdxBarScreenTipBandViewInfo* header = view->Bands(0);
    EXPECT_LE(header->TextSize().cx, TNarrowWorkArea::Width - 12);
    EXPECT_GT(header->TextSize().cy, 3 * measure->Canvas()->TextHeight(L"订")) << "the header's lines are measured";
    EXPECT_EQ(header->BandBounds().Height(), header->TextSize().cy + 12);
    EXPECT_EQ(view->Bands(1)->BandBounds().Top, header->BandBounds().Bottom);
    EXPECT_EQ(view->Bands(1)->TextBounds().Right, TNarrowWorkArea::Width - 14);
  }
  // Ideographs of two code units each leave the line breaking no place to
  // break at: the text breaks between them.
  String sentence;
  for (int i = 0; i < 40; ++i) sentence += L"\U00020000\U0002000B\U00020021\U00020089";
  for (const String& text : {words, sentence})
    for (const bool screenTipLike : {false, true}) {
      SCOPED_TRACE(screenTipLike);
      std::unique_ptr<TdxBarHintViewInfo, void (*)(TObject*)> plain(
          screenTipLike
              ? Make<TdxBarLikeHintScreenTipViewInfo>(nullptr, TPoint(), text, String(), TdxBarPainter::Instance())
              : Make<TdxBarHintViewInfo>(nullptr, TPoint(), text, String()),
          &TObject::Free);
      plain->Calculate(measure->Canvas());
      EXPECT_GT(plain->BoundsRect().Width(), TNarrowWorkArea::Width - 40);
      EXPECT_LE(plain->BoundsRect().Width(), TNarrowWorkArea::Width);
      EXPECT_GT(plain->BoundsRect().Height(), 3 * measure->Canvas()->TextHeight(L"订")) << "its lines are measured";
    }
}

// A work area of a width the test chooses.
class TWorkAreaOfWidth {
 public:
  explicit TWorkAreaOfWidth(int AWidth) : previous_(cxSetMonitorProcs({&FromPoint, &GetInfo})) { width_ = AWidth; }
  ~TWorkAreaOfWidth() { cxSetMonitorProcs(previous_); }
  TWorkAreaOfWidth(const TWorkAreaOfWidth&) = delete;
  TWorkAreaOfWidth& operator=(const TWorkAreaOfWidth&) = delete;

 private:
  static HMONITOR WINAPI FromPoint(POINT, DWORD) { return reinterpret_cast<HMONITOR>(1); }
  static BOOL WINAPI GetInfo(HMONITOR, MONITORINFO* AInfo) {
    AInfo->rcMonitor = AInfo->rcWork = RECT{0, 0, width_, 600};
    AInfo->dwFlags = 0;
    return TRUE;
  }
  static inline int width_ = 0;
  TcxMonitorProcs previous_;
};

// A word broken because it is longer than its line keeps each character of
// two code units whole: lines two and a half characters wide hold two each,
// in a plain hint and in a tip's description alike, never a half.
TEST_F(dxBarScreenTipViewTest, AWordBreaksBetweenCharactersOfTwoCodeUnits) {
  const String one = L"\U00020000";
  String word;
  for (int i = 0; i < 12; ++i) word += one;
  const int lines = 12 / 2;

  tip->Header()->SetText(String());
  tip->Description()->SetText(word);
  Calculated();   // the canvas takes the description's font
  const int charWidth = measure->Canvas()->TextWidth(one), lineHeight = measure->Canvas()->TextHeight(one);
  ASSERT_GT(charWidth, 3);
  auto* view = Calculated().release();
  const int margin = view->Bands(0)->HorzMargin();
  TObject::Free(view);
  tip->SetWidth(2 * margin + charWidth * 5 / 2);
  auto tipView = Calculated();
  ASSERT_EQ(tipView->BandCount(), 1);
  EXPECT_EQ(tipView->Bands(0)->TextSize().cy, lines * lineHeight);
  EXPECT_LE(tipView->Bands(0)->TextSize().cx, 2 * charWidth);

  measure->Canvas()->Font()->Assign(tip->Description()->Font());
  const TWorkAreaOfWidth workArea(6 + charWidth * 5 / 2);
  std::unique_ptr<TdxBarHintViewInfo, void (*)(TObject*)> plain(Make<TdxBarHintViewInfo>(nullptr, TPoint(), word, String()),
                                                                  &TObject::Free);
  plain->Calculate(measure->Canvas());
  EXPECT_EQ(plain->BoundsRect().Height(), lines * lineHeight + 6);
  EXPECT_LE(plain->BoundsRect().Width(), 2 * charWidth + 6);
}

TEST_F(dxBarScreenTipViewTest, StandardFooterStandsInForTheTipsFooter) {
  tip->Header()->SetText(L"H");
  tip->Footer()->SetText(L"Own footer");
  tip->SetUseStandardFooter(true);
  EXPECT_EQ(Calculated()->BandCount(), 1) << "the standard footer has neither text nor glyph";
  repository->StandardFooter()->SetText(L"Press F1 for help");
  auto view = Calculated();
  ASSERT_EQ(view->BandCount(), 2);
  TdxBarScreenTipBandViewInfo* footer = view->Bands(1);
  EXPECT_EQ(footer->Band(), repository->StandardFooter());
  EXPECT_EQ(footer->TextBounds().Top, footer->BandBounds().Top + 9) << "the footer line adds to its margin";
}

}  // namespace

// A hint on screen is followed at once by the next button's, on the same
// toolbar or another one, by real moves with the mouse watch's tick (the
// toolbar left hears of it from its watch) or by moves alone. A button's hint
// is a screen tip, which goes before the next is laid out: that must not send
// the next one back to the full delay.
TEST_F(dxBarHintWindowTest, AHintShownIsFollowedAtOnceOnTheSameOrAnotherToolbar) {
  TdxBar* first = AddToolbar({L"订单查询", L"板材"});
  TdxBar* second = AddToolbar({L"五金件"});
  Manager->Items(0)->SetHint(L"订单查询");
  Manager->Items(1)->SetHint(L"板材");
  Manager->Items(2)->SetHint(L"五金件");
  ASSERT_NE(ControlOf(first), ControlOf(second));
  RealMouseMoveTo(ScreenCenter(first, 0));
  FireHintTimer();
  ASSERT_TRUE(HintShown());
  ASSERT_TRUE(HintWindow()->IsScreenTipWindow());
  const struct {
    bool Real;
    TdxBar* Bar;
    int Index;
    const wchar_t* Caption;
  } steps[] = {
      {true, first, 1, L"板材"},      {true, second, 0, L"五金件"}, {true, first, 0, L"订单查询"},
      {false, second, 0, L"五金件"},  {false, first, 1, L"板材"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << (step.Real ? "real move and tick to " : "move to ") << step.Caption);
    if (step.Real)
      RealMouseMoveTo(ScreenCenter(step.Bar, step.Index));
    else
      MouseMoveTo(ScreenCenter(step.Bar, step.Index));
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(HintWindow()->Caption(), step.Caption);
    EXPECT_TRUE(dxBarHintTimers().HintTimerHides) << "the auto-hide runs, no show delay";
  }
}
