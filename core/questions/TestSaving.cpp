// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/TestSaving.h"

#include "core/questions/Backups.h"
#include "core/questions/ReplacingWriter.h"
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>

namespace questions {

ChangedOnDisk::ChangedOnDisk(const QString& path)
    : Exception(QCoreApplication::translate(
                    "QuestionFiles",
                    "Тест %1 изменён на диске после того, как был открыт (другим учителем или "
                    "импортом); ничего не записано.")
                    .arg(path))
{
}

FileStamp saveTable(const QString& path, const QuestionTable& table, const FileStamp& opened)
{
    ReplacingWriter writer(path); // holds the writers' lock from here on
    // The very file the writer will replace, as it opened it: compared and copied under the lock.
    const int old = writer.oldFile();
    const FileStamp now = stampOfOpenFile(old);
    if (old < 0 && stampOf(writer.resolvedTarget()).exists)
        throw EInOutError(runtime::IoCode::AccessDenied);
    if (!(now == opened))
        throw ChangedOnDisk(path);
    writer.write(table.bytes());
    writer.flush(); // a full disk refuses the new test before the copies move
    if (now.exists)
        keepBackup(writer.resolvedTarget(), old);
    writer.commit();
    return stampOf(path);
}

} // namespace questions
