// The BLOB editor: a large stored value (memo text, picture, OLE object or raw
// bytes) shown in a small editor as an icon or a short text, and edited in a
// drop-down that holds a memo or a picture editor with OK and Cancel buttons.
// The kind can be left to the data (bekAuto): it is fixed the first time a
// value is drawn, compared or sourced while data is available.
#pragma once

#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxMemo.h"

class TcxButton;
class TcxCustomBlobEdit;
class TcxCustomBlobEditProperties;

DECLARE_ENUM(TcxBlobEditKind, bekAuto, bekMemo, bekPict, bekOle, bekBlob)
// Scoped: the button control's paint style already uses "bpsDefault".
enum class TcxBlobPaintStyle : int { bpsDefault, bpsIcon, bpsText };
DECLARE_ENUM_INFO(TcxBlobPaintStyle, L"bpsDefault, bpsIcon, bpsText")

// Null or Empty.
inline bool VarIsSoftNull(const Variant& AValue) { return VarIsNull(AValue) || VarIsEmpty(AValue); }

// The eight icons (BLOB, memo, picture, OLE; each empty, then filled), 18 x 16,
// loaded from the resources at the first call while the module runs; null
// outside it or without the resources.
TImageList* cxBlobImages();
// The image of a kind: 0 BLOB, 2 memo, 4 picture, 6 OLE, one more with a
// value; -1 for bekAuto.
int cxBlobImageIndex(TcxBlobEditKind AKind, bool AHasValue);

// Replaces bekAuto by the kind the data reports (bekBlob without a provider);
// leaves it while the provider has no data.
void cxResolveAutoBlobEditKind(TcxCustomBlobEditProperties* AProperties);
// The short text of a value by the paint style and kind.
String cxBlobEditDisplayText(TcxCustomBlobEditProperties* AProperties, const Variant& AValue, bool AFullText);
// The modal result a key gives inside the popup (0: none); a non-zero result
// clears the key.
int cxBlobPopupKeyToModalResult(Word& Key, TShiftState Shift, bool AReturnCloses, bool AAlwaysSaveData);

// Where the popup's buttons go in the system panel, beside the size grip.
struct TcxBlobPopupButtonsLayout {
  TRect Cancel;
  TRect Ok;            // empty without an OK button
  bool AnchorBottom;   // else anchored at the top; always at the right
};
TcxBlobPopupButtonsLayout cxCalcBlobPopupButtons(const TRect& ASizeGripRect, TcxEditCorner ASizeGripCorner,
                                                  int APopupWidth, int AMinSysPanelHeight, int AButtonWidth,
                                                  int AButtonHeight, bool AHasOkButton);
// The popup's minimum width for ACount buttons of AButtonWidth and height h.
int cxBlobPopupMinWidth(int AButtonHeight, int AButtonWidth, int ACount);

// ---- properties

class TcxCustomBlobEditProperties : public TcxCustomPopupEditProperties {
  DECLARE_CLASS(TcxCustomBlobEditProperties, TcxCustomPopupEditProperties)
  explicit TcxCustomBlobEditProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;

