#pragma once
#include <windows.h>
// After windows.h: these headers use its types but do not include it.
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

#include "log/api_error.h"

// Every system entry point the program does not import: those Windows XP lacks, those of no
// import library, and those of the libraries that must never be imported because a copy planted
// beside a downloaded setup would be loaded in their place. A missing one is an ordinary failure
// instead of a loader error at start-up.

// --- The libraries already in every process (ntdll, kernel32, and advapi32, which the program
// imports): their entry points are taken from the loaded modules, so filling this table loads
// nothing and reads nothing from disk (the library folder below depends on IsWow64Process).
// Each pointer is null until resolved and stays null when the system lacks the entry point.
struct entry_points {
    // kernel32.dll
    BOOL(WINAPI* IsWow64Process)(HANDLE process, PBOOL wow64) = nullptr;
    BOOL(WINAPI* Wow64DisableWow64FsRedirection)(PVOID* old_value) = nullptr;
    BOOL(WINAPI* Wow64RevertWow64FsRedirection)(PVOID old_value) = nullptr;
    // Fails with ERROR_CALL_NOT_IMPLEMENTED on 32-bit Windows.
    UINT(WINAPI* GetSystemWow64DirectoryW)(LPWSTR buffer, UINT size) = nullptr;
    // Windows 8, and Windows 7 / Vista with update KB2533623.
    BOOL(WINAPI* SetDefaultDllDirectories)(DWORD flags) = nullptr;
    // Windows XP SP1.
    BOOL(WINAPI* SetDllDirectoryW)(LPCWSTR path) = nullptr;
    // ntdll.dll: NTSTATUS results, 0 for success.
    LONG(NTAPI* NtSetInformationKey)(HANDLE key, int info_class, PVOID info, ULONG length) = nullptr;
    LONG(NTAPI* NtSetInformationThread)(HANDLE thread, int info_class, PVOID info, ULONG length) = nullptr;
    // advapi32.dll, Windows Vista and later.
    BOOL(WINAPI* CreateProcessWithTokenW)(HANDLE token, DWORD logon_flags, LPCWSTR application_name,
                                          LPWSTR command_line, DWORD creation_flags, LPVOID environment,
                                          LPCWSTR current_directory, LPSTARTUPINFOW startup_info,
                                          LPPROCESS_INFORMATION process_info) = nullptr;
    // advapi32.dll, Windows XP x64 / Server 2003 SP1 and later: deletes a key in a chosen view.
    LONG(WINAPI* RegDeleteKeyExW)(HKEY key, LPCWSTR sub_key, REGSAM view, DWORD reserved) = nullptr;
};

// Fills the table on the first call and does nothing on later calls; a thread that arrives while
// another fills it waits. Call it before reading an entry point.
void resolve_entry_points();
const entry_points& system_entry_points();

// --- The libraries loaded on first use, by full path from the 32-bit system folder
// (system_library.h). Adding one: a value here, its file name in entry_points.cpp, and, when the
// program calls into it, a set of its entry points below.
enum class system_dll {
    version,
    crypt32,
    wintrust,
    riched20,  // registers the RichEdit20W window class
    msftedit,  // registers the RICHEDIT50W window class
    msimg32,   // AlphaBlend
    gdiplus,   // the flat API, for high-quality scaling
    count
};

// The library's file name, such as L"crypt32.dll".
const wchar_t* system_dll_name(system_dll library);

// The library, loaded on the first call from whichever thread; later calls answer the same module
// without asking the loader again. A library that did not load stays missing for the process:
// every call then reports "LoadLibrary" with the load's error and the library's file name.
[[nodiscard]] bool load_system_dll(system_dll library, HMODULE& module, api_error_cb* cb = nullptr);

// The entry points the program takes from one library. Each set names its library and lists its
// pointers once in visit(), which hands every pointer to the resolver with its export name.
#define VX_ENTRY_POINT(visitor, name) visitor(#name, name)

