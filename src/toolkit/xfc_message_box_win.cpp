/*
 * Runs the program's own message box as a dialog built from a template. on_init binds the
 * template's controls, picks a button set from the flags, places the icon, sets the text and grows
 * the box to fit it, then arms the optional hot keys and timeout. Answers leave through end() from
 * a button, Esc, the close box or the timer. A ticked remember box writes its option back into the
 * request's flags, which the caller reads after run returns. While the grey band shows, on_message
 * paints the upper area white and the band's controls in the button face colour.
 */
#include "toolkit/xfc_message_box.h"

#include <cstring>

#include "log/fatal.h"
#include "platform/windows_class.h"
#include "toolkit/message_box_template.h"
#include "toolkit/message_flags.h"

namespace {

// The button labels; the remember box's labels start with blanks that keep the text off the box.
const wchar_t label_yes[] = L"&Yes";
const wchar_t label_no[] = L"&No";
const wchar_t label_ok[] = L"OK";
const wchar_t label_cancel[] = L"Cancel";
const wchar_t label_dont_ask[] = L"  &Don't ask again";
const wchar_t label_dont_prompt[] = L"  &Don't prompt again";

// none is 0, so a position minus one indexes the three buttons: left 0, middle 1, right 2.
enum button_position { none, left, middle, right };

// One button set: the label and answer of each visible button (null: hidden), the answer buttons
// in default order, the answer to Esc and the close box, the remember box's label (null: none).
struct button_set {
    const wchar_t* labels[3];  // left, middle, right
    int answers[3];
    button_position order[3];
    int esc_answer;
    const wchar_t* remember_label;
};

// Indexed by the flags' button-set number minus one, from 1 to 4. An answer of -1 belongs to a
// hidden button and is never given. An Esc answer of 0, in the Yes/No set, makes Esc and the close
// box do nothing.
const button_set button_sets[4] = {
    {{nullptr, nullptr, label_ok}, {-1, -1, answer_ok}, {none, none, none}, answer_ok, label_dont_prompt},
    {{nullptr, label_ok, label_cancel}, {-1, answer_ok, answer_cancel}, {middle, right, none}, answer_cancel,
     label_dont_ask},
    {{nullptr, label_yes, label_no}, {-1, answer_yes, answer_no}, {middle, right, none}, 0, label_dont_ask},
    {{label_yes, label_no, label_cancel}, {answer_yes, answer_no, answer_cancel}, {left, middle, right},
     answer_cancel, nullptr},
};

// Ids passed to RegisterHotKey and matched against WM_HOTKEY's wparam in on_message.
constexpr int hot_key_ctrl_c = 0x1234;
constexpr int hot_key_ctrl_insert = 0x1235;
// The only timer id the box sets; on_timer compares against it.
constexpr UINT_PTR timeout_timer = 1;

// Starts from the system's icon size, so a failed GetIconInfo or GetObjectW still yields a size.
// GetIconInfo hands back bitmaps the caller must delete, hence the DeleteObject calls below.
SIZE icon_size(HICON icon)
{
    SIZE size{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return size;
    BITMAP bitmap{};
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0) {
        size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
    } else if (info.hbmMask != nullptr && GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap) != 0) {
        // A 32x64 mask gives a 32x32 icon.
        size = SIZE{bitmap.bmWidth, bitmap.bmHeight / 2};  // the AND and XOR masks stacked
    }
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return size;
}

// Any other icon value gives null, and set_up_icon then falls back to the request's own icon.
const wchar_t* system_icon_name(unsigned flags)
{
    switch (flags & mb_icon_mask) {
    case mb_icon_information: return IDI_ASTERISK;
    case mb_icon_question: return IDI_QUESTION;
    case mb_icon_warning: return IDI_EXCLAMATION;
    case mb_icon_error: return IDI_HAND;
    default: return nullptr;
    }
}

// The separator under the white area: the button face darkened by a fifth.
COLORREF separator_colour()
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Four fifths of each channel with a fifth of black, truncated.
    auto darken = [](BYTE channel) { return static_cast<BYTE>(channel * 4 / 5); };
    return RGB(darken(GetRValue(face)), darken(GetGValue(face)), darken(GetBValue(face)));
}

