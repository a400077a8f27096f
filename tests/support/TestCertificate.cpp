/*
 * Builds X.509 certificates with OpenSSL and returns them as DER bytes. MakeCertificate fills in a
 * certificate and signs it with a key that lives only for that call; WrapInPkcs7 parses such DER
 * again and puts the certificate in a message to which it adds no signer. Both encode through
 * ToDer, and Sha1Hex hashes whatever bytes it is given. A step checked by Require throws
 * std::runtime_error when it fails, and the owning pointers then free what was made so far.
 */
#include "tests/support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

// The free function is part of the type, so the deleter holds no state and an owning pointer needs
// no argument for it.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const { Free(object); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;

void Require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

void AddEntry(X509_NAME* name, const char* field, const std::string& value) {
    // An empty value adds no entry. The first -1 lets OpenSSL measure the text, which thus ends at
    // its first NUL; the last two arguments append the entry as a name part of its own.
    if (!value.empty())
        Require(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                           reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0),
                "name entry");
}

// An ASN.1 integer with exactly the given contents bytes, a leading 0x00 kept.
void SetSerial(X509* certificate, const std::vector<std::uint8_t>& contents) {
    // Tag, length, contents: 00 8F becomes 02 02 00 8F, a positive number because of the leading
    // zero. The single length byte holds at most 127.
    std::vector<unsigned char> der{0x02, static_cast<unsigned char>(contents.size())};
    der.insert(der.end(), contents.begin(), contents.end());
    const unsigned char* at = der.data();
    ASN1_INTEGER* serial = d2i_ASN1_INTEGER(nullptr, &at, static_cast<long>(der.size()));
    Require(serial != nullptr, "serial");
    // The certificate takes a copy, so the local integer is still freed here.
    X509_set_serialNumber(certificate, serial);
    ASN1_INTEGER_free(serial);
}

template <class T, int (*Encoder)(const T*, unsigned char**)>
CertificateBytes ToDer(const T* object) {
    // The first call only measures. The second writes and moves its pointer past the end, hence
    // the separate variable.
    int length = Encoder(object, nullptr);
    Require(length > 0, "encoding");
    CertificateBytes bytes(static_cast<std::size_t>(length));
    unsigned char* at = bytes.data();
    Encoder(object, &at);
    return bytes;
}

}  // namespace

CertificateBytes MakeCertificate(const CertificateRequest& request) {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Require(key != nullptr, "key");
    X509Ptr certificate(X509_new());
    // Versions count from zero: 2 means X.509 v3.
    X509_set_version(certificate.get(), 2);
    SetSerial(certificate.get(), request.serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400L * 365);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    AddEntry(subject, "CN", request.subjectCommonName);
    AddEntry(subject, "O", request.subjectOrganization);
    if (request.issuerCommonName.empty()) {
        X509_set_issuer_name(certificate.get(), subject);
    } else {
        // The issuer then has this common name alone, without an organization, though the
        // certificate's own key still signs it.
        X509_NAME* issuer = X509_get_issuer_name(certificate.get());
        AddEntry(issuer, "CN", request.issuerCommonName);
    }
    // Signing comes last because the signature covers every field set above. It returns the
    // signature's size, so success is any positive number.
    Require(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing");
    return ToDer<X509, i2d_X509>(certificate.get());
}

CertificateBytes WrapInPkcs7(const CertificateBytes& der) {
    const unsigned char* at = der.data();
    X509Ptr certificate(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
    Require(certificate != nullptr, "certificate");
    Pkcs7Ptr message(PKCS7_new());
    // The type must be set first: it creates the signed-data part that the content and the
    // certificate go into.
    Require(PKCS7_set_type(message.get(), NID_pkcs7_signed) == 1, "message type");
    Require(PKCS7_content_new(message.get(), NID_pkcs7_data) == 1, "message content");
    Require(PKCS7_add_certificate(message.get(), certificate.get()) == 1, "message certificate");
    return ToDer<PKCS7, i2d_PKCS7>(message.get());
}

std::string Sha1Hex(const CertificateBytes& bytes) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Require(EVP_Digest(bytes.data(), bytes.size(), hash, &length, EVP_sha1(), nullptr) == 1, "hash");
    std::string text;
    // Two digits and the terminating NUL: byte 0x0A gives "0A", and SHA-1's 20 bytes give 40
    // characters.
    char digits[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", hash[i]);
        text += digits;
    }
    return text;
}

}  // namespace test_support
