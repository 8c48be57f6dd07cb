// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window in a protected exam, played as a pupil would: the whole test process drops to
// nobody before it makes its windows, and each fixture is played twice, over the file itself
// (readable) and through a judge the test started as root over the same bytes in a folder
// nobody cannot read. What the pupil sees must be the same, step by step.
#include "app/ResultsSetup.h"
#include "app/Startup.h"
#include "core/judge/AttemptTable.h"
#include "core/judge/JudgeSource.h"
#include "core/runtime/Installation.h"
#include "support/Listening.h"
#include "support/Modal.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Settings.h"
#include "support/Ui.h"
#include "windows/main/Main.h"
#include "windows/quiz/Ans.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Serves as user id and as group id alike: folders are handed to it with chown, and the child
// process switches both ids to it.
constexpr uid_t kNobody = 65534;

const QStringList kFive = {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
                           QStringLiteral("четыре"), QStringLiteral("пять")};

struct Case
{
    const char* name;
    std::optional<QByteArray> file; // none: no questions file at all
    // Steps: show, close, q ("Вопрос"), a1..a5 (an answer button).
    const char* steps;
    int attempts = 0; // the judge's attempts limit
    // Steps compared with the window over the file: all, or those before a window hidden and
    // shown again mid-attempt, which in a protected exam goes on where the attempt stood
    // (AReshowGoesOnWithTheAttemptAndItsCounters) instead of from the first record.
    int compared = -1;
    // The test's exam options beside it: the window over the file and the judge draw alike from
    // the same seed.
    const char* exam = "";
};

std::vector<Case> cases()
{
    return {
        {"whole quiz, mark 4 in yellow",
         bytesOf(question({QStringLiteral("Столица России?"), QString(), QStringLiteral("третья строка"),
                           QStringLiteral("4")},
                          kFive, 2)) +
             numberedQuestions(3, 5),
         "show q a2 q a1 q a5 q a5 q"},
        {"7 of 10, mark 3", numberedQuestions(10, 1),
         "show q a1 q a1 q a1 q a1 q a1 q a1 q a1 q a2 q a2 q a2 q"},
        {"0 of 3, then again", numberedQuestions(3, 1), "show q a2 q a3 q a4 q close show q a1 q a1 q a1 q"},
        {"wrong answer names the right one, or 0",
         bytesOf(question({QStringLiteral("2 + 2?")}, kFive, 4)) +
             bytesOf(question({QStringLiteral("нет правильного")}, kFive, 0)),
         "show q a1 q a5 q"},
        {"buttons follow their answers",
         bytesOf(question({QStringLiteral("q")}, {QStringLiteral("1"), QString(), QStringLiteral("3")}, 2)) +
             bytesOf(question({QStringLiteral("пусто")}, {}, 1)),
         "show q a1 q q"},
        {"missing file", std::nullopt, "show q a3 close close show"},
        {"record cut short", numberedQuestions(1, 3) + QByteArray(100, 'x'), "show q q a3 q"},
        {"counters go on across close and show", numberedQuestions(5, 1),
         "show q a1 q a1 q a2 close show q a1 q a1 q a1 q a1 q a1 q close show q", 0, 8},
        {"closed before the first question", numberedQuestions(2, 2),
         "show close show q a2 close show q a1 q", 0, 6},
        {"empty file", QByteArray(), "show q close show q"},
        {"ampersands", bytesOf(question({QStringLiteral("Tom & Jerry")}, {QStringLiteral("R&&D")}, 1)),
         "show q a1 q"},
        {"shuffled, 3 drawn of 5, twice",
         bytesOf(question({QStringLiteral("первый")}, kFive, 2)) +
             bytesOf(question({QStringLiteral("второй")},
                              {QStringLiteral("x"), QString(), QStringLiteral("y")}, 3)) +
             numberedQuestions(3, 4),
         "show q a1 q a2 close show q a3 q a1 q a2 q a1 q close show q a2 q a1 q a3 q", 0, 6,
         "[exam]\nshuffle=both\ndraw=3\nseed=101\n"},
        {"missing file, shuffled", std::nullopt, "show q a3 close close show q", 0, -1,
         "[exam]\nshuffle=both\n"},
        {"empty file, 2 drawn", QByteArray(), "show q close show q", 0, -1, "[exam]\ndraw=2\n"},
    };
}

