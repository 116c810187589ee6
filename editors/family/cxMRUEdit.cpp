#include "editors/family/cxMRUEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxTextEdit.h"
#include "platform/core/SysUtils.h"

// ---------------------------------------------------------------------------
// TcxCustomMRUEditProperties
// ---------------------------------------------------------------------------

void TcxCustomMRUEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  // Button 0 stays the drop-down button; the ellipsis comes after it and
  // carries the glyph, so a glyph replaces the ellipsis, not the arrow.
  Buttons()->Add();
  MoveGlyphToButton(1);
  TcxEditButton* ellipsis = Buttons()->Items(1);
  ellipsis->SetKind(bkEllipsis);
  ellipsis->SetDefault(true);
  SetDropDownListStyle(lsEditList);
  AssignMRUMode();
}

TcxCustomEditClass TcxCustomMRUEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxMRUEdit>();
}

void TcxCustomMRUEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomMRUEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(true); }};
  inherited::Assign(Source);
  SetMaxItemCount(source->FMaxItemCount);
  SetShowEllipsis(source->FShowEllipsis);
  FOnButtonClick = source->FOnButtonClick;
  FOnDeleteLookupItem = source->FOnDeleteLookupItem;
}

void TcxCustomMRUEditProperties::Update(TcxCustomEditProperties* AProperties) {
  if (auto* target = dynamic_cast<TcxCustomMRUEditProperties*>(AProperties); target && target != this)
    target->LookupItems()->Assign(LookupItems());
}

void TcxCustomMRUEditProperties::DoNewLookupDisplayText(const String& AText) {
  if (OnNewLookupDisplayText) OnNewLookupDisplayText(this, AText);
}

void TcxCustomMRUEditProperties::InsertMRUItem(const String& AText, bool AFireNewEvent) {
  if (AText.empty()) return;
  TStringList* items = LookupItems();
  const int index = items->IndexOf(AText);
  if (index == 0) return;
  if (index == -1) {
    // The new entry's handler may free these properties (with their editor
    // or repository item): the entry then has no list to go into.
    if (AFireNewEvent && !CallUserCode({this}, [&] { DoNewLookupDisplayText(AText); })) return;
    // A handler that keeps new texts in the list itself has put this one in
    // already: it goes to the top, as the editor's own entry does, once.
    const int added = items->IndexOf(AText);
    if (added > 0) items->Move(added, 0);
    if (added >= 0) return;
    items->Insert(0, AText);
    CutList();
  } else {
    // The entry keeps the spelling it was first stored with.
    items->Move(index, 0);
  }
}

bool TcxCustomMRUEditProperties::CutList() {
  TStringList* items = LookupItems();
  // Each entry there was is announced at most once: a handler that puts an
  // entry back on every call would otherwise keep the cut going for ever.
  // What is still over the cap after that goes unannounced.
  int announcements = items->Count();
  // The cap is read again after each handler, which may lift it (0: none).
  while (FMaxItemCount > 0 && items->Count() > FMaxItemCount) {
    const int count = items->Count();
    if (announcements-- <= 0) {
      items->Delete(count - 1);
      continue;
    }
    // The handler is given these properties; freeing their editor or
    // repository item frees them and their list, and the cut ends there.
    if (FOnDeleteLookupItem && !CallUserCode({this}, [&] { FOnDeleteLookupItem(this, count - 1); })) return false;
    // A handler that removed the entry itself must not cost another one,
    // dropped unannounced.
    if (items->Count() == count) items->Delete(count - 1);
  }
  return true;
}

void TcxCustomMRUEditProperties::SetMaxItemCount(int Value) {
  if (Value < 0) Value = 0;
  if (Value == FMaxItemCount) return;
  FMaxItemCount = Value;
  // A stored list is read back whole, whatever the order its cap and its
  // entries come in: cutting it here would drop entries the stored form
  // holds, and announce them to handlers of a form still being read. The
  // next entry cuts it.
  auto* owner = dynamic_cast<TComponent*>(Owner());
  if (!(owner && owner->ComponentState().Contains(csLoading)) && !CutList()) return;
  Changed();
}

