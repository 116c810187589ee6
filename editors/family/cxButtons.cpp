/*
 * Draws an owner-drawn push button and runs its mouse, keyboard, drop-down menu and speed-button
 * behaviour. Input messages set flags in FInternalState and invalidate the window; the paint
 * request returns as CN_DRAWITEM to DrawItem, which turns the flags into one button state, and
 * PaintButton draws from that state with the colours helper. Opening and closing the menu go
 * through messages posted to the button's own window, so the menu's loop starts after the handler
 * that asked for it has ended. Grouped buttons under one parent keep in step through
 * CM_BUTTONPRESSED. Where application handlers may free the button, CallUserCode or an alive scope
 * reports it, and the method then returns without touching its members.
 */
#include "editors/family/cxButtons.h"

#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"

// A skin comes first, then the look's own painter. The Office 11 style is replaced: by the themed
// painter where button themes can be used, by the standard one otherwise. A look with no painter
// also gets the standard one, because callers use the result without a null test.
TcxCustomLookAndFeelPainterClass GetButtonPainter(TcxLookAndFeel* ALookAndFeel) {
  if (TcxCustomLookAndFeelPainterClass skin = ALookAndFeel->SkinPainter()) return skin;
  TcxCustomLookAndFeelPainterClass painter = ALookAndFeel->Painter();
  if (painter && painter->LookAndFeelStyle() == lfsOffice11)
    return dxIsThemeUsableFor(totButton) ? TcxWinXPLookAndFeelPainter::Instance()
                                         : TcxStandardLookAndFeelPainter::Instance();
  return painter ? painter : TcxStandardLookAndFeelPainter::Instance();
}

namespace {

// The dynamic cast also accepts painters derived from the themed one, which PaintButton then
// treats the same way.
bool IsWinXPButtonPainter(TcxCustomLookAndFeelPainterClass APainter) {
  return dynamic_cast<const TcxWinXPLookAndFeelPainter*>(APainter) != nullptr;
}

// The platform's popup menus and the components that stand for one.
bool IsPopupMenuComponent(TComponent* AValue) {
  return dynamic_cast<TPopupMenu*>(AValue) || dynamic_cast<IcxMenuPopupSource*>(AValue);
}

// Rebuilds the shift state for presses that WndProc keeps from the system button. The key flags of
// a mouse message carry no Alt, so Alt is read from the keyboard state, where a negative value
// means the key is down.
TShiftState ButtonShiftFromKeys(WPARAM AKeys) {
  TShiftState shift;
  if (AKeys & MK_SHIFT) shift.Include(ssShift);
  if (AKeys & MK_CONTROL) shift.Include(ssCtrl);
  if (AKeys & MK_LBUTTON) shift.Include(ssLeft);
  if (AKeys & MK_RBUTTON) shift.Include(ssRight);
  if (AKeys & MK_MBUTTON) shift.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  return shift;
}

// Moves each edge inwards, so both dimensions shrink by twice ASize: 0..75 with a size of 3
// becomes 3..72.
void ButtonDeflateRect(TRect& R, int ASize) {
  R.Left += ASize;
  R.Top += ASize;
  R.Right -= ASize;
  R.Bottom -= ASize;
}

// The theme's push-button part and its normal state.
constexpr int kButtonThemePushButton = 1;
constexpr int kButtonThemeNormalState = 1;

// Takes the nearest monitor, so a point off every screen still gets a work area, for instance when
// the button hangs over a screen edge.
TRect ButtonWorkAreaAt(const TPoint& P) {
  TRect area;
  cxMonitorWorkArea(MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST), area);
  return area;
}

}   // namespace

// ===========================================================================
// TcxButtonColors
// ===========================================================================

namespace {
// The colour index is a template argument, which gives each published colour its own getter and
// setter without a captured index.
template <TcxButtonAssignedColor I>
TColor ButtonColorGet(TcxButtonColors* AColors) {
  return AColors->Color(I);
}
template <TcxButtonAssignedColor I>
void ButtonColorSet(TcxButtonColors* AColors, TColor AValue) {
  AColors->SetColor(I, AValue);
}
template <TcxButtonAssignedColor I>
void PublishButtonColor(TClassBuilder<TcxButtonColors>& b, const Char* AName) {
  auto& prop = b.Prop(AName, [](TcxButtonColors* c) { return ButtonColorGet<I>(c); },
                      [](TcxButtonColors* c, TColor v) { ButtonColorSet<I>(c, v); });
  // A colour is written to a stored form only while it belongs to the assigned set; the others
  // come back as clDefault from the constructor.
  prop.Stored = [](TObject* o) { return static_cast<TcxButtonColors*>(o)->AssignedColors().Contains(I); };
}
}   // namespace

BEGIN_CLASS(TcxButtonColors, TPersistent, nullptr)
  PublishButtonColor<cxbcDefault>(b, L"Default");
  PublishButtonColor<cxbcDefaultText>(b, L"DefaultText");
  PublishButtonColor<cxbcNormal>(b, L"Normal");
  PublishButtonColor<cxbcNormalText>(b, L"NormalText");
  PublishButtonColor<cxbcHot>(b, L"Hot");
  PublishButtonColor<cxbcHotText>(b, L"HotText");
  PublishButtonColor<cxbcPressed>(b, L"Pressed");
  PublishButtonColor<cxbcPressedText>(b, L"PressedText");
  PublishButtonColor<cxbcDisabled>(b, L"Disabled");
  PublishButtonColor<cxbcDisabledText>(b, L"DisabledText");
END_CLASS

TcxButtonColors::TcxButtonColors(TcxCustomButton* AButton) : FButton(AButton) {
  // clDefault marks a colour as unassigned. The fallbacks in GetStateColor and GetStateTextColor
  // depend on unassigned entries holding it.
  for (TColor& c : FColors) c = clDefault;
}

// Colours and assigned set are copied together rather than through SetColor, so they stay
// consistent and the button is invalidated once. FButton is left alone: the target keeps its own
// button.
void TcxButtonColors::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxButtonColors*>(Source)) {
    std::copy(std::begin(source->FColors), std::end(source->FColors), std::begin(FColors));
    FAssignedColors = source->FAssignedColors;
    if (FButton) FButton->Invalidate();
    return;
  }
  TPersistent::Assign(Source);
}

// clDefault and clNone both mean "unassign". Any other value that differs from the held one is
// stored and enters the assigned set; since an unassigned entry holds clDefault, the first real
// colour always differs and is recorded.
void TcxButtonColors::SetColor(TcxButtonAssignedColor AIndex, TColor AValue) {
  if (AValue == clDefault || AValue == clNone) {
    FColors[AIndex] = clDefault;
    FAssignedColors.Exclude(AIndex);
  } else if (FColors[AIndex] != AValue) {
    FColors[AIndex] = AValue;
    FAssignedColors.Include(AIndex);
  }
  if (FButton) FButton->Invalidate();
}

void TcxButtonColors::SetAssignedColors(TcxButtonAssignedColors AValue) {
  // The set can be edited directly only at design time and with a button attached; otherwise it
  // follows from SetColor.
  if (!FButton || !FButton->ComponentState().Contains(csDesigning)) return;
  for (int i = cxbcDefault; i <= cxbcPressedText; ++i) {
    const auto index = TcxButtonAssignedColor(i);
    // Leaving an index out of the set clears its colour. Putting in an index that has no colour is
    // refused, because GetStateColor would then return clDefault as an assigned colour instead of
    // taking its fallback.
    if (!AValue.Contains(index))
      FColors[index] = clDefault;
    else if (FColors[index] == clDefault)
      AValue.Exclude(index);
  }
  FAssignedColors = AValue;
  FButton->Invalidate();
}

// Gives the index of the face colour; the normal state, and any state not named here, uses
// cxbcNormal.
TcxButtonAssignedColor TcxButtonColors::StateToColorIndex(TcxButtonState AState) {
  switch (AState) {
    case cxbsDefault: return cxbcDefault;
    case cxbsHot: return cxbcHot;
    case cxbsPressed: return cxbcPressed;
    case cxbsDisabled: return cxbcDisabled;
    default: return cxbcNormal;
  }
}

