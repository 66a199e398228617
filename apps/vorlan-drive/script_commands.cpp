/*
 * Starts from a default-constructed command list, passes it to each subsystem's register function
 * in turn and returns it by value, so every call builds the list anew.
 */
#include "vorlan-drive/script_commands.h"

#include "gameplay/GameplayScript.h"
#include "platform/desktop/desktop_commands.h"
#include "platform/script/commands.h"
#include "session/GameScript.h"

namespace vorlan {

vd::ScriptCommands GameScriptCommands() {
  vd::ScriptCommands commands;
  vd::RegisterAdScriptCommands(commands);
  vd::RegisterDailyScriptCommands(commands);
  vd::RegisterPhysicsScriptCommands(commands, "Player");
  RegisterGameScript(commands);
  RegisterGameplayScript(commands);
  vd::RegisterDesktopScriptCommands(commands);
  return commands;
}

}  // namespace vorlan
