// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/MemoryWatch.h"

#include <QFile>

namespace judge {

// Finds the cgroup of the running process once, when built, and keeps only its folder; the memory
// files are opened again at each call, so an answer follows the present use and limit. A missing
// folder, file or number gives none, never zero.
MemoryWatch::MemoryWatch(QString cgroupRoot)
{
    // "0::/system.slice/velt-quiz-judge.service": the unified hierarchy's line.
    QFile self(QStringLiteral("/proc/self/cgroup"));
    if (!self.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : self.readAll().split('\n'))
        if (line.startsWith("0::"))
            m_folder = cgroupRoot + QString::fromUtf8(line.mid(3)).trimmed();
}

std::optional<qint64> MemoryWatch::read(const char* name) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    QFile f(m_folder + u'/' + QLatin1StringView(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = f.read(64).trimmed().toLongLong(&ok); // "max" reads as none
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> MemoryWatch::limit() const
{
    return read("memory.max");
}

std::optional<double> MemoryWatch::share() const
{
    const std::optional<qint64> max = limit();
    const std::optional<qint64> current = read("memory.current");
    // Zero would be divided by, so it gives no share either. With 512 MiB in use of 2048 MiB the
    // result is 0.25.
    if (!max || !current || *max <= 0)
        return std::nullopt;
    return double(*current) / double(*max);
}

} // namespace judge
