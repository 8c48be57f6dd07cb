// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/PlannedSource.h"

#include "core/runtime/Failures.h"

namespace exam {
namespace {

// The file itself, opened by the window's slot at each show.
class SlotRecords final : public PlanRecords
{
public:
    // The slot is borrowed, not owned, and must outlive this object.
    SlotRecords(QuestionSlot& slot, QString name) : m_slot(slot), m_name(std::move(name)) {}
    void open() override
    {
        m_slot.AttachName(m_name);
        m_slot.OpenExisting(kRecordSize);
    }
    void close() override { m_slot.CloseSlot(); }
    bool isOpen() const override { return m_slot.isOpen(); }
    std::vector<TQuestionRec> wholeRecords() override
    {
        std::vector<TQuestionRec> records;
        TQuestionRec rec;
        // `at` only counts; the reads go on from the slot's own position, so this has to follow a
        // fresh open(). A tail shorter than a record is left out: two and a half records give two.
        for (qint64 at = 0; at + kRecordSize <= m_slot.size(); at += kRecordSize) {
            m_slot.ReadNext(rec);
            records.push_back(rec);
        }
        return records;
    }
    QString fileName() const override { return m_slot.attachedName(); }
    bool recordsHere() const override { return true; }

private:
    QuestionSlot& m_slot;
    QString m_name;
};

class MemoryRecords final : public PlanRecords
{
public:
    MemoryRecords(std::vector<TQuestionRec> records, QString name)
        : m_records(std::move(records)), m_name(std::move(name))
    {
    }
    void open() override {}
    void close() override {}
    // Memory has no failed show, so PlannedSource's checks for an open source pass here at any
    // time.
    bool isOpen() const override { return true; }
    std::vector<TQuestionRec> wholeRecords() override { return m_records; }
    QString fileName() const override { return m_name; }
    bool recordsHere() const override { return false; }

private:
    std::vector<TQuestionRec> m_records;
    QString m_name;
};

} // namespace

PlannedSource::PlannedSource(QuestionSlot& slot, QString name, ExamOptions options)
    : PlannedSource(std::make_unique<SlotRecords>(slot, name), name, std::move(options))
{
}

PlannedSource::PlannedSource(std::vector<TQuestionRec> records, QString name, ExamOptions options)
    : PlannedSource(std::make_unique<MemoryRecords>(std::move(records), name), name, std::move(options))
{
}

// `m_random` is built from the member, as the parameter has been moved from by then. This needs
// `m_options` declared before `m_random` in the class.
PlannedSource::PlannedSource(std::unique_ptr<PlanRecords> records, QString name, ExamOptions options)
    : m_from(std::move(records)), m_name(std::move(name)), m_options(std::move(options)), m_random(m_options)
{
}

PlannedSource::~PlannedSource() = default;

void PlannedSource::open()
{
    m_from->open();
    m_next = 0;
    m_last = -1;
    // A plan holds indexes into `m_records`, so the records stay as they were while it lasts, even
    // if the file has changed between shows.
    if (!m_plan)
        m_records = m_from->wholeRecords();
}

bool PlannedSource::questionFollows()
{
    // A slot whose show failed fails here too, as the file itself does.
    if (!m_from->isOpen())
        throw EInOutError(runtime::IoCode::FileNotOpen);
    // Drawn at the attempt's first question, as the judge draws it, not at each show.
    if (!m_plan)
        m_plan = AttemptPlan::make(m_records, m_options, m_random.get());
    if (m_next < m_plan->size())
        return true;
    m_plan.reset(); // the end step: the next attempt draws afresh
    return false;
}

void PlannedSource::readQuestion(TQuestionRec& into)
{
    if (!m_from->isOpen())
        throw EInOutError(runtime::IoCode::FileNotOpen);
    // The plan is made in questionFollows(), so reading without asking it first fails as a read
    // past the end.
    if (!m_plan || m_next >= m_plan->size())
        throw EInOutError(runtime::IoCode::ReadBeyondEnd);
    const PlannedQuestion& q = m_plan->questions()[static_cast<size_t>(m_next)];
    into = AttemptPlan::shown(m_records[static_cast<size_t>(q.record)], q);
    // `m_last` is the question now shown, which judge(), origin() and originalAnswer() refer to;
    // `m_next` is already the one after it.
    m_last = m_next++;
}

Verdict PlannedSource::judge(const TQuestionRec& shown, int answer)
{
    // Judged by the record's own numbers, so that a right answer naming an empty one (which the
    // shown order cannot place) stays unanswerable, as over the file.
    const std::optional<Origin> from = origin();
    if (!from)
        return {shown.RightAnswer == answer, shown.RightAnswer};
    // An empty place gives 0, which must not match a record whose right-answer byte is 0. The
    // verdict carries the right answer's place as shown, not the record's own number.
    const int own = originalAnswer(answer);
    return {own != 0 && own == from->record.RightAnswer, shown.RightAnswer};
}

std::optional<QuestionSource::Origin> PlannedSource::origin() const
{
    if (!m_plan || m_last < 0)
        return std::nullopt;
    const PlannedQuestion& q = m_plan->questions()[static_cast<size_t>(m_last)];
    return Origin{q.record + 1, m_records[static_cast<size_t>(q.record)]};
}

std::vector<QuestionSource::Origin> PlannedSource::unread() const
{
    std::vector<Origin> out;
    // Before the first question and after the end step there is no plan, and so nothing unread.
    // Otherwise the list starts at `m_next`, leaving out the question being shown.
    if (!m_plan)
        return out;
    for (int at = m_next; at < m_plan->size(); ++at) {
        const int record = m_plan->questions()[static_cast<size_t>(at)].record;
        out.push_back(Origin{record + 1, m_records[static_cast<size_t>(record)]});
    }
    return out;
}

int PlannedSource::originalAnswer(int place) const
{
    // With no question read from a plan, the place is taken to be the record's own number.
    if (!m_plan || m_last < 0)
        return place;
    return AttemptPlan::originalAnswer(m_plan->questions()[static_cast<size_t>(m_last)], place);
}

} // namespace exam
