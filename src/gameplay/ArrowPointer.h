// The direction arrow carried by the played vehicle: at start it moves under the vehicle's first
// child, and every frame it turns toward its aim point, which follows the current finish point
// (`Target`, set by the gameplay controller) at `arrowTargetSmooth` per second.
//
// The aim point becomes the first finish point's own node: a later target moves that node, in its
// local coordinates, toward the new one. With a smoothing of 0 the arrow keeps pointing at the
// first finish point.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

namespace vorlan {

class Vorlan_GameController;

class ArrowPointer : public vd::Component {
 public:
  float arrowTargetSmooth = 0.0f;

 private:
  vd::Ref<vd::SceneObject> waypointArrow;
  vd::Ref<vd::SceneObject> currentWaypoint;

 public:
  vd::Ref<vd::SceneObject> Target;  // the current finish point

 private:
  vd::Ref<vd::SceneObject> arrowTarget;
  vd::Ref<Vorlan_GameController> controller;

 public:
  vd::SceneObject* aim_point() const { return arrowTarget.get(); }

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<ArrowPointer>& d);

 private:
  void TurnToward(glm::vec3 point);
};

}  // namespace vorlan
