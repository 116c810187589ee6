/*
 * Checks the resource texts of the editor layer: which products are registered, which strings they
 * hold, and what a translation changes. The tests work on process-wide state, namely the resource
 * string repository, the translation lists and the registry of editor kinds, so each test that
 * alters it puts it back before it ends. Text modules are started and stopped through the steps of
 * EditorsCoreModules, stopping in reverse order of starting. The last test joins the strands:
 * editor modules restarted under a translation must register their kinds with the translated
 * texts.
 */
#include "platform/WinApi.h"
#include "editors/core/cxDataConsts.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxLibraryConsts.h"
#include "editors/core/EditorsCoreModules.h"
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEdit.h"
#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/core/StringLists.h"

#include "tests/support/ScopedTranslation.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

namespace {

// One expected product. The count is compared for equality, so adding or removing a resource
// string in a product means changing its number in the table below.
struct TProductCount {
  const Char* Name;
  int Count;
};

// The five products of the editor layer, in start-up order.
constexpr TProductCount kProducts[] = {
    {L"DataController", 12}, {L"CoreLibrary", 24}, {L"ZuvovuvEzavova Library", 105},
    {L"DataFilter", 50},     {L"FilterControl", 35},
};

// Collects the names in registration order as strings of its own, so a list taken before a
// shutdown can still be compared after the products have gone.
std::vector<String> RegisteredProducts() {
  std::vector<String> names;
  TdxResourceStringsRepository* repo = dxGetResourceStringsRepository();
  for (int i = 0; i < repo->ProductsCount(); ++i) names.push_back(repo->Products(i)->Name());
  return names;
}

}  // namespace

TEST(cxEditTexts, TheFiveProductsAreRegisteredInOrderWithAllTheirIdentifiers) {
  TdxResourceStringsRepository* repo = dxGetResourceStringsRepository();
  // Starts below the lowest valid index, so a first product at index 0 passes the strict
  // comparison.
  int previous = -1;
  for (const TProductCount& product : kProducts) {
    const int index = repo->GetProductIndexByName(product.Name);
    // Stops the test on a missing product, because the negative index would otherwise go on to
    // Products().
    ASSERT_GE(index, 0) << product.Name;
    // Only the relative order is checked: indexes 0, 2, 5 would pass as well as 0, 1, 2, so other
    // products may stand in between.
    EXPECT_GT(index, previous) << product.Name;
    previous = index;
    EXPECT_EQ(repo->Products(index)->ResStringsCount(), product.Count) << product.Name;
  }
}

// Reads texts by two roads: GetOriginalValue finds one by its identifier's name, while
// cxLookUpResourceString takes the record's address and answers with a translation if one is in
// force. The second group therefore needs the translation lists to be reset.
TEST(cxEditTexts, TextsComeFromTheirTablesAndTwoAreEmpty) {
  TdxResourceStringsRepository* repo = dxGetResourceStringsRepository();
  EXPECT_EQ(repo->GetOriginalValue(L"cxSDataReadError"), L"Stream read error");
  EXPECT_EQ(repo->GetOriginalValue(L"cxSDateToday"), L"today");
  EXPECT_EQ(repo->GetOriginalValue(L"cxSEditPostError"), L"An error occured during posting edit value");
  EXPECT_EQ(repo->GetOriginalValue(L"scxSEditRepositoryTextItem"), L"TextEdit|Represents a single line text editor");
  EXPECT_EQ(repo->GetOriginalValue(L"cxSFilterBoxNonBlanksCaption"), L"(NonBlanks)");
  EXPECT_EQ(repo->GetOriginalValue(L"cxSFilterControlDialogFileFilter"), L"Filters (*.flt)|*.flt");
  EXPECT_EQ(cxLookUpResourceString(&cxSEditCheckBoxGrayed), L"");
  EXPECT_EQ(cxLookUpResourceString(&cxSRadioGroupDefaultCaption), L"");
  EXPECT_EQ(cxLookUpResourceString(&cxSEditValidateErrorText),
            L"Invalid input value. Use escape key to abandon changes");
}

