#include "platform/services/app_services.h"

#include "platform/core/log.h"

namespace vd {

void AppServices::OpenAddress(std::string_view address) {
  if (opener_) {
    opener_(address);
    return;
  }
  Log::Info("Opening address " + std::string(address));
}

}  // namespace vd
