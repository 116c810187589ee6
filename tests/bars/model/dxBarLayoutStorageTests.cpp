// The user's toolbar layout through INI files, streams and the registry:
// round trips, what a save may erase, and loads that are all or nothing.
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/ScratchStores.h"

#include "bars/model/dxBarLayoutStorage.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxClasses.h"

#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Graphics.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class dxBarLayoutStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetName(L"Form5");
    manager = Make<TdxBarManager>(form.get());
    manager->SetName(L"BarManager");
    for (const Char* name : {L"btnOpen", L"btnSave", L"btnCut"}) {
      TdxBarItem* item = manager->AddButton();
      item->SetName(name);
    }
    manager->GetItemByName(L"btnOpen")->SetCaption(L"打开(&O)");
    TdxBar* file = manager->AddToolBar();
    file->SetCaption(L"文件");
    file->ItemLinks()->Add(Item(L"btnOpen"));
    file->ItemLinks()->Add(Item(L"btnSave"))->SetBeginGroup(true);
    file->SetDockingStyle(dsTop);
    file->SetVisible(true);
    TdxBar* edit = manager->AddToolBar();
    edit->SetCaption(L"编辑");
    edit->ItemLinks()->Add(Item(L"btnCut"));
    edit->SetDockingStyle(dsNone);
    edit->SetFloatLeft(120);
    edit->SetFloatTop(80);
    edit->SetVisible(false);
    fileName = ScratchFileName();
    regPath = ScratchRegistryPath();
  }
  void TearDown() override {
    DeleteFileW(fileName.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, regPath.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, regPath.c_str());
  }
  TdxBarItem* Item(const String& AName) { return manager->GetItemByName(AName); }
  TdxBar* Bar(int AIndex) { return manager->Bars()->Items(AIndex); }
  std::vector<String> Links(int ABar) {
    TdxBarItemLinks* links = Bar(ABar)->ItemLinks();
    return LinkNames(links->Count(), [links](int i) { return links->Items(i); });
  }
  // Everything the layout holds, as one text to compare.
  String State() {
    String s;
    for (int i = 0; i < manager->Bars()->Count(); ++i) {
      TdxBar* bar = Bar(i);
      s += Format(L"%s ds=%d row=%d fl=%d ft=%d vis=%d:",
                  {bar->Caption(), int(bar->DockingStyle()), bar->Row(), bar->FloatLeft(), bar->FloatTop(),
                   int(bar->Visible())});
      for (int j = 0; j < bar->ItemLinks()->Count(); ++j) {
        TdxBarItemLink* link = bar->ItemLinks()->Items(j);
        s += L" " + (link->Item() ? link->Item()->Name() : String(L"?")) + (link->StoredBeginGroup() ? L"|" : L"") +
             (link->UserDefine().Contains(udCaption) ? L"[" + link->UserCaption() + L"]" : String()) +
             (link->Visible() ? String() : String(L"(hidden)"));
      }
      // The most-recently-used order with the use counts.
      s += L" recent:";
      for (TdxBarItemLink* link : bar->ItemLinks()->RecentItems())
        if (link->Item()) s += L" " + link->Item()->Name() + L"*" + IntToStr(link->UseCount());
      s += L";";
    }
    return s;
  }
  void Scramble() {
    Bar(0)->ItemLinks()->Clear();
    Bar(0)->SetCaption(L"changed");
    Bar(1)->SetDockingStyle(dsLeft);
    Bar(1)->SetVisible(true);
  }

  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  String fileName;
  String regPath;
};

TEST_F(dxBarLayoutStorageTest, RoundTripsThroughEveryStore) {
  TdxBarItemLink* renamed = Bar(1)->ItemLinks()->Items(0);
  renamed->SetUserCaption(L"剪切");
  renamed->SetUserDefine({udCaption});
  // A recent order unlike the link order, with use counts of their own.
  Bar(1)->ItemLinks()->Add(Item(L"btnOpen"));
  Bar(1)->ItemLinks()->Add(Item(L"btnSave"))->SetVisible(false);
  Bar(1)->ItemLinks()->Items(1)->BringToTopInRecentList(true);
  Bar(1)->ItemLinks()->Items(1)->BringToTopInRecentList(true);
  Bar(1)->ItemLinks()->Items(0)->SendToBottomInRecentList();
  manager->SetMenusShowRecentItemsFirst(false);
  manager->SetShowHint(false);
  const String saved = State();
  ASSERT_NE(saved.find(L"recent: btnOpen*22 btnSave*20 btnCut*20;"), String::npos) << saved;
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  const struct {
    const char* store;
    std::function<void()> save, load;
  } stores[] = {
      {"ini file", [&] { manager->SaveToIniFile(fileName); }, [&] { manager->LoadFromIniFile(fileName); }},
      {"stream", [&] { manager->SaveToStream(stream.get()); },
       [&] {
         stream->SetPosition(0);
         manager->LoadFromStream(stream.get());
       }},
      {"registry", [&] { manager->SaveToRegistry(regPath); }, [&] { manager->LoadFromRegistry(regPath); }},
  };
  for (const auto& s : stores) {
    s.save();
    Scramble();
    Bar(1)->ItemLinks()->Items(0)->BringToTopInRecentList(true);
    manager->SetMenusShowRecentItemsFirst(true);
    manager->SetShowHint(true);
    ASSERT_NE(State(), saved) << s.store;
    s.load();
    EXPECT_EQ(State(), saved) << s.store;
    EXPECT_FALSE(manager->MenusShowRecentItemsFirst()) << s.store;
    EXPECT_FALSE(manager->ShowHint()) << s.store;
  }
  // The text is UTF-8 on disk, so the captions survive any code page.
  TObjectPtr<TFileStream> file(Make<TFileStream>(fileName, fmOpenRead));
  std::string bytes(static_cast<size_t>(file->Size()), '\0');
  file->Read(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_NE(bytes.find("[Form5.BarManager.Bar0]"), std::string::npos);
  EXPECT_NE(bytes.find("Caption=\xE6\x96\x87\xE4\xBB\xB6"), std::string::npos);  // 文件
  EXPECT_NE(bytes.find("Version=50"), std::string::npos);
}

TEST_F(dxBarLayoutStorageTest, RegistrySaveKeepsTheCallersOtherDataUnderTheKey) {
  {
    TObjectPtr<TRegistryIniFile> reg(Make<TRegistryIniFile>(regPath));
    reg->WriteString(L"Settings", L"Theme", L"dark");
    reg->WriteString(String(), L"UserName", L"lan");
    reg->WriteInteger(L"Bar7", L"Stale", 1);  // an earlier save with more toolbars
  }
  manager->SaveToRegistry(regPath);
  manager->SaveToRegistry(regPath);
  TObjectPtr<TRegistryIniFile> reg(Make<TRegistryIniFile>(regPath));
  EXPECT_EQ(reg->ReadString(L"Settings", L"Theme", L""), L"dark");
  EXPECT_EQ(reg->ReadString(String(), L"UserName", L""), L"lan");
  EXPECT_FALSE(reg->SectionExists(L"Bar7"));
  EXPECT_EQ(reg->ReadInteger(String(), L"BarCount", -1), 2);
  EXPECT_EQ(reg->ReadString(L"Bar0\\ItemLink1", L"ItemName", L""), L"btnSave");
}

TEST_F(dxBarLayoutStorageTest, RegistryPathIsNormalisedAndEmptyPathDoesNothing) {
  EXPECT_EQ(dxBarNormalizeRegistryPath(L"Software\\X"), L"\\Software\\X\\");
  EXPECT_EQ(dxBarNormalizeRegistryPath(L"\\Software\\X\\"), L"\\Software\\X\\");
  EXPECT_EQ(dxBarNormalizeRegistryPath(L""), L"");
  manager->SaveToRegistry(L"");
  manager->LoadFromRegistry(L"");
  manager->SaveToIniFile(L"");
  manager->LoadFromIniFile(L"");
  SUCCEED();
}

TEST_F(dxBarLayoutStorageTest, IniSaveErasesOnlyThisManagersSections) {
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->WriteString(L"Form5.BarManager2.Main", L"BarCount", L"0");
    ini->WriteString(L"Form5.BarManager.Bar9", L"Caption", L"stale");
    ini->WriteString(L"Program", L"Last", L"x");
    ini->UpdateFile();
  }
  manager->SaveToIniFile(fileName);
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
  EXPECT_TRUE(ini->SectionExists(L"Form5.BarManager2.Main"));
  EXPECT_TRUE(ini->SectionExists(L"Program"));
  EXPECT_FALSE(ini->SectionExists(L"Form5.BarManager.Bar9"));
  EXPECT_TRUE(ini->SectionExists(L"Form5.BarManager.Bar1.ItemLink0"));
}

