#include "editors/family/cxBarEditItemControl.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditStyles.h"
#include "editors/family/cxBarEditItem.h"
#include "foundation/cxClasses.h"
#include "foundation/cxContainerPopup.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxStyles.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/ResStrings.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

TEditorParentForm*& BarEditParentFormSlot() {
  static TEditorParentForm* form = nullptr;
  return form;
}

TFakeWinControl*& BarEditFakeControlSlot() {
  static TFakeWinControl* control = nullptr;
  return control;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared parent form and stand-in control
// ---------------------------------------------------------------------------

TEditorParentForm::TEditorParentForm(TComponent* AOwner) : TCustomForm(AOwner, 0) {
  SetPosition(poDesigned);
  SetName(L"EditorParentForm");
  SetBorderStyle(bsNone);
}

bool TEditorParentForm::SetFocusedControl(TWinControl* Control) {
  TcxCustomPopupWindow* popup = dxBarFindHostPopupWindow(this, true);
  if (!popup) return TCustomForm::SetFocusedControl(Control);
  popup->LockDeactivate(true);
  TcxObjectLinkScope popupAlive(popup);
  bool result = false;
  try {
    result = TCustomForm::SetFocusedControl(Control);
  } catch (...) {
    if (popupAlive.Alive()) popup->LockDeactivate(false);
    throw;
  }
  if (popupAlive.Alive()) popup->LockDeactivate(false);
  return result;
}

TFakeWinControl::TFakeWinControl(TComponent* AOwner) : TWinControl(AOwner) { SetName(L"FakeWinControl"); }

TFakeWinControl::~TFakeWinControl() {
  BorrowWindowHandle(nullptr);
  if (BarEditFakeControlSlot() == this) BarEditFakeControlSlot() = nullptr;
}

// The editor's window stands in as this control's own; it is never destroyed here.
void TFakeWinControl::AdoptHandle(HWND AHandle) { BorrowWindowHandle(AHandle); }

void TFakeWinControl::DestroyWnd() { BorrowWindowHandle(nullptr); }

void TFakeWinControl::DestroyWindowHandle() { BorrowWindowHandle(nullptr); }

TEditorParentForm* cxBarEditItemEditorParentForm() {
  if (!BarEditParentFormSlot()) BarEditParentFormSlot() = Make<TEditorParentForm>(nullptr);
  return BarEditParentFormSlot();
}

TFakeWinControl* cxBarEditItemFakeWinControl() {
  if (!BarEditFakeControlSlot()) BarEditFakeControlSlot() = Make<TFakeWinControl>(nullptr);
  return BarEditFakeControlSlot();
}

void cxBarEditItemFreeFakeWinControl() {
  if (TFakeWinControl* fake = BarEditFakeControlSlot()) {
    fake->SetParent(nullptr);
    TObject::Free(fake);
  }
}

void cxBarEditItemFreeEditorParentForm() { FreeAndNil(BarEditParentFormSlot()); }

// ---------------------------------------------------------------------------
// TcxBarEditItemControl
// ---------------------------------------------------------------------------

void TcxBarEditItemControl::BeforeDestruction() {
  // Leaving the editor runs the item's OnExit, whose handler may free the
  // link, the toolbar, the manager or the form: those wait until this control has gone.
  LeaveFocusAsItGoes([this] { SetFocused(false); });
  // Freed while it was leaving the editor (a handler run on the way freed the
  // link): the shared editor outlives this control and keeps none of its
  // handlers.
  ReleaseEdit();
  TdxBarCustomEditControl::BeforeDestruction();
}

TcxBarEditItemControl::~TcxBarEditItemControl() {
  FreeAndNil(FEditViewInfo);
  FreeAndNil(FEditNotificator);
}

TcxCustomBarEditItem* TcxBarEditItemControl::EditItem() const { return dynamic_cast<TcxCustomBarEditItem*>(Item()); }

Variant TcxBarEditItemControl::CurEditValue() {
  if (FEdit) return FEdit->EditingValue();
  TcxCustomBarEditItem* item = EditItem();
  return item ? item->EditValue() : Variant();
}

bool TcxBarEditItemControl::IsEditable() { return EditItem() && EditItem()->IsEditable(); }
bool TcxBarEditItemControl::IsCaptionStyle() { return EditItem() && EditItem()->IsCaptionStyle(); }
bool TcxBarEditItemControl::IsDropDownButtonStyle() { return EditItem() && EditItem()->IsDropDownButtonStyle(); }

bool TcxBarEditItemControl::IsInMenuOrVertical() {
  return Parent() && (Parent()->Kind() == bkSubMenu || Parent()->IsRealVertical());
}

bool TcxBarEditItemControl::TracksMouse() {
  TcxCustomBarEditItem* item = EditItem();
  return item && !item->IsDesigning() && !(Parent() && Parent()->IsCustomizing()) && CanTakeFocus() &&
         Painter()->EditButtonAllowHotTrack(DrawParams());
}

// ---- the bases' questions

void TcxBarEditItemControl::ShowOwnedWindows(bool AShow) {
  auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit);
  if (dropDown && dropDown->HasPopupWindow() && dropDown->PopupWindow()->HandleAllocated())
    ShowWindow(dropDown->PopupWindow()->WindowHandle(), AShow ? SW_SHOWNOACTIVATE : SW_HIDE);
}

bool TcxBarEditItemControl::CanLeave() {
  if (!TdxBarCustomEditControl::CanLeave()) return false;
  auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit);
  return !dropDown || dropDown->CanHide();
}

bool TcxBarEditItemControl::IsSelectable() {
  return TdxBarCustomEditControl::IsSelectable() && (IsEditable() || (Parent() && Parent()->IsCustomizing()));
}

void TcxBarEditItemControl::BecomeInactive(bool AImmediately) {
  TcxObjectLinkScope self(this);
  cxDisableProcessWindows(!dxBarAppIsForeground());
  TFinally enable{[] { cxEnableProcessWindows(); }};
  // Disabling the windows may already have closed the menu, and this control
  // with it; an inner call may already have left the editor.
  if (self.Alive() && (IsActive() || Focused())) TdxBarCustomEditControl::BecomeInactive(AImmediately);
}

bool TcxBarEditItemControl::IsAcceleratorChar(Word AKey) {
  if (TdxBarCustomEditControl::IsAcceleratorChar(AKey)) return true;
  TcxCustomBarEditItem* item = EditItem();
  return item && item->GetProperties() && item->GetProperties()->IsActivationKey(static_cast<Char>(AKey));
}

