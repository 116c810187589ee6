// Button controls: the button-like base (pressing, fade frames, drop-downs
// opened and closed by two delayed timers), buttons, large buttons and the
// application-menu button.
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "foundation/dxFading.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"

#include <algorithm>

namespace {

// The links of a button's drop-down menu, nil without one.
TdxBarItemLinks* DropDownMenuLinksOf(TdxBarButton* AButton) { return AButton ? AButton->ItemLinks() : nullptr; }


// A bitmap object that exists but is empty counts as no glyph, so an image search goes on to its
// next source.
bool ButtonGlyphHasContent(TBitmap* ABitmap) { return ABitmap && !ABitmap->Empty(); }

// A null bar gives false, since dynamic_cast of null is null. Where this returns true for FParent,
// callers may therefore use FParent without a check of their own.
bool ButtonOnToolbar(TCustomdxBarControl* ABar) { return dynamic_cast<TdxBarControl*>(ABar) != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Delayed drop-down timers: one opening and one closing pending in the
// process, each on a thread timer of its own.
// ---------------------------------------------------------------------------

namespace {

// Control and TimerID are filled and cleared together. Control is a plain pointer that keeps
// nothing alive, so a control has to leave its slots before it is freed; BeforeDestruction sees to
// that.
struct TButtonDropDownSlot {
  TdxBarButtonLikeControl* Control = nullptr;
  UINT_PTR TimerID = 0;
};

// In milliseconds, for opening and closing alike.
constexpr UINT kDropDownDelay = 400;

TButtonDropDownSlot& ButtonOpenSlot() {
  static TButtonDropDownSlot slot;
  return slot;
}

TButtonDropDownSlot& ButtonCloseSlot() {
  static TButtonDropDownSlot slot;
  return slot;
}

// Resets the whole slot, not just the timer, so a cancelled slot no longer names a control and
// reads as not pending. On an empty slot it does nothing.
void CancelButtonSlot(TButtonDropDownSlot& ASlot) {
  if (ASlot.TimerID) KillTimer(nullptr, ASlot.TimerID);
  ASlot = TButtonDropDownSlot();
}

// The control is copied out first because cancelling clears the slot. The slot is emptied before
// BecomeActive runs, as that call can close another menu, run user code or free the control.
// Cancelling also makes this a single shot: a Windows timer repeats until it is killed.
void ButtonOpenTimerFired() {
  TdxBarButtonLikeControl* control = ButtonOpenSlot().Control;
  CancelButtonSlot(ButtonOpenSlot());
  if (control) control->BecomeActive(true, true);
}

// Works like the opening tick. Passing true makes BecomeInactive close at once; with false a
// control in a menu would only schedule another delayed closing.
void ButtonCloseTimerFired() {
  TdxBarButtonLikeControl* control = ButtonCloseSlot().Control;
  CancelButtonSlot(ButtonCloseSlot());
  if (control) control->BecomeInactive(true);
}

// The callback's own parameters are ignored: the slot, not the timer ID, tells which control is
// meant.
void CALLBACK ButtonOpenTimerProc(HWND, UINT, UINT_PTR, DWORD) { GuardCallback([] { ButtonOpenTimerFired(); }); }
void CALLBACK ButtonCloseTimerProc(HWND, UINT, UINT_PTR, DWORD) { GuardCallback([] { ButtonCloseTimerFired(); }); }

// A request already pending in the slot is dropped, so the full delay starts again for the new
// control.
void StartButtonSlot(TButtonDropDownSlot& ASlot, TdxBarButtonLikeControl* AControl, TIMERPROC AProc) {
  CancelButtonSlot(ASlot);
  ASlot.Control = AControl;
  // Through the library's timer starter, as the base controls' thread timers:
  // tests then drive the ticks themselves.
  ASlot.TimerID = cxCurrentSetTimerProc()(nullptr, 0, kDropDownDelay, AProc);
}

void StartOpenTimer(TdxBarButtonLikeControl* AControl) { StartButtonSlot(ButtonOpenSlot(), AControl, &ButtonOpenTimerProc); }
void StartCloseTimer(TdxBarButtonLikeControl* AControl) { StartButtonSlot(ButtonCloseSlot(), AControl, &ButtonCloseTimerProc); }

// Each slot is compared with AControl first, so a pending opening or closing of another control
// stays as it is.
void CancelDropDownTimers(TdxBarButtonLikeControl* AControl) {
  if (ButtonOpenSlot().Control == AControl) CancelButtonSlot(ButtonOpenSlot());
  if (ButtonCloseSlot().Control == AControl) CancelButtonSlot(ButtonCloseSlot());
}

// Opening and closing of one control rule each other out: asking for one cancels its pending
// other. When the mouse leaves a menu row before its 400 ms are over, the opening is dropped and,
// as nothing is down yet, no closing timer starts. A closing pending for another control is left
// alone here; BecomeActive finishes it just before the new menu opens.
void ScheduleDropDown(TdxBarButtonLikeControl* AControl, bool AOpen) {
  if (AOpen) {
    if (ButtonCloseSlot().Control == AControl) CancelButtonSlot(ButtonCloseSlot());
    StartOpenTimer(AControl);  // only one opening may be pending
  } else {
    if (ButtonOpenSlot().Control == AControl) CancelButtonSlot(ButtonOpenSlot());
    if (AControl->IsDroppedDown()) StartCloseTimer(AControl);
  }
}

}  // namespace

// The null test matters: an empty slot holds a null Control, so a null argument would otherwise
// match it and be reported as pending.
bool dxBarDropDownOpenPending(TdxBarButtonLikeControl* AControl) { return AControl && ButtonOpenSlot().Control == AControl; }
bool dxBarDropDownClosePending(TdxBarButtonLikeControl* AControl) {
  return AControl && ButtonCloseSlot().Control == AControl;
}
UINT_PTR dxBarDropDownOpenTimer() { return ButtonOpenSlot().TimerID; }
UINT_PTR dxBarDropDownCloseTimer() { return ButtonCloseSlot().TimerID; }
// Runs the tick at once, exactly as the timer would, including the cancelling. With nothing
// pending it has no effect.
void dxBarDropDownOpenTimerFired() { ButtonOpenTimerFired(); }
void dxBarDropDownCloseTimerFired() { ButtonCloseTimerFired(); }

// ---------------------------------------------------------------------------
// TdxBarButtonLikeControl
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarButtonLikeControl, TdxBarItemControl, (ConstructWith<TdxBarButtonLikeControl, TdxBarItemLink>))
END_CLASS

void TdxBarButtonLikeControl::BeforeDestruction() {
  // Timers go first, because the slots hold bare pointers and a later tick would call into a freed
  // control.
  CancelDropDownTimers(this);
  if (TCustomdxBarControl* subMenu = SubMenuControl(); subMenu && dxBarIsLiveControl(subMenu)) {
    // The open menu's OnCloseUp may free this control's bar, its toolbar,
    // the manager or the form: the rest of this control's end still works
    // with them, so those frees wait until the free under way has ended.
    TdxBarManager* manager = BarManager();
    TObject* const kept[] = {FParent, FParent ? FParent->GetOwnerObject() : nullptr, manager,
                             manager ? manager->Owner() : nullptr};
    CallUserCodeWhileFreeing(kept, [&] { subMenu->Hide(); });
  }
  TdxBarItemControl::BeforeDestruction();
}

int TdxBarButtonLikeControl::DropDownArrowWidth() {
  if (FParent && FParent->Kind() == bkSubMenu) return FParent->MenuArrowWidth();
  return Painter()->RealButtonArrowWidth(BarManager());
}

// At design time a disabled control passes too. This only lets BecomeActive go on: DropDown makes
// its own checks, and TdxBarButtonControl's refuses when Enabled() is false.
bool TdxBarButtonLikeControl::CanDropDownNow() {
  TdxBarManager* manager = BarManager();
  return Enabled() || (manager && manager->Designing());
}

// Only puts the bar into its downed mode. TdxBarButtonControl's override adds the opening itself
// after calling this.
void TdxBarButtonLikeControl::OpenByPress(bool) {
  if (FParent) FParent->SetIsDowned(true);
}

bool TdxBarButtonLikeControl::ArrowInTextColor() { return Painter()->ArrowUsesTextColor(); }

bool TdxBarButtonLikeControl::HasCustomSelectedTextColor() {
  return Painter()->IsCustomSelectedTextColorExists(this);
}

// A partial fill (AFull false) refreshes only the arrow size of what is set here; the state fields
// keep their values from the last full fill.
void TdxBarButtonLikeControl::FillDrawParams(bool AFull) {
  TdxBarItemControl::FillDrawParams(AFull);
  TdxBarButtonLikeControlDrawParams* p = ButtonParams();
  if (AFull) {
    p->ButtonGroup = FViewInfo ? FViewInfo->RealPositionInButtonGroup() : bgrpNone;
    p->IsTextSelected = HasCustomSelectedTextColor();
    p->IsFlatText = ArrowInTextColor();
    // A control drawn in its parent's menu style draws no arrow of its own.
    p->IsMenuItem = UsesParentSubMenuStyle();
  }
  p->ArrowSize = TSize(DropDownArrowWidth(), FParent ? FParent->MenuArrowHeight() : 4);
}

void TdxBarButtonLikeControl::DrawInterior(const TRect& ARect, TdxBarPaintType) {
  Painter()->DrawButtonLikeControl(ButtonParams(), ARect);
}

// A control whose menu is open does not fade, so its dropped-down look is not replaced by a fading
// picture.
bool TdxBarButtonLikeControl::CanAnimateFading() {
  const bool possible = FParent && FParent->CanFade() && QueryFader() && Painter()->SupportsFading();
  return possible && !IsDroppedDown();
}

// Draws the control twice into bitmaps of its own size, first normal, then hot. Both results are
// null for a painter without fading, for a menu row, or when the control is freed while drawing.
// Otherwise the caller receives two bitmaps that nothing here keeps or frees.
void TdxBarButtonLikeControl::PrepareFadingImages(TBitmap*& ANormal, TBitmap*& AHot) {
  ANormal = nullptr;
  AHot = nullptr;
  auto* painter = dynamic_cast<const IdxBarFadingPainter*>(Painter());
  if (!painter || QueryPaintType() == ptMenu) return;
  const TRect bounds = ItemBounds();
  TcxBitmap32* images[2] = {nullptr, nullptr};
  // Drawing a picture runs the item's drawing handlers, which may free this
  // control: then there is nothing to fade and no member to put back.
  TObjectWatch self(this);
  try {
    for (int i = 0; i < 2; ++i) {
      images[i] = Make<TcxBitmap32>(bounds.Width(), bounds.Height(), true);
      HDC DC = images[i]->cxCanvas()->Handle();
      FActiveCanvas = images[i]->cxCanvas();
      FillDrawParams(true);
      POINT origin{};
      // Shifts drawing so that the item's place on the bar lands on the bitmap's corner: an item
      // at Left 40, Top 2 is drawn at 0, 0. The old origin is put back on success and on failure.
      SetViewportOrgEx(DC, -bounds.Left, -bounds.Top, &origin);
      // The first picture shows the control unselected with no hot part, the second one selected.
      FDrawParams->DrawSelected = i == 1;
      if (i == 0) FDrawParams->HotPartIndex = -1;
      try {
        painter->DrawButtonFadingImage(FDrawParams);
      } catch (...) {
        SetViewportOrgEx(DC, origin.x, origin.y, nullptr);
        throw;
      }
      SetViewportOrgEx(DC, origin.x, origin.y, nullptr);
      if (!self) {
        TObject::Free(images[0]);
        TObject::Free(images[1]);
        return;
      }
      // The canvas belongs to the bitmap that is about to be handed out, so the control must not
      // keep pointing at it. The partial refill then follows with no active canvas set.
      FActiveCanvas = nullptr;
      FillDrawParams(false);
      if (painter->FadingImagesNeedOpaque()) images[i]->MakeOpaque();
    }
  } catch (...) {
    // A handler may free the control and then raise, so members are restored only if it still
    // lives. The bitmaps are locals and are freed either way; the second may still be null when
    // the first drawing fails.
    if (self) {
      FActiveCanvas = nullptr;
      FillDrawParams(false);
    }
    TObject::Free(images[0]);
    TObject::Free(images[1]);
    throw;
  }
  // The results are set only once both pictures are done, so a caller never gets one without the
  // other.
  ANormal = images[0];
  AHot = images[1];
}

// Decides whether the drop-down opens now, after the delay or not at all. On a toolbar it opens at
// once, but only while the bar is downed or being customized. Elsewhere, as in a menu, it waits
// unless AImmediately is set or the manager is customizing. The opening tick comes back here with
// AImmediately true.
void TdxBarButtonLikeControl::BecomeActive(bool AImmediately, bool AByMouse) {
  // With the menu already open only the timers are cancelled: a menu waiting to close stays open
  // when the mouse returns to its button.
  if (IsDroppedDown()) {
    CancelDropDownTimers(this);
    return;
  }
  // Set before the drop-down checks, so a control without a menu, or one that may not open it now,
  // becomes active too.
  FIsActive = true;
  if (!HasDropDown() || !CanDropDownNow()) return;
  TdxBarManager* manager = BarManager();
  bool now = AImmediately || (manager && manager->IsCustomizing());
  if (ButtonOnToolbar(FParent)) {
    if (!FParent->IsCustomizing() && !FParent->IsDowned()) return;
    now = true;
  }
  if (!now) {
    ScheduleDropDown(this, true);
    return;
  }
  // A drop-down waiting to close closes first, so two never show at once.
  // Its menu's OnCloseUp may free this control with the form: nothing opens then.
  if (TdxBarButtonLikeControl* closing = ButtonCloseSlot().Control) {
    CancelButtonSlot(ButtonCloseSlot());
    if (!CallUserCode({this}, [&] { closing->BecomeInactive(true); })) return;
  }
  DropDown(AByMouse);
}

// Closes at once on a toolbar, on request, while customizing, and when the parent is missing or
// being destroyed. Otherwise it only schedules the closing and leaves FIsActive as it is; the tick
// then calls again with AImmediately true and takes the first branch.
void TdxBarButtonLikeControl::BecomeInactive(bool AImmediately) {
  TdxBarManager* manager = BarManager();
  if (ButtonOnToolbar(FParent) || AImmediately || !FParent || FParent->IsDestroying() ||
      (manager && manager->IsCustomizing())) {
    FIsActive = false;
    CloseUp(SubMenuControl() != nullptr);
  } else {
    ScheduleDropDown(this, false);
  }
}

void TdxBarButtonLikeControl::ReleasePress(bool AIsSelected, bool& AStop) {
  if (!AIsSelected) {
    TdxBarItemControl::ReleasePress(AIsSelected, AStop);
  } else if (FParent && FParent->IsDowned() && IsDroppedDown()) {
    // A press on the open drop-down's owner closes the bar's mode.
    FParent->BarLostFocus();
  }
}

// Right opens a drop-down from a menu row, where the menu appears beside it; Up or Down opens it
// elsewhere. Without a drop-down no key counts.
bool TdxBarButtonLikeControl::IsAcceleratorChar(Word AKey) {
  if (!HasDropDown()) return false;
  if (FParent && FParent->Kind() == bkSubMenu) return AKey == VK_RIGHT;
  return AKey == VK_UP || AKey == VK_DOWN;
}

void TdxBarButtonLikeControl::HandleKeyDown(Word& AKey, TShiftState) {
  if (IsAcceleratorChar(AKey)) OpenByPress(false);
}

// Nothing after the Hide may touch a member unless CallUserCode reports the control alive, so the
// repaint comes last. With AHasSubMenu false no menu is hidden: the control only drops its timers
// and repaints.
void TdxBarButtonLikeControl::CloseUp(bool AHasSubMenu) {
  CancelDropDownTimers(this);
  // Hiding puts the menu's container items back, which runs the manager's
  // OnItemLinkDelete: it may free this control with the form.
  if (AHasSubMenu)
    if (TCustomdxBarControl* subMenu = SubMenuControl(); subMenu && dxBarIsLiveControl(subMenu))
      if (!CallUserCode({this}, [&] { subMenu->Hide(); })) return;
  Repaint();
}

// ---------------------------------------------------------------------------
// TdxBarButtonControl
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarButtonControl, TdxBarButtonLikeControl, (ConstructWith<TdxBarButtonControl, TdxBarItemLink>))
END_CLASS

