#include "bars/model/dxBarLayoutStorage.h"

#include "bars/model/dxBar.h"

#include "foundation/cxClasses.h"

#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

constexpr int LayoutVersion = 50;
// Window positions and sizes travel in 16 bits through the window messages;
// a stored value beyond them can only be damage (and a toolbar window that
// wide would take its shadows' bitmaps with it).
constexpr int MinCoordinate = -32768;
constexpr int MaxCoordinate = 32767;
constexpr int MaxExtent = 32767;
// Far beyond any count of clicks, and still far from overflowing as clicks add to it.
constexpr int MaxUseCount = INT_MAX / 2;
// A glyph of a button is a small picture.
constexpr int MaxGlyphExtent = 1024;

// The keys of the manager options section: in the registry they share the
// base key with whatever else the caller keeps there, so an earlier save is
// erased key by key.
const Char* const OptionKeys[] = {L"Version",   L"MenusShowRecentItemsFirst", L"ShowFullMenusAfterDelay",
                                  L"LargeIcons", L"MenuAnimations",            L"ShowHint",
                                  L"ShowShortCutInHint", L"BarCount"};

TdxBarLayoutSaveTargets& SaveTargets() {
  static TdxBarLayoutSaveTargets targets;
  return targets;
}

String MainSection(const String& ABase, TdxBarStoringKind AKind) {
  return AKind == skReg ? ABase : ABase + L"Main";
}
String BarSection(const String& ABase, int AIndex) { return ABase + L"Bar" + IntToStr(AIndex); }
String LinkSection(const String& AOwnerSection, TdxBarStoringKind AKind, int AIndex) {
  return AOwnerSection + dxBarSectionDelimiter(AKind) + L"ItemLink" + IntToStr(AIndex);
}

// Whether a subkey name below the registry base is one the layout writes.
bool IsLayoutSubkey(const String& AName) {
  if (SameText(AName, L"Items")) return true;
  if (AName.size() > 8 && SameText(AName.substr(0, 8), L"SubItem_")) return true;
  if (AName.size() <= 3 || !SameText(AName.substr(0, 3), L"Bar")) return false;
  for (size_t i = 3; i < AName.size(); ++i)
    if (AName[i] < L'0' || AName[i] > L'9') return false;
  return true;
}

// INI text keeps a value to its line and drops the blanks around it: a
// caption with blanks at either end or a line break (from the program's code)
// would come back changed, or fail the whole save. Such a text is written in
// double quotes, with its backslashes and line breaks escaped; every other
// text is written as it is. The registry keeps any text as it is.
bool TextNeedsQuotes(const String& AText) {
  if (AText.empty()) return false;
  if (AText.front() <= L' ' || AText.back() <= L' ') return true;
  if (AText.find_first_of(L"\r\n") != String::npos) return true;
  return AText.size() >= 2 && AText.front() == L'"' && AText.back() == L'"';
}

void WriteText(TCustomIniFile* AIni, TdxBarStoringKind AKind, const String& ASection, const String& AKey,
               const String& AText) {
  if (AKind != skIni || !TextNeedsQuotes(AText)) {
    AIni->WriteString(ASection, AKey, AText);
    return;
  }
  String quoted = L"\"";
  for (Char c : AText) {
    if (c == L'\\')
      quoted += L"\\\\";
    else if (c == L'\r')
      quoted += L"\\r";
    else if (c == L'\n')
      quoted += L"\\n";
    else
      quoted += c;
  }
  AIni->WriteString(ASection, AKey, quoted + L"\"");
}

