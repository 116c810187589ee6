// Item controls on a toolbar window: view levels, widths per level, images,
// and a control class that cannot be shown.
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxStyles.h"
#include "foundation/dxCore.h"
#include "foundation/dxFading.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <utility>

namespace {

// A control that offers no view level at all.
class TNoLevelsControl : public TdxBarButtonControl {
  DECLARE_CLASS(TNoLevelsControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;

 protected:
  // The empty set is what ControlWithoutViewLevelsCannotBeMade relies on: making this control must
  // raise, with a message that names this class and this method.
  TdxBarItemViewLevels GetPossibleViewLevels() override { return {}; }
};

IMPLEMENT_CLASS(TNoLevelsControl, TdxBarButtonControl, (ConstructWith<TNoLevelsControl, TdxBarItemLink>))

// Counts how often its width is measured.
class TCountingControl : public TdxBarButtonControl {
  DECLARE_CLASS(TCountingControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  // Goes up by one with each run of CalcWidth, so a test can tell a width that was measured from
  // one that came out of the view info's cache.
  int Measured = 0;

 protected:
  // Counts first and then hands on the inherited width, so the layout sees the same number a plain
  // button would give.
  int CalcWidth() override {
    ++Measured;
    return TdxBarButtonControl::CalcWidth();
  }
};

IMPLEMENT_CLASS(TCountingControl, TdxBarButtonControl, (ConstructWith<TCountingControl, TdxBarItemLink>))

// Drawn in the menu style of its bar (as a sub item of a main menu is).
class TParentMenuStyleControl : public TdxBarButtonControl {
  DECLARE_CLASS(TParentMenuStyleControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  // This one answer is all that sets the class apart from a plain button;
  // ControlInItsBarsMenuStyleIsDrawnAsAMenuItem expects it to turn IsMenuItem on in the draw
  // parameters.
  bool UsesParentSubMenuStyle() override { return true; }
};

IMPLEMENT_CLASS(TParentMenuStyleControl, TdxBarButtonControl, (ConstructWith<TParentMenuStyleControl, TdxBarItemLink>))

// Draw parameters and a view info of a subclass's own kinds, the draw parameters larger than
// a button's.
class TOwnDrawParams : public TdxBarButtonLikeControlDrawParams {
  DECLARE_CLASS(TOwnDrawParams, TdxBarButtonLikeControlDrawParams)
  using TdxBarButtonLikeControlDrawParams::TdxBarButtonLikeControlDrawParams;
  // Nothing reads these rectangles. They are here for their size: room laid out for a button's
  // draw parameters cannot hold this class.
  TRect Extra[4];
};

BEGIN_CLASS(TOwnDrawParams, TdxBarButtonLikeControlDrawParams, (ConstructWith<TOwnDrawParams, TdxBarItemControl>))
END_CLASS

class TOwnViewInfo : public TdxBarItemControlViewInfo {
  DECLARE_CLASS(TOwnViewInfo, TdxBarItemControlViewInfo)
  using TdxBarItemControlViewInfo::TdxBarItemControlViewInfo;
};

BEGIN_CLASS(TOwnViewInfo, TdxBarItemControlViewInfo, (ConstructWith<TOwnViewInfo, TdxBarItemControl>))
END_CLASS

class TOwnKindsControl : public TdxBarButtonControl {
  DECLARE_CLASS(TOwnKindsControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;

 protected:
  // The control answers with classes, not with objects: the records themselves are made for it,
  // and DrawParams() and ViewInfo() must then be of exactly these two classes.
  TClass DrawParamsClass() override { return TOwnDrawParams::StaticClass(); }
  TClass ControlViewInfoClass() override { return TOwnViewInfo::StaticClass(); }
};

IMPLEMENT_CLASS(TOwnKindsControl, TdxBarButtonControl, (ConstructWith<TOwnKindsControl, TdxBarItemLink>))

}  // namespace

// The levels a control allows are the ones it could show, narrowed by those its link permits. One
// item has an image and the other a caption alone, so that each side of the rule shows.
TEST_F(TBarWindowTest, ViewLevelsFollowTheImageAndTheLink) {
  auto* images = Make<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  auto* glyph = Make<TBitmap>();
  glyph->SetSize(16, 16);
  // The image list takes a copy of the bitmap, which is why the glyph can be freed right after it
  // is added.
  images->Add(glyph, nullptr);
  TObject::Free(glyph);
  Manager->ImageOptions()->SetImages(images);

  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  bar->ItemLinks()->Items(0)->Item()->SetImageIndex(0);
  TdxBarItemLink* withImage = bar->ItemLinks()->Items(0);
  TdxBarItemLink* captionOnly = bar->ItemLinks()->Items(1);
  // The first control was made before its item had an image. It is remade here, and the control
  // pointers are taken only afterwards, because the remake replaces the old control.
  withImage->RecreateControl();
  auto* imageControl = dynamic_cast<TdxBarItemControl*>(withImage->Control());
  auto* captionControl = dynamic_cast<TdxBarItemControl*>(captionOnly->Control());
  ASSERT_NE(imageControl, nullptr);
  ASSERT_NE(captionControl, nullptr);

  // With an image the button can show icon and caption or the icon alone; without one it is left
  // with the single level that shows its caption.
  EXPECT_EQ((TdxBarItemViewLevels{ivlSmallIconWithText, ivlSmallIcon}), imageControl->AllowedViewLevels());
  EXPECT_EQ((TdxBarItemViewLevels{ivlSmallIconWithText}), captionControl->AllowedViewLevels());
  // Widths per level: the icon alone is narrower than icon and caption.
  TdxBarItemControlViewInfo* info = imageControl->ViewInfo();
  const int both = info->WidthAtViewLevel(ivlSmallIconWithText);
  const int icon = info->WidthAtViewLevel(ivlSmallIcon);
  EXPECT_LT(icon, both);
  // The default button size is that of the bare icon, not of icon and caption together.
  EXPECT_EQ(imageControl->DrawParams()->DefaultButtonSize.cx, icon);
  // A level the control cannot show is a fault of the layout that asks.
  try {
    info->WidthAtViewLevel(ivlLargeIconWithText);
    // ADD_FAILURE records the fault and goes on, where FAIL would leave the test and skip the
    // checks of image sizes and link levels below.
    ADD_FAILURE() << "measured a level that is not allowed";
  } catch (const EdxException& e) {
    EXPECT_EQ(L"Testing! The level is not allowed", e.Message);
  }

  // Image sizes: the list's, else 20 x 20 for a large view and the list's size for a small one.
  EXPECT_EQ(TSize(16, 16), imageControl->GetImageSize(cvsSmall));
  EXPECT_EQ(TSize(20, 20), captionControl->GetImageSize(cvsLarge));
  EXPECT_EQ(TSize(16, 16), captionControl->GetImageSize(cvsSmall));
  // The link narrows the levels; a link that allows none of them leaves the possible ones.
  withImage->SetViewLevels({ivlSmallIcon, ivlLargeIconWithText});
  captionOnly->SetViewLevels({ivlControlOnly});
  // (Changing a link's levels may give it a new control.)
  imageControl = dynamic_cast<TdxBarItemControl*>(withImage->Control());
  captionControl = dynamic_cast<TdxBarItemControl*>(captionOnly->Control());
  ASSERT_NE(imageControl, nullptr);
  ASSERT_NE(captionControl, nullptr);
  // Worked through: the possible levels {ivlSmallIconWithText, ivlSmallIcon} and the link's
  // {ivlSmallIcon, ivlLargeIconWithText} share only ivlSmallIcon. For the caption button the
  // possible {ivlSmallIconWithText} and the link's {ivlControlOnly} share nothing, so the link's
  // wish is dropped and the button keeps a level it can show.
  EXPECT_EQ((TdxBarItemViewLevels{ivlSmallIcon}), imageControl->AllowedViewLevels());
  EXPECT_EQ((TdxBarItemViewLevels{ivlSmallIconWithText}), captionControl->AllowedViewLevels());

}

TEST_F(TBarWindowTest, ControlWithoutViewLevelsCannotBeMade) {
  TdxBar* bar = AddToolbar({L"远程协助"});
  TdxBarItemLink* link = bar->ItemLinks()->Items(0);
  try {
    // Freeing the result in the same statement keeps the test from leaking a control should the
    // constructor succeed after all; FAIL then reports it.
    TObject::Free(Make<TNoLevelsControl>(link));
    FAIL() << "made a control without view levels";
  } catch (const EdxException& e) {
    EXPECT_EQ(L"TNoLevelsControl.GetPossibleViewLevels = []", e.Message);
  }
}

// A drop-down button is the plain button with an arrow added on its right, and the two are
// separate parts: the width grows by exactly the arrow, and only the face clicks.
TEST_F(TBarWindowTest, ButtonWidthsAndPartsFollowTheStyle) {
  TdxBar* bar = AddToolbar({L"生产排单", L"工艺设置"});
  auto* dropDown = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(1)->Item());
  // Taken before the style changes, so the difference measured later is the arrow and nothing
  // else.
  const int plain = ButtonControl(bar, 1)->Width();
  dropDown->SetButtonStyle(bsDropDown);
  bar->ItemLinks()->Items(1)->RecreateControl();
  ControlOf(bar)->RepaintBar();
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  const int arrow = control->Painter()->RealButtonArrowWidth(Manager);
  EXPECT_EQ(plain + arrow, control->Width());
  // The parts are worked out again from the present bounds before they are read.
  control->RecalcState();
  ASSERT_EQ(2u, control->Parts().size());
  const TRect bounds = control->ItemBounds();
  // Part 0 is the face and part 1 the arrow. They meet at the item's right edge less the arrow
  // width, with neither gap nor overlap, so a point near the edge belongs to one part only.
  EXPECT_EQ(bounds.Right - arrow, control->Parts()[1].Left);
  EXPECT_EQ(control->Parts()[1].Left, control->Parts()[0].Right);
  // A release on the arrow part does not click the button.
  const TPoint arrowPoint = ControlOf(bar)->ClientToScreen(
      TPoint(bounds.Right - arrow / 2 - 1, (bounds.Top + bounds.Bottom) / 2));
  Click(arrowPoint);
  EXPECT_TRUE(Form->Clicks.empty());
  // The click on the other button shows that clicks do reach the form's list; without it the empty
  // list above could just as well mean that nothing was recorded.
  Click(ScreenCenter(bar, 0));
  EXPECT_EQ(1u, Form->Clicks.size());
}

// A drop-down button under the largest stored arrow width is as wide as its
// face and the widest arrow, not wrapped round to a sliver.
TEST_F(TBarWindowTest, ADropDownButtonOfTheLargestStoredArrowWidthKeepsItsFace) {
  TdxBar* bar = AddToolbar({L"生产排单", L"工艺设置"});
  auto* dropDown = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(1)->Item());
  const int plain = ButtonControl(bar, 1)->Width();
  dropDown->SetButtonStyle(bsDropDown);
  // This is the largest int, so adding it to the face's width would overflow. The arrow counts for
  // at most 32767: a face of 70 gives 70 + 32767 = 32837.
  Manager->SetButtonArrowWidth(2147483647);
  PumpQueuedMessages();
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(plain + 32767, control->Width());
}

// ---------------------------------------------------------------------------
// Clicks, hot parts, style fonts, painting, the glyph cache and fade frames
// ---------------------------------------------------------------------------

namespace {

// Watches one click: the pressed look and the clicked link while the
// handler runs; may raise.
struct TClickWatch : TObject {
  // Must point to the live control before each click, because Click calls IsPressed through it
  // without a check.
  TdxBarItemControl* Control = nullptr;
  TdxBarItem* Item = nullptr;
  bool PressedDuringClick = false;
  TdxBarItemLink* ClickLink = nullptr;
  bool Raise = false;
  int Handled = 0;
  // Both observations are stored before the exception is thrown, so the case that raises can still
  // check what the handler saw.
  void Click(TObject*) {
    PressedDuringClick = Control->IsPressed();
    ClickLink = Item->ClickItemLink();
    if (Raise) throw Exception(L"拒绝");
  }
  // Bound to Application->OnException for the length of a test. It swallows the exception and
  // counts it, which shows that the error left the click and reached the application once.
  void AppException(TObject*, Exception&) { ++Handled; }
};

// A look that draws nothing but lets the tests choose what it answers.
class TTestPainter : public TdxBarPainter, public IdxBarFadingPainter {
 public:
  int Lowered = 0;
  bool FailDrawing = false;
  // Mutable because the painter's drawing methods are const. A control is entered once for each
  // time it is drawn, so it may stand here more than once.
  mutable std::vector<TdxBarItemControl*> Drawn;
  int LoweredBorderSize(TdxBarItemControl*) const override { return Lowered; }
  bool SupportsFading() const override { return true; }
  // A failing look throws before it records or draws anything; otherwise the control is noted and
  // the inherited drawing follows.
  void DrawButtonLikeControl(TdxBarButtonLikeControlDrawParams* AParams, const TRect& ARect) const override {
    if (FailDrawing) throw Exception(L"画不出来");
    Drawn.push_back(AParams->BarItemControl());
    TdxBarPainter::DrawButtonLikeControl(AParams, ARect);
  }
  // IdxBarFadingPainter: the hot image red, the normal one blue, over the
  // item's rectangle in its bar's coordinates.
  bool FadingImagesNeedOpaque() const override { return true; }
  void DrawMarkFadingImage(TdxBarControl*, HDC, bool, const TRect&) const override {}
  // The fill covers the item's bounds in bar coordinates and not the image's own rectangle. It
  // therefore lands on the image only if PrepareFadingImages has moved the canvas origin to the
  // item.
  void DrawButtonFadingImage(TdxBarItemControlDrawParams* AParams) const override {
    AParams->Canvas->FillRect(AParams->BarItemControl()->ItemBounds(), AParams->DrawSelected ? clRed : clBlue);
  }
};

// An item whose control leaves a margin outside its one part.
class TInsetButton : public TdxBarButton {
  DECLARE_CLASS(TInsetButton, TdxBarButton)
  using TdxBarButton::TdxBarButton;
};
class TInsetPartControl : public TdxBarButtonControl {
  DECLARE_CLASS(TInsetPartControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  // Draws each inherited part in by 3 pixels on every side. For an item from 0 to 80 the part runs
  // from 3 to 77, which leaves a rim that belongs to the item but to no part.
  void CalcParts() override {
    TdxBarButtonControl::CalcParts();
    for (TRect& part : FParts) part = TRect(part.Left + 3, part.Top + 3, part.Right - 3, part.Bottom - 3);
  }
};

BEGIN_CLASS(TInsetButton, TdxBarButton, (ConstructWith<TInsetButton, TComponent>))
END_CLASS
IMPLEMENT_CLASS(TInsetPartControl, TdxBarButtonControl, (ConstructWith<TInsetPartControl, TdxBarItemLink>))

COLORREF PixelOf(TcxBitmap32* ABitmap, int X, int Y) {
  // The mask leaves the 24 colour bits, so the result compares directly with RGB(). A failed
  // GetPixel (CLR_INVALID) comes out as white, which is neither the red nor the blue of the fade
  // images.
  return GetPixel(ABitmap->cxCanvas()->Handle(), X, Y) & 0xFFFFFF;
}

}  // namespace

TEST_F(TBarWindowTest, ClickShowsThePressedLookOnlyWhenTheItemUnclicksAndAlwaysEndsIt) {
  // The third case pairs the pressed look with a handler that raises: the look must be taken back
  // on the way out of an exception as well.
  const struct {
    bool Unclick, Raise, PressedDuringClick;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, true}};
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarItemLink* link = bar->ItemLinks()->Items(1);
  auto* item = static_cast<TdxBarButton*>(link->Item());
  TClickWatch watch;
  // The watch lives on this test's stack, so the application's own handler is kept and put back
  // before the test ends.
  const TExceptionEvent savedHandler = Application->OnException;
  Application->OnException = TExceptionEvent::Bind<&TClickWatch::AppException>(&watch);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unclick " << c.Unclick << " raise " << c.Raise);
    item->SetUnclickAfterDoing(c.Unclick);
    watch.PressedDuringClick = false;
    watch.ClickLink = nullptr;
    watch.Handled = 0;
    // Looked up anew in each round, since the handler reads the pressed state through this pointer
    // and must not use one from an earlier control.
    watch.Control = ButtonControl(bar, 1);
    watch.Item = item;
    watch.Raise = c.Raise;
    item->OnClick = TNotifyEvent::Bind<&TClickWatch::Click>(&watch);
    const int uses = link->UseCount();
    Click(ScreenCenter(bar, 1));
    EXPECT_EQ(c.PressedDuringClick, watch.PressedDuringClick);
    EXPECT_EQ(link, watch.ClickLink);
    // The exception must reach the application's handler exactly once, neither lost in the click
    // nor reported twice.
    EXPECT_EQ(c.Raise ? 1 : 0, watch.Handled);
    // Whatever the handler did, the pressed look and the clicked link end with the click.
    EXPECT_FALSE(ButtonControl(bar, 1)->IsPressed());
    EXPECT_EQ(nullptr, item->ClickItemLink());
    // The clicked link counts a use.
    EXPECT_EQ(uses + 1, link->UseCount());
  }
  Application->OnException = savedHandler;
}

// A link shown in place of another (its original) reports the original as
// the clicked link when the click closes the menus, itself when they stay open.
TEST_F(TBarWindowTest, AClickThatLeavesTheMenuOpenKnowsItsOwnLinkOneThatClosesItTheOriginal) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarItemLink* original = bar->ItemLinks()->Items(0);
  auto* menu = Make<TdxBarPopupMenu>(Form);
  TdxBarButton* entry = AddEntry(menu, L"材料库");
  TdxBarItemLink* shown = menu->ItemLinks()->Items(0);
  // From here the menu's link stands in for the toolbar's, and the click handler may be told of
  // either one; the two rounds below settle which.
  shown->SetOriginalItemLink(original);
  TClickWatch watch;
  watch.Item = entry;
  entry->OnClick = TNotifyEvent::Bind<&TClickWatch::Click>(&watch);
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "closes the menu" : "leaves it open");
    entry->SetCloseSubMenuOnClick(closes);
    menu->PopupEx(100, 100, 0, 0, false, nullptr, false);
    PumpQueuedMessages();
    ASSERT_NE(WindowOf(menu), nullptr);
    // Taken after the menu is up and again in each round, as the link has its control from the
    // open menu window.
    auto* control = dynamic_cast<TdxBarItemControl*>(shown->Control());
    ASSERT_NE(control, nullptr);
    watch.Control = control;
    watch.ClickLink = nullptr;
    // The click goes straight to the control without the mouse, so the menu's place on the screen
    // does not matter.
    control->PressAndClick(false);
    EXPECT_EQ(closes ? original : shown, watch.ClickLink);
    EXPECT_EQ(nullptr, entry->ClickItemLink());
    // In the round that closes the menu the click may already have taken the window away, hence
    // the test for null. In the other round it is still open and has to be hidden before the test
    // goes on.
    if (TdxBarSubMenuControl* window = WindowOf(menu)) window->HideAll();
    PumpQueuedMessages();
  }
  // The menu's link stops naming the toolbar's link before either of them is torn down.
  shown->SetOriginalItemLink(nullptr);
}

