#include "platform/WinApi.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditPaintUtils.h"
#include "editors/core/cxEditViewData.h"

#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"
#include "tests/support/MouseInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

using cnvtest::TCanvasBitmap;

namespace {

// An editor's view info without any window: properties, a style and the
// view data's calculation for given bounds, painted on a bitmap.
struct TViewPaint {
  Owned<TcxCustomEditProperties> Properties{Make<TcxCustomEditProperties>(nullptr)};
  Owned<TcxEditStyle> Style{Make<TcxEditStyle>(nullptr, csNormal, nullptr, false)};
  Owned<TcxCustomEditViewInfo> ViewInfo{Make<TcxCustomEditViewInfo>()};
  bool Inplace = false;

  TViewPaint() {
    Style->SetTransparentBorder(false);
    Style->SetColor(clYellow);
    Style->SetBorderColor(clBlue);
  }
  TcxEditButton* AddButton(TcxEditButtonKind AKind, int AWidth) {
    TcxEditButton* button = Properties->Buttons()->Add();
    button->SetKind(AKind);
    button->SetWidth(AWidth);
    return button;
  }
  void Calculate(const TRect& ABounds, const TPoint& P = TPoint(-1, -1), TShiftState AShift = TShiftState(),
                 bool AMouse = false) {
    auto data = MakeOwned<TcxCustomEditViewData>(Properties.get(), Style.get(), Inplace);
    data->Focused = true;
    data->Calculate(ABounds, P, cxmbNone, AShift, ViewInfo.get(), AMouse);
  }
  void Paint(TCanvasBitmap& ABitmap, const TPoint& P = TPoint(-1, -1)) {
    Calculate(TRect(0, 0, ABitmap.Width(), ABitmap.Height()), P);
    ViewInfo->Paint(ABitmap.Canvas());
  }
};

COLORREF ViewPaintRgb(TColor AColor) { return ColorToRGB(AColor); }

// Handlers that record how they were asked and draw green when they take over.
struct TViewPaintCustomDraw : TObject {
  bool TakeBackground = false;
  int TakeButton = -1;
  bool TakeButtonBorder = false;
  bool TakeButtonBackground = false;
  int NullCanvasQueries = 0;
  int Paints = 0;

  void Background(TObject*, TcxCanvas* ACanvas, bool& AHandled) {
    AHandled = TakeBackground;
    if (!ACanvas) {
      ++NullCanvasQueries;
      return;
    }
    if (AHandled) cxFillRectWithColor(ACanvas, TRect(0, 0, 1000, 1000), clLime);
  }
  void Button(TObject*, TcxCanvas* ACanvas, int AIndex, bool& AHandled) {
    AHandled = AIndex == TakeButton;
    if (!ACanvas) ++NullCanvasQueries;
  }
  // The border and background handlers take the second button only.
  void ButtonBorder(TObject*, TcxCanvas* ACanvas, int AIndex, TRect&, TRect& AContent, bool& AHandled) {
    AHandled = TakeButtonBorder && AIndex == 1;
    if (!ACanvas) {
      ++NullCanvasQueries;
      return;
    }
    if (AHandled) AContent = TRect();  // the face alone, no arrow
  }
  void ButtonBackground(TObject*, TcxCanvas* ACanvas, const TRect& R, int AIndex, bool& AHandled) {
    AHandled = TakeButtonBackground && AIndex == 1;
    if (!ACanvas) {
      ++NullCanvasQueries;
      return;
    }
    if (AHandled) cxFillRectWithColor(ACanvas, R, clLime);
  }
  void Paint(TObject*, TcxCanvas*) { ++Paints; }

