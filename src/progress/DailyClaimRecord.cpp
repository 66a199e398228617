#include "progress/DailyClaimRecord.h"

#include <memory>

#include "platform/core/log.h"
#include "progress/SaveData.h"
#include "progress/SessionStart.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {
namespace {

// The live record, the session started for it when a calendar comes first.
SaveData* Record() {
  if (!SaveData::Instance)
    StartSession();
  return SaveData::Instance.get();
}

}  // namespace

vd::DailyClaimState DailyClaimRecord::Read() {
  const SaveData* record = Record();
  if (record == nullptr)
    return {};
  return {record->dailyRewardsClaimed, record->dailyRewardsDate};
}

bool DailyClaimRecord::Keep(const vd::DailyClaimState& state, const std::function<void()>& report) {
  if (Record() == nullptr) {
    vd::Log::Error("No progress record to keep the daily calendar in");
    return false;
  }
  // Held here: a listener that resets the progress replaces the live record.
  const std::shared_ptr<SaveData> record = SaveData::Instance;
  const SaveData before = record->Copy();
  record->dailyRewardsClaimed = state.claimed;
  record->dailyRewardsDate = state.lastDate;
  if (Vorlan_SaveLoad::SaveTogether(report))
    return true;
  record->Restore(before);
  return false;
}

void DailyClaimRecord::Install(vd::Engine& engine) {
  vd::DailyClaimStore& store = engine.Service<vd::DailyClaimStore>();
  if (dynamic_cast<const DailyClaimRecord*>(store.installed()) == nullptr)
    store.Install(std::make_unique<DailyClaimRecord>());
}

}  // namespace vorlan
