// The spin editor: a masked text editor for one number, with buttons, keys
// and the mouse wheel stepping the value up or down within its bounds.
#pragma once

#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEditViewData.h"

// The timer is held by pointer only, so its header stays out of this one. The properties class
// must be declared ahead because the button settings below keep a pointer back to it.
class TcxTimer;
class TcxCustomSpinEditProperties;

DECLARE_ENUM(TcxSpinEditValueType, vtInt, vtFloat)
DECLARE_ENUM(TcxSpinEditButtonsPosition, sbpHorzLeftRight, sbpHorzRight, sbpVert)
DECLARE_ENUM(TcxSpinEditButton, sebBackward, sebForward, sebFastBackward, sebFastForward)
DECLARE_ENUM(TcxSpinEditPressedState, epsNone, epsDown, epsUp, epsFastDown, epsFastUp)

using TcxSpinEditGetValueEvent =
    TClosure<void(TObject* Sender, const String& AText, Variant& AValue, String& ErrorText, bool& Error)>;

// What a step past the range does.
enum TcxSpinOverflowMode { csomStop = 0, csomClamp = 1, csomWrap = 2 };

// The button part of the properties, kept as an object of its own so that it can be assigned as a
// unit. It is built with the properties it belongs to and keeps that pointer in FOwner for its
// whole life.
class TcxSpinEditButtons : public TPersistent {
  DECLARE_CLASS(TcxSpinEditButtons, TPersistent)
  explicit TcxSpinEditButtons(TcxCustomSpinEditProperties* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;

  TcxSpinEditButtonsPosition Position() const { return FPosition; }
  void SetPosition(TcxSpinEditButtonsPosition Value);
  bool ShowFastButtons() const { return FShowFastButtons; }
  void SetShowFastButtons(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 private:
  void Changed();
  // A pointer back to the properties, set by the constructor. It has no default value, so an
  // instance can't be made without naming its owner.
  TcxCustomSpinEditProperties* FOwner;
  TcxSpinEditButtonsPosition FPosition = sbpVert;
  bool FShowFastButtons = false;
  bool FVisible = true;
};

// Records which settings were given a value explicitly, as opposed to holding a default. This
// level adds one flag, for the value type.
class TcxSpinEditPropertiesValues : public TcxTextEditPropertiesValues {
  DECLARE_CLASS(TcxSpinEditPropertiesValues, TcxTextEditPropertiesValues)
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  // True when a value type was assigned, not the value type itself: the same name in the
  // properties returns vtInt or vtFloat, while this one returns a bool. IsValueTypeStored passes
  // it on.
  bool ValueType() const { return FValueType; }
  void SetValueType(bool Value) { SetFlag(FValueType, Value); }

 private:
  bool FValueType = false;
};

// Holds the number rules the editor steps and validates by: bounds, increments, value type and
// what happens at the end of the range. The virtual methods are the points where a descendant
// replaces a rule. The time editor's properties, for example, replace the conversions between edit
// value and text and leave the increments to this class.
class TcxCustomSpinEditProperties : public TcxCustomMaskEditProperties {
  DECLARE_CLASS(TcxCustomSpinEditProperties, TcxCustomMaskEditProperties)
  explicit TcxCustomSpinEditProperties(TPersistent* AOwner);
  // The place where a descendant sets its own defaults. It has to call the inherited method first,
  // or the defaults set here would overwrite its own.
  void AfterConstruction() override;
  ~TcxCustomSpinEditProperties() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced, in slot order
  virtual bool ClampsSpinValue() { return true; }
  // One of the three modes above, chosen for a step that would pass the range. Being virtual, it
  // lets a descendant pick the mode by another rule than the settings.
  virtual TcxSpinOverflowMode GetSpinOverflowMode();
  // The bound comes back through AValue as a variant, not as a double, so it can carry the value
  // type or be Null.
  virtual void GetSpinMaxValue(Variant& AValue);
  virtual void GetSpinMinValue(Variant& AValue);
  virtual bool ValidatesNumericText() { return true; }
  virtual void EditValueToSpinValue(const Variant& AEditValue, Variant& AValue);
  virtual bool KeepsSelectionOnSpin() { return false; }

  // ---- overrides
  void DefineProperties(TFiler* Filer) override;
  void CallOnPropertiesChanged() override;
  TcxCustomEditPropertiesValuesClass GetValuesObjectClass() const override;
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  void GetFallbackDisplayValue(Variant& AValue) override;
  bool SupportsValueBounds() override { return true; }
  bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
  // The direction from edit value to text. Its counterpart, from text to edit value, is
  // PrepareEditValue in the editor, so a descendant that changes one has to keep the other in step
  // or a value won't survive being shown and read back.
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;

  // ---- value rules
  // ±Increment for the normal buttons, ±LargeIncrement for the fast ones.
  double GetIncrement(TcxSpinEditButton AButton);
  // The text as a number of the value type; False (AValue Null) when unreadable.
  bool TryTextToValue(const String& AText, Variant& AValue);
  // A numeric value below a used MinValue becomes MinValue, above a used MaxValue MaxValue.
  Variant ClampToBounds(const Variant& AValue);
  // Zero passed through ClampToBounds, in the value type.
  Variant ZeroClamped();
  Variant ConvertToValueType(const Variant& AValue);
  Variant ConvertNumericToValueType(const Variant& AValue);
  void GetValueTypeLimit(bool AHigh, Variant& AValue);

  // ---- settings
  TcxSpinEditPropertiesValues* AssignedValues() const {
    // The cast is unchecked. It holds as long as GetValuesObjectClass names
    // TcxSpinEditPropertiesValues or a descendant of it, so an override there must not return a
    // class from another branch.
    return static_cast<TcxSpinEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }
  bool CanEdit() const { return FCanEdit; }
  void SetCanEdit(bool Value);
  bool Circular() const { return FCircular; }
  void SetCircular(bool Value);
  bool ExceptionOnInvalidInput() const { return FExceptionOnInvalidInput; }
  void SetExceptionOnInvalidInput(bool Value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value);
  double LargeIncrement() const { return FLargeIncrement; }
  void SetLargeIncrement(double Value);
  TcxSpinEditButtons* SpinButtons() const { return FSpinButtons; }
  // Copies the settings out of Value into the existing object. The caller keeps its own object,
  // and FSpinButtons never changes to point at it.
  void SetSpinButtons(TcxSpinEditButtons* Value) { FSpinButtons->Assign(Value); }
  bool UseCtrlIncrement() const { return FUseCtrlIncrement; }
  void SetUseCtrlIncrement(bool Value);
  TcxSpinEditValueType ValueType();
  void SetValueType(TcxSpinEditValueType Value);
  bool IsValueTypeStored() const { return AssignedValues()->ValueType(); }

  // Reads text the number parser refuses.
  TcxSpinEditGetValueEvent OnGetValue() const { return FOnGetValue; }
  void SetOnGetValue(TcxSpinEditGetValueEvent Value) { FOnGetValue = Value; }

 private:
  // SetSpinButtons dereferences this without a test, so it has to be created before button
  // settings can be assigned.
  TcxSpinEditButtons* FSpinButtons = nullptr;
  bool FCanEdit = true;
  bool FCircular = false;
  // With the defaults here a normal button moves the value by 1 and a fast one by 10. The unit
  // belongs to the editor: the time editor multiplies the result by the seconds of the item at the
  // caret, so 1 can mean an hour, a minute or a second.
  double FIncrement = 1.0;
  double FLargeIncrement = 10.0;
  bool FExceptionOnInvalidInput = false;
  bool FUseCtrlIncrement = false;
  // The default for a plain spin editor. The time editor's properties change it to vtFloat while
  // they are being set up.
  TcxSpinEditValueType FValueType = vtInt;
  TcxSpinEditGetValueEvent FOnGetValue;

  double SpinBound(bool AMax);
  void AcceptIncrement(double& AValue, double ADefault);
};

// Spin buttons draw arrows (double ones for the fast buttons), the skin's
// spin glyphs or the themed spin parts; neighbouring buttons share one
// dividing line.
class TcxSpinEditViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo)
  TcxSpinEditViewInfo() = default;
  void Assign(TObject* Source) override;
  // DelimiterLine holds coordinates of its own. They have to move by the same DX and DY as the
  // rest of the view, or the line would be drawn where the editor used to be.
  void Offset(int DX, int DY) override;
  // The editor is one hint part: -1 inside the border rectangle, -2 outside.
  int HitTestButton(const TPoint& P) const override;
  TRect GetPartBounds(int AIndex) const override;

