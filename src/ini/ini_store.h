#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ini/ini_item.h"
#include "ini/ini_parse_cb.h"
#include "log/api_error.h"

// The bindings of one settings set. The text is UTF-8 behind a byte order mark and an empty
// line; each line holds a key, white space and a value; there are no sections, and a line whose
// key begins with '#' is a comment.
class ini_store {
public:
    ini_store() = default;
    ini_store(const ini_store&) = delete;
    ini_store& operator=(const ini_store&) = delete;

    // Takes ownership of the item. Keys are fixed texts of the program: registering one twice, or
    // one that could never be read back (empty, with white space, beginning with '#'), aborts.
    void add(const char* key, std::unique_ptr<ini_item> item);

    template <class Item, class... Args>
    void bind(const char* key, Args&&... args)
    {
        add(key, std::make_unique<Item>(std::forward<Args>(args)...));
    }

    // Assigns every recognised value to its variable. Unknown keys and unacceptable values go to
    // cb (when given) and the parse goes on with the next line.
    void parse(std::string_view text, const std::string& file_name, ini_parse_cb* cb = nullptr);

    // Appends the text of all items in registration order. Fails, appending nothing, when a value
    // holds a line feed: the text has no escapes, so the line would split and the part after the
    // break would be read as a key line of its own.
    [[nodiscard]] bool write(std::string& out, api_error_cb* cb = nullptr) const;

    size_t size() const { return items_.size(); }

private:
    ini_item* find(std::string_view key) const;
    void parse_line(std::string_view line, uint32_t line_number, const std::string& file_name, ini_parse_cb* cb);

    std::vector<std::pair<std::string, std::unique_ptr<ini_item>>> items_;
    const char* line_end_ = "\r\n";
};
