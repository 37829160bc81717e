// The owning wrappers under Wine with real GDI objects: each owner frees its object exactly
// when it is destroyed or replaced, moves hand the object over, and views never free.
#include "toolkit/gdi_handles.h"

#include <utility>

#include "toolkit/drawing_test_support.h"
#include "toolkit/memory_dc.h"

namespace {

// GetObjectType returns 0 once a handle no longer names a GDI object. Every "freed" check here
// uses that for bitmaps and contexts alike.
bool alive(HGDIOBJ object)
{
    return GetObjectType(object) != 0;
}

// `reset` with a new bitmap frees the old one at once. The new one lives until the owner leaves
// its scope.
TEST(sfc_bitmap, frees_its_bitmap_when_destroyed_or_replaced)
{
    HBITMAP first = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_TRUE(first && second);
    {
        sfc_bitmap owner(first);
        // A view taken before `reset` reads the first bitmap's width without owning it.
        const sfc_hbitmap view = owner.view();
        EXPECT_EQ(view.width(), 4);
        owner.reset(second);
        EXPECT_FALSE(alive(first));
        EXPECT_TRUE(alive(second));
    }
    EXPECT_FALSE(alive(second));
}

// Move assignment frees the bitmap the target held and leaves the source empty. The bitmap then
// passes through a move-constructed owner and back, and must stay alive until the final `reset()`.
TEST(sfc_bitmap, move_hands_the_bitmap_over_and_leaves_the_source_empty)
{
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HBITMAP replaced = CreateBitmap(2, 2, 1, 32, nullptr);
    sfc_bitmap target(replaced);
    {
        sfc_bitmap source(bitmap);
        target = std::move(source);
        EXPECT_FALSE(source);
        EXPECT_EQ(target.get(), bitmap);
        EXPECT_FALSE(alive(replaced)) << "move assignment keeps the bitmap it replaced";
        sfc_bitmap constructed(std::move(target));
        EXPECT_FALSE(target);
        target = std::move(constructed);
    }
    EXPECT_TRUE(alive(bitmap)) << "an emptied owner freed what it handed over";
    target.reset();
    EXPECT_FALSE(alive(bitmap));
}

// CreateBitmap makes a device-dependent bitmap, so its view has no bits pointer. Copying and
// dropping views must not free the owner's bitmap, and a default view reports width 0.
TEST(sfc_hbitmap, a_view_reads_the_description_and_never_frees)
{
    sfc_bitmap owner(CreateBitmap(7, 3, 1, 32, nullptr));
    {
        const sfc_hbitmap view = owner.view();
        EXPECT_EQ(view.width(), 7);
        EXPECT_EQ(view.height(), 3);
        EXPECT_EQ(view.bits_per_pixel(), 32);
        EXPECT_EQ(view.bits(), nullptr) << "a device-dependent bitmap has no bits at hand";
        const sfc_hbitmap copy = view;
        static_cast<void>(copy);
    }
    EXPECT_TRUE(alive(owner.get()));
    EXPECT_EQ(sfc_hbitmap().width(), 0);
}

// Size 0 asks for the system icon size, SM_CXICON. GetIconInfo hands back its own mask and colour
// bitmaps, which the test deletes, and a monochrome icon has only a mask, so its width is read
// from that.
TEST(sfc_icon, loads_the_program_icon_at_a_size_and_destroys_it)
{
    const int sizes[] = {0, 16, 32, 48};
    for (int size : sizes) {
        collect_errors cb;
        HICON handle = nullptr;
        {
            sfc_icon icon;
            ASSERT_TRUE(icon.load(size, &cb)) << size << ": " << first_error(cb);
            handle = icon.get();
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(handle, &info));
            BITMAP colour{};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
            const int expected = size ? size : GetSystemMetrics(SM_CXICON);
            EXPECT_EQ(colour.bmWidth, expected) << size;
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            // Moving hands the handle over and empties `icon`. The handle must be destroyed
            // exactly once, when `moved` goes out of scope, after which GetIconInfo on it fails.
            sfc_icon moved(std::move(icon));
            EXPECT_FALSE(icon);
            EXPECT_EQ(moved.get(), handle);
        }
        ICONINFO gone{};
        EXPECT_FALSE(GetIconInfo(handle, &gone)) << size << ": the icon outlived its owner";
    }
}

// When the scope ends, the font that was current before is selected again, so the test's font can
// then be deleted.
TEST(sfc_select_object, puts_the_previous_object_back)
{
    sfc_memory_dc surface;
    ASSERT_TRUE(painted_surface(surface, 4, 4, RGB(0, 0, 0)));
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ before = GetCurrentObject(surface.get(), OBJ_FONT);
    {
        const sfc_select_object scope(surface.get(), font);
        EXPECT_TRUE(scope.selected());
        EXPECT_EQ(GetCurrentObject(surface.get(), OBJ_FONT), font);
    }
    EXPECT_EQ(GetCurrentObject(surface.get(), OBJ_FONT), before);
    EXPECT_TRUE(DeleteObject(font)) << "the font was still selected";
}

