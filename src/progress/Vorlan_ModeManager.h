// The mode registry: the game modes on offer, their level counts and unlock rules, and the
// per-mode progress kept in the record's mode list. The first registry created survives every
// screen load; a later one removes itself at once.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/list.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"
#include "progress/SaveData.h"

namespace vorlan {

VD_NAMED_ENUM(ModeTypes, Default, Endless, Simulator)

struct ModeUnlockConditions {
  ModeTypes modeType = ModeTypes::Default;
  int levels = 0;
  static void Describe(vd::Describer<ModeUnlockConditions>& d);
};

struct GameModeHandler {
  ModeTypes modeType = ModeTypes::Default;
  int totalLevels = 0;
  std::vector<ModeUnlockConditions> unlockConditions;
  static void Describe(vd::Describer<GameModeHandler>& d);
};

class Vorlan_ModeManager : public vd::Component {
 public:
  static vd::Ref<Vorlan_ModeManager> Instance;
  // The registry, made from its template when there is none yet, whichever screen comes first;
  // null, with an error line, when there is no content to make it from.
  static Vorlan_ModeManager* Ensure();

  bool resetData = false;
  vd::List<Modes_Data> modesData;
  std::vector<GameModeHandler> gameModes;

  void Initialize();
  void CheckConditions();
  void UnlockMode(const std::string& modeName);
  bool ChecklockMode(const std::string& modeName);
  Modes_Data* GetMode_Data(const std::string& modeName);
  int GetMode_Index(const std::string& modeName);
  void UpdateUnlockLevels(const std::string& modeName, int unlckLevels);
  // What opens the named mode, as the player reads it: "Win 3 levels of Default to open Endless".
  std::string LockedMessage(const std::string& modeName) const;
  // Brings the registry in step with a record that replaced the old one during the run (the main
  // menu's reset): the mode entries are built anew from the configuration and evaluated.
  void AdoptNewRecord();

  void OnCreated() override;
  static void Describe(vd::Describer<Vorlan_ModeManager>& d);

 private:
  void SaveModesData();
  void FollowMainRoad(const std::string& modeName);
  void BuildEntries(vd::List<Modes_Data>& list);
  void KeepToConfiguration(vd::List<Modes_Data>& list) const;
  void Evaluate(vd::List<Modes_Data>& list);
};

}  // namespace vorlan
