/*
 * Resolves a mode name to its type, rules and levels, and finds a level's coin spots by walking
 * its world. Choose must succeed before PlayedLevel can return an entry, since levels_ starts
 * empty.
 */
#include "gameplay/LevelSetup.h"

#include "platform/core/codec.h"

namespace vorlan {

ModeRules RulesOf(std::optional<ModeTypes> mode) {
  if (!mode)
    return {};
  switch (*mode) {
    case ModeTypes::Default:
      return {.coinsOnSpots = true, .start = StartPlacement::LevelSpot};
    case ModeTypes::Endless:
      return {
          .endlessSegments = true, .start = StartPlacement::Drawn, .lossNeedsOpenObjective = false};
    case ModeTypes::Simulator:
      return {};
  }
  return {};
}

std::string LevelSetup::PlayedModeName(bool editorSession, bool noCatalogue, ModeTypes debugMode,
                                       const std::string& sessionMode) {
  return noCatalogue || editorSession ? std::string(vd::EnumName(debugMode)) : sessionMode;
}

GameModesData* LevelSetup::Choose(std::vector<GameModesData>& catalogue,
                                  const std::string& modeName) {
  const std::optional<ModeTypes> type = vd::EnumFromName<ModeTypes>(modeName);
  // Stored even when the name is unknown or has no entry, so rules() follows the latest choice; an
  // unknown name gives the default rules.
  mode_ = type;
  if (!type)
    return nullptr;
  for (GameModesData& entry : catalogue) {
    if (entry.modeType == *type) {
      // PlayedLevel points into this member, so a pointer it returned must not be kept across
      // another Choose.
      levels_ = entry.levels;
      return &entry;
    }
  }
  return nullptr;
}

namespace {

void CollectCoinSpots(const vd::SceneObject& parent, std::vector<vd::Ref<vd::SceneObject>>& spots) {
  for (const auto& child : parent.children()) {
    // Skipping before the recursion drops everything under a hidden object too.
    if (!child->shown_self())
      continue;
    if (child->tag() == LevelSetup::kCoinSpotTag)
      spots.push_back(child->ref());
    // Runs for spots as well, so a spot nested under another is also collected.
    CollectCoinSpots(*child, spots);
  }
}

}  // namespace

std::vector<vd::Ref<vd::SceneObject>> LevelSetup::CoinSpots(const vd::SceneObject& world) {
  std::vector<vd::Ref<vd::SceneObject>> spots;
  CollectCoinSpots(world, spots);
  return spots;
}

Level_Data* LevelSetup::PlayedLevel() {
  if (level_ < 1 || static_cast<std::size_t>(level_) > levels_.size())
    return nullptr;
  return &levels_[static_cast<std::size_t>(level_ - 1)];
}

}  // namespace vorlan
