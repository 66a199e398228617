// The gameplay HUD's minimap: the played level's map (LevelMap.h: its roads, walls and finish
// points, the same drawing as `vorlan-drive --map`) drawn once a level into the PixelImage of
// `map`, whose rectangle it fits into its own keeping the map's aspect; over it, each frame, the
// marker `car` where the played vehicle is and `goal` on the current objective's finish point.
// Only the two markers move, so a frame costs two placements, never a redraw.
#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/map/map.h"
#include "platform/ui/ui.h"

namespace vorlan {

class Vorlan_GameController;

class Minimap : public vd::Component {
 public:
  vd::Ref<vd::PixelImage> map;  // a child's; the markers are children of its object
  vd::Ref<vd::LayoutRect> car;
  vd::Ref<vd::LayoutRect> goal;
  float detail = 2.0f;  // map pixels a canvas pixel, for a sharp map on a large window

  // Where `world` shows on the map's rectangle, in canvas pixels from its bottom-left corner;
  // nothing before a map is drawn.
  std::optional<glm::vec2> OnMap(glm::vec3 world) const;
  // The level the map shows: "<mode> <level>", empty before one is drawn.
  const std::string& drawn() const { return drawn_; }

  void OnStarted() override;
  void OnFrame() override;
  static void Describe(vd::Describer<Minimap>& d);

 private:
  void Draw(const std::string& key);
  void Place(const vd::Ref<vd::LayoutRect>& marker, const vd::SceneObject* at);

  vd::Ref<Vorlan_GameController> controller_;
  std::optional<vd::MapImage> image_;
  glm::vec2 shown_{0.0f};  // the map's rectangle, canvas pixels
  std::string drawn_;
};

}  // namespace vorlan
