// The owner-drawn push button of the editors' popups and dialogs: drawn by
// the look-and-feel painters, with a plain, drop-down and split kind, speed
// button groups and per-state colours. Its glyph and caption come from the
// button glyph object (cxButtonsGlyph.h).
#pragma once

#include "editors/family/cxButtonsGlyph.h"
#include "foundation/cxControlsTracking.h"
#include "foundation/cxLookAndFeels.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

class TcxCanvas;
class TcxCustomButton;

DECLARE_ENUM(TcxButtonKind, cxbkStandard, cxbkDropDown, cxbkDropDownButton)
DECLARE_ENUM(TcxButtonAssignedColor, cxbcDefault, cxbcDefaultText, cxbcDisabled, cxbcDisabledText, cxbcHot,
             cxbcHotText, cxbcNormal, cxbcNormalText, cxbcPressed, cxbcPressedText)
using TcxButtonAssignedColors = TSet<TcxButtonAssignedColor, 16>;
DECLARE_ENUM(TcxButtonInternalStateItem, bisDown, bisHot, bisPressed, bisMenuButtonPressed, bisMenuVisible,
             bisAccelExecute)
using TcxButtonInternalState = TSet<TcxButtonInternalStateItem, 8>;

using TcxButtonGetDrawParamsEvent =
    TClosure<void(TcxCustomButton* Sender, TcxButtonState AState, TColor& AColor, TFont* AFont)>;
using TcxButtonDropDownMenuPopupEvent =
    TClosure<void(TObject* Sender, TPopupMenu*& APopupMenu, bool& AHandled)>;

// The private messages the button posts to itself: open the drop-down menu,
// and the menu has closed.
inline constexpr UINT CM_CXBUTTON_DROPDOWNPOPUP = 0x8065;
inline constexpr UINT CM_CXBUTTON_CLOSEUPPOPUP = 0x8066;
// The width of a split button's arrow part.
inline constexpr int cxDropDownButtonPartWidth = 15;

// The painter class buttons draw with: the skin painter when there is one;
// an Office 2003 look draws buttons as the visual-style or classic look.
TcxCustomLookAndFeelPainterClass GetButtonPainter(TcxLookAndFeel* ALookAndFeel);

// ---------------------------------------------------------------------------
// TcxButtonColors
// ---------------------------------------------------------------------------

class TcxButtonColors : public TPersistent {
  DECLARE_CLASS(TcxButtonColors, TPersistent)
  explicit TcxButtonColors(TcxCustomButton* AButton);

  void Assign(TPersistent* Source) override;

  TColor Color(TcxButtonAssignedColor AIndex) const { return FColors[AIndex]; }
  void SetColor(TcxButtonAssignedColor AIndex, TColor AValue);
  TcxButtonAssignedColors AssignedColors() const { return FAssignedColors; }
  // Only while the button is designed; ignored at run time.
  void SetAssignedColors(TcxButtonAssignedColors AValue);

  TColor Default() const { return FColors[cxbcDefault]; }
  TColor DefaultText() const { return FColors[cxbcDefaultText]; }
  TColor Normal() const { return FColors[cxbcNormal]; }
  TColor NormalText() const { return FColors[cxbcNormalText]; }
  TColor Hot() const { return FColors[cxbcHot]; }
  TColor HotText() const { return FColors[cxbcHotText]; }
  TColor Pressed() const { return FColors[cxbcPressed]; }
  TColor PressedText() const { return FColors[cxbcPressedText]; }
  TColor Disabled() const { return FColors[cxbcDisabled]; }
  TColor DisabledText() const { return FColors[cxbcDisabledText]; }

  // The face and text colours of a drawing state, with the fallbacks of
  // unassigned entries (clDefault: the painter's own).
  TColor GetStateColor(TcxButtonState AState) const;
  TColor GetStateTextColor(TcxButtonState AState) const;
  static TcxButtonAssignedColor StateToColorIndex(TcxButtonState AState);

 private:
  TcxCustomButton* FButton;
  TcxButtonAssignedColors FAssignedColors;
  TColor FColors[10];
};

// ---------------------------------------------------------------------------
// TcxSpeedButtonOptions
// ---------------------------------------------------------------------------

class TcxSpeedButtonOptions : public TPersistent {
  DECLARE_CLASS(TcxSpeedButtonOptions, TPersistent)
  explicit TcxSpeedButtonOptions(TcxCustomButton* AOwner);

  void Assign(TPersistent* Source) override;
  void BeginUpdate() { ++FLockCount; }
  void CancelUpdate() { --FLockCount; }
  void EndUpdate();

  // The button acts as a speed button: in a group or not focusable.
  bool Active() const;
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool AValue);
  bool CanBeFocused() const { return FCanBeFocused; }
  void SetCanBeFocused(bool AValue);
  bool Down() const;
  void SetDown(bool AValue);
  bool Flat() const { return FFlat; }
  void SetFlat(bool AValue);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int AValue);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool AValue);
  bool Locked() const { return FLockCount > 0; }

 private:
  friend class TcxCustomButton;
  // Tells the group; false when the owner did not survive it.
  bool Changed();
  // The Down read with the button, once its group is known.
  void ApplyLoadedDown();

  bool FAllowAllUp = false;
  bool FCanBeFocused = true;
  int FGroupIndex = 0;
  bool FFlat = false;
  int FLockCount = 0;
  TcxCustomButton* FOwner;
  bool FTransparent = false;
  bool FLoadedDown = false;
  bool FIsLoadedDownAssigned = false;
};

