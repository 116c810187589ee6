#include "platform/WinApi.h"
#include "editors/core/cxEditViewData.h"

#include "editors/core/cxEdit.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "platform/gui/Forms.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {

// Properties with a style in direct-access mode: layout as values, no window.
struct TLayout {
  Owned<TcxCustomEditProperties> Properties{Make<TcxCustomEditProperties>(nullptr)};
  Owned<TcxEditStyle> Style{Make<TcxEditStyle>(nullptr, csNormal, nullptr, false)};
  Owned<TcxCustomEditViewInfo> ViewInfo{Make<TcxCustomEditViewInfo>()};

  TcxEditButton* AddButton(int AWidth, bool ALeft = false) {
    TcxEditButton* button = Properties->Buttons()->Add();
    button->SetKind(bkEllipsis);
    button->SetWidth(AWidth);
    button->SetLeftAlignment(ALeft);
    return button;
  }
  void Calculate(const TRect& ABounds, const TPoint& P = TPoint(-1, -1), TShiftState AShift = TShiftState(),
                 bool AMouse = false, bool AInplace = false, bool AFocused = true) {
    auto data = MakeOwned<TcxCustomEditViewData>(Properties.get(), Style.get(), AInplace);
    data->Focused = AFocused;
    data->Calculate(ABounds, P, cxmbNone, AShift, ViewInfo.get(), AMouse);
  }
};

// A kind whose text buttons write in a large font.
class TLayoutLargeCaptionViewInfo : public TcxCustomEditViewInfo {
  DECLARE_CLASS(TLayoutLargeCaptionViewInfo, TcxCustomEditViewInfo)
  using TcxCustomEditViewInfo::TcxCustomEditViewInfo;
  void PrepareCanvasFont(TcxCanvas* ACanvas) override { ACanvas->Font()->SetSize(40); }
};

// A skin whose frame colour tells the highlighted frame from the plain one.
class TLayoutFrameColorSkin : public TcxUltraFlatLookAndFeelPainter {
 public:
  TColor GetContainerBorderColor(bool AIsHighlightBorder) const override {
    return AIsHighlightBorder ? clRed : clBlue;
  }
};

// A kind whose view data lays its content further in and counts its own
// start from the properties.
class TLayoutOwnStartViewData : public TcxCustomEditViewData {
  DECLARE_CLASS(TLayoutOwnStartViewData, TcxCustomEditViewData)
  using TcxCustomEditViewData::TcxCustomEditViewData;
  int OwnStarts = 0;
  void InitializeFromProperties() override {
    inherited::InitializeFromProperties();
    ++OwnStarts;
  }
  void FillEditContentParams(TcxEditContentParams& AParams) override {
    inherited::FillEditContentParams(AParams);
    AParams.Offsets = TRect(5, 6, 7, 8);
  }
};

class TLayoutOwnStartProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TLayoutOwnStartProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  TcxCustomEditViewDataClass GetViewDataClass() const override {
    return TcxCustomEditViewDataClass::Of<TLayoutOwnStartViewData>();
  }
};

}  // namespace

IMPLEMENT_CLASS(TLayoutLargeCaptionViewInfo, TcxCustomEditViewInfo, nullptr)
IMPLEMENT_CLASS(TLayoutOwnStartViewData, TcxCustomEditViewData, nullptr)
IMPLEMENT_CLASS(TLayoutOwnStartProperties, TcxCustomEditProperties,
                (ConstructWith<TLayoutOwnStartProperties, TPersistent>))

// A kind's view data starts from the properties with its own steps, once.
TEST(cxEditViewData, AKindsOwnStartFromThePropertiesRunsOnce) {
  Owned<TcxCustomEditProperties> properties(Make<TLayoutOwnStartProperties>(nullptr));
  Owned<TcxEditStyle> style(Make<TcxEditStyle>(nullptr, csNormal, nullptr, false));
  Owned<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), false));
  auto* own = dynamic_cast<TLayoutOwnStartViewData*>(data.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->OwnStarts, 1);
  EXPECT_EQ(own->EditContentParams.Offsets, TRect(5, 6, 7, 8));
}