// What one case needs once its judge is running; filled in by prepare() and read by the test and
// by cleanUp().
struct Prepared
{
    // `direct` points at the readable folder and has no judge; `protectedMode` points at the
    // closed folder and names the judge's socket. The judge itself is started with the latter too.
    QString direct, protectedMode; // the settings files
    QString socket, home;
    // Stays -1 until a judge is started. cleanUp() must skip such a value, since kill() with -1
    // signals every process the caller may reach, and the caller is root.
    pid_t judge = -1;
};

// The variables from here on are set by prepare() before main() forks, so the child that runs the
// tests has its own copy while the parent keeps one for cleaning up.
QString base;
// prepared[i] belongs to cases()[i].
std::vector<Prepared> prepared;
// A judge whose socket is never there, and one with an attempts limit of 1.
QString noJudgeSettings, silentJudgeSettings, limitedSettings, runtimeDir;
pid_t limitedJudge = -1;
// A judge whose store the pupil may read, to see what it recorded.
QString recordedSettings, recordedStore;
pid_t recordedJudge = -1;
// A judge with a time limit on a clock the test moves (a file the pupil may write, here).
QString timedSettings, timedStore, timedClock;
pid_t timedJudge = -1;
// Kept as a constant because the test hashes these very bytes and compares the result with the
// hash in the judge's store.
const QByteArray kRecordedTest = numberedQuestions(3, 1);

// Writes the whole file or ends the program. The mode is set by chmod afterwards because the mode
// a file is created with is cut down by the umask.
void write(const QString& file, const QByteArray& bytes, mode_t mode)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
    // Closing flushes QFile's buffer, so the bytes are on the file before a judge is started over
    // it.
    f.close();
    ::chmod(QFile::encodeName(file).constData(), mode);
}

// As in write(), chmod gives the exact mode whatever the umask; parents that are missing are
// created as well.
QString makeFolder(const QString& path, mode_t mode)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// Starts the judge tool as a child process and hands back its pid for cleanUp(). The settings and
// clock reach it through the environment, which is changed after the fork and so leaves the test
// program's own environment alone.
pid_t startJudge(const QString& settings, const QString& socket, const QString& store,
                 const QString& clockFile = QString())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QUIZ_TEST_SETTINGS_FILE", qPrintable(settings), 1);
        // Without a clock file the variable is left as inherited, so just the timed judge is given
        // a clock the test can move.
        if (!clockFile.isEmpty())
            ::setenv("QUIZ_TEST_CLOCK_FILE", qPrintable(clockFile), 1);
        // Held in named variables so that the pointers passed to execl() stay valid. If execl()
        // fails, the child leaves through _exit() and does not run on as a second copy of the test
        // program.
        const QByteArray s = QFile::encodeName(socket), st = QFile::encodeName(store);
        ::execl(QUIZ_JUDGE_TOOL, QUIZ_JUDGE_TOOL, "--listen", s.constData(), "--store", st.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waiting here keeps a window from trying the socket before the judge has made it, which would
    // look like an unreachable judge.
    waitUntilListening(socket);
    return pid;
}

