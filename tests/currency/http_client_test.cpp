/*
 * Drives http::HttpGetText against a LocalHttpServer on loopback. It checks byte-exact bodies,
 * redirects and the failure contract: a failed download has no body, has a non-empty Russian error
 * naming the host, and returns within a bounded time. Each test builds its own server, sets routes
 * by path prefix, then makes one blocking call on the test's thread while the server answers on
 * its own thread. A stop flag and a body size cap travel in the same options struct as the
 * timeouts.
 */
#include "local_http_server.h"

#include "platform/http/http_client.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace velmora;
using velmora::testing::LocalHttpServer;

namespace {

// Half a second to connect and one second in all, so each failing case in the loop can end far
// below its 3000 ms bound.
http::HttpOptions quickOptions()
{
    http::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(500);
    options.totalTimeout = std::chrono::milliseconds(1000);
    return options;
}

// A Russian sentence with the server's host in brackets: no word of the
// library's English.
void expectRussianWithHost(const QString& error, const QString& url, const char* what)
{
    EXPECT_TRUE(error.contains(QRegularExpression(QStringLiteral("^[А-Яа-яЁё][^(]* \\(.+\\)$"))))
        << what << ": " << error.toStdString();
    QString words = error;
    // The host, or the whole string when it parses to no host as with '::nothing::', is removed
    // first, so any Latin letter left must come from the message's own words.
    words.remove(QUrl(url).host().isEmpty() ? url : QUrl(url).host());
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << what << ": " << error.toStdString();
}

TEST(HttpGetText, BodyArrivesByteForByte)
{
    LocalHttpServer server;
    QByteArray body;
    for (int i = 0; i < 2500; ++i)
        body.append(char(i % 251)); // any byte, NUL included; not a multiple of 1024
    server.setRoute(QStringLiteral("/feed"), {200, body});
    const http::HttpResult result = http::HttpGetText(server.baseUrl() + QStringLiteral("/feed"), quickOptions());
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.status, 200);
    // QByteArray equality compares length as well, so a body cut at its first NUL or padded at the
    // end fails here.
    EXPECT_EQ(result.body, body);
}

TEST(HttpGetText, FollowsRedirects)
{
    LocalHttpServer server;
    // Redirect mode ignores status and body and sends a 302 with Location '/new', a relative path
    // the client has to resolve against the server.
    server.setRoute(QStringLiteral("/old"), {302, {}, LocalHttpServer::Mode::Redirect, "/new"});
    server.setRoute(QStringLiteral("/new"), {200, "moved here"});
    const http::HttpResult result = http::HttpGetText(server.baseUrl() + QStringLiteral("/old"), quickOptions());
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("moved here"));
}

TEST(HttpGetText, FailuresGiveNoBodyAndAnError)
{
    LocalHttpServer server;
    server.setRoute(QStringLiteral("/missing"), {404, "<html>not here</html>"});
    server.setRoute(QStringLiteral("/cut"), {200, "<ValCurs><Valute>", LocalHttpServer::Mode::Truncate});
    server.setRoute(QStringLiteral("/silent"), {200, {}, LocalHttpServer::Mode::Hang});
    // The test expects a redirect to a file: URL to end as a failure with an error, not as a read
    // of a local file.
    server.setRoute(QStringLiteral("/file"), {302, {}, LocalHttpServer::Mode::Redirect, "file:///etc/passwd"});

    // The inner server is destroyed at the end of the block, closing its listener, so closedPort
    // names a loopback port where nothing listens.
    QString closedPort;
    {
        LocalHttpServer gone;
        closedPort = gone.baseUrl();
    }
    const struct {
        const char* what;
        QString url;
    } cases[] = {
        {"404", server.baseUrl() + QStringLiteral("/missing")},
        {"cut-off body", server.baseUrl() + QStringLiteral("/cut")},
        {"no answer", server.baseUrl() + QStringLiteral("/silent")},
        {"redirect off http", server.baseUrl() + QStringLiteral("/file")},
        {"nobody listening", closedPort + QStringLiteral("/x")},
        {"not a URL", QStringLiteral("::nothing::")},
    };
    // Each case is timed on its own; the hang and dead-port cases must fail within 3000 ms, which
    // the one-second total timeout allows.
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const http::HttpResult result = http::HttpGetText(c.url, quickOptions());
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
        expectRussianWithHost(result.error, c.url, c.what);
        EXPECT_TRUE(result.body.isEmpty()) << c.what;
        EXPECT_LT(clock.elapsed(), 3000) << c.what;
    }
}

// A worker asked to stop (the program closing) does not wait out a silent
// server's timeout.
TEST(HttpGetText, AStopEndsAWaitForASilentServer)
{
    LocalHttpServer server;
    server.setRoute(QStringLiteral("/silent"), {200, {}, LocalHttpServer::Mode::Hang});
    std::atomic<bool> stop{false};
    http::HttpOptions options;
    // With a 20-second timeout, only the stop flag set after 300 ms by the other thread can end
    // the call inside the 3000 ms bound.
    options.totalTimeout = std::chrono::milliseconds(20000);
    options.stop = &stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    QElapsedTimer clock;
    clock.start();
    const http::HttpResult result = http::HttpGetText(server.baseUrl() + QStringLiteral("/silent"), options);
    // Joined before the checks so the thread is done writing the stack-held flag before the test
    // returns.
    stopper.join();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Загрузка прервана"))) << result.error.toStdString();
}

TEST(HttpGetText, OversizedBodyIsRefused)
{
    LocalHttpServer server;
    // A 64 KiB body against a 1024-byte cap: the call must fail and hand back no partial body.
    server.setRoute(QStringLiteral("/big"), {200, QByteArray(64 * 1024, 'x')});
    http::HttpOptions options = quickOptions();
    options.maxBodyBytes = 1024;
    const http::HttpResult result = http::HttpGetText(server.baseUrl() + QStringLiteral("/big"), options);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.body.isEmpty());
    // The base URL is enough here, since only its host is removed before looking for Latin
    // letters.
    expectRussianWithHost(result.error, server.baseUrl(), "oversized");
}

} // namespace
