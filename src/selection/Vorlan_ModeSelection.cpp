/*
 * Builds one entry per mode, wires its clicks and marks it locked or open. Startup takes the mode
 * list from the registry, then CacheButtons finds or creates the entries and CheckConditions
 * paints the lock state onto them; the order matters because painting works on the entries just
 * collected. Index i means the same mode in modesData and in modeItems. A click on an entry runs
 * PlayMode, which stores the mode's name in the session before the next scene is loaded.
 */
#include "selection/Vorlan_ModeSelection.h"

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/Vorlan_ModeManager.h"
#include "session/MessageBox.h"
#include "session/ScreenStart.h"

namespace vorlan {

void Vorlan_ModeSelection::Describe(vd::Describer<Vorlan_ModeSelection>& d) {
  d.name("Vorlan_ModeSelection")
      .field("PreviousScene", &Vorlan_ModeSelection::PreviousScene)
      .field("NextScene", &Vorlan_ModeSelection::NextScene)
      .field("LoadingScreen", &Vorlan_ModeSelection::LoadingScreen)
      .field("FillBar", &Vorlan_ModeSelection::FillBar)
      .field("selectedType", &Vorlan_ModeSelection::selectedType)
      .field("SinglePanel", &Vorlan_ModeSelection::SinglePanel)
      .field("ListPanel", &Vorlan_ModeSelection::ListPanel)
      .field("showName", &Vorlan_ModeSelection::showName)
      .field("ModesList", &Vorlan_ModeSelection::ModesList)
      .field("ModeItemPrefab", &Vorlan_ModeSelection::ModeItemPrefab)
      .field("dynamicList", &Vorlan_ModeSelection::dynamicList)
      .field("ButtonClick", &Vorlan_ModeSelection::ButtonClick)
      .field("message", &Vorlan_ModeSelection::message)
      .op("PlayMode", &Vorlan_ModeSelection::PlayMode)
      .op("BackBtn", &Vorlan_ModeSelection::BackBtn)
      .op("UnlockMode", &Vorlan_ModeSelection::UnlockMode)
      .op("ReloadUI", &Vorlan_ModeSelection::ReloadUI);
}

void Vorlan_ModeSelection::OnStarted() {
  if (vd::FillImage* bar = FillBar.get())
    bar->SetFill(0);
  if (vd::SceneObject* loading = LoadingScreen.get())
    loading->SetShown(false);
  PrepareScreen(engine());
  if (InitializeModesData()) {
    CacheButtons();
    CheckConditions();
  }
}

void Vorlan_ModeSelection::OnFrame() {
  if (AndroidBackKeyHeld(engine()))
    LoadScene(PreviousScene);
}

// A missing registry and an empty one are treated alike: both log an error and return false, and
// OnStarted then builds no entries.
bool Vorlan_ModeSelection::InitializeModesData() {
  Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get();
  if (registry == nullptr || registry->modesData.empty()) {
    vd::Log::Error("Modes Data not defined");
    return false;
  }
  modesData = registry->modesData;
  registry->CheckConditions();
  return true;
}

// Supplies the object for one mode. A dynamic list ignores the index and creates a fresh entry on
// every call, so call it once per mode and in order; otherwise the index picks an existing child,
// such as child 2 for the third mode. A null return makes CacheButtons stop collecting.
vd::SceneObject* Vorlan_ModeSelection::EntryFor(std::size_t index) {
  if (selectedType == ShowType::list && dynamicList) {
    vd::SceneObject* parent = ModesList.get();
    auto* content = engine().FindService<vd::Content>();
    if (parent == nullptr || content == nullptr) {
      vd::Log::Error("Vorlan_ModeSelection on " + object().path() +
                     ": no ModesList to create the mode entries under");
      return nullptr;
    }
    vd::SceneObject* entry = content->Instantiate(ModeItemPrefab, parent);
    if (entry != nullptr)
      created_.push_back(entry->ref());
    return entry;
  }
  // The fixed entries of a list are the children of the list's own container, which is shown.
  vd::SceneObject* panel = selectedType == ShowType::list ? ModesList.get() : SinglePanel.get();
  return panel != nullptr ? panel->child(index) : nullptr;
}

// Works in two passes: the first gathers the entries, the second attaches names and clicks.
// Nothing is wired until it is known that every mode has an entry.
void Vorlan_ModeSelection::CacheButtons() {
  const bool list = selectedType == ShowType::list;
  if (vd::SceneObject* panel = ListPanel.get())
    panel->SetShown(list);
  if (vd::SceneObject* panel = SinglePanel.get())
    panel->SetShown(!list);

  // A rebuild replaces what the last build made, so one click chooses a mode once.
  modeItems.clear();
  // Fixed entries survive a rebuild, so their old handlers have to be removed here; only entries
  // made from the template are destroyed below.
  clicks_.Clear();
  for (const auto& entry : created_) {
    if (vd::SceneObject* old = entry.get())
      engine().DestroyNow(*old);
  }
  created_.clear();

  for (std::size_t i = 0; i < modesData.size(); ++i) {
    vd::SceneObject* entry = EntryFor(i);
    if (entry == nullptr)
      break;
    auto* label = entry->GetInChildren<vd::TextLabel>(true);
    auto* button = entry->Get<vd::Button>();
    vd::SceneObject* lock = entry->FindChild("lock status");
    // A missing button or lock mark is logged, but the item is still stored with an empty
    // reference: leaving it out would shift every later entry to the wrong mode.
    if (button == nullptr)
      vd::Log::Error("Mode entry " + entry->path() + " has no Button");
    if (lock == nullptr)
      vd::Log::Error("Mode entry " + entry->path() + " has no \"lock status\" child");
    ModeItem item(label != nullptr ? label->RefAs<vd::TextLabel>() : vd::Ref<vd::TextLabel>(),
                  button != nullptr ? button->RefAs<vd::Button>() : vd::Ref<vd::Button>(),
                  lock != nullptr ? lock->ref() : vd::Ref<vd::SceneObject>());
    if (vd::SceneObject* watchAd = entry->FindChild("watch Ad"))
      item.watchAdBtn = watchAd->ref();
    modeItems.push_back(std::move(item));
    entry->SetShown(true);
  }

  // With four modes and three entries the method ends here: the three are already shown, but none
  // has been given a name or a click handler.
  if (modeItems.size() < modesData.size()) {
    vd::Log::Error("Modes items are less than Defined Modes in Gameplay");
    return;
  }

  for (std::size_t i = 0; i < modesData.size(); ++i) {
    const std::string name = modesData[i].ModeName;
    ModeItem& item = modeItems[i];
    if (vd::Button* button = item.ModeButton.get()) {
      auto self = RefAs<Vorlan_ModeSelection>();
      // The handler keeps a reference that it checks at click time, so a click arriving after the
      // screen is gone does nothing. The name is captured by value and does not depend on
      // modesData.
      clicks_.Add(*button, [self, name] {
        if (Vorlan_ModeSelection* screen = self.get())
          screen->PlayMode(name);
      });
      clicks_.Add(*button, [self] {
        if (Vorlan_ModeSelection* screen = self.get()) {
          if (vd::AudioSource* click = screen->ButtonClick.get())
            click->Play();
        }
      });
      button->object().SetName(name);
      clicks_.AddLockAnswer(button->object(), [self, name] {
        Vorlan_ModeSelection* screen = self.get();
        const Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get();
        if (screen != nullptr && registry != nullptr)
          ShowInMessageBox(screen->message, "Vorlan_ModeSelection on " + screen->object().path(),
                           registry->LockedMessage(name));
      });
    }
    if (vd::TextLabel* label = item.modeNameText.get()) {
      if (showName) {
        label->SetText(name);
      } else {
        label->object().SetShown(false);
      }
    }
  }
}

void Vorlan_ModeSelection::CheckConditions() {
  // CacheButtons may have stopped early, so only existing pairs are touched: four modes and three
  // items give 3.
  const std::size_t count = std::min(modesData.size(), modeItems.size());
  for (std::size_t i = 0; i < count; ++i) {
    const bool locked = modesData[i].locked;
    ModeItem& item = modeItems[i];
    if (vd::Button* button = item.ModeButton.get())
      button->interactable = !locked;
    if (vd::SceneObject* lock = item.lockStatus.get())
      lock->SetShown(locked);
    if (vd::SceneObject* watchAd = item.watchAdBtn.get())
      watchAd->SetShown(locked);
  }
}

void Vorlan_ModeSelection::PlayMode(std::string modeName) {
  GameManager::Instance().CurrentMode = std::move(modeName);
  StartRoutine(LevelStart());
}

// No work follows the wait; the co_await is what makes this function a coroutine, so that it can
// hand a Routine to StartRoutine.
vd::Routine Vorlan_ModeSelection::LevelStart() {
  LoadScene(NextScene);
  co_await vd::NextFrame();
}

void Vorlan_ModeSelection::BackBtn() {
  LoadScene(PreviousScene);
}

// Only passes the request to the registry. Nothing here redraws the entries; ReloadUI is the
// operation for that.
void Vorlan_ModeSelection::UnlockMode(std::string modeName) {
  if (Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get())
    registry->UnlockMode(modeName);
}

// CheckConditions has to follow, since CacheButtons has just replaced the items. The mode list
// taken at startup is used again, not fetched anew.
void Vorlan_ModeSelection::ReloadUI() {
  CacheButtons();
  CheckConditions();
}

}  // namespace vorlan