TEST_F(TBarWindowTest, PointInsideTheItemButOutsideItsPartsIsHotPartHundred) {
  // The registry pairs the item class with its control class, so the bar makes a TInsetPartControl
  // for this item by itself. The dynamic_cast below checks that it did.
  dxBarAddItemClassToRegistry(TInsetButton::StaticClass(), TInsetPartControl::StaticClass(), false);
  struct TUnregister {
    // Done in a destructor so that the class also leaves the registry when an ASSERT returns
    // early; later tests read the same registry.
    ~TUnregister() { dxBarRemoveItemClassFromRegistry(TInsetButton::StaticClass()); }
  } unregister;
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* inset = static_cast<TdxBarButton*>(Manager->AddItem(TInsetButton::StaticClass()));
  inset->SetCaption(L"报价单");
  bar->ItemLinks()->Add(inset);
  PumpQueuedMessages();
  auto* control = dynamic_cast<TInsetPartControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(control, nullptr);
  const TRect r = control->ItemBounds();
  TdxBarControl* window = ControlOf(bar);
  // One pixel in from the left edge lies on the 3-pixel rim: inside the item's bounds, outside its
  // only part.
  MouseMoveTo(window->ClientToScreen(TPoint(r.Left + 1, (r.Top + r.Bottom) / 2)));
  // 100 says that the cursor is on the item but on none of its parts. It is distinct from the real
  // part indexes, which start at 0, and from -1, which means not hot at all; the control is
  // selected all the same.
  EXPECT_EQ(100, control->HotPartIndex());
  EXPECT_EQ(control, window->SelectedControl());
  MouseMoveTo(window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  EXPECT_EQ(0, control->HotPartIndex());
  MouseMoveTo(Form->ClientToScreen(TPoint(300, 250)));
  EXPECT_EQ(-1, control->HotPartIndex());
}

TEST_F(TBarWindowTest, DisablingTheSelectedControlDropsSelectionAndHotStateUntilEnabledAgain) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  MouseMoveTo(ScreenCenter(bar, 1));
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  ASSERT_EQ(control, ControlOf(bar)->SelectedControl());
  ASSERT_EQ(0, control->HotPartIndex());
  // Disabling has to clear two records that are kept apart, the bar's selected control and the
  // control's own hot part; either one left behind would keep the button looking hot.
  control->Item()->SetEnabled(false);
  control = ButtonControl(bar, 1);
  EXPECT_NE(control, ControlOf(bar)->SelectedControl());
  EXPECT_EQ(-1, control->HotPartIndex());
  // Enabled again under the resting cursor, it turns hot with the mouse move
  // the manager posts: not before the message comes.
  control->Item()->SetEnabled(true);
  ASSERT_EQ(control, ButtonControl(bar, 1));
  EXPECT_EQ(-1, control->HotPartIndex());
  MSG posted{};
  // PM_NOREMOVE only looks at the queue. The message stays there for PumpQueuedMessages to
  // deliver, and that delivery is what makes the button hot.
  EXPECT_TRUE(PeekMessageW(&posted, ControlOf(bar)->WindowHandle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
  PumpQueuedMessages();
  EXPECT_EQ(0, control->HotPartIndex());
}

// A style's font replaces the canvas font for one drawing and is then undone. The rotation has to
// survive, since it belongs to the bar: taken from the style, the text of a vertical bar would be
// drawn level.
TEST_F(TBarWindowTest, StyleFontTakesFaceAndSizeButKeepsTheBarsTextRotation) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  TcxCanvas* canvas = control->GetPaintCanvas();
  canvas->Font()->SetName(L"Tahoma");
  canvas->Font()->SetOrientation(900);  // the text of a vertical bar
  // Reads the font back from its GDI handle, so the checks see what GDI would draw with and not
  // just the properties of the font object. The orientation of 900 is in tenths of a degree, that
  // is 90 degrees.
  auto readFont = [&] {
    LOGFONTW font{};
    GetObjectW(canvas->Font()->Handle(), sizeof font, &font);
    return font;
  };
  const LOGFONTW before = readFont();
  auto style = MakeOwned<TcxStyle>(nullptr);
  style->Font()->SetName(L"Arial");
  style->Font()->SetHeight(-27);
  // A style's value counts only when it is named here; the same style with an empty set leaves the
  // canvas font alone further down.
  style->SetAssignedValues({svFont});

  TdxBarSavedFont saved;
  control->ApplyStyleFont(nullptr, style.get(), saved);
  const LOGFONTW styled = readFont();
  EXPECT_TRUE(saved.Changed);
  EXPECT_EQ(String(L"Arial"), String(styled.lfFaceName));
  EXPECT_EQ(-27, styled.lfHeight);
  // GDI keeps the angle of the line and that of the characters in two fields, and both must carry
  // over from the canvas font, as the style was given no orientation.
  EXPECT_EQ(900, styled.lfEscapement);
  EXPECT_EQ(900, styled.lfOrientation);
  control->RestoreStyleFont(saved);
  EXPECT_EQ(String(before.lfFaceName), String(readFont().lfFaceName));
  EXPECT_EQ(before.lfHeight, readFont().lfHeight);

  // A style without a font and no handle leave the canvas alone.
  style->SetAssignedValues({});
  control->ApplyStyleFont(nullptr, style.get(), saved);
  // Changed was true from the first call and must be written back to false, so the record can be
  // used again and a later restore has nothing to undo.
  EXPECT_FALSE(saved.Changed);
  EXPECT_EQ(before.lfHeight, readFont().lfHeight);
}

TEST_F(TBarWindowTest, AnEnabledItemsCaptionTakesItsStylesTextColour) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto style = MakeOwned<TcxStyle>(nullptr);
  style->SetTextColor(clRed);
  style->SetAssignedValues({svTextColor});
  TdxBarItem* item = bar->ItemLinks()->Items(0)->Item();
  // Paints the button into an off-screen bitmap and answers the set of colours within its bounds.
  // The control is looked up on each call, as a change to the item may have given it a new one.
  auto textColours = [&] {
    TdxBarButtonControl* control = ButtonControl(bar, 0);
    const TRect r = control->ItemBounds();
    TPaintDib dib(r.Right + 2, r.Bottom + 2);
    control->Paint(dib.Canvas(), r, ptHorz);
    return dib.ColorsIn(r);
  };
  item->SetStyle(style.get());
  // The fill, frame and smoothed edges bring colours of their own, so the check asks only whether
  // pure red occurs, not that it is the sole colour.
  EXPECT_TRUE(textColours().count(RGB(255, 0, 0))) << "enabled: the style's colour";
  item->SetEnabled(false);
  EXPECT_FALSE(textColours().count(RGB(255, 0, 0))) << "disabled: the look's colours";
  // The item lets go of the style before the style, owned by this test, is freed.
  item->SetStyle(nullptr);
}