  void Attach(TcxCustomEditViewInfo* AViewInfo) {
    AViewInfo->OnDrawBackground = TcxEditDrawBackgroundEvent::Bind<&TViewPaintCustomDraw::Background>(this);
    AViewInfo->OnDrawButton = TcxEditDrawButtonEvent::Bind<&TViewPaintCustomDraw::Button>(this);
    AViewInfo->OnDrawButtonBorder = TcxEditDrawButtonBorderEvent::Bind<&TViewPaintCustomDraw::ButtonBorder>(this);
    AViewInfo->OnDrawButtonBackground = TcxEditDrawButtonBackgroundEvent::Bind<&TViewPaintCustomDraw::ButtonBackground>(this);
    AViewInfo->OnPaint = TcxEditPaintEvent::Bind<&TViewPaintCustomDraw::Paint>(this);
  }
};

}  // namespace

// A standalone editor's own paint draws its frame by border style, its drop
// shadow and its background; pixels outside the frame and shadow stay.
TEST(cxEditViewInfoPainting, FrameShadowAndBackgroundOfAStandaloneEditor) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  struct TProbe {
    int X, Y;
    TColor Expected;
  };
  struct TCase {
    const char* Name;
    TcxEditBorderStyle Border;
    bool Shadow;
    std::vector<TProbe> Probes;
  } cases[] = {
      {"single", ebsSingle, false, {{0, 10, clBlue}, {59, 10, clBlue}, {10, 0, clBlue}, {10, 10, clYellow}}},
      {"single with shadow",
       ebsSingle,
       true,
       // frame (0, 0, 57, 21), shadow 3 pixels right and below, offset by 3
       {{56, 10, clBlue}, {10, 20, clBlue}, {58, 10, clBtnShadow}, {10, 22, clBtnShadow}, {58, 1, clRed},
        {1, 22, clRed}, {55, 10, clYellow}}},
      {"3-D", ebs3D, false, {{0, 10, clBtnShadow}, {1, 10, cl3DDkShadow}, {59, 10, clBtnHighlight}, {10, 10, clYellow}}},
      {"flat", ebsFlat, false, {{0, 10, clBtnShadow}, {1, 10, clBtnFace}, {10, 10, clYellow}}},
      {"none", ebsNone, false, {{0, 10, clYellow}, {59, 23, clYellow}}},
      // laid out as single, coloured by the look (the editor is focused)
      {"ultra-flat", ebsUltraFlat, false, {{0, 10, cxHighlightBorderColor(false)}, {1, 10, clYellow}}},
      {"Office 2003", ebsOffice11, false, {{59, 10, cxHighlightBorderColor(true)}, {58, 10, clYellow}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewPaint p;
    p.Style->SetBorderStyle(c.Border);
    p.Style->SetShadow(c.Shadow);
    TCanvasBitmap bitmap(60, 24, clRed);
    p.Paint(bitmap);
    for (const TProbe& probe : c.Probes)
      EXPECT_EQ(bitmap.Pixel(probe.X, probe.Y), ViewPaintRgb(probe.Expected)) << probe.X << "," << probe.Y;
  }
}

// What shows under the content by background kind: a transparent editor
// leaves the pixels under it (standalone still framed), in place a custom
// handler takes over when it says so.
TEST(cxEditViewInfoPainting, BackgroundKinds) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  struct TCase {
    const char* Name;
    bool Inplace, Transparent, Custom;
    TcxEditBackgroundKind Kind;
    TColor Interior, Edge;
  } cases[] = {
      {"standalone plain", false, false, false, ebkPlain, clYellow, clBlue},
      {"standalone transparent", false, true, false, ebkParentControls, clRed, clBlue},
      {"in place solid", true, false, false, ebkSolid, clYellow, clYellow},
      {"in place transparent", true, true, false, ebkNone, clRed, clRed},
      {"in place custom", true, false, true, ebkCustom, clLime, clLime},
      // A handler is an in-place host's: a standalone editor neither asks nor draws with it.
      {"standalone with a handler", false, false, true, ebkPlain, clYellow, clBlue},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewPaint p;
    p.Inplace = c.Inplace;
    p.Style->SetBorderStyle(ebsSingle);
    p.AddButton(bkEllipsis, 16);
    TViewPaintCustomDraw handlers;
    handlers.TakeBackground = c.Custom;
    handlers.Attach(p.ViewInfo.get());
    p.ViewInfo->Transparent = c.Transparent;
    TCanvasBitmap bitmap(60, 20, clRed);
    p.Paint(bitmap);
    EXPECT_EQ(p.ViewInfo->GetBackgroundKind(), c.Kind);
    EXPECT_EQ(p.ViewInfo->IsBackgroundTransparent(), c.Kind != ebkPlain && c.Kind != ebkSolid);
    EXPECT_EQ(bitmap.Pixel(10, 10), ViewPaintRgb(c.Interior));
    EXPECT_EQ(bitmap.Pixel(0, 10), ViewPaintRgb(c.Edge));
    // The button is drawn whatever lies under it.
    const TRect button = p.ViewInfo->ButtonsInfo[0]->Bounds;
    EXPECT_EQ(bitmap.Pixel(button.Left + 3, 3), ViewPaintRgb(clBtnFace));
    EXPECT_EQ(handlers.Paints, 1);
    EXPECT_EQ(p.ViewInfo->DrawBackground(bitmap.Canvas()), c.Inplace && c.Custom);
  }
}

