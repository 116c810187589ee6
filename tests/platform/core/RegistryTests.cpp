/*
 * Exercises TRegistry and TRegistryIniFile against the real registry of the current user. The
 * fixture picks a new base path for each test but does not create the key, so a test can check
 * that reading or a refused open leaves nothing behind. Values are written through the classes and
 * then checked by reading them back, by type and size, or through RawType, which asks Windows
 * directly. TearDown removes the tree and fails the test if the key can still be opened.
 */
#include "platform/WinApi.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<String>;

// A plain vector lets a test compare the whole list at once and print it when it differs.
Lines LinesOf(TStrings& s) {
  Lines out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
  return out;
}

// The registry promises no order for names, so lists are sorted before they are compared. The work
// is done on a copy, and the caller's list stays as it was.
Lines Sorted(TStrings& s) {
  TStringList copy;
  copy.Assign(&s);
  copy.Sort();
  return LinesOf(copy);
}

// Every test works below HKCU\Software\<a fresh GUID>, erased afterwards.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    GUID guid;
    CoCreateGuid(&guid);
    wchar_t text[64];
    StringFromGUID2(guid, text, 64);
    // Only the path is made here. Several tests expect the key to be absent until they write to
    // it.
    base_ = String(L"Software\\LanzeTest-") + text;
  }
  // The results of both deletes are ignored, because a test may have left nothing to remove. The
  // attempt to open the key afterwards decides: it has to fail.
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base_.c_str());
    HKEY k;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, base_.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS) << "test key left behind";
  }
  // The raw type and size of a value, read past the class under test.
  std::pair<DWORD, DWORD> RawType(const String& subKey, const String& name) {
    DWORD type = 0, size = 0;
    // The separator is added only when there is a subkey, so an empty one means the base key
    // itself.
    const String path = base_ + (subKey.empty() ? L"" : L"\\" + subKey);
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS)
      return {0xFFFFFFFF, 0};
    return {type, size};
  }
  String base_;
};

}  // namespace

TEST_F(RegistryTest, EveryValueKindRoundTrips) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(base_, true));
  EXPECT_EQ(reg.CurrentPath(), base_);
  const unsigned char blob[] = {1, 2, 0, 255};
  reg.WriteString(L"Str", L"岚泽家具");
  reg.WriteString(L"EmptyStr", L"");
  reg.WriteExpandString(L"Exp", L"%TEMP%\\x");
  reg.WriteInteger(L"Int", -7);
  reg.WriteBool(L"Bool", true);
  reg.WriteFloat(L"Float", 2.5);
  reg.WriteDateTime(L"When", 45351.75);
  reg.WriteBinaryData(L"Bin", blob, sizeof blob);

  struct Case {
    const wchar_t* name;
    TRegDataType type;
    int size;
  };
  // String sizes are in bytes and include the terminator: four characters and a zero make 10, an
  // empty string still 2, and %TEMP%\x with its eight characters 18. Floats and dates are stored
  // as the 8 raw bytes of a double. A missing value has size -1, which is why existence can be
  // tested as size >= 0.
  for (const Case& c : {Case{L"Str", rdString, 10}, {L"EmptyStr", rdString, 2}, {L"Exp", rdExpandString, 18},
                        {L"Int", rdInteger, 4}, {L"Bool", rdInteger, 4}, {L"Float", rdBinary, 8},
                        {L"When", rdBinary, 8}, {L"Bin", rdBinary, 4}, {L"Missing", rdUnknown, -1}}) {
    EXPECT_EQ(reg.GetDataType(c.name), c.type) << Utf8(c.name);
    EXPECT_EQ(reg.GetDataSize(c.name), c.size) << Utf8(c.name);
    EXPECT_EQ(reg.ValueExists(c.name), c.size >= 0) << Utf8(c.name);
  }
  EXPECT_EQ(reg.ReadString(L"Str"), L"岚泽家具");
  EXPECT_EQ(reg.ReadString(L"EmptyStr"), L"");
  EXPECT_EQ(reg.ReadString(L"Missing"), L"");
  EXPECT_EQ(reg.ReadExpandString(L"Exp"), L"%TEMP%\\x");  // not expanded
  EXPECT_EQ(reg.ReadInteger(L"Int"), -7);
  EXPECT_TRUE(reg.ReadBool(L"Bool"));
  EXPECT_EQ(reg.ReadFloat(L"Float"), 2.5);
  EXPECT_EQ(reg.ReadDateTime(L"When"), 45351.75);
  unsigned char buf[8] = {};
  // The buffer is larger than the value, and the result is the number of bytes the value really
  // has. A missing value gives 0 here and does not raise, unlike ReadInteger in the next test.
  EXPECT_EQ(reg.ReadBinaryData(L"Bin", buf, sizeof buf), 4);
  EXPECT_EQ(std::memcmp(buf, blob, 4), 0);
  EXPECT_EQ(reg.ReadBinaryData(L"Missing", buf, sizeof buf), 0);

  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(Sorted(names), (Lines{L"Bin", L"Bool", L"EmptyStr", L"Exp", L"Float", L"Int", L"Str", L"When"}));
  EXPECT_TRUE(reg.DeleteValue(L"Int"));
  EXPECT_FALSE(reg.DeleteValue(L"Int"));
  EXPECT_FALSE(reg.ValueExists(L"Int"));
}

