// Reflection of notifications from a dialog or a subclassed window to the child they are about,
// and the identifiers a subclassed window gives to children created without one.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "toolkit/sfc_dialog.h"
#include "toolkit/sfc_window.h"
#include "window_test_dialogs.h"
#include "window_test_support.h"

namespace {

// The children's answer to each reflectable message; a result equal to it shows the sender got the
// child's own answer rather than the host's.
constexpr LRESULT child_answer = 0x5150;

// A control that answers every reflectable message itself and counts what reached it.
class answering_control : public sfc_window {
public:
    // The dialog's child passes "Button"; the host's inner child keeps the default null.
    explicit answering_control(const wchar_t* cls = nullptr) : class_(cls) {}
    const wchar_t* class_name() const override { return class_; }
    std::map<UINT, int> seen;

protected:
    // Each of the six kinds is counted and claimed with child_answer; anything else goes on to the
    // base window.
    bool on_message(sfc_message& message) override
    {
        switch (message.msg) {
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            ++seen[message.msg];
            message.result = child_answer;
            return true;
        default:
            return sfc_window::on_message(message);
        }
    }

private:
    const wchar_t* class_;
};

class host_dialog : public sfc_dialog {};

// The host: a static control of the dialog, subclassed, with children of its own.
class host_window : public sfc_window {
public:
    const wchar_t* class_name() const override { return L"Static"; }
};

// Which host receives the message: the dialog, or the subclassed static inside it.
enum class receiver { dialog, window };

struct reflect_case {
    const char* name;
    receiver to;
    UINT msg;
    int notify_code;     // WM_NOTIFY only
    bool by_id;          // WM_MEASUREITEM: CtlID is the child's id, else 0
    bool reflected;      // the child sees the message
    bool child_answers;  // the sender gets the child's answer
};

// Reflection of WM_NOTIFY depends on the code: here -1 to -99, -100 to -199, -300 and -499, and
// -520 to -549 reach the child, while -200, -299, -510, -550 and the positive 5 do not.
// WM_CTLCOLOREDIT differs by receiver, and WM_CTLCOLORBTN reaches neither child.
const reflect_case reflect_cases[] = {
    {"dialog_notify_generic_first", receiver::dialog, WM_NOTIFY, -1, false, true, true},
    {"dialog_notify_generic_last", receiver::dialog, WM_NOTIFY, -99, false, true, true},
    {"dialog_notify_listview", receiver::dialog, WM_NOTIFY, -100, false, true, true},
    {"dialog_notify_listview_last", receiver::dialog, WM_NOTIFY, -199, false, true, true},
    {"dialog_notify_between_listview_and_header", receiver::dialog, WM_NOTIFY, -200, false, false, false},
    {"dialog_notify_below_header", receiver::dialog, WM_NOTIFY, -299, false, false, false},
    {"dialog_notify_header", receiver::dialog, WM_NOTIFY, -300, false, true, true},
    {"dialog_notify_treeview", receiver::dialog, WM_NOTIFY, -499, false, true, true},
    {"dialog_notify_510", receiver::dialog, WM_NOTIFY, -510, false, false, false},
    {"dialog_notify_tab_first", receiver::dialog, WM_NOTIFY, -520, false, true, true},
    {"dialog_notify_tab_last", receiver::dialog, WM_NOTIFY, -549, false, true, true},
    {"dialog_notify_550", receiver::dialog, WM_NOTIFY, -550, false, false, false},
    {"dialog_notify_positive", receiver::dialog, WM_NOTIFY, 5, false, false, false},
    {"dialog_drawitem", receiver::dialog, WM_DRAWITEM, 0, false, true, true},
    {"dialog_measureitem", receiver::dialog, WM_MEASUREITEM, 0, true, true, true},
    {"dialog_measureitem_id_0", receiver::dialog, WM_MEASUREITEM, 0, false, false, false},
    {"dialog_ctlcolorstatic", receiver::dialog, WM_CTLCOLORSTATIC, 0, false, true, true},
    {"dialog_ctlcoloredit_not_reflected", receiver::dialog, WM_CTLCOLOREDIT, 0, false, false, false},
    {"dialog_ctlcolorbtn_has_no_target", receiver::dialog, WM_CTLCOLORBTN, 0, false, false, false},
    {"window_notify_generic", receiver::window, WM_NOTIFY, -12, false, true, true},
    {"window_notify_200", receiver::window, WM_NOTIFY, -200, false, false, false},
    {"window_notify_510", receiver::window, WM_NOTIFY, -510, false, false, false},
    {"window_drawitem", receiver::window, WM_DRAWITEM, 0, false, true, true},
    {"window_measureitem", receiver::window, WM_MEASUREITEM, 0, true, true, true},
    {"window_measureitem_id_0", receiver::window, WM_MEASUREITEM, 0, false, false, false},
    {"window_ctlcolorstatic", receiver::window, WM_CTLCOLORSTATIC, 0, false, true, true},
    // The edit box sees it, and the parent then colours it by default.
    {"window_ctlcoloredit_seen_not_answered", receiver::window, WM_CTLCOLOREDIT, 0, false, true, false},
    {"window_ctlcolorbtn_has_no_target", receiver::window, WM_CTLCOLORBTN, 0, false, false, false},
};

// The inner child's id under the host, so GetDlgCtrlID finds it for the messages below.
constexpr int child_id = 7;

// A dialog with an owner-drawn control bound as dialog_child, its static subclassed as host, and a
// button created inside the host after the subclass and bound as window_child.
struct reflect_fixture {
    host_dialog dialog;
    host_window host;
    answering_control dialog_child{L"Button"};
    answering_control window_child;

