// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Import into the workspace: a text (native, Aiken or GIFT, any encoding the commands read) is
// read on a thread of its own, with a progress bar and a cancel button, into a preview that
// lists each question and each refusal with its line; the teacher then adds the good questions to
// the test or replaces the test with them.

#include "core/questions/QuestionRec.h"
#include "core/questions/formats/Format.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

namespace teacher {

class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice
    {
        Cancel,
        Add,
        Replace
    };

    ImportDialog(const QString& textPath, QWidget* parent = nullptr);
    ~ImportDialog() override;

    Choice choice() const { return m_choice; }
    const std::vector<TQuestionRec>& records() const { return m_found.records; }
    // The reading has ended (read whole, failed or cancelled).
    bool finished() const { return m_finished; }

private:
    struct Item
    {
        qint64 line;
        QString kind;
        QString text;
    };
    void read(const QString& path);
    void done();
    void choose(Choice c);

    QLabel* m_summary;
    QProgressBar* m_progress;
    QTableWidget* m_preview;
    QPushButton *m_add, *m_replace, *m_cancel;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_read{0};
    qint64 m_size = 0;
    // Filled by the reading thread, read here only after it has finished.
    questions::formats::ParseResult m_found;
    std::vector<Item> m_items;
    QString m_outcome;
    bool m_failed = false;
    bool m_finished = false;
    Choice m_choice = Cancel;
};

} // namespace teacher
