// The repository items of each editor kind: one class per kind, whose
// properties object is of that kind's properties class, so that a repository
// can hold shared settings for every editor of the system.
#pragma once

#include "editors/core/cxEditRepositoryItems.h"

// Each kind: the properties class its objects are made of, and a typed
// Properties (a properties object of another class raises EInvalidCast).
#define CX_DECLARE_EDIT_REPOSITORY_ITEM(Name, PropertiesType)                        \
  class PropertiesType;                                                              \
  class Name : public TcxEditRepositoryItem {                                        \
    DECLARE_CLASS(Name, TcxEditRepositoryItem)                                       \
   public:                                                                           \
    using TcxEditRepositoryItem::TcxEditRepositoryItem;                              \
    TcxCustomEditPropertiesClass GetEditPropertiesClass() const override;            \
    PropertiesType* Properties() const;                                              \
    void SetProperties(PropertiesType* Value);                                       \
  };

CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryTextItem, TcxTextEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryButtonItem, TcxButtonEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryImageItem, TcxImageProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryComboBoxItem, TcxComboBoxProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMaskItem, TcxMaskEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryPopupItem, TcxPopupEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCalcItem, TcxCalcEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryDateItem, TcxDateEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCurrencyItem, TcxCurrencyEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositorySpinItem, TcxSpinEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMemoItem, TcxMemoProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryBlobItem, TcxBlobEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCheckBoxItem, TcxCheckBoxProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryTimeItem, TcxTimeEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryHyperLinkItem, TcxHyperLinkEditProperties)
CX_DECLARE_EDIT_REPOSITORY_ITEM(TcxEditRepositoryRadioGroupItem, TcxRadioGroupProperties)

#undef CX_DECLARE_EDIT_REPOSITORY_ITEM

// Registers the kinds for the component stream and groups them with the
// controls; counted, so only the outermost call of a pair does anything.
void cxEditRepositoryItemsInitialize();
void cxEditRepositoryItemsFinalize();
