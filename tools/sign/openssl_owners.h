#pragma once
// Owners for the OpenSSL objects the signer handles, and failure reports that carry OpenSSL's
// own error text.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

#include "log/api_error.h"

struct openssl_free {
    void operator()(BIO* p) const { BIO_free_all(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(PKCS7* p) const { PKCS7_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(ASN1_STRING* p) const { ASN1_STRING_free(p); }
    void operator()(ASN1_OBJECT* p) const { ASN1_OBJECT_free(p); }
};

using unique_bio = std::unique_ptr<BIO, openssl_free>;
using unique_pkey = std::unique_ptr<EVP_PKEY, openssl_free>;
using unique_pkcs7 = std::unique_ptr<PKCS7, openssl_free>;
using unique_x509 = std::unique_ptr<X509, openssl_free>;
using unique_asn1_string = std::unique_ptr<ASN1_STRING, openssl_free>;
using unique_asn1_object = std::unique_ptr<ASN1_OBJECT, openssl_free>;

constexpr char oid_indirect_data[] = "1.3.6.1.4.1.311.2.1.4";
constexpr char oid_statement_type[] = "1.3.6.1.4.1.311.2.1.11";
constexpr char oid_opus_info[] = "1.3.6.1.4.1.311.2.1.12";

// OpenSSL knows some of the Authenticode identifiers by name and others not at all; unknown ones
// are registered on first use.
int nid_of(const char* oid);

// Reports api with the oldest queued OpenSSL error as code and its text as detail, then clears
// the queue.
void report_openssl(api_error_cb* cb, const char* api, const char* subject = nullptr);