  void PaintHotFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                TColor& APenColor, TRect& AContentRect, TRect& ARect) override;
  void PaintUltraFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                  TColor& APenColor, TRect& AContentRect, TRect& ARect, bool AIsOffice11) override;
  void PaintThemedButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                               TColor& APenColor, TRect& AContentRect, TRect& ARect) override;
  void PaintThemedButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, const TRect& ARect) override;

  int ArrowSize = 0;
  // Kept with the view so that painting can tell which way the arrows point and which edges touch
  // without going back to the properties.
  TcxSpinEditButtonsPosition ButtonsPosition = sbpVert;
  // The one-pixel line between themed spin buttons (both points equal: none).
  TPoint DelimiterLine[2]{};

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;
  void DrawButtonContent(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TRect AContentRect, TColor APenColor,
                         bool AOffset) override;

 private:
  bool HasCustomDrawnButton();
};

// Works out the layout and the state of the buttons for one view. PressedState is its one field
// and decides both which button looks pressed and whether another may be pressed.
class TcxSpinEditViewData : public TcxCustomTextEditViewData {
  DECLARE_CLASS(TcxSpinEditViewData, TcxCustomTextEditViewData)
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  // While one spin button is held no other can go down, so at most one step direction is active at
  // a time.
  bool IsButtonPressable(TcxCustomEditViewInfo*, int) override { return PressedState == epsNone; }
  // Button indexes start at 0 and epsNone takes the value 0, hence the shift by one: index 0
  // matches epsDown, index 1 epsUp, index 2 epsFastDown and index 3 epsFastUp. Reordering
  // TcxSpinEditPressedState or the buttons breaks this match.
  bool ShowsButtonPressed(TcxCustomEditViewInfo*, int AIndex) override { return AIndex + 1 == int(PressedState); }
  bool IgnoreButtonWhileStretching(int AIndex) override;
  void CalculateButtonBounds(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex, TRect& ButtonsRect) override;
  void CalculateButtonViewInfo(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex, TRect& ButtonsRect) override;
  void CalculateButtonThemeInfo(TcxEditButtonViewInfo* AButtonViewInfo) override;
  void CheckButtonsOnly(TcxCustomEditViewInfo* AViewInfo, int APrevButtonsWidth, int AButtonsWidth) override;
  // Themed spin parts can be drawn for this view.
  bool IsNativeSpinStyle() const;

