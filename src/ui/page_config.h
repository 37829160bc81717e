#pragma once
#include <string>

#include "setup/elevated_restart.h"
#include "toolkit/sfc_controls.h"
#include "toolkit/xfc_vc_editbox.h"
#include "ui/setup_page.h"

class setup_context2;

// The choice between an installation for everyone and one for the current user, and the folder.
// An installation for everyone without full rights is handed to an elevated copy of the setup.
class page_config : public setup_page {
public:
    [[nodiscard]] bool create(setup_frame& frame) override;
    void on_enter() override;
    bool on_next() override;

    // Whether the installation went to the elevated copy, and how that copy ended.
    const restart_outcome& handed_over() const { return handed_over_; }

protected:
    void on_init() override;
    void on_command(int id) override;

private:
    void apply_choice(bool for_everyone);
    void browse();
    bool hand_over();

    sfc_hbutton for_everyone_{BS_AUTORADIOBUTTON};
    sfc_hbutton for_myself_{BS_AUTORADIOBUTTON};
    xfc_vc_editbox location_;
    setup_context2* context_ = nullptr;
    install_settings* settings_ = nullptr;
    restart_outcome handed_over_;
};

// The path as typed, without the blanks and line breaks around it.
std::wstring trimmed_path(const std::wstring& text);
