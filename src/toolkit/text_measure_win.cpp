#include "toolkit/text_measure.h"

#include "log/critical_section.h"
#include "toolkit/memory_dc.h"

namespace {

// Created on first use and kept for the process: measuring happens often and from any thread.
struct measuring_surface {
    critical_section lock;
    sfc_memory_dc surface;
};

measuring_surface& measuring()
{
    static measuring_surface shared;
    return shared;
}

}  // namespace

HGDIOBJ select_font_of(sfc_hdc dc, HWND window)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return SelectObject(dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
}

SIZE measure_text(sfc_hdc dc, const wchar_t* text, int length)
{
    RECT extent{0, 0, 1, 1};
    // DrawTextW reads the text only; its parameter is not const for DT_MODIFYSTRING alone.
    DrawTextW(dc.get(), const_cast<wchar_t*>(text), length, &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    return SIZE{extent.right - extent.left, extent.bottom - extent.top};
}

SIZE measure_text_in_font(HFONT font, const wchar_t* text, int length)
{
    measuring_surface& shared = measuring();
    const scoped_lock hold(shared.lock);
    if (!shared.surface && !shared.surface.create(8, 8, nullptr, false))
        return SIZE{0, 0};
    const sfc_select_object in_font(shared.surface.get(), font);
    return measure_text(shared.surface.view(), text, length);
}

int screen_dpi()
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return 96;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    DeleteDC(dc);
    return dpi > 0 ? dpi : 96;
}
