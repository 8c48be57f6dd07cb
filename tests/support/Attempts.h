// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attempts built in code for the results tests.

#include "core/results/Attempt.h"

#include <QString>
#include <QTimeZone>
#include <vector>

// An attempt at questions "Q1".."Qn" (record hash "h1".."hn"), with the given answers: 0 for
// none; answer k is right when it equals the question's right answer, `rightAnswers[k]`
// (1 when not given).
inline results::Attempt attemptWith(const std::vector<int>& answers,
                                    const std::vector<int>& rightAnswers = {}, int minute = 0)
{
    results::Attempt a;
    a.id = QUuid::createUuid();
    a.login = QStringLiteral("pupil");
    a.fullName = QStringLiteral("Ученик Тестовый");
    a.host = QStringLiteral("room12-pc3");
    a.started = QDateTime(QDate(2024, 9, 2), QTime(8, minute, 0), Qt::UTC);
    a.ended = a.started.addSecs(300);
    a.questionsFolder = QStringLiteral("/srv/tests/history");
    a.finished = true;
    for (size_t k = 0; k < answers.size(); ++k) {
        results::AskedQuestion q;
        q.seq = static_cast<int>(k) + 1;
        q.recordNo = q.seq;
        q.recordHash = QStringLiteral("h%1").arg(q.seq);
        q.firstLine = QStringLiteral("Q%1").arg(q.seq);
        q.rightAnswer = k < rightAnswers.size() ? rightAnswers[k] : 1;
        q.answer = answers[k];
        q.right = q.answer != 0 && q.answer == q.rightAnswer;
        a.right += q.right ? 1 : 0;
        a.questions.push_back(q);
    }
    a.asked = static_cast<int>(answers.size());
    return a;
}
