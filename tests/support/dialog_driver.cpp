#include "support/dialog_driver.h"

#include <algorithm>

#include "support/person_input.h"
#include "support/process_runner.h"

namespace {

std::wstring window_text(HWND window)
{
    wchar_t buffer[4096];
    int n = GetWindowTextW(window, buffer, 4096);
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring class_of(HWND window)
{
    wchar_t buffer[256];
    int n = GetClassNameW(window, buffer, 256);
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

struct search {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK find_dialogs(HWND window, LPARAM param)
{
    auto* s = reinterpret_cast<search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s->pid && IsWindowVisible(window) && class_of(window) == L"#32770")
        s->found.push_back(window);
    return TRUE;
}

struct controls {
    std::vector<HWND> statics;
    std::vector<HWND> buttons;
};

BOOL CALLBACK collect_control(HWND window, LPARAM param)
{
    auto* c = reinterpret_cast<controls*>(param);
    std::wstring cls = class_of(window);
    std::transform(cls.begin(), cls.end(), cls.begin(), towlower);
    if (!IsWindowVisible(window))
        return TRUE;
    if (cls == L"static" && !window_text(window).empty())
        c->statics.push_back(window);
    else if (cls == L"button")
        c->buttons.push_back(window);
    return TRUE;
}

std::wstring without_ampersand(std::wstring text)
{
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

bool has_buttons(HWND dialog)
{
    controls c;
    EnumChildWindows(dialog, collect_control, reinterpret_cast<LPARAM>(&c));
    return !c.buttons.empty();
}

// The wizard (it has a Next button) is left alone unless it offers the button to press; windows
// without buttons only say that the program is busy.
bool wants_an_answer(HWND dialog, const std::wstring& press)
{
    controls c;
    EnumChildWindows(dialog, collect_control, reinterpret_cast<LPARAM>(&c));
    if (GetDlgItem(dialog, 1002) == nullptr)
        return true;
    for (HWND b : c.buttons)
        if (IsWindowEnabled(b) && without_ampersand(window_text(b)) == without_ampersand(press))
            return true;
    return false;
}

// The button captioned press, or the first one when none is; null without buttons.
HWND button_to_press(HWND dialog, const std::wstring& press)
{
    controls c;
    EnumChildWindows(dialog, collect_control, reinterpret_cast<LPARAM>(&c));
    for (HWND b : c.buttons)
        if (without_ampersand(window_text(b)) == without_ampersand(press))
            return b;
    return c.buttons.empty() ? nullptr : c.buttons.front();
}

// Presses the button as a person would, once the box takes input; Esc on a box without one.
void press_button(HWND dialog, HWND target)
{
    wait_until_ready(dialog);
    bring_forward(dialog);
    if (target)
        click(target);
    else
        press_keys({VK_ESCAPE});
}

seen_dialog read_dialog(HWND dialog, const std::wstring& press)
{
    seen_dialog seen;
    seen.title = window_text(dialog);
    // The controls of the program's message box: 1171 holds the text, 1172 is the grey band.
    seen.own_box = GetDlgItem(dialog, 1171) != nullptr && GetDlgItem(dialog, 1172) != nullptr;
    seen.band_shown = seen.own_box && IsWindowVisible(GetDlgItem(dialog, 1172));
    controls c;
    EnumChildWindows(dialog, collect_control, reinterpret_cast<LPARAM>(&c));
    for (HWND s : c.statics) {
        if (!seen.text.empty())
            seen.text += L"\n";
        seen.text += window_text(s);
    }
    const HWND target = button_to_press(dialog, press);
    if (target)
        seen.button = window_text(target);
    return seen;
}

// A box answered, and when: a click that went astray (a box that did not take it yet on a busy
// machine) is given again while the box stays.
struct answered_box {
    HWND dialog;
    DWORD clicked_at;
    int clicks;
};

}  // namespace

driven_run run_and_answer(const std::wstring& program, const std::wstring& arguments, const std::wstring& press,
                          DWORD limit_ms)
{
    driven_run run;
    PROCESS_INFORMATION process{};
    if (!start_program(program, arguments, 0, process))
        return run;
    run.started = true;
    const DWORD start = GetTickCount();
    std::vector<answered_box> answered;
    while (GetTickCount() - start < limit_ms) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
            run.finished = true;
            GetExitCodeProcess(process.hProcess, &run.exit_code);
            break;
        }
        search s{process.dwProcessId, {}};
        EnumWindows(find_dialogs, reinterpret_cast<LPARAM>(&s));
        for (HWND dialog : s.found) {
            auto seen_before = std::find_if(answered.begin(), answered.end(),
                                            [dialog](const answered_box& a) { return a.dialog == dialog; });
            if (seen_before != answered.end()) {
                // Still there long after the click: the click did not arrive; a person clicks again.
                if (GetTickCount() - seen_before->clicked_at > 10000 && seen_before->clicks < 5 &&
                    IsWindowVisible(dialog)) {
                    press_button(dialog, button_to_press(dialog, press));
                    seen_before->clicked_at = GetTickCount();
                    ++seen_before->clicks;
                }
                continue;
            }
            if (!has_buttons(dialog)) {
                const std::wstring title = window_text(dialog);
                if (std::find(run.busy_windows.begin(), run.busy_windows.end(), title) == run.busy_windows.end())
                    run.busy_windows.push_back(title);
                continue;
            }
            if (!wants_an_answer(dialog, press))
                continue;
            // A box that is still laying out its controls is read once it takes input.
            wait_until_ready(dialog);
            run.dialogs.push_back(read_dialog(dialog, press));
            press_button(dialog, button_to_press(dialog, press));
            answered.push_back(answered_box{dialog, GetTickCount(), 1});
        }
    }
    if (!run.finished) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}
