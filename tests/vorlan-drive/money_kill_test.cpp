// The game itself, headless on the shipped content, killed with SIGKILL at random moments while
// it pays: daily claims on the main menu's calendar, store purchases, rewarded videos' rewards
// and won levels. Each run's playtest script does one action after another, a `dump` after each
// (one line: the live record and the calendar's state), so the test knows what the player has
// been told. The next run on the same data folder dumps what it loaded before doing anything,
// and that must be what the last dump said, or that and the whole of the action that was under
// way: a claimed day paid once, a purchase's coins and goods together, a watched video paid at
// most once, and nothing that was told to the player lost.
//
// VD_KILL_TRIALS sets the number of kills per action (tools/fuzz/kill-saves runs thousands).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/services/daily_calendar.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vd::Json;

// What the player holds, as a dump line tells it.
struct Holdings {
  int coins = 0;
  int gems = 0;
  std::map<std::string, int> items;
  int claimed = 0;  // days claimed in the calendar's round, a finished round as 0

  friend bool operator==(const Holdings&, const Holdings&) = default;
};

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
  out << "coins " << h.coins << ", gems " << h.gems;
  for (const auto& [name, amount] : h.items)
    out << ", " << name << " " << amount;
  return out << ", days claimed " << h.claimed;
}

// One daily reward as the content's settings.json names it.
struct DailyPrize {
  std::string unit;
  int amount = 0;
};

