/*
 * Answers download tests over loopback through two listeners that share one request log and one
 * mutex. Well-formed answers run from cpp-httplib's catch-all handler into Dispatch, which looks
 * up the route and fills the response. Misbehaving ones run from RawAcceptLoop into
 * ServeRawConnection, which parses the request by hand on a thread of its own and then resets,
 * cuts short or stalls the connection. Both paths call Record before they look for a route. Stop
 * raises m_Stopping, wakes the stalls and joins the threads in an order that the unlocked members
 * depend on.
 */
#include "Tests/TestSupport/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include <httplib.h>

namespace
{
// Bounds of the raw listener: a request larger than this or slower than this
// is dropped rather than waited for.
const size_t kMaxRawRequestBytes = 1 << 20;
const int kRawRequestTimeoutMs = 5000;
// The longest the accept loop waits before it looks at m_Stopping again, and so roughly what
// Stop() may wait for that thread.
const int kAcceptPollMs = 50;

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// For " gzip " begin is 1 and end is 4, which gives substr(1, 4). Text of only spaces and tabs
// gives an empty string.
std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool SendAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        // send() may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE could end the whole test
        // process.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads until `want` holds at least `size` bytes; bounded in time.
bool ReadMore(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline)
{
    // One call makes at most one poll and one recv, so callers loop until they have what they
    // need. False means timeout, error, end of stream or too much data.
    pollfd pfd = {fd, POLLIN, 0};
    // Recomputed from a fixed deadline, so a client that trickles bytes gets no extra time: 4200
    // ms into a 5000 ms allowance, the poll waits at most 800 ms.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0 || ::poll(&pfd, 1, left) <= 0)
        return false;
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(n));
    // The chunk is already appended when the limit is checked, so the buffer can exceed the limit
    // by less than one chunk when this returns false.
    return buffer.size() <= kMaxRawRequestBytes;
}
} // namespace

std::string LocalHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (EqualsNoCase(header.first, name))
            return header.second;
    return std::string();
}

bool LocalHttpServer::Request::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (EqualsNoCase(header.first, name))
            return true;
    return false;
}

LocalHttpServer::LocalHttpServer()
    : m_Http(new httplib::Server())
{
    // Keep-alive connections would hold the server's workers after Stop().
    m_Http->set_keep_alive_max_count(1);
    m_Http->set_keep_alive_timeout(1);
    m_Http->set_read_timeout(5, 0);
    m_Http->set_write_timeout(5, 0);
    // Before any thread runs: cpp-httplib's route lists are never touched
    // again, the table behind Dispatch is ours.
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
    // The pattern matches any path, so Dispatch alone decides between an answer and a 404. The
    // handler holds a plain this pointer, which stays valid because the class cannot be copied.
    m_Http->Get(".*", dispatch);
    m_Http->Post(".*", dispatch);
}

LocalHttpServer::~LocalHttpServer()
{
    Stop();
}

bool LocalHttpServer::Start()
{
    if (m_Running)
        return true;
    // A previous Stop() leaves this set, and RawAcceptLoop would then return at once.
    m_Stopping = false;

    m_HttpPort = m_Http->bind_to_any_port("127.0.0.1");
    if (m_HttpPort <= 0)
        return false;
    // The socket listens from here on: requests made before the thread
    // reaches its accept loop wait in the backlog.
    m_HttpThread = std::thread([this] { m_Http->listen_after_bind(); });
    // httplib's stop() does nothing before its loop has started: wait for it,
    // so that a Stop() right after Start() cannot leave the loop running.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_Http->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    m_RawListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reports which one it took.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_RawListenFd < 0 || ::bind(m_RawListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_RawListenFd, 16) != 0 ||
        ::getsockname(m_RawListenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // Stop() returns early unless this is set, and the HTTP thread started above must still be
        // joined and the socket closed.
        m_Running = true;
        Stop();
        return false;
    }
    m_RawPort = ntohs(address.sin_port);
    m_RawThread = std::thread([this] { RawAcceptLoop(); });
    m_Running = true;
    return true;
}

