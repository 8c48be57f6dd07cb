// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/OutboxSender.h"

#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/runtime/Failures.h"

#include <QtGlobal>

namespace results {

OutboxSender::OutboxSender(QString localFile, QString conninfo)
    : m_localFile(std::move(localFile)), m_conninfo(std::move(conninfo)), m_thread([this] { run(); })
{
}

OutboxSender::~OutboxSender()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void OutboxSender::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_all();
}

void OutboxSender::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_requested && !m_busy; });
}

void OutboxSender::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stop; });
        if (!m_requested)
            return;
        m_requested = false;
        m_busy = true;
        lock.unlock();
        try {
            LocalStore local(m_localFile);
            Outbox(local).send(m_conninfo);
        } catch (const Exception& e) {
            qWarning("quiz: results stay pending in %s: %s", qPrintable(m_localFile),
                     qPrintable(e.message()));
        } catch (const std::exception& e) {
            qWarning("quiz: results stay pending in %s: %s", qPrintable(m_localFile), e.what());
        }
        lock.lock();
        m_busy = false;
        m_wake.notify_all();
    }
}

} // namespace results