TEST(cxEditViewData, BorderExtentsByStyleAndShadow) {
  struct TCase {
    TcxEditBorderStyle Border;
    bool Shadow;
    TRect Extent;
  } cases[] = {
      {ebsNone, false, TRect(0, 0, 0, 0)},  {ebsSingle, false, TRect(1, 1, 1, 1)},
      {ebsThick, false, TRect(2, 2, 2, 2)}, {ebsUltraFlat, false, TRect(1, 1, 1, 1)},
      {ebsSingle, true, TRect(1, 1, 4, 4)},
  };
  for (const TCase& c : cases) {
    TLayout l;
    l.Style->SetTransparentBorder(false);
    l.Style->SetBorderStyle(c.Border);
    l.Style->SetShadow(c.Shadow);
    l.Calculate(TRect(0, 0, 100, 20));
    EXPECT_EQ(l.ViewInfo->BorderExtent, c.Extent) << int(c.Border) << c.Shadow;
    EXPECT_EQ(l.ViewInfo->BorderRect.Left, c.Extent.Left);
  }
}

TEST(cxEditViewData, ButtonsArePlacedFromTheOuterEdgeAndClipped) {
  TLayout l;
  l.Style->SetTransparentBorder(false);
  l.Style->SetBorderStyle(ebsSingle);
  l.AddButton(20, true);
  l.AddButton(15);
  l.AddButton(25);
  l.Calculate(TRect(0, 0, 100, 20));
  ASSERT_EQ(l.ViewInfo->ButtonCount(), 3);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[0]->Bounds, TRect(1, 1, 21, 19));
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[2]->Bounds, TRect(74, 1, 99, 19));   // the last item sits outermost
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[1]->Bounds, TRect(59, 1, 74, 19));
  EXPECT_EQ(l.ViewInfo->ClientRect, TRect(21, 1, 59, 19));
  EXPECT_EQ(l.ViewInfo->HitTestButton(TPoint(80, 5)), 2);
  EXPECT_EQ(l.ViewInfo->HitTestButton(TPoint(40, 5)), -1);
  EXPECT_EQ(l.ViewInfo->HitTestButton(TPoint(0, 0)), -2);
  EXPECT_EQ(l.ViewInfo->GetPartBounds(-1), TRect(21, 1, 59, 19));
  // Too narrow: a right-aligned button's visible part is cut.
  TLayout narrow;
  narrow.Style->SetTransparentBorder(false);
  narrow.AddButton(30);
  narrow.Calculate(TRect(0, 0, 20, 20));
  EXPECT_EQ(narrow.ViewInfo->ButtonsInfo[0]->Bounds.Width(), 30);
  EXPECT_EQ(narrow.ViewInfo->ButtonsInfo[0]->VisibleBounds.Width(), narrow.ViewInfo->BorderRect.Width());
}

// A stored button width as large as the integers go: the button's bounds
// end at the integers' end instead of wrapping round, on either side, and
// what shows of it still fills the editor.
TEST(cxEditViewData, AButtonAsWideAsTheIntegersKeepsItsBoundsInOrder) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    TLayout l;
    l.Style->SetTransparentBorder(false);
    l.Style->SetBorderStyle(ebsThick);
    l.AddButton(2147483647, left);
    l.Calculate(TRect(0, 0, 100, 20));
    ASSERT_EQ(l.ViewInfo->ButtonCount(), 1);
    const TRect bounds = l.ViewInfo->ButtonsInfo[0]->Bounds;
    EXPECT_LT(bounds.Left, bounds.Right);
    EXPECT_EQ(left ? bounds.Left : bounds.Right, left ? 2 : 98);
    EXPECT_EQ(l.ViewInfo->ButtonsInfo[0]->VisibleBounds, TRect(2, 2, 98, 18));
    EXPECT_EQ(l.ViewInfo->HitTestButton(TPoint(50, 10)), 0);
    // Nothing is left for the text, and the client extent does not wrap round.
    EXPECT_LE(l.ViewInfo->ClientRect.Width(), 0) << l.ViewInfo->ClientRect.Left << " " << l.ViewInfo->ClientRect.Right;
  }
}

