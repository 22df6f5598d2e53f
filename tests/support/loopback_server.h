#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// A one-connection TCP server on 127.0.0.1 for tests: it takes the request, then sends the
// pieces the test hands it, in order, and closes when told. Nothing leaves the machine.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    uint16_t port() const { return port_; }
    void Send(const std::string& piece);
    void Close();
    // The request as received, once its empty line has arrived (waits up to two seconds).
    std::string Request();

private:
    void Serve();

    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;  // an empty piece means: close
    std::string request_;
    bool requestComplete_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
uint16_t UnusedPort();
