// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the judge does for one connected quiz window: the steps the window takes over the
// questions file itself (open on show, "Вопрос", an answer, close), with the file read by the
// judge alone and the attempt run by the judge's table of attempts (core/judge/AttemptTable.h).
// The window gets the texts it shows and, only once it has answered, the verdict. Each step
// meets the same failures the window meets over the file (the I/O codes).

#include "core/exam/AttemptEngine.h"
#include "core/judge/AttemptTable.h"
#include "core/judge/Protocol.h"
#include "core/judge/TestFiles.h"

#include <QString>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace judge {

// The account on the other end, as the kernel and the account database say.
struct Pupil
{
    uid_t uid = 0;
    QString login;        // the uid in digits when the account database has no name for it
    QString fullName;     // the first field of the account's comment
    bool teacher = false; // root or a member of the teachers' group: may grant attempts
};
// `teachersGroup`: the group whose members are teachers; empty: no one is.
Pupil pupilOf(uid_t uid, const QString& teachersGroup = QString());
// Whether the account `uid` is a member of `group`, by its primary group or the group database.
bool inGroup(uid_t uid, const QString& group);

class ExamSession final : public AttemptHolder
{
public:
    ExamSession(Pupil pupil, AttemptTable& attempts);
    ~ExamSession() override; // lets go of the attempt it holds, which goes on running
    ExamSession(const ExamSession&) = delete;
    ExamSession& operator=(const ExamSession&) = delete;

    // The reply to a window's message; an Error reply (fault Sequence) for a message that makes
    // no sense now, after which the connection is to be closed.
    Message handle(const Message& request);
    // The window has gone: the attempt it held waits for the account's next connection.
    void disconnected() noexcept;
    // For a judge that reads a changed test off its event loop: whether `request` is a show
    // that must read the file first; then openWith() gives the reply once it has been read.
    bool mustReadTest(const Message& request);
    Message openWith(const TestFiles::Read& read);

    const Pupil& pupil() const { return m_pupil; }
    // Holding the file open for a shown window, or an attempt: a pupil may think for long.
    bool inExam() const;
    // Whether another connection took the attempt over (this one is then to be closed).
    bool takenOver() const { return m_takenOver; }
    void noteTakenOver() override { m_takenOver = true; }

private:
    Message open();
    Message next(int onScreen);
    Message answer(int seq, int place);
    Message close();
    Message clock();
    Message name(const Message& request);
    Message grant(const Message& request);
    // The account's running attempt for this connection to go on with: held by it, taken from
    // a silent holder, or begun. None with `refusal` set when it may not.
    LiveAttempt* hold(bool mayBegin, Message& refusal);
    Message question(LiveAttempt& live);

    Pupil m_pupil;
    AttemptTable& m_attempts;
    QString m_typedName, m_typedClass;
    std::shared_ptr<const exam::TestBytes> m_file; // as the last successful show opened it
    bool m_open = false;
    bool m_takenOver = false;
    bool m_granting = false; // a teacher's connection, which takes the teachers' messages alone
};

} // namespace judge