// The parent's themed background shows through an editor that uses it (a
// themed check box), not one that only takes its parent's colour.
TEST(cxEditViewInfoPainting, OnlyAnEditorThatUsesItsParentsBackgroundShowsIt) {
  struct TParentLookEdit : TcxCustomEdit {
    using TcxCustomEdit::TcxCustomEdit;
    bool UsesBackground = false, PrefersColor = false;
    bool UsesParentBackground() override { return UsesBackground; }
    bool PrefersParentColor() override { return PrefersColor; }
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = static_cast<TParentLookEdit*>(Make<TParentLookEdit>(form.get()));
  const struct {
    bool UsesBackground, PrefersColor;
    TcxEditBackgroundKind Kind;
  } cases[] = {{false, false, ebkPlain}, {false, true, ebkPlain}, {true, false, ebkParentTheme}};
  for (const auto& c : cases) {
    edit->UsesBackground = c.UsesBackground;
    edit->PrefersColor = c.PrefersColor;
    TViewPaint p;
    p.ViewInfo->Edit = edit;
    p.Calculate(TRect(0, 0, 60, 20));
    EXPECT_EQ(p.ViewInfo->GetBackgroundKind(), c.Kind) << c.UsesBackground << c.PrefersColor;
  }
}

// Custom-draw handlers: asked with no canvas they only answer; a handler
// that takes a button, its border or its background replaces that drawing.
TEST(cxEditViewInfoPainting, CustomDrawnButtons) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TViewPaint p;
  p.Style->SetBorderStyle(ebsNone);
  p.Style->SetButtonStyle(bts3D);
  p.AddButton(bkDown, 20);
  p.AddButton(bkDown, 20);
  TViewPaintCustomDraw handlers;
  handlers.Attach(p.ViewInfo.get());
  p.Calculate(TRect(0, 0, 80, 20));

  handlers.TakeButton = 1;
  EXPECT_FALSE(p.ViewInfo->IsCustomButton(0));
  EXPECT_TRUE(p.ViewInfo->IsCustomButton(1));
  EXPECT_TRUE(p.ViewInfo->IsCustomDrawButton(1));
  EXPECT_FALSE(p.ViewInfo->IsCustomBackground());
  EXPECT_GT(handlers.NullCanvasQueries, 0);

  struct TCase {
    const char* Name;
    int TakeButton;
    bool Border, Background;
    TColor Corner, Face;  // of the second button
  } cases[] = {
      {"nothing taken", -1, false, false, cl3DLight, clBtnFace},
      {"the whole button", 1, false, false, clYellow, clYellow},
      {"the border: the face fills all of it", -1, true, false, clBtnFace, clBtnFace},
      {"the background", -1, false, true, cl3DLight, clLime},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    handlers.TakeButton = c.TakeButton;
    handlers.TakeButtonBorder = c.Border;
    handlers.TakeButtonBackground = c.Background;
    TCanvasBitmap bitmap(80, 20, clYellow);
    p.Paint(bitmap);
    const TRect second = p.ViewInfo->ButtonsInfo[1]->Bounds;
    EXPECT_EQ(bitmap.Pixel(second.Left, second.Top), ViewPaintRgb(c.Corner));
    EXPECT_EQ(bitmap.Pixel(second.Left + 3, second.Top + 3), ViewPaintRgb(c.Face));
    // The first button is never affected.
    const TRect first = p.ViewInfo->ButtonsInfo[0]->Bounds;
    EXPECT_EQ(bitmap.Pixel(first.Left, first.Top), ViewPaintRgb(cl3DLight));
  }
}