// Takes the state's own colour if assigned. Otherwise the normal state falls back to the Default
// entry and the other states fall back to the Normal entry, one step only. With only Normal
// assigned red, hot gives red; with only Default assigned, normal gives that colour and hot gives
// clDefault, which leaves the choice to the painter.
TColor TcxButtonColors::GetStateColor(TcxButtonState AState) const {
  const TcxButtonAssignedColor index = StateToColorIndex(AState);
  if (FAssignedColors.Contains(index)) return FColors[index];
  if (index == cxbcNormal) return FColors[cxbcDefault];
  return FColors[cxbcNormal];
}

TColor TcxButtonColors::GetStateTextColor(TcxButtonState AState) const {
  // Each text colour has to follow its face colour directly in TcxButtonAssignedColor, for example
  // cxbcHot and then cxbcHotText; reordering the enum would break this step.
  const auto index = TcxButtonAssignedColor(StateToColorIndex(AState) + 1);
  if (FAssignedColors.Contains(index)) return FColors[index];
  if (index == cxbcNormalText) return FColors[cxbcDefaultText];
  return FColors[cxbcNormalText];
}

// ===========================================================================
// TcxSpeedButtonOptions
// ===========================================================================

BEGIN_CLASS(TcxSpeedButtonOptions, TPersistent, nullptr)
  using O = TcxSpeedButtonOptions;
  DefaultValue(b.Prop(L"AllowAllUp", &O::AllowAllUp, &O::SetAllowAllUp), false);
  DefaultValue(b.Prop(L"CanBeFocused", &O::CanBeFocused, &O::SetCanBeFocused), true);
  DefaultValue(b.Prop(L"Down", &O::Down, &O::SetDown), false);
  DefaultValue(b.Prop(L"Flat", &O::Flat, &O::SetFlat), false);
  DefaultValue(b.Prop(L"GroupIndex", &O::GroupIndex, &O::SetGroupIndex), 0);
  DefaultValue(b.Prop(L"Transparent", &O::Transparent, &O::SetTransparent), false);
END_CLASS

TcxSpeedButtonOptions::TcxSpeedButtonOptions(TcxCustomButton* AOwner) : FOwner(AOwner) {}

// The order matters: SetDown forces the value to false while the group index is 0, so the group
// has to be set before Down. The setters also notify this button's group as they go.
void TcxSpeedButtonOptions::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxSpeedButtonOptions*>(Source)) {
    SetGroupIndex(source->GroupIndex());
    SetAllowAllUp(source->AllowAllUp());
    SetCanBeFocused(source->CanBeFocused());
    SetDown(source->Down());
    SetFlat(source->Flat());
    SetTransparent(source->Transparent());
    return;
  }
  TPersistent::Assign(Source);
}

// Speed-button behaviour applies as soon as the button belongs to a group or gives up the focus.
// With group 0 and CanBeFocused true it is an ordinary button, and Flat and Transparent don't
// show.
bool TcxSpeedButtonOptions::Active() const { return FOwner && (FGroupIndex != 0 || !FCanBeFocused); }

bool TcxSpeedButtonOptions::Down() const {
  // Between reading and Loaded the waiting value is reported, since bisDown has not been set yet.
  if (FIsLoadedDownAssigned) return FLoadedDown;
  return FOwner && FOwner->FInternalState.Contains(bisDown);
}

// The flag is cleared before SetDown is called. Otherwise Down() would still answer with
// FLoadedDown, SetDown would see no difference and bisDown would never be set.
void TcxSpeedButtonOptions::ApplyLoadedDown() {
  if (!FIsLoadedDownAssigned) return;
  FIsLoadedDownAssigned = false;
  SetDown(FLoadedDown);
}

// False means that the owner has been freed, and these options with it, so the caller must return
// without reading a field. With no owner there is nobody to tell and the answer is true.
bool TcxSpeedButtonOptions::Changed() {
  // The other buttons of the group raise themselves and uncheck their
  // actions, whose clients' handlers may free the owner.
  return !FOwner || CallUserCode({FOwner}, [&] { FOwner->NotifyGroup(); });
}

// The count has to go down before Changed is called, because NotifyGroup returns at once while the
// options are locked.
void TcxSpeedButtonOptions::EndUpdate() {
  --FLockCount;
  Changed();
}

void TcxSpeedButtonOptions::SetAllowAllUp(bool AValue) {
  if (FAllowAllUp == AValue) return;
  FAllowAllUp = AValue;
  Changed();
}

void TcxSpeedButtonOptions::SetCanBeFocused(bool AValue) {
  if (FCanBeFocused == AValue) return;
  FCanBeFocused = AValue;
  // Changed comes first in the test: when it is false, FOwner can no longer be read. The same
  // order is used in SetFlat and SetTransparent.
  if (Changed() && FOwner) FOwner->Invalidate();
}

// Pressing tells the group and raising does not. Example: in group 1 without AllowAllUp, A is down
// and B is pressed. B sets its own bisDown and notifies; A receives the message, locks its options
// and is raised, which the lock permits although a direct SetDown(false) on A would be refused.
void TcxSpeedButtonOptions::SetDown(bool AValue) {
  if (!FOwner) return;
  // A stored definition holds Down before GroupIndex: while the button is
  // read, the value waits for the group it belongs to (applied in Loaded).
  if (FOwner->ComponentState().Contains(csLoading)) {
    FLoadedDown = AValue;
    FIsLoadedDownAssigned = true;
    return;
  }
  // A button outside any group cannot stay down, so a request to press it becomes a request to
  // raise it.
  if (FGroupIndex == 0) AValue = false;
  const bool down = Down();
  if (AValue == down) return;
  // The last down button of a group cannot be raised directly.
  if (down && !FAllowAllUp && FGroupIndex != 0 && !Locked()) return;
  if (AValue) {
    // Set before Changed, because the other buttons ask this one whether it is down when they
    // decide to raise themselves.
    FOwner->FInternalState.Include(bisDown);
    if (!Changed()) return;
  } else {
    FOwner->FInternalState.Exclude(bisDown);
  }
  FOwner->Invalidate();
}

void TcxSpeedButtonOptions::SetFlat(bool AValue) {
  if (FFlat == AValue) return;
  FFlat = AValue;
  // Flat alters the drawing only of an active speed button, so an ordinary one isn't repainted.
  if (Changed() && Active() && FOwner) FOwner->Invalidate();
}

void TcxSpeedButtonOptions::SetGroupIndex(int AValue) {
  if (FGroupIndex == AValue) return;
  FGroupIndex = AValue;
  // Joining a group announces this button's settings to it. On leaving, FGroupIndex is already 0
  // when SetDown runs, so the rule that protects the last down button doesn't apply and the button
  // is raised.
  if (AValue != 0)
    Changed();
  else
    SetDown(false);
}

void TcxSpeedButtonOptions::SetTransparent(bool AValue) {
  if (FTransparent == AValue) return;
  FTransparent = AValue;
  if (Changed() && Active() && FOwner) FOwner->Invalidate();
}

// ===========================================================================
// TcxCustomButton
// ===========================================================================

BEGIN_CLASS(TcxCustomButton, TCustomButton, nullptr)
  using B = TcxCustomButton;
  // The CN_ messages are notifications that Windows sends to the parent window and the parent
  // hands back to the control. Drawing, measuring and clicks of an owner-drawn button arrive this
  // way.
  b.Message<&B::CNDrawItem>(CN_DRAWITEM);
  b.Message<&B::CNMeasureItem>(CN_MEASUREITEM);
  b.Message<&B::CNCommandButton>(CN_COMMAND);
  b.Message<&B::CNKeyDown>(CN_KEYDOWN);
  b.Message<&B::CNSysKeyDown>(CN_SYSKEYDOWN);
  b.Message<&B::CMDialogCharButton>(CM_DIALOGCHAR);
  b.Message<&B::CMButtonPressed>(CM_BUTTONPRESSED);
  b.Message<&B::CMMouseEnter>(CM_MOUSEENTER);
  b.Message<&B::CMMouseLeave>(CM_MOUSELEAVE);
  b.Message<&B::CMEnabledChanged>(CM_ENABLEDCHANGED);
  b.Message<&B::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&B::WMCaptureChanged>(WM_CAPTURECHANGED);
  b.Message<&B::WMContextMenu>(WM_CONTEXTMENU);
  b.Message<&B::WMEraseBkgnd>(WM_ERASEBKGND);
  b.Message<&B::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
END_CLASS

