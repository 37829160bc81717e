/*
 * Orders file versions part by part and formats them as four dotted decimal numbers.
 */
#include "platform/version_number.h"

#include "log/format.h"

int compare_versions(const file_version& a, const file_version& b)
{
    for (int i = 0; i < 4; ++i) {
        if (a.parts[i] != b.parts[i])
            return a.parts[i] < b.parts[i] ? -1 : 1;
    }
    return 0;
}

std::string version_text(const file_version& version)
{
    return format("%lu.%lu.%lu.%lu", static_cast<unsigned long>(version.parts[0]),
                  static_cast<unsigned long>(version.parts[1]), static_cast<unsigned long>(version.parts[2]),
                  static_cast<unsigned long>(version.parts[3]));
}
