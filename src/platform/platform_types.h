// The component types of the platform that content may name.
#pragma once

namespace vd {

// Adds them to TypeRegistry::Global(); calling it again changes nothing.
void RegisterPlatformTypes();

}  // namespace vd
