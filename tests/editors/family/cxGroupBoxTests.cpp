#include "platform/WinApi.h"
#include "editors/family/cxGroupBox.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "tests/editors/family/EditorKeyInput.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

namespace {

// A group box with a caption on a shown white form.
struct TGroupBoxForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TcxCustomGroupBox* Box;

  explicit TGroupBoxForm(const String& ACaption = L"&Group", TcxLookAndFeelKind AKind = lfStandard,
                         bool ANative = false) {
    Form->SetBounds(80, 80, 300, 220);
    Form->SetColor(clWhite);
    Box = Make<TcxCustomGroupBox>(Form.get());
    Box->Style()->LookAndFeel()->SetKind(AKind);
    Box->Style()->LookAndFeel()->SetNativeStyle(ANative);
    Box->Style()->SetColor(clWhite);
    Box->SetParent(Form.get());
    Box->SetBounds(10, 10, 200, 120);
    Box->SetCaption(ACaption);
    Form->Show();
    PumpQueuedMessages();
  }
  TcxGroupBoxViewInfo* ViewInfo() const { return Box->GroupBoxViewInfo(); }
};

}  // namespace

TEST(cxGroupBoxLayout, ClassicCaptionRectangles) {
  const TSize text(40, 13);
  struct TCase {
    TcxCaptionAlignment Alignment;
    TRect Expected;  // a 200 x 100 box with a 3-pixel shadow
  } cases[] = {
      {alTopLeft, TRect(8, 0, 48, 13)},         {alTopCenter, TRect(78, 0, 118, 13)},
      {alTopRight, TRect(149, 0, 189, 13)},     {alBottomLeft, TRect(8, 87, 48, 100)},
      {alBottomCenter, TRect(78, 87, 118, 100)}, {alBottomRight, TRect(149, 87, 189, 100)},
      {alLeftTop, TRect(0, 8, 13, 49)},         {alLeftCenter, TRect(0, 28, 13, 69)},
      {alLeftBottom, TRect(0, 48, 13, 89)},     {alRightTop, TRect(187, 8, 200, 48)},
      {alRightCenter, TRect(187, 30, 200, 70)}, {alRightBottom, TRect(187, 52, 200, 92)},
      {alCenterCenter, TRect(78, 42, 118, 55)},
  };
  for (auto& c : cases)
    EXPECT_EQ(cxGroupBoxClassicCaptionRect(c.Alignment, text, 200, 100, 3), c.Expected) << c.Alignment;
}

TEST(cxGroupBoxLayout, PanelCaptionIndentsAndPlacement) {
  const TRect bounds(0, 0, 200, 100);
  struct TCase {
    TcxCaptionAlignment Alignment;
    TRect Inner, Caption;  // border 1, indent 5, caption 40 x 13
  } cases[] = {
      {alTopLeft, TRect(6, 6, 199, 99), TRect(6, 6, 46, 19)},
      {alBottomRight, TRect(1, 1, 194, 94), TRect(154, 81, 194, 94)},
      {alCenterCenter, TRect(1, 1, 199, 99), TRect(80, 43, 120, 56)},
      {alLeftCenter, TRect(6, 1, 199, 99), TRect(6, 43, 46, 56)},
      {alTopCenter, TRect(1, 6, 199, 99), TRect(80, 6, 120, 19)},
  };
  for (auto& c : cases) {
    const TRect inner = cxGroupBoxPanelInnerRect(c.Alignment, bounds, 1, 5);
    EXPECT_EQ(inner, c.Inner) << c.Alignment;
    EXPECT_EQ(cxGroupBoxPanelCaptionRect(c.Alignment, inner, TSize(40, 13)), c.Caption) << c.Alignment;
  }
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* box = Make<TcxCustomGroupBox>(form.get());
  box->PanelStyle()->SetCaptionIndent(1);
  EXPECT_EQ(box->PanelStyle()->CaptionIndent(), 2);
  box->PanelStyle()->SetCaptionIndent(0);
  EXPECT_EQ(box->PanelStyle()->CaptionIndent(), 2);
}

