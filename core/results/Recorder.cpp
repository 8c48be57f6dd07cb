// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Recorder.h"

#include "core/questions/QuestionRec.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/OutboxSender.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace results {

// Builds up one quiz attempt in memory and stores it when it ends. The current attempt is the
// shared state: the start creates it, each question is appended to it, an answer changes its last
// question, and either way of ending takes it out. It is then hashed and written to the local
// file, or handed to the sender thread when the file does not take it. Failures while recording
// are counted and logged rather than thrown into the quiz.
Identity currentIdentity()
{
    Identity who;
    if (const passwd* pw = ::getpwuid(::getuid())) {
        who.login = QString::fromLocal8Bit(pw->pw_name);
        // The full name is the part before the first comma: "Full Name,Room 12,555" gives "Full
        // Name".
        if (pw->pw_gecos)
            who.fullName = QString::fromLocal8Bit(pw->pw_gecos).section(u',', 0, 0).trimmed();
    }
    if (who.login.isEmpty())
        who.login = QString::number(::getuid());
    who.host = QSysInfo::machineHostName();
    return who;
}

Recorder::Recorder(Settings settings, Identity identity) : Recorder(std::move(settings))
{
    m_identity = std::move(identity);
}

Recorder::Recorder(Settings settings)
    : m_settings(std::move(settings)), m_wallClock([] { return QDateTime::currentDateTimeUtc(); })
{
    for (const QString& w : m_settings.warnings)
        qWarning("quiz: settings: %s", qPrintable(w));
}

Recorder::~Recorder()
{
    m_sender.reset(); // joins before the local store goes
}