TdxBarItemViewLevels TcxBarEditItemControl::GetPossibleViewLevels() {
  TdxBarItemViewLevels levels = TdxBarCustomEditControl::GetPossibleViewLevels();
  if (IsCaptionStyle()) levels.Exclude(ivlSmallIconWithText);
  return levels;
}

int TcxBarEditItemControl::PartCount() {
  return TdxBarCustomEditControl::PartCount() + (IsDropDownButtonStyle() ? 1 : 0);
}

void TcxBarEditItemControl::FetchHintTexts(String& AHint, String& AShortCut) {
  AHint.clear();
  AShortCut.clear();
  if (FEditViewInfo && Parent()) {
    const TPoint p = CursorInParent();
    const int button = FEditViewInfo->HitTestButton(p);
    if (button >= 0) AHint = FEditViewInfo->GetButtonHintText(button);
  }
  if (AHint.empty()) TdxBarCustomEditControl::FetchHintTexts(AHint, AShortCut);
}

void TcxBarEditItemControl::FillDrawParams(bool AFull) {
  TdxBarCustomEditControl::FillDrawParams(AFull);
  if (AFull) DrawParams()->DroppedDown = Focused() && IsDroppedDown();
}

void TcxBarEditItemControl::CalcParts() {
  TdxBarCustomEditControl::CalcParts();
  if (IsDropDownButtonStyle() && Parent())
    Painter()->CalculateComboParts(DrawParams(), FParts, ItemBounds(), Parent()->ComboBoxArrowWidth());
}

void TcxBarEditItemControl::DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) {
  if (FEdit && FEdit->HandleAllocated())
    RedrawWindow(FEdit->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  TdxBarCustomEditControl::DrawInterior(ARect, APaintType);
}

int TcxBarEditItemControl::CaptionAreaWidth() {
  if (!IsCaptionStyle()) return TdxBarCustomEditControl::CaptionAreaWidth();
  if (DrawParams()->PaintType == ptMenu) {
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(Parent());
    if (menu && Painter()->SubMenuControlHasBand() && !DrawParams()->ViewStructure.Contains(cpIcon))
      return menu->PainterBandSize();
    return 0;
  }
  return TdxBarCustomEditControl::CaptionAreaWidth();
}

int TcxBarEditItemControl::ControlAreaWidth() {
  return IsCaptionStyle() ? MinFieldWidth() : TdxBarCustomEditControl::ControlAreaWidth();
}

int TcxBarEditItemControl::CalcHeight() {
  TcxCustomBarEditItem* item = EditItem();
  // A stored minimal height is kept as read, but the control is laid out no
  // taller than a window can be: added to its bar's borders, a larger one
  // would wrap round and leave the bar, with all its items, no height at all.
  const int stored = item ? std::min(item->Height(), dxBarMaxWindowExtent) : 0;
  return std::max({TdxBarCustomEditControl::CalcHeight(), CalcEditorMinSize().cy, stored});
}

bool TcxBarEditItemControl::OwnsWindow(HWND AWnd) {
  return TdxBarCustomEditControl::OwnsWindow(AWnd) || (FEdit && FEdit->IsChildWindow(AWnd));
}

bool TcxBarEditItemControl::SupportsTransparency() {
  TcxCustomBarEditItem* item = EditItem();
  return item && item->GetProperties() && item->GetProperties()->GetSupportedOperations().Contains(esoTransparency);
}

bool TcxBarEditItemControl::IsDroppedDown() {
  auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit);
  return dropDown && dropDown->HasPopupWindow();
}

HWND TcxBarEditItemControl::Handle() { return FEdit && FEdit->HandleAllocated() ? FEdit->WindowHandle() : nullptr; }

int TcxBarEditItemControl::MinFieldWidth() { return CalcEditorMinSize().cx; }

bool TcxBarEditItemControl::ShowsCaption() { return !IsCaptionStyle() && TdxBarCustomEditControl::ShowsCaption(); }

// ---- geometry and painting without a window

TRect TcxBarEditItemControl::GetContentRect() {
  TRect field;
  GetFieldRect(field);
  return Painter()->EditControlGetContentRect(DrawParams()->PaintType, field);
}

TcxEditContentParams TcxBarEditItemControl::GetContentParams() {
  TcxEditContentParams params;
  if (IsCaptionStyle()) {
    params.Offsets = Painter()->GetCaptionOffsets();
    params.SizeCorrection.cy = 0;
  } else {
    TRect field;
    GetFieldRect(field);
    TRect bounds(0, 0, field.Width(), field.Height());
    if (IsInMenuOrVertical()) bounds.Left -= FieldOffset();
    const TRect border = Painter()->EditControlBorderOffsets(DrawParams()->PaintType);
    params.ExternalBorderBounds = TRect(bounds.Left - border.Left, bounds.Top - border.Top, bounds.Right - border.Left,
                                        bounds.Bottom - border.Top);
    int heightCorrection = 0;
    Painter()->GetEditTextParams(params.Offsets, heightCorrection);
    params.SizeCorrection.cy = heightCorrection;
  }
  params.SizeCorrection.cx = 0;
  params.Options = TcxEditContentOptions();
  if (Painter()->EditButtonAllowOffsetContent()) params.Options.Include(ecoOffsetButtonContent);
  return params;
}

int TcxBarEditItemControl::DefaultButtonWidth() {
  if (!IsDropDownButtonStyle() || !Parent()) return 0;
  int width = Parent()->ComboBoxArrowWidth();
  Painter()->EditButtonCorrectDefaultWidth(width);
  return width;
}

void TcxBarEditItemControl::GetDefaultButtonWidthHandler(TObject*, int, int& ADefaultWidth) {
  ADefaultWidth = DefaultButtonWidth();
}

TcxEditStyle* TcxBarEditItemControl::GetEditStyle(bool AFillDrawParams) {
  // Not while measuring for the layout: the draw parameters ask the layout.
  if (AFillDrawParams) FillDrawParams(true);
  TColor text = clWindowText, color = clWindow;
  Painter()->EditGetColors(EditParams(), text, color);
  if (SupportsTransparency() && Parent() && Parent()->BkBrush()) {
    LOGBRUSH brush{};
    if (GetObjectW(Parent()->BkBrush(), sizeof brush, &brush)) color = static_cast<TColor>(brush.lbColor);
  }
  // The edit style's font when it assigns one, else the bar's edit font.
  TcxCustomBarEditItem* item = EditItem();
  TcxStyle* editStyle = item->StyleEdit();
  TFont* font = editStyle && editStyle->AssignedValues().Contains(svFont) ? editStyle->Font()
                : Parent()                                               ? Parent()->GetItemEditFont()
                                                                         : nullptr;
  return cxBarEditItemGetEditStyle(item->GetProperties(), BarManager(), Painter(), DrawsSelected(), text, color, font);
}