// The hint of an item stays by the item: at the cursor while the cursor is
// over it, else at the item's point nearest to the cursor; 20 pixels below.
TEST_F(TBarWindowTest, AnItemsHintGoesByTheItemWhereverTheCursorRests) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  const TRect r = control->ItemBounds();
  const TPoint topLeft = ControlOf(bar)->ClientToScreen(r.TopLeft());
  const TPoint bottomRight = ControlOf(bar)->ClientToScreen(r.BottomRight());
  const TPoint inside(topLeft.X + 3, topLeft.Y + 4);
  // The distance below the cursor is scaled with the screen, so the expected places hold at other
  // DPI settings too.
  const int d = dxBarScaleToScreenDPI(20);
  const struct {
    const char* what;
    TPoint cursor, expected;
  } cases[] = {{"over the item", inside, TPoint(inside.X, inside.Y + d)},
               {"above and left of it", TPoint(0, 0), TPoint(topLeft.X, topLeft.Y + d)},
               {"right of it", TPoint(bottomRight.X + 200, inside.Y), TPoint(bottomRight.X, inside.Y + d)}};
  // The two axes are limited each on its own. With the cursor 200 pixels right of the item, X
  // falls back to the right edge, while Y lies within the item and only gains the distance d. From
  // (0, 0) both are pulled to the top left corner.
  for (const auto& c : cases) EXPECT_EQ(c.expected, control->CalcHintPlacement(c.cursor, 10)) << c.what;
}

