// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/Protocol.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace judge;

namespace {

// Checks the bytes of the judge's message frames and the reader that takes them apart. Sample
// messages go through encode() into one stream, which readAll() feeds to a FrameReader in pieces,
// collecting the messages that come out. Broken frames, most of them built with frameOf(), must
// end in Bad with the expected fault and leave the reader refusing further bytes. One frame is
// spelled out byte by byte, since a round trip alone would not notice encode() and the reader
// changing together.
Message question()
{
    Message m;
    m.type = Type::Question;
    m.asked = 3;
    m.rights = 2;
    m.timeLeftMs = 90'000;
    m.texts[0] = QByteArray("\xc2\xee\xef\xf0\xee\xf1"); // "Вопрос" in windows-1251
    // Seventy bytes is accepted here, while a text of 71 is among the malformed cases below. At
    // index 4 the long text has empty ones on both sides, so a wrong length would shift what
    // follows it.
    m.texts[4] = QByteArray(70, 'a');
    return m;
}

// Builds the list anew at each call with equal contents, so the read-back test can encode one copy
// and compare with another. Its first entry, a bare Open, also serves as the good frame placed
// after a malformed one.
std::vector<Message> everyType()
{
    std::vector<Message> all;
    for (Type t : {Type::Open, Type::Close, Type::Clock}) {
        Message m;
        m.type = t;
        all.push_back(m);
    }
    Message m;
    m.type = Type::Next;
    m.seq = 65535;
    all.push_back(m);
    // Emptied before the next type is filled in: a field left over from the message before would
    // not survive a frame that has no place for it, and the comparison would fail.
    m = {};
    m.type = Type::Answer;
    m.number = 5;
    m.seq = 12;
    all.push_back(m);
    m = {};
    m.type = Type::Name;
    m.name = QStringLiteral("Петрова Аня");
    m.group = QStringLiteral("7Б");
    all.push_back(m);
    m = {};
    m.type = Type::Grant;
    m.login = QStringLiteral("ivanov.p");
    // Sixty-three zeros and an f make the 64 hex digits of a fingerprint; 63 digits are refused
    // below. The one different digit at the end would show a value cut short.
    m.test = QString(63, u'0') + u'f';
    all.push_back(m);
    m.test.clear(); // the current test
    all.push_back(m);
    m = {};
    m.type = Type::Status;
    m.code = 103;
    all.push_back(m);
    all.push_back(question());
    m = {};
    m.type = Type::Verdict;
    m.right = false;
    m.number = 4;
    m.asked = 65535;
    m.rights = 1;
    m.timeLeftMs = 0;
    all.push_back(m);
    m = {};
    m.type = Type::End;
    m.asked = 6;
    m.rights = 6;
    m.mark = 5;
    m.byTime = true;
    all.push_back(m);
    m = {};
    m.type = Type::Refused;
    m.notice = QStringLiteral("Попытки кончились.");
    all.push_back(m);
    m = {};
    m.type = Type::Error;
    m.fault = Fault::Sequence;
    all.push_back(m);
    m = {};
    m.type = Type::TimeLeft;
    // Four different bytes, so that one lost or read in the wrong place changes the value.
    m.timeLeftMs = 0x12345678;
    m.attempt = AttemptState::Running;
    all.push_back(m);
    m.timeLeftMs = kNoTimeLimit;
    m.attempt = AttemptState::Ended;
    all.push_back(m);
    return all;
}

// Feeds at most `piece` bytes, then asks for one message, until the reader reports Bad or has
// neither taken a byte nor given a message. The reader may take less than it is offered, so `at`
// moves by what feed() returned. After a stream that ends on a whole frame, `last` is NeedMore.
std::vector<Message> readAll(FrameReader& reader, const QByteArray& bytes, qsizetype piece,
                             FrameReader::Result* last = nullptr)
{
    std::vector<Message> got;
    qsizetype at = 0;
    FrameReader::Result r = FrameReader::Result::NeedMore;
    while (r != FrameReader::Result::Bad) {
        const qsizetype taken = reader.feed(bytes.constData() + at, std::min(piece, bytes.size() - at));
        at += taken;
        Message m;
        r = reader.next(m);
        if (r == FrameReader::Result::Got)
            got.push_back(m);
        else if (taken == 0)
            break;
    }
    if (last)
        *last = r;
    return got;
}

// Puts the body's length before it in four bytes, high byte first. The upper two stay zero, so a
// body must be shorter than 65536 bytes; one of 69 bytes gets 00 00 00 45.
QByteArray frameOf(const QByteArray& body)
{
    QByteArray f(4, '\0');
    f[2] = static_cast<char>(body.size() >> 8);
    f[3] = static_cast<char>(body.size() & 0xff);
    return f + body;
}

} // namespace

