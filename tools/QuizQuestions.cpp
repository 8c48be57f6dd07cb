// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-questions: questions files as text. A teacher writes or corrects a test in any text
// editor, or brings one from a learning platform (Aiken, GIFT), and converts it to the quiz's
// questions file, or the other way round, and can check what the quiz would meet in a file.
// Exit codes: 0 done, 1 bad input (nothing written), 2 wrong usage.

#include "core/questions/Backups.h"
#include "core/questions/InputFile.h"
#include "core/questions/QuestionsFolder.h"
#include "core/questions/RecordBlocks.h"
#include "core/questions/ReplacingWriter.h"
#include "core/questions/formats/Aiken.h"
#include "core/questions/formats/Conversion.h"
#include "core/questions/formats/NativeText.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Language.h"
#include "core/runtime/OsErrors.h"
#include "core/runtime/Version.h"
#include "tools/Command.h"
#include "tools/QuestionBackups.h"
#include "tools/ScreenMeasure.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using namespace questions::formats;

using tools::kOk;
using tools::kUsage;
using tools::print;
// Also what check returns when its error count is not zero, although check writes no file at all.
constexpr int kBadInput = tools::kFailed; // nothing was written

// QT_TRANSLATE_NOOP only marks the literal for extraction; the pointer still holds the source
// text, and the translation is looked up when the text is shown. The source text is the lookup
// key, so changing a letter here drops its translation until the catalogue follows.
const char* const kMainHelp = QT_TRANSLATE_NOOP(
    "quiz-questions", "Использование: quiz-questions КОМАНДА [ПАРАМЕТРЫ]\n"
                      "Вопросы опроса в виде текста.\n"
                      "\n"
                      "  import ТЕКСТ [-o ФАЙЛ] [...]      текст (свой, Aiken или GIFT) -> файл вопросов\n"
                      "  export [ФАЙЛ] [-o ТЕКСТ] [--aiken] файл вопросов -> текст (UTF-8)\n"
                      "  check [ФАЙЛ]                      что встретит опрос в файле вопросов\n"
                      "  backups, restore                  копии, которые редактор сохраняет перед очисткой\n"
                      "\n"
                      "Файл вопросов по умолчанию — tovi.rec в папке вопросов установки.\n"
                      "quiz-questions КОМАНДА --help рассказывает о каждой.\n");

// The limits quoted here (four question lines, 70 characters, 65 535 questions) are plain text,
// not taken from constants, so a changed limit has to be changed here by hand. The option names
// must likewise match those importText() registers.
const char* const kImportHelp = QT_TRANSLATE_NOOP(
    "quiz-questions",
    "Использование: quiz-questions import ТЕКСТ [-o ФАЙЛ] [--skip-bad] [--allow-cut]\n"
    "                                     [--encoding КОДИРОВКА] [--format text|aiken|gift]\n"
    "Переводит текст с вопросами в файл вопросов (по умолчанию tovi.rec). ТЕКСТ \"-\" —\n"
    "стандартный ввод; читается обычный файл или канал.\n"
    "\n"
    "Свой текст и Aiken — вопрос, варианты, строка с правильным ответом:\n"
    "  Сколько будет 2 + 2?        до четырёх строк вопроса; длинная строка переносится\n"
    "  A) 3                        варианты: A-E, А-Д или 1-5, затем \")\" или \".\"\n"
    "  B) 4\n"
    "  ANSWER: B                   или \"ОТВЕТ:\", метка варианта или номер\n"
    "Строка с ответом заканчивает вопрос; пустые строки не нужны, но и не мешают.\n"
    "Похожие латинские и русские буквы (A/А, B/В, C/С, E/Е) — одна и та же метка.\n"
    "Строка вопроса, начинающаяся с \"\\\", теряет этот знак: \"\\\" — пустая строка вопроса.\n"
    "\\x{HH} — байт HH файла вопросов (управляющий знак, пробел в начале или конце).\n"
    "GIFT: вопросы с одним правильным ответом (=) среди неправильных (~); вопросы других\n"
    "видов пропускаются, названия, комментарии и отзывы отбрасываются.\n"
    "Кодировка (UTF-8, UTF-16 с меткой BOM, windows-1251, KOI8-R, CP866) и вид текста\n"
    "определяются сами; концы строк LF, CRLF или CR.\n"
    "\n"
    "Без --skip-bad при любой ошибке ничего не записывается; файл заменяется только\n"
    "целиком и только когда записан хотя бы один вопрос. Прежний тест остаётся копией 1\n"
    "(quiz-questions backups), и quiz-questions restore 1 возвращает его.\n"
    "  --skip-bad     записать хорошие вопросы, а о плохих сообщить\n"
    "  --allow-cut    сохранить первые 70 знаков слишком длинного ответа, а не отказать\n"
    "  --allow-many   записать больше 65 535 вопросов (опрос считает только до 65 535)\n"
    "  --encoding     кодировка текста: UTF-8, UTF-16LE, UTF-16BE, windows-1251, KOI8-R, CP866\n"
    "  --format       вид текста: text (свой и Aiken) или gift\n");

