// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/AnswerTexts.h"

#include "core/questions/QuestionRec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace results {
namespace {

// Opened without waiting (a FIFO would wait for a writer), and kept only when it is a regular
// file.
bool openRegular(const QString& path, QFile& f)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // fstat asks about the open descriptor, not the path, so the file checked is the file read
    // even if the path is replaced meanwhile. `f` takes over `fd` only when its open succeeds, and
    // that comes last, so each failure here still has to close it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

bool addAnswerTexts(const QString& file, const QString& sha256, SummaryOptions& options)
{
    QFile f;
    if (sha256.isEmpty() || !openRegular(file, f))
        return false;
    QCryptographicHash whole(QCryptographicHash::Sha256);
    // Held apart from `options` until the end, because whether the file is the right one is known
    // only after its last byte is hashed.
    QHash<QString, std::array<QString, 5>> found;
    QByteArray record;
    while (!(record = f.read(kRecordSize)).isEmpty()) {
        whole.addData(record);
        if (record.size() < kRecordSize)
            continue; // a torn last record has no texts, but its bytes count
        TQuestionRec rec;
        // Copied rather than cast, since a byte buffer promises no alignment for the record type.
        std::memcpy(&rec, record.constData(), sizeof rec);
        std::array<QString, 5> texts;
        for (int c = 0; c < 5; ++c)
            texts[static_cast<size_t>(c)] = storedText(rec.answer(c));
        found.insert(recordHash(record), texts);
    }
    // read gives an empty array both at the end and on an error, so the error is asked for here.
    // toHex writes lower case and the comparison is exact, so `sha256` must be lower case too.
    if (f.error() != QFileDevice::NoError || QString::fromLatin1(whole.result().toHex()) != sha256)
        return false;
    options.answerTexts.insert(found);
    return true;
}

void addAnswerTextsOfTests(const std::vector<Attempt>& attempts, SummaryOptions& options)
{
    QSet<QString> tried;
    std::vector<std::pair<QString, QString>> tests;
    for (const Attempt& a : attempts) {
        if (a.testSha256.isEmpty() || a.questionsFolder.isEmpty())
            continue;
        // The folder is part of the key because copies of one test may differ by now: each pair is
        // tried once, however many attempts share it.
        const QString key = a.testSha256 + u'\n' + a.questionsFolder;
        if (tried.contains(key))
            continue;
        tried.insert(key);
        tests.emplace_back(a.testSha256, a.questionsFolder);
    }
    addAnswerTextsOfTests(tests, options);
}

void addAnswerTextsOfTests(const std::vector<std::pair<QString, QString>>& testFolders,
                           SummaryOptions& options)
{
    // The result is ignored on purpose: a missing or changed file adds no texts, and the other
    // tests are still read.
    for (const auto& [sha256, folder] : testFolders)
        // The quiz opens the file by this name in its questions folder.
        addAnswerTexts(QDir(folder).filePath(QStringLiteral("tovi.rec")), sha256, options);
}

} // namespace results
