// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One attempt question by question, as the Results page opens it: the question, the answer
// given and the right one, the wrong ones marked.

#include "core/results/Attempt.h"
#include "core/results/Statistics.h"

#include <QDialog>
#include <memory>

namespace teacher {

namespace Ui {
class AttemptDialog;
}

class AttemptDialog : public QDialog
{
    Q_OBJECT
public:
    AttemptDialog(const results::Attempt& attempt, const results::SummaryOptions& texts,
                  QWidget* parent = nullptr);
    ~AttemptDialog() override;

private:
    std::unique_ptr<Ui::AttemptDialog> m_ui;
};

} // namespace teacher