BEGIN_CLASS(TcxButton, TcxCustomButton, (ConstructWith<TcxButton, TComponent>))
  using B = TcxButton;
  PublishControl(b, {L"Action", L"Align"});
  // Published here for direct access but never stored: the setting is also published under
  // SpeedButtonOptions, and writing both would store it twice. CanBeFocused, Down and GroupIndex
  // are handled alike.
  DefaultValue(b.Prop(L"AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp), false).Stored = [](TObject*) {
    return false;
  };
  PublishControl(b, {L"Anchors", L"BiDiMode"});
  DefaultValue(b.Prop(L"Cancel", &B::Cancel, &B::SetCancel), false);
  DefaultValue(b.Prop(L"CanBeFocused", &B::CanBeFocused, &B::SetCanBeFocused), true).Stored = [](TObject*) {
    return false;
  };
  PublishControl(b, {L"Caption"});
  b.Prop(L"Colors", &B::Colors, &B::SetColors).Stored = [](TObject* o) {
    return !static_cast<B*>(o)->Colors()->AssignedColors().Empty();
  };
  PublishControl(b, {L"Constraints"});
  DefaultValue(b.Prop(L"Default", &B::Default, &B::SetDefault), false);
  DefaultValue(b.Prop(L"Down", &B::Down, &B::SetDown), false).Stored = [](TObject*) { return false; };
  PublishControl(b, {L"DragCursor", L"DragKind", L"DragMode"});
  b.Prop(L"DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu);
  PublishControl(b, {L"Enabled", L"Font"});
  b.Prop(L"Glyph", &B::Glyph, &B::SetGlyph).Stored = [](TObject* o) { return !static_cast<B*>(o)->Glyph()->Empty(); };
  DefaultValue(b.Prop(L"GroupIndex", &B::GroupIndex, &B::SetGroupIndex), 0).Stored = [](TObject*) {
    return false;
  };
  DefaultValue(b.Prop(L"Kind", &B::Kind, &B::SetKind), cxbkStandard);
  DefaultValue(b.Prop(L"Layout", &B::Layout, &B::SetLayout), blGlyphLeft);
  b.Prop(L"LookAndFeel", &B::LookAndFeel, &B::SetLookAndFeel);
  DefaultValue(b.Prop(L"Margin", &B::Margin, &B::SetMargin), -1);
  DefaultValue(b.Prop(L"ModalResult", &B::ModalResult, &B::SetModalResult), 0);
  DefaultValue(b.Prop(L"NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs), 1);
  DefaultValue(b.Prop(L"PaintStyle", &B::PaintStyle, &B::SetPaintStyle), bpsDefault);
  PublishControl(b, {L"ParentBiDiMode", L"ParentFont", L"ParentShowHint"});
  DefaultValue(b.Prop(L"PopupAlignment", &B::PopupAlignment, &B::SetPopupAlignment), paLeft);
  b.Prop(L"PopupMenu", &B::PopupMenuComponent, &B::SetPopupMenuComponent);
  PublishControl(b, {L"ShowHint"});
  DefaultValue(b.Prop(L"Spacing", &B::Spacing, &B::SetSpacing), 4);
  b.Prop(L"SpeedButtonOptions", &B::SpeedButtonOptions, &B::SetSpeedButtonOptions);
  PublishControl(b, {L"TabOrder"});
  DefaultValue(b.Publish(L"TabStop"), true);
  DefaultValue(b.Prop(L"UseSystemPaint", &B::UseSystemPaint, &B::SetUseSystemPaint), false);
  PublishControl(b, {L"Visible"});
  DefaultValue(b.Prop(L"WordWrap", &B::WordWrap, &B::SetWordWrap), false);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver"});
  b.Prop(L"OnDropDownMenuPopup", [](B* o) { return o->OnDropDownMenuPopup; },
         [](B* o, TcxButtonDropDownMenuPopupEvent v) { o->OnDropDownMenuPopup = v; });
  PublishControl(b, {L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit"});
  b.Prop(L"OnGetDrawParams", [](B* o) { return o->OnGetDrawParams; },
         [](B* o, TcxButtonGetDrawParamsEvent v) { o->OnGetDrawParams = v; });
  PublishControl(b, {L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS

TcxCustomButton::TcxCustomButton(TComponent* AOwner) : TCustomButton(AOwner) {
  // The members are built in order of use: FCanvas wraps FControlCanvas and so comes after it, and
  // the change events are bound as soon as their objects exist.
  FGlyph = GetGlyphClass().Create(this);
  FGlyph->OnChange = TNotifyEvent::Bind<&TcxCustomButton::GlyphChanged>(this);
  FColors = Make<TcxButtonColors>(this);
  FControlCanvas = Make<TControlCanvas>();
  FControlCanvas->SetControl(this);
  FCanvas = Make<TcxCanvas>(FControlCanvas);
  FLookAndFeel = Make<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TcxCustomButton::LookAndFeelChanged>(this);
  FSpeedButtonOptions = Make<TcxSpeedButtonOptions>(this);
  SetDoubleBuffered(true);
  // Tells the platform that the button covers its whole area, which goes with WMEraseBkgnd
  // skipping the background.
  controlStyle_ += csOpaque;
}

TcxCustomButton::~TcxCustomButton() {
  // Set first, so that CNDrawItem and the action link's destructor leave the button alone while
  // its parts go. Each pointer is cleared after its object is freed, since WndProc, NotifyGroup
  // and Notification test these pointers for null. FCanvas goes before the FControlCanvas it
  // wraps.
  FDestroyingButton = true;
  cxStopMouseTracking(this);
  TObject::Free(FSpeedButtonOptions);
  FSpeedButtonOptions = nullptr;
  TObject::Free(FLookAndFeel);
  FLookAndFeel = nullptr;
  TObject::Free(FColors);
  FColors = nullptr;
  TObject::Free(FGlyph);
  FGlyph = nullptr;
  TObject::Free(FCanvas);
  FCanvas = nullptr;
  TObject::Free(FControlCanvas);
  FControlCanvas = nullptr;
}

TcxButtonGlyphClass TcxCustomButton::GetGlyphClass() { return TcxButtonGlyphClass::Of<TcxButtonGlyph>(); }

TcxCustomLookAndFeelPainterClass TcxCustomButton::GetPainter() { return GetButtonPainter(FLookAndFeel); }

// The handler receives the menu by reference and may put another in its place. True means it has
// dealt with the request itself, and ShowDropDownMenu then shows nothing.
bool TcxCustomButton::FireDropDownMenuPopup(TPopupMenu*& APopupMenu) {
  bool handled = false;
  if (OnDropDownMenuPopup) OnDropDownMenuPopup(this, APopupMenu, handled);
  return handled;
}

bool TcxCustomButton::ShowPopupMenuAt(TComponent* APopupMenu, int X, int Y) {
  return cxShowPopupMenu(this, APopupMenu, X, Y);
}

TSize TcxCustomButton::GetOptimalSize() {
  // Accelerator marks are stripped, as they take no room on screen, and an empty caption is
  // measured as a space. With a caption 40 wide, an R 8 wide and text 16 high, the size is 40 + 3
  // * 8 = 64 by 16 * 14 / 8 = 28.
  String caption = cxStripAccelAmpersands(Caption());
  if (caption.empty()) caption = L" ";
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return TSize{Width(), Height()};   // the graphics module has shut down
  canvas->Font()->Assign(Font());
  const int width = canvas->TextWidth(caption) + 3 * canvas->TextWidth(L"R");
  const int height = MulDiv(canvas->TextHeight(L"Wg"), 14, 8);
  return TSize{width, height};
}

void TcxCustomButton::GlyphChanged(TObject*) { Invalidate(); }

void TcxCustomButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {
  // With system paint on, the new look may change whether the window needs the owner-draw style.
  // AdjustCreateParams chooses that only when a window is created, so the window is made again.
  if (FUseSystemPaint)
    RecreateWnd();
  else
    Invalidate();
}

// ---- Properties

void TcxCustomButton::SetDropDownMenu(TPopupMenu* AValue) {
  if (FDropDownMenu == AValue) return;
  // The old menu's notice stays: it may be the button's context menu as well.
  FDropDownMenu = AValue;
  if (FDropDownMenu) FDropDownMenu->FreeNotification(this);
}

void TcxCustomButton::SetKind(TcxButtonKind AValue) {
  if (FKind == AValue) return;
  FKind = AValue;
  RecreateWnd();
}

void TcxCustomButton::SetLayout(TButtonLayout AValue) {
  if (FLayout == AValue) return;
  FLayout = AValue;
  Invalidate();
}

void TcxCustomButton::SetMargin(int AValue) {
  // -1 is the lowest margin accepted; anything below it is ignored and the old margin stays.
  if (AValue < -1 || FMargin == AValue) return;
  FMargin = AValue;
  Invalidate();
}

void TcxCustomButton::SetPaintStyle(TcxButtonPaintStyle AValue) {
  if (FPaintStyle == AValue) return;
  FPaintStyle = AValue;
  Invalidate();
}

void TcxCustomButton::SetSpacing(int AValue) {
  if (FSpacing == AValue) return;
  FSpacing = AValue;
  Invalidate();
}

void TcxCustomButton::SetPopupMenuComponent(TComponent* AValue) {
  // A component that is neither a menu nor a popup source counts as null, so assigning one clears
  // the property.
  if (AValue && !IsPopupMenuComponent(AValue)) AValue = nullptr;
  if (FPopupMenu == AValue) return;
  // The old menu's notice stays: it may be the button's drop-down menu as well.
  FPopupMenu = AValue;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TcxCustomButton::SetPopupMenu(TPopupMenu* AValue) { SetPopupMenuComponent(AValue); }

// Null also when the assigned component is a popup source that isn't a TPopupMenu;
// HandleContextPopup therefore uses FPopupMenu itself.
TPopupMenu* TcxCustomButton::PopupMenu() { return dynamic_cast<TPopupMenu*>(FPopupMenu); }

void TcxCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomButton::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The fields are tested one by one, because the same menu may serve as both drop-down and
  // context menu.
  if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  // FGlyph may already be gone if the notice comes late in the destructor. The glyph is cleared
  // directly because SetGlyphImageList would also call RemoveFreeNotification on the list that is
  // being removed.
  if (FGlyph && AComponent == FGlyph->ImageList()) FGlyph->SetImageList(nullptr);
}

// The glyph keeps the list it takes its image from; the list may be freed
// with the button still there (a shared list replaced, its action list
// cleared), and the window made next reads it: the button hears of that.
void TcxCustomButton::SetGlyphImageList(TCustomImageList* AValue) {
  TCustomImageList* old = FGlyph->ImageList();
  // PaintButton gets here on each paint through UpdateImageInfo, so an unchanged list must cost
  // nothing and must not touch the notices again.
  if (old == AValue) return;
  if (old) old->RemoveFreeNotification(this);
  FGlyph->SetImageList(AValue);
  if (AValue) AValue->FreeNotification(this);
}

bool TcxCustomButton::CanResize(int& NewWidth, int& NewHeight) {
  // FAutoSize is never set here: sizing to GetOptimalSize is not offered.
  if (FAutoSize) {
    const TSize size = GetOptimalSize();
    NewWidth = size.cx;
    NewHeight = size.cy;
  }
  return TCustomButton::CanResize(NewWidth, NewHeight);
}

bool TcxCustomButton::CanFocus() {
  // At design time the button can take the focus whatever CanBeFocused says.
  return TCustomButton::CanFocus() && (CanBeFocused() || ComponentState().Contains(csDesigning));
}

// ---- Window

void TcxCustomButton::CreateParams(TCreateParams& Params) {
  TCustomButton::CreateParams(Params);
  AdjustCreateParams(Params);
}

void TcxCustomButton::AdjustCreateParams(TCreateParams& Params) {
  // The low four bits of a button's style hold its type, and the type is replaced as a whole while
  // the other bits stay: BS_DEFPUSHBUTTON (0x01) becomes BS_OWNERDRAW (0x0B). Adding the bit
  // without clearing the old type would produce a different one.
  if (!UsesNativeButtonPaint()) Params.Style = (Params.Style & ~0x0Fu) | BS_OWNERDRAW;
}

void TcxCustomButton::Loaded() {
  TCustomButton::Loaded();
  // Has to follow the inherited Loaded: while csLoading is still set, SetDown would only put the
  // value aside again.
  FSpeedButtonOptions->ApplyLoadedDown();
}

void TcxCustomButton::CreateHandle() {
  TCustomButton::CreateHandle();
  // The first paint finds its image made.
  FGlyph->CreateButtonImage(Enabled() ? cxbsNormal : cxbsDisabled);
}

void TcxCustomButton::DestroyWindowHandle() {
  // Sent, not posted: a posted message would be lost with the window, bisMenuVisible would stay
  // set, and DropDown would refuse to open the menu in the next window.
  if (FInternalState.Contains(bisMenuVisible) && WindowHandle())
    SendMessageW(WindowHandle(), CM_CXBUTTON_CLOSEUPPOPUP, 0, 0);
  TCustomButton::DestroyWindowHandle();
}

void TcxCustomButton::SetButtonStyle(bool ADefault) {
  // Windows keeps the default-button look in the same type bits as owner draw, so an owner-drawn
  // button must not take the inherited path. It remembers the wish in FIsFocused, which DrawItem
  // reads.
  if (UsesNativeButtonPaint()) {
    TCustomButton::SetButtonStyle(ADefault);
    return;
  }
  if (FIsFocused == ADefault) return;
  FIsFocused = ADefault;
  Refresh();
}

void TcxCustomButton::WndProc(TMessage& Message) {
  const bool designing = ComponentState().Contains(csDesigning);
  // FSpeedButtonOptions is tested because messages can still arrive once the destructor has freed
  // it.
  if (!designing && FSpeedButtonOptions && FSpeedButtonOptions->Active() && !CanBeFocused() &&
      (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)) {
    // A speed button that takes no focus: the system button never sees the
    // press, so there is no focus change and no system click.
    auto& mouse = reinterpret_cast<TWMMouse&>(Message);
    const TShiftState shift = ButtonShiftFromKeys(mouse.Keys);
    // Both presses are handled and answered here, so for such a button the double click never
    // reaches the conversion further down.
    if (Message.Msg == WM_LBUTTONDOWN)
      HandleMouseDown(mbLeft, shift, mouse.XPos, mouse.YPos);
    else
      HandleDblClick(shift, mouse.XPos, mouse.YPos);
    Message.Result = 0;
    return;
  }
  switch (Message.Msg) {
    case CM_CXBUTTON_DROPDOWNPOPUP:
      ShowDropDownMenu();
      return;
    case CM_CXBUTTON_CLOSEUPPOPUP:
      DropDownMenuClosed();
      return;
    case WM_LBUTTONDBLCLK:
      // The system button takes a double click as a second press.
      Message.Msg = WM_LBUTTONDOWN;
      break;
  }
  TCustomButton::WndProc(Message);
}

// ---- Drawing

TcxButtonState TcxCustomButton::GetButtonState() {
  // Disabled wins over pressed, pressed over hot, and hot over default. FIsPaintPressed and
  // FIsPaintDefault are worked out by DrawItem, so between paints the answer reflects the last
  // one.
  if (!Enabled()) return cxbsDisabled;
  if (FIsPaintPressed) return cxbsPressed;
  if (FInternalState.Contains(bisHot) && IsHotTrackPainter()) return cxbsHot;
  return FIsPaintDefault ? cxbsDefault : cxbsNormal;
}

bool TcxCustomButton::IsHotTrackPainter() {
  return !UsesNativeButtonPaint() && GetPainter()->IsButtonHotTrack() && Enabled();
}

void TcxCustomButton::CNDrawItem(TWMDrawItem& Message) {
  // A draw request can arrive while the button is being destroyed, when its canvas and painter
  // objects may already be freed.
  if (FDestroyingButton || ComponentState().Contains(csDestroying)) return;
  DrawItem(*Message.DrawItemStruct);
  Message.Result = TRUE;
}

void TcxCustomButton::CNMeasureItem(TWMMeasureItem& Message) {
  Message.MeasureItemStruct->itemWidth = UINT(Width());
  Message.MeasureItemStruct->itemHeight = UINT(Height());
  Message.Result = TRUE;
}

void TcxCustomButton::DrawItem(const DRAWITEMSTRUCT& DrawItemStruct) {
  // Windows lends the device context for this one message, so the canvas is detached again
  // afterwards, also when painting throws.
  FControlCanvas->SetHandle(DrawItemStruct.hDC);
  try {
    const bool active = FSpeedButtonOptions->Active();
    // Three things make the button look pressed: the system's selected state, unless the press was
    // on the menu part; an open menu on a cxbkDropDown button; and, for an active speed button,
    // being down or being held with the mouse over it. The last is needed because Windows never
    // sees the press of a button that takes no focus and so doesn't report it as selected.
    FIsPaintPressed =
        ((DrawItemStruct.itemState & ODS_SELECTED) && !FInternalState.Contains(bisMenuButtonPressed)) ||
        (FInternalState.Contains(bisMenuVisible) && FKind == cxbkDropDown) ||
        (active && (Down() || (FInternalState.Contains(bisHot) && FInternalState.Contains(bisPressed))));
    // A button that takes no focus never looks like the default one, whichever of the three
    // conditions holds.
    FIsPaintDefault = ((DrawItemStruct.itemState & ODS_FOCUS) ||
                       (Default() && ComponentState().Contains(csDesigning)) || FIsFocused) &&
                      CanBeFocused();
    // False means the button was freed while painting. FControlCanvas went with it, so even the
    // detaching below is skipped.
    if (!PaintButton()) return;
  } catch (...) {
    FControlCanvas->SetHandle(nullptr);
    throw;
  }
  FControlCanvas->SetHandle(nullptr);
}

bool TcxCustomButton::SetCanvasColors(TcxButtonState AState, TColor& AFaceColor) {
  FCanvas->Font()->Assign(Font());
  AFaceColor = FColors->GetStateColor(AState);
  TColor text = FColors->GetStateTextColor(AState);
  // Unassigned: the look's colour for the state, which keeps the button's
  // font colour where the look has none of its own.
  if (text == clDefault) text = GetPainter()->ButtonSymbolColor(AState, Font()->Color());
  FCanvas->Font()->SetColor(text);
  // The handler comes last, when face colour and font are complete, so its changes win over the
  // assigned colours and the painter's. False means it freed the button.
  return !OnGetDrawParams || CallUserCode({this}, [&] { OnGetDrawParams(this, AState, AFaceColor, FCanvas->Font()); });
}

bool TcxCustomButton::PaintButton() {
  // The system draws the button itself; true because the button is still there.
  if (UsesNativeButtonPaint()) return true;
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  TRect r = ClientRect();
  // Themed and skinned faces may leave parts of the rectangle uncovered, such as rounded corners.
  // What lies behind the button is painted first, since the background is never erased.
  if (IsWinXPButtonPainter(painter)) {
    TdxTheme theme = dxAcquireThemeHandle(totButton);
    if (theme && dxUxIsThemeBackgroundPartiallyTransparent(theme, kButtonThemePushButton, kButtonThemeNormalState))
      cxDrawParentThemeBackground(this, FCanvas, r);
  } else if (FLookAndFeel->SkinPainter()) {
    cxPaintParentControlsUnder(this, FCanvas, r);
  }
  TRect arrowRect;
  if (FKind == cxbkDropDownButton) {
    // The main part runs 2 pixels into the arrow part so that no gap shows between them. If the
    // part width were 15 on a button 100 wide, the arrow would take 85..100 and the main part
    // 0..87.
    arrowRect = TRect(r.Right - cxDropDownButtonPartWidth, r.Top, r.Right, r.Bottom);
    r.Right -= cxDropDownButtonPartWidth - 2;
  }
  const TcxButtonState state = GetButtonState();
  TColor face = clDefault;
  // The draw-parameters handler may free the button: nothing more is drawn then.
  if (!SetCanvasColors(state, face)) return false;
  DrawButtonBackground(r, state, face);

  // While pressed, glyph and caption move down and right together by the painter's shift.
  const int shift = state == cxbsPressed ? painter->ButtonTextShift() : 0;
  const TPoint offset{shift, shift};
  const int border = painter->ButtonBorderSize(state);
  // Clips glyph and caption to the inside of the current state's border, and on a split button
  // keeps them off the arrow.
  TRect content = ClientRect();
  ButtonDeflateRect(content, border);
  if (FKind == cxbkDropDownButton) content.Right -= cxDropDownButtonPartWidth - 2;
  FCanvas->SaveClipRegion();
  try {
    FCanvas->SetClipRegion(Make<TcxRegion>(content), roSet);
    // Image list and index are taken from the action on each paint, so a change made there shows
    // without a separate notice.
    UpdateImageInfo();
    TRect glyphClient = r;
    // The layout uses the default state's border, not the current one, so the caption keeps its
    // place when the border width differs between states.
    const int defaultBorder = painter->ButtonBorderSize(cxbsDefault);
    ButtonDeflateRect(glyphClient, defaultBorder);
    const int biDi = UseRightToLeftReading() ? (DT_RIGHT | DT_RTLREADING) : 0;
    FGlyph->Draw(FCanvas, glyphClient, offset, Caption(), FLayout, FMargin, FSpacing, state, biDi,
                 IsWinXPButtonPainter(painter), WordWrap(), FLookAndFeel->SkinPainter() != nullptr);
  } catch (...) {
    FCanvas->RestoreClipRegion();
    throw;
  }
  FCanvas->RestoreClipRegion();

  if (FKind == cxbkDropDownButton) {
    // The arrow looks pressed only while its menu is open. A press on the main part must not sink
    // it, so it then shows as hot if FIsFocused is set and as normal otherwise.
    TcxButtonState arrowState = state;
    if (FInternalState.Contains(bisMenuVisible))
      arrowState = cxbsPressed;
    else if (state == cxbsPressed)
      arrowState = FIsFocused ? cxbsHot : cxbsNormal;
    DrawButtonBackground(arrowRect, arrowState, face);
    painter->DrawScrollBarArrow(FCanvas, arrowRect, arrowState, adDown);
  }
  // The focus rectangle is left out while the menu is open.
  if (CanBeFocused() && Focused() && !FInternalState.Contains(bisMenuVisible))
    FCanvas->DrawFocusRect(painter->ButtonFocusRect(FCanvas, ClientRect()));
  return true;
}

// Flat and Transparent take effect only on a button that takes no focus; any other button gets the
// painter's complete face and returns early. For the rest the border, if there is one, is drawn
// first, and the inside is then filled under a clip region so that the border stays intact.
void TcxCustomButton::DrawButtonBackground(const TRect& R, TcxButtonState AState, TColor AColor) {
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  const bool flat = FSpeedButtonOptions->Flat(), transparent = FSpeedButtonOptions->Transparent();
  if (CanBeFocused() || (!flat && !transparent)) {
    painter->DrawButton(FCanvas, R, L"", AState, true, AColor, FCanvas->Font()->Color(), WordWrap(), false);
    return;
  }
  TRect r = R;
  const bool designing = ComponentState().Contains(csDesigning);
  // A flat button at rest has no border: when disabled, or when normal under a painter without hot
  // tracking. At design time the border stays so that the button can be found on the form.
  const bool quietFlat =
      flat && !designing && (AState == cxbsDisabled || (AState == cxbsNormal && !painter->IsButtonHotTrack()));
  if (!FLookAndFeel->SkinPainter() && !quietFlat && !FLookAndFeel->NativeStyle() &&
      FLookAndFeel->Kind() != lfOffice11) {
    painter->DrawButtonBorder(FCanvas, r, AState);
    const int border = painter->ButtonBorderSize(AState);
    ButtonDeflateRect(r, border);
  }
  FCanvas->SaveClipRegion();
  try {
    FCanvas->SetClipRegion(Make<TcxRegion>(r), roSet);
    const bool hot = FInternalState.Contains(bisHot);
    // A transparent button lets the parent show through while disabled, normal or hot, except that
    // a hot one gets a face if the painter tracks the mouse. A button held down with the mouse
    // elsewhere is in the pressed state and gets its face from the last branch.
    if (transparent && (AState == cxbsDisabled || hot || AState == cxbsNormal)) {
      if (hot && painter->IsButtonHotTrack())
        painter->DrawButton(FCanvas, r, L"", AState, false, AColor, FCanvas->Font()->Color(), WordWrap(), true);
      else
        cxPaintParentControlsUnder(this, FCanvas, r);
    } else {
      painter->DrawButton(FCanvas, r, L"", AState, false, AColor, FCanvas->Font()->Color(), WordWrap(), true);
    }
  } catch (...) {
    FCanvas->RestoreClipRegion();
    throw;
  }
  FCanvas->RestoreClipRegion();
}

// ---- Actions

void TcxCustomButton::UpdateImageInfo() {
  // With an action, list and index come from it, and the list is null if the action belongs to no
  // action list. A link without a usable action clears both. With neither action nor link nothing
  // is touched, so an image set on the glyph directly survives.
  auto* action = dynamic_cast<TCustomAction*>(Action());
  if (action && action->ActionList()) {
    SetGlyphImageList(action->Images());
    FGlyph->SetImageIndex(action->ImageIndex());
  } else if (action) {
    SetGlyphImageList(nullptr);
    FGlyph->SetImageIndex(action->ImageIndex());
  } else if (ActionLink()) {
    SetGlyphImageList(nullptr);
    FGlyph->SetImageIndex(-1);
  }
}

bool TcxCustomButton::UpdateAction(TBasicAction* Action) {
  const bool result = TCustomButton::UpdateAction(Action);
  // After the inherited call, because the update may have changed the action's image.
  UpdateImageInfo();
  return result;
}

void TcxCustomButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TCustomButton::ActionChange(Sender, CheckDefaults);
  UpdateImageInfo();
}

TClass TcxCustomButton::GetActionLinkClass() { return TcxButtonActionLink::StaticClass(); }

HPALETTE TcxCustomButton::GetPalette() { return Glyph()->Empty() ? nullptr : Glyph()->GetPalette(); }

IMPLEMENT_CLASS(TcxButtonActionLink, TButtonActionLink, (ConstructWith<TcxButtonActionLink, TObject>))

TcxButtonActionLink::~TcxButtonActionLink() {
  // The link may be destroyed as part of the button's own destruction, when the glyph is already
  // freed or about to be; it resets the image only on a button that lives on.
  auto* button = dynamic_cast<TcxCustomButton*>(ClientButton());
  if (button && !button->ComponentState().Contains(csDestroying) && !button->FDestroyingButton && button->FGlyph) {
    button->SetGlyphImageList(nullptr);
    button->FGlyph->SetImageIndex(-1);
  }
}

void TcxButtonActionLink::SetImageIndex(int Value) {
  TButtonActionLink::SetImageIndex(Value);
  if (auto* button = dynamic_cast<TcxCustomButton*>(ClientButton())) button->FGlyph->SetImageIndex(Value);
}

// ---- Mouse and keyboard

TRect TcxCustomButton::GetDropDownArrowRect() {
  // Only a split button has a separate arrow part. For the other kinds the whole client area is
  // returned, so on a cxbkDropDown button a press anywhere inside counts as a press on the menu
  // part.
  TRect r = ClientRect();
  if (FKind == cxbkDropDownButton) r.Left = r.Right - cxDropDownButtonPartWidth;
  return r;
}

void TcxCustomButton::SetPressedFromPoint(const TPoint& P) {
  // Records which part was pressed; Click, CNCommandButton and DrawItem read it later. On a split
  // button 100 wide with a part width of 15, x = 90 sets bisMenuButtonPressed and x = 40 sets
  // bisPressed.
  if (FKind == cxbkStandard) {
    FInternalState.Include(bisPressed);
    return;
  }
  if (GetDropDownArrowRect().Contains(P))
    FInternalState.Include(bisMenuButtonPressed);
  else
    FInternalState.Include(bisPressed);
}

void TcxCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The system button never sees this press and so doesn't capture the mouse. Without its own
  // capture the button would miss a release outside its bounds and stay pressed.
  if (!CanBeFocused() && WindowHandle()) {
    SetCapture(WindowHandle());
    FHoldsPressCapture = true;
  }
  if (!CallUserCode({this}, [&] { TCustomButton::MouseDown(Button, Shift, X, Y); })) return;
  if (Button == mbLeft) {
    SetPressedFromPoint(TPoint{X, Y});
    // The menu opens on the press, not on the release; CNCommandButton later drops the click that
    // belongs to it.
    if (FKind == cxbkDropDownButton && FInternalState.Contains(bisMenuButtonPressed)) DropDown();
  }
  Invalidate();
}

void TcxCustomButton::HandleDblClick(TShiftState Shift, int X, int Y) {
  if (!CanBeFocused() && WindowHandle()) {
    SetCapture(WindowHandle());
    FHoldsPressCapture = true;
  }
  // Only a grouped button raises the double-click event. In either case the press is recorded as
  // for a single click, so MouseUp toggles and clicks for the second press too.
  if (GroupIndex() != 0 && !CallUserCode({this}, [&] { DblClick(); })) return;
  SetPressedFromPoint(TPoint{X, Y});
  (void)Shift;
  Invalidate();
}

void TcxCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TCustomButton::MouseMove(Shift, X, Y); })) return;
  // With the mouse captured, moves outside the button arrive as well. Dropping bisHot there lets a
  // held speed button rise when the mouse leaves, and makes MouseUp ignore the release.
  if (ClientRect().Contains(TPoint{X, Y}))
    HandleMouseEnter();
  else if (FInternalState.Contains(bisHot))
    HandleMouseLeave();
}

void TcxCustomButton::HandleMouseEnter() {
  // Tracking is started before the early return, so a button that is already hot but no longer
  // tracked gets it back on the next move.
  if (!cxIsMouseTracking(this) && HandleAllocated()) cxStartMouseTracking(this, ClientRect(), this);
  if (FInternalState.Contains(bisHot)) return;
  FInternalState.Include(bisHot);
  if (Enabled()) Repaint();
}

void TcxCustomButton::HandleMouseLeave() {
  cxStopMouseTracking(this);
  if (!FInternalState.Contains(bisHot)) return;
  FInternalState.Exclude(bisHot);
  if (Enabled()) Invalidate();
}

void TcxCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A button that takes no focus gets no system click, so its toggle and click are made here,
  // provided the release is over the button and the press began on it. This is worked out before
  // the handlers run and the flags are cleared. Order: toggle Down, raise mouse up, clear the
  // press, release the capture, click.
  const bool toggle = !CanBeFocused() && Button == mbLeft && FInternalState.Contains(bisHot) &&
                      (FInternalState.Contains(bisPressed) ||
                       (FInternalState.Contains(bisMenuButtonPressed) && FKind == cxbkDropDown));
  // The group's other buttons may uncheck their actions, and the handlers
  // (mouse up, click) may free the button: nothing of it runs after one that did.
  if (toggle && !CallUserCode({this}, [&] { SetDown(!Down()); })) return;
  if (!CallUserCode({this}, [&] { TCustomButton::MouseUp(Button, Shift, X, Y); })) return;
  FInternalState.Exclude(bisPressed);
  FInternalState.Exclude(bisMenuButtonPressed);
  // Copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this button
  // while the call is still running.
  const bool heldCapture = FHoldsPressCapture;
  FHoldsPressCapture = false;
  // Releases only a capture this window still holds; a handler may have handed it to another
  // window.
  if ((heldCapture || !CanBeFocused()) && WindowHandle() && GetCapture() == WindowHandle()) ReleaseCapture();
  if (toggle && !CallUserCode({this}, [&] { Click(); })) return;
  Invalidate();
  // The press that closed the menu is over, so the next one may open it again.
  if (!FInternalState.Contains(bisMenuVisible)) FIsDropDownMenuClosing = false;
}

void TcxCustomButton::Click() {
  // False only when the press was on the menu part alone. A click from the keyboard or from code
  // has neither flag set and counts as one on the main part.
  const bool startedOnMain = FInternalState.Contains(bisPressed) ||
                             (!FInternalState.Contains(bisPressed) && !FInternalState.Contains(bisMenuButtonPressed));
  // A focusable button toggles here; one that takes no focus has already toggled in MouseUp and
  // must not do so twice. A click made by the accelerator doesn't toggle.
  if (CanBeFocused() && startedOnMain && !FInternalState.Contains(bisAccelExecute) &&
      !CallUserCode({this}, [&] { SetDown(!Down()); }))
    return;
  // For this kind a click opens the menu and the inherited click is not made.
  if (FKind == cxbkDropDown)
    DropDown();
  else
    TCustomButton::Click();
}

void TcxCustomButton::CNCommandButton(TWMCommand& Message) {
  // Windows reports a click for the whole window. On a split button whose arrow was pressed it is
  // dropped, since MouseDown has already asked for the menu.
  if (Message.NotifyCode == BN_CLICKED && FKind == cxbkDropDownButton &&
      FInternalState.Contains(bisMenuButtonPressed))
    return;
  DispatchInherited(TcxCustomButton::StaticClass(), &Message);
}

void TcxCustomButton::KeyDown(Word& Key, TShiftState Shift) {
  // Up or Down with Shift or Alt opens a split button's menu. The key is set to 0 even if the menu
  // is already showing, so nothing else acts on it.
  if (FKind == cxbkDropDownButton && (Key == VK_UP || Key == VK_DOWN) &&
      (Shift.Contains(ssAlt) || Shift.Contains(ssShift))) {
    if (!FInternalState.Contains(bisMenuVisible)) DropDown();
    Key = 0;
    return;
  }
  TCustomButton::KeyDown(Key, Shift);
}

// A platform menu asks its item's action for the item's state before it takes
// a shortcut: that update may free the button. A key whose asking lost the
// button is answered as taken, and nothing of the button is touched again.
bool TcxCustomButton::OfferKeyToPopupMenu(TWMKey& Message) {
  TObjectWatch self(this);
  return cxPopupMenuIsShortCut(FPopupMenu, Message) || !self;
}

void TcxCustomButton::CNKeyDown(TWMKey& Message) {
  // The context menu's shortcuts come before the button's own keys. After a true answer only
  // Message may be touched, since the button may be gone.
  if (OfferKeyToPopupMenu(Message)) {
    Message.Result = 1;
    return;
  }
  DispatchInherited(TcxCustomButton::StaticClass(), &Message);
}

void TcxCustomButton::CNSysKeyDown(TWMKey& Message) {
  if (OfferKeyToPopupMenu(Message)) {
    Message.Result = 1;
    return;
  }
  // Alt+Up and Alt+Down come as system keys: a split button opens its menu.
  if (FKind == cxbkDropDownButton && (Message.CharCode == VK_UP || Message.CharCode == VK_DOWN)) {
    if (!FInternalState.Contains(bisMenuVisible)) DropDown();
    Message.Result = 1;
    return;
  }
  DispatchInherited(TcxCustomButton::StaticClass(), &Message);
}

void TcxCustomButton::CMDialogCharButton(TWMKey& Message) {
  // A button that cannot take the focus, which at run time includes a speed button with
  // CanBeFocused off, lets the character pass on to other controls. While the click runs,
  // bisAccelExecute keeps Click from toggling Down.
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // The click's handler may free the button: the flag goes only from one still there.
    FInternalState.Include(bisAccelExecute);
    TAliveScope alive{this};
    try {
      Click();
    } catch (...) {
      if (alive) FInternalState.Exclude(bisAccelExecute);
      throw;
    }
    if (alive) FInternalState.Exclude(bisAccelExecute);
    Message.Result = 1;
    return;
  }
  DispatchInherited(TcxCustomButton::StaticClass(), &Message);
}

