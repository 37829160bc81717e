#include "toolkit/dialog_template.h"

#include <cstddef>

bool find_dialog_template(HINSTANCE module, int id, const DLGTEMPLATE*& tpl, size_t& size, api_error_cb* cb)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    if (resource == nullptr) {
        VX_REPORT(cb, "FindResourceW", GetLastError(), static_cast<unsigned long>(id));
        return false;
    }
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    DWORD length = SizeofResource(module, resource);
    if (data == nullptr || length == 0) {
        VX_REPORT(cb, "LoadResource", GetLastError(), static_cast<unsigned long>(id));
        return false;
    }
    tpl = static_cast<const DLGTEMPLATE*>(data);
    size = length;
    return true;
}

// The pre-Vista size of NONCLIENTMETRICSW: Windows XP rejects the larger Vista structure that
// the headers give with WINVER 0x0600.
constexpr UINT metrics_size_xp = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
static_assert(metrics_size_xp == 500, "NONCLIENTMETRICSW without iPaddedBorderWidth");

bool read_message_font(dialog_font& font, api_error_cb* cb)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = metrics_size_xp;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics_size_xp, &metrics, 0))
        {
        VX_REPORT(cb, "SystemParametersInfoW", GetLastError());
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        VX_REPORT(cb, "CreateCompatibleDC", GetLastError());
        return false;
    }
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    // A positive height is the cell height rather than the character height; either is close enough
    // for a point size.
    LONG height = metrics.lfMessageFont.lfHeight;
    int points = dpi > 0 ? MulDiv(height < 0 ? -height : height, 72, dpi) : 0;
    if (dpi <= 0 || points <= 0 || metrics.lfMessageFont.lfFaceName[0] == L'\0')
        {
        VX_REPORT(cb, "$MessageFont", check_failed);
        return false;
    }
    font.face = metrics.lfMessageFont.lfFaceName;
    font.points = points;
    return true;
}
