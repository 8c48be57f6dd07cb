// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ReportCommand.h"

#include "core/results/AnswerTexts.h"
#include "core/results/Report.h"
#include "tools/Command.h"
#include "tools/Output.h"
#include "tools/ResultsOptions.h"
#include "tools/ResultsSource.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tools {
namespace {

// Turns a list of command arguments into one HTML report of quiz attempts. The arguments are
// parsed first, then a named test is resolved into the filter, and only then are attempts loaded,
// so the filter is complete by that time. Each attempt passes through a summariser whose finished
// sections go to the HTML writer, and that writer hands its text piece by piece to the output.
// Each failing step returns its own exit code at once, and the success message comes last.
const char* const kReportHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results report -o ФАЙЛ.html [--test ОТПЕЧАТОК|ФАЙЛ] [--sort name|mark|time]\n"
    "                                   [ОТБОР] [ИСТОЧНИК]\n"
    "Составляет отчёт одной страницей HTML, которая открывается в любом браузере без сети и\n"
    "печатается на A4. Каждому тесту (файлу вопросов, каким он был в начале попытки) — свой\n"
    "раздел: оценки со средней, медианой и разбросом, надёжность теста (KR-20), для каждого\n"
    "вопроса лёгкость, различение с выводом словами и выбор ответов, ученики и их ответы.\n"
    "  --test ОТПЕЧАТОК    только этот тест: SHA-256 файла вопросов из отчёта (64 знака)\n"
    "  --test ФАЙЛ         только тест этого файла вопросов; тексты ответов берутся из него\n"
    "  --sort ПОРЯДОК      ученики: name — по классу и имени (по умолчанию), mark — с низших\n"
    "                      оценок, time — по времени начала\n");

} // namespace

int writeReport(const QStringList& list)
{
    const unsigned options = kFilter | kSource | kOutput | kReport | kTest;
    ResultsArgs a = parseResultsArgs(list, helpWith(kReportHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    if (a.output.isEmpty()) {
        // section() with 0, 0 keeps just the first line of the help, so the error shows the usage
        // line and not the whole text.
        print(stderr, QCoreApplication::translate("quiz-results", "нужен -o ФАЙЛ\n%1\nПодробнее: --help\n")
                          .arg(helpWith(kReportHelp, options).section(u'\n', 0, 0)));
        return kUsage;
    }
    results::SummaryOptions summary;
    summary.order = a.order;
    QString testFile;
    // Must run before loadAttempts(), because it puts the fingerprint into a.filter and words into
    // a.selection. testFile stays empty unless --test named a file, and the later branches rely on
    // that.
    if (!selectTest(a, &testFile))
        return kFailed;
    const Loaded l = loadAttempts(a);
    // The attempts are summarised as they are read, never held: a section keeps a compact row
    // per pupil and running sums, and the page is written as it is made.
    results::Summariser summariser(a.order);
    l.attempts->visit(true, [&](const results::Attempt& x) { summariser.add(x); });
    const qsizetype count = summariser.count();
    // An empty result is an error only when a test was asked for. With other filters, or none, a
    // report without attempts is still written.
    if (!a.test.isEmpty() && count == 0) {
        print(stderr, QCoreApplication::translate("quiz-results",
                                                  "quiz-results: попыток теста %1 нет%2; отчёт не записан\n")
                          .arg(a.filter.test,
                               testFile.isEmpty()
                                   ? QString()
                                   : QCoreApplication::translate("quiz-results",
                                                                 " (файл %1 с тех пор изменён или в этих "
                                                                 "попытках его не открывали)")
                                         .arg(testFile)));
        return kFailed;
    }
    // Answer texts: from the file named, else from each test's own file where it is still the
    // same file it was.
    if (testFile.isEmpty())
        results::addAnswerTextsOfTests(summariser.testFolders(), summary);
    else
        results::addAnswerTexts(testFile, a.filter.test, summary);
    // Created after the empty-test check, so that exit is taken before the output is touched.
    Output out(a.output);
    if (!out.ready())
        return kFailed;
    summary.order = a.order;
    const std::vector<results::Summary> sections = summariser.finish(summary);
    // The selection becomes one line: --from 2024-09-01 --pupil Anna gives "с 2024-09-01, ученик
    // «Anna»". A test comes last wherever --test stood, since selectTest() appends after parsing.
    results::writeHtmlReport(sections,
                             {l.source, a.selection.join(QStringLiteral(", ")),
                              QDateTime::currentDateTimeUtc(), a.order, l.judged},
                             [&](QByteArrayView part) { out.write(part); });
    // Success is announced only after the commit; a failed one ends with kFailed and no message on
    // stdout.
    if (!out.commit())
        return kFailed;
    print(stdout, QCoreApplication::translate("quiz-results", "Отчёт записан: %1 (попыток: %2)\n")
                      .arg(a.output)
                      .arg(count));
    return kOk;
}

} // namespace tools
