// Typing into a masked editor with damaged masks: standard, expression and
// extended expression masks, mutated as a hostile stored form could hold them,
// then keys, characters, selections, clicks, pasted and set texts as a user and
// the program give them. Nothing may raise but the library's own errors where
// a caller asks for them (a wrong mask, a wrong value), and no key may crash.
#include "platform/WinApi.h"
#include "editors/core/cxMaskEdit.h"

#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Mutations.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TMaskFuzzSeed {
  TcxEditMaskKind Kind;
  const wchar_t* Mask;
};

const TMaskFuzzSeed kMaskFuzzSeeds[] = {
    {emkStandard, L"(999)000-0000"},
    {emkStandard, L"!99/99/0000;1;_"},
    {emkStandard, L">LL<ll-000;0;*"},
    {emkStandard, L"\\A\\B-09#aAcC"},
    {emkRegExpr, L"\\d+(\\p\\d{1,2})?"},
    {emkRegExpr, L"[A-Z][a-z]*( [A-Z][a-z]*)?"},
    {emkRegExpr, L"(a|b)\\1{2,3}c?"},
    {emkRegExprEx, L"'('\\d\\d\\d') '\\d\\d\\d-\\d\\d\\d\\d"},
    {emkRegExprEx, L"\\d{2}/\\d{2}/\\d{4}"},
    {emkRegExprEx, L"(\\d|1\\d|2[0-3]):[0-5]\\d"},
    {emkRegExprEx, L"'x-'(\\w'.')+"},
};
const wchar_t kMaskFuzzMaskAlphabet[] = L"()[]{}|?*+\\-^.,:/';_!<>09#LlAaCc dwsx";
// With a Lao letter and a Lao tone mark: a mark that follows no Lao letter
// once made the platform's edit control fault while it laid the text out.
const wchar_t kMaskFuzzTypedAlphabet[] = L"0123456789abcxyzABCXYZ()-:/. _'\x0E81\x0EC8";

// Exceptions that reached the application's handler: a window procedure let
// them out.
struct TMaskFuzzExceptions : TObject {
  std::vector<std::string> Messages;
  void Record(TObject*, Exception& E) { Messages.push_back(Utf8(E.Message)); }
};

Char MaskFuzzChar(std::mt19937& ARandom) {
  if (ARandom() % 8) return kMaskFuzzTypedAlphabet[ARandom() % (std::size(kMaskFuzzTypedAlphabet) - 1)];
  return static_cast<Char>(1 + ARandom() % 0x3000);
}

String MaskFuzzText(std::mt19937& ARandom, int AMaxLength) {
  String text;
  for (int i = static_cast<int>(ARandom() % static_cast<unsigned>(AMaxLength + 1)); i > 0; --i)
    text += MaskFuzzChar(ARandom);
  return text;
}

// Holds Shift or Ctrl in the thread's keyboard state while a key is sent.
struct TMaskFuzzModifiers {
  TMaskFuzzModifiers(bool AShift, bool ACtrl) {
    GetKeyboardState(Saved);
    BYTE state[256];
    std::copy(std::begin(Saved), std::end(Saved), std::begin(state));
    state[VK_SHIFT] = AShift ? 0x80 : 0;
    state[VK_CONTROL] = ACtrl ? 0x80 : 0;
    SetKeyboardState(state);
  }
  ~TMaskFuzzModifiers() { SetKeyboardState(Saved); }
  BYTE Saved[256];
};

