#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ini/ini_parse_cb.h"
#include "log/api_error_logger.h"
#include "log/logger.h"
#include "log/ref_counted.h"
#include "package/file_index.h"
#include "platform/version_number.h"
#include "setup/undo_lists.h"

enum ui_mode_value : uint32_t { ui_interactive = 1, ui_express = 2, ui_hidden = 3 };

// Elevation type in the program's own numbering.
enum elevation_value : uint32_t { elevation_unknown = 0, elevation_default = 1, elevation_limited = 2, elevation_full = 3 };

// The one record every part of the setup reads: rights and environment, paths, interface mode,
// the package's file index, what the installation changed so far, and where log lines go.
class setup_context2 : public ini_parse_cb {
public:
    setup_context2();
    ~setup_context2() override;
    setup_context2(const setup_context2&) = delete;
    setup_context2& operator=(const setup_context2&) = delete;

    // Settings-file problems are only logged.
    void unrecognized_key(const ini_problem& problem) override;
    void invalid_value(const ini_problem& problem) override;

    // Fills rights, WOW64 state, paths and the package version. Fails only when the module path
    // or the package version cannot be read.
    [[nodiscard]] bool probe(const std::wstring& app_folder_name);
    // Switches logging to a time-stamped console; true when it did so now (at most once a run).
    bool open_console();
    // Log lines are held in memory from the start of a run until the command line says where
    // they go. open_log_file writes the held lines to the file (made absolute first, kept in
    // log_path) and sends every later line there too; drop_held_log_lines forgets them when the
    // run keeps no file. Both are for the main thread before any worker starts.
    void hold_log_lines();
    [[nodiscard]] bool open_log_file(const std::wstring& path, bool append, api_error_cb* cb = nullptr);
    [[nodiscard]] bool open_temporary_log_file(api_error_cb* cb = nullptr);
    void drop_held_log_lines();
    void log_environment();
    // Once per run; a second call is a programming error.
    [[nodiscard]] bool disable_fs_redirection();

    logger& log() const { return *logger_; }
    api_error_logger& errors() { return errors_; }
    // Replaces the logger (tests and console mode); takes its own reference.
    void set_logger(logger* l);

    bool is_admin = false;
    uint32_t elevation = elevation_unknown;
    bool needs_elevation = false;
    bool wow64 = false;
    uint32_t registry_view = 0;  // 0x100 (KEY_WOW64_64KEY) under WOW64
    std::wstring self;
    std::wstring path_admin;
    std::wstring path_user;
    uint32_t ui_mode = ui_interactive;
    bool ui_console = false;
    bool elevating = false;
    std::wstring package_path;
    file_index files;
    file_version package_version;
    std::wstring app_path;
    std::wstring install_dir;
    undo_lists undo;
    bool fs_redirect_off = false;
    void* fs_redirect_saved = nullptr;
    bool console = false;
    bool launched = false;
    std::wstring log_path;       // the file every line goes to; empty when there is none
    bool log_temporary = false;  // that file is the temporary one, removed when the run succeeds

private:
    void chain_log_sinks();
    bool attach_log_stream(FILE* stream, const std::wstring& path);

    ref_ptr<logger> console_sink_;
    ref_ptr<logger> file_sink_;
    ref_ptr<memory_logger> held_;
    ref_ptr<logger> logger_;
    api_error_logger errors_;
};
