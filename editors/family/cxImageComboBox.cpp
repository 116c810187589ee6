/*
 * Implements a combo box whose rows pair a value with a description and an image index. An edit
 * value is matched to an item by value, and the item's position serves as the lookup key; the
 * editor turns the key back into a value, and the view data turns either into text and an image
 * for painting. The settings own the items and watch two image lists, one drawn in the edit area
 * and an optional larger one for the dropped-down rows. An edited item reports through its
 * collection to the settings' Changed. Registration is counted, so Initialize and Finalize calls
 * must pair up.
 */
#include "editors/family/cxImageComboBox.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxCore.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ImgList.h"

#include <algorithm>

namespace {

// Gives the settings that own the collection, or null when the collection is not an owned one or
// belongs to something else. Callers have to test for null.
TcxCustomImageComboBoxProperties* ImageComboPropertiesOf(TCollection* ACollection) {
  auto* owned = dynamic_cast<TOwnedCollection*>(ACollection);
  return owned ? dynamic_cast<TcxCustomImageComboBoxProperties*>(owned->Owner()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

TcxImageComboBoxItem::TcxImageComboBoxItem(TCollection* Collection) : TCollectionItem(Collection), FValue(Null()) {
  // A new item takes the image at its own position while the list has one
  // for every item.
  TcxCustomImageComboBoxProperties* properties = ImageComboPropertiesOf(Collection);
  // The field is set directly, not through SetImageIndex, so this step sends no change from an
  // item still under construction. Once the items outnumber the images, a new item keeps the index
  // its class starts with.
  if (properties && properties->Images() && Collection && properties->Images()->Count() >= Collection->Count())
    FImageIndex = Index();
}

// Copies the fields directly and signals once at the end, so the owner refreshes one time instead
// of once per property. False says that only this item changed, not the order or number of items.
void TcxImageComboBoxItem::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxImageComboBoxItem*>(Source)) {
    FDescription = source->FDescription;
    FImageIndex = source->FImageIndex;
    FTag = source->FTag;
    FValue = source->FValue;
    Changed(false);
    return;
  }
  inherited::Assign(Source);
}

void TcxImageComboBoxItem::SetDescription(const String& Value) {
  if (FDescription == Value) return;
  FDescription = Value;
  Changed(false);
}

void TcxImageComboBoxItem::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}

// The early return needs the same type as well as the same value: an integer replaced by a string
// of the same digits is still stored and reported.
void TcxImageComboBoxItem::SetValue(const Variant& Value) {
  if (cxVariantsSameTypeAndValue(FValue, Value)) return;
  FValue = Value;
  Changed(false);
}

TcxImageComboBoxItems::TcxImageComboBoxItems(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TcxImageComboBoxItem::StaticClass()) {}

// The link between an item and the editors: an item's Changed arrives here through its collection
// and goes on as a change of the owning settings. With any other owner it stops here.
void TcxImageComboBoxItems::Update(TCollectionItem* Item) {
  TOwnedCollection::Update(Item);
  if (auto* properties = dynamic_cast<TcxCustomImageComboBoxProperties*>(Owner())) properties->Changed();
}

// ---------------------------------------------------------------------------
// TcxCustomImageComboBoxProperties
// ---------------------------------------------------------------------------

TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner) {
  // The items get these settings as their owner. That is how a new item finds the image list and
  // how a changed one reaches Changed.
  FItems = Make<TcxImageComboBoxItems>(this);
  FImagesChangeLink = Make<TChangeLink>();
  // Each image list slot has a link of its own, so one list can be replaced or dropped without
  // disturbing the other's registration. Both links end in the same handler.
  FImagesChangeLink->OnChange = TNotifyEvent::Bind<&TcxCustomImageComboBoxProperties::ImageListChanged>(this);
  FLargeImagesChangeLink = Make<TChangeLink>();
  FLargeImagesChangeLink->OnChange = TNotifyEvent::Bind<&TcxCustomImageComboBoxProperties::ImageListChanged>(this);
}

void TcxCustomImageComboBoxProperties::AfterConstruction() {
  inherited::AfterConstruction();
  // The editor yields an item's value or Null and nothing typed freely, so it starts as a fixed
  // list.
  SetDropDownListStyle(lsFixedList);
}

TcxCustomImageComboBoxProperties::~TcxCustomImageComboBoxProperties() {
  // Unhook from the lists: they outlive these properties.
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink);
  if (FLargeImages) FLargeImages->UnRegisterChanges(FLargeImagesChangeLink);
  // The notificator has to forget both lists as well, or a list destroyed later would be reported
  // to settings that no longer exist. It needs the two pointers, which are still set at this
  // point.
  if (FreeNotificator()) {
    FreeNotificator()->RemoveSender(FImages);
    FreeNotificator()->RemoveSender(FLargeImages);
  }
  // The links are freed only after both lists have let go of them; a list still holding a freed
  // link would call into it on its next change.
  TObject::Free(FImagesChangeLink);
  TObject::Free(FLargeImagesChangeLink);
  TObject::Free(FItems);
}

void TcxCustomImageComboBoxProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomImageComboBoxProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The setters below can each signal a change. The update bracket holds these back until
  // everything is copied, so no editor lays itself out with, say, new images and old items. The
  // guard closes the bracket even when a setter raises.
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetDefaultDescription(source->FDefaultDescription);
  SetDefaultImageIndex(source->FDefaultImageIndex);
  SetImageAlign(source->FImageAlign);
  // Image lists are shared: both settings then point to the same list. The items are copied into
  // this object's own collection instead.
  SetImages(source->FImages);
  SetItems(source->FItems);
  SetLargeImages(source->FLargeImages);
  SetMultiLineText(source->FMultiLineText);
  SetShowDescriptions(source->FShowDescriptions);
}

