// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/AnswerTexts.h"
#include "core/results/Report.h"
#include "support/Attempts.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <array>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace results;

namespace {

// Twelve pupils on four questions: Q2 and Q3 most get wrong, Q4 the strong miss and the weak get
// (but twelve pupils are too few to call that reversed).
std::vector<Attempt> classOfTwelve()
{
    // An answer of 1 is the right one here, so a.right counts the ones in a row. The first two
    // rows have three right and get mark 4, the next six have two and get 3, the last four have
    // one and get 2. The 0 in the tenth row still counts as a question that was asked and missed.
    std::vector<Attempt> attempts;
    const std::vector<std::vector<int>> answers = {
        {1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}, {1, 2, 1, 3}, {1, 2, 2, 1},
        {1, 2, 2, 1}, {2, 1, 2, 1}, {2, 2, 2, 1}, {3, 2, 0, 1}, {2, 3, 2, 1}, {2, 2, 2, 1},
    };
    for (size_t i = 0; i < answers.size(); ++i) {
        Attempt a = attemptWith(answers[i], {}, static_cast<int>(i));
        a.mark = a.right >= 3 ? 4 : a.right == 2 ? 3 : 2;
        // The number is padded to two digits, "Ученик 01" to "Ученик 12", so that sorting the
        // names as text keeps them in the order of the rows.
        a.fullName = QStringLiteral("Ученик %1").arg(i + 1, 2, 10, QChar(u'0'));
        a.testSha256 = QString(64, u'a');
        attempts.push_back(a);
    }
    // A name with markup and an ampersand in it, so that a page built from this class shows
    // whether text is escaped.
    attempts[0].fullName = QStringLiteral("<b>Смирнов & сын</b>");
    // A thirteenth attempt, stopped after its first question. It has the fingerprint of the other
    // twelve and so belongs to the same test, but it must be counted as unfinished, and its row of
    // the grid has three questions that were not asked.
    Attempt left = attemptWith({1});
    left.finished = false;
    left.testSha256 = QString(64, u'a');
    attempts.push_back(left);
    return attempts;
}

// The time is fixed and in UTC, so the date printed in the report's heading is the same on
// whatever day and in whatever time zone the tests run.
const ReportInfo kInfo{QStringLiteral("база SQLite /tmp/r.sqlite"), QString(),
                       QDateTime(QDate(2024, 9, 2), QTime(12, 0), Qt::UTC)};

QByteArray report()
{
    return htmlReport(classOfTwelve(), kInfo);
}

// A bigger test, as a page must carry it: two classes of 45 over 30 questions with long texts,
// long folder names and answer texts, one question most miss and one whose key is wrong (the weak
// get it, the strong miss it); and a second test of 12.
std::vector<Attempt> twoClassesOfFortyFive(SummaryOptions* options)
{
    // The numbers come from a small generator with a fixed seed, so the class is the same in each
    // run and the tests can name a pupil or count verdicts. Unsigned arithmetic wraps by
    // definition, and bits 16 to 30 are used, giving 0 to 32767. Adding or removing one call of
    // next() changes the answers that follow it.
    std::vector<Attempt> out;
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7fff);
    };
    const QStringList stems = {
        QStringLiteral("Какой город был столицей княжества в %1 веке?"),
        QStringLiteral("В каком году произошло событие, о котором говорится в параграфе %1 учебника?"),
        QStringLiteral("Кто правил страной, когда был заключён договор из задания %1?"),
        QStringLiteral("Какая река названа в отрывке летописи № %1?"),
        QStringLiteral("Что построили по указу, о котором рассказано в главе %1?"),
    };
    const QStringList cities = {QStringLiteral("Новгород"), QStringLiteral("Киев"),
                                QStringLiteral("Владимир"), QStringLiteral("Москва"),
                                QStringLiteral("Тверь")};
    const int hard = 12, wrongKey = 20;
    for (int q = 1; q <= 30; ++q) {
        // Question q takes four neighbouring cities from the list, wrapping at its end: question 1
        // has Киев, Владимир, Москва, Тверь. The fifth place stays empty. The first text, the
        // right answer, is made long to strain the table's width. The key "b1" must be the
        // recordHash given to the question below, or the text would not be found.
        std::array<QString, 5> texts;
        for (int c = 0; c < 4; ++c)
            texts[static_cast<size_t>(c)] = cities[(q + c) % cities.size()];
        texts[0] += QStringLiteral(" (после переноса столицы в %1 году)").arg(1100 + 10 * q);
        options->answerTexts.insert(QStringLiteral("b%1").arg(q), texts);
    }
    // Strength runs from 0 to 9 and repeats, so there are nine pupils of each. Odd strengths fall
    // to class 7А and even ones to 7Б, because the class is chosen by the parity of the same i.
    for (int i = 0; i < 90; ++i) {
        const int strength = i % 10;
        std::vector<int> answers;
        for (int q = 1; q <= 30; ++q) {
            // The chance in tenths of a right answer. An ordinary question goes from 2 for
            // strength 0 to certainty from strength 8 up; the hard one goes from 2 to 5. For the
            // wrong key the integer division works in pairs: strengths 0 and 1 get 8 tenths, 4 and
            // 5 get 4, and 8 and 9 get 0, so the best pupils miss it without exception.
            const bool right = q == hard       ? next() % 10 < 2 + strength / 3
                               : q == wrongKey ? next() % 10 < 8 - strength / 2 * 2
                                               : next() % 10 < strength + 2;
            // A miss draws once more and picks choice 2, 3 or 4, so the wrong answers are spread
            // over the other choices.
            answers.push_back(right ? 1 : 2 + next() % 3);
        }
        Attempt a = attemptWith(answers, {}, i % 60);
        for (size_t q = 0; q < a.questions.size(); ++q) {
            // The hash identifies the question across attempts and leads to its answer texts in
            // options. The five stems take turns, with the question's number put in.
            a.questions[q].recordHash = QStringLiteral("b%1").arg(q + 1);
            a.questions[q].firstLine = stems[static_cast<int>(q) % stems.size()].arg(q + 1);
        }
        a.fullName = QStringLiteral("Фамилия%1 Имя").arg(i + 1, 2, 10, QChar(u'0'));
        a.pupilClass = i % 2 ? QStringLiteral("7А") : QStringLiteral("7Б");
        a.login = QStringLiteral("pupil%1").arg(i + 1);
        a.host = QStringLiteral("room7-pc%1").arg(i % 15 + 1);
        a.questionsFolder = QStringLiteral("/srv/school/tests/history/2024-2025/autumn-term/seventh-grade");
        // A fingerprint different from that of classOfTwelve(), which is what makes the two groups
        // separate tests and lets biggerTest() pick this one out.
        a.testSha256 = QString(64, u'b');
        const double share = static_cast<double>(a.right) / 30;
        // Out of 30 questions, 26 right give a 5, 20 give a 4 and 14 give a 3, as the limits fall
        // at 25.5, 19.5 and 13.5.
        a.mark = share >= 0.85 ? 5 : share >= 0.65 ? 4 : share >= 0.45 ? 3 : 2;
        a.started = a.started.addDays(3);
        out.push_back(a);
    }
    // Thirteen more attempts with the fingerprint of the small test, its unfinished one included,
    // which makes 103 in the store.
    for (Attempt a : classOfTwelve())
        out.push_back(a);
    return out;
}

