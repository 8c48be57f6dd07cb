// quiz-questions: questions files as text. A teacher writes or corrects a test in any text
// editor and converts it to the quiz's "tovi.rec", or the other way round, and can check what the
// quiz would meet in a file. Exit codes: 0 done, 1 bad input (nothing written), 2 wrong usage.

#include "questions/QuestionFiles.h"
#include "questions/QuestionsFolder.h"
#include "questions/ReplacingWriter.h"
#include "questions/formats/NativeText.h"
#include "runtime/Failures.h"
#include "runtime/Version.h"
#include "tools/QuestionBackups.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>

namespace {

constexpr int kOk = 0, kBadInput = 1, kUsage = 2;

const char* const kMainHelp =
    "Использование: quiz-questions КОМАНДА [ПАРАМЕТРЫ]\n"
    "Вопросы опроса в виде текста.\n"
    "\n"
    "  import ТЕКСТ [-o ФАЙЛ] [--allow-cut]   текст -> файл вопросов (по умолчанию tovi.rec)\n"
    "  export [ФАЙЛ] [-o ТЕКСТ]               файл вопросов -> текст (UTF-8)\n"
    "  check [ФАЙЛ]                           что встретит опрос в файле вопросов\n"
    "\n"
    "quiz-questions КОМАНДА --help рассказывает о каждой.\n";

const char* const kImportHelp =
    "Использование: quiz-questions import ТЕКСТ [-o ФАЙЛ] [--allow-cut]\n"
    "Переводит текст с вопросами в файл вопросов (по умолчанию tovi.rec в текущей папке).\n"
    "\n"
    "Каждый вопрос — блок строк, блоки разделяются пустой строкой:\n"
    "  Сколько будет 2 + 2?        до четырёх строк вопроса\n"
    "  A) 3                        варианты: A-E, А-Д или 1-5, затем \")\" или \".\"\n"
    "  B) 4\n"
    "  ANSWER: B                   или \"ОТВЕТ:\", буква или номер\n"
    "Строка вопроса, начинающаяся с \"\\\", теряет этот знак: \"\\\" — пустая строка вопроса.\n"
    "Текст в UTF-8 или windows-1251; концы строк LF, CRLF или CR.\n"
    "\n"
    "При любой ошибке ничего не записывается; файл заменяется только целиком.\n"
    "  --allow-cut   сохранить первые 70 знаков слишком длинного текста, а не отказать\n";

const char* const kExportHelp =
    "Использование: quiz-questions export [ФАЙЛ] [-o ТЕКСТ]\n"
    "Записывает файл вопросов (по умолчанию tovi.rec) как текст в UTF-8, который import\n"
    "переводит обратно в те же вопросы. Без -o текст выводится на экран.\n";

const char* const kCheckHelp =
    "Использование: quiz-questions check [ФАЙЛ]\n"
    "Сообщает, что встретит опрос в файле вопросов (по умолчанию tovi.rec): число вопросов,\n"
    "часть записи в конце, слишком длинные тексты, вопросы без правильного ответа.\n"
    "Код выхода 1, если найдено что-то из этого.\n";

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

struct Args
{
    QStringList positional;
    QString output;
    bool allowCut = false;
    bool help = false;
    bool bad = false;
    // Set when the command ends before its work: it asked for help, or was called wrongly.
    std::optional<int> exitNow;
};

Args parseArgs(const QStringList& list, const char* help, int minFiles, int maxFiles, bool allowCutOption,
               bool outputOption)
{
    Args a;
    for (int i = 0; i < list.size(); ++i) {
        const QString& s = list[i];
        if (s == QStringLiteral("--help") || s == QStringLiteral("-h"))
            a.help = true;
        else if (allowCutOption && s == QStringLiteral("--allow-cut"))
            a.allowCut = true;
        else if (outputOption && s == QStringLiteral("-o") && i + 1 < list.size())
            a.output = list[++i];
        else if (s.startsWith(u'-') && s != QStringLiteral("-"))
            a.bad = true;
        else
            a.positional << s;
    }
    if (a.help) {
        std::fputs(help, stdout);
        a.exitNow = kOk;
    } else if (a.bad || a.positional.size() < minFiles || a.positional.size() > maxFiles) {
        std::fputs(help, stderr);
        a.exitNow = kUsage;
    }
    return a;
}

int importText(const QStringList& list)
{
    const Args a = parseArgs(list, kImportHelp, 1, 1, true, true);
    if (a.exitNow)
        return *a.exitNow;
    const QString source = a.positional[0];
    const QString target = a.output.isEmpty() ? questions::questionsFileName() : a.output;
    questions::refuseSameFile(source, target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("quiz-questions: не открыть %1: %2\n").arg(source, in.errorString()));
        return kBadInput;
    }
    const questions::formats::ParseResult result =
        questions::formats::parse(questions::formats::decodeText(in.readAll()), {a.allowCut});
    for (const questions::formats::Problem& p : result.problems)
        print(stderr, QStringLiteral("%1:%2: %3\n").arg(source).arg(p.line).arg(p.what));
    if (!result.problems.empty()) {
        print(stderr,
              QStringLiteral("Ошибок: %1. Файл %2 не изменён.\n").arg(result.problems.size()).arg(target));
        return kBadInput;
    }
    if (result.records.empty()) {
        print(
            stderr,
            QStringLiteral("%1: в тексте нет ни одного вопроса. Файл %2 не изменён.\n").arg(source, target));
        return kBadInput;
    }
    questions::writeReplacing(target, result.records);
    print(stdout, QStringLiteral("Записано вопросов: %1 в %2\n").arg(result.records.size()).arg(target));
    return kOk;
}

