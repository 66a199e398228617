/*
 * Sets up the gameplay screen: it gives vehicles their health rules and builds the level the
 * session asks for. OnStarted resets the session and engine state, then Init records the level and
 * mode in setup, and the steps after it read them back through PlayedLevel, which returns null
 * with an error line for a number the mode lacks. Order matters: finish points are hidden before
 * one is activated, and the time limit is settled before the countdown starts from it. Coins or
 * endless items are placed last, in the world that was kept.
 */
#include "gameplay/Vorlan_GameController.h"

#include <cmath>

#include "economy/Vorlan_AdsManager.h"
#include "gameplay/VehicleHealth.h"
#include "gameplay/Vorlan_GameControllerChecks.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/road/road_segments.h"
#include "progress/Vorlan_ModeManager.h"
#include "session/SettingsPanel.h"
#include "tutorial/LevelInstruction.h"

namespace vorlan {
namespace {

constexpr int kFullHealth = 100;  // the health bar's scale; HealthReductionOutOF100 is out of it
constexpr int kEffectsPriority = 128;

using vd::SetShown;

// A level whose world holds a road drawn from segments with a par time (an Endless track, whose
// length its seed decides) is timed by that road: its limit is the par time in whole seconds,
// rounded up, written into its Minutes and Seconds so the countdown and the reward score agree.
void TimeByTrack(Level_Data& level) {
  vd::SceneObject* world = level.LevelObject.get();
  if (world == nullptr)
    return;
  for (vd::RoadSegments* track : world->GetAllInChildren<vd::RoadSegments>(true)) {
    // The tests run in this order because par_seconds is read from a road that Generate has built;
    // a track with no par speed is passed over without being generated here.
    if (track->parSpeed <= 0.0f || !track->Generate() || track->par_seconds() <= 0.0)
      continue;
    // Rounding up keeps the limit from falling short of the par time: 83.2 seconds become 84,
    // stored as 1 minute and 24 seconds.
    const auto limit = static_cast<int>(std::ceil(track->par_seconds()));
    level.Minutes = limit / 60;
    level.Seconds = limit % 60;
    // The first track that yields a par time decides the limit, and later ones are not looked at.
    // When none does, the authored Minutes and Seconds stand.
    return;
  }
}

}  // namespace

// Binds authored names to the members. A min or range belongs to the field named just before it,
// so a new field must not be slipped between the two. CheckLevels covers what limits on a single
// field can't express, such as lists whose sizes must agree.
void Vorlan_GameController::Describe(vd::Describer<Vorlan_GameController>& d) {
  d.name("Vorlan_GameController")
      .check(&CheckLevels)
      .field("levels_to_spawn_items", &Vorlan_GameController::levels_to_spawn_items)
      .min(0)
      .field("EndlessObjects", &Vorlan_GameController::EndlessObjects)
      .field("gameModes", &Vorlan_GameController::gameModes)
      .field("PreviousScene", &Vorlan_GameController::PreviousScene)
      .field("NextScene", &Vorlan_GameController::NextScene)
      .field("CoinPrfab", &Vorlan_GameController::CoinPrfab)
      .field("MessageObj", &Vorlan_GameController::MessageObj)
      .field("LevelReward", &Vorlan_GameController::LevelReward)
      .field("timespent", &Vorlan_GameController::timespent)
      .field("RespawnPoints", &Vorlan_GameController::RespawnPoints)
      .field("CoinsChance", &Vorlan_GameController::CoinsChance)
      .min(0)
      .field("healthbar", &Vorlan_GameController::healthbar)
      .field("HealthReductionOutOF100", &Vorlan_GameController::HealthReductionOutOF100)
      .range(0, kFullHealth)
      .field("WreckReason", &Vorlan_GameController::WreckReason)
      .min(0)
      .field("FallReason", &Vorlan_GameController::FallReason)
      .min(0)
      .field("Game_Elements", &Vorlan_GameController::Game_Elements)
      .field("SFX_Elements", &Vorlan_GameController::SFX_Elements)
      .field("PlayableLevels", &Vorlan_GameController::PlayableLevels)
      .field("ShowLevelObjective", &Vorlan_GameController::ShowLevelObjective)
      .field("ReasonBased", &Vorlan_GameController::ReasonBased)
      .field("States", &Vorlan_GameController::States)
      .field("GameWinDelay", &Vorlan_GameController::GameWinDelay)
      .min(0)
      .field("GameLooseDelay", &Vorlan_GameController::GameLooseDelay)
      .min(0)
      .field("ReviveSeconds", &Vorlan_GameController::ReviveSeconds)
      .min(1)
      .field("PlayerMain", &Vorlan_GameController::PlayerMain)
      .field("Players", &Vorlan_GameController::Players)
      .field("StartCount", &Vorlan_GameController::StartCount)
      .range(0, 10)
      .field("StartText", &Vorlan_GameController::StartText)
      .field("StarsText", &Vorlan_GameController::StarsText)
      .field("BestTimeText", &Vorlan_GameController::BestTimeText)
      .field("debugMode", &Vorlan_GameController::debugMode)
      .field("currentMode", &Vorlan_GameController::currentMode)
      .field("TimerPaused", &Vorlan_GameController::TimerPaused)
      .field("StartLevel", &Vorlan_GameController::StartLevel)
      .field("ObjectivesLeft", &Vorlan_GameController::ObjectivesLeft)
      .field("LevelTime", &Vorlan_GameController::LevelTime)
      .op("respawn", &Vorlan_GameController::respawn)
      .op("ResetCar", &Vorlan_GameController::ResetCar)
      .op("ShowInstruction", &Vorlan_GameController::ShowInstruction)
      .op("OnLevelCheck", &Vorlan_GameController::OnLevelCheck)
      .op("ShowAlertObject", &Vorlan_GameController::ShowAlertObject)
      .op("PauseGame", &Vorlan_GameController::PauseGame)
      .op("ResumeGame", &Vorlan_GameController::ResumeGame)
      .op("RetryLevel", &Vorlan_GameController::RetryLevel)
      .op("NextLevel", &Vorlan_GameController::NextLevel)
      .op("MainMenu", &Vorlan_GameController::MainMenu)
      .op("playGemAudio", &Vorlan_GameController::playGemAudio)
      .op("playCoinAudio", &Vorlan_GameController::playCoinAudio)
      .op("playHealthAudio", &Vorlan_GameController::playHealthAudio)
      .op("playObjAudio", &Vorlan_GameController::playObjAudio)
      .op("ShowMessage", &Vorlan_GameController::ShowMessage);
}

// --- set-up ---

void Vorlan_GameController::OnCreated() {
  // Every vehicle gets the health rules before it can collide: those of the screen, and each one
  // made later (a vehicle chosen at run time, a respawned one).
  for (const auto& root : engine().roots()) {
    for (vd::VehicleController* vehicle : root->GetAllInChildren<vd::VehicleController>(true))
      GiveHealthRules(*vehicle);
  }
  // The listener holds this controller's address, so its id is kept for OnDestroyed to remove it;
  // left in place, it would call into a destroyed controller. The cast picks vehicles out of the
  // other components that the event reports.
  vehicleWatch = engine().onComponentCreated.Add([this](vd::Component& component) {
    if (auto* vehicle = dynamic_cast<vd::VehicleController*>(&component))
      GiveHealthRules(*vehicle);
  });
}

void Vorlan_GameController::OnDestroyed() {
  engine().onComponentCreated.Remove(vehicleWatch);
}

// Attaches the rules at most once per living vehicle, with healthRuled as the record of those
// done. References to destroyed vehicles are dropped first, so the list doesn't grow with each
// respawn.
void Vorlan_GameController::GiveHealthRules(vd::VehicleController& vehicle) {
  // One made in the same build as this controller is found by both ways.
  std::erase_if(healthRuled, [](const vd::Ref<vd::VehicleController>& v) { return v.gone(); });
  for (const vd::Ref<vd::VehicleController>& ruled : healthRuled) {
    if (ruled.get() == &vehicle)
      return;
  }
  healthRuled.push_back(vehicle.RefAs<vd::VehicleController>());
  VehicleHealth::Attach(vehicle);
}

// Status, time scale and the audio pause belong to the session and the engine, not to this object,
// so whatever was left there is replaced before the level is built.
void Vorlan_GameController::OnStarted() {
  GameManager::Instance().SetLevelStatus(LevelStatus::Playing);
  engine().clock().SetTimeScale(kNormalTimeScale);
  engine().SetAudioPaused(false);
  ApplyPlaySettings(engine());
  Init();
  Vorlan_AdsManager::HideBanner();
}

void Vorlan_GameController::Init() {
  // Also when the session was started without the mode registry.
  GameManager::Instance().InitializeGame();
  setup.SetLevel(SpecifyCurrentLevel());
  if (!InitializeModesData())
    return;
  // A level number the mode does not have: nothing to set up.
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  // These three depend on their order. InitializeLevel hides the finish points before
  // LevelSpecificDecisions activates one, and ActivateLevel starts the countdown whose total and
  // enabled state LevelSpecificDecisions puts on the clock label.
  InitializeLevel();
  ActivateLevel();
  LevelSpecificDecisions();

  const ModeRules rules = setup.rules();
  if (vd::SceneObject* levelObject = level->LevelObject.get()) {
    // Coin spots win when a mode's rules ask for both; a mode with neither gets nothing here.
    if (rules.coinsOnSpots) {
      for (const vd::Ref<vd::SceneObject>& spot : LevelSetup::CoinSpots(*levelObject)) {
        if (vd::SceneObject* waypoint = spot.get())
          CreateItem(*waypoint);
      }
    } else if (rules.endlessSegments) {
      SpawnEndlessPrefabs(EndlessObjects, *levelObject);
    }
  }
}

int Vorlan_GameController::SpecifyCurrentLevel() {
  const GameManager& session = GameManager::Instance();
  vd::Log::Info(session.EditorSession ? "True" : "False");
  return session.CurrentLevel;
}

// Chooses the played mode and shows its object; false means that set-up must stop. Each mode
// object is hidden first, so a failure leaves none of them shown by this method.
bool Vorlan_GameController::InitializeModesData() {
  for (const GameModesData& mode : gameModes)
    SetShown(mode.modeObject, false);
  Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get();
  if (registry == nullptr || registry->modesData.empty()) {
    vd::Log::Error("No Modes are Defined in save file");
    return false;
  }
  const GameManager& session = GameManager::Instance();
  currentMode = LevelSetup::PlayedModeName(session.EditorSession, gameModes.empty(), debugMode,
                                           session.CurrentMode);
  // Choose records the mode in setup, from which the levels and rules are read later, so nothing
  // may ask for them before this succeeds.
  GameModesData* mode = setup.Choose(gameModes, currentMode);
  if (mode == nullptr) {
    vd::Log::Error("Current mode doesnt have any data in gameplay scene");
    return false;
  }
  spawnPoints = mode->modeSpawnPoints;
  SetShown(mode->modeObject, true);
  if (const Modes_Data* entry = registry->GetMode_Data(currentMode)) {
    PlayableLevels = entry->TotalLevels;
  } else {
    // Only a debug mode the registry lacks gets here; the authored count stands.
    vd::Log::Error("The mode registry has no entry for mode " + currentMode +
                   ": playable levels stay at " + std::to_string(PlayableLevels));
  }
  return true;
}

// Prepares the screen around the level. It runs before ActivateLevel, so the other levels' worlds
// have not been removed yet. Missing objectives or rewards are logged and set-up goes on.
void Vorlan_GameController::InitializeLevel() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const GameManager& session = GameManager::Instance();
  engine().clock().SetTimeScale(kNormalTimeScale);
  for (const auto* panel :
       {&Game_Elements.LevelComplete, &Game_Elements.FinalComplete, &Game_Elements.LevelFailed,
        &Game_Elements.GameExit, &Game_Elements.LoadingScreen, &Game_Elements.PauseMenu,
        &Game_Elements.HelpScreen}) {
    SetShown(*panel, false);
  }
  if (ShowLevelObjective) {
    if (vd::SceneObject* panel = Game_Elements.ObjectivePanel.get()) {
      panel->SetShown(true);
      if (auto* instruction = panel->GetInChildren<LevelInstruction>())
        instruction->ShowObjective(level->levelObjective);
    }
  }
  if (!level->Objectives.empty()) {
    for (std::size_t i = 0; i < level->Objectives.size(); ++i) {
      const Objectives_Info& objective = level->Objectives[i];
      // The finish point being played is found as the first shown one, so they start hidden; one
      // left showing would be taken for the current objective.
      SetShown(objective.FinishPoint, false);
      if (objective.Instruction.empty()) {
        vd::Log::Warning("Please write insctruction for Level->" +
                         std::to_string(session.CurrentLevel) + " Objective->" +
                         std::to_string(i + 1) + " in the inspector !");
      }
    }
  } else {
    vd::Log::Error("No Objectives have been defined in the inspector !");
  }
  for (const ItemSpawner& spawner : level->Items)
    SpawnItem(spawner.Item, spawner.SpawnPoint.get());
  if (level->GiveReward && level->RewardLevels.empty())
    vd::Log::Error("No Rewards have been defined in the inspector !");

