// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/BackupsDialog.h"

#include "core/questions/Backups.h"
#include "core/questions/QuestionTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>

namespace teacher {

// Lists the stored copies of a test in a table and reads the records of the one the teacher picks.
// The constructor fills the table and m_paths in step, so a row's number is also the index of its
// file. A double click or the button leads to restore(), which reads that file and closes the
// dialog as accepted; the caller then takes the result from records() and chosen(). The test
// itself is not written here.
BackupsDialog::BackupsDialog(const QString& testPath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("backupsDialog"));
    setWindowTitle(tr("Копии теста"));
    resize(520, 320);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("backups"));
    m_list->setAccessibleName(tr("Копии теста"));
    m_list->setHorizontalHeaderLabels({tr("Копия"), tr("Сохранена"), tr("Вопросов")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The locale is fixed, so month names come out in Russian whatever the system's language.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const questions::Backup& b : questions::backupsOf(testPath)) {
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, 0, new QTableWidgetItem(QString::number(b.number)));
        m_list->setItem(row, 1,
                        new QTableWidgetItem(russian.toString(b.modified.toLocalTime(),
                                                              QStringLiteral("d MMMM yyyy, HH:mm"))));
        // The count comes from the file's size alone, without reading the copy. A size of three
        // records and some bytes over is shown as 3 and part of a record.
        const QString count = b.size % kRecordSize == 0 ? QString::number(b.size / kRecordSize)
                                                        : tr("%1 и часть записи").arg(b.size / kRecordSize);
        m_list->setItem(row, 2, new QTableWidgetItem(count));
        m_paths.push_back(b.path);
    }
    // Done before the placeholder row below is added, so its long sentence does not widen the
    // first column.
    m_list->resizeColumnsToContents();
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_restore = new QPushButton(tr("&Вернуть эту копию"), this);
    m_restore->setObjectName(QStringLiteral("restoreBackup"));
    m_restore->setEnabled(false);
    auto* close = new QPushButton(tr("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeBackups"));
    buttons->addStretch(1);
    buttons->addWidget(m_restore);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_list, &QTableWidget::itemSelectionChanged, this,
            [this] { m_restore->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &BackupsDialog::restore);
    connect(m_restore, &QPushButton::clicked, this, &BackupsDialog::restore);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // With no copies one row spanning the three columns says so. It has no entry in m_paths, so
    // restore() would turn it down even if it were called.
    if (m_paths.empty()) {
        m_list->setRowCount(1);
        m_list->setItem(0, 0, new QTableWidgetItem(tr("Копий пока нет: их оставляет каждое сохранение.")));
        m_list->setSpan(0, 0, 1, 3);
        m_list->setEnabled(false);
    }
}

void BackupsDialog::restore()
{
    // currentRow() is -1 when no cell is current, and the placeholder row lies past the end of
    // m_paths.
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_paths.size()))
        return;
    try {
        // Read before anything is accepted: if the file can't be read, m_records and m_chosen keep
        // their values and the dialog stays open for another choice.
        m_records = questions::QuestionTable::read(m_paths[static_cast<size_t>(row)]).records();
        m_chosen = m_list->item(row, 0)->text().toInt();
        accept();
    } catch (const Exception& e) {
        QMessageBox::critical(this, tr("Учительская"), e.message());
    }
}

} // namespace teacher
