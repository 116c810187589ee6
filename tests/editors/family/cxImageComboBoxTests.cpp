#include "editors/family/cxImageComboBox.h"

#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxFilterEditsController.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {

// An image list of ACount 16 x 16 images, image k filled with AColors[k].
TImageList* ImageComboImages(TComponent* AOwner, std::vector<TColor> AColors) {
  auto* list = Make<TImageList>(AOwner, 16, 16);
  for (TColor color : AColors) {
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(16, 16);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(TRect(0, 0, 16, 16));
    list->Add(bitmap.get(), nullptr);
  }
  return list;
}

void ImageComboAddItem(TcxCustomImageComboBoxProperties* AProperties, const wchar_t* ADescription,
                       const Variant& AValue, int AImageIndex) {
  TcxImageComboBoxItem* item = AProperties->Items()->Add();
  item->SetDescription(ADescription);
  item->SetValue(AValue);
  item->SetImageIndex(AImageIndex);
}

}  // namespace

TEST(cxImageComboBox, NewItemsTakeTheirOwnImageWhileTheListHasOneForEach) {
  Owned<TComponent> owner = MakeOwned<TComponent>(nullptr);
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  p->SetImages(ImageComboImages(owner.get(), {clRed, clLime, clBlue, clYellow, clAqua}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p->Items()->Add()->ImageIndex(), i);
  p->Items()->Clear();
  p->SetImages(ImageComboImages(owner.get(), {clRed, clLime}));
  std::vector<int> indexes;
  for (int i = 0; i < 3; ++i) indexes.push_back(p->Items()->Add()->ImageIndex());
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, -1}));
  EXPECT_TRUE(VarIsNull(p->Items()->Items(0)->Value()));
  EXPECT_EQ(p->DropDownListStyle(), lsFixedList);

  // Description, image and value changes reach the properties; the tag does not.
  TChangeCounter changes;
  p->OnPropertiesChanged = changes.Event();
  TcxImageComboBoxItem* item = p->Items()->Items(0);
  item->SetDescription(L"oak");
  item->SetImageIndex(1);
  item->SetValue(Variant(7));
  EXPECT_EQ(changes.Count, 3);
  item->SetTag(5);
  item->SetValue(Variant(7));
  EXPECT_EQ(changes.Count, 3);
}

TEST(cxImageComboBox, ValuesMapToDescriptionsAndImages) {
  Owned<TComponent> owner = MakeOwned<TComponent>(nullptr);
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  ImageComboAddItem(p.get(), L"Oak", Variant(true), 0);
  ImageComboAddItem(p.get(), L"Ash", Variant(2), 1);
  ImageComboAddItem(p.get(), L"Ash", Variant(3), 2);
  p->SetDefaultDescription(L"none");
  p->SetDefaultImageIndex(4);

  EXPECT_EQ(p->FindItemByValue(Variant(String(L"True"))), p->Items()->Items(0)) << "a Boolean matches its text";
  EXPECT_EQ(p->FindItemByValue(Variant(9)), nullptr);
  String text;
  int image = 0;
  p->GetImageComboBoxDisplayValue(Variant(9), text, image);
  EXPECT_EQ(text, L"none");
  EXPECT_EQ(image, 4);

  p->SetShowDescriptions(false);
  p->GetImageComboBoxDisplayValue(Variant(2), text, image);
  EXPECT_EQ(text, L"");
  EXPECT_EQ(image, 1);
  EXPECT_EQ(p->GetDisplayText(Variant(2)), L"Ash") << "the display text keeps the description";
  EXPECT_FALSE(p->IsTextInLookupItems(L"ash"));
  EXPECT_FALSE(p->GetSupportedOperations().Contains(esoIncSearch));
  p->SetShowDescriptions(true);
  EXPECT_TRUE(p->IsTextInLookupItems(L"ash"));
  EXPECT_TRUE(p->GetSupportedOperations().Contains(esoIncSearch));
  EXPECT_TRUE(p->GetSupportedOperations().Contains(esoHotTrack));
  EXPECT_FALSE(p->GetSupportedOperations().Contains(esoAutoHeight));

  // Equal descriptions with different images differ only when images are shown.
  EXPECT_TRUE(p->CompareDisplayValues(Variant(2), Variant(3)));
  p->SetImages(ImageComboImages(owner.get(), {clRed}));
  EXPECT_FALSE(p->CompareDisplayValues(Variant(2), Variant(3)));
  EXPECT_FALSE(p->CompareDisplayValues(Variant(2), Variant(String(L"True"))));
}

