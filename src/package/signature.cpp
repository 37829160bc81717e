/*
 * check_signer walks the embedded PKCS #7 signature of a file step by step. It opens the message
 * and its certificate store, reads the first signer's info, decodes that signer's program-name
 * attribute and finds the signer's certificate by issuer and serial number. It then compares the
 * certificate's subject common name and country. Each step fills a member of one signer_check that
 * the next step reads, so the order is fixed, and the destructor releases whatever was filled,
 * whichever step failed. verify_trust separately asks WinVerifyTrust for the system's verdict;
 * both get their functions from get_system_functions instead of importing them.
 */
#include "package/signature.h"

#include <windows.h>
// After windows.h: these headers use its types but do not include it.
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>

#include <cstdlib>
#include <cstring>

#include "platform/entry_points.h"
#include "platform/long_path.h"

namespace {

constexpr DWORD signature_encoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// Buffer sizes in wide characters, terminator included; a longer subject value is cut to fit
// before it is compared.
constexpr DWORD common_name_units = 128;
constexpr DWORD country_units = 32;

// Everything one signer check holds, released in every case.
struct signer_check {
    explicit signer_check(const crypt32_functions& functions) : api(functions) {}
    signer_check(const signer_check&) = delete;
    signer_check& operator=(const signer_check&) = delete;
    // Frees whatever was acquired, the certificate before the store it came from; signer and opus
    // are malloc blocks, and std::free of null does nothing.
    ~signer_check()
    {
        if (certificate)
            api.CertFreeCertificateContext(certificate);
        std::free(opus);
        std::free(signer);
        if (store)
            api.CertCloseStore(store, 0);
        if (message)
            api.CryptMsgClose(message);
    }

