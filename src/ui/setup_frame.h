#pragma once
#include <windows.h>

#include "toolkit/sfc_controls.h"

class install_settings;

// The wizard frame as its pages see it: the two buttons under the pages, the settings of the
// installation, and the few things a page may ask of the frame.
class setup_frame {
public:
    setup_frame() = default;
    setup_frame(const setup_frame&) = delete;
    setup_frame& operator=(const setup_frame&) = delete;
    virtual ~setup_frame() = default;

    virtual HWND frame_window() const = 0;
    // Whether Exit, Esc and the close box may end the wizard.
    virtual void allow_close(bool allowed) = 0;
    // Ends the wizard at once.
    virtual void close() = 0;

    sfc_hbutton exit_button;
    sfc_hbutton next_button;
    install_settings* settings = nullptr;
};