void TcxBarEditItemControl::CalculateEditViewInfo(const TRect& ARect, TPoint APoint, bool AFull,
                                                  TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomBarEditItem* item = EditItem();
  TcxCustomEditProperties* properties = item->GetProperties();
  TcxCustomEditViewInfo* viewInfo = AViewInfo;
  if (!viewInfo) {
    if (!FEditViewInfo || FEditViewInfo->ClassType() != properties->GetViewInfoClass().ClassInfo()) {
      FreeAndNil(FEditViewInfo);
      FEditViewInfo = properties->GetViewInfoClass().Create();
    }
    viewInfo = FEditViewInfo;
  }
  TObjectPtr<TcxCustomEditViewData> viewData(properties->CreateViewData(GetEditStyle(), true, false));
  viewData->Enabled = Enabled();
  if (AFull) viewData->EditContentParams = GetContentParams();
  viewData->OnGetDefaultButtonWidth =
      TcxEditGetDefaultButtonWidthEvent::Bind<&TcxBarEditItemControl::GetDefaultButtonWidthHandler>(this);
  if (!TracksMouse()) APoint = TPoint(-1, -1);
  SetViewInfoHandlers(viewInfo);
  // Measured on the canvas the control paints on (the bar's, or the one a
  // paint is drawing into), so what is laid out is what is drawn; a control
  // with no bar yet measures on the screen.
  TcxPaintCanvas* canvas = cxGetSharedPaintCanvas();
  if (!canvas) return;  // the graphics module has shut down
  TcxCanvas* paintCanvas = GetPaintCanvas();
  HDC screenDC = nullptr;
  if (paintCanvas)
    canvas->BeginPaint(paintCanvas->Canvas());
  else
    canvas->BeginPaint(screenDC = GetDC(nullptr));
  {
    TFinally end{[&] {
      canvas->EndPaint();
      if (screenDC) ReleaseDC(nullptr, screenDC);
    }};
    const Variant value = IsCaptionStyle() ? Variant(FetchCaption()) : item->EditValue();
    viewData->EditValueToDrawValue(canvas, value, viewInfo);
    viewData->Calculate(ARect, APoint, cxmbNone, TShiftState(), viewInfo, AIsMouseEvent);
  }
  if (AFull) CalcParts();
}

void TcxBarEditItemControl::DrawEditField() {
  if (Focused() && !(Painter()->EditButtonAllowCompositeFrame() && IsDropDownButtonStyle())) return;
  TcxCanvas* canvas = GetPaintCanvas();
  if (!canvas) return;
  const TPoint cursor = CursorInParent();
  CalculateEditViewInfo(GetContentRect(), cursor, true);
  FEditViewInfo->Data = static_cast<int>(DrawParams()->PaintType);
  canvas->SaveState();
  try {
    FEditViewInfo->Paint(canvas);
  } catch (...) {
    canvas->RestoreState();
    throw;
  }
  canvas->RestoreState();
}

TSize TcxBarEditItemControl::CalcEditorMinSize() {
  TcxCustomBarEditItem* item = EditItem();
  if (!item || !item->GetProperties()) return TSize();
  // Measuring changes the shared edit style, which may ask the bar for its
  // layout again: that inner question gets the last answer.
  if (FMeasuringMinSize) return FLastMinSize;
  FMeasuringMinSize = true;
  struct TEndMeasuring {
    bool& Flag;
    ~TEndMeasuring() { Flag = false; }
  } endMeasuring{FMeasuringMinSize};
  TcxCustomEditProperties* properties = item->GetProperties();
  TObjectPtr<TcxCustomEditViewInfo> viewInfo(properties->GetViewInfoClass().Create());
  TObjectPtr<TcxCustomEditViewData> viewData(properties->CreateViewData(GetEditStyle(false), true, false));
  viewData->EditContentParams = GetContentParams();
  viewData->OnGetDefaultButtonWidth =
      TcxEditGetDefaultButtonWidthEvent::Bind<&TcxBarEditItemControl::GetDefaultButtonWidthHandler>(this);
  viewData->Calculate(TRect(0, 0, INT_MAX, INT_MAX), TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(), false);
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return FLastMinSize;   // the graphics module has shut down
  TSize minContent;
  TSize constant = viewData->GetEditConstantPartSize(canvas, minContent, viewInfo.get());
  const TRect border = Painter()->EditControlBorderOffsets(DrawParams()->PaintType);
  constant.cx += border.Left + border.Right;
  constant.cy += border.Top + border.Bottom;
  TSize content;
  if (IsCaptionStyle()) {
    TcxEditSizeProperties sizeProperties;
    sizeProperties.Height = -1;
    sizeProperties.MaxLineCount = 0;
    sizeProperties.Width = -1;
    content = viewData->GetEditContentSize(canvas, Variant(FetchCaption()), sizeProperties);
  }
  content.cx = std::max(content.cx, minContent.cx);
  content.cy = std::max(content.cy, minContent.cy);
  if (!properties->GetSpecialFeatures().Contains(esfNoContentPart)) content.cx = std::max(content.cx, 9);
  FLastMinSize = TSize(content.cx + constant.cx, content.cy + constant.cy);
  return FLastMinSize;
}

// ---- view-info drawing through the bar painter

// The painter's state number of an editor button's state.
int TcxBarEditItemControl::ButtonStateToPainterState(TcxEditButtonState AState) {
  switch (AState) {
    case ebsDisabled: return 1;
    case ebsPressed: return 5;
    case ebsSelected: return 2;
    default: return HotPartIndex() == 0 ? 3 : 0;
  }
}

void TcxBarEditItemControl::SetViewInfoHandlers(TcxCustomEditViewInfo* AViewInfo) {
  AViewInfo->OnDrawBackground = TcxEditDrawBackgroundEvent::Bind<&TcxBarEditItemControl::DrawBackgroundHandler>(this);
  AViewInfo->OnDrawButton = TcxEditDrawButtonEvent::Bind<&TcxBarEditItemControl::DrawButtonHandler>(this);
  AViewInfo->OnDrawButtonBackground =
      TcxEditDrawButtonBackgroundEvent::Bind<&TcxBarEditItemControl::DrawButtonBackgroundHandler>(this);
  AViewInfo->OnDrawButtonBorder =
      TcxEditDrawButtonBorderEvent::Bind<&TcxBarEditItemControl::DrawButtonBorderHandler>(this);
  AViewInfo->OnGetButtonState = TcxEditGetButtonStateEvent::Bind<&TcxBarEditItemControl::GetButtonStateHandler>(this);
  AViewInfo->OnPaint = TcxEditPaintEvent::Bind<&TcxBarEditItemControl::PaintHandler>(this);
}