TEST(cxGroupBoxLayout, ChildrenAlignInsideTheFrameBelowTheCaption) {
  TGroupBoxForm f;
  auto* child = Make<TButton>(f.Form.get());
  child->SetParent(f.Box);
  child->SetAlign(alClient);
  PumpQueuedMessages();
  TcxCanvas* canvas = cxGetSharedScreenCanvas();
  canvas->SetFont(f.Box->CaptionFont());
  const int captionHeight = canvas->TextHeight(L"Wg");
  EXPECT_GE(child->Top(), captionHeight);
  EXPECT_GT(child->Left(), 0);
  EXPECT_LT(child->Left() + child->Width(), 200);
  // The frame line runs through the caption's middle.
  EXPECT_EQ(f.ViewInfo()->BorderRect.Top, captionHeight / 2 + 1);
  EXPECT_EQ(f.ViewInfo()->CaptionRect.Left, 8);
  // A centred caption leaves the frame on all sides.
  f.Box->SetAlignment(alCenterCenter);
  PumpQueuedMessages();
  EXPECT_EQ(f.ViewInfo()->BorderRect.Top, f.ViewInfo()->BorderRect.Left);
  // The panel style shrinks the children's area by its border width.
  f.Box->PanelStyle()->SetBorderWidth(7);
  f.Box->PanelStyle()->SetActive(true);
  PumpQueuedMessages();
  EXPECT_GE(child->Left(), 7);
  EXPECT_GE(child->Top(), 7);
}

TEST(cxGroupBoxInput, NeverFocusedByAClickAndTheAcceleratorFocusesTheFirstChild) {
  TGroupBoxForm f(L"&Group");
  EXPECT_FALSE(f.Box->TabStop());
  auto* child = Make<TButton>(f.Form.get());
  child->SetParent(f.Box);
  child->SetBounds(20, 30, 80, 24);
  PumpQueuedMessages();
  // From the mouse and the keyboard, through the application's loop.
  const auto loop = [] {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  };
  const TPoint at = f.Box->ClientToScreen(TPoint(150, 90));
  ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}, false, false, loop));
  EXPECT_FALSE(f.Box->Focused());
  EXPECT_FALSE(child->Focused());
  ASSERT_TRUE(PressKeys({{WORD(VK_MENU), false}, {WORD('X'), false}, {WORD('X'), true}, {WORD(VK_MENU), true}},
                        false, loop));
  EXPECT_FALSE(child->Focused());
  ASSERT_TRUE(PressKeys({{WORD(VK_MENU), false}, {WORD('G'), false}, {WORD('G'), true}, {WORD(VK_MENU), true}},
                        false, loop));
  PumpQueuedMessages();
  EXPECT_TRUE(child->Focused());
}

TEST(cxGroupBoxDrawing, FrameAndCaptionInEachLook) {
  struct TCase {
    TcxLookAndFeelKind Kind;
    bool Native;
  } cases[] = {{lfFlat, false}, {lfStandard, false}, {lfUltraFlat, false}, {lfOffice11, false}, {lfStandard, true}};
  for (auto& c : cases) {
    if (c.Native && !dxIsThemeUsableFor(totButton)) continue;
    TGroupBoxForm f(L"Caption", c.Kind, c.Native);
    if (c.Kind == lfUltraFlat || c.Kind == lfOffice11) f.Box->Style()->SetBorderStyle(ebsSingle);
    PumpQueuedMessages();
    TTestWindowPixels pixels(f.Box->Handle());
    const TRect caption = f.ViewInfo()->CaptionRect;
    EXPECT_GT(pixels.NotWhite(caption), 10) << "caption, look " << c.Kind;
    // The frame crosses the bottom middle and the left middle; the inside stays clear.
    EXPECT_GT(pixels.NotWhite(TRect(90, 100, 110, 120)), 0) << "bottom edge, look " << c.Kind;
    EXPECT_GT(pixels.NotWhite(TRect(0, 50, 6, 70)), 0) << "left edge, look " << c.Kind;
    EXPECT_EQ(pixels.NotWhite(TRect(40, 40, 160, 90)), 0) << "inside, look " << c.Kind;
  }
}