// Memory surfaces of both kinds: the bitmap is of the asked size and kind, selected into the
// context, and both die with the surface.
TEST(sfc_memory_dc, creates_a_compatible_or_bitfields_surface_and_frees_both_objects)
{
    // `false` asks for a compatible bitmap. `true` asks for a 32-bit bottom-up BI_BITFIELDS
    // section with red, green and blue masks. Both the context and its bitmap must die with the
    // surface.
    const struct {
        int width, height;
        bool force_dib;
    } cases[] = {{1, 1, false}, {33, 17, false}, {1, 1, true}, {177, 96, true}};
    for (const auto& c : cases) {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        {
            sfc_memory_dc surface;
            collect_errors cb;
            ASSERT_TRUE(surface.create(c.width, c.height, nullptr, c.force_dib, &cb)) << first_error(cb);
            dc = surface.get();
            bitmap = surface.bitmap();
            EXPECT_EQ(surface.rect().left, 0);
            EXPECT_EQ(surface.rect().top, 0);
            EXPECT_EQ(surface.width(), c.width);
            EXPECT_EQ(surface.height(), c.height);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
            DIBSECTION section{};
            // GetObjectW fills a whole DIBSECTION only for a section. That is why the size and
            // header checks sit in the `force_dib` branch.
            const int size = GetObjectW(bitmap, sizeof section, &section);
            EXPECT_EQ(section.dsBm.bmWidth, c.width);
            EXPECT_EQ(section.dsBm.bmHeight, c.height);
            if (c.force_dib) {
                ASSERT_EQ(size, int(sizeof section));
                EXPECT_EQ(section.dsBmih.biHeight, c.height) << "bottom-up";
                EXPECT_EQ(section.dsBmih.biBitCount, 32);
                EXPECT_EQ(section.dsBmih.biCompression, DWORD(BI_BITFIELDS));
                EXPECT_EQ(section.dsBitfields[0], 0x00FF0000u);
                EXPECT_EQ(section.dsBitfields[1], 0x0000FF00u);
                EXPECT_EQ(section.dsBitfields[2], 0x000000FFu);
            }
        }
        EXPECT_FALSE(alive(dc)) << c.width << "x" << c.height;
        EXPECT_FALSE(alive(bitmap)) << c.width << "x" << c.height;
    }
}

// A move-constructed surface takes over the context, and `attach` takes the bitmap's ownership and
// size. Move-assigning `other` into `second` must free the context and bitmap `second` held, and
// `free` then releases the attached bitmap.
TEST(sfc_memory_dc, move_hands_over_and_attach_owns_the_bitmap)
{
    sfc_memory_dc first;
    ASSERT_TRUE(first.create(5, 6, nullptr, true));
    HDC dc = first.get();
    HBITMAP first_bitmap = first.bitmap();
    sfc_memory_dc second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), dc);
    EXPECT_EQ(second.width(), 5);

    HBITMAP attached = CreateBitmap(9, 4, 1, 32, nullptr);
    sfc_memory_dc other;
    ASSERT_TRUE(other.attach(sfc_bitmap(attached)));
    EXPECT_EQ(other.width(), 9);
    EXPECT_EQ(other.height(), 4);
    EXPECT_EQ(GetCurrentObject(other.get(), OBJ_BITMAP), attached);
    second = std::move(other);
    EXPECT_FALSE(alive(dc)) << "move assignment keeps the surface it replaced";
    EXPECT_FALSE(alive(first_bitmap));
    second.free();
    EXPECT_FALSE(alive(attached));
    EXPECT_FALSE(second);
}

// A real window: its context belongs to it, and prepare() follows the client area's size.
TEST(sfc_window_dc, acquires_the_windows_context_and_prepare_follows_the_client_size)
{
    // A 120 x 80 popup window with no parent. Its client rectangle is read back with GetClientRect
    // rather than assumed.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        sfc_window_dc dc;
        collect_errors cb;
        ASSERT_TRUE(dc.acquire(window, &cb)) << first_error(cb);
        EXPECT_EQ(WindowFromDC(dc.get()), window);
        EXPECT_EQ(dc.window(), window);
        sfc_window_dc moved(std::move(dc));
        EXPECT_EQ(dc.get(), nullptr);
        EXPECT_EQ(moved.window(), window);

        HRGN region = CreateRectRgn(0, 0, 10, 10);
        sfc_window_dc clipped;
        // With a region, the acquired context is clipped, so its clip box is at most the region's
        // 10 pixels wide.
        ASSERT_TRUE(clipped.acquire(window, region));
        RECT box{};
        GetClipBox(clipped.get(), &box);
        EXPECT_LE(box.right - box.left, 10);
    }
    sfc_memory_dc buffer;
    // `prepare` sizes the buffer to the window's client area. A second call at the same size must
    // keep the same context.
    ASSERT_TRUE(buffer.prepare(window, nullptr));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(buffer.width(), client.right);
    EXPECT_EQ(buffer.height(), client.bottom);
    HDC kept = buffer.get();
    ASSERT_TRUE(buffer.prepare(window, nullptr));
    EXPECT_EQ(buffer.get(), kept) << "the same size made a new surface";
    // After the window shrinks to 60 x 30, `prepare` must build a new surface of the new client
    // size and free the old context.
    SetWindowPos(window, nullptr, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(buffer.prepare(window, nullptr));
    GetClientRect(window, &client);
    EXPECT_EQ(buffer.width(), client.right);
    EXPECT_EQ(buffer.height(), client.bottom);
    EXPECT_FALSE(alive(kept));
    DestroyWindow(window);
}

}  // namespace
