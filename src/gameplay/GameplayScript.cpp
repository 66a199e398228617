#include "gameplay/GameplayScript.h"

#include "gameplay/ArrowPointer.h"
#include "platform/core/engine.h"

namespace vorlan {
namespace {

vd::Json PathOf(const vd::SceneObject* object) {
  return object != nullptr ? vd::Json(object->path()) : vd::Json(nullptr);
}

}  // namespace

void RegisterGameplayScript(vd::ScriptRunner& runner) {
  runner.AddDumpKey("arrow", [&engine = runner.engine()] {
    // Hidden ones too, so that a dump says when the arrow is hidden.
    const ArrowPointer* arrow = nullptr;
    for (const auto& root : engine.roots()) {
      arrow = root->GetInChildren<ArrowPointer>(true);
      if (arrow != nullptr)
        break;
    }
    if (arrow == nullptr)
      return vd::Json(nullptr);
    vd::Json out = vd::Json::object();
    out["shown"] = arrow->shown();
    out["target"] = PathOf(arrow->Target.get());
    out["aim"] = PathOf(arrow->aim_point());
    return out;
  });
}

}  // namespace vorlan
