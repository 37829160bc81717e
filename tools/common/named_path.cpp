/*
 * Splits NAME=PATH command-line arguments into a name and a path, either one argument at a time or
 * over a range of argv.
 */
#include "named_path.h"

#include <cstring>

bool parse_named_path(const char* argument, named_path& out, api_error_cb* cb)
{
    const char* equals = std::strchr(argument, '=');
    if (!equals) {
        VX_REPORT(cb, "$Argument", check_failed, "'%s' is not NAME=PATH", argument);
        return false;
    }
    // The name is everything before the first '='. For "a=b=c" the name is "a" and the path is
    // "b=c". An empty name, as in "=x", passes here.
    out.name.assign(argument, static_cast<size_t>(equals - argument));
    out.path.assign(equals + 1);
    return true;
}

bool parse_named_paths(int argc, char** argv, int first, std::vector<named_path>& out, api_error_cb* cb)
{
    for (int i = first; i < argc; ++i) {
        named_path item;
        // Parsing stops at the first bad argument, and the items parsed before it stay in out.
        if (!parse_named_path(argv[i], item, cb))
            return false;
        out.push_back(item);
    }
    return true;
}
