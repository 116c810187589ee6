#include "bars/customization/dxBarCustomizationFormPainter.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarSubItems.h"
#include "platform/gui/Messages.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ComCtrls.h"
#include "tests/support/MessagePump.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestWindowPixels.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {

constexpr int kEntryWidth = 160, kEntryHeight = 22;

// One command-list entry drawn on a DIB through a platform canvas.
class TCustPainterDib : public TTestDib {
 public:
  TCustPainterDib() : TTestDib(kEntryWidth, kEntryHeight), canvas(MakeOwned<TCanvas>()) {
    FillRaw(0x00123456);
    canvas->SetHandle(DC());
  }
  ~TCustPainterDib() { canvas->SetHandle(nullptr); }
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
  bool AnyOf(const TRect& R, COLORREF AColor) const {
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x)
        if (At(x, y) == AColor) return true;
    return false;
  }
  Owned<TCanvas> canvas;
};

COLORREF Rgb(TColor AColor) { return static_cast<COLORREF>(ColorToRGB(AColor)); }

class TCustPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = MakeOwned<TCustomizedForm>(nullptr);
    manager = Make<TdxBarManager>(form.get());
    button = manager->AddButton();
    button->SetCaption(L"Open");
  }
  Owned<TCustomizedForm> form;
  TdxBarManager* manager = nullptr;
  TdxBarButton* button = nullptr;
  const TRect entry{0, 0, kEntryWidth, kEntryHeight};
};

}  // namespace

TEST_F(TCustPainterTest, ButtonEntriesFillTheirStripAndBackgroundByLook) {
  // Without a glyph the side strip takes the selection colour only in the
  // standard look; the flat look keeps a face-coloured strip unselected, and
  // selected takes the light tint of its toolbars' background.
  LOGBRUSH flatToolbars{};
  ASSERT_TRUE(GetObjectW(manager->FlatToolbarsBrush(), sizeof(flatToolbars), &flatToolbars));
  const TColor flatTint = static_cast<TColor>(flatToolbars.lbColor);
  const struct {
    TdxBarCustomizationFormPainterClass Painter;
    bool Selected;
    TColor Strip, Back;
  } cases[] = {
      {TdxBarCustomizationFormStandardPainter::Instance(), false, clBtnFace, clBtnFace},
      {TdxBarCustomizationFormStandardPainter::Instance(), true, clHighlight, clHighlight},
      {TdxBarCustomizationFormFlatPainter::Instance(), false, clBtnFace, clWindow},
      {TdxBarCustomizationFormFlatPainter::Instance(), true, flatTint, flatTint},
      {TdxBarCustomizationFormXPPainter::Instance(), true, clHighlight, clHighlight},
  };
  for (const auto& c : cases) {
    TCustPainterDib dib;
    c.Painter->DrawButtonOrSubItem(dib.canvas.get(), entry, button, L"Open", c.Selected);
    SCOPED_TRACE(c.Selected);
    EXPECT_EQ(dib.At(kEntryHeight / 2, 1), Rgb(c.Strip));
    EXPECT_EQ(dib.At(kEntryWidth - 3, kEntryHeight / 2), Rgb(c.Back));
    // The caption is drawn after the strip, in the entry's text colour.
    EXPECT_TRUE(dib.AnyOf(TRect(kEntryHeight + 5, 0, 60, kEntryHeight), Rgb(c.Painter->FontColors(c.Selected))));
    EXPECT_FALSE(dib.AnyOf(TRect(0, 0, kEntryWidth, kEntryHeight), 0x563412)) << "every pixel is drawn";
  }
}

