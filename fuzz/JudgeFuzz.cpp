// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the judge's message reader, in pieces of the sizes the bytes
// themselves pick, as a hostile client would send them. Nothing may crash, the reader may never
// hold more than one frame, and every message it hands out must encode to the very frame it came
// from, so that no two readings of one frame can differ. A message handed out also keeps the
// ranges of docs/protocol.md (version 2), checked here apart from the reader: a range check lost
// there still encodes to the same bytes. While no frame is whole the reader wants at least one
// byte more (the judge reads no more than it wants), and after a fault it takes nothing.

#include "core/judge/Protocol.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void fail()
{
    __builtin_trap();
}

// The fields' ranges, as the protocol's table gives them.
bool inRange(const judge::Message& m)
{
    using judge::Type;
    switch (m.type) {
    case Type::Answer:
        return m.seq >= 1 && m.number >= 1 && m.number <= 5;
    case Type::Name:
        return m.name.toUtf8().size() <= judge::kMaxNameBytes &&
               m.group.toUtf8().size() <= judge::kMaxNameBytes && judge::plainText(m.name) &&
               judge::plainText(m.group);
    case Type::Question:
        return m.asked >= 1 && m.rights < m.asked &&
               std::all_of(m.texts.begin(), m.texts.end(),
                           [](const QByteArray& t) { return t.size() <= 70; });
    case Type::Verdict:
    case Type::End:
        return m.rights <= m.asked && (m.type != Type::End || m.mark == 0 || (m.mark >= 2 && m.mark <= 5));
    case Type::Refused:
        return m.notice.toUtf8().size() <= judge::kMaxNoticeBytes && judge::plainText(m.notice);
    case Type::Error:
        return static_cast<std::uint8_t>(m.fault) <= static_cast<std::uint8_t>(judge::Fault::Sequence);
    case Type::TimeLeft:
        return static_cast<std::uint8_t>(m.attempt) <= static_cast<std::uint8_t>(judge::AttemptState::Ended);
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using judge::FrameReader;
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto total = static_cast<qsizetype>(size);
    // The first byte picks the piece size (1 to 256), so short and long reads are both taken.
    const qsizetype piece = size > 0 ? static_cast<qsizetype>(data[0]) + 1 : 1;
    FrameReader reader;
    QByteArray frame; // the bytes of the frame in progress, as sent
    qsizetype at = size > 0 ? 1 : 0;
    while (at < total) {
        const qsizetype n = std::min(piece, total - at);
        const qsizetype taken = reader.feed(bytes + at, n);
        if (taken < 0 || taken > n || reader.buffered() > judge::kMaxFrame)
            fail();
        frame.append(bytes + at, taken);
        at += taken;
        judge::Message m;
        const FrameReader::Result r = reader.next(m);
        if (r == FrameReader::Result::Bad) {
            if (reader.fault() == judge::Fault::None || reader.feed(bytes, total) != 0)
                fail(); // a refusal without its reason, or one that takes more
            break;
        }
        if (r == FrameReader::Result::Got) {
            if (judge::encode(m) != frame || !inRange(m))
                fail();
            frame.clear();
        } else if (taken == 0 || reader.wanted() < 1) {
            fail(); // neither taking bytes nor handing out a message: a stuck reader
        }
    }
    return 0;
}
