// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Outbox.h"

#include "core/results/LocalStore.h"
#include "core/results/ServerStore.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace results {

void Outbox::add(const Attempt& attempt)
{
    m_store.save(attempt, QStringLiteral("pending"));
}

std::vector<Attempt> Outbox::pending()
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    return sqlrows::readAttempts(db, LocalStore::dialect(), QStringLiteral("state = 'pending'"));
}

int Outbox::pendingCount()
{
    return m_store.count(QStringLiteral("pending"));
}

void Outbox::forget(const QUuid& id)
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    // A judge's store is its own record of every attempt (the attempts limit counts them there,
    // teachers read it): what it sent stays, kept.
    QSqlQuery keep(db);
    keep.prepare(QStringLiteral(
        "UPDATE attempts SET state = 'kept' WHERE id = ? AND state = 'pending' AND recorded_by IS NOT NULL"));
    keep.addBindValue(id.toString(QUuid::WithoutBraces));
    sqlrows::exec(keep, "keeping a sent attempt");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM attempts WHERE id = ? AND state = 'pending'"));
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    sqlrows::exec(q, "forgetting a sent attempt");
}

int Outbox::send(const QString& conninfo)
{
    try {
        std::vector<Attempt> waiting = pending();
        if (waiting.empty())
            return 0;
        ServerStore server(conninfo);
        int sent = 0;
        for (const Attempt& a : waiting) {
            server.send(a);
            // Were the program stopped here, the attempt would be sent again next time, and the
            // server would keep its first copy.
            forget(a.id);
            ++sent;
        }
        return sent;
    } catch (const Exception& e) {
        m_store.noteFailure(e.message());
        throw;
    }
}

} // namespace results
