/*
 * Checks how a button group arranges, creates, measures and moves focus between its buttons, using
 * a small concrete group whose metrics are fixed so that expected sizes can be worked out by hand.
 * The group names its properties class, and the properties in turn name the view data that
 * measures and the view info that holds the laid-out buttons. Tests that need real windows build a
 * shown form, change the items through the group's properties, and pump messages before reading
 * the settled result. The column rule and the measuring are tested on properties alone, without a
 * form.
 */
#include "platform/WinApi.h"
#include "editors/family/cxButtonGroup.h"

#include "editors/family/cxLookAndFeelRadioButton.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

// A concrete group for the tests: radio buttons, fixed metrics, no drawing of its own.
class TButtonGroupTestViewInfo : public TcxButtonGroupViewInfo {
  DECLARE_CLASS(TButtonGroupTestViewInfo, TcxButtonGroupViewInfo)
  TButtonGroupTestViewInfo() = default;
  // Both drawing hooks are empty because the tests read positions and states, never pixels.
  void DrawButtonCaption(TcxCanvas*, TcxGroupBoxButtonViewInfo*, const TRect&) override {}
  void DrawButtonGlyph(TcxCanvas*, TcxGroupBoxButtonViewInfo*, const TRect&) override {}
  bool IsGlyphBackgroundTransparent(TcxGroupBoxButtonViewInfo*) override { return false; }
};
IMPLEMENT_CLASS(TButtonGroupTestViewInfo, TcxButtonGroupViewInfo, ConstructPlain<TButtonGroupTestViewInfo>)

class TButtonGroupTestViewData : public TcxButtonGroupViewData {
  DECLARE_CLASS(TButtonGroupTestViewData, TcxButtonGroupViewData)
  using TcxButtonGroupViewData::TcxButtonGroupViewData;
  // The offset and column spacing are set on every call, the rest only when measuring; otherwise
  // those fields keep what the caller put in them. The measuring test repeats several of these
  // numbers as literals, so a change here must be made there too.
  void GetButtonMetrics(bool AMeasure, TcxCanvas*, TcxButtonGroupMetrics& M) override {
    M.ButtonOffset = 1;
    M.ColumnSpacing = 4;
    if (!AMeasure) return;
    M.GlyphWidth = 13;
    M.GlyphHeight = 30;
    M.AutoTextGap = 5;
    M.LeftMargin = 2;
    M.TextGap = 3;
  }
  void CalcButtonNativeState(TcxCustomEditViewInfo*, TcxGroupBoxButtonViewInfo*) override {}
};
// The macro's last argument is null here, where the other classes pass a construct function; the
// three-argument constructor is listed in the body instead.
BEGIN_CLASS(TButtonGroupTestViewData, TcxButtonGroupViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS

class TButtonGroupTest;
class TButtonGroupTestProperties : public TcxCustomButtonGroupProperties {
  DECLARE_CLASS(TButtonGroupTestProperties, TcxCustomButtonGroupProperties)
  using TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties;
  // This choice is what lets CreateViewData in the measuring test produce view data with the fixed
  // metrics.
  TcxCustomEditViewDataClass GetViewDataClass() const override {
    return TcxCustomEditViewDataClass::Of<TButtonGroupTestViewData>();
  }
  TcxCustomEditViewInfoClass GetViewInfoClass() const override {
    return TcxCustomEditViewInfoClass::Of<TButtonGroupTestViewInfo>();
  }
};
BEGIN_CLASS(TButtonGroupTestProperties, TcxCustomButtonGroupProperties,
            (ConstructWith<TButtonGroupTestProperties, TPersistent>))
END_CLASS

class TButtonGroupTest : public TcxCustomButtonGroup {
  DECLARE_CLASS(TButtonGroupTest, TcxCustomButtonGroup)
  explicit TButtonGroupTest(TComponent* AOwner) : TcxCustomButtonGroup(AOwner, false) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TButtonGroupTestProperties>();
  }
  HWND GetButtonHandle(int AIndex) override { return Buttons(AIndex)->Handle(); }
  // The new button gets the group as its owner. FocusedIndex and Key later find these buttons
  // through Buttons(i).
  TWinControl* CreateButton() override { return Make<TcxRadioButton>(this); }
  using TcxCustomGroupBox::GroupBoxViewInfo;

 protected:
  // Names the same class as the properties' GetViewInfoClass; keep the two in step, since the
  // layout test reads its buttons from this view info.
  TcxContainerViewInfoClass ContainerViewInfoClass() override {
    return TcxContainerViewInfoClass::Of<TButtonGroupTestViewInfo>();
  }
};
BEGIN_CLASS(TButtonGroupTest, TcxCustomButtonGroup, (ConstructWith<TButtonGroupTest, TComponent>))
END_CLASS