const char* const kExportHelp = QT_TRANSLATE_NOOP(
    "quiz-questions", "Использование: quiz-questions export [ФАЙЛ] [-o ТЕКСТ] [--aiken] [--skip-bad]\n"
                      "Записывает файл вопросов (по умолчанию tovi.rec) как текст в UTF-8. Без -o текст\n"
                      "выводится на экран; с -o файл заменяется только целиком.\n"
                      "  без --aiken  свой текст, который import переводит обратно в те же записи\n"
                      "  --aiken      Aiken для платформ обучения: вопрос в одну строку, метки A)-E)\n"
                      "  --skip-bad   записать и тогда, когда часть вопросов в Aiken не записать\n");

// The promise about the exit code is kept at the end of checkFile(), which looks at the error
// count alone.
const char* const kCheckHelp = QT_TRANSLATE_NOOP(
    "quiz-questions", "Использование: quiz-questions check [ФАЙЛ]\n"
                      "Сообщает, что встретит опрос в файле вопросов (по умолчанию tovi.rec): правильный\n"
                      "ответ каждого вопроса, часть записи в конце, слишком длинные тексты, вопросы без\n"
                      "правильного ответа, управляющие знаки, больше 65 535 вопросов, а также что окно\n"
                      "опроса обрежет на экране (предупреждения). Код выхода 1, если найдено что-то, кроме\n"
                      "предупреждений.\n");

// Everything to a descriptor; a failure names its real cause.
void writeAll(int fd, const char* data, qint64 size)
{
    // A non-zero result is the system's error number. Turning it into an Exception lets the block
    // writer's callback, which returns nothing, still stop an export at the first failed write.
    if (const int err = runtime::writeAll(fd, data, size))
        throw Exception(QCoreApplication::translate("quiz-questions", "не записать вывод: %1")
                            .arg(runtime::systemCause(err)));
}

// Opens what a command reads; a refusal is reported and ends the command.
std::unique_ptr<questions::InputFile> openInput(const QString& path)
{
    // Handlers are tried from the top, so the one that can look at the I/O code has to stand
    // before the general one.
    try {
        return std::make_unique<questions::InputFile>(path);
    } catch (const EInOutError& e) {
        // In a protected exam pupils meet this on the class's test: say it plainly.
        const QString why =
            e.code() == runtime::IoCode::AccessDenied
                ? QCoreApplication::translate("quiz-questions", "нет доступа (%1)").arg(e.message())
                : e.message();
        // Path and reason go in with one arg() call, which replaces both markers in a single pass:
        // a path such as "test%2.rec" keeps its "%2" instead of having the reason put into it.
        print(stderr, QCoreApplication::translate("quiz-questions", "quiz-questions: не открыть %1: %2\n")
                          .arg(path, why));
        // A null result means the message is already printed; callers return kBadInput and add
        // nothing.
        return nullptr;
    } catch (const Exception& e) {
        print(stderr, QCoreApplication::translate("quiz-questions", "quiz-questions: не открыть %1: %2\n")
                          .arg(path, e.message()));
        return nullptr;
    }
}

