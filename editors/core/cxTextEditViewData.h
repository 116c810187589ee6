// Text layout and painting of text editors: which text is drawn, where, with
// which text-output flags and selection, for editors whose text is not shown
// by a live inner edit (fixed lists, no-edit styles, painted copies) and
// for in-place editors drawn without a window.
#pragma once

#include "editors/core/cxEditViewData.h"
#include "editors/core/cxTextEditProperties.h"
#include "foundation/cxDrawTextUtils.h"

using TcxTextEditCustomDrawHandler = TClosure<void(TcxCanvas* ACanvas, TRect ARect)>;

// The rows of the last layout, kept until the next calculation.
struct TcxTextOutData {
  bool ForceEndEllipsis = false;
  // Starts false, with RowCount at 0, so a newly built record can be told from one that holds the
  // rows of a layout.
  bool Initialized = false;
  int RowCount = 0;
  // The selection and its two colours are stored apart from the fields of the same names in
  // TcxCustomTextEditViewInfo: assigning one set leaves the other as it was.
  int SelStart = 0;
  int SelLength = 0;
  TColor SelBackgroundColor = clDefault;
  TColor SelTextColor = clDefault;
  TcxTextParams TextParams{};
  TRect TextRect;
  TcxTextRows TextRows;
};

// Carries what the painting of one text needs: the text, its flags, its selection and the rows of
// the last layout. The free paint functions at the end receive only a canvas and this object, so
// whatever they need from the view data has to be in here beforehand.
class TcxCustomTextEditViewInfo : public TcxCustomEditViewInfo {
  DECLARE_CLASS(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo)
  TcxCustomTextEditViewInfo() = default;

  virtual void DrawText(TcxCanvas* ACanvas);
  virtual int GetTextBaseLine();
  void Offset(int DX, int DY) override;
  // An override hides the other overloads of its name; the using declaration that follows keeps
  // the inherited NeedShowHint forms callable on this class.
  bool NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine, String& AText,
                    TRect& AVisibleBounds) override;
  using TcxCustomEditViewInfo::NeedShowHint;

  bool ComboBoxStyle = false;
  TcxTextEditCustomDrawHandler CustomDrawHandler;
  bool DrawSelectionBar = false;
  unsigned DrawTextFlags = 0;
  TcxEditEditingStyle EditingStyle = esEdit;
  bool HasPopupWindow = false;
  bool IsEditClass = false;
  bool IsOwnerDrawing = false;
  int MaxLineCount = 0;
  int SelStart = 0;
  int SelLength = 0;
  TColor SelTextColor = clDefault;
  TColor SelBackgroundColor = clDefault;
  String Text;
  TcxTextOutData TextOutData;
  TRect TextRect;

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;
  // Friendship lets the free function reach the protected members, which ordinary callers cannot.
  friend void cxPaintTextEditViewInfo(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
};

// Works between the properties and the view info. Its own methods take the text view info
// directly, while the overrides get the base type, so an override that wants the text fields needs
// an object of the derived class and a downcast.
class TcxCustomTextEditViewData : public TcxCustomEditViewData {
  DECLARE_CLASS(TcxCustomTextEditViewData, TcxCustomEditViewData)
  TcxCustomTextEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AIsInplace);

  // The cast is unchecked: Properties must hold a TcxCustomTextEditProperties or a descendant.
  TcxCustomTextEditProperties* TextProperties() const { return static_cast<TcxCustomTextEditProperties*>(Properties); }

  // ---- introduced, in slot order
  virtual bool IsTextEditView();
  // The inherited MaxLineCount, unless a descendant answers with a limit of its own.
  virtual int GetLineCountLimit() { return MaxLineCount; }
  virtual bool UsesThemedComboText() { return false; }
  virtual void PrepareTextDrawing(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
  virtual void DisplayValueToDrawValue(const Variant& ADisplayValue, TcxCustomTextEditViewInfo* AViewInfo);
  virtual unsigned GetDrawTextFlags();
  // The offsets travel in a TRect passed by reference, so an override can adjust what the caller
  // or the inherited method has put there.
  virtual void GetDrawTextOffset(TRect& AOffsets);

  // ---- overrides
  void CalculateButtonThemeInfo(TcxEditButtonViewInfo* AButtonViewInfo) override;
  void InitializeFromProperties() override;
  void GetValueText(const Variant& AEditValue, String& AText) override;
  TSize MeasureContent(TcxCanvas* ACanvas, const Variant& AEditValue,
                       const TcxEditSizeProperties& ASizeProperties) override;
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  TRect GetClientExtent(TcxCustomEditViewInfo* AViewInfo) override;
  void PrepareSelection(TcxCustomTextEditViewInfo* AViewInfo);

  bool FIsValueEditorWithValueFormatting = false;
};

// The content offsets, one more pixel inside for standalone fixed lists and
// no-edit views.
void cxTextEditDrawOffsets(TcxCustomTextEditViewData* AViewData, TRect& AOffsets);
TSize cxMeasureEditText(TcxCustomTextEditViewData* AViewData, TcxCanvas* ACanvas, const Variant& AEditValue,
                        const TcxEditSizeProperties& ASizeProperties);
void cxPaintTextEditViewInfo(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
void cxDrawTextRowsWithSelection(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
