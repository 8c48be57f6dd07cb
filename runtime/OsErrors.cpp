#include "runtime/OsErrors.h"

#include <cerrno>

namespace rt {

int windowsErrorCode(int posixErrno, bool pathMissing)
{
    switch (posixErrno) {
    case ENOENT:
        return pathMissing ? kErrorPathNotFound : kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return kErrorAccessDenied;
    case EBADF:
        return 6; // invalid handle
    case ENOMEM:
        return 8; // not enough memory
    case ENXIO:
    case ENODEV:
        return 21; // device not ready
    case ESPIPE:
        return 25; // seek error
    case ETXTBSY:
    case EWOULDBLOCK:
        return kErrorSharingViolation;
    case EEXIST:
        return 80; // file exists
    case EINVAL:
        return 87; // invalid parameter
    case ENOSPC:
        return 112; // disk full (code 101 is kept for a write the system took only part of)
    case ENAMETOOLONG:
        return 206; // file name too long
    case EFBIG:
        return 223; // file too large
    case EIO:
        return 1117; // device I/O error
    case EDQUOT:
        return 1295; // disk quota exceeded
    case ELOOP:
        return 1921; // name cannot be resolved
    default:
        return kErrorGeneralFailure;
    }
}

} // namespace rt
