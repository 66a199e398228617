#include "session/GameScript.h"

#include "platform/core/json.h"
#include "progress/SaveData.h"
#include "session/GameManager.h"

namespace vorlan {

void RegisterGameScript(vd::ScriptRunner& runner) {
  runner.AddDumpKey("session",
                    [] { return vd::Codec<GameManager>::Write(GameManager::Instance()); });
  runner.AddDumpKey("progress", [] {
    return SaveData::Instance ? vd::Codec<SaveData>::Write(*SaveData::Instance) : vd::Json(nullptr);
  });
  runner.AddExpect("coins", [](vd::ScriptRunner&, const vd::ScriptCommand& command) {
    const int wanted = command.count(0);
    if (!SaveData::Instance)
      return vd::ScriptResult::Fail("coins " + std::to_string(wanted), "no progress record");
    const int coins = SaveData::Instance->Coins;
    if (coins == wanted)
      return vd::ScriptResult::Ok();
    return vd::ScriptResult::Fail("coins " + std::to_string(wanted),
                                  "coins " + std::to_string(coins));
  });
}

}  // namespace vorlan