    bool open()
    {
        if (!dialog.create_modeless(DLG_HOST, nullptr)) return false;
        dialog_child.attach_to_item(dialog.get(), IDC_OWNER_DRAWN);
        host.attach_to_item(dialog.get(), IDC_HOST);
        // The inner button's parent is the host, so notifications about it are for the host to
        // reflect, not the dialog.
        HWND child = CreateWindowExW(0, L"Button", L"inner", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 5, 5, 50, 20,
                                     host.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(child_id)),
                                     GetModuleHandleW(nullptr), nullptr);
        if (child == nullptr) return false;
        window_child.attach(child);
        return true;
    }
};

// Sends each message as a control would: WM_NOTIFY and WM_DRAWITEM name the child's handle and id,
// WM_MEASUREITEM only an id, and the colour messages pass the child's DC and handle. Returns the
// sender's result.
LRESULT send_notification(HWND to, HWND child, const reflect_case& c)
{
    int id = GetDlgCtrlID(child);
    switch (c.msg) {
    case WM_NOTIFY: {
        NMHDR header{child, static_cast<UINT_PTR>(id), static_cast<UINT>(c.notify_code)};
        return SendMessageW(to, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
    }
    case WM_DRAWITEM: {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(id);
        item.hwndItem = child;
        return SendMessageW(to, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = c.by_id ? static_cast<UINT>(id) : 0;
        // MEASUREITEMSTRUCT has no window handle, so the child can be found only by CtlID; with 0
        // the table expects no reflection.
        return SendMessageW(to, WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    default: {
        HDC dc = GetDC(child);
        // SendMessage returns only after the receiver has handled the message, so the DC is
        // released after its use.
        LRESULT answer = SendMessageW(to, c.msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child));
        ReleaseDC(child, dc);
        return answer;
    }
    }
}

class reflection : public testing::TestWithParam<reflect_case> {};

TEST_P(reflection, reaches_the_child_exactly_for_the_reflected_kinds)
{
    const reflect_case& c = GetParam();
    reflect_fixture f;
    ASSERT_TRUE(f.open());
    bool to_dialog = c.to == receiver::dialog;
    HWND to = to_dialog ? f.dialog.get() : f.host.get();
    HWND child = to_dialog ? f.dialog_child.get() : f.window_child.get();
    answering_control& target = to_dialog ? f.dialog_child : f.window_child;

    LRESULT answer = 0;
    // The message comes from another thread, as a control's notification can; the answer is set in
    // the lambda and checked after the helper returns.
    drive_from_other_thread([&] { answer = send_notification(to, child, c); });

    // Exactly one arrival for reflected cases and none otherwise, so a message reflected twice
    // fails too.
    EXPECT_EQ(target.seen[c.msg], c.reflected ? 1 : 0);
    // Seeing and answering are checked apart: only the edit colour message to the window is seen
    // by the child without its answer reaching the sender.
    EXPECT_EQ(answer == child_answer, c.child_answers) << answer;
}

TEST_P(reflection, is_not_made_when_switched_off)
{
    const reflect_case& c = GetParam();
    reflect_fixture f;
    ASSERT_TRUE(f.open());
    // Both hosts are switched off, so whichever receiver the case picks, the child must see
    // nothing, even for the kinds reflected above.
    f.dialog.set_reflection_off(true);
    f.host.set_reflection_off(true);
    bool to_dialog = c.to == receiver::dialog;
    HWND to = to_dialog ? f.dialog.get() : f.host.get();
    HWND child = to_dialog ? f.dialog_child.get() : f.window_child.get();
    drive_from_other_thread([&] { (void)send_notification(to, child, c); });
    EXPECT_EQ((to_dialog ? f.dialog_child : f.window_child).seen[c.msg], 0);
}

INSTANTIATE_TEST_SUITE_P(kinds, reflection, testing::ValuesIn(reflect_cases),
                         [](const testing::TestParamInfo<reflect_case>& p) { return std::string(p.param.name); });

TEST(reflection, notification_naming_a_window_outside_the_receiver_is_not_followed)
{
    reflect_fixture f;
    ASSERT_TRUE(f.open());
    // WM_NOTIFY carries a pointer into the sender's memory: a hwndFrom that is no child of the
    // receiver (here a window of its own) is not sent the notification.
    answering_control outsider;
    HWND other = CreateWindowExW(0, L"Button", L"outside", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    outsider.attach(other);
    // Code -5 is in a range the table reflects, so only the check on hwndFrom keeps it from the
    // outsider.
    NMHDR header{other, 0, static_cast<UINT>(-5)};
    LRESULT answer = 0;
    HWND host = f.host.get();
    drive_from_other_thread([&] { answer = SendMessageW(host, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)); });
    EXPECT_EQ(outsider.seen[WM_NOTIFY], 0);
    EXPECT_NE(answer, child_answer);
    DestroyWindow(other);
}

// A child's creation id and whether the host is expected to replace it with the child's own
// handle.
struct child_id_case {
    const char* name;
    int created_with;
    bool gets_own_handle;
};

const child_id_case child_id_cases[] = {
    {"without_id", 0, true},
    {"with_id", 42, false},
};

class child_identifier : public testing::TestWithParam<child_id_case> {};

TEST_P(child_identifier, a_child_without_one_gets_its_handle)
{
    const child_id_case& c = GetParam();
    reflect_fixture f;
    ASSERT_TRUE(f.open());
    // Created after the host was subclassed, with the case's id: 0 is expected to become the
    // child's handle, 42 to stay as given.
    HWND child = CreateWindowExW(0, L"Static", L"new", WS_CHILD, 0, 30, 40, 10, f.host.get(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.created_with)),
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    LONG_PTR id = GetWindowLongPtrW(child, GWLP_ID);
    if (c.gets_own_handle) {
        EXPECT_EQ(id, reinterpret_cast<LONG_PTR>(child));
        // The handle-valued id is truncated to int for GetDlgItem, and the lookup must still find
        // the child.
        EXPECT_EQ(GetDlgItem(f.host.get(), static_cast<int>(id)), child);
    } else {
        EXPECT_EQ(id, c.created_with);
    }
}

INSTANTIATE_TEST_SUITE_P(ids, child_identifier, testing::ValuesIn(child_id_cases),
                         [](const testing::TestParamInfo<child_id_case>& p) { return std::string(p.param.name); });

TEST(subclassed_window, marked_destroyed_with_its_window_and_left_alive_by_its_object)
{
    reflect_fixture f;
    ASSERT_TRUE(f.open());
    // attach_to_item in the fixture subclassed the host.
    EXPECT_TRUE(f.host.subclassed());
    HWND child = f.window_child.get();
    {
        // This wrapper binds the dialog's label and is destroyed at the closing brace while the
        // label stays.
        answering_control view;
        view.attach_to_item(f.dialog.get(), IDC_LABEL);
    }
    // The object went first: its control lives on and still answers messages.
    HWND label = GetDlgItem(f.dialog.get(), IDC_LABEL);
    ASSERT_TRUE(IsWindow(label));
    wchar_t text[16] = {};
    // The label still returns its 5-character text, so its messages still reach a working
    // procedure after its object is gone.
    EXPECT_EQ(GetWindowTextW(label, text, 16), 5);
    // While its window lives, the inner child's object is not marked destroyed.
    EXPECT_EQ(f.window_child.destroyed(), false);
    // Destroying the dialog takes its child host and the host's button with it; both wrappers,
    // still in scope, must then report destroyed.
    f.dialog.destroy();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(f.window_child.destroyed());
    EXPECT_TRUE(f.host.destroyed());
}

}  // namespace
