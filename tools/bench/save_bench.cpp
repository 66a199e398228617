// What saving and loading the progress record cost beside the file work alone. Each iteration
// does the whole operation and the bare file operation on the same bytes, one after the other,
// so the ratio between them holds on a busy machine where absolute times do not.
//   save: snapshot, digest, record text and the atomic write with fsync, against the atomic write
//   load: read, merge, snapshot and digest, against reading the same bytes
//   save parts: the record's text alone and its digest alone, against the atomic write
// The data folder is on tmpfs (/dev/shm, where the write is cheap) and on disk (the system's
// temporary folder); a folder that is not there skips its cases.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/settings_store.h"
#include "platform/services/sha256.h"
#include "platform/services/storage.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// range(0): the record, 0 for about 0.5 KB and 1 for about 5 KB of file (the save cases), 2 for
// 3 modes, 4 vehicles and 10 items (the load case).
// range(1): 0 for tmpfs, 1 for disk.
fs::path DataFolder(int64_t where) {
  const fs::path base = where == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / "vd-bench-save";
}

constexpr int kCoins = 12500;

void FillRecord(int64_t size_class) {
  using vorlan::InventoryItem;
  using vorlan::Modes_Data;
  using vorlan::SaveData;
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData& record = *SaveData::Instance;
  record.UnlockLevels = 4;
  record.Coins = kCoins;
  record.Gems = 30;
  // 0.5 KB: 1 mode, 4 vehicles and 3 items; 5 KB: 3 modes, 40 vehicles and 62 items; the load
  // case: 3 modes, 4 vehicles and 10 items.
  const int vehicles = size_class == 1 ? 40 : 4;
  const int items = size_class == 1 ? 62 : size_class == 2 ? 10 : 3;
  record.modesData = vd::List<Modes_Data>::Make(
      {{"Default", 20, 4, false}, {"Endless", 10, 1, false}, {"Simulator", 5, 0, true}});
  if (size_class == 0)
    record.modesData.vector().resize(1);
  for (int i = 0; i < vehicles; ++i)
    record.UnlockedPlayers.push_back(i);
  for (int i = 0; i < items; ++i)
    record.items.push_back(InventoryItem{"Item_" + std::to_string(i), i * 7});
}

struct Bench {
  std::unique_ptr<vd::Engine> engine;
  fs::path folder;

  explicit Bench(int64_t where) : folder(DataFolder(where)) {
    vd::Log::SetEcho(false);
    std::error_code ec;
    fs::remove_all(folder, ec);
    vd::EngineOptions options;
    options.data_dir = folder;
    engine = std::make_unique<vd::Engine>(options);
    vd::OpenDataFolder(*engine);
  }
  ~Bench() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  vd::Storage& store() { return engine->Service<vd::Storage>(); }
  fs::path save_path() { return store().PathOf("SavedGame.json"); }
  fs::path bare_path() { return store().PathOf("Bare.json"); }
  // Fills the record of `size_class` (`extra_coins` above the usual), saves it and returns the
  // file.
  std::string SaveRecord(int64_t size_class, int extra_coins = 0) {
    FillRecord(size_class);
    vorlan::SaveData::Instance->Coins += extra_coins;
    vorlan::Vorlan_SaveLoad::SaveProgress();
    return *store().ReadFile(save_path());
  }
};

bool FolderUsable(benchmark::State& state) {
  if (fs::is_directory(DataFolder(state.range(1)).parent_path()))
    return true;
  state.SkipWithError("no such folder");
  return false;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void Report(benchmark::State& state, double whole, double bare, std::size_t bytes) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["whole_us"] = whole / n * 1e6;
  state.counters["bare_us"] = bare / n * 1e6;
  state.counters["ratio"] = bare > 0 ? whole / bare : 0.0;
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_SaveAgainstAtomicWrite(benchmark::State& state) {
  if (!FolderUsable(state))
    return;
  Bench bench(state.range(1));
  // Two records a coin apart, saved in turn: a save of what the file holds writes nothing, so
  // each save here changes the record, and the bare write alternates the same two files' bytes.
  const std::string bytes[2] = {bench.SaveRecord(state.range(0), 0),
                                bench.SaveRecord(state.range(0), 1)};
  const fs::path bare_path = bench.bare_path();
  double whole = 0.0;
  double bare = 0.0;
  int turn = 0;
  for (auto _ : state) {
    turn ^= 1;
    vorlan::SaveData::Instance->Coins = kCoins + turn;
    const auto t0 = Clock::now();
    vorlan::Vorlan_SaveLoad::SaveProgress();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(bench.store().WriteFileAtomic(bare_path, bytes[turn]));
    const auto t2 = Clock::now();
    whole += Seconds(t1 - t0);
    bare += Seconds(t2 - t1);
  }
  Report(state, whole, bare, bytes[0].size());
}
BENCHMARK(BM_SaveAgainstAtomicWrite)
    ->ArgNames({"record", "disk"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime();

// What bounds a save beside its write: the record's text alone and the SHA-256 of that text
// alone, each against the bare atomic write of the file, side by side in one iteration.
void BM_SavePartsAgainstAtomicWrite(benchmark::State& state) {
  if (!FolderUsable(state))
    return;
  Bench bench(state.range(1));
  // In turn, as the save case does: a write of the bytes the file holds is skipped.
  const std::string bytes[2] = {bench.SaveRecord(state.range(0), 0),
                                bench.SaveRecord(state.range(0), 1)};
  const fs::path bare_path = bench.bare_path();
  double text = 0.0;
  double digest = 0.0;
  double bare = 0.0;
  int turn = 0;
  for (auto _ : state) {
    turn ^= 1;
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(vd::RecordToText(*vorlan::SaveData::Instance));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(vd::Sha256Hex(bytes[turn]));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(bench.store().WriteFileAtomic(bare_path, bytes[turn]));
    const auto t3 = Clock::now();
    text += Seconds(t1 - t0);
    digest += Seconds(t2 - t1);
    bare += Seconds(t3 - t2);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["text_us"] = text / n * 1e6;
  state.counters["digest_us"] = digest / n * 1e6;
  state.counters["bare_us"] = bare / n * 1e6;
  state.counters["text_ratio"] = bare > 0 ? text / bare : 0.0;
  state.counters["digest_ratio"] = bare > 0 ? digest / bare : 0.0;
}
BENCHMARK(BM_SavePartsAgainstAtomicWrite)
    ->ArgNames({"record", "disk"})
    ->ArgsProduct({{0, 1}, {0}})
    ->UseRealTime();

void BM_LoadAgainstRead(benchmark::State& state) {
  if (!FolderUsable(state))
    return;
  Bench bench(state.range(1));
  const std::size_t size = bench.SaveRecord(state.range(0)).size();
  const fs::path path = bench.save_path();
  double whole = 0.0;
  double bare = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    vorlan::SaveData::Instance = std::make_shared<vorlan::SaveData>();
    vorlan::Vorlan_SaveLoad::LoadProgress();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(bench.store().ReadFile(path));
    const auto t2 = Clock::now();
    whole += Seconds(t1 - t0);
    bare += Seconds(t2 - t1);
  }
  Report(state, whole, bare, size);
}
BENCHMARK(BM_LoadAgainstRead)
    ->ArgNames({"record", "disk"})
    ->ArgsProduct({{2}, {0, 1}})
    ->UseRealTime();

}  // namespace
