// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionRec.h"
#include "core/runtime/CodePage.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {
// Fixes the byte layout of a question record and the windows-1251 conversion behind its text
// fields. fieldBytes exposes a whole field, length byte and filler included, so the tests see what
// would land in a file and not only the text read back.
QByteArray fieldBytes(const Text70& f)
{
    return QByteArray(reinterpret_cast<const char*>(&f), sizeof f);
}
} // namespace

TEST(TextField, StoresLengthCharactersAndZeroFiller)
{
    Text70 f;
    f.length = 9;
    f.chars.fill(0xEE); // what an earlier, longer text left behind
    storeText(f, QStringLiteral("abc"));
    EXPECT_EQ(fieldBytes(f), QByteArray::fromHex("03616263") + QByteArray(67, '\0'));
    EXPECT_EQ(storedText(f), QStringLiteral("abc"));
}

TEST(TextField, CutsToSeventyCharacters)
{
    const QString seventy(70, u'x');
    Text70 f;
    storeText(f, seventy);
    EXPECT_EQ(fieldBytes(f), QByteArray(1, char(70)) + QByteArray(70, 'x'));
    // The 71st character is dropped without an error, and the length byte stays at 70.
    storeText(f, seventy + QStringLiteral("y"));
    EXPECT_EQ(fieldBytes(f), QByteArray(1, char(70)) + QByteArray(70, 'x'));
    storeText(f, QStringLiteral("  ж  "));
    EXPECT_EQ(storedText(f), QStringLiteral("  ж  ")) << "blanks at both ends stay";
}

TEST(TextField, LengthByteAboveSeventyReadsAsSeventyCharacters)
{
    TQuestionRec rec = zeroRecord();
    // The field has room for 70 characters, so trusting the 200 would run into whatever follows
    // it.
    rec.Answer5.length = 200;
    rec.Answer5.chars.fill('q');
    rec.RightAnswer = 'Z';
    EXPECT_EQ(storedBytes(rec.Answer5), QByteArray(70, 'q')) << "never past the field";
}

TEST(CodePage, EveryCyrillicLetterBothWays)
{
    // А..я are C0..FF in windows-1251; Ё is A8 and ё is B8.
    QString letters;
    QByteArray bytes;
    // U+0410 to U+044F is one unbroken run of 64 letters; Ё and ё lie outside it and are added
    // separately.
    for (int i = 0; i < 64; ++i) {
        letters += QChar(0x0410 + i);
        bytes += char(0xC0 + i);
    }
    letters += QStringLiteral("Ёё");
    bytes += "\xA8\xB8";
    EXPECT_EQ(runtime::toCp1251(letters), bytes);
    EXPECT_EQ(runtime::fromCp1251(bytes), letters);
}

TEST(CodePage, UnrepresentableCharacterIsStoredAsQuestionMark)
{
    EXPECT_EQ(runtime::toCp1251(QStringLiteral("a中b")), QByteArray("a?b"));
    EXPECT_EQ(runtime::toCp1251(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"))
        << "one ? per character";
    EXPECT_EQ(runtime::toCp1251(QStringLiteral("€№")), QByteArray("\x88\xB9"));
    // A real control character 1A stays itself, while its neighbour becomes "?".
    EXPECT_EQ(runtime::toCp1251(QString(QChar(char16_t(0x1A))) + QStringLiteral("中")), QByteArray("\x1A?"));
}

TEST(QuestionRecord, FieldsByIndexFollowTheFileOrder)
{
    TQuestionRec rec = zeroRecord();
    storeText(rec.questionLine(2), QStringLiteral("q3"));
    storeText(rec.answer(4), QStringLiteral("a5"));
    const auto* b = recordBytes(rec);
    // A field takes 71 bytes: the third question line starts at 2 * 71 = 142, and the fifth
    // answer, after four question lines and four answers, at 8 * 71 = 568.
    EXPECT_EQ(b[142], 2);
    EXPECT_EQ(b[143], 'q');
    EXPECT_EQ(b[568], 2);
    EXPECT_EQ(b[570], '5');
}
