// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/passwords/PasswordCheck.h"

#include "core/runtime/Failures.h"
#include "core/runtime/LayeredSettings.h"
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace passwords {
namespace {

// Reads, checks and replaces the stored hash of the editor's password. Both passwordIsSet and
// checkPassword get it through storedHash, so they agree on whether one is set. Storing runs from
// storePassword through crypto_pwhash_str to replaceFile and leaves the value in the settings
// alone. passwordProblem uses neither the files nor libsodium, and storePassword does not call it,
// so a caller wanting its verdict asks before storing. initSodium has to come before the hashing
// calls.
const QString kKey = QStringLiteral("editor/passwordHash");

void initSodium()
{
    // A repeated call returns 1, so only a negative result is a failure and calling this before
    // every hash does no harm.
    if (sodium_init() < 0)
        throw Exception(
            QCoreApplication::translate("PasswordCheck", "Не запускается библиотека паролей (libsodium)"));
}

QByteArray storedHash(const QString& settingsFile)
{
    QFile own(passwordHashFile(settingsFile));
    // Once this file opens it decides alone: even when it is empty, the settings are not
    // consulted.
    if (own.open(QIODevice::ReadOnly))
        return own.read(4096).trimmed();
    // Set before the hash had a file of its own: in the settings, where an administrator left it.
    // Unquoted, its commas ("m=65536,t=2,p=1") make QSettings read it as a list.
    const QVariant old = runtime::layeredValue(settingsFile, kKey);
    return (old.typeId() == QMetaType::QStringList ? old.toStringList().join(u',') : old.toString())
        .toLatin1();
}

[[noreturn]] void notWritten(const QString& file, int err)
{
    throw Exception(QCoreApplication::translate("PasswordCheck", "Не удаётся записать %1: %2")
                        .arg(file, runtime::systemCause(err)));
}

// The whole new file in the old one's place, or the old one as it was.
void replaceFile(const QString& file, const QByteArray& bytes)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        notWritten(file, errno);
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.editor-password.XXXXXX"));
    // mkostemp writes the real name over the X's in `temporary`, which the rename and unlink below
    // then use. Being in the target's folder keeps the rename within one file system.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        notWritten(file, errno);
    int err = 0;
    // Readable by everyone: the check runs as whoever sits at the computer.
    if (::fchmod(fd, 0644) != 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
        ::fsync(fd) != 0)
        err = errno ? errno : EIO;
    ::close(fd);
    // Reached without an error only after fsync, so the name moves to contents already on disk.
    if (err == 0 && ::rename(temporary.constData(), QFile::encodeName(file).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temporary.constData());
        notWritten(file, err);
    }
    // Flushing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here is not reported.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

} // namespace

QString passwordHashFile(const QString& settingsFile)
{
    return QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("editor-password"));
}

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
    // The salt and cost limits are read from the hash string, so hashes made with other limits
    // still verify. A malformed string gives a mismatch, not an exception.
    const bool match = crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                                static_cast<unsigned long long>(bytes.size())) == 0;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return match;
}

QString passwordProblem(const QByteArray& utf8)
{
    if (utf8.isEmpty())
        return QCoreApplication::translate("PasswordCheck", "пароль пуст");
    // Stateless makes a sequence cut off at the end an error instead of input held for a next
    // call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(utf8);
    if (decode.hasError())
        return QCoreApplication::translate("PasswordCheck", "пароль — не текст в UTF-8");
    // Counted in code points: an emoji of four UTF-8 bytes and two QChars is one character towards
    // the limit.
    const QList<uint> characters = text.toUcs4();
    for (const uint c : characters) {
        if (QChar::category(static_cast<char32_t>(c)) == QChar::Other_Control)
            return QCoreApplication::translate("PasswordCheck",
                                               "в пароле управляющий знак U+%1, его не набрать в окне пароля")
                .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
    }
    if (characters.size() > kMaxPasswordLength)
        return QCoreApplication::translate("PasswordCheck", "пароль длиннее %1 знаков")
            .arg(kMaxPasswordLength);
    return {};
}

void storePassword(const QString& settingsFile, const QString& password)
{
    initSodium();
    QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before rc is looked at, so the throw below leaves no copy in this buffer either.
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        throw Exception(
            QCoreApplication::translate("PasswordCheck", "Не хватает памяти, чтобы вычислить хеш пароля"));
    // storedHash trims this line end off again before the string is verified.
    replaceFile(passwordHashFile(settingsFile), QByteArray(hash) + '\n');
}

} // namespace passwords
