#include "platform/services/app_services.h"

#include "platform/core/log.h"
#include "platform/core/uri.h"

namespace vd {
void AppServices::OpenAddress(std::string_view address) {
  const auto uri = AddressAsUri(address);
  if (!uri) {
    // Shown with each byte a URI may not hold as %XX, so the line shows what was refused.
    Log::Warning("Not opening " + ShownAsUri(address.substr(0, 200)) +
                 ": a web address holds no spaces, control bytes, \"<>\\^`{|} or a % without two "
                 "hex digits");
    return;
  }
  if (opener_) {
    opener_(*uri);
    return;
  }
  Log::Info("Opening address " + *uri);
}

}  // namespace vd
