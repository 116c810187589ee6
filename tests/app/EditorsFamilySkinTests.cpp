// The check box, radio button, group box and link editor drawn by the
// program's built-in skin, which only the whole program registers.
#include "editors/core/cxEditViewData.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxGroupBox.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxLookAndFeelRadioButton.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "platform/gui/Forms.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Null when there is no registry or the lookup leaves the variable unset; each test then skips.
// The name is the one the tests pass to SetSkinName, so the control's painter can be compared with
// this one.
TcxCustomLookAndFeelPainterClass BuiltInSkinPainter() {
  TcxCustomLookAndFeelPainterClass painter = nullptr;
  if (cxGetStylePainterRegistry()) cxGetStylePainterRegistry()->GetPainterByName(L"UserSkin", painter);
  return painter;
}

// A white DIB a painter draws on, for the pixels the skin itself gives.
class TSkinReferenceDib : public TTestDib {
 public:
  // The TCanvas is bound to the bitmap's DC first and the TcxCanvas is then built on it, so both
  // draw into the pixels that At reads.
  TSkinReferenceDib(int AWidth, int AHeight) : TTestDib(AWidth, AHeight) {
    FillRaw(0xFFFFFF);
    FCanvas = MakeOwned<TCanvas>();
    FCanvas->SetHandle(DC());
    FCxCanvas.reset(Make<TcxCanvas>(FCanvas.get()));
  }
  // The DC comes from the base class, so FCanvas lets go of it before the members and then the
  // base are destroyed.
  ~TSkinReferenceDib() { FCanvas->SetHandle(nullptr); }
  TcxCanvas* Canvas() const { return FCxCanvas.get(); }
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    // The raw pixel holds red in the high byte, a COLORREF in the low one: raw 0x112233 becomes
    // 0x332211.
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }

 private:
  // Declared before FCxCanvas, which is built on it, so that it is destroyed after it.
  Owned<TCanvas> FCanvas;
  Owned<TcxCanvas> FCxCanvas;
};

// Pixels of R that differ between the window and the reference (same coordinates).
int SkinPixelsDiffering(const TTestWindowPixels& AWindow, const TSkinReferenceDib& AReference, const TRect& R) {
  int n = 0;
  // Right and Bottom are excluded, and an empty R gives 0, the same result as a perfect match.
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) n += AWindow.At(x, y) != AReference.At(x, y);
  return n;
}

// A white form for one control. The test sets the control up first and then calls Show, so the
// first painting already has the final skin and state.
struct TSkinForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TSkinForm() {
    // The pointer goes to the screen's corner, outside the form at (50, 50), because the
    // references are drawn in the normal state and a hot control would differ.
    SetCursorPos(0, 0);
    Form->SetBounds(50, 50, 320, 220);
    Form->SetColor(clWhite);
  }
  void Show() {
    Form->Show();
    // Dispatches the queued messages, painting among them, before a test reads pixels.
    PumpQueuedMessages();
  }
};

}  // namespace

