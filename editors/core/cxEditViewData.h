// Editor layout: the short-lived view data that computes, for given bounds,
// pointer position, mouse button and shift state, the view info of an
// editor: its border, colours, client rectangle and the placement and states
// of its buttons; and the view info's hit tests and change tracking.
#pragma once

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditProperties.h"
#include "editors/core/cxEditStyles.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxContainerStyles.h"
#include "platform/gui/ImgList.h"

#include <vector>

class TcxCustomEdit;

DECLARE_ENUM(TcxEditPaintOption, epoAllowZeroHeight, epoAutoHeight, epoHasExternalBorder, epoShowEndEllipsis,
             epoShowFocusRectWhenInplace)
using TcxEditPaintOptions = TSet<TcxEditPaintOption, 5>;
DECLARE_ENUM(TcxEditViewState, evsPaintButtons)
using TcxEditViewStates = TSet<TcxEditViewState, 1>;
// How the native frame's inside is filled: a plain edit, the edit part of a
// combo box, or a list-only combo box whose whole face is the button.
DECLARE_ENUM(TcxEditBackgroundPaintingStyle, bpsSolid, bpsComboEdit, bpsComboListEdit)
// What lies under an editor's content: a handler's drawing, nothing, one
// colour, the parent's controls, the parent's theme background, or the plain
// frame and background.
DECLARE_ENUM(TcxEditBackgroundKind, ebkCustom, ebkNone, ebkSolid, ebkParentControls, ebkParentTheme, ebkPlain)

// Custom drawing. Each handler is also asked with a null canvas, to learn
// whether it takes over: it must then answer AHandled without drawing.
using TcxEditDrawBackgroundEvent = TClosure<void(TObject* Sender, TcxCanvas* ACanvas, bool& AHandled)>;
using TcxEditDrawButtonEvent =
    TClosure<void(TObject* Sender, TcxCanvas* ACanvas, int AButtonVisibleIndex, bool& AHandled)>;
using TcxEditDrawButtonBackgroundEvent =
    TClosure<void(TObject* Sender, TcxCanvas* ACanvas, const TRect& ARect, int AButtonVisibleIndex, bool& AHandled)>;
using TcxEditDrawButtonBorderEvent =
    TClosure<void(TObject* Sender, TcxCanvas* ACanvas, int AButtonVisibleIndex, TRect& ABackgroundRect,
                  TRect& AContentRect, bool& AHandled)>;
using TcxEditGetButtonStateEvent =
    TClosure<void(TObject* Sender, int AButtonVisibleIndex, TcxEditButtonState& AState)>;
using TcxEditPaintEvent = TClosure<void(TObject* Sender, TcxCanvas* ACanvas)>;
using TcxEditButtonViewInfoClass = TClassOf<TcxEditButtonViewInfo>;

class TcxCustomEditViewInfo : public TcxContainerViewInfo {
  DECLARE_CLASS(TcxCustomEditViewInfo, TcxContainerViewInfo)
  TcxCustomEditViewInfo();
  ~TcxCustomEditViewInfo() override;

  // Border, colours, state and the buttons' states and bounds.
  void Assign(TObject* Source) override;
  void Offset(int DX, int DY) override;
  TcxContainerBorderStyle EffectiveBorderStyle() override { return BorderStyle; }
  // The container's region plus, when only buttons changed, each changed
  // button's bounds; otherwise the whole bounds.
  TcxRegion* GetUpdateRegion(TcxContainerViewInfo* AViewInfo) override;
  // OnPaint, then the background by its kind, the frame and the buttons.
  void Paint(TcxCanvas* ACanvas) override;
  // Paint with the window origin moved to (Left, Top).
  void PaintEx(TcxCanvas* ACanvas);
  virtual TcxEditButtonViewInfoClass GetButtonViewInfoClass();