// False means that the name dialog gave no name or the program is ending, so the quiz must not
// begin. A failure to record still returns true: the pupil can take the quiz even when nothing can
// be kept.
bool Recorder::attemptStarted(const QString& questionsFile) noexcept
{
    try {
        if (!m_identity)
            m_identity = currentIdentity();
        // The name first: the attempt begins with its first question, which the program's end
        // while the dialog is open never shows.
        PupilAnswer typed;
        // With no dialog set or wanted, the typed name stays empty and the attempt goes on under
        // the login alone.
        if (m_settings.askName && m_askPupil) {
            typed = m_askPupil();
            // Closed without a name, the dialog starts nothing: the pupil is back at "Вопрос".
            if (typed.programEnding || !typed.name)
                return false;
        }
        Attempt a;
        a.id = QUuid::createUuid();
        a.login = m_identity->login;
        a.fullName = m_identity->fullName;
        a.host = m_identity->host;
        a.started = m_wallClock();
        // Started together with the wall clock reading above, as endOf adds this timer's elapsed
        // time to that reading.
        m_sinceStart.start();
        a.questionsFolder = QFileInfo(questionsFile).absolutePath();
        a.testSha256 = fileSha256(questionsFile);
        if (typed.name) {
            a.pupilName = typed.name->name.trimmed();
            a.pupilClass = typed.name->group.trimmed();
        }
        m_current = std::move(a);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    return true;
}

void Recorder::questionRead(int asked, int recordNo, QByteArrayView record) noexcept
{
    if (!m_current)
        return;
    try {
        AskedQuestion q;
        q.seq = asked;
        q.recordNo = recordNo;
        q.recordHash = recordHash(record);
        // The copy into the struct needs a full record. One of another size still gets its row,
        // number and hash, but no text or right answer.
        if (record.size() == kRecordSize) {
            TQuestionRec rec;
            std::memcpy(&rec, record.data(), sizeof rec);
            q.firstLine = storedText(rec.QuestionLine1);
            q.rightAnswer = rec.RightAnswer;
        }
        m_current->questions.push_back(std::move(q));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void Recorder::questionUnreadable(int asked, int recordNo) noexcept
{
    if (!m_current)
        return;
    try {
        // A row with no record behind it (no hash, no text), answered only if the pupil then
        // presses an answer, as the judge keeps it.
        AskedQuestion q;
        q.seq = asked;
        q.recordNo = recordNo;
        m_current->questions.push_back(std::move(q));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

// Applies to the question added last, so the question must be reported before its answer. A second
// call for the same question overwrites the first.
void Recorder::questionAnswered(int answer, bool right) noexcept
{
    if (!m_current || m_current->questions.empty())
        return;
    AskedQuestion& q = m_current->questions.back();
    q.answer = answer;
    q.right = right;
}

void Recorder::attemptOptions(const QString& described) noexcept
{
    if (m_current)
        m_current->examOptions = described;
}

void Recorder::attemptTimedOut() noexcept
{
    if (m_current)
        m_current->endedByTime = true;
}

void Recorder::attemptFinished(int asked, int right, int mark) noexcept
{
    if (!m_current)
        return;
    Attempt a = std::move(*m_current);
    // Cleared before keeping, so a later finishUnfinished finds nothing and cannot store the
    // attempt twice.
    m_current.reset();
    a.ended = endOf(a);
    a.finished = true;
    a.asked = asked;
    a.right = right;
    // A mark of zero or less counts as none and leaves the field unset.
    if (mark > 0)
        a.mark = mark;
    keep(std::move(a));
}

// No totals are passed in here, so they are counted from the questions gathered: five shown and
// three right give asked 5, right 3, even if the last was never answered. Dropping the sender then
// joins its thread, so this can block while the last round ends.
void Recorder::finishUnfinished() noexcept
{
    if (m_current) {
        Attempt a = std::move(*m_current);
        m_current.reset();
        a.ended = endOf(a);
        a.finished = false;
        a.asked = static_cast<int>(a.questions.size());
        a.right = static_cast<int>(std::count_if(a.questions.begin(), a.questions.end(),
                                                 [](const AskedQuestion& q) { return q.right; }));
        keep(std::move(a));
    }
    m_sender.reset();
}

QDateTime Recorder::endOf(const Attempt& a) const
{
    // The start and the time taken, as a wall clock stepped back meanwhile (a dual-boot machine
    // setting its time) would end the attempt before it began, and the server refuse it.
    return a.started.addMSecs(m_sinceStart.isValid() ? m_sinceStart.elapsed() : 0);
}

void Recorder::keep(Attempt a) noexcept
{
    if (m_settings.store == StoreKind::Off)
        return;
    try {
        // Set before either route is chosen, so an attempt held in memory carries the same
        // fingerprint as one written at once.
        a.fingerprint = sequenceHash(a.questions);
        if (!writeLocally(a))
            sender().hold(std::move(a));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    sendPending();
}

// Tries at most twice. A damaged file on the first pass is moved aside and the loop opens a fresh
// one; damage on the second pass gives up. Any other error returns false at once, and the caller
// still has the attempt to hand over.
bool Recorder::writeLocally(const Attempt& a) noexcept
{
    for (int attempt = 0;; ++attempt) {
        try {
            if (!m_local)
                m_local = std::make_unique<LocalStore>(m_settings.localFile);
            if (m_settings.store == StoreKind::Sqlite)
                m_local->keep(a);
            else
                Outbox(*m_local).add(a);
            return true;
        } catch (const DamagedDatabase& e) {
            m_local.reset();
            if (attempt > 0) {
                fail(e.message());
                return false;
            }
            try {
                const QString moved = LocalStore::recover(m_settings.localFile, e.message());
                // An empty result means the file was not moved, perhaps because another writer had
                // already replaced it; the second pass is made all the same.
                if (!moved.isEmpty())
                    fail(moved);
            } catch (const std::exception& e2) {
                fail(QString::fromUtf8(e2.what()));
                return false;
            }
        } catch (const std::exception& e) {
            // The thread tries again: a file locked by other programs or a full disk may pass.
            m_local.reset();
            // With the store just dropped, fail passes the message to the sender thread instead of
            // waiting on the same file again. The next write reopens it.
            fail(QString::fromUtf8(e.what()));
            return false;
        }
    }
}

// Created on first need, since constructing it starts the thread. Without a server the connection
// is empty and the thread only retries the local file.
OutboxSender& Recorder::sender()
{
    if (!m_sender)
        m_sender = std::make_unique<OutboxSender>(
            m_settings.localFile,
            m_settings.store == StoreKind::Postgresql ? m_settings.connection : QString());
    return *m_sender;
}

void Recorder::sendPending() noexcept
{
    if (m_settings.store != StoreKind::Postgresql)
        return;
    try {
        sender().request();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void Recorder::waitForSending()
{
    // No sender means nothing was handed over, so no thread is started just to wait for it.
    if (m_sender)
        m_sender->waitIdle();
}

void Recorder::fail(const QString& message) noexcept
{
    // Counted and logged first, so the failure leaves a trace even if neither the store nor the
    // thread can take the message.
    ++m_failures;
    qWarning("quiz: an attempt was not recorded: %s", qPrintable(message));
    try {
        if (m_local) {
            m_local->noteFailure(message);
            return;
        }
    } catch (...) {
    }
    // Noted by the thread once the store takes it.
    try {
        sender().note(message);
    } catch (...) {
    }
}

} // namespace results
