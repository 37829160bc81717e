// Text measurement against GDI's own extents in real fonts, and the screen's resolution.
#include "toolkit/text_measure.h"

#include <string>

#include "toolkit/drawing_test_support.h"

namespace {

struct font_owner {
    explicit font_owner(int height)
        : font(CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"))
    {
    }
    ~font_owner() { DeleteObject(font); }
    font_owner(const font_owner&) = delete;
    font_owner& operator=(const font_owner&) = delete;
    HFONT font;
};

// What GDI itself says: the line's width and the font's height.
SIZE gdi_extent(HDC dc, const std::wstring& text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return SIZE{size.cx, metrics.tmHeight};
}

const wchar_t* const texts[] = {L"", L"W", L"Valmox 2 Setup", L"&Next >", L"a\tb"};

TEST(measure_text, matches_gdi_in_the_selected_font_and_an_empty_text_is_one_line_high)
{
    for (int height : {11, 16, 24}) {
        const font_owner font(height);
        sfc_memory_dc surface;
        ASSERT_TRUE(painted_surface(surface, 4, 4, RGB(255, 255, 255)));
        const sfc_select_object in_font(surface.get(), font.font);
        for (const wchar_t* text : texts) {
            const std::wstring line(text);
            if (line.find(L'\t') != std::wstring::npos)
                continue;  // GDI's extent does not expand tabs; DrawText without DT_EXPANDTABS neither
            const SIZE expected = gdi_extent(surface.get(), line);
            const SIZE measured = measure_text(surface.view(), text);
            EXPECT_EQ(measured.cx, expected.cx) << height << " '" << std::string(line.begin(), line.end()) << "'";
            EXPECT_EQ(measured.cy, expected.cy) << height;
        }
        // "&" is shown, not taken as a mnemonic prefix: the measure includes it.
        EXPECT_GT(measure_text(surface.view(), L"&N").cx, measure_text(surface.view(), L"N").cx);
        // A length measures only that many characters.
        EXPECT_EQ(measure_text(surface.view(), L"WWWW", 2).cx, measure_text(surface.view(), L"WW").cx);
    }
}

TEST(measure_text_in_font, measures_in_the_given_font_on_the_shared_context)
{
    sfc_memory_dc reference;
    ASSERT_TRUE(painted_surface(reference, 4, 4, RGB(255, 255, 255)));
    SIZE previous{};
    for (int height : {11, 16, 24}) {
        const font_owner font(height);
        const sfc_select_object in_font(reference.get(), font.font);
        const SIZE expected = gdi_extent(reference.get(), L"Valmox 2 Setup");
        const SIZE measured = measure_text_in_font(font.font, L"Valmox 2 Setup");
        EXPECT_EQ(measured.cx, expected.cx) << height;
        EXPECT_EQ(measured.cy, expected.cy) << height;
        EXPECT_GT(measured.cx, previous.cx) << "a larger font measured no wider: the font was not selected";
        previous = measured;
        EXPECT_EQ(measure_text_in_font(font.font, L"").cx, 0);
    }
    // The shared context let go of each font: they could all be deleted above, and a later font
    // measures in itself, not in an earlier one.
    const font_owner small(11);
    EXPECT_LT(measure_text_in_font(small.font, L"Valmox 2 Setup").cx, previous.cx);
}

struct measuring_thread {
    HFONT font = nullptr;
    SIZE expected{};
    int mismatches = 0;
};

DWORD WINAPI measure_repeatedly(void* parameter)
{
    auto* t = static_cast<measuring_thread*>(parameter);
    for (int i = 0; i < 300; ++i) {
        const SIZE size = measure_text_in_font(t->font, L"Valmox 2 Setup");
        t->mismatches += size.cx != t->expected.cx || size.cy != t->expected.cy;
    }
    return 0;
}

// Threads measuring in different fonts at once each get their own font's extent: the shared
// context is taken one thread at a time.
TEST(measure_text_in_font, threads_in_different_fonts_do_not_mix)
{
    const font_owner small(11), large(30);
    measuring_thread threads[4];
    HANDLE handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        threads[i].font = (i % 2 ? large : small).font;
        threads[i].expected = measure_text_in_font(threads[i].font, L"Valmox 2 Setup");
    }
    for (int i = 0; i < 4; ++i)
        handles[i] = CreateThread(nullptr, 0, measure_repeatedly, &threads[i], 0, nullptr);
    WaitForMultipleObjects(4, handles, TRUE, INFINITE);
    for (int i = 0; i < 4; ++i) {
        CloseHandle(handles[i]);
        EXPECT_EQ(threads[i].mismatches, 0) << i;
    }
    EXPECT_NE(threads[0].expected.cx, threads[1].expected.cx);
}

TEST(screen_dpi, is_the_screens_logical_resolution)
{
    HDC screen = GetDC(nullptr);
    const int expected = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(screen_dpi(), expected);
}

}  // namespace
