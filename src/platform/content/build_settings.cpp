/*
 * Reads the build settings from a JSON file, checks them and passes the identity on to the
 * engine's options. Loading runs from the content folder to the file to its text; each member is
 * then read through the type's description, and the rules that span types or fields are checked
 * afterwards. Problems are collected so that one run shows as many as it can, and settings are
 * handed out only when there are none.
 */
#include "platform/content/build_settings.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/content/content_files.h"
#include "platform/core/codec.h"
#include "platform/core/file_read.h"
#include "platform/core/json.h"
#include "platform/core/uri.h"

namespace vd {

void DailyReward::Describe(Describer<DailyReward>& d) {
  d.name("DailyReward").field("unit", &DailyReward::unit).field("amount", &DailyReward::amount);
}

void AdReadiness::Describe(Describer<AdReadiness>& d) {
  d.name("AdReadiness")
      .field("interstitial", &AdReadiness::interstitial)
      .field("rewarded", &AdReadiness::rewarded);
}

void BuildSettings::Describe(Describer<BuildSettings>& d) {
  d.name("BuildSettings")
      .field("applicationId", &BuildSettings::applicationId)
      .field("windowTitle", &BuildSettings::windowTitle)
      .field("dataFolder", &BuildSettings::dataFolder)
      .field("privacyPolicyAddress", &BuildSettings::privacyPolicyAddress)
      .field("storeDetailsAddress", &BuildSettings::storeDetailsAddress)
      .field("makerPageAddress", &BuildSettings::makerPageAddress)
      .field("defaultNetwork", &BuildSettings::defaultNetwork)
      .field("secondNetwork", &BuildSettings::secondNetwork)
      .field("thirdNetwork", &BuildSettings::thirdNetwork)
      .field("defaultReady", &BuildSettings::defaultReady)
      .field("secondReady", &BuildSettings::secondReady)
      .field("thirdReady", &BuildSettings::thirdReady)
      .field("dailyRewards", &BuildSettings::dailyRewards);
}

namespace {

// Changes ASCII letters only and does not depend on the locale, which is enough for comparing
// address schemes.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  }
  return true;
}

// The identifier ends up as a query value, so it keeps to characters that need no escaping.
bool IsApplicationId(std::string_view id) {
  // The loop below would let an empty text through.
  if (id.empty())
    return false;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain)
      return false;
  }
  return true;
}

bool IsControl(char c) {
  // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would count as
  // below 0x20 without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// Collects errors as "<file>: <what>".
class Errors {
 public:
  explicit Errors(const std::filesystem::path& file) : file_(file.string()) {}
  void Add(std::string_view what) { list_.push_back(file_ + ": " + std::string(what)); }
  void Add(std::string_view field, std::string_view what) {
    Add(detail::PrefixError(field, std::string(what)));
  }
  bool empty() const { return list_.empty(); }
  // Moves the list out, so it is called once, when nothing more will be added.
  std::vector<std::string> Take() { return std::move(list_); }

 private:
  std::string file_;
  std::vector<std::string> list_;
};

// Members of `json` that `type` does not describe, as errors under `where`.
void CheckMembers(const TypeInfo& type, const Json& json, const std::string& where,
                  Errors& errors) {
  if (!json.is_object())
    return;  // the field's own read has said what is wrong
  for (const auto& [key, value] : json.items()) {
    if (type.FindField(key) == nullptr)
      errors.Add(where + "." + key, "unknown member");
  }
}

// Looks one level down, for the fields named here. A new setting with members of its own has to be
// added, or its unknown members are not looked for. The index goes into the error: an unknown
// "colour" in the second reward is reported at "dailyRewards[1].colour".
void CheckNested(std::string_view field, const Json& value, Errors& errors) {
  const std::string name(field);
  if (name == "defaultReady" || name == "secondReady" || name == "thirdReady") {
    CheckMembers(TypeOf<AdReadiness>(), value, name, errors);
  } else if (name == "dailyRewards" && value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      CheckMembers(TypeOf<DailyReward>(), value[i], name + "[" + std::to_string(i) + "]", errors);
    }
  }
}

