/*
 * Splits Windows paths into a path_parts of views (type, prefix, drive, server, share, components,
 * trailing backslash) and formats such parts back into text. It also turns drive and UNC paths
 * into the "\\?\" forms that long_path's wrappers pass to the system. parse_path first normalises
 * slashes, then parse_backslashed picks the type from the leading characters, and split_components
 * and parse_server_share cut out the names. Dot components are resolved in place by
 * resolve_dot_components, which resolve_absolute_path and the long-form conversion share.
 * Case-insensitive comparisons go through simple_lower, a binary search over a sorted table of
 * lower-case runs.
 */
#include "platform/path.h"

#include <vector>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// long_unc_prefix and device_prefix start like the shorter prefixes, and all of them start with
// network_prefix, so any test must check the longer ones first.
constexpr std::wstring_view long_prefix = L"\\\\?\\";
constexpr std::wstring_view long_unc_prefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view device_prefix = L"\\\\.\\";
constexpr std::wstring_view network_prefix = L"\\\\";

bool starts_with(std::wstring_view text, std::wstring_view prefix)
{
    // False whenever text is shorter than prefix, because substr clamps to the text's length.
    return text.substr(0, prefix.size()) == prefix;
}

// Cuts the first name (up to the next backslash or the end) off rest.
std::wstring_view take_name(std::wstring_view& rest)
{
    size_t end = rest.find(L'\\');
    std::wstring_view name = rest.substr(0, end);
    // "a\b" gives "a" and leaves "b"; "a" gives "a" and leaves nothing; "\b" gives an empty name
    // and leaves "b", and callers drop that empty name.
    rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
    return name;
}

// The names between backslashes; doubled and leading backslashes give empty names, which are
// dropped.
bool split_components(std::wstring_view rest, path_parts& parts)
{
    // The flag is read before the loop consumes rest: "\a\" sets it and yields the single
    // component "a".
    parts.trailing_backslash = !rest.empty() && rest.back() == L'\\';
    while (!rest.empty()) {
        std::wstring_view name = take_name(rest);
        // One bad name fails the whole parse, even when earlier names were already pushed.
        if (!is_valid_name(name))
            return false;
        if (!name.empty())
            parts.components.push_back(name);
    }
    return true;
}

// "server[\share[\components]]". A lone backslash after a name counts as nothing following it.
bool parse_server_share(std::wstring_view rest, path_parts& parts)
{
    if (rest.empty())
        return false;
    parts.server = take_name(rest);
    if (parts.server.empty() || !is_valid_name(parts.server))
        return false;
    // A server with no share parses successfully and leaves share empty; format_path and
    // resolve_absolute_path handle that case themselves.
    if (rest.empty())
        return true;
    std::wstring_view after_share = rest;
    std::wstring_view share = take_name(after_share);
    if (share.empty() || !is_valid_name(share))
        return false;
    parts.share = share;
    // Splitting from the backslash makes the first name empty, so it is dropped, and keeps a final
    // backslash visible. For "srv\sh\" the tail is "\", which gives no components and sets
    // trailing_backslash.
    std::wstring_view tail = rest.substr(share.size());  // empty, or beginning with the backslash
    return tail.empty() || split_components(tail, parts);
}

