// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-teacher: the teacher's workspace over the class's test, or over the test it is given.

#include "core/questions/QuestionsFolder.h"
#include "core/runtime/Installation.h"
#include "core/runtime/Language.h"
#include "core/runtime/Version.h"
#include "windows/teacher/TeacherWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Answers the command line first and opens the teacher's window only when there is a test to show
// and a display to show it on. The work is split between two application objects that live one
// after the other: a short-lived one without windowing, under which help, version and error texts
// are translated, and then the full one for the window. Each has its own translations, and the
// first pair is gone before the second is made, as Qt allows one application object at a time.
const char* const kHelp = QT_TRANSLATE_NOOP(
    "quiz-teacher", "Использование: quiz-teacher [ФАЙЛ]\n"
                    "Учительская: вопросы теста таблицей, правка с отменой и повтором, сохранение с копией\n"
                    "прежнего теста. Без ФАЙЛА открывает tovi.rec в папке вопросов, которую называют\n"
                    "настройки компьютера (%1), а без неё — в текущей папке.\n"
                    "Страница «Результаты»: попытки учеников с отбором, сводка по тесту, анализ вопросов,\n"
                    "отчёт в браузере и выгрузка в CSV и .xlsx.\n"
                    "\n"
                    "  --help     показать эту справку\n"
                    "  --version  показать версию\n"
                    "\n"
                    "Код выхода: 0, когда окно закрыто; 1, когда нет дисплея; 2, когда параметры неверны.\n");

// The settings file named is the one this build reads.
QByteArray help()
{
    // The text is translated here, not where it is defined, so a call needs an application object
    // and its translations already in place.
    return QCoreApplication::translate("quiz-teacher", kHelp)
        .arg(runtime::installationSettingsPath())
        .toUtf8();
}

bool haveDisplay()
{
    // A variable set to an empty string counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt is given no argument of the command line, which is the program's own.
    static char* programOnly[] = {argv[0], nullptr};
    // Static because Qt keeps references to the count and the array for as long as an application
    // object lives.
    static int oneArgument = 1;
    {
        // Answered before Qt's windowing starts, so they need no display.
        QCoreApplication early(oneArgument, programOnly);
        const runtime::Translations language;
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            std::fputs(help().constData(), stdout);
            return 0;
        }
        if (runtime::versionRequested(argc, argv))
            return runtime::printVersion("quiz-teacher");
        // A file whose name begins with a dash has to be given as ./-name. With several parameters
        // the last is the one reported: "a b" names b.
        if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
            std::fputs(
                QCoreApplication::translate("quiz-teacher", "quiz-teacher: неизвестный параметр %1\n%2")
                    .arg(QString::fromLocal8Bit(argv[argc - 1]), QString::fromUtf8(help()))
                    .toLocal8Bit()
                    .constData(),
                stderr);
            return 2;
        }
        // Checked before QApplication is made, which would abort the process if it found no
        // platform.
        if (!haveDisplay()) {
            std::fputs(QCoreApplication::translate(
                           "quiz-teacher", "quiz-teacher: нет дисплея (не заданы DISPLAY и WAYLAND_DISPLAY): "
                                           "запустите её в сеансе рабочего стола\n")
                           .toLocal8Bit()
                           .constData(),
                       stderr);
            return 1;
        }
    }
    const QString given = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    QApplication app(oneArgument, programOnly);
    const runtime::Translations language(runtime::Translations::QtTexts::Load);
    QApplication::setApplicationDisplayName(QCoreApplication::translate("quiz-teacher", "Учительская"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velt.QuizTeacher"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.velt.QuizTeacher")));
    // An empty argument also falls back to the class's test.
    const QString path = given.isEmpty() ? questions::questionsFileName() : given;
    // Declared after the application object, so the window is destroyed before it.
    teacher::TeacherWindow window(QFileInfo(path).absoluteFilePath());
    window.show();
    return app.exec();
}
