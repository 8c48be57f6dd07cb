// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The password that opens the question editor is a setting of the installation. Only a salted
// hash of it is stored (libsodium's Argon2id string), in a file of its own beside the
// installation's settings file (core/runtime/Installation.h), which quiz-password alone writes and
// everyone may read (the check runs as whoever sits at the computer). The settings files
// themselves are the administrator's and are never rewritten; a hash left in them
// (editor/passwordHash) counts while the file of its own is missing. Every function takes the
// settings file, so the program passes the system's and tests one of their own.

#include <QByteArray>
#include <QString>

namespace passwords {

// More than anyone types into the password field; a longer line is a mistake (a file read in
// place of a password), not a password.
constexpr int kMaxPasswordLength = 256;

// The hash's own file: "editor-password" in the settings file's folder.
QString passwordHashFile(const QString& settingsFile);

bool passwordIsSet(const QString& settingsFile);

// True only for exactly the expected password: the same bytes, case counting, nothing trimmed.
// With no password set nothing matches, so the editor stays closed.
bool checkPassword(const QString& settingsFile, const QString& typed);

// Why these bytes cannot be a password, in words for the administrator; empty when they can. A
// password must be one that can be typed into the dialog: UTF-8 text, not empty, no control
// characters (a NUL, a tab, a line break), at most kMaxPasswordLength characters.
QString passwordProblem(const QByteArray& utf8);

// Replaces the stored hash (a new file put in the old one's place, mode 0644). Fails with an
// Exception when it cannot be written; the old one then stays.
void storePassword(const QString& settingsFile, const QString& password);

} // namespace passwords
