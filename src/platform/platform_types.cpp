#include "platform_types.h"

#include "audio.h"
#include "reflection.h"
#include "ui.h"

namespace vd {

void RegisterPlatformTypes() {
  TypeRegistry& registry = TypeRegistry::Global();
  registry.Register<TextLabel>();
  registry.Register<Image>();
  registry.Register<FillImage>();
  registry.Register<Slider>();
  registry.Register<Button>();
  registry.Register<LayoutRect>();
  registry.Register<UIGroup>();
  registry.Register<AudioSource>();
}

}  // namespace vd
