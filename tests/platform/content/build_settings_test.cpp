/*
 * Checks how the text of a settings file becomes a BuildSettings value or a list of error texts,
 * and that loaded values then reach the engine options, the ad service and the daily rewards. Many
 * tests start from one valid JSON document, change a member or two, write it to a scratch folder
 * and load it back. Failed loads are checked by their error texts, which begin with the file's
 * path and, for a bad member, go on to name it. The address rule is also tried by itself, without
 * a file.
 */
#include "platform/content/build_settings.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ads.h"
#include "platform/services/daily_calendar.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A complete, valid file, members in the order an author would likely write them.
Json GoodSettings() {
  // The error tests change this document and expect an exact list of messages, so it must load
  // without a single error of its own. It leaves out thirdReady, windowTitle and dataFolder so
  // that their defaults can be seen.
  return Json::parse(R"({
    "applicationId": "org.example.game",
    "privacyPolicyAddress": "https://example.org/privacy",
    "storeDetailsAddress": "HTTPS://store.example.org/details",
    "makerPageAddress": "http://example.org:8080/maker?from=game#top",
    "defaultNetwork": "NetworkA",
    "secondNetwork": "NetworkB",
    "thirdNetwork": "NetworkC",
    "defaultReady": {"interstitial": true, "rewarded": true},
    "secondReady": {"rewarded": true},
    "dailyRewards": [{"unit": "coins", "amount": 100}, {"unit": "gems", "amount": 2}]
  })");
}

// What a data folder name that is not one safe path component reads as, after "<file>: ".
constexpr const char* kBadFolder =
    "dataFolder: must be one folder name: not empty, \".\" or \"..\", no '/', '\\' or control "
    "characters, at most 255 bytes";

class BuildSettingsTest : public ::testing::Test {
 protected:
  BuildSettingsTest() { Log::SetEcho(false); }

