// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/QuestionBackups.h"
#include "core/runtime/OsErrors.h"

#include "tools/Command.h"

#include "core/questions/Backups.h"
#include "core/questions/QuestionRec.h"
#include "core/questions/QuestionsFolder.h"
#include "core/questions/ReplacingWriter.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tools {
namespace {

// Lists the numbered copies of a questions file and puts a chosen one back byte for byte. Both
// commands take their arguments through parseArguments, return at once when it sets exitNow, and
// fall back to questionsFileName() when no file is named. A restore runs in a fixed order: open
// the copy, stream it into a ReplacingWriter, keep the present contents as a new copy, commit.
// Each failure return comes before commit(), which is what lets the messages promise an unchanged
// file.
const char* const kBackupsHelp = QT_TRANSLATE_NOOP(
    "quiz-questions", "Использование: quiz-questions backups [ФАЙЛ]\n"
                      "Показывает копии файла вопросов (по умолчанию tovi.rec из папки вопросов), которые\n"
                      "редактор вопросов сохраняет, прежде чем очистить файл: ФАЙЛ.1 — самая новая, затем\n"
                      "ФАЙЛ.2 и так далее, не больше 9. Копию возвращает команда restore.\n");

const char* const kRestoreHelp = QT_TRANSLATE_NOOP(
    "quiz-questions",
    "Использование: quiz-questions restore НОМЕР [ФАЙЛ]\n"
    "Возвращает в файл вопросов (по умолчанию tovi.rec из папки вопросов) копию с этим\n"
    "номером (его показывает команда backups), байт в байт. Файл заменяется только целиком;\n"
    "его владелец, группа и права остаются прежними. Непустое текущее содержимое, если оно\n"
    "не совпадает с копией, само сохраняется как новая копия ФАЙЛ.1, так что и его можно вернуть.\n"
    "Пока файл открыт в редакторе вопросов, восстановить его нельзя.\n");

// Whole records are counted by integer division and a leftover is reported apart: a size of 3 *
// kRecordSize + 5 gives 3 questions and 5 more bytes, while an exact multiple gives the count
// alone.
QString questionsCount(qint64 size)
{
    QString text = QCoreApplication::translate("quiz-questions", "вопросов: %1").arg(size / kRecordSize);
    if (size % kRecordSize != 0)
        text += QCoreApplication::translate("quiz-questions", ", и ещё %1 байт — часть записи")
                    .arg(size % kRecordSize);
    return text;
}

// Whether the two open files hold the same bytes.
bool sameContents(int a, int b)
{
    // Static, so that 128 KiB stay off the stack; in exchange two calls must not run at the same
    // time.
    static char chunkA[64 * 1024], chunkB[64 * 1024];
    // pread takes its own offset and leaves the file positions alone. That matters here:
    // restoreBackup has already read one file to its end and moved the other to its end.
    for (off_t at = 0;;) {
        const ssize_t gotA = ::pread(a, chunkA, sizeof chunkA, at);
        const ssize_t gotB = ::pread(b, chunkB, sizeof chunkB, at);
        // The negative test comes first because gotA is then cast to an unsigned size. Unequal
        // counts cover both a shorter file and a failed read of b alone. A read error thus counts
        // as a difference, and the caller then keeps a copy rather than dropping contents it could
        // not compare.
        if (gotA < 0 || gotA != gotB || std::memcmp(chunkA, chunkB, static_cast<size_t>(gotA)) != 0)
            return false;
        // Both reads returned 0 at the same offset, so both files ended together with no
        // difference found; two empty files are equal.
        if (gotA == 0)
            return true;
        at += gotA;
    }
}

// Closes a descriptor when it goes.
struct Descriptor
{
    // Owned by this struct once set; a negative value means that the open failed and there is
    // nothing to close.
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// A file without copies is an ordinary answer: it is said on stdout and the code is kOk.
int listBackups(const QStringList& args)
{
    QCommandLineParser parser;
    const Arguments a =
        parseArguments(parser, args, QCoreApplication::translate("quiz-questions", kBackupsHelp), 0, 1);
    if (a.exitNow)
        return *a.exitNow;
    const QStringList& positional = a.positional;
    const QString file = positional.value(0, questions::questionsFileName());
    const std::vector<questions::Backup> backups = questions::backupsOf(file);
    if (backups.empty()) {
        print(stdout, QCoreApplication::translate("quiz-questions", "Копий файла %1 нет.\n").arg(file));
        return kOk;
    }
    print(stdout,
          QCoreApplication::translate("quiz-questions", "Копии файла %1, самая новая первой:\n").arg(file));
    // The number fills %1 first, then one call fills the other three places together, so a percent
    // sign inside a path is not taken for a place still to be filled. When notACopy holds a
    // reason, that reason stands where the question count would be.
    for (const questions::Backup& b : backups)
        print(stdout,
              QStringLiteral("  %1  %2  %3  %4\n")
                  .arg(b.number)
                  .arg(b.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), b.path,
                       b.notACopy.isEmpty()
                           ? questionsCount(b.size)
                           : QCoreApplication::translate("quiz-questions", "не копия: %1").arg(b.notACopy)));
    // The file is repeated in the hint only if the user named one, so the suggested command acts
    // on the same file as this listing.
    print(stdout,
          QCoreApplication::translate("quiz-questions", "Вернуть копию: quiz-questions restore НОМЕР%1\n")
              .arg(positional.isEmpty() ? QString() : u' ' + file));
    return kOk;
}

int restoreBackup(const QStringList& args)
{
    QCommandLineParser parser;
    const Arguments a =
        parseArguments(parser, args, QCoreApplication::translate("quiz-questions", kRestoreHelp), 1, 2);
    if (a.exitNow)
        return *a.exitNow;
    const QStringList& positional = a.positional;
    bool isNumber = false;
    // toInt returns 0 for text that is no number, so the flag tells the cases apart; "abc", "0"
    // and anything above kBackupLimit all end with kUsage before a file is opened.
    const int number = positional[0].toInt(&isNumber);
    if (!isNumber || number < 1 || number > questions::kBackupLimit) {
        print(stderr,
              QCoreApplication::translate(
                  "quiz-questions", "quiz-questions: restore: номер копии — число от 1 до %1, а не «%2»\n")
                  .arg(questions::kBackupLimit)
                  .arg(positional[0]));
        return kUsage;
    }
    const QString file = positional.value(1, questions::questionsFileName());
    const QString backup = questions::backupName(file, number);
    QString why;
    // One descriptor serves both the reading and the later comparison, so both see the same file
    // whatever happens to the numbered names meanwhile.
    const Descriptor copy{questions::openBackup(file, number, &why)};
    if (copy.fd < 0) {
        print(stderr,
              QCoreApplication::translate(
                  "quiz-questions", "quiz-questions: %1 — не копия (%2); файл не изменён. Список копий: "
                                    "quiz-questions backups\n")
                  .arg(backup, why));
        return kFailed;
    }
    try {
        // Takes the writers' lock first: nothing is touched while the editor has the file open.
        questions::ReplacingWriter writer(file);
        static char chunk[64 * 1024];
        qint64 size = 0;
        for (;;) {
            const ssize_t got = ::read(copy.fd, chunk, sizeof chunk);
            // A signal that interrupts the read before any byte arrived is no failure; the same
            // read is tried again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                print(stderr, QCoreApplication::translate(
                                  "quiz-questions", "quiz-questions: не прочесть %1: %2. Файл не изменён.\n")
                                  .arg(backup, runtime::systemCause(errno)));
                return kFailed;
            }
            if (got == 0)
                break;
            size += got;
            // Checked before the chunk is written, so a copy that keeps growing cannot make this
            // loop run without end. A size exactly at the limit is still accepted.
            if (size > questions::backupSizeLimit()) {
                print(stderr, QCoreApplication::translate(
                                  "quiz-questions",
                                  "quiz-questions: %1 растёт, пока читается, — не копия. Файл не изменён.\n")
                                  .arg(backup));
                return kFailed;
            }
            writer.write(chunk, got);
        }
        // What the file holds now is kept as a copy too, unless it is empty or that very copy.
        bool keptCurrent = false;
        const int current = writer.oldFile();
        // The cheap tests come first: a negative descriptor means there is no old file, and
        // seeking to the end returns the size, so an empty file, or one that cannot seek (-1), is
        // not kept. The full comparison then spares a duplicate when the file already equals the
        // copy.
        if (current >= 0 && ::lseek(current, 0, SEEK_END) > 0 && !sameContents(current, copy.fd)) {
            try {
                // Runs after the whole copy has been read and before commit(), so an unreadable
                // copy does not shift the numbers, and the old contents are saved while they are
                // still the file's own. A failure returns without committing.
                questions::keepBackup(file, current);
                keptCurrent = true;
            } catch (const EInOutError& e) {
                print(stderr, QCoreApplication::translate(
                                  "quiz-questions",
                                  "quiz-questions: не сохранить копию нынешнего %1: %2. Файл не изменён.\n")
                                  .arg(file, e.message()));
                return kFailed;
            }
        }
        writer.commit();
        print(stdout,
              QCoreApplication::translate("quiz-questions", "Файл %1 восстановлен из копии %2 (%3).\n")
                  .arg(file, backup, questionsCount(size)));
        // Said after the commit because the numbers the user saw earlier have moved: the copy
        // restored as 2, for instance, is now 3.
        if (keptCurrent)
            print(stdout, QCoreApplication::translate(
                              "quiz-questions",
                              "Прежнее содержимое сохранено как копия 1; остальные копии сдвинулись на "
                              "один номер.\n"));
    } catch (const questions::ReplaceError& e) {
        print(stderr, QStringLiteral("quiz-questions: %1\n").arg(e.message()));
        return kFailed;
    }
    return kOk;
}

} // namespace tools
