#include "opus_info.h"

#include "der.h"

namespace {

constexpr uint8_t tag_sequence = 0x30;
constexpr uint8_t tag_explicit_0 = 0xA0;
constexpr uint8_t tag_implicit_0 = 0x80;  // SpcString unicode
constexpr uint8_t tag_implicit_1 = 0x81;  // SpcString ascii

}  // namespace

std::string encode_opus_info(const std::wstring& program_name)
{
    std::string bmp;  // UTF-16 code units, most significant byte first
    for (wchar_t unit : program_name) {
        bmp.push_back(static_cast<char>((unit >> 8) & 0xFF));
        bmp.push_back(static_cast<char>(unit & 0xFF));
    }
    return der_tlv(tag_sequence, der_tlv(tag_explicit_0, der_tlv(tag_implicit_0, bmp)));
}

bool decode_opus_program_name(const std::string& der, std::wstring& name, std::string& form)
{
    der_element sequence;
    der_element program;
    der_element text;
    if (!der_read(der, 0, sequence) || sequence.tag != tag_sequence || sequence.content == sequence.end)
        return false;
    if (!der_read(der, sequence.content, program) || program.tag != tag_explicit_0 || program.end > sequence.end)
        return false;
    if (!der_read(der, program.content, text) || text.end > program.end)
        return false;
    name.clear();
    if (text.tag == tag_implicit_0) {
        if ((text.end - text.content) % 2 != 0)
            return false;
        for (size_t at = text.content; at < text.end; at += 2)
            name.push_back(static_cast<wchar_t>((static_cast<uint8_t>(der[at]) << 8) | static_cast<uint8_t>(der[at + 1])));
        form = "unicode";
        return true;
    }
    if (text.tag == tag_implicit_1) {
        for (size_t at = text.content; at < text.end; ++at)
            name.push_back(static_cast<wchar_t>(static_cast<uint8_t>(der[at])));
        form = "ascii";
        return true;
    }
    return false;
}