// As root: the fixtures, their settings and one judge per fixture.
void prepare()
{
    // An array and not a pointer to a literal: mkdtemp() writes the chosen name over the X's.
    char dir[] = "/tmp/protected-quiz-XXXXXX";
    if (!::mkdtemp(dir))
        qFatal("no temporary folder");
    // mkdtemp() makes the folder with mode 0700. It is opened to 0755 so that nobody can pass
    // through to the settings, the sockets and its home.
    base = QString::fromLocal8Bit(dir);
    ::chmod(dir, 0755);
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const QString at = makeFolder(base + QStringLiteral("/%1").arg(i), 0755);
        Prepared p;
        const QString open = makeFolder(at + QStringLiteral("/open"), 0755);
        // Mode 0700 on the folder is what shuts the pupil out: without search permission on it,
        // even the 0644 file inside cannot be opened. The judge runs as root and is not held back.
        const QString closed = makeFolder(at + QStringLiteral("/class"), 0700);
        // With no file, both folders are still made but stay empty, so the window and the judge
        // each meet a missing file.
        if (all[i].file) {
            write(open + QStringLiteral("/tovi.rec"), *all[i].file, 0644);
            write(closed + QStringLiteral("/tovi.rec"), *all[i].file, 0644);
        }
        // Tests the first character, so the default "" writes no options file at all, which is
        // different from writing an empty one.
        if (*all[i].exam) {
            write(open + QStringLiteral("/tovi.rec.exam.ini"), all[i].exam, 0644);
            write(closed + QStringLiteral("/tovi.rec.exam.ini"), all[i].exam, 0644);
        }
        p.socket = at + QStringLiteral("/judge.sock");
        p.direct = at + QStringLiteral("/direct.ini");
        // The store is off, so the direct play leaves no results behind that the later search of
        // the home could find.
        write(p.direct, "[questions]\nfolder=" + QFile::encodeName(open) + "\n[results]\nstore=off\n", 0644);
        p.protectedMode = at + QStringLiteral("/protected.ini");
        // The pupil's own results store would be SQLite in its home; in a protected exam it must
        // stay unused.
        write(p.protectedMode,
              "[questions]\nfolder=" + QFile::encodeName(closed) +
                  "\n[results]\nstore=sqlite\n[exam]\njudge=" + QFile::encodeName(p.socket) +
                  "\nattempts=" + QByteArray::number(all[i].attempts) + "\n",
              0644);
        // The home belongs to nobody and is writable for it. A results file written by mistake
        // would therefore succeed and be found, not fail unnoticed for lack of rights.
        p.home = makeFolder(at + QStringLiteral("/home"), 0700);
        ::chown(QFile::encodeName(p.home).constData(), kNobody, kNobody);
        // The judge's store lies in a folder owned by root, outside the pupil's home, so it does
        // not show up in the search there.
        p.judge = startJudge(p.protectedMode, p.socket, at + QStringLiteral("/results.sqlite"));
        prepared.push_back(p);
    }
    // Used as XDG_RUNTIME_DIR, which has to belong to the user of the process and be closed to
    // others.
    runtimeDir = makeFolder(base + QStringLiteral("/runtime"), 0700);
    ::chown(QFile::encodeName(runtimeDir).constData(), kNobody, kNobody);
    noJudgeSettings = base + QStringLiteral("/nojudge.ini");
    write(noJudgeSettings, "[exam]\njudge=" + QFile::encodeName(base) + "/nowhere.sock\n", 0644);
    // A socket that takes connections and never answers.
    const QByteArray silent = QFile::encodeName(base) + "/silent.sock";
    // The descriptor stays open on purpose: the socket must go on listening while the tests run,
    // in the child too. SOCK_CLOEXEC keeps it out of the judges started further down.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed structure supplies the terminating null. The path must be shorter than sun_path:
    // with the folder name above it is 26 + 12 = 38 bytes.
    std::memcpy(address.sun_path, silent.constData(), static_cast<size_t>(silent.size()));
    // listen() is enough to let clients connect: the kernel completes connections into the backlog
    // without accept(). Connecting needs write permission on the socket file, hence mode 0666 for
    // nobody.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0)
        qFatal("no silent socket");
    ::chmod(silent.constData(), 0666);
    silentJudgeSettings = base + QStringLiteral("/silent.ini");
    write(silentJudgeSettings, "[exam]\njudge=" + silent + "\n", 0644);

    const QString at = makeFolder(base + QStringLiteral("/limited"), 0755);
    const QString closed = makeFolder(at + QStringLiteral("/class"), 0700);
    // Two questions with answer 1 right, so that two a1 steps finish the one attempt allowed with
    // full marks.
    write(closed + QStringLiteral("/tovi.rec"), numberedQuestions(2, 1), 0644);
    limitedSettings = at + QStringLiteral("/quiz.ini");
    write(limitedSettings,
          "[questions]\nfolder=" + QFile::encodeName(closed) + "\n[exam]\njudge=" + QFile::encodeName(at) +
              "/judge.sock\nattempts=1\n",
          0644);
    limitedJudge = startJudge(limitedSettings, at + QStringLiteral("/judge.sock"),
                              at + QStringLiteral("/results.sqlite"));

    const QString rec = makeFolder(base + QStringLiteral("/recorded"), 0755);
    const QString recClass = makeFolder(rec + QStringLiteral("/class"), 0700);
    write(recClass + QStringLiteral("/tovi.rec"), kRecordedTest, 0644);
    recordedSettings = rec + QStringLiteral("/quiz.ini");
    // askName makes the window ask for name and class when an attempt starts; the test answers
    // that dialog from a timer.
    write(recordedSettings,
          "[questions]\nfolder=" + QFile::encodeName(recClass) + "\n[exam]\njudge=" + QFile::encodeName(rec) +
              "/judge.sock\n[results]\naskName=true\n",
          0644);
    recordedStore = rec + QStringLiteral("/results.sqlite");
    // Created before the judge starts so that the file already has mode 0644 and nobody can open
    // it for reading later.
    write(recordedStore, QByteArray(), 0644); // an empty file is an empty store
    recordedJudge = startJudge(recordedSettings, rec + QStringLiteral("/judge.sock"), recordedStore);

    const QString timed = makeFolder(base + QStringLiteral("/timed"), 0755);
    const QString timedClass = makeFolder(timed + QStringLiteral("/class"), 0700);
    write(timedClass + QStringLiteral("/tovi.rec"), numberedQuestions(5, 1), 0644);
    // Three of the five questions are drawn and the time is one minute, which the window shows as
    // 1:00.
    write(timedClass + QStringLiteral("/tovi.rec.exam.ini"), "[exam]\ndraw=3\ntime=1\n", 0644);
    timedSettings = timed + QStringLiteral("/quiz.ini");
    write(timedSettings,
          "[questions]\nfolder=" + QFile::encodeName(timedClass) +
              "\n[exam]\njudge=" + QFile::encodeName(timed) + "/judge.sock\n",
          0644);
    timedStore = timed + QStringLiteral("/results.sqlite");
    write(timedStore, QByteArray(), 0644);
    timedClock = timed + QStringLiteral("/clock");
    // The judge's time in milliseconds as decimal text. It is writable for all because the test,
    // running as nobody, overwrites it.
    write(timedClock, "0", 0666);
    timedJudge = startJudge(timedSettings, timed + QStringLiteral("/judge.sock"), timedStore, timedClock);
}

