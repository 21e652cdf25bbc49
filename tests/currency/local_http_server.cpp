/*
 * Implements LocalHttpServer on raw POSIX sockets: the constructor binds a loopback listener on a
 * kernel-chosen port, makes a self-pipe and starts run() on a thread. run() polls listener and
 * pipe and serves one connection at a time: serve() reads the headers, records the target, picks
 * the longest matching route prefix, then answers through respond() or parks the socket in held_.
 * mutex_ guards routes_, requests_ and held_, which the test thread also touches; answerHeld()
 * answers parked sockets from the caller's thread. The destructor sets stopping_, wakes poll
 * through the pipe, joins, then closes every descriptor.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velmora::testing {
namespace {

// Loops because send may write only part of the buffer; MSG_NOSIGNAL makes a peer that already
// closed return an error instead of raising SIGPIPE, and any error abandons the rest.
void sendAll(int fd, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Reason phrase for the status line; any status other than these three gets the placeholder
// 'Status'.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads it back into port_, which
    // baseUrl reports.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The pipe lets the destructor interrupt poll at once rather than wait out its 1000 ms
    // timeout.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe() failed");
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // stopping_ is set before the wake byte is written, so run() sees it as soon as poll returns.
    stopping_ = true;
    const char byte = 0;
    (void)::write(wakeWrite_, &byte, 1);
    // Joined before any close, so the thread never touches a closed descriptor; held sockets are
    // closed only here, which is what finally ends a Hang for its client.
    thread_.join();
    for (int fd : held_)
        ::close(fd);
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void LocalHttpServer::setRoute(const QString& pathPrefix, const Route& route)
{
    std::lock_guard lock(mutex_);
    routes_[pathPrefix] = route;
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QStringList LocalHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::run()
{
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // A timeout, an error or the wake byte all go back to the loop condition; only a readable
        // listener leads to accept.
        if (::poll(fds, 2, 1000) <= 0 || stopping_)
            continue;
        if (fds[0].revents & POLLIN) {
            // serve runs on this thread, so one client delays the next accept; Hang routes return
            // quickly by parking the socket.
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0)
                serve(client);
        }
    }
}

void LocalHttpServer::serve(int client)
{
    QByteArray request;
    // Reads only up to the blank line ending the headers, never a request body; each wait is
    // capped at 2000 ms, and a silent or closed peer leaves whatever arrived.
    while (!request.contains("\r\n\r\n")) {
        pollfd fd{client, POLLIN, 0};
        if (::poll(&fd, 1, 2000) <= 0)
            break;
        char buffer[2048];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
    }
    // The target is the second space-separated word of the request line, e.g. 'GET /feed?x=1
    // HTTP/1.1' gives '/feed?x=1'; a line with fewer words gives an empty target.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();

    // A 404 Answer with no body stands when no prefix matches.
    Route route(404);
    {
        std::lock_guard lock(mutex_);
        requests_ << target;
        qsizetype best = -1;
        // Longest prefix wins: with routes '/a' and '/ab', a target '/abc' takes '/ab'.
        for (const auto& [prefix, candidate] : routes_)
            if (target.startsWith(prefix) && prefix.size() > best) {
                best = prefix.size();
                route = candidate;
            }
    }

    if (route.mode == Mode::Hang) {
        std::lock_guard lock(mutex_);
        held_.push_back(client);
        return;
    }
    respond(client, route);
}

int LocalHttpServer::answerHeld(const Route& route)
{
    std::vector<int> held;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock so respond, which may block in send, runs without holding
        // mutex_, and later Hang requests start a fresh list.
        held.swap(held_);
    }
    for (int client : held)
        respond(client, route);
    return int(held.size());
}

void LocalHttpServer::respond(int client, const Route& route)
{
    // Used by Answer and Truncate; Redirect builds its own fixed 302 head instead.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) + "\r\n";
    switch (route.mode) {
    case Mode::Hang:
        break;
    case Mode::Redirect:
        head = "HTTP/1.1 302 Found\r\nLocation: " + route.location + "\r\nContent-Length: 0\r\n";
        sendAll(client, head + "Connection: close\r\n\r\n");
        break;
    case Mode::Truncate:
        // Content-Length claims twice the body plus 100, e.g. a 17-byte body announces 134, so the
        // client sees the connection close early.
        head += "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(route.body.size() * 2 + 100) + "\r\n";
        sendAll(client, head + "Connection: close\r\n\r\n" + route.body);
        break;
    case Mode::Answer:
        head += "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        sendAll(client, head + "Connection: close\r\n\r\n" + route.body);
        break;
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

} // namespace velmora::testing