void TcxCustomButton::CMMouseEnter(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButton::StaticClass(), &Message); })) return;
  // A nonzero LParam names a child control that the mouse entered, as the platform passes this
  // message up to parents; only the button's own entry makes it hot.
  if (!ComponentState().Contains(csDesigning) && Message.LParam == 0) HandleMouseEnter();
}

void TcxCustomButton::CMMouseLeave(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButton::StaticClass(), &Message); })) return;
  if (Message.LParam == 0) HandleMouseLeave();
}

void TcxCustomButton::CMEnabledChanged(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButton::StaticClass(), &Message); })) return;
  // A button disabled under the mouse would otherwise still count as hot when it is enabled again.
  if (!Enabled()) FInternalState.Exclude(bisHot);
  Invalidate();
}

void TcxCustomButton::CMFontChanged(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButton::StaticClass(), &Message); })) return;
  Invalidate();
}

void TcxCustomButton::WMCaptureChanged(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButton::StaticClass(), &Message); })) return;
  // The capture has gone to another window or to none, so there is nothing left for MouseUp to
  // give back.
  if (GetCapture() != WindowHandle()) FHoldsPressCapture = false;
  if (ComponentState().Contains(csDesigning)) return;
  POINT p;
  GetCursorPos(&p);
  // With the mouse elsewhere no release will reach this button, so the press is forgotten. If the
  // mouse is still over it the flags stay, because MouseUp needs them to recognise the click.
  if (WindowFromPoint(p) != WindowHandle()) {
    FInternalState.Exclude(bisHot);
    FInternalState.Exclude(bisPressed);
    FInternalState.Exclude(bisMenuButtonPressed);
    Invalidate();
  }
}