TEST_F(RegistryTest, ErrorsNameTheValue) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(base_, true));
  reg.WriteString(L"S", L"text");
  reg.WriteInteger(L"I", 1);
  // Sixteen bytes serve two cases: too long for the 8 of a double, and too long for the 4-byte
  // buffer below.
  const unsigned char big[16] = {};
  reg.WriteBinaryData(L"B", big, sizeof big);
  struct Case {
    const char* what;
    std::function<void()> op;
    const wchar_t* message;
  };
  unsigned char small[4];
  const Case cases[] = {
      {"ReadInteger missing", [&] { reg.ReadInteger(L"Missing"); }, L"Failed to get data for 'Missing'"},
      {"ReadInteger of string", [&] { reg.ReadInteger(L"S"); }, L"Invalid data type for 'S'"},
      {"ReadString of integer", [&] { reg.ReadString(L"I"); }, L"Invalid data type for 'I'"},
      {"ReadFloat of integer", [&] { reg.ReadFloat(L"I"); }, L"Invalid data type for 'I'"},
      {"ReadFloat of 16 bytes", [&] { reg.ReadFloat(L"B"); }, L"Invalid data type for 'B'"},
      {"ReadBool missing", [&] { reg.ReadBool(L"Missing"); }, L"Failed to get data for 'Missing'"},
      {"ReadBinaryData too small", [&] { reg.ReadBinaryData(L"B", small, sizeof small); },
       L"Invalid data type for 'B'"},
      {"ReadBinaryData of string", [&] { reg.ReadBinaryData(L"S", small, sizeof small); },
       L"Invalid data type for 'S'"},
  };
  // The full message is compared, since it has to name the value concerned. An operation that
  // returns normally is reported under its label, and the loop goes on with the next case.
  for (const Case& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << c.what << " did not raise";
    } catch (ERegistryException& e) {
      EXPECT_EQ(e.Message, c.message) << c.what;
    }
  }
  reg.CloseKey();
  try {
    reg.WriteInteger(L"NoKey", 1);
    ADD_FAILURE() << "a write without an open key succeeded";
  } catch (ERegistryException& e) {
    EXPECT_EQ(e.Message, L"Failed to set data for 'NoKey'");
  }
}