// Each case spoils a saved layout in one way. A value that does not read
// takes its default and the rest of the layout is read; a count that does
// not read gives way to the sections stored; a toolbar whose links cannot be
// counted keeps its own and stays visible. Each layout was read, so closing
// the form would save over its damage.
TEST_F(dxBarLayoutStorageTest, DamagedValuesTakeTheirDefaultsAndTheRestIsRead) {
  const struct {
    const char* name;
    std::function<void(TMemIniFile*)> spoil;
    const Char* expected;
  } cases[] = {
      // The damaged value keeps the toolbar's own; the others read.
      {"number garbled", [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar1", L"FloatLeft", L"left"); },
       L"编辑 ds=0 row=0 fl=120 ft=80 vis=0"},
      {"ordinal out of range", [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar1", L"DockingStyle", L"9"); },
       L"编辑 ds=1 row=0 fl=120 ft=80 vis=0"},
      {"position beyond any screen",
       [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar1", L"FloatTop", L"40000000"); },
       L"编辑 ds=0 row=0 fl=120 ft=80 vis=0"},
      {"set garbled", [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar0.ItemLink0", L"UserDefine", L"zz"); },
       L"btnOpen btnSave|"},
      {"visibility garbled", [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar0", L"Visible", L"yes"); },
       L"文件 ds=2 row=0 fl=0 ft=0 vis=0"},
      {"recent position out of range",
       [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar0.ItemLink0", L"RecentIndex", L"-7"); },
       L"btnOpen btnSave|"},
      {"link section missing", [](TMemIniFile* i) { i->EraseSection(L"Form5.BarManager.Bar0.ItemLink1"); },
       L"文件 ds=2 row=0 fl=0 ft=0 vis=1: btnOpen recent"},
      {"link without its item name",
       [](TMemIniFile* i) { i->DeleteKey(L"Form5.BarManager.Bar0.ItemLink0", L"ItemName"); },
       L"文件 ds=2 row=0 fl=0 ft=0 vis=1: ? btnSave| recent"},
      {"toolbar count beyond the sections", [](TMemIniFile* i) { i->WriteInteger(L"Form5.BarManager.Main", L"BarCount", 5); },
       L"编辑 ds=0 row=0 fl=120 ft=80 vis=0: btnCut"},
      {"toolbar section missing", [](TMemIniFile* i) { i->EraseSection(L"Form5.BarManager.Bar0"); },
       L"changed ds=2 row=0 fl=0 ft=0 vis=1: recent:;编辑 ds=0 row=0 fl=120 ft=80 vis=0: btnCut"},
      // The toolbar's links cannot be told: it keeps its own and stays usable.
      {"toolbar link count missing", [](TMemIniFile* i) { i->DeleteKey(L"Form5.BarManager.Bar1", L"ItemLinkCount"); },
       L"编辑 ds=1 row=0 fl=120 ft=80 vis=1: btnCut"},
      {"toolbar link count cut off after its name",
       [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar1", L"ItemLinkCount", L""); },
       L"编辑 ds=1 row=0 fl=120 ft=80 vis=1: btnCut"},
      // Only the count is damaged: the toolbar keeps its links, the rest reads.
      {"toolbar link count garbled",
       [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar1", L"ItemLinkCount", L"one"); },
       L"编辑 ds=0 row=0 fl=120 ft=80 vis=0: btnCut"},
      // Counts beyond any layout, or missing: the sections stored are read.
      {"link count beyond any layout",
       [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Bar1", L"ItemLinkCount", L"2000000000"); },
       L"编辑 ds=0 row=0 fl=120 ft=80 vis=0: btnCut"},
      {"toolbar count beyond any layout",
       [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Main", L"BarCount", L"2000000000"); },
       L"文件 ds=2 row=0 fl=0 ft=0 vis=1: btnOpen btnSave|"},
      {"toolbar count garbled", [](TMemIniFile* i) { i->WriteString(L"Form5.BarManager.Main", L"BarCount", L"two"); },
       L"文件 ds=2 row=0 fl=0 ft=0 vis=1: btnOpen btnSave|"},
      {"options missing", [](TMemIniFile* i) { i->EraseSection(L"Form5.BarManager.Main"); },
       L"编辑 ds=0 row=0 fl=120 ft=80 vis=0: btnCut"},
  };
  for (const auto& c : cases) {
    manager->SaveToIniFile(fileName);
    {
      TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
      c.spoil(ini.get());
      ini->UpdateFile();
    }
    Scramble();
    EXPECT_EQ(RaisedMessage([&] { manager->LoadFromIniFile(fileName); }), L"<no error>") << c.name;
    EXPECT_NE(State().find(c.expected), String::npos) << c.name << ": " << State();
    EXPECT_FALSE(manager->LayoutStoreUnread(skIni, fileName)) << c.name;
    EXPECT_EQ(manager->Bars()->Count(), 2) << c.name;
    TearDown();  // a fresh form and file for the next case
    SetUp();
  }
}

// A layout whose store could not be read at all (another program held the
// file) stays in its store: closing the form does not save the designed
// layout over it. One that read with a damaged value is saved as usual.
TEST_F(dxBarLayoutStorageTest, ClosingTheFormKeepsALayoutThatCouldNotBeRead) {
  manager->SetStoreInIniFile(true);
  manager->SetIniFileName(fileName);
  manager->SetStoreInRegistry(true);
  manager->SetRegistryPath(regPath);
  Bar(1)->SetCaption(L"用户");
  manager->SaveToIniFile(fileName);
  manager->SaveToRegistry(regPath);
  {
    TObjectPtr<TRegistryIniFile> reg(Make<TRegistryIniFile>(regPath));
    reg->WriteString(L"Bar1", L"FloatLeft", L"far");
  }
  Bar(1)->SetCaption(L"编辑");
  TFileLock lock(fileName);
  ASSERT_TRUE(lock.Held());
  EXPECT_NE(RaisedMessage([&] { manager->LoadFromIniFile(fileName); }).find(L"The toolbar layout cannot be loaded"),
            String::npos);
  EXPECT_EQ(Bar(1)->Caption(), L"编辑") << "nothing of the locked file was read";
  lock.Release();
  manager->LoadFromRegistry(regPath);
  EXPECT_EQ(Bar(1)->Caption(), L"用户") << "the registry layout read";
  EXPECT_TRUE(manager->LayoutStoreUnread(skIni, fileName));
  EXPECT_FALSE(manager->LayoutStoreUnread(skReg, regPath));
  Bar(1)->SetCaption(L"编辑2");
  form->HandleNeeded();
  form.reset();
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
  EXPECT_EQ(ini->ReadString(L"Form5.BarManager.Bar1", L"Caption", L""), L"用户") << "the user's file is kept";
  TObjectPtr<TRegistryIniFile> reg(Make<TRegistryIniFile>(regPath));
  EXPECT_EQ(reg->ReadString(L"Bar1", L"Caption", L""), L"编辑2");
  EXPECT_EQ(reg->ReadInteger(L"Bar1", L"FloatLeft", -1), 120);
}

// A layout damaged in one toolbar's section was read all the same: the
// user's later changes are saved when the form closes, and that save writes
// the damaged section whole again. (Kept unsaved, the same partial read
// would repeat at every start and nothing the user changed would last.)
TEST_F(dxBarLayoutStorageTest, ClosingTheFormSavesOverALayoutDamagedInOneSection) {
  manager->SetStoreInIniFile(true);
  manager->SetIniFileName(fileName);
  manager->SaveToIniFile(fileName);
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->DeleteKey(L"Form5.BarManager.Bar1", L"ItemLinkCount");
    ini->UpdateFile();
  }
  manager->LoadFromIniFile(fileName);
  Bar(0)->SetCaption(L"我的文件");
  form->HandleNeeded();
  form.reset();
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
  EXPECT_EQ(ini->ReadString(L"Form5.BarManager.Bar0", L"Caption", L""), L"我的文件");
  EXPECT_EQ(ini->ReadInteger(L"Form5.BarManager.Bar1", L"ItemLinkCount", -1), 1);
}

TEST_F(dxBarLayoutStorageTest, FileWithoutThisManagersLayoutChangesNothing) {
  const String before = State();
  manager->LoadFromIniFile(fileName);  // the empty temporary file
  EXPECT_EQ(State(), before);
}

TEST_F(dxBarLayoutStorageTest, UserDefineReadsHexPairsAndOldSingleDigits) {
  for (const Char* stored : {L"05", L"5"}) {
    manager->SaveToIniFile(fileName);
    {
      TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
      ini->WriteString(L"Form5.BarManager.Bar0.ItemLink0", L"UserDefine", stored);
      ini->WriteString(L"Form5.BarManager.Bar0.ItemLink0", L"UserPaintStyle", L"1");
      ini->UpdateFile();
    }
    manager->LoadFromIniFile(fileName);
    TdxBarItemLink* link = Bar(0)->ItemLinks()->Items(0);
    EXPECT_TRUE(link->UserDefine() == (TdxBarUserDefines{udCaption, udPaintStyle})) << stored;
    EXPECT_EQ(link->UserPaintStyle(), psCaption) << stored;
  }
}

// INI text drops the blanks around a value and ends it at a line break: such
// texts still come back as they were, the toolbar is still found by its
// caption for a reset, and a plain text is written as it is.
TEST_F(dxBarLayoutStorageTest, CaptionsWithBlanksLineBreaksOrQuotesComeBackAsTheyWere) {
  manager->SaveDesignedState();
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  for (const Char* text : {L"文件 ", L"\t lead", L"Two\r\nlines", L"\"quoted\"", L"\" \\n \\ \"", L"a\\nb"}) {
    // Each load makes the toolbar's links anew.
    TdxBarItemLink* link = Bar(0)->ItemLinks()->Items(0);
    link->SetUserDefine({udCaption});
    link->SetUserCaption(text);
    Bar(0)->SetCaption(text);
    manager->SaveDesignedState();
    stream->Clear();
    manager->SaveToStream(stream.get());
    Bar(0)->SetCaption(L"changed");
    link->SetUserCaption(L"changed");
    stream->SetPosition(0);
    manager->LoadFromStream(stream.get());
    EXPECT_EQ(Bar(0)->Caption(), text);
    EXPECT_EQ(Bar(0)->ItemLinks()->Items(0)->UserCaption(), text);
    EXPECT_TRUE(manager->ResetToolBarToDesign(Bar(0))) << Bar(0)->Caption();
  }
  Bar(0)->ItemLinks()->Items(0)->SetUserCaption(L"a \"b\" \\n");
  stream->Clear();
  manager->SaveToStream(stream.get());
  const std::string text(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
  EXPECT_NE(text.find("UserCaption=a \"b\" \\n\r\n"), std::string::npos) << text;
}

TEST_F(dxBarLayoutStorageTest, LinksOfItemsAddedAfterTheSaveStayWhereTheDesignPutThem) {
  manager->SaveToIniFile(fileName);
  // The program gained two commands: one designed first on the toolbar, one after btnOpen.
  TdxBarItem* print = manager->AddButton();
  print->SetName(L"btnPrint");
  TdxBarItem* help = manager->AddButton();
  help->SetName(L"btnHelp");
  Bar(0)->ItemLinks()->Insert(0)->SetItem(help);
  Bar(0)->ItemLinks()->Insert(2)->SetItem(print);
  ASSERT_EQ(Links(0), (std::vector<String>{L"btnHelp", L"btnOpen", L"btnPrint", L"btnSave"}));
  {
    // The user had swapped the two stored links.
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->WriteString(L"Form5.BarManager.Bar0.ItemLink0", L"ItemName", L"btnSave");
    ini->WriteString(L"Form5.BarManager.Bar0.ItemLink1", L"ItemName", L"btnOpen");
    ini->UpdateFile();
  }
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Links(0), (std::vector<String>{L"btnHelp", L"btnSave", L"btnOpen", L"btnPrint"}));
}

TEST_F(dxBarLayoutStorageTest, StoredLinkOfAVanishedItemIsDropped) {
  manager->SaveToIniFile(fileName);
  TObject::Free(Item(L"btnSave"));
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Links(0), (std::vector<String>{L"btnOpen"}));
}

TEST_F(dxBarLayoutStorageTest, RecentItemOptionsAreStoredOnlyWhenMenusCanShowThem) {
  for (TdxBarManagerStyle style : {bmsEnhanced, bmsStandard}) {
    manager->SetStyle(style);
    manager->SaveToIniFile(fileName);
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    EXPECT_EQ(ini->ValueExists(L"Form5.BarManager.Main", L"MenusShowRecentItemsFirst"), style != bmsStandard);
  }
}

}  // namespace

namespace {

TEST_F(dxBarLayoutStorageTest, ToolbarMadeByMergingLeavesNoGapInTheNumbering) {
  TdxBar* merged = manager->Bars()->Insert(1);
  merged->SetCaption(L"merged");
  merged->SetCreatedByMerging(true);
  const String saved = State();
  manager->SaveToIniFile(fileName);
  Bar(2)->SetFloatLeft(999);
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(State(), saved);
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
  EXPECT_EQ(ini->ReadInteger(L"Form5.BarManager.Main", L"BarCount", -1), 2);
  EXPECT_EQ(ini->ReadString(L"Form5.BarManager.Bar1", L"Caption", L""), L"编辑");
}

}  // namespace

namespace {

TEST_F(dxBarLayoutStorageTest, ToolbarResetAndUsageDataComeBackFromTheDesign) {
  manager->SaveDesignedState();
  const String designed = State();
  Bar(0)->ItemLinks()->Clear();
  Bar(0)->ItemLinks()->Add(Item(L"btnCut"));
  EXPECT_TRUE(manager->ResetToolBarToDesign(Bar(0)));
  EXPECT_EQ(State(), designed);
  Bar(0)->SetCaption(L"renamed");
  EXPECT_FALSE(manager->ResetToolBarToDesign(Bar(0)));
  Bar(0)->SetCaption(L"文件");
  Bar(0)->ItemLinks()->Items(1)->SetMostRecentlyUsed(false);
  manager->ResetUsageData();
  EXPECT_TRUE(Bar(0)->ItemLinks()->Items(1)->MostRecentlyUsed());
}

TEST_F(dxBarLayoutStorageTest, ClosingTheFormSavesTheLayoutWhenAsked) {
  manager->SetStoreInIniFile(true);
  manager->SetIniFileName(fileName);
  form->HandleNeeded();
  form.reset();
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
  EXPECT_EQ(ini->ReadString(L"Form5.BarManager.Bar1", L"Caption", L""), L"编辑");
}

}  // namespace

namespace {

TEST_F(dxBarLayoutStorageTest, UserGlyphTravelsThroughTheRegistryOnly) {
  TdxBarItemLink* link = Bar(0)->ItemLinks()->Items(0);
  link->UserGlyph()->SetWidth(4);
  link->UserGlyph()->SetHeight(3);
  SetPixelV(link->UserGlyph()->Canvas()->Handle(), 1, 1, RGB(255, 0, 0));
  link->SetUserDefine({udGlyph});
  manager->SaveToRegistry(regPath);
  manager->SaveToIniFile(fileName);
  Bar(0)->ItemLinks()->Clear();
  manager->LoadFromRegistry(regPath);
  TBitmap* glyph = Bar(0)->ItemLinks()->Items(0)->UserGlyph();
  EXPECT_EQ(glyph->Width(), 4);
  EXPECT_EQ(GetPixel(glyph->Canvas()->Handle(), 1, 1), RGB(255, 0, 0));
  TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
  EXPECT_FALSE(ini->ValueExists(L"Form5.BarManager.Bar0.ItemLink0", L"UserGlyph"));
}

}  // namespace

namespace {

// A file cut short anywhere inside a toolbar's part (a full disk, a crash
// while writing) leaves usable toolbars: what read is what the file still
// holds, and a toolbar whose links were cut off keeps its own, visible.
TEST_F(dxBarLayoutStorageTest, LayoutFileCutInsideAToolbarLeavesUsableToolbars) {
  manager->SaveToIniFile(fileName);
  std::string bytes;
  {
    TObjectPtr<TFileStream> file(Make<TFileStream>(fileName, fmOpenRead));
    bytes.resize(static_cast<size_t>(file->Size()));
    file->Read(bytes.data(), static_cast<int>(bytes.size()));
  }
  const size_t from = bytes.find("[Form5.BarManager.Bar0]");
  ASSERT_NE(from, std::string::npos);
  int cutInLinks = 0, loaded = 0;
  for (size_t cut = from + 10; cut < bytes.size(); cut += 7) {
    {
      TObjectPtr<TFileStream> file(Make<TFileStream>(fileName, fmCreate));
      file->Write(bytes.data(), static_cast<int>(cut));
    }
    Scramble();
    EXPECT_EQ(RaisedMessage([&] { manager->LoadFromIniFile(fileName); }), L"<no error>") << cut;
    // What read was read: closing the form would save the layout whole again.
    EXPECT_FALSE(manager->LayoutStoreUnread(skIni, fileName)) << cut;
    // Cut inside the first toolbar's keys, before its link count (the last
    // of them): that toolbar keeps what it had, visible.
    const std::string head = bytes.substr(0, cut);
    if (head.find("Caption=", from) != std::string::npos && head.find("ItemLinkCount=", from) == std::string::npos) {
      ++cutInLinks;
      EXPECT_EQ(Bar(0)->Caption(), L"changed") << cut;
    } else {
      ++loaded;
    }
    EXPECT_TRUE(Bar(0)->Visible()) << cut;
    EXPECT_EQ(manager->Bars()->Count(), 2) << cut;
    // Only links of the saved items, in their saved order (a link whose
    // item name was cut stays without item and is not shown).
    std::vector<String> shown[2];
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < Bar(b)->ItemLinks()->AvailableItemCount(); ++i)
        shown[b].push_back(Bar(b)->ItemLinks()->AvailableItems(i)->Item()->Name());
    EXPECT_TRUE(shown[0].empty() || shown[0] == std::vector<String>{L"btnOpen"} ||
                shown[0] == (std::vector<String>{L"btnOpen", L"btnSave"})) << cut;
    EXPECT_TRUE(shown[1].empty() || shown[1] == std::vector<String>{L"btnCut"}) << cut;
  }
  EXPECT_GT(cutInLinks, 0);
  EXPECT_GT(loaded, 0);
}

// A free-standing dock of the form, the kind a layout names by path. Its
// docking style can be made to fail once, as a dock refusing a toolbar does.
class TTestDockControl : public TComponent, public IdxBarDockControl {
  DECLARE_CLASS(TTestDockControl, TComponent)
  explicit TTestDockControl(TComponent* AOwner) : TComponent(AOwner) {}
  TObject* DockControlObject() override { return this; }
  TdxBarDockingStyle DockingStyle() override {
    if (FailNext) {
      FailNext = false;
      throw EdxException(L"refused");
    }
    return dsTop;
  }
  int DockSize() override { return 0; }
  void SetDockSize(int) override {}
  bool CanDockBar(TdxBar*) override { return true; }
  void UpdateDock() override {}
  bool CanReceiveFocus() override { return true; }
  bool DockingZoneContains(const TPoint&) override { return false; }
  bool DetachOnMissingReference() override { return true; }
  bool FailNext = false;
};

TEST_F(dxBarLayoutStorageTest, FreeStandingDocksAreStoredByPathAndFoundAgain) {
  auto* dock1 = Make<TTestDockControl>(form.get());
  dock1->SetName(L"Dock1");
  auto* panel = Make<TComponent>(form.get());
  panel->SetName(L"Panel1");
  auto* dock2 = Make<TTestDockControl>(panel);
  dock2->SetName(L"Dock2");
  auto* unnamed = Make<TTestDockControl>(form.get());
  for (IdxBarDockControl* d : std::initializer_list<IdxBarDockControl*>{dock1, dock2, unnamed})
    manager->RegisterDockControl(d);
  EXPECT_EQ(dxBarDockControlPath(manager, dock1), L"Dock1");
  EXPECT_EQ(dxBarDockControlPath(manager, dock2), L"Form5.Panel1.Dock2");
  EXPECT_EQ(dxBarDockControlPath(manager, unnamed), L"");
  EXPECT_EQ(dxBarFindDockControl(manager, L"Form5.Panel1.Dock2"), dock2);
  EXPECT_EQ(dxBarFindDockControl(manager, L"Panel1"), nullptr);  // no dock
  EXPECT_EQ(dxBarFindDockControl(manager, L"Form9.Dock1"), nullptr);

  Bar(0)->SetDockControl(dock1);
  Bar(0)->SetDockedDockControl(dock2);
  Bar(1)->SetDockControl(unnamed);
  manager->SaveToIniFile(fileName);
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    EXPECT_EQ(ini->ReadString(L"Form5.BarManager.Bar0", L"DockControl", L""), L"Dock1");
    EXPECT_EQ(ini->ReadString(L"Form5.BarManager.Bar0", L"DockedDockControl", L""), L"Form5.Panel1.Dock2");
    EXPECT_FALSE(ini->ValueExists(L"Form5.BarManager.Bar1", L"DockControl"));
  }
  Bar(0)->SetDockControl(nullptr);
  Bar(0)->SetDockedDockControl(nullptr);
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Bar(0)->DockControl(), dock1);
  EXPECT_EQ(Bar(0)->DockedDockControl(), dock2);
  EXPECT_TRUE(Bar(0)->Visible());
  // A dock the layout does not name lets its toolbar go.
  EXPECT_EQ(Bar(1)->DockControl(), nullptr);
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->WriteString(L"Form5.BarManager.Bar0", L"DockControl", L"GoneDock");
    ini->UpdateFile();
  }
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Bar(0)->DockControl(), nullptr);

  // A dock freed without a word to the manager (and owned by a component
  // the manager does not hear of) leaves its list, and the toolbars forget it.
  Bar(0)->SetDockControl(dock2);
  const int docks = manager->DockControlCount();
  TObject::Free(dock2);
  EXPECT_EQ(manager->DockControlCount(), docks - 1);
  EXPECT_EQ(Bar(0)->DockControl(), nullptr);
  EXPECT_FALSE(Bar(0)->Visible());
}

TEST_F(dxBarLayoutStorageTest, ToolbarWhoseDockingFailsIsLeftVisible) {
  auto* dock = Make<TTestDockControl>(form.get());
  dock->SetName(L"Dock1");
  manager->RegisterDockControl(dock);
  Bar(1)->SetDockControl(dock);
  ASSERT_FALSE(Bar(1)->Visible());
  manager->SaveToIniFile(fileName);
  Bar(1)->SetDockControl(nullptr);
  dock->FailNext = true;
  manager->LoadFromIniFile(fileName);
  EXPECT_FALSE(dock->FailNext);
  EXPECT_TRUE(Bar(0)->Visible());
  EXPECT_TRUE(Bar(1)->Visible());  // stored hidden, but its docking failed half way
  EXPECT_EQ(Links(1), (std::vector<String>{L"btnCut"}));
}

// Records what the manager's read and write handlers receive and keeps a
// section of its own beside the layout.
struct TIniListener : TObject {
  void Written(TObject* Sender, const void* AArgs) {
    const auto& data = *static_cast<const TdxBarIniFileEventData*>(AArgs);
    Calls.push_back(L"write " + data.BaseSection + L" " + data.Delimiter);
    data.IniFile->WriteString(data.BaseSection + L"Extra", L"Theme", L"dark");
    EXPECT_TRUE(Sender == Manager);
  }
  void Read(TObject*, const void* AArgs) {
    const auto& data = *static_cast<const TdxBarIniFileEventData*>(AArgs);
    Calls.push_back(L"read " + data.IniFile->ReadString(data.BaseSection + L"Extra", L"Theme", L"") +
                    (data.StoringKind == skReg ? L" reg" : L" ini") +
                    (Manager->IsUpdateLocked() ? L" in update" : L""));
  }
  TdxBarManager* Manager = nullptr;
  std::vector<String> Calls;
};

TEST_F(dxBarLayoutStorageTest, HandlersKeepTheirOwnSectionsBesideTheLayout) {
  TIniListener listener;
  listener.Manager = manager;
  manager->WriteIniFileHandlers()->Add(TcxEventHandler::Bind<&TIniListener::Written>(&listener));
  manager->ReadIniFileHandlers()->Add(TcxEventHandler::Bind<&TIniListener::Read>(&listener));
  manager->SaveToIniFile(fileName);
  manager->LoadFromIniFile(fileName);
  manager->SaveToRegistry(regPath);
  manager->LoadFromRegistry(regPath);
  const String regBase = dxBarNormalizeRegistryPath(regPath);
  EXPECT_EQ(listener.Calls, (std::vector<String>{L"write Form5.BarManager. .", L"read dark ini in update",
                                                 L"write " + regBase + L" \\", L"read dark reg in update"}));
  // Without the manager's options section the rest is read, and the
  // handlers' sections with it.
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->EraseSection(L"Form5.BarManager.Main");
    ini->UpdateFile();
  }
  listener.Calls.clear();
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(listener.Calls, std::vector<String>{L"read dark ini in update"});
}

// An item with links of its own, as a sub-menu item keeps them.
class TTestSubItem : public TdxBarItem, public IdxBarLinksOwner {
  DECLARE_CLASS(TTestSubItem, TdxBarItem)
  explicit TTestSubItem(TComponent* AOwner) : TdxBarItem(AOwner) {}
  ~TTestSubItem() override { TObject::Free(FLinks); }
  TdxBarItemLinks* ItemLinks() override {
    if (!FLinks && BarManager()) FLinks = Make<TdxBarSubMenuControlItemLinks>(BarManager(), this);
    return FLinks;
  }
  TdxBarItemLinks* GetItemLinks() override { return ItemLinks(); }
  IdxBarControl* CreateBarControl() override { return nullptr; }
  bool CanContainItem(TdxBarItem*, String&) override { return true; }
  TComponent* GetInstance() override { return this; }
  void SaveToIni(TCustomIniFile* AIni, const String& ABase, TdxBarStoringKind AKind) override {
    if (!Name().empty()) dxBarWriteItemLinks(ItemLinks(), AIni, dxBarSubItemSection(ABase, this), AKind);
  }
  void LoadFromIni(TCustomIniFile* AIni, const String& ABase, TdxBarStoringKind AKind) override {
    if (!Name().empty()) dxBarReadItemLinks(ItemLinks(), AIni, dxBarSubItemSection(ABase, this), AKind);
  }
  void ResetFromSavedState(TCustomIniFile* AState, const String& ABase) override {
    ++Resets;
    LoadFromIni(AState, ABase, skIni);
  }
  int Resets = 0;

 private:
  TdxBarItemLinks* FLinks = nullptr;
};

TEST_F(dxBarLayoutStorageTest, ItemsWithLinksOfTheirOwnStoreThemInTheirSection) {
  auto* menu = static_cast<TTestSubItem*>(manager->AddItem(TTestSubItem::StaticClass()));
  menu->SetName(L"mnuFile");
  menu->ItemLinks()->Add(Item(L"btnSave"));
  menu->ItemLinks()->Add(Item(L"btnOpen"));
  manager->SaveToIniFile(fileName);
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    EXPECT_EQ(ini->ReadInteger(L"Form5.BarManager.SubItem_mnuFile", L"ItemLinkCount", -1), 2);
    EXPECT_EQ(ini->ReadString(L"Form5.BarManager.SubItem_mnuFile.ItemLink1", L"ItemName", L""), L"btnOpen");
  }
  menu->ItemLinks()->Clear();
  manager->LoadFromIniFile(fileName);
  TdxBarItemLinks* links = menu->ItemLinks();
  EXPECT_EQ(LinkNames(links->Count(), [links](int i) { return links->Items(i); }),
            (std::vector<String>{L"btnSave", L"btnOpen"}));
  // A damaged link count in the item's section leaves the item's links as
  // they are; the toolbars are read all the same.
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->WriteString(L"Form5.BarManager.SubItem_mnuFile", L"ItemLinkCount", L"x");
    ini->UpdateFile();
  }
  menu->ItemLinks()->Clear();
  menu->ItemLinks()->Add(Item(L"btnCut"));
  Scramble();
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Bar(0)->Caption(), L"文件");
  EXPECT_EQ(LinkNames(links->Count(), [links](int i) { return links->Items(i); }), (std::vector<String>{L"btnCut"}));
  EXPECT_FALSE(manager->LayoutStoreUnread(skIni, fileName));
}

