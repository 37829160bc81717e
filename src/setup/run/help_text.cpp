/*
 * Unpacks the help text from the program's resources and shows it wherever this run can be read:
 * its console, the caller's output, or a message box. The resource holds a four-byte little-endian
 * length followed by the compressed text, and the text is unpacked under a heading line.
 */
#include "setup/run/help_text.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "log/utf8.h"
#include "package/little_endian.h"
#include "package/raw_inflate.h"
#include "platform/console.h"
#include "res/resource.h"
#include "setup/exit_codes.h"
#include "setup/run/setup_app.h"
#include "ui/message_box.h"

namespace {

// The text is a few kilobytes; a length beyond this is not ours.
constexpr uint32_t longest_text = 64 * 1024;

}  // namespace

bool load_help_text(std::string& text)
{
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_HELP), MAKEINTRESOURCEW(10));  // RT_RCDATA
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    // A resource of fewer than four bytes cannot even hold the length that comes first.
    if (!data || size < 4)
        return false;
    const uint32_t length = le32(data);
    if (length > longest_text)
        return false;
    text = "Valmox 2 Setup " VX_VERSION_TEXT "\n\n";
    const size_t start = text.size();
    // The heading stays in front, and the unpacked bytes are written straight into the space added
    // after it.
    text.resize(start + length);
    size_t out_len = length;
    size_t in_len = size - 4;
    // Success needs a clean inflate, and the count left in out_len must match the announced length
    // exactly.
    return raw_inflate(reinterpret_cast<uint8_t*>(&text[start]), out_len, data + 4, in_len) == inflate_ok &&
           out_len == length;
}

int show_help(const setup_app& app)
{
    std::string text;
    // A missing or damaged text answers the bad-command-line code.
    if (!load_help_text(text))
        return exit_bad_command_line;
    if (app.context.console) {
        std::fputs(text.c_str(), stdout);
        return exit_success;
    }
    // Without a console, the caller's output is tried next, and the message box comes last.
    if (write_to_caller(text))
        return exit_success;
    std::wstring wide;
    (void)from_utf8(text, wide);
    message_box(wide, mb_ok | mb_icon_information | mb_copy_keys);
    return exit_success;
}
