// The level selection screen: the levels of the session's current mode, open up to the mode's
// unlocked count; a watch-ad button on the first locked level unlocks it after a rewarded video.
// Picking an open level makes it the session's current level and loads the next screen behind
// the loading panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/services/ads.h"
#include "platform/ui/ui.h"
#include "selection/ClickBindings.h"
#include "selection/LayoutPresets.h"
#include "selection/ShowType.h"
#include "session/GameManager.h"

namespace vorlan {

struct WatchAdSettings {
  vd::TemplateRef watchAdPrefab;
  bool showWatchAd = false;
  PivotPresets watchAdPivot = PivotPresets::TopLeft;
  AnchorPresets watchAdAnchor = AnchorPresets::TopLeft;

  static void Describe(vd::Describer<WatchAdSettings>& d);
};

class Vorlan_LevelSelection : public vd::Component {
 public:
  bool DirectPlay = false;
  Scenes PreviousScene = Scenes::ModeSelection;
  Scenes NextScene = Scenes::PlayerSelection;
  vd::Ref<vd::SceneObject> LoadingScreen;
  vd::Ref<vd::FillImage> FillBar;
  vd::Ref<vd::TextLabel> message;
  ShowType selectedType = ShowType::list;
  vd::Ref<vd::SceneObject> SinglePanel;
  vd::Ref<vd::SceneObject> ListPanel;
  bool showName = true;
  WatchAdSettings watchAdSettings;
  vd::Ref<vd::SceneObject> LevelsPanel;
  vd::Ref<vd::TextLabel> levelName;
  vd::Ref<vd::SceneObject> lockStatus;
  vd::Ref<vd::SceneObject> LevelsList;
  vd::TemplateRef LevelItem;
  bool dynamicList = true;
  vd::Ref<vd::AudioSource> ButtonClick;

  void PlayLevel(int level);
  void Next();
  void Previous();
  void BackBtn();
  void ShowRewardedVideo();

  void OnShown() override;
  void OnHidden() override;
  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<Vorlan_LevelSelection>& d);

  // For tests.
  const std::vector<vd::Ref<vd::Button>>& level_buttons() const { return LevelButtons; }
  int level_to_unlock() const { return levelToUnlock; }
  int current_index() const { return currentIndex; }
  vd::SceneObject* watch_ad() const { return watchAdInstance.get(); }

 private:
  void CacheButtons();
  void LevelsInit();
  void InstantiateWatchAd(vd::SceneObject& parent, int index);
  void Setlevel();
  vd::Routine LevelStart();
  void RewardedVideoCompleted(const std::string& network, const std::string& placement);
  void ShowMessage(const std::string& value);
  // What a click on a locked level's entry says: which win opens it (or the ad that may).
  std::string LockedMessage(int level) const;
  // The positions Next and Previous go round: the mode's levels, as far as there are buttons.
  int BrowsableLevels() const;

  std::vector<vd::Ref<vd::Button>> LevelButtons;
  int currentIndex = 0;
  int unlockedLevels = 0;
  int PlayableLevels = 0;
  int levelToUnlock = 0;
  vd::Ref<vd::SceneObject> watchAdInstance;

  bool mode_found_ = false;
  ClickBindings clicks_;
  std::optional<vd::AdService::SubscriptionId> rewarded_;
};

}  // namespace vorlan
