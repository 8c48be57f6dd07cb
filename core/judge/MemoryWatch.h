// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How close the judge is to the memory its unit may use (`MemoryMax=`, the cgroup's memory.max):
// above a share of it the judge refuses new attempts, so that the kernel never has to kill it in
// the middle of the running ones.

#include <QString>
#include <optional>

namespace judge {

class MemoryWatch
{
public:
    // The cgroup of this process under `cgroupRoot` (normally /sys/fs/cgroup, cgroup v2).
    explicit MemoryWatch(QString cgroupRoot = QStringLiteral("/sys/fs/cgroup"));
    // The share of its limit in use now, none when it has no limit or it cannot be read.
    std::optional<double> share() const;
    // The limit in bytes, none for no limit.
    std::optional<qint64> limit() const;

private:
    std::optional<qint64> read(const char* name) const;
    QString m_folder; // empty: no cgroup found
};

} // namespace judge
