// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace runtime {
namespace {

// One row ties an errno to both its code and its words, so ioCodeForErrno and systemCause cannot
// disagree about which errors are known.
struct ErrnoMeaning
{
    int posixErrno;
    IoCode code;
    const char* cause; // null: the system's own description
};

// QT_TRANSLATE_NOOP only marks a text for the translation tools; systemCause translates it at the
// time of the call, under the same "OsErrors" context. A row with nullptr still gives a code,
// while its words come from the C library.
constexpr ErrnoMeaning kMeanings[] = {
    {ENOENT, IoCode::FileNotFound,
     QT_TRANSLATE_NOOP("OsErrors", "нет такого файла или папки (No such file or directory)")},
    {ENOTDIR, IoCode::PathNotFound, QT_TRANSLATE_NOOP("OsErrors", "часть пути — не папка (Not a directory)")},
    {EMFILE, IoCode::TooManyOpenFiles, nullptr},
    {ENFILE, IoCode::TooManyOpenFiles, nullptr},
    {EACCES, IoCode::AccessDenied, QT_TRANSLATE_NOOP("OsErrors", "нет прав (Permission denied)")},
    {EPERM, IoCode::AccessDenied, QT_TRANSLATE_NOOP("OsErrors", "нет прав (Permission denied)")},
    {EROFS, IoCode::AccessDenied,
     QT_TRANSLATE_NOOP("OsErrors", "диск только для чтения (Read-only file system)")},
    {EISDIR, IoCode::AccessDenied, QT_TRANSLATE_NOOP("OsErrors", "это папка (Is a directory)")},
    {EBADF, IoCode::InvalidHandle, nullptr},
    {ENOMEM, IoCode::NotEnoughMemory, QT_TRANSLATE_NOOP("OsErrors", "не хватает памяти (Out of memory)")},
    {ENXIO, IoCode::DeviceNotReady, nullptr},
    {ENODEV, IoCode::DeviceNotReady, nullptr},
    {ESPIPE, IoCode::SeekError, nullptr},
    {ETXTBSY, IoCode::SharingViolation, nullptr},
    {EWOULDBLOCK, IoCode::SharingViolation, nullptr},
    {EEXIST, IoCode::FileExists, nullptr},
    {EINVAL, IoCode::InvalidParameter, nullptr},
    {ENOSPC, IoCode::NoSpaceLeft, QT_TRANSLATE_NOOP("OsErrors", "диск заполнен (Disk full)")},
    {ENAMETOOLONG, IoCode::NameTooLong, nullptr},
    {EFBIG, IoCode::FileTooLarge,
     QT_TRANSLATE_NOOP("OsErrors", "файл больше, чем позволено (File too large)")},
    {EIO, IoCode::DeviceIoError, QT_TRANSLATE_NOOP("OsErrors", "сбой диска (Input/output error)")},
    {EDQUOT, IoCode::QuotaExceeded,
     QT_TRANSLATE_NOOP("OsErrors", "исчерпана дисковая квота (Disk quota exceeded)")},
    {ELOOP, IoCode::NameNotResolved, nullptr},
};

// Scans from the top and returns the first match; null means the errno has no row, which both
// callers must handle.
const ErrnoMeaning* meaningOf(int posixErrno)
{
    for (const ErrnoMeaning& m : kMeanings) {
        if (m.posixErrno == posixErrno)
            return &m;
    }
    return nullptr;
}

} // namespace

IoCode ioCodeForErrno(int posixErrno, bool pathMissing)
{
    // The table has one code per errno, so the second meaning of ENOENT is settled before the
    // lookup. For any other errno `pathMissing` changes nothing, and an errno without a row
    // becomes GeneralFailure.
    if (posixErrno == ENOENT && pathMissing)
        return IoCode::PathNotFound;
    const ErrnoMeaning* m = meaningOf(posixErrno);
    return m ? m->code : IoCode::GeneralFailure;
}

QString systemCause(int posixErrno)
{
    if (const ErrnoMeaning* m = meaningOf(posixErrno); m && m->cause)
        return QCoreApplication::translate("OsErrors", m->cause);
    // strerrordesc_np ignores the locale, so the inserted description stays English. It returns
    // null for a number it does not know, and then the number itself is shown: 9999 ends the text
    // with "9999".
    const char* description = ::strerrordesc_np(posixErrno);
    return description ? QCoreApplication::translate("OsErrors", "ошибка системы (%1)")
                             .arg(QString::fromLatin1(description))
                       : QCoreApplication::translate("OsErrors", "ошибка системы %1").arg(posixErrno);
}

// A write may take only part of the buffer: if 4096 of 10000 bytes go out, the next round offers
// the other 5904. With a size of 0 nothing is written and the result is 0. After a failure the
// bytes already taken stay written, and the caller is not told how many.
int writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, static_cast<size_t>(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : ENOSPC;
        data += put;
        size -= put;
    }
    return 0;
}

} // namespace runtime
