/*
 * Implements the repository item classes by expanding one macro per editor kind, so that they
 * differ in little but the properties class they name. An item reports that class through
 * GetEditPropertiesClass, and its typed Properties casts the object held by the base item to it.
 * The image combo box item also reacts when an image list it uses is removed. The initialize
 * function registers the items and their repository for streaming and then groups them with
 * TControl; a counter shared with the finalize function makes nested calls count only.
 */
#include "editors/family/cxEditRepositoryItemKinds.h"

#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEditProperties.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxCalcEdit.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Controls.h"

namespace {

// Null and a wrong class are told apart: a null object comes back as null, while an object of
// another class raises EInvalidCast. The pointer form of dynamic_cast yields null on a mismatch,
// so null has to be tested before the cast.
template <class TProperties>
TProperties* CheckedRepositoryProperties(TcxCustomEditProperties* AProperties) {
  if (!AProperties) return nullptr;
  auto* result = dynamic_cast<TProperties*>(AProperties);
  if (!result) throw EInvalidCast(L"Invalid class typecast");
  return result;
}

// The counter lives inside the function, so it is set to zero before its first use, whatever the
// start-up order of the modules.
int& EditRepositoryItemKindsInitCount() {
  static int count = 0;
  return count;
}

}  // namespace

// Properties hides the base method of the same name and narrows its result, while SetProperties
// only converts upwards and leaves the work to the base item. Both need the complete properties
// class, which is why each kind's editor header is included above; the item header merely
// forward-declares these classes.
#define CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(Name, PropertiesType)                                              \
  TcxCustomEditPropertiesClass Name::GetEditPropertiesClass() const {                                       \
    return TcxCustomEditPropertiesClass::Of<PropertiesType>();                                              \
  }                                                                                                         \
  PropertiesType* Name::Properties() const {                                                                \
    return CheckedRepositoryProperties<PropertiesType>(TcxEditRepositoryItem::Properties());                \
  }                                                                                                         \
  void Name::SetProperties(PropertiesType* Value) { TcxEditRepositoryItem::SetProperties(Value); }          \
  IMPLEMENT_CLASS(Name, TcxEditRepositoryItem, (ConstructWith<Name, TComponent>))

CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryTextItem, TcxTextEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryButtonItem, TcxButtonEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryImageItem, TcxImageProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryComboBoxItem, TcxComboBoxProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMaskItem, TcxMaskEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryPopupItem, TcxPopupEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCalcItem, TcxCalcEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryDateItem, TcxDateEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCurrencyItem, TcxCurrencyEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositorySpinItem, TcxSpinEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMemoItem, TcxMemoProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryBlobItem, TcxBlobEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCheckBoxItem, TcxCheckBoxProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryTimeItem, TcxTimeEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMRUItem, TcxMRUEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryImageComboBoxItem, TcxImageComboBoxProperties)

void TcxEditRepositoryImageComboBoxItem::Notification(TComponent* AComponent, TOperation AOperation) {
  // The base item sees the notification first, also when nothing below applies.
  TcxEditRepositoryItem::Notification(AComponent, AOperation);
  // Only a removal can leave a stale pointer behind. An item that is itself being destroyed no
  // longer touches its properties.
  if (AOperation != opRemove || ComponentState().Contains(csDestroying)) return;
  TcxImageComboBoxProperties* properties = Properties();
  if (!properties) return;
  // Two separate tests, because one list may serve as both Images and LargeImages; both references
  // must then be cleared, or one would point to a freed component.
  if (AComponent == properties->Images()) properties->SetImages(nullptr);
  if (AComponent == properties->LargeImages()) properties->SetLargeImages(nullptr);
}
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryHyperLinkItem, TcxHyperLinkEditProperties)
CX_IMPLEMENT_EDIT_REPOSITORY_ITEM(TcxEditRepositoryRadioGroupItem, TcxRadioGroupProperties)

#undef CX_IMPLEMENT_EDIT_REPOSITORY_ITEM

void cxEditRepositoryItemsInitialize() {
  // The old value is tested: the first call sees 0 and registers, a second sees 1, returns and
  // leaves the count at 2. Once finalize calls bring the count back to 0, the next call registers
  // again.
  if (EditRepositoryItemKindsInitCount()++ > 0) return;
  // Registration order is the kinds' list order.
  RegisterClasses({TcxEditRepositoryItem::StaticClass(), TcxEditRepositoryTextItem::StaticClass(),
                   TcxEditRepositoryButtonItem::StaticClass(), TcxEditRepositoryImageItem::StaticClass(),
                   TcxEditRepositoryComboBoxItem::StaticClass(), TcxEditRepositoryMaskItem::StaticClass(),
                   TcxEditRepositoryPopupItem::StaticClass(), TcxEditRepositoryCalcItem::StaticClass(),
                   TcxEditRepositoryDateItem::StaticClass(), TcxEditRepositoryCurrencyItem::StaticClass(),
                   TcxEditRepositorySpinItem::StaticClass(), TcxEditRepositoryMemoItem::StaticClass(),
                   TcxEditRepositoryImageComboBoxItem::StaticClass(), TcxEditRepositoryBlobItem::StaticClass(),
                   TcxEditRepositoryCheckBoxItem::StaticClass(), TcxEditRepositoryTimeItem::StaticClass(),
                   TcxEditRepositoryMRUItem::StaticClass(), TcxEditRepositoryHyperLinkItem::StaticClass(),
                   TcxEditRepositoryRadioGroupItem::StaticClass()});
  // The repository that holds the items, too: a stored form that has one names its class,
  // and without it such a form could not be read back at all.
  RegisterClass(TcxEditRepository::StaticClass());
  // The group is started before the two calls that put the item and repository classes, with their
  // descendants, into it.
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxEditRepositoryItem::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxEditRepository::StaticClass(), TControl::StaticClass());
}

// The classes stay registered for the process: the stream may still read them
// while other modules shut down.
void cxEditRepositoryItemsFinalize() {
  // Keeps an unpaired call from driving the count below zero. At -1, the next two initialize calls
  // would see -1 and 0, and both would register.
  if (EditRepositoryItemKindsInitCount() > 0) --EditRepositoryItemKindsInitCount();
}