void TcxCustomImageComboBoxProperties::HandleFreeNotification(TComponent* AComponent) {
  inherited::HandleFreeNotification(AComponent);
  // A destroyed list must not be drawn from again. Both slots are cleared
  // before the one change is told: the refresh it runs may free these settings.
  if (!AComponent || (AComponent != FImages && AComponent != FLargeImages)) return;
  // Two separate tests without an else, because one list may fill both slots and then both have to
  // be cleared.
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FLargeImages) FLargeImages = nullptr;
  Changed();
}

// This and the three overrides below name the parts that work together. They have to be changed as
// a set: the view data, for one, lays out no image when it is given a view info of another class.
TcxCustomEditViewDataClass TcxCustomImageComboBoxProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxImageComboBoxViewData>();
}

TcxCustomEditClass TcxCustomImageComboBoxProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxImageComboBox>();
}

TcxCustomEditViewInfoClass TcxCustomImageComboBoxProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxImageComboBoxViewInfo>();
}

TcxTextEditLookupDataClass TcxCustomImageComboBoxProperties::GetLookupDataClass() const {
  return TcxTextEditLookupDataClass::Of<TcxImageComboBoxLookupData>();
}

// A linear search in which the first match wins, so of two items with equal values the second is
// not found from a value. Null means no item, and the callers then use the default description and
// image index.
TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByValue(const Variant& AValue) const {
  for (int i = 0; i < FItems->Count(); ++i)
    if (cxVariantsMatchStrict(FItems->Items(i)->Value(), AValue)) return FItems->Items(i);
  return nullptr;
}

// The one place where an item becomes text and image. For an item "Open" with image 2 it gives
// "Open" and 2, or empty text and 2 when descriptions are hidden and not forced. Without an item
// it gives the default description, under the same rule, and the default image index.
void TcxCustomImageComboBoxProperties::GetItemDescriptionAndImage(TcxImageComboBoxItem* AItem, String& AText,
                                                                  bool AForceDescription, int& AImageIndex) {
  if (AForceDescription || FShowDescriptions)
    AText = AItem ? AItem->Description() : FDefaultDescription;
  else
    AText.clear();
  AImageIndex = AItem ? AItem->ImageIndex() : FDefaultImageIndex;
}

void TcxCustomImageComboBoxProperties::GetImageComboBoxDisplayValue(const Variant& AEditValue, String& AText,
                                                                    int& AImageIndex) {
  GetItemDescriptionAndImage(FindItemByValue(AEditValue), AText, false, AImageIndex);
}

// The description is forced, so a display value exists even when the editor paints images only.
// Painting takes GetImageComboBoxDisplayValue instead, which respects ShowDescriptions.
void TcxCustomImageComboBoxProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                           bool) {
  String text;
  int imageIndex = -1;
  GetItemDescriptionAndImage(FindItemByValue(AEditValue), text, true, imageIndex);
  ADisplayValue = Variant(text);
}

// Both flags are ignored: the text is the item's description, or the default one, whatever the
// caller asks for.
String TcxCustomImageComboBoxProperties::GetDisplayText(const Variant& AEditValue, bool, bool) {
  Variant displayValue;
  PrepareDisplayValue(AEditValue, displayValue, false);
  return VarToStr(displayValue);
}

// Two values count as equal when the user could not tell them apart. Items both described as
// "Open" with images 1 and 2 differ while Images is set and are equal without it. LargeImages
// plays no part, since it is drawn only in the drop-down list. Hidden descriptions are still
// compared.
bool TcxCustomImageComboBoxProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
  String text1, text2;
  int image1 = -1, image2 = -1;
  GetItemDescriptionAndImage(FindItemByValue(AEditValue1), text1, true, image1);
  GetItemDescriptionAndImage(FindItemByValue(AEditValue2), text2, true, image2);
  return text1 == text2 && (!FImages || image1 == image2);
}

// Matches whole descriptions without regard to case. With descriptions hidden there is no visible
// text to match, so nothing is found.
bool TcxCustomImageComboBoxProperties::IsTextInLookupItems(const String& AText) {
  if (!FShowDescriptions) return false;
  for (int i = 0; i < FItems->Count(); ++i)
    if (AnsiSameText(FItems->Items(i)->Description(), AText)) return true;
  return false;
}

// Hot tracking is offered only when there are buttons to react to the mouse, and incremental
// search only while there is visible text to search in.
TcxEditSupportedOperations TcxCustomImageComboBoxProperties::GetSupportedOperations() {
  TcxEditSupportedOperations result{esoEditing, esoFiltering, esoHorzAlignment, esoSorting, esoSortingByDisplayText};
  if (Buttons()->Count() > 0) result.Include(esoHotTrack);
  if (FShowDescriptions) result.Include(esoIncSearch);
  return result;
}