TEST_F(dxBarLayoutStorageTest, ResetReadsTheDesignWithEventsAndFullResetOnRequest) {
  auto* menu = static_cast<TTestSubItem*>(manager->AddItem(TTestSubItem::StaticClass()));
  menu->SetName(L"mnuFile");
  menu->ItemLinks()->Add(Item(L"btnSave"));
  Bar(0)->ItemLinks()->Add(menu);
  manager->SaveDesignedState();
  struct TResetLog : TObject {
    void Before(TdxBarManager*, TdxBar* ABar) { Log.push_back(L"before " + ABar->Caption()); }
    void After(TdxBarManager*, TdxBar* ABar) { Log.push_back(L"after " + ABar->Caption()); }
    std::vector<String> Log;
  } log;
  manager->OnBarBeforeReset = TdxBarEvent::Bind<&TResetLog::Before>(&log);
  manager->OnBarAfterReset = TdxBarEvent::Bind<&TResetLog::After>(&log);
  Bar(0)->SetDockingStyle(dsLeft);
  Bar(0)->ItemLinks()->Items(0)->SetVisible(false);
  menu->ItemLinks()->Clear();
  EXPECT_TRUE(manager->ResetToolBarToDesign(Bar(0)));
  EXPECT_EQ(log.Log, (std::vector<String>{L"before 文件", L"after 文件"}));
  EXPECT_TRUE(Bar(0)->ItemLinks()->Items(0)->Visible());
  EXPECT_EQ(Bar(0)->DockingStyle(), dsLeft);  // links only
  EXPECT_EQ(menu->Resets, 1);
  EXPECT_EQ(menu->ItemLinks()->Count(), 1);
  manager->SetUseFullReset(true);
  manager->ResetToolBarToDesign(Bar(0));
  EXPECT_EQ(Bar(0)->DockingStyle(), dsTop);
  EXPECT_TRUE(Bar(0)->Visible());
}