// The documentation's pictures show the bigger test alone.
std::vector<Attempt> biggerTest(const std::vector<Attempt>& attempts)
{
    std::vector<Attempt> out;
    std::copy_if(attempts.begin(), attempts.end(), std::back_inserter(out),
                 [](const Attempt& a) { return a.testSha256 == QString(64, u'b'); });
    return out;
}

// Tries the two names under which distributions install the browser and returns the first one
// found in PATH. An empty string means there is none; the tests that need it assert on that before
// they call runChromium().
QString chromium()
{
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// Runs headless Chromium on the page, with no profile, network services or sandbox it does not
// need, in a process group of its own that is ended afterwards with whatever it left; returns
// its standard output.
QByteArray runChromium(const QString& page, const QStringList& extra, QString* error)
{
    // Declared before the process, so it is destroyed after it: the profile folder is removed once
    // the browser is gone and nothing is left to write into it.
    QTemporaryDir profile;
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--user-data-dir=") + profile.path()};
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox"); // Chromium refuses its sandbox as root
    args << extra << QUrl::fromLocalFile(page).toString();
    QProcess p;
    // Its crash reporter writes below the home folder whatever the profile: the test's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), profile.path());
    p.setProcessEnvironment(env);
    // Runs in the child between fork and exec and makes it the leader of a new process group,
    // whose number is then the child's own process id. Its renderer and helper processes inherit
    // the group, so one signal can reach them.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(chromium(), args);
    // The id is read now because QProcess gives 0 once the process has ended, and the group must
    // still be known then. The check for a positive number below matters too: kill() with 0 would
    // signal the test's own group.
    const qint64 group = p.processId();
    const bool done = p.waitForFinished(90000);
    if (group > 0)
        ::kill(-static_cast<pid_t>(group), SIGKILL);
    // The browser ran past 90 seconds or did not start. The kill above has already been sent, so
    // this second wait just collects the ended process before QProcess is destroyed.
    if (!done) {
        p.waitForFinished();
        *error = QStringLiteral("chromium did not finish");
        return {};
    }
    // On success *error is left as it was, so a caller starts with an empty string and can use the
    // same one for several runs. A failing exit code puts the browser's own messages there for the
    // assertion to print.
    if (p.exitCode() != 0)
        *error = QString::fromLocal8Bit(p.readAllStandardError());
    return p.readAllStandardOutput();
}

// Returns false when the file cannot be opened or takes fewer bytes than given. The file is closed
// as f goes out of scope, so the contents are there for a browser started after the return.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns what the tool printed, or a null string if it could not start or took more than 30
// seconds. The callers look for text in the result, so such a failure shows as a missing match.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts the pixels whose red, green and blue are each within 4 of the colour. For red 0x1e, which
// is 30, values from 26 to 34 pass. This allows for small differences in drawing, while edges
// blended with the background are left out.
int pixelsNear(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) <= 4 && qAbs(c.green() - colour.green()) <= 4 &&
                 qAbs(c.blue() - colour.blue()) <= 4;
        }
    return n;
}

// Appended to a copy of the page only: every element wider than the window that is not inside a
// box that scrolls, written where --dump-dom shows it.
const char* const kMeasure = R"(<script>(function(){
var vw=document.documentElement.clientWidth,bad=[],scrolling=0;
function scroller(e){for(var p=e.parentElement;p&&p!==document.body;p=p.parentElement){
var o=getComputedStyle(p).overflowX;if(o==='auto'||o==='scroll')return p;}return null;}
var all=document.body.getElementsByTagName('*');
for(var i=0;i<all.length;i++){var e=all[i],r=e.getBoundingClientRect();
if(r.width===0&&r.height===0)continue;
if((r.right>vw+1||r.left<-1)&&!scroller(e))bad.push(e.tagName+'.'+(e.getAttribute('class')||'')+':'+Math.round(r.right));}
var boxes=document.querySelectorAll('.scroll');
for(var j=0;j<boxes.length;j++){if(boxes[j].scrollWidth>boxes[j].clientWidth+1)scrolling++;}
parent.document.getElementById('measure').textContent='vw='+vw+' page='+document.documentElement.scrollWidth+
' scrolling='+scrolling+' bad='+bad.length+' '+bad.slice(0,8).join(' ');})();</script>)";

