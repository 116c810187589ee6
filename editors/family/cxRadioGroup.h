// The radio group: a button group of mutually exclusive choices whose edit
// value is the chosen item's value (its caption when it has none), or a
// default value when nothing is chosen. Standalone it shows one radio button
// window per item; in place and in painted copies the view info draws the
// buttons itself.
#pragma once

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/family/cxButtonGroup.h"
#include "editors/family/cxLookAndFeelRadioButton.h"
#include "foundation/cxContainer.h"

class TcxCustomRadioGroup;

class TcxRadioGroupItem : public TcxButtonGroupItem {
  DECLARE_CLASS(TcxRadioGroupItem, TcxButtonGroupItem)
  explicit TcxRadioGroupItem(TCollection* ACollection) : TcxButtonGroupItem(ACollection) {}
  void Assign(TPersistent* Source) override;
  const Variant& Value() const { return FValue; }
  // The same type and value changes nothing; else the item reports a change.
  void SetValue(const Variant& Value);
  bool IsValueStored() const { return !VarIsNull(FValue); }

 private:
  Variant FValue = Null();
};

class TcxRadioGroupItems : public TcxButtonGroupItems {
  DECLARE_CLASS(TcxRadioGroupItems, TcxButtonGroupItems)
  using TcxButtonGroupItems::TcxButtonGroupItems;
  TcxRadioGroupItem* Items(int AIndex) {
    return static_cast<TcxRadioGroupItem*>(TcxButtonGroupItems::Items(AIndex));
  }
  TcxRadioGroupItem* Add() { return static_cast<TcxRadioGroupItem*>(TCollection::Add()); }
};

class TcxCustomRadioGroupProperties : public TcxCustomButtonGroupProperties {
  DECLARE_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties)
  explicit TcxCustomRadioGroupProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;

  TcxRadioGroupItems* Items() const { return static_cast<TcxRadioGroupItems*>(TcxCustomButtonGroupProperties::Items()); }
  TcxButtonGroupItems* CreateItems() override;
  // Columns capped at the item count (1 without items); right-hand columns may stay empty.
  int GetColumnCount() override;
  bool CanCompareEditValue() override { return true; }
  bool IsResetEditClass() override { return true; }
  bool TracksEditValueChanges() override { return true; }
  bool UsesDisplayValue() override { return true; }
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  TcxEditSupportedOperations GetSupportedOperations() override;
  bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
  String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) override;

  // The item the edit value selects, -1 when none: a value-less item by its
  // caption (case-sensitively), another by its value. Items may share a
  // value: APreferredIndex (the item a group holds) when the value selects
  // it, else the first such item.
  int GetRadioGroupItemIndex(const Variant& AEditValue, int APreferredIndex = -1);
  bool ItemSelectedBy(int AIndex, const Variant& AEditValue);
  // The edit value of an item index: DefaultValue for -1, else the item's
  // Value, or its caption when it has none.
  Variant ItemIndexToEditValue(int AIndex);

  const String& DefaultCaption() const { return FDefaultCaption; }
  void SetDefaultCaption(const String& Value);
  bool IsDefaultCaptionStored() const;
  const Variant& DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const Variant& Value);
  bool IsDefaultValueStored() const { return !VarIsNull(FDefaultValue); }

 private:
  String FDefaultCaption;
  Variant FDefaultValue = Null();
};

class TcxRadioGroupProperties : public TcxCustomRadioGroupProperties {
  DECLARE_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties)
  using TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties;
};

class TcxRadioGroupButtonViewInfo : public TcxGroupBoxButtonViewInfo {
  DECLARE_CLASS(TcxRadioGroupButtonViewInfo, TcxGroupBoxButtonViewInfo)
  TcxRadioGroupButtonViewInfo() = default;
  // A painted copy of a button not drawn natively sits 1 pixel further right.
  TRect GetGlyphRect(TcxCanvas* ACanvas, const TSize& AGlyphSize, bool AIsPaintCopy, TAlignment AAlignment) override;
};

class TcxCustomRadioGroupViewInfo : public TcxButtonGroupViewInfo {
  DECLARE_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo)
  TcxCustomRadioGroupViewInfo();
  TcxEditButtonViewInfoClass GetButtonViewInfoClass() override;
  void DrawButtonCaption(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButtonViewInfo,
                         const TRect& AGlyphRect) override;
  void DrawButtonGlyph(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButtonViewInfo,
                       const TRect& AGlyphRect) override;
  bool IsGlyphBackgroundTransparent(TcxGroupBoxButtonViewInfo* AButtonViewInfo) override;

  int ItemIndex = -1;
};

class TcxCustomRadioGroupViewData : public TcxButtonGroupViewData {
  DECLARE_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData)
  using TcxButtonGroupViewData::TcxButtonGroupViewData;
  TcxCustomRadioGroupProperties* Properties() const {
    return static_cast<TcxCustomRadioGroupProperties*>(TcxButtonGroupViewData::Properties);
  }
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetButtonMetrics(bool AMeasure, TcxCanvas* ACanvas, TcxButtonGroupMetrics& AMetrics) override;
  void CalcButtonNativeState(TcxCustomEditViewInfo* AViewInfo, TcxGroupBoxButtonViewInfo* AButtonViewInfo) override;
};

// The theme state of a radio button part: unchecked disabled 4, normal 1,
// pressed 3, hot 2; checked 8, 5, 7, 6.
int cxRadioGroupThemeState(bool AChecked, TcxEditButtonState AState);
// The classic look-and-feel kind an edit button style draws radio buttons in.
TcxLookAndFeelKind cxRadioGroupKindOfButtonStyle(TcxEditButtonStyle AStyle);

