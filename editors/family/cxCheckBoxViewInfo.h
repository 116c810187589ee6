// Check box layout and drawing: where the check mark, the caption and the
// focus rectangle go inside a check box editor, how big it must be, which
// interaction state the check shows, and how one check mark is drawn in each
// look (glyph strip, skin painter, visual style, flat, 3-D, ultra-flat and
// Office 2003 frames). Standalone check boxes and in-place hosts use the same
// code through the editor framework's view data and view info.
#pragma once

#include "editors/core/cxEditViewData.h"
#include "editors/core/cxTextEditViewData.h"
#include "platform/gui/Graphics.h"

class TcxCustomCheckBox;
class TcxCustomCheckBoxProperties;

DECLARE_ENUM(TcxCheckBoxNullValueShowingStyle, nssUnchecked, nssInactive, nssGrayedChecked)
// The interaction state of the check mark (mouse over, pressed, disabled).
DECLARE_ENUM(TcxEditCheckState, ecsNormal, ecsHot, ecsPressed, ecsDisabled)

// ---- the drawing routines

// The size of one check mark: a usable glyph strip's image, else the skin
// painter's check, else the themed check when buttons paint themed, else the
// classic one.
TSize cxGetCheckBoxCheckSize(TcxCanvas* ACanvas, bool ANativeStyle, TBitmap* AGlyph, int AGlyphCount,
                             TcxCustomLookAndFeelPainterClass APainter);
// The image of a glyph strip for a state: groups of 3 (grayed supported, a
// count that is a multiple of 3 or odd) or 2; pressed images follow the
// normal group; an index past the strip wraps into the first group.
int cxGetCheckBoxGlyphIndex(TcxCheckBoxState AState, TcxEditCheckState ACheckState, bool ASupportGrayed,
                            int AGlyphCount);
// One check mark into ARect. APainter is a skin painter or null.
void cxDrawCheckBoxCheck(TcxCanvas* ACanvas, const TRect& ARect, TcxCheckBoxState AState,
                         TcxEditCheckState ACheckState, TBitmap* AGlyph, int AGlyphCount,
                         TcxEditBorderStyle ABorderStyle, bool ANativeStyle, TColor ABorderColor,
                         TColor ABackgroundColor, bool ADrawBackground, bool AIsDesigning, bool AFocused,
                         bool ASupportGrayed, TcxCustomLookAndFeelPainterClass APainter,
                         TcxCheckBoxNullValueShowingStyle ANullValueShowingStyle);
// The frame style of a check mark for the editor's border style and hot state.
TcxEditBorderStyle cxCheckBoxCheckBorderStyle(TcxEditBorderStyle AEditBorderStyle, TcxContainerHotState AHotState);
// The theme state of the button theme's check box part: 4 * state + interaction + 1.
int cxCheckBoxThemeState(TcxCheckBoxState AState, TcxEditCheckState ACheckState);

// The check-mark mask: black where the system's checked image differs from
// the unchecked one. Built once by the check box module, freed with it; null
// outside (then the classic looks draw no mark).
void cxCheckBoxMaskInitialize();
void cxCheckBoxMaskFinalize();
HBITMAP cxCheckBoxMask();
// Paints the mark through the mask in AColor with the mask's top-left at
// ARect's top-left less 2 pixels, clipped to ARect.
void cxDrawCheckBoxMark(TcxCanvas* ACanvas, const TRect& ARect, TColor AColor);

// ---- view info and view data

// The caption and its area are the text editor's Text and TextRect; its
// DrawTextFlags hold the same flags as DrawCaptionFlags.
class TcxCustomCheckBoxViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxCustomCheckBoxViewInfo, TcxCustomTextEditViewInfo)
  TcxCustomCheckBoxViewInfo() = default;

  // Also the check's interaction state and check state of another check box view info.
  void Assign(TObject* Source) override;
  void Offset(int DX, int DY) override;
  // The framework's region plus the check when its look changed. Nothing in
  // this program asks for it (a standalone check box repaints through
  // Repaint); it is there for hosts that draw many editors from their view
  // infos and repaint only what changed between two of them.
  TcxRegion* GetUpdateRegion(TcxContainerViewInfo* AViewInfo) override;
  // A truncated caption shows no hint.
  bool NeedShowHint(TcxCanvas*, const TPoint&, TRect&, bool&, String&) override { return false; }
  bool NeedShowHint(TcxCanvas*, const TPoint&, TRect&, bool&, String&, TRect&) override { return false; }
  // The whole check box hot-tracks, not only buttons.
  bool IsHotTrack() const override { return true; }
  bool IsHotTrack(const TPoint&) const override { return true; }
  // The framework's repaint, then the check rectangle (shifted by Left and
  // Top) when there is no old view info or its check differs.
  bool Repaint(HWND AWindow, const TRect& AInnerEditRect, const TcxCustomEditViewInfo* AOld) override;
  using TcxCustomTextEditViewInfo::Repaint;
  // The caption: enabled, or embossed for a disabled box without a text colour.
  void DrawText(TcxCanvas* ACanvas) override;
  // The check box this view info belongs to, null in place.
  TcxCustomCheckBox* CheckBox() const;

  TAlignment Alignment = taLeftJustify;  // taCenter: a check without caption
  int CheckBorderOffset = 0;
  TcxEditBorderStyle CheckBoxBorderStyle = ebsNone;
  TBitmap* CheckBoxGlyph = nullptr;  // not owned
  int CheckBoxGlyphCount = 0;
  TcxEditCheckState CheckBoxLastState = ecsNormal;
  TRect CheckBoxRect;
  TcxEditCheckState CheckBoxState = ecsNormal;
  unsigned DrawCaptionFlags = 0;
  TRect FocusRect;
  bool HasGlyph = false;
  bool IsTextColorAssigned = false;
  TcxCheckBoxNullValueShowingStyle NullValueShowingStyle = nssGrayedChecked;
  TcxCheckBoxState State = cbsUnchecked;

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;
};

class TcxCustomCheckBoxViewData : public TcxCustomEditViewData {
  DECLARE_CLASS(TcxCustomCheckBoxViewData, TcxCustomEditViewData)
  using TcxCustomEditViewData::TcxCustomEditViewData;

  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  void MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                           TSize& AMinContentSize, const TcxEditSizeProperties& AEditSizeProperties) override;
  TcxEditBorderStyle GetBorderStyle() override { return ebsNone; }
  virtual unsigned GetCaptionDrawFlags();
  TcxCustomCheckBoxProperties* CheckProperties() const;

 private:
  void CalculateCheckBoxRect(TcxCustomCheckBoxViewInfo* AViewInfo, const TSize& ACheckSize);
  void CalculateTextRect(TcxCustomCheckBoxViewInfo* AViewInfo);
  void CalculateFocusRect(TcxCustomCheckBoxViewInfo* AViewInfo);
  TcxEditCheckState CalculateCheckState(TcxCustomCheckBoxViewInfo* AViewInfo, const TPoint& P,
                                        TcxMouseButton AButton, TShiftState AShift);
  bool DrawsCaptionDisabled(TcxCustomCheckBoxViewInfo* AViewInfo) const;
  TcxCanvas* MeasureCanvas(TcxCustomCheckBoxViewInfo* AViewInfo);
};
