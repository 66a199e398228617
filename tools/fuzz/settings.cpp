// The settings store's file: whatever it holds, loading gives the integer entries it has, and
// what the store writes back holds just those and loads again without a complaint.
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/settings_store.h"
#include "platform/services/storage.h"
#include "targets.h"

namespace vd::fuzz {
namespace {

using PlainJson = nlohmann::json;

// The entry the store should keep for a value of the file, as a reader of the file sees it.
std::optional<int> ExpectedEntry(const PlainJson& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      return static_cast<int>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
      return static_cast<int>(n);
  }
  return std::nullopt;
}

// Every member of `text` is an entry of `store` with the same value, or is skipped by it; counts
// the entries in *kept.
std::string CompareWith(const SettingsStore& store, std::string_view text, bool all_kept,
                        std::size_t& kept) {
  kept = 0;
  const PlainJson root = PlainJson::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object())
    return all_kept ? "the store wrote something that is not a JSON object" : std::string();
  for (const auto& [key, value] : root.items()) {
    const std::optional<int> expected = ExpectedEntry(value);
    if (all_kept && !expected)
      return "the store wrote a value that is not an int: " + value.dump();
    if (store.HasKey(key) != expected.has_value())
      return "the entry " + PlainJson(key).dump() + " is kept or skipped wrongly";
    if (expected && store.GetInt(key) != *expected)
      return "the entry " + PlainJson(key).dump() + " has the wrong value";
    if (expected)
      ++kept;
  }
  return {};
}

}  // namespace

std::string FuzzSettings(std::string_view input) {
  static const std::filesystem::path data = [] {
    Log::SetEcho(false);
    const std::filesystem::path folder = ScratchFolder() / "settings";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  Storage storage(data);
  LogCapture log;
  SettingsStore first(storage);
  WriteWhole(first.path(), input);
  first.Load();
  std::size_t loaded = 0;
  if (std::string problem = CompareWith(first, input, false, loaded); !problem.empty())
    return problem;
  // A change writes the whole store: every loaded entry goes through the written form.
  const std::string probe = "\x01vd-fuzz-probe";
  if (first.HasKey(probe))
    --loaded;
  if (!first.DeleteKey(probe).ok)
    return "cannot write the settings file";
  const std::optional<std::string> written = storage.ReadFile(first.path());
  if (!written)
    return "no settings file after a write";
  std::size_t in_file = 0;
  if (std::string problem = CompareWith(first, *written, true, in_file); !problem.empty())
    return "after the write: " + problem;
  if (in_file != loaded)
    return "the store wrote " + std::to_string(in_file) + " of its " + std::to_string(loaded) +
           " entries";

  log.Clear();
  SettingsStore second(storage);
  second.Load();
  if (!log.lines().empty())
    return "the store's own file loads with a complaint: " + log.lines().front().text;
  if (std::string problem = CompareWith(second, *written, true, in_file); !problem.empty())
    return "after a reload: " + problem;
  return {};
}

}  // namespace vd::fuzz