// A page that holds the report in a frame exactly `width` wide (a headless window is at least
// 500 pixels wide), tall enough that it never scrolls, so the report's own width is the frame's.
QByteArray framed(const QByteArray& html, int width, int height)
{
    // The report goes into a double-quoted srcdoc attribute, which the browser decodes once.
    // Ampersands must be replaced first: the other way round, the &quot; made from a quote would
    // become &amp;quot; and reach the frame as text. An &lt; in the report becomes &amp;lt; and
    // comes back as &lt;, so its escaping survives. The empty <pre> after the frame is where
    // kMeasure writes its result.
    QByteArray inner = html;
    inner.replace("&", "&amp;").replace("\"", "&quot;");
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
           "<iframe style=\"border:0;display:block;width:" +
           QByteArray::number(width) + "px;height:" + QByteArray::number(height) + "px\" srcdoc=\"" + inner +
           "\"></iframe><pre id=\"measure\"></pre></body></html>";
}

} // namespace

TEST(Report, OnePageWithEverythingInItAndNothingFromOutside)
{
    const QString html = QString::fromUtf8(report());
    for (const char* part :
         {"<svg class=\"chart marks\"", "<svg class=\"chart facility\"", "<table class=\"questions\"",
          "<table class=\"answers\"", "<table class=\"pupils\"", "<table class=\"grid\"", "KR-20",
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
          "@page{size:A4;margin:12mm}", "<thead>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"cb\"")), 4) << "a choice bar per question";
    // Q2 was answered rightly by five of twelve and Q3 by three, so both rows are flagged. Q4 was
    // missed by the five pupils of the first rows and got by the other seven, yet it must stay
    // unflagged: with so few attempts the page gives a warning about the numbers instead.
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"flag\">")), 2) << "Q2 and Q3; Q4 is noise";
    EXPECT_FALSE(html.contains(QStringLiteral("⚠ сильные ошибаются чаще слабых")));
    EXPECT_TRUE(html.contains(QStringLiteral("⚠ мало попыток: числа приблизительные")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Смирнов &amp; сын&lt;/b&gt;"))) << "text is escaped";

    // A folder is told only where it is not the test's; a name typed with direction controls
    // loses them, so it cannot turn the names after it round.
    std::vector<Attempt> attempts = classOfTwelve();
    // One attempt of the thirteen gets a folder of its own. The common folder must then stand once
    // above the tables and not in the pupils' rows, while the different one appears in that
    // pupil's row alone.
    attempts[3].questionsFolder = QStringLiteral("/home/pupil/copy");
    // Without its two direction controls the typed name is "Ученик 10", the same as the account's.
    // In the class the direction mark is dropped and the tab becomes a space, which gives the "7А
    // " expected below.
    attempts[9].pupilName = QStringLiteral("Ученик\u202e 10\u2066");
    attempts[9].pupilClass = QStringLiteral("7\u200fА\t");
    const QString moved = QString::fromUtf8(htmlReport(attempts, kInfo));
    for (const char16_t c : {u'\u202e', u'\u2066', u'\u200f', u'\t'})
        EXPECT_FALSE(moved.contains(QChar(c))) << int(c);
    EXPECT_TRUE(moved.contains(QStringLiteral("<td class=\"who\">Ученик 10</td><td>7А </td>")));
    EXPECT_TRUE(moved.contains(QStringLiteral("Папка: /srv/tests/history.")));
    EXPECT_EQ(moved.count(QStringLiteral("<td class=\"tech\">/home/pupil/copy</td>")), 1);
    EXPECT_FALSE(moved.contains(QStringLiteral("<td class=\"tech\">/srv/tests/history</td>")));
    // Finds whatever could make a browser fetch something: src and action attributes, links and
    // url() that do not begin with #, imports, scripts, frames, images and addresses with or
    // without a scheme. References inside the page, such as href="#...", are let through. The
    // captured text is printed so that a failure shows what was found.
    const QRegularExpression outside(
        QStringLiteral(
            R"((src|action)\s*=|href\s*=\s*"[^#]|url\([^#]|@import|<link|<script|<iframe|<object|<img|https?:|//[a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(outside.match(html).hasMatch()) << outside.match(html).captured().toStdString();
}

// The pupil is the account's own name; a name typed in the name dialog has a column of its own,
// and stands beside the account's where a name is one text (the grid, «получили 2»), never
// instead, escaped like every text of the page.
TEST(Report, TheAccountNamesThePupilATypedNameStandsBeside)
{
    // Four cases: no typed name; a typed name that differs only in letter case and spacing, which
    // counts as the same and leaves its cell empty; a really different name, shown beside the
    // account's; and an account without a full name, where the login stands for the pupil.
    const struct
    {
        const char* login;
        const char* fullName;
        const char* typed;
        const char* who; // the pupils' table
        const char* typedCell;
        const char* named; // the grid and «получили 2»
    } cases[] = {
        {"ivanova", "Иванова Анна", "", "Иванова Анна", "", "Иванова Анна"},
        {"ivanova2", "Иванова Анна", "иванова  анна", "Иванова Анна", "", "Иванова Анна"},
        {"sidorov", "Сидоров Олег", "Петров Вася", "Сидоров Олег", "Петров Вася",
         "Сидоров Олег (введено имя: Петров Вася)"},
        {"guest7", "", "<i>Козлова</i> Маша", "guest7", "&lt;i&gt;Козлова&lt;/i&gt; Маша",
         "guest7 (введено имя: &lt;i&gt;Козлова&lt;/i&gt; Маша)"},
    };
    std::vector<Attempt> attempts;
    for (const auto& c : cases) {
        Attempt a = attemptWith({1, 2}, {}, static_cast<int>(attempts.size()));
        a.login = QString::fromUtf8(c.login);
        a.fullName = QString::fromUtf8(c.fullName);
        a.pupilName = QString::fromUtf8(c.typed);
        // Mark 2 puts each of the four pupils on the «получили 2» line, so the same names can be
        // checked there as well as in the two tables.
        a.mark = 2;
        attempts.push_back(a);
    }
    const QString html = QString::fromUtf8(htmlReport(attempts, kInfo));
    // Takes the text from the first «получили 2» to the end of its paragraph. Without this cut, a
    // name found elsewhere on the page would satisfy the check.
    const QString two =
        html.section(QStringLiteral("<b>получили 2:</b>"), 1).section(QStringLiteral("</p>"), 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        // The part ((?!</tr>).)* cannot step over the end of a row, so the name, the typed name
        // and the login must be found in one row and not in two neighbouring ones. The values are
        // escaped because they are put into a pattern, and passed in one arg() call so that a
        // percent sign in one of them would not be taken for a placeholder.
        const QRegularExpression row(
            QStringLiteral("<tr><td class=\"who\">%1</td>((?!</tr>).)*<td>%2</td><td class=\"tech\">%3</td>")
                .arg(QRegularExpression::escape(QString::fromUtf8(c.who)),
                     QRegularExpression::escape(QString::fromUtf8(c.typedCell)),
                     QRegularExpression::escape(QString::fromUtf8(c.login))));
        EXPECT_TRUE(row.match(html).hasMatch());
        // The row begins with the name, an empty class cell and a right answer, since these
        // attempts have no class and start with answer 1. That beginning tells a grid row from a
        // row of the pupils' table.
        EXPECT_TRUE(html.contains(QStringLiteral("<tr><td class=\"who\">%1</td><td></td><td class=\"r\">")
                                      .arg(QString::fromUtf8(c.named))))
            << "the grid";
        EXPECT_TRUE(two.contains(QString::fromUtf8(c.named))) << two.toStdString();
    }
    EXPECT_FALSE(html.contains(QStringLiteral("<i>")));
}

TEST(Report, VerdictsNumbersAndWordsInRussian)
{
    const QString html = QString::fromUtf8(report());
    // Twelve finished, marks 4 x2... worked out by the statistics; here the words they are put in.
    const Summary s = summarise(classOfTwelve());
    EXPECT_TRUE(html.contains(QStringLiteral("13 попыток: 12 закончены, 1 не закончена.")));
    EXPECT_TRUE(html.contains(QStringLiteral("(12 закончены, надёжнее от 20)")));
    // The expected sentence is built from the figures of summarise(), so this checks how they are
    // worded and rounded: two decimals for the mean and the deviation, none for a whole median.
    EXPECT_TRUE(html.contains(QStringLiteral("средняя %1, медиана %2, стандартное отклонение %3")
                                  .arg(russianNumber(*s.meanMark, 2), russianNumber(*s.medianMark, 0),
                                       russianNumber(*s.sdMark, 2))));
    EXPECT_TRUE(russianNumber(*s.meanMark, 2).contains(u',')) << "a decimal comma";
    // The expected sign is the typographic minus, U+2212, not the hyphen of the keyboard. A search
    // of the page for negative numbers has to use the same character.
    EXPECT_EQ(russianNumber(-0.25, 2), QStringLiteral("−0,25"));
    EXPECT_TRUE(html.contains(
        QStringLiteral("Надёжность теста (KR-20) %1 по 12 попыткам — низко").arg(russianNumber(*s.kr20, 2))));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>получили 2:</b> ")));
    EXPECT_TRUE(html.contains(QStringLiteral("чаще всего выбирали 2 — 4 из 12"))) << "Q1: four chose 2";
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"mark m0\">не закончена</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"mark m2\">2</td>")));
    // The number of cells with a verdict must equal the number of questions the statistics gave
    // it, and a verdict given to no question must not appear. The lambda copies the verdict into v
    // because a structured binding cannot be captured by its name before C++20.
    for (const auto& [verdict, cell] : {std::pair{Verdict::Good, "<td class=\"good\">хорошо</td>"},
                                        std::pair{Verdict::Acceptable, "<td class=\"fair\">приемлемо</td>"},
                                        std::pair{Verdict::Weak, "<td class=\"weak\">слабо</td>"}}) {
        const int n =
            static_cast<int>(std::count_if(s.questions.begin(), s.questions.end(),
                                           [v = verdict](const QuestionStats& q) { return q.verdict == v; }));
        EXPECT_EQ(html.count(QString::fromUtf8(cell)), n) << cell;
    }
    // The grid: 13 pupils by 4 questions, the unfinished one asked only Q1.
    EXPECT_EQ(html.count(QStringLiteral("<td class=\"r\">✓</td>")) +
                  html.count(QStringLiteral("<td class=\"w\">✗</td>")),
              12 * 4 + 1);
    // Questions 2 to 4 of the unfinished attempt. A dash means not asked; the tenth pupil's answer
    // 0 is a cross, or the sum above would not reach 49.
    EXPECT_EQ(html.count(QStringLiteral("<td class=\"x\">—</td>")), 3);

    // Russian chooses the form by the last digits: 1 and 21 take the first, but 11 and 111 do not.
    // After «по» the second and third forms are the same word, so the two checks with «тест» below
    // tell these apart: 3 takes the second, while 12 takes the third although it ends in 2.
    const struct
    {
        int n;
        const char* form;
    } forms[] = {{1, "попытке"},  {21, "попытке"},  {2, "попыткам"},
                 {5, "попыткам"}, {11, "попыткам"}, {111, "попыткам"}};
    for (const auto& f : forms)
        EXPECT_EQ(
            plural(f.n, QStringLiteral("попытке"), QStringLiteral("попыткам"), QStringLiteral("попыткам")),
            QString::fromUtf8(f.form))
            << f.n;
    EXPECT_EQ(plural(3, QStringLiteral("тест"), QStringLiteral("теста"), QStringLiteral("тестов")),
              QStringLiteral("теста"));
    EXPECT_EQ(plural(12, QStringLiteral("тест"), QStringLiteral("теста"), QStringLiteral("тестов")),
              QStringLiteral("тестов"));
}

// The marks' figures as a teacher reads them, written out by hand: a median between two marks
// keeps its half, a whole one shows none.
TEST(Report, TheMarksFiguresKeepTheirDecimals)
{
    // The deviation divides by one less than the number of marks. For 3, 3, 4, 4 the squares about
    // 3.5 add up to 1, a third of it is 0.333 and its root 0.58; dividing by four would give 0.50.
    // For 2, 4, 5 they add up to 4.667, half of it is 2.333 and its root 1.53.
    const struct
    {
        std::vector<int> marks;
        const char* figures;
    } cases[] = {
        {{3, 3, 4, 4}, "Оценка: средняя 3,50, медиана 3,5, стандартное отклонение 0,58"},
        {{2, 4, 5}, "Оценка: средняя 3,67, медиана 4, стандартное отклонение 1,53"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.figures);
        std::vector<Attempt> attempts;
        for (const int mark : c.marks) {
            Attempt a = attemptWith({1, 2});
            a.mark = mark;
            attempts.push_back(a);
        }
        const QString html = QString::fromUtf8(htmlReport(attempts, kInfo));
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.figures)))
            << html.mid(html.indexOf(QStringLiteral("Оценка: ")), 80).toStdString();
    }
}

