#include "editors/core/cxDropDownEditPopupEdit.h"

#include "editors/core/cxEditConsts.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner) {}

void TcxCustomPopupEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  SetPopupAutoSize(true);
  SetPopupMinHeight(100);
  SetPopupMinWidth(100);
  SetPopupHeight(200);
  SetPopupWidth(250);
  SetPopupSizeable(true);
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {}

void TcxPopupEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  SetImmediateDropDown(true);
  SetImmediatePopup(true);
}

TClassOf<TcxCustomEditPopupWindow, TWinControl*> TcxCustomPopupEditProperties::GetPopupWindowClass() const {
  return TClassOf<TcxCustomEditPopupWindow, TWinControl*>::Of<TcxPopupEditPopupWindow>();
}

TcxCustomEditClass TcxCustomPopupEditProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TcxPopupEdit>(); }

void TcxCustomPopupEditProperties::SetPopupControl(TControl* Value) {
  if (FPopupControl == Value) return;
  if (FPopupControl && FreeNotificator()) FreeNotificator()->RemoveSender(FPopupControl);
  FPopupControl = Value;
  if (FPopupControl && FreeNotificator()) FreeNotificator()->AddSender(FPopupControl);
}

void TcxCustomPopupEditProperties::HandleFreeNotification(TComponent* AComponent) {
  inherited::HandleFreeNotification(AComponent);
  if (AComponent == FPopupControl) FPopupControl = nullptr;
}

void TcxCustomPopupEditProperties::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomPopupEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetPopupControl(source->FPopupControl);
}

// ---------------------------------------------------------------------------
// Popup window
// ---------------------------------------------------------------------------

TcxContainerViewInfoClass TcxPopupEditPopupWindow::GetViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxPopupEditPopupWindowViewInfo>();
}

void TcxPopupEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R) {
  if (NativeStyle || Painter || PopupBorderStyle != epbsFrame3D || OnCustomDrawBorder) {
    TcxCustomEditPopupWindowViewInfo::DrawBorder(ACanvas, R);
    return;
  }
  // Two raised edges, then an inactive-border frame and a face frame.
  ACanvas->DrawEdge(R, false, true);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  ACanvas->DrawEdge(R, false, false);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  ACanvas->FrameRect(R, clInactiveBorder);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  ACanvas->FrameRect(R, clBtnFace);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomPopupEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomPopupEditProperties>();
}

TcxCustomEditPropertiesClass TcxPopupEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxPopupEditProperties>();
}

void TcxCustomPopupEdit::BeforeDestruction() {
  // The control goes home before the popup window that holds it is freed.
  if (PopupWindow() && PopupWindow()->IsVisible()) RestorePopupControl();
  inherited::BeforeDestruction();
}

void TcxCustomPopupEdit::ClosePopupForReason(TcxEditCloseUpReason AReason) {
  FCloseUpReason = AReason;
  FCloseUpReasonRecorded = true;
  if (PopupWindow()) PopupWindow()->CloseUp();
}

void TcxCustomPopupEdit::InitializePopup() {
  TControl* control = ActiveProperties()->PopupControl();
  bool circular = control && (control == PopupWindow() || control == this);
  for (TWinControl* p = Parent(); control && p && !circular; p = p->Parent()) circular = p == control;
  if (circular) throw EcxEditError(cxLookUpResourceString(&cxSEditPopupCircularReferencingError));
  inherited::InitializePopup();
}

TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl() {
  return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

void TcxCustomPopupEdit::GetPopupContentSize(TSize& ASize) {
  TControl* control = ActiveProperties()->PopupControl();
  ASize = control ? TSize(control->Width(), control->Height()) : TSize();
}

void TcxCustomPopupEdit::SavePopupControlState() {
  TControl* control = ActiveProperties()->PopupControl();
  if (!control) return;
  FPrevPopupControlData.Align = control->Align();
  if (auto* form = dynamic_cast<TCustomForm*>(control)) {
    FPrevPopupControlData.BorderStyle = form->BorderStyle();
    form->SetBorderStyle(bsNone);
  }
  FPrevPopupControlData.Bounds = control->BoundsRect();
  FPrevPopupControlData.Parent = control->Parent();
  FPrevPopupControlData.Visible = control->Visible();
  FPopupControlSaved = true;
}

void TcxCustomPopupEdit::RestorePopupControl() {
  TControl* control = ActiveProperties()->PopupControl();
  if (!control || !FPopupControlSaved) return;
  FPopupControlSaved = false;
  control->Hide();
  control->SetParent(FPrevPopupControlData.Parent);
  control->SetAlign(FPrevPopupControlData.Align);
  control->SetBoundsRect(FPrevPopupControlData.Bounds);
  if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SetBorderStyle(FPrevPopupControlData.BorderStyle);
  control->SetVisible(FPrevPopupControlData.Visible);
}

void TcxCustomPopupEdit::PreparePopupWindow() {
  TControl* control = ActiveProperties()->PopupControl();
  SavePopupControlState();
  control->SetParent(PopupWindow());
  control->SetVisible(true);
  inherited::PreparePopupWindow();
  control->SetAlign(alClient);
}

void TcxCustomPopupEdit::PlacePopupContent(const TRect& ARect) {
  if (TControl* control = ActiveProperties()->PopupControl())
    control->SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

void TcxCustomPopupEdit::HandlePopupClosed(TObject* Sender) {
  RestorePopupControl();
  inherited::HandlePopupClosed(Sender);
}

BEGIN_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties,
            (ConstructWith<TcxCustomPopupEditProperties, TPersistent>))
  b.DeclareProp(L"PopupControl", &TcxCustomPopupEditProperties::PopupControl, &TcxCustomPopupEditProperties::SetPopupControl);
END_CLASS
BEGIN_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties, (ConstructWith<TcxPopupEditProperties, TPersistent>))
  b.Publish({L"PopupControl", L"PopupAutoSize", L"PopupClientEdge"});
  DefaultValue(b.Publish(L"PopupHeight"), 200);
  DefaultValue(b.Publish(L"PopupMinHeight"), 100);
  DefaultValue(b.Publish(L"PopupMinWidth"), 100);
  DefaultValue(b.Publish(L"PopupSizeable"), true);
  b.Publish(L"PopupSysPanelStyle");
  DefaultValue(b.Publish(L"PopupWidth"), 250);
  b.Publish({L"PopupAlignment", L"ImmediateDropDown"});
  DefaultValue(b.Publish(L"ImmediatePopup"), true);
  b.Publish({L"ButtonGlyph", L"PostPopupValueOnTab", L"ValidateOnEnter", L"AlwaysShowBlanksAndLiterals",
             L"CaseInsensitive", L"EditMask", L"IgnoreMaskBlank", L"MaskKind", L"Alignment",
             L"AssignedValues", L"CharCase", L"EchoMode", L"HideSelection", L"ImeMode", L"ImeName",
             L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaxLength", L"OEMConvert",
             L"PasswordChar", L"ReadOnly", L"UseLeftAlignmentOnEditing", L"OnChange", L"OnCloseQuery",
             L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup", L"OnNewLookupDisplayText", L"OnPopup",
             L"OnValidate"});
END_CLASS
BEGIN_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo, nullptr)
END_CLASS
BEGIN_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow, nullptr)
END_CLASS
BEGIN_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit, (ConstructWith<TcxCustomPopupEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
END_CLASS
BEGIN_CLASS(TcxPopupEdit, TcxCustomPopupEdit, (ConstructWith<TcxPopupEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"Text",
                     L"TextHint", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop",
                     L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown",
                     L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove",
                     L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS
