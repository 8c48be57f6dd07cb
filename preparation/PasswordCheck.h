#pragma once
// The password that opens the question editor is a setting of the installation. Only a salted
// hash of it is stored (libsodium's Argon2id string), in the system-wide settings file
// <first of $XDG_CONFIG_DIRS, or /etc/xdg>/velt/quiz.ini, which only an administrator can write.

#include <QString>

namespace preparation {

QString passwordSettingsFile();
bool passwordIsSet();

// True only for exactly the expected password: the same bytes, case counting, nothing trimmed.
// With no password set nothing matches, so the editor stays closed.
bool checkPassword(const QString& typed);

// Replaces the stored hash. Fails with an Exception when the settings file cannot be written.
void storePassword(const QString& password);

} // namespace preparation
