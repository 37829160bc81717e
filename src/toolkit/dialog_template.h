#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "log/api_error.h"

// Dialog templates and the replacement of their font by the system's message font.

struct dialog_font {
    std::wstring face;
    int points = 0;
};

// The RT_DIALOG resource `id` of `module`; false when it is missing or empty.
[[nodiscard]] bool find_dialog_template(HINSTANCE module, int id, const DLGTEMPLATE*& tpl, size_t& size,
                                        api_error_cb* cb = nullptr);

// The face and point size of the system's message font (the font of message boxes).
[[nodiscard]] bool read_message_font(dialog_font& font, api_error_cb* cb = nullptr);

// Rewrites the font block of the extended template at `tpl` (4-byte aligned, `size` bytes, room
// for `capacity` bytes) to `face` at `points`, weight 400, DEFAULT_CHARSET, setting DS_SETFONT and
// moving the items to the 4-byte boundary after the new block. False, with the template possibly
// half written, when its strings run past its end or the result would not fit. A template that is
// not extended aborts: the program's templates all are.
[[nodiscard]] bool patch_template_font(uint8_t* tpl, size_t size, size_t capacity, const std::wstring& face,
                                       int points);

// The copy of `tpl` patched to (face, points), made once per process for each template and font
// and kept until exit; the unpatched template when patching it failed. Safe on any thread.
const DLGTEMPLATE* cached_template(const DLGTEMPLATE* tpl, size_t size, const std::wstring& face, int points);