QString where(const QString& file, const Problem& p)
{
    const QString kind =
        p.severity == Severity::Warning ? QCoreApplication::translate("quiz-questions", "предупреждение: ")
        : p.severity == Severity::Note ? QCoreApplication::translate("quiz-questions", "заметка: ")
                                       : QString();
    return p.line > 0 ? QStringLiteral("%1:%2: %3%4\n").arg(file).arg(p.line).arg(kind, p.what)
                      : QStringLiteral("%1: %2%3\n").arg(file, kind, p.what);
}

// The importer's way out: it hands over problems and finished records as it meets them. Problems
// go to stderr, which leaves stdout to the summary lines. The writer is held by reference and has
// to outlive this object.
class ImportPrinter final : public RecordSink
{
public:
    ImportPrinter(const QString& source, questions::BlockWriter& out) : m_source(source), m_out(out) {}
    void problem(const Problem& p) override { print(stderr, where(m_source, p)); }
    void record(const TQuestionRec& rec, qint64) override
    {
        // One add() and one mark() for each record, in this order; ending the stream with finish()
        // is left to the command, which first decides whether the import counts.
        m_out.add(rec);
        m_out.mark();
    }

private:
    QString m_source;
    questions::BlockWriter& m_out;
};

// Converts the source in one pass into a replacing writer and commits it only at the very end, so
// each return before that leaves the target file as it was. The three-argument importText() called
// further down is the format code's function, not a recursion.
int importText(const QStringList& list)
{
    QCommandLineParser parser;
    parser.addOptions(
        {tools::option({QStringLiteral("skip-bad")}), tools::option({QStringLiteral("allow-cut")}),
         tools::option({QStringLiteral("allow-many")}), tools::option({QStringLiteral("o")}, "ФАЙЛ"),
         tools::option({QStringLiteral("encoding")}, "КОДИРОВКА"),
         tools::option({QStringLiteral("format")}, "ВИД")});
    // The two ones are the least and the most positional arguments, so exactly one is required;
    // that is why positional[0] can be read below without a check.
    const tools::Arguments a = tools::parseArguments(
        parser, list, QCoreApplication::translate("quiz-questions", kImportHelp), 1, 1, true);
    // Set when the arguments alone decide the outcome, for instance after --help; its value is the
    // exit code.
    if (a.exitNow)
        return *a.exitNow;
    ImportOptions options;
    options.skipBad = parser.isSet(QStringLiteral("skip-bad"));
    options.allowCut = parser.isSet(QStringLiteral("allow-cut"));
    options.allowMany = parser.isSet(QStringLiteral("allow-many"));
    const QString encoding = parser.value(QStringLiteral("encoding"));
    const QString format = parser.value(QStringLiteral("format"));
    const QString output = parser.value(QStringLiteral("o"));
    // The condition also assigns: a known name lands in options.encoding, an unknown one ends the
    // command. With no --encoding the left side is false, nothing is assigned, and the importer
    // works the encoding out itself. An empty value counts as not given.
    if (!encoding.isEmpty() && !(options.encoding = encodingNamed(encoding))) {
        print(stderr, QCoreApplication::translate("quiz-questions",
                                                  "quiz-questions: кодировка «%1» неизвестна; знакомы: %2\n")
                          .arg(encoding, encodingNames()));
        return kUsage;
    }
    // As with the encoding, no --format leaves options.form at its default.
    if (!format.isEmpty()) {
        const auto form = textFormNamed(format);
        if (!form) {
            print(stderr, QCoreApplication::translate(
                              "quiz-questions",
                              "quiz-questions: вид текста «%1» неизвестен; знакомы: text, aiken, gift\n")
                              .arg(format));
            return kUsage;
        }
        options.form = *form;
    }
    const QString source = a.positional[0];
    // Without -o the import goes straight to the installation's own test, which is why the old
    // content is kept as a copy further down.
    const QString target = output.isEmpty() ? questions::questionsFileName() : output;
    // Compared before either file is opened, so that a test is never being read from the same file
    // it is about to replace.
    questions::refuseSameFile(source, target);
    const auto in = openInput(source);
    if (!in)
        return kBadInput;
    // The importer gets only a pointer to it, so it has to live until the import is over.
    // Measuring needs fonts, hence the QGuiApplication that main() makes for this command.
    const tools::ScreenMeasure measure;
    options.fit = &measure;

    // Data runs from the importer to printer.record(), into out, and through the lambda into
    // writer. Each stage refers to the one declared before it, and locals are destroyed in
    // reverse, so this order of declarations has to stay.
    questions::ReplacingWriter writer(target);
    questions::BlockWriter out([&writer](const char* data, qint64 size) { writer.write(data, size); }, true);
    ImportPrinter printer(source, out);
    const ImportSummary s = importText(*in, options, printer);

    // The cases go from the strongest evidence down: a byte order mark, then a guess from the
    // text, then the name given with --encoding. If none applies, nothing in the text needed a
    // decision, as it was all ASCII.
    const QString how =
        s.byteOrderMark ? QCoreApplication::translate("quiz-questions", "по метке BOM")
        : s.encodingGuessed ? QCoreApplication::translate("quiz-questions", "определена по тексту")
        : options.encoding ? QCoreApplication::translate("quiz-questions", "названа")
                           : QCoreApplication::translate("quiz-questions", "весь текст в ASCII");
    print(stdout,
          QCoreApplication::translate("quiz-questions", "%1: %2%3, кодировка %4 (%5)\n")
              .arg(source, s.form,
                   s.formGuessed ? QString() : QCoreApplication::translate("quiz-questions", " (назван)"),
                   encodingName(s.encoding), how));
    // Made before the outcome is known because both the failure and the success message use it.
    // With 2 bad questions and 3 of other kinds it reads "пропущено: 5 (с ошибками: 2, других
    // видов: 3)".
    const QString skipped =
        QCoreApplication::translate("quiz-questions", "пропущено: %1 (с ошибками: %2, других видов: %3)")
            .arg(s.bad + s.unsupported)
            .arg(s.bad)
            .arg(s.unsupported);
    // An interrupted read is named first, since the counts then cover only part of the text. Next
    // come errors without --skip-bad, and what remains is a text with no question to write. The
    // return skips finish() and commit(), so the target stays as it is.
    if (!s.complete()) {
        if (s.stopped)
            print(stderr,
                  QCoreApplication::translate("quiz-questions", "Чтение прервано. Файл %1 не изменён.\n")
                      .arg(target));
        else if (s.errors > 0 && !options.skipBad)
            print(stderr, QCoreApplication::translate(
                              "quiz-questions",
                              "Ошибок: %1. Файл %2 не изменён (--skip-bad запишет хорошие вопросы).\n")
                              .arg(s.errors)
                              .arg(target));
        else
            print(stderr, QCoreApplication::translate(
                              "quiz-questions",
                              "%1: в тексте нет ни одного вопроса, который можно записать; %2. Файл %3 не "
                              "изменён.\n")
                              .arg(source, skipped, target));
        return kBadInput;
    }
    // The order from here on matters: finish() hands the last block to the writer, flush() pushes
    // it on towards the disk, the old test is copied, and commit() replaces it. If writing the new
    // text fails on the way, no copy has been made yet.
    out.finish();
    // The test it replaces is kept as the newest copy, as the editor keeps it, so that `restore 1`
    // undoes a wrong import; an empty or absent test leaves nothing to keep.
    writer.flush();
    // A negative descriptor means there was no old file. The seek to the end returns the size; an
    // empty file gives 0 and a failed seek gives -1, and neither is kept as a copy.
    const int old = writer.oldFile();
    const bool keep = old >= 0 && ::lseek(old, 0, SEEK_END) > 0;
    if (keep)
        questions::keepBackup(writer.resolvedTarget(), old);
    // After this the old content can no longer be read under the target's name, so the copy has to
    // be made before it.
    writer.commit();
    // The count goes in first because a number cannot contain a marker; the path and the note then
    // go in together, so a "%3" in the path stays as it is.
    print(stdout, QCoreApplication::translate("quiz-questions", "Записано вопросов: %1 в %2%3\n")
                      .arg(s.imported)
                      .arg(target, s.bad + s.unsupported > 0 ? QStringLiteral("; ") + skipped : QString()));
    if (keep)
        print(stdout,
              QCoreApplication::translate("quiz-questions",
                                          "Прежний тест сохранён копией 1 (quiz-questions backups; вернуть: "
                                          "quiz-questions restore 1)\n"));
    return kOk;
}

