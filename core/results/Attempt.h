// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One attempt at a quiz as it is kept: who took it where and when, the questions asked in order
// with the answer pressed, and the totals with the mark, or "unfinished".

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace results {

struct AskedQuestion
{
    int seq = 0;         // its number in the attempt, from 1
    int recordNo = 0;    // the record's place in the questions file, from 1
    QString recordHash;  // SHA-256 of the record's 640 bytes, lowercase hex
    QString firstLine;   // the first question line, decoded
    int rightAnswer = 0; // the record's right-answer byte
    int answer = 0;      // the button pressed, 1 to 5, or 0 for none
    bool right = false;
};

struct Attempt
{
    QUuid id;
    QString login;
    QString fullName;
    QString host;
    // Typed by the pupil when the installation asks for them; empty otherwise.
    QString pupilName;
    QString pupilClass;
    QDateTime started; // UTC
    QDateTime ended;   // UTC
    QString questionsFolder;
    QString fingerprint; // SHA-256 over the asked records' hashes in order, lowercase hex
    // SHA-256 of the whole questions file when the attempt started, lowercase hex: which test it
    // was. Empty for attempts kept before it was recorded, or when the file could not be read.
    QString testSha256;
    // Who recorded the attempt: the judge names itself ("quiz-judge@host"); empty for the
    // pupil's own program, whose figures no one checked.
    QString recordedBy;
    int asked = 0;
    int right = 0;
    std::optional<int> mark; // none when unfinished or when the file had no questions
    bool finished = false;
    std::vector<AskedQuestion> questions;

    // The name to show for the pupil: the typed one, else the account's full name, else the login.
    QString pupil() const;
};

// Whether a judge recorded the attempt (its figures checked by the service that alone read the
// test), and the mark the teachers' listings give an attempt that no judge recorded.
bool recordedByJudge(const Attempt& attempt);
QString uncheckedText();

QString recordHash(QByteArrayView record);
QString sequenceHash(const std::vector<AskedQuestion>& questions);
// The SHA-256 of a whole file, lowercase hex; empty when it cannot be read.
QString fileSha256(const QString& path);

// Which attempts a teacher asks for; an empty field does not filter.
struct Filter
{
    QDateTime from; // started at or after
    QDateTime to;   // started before
    QString pupil;  // part of the login, the full name or the typed name, case ignored
    QString folder; // part of the questions folder, case ignored
    QString test;   // the test's SHA-256, exactly
};

bool matches(const Filter& filter, const Attempt& attempt);
std::vector<Attempt> filtered(std::vector<Attempt> attempts, const Filter& filter);

// Times as the stores keep them: ISO 8601 in UTC with milliseconds.
QString isoTime(const QDateTime& t);
QDateTime fromIsoTime(const QString& text);

} // namespace results
