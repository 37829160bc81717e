// The font patch over the real templates compiled into this program, and the template cache.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "toolkit/dialog_template.h"
#include "window_test_dialogs.h"
#include "window_test_support.h"

namespace {

// One dialog resource found in the running executable: a pointer into the loaded module's resource
// data and its size in bytes, left at null and zero by default so callers can test `tpl` against
// null.
struct resource_template {
    const DLGTEMPLATE* tpl = nullptr;
    size_t size = 0;
};

// Looks the dialog up by `id` in the executable's own module, and reports a failed lookup as a
// non-fatal failure tagged with the id. The caller still gets the record back and must stop on a
// null `tpl`.
resource_template load(int id)
{
    resource_template found;
    EXPECT_TRUE(find_dialog_template(GetModuleHandleW(nullptr), id, found.tpl, found.size)) << id;
    return found;
}

// Returns FALSE for every message, so the system's default dialog handling does all the work; the
// test only needs the window and its children to exist.
INT_PTR CALLBACK plain_dialog_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Callback for EnumChildWindows. The LPARAM carries a pointer to an int counter, and returning
// TRUE keeps the enumeration going so that every child is counted.
BOOL CALLBACK count_child(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// One row of the parameterised test: which resource to patch, what it must look like before, what
// font to write, and whether the items must stay where they were.
struct patch_case {
    int id;
    bool had_font;      // the resource has DS_SETFONT before patching
    const wchar_t* face;
    int points;
    bool items_stay;    // the first item starts where it started before
};

// A face of the same length, or one whose block ends on the same 4-byte boundary, is replaced in
// place; other lengths and a missing font block move the items; templates without items must not
// have anything beyond the new font block written.
const patch_case patch_cases[] = {
    {DLG_FONT_TAHOMA, true, L"Verdan", 9, true},
    {DLG_FONT_TAHOMA, true, L"Segoe UI", 9, false},
    {DLG_FONT_TAHOMA, true, L"Verdana", 12, true},  // 2 bytes longer, same 4-byte boundary
    {DLG_FONT_TAHOMA, true, L"Arial", 12, false},
    {DLG_FONT_TAHOMA, true, L"MS", 8, false},
    {DLG_NO_FONT, false, L"Tahoma", 8, false},
    {DLG_NO_FONT, false, L"Microsoft Sans Serif", 11, false},
    {DLG_FONT_NO_ITEMS, true, L"Tahoma", 8, true},
    {DLG_NO_FONT_NO_ITEMS, false, L"Tahoma", 8, true},
    {DLG_FONT_LONG_FACE, true, L"Tahoma", 8, false},
};

class template_patch : public testing::TestWithParam<patch_case> {};

// Patches a copy of the resource and checks it two ways: field by field through
// `read_template_layout`, then by having the system build a real dialog from it.
TEST_P(template_patch, font_replaced_and_items_intact)
{
    const patch_case& c = GetParam();
    resource_template original = load(c.id);
    ASSERT_NE(original.tpl, nullptr);
    // The layout is read from the untouched resource, before any copy, so later comparisons have
    // the original offsets and item count.
    template_layout before = read_template_layout(original.tpl);
    ASSERT_EQ((before.style & DS_SETFONT) != 0, c.had_font);

    // A `uint32_t` vector keeps the copy 4-byte aligned, and the extra 1024 bytes give room for a
    // longer font block and moved items. For example, a 250-byte resource gets 318 zeroed words,
    // which is 1272 bytes.
    std::vector<uint32_t> storage((original.size + 1024) / 4);
    auto* copy = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(copy, original.tpl, original.size);
    // Snapshot of the whole buffer, including its zero tail. It is used to prove that nothing past
    // the new font block was written when the template has no items.
    const std::vector<uint32_t> unpatched = storage;
    ASSERT_TRUE(patch_template_font(copy, original.size, storage.size() * 4, c.face, c.points));

    template_layout after = read_template_layout(copy);
    EXPECT_NE(after.style & DS_SETFONT, 0u);
    // Only the DS_SETFONT bit may differ between the old and new style.
    EXPECT_EQ(after.style & ~static_cast<uint32_t>(DS_SETFONT), before.style & ~static_cast<uint32_t>(DS_SETFONT));
    EXPECT_EQ(after.face, c.face);
    EXPECT_EQ(after.points, c.points);
    EXPECT_EQ(after.weight, FW_NORMAL);
    EXPECT_EQ(after.charset, DEFAULT_CHARSET);
    EXPECT_EQ(after.item_count, before.item_count);
    // Dialog items must start on a 4-byte boundary wherever the patch leaves them.
    EXPECT_EQ(after.items_offset % 4, 0u);
    if (before.item_count == 0) {
        // The end of the font block is `font_offset` plus 2 bytes per face character plus 8. For
        // "Tahoma" that is 12 + 8 = 20 bytes past `font_offset`.
        size_t font_end = after.font_offset + 2 * wcslen(c.face) + 8;
        // From the end of the font block to the end of the buffer, the bytes must be exactly what
        // the copy held before patching.
        EXPECT_EQ(std::memcmp(copy + font_end, reinterpret_cast<const uint8_t*>(unpatched.data()) + font_end,
                              storage.size() * 4 - font_end), 0);
    } else {
        EXPECT_EQ(after.items_offset == before.items_offset, c.items_stay);
        // The items run from their offset to the end of the resource. They must come through byte
        // for byte, whether they stayed in place or moved.
        size_t items_length = original.size - before.items_offset;
        EXPECT_EQ(std::memcmp(copy + after.items_offset, reinterpret_cast<const uint8_t*>(original.tpl) + before.items_offset,
                              items_length), 0);
    }

    // The system reads the patched copy as a dialog with every item and the new font.
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(copy), nullptr,
                                             plain_dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    int children = 0;
    // Each item becomes one child window, so the count must equal the template's item count.
    EnumChildWindows(dialog, count_child, reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(children, before.item_count);
    LOGFONTW font{};
    // WM_GETFONT returns the font the dialog manager created from the patched font block. The face
    // name is then read back through GetObjectW.
    auto hfont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(hfont, nullptr);
    ASSERT_NE(GetObjectW(hfont, sizeof font, &font), 0);
    EXPECT_STREQ(font.lfFaceName, c.face);
    DestroyWindow(dialog);
}

// Runs the test once for each row of `patch_cases`.
INSTANTIATE_TEST_SUITE_P(templates, template_patch, testing::ValuesIn(patch_cases));

TEST(template_patch, face_too_long_for_a_logfont_fails)
{
    resource_template original = load(DLG_FONT_TAHOMA);
    ASSERT_NE(original.tpl, nullptr);
    std::vector<uint32_t> storage((original.size + 1024) / 4);
    auto* copy = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(copy, original.tpl, original.size);
    // A face of LF_FACESIZE characters leaves no room for the terminator in a LOGFONT face name,
    // so the patch must refuse it.
    EXPECT_FALSE(patch_template_font(copy, original.size, storage.size() * 4, std::wstring(LF_FACESIZE, L'x'), 9));
}

TEST(template_patch, no_room_for_moved_items_fails)
{
    resource_template original = load(DLG_NO_FONT);
    ASSERT_NE(original.tpl, nullptr);
    std::vector<uint32_t> storage((original.size + 1024) / 4);
    auto* copy = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(copy, original.tpl, original.size);
    // The capacity equals the resource's own size. DLG_NO_FONT needs a new font block that pushes
    // its items further along, so there is no room and the patch must fail.
    EXPECT_FALSE(patch_template_font(copy, original.size, original.size, L"Tahoma", 8));
}

TEST(template_patch, template_cut_inside_its_title_fails)
{
    resource_template original = load(DLG_NO_FONT);
    ASSERT_NE(original.tpl, nullptr);
    std::vector<uint32_t> storage((original.size + 1024) / 4);
    auto* copy = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(copy, original.tpl, original.size);
    // The declared size is cut short while the capacity stays full, so only the check on the
    // template's own contents can make this patch fail.
    EXPECT_FALSE(patch_template_font(copy, 34, storage.size() * 4, L"Tahoma", 8));
}

// The cache is keyed by source template, face and point size. A repeated key returns the same
// copy, and any difference in the key produces a separate copy.
TEST(template_cache, same_key_same_copy_other_key_new_copy)
{
    resource_template original = load(DLG_FONT_TAHOMA);
    ASSERT_NE(original.tpl, nullptr);
    const DLGTEMPLATE* first = cached_template(original.tpl, original.size, L"Cache Face", 9);
    EXPECT_NE(first, original.tpl);
    // The cached copy must be 4-byte aligned, like a template passed to the system.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 4, 0u);
    EXPECT_EQ(read_template_layout(first).face, L"Cache Face");
    EXPECT_EQ(cached_template(original.tpl, original.size, L"Cache Face", 9), first);

    const DLGTEMPLATE* other_size = cached_template(original.tpl, original.size, L"Cache Face", 10);
    EXPECT_NE(other_size, first);
    EXPECT_EQ(read_template_layout(other_size).points, 10);
    EXPECT_EQ(read_template_layout(first).points, 9);  // the first copy is left as it was
    // A face differing by one letter is a different key.
    EXPECT_NE(cached_template(original.tpl, original.size, L"Cache Fade", 9), first);

    resource_template another = load(DLG_NO_FONT);
    EXPECT_NE(cached_template(another.tpl, another.size, L"Cache Face", 9), first);
}

TEST(template_cache, failed_patch_gives_the_unpatched_template_every_time)
{
    resource_template original = load(DLG_FONT_TAHOMA);
    ASSERT_NE(original.tpl, nullptr);
    std::wstring too_long(LF_FACESIZE + 4, L'y');
    // When the patch fails, the original resource pointer is returned, and a second call with the
    // same key gives the same answer rather than a copy.
    EXPECT_EQ(cached_template(original.tpl, original.size, too_long, 9), original.tpl);
    EXPECT_EQ(cached_template(original.tpl, original.size, too_long, 9), original.tpl);
}

TEST(message_font, read_from_the_system)
{
    dialog_font font;
    // Reads the system's message font; the point size must be positive and below 72.
    ASSERT_TRUE(read_message_font(font));
    EXPECT_FALSE(font.face.empty());
    EXPECT_GT(font.points, 0);
    EXPECT_LT(font.points, 72);
}

}  // namespace