namespace {

struct TButtonGroupForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  // A plain pointer: the group is created with the form as its owner, so it must not be freed here
  // or used after Form is gone.
  TButtonGroupTest* Group;

  TButtonGroupForm(int AItems, int AColumns) {
    Form->SetBounds(100, 100, 320, 200);
    Group = Make<TButtonGroupTest>(Form.get());
    Group->SetParent(Form.get());
    Group->SetBounds(10, 10, 260, 130);
    Group->SetCaption(L"Group");
    Group->Properties()->SetColumns(AColumns);
    for (int i = 0; i < AItems; ++i) Group->Properties()->Items()->Add()->SetCaption(L"Item " + IntToStr(i));
    Form->Show();
    PumpQueuedMessages();
  }
  // The group's own movement rule, the key given to the focused button's
  // window. The stand-in kind's buttons are look-and-feel radio buttons,
  // which leave the arrows to the form as dialog keys; the radio group's
  // arrows come from the keyboard in its own tests.
  void Key(WORD AKey) {
    // Sends the key to whichever button has focus; if none has, no key is sent, so a test must
    // focus a button first.
    for (int i = 0; i < Group->ButtonCount(); ++i)
      if (Group->Buttons(i)->Focused()) {
        SendMessageW(Group->Buttons(i)->Handle(), WM_KEYDOWN, AKey, 1);
        // SendMessageW returns after the key is handled, when focus may already be on a later
        // button. Without the break, Down from button 0 would reach button 1 in the same loop and
        // be sent a second time.
        break;
      }
    PumpQueuedMessages();
  }
  // Gives -1 when no button has focus, which cannot be mistaken for an index.
  int FocusedIndex() const {
    for (int i = 0; i < Group->ButtonCount(); ++i)
      if (Group->Buttons(i)->Focused()) return i;
    return -1;
  }
};

}  // namespace

TEST(cxButtonGroupLayout, TheColumnRuleLeavesNoColumnEmpty) {
  auto properties = MakeOwned<TButtonGroupTestProperties>(nullptr);
  struct TCase {
    // Items and Columns are the input, Cols and Rows the expected grid. The values fit rows =
    // items / columns rounded up, then columns = items / rows rounded up: 5 items in 4 columns
    // need 2 rows, and 2 rows fill only 3 columns.
    int Items, Columns, Cols, Rows;
  } cases[] = {{5, 4, 3, 2}, {7, 3, 3, 3}, {2, 3, 2, 1}, {0, 2, 0, 0}, {4, 1, 1, 4}, {6, 6, 6, 1}};
  for (auto& c : cases) {
    // One properties object serves all the cases, so the previous case's items must go first.
    properties->Items()->Clear();
    for (int i = 0; i < c.Items; ++i) properties->Items()->Add();
    properties->SetColumns(c.Columns);
    EXPECT_EQ(properties->GetColumnCount(), c.Cols) << c.Items << "/" << c.Columns;
    EXPECT_EQ(properties->GetRowCount(), c.Rows) << c.Items << "/" << c.Columns;
  }
  // Zero and negative column counts are both raised to 1.
  properties->SetColumns(0);
  EXPECT_EQ(properties->Columns(), 1);
  properties->SetColumns(-3);
  EXPECT_EQ(properties->Columns(), 1);
  // The six items of the last case are still present here; hot tracking is supported with them and
  // no longer once the list is cleared.
  EXPECT_TRUE(properties->GetSupportedOperations().Contains(esoHotTrack));
  properties->Items()->Clear();
  EXPECT_FALSE(properties->GetSupportedOperations().Contains(esoHotTrack));

  // The source has no items and one column at this point, so the preview's three items and three
  // columns are its own and not copied.
  TObjectPtr<TcxCustomEditProperties> preview(properties->CreatePreviewProperties());
  auto* p = static_cast<TcxCustomButtonGroupProperties*>(preview.get());
  ASSERT_EQ(p->Items()->Count(), 3);
  EXPECT_EQ(p->Items()->Items(2)->Caption(), L"C");
  EXPECT_EQ(p->Columns(), 3);
}