TEST(EditorsFamilySkin, TheCheckBoxCheckIsTheSkinsOwn) {
  TcxCustomLookAndFeelPainterClass skin = BuiltInSkinPainter();
  if (!skin) GTEST_SKIP() << "no built-in skin without GDI+";
  KeepsResourcesOnPurpose("the shared solid-brush cache keeps the brush of the check box's own background");
  // Each state gets a new form, so nothing painted for the previous state remains.
  for (TcxCheckBoxState state : {cbsUnchecked, cbsChecked, cbsGrayed}) {
    TSkinForm f;
    auto* box = Make<TcxCheckBox>(f.Form.get());
    box->SetParent(f.Form.get());
    box->SetAutoSize(false);
    box->SetBounds(10, 10, 160, 24);
    box->SetCaption(L"Caption");
    box->Properties()->SetAllowGrayed(true);
    box->Style()->LookAndFeel()->SetSkinName(L"UserSkin");
    box->SetState(state);
    f.Show();
    TcxCustomCheckBoxViewInfo* info = box->CheckViewInfo();
    // Stops here if the control did not take the skin, since the pixel comparison below would then
    // set two different painters against each other.
    ASSERT_EQ(info->Painter, skin);
    EXPECT_EQ(info->CheckBorderOffset, 0);
    const TRect check = info->CheckBoxRect;
    // The glyph keeps the skin's own size; together with the zero offset above, the rectangle is
    // the skin's alone.
    EXPECT_EQ(check.Width(), skin->CheckButtonSize().cx);
    TTestWindowPixels pixels(box->Handle());
    TSkinReferenceDib reference(pixels.Width(), pixels.Height());
    // The control's background goes under the check first, so pixels the skin leaves uncovered or
    // blends also match.
    reference.Canvas()->FillRect(check, info->BackgroundColor());
    skin->DrawCheckButton(reference.Canvas(), check, cxbsNormal, state);
    EXPECT_EQ(SkinPixelsDiffering(pixels, reference, check), 0) << state;
    // The caption is drawn beside it.
    EXPECT_GT(pixels.Count(info->TextRect, pixels.At(info->TextRect.Right - 1, info->TextRect.Top), false), 10);
  }
}

TEST(EditorsFamilySkin, TheRadioButtonGlyphIsTheSkinsOwn) {
  TcxCustomLookAndFeelPainterClass skin = BuiltInSkinPainter();
  if (!skin) GTEST_SKIP() << "no built-in skin without GDI+";
  KeepsResourcesOnPurpose("the radio buttons' shared glyph images are made with the first radio button");
  for (bool checked : {false, true}) {
    TSkinForm f;
    auto* button = Make<TcxRadioButton>(f.Form.get());
    button->SetParent(f.Form.get());
    button->SetBounds(10, 10, 150, 24);
    button->SetCaption(L"Option");
    button->SetColor(clWhite);
    button->LookAndFeel()->SetSkinName(L"UserSkin");
    button->SetChecked(checked);
    f.Show();
    TTestWindowPixels pixels(button->Handle());
    const TRect glyph = button->ButtonRect();
    EXPECT_EQ(glyph.Width(), skin->RadioButtonSize().cx);
    TSkinReferenceDib reference(pixels.Width(), pixels.Height());
    // No background is filled here: the button's colour and the fresh reference are both white.
    // The glyph is drawn at the button's own position because the comparison uses the same
    // coordinates in both.
    skin->DrawRadioButton(reference.Canvas(), glyph.Left, glyph.Top, cxbsNormal, checked, false, clWhite, false);
    EXPECT_EQ(SkinPixelsDiffering(pixels, reference, glyph), 0) << checked;
    // Starts two pixels right of the glyph so that its edge is not counted as caption.
    EXPECT_GT(pixels.NotWhite(TRect(glyph.Right + 2, 0, pixels.Width(), pixels.Height())), 10) << "the caption";
  }
}

