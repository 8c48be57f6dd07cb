// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Building question records and files for tests.

#include "core/questions/QuestionRec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline TQuestionRec question(const QStringList& lines, const QStringList& answers, std::uint8_t right)
{
    TQuestionRec rec = zeroRecord();
    for (int i = 0; i < lines.size() && i < kQuestionLineCount; ++i)
        storeText(rec.questionLine(i), lines[i]);
    for (int i = 0; i < answers.size() && i < kAnswerCount; ++i)
        storeText(rec.answer(i), answers[i]);
    rec.RightAnswer = right;
    return rec;
}

inline QByteArray bytesOf(const TQuestionRec& rec)
{
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

// A file of `count` questions "Вопрос k" with answers "a".."e", the right one given by `right`.
inline QByteArray numberedQuestions(int count, std::uint8_t right = 1)
{
    QByteArray file;
    for (int k = 1; k <= count; ++k)
        file += bytesOf(question({QStringLiteral("Вопрос %1").arg(k)},
                                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("d"), QStringLiteral("e")},
                                 right));
    return file;
}
