/*
 * Builds the on-disk material the updater tests share: a temporary folder that deletes itself,
 * text and Base64 helpers, minisign key pairs and signatures made by running the minisign tool
 * through the shell, install trees and entry lists that carry the install marker, and gzip tar
 * archives written into memory with libarchive. Signing passes through fixed file names in the
 * key's folder, so calls to sign on keys that share a folder must not overlap.
 */
#include "support/fixtures.hpp"

#include "install_tree.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace veltra::updater::testing {
namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place. That is why the pattern sits in a mutable
    // string and is copied into path_ only after the call succeeds.
    std::string pattern = (fs::temp_directory_path() / "veltra-updater-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when the removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string readText(const fs::path& file)
{
    // If the file cannot be opened, nothing is copied and the result is an empty string rather
    // than an error.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const fs::path& file, const std::string& text)
{
    // Truncates or creates the file. The parent folder must already exist, and a failed write is
    // not reported.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string base64Encode(const std::string& bytes)
{
    // sodium_init can be called any number of times. Only a negative result means failure.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    // The encoded length includes the terminating NUL, so the string is sized one byte too long
    // and then cut at the first NUL. For example, 3 input bytes give a size of 5, which is trimmed
    // to 4 characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.find('\0'));
    return out;
}

std::string toString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<std::uint8_t> toBytes(const std::string& text) { return {text.begin(), text.end()}; }

namespace {
// Any non-zero exit status throws, so a failed minisign run aborts the fixture instead of leaving
// a key or signature file missing.
void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}
// Single quotes keep a path that contains spaces together as one shell word.
std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }
}  // namespace

MinisignKey::MinisignKey(const fs::path& dir, const std::string& name)
    : dir_(dir), pub_(dir / (name + ".pub")), secret_(dir / (name + ".key"))
{
    // -G generates the pair, -W leaves the secret key without a password, and -f overwrites
    // existing files. Redirecting stdin and stdout keeps the tool from waiting for input or
    // writing to the test output.
    run(std::string(VELTRA_MINISIGN) + " -G -W -f -p " + quote(pub_) + " -s " + quote(secret_) + " </dev/null >/dev/null");
}

std::string MinisignKey::keyLine() const
{
    // The first line of a minisign .pub file is its untrusted comment, so the second getline
    // leaves the Base64 key line.
    std::istringstream in(readText(pub_));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    return line;
}

std::string MinisignKey::pubFileBase64() const { return base64Encode(readText(pub_)); }

std::string MinisignKey::sign(const std::vector<std::uint8_t>& data, bool legacy, const std::string& trustedComment) const
{
    // minisign writes the signature beside the message as payload.bin.minisig. The old one is
    // removed first, so the file read back can only come from this run.
    fs::path file = dir_ / "payload.bin";
    writeText(file, toString(data));
    fs::remove(dir_ / "payload.bin.minisig");
    // -l selects the legacy signature without prehashing. The trusted comment is wrapped in single
    // quotes, so it can contain spaces.
    run(std::string(VELTRA_MINISIGN) + " -S " + (legacy ? "-l " : "") + "-s " + quote(secret_) + " -m " + quote(file) + " -t '" +
        trustedComment + "' </dev/null >/dev/null");
    return base64Encode(readText(dir_ / "payload.bin.minisig"));
}

std::string MinisignKey::signRelease(const std::vector<std::uint8_t>& data, const std::string& version) const
{
    // For version 1.0.851 this yields the trusted comment "VeltraAcademy 1.0.851 linux-x86_64",
    // which names both the version and the target.
    return sign(data, false, "VeltraAcademy " + version + " linux-x86_64");
}

std::vector<TarEntry> withMarker(std::vector<TarEntry> entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries) {
        // Names are normalised before they are listed. For example, "./share/" loses its leading
        // "./" and trailing slash and becomes "share", while "./", "." and empty names are
        // dropped.
        std::string_view name = e.name;
        while (name.substr(0, 2) == "./") name.remove_prefix(2);
        while (!name.empty() && name.back() == '/') name.remove_suffix(1);
        if (!name.empty() && name != ".") names.emplace_back(name);
    }
    // The marker entry is appended after the name list is built, so the marker does not list
    // itself.
    entries.push_back({std::string(kInstallMarker), TarEntry::Type::File, formatInstallMarker(names)});
    return entries;
}

void writeInstallTree(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& files)
{
    // The marker text comes from tree.brought(), not directly from the list of file names.
    InstallTree tree;
    for (const auto& [name, content] : files) {
        fs::create_directories((dir / name).parent_path());
        writeText(dir / name, content);
        tree.entries.push_back(name);
    }
    const auto brought = tree.brought();
    std::vector<std::string> all(brought.begin(), brought.end());
    // This call matters when files is empty, because then the loop never created dir.
    fs::create_directories(dir);
    writeText(dir / kInstallMarker, formatInstallMarker(all));
}

std::vector<std::uint8_t> makeTarGz(const std::vector<TarEntry>& entries)
{
    // The archive is written into a fixed 1 MiB buffer. used receives the number of bytes actually
    // written, and the vector is cut to that length at the end.
    std::vector<std::uint8_t> out(1 << 20);
    std::size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    if (archive_write_open_memory(writer.get(), out.data(), out.size(), &used) != ARCHIVE_OK) {
        throw std::runtime_error("archive_write_open_memory");
    }
    for (const auto& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.c_str());
        archive_entry_set_perm(entry.get(), e.mode);
        switch (e.type) {
        case TarEntry::Type::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
            break;
        case TarEntry::Type::Directory: archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
        case TarEntry::Type::Symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.link.c_str());
            break;
        case TarEntry::Type::Hardlink:
            // A hardlink entry is a regular-file entry with a link target, no size and no data of
            // its own.
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.link.c_str());
            break;
        case TarEntry::Type::Fifo: archive_entry_set_filetype(entry.get(), AE_IFIFO); break;
        }
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            throw std::runtime_error(std::string("archive_write_header: ") + archive_error_string(writer.get()));
        }
        // Only regular files carry data, and empty contents skip the write.
        if (e.type == TarEntry::Type::File && !e.content.empty()) {
            archive_write_data(writer.get(), e.content.data(), e.content.size());
        }
    }
    // Closing flushes the rest of the gzip stream into the buffer, so used holds its final value
    // only after this call.
    archive_write_close(writer.get());
    out.resize(used);
    return out;
}

}  // namespace veltra::updater::testing