TEST(cxEditViewData, ButtonsOnlyStyleSpreadsTheFreeWidth) {
  TLayout l;
  l.Style->SetTransparentBorder(false);
  l.Style->SetBorderStyle(ebsNone);
  l.Properties->SetButtonsViewStyle(bvsButtonsOnly);
  for (int i = 0; i < 3; ++i) l.AddButton(20);
  // 61 pixels are free: the last two buttons get 20 each, the first the rest.
  l.Calculate(TRect(0, 0, 121, 20));
  ASSERT_EQ(l.ViewInfo->ButtonCount(), 3);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[0]->Bounds.Width(), 41);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[1]->Bounds.Width(), 40);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[2]->Bounds.Width(), 40);
  // Measured over the largest bounds (as the constant part is), the shares
  // are worked out without overflow: the buttons still share the width in
  // order, left to right.
  l.Calculate(TRect(0, 0, 2147483647, 2147483647));
  const int free = 2147483647 - 60;
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[2]->Bounds.Width(), 20 + free / 3);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[1]->Bounds.Width(), 20 + free / 3);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[0]->Bounds.Width(), 20 + free - 2 * (free / 3));
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[0]->Bounds.Right, l.ViewInfo->ButtonsInfo[1]->Bounds.Left);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[1]->Bounds.Right, l.ViewInfo->ButtonsInfo[2]->Bounds.Left);
  EXPECT_EQ(l.ViewInfo->ButtonsInfo[2]->Bounds.Right, 2147483647);
}

TEST(cxEditViewData, ButtonStatesFollowThePointerAndTheLeftButton) {
  TLayout l;
  l.Style->SetTransparentBorder(false);
  l.AddButton(20);
  const TRect bounds(0, 0, 100, 20);
  const TPoint over(90, 10), away(30, 10);
  struct TStep {
    TPoint P;
    TShiftState Shift;
    bool Mouse;
    TcxEditButtonState State;
    int Pressed, Selected;
  } steps[] = {
      {over, {}, false, ebsSelected, -1, 0},           // hover
      {over, {ssLeft}, true, ebsPressed, 0, -1},       // press
      {away, {ssLeft}, false, ebsNormal, -1, -1},      // dragged off, still held
      {over, {ssLeft}, false, ebsPressed, 0, -1},      // back over it: pressed again (kept)
      {over, {}, true, ebsSelected, -1, 0},            // released over it
  };
  for (const TStep& s : steps) {
    l.ViewInfo->RememberButtonStates();
    auto data = MakeOwned<TcxCustomEditViewData>(l.Properties.get(), l.Style.get(), false);
    data->Focused = true;
    data->HasCapture = true;
    data->CaptureButtonIndex = 0;
    data->Calculate(bounds, s.P, cxmbLeft, s.Shift, l.ViewInfo.get(), s.Mouse);
    EXPECT_EQ(l.ViewInfo->ButtonsInfo[0]->Data.State, s.State);
    EXPECT_EQ(l.ViewInfo->PressedButton, s.Pressed);
    EXPECT_EQ(l.ViewInfo->SelectedButton, s.Selected);
  }
  // Transparency that hides buttons of an inactive editor.
  l.Style->SetButtonTransparency(ebtHideInactive);
  l.Calculate(bounds, away, {}, false, false, false);
  EXPECT_EQ(l.ViewInfo->ButtonCount(), 0);
  l.Style->SetButtonTransparency(ebtHideUnselected);
  l.Calculate(bounds, away, {}, false, false, false);
  EXPECT_EQ(l.ViewInfo->ButtonCount(), 1);
}

TEST(cxEditViewData, SizesOfBorderButtonsAndContent) {
  TLayout l;
  l.Style->SetTransparentBorder(false);
  l.Style->SetBorderStyle(ebsSingle);
  l.AddButton(20);
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  TSize minContent;
  // One pixel of border on each side and a 20-pixel button.
  EXPECT_EQ(l.Properties->GetEditConstantPartSize(canvas, l.Style.get(), false, minContent), TSize(22, 2));
  TcxEditSizeProperties size;
  EXPECT_EQ(l.Properties->GetEditSize(canvas, l.Style.get(), false, Null(), size), TSize(22, 2));
  // A requested width below the constant part is kept as it is.
  size.Width = 10;
  EXPECT_EQ(l.Properties->GetEditSize(canvas, l.Style.get(), false, Null(), size).cx, 10);
  // Buttons-only style: the content is a text line plus the content correction.
  l.Properties->SetButtonsViewStyle(bvsButtonsOnly);
  canvas->Font()->Assign(l.Style->GetVisibleFont());
  const int line = canvas->TextHeight(L"Zg");
  EXPECT_EQ(l.Properties->GetEditContentSize(canvas, l.Style.get(), false, Null(), TcxEditSizeProperties()).cy,
            line + 4);
}

