#include "guarded.h"

#include "platform/db/db_error_text.h"
#include "platform/files/error_text.h"

#include <cstdio>
#include <exception>

namespace velmora {
namespace {

void toConsole(const QString& text) noexcept
{
    try {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    } catch (...) {
    }
}

} // namespace

QString caughtErrorText() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        try {
            return db::userErrorText(e);
        } catch (...) {
            return kOutOfMemoryText; // the text itself found no memory
        }
    } catch (...) {
        return kUnknownErrorText;
    }
}

bool guarded(const MessageSink& error, const std::function<void()>& work) noexcept
{
    QString text;
    try {
        work();
        return true;
    } catch (...) {
        text = caughtErrorText();
    }
    // Showing the failure must not fail in its turn: this is the edge.
    try {
        if (error)
            error(text);
        else
            toConsole(text);
    } catch (...) {
        toConsole(text);
    }
    return false;
}

} // namespace velmora