TEST_F(TCustPainterTest, MenuEntriesShowTheirArrowAndDropDownButtonsTheirPart) {
  TCustPainterDib sub;
  TdxBarSubItem* subItem = Make<TdxBarSubItem>(form.get());
  subItem->SetCaption(L"More");
  const auto* painter = TdxBarCustomizationFormStandardPainter::Instance();
  painter->DrawButtonOrSubItem(sub.canvas.get(), entry, subItem, L"More", false);
  // The arrow's tip is at (right - 9 + 3, top + 7 + 3), in the caption's colour.
  EXPECT_EQ(sub.At(kEntryWidth - 9, 7 + 3), Rgb(clBtnText));
  EXPECT_EQ(sub.At(kEntryWidth - 9 + 1, 7 + 3), Rgb(clBtnText));
  EXPECT_EQ(sub.At(kEntryWidth - 4, 7 + 3), Rgb(clBtnFace));

  // A drop-down button ends its text 13 pixels early: the etched edge sits there.
  button->SetButtonStyle(bsDropDown);
  const auto rects = painter->CalcEntryRects(button, entry);
  EXPECT_EQ(rects.Text.Right, kEntryWidth - 13);
  EXPECT_EQ(rects.Arrow, TRect(kEntryWidth - 13, 0, kEntryWidth, kEntryHeight));
  TCustPainterDib drop;
  painter->DrawButtonOrSubItem(drop.canvas.get(), entry, button, L"Open", false);
  EXPECT_EQ(drop.At(kEntryWidth - 14, kEntryHeight / 2), Rgb(clBtnShadow));
  EXPECT_EQ(drop.At(kEntryWidth - 13, kEntryHeight / 2), Rgb(clBtnHighlight));
}

namespace {

// A container whose generated links stand beside its own link instead of replacing it.
class TCustPainterUngroupedContainer : public TdxBarContainerItem {
 public:
  using TdxBarContainerItem::TdxBarContainerItem;
  bool GroupsContainedLinks() override { return false; }
};

}  // namespace

TEST_F(TCustPainterTest, ContainersThatGroupTheirLinksShowTheCaptionInParentheses) {
  auto* dropDown = manager->AddButton();
  dropDown->SetButtonStyle(bsDropDown);
  const struct {
    const char* Name;
    TdxBarItem* Item;
    const wchar_t* Caption;
    bool Arrow;
  } cases[] = {
      {"container", Make<TdxBarContainerItem>(form.get()), L"(Recent)", false},
      {"list", Make<TdxBarListItem>(form.get()), L"(Recent)", false},
      {"ungrouped container", Make<TCustPainterUngroupedContainer>(form.get()), L"Recent", true},
      {"sub item", Make<TdxBarSubItem>(form.get()), L"Recent", true},
      {"drop-down button", dropDown, L"Recent", true},
      {"button", button, L"Recent", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TdxBarCustomizationFormPainter::EntryCaption(c.Item, L"Recent"), c.Caption);
    EXPECT_EQ(TdxBarCustomizationFormPainter::ItemShowsArrow(c.Item), c.Arrow);
  }
}

TEST_F(TCustPainterTest, ComboEntriesCutTheirButtonByLook) {
  auto* combo = Make<TdxBarCombo>(form.get());
  combo->SetCaption(L"Font");
  for (TdxBarCustomizationFormPainterClass painter :
       {static_cast<TdxBarCustomizationFormPainterClass>(TdxBarCustomizationFormStandardPainter::Instance()),
        static_cast<TdxBarCustomizationFormPainterClass>(TdxBarCustomizationFormXPPainter::Instance())}) {
    TCustPainterDib dib;
    painter->DrawEdit(dib.canvas.get(), entry, combo, false, true);
    const int width = painter->GetComboBoxButtonWidth();
    // The box's interior (the item's list background) stops where the button starts.
    EXPECT_EQ(dib.At(kEntryWidth - 2 - width - 2, kEntryHeight / 2), Rgb(clWindow)) << width;
    // The button is drawn over all of its width (a themed one by the theme).
    EXPECT_NE(dib.At(kEntryWidth - 2 - width + 1, 4), 0x563412u) << width;
  }
  EXPECT_EQ(TdxBarCustomizationFormXPPainter::Instance()->GetComboBoxButtonWidth(), 13);
  // The standard button: face-filled inside a highlight frame, its arrow in the text colour.
  TCustPainterDib dib;
  TdxBarCustomizationFormStandardPainter::Instance()->DrawEdit(dib.canvas.get(), entry, combo, false, true);
  EXPECT_EQ(dib.At(kEntryWidth - 2 - 12 + 2, 3), Rgb(clBtnFace));
  EXPECT_EQ(dib.At(kEntryWidth - 2 - 12 + 1, 3), Rgb(clBtnHighlight));
  EXPECT_TRUE(dib.AnyOf(TRect(kEntryWidth - 12, 8, kEntryWidth - 2, 14), Rgb(clBtnText)));
}

