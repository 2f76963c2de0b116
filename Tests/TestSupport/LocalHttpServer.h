#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

// An HTTP server on 127.0.0.1 for download tests. It listens on an ephemeral
// port from Start() to Stop() (or destruction); the test registers what each
// path answers before or after Start(). Well-formed answers go through
// cpp-httplib; misbehaving ones (reset connections, stalls, bodies shorter
// than their Content-Length) through a small raw-socket listener on a second
// port, which Url() hides from the test.
//
// Routes live in the server's own table under its mutex (cpp-httplib only
// sees one catch-all handler, installed at construction), so a path may be
// registered or replaced at any time, also while requests are in flight: a
// request is answered by the route its path had when the request arrived.
// A path belongs to one listener: register it with the raw helpers or with
// the others, not both.
//
// Every wait inside the server is bounded and ends early when it stops, so a
// test never hangs on it.
class LocalHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        // In arrival order; names as the client sent them.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // The first header of that name (case-insensitive), or "".
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    struct Response
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        std::vector<std::pair<std::string, std::string>> headers;
        // False: no Content-Length, the body is sent chunked.
        bool withContentLength = true;
    };

    typedef std::function<void(const Request&, Response&)> Handler;
    // For answers the helpers don't cover (content providers and the like).
    typedef std::function<void(const httplib::Request&, httplib::Response&)> HttpHandler;

    static constexpr size_t kNoContentLength = static_cast<size_t>(-1);

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Binds both listeners on 127.0.0.1 with ephemeral ports and starts
    // serving. False when a socket could not be bound.
    bool Start();
    // Stops serving: stalled answers end, the threads are joined.
    void Stop();
    bool IsRunning() const { return m_Running; }

    int Port() const { return m_HttpPort; }
    // "http://127.0.0.1:<port><path>", with the raw listener's port for the
    // paths registered through the raw helpers.
    std::string Url(const std::string& path) const;

    // A handler for GET and POST on `path` (exact match; the query is not
    // part of the path). Unregistered paths answer 404.
    void Handle(const std::string& path, Handler handler);
    // The same with cpp-httplib's own request and response.
    void HandleHttp(const std::string& path, HttpHandler handler);

    // --- Canned answers ---
    // A fixed body, with or without a Content-Length (chunked without).
    void ServeBody(const std::string& path, const std::string& body, bool withContentLength = true,
                   const std::string& contentType = "application/octet-stream");
    // Answers with the request body; the request itself is recorded (see
    // LastRequest), so the test can look at its headers.
    void ServePostEcho(const std::string& path);
    // A redirect (status 302 by default) to `location`, which may be any
    // address, "file:///..." or another scheme included.
    void ServeRedirect(const std::string& path, const std::string& location, int status = 302);

    // Raw answers. Each sends a status line and headers announcing
    // `declaredLength` bytes (no Content-Length for kNoContentLength: the
    // body then ends with the connection), then `sent` (which may be
    // shorter), and then:
    // - ServeReset: resets the connection (RST).
    // - ServeShortBody: closes the connection normally.
    // - ServeStall: keeps the connection open without sending more, for at
    //   most `maxStallSeconds` or until Stop() or ReleaseStalls(), then closes.
    void ServeReset(const std::string& path, const std::string& sent, size_t declaredLength);
    void ServeShortBody(const std::string& path, const std::string& sent, size_t declaredLength);
    void ServeStall(const std::string& path, const std::string& sent, size_t declaredLength,
                    double maxStallSeconds = 10.0);
    // Ends every stall now; stalls that begin later (a connection that was
    // on its way, a client's retry) end at once too, until the next
    // ServeStall.
    void ReleaseStalls();
    // Number of connections currently held by a stall.
    int StalledCount() const;

    // Number of requests that reached `path` (any method, any listener).
    int RequestCount(const std::string& path) const;
    // The last request that reached `path`; false when there was none.
    bool LastRequest(const std::string& path, Request& out) const;

private:
    enum RawMode
    {
        kRawReset,
        kRawShortBody,
        kRawStall
    };
    struct RawRoute
    {
        RawMode mode;
        std::string sent;
        size_t declaredLength;
        double maxStallSeconds;
    };

    struct HttpRoute
    {
        Handler handler;  // either this
        HttpHandler http; // or this
    };

    void Record(const Request& request);
    void Dispatch(const httplib::Request& req, httplib::Response& res);
    void RawAcceptLoop();
    void ServeRawConnection(int fd);
    bool IsRawPath(const std::string& path) const;

    std::unique_ptr<httplib::Server> m_Http;
    std::thread m_HttpThread;
    int m_HttpPort = 0;

    int m_RawListenFd = -1;
    int m_RawPort = 0;
    std::thread m_RawThread;
    std::vector<std::thread> m_RawConnections;

    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Stopping{false};

    mutable std::mutex m_Mutex;
    std::condition_variable m_StallWake;
    bool m_StallsReleased = false;
    int m_Stalled = 0;
    std::map<std::string, RawRoute> m_RawRoutes;
    std::map<std::string, HttpRoute> m_HttpRoutes;
    std::map<std::string, int> m_Counts;
    std::map<std::string, Request> m_Last;
};