// Runs in the parent, which is still root. All judges are signalled before the first wait, so they
// shut down side by side, and all are waited for before the folder with their sockets and stores
// is removed.
void cleanUp()
{
    for (const Prepared& p : prepared)
        if (p.judge > 0)
            ::kill(p.judge, SIGTERM);
    if (limitedJudge > 0)
        ::kill(limitedJudge, SIGTERM);
    if (recordedJudge > 0)
        ::kill(recordedJudge, SIGTERM);
    if (timedJudge > 0)
        ::kill(timedJudge, SIGTERM);
    if (recordedJudge > 0)
        ::waitpid(recordedJudge, nullptr, 0);
    if (timedJudge > 0)
        ::waitpid(timedJudge, nullptr, 0);
    for (const Prepared& p : prepared)
        if (p.judge > 0)
            ::waitpid(p.judge, nullptr, 0);
    if (limitedJudge > 0)
        ::waitpid(limitedJudge, nullptr, 0);
    // With an error code remove_all() reports a failure without throwing, so a leftover file does
    // not change the tests' result.
    std::error_code ignored;
    std::filesystem::remove_all(base.toStdString(), ignored);
}

// Includes the alpha channel, so a transparent colour differs from an opaque one of the same hue:
// opaque yellow is "#ffffff00".
QString colourName(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// Everything a person sees of the quiz window, as one text.
QString seen(TAnsForm* w)
{
    // Two windows are compared through this text alone, so a property left out here can differ
    // without the test failing.
    QStringList out;
    out << QStringLiteral("visible=%1").arg(w->isVisible());
    QList<TLabel*> labels = w->findChildren<TLabel*>();
    // Sorted by name so that the text does not depend on the order in which the widgets were
    // created. The order is by characters, Label10 before Label2, which is no matter as both plays
    // use it.
    std::sort(labels.begin(), labels.end(),
              [](const TLabel* a, const TLabel* b) { return a->objectName() < b->objectName(); });
    for (const TLabel* l : labels)
        out << QStringLiteral("%1 '%2' [%3] w=%4 %5/%6 px=%7 shown=%8")
                   .arg(l->objectName(), l->text(), l->accessibleName())
                   .arg(l->width())
                   .arg(colourName(l->color()), colourName(l->fontColor()))
                   .arg(l->font().pixelSize())
                   .arg(l->isVisible());
    QList<TButton*> buttons = w->findChildren<TButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const TButton* a, const TButton* b) { return a->objectName() < b->objectName(); });
    for (const TButton* b : buttons)
        out << QStringLiteral("%1 '%2' enabled=%3 shown=%4")
                   .arg(b->objectName(), b->text())
                   .arg(b->isEnabled())
                   .arg(b->isVisible());
    const QWidget* focus = QApplication::focusWidget();
    out << QStringLiteral("focus=%1").arg(focus ? focus->objectName() : QStringLiteral("none"));
    // The window's own counters are compared too, even at steps where no label shows them.
    out << QStringLiteral("counters=%1/%2").arg(w->AskedCount).arg(w->RightCount);
    return out.join(u'\n');
}