TEST(cxImageComboBox, ADestroyedImageListIsDroppedAndAChangedOneRepaints) {
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  TImageList* images = ImageComboImages(nullptr, {clRed});
  TImageList* large = ImageComboImages(nullptr, {clBlue});
  p->SetImages(images);
  p->SetLargeImages(large);
  TChangeCounter changes;
  p->OnPropertiesChanged = changes.Event();
  TObjectPtr<TBitmap> glyph(Make<TBitmap>());
  glyph->SetSize(16, 16);
  images->Add(glyph.get(), nullptr);
  EXPECT_GE(changes.Count, 1) << "a change of the list is a change of the properties";
  TObject::Free(images);
  EXPECT_EQ(p->Images(), nullptr);
  EXPECT_EQ(p->LargeImages(), large);
  // Properties that go first leave the list without a link to them.
  Owned<TcxImageComboBoxProperties> copy = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  copy->Assign(p.get());
  EXPECT_EQ(copy->LargeImages(), large);
  copy.reset();
  p.reset();
  TObject::Free(large);
}

namespace {
struct TImageComboSettingsFreer : TObject {
  int Calls = 0;
  void Free(TObject* Sender) {
    if (++Calls == 1) TObject::Free(Sender);
  }
};
}  // namespace

// One list as the editor's and the drop-down's images, destroyed: the change
// it makes refreshes the editor, which may free the editor and its settings
// with it (a layout hook); the second list slot is not looked at afterwards.
TEST(cxImageComboBox, SettingsFreedByTheChangeOfADestroyedListAreNotTouchedAgain) {
  THeapGuard heap;
  auto* p = Make<TcxImageComboBoxProperties>(nullptr);
  TImageList* images = ImageComboImages(nullptr, {clRed});
  p->SetImages(images);
  p->SetLargeImages(images);
  TImageComboSettingsFreer freer;
  p->OnPropertiesChanged = TNotifyEvent::Bind<&TImageComboSettingsFreer::Free>(&freer);
  TObjectWatch gone(p);
  TObject::Free(images);
  EXPECT_FALSE(gone.Alive());
  EXPECT_EQ(freer.Calls, 1);
}

TEST(cxImageComboBox, LayoutPlacesTheImageAndTheTextBesideIt) {
  struct Case {
    bool Inplace;
    TcxImageAlign Align;
    bool ShowDescriptions;
    int ClientWidth;
    TRect Image;
    TRect Client;
    TRect Text;
  };
  const Case cases[] = {
      // Standalone, right: the image ends 2 inside, the client 2 and the text 4 left of it.
      {false, TcxImageAlign::iaRight, true, 100, TRect(82, 2, 98, 18), TRect(0, 0, 80, 20), TRect(2, 1, 78, 19)},
      {false, TcxImageAlign::iaLeft, true, 100, TRect(2, 2, 18, 18), TRect(20, 0, 100, 20), TRect(22, 1, 98, 19)},
      // Without descriptions the image is centred.
      {false, TcxImageAlign::iaLeft, false, 100, TRect(42, 2, 58, 18), TRect(0, 0, 100, 20), TRect(2, 1, 98, 19)},
      // In place the gap is 4.
      {true, TcxImageAlign::iaLeft, true, 100, TRect(2, 2, 18, 18), TRect(0, 0, 100, 20), TRect(22, 0, 100, 20)},
      // No room beside the image: no text.
      {true, TcxImageAlign::iaLeft, true, 20, TRect(2, 2, 18, 18), TRect(0, 0, 20, 20), TRect(20, 0, 20, 20)},
  };
  for (const Case& c : cases) {
    const TRect r(0, 0, c.ClientWidth, 20);
    const TcxImageComboBoxLayout layout =
        cxCalculateImageComboBoxLayout(r, r, c.Inplace, TSize(16, 16), true, c.ShowDescriptions, c.Align);
    EXPECT_EQ(layout.ImageRect, c.Image) << c.Inplace << static_cast<int>(c.Align) << c.ShowDescriptions << c.ClientWidth;
    EXPECT_EQ(layout.ClientRect, c.Client) << c.Inplace << static_cast<int>(c.Align) << c.ShowDescriptions << c.ClientWidth;
    EXPECT_EQ(layout.TextRect, c.Text) << c.Inplace << static_cast<int>(c.Align) << c.ShowDescriptions << c.ClientWidth;
  }
}

