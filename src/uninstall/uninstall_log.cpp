/*
 * Builds the uninstaller's logging chain: a console sink and a file sink, joined by a tee when
 * both open, wrapped in a time-stamping logger, with the API error logger writing through the same
 * chain.
 */
#include "uninstall/uninstall_log.h"

#include <cstdio>

#include "platform/console.h"
#include "setup/run_log.h"

void uninstall_log::open(bool console, const std::wstring& path, bool append)
{
    ref_ptr<logger> console_sink, file_sink;
    if (console) {
        if (open_console())
            size_console();
        console_sink = ref_ptr<logger>::adopt(new std_fh_logger(stdout, false));
    }
    FILE* stream = nullptr;
    std::wstring absolute;
    if (!path.empty() && absolute_log_path(path, absolute) && open_log_stream(absolute, append, stream))
        file_sink = ref_ptr<logger>::adopt(new std_fh_logger(stream, false));
    // With neither sink, chain_ keeps its null logger, so lines go nowhere.
    ref_ptr<logger> sinks;
    if (console_sink && file_sink)
        sinks = ref_ptr<logger>::adopt(new tee_logger(console_sink.get(), file_sink.get()));
    else if (console_sink || file_sink)
        sinks = ref_ptr<logger>::share(console_sink ? console_sink.get() : file_sink.get());
    if (sinks)
        chain_ = ref_ptr<logger>::adopt(make_time_logger(sinks.get()));
    errors_.set_logger(chain_.get());
}
