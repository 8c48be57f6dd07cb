// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/OsErrors.h"

#include <cerrno>

namespace runtime {

IoCode ioCodeForErrno(int posixErrno, bool pathMissing)
{
    switch (posixErrno) {
    case ENOENT:
        return pathMissing ? IoCode::PathNotFound : IoCode::FileNotFound;
    case ENOTDIR:
        return IoCode::PathNotFound;
    case EMFILE:
    case ENFILE:
        return IoCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return IoCode::AccessDenied;
    case EBADF:
        return IoCode::InvalidHandle;
    case ENOMEM:
        return IoCode::NotEnoughMemory;
    case ENXIO:
    case ENODEV:
        return IoCode::DeviceNotReady;
    case ESPIPE:
        return IoCode::SeekError;
    case ETXTBSY:
    case EWOULDBLOCK:
        return IoCode::SharingViolation;
    case EEXIST:
        return IoCode::FileExists;
    case EINVAL:
        return IoCode::InvalidParameter;
    case ENOSPC:
        return IoCode::NoSpaceLeft;
    case ENAMETOOLONG:
        return IoCode::NameTooLong;
    case EFBIG:
        return IoCode::FileTooLarge;
    case EIO:
        return IoCode::DeviceIoError;
    case EDQUOT:
        return IoCode::QuotaExceeded;
    case ELOOP:
        return IoCode::NameNotResolved;
    default:
        return IoCode::GeneralFailure;
    }
}

} // namespace runtime
