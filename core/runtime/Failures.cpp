// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Failures.h"

// Builds the failure classes' texts, keeping each message both as a QString and as UTF-8 bytes, so
// that what() can return a pointer that lasts as long as the object. The bytes are made from
// m_message, as the parameter has been moved from by then; this relies on m_message being declared
// first.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString EInOutError::messageForCode(runtime::IoCode code)
{
    using runtime::IoCode;
    switch (code) {
    case IoCode::FileNotFound:
        return QStringLiteral("File not found");
    case IoCode::PathNotFound:
        return QStringLiteral("Invalid filename");
    case IoCode::TooManyOpenFiles:
        return QStringLiteral("Too many open files");
    case IoCode::AccessDenied:
        return QStringLiteral("File access denied");
    case IoCode::ReadBeyondEnd:
        return QStringLiteral("Read beyond end of file");
    case IoCode::DiskFull:
        return QStringLiteral("Disk full");
    case IoCode::InvalidNumericInput:
        return QStringLiteral("Invalid numeric input");
    // Codes without a text of their own show their number: SharingViolation gives "I/O error 32".
    default:
        return QStringLiteral("I/O error %1").arg(static_cast<int>(code));
    }
}

// messageForCode is static, so it can run before the base is constructed.
EInOutError::EInOutError(runtime::IoCode code) : Exception(messageForCode(code)), m_code(code) {}

EDivByZero::EDivByZero() : Exception(QStringLiteral("Division by zero")) {}
EZeroDivide::EZeroDivide() : Exception(QStringLiteral("Floating point division by zero")) {}
EInvalidOp::EInvalidOp() : Exception(QStringLiteral("Invalid floating point operation")) {}
EOverflow::EOverflow() : Exception(QStringLiteral("Floating point overflow")) {}
