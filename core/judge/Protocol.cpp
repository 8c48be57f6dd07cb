// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/Protocol.h"

#include "core/runtime/TypedText.h"

#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

namespace judge {
namespace {

// Turns messages into frames and frames back into messages. On the way out, encode() builds the
// body first and then puts its length in front. On the way in, FrameReader gathers exactly one
// frame, and decodeBody() reads it through Fields, which remembers the first failure so that the
// checks can wait until the end. A field over its limit throws when written but gives a Fault when
// read, since the bytes read come from the other side.
constexpr int kMaxBody = kMaxFrame - kLengthPrefix;

void putU8(QByteArray& out, std::uint8_t v)
{
    out.append(static_cast<char>(v));
}

// High byte first: 0x0102 goes out as 01 02.
void putU16(QByteArray& out, std::uint16_t v)
{
    putU8(out, static_cast<std::uint8_t>(v >> 8));
    putU8(out, static_cast<std::uint8_t>(v & 0xff));
}

void putU32(QByteArray& out, std::uint32_t v)
{
    putU16(out, static_cast<std::uint16_t>(v >> 16));
    putU16(out, static_cast<std::uint16_t>(v & 0xffff));
}

void putBytes8(QByteArray& out, const QByteArray& bytes, int limit)
{
    // Checked before anything is written. The limit itself must not exceed 255, or the count byte
    // below would lose its high bits; the callers pass 64, 70 and 200.
    if (bytes.size() > limit)
        throw std::invalid_argument("a protocol field over its limit");
    putU8(out, static_cast<std::uint8_t>(bytes.size()));
    out.append(bytes);
}

void putBytes16(QByteArray& out, const QByteArray& bytes, int limit)
{
    if (bytes.size() > limit)
        throw std::invalid_argument("a protocol field over its limit");
    putU16(out, static_cast<std::uint16_t>(bytes.size()));
    out.append(bytes);
}

// Reads fields off a frame body; the first shortfall marks it bad and every later read gives 0.
class Fields
{
public:
    Fields(const char* data, qsizetype size) : m_data(data), m_size(size) {}

    std::uint8_t u8()
    {
        if (!has(1))
            return 0;
        return static_cast<std::uint8_t>(m_data[m_at++]);
    }
    std::uint16_t u16()
    {
        // The high byte is read in a statement of its own because the operands of | have no fixed
        // order of evaluation; in one expression the bytes could come out swapped.
        const std::uint16_t high = u8();
        return static_cast<std::uint16_t>((high << 8) | u8());
    }
    std::uint32_t u32()
    {
        const std::uint32_t high = u16();
        return (high << 16) | u16();
    }
    QByteArray bytes(qsizetype length, qsizetype limit)
    {
        // A field over its limit is refused even when all its bytes are there: a count of 71
        // against a limit of 70 spoils the whole body. After any earlier failure has() is false
        // too, so nothing more is copied.
        if (length > limit || !has(length)) {
            m_ok = false;
            return {};
        }
        QByteArray out(m_data + m_at, length);
        m_at += length;
        return out;
    }
    QByteArray bytes8(qsizetype limit) { return bytes(u8(), limit); }
    QByteArray bytes16(qsizetype limit) { return bytes(u16(), limit); }
    // UTF-8 text: malformed sequences and what would not show as typed are refused (control
    // characters, direction marks and overrides, zero-width signs, line and paragraph separators).
    QString text(QByteArray bytes)
    {
        // Stateless makes a sequence cut off at the end an error instead of a state kept for more
        // input. ConvertInitialBom keeps a leading byte order mark in the text, where the check
        // below can see it, instead of dropping it silently.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString out = decoder.decode(bytes);
        if (decoder.hasError() || !runtime::showsAsTyped(out))
            m_ok = false;
        return out;
    }
    // Only ever lowers the result: a true condition does not clear an earlier failure.
    void flag(bool ok) { m_ok = m_ok && ok; }
    // Well formed: every read found its bytes, and nothing is left over.
    bool whole() const { return m_ok && m_at == m_size; }

private:
    bool has(qsizetype n)
    {
        // Compares with what remains, so no sum of position and length is needed; m_at never
        // passes m_size.
        if (m_size - m_at < n)
            m_ok = false;
        return m_ok;
    }