void LocalHttpServer::Stop()
{
    if (!m_Running)
        return;
    // Set before ReleaseStalls(), which takes the mutex before it notifies. A stall about to wait
    // therefore either sees the flag or gets the wake-up.
    m_Stopping = true;
    ReleaseStalls();

    m_Http->stop();
    if (m_HttpThread.joinable())
        m_HttpThread.join();

    // The accept thread goes first: it alone appends to m_RawConnections, which has no lock, so
    // the vector can be walked only once that thread has ended. The listening socket is closed
    // after that too, so the loop never polls a closed descriptor.
    if (m_RawThread.joinable())
        m_RawThread.join();
    for (std::thread& connection : m_RawConnections)
        if (connection.joinable())
            connection.join();
    m_RawConnections.clear();
    if (m_RawListenFd >= 0)
        ::close(m_RawListenFd);
    m_RawListenFd = -1;
    m_Running = false;
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    // The port is picked at the time of the call, so register a raw path before asking for its
    // URL; until then the HTTP port is returned.
    int port = IsRawPath(path) ? m_RawPort : m_HttpPort;
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

bool LocalHttpServer::IsRawPath(const std::string& path) const
{
    // std::mutex is not recursive: a caller that already holds m_Mutex would deadlock here, as it
    // would in Record().
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_RawRoutes.count(path) != 0;
}

// Runs before any answer is sent, so a client that has its final response can rely on
// RequestCount() including that request. Paths that end in a 404 are counted too.
void LocalHttpServer::Record(const Request& request)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Counts[request.path] += 1;
    m_Last[request.path] = request;
}

int LocalHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Counts.find(path);
    return it == m_Counts.end() ? 0 : it->second;
}

bool LocalHttpServer::LastRequest(const std::string& path, Request& out) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Last.find(path);
    if (it == m_Last.end())
        return false;
    // Copied under the lock, so the caller's request stays unchanged when another arrives. When
    // there is none, out is left untouched.
    out = it->second;
    return true;
}

void LocalHttpServer::Handle(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Exactly one of the two functions is filled in; Dispatch tells the kinds of route apart by
    // whether http is set.
    m_HttpRoutes[path] = HttpRoute{std::move(handler), HttpHandler()};
}

void LocalHttpServer::HandleHttp(const std::string& path, HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_HttpRoutes[path] = HttpRoute{Handler(), std::move(handler)};
}

void LocalHttpServer::Dispatch(const httplib::Request& req, httplib::Response& res)
{
    Request request;
    request.method = req.method;
    request.path = req.path;
    for (const auto& header : req.headers)
    {
        // httplib adds the peer's addresses as pseudo headers.
        if (header.first == "REMOTE_ADDR" || header.first == "REMOTE_PORT" || header.first == "LOCAL_ADDR" ||
            header.first == "LOCAL_PORT")
            continue;
        request.headers.emplace_back(header.first, header.second);
    }
    request.body = req.body;
    Record(request);

    // A copy: the test may replace the route while this answer runs.
    HttpRoute route;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_HttpRoutes.find(request.path);
        if (it == m_HttpRoutes.end())
        {
            res.status = 404;
            return;
        }
        // The lock ends with this block, so a handler may call back into the server, for instance
        // to register another route.
        route = it->second;
    }
    if (route.http)
    {
        route.http(req, res);
        return;
    }

    Response response;
    route.handler(request, response);
    res.status = response.status;
    for (const auto& header : response.headers)
        res.set_header(header.first.c_str(), header.second);
    if (response.withContentLength)
    {
        res.set_content(response.body, response.contentType.c_str());
    }
    else
    {
        // The provider runs after Dispatch has returned and the local response is gone, so the
        // body lives in a shared pointer held by the lambda.
        auto body = std::make_shared<std::string>(response.body);
        res.set_chunked_content_provider(response.contentType,
                                         [body](size_t offset, httplib::DataSink& sink)
                                         {
                                             // A 5-byte body takes two calls: offset 0 writes all
                                             // 5 bytes, then offset 5 ends the stream. An empty
                                             // body ends on the first call.
                                             if (offset < body->size())
                                                 sink.write(body->data() + offset, body->size() - offset);
                                             else
                                                 sink.done();
                                             return true;
                                         });
    }
}

void LocalHttpServer::ServeBody(const std::string& path, const std::string& body, bool withContentLength,
                                const std::string& contentType)
{
    // The lambda captures copies because it runs later on a server thread, when the caller's
    // strings may be gone.
    Handle(path,
           [body, withContentLength, contentType](const Request&, Response& response)
           {
               response.body = body;
               response.withContentLength = withContentLength;
               response.contentType = contentType;
           });
}

void LocalHttpServer::ServePostEcho(const std::string& path)
{
    Handle(path, [](const Request& request, Response& response) { response.body = request.body; });
}

void LocalHttpServer::ServeRedirect(const std::string& path, const std::string& location, int status)
{
    Handle(path,
           [location, status](const Request&, Response& response)
           {
               response.status = status;
               response.headers.emplace_back("Location", location);
               response.body = "moved";
               response.contentType = "text/plain";
           });
}

void LocalHttpServer::ServeReset(const std::string& path, const std::string& sent, size_t declaredLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The last field is the stall time, which only kRawStall reads.
    m_RawRoutes[path] = RawRoute{kRawReset, sent, declaredLength, 0.0};
}

void LocalHttpServer::ServeShortBody(const std::string& path, const std::string& sent, size_t declaredLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RawRoutes[path] = RawRoute{kRawShortBody, sent, declaredLength, 0.0};
}

