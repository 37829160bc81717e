#pragma once
#include <windows.h>

#include <cstddef>
#include <vector>

#include "toolkit/gdi_handles.h"
#include "toolkit/sfc_dialog.h"
#include "ui/setup_frame.h"
#include "ui/setup_page.h"

// The wizard: a fixed frame with Next and Exit under a row of pages shown one at a time. In the
// hidden mode it never becomes visible.
class main_window : public sfc_dialog, public setup_frame {
public:
    explicit main_window(install_settings& settings);

    // The pages in their order; they belong to the caller and outlive the wizard.
    void add_page(setup_page& page) { pages_.push_back(&page); }
    // 1 when the last page let the wizard finish, 2 when the user left, -1 when the wizard could not
    // be shown (no display, no template).
    int run();

    HWND frame_window() const override { return get(); }
    void allow_close(bool allowed) override;
    void close() override;

protected:
    void on_init() override;
    void on_cancel() override;
    void on_command(int id) override;
    bool on_message(sfc_message& message) override;

private:
    void create_pages();
    void fit_to_pages();
    void show_page(size_t index);
    void restore_saved_place();
    bool hidden() const;

    sfc_icon big_icon_;
    sfc_icon small_icon_;
    RECT page_rect_{};
    std::vector<setup_page*> pages_;
    size_t current_ = static_cast<size_t>(-1);
    bool close_allowed_ = true;
};
