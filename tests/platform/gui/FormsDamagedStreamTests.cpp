// A form with components nested in panels, group boxes, pages and menus, with
// binary data (glyphs, an image list) and references between them, read from
// damaged copies of its stream and shown: each copy is read and shown or
// fails with an error of the library's own, leaving no component of its read
// behind.
#include "FormsTestSupport.h"

#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/Mutations.h"
#include "tests/support/TestObjects.h"

#include <cstdio>
#include <cstring>

namespace {

// Two intact binary form streams serve as samples: one converted from the text below, the other
// written from that same form after more controls are added in code. For each case the test copies
// one sample, mutates it and reads it into a new form, then counts the case as read or failed. An
// Exception while reading is an accepted result as long as the form is left without components,
// whereas one raised while showing a form that was read is a test failure. Each case has its own
// random generator, so it does not depend on the cases before it.
const char* const kNestedFormText = R"(object NestedForm: TForm
  Left = 10
  Top = 20
  Width = 420
  Height = 300
  Caption = 'Tree'
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 200
    Height = 150
    Caption = 'p'
    object GroupBox1: TGroupBox
      Left = 4
      Top = 4
      Width = 180
      Height = 120
      Caption = 'g'
      object Button1: TButton
        Left = 4
        Top = 16
        Width = 60
        Height = 20
        Caption = 'b'
        TabOrder = 0
      end
      object Edit1: TEdit
        Left = 70
        Top = 16
        Width = 60
        Height = 20
        TabOrder = 1
        Text = 'e'
      end
      object CheckBox1: TCheckBox
        Left = 4
        Top = 40
        Width = 60
        Height = 17
        Caption = 'c'
        TabOrder = 2
      end
      object RadioButton1: TRadioButton
        Left = 4
        Top = 60
        Width = 60
        Height = 17
        Caption = 'r'
        TabOrder = 3
      end
    end
    object Memo1: TMemo
      Left = 4
      Top = 126
      Width = 90
      Height = 20
      Lines.Strings = (
        'one'
        'two')
      TabOrder = 1
    end
  end
  object ListBox1: TListBox
    Left = 220
    Top = 8
    Width = 90
    Height = 60
    Items.Strings = (
      'x'
      'y')
    TabOrder = 1
  end
  object ComboBox1: TComboBox
    Left = 220
    Top = 80
    Width = 90
    Height = 21
    TabOrder = 2
    Items.Strings = (
      'p'
      'q')
  end
  object Label1: TLabel
    Left = 220
    Top = 110
    Width = 30
    Height = 13
    Caption = 'l'
  end
  object Bevel1: TBevel
    Left = 220
    Top = 130
    Width = 50
    Height = 20
  end
  object PopupMenu1: TPopupMenu
    Left = 300
    Top = 200
    object MenuItem1: TMenuItem
      Caption = 'm'
      object MenuItem2: TMenuItem
        Caption = 'n'
      end
    end
  end
  object ActionList1: TActionList
    Left = 340
    Top = 200
    object Action1: TAction
      Caption = 'a'
    end
  end
end
)";

mutation::Bytes StreamedBytes(TMemoryStream* stream) {
  // Takes the whole stream from its start whatever its position, so callers need not rewind after
  // writing. The bytes are copied and outlive the stream.
  const auto* p = static_cast<const Byte*>(stream->Memory());
  return mutation::Bytes(p, p + stream->Size());
}

// The result is a temporary at both places that use it: the bitmap is gone at the end of the
// statement that passes it to Add or SetGlyph.
Owned<TBitmap> NestedFormBitmap(TColor color) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(16, 16);
  bitmap->Canvas()->Brush()->SetColor(color);
  bitmap->Canvas()->FillRect(Rect(0, 0, 16, 16));
  return bitmap;
}

