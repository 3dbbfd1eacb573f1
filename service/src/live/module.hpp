#pragma once
// The live hub as a module: it provides the one LiveHub of this instance to
// the modules that start after it (ctx.services.get<live::LiveHub>()).
#include <memory>

#include "core/module.hpp"

namespace veltra::live {

class LiveModule final : public core::Module {
public:
    std::string_view name() const override { return "live"; }
    std::vector<core::ModuleMigration> migrations() const override;
    void start(core::ModuleContext& ctx) override;
};

std::unique_ptr<core::Module> make_module();

}  // namespace veltra::live