TdxBarPaintStyle TdxBarButtonControl::EffectivePaintStyle() {
  TdxBarPaintStyle style = ItemLink() ? ItemLink()->PaintStyle() : psStandard;
  // Only a toolbar turns a standard style without an image into a caption. In a menu psStandard
  // stays, since a row shows icon and text together.
  if (style == psStandard && ButtonOnToolbar(FParent)) AdjustPaintStyle(style);
  return style;
}

void TdxBarButtonControl::AdjustPaintStyle(TdxBarPaintStyle& AStyle) {
  if (AStyle == psStandard && !HasImage(ViewSizeForLevel(CurrentViewLevel()))) AStyle = psCaption;
}

// The paint type can change what a style means: psCaptionInMenu gives text in a menu but only the
// icon on a bar. The fallback to text under psStandard serves parents that are no toolbar, for
// which EffectivePaintStyle does not adjust the style.
TdxBarItemControlViewStructure TdxBarButtonControl::DefaultViewStructure() {
  const bool menu = FDrawParams->PaintType == ptMenu;
  switch (EffectivePaintStyle()) {
    case psStandard:
      if (menu) return {cpIcon, cpText};
      return HasImage(ViewSizeForLevel(CurrentViewLevel())) ? TdxBarItemControlViewStructure{cpIcon}
                                                            : TdxBarItemControlViewStructure{cpText};
    case psCaption: return {cpText};
    case psCaptionInMenu: return menu ? TdxBarItemControlViewStructure{cpText} : TdxBarItemControlViewStructure{cpIcon};
    default: return {cpIcon, cpText};
  }
}