// What a state change invalidates, read back from the window's update region.
TEST(cxEditViewInfo, RepaintInvalidatesOnlyWhatChanged) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(20, 20, 200, 100);
  form->Show();
  const HWND wnd = form->Handle();
  TLayout l;
  l.Style->SetTransparentBorder(false);
  l.Style->SetBorderStyle(ebsSingle);
  l.AddButton(20);
  l.Calculate(TRect(0, 0, 100, 20));
  auto old = MakeOwned<TcxCustomEditViewInfo>();
  old->Assign(l.ViewInfo.get());
  auto invalid = [&](int X, int Y) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(wnd, region, FALSE);
    const bool inside = PtInRegion(region, X, Y);
    DeleteObject(region);
    return inside;
  };
  struct TCase {
    const char* Name;
    void (*Change)(TcxCustomEditViewInfo*);
    bool Expected;
    bool Border, Interior, Button;
  } cases[] = {
      {"nothing changed", [](TcxCustomEditViewInfo*) {}, false, false, false, false},
      {"the border colour: the band only", [](TcxCustomEditViewInfo* v) { v->BorderColor = clRed; }, true, true,
       false, false},
      {"the background: all but the inner edit", [](TcxCustomEditViewInfo* v) { v->SetBackgroundColor(clRed); },
       true, true, true, true},
      {"a button's state: that button", [](TcxCustomEditViewInfo* v) { v->ButtonsInfo[0]->Data.State = ebsPressed; },
       true, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidateRect(wnd, nullptr);
    auto current = MakeOwned<TcxCustomEditViewInfo>();
    current->Assign(l.ViewInfo.get());
    current->Bounds = l.ViewInfo->Bounds;
    current->BorderRect = l.ViewInfo->BorderRect;
    current->ClientRect = l.ViewInfo->ClientRect;
    for (int i = 0; i < current->ButtonCount(); ++i) current->ButtonsInfo[i]->Bounds = l.ViewInfo->ButtonsInfo[i]->Bounds;
    c.Change(current.get());
    EXPECT_EQ(current->Repaint(wnd, TRect(), old.get()), c.Expected);
    EXPECT_EQ(invalid(0, 10), c.Border);
    EXPECT_EQ(invalid(30, 10), c.Interior);
    EXPECT_EQ(invalid(90, 10), c.Button);
  }
  ValidateRect(wnd, nullptr);
  EXPECT_FALSE(l.ViewInfo->Repaint(nullptr, TRect(), old.get()));
}

// A view info laid out for a place away from the window's origin (a cell, a
// bar item) invalidates its bands there.
TEST(cxEditViewInfo, RepaintOfAViewInfoAwayFromTheOriginInvalidatesItsOwnBands) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(20, 20, 240, 160);
  form->Show();
  const HWND wnd = form->Handle();
  TLayout l;
  l.Style->SetTransparentBorder(false);
  l.Style->SetBorderStyle(ebsSingle);
  auto data = MakeOwned<TcxCustomEditViewData>(l.Properties.get(), l.Style.get(), false);
  data->CalculateEx(TRect(50, 50, 150, 70), TPoint(-1, -1), cxmbNone, TShiftState(), l.ViewInfo.get(), false);
  ASSERT_EQ(l.ViewInfo->Left, 50);
  auto old = MakeOwned<TcxCustomEditViewInfo>();
  old->Assign(l.ViewInfo.get());
  auto invalid = [&](int X, int Y) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(wnd, region, FALSE);
    const bool inside = PtInRegion(region, X, Y);
    DeleteObject(region);
    return inside;
  };
  struct TCase {
    const char* Name;
    TRect Inner;
    void (*Change)(TcxCustomEditViewInfo*);
    bool Border, Interior, InnerEdit;
  } cases[] = {
      {"the border colour: the band only", TRect(), [](TcxCustomEditViewInfo* v) { v->BorderColor = clRed; }, true,
       false, false},
      {"the background: all but the inner edit", TRect(10, 4, 60, 16),
       [](TcxCustomEditViewInfo* v) { v->SetBackgroundColor(clRed); }, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidateRect(wnd, nullptr);
    l.ViewInfo->Assign(old.get());
    c.Change(l.ViewInfo.get());
    EXPECT_TRUE(l.ViewInfo->Repaint(wnd, c.Inner, old.get()));
    EXPECT_EQ(invalid(50, 60), c.Border);
    EXPECT_EQ(invalid(149, 60), c.Border);
    EXPECT_EQ(invalid(55, 60), c.Interior);
    EXPECT_EQ(invalid(80, 60), c.InnerEdit);
    EXPECT_FALSE(invalid(5, 5)) << "nothing at the window's origin";
    EXPECT_FALSE(invalid(30, 10));
  }
  ValidateRect(wnd, nullptr);
}

