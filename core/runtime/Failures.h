// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The failure classes of the program. Every failure is an Exception carrying the text that the
// error box shows; handlers never catch them (the shell's guard does).

#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

namespace runtime {

// Every code an I/O failure can carry. They are numbered as the Windows system error codes the
// messages are keyed on; core/runtime/OsErrors maps a POSIX errno onto this table and nothing else.
enum class IoCode : int
{
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    NotEnoughMemory = 8,
    DeviceNotReady = 21,
    SeekError = 25,
    // Reasons without a closer code; its message "I/O error 31" claims nothing false.
    GeneralFailure = 31,
    SharingViolation = 32,
    FileExists = 80,
    InvalidParameter = 87,
    ReadBeyondEnd = 100, // a read that found less than a whole record
    DiskFull = 101,      // a write the system took only part of
    FileNotOpen = 103,
    InvalidNumericInput = 106,
    NoSpaceLeft = 112, // a write the system refused for want of space
    NameTooLong = 206,
    FileTooLarge = 223,
    DeviceIoError = 1117,
    QuotaExceeded = 1295,
    NameNotResolved = 1921,
};

} // namespace runtime

// A failed operation on the questions file slot; the message follows from the code.
class EInOutError : public Exception
{
public:
    explicit EInOutError(runtime::IoCode code);
    runtime::IoCode code() const noexcept { return m_code; }
    static QString messageForCode(runtime::IoCode code);

private:
    runtime::IoCode m_code;
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EDivByZero : public Exception
{
public:
    EDivByZero();
};

class EZeroDivide : public Exception
{
public:
    EZeroDivide();
};

class EInvalidOp : public Exception
{
public:
    EInvalidOp();
};

class EOverflow : public Exception
{
public:
    EOverflow();
};
