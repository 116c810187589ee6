// The group box: a captioned frame that holds other controls, built as an
// editor (no value of its own) so that it shares the editors' styles,
// look-and-feel, skins and painting. The caption sits on any side or in the
// middle; the frame can be drawn as a panel instead; under a skin the caption
// moves into the window's non-client area.
#pragma once

#include "editors/core/cxEdit.h"
#include "editors/core/cxEditViewData.h"
#include "editors/core/cxTextEditViewData.h"

class TcxCustomGroupBox;

DECLARE_ENUM(TcxCaptionAlignment, alTopLeft, alTopCenter, alTopRight, alBottomLeft, alBottomCenter, alBottomRight,
             alLeftTop, alLeftCenter, alLeftBottom, alRightTop, alRightCenter, alRightBottom, alCenterCenter)
DECLARE_ENUM(TcxPanelOffice11BackgroundKind, pobkGradient, pobkOffice11Color, pobkStyleColor)

using TcxGroupBoxCustomDrawEvent = TClosure<void(TObject* Sender, bool& ADone)>;
using TcxGroupBoxCustomDrawElementEvent = TClosure<void(TObject* Sender, TcxCanvas* ACanvas, const TRect& ABounds,
                                                        TcxCustomLookAndFeelPainterClass APainter, bool& ADone)>;
using TcxGroupBoxMeasureCaptionHeightEvent =
    TClosure<void(TObject* Sender, TcxCustomLookAndFeelPainterClass APainter, int& ACaptionHeight)>;

// ---- layout, as values

TcxGroupBoxCaptionPosition cxGroupBoxCaptionPosition(TcxCaptionAlignment AAlignment);
// The caption rectangle of a classic group box (no skin, no panel) of the
// given size for a caption measured AWidth x AHeight (along its own text
// direction); AShadow is the drop shadow's width.
TRect cxGroupBoxClassicCaptionRect(TcxCaptionAlignment AAlignment, const TSize& ATextSize, int AWidth, int AHeight,
                                   int AShadow);
// The panel caption: AText placed in AInner for the alignment.
TRect cxGroupBoxPanelCaptionRect(TcxCaptionAlignment AAlignment, const TRect& AInner, const TSize& ATextSize);
// The panel's inner rectangle: ABounds less ABorderWidth on every side and
// the caption indent on the sides the alignment touches.
TRect cxGroupBoxPanelInnerRect(TcxCaptionAlignment AAlignment, const TRect& ABounds, int ABorderWidth,
                               int ACaptionIndent);
// The registered message that refreshes the non-client caption.
UINT WM_DXUPDATENONCLIENTAREA();

class TcxPanelStyle : public TPersistent {
  DECLARE_CLASS(TcxPanelStyle, TPersistent)
  explicit TcxPanelStyle(TcxCustomGroupBox* AOwner) : FEdit(AOwner) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  int CaptionIndent() const { return FCaptionIndent; }
  // Below 2 becomes 2.
  void SetCaptionIndent(int Value);
  TcxPanelOffice11BackgroundKind OfficeBackgroundKind() const { return FOfficeBackgroundKind; }
  void SetOfficeBackgroundKind(TcxPanelOffice11BackgroundKind Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

 private:
  void Changed();

  bool FActive = false;
  int FBorderWidth = 0;
  int FCaptionIndent = 2;
  TcxCustomGroupBox* FEdit;
  TcxPanelOffice11BackgroundKind FOfficeBackgroundKind = pobkOffice11Color;
  bool FWordWrap = false;
};

class TcxCustomGroupBoxProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TcxCustomGroupBoxProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
};

class TcxGroupBoxButtonViewInfo : public TcxEditButtonViewInfo {
  DECLARE_CLASS(TcxGroupBoxButtonViewInfo, TcxEditButtonViewInfo)
  TcxGroupBoxButtonViewInfo() = default;
  // Vertically centred; at the left edge for a caption right of the glyph
  // (taRightJustify), else at the right edge.
  virtual TRect GetGlyphRect(TcxCanvas* ACanvas, const TSize& AGlyphSize, bool AIsPaintCopy, TAlignment AAlignment);

