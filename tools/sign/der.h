#pragma once
// The few DER encoding rules the signer writes and reads by hand (X.690): a tag, a definite
// length, the content.
#include <cstddef>
#include <cstdint>
#include <string>

std::string der_tlv(uint8_t tag, const std::string& content);

// One element at `at`: its tag, and where its content starts and ends. False when the element
// does not fit in bytes or uses the indefinite length form.
struct der_element {
    uint8_t tag = 0;
    size_t content = 0;
    size_t end = 0;
};
[[nodiscard]] bool der_read(const std::string& bytes, size_t at, der_element& out);
