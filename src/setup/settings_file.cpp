#include "setup/settings_file.h"

#include <windows.h>

#include <cstdlib>

#include "log/format.h"
#include "platform/file_handle.h"
#include "platform/fs.h"
#include "platform/long_path.h"
#include "platform/path.h"

namespace {

// The names are random; a few draws are enough to step past names that are taken.
constexpr int name_attempts = 16;
// Settings texts are small; the reader takes up to 16 MiB, as it takes any whole file, and
// refuses anything larger.
constexpr uint64_t largest_settings_file = 16u << 20;

std::wstring draw_name()
{
    const unsigned r1 = static_cast<unsigned>(std::rand());
    std::srand(GetTickCount());
    const unsigned r2 = static_cast<unsigned>(std::rand());
    const std::string name = format("valmox2-setup-%08x%08x.ini", r1, r2);
    return std::wstring(name.begin(), name.end());
}

bool settings_folder(const std::wstring& fallback_folder, std::wstring& folder)
{
    if (!get_temp_folder(folder))
        folder = fallback_folder;
    return !folder.empty();
}

// Creates the file new: CREATE_NEW fails on any name that exists, so a planted file or link is
// never opened. Readers are let in; writers and deleters are not, while the handle is held.
bool create_new(const std::wstring& path, unique_hfile& handle, DWORD& error)
{
    handle.reset(lp_CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    error = handle ? ERROR_SUCCESS : GetLastError();
    return handle.valid();
}

bool write_all(HANDLE handle, const std::string& text)
{
    DWORD done = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
           done == text.size() && FlushFileBuffers(handle);
}

}  // namespace

held_settings_file::~held_settings_file()
{
    remove();
}

void held_settings_file::remove()
{
    if (!handle_)
        return;
    handle_.reset();
    (void)lp_DeleteFileW(path_);
}

bool write_settings_file(const ini_store& store, const std::wstring& fallback_folder, held_settings_file& file,
                         api_error_cb* cb)
{
    file.remove();
    std::string text;
    if (!store.write(text, cb))
        return false;
    std::wstring folder;
    if (!settings_folder(fallback_folder, folder)) {
        VX_REPORT(cb, "$SettingsFolder", check_failed);
        return false;
    }
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::wstring path = with_backslash(folder) + draw_name();
        DWORD error = 0;
        if (!create_new(path, file.handle_, error)) {
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            VX_REPORT(cb, "CreateFile", error, path);
            return false;
        }
        file.path_ = path;
        if (write_all(file.handle_.get(), text))
            return true;
        VX_REPORT(cb, "WriteFile", GetLastError(), path);
        file.remove();
        return false;
    }
    VX_REPORT(cb, "$SettingsFileName", check_failed, folder);
    return false;
}

bool read_settings_file(const std::wstring& path, std::string& text, api_error_cb* cb)
{
    text.clear();
    file_handle file;
    // The parent holds the file open for writing until this copy ends: the sharing must admit it.
    if (!file.open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, cb))
        return false;
    uint64_t size = 0;
    if (!file.size(size))
        return false;
    if (size > largest_settings_file) {
        VX_REPORT(cb, "$SettingsFileSize", check_failed, path);
        return false;
    }
    text.resize(static_cast<size_t>(size));
    if (size != 0 && !file.read_exact(&text[0], static_cast<DWORD>(size))) {
        VX_REPORT(cb, "ReadFile", GetLastError(), path);
        text.clear();
        return false;
    }
    return true;
}
