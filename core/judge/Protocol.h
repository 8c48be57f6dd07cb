// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages between the quiz window and the judge (docs/protocol.md has the table). Each
// message is a frame: a 4-byte big-endian length, then that many bytes: the protocol version,
// the message type and the type's fields. A frame is at most 16 KiB in all. Both sides read
// every byte as hostile: the reader takes only well-formed frames of the known types, each
// field checked, and refuses anything else for good.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace judge {

constexpr std::uint8_t kProtocolVersion = 2;
constexpr int kMaxFrame = 16 * 1024; // the length prefix included
constexpr int kLengthPrefix = 4;
constexpr int kTextCount = 9;      // four question lines, then five answers
constexpr int kMaxNameBytes = 200; // a typed name or class, UTF-8
constexpr int kMaxNoticeBytes = 2000;
constexpr int kMaxLoginBytes = 64;                 // an account's name in a teacher's message, UTF-8
constexpr std::uint32_t kNoTimeLimit = 0xffffffff; // TimeLeft: no attempt runs on a time limit

enum class Type : std::uint8_t
{
    // From the quiz window.
    Open = 0x01,   // the show step: open the questions file
    Next = 0x02,   // "Вопрос": the next question, or the end step
    Answer = 0x03, // an answer button, 1 to 5
    Close = 0x04,  // the window closes
    Name = 0x05,   // the name and class the pupil typed, for the next attempt
    Clock = 0x06,  // whether an attempt runs, and how long it has left

    // 0x10 to 0x3f: the teachers' messages, taken only from root and the teachers' group.
    Grant = 0x10, // one more attempt for a pupil on a test, beyond the attempts limit

    // From the judge.
    Status = 0x81,   // the outcome of Open, Close, Name, or a failed Next or Answer
    Question = 0x82, // the next question's texts, without its right answer
    Verdict = 0x83,  // the judgement of the answer just given
    End = 0x84,      // totals and mark
    Refused = 0x85,  // a new attempt is not allowed; the text says why
    Error = 0x86,    // the last frame broke the protocol; the judge then hangs up
    TimeLeft = 0x87, // the reply to Clock
};

bool fromWindow(Type type);

// Why a frame was refused (sent back in Error).
enum class Fault : std::uint8_t
{
    None = 0,
    Length = 1,   // a length of 0 or more than a frame may hold
    Version = 2,  // another protocol version
    Type = 3,     // a type unknown, or not for this side
    Fields = 4,   // fields missing, too many, or out of range
    Sequence = 5, // a message that makes no sense now (an answer without a question...)
};

// TimeLeft: where the account's attempt stands.
enum class AttemptState : std::uint8_t
{
    None = 0,    // no attempt runs
    Running = 1, // one runs (the time left is its)
    Ended = 2,   // it has ended (its time ran out, or a teacher ended it): the next step gets End
};

struct Message
{
    Type type = Type::Status;
    std::uint16_t code = 0;  // Status: 0 for success, else the I/O code the window would meet
    std::uint8_t number = 0; // Answer: the button; Verdict: the right answer's number
    // Next: the question on screen (0: none); Answer: the question answered. Numbers in the
    // attempt, from 1.
    std::uint16_t seq = 0;
    bool right = false;                       // Verdict
    std::uint16_t asked = 0;                  // Question, Verdict, End
    std::uint16_t rights = 0;                 // Question, Verdict, End: the right answers so far
    std::uint8_t mark = 0;                    // End: 0 when no mark is given
    bool byTime = false;                      // End: the time limit ended the attempt
    Fault fault = Fault::None;                // Error
    std::array<QByteArray, kTextCount> texts; // Question: stored windows-1251 bytes, 0 to 70 each
    QString name, group;                      // Name
    QString notice;                           // Refused
    QString login;                            // Grant: the pupil's account
    QString test; // Grant: the test's fingerprint (64 hex digits, lower case), empty for the current test
    std::uint32_t timeLeftMs = kNoTimeLimit;   // Question, Verdict, TimeLeft
    AttemptState attempt = AttemptState::None; // TimeLeft

    bool operator==(const Message&) const = default;
};

// The frame of a message, length prefix included. A message that breaks the field limits (a
// text over 70 bytes, a name over 200) is a programming fault: it throws std::invalid_argument.
QByteArray encode(const Message& message);

// Takes bytes as they arrive and hands out whole messages. It never holds more than one frame:
// the length is checked before the body is awaited. After a fault it takes nothing more.
class FrameReader
{
public:
    enum class Result
    {
        NeedMore,
        Got,
        Bad
    };
    // Appends what fits of `bytes` (at most one frame is buffered) and returns how many were taken.
    qsizetype feed(const char* bytes, qsizetype size);
    // The next whole message, if there is one.
    Result next(Message& out);
    Fault fault() const { return m_fault; }
    // Bytes taken and not yet handed out.
    qsizetype buffered() const { return m_buffer.size(); }
    // How many more bytes the frame in progress needs (at least 1 while none is whole).
    qsizetype wanted() const;

private:
    Result bad(Fault fault);

    QByteArray m_buffer;
    Fault m_fault = Fault::None;
};

// Decodes one frame body (version, type, fields); Fault::None when it is well formed.
Fault decodeBody(const char* body, qsizetype size, Message& out);

} // namespace judge
