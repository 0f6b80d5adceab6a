#pragma once
// The control endpoint and the root page, shared by every service (see docs/services.md).
#include <memory>
#include <vector>

#include "server/Service.h"

namespace pps {

void mountControl(ServiceContext& ctx, const std::vector<std::unique_ptr<Service>>& services);

}  // namespace pps
