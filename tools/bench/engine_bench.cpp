// What a frame and a save cost: the frame loop over a screen of components, and a record of the
// save file's size written as text and hashed.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/sha256.h"

namespace {

class Spinner : public vd::Component {
 public:
  static void Describe(vd::Describer<Spinner>& d) { d.name("Spinner"); }
  void OnFrame() override {
    auto rotation = object().local().rotation;
    object().SetLocalRotation(rotation * glm::quat(0.9999f, 0.0f, 0.0141f, 0.0f));
  }
};

vd::EngineOptions BenchOptions() {
  vd::Log::SetEcho(false);
  vd::EngineOptions options;
  options.data_dir = std::filesystem::temp_directory_path() / "vd-bench";
  return options;
}

void BM_FrameWithComponents(benchmark::State& state) {
  vd::Engine engine(BenchOptions());
  const auto count = state.range(0);
  for (int64_t i = 0; i < count; ++i) {
    auto& parent = engine.CreateObject("Group" + std::to_string(i % 10));
    engine.CreateObject("Spinner", &parent).Add<Spinner>();
  }
  engine.Frame();
  for (auto _ : state)
    engine.Frame();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithComponents)->Arg(100)->Arg(1000)->Arg(5000);

struct Item {
  std::string ItemIdentifier;
  int Amount = 0;
  static void Describe(vd::Describer<Item>& d) {
    d.name("Item").field("ItemIdentifier", &Item::ItemIdentifier).field("Amount", &Item::Amount);
  }
};

struct Progress {
  int UnlockLevels = 1;
  int Coins = 0;
  vd::List<int> UnlockedPlayers = vd::List<int>::Make();
  vd::List<Item> items = vd::List<Item>::Make();
  static void Describe(vd::Describer<Progress>& d) {
    d.name("Progress")
        .field("UnlockLevels", &Progress::UnlockLevels)
        .field("Coins", &Progress::Coins)
        .field("UnlockedPlayers", &Progress::UnlockedPlayers)
        .field("items", &Progress::items);
  }
};

void BM_RecordTextAndDigest(benchmark::State& state) {
  Progress progress;
  for (int i = 0; i < 40; ++i) {
    progress.UnlockedPlayers.push_back(i);
    progress.items.push_back(Item{"Item " + std::to_string(i), i * 3});
  }
  for (auto _ : state) {
    std::string digest = vd::Sha256Hex(vd::RecordToText(progress));
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_RecordTextAndDigest);

}  // namespace
