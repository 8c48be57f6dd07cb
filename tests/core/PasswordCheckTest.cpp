#include "preparation/PasswordCheck.h"
#include "preparation/Passphrase.h"
#include "support/QtPrint.h"
#include "support/Settings.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Password, OnlyTheExactPasswordMatches)
{
    TempSettings settings;
    EXPECT_FALSE(preparation::passwordIsSet());
    EXPECT_FALSE(preparation::checkPassword(QString())) << "no password set: nothing opens the editor";
    EXPECT_FALSE(preparation::checkPassword(QStringLiteral("0000")));

    preparation::storePassword(QStringLiteral("Ключ7"));
    EXPECT_TRUE(preparation::passwordIsSet());
    const struct
    {
        const char* typed;
        bool match;
    } cases[] = {{"Ключ7", true},  {" Ключ7", false}, {"Ключ7 ", false}, {"ключ7", false},
                 {"КЛЮЧ7", false}, {"", false},       {"Ключ", false},   {"Ключ77", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(preparation::checkPassword(QString::fromUtf8(c.typed)), c.match);
    }
}

TEST(Password, OnlyASaltedHashIsStored)
{
    TempSettings settings;
    preparation::storePassword(QStringLiteral("4821"));
    QFile f(settings.file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << settings.file().toStdString();
    const QByteArray stored = f.readAll();
    EXPECT_FALSE(stored.contains("4821"));
    EXPECT_TRUE(stored.contains("$argon2id$"));
    f.close();
    preparation::storePassword(QStringLiteral("4821"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), stored) << "salted: the same password hashes differently each time";
    EXPECT_TRUE(preparation::checkPassword(QStringLiteral("4821")));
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), settings.path());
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
    EXPECT_FALSE(set.out.contains("пароль") || set.err.contains("пароль")) << "never shown";
    EXPECT_TRUE(preparation::checkPassword(QStringLiteral(" пароль 5")));
    EXPECT_FALSE(preparation::checkPassword(QStringLiteral("пароль 5")));
    EXPECT_EQ(runTool(settings, {QStringLiteral("--is-set")}, {}).exitCode, 0);

    const ToolRun empty = runTool(settings, {}, "\n");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(preparation::checkPassword(QStringLiteral(" пароль 5")))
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
    EXPECT_TRUE(preparation::checkPassword(shown));
    EXPECT_NE(preparation::randomPassphrase(), preparation::randomPassphrase());
}
