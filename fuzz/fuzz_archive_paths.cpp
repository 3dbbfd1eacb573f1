// Release archives through the updater's path checks and its installer, into
// a sandbox. Whatever the entries' names, link targets and types: the checks
// pass clean relative names only; an install writes nothing beside the
// install folder but the previous version's folder, never leaves a link or a
// special file in the tree, keeps the user's own file, and a refused install
// leaves the old tree as it was. Install markers go through their parser too.
//
// Input: the first byte picks the form of the rest.
//   0  the archive's raw bytes (tar, optionally gzip)
//   1  a list of entries, one a line, from which a tar is written with the
//      install marker listing them:
//        f <name>            a file        d <name>            a folder
//        l <name> <target>   a symlink     h <name> <target>   a hard link
//        c <name>            a character device, p <name> a FIFO
//   2  the text of an install marker
#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "install.hpp"
#include "install_tree.hpp"

namespace {

namespace fs = std::filesystem;
namespace updater = veltra::updater;
using veltra::fuzz::require;

struct Sandbox {
    fs::path root, app, outside;
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Sandbox& sandbox()
{
    static const Sandbox box = [] {
        // In memory when the system offers it: every run rewrites the tree.
        const char* tmp = getenv("TMPDIR");
        const std::string base = tmp && *tmp ? tmp : fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/veltra-fuzz-archive-XXXXXX";
        require(mkdtemp(pattern.data()) != nullptr, "a sandbox folder");
        const fs::path root = fs::canonical(pattern);
        fs::create_directory(root / "outside");
        std::ofstream(root / "outside" / "keep") << "kept";
        return Sandbox{root, root / "app", root / "outside"};
    }();
    return box;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An install tree as a release leaves it, with a file of the user's own.
void reset_app(const Sandbox& box)
{
    std::error_code ec;
    fs::remove_all(box.app, ec);
    fs::remove_all(updater::previousVersionFolder(box.app), ec);
    fs::create_directories(box.app / "lib");
    std::ofstream(box.app / "veltra-academy") << "old";
    std::ofstream(box.app / "lib" / "libveltra.so") << "old";
    std::ofstream(box.app / std::string(updater::kInstallMarker))
        << updater::formatInstallMarker({"lib", "lib/libveltra.so", "veltra-academy"});
    std::ofstream(box.app / "my-notes.txt") << "mine";
}

struct Entry {
    char type;
    std::string name, target;
};

std::vector<Entry> parse_script(std::string_view script)
{
    std::vector<Entry> out;
    while (!script.empty()) {
        const auto end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string_view rest = line.substr(2);
        const auto space = rest.find(' ');
        out.push_back({line[0], std::string(rest.substr(0, space)),
                       std::string(space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1))});
    }
    return out;
}

void write_entry(archive* writer, const Entry& e)
{
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.name.c_str());
    archive_entry_set_perm(entry.get(), 0755);
    std::string_view content;
    switch (e.type) {
    case 'f':
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        content = "new";
        break;
    case 'm':  // the marker, its text in `target`
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        content = e.target;
        break;
    case 'd': archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
    case 'l':
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.target.c_str());
        break;
    case 'h':
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), e.target.c_str());
        break;
    case 'c': archive_entry_set_filetype(entry.get(), AE_IFCHR); break;
    case 'p': archive_entry_set_filetype(entry.get(), AE_IFIFO); break;
    default: return;
    }
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size()));
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) return;
    if (!content.empty()) archive_write_data(writer, content.data(), content.size());
}

// A tar of the entries, with the install marker at its root listing their names.
std::string archive_from_script(std::string_view script)
{
    auto entries = parse_script(script);
    std::vector<std::string> names;
    for (const auto& e : entries) {
        std::string name = e.name;
        if (name.starts_with("./")) name.erase(0, 2);
        while (name.ends_with('/')) name.pop_back();
        if (!name.empty() && name != "." && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    entries.push_back({'m', std::string(updater::kInstallMarker), updater::formatInstallMarker(names)});

    std::string out;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_set_bytes_per_block(writer.get(), 0);
    archive_write_open(
        writer.get(), &out, nullptr,
        [](archive*, void* sink, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<std::string*>(sink)->append(static_cast<const char*>(buffer), length);
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    for (const auto& e : entries) write_entry(writer.get(), e);
    archive_write_close(writer.get());
    return out;
}

// Clean by a rule of its own: relative, no empty, "." or ".." parts.
bool clean_name(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto slash = std::min(name.find('/', start), name.size());
        const auto part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

void check_sandbox(const Sandbox& box, bool installed, const std::vector<std::string>& brought)
{
    for (const auto& e : fs::directory_iterator(box.root)) {
        const auto name = e.path().filename();
        require(name == "app" || name == "outside" || (installed && e.path() == updater::previousVersionFolder(box.app)),
                "nothing beside the install folder but the previous version");
    }
    require(fs::is_directory(fs::symlink_status(box.app)), "the install folder stays a folder");
    std::vector<std::string> outside;
    for (const auto& e : fs::directory_iterator(box.outside)) outside.push_back(e.path().filename().string());
    require(outside.size() == 1 && outside[0] == "keep" && read_file(box.outside / "keep") == "kept",
            "nothing written into the neighbouring folder");
    if (std::find(brought.begin(), brought.end(), "my-notes.txt") == brought.end()) {
        require(read_file(box.app / "my-notes.txt") == "mine", "the user's own file is kept");
    }
    if (!installed) {
        require(read_file(box.app / "veltra-academy") == "old", "a refused update leaves the old tree");
        return;
    }
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(box.app, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto status = it->symlink_status();
        require(fs::is_regular_file(status) || fs::is_directory(status), "only files and folders installed");
    }
}

void check_marker(std::string_view text)
{
    auto tree = updater::parseInstallMarker(text);
    if (!tree) return;
    for (const auto& entry : tree->entries) require(clean_name(entry), "a marker lists clean names");
    require(std::is_sorted(tree->entries.begin(), tree->entries.end()), "a marker's entries are sorted");
    auto again = updater::parseInstallMarker(updater::formatInstallMarker(tree->entries));
    require(again.ok() && again->entries == tree->entries, "a marker reads back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 3 == 2) {
        check_marker(rest);
        return 0;
    }
    const std::string bytes = data[0] % 3 == 1 ? archive_from_script(rest) : std::string(rest);
    const std::span archive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    const auto names = updater::checkArchiveEntries(archive);
    if (!names) return 0;  // installArchive runs the same checks first
    for (const auto& name : *names) require(clean_name(name), "the checks pass clean names only");

    const auto& box = sandbox();
    reset_app(box);
    const auto result = updater::installArchive(archive, box.app);
    check_sandbox(box, result.ok(), *names);
    return 0;
}
