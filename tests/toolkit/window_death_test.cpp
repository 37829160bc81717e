// Broken preconditions of the window core end the process: binding twice, binding to a control of
// another class or kind, and using an unbound wrapper.
#include <gtest/gtest.h>

#include <windows.h>

#include "toolkit/sfc_controls.h"
#include "toolkit/sfc_dialog.h"
#include "toolkit/sfc_window.h"
#include "window_test_dialogs.h"

namespace {

// A window wrapper of class "Static", so it can be attached to the dialog's label; the
// single-binding test below shows this passes on its own.
class static_control : public sfc_window {
public:
    const wchar_t* class_name() const override { return L"Static"; }
};

// One misuse, run on a live dialog, and the text the death expectation looks for in what the dying
// process writes.
struct death_case {
    const char* name;
    void (*misuse)(HWND dialog);
    const char* message;
};

const death_case death_cases[] = {
    {"view_bound_twice",
     [](HWND dialog) {
         sfc_hstatic label;
         label.bind_item(dialog, IDC_LABEL);
         // The second bind of the same wrapper is the misuse; the first alone is accepted below.
         label.bind_item(dialog, IDC_LABEL);
     },
     "bound twice"},
    {"window_attached_twice",
     [](HWND dialog) {
         static_control label;
         label.attach_to_item(dialog, IDC_LABEL);
         // Calling attach after attach_to_item on the same wrapper is also reported as bound
         // twice, though each call binds another way.
         label.attach(GetDlgItem(dialog, IDC_LABEL));
     },
     "bound twice"},
    {"edit_view_on_a_static",
     [](HWND dialog) {
         sfc_heditbox edit;
         edit.bind_item(dialog, IDC_LABEL);
     },
     "another class"},
    {"check_box_view_on_a_push_button",
     [](HWND dialog) {
         sfc_hcheckbox check;
         check.bind_item(dialog, IDC_ACT);
     },
     "another kind"},
    {"push_button_view_on_a_check_box",
     [](HWND dialog) {
         sfc_hbutton button;
         button.bind_item(dialog, IDC_CHECK);
     },
     "another kind"},
    {"unbound_view_used",
     [](HWND) {
         sfc_hstatic label;
         label.set_text(L"x");
     },
     "unbound"},
    {"dialog_created_twice",
     [](HWND) {
         sfc_dialog dialog;
         // The second create runs only after a first one succeeded, so a failed first creation
         // can't be what the test sees die.
         if (dialog.create_modeless(DLG_HOST, nullptr)) (void)dialog.create_modeless(DLG_HOST, nullptr);
     },
     "created twice"},
};

class window_core_death : public testing::TestWithParam<death_case> {};

TEST_P(window_core_death, aborts)
{
    const death_case& c = GetParam();
    // The dialog is created inside the death statement, so it lives in the process that dies; if
    // creation fails, no misuse runs, nothing dies and the case fails.
    EXPECT_DEATH(
        {
            sfc_dialog dialog;
            if (dialog.create_modeless(DLG_MODAL, nullptr)) c.misuse(dialog.get());
        },
        c.message);
}

// The same uses, made once each, pass: the aborts above come from the misuse alone.
TEST(window_core_death, single_binding_is_accepted)
{
    sfc_dialog dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_MODAL, nullptr));
    sfc_hstatic label;
    label.bind_item(dialog.get(), IDC_LABEL);
    static_control window;
    window.attach_to_item(dialog.get(), IDC_LABEL);
    sfc_hcheckbox check;
    check.bind_item(dialog.get(), IDC_CHECK);
    sfc_hbutton button;
    button.bind_item(dialog.get(), IDC_ACT);
    // A view and a window wrapper bound to the same control get the same handle, and neither
    // binding counts against the other.
    EXPECT_EQ(label.get(), window.get());
    EXPECT_NE(check.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(misuses, window_core_death, testing::ValuesIn(death_cases),
                         [](const testing::TestParamInfo<death_case>& p) { return std::string(p.param.name); });

}  // namespace