void TcxBarEditItemControl::ClearViewInfoHandlers(TcxCustomEditViewInfo* AViewInfo) {
  if (!AViewInfo) return;
  AViewInfo->OnDrawBackground = nullptr;
  AViewInfo->OnDrawButton = nullptr;
  AViewInfo->OnDrawButtonBackground = nullptr;
  AViewInfo->OnDrawButtonBorder = nullptr;
  AViewInfo->OnGetButtonState = nullptr;
  AViewInfo->OnPaint = nullptr;
}

template <class TPaint>
void TcxBarEditItemControl::PaintInBarCoordinates(TObject* AViewInfo, TcxCanvas* ACanvas, TRect& ARect,
                                                  TPaint APaint) {
  TdxBarEditLikeControlDrawParams* params = EditParams();
  // The borrowed editor paints with its own view info on its own window.
  const bool onEditor = FEdit && AViewInfo == FEdit->ViewInfo() && Parent();
  TcxCanvas* savedCanvas = params->Canvas;
  params->Canvas = ACanvas;
  TPoint offset, previousOrigin;
  const HDC dc = ACanvas->Handle();
  if (onEditor) dxBarShiftWindowOrgTo(FEdit, Parent(), dc, offset, previousOrigin, ARect);
  TFinally restore{[&] {
    if (onEditor) {
      dxBarRestoreWindowOrg(dc, previousOrigin);
      ARect = TRect(ARect.Left - offset.X, ARect.Top - offset.Y, ARect.Right - offset.X, ARect.Bottom - offset.Y);
    }
    params->Canvas = savedCanvas;
  }};
  APaint();
}

void TcxBarEditItemControl::DrawBackgroundHandler(TObject* Sender, TcxCanvas* ACanvas, bool& AHandled) {
  AHandled = SupportsTransparency();
  if (!AHandled || !ACanvas) return;
  auto* viewInfo = static_cast<TcxCustomEditViewInfo*>(Sender);
  TRect bounds = viewInfo->Bounds;
  const HBRUSH brush = cxGetCachedBrush(viewInfo->BackgroundColor());
  PaintInBarCoordinates(Sender, ACanvas, bounds,
                        [&] { Painter()->DrawItemBackground(this, ACanvas, bounds, brush); });
}

void TcxBarEditItemControl::DrawButtonHandler(TObject* Sender, TcxCanvas* ACanvas, int AButtonVisibleIndex,
                                              bool& AHandled) {
  AHandled = IsDropDownButtonStyle();
  if (!AHandled || !ACanvas) return;
  auto* viewInfo = static_cast<TcxCustomEditViewInfo*>(Sender);
  if (AButtonVisibleIndex < 0 || AButtonVisibleIndex >= static_cast<int>(viewInfo->ButtonsInfo.size())) return;
  // The arrow where the editor laid its button out, drawn as the bar draws a combo's.
  TRect bounds = viewInfo->ButtonsInfo[AButtonVisibleIndex]->Bounds;
  PaintInBarCoordinates(Sender, ACanvas, bounds,
                        [&] { Painter()->ComboControlDrawArrowButton(EditParams(), bounds, false); });
  // A look whose frame takes in the button draws it again in the bar's own field.
  if (Painter()->EditButtonAllowCompositeFrame() && ACanvas == GetPaintCanvas() && FParts.size() > 3) {
    TRect part = FParts[3];
    PaintInBarCoordinates(Sender, ACanvas, part,
                          [&] { Painter()->ComboControlDrawArrowButton(EditParams(), part, true); });
  }
}

void TcxBarEditItemControl::DrawButtonBackgroundHandler(TObject* Sender, TcxCanvas* ACanvas, const TRect& ARect,
                                                        int AButtonVisibleIndex, bool& AHandled) {
  auto* viewInfo = static_cast<TcxCustomEditViewInfo*>(Sender);
  if (AButtonVisibleIndex < 0 || AButtonVisibleIndex >= static_cast<int>(viewInfo->ButtonsInfo.size())) return;
  const int state = ButtonStateToPainterState(viewInfo->ButtonsInfo[AButtonVisibleIndex]->Data.State);
  AHandled = Painter()->EditButtonIsCustomBackground(state);
  if (!AHandled || !ACanvas) return;
  TRect bounds = ARect;
  const HBRUSH brush = cxGetCachedBrush(viewInfo->BackgroundColor());
  PaintInBarCoordinates(Sender, ACanvas, bounds,
                        [&] { Painter()->EditButtonDrawBackground(EditParams(), state, bounds, brush); });
}

void TcxBarEditItemControl::DrawButtonBorderHandler(TObject* Sender, TcxCanvas* ACanvas, int AButtonVisibleIndex,
                                                    TRect& ABackgroundRect, TRect& AContentRect, bool& AHandled) {
  AHandled = Painter()->EditButtonIsCustomBorder();
  if (!AHandled || !ACanvas) return;
  auto* viewInfo = static_cast<TcxCustomEditViewInfo*>(Sender);
  if (AButtonVisibleIndex < 0 || AButtonVisibleIndex >= static_cast<int>(viewInfo->ButtonsInfo.size())) return;
  TcxEditButtonViewInfo* button = viewInfo->ButtonsInfo[AButtonVisibleIndex];
  TRect rect = button->Bounds;
  // The painter leaves the rectangle inside the border; it goes back to the
  // view info's coordinates with the origin.
  PaintInBarCoordinates(Sender, ACanvas, rect, [&] {
    Painter()->EditButtonDrawBorder(ACanvas, rect, ButtonStateToPainterState(button->Data.State));
  });
  ABackgroundRect = rect;
  AContentRect = rect;
}

void TcxBarEditItemControl::GetButtonStateHandler(TObject*, int, TcxEditButtonState& AState) {
  if (IsDropDownButtonStyle() && AState == ebsNormal && (Focused() || DrawsSelected())) AState = ebsSelected;
}

void TcxBarEditItemControl::PaintHandler(TObject*, TcxCanvas*) { FillDrawParams(true); }

// ---- focus and activation