TEST(JudgeProtocol, AQuestionFrameByteByByte)
{
    // The length counts what follows it: 2 bytes of version and type, 4 of counters, 4 of time and
    // 85 of texts, 95 in all. The nine texts take a length byte each, plus 6 and 70 bytes of
    // content.
    QByteArray want = QByteArray::fromHex("0000005f" // length: 95
                                          "0282"     // version 2, Question
                                          "00030002" // asked 3, right 2
                                          "00015f90" // 90 s left
                                          "06c2eeeff0eef1"
                                          "000000"
                                          "46");
    want += QByteArray(70, 'a') + QByteArray(4, '\0');
    EXPECT_EQ(encode(question()), want);
}

TEST(JudgeProtocol, EveryMessageReadsBackWholeAndInPieces)
{
    QByteArray stream;
    for (const Message& m : everyType())
        stream += encode(m);
    // One byte at a time stops the reader at every place inside a frame, seven lets pieces
    // straddle two frames, and the whole stream offers it more than one frame at once.
    for (qsizetype piece : {qsizetype(1), qsizetype(7), stream.size()}) {
        SCOPED_TRACE(piece);
        FrameReader reader;
        const std::vector<Message> got = readAll(reader, stream, piece);
        EXPECT_EQ(got, everyType());
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(JudgeProtocol, MalformedFramesAreRefusedWithTheirFault)
{
    // The first four cases carry a length of their own that is refused before any body is looked
    // at: 3ffd is 16381, and with its four length bytes makes 16385. The others get a true length
    // from frameOf(), so the fault found must lie in the body.
    const struct
    {
        const char* what;
        QByteArray bytes;
        Fault fault;
    } cases[] = {
        {"length 0", QByteArray::fromHex("00000000"), Fault::Length},
        {"length 1", QByteArray::fromHex("0000000101"), Fault::Length},
        {"one byte over 16 KiB", QByteArray::fromHex("00003ffd"), Fault::Length},
        {"the largest length", QByteArray::fromHex("ffffffff"), Fault::Length},
        {"version 1, the release before", frameOf(QByteArray::fromHex("0102")), Fault::Version},
        {"version 3", frameOf(QByteArray::fromHex("030100")), Fault::Version},
        {"version 0", frameOf(QByteArray::fromHex("0001")), Fault::Version},
        {"unknown type", frameOf(QByteArray::fromHex("0207")), Fault::Type},
        {"a teacher's type not yet given", frameOf(QByteArray::fromHex("0211")), Fault::Type},
        {"grant without fields", frameOf(QByteArray::fromHex("0210")), Fault::Fields},
        {"grant to no login", frameOf(QByteArray::fromHex("02100000")), Fault::Fields},
        {"grant to a login with a space", frameOf(QByteArray::fromHex("021003612062") + '\0'), Fault::Fields},
        {"grant with 63 digits", frameOf(QByteArray::fromHex("02100161") + '\x3f' + QByteArray(63, 'a')),
         Fault::Fields},
        {"grant with a fingerprint not hex",
         frameOf(QByteArray::fromHex("02100161") + '\x40' + QByteArray(63, 'a') + 'g'), Fault::Fields},
        {"grant to a login over 64 bytes",
         frameOf(QByteArray::fromHex("021041") + QByteArray(65, 'a') + '\0'), Fault::Fields},
        {"type 0", frameOf(QByteArray::fromHex("0200")), Fault::Type},
        {"a byte too many", frameOf(QByteArray::fromHex("02040000")), Fault::Fields},
        {"next without its number", frameOf(QByteArray::fromHex("0202")), Fault::Fields},
        {"answer 0", frameOf(QByteArray::fromHex("0203000100")), Fault::Fields},
        {"answer 6", frameOf(QByteArray::fromHex("0203000106")), Fault::Fields},
        {"answer to question 0", frameOf(QByteArray::fromHex("0203000001")), Fault::Fields},
        {"answer missing", frameOf(QByteArray::fromHex("02030001")), Fault::Fields},
        {"name cut short", frameOf(QByteArray::fromHex("020505616263")), Fault::Fields},
        {"name not UTF-8", frameOf(QByteArray::fromHex("020502c32800")), Fault::Fields},
        {"name with a control", frameOf(QByteArray::fromHex("020502610a00")), Fault::Fields},
        {"name with a right-to-left override", frameOf(QByteArray::fromHex("020504e280ae6100")),
         Fault::Fields},
        {"name with a zero-width space", frameOf(QByteArray::fromHex("020503e2808b00")), Fault::Fields},
        {"name with a line separator",
         frameOf(QByteArray::fromHex("020500"
                                     "03e280a8")),
         Fault::Fields},
        {"name with a left-to-right isolate", frameOf(QByteArray::fromHex("020503e281a600")), Fault::Fields},
        {"name over 200 bytes", frameOf(QByteArray::fromHex("0205c9") + QByteArray(201, 'a') + '\0'),
         Fault::Fields},
        {"a text of 71",
         frameOf(QByteArray::fromHex("0282000100000000ffff") + '\x47' + QByteArray(71, 'a') +
                 QByteArray(8, '\0')),
         Fault::Fields},
        {"more right than asked",
         frameOf(QByteArray::fromHex("02820001"
                                     "0001"
                                     "ffffffff") +
                 QByteArray(9, '\0')),
         Fault::Fields},
        {"verdict neither right nor wrong",
         frameOf(QByteArray::fromHex("02830201000100"
                                     "00000000")),
         Fault::Fields},
        {"mark 1",
         frameOf(QByteArray::fromHex("028400010000"
                                     "0100")),
         Fault::Fields},
        {"end by time neither",
         frameOf(QByteArray::fromHex("028400010000"
                                     "0002")),
         Fault::Fields},
        {"attempt state 3", frameOf(QByteArray::fromHex("0287ffffffff03")), Fault::Fields},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReader reader;
        FrameReader::Result last;
        // A good frame after the bad one is never read: the reader stays refused.
        const std::vector<Message> got = readAll(reader, c.bytes + encode(everyType()[0]), 1, &last);
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(last, FrameReader::Result::Bad);
        EXPECT_EQ(reader.fault(), c.fault);
        // These six bytes are a well-formed frame of version 2 and type 1, so it is the reader's
        // state that turns them away, not their contents.
        EXPECT_EQ(reader.feed("\0\0\0\2\2\1", 6), 0);
    }
}

TEST(JudgeProtocol, TheReaderHoldsAtMostOneFrame)
{
    // The largest frame the reader takes, then more: only that frame's bytes are taken.
    QByteArray big = QByteArray::fromHex("00003ffc0285") + QByteArray(16380 - 2, 'x');
    // The frame before this is exactly 16384 bytes: 4 of length, 2 of version and type, 16378 of
    // x. With the y bytes, 17384 are offered and 1000 must be left with the caller.
    big += QByteArray(1000, 'y');
    FrameReader reader;
    EXPECT_EQ(reader.feed(big.constData(), big.size()), kMaxFrame);
    EXPECT_EQ(reader.buffered(), kMaxFrame);
    // With a full frame held there is no room to ask for more, until next() has dealt with it.
    EXPECT_EQ(reader.wanted(), 0);
    Message m;
    EXPECT_EQ(reader.next(m), FrameReader::Result::Bad); // the notice's length does not match
    EXPECT_EQ(reader.buffered(), 0);
}
