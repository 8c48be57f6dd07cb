/*
 * Keeps the editor's password as one hash string under a single key of the system-wide settings.
 * Storing hashes the typed text and writes the string out; checking reads it back and lets
 * libsodium compare. Nothing is cached between calls, so each check works from a fresh read of the
 * settings.
 */
#include "preparation/PasswordCheck.h"

#include "runtime/Failures.h"

#include <QSettings>
#include <sodium.h>

namespace preparation {
namespace {

const QString kKey = QStringLiteral("editor/passwordHash");

QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("velt"),
                     QStringLiteral("quiz"));
}

// sodium_init returns 1 when the library is already initialised, so repeating the call before each
// use does no harm.
void initSodium()
{
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("The password library cannot start"));
}

QByteArray storedHash()
{
    return settings().value(kKey).toString().toLatin1();
}

} // namespace

QString passwordSettingsFile()
{
    return settings().fileName();
}

bool passwordIsSet()
{
    return !storedHash().isEmpty();
}

bool checkPassword(const QString& typed)
{
    const QByteArray hash = storedHash();
    if (hash.isEmpty())
        return false;
    initSodium();
    QByteArray bytes = typed.toUtf8();
    // The salt and cost limits are read from the hash string itself, so hashes stored under other
    // limits still verify.
    const bool match = crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                                static_cast<unsigned long long>(bytes.size())) == 0;
    // Wipes only the UTF-8 copy made here; the caller's QString is untouched.
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return match;
}

void storePassword(const QString& password)
{
    initSodium();
    QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        throw Exception(QStringLiteral("Out of memory while hashing the password"));
    QSettings s = settings();
    s.setValue(kKey, QString::fromLatin1(hash));
    // setValue only changes memory; a failed write shows in status() after sync.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Cannot write %1").arg(s.fileName()));
}

} // namespace preparation
