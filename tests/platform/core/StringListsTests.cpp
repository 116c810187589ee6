/*
 * Exercises the string list: splitting and joining text, name and value pairs, sorted order and
 * duplicates, change events, owned objects, and storage in text files and the component stream.
 * Tests driven by a table of Case entries build a fresh list for each entry, so one case cannot
 * affect the next. Fill puts lines in and ListLinesOf reads them back for the comparison. Object
 * lifetimes and events are observed through counters that small helper classes increment. The
 * fixture at the end writes a list's properties with TWriter, and its round trip reads them back
 * with TReader.
 */
#include "platform/WinApi.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/StringLists.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {


using Lines = std::vector<String>;

// Uses only Count and Get, so a comparison does not rest on the joining and quoting that the text
// tests check.
Lines ListLinesOf(TStrings& s) {
  Lines out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
  return out;
}

// Adds line by line, so a list that is already sorted puts the lines into its own order and
// applies its duplicates rule.
void Fill(TStrings& s, const Lines& lines) {
  s.Clear();
  for (const String& l : lines) s.Add(l);
}

// Marks every line, so an empty list shows as [] and a list of one empty line as [<>].
std::string Show(const Lines& lines) {
  std::string out = "[";
  for (const String& l : lines) out += "<" + Utf8(l) + ">";
  return out + "]";
}

// Reads from the start whatever the position was; an empty stream gives an empty string without a
// read.
std::string Bytes(TStream& s) {
  s.SetPosition(0);
  std::string out(static_cast<size_t>(s.Size()), '\0');
  if (!out.empty()) s.ReadBuffer(out.data(), static_cast<int>(out.size()));
  return out;
}

// Adds one to the caller's counter on destruction, which lets a test count frees. The counter has
// to outlive the object.
class TTrackedObject : public TObject {
 public:
  explicit TTrackedObject(int* freed) : freed_(freed) {}
  ~TTrackedObject() override { ++*freed_; }

 private:
  int* freed_;
};

// Counts OnChanging and OnChange.
class TStringListEvents : public TObject {
 public:
  int changing = 0, changed = 0;
  void Changing(TObject*) { ++changing; }
  void Changed(TObject*) { ++changed; }
  // Counting begins here, so changes made to the list before this call are not included.
  void Attach(TStringList& list) {
    list.OnChanging = TNotifyEvent::Bind<&TStringListEvents::Changing>(this);
    list.OnChange = TNotifyEvent::Bind<&TStringListEvents::Changed>(this);
  }
};

}  // namespace

