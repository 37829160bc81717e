// Ctrl+A selects all text in windows of class "Edit" exactly and in no other: keys typed from a
// second thread into a focused window whose class is registered by the test and which records
// the selection it is asked for.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "controls_test_support.h"
#include "toolkit/select_all_key.h"
#include "toolkit/sfc_window.h"
#include "toolkit/xfc_vc_editbox.h"

namespace {

// Counts EM_SETSEL (0, -1) reaching the window after the subclass.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == EM_SETSEL && wparam == 0 && lparam == -1)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, GetWindowLongPtrW(hwnd, GWLP_USERDATA) + 1);
    if (msg == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// Any window: every message passes select_all_key first, as in the edit box.
class keyed_window : public sfc_window {
protected:
    bool on_message(sfc_message& message) override
    {
        select_all_key(message);
        return sfc_window::on_message(message);
    }
};

struct key_case {
    const char* name;
    const wchar_t* class_name;
    std::vector<WORD> keys;
    bool selects;
};

const key_case key_cases[] = {
    {"ctrl_a_in_edit", L"Edit", {VK_CONTROL, 'A'}, true},
    {"right_ctrl_a_in_edit", L"Edit", {VK_RCONTROL, 'A'}, true},
    {"a_alone", L"Edit", {'A'}, false},
    {"ctrl_b", L"Edit", {VK_CONTROL, 'B'}, false},
    {"shift_a", L"Edit", {VK_SHIFT, 'A'}, false},
    {"ctrl_a_in_rich_edit", L"RichEdit20W", {VK_CONTROL, 'A'}, false},
    {"ctrl_a_in_longer_name", L"Editor", {VK_CONTROL, 'A'}, false},
    {"ctrl_a_in_shorter_name", L"Edi", {VK_CONTROL, 'A'}, false},
};

class select_all_key_test : public ::testing::TestWithParam<key_case> {};

TEST_P(select_all_key_test, selects_only_on_ctrl_a_in_an_edit)
{
    const key_case& c = GetParam();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // A class of this module is found before the system's class of the same name.
    WNDCLASSW cls{};
    cls.lpfnWndProc = recording_proc;
    cls.hInstance = instance;
    cls.lpszClassName = c.class_name;
    ASSERT_NE(RegisterClassW(&cls), 0) << GetLastError();
    HWND window = CreateWindowExW(0, c.class_name, L"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 30, nullptr, nullptr,
                                  instance, nullptr);
    ASSERT_NE(window, nullptr);
    {
        keyed_window keyed;
        keyed.attach(window);
        SetForegroundWindow(window);
        SetFocus(window);
        pump_pending();
        ASSERT_EQ(GetFocus(), window);
        type_chord(c.keys);
        EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), c.selects ? 1 : 0);
    }
    DestroyWindow(window);
    UnregisterClassW(c.class_name, instance);
}

INSTANTIATE_TEST_SUITE_P(keys, select_all_key_test, ::testing::ValuesIn(key_cases),
                         [](const ::testing::TestParamInfo<key_case>& p) { return std::string(p.param.name); });

// The location box is a real edit control: Ctrl+A typed into it leaves all of its text selected.
TEST(select_all_key_location_box, ctrl_a_selects_all_text)
{
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    xfc_vc_editbox location;
    location.attach_to_item(dialog.get(), IDC_LOCATION);
    const std::wstring text = L"C:\\Program Files\\Valmox 2";
    location.set_text(text);
    location.send(EM_SETSEL, 3, 3);
    focus_field(dialog.get(), location.get());
    ASSERT_EQ(GetFocus(), location.get());
    type_chord({VK_CONTROL, 'A'});
    DWORD start = 99, end = 0;
    location.send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, text.size());
    EXPECT_EQ(location.get_text(), text);  // the A key did not replace the selection
}

}  // namespace
