// Every editor kind's settings, each moved off its default, are written with
// a form, read back and written again: the second store must be the first.
// A setting lost, a mark of an assigned value dropped or a value the reading
// order changes shows as a difference between the two.
#include "platform/WinApi.h"
#include "editors/core/cxEdit.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string StoredEditText(TComponent* ARoot) {
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), ARoot);
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  return std::string(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
}

// Moves every published value of AObject (and of the settings objects it
// holds, and of three items given to each empty collection) off where it
// is: the next enumeration value, an integer 7 higher,
// the first set member toggled, a float 1.5 higher, a string with an "x"
// more. What a setter refuses stays. The name, the place and size, the
// parent links and the mask (whose text must compile) are left alone.
void MoveOffDefaults(TObject* AObject, int ADepth) {
  if (ADepth > 3) return;
  for (const TPropInfo* p : AObject->ClassType()->Properties()) {
    const std::string name = UTF8Encode(p->Name);
    if (name == "Name" || name == "EditMask" || name == "Left" || name == "Top" || name == "Width" ||
        name == "Height" || name.rfind("Parent", 0) == 0 || name == "Visible" || name == "Align")
      continue;
    try {
      switch (p->Kind()) {
        case tkEnumeration:
          if (p->CanWrite(pvOrd)) {
            Int64 v = p->GetOrd(AObject) + 1;
            if (v > p->PropType->MaxValue) v = p->PropType->MinValue;
            p->SetOrd(AObject, v);
          }
          break;
        case tkInteger:
        case tkInt64:
          if (p->CanWrite(pvOrd)) p->SetOrd(AObject, p->GetOrd(AObject) + 7);
          break;
        case tkSet:
          if (p->CanWrite(pvOrd)) p->SetOrd(AObject, p->GetOrd(AObject) ^ 1);
          break;
        case tkFloat:
          if (p->CanWrite(pvFloat)) p->SetFloat(AObject, p->GetFloat(AObject) + 1.5);
          break;
        case tkUString:
        case tkWString:
        case tkLString:
        case tkString:
          if (p->CanWrite(pvStr)) p->SetStr(AObject, p->GetStr(AObject) + L"x");
          break;
        case tkClass:
          if (p->CanRead(pvObj)) {
            TObject* value = p->GetObj(AObject);
            if (auto* items = dynamic_cast<TCollection*>(value)) {
              if (items->Count() == 0)
                for (int i = 0; i < 3; ++i) MoveOffDefaults(items->Add(), ADepth + 1);
            } else if (dynamic_cast<TPersistent*>(value) && !dynamic_cast<TComponent*>(value)) {
              MoveOffDefaults(value, ADepth + 1);
            }
          }
          break;
        default:
          break;
      }
    } catch (const Exception&) {
      // A value the setter refuses: the setting keeps what it had.
    }
  }
}

}  // namespace

// A style font among them: an editor that stores no ParentFont (the image
// editor) keeps its font, and its mark, through the reading.
TEST(cxEditStoredSettings, EveryEditorKindsSettingsComeBackAsTheyWereStored) {
  int kinds = 0;
  for (TClass c : RegisteredClasses()) {
    if (!c->Create || !c->InheritsFrom(TcxCustomEdit::StaticClass())) continue;
    Owned<TForm> form(Make<TForm>(nullptr, 0));
    auto* edit = dynamic_cast<TcxCustomEdit*>(c->NewInstance(form.get()));
    if (!edit) continue;
    ++kinds;
    edit->SetName(L"E");
    edit->SetParent(form.get());
    MoveOffDefaults(edit->Properties(), 0);
    MoveOffDefaults(edit, 0);
    const std::string stored = StoredEditText(form.get());
    // An editor's own settings given its active ones are the same object:
    // nothing of them changes.
    edit->Properties()->Assign(edit->Properties());
    EXPECT_EQ(StoredEditText(form.get()), stored) << UTF8Encode(c->Name) << " assigned from itself";
    Owned<TMemoryStream> binary(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    binary->SetPosition(0);
    Owned<TForm> read(Make<TForm>(nullptr, 0));
    try {
      ReadComponentFromStream(binary.get(), read.get());
    } catch (const Exception& e) {
      ADD_FAILURE() << UTF8Encode(c->Name) << " is not read back: " << UTF8Encode(e.Message);
      continue;
    }
    EXPECT_EQ(StoredEditText(read.get()), stored) << UTF8Encode(c->Name);
  }
  EXPECT_GT(kinds, 20);
}
