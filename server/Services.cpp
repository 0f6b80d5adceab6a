/*
 * Builds every service in the order of the page; main mounts them in this order, and a new service
 * takes effect once its factory is called here.
 */
#include "server/Service.h"

namespace pps {

std::vector<std::unique_ptr<Service>> makeAllServices() {
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(makeLogService());
    services.push_back(makeStoreService());
    services.push_back(makeKitService());
    services.push_back(makeVersionService());
    services.push_back(makeEventService());
    services.push_back(makePagesService());
    services.push_back(makeContentService());
    return services;
}

}  // namespace pps