TEST(EditorsFamilySkin, TheGroupBoxContentIsTheSkinsAndItsCaptionBandLeavesTheClientArea) {
  TcxCustomLookAndFeelPainterClass skin = BuiltInSkinPainter();
  if (!skin) GTEST_SKIP() << "no built-in skin without GDI+";
  TSkinForm f;
  auto* box = Make<TcxCustomGroupBox>(f.Form.get());
  box->SetParent(f.Form.get());
  box->SetBounds(10, 10, 200, 120);
  box->SetCaption(L"Group");
  box->Style()->LookAndFeel()->SetSkinName(L"UserSkin");
  f.Show();
  ASSERT_TRUE(box->HasNonClientArea());
  TcxGroupBoxViewInfo* info = box->GroupBoxViewInfo();
  // The margins around the caption for a caption at the top; they are used both for the client
  // height and to rebuild the band's outer rectangle.
  const TRect band = skin->GroupBoxBorderSize(true, cxgpTop);
  RECT client;
  GetClientRect(box->Handle(), &client);
  // A client rectangle starts at 0, so bottom is its height. With margins of 3 and 2, say, a box
  // 120 high would have a client area of 115.
  EXPECT_EQ(client.bottom, box->Height() - band.Top - band.Bottom) << "the band's margins lie in the window frame";
  TTestWindowPixels pixels(box->Handle());
  // The skin's content and caption band, as the skin draws them without text.
  TSkinReferenceDib reference(pixels.Width(), pixels.Height());
  // Content first, caption band second: the band lies over the content where they overlap.
  skin->DrawGroupBoxContent(reference.Canvas(), info->BorderRect, cxgpTop, cxBordersAll);
  const TRect caption = info->CaptionRect;
  // CaptionRect excludes the band's margins, so it is grown by them on each side to get the
  // rectangle the skin paints.
  skin->DrawGroupBoxCaption(reference.Canvas(),
                            TRect(caption.Left - band.Left, caption.Top - band.Top, caption.Right + band.Right,
                                  caption.Bottom + band.Bottom),
                            cxgpTop);
  // A 20 by 20 square at the centre, clear of caption and border; in a 200 by 120 window it spans
  // 90-110 and 50-70.
  const TRect middle(pixels.Width() / 2 - 10, pixels.Height() / 2 - 10, pixels.Width() / 2 + 10,
                     pixels.Height() / 2 + 10);
  EXPECT_EQ(SkinPixelsDiffering(pixels, reference, middle), 0) << "the skin's content";
  // The text can start above row 0, so its top is clamped to keep the pixel reads inside both
  // bitmaps.
  const TRect text(info->TextRect.Left, std::max(info->TextRect.Top, 0), info->TextRect.Right, info->TextRect.Bottom);
  // The reference band has no text, so here differences are wanted: they are the caption's
  // letters.
  EXPECT_GT(SkinPixelsDiffering(pixels, reference, text), 10) << "the caption's text on the skin's band";
}

TEST(EditorsFamilySkin, AnInPlaceLinkTakesTheSkinsLinkColour) {
  TcxCustomLookAndFeelPainterClass skin = BuiltInSkinPainter();
  if (!skin) GTEST_SKIP() << "no built-in skin without GDI+";
  const TColor link = skin->DefaultHyperlinkTextColor();
  // With clDefault the skin would name no colour of its own and the comparisons below would prove
  // nothing.
  ASSERT_NE(link, clDefault);
  auto properties = MakeOwned<TcxHyperLinkEditProperties>(nullptr);
  auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, true);
  style->LookAndFeel()->SetSkinName(L"UserSkin");
  // No window is involved: the view data computes the layout and text into the view info, which
  // then paints itself on the bitmap.
  TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
  TObjectPtr<TcxCustomEditViewInfo> info(properties->GetViewInfoClass().Create());
  TSkinReferenceDib dib(160, 24);
  // The point (-1, -1) lies outside the bounds and no button is down, so the link is laid out
  // without the mouse over it. The value is set after this and before Paint.
  data->Calculate(TRect(0, 0, 160, 24), TPoint(-1, -1), cxmbNone, TShiftState(), info.get(), false);
  data->EditValueToDrawValue(dib.Canvas(), Variant(String(L"www.example.com")), info.get());
  ASSERT_EQ(info->Painter, skin);
  EXPECT_EQ(static_cast<TcxHyperLinkEditViewInfo*>(info.get())->LinkTextColor(), link);
  info->Paint(dib.Canvas());
  // Counts exact matches only, so smoothed edge pixels of the text don't add to it. ColorToRGB is
  // needed because a TColor may be a system colour index, while At returns plain RGB.
  int inLinkColour = 0;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) inLinkColour += dib.At(x, y) == COLORREF(ColorToRGB(link));
  EXPECT_GT(inLinkColour, 10) << "the text and its underline in the skin's link colour";
}
