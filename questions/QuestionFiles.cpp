/*
 * Moves whole questions files between disk and a vector of fixed-size records, using a
 * QuestionSlot for the record access. Reading sizes the vector from the file's length. Writing
 * fills a temporary file, flushes it to disk and then renames it over the target; that order is
 * what protects the old file.
 */
#include "questions/QuestionFiles.h"

#include "questions/QuestionSlot.h"
#include "runtime/Failures.h"
#include "runtime/OsErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace questions {

std::vector<TQuestionRec> readAll(const QString& path, qint64* trailingBytes)
{
    QuestionSlot slot;
    slot.AttachName(path);
    slot.OpenExisting(kRecordSize);
    // The size is taken once: the whole records are read, and a last partial one only counted.
    const qint64 size = slot.size();
    // Integer division drops the partial record: a file of two records and 5 bytes gives two
    // records, with 5 in `trailingBytes`.
    std::vector<TQuestionRec> records(static_cast<std::size_t>(size / kRecordSize));
    for (TQuestionRec& rec : records)
        slot.ReadNext(rec);
    *trailingBytes = size % kRecordSize;
    slot.CloseSlot();
    return records;
}

void writeReplacing(const QString& path, const std::vector<TQuestionRec>& records)
{
    const QFileInfo target(path);
    // Made in the target's own folder because rename cannot cross file systems.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw Exception(
            QStringLiteral("Cannot create a file in %1: %2").arg(target.absolutePath(), temp.errorString()));
    const QString tempPath = temp.fileName();
    const QByteArray tempName = QFile::encodeName(tempPath);
    // The new file takes the permissions of the one it replaces, else the usual ones.
    struct stat st;
    mode_t mode;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        // Keeps the permission bits and drops the file type.
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(temp.handle(), mode);

    QuestionSlot slot;
    slot.AttachName(tempPath);
    slot.CreateEmpty(kRecordSize);
    for (const TQuestionRec& rec : records)
        slot.WriteNext(rec);
    slot.CloseSlot();
    if (::fsync(temp.handle()) != 0)
        throw EInOutError(runtime::ioCodeForErrno(errno));
    // From here the destructor no longer deletes the file, so a failed rename must unlink it.
    temp.setAutoRemove(false);
    temp.close();
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved first, since unlink may overwrite errno.
        const int err = errno;
        ::unlink(tempName.constData());
        throw EInOutError(runtime::ioCodeForErrno(err));
    }
}

} // namespace questions