struct version_functions {
    static constexpr system_dll library = system_dll::version;
    decltype(&::GetFileVersionInfoSizeW) GetFileVersionInfoSizeW = nullptr;
    decltype(&::GetFileVersionInfoW) GetFileVersionInfoW = nullptr;
    decltype(&::VerQueryValueW) VerQueryValueW = nullptr;

    template <typename Visitor>
    void visit(Visitor& v)
    {
        VX_ENTRY_POINT(v, GetFileVersionInfoSizeW);
        VX_ENTRY_POINT(v, GetFileVersionInfoW);
        VX_ENTRY_POINT(v, VerQueryValueW);
    }
};

struct crypt32_functions {
    static constexpr system_dll library = system_dll::crypt32;
    decltype(&::CryptQueryObject) CryptQueryObject = nullptr;
    decltype(&::CryptMsgGetParam) CryptMsgGetParam = nullptr;
    decltype(&::CryptDecodeObject) CryptDecodeObject = nullptr;
    decltype(&::CertFindCertificateInStore) CertFindCertificateInStore = nullptr;
    decltype(&::CertGetNameStringW) CertGetNameStringW = nullptr;
    decltype(&::CertFreeCertificateContext) CertFreeCertificateContext = nullptr;
    decltype(&::CertCloseStore) CertCloseStore = nullptr;
    decltype(&::CryptMsgClose) CryptMsgClose = nullptr;

    template <typename Visitor>
    void visit(Visitor& v)
    {
        VX_ENTRY_POINT(v, CryptQueryObject);
        VX_ENTRY_POINT(v, CryptMsgGetParam);
        VX_ENTRY_POINT(v, CryptDecodeObject);
        VX_ENTRY_POINT(v, CertFindCertificateInStore);
        VX_ENTRY_POINT(v, CertGetNameStringW);
        VX_ENTRY_POINT(v, CertFreeCertificateContext);
        VX_ENTRY_POINT(v, CertCloseStore);
        VX_ENTRY_POINT(v, CryptMsgClose);
    }
};

struct wintrust_functions {
    static constexpr system_dll library = system_dll::wintrust;
    decltype(&::WinVerifyTrust) WinVerifyTrust = nullptr;

    template <typename Visitor>
    void visit(Visitor& v)
    {
        VX_ENTRY_POINT(v, WinVerifyTrust);
    }
};

struct msimg32_functions {
    static constexpr system_dll library = system_dll::msimg32;
    decltype(&::AlphaBlend) AlphaBlend = nullptr;

    template <typename Visitor>
    void visit(Visitor& v)
    {
        VX_ENTRY_POINT(v, AlphaBlend);
    }
};

// The GDI+ flat API, declared here with opaque object types: the SDK's GDI+ headers bring the
// C++ classes, which need the library at link time. Every call answers a status, 0 for success.
namespace gdiplus_flat {
struct graphics;
struct image;
struct image_attributes;
using status = int;
struct startup_input {
    UINT32 version = 1;
    void* debug_callback = nullptr;
    BOOL suppress_background_thread = FALSE;
    BOOL suppress_external_codecs = FALSE;
};
constexpr int smoothing_anti_alias = 4;
constexpr int interpolation_high_quality_bicubic = 7;
constexpr int unit_pixel = 2;
constexpr int wrap_tile_flip_xy = 3;
}  // namespace gdiplus_flat