void TcxBarEditItemControl::LockEditor(bool ALock, bool AInvokeChanged) {
  if (!FEdit) return;
  if (ALock) {
    FEdit->LockChangeEvents(true, true);
    FEdit->Properties()->BeginUpdate();
  } else {
    FEdit->Properties()->EndUpdate(AInvokeChanged);
    FEdit->LockChangeEvents(false, AInvokeChanged);
  }
}

void TcxBarEditItemControl::InitEditing() {
  TcxCustomBarEditItem* item = EditItem();
  if (!item) return;
  TcxCustomEditProperties* properties = item->GetProperties();
  TcxEditRepositoryItem* repositoryItem = nullptr;
  if (item->RepositoryItem() && item->Properties() &&
      cxSubstituteRepositoryProperties(item->Properties(), item->RepositoryItem(), properties))
    repositoryItem = item->RepositoryItem();
  FEdit = cxBarEditItemInplaceEditors()->GetEdit(TcxCustomEditPropertiesClass(properties->ClassType()));
  FEditLost = false;
  if (!FEditNotificator) {
    FEditNotificator = Make<TcxFreeNotificator>(nullptr);
    FEditNotificator->OnFreeNotification = TcxFreeNotificationEvent::Bind<&TcxBarEditItemControl::EditFreed>(this);
  }
  FEditNotificator->AddSender(FEdit);
  // The lent editor is marked through the access editors give their hosts.
  if (auto* access = dynamic_cast<IcxEditExtendedAccess*>(FEdit)) access->MarkAsBarControl(true);
  // Buttons with no width of their own take the bar's: asked as the editor
  // lays them out, so that a shared repository item's buttons, which the
  // editor draws, get them too without the item itself being changed.
  FEdit->OnGetDefaultButtonWidth =
      TcxEditGetDefaultButtonWidthEvent::Bind<&TcxBarEditItemControl::GetDefaultButtonWidthHandler>(this);
  LockEditor(true);
  try {
    FEdit->Properties()->Assign(properties);
    if (repositoryItem) FEdit->SetRepositoryItem(repositoryItem);
  } catch (...) {
    LockEditor(false);
    throw;
  }
  // The settings' change is told to the editor as the lock ends: the editor
  // was last lent with another item's settings, and what its inner edit keeps
  // of them (length limit, echo, case) follows only that notice. Its own change
  // events stay quiet: the item's value is loaded next.
  FEdit->Properties()->EndUpdate(true);
  FEdit->LockChangeEvents(false, false);
  FEdit->SetEditStyle(GetEditStyle());
  FEdit->ContentParams = GetContentParams();
  if (auto* viewInfo = dynamic_cast<TcxCustomEditViewInfo*>(FEdit->ViewInfo())) SetViewInfoHandlers(viewInfo);
  SaveEditorEvents();
  SetEditorEvents();
}

// The editor's own properties, a copy of the item's: a repository item that
// stands behind them is shared with every other editor and keeps its handlers
// and buttons as its owner set them (the editor fires both objects' events).
TcxCustomEditProperties* TcxBarEditItemControl::EditorOwnProperties() { return FEdit->Properties(); }

void TcxBarEditItemControl::SaveEditorEvents() {
  TcxCustomEditProperties* properties = EditorOwnProperties();
  FSavedEditEvents.OnChange = properties->OnChange;
  FSavedEditEvents.OnClosePopup = properties->OnClosePopup;
  FSavedEditEvents.OnValidate = properties->OnValidate;
  FSavedEditEvents.OnFocusChanged = FEdit->OnFocusChanged;
  FSavedEditEvents.OnKeyDown = FEdit->OnKeyDown;
  FSavedEditEvents.OnKeyPress = FEdit->OnKeyPress;
  FSavedEditEvents.OnKeyUp = FEdit->OnKeyUp;
  FSavedEditEvents.OnMouseMove = FEdit->OnMouseMove;
  FSavedEditEvents.OnPostEditValue = FEdit->OnPostEditValue;
  FSavedEditEvents.OnAfterKeyDown = nullptr;
  FSavedEditEvents.OnInitPopup = nullptr;
  if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit)) {
    FSavedEditEvents.OnAfterKeyDown = dropDown->OnAfterKeyDown;
    if (auto* dropDownProperties = dynamic_cast<TcxCustomDropDownEditProperties*>(properties))
      FSavedEditEvents.OnInitPopup = dropDownProperties->OnInitPopup;
  }
}

void TcxBarEditItemControl::SetEditorEvents() {
  TcxCustomEditProperties* properties = EditorOwnProperties();
  properties->OnChange = TNotifyEvent::Bind<&TcxBarEditItemControl::EditChange>(this);
  properties->OnClosePopup = TcxEditClosePopupEvent::Bind<&TcxBarEditItemControl::EditClosePopup>(this);
  properties->OnValidate = TcxEditValidateEvent::Bind<&TcxBarEditItemControl::EditValidate>(this);
  FEdit->OnFocusChanged = TNotifyEvent::Bind<&TcxBarEditItemControl::EditFocusChanged>(this);
  FEdit->OnKeyDown = TKeyEvent::Bind<&TcxBarEditItemControl::EditKeyDown>(this);
  FEdit->OnKeyPress = TKeyPressEvent::Bind<&TcxBarEditItemControl::EditKeyPress>(this);
  FEdit->OnKeyUp = TKeyEvent::Bind<&TcxBarEditItemControl::EditKeyUp>(this);
  FEdit->OnMouseMove = TMouseMoveEvent::Bind<&TcxBarEditItemControl::EditMouseMove>(this);
  FEdit->OnPostEditValue = TNotifyEvent::Bind<&TcxBarEditItemControl::EditPostEditValue>(this);
  if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit)) {
    dropDown->OnAfterKeyDown = TKeyEvent::Bind<&TcxBarEditItemControl::EditAfterKeyDown>(this);
    if (auto* dropDownProperties = dynamic_cast<TcxCustomDropDownEditProperties*>(properties))
      dropDownProperties->OnInitPopup = TNotifyEvent::Bind<&TcxBarEditItemControl::EditInitPopup>(this);
  }
  SetPopupBorderHandler(true);
}

// The drop-down's window takes the bar's frame; the window may have been made
// anew since the editor came (it goes with the form it first opened on), so
// the frame is set again each time the popup is set up.
void TcxBarEditItemControl::SetPopupBorderHandler(bool ASet) {
  auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit);
  if (!dropDown || !dropDown->PopupWindow()) return;
  dropDown->PopupWindow()->ViewInfo()->OnCustomDrawBorder =
      ASet ? TcxCustomDrawBorderEvent::Bind<&TcxBarEditItemControl::PopupWindowDrawBorder>(this)
           : TcxCustomDrawBorderEvent();
}

