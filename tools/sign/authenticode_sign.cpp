/*
 * Builds an Authenticode PKCS#7 SignedData over the SpcIndirectDataContent found in the unsigned
 * SignedData of the request. sign_indirect_data extracts that content and loads the certificate
 * and key from PEM. It then adds a SHA-256 signer with contentType, statement type and optional
 * program-name attributes, and adds the certificate and any chain. Last, it digests the content
 * octets, attaches SpcIndirectDataContent as the inner content and serialises to DER. The signed
 * attributes must be in place before digest_content signs. set_indirect_content runs after it and
 * replaces the data content that digest_content created for hashing.
 */
#include "authenticode_sign.h"

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>

#include <climits>

#include "der.h"
#include "openssl_owners.h"
#include "opus_info.h"

namespace {

// 1.3.6.1.4.1.311.2.1.21 (individual code signing) in DER content octets.
constexpr char individual_code_signing_der[] = "\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x15";

bool load_pem_cert(const std::string& path, unique_x509& out, api_error_cb* cb)
{
    // If the file cannot be opened, out stays empty and the check below reports it.
    unique_bio file(BIO_new_file(path.c_str(), "r"));
    if (file)
        out.reset(PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr));
    if (!out)
        report_openssl(cb, "PEM_read_bio_X509", path.c_str());
    return out != nullptr;
}

bool load_pem_key(const std::string& path, unique_pkey& out, api_error_cb* cb)
{
    unique_bio file(BIO_new_file(path.c_str(), "r"));
    if (file)
        out.reset(PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!out)
        report_openssl(cb, "PEM_read_bio_PrivateKey", path.c_str());
    return out != nullptr;
}

bool add_chain(PKCS7* p7, const std::string& path, api_error_cb* cb)
{
    unique_bio file(BIO_new_file(path.c_str(), "r"));
    if (!file) {
        report_openssl(cb, "BIO_new_file", path.c_str());
        return false;
    }
    int count = 0;
    // Certificates are read until PEM_read_bio_X509 fails. PKCS7_add_certificate takes its own
    // reference, so each unique_x509 frees only this loop's copy.
    while (unique_x509 cert{PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr)}) {
        if (!PKCS7_add_certificate(p7, cert.get())) {
            report_openssl(cb, "PKCS7_add_certificate", path.c_str());
            return false;
        }
        ++count;
    }
    ERR_clear_error();  // the end of the file shows as a PEM "no start line" error
    // A chain file that yields no certificate is an error rather than a signature without its
    // chain.
    if (count == 0) {
        VX_REPORT(cb, "$ChainEmpty", check_failed, "%s", path.c_str());
        return false;
    }
    return true;
}

// The SpcIndirectDataContent (whole DER element) inside the unsigned SignedData.
bool indirect_content(const std::string& unsigned_data, std::string& out, api_error_cb* cb)
{
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(unsigned_data.data());
    // d2i_PKCS7 advances cursor. Bytes after the first element are not checked.
    unique_pkcs7 p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(unsigned_data.size())));
    if (!p7 || !PKCS7_type_is_signed(p7.get())) {
        report_openssl(cb, "d2i_PKCS7", "expected the SignedData of extract-data");
        return false;
    }
    // The inner content must be typed SpcIndirectDataContent and held as a SEQUENCE.
    // value.sequence keeps the element's whole DER encoding, tag and length included, which is
    // what out receives.
    PKCS7* inner = p7->d.sign->contents;
    unique_asn1_object expected(OBJ_txt2obj(oid_indirect_data, 1));
    if (!inner || !inner->type || OBJ_cmp(inner->type, expected.get()) != 0 || !inner->d.other ||
        inner->d.other->type != V_ASN1_SEQUENCE) {
        VX_REPORT(cb, "$IndirectData", check_failed, "content is not SpcIndirectDataContent");
        return false;
    }
    const ASN1_STRING* sequence = inner->d.other->value.sequence;
    out.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(sequence)),
               static_cast<size_t>(ASN1_STRING_length(sequence)));
    return true;
}

bool add_sequence_attribute(PKCS7_SIGNER_INFO* signer, const char* oid, const std::string& der, api_error_cb* cb)
{
    // The string holds a complete DER SEQUENCE, and with V_ASN1_SEQUENCE the attribute value is
    // encoded from those bytes as they are.
    unique_asn1_string value(ASN1_STRING_new());
    if (!value || !ASN1_STRING_set(value.get(), der.data(), static_cast<int>(der.size())) ||
        !PKCS7_add_signed_attribute(signer, nid_of(oid), V_ASN1_SEQUENCE, value.get())) {
        report_openssl(cb, "PKCS7_add_signed_attribute", oid);
        return false;
    }
    // Ownership is given up only after success, so on any failure unique_asn1_string frees the
    // value.
    value.release();  // owned by the attribute now
    return true;
}

