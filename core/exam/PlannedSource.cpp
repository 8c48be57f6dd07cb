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
    m_shown = false;
    m_last.reset();
    if (!m_engine)
        m_records = m_from->wholeRecords();
    else
        // Shown again within the attempt: the same plan, from its beginning, as over the file.
        m_engine = AttemptEngine::resume(m_engine->test(), m_engine->plan(), false, {});
}

bool PlannedSource::questionFollows()
{
    // A slot whose show failed fails here too, as the file itself does.
    if (!m_from->isOpen())
        throw EInOutError(runtime::IoCode::FileNotOpen);
    // Drawn at the attempt's first question, as the judge draws it, not at each show.
    if (!m_engine) {
        auto test = std::make_shared<TestBytes>();
        test->bytes.reserve(static_cast<qsizetype>(m_records.size()) * kRecordSize);
        for (const TQuestionRec& rec : m_records)
            test->bytes.append(reinterpret_cast<const char*>(recordBytes(rec)), kRecordSize);
        m_engine = AttemptEngine::begin(std::move(test), m_options, m_random.get());
    }
    if (m_engine->judgedCount() + (m_shown ? 1 : 0) < m_engine->questionCount())
        return true;
    m_engine.reset(); // the end step: the next attempt draws afresh
    m_shown = false;
    return false;
}

void PlannedSource::readQuestion(TQuestionRec& into)
{
    if (!m_from->isOpen())
        throw EInOutError(runtime::IoCode::FileNotOpen);
    if (m_engine && m_shown) {
        m_engine->apply(*m_engine->judge(0)); // passed over with "Вопрос"
        m_shown = false;
    }
    if (!m_engine || m_engine->stage() != AttemptEngine::Stage::Question)
        throw EInOutError(runtime::IoCode::ReadBeyondEnd);
    into = m_engine->shown();
    m_last = m_engine->planned(m_engine->judgedCount());
    m_shown = true;
}

Verdict PlannedSource::judge(const TQuestionRec& shown, int answer)
{
    // Judged by the record's own numbers, so that a right answer naming an empty one (which the
    // shown order cannot place) stays unanswerable, as over the file.
    if (!m_engine || !m_shown)
        return {shown.RightAnswer == answer, shown.RightAnswer};
    const std::optional<Judgement> j = m_engine->judge(answer);
    if (!j)
        return {false, shown.RightAnswer};
    m_engine->apply(*j);
    m_shown = false;
    return {j->right, shown.RightAnswer};
}

std::optional<QuestionSource::Origin> PlannedSource::origin() const
{
    if (!m_last)
        return std::nullopt;
    return Origin{m_last->record + 1, m_records[static_cast<size_t>(m_last->record)]};
}

std::vector<QuestionSource::Origin> PlannedSource::unread() const
{
    std::vector<Origin> out;
    if (!m_engine)
        return out;
    // The questions the time limit ends unread: the engine's rest, less the one on screen.
    for (const Judgement& j : m_engine->rest()) {
        if (m_shown && j.seq == m_engine->currentSeq())
            continue;
        const int record = m_engine->recordOf(j.seq);
        out.push_back(Origin{record + 1, m_records[static_cast<size_t>(record)]});
    }
    return out;
}

int PlannedSource::originalAnswer(int place) const
{
    if (!m_last)
        return place;
    return AttemptPlan::originalAnswer(*m_last, place);
}

} // namespace exam
