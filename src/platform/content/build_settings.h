// Build settings: the authored file (content/settings.json, comments allowed) that says who a
// build is (its application identifier, window title and data folder), what it links out to,
// which ad networks it carries and how they start, and the daily rewards.
// Loading is strict because people write the file by hand: an unknown member, a value of the
// wrong type or an address that is not http(s) is an error naming the file and the field.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace vd {

// One day of the calendar: `amount` of the unit named `unit`.
struct DailyReward {
  std::string unit;
  int amount = 0;

  static void Describe(Describer<DailyReward>& d);
  friend bool operator==(const DailyReward&, const DailyReward&) = default;
};

// Whether a network has each kind of ad ready when the game starts.
struct AdReadiness {
  bool interstitial = false;
  bool rewarded = false;

  static void Describe(Describer<AdReadiness>& d);
  friend bool operator==(const AdReadiness&, const AdReadiness&) = default;
};

struct BuildSettings {
  std::string applicationId;
  // Empty (left out): the executable's name, as for dataFolder.
  std::string windowTitle;
  // The data folder's name under the user's data home: one path component, so two games of
  // different names never share saves.
  std::string dataFolder;
  std::string privacyPolicyAddress;
  // The game appends the application identifier as the `id` query value.
  std::string storeDetailsAddress;
  std::string makerPageAddress;
  std::string defaultNetwork = "NetworkA";
  std::string secondNetwork = "NetworkB";
  std::string thirdNetwork = "NetworkC";
  AdReadiness defaultReady;
  AdReadiness secondReady;
  AdReadiness thirdReady;
  std::vector<DailyReward> dailyRewards;

  static void Describe(Describer<BuildSettings>& d);
};

// The settings, or every error found ("content/settings.json: makerPageAddress: must be an http or
// https address"). `settings` is set only when `errors` is empty.
struct BuildSettingsLoad {
  std::optional<BuildSettings> settings;
  std::vector<std::string> errors;

  bool ok() const { return settings.has_value(); }
};

// The build settings' file in a content folder.
inline constexpr std::string_view kSettingsFile = "settings.json";

// Members left out keep their defaults, except the three addresses and the application
// identifier, which every build needs. Errors name `file` as given, or `named` when it is not
// empty.
BuildSettingsLoad LoadBuildSettings(const std::filesystem::path& file,
                                    const std::filesystem::path& named = {});
// The same for text already read; `file` only names it in errors.
BuildSettingsLoad ParseBuildSettings(std::string_view text, const std::filesystem::path& file);

// The settings.json of a content folder, or the defaults when it has none. Errors name the file by
// its path, or as `named` when that is not empty. The one reader of the file: what it returns is
// what the engine runs as and what Content::Open is given.
BuildSettingsLoad LoadContentSettings(const std::filesystem::path& content_dir,
                                      const std::filesystem::path& named = {});

// Who the engine runs as: the identifier, title and data folder name of `settings`, and for each
// it leaves out `program`, the executable's name.
void ApplyIdentity(const BuildSettings& settings, std::string_view program, EngineOptions& options);

// One safe path component: not empty, "." or "..", no '/' or '\\', no control characters, at
// most 255 bytes.
bool IsFolderName(std::string_view name);

// http:// or https:// (scheme in any case), a non-empty host, and only what a URI holds once
// UTF-8 letters are percent-encoded (AddressAsUri): the same addresses the opener opens.
bool IsWebAddress(std::string_view address);

}  // namespace vd
