// Test fixtures built at test time: temporary folders, minisign key pairs and signatures made
// with the minisign tool, and tar.gz archives written with libarchive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veltra::updater::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);
std::string base64Encode(const std::string& bytes);
std::string toString(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> toBytes(const std::string& text);

// A minisign key pair generated in `dir` with the minisign tool (no password).
class MinisignKey {
public:
    MinisignKey(const std::filesystem::path& dir, const std::string& name);
    std::string keyLine() const;        // second line of the .pub file
    std::string pubFileBase64() const;  // Base64 of the whole .pub file
    // Signs `data` (prehashed unless `legacy`) and returns the Base64 text of the .minisig file.
    std::string sign(const std::vector<std::uint8_t>& data, bool legacy = false,
                     const std::string& trustedComment = "release") const;
    // Signs as scripts/release does: the trusted comment names `version` for linux-x86_64.
    std::string signRelease(const std::vector<std::uint8_t>& data, const std::string& version) const;

private:
    std::filesystem::path dir_, pub_, secret_;
};

struct TarEntry {
    enum class Type { File, Directory, Symlink, Hardlink, Fifo };
    std::string name;
    Type type = Type::File;
    std::string content;  // File
    std::string link;     // Symlink / Hardlink target
    int mode = 0644;
};

std::vector<std::uint8_t> makeTarGz(const std::vector<TarEntry>& entries);

// `entries` plus the install marker at the root listing them, as scripts/release writes it.
std::vector<TarEntry> withMarker(std::vector<TarEntry> entries);

// Writes an install tree into `dir`: `files` (relative path, content; folders made as needed)
// and the marker listing them and their folders.
void writeInstallTree(const std::filesystem::path& dir, const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace veltra::updater::testing