int exportText(const QStringList& list)
{
    const Args a = parseArgs(list, kExportHelp, 0, 1, false, true);
    if (a.exitNow)
        return *a.exitNow;
    const QString source = a.positional.value(0, questions::questionsFileName());
    qint64 trailing = 0;
    const std::vector<TQuestionRec> records = questions::readAll(source, &trailing);
    if (trailing > 0)
        print(stderr, QStringLiteral("%1: в конце %2 байт — часть записи; она не выведена\n")
                          .arg(source)
                          .arg(trailing));
    const QByteArray text = questions::formats::format(records);
    if (a.output.isEmpty()) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return kOk;
    }
    QFile out(a.output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() ||
        !out.flush()) {
        print(stderr,
              QStringLiteral("quiz-questions: не записать %1: %2\n").arg(a.output, out.errorString()));
        return kBadInput;
    }
    return kOk;
}

int checkFile(const QStringList& list)
{
    const Args a = parseArgs(list, kCheckHelp, 0, 1, false, false);
    if (a.exitNow)
        return *a.exitNow;
    const QString source = a.positional.value(0, questions::questionsFileName());
    qint64 trailing = 0;
    const std::vector<TQuestionRec> records = questions::readAll(source, &trailing);
    print(stdout, QStringLiteral("%1: вопросов: %2\n").arg(source).arg(records.size()));
    const std::vector<questions::formats::Problem> problems = questions::formats::check(records, trailing);
    for (const questions::formats::Problem& p : problems)
        print(stdout, QStringLiteral("%1: %2\n").arg(source, p.what));
    return problems.empty() ? kOk : kBadInput;
}

} // namespace

int main(int argc, char** argv)
{
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-questions");
    QCoreApplication app(argc, argv);
    questions::ignoreFileSizeSignal();
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    try {
        if (command == QStringLiteral("import"))
            return importText(rest);
        if (command == QStringLiteral("export"))
            return exportText(rest);
        if (command == QStringLiteral("check"))
            return checkFile(rest);
        if (command == QStringLiteral("backups"))
            return tools::listBackups(rest);
        if (command == QStringLiteral("restore"))
            return tools::restoreBackup(rest);
        if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
            std::fputs(kMainHelp, stdout);
            return kOk;
        }
        std::fputs(kMainHelp, stderr);
        return kUsage;
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("quiz-questions: %1\n").arg(e.message()));
        return kBadInput;
    }
}