// One hot or pressed button in each look: its frame and face colours.
TEST(cxEditViewInfoPainting, ButtonLooksByStyleAndState) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  struct TCase {
    const char* Name;
    TcxEditButtonStyle Style;
    TcxEditButtonState State;
    TColor Corner, Face;
  } cases[] = {
      {"3-D normal", bts3D, ebsNormal, cl3DLight, clBtnFace},
      {"3-D pressed", bts3D, ebsPressed, clBtnShadow, clBtnFace},
      {"flat normal", btsFlat, ebsNormal, clBtnFace, clBtnFace},
      {"hot-flat pressed", btsHotFlat, ebsPressed, clBtnShadow, clBtnText},
      {"ultra-flat hot", btsUltraFlat, ebsSelected, cxHighlightBorderColor(false), cxHotButtonColor(false, false)},
      {"ultra-flat normal", btsUltraFlat, ebsNormal, clWhite, clBtnFace},
      {"Office 2003 pressed", btsOffice11, ebsPressed, cxHighlightBorderColor(true), cxHotButtonColor(true, true)},
      {"simple hot turns flat", btsSimple, ebsSelected, clBtnFace, clBtnFace},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewPaint p;
    p.Style->SetBorderStyle(ebsNone);
    p.Style->SetButtonStyle(c.Style);
    p.Style->SetColor(clWhite);
    p.AddButton(bkEllipsis, 20);
    p.Calculate(TRect(0, 0, 20, 20));
    p.ViewInfo->ButtonsInfo[0]->Data.State = c.State;
    TCanvasBitmap bitmap(20, 20, clRed);
    p.ViewInfo->PaintEditButton(bitmap.Canvas(), 0);
    EXPECT_EQ(bitmap.Pixel(0, 0), ViewPaintRgb(c.Corner));
    EXPECT_EQ(bitmap.Pixel(3, 3), ViewPaintRgb(c.Face));
  }
}

// The Office 2003 gradient runs from the editor frame's top to its bottom;
// a skinned button is drawn by the skin inside the button only.
TEST(cxEditViewInfoPainting, GradientAndSkinnedButtons) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  {
    TViewPaint p;
    p.Style->SetBorderStyle(ebsNone);
    p.Style->SetButtonStyle(btsOffice11);
    p.Style->SetGradientButtons(true);
    p.AddButton(bkEllipsis, 20);
    p.Calculate(TRect(0, 0, 20, 40));
    TCanvasBitmap bitmap(20, 40, clRed);
    p.ViewInfo->PaintEditButton(bitmap.Canvas(), 0);
    EXPECT_NE(bitmap.Pixel(3, 2), bitmap.Pixel(3, 37));
    EXPECT_NE(bitmap.Pixel(3, 2), ViewPaintRgb(clRed));
    EXPECT_NE(bitmap.Pixel(3, 37), ViewPaintRgb(clRed));
  }
  {
    TViewPaint p;
    p.Style->SetBorderStyle(ebsNone);
    p.AddButton(bkDown, 20);
    p.Calculate(TRect(0, 0, 60, 20));
    p.ViewInfo->Painter = TcxUltraFlatLookAndFeelPainter::Instance();
    TCanvasBitmap bitmap(60, 20, clRed);
    p.ViewInfo->DrawButtons(bitmap.Canvas());
    const TRect button = p.ViewInfo->ButtonsInfo[0]->Bounds;
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool inside = x >= button.Left && x < button.Right;
        if (!inside) {
          EXPECT_EQ(bitmap.Pixel(x, y), ViewPaintRgb(clRed)) << x << "," << y;
        }
        if (inside && COLORREF(bitmap.Pixel(x, y)) != ViewPaintRgb(clRed)) ++drawn;
      }
    EXPECT_EQ(drawn, button.Width() * button.Height());
  }
}

