// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/passwords/PasswordCheck.h"

#include "core/runtime/Failures.h"

#include <QSettings>
#include <QStringDecoder>
#include <sodium.h>

namespace passwords {
namespace {

const QString kKey = QStringLiteral("editor/passwordHash");

void initSodium()
{
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("Не запускается библиотека паролей (libsodium)"));
}

QByteArray storedHash(const QString& settingsFile)
{
    return QSettings(settingsFile, QSettings::IniFormat).value(kKey).toString().toLatin1();
}

} // namespace

bool passwordIsSet(const QString& settingsFile)
{
    return !storedHash(settingsFile).isEmpty();
}

bool checkPassword(const QString& settingsFile, const QString& typed)
{
    const QByteArray hash = storedHash(settingsFile);
    if (hash.isEmpty())
        return false;
    initSodium();
    QByteArray bytes = typed.toUtf8();
    const bool match = crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                                static_cast<unsigned long long>(bytes.size())) == 0;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return match;
}

QString passwordProblem(const QByteArray& utf8)
{
    if (utf8.isEmpty())
        return QStringLiteral("пароль пуст");
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(utf8);
    if (decode.hasError())
        return QStringLiteral("пароль — не текст в UTF-8");
    const QList<uint> characters = text.toUcs4();
    for (const uint c : characters) {
        if (QChar::category(static_cast<char32_t>(c)) == QChar::Other_Control)
            return QStringLiteral("в пароле управляющий знак U+%1, его не набрать в окне пароля")
                .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
    }
    if (characters.size() > kMaxPasswordLength)
        return QStringLiteral("пароль длиннее %1 знаков").arg(kMaxPasswordLength);
    return {};
}

void storePassword(const QString& settingsFile, const QString& password)
{
    initSodium();
    QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        throw Exception(QStringLiteral("Не хватает памяти, чтобы вычислить хеш пароля"));
    QSettings s(settingsFile, QSettings::IniFormat);
    s.setValue(kKey, QString::fromLatin1(hash));
    s.sync();
    if (s.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Не удаётся записать %1").arg(settingsFile));
}

} // namespace passwords