bool add_attributes(PKCS7_SIGNER_INFO* signer, const sign_request& request, api_error_cb* cb)
{
    // contentType names SpcIndirectDataContent rather than plain data, since that is the content
    // being signed.
    ASN1_OBJECT* content_type = OBJ_txt2obj(oid_indirect_data, 1);
    if (!content_type || !PKCS7_add_signed_attribute(signer, NID_pkcs9_contentType, V_ASN1_OBJECT, content_type)) {
        // ASN1_OBJECT_free accepts null, so this also covers a failed OBJ_txt2obj.
        ASN1_OBJECT_free(content_type);
        report_openssl(cb, "PKCS7_add_signed_attribute", "contentType");
        return false;
    }
    // SpcStatementType: SEQUENCE OF OBJECT IDENTIFIER, here individual code signing.
    const std::string purpose = der_tlv(0x30, der_tlv(0x06, std::string(individual_code_signing_der, 10)));
    if (!add_sequence_attribute(signer, oid_statement_type, purpose, cb))
        return false;
    // The program-name attribute is added only when the request asks for it.
    if (request.with_program_name && !add_sequence_attribute(signer, oid_opus_info, encode_opus_info(request.program_name), cb))
        return false;
    return true;
}

// Authenticode signs the content octets of SpcIndirectDataContent, without its own tag and length.
bool digest_content(PKCS7* p7, const std::string& content, api_error_cb* cb)
{
    der_element element;
    // content must be exactly one DER element and must fit in an int for BIO_write. Example: for
    // content starting 30 82 01 00, the content octets begin at 4 and end at 260, so length is
    // 256.
    if (!der_read(content, 0, element) || element.end != content.size() || content.size() > INT_MAX) {
        VX_REPORT(cb, "$IndirectData", check_failed_2, "malformed SpcIndirectDataContent");
        return false;
    }
    if (!PKCS7_content_new(p7, NID_pkcs7_data)) {
        report_openssl(cb, "PKCS7_content_new");
        return false;
    }
    // PKCS7_dataInit returns a BIO that hashes what is written to it. PKCS7_dataFinal then stores
    // the digest and signs the signed attributes.
    unique_bio bio(PKCS7_dataInit(p7, nullptr));
    const int length = static_cast<int>(element.end - element.content);
    if (!bio || BIO_write(bio.get(), content.data() + element.content, length) != length ||
        BIO_flush(bio.get()) != 1 || !PKCS7_dataFinal(p7, bio.get())) {
        report_openssl(cb, "PKCS7_dataFinal");
        return false;
    }
    return true;
}

bool set_indirect_content(PKCS7* p7, const std::string& content, api_error_cb* cb)
{
    unique_pkcs7 inner(PKCS7_new());
    // value is a raw pointer because it must be freed by hand until inner holds it. sequence
    // passes into value through ASN1_TYPE_set.
    ASN1_TYPE* value = ASN1_TYPE_new();
    unique_asn1_string sequence(ASN1_STRING_new());
    if (!inner || !value || !sequence ||
        !ASN1_STRING_set(sequence.get(), content.data(), static_cast<int>(content.size()))) {
        ASN1_TYPE_free(value);
        report_openssl(cb, "ASN1_STRING_set");
        return false;
    }
    ASN1_TYPE_set(value, V_ASN1_SEQUENCE, sequence.release());
    // From here inner holds value and the type, so freeing inner on a later failure releases both.
    inner->type = OBJ_txt2obj(oid_indirect_data, 1);
    inner->d.other = value;
    if (!inner->type || !PKCS7_set_content(p7, inner.get())) {
        report_openssl(cb, "PKCS7_set_content");
        return false;
    }
    inner.release();  // owned by p7 now
    return true;
}

}  // namespace

bool sign_indirect_data(const sign_request& request, std::string& signature_der, api_error_cb* cb)
{
    std::string content;
    unique_x509 cert;
    unique_pkey key;
    if (!indirect_content(request.unsigned_data, content, cb) || !load_pem_cert(request.cert_path, cert, cb) ||
        !load_pem_key(request.key_path, key, cb))
        return false;
    unique_pkcs7 p7(PKCS7_new());
    if (!p7 || !PKCS7_set_type(p7.get(), NID_pkcs7_signed)) {
        report_openssl(cb, "PKCS7_set_type");
        return false;
    }
    // The signer info belongs to p7, and EVP_sha256 selects its digest algorithm.
    PKCS7_SIGNER_INFO* signer = PKCS7_add_signature(p7.get(), cert.get(), key.get(), EVP_sha256());
    if (!signer) {
        report_openssl(cb, "PKCS7_add_signature", request.cert_path.c_str());
        return false;
    }
    if (!add_attributes(signer, request, cb))
        return false;
    // The signing certificate is included in the certificate set so that a verifier can find it.
    if (!PKCS7_add_certificate(p7.get(), cert.get())) {
        report_openssl(cb, "PKCS7_add_certificate", request.cert_path.c_str());
        return false;
    }
    if (!request.chain_path.empty() && !add_chain(p7.get(), request.chain_path, cb))
        return false;
    if (!digest_content(p7.get(), content, cb) || !set_indirect_content(p7.get(), content, cb))
        return false;
    // Called with a null output, i2d_PKCS7 only returns the needed length. The second call writes
    // into the string and advances out.
    const int size = i2d_PKCS7(p7.get(), nullptr);
    if (size <= 0) {
        report_openssl(cb, "i2d_PKCS7");
        return false;
    }
    signature_der.assign(static_cast<size_t>(size), '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(&signature_der[0]);
    if (i2d_PKCS7(p7.get(), &out) != size) {
        report_openssl(cb, "i2d_PKCS7");
        return false;
    }
    return true;
}
