#include "session/ProgressNotice.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "session/MessageBox.h"

namespace vorlan {
namespace {

struct NoticeState {
  bool told = false;  // the first failed save of the run was told
  std::string shown;  // what the box shows until closed; empty: no box
  vd::Ref<vd::TextLabel> message;
};

NoticeState& State() {
  static NoticeState state;
  return state;
}

vd::LayoutRect& Place(vd::SceneObject& object, glm::vec2 anchor_min, glm::vec2 anchor_max,
                      glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  auto& rect = object.Add<vd::LayoutRect>();
  rect.anchorMin = anchor_min;
  rect.anchorMax = anchor_max;
  rect.pivot = pivot;
  rect.anchoredPosition = position;
  rect.size = size;
  return rect;
}

// A box along the bottom of the canvas, over the screen's own objects (it is the last root), with
// the text on its left and the OK button on its right.
vd::Ref<vd::TextLabel> Build(vd::Engine& engine) {
  vd::SceneObject& box = engine.CreateObject(ProgressNotice::kObjectName);
  Place(box, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 24.0f}, {1000.0f, 120.0f});
  box.Add<vd::Image>().color = {0.08f, 0.1f, 0.14f, 0.95f};
  auto notice = box.Add<ProgressNotice>().RefAs<ProgressNotice>();

  vd::SceneObject& message = engine.CreateObject("Message", &box);
  Place(message, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-100.0f, 0.0f}, {-220.0f, -20.0f});
  auto& label = message.Add<vd::TextLabel>();
  label.size = 20.0f;
  label.color = {0.95f, 0.8f, 0.3f, 1.0f};
  label.alignment = vd::TextAlignment::Left;

  vd::SceneObject& ok = engine.CreateObject("OK", &box);
  Place(ok, {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-20.0f, 0.0f}, {160.0f, 64.0f});
  ok.Add<vd::Image>().color = {0.2f, 0.6f, 0.3f, 1.0f};
  ok.Add<vd::TextLabel>().SetText("OK");
  ok.Add<vd::Button>().onClick.AddListener([notice] {
    if (ProgressNotice* shown = notice.get())
      shown->Close();
  });
  return label.RefAs<vd::TextLabel>();
}

}  // namespace

void ProgressNotice::Describe(vd::Describer<ProgressNotice>& d) {
  d.name("ProgressNotice").op("Close", &ProgressNotice::Close);
}

void ProgressNotice::TellUnsaved(const std::string& reason) {
  if (std::exchange(State().told, true))
    return;
  Show("Your progress cannot be kept: " + reason);
}

void ProgressNotice::Show(std::string text) {
  NoticeState& state = State();
  state.shown = std::move(text);
  vd::Engine* engine = vd::Engine::TryCurrent();
  if (engine == nullptr)
    return;
  if (!state.message)
    state.message = Build(*engine);
  ShowInMessageBox(state.message, "ProgressNotice", state.shown);
}

void ProgressNotice::Forget() {
  State() = NoticeState{};
}

void ProgressNotice::Close() {
  State().shown.clear();
  engine().Destroy(object());
}

void ProgressNotice::OnDestroyed() {
  // Gone with its screen: back over the next one, once it is built.
  const std::string& shown = State().shown;
  if (engine().unloading() && !shown.empty())
    engine().Post([text = shown] { Show(text); });
}

}  // namespace vorlan
