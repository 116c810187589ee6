// Damaged stored layouts through every reader (INI file, stream, registry):
// a fixed set of damaged copies of a saved layout and the inputs that once
// broke a reader. None may crash, hang or take memory beyond what the data
// is worth, and every value read must be one the program could have written.
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/Mutations.h"
#include "tests/support/ScratchStores.h"

#include "bars/model/dxBarLayoutStorage.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

SIZE_T LayoutPeakCommit() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakPagefileUsage;
}

class dxBarLayoutFuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetName(L"Form5");
    manager = Make<TdxBarManager>(form.get());
    manager->SetName(L"BarManager");
    for (const Char* name : {L"btnOpen", L"btnSave", L"btnCut"}) manager->AddButton()->SetName(name);
    TdxBar* file = manager->AddToolBar();
    file->SetCaption(L"文件");
    file->ItemLinks()->Add(manager->GetItemByName(L"btnOpen"));
    file->ItemLinks()->Add(manager->GetItemByName(L"btnSave"))->SetBeginGroup(true);
    file->SetDockingStyle(dsTop);
    file->SetVisible(true);
    TdxBar* edit = manager->AddToolBar();
    edit->SetCaption(L"编辑");
    TdxBarItemLink* cut = edit->ItemLinks()->Add(manager->GetItemByName(L"btnCut"));
    cut->SetUserCaption(L"剪切");
    cut->SetUserWidth(80);
    cut->SetUserDefine({udCaption, udWidth});
    edit->SetDockingStyle(dsNone);
    edit->SetFloatLeft(120);
    edit->SetFloatTop(80);
    edit->SetFloatClientWidth(200);
    edit->SetFloatClientHeight(40);
    edit->SetVisible(true);
    fileName = ScratchFileName();
    regPath = ScratchRegistryPath();
  }
  void TearDown() override {
    DeleteFileW(fileName.c_str());
    ClearRegistry();
  }
  void ClearRegistry() {
    RegDeleteTreeW(HKEY_CURRENT_USER, regPath.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, regPath.c_str());
  }
  // The layout as the INI writer makes it.
  mutation::Bytes SavedBytes() {
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    manager->SaveToStream(stream.get());
    const auto* data = static_cast<const Byte*>(stream->Memory());
    return mutation::Bytes(data, data + stream->Size());
  }
  void WriteFile(const mutation::Bytes& AData) {
    TObjectPtr<TFileStream> file(Make<TFileStream>(fileName, fmCreate));
    if (!AData.empty()) file->Write(AData.data(), static_cast<int>(AData.size()));
  }
  // The INI text's sections under the registry path, as the registry writer
  // lays them out: the options section is the base key itself, a dot of a
  // section name a subkey; a number is stored as a number, anything else
  // as text.
  void ImportIntoRegistry(const mutation::Bytes& AData) {
    ClearRegistry();
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    if (!AData.empty()) stream->Write(AData.data(), static_cast<int>(AData.size()));
    stream->SetPosition(0);
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(String()));
    ini->LoadFromStream(stream.get());
    TObjectPtr<TStringList> sections(Make<TStringList>()), keys(Make<TStringList>());
    ini->ReadSections(sections.get());
    const String base = L"Form5.BarManager.";
    TObjectPtr<TRegistryIniFile> reg(Make<TRegistryIniFile>(regPath));
    for (int i = 0; i < sections->Count(); ++i) {
      String section = sections->Get(i);
      if (section.compare(0, base.size(), base) != 0) continue;
      section = section.substr(base.size());
      String key = section == L"Main" ? String() : section;
      for (Char& c : key)
        if (c == L'.') c = L'\\';
      if (key.empty() && section != L"Main") continue;
      ini->ReadSection(sections->Get(i), keys.get());
      for (int k = 0; k < keys->Count(); ++k) {
        const String name = keys->Get(k);
        if (name.empty()) continue;
        const String value = ini->ReadString(sections->Get(i), name, String());
        int number = 0;
        if (TryStrToInt(value, number))
          reg->WriteInteger(key, name, number);
        else
          reg->WriteString(key, name, value);
      }
    }
  }
  // Reads through one reader; only a refused layout may raise.
  void Read(int AReader, const mutation::Bytes& AData, const std::string& ACase) {
    const String message = RaisedMessage([&] {
      switch (AReader) {
        case 0: {
          TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
          if (!AData.empty()) stream->Write(AData.data(), static_cast<int>(AData.size()));
          stream->SetPosition(0);
          manager->LoadFromStream(stream.get());
          break;
        }
        case 1:
          WriteFile(AData);
          manager->LoadFromIniFile(fileName);
          break;
        default:
          ImportIntoRegistry(AData);
          manager->LoadFromRegistry(regPath);
          break;
      }
    });
    EXPECT_TRUE(message == L"<no error>" || message.find(L"cannot be loaded") != String::npos)
        << ACase << " reader " << AReader << ": " << message;
    CheckBounded(ACase + " reader " + std::to_string(AReader));
  }
  // What a layout read may leave: toolbars and links of the program's own
  // size, places and sizes a screen can hold.
  void CheckBounded(const std::string& ACase) {
    ASSERT_LE(manager->Bars()->Count(), 64) << ACase;
    for (int i = 0; i < manager->Bars()->Count(); ++i) {
      TdxBar* bar = manager->Bars()->Items(i);
      EXPECT_LE(bar->ItemLinks()->Count(), 64) << ACase;
      EXPECT_GE(bar->FloatClientWidth(), 0) << ACase;
      EXPECT_LE(bar->FloatClientWidth(), 32767) << ACase;
      EXPECT_LE(bar->FloatClientHeight(), 32767) << ACase;
      EXPECT_LE(std::abs(bar->FloatLeft()), 32768) << ACase;
      EXPECT_LE(std::abs(bar->FloatTop()), 32768) << ACase;
      EXPECT_LE(bar->DockedLeft(), 32767) << ACase;
      EXPECT_LE(bar->DockedTop(), 32767) << ACase;
      EXPECT_LE(bar->Row(), 64) << ACase;
      for (int j = 0; j < bar->ItemLinks()->Count(); ++j) {
        TdxBarItemLink* link = bar->ItemLinks()->Items(j);
        EXPECT_LE(link->UserWidth(), 32767) << ACase;
        EXPECT_LT(link->UseCount(), INT_MAX / 2 + 1) << ACase;
      }
    }
  }

  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  String fileName;
  String regPath;
};

