#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The few socket operations the HTTP client needs, kept small so that another platform's
// sockets can stand in. Handles are plain integers; kInvalidSocket marks none.

constexpr int kInvalidSocket = -1;

// The operations as one replaceable table, so that tests and fuzzing can feed the HTTP client
// without a network; SystemSockets() holds the POSIX ones.
enum ReceiveResult : long { RECEIVE_CLOSED = 0, RECEIVE_WOULD_BLOCK = -1, RECEIVE_ERROR = -2 };

struct SocketApi {
    // The first IPv4 address of the host, in network byte order; false when it does not resolve.
    bool (*resolve)(const std::string& host, uint32_t& address);
    // A TCP socket connected to address:port, or kInvalidSocket when the connection is refused
    // or not made within `milliseconds`.
    int (*connect)(uint32_t address, uint16_t port, int milliseconds);
    bool (*setNonBlocking)(int socket);
    // Bytes sent in one call, or -1.
    long (*send)(int socket, const char* data, size_t size);
    // Bytes received without waiting (> 0), or one of the ReceiveResult values.
    long (*receive)(int socket, char* buffer, size_t size);
    // Waits up to `milliseconds` for the socket to become readable.
    void (*waitReadable)(int socket, int milliseconds);
    void (*close)(int socket);
};

// The table in use (tests and fuzzing replace entries), and the POSIX one.
SocketApi& Sockets();
const SocketApi& SystemSockets();
