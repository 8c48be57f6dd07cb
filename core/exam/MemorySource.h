// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Questions the quiz window takes from memory instead of the file: the teacher's workspace shows
// a test being edited, unsaved changes included, exactly as a pupil would meet it. Judged as the
// file is (direct mode, whatever a judge the installation names), and nothing is recorded.

#include "core/exam/QuestionSource.h"

#include <QString>
#include <utility>
#include <vector>

namespace exam {

class MemorySource final : public QuestionSource
{
public:
    explicit MemorySource(std::vector<TQuestionRec> records, QString name = QStringLiteral("tovi.rec"))
        : m_records(std::move(records)), m_name(std::move(name))
    {
    }
    // A showing starts from the first record again, as opening the file does.
    void open() override { m_next = 0; }
    void close() override {}
    bool questionFollows() override { return m_next < m_records.size(); }
    void readQuestion(TQuestionRec& into) override { into = m_records.at(m_next++); }
    Verdict judge(const TQuestionRec& shown, int answer) override
    {
        return {shown.RightAnswer == answer, shown.RightAnswer};
    }
    bool recordsHere() const override { return false; }
    QString fileName() const override { return m_name; }

private:
    std::vector<TQuestionRec> m_records;
    QString m_name;
    size_t m_next = 0;
};

} // namespace exam
