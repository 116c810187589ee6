/*
 * Keeps one open theme handle per control kind and renews them when the visual style changes.
 * Start-up fills the default class lists and, with the library loaded, reads the active flag and
 * creates the notificator list and the hidden window. Painters then open handles on demand through
 * the cache. A WM_THEMECHANGED message drops the handles, refreshes the flag and calls the
 * notificators, whose handlers can acquire fresh handles at once. The library has to be bound
 * before dxThemeManagerInitialize and stay bound until dxThemeManagerFinalize has closed the
 * handles.
 */
#include "foundation/dxThemeManager.h"

#include "foundation/dxUxTheme.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Messaging.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(TdxThemeChangedNotificator, TObject, (ConstructPlain<TdxThemeChangedNotificator>))
IMPLEMENT_CLASS(TdxThemeChangedEventReceiver, TObject, (ConstructPlain<TdxThemeChangedEventReceiver>))

namespace {

bool themesActive = false;
int gDxThemeManagerUsers = 0;
TdxThemeData cache[dxThemedObjectTypeCount];
String defaultClassLists[dxThemedObjectTypeCount];
TdxThemeChangedEventReceiver* receiver = nullptr;
// Exists only while the library is loaded: notificators made without it stay unregistered.
std::vector<TdxThemeChangedNotificator*>* notificators = nullptr;

bool ThemesUsable() { return themesActive && dxUxLibraryLoaded(); }

// Compares addresses and never dereferences the pointer, so NotifyThemeChanged can ask about an
// object that a handler has already freed.
bool IsRegistered(TdxThemeChangedNotificator* notificator) {
  return notificators &&
         std::find(notificators->begin(), notificators->end(), notificator) != notificators->end();
}

void NotifyThemeChanged() {
  if (!notificators) return;
  // A handler may free notificators (itself included) or make new ones: walk
  // a copy and skip whatever has left the list meanwhile.
  // A handler that raises is reported and the others are told all the same:
  // each keeps measures of the style that just went until it hears of it.
  const std::vector<TdxThemeChangedNotificator*> snapshot = *notificators;
  for (TdxThemeChangedNotificator* notificator : snapshot) {
    if (!IsRegistered(notificator) || !notificator->OnThemeChanged.Assigned()) continue;
    try {
      notificator->OnThemeChanged();
    } catch (...) {
      // The handler may have freed its own notificator before raising, so it is named as the
      // sender only while still registered.
      ApplicationHandleException(IsRegistered(notificator) ? notificator : nullptr);
    }
  }
}

}  // namespace

bool dxThemesActive() { return themesActive; }

bool cxAreThemesEnabled() { return ThemesUsable(); }

const String& dxDefaultThemeClassList(TdxThemedObjectType type) { return defaultClassLists[type]; }

const TdxThemeData& dxThemeData(TdxThemedObjectType type) { return cache[type]; }

TdxTheme dxAcquireThemeHandle(TdxThemedObjectType type, const Char* classList) {
  if (!ThemesUsable()) return nullptr;
  TdxThemeData& entry = cache[type];
  if (entry.Theme) {
    // After an open with "Edit", a call with "EDIT" or with null returns the same handle, while
    // "Button" closes it and opens anew.
    if (!classList || UpperCase(classList) == UpperCase(entry.ClassList)) return entry.Theme;
    dxReleaseThemeHandle(type);
  }
  String list;
  if (classList)
    list = classList;
  else if (!entry.ClassList.empty())
    list = entry.ClassList;
  else
    list = defaultClassLists[type];
  entry.Theme = dxUxOpenThemeData(nullptr, list.c_str());
  // A failed open clears the list, so the next call without one falls back to the type's default.
  // The failure itself is not cached: each later call tries to open again.
  if (entry.Theme)
    entry.ClassList = list;
  else
    entry.ClassList.clear();
  return entry.Theme;
}

HRESULT dxReleaseThemeHandle(TdxThemedObjectType type) {
  if (!ThemesUsable()) return 1;
  TdxThemeData& entry = cache[type];
  if (!entry.Theme) return 0;
  const HRESULT result = dxUxCloseThemeData(entry.Theme);
  entry.Theme = nullptr;
  entry.ClassList.clear();
  return result;
}

void dxReleaseAllThemeHandles() {
  for (TdxThemeData& entry : cache) {
    if (!entry.Theme) continue;
    dxUxCloseThemeData(entry.Theme);
    entry.Theme = nullptr;
  }
}

bool dxIsThemeUsableFor(TdxThemedObjectType type) {
  return ThemesUsable() && dxAcquireThemeHandle(type) != nullptr;
}

