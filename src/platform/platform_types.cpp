/*
 * Enters the interface, sound, physics, vehicle and calendar components into the global type
 * registry, one Register call per type. Road components are not in this list: RegisterRoadTypes
 * adds those to the same registry.
 */
#include "platform_types.h"

#include "audio.h"
#include "daily_calendar.h"
#include "physics.h"
#include "reflection.h"
#include "ui.h"
#include "vehicle.h"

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
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<RigidBody>();
  registry.Register<VehicleController>();
  registry.Register<DailyCalendar>();
}

}  // namespace vd
