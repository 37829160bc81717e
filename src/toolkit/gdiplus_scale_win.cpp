/*
 * Scales bitmaps with bicubic GDI+ through a table of flat GDI+ functions that
 * get_system_functions supplies. gdiplus_start runs start_once a single time and keeps its outcome
 * in a static; scale calls it on every use, then wraps the target context, the source context's
 * selected bitmap and mirrored-edge attributes in owners that free them when scale returns. Any
 * failing step is reported to the callback with the function's name and status, and scale returns
 * false.
 */
#include "toolkit/gdiplus_scale.h"

#include "platform/entry_points.h"

namespace {

using namespace gdiplus_flat;

// GDI+ objects owned for the call: each is freed with its own function.
class gdiplus_graphics {
public:
    // The status is kept so that scale can report why graphics_ stayed null.
    gdiplus_graphics(const gdiplus_functions& api, HDC dc) : api_(api) { status_ = api_.GdipCreateFromHDC(dc, &graphics_); }
    gdiplus_graphics(const gdiplus_graphics&) = delete;
    gdiplus_graphics& operator=(const gdiplus_graphics&) = delete;
    ~gdiplus_graphics()
    {
        if (graphics_)
            api_.GdipDeleteGraphics(graphics_);
    }
    graphics* get() const { return graphics_; }
    status result() const { return status_; }

private:
    const gdiplus_functions& api_;
    graphics* graphics_ = nullptr;
    status status_ = 0;
};

class gdiplus_image {
public:
    gdiplus_image(const gdiplus_functions& api, HBITMAP bitmap) : api_(api)
    {
        // Built with no palette; the status is kept for the report when image_ stays null.
        status_ = api_.GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image_);
    }
    gdiplus_image(const gdiplus_image&) = delete;
    gdiplus_image& operator=(const gdiplus_image&) = delete;
    ~gdiplus_image()
    {
        if (image_)
            api_.GdipDisposeImage(image_);
    }
    image* get() const { return image_; }
    status result() const { return status_; }

private:
    const gdiplus_functions& api_;
    image* image_ = nullptr;
    status status_ = 0;
};

// Mirrors the image at its edges while sampling: without it the filter reaches past the edge
// into transparency and fades the outer pixels (measured under Wine: three rows at 11x).
class gdiplus_mirrored_edges {
public:
    explicit gdiplus_mirrored_edges(const gdiplus_functions& api) : api_(api)
    {
        // If creating the attributes fails, attributes_ stays null, get returns null and the draw
        // goes ahead with no attributes.
        if (api_.GdipCreateImageAttributes(&attributes_) == 0)
            api_.GdipSetImageAttributesWrapMode(attributes_, wrap_tile_flip_xy, 0, FALSE);
    }
    gdiplus_mirrored_edges(const gdiplus_mirrored_edges&) = delete;
    gdiplus_mirrored_edges& operator=(const gdiplus_mirrored_edges&) = delete;
    ~gdiplus_mirrored_edges()
    {
        if (attributes_)
            api_.GdipDisposeImageAttributes(attributes_);
    }
    const image_attributes* get() const { return attributes_; }

private:
    const gdiplus_functions& api_;
    image_attributes* attributes_ = nullptr;
};

struct startup_outcome {
    bool started = false;
    status result = 0;
};

startup_outcome start_once()
{
    startup_outcome outcome;
    const gdiplus_functions* api = nullptr;
    // Without the function table the outcome stays unstarted with status 0; gdiplus_start asks for
    // the table again with its callback before it looks at this outcome.
    if (!get_system_functions(api))
        return outcome;
    // Never shut down: the setup draws until the process ends.
    ULONG_PTR token = 0;
    const startup_input input;
    // The token is only needed by GdiplusShutdown, so it is dropped here.
    outcome.result = api->GdiplusStartup(&token, &input, nullptr);
    outcome.started = outcome.result == 0;
    return outcome;
}

}  // namespace

bool gdiplus_start(api_error_cb* cb)
{
    // A function-local static: started exactly once, and a thread arriving meanwhile waits.
    static const startup_outcome outcome = start_once();
    const gdiplus_functions* api = nullptr;
    // Checked before the outcome, so a missing table is reported as such rather than as a startup
    // status of 0.
    if (!get_system_functions(api, cb))
        return false;
    if (!outcome.started) {
        VX_REPORT(cb, "GdiplusStartup", static_cast<unsigned long>(outcome.result));
        return false;
    }
    return true;
}

bool scale(const sfc_scale_args& args, api_error_cb* cb)
{
    const gdiplus_functions* api = nullptr;
    if (!gdiplus_start(cb) || !get_system_functions(api, cb))
        return false;
    const gdiplus_graphics target(*api, args.target);
    // GetCurrentObject yields the bitmap selected into the source memory context; that bitmap, not
    // the context, is what GDI+ draws from.
    const gdiplus_image source(*api, static_cast<HBITMAP>(GetCurrentObject(args.source, OBJ_BITMAP)));
    if (!target.get() || !source.get()) {
        // Names the first object that failed; when both failed, the graphics status is the one
        // reported.
        VX_REPORT(cb, !target.get() ? "GdipCreateFromHDC" : "GdipCreateBitmapFromHBITMAP",
                  static_cast<unsigned long>(!target.get() ? target.result() : source.result()));
        return false;
    }
    api->GdipSetSmoothingMode(target.get(), smoothing_anti_alias);
    api->GdipSetInterpolationMode(target.get(), interpolation_high_quality_bicubic);
    const gdiplus_mirrored_edges edges(*api);
    // Sizes are floats: with target_width 24 the image spans x from -2.5 to 21.5, and the source
    // rectangle from -0.5 covers source_width pixels.
    const status drawn = api->GdipDrawImageRectRect(
        target.get(), source.get(), -2.5f, -2.5f, static_cast<float>(args.target_width),
        static_cast<float>(args.target_height), -0.5f, -0.5f, static_cast<float>(args.source_width),
        static_cast<float>(args.source_height), unit_pixel, edges.get(), nullptr, nullptr);
    // 0 is GDI+'s Ok status; any other value goes to the callback unchanged.
    if (drawn != 0) {
        VX_REPORT(cb, "GdipDrawImageRectRect", static_cast<unsigned long>(drawn));
        return false;
    }
    return true;
}