String ReadText(TCustomIniFile* AIni, TdxBarStoringKind AKind, const String& ASection, const String& AKey,
                const String& ADefault) {
  const String text = AIni->ReadString(ASection, AKey, ADefault);
  if (AKind != skIni || text.size() < 2 || text.front() != L'"' || text.back() != L'"') return text;
  String plain;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == L'\\' && i + 2 < text.size()) {
      const Char next = text[i + 1];
      if (next == L'\\' || next == L'r' || next == L'n') {
        plain += next == L'\\' ? L'\\' : next == L'r' ? L'\r' : L'\n';
        ++i;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

Byte SetByte(unsigned ABits) { return static_cast<Byte>(ABits & 0xFF); }

void WriteByte(TCustomIniFile* AIni, const String& ASection, const String& AKey, Byte AValue) {
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  stream->Write(&AValue, 1);
  stream->SetPosition(0);
  AIni->WriteBinaryStream(ASection, AKey, stream.get());
}

// The toolbars a layout holds: all but those made by merging, in toolbar order.
std::vector<TdxBar*> StoredBars(TdxBarManager* AManager) {
  std::vector<TdxBar*> result;
  for (int i = 0; i < AManager->Bars()->Count(); ++i)
    if (!AManager->Bars()->Items(i)->CreatedByMerging()) result.push_back(AManager->Bars()->Items(i));
  return result;
}

TComponent* DockComponent(IdxBarDockControl* ADock) {
  return ADock ? dynamic_cast<TComponent*>(ADock->DockControlObject()) : nullptr;
}

void CallHandlers(TdxBarManager* AManager, TcxEventHandlerCollection* AHandlers, TCustomIniFile* AIni,
                  const String& ABase, TdxBarStoringKind AKind) {
  TdxBarIniFileEventData data;
  data.IniFile = AIni;
  data.StoringKind = AKind;
  data.BaseSection = ABase;
  data.Delimiter = dxBarSectionDelimiter(AKind);
  AHandlers->CallEvents(AManager, &data);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// An INI store is held in memory and written whole: what an earlier save
// wrote under the base is erased before the layout is written.
void EraseEarlierIniLayout(TCustomIniFile* AIni, const String& ABase) {
  TObjectPtr<TStringList> sections(Make<TStringList>());
  AIni->ReadSections(sections.get());
  // One erase of all of them: the store then looks at its sections once.
  TObjectPtr<TStringList> stale(Make<TStringList>());
  for (int i = 0; i < sections->Count(); ++i) {
    const String name = sections->Get(i);
    if (name.size() >= ABase.size() && name.compare(0, ABase.size(), ABase) == 0) stale->Add(name);
  }
  AIni->EraseSections(stale.get());
}

// The registry store in which a layout is being written: every write goes
// on to the registry at once and is noted, so that afterwards exactly the
// keys and values the new layout did not write can go.
class TRecordingIniFile : public TCustomIniFile {
 public:
  explicit TRecordingIniFile(TCustomIniFile* AStore) : TCustomIniFile(AStore->FileName()), FStore(AStore) {}

  bool SectionExists(const String& ASection) override { return FStore->SectionExists(ASection); }
  bool ValueExists(const String& ASection, const String& AIdent) override { return FStore->ValueExists(ASection, AIdent); }
  String ReadString(const String& ASection, const String& AIdent, const String& ADefault) override {
    return FStore->ReadString(ASection, AIdent, ADefault);
  }
  void WriteString(const String& ASection, const String& AIdent, const String& AValue) override {
    FStore->WriteString(ASection, AIdent, AValue);
    Note(ASection, AIdent);
  }
  int ReadInteger(const String& ASection, const String& AIdent, int ADefault) override {
    return FStore->ReadInteger(ASection, AIdent, ADefault);
  }
  void WriteInteger(const String& ASection, const String& AIdent, int AValue) override {
    FStore->WriteInteger(ASection, AIdent, AValue);
    Note(ASection, AIdent);
  }
  bool ReadBool(const String& ASection, const String& AIdent, bool ADefault) override {
    return FStore->ReadBool(ASection, AIdent, ADefault);
  }
  void WriteBool(const String& ASection, const String& AIdent, bool AValue) override {
    FStore->WriteBool(ASection, AIdent, AValue);
    Note(ASection, AIdent);
  }
  int ReadBinaryStream(const String& ASection, const String& AIdent, TStream* AValue) override {
    return FStore->ReadBinaryStream(ASection, AIdent, AValue);
  }
  void WriteBinaryStream(const String& ASection, const String& AIdent, TStream* AValue) override {
    FStore->WriteBinaryStream(ASection, AIdent, AValue);
    Note(ASection, AIdent);
  }
  void ReadSection(const String& ASection, TStrings* AStrings) override { FStore->ReadSection(ASection, AStrings); }
  void ReadSections(TStrings* AStrings) override { FStore->ReadSections(AStrings); }
  void ReadSectionValues(const String& ASection, TStrings* AStrings) override {
    FStore->ReadSectionValues(ASection, AStrings);
  }
  void EraseSection(const String& ASection) override { FStore->EraseSection(ASection); }
  void DeleteKey(const String& ASection, const String& AIdent) override { FStore->DeleteKey(ASection, AIdent); }
  void UpdateFile() override { FStore->UpdateFile(); }

  bool Written(const String& ASection, const String& AIdent) const {
    auto found = FWritten.find(AnsiUpperCase(ASection));
    return found != FWritten.end() && found->second.count(AnsiUpperCase(AIdent)) > 0;
  }
  // Something was written in the section or in a key below it.
  bool WrittenAtOrBelow(const String& ASection) const {
    const String key = AnsiUpperCase(ASection);
    if (FWritten.count(key)) return true;
    const String below = key + L"\\";
    auto found = FWritten.lower_bound(below);
    return found != FWritten.end() && found->first.compare(0, below.size(), below) == 0;
  }

 private:
  void Note(const String& ASection, const String& AIdent) {
    FWritten[AnsiUpperCase(ASection)].insert(AnsiUpperCase(AIdent));
  }
  TCustomIniFile* FStore;
  // Registry names compare without regard to case.
  std::map<String, std::set<String>> FWritten;
};

// The values of a section the new layout did not write.
void EraseStaleValues(TCustomIniFile* AIni, const TRecordingIniFile& AWritten, const String& ASection) {
  TObjectPtr<TStringList> values(Make<TStringList>());
  AIni->ReadSection(ASection, values.get());
  for (int i = 0; i < values->Count(); ++i)
    if (!AWritten.Written(ASection, values->Get(i))) AIni->DeleteKey(ASection, values->Get(i));
}

// After the new layout is written in the registry, what an earlier save
// wrote there that the layout no longer holds: toolbars and menus it no
// longer has, their links beyond its own, values it no longer writes. The
// base is the caller's key: only the subkeys and values the layout writes
// are looked at, never the caller's other data.
void EraseStaleRegistryLayout(TCustomIniFile* AIni, const String& ABase, const TRecordingIniFile& AWritten) {
  for (const Char* key : OptionKeys)
    if (!AWritten.Written(ABase, key)) AIni->DeleteKey(ABase, key);
  TObjectPtr<TStringList> subkeys(Make<TStringList>());
  AIni->ReadSections(subkeys.get());
  for (int i = 0; i < subkeys->Count(); ++i) {
    if (!IsLayoutSubkey(subkeys->Get(i))) continue;
    const String section = ABase + subkeys->Get(i);
    if (!AWritten.WrittenAtOrBelow(section)) {
      AIni->EraseSection(section);
      continue;
    }
    EraseStaleValues(AIni, AWritten, section);
    // Links are numbered without gaps, by every save: the new ones first,
    // then those of the earlier save beyond them.
    for (int j = 0;; ++j) {
      const String link = LinkSection(section, skReg, j);
      if (AWritten.WrittenAtOrBelow(link))
        EraseStaleValues(AIni, AWritten, link);
      else if (AIni->SectionExists(link))
        AIni->EraseSection(link);
      else
        break;
    }
  }
}

void WriteLink(TdxBarItemLink* ALink, TCustomIniFile* AIni, const String& ASection, TdxBarStoringKind AKind,
               bool AOfToolbar, bool AWithUsage, int ARecentIndex, bool AStateSaving) {
  AIni->WriteString(ASection, L"ItemName", ALink->Item()->Name());
  AIni->WriteBool(ASection, L"BeginGroup", ALink->StoredBeginGroup());
  const TdxBarUserDefines defines = ALink->UserDefine();
  WriteByte(AIni, ASection, L"UserDefine", SetByte(defines.ToBits()));
  if (defines.Contains(udCaption)) WriteText(AIni, AKind, ASection, L"UserCaption", ALink->UserCaption());
  if (defines.Contains(udPaintStyle)) AIni->WriteInteger(ASection, L"UserPaintStyle", ALink->UserPaintStyle());
  if (defines.Contains(udWidth)) AIni->WriteInteger(ASection, L"UserWidth", ALink->UserWidth());
  if (AKind == skReg && defines.Contains(udGlyph) && ALink->UserGlyph()) {
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    ALink->UserGlyph()->SaveToStream(stream.get());
    stream->SetPosition(0);
    AIni->WriteBinaryStream(ASection, L"UserGlyph", stream.get());
  }
  if (AOfToolbar) {
    AIni->WriteInteger(ASection, L"ButtonGroup", ALink->ButtonGroup());
    AIni->WriteInteger(ASection, L"Position", ALink->Position());
    WriteByte(AIni, ASection, L"ViewLevels", SetByte(ALink->ViewLevels().ToBits()));
    AIni->WriteBool(ASection, L"Visible", ALink->Visible());
  }
  if (AWithUsage) {
    AIni->WriteInteger(ASection, L"UseCount", ALink->UseCount());
    AIni->WriteInteger(ASection, L"RecentIndex", ARecentIndex);
  }
  if (AStateSaving) AIni->WriteBool(ASection, L"MostRecentlyUsed", ALink->MostRecentlyUsed());
}

bool IsStoredLink(TdxBarItemLink* ALink) {
  return ALink->Item() && !ALink->Item()->Name().empty() && !ALink->CreatedFromMergingWith();
}

// Only links of named items are stored; they are numbered without gaps.
void WriteLinks(TdxBarItemLinks* ALinks, TCustomIniFile* AIni, const String& ASection, TdxBarStoringKind AKind,
                bool AOfToolbar) {
  TdxBarManager* manager = ALinks->BarManager();
  const bool withUsage = manager->CanShowRecentItems() && ALinks->UseRecentItems();
  const bool stateSaving = manager->InternalState().Contains(bisStateSaving);
  // A stored link's recent position counts the stored links alone: the links
  // a merged toolbar lends (or of unnamed items) come back with no layout,
  // and a position counted over them would lie beyond the links read back,
  // which then lose their recent order.
  std::map<TdxBarItemLink*, int> recentIndex;
  if (withUsage) {
    const std::vector<TdxBarItemLink*> recent = ALinks->RecentItems();
    for (TdxBarItemLink* link : recent)
      if (IsStoredLink(link)) recentIndex.emplace(link, static_cast<int>(recentIndex.size()));
  }
  int count = 0;
  for (int i = 0; i < ALinks->Count(); ++i) {
    TdxBarItemLink* link = ALinks->Items(i);
    if (!IsStoredLink(link)) continue;
    const auto recent = recentIndex.find(link);
    WriteLink(link, AIni, LinkSection(ASection, AKind, count), AKind, AOfToolbar, withUsage,
              recent != recentIndex.end() ? recent->second : -1, stateSaving);
    ++count;
  }
  AIni->WriteInteger(ASection, L"ItemLinkCount", count);
}

void WriteBar(TdxBarManager* AManager, TdxBar* ABar, TCustomIniFile* AIni, const String& ASection,
              TdxBarStoringKind AKind) {
  WriteText(AIni, AKind, ASection, L"Caption", ABar->Caption());
  if (const String path = dxBarDockControlPath(AManager, ABar->DockControl()); !path.empty())
    AIni->WriteString(ASection, L"DockControl", path);
  if (const String path = dxBarDockControlPath(AManager, ABar->DockedDockControl()); !path.empty())
    AIni->WriteString(ASection, L"DockedDockControl", path);
  AIni->WriteInteger(ASection, L"DockedDockingStyle", ABar->DockedDockingStyle());
  AIni->WriteInteger(ASection, L"DockedLeft", ABar->DockedLeft());
  AIni->WriteInteger(ASection, L"DockedTop", ABar->DockedTop());
  AIni->WriteInteger(ASection, L"DockingStyle", ABar->DockingStyle());
  AIni->WriteInteger(ASection, L"FloatClientHeight", ABar->FloatClientHeight());
  AIni->WriteInteger(ASection, L"FloatClientWidth", ABar->FloatClientWidth());
  AIni->WriteInteger(ASection, L"FloatLeft", ABar->FloatLeft());
  AIni->WriteInteger(ASection, L"FloatTop", ABar->FloatTop());
  AIni->WriteBool(ASection, L"OneOnRow", ABar->OneOnRow());
  AIni->WriteInteger(ASection, L"Row", ABar->Row());
  AIni->WriteBool(ASection, L"Visible",
                  ABar->MergedWith() ? ABar->VisibleBeforeMerging()
                                     : ABar->Visible() || AManager->RestoreQueueIndexOf(ABar) >= 0);
  WriteLinks(ABar->ItemLinks(), AIni, ASection, AKind, true);
}

// ---------------------------------------------------------------------------
// Reading: the store is read into these records first, each value checked
// ---------------------------------------------------------------------------

struct TLinkData {
  String ItemName;
  TdxBarItem* Item = nullptr;
  bool BeginGroup = false;
  std::optional<TdxBarUserDefines> UserDefine;
  String UserCaption;
  int UserPaintStyle = 0;
  int UserWidth = 100;
  std::shared_ptr<TBytes> UserGlyph;
  int ButtonGroup = 0;
  int Position = 0;
  std::optional<TdxBarItemViewLevels> ViewLevels;
  bool Visible = true;
  std::optional<int> UseCount;
  int RecentIndex = -1;
};

struct TLinksData {
  std::vector<TLinkData> Links;
  // The manager's item removals when the items were looked up: a handler
  // run before the links are made may free an item they name.
  int ItemRemovals = 0;
};

struct TBarData {
  // The toolbar's number in the store ("Bar" + Index).
  int Index = 0;
  // The section's link count is missing or damaged (a file cut short): its
  // links cannot be told, and the toolbar keeps what it has.
  bool Damaged = false;
  // The link count alone is damaged in place (the section was not cut
  // short): the toolbar keeps its links, and its other values read.
  bool KeepsLinks = false;
  std::optional<String> Caption;
  // A dock path that no longer resolves reads as none.
  IdxBarDockControl* DockControl = nullptr;
  IdxBarDockControl* DockedDockControl = nullptr;
  std::optional<int> DockedDockingStyle, DockedLeft, DockedTop, FloatLeft, FloatTop, FloatClientWidth,
      FloatClientHeight, DockingStyle, Row;
  std::optional<bool> OneOnRow;
  bool Visible = false;
  TLinksData Links;
};

struct TLayoutData {
  std::optional<bool> MenusShowRecentItemsFirst, ShowFullMenusAfterDelay, LargeIcons, ShowHint, ShowShortCutInHint;
  std::optional<int> MenuAnimations;
  bool HasItemList = false;
  std::set<String> SavedItemNames;
  std::vector<TBarData> Bars;
};

// Whether stored glyph bytes hold a bitmap of a size a button could show;
// its header is checked before the bitmap is made, so that a damaged size
// allocates nothing.
bool StoredGlyphIsSound(TMemoryStream* AStream) {
  const auto* data = static_cast<const Byte*>(AStream->Memory());
  const Int64 size = AStream->Size();
  if (size < 26 || size > Int64(MaxGlyphExtent) * MaxGlyphExtent * 4 + 0x10000) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  auto read32 = [data](int AAt) {
    std::int32_t v;
    std::memcpy(&v, data + AAt, sizeof v);
    return static_cast<Int64>(v);
  };
  Int64 width, height;
  if (read32(14) == 12) {  // the old core header: 16-bit sizes
    width = data[18] | (data[19] << 8);
    height = data[20] | (data[21] << 8);
  } else {
    width = read32(18);
    height = read32(22);
  }
  if (height < 0) height = -height;
  if (width <= 0 || width > MaxGlyphExtent || height <= 0 || height > MaxGlyphExtent) return false;
  TObjectPtr<TBitmap> check(Make<TBitmap>());
  try {
    AStream->SetPosition(0);
    check->LoadFromStream(AStream);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// How a stored item name finds its item: the manager's items, or, while a
// toolbar is reset from the designed snapshot, the components of the form.
using TItemLookup = TdxBarItem* (*)(TdxBarManager* AManager, const String& AName);

TdxBarItem* ManagerItemByName(TdxBarManager* AManager, const String& AName) { return AManager->GetItemByName(AName); }

TdxBarItem* FormItemByName(TdxBarManager* AManager, const String& AName) {
  TComponent* owner = AManager->Owner();
  auto* item = owner ? dynamic_cast<TdxBarItem*>(owner->FindComponent(AName)) : nullptr;
  return item && item->BarManager() == AManager ? item : nullptr;
}

// Each value is read with its default: a value that does not parse, or lies
// outside what the program could have written, reads as missing. A count is
// believed as far as the store holds the sections it numbers: the toolbars
// and links read are the numbered sections present below the count, however
// many a layout holds. A missing or damaged toolbar count gives way to the
// sections stored one after another. Only a toolbar's own link count cannot
// be replaced that way (the links are written before it): that toolbar keeps
// what it has.
class TLayoutReader {
 public:
  TLayoutReader(TdxBarManager* AManager, TCustomIniFile* AIni, const String& ABase, TdxBarStoringKind AKind,
                TItemLookup ALookup = &ManagerItemByName)
      : FManager(AManager), FIni(AIni), FBase(ABase), FKind(AKind), FLookup(ALookup) {}

  void Read(TLayoutData& AData);
  void ReadBar(const String& ASection, TBarData& ABar);
  // False when the section's "ItemLinkCount" is missing or damaged.
  bool ReadLinks(const String& ASection, bool AOfToolbar, TLinksData& ALinks);

 private:
  // The number of sections, from the first, that the store holds one after another.
  template <class F>
  int StoredRun(F&& ASection) const {
    int count = 0;
    while (FIni->SectionExists(ASection(count))) ++count;
    return count;
  }
  // The numbers, in order and below ALimit, of the sections APrefix + number
  // the store holds: what a count can name.
  std::vector<int> PresentNumbers(const String& APrefix, int ALimit);
  // No dock has more rows than the toolbars there will be to fill them.
  int RowBound();
  std::optional<int> Int(const String& ASection, const String& AKey, int AMin, int AMax);
  std::optional<bool> Bool(const String& ASection, const String& AKey);
  std::optional<Byte> FirstByte(const String& ASection, const String& AKey);
  IdxBarDockControl* Dock(const String& ASection, const String& AKey);

  TdxBarManager* FManager;
  TCustomIniFile* FIni;
  String FBase;
  TdxBarStoringKind FKind;
  TItemLookup FLookup;
  // The numbered sections of an INI store, by their name without the number
  // (upper case), read from the store once.
  std::optional<std::map<String, std::vector<int>>> FNumbered;
  int FBarSections = -1;
};

// The decimal number that ends AName, and the name before it; false when
// there is none or it does not fit an int.
bool SplitTrailingNumber(const String& AName, String& APrefix, int& ANumber) {
  size_t start = AName.size();
  while (start > 0 && AName[start - 1] >= L'0' && AName[start - 1] <= L'9') --start;
  if (start == AName.size() || AName.size() - start > 10) return false;
  Int64 value = 0;
  for (size_t i = start; i < AName.size(); ++i) value = value * 10 + (AName[i] - L'0');
  if (value > INT_MAX) return false;
  APrefix = AName.substr(0, start);
  ANumber = static_cast<int>(value);
  return true;
}

std::vector<int> TLayoutReader::PresentNumbers(const String& APrefix, int ALimit) {
  std::vector<int> numbers;
  if (FKind == skIni) {
    if (!FNumbered) {
      FNumbered.emplace();
      TObjectPtr<TStringList> sections(Make<TStringList>());
      FIni->ReadSections(sections.get());
      String prefix;
      int number = 0;
      for (int i = 0; i < sections->Count(); ++i)
        if (SplitTrailingNumber(sections->Get(i), prefix, number)) (*FNumbered)[AnsiUpperCase(prefix)].push_back(number);
    }
    if (auto found = FNumbered->find(AnsiUpperCase(APrefix)); found != FNumbered->end()) numbers = found->second;
  } else {
    // Registry sections are keys: the numbered ones are subkeys of the key the prefix names.
    const size_t slash = APrefix.rfind(L'\\');
    if (slash == String::npos) return numbers;
    const String key = APrefix.substr(0, slash);
    const String name = APrefix.substr(slash + 1);
    TObjectPtr<TRegistry> reg(Make<TRegistry>(KEY_READ));
    if (auto* registry = dynamic_cast<TRegistryIniFile*>(FIni)) reg->SetRootKey(registry->RegIniFile()->RootKey());
    if (!reg->OpenKeyReadOnly(key.empty() ? String(L"\\") : key)) return numbers;
    TObjectPtr<TStringList> keys(Make<TStringList>());
    reg->GetKeyNames(keys.get());
    String prefix;
    int number = 0;
    for (int i = 0; i < keys->Count(); ++i)
      if (SplitTrailingNumber(keys->Get(i), prefix, number) && SameText(prefix, name)) numbers.push_back(number);
  }
  std::erase_if(numbers, [ALimit](int n) { return n >= ALimit; });
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

int TLayoutReader::RowBound() {
  if (FBarSections < 0) FBarSections = static_cast<int>(PresentNumbers(FBase + L"Bar", INT_MAX).size());
  // The toolbars the manager has (with those made by merging, which share
  // its docks) and at most one more for each toolbar section stored.
  return std::max(FManager->Bars()->Count() + FBarSections - 1, 0);
}

std::optional<int> TLayoutReader::Int(const String& ASection, const String& AKey, int AMin, int AMax) {
  if (!FIni->ValueExists(ASection, AKey)) return std::nullopt;
  const String text = Trim(FIni->ReadString(ASection, AKey, String()));
  int value = 0;
  if (!TryStrToInt(text, value) || value < AMin || value > AMax) return std::nullopt;
  return value;
}

std::optional<bool> TLayoutReader::Bool(const String& ASection, const String& AKey) {
  const std::optional<int> value = Int(ASection, AKey, INT_MIN, INT_MAX);
  if (!value) return std::nullopt;
  return *value != 0;
}

// A one-byte set: hexadecimal pairs (or, in INI text written by older
// versions, one decimal digit), binary data in the registry.
std::optional<Byte> TLayoutReader::FirstByte(const String& ASection, const String& AKey) {
  if (!FIni->ValueExists(ASection, AKey)) return std::nullopt;
  if (FKind == skIni) {
    const String text = Trim(FIni->ReadString(ASection, AKey, String()));
    if (text.size() == 1) {
      if (text[0] < L'0' || text[0] > L'9') return std::nullopt;
      return static_cast<Byte>(text[0] - L'0');
    }
    if (text.size() < 2 || text.size() % 2 != 0 || !std::all_of(text.begin(), text.end(), iswxdigit))
      return std::nullopt;
  }
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  if (FIni->ReadBinaryStream(ASection, AKey, stream.get()) < 1) return std::nullopt;
  return static_cast<const Byte*>(stream->Memory())[0];
}

IdxBarDockControl* TLayoutReader::Dock(const String& ASection, const String& AKey) {
  return dxBarFindDockControl(FManager, FIni->ReadString(ASection, AKey, String()));
}

void TLayoutReader::Read(TLayoutData& AData) {
  const String main = MainSection(FBase, FKind);
  const String items = FBase + L"Items";
  if (FManager->CanShowRecentItems()) {
    AData.MenusShowRecentItemsFirst = Bool(main, L"MenusShowRecentItemsFirst");
    AData.ShowFullMenusAfterDelay = Bool(main, L"ShowFullMenusAfterDelay");
  }
  AData.LargeIcons = Bool(main, L"LargeIcons");
  AData.MenuAnimations = Int(main, L"MenuAnimations", maNone, maFade);
  AData.ShowHint = Bool(main, L"ShowHint");
  AData.ShowShortCutInHint = Bool(main, L"ShowShortCutInHint");

  const std::optional<int> itemCount = Int(items, L"ItemCount", -1, INT_MAX);
  AData.HasItemList = itemCount && *itemCount >= 0;
  if (AData.HasItemList) {
    for (int i = 0; i < FManager->ItemCount(); ++i) {
      const String& name = FManager->Items(i)->Name();
      if (!name.empty() && Bool(items, name).value_or(false)) AData.SavedItemNames.insert(name);
    }
  }
  // Every toolbar section under the base was written by the last save, so
  // without a count that reads they are the sections stored one after another.
  const std::optional<int> barCount = Int(main, L"BarCount", 0, INT_MAX);
  const int count = barCount ? *barCount : StoredRun([this](int i) { return BarSection(FBase, i); });
  // A toolbar whose section the store lost is no toolbar of the layout.
  for (int i : PresentNumbers(FBase + L"Bar", count)) {
    AData.Bars.emplace_back();
    AData.Bars.back().Index = i;
    ReadBar(BarSection(FBase, i), AData.Bars.back());
  }
}

void TLayoutReader::ReadBar(const String& ASection, TBarData& ABar) {
  if (!ReadLinks(ASection, true, ABar.Links)) {
    // A count missing, or its value cut off, ends a section cut short.
    if (Trim(FIni->ReadString(ASection, L"ItemLinkCount", String())).empty()) {
      ABar.Damaged = true;
      return;
    }
    ABar.KeepsLinks = true;
  }
  if (FIni->ValueExists(ASection, L"Caption")) ABar.Caption = ReadText(FIni, FKind, ASection, L"Caption", String());
  ABar.DockedDockControl = Dock(ASection, L"DockedDockControl");
  ABar.DockedDockingStyle = Int(ASection, L"DockedDockingStyle", dsNone, dsBottom);
  ABar.DockedLeft = Int(ASection, L"DockedLeft", 0, MaxCoordinate);
  ABar.DockedTop = Int(ASection, L"DockedTop", 0, MaxCoordinate);
  ABar.OneOnRow = Bool(ASection, L"OneOnRow");
  ABar.FloatLeft = Int(ASection, L"FloatLeft", MinCoordinate, MaxCoordinate);
  ABar.FloatTop = Int(ASection, L"FloatTop", MinCoordinate, MaxCoordinate);
  ABar.FloatClientWidth = Int(ASection, L"FloatClientWidth", 0, MaxExtent);
  ABar.FloatClientHeight = Int(ASection, L"FloatClientHeight", 0, MaxExtent);
  ABar.DockControl = Dock(ASection, L"DockControl");
  ABar.DockingStyle = Int(ASection, L"DockingStyle", dsNone, dsBottom);
  // A row beyond any the docks can have holds the toolbar where that row
  // would end up once the empty rows before it go: in the last row.
  if (std::optional<int> row = Int(ASection, L"Row", INT_MIN, INT_MAX)) ABar.Row = std::clamp(*row, 0, RowBound());
  ABar.Visible = Bool(ASection, L"Visible").value_or(false);
}

bool TLayoutReader::ReadLinks(const String& ASection, bool AOfToolbar, TLinksData& ALinks) {
  // The writer always writes the count: a section without one was cut short.
  const std::optional<int> stored = Int(ASection, L"ItemLinkCount", 0, INT_MAX);
  if (!stored) return false;
  const bool withUsage = FManager->CanShowRecentItems();
  ALinks.ItemRemovals = FManager->ItemList()->RemovalCount();
  // A link section the store lost leaves no link behind.
  for (int j : PresentNumbers(ASection + dxBarSectionDelimiter(FKind) + L"ItemLink", *stored)) {
    const String section = LinkSection(ASection, FKind, j);
    TLinkData link;
    link.ItemName = FIni->ReadString(section, L"ItemName", String());
    if (!link.ItemName.empty()) {
      // A stored link whose item is gone is dropped.
      link.Item = FLookup(FManager, link.ItemName);
      if (!link.Item) continue;
      link.BeginGroup = Bool(section, L"BeginGroup").value_or(false);
      if (std::optional<Byte> bits = FirstByte(section, L"UserDefine"))
        link.UserDefine = TdxBarUserDefines::FromBits(*bits & 0x0F);
      const TdxBarUserDefines defines = link.UserDefine.value_or(TdxBarUserDefines());
      if (defines.Contains(udCaption)) link.UserCaption = ReadText(FIni, FKind, section, L"UserCaption", String());
      if (defines.Contains(udPaintStyle))
        link.UserPaintStyle = Int(section, L"UserPaintStyle", psStandard, psCaptionGlyph).value_or(0);
      if (defines.Contains(udWidth)) link.UserWidth = Int(section, L"UserWidth", 0, MaxExtent).value_or(100);
      if (FKind == skReg && defines.Contains(udGlyph) && FIni->ValueExists(section, L"UserGlyph")) {
        TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
        FIni->ReadBinaryStream(section, L"UserGlyph", stream.get());
        // A picture no button could show is damage: the link keeps no glyph.
        if (StoredGlyphIsSound(stream.get())) {
          auto* data = static_cast<const Byte*>(stream->Memory());
          link.UserGlyph = std::make_shared<TBytes>(data, data + stream->Size());
        }
      }
      if (AOfToolbar) {
        link.ButtonGroup = Int(section, L"ButtonGroup", bgpNone, bgpMember).value_or(0);
        link.Position = Int(section, L"Position", ipBeginsNewRow, ipContinuesRow).value_or(0);
        if (std::optional<Byte> bits = FirstByte(section, L"ViewLevels"))
          link.ViewLevels = TdxBarItemViewLevels::FromBits(*bits & 0x0F);
        link.Visible = Bool(section, L"Visible").value_or(true);
      }
      if (withUsage) {
        link.UseCount = Int(section, L"UseCount", 0, MaxUseCount).value_or(0);
        link.RecentIndex = Int(section, L"RecentIndex", -1, INT_MAX).value_or(-1);
      }
    }
    ALinks.Links.push_back(std::move(link));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Applying the checked layout
// ---------------------------------------------------------------------------

void ApplyLink(TdxBarItemLink* ALink, const TLinkData& AData, bool AWithUsage) {
  ALink->SetItem(AData.Item);
  if (!AData.Item) return;
  ALink->SetBeginGroup(AData.BeginGroup);
  if (AData.UserDefine) ALink->SetUserDefine(*AData.UserDefine);
  const TdxBarUserDefines defines = ALink->UserDefine();
  if (defines.Contains(udCaption)) ALink->SetUserCaption(AData.UserCaption);
  if (defines.Contains(udPaintStyle)) ALink->SetUserPaintStyle(static_cast<TdxBarPaintStyle>(AData.UserPaintStyle));
  if (defines.Contains(udWidth)) ALink->SetUserWidth(AData.UserWidth);
  if (AData.UserGlyph && ALink->UserGlyph()) {
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    stream->Write(AData.UserGlyph->data(), static_cast<int>(AData.UserGlyph->size()));
    stream->SetPosition(0);
    ALink->UserGlyph()->LoadFromStream(stream.get());
  }
  ALink->SetButtonGroup(static_cast<TdxBarButtonGroupPosition>(AData.ButtonGroup));
  ALink->SetPosition(static_cast<TdxBarItemPosition>(AData.Position));
  if (AData.ViewLevels) ALink->SetViewLevels(*AData.ViewLevels);
  const bool usage = AWithUsage && AData.UseCount;
  ALink->SetLoadedUsage(AData.Visible, usage ? *AData.UseCount : 0, usage ? AData.RecentIndex : -1);
}

bool IsNewItem(TStringList* ANewItems, TdxBarItem* AItem) {
  return AItem && ANewItems && ANewItems->IndexOf(AItem->Name()) >= 0;
}

// The lent links, in their order, each after the last link before it whose
// merge order is the greatest not above its own, as the merge places them.
void PlaceLentLinks(TdxBarItemLinks* ALinks, const TWatchedObjects<TdxBarItemLink>& ALent) {
  TObjectWatch links(ALinks);
  for (TdxBarItemLink* link : ALent) {
    if (!links) return;
    if (link) ALinks->Move(ALinks->IndexOf(link), ALinks->Count() - 1);
  }
  int placed = 0;
  for (TdxBarItemLink* link : ALent) {
    if (!links) return;
    if (!link || !link->Item()) continue;
    int alive = 0;
    for (TdxBarItemLink* other : ALent)
      if (other) ++alive;
    const int end = ALinks->Count() - alive + placed;
    ALinks->Move(ALinks->IndexOf(link), ALinks->MergePosition(link->Item()->MergeOrder(), end));
    ++placed;
  }
}

// Links of items added to the program after the save stay where the design
// put them; everything else comes from the store.
void ApplyLinks(TdxBarItemLinks* ALinks, const TLinksData& AData) {
  TStringList* newItems = ALinks->BarManager()->NewItems();
  // The links kept, watched: the handlers below may free any of them. They are
  // taken from the last and placed again from the first.
  TWatchedObjects<TdxBarItemLink> kept;
  const bool withUsage = ALinks->BarManager()->CanShowRecentItems() && ALinks->UseRecentItems();
  // The manager's OnItemLinkAdd and OnItemLinkDelete, told of every link
  // made and dropped, may free the links' toolbar or the whole form.
  TObjectWatch links(ALinks);
  ALinks->BeginUpdate();
  TFinally applyUsage{[&] {
    if (!links) return;
    ALinks->EndUpdate();
    // Also after a failure, so that every link shows as its loaded state says.
    ALinks->ApplyLoadedUsageState(true);
  }};
  // Links a merged toolbar of another manager lends (a sub-menu merged into
  // this one by caption) are no part of the layout: they stay, and stand
  // again where the merge put them. (A toolbar's lenders are taken back
  // before its links are read.)
  TWatchedObjects<TdxBarItemLink> lent;
  for (int i = 0; i < ALinks->Count(); ++i)
    if (ALinks->Items(i)->CreatedFromMergingWith()) lent.Add(ALinks->Items(i));
  if (newItems && newItems->Count() > 0) {
    for (int i = ALinks->Count() - 1; links && i >= 0; --i) {
      if (i >= ALinks->Count()) continue;
      TdxBarItemLink* link = ALinks->Items(i);
      if (link->CreatedFromMergingWith()) continue;
      if (!IsNewItem(newItems, link->Item())) {
        TObject::Free(link);
        continue;
      }
      link->ClearCreatedFromMerging();
      // The predecessor as the design had it: it may be dropped itself later on.
      TdxBarItemLink* prev = i > 0 ? ALinks->Items(i - 1) : nullptr;
      link->SetPrevItemName(prev && prev->Item() ? prev->Item()->Name() : String());
      kept.Add(link);
    }
  } else if (lent.Count() == 0) {
    ALinks->Clear();
  } else {
    for (int i = ALinks->Count() - 1; links && i >= 0; --i)
      if (i < ALinks->Count() && !ALinks->Items(i)->CreatedFromMergingWith()) TObject::Free(ALinks->Items(i));
  }
  if (!links) return;
  for (int j = static_cast<int>(AData.Links.size()) - 1; j >= 0; --j) {
    const TLinkData& link = AData.Links[j];
    // An item a handler freed since the read is dropped, as one the store
    // names and the program no longer has.
    if (link.Item) {
      TdxBarManager* manager = ALinks->BarManager();
      TdxBarComponentList* items = manager ? manager->ItemList() : nullptr;
      if (!items || (items->RemovalCount() != AData.ItemRemovals && items->IndexOf(link.Item) < 0)) continue;
    }
    // A link the collection refuses (a menu that would hold itself, an item
    // that cannot stand there) is dropped, as one whose item is gone.
    String refusal;
    if (link.Item && !ALinks->CanContainItem(link.Item, refusal)) continue;
    TdxBarItemLink* made = ALinks->Insert(0);
    if (!links) return;
    // OnItemLinkAdd may also have freed the new link alone (or the links kept
    // for new items, below).
    if (ALinks->Count() == 0 || ALinks->Items(0) != made) continue;
    ApplyLink(made, link, withUsage);
  }
  for (size_t k = kept.Count(); k-- > 0;) {
    TdxBarItemLink* link = kept[k];
    if (!link) continue;
    if (link->PrevItemName().empty()) {
      ALinks->Move(ALinks->IndexOf(link), 0);
      continue;
    }
    for (int i = 0; i < ALinks->Count(); ++i) {
      TdxBarItem* item = ALinks->Items(i)->Item();
      if (item && item->Name() == link->PrevItemName() && ALinks->Items(i) != link) {
        const int from = ALinks->IndexOf(link);
        ALinks->Move(from, from < i ? i : i + 1);
        break;
      }
    }
  }
  PlaceLentLinks(ALinks, lent);
  if (!links) return;
  ALinks->RebuildLists();
}

// The toolbar's own links as stored. The toolbars merged into it lend it
// links of theirs, which no layout holds: they are taken back first and
// merged again afterwards, so that their links stay in the toolbar and
// neither drop out nor become its own. A toolbar recorded as merged without
// lending links (a program that merges its menus itself) is left alone. A
// maximized MDI child's system menu leads a main menu as before.
void ApplyStoredLinks(TdxBar* ABar, const TLinksData& AData);

void ApplyOwnLinks(TdxBar* ABar, const TLinksData& AData) {
  TdxBarItemLinks* links = ABar->ItemLinks();
  TdxBarItem* systemMenu = links->LeadingSystemMenu();
  if (!systemMenu) {
    ApplyStoredLinks(ABar, AData);
    return;
  }
  // The handlers told of the links may free the menu or the child's system menu.
  TObjectWatch linksAlive(links), systemMenuAlive(systemMenu);
  ApplyStoredLinks(ABar, AData);
  if (linksAlive && systemMenuAlive) links->KeepSystemMenuFirst(systemMenu);
}

void ApplyStoredLinks(TdxBar* ABar, const TLinksData& AData) {
  TdxBarItemLinks* links = ABar->ItemLinks();
  std::vector<TdxBar*> lending;
  for (int i = 0; i < ABar->MergedBarCount(); ++i) {
    TdxBar* merged = ABar->MergeData()->MergedBars(i);
    for (int j = 0; j < links->Count(); ++j)
      if (links->Items(j)->CreatedFromMergingWith() == merged) {
        lending.push_back(merged);
        break;
      }
  }
  if (lending.empty()) {
    ApplyLinks(links, AData);
    return;
  }
  std::vector<bool> visibleBefore;
  for (TdxBar* merged : lending) visibleBefore.push_back(merged->VisibleBeforeMerging());
  // The unmerges, the links made and the merges tell handlers that may free
  // any of these toolbars or the form.
  TObjectWatch bar(ABar);
  const TWatchedObjects<TdxBar> aside(lending);
  // A toolbar made by merging stays while it lends nothing for a moment.
  const bool made = ABar->CreatedByMerging();
  if (made) ABar->SetShouldNotBeDestroyedIfEmptyAfterUnmerge(true);
  TFinally keepMade{[&] {
    if (made && bar) ABar->SetShouldNotBeDestroyedIfEmptyAfterUnmerge(false);
  }};
  for (size_t i = 0; i < aside.Count() && bar; ++i)
    if (aside[i] && aside[i]->MergedWith() == ABar) ABar->Unmerge(aside[i], false);
  if (!bar) return;
  ApplyLinks(ABar->ItemLinks(), AData);
  for (size_t i = 0; i < aside.Count() && bar; ++i) {
    TdxBar* merged = aside[i];
    if (!merged || merged->MergedWith()) continue;
    ABar->Merge(merged);
    if (aside[i]) merged->MergeData()->VisibleBeforeMerging = visibleBefore[i];
  }
}

// The toolbar's links, and with AFull its docking state, geometry and
// visibility. A full read keeps a failure inside the toolbar's section: the
// toolbar is left visible (a user who may not customize has no other way to
// get it back), and the rest of the layout is read all the same.
void ApplyBar(TdxBar* ABar, const TBarData& AData, bool AFull) {
  if (!AFull) {
    if (!AData.Damaged && !AData.KeepsLinks) ApplyOwnLinks(ABar, AData.Links);
    return;
  }
  // The handlers told of the steps (links made and dropped, the toolbar
  // hidden, docked, shown) may free the toolbar or its form: each step goes
  // on only while the toolbar lives.
  TObjectWatch bar(ABar);
  try {
    if (AData.Damaged) {
      ABar->SetVisible(true);
      return;
    }
    if (!AData.KeepsLinks) ApplyOwnLinks(ABar, AData.Links);
    if (!bar) return;
    // A toolbar merged into another is taken back first, so that both
    // sides of the merge agree about it.
    if (TdxBar* target = ABar->MergedWith()) target->Unmerge(ABar);
    if (!bar) return;
    // A toolbar that stays shown where it was, or only changes its row or
    // place in its dock, keeps its window.
    TFinally release{[&] {
      if (bar) ABar->ReleaseKeptControl();
    }};
    ABar->HideKeepingControl();
    if (!bar) return;
    ABar->SetDockRow(nullptr);
    if (AData.Caption) ABar->SetCaption(*AData.Caption);
    ABar->SetDockedDockControl(AData.DockedDockControl);
    if (AData.DockedDockingStyle) ABar->SetDockedDockingStyle(static_cast<TdxBarDockingStyle>(*AData.DockedDockingStyle));
    if (AData.DockedLeft) ABar->SetDockedLeft(*AData.DockedLeft);
    if (AData.DockedTop) ABar->SetDockedTop(*AData.DockedTop);
    if (AData.OneOnRow) ABar->SetOneOnRow(*AData.OneOnRow);
    if (AData.FloatLeft) ABar->SetFloatLeft(*AData.FloatLeft);
    if (AData.FloatTop) ABar->SetFloatTop(*AData.FloatTop);
    if (AData.FloatClientWidth) ABar->SetFloatClientWidth(*AData.FloatClientWidth);
    if (AData.FloatClientHeight) ABar->SetFloatClientHeight(*AData.FloatClientHeight);
    if (AData.DockControl)
      ABar->SetDockControl(AData.DockControl);
    else if (IdxBarDockControl* current = ABar->DockControl(); current && current->DetachOnMissingReference())
      ABar->SetDockControl(nullptr);
    if (!bar) return;
    if (AData.DockingStyle) ABar->SetDockingStyle(static_cast<TdxBarDockingStyle>(*AData.DockingStyle));
    if (!bar) return;
    if (AData.Row) ABar->SetRow(*AData.Row);
    ABar->SetVisible(AData.Visible);
  } catch (const Exception&) {
    try {
      if (bar) ABar->SetVisible(true);
    } catch (const Exception&) {
      // The next toolbar's section is read all the same.
    }
  }
}

// The section of the designed toolbar with that caption, empty when none.
String DesignedBarSection(TdxBarManager* AManager, TdxBar* ABar) {
  TMemIniFile* state = AManager->SavedState();
  if (!state) return String();
  const String base = dxBarIniBaseSection(AManager);
  const int count = state->ReadInteger(MainSection(base, skIni), L"BarCount", 0);
  for (int i = 0; i < count; ++i)
    if (ReadText(state, skIni, BarSection(base, i), L"Caption", String()) == ABar->Caption()) return BarSection(base, i);
  return String();
}

}  // namespace

// ---------------------------------------------------------------------------
// Public routines
// ---------------------------------------------------------------------------

String dxBarIniBaseSection(TdxBarManager* AManager) {
  String result = AManager->Name() + L".";
  for (TComponent* owner = AManager->Owner(); owner && !owner->Name().empty(); owner = owner->Owner()) {
    result = owner->Name() + L"." + result;
    if (dynamic_cast<TCustomForm*>(owner)) break;
  }
  return result;
}

String dxBarNormalizeRegistryPath(const String& APath) {
  if (APath.empty()) return APath;
  String result = APath;
  if (result.front() != L'\\') result = L"\\" + result;
  if (result.back() != L'\\') result += L"\\";
  return result;
}

TdxBarLayoutSaveTargets dxBarSetLayoutSaveTargets(const TdxBarLayoutSaveTargets& ATargets) {
  return std::exchange(SaveTargets(), ATargets);
}

String dxBarSubItemSection(const String& ABase, TdxBarItem* AItem) { return ABase + L"SubItem_" + AItem->Name(); }

String dxBarDockControlPath(TdxBarManager* AManager, IdxBarDockControl* ADock) {
  TComponent* dock = DockComponent(ADock);
  if (!dock || dock->Name().empty()) return String();
  String path = dock->Name();
  if (dock->Owner() == AManager->Owner()) return path;
  for (TComponent* owner = dock->Owner(); owner && !owner->Name().empty(); owner = owner->Owner()) {
    path = owner->Name() + L"." + path;
    if (dynamic_cast<TCustomForm*>(owner)) break;
  }
  return path;
}

IdxBarDockControl* dxBarFindDockControl(TdxBarManager* AManager, const String& APath) {
  if (APath.empty()) return nullptr;
  TComponent* found = nullptr;
  const size_t dot = APath.find(L'.');
  if (dot == String::npos) {
    found = FindNestedComponent(AManager->Owner(), APath);
  } else if (TComponent* root = FindGlobalComponent(APath.substr(0, dot))) {
    found = FindNestedComponent(root, APath.substr(dot + 1));
  }
  if (!found) return nullptr;
  // Only a free-standing dock of this manager can take its toolbars.
  for (int i = 0; i < AManager->DockControlCount(); ++i) {
    IdxBarDockControl* dock = AManager->DockControlAt(i);
    if (DockComponent(dock) == found && !AManager->IsSideDock(dock)) return dock;
  }
  return nullptr;
}

void dxBarWriteItemLinks(TdxBarItemLinks* ALinks, TCustomIniFile* AIniFile, const String& ASection,
                         TdxBarStoringKind AKind) {
  WriteLinks(ALinks, AIniFile, ASection, AKind, false);
}

void dxBarReadItemLinks(TdxBarItemLinks* ALinks, TCustomIniFile* AIniFile, const String& ASection,
                        TdxBarStoringKind AKind) {
  if (!AIniFile->ValueExists(ASection, L"ItemLinkCount")) return;
  TLinksData data;
  if (TLayoutReader(ALinks->BarManager(), AIniFile, String(), AKind).ReadLinks(ASection, false, data))
    ApplyLinks(ALinks, data);
}

void dxBarReloadLinkSettings(TdxBarItemLinks* ALinks, TCustomIniFile* ASavedState, const String& ASection) {
  const int count = ASavedState->ReadInteger(ASection, L"ItemLinkCount", 0);
  // The stored positions number the links the layout holds, as the writer
  // numbered them: a link lent by a merged toolbar (or of an unnamed item)
  // takes no position, and the own links after it keep their own marks.
  // Each change tells OnItemLinkChange, whose handler may free a link, these
  // links, or the manager with its designed layout.
  TWatchedObjects<TdxBarItemLink> stored;
  for (int i = 0; i < ALinks->Count() && static_cast<int>(stored.Count()) < count; ++i)
    if (IsStoredLink(ALinks->Items(i))) stored.Add(ALinks->Items(i));
  TObjectWatch links(ALinks);
  TObjectWatch state(ASavedState);
  for (size_t j = 0; links && state && j < stored.Count(); ++j)
    if (TdxBarItemLink* link = stored[j])
      link->SetMostRecentlyUsed(
          ASavedState->ReadBool(LinkSection(ASection, skIni, static_cast<int>(j)), L"MostRecentlyUsed", true));
}

void dxBarWriteLayout(TdxBarManager* AManager, TCustomIniFile* AStore, const String& ABase, TdxBarStoringKind AKind) {
  TObjectPtr<TRecordingIniFile> recorder;
  if (AKind == skReg)
    recorder.reset(Make<TRecordingIniFile>(AStore));
  else
    EraseEarlierIniLayout(AStore, ABase);
  TCustomIniFile* ini = recorder ? recorder.get() : AStore;
  const String main = MainSection(ABase, AKind);
  ini->WriteInteger(main, L"Version", LayoutVersion);
  if (AManager->CanShowRecentItems()) {
    ini->WriteBool(main, L"MenusShowRecentItemsFirst", AManager->MenusShowRecentItemsFirst());
    ini->WriteBool(main, L"ShowFullMenusAfterDelay", AManager->ShowFullMenusAfterDelay());
  }
  ini->WriteBool(main, L"LargeIcons", AManager->LargeIcons());
  ini->WriteInteger(main, L"MenuAnimations", AManager->MenuAnimations());
  ini->WriteBool(main, L"ShowHint", AManager->ShowHint());
  ini->WriteBool(main, L"ShowShortCutInHint", AManager->ShowShortCutInHint());
  const std::vector<TdxBar*> bars = StoredBars(AManager);
  ini->WriteInteger(main, L"BarCount", static_cast<int>(bars.size()));

  const String items = ABase + L"Items";
  ini->WriteInteger(items, L"ItemCount", AManager->ItemCount());
  for (int i = 0; i < AManager->ItemCount(); ++i)
    if (!AManager->Items(i)->Name().empty()) ini->WriteBool(items, AManager->Items(i)->Name(), true);

  // Sections are numbered by the rule the reader follows: 0 to BarCount - 1
  // over the stored toolbars, so a toolbar made by merging leaves no gap.
  for (int i = 0; i < static_cast<int>(bars.size()); ++i)
    WriteBar(AManager, bars[i], ini, BarSection(ABase, i), AKind);
  for (int i = 0; i < AManager->ItemCount(); ++i) AManager->Items(i)->SaveToIni(ini, ABase, AKind);
  if (recorder) EraseStaleRegistryLayout(AStore, ABase, *recorder);
  CallHandlers(AManager, AManager->WriteIniFileHandlers(), AStore, ABase, AKind);
}

void dxBarReadLayout(TdxBarManager* AManager, TCustomIniFile* AIni, const String& ABase, TdxBarStoringKind AKind) {
  TLayoutData data;
  TLayoutReader(AManager, AIni, ABase, AKind).Read(data);

  TObjectPtr<TStringList> newItems;
  if (data.HasItemList) {
    newItems.reset(Make<TStringList>());
    for (int i = 0; i < AManager->ItemCount(); ++i)
      if (!data.SavedItemNames.count(AManager->Items(i)->Name())) newItems->Add(AManager->Items(i)->Name());
  }
  // The handlers the reading tells (of toolbars added, shown and docked, of
  // links made and dropped, and the read handlers at the end) may free the
  // manager's form: the reading stops there.
  TObjectWatch manager(AManager);
  dxBarInManagerUpdate(AManager, [&] {
    if (data.MenusShowRecentItemsFirst) AManager->SetMenusShowRecentItemsFirst(*data.MenusShowRecentItemsFirst);
    if (data.ShowFullMenusAfterDelay) AManager->SetShowFullMenusAfterDelay(*data.ShowFullMenusAfterDelay);
    if (data.LargeIcons) AManager->SetLargeIcons(*data.LargeIcons);
    if (data.MenuAnimations) AManager->SetMenuAnimations(static_cast<TdxBarMenuAnimations>(*data.MenuAnimations));
    if (data.ShowHint) AManager->SetShowHint(*data.ShowHint);
    if (data.ShowShortCutInHint) AManager->SetShowShortCutInHint(*data.ShowShortCutInHint);
    {
      AManager->FNewItems = newItems.get();
      TFinally forgetNewItems{[&] {
        if (manager) AManager->FNewItems = nullptr;
      }};
      // A section the store lost leaves its toolbar as it is; toolbars are
      // added for the sections stored beyond the manager's. A toolbar a
      // handler freed on the way is passed over.
      TWatchedObjects<TdxBar> bars(StoredBars(AManager));
      const size_t had = bars.Count();
      for (const TBarData& bar : data.Bars) {
        TdxBar* target = nullptr;
        if (static_cast<size_t>(bar.Index) < had) {
          target = bars[bar.Index];
        } else {
          target = AManager->Bars()->Add();
          if (!manager) return;
          bars.Add(target);
          target = bars[bars.Count() - 1];
        }
        if (target) ApplyBar(target, bar, true);
        if (!manager) return;
      }
      for (int i = 0; i < AManager->ItemCount(); ++i) {
        AManager->Items(i)->LoadFromIni(AIni, ABase, AKind);
        if (!manager) return;
      }
    }
    CallHandlers(AManager, AManager->ReadIniFileHandlers(), AIni, ABase, AKind);
  });
}

// ---------------------------------------------------------------------------
// The designed layout kept in memory
// ---------------------------------------------------------------------------

void TdxBarManager::SaveDesignedState() {
  if (!FSavedState) return;
  FSavedState->Clear();
  FInternalState += bisStateSaving;
  // The write handlers may free this manager's form.
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FInternalState -= bisStateSaving;
  }};
  dxBarWriteLayout(this, FSavedState, dxBarIniBaseSection(this), skIni);
}

bool TdxBarManager::ResetToolBarToDesign(TdxBar* ABar) {
  const String section = ABar ? DesignedBarSection(this, ABar) : String();
  if (section.empty()) return false;
  // OnBarBeforeReset, the handlers told of the reset's steps and the items'
  // own resets may free the toolbar or the whole form: what follows runs
  // only while both live.
  TAliveScope alive{this, ABar};
  DoBarBeforeReset(ABar);
  if (!alive) return true;
  TObjectWatch self(this);
  ++FResettingToolbarCount;
  TFinally resetting{[&] {
    if (self) --FResettingToolbarCount;
  }};
  const String base = dxBarIniBaseSection(this);
  TBarData data;
  TLayoutReader(this, FSavedState, base, skIni, &FormItemByName).ReadBar(section, data);
  dxBarInManagerUpdate(this, [&] {
    ApplyBar(ABar, data, FUseFullReset);
    if (!alive) return;
    dxBarReloadLinkSettings(ABar->ItemLinks(), FSavedState, section);
    if (!alive) return;
    // Only this manager's items: one lent by a toolbar merged into this one
    // is in neither the form nor its designed snapshot, which may hold an
    // item of the same name whose links it would take.
    TWatchedObjects<TdxBarItem> items;
    for (int i = 0; i < ABar->ItemLinks()->Count(); ++i)
      if (TdxBarItem* item = ABar->ItemLinks()->Items(i)->Item(); item && item->BarManager() == this) items.Add(item);
    for (TdxBarItem* item : items) {
      if (item) item->ResetFromSavedState(FSavedState, base);
      if (!alive) return;
    }
  });
  if (alive) DoBarAfterReset(ABar);
  return true;
}

void TdxBarManager::ResetToolBar(TdxBar* ABar) {
  if (ABar) ABar->ResetWithConfirmation();
}

void TdxBarManager::ResetUsageData() {
  if (!FSavedState) return;
  // The links told of their new usage tell OnItemLinkChange, whose handler
  // may free an item, a toolbar, or this manager with its form.
  TObjectWatch self(this);
  dxBarInManagerUpdate(this, [&] {
    const String base = dxBarIniBaseSection(this);
    TWatchedObjects<TdxBarItem> items;
    for (int i = 0; i < ItemCount(); ++i) items.Add(Items(i));
    for (TdxBarItem* item : items) {
      if (item) item->ReloadLinkSettings(FSavedState, base);
      if (!self) return;
    }
    TWatchedObjects<TdxBar> bars;
    for (int i = 0; i < FBars->Count(); ++i) bars.Add(FBars->Items(i));
    for (size_t i = 0; i < bars.Count(); ++i) {
      TdxBar* bar = bars[i];
      if (!bar) continue;
      const String section = DesignedBarSection(this, bar);
      if (section.empty()) continue;
      dxBarReloadLinkSettings(bar->ItemLinks(), FSavedState, section);
      if (!self) return;
      if (bars[i]) bar->ItemLinks()->ApplyLoadedUsageState(false);
    }
  });
}

// ---------------------------------------------------------------------------
// The manager's operations
// ---------------------------------------------------------------------------

TcxEventHandlerCollection* TdxBarManager::ReadIniFileHandlers() const {
  if (!FReadIniFileHandlers) FReadIniFileHandlers.reset(Make<TcxEventHandlerCollection>());
  return FReadIniFileHandlers.get();
}

TcxEventHandlerCollection* TdxBarManager::WriteIniFileHandlers() const {
  if (!FWriteIniFileHandlers) FWriteIniFileHandlers.reset(Make<TcxEventHandlerCollection>());
  return FWriteIniFileHandlers.get();
}

String TdxBarManager::LayoutStoreKey(TdxBarStoringKind AKind, const String& APath) const {
  if (AKind == skReg) return L"reg:" + AnsiUpperCase(dxBarNormalizeRegistryPath(APath));
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(APath.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  return L"ini:" + AnsiUpperCase(length > 0 && length < std::size(full) ? String(full, length) : APath);
}

bool TdxBarManager::LayoutStoreUnread(TdxBarStoringKind AKind, const String& APath) const {
  return FUnreadLayoutStores.count(LayoutStoreKey(AKind, APath)) > 0;
}

void TdxBarManager::LayoutStoreWritten(TdxBarStoringKind AKind, const String& APath) {
  FUnreadLayoutStores.erase(LayoutStoreKey(AKind, APath));
}

template <class F>
void TdxBarManager::TrackLayoutRead(TdxBarStoringKind AKind, const String& APath, F&& ARead) {
  const String key = LayoutStoreKey(AKind, APath);
  // The reading's handlers may free this manager's form.
  TObjectWatch self(this);
  try {
    ARead();
  } catch (...) {
    if (self) FUnreadLayoutStores.insert(key);
    throw;
  }
  if (self) FUnreadLayoutStores.erase(key);
}

namespace {

[[noreturn]] void RaiseCannotCreate(const String& AFileName, DWORD AError) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 AError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const String reason = text ? Trim(String(text)) : L"System error " + IntToStr(static_cast<int>(AError));
  if (text) LocalFree(text);
  throw EFCreateError(L"Cannot create file \"" + AFileName + L"\". " + reason);
}

// The layout file is written whole beside the file it replaces and takes its
// place only when all of it is on the disk: a save cut short (a crash, a full
// disk) leaves the user's last layout as it was, never a file cut short.
void ReplaceLayoutFile(const String& AFileName, TMemIniFile* AIni) {
  // The text first: a name or value that cannot stand in an INI file is
  // refused here, before any file is touched.
  TObjectPtr<TMemoryStream> text(Make<TMemoryStream>());
  AIni->SaveToStream(text.get());
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(AFileName.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  const String target = length > 0 && length < std::size(full) ? String(full, length) : AFileName;
  wchar_t temporary[MAX_PATH * 4 + 16];
  // The temporary file is made in the target's folder, so that it can take
  // the target's place by a rename on the same volume.
  if (!GetTempFileNameW(ExtractFileDir(target).c_str(), L"lay", 0, temporary))
    RaiseCannotCreate(AFileName, GetLastError());
  const String temporaryName = temporary;
  bool replaced = false;
  TFinally removeTemporary{[&] {
    if (!replaced) DeleteFileW(temporaryName.c_str());
  }};
  {
    TObjectPtr<TStream> file(SaveTargets().FileStream ? SaveTargets().FileStream(temporaryName)
                                                       : Make<TFileStream>(temporaryName, fmCreate));
    if (text->Size() > 0) file->WriteBuffer(text->Memory(), static_cast<int>(text->Size()));
    if (auto* handle = dynamic_cast<THandleStream*>(file.get())) FlushFileBuffers(handle->Handle());
  }
  if (!MoveFileExW(temporaryName.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    RaiseCannotCreate(AFileName, GetLastError());
  replaced = true;
}

// The store's text or keys, opened for reading; a store that cannot be read
// (a file another program holds locked, text beyond any layout) refuses the
// layout whole.
template <class F>
auto OpenLayoutStore(F&& AOpen) {
  try {
    return AOpen();
  } catch (const EdxBarLayoutError&) {
    throw;
  } catch (const Exception& e) {
    throw EdxBarLayoutError(L"The toolbar layout cannot be loaded: " + e.Message);
  }
}

}  // namespace

// With a stream pending (SaveToStream), the text goes there instead of a file.
void TdxBarManager::SaveToIniFile(const String& AFileName) {
  if (AFileName.empty() && !FIniFileStream) return;
  // The write handlers, called last, may free this manager's form: the
  // layout, whole by then, still goes where the caller asked, and the
  // target is taken before (the name may be the manager's own field).
  const String fileName = AFileName;
  TStream* stream = FIniFileStream;
  TObjectWatch self(this);
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(stream ? String() : fileName));
  dxBarWriteLayout(this, ini.get(), dxBarIniBaseSection(this), skIni);
  ini->SetEncoding(teUTF8);
  if (stream) {
    ini->SaveToStream(stream);
    return;
  }
  ReplaceLayoutFile(fileName, ini.get());
  if (self) LayoutStoreWritten(skIni, fileName);
}

void TdxBarManager::LoadFromIniFile(const String& AFileName) {
  if (AFileName.empty() && !FIniFileStream) return;
  const String fileName = AFileName;
  auto read = [&] {
    TObjectPtr<TMemIniFile> ini(OpenLayoutStore([&] {
      TObjectPtr<TMemIniFile> text(Make<TMemIniFile>(FIniFileStream ? String() : fileName));
      // The text's encoding is found from its bytes: UTF-8 as written, or the
      // ANSI text of an older writer.
      if (FIniFileStream) text->LoadFromStream(FIniFileStream);
      return text;
    }));
    dxBarReadLayout(this, ini.get(), dxBarIniBaseSection(this), skIni);
  };
  if (FIniFileStream)
    read();
  else
    TrackLayoutRead(skIni, fileName, read);
}

// The reading and writing call handlers that may free this manager's form:
// the pending stream is cleared only on a manager that is still there.
void TdxBarManager::SaveToStream(TStream* AStream) {
  FIniFileStream = AStream;
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FIniFileStream = nullptr;
  }};
  SaveToIniFile(String());
}

void TdxBarManager::LoadFromStream(TStream* AStream) {
  FIniFileStream = AStream;
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FIniFileStream = nullptr;
  }};
  LoadFromIniFile(String());
}

void TdxBarManager::SaveToRegistry(const String& ARegistryPath) {
  const String path = dxBarNormalizeRegistryPath(ARegistryPath);
  if (path.empty()) return;
  TObjectPtr<TCustomIniFile> ini(SaveTargets().Registry ? SaveTargets().Registry(path)
                                                        : Make<TRegistryIniFile>(path));
  // The write handlers may free this manager's form.
  TObjectWatch self(this);
  dxBarWriteLayout(this, ini.get(), path, skReg);
  if (self) LayoutStoreWritten(skReg, path);
}

void TdxBarManager::LoadFromRegistry(const String& ARegistryPath) {
  const String path = dxBarNormalizeRegistryPath(ARegistryPath);
  if (path.empty()) return;
  TrackLayoutRead(skReg, path, [&] {
    TObjectPtr<TRegistryIniFile> ini(OpenLayoutStore([&] { return TObjectPtr<TRegistryIniFile>(Make<TRegistryIniFile>(path, KEY_READ)); }));
    dxBarReadLayout(this, ini.get(), path, skReg);
  });
}

void TdxBarManager::SaveUserLayout() {
  TObjectWatch self(this);
  if (FStoreInRegistry && !LayoutStoreUnread(skReg, FRegistryPath)) SaveToRegistry(FRegistryPath);
  if (self && FStoreInIniFile && !FIniFileName.empty() && !LayoutStoreUnread(skIni, FIniFileName))
    SaveToIniFile(FIniFileName);
}
