#pragma once
// The settings file that carries an install or update job to the elevated copy: written new into
// the temporary folder, and held open by the parent, with writing and deleting denied to everyone
// else, until the copy has ended, so that nobody can change what the copy is told to do.
#include <string>

#include "ini/ini_store.h"
#include "log/api_error.h"
#include "platform/handles.h"

class held_settings_file {
public:
    held_settings_file() = default;
    held_settings_file(const held_settings_file&) = delete;
    held_settings_file& operator=(const held_settings_file&) = delete;
    ~held_settings_file();

    const std::wstring& path() const { return path_; }
    bool written() const { return handle_.valid(); }
    // Lets go of the file and deletes it.
    void remove();

private:
    friend bool write_settings_file(const ini_store&, const std::wstring&, held_settings_file&, api_error_cb*);
    unique_hfile handle_;
    std::wstring path_;
};

// Writes the store's text into a new file "valmox2-setup-XXXXXXXXXXXXXXXX.ini" in the temporary
// folder (or, when that cannot be had, in fallback_folder). A name that already exists, as a file
// or as a link someone planted, is never opened: another name is drawn. The file stays held until
// file is removed or destroyed.
[[nodiscard]] bool write_settings_file(const ini_store& store, const std::wstring& fallback_folder,
                                       held_settings_file& file, api_error_cb* cb = nullptr);

// Reads a settings file whole, sharing it with the parent that holds it open for writing.
[[nodiscard]] bool read_settings_file(const std::wstring& path, std::string& text, api_error_cb* cb = nullptr);