// The small-icon level shows the icon alone, whatever the paint style asks for.
TdxBarItemControlViewStructure TdxBarButtonControl::CalcViewStructure() {
  if (CurrentViewLevel() == ivlSmallIcon) return {cpIcon};
  return TdxBarButtonLikeControl::CalcViewStructure();
}

// FPressed alone is enough for a button that cannot be checked. A checkable one looks pressed only
// while the mouse button is really held over its main part (part 0), on an active bar and with the
// control enabled.
bool TdxBarButtonControl::IsPressedNow() {
  if (FPressed && !(ButtonItem() && ButtonItem()->IsCheckable())) return true;
  return DrawsSelected() && FParent && FParent->IsActive() && Enabled() && FHotPartIndex == 0 &&
         dxBarPrimaryButtonDownOver(this);
}

bool TdxBarButtonControl::DropDownPartPressed() {
  return HasDropDown() && FHotPartIndex == 1 && dxBarPrimaryButtonDownOver(this);
}

// Customizing suppresses the selected look, but a pressed control keeps it.
bool TdxBarButtonControl::DrawsSelected() {
  return (IsSelected() && !(FParent && FParent->IsCustomizing())) || FPressed;
}

// The flag alone is not enough: DropDown sets it before the menu has a bar control. The menu alone
// is not enough either, because it is found through the item rather than through this control.
bool TdxBarButtonControl::IsDroppedDown() { return FDroppedDown && SubMenuControl() != nullptr; }

