/*
 * Adds two dump keys and one check to a script command set; each looks up the session or the
 * record when it runs, not at registration.
 */
#include "session/GameScript.h"

#include "platform/core/json.h"
#include "progress/SaveData.h"
#include "session/GameManager.h"

namespace vorlan {

void RegisterGameScript(vd::ScriptCommands& commands) {
  commands.AddDumpKey("session", [](vd::Engine&) {
    return vd::Codec<GameManager>::Write(GameManager::Instance());
  });
  commands.AddDumpKey("progress", [](vd::Engine&) {
    // Null before a record exists, whereas the session above is made on demand.
    return SaveData::Instance ? vd::Codec<SaveData>::Write(*SaveData::Instance) : vd::Json(nullptr);
  });
  commands.Add(
      {"expect coins", {vd::ScriptArg::Count("N")}, "the coin balance of the live progress record"},
      [](vd::ScriptRunner&, const vd::ScriptCommand& command) {
        const int wanted = command.count(0);
        if (!SaveData::Instance)
          return vd::ScriptResult::Fail("coins " + std::to_string(wanted), "no progress record");
        const int coins = SaveData::Instance->Coins;
        // Exact match: with 150 coins, `expect coins 100` fails with "coins 100" against "coins
        // 150".
        if (coins == wanted)
          return vd::ScriptResult::Ok();
        return vd::ScriptResult::Fail("coins " + std::to_string(wanted),
                                      "coins " + std::to_string(coins));
      });
}

}  // namespace vorlan
