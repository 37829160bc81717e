// Feeds arbitrary UTF-16 text (two bytes a unit, little-endian) to the path rules. Every view of a
// parse must lie inside the parsed string, a formatted path must parse back to the same parts,
// and the long form of a drive or network path must name the same parts with the prefix, its "."
// and ".." components resolved.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/path.h"

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "path rule broken: %s\n", what);
        std::abort();
    }
}

void check_inside(std::wstring_view view, const std::wstring& text)
{
    if (view.empty())
        return;
    check(view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size(), "view outside");
}

bool same_names(const path_parts& a, const path_parts& b)
{
    return a.type == b.type && a.drive == b.drive && a.server == b.server && a.share == b.share &&
           a.components == b.components;
}

// The components as the long form must name them: "." dropped, ".." taking the previous one away.
template <typename Components>
Components resolve_dots(const Components& components)
{
    Components out;
    for (const auto& name : components) {
        if (name == L"..") {
            if (!out.empty())
                out.pop_back();
        } else if (name != L".") {
            out.push_back(name);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring path;
    for (size_t i = 0; i + 1 < size; i += 2)
        path += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));

    path_parts parts;
    bool ok = parse_path(path, parts);
    for (std::wstring_view view : {parts.drive, parts.server, parts.share})
        check_inside(view, path);
    for (std::wstring_view view : parts.components) {
        check_inside(view, path);
        check(!view.empty() && is_valid_name(view), "bad component");
    }
    (void)with_backslash(path);
    if (!ok)
        return 0;

    // "\\?\" followed by a first name "UNC" formats as a network path: a volume path is not
    // expected to survive the round trip.
    if (parts.type != path_type_volume) {
        for (path_end end : {path_end::as_parsed, path_end::without_backslash, path_end::with_backslash}) {
            std::wstring text = format_path(parts, end);
            path_parts again;
            check(parse_path(text, again), "formatted path does not parse");
            check(same_names(parts, again) && again.prefix == parts.prefix, "formatted path parses differently");
        }
    }

    // A prefix spelled with a slash ("\\?/") counts as a prefix to the parse but not to the long
    // form, which only knows the exact spelling; only paths without one are compared.
    std::wstring long_path;
    bool convertible = parts.prefix == path_prefix_none && (parts.type == path_type_drive || parts.type == path_type_network);
    if (convertible && to_long_path(path, long_path)) {
        path_parts long_parts;
        check(parse_path(long_path, long_parts), "long form does not parse");
        path_parts expected = parts;
        expected.components = resolve_dots(parts.components);
        check(long_parts.prefix == path_prefix_long && same_names(expected, long_parts), "long form parses differently");
    }
    return 0;
}
