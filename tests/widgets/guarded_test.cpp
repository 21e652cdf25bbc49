// The edge of a window's handler: what the work throws reaches the window's
// error sink in the user's words and goes no further.
#include "platform/db/db_error.h"
#include "platform/files/error_text.h"
#include "platform/widgets/guarded.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace velmora {
namespace {

TEST(Guarded, WhatTheWorkThrowsIsShownInTheUsersWords)
{
    const struct {
        const char* what;
        std::function<void()> work;
        QString shown; // empty: nothing shown, the work ran through
    } cases[] = {
        {"ran through", [] {}, QString()},
        {"the program's own message", [] { throw std::runtime_error("Файл шаблона не найден"); },
         QStringLiteral("Файл шаблона не найден")},
        {"no memory", [] { throw std::bad_alloc(); }, kOutOfMemoryText},
        // An engine failure: its reason in Russian, the engine's message on
        // its own line, never the statement.
        {"a full disk",
         [] { throw db::DbError(QStringLiteral("database or disk is full"), 13, QStringLiteral("INSERT INTO t")); },
         QStringLiteral("Недостаточно места на диске\rdatabase or disk is full")},
        {"no exception class", [] { throw 42; }, kUnknownErrorText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        const bool ran = guarded([&shown](const QString& text) { shown << text; }, c.work);
        EXPECT_EQ(ran, c.shown.isEmpty());
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
}

// Nothing gets past the edge: not without a sink, not when the sink fails.
TEST(Guarded, NothingPassesTheEdge)
{
    const auto fails = [] { throw std::runtime_error("сбой"); };
    EXPECT_FALSE(guarded(MessageSink(), fails));
    EXPECT_FALSE(guarded([](const QString&) { throw std::runtime_error("окно не открылось"); }, fails));
}

} // namespace
} // namespace velmora
