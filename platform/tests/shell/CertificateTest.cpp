/*
 * Tests the certificate functions on certificates built in memory: names, serial number, hash,
 * PKCS #7 messages and the refusal of bad bytes. Create turns bytes into an owning Context, and
 * the tests read either its fields or the results of calls made on it. Where a call is meant to
 * fail, GetLastError is read directly afterwards, before another call can change it.
 */
#include "platform/shell/wincrypt.h"
#include "platform/win32/utf8.h"
#include "tests/support/TestCertificate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform_certificate_test {

namespace {

using test_support::CertificateBytes;

// unique_ptr calls its deleter only for a non-null pointer, so a context that could not be created
// needs no special care.
struct ContextFree {
    void operator()(PCCERT_CONTEXT context) const { CertFreeCertificateContext(context); }
};
using Context = std::unique_ptr<const CERT_CONTEXT, ContextFree>;

// The default type accepts a plain certificate as well as a PKCS #7 message; a caller can narrow
// it to one of them. Failure gives an empty Context.
Context Create(const CertificateBytes& bytes, DWORD type = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING) {
    return Context(CertCreateCertificateContext(type, bytes.data(), static_cast<DWORD>(bytes.size())));
}

// Asks for the length with no buffer, then fetches the text. The length counts the terminator:
// Signer gives 7 and is cut to 6 characters, and an empty name gives 1 and ends up as an empty
// string.
std::wstring Name(PCCERT_CONTEXT context, DWORD flags) {
    DWORD length = CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, nullptr, 0);
    // Filling with question marks makes characters the second call did not write show up in the
    // comparison.
    std::wstring text(length, L'?');
    EXPECT_EQ(CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, text.data(), length),
              length);
    text.resize(length - 1);
    return text;
}

TEST(Certificate, SimpleDisplayNamesOfSubjectAndIssuer) {
    // Each request gives the common name, organisation, issuer name and serial number. The rows go
    // through the fallback: common name first, then organisation, then an empty name rather than a
    // failure.
    struct Case {
        const char* what;
        test_support::CertificateRequest request;
        std::wstring subject;
        std::wstring issuer;
    } cases[] = {
        {"common names", {"Signer Ä", "Maker Ltd", "Root CA", {0x01}}, L"Signer Ä", L"Root CA"},
        {"organisation when no common name", {"", "Maker Ltd", "Root CA", {0x01}}, L"Maker Ltd", L"Root CA"},
        {"no name at all", {"", "", "Root CA", {0x01}}, L"", L"Root CA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bytes are a temporary that is gone after this statement, so the context must not
        // depend on the caller's buffer.
        Context context = Create(test_support::MakeCertificate(c.request));
        ASSERT_TRUE(context);
        EXPECT_EQ(Name(context.get(), 0), c.subject);
        EXPECT_EQ(Name(context.get(), CERT_NAME_ISSUER_FLAG), c.issuer);
    }
}

TEST(Certificate, NameIsCutToTheBuffer) {
    Context context = Create(test_support::MakeCertificate({"Signer", "", "", {0x01}}));
    ASSERT_TRUE(context);
    // Room for three letters and the terminator: Signer becomes Sig and the call returns 4. The x
    // characters make sure the terminator comes from the call.
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(CertGetNameStringW(context.get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, buffer, 4), 4u);
    EXPECT_EQ(std::wstring(buffer), L"Sig");
}

// The bytes 00 8F 12 34 come back as 34 12 8F 00. The zero must be kept, because 8F has its top
// bit set and would otherwise read as a negative number.
TEST(Certificate, SerialIsStoredLeastSignificantFirstWithItsLeadingZero) {
    Context context = Create(test_support::MakeCertificate({"Signer", "", "", {0x00, 0x8F, 0x12, 0x34}}));
    ASSERT_TRUE(context);
    const CRYPT_INTEGER_BLOB& serial = context->pCertInfo->SerialNumber;
    EXPECT_EQ(std::vector<BYTE>(serial.pbData, serial.pbData + serial.cbData),
              (std::vector<BYTE>{0x34, 0x12, 0x8F, 0x00}));
}

TEST(Certificate, Sha1HashOfTheEncodedCertificate) {
    CertificateBytes der = test_support::MakeCertificate({"Signer", "", "", {0x05}});
    Context context = Create(der);
    ASSERT_TRUE(context);
    DWORD size = 0;
    // With no buffer the call only reports the size needed, which is 20 bytes for SHA-1.
    ASSERT_TRUE(CertGetCertificateContextProperty(context.get(), CERT_SHA1_HASH_PROP_ID, nullptr, &size));
    ASSERT_EQ(size, 20u);
    BYTE hash[20];
    ASSERT_TRUE(CertGetCertificateContextProperty(context.get(), CERT_SHA1_HASH_PROP_ID, hash, &size));
    std::string hex;
    for (BYTE b : hash) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        hex += digits;
    }
    EXPECT_EQ(hex, test_support::Sha1Hex(der));

    // One byte too few must fail with ERROR_MORE_DATA, whereas a property the context does not
    // have gives CRYPT_E_NOT_FOUND.
    DWORD small = 19;
    EXPECT_FALSE(CertGetCertificateContextProperty(context.get(), CERT_SHA1_HASH_PROP_ID, hash, &small));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_FALSE(CertGetCertificateContextProperty(context.get(), 99, nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_NOT_FOUND));
}

TEST(Certificate, Pkcs7MessageGivesItsFirstCertificateOnlyWhenAskedFor) {
    CertificateBytes der = test_support::MakeCertificate({"Signer", "", "Root CA", {0x07}});
    CertificateBytes message = test_support::WrapInPkcs7(der);
    Context context = Create(message);
    ASSERT_TRUE(context);
    EXPECT_EQ(Name(context.get(), 0), L"Signer");
    // The context holds the certificate taken out of the message, not the message around it.
    EXPECT_EQ(CertificateBytes(context->pbCertEncoded, context->pbCertEncoded + context->cbCertEncoded), der);

    EXPECT_FALSE(Create(message, X509_ASN_ENCODING));
}

TEST(Certificate, BadBytesMakeNoContext) {
    CertificateBytes der = test_support::MakeCertificate({"Signer", "", "", {0x01}});
    // The first entry announces three bytes of content but only two follow. All three entries must
    // end in the same error code.
    std::vector<CertificateBytes> bad = {
        {0x30, 0x03, 0x02, 0x01},                            // cut short
        CertificateBytes(der.begin(), der.begin() + 40),     // a certificate cut short
        {'n', 'o', 't', ' ', 'a', ' ', 'c', 'e', 'r', 't'},  // no DER at all
    };
    for (const CertificateBytes& bytes : bad) {
        EXPECT_FALSE(Create(bytes));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_ASN1_BADTAG));
    }
    EXPECT_EQ(CertCreateCertificateContext(X509_ASN_ENCODING, nullptr, 0), nullptr);
}

}  // namespace

}  // namespace platform_certificate_test
