/*
 * Implements the SocketApi operations on POSIX sockets and hands them out as two tables.
 * SystemSockets returns the constant one; Sockets returns a separate, changeable copy made from it
 * on first use. An entry replaced in the copy stays replaced for later callers, while the constant
 * table still holds the original to put back.
 */
#include "net/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

bool ResolveIPv4(const std::string& host, uint32_t& address) {
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // Already in network byte order, so ConnectTcp uses it unchanged, while the port goes through
    // htons.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// Waits for a connect in progress; true when it has succeeded within the time.
bool ConnectFinished(int socket, int milliseconds) {
    pollfd p{socket, POLLOUT, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // The time left is worked out anew each round, so signals that interrupt poll do not
        // lengthen the wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) break;
        if (n < 0 && errno != EINTR) return false;
    }
    // A refused connection makes the socket ready as well; only SO_ERROR tells whether the connect
    // succeeded.
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int ConnectTcp(uint32_t address, uint16_t port, int milliseconds) {
    // Non-blocking from the start, so connect returns at once and the wait can be bounded by
    // `milliseconds`.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return kInvalidSocket;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0 ||
                     (errno == EINPROGRESS && ConnectFinished(s, milliseconds));
    // Blocking again, as callers expect; they switch it to non-blocking themselves.
    int flags = ::fcntl(s, F_GETFL, 0);
    if (!connected || flags < 0 || ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(s);
        return kInvalidSocket;
    }
    return s;
}

bool SetNonBlocking(int socket) {
    int flags = ::fcntl(socket, F_GETFL, 0);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

long SendSome(int socket, const char* data, size_t size) {
    // MSG_NOSIGNAL makes sending on a broken connection return -1 instead of raising SIGPIPE,
    // which by default ends the process.
    return static_cast<long>(::send(socket, data, size, MSG_NOSIGNAL));
}

long ReceiveSome(int socket, char* buffer, size_t size) {
    ssize_t n = ::recv(socket, buffer, size, 0);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) return RECEIVE_CLOSED;
    // An interrupted call counts as nothing received yet, so the caller just tries again.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? RECEIVE_WOULD_BLOCK
                                                                     : RECEIVE_ERROR;
}

void WaitReadable(int socket, int milliseconds) {
    // Time run out, an interruption and new data all look alike to the caller, who learns which by
    // receiving.
    pollfd p{socket, POLLIN, 0};
    ::poll(&p, 1, milliseconds);
}

void CloseSocket(int socket) {
    if (socket != kInvalidSocket) ::close(socket);
}

}  // namespace

const SocketApi& SystemSockets() {
    static const SocketApi api{ResolveIPv4, ConnectTcp,   SetNonBlocking, SendSome,
                               ReceiveSome, WaitReadable, CloseSocket};
    return api;
}

SocketApi& Sockets() {
    static SocketApi api = SystemSockets();
    return api;
}
