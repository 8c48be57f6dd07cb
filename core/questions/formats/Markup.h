// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that learning platforms export as HTML or Markdown, made plain for a record: Qt's own
// readers resolve every entity and drop the markup; pictures, which a record cannot hold, are
// named so that the teacher hears of them.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace questions::formats {

struct PlainText
{
    QString text;         // line breaks where the markup breaks a line
    QStringList pictures; // the file names of the pictures dropped, in text order
};

// Whether a text holds an HTML tag of those platforms write or a character reference, so that
// it is read as HTML even without the "[html]" mark.
bool looksLikeHtml(QStringView text);

// `html` as it reads. Without `marked`, a "<" that starts no tag is a character of the text.
PlainText plainFromHtml(const QString& html, bool marked = true);
PlainText plainFromMarkdown(const QString& markdown);

} // namespace questions::formats
