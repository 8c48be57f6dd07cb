#pragma once
// The questions file's failures are numbered as the Windows system error codes, which is what
// the messages of EInOutError are keyed on. This maps a POSIX errno onto that numbering.

namespace rt {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorSharingViolation = 32;
// Reasons without a closer Windows code; its message "I/O error 31" claims nothing false.
constexpr int kErrorGeneralFailure = 31;

// `pathMissing` tells an ENOENT whose folder is gone (code 3) from a missing file (code 2).
int windowsErrorCode(int posixErrno, bool pathMissing = false);

} // namespace rt
