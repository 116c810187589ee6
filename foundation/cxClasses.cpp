#include "platform/WinApi.h"
#include "foundation/cxClasses.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Components.h"
#include "platform/core/StringLists.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Controls.h"

#include <climits>
#include <unordered_set>

namespace {

int gCxClassesUsers = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Text lookup
// ---------------------------------------------------------------------------

Byte cxTranslationMode = 2;
TStringList* cxTranslationSourceList = nullptr;
TStringList* cxTranslationTargetList = nullptr;

int cxFindTranslatedIndex(const TResStringRec* ARecord) {
  if (!cxTranslationSourceList || !ARecord) return -1;
  switch (cxTranslationMode) {
    case 0:
      return cxTranslationSourceList->IndexOf(LoadResString(ARecord));
    case 1:
      for (int i = 0; i < cxTranslationSourceList->Count(); ++i)
        if (static_cast<const void*>(cxTranslationSourceList->GetObject(i)) == ARecord) return i;
      return -1;
    default:
      return -1;
  }
}

String cxLookUpResourceString(const TResStringRec* ARecord) {
  const int index = cxFindTranslatedIndex(ARecord);
  // A target list that lacks the index has no translation for it.
  if (index < 0 || !cxTranslationTargetList || index >= cxTranslationTargetList->Count())
    return LoadResString(ARecord);
  return cxTranslationTargetList->Get(index);
}

void cxResetTranslationLists() {
  FreeAndNil(cxTranslationSourceList);
  FreeAndNil(cxTranslationTargetList);
  cxTranslationMode = 2;
}

// ---------------------------------------------------------------------------
// Unique component names
// ---------------------------------------------------------------------------

namespace {

bool IsIdentChar(Char c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// The owner's names, in the case SameText compares them, taken once per call: asking the
// owner for every candidate made naming n components one after another cost n^3.
std::unordered_set<String> NamesTaken(TComponent* AOwner, TComponent* AComponent) {
  std::unordered_set<String> names;
  if (!AOwner) return names;
  for (int i = 0; i < AOwner->ComponentCount(); ++i) {
    TComponent* c = AOwner->Components(i);
    if (c != AComponent) names.insert(UpperCase(c->Name()));
  }
  return names;
}

}  // namespace

String cxMakeUniqueComponentName(TComponent* AOwner, TComponent* AParent, TComponent* AComponent,
                                 const String& APrefix, const String& ABaseName) {
  String base;
  for (std::size_t i = 0; i < ABaseName.size(); ++i) {
    const Char c = ABaseName[i];
    if (IsIdentChar(c)) {
      base += c;
    } else if (c < 256 && IsDBCSLeadByte(static_cast<BYTE>(c))) {
      ++i;  // a double-byte lead takes its trail byte along
    }
  }
  const String className = AComponent ? AComponent->ClassName() : String();
  if ((base.empty() || (base[0] >= L'0' && base[0] <= L'9')) && !className.empty()) {
    if (!APrefix.empty() && className.size() >= APrefix.size() &&
        SameText(std::wstring_view(className).substr(0, APrefix.size()), APrefix)) {
      base = className.substr(APrefix.size()) + base;
    } else {
      base = className + base;
      if (!base.empty() && base[0] == L'T') base.erase(0, 1);
    }
  }
  if (AParent) base = AParent->Name() + base;

  const std::unordered_set<String> taken = NamesTaken(AOwner, AComponent);
  String candidate;
  for (Int64 n = ABaseName.empty() ? 1 : 0;; ++n) {
    candidate = n > 0 ? base + IntToStr(n) : base;
    if (!taken.contains(UpperCase(candidate)) || n >= INT_MAX) break;
  }
  return candidate;
}

// ---------------------------------------------------------------------------
// Thread hooks
// ---------------------------------------------------------------------------

namespace {

// The hook kind whose next installation on this thread is made to fail; -1 for none.
thread_local int tFailingHookKind = -1;

}  // namespace

void cxFailNextThreadHookInstall(int AHookKind) { tFailingHookKind = AHookKind; }

bool cxInstallThreadHook(HHOOK& AHook, int AHookKind, HOOKPROC AHookProc) {
  // Overwriting would leak the installed hook and leave it running.
  Assert(AHook == nullptr, L"cxClasses: the hook variable holds a hook already");
  if (tFailingHookKind != -1 && tFailingHookKind == AHookKind) {
    tFailingHookKind = -1;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  AHook = SetWindowsHookExW(AHookKind, AHookProc, nullptr, GetCurrentThreadId());
  return AHook != nullptr;
}

void cxRemoveThreadHook(HHOOK& AHook) {
  if (!AHook) return;
  UnhookWindowsHookEx(AHook);
  AHook = nullptr;
}

// ---------------------------------------------------------------------------
// Small routines
// ---------------------------------------------------------------------------

void cxInvokeNotifyEvent(TObject* ASender, const TNotifyEvent& AEvent) {
  if (AEvent) AEvent(ASender);
}

namespace {

// Names the protected owner query through a public using-declaration.
struct TPersistentOwnerAccess : TPersistent {
  using TPersistent::GetOwner;
};

}  // namespace

TPersistent* cxGetOwnerOf(TPersistent* APersistent) {
  if (!APersistent) return nullptr;
  TPersistent* (TPersistent::*getOwner)() = &TPersistentOwnerAccess::GetOwner;
  return (APersistent->*getOwner)();
}

int dxCharSizeAt(const String& AText, int APos) {
  if (APos < 1 || APos > static_cast<int>(AText.size())) return 0;
  const Char* p = AText.c_str() + (APos - 1);
  int units = static_cast<int>(CharNextW(p) - p);
  // Not every CharNextW steps over a whole surrogate pair.
  if (units < 2 && IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) units = 2;
  return units * static_cast<int>(sizeof(Char));
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void cxClassesInitialize() {
  if (gCxClassesUsers++ > 0) return;
  // The library's components belong with the controls in a design environment.
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxComponent::StaticClass(), TControl::StaticClass());
}

void cxClassesFinalize() {
  if (gCxClassesUsers == 0 || --gCxClassesUsers > 0) return;
  cxResetTranslationLists();
}