namespace {

// A white, borderless editor of AProperties laid out 160 x 24 and showing AValue, with the
// bitmap it paints on.
struct TImageComboView {
  Owned<TcxEditStyle> Style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, false);
  Owned<TcxImageComboBoxViewInfo> ViewInfo = MakeOwned<TcxImageComboBoxViewInfo>();
  Owned<TcxImageComboBoxViewData> Data;
  cnvtest::TCanvasBitmap Bitmap{160, 24, clWhite};
  TImageComboView(TcxImageComboBoxProperties* AProperties, const Variant& AValue) {
    Style->SetColor(clWhite);
    Style->SetBorderStyle(ebsNone);
    Data = MakeOwned<TcxImageComboBoxViewData>(AProperties, Style.get(), false);
    Data->Calculate(TRect(0, 0, 160, 24), TPoint(-1, -1), cxmbNone, TShiftState(), ViewInfo.get(), false);
    Data->EditValueToDrawValue(Bitmap.Canvas(), AValue, ViewInfo.get());
  }
};

}  // namespace

TEST(cxImageComboBox, TheEditorPaintsTheItemImageBesideItsDescription) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  Owned<TComponent> owner = MakeOwned<TComponent>(nullptr);
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  p->SetImages(ImageComboImages(owner.get(), {clRed, clBlue}));
  ImageComboAddItem(p.get(), L"Walnut", Variant(1), 1);
  TImageComboView view(p.get(), Variant(1));
  auto& viewInfo = view.ViewInfo;
  auto& data = view.Data;
  cnvtest::TCanvasBitmap& bitmap = view.Bitmap;
  EXPECT_EQ(viewInfo->Text, L"Walnut");
  EXPECT_EQ(viewInfo->ImageIndex, 1);
  viewInfo->Paint(bitmap.Canvas());
  const TRect image = viewInfo->ImageRect;
  ASSERT_EQ(image.Width(), 16);
  int blue = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) == ColorToRGB(clBlue)) {
        ++blue;
        EXPECT_TRUE(image.Contains(TPoint(x, y))) << x << "," << y;
      }
  EXPECT_EQ(blue, 16 * 16);
  // The description is drawn right of the image.
  int ink = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = image.Right; x < viewInfo->TextRect.Right; ++x)
      if (bitmap.Pixel(x, y) != ColorToRGB(clWhite)) ++ink;
  EXPECT_GT(ink, 0);
  // A value no item has and no default image: no image at all.
  data->EditValueToDrawValue(bitmap.Canvas(), Variant(5), viewInfo.get());
  bitmap.Fill(clWhite);
  viewInfo->Paint(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(image.Left + 8, image.Top + 8), ColorToRGB(clWhite));
}

// While the settings are being changed their change is told only at the end,
// and the editor may repaint in between (a message loop run by the code that
// changes them): an image list destroyed then is not drawn from.
TEST(cxImageComboBox, AListDestroyedWhileTheSettingsChangeIsNotDrawnFrom) {
  THeapGuard heap;
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  TImageList* images = ImageComboImages(nullptr, {clRed, clBlue});
  p->SetImages(images);
  ImageComboAddItem(p.get(), L"Walnut", Variant(1), 1);
  TImageComboView view(p.get(), Variant(1));
  auto& viewInfo = view.ViewInfo;
  cnvtest::TCanvasBitmap& bitmap = view.Bitmap;
  const TPoint centre{(viewInfo->ImageRect.Left + viewInfo->ImageRect.Right) / 2,
                      (viewInfo->ImageRect.Top + viewInfo->ImageRect.Bottom) / 2};
  viewInfo->Paint(bitmap.Canvas());
  ASSERT_EQ(bitmap.Pixel(centre.X, centre.Y), ColorToRGB(clBlue));
  p->BeginUpdate();
  TObject::Free(images);
  bitmap.Fill(clWhite);
  viewInfo->Paint(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(centre.X, centre.Y), ColorToRGB(clWhite));
  EXPECT_EQ(viewInfo->Images(), nullptr);
  p->EndUpdate();
}

