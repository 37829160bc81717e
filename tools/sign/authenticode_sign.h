#pragma once
// Makes the Authenticode signature (PKCS #7 SignedData over SpcIndirectDataContent) for a file
// whose digest osslsigncode's extract-data has already put into an unsigned SignedData.
#include <string>

#include "log/api_error.h"

struct sign_request {
    std::string unsigned_data;     // DER written by "osslsigncode extract-data"
    std::string cert_path;         // PEM signer certificate
    std::string key_path;          // PEM private key of the signer
    std::string chain_path;        // PEM certificates added to the signature; may be empty
    bool with_program_name = true;
    std::wstring program_name;     // SpcSpOpusInfo program name
};

[[nodiscard]] bool sign_indirect_data(const sign_request& request, std::string& signature_der,
                                      api_error_cb* cb = nullptr);