void LocalHttpServer::ServeStall(const std::string& path, const std::string& sent, size_t declaredLength,
                                 double maxStallSeconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RawRoutes[path] = RawRoute{kRawStall, sent, declaredLength, maxStallSeconds};
    // The flag is shared by all stall paths, so registering one makes every stall path hold its
    // connections again after a ReleaseStalls().
    m_StallsReleased = false;
}

void LocalHttpServer::ReleaseStalls()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_StallsReleased = true;
    }
    m_StallWake.notify_all();
}

int LocalHttpServer::StalledCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stalled;
}

void LocalHttpServer::RawAcceptLoop()
{
    while (!m_Stopping)
    {
        pollfd pfd = {m_RawListenFd, POLLIN, 0};
        if (::poll(&pfd, 1, kAcceptPollMs) <= 0)
            continue;
        int fd = ::accept4(m_RawListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A thread per connection keeps a stalled answer from blocking the next accept. Finished
        // threads stay in the vector until Stop() joins them.
        m_RawConnections.emplace_back([this, fd] { ServeRawConnection(fd); });
    }
}

// Owns fd: each way out of the function closes it.
void LocalHttpServer::ServeRawConnection(int fd)
{
    // One deadline covers the headers and the body together.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRawRequestTimeoutMs);
    std::string buffer;
    size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
    {
        // A request whose headers never complete is dropped without being recorded or answered.
        if (m_Stopping || !ReadMore(fd, buffer, deadline))
        {
            ::close(fd);
            return;
        }
    }

    Request request;
    size_t lineEnd = buffer.find("\r\n");
    std::string requestLine = buffer.substr(0, lineEnd);
    size_t space1 = requestLine.find(' ');
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?x=1", and cutting
    // it at the '?' leaves "/a" as the route key.
    size_t space2 = requestLine.find(' ', space1 == std::string::npos ? 0 : space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
    {
        ::close(fd);
        return;
    }
    request.method = requestLine.substr(0, space1);
    request.path = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t query = request.path.find('?');
    if (query != std::string::npos)
        request.path.resize(query);

    size_t position = lineEnd + 2;
    // headerEnd is where the last header's own line break starts, so the search below finds an end
    // for each line. Without headers, position already lies past headerEnd and the loop is
    // skipped.
    while (position < headerEnd)
    {
        size_t end = buffer.find("\r\n", position);
        std::string line = buffer.substr(position, end - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        position = end + 2;
    }

    size_t bodyLength = 0;
    std::string declared = request.Header("Content-Length");
    // A value that is not a number becomes 0, and a huge one is capped at kMaxRawRequestBytes.
    if (!declared.empty())
        bodyLength = std::min<size_t>(std::strtoull(declared.c_str(), nullptr, 10), kMaxRawRequestBytes);
    // Must come before the body is read: a client that sent this header may hold its body back
    // until it sees the interim answer.
    if (EqualsNoCase(request.Header("Expect"), "100-continue"))
        SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    while (buffer.size() - (headerEnd + 4) < bodyLength)
    {
        // Unlike with the headers, running out of time or data here does not drop the request; it
        // is recorded and answered with the part of the body that arrived.
        if (m_Stopping || !ReadMore(fd, buffer, deadline))
            break;
    }
    request.body = buffer.substr(headerEnd + 4, bodyLength);
    Record(request);

    // Copied so that the mutex is free while sending. The stall below locks it again and would
    // deadlock if it were still held.
    RawRoute route;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_RawRoutes.find(request.path);
        if (it == m_RawRoutes.end())
        {
            SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(fd);
            return;
        }
        route = it->second;
    }

    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    if (route.declaredLength != kNoContentLength)
        head += "Content-Length: " + std::to_string(route.declaredLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The result is ignored: if the client has already gone, the route's ending still runs and
    // closes the socket.
    SendAll(fd, head + route.sent);

    switch (route.mode)
    {
    case kRawReset:
    {
        // A zero linger time turns close() into a reset.
        linger reset = {1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        break;
    }
    // Ends the sending side after the queued bytes, so the client sees an orderly end of stream;
    // with 10 bytes declared and 3 sent, it is 7 short.
    case kRawShortBody: ::shutdown(fd, SHUT_WR); break;
    case kRawStall:
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Stalled += 1;
        // Waiting gives up the mutex, so other requests and StalledCount() go on meanwhile. If
        // stalls are already released, the condition holds at once and there is no wait.
        m_StallWake.wait_for(lock, std::chrono::duration<double>(route.maxStallSeconds),
                             [this] { return m_StallsReleased || m_Stopping; });
        m_Stalled -= 1;
        break;
    }
    }
    ::close(fd);
}