// Gives null as soon as one step is missing: no item, no links, no bar control yet, or one of
// another type.
TCustomdxBarControl* TdxBarButtonControl::SubMenuControl() {
  TdxBarItemLinks* links = DropDownMenuLinksOf(ButtonItem());
  IdxBarControl* bar = links ? links->BarControl() : nullptr;
  return bar ? dynamic_cast<TCustomdxBarControl*>(bar->BarControlObject()) : nullptr;
}

void TdxBarButtonControl::ForgetClosedDropDown() {
  // A menu that closes by itself releases its button (CloseUp); one that
  // never opened, or closed before it knew its button, has nobody to tell
  // the button, which would stay drawn down and never drop down again.
  if (FDroppedDown && !IsDroppedDown()) {
    FDroppedDown = false;
    CancelDropDownTimers(this);
    Repaint();
  }
}

void TdxBarButtonControl::FillDrawParams(bool AFull) {
  // No state is settled here: a row of a menu repaints at once, and the
  // drop-down's own repaint comes before its menu window exists.
  TdxBarButtonLikeControl::FillDrawParams(AFull);
  if (!AFull) return;
  TdxBarButtonLikeControlDrawParams* p = ButtonParams();
  TdxBarButton* button = ButtonItem();
  const TShortCut shortCut = FetchShortCut();
  p->SetShortCut(shortCut ? ShortCutToText(shortCut) : String());
  p->IsPressed = IsPressedNow();
  p->Downed = button && button->Down();
  p->DrawDowned = p->IsPressed;
  p->DroppedDown = FDroppedDown;
  p->DroppedDownFlat = Painter()->IsFlatItemText() && FDroppedDown;
  p->SplitDropDown = true;
  p->DropDownEnabled = button && button->DropDownEnabled();
  p->GrayScale = DrawsGrayScaleGlyph();
  p->IsLowered = button && button->Lowered();
}