// An Office 2003 panel fills by its background kind, also where the Office
// 2003 look counts as native (visual styles are on).
TEST(cxGroupBoxDrawing, AnOffice2003PanelFillsByItsBackgroundKind) {
  TGroupBoxForm f(L"Panel", lfOffice11, false);
  f.Box->PanelStyle()->SetActive(true);
  PumpQueuedMessages();
  EXPECT_EQ(f.ViewInfo()->NativeStyle, dxIsThemeUsableFor(totEdit)) << "the Office 2003 look counts as native";
  const TColor first = dxOffice11Palette.DockFirst, second = dxOffice11Palette.DockSecond;
  struct TCase {
    TcxPanelOffice11BackgroundKind Kind;
    COLORREF Middle;
  } cases[] = {
      {pobkOffice11Color, COLORREF(ColorToRGB(dxMixColors(first, second, 50)))},
      {pobkStyleColor, RGB(255, 255, 255)},
  };
  for (auto& c : cases) {
    f.Box->PanelStyle()->SetOfficeBackgroundKind(c.Kind);
    PumpQueuedMessages();
    TTestWindowPixels pixels(f.Box->Handle());
    EXPECT_EQ(pixels.At(100, 90), c.Middle) << c.Kind;
  }
  f.Box->PanelStyle()->SetOfficeBackgroundKind(pobkGradient);
  PumpQueuedMessages();
  TTestWindowPixels gradient(f.Box->Handle());
  EXPECT_NE(gradient.At(100, 30), gradient.At(100, 110)) << "a gradient from top to bottom";
}

TEST(cxGroupBoxDrawing, CustomDrawThatIsDoneSuppressesAllPainting) {
  struct TDone : TObject {
    void Draw(TObject*, bool& ADone) { ADone = true; }
  } done;
  TGroupBoxForm f;
  f.Box->SetOnCustomDraw(TcxGroupBoxCustomDrawEvent::Bind<&TDone::Draw>(&done));
  f.Box->Style()->SetColor(clRed);
  PumpQueuedMessages();
  TTestWindowPixels pixels(f.Box->Handle());
  int red = 0;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x) red += pixels.At(x, y) == RGB(255, 0, 0);
  EXPECT_EQ(red, 0);
  EXPECT_EQ(pixels.NotWhite(f.ViewInfo()->CaptionRect), 0);
}

TEST(cxGroupBoxDrawing, AnEmptyCaptionHasNoCaptionRectangle) {
  TGroupBoxForm f(L"");
  EXPECT_TRUE(f.ViewInfo()->CaptionRect.IsEmpty());
  EXPECT_TRUE(f.ViewInfo()->TextRect.IsEmpty());
  EXPECT_FALSE(f.Box->HasNonClientArea());
  EXPECT_NE(WM_DXUPDATENONCLIENTAREA(), 0u);
}

TEST(cxGroupBoxDrawing, SideCaptionsAreDrawnRotatedExceptInAPanel) {
  TGroupBoxForm f(L"Caption");
  f.Box->SetAlignment(alLeftTop);
  PumpQueuedMessages();
  EXPECT_TRUE(f.Box->IsVerticalCaption());
  const TRect caption = f.ViewInfo()->CaptionRect;
  EXPECT_GT(caption.Height(), caption.Width());
  TTestWindowPixels pixels(f.Box->Handle());
  // The inked pixels of the caption run down, not across.
  int top = 1000, bottom = -1, left = 1000, right = -1;
  for (int y = caption.Top; y < caption.Bottom; ++y)
    for (int x = caption.Left; x < caption.Right; ++x)
      if (pixels.At(x, y) != RGB(255, 255, 255) && pixels.At(x, y) != COLORREF(ColorToRGB(clBtnShadow)) &&
          pixels.At(x, y) != COLORREF(ColorToRGB(clBtnHighlight))) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(bottom, top);
  EXPECT_GT(bottom - top, 2 * (right - left));

  f.Box->PanelStyle()->SetActive(true);
  PumpQueuedMessages();
  EXPECT_FALSE(f.Box->IsVerticalCaption());
  EXPECT_GT(f.ViewInfo()->CaptionRect.Width(), f.ViewInfo()->CaptionRect.Height());
}

