// A skin's change reaches user code (a skin table refreshes the root
// look-and-feel, whose followers' handlers run): that code may take the skin's
// painter out of the registry, which frees the table and the skin while the
// skin is still telling its listeners.
#include "foundation/cxLookAndFeels.h"
#include "skins/dxSkinsDefaultPainters.h"
#include "tests/skins/SkinsTestSupport.h"
#include "tests/support/GuardedHeap.h"

#include <utility>

using namespace skintest;

namespace {

constexpr const wchar_t* kProbeSkinName = L"LifetimeProbeSkin";

// Takes the skin's painter out of the registry the first time it is told.
struct TUnregisterOnChange : TObject {
  bool Done = false;
  void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) {
    if (std::exchange(Done, true)) return;
    cxGetStylePainterRegistry()->Unregister(kProbeSkinName);
  }
};

// A skin of one element, owned by a table that refreshes the root
// look-and-feel whenever the skin changes, registered under its own name.
TdxSkinElement* RegisterProbeSkin(TdxSkin*& ASkin) {
  ASkin = Make<TdxSkin>(L"Probe", false, nullptr);
  TdxSkinElement* element = ASkin->AddGroup(L"Bars")->AddElement(L"Bar");
  auto* info = Make<TdxSkinUserLookAndFeelPainterInfo>(ASkin);
  EXPECT_TRUE(cxGetStylePainterRegistry()->Register(kProbeSkinName, TdxSkinLookAndFeelPainter::Instance(), info));
  return element;
}

}  // namespace

TEST(dxSkinLifetime, ASkinFreedByAListenerOfItsChangeIsNotTouchedAgain) {
  REQUIRE_SKIN_ENGINE();
  auto follower = MakeOwned<TcxLookAndFeel>(nullptr);
  auto remover = MakeOwned<TUnregisterOnChange>();
  follower->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TUnregisterOnChange::Changed>(remover.get());

  struct Case {
    const char* Name;
    void (*Change)(TdxSkin* ASkin, TdxSkinElement* AElement);
  };
  const Case cases[] = {
      {"an element's colour set", [](TdxSkin*, TdxSkinElement* AElement) { AElement->SetColor(clRed); }},
      {"a colour added", [](TdxSkin* ASkin, TdxSkinElement*) { ASkin->AddColor(L"ContentColor", clBlue); }},
      {"an element's borders assigned", [](TdxSkin*, TdxSkinElement* AElement) {
         auto source = MakeOwned<TdxSkinBorders>();
         for (TcxBorder side : {bLeft, bTop, bRight, bBottom}) source->Items(side)->SetColor(clRed);
         AElement->Borders()->Assign(source.get());
       }},
      {"an element's border assigned", [](TdxSkin*, TdxSkinElement* AElement) {
         auto source = MakeOwned<TdxSkinBorder>();
         source->SetThin(3);
         source->SetColor(clRed);
         AElement->Borders()->Left()->Assign(source.get());
       }},
      {"an element's image assigned", [](TdxSkin*, TdxSkinElement* AElement) {
         auto source = MakeOwned<TdxSkinImage>(nullptr);
         source->SetGradientBeginColor(clRed);
         source->SetGradientEndColor(clBlue);
         source->SetStretch(smTile);
         AElement->Image()->Assign(source.get());
       }},
      {"an element's state mapping set", [](TdxSkin* ASkin, TdxSkinElement* AElement) {
         ASkin->BeginUpdate();
         SetTexture(AElement->Image(), 4, 2, [](int, int) { return Rgb(1, 2, 3); });
         AElement->Image()->SetStates({esNormal});
         ASkin->CancelUpdate();
         AElement->SetStateMapping({esNormal});
       }},
      {"a property of the skin deleted", [](TdxSkin* ASkin, TdxSkinElement*) {
         ASkin->BeginUpdate();
         TdxSkinProperty* property = ASkin->AddProperty(L"Spare", TdxSkinIntegerProperty::StaticClass());
         ASkin->CancelUpdate();
         ASkin->DeleteProperty(property);
       }},
      {"a stream loaded", [](TdxSkin* ASkin, TdxSkinElement*) {
         auto stream = MakeOwned<TMemoryStream>();
         {
           auto source = MakeOwned<TdxSkin>(L"Other", false, nullptr);
           source->AddGroup(L"Common");
           source->SaveToStream(stream.get());
         }
         stream->SetPosition(0);
         ASkin->LoadFromStream(stream.get());
       }},
      {"the program's resource loaded", [](TdxSkin* ASkin, TdxSkinElement*) {
         ASkin->SetName(dxSkinsDefaultSkinResourceName);
         ASkin->LoadFromResource(GetModuleHandleW(nullptr));
       }},
  };
  // The table given another skin resolves it, adding the groups that skin
  // lacks: each is a change of the skin, heard while the resolution runs.
  TdxSkin* replaced = nullptr;
  const auto swapSkin = [](TdxSkin* ASkin, TdxSkinElement*) {
    TObject* data = nullptr;
    cxGetStylePainterRegistry()->GetPainterData(TdxSkinLookAndFeelPainter::Instance(), data);
    auto* info = dynamic_cast<TdxSkinInfo*>(data);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->Skin(), ASkin);
    info->SetSkin(Make<TdxSkin>(L"Bare", false, nullptr));
  };
  // A guard a case: what a case freed is recycled when it ends, or loading
  // the whole built-in skin, case after case, fills the 32-bit arena.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    remover->Done = false;
    TdxSkin* skin = nullptr;
    TdxSkinElement* element = RegisterProbeSkin(skin);
    c.Change(skin, element);
    EXPECT_TRUE(remover->Done);
    TcxCustomLookAndFeelPainterClass painter = nullptr;
    EXPECT_FALSE(cxGetStylePainterRegistry()->GetPainterByName(kProbeSkinName, painter));
  }
  {
    SCOPED_TRACE("another skin given to the table");
    THeapGuard guard;
    remover->Done = false;
    RegisterProbeSkin(replaced);
    swapSkin(replaced, nullptr);
    EXPECT_TRUE(remover->Done);
    TcxCustomLookAndFeelPainterClass painter = nullptr;
    EXPECT_FALSE(cxGetStylePainterRegistry()->GetPainterByName(kProbeSkinName, painter));
    TObject::Free(replaced);   // a table lets go of its old skin without freeing it
  }
}