bool is_ascii_letter(wchar_t unit)
{
    return (unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z');
}

bool has_drive_colon(std::wstring_view text)
{
    // The backslash after the colon is required, so "C:" and "C:x" do not match.
    return text.size() >= 3 && text[1] == L':' && text[2] == L'\\';
}

// "X:\..." with an ASCII letter: the letter is the drive, the rest from the backslash on gives the
// components.
bool parse_drive_form(std::wstring_view text, path_parts& parts)
{
    if (!has_drive_colon(text) || !is_ascii_letter(text[0]))
        return false;
    parts.type = path_type_drive;
    parts.drive = text.substr(0, 1);
    // The components start at the backslash: for "C:\" split_components sees only "\" and records
    // the trailing backslash.
    return split_components(text.substr(2), parts);
}

// parse_path on a text whose separators are all backslashes.
bool parse_backslashed(std::wstring_view path, path_parts& parts)
{
    // Only the letters of "UNC" can differ in case here; the other units of the prefix are
    // backslashes and a question mark.
    if (starts_with_ignoring_case(path, long_unc_prefix)) {
        parts.prefix = path_prefix_long;
        parts.type = path_type_network;
        return parse_server_share(path.substr(long_unc_prefix.size()), parts);
    }
    if (starts_with(path, long_prefix)) {
        parts.prefix = path_prefix_long;
        std::wstring_view rest = path.substr(long_prefix.size());
        // Only "\\?\X:\" with an ASCII letter counts as a drive. Anything else after the long
        // prefix is a volume path, which must name at least one component.
        if (has_drive_colon(rest) && is_ascii_letter(rest[0]))
            return parse_drive_form(rest, parts);
        parts.type = path_type_volume;
        return split_components(rest, parts) && !parts.components.empty();
    }
    if (starts_with(path, network_prefix)) {
        parts.type = path_type_network;
        return parse_server_share(path.substr(network_prefix.size()), parts);
    }
    // A non-letter before ":\" reaches parse_drive_form and fails there.
    if (has_drive_colon(path))
        return parse_drive_form(path, parts);
    // A colon in second place with no backslash is a drive-relative path such as "C:x", which is
    // refused instead of being parsed as relative.
    if (path.size() >= 2 && path[1] == L':')
        return false;
    if (!path.empty() && path[0] == L'\\') {
        parts.type = path_type_rooted;
        return split_components(path.substr(1), parts);
    }
    parts.type = path_type_relative;
    return split_components(path, parts);
}

// Moves a view from the slash-free copy to the same offset in the caller's string.
void rebase(std::wstring_view& view, const wchar_t* from, const wchar_t* to)
{
    // Views left unset (null data) stay unset. The others keep their offset and length, which
    // match in both strings because replacing slashes changes no lengths.
    if (view.data() != nullptr)
        view = std::wstring_view(to + (view.data() - from), view.size());
}

// The names joined with backslashes, and one after the last name when trailing is set.
std::wstring join_components(const std::vector<std::wstring_view>& components, bool trailing)
{
    std::wstring text;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i != 0)
            text += L'\\';
        text += components[i];
    }
    // The backslash is added only after at least one name, so empty components give an empty
    // string either way.
    if (trailing && !components.empty())
        text += L'\\';
    return text;
}

// Runs of units that lower-case by the same offset: first, last, offset, and the step between
// the units of the run (2 where upper and lower case alternate).
// Eight bytes a run: the table travels in the program.
struct lower_run {
    uint16_t first;
    uint16_t last;
    // Signed, so a run can map down as well as up; 24 bits hold every offset in the table.
    int32_t offset : 24;
    // 1 maps every unit of the run; 2 maps every other unit, counting from first.
    uint32_t step : 8;
};
static_assert(sizeof(lower_run) == 8, "a run packs into eight bytes");

