// Hands an address to the desktop's opener (xdg-open) as one argument of a spawned process, never
// through a shell, and only an http or https address of the characters a URI is written with
// (IsUriText).
#pragma once

#include <string_view>

namespace vd {

// False (with a warning line) for an address that is refused or an opener that cannot start.
bool OpenWithDesktop(std::string_view address);

}  // namespace vd