void TcxCustomImageComboBoxProperties::SetDefaultDescription(const String& Value) {
  if (FDefaultDescription == Value) return;
  FDefaultDescription = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultImageIndex(int Value) {
  if (FDefaultImageIndex == Value) return;
  FDefaultImageIndex = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetImageAlign(TcxImageAlign Value) {
  if (FImageAlign == Value) return;
  FImageAlign = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetImages(TCustomImageList* Value) {
  // The link fires on the move, which signals Changed.
  cxAssignImageList(Value, FImages, FImagesChangeLink, FreeNotificator());
}

void TcxCustomImageComboBoxProperties::SetLargeImages(TCustomImageList* Value) {
  cxAssignImageList(Value, FLargeImages, FLargeImagesChangeLink, FreeNotificator());
}

void TcxCustomImageComboBoxProperties::SetItems(TcxImageComboBoxItems* Value) {
  // A collection clears itself before it copies, so assigning it to itself would lose the items.
  // Changed is sent in either case.
  if (Value != FItems) FItems->Assign(Value);
  Changed();
}

void TcxCustomImageComboBoxProperties::SetMultiLineText(bool Value) {
  if (FMultiLineText == Value) return;
  FMultiLineText = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetShowDescriptions(bool Value) {
  if (FShowDescriptions == Value) return;
  FShowDescriptions = Value;
  Changed();
}

// ---------------------------------------------------------------------------
// TcxImageComboBoxListBox
// ---------------------------------------------------------------------------

TcxImageComboBoxListBox::TcxImageComboBoxListBox(TComponent* AOwner) : TcxComboBoxListBox(AOwner) {
  SetBorderStyle(bsNone);
  // The variable owner-drawn style makes the system ask MeasureItem for the height of each row,
  // which wrapped descriptions need because their rows differ in height.
  SetStyle(lbOwnerDrawVariable);
}

// Looked up on each call instead of being kept, as the combo's active settings can be replaced.
// Null without a combo or with settings of another kind, so the methods here test for it.
TcxCustomImageComboBoxProperties* TcxImageComboBoxListBox::ImageProperties() const {
  TcxCustomComboBox* combo = ComboBox();
  return combo ? dynamic_cast<TcxCustomImageComboBoxProperties*>(combo->ActiveProperties()) : nullptr;
}

// The larger list wins whenever it is set. The edit area draws from Images alone, so an item's
// image index has to suit both lists.
TCustomImageList* TcxImageComboBoxListBox::ItemImages() const {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  if (!properties) return nullptr;
  return properties->LargeImages() ? properties->LargeImages() : properties->Images();
}

// The system asks for row heights as rows enter the list, so the window is built anew to have them
// measured again for the current width.
void TcxImageComboBoxListBox::ApplyListStyle() { RebuildWindow(); }

void TcxImageComboBoxListBox::MeasureItem(int Index, int& Height) { Height = GetItemHeight(Index); }

// The height is the taller of text and image, each with 2 pixels to spare: a text 13 high beside a
// 32 pixel image gives max(15, 34) = 34. Multi-line rows wrap the description to FClientWidth,
// which GetHeight must have set before. With FClientWidth at 0 the width turns negative and the
// row is measured as a single line.
int TcxImageComboBoxListBox::GetItemHeight(int AIndex) {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  TCustomImageList* images = ItemImages();
  const int imageHeight = images ? images->Height() + 2 : 0;
  Canvas()->Font()->Assign(Font());
  int height;
  int width = FClientWidth - 2;
  // The 4 matches the image column of ImageAreaRect. For a client width of 200 and 16 pixel images
  // the text is measured at 200 - 2 - 20 = 178, no wider than DrawItem's text area in a row of
  // that width. Measuring wider would wrap into too few lines and cut off the last one.
  if (images) width -= images->Width() + 4;
  if (properties && properties->MultiLineText() && width > 0 && AIndex >= 0 &&
      AIndex < properties->Items()->Count()) {
    const String text = properties->Items()->Items(AIndex)->Description();
    // With DT_CALCRECT nothing is drawn: the width is kept and the bottom moves to fit the wrapped
    // lines. The other flags must stay the same as DrawItem's multi-line flags, or rows would be
    // measured for a different layout than they are painted in.
    RECT r{0, 0, width, imageHeight};
    ::DrawTextW(Canvas()->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    height = std::max(static_cast<int>(r.bottom - r.top) + 2, imageHeight);
  } else {
    height = std::max(Canvas()->TextHeight(L"Wg") + 2, imageHeight);
  }
  // The handler receives the computed height and may change it. A negative index stands for no
  // item, so the handler is not asked about it.
  if (AIndex >= 0)
    if (TcxCustomComboBox* combo = ComboBox(); combo && combo->HasMeasureItemHandler()) {
      TcxCanvas canvas(Canvas());
      // The handler may free the list with its editor: nothing goes on with them then.
      if (!CallUserCode({this, combo}, [&] { combo->FireMeasureItem(AIndex, &canvas, height); })) Abort();
    }
  return height;
}

// Multi-line rows need two passes, because the width decides the height and the height decides
// whether a scroll bar takes some of the width. Each sum relies on FClientWidth being set first,
// since GetItemHeight wraps to it.
int TcxImageComboBoxListBox::GetHeight(int ARowCount, int AMaxHeight) {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  // The rows' heights summed as a combo box's list sums them, far from wrapping.
  auto sum = [&] { return TcxComboBoxListBox::GetHeight(ARowCount, 0); };
  FHasScrollbar = false;
  if (!properties || !properties->MultiLineText()) {
    // Zero switches GetItemHeight to its single-line branch and drops a width left from an earlier
    // multi-line drop-down.
    FClientWidth = 0;
    return sum();
  }
  TcxCustomComboBox* combo = ComboBox();
  const TRect extent = combo && combo->PopupWindow() ? combo->PopupWindow()->ViewInfo()->GetClientExtent() : TRect();
  // The rows wrap to the width of the popup's owner less the popup's frame: 200 with a frame of 1
  // on each side leaves 198.
  FClientWidth = combo ? combo->PopupOwnerBounds().Width() - extent.Left - extent.Right : 0;
  int height = sum();
  // A scroll bar is needed when the rows exceed the height limit, where 0 means no limit, or when
  // there are more items than rows to show. With a bar 17 wide, 198 shrinks to 181. The rows are
  // then summed again, as narrower text may take more lines.
  if ((AMaxHeight > 0 && height > AMaxHeight) || properties->Items()->Count() > ARowCount) {
    FHasScrollbar = true;
    FClientWidth -= GetSystemMetrics(SM_CXVSCROLL);
    height = sum();
  }
  return height;
}

int TcxImageComboBoxListBox::GetItemWidth(int AIndex) {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  // Wrapped rows adapt to the width they are given, so they ask for none of their own.
  if (properties && properties->MultiLineText()) return 0;
  return TcxComboBoxListBox::GetItemWidth(AIndex);
}

// The width that shows the longest description in full. With 16 pixel images and a longest text of
// 60 it is 16 + 8 + 60 = 84, and 64 without images. The scroll bar's width is added when there are
// more items than drop-down rows.
int TcxImageComboBoxListBox::GetMaxItemWidth() {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  if (!properties) return 0;
  TCustomImageList* images = ItemImages();
  int widest = 0;
  // The canvas may still hold another font from earlier drawing, and the texts must be measured in
  // the one the rows are painted with.
  Canvas()->Font()->Assign(Font());
  for (int i = 0; i < properties->Items()->Count(); ++i)
    widest = std::max(widest, Canvas()->TextWidth(properties->Items()->Items(i)->Description()));
  int width = (images ? images->Width() + 8 : 4) + widest;
  if (properties->DropDownRows() < properties->Items()->Count()) width += GetSystemMetrics(SM_CXVSCROLL);
  return width;
}

// The column set aside for the image, 4 pixels wider than the image. In a row from 0 to 200 with
// 16 pixel images it is 0 to 20 on the left or 180 to 200 on the right. Without images it is an
// empty strip at the row's left edge.
TRect TcxImageComboBoxListBox::ImageAreaRect(const TRect& ARow) const {
  TCustomImageList* images = ItemImages();
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  if (!images || !properties) return TRect(ARow.Left, ARow.Top, ARow.Left, ARow.Bottom);
  TRect column = ARow;
  if (properties->ImageAlign() == TcxImageAlign::iaLeft)
    column.Right = column.Left + images->Width() + 4;
  else
    column.Left = column.Right - images->Width() - 4;
  return column;
}

// Gives the rows of an existing list window their current heights without refilling it. Before the
// window exists there is nothing to correct.
void TcxImageComboBoxListBox::RemeasureRows() {
  if (!HandleAllocated()) return;
  // GetItemHeight can run the application's measure handler, so the loop checks after each row
  // that the list still exists before it uses the window again.
  TObjectWatch alive(this);
  const int count = Items()->Count();
  for (int i = 0; i < count; ++i) {
    // The measure handler may free the list with its editor (GetItemHeight
    // ends the change then).
    // The system list takes a row height of 1 to 255 pixels from this call.
    const int height = std::clamp(GetItemHeight(i), 1, 255);
    if (!alive) return;
    SendMessageW(WindowHandle(), LB_SETITEMHEIGHT, WPARAM(i), LPARAM(height));
  }
  Invalidate();
}

// Fills an off-screen bitmap of the row's size and copies it over in one step. The brush is taken
// from the list's canvas, so the row keeps the colour already chosen for its state. The bitmap has
// its origin at 0,0, whatever the row's position.
void TcxImageComboBoxListBox::FillItemBackgroundBuffered(const TRect& ARect) {
  TCanvas* canvas = Canvas();
  TObjectPtr<TBitmap> buffer(Make<TBitmap>());
  buffer->SetSize(ARect.Width(), ARect.Height());
  buffer->Canvas()->Brush()->Assign(canvas->Brush());
  buffer->Canvas()->FillRect(TRect(0, 0, ARect.Width(), ARect.Height()));
  BitBlt(canvas->Handle(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), buffer->Canvas()->Handle(), 0, 0,
         SRCCOPY);
}

void TcxImageComboBoxListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  // Custom drawing comes first, and when it handles the row nothing below may paint over it.
  if (DrawItemCustom(Index, Rect, State)) return;
  TCanvas* canvas = Canvas();
  if (dxIsWindows7)
    FillItemBackgroundBuffered(Rect);
  else
    canvas->FillRect(Rect);
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  // Tested after the background is filled, so a row without an item still comes out blank instead
  // of keeping old pixels.
  if (!properties || Index < 0 || Index >= properties->Items()->Count()) return;
  TcxImageComboBoxItem* item = properties->Items()->Items(Index);
  const bool rightToLeft = UseRightToLeftReading();
  TRect textRect = Rect;
  // The 2 pixel margin is on the side where reading starts. An image column on that side replaces
  // it just below.
  if (rightToLeft)
    textRect.Right -= 2;
  else
    textRect.Left += 2;
  if (TCustomImageList* images = ItemImages()) {
    const TRect column = ImageAreaRect(Rect);
    if (properties->ImageAlign() == TcxImageAlign::iaLeft)
      textRect.Left = column.Right;
    else
      textRect.Right = column.Left;
    // An item without a valid image still keeps the column empty, so that the descriptions line
    // up. The image is centred in the row: 32 high in a row from 0 to 34 starts at (0 + 34 - 32) /
    // 2 = 1.
    if (item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
      images->Draw(canvas, column.Left + 1, (Rect.Top + Rect.Bottom - images->Height()) / 2, item->ImageIndex(),
                   Enabled());
  }
  if (textRect.IsEmpty()) return;
  // The multi-line flags must match those in GetItemHeight, which sized the row for them. Vertical
  // centring works only for a single line, so wrapped text starts at the top.
  UINT flags = properties->MultiLineText() ? DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK
                                           : DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
  if (rightToLeft) flags |= DT_RTLREADING | DT_RIGHT;
  // The list shows descriptions even when ShowDescriptions is off; that setting only affects the
  // edit area.
  const String text = item->Description();
  RECT r{textRect.Left, textRect.Top, textRect.Right, textRect.Bottom};
  // Without this the text would paint a box in the background colour over the row just filled.
  SetBkMode(canvas->Handle(), TRANSPARENT);
  ::DrawTextW(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, flags);
}

// ---------------------------------------------------------------------------
// TcxImageComboBoxLookupData
// ---------------------------------------------------------------------------

namespace {
TcxCustomImageComboBoxProperties* ImageComboLookupProperties(TcxCustomTextEditLookupData* AData) {
  return dynamic_cast<TcxCustomImageComboBoxProperties*>(AData->OwnerActiveProperties());
}
}  // namespace

void TcxImageComboBoxLookupData::GetLookupItemText(int AIndex, String& AText) {
  TcxCustomImageComboBoxProperties* properties = ImageComboLookupProperties(this);
  if (properties && AIndex >= 0 && AIndex < properties->Items()->Count())
    AText = properties->Items()->Items(AIndex)->Description();
  else
    AText.clear();
}

int TcxImageComboBoxLookupData::CountLookupItems() {
  TcxCustomImageComboBoxProperties* properties = ImageComboLookupProperties(this);
  return properties ? properties->Items()->Count() : 0;
}

// The rows were measured when the list was filled: a list shown while the
// images or descriptions change would draw new images over rows of the old
// height.
void TcxImageComboBoxLookupData::PropertiesChanged() {
  inherited::PropertiesChanged();
  auto* list = dynamic_cast<TcxImageComboBoxListBox*>(List());
  if (list && list->HandleAllocated() && ::IsWindowVisible(list->WindowHandle())) list->RemeasureRows();
}

TClassOf<TcxCustomEditListBox, TComponent*> TcxImageComboBoxLookupData::GetListBoxClass() const {
  return TClassOf<TcxCustomEditListBox, TComponent*>::Of<TcxImageComboBoxListBox>();
}

// Moves the current key to the item that holds the edit value, or to -1 when none does. The search
// goes by value and not by the text, since several items may share a description.
void TcxImageComboBoxLookupData::TextChanged() {
  if (IsEditModeSwitching()) return;
  TcxCustomTextEdit* edit = OwnerEdit();
  TcxCustomImageComboBoxProperties* properties = ImageComboLookupProperties(this);
  if (!edit || !properties) return;
  TcxImageComboBoxItem* item = properties->FindItemByValue(edit->EditValue());
  // The internal setter is given a position in the items, the same key that LookupKeyToEditValue
  // later turns back into a value.
  InternalSetCurrentKey(item ? item->Index() : -1);
}

// ---------------------------------------------------------------------------
// View info and view data
// ---------------------------------------------------------------------------

void TcxImageComboBoxViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  // ImageRect is in the same coordinates as the rectangles the base class moves. Left out, the
  // image would stay behind when the view is shifted.
  ImageRect = cxShiftRect(ImageRect, DX, DY);
}

void TcxImageComboBoxViewInfo::PaintContent(TcxCanvas* ACanvas) {
  const RECT bounds{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom};
  // Skips all the work when the bounds lie outside the part being repainted.
  if (!RectVisible(ACanvas->Handle(), &bounds)) return;
  // The base class paints first, so the image ends up on top of the background and not under it.
  inherited::PaintContent(ACanvas);
  TCustomImageList* images = Images();
  if (!images || ImageIndex < 0 || ImageIndex >= images->Count()) return;
  RECT clip;
  const RECT image{ImageRect.Left, ImageRect.Top, ImageRect.Right, ImageRect.Bottom};
  const RECT border{BorderRect.Left, BorderRect.Top, BorderRect.Right, BorderRect.Bottom};
  // The image is drawn at its natural size from ImageRect's corner, so it can be larger than the
  // space the layout gave it. A 16 pixel image in a rectangle 12 high loses its lowest 4 rows here
  // instead of covering the border or what lies beyond.
  if (!IntersectRect(&clip, &image, &border)) return;
  ACanvas->SaveState();
  // The clip must be undone on every way out, or it would also cut whatever is painted next on
  // this canvas.
  TFinally restore{[&] { ACanvas->RestoreState(); }};
  ACanvas->IntersectClipRect(TRect(clip.left, clip.top, clip.right, clip.bottom));
  // A transparent or themed background is already painted and has to show through the image.
  // Otherwise the image is drawn together with its background colour.
  if (Transparent || (dxIsWindowsVistaOrLater && NativeStyle))
    images->Draw(ACanvas->Canvas(), ImageRect.Left, ImageRect.Top, ImageIndex, Enabled);
  else
    cxDrawImageListItemOpaque(ACanvas, images, ImageIndex, BackgroundColor(), ImageRect, Enabled);
}

// Splits the client rectangle into image and text. Standalone, with a client of 100 by 20, a 16 by
// 16 image on the left and descriptions shown, the image goes to 2..18 both ways. The client then
// starts at 20, ClientImageWidth is 20, and the text takes 22..98 by 1..19. In place the client
// stays whole and only the text rectangle gives way.
TcxImageComboBoxLayout cxCalculateImageComboBoxLayout(const TRect& AClientRect, const TRect& ATextRect, bool AIsInplace,
                                                      TSize AImageSize, bool AHasImages, bool AShowDescriptions,
                                                      TcxImageAlign AImageAlign) {
  TcxImageComboBoxLayout result;
  result.ClientRect = AClientRect;
  TRect r = AIsInplace ? ATextRect : AClientRect;
  if (AHasImages) {
    TRect image = AClientRect;
    image.Left += 2;
    image.Right -= 2;
    const int gap = AIsInplace ? 4 : 2;
    const int imageWidth = AImageSize.cx;
    // No room for more than the image: the text gets no width and the image rectangle keeps what
    // there is, to be clipped when painted.
    if (image.Width() <= imageWidth) {
      r.Left = r.Right;
    } else if (!AShowDescriptions) {
      // Without descriptions the image is centred: in a client 100 wide, 16 pixels go to 42..58.
      // The remaining rectangle is not narrowed, so ClientImageWidth comes out as 0 for a
      // standalone editor.
      image.Left += (image.Width() - imageWidth) / 2;
      image.Right = image.Left + imageWidth;
    } else if (AImageAlign == TcxImageAlign::iaRight) {
      image.Left = image.Right - imageWidth;
      r.Right = image.Left - gap;
    } else {
      image.Right = image.Left + imageWidth;
      r.Left = image.Right + gap;
    }
    // A taller image keeps the full client height as its rectangle, and painting cuts off the
    // rest.
    if (image.Height() > AImageSize.cy) {
      image.Top += (image.Height() - AImageSize.cy) / 2;
      image.Bottom = image.Top + AImageSize.cy;
    }
    result.ImageRect = image;
  }
  if (!AIsInplace) {
    result.ClientRect = r;
    // The width the image took from the client. MeasureConstantPart subtracts it so that the room
    // is not counted twice.
    result.ClientImageWidth = AClientRect.Width() - r.Width();
    r.Left += 2;
    r.Right -= 2;
    r.Top += 1;
    r.Bottom -= 1;
  }
  result.TextRect = r;
  return result;
}

void TcxImageComboBoxViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                         TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  // The base class must run first: the layout below starts from the ClientRect and TextRect it
  // works out.
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  if (Abandoned()) return;
  auto* viewInfo = dynamic_cast<TcxImageComboBoxViewInfo*>(AViewInfo);
  if (!viewInfo) return;
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  viewInfo->ImageAlign = properties->ImageAlign();
  viewInfo->SetImages(properties->Images());
  viewInfo->ShowDescriptions = properties->ShowDescriptions();
  TCustomImageList* images = viewInfo->Images();
  const TcxImageComboBoxLayout layout = cxCalculateImageComboBoxLayout(
      viewInfo->ClientRect, viewInfo->TextRect, IsInplace,
      images ? TSize(images->Width(), images->Height()) : TSize(), images != nullptr, viewInfo->ShowDescriptions,
      viewInfo->ImageAlign);
  viewInfo->ImageRect = layout.ImageRect;
  viewInfo->ClientImageWidth = layout.ClientImageWidth;
  // Only a standalone editor gives up part of its client rectangle to the image; in place the
  // client stays as the base class set it.
  if (!IsInplace) {
    viewInfo->ClientRect = layout.ClientRect;
    viewInfo->DrawSelectionBar = false;
  }
  viewInfo->TextRect = layout.TextRect;
  // With descriptions hidden the layout centres the image and leaves no place for text, so
  // whatever text the earlier steps left is dropped.
  if (!viewInfo->ShowDescriptions) viewInfo->Text.clear();
}

// The value's item supplies the image index and the text, and OnGetDisplayText may then change the
// text.
void TcxImageComboBoxViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                    TcxCustomEditViewInfo* AViewInfo) {
  auto* viewInfo = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  if (!viewInfo) return;
  PrepareSelection(viewInfo);
  String text;
  int imageIndex = -1;
  ImageProperties()->GetImageComboBoxDisplayValue(AEditValue, text, imageIndex);
  // Stored before the handler runs. The text waits in a local variable and is written only if the
  // call reports that it is fine to go on, since the view info may not be usable after it.
  if (auto* imageViewInfo = dynamic_cast<TcxImageComboBoxViewInfo*>(viewInfo)) imageViewInfo->ImageIndex = imageIndex;
  if (OnGetDisplayText && !CallLayoutHook(AViewInfo, [&] { OnGetDisplayText(this, text); })) return;
  viewInfo->Text = text;
}

// With an editor present the text passed in is not used: the item comes from the lookup's current
// key, so the painted image and text follow the selection.
void TcxImageComboBoxViewData::DisplayValueToDrawValue(const Variant& ADisplayValue,
                                                       TcxCustomTextEditViewInfo* AViewInfo) {
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  if (!edit) {
    inherited::DisplayValueToDrawValue(ADisplayValue, AViewInfo);
    return;
  }
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  TcxImageComboBoxItem* item = nullptr;
  const int key = edit->LookupData() ? VarAsType(edit->LookupData()->GetCurrentKey(), varInteger).AsInteger() : -1;
  // A valid key picks its item, and -1 means no selection, so the edit value is searched instead.
  // A key past the end, such as 5 among 3 items after the list shrank, gives no item and so the
  // default description and image.
  if (key >= 0 && key < properties->Items()->Count())
    item = properties->Items()->Items(key);
  else if (key == -1)
    item = properties->FindItemByValue(edit->EditValue());
  String text;
  int imageIndex = -1;
  properties->GetItemDescriptionAndImage(item, text, false, imageIndex);
  if (auto* imageViewInfo = dynamic_cast<TcxImageComboBoxViewInfo*>(AViewInfo)) imageViewInfo->ImageIndex = imageIndex;
  AViewInfo->Text = text;
}

// Unlike GetDisplayText, this gives empty text when descriptions are hidden.
void TcxImageComboBoxViewData::GetValueText(const Variant& AEditValue, String& AText) {
  int imageIndex = -1;
  ImageProperties()->GetImageComboBoxDisplayValue(AEditValue, AText, imageIndex);
}

void TcxImageComboBoxViewData::MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                   TcxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize,
                                                   const TcxEditSizeProperties& AEditSizeProperties) {
  inherited::MeasureConstantPart(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize, AEditSizeProperties);
  if (TCustomImageList* images = ImageProperties()->Images()) {
    // The content must be at least as high as an image, even when the text is lower.
    AMinContentSize.cy = std::max(static_cast<int>(AMinContentSize.cy), images->Height());
    // A standalone editor's client rectangle already stands beside the image,
    // so the client extents counted above hold part of this room: counting it
    // twice would leave an empty band of the image's width after the text.
    const auto* viewInfo = dynamic_cast<TcxImageComboBoxViewInfo*>(AViewInfo);
    // With 16 pixel images and a client that already stands 20 pixels aside this adds 16 + 5 - 20
    // = 1, the same single pixel as without images. Where no client room was taken it adds the
    // full 21.
    ASize.cx += images->Width() + 5 - (viewInfo ? viewInfo->ClientImageWidth : 0);
  } else {
    ASize.cx += 1;
  }
}

bool TcxImageComboBoxViewData::UsesThemedComboText() { return dxIsWindowsVistaOrLater; }

// ---------------------------------------------------------------------------
// TcxCustomImageComboBox
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomImageComboBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomImageComboBoxProperties>();
}