// Problems go to stderr here because without -o stdout carries the exported text itself, which may
// be piped into a file.
class ExportPrinter final : public ProblemSink
{
public:
    explicit ExportPrinter(const QString& source) : m_source(source) {}
    void problem(const Problem& p) override { print(stderr, where(m_source, p)); }

private:
    QString m_source;
};

// Writes questions as text to a file or to stdout. The two differ when something is refused: a
// file is replaced only by the commit at the end, while blocks sent to stdout are already out by
// then.
int exportText(const QStringList& list)
{
    QCommandLineParser parser;
    parser.addOptions({tools::option({QStringLiteral("aiken")}), tools::option({QStringLiteral("skip-bad")}),
                       tools::option({QStringLiteral("o")}, "ТЕКСТ")});
    const tools::Arguments a = tools::parseArguments(
        parser, list, QCoreApplication::translate("quiz-questions", kExportHelp), 0, 1, true);
    if (a.exitNow)
        return *a.exitNow;
    const QString output = parser.value(QStringLiteral("o"));
    const bool aikenText = parser.isSet(QStringLiteral("aiken"));
    const bool skipBad = parser.isSet(QStringLiteral("skip-bad"));
    // At most one positional argument is allowed; value() falls back to the installation's test
    // when there is none.
    const QString source = a.positional.value(0, questions::questionsFileName());
    if (!output.isEmpty())
        questions::refuseSameFile(source, output);
    const auto in = openInput(source);
    if (!in)
        return kBadInput;
    // Null stands for stdout. The lambda below captures this pointer by reference and looks at it
    // for each block, so it has to outlive out.
    std::unique_ptr<questions::ReplacingWriter> writer;
    if (!output.isEmpty())
        writer = std::make_unique<questions::ReplacingWriter>(output);
    questions::BlockWriter out(
        [&writer](const char* data, qint64 size) {
            if (writer)
                writer->write(data, size);
            else
                writeAll(STDOUT_FILENO, data, size);
        },
        true);
    ExportPrinter printer(source);
    const NativeText native;
    const Aiken aiken;
    // The cast gives both branches of the conditional one type: Aiken and NativeText are different
    // classes with no common type the compiler could choose. Both branches are references, so
    // neither format object is copied or sliced.
    const ExportSummary s =
        exportRecords(*in, aikenText ? static_cast<const QuestionFormat&>(aiken) : native, out, printer);
    // Comes before the count of refusals is looked at, so on stdout the last block of good
    // questions appears even when the command then ends with kBadInput.
    out.finish();
    // Only a message: a piece of a record at the end does not change the exit code, and the whole
    // records before it are exported.
    if (s.trailingBytes > 0)
        print(stderr, QCoreApplication::translate("quiz-questions",
                                                  "%1: в конце %2 байт — часть записи; она не выведена\n")
                          .arg(source)
                          .arg(s.trailingBytes));
    // Returning without commit() leaves the -o file unchanged. With --skip-bad the refused
    // questions were still reported by the printer, but the rest is committed and the command
    // succeeds.
    if (s.refused > 0 && !skipBad) {
        print(stderr,
              QCoreApplication::translate(
                  "quiz-questions", "Вопросов, которые нельзя записать в Aiken: %1. %2 (--skip-bad запишет "
                                    "остальные).\n")
                  .arg(s.refused)
                  .arg(writer
                           ? QCoreApplication::translate("quiz-questions", "Файл %1 не изменён.").arg(output)
                           : QCoreApplication::translate("quiz-questions", "Они не выведены.")));
        return kBadInput;
    }
    if (writer)
        writer->commit();
    return kOk;
}

