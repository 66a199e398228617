// The main menu: loads the saved progress when needed, hides its panels, asks for an interstitial
// and a top banner, and carries the menu's controls: play, rate the app, the maker's page, exit,
// a reset of the progress and the claim of a daily reward. On Android the back key opens the
// exit dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/services/daily_calendar.h"
#include "session/GameManager.h"

namespace vorlan {

class Vorlan_MainMenu : public vd::Component {
 public:
  Scenes NextScene = Scenes::ModeSelection;
  vd::Ref<vd::SceneObject> HelpScreen;
  vd::Ref<vd::SceneObject> ExitDialogue;

  void InitializeUI();
  void ShowAds();
  void PlayBtn();
  void ShowRateUs();
  void MoreFunBtn();
  void Exit();
  void ResetSaveData();
  void OnClaimPrizeDailyRewards(int day);

  void OnStarted() override;
  void OnFrame() override;
  void OnDestroyed() override;
  static void Describe(vd::Describer<Vorlan_MainMenu>& d);

 private:
  struct CalendarLink {
    vd::Ref<vd::DailyCalendar> calendar;
    vd::DailyCalendar::ListenerId listener{};
  };
  void ConnectCalendars();
  // Pays the reward of `day` into the record and saves.
  void PayDailyReward(int day);
  void OpenStorePage(const std::string& address, const std::string& what);

  std::vector<CalendarLink> calendars_;
};

}  // namespace vorlan
