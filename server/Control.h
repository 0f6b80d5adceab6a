#pragma once
// The control endpoint and the root page, shared by every service (see docs/services.md).
#include <memory>
#include <vector>

#include "server/Service.h"

namespace pps {

class Access;

// Guards every request with `access` (see server/Access.h), then mounts the control endpoints,
// the page and its script.
void mountControl(ServiceContext& ctx, const Access& access, const std::vector<std::unique_ptr<Service>>& services);

}  // namespace pps
