// The mode selection screen: one entry per mode of the mode registry, marked locked or open from
// the mode's progress record; picking an open mode makes it the session's current mode and opens
// the next screen.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/list.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "progress/SaveData.h"
#include "selection/ClickBindings.h"
#include "selection/ShowType.h"
#include "session/GameManager.h"

namespace vorlan {

// One mode's entry on the screen.
struct ModeItem {
  vd::Ref<vd::TextLabel> modeNameText;
  vd::Ref<vd::Button> ModeButton;
  vd::Ref<vd::SceneObject> lockStatus;
  vd::Ref<vd::SceneObject> watchAdBtn;  // absent when the entry has none

  ModeItem() = default;
  ModeItem(vd::Ref<vd::TextLabel> nameText, vd::Ref<vd::Button> btn,
           vd::Ref<vd::SceneObject> lckStatus)
      : modeNameText(std::move(nameText)),
        ModeButton(std::move(btn)),
        lockStatus(std::move(lckStatus)) {}
};

class Vorlan_ModeSelection : public vd::Component {
 public:
  Scenes PreviousScene = Scenes::MainMenu;
  Scenes NextScene = Scenes::LevelSelection;
  vd::Ref<vd::SceneObject> LoadingScreen;
  vd::Ref<vd::FillImage> FillBar;
  ShowType selectedType = ShowType::list;
  vd::Ref<vd::SceneObject> SinglePanel;
  vd::Ref<vd::SceneObject> ListPanel;
  bool showName = true;
  vd::Ref<vd::SceneObject> ModesList;
  vd::TemplateRef ModeItemPrefab;
  bool dynamicList = true;
  vd::Ref<vd::AudioSource> ButtonClick;
  // The message box's text: what a click on a locked mode's lock mark says opens it.
  vd::Ref<vd::TextLabel> message;

  void PlayMode(std::string modeName);
  void BackBtn();
  void UnlockMode(std::string modeName);
  void ReloadUI();

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<Vorlan_ModeSelection>& d);

  // For tests: the entries, index i belonging to mode i.
  const std::vector<ModeItem>& items() const { return modeItems; }

 private:
  bool InitializeModesData();
  void CacheButtons();
  void CheckConditions();
  vd::Routine LevelStart();
  vd::SceneObject* EntryFor(std::size_t index);

  std::vector<ModeItem> modeItems;
  vd::List<Modes_Data> modesData;
  std::vector<vd::Ref<vd::SceneObject>> created_;  // entries made from the template
  ClickBindings clicks_;
};

}  // namespace vorlan