// Reports the background as erased without painting it: PaintButton covers the client area, and
// erasing first would flicker.
void TcxCustomButton::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TcxCustomButton::WMWindowPosChanged(TMessage& Message) {
  // The resize handlers may free the button.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButton::StaticClass(), &Message); })) return;
  // Such a button shows the parent through itself, so after a move its old picture no longer
  // matches what lies behind it.
  if (FSpeedButtonOptions->Active() && FSpeedButtonOptions->Transparent() && !CanBeFocused()) Invalidate();
}

void TcxCustomButton::WMContextMenu(TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  if (ComponentState().Contains(csDesigning)) {
    DispatchInherited(TcxCustomButton::StaticClass(), &Message);
    return;
  }
  // The point (-1, -1) means the menu was asked for from the keyboard. It is passed on
  // unconverted, because HandleContextPopup recognises it by these values; a mouse point outside
  // the client area goes to the inherited handler.
  TPoint p{-1, -1};
  if (Message.XPos != -1 || Message.YPos != -1) {
    p = ScreenToClient(TPoint{Message.XPos, Message.YPos});
    if (!ClientRect().Contains(p)) {
      DispatchInherited(TcxCustomButton::StaticClass(), &Message);
      return;
    }
  }
  if (HandleContextPopup(p)) {
    Message.Result = 1;
    return;
  }
  // Unanswered: the parent is asked next, as for any child window (the
  // platform's own handler would raise OnContextPopup a second time).
  DispatchInherited(TControl::StaticClass(), &Message);
}