TEST_F(TCustPainterTest, FocusMarksByLook) {
  const struct {
    TdxBarCustomizationFormPainterClass Painter;
    int Inset;  // -1: no mark
  } cases[] = {
      {TdxBarCustomizationFormPainter::Instance(), 0},
      {TdxBarCustomizationFormStandardPainter::Instance(), 2},
      {TdxBarCustomizationFormFlatPainter::Instance(), -1},
      {TdxBarCustomizationFormOffice11Painter::Instance(), -1},
  };
  for (const auto& c : cases) {
    TCustPainterDib dib;
    c.Painter->DrawFocusedRect(dib.canvas.get(), entry, button);
    const bool marked = dib.At(c.Inset < 0 ? 0 : c.Inset, kEntryHeight / 2) != 0x563412;
    EXPECT_EQ(marked, c.Inset >= 0) << c.Inset;
    if (c.Inset > 0) {
      EXPECT_EQ(dib.At(c.Inset - 1, kEntryHeight / 2), 0x563412u);
    }
  }
}

TEST_F(TCustPainterTest, CheckBoxesShowTheirState) {
  TCustPainterDib on, off;
  const TRect box(0, 0, 16, 16);
  TdxBarCustomizationFormPainter::Instance()->DrawCheckBox(on.canvas.get(), box, true, true);
  TdxBarCustomizationFormPainter::Instance()->DrawCheckBox(off.canvas.get(), box, false, true);
  // One pixel stays around the box; the check mark is dark inside it.
  EXPECT_EQ(on.At(0, 0), 0x563412u);
  EXPECT_TRUE(on.AnyOf(TRect(4, 4, 12, 12), RGB(0, 0, 0)));
  EXPECT_FALSE(off.AnyOf(TRect(4, 4, 12, 12), RGB(0, 0, 0)));
}

TEST_F(TCustomizationFormTest, ItemsDrawTheirCommandEntriesWithTheOpenFormsPainter) {
  TdxBarItem* open = Toolbar->ItemLinks()->Items(0)->Item();
  open->SetCategory(0);
  Manager->SetStyle(bmsFlat);
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  // The commands page lists the first category's items, each drawn as an entry.
  form->PageControl->SetActivePage(form->tsItems);
  form->lbCategories->SetItemIndex(0);
  form->lbCategoriesClick(nullptr);
  EXPECT_GE(form->lbItems->Items()->IndexOfObject(open), 0);
  TCustPainterDib flat;
  open->DrawInCommandList(flat.canvas.get(), TRect(0, 0, kEntryWidth, kEntryHeight), false);
  EXPECT_EQ(flat.At(kEntryWidth - 3, kEntryHeight / 2), Rgb(clWindow));
  EXPECT_EQ(flat.At(kEntryHeight / 2, 1), Rgb(clBtnFace));
  Manager->SetStyle(bmsStandard);
  TCustPainterDib standard;
  open->DrawInCommandList(standard.canvas.get(), TRect(0, 0, kEntryWidth, kEntryHeight), false);
  EXPECT_EQ(standard.At(kEntryWidth - 3, kEntryHeight / 2), Rgb(clBtnFace));
}