  // The first button whose bounds hold P; -1 inside BorderRect, else -2.
  virtual int HitTestButton(const TPoint& P) const;
  // -1: BorderRect narrowed past the outer buttons; a button: its bounds.
  virtual TRect GetPartBounds(int AIndex) const;
  // The pressed and selected buttons are remembered, and compared, by their
  // place among the editor's buttons, not in the row: code may hide or show
  // another button between two calculations.
  void RememberButtonStates();
  bool ButtonStatesChanged() const;
  // The editor's button (its place among the editor's buttons) at a place in
  // the row, and back; -1 for none.
  int ButtonIndexAt(int AVisibleIndex) const;
  int VisibleIndexOf(int AButtonIndex) const;
  // Virtual: editors that hot-track as a whole (check boxes, single-click
  // links) answer for themselves.
  virtual bool IsHotTrack() const;
  // P in the editor's coordinates: over some button.
  virtual bool IsHotTrack(const TPoint& P) const;
  void SetButtonCount(int ACount);
  // The short part of the hint of the button under P (P in the editor's
  // coordinates), placed below the cursor; true when there is one.
  virtual bool NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                            String& AText);
  virtual bool NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                            String& AText, TRect& AVisibleBounds);
  String GetButtonHintText(int AIndex) const;
  virtual void PrepareCanvasFont(TcxCanvas*) {}
  // Invalidates on the window what differs from AOld: everything but the
  // inner edit rectangle when the native state, background colour, button
  // count or (with paintable content) the container state changed; else the
  // border band when the border colour or style changed; then each button
  // that changed. Without an old view info all of it. Nothing without a
  // window. Answers whether anything was invalidated.
  virtual bool Repaint(HWND AWindow, const TRect& AInnerEditRect, const TcxCustomEditViewInfo* AOld);
  bool Repaint(HWND AWindow, const TcxCustomEditViewInfo* AOld) { return Repaint(AWindow, TRect(), AOld); }
  virtual bool HasPaintableContent() { return true; }

  // Painting: each visible button (border by its style, face, content by
  // its kind), and the content step: the background in the background
  // colour with the buttons clipped out, then the buttons.
  virtual void PaintEditButton(TcxCanvas* ACanvas, int AButtonVisibleIndex);
  void DrawButtons(TcxCanvas* ACanvas);
  virtual void DrawButton(TcxCanvas* ACanvas, int AButtonVisibleIndex);
  // An in-place editor's background by OnDrawBackground; true when drawn.
  bool DrawBackground(TcxCanvas* ACanvas);
  bool DrawBackground(TcxCanvas* ACanvas, const TPoint& APos);
  // The background of ARect by kind; the content rectangle is left alone
  // unless AExcludeContent is false.
  void DrawEditBackground(TcxCanvas* ACanvas, const TRect& ARect, const TRect& AContentRect, bool AExcludeContent);
  // The themed frame (standalone with a border) and the fill of its inside.
  virtual void DrawNativeStyleEditBackground(TcxCanvas* ACanvas, bool ADrawBackground, HBRUSH ABackgroundBrush,
                                             TcxEditBackgroundPaintingStyle ABackgroundStyle = bpsSolid);
  TcxEditBackgroundKind GetBackgroundKind();
  bool IsBackgroundTransparent() { return GetBackgroundKind() != ebkPlain && GetBackgroundKind() != ebkSolid; }
  bool IsCustomBackground();
  bool IsCustomButton(int AButtonVisibleIndex);
  bool IsCustomButtonBackground(int AButtonVisibleIndex);
  bool IsCustomButtonBorder(int AButtonVisibleIndex);
  bool IsCustomDrawButton(int AButtonVisibleIndex);
  // True when one of the drawing hooks (OnDrawBackground, OnDrawButton,
  // OnDrawButtonBackground, OnDrawButtonBorder) is set.
  bool HasDrawingHooks() const;
  // Runs ADraw so that a free the drawing hooks ask for waits until ADraw is
  // done: the hooks run the host's code between one stroke and the next, and
  // the strokes after them use this view info, the editor, the controls it
  // sits on and the components that own it (and AAlso). The caller finds them
  // gone afterwards, as after OnPaint.
  template <class F>
  void KeepWhileDrawing(F&& ADraw, TObject* AAlso = nullptr) {
    if (!HasDrawingHooks()) {
      std::forward<F>(ADraw)();
      return;
    }
    CallUserCodeWhileFreeing(DrawingKept(AAlso), std::forward<F>(ADraw));
  }
  // The colours an editor proposes for its buttons; both start as clDefault.
  virtual void GetCustomButtonColors(TColor& ABrushColor, TColor& ATextColor);
  // The font of text buttons (not owned); null draws in the canvas's font.
  TFont* Font = nullptr;
  int ButtonCount() const { return static_cast<int>(ButtonsInfo.size()); }

  std::vector<TcxEditButtonViewInfo*> ButtonsInfo;
  TcxCustomEdit* Edit = nullptr;
  TcxCustomEditProperties* EditProperties = nullptr;
  TRect BorderExtent;
  bool Enabled = true;
  bool Focused = false;
  bool HasBackground = false;
  bool HasContentOffsets = false;
  bool HasTextButtons = false;
  bool IsButtonReallyPressed = false;
  bool IsDesigning = false;
  bool IsInplace = false;
  bool IsSelected = false;
  bool Transparent = false;
  TRect InnerEditRect;
  TRect ShadowRect;
  int LastPressedButton = -1;
  int LastSelectedButton = -1;
  // The editor's buttons the two above showed (ButtonIndex).
  int LastPressedButtonIndex = -1;
  int LastSelectedButtonIndex = -1;
  int PressedButton = -1;
  int SelectedButton = -1;
  int Left = 0;
  int Top = 0;
  TColor TextColor = clWindowText;
  TcxEditPaintOptions PaintOptions;
  TcxEditPopupBorderStyle PopupBorderStyle = epbsDefault;
  // The editor's content options ask for pressed buttons' content to shift.
  bool OffsetButtonContent = true;
  TcxEditViewStates State;
  bool Calculated = false;
  int Data = 0;
  bool HasInnerEdit = false;
  int HitTestInfo = 0;
  bool IsContainerInnerControl = false;
  bool IsDBEditPaintCopyDrawing = false;
  HWND WindowHandle = nullptr;

  TcxEditDrawBackgroundEvent OnDrawBackground;
  TcxEditDrawButtonEvent OnDrawButton;
  TcxEditDrawButtonBackgroundEvent OnDrawButtonBackground;
  TcxEditDrawButtonBorderEvent OnDrawButtonBorder;
  TcxEditGetButtonStateEvent OnGetButtonState;
  TcxEditPaintEvent OnPaint;

  // Button borders by style; each leaves ARect as the background rectangle.
  virtual void Paint3DButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                   TColor& APenColor, TRect& AContentRect, TRect& ARect);
  virtual void PaintFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                     TColor& APenColor, TRect& AContentRect, TRect& ARect);
  virtual void PaintHotFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                        TColor& APenColor, TRect& AContentRect, TRect& ARect);
  virtual void PaintThemedButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                       TColor& APenColor, TRect& AContentRect, TRect& ARect);
  virtual void PaintSimpleButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                       TColor& APenColor, TRect& AContentRect, TRect& ARect);
  virtual void PaintUltraFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                          TColor& APenColor, TRect& AContentRect, TRect& ARect, bool AIsOffice11);
  virtual void PaintThemedButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, const TRect& ARect);
  virtual void PaintPlainButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, const TRect& ARect,
                                          TColor ABrushColor);
  void DrawButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, const TRect& ARect,
                            TColor ABrushColor);

 protected:
  void PaintContent(TcxCanvas* ACanvas) override;
  virtual void DrawButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TColor& ABrushColor,
                                TColor& APenColor, TRect& AContentRect, TRect& ARect);
  virtual void DrawButtonContent(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TRect AContentRect,
                                 TColor APenColor, bool AOffset);

 private:
  std::vector<TObject*> DrawingKept(TObject* AAlso);
};

