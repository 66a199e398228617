// The session state shared by every screen for the whole run of the process, the list of
// screens, and the one-time start-up of the saved progress.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"

namespace vorlan {

// The six screens, registered with the platform under exactly these member names, in this order.
VD_NAMED_ENUM(Scenes, SplashScreen, MainMenu, LevelSelection, PlayerSelection, ModeSelection,
              GamePlay)

// Opens a screen by its member name; a screen load is carried out at the end of the frame.
void LoadScene(Scenes scene);

// What the session needs of the gameplay controller, which sits on the object tagged
// "GameController".
class LevelController {
 public:
  virtual ~LevelController() = default;
  virtual void OnLevelCheck(int reasonIndex) = 0;
  virtual void SetTimerPaused(bool paused) = 0;
};

// The texts GameStatus holds: the level runs (absent), is lost, or was brought back after a loss.
// Written and compared only through these and GameManager's LevelLost / SetLevelStatus.
namespace LevelStatus {
inline constexpr std::string_view Playing = "";
inline constexpr std::string_view Lost = "Loose";
inline constexpr std::string_view Revived = "Revived";
}  // namespace LevelStatus

class GameManager {
 public:
  static GameManager& Instance();

  std::string CurrentMode = "Default";
  bool Initialized = false;
  int CurrentLevel = 1;
  int CurrentPlayer = 1;
  std::string GameStatus;  // one of LevelStatus; empty: absent
  int Objectives = 0;
  bool SessionAd = false;
  bool EditorSession = false;

  bool LevelLost() const { return GameStatus == LevelStatus::Lost; }
  void SetLevelStatus(std::string_view status) { GameStatus = status; }

  // Loads the saved progress once per run, makes the mode registry whenever it is missing, and
  // has the engine's daily calendar keep its state in the record (DailyClaimRecord).
  void InitializeGame();
  void TaskComplete();
  void GameLoose(int reasonIndex);
  void PauseTimer();
  void ResumeTimer();

  // Fills the saved progress's seams: the mode registry and the inventory lookup start the
  // session when they are made first, and a save that did not land is told on screen.
  static void ConnectProgress();

  // Forgets the process-wide session, record and registries, as a new process would start.
  // For tests that run several start-ups in one process.
  static void ResetProcessState();

  // The fields, for `dump`.
  static void Describe(vd::Describer<GameManager>& d);

  // Only Instance makes one.
  class Key {
    friend class GameManager;
    Key() = default;
  };
  explicit GameManager(Key) {}

 private:
  static std::unique_ptr<GameManager>& Slot();
  LevelController* FindController() const;
};

}  // namespace vorlan