TEST(cxButtonGroupLayout, ButtonsFillTheGridColumnByColumn) {
  TButtonGroupForm f(5, 4);
  TcxCustomEditViewInfo* vi = f.Group->GroupBoxViewInfo();
  ASSERT_EQ(vi->ButtonCount(), 5);
  auto button = [&](int i) { return static_cast<TcxGroupBoxButtonViewInfo*>(vi->ButtonsInfo[static_cast<size_t>(i)]); };
  // Pairs of column and row. Five items with 4 columns asked for give 2 rows, so item i lands in
  // column i / 2, row i % 2; item 4 is alone in column 2.
  const int expected[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(button(i)->Column, expected[i][0]) << i;
    EXPECT_EQ(button(i)->Row, expected[i][1]) << i;
  }
  const TRect b0 = button(0)->Bounds, b1 = button(1)->Bounds, b2 = button(2)->Bounds, b4 = button(4)->Bounds;
  EXPECT_EQ(b1.Left, b0.Left);
  EXPECT_EQ(b1.Top, b0.Bottom);
  EXPECT_EQ(b2.Left, b0.Right + 4) << "column spacing";
  // Holds only if columns share one width: with buttons 80 wide, column 2 starts 2 * (80 + 4) =
  // 168 to the right of column 0.
  EXPECT_EQ(b4.Left, b0.Left + 2 * (b0.Width() + 4));
  EXPECT_EQ(b2.Top, b0.Top);
  // The child windows sit on their buttons.
  ASSERT_EQ(f.Group->ButtonCount(), 5);
  EXPECT_EQ(f.Group->Buttons(2)->Left(), b2.Left);
  EXPECT_EQ(f.Group->Buttons(2)->Top(), b2.Top);
}

TEST(cxButtonGroupControls, ButtonWindowsFollowTheItems) {
  TButtonGroupForm f(3, 1);
  ASSERT_EQ(f.Group->ButtonCount(), 3);
  // Kept to show that deleting the middle item leaves the other two button objects in place, the
  // last one just moving from index 2 to 1.
  TWinControl* first = f.Group->Buttons(0);
  TWinControl* last = f.Group->Buttons(2);
  f.Group->Properties()->Items()->Delete(1);
  PumpQueuedMessages();
  ASSERT_EQ(f.Group->ButtonCount(), 2);
  EXPECT_EQ(f.Group->Buttons(0), first);
  EXPECT_EQ(f.Group->Buttons(1), last);
  f.Group->Properties()->Items()->Add()->SetCaption(L"New");
  PumpQueuedMessages();
  ASSERT_EQ(f.Group->ButtonCount(), 3);
  f.Group->Properties()->Items()->Items(0)->SetEnabled(false);
  PumpQueuedMessages();
  EXPECT_FALSE(f.Group->Buttons(0)->Enabled());
  EXPECT_TRUE(f.Group->Buttons(1)->Enabled());
  f.Group->SetEnabled(false);
  PumpQueuedMessages();
  // Item 1 is itself still enabled, so its button is disabled through the group alone.
  EXPECT_FALSE(f.Group->Buttons(1)->Enabled());
  EXPECT_TRUE(f.Group->IsOwnButtonWindow(f.Group->Buttons(1)->Handle()));
}