TEST(cxImageComboBox, TheMeasuredEditorMakesRoomForAnImage) {
  Owned<TComponent> owner = MakeOwned<TComponent>(nullptr);
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  Owned<TcxEditStyle> style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, false);
  cnvtest::TCanvasBitmap bitmap(8, 8);
  auto measure = [&](TSize& AMinContent) {
    // In place, where the client rectangle keeps the image inside it.
    auto data = MakeOwned<TcxImageComboBoxViewData>(p.get(), style.get(), true);
    AMinContent = TSize();
    return data->GetEditConstantPartSize(bitmap.Canvas(), AMinContent);
  };
  TSize plainContent, imageContent;
  const TSize plain = measure(plainContent);
  p->SetImages(ImageComboImages(owner.get(), {clRed}));
  const TSize withImages = measure(imageContent);
  EXPECT_EQ(withImages.cx - plain.cx, 16 + 5 - 1);
  EXPECT_GE(imageContent.cy, 16);
}

// An editor that takes the width its content needs (buttons and borders, and
// here the image) is exactly as wide as the image with its margins: 2 pixels
// either side and the 1-pixel text column beside it, nothing more.
TEST(cxImageComboBox, AnAutoWidthEditorIsAsWideAsItsImageNeeds) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  cxtest::TActiveForm active;
  auto make = [&](bool AImages) {
    auto* combo = Make<TcxImageComboBox>(active.Form.get());
    combo->SetParent(active.Form.get());
    combo->SetBounds(10, 10, 160, 24);
    TcxImageComboBoxProperties* p = combo->Properties();
    if (AImages) p->SetImages(ImageComboImages(active.Form.get(), {clRed, clBlue}));
    ImageComboAddItem(p, L"Walnut", Variant(1), 1);
    p->SetButtonsViewStyle(bvsButtonsAutoWidth);
    combo->SetEditValue(Variant(1));
    PumpQueuedMessages();
    return combo;
  };
  TcxImageComboBox* plain = make(false);
  TcxImageComboBox* withImage = make(true);
  EXPECT_EQ(withImage->Width() - plain->Width(), 2 + 16 + 2);

  // Drawn at that width, the button starts right after the image's margin.
  auto* viewInfo = static_cast<TcxImageComboBoxViewInfo*>(withImage->EditViewInfo());
  ASSERT_FALSE(viewInfo->ButtonsInfo.empty());
  auto* plainInfo = static_cast<TcxImageComboBoxViewInfo*>(plain->EditViewInfo());
  EXPECT_EQ(viewInfo->ClientRect.Width(), plainInfo->ClientRect.Width()) << "the same text column";
  EXPECT_EQ(viewInfo->ClientRect.Left, viewInfo->ImageRect.Right + 2);
  EXPECT_EQ(viewInfo->ButtonsInfo[0]->Bounds.Left - viewInfo->ClientRect.Right,
            plainInfo->ButtonsInfo[0]->Bounds.Left - plainInfo->ClientRect.Right);
  cnvtest::TCanvasBitmap bitmap(withImage->Width(), withImage->Height(), clWhite);
  viewInfo->Paint(bitmap.Canvas());
  const int y = (viewInfo->ImageRect.Top + viewInfo->ImageRect.Bottom) / 2;
  EXPECT_EQ(bitmap.Pixel(viewInfo->ImageRect.Left, y), ColorToRGB(clBlue));
  EXPECT_EQ(bitmap.Pixel(viewInfo->ImageRect.Right - 1, y), ColorToRGB(clBlue));
  EXPECT_NE(bitmap.Pixel(viewInfo->ImageRect.Right, y), ColorToRGB(clBlue));
}

namespace {

// An image combo box on an active form with three woods; input from the real keyboard.
struct TImageComboOnForm : cxtest::TEditTyping {
  TcxImageComboBox* Combo;
  TImageComboOnForm() {
    Combo = Make<TcxImageComboBox>(Active.Form.get());
    Combo->SetParent(Active.Form.get());
    Combo->SetBounds(20, 20, 160, 24);
    TcxImageComboBoxProperties* p = Combo->Properties();
    p->SetImages(ImageComboImages(Active.Form.get(), {clRed, clLime, clBlue}));
    ImageComboAddItem(p, L"Oak", Variant(10), 0);
    ImageComboAddItem(p, L"Ash", Variant(20), 1);
    ImageComboAddItem(p, L"Elm", Variant(30), 2);
    FocusInner(Combo);
  }
};

}  // namespace