// The simple lower-case mapping of the Basic Multilingual Plane (Unicode 14).
constexpr lower_run lower_runs[] = {
    {0x0041, 0x005A, 32, 1}, {0x00C0, 0x00D6, 32, 1}, {0x00D8, 0x00DE, 32, 1}, {0x0100, 0x012E, 1, 2},
    {0x0130, 0x0130, -199, 1}, {0x0132, 0x0136, 1, 2}, {0x0139, 0x0147, 1, 2}, {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1}, {0x0179, 0x017D, 1, 2}, {0x0181, 0x0181, 210, 1}, {0x0182, 0x0184, 1, 2},
    {0x0186, 0x0186, 206, 1}, {0x0187, 0x0187, 1, 1}, {0x0189, 0x018A, 205, 1}, {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 79, 1}, {0x018F, 0x018F, 202, 1}, {0x0190, 0x0190, 203, 1}, {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 205, 1}, {0x0194, 0x0194, 207, 1}, {0x0196, 0x0196, 211, 1}, {0x0197, 0x0197, 209, 1},
    {0x0198, 0x0198, 1, 1}, {0x019C, 0x019C, 211, 1}, {0x019D, 0x019D, 213, 1}, {0x019F, 0x019F, 214, 1},
    {0x01A0, 0x01A4, 1, 2}, {0x01A6, 0x01A6, 218, 1}, {0x01A7, 0x01A7, 1, 1}, {0x01A9, 0x01A9, 218, 1},
    {0x01AC, 0x01AC, 1, 1}, {0x01AE, 0x01AE, 218, 1}, {0x01AF, 0x01AF, 1, 1}, {0x01B1, 0x01B2, 217, 1},
    {0x01B3, 0x01B5, 1, 2}, {0x01B7, 0x01B7, 219, 1}, {0x01B8, 0x01B8, 1, 1}, {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 2, 1}, {0x01C5, 0x01C5, 1, 1}, {0x01C7, 0x01C7, 2, 1}, {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 2, 1}, {0x01CB, 0x01DB, 1, 2}, {0x01DE, 0x01EE, 1, 2}, {0x01F1, 0x01F1, 2, 1},
    {0x01F2, 0x01F4, 1, 2}, {0x01F6, 0x01F6, -97, 1}, {0x01F7, 0x01F7, -56, 1}, {0x01F8, 0x021E, 1, 2},
    {0x0220, 0x0220, -130, 1}, {0x0222, 0x0232, 1, 2}, {0x023A, 0x023A, 10795, 1}, {0x023B, 0x023B, 1, 1},
    {0x023D, 0x023D, -163, 1}, {0x023E, 0x023E, 10792, 1}, {0x0241, 0x0241, 1, 1}, {0x0243, 0x0243, -195, 1},
    {0x0244, 0x0244, 69, 1}, {0x0245, 0x0245, 71, 1}, {0x0246, 0x024E, 1, 2}, {0x0370, 0x0372, 1, 2},
    {0x0376, 0x0376, 1, 1}, {0x037F, 0x037F, 116, 1}, {0x0386, 0x0386, 38, 1}, {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1}, {0x038E, 0x038F, 63, 1}, {0x0391, 0x03A1, 32, 1}, {0x03A3, 0x03AB, 32, 1},
    {0x03CF, 0x03CF, 8, 1}, {0x03D8, 0x03EE, 1, 2}, {0x03F4, 0x03F4, -60, 1}, {0x03F7, 0x03F7, 1, 1},
    {0x03F9, 0x03F9, -7, 1}, {0x03FA, 0x03FA, 1, 1}, {0x03FD, 0x03FF, -130, 1}, {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1}, {0x0460, 0x0480, 1, 2}, {0x048A, 0x04BE, 1, 2}, {0x04C0, 0x04C0, 15, 1},
    {0x04C1, 0x04CD, 1, 2}, {0x04D0, 0x052E, 1, 2}, {0x0531, 0x0556, 48, 1}, {0x10A0, 0x10C5, 7264, 1},
    {0x10C7, 0x10C7, 7264, 1}, {0x10CD, 0x10CD, 7264, 1}, {0x13A0, 0x13EF, 38864, 1}, {0x13F0, 0x13F5, 8, 1},
    {0x1C90, 0x1CBA, -3008, 1}, {0x1CBD, 0x1CBF, -3008, 1}, {0x1E00, 0x1E94, 1, 2}, {0x1E9E, 0x1E9E, -7615, 1},
    {0x1EA0, 0x1EFE, 1, 2}, {0x1F08, 0x1F0F, -8, 1}, {0x1F18, 0x1F1D, -8, 1}, {0x1F28, 0x1F2F, -8, 1},
    {0x1F38, 0x1F3F, -8, 1}, {0x1F48, 0x1F4D, -8, 1}, {0x1F59, 0x1F5F, -8, 2}, {0x1F68, 0x1F6F, -8, 1},
    {0x1F88, 0x1F8F, -8, 1}, {0x1F98, 0x1F9F, -8, 1}, {0x1FA8, 0x1FAF, -8, 1}, {0x1FB8, 0x1FB9, -8, 1},
    {0x1FBA, 0x1FBB, -74, 1}, {0x1FBC, 0x1FBC, -9, 1}, {0x1FC8, 0x1FCB, -86, 1}, {0x1FCC, 0x1FCC, -9, 1},
    {0x1FD8, 0x1FD9, -8, 1}, {0x1FDA, 0x1FDB, -100, 1}, {0x1FE8, 0x1FE9, -8, 1}, {0x1FEA, 0x1FEB, -112, 1},
    {0x1FEC, 0x1FEC, -7, 1}, {0x1FF8, 0x1FF9, -128, 1}, {0x1FFA, 0x1FFB, -126, 1}, {0x1FFC, 0x1FFC, -9, 1},
    {0x2126, 0x2126, -7517, 1}, {0x212A, 0x212A, -8383, 1}, {0x212B, 0x212B, -8262, 1}, {0x2132, 0x2132, 28, 1},
    {0x2160, 0x216F, 16, 1}, {0x2183, 0x2183, 1, 1}, {0x24B6, 0x24CF, 26, 1}, {0x2C00, 0x2C2F, 48, 1},
    {0x2C60, 0x2C60, 1, 1}, {0x2C62, 0x2C62, -10743, 1}, {0x2C63, 0x2C63, -3814, 1}, {0x2C64, 0x2C64, -10727, 1},
    {0x2C67, 0x2C6B, 1, 2}, {0x2C6D, 0x2C6D, -10780, 1}, {0x2C6E, 0x2C6E, -10749, 1}, {0x2C6F, 0x2C6F, -10783, 1},
    {0x2C70, 0x2C70, -10782, 1}, {0x2C72, 0x2C72, 1, 1}, {0x2C75, 0x2C75, 1, 1}, {0x2C7E, 0x2C7F, -10815, 1},
    {0x2C80, 0x2CE2, 1, 2}, {0x2CEB, 0x2CED, 1, 2}, {0x2CF2, 0x2CF2, 1, 1}, {0xA640, 0xA66C, 1, 2},
    {0xA680, 0xA69A, 1, 2}, {0xA722, 0xA72E, 1, 2}, {0xA732, 0xA76E, 1, 2}, {0xA779, 0xA77B, 1, 2},
    {0xA77D, 0xA77D, -35332, 1}, {0xA77E, 0xA786, 1, 2}, {0xA78B, 0xA78B, 1, 1}, {0xA78D, 0xA78D, -42280, 1},
    {0xA790, 0xA792, 1, 2}, {0xA796, 0xA7A8, 1, 2}, {0xA7AA, 0xA7AA, -42308, 1}, {0xA7AB, 0xA7AB, -42319, 1},
    {0xA7AC, 0xA7AC, -42315, 1}, {0xA7AD, 0xA7AD, -42305, 1}, {0xA7AE, 0xA7AE, -42308, 1}, {0xA7B0, 0xA7B0, -42258, 1},
    {0xA7B1, 0xA7B1, -42282, 1}, {0xA7B2, 0xA7B2, -42261, 1}, {0xA7B3, 0xA7B3, 928, 1}, {0xA7B4, 0xA7C2, 1, 2},
    {0xA7C4, 0xA7C4, -48, 1}, {0xA7C5, 0xA7C5, -42307, 1}, {0xA7C6, 0xA7C6, -35384, 1}, {0xA7C7, 0xA7C9, 1, 2},
    {0xA7D0, 0xA7D0, 1, 1}, {0xA7D6, 0xA7D8, 1, 2}, {0xA7F5, 0xA7F5, 1, 1}, {0xFF21, 0xFF3A, 32, 1},
};

}  // namespace

