#pragma once
// SpcSpOpusInfo, the signed attribute 1.3.6.1.4.1.311.2.1.12 that names the signed program:
//   SEQUENCE { programName [0] EXPLICIT SpcString OPTIONAL, moreInfo [1] EXPLICIT SpcLink OPTIONAL }
//   SpcString ::= CHOICE { unicode [0] IMPLICIT BMPString, ascii [1] IMPLICIT IA5String }
// The name is always written in the unicode form: Wine's decoder misreads the ascii form.
#include <string>

std::string encode_opus_info(const std::wstring& program_name);

// The program name and which form carried it ("unicode" or "ascii"); false when the attribute
// value is malformed or names no program.
[[nodiscard]] bool decode_opus_program_name(const std::string& der, std::wstring& name, std::string& form);
