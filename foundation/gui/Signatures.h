// Certificates of signed files: a certificate's names, serial number and
// thumbprint, and the check of a file's signature, optionally against an
// expected signer.
//
// Files here carry no signature that can be checked: the system's trust check
// reports every file as not signed, so both checks always answer false, and
// the first check logs (start-up category) that signatures cannot be checked.
#pragma once

#include "platform/mfc/afx.h"

// The names of a certificate: from the whole file at path, or, when path is
// null, from the given bytes (X.509 or PKCS #7, DER). subject and issuer get
// their simple display names, serial the serial number and thumbprint the
// SHA-1 hash, both as upper-case hexadecimal, most significant byte first.
// True when all four texts are non-empty.
bool GetCertificateNames(LPCWSTR path, const BYTE* bytes, DWORD byteCount, CString& subject, CString& issuer,
                         CString& serial, CString& thumbprint);

// Whether the file's signature is valid and, for each expected value given
// (serial and thumbprint in the forms above, subject as the simple display
// name, in the ANSI code page), its signer matches it exactly.
bool VerifyFileSignature(LPCWSTR path, LPCSTR expectedSerial, LPCSTR expectedThumbprint, LPCSTR expectedSubject);

// VerifyFileSignature against the maker's code-signing certificate.
bool VerifyMakerSignature(LPCWSTR path);