TEST(cxGroupBoxInput, RealTabSkipsTheBoxItselfAndReachesItsChildren) {
  TEditorKeyForm keys(TRect(60, 60, 360, 260));
  auto* before = Make<TButton>(keys.Form());
  before->SetParent(keys.Form());
  before->SetBounds(10, 10, 80, 24);
  auto* box = Make<TcxCustomGroupBox>(keys.Form());
  box->SetParent(keys.Form());
  box->SetBounds(10, 40, 200, 100);
  box->SetCaption(L"Group");
  auto* inside = Make<TButton>(keys.Form());
  inside->SetParent(box);
  inside->SetBounds(10, 30, 80, 24);
  auto* after = Make<TButton>(keys.Form());
  after->SetParent(keys.Form());
  after->SetBounds(10, 150, 80, 24);
  before->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == before->Handle(); }));
  auto tab = [&](bool AShift) {
    if (AShift)
      keys.Send({{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}});
    else
      keys.Tap(VK_TAB);
  };
  tab(false);
  EXPECT_EQ(GetFocus(), inside->Handle());
  tab(false);
  EXPECT_EQ(GetFocus(), after->Handle());
  tab(true);
  EXPECT_EQ(GetFocus(), inside->Handle());
  EXPECT_FALSE(box->Focused());
}

namespace {

// A skin whose group box content is lime and whose caption band is yellow.
class TGroupBoxLimeSkin : public TcxCustomLookAndFeelPainter {
 public:
  void DrawGroupBoxContent(TcxCanvas* ACanvas, const TRect& ABorderRect, TcxGroupBoxCaptionPosition,
                           TcxBorders) const override {
    ACanvas->FillRect(ABorderRect, clLime);
  }
  void DrawGroupBoxCaption(TcxCanvas* ACanvas, const TRect& ACaptionRect, TcxGroupBoxCaptionPosition) const override {
    ACanvas->FillRect(ACaptionRect, clYellow);
  }
  TRect GroupBoxBorderSize(bool ACaption, TcxGroupBoxCaptionPosition) const override {
    return ACaption ? TRect(2, 2, 2, 2) : TRect(1, 1, 1, 1);
  }
};
const TGroupBoxLimeSkin GroupBoxLimeSkin;

// Puts the lime skin on the box, which then takes its caption into a frame.
void SkinWithLime(TcxCustomGroupBox* ABox) {
  ABox->Style()->LookAndFeel()->SetSkinPainter(&GroupBoxLimeSkin);
  ABox->LayoutChanged();
  PumpQueuedMessages();
}

// What the custom-draw handlers were given, and whether they take over.
struct TGroupBoxDrawLog : TObject {
  bool TakeBackground = false;
  int Backgrounds = 0, Captions = 0, Measures = 0;
  TcxCustomLookAndFeelPainterClass BackgroundPainter = nullptr, CaptionPainter = nullptr, MeasurePainter = nullptr;
  TRect CaptionBounds;
  int OfferedHeight = 0, NewHeight = -1;
  void Background(TObject*, TcxCanvas* ACanvas, const TRect& ABounds, TcxCustomLookAndFeelPainterClass APainter,
                  bool& ADone) {
    ++Backgrounds;
    BackgroundPainter = APainter;
    if (!TakeBackground) return;
    ACanvas->FillRect(ABounds, clRed);
    ADone = true;
  }
  void Caption(TObject*, TcxCanvas*, const TRect& ABounds, TcxCustomLookAndFeelPainterClass APainter, bool&) {
    ++Captions;
    CaptionPainter = APainter;
    CaptionBounds = ABounds;
  }
  void Measure(TObject*, TcxCustomLookAndFeelPainterClass APainter, int& AHeight) {
    ++Measures;
    MeasurePainter = APainter;
    OfferedHeight = AHeight;
    if (NewHeight >= 0) AHeight = NewHeight;
  }
};

}  // namespace