  // The temporary stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before the path is returned. The name is the same on each call: a second Write in
  // one test replaces the first text, and a path kept from before then reads the new one.
  std::filesystem::path Write(const std::string& text) {
    const auto file = dir_.path() / "settings.json";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  test::ScratchDir dir_;
};

TEST_F(BuildSettingsTest, AGoodFileLoads) {
  // The line comment before the JSON and the block comment after it must both be passed over by
  // the reader.
  const auto file = Write("// authored by hand\n" + GoodSettings().dump(2) + "\n/* end */\n");
  const BuildSettingsLoad load = LoadBuildSettings(file);
  // ASSERT rather than EXPECT, because the lines below dereference load.settings, which holds a
  // value to look at just when the load succeeded.
  ASSERT_TRUE(load.ok()) << ::testing::PrintToString(load.errors);
  EXPECT_TRUE(load.errors.empty());
  const BuildSettings& s = *load.settings;
  EXPECT_EQ(s.applicationId, "org.example.game");
  EXPECT_EQ(s.privacyPolicyAddress, "https://example.org/privacy");
  EXPECT_EQ(s.storeDetailsAddress, "HTTPS://store.example.org/details");
  EXPECT_EQ(s.makerPageAddress, "http://example.org:8080/maker?from=game#top");
  EXPECT_EQ(s.secondNetwork, "NetworkB");
  EXPECT_EQ(s.defaultReady, (AdReadiness{.interstitial = true, .rewarded = true}));
  // secondReady names rewarded alone, so interstitial keeps its default of false. A member that is
  // left out inside a nested record is not an error.
  EXPECT_EQ(s.secondReady, (AdReadiness{.interstitial = false, .rewarded = true}));
  EXPECT_EQ(s.thirdReady, AdReadiness{});  // left out: the default
  EXPECT_THAT(s.dailyRewards, ElementsAre(DailyReward{"coins", 100}, DailyReward{"gems", 2}));
  EXPECT_EQ(s.windowTitle, "");  // left out: the executable's name, see ApplyIdentity
  EXPECT_EQ(s.dataFolder, "");
}

TEST_F(BuildSettingsTest, TheIdentityLoadsAsWritten) {
  // Dots are refused just when they are the whole name: ".hidden" and "a..b" pass, while "." and
  // ".." are among the bad folders further down. Bytes above ASCII, as in the UTF-8 "caf\xc3\xa9",
  // are kept unchanged.
  for (const char* folder : {"vorlan-drive", "Other Game", ".hidden", "a..b", "caf\xc3\xa9", "x"}) {
    SCOPED_TRACE(folder);
    Json json = GoodSettings();
    json["windowTitle"] = "Other Game: Caf\xc3\xa9";
    json["dataFolder"] = folder;
    const BuildSettingsLoad load = LoadBuildSettings(Write(json.dump()));
    ASSERT_TRUE(load.ok()) << ::testing::PrintToString(load.errors);
    EXPECT_EQ(load.settings->windowTitle, "Other Game: Caf\xc3\xa9");
    EXPECT_EQ(load.settings->dataFolder, folder);
  }
  Json longest = GoodSettings();
  // The upper edge of the length rule: 255 bytes load, and the 256 byte case in
  // BadFilesNameTheFileAndTheField is refused.
  longest["dataFolder"] = std::string(255, 'a');
  EXPECT_TRUE(LoadBuildSettings(Write(longest.dump())).ok());
}

// What settings.json names the engine runs as; what it leaves out is the executable's name.
TEST_F(BuildSettingsTest, TheIdentityReachesTheEngineOptions) {
  BuildSettings named;
  named.applicationId = "org.other.game";
  named.windowTitle = "Other Game";
  named.dataFolder = "other-game";
  EngineOptions options;
  options.data_dir = "/given";
  ApplyIdentity(named, "vorlan-drive", options);
  EXPECT_EQ(options.application_id, "org.other.game");
  EXPECT_EQ(options.window_title, "Other Game");
  EXPECT_EQ(options.data_folder, "other-game");
  EXPECT_EQ(options.data_dir, "/given");  // --data-dir still wins over the folder's name

  // The same options object is used again on purpose. It still holds the names from the first
  // call, so this passes just when ApplyIdentity overwrites them with the fallback for empty
  // settings, rather than filling in blanks.
  ApplyIdentity(BuildSettings{}, "vorlan-drive", options);
  EXPECT_EQ(options.application_id, "vorlan-drive");
  EXPECT_EQ(options.window_title, "vorlan-drive");
  EXPECT_EQ(options.data_folder, "vorlan-drive");
}

// A content folder without settings.json runs on the defaults; a bad one names its path.
TEST_F(BuildSettingsTest, AContentFolderSettingsAreOptional) {
  // Nothing creates this subfolder, so even a content folder that does not exist gives a
  // successful load with default settings.
  const BuildSettingsLoad none = LoadContentSettings(dir_.path() / "empty");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.settings->applicationId, "");
  EXPECT_EQ(none.settings->dataFolder, "");

  Json json = GoodSettings();
  json["dataFolder"] = "../vorlan-drive";
  // LoadContentSettings is handed the folder, not the file. It finds this one because Write uses
  // the name settings.json, and the error must carry the path of the file inside the folder.
  const auto file = Write(json.dump());
  EXPECT_THAT(LoadContentSettings(dir_.path()).errors,
              ElementsAre(file.string() + ": " + kBadFolder));
}

