/*
 * Fetches an address over a TCP socket and keeps the whole raw response in a linked list of
 * chunks. HttpGetOpen splits the address, connects and sends the request; after that each Poll
 * makes at most one receive. New bytes go through Received, which looks for the end of the header
 * and then counts down the announced body. Read polls too and copies from its own position in the
 * chunks, so Rewind can deliver the same bytes again without a new request.
 */
#include "net/http_get.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/tcp_socket.h"

namespace {
constexpr size_t kMaxHost = 255;
constexpr size_t kMaxPath = 1536;
// Must equal the size of Chunk::data, since Poll fills a chunk up to this count.
constexpr uint32_t kChunkSize = 30000;
}  // namespace

HttpGet* HttpGetOpen(const std::string& url, int connectMilliseconds) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return nullptr;
    size_t slash = url.find('/', scheme.size());
    if (slash == std::string::npos) return nullptr;
    std::string host = url.substr(scheme.size(), slash - scheme.size());
    if (host.size() > kMaxHost) return nullptr;
    std::string path = url.substr(slash);
    uint16_t port = 80;
    size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        port = static_cast<uint16_t>(std::strtoul(host.c_str() + colon + 1, nullptr, 10));
        host.resize(colon);
    }
    HttpGet* get = new HttpGet();
    get->Connect(host, port, path, connectMilliseconds);
    return get;
}

void HttpGet::Connect(const std::string& host, uint16_t port, const std::string& path,
                      int connectMilliseconds) {
    if (path.size() > kMaxPath) return;  // done at the first poll, nothing sent
    uint32_t address = 0;
    const SocketApi& api = Sockets();
    // The first failure skips the rest. A socket that connected but could not be made non-blocking
    // stays in socket_ for the destructor to close.
    if (!api.resolve(host, address) ||
        (socket_ = api.connect(address, port, connectMilliseconds)) == kInvalidSocket ||
        !api.setNonBlocking(socket_)) {
        done_ = true;
        return;
    }
    std::string request = "GET " + path +
                          " HTTP/1.0\r\nUser-Agent: setQuery()\r\nAccept: */*\r\nHost: " + host +
                          "\r\nConnection: close\r\n\r\n";
    // No later step sends a remainder, so a partly sent request counts as failed.
    if (api.send(socket_, request.data(), request.size()) != static_cast<long>(request.size()))
        done_ = true;
}

HttpGet::~HttpGet() {
    if (socket_ != kInvalidSocket) Sockets().close(socket_);
    while (first_) {
        Chunk* next = first_->next;
        delete first_;
        first_ = next;
    }
}

// The destructor is private, so the owner frees the object through this call and must not use it
// afterwards.
void HttpGet::Release() { delete this; }

void HttpGet::Poll() {
    if (done_) return;
    if (socket_ == kInvalidSocket) {  // a path too long to send
        done_ = true;
        return;
    }
    // A new chunk is added only when the last one is full, so receive is never asked for zero
    // bytes.
    if (!last_ || last_->count == kChunkSize) {
        Chunk* chunk = new Chunk();
        (last_ ? last_->next : first_) = chunk;
        last_ = chunk;
    }
    long n = Sockets().receive(socket_, last_->data + last_->count, kChunkSize - last_->count);
    if (n > 0) {
        Received(static_cast<uint32_t>(n));
    } else if (n == RECEIVE_CLOSED) {
        // HTTP/1.0: the server's close ends the body; short of an announced length it is cut off.
        done_ = true;
        incomplete_ = hasLength_ && (!headerComplete_ || remaining_ > 0);
    } else if (n == RECEIVE_ERROR) {
        done_ = true;
        incomplete_ = true;
    }
}

void HttpGet::Received(uint32_t n) {
    last_->count += n;
    if (headerComplete_) {
        // Without an announced length only the server's close or an error ends the transfer.
        if (!hasLength_) return;
        if (n >= remaining_) {
            remaining_ = 0;
            done_ = true;
        } else {
            remaining_ -= n;
        }
        return;
    }
    ScanHeader();
}

// Starts again from the first byte after each receive until the empty line is found. A length
// split as "12" and "345" is first read as 12 and then set anew to 12345.
void HttpGet::ScanHeader() {
    const char* d = first_->data;
    uint32_t count = first_->count;
    for (uint32_t i = 1; i + 1 < count; ++i) {
        if (d[i - 1] != '\n') continue;
        if (i + 15 <= count && strncasecmp(d + i, "content-length:", 15) == 0) {
            uint32_t p = i + 15;
            while (p < count && (d[p] == ' ' || d[p] == '\t')) ++p;
            // Capped after each digit, so a long run of digits cannot overflow and the result fits
            // remaining_.
            uint64_t value = 0;
            while (p < count && std::isdigit(static_cast<unsigned char>(d[p])))
                value = std::min<uint64_t>(value * 10 + (d[p++] - '0'), UINT32_MAX);
            remaining_ = static_cast<uint32_t>(value);
            hasLength_ = true;
            i = p - 1;
            continue;
        }
        if (d[i] == '\r' && d[i + 1] == '\n') {
            // The body bytes that came along with the header: with count 500 and the empty line at
            // i = 298, body is 200, and a length of 1000 leaves 800.
            uint32_t body = count - (i + 2);
            remaining_ = body > remaining_ ? 0 : remaining_ - body;
            headerComplete_ = true;
            if (hasLength_ && remaining_ == 0) done_ = true;
            return;
        }
    }
}

bool HttpGet::IsDone() {
    Poll();
    return done_;
}

void HttpGet::Rewind() {
    readChunk_ = first_;
    readOffset_ = 0;
}

// A result of 0 does not mean the end, which IsDone tells. IsDone polls and may itself receive the
// last bytes, so the caller reads on after it has returned true.
uint32_t HttpGet::Read(char* buffer, uint32_t maximum) {
    Poll();
    if (!first_ || first_->count == 0) return 0;
    if (!readChunk_) Rewind();
    uint32_t total = 0;
    while (maximum > 0) {
        uint32_t n = std::min(maximum, readChunk_->count - readOffset_);
        std::memcpy(buffer + total, readChunk_->data + readOffset_, n);
        readOffset_ += n;
        total += n;
        maximum -= n;
        if (readOffset_ < readChunk_->count) break;
        // The position stays at the end of the newest chunk, so the next Read finds what a later
        // Poll adds there.
        if (!readChunk_->next) break;
        readChunk_ = readChunk_->next;
        readOffset_ = 0;
    }
    return total;
}

void HttpGet::WaitForData(int milliseconds) {
    if (!done_ && socket_ != kInvalidSocket) Sockets().waitReadable(socket_, milliseconds);
}
