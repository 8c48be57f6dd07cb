// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/FileAdvice.h"

#include <QFileInfo>

namespace questions {

// Turns an I/O code and the questions file's name into one Russian sentence for the pupil. The
// path is split once into name and folder, and each case puts in only the parts that help with
// that failure; a full disk, for example, needs neither. It only builds text and never touches the
// file's contents.
QString adviceFor(runtime::IoCode code, const QString& fileName)
{
    using runtime::IoCode;
    const QFileInfo file(fileName);
    const QString name = file.fileName();
    // A bare name is completed from the current folder, so "tovi.rec" opened in /srv/quiz is
    // reported with /srv/quiz.
    const QString folder = file.absolutePath();
    switch (code) {
    case IoCode::FileNotFound:
        return QStringLiteral("Файл вопросов %1 не найден в папке %2. Позовите учителя.").arg(name, folder);
    case IoCode::PathNotFound:
        return QStringLiteral("Папки вопросов %1 нет на этом компьютере. Позовите учителя.").arg(folder);
    case IoCode::TooManyOpenFiles:
        return QStringLiteral("Программа открыла слишком много файлов. Закройте её, откройте снова; "
                              "если не поможет, позовите учителя.");
    case IoCode::AccessDenied:
        return QStringLiteral("Нет доступа к файлу вопросов %1 в папке %2. Позовите учителя.")
            .arg(name, folder);
    case IoCode::SharingViolation:
        return QStringLiteral("Файл вопросов %1 сейчас занят другой программой. Подождите минуту и "
                              "попробуйте снова; если не поможет, позовите учителя.")
            .arg(name);
    case IoCode::ReadBeyondEnd:
        return QStringLiteral("Файл вопросов %1 повреждён: последний вопрос в нём записан не целиком. "
                              "Позовите учителя.")
            .arg(name);
    case IoCode::DiskFull:
        return QStringLiteral("На диске кончилось место, вопрос записан не целиком. Позовите учителя.");
    case IoCode::FileNotOpen:
        return QStringLiteral("Файл вопросов не открыт, поэтому продолжить нельзя. Позовите учителя.");
    // Codes without a sentence of their own show their number, so the teacher can still tell them
    // apart.
    default:
        return QStringLiteral(
                   "Не удалось прочитать или записать файл вопросов %1 (код %2). Позовите учителя.")
            .arg(name)
            .arg(static_cast<int>(code));
    }
}

} // namespace questions