TEST_F(TBarWindowTest, PaintingGivesTheCanvasBackEvenWhenThePainterFails) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TTestPainter painter;
  ControlOf(bar)->SetPainter(&painter);
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  TcxCanvas* own = ControlOf(bar)->cxCanvas();
  TPaintDib dib(60, 30);
  // An empty rectangle paints nothing.
  control->Paint(dib.Canvas(), TRect(5, 5, 5, 20), ptHorz);
  // The bitmap starts out filled with the marker colour, so finding that colour alone proves that
  // no pixel was touched by the rectangle of zero width.
  EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(TRect(0, 0, 60, 30)));
  painter.FailDrawing = true;
  EXPECT_THROW(control->Paint(dib.Canvas(), TRect(0, 0, 60, 30), ptHorz), Exception);
  // The control and its draw parameters each hold a canvas, and both must be back on the bar's own
  // after the throw. Left on the bitmap's, the next paint would draw to a canvas that may no
  // longer exist.
  EXPECT_EQ(own, control->GetPaintCanvas());
  EXPECT_EQ(own, control->DrawParams()->Canvas);
  // The painter is a local of this test, so the bar has to drop it before it goes out of scope.
  ControlOf(bar)->SetPainter(nullptr);
}

// A repaint draws the item controls its update region touches and no others.
TEST_F(TBarWindowTest, ARepaintDrawsOnlyTheItemsItsRegionTouches) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库", L"报价", L"排料", L"打印"});
  TTestPainter painter;
  ControlOf(bar)->SetPainter(&painter);
  const HWND wnd = ControlOf(bar)->WindowHandle();
  // Gets the first full paint out of the way, so that it does not mix with the repaints counted
  // below.
  UpdateWindow(wnd);
  auto rectOf = [&](int i) { return bar->ItemLinks()->Items(i)->ItemRect(); };
  // The case with two corners is the telling one. The box around both small squares covers all
  // five items, so a bar that went by the box would draw 0 to 4; only a test against the region
  // itself gives 0 and 4.
  const struct {
    const char* what;
    std::vector<TRect> invalid;
    std::vector<int> drawn;
  } cases[] = {
      {"one item", {rectOf(2)}, {2}},
      {"a corner of the first and of the last", {TRect(rectOf(0).Right - 2, rectOf(0).Top, rectOf(0).Right, rectOf(0).Top + 2),
                                                  TRect(rectOf(4).Left, rectOf(4).Bottom - 2, rectOf(4).Left + 2, rectOf(4).Bottom)},
       {0, 4}},
      {"across two", {TRect(rectOf(1).Right - 1, rectOf(1).Top, rectOf(2).Left + 1, rectOf(1).Bottom)}, {1, 2}},
      {"the whole bar", {TRect(0, 0, 10000, 10000)}, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    painter.Drawn.clear();
    // Successive calls add up to one update region, which the single UpdateWindow below then
    // paints at once.
    for (const TRect& r : c.invalid) {
      const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
      InvalidateRect(wnd, &rect, FALSE);
    }
    UpdateWindow(wnd);
    std::vector<TdxBarItemControl*> expected;
    for (int i : c.drawn) expected.push_back(ButtonControl(bar, i));
    // Both lists are sorted by address and repeats are dropped: the test asks which controls were
    // drawn, not in what order or how often.
    std::sort(painter.Drawn.begin(), painter.Drawn.end());
    painter.Drawn.erase(std::unique(painter.Drawn.begin(), painter.Drawn.end()), painter.Drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, painter.Drawn);
  }
  ControlOf(bar)->SetPainter(nullptr);
}

