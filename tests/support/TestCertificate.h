// Certificates made by a test: a self-signed X.509 certificate with the names
// and serial number the test chooses, in DER, alone or in a PKCS #7
// signed-data message that carries only certificates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

using CertificateBytes = std::vector<std::uint8_t>;

struct CertificateRequest {
    std::string subjectCommonName;     // empty: no common name
    std::string subjectOrganization;   // empty: none
    std::string issuerCommonName;      // empty: the subject's names
    std::vector<std::uint8_t> serial;  // DER integer contents, most significant byte first
};

// DER of a certificate signed with a fresh key.
CertificateBytes MakeCertificate(const CertificateRequest& request);

// DER of a PKCS #7 signed-data message holding the certificate.
CertificateBytes WrapInPkcs7(const CertificateBytes& certificate);

// The SHA-1 of bytes in upper-case hexadecimal.
std::string Sha1Hex(const CertificateBytes& bytes);

}  // namespace test_support
