// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/passwords/PasswordCheck.h"
#include "core/passwords/Passphrase.h"
#include "support/QtPrint.h"
#include "support/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Password, OnlyTheExactPasswordMatches)
{
    TempSettings settings;
    EXPECT_FALSE(passwords::passwordIsSet(settings.file()));
    EXPECT_FALSE(passwords::checkPassword(settings.file(), QString()))
        << "no password set: nothing opens the editor";
    EXPECT_FALSE(passwords::checkPassword(settings.file(), QStringLiteral("0000")));

    passwords::storePassword(settings.file(), QStringLiteral("Ключ7"));
    EXPECT_TRUE(passwords::passwordIsSet(settings.file()));
    const struct
    {
        const char* typed;
        bool match;
    } cases[] = {{"Ключ7", true},  {" Ключ7", false}, {"Ключ7 ", false}, {"ключ7", false},
                 {"КЛЮЧ7", false}, {"", false},       {"Ключ", false},   {"Ключ77", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(passwords::checkPassword(settings.file(), QString::fromUtf8(c.typed)), c.match);
    }
}

TEST(Password, OnlyASaltedHashIsStored)
{
    TempSettings settings;
    passwords::storePassword(settings.file(), QStringLiteral("4821"));
    QFile f(passwords::passwordHashFile(settings.file()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    // Read by whoever sits at the computer; written by the administrator alone.
    EXPECT_EQ(f.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                   QFile::ReadGroup | QFile::ReadOther);
    const QByteArray stored = f.readAll();
    EXPECT_FALSE(stored.contains("4821"));
    EXPECT_TRUE(stored.contains("$argon2id$"));
    f.close();
    passwords::storePassword(settings.file(), QStringLiteral("4821"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), stored) << "salted: the same password hashes differently each time";
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral("4821")));
}

TEST(Password, OnlyWhatTheDialogCanTakeIsAPassword)
{
    const QByteArray longest = QString(passwords::kMaxPasswordLength, u'я').toUtf8();
    const struct
    {
        QByteArray bytes;
        const char* reason; // a part of the reason; nullptr: accepted
    } cases[] = {
        {"4821", nullptr},
        {"пароль с пробелами", nullptr},
        {longest, nullptr},
        {QStringLiteral("\U0001F600").repeated(passwords::kMaxPasswordLength).toUtf8(),
         nullptr}, // 4 bytes each
        {longest + "я", "длиннее 256"},
        {"", "пуст"},
        {QByteArray("48\0"
                    "21",
                    5),
         "U+0000"},
        {"48\t21", "U+0009"},
        {"48\n21", "U+000A"},
        {"48\x7f", "U+007F"},
        {"48\xc2\x85", "U+0085"},
        {"48\xff", "UTF-8"},
        {"48\xc0\x80", "UTF-8"},     // NUL written long
        {"48\xed\xa0\x80", "UTF-8"}, // a lone surrogate
        {"48\xd0", "UTF-8"},         // cut in the middle of a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.left(20).toHex().toStdString());
        const QString problem = passwords::passwordProblem(c.bytes);
        if (c.reason)
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();
        else
            EXPECT_EQ(problem, QString());
    }
}

namespace {
struct ToolRun
{
    int exitCode;
    QByteArray out, err;
};

ToolRun runTool(const TempSettings& settings, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    // The tests' build of the command, told its settings file by the tests' variable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), settings.file());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUIZ_PASSWORD_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
} // namespace

TEST(PasswordCommand, SetsExactlyThePasswordReadFromStandardInput)
{
    TempSettings settings;
    EXPECT_EQ(runTool(settings, {QStringLiteral("--is-set")}, {}).exitCode, 1);
    const ToolRun set = runTool(settings, {}, " пароль 5\r\n");
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_FALSE(set.out.contains("пароль 5") || set.err.contains("пароль 5")) << "never shown";
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral(" пароль 5")));
    EXPECT_FALSE(passwords::checkPassword(settings.file(), QStringLiteral("пароль 5")));
    EXPECT_EQ(runTool(settings, {QStringLiteral("--is-set")}, {}).exitCode, 0);

    const ToolRun empty = runTool(settings, {}, "\n");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral(" пароль 5")))
        << "a refused password changes nothing";
    EXPECT_EQ(runTool(settings, {QStringLiteral("--bogus")}, {}).exitCode, 2);
}

