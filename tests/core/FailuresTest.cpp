// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Failures.h"
#include "core/questions/FileAdvice.h"
#include "core/runtime/Division.h"
#include "core/runtime/OsErrors.h"
#include "support/QtPrint.h"

#include <QSet>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// Checks how failures get their numbers and texts: an errno becomes an I/O code, a code becomes an
// exception message or a line of advice for the pupil, and arithmetic faults become exceptions.
// This helper turns the code into a plain int, so that the tables can use bare numbers and failed
// checks print them.
int codeFor(int posixErrno, bool pathMissing = false)
{
    return static_cast<int>(runtime::ioCodeForErrno(posixErrno, pathMissing));
}
} // namespace

// A code without a text of its own falls back to "I/O error" and its number, and that holds for 0
// and negative codes too.
TEST(InOutError, MessageComesFromTheCode)
{
    const struct
    {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {103, "I/O error 103"},
        {32, "I/O error 32"},
        {0, "I/O error 0"},
        {-7, "I/O error -7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Braces allow no narrowing from int to the enum, so a value such as -7 reaches the
        // exception unchanged.
        const EInOutError e(runtime::IoCode{c.code});
        EXPECT_EQ(static_cast<int>(e.code()), c.code);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
}

TEST(Arithmetic, FaultsBecomeTheProgramsFailures)
{
    EXPECT_THROW(runtime::divide(7, 0), EDivByZero);
    EXPECT_THROW(runtime::modulo(7u, 0u), EDivByZero);
    EXPECT_EQ(runtime::divide(7, 2), 3);
    // That a zero divisor throws is settled above; this block is about the text, read through the
    // base class.
    try {
        runtime::divide(1, 0);
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Division by zero"));
    }
    EXPECT_EQ(EZeroDivide().message(), QStringLiteral("Floating point division by zero"));
    EXPECT_EQ(EInvalidOp().message(), QStringLiteral("Invalid floating point operation"));
    EXPECT_EQ(EOverflow().message(), QStringLiteral("Floating point overflow"));
}

TEST(OsErrors, ReasonsMapToWindowsNumbersWhoseMessagesAreTrue)
{
    EXPECT_EQ(codeFor(ENOENT), 2);
    // The same errno gives 3 instead of 2 once the caller says that the folder itself is missing.
    EXPECT_EQ(codeFor(ENOENT, true), 3);
    EXPECT_EQ(codeFor(ENOTDIR), 3);
    EXPECT_EQ(codeFor(EMFILE), 4);
    EXPECT_EQ(codeFor(ENFILE), 4);
    for (int e : {EACCES, EPERM, EROFS, EISDIR})
        EXPECT_EQ(codeFor(e), 5) << e;
    // A full disk gets 112, not 101, although 101 is the code whose message reads "Disk full".
    EXPECT_EQ(codeFor(ENOSPC), 112);
    // errno 5 is EIO: a device fault, never "File access denied".
    EXPECT_NE(codeFor(EIO), 5);
    // Runs over the Linux errno values 1 to 133 for the converse: only the four reasons listed
    // above may yield 5.
    for (int e = 1; e < 134; ++e) {
        const int code = codeFor(e);
        if (code == 5) {
            EXPECT_TRUE(e == EACCES || e == EPERM || e == EROFS || e == EISDIR) << e;
        }
        if (code == 100 || code == 101 || code == 103 || code == 106)
            ADD_FAILURE() << "errno " << e << " takes a code the slot keeps for itself";
    }
}

TEST(FileAdvice, OnePlainRussianLineForEachCodeAndOneForTheRest)
{
    const QString file = QStringLiteral("/srv/quiz/tovi.rec");
    EXPECT_EQ(questions::adviceFor(runtime::IoCode::FileNotFound, file),
              QStringLiteral("Файл вопросов tovi.rec не найден в папке /srv/quiz. Позовите учителя."));
    // 21 has no line of its own, so it gets the general one, which carries the number.
    EXPECT_EQ(questions::adviceFor(static_cast<runtime::IoCode>(21), file),
              QStringLiteral(
                  "Не удалось прочитать или записать файл вопросов tovi.rec (код 21). Позовите учителя."));
    QSet<QString> seen;
    for (int code : {2, 3, 4, 5, 32, 100, 101, 103, 21}) {
        SCOPED_TRACE(code);
        const QString line = questions::adviceFor(static_cast<runtime::IoCode>(code), file);
        EXPECT_FALSE(line.contains(u'\n'));
        // Case is ignored because the request may open a sentence or stand inside one.
        EXPECT_TRUE(line.contains(QStringLiteral("позовите учителя"), Qt::CaseInsensitive))
            << "the pupil is told what to do";
        EXPECT_FALSE(seen.contains(line)) << "each code says its own cause";
        seen.insert(line);
    }
}
