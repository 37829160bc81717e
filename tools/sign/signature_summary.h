#pragma once
// What a signed package says about its signer: the program name of the opus attribute (and the
// string form it was written in) and the signer certificate's common name and country.
#include <string>

#include "log/api_error.h"

struct signature_summary {
    bool has_program_name = false;
    std::wstring program_name;
    std::string program_name_form;  // "unicode" or "ascii"
    std::string common_name;
    std::string country;
};

[[nodiscard]] bool read_signature_summary(const std::string& package, signature_summary& out,
                                          api_error_cb* cb = nullptr);
