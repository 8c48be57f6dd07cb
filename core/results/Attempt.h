// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One attempt at a quiz as it is kept: who took it where and when, the questions asked in order
// with the answer pressed, and the totals with the mark, or "unfinished".

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <functional>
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
    // Typed by the pupil when the installation asks for them; empty otherwise. Never shown in the
    // account's place: a pupil may type a classmate's name.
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
    // The exam options it ran under, as "shuffle=both draw=10 time=20"; empty when none was on
    // (and for attempts kept before they were recorded).
    QString examOptions;
    // Ended at its time limit, the questions not answered by then counted as asked and wrong.
    bool endedByTime = false;
    std::vector<AskedQuestion> questions;

    // Who sat it, as the teachers' lists name, sort, filter and group them: the account's own
    // name, its full name, else its login.
    QString accountName() const;
    // The name typed in the name dialog when it names someone else than the account does (case,
    // spacing, invisible signs and ё aside), to be shown beside the account's; else empty.
    QString typedName() const;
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
    QString pupil;  // part of the account's login or full name (never the typed name), case ignored
    QString folder; // part of the questions folder, case ignored
    QString test;   // the test's SHA-256, exactly
};

// The longest texts an attempt keeps, in characters. Nothing the quiz writes comes near them
// (a name typed is at most 80, a question line 70); they bound what a forged attempt can make a
// teacher's command read, print or hold. The server's schema checks the same numbers.
constexpr qsizetype kMaxNameLength = 256;    // login, full name, host, typed name and class
constexpr qsizetype kMaxFolderLength = 4096; // the questions folder, a path
constexpr qsizetype kMaxHashLength = 64;     // fingerprint and record hash, hex
constexpr qsizetype kMaxLineLength = 256;    // a question's first line
// The most questions an attempt asks: the quiz counts them in 16 bits. Answer rows past it are
// not kept, so that one forged attempt cannot fill the memory of a teacher's command.
constexpr size_t kMaxAskedQuestions = 65535;

// The text cut to `max` characters, its last one "…", when it is longer.
QString cutText(const QString& text, qsizetype max);
// The attempt with every text cut to its limit, as the stores write it.
Attempt bounded(Attempt attempt);

// Attempts in order, gone over as often as asked without holding them all in memory.
class AttemptSource
{
public:
    using Visitor = std::function<void(const Attempt&)>;
    virtual ~AttemptSource() = default;
    // Calls `visit` for each attempt in order. Without answers, a source may leave each
    // attempt's questions empty, which spares reading them.
    virtual void visit(bool withAnswers, const Visitor& visit) = 0;
};

// Those attempts of another source that match a filter.
class FilteredSource : public AttemptSource
{
public:
    FilteredSource(AttemptSource& source, const Filter& filter) : m_source(source), m_filter(filter) {}
    void visit(bool withAnswers, const Visitor& visit) override;

private:
    AttemptSource& m_source;
    Filter m_filter;
};

bool matches(const Filter& filter, const Attempt& attempt);
std::vector<Attempt> filtered(std::vector<Attempt> attempts, const Filter& filter);

// Times as the stores keep them: ISO 8601 in UTC with milliseconds.
QString isoTime(const QDateTime& t);
QDateTime fromIsoTime(const QString& text);
QDateTime fromIsoTime(QByteArrayView latin1);

} // namespace results
