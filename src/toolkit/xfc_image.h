#pragma once
// A custom static that shows a bitmap over an optional background colour.
#include <cstdint>

#include "log/api_error.h"
#include "toolkit/draw.h"
#include "toolkit/gdi_handles.h"
#include "toolkit/xfc_custom_static.h"

struct xfc_image_layout {
    sfc_color background;  // invalid: the control's area is left as it is
    int32_t horizontal = 0;  // negative left, 0 centre, positive right
    int32_t vertical = 0;    // negative top, 0 centre, positive bottom
    bool tiled = false;
};

class xfc_image : public xfc_custom_static {
public:
    void set_layout(const xfc_image_layout& layout);
    // Takes the bitmap; an image holds one bitmap for its life, so a second one is a programming
    // error.
    void set_bitmap(sfc_bitmap bitmap);
    sfc_hbitmap bitmap() const { return bitmap_.view(); }
    // Above 144 dpi, redraws the bitmap at dpi / 144 of its size with the high-quality scaling;
    // at 144 dpi or below, and when the new size would not be larger, it is left as it is.
    [[nodiscard]] bool scale_for_dpi(int dpi, api_error_cb* cb = nullptr);

protected:
    bool paint(sfc_hdc dc) override;

private:
    void draw_at(sfc_hdc dc, int x, int y) const;

    sfc_color background_;
    sfc_bitmap bitmap_;
    int32_t horizontal_ = 0;
    int32_t vertical_ = 0;
    uint8_t tiled_ = 0;
};
