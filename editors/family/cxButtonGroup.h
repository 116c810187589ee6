// The button group: a group box whose content is a grid of captioned
// buttons, one per item, laid out column by column; with the column rule,
// the button layout and measuring, the button states used when the group is
// drawn without its button windows, the keyboard movement between buttons
// and the child button controls. Which button is made and how its glyph and
// caption are drawn are the concrete group's.
#pragma once

#include "editors/family/cxCheckBox.h"
#include "editors/family/cxGroupBox.h"

#include <vector>

class TcxCustomButtonGroup;
class TcxCustomButtonGroupProperties;

DECLARE_ENUM(TcxCollectionOperation, copAdd, copDelete, copChanged)

class TcxButtonGroupItem : public TcxCaptionItem {
  DECLARE_CLASS(TcxButtonGroupItem, TcxCaptionItem)
  explicit TcxButtonGroupItem(TCollection* ACollection);
  // The addition is reported here, once the whole item (a radio item's value too) is built.
  void AfterConstruction() override;
  ~TcxButtonGroupItem() override;
  void Assign(TPersistent* Source) override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

 private:
  bool FEnabled = true;
};

class TcxButtonGroupItems : public TcxCaptionItems {
  DECLARE_CLASS(TcxButtonGroupItems, TcxCaptionItems)
  using TcxCaptionItems::TcxCaptionItems;
  TcxButtonGroupItem* Items(int AIndex) { return static_cast<TcxButtonGroupItem*>(TcxCaptionItems::Items(AIndex)); }
  TcxButtonGroupItem* Add() { return static_cast<TcxButtonGroupItem*>(TCollection::Add()); }
  void Update(TCollectionItem* AItem) override;
  // Records an item's addition, deletion or change and tells the properties;
  // false when the changes are locked and nothing was told.
  bool InternalNotify(TcxButtonGroupItem* AItem, int AIndex, TcxCollectionOperation AOperation);
  int ChangedItemIndex() const { return FChangedItemIndex; }
  TcxCollectionOperation ChangedItemOperation() const { return FChangedItemOperation; }
  bool ItemChanged() const { return FItemChanged; }

 protected:
  void Notify(TCollectionItem* AItem, TCollectionNotification AAction) override;

 private:
  TcxCustomButtonGroupProperties* OwnerProperties();

  // The former place of an item on its way out, till the update after its removal.
  int FRemovedItemIndex = -1;
  int FChangedItemIndex = -1;
  TcxCollectionOperation FChangedItemOperation = copChanged;
  bool FItemChanged = false;
};

class TcxCustomButtonGroupProperties : public TcxCustomGroupBoxProperties {
  DECLARE_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties)
  explicit TcxCustomButtonGroupProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  ~TcxCustomButtonGroupProperties() override;
  void Assign(TPersistent* Source) override;
  TcxCustomEditProperties* CreatePreviewProperties() override;
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  TcxEditSpecialFeatures GetSpecialFeatures() override;
  TcxEditSupportedOperations GetSupportedOperations() override;

  virtual TcxButtonGroupItems* CreateItems();
  // Columns capped at the item count, then spread so that no column is empty.
  virtual int GetColumnCount();
  int GetRowCount();

  int Columns() const { return FColumns; }
  // 0 or less becomes 1.
  void SetColumns(int Value);
  TcxButtonGroupItems* Items() const { return FItems; }
  void SetItems(TcxButtonGroupItems* Value) { FItems->Assign(Value); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

  // Tells the owner, unless the changes are locked; used by the items.
  void ItemsChanged() { Changed(); }

 private:
  int FColumns = 1;
  TcxButtonGroupItems* FItems = nullptr;
  bool FWordWrap = false;
};

// What the concrete group tells of one button, in pixels.
struct TcxButtonGroupMetrics {
  int TextGap = 0;
  int WidthAdjust = 0;
  int AutoTextGap = 0;
  int LeftMargin = 0;
  int ButtonOffset = 0;
  int LayoutWidthAdjust = 0;
  int ColumnSpacing = 0;
  int GlyphWidth = 0;
  int GlyphHeight = 0;
};