using TcxEditGetDefaultButtonWidthEvent = TClosure<void(TObject* Sender, int AIndex, int& ADefaultWidth)>;
using TcxEditViewDataGetDisplayTextEvent = TClosure<void(TObject* Sender, String& AText)>;

DECLARE_ENUM(TcxEditContentOption, ecoShowFocusRectWhenInplace, ecoOffsetButtonContent)
using TcxEditContentOptions = TSet<TcxEditContentOption, 2>;
// Where an editor's content sits inside its client area.
struct TcxEditContentParams {
  TRect ExternalBorderBounds;
  TRect Offsets;
  TcxEditContentOptions Options;
  TSize SizeCorrection;
};
// Where a host shows an in-place editor: the item and record it edits, and
// whether the host's rows hold several lines of cells.
struct TcxInplaceEditPosition {
  TObject* Item = nullptr;
  int RecordIndex = 0;
};
struct TcxInplaceEditParams {
  bool MultiRowParent = false;
  TcxInplaceEditPosition Position;
};
class IcxCustomInnerEdit;

class TcxCustomEditViewData : public TObject {
  DECLARE_CLASS(TcxCustomEditViewData, TObject)
  TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AIsInplace);
  // The view data takes its settings from the properties once the object is
  // whole: a constructor would reach only this class's InitializeFromProperties
  // and FillEditContentParams, not a kind's own.
  void AfterConstruction() override;

  // The look and feel asks for themes and they can be drawn.
  static bool IsNativeStyle(TcxLookAndFeel* ALookAndFeel);
  // The theme state of the edit background: disabled 4, read-only 6,
  // focused 3 (5 before Vista), hot 2, else 1.
  virtual int GetNativeEditState(TcxCustomEditViewInfo* AViewInfo);
  virtual void InitializeFromProperties();
  virtual void FillEditContentParams(TcxEditContentParams& AParams);
  virtual void ResetViewState();
  virtual void GetValueText(const Variant&, String& AText) { AText.clear(); }
  // GetValueText, then OnGetDisplayText.
  // AViewInfo: the view info the text is for, when it has one (the handler may free it).
  void MakeDisplayTextFromValue(const Variant& AEditValue, String& AText, TcxCustomEditViewInfo* AViewInfo = nullptr);
  // The editor's capture button, -1 without editor.
  int CapturedButtonIndex() const;
  TcxEditPaintOptions EffectivePaintOptions() const;
  // The editor's inner focus, or Focused without an editor.
  bool InternalFocused() const;
  virtual void CalculateButtonThemeInfo(TcxEditButtonViewInfo* AButtonViewInfo);
  // Calculates for bounds moved to the origin; the view info's Left and Top
  // keep where they were.
  void CalculateEx(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                   TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  // Fills AViewInfo for the bounds, pointer and buttons.
  virtual void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                         TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  virtual TcxContainerState GetContainerStateAt(TcxCustomEditViewInfo* AViewInfo, const TPoint& P,
                                                TShiftState AShift);
  virtual TRect GetBorderExtent();
  virtual TRect GetBorderExtentByEdges(int ABorderWidth);
  virtual TRect GetBorderExtentByPainter();
  virtual TRect GetButtonsExtent();
  virtual TRect GetClientExtent(TcxCustomEditViewInfo* AViewInfo);
  virtual TcxEditBorderStyle GetBorderStyle();
  virtual TColor GetBorderColor();
  virtual bool HasShadow();
  virtual bool IsButtonPressable(TcxCustomEditViewInfo*, int) { return true; }
  virtual bool ShowsButtonPressed(TcxCustomEditViewInfo*, int) { return false; }
  virtual bool IgnoreButtonWhileStretching(int) { return false; }
  TcxEditButtonStyle ResolveButtonsStyle();

  // Sizes. The constant part is what borders and buttons take; the content
  // part what the value needs (nothing in the base class).
  virtual void MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                   TcxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize,
                                   const TcxEditSizeProperties& AEditSizeProperties);
  virtual TSize MeasureContent(TcxCanvas*, const Variant&, const TcxEditSizeProperties&) { return TSize(); }
  // The default content offsets: standalone (1, 1, 1, 3), in place (1, 1, 1, 1).
  virtual TRect GetDefaultContentOffsets();
  // What the content adds to its text: the content offsets and their correction.
  virtual TSize GetEditContentSizeCorrection();
  // Without a view info one is calculated for the largest bounds.
  TSize GetEditConstantPartSize(TcxCanvas* ACanvas, const TcxEditSizeProperties& AEditSizeProperties,
                                TSize& MinContentSize, TcxCustomEditViewInfo* AViewInfo = nullptr);
  TSize GetEditConstantPartSize(TcxCanvas* ACanvas, TSize& AMinContentSize, TcxCustomEditViewInfo* AViewInfo = nullptr);
  virtual TSize GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                   const TcxEditSizeProperties& AEditSizeProperties);
  // A negative requested width leaves the width to the content.
  TSize GetEditSize(TcxCanvas* ACanvas, const Variant& AEditValue, const TcxEditSizeProperties& AEditSizeProperties,
                    TcxCustomEditViewInfo* AViewInfo = nullptr);
  // Puts what the value shows into the view info (nothing in the base class).
  virtual void EditValueToDrawValue(TcxCanvas*, const Variant&, TcxCustomEditViewInfo*) {}

  TcxCustomEdit* Edit = nullptr;
  TcxCustomEditProperties* Properties;
  TcxCustomEditStyle* Style;
  bool IsInplace;
  TRect Bounds;
  bool ButtonsOnlyStyle = false;
  int ButtonVisibleCount = 0;
  TcxContainerState ContainerState;
  TRect ContentOffset;
  bool Enabled = true;
  bool Focused = false;
  bool IsDesigning = false;
  bool PreviewMode = false;
  bool Selected = false;
  bool HasCapture = false;          // the editor holds the mouse capture
  int CaptureButtonIndex = -1;      // the button that holds it
  TRect VisibleBounds;              // empty: Bounds less ContentOffset
  TcxEditGetDefaultButtonWidthEvent OnGetDefaultButtonWidth;
  TcxEditViewDataGetDisplayTextEvent OnGetDisplayText;
  // True once a hook of the application asked during a calculation (a
  // button's width, a button's state) freed the editor, the view info, the
  // properties or the style the calculation works with: the calculation
  // stopped there, any later one does nothing, and the caller uses nothing it
  // was calculating. Each step of a kind's own calculation that follows the
  // shared one asks first.
  bool Abandoned() const { return FAbandoned; }
  TObject* Data = nullptr;          // for descendants
  TcxEditContentParams EditContentParams;
  TAlignment HorzAlignment = taLeftJustify;
  TcxEditVertAlignment VertAlignment = taTopJustify;
  // The host's scroll bars inside the editor, or null.
  TControl* HScrollBar = nullptr;
  TControl* VScrollBar = nullptr;
  IcxCustomInnerEdit* InnerEdit = nullptr;
  TcxInplaceEditParams InplaceEditParams;
  bool IsSelected = false;
  bool IsValueSource = true;
  int MaxLineCount = 0;
  bool NativeStyle = false;
  TcxEditPaintOptions PaintOptions;
  int SelStart = 0;
  int SelLength = 0;
  TColor SelTextColor = clDefault;
  TColor SelBackgroundColor = clDefault;
  HWND WindowHandle = nullptr;

 protected:
  virtual void CalculateButtonsViewInfo(const TRect& ABounds, const TPoint& P, TShiftState AShift,
                                        TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  virtual void CalculateButtonBounds(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex, TRect& ButtonsRect);
  virtual void CalculateButtonViewInfo(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex, TRect& ButtonsRect);
  virtual void CheckButtonsOnly(TcxCustomEditViewInfo* AViewInfo, int APrevButtonsWidth, int AButtonsWidth);
  // Runs a hook of the application inside a calculation of AViewInfo; false,
  // and the view data abandoned, when the hook freed what the calculation
  // works with.
  template <class F>
  bool CallLayoutHook(TcxCustomEditViewInfo* AViewInfo, F&& ACall) {
    if (!CallUserCode({EditObject(), AViewInfo, Properties, Style}, ACall)) FAbandoned = true;
    return !FAbandoned;
  }
  TObject* EditObject() const;

 private:
  bool FAbandoned = false;
  int FLeftSideLeftmostButtonIndex = -1;
  int FLeftSideRightmostButtonIndex = -1;
  int FRightSideLeftmostButtonIndex = -1;
  int FRightSideRightmostButtonIndex = -1;
};

