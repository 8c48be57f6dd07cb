// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsExport.h"

#include "core/questions/ReplacingWriter.h"
#include "core/results/AttemptWords.h"
#include "core/results/Csv.h"
#include "core/results/XlsxSheet.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace teacher {
namespace {

// Writes the rows and columns the attempts table shows, in its order, as CSV or as an .xlsx sheet.
// Both writers take the columns from the model, write a heading row and then the shown rows, and
// put the finished bytes in place through replace. cellText gives the wording they share; the
// sheet uses it only for cells that are neither times nor numbers.
QString cellText(const AttemptModel& model, int row, int column)
{
    const QVariant v = model.value(row, column);
    if (column == AttemptModel::Started)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); // as the command writes it
    if (column == AttemptModel::Test)
        return model.rows().text(model.shown(row).test); // the whole fingerprint: a spreadsheet has the room
    // A missing mark is put in words that depend on whether the attempt was finished, so the cell
    // does not stay blank.
    if (column == AttemptModel::Mark && !v.isValid())
        return results::markGap(model.shown(row).finished);
    return v.toString();
}

void replace(const QString& path, const QByteArray& bytes)
{
    questions::ReplacingWriter out(path, questions::ReplacingWriter::Locking::None);
    out.write(bytes);
    // The commit comes last, once all the bytes have been handed over.
    out.commit();
}

// The columns the table shows, in its order.
std::vector<int> columns(const AttemptModel& model)
{
    std::vector<int> shown;
    for (int c = 0; c < AttemptModel::ColumnCount; ++c)
        if (model.shows(c))
            shown.push_back(c);
    return shown;
}

} // namespace

void writeCsv(const AttemptModel& model, const QString& path)
{
    QByteArray bytes;
    // The writer hands its blocks to a buffer in memory, so the target is not touched while rows
    // are still being made. The lambda holds `bytes` by reference, which must therefore outlive
    // the writer.
    results::CsvWriter csv(';', [&](QByteArrayView block) { bytes.append(block); });
    // Each cell in QString's own UTF-8, as the page writes its texts: a lone surrogate as "?".
    const std::vector<int> shown = columns(model);
    for (const int c : shown)
        csv.utf8(AttemptModel::columnTitle(c).toUtf8());
    csv.endRow();
    for (int r = 0; r < model.shownCount(); ++r) {
        for (const int c : shown)
            csv.utf8(cellText(model, r, c).toUtf8());
        csv.endRow();
    }
    // Must come before the bytes are used, or whatever the writer still holds would be missing
    // from the file.
    csv.flush();
    replace(path, bytes);
}

void writeXlsx(const AttemptModel& model, const QString& path)
{
    results::XlsxSheet sheet(QCoreApplication::translate("teacher::AttemptModel", "Попытки"));
    const std::vector<int> shown = columns(model);
    QStringList head;
    for (const int c : shown)
        head << AttemptModel::columnTitle(c);
    sheet.header(head);
    for (int r = 0; r < model.shownCount(); ++r) {
        for (const int c : shown) {
            const QVariant v = model.value(r, c);
            if (c == AttemptModel::Started)
                sheet.time(v.toDateTime());
            else if ((c == AttemptModel::Asked || c == AttemptModel::Right || c == AttemptModel::Mark) &&
                     v.isValid())
                sheet.number(v.toDouble());
            else
                sheet.text(cellText(model, r, c));
        }
        sheet.endRow();
    }
    // The sheet is made in a folder of its own and put in place whole.
    const QString made = sheet.finish();
    QFile f(made);
    // The failure leaves as an Exception, the type the page catches to tell the teacher, and the
    // target is still untouched.
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QCoreApplication::translate("teacher::AttemptModel", "не прочитать %1: %2")
                            .arg(made, f.errorString()));
    replace(path, f.readAll());
}

} // namespace teacher
