// The check box editor: a three-state check mark with an optional caption,
// whose edit value is one of three configurable values; the settings object
// shared by the standalone control and in-place hosts; the click and
// keyboard cycle; the action link; the filter-row helper. Also the
// captioned-item collection the button groups build on.
#pragma once

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/family/cxCheckBoxViewInfo.h"
#include "foundation/cxClassesComponents.h"
#include "platform/gui/Graphics.h"

// ---- captioned items

class TcxCaptionItem : public TCollectionItem {
  DECLARE_CLASS(TcxCaptionItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  void Assign(TPersistent* Source) override;

  const String& Caption() const { return FCaption; }
  // A different text re-sorts a sorted collection, else reports a change of this item.
  void SetCaption(const String& Value);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  bool IsTagStored() const { return FTag != 0; }

 private:
  String FCaption;
  int FTag = 0;
};

// A list of captions read by index.
// {5BF13228-CF05-4741-9833-F2B8FBFD57ED}
inline constexpr GUID IID_IcxCaptionItemList = {
    0x5BF13228, 0xCF05, 0x4741, {0x98, 0x33, 0xF2, 0xB8, 0xFB, 0xFD, 0x57, 0xED}};
class IcxCaptionItemList {
 public:
  virtual String GetCaption(int AIndex) = 0;
  virtual int GetCount() = 0;

 protected:
  ~IcxCaptionItemList() = default;
};

class TcxCaptionItems : public TcxOwnedInterfacedCollection, public IcxCaptionItemList {
  DECLARE_CLASS(TcxCaptionItems, TcxOwnedInterfacedCollection)
  using TcxOwnedInterfacedCollection::TcxOwnedInterfacedCollection;
  TcxCaptionItem* Items(int AIndex) { return static_cast<TcxCaptionItem*>(TcxOwnedInterfacedCollection::Items(AIndex)); }
  String Captions(int AIndex) { return Items(AIndex)->Caption(); }
  // IcxCaptionItemList
  String GetCaption(int AIndex) override { return Captions(AIndex); }
  int GetCount() override { return Count(); }

