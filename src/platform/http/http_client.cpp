/*
 * Fetches one URL into memory with libcurl's easy interface. HttpGetText makes a fresh handle for
 * each call and sets redirects, timeouts and protocols from HttpOptions. It collects the body
 * through appendBody into a Sink that enforces the size limit, and checkStop lets a caller's
 * atomic flag end the transfer. The outcome then becomes an HttpResult, whose error gives the
 * reason in Russian with the server's host.
 */
#include "http_client.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velmora::http {
namespace {

void initialiseCurlOnce()
{
    // curl_global_init is not thread-safe on older libcurl builds; one call
    // for the process, never undone (the process ends with it).
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString defaultUserAgent()
{
    // Without a QCoreApplication, Qt cannot give the executable's path, so the fixed name is sent.
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("velmora");
}

struct Sink {
    QByteArray body;
    qsizetype limit = 0;
    bool overflow = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // Example: with the default limit of 8 MiB, a body already at 8 MiB less 100 bytes overflows
    // on a 16 KiB chunk, and nothing of that chunk is kept.
    if (sink->body.size() + qsizetype(bytes) > sink->limit) {
        sink->overflow = true;
        return 0; // makes curl stop with a write error
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

// Called by the library several times a second, also while the server is
// silent; a non-zero answer ends the transfer.
int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* stop = static_cast<const std::atomic<bool>*>(user);
    // A null flag never stops the transfer; the flag is only read here, and the caller sets it.
    return stop && stop->load() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// What went wrong, in the user's words; empty for the rarer failures, which
// are told by the library's error number.
QString russianReason(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("Адрес сервера не найден");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("Не удалось подключиться к серверу");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("Сервер не ответил вовремя");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("Неверный адрес");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("Не удалось установить защищённое соединение");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("Слишком много перенаправлений");
    case CURLE_PARTIAL_FILE: return QStringLiteral("Ответ сервера оборван");
    case CURLE_GOT_NOTHING: return QStringLiteral("Сервер закрыл соединение, ничего не ответив");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return QStringLiteral("Соединение с сервером прервано");
    case CURLE_BAD_CONTENT_ENCODING: return QStringLiteral("Ответ сервера сжат неизвестным способом");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("Загрузка прервана");
    default: return {};
    }
}

// A failure starts from an empty HttpResult, so its body is always empty.
HttpResult failure(const QString& error, long status = 0)
{
    HttpResult result;
    result.error = error;
    result.status = status;
    return result;
}

} // namespace

HttpResult HttpGetText(const QString& url, const HttpOptions& options)
{
    initialiseCurlOnce();
    // A fresh handle for each call shares no state between threads, and the deleter frees it on
    // every return path.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failure(QStringLiteral("Не удалось начать загрузку (недостаточно памяти)"));

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = (options.userAgent.isEmpty() ? defaultUserAgent() : options.userAgent).toUtf8();
    Sink sink;
    sink.limit = options.maxBodyBytes;

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Limiting the protocols for redirects as well keeps a server from sending the transfer to
    // file: or other schemes.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
    // No signals: timeouts must work on worker threads too.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // An empty string asks for every encoding libcurl supports and makes it decode the body before
    // appendBody sees it.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (options.stop) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, checkStop);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, options.stop);
        // libcurl calls the progress callback only with NOPROGRESS off, so it is turned on only
        // when a stop flag is given.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);

    // The host only: the whole address would push the text out of the
    // status bar.
    const QString host = QUrl(url).host().isEmpty() ? url : QUrl(url).host();
    // This is checked before the code because an overflow ends the perform with a write error, and
    // the size is the reason the user should read. Example: the default limit shows as 8192 КБ.
    if (sink.overflow)
        return failure(QStringLiteral("Ответ сервера больше %1 КБ (%2)").arg(options.maxBodyBytes / 1024).arg(host),
                       status);
    if (code != CURLE_OK) {
        const QString reason = russianReason(code);
        if (!reason.isEmpty())
            return failure(QStringLiteral("%1 (%2)").arg(reason, host), status);
        return failure(QStringLiteral("Ошибка при получении данных с сервера (%1, код ошибки %2)").arg(host).arg(int(code)),
                       status);
    }
    // A transfer that libcurl counts as complete can still carry an error status; it fails here
    // and keeps the status.
    if (status >= 400)
        return failure(QStringLiteral("Сервер ответил ошибкой %1 (%2)").arg(status).arg(host), status);

    HttpResult result;
    // The body is moved out of the sink, not copied.
    result.body = std::move(sink.body);
    result.status = status;
    return result;
}

} // namespace velmora::http
