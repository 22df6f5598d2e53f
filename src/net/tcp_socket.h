#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The few socket operations the HTTP client needs, kept small so that another platform's
// sockets can stand in. Handles are plain integers; kInvalidSocket marks none.

constexpr int kInvalidSocket = -1;

// The first IPv4 address of the host, in network byte order; false when it does not resolve.
bool ResolveIPv4(const std::string& host, uint32_t& address);

// A TCP socket connected to address:port (blocking), or kInvalidSocket.
int ConnectTcp(uint32_t address, uint16_t port);

bool SetNonBlocking(int socket);

// Bytes sent in one call, or -1.
long SendSome(int socket, const char* data, size_t size);

enum ReceiveResult : long { RECEIVE_CLOSED = 0, RECEIVE_WOULD_BLOCK = -1, RECEIVE_ERROR = -2 };
// Bytes received without waiting (> 0), or one of the results above.
long ReceiveSome(int socket, char* buffer, size_t size);

// Waits up to `milliseconds` for the socket to become readable.
void WaitReadable(int socket, int milliseconds);

void CloseSocket(int socket);
