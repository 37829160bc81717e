/*
 * Keeps key-to-binding pairs in registration order and moves settings text through them in both
 * directions. parse strips a leading byte order mark, splits the text on '\n' and hands each line
 * to parse_line. parse_line finds the binding, records key, line and unquoted value in it, and
 * reports unknown keys and failed conversions through the optional callback without stopping.
 * write emits the mark and an empty line, then one line per formatted value, with keys padded to a
 * fixed column. It quotes values whose end blanks reading would otherwise trim.
 */
#include "ini/ini_store.h"

#include "ini/ini_text.h"
#include "log/fatal.h"

namespace {

constexpr std::string_view bom_and_empty_line = "\xEF\xBB\xBF\r\n";
constexpr std::string_view bom = "\xEF\xBB\xBF";
constexpr size_t key_column = 50;

bool is_usable_key(std::string_view key)
{
    // parse_line ends a key at the first blank and skips lines starting with '#', so such keys
    // could never be read back.
    if (key.empty() || key.front() == '#')
        return false;
    for (char c : key)
        if (is_ini_space(c))
            return false;
    return true;
}

bool needs_quotes(std::string_view value)
{
    // A leading quote also forces quoting: "a" is written wrapped in one more pair, and unquote
    // strips only that outer pair.
    return !value.empty() && (is_ini_space(value.front()) || value.front() == '"' || is_ini_space(value.back()));
}

std::string_view unquote(std::string_view value)
{
    // A lone '"' stays as it is, since both ends must be quotes on a text of at least two
    // characters.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

// A set holds a score of keys at most: a look along the list is all a lookup needs.
ini_item* ini_store::find(std::string_view key) const
{
    for (const auto& entry : items_)
        if (entry.first == key)
            return entry.second.get();
    return nullptr;
}

void ini_store::add(const char* key, std::unique_ptr<ini_item> item)
{
    VX_ASSERT(key && is_usable_key(key), "settings key that cannot be read back");
    VX_ASSERT(item, "settings key without a binding");
    VX_ASSERT(find(key) == nullptr, "settings key registered twice");
    items_.emplace_back(key, std::move(item));
}

void ini_store::parse(std::string_view text, const std::string& file_name, ini_parse_cb* cb)
{
    if (text.substr(0, bom_and_empty_line.size()) == bom_and_empty_line)
        text.remove_prefix(bom_and_empty_line.size());
    else if (text.substr(0, bom.size()) == bom)
        text.remove_prefix(bom.size());

    uint32_t line_number = 1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without '\n' is taken whole.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        parse_line(line, line_number, file_name, cb);
        ++line_number;
    }
}

void ini_store::parse_line(std::string_view line, uint32_t line_number, const std::string& file_name,
                           ini_parse_cb* cb)
{
    line = trim_ini_space(line);
    if (line.empty())
        return;
    size_t key_end = 0;
    while (key_end < line.size() && !is_ini_space(line[key_end]))
        ++key_end;
    const std::string_view key = line.substr(0, key_end);
    // Everything after the first blank, trimmed, is the value; a key alone still passes an empty
    // value to its binding.
    const std::string_view value = key_end < line.size() ? trim_ini_space(line.substr(key_end + 1)) : std::string_view();
    // front() is valid here because the trimmed line is non-empty and starts with a non-blank.
    if (key.front() == '#')
        return;

    ini_item* found = find(key);
    if (found == nullptr) {
        if (cb)
            cb->unrecognized_key(ini_problem{std::string(), file_name, line_number, std::string(key), std::string()});
        return;
    }
    ini_item& item = *found;
    // A key given twice is recorded from its later line, and that line's value replaces the
    // earlier one if it parses.
    item.key.assign(key.data(), key.size());
    item.line = line_number;
    const std::string_view unquoted = unquote(value);
    item.value.assign(unquoted.data(), unquoted.size());
    // Cleared so that an explanation from an earlier line is not reported for this one.
    item.error.clear();
    if (!item.parse(item.value) && cb)
        cb->invalid_value(ini_problem{item.error, file_name, line_number, item.key, item.value});
}

bool ini_store::write(std::string& out, api_error_cb* cb) const
{
    const size_t start = out.size();
    out.reserve(start + bom_and_empty_line.size() + 1024 * items_.size());
    out += bom_and_empty_line;
    std::string key_part;
    key_part.reserve(128);
    std::string value;
    value.reserve(1024);
    for (const auto& [key, item] : items_) {
        key_part = key;
        // Keys shorter than 50 are padded, so values start after column 50; longer keys get a
        // single blank.
        if (key_part.size() < key_column)
            key_part.resize(key_column, ' ');
        key_part += ' ';
        for (uint32_t index = 0;; ++index) {
            value.clear();
            if (!item->format(index, value))
                break;
            // A newline would split the value on reading, so writing stops and out is cut back to
            // its size on entry, keeping what the caller had put there.
            if (value.find('\n') != std::string::npos) {
                VX_REPORT(cb, "$IniWrite", check_failed, key);
                out.resize(start);
                return false;
            }
            out += key_part;
            if (needs_quotes(value)) {
                out += '"';
                out += value;
                out += '"';
            } else {
                out += value;
            }
            out += line_end_;
        }
    }
    return true;
}
