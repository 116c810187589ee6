// The combo box: a drop-down editor whose popup lists its items. The text
// editor's lookup gives it incremental search and stepping; here are the
// list styles, the owner-drawn popup list with variable item heights, the
// popup sizing that keeps whole rows, double-click cycling and the filter
// helper.
#pragma once

#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxTextEditInner.h"
#include "platform/gui/StdCtrls.h"

class TcxCustomComboBox;

// lsFixedList is the one style for which DropsDownOnTextClick answers true, so a click on the text
// itself opens the list there. A new combo box starts as lsEditList, the default of
// FDropDownListStyle below.
DECLARE_ENUM(TcxEditDropDownListStyle, lsEditFixedList, lsEditList, lsFixedList)

using TcxEditDrawItemEvent = TClosure<void(TcxCustomComboBox* AControl, TcxCanvas* ACanvas, int AIndex,
                                           const TRect& ARect, TOwnerDrawState AState)>;

class TcxCustomComboBoxProperties : public TcxCustomDropDownEditProperties {
  DECLARE_CLASS(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties)
  using TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties;
  void Assign(TPersistent* Source) override;

  TcxEditEditingStyle GetEditingStyle() override;
  // A page in the lookup is the configured row count, 8 by default. It does not follow the height
  // a user has dragged the popup to.
  int GetLookupPageSize() override { return FDropDownRows; }
  bool UsesLookup() override { return true; }
  // TcxCustomComboBox::ComboLookupData casts to TcxComboBoxLookupData without a check, so the
  // class answered here, and by an override in a descendant, has to be that one or derive from it.
  TcxTextEditLookupDataClass GetLookupDataClass() const override;
  TClassOf<TcxCustomEditPopupWindow, TWinControl*> GetPopupWindowClass() const override;
  bool DropsDownOnTextClick() override { return FDropDownListStyle == lsFixedList; }
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  TcxCustomEditClass GetContainerClass() const override;

  // The DropDown names for auto width, sizeable and width hold nothing themselves: they read and
  // write the Popup settings of the base. A change made through either name is seen through the
  // other, and a new field here would split the two.
  bool DropDownAutoWidth() const { return PopupAutoSize(); }
  void SetDropDownAutoWidth(bool Value) { SetPopupAutoSize(Value); }
  TcxEditDropDownListStyle DropDownListStyle() const { return FDropDownListStyle; }
  void SetDropDownListStyle(TcxEditDropDownListStyle Value);
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int Value);
  bool DropDownSizeable() const { return PopupSizeable(); }
  void SetDropDownSizeable(bool Value) { SetPopupSizeable(Value); }
  int DropDownWidth() const { return PopupWidth(); }
  void SetDropDownWidth(int Value) { SetPopupWidth(Value); }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  // The items and the sorted flag live in the base's lookup settings. These accessors only pass
  // through, so the list returned is the lookup's own and changes to it act on the lookup
  // directly.
  TStringList* Items() const { return LookupItems(); }
  void SetItems(TStrings* Value) { SetLookupItems(Value); }
  bool Sorted() const { return LookupItemsSorted(); }
  void SetSorted(bool Value) { SetLookupItemsSorted(Value); }
  bool Revertable() const { return FRevertable; }
  void SetRevertable(bool Value) { FRevertable = Value; }

  TcxEditDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 private:
  TcxEditDropDownListStyle FDropDownListStyle = lsEditList;
  int FDropDownRows = 8;
  int FItemHeight = 0;
  bool FRevertable = false;
};

class TcxComboBoxProperties : public TcxCustomComboBoxProperties {
  DECLARE_CLASS(TcxComboBoxProperties, TcxCustomComboBoxProperties)
  using TcxCustomComboBoxProperties::TcxCustomComboBoxProperties;
};

class TcxCustomComboBoxListBox : public TcxCustomEditListBox {
  DECLARE_CLASS(TcxCustomComboBoxListBox, TcxCustomEditListBox)
  explicit TcxCustomComboBoxListBox(TComponent* AOwner);
  int GetHeight(int ARowCount, int AMaxHeight) override;
  bool DrawItemCustom(int AIndex, const TRect& ARect, TOwnerDrawState AState) override;
  void GetItemCaption(int AIndex, String& AText) override;
  // A changed list style is applied by rebuilding the window rather than by altering the present
  // one, so a window handle kept from before the call should not be relied on afterwards.
  // TcxComboBoxListBox replaces this with its own way.
  void ApplyListStyle() override { RebuildWindow(); }
  void MouseMove(TShiftState Shift, int X, int Y) override;
  TcxCustomComboBox* ComboBox() const;

 protected:
  void MeasureItem(int Index, int& Height) override;
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
};

class TcxComboBoxListBox : public TcxCustomComboBoxListBox {
  DECLARE_CLASS(TcxComboBoxListBox, TcxCustomComboBoxListBox)
  using TcxCustomComboBoxListBox::TcxCustomComboBoxListBox;
  // C++ takes a default argument from the static type of the call, not from the override that
  // runs. The -1 here therefore has to stay the same as the default of a base declaration.
  int GetItemHeight(int AIndex = -1) override;
  void ApplyListStyle() override;
  void SetItemIndex(int Value) override;

