/*
 * Prints each error report to stderr as the tool name, a colon and describe(record), on one line.
 */
#include "stderr_reporter.h"

#include <cstdio>

void stderr_reporter::on_error(const api_error& record)
{
    std::fprintf(stderr, "%s: %s\n", tool_, describe(record).c_str());
}
