#pragma once
// The digest that failure messages show, so that support staff can tell a damaged or altered
// package from the published one. MD5 through the system's CryptoAPI: a fingerprint to compare,
// not a security check (the signature is that).
#include <string>

#include "log/api_error.h"

// 32 upper-case hex digits of the MD5 of the bytes. Reports the failed CryptoAPI call.
[[nodiscard]] bool md5_hex(const std::string& bytes, std::wstring& hex, api_error_cb* cb = nullptr);

// The digest of a whole file of at most 16 MiB, or "<unavailable, read error>" when it cannot be
// read (or is larger), or "<unavailable, hashing error>" when CryptoAPI fails. Reports nothing.
std::wstring package_digest_text(const std::wstring& path);