// A hot ultra-flat button inside an editor's frame draws only its side
// towards the content: the sides on the frame stay the button's face, where
// a frame of its own would double the editor's border.
TEST(cxEditViewInfoPainting, AHotUltraFlatButtonInsideAFrameDrawsOnlyItsInnerSide) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TViewPaint p;
  p.Style->SetBorderStyle(ebsUltraFlat);
  p.Style->SetButtonStyle(btsUltraFlat);
  p.AddButton(bkGlyph, 20);
  p.Calculate(TRect(0, 0, 60, 20));
  TcxEditButtonViewInfo* button = p.ViewInfo->ButtonsInfo[0];
  ASSERT_EQ(button->Bounds, TRect(39, 1, 59, 19));
  button->Data.State = ebsSelected;
  TCanvasBitmap bitmap(60, 20, clRed);
  p.ViewInfo->PaintEditButton(bitmap.Canvas(), 0);
  const COLORREF frame = ViewPaintRgb(cxHighlightBorderColor(false));
  const COLORREF face = ViewPaintRgb(cxHotButtonColor(false, false));
  EXPECT_EQ(bitmap.Pixel(39, 10), frame);  // towards the content
  EXPECT_EQ(bitmap.Pixel(58, 10), face);   // on the editor's right border
  EXPECT_EQ(bitmap.Pixel(48, 1), face);    // on its top border
  EXPECT_EQ(bitmap.Pixel(48, 18), face);   // on its bottom border
  EXPECT_EQ(bitmap.Pixel(38, 10), ViewPaintRgb(clRed));
}

// What a change asks to repaint, as a region: only the changed buttons while
// the frame stays; all of it when the frame changed.
TEST(cxEditViewInfo, UpdateRegionOfAChange) {
  TViewPaint p;
  p.Style->SetBorderStyle(ebsSingle);
  p.AddButton(bkEllipsis, 20);
  p.AddButton(bkEllipsis, 20);
  p.Calculate(TRect(0, 0, 100, 20));
  auto old = MakeOwned<TcxCustomEditViewInfo>();
  old->Assign(p.ViewInfo.get());
  struct TCase {
    const char* Name;
    void (*Change)(TcxCustomEditViewInfo*);
    bool Interior, First, Second;
  } cases[] = {
      {"nothing", [](TcxCustomEditViewInfo*) {}, false, false, false},
      {"the second button's state", [](TcxCustomEditViewInfo* v) { v->ButtonsInfo[1]->Data.State = ebsPressed; },
       false, false, true},
      {"the border colour", [](TcxCustomEditViewInfo* v) { v->BorderColor = clRed; }, true, true, true},
      {"the native state", [](TcxCustomEditViewInfo* v) { v->NativeState = 3; }, true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto current = MakeOwned<TcxCustomEditViewInfo>();
    current->Assign(p.ViewInfo.get());
    current->Bounds = p.ViewInfo->Bounds;
    for (int i = 0; i < current->ButtonCount(); ++i) current->ButtonsInfo[i]->Bounds = p.ViewInfo->ButtonsInfo[i]->Bounds;
    c.Change(current.get());
    Owned<TcxRegion> region{current->GetUpdateRegion(old.get())};
    auto centre = [](const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); };
    EXPECT_EQ(region->PtInRegion(TPoint(10, 10)), c.Interior);
    EXPECT_EQ(region->PtInRegion(centre(current->ButtonsInfo[0]->Bounds)), c.First);
    EXPECT_EQ(region->PtInRegion(centre(current->ButtonsInfo[1]->Bounds)), c.Second);
  }
}

