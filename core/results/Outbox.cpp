// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Outbox.h"

#include "core/results/LocalStore.h"
#include "core/results/ServerWriter.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace results {
namespace {
// Quarantined attempts keep the state 'pending' and are told apart only by their row in the
// quarantine table, so a test on the state alone would pick up refused ones again. pending() and
// pendingCount() share this condition so that the list and the count agree.
const QString kWaiting =
    QStringLiteral("state = 'pending' AND id NOT IN (SELECT attempt_id FROM quarantine)");
}

void Outbox::add(const Attempt& attempt)
{
    m_store.save({attempt}, QStringLiteral("pending"));
}

void Outbox::add(const std::vector<Attempt>& attempts)
{
    m_store.save(attempts, QStringLiteral("pending"));
}

std::vector<Attempt> Outbox::pending()
{
    // The false asks for the connection as it stands, without opening it if it is closed: opening
    // is the store's business. Qt ties a connection to the thread that created it, so this must
    // run on the store's own thread.
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    return sqlrows::readAttempts(db, LocalStore::dialect(), kWaiting);
}

int Outbox::pendingCount()
{
    return m_store.countWhere(kWaiting);
}

int Outbox::quarantineCount()
{
    return m_store.countWhere(QStringLiteral("id IN (SELECT attempt_id FROM quarantine)"));
}

void Outbox::forget(const QUuid& id)
{
    m_store.settle({id}, {});
}

SendSummary Outbox::send(const QString& conninfo, const SendStop* stop)
{
    try {
        const std::vector<Attempt> waiting = pending();
        if (waiting.empty())
            return {};
        ServerWriter server(conninfo, stop);
        // Were the program stopped between the server's commit and the local one, the attempts
        // would be sent again next time, and the server would keep its first copies.
        const RoundResult round = server.send(waiting);
        std::vector<std::pair<QUuid, QString>> refused;
        for (const Refusal& r : round.refused) {
            qWarning("quiz: the results server refused attempt %s, set aside: %s",
                     qPrintable(r.id.toString(QUuid::WithoutBraces)), qPrintable(r.reason));
            refused.emplace_back(r.id, r.reason);
        }
        // Settled before a broken round is reported: if 30 of 50 attempts were sent when the
        // server failed, those 30 are forgotten here, the other 20 stay pending, and only then is
        // Unreachable thrown.
        m_store.settle(round.sent, refused);
        // `status` counts the failures since the last good send, not since the store began.
        if (round.failure.isEmpty() && refused.empty())
            m_store.clearFailures();
        for (const Refusal& r : round.refused)
            m_store.noteFailure(
                QCoreApplication::translate("Results", "сервер результатов не принял попытку %1: %2")
                    .arg(r.id.toString(QUuid::WithoutBraces), r.reason));
        if (!round.failure.isEmpty())
            throw Unreachable(round.failure);
        return {static_cast<int>(round.sent.size()), static_cast<int>(round.refused.size())};
    } catch (const Exception& e) {
        // A note that cannot be written must not replace the error that ended the round; the throw
        // below passes on the original one.
        try {
            m_store.noteFailure(e.message());
        } catch (const Exception&) {
        }
        throw;
    }
}

} // namespace results