// Default buttons style by border style and by look-and-feel kind.
TcxEditButtonStyle cxDefaultButtonStyleByBorder(TcxEditBorderStyle ABorderStyle);
TcxEditButtonStyle cxDefaultButtonStyleByKind(TcxLookAndFeelKind AKind);
TcxLookAndFeelKind cxLookAndFeelKindByButtonsStyle(TcxEditButtonStyle AStyle);

// The width an edit button takes: its own width (at least the border size
// of 4), a glyph's width or its caption's (+3) plus the border (a caption at
// least the horizontal scroll-bar height), other kinds that height.
int cxCalcEditButtonWidth(TcxCanvas* ACanvas, const TcxEditButtonViewInfo* AButtonViewInfo);
// Vertical room the buttons' frames take by buttons style (native: the
// themed button's own margins).
int cxEditButtonsContentVerticalOffset(TcxEditButtonStyle AButtonsStyle, bool ANativeStyle = false);
// The frame and shadow, the background outside the client area (all of it
// with AFillInterior) and the buttons of an editor's view info; natively the
// themed frame filled by ANativeFlag's rule.
void cxDrawEditBackgroundAndButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFillInterior,
                                    TcxEditBackgroundPaintingStyle ANativeFlag = bpsSolid);
// The editor border's width for a border style under a skin painter or none.
int cxEditBorderWidth(TcxEditBorderStyle ABorderStyle, TcxCustomLookAndFeelPainterClass APainter);
// A glyph whose transparent colour shows the background colour (or nothing
// for clNone); disabled glyphs are drawn in the disabled look.
void cxDrawGlyphToCanvas(TcxCanvas* ACanvas, int X, int Y, TColor ABackgroundColor, bool AEnabled,
                         TBitmap* AGlyph);