struct gdiplus_functions {
    static constexpr system_dll library = system_dll::gdiplus;
    gdiplus_flat::status(WINAPI* GdiplusStartup)(ULONG_PTR* token, const gdiplus_flat::startup_input* input,
                                                 void* output) = nullptr;
    gdiplus_flat::status(WINAPI* GdipCreateFromHDC)(HDC dc, gdiplus_flat::graphics** graphics) = nullptr;
    gdiplus_flat::status(WINAPI* GdipDeleteGraphics)(gdiplus_flat::graphics* graphics) = nullptr;
    gdiplus_flat::status(WINAPI* GdipSetSmoothingMode)(gdiplus_flat::graphics* graphics, int mode) = nullptr;
    gdiplus_flat::status(WINAPI* GdipSetInterpolationMode)(gdiplus_flat::graphics* graphics, int mode) = nullptr;
    gdiplus_flat::status(WINAPI* GdipCreateBitmapFromHBITMAP)(HBITMAP bitmap, HPALETTE palette,
                                                              gdiplus_flat::image** image) = nullptr;
    gdiplus_flat::status(WINAPI* GdipDisposeImage)(gdiplus_flat::image* image) = nullptr;
    gdiplus_flat::status(WINAPI* GdipDrawImageRectRect)(gdiplus_flat::graphics* graphics, gdiplus_flat::image* image,
                                                        float x, float y, float width, float height, float source_x,
                                                        float source_y, float source_width, float source_height,
                                                        int unit, const gdiplus_flat::image_attributes* attributes,
                                                        void* abort_callback, void* callback_data) = nullptr;
    gdiplus_flat::status(WINAPI* GdipCreateImageAttributes)(gdiplus_flat::image_attributes** attributes) = nullptr;
    gdiplus_flat::status(WINAPI* GdipSetImageAttributesWrapMode)(gdiplus_flat::image_attributes* attributes, int wrap,
                                                                 UINT32 argb, BOOL clamp) = nullptr;
    gdiplus_flat::status(WINAPI* GdipDisposeImageAttributes)(gdiplus_flat::image_attributes* attributes) = nullptr;

    template <typename Visitor>
    void visit(Visitor& v)
    {
        VX_ENTRY_POINT(v, GdiplusStartup);
        VX_ENTRY_POINT(v, GdipCreateFromHDC);
        VX_ENTRY_POINT(v, GdipDeleteGraphics);
        VX_ENTRY_POINT(v, GdipSetSmoothingMode);
        VX_ENTRY_POINT(v, GdipSetInterpolationMode);
        VX_ENTRY_POINT(v, GdipCreateBitmapFromHBITMAP);
        VX_ENTRY_POINT(v, GdipDisposeImage);
        VX_ENTRY_POINT(v, GdipDrawImageRectRect);
        VX_ENTRY_POINT(v, GdipCreateImageAttributes);
        VX_ENTRY_POINT(v, GdipSetImageAttributesWrapMode);
        VX_ENTRY_POINT(v, GdipDisposeImageAttributes);
    }
};

#undef VX_ENTRY_POINT

namespace entry_point_detail {

// Takes each pointer of a set from the module's exports and remembers the first name missing.
class export_lookup {
public:
    explicit export_lookup(HMODULE module) : module_(module) {}

    template <typename Pointer>
    void operator()(const char* name, Pointer& pointer)
    {
        pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        if (!pointer && !missing_)
            missing_ = name;
    }
    const char* missing() const { return missing_; }

private:
    HMODULE module_;
    const char* missing_ = nullptr;
};

template <typename Functions>
struct resolved_set {
    Functions functions;
    const char* missing = nullptr;  // the first entry point the library lacks
};

template <typename Functions>
resolved_set<Functions> resolve_set()
{
    resolved_set<Functions> set;
    HMODULE module = nullptr;
    if (load_system_dll(Functions::library, module)) {
        export_lookup lookup(module);
        set.functions.visit(lookup);
        set.missing = lookup.missing();
    }
    return set;
}

}  // namespace entry_point_detail

// One library's set of entry points, resolved on the first call from whichever thread. False when
// the library did not load ("LoadLibrary", as load_system_dll) or lacks one of the set's entry
// points ("$GetProcAddress" with the first missing name); functions is then null.
template <typename Functions>
[[nodiscard]] bool get_system_functions(const Functions*& functions, api_error_cb* cb = nullptr)
{
    functions = nullptr;
    // A function-local static: filled exactly once per set, and a thread that arrives meanwhile
    // waits for it instead of reading a half-filled set.
    static const entry_point_detail::resolved_set<Functions> set = entry_point_detail::resolve_set<Functions>();
    HMODULE module = nullptr;
    if (!load_system_dll(Functions::library, module, cb))
        return false;
    if (set.missing) {
        VX_REPORT(cb, "$GetProcAddress", check_failed, std::string(set.missing));
        return false;
    }
    functions = &set.functions;
    return true;
}
