// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/AttemptSource.h"

#include "core/results/AnswerTexts.h"
#include "core/results/LocalStore.h"
#include "core/results/ServerStore.h"
#include "core/results/Settings.h"
#include "core/runtime/Failures.h"

#include <QFile>

namespace teacher {

LoadedAttempts loadAttempts(const QString& settingsFile, const QString& database,
                            const std::function<void(int)>& read)
{
    LoadedAttempts l;
    const auto keep = [&](const results::Attempt& a) {
        l.attempts.push_back(a);
        if (read && l.attempts.size() % 1000 == 0)
            read(static_cast<int>(l.attempts.size()));
    };
    try {
        results::Settings s = results::readSettings(settingsFile);
        if (!database.isEmpty())
            s.localFile = database;
        if (database.isEmpty() && s.store == results::StoreKind::Postgresql && !s.connection.isEmpty()) {
            // readSettings has already dropped any password from the string.
            results::ServerStore store(s.connection);
            store.attemptSource()->visit(true, keep);
            l.source = QStringLiteral("сервер PostgreSQL (%1)").arg(s.connection);
        } else {
            if (!QFile::exists(s.localFile)) {
                l.error = QStringLiteral("Нет базы результатов %1: под этой учётной записью на этом "
                                         "компьютере ещё никто не закончил опрос.")
                              .arg(s.localFile);
                return l;
            }
            // Kept and pending alike, by start.
            results::LocalStore store(s.localFile);
            store.attemptSource()->visit(true, keep);
            l.source = QStringLiteral("база SQLite %1").arg(s.localFile);
        }
        results::addAnswerTextsOfTests(l.attempts, l.texts);
    } catch (const Exception& e) {
        l.attempts.clear();
        l.error = QStringLiteral("Результаты не прочитаны: %1").arg(e.message());
    } catch (const std::exception& e) {
        l.attempts.clear();
        l.error = QStringLiteral("Результаты не прочитаны: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return l;
}

} // namespace teacher
