#include "signature_summary.h"

#include <openssl/x509.h>

#include "le_bytes.h"
#include "openssl_owners.h"
#include "opus_info.h"
#include "pe_layout.h"

namespace {

constexpr size_t win_certificate_header = 8;  // dwLength, wRevision, wCertificateType
constexpr uint16_t cert_type_pkcs_signed_data = 2;

bool subject_text(X509* cert, int nid, std::string& out)
{
    char text[256];
    const int length = X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, text, sizeof text);
    if (length < 0)
        return false;
    out.assign(text, static_cast<size_t>(length));
    return true;
}

bool embedded_pkcs7(const std::string& package, unique_pkcs7& out, api_error_cb* cb)
{
    pe_layout layout;
    if (!read_pe_layout(package, layout, cb))
        return false;
    const size_t table = layout.cert_table_offset;
    if (layout.cert_table_size < win_certificate_header) {
        VX_REPORT(cb, "$NotSigned", check_failed);
        return false;
    }
    const uint32_t length = get_u32le(package, table);
    if (length < win_certificate_header || length > layout.cert_table_size ||
        get_u16le(package, table + 6) != cert_type_pkcs_signed_data) {
        VX_REPORT(cb, "$WinCertificate", check_failed, "length %u", length);
        return false;
    }
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(package.data() + table + win_certificate_header);
    out.reset(d2i_PKCS7(nullptr, &cursor, static_cast<long>(length - win_certificate_header)));
    if (!out || !PKCS7_type_is_signed(out.get())) {
        report_openssl(cb, "d2i_PKCS7");
        return false;
    }
    return true;
}

}  // namespace

bool read_signature_summary(const std::string& package, signature_summary& out, api_error_cb* cb)
{
    unique_pkcs7 p7;
    if (!embedded_pkcs7(package, p7, cb))
        return false;
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
    PKCS7_SIGNER_INFO* signer = signers ? sk_PKCS7_SIGNER_INFO_value(signers, 0) : nullptr;
    if (!signer) {
        VX_REPORT(cb, "$NoSigner", check_failed);
        return false;
    }
    const ASN1_TYPE* opus = PKCS7_get_signed_attribute(signer, nid_of(oid_opus_info));
    out.has_program_name = false;
    if (opus) {
        if (opus->type != V_ASN1_SEQUENCE) {
            VX_REPORT(cb, "$OpusInfo", check_failed);
            return false;
        }
        const ASN1_STRING* value = opus->value.sequence;
        const std::string der(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                              static_cast<size_t>(ASN1_STRING_length(value)));
        out.has_program_name = decode_opus_program_name(der, out.program_name, out.program_name_form);
    }
    X509* cert = X509_find_by_issuer_and_serial(p7->d.sign->cert, signer->issuer_and_serial->issuer,
                                                signer->issuer_and_serial->serial);
    if (!cert || !subject_text(cert, NID_commonName, out.common_name) || !subject_text(cert, NID_countryName, out.country)) {
        VX_REPORT(cb, "$SignerCertificate", check_failed);
        return false;
    }
    return true;
}