// Applies one change at a time to the good document and expects exactly one message for it.
// ElementsAre fails on an extra message too, so a bad member must not also be reported under a
// second rule: a number given for an address is a wrong type and nothing more.
TEST_F(BuildSettingsTest, BadFilesNameTheFileAndTheField) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* error;  // after "<file>: "
  };
  // The unknown member case adds a misspelt key beside the correct one, so it yields no "missing"
  // error as well. The list is not const because the folder cases below are appended to it.
  std::vector<Case> cases = {
      {"ftp address", [](Json& j) { j["privacyPolicyAddress"] = "ftp://example.org/p"; },
       "privacyPolicyAddress: must be an http or https address"},
      {"script address", [](Json& j) { j["makerPageAddress"] = "javascript:alert(1)"; },
       "makerPageAddress: must be an http or https address"},
      {"no host", [](Json& j) { j["storeDetailsAddress"] = "https:///details"; },
       "storeDetailsAddress: must be an http or https address"},
      {"space", [](Json& j) { j["storeDetailsAddress"] = "https://example.org/a b"; },
       "storeDetailsAddress: must be an http or https address"},
      {"address left out", [](Json& j) { j.erase("makerPageAddress"); },
       "makerPageAddress: missing, must be an http or https address"},
      {"number for text", [](Json& j) { j["applicationId"] = 42; },
       "applicationId: expected text, found a whole number"},
      {"number for an address", [](Json& j) { j["privacyPolicyAddress"] = 7; },
       "privacyPolicyAddress: expected text, found a whole number"},
      {"unknown member", [](Json& j) { j["privacyPolicyAdress"] = "https://example.org"; },
       "privacyPolicyAdress: unknown member"},
      {"unknown readiness member",
       [](Json& j) { j["thirdReady"] = Json::parse(R"({"rewardd": true})"); },
       "thirdReady.rewardd: unknown member"},
      {"unknown reward member", [](Json& j) { j["dailyRewards"][1]["count"] = 3; },
       "dailyRewards[1].count: unknown member"},
      {"readiness of the wrong type", [](Json& j) { j["secondReady"]["interstitial"] = "yes"; },
       "secondReady.interstitial: expected true or false, found text"},
      {"reward amount of the wrong type", [](Json& j) { j["dailyRewards"][0]["amount"] = 1.5; },
       "dailyRewards[0].amount: expected a whole number, found a number with a fraction"},
      {"reward of nothing", [](Json& j) { j["dailyRewards"][0]["amount"] = 0; },
       "dailyRewards[0].amount: must be more than 0"},
      {"two networks of one name", [](Json& j) { j["thirdNetwork"] = "NetworkA"; },
       "thirdNetwork: \"NetworkA\" names another network too"},
      {"identifier with a query character", [](Json& j) { j["applicationId"] = "a&b"; },
       "applicationId: must be letters, digits, '.', '_' or '-'"},
      {"number for a title", [](Json& j) { j["windowTitle"] = 3; },
       "windowTitle: expected text, found a whole number"},
      {"empty title", [](Json& j) { j["windowTitle"] = ""; },
       "windowTitle: must be text without control characters"},
      {"title of two lines", [](Json& j) { j["windowTitle"] = "Other\nGame"; },
       "windowTitle: must be text without control characters"},
      {"folder of the wrong type", [](Json& j) { j["dataFolder"] = Json::parse("[\"a\"]"); },
       "dataFolder: expected text, found a list"},
  };
  // A data folder name is one path component, or saves could land outside the data home.
  for (const char* folder : {"", ".", "..", "../other", "a/b", "/abs", "a\\b", "tab\there",
                             "bell\x07", "del\x7f", "new\nline"}) {
    // The lambda copies the pointer, not the text, which is fine since string literals live as
    // long as the program. The folder text doubles as the case's name in the trace.
    cases.push_back({folder, [folder](Json& j) { j["dataFolder"] = folder; }, kBadFolder});
  }
  cases.push_back(
      {"256 bytes", [](Json& j) { j["dataFolder"] = std::string(256, 'a'); }, kBadFolder});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json json = GoodSettings();
    c.change(json);
    const auto file = Write(json.dump(2));
    const BuildSettingsLoad load = LoadBuildSettings(file);
    EXPECT_FALSE(load.ok());
    EXPECT_THAT(load.errors, ElementsAre(file.string() + ": " + c.error));
  }
}

TEST_F(BuildSettingsTest, EveryErrorIsReported) {
  Json json = GoodSettings();
  json["privacyPolicyAddress"] = "ftp://example.org";
  json["thirdNetwork"] = true;
  json["colour"] = "red";
  const auto file = Write(json.dump());
  // ElementsAre also fixes the order: first the wrong type, then the unknown member, then the
  // address that breaks its rule, although the address was the first to be changed. An error of
  // one sort must not stop the search for the others.
  const std::string at = file.string() + ": ";
  EXPECT_THAT(LoadBuildSettings(file).errors,
              ElementsAre(at + "thirdNetwork: expected text, found true/false",
                          at + "colour: unknown member",
                          at + "privacyPolicyAddress: must be an http or https address"));
}

