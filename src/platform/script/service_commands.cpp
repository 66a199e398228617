// The playtest commands of the ad service and the daily reward calendar.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/json_writer.h"
#include "platform/script/commands.h"
#include "platform/script/script_runner.h"
#include "platform/services/ads.h"
#include "platform/services/daily_calendar.h"

namespace vd {
namespace {

// Changes the readiness flag only. It does not initialise the service, so an ad made ready here is
// still refused until Initialize() has run.
ScriptResult AdReady(ScriptRunner& runner, const ScriptCommand& command) {
  // The parser has taken only these enums' names.
  const AdKind kind = *EnumFromName<AdKind>(command.text(0));
  const AdSource which = *EnumFromName<AdSource>(command.text(1));
  // The choice list given at registration limits this word to yes or no, so comparing with "yes"
  // settles both cases.
  runner.engine().Service<AdService>().SetReady(kind, which, command.text(2) == "yes");
  return ScriptResult::Ok();
}

// `ad complete` / `ad close`: checked now, carried out in the next frame's input step.
ScriptResult EndRewarded(ScriptRunner& runner, bool complete) {
  Engine* engine = &runner.engine();
  // Checked before posting because the posted call's own result is dropped; this is where the
  // script learns that no video was showing.
  if (!engine->Service<AdService>().rewarded_showing())
    return ScriptResult::Fail("a rewarded video showing", "none");
  // The engine pointer and the flag are captured by value, since the closure can run after this
  // function's locals are gone.
  engine->Post([engine, complete] {
    AdService& ads = engine->Service<AdService>();
    if (complete) {
      ads.CompleteRewarded();
    } else {
      ads.CloseRewarded();
    }
  });
  // Asks for the one frame in which the posted call takes effect.
  runner.RunFrames(1);
  return ScriptResult::Ok();
}

}  // namespace

void RegisterAdScriptCommands(ScriptCommands& commands) {
  using Arg = ScriptArg;
  // The order of these arguments fixes the indexes AdReady reads: kind at 0, source at 1, yes or
  // no at 2.
  commands.Add({"ad ready",
                {Arg::Choice("interstitial|rewarded", EnumMemberNames(AdKind{})),
                 Arg::Choice("default|second|third", EnumMemberNames(AdSource{})),
                 Arg::Choice("yes|no", {"yes", "no"})},
                "whether that kind of ad from that network is ready to show"},
               AdReady);
  commands.Add({"ad complete", {}, "the shown rewarded video is watched to the end"},
               [](ScriptRunner& r, const ScriptCommand&) { return EndRewarded(r, true); });
  commands.Add({"ad close", {}, "the shown rewarded video is closed early"},
               [](ScriptRunner& r, const ScriptCommand&) { return EndRewarded(r, false); });
  commands.AddDumpKey("ads", [](Engine& engine) { return engine.Service<AdService>().Dump(); });
}

namespace {

// The "found" half of a failed claim's message: with 7 days configured it reads "rewards for days
// 1 to 7".
std::string RewardDays(const DailyRewards& rewards) {
  if (rewards.day_count() == 0)
    return "no daily rewards";
  return "rewards for days 1 to " + std::to_string(rewards.day_count());
}

// Fails at once when no calendar is found or the day has no reward; otherwise the claim is posted
// and one frame is run. Ok therefore means the claim was handed over, not that the calendar
// accepted it.
ScriptResult DailyClaim(ScriptRunner& runner, const ScriptCommand& command) {
  Engine& engine = runner.engine();
  const int day = command.count(0);
  DailyCalendar* calendar = engine.FindFirst<DailyCalendar>();
  if (calendar == nullptr)
    return ScriptResult::Fail("a shown DailyCalendar", "none");
  if (!calendar->Reward(day)) {
    return ScriptResult::Fail("a daily reward for day " + std::to_string(day),
                              RewardDays(engine.Service<DailyRewards>()));
  }
  // A reference is posted instead of the raw pointer because the calendar may be gone by the time
  // the closure runs; the claim is then skipped without an error.
  engine.Post([target = calendar->RefAs<DailyCalendar>(), day] {
    if (DailyCalendar* c = target.get())
      c->Claim(day);
  });
  runner.RunFrames(1);
  return ScriptResult::Ok();
}

}  // namespace

void RegisterDailyScriptCommands(ScriptCommands& commands) {
  using Arg = ScriptArg;
  commands.Add({"daily claim",
                {Arg::Count("DAY")},
                "the calendar reports the claim of day DAY, whatever its timing"},
               DailyClaim);
  commands.Add({"daily date",
                {Arg::Date("YYYY-MM-DD")},
                "the date the daily calendar goes by from now on (else the local date); a "
                "player's claim is its day button's press"},
               [](ScriptRunner& r, const ScriptCommand& command) {
                 // The parsed date is read with count(), just as a day number is, and handed to
                 // the clock unchanged.
                 r.engine().Service<DailyClock>().Set(command.count(0));
                 return ScriptResult::Ok();
               });
  // The calendar's stored state as the first calendar on screen sees it today; null without one.
  commands.AddDumpKey("daily", [](Engine& engine) -> Json {
    const DailyCalendar* calendar = engine.FindFirst<DailyCalendar>();
    if (calendar == nullptr)
      return nullptr;
    const DailyClaimState state = calendar->State();
    // With nothing claimed there is no last date to format, so the key is still written but holds
    // null.
    return {{"claimed", state.claimed},
            {"lastDate", state.claimed > 0 ? Json(FormatDate(state.lastDate)) : Json(nullptr)}};
  });
}

}  // namespace vd
