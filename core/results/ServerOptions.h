// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of every connection to the school's server, for writing and reading alike: the
// connection string as given, with the timeouts this program needs where it does not set them.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace results {

// The connection string's options with connect_timeout, TCP keep-alives and tcp_user_timeout
// added where the string does not set them. Throws an Exception naming the fault when libpq
// cannot parse the string.
std::vector<std::pair<QByteArray, QByteArray>> connectionOptions(const QString& conninfo);
// The same written back as a key/value string, for Qt SQL.
QString connectionString(const QString& conninfo);

} // namespace results