    const char* m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
    bool m_ok = true;
};

bool isSha256(const QByteArray& bytes)
{
    // Takes both letter cases; decodeBody() lowers them, so one fingerprint has one spelling
    // afterwards.
    return bytes.size() == 64 && std::all_of(bytes.begin(), bytes.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool knownType(std::uint8_t t)
{
    // Must agree with the cases in decodeBody(): its switch has no default, so a type let through
    // here without a case there would be read as a message without fields.
    return (t >= 0x01 && t <= 0x06) || t == 0x10 || (t >= 0x81 && t <= 0x87);
}

} // namespace

bool fromWindow(Type type)
{
    // The high bit gives the direction, so the teachers' Grant (0x10) counts as coming from this
    // side too.
    return static_cast<std::uint8_t>(type) < 0x80;
}

QByteArray encode(const Message& m)
{
    QByteArray body;
    putU8(body, kProtocolVersion);
    putU8(body, static_cast<std::uint8_t>(m.type));
    switch (m.type) {
    case Type::Open:
    case Type::Close:
    case Type::Clock:
        break;
    case Type::Next:
        putU16(body, m.seq);
        break;
    case Type::Answer:
        putU16(body, m.seq);
        putU8(body, m.number);
        break;
    case Type::Name:
        // The limit counts UTF-8 bytes, not letters. The window cuts a name to 60 UTF-16 units,
        // which take at most 180 bytes and so fit in 200.
        putBytes8(body, m.name.toUtf8(), kMaxNameBytes);
        putBytes8(body, m.group.toUtf8(), kMaxNameBytes);
        break;
    case Type::Grant:
        putBytes8(body, m.login.toUtf8(), kMaxLoginBytes);
        putBytes8(body, m.test.toLatin1(), 64);
        break;
    case Type::Status:
        putU16(body, m.code);
        break;
    case Type::Question:
        putU16(body, m.asked);
        putU16(body, m.rights);
        putU32(body, m.timeLeftMs);
        // All nine texts are written, an empty one as a single zero byte, because the reader
        // expects a fixed number of them.
        for (const QByteArray& t : m.texts)
            putBytes8(body, t, 70);
        break;
    case Type::Verdict:
        putU8(body, m.right ? 1 : 0);
        putU8(body, m.number);
        putU16(body, m.asked);
        putU16(body, m.rights);
        putU32(body, m.timeLeftMs);
        break;
    case Type::End:
        putU16(body, m.asked);
        putU16(body, m.rights);
        putU8(body, m.mark);
        putU8(body, m.byTime ? 1 : 0);
        break;
    case Type::Refused:
        putBytes16(body, m.notice.toUtf8(), kMaxNoticeBytes);
        break;
    case Type::Error:
        putU8(body, static_cast<std::uint8_t>(m.fault));
        break;
    case Type::TimeLeft:
        putU32(body, m.timeLeftMs);
        putU8(body, static_cast<std::uint8_t>(m.attempt));
        break;
    default:
        // Also reached by a value cast to Type that names no message.
        throw std::invalid_argument("an unknown protocol message type");
    }
    QByteArray frame;
    frame.reserve(kLengthPrefix + body.size());
    const auto n = static_cast<std::uint32_t>(body.size());
    // The prefix counts the body alone, not itself: an Open has a body of 2 bytes and goes out as
    // 00 00 00 02 02 01.
    for (int shift = 24; shift >= 0; shift -= 8)
        putU8(frame, static_cast<std::uint8_t>((n >> shift) & 0xff));
    frame.append(body);
    return frame;
}

Fault decodeBody(const char* body, qsizetype size, Message& out)
{
    if (size < 2)
        return Fault::Fields;
    Fields f(body, size);
    const std::uint8_t version = f.u8();
    const std::uint8_t type = f.u8();
    // The version is judged before the type, so a peer of another version is told so even when its
    // type is unknown here.
    if (version != kProtocolVersion)
        return Fault::Version;
    if (!knownType(type))
        return Fault::Type;
    // Filled apart from `out`, which changes only when the whole body has proved well formed.
    Message m;
    m.type = static_cast<Type>(type);
    switch (m.type) {
    case Type::Open:
    case Type::Close:
    case Type::Clock:
        break;
    case Type::Next:
        m.seq = f.u16();
        break;
    case Type::Answer:
        m.seq = f.u16();
        m.number = f.u8();
        // Questions are numbered from 1 and there are five buttons, so a 0 in either field is
        // refused.
        f.flag(m.seq >= 1 && m.number >= 1 && m.number <= 5);
        break;
    case Type::Name:
        m.name = f.text(f.bytes8(kMaxNameBytes));
        m.group = f.text(f.bytes8(kMaxNameBytes));
        break;
    case Type::Grant: {
        m.login = f.text(f.bytes8(kMaxLoginBytes));
        const QByteArray test = f.bytes8(64);
        // An empty fingerprint stands for the current test; anything else must be 64 hex digits.
        f.flag(!m.login.isEmpty() && !m.login.contains(u' ') && (test.isEmpty() || isSha256(test)));
        m.test = QString::fromLatin1(test).toLower();
        break;
    }
    case Type::Status:
        m.code = f.u16();
        break;
    case Type::Question:
        m.asked = f.u16();
        m.rights = f.u16();
        m.timeLeftMs = f.u32();
        // The question being sent is counted in asked but not answered yet, so rights stays below
        // it: with 3 asked, at most 2 are right.
        f.flag(m.asked >= 1 && m.rights < m.asked);
        for (QByteArray& t : m.texts)
            t = f.bytes8(70);
        break;
    case Type::Verdict: {
        const std::uint8_t right = f.u8();
        f.flag(right <= 1);
        m.right = right == 1;
        m.number = f.u8();
        m.asked = f.u16();
        m.rights = f.u16();
        m.timeLeftMs = f.u32();
        // Here the answer has been judged, so rights may equal asked.
        f.flag(m.rights <= m.asked);
        break;
    }
    case Type::End:
        m.asked = f.u16();
        m.rights = f.u16();
        m.mark = f.u8();
        // Marks run from 2 to 5, and 0 means none was given; a 1 is refused.
        f.flag(m.rights <= m.asked && (m.mark == 0 || (m.mark >= 2 && m.mark <= 5)));
        {
            const std::uint8_t byTime = f.u8();
            f.flag(byTime <= 1);
            m.byTime = byTime == 1;
        }
        break;
    case Type::Refused:
        m.notice = f.text(f.bytes16(kMaxNoticeBytes));
        break;
    case Type::Error:
        m.fault = static_cast<Fault>(f.u8());
        // The cast comes before the check, but a value out of range never leaves this function, as
        // the flag makes whole() fail.
        f.flag(static_cast<std::uint8_t>(m.fault) <= static_cast<std::uint8_t>(Fault::Sequence));
        break;
    case Type::TimeLeft: {
        m.timeLeftMs = f.u32();
        const std::uint8_t state = f.u8();
        f.flag(state <= static_cast<std::uint8_t>(AttemptState::Ended));
        m.attempt = static_cast<AttemptState>(state);
        break;
    }
    }
    // Catches every shortfall and failed check above, and also bytes left over after the last
    // field.
    if (!f.whole())
        return Fault::Fields;
    out = std::move(m);
    return Fault::None;
}

qsizetype FrameReader::wanted() const
{
    // 0 stands for three cases: a fault, a length out of range and a whole frame. feed() and
    // next() tell them apart by the buffer's size and m_fault.
    if (m_fault != Fault::None)
        return 0;
    if (m_buffer.size() < kLengthPrefix)
        return kLengthPrefix - m_buffer.size();
    std::uint32_t n = 0;
    for (int i = 0; i < kLengthPrefix; ++i)
        n = (n << 8) | static_cast<std::uint8_t>(m_buffer[i]);
    if (n < 2 || n > static_cast<std::uint32_t>(kMaxBody))
        return 0;
    // With a length of 5 and 6 bytes held, 4 + 5 - 6 leaves 3 to come.
    return kLengthPrefix + static_cast<qsizetype>(n) - m_buffer.size();
}

qsizetype FrameReader::feed(const char* bytes, qsizetype size)
{
    qsizetype taken = 0;
    // Stops at the end of the frame, so a caller with bytes left over must take the message with
    // next() and then offer the rest again.
    while (taken < size) {
        const qsizetype room = wanted();
        if (room <= 0)
            break;
        const qsizetype n = std::min(room, size - taken);
        m_buffer.append(bytes + taken, n);
        taken += n;
        // With only the prefix held, a valid length still wants at least 2 bytes, so 0 can only
        // mean a bad length. It is refused here, before any of the body is stored.
        if (m_buffer.size() == kLengthPrefix && wanted() == 0) {
            m_fault = Fault::Length;
            break;
        }
    }
    return taken;
}

FrameReader::Result FrameReader::bad(Fault fault)
{
    // The fault stays for good: next() keeps returning Bad and feed() takes nothing, since the
    // start of the next frame can no longer be trusted.
    m_fault = fault;
    m_buffer.clear();
    return Result::Bad;
}

FrameReader::Result FrameReader::next(Message& out)
{
    if (m_fault != Fault::None)
        return Result::Bad;
    if (m_buffer.size() <= kLengthPrefix || wanted() != 0)
        return Result::NeedMore;
    const Fault fault =
        decodeBody(m_buffer.constData() + kLengthPrefix, m_buffer.size() - kLengthPrefix, out);
    if (fault != Fault::None)
        return bad(fault);
    // Makes room for the next frame; until this, feed() takes nothing more.
    m_buffer.clear();
    return Result::Got;
}

} // namespace judge