  bool UsesDisplayValue() override { return FBlobEditKind == bekMemo; }
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override { return TcxEditDisplayFormatOptions(); }
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  bool TracksEditValueChanges() override { return false; }
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
  String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) override;
  TcxEditSpecialFeatures GetSpecialFeatures() override;
  TcxEditSupportedOperations GetSupportedOperations() override;
  bool IsEditValueValid(Variant&, bool) override { return true; }
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  bool DropsDownOnTextClick() override { return true; }
  TClassOf<TcxCustomEditPopupWindow, TWinControl*> GetPopupWindowClass() const override;

  // ---- introduced
  // The first class of the picture editors' graphic class list.
  virtual TClass DefaultPictureGraphicClass() const;
  // PictureGraphicClass, or null (TBitmap when pasting); OnGetGraphicClass may change it.
  TClass GetPictureGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard);

  bool AlwaysSaveData() const { return FAlwaysSaveData; }
  void SetAlwaysSaveData(bool Value);
  bool ApplyStyleToButtons() const { return FApplyStyleToButtons; }
  void SetApplyStyleToButtons(bool Value);
  TcxBlobEditKind BlobEditKind() const { return FBlobEditKind; }
  // Also gives the first button the drop-down kind for memo and picture,
  // the ellipsis otherwise.
  void SetBlobEditKind(TcxBlobEditKind Value);
  TcxBlobPaintStyle BlobPaintStyle() const { return FBlobPaintStyle; }
  void SetBlobPaintStyle(TcxBlobPaintStyle Value);
  bool MemoAutoReplace() const { return FMemoAutoReplace; }
  void SetMemoAutoReplace(bool Value);
  TEditCharCase MemoCharCase() const { return FMemoCharCase; }
  void SetMemoCharCase(TEditCharCase Value);
  int MemoMaxLength() const { return FMemoMaxLength; }
  void SetMemoMaxLength(int Value);
  bool MemoOEMConvert() const { return FMemoOEMConvert; }
  void SetMemoOEMConvert(bool Value);
  TScrollStyle MemoScrollBars() const { return FMemoScrollBars; }
  void SetMemoScrollBars(TScrollStyle Value);
  bool MemoWantReturns() const { return FMemoWantReturns; }
  void SetMemoWantReturns(bool Value);
  bool MemoWantTabs() const { return FMemoWantTabs; }
  void SetMemoWantTabs(bool Value);
  bool MemoWordWrap() const { return FMemoWordWrap; }
  void SetMemoWordWrap(bool Value);
  bool PictureAutoSize() const { return FPictureAutoSize; }
  void SetPictureAutoSize(bool Value);
  Word PictureClipboardFormat() const { return FPictureClipboardFormat; }
  void SetPictureClipboardFormat(Word Value) { FPictureClipboardFormat = Value; }
  const String& PictureFilter() const { return FPictureFilter; }
  void SetPictureFilter(const String& Value);
  TClass PictureGraphicClass() const { return FPictureGraphicClass; }
  void SetPictureGraphicClass(TClass Value);
  String PictureGraphicClassName() const;
  // A name in no list leaves the class; an empty name clears it.
  void SetPictureGraphicClassName(const String& Value);
  TcxImageTransparency PictureTransparency() const { return FPictureTransparency; }
  void SetPictureTransparency(TcxImageTransparency Value);
  bool ShowExPopupItems() const { return FShowExPopupItems; }
  void SetShowExPopupItems(bool Value);
  bool ShowPicturePopup() const { return FShowPicturePopup; }
  void SetShowPicturePopup(bool Value);

  TcxImageAssignPictureEvent OnAssignPicture;
  TcxImageGraphicClassEvent OnGetGraphicClass;

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  bool FAlwaysSaveData = true;
  bool FApplyStyleToButtons = true;
  TcxBlobEditKind FBlobEditKind = bekAuto;
  TcxBlobPaintStyle FBlobPaintStyle = TcxBlobPaintStyle::bpsIcon;
  bool FMemoAutoReplace = false;
  bool FMemoWantReturns = true;
  bool FMemoWantTabs = true;
  bool FMemoOEMConvert = false;
  bool FMemoWordWrap = true;
  int FMemoMaxLength = 0;
  TEditCharCase FMemoCharCase = ecNormal;
  TScrollStyle FMemoScrollBars = ssNone;
  bool FPictureAutoSize = true;
  Word FPictureClipboardFormat = 0;
  String FPictureFilter;
  TClass FPictureGraphicClass = nullptr;
  TcxImageTransparency FPictureTransparency = gtDefault;
  bool FShowExPopupItems = true;
  bool FShowPicturePopup = true;
};

class TcxBlobEditProperties : public TcxCustomBlobEditProperties {
  DECLARE_CLASS(TcxBlobEditProperties, TcxCustomBlobEditProperties)
  using TcxCustomBlobEditProperties::TcxCustomBlobEditProperties;
};

// ---- view info and view data

class TcxBlobEditViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxBlobEditViewInfo, TcxCustomTextEditViewInfo)
  TcxBlobEditViewInfo() = default;
  void Offset(int DX, int DY) override;
  // The short text never needs a hint.
  bool NeedShowHint(TcxCanvas*, const TPoint&, TRect&, bool&, String& AText, TRect&) override {
    AText.clear();
    return false;
  }
  using TcxCustomTextEditViewInfo::NeedShowHint;

  TRect IconRect;
  int ImageIndex = -1;

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;
};

class TcxBlobEditViewData : public TcxCustomDropDownEditViewData {
  DECLARE_CLASS(TcxBlobEditViewData, TcxCustomDropDownEditViewData)
  using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
  TcxCustomBlobEditProperties* BlobProperties() const { return static_cast<TcxCustomBlobEditProperties*>(Properties); }

  void GetValueText(const Variant& AEditValue, String& AText) override;
  void MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                           TSize& AMinContentSize, const TcxEditSizeProperties& AEditSizeProperties) override;
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  void PrepareTextDrawing(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) override;
};

// ---- popup window and contents

class TcxBlobEditPopupWindow : public TcxPopupEditPopupWindow {
  DECLARE_CLASS(TcxBlobEditPopupWindow, TcxPopupEditPopupWindow)
  using TcxPopupEditPopupWindow::TcxPopupEditPopupWindow;
  // A character typed into the closed editor: with MemoAutoReplace it
  // replaces the memo's text.
  void ForwardChar(Char AChar) override;
  // The popup runs no modal loop of its own: a button or key that set the
  // modal result closes it here.
  void CloseIfModalResult();
};