// Plays `steps` in fresh windows over `settings`; one entry per step: the boxes it raised and
// what the window then shows.
QStringList play(const QString& settings, const char* steps)
{
    // The path has to be set before the windows and the recording are made, as both are meant to
    // start from this installation's settings.
    runtime::setInstallationSettingsPath(settings);
    app::createWindows();
    QStringList transcript;
    {
        // As start-up makes it: with a judge, the pupil's program must keep nothing itself.
        const std::unique_ptr<app::ResultsSetup> recording = app::ResultsSetup::fromInstallation();
        // `recording` lives in an inner block together with the box catcher, so both are gone
        // before destroyWindows() takes away the windows they work with.
        recording->attach(AnsForm);
        recording->sendAfterFirstPaint(MainForm);
        QCoreApplication::processEvents();
        BoxCatcher catcher;
        // Counts the boxes already written to the transcript. The catcher's list keeps growing,
        // and this is how each box is put under the step that raised it.
        size_t boxes = 0;
        for (const QString& step : QString::fromLatin1(steps).split(u' ')) {
            // Words other than show, close and q are taken as answers. Button1 is the question
            // button, so answer n is button n + 1: a2 gives 2 + 1 and clicks Button3.
            if (step == QLatin1StringView("show"))
                AnsForm->showForm();
            else if (step == QLatin1StringView("close"))
                AnsForm->close();
            else if (step == QLatin1StringView("q"))
                click(AnsForm, "Button1");
            else
                click(AnsForm, ("Button" + QByteArray::number(step.mid(1).toInt() + 1)).constData());
            QString entry = step + u'\n';
            for (; boxes < catcher.boxes().size(); ++boxes)
                entry += QStringLiteral("box: %1 | %2\n")
                             .arg(catcher.boxes()[boxes].caption, catcher.boxes()[boxes].text);
            transcript << entry + seen(AnsForm);
        }
    }
    // Also reached with an attempt still running, if the steps stop in the middle; one test uses
    // this to make a window vanish.
    app::destroyWindows();
    return transcript;
}

QStringList resultsFilesUnder(const QString& folder)
{
    // Qt and its font machinery may leave caches there; results and passwords must not be.
    QStringList out;
    // Hidden entries are included because .pgpass and the usual data folders begin with a dot.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The whole path is searched, not just the last name, so everything inside a matching
        // folder is listed as well.
        if (path.contains(QLatin1StringView("velt")) || path.contains(QLatin1StringView("pgpass")) ||
            path.contains(QLatin1StringView("sqlite")))
            out << path;
    }
    return out;
}

} // namespace

