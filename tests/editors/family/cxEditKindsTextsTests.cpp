/*
 * Finalizes and initializes just the spin and time modules, first under a translation and then
 * after it has ended, and reads the registry's texts back each time.
 */
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/family/EditorsFamilyModules.h"
#include "editors/family/cxSpinEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "foundation/cxClasses.h"
#include "tests/support/ScopedTranslation.h"

#include <gtest/gtest.h>

#include <vector>

// The spin and time kinds go into the registry with texts of the
// repository: a translation in force when their modules start names them.
TEST(cxEditKindsTexts, TheRegistryNamesSpinAndTimeKindsInTheTranslatedTexts) {
  const auto modules = EditorsFamilyModules();
  std::vector<TModuleStep> steps;
  for (const TModuleStep& step : modules)
    if (String(step.Name) == L"cxSpinEdit" || String(step.Name) == L"cxTimeEdit") steps.push_back(step);
  ASSERT_EQ(steps.size(), 2u);
  auto restart = [&] {
    // Finalized last to first, the reverse of the start below, so a module is gone before those
    // started ahead of it.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->Finalize();
    for (const TModuleStep& step : steps) step.Initialize();
  };
  {
    // The part before the bar is read back as the description, the part after it as the hint:
    // "Heure|Une heure" gives the hint "Une heure".
    TScopedTranslation translation(
        {{&scxSEditRepositorySpinItem, L"Compteur|Un compteur"}, {&scxSEditRepositoryTimeItem, L"Heure|Une heure"}});
    restart();
    EXPECT_EQ(cxEditPropertiesRegistry()->GetDescriptionByClass(TcxSpinEditProperties::StaticClass()), L"Compteur");
    EXPECT_EQ(cxEditPropertiesRegistry()->GetHintByClass(TcxTimeEditProperties::StaticClass()), L"Une heure");
  }
  // The translation ended with the block above; without this second restart the French texts would
  // stay registered for later tests in the process.
  restart();
  EXPECT_EQ(cxEditPropertiesRegistry()->GetDescriptionByClass(TcxSpinEditProperties::StaticClass()), L"SpinEdit");
}