void TdxBarButtonControl::CalcParts() {
  TdxBarButtonLikeControl::CalcParts();
  Painter()->CalculateButtonParts(ButtonParams(), FParts, ItemBounds());
}

// Part 0 is the button itself, part 1 the drop-down arrow. The press and click code tests
// FHotPartIndex against these numbers.
int TdxBarButtonControl::PartCount() { return FDrawParams->IsDropDown ? 2 : 1; }

bool TdxBarButtonControl::HasDropDown() {
  TdxBarButton* button = ButtonItem();
  if (!button) return false;
  const TdxBarButtonStyle style = button->ButtonStyle();
  return style == bsDropDown || style == bsCheckedDropDown;
}

// On a toolbar, or without an item, a click closes the menus; elsewhere the item's own setting
// decides.
bool TdxBarButtonControl::ClickClosesMenus() {
  if (ButtonOnToolbar(FParent)) return true;
  TdxBarButton* button = ButtonItem();
  return !button || button->CloseSubMenuOnClick();
}

bool TdxBarButtonControl::CapturesMouse() { return !FDroppedDown && FParent && FParent->Kind() == bkBarQuickControl; }

bool TdxBarButtonControl::UnclicksAfterClick() {
  TdxBarButton* button = ButtonItem();
  return !button || button->UnclickAfterDoing();
}

void TdxBarButtonControl::PaintStyleChanged() {
  if (FParent) FParent->RepaintBar();
}

// Pressing the arrow part opens the menu right away. Pressing the main part only repaints; the
// click itself comes through ExecuteClick. On a toolbar that is not downed a press does nothing.
void TdxBarButtonControl::Press(bool AByMouse) {
  if (ButtonOnToolbar(FParent) && !FParent->IsDowned()) return;
  if (DropDownPartPressed())
    OpenByPress(AByMouse);
  else if (ButtonOnToolbar(FParent) || HasDropDown())
    Repaint();
}

