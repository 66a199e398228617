// The one controller of the gameplay screen, on the object tagged "GameController": sets the
// played level up from its catalogue, follows its objectives and countdown, decides the outcome,
// pays the reward tiers and serves the screen's buttons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gameplay/Countdown.h"
#include "gameplay/LevelCatalogue.h"
#include "gameplay/LevelOutcome.h"
#include "gameplay/LevelSetup.h"
#include "gameplay/RewardPayout.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "session/GameManager.h"

namespace vd {
class VehicleController;
}

namespace vorlan {

class Vorlan_GameController : public vd::Component, public LevelController {
 public:
  // Set-up replaces the level by the session's.
  explicit Vorlan_GameController(int level = 1) { setup.SetLevel(level); }

  int levels_to_spawn_items = 8;
  std::vector<EndlessPrefabs> EndlessObjects;
  std::vector<GameModesData> gameModes;  // in the mode registry's order
  Scenes PreviousScene = Scenes::SplashScreen;
  Scenes NextScene = Scenes::SplashScreen;
  vd::TemplateRef CoinPrfab;
  vd::Ref<vd::TextLabel> MessageObj;  // its parent object is the message panel
  vd::Ref<vd::TextLabel> LevelReward;
  vd::Ref<vd::TextLabel> timespent;
  vd::Ref<vd::SceneObject> RespawnPoints;  // child n-1 for level n
  int CoinsChance = 1;
  vd::Ref<vd::Slider> healthbar;
  int HealthReductionOutOF100 = 10;
  int WreckReason = 0;  // the loss reason of a health bar that falls below 10
  int FallReason = 0;   // the loss reason of a vehicle below its level's FallHeight
  Game_Dialogues Game_Elements;
  SFX_Objects SFX_Elements;
  int PlayableLevels = 6;
  bool ShowLevelObjective = true;
  bool ReasonBased = false;
  std::vector<GameOver> States;
  float GameWinDelay = 0.0f;
  float GameLooseDelay = 0.0f;
  float ReviveSeconds = 30.0f;  // added to a countdown that ran out when the player is revived
  vd::Ref<vd::SceneObject> PlayerMain;
  std::vector<vd::Ref<vd::SceneObject>> Players;  // indexed by the session's CurrentPlayer
  // Whole seconds counted down (3, 2, 1, "Go!") in StartText before the level runs: meanwhile
  // the played vehicle stands braked whatever its input, and the countdown waits. 0: no count.
  int StartCount = 0;
  vd::Ref<vd::TextLabel> StartText;
  // The win panel's stars (one to three, by the reward score) and the level's best time.
  vd::Ref<vd::TextLabel> StarsText;
  vd::Ref<vd::TextLabel> BestTimeText;

 private:
  vd::Ref<vd::SceneObject> spawnPoints;
  vd::Ref<vd::SceneObject> AudioSource_Parent;
  vd::Ref<vd::SceneObject> FX_AudioSource;
  LevelSetup setup;  // the played mode and level
  Countdown countdown;
  vd::Color timerColor;  // the clock's colour before it warns
  std::vector<vd::Ref<vd::VehicleController>> healthRuled;  // the vehicles given health rules
  vd::ListenerList<vd::Component&>::Id vehicleWatch = 0;
  RewardPayout payout;
  // The start count: the vehicle is held until "Go!".
  bool holdingStart = false;
  // Game time driven since the clock started (at "Go!", or at once), up to the outcome; a level
  // without a countdown is timed by it.
  bool runClockStarted = false;
  double drivenSeconds = 0.0;

 public:
  ModeTypes debugMode = ModeTypes::Default;
  std::string currentMode;

 private:
  vd::Ref<vd::SceneObject> respawnPosition;
  // Where the finish point of the last reached objective stood when it was reached.
  std::optional<vd::Placement> reachedPlacement;
  int FinishCount = 0;

 public:
  bool TimerPaused = false;
  int StartLevel = 1;
  int ObjectivesLeft = 0;
  float LevelTime = 0.0f;

 private:
  LevelOutcome outcome;

 public:
  int SpecifyCurrentLevel();
  void respawn();
  void ResetCar();

  void ShowInstruction();
  void OnLevelCheck(int reasonIndex) override;
  void ShowAlertObject(int index);
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  void playGemAudio();
  void playCoinAudio();
  void playHealthAudio();
  void playObjAudio();
  void ShowMessage(std::string value);

  // The session's PauseTimer / ResumeTimer.
  void SetTimerPaused(bool paused) override { TimerPaused = paused; }

  void OnCreated() override;
  void OnDestroyed() override;
  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<Vorlan_GameController>& d);