void TcxBarEditItemControl::ClearEditorEvents() {
  SetPopupBorderHandler(false);
  TcxCustomEditProperties* properties = EditorOwnProperties();
  properties->OnChange = nullptr;
  properties->OnClosePopup = nullptr;
  properties->OnValidate = nullptr;
  FEdit->OnFocusChanged = nullptr;
  FEdit->OnKeyDown = nullptr;
  FEdit->OnKeyPress = nullptr;
  FEdit->OnKeyUp = nullptr;
  FEdit->OnMouseMove = nullptr;
  FEdit->OnPostEditValue = nullptr;
  FEdit->OnGetDefaultButtonWidth = nullptr;
  if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(FEdit)) {
    dropDown->OnAfterKeyDown = nullptr;
    if (auto* dropDownProperties = dynamic_cast<TcxCustomDropDownEditProperties*>(properties))
      dropDownProperties->OnInitPopup = nullptr;
  }
}

void TcxBarEditItemControl::ReleaseEdit() {
  RestoreSharedPopupPlacement();
  if (!FEdit) return;
  ClearEditorEvents();
  ClearViewInfoHandlers(dynamic_cast<TcxCustomEditViewInfo*>(FEdit->ViewInfo()));
  if (FEditNotificator) FEditNotificator->RemoveSender(FEdit);
  FEdit = nullptr;
}

void TcxBarEditItemControl::EditFreed(TComponent* AComponent) {
  if (!FEdit || AComponent != FEdit) return;
  // The editor is still whole here. What it held is what leaving the control
  // stores; nothing reads the editor after this, and leaving the control
  // still hides the parent form and fires the item's OnExit.
  if (FIsEditValueAssigned) FEditValueBeforeHiding = FEdit->EditingValue();
  FIsEditValueAssigned = false;
  TFakeWinControl* fake = BarEditFakeControlSlot();
  if (fake && fake->HandleAllocated() && FEdit->HandleAllocated() && fake->WindowHandle() == FEdit->WindowHandle())
    fake->AdoptHandle(nullptr);
  ReleaseEdit();
  FEditLost = true;
}

void TcxBarEditItemControl::ShowEditorInParentForm() {
  if (!FEdit || !Parent()) return;
  TEditorParentForm* form = cxBarEditItemEditorParentForm();
  form->SetParentWindow(Parent()->Handle());
  form->SetBoundsRect(GetContentRect());
  FEdit->SetAlign(alClient);
  FEdit->SetParent(form);
  FEdit->SetVisible(true);
  form->SetVisible(true);
}

void TcxBarEditItemControl::LoadTextFromItem() {
  if (!FEdit || !IsSelectable()) return;
  TcxCustomBarEditItem* item = EditItem();
  LockEditor(true);
  try {
    FEdit->SetEditValue(item->EditValue());
    FIsEditValueAssigned = true;
    if (FEdit->ActiveProperties()->GetSupportedOperations().Contains(esoShowingCaption))
      FEdit->SetCaption(IsCaptionStyle() ? FetchCaption() : String());
  } catch (...) {
    LockEditor(false);
    throw;
  }
  LockEditor(false);
}

void TcxBarEditItemControl::RefreshWindowLook() {
  TcxObjectLinkScope self(this);
  TdxBarCustomEditControl::RefreshWindowLook();
  if (!self.Alive()) return;
  ShowEditorInParentForm();
  try {
    LoadTextFromItem();
  } catch (...) {
    // A value the editor refuses: the editing is given up as Esc gives it up,
    // so the editor is hidden again and the item keeps its value.
    if (self.Alive() && Focused()) CancelInput();
    throw;
  }
  if (TcxCustomBarEditItem* item = EditItem()) item->FireEnter();
}

void TcxBarEditItemControl::ForwardMousePress(bool AByMouse) {
  if (!FEdit) return;
  const Char key = std::exchange(FActivationKey, 0);
  // Moving the form's focus runs its focused control's OnExit, and activating
  // focuses the editor and may hand it a key or a click: the handlers that
  // run may free this control (and its link and item) or the editor, which
  // this control then no longer holds.
  TcxObjectLinkScope self(this);
  HWND active = GetActiveWindow();
  TWinControl* activeControl = active ? FindControl(active) : nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(activeControl)) {
    TFakeWinControl* fake = cxBarEditItemFakeWinControl();
    fake->SetParent(form);
    fake->AdoptHandle(FEdit->Handle());
    form->SetFocusedControl(fake);
    if (!self.Alive() || !FEdit) return;
  }
  TcxCustomBarEditItem* item = EditItem();
  FEdit->SetOnGlass(Parent() && Parent()->IsOnGlass());
  TcxObjectLinkScope editAlive(FEdit);
  if (AByMouse) {
    POINT p{};
    GetCursorPos(&p);
    if (FEdit->Parent() && FEdit->Parent()->HandleAllocated()) ScreenToClient(FEdit->Parent()->WindowHandle(), &p);
    FEdit->ActivateByMouse(KeyboardStateToShiftState(), p.x, p.y, item->EditData());
  } else if (key) {
    FEdit->ActivateByKey(key, item->EditData());
  } else {
    FEdit->Activate(item->EditData());
  }
  if (self.Alive() && editAlive.Alive() && FEdit) FEdit->InplaceParams.MultiRowParent = false;
}

void TcxBarEditItemControl::HandleKeyDown(Word& AKey, TShiftState AShift) {
  if (Focused()) return TdxBarCustomEditControl::HandleKeyDown(AKey, AShift);
  BYTE state[256]{};
  GetKeyboardState(state);
  wchar_t chars[4]{};
  const int count = ToUnicode(AKey, MapVirtualKeyW(AKey, MAPVK_VK_TO_VSC), state, chars, 4, 0);
  FActivationKey = count == 1 ? chars[0] : 0;
  TcxObjectLinkScope self(this);
  PressAndClick(false);
  if (self.Alive()) FActivationKey = 0;
  AKey = 0;
}

void TcxBarEditItemControl::TrackHotPart(TPoint APoint) {
  TdxBarCustomEditControl::TrackHotPart(APoint);
  TcxCustomBarEditItem* item = EditItem();
  if (!FEditViewInfo || !item || !Parent()) return;
  // Only what changed between the old and the new view info is repainted.
  TObjectPtr<TcxCustomEditViewInfo> old(item->GetProperties()->GetViewInfoClass().Create());
  old->Assign(FEditViewInfo);
  CalculateEditViewInfo(GetContentRect(), APoint, true, nullptr, true);
  // The hint shown again asks the item's action for it: its OnHint may free
  // this control, its bar or the form.
  TcxObjectLinkScope self(this);
  UpdateButtonHint(APoint);
  if (!self.Alive() || !FEditViewInfo || !Parent()) return;
  if (Parent()->HandleAllocated()) FEditViewInfo->Repaint(Parent()->WindowHandle(), old.get());
}