TEST_F(dxBarLayoutFuzzTest, DamagedLayoutsAreReadSafelyByEveryReader) {
  const mutation::Bytes saved = SavedBytes();
  const std::wstring text(saved.begin(), saved.end());  // the layout's ASCII keys; the captions are spoiled anyway
  const std::wstring alphabet = L"0123456789-=[].\r\nBarItemLinkCountFloatClientWidthRowVisible";
  const unsigned seed = mutation::Seed(20240611);
  std::mt19937 random(seed);
  const SIZE_T before = LayoutPeakCommit();
  for (int round = 0, count = mutation::Count(120); round < count; ++round) {
    mutation::TCaseGuard guard("layout", seed, round);
    mutation::Bytes data;
    if (round % 2) {
      data = saved;
      mutation::Mutate(data, random);
    } else {
      const std::wstring spoiled = mutation::MutateText(text, random, alphabet);
      for (wchar_t c : spoiled) data.push_back(static_cast<Byte>(c));
    }
    Read(round % 3, data, "round " + std::to_string(round));
  }
  EXPECT_LT(LayoutPeakCommit() - before, SIZE_T(64) << 20) << "a damaged layout took memory beyond its worth";
}

// Inputs that once made a reader allocate or loop without bound.
TEST_F(dxBarLayoutFuzzTest, InputsThatOnceBrokeAReader) {
  const auto inputs = mutation::RegressionInputs(L"layout");
  ASSERT_FALSE(inputs.empty());
  const SIZE_T before = LayoutPeakCommit();
  for (const auto& [name, data] : inputs) {
    mutation::TCaseGuard guard("layout", name);
    for (int reader = 0; reader < 3; ++reader) Read(reader, data, std::string(name.begin(), name.end()));
  }
  EXPECT_LT(LayoutPeakCommit() - before, SIZE_T(64) << 20);
}

// A stored glyph whose header claims a picture no button could show is
// dropped before any bitmap is made of it.
TEST_F(dxBarLayoutFuzzTest, StoredGlyphOfAnyClaimedSizeIsCheckedFirst) {
  TdxBarItemLink* link = manager->Bars()->Items(0)->ItemLinks()->Items(0);
  link->UserGlyph()->SetSize(4, 3);
  link->SetUserDefine({udGlyph});
  manager->SaveToRegistry(regPath);
  mutation::Bytes bytes;
  {
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    link->UserGlyph()->SaveToStream(stream.get());
    const auto* data = static_cast<const Byte*>(stream->Memory());
    bytes.assign(data, data + stream->Size());
  }
  ASSERT_GT(bytes.size(), 26u);
  const SIZE_T before = LayoutPeakCommit();
  for (std::int32_t size : {60000, -60000, 0x7FFFFFFF, 2000}) {
    mutation::Bytes spoiled = bytes;
    std::memcpy(&spoiled[18], &size, 4);
    std::memcpy(&spoiled[22], &size, 4);
    {
      HKEY key;
      ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (regPath + L"\\Bar0\\ItemLink0").c_str(), 0, KEY_SET_VALUE, &key),
                ERROR_SUCCESS);
      RegSetValueExW(key, L"UserGlyph", 0, REG_BINARY, spoiled.data(), static_cast<DWORD>(spoiled.size()));
      RegCloseKey(key);
    }
    link->UserGlyph()->SetSize(0, 0);
    EXPECT_EQ(RaisedMessage([&] { manager->LoadFromRegistry(regPath); }), L"<no error>") << size;
    link = manager->Bars()->Items(0)->ItemLinks()->Items(0);
    EXPECT_TRUE(link->UserGlyph()->Empty()) << size;
  }
  EXPECT_LT(LayoutPeakCommit() - before, SIZE_T(64) << 20);
}

}  // namespace
