#include "materials/module.hpp"

namespace veltra::materials {

namespace {

class MaterialsModule final : public core::Module {
public:
    std::string_view name() const override { return "materials"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<MaterialsModule>(); }

}  // namespace veltra::materials
