// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsExport.h"

#include "core/questions/ReplacingWriter.h"
#include "core/runtime/Failures.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace teacher {
namespace {

QString csvCell(QString v)
{
    // A cell a spreadsheet would take for a formula is kept as text.
    if (!v.isEmpty() && QStringLiteral("=+-@\t\r").contains(v.front()))
        v.prepend(u'\'');
    if (v.contains(u';') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
        v = u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return v;
}

QString cellText(const AttemptModel& model, int row, int column)
{
    const QVariant v = model.value(row, column);
    if (column == AttemptModel::Started)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (column == AttemptModel::Test)
        return model.shown(row).testSha256; // the whole fingerprint: a spreadsheet has the room
    if (column == AttemptModel::Mark && !v.isValid())
        return model.shown(row).finished ? QString() : QStringLiteral("не закончена");
    return v.toString();
}

void replace(const QString& path, const QByteArray& bytes)
{
    questions::ReplacingWriter out(path, questions::ReplacingWriter::Locking::None);
    out.write(bytes);
    out.commit();
}

} // namespace

void writeCsv(const AttemptModel& model, const QString& path)
{
    QString text;
    QStringList head;
    for (int c = 0; c < AttemptModel::ColumnCount; ++c)
        head << csvCell(AttemptModel::columnTitle(c));
    text += head.join(u';') + QStringLiteral("\r\n");
    for (int r = 0; r < model.shownCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < AttemptModel::ColumnCount; ++c)
            cells << csvCell(cellText(model, r, c));
        text += cells.join(u';') + QStringLiteral("\r\n");
    }
    replace(path, "\xEF\xBB\xBF" + text.toUtf8());
}

void writeXlsx(const AttemptModel& model, const QString& path)
{
    // The library writes a file by name; it is made in a folder of our own and then put in
    // place whole.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Exception(QStringLiteral("не создать временную папку: %1").arg(dir.errorString()));
    const QString temp = dir.filePath(QStringLiteral("export.xlsx"));
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook* book = workbook_new(tempName.constData());
    if (!book)
        throw Exception(QStringLiteral("не создать таблицу %1").arg(temp));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Попытки");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd hh:mm");
    for (int c = 0; c < AttemptModel::ColumnCount; ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               AttemptModel::columnTitle(c).toUtf8().constData(), bold);
    worksheet_set_column(sheet, 0, 0, 17, nullptr);
    worksheet_set_column(sheet, 1, 1, 28, nullptr);
    for (int r = 0; r < model.shownCount(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < AttemptModel::ColumnCount; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const QVariant v = model.value(r, c);
            if (c == AttemptModel::Started) {
                const QDateTime t = v.toDateTime();
                lxw_datetime d{t.date().year(), t.date().month(),  t.date().day(),
                               t.time().hour(), t.time().minute(), static_cast<double>(t.time().second())};
                worksheet_write_datetime(sheet, row, col, &d, date);
            } else if (c == AttemptModel::Asked || c == AttemptModel::Right || c == AttemptModel::Mark) {
                if (v.isValid())
                    worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                else if (const QString s = cellText(model, r, c); !s.isEmpty())
                    worksheet_write_string(sheet, row, col, s.toUtf8().constData(), nullptr);
            } else {
                const QString s = cellText(model, r, c);
                if (!s.isEmpty())
                    worksheet_write_string(sheet, row, col, s.toUtf8().constData(), nullptr);
            }
        }
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw Exception(
            QStringLiteral("таблица не записана: %1").arg(QString::fromUtf8(lxw_strerror(error))));
    QFile f(temp);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("не прочитать %1: %2").arg(temp, f.errorString()));
    replace(path, f.readAll());
}

} // namespace teacher
