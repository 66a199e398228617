/*
 * Shows the current mode's levels as buttons, in a list or one at a time, and starts the level
 * chosen. At start the mode's level count is read first, then the buttons are collected, sorted
 * and given their listeners, then each is opened or locked by the mode's unlocked count. A
 * finished rewarded ad can raise that count in the mode registry, after which the last two steps
 * run again. Starting a level stores its number in the game manager and loads the next screen from
 * a routine.
 */
#include "selection/Vorlan_LevelSelection.h"

#include <algorithm>

#include "economy/Vorlan_AdsManager.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/parse_number.h"
#include "progress/Vorlan_ModeManager.h"
#include "selection/LoadBar.h"
#include "session/ScreenStart.h"

namespace vorlan {
namespace {

// Can be null, as when there is no registry, so both callers check the result before reading it.
Modes_Data* CurrentModeData() {
  Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get();
  return registry != nullptr ? registry->GetMode_Data(GameManager::Instance().CurrentMode)
                             : nullptr;
}

// A fixed list of level buttons (no dynamicList) is read by name: button n plays level n.
void CheckLevelButtons(const Vorlan_LevelSelection& selection, vd::CheckReport& report) {
  const vd::SceneObject* list = selection.LevelsList.get();
  if (selection.dynamicList || list == nullptr)
    return;
  for (const auto& button : list->children()) {
    const auto number = vd::ParseWhole<int>(button->name());
    if (!number || *number < 1)
      report.Error(*button, "name", "a level button is named by its level number (1, 2, ...)");
  }
}

// 01 to 09, then 10, 11, ...
std::string TwoDigits(int number) {
  std::string text = std::to_string(number);
  return text.size() == 1 ? "0" + text : text;
}

}  // namespace

void WatchAdSettings::Describe(vd::Describer<WatchAdSettings>& d) {
  d.name("WatchAdSettings")
      .field("watchAdPrefab", &WatchAdSettings::watchAdPrefab)
      .field("showWatchAd", &WatchAdSettings::showWatchAd)
      .field("watchAdPivot", &WatchAdSettings::watchAdPivot)
      .field("watchAdAnchor", &WatchAdSettings::watchAdAnchor);
}

void Vorlan_LevelSelection::Describe(vd::Describer<Vorlan_LevelSelection>& d) {
  d.name("Vorlan_LevelSelection")
      .check(&CheckLevelButtons)
      .field("DirectPlay", &Vorlan_LevelSelection::DirectPlay)
      .field("PreviousScene", &Vorlan_LevelSelection::PreviousScene)
      .field("NextScene", &Vorlan_LevelSelection::NextScene)
      .field("LoadingScreen", &Vorlan_LevelSelection::LoadingScreen)
      .field("FillBar", &Vorlan_LevelSelection::FillBar)
      .field("message", &Vorlan_LevelSelection::message)
      .field("selectedType", &Vorlan_LevelSelection::selectedType)
      .field("SinglePanel", &Vorlan_LevelSelection::SinglePanel)
      .field("ListPanel", &Vorlan_LevelSelection::ListPanel)
      .field("showName", &Vorlan_LevelSelection::showName)
      .field("watchAdSettings", &Vorlan_LevelSelection::watchAdSettings)
      .field("LevelsPanel", &Vorlan_LevelSelection::LevelsPanel)
      .field("levelName", &Vorlan_LevelSelection::levelName)
      .field("lockStatus", &Vorlan_LevelSelection::lockStatus)
      .field("LevelsList", &Vorlan_LevelSelection::LevelsList)
      .field("LevelItem", &Vorlan_LevelSelection::LevelItem)
      .field("dynamicList", &Vorlan_LevelSelection::dynamicList)
      .field("ButtonClick", &Vorlan_LevelSelection::ButtonClick)
      .op("PlayLevel", &Vorlan_LevelSelection::PlayLevel)
      .op("Next", &Vorlan_LevelSelection::Next)
      .op("Previous", &Vorlan_LevelSelection::Previous)
      .op("BackBtn", &Vorlan_LevelSelection::BackBtn)
      .op("ShowRewardedVideo", &Vorlan_LevelSelection::ShowRewardedVideo);
}

// rewarded_ holds the subscription, and a call while it is set returns at once: with two
// subscriptions one finished ad would be handled twice.
void Vorlan_LevelSelection::OnShown() {
  if (rewarded_)
    return;
  // The listener holds a reference, not a bare pointer, so an ad that finishes after the screen is
  // gone finds null and does nothing.
  auto self = RefAs<Vorlan_LevelSelection>();
  rewarded_ = engine().Service<vd::AdService>().SubscribeRewarded(
      [self](const std::string& network, const std::string& placement) {
        if (Vorlan_LevelSelection* screen = self.get())
          screen->RewardedVideoCompleted(network, placement);
      });
}

void Vorlan_LevelSelection::OnHidden() {
  if (!rewarded_)
    return;
  engine().Service<vd::AdService>().UnsubscribeRewarded(*rewarded_);
  // Emptied so that the next OnShown subscribes again.
  rewarded_.reset();
}

void Vorlan_LevelSelection::OnStarted() {
  if (vd::FillImage* bar = FillBar.get())
    bar->SetFill(0);
  if (vd::SceneObject* loading = LoadingScreen.get())
    loading->SetShown(false);
  PrepareScreen(engine());
  const Modes_Data* mode = CurrentModeData();
  // Without a mode no buttons are collected and no level is offered; the way back still works, as
  // it needs no mode.
  if (mode == nullptr) {
    vd::Log::Error("Vorlan_LevelSelection on " + object().path() + ": no mode \"" +
                   GameManager::Instance().CurrentMode + "\" in the mode registry");
    return;
  }
  mode_found_ = true;
  // Must be set before CacheButtons, which makes a dynamic list's entries from this count.
  PlayableLevels = mode->TotalLevels;
  CacheButtons();
  LevelsInit();
}

void Vorlan_LevelSelection::OnFrame() {
  if (AndroidBackKeyHeld(engine()))
    LoadScene(PreviousScene);
}

// Rebuilds LevelButtons and their listeners from scratch, so it can run again after an unlock.
// LevelsInit must follow: this step leaves the single view's entries all shown and sets no lock
// state.
void Vorlan_LevelSelection::CacheButtons() {
  const bool single = selectedType == ShowType::single;
  if (vd::SceneObject* panel = ListPanel.get())
    panel->SetShown(!single);
  if (vd::SceneObject* panel = SinglePanel.get())
    panel->SetShown(single);
  // A fixed list keeps its buttons through a rebuild, so the old listeners have to go before new
  // ones are added.
  clicks_.Clear();

  vd::SceneObject* container = single ? LevelsPanel.get() : LevelsList.get();
  if (container == nullptr) {
    vd::Log::Error("Vorlan_LevelSelection on " + object().path() + ": no " +
                   (single ? "LevelsPanel" : "LevelsList") + " to hold the level buttons");
    LevelButtons.clear();
    return;
  }
  // LevelsInit hides the single view's entries, and the collection below takes active buttons
  // only, so a rebuild has to show them all first.
  if (single) {
    for (const auto& child : container->children())
      child->SetShown(true);
  } else if (dynamicList) {
    // At once, so that none of the old entries is collected below.
    while (container->child_count() > 0)
      engine().DestroyNow(*container->child(container->child_count() - 1));
    auto* content = engine().FindService<vd::Content>();
    // The entry's name carries its level number, which the collection below reads back: three
    // levels give entries "1", "2" and "3".
    for (int k = 1; k <= PlayableLevels && content != nullptr; ++k) {
      if (vd::SceneObject* entry = content->Instantiate(LevelItem, container))
        entry->SetName(std::to_string(k));
    }
  }

  // Every active button under the container, ordered by its object's name read as a number;
  // a button whose name is not a number is no level button. A button inside an entry's button
  // (its lock mark) belongs to that entry.
  std::vector<std::pair<int, vd::Button*>> found;
  // Walks up from the object's parent and stops at the container, so a Button on the container
  // itself does not count. This also leaves out a watch-ad button placed under an entry.
  const auto inside_a_button = [container](const vd::SceneObject& object) {
    for (const vd::SceneObject* up = object.parent(); up != nullptr && up != container;
         up = up->parent()) {
      if (up->Get<vd::Button>() != nullptr)
        return true;
    }
    return false;
  };
  for (vd::Button* button : container->GetAllInChildren<vd::Button>(false)) {
    if (inside_a_button(button->object()))
      continue;
    const auto number = vd::ParseWhole<int>(button->object().name());
    if (!number) {
      vd::Log::Error("Level button " + button->object().path() +
                     ": its name is not a level number, so it is left out");
      continue;
    }
    found.emplace_back(*number, button);
  }
  // Sorted as numbers, so 10 comes after 9, where text order would put it before 2; equal numbers
  // keep the order they were found in.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  LevelButtons.clear();
  for (const auto& [number, button] : found)
    LevelButtons.push_back(button->RefAs<vd::Button>());

  // Too few buttons is reported but does not stop the screen, since BrowsableLevels limits
  // browsing to the buttons there are.
  if (single && static_cast<int>(LevelButtons.size()) < PlayableLevels) {
    vd::Log::Error("LevelsPanel " + container->path() + " holds " +
                   std::to_string(LevelButtons.size()) + " level buttons for " +
                   std::to_string(PlayableLevels) + " levels");
  }

  auto self = RefAs<Vorlan_LevelSelection>();
  for (std::size_t p = 0; p < LevelButtons.size(); ++p) {
    vd::Button& button = *LevelButtons[p];
    // The level comes from the place in the sorted list, not from the name, so names must run 1,
    // 2, 3 without gaps or repeats for button n to play level n.
    const int level = static_cast<int>(p) + 1;
    clicks_.Add(button, [self, level] {
      if (Vorlan_LevelSelection* screen = self.get())
        screen->PlayLevel(level);
    });
    clicks_.Add(button, [self] {
      if (Vorlan_LevelSelection* screen = self.get()) {
        if (vd::AudioSource* click = screen->ButtonClick.get())
          click->Play();
      }
    });
    // The message is worked out at the click, so it goes by the unlocked count of that moment and
    // not of the rebuild.
    clicks_.AddLockAnswer(button.object(), [self, level] {
      if (Vorlan_LevelSelection* screen = self.get())
        screen->ShowMessage(screen->LockedMessage(level));
    });
  }
}

// Positions count from 0. With unlockedLevels at 3, positions 0 to 2 (levels 1 to 3) are open,
// position 3 (level 4) gets the watch-ad button if PlayableLevels reaches that far, and later ones
// stay locked.
void Vorlan_LevelSelection::LevelsInit() {
  if (const Modes_Data* mode = CurrentModeData())
    unlockedLevels = mode->unlockedLevels;
  const bool single = selectedType == ShowType::single;
  for (std::size_t p = 0; p < LevelButtons.size(); ++p) {
    vd::Button* button = LevelButtons[p].get();
    if (button == nullptr)
      continue;
    vd::SceneObject& entry = button->object();
    const int i = static_cast<int>(p);
    // In the single view all entries are hidden here and Setlevel shows the current one. The lock
    // mark is the shared lockStatus object, so the entry's own children are not touched.
    if (single) {
      entry.SetShown(false);
      button->interactable = false;
      if (i < unlockedLevels) {
        button->interactable = true;
      } else if (i == unlockedLevels && i < PlayableLevels) {
        InstantiateWatchAd(entry, i);
      }
      continue;
    }
    if (auto* label = entry.GetInChildren<vd::TextLabel>(true)) {
      if (showName) {
        label->SetText(TwoDigits(i + 1));
      } else {
        label->object().SetShown(false);
      }
    }
    vd::SceneObject* lock = entry.FindChild("lock status");
    if (lock == nullptr)
      vd::Log::Error("Level entry " + entry.path() + " has no \"lock status\" child");
    // Each entry is locked first and opened only by the test below, so a rebuild needs no
    // knowledge of its earlier state.
    button->interactable = false;
    if (lock != nullptr)
      lock->SetShown(true);
    // The second test keeps surplus buttons locked: with 5 playable levels a sixth button stays
    // shut, whatever the unlocked count.
    if (i < unlockedLevels && i < PlayableLevels) {
      button->interactable = true;
      if (lock != nullptr)
        lock->SetShown(false);
    } else if (i == unlockedLevels && i < PlayableLevels) {
      InstantiateWatchAd(entry, i);
    }
  }
  // Comes after the loop because Setlevel reads the interactable flag set there to show or hide
  // the lock mark.
  if (single)
    Setlevel();
  // With a single button there is nothing to choose, so DirectPlay starts level 1 without a click.
  if (LevelButtons.size() == 1 && DirectPlay)
    PlayLevel(1);
}

// `index` is the entry's position from 0. The early returns leave levelToUnlock as it was, so a
// button that could not be made offers no new level.
void Vorlan_LevelSelection::InstantiateWatchAd(vd::SceneObject& parent, int index) {
  if (!watchAdSettings.showWatchAd)
    return;
  auto* content = engine().FindService<vd::Content>();
  vd::SceneObject* made =
      content != nullptr ? content->Instantiate(watchAdSettings.watchAdPrefab, &parent) : nullptr;
  if (made == nullptr) {
    vd::Log::Error("Vorlan_LevelSelection on " + object().path() + ": no watch-ad button from \"" +
                   watchAdSettings.watchAdPrefab.resource + "\"");
    return;
  }
  watchAdInstance = made->ref();
  if (auto* rect = made->Get<vd::LayoutRect>()) {
    SetPivot(*rect, watchAdSettings.watchAdPivot);
    SetAnchor(*rect, watchAdSettings.watchAdAnchor, 0, 0);
  } else {
    vd::Log::Error("Watch-ad button " + made->path() + " has no LayoutRect");
  }
  if (auto* button = made->Get<vd::Button>()) {
    auto self = RefAs<Vorlan_LevelSelection>();
    // This listener is not kept in clicks_, because it belongs to a button made here, which
    // RewardedVideoCompleted destroys before the rebuild.
    button->onClick.AddListener([self] {
      if (Vorlan_LevelSelection* screen = self.get())
        screen->ShowRewardedVideo();
    });
  } else {
    vd::Log::Error("Watch-ad button " + made->path() + " has no Button");
  }
  // Position 3 offers level 4. RewardedVideoCompleted passes this number to the registry as the
  // new unlocked count.
  levelToUnlock = index + 1;
}

// The smaller count limits browsing: 10 levels with 8 buttons give 8, and so do 8 levels with 10
// buttons.
int Vorlan_LevelSelection::BrowsableLevels() const {
  return std::min(PlayableLevels, static_cast<int>(LevelButtons.size()));
}

void Vorlan_LevelSelection::Setlevel() {
  // Covers an empty button list too, where even index 0 is out of range.
  if (currentIndex < 0 || currentIndex >= static_cast<int>(LevelButtons.size()))
    return;
  vd::Button* button = LevelButtons[static_cast<std::size_t>(currentIndex)].get();
  if (button == nullptr)
    return;
  button->object().SetShown(true);
  if (vd::SceneObject* lock = lockStatus.get())
    lock->SetShown(!button->interactable);
  // The title takes the object's name as it stands, so button "7" reads "LEVEL 7", without the
  // leading zero the list view adds.
  if (vd::TextLabel* title = levelName.get())
    title->SetText("LEVEL " + button->object().name());
}

void Vorlan_LevelSelection::Next() {
  const int count = BrowsableLevels();
  if (count <= 0)
    return;
  // currentIndex is used unchecked here, so it must already lie within LevelButtons. The old entry
  // is hidden before the index moves, as Setlevel only shows the new one.
  if (vd::Button* button = LevelButtons[static_cast<std::size_t>(currentIndex)].get())
    button->object().SetShown(false);
  // Wraps at the end: with 5 browsable levels, index 3 goes to 4 and index 4 goes back to 0.
  currentIndex = currentIndex >= count - 1 ? 0 : currentIndex + 1;
  Setlevel();
}

void Vorlan_LevelSelection::Previous() {
  const int count = BrowsableLevels();
  if (count <= 0)
    return;
  if (vd::Button* button = LevelButtons[static_cast<std::size_t>(currentIndex)].get())
    button->object().SetShown(false);
  // Wraps the other way: with 5 browsable levels, index 0 goes to 4.
  currentIndex = currentIndex <= 0 ? count - 1 : currentIndex - 1;
  Setlevel();
}

// The level is stored and the loading screen shown at once; the load itself is left to the
// routine, which runs over many frames.
void Vorlan_LevelSelection::PlayLevel(int level) {
  GameManager::Instance().CurrentLevel = level;
  if (vd::SceneObject* loading = LoadingScreen.get())
    loading->SetShown(true);
  StartRoutine(LevelStart());
}

vd::Routine Vorlan_LevelSelection::LevelStart() {
  // The loading screen stays up for this wait before the load is even requested, and the bar does
  // not move until then.
  co_await vd::RealSeconds(3);
  const auto load = engine().LoadScreenAsync(vd::EnumName(NextScene));
  // The bar follows the load frame by frame until the next screen takes this one's place.
  while (load != nullptr && !load->done() && !load->replaced()) {
    // LoadBarFill passes 0.45 through as it is and turns 0.9 or more into a full bar.
    if (vd::FillImage* bar = FillBar.get())
      bar->SetFill(LoadBarFill(load->progress()));
    co_await vd::NextFrame();
  }
}

void Vorlan_LevelSelection::BackBtn() {
  LoadScene(PreviousScene);
}

// A true answer unlocks nothing yet: the level opens in RewardedVideoCompleted, once the ad
// service reports the ad. On false the player gets a message instead.
void Vorlan_LevelSelection::ShowRewardedVideo() {
  if (!Vorlan_AdsManager::ShowRewardedVideo("game rewards"))
    ShowMessage("Ad Not Available !");
}

// With 3 levels open and level 4 offered, 4 is above 3 and goes to the registry. If level 4 was
// the last, no new offer is made, and a further ad finds 4 against 4 and changes nothing.
void Vorlan_LevelSelection::RewardedVideoCompleted(const std::string& /*network*/,
                                                   const std::string& /*placement*/) {
  // Only a watch-ad button made on this screen offers a level; without one (never made, or all
  // levels open) the mode's unlocked count is left as it is, and it never goes down here.
  if (!mode_found_ || levelToUnlock <= unlockedLevels)
    return;
  vd::Log::Info("Level Selection Call Back Give Rewards  " + std::to_string(levelToUnlock));
  if (Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get())
    registry->UpdateUnlockLevels(GameManager::Instance().CurrentMode, levelToUnlock);
  // A fixed list or single panel keeps its entries through the rebuild, so the old button would
  // otherwise stay on the level just opened.
  if (vd::SceneObject* watchAd = watchAdInstance.get())
    engine().DestroyNow(*watchAd);
  watchAdInstance = {};
  // CacheButtons must come first, since LevelsInit works on the buttons it collects; LevelsInit
  // also reads the raised count back from the registry.
  CacheButtons();
  LevelsInit();
}

// With 4 levels open, level 6 gives "Win level 5 to open level 6", while level 5 also mentions the
// ad when watch-ad buttons are on.
std::string Vorlan_LevelSelection::LockedMessage(int level) const {
  const std::string opened_by = "Win level " + std::to_string(level - 1) + " to open level " +
                                std::to_string(level);
  // Tested before the ad case: with all 10 levels open, a surplus button for level 11 is next in
  // line too, but LevelsInit puts no ad button there.
  if (level > PlayableLevels)
    return "Level " + std::to_string(level) + " is not open yet";
  if (level == unlockedLevels + 1 && watchAdSettings.showWatchAd)
    return opened_by + ", or watch an ad (Ad: unlock)";
  return opened_by;
}

// Without a label the text goes to the error log, so the message is not lost silently.
void Vorlan_LevelSelection::ShowMessage(const std::string& value) {
  vd::TextLabel* label = message.get();
  if (label == nullptr) {
    vd::Log::Error("Vorlan_LevelSelection on " + object().path() + ": no message label for \"" +
                   value + "\"");
    return;
  }
  // The text is set before the label's parent is shown, so the panel opens with the new message
  // and not the last one.
  label->SetText(value);
  if (vd::SceneObject* panel = label->object().parent())
    panel->SetShown(true);
}

}  // namespace vorlan
