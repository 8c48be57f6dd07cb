// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the judge's message reader, in pieces of the sizes the bytes
// themselves pick, as a hostile client would send them. Nothing may crash, the reader may never
// hold more than one frame, and every message it hands out must encode to the very frame it came
// from, so that no two readings of one frame can differ.

#include "core/judge/Protocol.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void fail()
{
    __builtin_trap();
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
        if (r == FrameReader::Result::Bad)
            break;
        if (r == FrameReader::Result::Got) {
            if (judge::encode(m) != frame)
                fail();
            frame.clear();
        } else if (taken == 0) {
            fail(); // neither taking bytes nor handing out a message: a stuck reader
        }
    }
    return 0;
}
