// Fuzzes the reading of a whole package file: the certificate-table rule, the end-marker search,
// the entry parse and the extraction of every entry. 16384 zero bytes are put after the first
// 512 bytes of the input (the executable headers), so that small inputs make files long enough
// for a tail window.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "package/archive_parse.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class count_errors final : public api_error_cb {
public:
    void on_error(const api_error& record) override
    {
        check(!record.api.empty());
        ++count;
    }
    int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t head = size < 512 ? size : 512;
    std::vector<uint8_t> file(data, data + head);
    file.resize(head + 16384, 0);
    file.insert(file.end(), data + head, data + size);

    memory_source source(file.data(), file.size());
    file_index index;
    count_errors errors;
    const bool loaded = load_archive(source, index, &errors);
    check(loaded ? errors.count == 0 : errors.count == 1);
    if (!loaded)
        return 0;
    for (const auto& entry : index.entries) {
        check(entry.data_offset + entry.stored_size <= file.size());
        check(entry.kind <= 1 && !entry.name.empty() && entry.name.size() <= 128);
        std::string out;
        count_errors extract_errors;
        if (extract_file(index, entry.name, out, &extract_errors)) {
            check(extract_errors.count == 0);
            // The first entry of that name decides; a later duplicate may differ.
            const file_index_entry* first = nullptr;
            for (const auto& other : index.entries)
                if (other.name == entry.name && !first)
                    first = &other;
            check(out.size() == first->decoded_size);
        } else {
            check(extract_errors.count == 1 && out.empty());
        }
    }
    return 0;
}
