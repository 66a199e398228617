/*
 * Walks a snapshot of the object list, has the content service make a copy for each usable entry,
 * then schedules the completion hook. OnShown and outside callers share the same Instantiate, and
 * its entry errors are logged without holding back the hook.
 */
#include "tutorial/InstantiateObject.h"

#include <string>

#include "platform/content/content.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vorlan {

void ObjectInfo::Describe(vd::Describer<ObjectInfo>& d) {
  d.name("ObjectInfo")
      .field("objectRef", &ObjectInfo::objectRef)
      .field("spawnPoint", &ObjectInfo::spawnPoint);
}

void InstantiateObject::Describe(vd::Describer<InstantiateObject>& d) {
  d.name("InstantiateObject")
      .field("onEnable", &InstantiateObject::onEnable)
      .field("objectList", &InstantiateObject::objectList)
      .field("onCompleteDelay", &InstantiateObject::onCompleteDelay)
      .field("OnComplete", &InstantiateObject::OnComplete)
      .op("Instantiate", &InstantiateObject::Instantiate);
}

void InstantiateObject::OnShown() {
  if (onEnable)
    Instantiate();
}

void InstantiateObject::Instantiate() {
  auto* content = engine().FindService<vd::Content>();
  // A copy of the list: a made object's own calls may change this component.
  const std::vector<ObjectInfo> list = objectList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ObjectInfo& info = list[i];
    // Resolved entry by entry, so a spawn point destroyed while an earlier copy was being made
    // reads as null and its entry is skipped.
    const vd::SceneObject* spawn = info.spawnPoint.get();
    if (info.objectRef.empty() || spawn == nullptr) {
      vd::Log::Error("InstantiateObject: " + object().path() + ": objectList[" + std::to_string(i) +
                     "] needs an objectRef and a spawnPoint");
      continue;
    }
    if (content == nullptr || !content->is_open()) {
      vd::Log::Error("InstantiateObject: no content is open to make " + info.objectRef.resource +
                     " from");
      // Without open content the remaining entries could not be made either, so the loop ends
      // instead of logging the same error for each.
      break;
    }
    content->Instantiate(info.objectRef, spawn->world_position(), spawn->world_rotation());
  }
  // Reached even when the list is empty or entries failed. Two calls to Instantiate schedule two
  // completions.
  After(onCompleteDelay, [this] { Complete(); });
}

void InstantiateObject::Complete() {
  OnComplete.Invoke();
}

}  // namespace vorlan
