// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Markup.h"

#include <QCoreApplication>
#include <QFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace questions::formats {
namespace {

// Turns HTML or Markdown into plain text through a QTextDocument. The document gets its font from
// prepare() before the markup is loaded, and plainOf() then collects the picture names and the
// text from it. For HTML that was only recognised as such, escapeStrayLess() first turns each "<"
// that opens no known tag into an entity. The tag list here feeds both that check and
// looksLikeHtml().
const QString kTagNames = QStringLiteral(
    "p|br|img|b|i|u|s|em|strong|sub|sup|span|div|font|ul|ol|li|table|tbody|thead|tr|td|th|h[1-6]|a|"
    "code|pre|hr|blockquote|center|small|big|tt|strike|del|ins");

const QRegularExpression& tagAt()
{
    // "\G" ties the match to the offset given, so no tag further on is found. "\b" keeps "<bad>"
    // from passing as "<b".
    static const QRegularExpression re(QStringLiteral("\\G</?(?:%1)\\b[^<>]*>").arg(kTagNames),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& htmlSign()
{
    // An entity needs its semicolon: "&amp;" and "&#1071;" count, "A & B" does not.
    static const QRegularExpression re(
        QStringLiteral(
            "</?(?:%1)\\b[^<>]*>|&(?:[A-Za-z][A-Za-z0-9]{1,31}|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});")
            .arg(kTagNames),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A stray "<" ("2 < 3") would start a tag for the HTML reader and swallow the text after it.
QString escapeStrayLess(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'<' && !tagAt().match(text, i).hasMatch())
            out += QStringLiteral("&lt;");
        else
            out += text.at(i);
    }
    return out;
}

QString pictureName(const QString& source)
{
    // Such a source holds the picture's data in place of a path, so a fixed phrase stands for the
    // name.
    if (source.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
        return QCoreApplication::translate("Formats", "картинка в самом тексте");
    // "img/my%20map.png?v=2" gives "my map.png"; a path that ends in "/" has no name.
    QString path = QUrl::fromPercentEncoding(source.toUtf8());
    path = path.section(u'?', 0, 0).section(u'#', 0, 0);
    const QString name = path.section(u'/', -1);
    return name.isEmpty() ? QCoreApplication::translate("Formats", "без имени") : name;
}

PlainText plainOf(const QTextDocument& doc)
{
    PlainText out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextFragment f = it.fragment(); f.isValid() && f.charFormat().isImageFormat())
                out.pictures << pictureName(f.charFormat().toImageFormat().name());
    out.text = doc.toPlainText();
    // toPlainText() leaves U+FFFC where a picture stood.
    out.text.remove(QChar::ObjectReplacementCharacter);
    return out;
}

// A face with a size of its own: without one, relative sizes (<small>, <h1>) make the reader
// complain on standard error when no display was opened.
void prepare(QTextDocument& doc)
{
    QFont face;
    face.setPixelSize(16);
    doc.setDefaultFont(face);
}

} // namespace

bool looksLikeHtml(QStringView text)
{
    // The regular expression runs only on a text that has one of the two characters a match can
    // start with.
    return text.contains(u'<') || text.contains(u'&') ? htmlSign().match(text).hasMatch() : false;
}

PlainText plainFromHtml(const QString& html, bool marked)
{
    QTextDocument doc;
    prepare(doc);
    // A text marked as HTML goes in as it is, stray "<" included.
    doc.setHtml(marked ? html : escapeStrayLess(html));
    return plainOf(doc);
}

PlainText plainFromMarkdown(const QString& markdown)
{
    QTextDocument doc;
    prepare(doc);
    doc.setMarkdown(markdown);
    return plainOf(doc);
}

} // namespace questions::formats
