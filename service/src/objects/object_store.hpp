#pragma once
// Where the bytes of uploaded files live. The service keeps one record per
// object in its database (objects_service.hpp); this interface only moves
// bytes by key. Keys are always made by new_object_key(): no client-given
// name ever reaches a backend.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::core {
struct Settings;
}

namespace veltra::objects {

class ObjectStore {
public:
    virtual ~ObjectStore() = default;
    // Stores the bytes under key, replacing any earlier bytes; all or nothing.
    virtual void put(std::string_view key, std::string_view bytes) = 0;
    // The bytes, or nothing when the key holds none.
    virtual std::optional<std::string> read(std::string_view key) const = 0;
    // Removing a key that holds nothing is not an error.
    virtual void remove(std::string_view key) = 0;
};

// 256 random bits, URL-safe base64 (43 characters of [A-Za-z0-9_-]).
std::string new_object_key();

// True only for the shape new_object_key() makes. Backends refuse anything
// else, so even a bug upstream cannot turn a request into a path.
bool is_object_key(std::string_view key);

// The backend the objects-backend setting names.
std::unique_ptr<ObjectStore> make_object_store(const core::Settings& settings);

}  // namespace veltra::objects
