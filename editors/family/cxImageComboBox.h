// The image combo box: a fixed-list combo box whose items pair a value with
// a description and an image. The editor's value is an item's Value; it
// shows that item's image and description and drops down an owner-drawn
// list of all items.
#pragma once

#include "editors/core/cxDropDownEditComboBox.h"

class TChangeLink;
class TCustomImageList;
class TcxCustomImageComboBoxProperties;

// Scoped: the toolbar items' alignment has values of the same names.
enum class TcxImageAlign : int { iaLeft, iaRight };
DECLARE_ENUM_INFO(TcxImageAlign, L"iaLeft, iaRight")

class TcxImageComboBoxItem : public TCollectionItem {
  DECLARE_CLASS(TcxImageComboBoxItem, TCollectionItem)
  explicit TcxImageComboBoxItem(TCollection* Collection);
  void Assign(TPersistent* Source) override;

  const String& Description() const { return FDescription; }
  void SetDescription(const String& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& Value);

 private:
  String FDescription;
  int FImageIndex = -1;
  int FTag = 0;
  Variant FValue;
};

class TcxImageComboBoxItems : public TOwnedCollection {
  DECLARE_CLASS(TcxImageComboBoxItems, TOwnedCollection)
  explicit TcxImageComboBoxItems(TPersistent* AOwner);
  TcxImageComboBoxItem* Add() { return static_cast<TcxImageComboBoxItem*>(TCollection::Add()); }
  TcxImageComboBoxItem* Items(int AIndex) const { return static_cast<TcxImageComboBoxItem*>(TCollection::Items(AIndex)); }

 protected:
  void Update(TCollectionItem* Item) override;
};

class TcxCustomImageComboBoxProperties : public TcxCustomComboBoxProperties {
  DECLARE_CLASS(TcxCustomImageComboBoxProperties, TcxCustomComboBoxProperties)
  explicit TcxCustomImageComboBoxProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  ~TcxCustomImageComboBoxProperties() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced
  // AText: the description (or DefaultDescription without an item) when
  // forced or ShowDescriptions, else empty; AImageIndex: the item's image or
  // DefaultImageIndex.
  virtual void GetItemDescriptionAndImage(TcxImageComboBoxItem* AItem, String& AText, bool AForceDescription,
                                          int& AImageIndex);

  // ---- overrides
  void HandleFreeNotification(TComponent* AComponent) override;
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override { return TcxEditDisplayFormatOptions(); }
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  bool TracksEditValueChanges() override { return false; }
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
  String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) override;
  TcxEditSupportedOperations GetSupportedOperations() override;
  bool IsEditValueValid(Variant&, bool) override { return true; }
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  TcxDataEditValueSource GetEditValueSource(bool) override { return evsValue; }
  bool IsTextInLookupItems(const String& AText) override;
  TcxTextEditLookupDataClass GetLookupDataClass() const override;

  TcxImageComboBoxItem* FindItemByValue(const Variant& AValue) const;
  void GetImageComboBoxDisplayValue(const Variant& AEditValue, String& AText, int& AImageIndex);

  const String& DefaultDescription() const { return FDefaultDescription; }
  void SetDefaultDescription(const String& Value);
  int DefaultImageIndex() const { return FDefaultImageIndex; }
  void SetDefaultImageIndex(int Value);
  TcxImageAlign ImageAlign() const { return FImageAlign; }
  void SetImageAlign(TcxImageAlign Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TcxImageComboBoxItems* Items() const { return FItems; }
  void SetItems(TcxImageComboBoxItems* Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  bool MultiLineText() const { return FMultiLineText; }
  void SetMultiLineText(bool Value);
  bool ShowDescriptions() const { return FShowDescriptions; }
  void SetShowDescriptions(bool Value);

 private:
  void ImageListChanged(TObject*) { Changed(); }

  String FDefaultDescription;
  int FDefaultImageIndex = -1;
  TcxImageAlign FImageAlign = TcxImageAlign::iaLeft;
  TCustomImageList* FImages = nullptr;
  TChangeLink* FImagesChangeLink = nullptr;
  TcxImageComboBoxItems* FItems = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  TChangeLink* FLargeImagesChangeLink = nullptr;
  bool FMultiLineText = false;
  bool FShowDescriptions = true;
};

class TcxImageComboBoxProperties : public TcxCustomImageComboBoxProperties {
  DECLARE_CLASS(TcxImageComboBoxProperties, TcxCustomImageComboBoxProperties)
  using TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties;
};

// The drop-down list: rows with the item's image at the ImageAlign side and
// its description, one line or wrapped.
class TcxImageComboBoxListBox : public TcxComboBoxListBox {
  DECLARE_CLASS(TcxImageComboBoxListBox, TcxComboBoxListBox)
  explicit TcxImageComboBoxListBox(TComponent* AOwner);
  void ApplyListStyle() override;
  int GetHeight(int ARowCount, int AMaxHeight) override;
  int GetItemWidth(int AIndex) override;
  int GetItemHeight(int AIndex = -1) override;

  // ---- introduced
  virtual int GetMaxItemWidth();

  TCustomImageList* ItemImages() const;
  // The image column of a row: image width + 4 at the ImageAlign side.
  TRect ImageAreaRect(const TRect& ARow) const;
  // Each row takes the height its item asks for now (the images or the
  // descriptions changed while the list is shown).
  void RemeasureRows();

 protected:
  // Fills the row off screen and copies it in one piece: no flicker of the row.
  void FillItemBackgroundBuffered(const TRect& ARect);
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;

 private:
  TcxCustomImageComboBoxProperties* ImageProperties() const;
  int FClientWidth = 0;
  bool FHasScrollbar = false;
};

class TcxImageComboBoxLookupData : public TcxComboBoxLookupData {
  DECLARE_CLASS(TcxImageComboBoxLookupData, TcxComboBoxLookupData)
  using TcxComboBoxLookupData::TcxComboBoxLookupData;
  void GetLookupItemText(int AIndex, String& AText) override;
  int CountLookupItems() override;
  TClassOf<TcxCustomEditListBox, TComponent*> GetListBoxClass() const override;
  void TextChanged() override;
  void PropertiesChanged() override;
};

class TcxImageComboBoxViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxImageComboBoxViewInfo, TcxCustomTextEditViewInfo)
  TcxImageComboBoxViewInfo() = default;
  void Offset(int DX, int DY) override;

  TRect ImageRect;
  // How much narrower the image made the client rectangle (standalone, where
  // the text moves beside the image): the measured constant part holds it.
  int ClientImageWidth = 0;
  bool ShowDescriptions = true;
  TcxImageAlign ImageAlign = TcxImageAlign::iaLeft;
  int ImageIndex = -1;
  // The editor's images; none once the list is destroyed. The settings tell
  // of that at once, but while they are being changed the telling waits, and
  // the editor may be painted in between.
  TCustomImageList* Images() const { return static_cast<TCustomImageList*>(FImages.Get()); }
  void SetImages(TCustomImageList* AValue) { FImages.Reset(AValue); }

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;

 private:
  TObjectWatch FImages;
};