// Has to agree with the settings' GetViewInfoClass: the view data stores the image's place only in
// a view info of this class.
TcxContainerViewInfoClass TcxCustomImageComboBox::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxImageComboBoxViewInfo>();
}

TcxCustomEditPropertiesClass TcxImageComboBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>();
}

// The reverse of the lookup's TextChanged: a position in the items becomes that item's value. A
// Null or empty key is turned into -1 first, so it does not reach the integer conversion, and ends
// as a Null value.
void TcxCustomImageComboBox::LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) {
  const int key = VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : VarAsType(AKey, varInteger).AsInteger();
  TcxImageComboBoxItems* items = ActiveProperties()->Items();
  // A key outside the items (a list changed under the editor) is no value.
  AEditValue = key >= 0 && key < items->Count() ? items->Items(key)->Value() : Null();
}

// The display value is ignored, because a description need not be unique. The lookup's current key
// decides, and without lookup data the result is Null.
void TcxCustomImageComboBox::PrepareEditValue(const Variant&, Variant& AEditValue, bool) {
  LookupKeyToEditValue(LookupData() ? LookupData()->GetCurrentKey() : Variant(-1), AEditValue);
}

Variant TcxCustomImageComboBox::GetValueFromEditingText() {
  Variant value;
  PrepareEditValue(Null(), value, true);
  return value;
}