TEST(cxEditTexts, ATranslationReplacesAText) {
  cxTranslationSourceList = Make<TStringList>();
  cxTranslationTargetList = Make<TStringList>();
  cxTranslationMode = 1;
  // The record's address goes in as the entry's object and identifies the text. The translation is
  // added to the target list at the same position, so both lists must grow in step.
  cxTranslationSourceList->AddObject(String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(&cxSDateToday)));
  cxTranslationTargetList->Add(L"heute");
  EXPECT_EQ(cxLookUpResourceString(&cxSDateToday), L"heute");
  // The lists are global, so they are reset here for later tests too. The check before this is
  // non-fatal, so the reset runs even when it fails.
  cxResetTranslationLists();
  EXPECT_EQ(cxLookUpResourceString(&cxSDateToday), L"today");
}

// A text module started twice registers its product once; only its last
// shutdown removes it.
TEST(cxEditTexts, EachTextModuleCountsItsStartUps) {
  TdxResourceStringsRepository* repo = dxGetResourceStringsRepository();
  const int products = repo->ProductsCount();
  for (const TModuleStep& step : EditorsCoreModules().first(5)) {
    SCOPED_TRACE(Utf8(step.Name));
    // The module is already running, so this is a second start, and the Finalize below takes back
    // just that one. The product count must stay the same after both.
    step.Initialize();
    EXPECT_EQ(repo->ProductsCount(), products);
    step.Finalize();
    EXPECT_EQ(repo->ProductsCount(), products);
  }
  EXPECT_EQ(RegisteredProducts().size(), static_cast<size_t>(products));
}

TEST(cxEditTexts, ShutdownUnregistersEveryProductAndStartUpRegistersThemAgain) {
  // Comparing this list at the end checks names and order, not just the number of products.
  const std::vector<String> before = RegisteredProducts();
  // The five text modules come first in the editor core's list.
  const auto texts = EditorsCoreModules().first(5);
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) it->Finalize();
  for (const TProductCount& product : kProducts)
    EXPECT_LT(dxGetResourceStringsRepository()->GetProductIndexByName(product.Name), 0) << product.Name;
  for (const TModuleStep& step : texts) step.Initialize();
  EXPECT_EQ(RegisteredProducts(), before);
}

// The editor kinds go into the registry with texts of the repository: a
// translation in force when their modules start names them there.
TEST(cxEditTexts, TheRegistryNamesTheKindsInTheTranslatedTexts) {
  const struct {
    const TResStringRec* Text;
    TClass Class;
    // Description and hint joined by a bar, the form the resource text itself has: "Texte|Un
    // texte" gives the description "Texte" and the hint "Un texte".
    const wchar_t* Translated;
  } kinds[] = {
      {&scxSEditRepositoryTextItem, TcxTextEditProperties::StaticClass(), L"Texte|Un texte"},
      {&scxSEditRepositoryMaskItem, TcxMaskEditProperties::StaticClass(), L"Masque|Un masque"},
      {&scxSEditRepositoryButtonItem, TcxButtonEditProperties::StaticClass(), L"Bouton|Des boutons"},
      {&scxSEditRepositoryComboBoxItem, TcxComboBoxProperties::StaticClass(), L"Liste|Une liste"},
      {&scxSEditRepositoryPopupItem, TcxPopupEditProperties::StaticClass(), L"Fenetre|Une fenetre"},
  };
  // The editor modules, the text editor's to the drop-down editors', last in the list.
  const auto steps = EditorsCoreModules().last(4);
  // The kinds get their texts when their modules start, so a change of translation shows in the
  // registry only after a full stop and start.
  auto restart = [&] {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->Finalize();
    for (const TModuleStep& step : steps) step.Initialize();
  };
  {
    TScopedTranslation translation({{kinds[0].Text, kinds[0].Translated}, {kinds[1].Text, kinds[1].Translated},
                                    {kinds[2].Text, kinds[2].Translated}, {kinds[3].Text, kinds[3].Translated},
                                    {kinds[4].Text, kinds[4].Translated}});
    restart();
    for (const auto& kind : kinds) {
      // Puts the two halves back together, so one comparison covers both description and hint.
      const String text = cxEditPropertiesRegistry()->GetDescriptionByClass(kind.Class) + L"|" +
                          cxEditPropertiesRegistry()->GetHintByClass(kind.Class);
      EXPECT_EQ(text, kind.Translated);
    }
  }
  // The translation ended with the block above, but the registry still holds the translated names.
  // This second restart registers the kinds with the original texts again, for the check below and
  // for later tests.
  restart();
  EXPECT_EQ(cxEditPropertiesRegistry()->GetDescriptionByClass(TcxTextEditProperties::StaticClass()), L"TextEdit");
}
