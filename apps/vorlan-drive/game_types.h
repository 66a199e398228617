// Every component type that content files may name, the platform's and the game's, in one list;
// it sits at the top, beside the executable, because it knows every subsystem.
#pragma once

namespace vorlan {

// Adds them to the platform's type registry and connects the session to the saved progress below
// it. Calling it again changes nothing.
void RegisterGameTypes();

}  // namespace vorlan
