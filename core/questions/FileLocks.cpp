// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/FileLocks.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/types.h>

namespace questions {
namespace {

constexpr off_t kWritersByte = std::numeric_limits<off_t>::max() - 1;
constexpr off_t kReplacingByte = kWritersByte - 1;
// Everything below the two bytes: the contents, whatever their size.
constexpr off_t kContentsLength = kReplacingByte;

flock range(short type, off_t start, off_t length)
{
    flock l{};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    return l;
}

// True when a write lock of another holder covers part of the range. A read-lock probe conflicts
// with write locks only, so the read locks anyone may take are not seen.
bool writeLocked(int fd, off_t start, off_t length)
{
    flock l = range(F_RDLCK, start, length);
    return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

} // namespace

bool heldWithoutSharing(int fd)
{
    return writeLocked(fd, 0, kContentsLength);
}

LockConflict writerOf(int fd)
{
    if (heldWithoutSharing(fd))
        return LockConflict::NotShared;
    if (writeLocked(fd, kReplacingByte, 1))
        return LockConflict::Replacing;
    if (writeLocked(fd, kWritersByte, 1))
        return LockConflict::Editor;
    return LockConflict::None;
}

namespace {

LockConflict takeWritersLock(int fd, bool replacing, bool readLocksKeepOut)
{
    if (heldWithoutSharing(fd))
        return LockConflict::NotShared;
    flock l = replacing ? range(F_WRLCK, kReplacingByte, 2) : range(F_WRLCK, kWritersByte, 1);
    // A holder may let go between the refusal and the look at who it was: then try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int rc;
        do {
            rc = ::fcntl(fd, F_OFD_SETLK, &l);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0 || (errno != EAGAIN && errno != EACCES))
            return LockConflict::None; // locked, or a file system without locks, which shares everything
        const LockConflict holder = writerOf(fd);
        if (holder != LockConflict::None)
            return holder;
    }
    // Only read locks stand in the way: on the file they shut no writer out; on the lock file
    // only a writer could have taken them.
    return readLocksKeepOut ? LockConflict::Editor : LockConflict::None;
}

} // namespace

LockConflict lockForWriting(int fd, bool replacing)
{
    return takeWritersLock(fd, replacing, false);
}

LockConflict lockWritersFile(int fd, bool replacing)
{
    return takeWritersLock(fd, replacing, true);
}

} // namespace questions