    // A reference to the table from get_system_functions, so that table must outlive the check.
    const crypt32_functions& api;
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    CMSG_SIGNER_INFO* signer = nullptr;
    SPC_SP_OPUS_INFO* opus = nullptr;
    PCCERT_CONTEXT certificate = nullptr;
};

// Returns null on failure after reporting the requested size under "$malloc"; callers stop on
// null.
void* allocate(DWORD size, api_error_cb* cb)
{
    void* block = std::malloc(size);
    if (!block)
        VX_REPORT(cb, "$malloc", check_failed, static_cast<unsigned long>(size));
    return block;
}

bool open_embedded_signature(signer_check& s, const std::wstring& path, api_error_cb* cb)
{
    const std::wstring system_path = long_form(path);
    DWORD encoding = 0, content_type = 0, format_type = 0;
    // Accepts only an embedded signed PKCS #7 in binary form; on success store and message go
    // straight into s, so the destructor closes them even when a later step fails.
    if (!s.api.CryptQueryObject(CERT_QUERY_OBJECT_FILE, system_path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content_type, &format_type, &s.store,
                            &s.message, nullptr)) {
        VX_REPORT(cb, "$304", GetLastError());
        return false;
    }
    return true;
}

bool read_signer_info(signer_check& s, api_error_cb* cb)
{
    DWORD size = 0;
    // Two calls: the first asks only for the size, the second fills a block of that size. A size
    // of 0 is refused as well.
    if (!s.api.CryptMsgGetParam(s.message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) || size == 0) {
        VX_REPORT(cb, "$305", GetLastError());
        return false;
    }
    s.signer = static_cast<CMSG_SIGNER_INFO*>(allocate(size, cb));
    if (!s.signer)
        return false;
    if (!s.api.CryptMsgGetParam(s.message, CMSG_SIGNER_INFO_PARAM, 0, s.signer, &size)) {
        VX_REPORT(cb, "$306", GetLastError());
        return false;
    }
    return true;
}

// The first authenticated attribute carrying the program name, with at least one value.
const CRYPT_ATTRIBUTE* find_opus_attribute(const CMSG_SIGNER_INFO& signer, api_error_cb* cb)
{
    for (DWORD i = 0; i < signer.AuthAttrs.cAttr; ++i) {
        const CRYPT_ATTRIBUTE& attribute = signer.AuthAttrs.rgAttr[i];
        if (attribute.pszObjId && std::strcmp(attribute.pszObjId, SPC_SP_OPUS_INFO_OBJID) == 0) {
            // The first attribute with the program-name OID decides: if it has no values, the
            // search stops and $104 is reported.
            if (attribute.cValue == 0)
                break;
            return &attribute;
        }
    }
    VX_REPORT(cb, "$104", check_failed);
    return nullptr;
}

bool decode_opus_info(signer_check& s, const CRYPT_ATTR_BLOB& value, api_error_cb* cb)
{
    DWORD size = 0;
    // Same two-call pattern as read_signer_info: size first, then decode into a block of that size
    // owned by s.
    if (!s.api.CryptDecodeObject(signature_encoding, SPC_SP_OPUS_INFO_OBJID, value.pbData, value.cbData, 0, nullptr,
                             &size) ||
        size == 0) {
        VX_REPORT(cb, "$302", GetLastError());
        return false;
    }
    s.opus = static_cast<SPC_SP_OPUS_INFO*>(allocate(size, cb));
    if (!s.opus)
        return false;
    if (!s.api.CryptDecodeObject(signature_encoding, SPC_SP_OPUS_INFO_OBJID, value.pbData, value.cbData, 0, s.opus,
                             &size)) {
        VX_REPORT(cb, "$303", GetLastError());
        return false;
    }
    return true;
}

bool check_program_name(const SPC_SP_OPUS_INFO& opus, const signer_identity& expected, api_error_cb* cb)
{
    if (!opus.pwszProgramName) {
        VX_REPORT(cb, "$105", check_failed);
        return false;
    }
    // Case-sensitive, unlike the subject checks; a missing name is reported without text, a
    // different one with the name found.
    if (std::wcscmp(opus.pwszProgramName, expected.program_name) != 0) {
        VX_REPORT(cb, "$105", check_failed, opus.pwszProgramName);
        return false;
    }
    return true;
}

bool find_signer_certificate(signer_check& s, api_error_cb* cb)
{
    CERT_INFO wanted = {};
    // CERT_FIND_SUBJECT_CERT matches on just these two fields, taken from the signer info.
    wanted.Issuer = s.signer->Issuer;
    wanted.SerialNumber = s.signer->SerialNumber;
    s.certificate =
        s.api.CertFindCertificateInStore(s.store, signature_encoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
    if (!s.certificate) {
        VX_REPORT(cb, "$406", GetLastError());
        return false;
    }
    return true;
}

// One attribute of the certificate's subject; the system cuts a longer value to fit the buffer.
bool read_subject_attribute(const signer_check& s, const char* oid, wchar_t* buffer, DWORD units,
                            api_error_cb* cb)
{
    if (s.api.CertGetNameStringW(s.certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(oid), buffer, units) == 0) {
        VX_REPORT(cb, "$407", GetLastError(), std::string(oid));
        return false;
    }
    // Forces termination in the last unit (name[127] for 128 units), so the comparisons stop
    // inside the buffer.
    buffer[units - 1] = L'\0';
    return true;
}

bool check_subject(const signer_check& s, const signer_identity& expected, api_error_cb* cb)
{
    wchar_t name[common_name_units] = {};
    if (!read_subject_attribute(s, szOID_COMMON_NAME, name, common_name_units, cb))
        return false;
    bool accepted = false;
    // A name matches when any accepted name equals it; with accepted_name_count 0, every name is
    // refused.
    for (size_t i = 0; i < expected.accepted_name_count; ++i)
        accepted = accepted || equal_ignoring_ascii_case(name, expected.accepted_names[i]);
    if (!accepted) {
        VX_REPORT(cb, "$106", check_failed, static_cast<const wchar_t*>(name));
        return false;
    }

    wchar_t country[country_units] = {};
    if (!read_subject_attribute(s, szOID_COUNTRY_NAME, country, country_units, cb))
        return false;
    // Compared ignoring ASCII case, so "us" matches "US".
    if (!equal_ignoring_ascii_case(country, expected.country)) {
        VX_REPORT(cb, "$107", check_failed, static_cast<const wchar_t*>(country));
        return false;
    }
    return true;
}

wchar_t ascii_lower(wchar_t c)
{
    // Only A-Z move, by the distance between the two alphabets: L'Q' becomes L'q', while L'Ä'
    // stays as it is.
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool equal_ignoring_ascii_case(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b) {
        if (ascii_lower(*a) != ascii_lower(*b))
            return false;
    }
    // True only when both texts ended together: for "ab" and "abc" the loop stops at a's
    // terminator, and 0 differs from 'c'.
    return *a == *b;
}

bool check_signer(const std::wstring& path, const signer_identity& expected, api_error_cb* cb)
{
    // crypt32 is not among the libraries the program may import: a planted copy next to a
    // downloaded setup program would be loaded before the system's.
    const crypt32_functions* crypt32 = nullptr;
    if (!get_system_functions(crypt32, cb))
        return false;
    signer_check s(*crypt32);
    // The short-circuit keeps the order: read_signer_info needs the message that
    // open_embedded_signature set.
    if (!open_embedded_signature(s, path, cb) || !read_signer_info(s, cb))
        return false;
    const CRYPT_ATTRIBUTE* attribute = find_opus_attribute(*s.signer, cb);
    // find_opus_attribute returns only an attribute with at least one value, so rgValue[0] exists.
    if (!attribute || !decode_opus_info(s, attribute->rgValue[0], cb) || !check_program_name(*s.opus, expected, cb))
        return false;
    return find_signer_certificate(s, cb) && check_subject(s, expected, cb);
}

bool verify_trust(const std::wstring& path, api_error_cb* cb)
{
    // Loaded at run time for the same reason as crypt32.
    const wintrust_functions* wintrust = nullptr;
    if (!get_system_functions(wintrust, cb))
        return false;
    const std::wstring system_path = long_form(path);
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = system_path.c_str();

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    // Zero is the "ignore" state action: no verification state is kept, so none has to be closed
    // afterwards.
    data.dwStateAction = 0;
    // No revocation lists and nothing fetched from the network: the check must not hang on a
    // machine without Internet access, and must not depend on it.
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window means no interactive user, so no dialog is shown.
    const LONG result = wintrust->WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (result != 0) {
        // WinVerifyTrust failures are negative LONG values; the cast reports their bit pattern as
        // an unsigned code.
        VX_REPORT(cb, "$208", static_cast<unsigned long>(result));
        return false;
    }
    return true;
}