// Findings are this command's result, not a side note, so they go to stdout, unlike in the two
// printers above.
class CheckPrinter final : public CheckSink
{
public:
    explicit CheckPrinter(const QString& source) : m_source(source) {}
    void problem(const Problem& p) override { print(stdout, where(m_source, p)); }
    void key(qint64 number, const QString& key) override
    {
        // QString::number() makes the number a string so that all three values fit in one arg()
        // call, and a "%" in the key or the path is not taken for a marker.
        print(stdout, QCoreApplication::translate("quiz-questions", "%1: вопрос %2: %3\n")
                          .arg(m_source, QString::number(number), key));
    }

private:
    QString m_source;
};

int checkFile(const QStringList& list)
{
    QCommandLineParser parser;
    const tools::Arguments a = tools::parseArguments(
        parser, list, QCoreApplication::translate("quiz-questions", kCheckHelp), 0, 1, true);
    if (a.exitNow)
        return *a.exitNow;
    const QString source = a.positional.value(0, questions::questionsFileName());
    const auto in = openInput(source);
    if (!in)
        return kBadInput;
    const tools::ScreenMeasure measure;
    CheckPrinter printer(source);
    const CheckSummary s = checkRecords(*in, &measure, printer);
    print(stdout,
          QCoreApplication::translate("quiz-questions", "%1: вопросов: %2\n").arg(source).arg(s.count));
    // Findings that do not raise the error count, such as warnings, still leave the command
    // successful.
    return s.errors == 0 ? kOk : kBadInput;
}

} // namespace