std::vector<DailyPrize> ShippedDailyPrizes() {
  std::ifstream in(fs::path(VD_CONTENT_DIR) / "settings.json", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  Json settings;
  if (vd::ReadError error = vd::ParseJson(text, settings, /*allow_comments=*/true)) {
    ADD_FAILURE() << "content settings.json: " << *error;
    return {};
  }
  std::vector<DailyPrize> prizes;
  for (const Json& prize : settings.value("dailyRewards", Json::array()))
    prizes.push_back({prize.value("unit", ""), prize.value("amount", 0)});
  return prizes;
}

// One action of a run: its script lines in run `trial` (counted from 0), ending in the dump that
// reports it, and what it must do to the player's holdings.
struct Step {
  std::string name;
  std::function<std::string(int trial)> lines;
  std::function<Holdings(Holdings)> effect;
};

std::function<std::string(int)> Always(std::string lines) {
  return [lines = std::move(lines)](int) { return lines + "dump\n"; };
}

// How one kind of action is tried.
struct MoneyAction {
  std::string name;
  // The lines of a run up to the main menu, the consent given by the first run; `trial` counts
  // the runs from 0.
  std::function<std::string(int trial)> start;
  std::vector<Step> steps;
  // The longest pause before a kill, after the chosen report, to start with: about a run's steps.
  // The trials shorten it when runs end before their kill and lengthen it when kills come in
  // time, so that most kills land whatever the speed of the machine.
  int most_pause_us = 0;
};

constexpr const char* kToMainMenu =
    "frames 2\n"
    "wait 3.5\n"
    "expect screen MainMenu\n";

// --- the four actions ---

// The dates the calendar goes by: far ahead of any real date, a run's start on a later date than
// every claim of the run before, each claim a day after the one before it.
std::string ClaimDate(int trial, int claim) {
  using namespace std::chrono;
  const sys_days first = year{2040} / January / 1;
  return vd::FormatDate(
      static_cast<vd::CalendarDate>((first + days(trial * 10 + claim)).time_since_epoch().count()));
}

MoneyAction Claims() {
  const std::vector<DailyPrize> prizes = ShippedDailyPrizes();
  const int day_count = static_cast<int>(prizes.size());
  MoneyAction action{
      "claim",
      [](int trial) { return "daily date " + ClaimDate(trial, 0) + "\n" + kToMainMenu; },
      {},
      8000};
  // Each claim presses every day's button: whichever day is open is claimed, the others refused.
  for (int claim = 1; claim <= 4; ++claim) {
    const auto lines = [claim, day_count](int trial) {
      std::string text = "daily date " + ClaimDate(trial, claim) + "\nframes 1\n";
      for (int day = 1; day <= day_count; ++day)
        text += "click \"/Canvas/Daily Rewards/Day " + std::to_string(day) + "\"\n";
      return text + "dump\n";
    };
    action.steps.push_back(
        {"claim " + std::to_string(claim), lines, [prizes, day_count](Holdings h) {
           const DailyPrize& prize = prizes[static_cast<std::size_t>(h.claimed)];
           if (prize.unit == "Coins")
             h.coins += prize.amount;
           else if (prize.unit == "Gems")
             h.gems += prize.amount;
           else
             h.items[prize.unit] += prize.amount;
           h.claimed = (h.claimed + 1) % day_count;
           return h;
         }});
  }
  return action;
}

Step Video() {
  return {"rewarded video",
          Always("ad ready rewarded default yes\n"
                 "click /Canvas/Rewards/Watch\n"
                 "ad complete\n"
                 "frames 1\n"),
          [](Holdings h) {
            h.coins += 100;
            return h;
          }};
}

Step BuyNitro() {
  return {"purchase of Nitro",
          Always("click \"/Canvas/Store Button\"\n"
                 "click /Canvas/Store/Nitro\n"
                 "click /Canvas/Store/Close\n"),
          [](Holdings h) {
            h.coins -= 50;
            h.items["Nitro"] += 3;
            return h;
          }};
}

MoneyAction Purchases() {
  // A video first, then two purchases of its coins: never short of coins, whatever was lost.
  return {"purchase",
          [](int) { return std::string(kToMainMenu); },
          {Video(), BuyNitro(), BuyNitro(), Video(), BuyNitro(), BuyNitro()},
          8000};
}

MoneyAction Videos() {
  return {"video",
          [](int) { return std::string(kToMainMenu); },
          {Video(), Video(), Video(), Video()},
          6000};
}

// Default level 1 from the main menu, won by autodrive; the dump comes once the win panel shows.
// A replay unlocks nothing, so its coins are all its payout.
constexpr const char* kWinLevel1 =
    "click /Canvas/Play\n"
    "frames 1\n"
    "click /Canvas/List/Modes/Default\n"
    "frames 1\n"
    "click /Canvas/List/Levels/1\n"
    "wait 3.5\n"
    "click /Canvas/Play\n"
    "wait 3.5\n"
    "click \"/Canvas/Tutorial/Message 1/OK\"\n"
    "wait 3.1\n"
    "click \"/Canvas/Tutorial/Message 2/OK\"\n"
    "autodrive 300\n"
    "frames 150\n"
    "expect shown \"/Canvas/Level Complete\"\n";

MoneyAction Wins(int payout) {
  return {"win",
          [](int) { return std::string(kToMainMenu); },
          {{"win of Default level 1", Always(kWinLevel1),
            [payout](Holdings h) {
              h.coins += payout;
              return h;
            }}},
          160000};
}

// --- the runs ---

std::optional<Holdings> FromDump(const std::string& line) {
  if (!line.starts_with("{"))
    return std::nullopt;
  Json dump;
  if (vd::ParseJson(line, dump) || !dump.is_object() || !dump.contains("progress"))
    return std::nullopt;
  const Json& progress = dump["progress"];
  if (!progress.is_object())
    return std::nullopt;
  Holdings h;
  h.coins = progress.value("Coins", 0);
  h.gems = progress.value("Gems", 0);
  for (const Json& item : progress.value("items", Json::array()))
    h.items[item.value("ItemIdentifier", "")] = item.value("Amount", 0);
  if (const auto daily = dump.find("daily"); daily != dump.end() && daily->is_object()) {
    // A round of every day claimed is over on the next date: the same as none claimed.
    static const int day_count = static_cast<int>(ShippedDailyPrizes().size());
    h.claimed = day_count > 0 ? daily->value("claimed", 0) % day_count : 0;
  }
  return h;
}

class MoneyKillTest : public ::testing::Test {
 protected:
  // The game on the data folder with `script`; its first line of output is not read yet.
  std::unique_ptr<vd::test::ChildProcess> Start(const std::string& script) {
    const fs::path file = data_.path() / "script.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << script;
    return std::make_unique<vd::test::ChildProcess>(std::vector<std::string>{
        VD_GAME_EXECUTABLE, "--headless", "--seed", "7", "--content", VD_CONTENT_DIR, "--data-dir",
        (data_.path() / "data").string(), "--script", file.string()});
  }

  // Reads lines until a dump: its holdings, or nothing at the end of the output.
  std::optional<Holdings> NextReport(vd::test::ChildProcess& game) {
    while (auto line = game.NextLine()) {
      Remember(*line);
      if (auto holdings = FromDump(*line))
        return holdings;
    }
    return std::nullopt;
  }

  // A run that is not killed: every dump it makes.
  std::vector<Holdings> RunWhole(const std::string& script) {
    auto game = Start(script);
    std::vector<Holdings> reports;
    while (auto report = NextReport(*game))
      reports.push_back(*report);
    game->KillAndDrain();
    EXPECT_EQ(game->exit_code(), 0) << Output();
    return reports;
  }

  void Remember(const std::string& line) {
    if (tail_.size() == 40)
      tail_.erase(tail_.begin());
    tail_.push_back(line.size() > 300 ? line.substr(0, 300) + "..." : line);
  }
  std::string Output() const {
    std::string text = "the game's last lines:\n";
    for (const std::string& line : tail_)
      text += "  " + line + "\n";
    return text;
  }

  // Kills the action's runs at random moments, checking each next start; the runs start from
  // `from`, or from a first run that gives the consent.
  void KillRuns(const MoneyAction& action, std::optional<Holdings> from = std::nullopt);

  vd::test::ScratchDir data_;
  std::vector<std::string> tail_;
};

// The first run gives the consent and reports the first holdings.
std::string FirstRun(const std::string& more) {
  return "frames 2\n"
         "click /Canvas/PrivacyPanel/AcceptButton\n"
         "wait 3.5\n"
         "expect screen MainMenu\n"
         "dump\n" +
         more;
}

void MoneyKillTest::KillRuns(const MoneyAction& action, std::optional<Holdings> from) {
  if (!from) {
    const std::vector<Holdings> first = RunWhole(FirstRun(""));
    ASSERT_EQ(first.size(), 1u) << Output();
    from = first.back();
  }
  Holdings last = *from;
  const int trials = vd::test::KillTrials(200);
  std::mt19937 random(20261230);
  int most_pause_us = action.most_pause_us;
  std::optional<Step> in_flight;  // the step the last kill may have cut, after `last`
  int killed = 0, landed_in_flight = 0, faults = 0, wrong_reports = 0;
  for (int trial = 0; trial <= trials; ++trial) {
    SCOPED_TRACE(action.name + " run " + std::to_string(trial + 1) + " of " +
                 std::to_string(trials + 1));
    tail_.clear();
    std::string script = action.start(trial) + "dump\n";
    if (trial < trials) {
      for (const Step& step : action.steps)
        script += step.lines(trial);
      script += "frames 30\n";
    }
    auto game = Start(script);
    ASSERT_TRUE(game->started()) << VD_GAME_EXECUTABLE;

    // The start holds what the last run told, or that and the whole step the kill cut.
    const std::optional<Holdings> start = NextReport(*game);
    ASSERT_TRUE(start) << "no dump at the start\n" << Output();
    if (*start == last) {
    } else if (in_flight && *start == in_flight->effect(last)) {
      ++landed_in_flight;
    } else if (++faults == 1) {
      // The first in full; the run goes on from what the start holds, to count the others.
      std::ostringstream what;
      what << "the start holds " << *start
           << "\nthe last dump before the kill (or the run's end) held " << last << "\n";
      if (in_flight)
        what << "the " << in_flight->name << " under way would hold " << in_flight->effect(last);
      else
        what << "no action was under way";
      ADD_FAILURE() << what.str() << "\n" << Output();
    }
    last = *start;
    in_flight.reset();
    if (trial == trials) {
      while (game->NextLine()) {
      }
      game->KillAndDrain();
      EXPECT_EQ(game->exit_code(), 0) << Output();
      break;
    }

    // Some reports, then a kill a moment later.
    std::size_t told = 0;
    const auto check_report = [&](const Holdings& report) {
      if (told == action.steps.size()) {
        ADD_FAILURE() << "more dumps than steps\n" << Output();
        return;
      }
      const Step& step = action.steps[told++];
      const Holdings wanted = step.effect(last);
      if (report != wanted && ++wrong_reports == 1) {
        ADD_FAILURE() << "the dump after the " << step.name << " holds " << report
                      << "\nbefore it: " << last << "\nthe " << step.name << " should make "
                      << wanted << "\n"
                      << Output();
      }
      last = report;
    };
    for (int wait = std::uniform_int_distribution<int>(
             0, static_cast<int>(action.steps.size()) - 1)(random);
         wait > 0; --wait) {
      const std::optional<Holdings> report = NextReport(*game);
      ASSERT_TRUE(report) << "the run ended early\n" << Output();
      check_report(*report);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, most_pause_us)(random)));
    for (const std::string& line : game->KillAndDrain()) {
      Remember(line);
      if (const auto report = FromDump(line))
        check_report(*report);
    }
    if (game->killed()) {
      ++killed;
      most_pause_us = std::min(most_pause_us + most_pause_us / 20 + 1, 4 * action.most_pause_us);
      if (told < action.steps.size())
        in_flight = action.steps[told];
    } else {
      most_pause_us = most_pause_us * 3 / 4;
      ASSERT_EQ(game->exit_code(), 0) << Output();
      ASSERT_EQ(told, action.steps.size()) << Output();
    }
  }
  // How often a kill came in time, for whoever runs this by hand.
  std::cout << action.name << ": " << trials << " runs, " << killed << " killed, "
            << landed_in_flight << " kills after an action had landed but before it was told, "
            << faults << " starts holding what no run had told, " << wrong_reports
            << " dumps other than their action makes\n";
  EXPECT_EQ(faults, 0) << faults << " of " << trials << " starts held what no run had told";
  EXPECT_EQ(wrong_reports, 0) << wrong_reports << " dumps held other than their action makes";
  if (trials >= 20) {
    EXPECT_GT(killed, trials / 4) << "most runs ended before their kill";
  }
}

TEST_F(MoneyKillTest, AKilledClaimIsPaidOnceOrNotClaimed) {
  KillRuns(Claims());
}

TEST_F(MoneyKillTest, AKilledPurchaseTakesTheCoinsAndGivesTheGoodsOrNeither) {
  KillRuns(Purchases());
}

TEST_F(MoneyKillTest, AKilledVideoIsPaidAtMostOnceAndNeverLostOnceTold) {
  KillRuns(Videos());
}

TEST_F(MoneyKillTest, AKilledWinKeepsItsCoinsOnceThePanelShows) {
  // The first win unlocks level 2 and tells the payout a replay gets.
  const std::vector<Holdings> first = RunWhole(FirstRun(kWinLevel1 + std::string("dump\n")));
  ASSERT_EQ(first.size(), 2u);
  const int payout = first[1].coins - first[0].coins;
  ASSERT_GT(payout, 0) << "the first win paid nothing";
  // The replays: the first run's own start is checked by the first of them.
  KillRuns(Wins(payout), first.back());
}

}  // namespace
}  // namespace vorlan