void TcxCustomButton::DoContextPopup(TPoint MousePos, bool& Handled) {
  TCustomButton::DoContextPopup(MousePos, Handled);
}

bool TcxCustomButton::HandleContextPopup(TPoint MousePos) {
  bool handled = false;
  // True if the button was freed, so that the caller stops there and doesn't dispatch to it again.
  if (!CallUserCode({this}, [&] { DoContextPopup(MousePos, handled); })) return true;
  if (handled) return true;
  // A request from the keyboard has no mouse point, so the menu opens at the button's top left
  // corner.
  if (MousePos.X == -1 && MousePos.Y == -1) MousePos = TPoint{0, 0};
  const TPoint screen = ClientToScreen(MousePos);
  return ShowPopupMenuAt(FPopupMenu, screen.X, screen.Y);
}

// ---- Drop-down menu

void TcxCustomButton::DropDown() {
  // Refused while the menu is showing, and also while the press that closed it is still being
  // handled; otherwise clicking the button to close its menu would open it again at once.
  if (FInternalState.Contains(bisMenuVisible) || FIsDropDownMenuClosing || !WindowHandle()) return;
  PostMessageW(WindowHandle(), CM_CXBUTTON_DROPDOWNPOPUP, 0, 0);
}

TPoint TcxCustomButton::CalcDropDownMenuPosition(const TRect& AButtonScreenRect, TPopupAlignment AAlignment,
                                                 int AMenuHeight, const TRect& AWorkArea) {
  // The menu hangs from the button's lower edge at its left, middle or right, and moves above the
  // button if it would pass the bottom of the work area. Button 100..200 by 500..525, menu height
  // 300, work area bottom 768: 525 + 300 = 825 is too low, so Y = 525 - (300 + 25 + 2) = 198, and
  // the menu ends at 498, 2 pixels above the button.
  TPoint p{AButtonScreenRect.Left, AButtonScreenRect.Bottom};
  if (AAlignment == paRight)
    p.X = AButtonScreenRect.Right;
  else if (AAlignment == paCenter)
    p.X = AButtonScreenRect.Left + AButtonScreenRect.Width() / 2;
  if (p.Y + AMenuHeight > AWorkArea.Bottom) p.Y -= AMenuHeight + AButtonScreenRect.Height() + 2;
  return p;
}

