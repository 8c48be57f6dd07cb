// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a new version of a file beside it and puts it in the old one's place only when it is
// whole, so a reader never meets a half-written file and a failure leaves the old one as it was.
// The new version keeps who may use the old one: its owner, group, mode and extended attributes
// (ACLs among them). A symbolic link is followed, the file it points to replaced, only in a folder
// no one else may write; in any other it is refused (core/questions/FolderEntry.h), and only a
// file opened as a regular one is replaced. While it writes, it holds the writers' lock
// (core/questions/FileLocks.h), so it never replaces a file that the editor has open for writing.
//
// Failures are ReplaceError; their messages are Russian, as they are meant for the teacher's
// commands.

#include "core/runtime/Failures.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace questions {

class ReplaceError : public Exception
{
public:
    enum class Kind
    {
        System,             // a refused request; systemError() tells why
        NotRegularFile,     // the target is a device, a FIFO, a folder...
        SameFile,           // the output is the input (refuseSameFile)
        AccessNotKept,      // the new version could not get the old one's owner, mode or attributes
        OpenInEditor,       // a writer has the file open: the editor
        BeingReplaced,      // another command is replacing it
        HeldByAnother,      // another program holds it without sharing it
        LinkInSharedFolder, // a symbolic link in a folder others may write
    };
    ReplaceError(Kind kind, const QString& path, const QString& message, int systemError = 0);
    Kind kind() const noexcept { return m_kind; }
    const QString& path() const noexcept { return m_path; }
    // The errno of the refused request, for Kind::System (and AccessNotKept); otherwise 0.
    int systemError() const noexcept { return m_systemError; }

private:
    Kind m_kind;
    QString m_path;
    int m_systemError;
};

// Refuses an output that is the same file as the input (after links are followed), which writing
// would destroy before it is read. Nothing is refused when either does not exist yet.
void refuseSameFile(const QString& input, const QString& output);

// A file-size limit then fails a write (EFBIG) instead of ending the process with SIGXFSZ.
void ignoreFileSizeSignal();

class ReplacingWriter
{
public:
    // Starts the new version of `target` (which need not exist yet). Fails at once, before any
    // content is written, when the target may not or cannot be replaced.
    //
    // `Locking::None` is for a file that no editor opens (a report, an export): it takes no
    // writers' lock, so it leaves no lock file beside the target.
    enum class Locking
    {
        Writers,
        None,
    };
    explicit ReplacingWriter(const QString& target, Locking locking = Locking::Writers);
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;
    // Without commit(), the new version is dropped and the target stays as it was.
    ~ReplacingWriter();

    // Appends to the new version; fails naming the real cause.
    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Hands what is held back to the new version, so that a refusal (a full disk, a file-size
    // limit) comes now, before anything else is done on the strength of it.
    void flush();
    // Puts the new version, flushed to disk, in the target's place.
    void commit();

    const QString& target() const { return m_target; }
    // The file that is replaced: the target with its links followed.
    QString resolvedTarget() const;
    // The old file, open for reading (-1 when there was none or it may not be read).
    int oldFile() const;

    struct State;

private:
    QString m_target;
    std::unique_ptr<State> m_state;
};

// Holds the writers' lock of `path` while it lives, as a ReplacingWriter of it would, for a file
// that goes with it and is written under the same lock (a test's exam options): no editor has
// the test open meanwhile, and no other writer replaces either. Fails as the writer does when
// another writer has it.
class WritersLock
{
public:
    explicit WritersLock(const QString& path);
    WritersLock(const WritersLock&) = delete;
    WritersLock& operator=(const WritersLock&) = delete;
    ~WritersLock();

private:
    int m_fd = -1;
};

} // namespace questions
