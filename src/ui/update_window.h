#pragma once
#include "platform/handles.h"
#include "toolkit/gdi_handles.h"
#include "toolkit/sfc_dialog.h"

class update_settings;

// The small window that says an update is under way while the update procedure runs on a worker,
// and then tells the user how it went. Nobody can close it; a hidden run never shows it.
class update_window : public sfc_dialog {
public:
    // The procedure that updates the installation: it sets the settings' failure mark to 0 or to
    // the string id of its failure.
    using update_job = void (*)(update_settings& settings);

    update_window(update_settings& settings, update_job job) : settings_(settings), job_(job) {}
    // The failure mark afterwards tells the outcome.
    int run();

protected:
    void on_init() override;
    void on_cancel() override {}
    void on_timer(UINT_PTR id) override;
    bool on_message(sfc_message& message) override;

private:
    static DWORD WINAPI worker(void* parameter);
    bool hidden() const;
    // Once the worker has ended: the pause, then the outcome, and the window ends.
    void finish();
    void report_outcome();

    sfc_icon big_icon_;
    sfc_icon small_icon_;
    update_settings& settings_;
    update_job job_;
    unique_handle worker_;
};