TEST(cxImageComboBox, ChoosingFromTheListSetsTheItemValueAndShowsItsDescription) {
  TImageComboOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return t.Combo->DroppedDown(); }));
  TcxCustomEditListBox* list = t.Combo->LookupData()->List();
  ASSERT_NE(dynamic_cast<TcxImageComboBoxListBox*>(list), nullptr);
  EXPECT_EQ(list->Items()->Count(), 3);
  // Rows are as tall as an image with a pixel above and below.
  EXPECT_GE(list->GetItemHeight(0), 18);
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  t.Press(VK_RETURN);
  EXPECT_FALSE(t.Combo->DroppedDown());
  EXPECT_EQ(t.Combo->EditValue().AsInteger(), 20);
  EXPECT_EQ(t.InnerText(), L"Ash");
  EXPECT_EQ(t.Combo->ItemIndex(), 1);
  EXPECT_EQ(TcxImageComboBox::StaticClass()->FindProperty(L"ItemIndex")->GetOrd(t.Combo), 1);
  EXPECT_EQ(t.Combo->ItemObject(), nullptr);

  // A value set from code selects its item and leaves the editor as
  // modified as it was; one that comes in as the internal value (as from a
  // data binding) clicks when it moves to another item.
  TChangeCounter clicks;
  t.Combo->OnClick = clicks.Event();
  t.Combo->SetModifiedAfterEnter(false);
  t.Combo->SetEditValue(Variant(30));
  EXPECT_EQ(t.Combo->ItemIndex(), 2);
  EXPECT_EQ(t.InnerText(), L"Elm");
  EXPECT_FALSE(t.Combo->ModifiedAfterEnter());
  t.Combo->SetInternalEditValue(Variant(10));
  EXPECT_EQ(t.Combo->ItemIndex(), 0);
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_FALSE(t.Combo->ModifiedAfterEnter());
  t.Combo->SetInternalEditValue(Variant(10));
  EXPECT_EQ(clicks.Count, 1) << "the same item: no click";
  t.Combo->OnClick = TNotifyEvent();
  t.Combo->SetEditValue(Variant(30));
  t.Combo->SetEditValue(Variant(99));
  EXPECT_EQ(t.Combo->ItemIndex(), -1);
  EXPECT_EQ(t.InnerText(), L"");
}

