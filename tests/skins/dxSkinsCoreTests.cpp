// The skin object model: change notices climbing from element to skin, lazy
// sorting and look-up by name, setters, copies; and the skin stream: round
// trips, the version gates, and streams that must be refused whole.
#include "tests/skins/SkinsTestSupport.h"
#include "tests/support/ScopedTranslation.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <functional>

using namespace skintest;

namespace {

// The skin owns its groups and elements, so the raw pointers the tests take from it are good only
// while this owner lives and the object has not been cleared.
Owned<TdxSkin> NewSkin(const String& name = L"Test") { return MakeOwned<TdxSkin>(name, false, nullptr); }

// One action on a skin and on the element inside it, with the exact number of notices a listener
// must hear. The actions are plain function pointers, so their lambdas cannot capture and work on
// the two arguments alone.
struct TChangeCase {
  const char* name;
  void (*act)(TdxSkin*, TdxSkinElement*);
  int notices;
};

TEST(dxSkinObjectModel, ChangesReachTheListenersOnceOrNotAtAll) {
  const TChangeCase cases[] = {
      {"border colour", [](TdxSkin*, TdxSkinElement* e) { e->Borders()->Left()->SetColor(clRed); }, 1},
      {"nested updates", [](TdxSkin* s, TdxSkinElement* e) {
         // Two levels are opened, so the first EndUpdate leaves one open and the change to blue is
         // still held back. The last EndUpdate brings the level to 0 and sends a single notice for
         // both colour changes.
         s->BeginUpdate();
         s->BeginUpdate();
         e->SetTextColor(clRed);
         s->EndUpdate();
         e->SetTextColor(clBlue);
         s->EndUpdate();
       }, 1},
      {"cancelled update", [](TdxSkin* s, TdxSkinElement* e) {
         // CancelUpdate closes the level without the notice that EndUpdate would send, so the
         // expected count is 0 although a setter ran.
         s->BeginUpdate();
         e->SetTextColor(clRed);
         s->CancelUpdate();
       }, 0},
      {"clear", [](TdxSkin* s, TdxSkinElement*) { s->Clear(); }, 1},
      {"clear of an empty skin", [](TdxSkin* s, TdxSkinElement*) { s->Clear(), s->Clear(); }, 1},
      {"colour set to its value", [](TdxSkin*, TdxSkinElement* e) { e->SetColor(e->Color()); }, 1},
      {"alpha set to its value", [](TdxSkin*, TdxSkinElement* e) { e->SetAlpha(e->Alpha()); }, 0},
      {"image count 0 stored as 1", [](TdxSkin*, TdxSkinElement* e) { e->SetImageCount(0); }, 0},
      {"image margins", [](TdxSkin*, TdxSkinElement* e) { e->Image()->SetMargins(TRect(1, 1, 1, 1)); }, 1},
  };
  for (const TChangeCase& c : cases) {
    auto skin = NewSkin();
    TdxSkinElement* element = skin->AddGroup(L"G")->AddElement(L"E");
    skin->ClearModified();
    TNoticeCounter counter;
    // The counter joins after the group and element exist, so building them is not counted and the
    // number belongs to the action alone.
    skin->AddListener(&counter);
    c.act(skin.get(), element);
    EXPECT_EQ(counter.count, c.notices) << c.name;
    // Clear frees the element with its group.
    if (skin->GroupCount() > 0) {
      // This matters most for the case that passes 0 to SetImageCount: the stored count reads 1,
      // equal to what it was before, which is why that case expects no notice.
      EXPECT_EQ(element->ImageCount(), 1) << c.name;
    }
    // The counter is declared after the skin and so is destroyed first. Without this call the skin
    // would go into its own destruction still holding a pointer to a dead listener.
    skin->RemoveListener(&counter);
  }
}

TEST(dxSkinObjectModel, OneChangeMarksEveryLevelModifiedAndUnsorted) {
  auto skin = NewSkin();
  TdxSkinControlGroup* group = skin->AddGroup(L"G");
  TdxSkinElement* element = group->AddElement(L"E");
  // The two look-ups sort the lists of the skin and the group first. Without them the later check
  // that Sorted is false could pass although the change had reset nothing.
  skin->GetGroupByName(L"G");
  group->GetElementByName(L"E");
  skin->ClearModified();
  // The change is made as deep as the model goes here, at one border of the element, so the mark
  // has to climb through the element and the group to reach the skin.
  element->Borders()->Top()->SetThin(3);
  // The list type is spelled out because the three pointers are of different classes, and a bare
  // braced list could not deduce their common base.
  for (TdxSkinPersistent* level : std::initializer_list<TdxSkinPersistent*>{element, group, skin.get()}) {
    EXPECT_TRUE(level->Modified());
    EXPECT_FALSE(level->Sorted());
  }
}

TEST(dxSkinObjectModel, LookUpsSortLazilyAndKeepDuplicates) {
  auto skin = NewSkin();
  skin->AddColor(L"Zeta", clRed);
  skin->AddColor(L"Alpha", clBlue);
  skin->AddColor(L"Alpha", clGreen);
  TdxSkinControlGroup* late = skin->AddGroup(L"Bars");
  skin->AddGroup(L"Abc");
  // Access by index does not sort: the colours still stand in the order they were added, Zeta,
  // Alpha, Alpha.
  EXPECT_EQ(skin->Colors(0)->Name(), L"Zeta");
  // The name looked up is a group's, yet the colours are put in order as well: Zeta, Alpha, Alpha
  // becomes Alpha, Alpha, Zeta. An index taken before any look-up by name may therefore point at
  // another object afterwards.
  EXPECT_EQ(skin->GetGroupByName(L"Bars"), late);
  EXPECT_EQ(skin->Colors(0)->Name(), L"Alpha");  // the look-up sorted the list in place
  EXPECT_EQ(skin->ColorCount(), 3);
  // Two colours bear this name, and the test leaves open which of them is returned. It asks just
  // that one is found.
  ASSERT_TRUE(skin->GetColorByName(L"Alpha"));
  EXPECT_EQ(skin->GetColorByName(L"alpha"), nullptr);  // case-sensitive
  EXPECT_EQ(skin->GetColorByName(L"Missing"), nullptr);
  // From the sorted order Alpha, Alpha, Zeta, exchanging 0 and 2 brings Zeta to the front. Reading
  // by index afterwards does not sort again, so an order set by hand holds at least until the next
  // look-up.
  skin->ExchangeColors(0, 2);
  EXPECT_EQ(skin->Colors(0)->Name(), L"Zeta");
}

// A renamed group, element, colour or property is found under its new name
// only, also after the list was sorted under the old ones.
TEST(dxSkinObjectModel, ARenamedObjectIsFoundUnderItsNewName) {
  // Both functions return the common base class so that one loop can rename and compare objects of
  // four kinds. The lambdas state that return type because their own calls yield different
  // classes, which would not convert to one function pointer type.
  struct TCase {
    const char* what;
    TdxSkinCustomPersistentObject* (*add)(TdxSkin*, const String&);
    TdxSkinCustomPersistentObject* (*find)(TdxSkin*, const String&);
  };
  const TCase cases[] = {
      {"group", [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* { return s->AddGroup(n); },
       [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* { return s->GetGroupByName(n); }},
      {"element",
       [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* {
         // The loop calls this three times. The first call makes group G and the later ones reuse
         // it; a group for each call would leave B and C outside Groups(0), the one place where
         // the matching find looks.
         TdxSkinControlGroup* g = s->GroupCount() ? s->Groups(0) : s->AddGroup(L"G");
         return g->AddElement(n);
       },
       [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* { return s->Groups(0)->GetElementByName(n); }},
      {"colour", [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* { return s->AddColor(n, clRed); },
       [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* { return s->GetColorByName(n); }},
      {"property",
       [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* {
         return s->AddProperty(n, TdxSkinIntegerProperty::StaticClass());
       },
       [](TdxSkin* s, const String& n) -> TdxSkinCustomPersistentObject* { return s->GetPropertyByName(n); }},
  };
  for (const TCase& c : cases) {
    auto skin = NewSkin();
    TdxSkinCustomPersistentObject* a = c.add(skin.get(), L"A");
    c.add(skin.get(), L"B");
    c.add(skin.get(), L"C");
    // This look-up sorts A, B, C under the old names before the rename. Renaming the first to Z
    // gives Z, B, C, so a list still taken for sorted could miss Z in a search that trusts the
    // order.
    ASSERT_TRUE(c.find(skin.get(), L"B")) << c.what;
    a->SetName(L"Z");
    // The pointers are compared, not the names, so the object found must be the very one that was
    // renamed.
    EXPECT_EQ(c.find(skin.get(), L"Z"), a) << c.what;
    EXPECT_EQ(c.find(skin.get(), L"A"), nullptr) << c.what;
  }
}

TEST(dxSkinObjectModel, TextColorOfAStateComesFromItsPropertyUnlessDefault) {
  auto skin = NewSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->SetTextColor(clNavy);
  // AddProperty returns the base class; the cast is right because the object is made of the class
  // passed in the same call. The name is TextColor followed by the state, and that is how
  // GetTextColor finds it.
  static_cast<TdxSkinColor*>(e->AddProperty(L"TextColorHot", TdxSkinColor::StaticClass()))->SetValue(clRed);
  e->AddProperty(L"TextColorPressed", TdxSkinColor::StaticClass());  // stays clDefault
  // Hot has a property with a colour of its own and gives red. Pressed has a property too, but its
  // value is still clDefault, so the element's navy is used. The other states have no property and
  // fall back to navy as well.
  const std::pair<TcxButtonState, TColor> cases[] = {
      {cxbsDefault, clNavy}, {cxbsNormal, clNavy}, {cxbsHot, clRed}, {cxbsPressed, clNavy}, {cxbsDisabled, clNavy}};
  for (auto [state, expected] : cases) EXPECT_EQ(e->GetTextColor(state), expected) << int(state);
}

// A clone keeps its source's name, whatever name is passed.
TEST(dxSkinObjectModel, CloneKeepsTheSourcesNameAndAssignAppends) {
  auto skin = NewSkin(L"Source");
  skin->AddColor(L"C", clRed);
  skin->AddGroup(L"G")->AddElement(L"E")->SetColor(clBlue);
  // Clone hands over a raw pointer that belongs to the caller; Own takes it so that it is freed at
  // the end of the test.
  auto clone = Own(skin->Clone(L"Copy"));
  EXPECT_EQ(clone->Name(), L"Source");
  EXPECT_DOUBLE_EQ(clone->Version(), 1.02);
  ASSERT_EQ(clone->GroupCount(), 1);
  EXPECT_TRUE(clone->Groups(0)->Elements(0)->Compare(skin->Groups(0)->Elements(0)));
  // Assign adds to what is there and does not replace it. The clone already holds one colour and
  // one group, so both counts go from 1 to 2, with equal names side by side.
  clone->Assign(skin.get());
  EXPECT_EQ(clone->ColorCount(), 2);
  EXPECT_EQ(clone->GroupCount(), 2);
  // The description is the class name without the leading TdxSkin and without a closing Property,
  // where there is one: TdxSkinIntegerProperty gives Integer and TdxSkinColor gives Color.
  EXPECT_EQ(TdxSkinProperty::Description(TdxSkinIntegerProperty::StaticClass()), L"Integer");
  EXPECT_EQ(TdxSkinProperty::Description(TdxSkinColor::StaticClass()), L"Color");
}

// Setting an image's name loads the picture file of that name: the image
// remembers it as its source, takes its pixels and announces the change.
TEST(dxSkinObjectModel, SettingAnImagesNameLoadsThatPictureFile) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewSkin();
  TdxSkinControlGroup* group = skin->AddGroup(L"G");
  TdxSkinImage* source = group->AddElement(L"Source")->Image();
  // The picture is wider than high and its colour changes along both axes, so swapped sides or
  // shifted rows would show in the later comparison.
  SetTexture(source, 6, 4, [](int x, int y) { return FrameColor(x + y); });
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // The process id in the name keeps two test runs at the same time from writing and deleting each
  // other's file.
  const String file = String(folder) + L"lanze-skin-image-name-" + IntToStr(int(GetCurrentProcessId())) + L".png";
  source->SaveToFile(file);
  TdxSkinElement* target = group->AddElement(L"Target");
  TNoticeCounter notices;
  skin->AddListener(&notices);
  target->Image()->SetName(file);
  // The file is gone before the checks run, so the pixels compared below must have been brought
  // into memory by SetName itself.
  DeleteFileW(file.c_str());
  EXPECT_EQ(target->Image()->SourceName(), file);
  // The name that was set does not come back from Name, which is made from the element's name,
  // here Target followed by _Image.png. The path that was set is found in SourceName.
  EXPECT_EQ(target->Image()->Name(), L"Target_Image.png");
  EXPECT_EQ(target->Image()->Size(), TSize(6, 4));
  EXPECT_TRUE(target->Image()->Texture()->Compare(source->Texture()));
  EXPECT_EQ(notices.count, 1);
  skin->RemoveListener(&notices);
}

// The count goes up before the exception leaves, so a call that fails is counted too.
struct TRaisingListener : IdxSkinChangeListener {
  bool raise = true;
  int count = 0;
  void HandleSkinChange(TdxSkin*) override {
    ++count;
    if (raise) throw Exception(L"listener failed");
  }
};

TEST(dxSkinObjectModel, AListenerThatRaisesDoesNotSilenceTheSkin) {
  auto skin = NewSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  TRaisingListener listener;
  skin->AddListener(&listener);
  EXPECT_THROW(e->SetTextColor(clRed), Exception);
  // The exception passes through the notifying code to the caller of the setter, and the lock must
  // still be released on the way. A level left open would hold back the notice for the next
  // colour, and the count would stay at 1 instead of reaching 2.
  EXPECT_EQ(skin->LockCount(), 0);
  listener.raise = false;
  e->SetTextColor(clBlue);
  EXPECT_EQ(listener.count, 2);
  skin->RemoveListener(&listener);
}

// ---------------------------------------------------------------------------
// Stream
// ---------------------------------------------------------------------------

Owned<TdxSkin> RichSkin() {
  // The values are mostly unlike the defaults and unlike their neighbours, such as 1, 2, 3, 4 for
  // a rectangle and 5, 6 for a size. A field that is skipped or swapped in reading then shows up
  // as a difference.
  auto skin = NewSkin(L"Rich");
  skin->AddColor(L"ContentColor", clWhite);
  static_cast<TdxSkinStringProperty*>(skin->AddProperty(L"Title", TdxSkinStringProperty::StaticClass()))
      ->SetValue(L"Title text");
  TdxSkinControlGroup* group = skin->AddGroup(L"Bars");
  static_cast<TdxSkinRectProperty*>(group->AddProperty(L"R", TdxSkinRectProperty::StaticClass()))
      ->SetValue(TRect(1, 2, 3, 4));
  static_cast<TdxSkinSizeProperty*>(group->AddProperty(L"S", TdxSkinSizeProperty::StaticClass()))
      ->SetValue(TSize(5, 6));
  TdxSkinElement* e = group->AddElement(L"Bar");
  e->SetColor(clRed);
  e->SetImageCount(2);
  e->SetContentOffset(TRect(1, 2, 3, 4));
  e->SetTextColor(clBlue);
  e->SetMinSize(TSize(7, 8));
  e->Borders()->Bottom()->SetColor(clGreen);
  e->Borders()->Bottom()->SetThin(2);
  e->Image()->SetStates({esNormal, esHot});
  e->Image()->SetMargins(TRect(2, 2, 2, 2));
  e->Image()->SetStretch(smTile);
  e->Image()->SetImageLayout(ilVertical);
  // The 32 rows fall into four bands of 8, since y / 8 runs from 0 to 3. That gives one 8 by 8
  // frame for each pairing of the 2 images and 2 states set above, stacked as the vertical layout
  // asks.
  SetTexture(e->Image(), 8, 32, [](int, int y) { return FrameColor(y / 8); });
  e->Glyph()->SetGradientBeginColor(clYellow);
  e->Glyph()->SetGradientEndColor(clAqua);
  e->Glyph()->SetGradient(gmBackwardDiagonal);
  static_cast<TdxSkinIntegerProperty*>(e->AddProperty(L"I", TdxSkinIntegerProperty::StaticClass()))->SetValue(-3);
  static_cast<TdxSkinBooleanProperty*>(e->AddProperty(L"B", TdxSkinBooleanProperty::StaticClass()))->SetValue(true);
  // A second element with nothing set follows the full one. It covers the default values, and it
  // would be misread if reading the first element ended at a wrong byte.
  group->AddElement(L"Dock");
  return skin;
}

TEST(dxSkinStream, WhatIsWrittenReadsBackEqualAndWritesTheSameBytes) {
  REQUIRE_SKIN_ENGINE();
  auto skin = RichSkin();
  TMemoryStream first;
  skin->SaveToStream(&first);
  auto loaded = NewSkin(L"Other");
  // Saving leaves the position at the end of the stream, so it has to go back to the start before
  // the skin can be read.
  first.SetPosition(0);
  loaded->LoadFromStream(&first);
  // The reader must use up exactly what the writer produced. A byte left over would mean that the
  // two disagree about the layout, even if the fields compared below are equal.
  EXPECT_EQ(first.Position(), first.Size());
  EXPECT_EQ(loaded->Name(), L"Rich");
  ASSERT_EQ(loaded->GroupCount(), 1);
  TdxSkinControlGroup* a = skin->Groups(0);
  TdxSkinControlGroup* b = loaded->Groups(0);
  ASSERT_EQ(b->Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(a->Elements(i)->Compare(b->Elements(i))) << i;
  ASSERT_EQ(b->PropertyCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(a->Properties(i)->Compare(b->Properties(i))) << i;
  EXPECT_TRUE(skin->Properties(0)->Compare(loaded->Properties(0)));
  TMemoryStream second;
  loaded->SaveToStream(&second);
  // Equal bytes also catch what Compare might not look at, and a change in the order of the items.
  EXPECT_EQ(Bytes(first), Bytes(second));
}

// Texts are stored in the system's code page. One it cannot hold (a character
// of two code units, say) is either kept whole or refused: never read back as
// another name with stand-ins in its place.
TEST(dxSkinStream, ATextIsReadBackAsItWasOrTheSaveIsRefused) {
  REQUIRE_SKIN_ENGINE();
  struct TCase {
    const char* where;
    void (*set)(TdxSkin*, const String&);
    String (*read)(TdxSkin*);
  };
  const TCase cases[] = {
      {"skin", [](TdxSkin* s, const String& t) { s->SetName(t); }, [](TdxSkin* s) { return s->Name(); }},
      {"colour", [](TdxSkin* s, const String& t) { s->Colors(0)->SetName(t); },
       [](TdxSkin* s) { return s->Colors(0)->Name(); }},
      {"group", [](TdxSkin* s, const String& t) { s->Groups(0)->SetName(t); },
       [](TdxSkin* s) { return s->Groups(0)->Name(); }},
      {"element", [](TdxSkin* s, const String& t) { s->Groups(0)->Elements(0)->SetName(t); },
       [](TdxSkin* s) { return s->Groups(0)->Elements(0)->Name(); }},
      {"string value",
       [](TdxSkin* s, const String& t) { static_cast<TdxSkinStringProperty*>(s->Properties(0))->SetValue(t); },
       [](TdxSkin* s) { return static_cast<TdxSkinStringProperty*>(s->Properties(0))->Value(); }},
  };
  // The first text fits any code page, the second holds a character made of two code units, and
  // the third holds half of such a pair, which is not a character at all. Whether the second can
  // be stored depends on the system's code page, so both outcomes are accepted.
  for (const String& text : {String(L"Plain"), String(L"Face \U0001F600"), String(L"Lone \xD800 half")}) {
    for (const TCase& c : cases) {
      auto skin = NewSkin(L"Skin");
      skin->AddColor(L"Colour", clRed);
      skin->AddGroup(L"Group")->AddElement(L"Element");
      skin->AddProperty(L"Text", TdxSkinStringProperty::StaticClass());
      c.set(skin.get(), text);
      TMemoryStream stream;
      try {
        skin->SaveToStream(&stream);
      } catch (EdxSkin& e) {
        // A refusal has to quote the text that could not be stored, so that the user can tell
        // which name to change. The plain text must never end up here.
        EXPECT_NE(e.Message.find(text), String::npos) << c.where;
        EXPECT_NE(text, L"Plain") << c.where;
        // A refused save leaves no complete stream, so there is nothing to read back for this
        // case.
        continue;
      }
      auto loaded = NewSkin(L"Other");
      stream.SetPosition(0);
      loaded->LoadFromStream(&stream);
      EXPECT_TRUE(c.read(loaded.get()) == text) << c.where;
    }
  }
}

TEST(dxSkinStream, AnEmptySkinWritesItsHeaderNameAndThreeZeros) {
  auto skin = NewSkin(L"");
  TMemoryStream stream;
  skin->SaveToStream(&stream);
  // The first zero is the length of the empty name. The other three are the counts of the skin's
  // own lists, which are written even when nothing follows them.
  EXPECT_EQ(Bytes(stream), TStreamBytes().Header(1.02).Int(0).Int(0).Int(0).Int(0).data);
}

// One group with one element whose records carry no picture, in the layout of
// `version`: the gradient fields only from 1.02 on.
std::string OneElementStream(double version, int imageCount = 1, const std::string& propertyClass = "") {
  // The bytes are put together by hand and not by SaveToStream, so the reader is held to a fixed
  // layout. A mistake made alike in writing and reading would pass a round trip but not this.
  TStreamBytes s;
  s.Header(version).Str("Hand").Int(1).Str("TdxSkinColor").Str("C").Int(0x123456).Int(0).Int(1).Str("G").Int(1);
  s.Str("E").Int(clDefault).Byte1(255).Int(imageCount).Rect(0, 0, 0, 0);
  // An element carries two picture records of the same form, one for Image and one for Glyph. The
  // closing zero of each is the length of its picture data, so no pixels follow.
  for (int image = 0; image < 2; ++image) {
    s.Rect(1, 2, 3, 4).Byte1(0).Word2(0x0003).Byte1(1);
    if (version >= 1.02) s.Int(0x0000FF).Int(0x00FF00).Byte1(1);
    s.Int(0);
  }
  for (const char* side : {"Left", "Top", "Right", "Bottom"}) s.Str("TdxSkinBorder").Str(side).Int(clNone).Int(1);
  s.Int(clDefault).Int(0).Int(0);
  // Without a class name the element's property count is 0. With one, a single property named P
  // with the value 7 is written, and the reader has to find its class by that name. The zero after
  // it is the group's own property count.
  if (propertyClass.empty())
    s.Int(0);
  else
    s.Int(1).Str(propertyClass).Str("P").Int(7);
  s.Int(0);
  return s.data;
}

TEST(dxSkinStream, GradientFieldsAreReadFromVersion102On) {
  REQUIRE_SKIN_ENGINE();
  // The values stand on both sides of the gate, with 1.01 just below it and 1.02 on it. 1.5 shows
  // that a stream with a higher number than the engine writes itself is read in the 1.02 layout
  // and not refused.
  const std::pair<double, bool> cases[] = {{1.0, false}, {1.01, false}, {1.02, true}, {1.5, true}};
  for (auto [version, hasGradient] : cases) {
    auto skin = NewSkin();
    // The four extra bytes do not belong to the skin, and the reader must stop right before them,
    // at Size - 4. Reading gradient fields that are not there, or missing ones that are, would end
    // at another place.
    auto stream = StreamOf(OneElementStream(version) + "tail");
    skin->LoadFromStream(stream.get());
    EXPECT_EQ(stream->Position(), stream->Size() - 4) << version;
    EXPECT_DOUBLE_EQ(skin->Version(), version);
    ASSERT_EQ(skin->GroupCount(), 1) << version;
    TdxSkinImage* image = skin->Groups(0)->Elements(0)->Image();
    // Where the stream has no gradient fields, the image keeps its defaults, clNone and
    // gmHorizontal. The byte 1 in the newer layout is gmVertical.
    EXPECT_EQ(image->GradientBeginColor(), hasGradient ? 0x0000FF : clNone) << version;
    EXPECT_EQ(image->Gradient(), hasGradient ? gmVertical : gmHorizontal) << version;
    EXPECT_EQ(image->Stretch(), smTile) << version;
    EXPECT_EQ(image->Margins(), TRect(1, 2, 3, 4)) << version;
    EXPECT_TRUE(image->States().Contains(esHot)) << version;
  }
}

// Streams refused whole: the skin keeps what it had and nobody hears of it.
TEST(dxSkinStream, ABadStreamLeavesTheSkinAsItWasAndSaysWhy) {
  REQUIRE_SKIN_ENGINE();
  std::string truncated = OneElementStream(1.02);
  truncated.resize(truncated.size() - 9);
  // This name claims a length of 0x7FFFFFF0 with no byte behind it, and the next stream claims
  // 0x10000000 items in the same way. Both numbers have to be checked against the data that is
  // left before anything is done with them.
  std::string hugeName = TStreamBytes().Header(1.02).Int(0x7FFFFFF0).data;
  std::string hugeCount = TStreamBytes().Header(1.02).Str("N").Int(0x10000000).data;
  // The first stream differs from a good one in the case of one letter of the signature.
  // TdxSkinElement is a real class but no property class, and it is refused with the same reason
  // as a name that no class has.
  const std::pair<const char*, std::string> cases[] = {
      {"Invalid stream format", TStreamBytes().Int(6).data + "dxSkiN" + std::string(8, '\0')},
      {"older than the current", OneElementStream(0.99)},
      {"not a skin property class", OneElementStream(1.02, 1, "TdxSkinElement")},
      {"not a skin property class", OneElementStream(1.02, 1, "TNoSuchClass")},
      {"image count below 1", OneElementStream(1.02, 0)},
      {"ends too soon", truncated},
      {"ends too soon", hugeName},
      {"count does not fit", hugeCount},
  };
  for (const auto& [message, bytes] : cases) {
    auto skin = NewSkin(L"Kept");
    skin->AddGroup(L"Old")->AddElement(L"E");
    TNoticeCounter counter;
    skin->AddListener(&counter);
    auto stream = StreamOf(bytes);
    try {
      skin->LoadFromStream(stream.get());
      // The failure is recorded without leaving the test, so the checks below still tell whether
      // the skin was changed.
      ADD_FAILURE() << message << ": no error";
    } catch (EdxSkin& e) {
      // The expected text is widened one char at a time, which is right because these fragments
      // are plain ASCII. A fragment is enough here, as the full message may carry more around it.
      EXPECT_NE(e.Message.find(String(message, message + strlen(message))), String::npos) << e.what();
    }
    // Some of these streams fail late, after a colour, a group and part of an element have been
    // read. None of that may reach the skin or its listeners before the whole stream has proved
    // good.
    EXPECT_EQ(counter.count, 0) << message;
    EXPECT_EQ(skin->Name(), L"Kept") << message;
    ASSERT_EQ(skin->GroupCount(), 1) << message;
    EXPECT_EQ(skin->Groups(0)->Name(), L"Old") << message;
    skin->RemoveListener(&counter);
  }
}

// The reasons a stream is refused are the skin engine's texts: a translation
// of them is what the user reads.
TEST(dxSkinStream, TheReasonsAStreamIsRefusedAreTranslated) {
  REQUIRE_SKIN_ENGINE();
  std::string truncated = OneElementStream(1.02);
  truncated.resize(truncated.size() - 9);
  TScopedTranslation translation{{&sdxSkinInvalidStreamFormat, L"流格式无效"},
                                 {&sdxSkinOldFormat, L"皮肤数据版本过旧"},
                                 {&sdxSkinDamagedStream, L"皮肤数据已损坏：%s"},
                                 {&sdxSkinDataEndsTooSoon, L"数据过早结束"},
                                 {&sdxSkinCountDoesNotFit, L"计数超出数据"},
                                 {&sdxSkinNoPropertyClass, L"“%s”不是皮肤属性类"},
                                 {&sdxSkinImageCountBelowOne, L"元素“%s”的图像数小于 1"}};
  // A reason for damage is made of two texts, and both must be translated. The frame 皮肤数据已损坏：%s
  // filled with 数据过早结束 gives 皮肤数据已损坏：数据过早结束. A wrong format and an old version have texts of their
  // own and are not put into that frame.
  const std::pair<const wchar_t*, std::string> cases[] = {
      {L"流格式无效", TStreamBytes().Int(6).data + "dxSkiN" + std::string(8, '\0')},
      {L"皮肤数据版本过旧", OneElementStream(0.99)},
      {L"皮肤数据已损坏：数据过早结束", truncated},
      {L"皮肤数据已损坏：计数超出数据", TStreamBytes().Header(1.02).Str("N").Int(0x10000000).data},
      {L"皮肤数据已损坏：“TNoSuchClass”不是皮肤属性类", OneElementStream(1.02, 1, "TNoSuchClass")},
      {L"皮肤数据已损坏：元素“E”的图像数小于 1", OneElementStream(1.02, 0)},
  };
  for (const auto& [message, bytes] : cases) {
    auto skin = NewSkin();
    auto stream = StreamOf(bytes);
    try {
      skin->LoadFromStream(stream.get());
      ADD_FAILURE() << "no error";
    } catch (EdxSkin& e) {
      EXPECT_EQ(e.Message, String(message));
    }
  }
}

// A program that hands the engine a class or a limit it cannot use reads why
// in the engine's own texts, so a translation applies there too.
TEST(dxSkinObjectModel, RefusedArgumentsAreToldInTheEnginesTexts) {
  TScopedTranslation translation{{&sdxSkinNotPropertyClass, L"不是皮肤属性类"},
                                 {&sdxSkinNotElementClass, L"不是皮肤元素类"},
                                 {&sdxSkinCacheListLimitBelowOne, L"缓存列表至少保留一个渲染，而不是 %d"}};
  auto skin = NewSkin();
  TdxSkinControlGroup* group = skin->AddGroup(L"G");
  TdxSkinElementCacheList list;
  // These actions capture the skin, the group and the list, so they need std::function; a plain
  // function pointer could not hold them.
  const std::pair<const wchar_t*, std::function<void()>> cases[] = {
      {L"不是皮肤属性类", [&] { skin->AddProperty(L"P", TdxSkinElement::StaticClass()); }},
      {L"不是皮肤元素类", [&] { group->AddElementEx(L"E", TdxSkinImage::StaticClass()); }},
      {L"缓存列表至少保留一个渲染，而不是 0", [&] { list.SetCacheListLimit(0); }},
  };
  for (const auto& [message, act] : cases) {
    try {
      act();
      ADD_FAILURE() << "no error";
    } catch (EdxSkin& e) {
      EXPECT_EQ(e.Message, String(message));
    }
  }
  // The class is checked before anything is added, so a refused call leaves no half-made property
  // or element behind.
  EXPECT_EQ(skin->PropertyCount(), 0);
  EXPECT_EQ(group->Count(), 0);
}

TEST(dxSkinStream, AGoodLoadIsAnnouncedOnce) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewSkin();
  TNoticeCounter counter;
  skin->AddListener(&counter);
  auto stream = StreamOf(OneElementStream(1.02));
  skin->LoadFromStream(stream.get());
  // The load brings in a colour, a group and an element, yet the listener hears one notice for all
  // of it. The lock count back at 0 shows that later changes will be announced again.
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(skin->LockCount(), 0);
  skin->RemoveListener(&counter);
}

TEST(dxSkinStream, PictureDataIsDecodedInsideItsWindowOnly) {
  REQUIRE_SKIN_ENGINE();
  // A picture record whose PNG is followed at once by the next element: the
  // decoder must stop at the record's end, and the next fields stay intact.
  auto skin = RichSkin();
  TMemoryStream stream;
  skin->SaveToStream(&stream);
  auto loaded = NewSkin();
  stream.SetPosition(0);
  loaded->LoadFromStream(&stream);
  TdxSkinElement* bar = loaded->GetGroupByName(L"Bars")->GetElementByName(L"Bar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->Image()->Texture()->Height(), 32);
  // The borders are stored after the two picture records of their element. A decoder that read
  // past the end of the picture would shift these fields, and the element Dock after them.
  EXPECT_EQ(bar->Borders()->Bottom()->Thin(), 2);
  EXPECT_TRUE(loaded->GetGroupByName(L"Bars")->GetElementByName(L"Dock"));
}

TEST(dxSkinPartStream, ReadsAndSeeksStayInTheWindow) {
  auto source = StreamOf("0123456789");
  TdxSkinPartStream part(source.get());
  // The window runs from offset 2 up to but not including 6, so it holds the four bytes 2345, and
  // positions inside it count from 0.
  part.Initialize(2, 6);
  EXPECT_EQ(part.Size(), 4);
  struct TSeekCase {
    Int64 offset;
    TSeekOrigin origin;
    Int64 result;
  };
  // A target outside the window is moved to its nearest end. From the start, 9 becomes 4 and -5
  // becomes 0; from the end, 4 - 1 is 3, 4 + 5 becomes 4 and 4 - 9 becomes 0.
  const TSeekCase cases[] = {{0, soBeginning, 0}, {3, soBeginning, 3}, {9, soBeginning, 4}, {-5, soBeginning, 0},
                             {-1, soEnd, 3},      {5, soEnd, 4},       {-9, soEnd, 0}};
  for (const TSeekCase& c : cases) EXPECT_EQ(part.Seek(c.offset, c.origin), c.result) << c.offset << " " << int(c.origin);
  part.Seek(1, soBeginning);
  char buffer[8] = {};
  // Position 1 in the window is offset 3 in the source, so of the 8 bytes asked for, 3 are left:
  // 345. The next read returns 0 and does not move the source beyond offset 6, the end of the
  // window.
  EXPECT_EQ(part.Read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "345");
  EXPECT_EQ(part.Read(buffer, 8), 0);
  EXPECT_EQ(source->Position(), 6);
}

}  // namespace

namespace {

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts with all bits set and is
// inverted at the end.
uint32_t PngCrc(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The term 0u - (c & 1) is all ones when the lowest bit is set and 0 otherwise, so the
    // polynomial is applied only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// PNG data whose chunks are sound but whose compressed pixels are not: the
// picture cannot be decoded, and a save keeps the bytes as they were read.
TEST(dxSkinStream, APictureThatDoesNotDecodeIsWrittenBackAsItWasRead) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewSkin(L"P");
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  SetTexture(e->Image(), 8, 8, [](int x, int y) { return Rgb(Byte(x * 30), Byte(y * 30), 7); });
  TMemoryStream saved;
  skin->SaveToStream(&saved);
  std::string bytes = Bytes(saved);
  // A PNG chunk is a length of four bytes, the type, the data and a CRC. With the type at idat,
  // the length stands at idat - 4 with its high byte first, the data starts at idat + 4, and the
  // CRC follows at idat + 4 + length.
  const size_t idat = bytes.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const uint32_t length = uint32_t(Byte(bytes[idat - 4])) << 24 | uint32_t(Byte(bytes[idat - 3])) << 16 |
                          uint32_t(Byte(bytes[idat - 2])) << 8 | Byte(bytes[idat - 1]);
  // The data is overwritten in place and keeps its length, so the lengths stored in the chunk and
  // in the skin stream stay true and only the decoding can fail.
  for (uint32_t i = 0; i < length; ++i) bytes[idat + 4 + i] = char(0xA5 ^ i);
  // The CRC covers the type and the data but not the length field, hence 4 + length bytes from
  // idat. It is stored with the high byte first, so the loop below shifts by 24, 16, 8 and 0.
  const uint32_t crc = PngCrc(reinterpret_cast<const unsigned char*>(bytes.data() + idat), 4 + length);
  for (int i = 0; i < 4; ++i) bytes[idat + 4 + length + i] = char(crc >> (24 - 8 * i));
  auto loaded = NewSkin(L"Other");
  auto stream = StreamOf(bytes);
  loaded->LoadFromStream(stream.get());
  TdxSkinElement* le = loaded->Groups(0)->Elements(0);
  TSkinDib dib(10, 10);
  // Drawing makes the skin try to decode the picture. The save after it therefore shows that the
  // bytes read are kept even once decoding has failed.
  le->Draw(dib.DC(), TRect(0, 0, 10, 10));
  TMemoryStream again;
  loaded->SaveToStream(&again);
  EXPECT_TRUE(Bytes(again) == bytes);
  // A copy of the skin keeps them too.
  TObjectPtr<TdxSkin> copy(loaded->Clone(String()));
  TMemoryStream copied;
  copy->SaveToStream(&copied);
  // The name is part of the stream, so equal bytes also depend on the clone keeping the name P and
  // not taking the one it was passed.
  EXPECT_TRUE(Bytes(copied) == bytes);
}

}  // namespace

// An element class of a program's own, added through AddElementEx.
class TTestOwnElement : public TdxSkinElement {
  DECLARE_CLASS(TTestOwnElement, TdxSkinElement)
};

// The last argument makes an object when nothing but the class is known, as with AddElementEx,
// which is handed just StaticClass().
IMPLEMENT_CLASS(TTestOwnElement, TdxSkinElement, (ConstructPlain<TTestOwnElement>))

namespace {

// An object given itself appends a copy of each thing it holds, as from any
// other source, and comes back: it does not copy its own copies for ever. A
// picture read from a stream and not drawn yet keeps its pixels.
TEST(dxSkinObjectModel, AssignFromItselfAppendsOneCopyAndKeepsThePicture) {
  REQUIRE_SKIN_ENGINE();
  auto source = NewSkin();
  source->AddColor(L"C", clRed);
  TdxSkinElement* e = source->AddGroup(L"G")->AddElement(L"E");
  e->AddProperty(L"P", TdxSkinIntegerProperty::StaticClass());
  SetTexture(e->Image(), 4, 2, [](int x, int) { return FrameColor(x); });
  TMemoryStream stream;
  source->SaveToStream(&stream);
  stream.SetPosition(0);
  auto skin = NewSkin();
  skin->LoadFromStream(&stream);   // its pictures wait to be drawn
  TdxSkinElement* element = skin->Groups(0)->Elements(0);
  // The element holds one property, so a single pass of copying ends with two. This comes before
  // anything asks for the picture, so it is assigned while its pixels are still waiting in their
  // stored form.
  element->Assign(element);
  EXPECT_EQ(element->PropertyCount(), 2);
  EXPECT_EQ(element->Image()->Size(), TSize(4, 2));
  EXPECT_TRUE(element->Image()->Texture()->Compare(e->Image()->Texture()));
  skin->Groups(0)->Assign(skin->Groups(0));
  EXPECT_EQ(skin->Groups(0)->Count(), 2);
  // The group assigned to itself above already counts 2 elements. Here the skin's one colour and
  // one group become two of each, which shows that the copies just added are not copied again.
  skin->Assign(skin.get());
  EXPECT_EQ(skin->ColorCount(), 2);
  EXPECT_EQ(skin->GroupCount(), 2);
}

// A copy is of the class of what it copies, a program's own element class
// included: a group or skin copied keeps its elements' classes.
TEST(dxSkinObjectModel, ACopyOfAnElementOfAnOwnClassIsOfThatClass) {
  auto skin = NewSkin();
  TdxSkinControlGroup* group = skin->AddGroup(L"G");
  group->AddElementEx(L"Own", TTestOwnElement::StaticClass())->SetColor(clRed);
  auto copy = Own(skin->Clone(L"Copy"));
  ASSERT_EQ(copy->GroupCount(), 1);
  ASSERT_EQ(copy->Groups(0)->Count(), 1);
  TdxSkinElement* element = copy->Groups(0)->Elements(0);
  EXPECT_EQ(element->ClassType(), TTestOwnElement::StaticClass());
  EXPECT_EQ(element->Color(), clRed);
  auto* clone = group->Elements(0)->Clone();
  EXPECT_EQ(clone->ClassType(), TTestOwnElement::StaticClass());
  // Clone returns an object that no group holds, so the test has to free it itself.
  TObject::Free(clone);
}

// A picture file that cannot be read (missing, or no picture) is refused and
// the image keeps what it had, a picture read from a stream and not drawn yet
// included, with its source name.
TEST(dxSkinObjectModel, APictureFileThatCannotBeReadLeavesTheImageAsItWas) {
  REQUIRE_SKIN_ENGINE();
  auto source = NewSkin();
  TdxSkinElement* e = source->AddGroup(L"G")->AddElement(L"E");
  SetTexture(e->Image(), 4, 2, [](int x, int) { return FrameColor(x); });
  TMemoryStream stream;
  source->SaveToStream(&stream);
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const String garbage = String(folder) + L"lanze-skin-no-picture-" + IntToStr(int(GetCurrentProcessId())) + L".png";
  {
    auto file = MakeOwned<TMemoryStream>();
    file->WriteBuffer("no picture here", 15);
    file->SaveToFile(garbage);
  }
  // The two files fail at different points: the first cannot be opened, while the second opens and
  // then proves to be no picture.
  const String files[] = {String(folder) + L"lanze-skin-no-such-file.png", garbage};
  for (const String& file : files) {
    // The skin is read afresh for each file, so both cases start with a picture that has not been
    // decoded yet.
    stream.SetPosition(0);
    auto skin = NewSkin();
    skin->LoadFromStream(&stream);   // its pictures wait to be drawn
    TdxSkinImage* image = skin->Groups(0)->Elements(0)->Image();
    const String sourceName = image->SourceName();
    EXPECT_ANY_THROW(image->LoadFromFile(file));
    EXPECT_EQ(image->SourceName(), sourceName);
    // The size and pixels are asked for only after the failed load. Asking before it could decode
    // the picture and so lose the state this test is about.
    EXPECT_EQ(image->Size(), TSize(4, 2));
    EXPECT_TRUE(image->Texture()->Compare(e->Image()->Texture()));
  }
  DeleteFileW(garbage.c_str());
}

}  // namespace

// A skin of a program's own class whose writing fails part of the way, as a
// picture that cannot be encoded makes it fail.
class TTestFailingSaveSkin : public TdxSkin {
  DECLARE_CLASS(TTestFailingSaveSkin, TdxSkin)

 public:
  TTestFailingSaveSkin() : TdxSkin(L"Failing", false, nullptr) {}
  void SaveToStream(TStream* AStream) override {
    // Some bytes go out before the exception. A save that wrote straight into the target file
    // would by then have destroyed what was stored there.
    AStream->WriteBuffer("dxSk", 4);
    throw EdxSkin(L"cannot be written");
  }
};

IMPLEMENT_CLASS(TTestFailingSaveSkin, TdxSkin, nullptr)

namespace {

// A skin that cannot be written leaves the file it was to replace as it was:
// the user's stored skin is not lost to a half-written one.
TEST(dxSkinStream, ASaveThatFailsLeavesTheStoredFileAsItWas) {
  REQUIRE_SKIN_ENGINE();
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const String file = String(folder) + L"lanze-skin-failed-save-" + IntToStr(int(GetCurrentProcessId())) + L".skin";
  auto failing = MakeOwned<TTestFailingSaveSkin>();
  struct TCase {
    const char* name;
    // The methods are those of TdxSkin, and the failing class overrides just SaveToStream. Both
    // kinds of save must therefore reach that virtual method, or no exception would come.
    void (TdxSkin::*save)(const String&);
    void (TdxSkin::*load)(const String&);
  };
  const TCase cases[] = {{"skin file", &TdxSkin::SaveToFile, &TdxSkin::LoadFromFile},
                         {"container file", &TdxSkin::SaveToBinaryFile, &TdxSkin::LoadFromBinaryFile}};
  for (const TCase& c : cases) {
    auto stored = NewSkin(L"Stored");
    stored->AddColor(L"C", clRed);
    (stored.get()->*c.save)(file);
    // The good skin was saved under this same path just before, so the failing save has a file to
    // replace. The load below must find the name Stored and one colour, not a file cut off after
    // four bytes.
    EXPECT_THROW((failing.get()->*c.save)(file), EdxSkin) << c.name;
    auto loaded = NewSkin(L"X");
    (loaded.get()->*c.load)(file);
    EXPECT_EQ(loaded->Name(), L"Stored") << c.name;
    EXPECT_EQ(loaded->ColorCount(), 1) << c.name;
  }
  DeleteFileW(file.c_str());
}

}  // namespace