void TdxBarButtonControl::ExecuteClick(bool AByMouse) {
  // A release on the arrow of a split button opens nothing and clicks nothing.
  if (AByMouse && FHotPartIndex != 0) return;
  // The check state flips before the inherited click runs, so code reached from there already sees
  // the new Down value.
  if (TdxBarButton* button = ButtonItem(); button && button->IsCheckable()) button->SetDown(!button->Down());
  // Going inactive closes an open drop-down menu, whose OnCloseUp may free
  // this control with its bar or form: nothing is left to click then.
  if (!CallUserCode({this}, [&] { BecomeInactive(true); })) return;
  TdxBarButtonLikeControl::ExecuteClick(AByMouse);
}

// Releasing on the main part while the menu is open gives the bar's focus to this control instead
// of ending the bar's mode. A release on the arrow goes to the inherited method, which does end
// it.
void TdxBarButtonControl::ReleasePress(bool AIsSelected, bool& AStop) {
  if (AIsSelected && FParent && FParent->IsDowned() && IsDroppedDown() && FHotPartIndex == 0) {
    if (FParent->BehaviorOptions().Contains(bboSubMenuCaptureMouse)) FParent->BarLostFocus();
    FParent->BarGetFocus(this);
  } else {
    TdxBarButtonLikeControl::ReleasePress(AIsSelected, AStop);
  }
}

// The order matters: the inherited call sets the bar downed, and BecomeActive on a toolbar returns
// without opening anything unless the bar is downed or customizing.
void TdxBarButtonControl::OpenByPress(bool AByMouse) {
  TdxBarButtonLikeControl::OpenByPress(AByMouse);
  BecomeActive(true, AByMouse);
}

bool TdxBarButtonControl::ArrowInTextColor() {
  return !HasCustomSelectedTextColor() || TdxBarButtonLikeControl::ArrowInTextColor();
}

// Applies to painters with flat item text only. An inverted painter colours the text when the
// button is pressed, or both down and selected. Every other highlighted state, such as down
// without selection, needs a white button face with no menu open, or the painter's own selected
// colour.
bool TdxBarButtonControl::HasCustomSelectedTextColor() {
  const TdxBarPainter* painter = Painter();
  if (!painter->IsFlatItemText()) return false;
  const bool down = ButtonItem() && ButtonItem()->Down();
  const bool pressedNow = IsPressedNow();
  if ((pressedNow || (down && DrawsSelected())) && painter->IsItemTextSelectedInverted()) return true;
  if (pressedNow || down || DrawsSelected())
    return (dxIsButtonFaceWhite() && !FDroppedDown) || painter->IsCustomSelectedTextColorExists(this);
  return false;
}

int TdxBarButtonControl::CalcHeight() {
  int height = TdxBarButtonLikeControl::CalcHeight();
  // A lowered button has a border on both sides: a height of 22 with a border of 1 becomes 24.
  if (ButtonItem() && ButtonItem()->Lowered()) height += 2 * Painter()->LoweredBorderSize(this);
  return height;
}

int TdxBarButtonControl::CalcWidth() {
  int width = TdxBarButtonLikeControl::CalcWidth();
  // The arrow is added to the content width first and the lowered border around both: 60 for the
  // content, 12 for the arrow and a border of 1 give 74.
  Painter()->AddArrowWidth(ButtonParams(), width);
  if (ButtonItem() && ButtonItem()->Lowered()) width += 2 * Painter()->LoweredBorderSize(this);
  return width;
}

int TdxBarButtonControl::NormalViewHeight() {
  int height = TdxBarButtonLikeControl::NormalViewHeight();
  if (FDrawParams->ViewStructure.Contains(cpText)) {
    // A button with text is at least as high as the default button. On a vertical bar the default
    // width is used instead: for a default size of 23 by 22 the minimum is 23 there and 22 on a
    // horizontal bar.
    const TSize button = FDrawParams->DefaultButtonSize;
    height = std::max(height, OnVerticalBar() ? button.cx : button.cy);
  }
  return height;
}

// The menu lets go of this button and the flag is cleared before the inherited method hides the
// menu. Code run by the hiding therefore already finds the button not dropped down, and the menu
// no longer refers to it.
void TdxBarButtonControl::CloseUp(bool AHasSubMenu) {
  if (AHasSubMenu)
    if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(SubMenuControl()); menu && dxBarIsLiveControl(menu))
      menu->SetDropDownButton(nullptr);
  FDroppedDown = false;
  TdxBarButtonLikeControl::CloseUp(AHasSubMenu);
}