TEST(ProtectedQuiz, ThePupilSeesTheSameAsOverTheFileItself)
{
    ASSERT_EQ(::geteuid(), kNobody);
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        const Prepared& p = prepared[i];
        qputenv("HOME", QFile::encodeName(p.home));
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        // The pupil cannot read the test the judge reads.
        const QByteArray closedFile =
            QFile::encodeName(QFileInfo(p.protectedMode).path() + QStringLiteral("/class/tovi.rec"));
        EXPECT_EQ(::open(closedFile.constData(), O_RDONLY), -1);
        EXPECT_EQ(errno, EACCES);

        const QStringList direct = play(p.direct, all[i].steps);
        const QStringList judged = play(p.protectedMode, all[i].steps);
        ASSERT_EQ(direct.size(), judged.size());
        const qsizetype compared = all[i].compared < 0 ? direct.size() : all[i].compared;
        for (qsizetype k = 0; k < compared; ++k)
            EXPECT_EQ(judged[k], direct[k]) << "step " << k;
        if (QByteArrayView(all[i].name).startsWith("shuffled, 3 drawn")) {
            // The options took hold: this seed asks the 4th record first with its answers moved,
            // and the second attempt ends after the 3 drawn.
            EXPECT_TRUE(direct[1].contains(QStringLiteral("Label1 'Вопрос 2'")) &&
                        direct[1].contains(QStringLiteral("Label5 'b'")))
                << qPrintable(direct[1]);
            EXPECT_TRUE(direct.back().contains(QStringLiteral("Label11 'Всего вопросов: 3'")))
                << qPrintable(direct.back());
        }
        EXPECT_EQ(resultsFilesUnder(p.home), QStringList())
            << "no results file, no credentials in the pupil's home";
    }
}

// Over the file, a window shown again starts from the first record while its counters go on; in a
// protected exam that would let a pupil learn every key from the verdicts and then answer them
// all again. There the attempt is one pass: the window shown again goes on at the first question
// not yet judged, with the attempt's own counters.
TEST(ProtectedQuiz, AReshowGoesOnWithTheAttemptAndItsCounters)
{
    const std::vector<Case> all = cases();
    const auto it = std::find_if(all.begin(), all.end(), [](const Case& c) {
        return QByteArrayView(c.name) == "counters go on across close and show";
    });
    ASSERT_NE(it, all.end());
    const Prepared& p = prepared[static_cast<size_t>(it - all.begin())];
    qputenv("HOME", QFile::encodeName(p.home));
    // show q a1 q a1 q a2 close | show q a1 q a1 q ...: five questions, the first two right.
    const QStringList t = play(p.protectedMode, "show q a1 q a1 q a2 close show q a1 q a1 q");
    ASSERT_EQ(t.size(), 14);
    EXPECT_TRUE(t[9].contains(QStringLiteral("Label1 'Вопрос 4'")))
        << "not the first record: " << qPrintable(t[9]);
    EXPECT_TRUE(t[9].contains(QStringLiteral("Label11 'Вопрос №: 4'"))) << qPrintable(t[9]);
    EXPECT_TRUE(t[9].contains(QStringLiteral("Label12 'Правильных ответов: 2'"))) << qPrintable(t[9]);
    EXPECT_TRUE(t[11].contains(QStringLiteral("Label1 'Вопрос 5'"))) << qPrintable(t[11]);
    EXPECT_TRUE(t[13].contains(QStringLiteral("Label11 'Всего вопросов: 5'"))) << qPrintable(t[13]);
    EXPECT_TRUE(t[13].contains(QStringLiteral("Label12 'Правильных ответов: 4'"))) << qPrintable(t[13]);
    EXPECT_TRUE(t[13].contains(QStringLiteral("Ваша оценка: 4"))) << qPrintable(t[13]);
}

