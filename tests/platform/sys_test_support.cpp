/*
 * Helpers for the platform tests: the system folder with a trailing backslash, and a registry key
 * that is removed when a test starts and again when it ends.
 */
#include "sys_test_support.h"

#include "platform/registry.h"

std::wstring sys_system_folder()
{
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, length) + L"\\";
}

sys_scratch_key::sys_scratch_key(HKEY root, const wchar_t* path, REGSAM view) : root_(root), path_(path), view_(view)
{
    remove();
}

sys_scratch_key::~sys_scratch_key()
{
    remove();
}

void sys_scratch_key::remove()
{
    (void)reg_delete_key(root_, path_, view_);
}