void TdxBarButtonControl::DropDown(bool AByMouse) {
  TdxBarButton* button = ButtonItem();
  // Tests the flag instead of IsDroppedDown(), so a second call that arrives while the menu is
  // still being shown does nothing.
  if (FDroppedDown || !Enabled() || !button || !button->DropDownEnabled() || !DropDownMenuLinksOf(button)) return;
  if (!FParent) return;
  FDroppedDown = true;
  FParent->NotifyItemControlFocused(this);
  Repaint();
  const TRect r = FParent->GetItemRect(this);
  // The menu opens below the button, or to its right from a menu row or a vertical bar. For an
  // item from (10, 40) to (110, 62) that is (10, 62) on a horizontal bar and (110, 40) on a
  // vertical one. In a menu with a frame of 2 it is (110, 38), which makes up for the new menu's
  // own frame.
  TPoint origin(r.Left, r.Bottom);
  if (FParent->Kind() == bkSubMenu || FParent->IsRealVertical()) {
    origin = TPoint(r.Right, r.Top);
    if (FParent->Kind() == bkSubMenu) origin.Y -= FParent->FrameBorderSize();
  }
  if (FParent->HandleAllocated()) origin = FParent->ClientToScreen(origin);
  // Showing the menu may free this control. The link's Ref then becomes null, and since the link
  // is held in a local it can still be read afterwards. It must be released on both the normal and
  // the exception path.
  TcxObjectLink* self = cxCreateObjectLink(this);
  try {
    button->ShowDropDownMenu(this, origin.X, origin.Y, AByMouse);
  } catch (...) {
    cxReleaseObjectLink(self);
    throw;
  }
  const bool alive = self->Ref != nullptr;
  cxReleaseObjectLink(self);
  if (!alive) return;
  // The menu took the animation wish along.
  ShowAnimation = false;
  // The menu may have failed to open or be closed again already. The flag set above is then taken
  // back, or the button could not drop down again.
  if (!IsDroppedDown()) {
    ForgetClosedDropDown();
    return;
  }
  if (Painter()->IsDropDownRepaintNeeded()) Repaint();
}

// ---------------------------------------------------------------------------
// TdxBarLargeButtonControl
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarLargeButtonControl, TdxBarButtonControl, (ConstructWith<TdxBarLargeButtonControl, TdxBarItemLink>))
END_CLASS

int TdxBarLargeButtonControl::DropDownArrowWidth() {
  if (ButtonOnToolbar(FParent)) return Painter()->RealLargeButtonArrowWidth(BarManager());
  return TdxBarButtonControl::DropDownArrowWidth();
}

void TdxBarLargeButtonControl::LargeImageChanged() {
  if (FDrawParams->ViewSize() != cvsLarge) return;
  TdxBarLargeButton* item = LargeButtonItem();
  // With both width and height set on the item, or in a menu, a new large image needs only this
  // control repainted. Otherwise the whole bar is refreshed.
  if ((item && item->Width() != 0 && item->Height() != 0) || QueryPaintType() == ptMenu)
    Repaint();
  else if (FParent)
    FParent->RepaintBar();
}

// Outside the large view the inherited search applies. In it, returning true means that either
// AGlyph or AList with AIndex names the picture.
bool TdxBarLargeButtonControl::ResolveImage(TdxBarItemControlViewSize ASize, bool AHot, int& AIndex,
                                            TCustomImageList*& AList, TBitmap*& AGlyph) {
  if (FDrawParams->ViewSize() != cvsLarge) return TdxBarButtonControl::ResolveImage(ASize, AHot, AIndex, AList, AGlyph);
  AGlyph = nullptr;
  AList = nullptr;
  AIndex = -1;
  TdxBarLargeButton* item = LargeButtonItem();
  // Within each source a glyph of the item's own wins over an image list entry.
  auto hotSource = [&] {
    if (TBitmap* glyph = item ? item->HotGlyph() : nullptr; ButtonGlyphHasContent(glyph)) {
      AGlyph = glyph;
      return true;
    }
    if (item && item->HotImageAvailable()) {
      AList = FetchHotImages();
      AIndex = item->HotImageIndex();
      return true;
    }
    return false;
  };
  auto largeSource = [&] {
    if (TBitmap* glyph = FetchLargeGlyph(); ButtonGlyphHasContent(glyph)) {
      AGlyph = glyph;
      return true;
    }
    if (item && item->LargeImageAvailable()) {
      AList = LargeImageList();
      AIndex = FetchLargeImageIndex();
      return true;
    }
    return false;
  };
  // The hot and the large picture stand in for each other. A hot request tries hot glyph, hot
  // image, large glyph, large image; a normal request tries the large pair first.
  if (AHot ? (hotSource() || largeSource()) : (largeSource() || hotSource())) return true;
  // Without any picture the caller still gets a list, the large one or else the hot one, with
  // AIndex left at -1.
  AList = LargeImageList() ? LargeImageList() : FetchHotImages();
  return false;
}