// A click handler may free the editor when a value moves it to another item:
// the clear key, or a value that comes in as the internal value (as from a
// data binding). Nothing of it runs on, and typing into the next editor works.
TEST(cxImageComboBox, AClickHandlerMayFreeTheEditorWhenTheValueMovesItToAnotherItem) {
  const TShortCut clearKey = ShortCut(VK_DELETE, TShiftState{ssCtrl});
  struct Case {
    const char* Name;
    std::function<void(TcxImageComboBox*)> Move;
  } cases[] = {
      {"clear key",
       [](TcxImageComboBox*) {
         cxtest::SendInputs({cxtest::KeyInput(VK_CONTROL, false), cxtest::KeyInput(VK_DELETE, false),
                             cxtest::KeyInput(VK_DELETE, true), cxtest::KeyInput(VK_CONTROL, true)});
       }},
      {"internal value from code", [](TcxImageComboBox* ACombo) { ACombo->SetInternalEditValue(Variant(30)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImageComboOnForm t;
    TcxTextEdit* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(20, 60, 160, 24);
    t.Combo->Properties()->SetClearKey(clearKey);
    t.Combo->SetEditValue(Variant(20));
    ASSERT_EQ(t.Combo->ItemIndex(), 1);
    cxtest::TEditFreer freer;
    t.Combo->OnClick = TNotifyEvent::Bind<&cxtest::TEditFreer::Free>(&freer);
    TcxObjectLinkScope alive(t.Combo);
    c.Move(t.Combo);
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}

TEST(cxImageComboBox, TypingFindsAnItemByItsDescription) {
  TImageComboOnForm t;
  t.Type(L"e");
  if (t.Combo->DroppedDown()) t.Press(VK_RETURN);
  EXPECT_EQ(t.Combo->ItemIndex(), 2);
  EXPECT_EQ(t.InnerText(), L"Elm");
  EXPECT_EQ(t.Combo->EditValue().AsInteger(), 30);
}

TEST(cxImageComboBox, ManyItemsWidenTheListByTheScrollBar) {
  TImageComboOnForm t;
  TcxImageComboBoxProperties* p = t.Combo->Properties();
  p->Items()->Clear();
  for (int i = 0; i < 20; ++i) ImageComboAddItem(p, L"Teak", Variant(i), 0);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return t.Combo->DroppedDown(); }));
  auto* list = static_cast<TcxImageComboBoxListBox*>(t.Combo->LookupData()->List());
  list->Canvas()->Font()->Assign(list->Font());
  const int text = list->Canvas()->TextWidth(L"Teak");
  EXPECT_EQ(list->GetMaxItemWidth(), 16 + 8 + text + GetSystemMetrics(SM_CXVSCROLL));
  p->SetDropDownRows(20);
  EXPECT_EQ(list->GetMaxItemWidth(), 16 + 8 + text);
  t.Combo->SetDroppedDown(false);
}

TEST(cxImageComboBox, FilterRowsOfferEqualityAndListOperators) {
  TcxCustomFilterEditHelperClass helper =
      cxFilterEditsControllerInstance()->FindHelper(TcxImageComboBoxProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterImageComboBoxHelper::Instance());
  Owned<TcxImageComboBoxProperties> p = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  const TcxFilterControlOperators basic = helper->GetSupportedFilterOperators(p.get(), nullptr, false);
  EXPECT_EQ(basic, (TcxFilterControlOperators{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks}));
  const TcxFilterControlOperators extended = helper->GetSupportedFilterOperators(p.get(), nullptr, true);
  EXPECT_EQ(extended, (TcxFilterControlOperators{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks, fcoInList,
                                                 fcoNotInList}));
  Owned<TcxImageComboBoxProperties> filter = MakeOwned<TcxImageComboBoxProperties>(nullptr);
  p->SetShowDescriptions(false);
  helper->InitializeProperties(filter.get(), p.get(), true);
  EXPECT_TRUE(filter->ShowDescriptions());
  EXPECT_TRUE(filter->ImmediateDropDown());
  EXPECT_EQ(filter->DropDownListStyle(), lsFixedList);
  EXPECT_EQ(cxEditPropertiesRegistry()->GetDescriptionByClass(TcxImageComboBoxProperties::StaticClass()),
            L"ImageComboBox");
}

TEST(cxImageComboBox, ListRowsShowTheItemImageInTheImageColumn) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TImageComboOnForm t;
  t.Combo->Properties()->SetImageAlign(TcxImageAlign::iaRight);
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return t.Combo->DroppedDown(); }));
  auto* list = static_cast<TcxImageComboBoxListBox*>(t.Combo->LookupData()->List());
  PumpQueuedMessages();
  TRect row;
  SendMessageW(list->Handle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  const TRect column = list->ImageAreaRect(row);
  EXPECT_EQ(column.Right, row.Right);
  EXPECT_EQ(column.Width(), 16 + 4);
  // The list as it is on the screen, read back from a DIB section.
  cnvtest::TCanvasBitmap bitmap(list->ClientWidth(), list->ClientHeight(), clWhite);
  HDC screen = GetDC(list->Handle());
  BitBlt(bitmap.Canvas()->Handle(), 0, 0, bitmap.Width(), bitmap.Height(), screen, 0, 0, SRCCOPY);
  ReleaseDC(list->Handle(), screen);
  const int y = (row.Top + row.Bottom) / 2;
  EXPECT_EQ(bitmap.Pixel(column.Left + 1 + 8, y), ColorToRGB(clBlue)) << "the image of the third item";
  EXPECT_NE(bitmap.Pixel(column.Left - 1, y), ColorToRGB(clBlue));
  t.Press(VK_ESCAPE);
}

// Rows a measuring handler makes far taller than a window sum to a bounded
// list height instead of wrapping negative.
TEST(cxImageComboBox, HugeMeasuredRowsGiveABoundedListHeight) {
  struct TTallRows : TObject {
    void MeasureItem(TWinControl*, int, int& AHeight) { AHeight = 0x7FFFFFFF / 2; }
  } owner;
  for (bool multiLine : {false, true}) {
    SCOPED_TRACE(multiLine);
    TImageComboOnForm t;
    TcxImageComboBoxProperties* p = t.Combo->Properties();
    p->SetMultiLineText(multiLine);
    p->OnMeasureItem = TMeasureItemEvent::Bind<&TTallRows::MeasureItem>(&owner);
    t.Combo->SetDroppedDown(true);
    ASSERT_TRUE(PumpUntil([&] { return t.Combo->DroppedDown(); }));
    auto* list = static_cast<TcxImageComboBoxListBox*>(t.Combo->LookupData()->List());
    EXPECT_EQ(list->GetHeight(3, 0), cxMaxEditContentExtent);
    EXPECT_GT(t.Combo->PopupWindow()->Height(), 0);
    t.Combo->SetDroppedDown(false);
  }
}

