#include "foundation/gui/Signatures.h"

#include "foundation/Log.h"
#include "foundation/PathHelpers.h"
#include "platform/shell/wincrypt.h"
#include "platform/shell/wintrust.h"

#include <atomic>
#include <cwchar>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kSha1Bytes = 20;

// The maker's code-signing certificate. This build has none: empty texts,
// which no signer's names match, so the maker's check never passes.
constexpr const char kMakerSerial[] = "";
constexpr const char kMakerThumbprint[] = "";

// Upper-case hexadecimal, two digits per byte, in the order given.
CString HexText(const BYTE* bytes, DWORD count) {
    CString text;
    for (DWORD i = 0; i < count; ++i)
        text.AppendFormat(L"%02X", bytes[i]);
    return text;
}

bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>& bytes) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return false;
    ULONGLONG length = file.GetLength();
    if (length > 0xFFFFFFFFull)
        return false;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes.empty() || file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
}

void SetSimpleDisplayName(PCCERT_CONTEXT context, DWORD flags, CString& name) {
    DWORD length = ::CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, nullptr, 0);
    if (length == 0)
        return;
    std::vector<wchar_t> text(length, L'\0');
    ::CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, text.data(), length);
    name = text.data();
}

// The serial is stored least significant byte first.
CString SerialText(PCCERT_CONTEXT context) {
    const CRYPT_INTEGER_BLOB& serial = context->pCertInfo->SerialNumber;
    std::vector<BYTE> bytes(serial.pbData, serial.pbData + serial.cbData);
    return HexText(std::vector<BYTE>(bytes.rbegin(), bytes.rend()).data(), serial.cbData);
}

void SetThumbprint(PCCERT_CONTEXT context, CString& thumbprint) {
    BYTE hash[kSha1Bytes];
    DWORD size = sizeof hash;
    if (::CertGetCertificateContextProperty(context, CERT_SHA1_HASH_PROP_ID, hash, &size))
        thumbprint = HexText(hash, size);
}

void LogSignaturesUncheckable() {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        LogMessage(CAT_INIT, L"File signatures cannot be checked here: every file counts as not signed\n");
}

}  // namespace

bool GetCertificateNames(LPCWSTR path, const BYTE* bytes, DWORD byteCount, CString& subject, CString& issuer,
                         CString& serial, CString& thumbprint) {
    std::vector<BYTE> fileBytes;
    if (path != nullptr) {
        if (!ReadWholeFile(path, fileBytes))
            return false;
        bytes = fileBytes.data();
        byteCount = static_cast<DWORD>(fileBytes.size());
    }
    if (bytes == nullptr || byteCount == 0)
        return false;
    struct ContextFree {
        void operator()(PCCERT_CONTEXT context) const { ::CertFreeCertificateContext(context); }
    };
    std::unique_ptr<const CERT_CONTEXT, ContextFree> context(
        ::CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, bytes, byteCount));
    if (!context)
        return false;
    SetSimpleDisplayName(context.get(), 0, subject);
    SetSimpleDisplayName(context.get(), CERT_NAME_ISSUER_FLAG, issuer);
    serial = SerialText(context.get());
    SetThumbprint(context.get(), thumbprint);
    return !subject.IsEmpty() && !issuer.IsEmpty() && !serial.IsEmpty() && !thumbprint.IsEmpty();
}

bool VerifyFileSignature(LPCWSTR path, LPCSTR expectedSerial, LPCSTR expectedThumbprint, LPCSTR expectedSubject) {
    // No file has a path beyond the longest one: a cut path would name another.
    if (path == nullptr || std::wcslen(path) >= kLongestPath)
        return false;
    const CString file(path);

    WINTRUST_FILE_INFO fileInfo{sizeof(WINTRUST_FILE_INFO), file, nullptr, nullptr};
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG result = ::WinVerifyTrust(nullptr, &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(nullptr, &action, &data);
    if (result != ERROR_SUCCESS) {
        LogSignaturesUncheckable();
        return false;
    }
    // A file here embeds no signed message whose signer could be compared with
    // the expected values, so a file that passed is still not shown to come
    // from that signer; without expected values it counts as signed.
    return expectedSerial == nullptr && expectedThumbprint == nullptr && expectedSubject == nullptr;
}

bool VerifyMakerSignature(LPCWSTR path) { return VerifyFileSignature(path, kMakerSerial, kMakerThumbprint, nullptr); }
