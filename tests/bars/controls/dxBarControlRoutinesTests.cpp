// The bar module's routines about bar windows (the active one, the root of a
// chain, the popup that hosts a control, the live ones), the glyphs item
// controls keep rendered, and the item classes the bar windows' start-up
// registers and their shutdown withdraws.
#include "bars/controls/dxBarControlRoutines.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarControlsModules.h"
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarStaticControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxContainerPopup.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/controls/dxBarItemClassRows.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/BarWarmUp.h"

#include <gtest/gtest.h>

namespace {

// The expected rows are the bar windows' table plus the system menu row, which has to be appended
// here because the count is compared exactly. The number of offered classes doubles as an index:
// with nine of them the valid indexes run from 0 to 8, so asking for index 9 must give null.
TEST(dxBarControlsModule, StartUpRegistersTheItemClassesAgainstTheirControls) {
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  ASSERT_NE(registry, nullptr);
  std::vector<TdxBarItemClassRow> rows = BarWindowsItemClassRows();
  rows.push_back({TSystemMenuSubItem::StaticClass(), TSystemMenuSubItemControl::StaticClass(), false});
  ASSERT_EQ(registry->Count(), static_cast<int>(rows.size()));
  const int offered = ExpectItemClassRows(registry, rows);
  EXPECT_EQ(offered, 9);
  EXPECT_EQ(registry->NthVisibleItemClass(offered), nullptr);
}

// The count is taken before the shutdown so that the restart can be compared with it. Between the
// finalize and initialize calls the checks are EXPECTs: a failing ASSERT would return there and
// leave the module shut down for the tests that follow.
TEST(dxBarControlsModule, ShutdownWithdrawsTheItemClassesAndStartUpBringsThemBack) {
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  ASSERT_NE(registry, nullptr);
  const int count = registry->Count();
  ASSERT_GT(count, 0);
  dxBarControlsFinalize();
  EXPECT_EQ(registry->ItemControlClassOf(TdxBarButton::StaticClass()), nullptr);
  // Every row of the bar windows' table goes (no other layer adds rows here).
  EXPECT_EQ(registry->Count(), 0);
  // Lookup by class name is separate from the item class registry, so it must still succeed after
  // the rows are gone.
  EXPECT_EQ(GetClass(L"TdxBarButton"), TdxBarButton::StaticClass()) << "the bar module's classes stay readable";
  EXPECT_EQ(dxBarToolbarControlFactory(), nullptr);
  EXPECT_EQ(dxBarSideDockFactory(), nullptr);
  dxBarControlsInitialize();
  EXPECT_EQ(registry->Count(), count);
  EXPECT_EQ(registry->ItemControlClassOf(TdxBarButton::StaticClass()), TdxBarButtonControl::StaticClass());
  EXPECT_NE(dxBarToolbarControlFactory(), nullptr);
  // The flat look's brushes went with the shutdown; the count of live
  // objects expects them made.
  WarmUpBarControlsCaches();
}

// A toolbar window that may say it is an internal popup.
class TPopupLikeBar : public TdxBarControl {
  DECLARE_CLASS(TPopupLikeBar, TdxBarControl)
  TPopupLikeBar(TComponent* AOwner, bool AInternal) : TdxBarControl(AOwner), Internal(AInternal) {}
  // The answer is fixed at construction, so a test can build a chain with any mix of internal and
  // ordinary bars.
  bool IsInternalPopup() override { return Internal; }
  bool Internal;
};
IMPLEMENT_CLASS(TPopupLikeBar, TdxBarControl, nullptr)

TEST_F(TBarWindowTest, TheRootStopsAtAnInternalPopupOpenedFromAnOrdinaryBar) {
  // The chain, from the outside in, is top, popup, inner, plain, and only the middle two say they
  // are internal.
  auto* top = Make<TPopupLikeBar>(Form, false);
  auto* popup = Make<TPopupLikeBar>(Form, true);
  auto* inner = Make<TPopupLikeBar>(Form, true);
  auto* plain = Make<TPopupLikeBar>(Form, false);
  popup->SetParentBar(top);
  inner->SetParentBar(popup);
  plain->SetParentBar(inner);
  // The walk up ends at an internal popup whose parent is not internal, or at a bar without a
  // parent. From plain it passes inner, because inner's parent is internal too, and ends at popup,
  // because popup's parent top is ordinary.
  const struct {
    const char* what;
    TCustomdxBarControl* from;
    TCustomdxBarControl* root;
  } cases[] = {
      {"an ordinary bar opened from internal popups goes on", plain, popup},
      {"an internal popup opened from one goes on", inner, popup},
      {"an internal popup opened from an ordinary bar stops", popup, popup},
      {"the top", top, top},
  };
  for (const auto& c : cases) EXPECT_EQ(dxBarRootParentControl(c.from), c.root) << c.what;
  // Children go before their parents, so no bar is left pointing at a freed one. After Free the
  // pointer dangles, so the liveness check may compare the address but must not read through it.
  for (TPopupLikeBar* bar : {plain, inner, popup, top}) {
    EXPECT_TRUE(dxBarIsLiveControl(bar));
    TObject::Free(bar);
    EXPECT_FALSE(dxBarIsLiveControl(bar)) << "a destroyed bar window is no longer live";
  }
}

TEST_F(TBarWindowTest, AnItemControlKeepsItsGlyphRenderedAndDrawsItAsRenderedAnew) {
  TdxBar* bar = AddToolbar({L"One"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  ASSERT_NE(control, nullptr);
  // Both accessors must give the same object, since the loop below inspects the cache through one
  // of them.
  ASSERT_EQ(control->GlyphCache(), control->CachedImageOptions());
  // A glyph of four colours, drawn over a background brush.
  TObjectPtr<TBitmap> glyph(Make<TBitmap>());
  glyph->SetPixelFormat(pf24bit);
  glyph->SetSize(8, 8);
  const TColor colors[] = {clRed, clLime, clBlue, clYellow};
  // Each colour fills a 4 by 4 quarter, column from i % 2 and row from i / 2. For i = 1 the
  // rectangle is (4, 0, 8, 4), the top right; for i = 2 it is (0, 4, 4, 8), the bottom left.
  for (int i = 0; i < 4; ++i) {
    glyph->Canvas()->Brush()->SetColor(colors[i]);
    glyph->Canvas()->FillRect(TRect(i % 2 * 4, i / 2 * 4, i % 2 * 4 + 4, i / 2 * 4 + 4));
  }
  HBRUSH brush = GdiCreateBrush(LOGBRUSH{BS_SOLID, RGB(200, 190, 180), 0});
  // A failing ASSERT returns from the middle of the test, and the brush is deleted on that path as
  // well.
  TFinally deleteBrush{[brush] { GdiDeleteObject(brush); }};
  TdxBarGlyphDrawArgs args;
  args.Brush = brush;
  args.UseLeftBottomPixelAsTransparent = false;
  args.Glyph = glyph.get();
  // The 8 by 8 glyph sits two pixels inside the 12 by 12 area, so the comparison covers the
  // background around it too.
  args.GlyphRect = TRect(2, 2, 10, 10);
  args.FullRect = TRect(0, 0, 12, 12);
  // The states are filled by position and omitted flags keep their defaults, so reordering the
  // fields of the state type would silently change these cases.
  const struct {
    const char* what;
    TdxBarGlyphState state;
  } cases[] = {{"normal", {}},
               {"disabled", {false}},
               {"faded", {false, true}},
               {"dingy", {true, false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    args.State = c.state;
    TPaintDib direct(12, 12), cached(12, 12), again(12, 12);
    dxBarDrawGlyphNoCache(direct.DC(), args);
    dxBarDrawItemGlyph(control, cached.DC(), args);
    // Checked between the two cached draws: the first must have stored an image for this mode and
    // glyph, otherwise the second would not exercise the kept one.
    ASSERT_TRUE(control->CachedImageOptions()->IsCached(dxBarGlyphDrawMode(c.state), glyph.get(), nullptr));
    dxBarDrawItemGlyph(control, again.DC(), args);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        ASSERT_EQ(cached.At(x, y), direct.At(x, y)) << x << "," << y;
        ASSERT_EQ(again.At(x, y), direct.At(x, y)) << x << "," << y;
      }
  }
}

TEST_F(TBarWindowTest, TheRootOfAChainOfBarsAndTheActiveBar) {
  TdxBar* first = AddToolbar({L"One", L"Two"});
  TdxBar* second = AddToolbar({L"Three"});
  TdxBarControl* a = ControlOf(first);
  TdxBarControl* b = ControlOf(second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dxBarRootParentControl(a), a);
  EXPECT_EQ(dxBarRootParentControl(nullptr), nullptr);
  EXPECT_EQ(dxBarRootNonSubMenuControl(a), a);
  EXPECT_EQ(dxBarItemControlRootBar(ButtonControl(first, 1)), a);
  EXPECT_EQ(dxBarItemControlRootToolbar(ButtonControl(first, 1)), a);
  EXPECT_EQ(dxBarItemControlRootBar(nullptr), nullptr);
  // With b under a, the root of b and of b's item controls moves to a. The link is undone
  // afterwards so that the active bar checks start from two separate bars.
  b->SetParentBar(a);
  EXPECT_EQ(dxBarRootParentControl(b), a);
  EXPECT_EQ(dxBarItemControlRootBar(ButtonControl(second, 0)), a);
  b->SetParentBar(nullptr);

  EXPECT_EQ(dxBarCurrentActiveControl(), nullptr);
  EXPECT_EQ(dxBarActiveManager(), nullptr);
  EXPECT_FALSE(dxBarActiveControlEnabled());
  a->SetIsActive(true);
  EXPECT_EQ(dxBarCurrentActiveControl(), a);
  EXPECT_EQ(dxBarActiveManager(), Manager);
  EXPECT_TRUE(dxBarActiveControlEnabled());
  // Disabling the window leaves the bar active, so this separates the enabled check from the mere
  // presence of an active bar.
  EnableWindow(a->Handle(), FALSE);
  EXPECT_FALSE(dxBarActiveControlEnabled());
  EnableWindow(a->Handle(), TRUE);
  a->SetIsActive(false);
  EXPECT_EQ(dxBarCurrentActiveControl(), nullptr);
}

class TPlainPopup : public TcxCustomPopupWindow {
 public:
  explicit TPlainPopup(TWinControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {}
};

TEST(dxBarControlRoutines, TheHostPopupOfAControlInsideIt) {
  // Locals are destroyed in reverse order, so the popup goes before the form that holds its owner
  // control.
  TObjectPtr<TForm> form(Make<TForm>(nullptr, 0));
  auto* owner = Make<TEdit>(form.get());
  owner->SetParent(form.get());
  owner->HandleNeeded();
  TObjectPtr<TPlainPopup> popup(Make<TPlainPopup>(owner));
  auto* content = Make<TEdit>(popup.get());
  content->SetParent(popup.get());
  content->HandleNeeded();
  EXPECT_EQ(dxBarFindHostPopupWindow(content, false), popup.get());
  EXPECT_EQ(dxBarFindHostPopupWindow(content, true), popup.get());
  EXPECT_EQ(dxBarFindHostPopupWindow(popup.get(), false), nullptr) << "not its own host";
  // The popup was created for this edit, but the edit's parent is the form. Being the popup's
  // owner control does not put it inside the popup.
  EXPECT_EQ(dxBarFindHostPopupWindow(owner, true), nullptr);
  // Parented like content, but HandleNeeded is not called, so the missing window is what turns the
  // answer to null.
  auto* windowless = Make<TEdit>(popup.get());
  windowless->SetParent(popup.get());
  EXPECT_EQ(dxBarFindHostPopupWindow(windowless, false), nullptr) << "no window";
  EXPECT_EQ(dxBarFindHostPopupWindow(nullptr, false), nullptr);
}

}  // namespace
