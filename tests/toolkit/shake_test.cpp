// The shake: each field moves 2 pixels down, 2 up and back, and ends exactly where it started
// with the focus on the first field. The moves are watched through WM_WINDOWPOSCHANGED.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "controls_test_support.h"
#include "toolkit/shake.h"

namespace {

using position_log = std::map<HWND, std::vector<int>>;

// Records the top edge, in the parent's coordinates, of every position the window takes.
LRESULT CALLBACK watch_moves(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR log)
{
    if (msg == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
        if (!(pos->flags & SWP_NOMOVE))
            (*reinterpret_cast<position_log*>(log))[hwnd].push_back(pos->y);
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

RECT rect_in_dialog(HWND dialog, HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

struct shake_case {
    const char* name;
    std::vector<int> fields;
    int focused_before;  // the field with the focus when the shake starts
};

const shake_case shake_cases[] = {
    {"one_field", {IDC_LOCATION}, IDC_PLAIN_EDIT},
    {"one_field_already_focused", {IDC_LOCATION}, IDC_LOCATION},
    {"three_fields_focus_on_first", {IDC_SECOND_EDIT, IDC_LOCATION, IDC_PLAIN_EDIT}, IDC_PLAIN_EDIT},
    {"label_and_field", {IDC_PLAIN_EDIT, IDC_PAINTED}, IDC_SECOND_EDIT},
};

class shake_test : public ::testing::TestWithParam<shake_case> {};

TEST_P(shake_test, fields_end_where_they_started_with_the_focus)
{
    const shake_case& c = GetParam();
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    focus_field(dialog.get(), dialog.item(c.focused_before));
    ASSERT_EQ(GetFocus(), dialog.item(c.focused_before));

    std::vector<HWND> windows;
    std::map<HWND, RECT> before;
    position_log log;
    for (int id : c.fields) {
        HWND window = dialog.item(id);
        windows.push_back(window);
        before[window] = rect_in_dialog(dialog.get(), window);
        ASSERT_TRUE(SetWindowSubclass(window, watch_moves, 1, reinterpret_cast<DWORD_PTR>(&log)));
    }
    // Fields that are not shaken stay put.
    const HWND bystander = dialog.item(IDC_IMAGE);
    const RECT bystander_before = rect_in_dialog(dialog.get(), bystander);

    shake(windows);

    for (HWND window : windows) {
        const RECT start = before[window];
        const RECT end = rect_in_dialog(dialog.get(), window);
        EXPECT_TRUE(EqualRect(&start, &end)) << "ended at " << end.left << ", " << end.top;
        const std::vector<int> expected{start.top + 2, start.top - 2, start.top};
        EXPECT_EQ(log[window], expected);
        RemoveWindowSubclass(window, watch_moves, 1);
    }
    const RECT bystander_after = rect_in_dialog(dialog.get(), bystander);
    EXPECT_TRUE(EqualRect(&bystander_before, &bystander_after));
    EXPECT_EQ(GetFocus(), windows[0]);
}

INSTANTIATE_TEST_SUITE_P(fields, shake_test, ::testing::ValuesIn(shake_cases),
                         [](const ::testing::TestParamInfo<shake_case>& p) { return std::string(p.param.name); });

}  // namespace
