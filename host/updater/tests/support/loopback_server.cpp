/*
 * Serves the updater tests over plain HTTP on 127.0.0.1. The constructor binds a port the kernel
 * chooses and starts one background thread. That thread accepts one connection at a time, reads
 * the request head, records it, answers from the route table or with a 404, and closes the
 * connection. Tests add routes with set and read requests back with requests. mutex_ guards both
 * lists, because the serving thread uses them at the same time. The destructor sets stopping_ and
 * joins the thread, which sees the flag between polls.
 */
#include "support/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace veltra::updater::testing {
namespace {

// Reason phrases for the status codes the tests use. Any other code gets the generic phrase
// "Status".
const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

void sendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE in the test
        // process. On an error, the rest of the response is dropped.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LoopbackServer::LoopbackServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, and getsockname then reads back the port it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listener_);
        throw std::runtime_error("bind/listen");
    }
    port_ = ntohs(addr.sin_port);
    // The thread starts last, after listener_ and port_ are set, because serve uses listener_ as
    // soon as it runs.
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // serve checks stopping_ after each poll of at most 50 ms, so join returns soon after this,
    // once any request being handled has finished.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

void LoopbackServer::set(const std::string& path, Route route)
{
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::string LoopbackServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::serve()
{
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The timeout brings the loop back to the stopping_ check even when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        // Connections are handled on this thread one after another, so a slow client delays the
        // next one.
        handle(client);
        ::close(client);
    }
}

void LoopbackServer::handle(int client)
{
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the head, and never reads a request body. If the client
    // is silent for 2 seconds or closes the connection, the request is dropped without an answer
    // or a record.
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    RecordedRequest request;
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For "GET /feed?a=1 HTTP/1.1", the first and last spaces surround "/feed?a=1". That whole
    // string, query included, becomes the target used to look up routes.
    std::size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, s1);
    request.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    std::size_t pos = lineEnd + 2;
    while (true) {
        std::size_t end = head.find("\r\n", pos);
        // The loop stops at the empty line that ends the headers.
        if (end == std::string::npos || end == pos) break;
        std::string line = head.substr(pos, end - pos);
        if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // Lower-casing the name lets tests look up headers["user-agent"] whatever case the
            // client sent. If a header repeats, the last value wins.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t v = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = v == std::string::npos ? "" : line.substr(v);
        }
        pos = end + 2;
    }

    // This is the answer for targets with no route. The request is recorded either way.
    Route route{404, "not found", "text/plain", std::nullopt};
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The route is copied while the lock is held, so the response can be built and sent after
        // the lock is released.
        if (auto it = routes_.find(request.target); it != routes_.end()) route = it->second;
    }
    std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
    if (route.location) response += "Location: " + *route.location + "\r\n";
    // A 204 response carries no Content-Type, no Content-Length and no body.
    if (route.status != 204) {
        response += "Content-Type: " + route.contentType + "\r\n";
        response += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    }
    // Connection: close matches what the server does, which is to close the socket after every
    // response.
    response += "Connection: close\r\n\r\n";
    if (route.status != 204) response += route.body;
    sendAll(client, response);
}

}  // namespace veltra::updater::testing