TPopupAlignment TcxCustomButton::FitPopupAlignment(const TPoint& P, TPopupAlignment AAlignment,
                                                   const TRect& AWorkArea) {
  if (P.X <= AWorkArea.Left) return paRight;
  if (P.X >= AWorkArea.Right) return paLeft;
  return AAlignment;
}

void TcxCustomButton::ShowDropDownMenu() {
  if (FKind == cxbkStandard) return;
  // The original menu is kept beside the one the handler may choose, so that the check below can
  // tell a freed original from a replacement.
  TPopupMenu* const given = FDropDownMenu;
  TPopupMenu* menu = given;
  TObjectWatch givenAlive(given);
  bool handled = false;
  if (!CallUserCode({this}, [&] { handled = FireDropDownMenuPopup(menu); }) || handled || !menu) return;
  // A handler that freed the menu it was given, and named no other, leaves
  // nothing to show.
  if (menu == given && !givenAlive.Alive()) return;
  // The flags change before the repaint, so the button already looks open when the menu appears;
  // bisMenuVisible also makes further DropDown calls return at once.
  FInternalState.Exclude(bisMenuButtonPressed);
  FInternalState.Include(bisMenuVisible);
  FIsDropDownMenuClosing = false;
  // Painting asks the application for the draw parameters, whose handler may
  // free the button or the menu.
  if (!CallUserCode({this, menu}, [&] { Repaint(); })) return;
  const TPoint topLeft = ClientToScreen(TPoint{0, 0});
  const TRect screenRect(topLeft.X, topLeft.Y, topLeft.X + Width(), topLeft.Y + Height());
  // Looked up for the button's lower left corner, so that a button spanning two monitors uses the
  // one its menu would hang into.
  const TRect workArea = ButtonWorkAreaAt(TPoint{topLeft.X, topLeft.Y + Height()});
  // Measuring runs the items' OnMeasureItem, which may free the button or the menu.
  int menuHeight = 0;
  if (!CallUserCode({this, menu}, [&] { menuHeight = cxCalculatePopupMenuHeight(menu); })) return;
  const TPoint p = CalcDropDownMenuPosition(screenRect, FPopupAlignment, menuHeight, workArea);
  // The menu may be shared with other controls, so its alignment is only borrowed and goes back in
  // closed.
  const TPopupAlignment saved = menu->Alignment();
  menu->SetAlignment(FitPopupAlignment(p, FPopupAlignment, ButtonWorkAreaAt(p)));
  menu->SetPopupComponent(this);
  // The menu's loop runs the items' handlers, which may free the menu or the
  // button: each is put back or told only while it is there.
  TAliveScope button{this}, shown{menu};
  // Runs on the normal way and on an exception alike; without it bisMenuVisible would stay set and
  // the menu could not be opened again. The message is posted, so DropDownMenuClosed runs after
  // the menu's loop has ended.
  auto closed = [&] {
    if (shown) menu->SetAlignment(saved);
    if (button && WindowHandle()) PostMessageW(WindowHandle(), CM_CXBUTTON_CLOSEUPPOPUP, 0, 0);
  };
  try {
    menu->Popup(p.X, p.Y);
  } catch (...) {
    closed();
    throw;
  }
  closed();
}

