// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test and its exam options as the judge reads them. Each is used only when it is a regular
// file opened without following a link and without blocking: a FIFO or a link put in its place
// is refused (the I/O code 5, and the log names the file and what it is), so no pupil can hang
// the judge or have it read another file. The test's bytes and fingerprint are kept while the
// file's device, inode, size and times stay the same, so a show of an unchanged test costs one
// stat; a file changed within 2 s of the look is read again, since an in-place write can keep
// its size and time.

#include "core/exam/AttemptEngine.h"
#include "core/exam/ExamPlan.h"
#include "core/runtime/Failures.h"

#include <QString>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace judge {

class TestFiles
{
public:
    // The test `name` as it stands; throws EInOutError as the quiz window's own slot would
    // (2 or 3 missing, 5 refused or not a regular file, 32 held by a writer).
    std::shared_ptr<const exam::TestBytes> test(const QString& name);
    // Whether the last test() found the file as it was cached (tests, benchmarks).
    bool lastWasCached() const { return m_lastCached; }
    // Logs why a show of the test failed, once for each new reason (a room of pupils showing a
    // missing test logs it once, not once a pupil).
    void noteFailedShow(const QString& name, const EInOutError& failure);

    // For a judge that reads a changed test off its event loop: whether test() would have to read
    // the file (it is not as cached); false too when opening it fails, which test() then tells.
    bool mustRead(const QString& name);
    // The whole file read where it may take its time (another thread): the bytes, or the I/O
    // code it failed with. Touches nothing of this object's.
    struct Read
    {
        std::shared_ptr<const exam::TestBytes> bytes;
        int code = 0;
        struct stat st
        {
        };
    };
    static Read readWhole(const QString& name);
    // Keeps what readWhole gave, and returns the bytes to use (shared with the cached ones when
    // the same), or throws its failure.
    std::shared_ptr<const exam::TestBytes> keep(const QString& name, const Read& read);

    // The exam options of the test `questionsFile` under the installation's `settingsFile`;
    // throws EInOutError(5) when the options file is there but not a regular file.
    static exam::ExamOptions options(const QString& questionsFile, const QString& settingsFile,
                                     bool seedAllowed);

private:
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{}, changed{};
        bool operator==(const Stamp& o) const;
    };
    QString m_name;
    Stamp m_stamp;
    std::shared_ptr<const exam::TestBytes> m_cached;
    bool m_lastCached = false;
    QString m_lastFailure;
};

// What a file type is called in the log ("a FIFO", "a link").
const char* fileKind(mode_t mode);

} // namespace judge