// A button's hint: its short part, below the cursor; nothing elsewhere.
TEST(cxEditViewInfo, ButtonHints) {
  TViewPaint p;
  p.Style->SetBorderStyle(ebsSingle);
  p.AddButton(bkEllipsis, 20)->SetHint(L"Open|Opens the file");
  p.AddButton(bkEllipsis, 20);
  p.Calculate(TRect(0, 0, 100, 20));
  const TRect first = p.ViewInfo->ButtonsInfo[0]->Bounds;
  const TPoint over(first.Left + 2, 5);
  TRect textRect, visible;
  bool multiLine = true;
  String text;
  ASSERT_TRUE(p.ViewInfo->NeedShowHint(nullptr, over, textRect, multiLine, text, visible));
  EXPECT_EQ(text, L"Open");
  EXPECT_FALSE(multiLine);
  EXPECT_EQ(visible, p.ViewInfo->ButtonsInfo[0]->VisibleBounds);
  EXPECT_EQ(textRect.Left, over.X);
  EXPECT_EQ(textRect.Top, over.Y + GetSystemMetrics(SM_CYCURSOR));
  EXPECT_GT(textRect.Width(), 0);
  const TRect second = p.ViewInfo->ButtonsInfo[1]->Bounds;
  EXPECT_FALSE(p.ViewInfo->NeedShowHint(nullptr, TPoint(second.Left + 2, 5), textRect, multiLine, text));
  EXPECT_FALSE(p.ViewInfo->NeedShowHint(nullptr, TPoint(10, 5), textRect, multiLine, text));
  EXPECT_TRUE(p.ViewInfo->IsHotTrack(TPoint(first.Left + 1, 1)));
  EXPECT_FALSE(p.ViewInfo->IsHotTrack(TPoint(10, 5)));
}

// The brush cache holds RGB values: a change of the system colours empties it.
TEST(cxEditPaintUtils, TheBrushCacheEmptiesOnASystemColourChange) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TcxSolidBrushCache* cache = cxGetSolidBrushCache();
  cxGetCachedBrush(static_cast<TColor>(0x123456));
  ASSERT_GT(cache->Depth(), 0);
  TcxSystemPaletteChangedListener* listener = cxSystemPaletteChangedListener();
  ASSERT_NE(listener, nullptr);
  SendMessageW(listener->WindowHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(cache->Depth(), 0);
}

namespace {

// A framed bare editor at (10, 10) on AForm, shown, with an ellipsis button when asked.
TcxCustomEdit* ShownFramedEdit(TForm* AForm, bool AWithButton) {
  AForm->SetBounds(0, 0, 300, 100);
  auto* edit = Make<TcxCustomEdit>(AForm);
  edit->SetParent(AForm);
  // The bare kind measures no content: automatic sizing would leave it a frame.
  edit->SetAutoSize(false);
  edit->SetBounds(10, 10, 160, 24);
  edit->Style()->SetBorderStyle(ebsSingle);
  if (AWithButton) edit->Properties()->Buttons()->Add()->SetKind(bkEllipsis);
  AForm->Show();
  PumpPending();
  return edit;
}

}  // namespace