  // The view data's own state, separate from FPressedState in the editor. The two tests above read
  // this one, so a change in the editor has to be carried over before the buttons are drawn again.
  TcxSpinEditPressedState PressedState = epsNone;

 private:
  // An unchecked cast: this view data must be created only for properties that descend from
  // TcxCustomSpinEditProperties.
  TcxCustomSpinEditProperties* SpinProperties() const { return static_cast<TcxCustomSpinEditProperties*>(Properties); }
};

// The editor itself. Value reads a number out of the text, Increment moves it by a step and
// ValueToDisplayText turns a number back into text. These are virtual together with GetStepValue
// and SetValue, so a descendant can count in a unit of its own: the time editor counts seconds
// since midnight.
class TcxCustomSpinEdit : public TcxCustomMaskEdit {
  DECLARE_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit)
  explicit TcxCustomSpinEdit(TComponent* AOwner) : TcxCustomSpinEdit(AOwner, false) {}
  // AIsInplace tells the base whether the editor lives inside another control. The one-argument
  // constructor passes false, which makes a standalone editor.
  TcxCustomSpinEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomMaskEdit(AOwner, AIsInplace) {}
  ~TcxCustomSpinEdit() override;

  // Hides the base method to give the narrower type. The cast relies on GetPropertiesClass naming
  // a spin properties class, so an override of that method must stay within this branch.
  TcxCustomSpinEditProperties* ActiveProperties() {
    return static_cast<TcxCustomSpinEditProperties*>(TcxCustomMaskEdit::ActiveProperties());
  }
  TcxCustomSpinEditProperties* Properties() const {
    return static_cast<TcxCustomSpinEditProperties*>(TcxCustomMaskEdit::Properties());
  }
  // Assigns the contents of Value to the editor's existing properties, so the two objects stay
  // independent afterwards.
  void SetProperties(TcxCustomSpinEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  // ---- introduced, in slot order
  virtual double GetStepValue(TcxSpinEditButton AButton);
  virtual Variant Value();
  // The reverse of Value: a number from Value, passed through here, must give a text that Value
  // reads as the same number. A descendant that overrides one needs to override the other.
  virtual void ValueToDisplayText(const Variant& AValue, String& AText);
  virtual void SetValue(const Variant& Value);
  // One spin step; True when the shown text changed.
  virtual bool Increment(TcxSpinEditButton AButton);

  // Empty text, readable text or OnGetValue decide the value; see the .cpp.
  bool TextToValue(const Variant& ADisplayValue, bool ARaiseOnError, String& AErrorText, Variant& AValue);
  bool CalcNewValue(TcxSpinEditButton AButton, Variant& AValue);
  bool AddStepWithinRange(Variant& AValue, const Variant& AStep);
  Variant CalcStepLimit(const Variant& AValue, bool AHigh);
  void StopSpinning();
  // The auto-repeat timer and the pressed look of a button both follow this state, so it should be
  // changed through this setter and not by writing FPressedState.
  void SetPressedState(TcxSpinEditPressedState Value);
  TcxSpinEditPressedState PressedState() const { return FPressedState; }
  // The auto-repeat timer while a spin button is held, else null.
  TcxTimer* SpinTimer() const { return FTimer; }
  void HandleSpinTimer(TObject* Sender);
  bool IsCustomText() const { return FIsCustomText; }
  const Variant& InternalValue() const { return FInternalValue; }

  // ---- overrides
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  void UpdateTextFromEditValue() override;
  void UpdateEditValueFromText() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void EnforceValueRange() override;
  void ClearSelection() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  virtual bool HandleMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool HandleMouseWheelUp(TShiftState Shift, TPoint MousePos);

 protected:
  bool UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) override;
  TcxContainerStyleValues GetHiddenStyleValues() override;
  void HandleContentChange() override;
  void HandleButtonDown(int AButtonIndex) override;
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessKeyPress(Char& Key) override;
  void ProcessKeyUp(Word& Key, TShiftState Shift) override;
  void InitializeEdit() override;
  // At this level the value being edited is the number in the text. The time editor overrides it,
  // because there Value is a count of seconds while the edit value is a date and time.
  Variant GetValueFromEditingText() override { return Value(); }
  bool IsCharAcceptable(Char AChar) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxCustomEditViewData* CreateEditViewData() override;
  void AfterFocusChange() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void HandleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void HandleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void StartSpinTimer();

  Variant FInternalValue;
  bool FIsCustomText = false;
  bool FIsCustomTextAction = false;
  TcxSpinEditPressedState FPressedState = epsNone;
  // Null while no spin button is held. Code that uses the timer has to test for that first.
  TcxTimer* FTimer = nullptr;
};