// Rules the field types alone do not carry. `bad` holds fields already reported.
void Validate(const BuildSettings& settings, const Json& json, const std::set<std::string>& bad,
              Errors& errors) {
  const auto check = [&](const std::string& field, bool ok, std::string_view rule) {
    // A field that could not be read has its error already, and its value here is not the one
    // written in the file, so a second message would mislead.
    if (bad.contains(field) || ok)
      return;
    // The same rule serves both cases: a field left out that fails its rule reads "missing, must
    // be an http or https address".
    errors.Add(field, json.contains(field) ? std::string(rule) : "missing, " + std::string(rule));
  };

  check("applicationId", IsApplicationId(settings.applicationId),
        "must be letters, digits, '.', '_' or '-'");
  // Left out, these two fall back to the executable's name; written, they must be usable.
  if (json.contains("windowTitle")) {
    check("windowTitle",
          !settings.windowTitle.empty() && std::ranges::none_of(settings.windowTitle, IsControl),
          "must be text without control characters");
  }
  if (json.contains("dataFolder")) {
    check("dataFolder", IsFolderName(settings.dataFolder),
          "must be one folder name: not empty, \".\" or \"..\", no '/', '\\' or control "
          "characters, at most 255 bytes");
  }
  // Pairs each member's name in the file with its value, so that one loop checks them all. The
  // pointers lead into `settings`, which outlives the array.
  const std::array<std::pair<const char*, const std::string*>, 3> addresses = {{
      {"privacyPolicyAddress", &settings.privacyPolicyAddress},
      {"storeDetailsAddress", &settings.storeDetailsAddress},
      {"makerPageAddress", &settings.makerPageAddress},
  }};
  for (const auto& [field, address] : addresses)
    check(field, IsWebAddress(*address), "must be an http or https address");

  const std::array<std::pair<const char*, const std::string*>, 3> networks = {{
      {"defaultNetwork", &settings.defaultNetwork},
      {"secondNetwork", &settings.secondNetwork},
      {"thirdNetwork", &settings.thirdNetwork},
  }};
  // Holds the names seen so far. insert gives false for a name already there, so the later network
  // gets the error: with "A", "B" and "A" it is thirdNetwork. Empty names never enter the set, so
  // two of them are reported as empty and not as duplicates.
  std::set<std::string> names;
  for (const auto& [field, name] : networks) {
    if (bad.contains(field))
      continue;
    if (name->empty()) {
      errors.Add(field, "must not be empty");
    } else if (!names.insert(*name).second) {
      // Networks are found by name, so two of one name would hide the later one.
      errors.Add(field, "\"" + *name + "\" names another network too");
    }
  }

  // A list that failed to read may be only partly filled, so its entries are not judged.
  if (!bad.contains("dailyRewards")) {
    for (std::size_t i = 0; i < settings.dailyRewards.size(); ++i) {
      const DailyReward& reward = settings.dailyRewards[i];
      const std::string at = "dailyRewards[" + std::to_string(i) + "]";
      if (reward.unit.empty())
        errors.Add(at + ".unit", "must not be empty");
      if (reward.amount <= 0)
        errors.Add(at + ".amount", "must be more than 0");
    }
  }
}

}  // namespace

// The two dot names are refused only as the whole name: "..data" passes. The length is in bytes,
// so a letter that takes two bytes in UTF-8 counts twice.
bool IsFolderName(std::string_view name) {
  constexpr std::size_t kMaxName = 255;  // NAME_MAX of the usual file systems
  return !name.empty() && name.size() <= kMaxName && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos &&
         std::ranges::none_of(name, IsControl);
}

// Cuts the address down step by step to its host and asks that something is left. An authority of
// "u@h:80" loses "u@" and then ":80", which leaves "h"; one of ":80" leaves nothing and is
// refused.
bool IsWebAddress(std::string_view address) {
  if (!AddressAsUri(address))
    return false;  // a space, a control byte, "<>\^`{|} or a bad %
  const auto separator = address.find("://");
  if (separator == std::string_view::npos)
    return false;
  const std::string_view scheme = address.substr(0, separator);
  if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https"))
    return false;
  // The 3 skips "://". The authority ends at the first '/', '?' or '#', or runs to the end of the
  // address when there is none.
  std::string_view authority = address.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // The host is what is left without user information and port.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view host = authority;
  // A host in brackets may hold colons itself, so it is cut at the closing bracket and not at the
  // first ':'. In "[a:b]:80" the bracket closes at index 4, and the 3 characters from index 1 give
  // "a:b".
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos)
      return false;
    host = host.substr(1, close - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return !host.empty();
}

