/*
 * Finds the child that a parent's notification is about and sends it the same message.
 * reflection_target reads the child from the message's own data, in a different way for each
 * message type. reflect_to_child sends only to a real child of the parent, then decides from the
 * message type whether the child's answer stands as the result.
 */
#include "toolkit/sfc_reflect.h"

bool is_reflected_notify_code(int code)
{
    // Generic, list view, header, tree view, tab ranges; -200..-299 and -500..-519 are left to
    // the parent.
    static const int ranges[][2] = {{-99, -1}, {-199, -100}, {-399, -300}, {-499, -400}, {-549, -520}};
    for (const auto& range : ranges) {
        // Bounds are inclusive and each pair is low, high: -150 lies in -199..-100 and is
        // reflected, while -250 lies in no range and is not.
        if (code >= range[0] && code <= range[1]) return true;
    }
    return false;
}

static HWND reflection_target(HWND self, const sfc_message& message)
{
    switch (message.msg) {
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(message.lparam);
        if (header == nullptr || !is_reflected_notify_code(static_cast<int>(header->code))) return nullptr;
        return header->hwndFrom;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.lparam);
        return item != nullptr ? item->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
        const MEASUREITEMSTRUCT* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(message.lparam);
        // WM_MEASUREITEM names its control only by identifier, so the child is looked up by it; an
        // identifier of 0 gives no target.
        if (item == nullptr || item->CtlID == 0) return nullptr;
        return GetDlgItem(self, static_cast<int>(item->CtlID));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // For these messages lParam is the control's handle.
        return reinterpret_cast<HWND>(message.lparam);
    default:
        return nullptr;
    }
}

bool reflect_to_child(HWND self, sfc_message& message)
{
    HWND target = reflection_target(self, message);
    // A handle that is not a child of self, or self itself, is never sent the message.
    if (target == nullptr || target == self || !IsChild(self, target)) return false;
    LRESULT answer = SendMessageW(target, message.msg, message.wparam, message.lparam);
    message.result = answer;
    switch (message.msg) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // Owner-draw messages count as handled only when the child answers nonzero, so a child
        // that ignores them leaves them to the parent.
        return answer != 0;
    case WM_CTLCOLOREDIT:
        // The control has seen it; the parent still colours the edit box its default way.
        message.result = 0;
        return false;
    default:
        return true;
    }
}