// The stored form, and the same form with pages, a toolbar, a tree, glyphs
// and an image list the controls refer to.
std::vector<mutation::Bytes> NestedFormStreams() {
  auto text = MakeOwned<TMemoryStream>();
  text->WriteBuffer(kNestedFormText, NativeInt(std::strlen(kNestedFormText)));
  // Writing left the position at the end, and the conversion reads from the current position; the
  // binary stream is rewound below for the same reason.
  text->SetPosition(0);
  auto binary = MakeOwned<TMemoryStream>();
  ObjectTextToBinary(text.get(), binary.get());
  std::vector<mutation::Bytes> out{StreamedBytes(binary.get())};

  // Has no owner, so this holder frees it. The components made below name the form as their owner
  // and go with it, which is why they are held by plain pointers.
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  binary->SetPosition(0);
  ReadComponentFromStream(binary.get(), form.get());
  auto* images = Make<TImageList>(form.get());
  // A reference to a component is stored by that component's name, so the list needs one for the
  // Images of the pages, toolbar and tree to reach the stream.
  images->SetName(L"ImageList1");
  for (TColor c : {clRed, clGreen, clBlue}) images->Add(NestedFormBitmap(c).get(), nullptr);
  auto* pages = Make<TPageControl>(form.get());
  pages->SetName(L"PageControl1");
  pages->SetParent(form.get());
  pages->SetBounds(10, 170, 200, 100);
  pages->SetImages(images);
  for (int i = 1; i <= 2; ++i) {
    // Owner and parent differ here: the form owns both sheet and button, while the button sits
    // inside the sheet and the sheet inside the page control.
    auto* sheet = Make<TTabSheet>(form.get());
    sheet->SetName(L"TabSheet" + std::to_wstring(i));
    sheet->SetPageControl(pages);
    sheet->SetCaption(L"t");
    auto* button = Make<TBitBtn>(form.get());
    button->SetName(L"BitBtn" + std::to_wstring(i));
    button->SetParent(sheet);
    button->SetGlyph(NestedFormBitmap(clYellow).get());
  }
  pages->SetActivePageIndex(1);
  auto* bar = Make<TToolBar>(form.get());
  bar->SetName(L"ToolBar1");
  bar->SetParent(form.get());
  bar->SetImages(images);
  for (int i = 1; i <= 2; ++i) {
    auto* button = Make<TToolButton>(form.get());
    button->SetName(L"ToolButton" + std::to_wstring(i));
    button->SetParent(bar);
    // Image indexes start at 0: ToolButton1 gets image 0 (red) and ToolButton2 image 1 (green).
    button->SetImageIndex(i - 1);
  }
  auto* tree = Make<TTreeView>(form.get());
  tree->SetName(L"TreeView1");
  tree->SetParent(form.get());
  tree->SetImages(images);
  TTreeNode* root = tree->Items()->Add(nullptr, L"root");
  // The inner call runs first and returns the child node, which becomes the parent of the
  // grandchild, making the tree three levels deep.
  tree->Items()->AddChild(tree->Items()->AddChild(root, L"child"), L"grandchild");
  auto written = MakeOwned<TMemoryStream>();
  WriteComponentToStream(written.get(), form.get());
  out.push_back(StreamedBytes(written.get()));
  return out;
}

constexpr unsigned kDamageSeed = 20261216;
constexpr int kDamagedStreams = 400;

// Reads the stream into a new form and shows what was read; false when the
// read failed, which leaves no component of it behind.
bool ReadAndShow(const mutation::Bytes& data, const std::string& what) {
  // Declared outside the try block so that the form still exists in the handler, where its
  // component count is checked after a failed read.
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  auto stream = MakeOwned<TBytesStream>(TBytes(data.begin(), data.end()));
  try {
    ReadComponentFromStream(stream.get(), form.get());
  } catch (Exception&) {
    EXPECT_EQ(form->ComponentCount(), 0) << what;
    return false;
  }
  try {
    form->Show();
    form->Update();
    PumpQueuedMessages();
    form->Hide();
  } catch (Exception& e) {
    // Records the failure without leaving the function: the case still counts as read and the
    // remaining cases still run.
    ADD_FAILURE() << what << " was read but raised " << e.ClassName() << " when shown";
  }
  return true;
}

class FormsDamagedStream : public FormsFixture {};

}  // namespace

TEST_F(FormsDamagedStream, NestedFormsAreReadAndShownOrFailCleanly) {
  const std::vector<mutation::Bytes> samples = NestedFormStreams();
  int read = 0, failed = 0;
  const unsigned seed = mutation::Seed(kDamageSeed);
  const int count = mutation::Count(kDamagedStreams);
  for (int i = 0; i < count; ++i) {
    // With a base seed of 20261216, case 3 uses 20261219. The first draw picks the sample and
    // later ones go to Mutate, so changing the order of draws changes what every case number
    // stands for.
    std::mt19937 rng(seed + static_cast<unsigned>(i));
    mutation::Bytes data = samples[rng() % samples.size()];
    mutation::Mutate(data, rng, &samples);
    mutation::TCaseGuard guard("component tree", seed, i);
    // The conditional yields the counter itself, so exactly one of the two grows per case and they
    // add up to count.
    ++(ReadAndShow(data, "stream " + std::to_string(i)) ? read : failed);
  }
  // Both outcomes must occur, or the damage was too heavy or too light to test both paths. A run
  // therefore needs at least two cases to pass.
  EXPECT_GT(read, 0);
  EXPECT_GT(failed, 0);
  std::printf("%d damaged forms: %d read, %d failed\n", count, read, failed);
}