wchar_t simple_lower(wchar_t unit)
{
    auto value = static_cast<uint32_t>(unit);
    if (value > 0xFFFF)
        return unit;
    // upper_bound needs lower_runs sorted by first. It returns the first run that starts after
    // value, so the run before it is the only one that can contain value.
    auto run = std::upper_bound(std::begin(lower_runs), std::end(lower_runs), value,
                                [](uint32_t v, const lower_run& r) { return v < r.first; });
    if (run == std::begin(lower_runs))
        return unit;
    --run;
    // For the step-2 run starting at 0x0100, 0x0102 gives remainder 0 and becomes 0x0103, while
    // 0x0101 gives remainder 1 and is returned as it is.
    if (value > run->last || (value - run->first) % run->step != 0)
        return unit;
    return static_cast<wchar_t>(static_cast<int32_t>(value) + run->offset);
}

// Compares unit by unit through simple_lower; each unit maps to exactly one unit, so the prefix
// length never changes.
bool starts_with_ignoring_case(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (simple_lower(text[i]) != simple_lower(prefix[i]))
            return false;
    }
    return true;
}

// An empty name is valid, so split_components can check the empty names from doubled backslashes
// before it drops them.
bool is_valid_name(std::wstring_view name)
{
    // Built once: the 32 control units and the nine listed characters are marked invalid, and
    // units from 128 up are never rejected.
    static const std::array<bool, 128> invalid = [] {
        std::array<bool, 128> table{};
        for (int unit = 0; unit < 32; ++unit)
            table[static_cast<size_t>(unit)] = true;
        for (char c : std::string_view("<>:\"/\\|?*"))
            table[static_cast<size_t>(c)] = true;
        return table;
    }();
    for (wchar_t unit : name) {
        auto value = static_cast<uint32_t>(unit);
        if (value < invalid.size() && invalid[value])
            return false;
    }
    return true;
}

