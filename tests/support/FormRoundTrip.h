// A form written to the component stream and read back into a new, empty form, as a
// program stores and loads its forms. The read raises what the reader raises.
#pragma once

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "tests/support/TestObjects.h"

inline Owned<TForm> ReadBackForm(TForm* AForm) {
  Owned<TMemoryStream> stored(Make<TMemoryStream>());
  {
    TWriter writer(stored.get());
    writer.WriteRootComponent(AForm);
  }
  stored->SetPosition(0);
  Owned<TForm> read(Make<TForm>(nullptr, 0));
  TReader reader(stored.get());
  reader.ReadRootComponent(read.get());
  return read;
}