class TcxSpinEditProperties : public TcxCustomSpinEditProperties {
  DECLARE_CLASS(TcxSpinEditProperties, TcxCustomSpinEditProperties)
  using TcxCustomSpinEditProperties::TcxCustomSpinEditProperties;
};

// The ready-to-use editor. It narrows the type of both properties accessors and names the matching
// properties class, which is what makes their unchecked casts valid.
class TcxSpinEdit : public TcxCustomSpinEdit {
  DECLARE_CLASS(TcxSpinEdit, TcxCustomSpinEdit)
  using TcxCustomSpinEdit::TcxCustomSpinEdit;
  TcxSpinEditProperties* Properties() const { return static_cast<TcxSpinEditProperties*>(TcxCustomSpinEdit::Properties()); }
  TcxSpinEditProperties* ActiveProperties() {
    return static_cast<TcxSpinEditProperties*>(TcxCustomSpinEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// Supplies the spin editor to filter controls. The time editor's helper builds on it, calling its
// InitializeFilterEdit before setting a start value of its own.
class TcxFilterSpinEditHelper : public TcxFilterMaskEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  bool EditPropertiesHasButtons() const override { return true; }
  virtual TcxCustomEditClass GetFilterEditClass() const;
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};

void cxSpinEditInitialize();
void cxSpinEditFinalize();