// The views in parts point into path, so path must outlive parts and stay unmodified. A path with
// forward slashes is parsed from a backslashed copy, and every view is then moved to the same
// offset in path, because the copy is destroyed on return.
bool parse_path(const std::wstring& path, path_parts& parts)
{
    // Reset first, so no field from an earlier parse survives.
    parts = path_parts{};
    if (path.find(L'/') == std::wstring::npos)
        return parse_backslashed(path, parts);
    std::wstring copy = path;
    std::replace(copy.begin(), copy.end(), L'/', L'\\');
    bool ok = parse_backslashed(copy, parts);
    for (std::wstring_view* view : {&parts.drive, &parts.server, &parts.share})
        rebase(*view, copy.data(), path.data());
    for (std::wstring_view& component : parts.components)
        rebase(component, copy.data(), path.data());
    // On failure parts may still hold what was parsed before the failing name.
    return ok;
}

// Compacts in place: ".." removes the last kept name, "." is dropped, and a ".." with nothing kept
// is dropped too, so the result never climbs above the root. {"a", "..", "..", "b"} gives {"b"}.
void resolve_dot_components(std::vector<std::wstring_view>& components)
{
    size_t kept = 0;
    for (std::wstring_view name : components) {
        if (name == L"..") {
            if (kept != 0)
                --kept;
        } else if (name != L".") {
            components[kept++] = name;
        }
    }
    components.resize(kept);
}

// Accepts only unprefixed drive paths and UNC paths that name a share, and returns their
// components with dots resolved. Relative, rooted, volume and long-prefixed paths, and a server
// with no share, give false.
bool resolve_absolute_path(const std::wstring& path, path_parts& parts)
{
    if (!parse_path(path, parts) || parts.prefix != path_prefix_none)
        return false;
    // "\\.\" parses as a server named "." with its device as the share; no server is named by dots
    // alone.
    const bool network = parts.type == path_type_network && !parts.share.empty() &&
                         parts.server.find_first_not_of(L'.') != std::wstring_view::npos;
    if (parts.type != path_type_drive && !network)
        return false;
    resolve_dot_components(parts.components);
    return true;
}

namespace {

bool same_name_ignoring_case(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && starts_with_ignoring_case(a, b);
}

}  // namespace

// True when path equals base or lies below it. Type, drive, server and share must match, and
// base's components must form a leading run of path's, all compared through simple_lower; "C:\A\b"
// lies within "c:\a". The prefix field is not compared.
bool path_within(const path_parts& path, const path_parts& base)
{
    if (path.type != base.type || path.components.size() < base.components.size() ||
        !same_name_ignoring_case(path.drive, base.drive) || !same_name_ignoring_case(path.server, base.server) ||
        !same_name_ignoring_case(path.share, base.share))
        return false;
    for (size_t i = 0; i < base.components.size(); ++i) {
        if (!same_name_ignoring_case(path.components[i], base.components[i]))
            return false;
    }
    return true;
}