// Gray is for the resting state only: a selected, pressed or disabled button is not drawn gray
// through this setting.
bool TdxBarLargeButtonControl::DrawsGrayScaleGlyph() {
  TdxBarLargeButton* item = LargeButtonItem();
  return !DrawsSelected() && Enabled() && item && item->AutoGrayScale();
}

// Outside a menu the paint style plays no part for a large button: the icon always shows, and
// ShowCaption alone decides about the text.
TdxBarItemControlViewStructure TdxBarLargeButtonControl::DefaultViewStructure() {
  if (FDrawParams->PaintType == ptMenu) return TdxBarButtonControl::DefaultViewStructure();
  return Item() && Item()->ShowCaption() ? TdxBarItemControlViewStructure{cpIcon, cpText}
                                         : TdxBarItemControlViewStructure{cpIcon};
}

TdxBarItemControlViewSize TdxBarLargeButtonControl::CalcViewSize() {
  if (QueryPaintType() == ptMenu) return TdxBarButtonControl::CalcViewSize();
  return cvsLarge;
}

TdxBarItemViewLevels TdxBarLargeButtonControl::GetPossibleViewLevels() {
  return TdxBarButtonControl::GetPossibleViewLevels() + TdxBarItemViewLevels{ivlLargeIconWithText};
}

// An own size is no larger than a window can be, whatever is stored.
int TdxBarLargeButtonControl::HeightForViewSize() {
  // A height of 0 means the item has none of its own, and the inherited calculation is used.
  TdxBarLargeButton* item = LargeButtonItem();
  return item && item->Height() != 0 ? std::min(item->Height(), dxBarMaxWindowExtent)
                                     : TdxBarButtonControl::HeightForViewSize();
}

int TdxBarLargeButtonControl::WidthForViewSize() {
  return Item() && Item()->Width() != 0 ? std::min(Item()->Width(), dxBarMaxWindowExtent)
                                        : TdxBarButtonControl::WidthForViewSize();
}

// A large button counts as vertical only when it shows its caption; with the icon alone it is laid
// out the same on either kind of bar.
bool TdxBarLargeButtonControl::OnVerticalBar() {
  return FParent && FParent->IsVertical() && Item() && Item()->ShowCaption();
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuButtonControl
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarApplicationMenuButtonControl, TdxBarButtonLikeControl,
            (ConstructWith<TdxBarApplicationMenuButtonControl, TdxBarItemLink>))
END_CLASS

void TdxBarApplicationMenuButtonControl::FillDrawParams(bool AFull) {
  TdxBarButtonLikeControl::FillDrawParams(AFull);
  // Calls the inherited method by name to get the width the content needs, passing over the item's
  // own Width. With Width 200 and content 80 wide, the button is 200 wide and ContentWidth is 80.
  if (AFull)
    static_cast<TdxBarApplicationMenuButtonControlDrawParams*>(FDrawParams)->ContentWidth =
        TdxBarButtonLikeControl::WidthForViewSize();
}

void TdxBarApplicationMenuButtonControl::DrawInterior(const TRect& ARect, TdxBarPaintType) {
  Painter()->ApplicationMenuDrawButton(FDrawParams, ARect);
}

// The caption stays in either case; an image only adds the icon before it.
TdxBarItemControlViewStructure TdxBarApplicationMenuButtonControl::DefaultViewStructure() {
  return HasImage(ViewSizeForLevel(CurrentViewLevel())) ? TdxBarItemControlViewStructure{cpIcon, cpText}
                                                        : TdxBarItemControlViewStructure{cpText};
}

int TdxBarApplicationMenuButtonControl::WidthForViewSize() {
  return Item() && Item()->Width() != 0 ? std::min(Item()->Width(), dxBarMaxWindowExtent)
                                        : TdxBarButtonLikeControl::WidthForViewSize();
}

// Changes to this button repaint the parent's whole window, not just the button's rectangle.
// Before that window has a handle there is nothing to repaint.
void TdxBarApplicationMenuButtonControl::RepaintParentWindow() {
  if (FParent && FParent->HandleAllocated()) FParent->Repaint();
}

void TdxBarApplicationMenuButtonControl::CaptionChanged() { RepaintParentWindow(); }
void TdxBarApplicationMenuButtonControl::ImageChanged() { RepaintParentWindow(); }
void TdxBarApplicationMenuButtonControl::LinkVisibilityChanged() { RepaintParentWindow(); }
void TdxBarApplicationMenuButtonControl::WidthChanged() { RepaintParentWindow(); }
