// The level set-up's choices, apart from the scene they are applied to: the played mode and
// level, what each mode does differently, and the random draws that place coins and track
// segments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/LevelCatalogue.h"
#include "platform/core/scene_object.h"
#include "progress/Vorlan_ModeManager.h"

namespace vorlan {

// Where a mode starts the vehicle: at child n-1 of the mode's spawn points for level n, at a drawn
// one, or where it was authored.
enum class StartPlacement { LevelSpot, Drawn, Authored };

// What a mode does differently; every mode decision is made on these.
struct ModeRules {
  bool coinsOnSpots = false;     // a coin drawn for every coin spot of the level (CoinSpots)
  bool endlessSegments = false;  // track segments drawn, with spawnables on their spots
  StartPlacement start = StartPlacement::Authored;
  // A loss is refused once every objective is done, and a repeated one warns.
  bool lossNeedsOpenObjective = true;

  bool operator==(const ModeRules&) const = default;
};

// The rules of `mode`; a mode of no known type has Simulator's (nothing special).
ModeRules RulesOf(std::optional<ModeTypes> mode);

class LevelSetup {
 public:
  // An object tagged so in a level's world is a coin spot: a coin drawn for it sits at its
  // placement, as its child.
  static constexpr std::string_view kCoinSpotTag = "CoinSpot";
  // How deep a coin may reach into a solid collider (resting on the road, grazing a wall) before
  // it counts as inside it, in metres.
  static constexpr float kCoinClearance = 0.01f;

  // The coin spots of the level world `world`: its objects tagged kCoinSpotTag at any depth, in
  // the order of the hierarchy (a spot before what lies under it), leaving out any hidden by its
  // own flag or under one so hidden. The level object itself is not one.
  static std::vector<vd::Ref<vd::SceneObject>> CoinSpots(const vd::SceneObject& world);

  // The mode the screen plays: the debug mode in an editor session or without a catalogue,
  // otherwise the session's.
  static std::string PlayedModeName(bool editorSession, bool noCatalogue, ModeTypes debugMode,
                                    const std::string& sessionMode);

  // Takes the type of the mode named `modeName` and its catalogue entry's levels as the played
  // ones; null, with no levels taken, when the catalogue has no entry of that type.
  GameModesData* Choose(std::vector<GameModesData>& catalogue, const std::string& modeName);

  // The played level's entry (level n is entry n-1); null when the mode has no such level.
  Level_Data* PlayedLevel();
  const std::vector<Level_Data>& levels() const { return levels_; }
  std::optional<ModeTypes> mode() const { return mode_; }
  ModeRules rules() const { return RulesOf(mode_); }
  int level() const { return level_; }  // counted from 1
  void SetLevel(int level) { level_ = level; }

  // The draws take any source with Range(min, max_exclusive), as vd::Random has.

  // A one-in-`chance` draw; a chance of 1 or below always hits.
  template <class Source>
  static bool DrawsHit(int chance, Source& random) {
    return random.Range(0, chance) == 0;
  }

  // The spawnable an Endless spot gets: its entry is drawn, then the entry's chance (two draws);
  // null on a miss, for an entry without a template, or with no entries (no draws then).
  template <class Source>
  static const EndlessPrefabs* DrawSpawnable(const std::vector<EndlessPrefabs>& prefabs,
                                             Source& random) {
    if (prefabs.empty())
      return nullptr;
    const EndlessPrefabs& entry =
        prefabs[static_cast<std::size_t>(random.Range(0, static_cast<int>(prefabs.size())))];
    if (!DrawsHit(entry.Chance, random) || entry.Prefab.empty())
      return nullptr;
    return &entry;
  }

  // Up to `number` distinct elements of `list` in the order drawn: each draw indexes what is left
  // of the pool.
  template <class T, class Source>
  static std::vector<T> DrawDistinct(const std::vector<T>& list, int number, Source& random) {
    std::vector<T> pool = list;
    std::vector<T> result;
    while (static_cast<int>(result.size()) < number && !pool.empty()) {
      const auto at = pool.begin() + random.Range(0, static_cast<int>(pool.size()));
      result.push_back(*at);
      pool.erase(at);
    }
    return result;
  }

 private:
  std::optional<ModeTypes> mode_;
  std::vector<Level_Data> levels_;
  int level_ = 1;
};

}  // namespace vorlan