class TcxPopupMemo : public TcxMemo {
  DECLARE_CLASS(TcxPopupMemo, TcxMemo)
  using TcxMemo::TcxMemo;
  void AssignEditValueDirect(const Variant& Value) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  TcxCustomBlobEdit* FBlobEdit = nullptr;
};

class TcxPopupImage : public TcxImage {
  DECLARE_CLASS(TcxPopupImage, TcxImage)
  using TcxImage::TcxImage;
  TcxCustomBlobEdit* FBlobEdit = nullptr;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// ---- the editor

class TcxCustomBlobEdit : public TcxCustomPopupEdit {
  DECLARE_CLASS(TcxCustomBlobEdit, TcxCustomPopupEdit)
  explicit TcxCustomBlobEdit(TComponent* AOwner) : TcxCustomBlobEdit(AOwner, false) {}
  TcxCustomBlobEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomPopupEdit(AOwner, AIsInplace) {}
  void BeforeDestruction() override;

  TcxCustomBlobEditProperties* Properties() const {
    return static_cast<TcxCustomBlobEditProperties*>(TcxCustomPopupEdit::Properties());
  }
  TcxCustomBlobEditProperties* ActiveProperties() {
    return static_cast<TcxCustomBlobEditProperties*>(TcxCustomPopupEdit::ActiveProperties());
  }

  Variant EditingValue() override;
  bool IsEditClass() override { return false; }
  void ReadWindowText(String& AText) override;
  bool WriteWindowText(const String& AText) override;
  void SetEditingText(const String& Value) override;
  void UpdateTextFromEditValue() override;
  void UpdateEditValueFromText() override;
  void RecalculateDisplayText() override;
  void InitializePopup() override;
  TWinControl* GetPopupFocusedControl() override;
  void GetPopupContentSize(TSize& ASize) override;
  void SetupPopupWindow() override;
  void PreparePopupWindow() override;

  // ---- introduced
  virtual void PreparePopupContent();
  virtual void DestroyPopupContent();
  virtual void HandleStorageEditing(TObject* Sender, bool& CanEdit);

  // The popup content (a TcxPopupMemo or TcxPopupImage), null before the first opening.
  TcxCustomEdit* Storage() const { return FStorage; }
  TcxButton* OkButton() const { return FOkButton; }
  TcxButton* CancelButton() const { return FCancelButton; }
  // The class of the last picture taken over from the popup.
  TClass GraphicClass() const { return FGraphicClass; }
  // The graphic class the popup image loads and saves with.
  TClass ResolvePictureGraphicClass(bool APastingFromClipboard);

  TcxImageEditGraphicClassEvent OnGetGraphicClass;

 protected:
  void InitializeEdit() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  // The kind's view info (it keeps the icon), not the text editor's.
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  String GetInnerEditText() override;
  void ApplyDisplayValuePreservingState(const Variant& AValue) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void HandlePopupClosed(TObject* Sender) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TcxBlobEditPopupWindow;
  void EnsurePopupStorage(TClass AClass);
  void CreatePopupButtons();
  void SavePopupValue();
  void HandleImageClosePopup(TObject* Sender, TcxEditCloseUpReason AReason);
  void HandleStorageChange(TObject* Sender);
  void HandleButtonClick(TObject* Sender);
  void HandleImageGraphicClass(TObject* Sender, bool APastingFromClipboard, TClass& AGraphicClass);
  void HandleImagePropertiesGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard,
                                         TClass& AGraphicClass);
  bool StorageIsMemo() const;
  TcxPopupMemo* PopupMemo() const;
  TcxPopupImage* PopupImage() const;

  int FButtonWidth = 0;
  TcxButton* FCancelButton = nullptr;
  TClass FGraphicClass = nullptr;
  TcxButton* FOkButton = nullptr;
  TcxCustomEdit* FStorage = nullptr;
};

class TcxBlobEdit : public TcxCustomBlobEdit {
  DECLARE_CLASS(TcxBlobEdit, TcxCustomBlobEdit)
  using TcxCustomBlobEdit::TcxCustomBlobEdit;
  TcxBlobEditProperties* Properties() const {
    return static_cast<TcxBlobEditProperties*>(TcxCustomBlobEdit::Properties());
  }
  TcxBlobEditProperties* ActiveProperties() {
    return static_cast<TcxBlobEditProperties*>(TcxCustomBlobEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

void cxBlobEditInitialize();
void cxBlobEditFinalize();