// One action of a user or of the program on the editor. The keys and clicks
// are sent to the inner edit: thousands of rounds through the system's input
// would take minutes, and no hook or focus change is what the fuzz looks at
// (the editor's own handling of every key and character is).
void MaskFuzzAction(TcxMaskEdit* AEdit, std::mt19937& ARandom) {
  HWND inner = AEdit->InnerEdit()->GetControl()->Handle();
  const int length = GetWindowTextLengthW(inner);
  const unsigned action = ARandom() % 16;
  switch (action) {
    case 0: case 1: case 2: case 3: {
      SendMessageW(inner, WM_CHAR, MaskFuzzChar(ARandom), 0);
      break;
    }
    case 4: case 5: case 6: {
      static const WORD keys[] = {VK_BACK, VK_DELETE, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_UP, VK_DOWN};
      const WORD key = keys[ARandom() % std::size(keys)];
      TMaskFuzzModifiers modifiers(ARandom() % 3 == 0, ARandom() % 5 == 0);
      SendMessageW(inner, WM_KEYDOWN, key, 0);
      if (key == VK_BACK) SendMessageW(inner, WM_CHAR, 8, 0);
      SendMessageW(inner, WM_KEYUP, key, 0);
      break;
    }
    case 7:
      SendMessageW(inner, EM_SETSEL, ARandom() % (length + 2), ARandom() % (length + 2));
      break;
    case 8: {
      const int x = static_cast<int>(ARandom() % 200);
      SendMessageW(inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
      SendMessageW(inner, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
      break;
    }
    case 9: {
      // Text put into the edit window past the editor.
      const String text = MaskFuzzText(ARandom, 16);
      SendMessageW(inner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      break;
    }
    case 10:
      // The paste's own steps (the clipboard itself is slow to reach here).
      AEdit->SetSelText(MaskFuzzText(ARandom, 12));
      break;
    case 11:
      try {
        AEdit->SetEditValue(Variant(MaskFuzzText(ARandom, 16)));
      } catch (Exception&) {
      }
      break;
    case 12:
      try {
        AEdit->SetEditText(MaskFuzzText(ARandom, 16));
      } catch (Exception&) {
      }
      break;
    case 13:
      try {
        AEdit->ValidateEdit(false);
      } catch (Exception&) {
      }
      break;
    case 14:
      SendMessageW(inner, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ARandom() % 200, 5));
      SendMessageW(inner, WM_LBUTTONUP, 0, MAKELPARAM(0, 5));
      break;
    default:
      PumpQueuedMessages();
      break;
  }
}

// Sets a mask as a stored form or a program would: a wrong one is refused
// with the library's error and the editor keeps the previous one.
void MaskFuzzSetMask(TcxMaskEdit* AEdit, TcxEditMaskKind AKind, const String& AMask) {
  AEdit->Properties()->SetMaskKind(AKind);
  try {
    AEdit->Properties()->SetEditMask(AMask);
  } catch (EcxMaskEditError&) {
  }
}

}  // namespace

// Typed into with random masks, as the damaged stored forms and the inputs that
// once crashed it (tests/editors/core/fuzz-regressions/mask/) give them.
TEST(cxMaskEditFuzz, DamagedMasksTakeAnyInputWithoutAnEscapingError) {
  cxtest::TActiveForm active;
  TcxMaskEdit* edit = Make<TcxMaskEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  edit->SetBounds(20, 20, 200, 24);
  edit->Handle();
  PumpQueuedMessages();
  edit->InnerEdit()->GetControl()->SetFocus();
  TMaskFuzzExceptions exceptions;
  const TExceptionEvent saved = Application->OnException;
  Application->OnException = TExceptionEvent::Bind<&TMaskFuzzExceptions::Record>(&exceptions);
  TFinally restore{[&] { Application->OnException = saved; }};
  const unsigned seed = mutation::Seed(5402);
  std::mt19937 random(seed);

  // A regression input is a kind digit (0 standard, 1 expression, 2 extended)
  // and the mask; it is typed into like the damaged ones.
  for (const auto& [name, bytes] : mutation::RegressionInputs(L"mask")) {
    SCOPED_TRACE(Utf8(name));
    mutation::TCaseGuard guard("mask", name);
    if (bytes.empty()) continue;
    const String mask = UTF8ToString(std::string(bytes.begin() + 1, bytes.end()));
    MaskFuzzSetMask(edit, static_cast<TcxEditMaskKind>((bytes[0] - '0') % 3), mask);
    for (int step = 0; step < 60; ++step) MaskFuzzAction(edit, random);
    ASSERT_TRUE(exceptions.Messages.empty()) << exceptions.Messages.front();
  }
  for (int i = 0, count = mutation::Count(60); i < count; ++i) {
    SCOPED_TRACE(i);
    mutation::TCaseGuard guard("mask", seed, i);
    const TMaskFuzzSeed& seed = kMaskFuzzSeeds[i % std::size(kMaskFuzzSeeds)];
    const TcxEditMaskKind kind = random() % 8 ? seed.Kind : static_cast<TcxEditMaskKind>(random() % 3);
    const String mask = mutation::MutateText(seed.Mask, random, kMaskFuzzMaskAlphabet);
    MaskFuzzSetMask(edit, kind, mask);
    for (int step = 0; step < 20; ++step) MaskFuzzAction(edit, random);
    ASSERT_TRUE(exceptions.Messages.empty()) << exceptions.Messages.front() << " mask "
                                             << Utf8(edit->Properties()->EditMask());
  }
  // What the damaged inputs left behind goes with the editor.
  TObject::Free(edit);
}
