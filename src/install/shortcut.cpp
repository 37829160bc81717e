/*
 * Writes a shell link through COM. create_shortcut deletes any file at the link path, creates a
 * shell link object, sets its target, description and arguments, and saves it through its
 * IPersistFile interface. Each interface is held by a com_ptr until the function returns.
 */
#include "install/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/fs.h"

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    ~com_ptr()
    {
        if (pointer_)
            pointer_->Release();
    }
    Interface* operator->() const { return pointer_; }
    // Hands out the pointer's address as the out-parameter of CoCreateInstance or QueryInterface.
    // It releases nothing already held, so it is used on empty holders only.
    void** put() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// The three identifiers the shortcut needs, held here: the system's identifier library would bring
// in its whole table for them.
constexpr GUID shell_link_class = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID shell_link_interface = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID persist_file_interface = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

unsigned long hresult_code(HRESULT result)
{
    // Failing HRESULTs have the top bit set, so describe() prints them in hex: a result of
    // 0x80000001 shows as "failed with 0x80000001".
    return static_cast<unsigned long>(result);
}

}  // namespace

bool create_shortcut(const std::wstring& link_path, const std::wstring& target, const std::wstring& description,
                     const std::wstring& arguments, api_error_cb* cb)
{
    if (is_file(link_path) && !delete_file(link_path, cb))
        return false;
    com_ptr<IShellLinkW> link;
    HRESULT result = CoCreateInstance(shell_link_class, nullptr, CLSCTX_INPROC_SERVER, shell_link_interface, link.put());
    if (FAILED(result)) {
        VX_REPORT(cb, "CoCreateInstance.IShellLink", hresult_code(result));
        return false;
    }
    (void)link->SetPath(target.c_str());
    (void)link->SetDescription(description.c_str());
    (void)link->SetArguments(arguments.c_str());
    // Declared after link, so it is released first.
    com_ptr<IPersistFile> file;
    result = link->QueryInterface(persist_file_interface, file.put());
    if (FAILED(result)) {
        VX_REPORT(cb, "IShellLink::QueryInterface.IPersistFile", hresult_code(result));
        return false;
    }
    // TRUE makes the saved path the object's current file.
    result = file->Save(link_path.c_str(), TRUE);
    if (FAILED(result)) {
        VX_REPORT(cb, "IPersistFile::Save", hresult_code(result), link_path);
        return false;
    }
    return true;
}
