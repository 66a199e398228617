// The ghost of a timed level: each drive is recorded (GhostTrack.h); a win faster than the kept
// ghost of that level and vehicle becomes the new ghost, in the data folder
// ("ghosts/<mode>-<level>-<vehicle>.ghost", written atomically like every save). The next drive
// shows the kept ghost as a see-through copy of the car that nothing collides with, placed by the
// ghost's time from the start of the clock, and at each checkpoint the HUD shows how far ahead
// (-) or behind (+) the ghost the player is. A ghost file that is damaged, or was made for other
// content (the level as it is now) or another vehicle, is left alone with a warning. The settings
// store's "ghosts" key turns it off (0); on by default, in timed levels only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "gameplay/GhostTrack.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"
#include "session/SettingsPanel.h"

namespace vd {
class VehicleController;
}

namespace vorlan {

class Vorlan_GameController;

class GhostRun : public vd::Component {
 public:
  vd::Ref<vd::TextLabel> splitText;   // "-1.25 s" at a checkpoint, for showFor seconds
  vd::Ref<vd::SceneObject> raceButton;  // shown on the results after a new ghost was kept
  float opacity = 0.35f;
  float showFor = 3.0f;

  // "ghosts/Default-2-Runner.ghost"
  static std::string FileName(const std::string& mode, int level, const std::string& vehicle);
  // "-1.25 s" when `now` is ahead of `best` (smaller), "+0.40 s" when behind.
  static std::string SplitText(float now, float best);

  // The kept ghost this drive races (none without a file, or when it was refused).
  const std::optional<Ghost>& best() const { return best_; }
  vd::SceneObject* ghost_car() const { return ghost_car_.get(); }
  bool recording() const { return state_ == State::Running; }

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<GhostRun>& d);

 private:
  enum class State { Idle, Running, Done };
  struct Wheel {
    vd::Ref<vd::SceneObject> node;
    glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
    bool steers = false;
  };

  void Begin(const Vorlan_GameController& game, const vd::VehicleController& car);
  void Record(const Vorlan_GameController& game, const vd::VehicleController& car);
  void Finish(bool won);
  void MakeGhostCar(const vd::VehicleController& car);
  void PlaceGhostCar();

  vd::Ref<Vorlan_GameController> controller;
  State state_ = State::Idle;
  std::string file_;
  std::string digest_;
  std::string vehicle_;
  std::string mode_;
  int level_ = 0;
  float elapsed_ = 0.0f;
  float shown_until_ = -1.0f;
  GhostRecorder recorder_;
  std::vector<float> splits_;
  std::optional<Ghost> best_;
  vd::Ref<vd::SceneObject> ghost_car_;
  std::vector<Wheel> wheels_;
};

}  // namespace vorlan