// Items added, changed and deleted inside the items' own update make and
// free their buttons at once, so that a choice made before the update ends
// finds its button; the group is laid out once, as the update ends, instead
// of moving every button window again for each item.
TEST(cxButtonGroupControls, ItemsChangedInTheirUpdateAreLaidOutOnceItEnds) {
  TButtonGroupForm f(3, 1);
  TcxButtonGroupItems* items = f.Group->Properties()->Items();
  const TRect firstBounds = f.Group->Buttons(0)->BoundsRect();
  items->BeginUpdate();
  for (int i = 0; i < 20; ++i) items->Add()->SetCaption(L"Added");
  EXPECT_EQ(f.Group->ButtonCount(), 23);
  // This item slides to index 0 when the one before it is deleted, which is why Buttons(0) is the
  // disabled one at the end.
  items->Items(1)->SetEnabled(false);
  items->Delete(0);
  EXPECT_EQ(f.Group->Buttons(0)->BoundsRect(), firstBounds) << "not laid out before the update ends";
  items->EndUpdate();
  PumpQueuedMessages();
  ASSERT_EQ(f.Group->ButtonCount(), 22);
  EXPECT_NE(f.Group->Buttons(0)->BoundsRect(), firstBounds) << "laid out as it ends";
  EXPECT_FALSE(f.Group->Buttons(0)->Enabled());
  EXPECT_TRUE(f.Group->Buttons(1)->Enabled());
}

TEST(cxButtonGroupInput, ArrowsMoveBetweenButtonsWithoutWrapping) {
  TButtonGroupForm f(5, 3);  // 2 rows: 0 1 | 2 3 | 4
  f.Group->Buttons(0)->SetFocus();
  PumpQueuedMessages();
  ASSERT_EQ(f.FocusedIndex(), 0);
  // Each step starts where the previous one ended, so order matters. Left and Right move by one
  // column, here 2 indexes: Right from 1 gives 3, while Right from 3 would need a button 5 and
  // stays. Down from 1 stays too, instead of going on to 2 in the next column.
  struct TStep {
    WORD Key;
    int Expected;
  } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 1}, {VK_RIGHT, 3}, {VK_RIGHT, 3}, {VK_UP, 2},
               {VK_RIGHT, 4}, {VK_DOWN, 4}, {VK_LEFT, 2}, {VK_LEFT, 0}, {VK_LEFT, 0}};
  for (auto& s : steps) {
    f.Key(s.Key);
    EXPECT_EQ(f.FocusedIndex(), s.Expected) << s.Key;
  }
  // A disabled neighbour stops the move.
  f.Group->Properties()->Items()->Items(1)->SetEnabled(false);
  PumpQueuedMessages();
  f.Group->Buttons(0)->SetFocus();
  PumpQueuedMessages();
  f.Key(VK_DOWN);
  // Focus neither lands on the disabled button 1 nor skips past it.
  EXPECT_EQ(f.FocusedIndex(), 0);
}

TEST(cxButtonGroupLayout, MeasuringByCaptionsAndRows) {
  auto properties = MakeOwned<TButtonGroupTestProperties>(nullptr);
  auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, true);
  TcxCanvas* canvas = cxGetSharedScreenCanvas();
  canvas->SetFont(style->GetVisibleFont());
  TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
  TcxEditSizeProperties free;
  // With no items the width is 0, but the height is still one text line plus the correction.
  const TSize empty = data->GetEditContentSize(canvas, Variant(), free);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(empty.cy, canvas->TextHeight(L"Zg") + data->GetEditContentSizeCorrection().cy);

  for (const wchar_t* caption : {L"One", L"A longer one", L"Three"}) properties->Items()->Add()->SetCaption(caption);
  properties->SetColumns(2);  // 2 columns, 2 rows
  TObjectPtr<TcxCustomEditViewData> data2(properties->CreateViewData(style.get(), true));
  // The canvas is shared and was used for measuring in between, so the font is set again before
  // the caption is measured.
  canvas->SetFont(style->GetVisibleFont());
  const int widest = canvas->TextWidth(L"A longer one");
  const TSize size = data2->GetEditContentSize(canvas, Variant(), free);
  // Both columns take the widest caption, though the second holds only "Three". Each adds the gap
  // of 5 and the glyph width of 13; the spacing of 4 and a further 2 are added once. A caption 80
  // wide gives 98 * 2 + 6 = 202.
  EXPECT_EQ(size.cx, (widest + 5 + 13) * 2 + 4 + 2);
  // A row is as tall as the larger of the glyph height, 30, and the one-line height found with no
  // items.
  EXPECT_EQ(size.cy, 2 * std::max(30, empty.cy));
}
