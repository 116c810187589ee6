// A translation of some of the library's texts for one test: installed as a
// localizer installs it, removed again when the object goes.
#pragma once

#include "foundation/cxClasses.h"
#include "platform/core/ResStrings.h"
#include "platform/core/StringLists.h"

#include <initializer_list>
#include <utility>

namespace cxtest {

class TEditTextTranslation {
 public:
  TEditTextTranslation(std::initializer_list<std::pair<const TResStringRec*, const wchar_t*>> ATexts) {
    cxResetTranslationLists();
    cxTranslationSourceList = Make<TStringList>();
    cxTranslationTargetList = Make<TStringList>();
    cxTranslationMode = 1;
    for (const auto& [record, text] : ATexts) {
      cxTranslationSourceList->AddObject(String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(record)));
      cxTranslationTargetList->Add(text);
    }
  }
  ~TEditTextTranslation() { cxResetTranslationLists(); }
  TEditTextTranslation(const TEditTextTranslation&) = delete;
  TEditTextTranslation& operator=(const TEditTextTranslation&) = delete;
};

}  // namespace cxtest