// ---------------------------------------------------------------------------
// TcxCustomButton
// ---------------------------------------------------------------------------

// {6065B58B-C557-4464-A67D-64183FD13F25}
class IcxLookAndFeelContainer {
 public:
  virtual TcxLookAndFeel* GetLookAndFeel() = 0;

 protected:
  ~IcxLookAndFeelContainer() = default;
};

// {EF3FF483-9B69-46DF-95A4-D3A3810F63A5}: tells the look-and-feel module
// that the control draws its buttons itself.
class IcxButtonSelfPainted {
 protected:
  ~IcxButtonSelfPainted() = default;
};

class TcxCustomButton : public TCustomButton,
                        public IcxLookAndFeelContainer,
                        public IcxMouseTrackingCaller,
                        public IcxButtonSelfPainted {
  DECLARE_CLASS(TcxCustomButton, TCustomButton)
  explicit TcxCustomButton(TComponent* AOwner);
  ~TcxCustomButton() override;

  void Click() override;
  bool CanFocus() override;
  bool UpdateAction(TBasicAction* Action) override;
  bool Checked() override { return Down(); }
  void SetChecked(bool AValue) override { SetDown(AValue); }

  // ---- Properties
  TcxButtonColors* Colors() const { return FColors; }
  void SetColors(TcxButtonColors* AValue) { FColors->Assign(AValue); }
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* AValue);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(TBitmap* AValue) { FGlyph->SetGlyph(AValue); }
  int NumGlyphs() const { return FGlyph->NumGlyphs(); }
  void SetNumGlyphs(int AValue) { FGlyph->SetNumGlyphs(AValue); }
  TcxButtonGlyph* ButtonGlyph() const { return FGlyph; }
  TcxButtonKind Kind() const { return FKind; }
  void SetKind(TcxButtonKind AValue);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout AValue);
  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* AValue) { FLookAndFeel->Assign(AValue); }
  int Margin() const { return FMargin; }
  void SetMargin(int AValue);
  TcxButtonPaintStyle PaintStyle() const { return FPaintStyle; }
  void SetPaintStyle(TcxButtonPaintStyle AValue);
  TPopupAlignment PopupAlignment() const { return FPopupAlignment; }
  void SetPopupAlignment(TPopupAlignment AValue) { FPopupAlignment = AValue; }
  TComponent* PopupMenuComponent() const { return FPopupMenu; }
  // A platform popup menu or a component with the popup-menu interface;
  // anything else is stored as nil.
  void SetPopupMenuComponent(TComponent* AValue);
  // The platform's setter and query use the same slot.
  void SetPopupMenu(TPopupMenu* AValue) override;
  TPopupMenu* PopupMenu() override;
  int Spacing() const { return FSpacing; }
  void SetSpacing(int AValue);
  TcxSpeedButtonOptions* SpeedButtonOptions() const { return FSpeedButtonOptions; }
  void SetSpeedButtonOptions(TcxSpeedButtonOptions* AValue) { FSpeedButtonOptions->Assign(AValue); }
  bool UseSystemPaint() const { return FUseSystemPaint; }
  void SetUseSystemPaint(bool AValue) { FUseSystemPaint = AValue; }

  bool AllowAllUp() const { return FSpeedButtonOptions->AllowAllUp(); }
  void SetAllowAllUp(bool AValue) { FSpeedButtonOptions->SetAllowAllUp(AValue); }
  bool CanBeFocused() const { return FSpeedButtonOptions->CanBeFocused(); }
  void SetCanBeFocused(bool AValue) { FSpeedButtonOptions->SetCanBeFocused(AValue); }
  bool Down() const { return FInternalState.Contains(bisDown); }
  void SetDown(bool AValue) { FSpeedButtonOptions->SetDown(AValue); }
  int GroupIndex() const { return FSpeedButtonOptions->GroupIndex(); }
  void SetGroupIndex(int AValue) { FSpeedButtonOptions->SetGroupIndex(AValue); }

  TcxButtonInternalState InternalState() const { return FInternalState; }
  bool IsFocusedButton() const { return FIsFocused; }

  TcxButtonDropDownMenuPopupEvent OnDropDownMenuPopup;
  TcxButtonGetDrawParamsEvent OnGetDrawParams;

  // IcxLookAndFeelContainer
  TcxLookAndFeel* GetLookAndFeel() override { return FLookAndFeel; }
  // IcxMouseTrackingCaller
  void TrackedMouseLeft() override { HandleMouseLeave(); }

  // ---- Virtual operations introduced
  virtual bool FireDropDownMenuPopup(TPopupMenu*& APopupMenu);
  virtual bool ShowPopupMenuAt(TComponent* APopupMenu, int X, int Y);
  virtual TcxButtonGlyphClass GetGlyphClass();
  virtual TcxCustomLookAndFeelPainterClass GetPainter();
  virtual bool UsesNativeButtonPaint() { return false; }
  virtual TSize GetOptimalSize();

  // ---- Values the painting and input read (public for the tests and the
  // calculator, which draws its own buttons in the same states)
  TcxButtonState GetButtonState();
  bool IsHotTrackPainter();
  // The drop-down part in client coordinates: the whole button for
  // cxbkDropDown, the rightmost 15 pixels for a split button.
  TRect GetDropDownArrowRect();
  // Where the drop-down menu opens (screen), moved above the button when a
  // menu of AMenuHeight would pass the bottom of AWorkArea.
  static TPoint CalcDropDownMenuPosition(const TRect& AButtonScreenRect, TPopupAlignment AAlignment,
                                         int AMenuHeight, const TRect& AWorkArea);
  static TPopupAlignment FitPopupAlignment(const TPoint& P, TPopupAlignment AAlignment, const TRect& AWorkArea);
  void DropDown();

 protected:
  friend class TcxSpeedButtonOptions;
  friend class TcxButtonColors;
  friend class TcxButtonActionLink;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void HandleNotification(TComponent* AComponent, TOperation Operation) { Notification(AComponent, Operation); }
  // The glyph's image list, watched so that its freeing clears it.
  void SetGlyphImageList(TCustomImageList* AValue);
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void WndProc(TMessage& Message) override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void AdjustCreateParams(TCreateParams& Params);
  void DestroyWindowHandle() override;
  void SetButtonStyle(bool ADefault) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  TClass GetActionLinkClass() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  HPALETTE GetPalette();

  void HandleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) { MouseDown(Button, Shift, X, Y); }
  void HandleMouseMove(TShiftState Shift, int X, int Y) { MouseMove(Shift, X, Y); }
  void HandleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { MouseUp(Button, Shift, X, Y); }
  void HandleKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  void HandleDblClick(TShiftState Shift, int X, int Y);
  void HandleMouseEnter();
  void HandleMouseLeave();
  bool HandleContextPopup(TPoint MousePos);
  void ApplyActionChange(TObject* Sender, bool CheckDefaults) { ActionChange(Sender, CheckDefaults); }
  bool GetChecked() { return Down(); }

  virtual void DrawItem(const DRAWITEMSTRUCT& DrawItemStruct);
  // False when the draw-parameters handler freed the button.
  bool PaintButton();
  void DrawButtonBackground(const TRect& R, TcxButtonState AState, TColor AColor);
  bool SetCanvasColors(TcxButtonState AState, TColor& AFaceColor);
  void UpdateImageInfo();
  void SetPressedFromPoint(const TPoint& P);
  void ShowDropDownMenu();
  void DropDownMenuClosed();
  void NotifyGroup();
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  void GlyphChanged(TObject* Sender);
  // Whether the popup menu took the key; true too when asking freed the button.
  bool OfferKeyToPopupMenu(TWMKey& Message);

  void CNDrawItem(TWMDrawItem& Message);
  void CNMeasureItem(TWMMeasureItem& Message);
  void CNCommandButton(TWMCommand& Message);
  void CNKeyDown(TWMKey& Message);
  void CNSysKeyDown(TWMKey& Message);
  void CMDialogCharButton(TWMKey& Message);
  void CMButtonPressed(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void WMCaptureChanged(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);

 private:
  bool FAutoSize = false;
  TcxButtonInternalState FInternalState;
  TcxCanvas* FCanvas = nullptr;
  TcxButtonColors* FColors = nullptr;
  TControlCanvas* FControlCanvas = nullptr;
  TPopupMenu* FDropDownMenu = nullptr;
  bool FIsFocused = false;
  TcxButtonKind FKind = cxbkStandard;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  bool FIsDropDownMenuClosing = false;
  // The press took the mouse for a button that cannot be focused: the release
  // lets it go even when a handler made the button focusable in between.
  bool FHoldsPressCapture = false;
  bool FIsPaintDefault = false;
  bool FIsPaintPressed = false;
  TcxButtonPaintStyle FPaintStyle = bpsDefault;
  TPopupAlignment FPopupAlignment = paLeft;
  TComponent* FPopupMenu = nullptr;
  TcxSpeedButtonOptions* FSpeedButtonOptions = nullptr;
  bool FUseSystemPaint = false;
  TcxButtonGlyph* FGlyph = nullptr;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  bool FDestroyingButton = false;
};

class TcxButton : public TcxCustomButton {
  DECLARE_CLASS(TcxButton, TcxCustomButton)
  using TcxCustomButton::TcxCustomButton;
};

// The action link of a button: the action's image index reaches the glyph.
class TcxButtonActionLink : public TButtonActionLink {
  DECLARE_CLASS(TcxButtonActionLink, TButtonActionLink)
  using TButtonActionLink::TButtonActionLink;
  ~TcxButtonActionLink() override;
  void SetImageIndex(int Value) override;
};

// The module's start-up and shutdown: the shutdown frees a glyph cache that
// outlived its buttons.
void cxButtonsInitialize();
void cxButtonsFinalize();