  String Caption;
  int Column = 0;
  int Row = 0;
};

// The caption is the text editor's Text, drawn in TextRect with
// DrawTextFlags; a host's cell without a group box paints as a text editor.
class TcxGroupBoxViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxGroupBoxViewInfo, TcxCustomTextEditViewInfo)
  TcxGroupBoxViewInfo() = default;
  TcxEditButtonViewInfoClass GetButtonViewInfoClass() override;
  void Offset(int DX, int DY) override;
  virtual void DrawCaption(TcxCanvas* ACanvas);
  TcxCustomGroupBox* GroupBox() const;

  TAlignment Alignment = taLeftJustify;
  TRect CaptionRect;

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;

 private:
  void PaintStandaloneBackground(TcxCanvas* ACanvas, TcxCustomGroupBox* ABox);
  void PaintFrame(TcxCanvas* ACanvas, TcxCustomGroupBox* ABox);
  TRect ClassicFrameRect() const;
};

class TcxGroupBoxViewData : public TcxCustomEditViewData {
  DECLARE_CLASS(TcxGroupBoxViewData, TcxCustomEditViewData)
  using TcxCustomEditViewData::TcxCustomEditViewData;
  TcxContainerState GetContainerStateAt(TcxCustomEditViewInfo* AViewInfo, const TPoint& P, TShiftState AShift) override;
  // The native flag follows IsNativeStyleFor.
  void InitializeFromProperties() override;
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  TColor GetBorderColor() override;
  TRect GetBorderExtent() override;
  TRect GetClientExtent(TcxCustomEditViewInfo* AViewInfo) override;
  bool HasShadow() override;
  // Native style or Office 2003 kind, the edit theme usable, no skin.
  bool IsNativeStyleFor() const;
  TcxCustomGroupBox* GroupBox() const;

 private:
  void CalculateCaption(TcxGroupBoxViewInfo* AViewInfo);
  TRect FrameworkBorderExtent() { return TcxCustomEditViewData::GetBorderExtent(); }
};

class TcxCustomGroupBox : public TcxCustomEdit {
  DECLARE_CLASS(TcxCustomGroupBox, TcxCustomEdit)
  explicit TcxCustomGroupBox(TComponent* AOwner) : TcxCustomGroupBox(AOwner, false) {}
  TcxCustomGroupBox(TComponent* AOwner, bool AIsInplace) : TcxCustomEdit(AOwner, AIsInplace) {}
  ~TcxCustomGroupBox() override;

  TcxCaptionAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TcxCaptionAlignment Value);
  TcxPanelStyle* PanelStyle() const { return FPanelStyle; }
  void SetPanelStyle(TcxPanelStyle* Value) { FPanelStyle->Assign(Value); }
  bool RedrawOnResize() const { return FRedrawOnResize; }
  void SetRedrawOnResize(bool Value) { FRedrawOnResize = Value; }
  TFont* CaptionFont() const { return FCaptionFont; }
  bool IsAccelCharHandling() const { return FIsAccelCharHandling; }
  TcxGroupBoxViewInfo* GroupBoxViewInfo() const { return static_cast<TcxGroupBoxViewInfo*>(EditViewInfo()); }
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  // The caption's place from the alignment.
  TcxGroupBoxCaptionPosition CaptionPosition() const { return cxGroupBoxCaptionPosition(FAlignment); }
  bool IsVerticalCaption() const;
  // The panel style is off, the non-client caption is allowed, a skin draws,
  // there is a caption and it is not centred.
  virtual bool HasNonClientArea();
  bool IsRegionRectangular() override { return false; }
  bool PrefersParentColor() override { return true; }
  // A frame for other controls: its size is the form designer's, never its caption's.
  bool AutoSizeEnabled() override { return false; }
  // After an alignment or panel change: caption font, container, non-client area, children.
  void LayoutChanged();
  // False when the box went in the frame's paint.
  bool UpdateNonClientArea();
  TcxCustomLookAndFeelPainterClass SkinPainter();

  // Painting first asks OnCustomDraw, which may take all of it over.
  TcxGroupBoxCustomDrawEvent OnCustomDraw() const { return FOnCustomDraw; }
  void SetOnCustomDraw(TcxGroupBoxCustomDrawEvent Value) { FOnCustomDraw = Value; }
  TcxGroupBoxCustomDrawElementEvent OnCustomDrawCaption() const { return FOnCustomDrawCaption; }
  void SetOnCustomDrawCaption(TcxGroupBoxCustomDrawElementEvent Value) { FOnCustomDrawCaption = Value; }
  // Asked under a skin only, before the skin draws the content.
  TcxGroupBoxCustomDrawElementEvent OnCustomDrawContentBackground() const { return FOnCustomDrawContentBackground; }
  void SetOnCustomDrawContentBackground(TcxGroupBoxCustomDrawElementEvent Value) {
    FOnCustomDrawContentBackground = Value;
  }
  // Under a skin: the caption band's thickness, which the handler may change.
  TcxGroupBoxMeasureCaptionHeightEvent OnMeasureCaptionHeight() const { return FOnMeasureCaptionHeight; }
  void SetOnMeasureCaptionHeight(TcxGroupBoxMeasureCaptionHeightEvent Value) { FOnMeasureCaptionHeight = Value; }

  // Virtual operations, in their order.
  virtual TcxPanelStyle* CreatePanelStyle();
  virtual bool DoCustomDrawCaption(TcxCanvas* ACanvas, const TRect& ABounds, TcxCustomLookAndFeelPainterClass APainter);
  virtual bool DoCustomDrawContentBackground(TcxCanvas* ACanvas, const TRect& ABounds,
                                             TcxCustomLookAndFeelPainterClass APainter);
  virtual bool CanUseNonClientArea();

 protected:
  void InitializeEdit() override;
  void CalcBorderFrameRect(TRect& ARect) override;
  void CalcRegionCutoutRect(TRect& ARect) override;
  bool IsShadowDrawn() override;
  TcxContainerStyle* PickStyleForState(TcxContainerState AState) override;
  TcxContainerStyleValues GetHiddenStyleValues() override;
  bool UsesPlainChildHandling() override { return true; }
  void TakeColorAndFontFromStyle(TObject* ASender) override;
  bool CanFocusOnClick() override { return false; }
  bool NeedsRedrawOnResize() override;
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
  bool UsesParentBackground() override;
  void AdjustClientRect(TRect& Rect) override;
  void CreateHandle() override;
  void Paint() override;
  void Resize() override;
  void AfterFontChange() override;
  void AfterTextChange() override;
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  void WndProc(TMessage& Message) override;
  void CMDialogChar(TWMKey& Message);

 private:
  friend class TcxGroupBoxViewData;
  friend class TcxGroupBoxViewInfo;
  void RefreshCaptionFont();
  int CaptionBand();

  TcxCaptionAlignment FAlignment = alTopLeft;
  TFont* FCaptionFont = nullptr;
  bool FIsAccelCharHandling = false;
  TcxPanelStyle* FPanelStyle = nullptr;
  bool FRedrawOnResize = true;
  TcxGroupBoxCustomDrawEvent FOnCustomDraw;
  TcxGroupBoxCustomDrawElementEvent FOnCustomDrawCaption;
  TcxGroupBoxCustomDrawElementEvent FOnCustomDrawContentBackground;
  TcxGroupBoxMeasureCaptionHeightEvent FOnMeasureCaptionHeight;
};

void cxGroupBoxInitialize();
void cxGroupBoxFinalize();
