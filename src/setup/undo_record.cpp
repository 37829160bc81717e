/*
 * Turns the four undo lists into the record's text and back. Building writes each group in the
 * order d, f, k, K; parsing splits on LF and hands each line to parse_line, which picks the list
 * by the tag letter.
 */
#include "setup/undo_record.h"

#include "ini/ini_text.h"
#include "log/utf8.h"

namespace {

void append_group(std::wstring& text, wchar_t tag, const std::vector<std::wstring>& items)
{
    for (const std::wstring& item : items) {
        text += tag;
        text += L": ";
        text += item;
        text += L'\n';
    }
}

std::vector<std::wstring>* list_of(char tag, undo_lists& lists)
{
    switch (tag) {
    case 'd': return &lists.d;
    case 'f': return &lists.f;
    case 'k': return &lists.k;
    case 'K': return &lists.K;
    default: return nullptr;
    }
}

void parse_line(std::string_view line, undo_lists& lists)
{
    // Blanks and control characters around a line, CR of a CR LF end included.
    line = trim_ini_space(line);
    // For example "f: x" passes with four characters, while "f:" or "f:x" is skipped.
    if (line.size() < 4 || line[1] != ':' || line[2] != ' ')
        return;
    std::vector<std::wstring>* list = list_of(line[0], lists);
    if (!list)
        return;
    std::wstring path;
    // The path is everything after the tag and ": ", trimmed already at the line's ends.
    if (!from_utf8(line.substr(3), path))
        path.clear();
    // The entry is kept even when empty, so each group's count matches its lines.
    list->push_back(path);
}

}  // namespace

std::wstring build_undo_record(const undo_lists& lists)
{
    std::wstring text;
    append_group(text, L'd', lists.d);
    append_group(text, L'f', lists.f);
    append_group(text, L'k', lists.k);
    append_group(text, L'K', lists.K);
    return text;
}

void parse_undo_record(std::string_view record, undo_lists& lists)
{
    // The lists are cleared first, so an empty record leaves all four empty.
    lists = undo_lists{};
    while (!record.empty()) {
        const size_t end = record.find('\n');
        parse_line(record.substr(0, end), lists);
        // A last line without LF has been parsed by now; the loop ends here.
        if (end == std::string_view::npos)
            break;
        record.remove_prefix(end + 1);
    }
}