TEST(PasswordCommand, RandomPassphraseIsShownOnceAndOpensTheEditor)
{
    TempSettings settings;
    const ToolRun r = runTool(settings, {QStringLiteral("--random")}, {});
    ASSERT_EQ(r.exitCode, 0);
    const QString shown = QString::fromLatin1(r.out).trimmed();
    // Four groups of two consonant-vowel syllables: typeable on any layout, far from four digits.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^([bdfghjkmnprstvwz][aeiou]){2}(-([bdfghjkmnprstvwz][aeiou]){2}){3}$"))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_TRUE(passwords::checkPassword(settings.file(), shown));
    EXPECT_NE(passwords::randomPassphrase(), passwords::randomPassphrase());
}

TEST(PasswordCommand, RefusesWhatCannotBeTypedWithTheReason)
{
    TempSettings settings;
    ASSERT_EQ(runTool(settings, {}, "4821\n").exitCode, 0);
    const struct
    {
        QByteArray input;
        const char* reason;
    } cases[] = {
        {QByteArray("12\0"
                    "34\n",
                    6),
         "U+0000"},
        {"12\xe9"
         "34\n",
         "UTF-8"},
        {QByteArray(10 * 1024 * 1024, 'a') + "\n", "длиннее 256"},
        {QByteArray(10 * 1024 * 1024, '\0'), "длиннее 256"}, // no line end at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.left(8).toHex().toStdString());
        const ToolRun r = runTool(settings, {}, c.input);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("ничего не изменено")) << r.err.toStdString();
    }
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral("4821")));
}

// Settings that configuration management owns: the command writes the hash's own file and never
// the administrator's, and a hash left in the settings by an older version still opens the editor
// until a new one is set.
TEST(PasswordCommand, LeavesTheAdministratorsSettingsByteForByte)
{
    TempSettings settings;
    const QByteArray written = "; managed by the school's configuration; do not edit here\n"
                               "[results]\n"
                               "store = postgresql   ; the school's server\n"
                               "connection=host=db.school options='-c a=1,b'\n"
                               "\n"
                               "# the teachers' folder\n"
                               "[questions]\n"
                               "folder=/srv/class\n"
                               "[editor]\n"
                               "passwordHash=\"old\"\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings.file()).path()));
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile f(name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    ASSERT_TRUE(write(settings.file(), written));
    const QString dropIns = settings.file() + QStringLiteral(".d");
    ASSERT_TRUE(QDir().mkpath(dropIns));
    const QByteArray dropIn = "; the roll-out's own\n[exam]\njudge=/run/velt-quiz/judge.sock\n";
    ASSERT_TRUE(write(dropIns + QStringLiteral("/50-school.ini"), dropIn));

    for (const QByteArray& input : {QByteArray("4821\n"), QByteArray("6666\n")}) {
        const ToolRun set = runTool(settings, {}, input);
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        EXPECT_EQ(read(settings.file()), written);
        EXPECT_EQ(read(dropIns + QStringLiteral("/50-school.ini")), dropIn);
        EXPECT_EQ(QDir(dropIns).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("50-school.ini")});
    }
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral("6666")));
    EXPECT_FALSE(passwords::checkPassword(settings.file(), QStringLiteral("4821")));
    EXPECT_EQ(QDir(QFileInfo(settings.file()).path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("editor-password"), QStringLiteral("quiz.ini"),
                           QStringLiteral("quiz.ini.d")}))
        << "no temporary file is left";
}

TEST(Password, AHashAnOlderVersionLeftInTheSettingsCountsUntilANewOneIsSet)
{
    TempSettings settings;
    passwords::storePassword(settings.file(), QStringLiteral("старый"));
    QFile own(passwords::passwordHashFile(settings.file()));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QByteArray hash = own.readAll().trimmed();
    own.close();
    ASSERT_TRUE(own.remove());
    EXPECT_FALSE(passwords::passwordIsSet(settings.file()));
    QFile ini(settings.file());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[editor]\npasswordHash=" + hash + "\n");
    ini.close();
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral("старый")));
    passwords::storePassword(settings.file(), QStringLiteral("новый"));
    EXPECT_TRUE(passwords::checkPassword(settings.file(), QStringLiteral("новый")));
    EXPECT_FALSE(passwords::checkPassword(settings.file(), QStringLiteral("старый")));
}