TEST_F(TCustomizationFormTest, TheFocusedCommandShowsOnlyThePaintersFocusMark) {
  Manager->SetStyle(bmsStandard);
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->PageControl->SetActivePage(form->tsItems);
  PumpQueuedMessages();
  TListBox* list = form->lbItems;
  ASSERT_TRUE(list->HandleAllocated());
  ASSERT_GT(list->Items()->Count(), 0);
  TCustPainterDib dib;
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.itemID = 0;
  draw.itemAction = ODA_DRAWENTIRE;
  draw.itemState = ODS_SELECTED | ODS_FOCUS;
  draw.hwndItem = list->Handle();
  draw.hDC = dib.DC();
  draw.rcItem = RECT{0, 0, kEntryWidth, kEntryHeight};
  SendMessageW(list->Handle(), CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  // The platform's dotted frame on the row's edge was drawn twice and is
  // gone; the painter's own mark, two pixels in, stays.
  int onEdge = 0, inside = 0;
  for (int x = 0; x < kEntryWidth; ++x) onEdge += dib.At(x, 0) != Rgb(clHighlight);
  for (int x = 3; x < kEntryWidth - 3; ++x) inside += dib.At(x, 2) != Rgb(clHighlight);
  EXPECT_EQ(onEdge, 0);
  EXPECT_GT(inside, 0);
}

TEST(TCheckableButtonTest, TheHotEdgeShowsOnlyInTheActiveFormAndTheCaptionTakesTheButtonTextColour) {
  auto host = MakeOwned<TCustomizedForm>(nullptr);
  host->SetBounds(60, 60, 240, 120);
  auto* button = Make<TCheckableButton>(host.get());
  button->SetParent(host.get());
  button->SetBounds(10, 10, 120, 24);
  button->SetCaption(L"... modify");
  // The caption is drawn in the button text colour whatever the font says.
  button->Font()->SetColor(clRed);
  auto other = MakeOwned<TCustomizedForm>(nullptr);
  other->SetBounds(400, 60, 120, 80);
  host->Show();
  other->Show();
  const TRect inside(12, 12, 128, 32);
  for (const bool hostActive : {false, true}) {
    SCOPED_TRACE(hostActive ? "active form" : "inactive form");
    HWND active = hostActive ? host->Handle() : other->Handle();
    SetForegroundWindow(active);
    SetActiveWindow(active);
    PumpQueuedMessages();
    ASSERT_EQ(host->Active(), hostActive);
    const TPoint at = button->ClientToScreen(TPoint(60, 12));
    SetCursorPos(at.X, at.Y);
    button->Perform(CM_MOUSEENTER, 0, 0);
    TTestWindowPixels pixels(host->Handle());
    // The raised edge's light top-left corner.
    EXPECT_EQ(pixels.At(10, 10) == Rgb(clBtnHighlight), hostActive);
    EXPECT_EQ(pixels.Count(inside, Rgb(clRed)), 0);
    EXPECT_GT(pixels.Count(inside, Rgb(clBtnText)), 0);
  }
}

// A command with a picture of its own and no image list shows the picture in
// its side strip, as one with an image list does: selected, the standard look
// keeps the strip face-coloured and raises an edge around the picture.
TEST_F(TCustPainterTest, AGlyphOfTheItemsOwnIsDrawnInTheSideStrip) {
  TObjectPtr<TBitmap> red(Make<TBitmap>());
  red->SetWidth(16);
  red->SetHeight(16);
  red->Canvas()->Brush()->SetColor(clRed);
  red->Canvas()->FillRect(TRect(0, 0, 16, 16));
  // The lower left pixel names the transparent colour.
  red->Canvas()->Brush()->SetColor(clLime);
  red->Canvas()->FillRect(TRect(0, 15, 1, 16));
  button->SetGlyph(red.get());
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    TCustPainterDib dib;
    TdxBarCustomizationFormStandardPainter::Instance()->DrawButtonOrSubItem(dib.canvas.get(), entry, button, L"Open",
                                                                           selected);
    // The 16 x 16 picture, centred in the 22 x 22 strip.
    EXPECT_EQ(dib.At(3, 3), Rgb(clRed));
    EXPECT_EQ(dib.At(18, 18), Rgb(clRed));
    EXPECT_EQ(dib.At(2, kEntryHeight / 2), Rgb(clBtnFace));
    EXPECT_EQ(dib.At(0, 0), Rgb(selected ? clBtnHighlight : clBtnFace));
    EXPECT_EQ(dib.At(kEntryHeight - 1, kEntryHeight - 1), Rgb(selected ? clBtnShadow : clBtnFace));
  }
  // The visual-styles look's focus mark leaves the picture's square alone.
  TCustPainterDib focus;
  TdxBarCustomizationFormXPPainter::Instance()->DrawFocusedRect(focus.canvas.get(), entry, button);
  EXPECT_EQ(focus.At(0, kEntryHeight / 2), 0x563412u);
}
