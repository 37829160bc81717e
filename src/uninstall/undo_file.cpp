#include "uninstall/undo_file.h"

#include "package/archive_reader.h"
#include "setup/product.h"
#include "setup/undo_record.h"

bool read_undo_file(const std::wstring& install_dir, undo_lists& record, api_error_cb& cb)
{
    const std::wstring path = install_dir + product::undo_record_name;
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        cb.report("$ReadUndoRecord", check_failed, path);
        return false;
    }
    parse_undo_record(bytes, record);
    if (record.d.empty() && record.f.empty() && record.k.empty() && record.K.empty()) {
        cb.report("$ReadUndoRecord", check_failed_2, path);
        return false;
    }
    return true;
}