void TcxBarEditItemControl::UpdateButtonHint(TPoint APoint) {
  if (HotPartIndex() != 0) {
    FLastEditPart = -2;
    return;
  }
  const int button = FEditViewInfo ? FEditViewInfo->HitTestButton(APoint) : -1;
  const int last = std::exchange(FLastEditPart, button);
  if (button != last && FEditViewInfo) {
    const String oldHint = last >= 0 ? FEditViewInfo->GetButtonHintText(last) : String();
    const String newHint = button >= 0 ? FEditViewInfo->GetButtonHintText(button) : String();
    if (oldHint != newHint && BarManager()) BarManager()->ActivateHint(true, String(), this);
  }
}

// ---- deactivation

void TcxBarEditItemControl::DeactivateWindow(bool ASave) {
  const bool lost = std::exchange(FEditLost, false);
  if (!FEdit && !lost) return;
  TcxCustomBarEditItem* item = EditItem();
  TdxBarManager* manager = BarManager();
  if (manager && manager->IsDestroying()) {
    ReleaseEdit();
    return;
  }
  // Moving the focus, unparenting and defocusing the editor and the item's
  // OnExit run the application's handlers, which may free this control (with
  // its link) or the editor (forgotten at once, see EditFreed): every step
  // after one of them goes on only with what is still there. The editor and
  // the parent form are shared and outlive the control, so they are put away
  // whatever became of it. Without an editor (it went while lent out) only
  // the form and the item's side remain.
  TcxCustomEdit* edit = FEdit;
  if (edit) {
    if (!CanTakeFocus()) item->RouteEditValueChangesFrom(edit);
    FEditValueBeforeHiding = edit->EditingValue();
    if (FHiddenValueSink) *FHiddenValueSink = FEditValueBeforeHiding;
    LockEditor(true);
    try {
      edit->Clear();
      FIsEditValueAssigned = false;
    } catch (...) {
      LockEditor(false);
      throw;
    }
    LockEditor(false);
  }
  const Variant hidden = FEditValueBeforeHiding;
  TcxObjectLinkScope self(this), editAlive(edit), itemAlive(item);
  TEditorParentForm* form = cxBarEditItemEditorParentForm();
  if (TFakeWinControl* fake = BarEditFakeControlSlot()) {
    fake->SetParent(nullptr);
    fake->AdoptHandle(nullptr);
  }
  form->SetBoundsRect(TRect(0, 0, 0, 0));
  {
    cxDisableProcessWindows(!dxBarAppIsForeground());
    TFinally enable{[] { cxEnableProcessWindows(); }};
    form->FocusControl(nullptr);
    if (editAlive.Alive()) edit->SetParent(nullptr);
    if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(editAlive.Alive() ? edit : nullptr))
      if (dropDown->PopupWindow()) dropDown->PopupWindow()->SetActiveControl(nullptr);
  }
  if (editAlive.Alive()) form->DefocusControl(edit, true);
  // A control freed meanwhile took its handlers off as it went.
  if (self.Alive() && editAlive.Alive()) {
    ClearEditorEvents();
    ClearViewInfoHandlers(dynamic_cast<TcxCustomEditViewInfo*>(edit->ViewInfo()));
  }
  form->SetVisible(false);
  form->SetParentWindow(nullptr);
  // The item's OnExit may remove the link and so free this control, and
  // storing the value may close the menu it sits in.
  if (itemAlive.Alive()) item->FireExit();
  if (ASave) {
    if (self.Alive())
      StoreTextToItem();
    else if (itemAlive.Alive())
      item->SetEditValue(hidden);
  }
  if (editAlive.Alive()) edit->SetRepositoryItem(nullptr);
  if (!self.Alive()) return;
  FEditLost = false;
  if (FEdit) FEditNotificator->RemoveSender(FEdit);
  FEdit = nullptr;
}

void TcxBarEditItemControl::ApplyEditorState() {
  // Deactivating moves the focus, which may hide the editor and let this
  // control give it up before the state is handed back.
  TcxCustomEdit* edit = FEdit;
  TcxCustomBarEditItem* item = EditItem();
  if (!edit || !item) return;
  TcxObjectLinkScope editAlive(edit), itemAlive(item);
  edit->Deactivate();
  if (!editAlive.Alive() || !itemAlive.Alive()) return;
  TcxCustomEditProperties* properties = item->GetProperties();
  properties->BeginUpdate();
  try {
    edit->ActiveProperties()->Update(properties);
  } catch (...) {
    properties->EndUpdate(false);
    throw;
  }
  properties->EndUpdate(false);
}

void TcxBarEditItemControl::StoreTextToItem() {
  // Deactivating the editor moves the focus; in a menu that closes the menu,
  // which frees this control before the value is read back. The value the
  // editor had when it was hidden is then taken from the sink.
  TcxCustomBarEditItem* item = EditItem();
  TcxObjectLinkScope self(this), itemAlive(item);
  Variant hidden = FEditValueBeforeHiding;
  FHiddenValueSink = &hidden;
  try {
    ApplyEditorState();
  } catch (...) {
    if (self.Alive()) FHiddenValueSink = nullptr;
    throw;
  }
  if (!self.Alive()) {
    if (item && itemAlive.Alive()) item->SetEditValue(hidden);
    return;
  }
  FHiddenValueSink = nullptr;
  if (!item || !itemAlive.Alive()) return;
  item->SetEditValue(FIsEditValueAssigned && FEdit ? FEdit->EditValue() : FEditValueBeforeHiding);
}

// ---- the editor's events

void TcxBarEditItemControl::EditAfterKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnAfterKeyDown, Sender, Key, Shift)) return;
  if (Key == VK_TAB) HandleKeyDown(Key, Shift);
}

void TcxBarEditItemControl::EditChange(TObject* Sender) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnChange, Sender)) return;
  if (TcxCustomBarEditItem* item = EditItem()) item->FireCurChange();
}

void TcxBarEditItemControl::EditClosePopup(TObject* Sender, TcxEditCloseUpReason AReason) {
  RestoreSharedPopupPlacement();
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnClosePopup, Sender, AReason)) return;
  switch (AReason) {
    case crTab: TabOut(TShiftState()); break;
    case crCancel: CancelInput(); break;
    case crEnter: AcceptInput(); break;
    default: break;
  }
}

