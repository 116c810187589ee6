// The spin editor drawn in the built-in skin: each button shows the skin's
// edit button with the spin glyph of its direction.
#include "editors/family/cxSpinEdit.h"

#include "editors/core/cxEditPaintUtils.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "skins/dxSkinsDefaultPainters.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <utility>

TEST(cxSpinEditInTheBuiltInSkin, ButtonsShowTheSkinsSpinGlyphs) {
  KeepsResourcesOnPurpose("the skin keeps the element images it drew");
  struct Case {
    TcxSpinEditButtonsPosition Position;
    TcxEditBtnKind Backward, Forward;
  };
  const Case cases[] = {{sbpVert, cxbkSpinDownBtn, cxbkSpinUpBtn}, {sbpHorzRight, cxbkSpinLeftBtn, cxbkSpinRightBtn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Position));
    auto properties = MakeOwned<TcxSpinEditProperties>(nullptr);
    properties->SpinButtons()->SetPosition(c.Position);
    auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, false);
    style->LookAndFeel()->SetNativeStyle(false);
    style->LookAndFeel()->SetSkinName(dxSkinsUserSkinPainterName);
    TcxCustomLookAndFeelPainterClass skin = style->LookAndFeel()->SkinPainter();
    ASSERT_NE(skin, nullptr) << "the built-in skin is registered at start-up";
    auto viewInfo = MakeOwned<TcxSpinEditViewInfo>();
    TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), false));
    data->Calculate(TRect(0, 0, 160, 22), TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(), false);
    ASSERT_EQ(viewInfo->Painter, skin);
    ASSERT_EQ(viewInfo->ButtonCount(), 2);
    if (c.Position != sbpVert) {
      EXPECT_EQ(viewInfo->ButtonsInfo[1]->Bounds.Width(), skin->EditButtonSize().cy / 2 + viewInfo->ArrowSize);
    }
    cnvtest::TCanvasBitmap bitmap(160, 22);
    viewInfo->Paint(bitmap.Canvas());
    // Each button against the skin's own drawing of the expected glyph on the
    // editor's background; the two glyphs differ, so a wrong kind shows.
    int differing = 0;
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const TRect r = viewInfo->ButtonsInfo[i]->Bounds;
      ASSERT_FALSE(r.IsEmpty());
      // Drawn as the editor composes a skinned button: off screen, the
      // button's own coordinates, on the window colour of an editor-less view.
      cnvtest::TCanvasBitmap expected(r.Width(), r.Height()), other(r.Width(), r.Height());
      for (auto [target, kind] : {std::pair{&expected, i == 0 ? c.Backward : c.Forward},
                                  std::pair{&other, i == 0 ? c.Forward : c.Backward}}) {
        SetWindowOrgEx(target->Canvas()->Handle(), r.Left, r.Top, nullptr);
        cxFillRectWithColor(target->Canvas(), r, clWindow);
        skin->DrawEditorButton(target->Canvas(), r, kind, cxbsNormal);
        SetWindowOrgEx(target->Canvas()->Handle(), 0, 0, nullptr);
      }
      int mismatches = 0;
      for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
          mismatches += bitmap.Pixel(r.Left + x, r.Top + y) != expected.Pixel(x, y);
          differing += expected.Pixel(x, y) != other.Pixel(x, y);
        }
      EXPECT_EQ(mismatches, 0);
    }
    EXPECT_GT(differing, 0) << "the skin draws the two directions alike";
  }
}