TEST_F(BuildSettingsTest, UnreadableFilesNameThePath) {
  // Neither the folder nor the file exists here, while the next check passes a folder that does
  // exist, which has to get its own message.
  const auto missing = dir_.path() / "content" / "settings.json";
  EXPECT_THAT(LoadBuildSettings(missing).errors, ElementsAre(missing.string() + ": no such file"));
  EXPECT_THAT(LoadBuildSettings(dir_.path()).errors,
              ElementsAre(dir_.path().string() + ": is a folder, not a settings file"));

  // Three ways to have no usable object: no text at all, JSON cut off after a key, and valid JSON
  // whose top level is a list.
  for (const char* text : {"", "{\"applicationId\": ", "[1, 2]"}) {
    SCOPED_TRACE(text);
    const auto file = Write(text);
    const BuildSettingsLoad load = LoadBuildSettings(file);
    EXPECT_FALSE(load.ok());
    // Stops the test before errors[0] is read from an empty list. The check after it looks for the
    // path alone and leaves the rest of the message open.
    ASSERT_EQ(load.errors.size(), 1u);
    EXPECT_THAT(load.errors[0], HasSubstr(file.string() + ": "));
  }
}

TEST(BuildSettingsAddress, OnlyHttpAddressesWithAHostPass) {
  // The scheme may be in any case, and the host may have a user part before it, a port after it,
  // or be an IPv6 address in brackets.
  for (const char* good :
       {"http://a", "https://example.org", "HTTPS://Example.org/x?y=1#z", "HtTp://host:80/",
        "https://user@host/", "http://[::1]:8080/", "https://example.org/caf\xc3\xa9"}) {
    EXPECT_TRUE(IsWebAddress(good)) << good;
  }
  // Several of these have something after the slashes and still no host: ":80" is a port alone and
  // "user@" a user alone. Spaces and control characters are refused wherever they stand, even at
  // the very start or end.
  for (const char* bad :
       {"", "example.org", "ftp://example.org", "javascript:alert(1)", "javascript://x.org",
        "mailto:a@example.org", "https:/example.org", "https://", "http:///path", "http://:80/",
        "http://user@/", "http://[::1", "http://a b", "http://a\tb", "http://a\x7f", " http://a",
        "http://a\n", "httpx://a", "file:///etc/passwd", "https://a/x|y", "https://a/`id`",
        "https://a/\"q\"", "https://a/100%", "https://a/{x}"}) {
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
  }
}

// The settings reach the ad service and the daily rewards.
TEST_F(BuildSettingsTest, SettingsConfigureTheServices) {
  // Parses from memory, with "inline" passed where the loading functions have a file.
  const BuildSettingsLoad load = ParseBuildSettings(GoodSettings().dump(), "inline");
  ASSERT_TRUE(load.ok()) << ::testing::PrintToString(load.errors);
  EngineOptions options;
  options.data_dir = dir_.path() / "data";
  Engine engine(options);

  AdService& ads = engine.Service<AdService>();
  // The settings go in before Initialize, and the readiness asked for below comes from them.
  // NetworkB has rewarded ads and no interstitials, and NetworkC has neither because thirdReady is
  // left out.
  ads.Configure(*load.settings);
  ads.Initialize();
  EXPECT_TRUE(ads.IsReady(AdKind::Interstitial));
  EXPECT_TRUE(ads.IsReady(AdKind::Rewarded, "NetworkB"));
  EXPECT_FALSE(ads.IsReady(AdKind::Interstitial, "NetworkB"));
  EXPECT_FALSE(ads.IsReady(AdKind::Rewarded, "NetworkC"));

  DailyRewards& rewards = engine.Service<DailyRewards>();
  rewards.Configure(*load.settings);
  // Days count from 1, so day 2 is the second entry of dailyRewards, and the day count equals the
  // length of that list.
  EXPECT_EQ(rewards.Reward(2), (DailyReward{"gems", 2}));
  EXPECT_EQ(rewards.day_count(), 2);
}

}  // namespace
}  // namespace vd
