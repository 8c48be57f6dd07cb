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

// A failed operation on the questions file slot; the message follows from the code.
class EInOutError : public Exception
{
public:
    explicit EInOutError(int code);
    int ErrorCode() const noexcept { return m_code; }
    static QString messageForCode(int code);

private:
    int m_code;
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
