// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Attempt.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>

namespace results {

QString Attempt::pupil() const
{
    if (!pupilName.isEmpty())
        return pupilName;
    return fullName.isEmpty() ? login : fullName;
}

bool recordedByJudge(const Attempt& attempt)
{
    return attempt.recordedBy.startsWith(QLatin1StringView("quiz-judge@"));
}

QString uncheckedText()
{
    return QStringLiteral("не проверено");
}

QString recordHash(QByteArrayView record)
{
    return QString::fromLatin1(QCryptographicHash::hash(record, QCryptographicHash::Sha256).toHex());
}

QString sequenceHash(const std::vector<AskedQuestion>& questions)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const AskedQuestion& q : questions)
        h.addData(QByteArray::fromHex(q.recordHash.toLatin1()));
    return QString::fromLatin1(h.result().toHex());
}

QString fileSha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return QString();
    return QString::fromLatin1(h.result().toHex());
}

bool matches(const Filter& filter, const Attempt& a)
{
    if (filter.from.isValid() && a.started < filter.from)
        return false;
    if (filter.to.isValid() && a.started >= filter.to)
        return false;
    if (!filter.pupil.isEmpty() && !a.login.contains(filter.pupil, Qt::CaseInsensitive) &&
        !a.fullName.contains(filter.pupil, Qt::CaseInsensitive) &&
        !a.pupilName.contains(filter.pupil, Qt::CaseInsensitive))
        return false;
    if (!filter.folder.isEmpty() && !a.questionsFolder.contains(filter.folder, Qt::CaseInsensitive))
        return false;
    if (!filter.test.isEmpty() && a.testSha256 != filter.test)
        return false;
    return true;
}

std::vector<Attempt> filtered(std::vector<Attempt> attempts, const Filter& filter)
{
    attempts.erase(std::remove_if(attempts.begin(), attempts.end(),
                                  [&](const Attempt& a) { return !matches(filter, a); }),
                   attempts.end());
    return attempts;
}

QString isoTime(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromIsoTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t.toUTC();
}

} // namespace results