  PlaceChosenVehicle(session.CurrentPlayer);
  if (vd::Slider* bar = healthbar.get()) {
    bar->max = kFullHealth;
    bar->SetValue(kFullHealth);
  }
  InitializeAudio(nullptr, "FX_AudioSource");
  if (vd::SceneObject* fx = engine().FindByName("FX_AudioSource"))
    FX_AudioSource = fx->ref();
}

void Vorlan_GameController::InitializeAudio(vd::SceneObject* /*obj*/, const std::string& name) {
  vd::SceneObject* parent = engine().FindByName("SFXController");
  if (parent == nullptr) {
    vd::Log::Error("No object named SFXController to hold the " + name + " audio source");
    return;
  }
  AudioSource_Parent = parent->ref();
  vd::SceneObject& source = engine().CreateObject(name, parent);
  source.SetWorldPosition(parent->world_position());
  source.SetWorldRotation(parent->world_rotation());
  source.Add<vd::AudioSource>().priority = kEffectsPriority;
}

void Vorlan_GameController::ActivateLevel() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  const std::vector<Level_Data>& levels = setup.levels();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    vd::SceneObject* object = levels[i].LevelObject.get();
    if (object == nullptr)
      continue;
    // Level numbers start at 1 and indexes at 0: level 3 keeps the world at index 2. Each level of
    // a mode needs a world of its own, since one shared with the played level would be destroyed
    // through the other entry.
    if (static_cast<int>(i) + 1 == setup.level()) {
      object->SetShown(true);
    } else {
      engine().Destroy(*object);
    }
  }
  const int count = static_cast<int>(level->Objectives.size());
  GameManager::Instance().Objectives = count;
  ObjectivesLeft = count;
  // Must come before TimeLimit is read, because it may rewrite the level's Minutes and Seconds. A
  // later call would leave the countdown running on the authored limit.
  TimeByTrack(*level);
  countdown.Start(level->TimeLimit(), level->isTimeBased);
  LevelTime = countdown.total();
  runClockStarted = false;
  drivenSeconds = 0.0;
}