 protected:
  // Case-insensitively under the user's locale.
  int CompareItemPair(TCollectionItem* AItem1, TCollectionItem* AItem2) override;
};

// ---- settings

class TcxCustomCheckBoxProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TcxCustomCheckBoxProperties, TcxCustomEditProperties)
  explicit TcxCustomCheckBoxProperties(TPersistent* AOwner);
  ~TcxCustomCheckBoxProperties() override;
  void Assign(TPersistent* Source) override;

  bool UsesDisplayValue() override { return true; }
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  bool TracksEditValueChanges() override { return true; }
  bool CanCompareEditValue() override { return true; }
  TcxCustomEditClass GetContainerClass() const override;
  bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
  String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) override;
  TcxEditSpecialFeatures GetSpecialFeatures() override;
  TcxEditSupportedOperations GetSupportedOperations() override;
  bool IsActivationKey(Char AKey) override { return AKey == L' '; }
  bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
  bool IsResetEditClass() override { return true; }
  void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) override;

  // The glyph bitmap, made empty on first use; its changes signal Changed.
  virtual TBitmap* EnsureGlyph();
  virtual bool ReservedLayoutQuery() { return false; }

  // The state an edit value maps to: checked, unchecked, else grayed.
  TcxCheckBoxState GetState(const Variant& AEditValue);
  // A copy of the value of a state integer (0, 1, 2); Empty for any other.
  Variant StateValue(int AState);

  TAlignment Alignment() { return inherited::Alignment()->Horz(); }
  void SetAlignment(TAlignment Value) { inherited::Alignment()->SetHorz(Value); }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  const String& Caption() const { return FCaption; }
  // Always marks the caption assigned; a different text signals Changed.
  void SetCaption(const String& Value);
  bool IsCaptionAssigned() const { return FIsCaptionAssigned; }
  void ClearCaptionAssigned() { FIsCaptionAssigned = false; }
  const String& DisplayChecked() const { return FDisplayChecked; }
  void SetDisplayChecked(const String& Value) { FDisplayChecked = Value; }
  const String& DisplayGrayed() const { return FDisplayGrayed; }
  void SetDisplayGrayed(const String& Value) { FDisplayGrayed = Value; }
  const String& DisplayUnchecked() const { return FDisplayUnchecked; }
  void SetDisplayUnchecked(const String& Value) { FDisplayUnchecked = Value; }
  bool FullFocusRect() const { return FFullFocusRect; }
  void SetFullFocusRect(bool Value);
  TBitmap* Glyph() { return EnsureGlyph(); }
  // Copies the bitmap; null frees the own one. Always signals Changed.
  void SetGlyph(TBitmap* Value);
  bool HasGlyphBitmap() const { return FGlyph != nullptr; }
  int GlyphCount() const { return FGlyphCount; }
  void SetGlyphCount(int Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TcxCheckBoxNullValueShowingStyle NullStyle() const { return FNullStyle; }
  void SetNullStyle(TcxCheckBoxNullValueShowingStyle Value);
  bool UseAlignmentWhenInplace() const { return FUseAlignmentWhenInplace; }
  void SetUseAlignmentWhenInplace(bool Value);
  const Variant& ValueChecked() const { return FValueChecked; }
  // Refused silently (outside loading) when Null or equal to one of the three values.
  void SetValueChecked(const Variant& Value);
  const Variant& ValueGrayed() const { return FValueGrayed; }
  // Refused silently (outside loading) when equal to one of the three values.
  void SetValueGrayed(const Variant& Value);
  const Variant& ValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const Variant& Value);
  bool IsValueCheckedStored() const;
  bool IsValueGrayedStored() const { return !VarIsNull(FValueGrayed); }
  bool IsValueUncheckedStored() const;
  bool IsDisplayCheckedStored() const;
  bool IsDisplayGrayedStored() const;
  bool IsDisplayUncheckedStored() const;

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  bool AcceptsValue(const Variant& Value, bool AllowNull);
  bool OwnerLoading();
  void GlyphChanged(TObject*) { Changed(); }
  void ReadCaption(TReader* Reader);

  bool FAllowGrayed = false;
  String FCaption;
  String FDisplayChecked;
  String FDisplayGrayed;
  String FDisplayUnchecked;
  bool FFullFocusRect = false;
  TBitmap* FGlyph = nullptr;
  int FGlyphCount = 6;
  bool FIsCaptionAssigned = false;
  bool FMultiLine = false;
  TcxCheckBoxNullValueShowingStyle FNullStyle = nssGrayedChecked;
  bool FUseAlignmentWhenInplace = false;
  Variant FValueChecked;
  Variant FValueGrayed;
  Variant FValueUnchecked;
};

class TcxCheckBoxProperties : public TcxCustomCheckBoxProperties {
  DECLARE_CLASS(TcxCheckBoxProperties, TcxCustomCheckBoxProperties)
  using TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties;
};

// A check box draws no editor border.
class TcxCheckBoxStyle : public TcxEditStyle {
  DECLARE_CLASS(TcxCheckBoxStyle, TcxEditStyle)
  using TcxEditStyle::TcxEditStyle;
  bool HasBorder() override { return false; }
};

// ---- the control

class TcxCustomCheckBox : public TcxCustomEdit {
  DECLARE_CLASS(TcxCustomCheckBox, TcxCustomEdit)
  explicit TcxCustomCheckBox(TComponent* AOwner) : TcxCustomCheckBox(AOwner, false) {}
  TcxCustomCheckBox(TComponent* AOwner, bool AIsInplace) : TcxCustomEdit(AOwner, AIsInplace) {}

