#include "live/module.hpp"

#include "live/hub.hpp"
#include "live/in_process_fanout.hpp"

namespace veltra::live {

void LiveModule::start(core::ModuleContext& ctx)
{
    // A single instance for now; the cross-instance fan-out replaces this one.
    ctx.services.provide(std::make_shared<LiveHub>(ctx.db, std::make_unique<InProcessFanout>()));
}

std::unique_ptr<core::Module> make_module() { return std::make_unique<LiveModule>(); }

}  // namespace veltra::live
