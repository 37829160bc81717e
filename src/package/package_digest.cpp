/*
 * Computes an MD5 digest through CryptoAPI and formats it as text for failure messages. md5_hex
 * acquires a verify-only provider, creates a hash on it, feeds the bytes in pieces, reads the
 * 16-byte value and appends two hex digits per byte. package_digest_text reads the file with
 * read_whole_file and turns either failure into a fixed placeholder string. The handles sit in
 * unique_resource wrappers whose traits name the release calls.
 */
#include "package/package_digest.h"

#include <windows.h>
#include <wincrypt.h>

#include "package/archive_reader.h"
#include "platform/handles.h"

namespace {

struct crypt_provider_traits {
    using type = HCRYPTPROV;
    static type empty() { return 0; }
    static void close(type h) { CryptReleaseContext(h, 0); }
};
struct crypt_hash_traits {
    using type = HCRYPTHASH;
    static type empty() { return 0; }
    static void close(type h) { CryptDestroyHash(h); }
};
using unique_crypt_provider = unique_resource<crypt_provider_traits>;
using unique_crypt_hash = unique_resource<crypt_hash_traits>;

constexpr DWORD md5_size = 16;
// CryptHashData takes a 32-bit length; large inputs go in pieces.
constexpr size_t hash_piece = 1u << 24;

}  // namespace

bool md5_hex(const std::string& bytes, std::wstring& hex, api_error_cb* cb)
{
    // Cleared first, so a failure leaves hex empty and a success holds exactly 32 digits.
    hex.clear();
    unique_crypt_provider provider;
    // No key container is needed to hash, and a silent context never asks the user anything.
    if (!CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
        VX_REPORT(cb, "CryptAcquireContext", GetLastError());
        return false;
    }
    // Declared after the provider, so it is destroyed before it.
    unique_crypt_hash hash;
    if (!CryptCreateHash(provider.get(), CALG_MD5, 0, 0, hash.put())) {
        VX_REPORT(cb, "CryptCreateHash", GetLastError());
        return false;
    }
    for (size_t at = 0; at < bytes.size(); at += hash_piece) {
        // The lesser of what is left and hash_piece: 20 MiB goes in as 16 MiB, then 4 MiB.
        const size_t piece = bytes.size() - at < hash_piece ? bytes.size() - at : hash_piece;
        if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(bytes.data() + at), static_cast<DWORD>(piece),
                           0)) {
            VX_REPORT(cb, "CryptHashData", GetLastError());
            return false;
        }
    }
    BYTE value[md5_size] = {};
    DWORD size = md5_size;
    if (!CryptGetHashParam(hash.get(), HP_HASHVAL, value, &size, 0) || size != md5_size) {
        VX_REPORT(cb, "CryptGetHashParam", GetLastError());
        return false;
    }
    static const wchar_t digits[] = L"0123456789ABCDEF";
    // High nibble first: the byte 0x3A gives "3A".
    for (BYTE b : value) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return true;
}

std::wstring package_digest_text(const std::wstring& path)
{
    std::string bytes;
    if (!read_whole_file(path, bytes))
        return L"<unavailable, read error>";
    std::wstring hex;
    if (!md5_hex(bytes, hex))
        return L"<unavailable, hashing error>";
    return hex;
}