// The built-in skin is registered at the painter registry's first question;
// the registration tells the look-and-feels that draw with a skin, and one's
// handler takes the built-in skin's painter out of the registry again (which
// frees its table). The skin module keeps no pointer to the table that went:
// the painter then has no skin.
TEST(dxSkinLifetime, TheBuiltInSkinTakenOutByAHandlerOfItsRegistration) {
  REQUIRE_SKIN_ENGINE();
  THeapGuard guard;
  struct TUnregisterBuiltIn : TObject {
    bool Done = true;
    void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) {
      if (std::exchange(Done, true)) return;
      cxGetStylePainterRegistry()->Unregister(dxSkinsUserSkinPainterName);
    }
  } remover;
  dxSkinsDefaultPaintersFinalize();
  TdxSkin* skin = nullptr;
  RegisterProbeSkin(skin);
  auto follower = MakeOwned<TcxLookAndFeel>(nullptr);
  follower->SetSkinName(kProbeSkinName);
  follower->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TUnregisterBuiltIn::Changed>(&remover);
  // Registered again at the next question, which the skinned look-and-feel hears of.
  dxSkinsDefaultPaintersInitialize();
  remover.Done = false;
  TcxCustomLookAndFeelPainterClass painter = nullptr;
  EXPECT_FALSE(cxGetStylePainterRegistry()->GetPainterByName(dxSkinsUserSkinPainterName, painter));
  EXPECT_TRUE(remover.Done);
  EXPECT_EQ(static_cast<const TdxSkinsUserSkinPainter*>(TdxSkinsUserSkinPainter::Instance())->SkinInfo(), nullptr);
  follower.reset();
  cxGetStylePainterRegistry()->Unregister(kProbeSkinName);
  // A fresh table for the tests after this one.
  dxSkinsDefaultPaintersFinalize();
  dxSkinsDefaultPaintersInitialize();
}

namespace {

// The skin's own change handler frees the table that owns the skin.
struct TFreeTableOnSkinChange : TObject {
  TdxSkinInfo* Table = nullptr;
  int Calls = 0;
  void Changed(TObject*) {
    ++Calls;
    if (TdxSkinInfo* table = std::exchange(Table, nullptr)) TObject::Free(table);
  }
};

}  // namespace

// A table resolving a skin adds the groups and elements the skin lacks and
// sets the colour of a few elements: changes of the skin, whose own change
// handler is user code that may free the table (and the skin with it) while
// the resolution has more to do. Given a skin, or told of a change made
// elsewhere, the table touches nothing of itself after such a handler.
TEST(dxSkinLifetime, ATableFreedByItsSkinsChangeHandlerIsNotTouchedAgain) {
  REQUIRE_SKIN_ENGINE();
  struct Case {
    const char* Name;
    TdxSkinInfo* (*Make)();
  };
  const Case tables[] = {
      {"a table", [] { return static_cast<TdxSkinInfo*>(::Make<TdxSkinLookAndFeelPainterInfo>(nullptr)); }},
      {"the built-in skin's kind of table",
       [] { return static_cast<TdxSkinInfo*>(::Make<TdxSkinUserLookAndFeelPainterInfo>(nullptr)); }},
  };
  for (const Case& c : tables)
    for (bool givenTheSkin : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (givenTheSkin ? ", given the skin" : ", told of a change"));
      THeapGuard guard;
      TFreeTableOnSkinChange freer;
      TdxSkin* skin = Make<TdxSkin>(L"Sparse", false, nullptr);
      TdxSkinElement* bar = skin->AddGroup(L"Bars")->AddElement(L"Bar");
      TdxSkinInfo* table = c.Make();
      if (!givenTheSkin) table->SetSkin(skin);
      skin->SetOnChange(TNotifyEvent::Bind<&TFreeTableOnSkinChange::Changed>(&freer));
      freer.Table = table;
      if (givenTheSkin)
        table->SetSkin(skin);
      else
        bar->SetColor(clRed);
      EXPECT_EQ(freer.Table, nullptr);   // the handler was told, and freed the table
      EXPECT_GE(freer.Calls, 1);
    }
}
