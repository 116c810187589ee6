#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEdit.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxCalcEdit.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxGroupBox.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "platform/gui/Forms.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using TEditMaker = std::function<TcxCustomEdit*(TComponent*)>;

template <class T>
TEditMaker EditKindMaker() {
  return [](TComponent* AOwner) -> TcxCustomEdit* { return Make<T>(AOwner); };
}

}  // namespace

// Sizing and the hosts' cells lay out view infos the properties make: each
// kind's must be the class its view data fills in (a smaller one would be
// written past its end).
TEST(cxEditKinds, ThePropertiesMakeTheViewInfoTheEditorLaysOut) {
  struct TCase {
    const char* Name;
    TEditMaker Maker;
  } cases[] = {
      {"text", EditKindMaker<TcxTextEdit>()},         {"mask", EditKindMaker<TcxMaskEdit>()},
      {"button", EditKindMaker<TcxButtonEdit>()},     {"combo", EditKindMaker<TcxComboBox>()},
      {"popup", EditKindMaker<TcxPopupEdit>()},       {"spin", EditKindMaker<TcxSpinEdit>()},
      {"date", EditKindMaker<TcxDateEdit>()},         {"time", EditKindMaker<TcxTimeEdit>()},
      {"calc", EditKindMaker<TcxCalcEdit>()},         {"currency", EditKindMaker<TcxCurrencyEdit>()},
      {"MRU", EditKindMaker<TcxMRUEdit>()},           {"hyperlink", EditKindMaker<TcxHyperLinkEdit>()},
      {"image combo", EditKindMaker<TcxImageComboBox>()}, {"blob", EditKindMaker<TcxBlobEdit>()},
      {"memo", EditKindMaker<TcxMemo>()},             {"check box", EditKindMaker<TcxCheckBox>()},
      {"image", EditKindMaker<TcxImage>()},           {"group box", EditKindMaker<TcxCustomGroupBox>()},
      {"radio group", EditKindMaker<TcxRadioGroup>()},
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TcxCustomEdit* edit = c.Maker(form.get());
    TObjectPtr<TcxCustomEditViewInfo> made(edit->ActiveProperties()->GetViewInfoClass().Create());
    EXPECT_EQ(typeid(*made), typeid(*edit->ViewInfo())) << typeid(*made).name() << " " << typeid(*edit->ViewInfo()).name();
  }
}
