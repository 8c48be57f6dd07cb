// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file slot through which a window reads or writes the questions file. Each window that
// needs the file has a slot of its own, so one window's position, writes and close never touch
// another's. Every operation either succeeds or throws EInOutError; nothing is cached or
// buffered, and each transfer is one system request of exactly one record.
//
// OpenExisting asks only for reading, so a file that may be read but not written serves the
// quiz. CreateEmpty holds the writers' lock (core/questions/FileLocks.h) from its open to the close:
// a second writer is refused with the sharing failure (32), readers never are. It writes only a
// regular file, and never through a link in a folder others may write (core/questions/FolderEntry.h).

#include "core/questions/QuestionRec.h"

#include <QString>
#include <functional>

class QuestionSlot
{
public:
    QuestionSlot() = default;
    QuestionSlot(const QuestionSlot&) = delete;
    QuestionSlot& operator=(const QuestionSlot&) = delete;
    // A slot still open is closed quietly, without a failure.
    ~QuestionSlot();

    // Only on a closed slot; an open file would otherwise be left unreachable.
    void AttachName(const QString& name);
    // Called with the attached name and the open file, under the writers' lock, before a
    // non-empty file is emptied; a failure it throws is the create's, and the file stays as it was.
    using BeforeEmptying = std::function<void(const QString& name, int fd)>;

    void OpenExisting(int recordSize = kRecordSize);
    void CreateEmpty(int recordSize = kRecordSize, const BeforeEmptying& beforeEmptying = {});
    bool AtEnd();
    void ReadNext(TQuestionRec& buffer);
    void WriteNext(const TQuestionRec& record);
    void CloseSlot();

    bool isOpen() const { return m_fd >= 0; }
    // The open file's size in bytes.
    qint64 size() const;
    const QString& attachedName() const { return m_name; }

private:
    int openFile(int flags) const;

    QString m_name;
    int m_fd = -1;
    int m_lockFd = -1; // the writers' lock file while CreateEmpty's file is open
    int m_recordSize = kRecordSize;
};
