#pragma once
// Checks shared by the archive tests on memory images and on real files: a load or an
// extraction either succeeds with the expected result and no report, or fails with exactly one
// report of the expected name, code and details.
#include <gtest/gtest.h>

#include "package/archive_parse.h"
#include "package/package_image.h"

namespace package_image {

inline void check_load(const archive_case& c, bool loaded, const file_index& index, const collect_errors& errors)
{
    if (!c.api) {
        ASSERT_TRUE(loaded) << (errors.records.empty() ? "" : describe(errors.records[0]));
        EXPECT_TRUE(errors.records.empty());
        std::vector<std::wstring> names;
        for (const auto& entry : index.entries) {
            names.push_back(entry.name);
            EXPECT_LE(entry.data_offset + entry.stored_size, index.source->size());
        }
        EXPECT_EQ(names, c.names);
        return;
    }
    EXPECT_FALSE(loaded);
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].api, c.api);
    EXPECT_EQ(errors.records[0].code, check_failed);
    EXPECT_EQ(errors.records[0].details, c.details);
}

inline void check_extract(const file_index& index, const extract_case& c)
{
    collect_errors errors;
    std::string out = "previous content";
    const bool ok = extract_file(index, c.name, out, &errors);
    if (c.code == 0) {
        ASSERT_TRUE(ok);
        EXPECT_EQ(out, c.content);
        EXPECT_TRUE(errors.records.empty());
        return;
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].api, "$ExtractFile");
    EXPECT_EQ(errors.records[0].code, c.code);
    EXPECT_EQ(errors.records[0].details, std::string(c.name.begin(), c.name.end()));
}

}  // namespace package_image