void TcxBarEditItemControl::EditFocusChanged(TObject* Sender) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnFocusChanged, Sender)) return;
  if (!Focused() || !FEdit || FEdit->Focused()) return;
  HWND focus = GetFocus();
  if (focus && FEdit->HandleAllocated() && (focus == FEdit->WindowHandle() || IsChild(FEdit->WindowHandle(), focus)))
    return;
  if (auto* bar = dynamic_cast<TCustomdxBarControl*>(Parent())) bar->HideAll();
}

void TcxBarEditItemControl::EditInitPopup(TObject* Sender) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnInitPopup, Sender)) return;
  SetPopupBorderHandler(true);
  RestoreSharedPopupPlacement();
  if (!IsInMenuOrVertical() || !FEdit) return;
  auto place = [](TcxCustomDropDownEditProperties* AProperties) {
    AProperties->SetPopupDirection(pdHorizontal);
    AProperties->SetPopupVertAlignment(pavTop);
    AProperties->SetPopupHorzAlignment(pahRight);
  };
  // The editor's own settings are a copy of the item's, taken anew at each
  // lending: they may keep the placement.
  auto* own = dynamic_cast<TcxCustomDropDownEditProperties*>(FEdit->Properties());
  if (own) place(own);
  // Settings of a repository item the editor opens its popup by are every
  // other editor's too: they hold the placement only while this popup is
  // being placed, and get their own back once it has gone.
  auto* active = dynamic_cast<TcxCustomDropDownEditProperties*>(FEdit->ActiveProperties());
  if (!active || active == own) return;
  FSharedPopupPlacement.Properties.Reset(active);
  FSharedPopupPlacement.Direction = active->PopupDirection();
  FSharedPopupPlacement.HorzAlignment = active->PopupHorzAlignment();
  FSharedPopupPlacement.VertAlignment = active->PopupVertAlignment();
  place(active);
}

void TcxBarEditItemControl::RestoreSharedPopupPlacement() {
  auto* properties = static_cast<TcxCustomDropDownEditProperties*>(FSharedPopupPlacement.Properties.Get());
  FSharedPopupPlacement.Properties.Reset(nullptr);
  if (!properties) return;
  properties->SetPopupDirection(FSharedPopupPlacement.Direction);
  properties->SetPopupHorzAlignment(FSharedPopupPlacement.HorzAlignment);
  properties->SetPopupVertAlignment(FSharedPopupPlacement.VertAlignment);
}

void TcxBarEditItemControl::PopupWindowDrawBorder(TcxCustomEditPopupWindowViewInfo* AViewInfo, TcxCanvas* ACanvas,
                                                  const TRect& R, bool& AHandled, int& ABorderWidth) {
  AHandled = true;
  ABorderWidth = Painter()->GetPopupWindowBorderWidth();
  if (ACanvas) Painter()->DropDownListBoxDrawBorder(ACanvas->Handle(), AViewInfo->BackgroundColor(), R);
}

void TcxBarEditItemControl::EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnKeyDown, Sender, Key, Shift)) return;
  if (Key) TdxBarCustomEditControl::HandleKeyDown(Key, Shift);
}

void TcxBarEditItemControl::EditKeyPress(TObject* Sender, Char& Key) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnKeyPress, Sender, Key)) return;
  if (Key) TdxBarCustomEditControl::HandleKeyPress(Key);
}

void TcxBarEditItemControl::EditKeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnKeyUp, Sender, Key, Shift)) return;
  if (Key) TdxBarCustomEditControl::HandleKeyUp(Key, Shift);
}

void TcxBarEditItemControl::EditMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnMouseMove, Sender, Shift, X, Y)) return;
  if (!FEdit || !Parent() || !FEdit->HandleAllocated() || !Parent()->HandleAllocated()) return;
  POINT p{X, Y};
  MapWindowPoints(FEdit->WindowHandle(), Parent()->WindowHandle(), &p, 1);
  TdxBarCustomEditControl::HandleMouseMove(Shift, p.x, p.y);
}

void TcxBarEditItemControl::EditPostEditValue(TObject* Sender) {
  if (!cxBarEditItemRunReplacedHandler(this, FEdit, FSavedEditEvents.OnPostEditValue, Sender)) return;
  if (FEdit && EditItem()) EditItem()->SetEditValue(FEdit->EditValue());
}

void TcxBarEditItemControl::EditValidate(TObject* Sender, Variant& DisplayValue, String& ErrorText, bool& Error) {
  ErrorText = cxLookUpResourceString(&scxMaskEditInvalidEditValue);
  if (FSavedEditEvents.OnValidate) FSavedEditEvents.OnValidate(Sender, DisplayValue, ErrorText, Error);
}

IMPLEMENT_CLASS(TcxBarEditItemControl, TdxBarCustomEditControl, (ConstructWith<TcxBarEditItemControl, TdxBarItemLink>))

// ---------------------------------------------------------------------------
// TcxBarEditItemVerticalButtonControl
// ---------------------------------------------------------------------------

namespace {
bool BarEditVerticalItemIsEditable(TdxBarItemControl* AControl) {
  auto* item = dynamic_cast<TcxCustomBarEditItem*>(AControl->Item());
  return item && item->IsEditable();
}
}  // namespace

bool TcxBarEditItemVerticalButtonControl::ClickExecutesItem() {
  return TdxBarButtonControl::ClickExecutesItem() && BarEditVerticalItemIsEditable(this);
}

bool TcxBarEditItemVerticalButtonControl::IsSelectable() {
  return TdxBarButtonControl::IsSelectable() && BarEditVerticalItemIsEditable(this);
}

void TcxBarEditItemVerticalButtonControl::AdjustPaintStyle(TdxBarPaintStyle& AStyle) {
  TdxBarButtonControl::AdjustPaintStyle(AStyle);
  if (BarEditVerticalItemIsEditable(this)) return;
  TdxBarItem* item = Item();
  AStyle = item && item->GlyphIfAny() ? psCaptionGlyph : psCaption;
}

IMPLEMENT_CLASS(TcxBarEditItemVerticalButtonControl, TdxBarButtonControl,
                (ConstructWith<TcxBarEditItemVerticalButtonControl, TdxBarItemLink>))

IMPLEMENT_CLASS(TEditorParentForm, TCustomForm, nullptr)
IMPLEMENT_CLASS(TFakeWinControl, TWinControl, nullptr)