// An editor's popup takes the style's popup border, or, left to default, one
// that matches the editor: in place its look and feel; standalone its border
// or, without a border but with buttons, the look its first button implies.
TEST(cxEditViewData, ADefaultPopupBorderMatchesTheEditor) {
  struct TCase {
    const char* Name;
    bool Inplace;
    TcxEditBorderStyle Border;
    TcxLookAndFeelKind Kind;
    bool Button;
    TcxEditButtonStyle ButtonStyle;
    TcxEditPopupBorderStyle Own;
    TcxEditPopupBorderStyle Expected;
  } cases[] = {
      {"in place, standard look", true, ebsSingle, lfStandard, true, btsDefault, epbsDefault, epbsFrame3D},
      {"in place, flat look", true, ebsSingle, lfFlat, false, btsDefault, epbsDefault, epbsFlat},
      {"flat border", false, ebsFlat, lfStandard, true, btsDefault, epbsDefault, epbsFlat},
      {"single border", false, ebsSingle, lfFlat, true, btsDefault, epbsDefault, epbsSingle},
      {"no border, no buttons", false, ebsNone, lfStandard, false, btsDefault, epbsDefault, epbsFlat},
      {"no border, 3-D button", false, ebsNone, lfFlat, true, bts3D, epbsDefault, epbsFrame3D},
      {"no border, ultra-flat button", false, ebsNone, lfStandard, true, btsUltraFlat, epbsDefault, epbsSingle},
      {"the style's own", false, ebsSingle, lfFlat, true, btsDefault, epbsFrame3D, epbsFrame3D},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Owned<TcxCustomEdit> edit{TcxCustomEditClass::Of<TcxCustomEdit>().Create(nullptr, c.Inplace)};
    TcxCustomEditStyle* style = edit->Style();
    style->LookAndFeel()->SetNativeStyle(false);
    style->LookAndFeel()->SetKind(c.Kind);
    style->SetBorderStyle(c.Border);
    style->SetButtonStyle(c.ButtonStyle);
    style->SetPopupBorderStyle(c.Own);
    if (c.Button) edit->Properties()->Buttons()->Add()->SetWidth(16);
    auto viewInfo = MakeOwned<TcxCustomEditViewInfo>();
    auto data = MakeOwned<TcxCustomEditViewData>(edit->ActiveProperties(), style, c.Inplace);
    data->Edit = edit.get();
    data->Calculate(TRect(0, 0, 100, 20), TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(), false);
    EXPECT_EQ(viewInfo->PopupBorderStyle, c.Expected);
  }
}