bool TcxCustomImageComboBox::IsCharAcceptable(Char AChar) { return cxIsNotControlChar(AChar); }

// The click for an item the value moved to runs the application's handler,
// which may free the editor: nothing of it is touched after that.
void TcxCustomImageComboBox::UpdateTextFromEditValue() {
  TAliveScope alive{this};
  // The modified state is saved before the key moves and put back when the block ends. The guards
  // check that the editor is alive, as they also run on the way out after a handler has freed it.
  PushModifiedState();
  {
    TFinally pop{[&] {
      if (alive.Alive()) PopModifiedState();
    }};
    const Variant before = LookupData() ? LookupData()->GetCurrentKey() : Variant(-1);
    if (LookupData()) {
      // Moving the key could itself raise a click. Clicks are held back here, and the code below
      // raises one only if the key really changed.
      LockClick(true);
      TFinally unlock{[&] {
        if (alive.Alive()) LockClick(false);
      }};
      LookupData()->TextChanged();
    }
    // Going from item 1 to item 2 clicks once; going from one unknown value to another stays at -1
    // and does not click. A false result from the handler call ends the method before the editor
    // is used again.
    if (alive.Alive() && LookupData() && !cxVariantsMatchStrict(before, LookupData()->GetCurrentKey()) &&
        !CallUserCode({this}, [&] { MarkModifiedAndClick(); }))
      return;
  }
  if (!alive.Alive()) return;
  ResetFindSelection();
  RecalculateDisplayText();
}