  // Read-only views of the private state, for tests and the other gameplay components.
  const std::vector<Level_Data>& levels() const { return setup.levels(); }
  int current_level() const { return setup.level(); }
  // The finish point of the objective being played: the first shown one of the level; null when
  // none is.
  vd::SceneObject* current_finish() const;
  // What the played mode does differently.
  ModeRules mode_rules() const { return setup.rules(); }
  int finish_count() const { return FinishCount; }
  bool timer_enabled() const { return countdown.enabled(); }
  float total_time() const { return countdown.total(); }
  float time_percent() const { return payout.time_percent(); }
  // The seconds the run took: of the countdown's limit on a time-based level, else driven.
  float seconds_taken() const;
  const std::string& shown_time() const { return countdown.shown(); }
  vd::SceneObject* fx_audio_source() const { return FX_AudioSource.get(); }
  vd::SceneObject* respawn_position() const { return respawnPosition.get(); }
  bool outcome_started() const { return outcome.started(); }
  bool outcome_won() const { return outcome.won(); }
  bool holding_start() const { return holdingStart; }
  // The vehicle controller of PlayerMain, or null.
  vd::VehicleController* played_vehicle() const;

  // The reward score: the share of `limit` seconds that `left` is, as a whole percentage
  // truncated toward zero; 0 for a limit of 0.
  static int RewardScore(float left, int limit) { return RewardPayout::Score(left, limit); }
  // The stars of a win by its reward score: 3 from 50, 2 from 25, else 1.
  static int StarsFor(int score) { return score >= 50 ? 3 : score >= 25 ? 2 : 1; }
  // Three stars, `stars` of them filled.
  static std::string StarsLine(int stars);

  // Up to `number` distinct elements of `list` in the order drawn; `list` itself is not changed.
  template <class T>
  static std::vector<T> GetRandomItemsFromList(const std::vector<T>& list, int number,
                                               vd::Random& random) {
    return LevelSetup::DrawDistinct(list, number, random);
  }

 private:
  static constexpr double kNormalTimeScale = 1.0;
  static constexpr double kPausedTimeScale = 0.0;

  // Set-up.
  void Init();
  bool InitializeModesData();
  void InitializeLevel();
  void ActivateLevel();
  void LevelSpecificDecisions();
  void InitializeAudio(vd::SceneObject* obj, const std::string& name);
  // The engine, tyre and impact sounds on the driven vehicle's controller.
  void GiveSounds(vd::SceneObject& vehicle);
  void SpawnItem(const vd::TemplateRef& Item, vd::SceneObject* Position);
  void CreateItem(vd::SceneObject& Waypoint);
  void SpawnEndlessPrefabs(const std::vector<EndlessPrefabs>& prefabs, vd::SceneObject& Positions);

  // Objectives and outcome.
  void ActivateFinishPoint();
  // The next objective becomes current, or a warning that the level has none.
  void AdvanceObjective(const Level_Data& level);
  vd::Routine OnLevelStatus();
  void SetGameOverReason(int reasonIndex);
  void UpdateLevel();
  void DisableAudio();
  void ShowAd();

  // Countdown and rewards.
  void GameTimer();
  // The countdown ticks from a second from now, once a second.
  void RunCountdown();
  // The first tick at once, then RunCountdown, for a time-based level.
  void StartClock();
  // StartCount, 3-2-1-Go, then the clock; the vehicle is held braked until "Go!".
  vd::Routine StartSequence();
  // Keeps the played vehicle braked, taking any other input as the player's for later.
  void HoldVehicle();
  // A revive of a lost level: the countdown takes up the time left, and runs again after a
  // timeout.
  void ReviveCountdown();
  void GiveRewards();
  // Keeps the win's time and stars in the progress record (saved with the win) and shows them
  // with the level's best time; `left` is the countdown's time left at the win.
  void RecordBest(float left);

  // The played level; null, with an error line naming the number, when there is no such entry.
  Level_Data* PlayedLevel();
  void PlaceChosenVehicle(int player);
  void PointArrowAt(vd::SceneObject& finishPoint);
  void PlayEffect(const vd::AssetPath& clip);
  void PlaceVehicle(const vd::SceneObject& node);
  void PlaceVehicle(glm::vec3 position, glm::quat rotation);
  // Moves respawnPosition to the respawn point for the level's first shown objective, if there is
  // one; false, with an error, when that point is missing.
  bool FindRespawnPoint(const Level_Data& level);
  // A vehicle below the played level's FallHeight loses the level with FallReason, or goes back.
  void WatchFall();
  // To where the finish point of the last reached objective stood when it was reached; before
  // the first, where a revive would. False, with an error, when there is nowhere to go.
  bool RespawnAfterFall(const Level_Data& level);
  // Gives `vehicle` the health rules, once.
  void GiveHealthRules(vd::VehicleController& vehicle);
};

}  // namespace vorlan