void TcxCustomMRUEditProperties::SetShowEllipsis(bool Value) {
  if (Value == FShowEllipsis) return;
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(true); }};
  FShowEllipsis = Value;
  if (Buttons()->Count() > 1) Buttons()->Items(1)->SetVisible(Value);
  MoveGlyphToButton(Value ? 1 : 0);
}

// ---------------------------------------------------------------------------
// TcxCustomMRUEdit
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomMRUEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomMRUEditProperties>();
}

TcxCustomEditPropertiesClass TcxMRUEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxMRUEditProperties>();
}

void TcxCustomMRUEdit::AddItem(const String& Value) {
  if (Value.empty()) return;
  if (ActiveProperties()->LookupItems()->IndexOf(Value) == -1 && !CallOnNewLookupDisplayText(Value)) return;
  // Cutting the list asks the delete handler, which may free the editor.
  if (!CallUserCode({this}, [&] { ActiveProperties()->InsertMRUItem(Value, false); })) return;
  // The entries moved under the lookup's current item: find the text again,
  // or the item index would name whatever slid into the old place.
  if (LookupData()) LookupData()->TextChanged();
}

void TcxCustomMRUEdit::FireButtonClick(int AButtonIndex) {
  // The drop-down button works through the drop-down editor; only the
  // ellipsis fires here.
  if (AButtonIndex != 1) return;
  TObjectWatch guard(this);
  if (TNotifyEvent own = Properties()->OnButtonClick()) own(this);
  if (!guard.Alive()) return;
  if (!RepositoryItem()) return;
  if (TNotifyEvent active = ActiveProperties()->OnButtonClick()) active(this);
}

void TcxCustomMRUEdit::ProcessKeyDown(Word& Key, TShiftState Shift) {
  // With a list item highlighted, Enter takes the item over first; the text
  // is added from the lookup change that follows.
  if (Key == VK_RETURN && Shift.Contains(ssAlt)) {
    TObjectWatch guard(this);
    const bool handling = FAltEnterHandling;
    FAltEnterHandling = true;
    TFinally restore{[&] {
      if (guard.Alive()) FAltEnterHandling = handling;
    }};
    inherited::ProcessKeyDown(Key, Shift);
    return;
  }
  if (Key == VK_RETURN && (!HasPopupWindow() || SelectedItem() == -1)) {
    TObjectWatch guard(this);
    AddItem(Text());
    if (!guard.Alive()) return;
  }
  inherited::ProcessKeyDown(Key, Shift);
}

void TcxCustomMRUEdit::ApplyDisplayValuePreservingState(const Variant& AValue) {
  if (!FAltEnterHandling) {
    // The new entry's handler may free the editor.
    TObjectWatch guard(this);
    AddItem(Text());
    if (!guard.Alive()) return;
  }
  inherited::ApplyDisplayValuePreservingState(AValue);
}

void TcxCustomMRUEdit::HandleLookupCurrentChanged(TObject* Sender) {
  TObjectWatch guard(this);
  inherited::HandleLookupCurrentChanged(Sender);
  if (!guard.Alive() || FLookupItemsScrolling || !DoEditing()) return;
  AddItem(Text());
}

void TcxCustomMRUEdit::HandlePropertiesChanged(TObject* Sender) {
  TcxCustomMRUEditProperties* properties = ActiveProperties();
  const bool ellipsis = properties->ShowEllipsis();
  const int glyphIndex = ellipsis ? 1 : 0;
  if (glyphIndex < properties->Buttons()->Count()) {
    TcxEditButton* button = properties->Buttons()->Items(glyphIndex);
    const bool hasGlyph = button->GlyphIfAny() && !button->GlyphIfAny()->Empty();
    // The kind follows from the settings; setting it must not start another
    // round of this notification.
    properties->BeginUpdate();
    button->SetKind(hasGlyph ? bkGlyph : (ellipsis ? bkEllipsis : bkDown));
    properties->EndUpdate(false);
  }
  inherited::HandlePropertiesChanged(Sender);
}

