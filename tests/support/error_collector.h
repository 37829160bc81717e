#pragma once
// The one failure callback of the tests: keeps every report, so that a test can assert the name,
// code and details of each failure. No Windows header: the native tests use it too.
#include <string>
#include <vector>

#include "log/api_error.h"

class collect_errors final : public api_error_cb {
public:
    void on_error(const api_error& record) override { records.push_back(record); }

    bool has(const std::string& api) const
    {
        for (const api_error& record : records) {
            if (record.api == api)
                return true;
        }
        return false;
    }
    bool empty() const { return records.empty(); }

    std::vector<api_error> records;
};