void Vorlan_GameController::LevelSpecificDecisions() {
  Level_Data* level = PlayedLevel();
  if (level == nullptr)
    return;
  if (!level->Objectives.empty())
    ActivateFinishPoint();
  SetShown(Game_Elements.Timer, countdown.enabled());
  if (countdown.enabled()) {
    if (vd::TextLabel* label = Game_Elements.Timer_txt.get()) {
      // The label's colour is saved while it is still the authored one, because it changes when
      // the clock warns.
      timerColor = label->color;
      label->SetText(Countdown::ClockText(LevelTime));
    }
  }
  if (vd::TextLabel* label = StartText.get())
    label->object().SetShown(false);
  if (StartCount > 0)
    StartRoutine(StartSequence());
  else
    StartClock();
}

// An entry with no template is skipped silently, while a template without a spawn point is logged
// as an error. The spawn point becomes the item's parent.
void Vorlan_GameController::SpawnItem(const vd::TemplateRef& Item, vd::SceneObject* Position) {
  if (Item.empty())
    return;
  if (Position == nullptr) {
    vd::Log::Error("No spawn point for the item " + Item.resource);
    return;
  }
  engine().Service<vd::Content>().Instantiate(Item, Position->world_position(),
                                              Position->world_rotation(), Position);
}