 protected:
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TcxComboBoxLookupData : public TcxCustomTextEditLookupData {
  DECLARE_CLASS(TcxComboBoxLookupData, TcxCustomTextEditLookupData)
  using TcxCustomTextEditLookupData::TcxCustomTextEditLookupData;
  TClassOf<TcxCustomEditListBox, TComponent*> GetListBoxClass() const override;
  TSize GetVisualAreaPreferredSize(int AMaxHeight, int AWidth) override;
  void Initialize(TWinControl* AVisualControlsParent) override;
  // The popup window's CanResize calls this with the size left for the list after the frame is
  // taken off. NewSize goes in as the wish and comes back as the size granted; false makes the
  // popup keep its present size. Note that the maximum height comes before the maximum width.
  bool CanResizeVisualArea(TSize& NewSize, int AMaxHeight, int AMaxWidth) override;
};

// The whole-row rule of a user resize, from the list's metrics alone.
struct TcxComboBoxListMetrics {
  // Heights are kept row by row because an owner-drawn list may measure its items differently.
  // Rows of 16, 30 and 16 pixels fill 62 pixels, which no single height times the count would
  // give.
  std::vector<int> RowHeights;
  TSize ListSize;
  int ScrollWidth = 0;
  int VScrollWidth = 0;
  int HScrollHeight = 0;
};
// NewSize is both the request and the answer. The two limits are plain integers with the height
// first, so swapping them compiles without a warning.
void cxComboBoxFitResize(const TcxComboBoxListMetrics& AList, TSize& NewSize, int AMaxHeight, int AMaxWidth);

class TcxComboBoxPopupWindow : public TcxCustomEditPopupWindow {
  DECLARE_CLASS(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow)
  using TcxCustomEditPopupWindow::TcxCustomEditPopupWindow;
  void CalculateSize() override;
};

// A fixed list whose items the owner draws shows the current item drawn the
// same way in the editor.
class TcxCustomComboBoxViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxCustomComboBoxViewInfo, TcxCustomTextEditViewInfo)
  TcxCustomComboBoxViewInfo();

  int ItemIndex = -1;  // the item the owner draws; -1 for none

 private:
  // ARect comes by value, so the drawing may shrink or shift it without disturbing the caller's
  // rectangle.
  void DrawOwnerItem(TcxCanvas* ACanvas, TRect ARect);
};

class TcxCustomComboBoxViewData : public TcxCustomDropDownEditViewData {
  DECLARE_CLASS(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData)
  using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
  bool UsesThemedComboText() override { return true; }
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
};

// Releasing the button in the edit is no click: the combo box clicks when
// its item changes, not when the mouse lets go of its text.
class TcxCustomComboBoxInnerEdit : public TcxCustomDropDownInnerEdit {
  DECLARE_CLASS(TcxCustomComboBoxInnerEdit, TcxCustomDropDownInnerEdit)
  using TcxCustomDropDownInnerEdit::TcxCustomDropDownInnerEdit;

 protected:
  void WndProc(TMessage& Message) override;
};

class TcxCustomComboBox : public TcxCustomDropDownEdit {
  DECLARE_CLASS(TcxCustomComboBox, TcxCustomDropDownEdit)
  explicit TcxCustomComboBox(TComponent* AOwner) : TcxCustomComboBox(AOwner, false) {}
  TcxCustomComboBox(TComponent* AOwner, bool AIsInplace) : TcxCustomDropDownEdit(AOwner, AIsInplace) {}

  // The cast is unchecked and rests on GetPropertiesClass: a descendant that overrides it must
  // still answer a class derived from TcxCustomComboBoxProperties. The same condition holds for
  // ActiveProperties below.
  TcxCustomComboBoxProperties* Properties() const {
    return static_cast<TcxCustomComboBoxProperties*>(TcxCustomDropDownEdit::Properties());
  }
  TcxCustomComboBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomComboBoxProperties*>(TcxCustomDropDownEdit::ActiveProperties());
  }
  // A null LookupData stays null through the cast, so a caller that may run without lookup data
  // has to test the result.
  TcxComboBoxLookupData* ComboLookupData() const { return static_cast<TcxComboBoxLookupData*>(LookupData()); }

  void Activate(TcxCustomEditData*& AEditData) override;
  bool CanOpenPopup() override;
  void GetPopupContentSize(TSize& ASize) override;
  void SetupPopupWindow() override;
  void PreparePopupWindow() override;
  bool CanSpellCheck() override;
  int SelectedItem();
  void SetSelectedItem(int Value);
  void FireDrawItem(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect);
  void FireMeasureItem(int AIndex, TcxCanvas* ACanvas, int& AHeight);
  bool HasDrawItemHandler();
  bool HasMeasureItemHandler();

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxInnerEditClass GetInnerEditClass() const override;
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  void InitializeEdit() override;
  void WndProc(TMessage& Message) override;
  void HandleContentChange() override;
  void DblClick() override;
  void HandlePopupShowed(TObject* Sender) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
};

class TcxComboBox : public TcxCustomComboBox {
  DECLARE_CLASS(TcxComboBox, TcxCustomComboBox)
  using TcxCustomComboBox::TcxCustomComboBox;
  // Hides the base accessor to give the narrower type, and is correct as long as the
  // GetPropertiesClass override below answers TcxComboBoxProperties or a descendant. A call
  // through a TcxCustomComboBox pointer still gets the base version, as neither is virtual here.
  TcxComboBoxProperties* Properties() const {
    return static_cast<TcxComboBoxProperties*>(TcxCustomComboBox::Properties());
  }
  bool SupportsSpelling() override { return CanSpellCheck(); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

class TcxFilterComboBoxHelper : public TcxFilterDropDownEditHelper {
 public:
  // Answers a class reference, not an object; the helper's overrides below are const and the class
  // declares no fields of its own.
  static TcxCustomFilterEditHelperClass Instance();
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};
