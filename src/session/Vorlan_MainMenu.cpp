#include "session/Vorlan_MainMenu.h"

#include "platform/content/build_settings.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/uri.h"
#include "platform/services/app_services.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/AdRequests.h"
#include "session/ProgressNotice.h"
#include "session/ScreenStart.h"

namespace vorlan {

namespace {

constexpr const char* kPayout = "OnClaimPrizeDailyRewards";

// The menu pays each claim of the calendars of its screen; a calendar hook bound to the payout as
// well would pay it a second time, were the call not refused.
void CheckCalendarHooks(const Vorlan_MainMenu& menu, vd::CheckReport& report) {
  std::string file;
  for (const vd::AuthoredComponent& found : report.Authored<Vorlan_MainMenu>()) {
    if (found.component == &menu)
      file = found.file;
  }
  const std::string menu_type = vd::TypeOf<Vorlan_MainMenu>().name;
  for (const vd::AuthoredComponent& found : report.Authored<vd::DailyCalendar>()) {
    if (found.file != file)
      continue;
    const auto& entries = found.as<vd::DailyCalendar>().onClaim.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].component != menu_type || entries[i].operation != kPayout)
        continue;
      report.Warning(found.component->object(), "DailyCalendar.onClaim[" + std::to_string(i) + "]",
                     "calls " + menu_type + "." + kPayout + ", but the menu (" +
                         menu.object().path() +
                         ") pays each claim of this screen's calendars already: the hook's call "
                         "pays nothing");
    }
  }
}

// A daily reward that is not a currency is a good, which something in play must use.
void CheckCalendarGoods(const Vorlan_MainMenu& menu, vd::CheckReport& report) {
  const std::vector<vd::DailyReward>& rewards = menu.engine().Service<vd::DailyRewards>().all();
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    if (rewards[i].unit == "Coins" || rewards[i].unit == "Gems")
      continue;
    WarnUnusedGood(report, menu.object(),
                   "settings.json dailyRewards[" + std::to_string(i) + "].unit", rewards[i].unit,
                   "the daily calendar gives");
  }
}

void CheckMenu(const Vorlan_MainMenu& menu, vd::CheckReport& report) {
  CheckCalendarHooks(menu, report);
  CheckCalendarGoods(menu, report);
}

}  // namespace

void Vorlan_MainMenu::Describe(vd::Describer<Vorlan_MainMenu>& d) {
  d.name("Vorlan_MainMenu")
      .check(&CheckMenu)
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
      .op(kPayout, &Vorlan_MainMenu::OnClaimPrizeDailyRewards);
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
          menu->PayDailyReward(day);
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
  address += "id=" + vd::QueryValue(engine().Service<vd::AppServices>().application_id());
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
  // The progress starts over, the daily calendar does not: a day claimed stays claimed.
  const std::shared_ptr<const SaveData> old = SaveData::Instance;
  // The registry and the lookup work on the record's lists: they take the new record's, filled
  // from their configuration, so the modes and the inventory are whole again at once.
  const vd::IoResult written = Vorlan_SaveLoad::StartNewGame([&old] {
    if (old) {
      SaveData::Instance->dailyRewardsClaimed = old->dailyRewardsClaimed;
      SaveData::Instance->dailyRewardsDate = old->dailyRewardsDate;
    }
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

// The menu pays every claim of its calendars as their listener; an authored hook of one of them
// that calls this as well (the checker warns of it) pays nothing, so one claim pays once.
void Vorlan_MainMenu::OnClaimPrizeDailyRewards(int day) {
  for (const CalendarLink& link : calendars_) {
    const vd::DailyCalendar* calendar = link.calendar.get();
    if (calendar != nullptr && calendar->reporting_day() != 0) {
      vd::Log::Warning("Daily reward of day " + std::to_string(calendar->reporting_day()) +
                       " is paid by the menu as the claim is reported: a hook of the calendar " +
                       calendar->object().path() +
                       " calling OnClaimPrizeDailyRewards pays nothing");
      return;
    }
  }
  PayDailyReward(day);
}

void Vorlan_MainMenu::PayDailyReward(int day) {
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
