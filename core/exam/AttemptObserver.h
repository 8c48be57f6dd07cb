// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the quiz window tells about the attempt it runs, for whoever keeps results. The window
// knows nothing of where they go. An observer must not throw and must not keep the window
// waiting: anything slow belongs elsewhere. Every call is pure, so that a forwarder cannot
// silently drop one.

#include <QByteArrayView>
#include <QString>

namespace exam {

class AttemptObserver
{
public:
    virtual ~AttemptObserver() = default;

    // The first "Вопрос" press of a fresh quiz; `questionsFile` is the file's absolute path.
    // False when no attempt begins (the pupil closed the name dialog, or the program is ending):
    // the window then takes no question.
    virtual bool attemptStarted(const QString& questionsFile) noexcept = 0;
    // A record was read and shown: `asked` is the question's number in the attempt, `recordNo`
    // the record's place in the file (from 1), `record` its 640 bytes as the file holds them
    // (its answers in their own order, whatever order the window shows them in).
    virtual void questionRead(int asked, int recordNo, QByteArrayView record) noexcept = 0;
    // A record counted as asked could not be read (a short last record, a failing disk): the
    // question on the window stays the one it was, and an answer pressed now belongs to this one.
    virtual void questionUnreadable(int asked, int recordNo) noexcept = 0;
    // An answer button was pressed and judged: `answer` is the record's own number (1 to 5) of the
    // answer on that button, the button's number unless the answers are shown shuffled.
    virtual void questionAnswered(int answer, bool right) noexcept = 0;
    // The exam options the attempt runs under, as the results keep them ("shuffle=both
    // draw=10 time=20"); told right after its start, and only when some are on.
    virtual void attemptOptions(const QString& described) noexcept = 0;
    // The time limit has ended the attempt: the questions it had not yet read have just been
    // told unanswered, and the end step follows.
    virtual void attemptTimedOut() noexcept = 0;
    // The end step: the totals shown and the mark, 0 when no mark was given.
    virtual void attemptFinished(int asked, int right, int mark) noexcept = 0;
};

} // namespace exam
