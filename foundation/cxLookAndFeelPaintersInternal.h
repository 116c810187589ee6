// Small geometry shared by the look-and-feel painters' own sources (not public).
#pragma once

#include "platform/core/System.h"

// R with every side moved inwards by ADelta (outwards for a negative one).
inline TRect Shrunk(const TRect& R, int ADelta) {
  return TRect(R.Left + ADelta, R.Top + ADelta, R.Right - ADelta, R.Bottom - ADelta);
}
