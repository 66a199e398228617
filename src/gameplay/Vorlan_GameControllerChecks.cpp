/*
 * Tests the data authored into a gameplay controller and reports what would go wrong when a level
 * is played. CheckLevels runs a LevelChecks, which walks each mode and its levels, comparing them
 * with the mode registry, and then tests the vehicles and the loss reasons. Findings go to the
 * CheckReport as errors or warnings, labelled with the field concerned. No coin is instantiated
 * for this: its fit is worked out from the colliders authored in its template. The helpers in
 * front of the class build the labels and answer questions about walls, colliders and visibility.
 */
#include "gameplay/Vorlan_GameControllerChecks.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/LevelSetup.h"
#include "gameplay/Vorlan_GameController.h"
#include "gameplay/WorldTriggers.h"
#include "platform/content/content_files.h"
#include "platform/core/codec.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "progress/Vorlan_ModeManager.h"
#include "selection/Vorlan_PlayerSelection.h"

namespace vorlan {
namespace {

// Reward tiers are whole percentages of the time left, 0 to this.
constexpr int kFullScore = 100;
// The tag, or the start of the name, of a level's walls.
constexpr std::string_view kWallName = "Wall";

// Labels nest as the data does: together with Indexed this builds endings such as
// "levels[0].Objectives[2].FinishPoint".
std::string Member(const std::string& label, const std::string& field) {
  return label + "." + field;
}

std::string Indexed(const std::string& label, std::size_t index) {
  return label + "[" + std::to_string(index) + "]";
}

// An object as a reference within its file names it.
std::string Named(const vd::SceneObject& object) {
  // Drops the first character of the path, so the path must not be empty: "/Track/Finish" becomes
  // "Track/Finish".
  return object.path().substr(1);
}

std::string Children(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " child" : " children");
}

// Reaching the point reports to the task manager only through one of these, on the point, below
// it or in its template.
bool Reports(const vd::SceneObject& point) {
  return point.GetInChildren<Objective>(true) != nullptr ||
         point.GetInChildren<CheckPoint>(true) != nullptr ||
         point.GetInChildren<PlayerTrigger>(true) != nullptr;
}

// Every collider authored in `file`, of each kind of shape.
std::vector<const vd::Collider*> CollidersIn(const vd::CheckReport& report,
                                             const std::string& file) {
  // The shape kinds are asked for one by one, so a new kind of collider needs its own take call or
  // the coin check won't see it. The pointers refer to the authored components and own nothing.
  std::vector<const vd::Collider*> found;
  const auto take = [&](const std::vector<vd::AuthoredComponent>& authored) {
    for (const vd::AuthoredComponent& entry : authored) {
      if (entry.file == file)
        found.push_back(&entry.as<vd::Collider>());
    }
  };
  take(report.Authored<vd::BoxCollider>());
  take(report.Authored<vd::SphereCollider>());
  take(report.Authored<vd::CapsuleCollider>());
  return found;
}

// Shown when its level is played: nothing between it and `world` hidden by its own flag.
bool ShownWithin(const vd::SceneObject& object, const vd::SceneObject& world) {
  // The walk stops at world without testing world's own flag, because the controller shows the
  // played world itself. A hidden parent anywhere below it hides the object.
  for (const vd::SceneObject* o = &object; o != nullptr && o != &world; o = o->parent()) {
    if (!o->shown_self())
      return false;
  }
  return true;
}

// A wall: a solid collider on an object tagged "Wall" or whose name begins with "Wall".
bool IsWall(const vd::Collider& collider) {
  const vd::SceneObject& holder = collider.object();
  // Triggers don't count, since they stop nothing. The name is matched by its exact start:
  // "Wall_3" counts, while "wall" and "OuterWall" do not unless the object is tagged.
  return !collider.isTrigger && (holder.tag() == kWallName || holder.name().starts_with(kWallName));
}

bool HasWalls(const vd::SceneObject& world) {
  const std::vector<vd::Collider*> colliders = world.GetAllInChildren<vd::Collider>(true);
  return std::any_of(colliders.begin(), colliders.end(),
                     [](const vd::Collider* collider) { return IsWall(*collider); });
}

// One run of the checks over one controller. It keeps references, so it must not outlive the
// controller and the report given to it.
class LevelChecks {
 public:
  LevelChecks(const Vorlan_GameController& controller, vd::CheckReport& report)
      : controller_(controller), at_(controller.object()), report_(report) {}

