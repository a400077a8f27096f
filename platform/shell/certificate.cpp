/*
 * Turns an encoded certificate, or the first one inside a PKCS #7 message, into a CERT_CONTEXT and
 * answers questions about it through OpenSSL. Creation decodes the bytes, fills the vectors of a
 * CertificateHolder, then points the public structures into them. Callers see only the address of
 * the embedded context; the name query casts it back to the holder to reach the parsed X509, while
 * the hash query reads the public encoded bytes. A context has to come from
 * CertCreateCertificateContext and end in CertFreeCertificateContext, and its pointers are valid
 * only until then.
 */
#include "platform/shell/wincrypt.h"

#include "platform/win32/utf8.h"

#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct Pkcs7Free {
    void operator()(PKCS7* message) const { PKCS7_free(message); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// A context with the storage its pointers lead to. CERT_CONTEXT comes first,
// so the caller's pointer is the holder's address.
struct CertificateHolder {
    CERT_CONTEXT context{};
    // context.pCertInfo points here and the blobs inside point into the vectors below, so a filled
    // holder must stay where it is and its vectors must not be resized.
    CERT_INFO info{};
    std::vector<BYTE> encoded;
    std::vector<BYTE> serial;  // least significant byte first
    std::vector<BYTE> issuer;
    std::vector<BYTE> subject;
    X509Ptr certificate;
};

X509Ptr DecodeCertificate(const BYTE* bytes, DWORD count) {
    // d2i_X509 advances the pointer it is given, so it gets a local one.
    const unsigned char* at = bytes;
    return X509Ptr(d2i_X509(nullptr, &at, static_cast<long>(count)));
}

// The first certificate of a PKCS #7 signed-data message.
X509Ptr FirstCertificateOfMessage(const BYTE* bytes, DWORD count) {
    const unsigned char* at = bytes;
    std::unique_ptr<PKCS7, Pkcs7Free> message(d2i_PKCS7(nullptr, &at, static_cast<long>(count)));
    if (!message || !PKCS7_type_is_signed(message.get()) || message->d.sign == nullptr)
        return nullptr;
    STACK_OF(X509)* certificates = message->d.sign->cert;
    if (certificates == nullptr || sk_X509_num(certificates) == 0)
        return nullptr;
    // The message owns its certificates and is freed on return, so the caller gets a duplicate of
    // its own.
    return X509Ptr(X509_dup(sk_X509_value(certificates, 0)));
}

// Asks the encoder for the length first, then lets it write into a buffer of that size. The second
// call moves its pointer past the written bytes, hence the separate variable. A failed length
// query gives an empty vector.
template <class T, int (*Encoder)(const T*, unsigned char**)>
std::vector<BYTE> Encode(const T* object) {
    int length = Encoder(object, nullptr);
    if (length <= 0)
        return {};
    std::vector<BYTE> bytes(static_cast<std::size_t>(length));
    unsigned char* at = bytes.data();
    Encoder(object, &at);
    return bytes;
}

// The serial number's DER contents (a leading 0x00 of a positive number with
// the top bit set included), reversed as the system stores it.
std::vector<BYTE> StoredSerial(X509* certificate) {
    std::vector<BYTE> der = Encode<ASN1_INTEGER, i2d_ASN1_INTEGER>(X509_get0_serialNumber(certificate));
    if (der.size() < 2)
        return {};
    // Tag, then the length: one byte, or 0x8n and n bytes.
    std::size_t header = 2 + ((der[1] & 0x80) ? (der[1] & 0x7F) : 0);
    if (header > der.size())
        return {};
    // For a serial of 0x8F the DER is 02 02 00 8F: the header takes 2 bytes, the contents are 00
    // 8F and they are stored as 8F 00. A length byte of 0x81 would make the header 3 bytes.
    std::vector<BYTE> contents(der.begin() + static_cast<std::ptrdiff_t>(header), der.end());
    std::reverse(contents.begin(), contents.end());
    return contents;
}

// Borrows the vector's storage instead of copying it, so the vector must already have its final
// contents.
CRYPT_INTEGER_BLOB Blob(std::vector<BYTE>& bytes) {
    return {static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
}

std::wstring SimpleDisplayName(const X509_NAME* name) {
    // The first kind of name that is present wins, in this order. Starting from -1 searches from
    // the first entry, and a value that cannot be converted to UTF-8 gives way to the next kind.
    for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        int index = X509_NAME_get_index_by_NID(name, nid, -1);
        if (index < 0)
            continue;
        unsigned char* utf8 = nullptr;
        int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
        if (length < 0)
            continue;
        std::wstring text = platform::Utf8ToWide(std::string_view(reinterpret_cast<char*>(utf8), length));
        // OpenSSL allocated this buffer, so it is released with OpenSSL's own function once the
        // text is copied out.
        OPENSSL_free(utf8);
        return text;
    }
    return {};
}

const CertificateHolder* Holder(PCCERT_CONTEXT context) { return reinterpret_cast<const CertificateHolder*>(context); }

}  // namespace

