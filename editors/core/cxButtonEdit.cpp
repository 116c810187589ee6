/*
 * Builds the button editor on top of the masked editor. New settings put one default ellipsis
 * button into their own list, and reading an editor from a stream first empties that list, so the
 * stored buttons take its place. The settings and editor classes name each other through
 * GetContainerClass and GetPropertiesClass, and the class blocks below declare what is published.
 * Initialize registers the editor class and its settings; Finalize, called once per Initialize,
 * takes them out again.
 */
#include "editors/core/cxButtonEdit.h"

#include "editors/core/cxEditConsts.h"
#include "platform/core/Filer.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditRepositoryItems.h"

void TcxCustomButtonEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  // Settings made while their owner reads a stored definition (a bar's edit item
  // that learns its editor kind from the stream) have the stored buttons only: a
  // list emptied by the user is not written, and reading would keep the ellipsis.
  auto* owner = dynamic_cast<TComponent*>(GetOwner());
  // A missing owner, or one that is no TComponent, gives a null pointer here, and the button is
  // then added.
  if (owner && owner->ComponentState().Contains(csReading)) return;
  TcxEditButton* button = Buttons()->Add();
  button->SetKind(bkEllipsis);
  button->SetDefault(true);
}

TcxCustomEditClass TcxCustomButtonEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxButtonEdit>();
}

TcxCustomEditPropertiesClass TcxCustomButtonEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomButtonEditProperties>();
}

// Starts from the inherited set, so whatever else an ancestor hides stays hidden.
TcxContainerStyleValues TcxCustomButtonEdit::GetHiddenStyleValues() {
  TcxContainerStyleValues values = inherited::GetHiddenStyleValues();
  values.Exclude(10).Exclude(11).Exclude(13);
  return values;
}

// TcxButtonEdit's Properties() and ActiveProperties() cast statically to TcxButtonEditProperties,
// so the class named here must be that one or a descendant.
TcxCustomEditPropertiesClass TcxButtonEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxButtonEditProperties>();
}

// Only the first read empties the lists. If ReadState runs again for the same editor, as it does
// for each level of an inherited form, the buttons read earlier survive.
void TcxButtonEdit::ReadState(TReader* Reader) {
  if (!FAreButtonsLoaded) {
    Properties()->Buttons()->Clear();
    ActiveProperties()->Buttons()->Clear();
    FAreButtonsLoaded = true;
  }
  inherited::ReadState(Reader);
}

BEGIN_CLASS(TcxCustomButtonEditProperties, TcxCustomMaskEditProperties,
            (ConstructWith<TcxCustomButtonEditProperties, TPersistent>))
  // Declared here because no ancestor declares them and this class publishes them.
  b.DeclareProp(L"Buttons", &TcxCustomButtonEditProperties::Buttons, &TcxCustomButtonEditProperties::SetButtons);
  DefaultValue(b.DeclareProp(L"HideCursor", &TcxCustomButtonEditProperties::HideCursor,
                             &TcxCustomButtonEditProperties::SetHideCursor),
               false);
END_CLASS

BEGIN_CLASS(TcxButtonEditProperties, TcxCustomButtonEditProperties, (ConstructWith<TcxButtonEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"Buttons", L"CaseInsensitive",
             L"CharCase", L"ClearKey", L"ClickKey", L"EchoMode", L"HideCursor", L"HideSelection", L"IgnoreMaskBlank",
             L"ImeMode", L"ImeName", L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaskKind",
             L"EditMask", L"MaxLength", L"OEMConvert", L"PasswordChar", L"ReadOnly",
             L"UseLeftAlignmentOnEditing", L"ValidateOnEnter", L"ViewStyle", L"OnButtonClick", L"OnChange",
             L"OnEditValueChanged", L"OnNewLookupDisplayText", L"OnValidate"});
END_CLASS

BEGIN_CLASS(TcxCustomButtonEdit, TcxCustomMaskEdit, (ConstructWith<TcxCustomButtonEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
END_CLASS

BEGIN_CLASS(TcxButtonEdit, TcxCustomButtonEdit, (ConstructWith<TcxButtonEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  cxPublishTextKindEditor(b);
END_CLASS

namespace {
int& ButtonEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxButtonEditInitialize() {
  // Calls are counted and only the first registers.
  if (ButtonEditInitCount()++ > 0) return;
  RegisterClass(TcxButtonEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxButtonEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryButtonItem));
}

void cxButtonEditFinalize() {
  // With two Initialize calls the first Finalize lowers the count from 2 to 1 and returns; the
  // second reaches 0 and unregisters. A call at 0 returns before the count could go negative.
  if (ButtonEditInitCount() == 0 || --ButtonEditInitCount() > 0) return;
  UnRegisterClass(TcxButtonEdit::StaticClass());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxButtonEditProperties::StaticClass());
}