void TcxCustomImageComboBox::RecalculateDisplayText() {
  // The base class's recalculation may end with the editor gone, so the link is checked before the
  // view info is read.
  TcxObjectLinkScope link(this);
  inherited::RecalculateDisplayText();
  if (!link.Alive()) return;
  // Copies the text worked out for painting into the inner edit, so that both show the same,
  // including empty text when descriptions are hidden.
  if (auto* viewInfo = dynamic_cast<TcxCustomTextEditViewInfo*>(EditViewInfo()))
    SetInnerEditValue(Variant(viewInfo->Text));
}

// Multi-line rows ask for no width, since they wrap to the popup owner's width, and the list is
// rebuilt to measure them afresh. Single-line rows widen the popup until the longest description
// fits.
void TcxCustomImageComboBox::GetPopupContentSize(TSize& ASize) {
  inherited::GetPopupContentSize(ASize);
  auto* list = LookupData() ? dynamic_cast<TcxImageComboBoxListBox*>(LookupData()->List()) : nullptr;
  if (!list) return;
  if (ActiveProperties()->MultiLineText()) {
    ASize.cx = 0;
    list->ApplyListStyle();
  } else {
    ASize.cx = std::max(static_cast<int>(ASize.cx), list->GetMaxItemWidth());
  }
}

