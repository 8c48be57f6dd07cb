// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the teacher's workspace writes a test back: through the replacing writer (the writers'
// lock, owner, group and mode kept, never a half-written file), a copy of the old test kept
// first, and nothing written when the file changed on disk since it was opened (another
// teacher, an import).

#include "core/questions/FileStamp.h"
#include "core/questions/QuestionTable.h"
#include "core/runtime/Failures.h"

#include <QString>

namespace questions {

// The file changed on disk after it was opened: nothing was written.
class ChangedOnDisk : public Exception
{
public:
    explicit ChangedOnDisk(const QString& path);
};

// Writes `table` to `path`, keeping a copy of the old test first (core/questions/Backups.h),
// unless the file is no longer what `opened` says; returns the new file's stamp. Fails with
// ChangedOnDisk, ReplaceError or EInOutError, the file untouched.
FileStamp saveTable(const QString& path, const QuestionTable& table, const FileStamp& opened);

} // namespace questions