TEST_F(TBarWindowTest, LoweredButtonGrowsByTwiceTheLooksLoweredBorder) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TTestPainter painter;
  painter.Lowered = 3;
  ControlOf(bar)->SetPainter(&painter);
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  // Measured with the test painter already set, so the later difference comes from the lowered
  // border alone: 3 pixels on each side, 2 * 3 = 6 both across and down.
  const int width = control->Width(), height = control->Height();
  static_cast<TdxBarButton*>(control->Item())->SetLowered(true);
  control = ButtonControl(bar, 0);
  EXPECT_EQ(width + 6, control->Width());
  EXPECT_EQ(height + 6, control->Height());
  ControlOf(bar)->SetPainter(nullptr);
}

TEST_F(TBarWindowTest, ViewStructureFollowsThePaintStyleOnAToolbar) {
  auto* images = Make<TImageList>(Form);
  auto* glyph = Make<TBitmap>();
  glyph->SetSize(16, 16);
  images->Add(glyph, nullptr);
  TObject::Free(glyph);
  Manager->ImageOptions()->SetImages(images);
  TdxBar* bar = AddToolbar({L"有图", L"无图"});
  bar->ItemLinks()->Items(0)->Item()->SetImageIndex(0);
  // An icon style falls back to the caption without an image only under psStandard. The other
  // styles give the same parts with and without one: psCaptionInMenu still asks for the icon on a
  // toolbar, and psCaptionGlyph for both parts.
  const struct {
    TdxBarPaintStyle Style;
    TdxBarItemControlViewStructure WithImage, WithoutImage;
  } cases[] = {
      {psStandard, {cpIcon}, {cpText}},
      {psCaption, {cpText}, {cpText}},
      {psCaptionInMenu, {cpIcon}, {cpIcon}},
      {psCaptionGlyph, {cpIcon, cpText}, {cpIcon, cpText}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.Style));
    for (int i = 0; i < 2; ++i) bar->ItemLinks()->Items(i)->Item()->SetPaintStyle(c.Style);
    // Filling the draw parameters decides the view structure, so no painting is needed to read it.
    ButtonControl(bar, 0)->FillDrawParams(true);
    ButtonControl(bar, 1)->FillDrawParams(true);
    EXPECT_EQ(c.WithImage, ButtonControl(bar, 0)->DrawParams()->ViewStructure);
    EXPECT_EQ(c.WithoutImage, ButtonControl(bar, 1)->DrawParams()->ViewStructure);
  }
}

TEST_F(TBarWindowTest, ControlKeepsItsGlyphRenderedUntilItsImagesChange) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  ASSERT_EQ(control->CachedImageOptions(), control->GlyphCache());
  auto glyph = MakeOwned<TBitmap>();
  // Without an alpha channel the transparency has to come from the colour of the bottom-left
  // pixel, which the paint helper below sets last so that the fill does not cover it.
  glyph->SetPixelFormat(pf24bit);
  glyph->SetSize(8, 8);
  auto paint = [&](TColor AColor) {
    glyph->Canvas()->Brush()->SetColor(AColor);
    glyph->Canvas()->FillRect(TRect(0, 0, 8, 8));
    glyph->Canvas()->SetPixel(0, 7, clBlue);  // the bottom-left pixel: the transparent colour
  };
  paint(clRed);
  TdxBarGlyphDrawArgs args;
  args.Glyph = glyph.get();
  // The 8 x 8 glyph sits at offset 2 in a 12 x 12 area. Bitmap point (2, 9) is then glyph pixel
  // (0, 7), the transparent one; (1, 1) lies outside the glyph, and (5, 5) is glyph pixel (3, 3),
  // in the filled part.
  args.GlyphRect = TRect(2, 2, 10, 10);
  args.FullRect = TRect(0, 0, 12, 12);
  auto draw = [&] {
    TPaintDib dib(12, 12);
    dxBarDrawItemGlyph(control, dib.DC(), args);
    EXPECT_EQ(kMarker, dib.At(2, 9)) << "transparent";
    EXPECT_EQ(kMarker, dib.At(1, 1)) << "outside";
    return dib.At(5, 5);
  };
  EXPECT_EQ(RGB(255, 0, 0), draw());
  TdxCachedImageOptions* cache = control->CachedImageOptions();
  EXPECT_TRUE(cache->IsCached(idmNormal, glyph.get(), nullptr));
  EXPECT_FALSE(cache->IsCached(idmDisabled, glyph.get(), nullptr));
  auto other = MakeOwned<TBitmap>();
  // A cached picture is known by its source as well as by its mode, so another bitmap does not
  // find it.
  EXPECT_FALSE(cache->IsCached(idmNormal, other.get(), nullptr));
  // The rendering is what is drawn while mode and source stay: a glyph
  // changed behind the control's back does not show...
  paint(clLime);
  // The glyph is lime by now, and red can only come from the kept rendering. Whoever changes a
  // glyph's pixels in place must also drop the control's cache.
  EXPECT_EQ(RGB(255, 0, 0), draw());
  // ...until the control drops its drawing cache (its item's images changed).
  control->ClearDrawingCache(false);
  EXPECT_FALSE(cache->IsCached(idmNormal, glyph.get(), nullptr));
  EXPECT_EQ(RGB(0, 255, 0), draw());
  // Another mode renders anew.
  args.State.Enabled = false;
  EXPECT_NE(RGB(0, 255, 0), draw());
  EXPECT_TRUE(cache->IsCached(idmDisabled, glyph.get(), nullptr));
  // Nothing is kept while the manager does not cache glyphs.
  Manager->ImageOptions()->SetCacheGlyphs(false);
  // Drops what the earlier draws left behind, so the last check sees only whether this draw stored
  // something.
  control->ClearDrawingCache(false);
  draw();
  EXPECT_FALSE(cache->Cached());
}

