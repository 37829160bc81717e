/*
 * Builds the welcome page. on_init picks the part of the stacked logo bitmap that suits the
 * screen's dpi, cuts it out, and puts it in the logo control on white with a layout and dpi
 * scaling. on_message paints the page and its static text dark grey on white.
 */
#include "ui/page_welcome.h"

#include <utility>

#include "log/fatal.h"
#include "res/resource.h"
#include "toolkit/bitmap_ops.h"
#include "toolkit/text_measure.h"

RECT logo_part_for(int dpi)
{
    // Below 120 dpi this gives the top strip, 118 by 26. From 120 to 143 it gives the middle
    // strip, rows 26 to 58, and from 144 up the bottom strip, rows 58 to 96. For example, 96 dpi
    // gives {0, 0, 118, 26}.
    if (dpi < 120) return RECT{0, 0, 118, 26};
    if (dpi < 144) return RECT{0, 26, 153, 58};
    return RECT{0, 58, 177, 96};
}

bool page_welcome::create(setup_frame& frame) { return create_page(frame, IDD_WELCOME); }

void page_welcome::on_init()
{
    const int dpi = screen_dpi();
    sfc_bitmap logos;
    VX_ASSERT(load_logo_bitmap(logos), "welcome page: the logo cannot be loaded");
    sfc_bitmap logo = crop(logos.view(), logo_part_for(dpi));
    VX_ASSERT(static_cast<bool>(logo), "welcome page: the logo cannot be cut out");
    logo_.attach_to_item(get(), IDC_LOGO);
    xfc_image_layout layout;
    layout.background = sfc_color::rgba(0xFF, 0xFF, 0xFF, 0xFF);
    layout.horizontal = 0;
    layout.vertical = 1;  // on the line above the tagline
    logo_.set_layout(layout);
    logo_.set_bitmap(std::move(logo));
    // Above 144 dpi the largest size is drawn larger still, smoothly, rather than left small.
    (void)logo_.scale_for_dpi(dpi);
}

bool page_welcome::on_message(sfc_message& message)
{
    if (message.msg == WM_CTLCOLORDLG || message.msg == WM_CTLCOLORSTATIC) {
        SetTextColor(reinterpret_cast<HDC>(message.wparam), RGB(0x44, 0x44, 0x44));
        SetBkColor(reinterpret_cast<HDC>(message.wparam), RGB(0xFF, 0xFF, 0xFF));
        // The white stock brush returned as the result, with true, paints the page and its static
        // controls white.
        message.result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        return true;
    }
    return setup_page::on_message(message);
}
