/*
 * Finds the logo PNG among the program module's own resources, maps its bytes and decodes them
 * from memory. Each failing step reports the API name, the system error code and the resource
 * identifier to the callback, and the function then answers a null image.
 */
#include "toolkit/png_resource.h"

#include <windows.h>

#include "res/resource.h"

png_image_ptr load_png_resource(api_error_cb* cb)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_LOGO), MAKEINTRESOURCEW(RT_LOGO_PNG));
    if (!found) {
        VX_REPORT(cb, "FindResourceW", GetLastError(), static_cast<unsigned long>(IDR_LOGO));
        return nullptr;
    }
    const DWORD size = SizeofResource(module, found);
    if (size == 0) {
        VX_REPORT(cb, "SizeofResource", GetLastError(), static_cast<unsigned long>(IDR_LOGO));
        return nullptr;
    }
    // LoadResource and LockResource only map the image's own bytes: nothing to release.
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        // One report covers both calls: a null handle names LoadResource, while a valid handle
        // whose bytes could not be locked names LockResource.
        VX_REPORT(cb, loaded ? "LockResource" : "LoadResource", GetLastError(), static_cast<unsigned long>(IDR_LOGO));
        return nullptr;
    }
    png_memory_source source{static_cast<const uint8_t*>(bytes), size};
    png_image_ptr image = decode_png(png_memory_read, &source);
    if (!image)
        VX_REPORT(cb, "$decode_png", check_failed, static_cast<unsigned long>(IDR_LOGO));
    return image;
}