TEST(cxImageComboBox, MultiLineRowsGrowWithTheirWrappedDescription) {
  TImageComboOnForm t;
  TcxImageComboBoxProperties* p = t.Combo->Properties();
  p->Items()->Items(1)->SetDescription(L"a long description of a wood that wraps over several lines");
  p->SetMultiLineText(true);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return t.Combo->DroppedDown(); }));
  auto* list = static_cast<TcxImageComboBoxListBox*>(t.Combo->LookupData()->List());
  EXPECT_EQ(list->GetItemWidth(1), 0);
  const int single = list->GetItemHeight(0);
  EXPECT_GT(list->GetItemHeight(1), single);
  EXPECT_EQ(list->GetHeight(3, 0), single + list->GetItemHeight(1) + list->GetItemHeight(2));
  // The popup is as wide as what shows of the editor: the rows wrap instead of widening it.
  EXPECT_EQ(t.Combo->PopupWindow()->Width(), t.Combo->GetVisibleBounds().Width());
  t.Combo->SetDroppedDown(false);
}

namespace {

// Frees the editor or its form from the list's first measure or draw call
// (a free asked for while the list's window is being made waits until it is
// whole, so the later rows are still measured).
struct TImageComboListFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Free() {
    if (++Calls == 1) TObject::Free(Victim);
  }
  void Measure(TWinControl*, int, int&) { Free(); }
  void Draw(TcxCustomComboBox*, TcxCanvas*, int, const TRect&, TOwnerDrawState) { Free(); }
};

}  // namespace

// Opening the list measures and draws its rows through the application's
// handlers, which may free the editor or its form while the popup is being
// sized: the opening ends there, and nothing of them is touched afterwards.
TEST(cxImageComboBox, AListHandlerThatFreesTheEditorOrItsFormEndsTheOpening) {
  struct Case {
    const char* Name;
    bool Draw, MultiLine, Form, ByKey;
  } cases[] = {
      {"measure, from code", false, false, false, false},    {"measure, F4", false, false, false, true},
      {"measure, multi-line, from code", false, true, false, false},
      {"measure, multi-line, F4", false, true, false, true}, {"measure frees the form, from code", false, false, true, false},
      {"measure frees the form, multi-line, F4", false, true, true, true},
      {"draw, F4", true, false, false, true},                {"draw frees the form, F4", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    TNamedCase named(c.Name);
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    auto* edit = Make<TcxImageComboBox>(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 200, 24);
    for (int i = 0; i < 12; ++i)
      ImageComboAddItem(edit->Properties(), L"An entry with a description long enough to wrap", Variant(i), -1);
    edit->Properties()->SetMultiLineText(c.MultiLine);
    t.FocusInner(edit);
    TImageComboListFreer freer;
    freer.Victim = c.Form ? static_cast<TObject*>(t.Active.Form.release()) : edit;
    TObjectWatch gone(freer.Victim);
    if (c.Draw)
      edit->Properties()->OnDrawItem = TcxEditDrawItemEvent::Bind<&TImageComboListFreer::Draw>(&freer);
    else
      edit->Properties()->OnMeasureItem = TMeasureItemEvent::Bind<&TImageComboListFreer::Measure>(&freer);
    if (c.ByKey) {
      cxtest::SendInputs(cxtest::KeyTapInputs({VK_F4}));
    } else {
      // The opening ends quietly: the caller sees no exception.
      EXPECT_NO_THROW(edit->SetDroppedDown(true));
    }
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    PumpQueuedMessages();
  }
}

// A form stores the editor's value and chosen item before its settings, the
// items among them: read back, the editor keeps its value and its item (and
// a value that no item holds).
TEST(cxImageComboBox, AStoredValueAndItemComeBackBeforeTheirItems) {
  const std::pair<int, int> cases[] = {{20, 1}, {25, -1}};
  for (const auto& [value, index] : cases) {
    SCOPED_TRACE(value);
    Owned<TForm> form(Make<TForm>(nullptr, 0));
    auto* combo = Make<TcxImageComboBox>(form.get());
    combo->SetName(L"Wood");
    combo->SetParent(form.get());
    ImageComboAddItem(combo->Properties(), L"Oak", Variant(10), -1);
    ImageComboAddItem(combo->Properties(), L"Ash", Variant(20), -1);
    ImageComboAddItem(combo->Properties(), L"Elm", Variant(30), -1);
    combo->SetEditValue(Variant(value));
    ASSERT_EQ(combo->ItemIndex(), index);
    Owned<TMemoryStream> binary(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    binary->SetPosition(0);
    Owned<TForm> other(Make<TForm>(nullptr, 0));
    ReadComponentFromStream(binary.get(), other.get());
    auto* read = dynamic_cast<TcxImageComboBox*>(other->FindComponent(L"Wood"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Properties()->Items()->Count(), 3);
    EXPECT_EQ(read->ItemIndex(), index);
    EXPECT_EQ(VarToStr(read->EditValue()), IntToStr(value));
  }
}
// Images or descriptions changed while the list is shown: each row takes
// the height of its new content, and the rows keep apart.
TEST(cxImageComboBox, RowsShownWhileTheImagesChangeTakeTheirNewHeight) {
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "large images" : "images");
    TImageComboOnForm t;
    t.Press(VK_F4);
    ASSERT_TRUE(PumpUntil([&] { return t.Combo->DroppedDown(); }));
    const HWND list = t.Combo->LookupData()->List()->WindowHandle();
    ASSERT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 16 + 2);
    auto* big = Make<TImageList>(t.Active.Form.get(), 40, 40);
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->SetSize(40, 40);
    for (int i = 0; i < 3; ++i) big->Add(bitmap.get(), nullptr);
    if (large)
      t.Combo->Properties()->SetLargeImages(big);
    else
      t.Combo->Properties()->SetImages(big);
    PumpQueuedMessages();
    ASSERT_TRUE(t.Combo->DroppedDown());
    for (int row = 0; row < 3; ++row) EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, WPARAM(row), 0), 40 + 2);
    t.Press(VK_DOWN);
    t.Press(VK_RETURN);
    EXPECT_EQ(t.Combo->EditValue().AsInteger(), 10);
  }
}

