// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/AnswerTexts.h"

#include "core/questions/QuestionRec.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cstring>

namespace results {

void addAnswerTexts(const QString& file, SummaryOptions& options)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray record;
    while ((record = f.read(kRecordSize)).size() == kRecordSize) {
        TQuestionRec rec;
        std::memcpy(&rec, record.constData(), sizeof rec);
        std::array<QString, 5> texts;
        for (int c = 0; c < 5; ++c)
            texts[static_cast<size_t>(c)] = storedText(rec.answer(c));
        options.answerTexts.insert(recordHash(record), texts);
    }
}

void addAnswerTextsOfTests(const std::vector<Attempt>& attempts, SummaryOptions& options)
{
    QSet<QString> tried;
    for (const Attempt& a : attempts) {
        if (a.testSha256.isEmpty() || a.questionsFolder.isEmpty())
            continue;
        const QString key = a.testSha256 + u'\n' + a.questionsFolder;
        if (tried.contains(key))
            continue;
        tried.insert(key);
        // The quiz opens the file by this name in its questions folder.
        const QString file = QDir(a.questionsFolder).filePath(QStringLiteral("tovi.rec"));
        if (fileSha256(file) == a.testSha256)
            addAnswerTexts(file, options);
    }
}

} // namespace results
