// vx-pack: builds and inspects setup packages on the build machine.
//
//   vx-pack build [--zopfli-iterations N] SETUP OUT NAME=PATH...
//       OUT := SETUP + archive of the files, in the order given, + start field + end marker.
//   vx-pack list PACKAGE
//       Reads the archive by the plain rule of package_reader.h; prints one line per entry.
//   vx-pack verify PACKAGE NAME=PATH...
//       Succeeds only if the archive holds exactly these entries, in this order, and each one
//       decodes to the bytes of its file.
//   vx-pack extract PACKAGE NAME OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "file_bytes.h"
#include "named_path.h"
#include "package/archive_parse.h"
#include "package_reader.h"
#include "stderr_reporter.h"

namespace {

// The NAME=PATH arguments from argv[first] on, each name one the archive can hold.
[[nodiscard]] bool parse_entry_arguments(int argc, char** argv, int first, std::vector<named_path>& out,
                                         api_error_cb* cb)
{
    if (!parse_named_paths(argc, argv, first, out, cb))
        return false;
    for (const named_path& item : out) {
        if (!is_storable_name(item.name)) {
            VX_REPORT(cb, "$EntryName", check_failed, "'%s': 1 to 128 ASCII characters", item.name.c_str());
            return false;
        }
    }
    return true;
}

[[nodiscard]] bool read_package(const char* path, std::string& bytes, archive_view& view, api_error_cb* cb)
{
    return read_file_bytes(path, bytes, cb) && read_archive(bytes, view, cb);
}

int run_build(int argc, char** argv, api_error_cb* cb)
{
    deflate_options options;
    int at = 2;
    if (at + 1 < argc && std::strcmp(argv[at], "--zopfli-iterations") == 0) {
        options.zopfli_iterations = std::atoi(argv[at + 1]);
        at += 2;
    }
    std::vector<named_path> inputs;
    if (argc - at < 2)
        return 2;
    if (!parse_entry_arguments(argc, argv, at + 2, inputs, cb))
        return 1;
    std::string setup;
    if (!read_file_bytes(argv[at], setup, cb))
        return 1;
    std::string archive;
    for (const named_path& input : inputs) {
        pack_entry entry{input.name, {}};
        if (!read_file_bytes(input.path, entry.data, cb) || !append_entry(archive, entry, options, cb))
            return 1;
    }
    std::string package;
    if (!build_package(setup, archive, package, cb) || !write_file_bytes(argv[at + 1], package, cb))
        return 1;
    return 0;
}

int run_list(int argc, char** argv, api_error_cb* cb)
{
    if (argc != 3)
        return 2;
    std::string package;
    archive_view view;
    if (!read_package(argv[2], package, view, cb))
        return 1;
    const std::vector<file_index_entry>& entries = view.index.entries;
    std::printf("archive at %u, start field at %zu, %zu entries\n", view.start, view.start_field, entries.size());
    for (const file_index_entry& entry : entries)
        std::printf("%u %10u %10u %s\n", entry.kind, entry.stored_size, entry.decoded_size, entry_name(entry).c_str());
    return 0;
}

int run_verify(int argc, char** argv, api_error_cb* cb)
{
    std::vector<named_path> expected;
    if (argc < 3)
        return 2;
    if (!parse_entry_arguments(argc, argv, 3, expected, cb))
        return 1;
    std::string package;
    archive_view view;
    if (!read_package(argv[2], package, view, cb))
        return 1;
    const std::vector<file_index_entry>& entries = view.index.entries;
    if (entries.size() != expected.size()) {
        VX_REPORT(cb, "$VerifyCount", check_failed, "%zu entries, expected %zu", entries.size(), expected.size());
        return 1;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // Decoded as the setup program will decode it, not by another inflater.
        std::string want;
        std::string got;
        if (!read_file_bytes(expected[i].path, want, cb) || !extract_entry(view.index, entries[i], got, cb))
            return 1;
        const std::string name = entry_name(entries[i]);
        if (name != expected[i].name || got != want) {
            VX_REPORT(cb, "$VerifyEntry", check_failed, "entry %zu is '%s', expected '%s' with the bytes of %s", i + 1,
                      name.c_str(), expected[i].name.c_str(), expected[i].path.c_str());
            return 1;
        }
    }
    return 0;
}

int run_extract(int argc, char** argv, api_error_cb* cb)
{
    if (argc != 5)
        return 2;
    std::string package;
    archive_view view;
    if (!read_package(argv[2], package, view, cb))
        return 1;
    std::string bytes;
    if (!extract_file(view.index, archive_name(argv[3]), bytes, cb))
        return 1;
    return write_file_bytes(argv[4], bytes, cb) ? 0 : 1;
}

const char usage[] =
    "usage: vx-pack build [--zopfli-iterations N] SETUP OUT NAME=PATH...\n"
    "       vx-pack list PACKAGE\n"
    "       vx-pack verify PACKAGE NAME=PATH...\n"
    "       vx-pack extract PACKAGE NAME OUT\n";

}  // namespace

int main(int argc, char** argv)
{
    stderr_reporter reporter("vx-pack");
    int rc = 2;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "build")
        rc = run_build(argc, argv, &reporter);
    else if (command == "list")
        rc = run_list(argc, argv, &reporter);
    else if (command == "verify")
        rc = run_verify(argc, argv, &reporter);
    else if (command == "extract")
        rc = run_extract(argc, argv, &reporter);
    if (rc == 2)
        std::fputs(usage, stderr);
    return rc;
}