TEST_F(RegistryTest, PathsRelativeAndAbsolute) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(base_ + L"\\A", false));  // nothing is created without canCreate
  EXPECT_FALSE(reg.KeyExists(base_));
  ASSERT_TRUE(reg.CreateKey(base_ + L"\\A\\B"));
  // CreateKey makes all missing levels of the path but opens none of them, so there is still no
  // current key.
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  ASSERT_TRUE(reg.OpenKey(L"\\" + base_ + L"\\", false));  // leading and trailing separators
  EXPECT_EQ(reg.CurrentPath(), base_);
  EXPECT_TRUE(reg.KeyExists(L"A\\B"));  // relative to the open key
  EXPECT_TRUE(reg.HasSubKeys());
  ASSERT_TRUE(reg.OpenKey(L"A", false));
  EXPECT_EQ(reg.CurrentPath(), base_ + L"\\A");
  EXPECT_TRUE(reg.KeyExists(L"\\" + base_ + L"\\A"));  // absolute from the root
  ASSERT_TRUE(reg.OpenKeyReadOnly(L"B"));
  EXPECT_EQ(reg.CurrentPath(), base_ + L"\\A\\B");
  // The read-only open doesn't change the access setting of the object, which still stands at full
  // access for later opens. The write below fails because of how this one key was opened.
  EXPECT_EQ(reg.Access(), static_cast<REGSAM>(KEY_ALL_ACCESS));
  EXPECT_THROW(reg.WriteString(L"x", L"y"), ERegistryException);  // opened read-only
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), L"");
  // With no key open, a path without a leading separator counts from the root, so the same
  // spelling works here as at the start.
  reg.OpenKey(base_, false);
  TStringList keys;
  reg.GetKeyNames(&keys);
  // Only direct children are listed: B lies below A and does not appear.
  EXPECT_EQ(LinesOf(keys), Lines{L"A"});
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeTreeButNeverTheRoot) {
  TRegistry reg;
  for (const wchar_t* sub : {L"\\T\\a\\b\\c", L"\\T\\a\\d", L"\\T\\e"}) {
    ASSERT_TRUE(reg.OpenKey(L"\\" + base_ + sub, true));  // absolute: a key is open after the first
    reg.WriteString(L"v", sub);
  }
  // The deletes below use paths without a leading separator. With a key still open they would be
  // looked up beneath that key instead of the root.
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey(base_ + L"\\T\\a"));
  EXPECT_FALSE(reg.KeyExists(base_ + L"\\T\\a"));
  EXPECT_TRUE(reg.KeyExists(base_ + L"\\T\\e"));
  EXPECT_FALSE(reg.DeleteKey(base_ + L"\\T\\a"));  // already gone

  // An empty path would name the root (or the open key): refused.
  ASSERT_TRUE(reg.OpenKey(base_ + L"\\T", false));
  EXPECT_FALSE(reg.DeleteKey(L""));
  EXPECT_FALSE(reg.DeleteKey(L"\\"));
  EXPECT_FALSE(reg.DeleteKey(L"\\\\"));
  EXPECT_TRUE(reg.KeyExists(L"e"));
  EXPECT_TRUE(reg.DeleteKey(L"e"));  // relative to the open key
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists(base_ + L"\\T"));
  EXPECT_FALSE(reg.KeyExists(base_ + L"\\T\\e"));
}