  // Spawn points are compared with the level count of their own mode, while the shared
  // RespawnPoints must suit the largest one: with modes of 6 and 10 levels it needs 10 children.
  void Run() {
    const std::string modes_label = report_.Label(&controller_.gameModes);
    std::size_t most_levels = 0;
    for (std::size_t m = 0; m < controller_.gameModes.size(); ++m) {
      const GameModesData& mode = controller_.gameModes[m];
      const std::string label = Indexed(modes_label, m);
      most_levels = std::max(most_levels, mode.levels.size());
      CheckRegistry(mode, Member(label, vd::FieldName(mode, mode.levels)));
      Placements(Member(label, vd::FieldName(mode, mode.modeSpawnPoints)),
                 mode.modeSpawnPoints.get(), mode.levels.size(),
                 "of the mode " + std::string(vd::EnumName(mode.modeType)));
      for (std::size_t l = 0; l < mode.levels.size(); ++l)
        CheckLevel(Indexed(Member(label, vd::FieldName(mode, mode.levels)), l), mode, l);
    }
    Placements(report_.Label(&controller_.RespawnPoints), controller_.RespawnPoints.get(),
               most_levels, "of the largest mode");
    CheckVehicles();
    CheckReasons();
  }

 private:
  // Holding more levels than the registry offers is accepted; holding fewer is an error, as the
  // registry's extra numbers would have no entry. With 8 levels here and 10 in the registry,
  // levels 9 and 10 could not be set up. A mode the registry lacks is passed over.
  void CheckRegistry(const GameModesData& mode, const std::string& label) {
    for (const vd::AuthoredComponent& found : report_.Authored<Vorlan_ModeManager>()) {
      for (const GameModeHandler& entry : found.as<Vorlan_ModeManager>().gameModes) {
        // Clamped before the cast, because a negative total turned into std::size_t would become a
        // huge count and raise an error for each mode of that type.
        const auto total = static_cast<std::size_t>(std::max(entry.totalLevels, 0));
        if (entry.modeType == mode.modeType && mode.levels.size() < total) {
          report_.Error(at_, label,
                        "holds " + std::to_string(mode.levels.size()) +
                            " levels, but the mode registry gives " +
                            std::string(vd::EnumName(mode.modeType)) + " " +
                            std::to_string(entry.totalLevels));
        }
      }
    }
  }

  // Points are matched to levels by child order, one per level, so extra children are accepted and
  // too few are an error. A null reference is not reported here.
  void Placements(const std::string& label, const vd::SceneObject* points, std::size_t levels,
                  const std::string& what) {
    if (points == nullptr || points->child_count() >= levels)
      return;
    report_.Error(at_, label,
                  Named(*points) + " has " + Children(points->child_count()) + ", fewer than the " +
                      std::to_string(levels) + " levels " + what);
  }

  void CheckLevel(const std::string& label, const GameModesData& mode, std::size_t index) {
    const Level_Data& level = mode.levels[index];
    const std::string objectives = Member(label, vd::FieldName(level, level.Objectives));
    if (level.Objectives.empty()) {
      // An endless level may be driven until it is lost; any other needs a goal.
      if (mode.modeType == ModeTypes::Endless)
        report_.Warning(at_, objectives, "No Objectives have been defined");
      else
        report_.Error(at_, objectives, "No Objectives have been defined");
    }
    for (std::size_t i = 0; i < level.Objectives.size(); ++i) {
      const Objectives_Info& objective = level.Objectives[i];
      const vd::SceneObject* finish = objective.FinishPoint.get();
      if (finish == nullptr)
        continue;
      const std::string field =
          Member(Indexed(objectives, i), vd::FieldName(objective, objective.FinishPoint));
      if (!Reports(*finish)) {
        report_.Error(at_, field,
                      Named(*finish) +
                          " has no Objective, CheckPoint or PlayerTrigger, so reaching it reports "
                          "nothing");
      }
      FinishInOtherWorld(field, *finish, mode, index);
    }
    if (const vd::SceneObject* world = level.LevelObject.get(); world && world->shown_self()) {
      report_.Warning(at_, Member(label, vd::FieldName(level, level.LevelObject)),
                      Named(*world) +
                          " is shown at start: it is there with every other level's world until "
                          "the controller removes all but the played one");
    }
    if (level.GiveReward)
      CheckRewardTiers(Member(label, vd::FieldName(level, level.RewardLevels)), level);
    if (RulesOf(mode.modeType).coinsOnSpots && level.LevelObject.get() != nullptr)
      CheckCoinSpots(*level.LevelObject.get());
    CheckFall(Member(label, vd::FieldName(level, level.FallHeight)), level);
  }

