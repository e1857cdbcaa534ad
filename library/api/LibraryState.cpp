#include "api/LibraryState.h"

#include "api/AdapterSetup.h"
#include "config/SimConfig.h"

#include <cstdlib>
#include <utility>

namespace zeqlib {

void Library::configure()
{
    if (configured)
        return;
    configured = true;
    const char *path = std::getenv("ZEQJTAG_SIM_CONFIG");
    zeqsim::SimConfig config;
    if (path && *path)
        config = zeqsim::LoadSimConfigFile(path);
    else
        config.adapters = zeqsim::DefaultAdapters();
    if (!config.ok()) {
        std::fprintf(stderr, "libzeqjtag: %s\n", config.error.c_str());
        configFailed = true;
    }
    bus = AdapterBus(std::move(config.adapters));
}

Library &TheLibrary()
{
    static Library instance;
    return instance;
}

void ServeAdapters(std::vector<zeqsim::AdapterSpec> adapters)
{
    Library &lib = TheLibrary();
    const std::lock_guard lock(lib.mutex);
    lib.configured = true;
    lib.configFailed = false;
    lib.bus = AdapterBus(std::move(adapters));
}

} // namespace zeqlib