TEST(Report, TheGridStopsAtFiveHundredPupilsAndSaysSo)
{
    // Both sides of the limit: 500 pupils fit and there is no note, and with 501 the last is left
    // out and the note appears. The attempts are identical copies, and each still gets a row of
    // its own.
    for (const int pupils : {500, 501}) {
        SCOPED_TRACE(pupils);
        std::vector<Attempt> attempts(static_cast<size_t>(pupils), attemptWith({1, 2}));
        const QString html = QString::fromUtf8(htmlReport(attempts, kInfo));
        // Counting starts at the grid because the pupils' table, which comes with the same kind of
        // first cell, would add its rows to the number.
        const qsizetype grid = html.indexOf(QStringLiteral("<table class=\"grid\""));
        ASSERT_GT(grid, 0);
        EXPECT_EQ(html.mid(grid).count(QStringLiteral("<tr><td class=\"who\">")), 500);
        EXPECT_EQ(html.contains(QStringLiteral("Показаны первые 500 из 501.")), pupils == 501);
    }
}

TEST(Report, ManyAttemptsAreSummarisedAndWrittenWithoutHoldingThem)
{
    // 50,000 attempts of 20 questions with texts of their own, as a store reads them: held, they
    // and the page take some 300 MiB. The child may use 64 MiB more than it has at the start. The
    // pupils' names sort against the order they come in, so the grid's rows are replaced as
    // they come; the last 500 to come are the grid's, and their cells are their own answers.
    constexpr int kAttempts = 50'000;
    constexpr int kQuestions = 20;
    // Tells which answers are right from the two indexes alone, so the cells can be checked at the
    // end without keeping the attempts. Each attempt gets 6 or 7 right of 20.
    const auto rightIn = [](int i, int k) { return (i + k) % 3 == 0; };
    // Runs in a child process because the memory limit set here stays with a process, and the hard
    // limit, once lowered, cannot be raised again without privilege. The number returned tells
    // which step failed: 2 for the limit, 3 for the totals, 4 for a wrong row, 5 for a wrong cell,
    // 6 for the cells after the grid or an empty grid.
    const int code = runInChild([&] {
        // The first number in statm is the size of the address space in pages, the same quantity
        // that RLIMIT_AS limits. Times the page size it gives the bytes in use now, to which 64
        // MiB are added.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 2;
        Summariser summariser;
        for (int i = 0; i < kAttempts; ++i) {
            std::vector<int> answers(kQuestions);
            for (int k = 0; k < kQuestions; ++k)
                answers[static_cast<size_t>(k)] = rightIn(i, k) ? 1 : 2;
            Attempt a = attemptWith(answers, {}, i % 60);
            // The first attempt is named 050000 and the last 000001, with zeros in front so that
            // text order is number order. Each later pupil of a class therefore sorts before the
            // ones already taken in.
            a.fullName = QStringLiteral("Ученик %1").arg(kAttempts - i, 6, 10, QLatin1Char('0'));
            a.pupilClass = i % 2 ? QStringLiteral("9Б") : QStringLiteral("10А");
            for (AskedQuestion& q : a.questions) {
                // The hash depends on the question's number alone, so the 50,000 attempts share
                // the same twenty questions and are summarised as one test.
                q.recordHash = QStringLiteral("%1").arg(q.seq, 64, 10, QLatin1Char('0'));
                q.firstLine = QStringLiteral("Вопрос номер %1: сколько будет %1 + 1?").arg(q.seq);
            }
            // Integer arithmetic that would give 5 for 20 right: here 7 right make 2 + 21 / 20,
            // which is 3, and 6 right make 2 + 18 / 20, which is 2.
            a.mark = 2 + a.right * 3 / kQuestions;
            summariser.add(a);
        }
        const std::vector<Summary> sections = summariser.finish();
        qsizetype bytes = 0, grid = 0;
        // The page comes in parts that are counted and let go, since collecting them would use up
        // the room allowed. A cell divided between two parts is not counted, which is why the
        // check below asks just for more than none.
        writeHtmlReport(sections, kInfo, [&](QByteArrayView part) {
            bytes += part.size();
            grid += QByteArray::fromRawData(part.data(), part.size()).count("<td class=\"r\">");
        });
        // A row is kept for each of the 50,000 pupils, though only the grid's rows keep their
        // cells. The lower bound on the bytes makes sure that the page was really written at full
        // length.
        if (sections.size() != 1 || sections[0].pupils.size() != static_cast<size_t>(kAttempts) ||
            sections[0].finished != kAttempts || !sections[0].kr20 || bytes < 10'000'000)
            return 3;
        // Class 9Б first: the odd attempts, the last of them first.
        const Summary& s = sections[0];
        // Checks the first and the last row of the grid. Class 9Б comes before 10А, as class
        // numbers and not as text, and holds the odd attempts, so row 0 is attempt 49,999 and each
        // next row is two attempts earlier. The attempt's number and its cells must belong
        // together even after many replacements.
        for (const size_t row : {size_t{0}, size_t{kGridPupils - 1}}) {
            const PupilRow p = s.pupils[row];
            const int i = kAttempts - 1 - 2 * static_cast<int>(row);
            if (p.group != QStringLiteral("9Б") || p.attempt != static_cast<size_t>(i) ||
                p.cells.size() != static_cast<size_t>(kQuestions))
                return 4;
            for (int k = 0; k < kQuestions; ++k)
                if (p.cells[static_cast<size_t>(k)] != (rightIn(i, k) ? 1 : 0))
                    return 5;
        }
        return s.pupils[kGridPupils].cells.empty() && grid > 0 ? 0 : 6;
    });
    EXPECT_EQ(code, 0) << "98: out of memory";
}