TEST(StringListsText, SplitsEveryLineEndAndJoinsWithCrLf) {
  struct Case {
    const wchar_t* text;
    Lines lines;
  };
  // CR LF counts as one line end, a lone CR or LF as one each. A line end closes a line rather
  // than opening another: text ending in CR LF gains no empty last line, and a lone CR LF is
  // exactly one empty line.
  const Case cases[] = {
      {L"", {}},
      {L"a", {L"a"}},
      {L"a\r\nb\r\n", {L"a", L"b"}},
      {L"a\nb", {L"a", L"b"}},
      {L"a\rb\r", {L"a", L"b"}},
      {L"a\r\n\r\nb", {L"a", L"", L"b"}},
      {L"a\n\rb", {L"a", L"", L"b"}},  // LF CR is two line ends
      {L"\r\n", {L""}},
      {L"岚泽家具\n生产 设计\r\n", {L"岚泽家具", L"生产 设计"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(ListLinesOf(list), c.lines) << Utf8(c.text);
    // Text() closes each line with CR LF, the last one too, so it can differ from the input: a LF
    // b comes back as a CR LF b CR LF.
    String joined;
    for (const String& l : c.lines) joined += l + L"\r\n";
    EXPECT_EQ(list.Text(), joined) << Utf8(c.text);
  }
}

TEST(StringListsText, CommaTextRoundTrip) {
  struct Case {
    Lines lines;
    const wchar_t* text;
  };
  // Spaces, tabs, commas and quotes force a string into quotes, and a quote inside is doubled. An
  // empty string among others needs none, but alone it is written as two quotes, because empty
  // text already means a list without lines.
  const Case cases[] = {
      {{}, L""},
      {{L"a", L"b"}, L"a,b"},
      {{L"a b"}, L"\"a b\""},
      {{L"say \"hi\""}, L"\"say \"\"hi\"\"\""},
      {{L"x,y", L"z"}, L"\"x,y\",z"},
      {{L""}, L"\"\""},
      {{L"a", L"", L"b"}, L"a,,b"},
      {{L"a", L"\tb"}, L"a,\"\tb\""},
      {{L"家具", L"岚 泽"}, L"家具,\"岚 泽\""},
  };
  for (const Case& c : cases) {
    TStringList list;
    Fill(list, c.lines);
    EXPECT_EQ(list.CommaText(), c.text) << Show(c.lines);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(ListLinesOf(back), c.lines) << Utf8(c.text);
  }
}

TEST(StringListsText, ParsesLooseCommaText) {
  struct Case {
    const wchar_t* text;
    Lines lines;
  };
  // Spaces around an item are dropped, and a trailing comma adds an empty item. A missing closing
  // quote lets the item run to the end of the text, and a closing quote ends the item even when no
  // comma follows.
  const Case cases[] = {
      {L"a b,c", {L"a", L"b", L"c"}},            // unquoted spaces separate
      {L"  a ,  b  ", {L"a", L"b"}},
      {L"a,", {L"a", L""}},
      {L"\"unterminated", {L"unterminated"}},
      {L"\"ab\"cd", {L"ab", L"cd"}},
      {L"\"a\"\"\",b", {L"a\"", L"b"}},
      {L",", {L"", L""}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetCommaText(c.text);
    EXPECT_EQ(ListLinesOf(list), c.lines) << Utf8(c.text);
  }
  // An embedded NUL neither hangs nor is lost.
  TStringList nul;
  // The explicit length keeps the zero character in the string. It separates a from b just as an
  // unquoted space does.
  nul.SetCommaText(String(L"a\0b,c", 5));
  EXPECT_EQ(ListLinesOf(nul), (Lines{L"a", L"b", L"c"}));
}

TEST(StringListsText, DelimitedTextWithOwnDelimiterQuoteAndStrictness) {
  struct Case {
    bool strict;
    Lines lines;
    const wchar_t* text;
    Lines parsed;  // what the text reads back as
  };
  // Strict means that only the delimiter separates, so a b needs no quotes and outer spaces are
  // kept; without it the same string has to be quoted. The delimiter or the quote character inside
  // a string forces quotes even in strict mode, and it's becomes 'it''s'.
  const Case cases[] = {
      {true, {L"a b", L"c"}, L"a b;c", {L"a b", L"c"}},
      {false, {L"a b", L"c"}, L"'a b';c", {L"a b", L"c"}},
      {true, {L"it's", L"x;y"}, L"'it''s';'x;y'", {L"it's", L"x;y"}},
      {true, {L" padded "}, L" padded ", {L" padded "}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetDelimiter(L';');
    list.SetQuoteChar(L'\'');
    list.SetStrictDelimiter(c.strict);
    Fill(list, c.lines);
    EXPECT_EQ(list.DelimitedText(), c.text) << Show(c.lines);
    list.SetDelimitedText(c.text);
    EXPECT_EQ(ListLinesOf(list), c.parsed) << Utf8(c.text);
  }
  // CommaText ignores the list's own settings and leaves them alone.
  TStringList list;
  list.SetDelimiter(L';');
  list.SetStrictDelimiter(true);
  Fill(list, {L"a b", L"c"});
  // The space forces quotes here although this list is strict, and the separator is a comma rather
  // than the list's semicolon.
  EXPECT_EQ(list.CommaText(), L"\"a b\",c");
  EXPECT_EQ(list.Delimiter(), L';');
  EXPECT_TRUE(list.StrictDelimiter());
}

TEST(StringListsNames, NameValuePairs) {
  TStringList list;
  Fill(list, {L"Width=10", L"plain", L"Caption=a=b", L"空=值"});
  EXPECT_EQ(list.Values(L"width"), L"10");  // names compare case-insensitively
  // Only the first separator splits the line, so the value may contain more of them.
  EXPECT_EQ(list.Values(L"Caption"), L"a=b");
  EXPECT_EQ(list.Values(L"空"), L"值");
  EXPECT_EQ(list.Values(L"plain"), L"");
  EXPECT_EQ(list.Names(2), L"Caption");
  EXPECT_EQ(list.Names(1), L"");
  EXPECT_EQ(list.ValueFromIndex(1), L"");  // a line without separator has no value
  EXPECT_EQ(list.IndexOfName(L"CAPTION"), 2);
  // A known name is changed in place, an unknown one is appended, and an empty value deletes the
  // line. Caption goes, so the last of the original lines moves from index 3 to 2, and Height
  // follows it.
  list.SetValue(L"Width", L"20");
  list.SetValue(L"Height", L"5");
  list.SetValue(L"plain", L"");  // not a name: nothing to delete
  list.SetValue(L"Caption", L"");
  EXPECT_EQ(ListLinesOf(list), (Lines{L"Width=20", L"plain", L"空=值", L"Height=5"}));
  list.SetNameValueSeparator(L':');
  // The line at index 1 has no name, so what remains is an empty name, the new separator and the
  // value.
  list.SetValueFromIndex(1, L"x");
  EXPECT_EQ(list.Get(1), L":x");
}

TEST(StringListsSorted, FindAndDuplicates) {
  struct Case {
    TDuplicates dup;
    bool caseSensitive;
    const wchar_t* added;
    int expectedIndex;   // -1: raises
    int expectedCount;
  };
  // The list holds apple, banana, cherry.
  const Case cases[] = {
      {dupIgnore, false, L"banana", 1, 3},
      {dupIgnore, false, L"BANANA", 1, 3},
      {dupIgnore, true, L"Banana", -2, 4},  // -2: added somewhere, no exception
      {dupAccept, false, L"banana", 1, 4},
      {dupError, false, L"Banana", -1, 3},
      {dupError, false, L"blueberry", 2, 4},
  };
  // dupIgnore returns the index of the string already there and adds nothing; dupAccept puts the
  // new banana at 1, the first place among its equals. With case sensitivity Banana is a different
  // string and is added even under dupIgnore. blueberry falls between banana and cherry, at 2.
  for (const Case& c : cases) {
    TStringList list;
    list.SetCaseSensitive(c.caseSensitive);
    list.SetDuplicates(c.dup);
    Fill(list, {L"cherry", L"apple", L"banana"});
    // Switched on after Fill, so this call itself has to sort the three strings. The case rule is
    // set earlier because it takes part in the order.
    list.SetSorted(true);
    ASSERT_EQ(ListLinesOf(list), (Lines{L"apple", L"banana", L"cherry"}));
    if (c.expectedIndex == -1) {
      try {
        list.Add(c.added);
        ADD_FAILURE() << Utf8(c.added) << " was accepted";
      } catch (EStringListError& e) {
        EXPECT_EQ(e.Message, L"String list does not allow duplicates");
      }
    } else {
      const int index = list.Add(c.added);
      if (c.expectedIndex >= 0) {
        EXPECT_EQ(index, c.expectedIndex) << Utf8(c.added);
      }
      // Under dupIgnore the index leads to the stored string, so adding BANANA still reads banana.
      // Otherwise the added spelling stands there.
      EXPECT_EQ(list.Get(index), c.expectedIndex == 1 && c.dup == dupIgnore ? L"banana" : c.added);
    }
    EXPECT_EQ(list.Count(), c.expectedCount) << Utf8(c.added);
    // Neighbours are compared by the rules of the user's locale, ignoring case unless the list
    // heeds it. CompareStringW returns 1 for less, 2 for equal and 3 for greater, so anything up
    // to CSTR_EQUAL keeps the order.
    for (int i = 1; i < list.Count(); ++i)
      EXPECT_LE(CompareStringW(LOCALE_USER_DEFAULT, c.caseSensitive ? 0 : NORM_IGNORECASE, list.Get(i - 1).c_str(), -1,
                               list.Get(i).c_str(), -1),
                CSTR_EQUAL)
          << "order broken after adding " << Utf8(c.added);
  }
}

TEST(StringListsSorted, FindGivesInsertionPointAndFirstOfEqualStrings) {
  TStringList list;
  list.SetDuplicates(dupAccept);
  list.SetSorted(true);
  // Case is ignored, so the three forms of b take indexes 0 to 2, with d at 3 and f at 4. Find
  // gives the first of the equals, 0. Without a match it gives the place to insert: c belongs at
  // 3, ahead of d, and z at 5, behind the last.
  for (const wchar_t* s : {L"b", L"d", L"b", L"B", L"f"}) list.Add(s);
  int index = -1;
  EXPECT_TRUE(list.Find(L"b", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find(L"c", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Find(L"z", index));
  EXPECT_EQ(index, 5);
  EXPECT_EQ(list.IndexOf(L"D"), 3);
  EXPECT_EQ(list.IndexOf(L"e"), -1);
}

TEST(StringListsSorted, EditingBySortOrderIsRefused) {
  struct Case {
    const char* what;
    std::function<void(TStringList&)> op;
  };
  const Case cases[] = {
      {"Insert", [](TStringList& l) { l.Insert(0, L"z"); }},
      {"InsertObject", [](TStringList& l) { l.InsertObject(1, L"z", nullptr); }},
      {"Put", [](TStringList& l) { l.Put(0, L"z"); }},
      {"Move", [](TStringList& l) { l.Move(0, 1); }},
  };
  // Each operation lets the caller choose a position, which could break the order. The indexes are
  // valid for two lines, so the refusal comes from the list being sorted, and it has to come
  // before anything changes.
  for (const Case& c : cases) {
    TStringList list;
    list.SetSorted(true);
    Fill(list, {L"a", L"b"});
    try {
      c.op(list);
      ADD_FAILURE() << c.what << " was allowed";
    } catch (EStringListError& e) {
      EXPECT_EQ(e.Message, L"Operation not allowed on sorted list") << c.what;
    }
    EXPECT_EQ(ListLinesOf(list), (Lines{L"a", L"b"})) << c.what << " changed the list";
  }
}

TEST(StringListsSorted, CaseSensitivityChangesTheOrder) {
  TStringList list;
  list.SetDuplicates(dupAccept);
  list.SetSorted(true);
  for (const wchar_t* s : {L"b", L"A", L"a", L"B"}) list.Add(s);
  int index;
  EXPECT_TRUE(list.Find(L"a", index));
  // On a sorted list this has to sort again: strings that were equal now differ, and a search over
  // the old order could miss B.
  list.SetCaseSensitive(true);
  EXPECT_TRUE(list.Find(L"B", index));
  EXPECT_EQ(list.Get(index), L"B");
  EXPECT_FALSE(list.Find(L"c", index));
}

TEST(StringListsErrors, IndexErrorsNameTheIndex) {
  TStringList list;
  Fill(list, {L"a"});
  // The only string is at index 0. Exchange is wrong in its second argument alone, so both have to
  // be checked before anything moves; the comparison after the loop would show a half-done change.
  const std::function<void()> ops[] = {
      [&] { list.Get(1); },          [&] { list.Get(-1); },      [&] { list.Put(1, L"x"); },
      [&] { list.GetObject(1); },    [&] { list.Delete(1); },    [&] { list.Insert(2, L"x"); },
      [&] { list.Exchange(0, 1); },  [&] { list.PutObject(-1, nullptr); },
  };
  for (const auto& op : ops) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (EStringListError& e) {
      EXPECT_TRUE(e.Message == L"List index out of bounds (1)" || e.Message == L"List index out of bounds (-1)" ||
                  e.Message == L"List index out of bounds (2)")
          << Utf8(e.Message);
    }
  }
  EXPECT_EQ(ListLinesOf(list), Lines{L"a"});
}

TEST(StringListsEvents, ChangesAreReportedOnceOutsideUpdates) {
  struct Case {
    const char* what;
    std::function<void(TStringList&)> op;
    int expected;  // OnChanging and OnChange, each
  };
  // One operation gives one pair of events however many lines it touches, so SetText with three
  // lines counts once. Clearing a list that is already empty reports nothing, which is why two
  // Clears still give 1.
  const Case cases[] = {
      {"Add", [](TStringList& l) { l.Add(L"x"); }, 1},
      {"Delete", [](TStringList& l) { l.Delete(0); }, 1},
      {"Put", [](TStringList& l) { l.Put(0, L"x"); }, 1},
      {"Clear", [](TStringList& l) { l.Clear(); }, 1},
      {"Clear empty", [](TStringList& l) { l.Clear(); l.Clear(); }, 1},
      {"SetText", [](TStringList& l) { l.SetText(L"1\n2\n3"); }, 1},
      {"SetCommaText", [](TStringList& l) { l.SetCommaText(L"1,2,3"); }, 1},
      {"Sort", [](TStringList& l) { l.Sort(); }, 1},
      {"three Adds in an update",
       [](TStringList& l) {
         l.BeginUpdate();
         l.Add(L"1");
         l.Add(L"2");
         l.Add(L"3");
         l.EndUpdate();
       },
       1},
      {"nested updates",
       [](TStringList& l) {
         l.BeginUpdate();
         l.BeginUpdate();
         l.Add(L"1");
         l.EndUpdate();
         // The inner EndUpdate only lowers the count from 2 to 1, so the next Add belongs to the
         // same update and the outer EndUpdate closes it.
         EXPECT_EQ(l.UpdateCount(), 1);
         l.Add(L"2");
         l.EndUpdate();
       },
       1},
      {"unmatched EndUpdate is ignored",
       [](TStringList& l) {
         // The count has to stay at 0 instead of going negative, so the Add that follows is
         // reported like one outside an update.
         l.EndUpdate();
         l.Add(L"1");
       },
       1},
      {"AddStrings", [](TStringList& l) { l.AddStrings(&l); }, 1},
  };
  for (const Case& c : cases) {
    TStringList list;
    // Filled before the counters are attached, so only the operation under test is counted.
    Fill(list, {L"b", L"a"});
    TStringListEvents counter;
    counter.Attach(list);
    // In the AddStrings case the list is its own source, so the copying has to stop at the lines
    // present at the start and not run after its growing count.
    c.op(list);
    EXPECT_EQ(counter.changing, c.expected) << c.what;
    EXPECT_EQ(counter.changed, c.expected) << c.what;
    EXPECT_EQ(list.UpdateCount(), 0) << c.what;
  }
}

TEST(StringListsObjects, OwnedObjectsFollowTheirStrings) {
  int freed = 0;
  // true makes the list the owner: an object is freed when its string is deleted, when another
  // object takes its place, or with the list.
  auto* list = Make<TStringList>(true);
  auto* a = Make<TTrackedObject>(&freed);
  auto* b = Make<TTrackedObject>(&freed);
  auto* c = Make<TTrackedObject>(&freed);
  list->AddObject(L"a", a);
  list->AddObject(L"b", b);
  list->AddObject(L"c", c);
  // Turns a, b, c into b, c, a, and the exchange then gives c, b, a. Neither step may free an
  // object.
  list->Move(0, 2);  // keeps the object with its string
  list->Exchange(0, 1);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(ListLinesOf(*list), (Lines{L"c", L"b", L"a"}));
  EXPECT_EQ(list->GetObject(2), a);
  EXPECT_EQ(list->IndexOfObject(b), 1);
  list->Delete(1);
  EXPECT_EQ(freed, 1);
  // Index 0 holds the string c, so the object c goes, the second one freed. The new object and a
  // are still in the list, which makes 4 once the list is freed.
  list->PutObject(0, Make<TTrackedObject>(&freed));  // the replaced object is freed, not lost
  EXPECT_EQ(freed, 2);
  TObject::Free(list);
  EXPECT_EQ(freed, 4);

  // A list that does not own its objects leaves them alone.
  int kept = 0;
  TTrackedObject keep(&kept);
  {
    // keep lives on the stack and must not be freed, neither by Delete nor by the list's
    // destructor at the end of the block.
    TStringList plain;
    plain.AddObject(L"k", &keep);
    plain.Delete(0);
    plain.AddObject(L"k", &keep);
  }
  EXPECT_EQ(kept, 0);
}

TEST(StringListsSort, CustomSortReadsTheListByIndex) {
  TStringList list;
  Fill(list, {L"ccc", L"a", L"bb", L"dddd", L"e"});
  // The comparison receives indexes, not strings, and reads the list while it is being sorted. a
  // and e tie on length and are expected to keep their order.
  list.CustomSort([](TStringList* l, int i, int j) {
    return static_cast<int>(l->Get(i).size()) - static_cast<int>(l->Get(j).size());
  });
  EXPECT_EQ(ListLinesOf(list), (Lines{L"a", L"e", L"bb", L"ccc", L"dddd"}));
  // A comparison that is no order at all still leaves every string in place once.
  list.CustomSort([](TStringList*, int i, int j) { return (i * 7 + j * 3) % 5 - 2; });
  // The order left by the sort above cannot be predicted. Sorting by content gives a known one, in
  // which a lost or doubled string would show.
  list.SetSorted(true);
  EXPECT_EQ(ListLinesOf(list), (Lines{L"a", L"bb", L"ccc", L"dddd", L"e"}));
}

TEST(StringListsAssign, AssignCopiesStringsObjectsAndSettings) {
  TStringList source;
  TObject marker;
  source.AddObject(L"x", &marker);
  source.Add(L"y");
  source.SetDelimiter(L'|');
  TStringList dest;
  dest.Add(L"old");
  // Replaces the old line and copies the object pointer, not the object, so both lists refer to
  // marker.
  dest.Assign(&source);
  EXPECT_EQ(ListLinesOf(dest), (Lines{L"x", L"y"}));
  EXPECT_EQ(dest.GetObject(0), &marker);
  EXPECT_EQ(dest.Delimiter(), L'|');
  EXPECT_TRUE(dest.Equals(&source));
  dest.Put(1, L"Y");
  EXPECT_FALSE(dest.Equals(&source));  // Equals is case-sensitive
  TPersistent other;
  EXPECT_THROW(dest.Assign(&other), EConvertError);
}

TEST(StringListsStreams, LoadDetectsTheEncoding) {
  struct Case {
    const char* what;
    std::string bytes;
    TTextEncoding encoding;
    Lines lines;
  };
  // A byte order mark decides the encoding and does not become part of the text. Without one,
  // valid UTF-8 is taken as UTF-8, and so is an empty stream. A single byte left over at the end
  // of UTF-16 data becomes U+FFFD.
  const Case cases[] = {
      {"UTF-8 BOM", "\xEF\xBB\xBF\xE5\xB2\x9A\r\nb", teUTF8, {L"岚", L"b"}},
      {"UTF-8 without BOM", "\xE5\xB2\x9A\nb\n", teUTF8, {L"岚", L"b"}},
      {"UTF-16LE BOM", std::string("\xFF\xFE\x9A\x5C\n\0b\0", 8), teUTF16LE, {L"岚", L"b"}},
      {"UTF-16BE BOM", std::string("\xFE\xFF\x5C\x9A\0\n\0b", 8), teUTF16BE, {L"岚", L"b"}},
      {"empty", "", teUTF8, {}},
      {"only a BOM", "\xEF\xBB\xBF", teUTF8, {}},
      {"odd UTF-16 tail", std::string("\xFF\xFEx\0y", 5), teUTF16LE, {L"x\xFFFD"}},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    if (!c.bytes.empty()) stream.WriteBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()));
    stream.SetPosition(0);
    TStringList list;
    list.LoadFromStream(&stream);
    EXPECT_EQ(ListLinesOf(list), c.lines) << c.what;
    EXPECT_EQ(list.Encoding(), c.encoding) << c.what;
  }
  // Bytes that are not UTF-8 are read in the ANSI code page; ASCII survives.
  TMemoryStream ansi;
  // E9 announces a longer UTF-8 sequence, but a space follows, so the data is not valid UTF-8. Its
  // meaning depends on the machine's code page, so only the ASCII around it is checked.
  const std::string bytes = "caf\xE9 ok\r\n";
  ansi.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  ansi.SetPosition(0);
  TStringList list;
  list.LoadFromStream(&ansi);
  EXPECT_EQ(list.Encoding(), teANSI);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0).substr(0, 3), L"caf");
  EXPECT_EQ(list.Get(0).substr(list.Get(0).size() - 2), L"ok");
}

TEST(StringListsStreams, SaveWritesUtf8WithBomOrKeepsTheLoadedEncoding) {
  TStringList list;
  Fill(list, {L"岚泽", L"a"});
  TMemoryStream out;
  // Nothing has been loaded into this list, so the default applies: UTF-8 with a byte order mark.
  list.SaveToStream(&out);
  EXPECT_EQ(Bytes(out), "\xEF\xBB\xBF\xE5\xB2\x9A\xE6\xB3\xBD\r\na\r\n");

  TMemoryStream utf16;
  // The literal is split because a is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  const std::string in("\xFF\xFE" "a\0", 4);
  utf16.WriteBuffer(in.data(), static_cast<int>(in.size()));
  utf16.SetPosition(0);
  // Loading replaces both lines and sets the encoding for the next plain save. That save gives the
  // mark, a, CR and LF at two bytes each, 8 in all, with a line end the source did not have.
  list.LoadFromStream(&utf16);
  TMemoryStream again;
  list.SaveToStream(&again);
  EXPECT_EQ(Bytes(again), std::string("\xFF\xFE" "a\0\r\0\n\0", 8));

  TMemoryStream noBom;
  list.SetWriteBOM(false);
  // An encoding named here overrides the loaded UTF-16, and with the mark switched off three bytes
  // remain.
  list.SaveToStream(&noBom, teUTF8);
  EXPECT_EQ(Bytes(noBom), "a\r\n");
}

TEST(StringListsStreams, FileRoundTripKeepsChineseText) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const String file = String(dir) + L"lanze-strings-" + std::to_wstring(GetCurrentProcessId()) + L"-岚泽.txt";
  TStringList list;
  Fill(list, {L"岚泽家具生产设计系统", L"", L"name=值"});
  list.SaveToFile(file);
  TStringList back;
  back.LoadFromFile(file);
  // Deleted before the checks, so a failure leaves no file behind, and the last load finds the
  // file missing.
  DeleteFileW(file.c_str());
  EXPECT_EQ(ListLinesOf(back), ListLinesOf(list));
  EXPECT_THROW(back.LoadFromFile(file), EFOpenError);
  EXPECT_EQ(back.Count(), 3) << "a failed load must leave the list alone";
}

