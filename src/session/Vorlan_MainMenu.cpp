#include "session/Vorlan_MainMenu.h"

#include "platform/content/build_settings.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/app_services.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/AdRequests.h"
#include "session/ProgressNotice.h"
#include "session/ScreenStart.h"

namespace vorlan {

void Vorlan_MainMenu::Describe(vd::Describer<Vorlan_MainMenu>& d) {
  d.name("Vorlan_MainMenu")
      .field("NextScene", &Vorlan_MainMenu::NextScene)
      .field("HelpScreen", &Vorlan_MainMenu::HelpScreen)
      .field("ExitDialogue", &Vorlan_MainMenu::ExitDialogue)
      .op("InitializeUI", &Vorlan_MainMenu::InitializeUI)
      .op("ShowAds", &Vorlan_MainMenu::ShowAds)
      .op("PlayBtn", &Vorlan_MainMenu::PlayBtn)
      .op("ShowRateUs", &Vorlan_MainMenu::ShowRateUs)
      .op("MoreFunBtn", &Vorlan_MainMenu::MoreFunBtn)
      .op("Exit", &Vorlan_MainMenu::Exit)
      .op("ResetSaveData", &Vorlan_MainMenu::ResetSaveData)
      .op("OnClaimPrizeDailyRewards", &Vorlan_MainMenu::OnClaimPrizeDailyRewards);
}

void Vorlan_MainMenu::OnStarted() {
  PrepareScreen(engine());
  InitializeUI();
  ShowAds();
  ConnectCalendars();
}

void Vorlan_MainMenu::OnFrame() {
  if (AndroidBackKeyHeld(engine())) {
    if (vd::SceneObject* dialog = ExitDialogue.get())
      dialog->SetShown(true);
  }
}

void Vorlan_MainMenu::OnDestroyed() {
  for (const CalendarLink& link : calendars_) {
    if (vd::DailyCalendar* calendar = link.calendar.get())
      calendar->RemoveClaimListener(link.listener);
  }
  calendars_.clear();
}

// Every calendar of the menu's screen, also one inside a panel that is hidden for now, reports
// its claims here.
void Vorlan_MainMenu::ConnectCalendars() {
  auto self = RefAs<Vorlan_MainMenu>();
  for (const auto& root : engine().roots()) {
    for (vd::DailyCalendar* calendar : root->GetAllInChildren<vd::DailyCalendar>(true)) {
      const auto id = calendar->AddClaimListener([self](int day) {
        if (Vorlan_MainMenu* menu = self.get())
          menu->OnClaimPrizeDailyRewards(day);
      });
      calendars_.push_back({calendar->RefAs<vd::DailyCalendar>(), id});
    }
  }
}

void Vorlan_MainMenu::InitializeUI() {
  if (vd::SceneObject* help = HelpScreen.get())
    help->SetShown(false);
  if (vd::SceneObject* dialog = ExitDialogue.get())
    dialog->SetShown(false);
}

void Vorlan_MainMenu::ShowAds() {
  RequestInterstitial("Main Menu");
  RequestBanner("Main Menu", vd::BannerPosition::Top);
}

void Vorlan_MainMenu::PlayBtn() {
  LoadScene(NextScene);
}

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// Only a web address of the build settings is opened; the opener never goes through a shell.
void Vorlan_MainMenu::OpenStorePage(const std::string& address, const std::string& what) {
  if (!vd::IsWebAddress(address)) {
    vd::Log::Error("No http(s) address for " + what + " in the build settings: \"" + address +
                   "\"");
    return;
  }
  engine().Service<vd::AppServices>().OpenAddress(address);
}

void Vorlan_MainMenu::ShowRateUs() {
  const auto* content = engine().FindService<vd::Content>();
  std::string address = content != nullptr ? content->settings().storeDetailsAddress : "";
  if (!vd::IsWebAddress(address)) {
    OpenStorePage(address, "storeDetailsAddress");
    return;
  }
  address += address.find('?') == std::string::npos ? '?' : '&';
  address += "id=" + PercentEncode(engine().Service<vd::AppServices>().application_id());
  OpenStorePage(address, "storeDetailsAddress");
}

void Vorlan_MainMenu::MoreFunBtn() {
  const auto* content = engine().FindService<vd::Content>();
  OpenStorePage(content != nullptr ? content->settings().makerPageAddress : "", "makerPageAddress");
}

void Vorlan_MainMenu::Exit() {
  engine().Quit();
}

void Vorlan_MainMenu::ResetSaveData() {
  // The registry and the lookup work on the record's lists: they take the new record's, filled
  // from their configuration, so the modes and the inventory are whole again at once.
  const vd::IoResult written = Vorlan_SaveLoad::StartNewGame([] {
    if (Vorlan_InventoryManager* lookup = Vorlan_InventoryManager::instance.get())
      lookup->AdoptNewRecord();
    if (Vorlan_ModeManager* registry = Vorlan_ModeManager::Instance.get())
      registry->AdoptNewRecord();
  });
  if (!written) {
    ProgressNotice::Show("The progress was not reset: " + written.error +
                         ". The saved game is still the old one.");
  }
}

void Vorlan_MainMenu::OnClaimPrizeDailyRewards(int day) {
  const std::optional<vd::DailyReward> reward = engine().Service<vd::DailyRewards>().Reward(day);
  vd::Log::Info("Rewarded");
  if (!SaveData::Instance) {
    vd::Log::Error("No progress record to pay the daily reward into");
    return;
  }
  SaveData& record = *SaveData::Instance;
  const std::string unit = reward ? reward->unit : std::string();
  if (unit == "Coins") {
    record.AddCoins(reward->amount);
  } else if (unit == "Gems") {
    record.AddGems(reward->amount);
  } else if (unit == "Bullets") {
    record.UpdateItem(unit, reward->amount);
  } else {
    vd::Log::Info("Item Not Found");
  }
  Vorlan_SaveLoad::SaveProgress();
}

}  // namespace vorlan