// One radio button window of a group; the group owns it and decides what
// its checking means.
class TcxCustomRadioGroupButton : public TcxRadioButton, public IcxContainerInnerControl {
  DECLARE_CLASS(TcxCustomRadioGroupButton, TcxRadioButton)
  explicit TcxCustomRadioGroupButton(TComponent* AOwner);
  ~TcxCustomRadioGroupButton() override;

  TcxCustomRadioGroup* RadioGroup() const { return FRadioGroup; }
  void SetChecked(bool Value) override;
  bool CanFocus() override;
  bool IsInplaceButton() override;
  bool UsesParentBackground() override;
  bool IsNativeStyle() override;
  bool DrawsTransparent() override;
  void FillBackground() override;
  void Paint(bool AFocusOnly) override;
  void Click() override;
  // The button's own handling first, then the group's.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  void SetCheckedByGroup(bool Value);
  bool GetGroupCaptionLook(TFont*& AFont, TColor& ATextColor) override;

  // IcxContainerInnerControl
  TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override;

 protected:
  void WndProc(TMessage& Message) override;
  void DefaultHandler(void* Message) override;
  void KeyPress(Char& Key) override;
  void DoEnter() override;
  void CNCommand(TWMCommand& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);

 private:
  friend class TcxCustomRadioGroup;
  void PaintOverGroup(bool AFocusOnly);
  TcxCustomRadioGroup* FRadioGroup;
  bool FFocusingByMouse = false;
  bool FInternalSettingChecked = false;
  bool FIsClickLocked = false;
};

class TcxCustomRadioGroup : public TcxCustomButtonGroup {
  DECLARE_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup)
  explicit TcxCustomRadioGroup(TComponent* AOwner) : TcxCustomRadioGroup(AOwner, false) {}
  TcxCustomRadioGroup(TComponent* AOwner, bool AIsInplace) : TcxCustomButtonGroup(AOwner, AIsInplace) {}

  TcxCustomRadioGroupProperties* Properties() const {
    return static_cast<TcxCustomRadioGroupProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomRadioGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomRadioGroupProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxCustomRadioGroupButton* RadioButtons(int AIndex) const {
    return static_cast<TcxCustomRadioGroupButton*>(Buttons(AIndex));
  }

  int ItemIndex();
  // Clamped to -1 .. button count - 1, then stored as the item's edit value.
  void SetItemIndex(int Value);
  void Clear() override { SetItemIndex(-1); }
  // An index display value to the edit value.
  void PrepareEditValue(const Variant& ADisplayValue, Variant& EditValue, bool AEditFocused);
  // In place: after activation the chosen button (the first when none) takes the focus.
  void Activate(TcxCustomEditData*& AEditData);
  void SetFocus() override;
  void GetTabOrderList(TList* AList) override;
  // The buttons are neither mirrored nor stored.
  void FlipChildren(bool) {}
  void GetChildren(TGetChildProc, TComponent*) override {}
  bool IsContainerFocused() override;
  bool IsInternalControl(TControl* AControl) override;

  HWND GetButtonHandle(int AIndex) override { return Buttons(AIndex)->Handle(); }
  TWinControl* CreateButton() override;
  void UpdateButtons() override;
  void UpdateButtonColors() override;
  void ArrangeButtons() override;
  void SetDragMode(TDragMode AValue) override;
  void SetDragKind(TDragKind AValue) override;
  bool SkinsPaintCopy() const { return FSkinsPaintCopy; }

 protected:
  void InitializeEdit() override;
  void Loaded() override;
  void Updated() override;
  void StoreEditValue(const Variant& AValue, bool AFlag) override;
  bool NeedsCopyPainting() override;
  void ParentBackgroundChanged() override;
  void Resize() override;
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  void CMCtl3DChanged(TMessage& Message);
  void CMDialogChar(TWMKey& Message);

 private:
  friend class TcxCustomRadioGroupButton;
  void ButtonChecked(TcxCustomRadioGroupButton* AButton);
  // With change events and clicks locked: the default value for an unbound
  // group, then the index kept while loading.
  void ApplyLoadedItemIndex();
  // Stores AValue and brings the buttons in line; AFromButton is the button
  // the user checked, null when the value comes from elsewhere.
  void InternalStore(const Variant& AValue, TcxCustomRadioGroupButton* AFromButton);
  int CheckedIndex();
  // Checks the button of AIndex (none for -1 or past the buttons) as the
  // group's own setting; false when the handlers freed the group.
  bool CheckButton(int AIndex, bool AFocus);
  bool LoadingOrDesigning();
  bool LoadingReadingOrUpdating();
  void FocusButtonIfAllowed(TWinControl* AButton);

  int FLoadedItemIndex = -1;
  bool FSkinsPaintCopy = false;
  TcxCustomRadioGroupButton* FStoringFromButton = nullptr;
  int FStoreHintIndex = -1;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
  DECLARE_CLASS(TcxRadioGroup, TcxCustomRadioGroup)
  using TcxCustomRadioGroup::TcxCustomRadioGroup;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxRadioGroupProperties* Properties() const {
    return static_cast<TcxRadioGroupProperties*>(TcxCustomEdit::Properties());
  }
};

// A radio-group condition of a filter row, picked in a fixed-list combo box
// from the item captions.
class TcxFilterRadioGroupHelper : public TcxFilterComboBoxHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  bool UseDisplayValue() const override { return true; }
  // The combo box lists the item captions in order, as a fixed list, with no
  // default values provider and no events.
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  // AEdit is the filter's combo box; AEditProperties the radio group's.
  // No entry gives DefaultValue with DefaultCaption; an entry its item's
  // Value (even Null) and caption.
  void GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, Variant& V,
                      String& S) const override;
  // The entry of the item the value selects.
  void SetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                      const Variant& AValue) const override;
};

void cxRadioGroupInitialize();
void cxRadioGroupFinalize();
