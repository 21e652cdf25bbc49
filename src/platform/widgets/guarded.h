#pragma once

#include "platform/files/message_sink.h"

#include <QString>

#include <functional>

namespace velmora {

// What the user reads for a failure that carries no text of its own.
inline const QString kUnknownErrorText = QStringLiteral("Неизвестная ошибка");

// Runs the work of one handler of a window: a slot, a lambda connected to
// a signal, a timer's step, an event the window handles. The handler is
// where an exception stops, because none may pass through Qt's signals and
// events: what the work throws is shown through `error` (the window's sink
// for failures; without one, the text goes to the console) and false is
// returned. True when the work ran through. Logic throws; windows call it
// inside this.
bool guarded(const MessageSink& error, const std::function<void()>& work) noexcept;

// The user's text for the exception being handled (db::userErrorText: an
// engine failure in Russian words, without its statement); called inside a
// catch block only.
QString caughtErrorText() noexcept;

} // namespace velmora
