// Removes what an install left behind, so that every timed install of the benchmark is a fresh
// one, and says what it found: the benchmark holds that against what the install must have made,
// so a run that exited with 0 but installed nothing is caught. One process does the whole
// clean-up, because under Wine each process start costs a few hundred milliseconds.
//
//   install_bench_clean.exe ITEM...
//     folder:PATH      a folder and everything in it; %NAME% in PATH is expanded
//     programs:NAME    a folder under the user's Start Menu programs folder
//     hkcu:SUBKEY      a key under HKEY_CURRENT_USER with all its subkeys
//
// One line per item on standard output:
//   present folder PATH files=N bytes=B     (then removed)
//   present key SUBKEY                      (then removed)
//   absent folder PATH | absent key SUBKEY
// Exit code 0, 1 when something could not be removed, 2 on a bad command line.
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring expand(const std::wstring& text)
{
    wchar_t buffer[32768];
    const DWORD got = ExpandEnvironmentStringsW(text.c_str(), buffer, 32768);
    return got == 0 || got > 32768 ? text : std::wstring(buffer);
}

struct tally {
    uint64_t files = 0;
    uint64_t bytes = 0;
};

// Deletes the folder's contents depth first, then the folder. Read-only files are made writable
// first: an installer may copy that attribute from its package.
bool remove_tree(const std::wstring& folder, tally& seen)
{
    bool ok = true;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                ok = remove_tree(path, seen) && ok;
                continue;
            }
            ++seen.files;
            seen.bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileW(path.c_str())) {
                std::fprintf(stderr, "cannot delete %s (error %lu)\n", utf8(path).c_str(), GetLastError());
                ok = false;
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (!RemoveDirectoryW(folder.c_str())) {
        std::fprintf(stderr, "cannot remove %s (error %lu)\n", utf8(folder).c_str(), GetLastError());
        ok = false;
    }
    return ok;
}

bool clean_folder(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::printf("absent folder %s\n", utf8(folder).c_str());
        return true;
    }
    tally seen;
    const bool ok = remove_tree(folder, seen);
    std::printf("present folder %s files=%llu bytes=%llu\n", utf8(folder).c_str(),
                static_cast<unsigned long long>(seen.files), static_cast<unsigned long long>(seen.bytes));
    return ok;
}

bool clean_key(const std::wstring& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        std::printf("absent key %s\n", utf8(subkey).c_str());
        return true;
    }
    RegCloseKey(key);
    std::printf("present key %s\n", utf8(subkey).c_str());
    const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, subkey.c_str());
    if (result != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot delete HKCU\\%s (error %ld)\n", utf8(subkey).c_str(), result);
        return false;
    }
    return true;
}

bool starts_with(const std::wstring& text, const wchar_t* prefix, std::wstring& rest)
{
    const std::wstring head = prefix;
    if (text.compare(0, head.size(), head) != 0)
        return false;
    rest = text.substr(head.size());
    return !rest.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: install_bench_clean folder:PATH | programs:NAME | hkcu:SUBKEY ...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::wstring item = argv[i];
        std::wstring rest;
        if (starts_with(item, L"folder:", rest)) {
            ok = clean_folder(expand(rest)) && ok;
        } else if (starts_with(item, L"programs:", rest)) {
            wchar_t programs[MAX_PATH];
            if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs))) {
                std::fprintf(stderr, "no Start Menu programs folder\n");
                return 1;
            }
            ok = clean_folder(std::wstring(programs) + L"\\" + rest) && ok;
        } else if (starts_with(item, L"hkcu:", rest)) {
            ok = clean_key(rest) && ok;
        } else {
            std::fprintf(stderr, "unknown item %s\n", utf8(item).c_str());
            return 2;
        }
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
