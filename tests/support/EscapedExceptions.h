// Records what a window procedure or the message loop lets out to the
// application's handler while the object lives, instead of the error box the
// application would show (and a test would wait on). Each entry is the
// exception's class and message, so a failure says what escaped.
#pragma once

#include "platform/gui/Forms.h"
#include "tests/support/TestText.h"

#include <string>
#include <vector>

struct TEscapedExceptions : TObject {
  std::vector<std::string> Messages;
  TEscapedExceptions() : Saved(Application->OnException) {
    Application->OnException = TExceptionEvent::Bind<&TEscapedExceptions::Record>(this);
  }
  ~TEscapedExceptions() override { Application->OnException = Saved; }
  TEscapedExceptions(const TEscapedExceptions&) = delete;
  TEscapedExceptions& operator=(const TEscapedExceptions&) = delete;

 private:
  void Record(TObject*, Exception& E) { Messages.push_back(Utf8(E.ClassName()) + ": " + Utf8(E.Message)); }
  TExceptionEvent Saved;
};
