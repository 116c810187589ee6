// The user's toolbar layout in an INI file, a stream or the registry: the
// manager's menu options, the items known when it was saved, every toolbar's
// docking state and geometry, and every link with its per-link settings.
// The manager's SaveTo*/LoadFrom* operations are defined here.
#pragma once

#include "bars/model/dxBarBase.h"
#include "foundation/dxCore.h"

class TCustomIniFile;
class TStream;

// A store whose layout cannot be read at all (a file another program holds
// locked); the manager's layout is left as it was.
DECLARE_EXCEPTION(EdxBarLayoutError, EdxException)

// What the manager's read and write handlers receive.
struct TdxBarIniFileEventData {
  TCustomIniFile* IniFile = nullptr;
  TdxBarStoringKind StoringKind = skIni;
  String BaseSection;
  String Delimiter;
};

// The base of the manager's INI sections: the owner names up to the form,
// then the manager's own name, each followed by ".".
String dxBarIniBaseSection(TdxBarManager* AManager);
// The registry path with one "\" in front and one at the end; empty stays empty.
String dxBarNormalizeRegistryPath(const String& APath);

// Writes the layout under ABase and erases what an earlier save wrote there
// that the layout no longer holds. An INI store is erased first (it is held
// in memory and written whole); in the registry the new keys are written
// over the old ones first, so that a save cut short leaves every key either
// the last save's or the new one's.
void dxBarWriteLayout(TdxBarManager* AManager, TCustomIniFile* AIniFile, const String& ABase,
                      TdxBarStoringKind AKind);
// Reads the layout and applies it inside an update bracket of the manager.
// A value that does not read takes its default, and a count that does not
// read gives way to the sections stored one after another; a toolbar whose
// section fails, or whose links cannot be counted, keeps its links and
// stays visible. A store holding no layout of the manager changes nothing
// (the read handlers are called all the same).
void dxBarReadLayout(TdxBarManager* AManager, TCustomIniFile* AIniFile, const String& ABase,
                     TdxBarStoringKind AKind);

// Where a save writes, replaceable so that tests can make a save fail
// half-way. FileStream opens the stream a layout file is written to before
// it takes the file's place; Registry opens the keys a registry layout is
// written into. Null members return to the file and the registry. Returns
// the previous replacement.
struct TdxBarLayoutSaveTargets {
  TStream* (*FileStream)(const String& AFileName) = nullptr;
  TCustomIniFile* (*Registry)(const String& APath) = nullptr;
};
TdxBarLayoutSaveTargets dxBarSetLayoutSaveTargets(const TdxBarLayoutSaveTargets& ATargets);

// The links an item keeps of its own (a sub item's menu), for the item's
// layout hooks: the section is ABase + "SubItem_" + the item's name.
String dxBarSubItemSection(const String& ABase, TdxBarItem* AItem);
// Writes the links and their "ItemLinkCount" under ASection.
void dxBarWriteItemLinks(TdxBarItemLinks* ALinks, TCustomIniFile* AIniFile, const String& ASection,
                         TdxBarStoringKind AKind);
// Reads the links of ASection when it holds an "ItemLinkCount"; links of
// items the layout did not know stay where they are. When the count does not
// read, the links stay unchanged.
void dxBarReadItemLinks(TdxBarItemLinks* ALinks, TCustomIniFile* AIniFile, const String& ASection,
                        TdxBarStoringKind AKind);
// The links take back the usage flags the designed snapshot gives them.
void dxBarReloadLinkSettings(TdxBarItemLinks* ALinks, TCustomIniFile* ASavedState, const String& ASection);

// The dotted path a layout stores for a dock control: its name alone when
// the manager's owner owns it, else prefixed with its owners' names up to a
// form; empty for a dock without name.
String dxBarDockControlPath(TdxBarManager* AManager, IdxBarDockControl* ADock);
// The dock control of the manager a stored path names (one of its free-
// standing docks), nil when there is none.
IdxBarDockControl* dxBarFindDockControl(TdxBarManager* AManager, const String& APath);
