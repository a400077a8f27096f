/*
 * Checks what is read from a certificate (subject, issuer, serial number, thumbprint) and that
 * signature verification turns down files that carry no signature. Certificates are made in memory
 * by test_support and reach GetCertificateNames either as bytes, through FromBytes, or as a file
 * written by TempFolder. Each call fills a Names object, whose starting values show afterwards
 * which outputs were touched.
 */
#include "foundation/gui/Signatures.h"

#include "platform/win32/utf8.h"
#include "tests/support/TestCertificate.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace signatures_test {

namespace {

namespace fs = std::filesystem;
using test_support::CertificateBytes;

// The outputs start as "unset" rather than empty, because a certificate without a subject name
// gives an empty subject, and that must differ from an output nobody wrote.
struct Names {
    CString subject = L"unset";
    CString issuer = L"unset";
    CString serial = L"unset";
    CString thumbprint = L"unset";
    bool ok = false;
};

Names FromBytes(const CertificateBytes& bytes) {
    Names names;
    // The null path makes the function read the bytes; with a path the file is read instead.
    names.ok = GetCertificateNames(nullptr, bytes.data(), static_cast<DWORD>(bytes.size()), names.subject,
                                   names.issuer, names.serial, names.thumbprint);
    return names;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvalen-cert-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    CString Write(const std::string& name, const CertificateBytes& bytes) const {
        // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(m_path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return CString((m_path / name).wstring().c_str());
    }
    CString PathOf(const std::string& name) const { return CString((m_path / name).wstring().c_str()); }

private:
    fs::path m_path;
};

CString Wide(const std::string& text) { return CString(platform::Utf8ToWide(text).c_str()); }

TEST(CertificateNames, NamesSerialAndThumbprintOfACertificate) {
    // The serial number is given as raw bytes. In DER a leading zero keeps a number positive when
    // its next byte, here 0x8F, has the high bit set.
    CertificateBytes der = test_support::MakeCertificate({"Orvalen Signer", "", "Orvalen Root", {0x00, 0x8F, 0x01}});
    struct Case {
        const char* what;
        CertificateBytes bytes;
    } cases[] = {{"X.509", der}, {"PKCS #7", test_support::WrapInPkcs7(der)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Names names = FromBytes(c.bytes);
        EXPECT_TRUE(names.ok);
        EXPECT_EQ(names.subject, L"Orvalen Signer");
        EXPECT_EQ(names.issuer, L"Orvalen Root");
        EXPECT_EQ(names.serial, L"008F01");  // the leading zero byte stays
        // Both cases expect the SHA-1 of der itself, so for PKCS #7 the certificate inside is
        // hashed and not the wrapper around it. Twenty hash bytes make 40 hex digits.
        EXPECT_EQ(names.thumbprint, Wide(test_support::Sha1Hex(der)));
        EXPECT_EQ(names.thumbprint.GetLength(), 40);
    }
}

TEST(CertificateNames, FromAFileTheGivenBytesAreNotUsed) {
    TempFolder folder;
    CertificateBytes inFile = test_support::MakeCertificate({"In File", "", "", {0x42}});
    // Both certificates are valid and differ in name and serial number, so the result shows which
    // was read: 42 from the file, 43 from the bytes.
    CertificateBytes given = test_support::MakeCertificate({"Given", "", "", {0x43}});
    CString path = folder.Write("signer.cer", inFile);
    Names names;
    EXPECT_TRUE(GetCertificateNames(path, given.data(), static_cast<DWORD>(given.size()), names.subject,
                                    names.issuer, names.serial, names.thumbprint));
    EXPECT_EQ(names.subject, L"In File");
    EXPECT_EQ(names.serial, L"42");
}

TEST(CertificateNames, FailuresLeaveTheNamesAlone) {
    TempFolder folder;
    CertificateBytes der = test_support::MakeCertificate({"Signer", "", "", {0x01}});
    CString bad = folder.Write("bad.cer", {'n', 'o', 'p', 'e'});
    // The last two cases pair the valid der with an unusable path: falling back to the bytes would
    // make the call succeed and the test fail.
    const struct {
        const char* what;
        CString path;
        CertificateBytes bytes;
    } cases[] = {
        {"no bytes", CString(), {}},
        {"bad bytes", CString(), {0x30, 0x82, 0x01}},
        {"certificate cut short", CString(), CertificateBytes(der.begin(), der.end() - 10)},
        {"missing file", folder.PathOf("missing.cer"), der},
        {"file with bad bytes", bad, der},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Names names;
        // An empty path in the table stands for no file and must become null, so that the bytes
        // are what is read.
        LPCWSTR path = c.path.IsEmpty() ? nullptr : static_cast<LPCWSTR>(c.path);
        EXPECT_FALSE(GetCertificateNames(path, c.bytes.empty() ? nullptr : c.bytes.data(),
                                         static_cast<DWORD>(c.bytes.size()), names.subject, names.issuer,
                                         names.serial, names.thumbprint));
        EXPECT_EQ(names.subject, L"unset");
        EXPECT_EQ(names.thumbprint, L"unset");
    }
}

TEST(CertificateNames, CertificateWithoutSubjectNameIsNotEnough) {
    Names names = FromBytes(test_support::MakeCertificate({"", "", "Orvalen Root", {0x01}}));
    EXPECT_FALSE(names.ok);
    // Unlike the failures above, this one does write its outputs: the subject turns from "unset"
    // to empty, and the issuer and serial number are filled in although the result is false.
    EXPECT_EQ(names.subject, L"");
    EXPECT_EQ(names.issuer, L"Orvalen Root");
    EXPECT_EQ(names.serial, L"01");
}

TEST(FileSignature, NoFileVerifies) {
    TempFolder folder;
    CString certificate = folder.Write("signer.cer", test_support::MakeCertificate({"Signer", "", "", {0x01}}));
    CString program = folder.Write("program", {0x7F, 'E', 'L', 'F'});
    for (const CString& path : {certificate, program, folder.PathOf("missing")}) {
        SCOPED_TRACE(std::wstring(path));
        EXPECT_FALSE(VerifyFileSignature(path, nullptr, nullptr, nullptr));
        // These strings equal the serial number and subject of signer.cer, yet even for that file
        // the answer stays false.
        EXPECT_FALSE(VerifyFileSignature(path, "01", nullptr, "Signer"));
        EXPECT_FALSE(VerifyMakerSignature(path));
    }
    EXPECT_FALSE(VerifyFileSignature(nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(VerifyMakerSignature(nullptr));
}

}  // namespace

}  // namespace signatures_test