  // A vehicle that leaves a level with neither would fall for ever, and the level never ends.
  void CheckFall(const std::string& field, const Level_Data& level) {
    const vd::SceneObject* world = level.LevelObject.get();
    // FallHeight is optional, so a height of 0 counts as given. A single wall anywhere in the
    // world is enough to pass; how the walls are laid out is not tested.
    if (level.FallHeight || (world != nullptr && HasWalls(*world)))
      return;
    report_.Warning(at_, field,
                    (world != nullptr ? Named(*world) : std::string("the level")) +
                        " has neither a fall height nor walls (solid colliders tagged or named "
                        "\"Wall...\" in its world): a vehicle that leaves it falls and the "
                        "level never ends");
  }

  // A coin spot whose coin would sit inside a solid collider of the played world (the level's,
  // or one outside every level shown at start) gets no coin when played.
  void CheckCoinSpots(const vd::SceneObject& world) {
    const std::vector<vd::Ref<vd::SceneObject>> spots = LevelSetup::CoinSpots(world);
    if (spots.empty() || controller_.CoinPrfab.empty())
      return;
    // No coin exists while checking, so its shapes are taken from the template's file, and the
    // solids from the file that holds the controller.
    const std::vector<const vd::Collider*> coin =
        CollidersIn(report_, vd::content_files::TemplateFile(controller_.CoinPrfab.resource));
    std::vector<const vd::Collider*> solids;
    for (const vd::Collider* collider : CollidersIn(report_, OwnFile())) {
      const vd::SceneObject& owner = collider->object();
      if (collider->isTrigger)
        continue;
      // Within this level's world a solid counts if nothing on the way up to the world is hidden.
      // Outside it, the solid must be shown and belong to no level, since ActivateLevel removes
      // the mode's other worlds before coins are placed.
      if (world.IsAncestorOf(owner) ? ShownWithin(owner, world)
                                    : owner.shown() && !InAnyLevel(owner))
        solids.push_back(collider);
    }
    for (const vd::Ref<vd::SceneObject>& ref : spots) {
      const vd::SceneObject& spot = *ref.get();
      if (const vd::Collider* inside = CoinInside(spot, coin, solids)) {
        report_.Warning(spot, "tag",
                        "the coin of this coin spot (" + controller_.CoinPrfab.resource +
                            ") would sit inside " + Named(inside->object()) +
                            ", so the spot gets no coin");
      }
    }
  }

  // The first solid that a coin placed at `spot` reaches into, as CreateItem places it: the
  // template's root at the spot's world placement.
  static const vd::Collider* CoinInside(const vd::SceneObject& spot,
                                        const std::vector<const vd::Collider*>& coin,
                                        const std::vector<const vd::Collider*>& solids) {
    const glm::vec3 at = spot.world_position();
    const glm::quat turn = spot.world_rotation();
    for (const vd::Collider* solid : solids) {
      for (const vd::Collider* shape : coin) {
        const vd::SceneObject* root = &shape->object();
        while (root->parent() != nullptr)
          root = root->parent();
        const glm::quat undo = glm::inverse(root->world_rotation());
        // The shape's offset is taken in the root's own frame, then turned and moved to the spot.
        // With nothing rotated, a root at (10, 0, 0), a shape at (10, 1, 0) and a spot at (3, 0,
        // 5), the offset is (0, 1, 0) and the shape is tested at (3, 1, 5).
        const glm::vec3 offset = undo * (shape->object().world_position() - root->world_position());
        // The rotation of the template's root is undone and the spot's used in its place, matching
        // the placement CreateItem passes to Instantiate.
        const glm::quat rotation = turn * undo * shape->object().world_rotation();
        if (vd::ShapeOverlap(*shape, at + turn * offset, rotation, *solid) >
            LevelSetup::kCoinClearance)
          return solid;
      }
    }
    return nullptr;
  }

  bool InAnyLevel(const vd::SceneObject& object) const {
    for (const GameModesData& mode : controller_.gameModes) {
      for (const Level_Data& level : mode.levels) {
        const vd::SceneObject* world = level.LevelObject.get();
        if (world != nullptr && (world == &object || world->IsAncestorOf(object)))
          return true;
      }
    }
    return false;
  }

  // The file the controller was authored in.
  std::string OwnFile() const {
    for (const vd::AuthoredComponent& found : report_.Authored<Vorlan_GameController>()) {
      if (found.component == &controller_)
        return found.file;
    }
    return {};
  }