// A toolbar merged into another when a layout is read is taken back from it:
// the other one must not keep links of a toolbar it no longer holds.
TEST_F(dxBarLayoutStorageTest, ReadingTakesAMergedToolbarBackFromItsTarget) {
  manager->SaveToIniFile(fileName);
  Bar(0)->Merge(Bar(1));
  ASSERT_EQ(Links(0), (std::vector<String>{L"btnOpen", L"btnSave", L"btnCut"}));
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Bar(1)->MergedWith(), nullptr);
  EXPECT_EQ(Bar(0)->MergedBarCount(), 0);
  EXPECT_EQ(Links(0), (std::vector<String>{L"btnOpen", L"btnSave"}));
  EXPECT_FALSE(Bar(1)->Visible());
}

}  // namespace

IMPLEMENT_CLASS(TTestDockControl, TComponent, nullptr)
IMPLEMENT_CLASS(TTestSubItem, TdxBarItem, (ConstructWith<TTestSubItem, TComponent>))

namespace {

// A layout holds as many toolbars and links as the user made: the
// benchmark's toolbar of 5,000 links and a thousand and more toolbars come
// back whole, and so does the save made when the form closes.
TEST_F(dxBarLayoutStorageTest, LayoutsOfThousandsOfLinksAndToolbarsComeBackWhole) {
  constexpr int kLinks = 5000, kBars = 1100;
  const Char* names[] = {L"btnOpen", L"btnSave", L"btnCut"};
  TdxBarItemLinks* links = Bar(0)->ItemLinks();
  links->BeginUpdate();
  for (int i = links->Count(); i < kLinks; ++i) links->Add(Item(names[i % 3]));
  links->EndUpdate();
  manager->BeginUpdate();
  for (int i = manager->Bars()->Count(); i < kBars; ++i) {
    TdxBar* bar = manager->Bars()->Add();
    bar->SetCaption(L"T" + IntToStr(i));
    bar->ItemLinks()->Add(Item(names[i % 3]));
  }
  manager->EndUpdate();
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  manager->SaveToStream(stream.get());
  links->Clear();
  for (int i = 0; i < 50; ++i) TObject::Free(Bar(manager->Bars()->Count() - 1));
  stream->SetPosition(0);
  manager->LoadFromStream(stream.get());
  ASSERT_EQ(links->Count(), kLinks);
  EXPECT_EQ(links->Items(kLinks - 1)->Item(), Item(names[(kLinks - 1) % 3]));
  ASSERT_EQ(manager->Bars()->Count(), kBars);
  EXPECT_EQ(Bar(kBars - 1)->Caption(), L"T" + IntToStr(kBars - 1));
  EXPECT_EQ(Bar(kBars - 1)->ItemLinks()->Items(0)->Item(), Item(names[(kBars - 1) % 3]));
}

// A dock holds the toolbars of the layout and those made by merging, so a
// toolbar's row may lie beyond the number of toolbars the layout stores.
TEST_F(dxBarLayoutStorageTest, RowBeyondTheStoredToolbarsComesBack) {
  for (const Char* caption : {L"merged 1", L"merged 2"}) {
    TdxBar* merged = manager->Bars()->Add();
    merged->SetCaption(caption);
    merged->SetCreatedByMerging(true);
  }
  Bar(1)->SetRow(3);
  manager->SaveToIniFile(fileName);
  Bar(1)->SetRow(0);
  manager->LoadFromIniFile(fileName);
  EXPECT_EQ(Bar(1)->Row(), 3);
}

// A stored link the collection cannot take (a menu holding itself, a
// separator on a toolbar) is dropped as a link of a vanished item is: the
// rest of the layout reads, and the manager starts with it.
TEST_F(dxBarLayoutStorageTest, StoredLinksTheCollectionRefusesAreDropped) {
  TdxBarSubItem* menu = manager->AddSubItem();
  menu->SetName(L"mnuTools");
  menu->ItemLinks()->Add(Item(L"btnCut"));
  TdxBarItem* separator = manager->AddItem(TdxBarSeparator::StaticClass());
  separator->SetName(L"sepTools");
  manager->SaveToIniFile(fileName);
  {
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(fileName));
    ini->WriteString(L"Form5.BarManager.SubItem_mnuTools", L"ItemLinkCount", L"2");
    ini->WriteString(L"Form5.BarManager.SubItem_mnuTools.ItemLink1", L"ItemName", L"mnuTools");
    ini->WriteString(L"Form5.BarManager.Bar0", L"ItemLinkCount", L"3");
    ini->WriteString(L"Form5.BarManager.Bar0.ItemLink2", L"ItemName", L"btnCut");
    ini->WriteString(L"Form5.BarManager.Bar0.ItemLink1", L"ItemName", L"sepTools");
    ini->UpdateFile();
  }
  Scramble();
  menu->ItemLinks()->Clear();
  EXPECT_EQ(RaisedMessage([&] { manager->LoadFromIniFile(fileName); }), L"<no error>");
  EXPECT_EQ(Links(0), (std::vector<String>{L"btnOpen", L"btnCut"}));
  EXPECT_EQ(Bar(0)->Caption(), L"文件");
  TdxBarItemLinks* own = menu->ItemLinks();
  EXPECT_EQ(LinkNames(own->Count(), [own](int i) { return own->Items(i); }), (std::vector<String>{L"btnCut"}));
}

}  // namespace

