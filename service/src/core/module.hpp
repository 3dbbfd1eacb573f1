#pragma once
// A subsystem as the service sees it. Each folder under src/<subsystem>/
// exposes one Module; src/modules.cpp lists them in the order they start, and
// App walks that list. Adding a subsystem adds its folder and one line there.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace veltra::storage {
class Database;
}

namespace veltra::core {

class Router;
class Clock;
struct Settings;

// One step of a module's schema: fixed SQL text, never edited once released;
// a change is a new step. Steps of one module apply in list order. A step
// that reads or references another module's tables names that module's step
// in `after`, as "<module>/<id>", so the order holds whatever order the
// modules are listed in.
struct ModuleMigration {
    std::string id;                  // unique within the module: "001_users"
    std::string sql;                 // several statements
    std::vector<std::string> after;  // steps of other modules that must come first
};

// A message the service writes, by key, in French (the default) and English.
struct ModuleMessage {
    std::string_view key;
    std::string_view fr;
    std::string_view en;
};

// Shared objects one module provides and others use (the live hub, the object
// store, the outbox, a subsystem's read functions). Registered during start(),
// looked up by type by the modules that start after it.
class ServiceRegistry {
public:
    template <class T> void provide(std::shared_ptr<T> service) { services_[std::type_index(typeid(T))] = std::move(service); }

    // Throws std::logic_error when nobody provided T (a module list out of order).
    template <class T> T& get() const
    {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it == services_.end()) throw std::logic_error(std::string("no service provides ") + typeid(T).name());
        return *static_cast<T*>(it->second.get());
    }

    template <class T> T* find() const
    {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

struct ModuleContext {
    storage::Database& db;
    const Clock& clock;
    const Settings& settings;
    Router& router;
    ServiceRegistry& services;
};

struct DemoSeedContext {
    storage::Database& db;
    const Clock& clock;
    const Settings& settings;
    ServiceRegistry& services;
    std::string now_iso;  // the seed's "now", UTC
};

class Module {
public:
    virtual ~Module() = default;
    // Short lower-case name: the folder's name, the migration namespace.
    virtual std::string_view name() const = 0;
    virtual std::vector<ModuleMigration> migrations() const { return {}; }
    virtual std::vector<ModuleMessage> messages() const { return {}; }
    // Builds the module's services, provides the shared ones and declares its
    // routes. Runs after every module's migrations are applied.
    virtual void start(ModuleContext&) {}
    // Adds the module's demo data; a rerun adds only what is missing. Returns
    // one line for the command's report, empty when there is nothing to say.
    virtual std::string seed_demo(DemoSeedContext&) { return {}; }
};

}  // namespace veltra::core
