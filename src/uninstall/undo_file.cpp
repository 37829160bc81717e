/*
 * Reads the undo record in the install folder into its four lists and builds the scope those lines
 * are later checked against. Reading refuses, with a message, a record that cannot be opened,
 * sized or read, one larger than max_record_bytes, and one whose parse leaves every list empty.
 * The scope holds the folder, whichever Start Menu Programs folders the shell can give, and the
 * product's own keys, so callers read first and then check the record against removal_scope of the
 * same folder.
 */
#include "uninstall/undo_file.h"

#include <windows.h>

#include <cinttypes>
#include <cstdint>

#include "platform/file_handle.h"
#include "platform/special_folder.h"
#include "setup/product.h"
#include "setup/undo_record.h"
#include "setup/uninstall_registration.h"
#include "uninstall/record_check.h"
#include "uninstall/uninstall_messages.h"
#include "uninstall/uninstall_resource.h"

bool read_undo_file(const std::wstring& install_dir, undo_lists& record, const uninstall_options& options,
                    uninstall_log& log)
{
    const std::wstring path = install_dir + product::undo_record_name;
    file_handle file;
    uint64_t size = 0;
    // A missing record and one whose size cannot be taken get the same message as one that cannot
    // be read.
    if (!file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, &log.errors()) || !file.size(size)) {
        tell(options, log, IDS_UN_NO_RECORD, path);
        return false;
    }
    // Checked before it is read: a record the setup wrote is a few kilobytes.
    if (size > max_record_bytes) {
        log.lines().write(0, "The record holds %" PRIu64 " bytes, more than the %u bytes an installation can write\n", size,
                          static_cast<unsigned>(max_record_bytes));
        tell(options, log, IDS_UN_RECORD_TOO_LARGE, path);
        return false;
    }
    // Sized before reading so read_exact fills it in place; an empty file skips the read and goes
    // to the parser as an empty string.
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size != 0 && !file.read_exact(&bytes[0], static_cast<DWORD>(size))) {
        tell(options, log, IDS_UN_NO_RECORD, path);
        return false;
    }
    parse_undo_record(bytes, record);
    if (record.d.empty() && record.f.empty() && record.k.empty() && record.K.empty()) {
        tell(options, log, IDS_UN_NO_RECORD, path);
        return false;
    }
    return true;
}

record_scope removal_scope(const std::wstring& install_dir)
{
    constexpr int csidl_programs = 2;
    constexpr int csidl_common_programs = 23;
    record_scope scope;
    scope.install_dir = install_dir;
    // CSIDL 2 and 23 are the shell's per-user and all-users Programs folders; one
    // get_special_folder cannot give is simply left out of the scope.
    for (int csidl : {csidl_programs, csidl_common_programs}) {
        std::wstring folder;
        if (get_special_folder(csidl, folder))
            scope.programs_folders.push_back(folder);
    }
    scope.own_keys = {product::uninstall_key, product::settings_key, file_class_key};
    scope.shortcut_name = product::shortcut_name;
    return scope;
}