// A process owns at most 10,000 GDI objects: painted glyphs must not cost
// one each, however many buttons a bar holds.
TEST_F(TBarWindowTest, PaintedGlyphsOfManyButtonsHoldNoGdiObjectEach) {
  auto* images = Make<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  auto glyph = MakeOwned<TBitmap>();
  glyph->SetSize(16, 16);
  glyph->Canvas()->Brush()->SetColor(clRed);
  glyph->Canvas()->FillRect(TRect(0, 0, 16, 16));
  images->Add(glyph.get(), nullptr);
  Manager->ImageOptions()->SetImages(images);
  TdxBar* bar = Manager->AddToolBar();
  bar->SetDockingStyle(dsNone);
  bar->SetFloatClientWidth(1200);
  constexpr int kButtons = 600;
  for (int i = 0; i < kButtons; ++i) {
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"订单 " + std::to_wstring(i));
    button->SetImageIndex(0);
    button->SetPaintStyle(psCaptionGlyph);
    bar->ItemLinks()->Add(button);
  }
  // Counted before the bar's window exists, so all that showing and painting it creates falls
  // within the difference.
  const long before = GdiAccounting::Live();
  Form->Show();
  bar->SetVisible(true);
  PumpQueuedMessages();
  const HWND wnd = ControlOf(bar)->WindowHandle();
  RECT client;
  GetClientRect(wnd, &client);
  TPaintDib dib(client.right, client.bottom);
  // WM_PRINTCLIENT paints the client area into the given DC, so even buttons that lie off the
  // screen are drawn and fill their caches.
  SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT);
  // Every glyph went through its control's cache...
  for (int i : {0, kButtons / 2, kButtons - 1}) {
    const TRect r = bar->ItemLinks()->Items(i)->ItemRect();
    // A button that was given no place would not be painted, and its cache would prove nothing.
    ASSERT_FALSE(r.IsEmpty()) << i;
    EXPECT_TRUE(ButtonControl(bar, i)->CachedImageOptions()->Cached()) << i;
  }
  // ...and what the caches keep is no bitmap or DC per button (the windows'
  // fonts and brushes are a few).
  EXPECT_LT(GdiAccounting::Live() - before, 100);
  // A glyph drawn again from the cache is the glyph.
  const TRect r = bar->ItemLinks()->Items(kButtons - 1)->ItemRect();
  TPaintDib again(client.right, client.bottom);
  SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(again.DC()), PRF_CLIENT);
  int red = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) red += again.At(x, y) == RGB(255, 0, 0);
  // The glyph has 16 * 16 = 256 red pixels. At least 196 must come back, which leaves some room at
  // its edges but would fail for a blank, shifted or wrongly coloured picture.
  EXPECT_GE(red, 14 * 14);
}

TEST_F(TBarWindowTest, FadeFramesAreTheNormalAndTheHotBackgroundOfTheItem) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TTestPainter painter;
  ControlOf(bar)->SetPainter(&painter);
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  // Fading needs both a painter that supports it, as the test painter says it does, and a fader;
  // with the first given, the answer depends on the second alone.
  EXPECT_EQ(dxGetFaderInstance() != nullptr, control->CanAnimateFading());
  TBitmap* normal = nullptr;
  TBitmap* hot = nullptr;
  control->PrepareFadingImages(normal, hot);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(hot, nullptr);
  const TRect r = control->ItemBounds();
  EXPECT_EQ(r.Width(), normal->Width());
  EXPECT_EQ(r.Height(), hot->Height());
  auto* n = static_cast<TcxBitmap32*>(normal);
  auto* h = static_cast<TcxBitmap32*>(hot);
  // The item's rectangle in bar coordinates lands on the whole image.
  for (const TPoint p : {TPoint(0, 0), TPoint(r.Width() - 1, r.Height() - 1)}) {
    // Two opposite corners suffice. This is the second button, so its bounds do not start at the
    // bar's left edge, and an image drawn without the shift of origin would miss the fill at a
    // corner.
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(n, p.X, p.Y));
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(h, p.X, p.Y));
  }
  // The control draws to its bar again afterwards.
  EXPECT_EQ(ControlOf(bar)->cxCanvas(), control->GetPaintCanvas());
  // The caller owns both images and has to free them.
  TObject::Free(normal);
  TObject::Free(hot);
  // In a look without the fading operations there are no frames.
  ControlOf(bar)->SetPainter(nullptr);
  // Both variables still hold the addresses of the freed images, so this also checks that the call
  // overwrites them with null when it makes no frames.
  control->PrepareFadingImages(normal, hot);
  EXPECT_EQ(nullptr, normal);
  EXPECT_EQ(nullptr, hot);
}

TEST_F(TBarWindowTest, WidthPerLevelIsMeasuredOnceUntilTheCacheIsDropped) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  // A control of its own on the bar's link, made and freed by the test, so the bar's layout does
  // not add to the count.
  auto control = MakeOwned<TCountingControl>(bar->ItemLinks()->Items(0));
  TdxBarItemControlViewInfo* info = control->ViewInfo();
  const int width = info->WidthAtViewLevel(ivlSmallIconWithText);
  EXPECT_EQ(width, info->WidthAtViewLevel(ivlSmallIconWithText));
  EXPECT_EQ(1, control->Measured);
  // The level the layout asked about is not left behind.
  EXPECT_EQ(ivlDefault, info->ViewLevel());
  // True drops the measured widths as well and the next query measures again, giving 2. False,
  // used below, drops the drawing caches but keeps the widths, so the count stays at 2.
  control->ClearDrawingCache(true);
  EXPECT_EQ(width, info->WidthAtViewLevel(ivlSmallIconWithText));
  EXPECT_EQ(2, control->Measured);
  control->ClearDrawingCache(false);
  info->WidthAtViewLevel(ivlSmallIconWithText);
  EXPECT_EQ(2, control->Measured);
}

TEST_F(TBarWindowTest, ApplicationMenuButtonTakesTheItemsWidthAndAlwaysLaysOutFlat) {
  TdxBar* bar = AddToolbar({L"文件"});
  TdxBarItemLink* link = bar->ItemLinks()->Items(0);
  auto control = MakeOwned<TdxBarApplicationMenuButtonControl>(link);
  control->FillDrawParams(true);
  auto* params = static_cast<TdxBarApplicationMenuButtonControlDrawParams*>(control->DrawParams());
  EXPECT_EQ(ptHorz, params->PaintType);
  EXPECT_EQ((TdxBarItemControlViewStructure{cpText}), params->ViewStructure);
  // The width that follows from the content, before the item is given one of its own. It is the
  // base for the 40 pixels added below.
  const int natural = control->Width();
  EXPECT_EQ(natural, params->ContentWidth);
  link->Item()->SetWidth(natural + 40);
  // The parameters are a snapshot, so they are filled again after the item's width has changed.
  control->FillDrawParams(true);
  EXPECT_EQ(natural + 40, control->Width());
  // The content keeps its own width inside the wider button.
  EXPECT_EQ(natural, params->ContentWidth);
}

TEST_F(TBarWindowTest, ControlInItsBarsMenuStyleIsDrawnAsAMenuItem) {
  TdxBar* bar = AddToolbar({L"文件"});
  TdxBarItemLink* link = bar->ItemLinks()->Items(0);
  static_cast<TdxBarButton*>(link->Item())->SetButtonStyle(bsDropDown);
  auto menuStyle = MakeOwned<TParentMenuStyleControl>(link);
  TdxBarButtonControl* own = ButtonControl(bar, 0);
  TPaintDib dib(80, 30);
  // Both controls stand on the same link and so share the item and its drop-down style; the only
  // thing that differs is the answer of UsesParentSubMenuStyle.
  for (TdxBarButtonControl* control : {own, static_cast<TdxBarButtonControl*>(menuStyle.get())}) {
    control->Paint(dib.Canvas(), TRect(0, 0, 80, 30), ptHorz);
    auto* params = static_cast<TdxBarButtonLikeControlDrawParams*>(control->DrawParams());
    // True just for the control that takes over its bar's menu style. IsDropDown holds for both,
    // so being drawn as a menu item does not lose the arrow.
    EXPECT_EQ(control != own, params->IsMenuItem);
    EXPECT_TRUE(params->IsDropDown);
  }
}

// ---------------------------------------------------------------------------
// Hints, clicks that free the control, the accessible object and the bar's
// layout list
// ---------------------------------------------------------------------------