TEST(cxGroupBoxDrawing, SkinnedBackgroundAndCaptionGoThroughTheCustomDrawEvents) {
  TGroupBoxForm f(L"Caption");
  TGroupBoxDrawLog log;
  f.Box->SetOnCustomDrawContentBackground(TcxGroupBoxCustomDrawElementEvent::Bind<&TGroupBoxDrawLog::Background>(&log));
  f.Box->SetOnCustomDrawCaption(TcxGroupBoxCustomDrawElementEvent::Bind<&TGroupBoxDrawLog::Caption>(&log));
  f.Box->SetOnMeasureCaptionHeight(TcxGroupBoxMeasureCaptionHeightEvent::Bind<&TGroupBoxDrawLog::Measure>(&log));
  SkinWithLime(f.Box);
  ASSERT_TRUE(f.Box->HasNonClientArea());
  // The band offered for measuring is the caption's height and the skin's two margins.
  EXPECT_EQ(log.MeasurePainter, &GroupBoxLimeSkin);
  EXPECT_EQ(log.OfferedHeight, f.ViewInfo()->CaptionRect.Height());
  EXPECT_GT(log.OfferedHeight, 4);
  {
    TTestWindowPixels pixels(f.Box->Handle());
    EXPECT_EQ(pixels.At(pixels.Width() / 2, pixels.Height() / 2), RGB(0, 255, 0)) << "the skin's content";
  }
  EXPECT_EQ(log.BackgroundPainter, &GroupBoxLimeSkin);
  // A handler that takes the background over replaces the skin's content.
  log.TakeBackground = true;
  {
    TTestWindowPixels pixels(f.Box->Handle());
    EXPECT_EQ(pixels.At(pixels.Width() / 2, pixels.Height() / 2), RGB(255, 0, 0));
  }
  // The caption, in the window frame, is offered to its handler with its rectangle.
  KeepsResourcesOnPurpose("the shared paint canvas keeps the brush of the caption band it drew in the window frame");
  RedrawWindow(f.Box->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  PumpQueuedMessages();
  EXPECT_GT(log.Captions, 0);
  EXPECT_EQ(log.CaptionPainter, &GroupBoxLimeSkin);
  EXPECT_EQ(log.CaptionBounds, f.ViewInfo()->CaptionRect);
  // A measured height resizes the band on its inner side.
  const int top = f.ViewInfo()->CaptionRect.Top;
  log.NewHeight = log.OfferedHeight + 7;
  f.Box->LayoutChanged();
  PumpQueuedMessages();
  EXPECT_EQ(f.ViewInfo()->CaptionRect.Top, top);
  EXPECT_EQ(f.ViewInfo()->CaptionRect.Height(), log.NewHeight);
  f.Box->Style()->LookAndFeel()->SetSkinPainter(nullptr);
}

namespace {

// Frees the box the first time any of its handlers calls.
struct TGroupBoxFreer : TObject {
  int Calls = 0;
  void Free(TObject* Sender) {
    if (++Calls == 1) TObject::Free(Sender);
  }
  void Draw(TObject* Sender, bool&) { Free(Sender); }
  void DrawElement(TObject* Sender, TcxCanvas*, const TRect&, TcxCustomLookAndFeelPainterClass, bool&) {
    Free(Sender);
  }
  void Measure(TObject* Sender, TcxCustomLookAndFeelPainterClass, int&) { Free(Sender); }
};

}  // namespace

// The accelerator focuses the box's first child, and the box's OnEnter may
// free it: the box is not touched afterwards (freed memory is unreadable
// here), and the form goes on.
TEST(cxGroupBoxInput, AnEnterHandlerThatFreesTheBoxAsItsAcceleratorFocusesItEndsIt) {
  THeapGuard guard;
  TGroupBoxForm f(L"&Group");
  cxtest::Activate(f.Form->Handle());
  auto* before = Make<TButton>(f.Form.get());
  before->SetParent(f.Form.get());
  before->SetBounds(220, 10, 60, 24);
  auto* child = Make<TButton>(f.Form.get());
  child->SetParent(f.Box);
  child->SetBounds(20, 30, 80, 24);
  PumpQueuedMessages();
  before->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return before->Focused(); }));
  TGroupBoxFreer freer;
  f.Box->OnEnter = TNotifyEvent::Bind<&TGroupBoxFreer::Free>(&freer);
  TAliveScope alive{f.Box};
  cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput('G', false), cxtest::KeyInput('G', true),
                      cxtest::KeyInput(VK_MENU, true)});
  ASSERT_TRUE(WaitUntil([&] { return !alive; }, [] {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }));
  PumpQueuedMessages();
  EXPECT_EQ(freer.Calls, 1);
  before->SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return before->Focused(); }));
}

