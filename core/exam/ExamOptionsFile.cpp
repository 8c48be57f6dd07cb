// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/ExamOptionsFile.h"

#include "core/questions/Backups.h"
#include "core/questions/ReplacingWriter.h"
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace exam {
namespace {

// An options file is a few lines; anything much larger is something else under its name.
constexpr qint64 kLargestFile = 1024 * 1024;

QByteArray shuffleWord(const ExamOptions& o)
{
    if (o.shuffleQuestions && o.shuffleAnswers)
        return "both";
    if (o.shuffleQuestions)
        return "questions";
    if (o.shuffleAnswers)
        return "answers";
    return "off";
}

// The key of a "key=value" line, as QSettings reads it (spaces around it dropped).
QByteArray keyOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq).trimmed();
}

bool isGroupLine(const QByteArray& line, QByteArray* name)
{
    const QByteArray t = line.trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

void dropTrailingBlanks(QList<QByteArray>& lines)
{
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
}

struct Group
{
    QByteArray header; // empty: the lines before any group
    QList<QByteArray> lines;
};

QByteArray readOld(int fd, const QString& target)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        throw Exception(QCoreApplication::translate("ExamOptions", "не прочесть %1: %2")
                            .arg(target, runtime::systemCause(errno)));
    if (st.st_size > kLargestFile)
        throw Exception(
            QCoreApplication::translate("ExamOptions",
                                        "%1 — не файл параметров экзамена: в нём %2 байт. Файл не изменён.")
                .arg(target)
                .arg(st.st_size));
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Exception(QCoreApplication::translate("ExamOptions", "не прочесть %1: %2")
                                .arg(target, runtime::systemCause(errno)));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

QByteArray optionsFileText(const QByteArray& old, const ExamOptions& options)
{
    // The file's groups in their order; every group "exam" joins the first, as QSettings reads it.
    std::vector<Group> groups(1);
    int examAt = -1;
    size_t current = 0;
    QList<QByteArray> lines = old.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArray name;
        if (isGroupLine(line, &name)) {
            if (name == "exam" && examAt >= 0) {
                current = static_cast<size_t>(examAt);
                continue;
            }
            groups.push_back({line.trimmed(), {}});
            current = groups.size() - 1;
            if (name == "exam")
                examAt = static_cast<int>(current);
            continue;
        }
        if (examAt >= 0 && current == static_cast<size_t>(examAt)) {
            const QByteArray key = keyOf(line);
            if (key == "shuffle" || key == "draw" || key == "time")
                continue; // written anew below
        }
        groups[current].lines.push_back(line);
    }
    QList<QByteArray> known{"shuffle=" + shuffleWord(options), "draw=" + QByteArray::number(options.draw),
                            "time=" + QByteArray::number(options.timeMinutes)};
    if (examAt < 0) {
        // A new group "exam" goes right after the lines before any group, ahead of the others.
        groups.insert(groups.begin() + 1, Group{"[exam]", {}});
        examAt = 1;
    }
    Group& examGroup = groups[static_cast<size_t>(examAt)];
    dropTrailingBlanks(examGroup.lines);
    examGroup.lines = known + examGroup.lines;

    QByteArray out;
    for (Group& g : groups) {
        dropTrailingBlanks(g.lines);
        if (g.header.isEmpty() && g.lines.isEmpty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        if (!g.header.isEmpty())
            out += g.header + '\n';
        for (const QByteArray& line : g.lines)
            out += line + '\n';
    }
    return out;
}

void writeTestOptions(const QString& questionsFile, const ExamOptions& options)
{
    const QString target = optionsFileOf(questionsFile);
    const questions::WritersLock lock(questionsFile); // the test's, held to the end
    // Under the test's lock already: a lock file of its own would only add a name to the folder.
    questions::ReplacingWriter writer(target, questions::ReplacingWriter::Locking::None);
    const int old = writer.oldFile();
    struct stat st
    {
    };
    if (old < 0 && ::stat(QFile::encodeName(writer.resolvedTarget()).constData(), &st) == 0)
        throw Exception(QCoreApplication::translate("ExamOptions", "не прочесть %1: %2. Файл не изменён.")
                            .arg(target, runtime::systemCause(EACCES)));
    const QByteArray before = old >= 0 ? readOld(old, target) : QByteArray();
    writer.write(optionsFileText(before, options));
    writer.flush(); // a full disk refuses the new file before the copies move
    if (old >= 0)
        questions::keepBackup(writer.resolvedTarget(), old);
    writer.commit();
}

} // namespace exam
