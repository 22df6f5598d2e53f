#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The few socket operations the HTTP client needs, kept small so that another platform's
// sockets can stand in. Handles are plain integers; kInvalidSocket marks none.

constexpr int kInvalidSocket = -1;

// The operations as one replaceable table, so that tests and fuzzing can feed the HTTP client
// without a network; SystemSockets() holds the POSIX ones.
struct SocketApi {
    bool (*resolve)(const std::string& host, uint32_t& address);
    int (*connect)(uint32_t address, uint16_t port, int milliseconds);
    bool (*setNonBlocking)(int socket);
    long (*send)(int socket, const char* data, size_t size);
    long (*receive)(int socket, char* buffer, size_t size);
    void (*waitReadable)(int socket, int milliseconds);
    void (*close)(int socket);
};
SocketApi& Sockets();
const SocketApi& SystemSockets();

// The first IPv4 address of the host, in network byte order; false when it does not resolve.
bool ResolveIPv4(const std::string& host, uint32_t& address);

// A TCP socket connected to address:port, or kInvalidSocket when the connection is refused or
// not made within `milliseconds`.
int ConnectTcp(uint32_t address, uint16_t port, int milliseconds);

bool SetNonBlocking(int socket);

// Bytes sent in one call, or -1.
long SendSome(int socket, const char* data, size_t size);

enum ReceiveResult : long { RECEIVE_CLOSED = 0, RECEIVE_WOULD_BLOCK = -1, RECEIVE_ERROR = -2 };
// Bytes received without waiting (> 0), or one of the results above.
long ReceiveSome(int socket, char* buffer, size_t size);

// Waits up to `milliseconds` for the socket to become readable.
void WaitReadable(int socket, int milliseconds);

void CloseSocket(int socket);