// The editor's layout from its inputs alone: where the image and the text go.
struct TcxImageComboBoxLayout {
  TRect ClientRect;
  TRect ImageRect;
  TRect TextRect;
  // The width the image took from the client rectangle given.
  int ClientImageWidth = 0;
};
TcxImageComboBoxLayout cxCalculateImageComboBoxLayout(const TRect& AClientRect, const TRect& ATextRect, bool AIsInplace,
                                                      TSize AImageSize, bool AHasImages, bool AShowDescriptions,
                                                      TcxImageAlign AImageAlign);

class TcxImageComboBoxViewData : public TcxCustomDropDownEditViewData {
  DECLARE_CLASS(TcxImageComboBoxViewData, TcxCustomDropDownEditViewData)
  using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
  void GetValueText(const Variant& AEditValue, String& AText) override;
  void MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                           TSize& AMinContentSize, const TcxEditSizeProperties& AEditSizeProperties) override;
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  bool UsesThemedComboText() override;
  void DisplayValueToDrawValue(const Variant& ADisplayValue, TcxCustomTextEditViewInfo* AViewInfo) override;

 private:
  TcxCustomImageComboBoxProperties* ImageProperties() const {
    return static_cast<TcxCustomImageComboBoxProperties*>(Properties);
  }
};

class TcxCustomImageComboBox : public TcxCustomComboBox {
  DECLARE_CLASS(TcxCustomImageComboBox, TcxCustomComboBox)
  using TcxCustomComboBox::TcxCustomComboBox;

  TcxCustomImageComboBoxProperties* Properties() const {
    return static_cast<TcxCustomImageComboBoxProperties*>(TcxCustomComboBox::Properties());
  }
  TcxCustomImageComboBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomImageComboBoxProperties*>(TcxCustomComboBox::ActiveProperties());
  }
  void SetProperties(TcxCustomImageComboBoxProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  void UpdateTextFromEditValue() override;
  void RecalculateDisplayText() override;
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  TObject* ItemObject() override { return nullptr; }
  void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) override;
  void GetPopupContentSize(TSize& ASize) override;

 protected:
  Variant GetValueFromEditingText() override;
  bool IsCharAcceptable(Char AChar) override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
};

class TcxImageComboBox : public TcxCustomImageComboBox {
  DECLARE_CLASS(TcxImageComboBox, TcxCustomImageComboBox)
  using TcxCustomImageComboBox::TcxCustomImageComboBox;
  TcxImageComboBoxProperties* Properties() const {
    return static_cast<TcxImageComboBoxProperties*>(TcxCustomImageComboBox::Properties());
  }
  TcxImageComboBoxProperties* ActiveProperties() {
    return static_cast<TcxImageComboBoxProperties*>(TcxCustomImageComboBox::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

class TcxFilterImageComboBoxHelper : public TcxFilterComboBoxHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties, TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};

void cxImageComboBoxInitialize();
void cxImageComboBoxFinalize();
