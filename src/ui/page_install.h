#pragma once
#include "install/install_procedure.h"
#include "install/install_status.h"
#include "platform/handles.h"
#include "toolkit/sfc_controls.h"
#include "ui/setup_page.h"

// The progress page: runs the installation on a worker, shows its lines as they come, lets the
// user cancel it, and at the end offers to start the application or to leave.
class page_install : public setup_page {
public:
    page_install(install_settings& settings, setup_context2& ctx);

    [[nodiscard]] bool create(setup_frame& frame) override;
    void on_enter() override;
    bool on_next() override;
    // Starts the installation before the page exists: a hidden run shows nothing, so the windows
    // can be made while the procedure already works.
    void start_early();
    // Whether the installation was started.
    bool started() const { return worker_started_; }
    // Waits for a started installation to end; its success.
    bool wait_for_worker();

protected:
    void on_init() override;
    void on_timer(UINT_PTR id) override;
    bool on_message(sfc_message& message) override;

private:
    void flush();
    void check_worker(DWORD wait_ms);
    void show_end_state();

    sfc_hrichedit view_;
    install_settings& settings_;
    setup_context2& context_;
    status_channel status_;
    install_job job_;
    unique_handle worker_;
    bool worker_started_ = false;
    bool ended_ = false;  // the worker's end has been dealt with
};