TEST(ProtectedQuiz, AnUnreachableJudgeAsksForTheTeacherAndTheFileCountsAsNotOpen)
{
    // Two ways to be unreachable: the first has no socket to connect to, the second accepts the
    // connection and leaves the window waiting for an answer.
    for (const QString& settings : {noJudgeSettings, silentJudgeSettings}) {
        SCOPED_TRACE(qPrintable(settings));
        QElapsedTimer clock;
        clock.start();
        const QStringList t = play(settings, "show q close");
        ASSERT_EQ(t.size(), 3);
        EXPECT_TRUE(t[0].contains(QStringLiteral("box: Quiz | ") + judge::unavailableText()))
            << qPrintable(t[0]);
        // The request for the teacher comes once, at show; after that both q and close report the
        // file as not open.
        EXPECT_EQ(t[0].count(QStringLiteral("box:")), 1);
        EXPECT_TRUE(t[1].contains(QStringLiteral("box: Quiz | I/O error 103."))) << qPrintable(t[1]);
        EXPECT_TRUE(t[2].contains(QStringLiteral("box: Quiz | I/O error 103."))) << qPrintable(t[2]);
        // The limit covers the whole play of three steps, so it also fails if the 5 s wait were
        // repeated at each of them.
        EXPECT_LT(clock.elapsed(), 15000) << "a silent judge is given up after 5 s";
    }
}

TEST(ProtectedQuiz, TheAttemptsLimitRefusesTheNextAttemptInRussian)
{
    // Nine steps, counted from 0: t[5] is the q that ends the first attempt with 2 of 2 right,
    // t[8] is the first q of the second attempt. The refusal is expected there.
    const QStringList t = play(limitedSettings, "show q a1 q a1 q close show q");
    ASSERT_EQ(t.size(), 9);
    EXPECT_TRUE(t[5].contains(QStringLiteral("Ваша оценка: 5"))) << qPrintable(t[5]);
    EXPECT_EQ(t[5].count(QStringLiteral("box:")), 0);
    EXPECT_TRUE(t[8].contains(QStringLiteral("box: Quiz | ") + judge::attemptsUsedUpText()))
        << qPrintable(t[8]);
    EXPECT_TRUE(t[8].contains(QStringLiteral("Label11 'Всего вопросов: '")))
        << "nothing asked: " << qPrintable(t[8]);
}

TEST(ProtectedQuiz, TheJudgeRecordsTheKernelsAccountAndAWindowGoneMidAttemptGoesOnInTheNext)
{
    // The pupil types a classmate's name at each attempt's start: it is kept beside the account.
    QTimer typing;
    typing.setInterval(5);
    QObject::connect(&typing, &QTimer::timeout, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog) || !dialog->isVisible())
            return;
        typeText(control<QLineEdit>(dialog, "PupilName"), QStringLiteral("Петров Вася"));
        typeText(control<QLineEdit>(dialog, "PupilClass"), QStringLiteral("7Б"));
        QTest::mouseClick(control<QPushButton>(dialog, "StartButton"), Qt::LeftButton);
    });
    typing.start();
    const QStringList whole = play(recordedSettings, "show q a1 q a2 q a1 q");
    ASSERT_EQ(whole.size(), 8);
    ASSERT_TRUE(whole[7].contains(QStringLiteral("Ваша оценка: 3"))) << qPrintable(whole.join(u'\n'));
    play(recordedSettings, "show q a1 q"); // the windows go with the attempt running
    typing.stop();
    // The next window goes on with it, at the question shown and not answered, and asks no name.
    const QStringList back = play(recordedSettings, "show q a2 q a1 q");
    ASSERT_EQ(back.size(), 6);
    EXPECT_TRUE(back[1].contains(QStringLiteral("Label11 'Вопрос №: 2'"))) << qPrintable(back[1]);
    EXPECT_TRUE(back[1].contains(QStringLiteral("Label12 'Правильных ответов: 1'"))) << qPrintable(back[1]);
    EXPECT_TRUE(back[5].contains(QStringLiteral("Ваша оценка: 3"))) << qPrintable(back[5]);
    // The judge's store, read only: a pupil may read this one, made so for the test.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("judge-store"));
    db.setDatabaseName(recordedStore);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    ASSERT_TRUE(db.open());
    QStringList rows;
    for (int i = 0; i < 500; ++i) {
        rows.clear();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral(
                "SELECT login || '/' || pupil_name || '/' || pupil_class, finished, asked, right_count, "
                "coalesce(mark, 0), test_sha256, "
                "substr(recorded_by, 1, 11) FROM attempts ORDER BY started_at")))
            while (q.next())
                rows << QStringLiteral("%1 %2 %3/%4 %5 %6 %7")
                            .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                 q.value(6).toString());
        if (rows.size() == 2)
            break;
        if (i == 499)
            ADD_FAILURE() << qPrintable(q.lastError().text());
        QThread::msleep(10); // the judge records the attempt before it answers, so at once
    }
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(kRecordedTest, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(rows,
              (QStringList{
                  QStringLiteral("nobody/Петров Вася/7Б 1 3/2 3 ") + sha + QStringLiteral(" quiz-judge@"),
                  QStringLiteral("nobody/Петров Вася/7Б 1 3/2 3 ") + sha + QStringLiteral(" quiz-judge@")}));
    db.close();
}

