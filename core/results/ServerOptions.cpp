// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ServerOptions.h"

#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>

namespace results {
namespace {

QByteArray quotedValue(const QByteArray& v)
{
    QByteArray out = v;
    out.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + out + '\'';
}

} // namespace

std::vector<std::pair<QByteArray, QByteArray>> connectionOptions(const QString& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!parsed) {
        const QString why = error ? QString::fromUtf8(error).trimmed()
                                  : QCoreApplication::translate("Results", "не хватает памяти");
        if (error)
            PQfreemem(error);
        throw Exception(
            QCoreApplication::translate("Results", "строку подключения не прочитать: %1").arg(why));
    }
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> guard(parsed, PQconninfoFree);
    std::vector<std::pair<QByteArray, QByteArray>> options;
    for (const PQconninfoOption* o = parsed; o->keyword; ++o)
        if (o->val)
            options.emplace_back(o->keyword, o->val);
    auto byDefault = [&](const char* key, const char* value) {
        if (std::none_of(options.begin(), options.end(), [&](const auto& o) { return o.first == key; }))
            options.emplace_back(key, value);
    };
    byDefault("connect_timeout", "5");
    // A server that vanishes from the network is noticed within seconds, not hours.
    byDefault("keepalives", "1");
    byDefault("keepalives_idle", "5");
    byDefault("keepalives_interval", "2");
    byDefault("keepalives_count", "3");
    // Data the server has not taken for a minute: it is gone. (Shorter would cut off a busy
    // server that is only slow to read a long round.)
    byDefault("tcp_user_timeout", "60000");
    return options;
}

QString connectionString(const QString& conninfo)
{
    QByteArray out;
    for (const auto& [key, value] : connectionOptions(conninfo)) {
        if (!out.isEmpty())
            out += ' ';
        out += key + '=' + quotedValue(value);
    }
    return QString::fromUtf8(out);
}

} // namespace results
