// The multi-skin container: its layout, finding skins by index and name, and
// containers that hold nothing or stop early.
#include "tests/skins/SkinsTestSupport.h"

#include "skins/dxSkinsCoreContainer.h"

using namespace skintest;

namespace {

Owned<TdxSkin> NamedSkin(const String& name, TColor color) {
  auto skin = MakeOwned<TdxSkin>(name, false, nullptr);
  skin->AddColor(L"C", color);
  return skin;
}

TEST(dxSkinContainer, AnEmptyWriterLeavesTheHeaderAndACountOfZero) {
  TMemoryStream stream;
  { TdxSkinBinaryWriter writer(&stream); }
  EXPECT_EQ(Bytes(stream), TStreamBytes().Header(1.02).Int(0).data);
}

// A stream that cannot write over its first bytes once they are written, as
// a device that cannot go back (or fails when it does) would.
class THeadOnceStream : public TMemoryStream {
 public:
  explicit THeadOnceStream(Int64 AHead) : FHead(AHead) {}
  int Write(const void* buffer, int count) override {
    if (Size() >= FHead && Position() < FHead) return 0;
    return TMemoryStream::Write(buffer, count);
  }

 private:
  Int64 FHead;
};

// Every write of the container happens while the caller waits for it: one
// that fails is an error, never a container taken for written.
TEST(dxSkinContainer, AFailedWriteOfTheCountReachesTheCaller) {
  REQUIRE_SKIN_ENGINE();
  const Int64 header = 4 + 6 + 8 + 4;
  THeadOnceStream stream(header);
  EXPECT_THROW(NamedSkin(L"A", clRed)->SaveToBinaryStream(&stream), EWriteError);
  // Where the count can be written, it says one skin as soon as it is added.
  TMemoryStream sound;
  TdxSkinBinaryWriter writer(&sound);
  writer.AddSkin(NamedSkin(L"A", clRed).get());
  EXPECT_EQ(Bytes(sound).substr(0, size_t(header)), TStreamBytes().Header(1.02).Int(1).data);
}

// A stream with room for a given number of bytes only, as a full disk has.
class TRoomStream : public TMemoryStream {
 public:
  Int64 Room = 0;
  int Write(const void* buffer, int count) override {
    if (Position() + count > Room) return 0;
    return TMemoryStream::Write(buffer, count);
  }
};

// A skin that could not be written whole is no entry: the skins added after
// it take its place and are found again, instead of standing behind a broken
// entry that ends the table.
TEST(dxSkinContainer, ASkinThatFailsToBeWrittenLeavesNoEntry) {
  REQUIRE_SKIN_ENGINE();
  TRoomStream stream;
  stream.Room = 1 << 20;
  TdxSkinBinaryWriter writer(&stream);
  writer.AddSkin(NamedSkin(L"One", clRed).get());
  for (Int64 room : {stream.Position() + 2, stream.Position() + 30}) {
    stream.Room = room;
    EXPECT_THROW(writer.AddSkin(NamedSkin(L"Lost", clGreen).get()), EWriteError) << room;
  }
  stream.Room = 1 << 20;
  writer.AddSkin(NamedSkin(L"Two", clBlue).get());
  EXPECT_EQ(writer.Count(), 2);
  stream.SetPosition(0);
  TdxSkinBinaryReader reader(&stream);
  ASSERT_EQ(reader.Count(), 2);
  EXPECT_EQ(reader.SkinName(0), L"One");
  EXPECT_EQ(reader.SkinName(1), L"Two");
  auto two = MakeOwned<TdxSkin>(L"X", false, nullptr);
  ASSERT_TRUE(reader.LoadSkin(two.get(), 1));
  EXPECT_EQ(two->Colors(0)->Value(), clBlue);
}

TEST(dxSkinContainer, SkinsAreFoundByIndexAndByName) {
  REQUIRE_SKIN_ENGINE();
  TMemoryStream stream;
  stream.WriteBuffer("prefix", 6);
  {
    TdxSkinBinaryWriter writer(&stream);
    for (auto [name, color] : {std::pair{L"One", clRed}, {L"Two", clGreen}, {L"one", clBlue}, {L"\u00C4rger", clNavy}})
      writer.AddSkin(NamedSkin(name, color).get());
  }
  // The writer leaves the stream at the container's end.
  EXPECT_EQ(stream.Position(), stream.Size());
  stream.SetPosition(6);
  TdxSkinBinaryReader reader(&stream);
  ASSERT_EQ(reader.Count(), 4);
  struct TCase {
    const wchar_t* name;
    bool found;
    TColor color;
  };
  // Letters beyond the ASCII ones match in either case too, as the user reads them.
  const TCase cases[] = {{L"ONE", true, clRed},   {L"two", true, clGreen},          {L"", true, clRed},
                         {L"Three", false, 0},    {L"\u00E4RGER", true, clNavy}};
  for (const TCase& c : cases) {
    auto skin = MakeOwned<TdxSkin>(L"X", false, nullptr);
    const bool loaded = reader.LoadSkin(skin.get(), c.name);
    EXPECT_EQ(loaded, c.found) << int(&c - cases);
    if (loaded && c.found) {
      EXPECT_EQ(skin->Colors(0)->Value(), c.color);
    }
  }
  auto third = MakeOwned<TdxSkin>(L"X", false, nullptr);
  EXPECT_TRUE(reader.LoadSkin(third.get(), 2));
  EXPECT_EQ(third->Colors(0)->Value(), clBlue);
  EXPECT_FALSE(reader.LoadSkin(third.get(), 4));
}

TEST(dxSkinContainer, WritingGoesOnAfterTheContainer) {
  REQUIRE_SKIN_ENGINE();
  TMemoryStream stream;
  NamedSkin(L"A", clRed)->SaveToBinaryStream(&stream);
  const Int64 end = stream.Size();
  stream.WriteBuffer("more", 4);
  EXPECT_EQ(stream.Size(), end + 4);
  stream.SetPosition(0);
  auto loaded = MakeOwned<TdxSkin>(L"X", false, nullptr);
  loaded->LoadFromBinaryStream(&stream);
  EXPECT_EQ(loaded->Name(), L"A");
}

// Loading from a container that holds no skin raises: a silent return would
// leave the caller with its old skin, believing it loaded a new one.
TEST(dxSkinContainer, AContainerWithoutSkinsIsAnErrorToLoadFrom) {
  REQUIRE_SKIN_ENGINE();
  const std::string cases[] = {
      TStreamBytes().Header(1.02).Int(0).data,
      TStreamBytes().Header(0.9).Int(1).data,
      "not a container at all",
  };
  for (const std::string& bytes : cases) {
    auto stream = StreamOf(bytes);
    auto skin = MakeOwned<TdxSkin>(L"Kept", false, nullptr);
    EXPECT_THROW(skin->LoadFromBinaryStream(stream.get()), EdxSkin);
    EXPECT_EQ(skin->Name(), L"Kept");
  }
}

// A container of version 1.0 holds nothing, whatever follows its header; in
// a later one a bad entry ends the table.
TEST(dxSkinContainer, Version10IsEmptyAndABadEntryEndsTheTable) {
  REQUIRE_SKIN_ENGINE();
  TMemoryStream skinBytes;
  NamedSkin(L"First", clRed)->SaveToStream(&skinBytes);
  const std::string entry = Bytes(skinBytes);
  // Three entries: a skin, one that is no skin, one that is cut short.
  const std::string entries = TStreamBytes().Int(3).Int(int(entry.size())).data + entry +
                              TStreamBytes().Int(4).Str("").data + TStreamBytes().Int(1000).data;
  const std::pair<double, int> cases[] = {{1.0, 0}, {1.01, 1}, {1.02, 1}};
  for (auto [version, count] : cases) {
    auto stream = StreamOf(TStreamBytes().Header(version).data + entries);
    TdxSkinBinaryReader reader(stream.get());
    ASSERT_EQ(reader.Count(), count) << version;
    if (count) {
      EXPECT_EQ(reader.SkinName(0), L"First");
    }
  }
}

// Each skin is read within its own entry, whatever order the skins are
// loaded in: the stream is left at that entry's end, and the pictures are the
// entry's own.
TEST(dxSkinContainer, EachSkinIsReadWithinItsEntry) {
  REQUIRE_SKIN_ENGINE();
  const std::pair<const wchar_t*, TColor> skins[] = {{L"One", clRed}, {L"Two", clGreen}, {L"Three", clBlue}};
  TMemoryStream stream;
  Int64 ends[3];
  {
    TdxSkinBinaryWriter writer(&stream);
    for (int i = 0; i < 3; ++i) {
      auto skin = NamedSkin(skins[i].first, skins[i].second);
      SetTexture(skin->AddGroup(L"G")->AddElement(L"E")->Image(), 4 * (i + 1), 4, [](int, int) { return Rgb(1, 2, 3); });
      writer.AddSkin(skin.get());
      ends[i] = stream.Position();
    }
  }
  stream.WriteBuffer("after", 5);
  stream.SetPosition(0);
  TdxSkinBinaryReader reader(&stream);
  ASSERT_EQ(reader.Count(), 3);
  for (int i : {2, 0, 1}) {
    auto skin = MakeOwned<TdxSkin>(L"X", false, nullptr);
    ASSERT_TRUE(reader.LoadSkin(skin.get(), skins[i].first));
    EXPECT_EQ(stream.Position(), ends[i]) << i;
    EXPECT_EQ(skin->Name(), skins[i].first);
    ASSERT_EQ(skin->ColorCount(), 1) << i;
    EXPECT_EQ(skin->Colors(0)->Value(), skins[i].second) << i;
    ASSERT_EQ(skin->GroupCount(), 1) << i;
    EXPECT_EQ(skin->Groups(0)->Elements(0)->Image()->Size(), TSize(4 * (i + 1), 4)) << i;
  }
}

// An entry whose stored size does not fit its skin is damaged: the reading
// neither goes on into the bytes after the entry nor leaves some of it
// unread, and the skin loaded into stays as it was.
TEST(dxSkinContainer, AnEntryOfTheWrongSizeIsDamaged) {
  REQUIRE_SKIN_ENGINE();
  TMemoryStream first, second;
  NamedSkin(L"One", clRed)->SaveToStream(&first);
  NamedSkin(L"Two", clGreen)->SaveToStream(&second);
  const std::string one = Bytes(first), two = Bytes(second);
  const int n = int(one.size()), m = int(two.size());
  const std::string nextEntry = TStreamBytes().Int(m).data + two;
  const struct {
    const char* name;
    int size;
    std::string after;
  } cases[] = {
      // The skin's last field, its group count, would be read from the zeros after it.
      {"four bytes short, zeros after it", n - 4, TStreamBytes().Int(0).data},
      {"one byte short, another entry after it", n - 1, nextEntry},
      {"four bytes long, taking in the size of the next entry", n + 4, nextEntry},
      {"long by the whole next entry", n + 4 + m, nextEntry},
  };
  for (const auto& c : cases) {
    auto stream = StreamOf(TStreamBytes().Header(1.02).Int(1).Int(c.size).data + one + c.after);
    TdxSkinBinaryReader reader(stream.get());
    ASSERT_EQ(reader.Count(), 1) << c.name;
    auto skin = NamedSkin(L"Kept", clBlue);
    try {
      reader.LoadSkin(skin.get(), 0);
      ADD_FAILURE() << c.name << ": no error";
    } catch (EdxSkin& e) {
      EXPECT_EQ(e.Message.rfind(L"The skin data is damaged: ", 0), 0u) << c.name;
    }
    EXPECT_EQ(skin->Name(), L"Kept") << c.name;
    ASSERT_EQ(skin->ColorCount(), 1) << c.name;
    EXPECT_EQ(skin->Colors(0)->Value(), clBlue) << c.name;
    EXPECT_EQ(skin->GroupCount(), 0) << c.name;
  }
}

}  // namespace