  // The controller removes every world but the played level's, and what lies in them.
  void FinishInOtherWorld(const std::string& field, const vd::SceneObject& finish,
                          const GameModesData& mode, std::size_t index) {
    for (std::size_t k = 0; k < mode.levels.size(); ++k) {
      const vd::SceneObject* world = mode.levels[k].LevelObject.get();
      // The played level's own world is skipped. For level 2, index is 1; a finish point found
      // under the world at k = 2 is reported as lying in level 3.
      if (k == index || world == nullptr || (world != &finish && !world->IsAncestorOf(finish)))
        continue;
      report_.Warning(at_, field,
                      Named(finish) + " lies in the world of level " + std::to_string(k + 1) +
                          " (" + Named(*world) + "), which is removed when level " +
                          std::to_string(index + 1) + " is played");
    }
  }

  // Marks each whole score that some tier covers, then reports the runs left over. Both ends of a
  // tier are included, so 0..24 with 25..100 leaves no gap, while 0..24 with 50..100 leaves
  // "25..49".
  void CheckRewardTiers(const std::string& label, const Level_Data& level) {
    if (level.RewardLevels.empty()) {
      report_.Error(at_, label,
                    vd::FieldName(level, level.GiveReward) +
                        " is on but no reward tiers are defined");
      return;
    }
    std::vector<bool> covered(kFullScore + 1, false);
    for (const Reward_Data& tier : level.RewardLevels) {
      // Clipped to 0..100 so that the indexes stay inside covered: a tier of 50 to 120 marks
      // 50..100, and one whose MinTime exceeds its MaxTime marks nothing.
      for (int v = std::max(tier.MinTime, 0); v <= std::min(tier.MaxTime, kFullScore); ++v)
        covered[static_cast<std::size_t>(v)] = true;
    }
    std::string gaps;
    for (int v = 0; v <= kFullScore; ++v) {
      if (covered[static_cast<std::size_t>(v)])
        continue;
      int end = v;
      // The bound is tested first, because at 100 end + 1 would index past the 101 flags.
      while (end < kFullScore && !covered[static_cast<std::size_t>(end + 1)])
        ++end;
      gaps += (gaps.empty() ? "" : ", ") +
              (end == v ? std::to_string(v) : std::to_string(v) + ".." + std::to_string(end));
      v = end;
    }
    if (!gaps.empty()) {
      report_.Warning(at_, label,
                      "the reward tiers leave " + gaps + " of 0.." + std::to_string(kFullScore) +
                          " uncovered");
    }
  }

  // Players is indexed by the session's CurrentPlayer, so it needs as many entries as the
  // selection offers. The counts are compared, not the order or the vehicles themselves.
  void CheckVehicles() {
    const std::size_t vehicles = controller_.Players.size();
    for (const vd::AuthoredComponent& found : report_.Authored<Vorlan_PlayerSelection>()) {
      const std::size_t offered = found.as<Vorlan_PlayerSelection>().Players.size();
      if (offered != vehicles) {
        report_.Error(at_, report_.Label(&controller_.Players),
                      "holds " + std::to_string(vehicles) + " vehicles, but the vehicle selection (" +
                          found.file + ": " + found.object + ") offers " + std::to_string(offered));
      }
    }
  }

  // A loss shown by its reason needs that reason among the States; a countdown that runs out
  // shows reason 0.
  void CheckReasons() {
    if (!controller_.ReasonBased)
      return;
    const std::size_t count = controller_.States.size();
    const auto check = [&](int reason, const std::string& field, const std::string& what) {
      // A reason is an index into States: with 3 of them, 0 to 2 pass, and 3 or -1 is reported. An
      // empty States fails on reason 0 already.
      if (reason >= 0 && static_cast<std::size_t>(reason) < count)
        return;
      report_.Error(at_, field,
                    "the loss reason " + std::to_string(reason) + " of " + what +
                        " is not among the " + std::to_string(count) + " States");
    };
    check(0, report_.Label(&controller_.States), "a countdown that runs out");
    check(controller_.WreckReason, report_.Label(&controller_.WreckReason), "a wreck");
    // FallReason is tested only when some level has a FallHeight, since without one no vehicle can
    // lose by falling below it.
    const bool falls = std::ranges::any_of(controller_.gameModes, [](const GameModesData& mode) {
      return std::ranges::any_of(mode.levels, [](const Level_Data& level) {
        return level.FallHeight.has_value();
      });
    });
    if (falls)
      check(controller_.FallReason, report_.Label(&controller_.FallReason), "a fall");
  }

  const Vorlan_GameController& controller_;
  // The controller's object, to which the findings are attached, except that a coin spot's warning
  // is attached to the spot itself.
  const vd::SceneObject& at_;
  vd::CheckReport& report_;
};

}  // namespace

void CheckLevels(const Vorlan_GameController& controller, vd::CheckReport& report) {
  LevelChecks(controller, report).Run();
}

}  // namespace vorlan