// The defined property "Strings" of the component stream.
class StringListsFilerTest : public testing::Test {
 protected:
  // The properties of `list` as the writer streams them, with `ancestor` as
  // the object it is compared with.
  static std::string Written(TStringList& list, TPersistent* ancestor = nullptr) {
    TMemoryStream stream;
    {
      // The inner block destroys the writer before Bytes looks at the stream, so nothing it still
      // holds can be missed.
      TWriter writer(&stream);
      writer.SetAncestor(ancestor);
      writer.WriteProperties(&list);
      // WriteProperties leaves the property list open; this adds the zero byte that closes it and
      // that EndOfList finds on reading.
      writer.WriteListEnd();
    }
    return Bytes(stream);
  }
};

TEST_F(StringListsFilerTest, StringsRoundTripThroughTheComponentStream) {
  TStringList list;
  // The lines cover an empty string, non-ASCII text and a string of 300 letters, whose length does
  // not fit in one byte.
  Fill(list, {L"ab", L"", L"岚泽 家具", String(300, L'x')});
  const std::string bytes = Written(list);
  // The name is stored behind its length, 7 for Strings.
  EXPECT_NE(bytes.find("\x07Strings\x01"), std::string::npos);

  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
  TStringList back;
  back.Add(L"replaced");
  TStringListEvents counter;
  // Attached after the Add, so the single change expected below is the whole read, not one event
  // per line.
  counter.Attach(back);
  {
    TReader reader(&stream);
    while (!reader.EndOfList()) reader.ReadProperty(&back);
    reader.ReadListEnd();
  }
  EXPECT_EQ(ListLinesOf(back), ListLinesOf(list));
  EXPECT_EQ(counter.changed, 1);
  // Checked once the reader is gone: it has to leave the stream right behind the data it consumed.
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(StringListsFilerTest, WrittenOnlyWhenThereIsSomethingToStore) {
  TStringList empty, list, same, other;
  Fill(list, {L"a", L"b"});
  Fill(same, {L"a", L"b"});
  Fill(other, {L"a"});
  const std::string nothing(1, '\0');  // just the end of the property list
  // Without an ancestor, an empty list has nothing to store.
  EXPECT_EQ(Written(empty), nothing);
  EXPECT_NE(Written(list), nothing);
  // With an ancestor only a difference is stored. That includes an emptied list: if nothing were
  // written for it, a reader starting from the ancestor's lines would keep them.
  EXPECT_EQ(Written(list, &same), nothing);   // equal to the ancestor
  EXPECT_NE(Written(list, &other), nothing);
  EXPECT_NE(Written(empty, &other), nothing); // emptied relative to the ancestor
}
