// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/AttemptWords.h"

#include "core/results/Attempt.h"

#include <QCoreApplication>

namespace results {
namespace {

// Builds the phrases shown about an attempt, looking up the translation at each call, so the
// current translator decides the language. Longer phrases reuse the short words of attemptWord.
// Where a caller wants no translation, the Russian source text itself is returned, which is why
// such texts are constants marked for translation.
const char* const kUnfinished = QT_TRANSLATE_NOOP("Results", "не закончена");

} // namespace

QString attemptWord(AttemptWord word)
{
    switch (word) {
    case AttemptWord::Pupil:
        return QCoreApplication::translate("Results", "Ученик");
    case AttemptWord::Computer:
        return QCoreApplication::translate("Results", "Компьютер");
    case AttemptWord::Asked:
        return QCoreApplication::translate("Results", "Задано");
    case AttemptWord::Right:
        return QCoreApplication::translate("Results", "Верно");
    case AttemptWord::Mark:
        return QCoreApplication::translate("Results", "Оценка");
    case AttemptWord::Unfinished:
        return QCoreApplication::translate("Results", kUnfinished);
    case AttemptWord::Unchecked:
        return QCoreApplication::translate("Results", "не проверено");
    case AttemptWord::TimeUp:
        return QCoreApplication::translate("Results", "время вышло");
    }
    // Reached only by a value outside the enumeration; with no default label, the compiler can
    // warn of an enumerator left out.
    return {};
}

QString pupilWord(const QString& accountName, const QString& typedName, bool translated)
{
    if (typedName.isEmpty())
        return accountName;
    static const char* const kTyped = QT_TRANSLATE_NOOP("Results", "%1 (введено имя: %2)");
    // Both names go into one arg call, so a "%2" inside the account name is not taken for a
    // placeholder.
    return (translated ? QCoreApplication::translate("Results", kTyped) : QString::fromUtf8(kTyped))
        .arg(accountName, typedName);
}

QString pupilWord(const Attempt& a)
{
    return pupilWord(a.accountName(), a.typedName());
}

QString markWord(bool finished, const std::optional<int>& mark)
{
    if (!finished)
        return attemptWord(AttemptWord::Unfinished);
    return mark ? QString::number(*mark) : QStringLiteral("—");
}

QString markGap(bool finished, bool translated)
{
    if (finished)
        return {};
    return translated ? QCoreApplication::translate("Results", kUnfinished) : QString::fromUtf8(kUnfinished);
}

QString markTimeUp(const QString& mark)
{
    return QCoreApplication::translate("Results", "%1, время вышло").arg(mark);
}

// Options "A" with the time run out give "A; время вышло"; without options the words stand alone,
// with no stray semicolon.
QString conditionsWord(const QString& options, bool endedByTime)
{
    if (!endedByTime)
        return options;
    return options.isEmpty() ? attemptWord(AttemptWord::TimeUp)
                             : QCoreApplication::translate("Results", "%1; время вышло").arg(options);
}

} // namespace results
