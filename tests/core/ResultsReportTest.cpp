// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Report.h"
#include "support/Attempts.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace results;

namespace {

// Twelve pupils on four questions: Q2 and Q3 most get wrong, Q4 the strong miss and the weak get.
std::vector<Attempt> classOfTwelve()
{
    std::vector<Attempt> attempts;
    const std::vector<std::vector<int>> answers = {
        {1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}, {1, 2, 1, 3}, {1, 2, 2, 1},
        {1, 2, 2, 1}, {2, 1, 2, 1}, {2, 2, 2, 1}, {3, 2, 0, 1}, {2, 3, 2, 1}, {2, 2, 2, 1},
    };
    for (size_t i = 0; i < answers.size(); ++i) {
        Attempt a = attemptWith(answers[i], {}, static_cast<int>(i));
        a.mark = a.right >= 3 ? 4 : a.right == 2 ? 3 : 2;
        attempts.push_back(a);
    }
    attempts[0].fullName = QStringLiteral("<b>Смирнов & сын</b>");
    Attempt left = attemptWith({1});
    left.finished = false;
    attempts.push_back(left);
    return attempts;
}

QByteArray report()
{
    return htmlReport(classOfTwelve(), {QStringLiteral("база SQLite /tmp/r.sqlite"), QString(),
                                        QDateTime(QDate(2024, 9, 2), QTime(12, 0), Qt::UTC)});
}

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
// need; returns its standard output.
QByteArray runChromium(const QString& page, const QStringList& extra, QString* error)
{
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
    p.start(chromium(), args);
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        *error = QStringLiteral("chromium did not finish");
        return {};
    }
    if (p.exitCode() != 0)
        *error = QString::fromLocal8Bit(p.readAllStandardError());
    return p.readAllStandardOutput();
}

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

} // namespace

TEST(Report, OnePageWithEverythingInItAndNothingFromOutside)
{
    const QString html = QString::fromUtf8(report());
    for (const char* part :
         {"<svg class=\"chart\" id=\"marks-chart\"", "<svg class=\"chart\" id=\"facility-chart\"",
          "<table id=\"questions\"", "<table id=\"attempts\"", "KR-20", "не закончен"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(html.count(QStringLiteral("<svg class=\"choices\"")), 4) << "a choice bar per question";
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"flag\">")), 3);
    EXPECT_TRUE(html.contains(QStringLiteral("сильные ошибаются чаще слабых")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Смирнов &amp; сын&lt;/b&gt;"))) << "text is escaped";
    const QRegularExpression outside(
        QStringLiteral(
            R"((src|href|action)\s*=|url\(|@import|<link|<script|<iframe|<object|<img|https?:|//[a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(outside.match(html).hasMatch()) << outside.match(html).captured().toStdString();
}

TEST(Report, HeadlessChromiumDrawsItsCharts)
{
    ASSERT_FALSE(chromium().isEmpty()) << "chromium (Debian package chromium) is needed";
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("report.html"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(report());
    f.close();

    QString error;
    const QString dom = QString::fromUtf8(runChromium(page, {QStringLiteral("--dump-dom")}, &error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GE(dom.count(QStringLiteral("<svg")), 6) << "two charts and four choice bars in the DOM";
    EXPECT_GE(dom.count(QStringLiteral("<rect class=\"bar\"")), 9);

    const QString shot = dir.filePath(QStringLiteral("report.png"));
    runChromium(page,
                {QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=1000,1400"),
                 QStringLiteral("--hide-scrollbars")},
                &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    if (const QByteArray keep = qgetenv("QUIZ_KEEP_SCREENSHOT"); !keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep));
    // Bars as drawn: the blue of mark 3 in the marks chart, the red of marked questions and the
    // green of the others in the facility chart.
    EXPECT_GT(pixelsNear(image, QColor(0x1e, 0x4f, 0xd8)), 1000);
    EXPECT_GT(pixelsNear(image, QColor(0xd3, 0x2f, 0x2f)), 1000);
    EXPECT_GT(pixelsNear(image, QColor(0x2e, 0x7d, 0x32)), 1000);
}

TEST(Report, AttemptsNoJudgeRecordedAreMarkedWhereAJudgeRecords)
{
    std::vector<Attempt> attempts = classOfTwelve();
    const auto unchecked = [](const QByteArray& page) {
        return QString::fromUtf8(page).count(QStringLiteral("<span class=\"unchecked\">не проверено</span>"));
    };
    const ReportInfo info{QStringLiteral("s"), QString(),
                          QDateTime(QDate(2024, 9, 2), QTime(12, 0), Qt::UTC)};
    EXPECT_EQ(unchecked(htmlReport(attempts, info)), 0) << "no judge here: nothing to tell apart";
    ReportInfo protectedInfo = info;
    protectedInfo.judged = true;
    EXPECT_EQ(unchecked(htmlReport(attempts, protectedInfo)), static_cast<int>(attempts.size()));
    attempts[0].recordedBy = QStringLiteral("quiz-judge@room12");
    EXPECT_EQ(unchecked(htmlReport(attempts, info)), static_cast<int>(attempts.size()) - 1)
        << "the judge's own attempt is the one not marked";
}
