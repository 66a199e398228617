// selection/: the mode, level and vehicle selection screens with their records and the layout
// operations.
//
// The two presentations of the selection screens' entries.
#pragma once

#include "platform/core/named_enum.h"

namespace vorlan {

VD_NAMED_ENUM(ShowType, list, single)

}  // namespace vorlan