void TcxCustomButton::DropDownMenuClosed() {
  // Finds out whether the press that closed the menu landed on the button itself. Such a press may
  // still be waiting in the queue; it is looked at but not removed, and if it lies in the arrow
  // part FIsDropDownMenuClosing makes the DropDown it causes do nothing. MouseUp clears the flag.
  bool closing = FInternalState.Contains(bisMenuButtonPressed);
  if (!closing && WindowHandle()) {
    MSG msg;
    const TRect part = GetDropDownArrowRect();
    for (UINT kind : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONDBLCLK)})
      if (PeekMessageW(&msg, WindowHandle(), kind, kind, PM_NOREMOVE | PM_NOYIELD)) {
        // The coordinates are signed 16-bit values: 0xFFF6 has to read as -10, not 65526.
        const TPoint p{int(short(LOWORD(msg.lParam))), int(short(HIWORD(msg.lParam)))};
        if (part.Contains(p)) closing = true;
      }
  }
  FIsDropDownMenuClosing = closing;
  FInternalState.Exclude(bisMenuVisible);
  Repaint();
}

// ---- Speed-button groups

void TcxCustomButton::NotifyGroup() {
  // The lock stops a button that is just taking over another's settings from broadcasting in turn,
  // which would send messages back and forth within the group.
  if (!FSpeedButtonOptions || FSpeedButtonOptions->Locked() || !FSpeedButtonOptions->Active() ||
      GroupIndex() == 0 || !Parent())
    return;
  TMessage msg{};
  msg.Msg = CM_BUTTONPRESSED;
  msg.WParam = WPARAM(GroupIndex());
  // Converted to TObject* first, because CMButtonPressed reads the value back as exactly that type
  // before testing its class.
  msg.LParam = reinterpret_cast<LPARAM>(static_cast<TObject*>(this));
  // Told one by one as the parent's broadcast would, but only while this
  // button is there: a raised button's action tells its clients, whose
  // handlers may free this one, and the others would read it from the message.
  TWinControl* parent = Parent();
  TAliveScope alive{this, parent};
  // Goes from the last control to the first and checks the index again each time, since a handler
  // may remove controls during the loop. This button is reached as well and ignores its own
  // message.
  for (int i = parent->ControlCount() - 1; i >= 0; --i) {
    if (i >= parent->ControlCount()) continue;
    TControl* control = parent->Controls(i);
    if (control->WindowProc.Assigned())
      control->WindowProc(msg);
    else
      control->WndProc(msg);
    // Stops when this button or the parent is gone, or when a control answers with a nonzero
    // result.
    if (!alive || msg.Result != 0) return;
  }
}

void TcxCustomButton::CMButtonPressed(TMessage& Message) {
  // Other controls broadcast the same message: only a button of this kind counts.
  auto* sender = dynamic_cast<TcxCustomButton*>(reinterpret_cast<TObject*>(Message.LParam));
  if (!FSpeedButtonOptions->Active() || GroupIndex() == 0 || WPARAM(GroupIndex()) != Message.WParam || !sender ||
      sender == this)
    return;
  TcxSpeedButtonOptions* options = FSpeedButtonOptions;
  // Locked for the whole exchange: the setters below then don't notify the group, and
  // SetDown(false) may raise this button even where AllowAllUp is off.
  options->BeginUpdate();
  TAliveScope alive{this};
  try {
    // The sender's settings spread over the group, so changing one of these four on one button
    // changes them on its fellows.
    options->SetCanBeFocused(sender->FSpeedButtonOptions->CanBeFocused());
    options->SetAllowAllUp(sender->FSpeedButtonOptions->AllowAllUp());
    options->SetFlat(sender->FSpeedButtonOptions->Flat());
    options->SetTransparent(sender->FSpeedButtonOptions->Transparent());
    // Only one button of a group stays down: the sender has just been pressed, so this one gives
    // way and its action is unchecked with it. If the sender is up, this button keeps its state.
    if (sender->Down() && Down()) {
      options->SetDown(false);
      // The action tells every client it has, whose handlers may free this button.
      if (auto* action = dynamic_cast<TCustomAction*>(Action());
          action && !CallUserCode({this}, [&] { action->SetChecked(false); }))
        return;
    }
  } catch (...) {
    if (alive) options->CancelUpdate();
    throw;
  }
  // Not EndUpdate, which would notify the group and start the exchange again from this button.
  options->CancelUpdate();
  Invalidate();
}

// ===========================================================================
// Start-up
// ===========================================================================

// A stored form names its buttons by class.
void cxButtonsInitialize() { RegisterClass(TcxButton::StaticClass()); }

void cxButtonsFinalize() {
  UnRegisterClass(TcxButton::StaticClass());
  // Buttons are freed with their forms before this runs; a cache left over
  // would only hold empty lists.
  if (TcxGlyphCache* cache = cxButtonGlyphCache(); cache && cache->Empty()) cxFreeButtonGlyphCacheIfEmpty();
}
