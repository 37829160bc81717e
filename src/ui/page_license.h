#pragma once
#include "toolkit/sfc_controls.h"
#include "ui/setup_page.h"

// The licence terms in a rich text view; Next stays disabled until they are accepted.
class page_license : public setup_page {
public:
    [[nodiscard]] bool create(setup_frame& frame) override;
    void on_enter() override;
    void on_leave() override;

protected:
    void on_command(int id) override;

private:
    sfc_hcheckbox accept_;
    sfc_hrichedit view_;
};