// Under a skin the border is as wide as the skin draws it (a 3-D border one
// pixel, a transparent one as thick), on the style's edges only.
TEST(cxEditViewData, ASkinDecidesTheBorderWidth) {
  struct TCase {
    const char* Name;
    TcxEditBorderStyle Border;
    bool TransparentBorder;
    TcxBorders Edges;
    TRect Extent;
  } cases[] = {
      {"3-D", ebs3D, false, cxBordersAll, TRect(1, 1, 1, 1)},
      {"transparent", ebsNone, true, cxBordersAll, TRect(2, 2, 2, 2)},
      {"none", ebsNone, false, cxBordersAll, TRect(0, 0, 0, 0)},
      {"single, sides only", ebsSingle, false, TcxBorders{bLeft, bRight}, TRect(1, 0, 1, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayout l;
    l.Style->LookAndFeel()->SetSkinPainter(TcxUltraFlatLookAndFeelPainter::Instance());
    l.Style->SetTransparentBorder(c.TransparentBorder);
    l.Style->SetBorderStyle(c.Border);
    l.Style->SetEdges(c.Edges);
    l.Calculate(TRect(0, 0, 100, 20));
    EXPECT_EQ(l.ViewInfo->BorderExtent, c.Extent);
    EXPECT_EQ(l.ViewInfo->Painter, TcxUltraFlatLookAndFeelPainter::Instance());
  }
}

// A text button is as wide as its caption in the font the view info
// prepares for captions, not in the style's plain font.
TEST(cxEditViewData, TextButtonsAreMeasuredInThePreparedFont) {
  auto widthOfCaption = [](TcxCustomEditViewInfo* AViewInfo) {
    TLayout l;
    TcxEditButton* button = l.Properties->Buttons()->Add();
    button->SetKind(bkText);
    button->SetCaption(L"Wide caption");
    auto data = MakeOwned<TcxCustomEditViewData>(l.Properties.get(), l.Style.get(), false);
    data->Calculate(TRect(0, 0, 2000, 60), TPoint(-1, -1), cxmbNone, TShiftState(), AViewInfo, false);
    return AViewInfo->ButtonsInfo[0]->Bounds.Width();
  };
  // The shared screen canvas gets its font back: measuring leaves no font behind.
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  auto savedFont = MakeOwned<TFont>();
  savedFont->Assign(canvas->Font());
  auto plain = MakeOwned<TcxCustomEditViewInfo>();
  auto large = MakeOwned<TLayoutLargeCaptionViewInfo>();
  EXPECT_GT(widthOfCaption(large.get()), 2 * widthOfCaption(plain.get()));
  canvas->Font()->Assign(savedFont.get());
}

// Under a skin the frame colour is the skin's, whatever border colour the
// style holds; focus and hot tracking pick the highlighted one.
TEST(cxEditViewData, ASkinColoursTheFrame) {
  static const TLayoutFrameColorSkin skin;
  struct TCase {
    const char* Name;
    bool Focused;
    bool HotTrack;
    TPoint Pointer;
    TColor Expected;
  } cases[] = {
      {"plain", false, true, TPoint(-1, -1), clBlue},
      {"focused", true, false, TPoint(-1, -1), clRed},
      {"hot", false, true, TPoint(10, 10), clRed},
      {"pointer over, no hot tracking", false, false, TPoint(10, 10), clBlue},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayout l;
    l.Style->LookAndFeel()->SetSkinPainter(&skin);
    l.Style->SetBorderStyle(ebsUltraFlat);
    l.Style->SetBorderColor(clLime);
    l.Style->SetHotTrack(c.HotTrack);
    l.Calculate(TRect(0, 0, 100, 20), c.Pointer, TShiftState(), false, false, c.Focused);
    EXPECT_EQ(l.ViewInfo->BorderColor, c.Expected);
  }
}

// A host cell draws a pressed button's face offset whatever content options
// it passes; only an editor's own options can keep the face still.
TEST(cxEditViewData, AHostCellOffsetsAPressedButtonsFace) {
  TLayout l;
  l.AddButton(20);
  auto data = MakeOwned<TcxCustomEditViewData>(l.Properties.get(), l.Style.get(), true);
  data->EditContentParams.Options = TcxEditContentOptions{};
  data->Calculate(TRect(0, 0, 100, 20), TPoint(90, 10), cxmbLeft, TShiftState{ssLeft}, l.ViewInfo.get(), true);
  ASSERT_EQ(l.ViewInfo->PressedButton, 0);
  EXPECT_TRUE(l.ViewInfo->OffsetButtonContent);
}

// Buttons that vanish with the focus take their pressed and hot indexes along:
// nothing may point at a button view info that no longer exists.
TEST(cxEditViewData, HiddenButtonsLeaveNoPressedOrHotIndex) {
  TLayout l;
  l.AddButton(20);
  l.Style->SetButtonTransparency(ebtHideInactive);
  l.Calculate(TRect(0, 0, 100, 20), TPoint(90, 10), TShiftState{ssLeft}, true);
  ASSERT_EQ(l.ViewInfo->PressedButton, 0);
  l.Calculate(TRect(0, 0, 100, 20), TPoint(90, 10), TShiftState{ssLeft}, false, false, false);
  EXPECT_EQ(l.ViewInfo->ButtonCount(), 0);
  EXPECT_EQ(l.ViewInfo->PressedButton, -1);
  EXPECT_EQ(l.ViewInfo->SelectedButton, -1);
  EXPECT_FALSE(l.ViewInfo->IsButtonReallyPressed);
}
