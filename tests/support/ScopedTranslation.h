// Installs translations of string-table texts in the text repository, as a
// localizer does (by the texts' records), for the life of the object; the
// repository has no translations again afterwards.
#pragma once

#include "foundation/cxClasses.h"
#include "platform/core/ResStrings.h"
#include "platform/core/StringLists.h"

#include <initializer_list>
#include <utility>

class TScopedTranslation {
 public:
  explicit TScopedTranslation(std::initializer_list<std::pair<const TResStringRec*, const wchar_t*>> ATexts) {
    cxResetTranslationLists();
    cxTranslationSourceList = Make<TStringList>();
    cxTranslationTargetList = Make<TStringList>();
    cxTranslationMode = 1;
    for (const auto& [record, text] : ATexts) {
      cxTranslationSourceList->AddObject(String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(record)));
      cxTranslationTargetList->Add(text);
    }
  }
  ~TScopedTranslation() { cxResetTranslationLists(); }
  TScopedTranslation(const TScopedTranslation&) = delete;
  TScopedTranslation& operator=(const TScopedTranslation&) = delete;
};