namespace {

// A temporary layout file whose disk fills half-way through the write: the
// file takes half of the bytes and the write comes back short.
String gHalfWrittenFile;
class THalfWayFileStream : public TFileStream {
 public:
  explicit THalfWayFileStream(const String& AFileName) : TFileStream(AFileName, fmCreate) {}
  int Write(const void* ABuffer, int ACount) override { return TFileStream::Write(ABuffer, ACount / 2); }
};
TStream* HalfWayFileStream(const String& AFileName) {
  gHalfWrittenFile = AFileName;
  return Make<THalfWayFileStream>(AFileName);
}

// The registry keys of a save that ends (the program is ended, the registry
// refuses) at its first write into one section.
String gRegistryFailingSection;
class TRegistryFailingAt : public TCustomIniFile {
 public:
  explicit TRegistryFailingAt(const String& APath)
      : TCustomIniFile(APath), FStore(Make<TRegistryIniFile>(APath)) {}
  ~TRegistryFailingAt() override { TObject::Free(FStore); }
  bool SectionExists(const String& S) override { return FStore->SectionExists(S); }
  bool ValueExists(const String& S, const String& K) override { return FStore->ValueExists(S, K); }
  String ReadString(const String& S, const String& K, const String& D) override { return FStore->ReadString(S, K, D); }
  int ReadInteger(const String& S, const String& K, int D) override { return FStore->ReadInteger(S, K, D); }
  bool ReadBool(const String& S, const String& K, bool D) override { return FStore->ReadBool(S, K, D); }
  void WriteString(const String& S, const String& K, const String& V) override { Check(S), FStore->WriteString(S, K, V); }
  void WriteInteger(const String& S, const String& K, int V) override { Check(S), FStore->WriteInteger(S, K, V); }
  void WriteBool(const String& S, const String& K, bool V) override { Check(S), FStore->WriteBool(S, K, V); }
  int ReadBinaryStream(const String& S, const String& K, TStream* V) override { return FStore->ReadBinaryStream(S, K, V); }
  void WriteBinaryStream(const String& S, const String& K, TStream* V) override {
    Check(S), FStore->WriteBinaryStream(S, K, V);
  }
  void ReadSection(const String& S, TStrings* L) override { FStore->ReadSection(S, L); }
  void ReadSections(TStrings* L) override { FStore->ReadSections(L); }
  void ReadSectionValues(const String& S, TStrings* L) override { FStore->ReadSectionValues(S, L); }
  void EraseSection(const String& S) override { FStore->EraseSection(S); }
  void DeleteKey(const String& S, const String& K) override { FStore->DeleteKey(S, K); }
  void UpdateFile() override { FStore->UpdateFile(); }

