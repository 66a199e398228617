// Registers every game component type that content files may name.
#pragma once

namespace vorlan {

void RegisterGameTypes();

}  // namespace vorlan
