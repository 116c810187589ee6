// The check of a metafile's records before the system is given them.
#pragma once

#include "platform/core/System.h"

#include <cstddef>

namespace metafilerecords {

// Whether an enhanced metafile (its header record onwards, `size` bytes
// available) is one the system reads and plays within its own bytes, handle
// table and bounded work.
bool EnhancedMetafileIsSound(const Byte* data, size_t size);

// The same for an old-style metafile's records (its METAHEADER onwards, `size`
// bytes as its header counts them), as the system converts them.
bool WinMetafileIsSound(const Byte* data, size_t size);

}  // namespace metafilerecords