TEST(Report, AnswerTextsOnlyFromARegularFileStillWithTheAttemptsFingerprint)
{
    QTemporaryDir dir;
    const QByteArray file = bytesOf(
        question({QStringLiteral("Столица?")}, {QStringLiteral("Москва"), QStringLiteral("Тверь")}, 1));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("test")) &&
                QDir(dir.path()).mkdir(QStringLiteral("fifo")));
    const QString test = dir.filePath(QStringLiteral("test/tovi.rec"));
    ASSERT_TRUE(writeFile(test, file));
    const QString fifo = dir.filePath(QStringLiteral("fifo/tovi.rec"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The fingerprint is taken from the file just written, so this attempt matches it. The piped
    // one keeps that fingerprint and changes just the folder, so that it differs from the first
    // case in the kind of file found there.
    Attempt same = attemptWith({1});
    same.questionsFolder = dir.filePath(QStringLiteral("test"));
    same.testSha256 = fileSha256(test);
    Attempt edited = same;
    edited.testSha256 = QString(64, u'e');
    Attempt piped = same; // a folder a pupil named, with a FIFO in the file's place
    piped.questionsFolder = dir.filePath(QStringLiteral("fifo"));

    const struct
    {
        const char* what;
        Attempt attempt;
        bool texts;
    } cases[] = {{"the same file", same, true}, {"edited since", edited, false}, {"a FIFO", piped, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening a FIFO to read blocks until somebody opens it to write, so the lookup runs in a
        // thread of its own with a time limit. The future of std::async waits for its task when
        // destroyed; without a writer to release a blocked reader, leaving the test by FAIL()
        // would hang as well.
        auto lookup = std::async(std::launch::async, [&] {
            SummaryOptions options;
            addAnswerTextsOfTests({c.attempt}, options);
            return options.answerTexts;
        });
        if (lookup.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QFile writer(fifo); // lets a blocked reader go, so the test fails instead of hanging
            writer.open(QIODevice::WriteOnly);
            writer.close();
            FAIL() << "the lookup waited on the FIFO";
        }
        const auto texts = lookup.get();
        // value() gives empty texts when the hash is not in the table, which is the result
        // expected for the two refused files. Index 1 is the second answer, Тверь.
        EXPECT_EQ(texts.value(recordHash(file))[1], c.texts ? QStringLiteral("Тверь") : QString());
    }
}

TEST(Report, TwoTestsInOneStoreGiveTwoSectionsWithTheirOwnFigures)
{
    std::vector<Attempt> attempts = classOfTwelve();
    // A second test: its own file, everyone asked two questions of a larger file.
    for (int i = 0; i < 3; ++i) {
        Attempt a = attemptWith({1, 2}, {}, 30 + i);
        // Replaces the first, the second and again the first question's hash, each with a new one.
        // No two of the three attempts then have the same set of questions, which is why this
        // section must show a dash in place of the KR-20 figure.
        a.questions[i % 2].recordHash = QStringLiteral("other%1").arg(i);
        a.testSha256 = QString(64, u'c');
        a.questionsFolder = QStringLiteral("/srv/tests/maths");
        a.pupilClass = QStringLiteral("8В");
        attempts.push_back(a);
    }
    SummaryOptions options;
    // "h1" is the hash attemptWith() gives to the first question, so these texts belong to Q1 of
    // the first test, whose most chosen wrong answer is 2.
    options.answerTexts.insert(QStringLiteral("h1"), {QStringLiteral("Москва"), QStringLiteral("Тверь"),
                                                      QString(), QString(), QString()});
    const QString html = QString::fromUtf8(htmlReport(attempts, kInfo, options));
    EXPECT_EQ(html.count(QStringLiteral("<section class=\"test\"")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Результаты: 2 теста — 8В — 02.09.2024</h1>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Папка: /srv/tests/maths.")));
    EXPECT_TRUE(html.contains(QStringLiteral("<code class=\"sha\">%1</code>").arg(QString(64, u'c'))));
    EXPECT_TRUE(
        html.contains(QStringLiteral("Надёжность теста (KR-20): — (ученики получили разные наборы вопросов")))
        << "the draw's section";
    // A space follows the bracket when a figure is given and a colon when there is none, so the
    // two checks cannot be satisfied by the same section.
    EXPECT_TRUE(html.contains(QStringLiteral("Надёжность теста (KR-20) "))) << "the first section's figure";
    EXPECT_TRUE(html.contains(QStringLiteral("чаще всего выбирали 2 «Тверь» — 4 из 12")))
        << "the answer's text";
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Москва</td>")));

    // An attempt without a fingerprint, as no testSha256 is set. It must still get a section,
    // headed as a test that was not recognised.
    Attempt old = attemptWith({1});
    const QString withOld = QString::fromUtf8(htmlReport({old}, kInfo));
    EXPECT_TRUE(withOld.contains(QStringLiteral("Тест 1: тест не опознан")));
}

TEST(Report, HeadlessChromiumDrawsItsCharts)
{
    ASSERT_FALSE(chromium().isEmpty()) << "chromium (Debian package chromium) is needed";
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("report.html"));
    ASSERT_TRUE(writeFile(page, report()));

    QString error;
    const QString dom = QString::fromUtf8(runChromium(page, {QStringLiteral("--dump-dom")}, &error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(dom.count(QStringLiteral("<svg")), 2) << "two charts in the DOM";
    EXPECT_EQ(dom.count(QStringLiteral("<div class=\"cb\"")), 4) << "a choice bar per question";
    EXPECT_GE(dom.count(QStringLiteral("<rect class=\"bar\"")), 9);

    const QString shot = dir.filePath(QStringLiteral("report.png"));
    // The screenshot covers the window and not the whole page, so the window is made tall enough
    // to take in the charts.
    runChromium(page,
                {QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1000,2400"),
                 QStringLiteral("--hide-scrollbars")},
                &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    // Bars as drawn: the blue of mark 3 in the marks chart, the red of marked questions and the
    // green of the others in the facility chart.
    EXPECT_GT(pixelsNear(image, QColor(0x1e, 0x4f, 0xd8)), 1000);
    EXPECT_GT(pixelsNear(image, QColor(0xd3, 0x2f, 0x2f)), 1000);
    EXPECT_GT(pixelsNear(image, QColor(0x2e, 0x7d, 0x32)), 1000);
}

TEST(Report, AttemptsNoJudgeRecordedAreMarkedWhereAJudgeRecords)
{
    std::vector<Attempt> attempts = classOfTwelve();
    // Counts the «не проверено» marks on a page; the expected numbers below follow from the
    // thirteen attempts, the unfinished one included.
    const auto unchecked = [](const QByteArray& page) {
        return QString::fromUtf8(page).count(QStringLiteral("<span class=\"unchecked\">не проверено</span>"));
    };
    const ReportInfo info{QStringLiteral("s"), QString(),
                          QDateTime(QDate(2024, 9, 2), QTime(12, 0), Qt::UTC)};
    EXPECT_EQ(unchecked(htmlReport(attempts, info)), 0) << "no judge here: nothing to tell apart";
    ReportInfo protectedInfo = info;
    protectedInfo.judged = true;
    EXPECT_EQ(unchecked(htmlReport(attempts, protectedInfo)), static_cast<int>(attempts.size()));
    // One attempt recorded by a judge is enough to show that a judge works here, even though this
    // info does not say so. The other twelve are then marked.
    attempts[0].recordedBy = QStringLiteral("quiz-judge@room12");
    EXPECT_EQ(unchecked(htmlReport(attempts, info)), static_cast<int>(attempts.size()) - 1)
        << "the judge's own attempt is the one not marked";
}

TEST(Report, NothingIsCutAtAWideOrANarrowWindow)
{
    ASSERT_FALSE(chromium().isEmpty()) << "chromium (Debian package chromium) is needed";
    SummaryOptions options;
    const std::vector<Attempt> attempts = twoClassesOfFortyFive(&options);
    const QByteArray html = htmlReport(attempts, kInfo, options);
    // The pupil with i = 1 is Фамилия02, in 7А and of strength 1, so he gets a 2 and is the first
    // named on his class's line.
    EXPECT_TRUE(QString::fromUtf8(html).contains(QStringLiteral("<b>получили 2:</b><br>7А: Фамилия02 Имя, ")))
        << "a line per class";
    // The wrongly keyed question, over 90 pupils, is called so in words and by a sign.
    EXPECT_EQ(QString::fromUtf8(html).count(QStringLiteral("<td class=\"check\">проверьте ответ</td>")), 1);
    EXPECT_TRUE(QString::fromUtf8(html).contains(QStringLiteral("⚠ сильные ошибаются чаще слабых")));
    QTemporaryDir dir;
    // Two optional outputs for looking at the report by hand: a folder for pictures and a path for
    // the page itself. With neither variable set the test writes nothing outside its temporary
    // folder.
    const QString keep = qEnvironmentVariable("QUIZ_REPORT_IMAGES");
    if (!qEnvironmentVariableIsEmpty("QUIZ_REPORT_HTML"))
        writeFile(qEnvironmentVariable("QUIZ_REPORT_HTML"), html);
    QByteArray measuring = html;
    // The script goes in just before the end of the body, so the tables it measures are already
    // there when it runs.
    measuring.replace("</body>", QByteArray(kMeasure) + "</body>");
    for (const int width : {1280, 400}) {
        SCOPED_TRACE(width);
        const QString measured = dir.filePath(QStringLiteral("measured-%1.html").arg(width));
        ASSERT_TRUE(writeFile(measured, framed(measuring, width, 40000)));
        QString error;
        // The window is 100 pixels wider than the frame, so the outer page has room for it. The
        // DOM printed is that of the outer page, where the script has left its measurements.
        const QString dom = QString::fromUtf8(runChromium(
            measured,
            {QStringLiteral("--dump-dom"), QStringLiteral("--window-size=%1,1000").arg(width + 100)},
            &error));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral(
                    "<pre id=\"measure\">vw=(\\d+) page=(\\d+) scrolling=(\\d+) bad=(\\d+)([^<]*)"))
                .match(dom);
        ASSERT_TRUE(m.hasMatch()) << "no measurement in the page";
        // The width read by the script leaves out a vertical scrollbar, so equality also shows
        // that none has taken space from the report.
        EXPECT_EQ(m.captured(1).toInt(), width) << "the page is laid out for the frame";
        EXPECT_LE(m.captured(2).toInt(), width) << "the page itself never scrolls sideways";
        // The fifth group lists up to eight of the elements that stick out, with their right
        // edges, and is printed on failure.
        EXPECT_EQ(m.captured(4).toInt(), 0) << m.captured(5).toStdString();
        if (width == 400) {
            EXPECT_GE(m.captured(3).toInt(), 1) << "the wide tables scroll in their boxes";
        }
        if (!keep.isEmpty()) {
            const int height = width == 400 ? 2400 : 1600;
            const QString shown = dir.filePath(QStringLiteral("shown-%1.html").arg(width));
            ASSERT_TRUE(
                writeFile(shown, framed(htmlReport(biggerTest(attempts), kInfo, options), width, height)));
            const QString shot = dir.filePath(QStringLiteral("shot.png"));
            runChromium(shown,
                        {QStringLiteral("--screenshot=") + shot,
                         QStringLiteral("--window-size=%1,%2").arg(width + 100).arg(height),
                         QStringLiteral("--hide-scrollbars")},
                        &error);
            // Cuts away the extra 100 pixels of the window, leaving the frame. The folder has to
            // exist already, as saving an image does not create it.
            QImage(shot)
                .copy(0, 0, width, height)
                .save(QStringLiteral("%1/report-%2.png").arg(keep).arg(width));
        }
    }
}

TEST(Report, PrintsOnA4WithinTheMarginsAndTheHeaderOnEveryPage)
{
    ASSERT_FALSE(chromium().isEmpty()) << "chromium (Debian package chromium) is needed";
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdfinfo.isEmpty() || pdftotext.isEmpty()) << "poppler-utils is needed";
    SummaryOptions options;
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("report.html"));
    const std::vector<Attempt> attempts = twoClassesOfFortyFive(&options);
    ASSERT_TRUE(writeFile(page, htmlReport(attempts, kInfo, options)));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    runChromium(page, {QStringLiteral("--print-to-pdf=") + pdf, QStringLiteral("--no-pdf-header-footer")},
                &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // With a page range pdfinfo prints a size for each page instead of one for the document. A
    // last page beyond the end is taken as the end, so 9999 means the whole document.
    const QString info = runTool(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("9999"), pdf});
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    ASSERT_GE(pages, 4) << info.toStdString();
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    int sized = 0;
    // Counts the sizes while checking them. The comparison with the number of pages afterwards
    // fails if a page's line was not matched, so a page cannot slip through unchecked.
    for (auto it = size.globalMatch(info); it.hasNext(); ++sized) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_NEAR(m.captured(1).toDouble(), 595.28, 1.0) << "A4 wide";
        EXPECT_NEAR(m.captured(2).toDouble(), 841.89, 1.0) << "A4 high";
    }
    EXPECT_EQ(sized, pages);

    // Every word inside the 12 mm margins (34 pt), none cut at the paper's edge.
    const QString boxes = dir.filePath(QStringLiteral("words.html"));
    runTool(pdftotext, {QStringLiteral("-bbox"), pdf, boxes});
    QFile f(boxes);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString words = QString::fromUtf8(f.readAll());
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)"));
    int count = 0;
    for (auto it = word.globalMatch(words); it.hasNext(); ++count) {
        const QRegularExpressionMatch m = it.next();
        // One point is allowed for rounding. On paper of 595.28 by 841.89 points a word must then
        // lie between 33 and 562.28 across and between 33 and 808.89 down.
        const double margin = 34.0 - 1.0;
        EXPECT_GE(m.captured(1).toDouble(), margin) << m.captured(5).toStdString();
        EXPECT_LE(m.captured(3).toDouble(), 595.28 - margin) << m.captured(5).toStdString();
        EXPECT_GE(m.captured(2).toDouble(), margin) << m.captured(5).toStdString();
        EXPECT_LE(m.captured(4).toDouble(), 841.89 - margin) << m.captured(5).toStdString();
    }
    // Guards the loop above, which would pass without checking a word if the tool's output no
    // longer matched the pattern.
    EXPECT_GT(count, 1000);

    // Every page with rows of a long table starts them under that table's header.
    const QStringList text = runTool(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                 .split(u'\f', Qt::SkipEmptyParts);
    // Each pattern describes a row by what no header contains. The page «pupils» is known by
    // computer names and the grid by thirty answer signs in a line, so for these two the small
    // test, with its four questions and no such computers, does not count.
    const struct
    {
        const char* table;
        QRegularExpression row, header;
    } tables[] = {
        {"questions",
         QRegularExpression(QStringLiteral("\\d+ %\\s+−?\\d,\\d\\d\\s+(хорошо|приемлемо|слабо|проверьте)")),
         QRegularExpression(QStringLiteral("Выбор ответов"))},
        {"answers",
         QRegularExpression(QStringLiteral("(Новгород|Киев|Владимир|Москва|Тверь)[^\\n]*\\s\\d+\\s+\\d+ %")),
         QRegularExpression(QStringLiteral("Ответ\\s+Текст\\s+Выбрали\\s+Доля"))},
        {"pupils", QRegularExpression(QStringLiteral("room7-pc\\d+")),
         QRegularExpression(QStringLiteral("Компьютер\\s+Папка"))},
        {"grid", QRegularExpression(QStringLiteral("Фамилия\\d\\d Имя\\s+7[АБ](\\s+[✓✗—]){30}")),
         QRegularExpression(QStringLiteral("Ученик\\s+Класс\\s+1\\s+2\\s+3\\s+4"))},
    };
    // pdftotext ends each page with a form feed, so one element of text is one page. A page with a
    // matching row must also hold that table's header, which browsers repeat in print when it
    // stands in a <thead>.
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        int pagesWithRows = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (!text[i].contains(t.row))
                continue;
            ++pagesWithRows;
            EXPECT_TRUE(text[i].contains(t.header)) << "page " << i + 1;
        }
        // A table that fits on one page would show its header anyway, so at least two pages are
        // needed for the check above to mean something.
        EXPECT_GE(pagesWithRows, 2) << "the table runs over pages";
    }

    if (const QString keep = qEnvironmentVariable("QUIZ_REPORT_IMAGES"); !keep.isEmpty()) {
        const QString pictured = dir.filePath(QStringLiteral("pictured.html"));
        const QString picturedPdf = dir.filePath(QStringLiteral("pictured.pdf"));
        ASSERT_TRUE(writeFile(pictured, htmlReport(biggerTest(attempts), kInfo, options)));
        runChromium(
            pictured,
            {QStringLiteral("--print-to-pdf=") + picturedPdf, QStringLiteral("--no-pdf-header-footer")},
            &error);
        // Looked up here and not at the start because pdftoppm is needed for the pictures alone.
        // It writes the first three pages at 80 dots per inch, adding the page number to the name
        // given.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        runTool(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("3"), picturedPdf, keep + QStringLiteral("/report-print")});
    }
}