// ---------------------------------------------------------------------------
// Filter helper, classes and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterImageComboBoxHelper::Instance() {
  // One shared object for the whole program. Registering and unregistering must pass the same
  // pointer, which a new instance per call would break.
  static const TcxFilterImageComboBoxHelper instance;
  return &instance;
}

TcxCustomEditPropertiesClass TcxFilterImageComboBoxHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>();
}

// Values are picked from the items, so only equality and blank tests are offered, plus the list
// operators in the extended set. Ordering and pattern operators are left out.
TcxFilterControlOperators TcxFilterImageComboBoxHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                                    TcxValueTypeClass,
                                                                                    bool AExtendedSet) const {
  TcxFilterControlOperators result{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks};
  if (AExtendedSet) {
    result.Include(fcoInList);
    result.Include(fcoNotInList);
  }
  return result;
}

void TcxFilterImageComboBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                        TcxCustomEditProperties* AEditProperties,
                                                        bool AHasButtons) const {
  // The base step comes first so that the three settings below win over whatever it sets.
  TcxFilterComboBoxHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* p = static_cast<TcxCustomImageComboBoxProperties*>(AProperties);
  p->SetDropDownListStyle(lsFixedList);
  p->SetImmediateDropDown(true);
  // A column that shows images only still gets descriptions in the filter's editor, where they are
  // needed to tell the values apart.
  p->SetShowDescriptions(true);
}

BEGIN_CLASS(TcxImageComboBoxItem, TCollectionItem, (ConstructWith<TcxImageComboBoxItem, TCollection>))
  b.Prop(L"Description", &TcxImageComboBoxItem::Description, &TcxImageComboBoxItem::SetDescription);
  DefaultValue(b.Prop(L"ImageIndex", &TcxImageComboBoxItem::ImageIndex, &TcxImageComboBoxItem::SetImageIndex), -1);
  DefaultValue(b.Prop(L"Tag", &TcxImageComboBoxItem::Tag, &TcxImageComboBoxItem::SetTag), 0);
  // A Null value is not saved: a new item starts with Null, so reading it back gives the same
  // result.
  b.Prop(L"Value", &TcxImageComboBoxItem::Value, &TcxImageComboBoxItem::SetValue).Stored = [](TObject* o) {
    return !VarIsNull(static_cast<TcxImageComboBoxItem*>(o)->Value());
  };
END_CLASS

BEGIN_CLASS(TcxImageComboBoxItems, TOwnedCollection, nullptr)
END_CLASS

