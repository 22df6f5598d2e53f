/*
 * Carries one TCP exchange on a background thread: it accepts a client, publishes the request it
 * read, then sends queued pieces until an empty one or the destructor ends it. The test's thread
 * and the server's share the queue, the request and the flags under one mutex, and one condition
 * variable announces changes in both directions.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

int BoundSocket(uint16_t& port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    // The port stays zero, so the kernel picks a free one, which getsockname then reads back.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}

}  // namespace

// The port is free only until another socket takes it.
uint16_t UnusedPort() {
    uint16_t port = 0;
    ::close(BoundSocket(port));
    return port;
}

LoopbackServer::LoopbackServer() {
    listener_ = BoundSocket(port_);
    ::listen(listener_, 1);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that Serve cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    // The listener is closed only after the join, since Serve may still be using its descriptor.
    thread_.join();
    ::close(listener_);
}

void LoopbackServer::Send(const std::string& piece) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_.push_back(piece);
    }
    changed_.notify_all();
}

void LoopbackServer::Close() { Send(""); }

std::string LoopbackServer::Request() {
    std::unique_lock<std::mutex> lock(mutex_);
    // On a timeout the result is empty, because Serve stores the request in one go with the flag.
    changed_.wait_for(lock, std::chrono::seconds(2), [this] { return requestComplete_; });
    return request_;
}

void LoopbackServer::Serve() {
    pollfd p{listener_, POLLIN, 0};
    // Waits in steps of 100 ms so that a server nobody connects to still notices the stop.
    while (::poll(&p, 1, 100) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
    }
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{client, POLLIN, 0};
        // Two seconds of silence end the reading, and whatever came so far is published as the
        // request.
        if (::poll(&c, 1, 2000) <= 0) break;
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        request_ = request;
        requestComplete_ = true;
    }
    changed_.notify_all();
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !pieces_.empty(); });
        // Pieces still queued at a stop are sent first.
        if (pieces_.empty()) break;  // stopping
        std::string piece = pieces_.front();
        pieces_.pop_front();
        lock.unlock();
        if (piece.empty()) break;
        ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
    }
    ::close(client);
}
