#pragma once
// Windows path forms, parsed and rebuilt without asking the system. No Windows header here: the
// rules are tested natively as well as under Wine.
#include <string>
#include <string_view>
#include <vector>

// The kinds of path parse_path tells apart (path_parts::type).
enum path_type : int {
    path_type_invalid = 0,   // drive-relative, such as "C:" or "C:foo"
    path_type_relative = 1,  // "a\b"
    path_type_rooted = 2,    // "\a\b": the root of the current drive
    path_type_drive = 3,     // "C:\a" or "\\?\C:\a"
    path_type_network = 4,   // "\\server\share\a" or "\\?\UNC\server\share\a"
    path_type_volume = 5,    // "\\?\" followed by something that is not a drive
};

// Whether the path was written in its long form (path_parts::prefix).
enum path_prefix : int {
    path_prefix_none = 0,
    path_prefix_long = 1,  // "\\?\" ("\\?\UNC\" for a network path)
};

// A parsed path. The views point into the string given to parse_path and are valid only while
// that string lives and is not changed.
struct path_parts {
    path_type type = path_type_invalid;
    path_prefix prefix = path_prefix_none;
    std::wstring_view drive;  // the letter, drive paths only
    std::wstring_view server;  // network paths only
    std::wstring_view share;   // network paths only; may be empty
    std::vector<std::wstring_view> components;  // empty names dropped
    bool trailing_backslash = false;
};

// True when the form is recognised and every name in it is valid. Slashes count as backslashes.
[[nodiscard]] bool parse_path(const std::wstring& path, path_parts& parts);
// The views would dangle as soon as the temporary is gone.
bool parse_path(std::wstring&& path, path_parts& parts) = delete;

// What format_path puts after the last component. A root ("C:\", "\\server\share\") always keeps
// its backslash.
enum class path_end {
    as_parsed,          // a backslash when the parsed path had one
    without_backslash,  // never
    with_backslash,     // always (also after "\\server" alone)
};

// Resolves "." and ".." among the names of a path as Win32 resolves them in an ordinary path: "."
// names the folder itself and is dropped; ".." drops the name before it, and at the root it stays
// at the root. The long form needs this done beforehand, because the system takes it as written.
void resolve_dot_components(std::vector<std::wstring_view>& components);

// An absolute path in its ordinary form, "C:\..." or "\\server\share\...", parsed into parts with
// "." and ".." resolved among its names as Win32 resolves them before the file system sees the path.
// False for every other form: empty, relative, rooted ("\a"), drive-relative ("C:a"), the long and
// device forms ("\\?\", "\\.\"), a server without its share, or a name the file system does not
// allow. Where a path leads is to be judged on these parts, never on the text as written.
[[nodiscard]] bool resolve_absolute_path(const std::wstring& path, path_parts& parts);
bool resolve_absolute_path(std::wstring&& path, path_parts& parts) = delete;

// True when both name the same root (the drive letter, or the server and share, ignoring case)
// and base's names begin path's names, each the same ignoring case. A path lies within itself.
bool path_within(const path_parts& path, const path_parts& base);

// Rebuilds a path from its parts; an invalid type gives an empty text.
std::wstring format_path(const path_parts& parts, path_end end = path_end::as_parsed);

// The long form "\\?\C:\..." or "\\?\UNC\server\...", with every slash turned into a backslash.
// False (and an empty out) when the path needs no conversion: it already has a "\\?\" or "\\.\"
// prefix, or it is relative, rooted or drive-relative.
[[nodiscard]] bool to_long_path(const std::wstring& path, std::wstring& out);

// The path with a backslash appended unless it already ends with a backslash or a slash; an empty
// path stays empty.
std::wstring with_backslash(const std::wstring& path);

// False when the name holds a zero unit, a control character (1 to 31) or one of <>:"/\|?*.
// Units from 128 up are always valid. An empty name is valid here; callers decide about that.
bool is_valid_name(std::wstring_view name);

// The Unicode simple lower-case mapping of one UTF-16 unit.
wchar_t simple_lower(wchar_t unit);
// True when text begins with prefix, unit by unit under simple_lower.
bool starts_with_ignoring_case(std::wstring_view text, std::wstring_view prefix);