BuildSettingsLoad ParseBuildSettings(std::string_view text, const std::filesystem::path& file) {
  Errors errors(file);
  BuildSettingsLoad result;
  Json json;
  // Text that is not JSON, or JSON that is not an object, has no members to go through, so these
  // two cases return at once with a single error.
  if (ReadError error = ParseJson(text, json, true)) {
    errors.Add(*error);
    result.errors = errors.Take();
    return result;
  }
  if (!json.is_object()) {
    errors.Add(*detail::Expected("an object", json));
    result.errors = errors.Take();
    return result;
  }

  const TypeInfo& type = TypeOf<BuildSettings>();
  BuildSettings settings;
  // Names the members whose read failed, so that Validate leaves them out.
  std::set<std::string> bad;
  for (const auto& [key, value] : json.items()) {
    const FieldInfo* field = type.FindField(key);
    if (field == nullptr) {
      errors.Add(key, "unknown member");
      continue;
    }
    // A failed read is noted and the loop goes on, so later members are still checked.
    if (ReadError error = field->read(&settings, value, nullptr)) {
      errors.Add(key, *error);
      bad.insert(key);
    }
    // Runs after a failed read too, so unknown members inside that value are reported along with
    // the error.
    CheckNested(key, value, errors);
  }
  // Has to follow the loop: it needs every member read and `bad` complete, and only here do
  // members that were left out come to light.
  Validate(settings, json, bad, errors);

  if (errors.empty()) {
    result.settings = std::move(settings);
  } else {
    result.errors = errors.Take();
  }
  return result;
}

BuildSettingsLoad LoadBuildSettings(const std::filesystem::path& file,
                                    const std::filesystem::path& named) {
  // Errors show `named` when it is given, while the reading is done from `file`.
  const std::filesystem::path& shown = named.empty() ? file : named;
  const auto refuse = [&shown](std::string_view why) {
    BuildSettingsLoad result;
    result.errors.push_back(shown.string() + ": " + std::string(why));
    return result;
  };
  // With an error code the query reports failure through `code` instead of throwing.
  std::error_code code;
  const auto status = std::filesystem::status(file, code);
  // Tested before `code`, which may be set for a missing file as well; this way a missing file
  // gets the plainer message.
  if (status.type() == std::filesystem::file_type::not_found)
    return refuse("no such file");
  if (code)
    return refuse("cannot be read: " + code.message());
  if (std::filesystem::is_directory(status))
    return refuse("is a folder, not a settings file");
  const FileText text = ReadRegularFile(file, content_files::kMaxContentFile);
  if (!text)
    return refuse("cannot be read: " + text.reason);
  return ParseBuildSettings(*text.text, shown);
}

BuildSettingsLoad LoadContentSettings(const std::filesystem::path& content_dir,
                                      const std::filesystem::path& named) {
  const std::filesystem::path file = content_dir / kSettingsFile;
  std::error_code code;
  // No settings file is no error and gives the defaults. symlink_status looks at the link itself,
  // so a link to a missing target counts as present and LoadBuildSettings reports it.
  if (std::filesystem::symlink_status(file, code).type() == std::filesystem::file_type::not_found)
    return BuildSettingsLoad{BuildSettings{}, {}};
  return LoadBuildSettings(file, named);
}

// Each empty value is replaced on its own: for a program "game" with only windowTitle set, the
// title is kept and the application id and data folder become "game".
void ApplyIdentity(const BuildSettings& settings, std::string_view program,
                   EngineOptions& options) {
  const auto or_program = [program](const std::string& value) {
    return value.empty() ? std::string(program) : value;
  };
  options.application_id = or_program(settings.applicationId);
  options.window_title = or_program(settings.windowTitle);
  options.data_folder = or_program(settings.dataFolder);
}

}  // namespace vd
