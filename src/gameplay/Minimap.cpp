/*
 * Each frame compares the played mode and level with the key last drawn, redraws the map on a
 * change and then places both markers. Draw leaves behind image_ and shown_, which OnMap combines
 * to turn a world position into canvas pixels; until a draw has succeeded OnMap gives nothing and
 * Place hides the markers.
 */
#include "gameplay/Minimap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/LevelMap.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"

namespace vorlan {

void Minimap::Describe(vd::Describer<Minimap>& d) {
  d.name("Minimap")
      .field("map", &Minimap::map)
      .field("car", &Minimap::car)
      .field("goal", &Minimap::goal)
      .field("detail", &Minimap::detail)
      .min(0.1);
}

std::optional<glm::vec2> Minimap::OnMap(glm::vec3 world) const {
  if (!image_ || image_->width() <= 0 || image_->height() <= 0)
    return std::nullopt;
  const glm::vec2 pixels = image_->ToPixels(world);
  // Image rows count down from the top while the canvas counts up, hence the flip: row 100 of 400,
  // shown 200 high, lands at (1 - 0.25) * 200 = 150.
  return glm::vec2(pixels.x / static_cast<float>(image_->width()) * shown_.x,
                   (1.0f - pixels.y / static_cast<float>(image_->height())) * shown_.y);
}

void Minimap::Draw(const std::string& key) {
  const Vorlan_GameController* controller = controller_.get();
  vd::PixelImage* pixels = map.get();
  const vd::LayoutRect* frame = object().Get<vd::LayoutRect>();
  if (controller == nullptr || pixels == nullptr || frame == nullptr)
    return;
  const glm::vec2 room = frame->Rect().size;
  LevelMapStyle style;
  // At least 1, because a fit of 0 would make DrawLevelMap use pixels_per_metre instead. A room of
  // 200 by 150 at detail 2 asks for 400 pixels.
  style.fit = std::max(1, static_cast<int>(std::lround(std::max(room.x, room.y) * detail)));
  style.vehicle = false;
  image_ = DrawLevelMap(engine(), *controller, style);
  const auto width = static_cast<float>(image_->width());
  const auto height = static_cast<float>(image_->height());
  // The smaller ratio fits both sides: a 400 by 200 image in a room of 200 by 150 takes 0.5, not
  // 0.75, and shows at 200 by 100.
  const float scale = std::min(room.x / width, room.y / height);
  shown_ = {width * scale, height * scale};
  if (auto* rect = pixels->object().Get<vd::LayoutRect>())
    rect->size = shown_;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(image_->rgb().size() / 3 * 4);
  for (std::size_t i = 0; i + 2 < image_->rgb().size(); i += 3) {
    rgba.insert(rgba.end(), {image_->rgb()[i], image_->rgb()[i + 1], image_->rgb()[i + 2], 255});
  }
  pixels->SetPixels(image_->width(), image_->height(), std::move(rgba));
  // Set last, so a Draw that returned early for want of a map or frame is tried again next frame.
  drawn_ = key;
}

void Minimap::Place(const vd::Ref<vd::LayoutRect>& marker, const vd::SceneObject* at) {
  vd::LayoutRect* rect = marker.get();
  if (rect == nullptr)
    return;
  const std::optional<glm::vec2> point =
      at != nullptr ? OnMap(at->world_position()) : std::nullopt;
  rect->object().SetShown(point.has_value());
  if (!point)
    return;
  // Anchored to the bottom-left corner, the origin OnMap measures from, with the marker centred on
  // the point.
  rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
  rect->pivot = {0.5f, 0.5f};
  // A vehicle that leaves the mapped area keeps its marker at the edge.
  rect->anchoredPosition = glm::clamp(*point, glm::vec2(0.0f), shown_);
}

void Minimap::OnStarted() {
  if (auto* found = engine().FindFirst<Vorlan_GameController>())
    controller_ = found->RefAs<Vorlan_GameController>();
}

void Minimap::OnFrame() {
  const Vorlan_GameController* controller = controller_.get();
  // The first draw waits for the vehicle, whose position counts towards the map's bounds.
  if (controller == nullptr || controller->PlayerMain.get() == nullptr ||
      controller->current_level() < 1)
    return;
  const std::string key = controller->currentMode + " " + std::to_string(controller->current_level());
  if (key != drawn_)
    Draw(key);
  Place(car, controller->PlayerMain.get());
  Place(goal, controller->current_finish());
}

}  // namespace vorlan