// ---------------------------------------------------------------------------
// Classes and module
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxCustomMRUEditProperties, TcxCustomComboBoxProperties,
            (ConstructWith<TcxCustomMRUEditProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"MaxItemCount", &TcxCustomMRUEditProperties::MaxItemCount,
                             &TcxCustomMRUEditProperties::SetMaxItemCount),
               0);
  DefaultValue(b.DeclareProp(L"ShowEllipsis", &TcxCustomMRUEditProperties::ShowEllipsis,
                             &TcxCustomMRUEditProperties::SetShowEllipsis),
               true);
  b.DeclareProp(L"OnButtonClick", &TcxCustomMRUEditProperties::OnButtonClick,
                &TcxCustomMRUEditProperties::SetOnButtonClick);
  b.DeclareProp(L"OnDeleteLookupItem", &TcxCustomMRUEditProperties::OnDeleteLookupItem,
                &TcxCustomMRUEditProperties::SetOnDeleteLookupItem);
END_CLASS

BEGIN_CLASS(TcxMRUEditProperties, TcxCustomMRUEditProperties, (ConstructWith<TcxMRUEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"ButtonGlyph", L"CharCase", L"ClearKey", L"DropDownAutoWidth",
             L"DropDownListStyle", L"DropDownRows", L"DropDownSizeable", L"DropDownWidth", L"HideSelection",
             L"ImeMode", L"ImeName", L"ImmediateDropDown", L"ImmediatePost", L"ImmediateUpdateText",
             L"IncrementalSearch", L"ItemHeight", L"LookupItems", L"MaxItemCount", L"MaxLength", L"OEMConvert",
             L"PopupAlignment", L"PostPopupValueOnTab", L"ReadOnly", L"Revertable", L"ShowEllipsis",
             L"UseLeftAlignmentOnEditing", L"ValidateOnEnter", L"OnButtonClick", L"OnChange", L"OnCloseUp",
             L"OnDeleteLookupItem", L"OnDrawItem", L"OnEditValueChanged", L"OnInitPopup", L"OnMeasureItem",
             L"OnNewLookupDisplayText", L"OnPopup", L"OnValidate"});
END_CLASS

BEGIN_CLASS(TcxCustomMRUEdit, TcxCustomComboBox, (ConstructWith<TcxCustomMRUEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomMRUEdit::Properties, &TcxCustomMRUEdit::SetProperties);
  DefaultValue(b.DeclareProp(L"ItemIndex", &TcxCustomMRUEdit::ItemIndex, &TcxCustomMRUEdit::SetItemIndex), -1);
  // Shown for reading only: the stream holds Properties, never these twice.
  b.DeclareProp(L"ActiveProperties", &TcxCustomMRUEdit::ActiveProperties, nullptr).Stored = [](TObject*) {
    return false;
  };
END_CLASS

BEGIN_CLASS(TcxMRUEdit, TcxCustomMRUEdit, (ConstructWith<TcxMRUEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  // The item is chosen after the text: read last, it shows the stored item as it was.
  PublishControl(b, {L"ActiveProperties", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode",
                     L"Enabled", L"ImeMode", L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu",
                     L"Properties", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot",
                     L"TabOrder", L"TabStop", L"Text", L"TextHint", L"ItemIndex", L"Visible", L"OnClick",
                     L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock",
                     L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
                     L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS

namespace {
int& MRUEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxMRUEditInitialize() {
  if (MRUEditInitCount()++ > 0) return;
  RegisterClass(TcxMRUEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxMRUEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryMRUItem));
  cxFilterEditsControllerInstance()->Register(TcxMRUEditProperties::StaticClass(), TcxFilterTextEditHelper::Instance());
}

void cxMRUEditFinalize() {
  if (MRUEditInitCount() == 0 || --MRUEditInitCount() > 0) return;
  UnRegisterClass(TcxMRUEdit::StaticClass());
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxMRUEditProperties::StaticClass(),
                                                  TcxFilterTextEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxMRUEditProperties::StaticClass());
}