// Once the editor is hot, the pointer entering a button invalidates that
// button, not the content (which an inner edit would repaint with a flicker).
TEST(cxEditViewInfo, PointerOverAButtonInvalidatesOnlyTheButton) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxCustomEdit* edit = ShownFramedEdit(form.get(), true);
  const HWND wnd = edit->Handle();
  // The pointer from the mouse, onto the content and then the button.
  auto moveTo = [edit](TPoint AClient) {
    const TPoint at = edit->ClientToScreen(AClient);
    return SendMouseInput({{at.X, at.Y, 0}});
  };
  ASSERT_TRUE(moveTo(TPoint(20, 12)));
  ASSERT_TRUE(edit->EditViewInfo()->ContainerState.Contains(csHotTrack));
  UpdateWindow(form->Handle());
  ValidateRect(wnd, nullptr);
  const TRect button = edit->EditViewInfo()->ButtonsInfo[0]->Bounds;
  const TPoint over((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
  ASSERT_TRUE(moveTo(over));
  ASSERT_EQ(edit->EditViewInfo()->ButtonsInfo[0]->Data.State, ebsSelected);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(wnd, region, FALSE);
  EXPECT_TRUE(PtInRegion(region, over.X, over.Y));
  EXPECT_FALSE(PtInRegion(region, 20, 12));
  DeleteObject(region);
}

// A refresh reads the real cursor: a shown editor under it is hot, one the cursor has left,
// or one that is hidden, is not.
TEST(cxEditViewInfo, ARefreshTakesTheHotStateFromTheCursor) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxCustomEdit* edit = ShownFramedEdit(form.get(), false);
  POINT inside{20, 12};
  ClientToScreen(edit->Handle(), &inside);
  struct Case {
    const char* Name;
    bool Over, Shown, Hot;
  } const cases[] = {{"over", true, true, true}, {"away", false, true, false}, {"over again", true, true, true},
                     {"hidden", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    edit->SetVisible(c.Shown);
    SetCursorPos(c.Over ? inside.x : 700, c.Over ? inside.y : 500);
    edit->ShortRefreshContainer(false);
    EXPECT_EQ(edit->EditViewInfo()->ContainerState.Contains(csHotTrack), c.Hot);
  }
}

// Under visual styles a framed standalone editor gets the themed frame and
// its inside the background colour; a themed button face differs from both.
TEST(cxEditViewInfoPainting, ThemedFrameAndButton) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  if (!dxAreThemesUsable()) GTEST_SKIP() << "visual styles are off";
  TViewPaint p;
  p.Style->SetBorderStyle(ebsSingle);
  p.Style->LookAndFeel()->SetNativeStyle(true);
  p.AddButton(bkEllipsis, 20);
  TCanvasBitmap bitmap(80, 24, clRed);
  p.Paint(bitmap);
  ASSERT_TRUE(p.ViewInfo->NativeStyle);
  EXPECT_TRUE(p.ViewInfo->ButtonsInfo[0]->Data.NativeStyle);
  EXPECT_EQ(p.ViewInfo->ButtonsInfo[0]->Data.NativeState, 1);
  EXPECT_NE(bitmap.Pixel(0, 12), ViewPaintRgb(clRed));
  EXPECT_NE(bitmap.Pixel(0, 12), ViewPaintRgb(clYellow));
  EXPECT_EQ(bitmap.Pixel(10, 12), ViewPaintRgb(clYellow));
  const TRect button = p.ViewInfo->ButtonsInfo[0]->Bounds;
  const COLORREF face = bitmap.Pixel((button.Left + button.Right) / 2, button.Top + 2);
  EXPECT_NE(face, ViewPaintRgb(clRed));
  EXPECT_NE(face, ViewPaintRgb(clYellow));
}

// The drop-down arrow sits at the button's centre; pressed, it moves down.
// Standalone and in place alike, a pressed arrow moves one pixel down (in
// place the arrow's rectangle also takes the button's whole height).
TEST(cxEditViewInfoPainting, DropDownArrowIsCentredAndMovesWhenPressed) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  for (bool inplace : {false, true}) {
  SCOPED_TRACE(inplace ? "in place" : "standalone");
  auto arrowBox = [inplace](TcxEditButtonState AState) {
    TViewPaint p;
    p.Inplace = inplace;
    p.Style->SetBorderStyle(ebsNone);
    p.Style->SetButtonStyle(bts3D);
    p.AddButton(bkDown, 17);
    p.Calculate(TRect(0, 0, 17, 21));
    p.ViewInfo->ButtonsInfo[0]->Data.State = AState;
    TCanvasBitmap bitmap(17, 21, clRed);
    p.ViewInfo->PaintEditButton(bitmap.Canvas(), 0);
    TRect box(100, 100, -1, -1);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 17; ++x)
        if (COLORREF(bitmap.Pixel(x, y)) == ViewPaintRgb(clBtnText)) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box;
  };
  const TRect normal = arrowBox(ebsNormal);
  ASSERT_FALSE(normal.IsEmpty());
  EXPECT_LE(std::abs((normal.Left + normal.Right) - 17), 1);
  EXPECT_LE(std::abs((normal.Top + normal.Bottom) - 21), 2);
  const TRect pressed = arrowBox(ebsPressed);
  EXPECT_EQ(pressed.Top, normal.Top + 1);
  EXPECT_EQ(pressed.Width(), normal.Width());
  }
}

// A disabled glyph is drawn as it is, without a transparent colour: its
// whole picture is embossed, the transparent colour's pixels too.
// A button stored as wide as the integers go is composed off screen as far as
// the editor shows it (a glyph button, every skinned button): that part looks
// as it does on a button of ordinary width, and painting raises nothing.
TEST(cxEditViewInfoPainting, AComposedButtonAsWideAsTheIntegersPaintsWhatShows) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  struct TCase {
    const char* Name;
    TcxEditButtonKind Kind;
    bool Left, Skinned;
  } cases[] = {
      {"glyph, right", bkGlyph, false, false},
      {"glyph, left", bkGlyph, true, false},
      {"skinned, right", bkDown, false, true},
      {"skinned, left", bkDown, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto paint = [&](int AWidth, TCanvasBitmap& ABitmap) {
      TViewPaint p;
      p.Style->SetBorderStyle(ebsNone);
      TcxEditButton* button = p.AddButton(c.Kind, AWidth);
      button->SetLeftAlignment(c.Left);
      button->Glyph()->SetSize(8, 8);
      button->Glyph()->Canvas()->Brush()->SetColor(clBlack);
      button->Glyph()->Canvas()->FillRect(TRect(0, 0, 8, 8));
      p.Calculate(TRect(0, 0, ABitmap.Width(), ABitmap.Height()));
      if (c.Skinned) p.ViewInfo->Painter = TcxUltraFlatLookAndFeelPainter::Instance();
      EXPECT_NO_THROW(p.ViewInfo->DrawButtons(ABitmap.Canvas()));
    };
    TCanvasBitmap ordinary(100, 20, clRed), wide(100, 20, clRed);
    paint(20, ordinary);
    paint(2147483647, wide);
    // The button's outer edge, where both buttons are alike.
    const int edge = c.Left ? 0 : 96;
    for (int y = 0; y < 20; ++y)
      for (int x = edge; x < edge + 4; ++x) EXPECT_EQ(wide.Pixel(x, y), ordinary.Pixel(x, y)) << x << "," << y;
    EXPECT_NE(wide.Pixel(50, 10), ViewPaintRgb(clRed)) << "the visible part is drawn";
  }
}

TEST(cxEditViewInfoPainting, ADisabledGlyphHasNoTransparentColour) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TViewPaint p;
  p.Style->SetBorderStyle(ebsNone);
  p.Style->SetButtonStyle(btsSimple);
  TcxEditButton* button = p.AddButton(bkGlyph, 20);
  TBitmap* glyph = button->Glyph();
  glyph->SetSize(8, 8);
  glyph->Canvas()->Brush()->SetColor(clFuchsia);
  glyph->Canvas()->FillRect(TRect(0, 0, 8, 8));
  glyph->Canvas()->Brush()->SetColor(clBlack);
  glyph->Canvas()->FillRect(TRect(2, 2, 6, 6));
  button->SetEnabled(false);
  p.Calculate(TRect(0, 0, 20, 20));
  TCanvasBitmap bitmap(20, 20, clWhite);
  p.ViewInfo->PaintEditButton(bitmap.Canvas(), 0);
  // The glyph sits centred: its corner (a fuchsia pixel) at (6, 6).
  EXPECT_EQ(bitmap.Pixel(6, 6), ViewPaintRgb(clBtnShadow));
  EXPECT_EQ(bitmap.Pixel(9, 9), ViewPaintRgb(clBtnShadow));
  int highlight = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) highlight += COLORREF(bitmap.Pixel(x, y)) == ViewPaintRgb(clBtnHighlight);
  EXPECT_GT(highlight, 0);
}
