// SPDX-License-Identifier: GPL-3.0-or-later
// results-demo-store FILE: fills a results store, through the store's own API, with two classes
// of a history test and a few attempts at a second test, for the documentation's screenshots.

#include "core/results/LocalStore.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <cstdio>

// Builds 28 made-up attempts at one ten-question test, fourteen for each of two classes, and hands
// them one by one to the results store at the path given as the argument. An attempt gets its
// identity and times first, then its questions with drawn answers, then the totals, fingerprint
// and mark that depend on those questions. One generator runs across all the attempts, so an extra
// draw in one changes the answers of those after it. The exit code is 2 on wrong usage and 1 when
// the store throws an Exception.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: results-demo-store FILE\n", stderr);
        return 2;
    }
    const QStringList questions = {
        QStringLiteral("В каком году основана Москва?"),
        QStringLiteral("Кто был первым царём всея Руси?"),
        QStringLiteral("Какой город был столицей Руси при Ярославе Мудром?"),
        QStringLiteral("Когда произошла Куликовская битва?"),
        QStringLiteral("Кто основал Санкт-Петербург?"),
        QStringLiteral("Какая река впадает в Каспийское море?"),
        QStringLiteral("В каком году отменено крепостное право?"),
        QStringLiteral("Кто написал «Слово о полку Игореве»?"),
        QStringLiteral("Какой князь крестил Русь?"),
        QStringLiteral("Когда было Ледовое побоище?"),
    };
    const QStringList names = {
        QStringLiteral("Алексеева Мария"),   QStringLiteral("Борисов Иван"),
        QStringLiteral("Васильева Анна"),    QStringLiteral("Громов Пётр"),
        QStringLiteral("Дмитриева Ольга"),   QStringLiteral("Егоров Максим"),
        QStringLiteral("Жукова Дарья"),      QStringLiteral("Зайцев Артём"),
        QStringLiteral("Ильина Софья"),      QStringLiteral("Кузнецов Никита"),
        QStringLiteral("Лебедева Полина"),   QStringLiteral("Морозов Денис"),
        QStringLiteral("Новикова Виктория"), QStringLiteral("Орлов Кирилл"),
    };
    try {
        results::LocalStore store(QString::fromLocal8Bit(argv[1]));
        unsigned seed = 11;
        // Unsigned arithmetic wraps by definition, and the fixed seed repeats the same answers on
        // every run. The low bits of such a generator have short cycles, so bits 16 to 30 are
        // returned: 0 to 32767, never negative.
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) & 0x7fff);
        };
        for (int i = 0; i < 28; ++i) {
            const int strength = i % 7;
            results::Attempt a;
            a.id = QUuid::createUuid();
            a.login = QStringLiteral("pupil%1").arg(i + 1);
            a.fullName = names[i % names.size()];
            a.pupilClass = i < 14 ? QStringLiteral("7А") : QStringLiteral("7Б");
            // The second class reuses the fourteen names; a new first letter keeps full names
            // distinct between the classes.
            if (i >= 14)
                a.fullName.replace(0, 1, QStringLiteral("С"));
            a.host = QStringLiteral("room12-pc%1").arg(i % 14 + 1);
            a.started = QDateTime(QDate(2026, 12, i < 14 ? 14 : 15), QTime(9, 5 + i % 14, 0), Qt::UTC);
            a.ended = a.started.addSecs(420 + 20 * (i % 5));
            a.questionsFolder = QStringLiteral("/srv/Тесты/История 7");
            a.testSha256 = QString(64, u'7');
            a.finished = i != 20;
            // The second class sat the test under a time limit; one pupil ran out of it.
            if (i >= 14)
                a.examOptions = QStringLiteral("shuffle=answers time=10");
            a.endedByTime = i == 25;
            for (int q = 0; q < questions.size(); ++q) {
                results::AskedQuestion x;
                x.seq = q + 1;
                x.recordNo = q + 1;
                x.recordHash = QStringLiteral("demo%1").arg(q + 1);
                x.firstLine = questions[q];
                x.rightAnswer = 1 + q % 4;
                // Strength 0 answers right 3 times in 10, strength 6 9 times in 10; the question
                // at index 6 stays at 3 in 10 whatever the strength.
                const bool right = q == 6 ? next() % 10 < 3 : next() % 10 < 3 + strength;
                // Never lands on the right answer: when that is 4, draws of 0, 1 and 2 give 5, 1
                // and 2.
                x.answer = right ? x.rightAnswer : 1 + (x.rightAnswer + next() % 3) % 5;
                x.right = x.answer == x.rightAnswer;
                a.right += x.right;
                a.questions.push_back(x);
                // Checked after the push, so the unfinished attempt holds six questions.
                if (!a.finished && q == 5)
                    break;
            }
            a.asked = static_cast<int>(a.questions.size());
            a.fingerprint = results::sequenceHash(a.questions);
            if (a.finished) {
                const double share = static_cast<double>(a.right) / a.asked;
                // With ten questions, 9 right earn a 5, 7 a 4, 5 a 3.
                a.mark = share >= 0.85 ? 5 : share >= 0.65 ? 4 : share >= 0.45 ? 3 : 2;
            }
            store.keep(a);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "results-demo-store: %s\n", e.what());
        return 1;
    }
    return 0;
}