RECT offset(RECT rect, int dx, int dy)
{
    OffsetRect(&rect, dx, dy);
    return rect;
}

}  // namespace

// The order matters. set_up_buttons clears the remember flags for a set without a remember label,
// so set_up_remember_box must run after it to hide the box. set_up_icon may widen the text to the
// left before lay_out measures it. lay_out comes last because it moves every control.
void xfc_message_box::on_init()
{
    set_text(request_->title);
    HWND box = get();
    icon_.bind_item(box, mbc_icon);
    text_.bind_item(box, mbc_text);
    left_.bind_item(box, mbc_left);
    middle_.bind_item(box, mbc_middle);
    right_.bind_item(box, mbc_right);
    remember_.bind_item(box, mbc_remember);
    band_.bind_item(box, mbc_band);

    separator_ = separator_colour();
    separator_valid_ = true;
    // Before Vista the system's own boxes have no band; the box looks like theirs there.
    if (windows_class() < windows_vista) band_.show(SW_HIDE);
    // The band lies under the buttons and the remember box, never over them.
    SetWindowPos(band_.get(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    set_up_buttons();
    set_up_icon();
    // Lowering the band's top by two pixels leaves room for the one-pixel separator that
    // erase_background draws two pixels above it.
    band_.move([&] {
        RECT rect = band_.window_rect(box);
        rect.top += 2;
        return rect;
    }());
    for (sfc_hbutton* button : {&left_, &middle_, &right_}) button->move(offset(button->window_rect(box), 0, 1));

    text_.set_text(request_->text);
    if (request_->flags & mb_centre_text) text_.add_style(SS_CENTER);
    set_up_remember_box();
    lay_out();

    if (request_->flags & mb_to_front) {
        bring_to_front();
        // Focus given to the box itself goes on to its first button: the default takes it back, so
        // that Enter still gives the answer the caller chose (No, for a question that removes).
        const LRESULT default_id = send(DM_GETDEFID);
        // DM_GETDEFID carries DC_HASDEFID in its high word only when a default is set; the low
        // word is then the default control's id.
        if (HIWORD(default_id) == DC_HASDEFID) SetFocus(GetDlgItem(box, LOWORD(default_id)));
    }
    if (request_->flags & mb_taskbar_button) add_ex_style(WS_EX_APPWINDOW);
    if (request_->flags & mb_copy_keys) {
        // The second RegisterHotKey sits left of the || so it runs even when the first failed.
        // hot_keys_ is true if either succeeded, and on_destroy then gives back both ids.
        hot_keys_ = RegisterHotKey(box, hot_key_ctrl_c, MOD_CONTROL, 'C') != FALSE;
        hot_keys_ = (RegisterHotKey(box, hot_key_ctrl_insert, MOD_CONTROL, VK_INSERT) != FALSE) || hot_keys_;
    }
    // Yes/No without a default has no answer to give for the person: it waits for one.
    if (request_->timeout_ms != 0 && timeout_answer_ != 0) SetTimer(box, timeout_timer, request_->timeout_ms, nullptr);
}

void xfc_message_box::on_timer(UINT_PTR id)
{
    // Only the timeout timer ends the box; any other timer id is ignored.
    if (id == timeout_timer) end(timeout_answer_);
}

void xfc_message_box::on_destroy()
{
    // Hot keys belong to the desktop until they are given back.
    if (!hot_keys_) return;
    UnregisterHotKey(get(), hot_key_ctrl_c);
    UnregisterHotKey(get(), hot_key_ctrl_insert);
}

void xfc_message_box::set_up_buttons()
{
    // Example: button-set number 2 picks button_sets[1], OK and Cancel in the middle and right
    // positions.
    unsigned set_number = request_->flags & mb_buttons_mask;
    VX_ASSERT(set_number >= 1 && set_number <= 4, "message box: no such button set");
    const button_set& set = button_sets[set_number - 1];
    sfc_hbutton* buttons[3] = {&left_, &middle_, &right_};
    for (int i = 0; i < 3; ++i) {
        if (set.labels[i] == nullptr) {
            buttons[i]->show(SW_HIDE);
        } else {
            buttons[i]->set_text(set.labels[i]);
        }
    }
    left_answer_ = set.answers[0];
    middle_answer_ = set.answers[1];
    right_answer_ = set.answers[2];
    // answer_buttons_ lists the visible answer buttons in default order, so the default slot from
    // the flags indexes it. For OK/Cancel, order {middle, right, none} gives middle_, right_ and
    // null.
    for (int slot = 0; slot < 3; ++slot)
        answer_buttons_[slot] = set.order[slot] == none ? nullptr : buttons[set.order[slot] - 1];
    esc_answer_ = set.esc_answer;
    // The timeout gives the Esc answer unless a valid default slot below overrides it.
    timeout_answer_ = set.esc_answer;
    // With no Esc answer, the system menu's Close item is greyed, and on_message also swallows
    // SC_CLOSE.
    if (set.esc_answer == 0) EnableMenuItem(GetSystemMenu(get(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (set.remember_label == nullptr) request_->flags &= ~static_cast<unsigned>(mb_remember_mask);

    sfc_hbutton* default_button = nullptr;
    if (set_number == mb_ok) {
        // OK is the one way out of this set: Enter answers it as the system's box does.
        request_->flags = (request_->flags & ~static_cast<unsigned>(mb_default_mask)) | mb_default_first;
        default_button = &right_;
    } else {
        // The default slot sits at bit 8 of the flags. Example: slot 2 in Yes/No/Cancel gives
        // order[1] = middle, so the No button becomes default and answers[1], answer_no, becomes
        // the timeout answer. Slot 0, or slot 3 in a two-button set, sets no default, and the
        // timeout keeps the Esc answer.
        unsigned slot = (request_->flags & mb_default_mask) >> 8;
        if (slot >= 1 && slot <= 3 && set.order[slot - 1] != none) {
            default_button = answer_buttons_[slot - 1];
            timeout_answer_ = set.answers[set.order[slot - 1] - 1];
        }
    }
    if (default_button != nullptr) {
        default_button->add_style(BS_DEFPUSHBUTTON);
        // BS_DEFPUSHBUTTON gives the button its look; DM_SETDEFID tells the dialog which id Enter
        // sends.
        send(DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(default_button->get())));
        default_button->focus();
    }
}

void xfc_message_box::set_up_icon()
{
    HICON icon = request_->icon;
    const wchar_t* system_icon = system_icon_name(request_->flags);
    // A system icon named by the flags wins over the request's icon. With neither, the icon hides
    // and the text stretches left into its place.
    if (system_icon != nullptr) icon = LoadIconW(nullptr, system_icon);
    HWND box = get();
    if (icon == nullptr) {
        icon_.show(SW_HIDE);
        RECT text = text_.window_rect(box);
        text.left = icon_.window_rect(box).left;
        text_.move(text);
        return;
    }
    RECT place = icon_.window_rect(box);
    icon_.send(STM_SETICON, reinterpret_cast<WPARAM>(icon));
    SIZE size = icon_size(icon);
    // The icon keeps its own size, centred on the template's placeholder. A placeholder from 10 to
    // 42 has centre 26: a 32-pixel icon spans 10 to 42, a 48-pixel one 2 to 50.
    int centre_x = (place.left + place.right) / 2;
    int centre_y = (place.top + place.bottom) / 2;
    RECT rect{centre_x - size.cx / 2, centre_y - size.cy / 2, 0, 0};
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    icon_.move(rect);
}

void xfc_message_box::set_up_remember_box()
{
    // The option moves out of the flags into remember_option_. The flags carry it again only while
    // the box is ticked (on_remember_clicked).
    remember_option_ = request_->flags & mb_remember_mask;
    request_->flags &= ~static_cast<unsigned>(mb_remember_mask);
    unsigned set_number = request_->flags & mb_buttons_mask;
    // Only these two options show the box. The label is never null here, because set_up_buttons
    // has already cleared the option for the set without one.
    if (remember_option_ == mb_remember_first || remember_option_ == mb_remember_second) {
        remember_.set_text(button_sets[set_number - 1].remember_label);
    } else {
        remember_.show(SW_HIDE);
    }
}

void xfc_message_box::lay_out()
{
    HWND box = get();
    RECT current = text_.window_rect(box);
    int width = current.right - current.left;
    int height = current.bottom - current.top;

    const std::wstring& text = request_->text;
    RECT needed{0, 0, 0, 0};
    // DT_CALCRECT keeps the given width for wrapping and sets the bottom to the height needed. A
    // 200-pixel text control lets a one-line text run to 250 pixels before it wraps; text with
    // line breaks may take three quarters of the screen's width.
    if (text.find(L'\n') == std::wstring::npos) {
        // One line may take a quarter more width and then wraps.
        needed.right = width * 5 / 4;
        needed.bottom = 1;
    } else {
        needed.right = GetSystemMetrics(SM_CXFULLSCREEN) * 3 / 4;
        needed.bottom = 900;
    }
    HDC dc = GetDC(box);
    if (dc == nullptr) return;
    // The measure uses the control's own font so it matches what the static draws; the old font
    // goes back before the context is released.
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(text_.send(WM_GETFONT)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP);
    SelectObject(dc, old_font);
    ReleaseDC(box, dc);

    int needed_width = needed.right - needed.left;
    int needed_height = needed.bottom - needed.top;
    // The box only grows. Text needing 250x60 in a 200x40 control gives dx 50 and dy 20. Text
    // needing 150x20 gives 0 and 0 and is only centred vertically.
    int dx = needed_width > width ? needed_width - width : 0;
    int dy = needed_height > height ? needed_height - height : 0;
    // A text lower than its control sits in the middle, level with the icon.
    if (needed_height < height) text_.add_style(SS_CENTERIMAGE);
    if (dx != 0 || dy != 0) grow(dx, dy);
}

void xfc_message_box::grow(int dx, int dy)
{
    HWND box = get();
    RECT frame = window_rect();
    // The growth splits around the old frame to keep the box centred: dx 5 moves the left edge 2
    // and the right edge 3.
    frame.left -= dx / 2;
    frame.right += dx - dx / 2;
    frame.top -= dy / 2;
    frame.bottom += dy - dy / 2;
    move(frame);
    // Buttons move by dx and dy, keeping their place at the bottom right. The remember box moves
    // only down, staying at the left. The band moves down and widens by dx, and the text grows
    // from a fixed top-left corner.
    for (sfc_hbutton* button : {&left_, &middle_, &right_}) button->move(offset(button->window_rect(box), dx, dy));
    remember_.move(offset(remember_.window_rect(box), 0, dy));
    RECT band = offset(band_.window_rect(box), 0, dy);
    band.right += dx;
    band_.move(band);
    RECT text = text_.window_rect(box);
    text.right += dx;
    text.bottom += dy;
    text_.move(text);
}

bool xfc_message_box::band_shown() const { return band_.is_bound() && band_.is_visible(); }

void xfc_message_box::on_cancel()
{
    // In the Yes/No set the Esc answer is 0, so Cancel and Esc leave the box open.
    if (esc_answer_ != 0) end(esc_answer_);
}

void xfc_message_box::on_command(int id)
{
    // Only clicks count; other notifications from the buttons and the remember box are ignored.
    if (HIWORD(current_message().wparam) != BN_CLICKED) return;
    switch (id) {
    case mbc_left:
        if (left_answer_ != -1) end(left_answer_);
        break;
    case mbc_middle:
        if (middle_answer_ != -1) end(middle_answer_);
        break;
    case mbc_right:
        if (right_answer_ != -1) end(right_answer_);
        break;
    case mbc_remember:
        on_remember_clicked();
        break;
    default:
        break;
    }
}

void xfc_message_box::on_remember_clicked()
{
    bool checked = remember_.checked();
    for (int slot = 0; slot < 3; ++slot) {
        if (answer_buttons_[slot] == nullptr) continue;
        // Ticked, only one answer button stays enabled: the first in default order for
        // mb_remember_first, the second otherwise. For OK/Cancel with the first option, OK stays
        // and Cancel is disabled. Unticking enables all of them again.
        bool stays = !checked || (remember_option_ == mb_remember_first ? slot == 0 : slot == 1);
        answer_buttons_[slot]->enable(stays);
    }
    // The caller finds the option in the flags after run only if the box was ticked when the
    // dialog ended.
    request_->flags &= ~static_cast<unsigned>(mb_remember_mask);
    if (checked) request_->flags |= remember_option_;
}

void xfc_message_box::copy_text()
{
    const std::wstring& text = request_->text;
    if (!OpenClipboard(get())) return;
    EmptyClipboard();
    // The size includes the terminating null: 5 characters copy 12 bytes.
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block != nullptr) {
        void* data = GlobalLock(block);
        if (data != nullptr) {
            std::memcpy(data, text.c_str(), bytes);
            GlobalUnlock(block);
            // The clipboard owns the block once it is set.
            if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    // The text jumps to show that it was taken.
    HWND box = get();
    // Steps of 1, -2 and 1 add up to 0, so the text ends where it started. UpdateWindow shows each
    // step, and the two sleeps hold the box for about 100 ms.
    const int steps[3] = {1, -2, 1};
    for (int i = 0; i < 3; ++i) {
        text_.move(offset(text_.window_rect(box), 0, steps[i]));
        UpdateWindow(box);
        if (i < 2) Sleep(50);
    }
    // Erasing the box and all its children clears what the moving text left behind.
    redraw(RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// While the band shows, the upper area is white and everything on the band has its colour.
bool xfc_message_box::answer_colour(sfc_message& message) const
{
    HWND control = reinterpret_cast<HWND>(message.lparam);
    // For WM_CTLCOLORSTATIC, lparam is the control asking. The icon and text in the upper area get
    // white, as does the dialog itself. Everything else, such as the remember box, draws
    // transparently over the button face.
    if (message.msg == WM_CTLCOLORDLG || control == get() || control == icon_.get() || control == text_.get()) {
        message.result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        return true;
    }
    SetBkMode(reinterpret_cast<HDC>(message.wparam), TRANSPARENT);
    message.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

void xfc_message_box::erase_background(HDC dc) const
{
    RECT client = client_rect();
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!separator_valid_) return;
    RECT band = band_.window_rect(get());
    // The rectangle is one pixel high, two pixels above the band's top, and as wide as the band
    // from the left edge.
    RECT line{0, band.top - 2, band.right - band.left, band.top - 1};
    HBRUSH brush = CreateSolidBrush(separator_);
    if (brush == nullptr) return;
    FillRect(dc, &line, brush);
    DeleteObject(brush);
}

bool xfc_message_box::on_message(sfc_message& message)
{
    switch (message.msg) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // Without the band, as before Vista, colours and erasing go to the default handling and
        // the whole box stays grey.
        if (band_shown()) return answer_colour(message);
        break;
    case WM_ERASEBKGND:
        if (!band_shown()) break;
        erase_background(reinterpret_cast<HDC>(message.wparam));
        message.result = 1;
        return true;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of WM_SYSCOMMAND's wparam itself, so they are masked
        // off before comparing.
        if ((message.wparam & 0xFFF0) != SC_CLOSE) break;
        // Returning true even without an Esc answer keeps the default handling from closing the
        // box.
        if (esc_answer_ != 0) end(esc_answer_);
        return true;
    case WM_KEYDOWN:
        // Esc ends the box here only for sets whose Esc answer is OK or Cancel; the Yes/No set
        // lets it pass.
        if (message.wparam == VK_ESCAPE && (esc_answer_ == answer_ok || esc_answer_ == answer_cancel)) {
            end(esc_answer_);
            return true;
        }
        break;
    case WM_HOTKEY:
        // While registered, Ctrl+C and Ctrl+Insert reach the box from anywhere on the desktop, and
        // either one copies the text.
        if (message.wparam == hot_key_ctrl_c || message.wparam == hot_key_ctrl_insert) {
            copy_text();
            return true;
        }
        break;
    default:
        break;
    }
    return sfc_dialog::on_message(message);
}