 private:
  void Check(const String& ASection) {
    if (!gRegistryFailingSection.empty() && ASection.ends_with(gRegistryFailingSection))
      throw ERegistryException(L"Failed to set data");
  }
  TRegistryIniFile* FStore;
};
TCustomIniFile* RegistryFailingAt(const String& APath) { return Make<TRegistryFailingAt>(APath); }

// A save that fails half-way leaves the user's last layout in its store: the
// file is replaced only once the whole new one is written, and the
// registry's keys are written over the old ones before any of them goes, so
// no toolbar comes back cut short. The failure reaches the caller.
TEST_F(dxBarLayoutStorageTest, ASaveThatFailsHalfWayLeavesTheLastLayoutWhole) {
  const Char* names[] = {L"btnOpen", L"btnSave", L"btnCut"};
  auto fileBytes = [this] {
    TObjectPtr<TFileStream> file(Make<TFileStream>(fileName, fmOpenRead));
    std::string bytes(static_cast<size_t>(file->Size()), '\0');
    file->Read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
  };
  const struct {
    const char* store;
    bool file;
    std::function<void()> save, load;
  } stores[] = {
      {"ini file", true, [&] { manager->SaveToIniFile(fileName); }, [&] { manager->LoadFromIniFile(fileName); }},
      {"registry", false, [&] { manager->SaveToRegistry(regPath); }, [&] { manager->LoadFromRegistry(regPath); }},
  };
  for (const auto& s : stores) {
    SCOPED_TRACE(s.store);
    TearDown();
    SetUp();
    // The user's last layout: a toolbar of eleven links.
    TdxBarItemLinks* links = Bar(0)->ItemLinks();
    for (int i = links->Count(); i < 11; ++i) links->Add(Item(names[i % 3]));
    const String last = State();
    s.save();
    const std::string lastBytes = fileBytes();
    // The new one: six links in another order, another caption.
    auto change = [&] {
      Bar(0)->SetCaption(L"新文件");
      while (links->Count() > 6) TObject::Free(links->Items(links->Count() - 1));
      links->Move(5, 0);
    };
    change();
    gHalfWrittenFile.clear();
    gRegistryFailingSection = L"Bar0\\ItemLink3";
    const TdxBarLayoutSaveTargets previous = dxBarSetLayoutSaveTargets({&HalfWayFileStream, &RegistryFailingAt});
    EXPECT_NE(RaisedMessage(s.save), L"<no error>");
    dxBarSetLayoutSaveTargets(previous);
    gRegistryFailingSection.clear();
    links->Clear();
    s.load();
    if (s.file) {
      // The file is the last one, byte for byte, and nothing of the cut write is left beside it.
      EXPECT_EQ(fileBytes(), lastBytes);
      ASSERT_FALSE(gHalfWrittenFile.empty());
      EXPECT_EQ(GetFileAttributesW(gHalfWrittenFile.c_str()), INVALID_FILE_ATTRIBUTES);
      EXPECT_EQ(State(), last);
    } else {
      // Every link the last save counted reads: the first ones the new save
      // wrote over, the rest the last save's.
      EXPECT_EQ(links->Count(), 11);
      for (int i = 0; i < links->Count(); ++i) EXPECT_NE(links->Items(i)->Item(), nullptr) << i;
    }
    // The next save goes through whole, and what the last one held beyond it goes.
    change();
    const String saved = State();
    s.save();
    links->Clear();
    Bar(0)->SetCaption(L"文件");
    s.load();
    EXPECT_EQ(State(), saved);
    if (!s.file) {
      TObjectPtr<TRegistryIniFile> reg(Make<TRegistryIniFile>(regPath));
      EXPECT_EQ(reg->ReadInteger(L"Bar0", L"ItemLinkCount", -1), 6);
      EXPECT_FALSE(reg->SectionExists(L"Bar0\\ItemLink6"));
    }
  }
}

}  // namespace