// Draws whether this spot gets a coin, and takes the coin back if it doesn't fit. The coin has to
// be created first, because the test measures the object itself against the solids around it.
void Vorlan_GameController::CreateItem(vd::SceneObject& Waypoint) {
  if (!LevelSetup::DrawsHit(CoinsChance, engine().random())) {
    vd::Log::Info("Nothing");
    return;
  }
  vd::SceneObject* coin = engine().Service<vd::Content>().Instantiate(
      CoinPrfab, Waypoint.world_position(), Waypoint.world_rotation(), &Waypoint);
  if (coin == nullptr)
    return;
  // A coin inside a wall or a prop could not be taken, or would be taken through it.
  const std::vector<vd::Collider*> inside =
      engine().Service<vd::PhysicsWorld>().SolidsReached(*coin, LevelSetup::kCoinClearance);
  if (!inside.empty()) {
    vd::Log::Warning("The coin spot " + Waypoint.path() + " gets no coin: it would sit inside " +
                     inside.front()->object().path());
    // Destroyed at once, so a rejected coin is gone before Init tries the next spot.
    engine().DestroyNow(*coin);
    return;
  }
  vd::Log::Info("Coins");
}

// Picks segments at random, then fills the spots of each, which are its direct children. With 12
// segments and levels_to_spawn_items at 8, up to eight different ones are filled; with 5 segments
// no more than 5 can be.
void Vorlan_GameController::SpawnEndlessPrefabs(const std::vector<EndlessPrefabs>& prefabs,
                                                vd::SceneObject& Positions) {
  std::vector<int> indices;
  for (std::size_t i = 0; i < Positions.child_count(); ++i)
    indices.push_back(static_cast<int>(i));
  const std::vector<int> chosen =
      LevelSetup::DrawDistinct(indices, levels_to_spawn_items, engine().random());
  auto& content = engine().Service<vd::Content>();
  for (const int c : chosen) {
    vd::SceneObject* segment = Positions.child(static_cast<std::size_t>(c));
    if (segment == nullptr)
      continue;
    segment->SetShown(true);
    // References are gathered before anything is instantiated, so the loop below doesn't walk a
    // live child list while content is being added under it.
    std::vector<vd::Ref<vd::SceneObject>> spots;
    for (const auto& child : segment->children())
      spots.push_back(child->ref());
    for (const auto& spot_ref : spots) {
      vd::SceneObject* spot = spot_ref.get();
      if (spot == nullptr)
        continue;
      // Each spot makes its own draw, so the same prefab can appear more than once in a segment; a
      // null draw leaves the spot empty.
      if (const EndlessPrefabs* entry = LevelSetup::DrawSpawnable(prefabs, engine().random()))
        content.Instantiate(entry->Prefab, spot);
    }
  }
}

// Null when the chosen mode has no entry for the number, so callers must test the result. Every
// failed call logs its own line, in which "(none)" stands for a mode name that is still empty.
Level_Data* Vorlan_GameController::PlayedLevel() {
  Level_Data* level = setup.PlayedLevel();
  if (level == nullptr) {
    vd::Log::Error("Level " + std::to_string(setup.level()) + " does not exist: mode " +
                   (currentMode.empty() ? std::string("(none)") : currentMode) + " has " +
                   std::to_string(setup.levels().size()) + " levels");
  }
  return level;
}

}  // namespace vorlan