  TcxCheckBoxState State();
  // Deferred while loading; nothing when the value already maps to it.
  void SetState(TcxCheckBoxState Value);
  // Advances one step of the click cycle.
  virtual void Toggle();
  void Clear() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxCustomCheckBoxProperties* Properties() const {
    return static_cast<TcxCustomCheckBoxProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomCheckBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomCheckBoxProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomCheckBoxViewInfo* CheckViewInfo() const { return static_cast<TcxCustomCheckBoxViewInfo*>(EditViewInfo()); }
  bool IsCheckPressed() const { return FIsCheckPressed; }
  // A state integer to the edit value: a copy of the state's value, Empty for other integers.
  virtual void PrepareEditValue(const Variant& ADisplayValue, Variant& EditValue, bool AEditFocused);
  bool IsRegionRectangular() override { return !IsInplace(); }
  bool PrefersParentColor() override { return true; }
  bool IsStateStored();

 protected:
  void Loaded() override;
  void HandleQueuedEvents() override;
  TcxEditStateColorKind GetPainterState() override { return Enabled() ? esckNormal : esckDisabled; }
  void CalcBorderFrameRect(TRect& ARect) override;
  TcxContainerStyleValues GetHiddenStyleValues() override;
  TcxContainerStyleClass ContainerStyleClass() override;
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessKeyPress(Char& Key) override;
  void ProcessKeyUp(Word& Key, TShiftState Shift) override;
  void FillSizeProperties(TcxEditSizeProperties& AEditSizeProperties) override;
  void InitializeEdit() override;
  void StoreEditValue(const Variant& AValue, bool AFlag) override;
  bool CanClickWhileLoading() override;
  bool UsesParentBackground() override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void RecalcViewInfo(const TPoint& AMousePos, bool AHotTrack) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  TClass GetActionLinkClass() override;
  void DoExit() override;
  void AfterTextChange() override;
  void WMLButtonUp(TMessage& Message);
  void CMDialogChar(TWMKey& Message);
  void CMParentColorChanged(TMessage& Message);

 private:
  friend class TcxCheckBoxActionLink;
  void InvalidateCheck();
  void SetStateSilently(TcxCheckBoxState AState);
  void InternalSetState(TcxCheckBoxState AState);
  void ApplyLoadedState(TcxCheckBoxState AState);

  bool FIsCheckPressed = false;
  bool FIsLoaded = false;
  bool FIsLoadingStateAssigned = false;
  TcxCheckBoxState FLoadingState = cbsUnchecked;
  // A left press released over the check since the last queued-events run.
  bool FToggleQueued = false;
  bool FFocusToggleWanted = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
  DECLARE_CLASS(TcxCheckBox, TcxCustomCheckBox)
  using TcxCustomCheckBox::TcxCustomCheckBox;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxCheckBoxProperties* Properties() const {
    return static_cast<TcxCheckBoxProperties*>(TcxCustomEdit::Properties());
  }
  bool Checked() { return State() == cbsChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
};

class TcxCheckBoxActionLink : public TWinControlActionLink {
  DECLARE_CLASS(TcxCheckBoxActionLink, TWinControlActionLink)
  explicit TcxCheckBoxActionLink(TObject* AClient);
  bool IsCheckedLinked() override;
  void SetChecked(bool Value) override;

 protected:
  void AssignClient(TObject* AClient) override;
  TcxCustomCheckBox* FClient = nullptr;
};

// A check-box condition of a filter row, picked in a fixed-list combo box
// from two entries: the checked text, then the unchecked one.
class TcxFilterCheckBoxHelper : public TcxFilterComboBoxHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  bool UseDisplayValue() const override { return true; }
  // The combo box lists the two entries, as a fixed list, with no default
  // values provider and no events.
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  // AEdit is the filter's combo box; AEditProperties the check box's.
  void GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, Variant& V,
                      String& S) const override;
  void SetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                      const Variant& AValue) const override;
  // The entries of the list and the value of an entry (-1: Null, empty text).
  static std::vector<String> FilterItems(TcxCustomCheckBoxProperties* AProperties);
  static void FilterValueOfItem(TcxCustomCheckBoxProperties* AProperties, int AItemIndex, Variant& V, String& S);
  // 0 checked, 1 unchecked, -1 grayed.
  static int ItemOfFilterValue(TcxCustomCheckBoxProperties* AProperties, const Variant& AValue);
};

void cxCheckBoxInitialize();
void cxCheckBoxFinalize();
