/*
 * Builds the texts of the failure classes: fixed ones for arithmetic, and one chosen by code for
 * file errors.
 */
#include "runtime/Failures.h"

// Reads m_message, not the moved-from parameter, so m_message must stay declared before m_utf8.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString EInOutError::messageForCode(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Invalid filename");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 100:
        return QStringLiteral("Read beyond end of file");
    case 101:
        return QStringLiteral("Disk full");
    case 106:
        return QStringLiteral("Invalid numeric input");
    // Other codes show their number: 112 gives "I/O error 112".
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

// messageForCode() is static, so it can run before the base exists.
EInOutError::EInOutError(int code) : Exception(messageForCode(code)), m_code(code) {}

EDivByZero::EDivByZero() : Exception(QStringLiteral("Division by zero")) {}
EZeroDivide::EZeroDivide() : Exception(QStringLiteral("Floating point division by zero")) {}
EInvalidOp::EInvalidOp() : Exception(QStringLiteral("Invalid floating point operation")) {}
EOverflow::EOverflow() : Exception(QStringLiteral("Floating point overflow")) {}