std::wstring format_path(const path_parts& parts, path_end end)
{
    // as_parsed follows the parsed trailing_backslash; the two other choices force it on or off.
    bool trailing = end == path_end::with_backslash || (end == path_end::as_parsed && parts.trailing_backslash);
    std::wstring joined = join_components(parts.components, trailing);
    std::wstring text;
    // Components {"x","y"} on drive C give "C:\x\y" without_backslash, and "\\?\C:\x\y\" with the
    // long prefix and with_backslash.
    switch (parts.type) {
    case path_type_relative:
        return joined;
    case path_type_rooted:
        return L'\\' + joined;
    case path_type_drive:
        if (parts.prefix == path_prefix_long)
            text = long_prefix;
        text += parts.drive;
        text += L":\\";
        return text + joined;
    case path_type_network:
        text = parts.prefix == path_prefix_long ? long_unc_prefix : network_prefix;
        text += parts.server;
        // A server with no share gives "\\server", with a backslash only when with_backslash asks
        // for one.
        if (!parts.share.empty()) {
            text += L'\\';
            text += parts.share;
            text += L'\\';
            text += joined;
        } else if (end == path_end::with_backslash) {
            text += L'\\';
        }
        return text;
    case path_type_volume:
        // A volume path is always written with the long prefix, since it parses only with one.
        return std::wstring(long_prefix) + joined;
    default:
        // Any other type value gives an empty string.
        return std::wstring();
    }
}

namespace {

// The long form reaches the file system as it is, without the normalisation that Win32 applies
// to ordinary paths: "." and ".." components and doubled backslashes would name nothing there.
// They are resolved here, below the root.
void collapse_components(std::wstring& path, size_t root_end)
{
    // The trailing backslash is read before splitting, because splitting drops empty names.
    const bool trailing = path.size() > root_end && path.back() == L'\\';
    std::vector<std::wstring_view> names;
    std::wstring_view rest = std::wstring_view(path).substr(root_end);
    while (!rest.empty()) {
        std::wstring_view name = take_name(rest);
        if (!name.empty())
            names.push_back(name);
    }
    resolve_dot_components(names);
    // With root_end 7, "\\?\C:\a\.\b\..\\c\" becomes "\\?\C:\a\c\".
    std::wstring collapsed = path.substr(0, root_end) + join_components(names, trailing);
    path = std::move(collapsed);
}

// End of "\\?\C:\" or of "\\?\UNC\server\share\" (or of as much of it as there is).
size_t long_root_end(const std::wstring& path, bool unc)
{
    // Seven units cover "\\?\" plus "C:\", clamped for shorter text.
    if (!unc)
        return std::min(path.size(), long_prefix.size() + 3);
    // Skips the server and share names and ends just after the backslash that follows the share:
    // for "\\?\UNC\srv\sh\x" the root ends at 15, before "x". If either backslash is missing, the
    // whole path is root and nothing is collapsed.
    size_t at = long_unc_prefix.size();
    for (int part = 0; part < 2 && at <= path.size(); ++part) {
        size_t slash = path.find(L'\\', at);
        if (slash == std::wstring::npos)
            return path.size();
        at = slash + 1;
    }
    return std::min(at, path.size());
}

}  // namespace

bool to_long_path(const std::wstring& path, std::wstring& out)
{
    out.clear();
    // Device and already-long paths are refused first, because both also start with "\\"; out then
    // stays empty.
    if (starts_with(path, device_prefix) || starts_with(path, long_prefix))
        return false;
    // "\\srv\sh\a" becomes "\\?\UNC\srv\sh\a", and "C:/a" becomes "\\?\C:\a". Relative and rooted
    // paths give false.
    if (starts_with(path, network_prefix)) {
        out = long_unc_prefix;
        out.append(path, network_prefix.size(), std::wstring::npos);
    } else if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) {
        out = long_prefix;
        out += path;
    } else {
        return false;
    }
    // Slashes are replaced after the prefix is added, and then dots and doubled separators are
    // resolved below the root, because the long form takes the text as it is.
    std::replace(out.begin(), out.end(), L'/', L'\\');
    collapse_components(out, long_root_end(out, starts_with(path, network_prefix)));
    return true;
}

std::wstring with_backslash(const std::wstring& path)
{
    // Empty text stays empty, and a final forward slash counts as a separator, so "C:/x/" is
    // returned unchanged.
    if (path.empty() || path.back() == L'\\' || path.back() == L'/')
        return path;
    return path + L'\\';
}
