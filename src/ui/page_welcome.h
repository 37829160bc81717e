#pragma once
#include "toolkit/xfc_image.h"
#include "ui/setup_page.h"

// The first page: the logo on white with the product's tagline under it.
class page_welcome : public setup_page {
public:
    [[nodiscard]] bool create(setup_frame& frame) override;

protected:
    void on_init() override;
    bool on_message(sfc_message& message) override;

private:
    xfc_image logo_;
};

// Which of the logo's stacked sizes suits a screen of `dpi` dots per inch, in the logo image.
RECT logo_part_for(int dpi);
