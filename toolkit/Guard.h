// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one boundary between the program's handlers and Qt's event dispatch. A failure that
// leaves a handler is shown in the error box and goes no further: exceptions must not unwind
// through Qt. Window code never calls QObject::connect for a handler directly.

#include "core/runtime/Failures.h"
#include "toolkit/ErrorBox.h"

#include <QObject>
#include <exception>
#include <utility>

namespace toolkit {

// Runs one handler; returns false when it failed (after the error box was dismissed).
template <typename Handler> bool guarded(Handler&& handler) noexcept
{
    QString message;
    QString advice;
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const Exception& failure) {
        message = failure.message();
        advice = adviceFor(failure);
    } catch (const std::exception& failure) {
        message = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        message = QStringLiteral("Unknown failure");
    }
    // Outside the catch: the box's own event loop runs with no exception in flight.
    showErrorBox(message, advice);
    return false;
}

template <typename Sender, typename Signal, typename Form>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Form* form, void (Form::*handler)())
{
    return QObject::connect(sender, signal, form, [form, handler] { guarded([&] { (form->*handler)(); }); });
}

} // namespace toolkit
