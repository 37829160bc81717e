#include "run_process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "file_bytes.h"

extern char** environ;

namespace {

class spawn_actions {
public:
    spawn_actions() { posix_spawn_file_actions_init(&actions_); }
    spawn_actions(const spawn_actions&) = delete;
    spawn_actions& operator=(const spawn_actions&) = delete;
    ~spawn_actions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

void copy_log_to_stderr(const std::string& log_path)
{
    std::string log;
    if (read_file_bytes(log_path, log))
        std::fwrite(log.data(), 1, log.size(), stderr);
}

}  // namespace

bool run_process(const std::vector<std::string>& args, const std::string& log_path, api_error_cb* cb)
{
    VX_ASSERT(!args.empty(), "run_process without a program");
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    spawn_actions actions;
    int rc = posix_spawn_file_actions_addopen(actions.get(), 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    if (rc == 0)
        rc = posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (rc != 0) {
        VX_REPORT(cb, "posix_spawnp", static_cast<unsigned long>(rc), "%s", argv[0]);
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            VX_REPORT(cb, "waitpid", static_cast<unsigned long>(errno), "%s", argv[0]);
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        copy_log_to_stderr(log_path);
        VX_REPORT(cb, "$ChildExit", check_failed, "%s %s: status 0x%x", argv[0], args.size() > 1 ? argv[1] : "",
                  static_cast<unsigned>(status));
        return false;
    }
    return true;
}