TEST(ProtectedQuiz, TheJudgesClockEndsTheAttemptAndARestartedWindowGoesOnWithIt)
{
    exam::ManualClock clock;
    qint64 judgeNow = 0;
    auto advance = [&](qint64 ms) {
        clock.advance(ms);
        judgeNow += ms;
        QFile f(timedClock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(judgeNow));
    };
    runtime::setInstallationSettingsPath(timedSettings);
    // The first window answers one question and goes, its attempt running.
    app::createWindows();
    AnsForm->setClock(&clock);
    AnsForm->showForm();
    click(AnsForm, "Button1");
    EXPECT_EQ(AnsForm->windowTitle(), QStringLiteral("Answers — осталось 1:00"));
    click(AnsForm, "Button2");
    app::destroyWindows();
    advance(20'000);

    app::createWindows();
    AnsForm->setClock(&clock);
    AnsForm->showForm();
    click(AnsForm, "Button1");
    EXPECT_EQ(AnsForm->windowTitle(), QStringLiteral("Answers — осталось 0:40"))
        << "a restarted window goes on with the attempt, to its end";
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Вопрос №: 2"));
    EXPECT_EQ(textOf(AnsForm, "Label12"), QStringLiteral("Правильных ответов: 1"));
    click(AnsForm, "Button2");
    EXPECT_EQ(textOf(AnsForm, "Label10"), QStringLiteral(" Правильно "));
    click(AnsForm, "Button1"); // the second question, left unanswered
    advance(40'000);
    AnsForm->tick();
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 3"));
    EXPECT_EQ(textOf(AnsForm, "Label12"), QStringLiteral("Правильных ответов: 2"));
    EXPECT_EQ(textOf(AnsForm, "Label2"), QStringLiteral("Время вышло."));
    EXPECT_EQ(textOf(AnsForm, "Label3"), QStringLiteral("  Ваша оценка: 3"));
    app::destroyWindows();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("timed-store"));
    db.setDatabaseName(timedStore);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    ASSERT_TRUE(db.open());
    QStringList rows;
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT finished, asked, right_count, coalesce(mark, 0), exam_options, "
                                      "ended_by_time FROM attempts ORDER BY started_at")))
        << qPrintable(q.lastError().text());
    while (q.next())
        rows << QStringLiteral("%1 %2/%3 %4 %5 %6")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 3/2 3 draw=3 time=1 1")}))
        << "one attempt, run to its end";
    db.close();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Root is needed for chown, for folders the pupil cannot enter and for the later change of
    // user.
    if (::geteuid() != 0) {
        std::fprintf(stderr,
                     "protected_quiz_tests: runs as root, to start the judge and then drop to nobody\n");
        return 1;
    }
    prepare();
    // Dropping root cannot be undone, so the tests run in a child and the parent keeps the rights
    // to stop the judges and remove the folder.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups. Exit code 97 tells a failed drop from failed tests.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(97);
        // A platform chosen by the caller is kept; without one the tests run with no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
        // Created after the fork and the drop, so that Qt opens whatever it uses as nobody and the
        // parent holds no Qt application. The environment above must be set before this.
        QApplication app(argc, argv);
        app::configureApplication(QStringLiteral("Quiz"));
        ::_exit(RUN_ALL_TESTS());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    cleanUp();
    // A child ended by a signal has no exit code, so a crash counts as failure 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
