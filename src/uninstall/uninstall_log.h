#pragma once
// Where the uninstaller's lines go: the console (--console), a log file (--log), both, or nowhere.
// Each line carries the setup's time stamp and level, so both programs' logs read alike.
#include <string>

#include "log/api_error_logger.h"
#include "log/logger.h"
#include "log/ref_counted.h"

class uninstall_log {
public:
    // Opens the console and the log file as asked; a log that cannot be opened leaves the lines
    // to the console alone. The file is emptied unless append is set.
    void open(bool console, const std::wstring& path, bool append);
    logger& lines() { return *chain_.get(); }
    api_error_logger& errors() { return errors_; }

private:
    ref_ptr<logger> chain_ = ref_ptr<logger>::share(&null_logger);
    api_error_logger errors_;
};