// Thousands of items of every kind of value (none, whole numbers, large and
// fractional ones, texts with characters of two code units, truth values)
// come back from a stored form item by item, in their order.
TEST(cxImageComboBox, ThousandsOfItemsComeBackFromAStoredFormAsTheyWere) {
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  auto* combo = Make<TcxImageComboBox>(form.get());
  combo->SetName(L"Wood");
  combo->SetParent(form.get());
  auto valueOf = [](int i) -> Variant {
    switch (i % 7) {
      case 0: return Null();
      case 1: return Variant(i);
      case 2: return Variant(Int64(i) << 33);
      case 3: return Variant(i + 0.25);
      case 4: return Variant(String(L"胡桃\U0001F600") + IntToStr(i));
      case 5: return Variant(i % 2 == 0);
      default: return Variant(String());
    }
  };
  const int count = 2000;
  for (int i = 0; i < count; ++i) {
    auto* item = static_cast<TcxImageComboBoxItem*>(combo->Properties()->Items()->Add());
    item->SetDescription(i % 5 == 0 ? String() : String(L"樱桃木 \U0001F600 ") + IntToStr(i));
    item->SetImageIndex(i % 11 - 1);
    item->SetTag(i * 3 - 7);
    item->SetValue(valueOf(i));
  }
  combo->SetEditValue(valueOf(2998));
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  Owned<TForm> other(Make<TForm>(nullptr, 0));
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxImageComboBox*>(other->FindComponent(L"Wood"));
  ASSERT_NE(read, nullptr);
  TcxImageComboBoxItems* items = read->Properties()->Items();
  ASSERT_EQ(items->Count(), count);
  int wrong = 0;
  for (int i = 0; i < count && wrong < 5; ++i) {
    auto* item = static_cast<TcxImageComboBoxItem*>(items->Items(i));
    auto* was = static_cast<TcxImageComboBoxItem*>(combo->Properties()->Items()->Items(i));
    const bool same = item->Description() == was->Description() && item->ImageIndex() == was->ImageIndex() &&
                      item->Tag() == was->Tag() && VarIsNull(item->Value()) == VarIsNull(was->Value()) &&
                      VarToStr(item->Value()) == VarToStr(was->Value()) &&
                      // The value finds its own item again, as the editor's value does.
                      (i % 7 < 1 || i % 7 > 4 || read->Properties()->FindItemByValue(was->Value()) == item);
    if (!same) {
      ++wrong;
      ADD_FAILURE() << "item " << i << ": " << Utf8(VarToStr(item->Value())) << " type " << VarType(item->Value())
                    << " was " << Utf8(VarToStr(was->Value())) << " type " << VarType(was->Value());
    }
  }
  EXPECT_EQ(read->ItemIndex(), combo->ItemIndex());
}
