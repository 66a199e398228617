// Makes copies of a list of object templates, each at the world position and rotation its spawn
// point has at that moment, at the top level of the screen, and fires a hook a configured delay
// of game time later; by itself each time it is shown (`onEnable`), or on request. Nothing is
// kept of what it made: the copies belong to the screen.
#pragma once

#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

namespace vorlan {

struct ObjectInfo {
  vd::TemplateRef objectRef;            // the object template to copy
  vd::Ref<vd::SceneObject> spawnPoint;  // where: its world position and rotation

  static void Describe(vd::Describer<ObjectInfo>& d);
};

class InstantiateObject : public vd::Component {
 public:
  bool onEnable = false;
  std::vector<ObjectInfo> objectList;
  float onCompleteDelay = 0.0f;  // seconds of scaled game time
  vd::EventHook OnComplete;

  // Makes one full set of copies and schedules its own OnComplete.
  void Instantiate();

  void OnShown() override;
  static void Describe(vd::Describer<InstantiateObject>& d);

 private:
  void Complete();
};

}  // namespace vorlan