BEGIN_CLASS(TcxCustomImageComboBoxProperties, TcxCustomComboBoxProperties,
            (ConstructWith<TcxCustomImageComboBoxProperties, TPersistent>))
  b.DeclareProp(L"DefaultDescription", &TcxCustomImageComboBoxProperties::DefaultDescription,
                &TcxCustomImageComboBoxProperties::SetDefaultDescription);
  // Properties are declared in this class and published by name in TcxImageComboBoxProperties
  // below, so a new one needs an entry in both places. A default given here should equal the value
  // a new object starts with.
  DefaultValue(b.DeclareProp(L"DefaultImageIndex", &TcxCustomImageComboBoxProperties::DefaultImageIndex,
                             &TcxCustomImageComboBoxProperties::SetDefaultImageIndex),
               -1);
  DefaultValue(b.DeclareProp(L"ImageAlign", &TcxCustomImageComboBoxProperties::ImageAlign,
                             &TcxCustomImageComboBoxProperties::SetImageAlign),
               static_cast<int>(TcxImageAlign::iaLeft));
  b.DeclareProp(L"Images", &TcxCustomImageComboBoxProperties::Images, &TcxCustomImageComboBoxProperties::SetImages);
  b.DeclareProp(L"Items", &TcxCustomImageComboBoxProperties::Items, &TcxCustomImageComboBoxProperties::SetItems);
  b.DeclareProp(L"LargeImages", &TcxCustomImageComboBoxProperties::LargeImages,
                &TcxCustomImageComboBoxProperties::SetLargeImages);
  DefaultValue(b.DeclareProp(L"MultiLineText", &TcxCustomImageComboBoxProperties::MultiLineText,
                             &TcxCustomImageComboBoxProperties::SetMultiLineText),
               false);
  DefaultValue(b.DeclareProp(L"ShowDescriptions", &TcxCustomImageComboBoxProperties::ShowDescriptions,
                             &TcxCustomImageComboBoxProperties::SetShowDescriptions),
               true);
END_CLASS

BEGIN_CLASS(TcxImageComboBoxProperties, TcxCustomImageComboBoxProperties,
            (ConstructWith<TcxImageComboBoxProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"ButtonGlyph", L"ClearKey", L"DefaultDescription",
             L"DefaultImageIndex", L"DropDownRows", L"ImageAlign", L"Images", L"ImeMode", L"ImeName",
             L"ImmediateDropDown", L"ImmediatePost", L"ImmediateUpdateText", L"Items", L"LargeImages",
             L"MultiLineText", L"PopupAlignment", L"PostPopupValueOnTab", L"ReadOnly", L"Revertable",
             L"ShowDescriptions", L"ValidateOnEnter", L"OnButtonClick", L"OnChange", L"OnCloseQuery", L"OnCloseUp",
             L"OnEditValueChanged", L"OnInitPopup", L"OnPopup", L"OnValidate"});
END_CLASS

BEGIN_CLASS(TcxImageComboBoxListBox, TcxComboBoxListBox, (ConstructWith<TcxImageComboBoxListBox, TComponent>))
END_CLASS
BEGIN_CLASS(TcxImageComboBoxLookupData, TcxComboBoxLookupData,
            (ConstructWith<TcxImageComboBoxLookupData, TPersistent>))
END_CLASS
IMPLEMENT_CLASS(TcxImageComboBoxViewInfo, TcxCustomTextEditViewInfo, ConstructPlain<TcxImageComboBoxViewInfo>)
BEGIN_CLASS(TcxImageComboBoxViewData, TcxCustomDropDownEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS

BEGIN_CLASS(TcxCustomImageComboBox, TcxCustomComboBox, (ConstructWith<TcxCustomImageComboBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  // As with the settings, Properties and ItemIndex are only declared here, and TcxImageComboBox
  // puts them in its published list.
  b.DeclareProp(L"Properties", &TcxCustomImageComboBox::Properties, &TcxCustomImageComboBox::SetProperties);
  DefaultValue(b.DeclareProp(L"ItemIndex", &TcxCustomImageComboBox::ItemIndex, &TcxCustomImageComboBox::SetItemIndex),
               -1);
END_CLASS

BEGIN_CLASS(TcxImageComboBox, TcxCustomImageComboBox, (ConstructWith<TcxImageComboBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  PublishControl(b, {L"Anchors", L"AutoSize", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"EditValue",
                     L"Enabled", L"ImeMode", L"ImeName", L"ItemIndex", L"ParentColor", L"ParentFont", L"ParentShowHint",
                     L"PopupMenu", L"Properties", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused",
                     L"StyleHot", L"TabOrder", L"TabStop", L"Visible", L"OnClick", L"OnContextPopup", L"OnEditing",
                     L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
                     L"OnMouseMove", L"OnMouseUp"});
END_CLASS

namespace {
// The count lives in a function, so it is ready on the first call whatever the order of static
// initialization.
int& ImageComboBoxInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxImageComboBoxInitialize() {
  // Only the first call registers; later ones just raise the count. After two calls the first
  // Finalize brings it down to 1 and does nothing more, and the second reaches 0 and unregisters.
  if (ImageComboBoxInitCount()++ > 0) return;
  RegisterClass(TcxImageComboBox::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxImageComboBoxProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryImageComboBoxItem));
  cxFilterEditsControllerInstance()->Register(TcxImageComboBoxProperties::StaticClass(),
                                              TcxFilterImageComboBoxHelper::Instance());
}

void cxImageComboBoxFinalize() {
  // A call without a matching Initialize is ignored, which keeps the count from going below zero.
  if (ImageComboBoxInitCount() == 0 || --ImageComboBoxInitCount() > 0) return;
  UnRegisterClass(TcxImageComboBox::StaticClass());
  // At shutdown the controller and the registry may already be gone, so each is asked for only if
  // it still exists.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxImageComboBoxProperties::StaticClass(),
                                                  TcxFilterImageComboBoxHelper::Instance());
  if (cxEditPropertiesRegistryExists())
    cxEditPropertiesRegistry()->Unregister(TcxImageComboBoxProperties::StaticClass());
}