namespace {

struct TItemControlHintRefusal : TObject {
  bool Refuse = false;
  // Leaves the text as it is and answers only through the flag.
  void Hint(String&, bool& ACanShow) { ACanShow = !Refuse; }
};

// A click handler that takes the clicked control away: it rebuilds the
// link's control or frees the item with its links.
struct TItemControlGoingClick : TObject {
  TdxBarItemLink* Link = nullptr;
  bool FreeItem = false;
  int Clicks = 0;
  // The sender is the clicked item. After either branch the control whose click is still running
  // no longer exists, so the code that called the handler may not touch it again.
  void Click(TObject* Sender) {
    ++Clicks;
    if (FreeItem)
      TObject::Free(Sender);
    else
      Link->RecreateControl();
  }
};

struct TItemControlHelperLog {
  std::vector<String> Classes;
  int Freed = 0;
};
// Kept outside the helper and the factory, as the count of freed helpers has to outlive them. The
// test resets it before use.
TItemControlHelperLog& ItemControlHelperLog() {
  static TItemControlHelperLog log;
  return log;
}
class TItemControlPlainHelper : public TObject {
  DECLARE_CLASS(TItemControlPlainHelper, TObject)
  ~TItemControlPlainHelper() override { ++ItemControlHelperLog().Freed; }
};
IMPLEMENT_CLASS(TItemControlPlainHelper, TObject, nullptr)
TObject* MakeItemControlPlainHelper(TdxBarItemControl*, const String& AClassName) {
  // Notes which class the control asked for and gives it a plain object instead, so the test can
  // follow the helper's life without a real accessible object.
  ItemControlHelperLog().Classes.push_back(AClassName);
  return Make<TItemControlPlainHelper>();
}

}  // namespace

TEST_F(TBarWindowTest, OnlyTheSelectedControlGivesItsShortHintAndShortCutUnlessItsActionRefuses) {
  TdxBar* bar = AddToolbar({L"保存", L"打开"});
  TdxBarItem* item = bar->ItemLinks()->Items(0)->Item();
  auto* action = Make<TAction>(Form);
  item->SetAction(action);
  item->SetHint(L"保存|保存当前订单");
  const TShortCut ctrlS = ShortCut('S', TShiftState{ssCtrl});
  item->SetShortCut(ctrlS);
  TItemControlHintRefusal refusal;
  action->OnHint = THintEvent::Bind<&TItemControlHintRefusal::Hint>(&refusal);
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  ASSERT_NE(nullptr, button);

  // Starts as true so that the check below shows the call writing false, and not merely leaving
  // the variable as it was.
  bool suppressed = true;
  String hint, shortCut;
  EXPECT_FALSE(button->QueryHint(suppressed, hint, shortCut)) << "not the bar's selected control";
  EXPECT_FALSE(suppressed);

  ControlOf(bar)->ChangeSelectedItemControl(button);
  EXPECT_TRUE(button->QueryHint(suppressed, hint, shortCut));
  EXPECT_FALSE(suppressed);
  EXPECT_EQ(L"保存", hint) << "the text before the bar only";
  EXPECT_EQ(ShortCutToText(ctrlS), shortCut);

  // Both refusals answer false, and the flag tells them apart: it stays false for a control that
  // is not selected and becomes true when the action said no.
  refusal.Refuse = true;
  EXPECT_FALSE(button->QueryHint(suppressed, hint, shortCut));
  EXPECT_TRUE(suppressed) << "the action refused it";
  ControlOf(bar)->ChangeSelectedItemControl(nullptr);
  // The item lets go of the action, whose OnHint is bound to an object local to this test.
  item->SetAction(nullptr);
}

TEST_F(TBarWindowTest, AClickWhoseHandlerTakesTheControlAwayEndsWithoutTouchingIt) {
  for (const bool freeItem : {false, true}) {
    SCOPED_TRACE(freeItem ? "the item is freed" : "the control is rebuilt");
    TdxBar* bar = AddToolbar({L"重新排版"});
    TdxBarItemLink* link = bar->ItemLinks()->Items(0);
    auto* item = static_cast<TdxBarButton*>(link->Item());
    item->SetUnclickAfterDoing(true);  // the pressed look is to be ended after the handler
    TItemControlGoingClick handler;
    handler.Link = link;
    handler.FreeItem = freeItem;
    item->OnClick = TNotifyEvent::Bind<&TItemControlGoingClick::Click>(&handler);
    // The object link's Ref becomes null when the control is freed, which lets the test see the
    // end of the control without reading through a dead pointer.
    TcxObjectLink* old = cxCreateObjectLink(ButtonControl(bar, 0));
    ButtonControl(bar, 0)->PressAndClick(false);
    EXPECT_EQ(1, handler.Clicks);
    EXPECT_EQ(nullptr, old->Ref) << "the clicked control is gone";
    cxReleaseObjectLink(old);
    // With the item freed, both item and link dangle, so that branch asks only the bar, which must
    // have no links left.
    if (!freeItem) {
      EXPECT_EQ(nullptr, item->ClickItemLink());
      ASSERT_NE(nullptr, ButtonControl(bar, 0));
      EXPECT_FALSE(ButtonControl(bar, 0)->IsPressed()) << "the new control was never pressed";
    } else {
      EXPECT_EQ(0, bar->ItemLinks()->Count());
    }
  }
}

TEST_F(TBarWindowTest, AControlMakesItsAccessibleObjectOnceAndLetsGoOfItWhenItGoes) {
  TScopedHook<TdxBarItemControlAccessibilityHelperFactory> factory(dxBarItemControlAccessibilityHelperFactory(),
                                                                   &MakeItemControlPlainHelper);
  // The log lasts as long as the program, so entries from an earlier run are cleared first.
  ItemControlHelperLog() = TItemControlHelperLog();
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  TObject* helper = button->IAccessibilityHelper();
  ASSERT_NE(nullptr, helper);
  EXPECT_EQ(helper, button->IAccessibilityHelper()) << "made once";
  // The name asked for is that of the control's class with AccessibilityHelper added. The single
  // entry also shows that the second call did not go back to the factory.
  EXPECT_EQ(std::vector<String>{L"TdxBarButtonControlAccessibilityHelper"}, ItemControlHelperLog().Classes);
  bar->ItemLinks()->Items(0)->DestroyControl();
  EXPECT_EQ(1, ItemControlHelperLog().Freed) << "what is no accessible helper goes with the control";
}

TEST_F(TBarWindowTest, TheBarsLayoutListsItsControlsInOrderAndTheSeparatorsBeforeTheirGroups) {
  TdxBar* bar = AddToolbar({L"订单", L"材料", L"报表"});
  bar->ItemLinks()->Items(2)->SetBeginGroup(true);
  TdxBarControl* control = ControlOf(bar);
  // The view info lists what the last layout placed, so the new group must be laid out before the
  // lists are read.
  control->RepaintBar();
  PumpQueuedMessages();
  TCustomdxBarControlViewInfo* info = control->ViewInfo();
  ASSERT_EQ(3, info->ItemControlCount());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(i, info->GetItemControlIndex(ButtonControl(bar, i)));
    EXPECT_EQ(ButtonControl(bar, i)->ViewInfo(), info->ItemControlViewInfoAt(i));
  }
  int separator = -1;
  EXPECT_FALSE(info->IsAssociatedWithSeparator(ButtonControl(bar, 1), separator)) << "starts no group";
  ASSERT_TRUE(info->IsAssociatedWithSeparator(ButtonControl(bar, 2), separator));
  // The index handed back leads to a separator that names the control again, so the two lookups
  // agree. Only the third button begins a group, which makes one separator in all.
  EXPECT_EQ(ButtonControl(bar, 2), info->SeparatorInfoAt(separator).AssociatedItemControl);
  EXPECT_EQ(1, info->SeparatorCount());

  // A control that goes leaves the list and no separator names it.
  TdxBarButtonControl* gone = ButtonControl(bar, 2);
  // After this the pointer in gone is dead. The calls below use it only as a key to search for, so
  // they must compare the address and never read through it.
  bar->ItemLinks()->Items(2)->DestroyControl();
  EXPECT_EQ(2, info->ItemControlCount());
  EXPECT_FALSE(info->IsItemControlVisible(gone));
  EXPECT_FALSE(info->IsAssociatedWithSeparator(gone, separator));
  EXPECT_EQ(-1, info->GetItemControlIndex(nullptr));
}