// The same on a platform canvas; with ABackgroundBitmap the glyph is
// composed on that bitmap (its own picture showing through) and the bitmap
// drawn at (X, Y).
void cxDrawGlyphFromBitmap(TCanvas* ACanvas, int X, int Y, TBitmap* ABackgroundBitmap, TColor ABackgroundColor,
                           bool AEnabled, TBitmap* AGlyph);
// An image-list image drawn on a background colour at ARect's top-left.
void cxDrawImageListItemOpaque(TcxCanvas* ACanvas, TCustomImageList* AImages, int AImageIndex,
                               TColor ABackgroundColor, const TRect& ARect, bool AEnabled = true);
bool cxBitmapHasImage(TBitmap* ABitmap);
// The style asks for a shadow and the editor does not draw natively.
bool cxEditShadowVisible(TcxCustomEditViewData* AViewData);
// AShowButtons and at least one button in the properties.
bool cxEditHasVisibleButtons(TcxCustomEditProperties* AProperties, bool AShowButtons);

// The largest height or width an editor's content is measured at: a quarter of
// the integer range, so that the borders, buttons and offsets added to it never
// wrap a size negative.
inline constexpr int cxMaxEditContentExtent = 0x7FFFFFFF / 4;
// The height of ARowCount rows of ARowHeight pixels (negative counts and heights
// as 0), at most cxMaxEditContentExtent: a row count or font from a stored
// property, or a text of millions of lines, must not wrap it.
int cxEditRowsExtent(int ARowCount, int ARowHeight);