PCCERT_CONTEXT CertCreateCertificateContext(DWORD dwCertEncodingType, const BYTE* pbCertEncoded,
                                            DWORD cbCertEncoded) {
    if (pbCertEncoded == nullptr || cbCertEncoded == 0) {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return nullptr;
    }
    X509Ptr certificate = DecodeCertificate(pbCertEncoded, cbCertEncoded);
    // A bare certificate is tried first whatever the flags say; the message form needs the
    // caller's PKCS #7 flag.
    if (!certificate && (dwCertEncodingType & PKCS_7_ASN_ENCODING))
        certificate = FirstCertificateOfMessage(pbCertEncoded, cbCertEncoded);
    if (!certificate) {
        SetLastError(static_cast<DWORD>(CRYPT_E_ASN1_BADTAG));
        return nullptr;
    }
    auto holder = std::make_unique<CertificateHolder>();
    // For a message this is the certificate alone, not the bytes passed in, so the hash property
    // covers just the certificate.
    holder->encoded = Encode<X509, i2d_X509>(certificate.get());
    holder->serial = StoredSerial(certificate.get());
    holder->issuer = Encode<X509_NAME, i2d_X509_NAME>(X509_get_issuer_name(certificate.get()));
    holder->subject = Encode<X509_NAME, i2d_X509_NAME>(X509_get_subject_name(certificate.get()));
    holder->info.dwVersion = static_cast<DWORD>(X509_get_version(certificate.get()));
    holder->info.SerialNumber = Blob(holder->serial);
    holder->info.Issuer = Blob(holder->issuer);
    holder->info.Subject = Blob(holder->subject);
    holder->context.dwCertEncodingType = X509_ASN_ENCODING | (dwCertEncodingType & PKCS_7_ASN_ENCODING);
    holder->context.pbCertEncoded = holder->encoded.data();
    holder->context.cbCertEncoded = static_cast<DWORD>(holder->encoded.size());
    holder->context.pCertInfo = &holder->info;
    holder->certificate = std::move(certificate);
    SetLastError(ERROR_SUCCESS);
    return &holder.release()->context;
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT pCertContext) {
    // Deleting the holder frees the vectors and the X509 with it. A null context is accepted, as
    // deleting null does nothing.
    delete Holder(pCertContext);
    return TRUE;
}

DWORD CertGetNameStringW(PCCERT_CONTEXT pCertContext, DWORD dwType, DWORD dwFlags, void*, LPWSTR pszNameString,
                         DWORD cchNameString) {
    std::wstring name;
    if (pCertContext != nullptr && dwType == CERT_NAME_SIMPLE_DISPLAY_TYPE) {
        X509* certificate = Holder(pCertContext)->certificate.get();
        name = SimpleDisplayName((dwFlags & CERT_NAME_ISSUER_FLAG) ? X509_get_issuer_name(certificate)
                                                                     : X509_get_subject_name(certificate));
    }
    // Counts include the terminator. A seven-letter name needs 8; a buffer of 4 receives 3 letters
    // and a zero, and 4 is returned. With no name found, a null context or another dwType, the
    // result is an empty string and a count of 1.
    DWORD needed = static_cast<DWORD>(name.size()) + 1;
    if (pszNameString == nullptr || cchNameString == 0)
        return needed;
    DWORD copied = std::min(needed, cchNameString) - 1;
    std::copy_n(name.begin(), copied, pszNameString);
    pszNameString[copied] = L'\0';
    return copied + 1;
}

BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT pCertContext, DWORD dwPropId, void* pvData,
                                       DWORD* pcbData) {
    if (pCertContext == nullptr || pcbData == nullptr) {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return FALSE;
    }
    if (dwPropId != CERT_SHA1_HASH_PROP_ID) {
        SetLastError(static_cast<DWORD>(CRYPT_E_NOT_FOUND));
        return FALSE;
    }
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The hash is computed on each call, before the buffer is looked at, because its length also
    // answers the size query.
    if (!EVP_Digest(pCertContext->pbCertEncoded, pCertContext->cbCertEncoded, hash, &length, EVP_sha1(), nullptr)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    if (pvData == nullptr) {
        *pcbData = length;
        return TRUE;
    }
    // A short buffer is left untouched, and the caller learns the size to retry with: 20 bytes for
    // SHA-1.
    if (*pcbData < length) {
        *pcbData = length;
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    std::copy_n(hash, length, static_cast<BYTE*>(pvData));
    *pcbData = length;
    return TRUE;
}
