#pragma once
// Objects as files under one directory: <root>/<first two key characters>/<key>.
#include <filesystem>

#include "objects/object_store.hpp"

namespace veltra::objects {

class LocalObjectStore final : public ObjectStore {
public:
    // Creates root (mode 0700) when missing.
    explicit LocalObjectStore(std::filesystem::path root);

    void put(std::string_view key, std::string_view bytes) override;
    std::optional<std::string> read(std::string_view key) const override;
    void remove(std::string_view key) override;

    // Throws std::invalid_argument for anything but a service-made key.
    std::filesystem::path path_of(std::string_view key) const;

private:
    std::filesystem::path root_;
};

}  // namespace veltra::objects