// Each draw handler may free the box it paints: in the client area, and,
// under a skin, the background and the caption in the window frame. Changing
// the frame (a new layout or caption) paints it at once, inside the system's
// call, and resizing runs OnResize inside it: a caption draw or resize handler
// there may free the box too, skinned or plain. Nothing of the box is touched
// afterwards (freed memory is unreadable here), and the form paints on.
TEST(cxGroupBox, AHandlerMayFreeTheBoxAsItIsDrawnLaidOutOrResized) {
  enum THandler { hDraw, hCaption, hBackground, hResize };
  const auto repaint = [](TcxCustomGroupBox* ABox) {
    RedrawWindow(ABox->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpQueuedMessages();
  };
  const struct {
    const char* Name;
    THandler Handler;
    bool Skinned;
    void (*Act)(TcxCustomGroupBox*);
  } cases[] = {
      {"the whole box drawn", hDraw, false, repaint},
      {"the caption drawn", hCaption, false, repaint},
      {"the caption drawn in the window frame, skinned", hCaption, true, repaint},
      {"the background drawn, skinned", hBackground, true, repaint},
      {"a new layout", hCaption, true, [](TcxCustomGroupBox* ABox) { ABox->LayoutChanged(); }},
      {"a new caption", hCaption, true, [](TcxCustomGroupBox* ABox) { ABox->SetCaption(L"Other"); }},
      {"a resize, skinned", hResize, true, [](TcxCustomGroupBox* ABox) { ABox->SetBounds(10, 10, 150, 100); }},
      {"a resize, plain", hResize, false, [](TcxCustomGroupBox* ABox) { ABox->SetBounds(10, 10, 150, 100); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    TEscapedExceptions escapes;
    {
      THeapGuard guard;
      TGroupBoxForm f(L"Caption");
      if (c.Skinned) {
        SkinWithLime(f.Box);
        ASSERT_TRUE(f.Box->HasNonClientArea());
      }
      TGroupBoxFreer freer;
      const auto element = TcxGroupBoxCustomDrawElementEvent::Bind<&TGroupBoxFreer::DrawElement>(&freer);
      switch (c.Handler) {
        case hDraw: f.Box->SetOnCustomDraw(TcxGroupBoxCustomDrawEvent::Bind<&TGroupBoxFreer::Draw>(&freer)); break;
        case hCaption: f.Box->SetOnCustomDrawCaption(element); break;
        case hBackground: f.Box->SetOnCustomDrawContentBackground(element); break;
        case hResize: f.Box->OnResize = TNotifyEvent::Bind<&TGroupBoxFreer::Free>(&freer); break;
      }
      TAliveScope alive{f.Box};
      c.Act(f.Box);
      EXPECT_FALSE(alive);
      EXPECT_EQ(freer.Calls, 1);
      PumpQueuedMessages();
      RedrawWindow(f.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      PumpQueuedMessages();
    }
    // Nothing is raised from the window procedures, also as the form goes.
    PumpQueuedMessages();
    EXPECT_EQ(escapes.Messages, std::vector<std::string>{}) << AddressSpacePicture();
  }
}

// The caption in the window frame is drawn on the window's DC. A caption
// handler that frees the box destroys the window, and the system takes that DC
// back; a paint the handler goes on with (here: DCs taken for the form) may be
// handed the very same DC. The frame's painting touches it no more: it
// neither restores nor deselects anything on it, nor releases it.
TEST(cxGroupBoxDrawing, ACaptionHandlerFreeingTheBoxLeavesItsFormerDCToItsNextHolder) {
  struct THandler : TObject {
    HWND Form = nullptr;
    HDC Held = nullptr;
    HFONT Font = nullptr;
    int Calls = 0;
    void DrawElement(TObject* Sender, TcxCanvas* ACanvas, const TRect&, TcxCustomLookAndFeelPainterClass, bool&) {
      if (++Calls > 1) return;
      const HDC frame = ACanvas->Handle();
      TObject::Free(Sender);
      // Wine hands the freed window's DC to one of the next DCs asked for.
      std::vector<HDC> others;
      for (int i = 0; i < 8 && !Held; ++i) {
        HDC dc = GetDC(Form);
        if (dc == frame) Held = dc;
        else others.push_back(dc);
      }
      for (HDC dc : others) ReleaseDC(Form, dc);
      if (Held) SelectObject(Held, Font);
    }
  };
  TGroupBoxForm f(L"Caption");
  SkinWithLime(f.Box);
  ASSERT_TRUE(f.Box->HasNonClientArea());
  THandler handler;
  handler.Form = f.Form->Handle();
  handler.Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  f.Box->SetOnCustomDrawCaption(TcxGroupBoxCustomDrawElementEvent::Bind<&THandler::DrawElement>(&handler));
  TAliveScope alive{f.Box};
  RedrawWindow(f.Box->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(alive);
  ASSERT_EQ(handler.Calls, 1);
  ASSERT_NE(handler.Held, nullptr) << "the freed window's DC was not handed on";
  EXPECT_EQ(GetCurrentObject(handler.Held, OBJ_FONT), handler.Font) << "the next holder's font was reset";
  EXPECT_EQ(ReleaseDC(handler.Form, handler.Held), 1) << "the DC was released from under its next holder";
  DeleteObject(handler.Font);
  PumpQueuedMessages();
}

// The frame may be painted while a paint further up the stack draws through
// the shared paint canvas on a canvas it wraps (a bitmap's): the caption goes
// to the window's DC, and the outer paint gets its canvas back on its own DC.
TEST(cxGroupBoxDrawing, TheFramePaintedInsideAnotherPaintGivesItsCanvasBack) {
  TGroupBoxForm f(L"Caption");
  SkinWithLime(f.Box);
  ASSERT_TRUE(f.Box->HasNonClientArea());
  auto* bitmap = Make<TBitmap>();
  bitmap->SetWidth(8);
  bitmap->SetHeight(8);
  const HDC own = bitmap->Canvas()->Handle();
  TcxPaintCanvas* shared = cxGetSharedPaintCanvas();
  shared->BeginPaint(bitmap->Canvas());
  SendMessageW(f.Box->Handle(), WM_NCPAINT, 1, 0);
  EXPECT_EQ(shared->Canvas(), bitmap->Canvas());
  EXPECT_TRUE(bitmap->Canvas()->HandleAllocated());
  EXPECT_EQ(bitmap->Canvas()->Handle(), own);
  shared->EndPaint();
  TObject::Free(bitmap);
  f.Box->Style()->LookAndFeel()->SetSkinPainter(nullptr);
}

// The caption's measure handler, asked as the skinned layout is calculated,
// may free the box: the layout asked again from code, or a new caption, then
// touch nothing of it.
TEST(cxGroupBoxLayout, AMeasureHandlerMayFreeTheBox) {
  const struct {
    const char* Name;
    void (*Act)(TcxCustomGroupBox*);
  } cases[] = {
      {"the layout asked again", [](TcxCustomGroupBox* ABox) { ABox->LayoutChanged(); }},
      {"a new caption", [](TcxCustomGroupBox* ABox) { ABox->SetCaption(L"Other"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    THeapGuard guard;
    TGroupBoxForm f(L"Caption");
    SkinWithLime(f.Box);
    TGroupBoxFreer freer;
    f.Box->SetOnMeasureCaptionHeight(TcxGroupBoxMeasureCaptionHeightEvent::Bind<&TGroupBoxFreer::Measure>(&freer));
    TAliveScope alive{f.Box};
    c.Act(f.Box);
    PumpQueuedMessages();
    EXPECT_FALSE(alive);
    EXPECT_EQ(freer.Calls, 1);
    RedrawWindow(f.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpQueuedMessages();
  }
}

// Put on a form on the screen, a skinned box gets its window and is shown,
// and the system paints the new window's frame before the showing returns:
// a caption handler there that frees the box ends the showing.
TEST(cxGroupBoxDrawing, ACaptionHandlerFreeingTheBoxAsItIsFirstShownEndsTheShowing) {
  THeapGuard guard;
  TGroupBoxForm f(L"Caption");
  auto* box = Make<TcxCustomGroupBox>(f.Form.get());
  box->Style()->LookAndFeel()->SetSkinPainter(&GroupBoxLimeSkin);
  box->SetBounds(10, 140, 200, 60);
  box->SetCaption(L"Second");
  TGroupBoxFreer freer;
  box->SetOnCustomDrawCaption(TcxGroupBoxCustomDrawElementEvent::Bind<&TGroupBoxFreer::DrawElement>(&freer));
  TAliveScope alive{box};
  box->SetParent(f.Form.get());
  EXPECT_FALSE(alive);
  EXPECT_EQ(freer.Calls, 1);
  PumpQueuedMessages();
  EXPECT_EQ(f.Form->ControlCount(), 1);
  RedrawWindow(f.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpQueuedMessages();
}

// A new font reaches the box's controls that take their parent's: a
// sized-to-fit label takes the size of its text, and its OnResize may free
// the box. Nothing of the box is touched afterwards.
TEST(cxGroupBox, AFontChangeWhoseChildsResizeFreesTheBoxEndsThere) {
  struct TBoxFreer : TObject {
    TObject* Victim = nullptr;
    int Calls = 0;
    void Resized(TObject*) {
      if (++Calls == 1) TObject::Free(Victim);
    }
  };
  KeepsResourcesOnPurpose("the shared font cache keeps the doubled size's font, freed or not");
  for (bool byStyle : {false, true}) {
    SCOPED_TRACE(byStyle ? "the style's font" : "the control's font");
    TEscapedExceptions escapes;
    {
      THeapGuard guard;
      TGroupBoxForm f(L"Caption");
      auto* label = Make<TLabel>(f.Form.get());
      label->SetParent(f.Box);
      label->SetCaption(L"Text");
      PumpQueuedMessages();
      TBoxFreer freer;
      freer.Victim = f.Box;
      label->OnResize = TNotifyEvent::Bind<&TBoxFreer::Resized>(&freer);
      TAliveScope alive{f.Box};
      if (byStyle)
        f.Box->Style()->Font()->SetSize(f.Box->Style()->Font()->Size() * 2);
      else
        f.Box->Font()->SetSize(f.Box->Font()->Size() * 2);
      EXPECT_FALSE(alive);
      EXPECT_EQ(freer.Calls, 1);
      PumpQueuedMessages();
    }
    PumpQueuedMessages();
    EXPECT_EQ(escapes.Messages, std::vector<std::string>{}) << AddressSpacePicture();
  }
}
