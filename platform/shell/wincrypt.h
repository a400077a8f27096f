// Certificates: a certificate context made from encoded bytes, its names and
// its hash. Here they stand on OpenSSL's libcrypto.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

constexpr DWORD X509_ASN_ENCODING = 0x00000001;
constexpr DWORD PKCS_7_ASN_ENCODING = 0x00010000;

constexpr DWORD CERT_NAME_SIMPLE_DISPLAY_TYPE = 4;
constexpr DWORD CERT_NAME_ISSUER_FLAG = 0x00000001;

constexpr DWORD CERT_SHA1_HASH_PROP_ID = 3;
constexpr DWORD CERT_HASH_PROP_ID = CERT_SHA1_HASH_PROP_ID;

constexpr HRESULT CRYPT_E_ASN1_BADTAG = static_cast<HRESULT>(0x8009310Bu);
constexpr HRESULT CRYPT_E_NOT_FOUND = static_cast<HRESULT>(0x80092004u);

struct CRYPT_INTEGER_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
using CRYPT_DATA_BLOB = CRYPT_INTEGER_BLOB;
using CERT_NAME_BLOB = CRYPT_INTEGER_BLOB;

// The part of the certificate's contents that callers read: the serial number
// as stored by the system (the DER integer's bytes, least significant first,
// a leading 0x00 kept) and the encoded issuer and subject names.
struct CERT_INFO {
    DWORD dwVersion;
    CRYPT_INTEGER_BLOB SerialNumber;
    CERT_NAME_BLOB Issuer;
    CERT_NAME_BLOB Subject;
};
using PCERT_INFO = CERT_INFO*;

using HCERTSTORE = void*;

struct CERT_CONTEXT {
    DWORD dwCertEncodingType;
    BYTE* pbCertEncoded;  // the certificate's DER bytes
    DWORD cbCertEncoded;
    PCERT_INFO pCertInfo;
    HCERTSTORE hCertStore;  // null: contexts here belong to no store
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

// A context of an X.509 certificate in DER. With PKCS_7_ASN_ENCODING in the
// type, a DER PKCS #7 signed-data message is accepted too, and its first
// certificate is taken. Null with CRYPT_E_ASN1_BADTAG as the last error for
// bytes that are neither; E_INVALIDARG for no bytes. Free it with
// CertFreeCertificateContext.
PCCERT_CONTEXT CertCreateCertificateContext(DWORD dwCertEncodingType, const BYTE* pbCertEncoded,
                                            DWORD cbCertEncoded);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT pCertContext);

// CERT_NAME_SIMPLE_DISPLAY_TYPE: the subject's (with CERT_NAME_ISSUER_FLAG the
// issuer's) common name, else its organisational unit, organisation or e-mail
// address, the first of them present; empty when none is. Returns the
// characters with the terminator; with no buffer (or cchNameString 0) only
// that count. A text longer than the buffer is cut to fit. Other types give
// the empty text (1).
DWORD CertGetNameStringW(PCCERT_CONTEXT pCertContext, DWORD dwType, DWORD dwFlags, void* pvTypePara,
                         LPWSTR pszNameString, DWORD cchNameString);

// CERT_SHA1_HASH_PROP_ID: the SHA-1 hash of the encoded certificate (20
// bytes). No buffer: *pcbData is set to the size. A short buffer fails with
// ERROR_MORE_DATA, another property with CRYPT_E_NOT_FOUND.
BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT pCertContext, DWORD dwPropId, void* pvData,
                                       DWORD* pcbData);