class TcxButtonGroupViewInfo : public TcxGroupBoxViewInfo {
  DECLARE_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo)
  TcxButtonGroupViewInfo() = default;
  void PaintEditButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) override;

  virtual void DrawButtonCaption(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButtonViewInfo,
                                 const TRect& AGlyphRect) = 0;
  virtual void DrawButtonGlyph(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButtonViewInfo,
                               const TRect& AGlyphRect) = 0;
  virtual TSize GetGlyphSize() { return GlyphSize; }
  virtual bool IsGlyphBackgroundTransparent(TcxGroupBoxButtonViewInfo* AButtonViewInfo) = 0;

  TRect CaptionExtent;
  TSize GlyphSize;
};

class TcxButtonGroupViewData : public TcxGroupBoxViewData {
  DECLARE_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData)
  using TcxGroupBoxViewData::TcxGroupBoxViewData;
  TcxCustomButtonGroupProperties* ButtonGroupProperties() const {
    return static_cast<TcxCustomButtonGroupProperties*>(Properties);
  }
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  // The whole measure is the content's: buttons, rows and the client extent.
  void MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                           TSize& AMinContentSize, const TcxEditSizeProperties& AEditSizeProperties) override;
  TSize GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                           const TcxEditSizeProperties& AEditSizeProperties) override;

  virtual void CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo);
  virtual void InitButtonViewInfos(TcxCustomEditViewInfo* AViewInfo);
  virtual int GetButtonCaptionFlags();
  virtual void GetButtonMetrics(bool AMeasure, TcxCanvas* ACanvas, TcxButtonGroupMetrics& AMetrics) = 0;
  virtual TRect GetCaptionExtent() { return TRect(); }
  virtual void CalcButtonNativeState(TcxCustomEditViewInfo* AViewInfo, TcxGroupBoxButtonViewInfo* AButtonViewInfo) = 0;
  static bool IsButtonNativeStyle(TcxLookAndFeel* ALookAndFeel);

 protected:
  void CalculateButtonsViewInfo(const TRect& ABounds, const TPoint& P, TShiftState AShift,
                                TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;

 private:
  TcxMouseButton FButton = cxmbNone;
};

class TcxCustomButtonGroup : public TcxCustomGroupBox {
  DECLARE_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox)
  explicit TcxCustomButtonGroup(TComponent* AOwner) : TcxCustomButtonGroup(AOwner, false) {}
  TcxCustomButtonGroup(TComponent* AOwner, bool AIsInplace) : TcxCustomGroupBox(AOwner, AIsInplace) {}
  void BeforeDestruction() override;

  TcxCustomButtonGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomButtonGroupProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomButtonGroupProperties* Properties() const {
    return static_cast<TcxCustomButtonGroupProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  TWinControl* Buttons(int AIndex) const { return FButtons[static_cast<size_t>(AIndex)]; }
  bool Focused() override;
  bool IsButtonNativeStyle();
  bool CanUseNonClientArea() override { return false; }
  // Unlike a plain group box, a group may fit itself to its buttons.
  bool AutoSizeEnabled() override { return TcxCustomEdit::AutoSizeEnabled(); }
  bool IsOwnButtonWindow(HWND AWnd) override;
  void GetTabOrderList(TList* AList) override;
  // In place: activates, then sends the click to the button under the point
  // (in the parent's coordinates), at the button's centre.
  void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData);

  // Virtual operations, in their order.
  virtual void ArrangeButtons();
  virtual HWND GetButtonHandle(int AIndex) = 0;
  virtual TWinControl* CreateButton() = 0;
  virtual void InitButton(TWinControl* AButton);
  virtual void SyncButtonCount(int ACount);
  virtual void UpdateButtonColors();
  virtual void UpdateButtons();

 protected:
  void InitializeEdit() override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void Loaded() override;
  void CreateHandle() override;
  void TakeColorAndFontFromStyle(TObject* ASender) override;
  bool UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) override;
  bool UsesPlainChildHandling() override { return IsAccelCharHandling(); }
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void CMEnabledChanged(TMessage& Message);
  void CMCursorChanged(TMessage& Message);

 private:
  // The child buttons' events, moved into the group's coordinates.
  void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ButtonKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ButtonKeyPress(TObject* Sender, Char& Key);
  void ButtonKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void ButtonMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
  void ButtonDragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void ButtonDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  int FocusedButtonIndex();
  void SyncButtonsWithItems(TcxButtonGroupItems* AItems);

  std::vector<TWinControl*> FButtons;
  // The ID of each button's item (-1: none), in step with FButtons.
  std::vector<int> FButtonItemIDs;
};
