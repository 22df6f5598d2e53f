#pragma once
#include <cstdint>
#include <string>

// A transfer that the caller polls until it has ended, reading the bytes as they arrive.
class DownloadStream {
public:
    virtual void Release() = 0;  // closes and destroys the object
    virtual void Poll() = 0;     // one receive step, never waits
    virtual bool IsDone() = 0;   // Poll, then: has the transfer ended?
    virtual void Rewind() = 0;   // read again from the first byte
    virtual uint32_t Read(char* buffer, uint32_t maximum) = 0;  // Poll, then copy what is new
    // False when the transfer ended before the announced body had arrived.
    virtual bool Complete() const = 0;
    // Lets the caller wait a little for new bytes instead of polling in a tight loop.
    virtual void WaitForData(int milliseconds) = 0;

protected:
    virtual ~DownloadStream() = default;
};

// A minimal HTTP/1.0 GET over TCP. The object delivers the raw response: status line, header
// lines, the empty line and the body, exactly as received.
class HttpGet : public DownloadStream {
public:
    void Release() override;
    void Poll() override;
    bool IsDone() override;
    void Rewind() override;
    uint32_t Read(char* buffer, uint32_t maximum) override;
    bool Complete() const override { return !incomplete_; }
    void WaitForData(int milliseconds) override;

private:
    friend HttpGet* HttpGetOpen(const std::string& url, int connectMilliseconds);
    struct Chunk {
        Chunk* next = nullptr;
        uint32_t count = 0;
        char data[30000];
    };
    HttpGet() = default;
    ~HttpGet() override;
    void Connect(const std::string& host, uint16_t port, const std::string& path,
                 int connectMilliseconds);
    void ScanHeader();
    void Received(uint32_t n);

    Chunk* first_ = nullptr;
    Chunk* readChunk_ = nullptr;
    Chunk* last_ = nullptr;
    uint32_t readOffset_ = 0;
    uint32_t remaining_ = 0;
    bool done_ = false;
    bool headerComplete_ = false;
    bool hasLength_ = false;
    bool incomplete_ = false;
    int socket_ = -1;
};

// Opens "http://host[:port]/path": null when the address is not of that form (the scheme in
// lower case, a path, a host of under 256 characters). A returned object that could not
// connect within `connectMilliseconds`, or not send, is already done and delivers nothing.
HttpGet* HttpGetOpen(const std::string& url, int connectMilliseconds);