TEST_F(TBarWindowTest, AMenuItemMakesRoomForItsShortCutOnlyWhileTheMenuShowsShortCuts) {
  Form->Show();
  auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"保存订单");
  menu->ItemLinks()->Add(button);
  menu->SetMenuOrigin(TPoint(200, 200));
  // Without the animation the menu stands at its full size at once, and the widths can be measured
  // straight away.
  menu->SetShowAnimation(false);
  menu->Show();
  PumpQueuedMessages();
  TdxBarItemLink* link = menu->ItemLinks()->Items(0);
  // Looked up on each use, as a change of the short cut may give the link a new control.
  auto control = [&] { return dynamic_cast<TdxBarItemControl*>(link->Control()); };
  ASSERT_NE(nullptr, control());
  const int plain = control()->Width();

  const TShortCut ctrlS = ShortCut('S', TShiftState{ssCtrl});
  button->SetShortCut(ctrlS);
  PumpQueuedMessages();
  ASSERT_NE(nullptr, control());
  const int shortCutWidth = menu->cxCanvas()->TextWidth(ShortCutToText(ctrlS));
  // The room added is the short cut's text plus a gap of the menu's text size less 6. For a text
  // 40 wide and a text size of 22 that makes 40 + 22 - 6 = 56.
  EXPECT_EQ(plain + shortCutWidth + menu->TextSize() - 6, control()->Width());

  // Here the width is read without pumping messages, so it must follow the option at once; the
  // short cut itself is still set on the button.
  menu->ItemLinks()->ItemOptions()->SetShowShortCuts(false);
  EXPECT_EQ(plain, control()->Width());
  TypeKey(VK_ESCAPE);
}

TEST_F(TBarWindowTest, AControlFreedDirectlyLeavesNeitherItsLinkNorItsBarPointingAtIt) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  TdxBarItemLink* link = bar->ItemLinks()->Items(1);
  control->ChangeSelectedItemControl(ButtonControl(bar, 1));
  ASSERT_EQ(ButtonControl(bar, 1), control->SelectedControl());
  // Freed past its link, where DestroyControl would be the usual way. The control's own end
  // therefore has to clear both the link's pointer and the bar's selection.
  TObject::Free(ButtonControl(bar, 1));
  EXPECT_EQ(nullptr, link->Control());
  EXPECT_EQ(nullptr, control->SelectedControl());
  control->RepaintBar();
  PumpQueuedMessages();
  ASSERT_NE(nullptr, ButtonControl(bar, 1)) << "the bar makes the link a new control";
  EXPECT_FALSE(ButtonControl(bar, 1)->IsSelected()) << "the selection went with the old one";
}

TEST_F(TBarWindowTest, AControlsDrawParametersAndViewInfoAreOfItsKindsAndEndWithIt) {
  // Whether a kind lives in the control's own block or is made on its own, the painter reads
  // the kind the control asks for, and both records end with the control (watches cleared).
  struct TCase {
    TClass Item;
    TClass DrawParams;
  };
  const TCase cases[] = {
      {TdxBarButton::StaticClass(), TdxBarButtonLikeControlDrawParams::StaticClass()},
      {TdxBarLargeButton::StaticClass(), TdxBarButtonLikeControlDrawParams::StaticClass()},
      {TdxBarSubItem::StaticClass(), TdxBarButtonLikeControlDrawParams::StaticClass()},
      {TdxBarEdit::StaticClass(), TdxBarEditLikeControlDrawParams::StaticClass()},
      {TdxBarCombo::StaticClass(), TdxBarEditLikeControlDrawParams::StaticClass()},
      {TdxBarLabel::StaticClass(), TdxBarStaticLikeControlDrawParams::StaticClass()},
      {TdxBarApplicationMenuButtonItem::StaticClass(), TdxBarApplicationMenuButtonControlDrawParams::StaticClass()},
  };
  TdxBar* bar = AddToolbar({L"订单查询"});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Item->Name);
    TdxBarItemLink* link = bar->ItemLinks()->Add(Manager->AddItem(c.Item));
    PumpQueuedMessages();
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    ASSERT_NE(nullptr, control);
    // Compares the exact class, so a record of an ancestor or a descendant class would fail.
    EXPECT_EQ(c.DrawParams, control->DrawParams()->ClassType());
    EXPECT_EQ(control, control->DrawParams()->BarItemControl());
    EXPECT_EQ(control, control->ViewInfo()->Control());
    // The watches are set while both records still exist; after the control is freed they are the
    // only thing that may be asked.
    TObjectWatch params(control->DrawParams()), viewInfo(control->ViewInfo());
    TObject::Free(control);
    EXPECT_FALSE(params.Alive());
    EXPECT_FALSE(viewInfo.Alive());
  }

  // A subclass's own kinds, one larger than a button's draw parameters.
  TdxBarItemLink* link = bar->ItemLinks()->Items(0);
  auto* own = Make<TOwnKindsControl>(link);
  EXPECT_EQ(TOwnDrawParams::StaticClass(), own->DrawParams()->ClassType());
  EXPECT_EQ(TOwnViewInfo::StaticClass(), own->ViewInfo()->ClassType());
  // The measuring has to work with the subclass's records as well, not just the making of them.
  EXPECT_GT(own->Width(), 0);
  TObjectWatch params(own->DrawParams()), viewInfo(own->ViewInfo());
  TObject::Free(own);
  EXPECT_FALSE(params.Alive());
  EXPECT_FALSE(viewInfo.Alive());
  // Two controls stood on one link here. Freeing the extra one must not clear the link's pointer
  // to the control that the bar made.
  ASSERT_NE(nullptr, ButtonControl(bar, 0)) << "the bar's own control of the link is untouched";
  EXPECT_EQ(TdxBarButtonLikeControlDrawParams::StaticClass(), ButtonControl(bar, 0)->DrawParams()->ClassType());
}

// A sub item pressed from code (as the keyboard and the accessible object
// do): opening its menu runs the item's OnPopup, which frees the toolbar,
// and a toolbar made at once may sit at the freed one's address. The press
// ends without taking that bar for the one it came from.
TEST_F(TBarWindowTest, APressWhosePopupHandlerFreedTheToolbarLeavesABarAtItsAddressAlone) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  sub->SetCaption(L"导出");
  sub->ItemLinks()->Add(Manager->AddButton());
  bar->ItemLinks()->Add(sub);
  PumpQueuedMessages();
  auto* control = dynamic_cast<TdxBarItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(nullptr, control);
  TBarFreedAtItsAddress freer;
  freer.Target = bar;
  freer.Control = control->Parent();
  sub->OnPopup = TNotifyEvent::Bind<&TBarFreedAtItsAddress::Free>(&freer);
  ControlOf(bar)->BarGetFocus(control);
  // The press of the keyboard's Enter or Down: the bar is down, the menu opens at once.
  ControlOf(bar)->SetIsDowned(true);
  {
    // The inner block keeps this object alive through the press and the messages it posts, and
    // ends it before the checks.
    TFreedMemoryKept kept;
    control->PressAndClick(false);
    PumpQueuedMessages();
  }
  dxBarUntrackLiveControl(freer.Control);
  // The handler belongs to an object on this test's stack, so the item is unbound from it before
  // the test returns.
  sub->OnPopup = nullptr;
  // Shows that the menu did open and the handler ran once. A press that never reached OnPopup
  // would leave the bar alone too and prove nothing.
  EXPECT_EQ(1, freer.Calls);
}