bool dxAreThemesUsable(const TdxThemedObjectTypes& types) {
  if (!ThemesUsable()) return false;
  // Handles opened for earlier types stay cached when a later type fails. An empty set opens
  // nothing and gives true.
  for (int t = 0; t < dxThemedObjectTypeCount; ++t) {
    const auto type = static_cast<TdxThemedObjectType>(t);
    if (types.Contains(type) && !dxAcquireThemeHandle(type)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Notificators and the receiver
// ---------------------------------------------------------------------------

TdxThemeChangedNotificator::TdxThemeChangedNotificator() {
  if (notificators && dxUxLibraryLoaded()) notificators->push_back(this);
}

TdxThemeChangedNotificator::~TdxThemeChangedNotificator() {
  if (!notificators) return;
  auto it = std::find(notificators->begin(), notificators->end(), this);
  if (it != notificators->end()) notificators->erase(it);
}

int dxThemeChangedNotificatorCount() {
  return notificators ? static_cast<int>(notificators->size()) : 0;
}

TdxThemeChangedEventReceiver::TdxThemeChangedEventReceiver() {
  // The method's exceptions go to the application's handler.
  windowHandle_ = AllocateMessageHWnd(
      [wnd = &windowHandle_](TMessage& message) {
        if (message.Msg != WM_THEMECHANGED) {
          message.Result = DefWindowProcW(*wnd, message.Msg, message.WParam, message.LParam);
          return;
        }
        // The order matters: the cached handles belong to the old style, and the flag must be
        // current before NotifyThemeChanged, because handlers that acquire handles pass through
        // ThemesUsable.
        dxReleaseAllThemeHandles();
        DefWindowProcW(*wnd, message.Msg, message.WParam, message.LParam);
        themesActive = dxUxIsThemeActive() != 0;
        message.Result = 0;
        NotifyThemeChanged();
      },
      /*hearBroadcasts=*/true);
}

TdxThemeChangedEventReceiver::~TdxThemeChangedEventReceiver() {
  themesActive = false;
  DeallocateHWnd(windowHandle_);
  windowHandle_ = nullptr;
}

TdxThemeChangedEventReceiver* dxThemeChangedEventReceiver() { return receiver; }

// ---------------------------------------------------------------------------
// Start-up and shutdown
// ---------------------------------------------------------------------------

void dxThemeManagerInitialize() {
  if (gDxThemeManagerUsers++ > 0) return;
  // Indexed by TdxThemedObjectType, so the order must follow the enum: entry 0 is totButton and
  // entry 24 is totWindow.
  static const Char* const names[dxThemedObjectTypeCount] = {
      L"Button", L"Clock", L"ComboBox", L"Edit", L"ExplorerBar", L"Header", L"ListBox",
      L"ListView", L"Menu", L"Page", L"Progress", L"Rebar", L"ScrollBar", L"Spin",
      L"StartPanel", L"Status", L"Tab", L"TaskBand", L"TaskBar", L"ToolBar", L"ToolTip",
      L"TrackBar", L"TrayNotify", L"TreeView", L"Window"};
  for (int t = 0; t < dxThemedObjectTypeCount; ++t) defaultClassLists[t] = names[t];
  // Without the library the list and the receiver stay null. A nested call does not try again,
  // since the user count is already above zero.
  if (dxUxLibraryLoaded()) {
    themesActive = dxUxIsThemeActive() != 0;
    notificators = new std::vector<TdxThemeChangedNotificator*>();
    try {
      receiver = Make<TdxThemeChangedEventReceiver>();
    } catch (...) {
      // No window: the start-up fails as a whole and leaves nothing behind.
      themesActive = false;
      delete notificators;
      notificators = nullptr;
      --gDxThemeManagerUsers;
      throw;
    }
  }
}

void dxThemeManagerFinalize() {
  if (gDxThemeManagerUsers == 0 || --gDxThemeManagerUsers > 0) return;
  // The window goes first, so no WM_THEMECHANGED can reach it while the cache and the list are
  // taken apart.
  if (receiver) FreeAndNil(receiver);
  // Handles are closed even when themes went inactive meanwhile.
  dxReleaseAllThemeHandles();
  delete notificators;
  notificators = nullptr;
  // dxReleaseAllThemeHandles keeps the class lists, so they are emptied here and a later start-up
  // begins with the defaults.
  for (TdxThemeData& entry : cache) entry.ClassList.clear();
  for (String& name : defaultClassLists) name.clear();
}