TEST_F(RegistryTest, RegistryIniFileKeepsSectionsAsKeysAndValuesTyped) {
  {
    // The block ends the life of this object before the raw values are checked, and a second
    // object then reads them back from the registry.
    TRegistryIniFile ini(base_);
    EXPECT_EQ(ini.ReadString(L"Main", L"Missing", L"def"), L"def");
    EXPECT_EQ(ini.ReadInteger(L"Main", L"Missing", 3), 3);
    TStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 0);
    EXPECT_FALSE(TRegistry().KeyExists(base_)) << "reading created the key";

    ini.WriteString(L"Main", L"Caption", L"岚泽");
    ini.WriteInteger(L"Main", L"Version", 50);
    ini.WriteBool(L"Main", L"LargeIcons", true);
    ini.WriteFloat(L"Main", L"Ratio", 0.75);
    ini.WriteDateTime(L"Main", L"Saved", 45351.5);
    // A backslash in a section name leads to a nested key, so this section becomes the subkey
    // ItemLink0 of Bar0.
    ini.WriteString(L"Bar0\\ItemLink0", L"ItemName", L"btnExit");
    TMemoryStream data;
    const unsigned char viewLevels[] = {0x05};
    data.WriteBuffer(viewLevels, 1);
    data.SetPosition(0);
    ini.WriteBinaryStream(L"Bar0\\ItemLink0", L"ViewLevels", &data);
  }
  struct Raw {
    const wchar_t* key;
    const wchar_t* name;
    DWORD type;
    DWORD size;
  };
  // The type follows the method used for writing: integers and booleans become REG_DWORD, floats,
  // dates and streams REG_BINARY. The two characters of the caption and the terminator take 6
  // bytes.
  for (const Raw& r : {Raw{L"Main", L"Caption", REG_SZ, 6}, {L"Main", L"Version", REG_DWORD, 4},
                       {L"Main", L"LargeIcons", REG_DWORD, 4}, {L"Main", L"Ratio", REG_BINARY, 8},
                       {L"Main", L"Saved", REG_BINARY, 8}, {L"Bar0\\ItemLink0", L"ViewLevels", REG_BINARY, 1}}) {
    const auto [type, size] = RawType(r.key, r.name);
    EXPECT_EQ(type, r.type) << Utf8(r.name);
    EXPECT_EQ(size, r.size) << Utf8(r.name);
  }

  TRegistryIniFile ini(base_);
  EXPECT_EQ(ini.ReadString(L"Main", L"Caption", L""), L"岚泽");
  EXPECT_EQ(ini.ReadInteger(L"Main", L"Version", 0), 50);
  // Reading a number as a string converts it instead of raising, unlike TRegistry::ReadString on
  // an integer.
  EXPECT_EQ(ini.ReadString(L"Main", L"Version", L""), L"50");
  EXPECT_TRUE(ini.ReadBool(L"Main", L"LargeIcons", false));
  EXPECT_EQ(ini.ReadFloat(L"Main", L"Ratio", 0), 0.75);
  EXPECT_EQ(ini.ReadDateTime(L"Main", L"Saved", 0), 45351.5);
  EXPECT_EQ(ini.ReadString(L"Bar0\\ItemLink0", L"ViewLevels", L""), L"05");  // binary reads as hex pairs
  TMemoryStream back;
  EXPECT_EQ(ini.ReadBinaryStream(L"Bar0\\ItemLink0", L"ViewLevels", &back), 1);
  EXPECT_EQ(static_cast<unsigned char*>(back.Memory())[0], 0x05);
  EXPECT_TRUE(ini.SectionExists(L"Bar0"));
  EXPECT_TRUE(ini.ValueExists(L"Main", L"Ratio"));
  EXPECT_FALSE(ini.ValueExists(L"Main", L"Nope"));

  TStringList list;
  ini.ReadSections(&list);
  // Only the first level counts as sections, so Bar0\ItemLink0 is missing here although it can be
  // read by its path. The same list is reused for the next calls, which have to replace its
  // content.
  EXPECT_EQ(Sorted(list), (Lines{L"Bar0", L"Main"}));
  ini.ReadSection(L"Bar0\\ItemLink0", &list);
  EXPECT_EQ(Sorted(list), (Lines{L"ItemName", L"ViewLevels"}));
  ini.ReadSectionValues(L"Bar0\\ItemLink0", &list);
  EXPECT_EQ(Sorted(list), (Lines{L"ItemName=btnExit", L"ViewLevels=05"}));

  // A value stored as a string stays a string and is read as a number.
  TRegistry reg;
  reg.OpenKey(base_ + L"\\Main", false);
  reg.WriteString(L"Hex", L"0x10");
  reg.CloseKey();
  EXPECT_EQ(ini.ReadInteger(L"Main", L"Hex", 0), 16);
  // Writing keeps the type a value already has: Hex was created as a string, so 17 is stored as
  // text and the raw type stays REG_SZ.
  ini.WriteInteger(L"Main", L"Hex", 17);
  EXPECT_EQ(RawType(L"Main", L"Hex").first, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(ini.ReadString(L"Main", L"Hex", L""), L"17");

  ini.DeleteKey(L"Main", L"Hex");
  EXPECT_FALSE(ini.ValueExists(L"Main", L"Hex"));
  ini.EraseSection(L"Bar0");  // with its subkeys
  EXPECT_FALSE(ini.SectionExists(L"Bar0"));
  EXPECT_FALSE(ini.SectionExists(L"Bar0\\ItemLink0"));
}

TEST_F(RegistryTest, RegistryIniFileTakesAbsoluteSectionPaths) {
  // The bar layout uses "\<path>\" as base and absolute sections below it.
  const String base = L"\\" + base_ + L"\\";
  TRegistryIniFile ini(base);
  // A section equal to the base path means the file's own key, so BarCount lands directly in it
  // and not in a subkey.
  ini.WriteInteger(base, L"BarCount", 1);
  ini.WriteString(base + L"Bar0", L"Caption", L"标准");
  ini.WriteString(base + L"Bar0\\ItemLink0", L"ItemName", L"btnExit");
  EXPECT_EQ(ini.ReadInteger(base, L"BarCount", 0), 1);
  // Written under its absolute path and read under the relative one: both names must lead to the
  // same key.
  EXPECT_EQ(ini.ReadString(L"Bar0", L"Caption", L""), L"标准");  // relative to the file key
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(LinesOf(sections), Lines{L"Bar0"});
  // Erasing the section that equals the base removes the key together with all bars. Later reads
  // through the same object then return the default.
  ini.EraseSection(base);  // the whole layout key
  EXPECT_FALSE(TRegistry().KeyExists(base_));
  EXPECT_EQ(ini.ReadString(base + L"Bar0", L"Caption", L"gone"), L"gone");
}
