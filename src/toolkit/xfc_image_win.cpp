/*
 * Draws a bitmap control over an optional background. set_layout and set_bitmap store state and
 * invalidate a bound control, and scale_for_dpi swaps the bitmap for a larger scaled copy. paint
 * fills the background, clips to the client area and draws the bitmap either tiled or at the
 * offset aligned computes.
 */
#include "toolkit/xfc_image.h"

#include "log/fatal.h"
#include "toolkit/bitmap_ops.h"
#include "toolkit/gdiplus_scale.h"

namespace {

// Where a bitmap of `size` goes in a client extent of `extent`. Vertically the centre rounds the
// odd pixel up, so a centred image sits a pixel lower rather than higher.
int aligned(int alignment, int extent, int size, bool round_up)
{
    // Example: extent 101, size 40: centred gives 61 / 2 = 30 across and (61 + 1) / 2 = 31 down,
    // and right or bottom gives 61. A bitmap wider than the extent gets a negative offset: extent
    // 50, size 60 centres at -5, and the clip cuts both sides.
    if (alignment < 0)
        return 0;
    if (alignment > 0)
        return extent - size;
    return (extent - size + (round_up ? 1 : 0)) / 2;
}

}  // namespace

void xfc_image::set_layout(const xfc_image_layout& layout)
{
    background_ = layout.background;
    horizontal_ = layout.horizontal;
    vertical_ = layout.vertical;
    tiled_ = layout.tiled ? 1 : 0;
    if (is_bound())
        redraw(RDW_INVALIDATE);
}

void xfc_image::set_bitmap(sfc_bitmap bitmap)
{
    VX_ASSERT(!bitmap_, "xfc_image: the image has a bitmap already");
    bitmap_ = std::move(bitmap);
    if (is_bound())
        redraw(RDW_INVALIDATE);
}

namespace {

// Draws source into target (both unselected bitmaps) scaled to the target's size.
bool scale_into(sfc_hbitmap target, sfc_hbitmap source, api_error_cb* cb)
{
    // Both contexts are compatible with the screen so each bitmap can be selected into one. If
    // either creation fails, the failure is reported through cb and false is returned, and
    // whichever context was created is still deleted below.
    HDC target_dc = CreateCompatibleDC(nullptr);
    HDC source_dc = CreateCompatibleDC(nullptr);
    bool scaled = false;
    if (!target_dc || !source_dc) {
        VX_REPORT(cb, "CreateCompatibleDC", GetLastError());
    } else {
        const sfc_select_object into(target_dc, target.get());
        const sfc_select_object from(source_dc, source.get());
        if (!into.selected() || !from.selected()) {
            VX_REPORT(cb, "SelectObject", GetLastError());
        } else {
            const sfc_scale_args args{target_dc, target.width() + 4, target.height() + 4,
                                      source_dc, source.width(),      source.height()};
            scaled = scale(args, cb);
        }
    }
    if (source_dc)
        DeleteDC(source_dc);
    if (target_dc)
        DeleteDC(target_dc);
    return scaled;
}

}  // namespace

bool xfc_image::scale_for_dpi(int dpi, api_error_cb* cb)
{
    // Nothing to do counts as success: a missing bitmap or a dpi of 144 or less returns true.
    if (dpi <= 144 || !bitmap_)
        return true;
    const sfc_hbitmap old = bitmap_.view();
    // MulDiv rounds: a 32-pixel side at 192 dpi gives 42.67, rounded to 43, and at 150 dpi gives
    // 33. A 1-pixel side at 180 dpi stays 1, so the check below leaves that bitmap as it is.
    const int width = MulDiv(old.width(), dpi, 144);
    const int height = MulDiv(old.height(), dpi, 144);
    if (width <= old.width() || height <= old.height())
        return true;
    sfc_bitmap scaled;
    // On any failure bitmap_ still holds the old bitmap, and the control goes on showing it
    // unscaled.
    if (!create_dib(scaled, width, height, cb) || !scale_into(scaled.view(), old, cb))
        return false;
    bitmap_ = std::move(scaled);
    if (is_bound())
        redraw(RDW_INVALIDATE);
    return true;
}

bool xfc_image::paint(sfc_hdc dc)
{
    const RECT client = client_rect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // The rectangle starts at 0,0 because the context may be the back buffer rather than the
    // window, and both use client coordinates.
    if (background_.valid)
        (void)fill(dc, RECT{0, 0, width, height}, background_);
    if (!bitmap_)
        return true;
    // Keeps a bitmap larger than the control, and the last tiles of a row or column, from drawing
    // beyond the client area.
    IntersectClipRect(dc.get(), 0, 0, width, height);
    const int bitmap_width = bitmap_.view().width();
    const int bitmap_height = bitmap_.view().height();
    // Tiles step from the top-left corner by the bitmap's size: width 100 and bitmap 30 give x =
    // 0, 30, 60, 90, and the clip cuts the last tile. A bitmap of zero width or height would never
    // advance the loops, so it falls through to the single aligned draw.
    if (tiled_ && bitmap_width > 0 && bitmap_height > 0) {
        for (int x = 0; x < width; x += bitmap_width)
            for (int y = 0; y < height; y += bitmap_height)
                draw_at(dc, x, y);
        return true;
    }
    draw_at(dc, aligned(horizontal_, width, bitmap_width, false), aligned(vertical_, height, bitmap_height, true));
    return true;
}

// A bitmap that cannot be drawn leaves the background showing: there is nothing else to show.
void xfc_image::draw_at(sfc_hdc dc, int x, int y) const
{
    (void)draw_bitmap(dc, bitmap_.view(), x, y);
}