// The order of the steps is fixed: the message handler first, so that it also catches what Qt says
// while the application object is made; then the application; then the translations; and the
// command last.
int main(int argc, char** argv)
{
    // Measuring the quiz window's texts needs fonts, not a display.
    // Qt's own notes about the platform it was not asked to show anything on are no news to a
    // teacher; a settings file that is not read is.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Messages of this category pass whatever their type. Of the others only critical and
        // fatal ones are shown, so debug output, information and plain warnings vanish. Qt still
        // ends the program after a fatal message.
        if (context.category && qstrcmp(context.category, "quiz.settings") == 0)
            print(stderr, message + u'\n');
        else if (type == QtCriticalMsg || type == QtFatalMsg)
            print(stderr, QStringLiteral("quiz-questions: %1\n").arg(message));
    });
    // Read from argv directly, because which application class to create depends on it and
    // QCoreApplication::arguments() needs an application to exist.
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    std::unique_ptr<QCoreApplication> app;
    if (first == "import" || first == "check") {
        // Has to be set before QGuiApplication is constructed, since the platform plugin is chosen
        // there. It replaces whatever the user's environment says, so a machine without a display
        // can still measure text.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Made after the application and destroyed before it; it has to live until main() returns so
    // that the commands' texts are translated.
    const runtime::Translations language;
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-questions");
    questions::ignoreFileSizeSignal();
    // mid(1) drops the program's name. The functions in the table share one signature, the
    // arguments in and the exit code out, so a new command needs an entry here and a line in
    // kMainHelp.
    return tools::runSubcommand("quiz-questions", QCoreApplication::arguments().mid(1),
                                {{"import", importText},
                                 {"export", exportText},
                                 {"check", checkFile},
                                 {"backups", tools::listBackups},
                                 {"restore", tools::restoreBackup}},
                                kMainHelp);
}
