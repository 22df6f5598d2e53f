/*
 * Exercises an HTTP download against a local server whose replies the tests send in pieces.
 * HttpGetOpen returns null for an address it does not accept; otherwise the object has to be given
 * back with Release, even when the connection failed. WaitForData lets data arrive, Read takes it,
 * and Rewind starts the reading over from the first header byte. IsDone tells that the transfer
 * has ended, Complete that it ended with the whole body, and an early close sets the two apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/http_get.h"
#include "support/loopback_server.h"

namespace {

constexpr int kConnectLimit = 10000;

std::string Url(uint16_t port, const std::string& path = "/defaults.txt") {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Polls until `bytes` bytes in all have been received (or two seconds pass).
void ReceiveUpTo(HttpGet* get, size_t bytes, std::string& got) {
    // A timeout is not reported here: got stays short and the caller's comparison fails. The total
    // includes header bytes, and a round without new data appends nothing.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buffer[65536];
    while (got.size() < bytes && std::chrono::steady_clock::now() < end) {
        get->WaitForData(10);
        got.append(buffer, get->Read(buffer, sizeof buffer));
    }
}

// Member order matters: server is built before get, which needs its port, and the destructor
// releases get while server still exists.
struct Transfer {
    LoopbackServer server;
    HttpGet* get = HttpGetOpen(Url(server.port()), kConnectLimit);
    std::string got;
    ~Transfer() { get->Release(); }
};

// The length is what the caller claims, not a measured one, so a test can promise 100 bytes and
// send 60.
std::string Header(size_t contentLength) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\n\r\n";
}

TEST(HttpGet, SendsTheDocumentedRequest) {
    Transfer t;
    ASSERT_NE(t.get, nullptr);
    EXPECT_EQ(t.server.Request(),
              "GET /defaults.txt HTTP/1.0\r\nUser-Agent: setQuery()\r\nAccept: */*\r\n"
              "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST(HttpGet, WholeResponseInOnePieceIsDoneAtOnce) {
    Transfer t;
    std::string response = Header(50) + std::string(50, 'b');
    t.server.Send(response);
    ReceiveUpTo(t.get, response.size(), t.got);
    EXPECT_EQ(t.got, response);
    EXPECT_TRUE(t.get->IsDone());
    EXPECT_TRUE(t.get->Complete());
    t.get->Rewind();
    char again[512];
    EXPECT_EQ(t.get->Read(again, sizeof again), response.size());
}

TEST(HttpGet, LastBodyBytesInASecondPiece) {
    Transfer t;
    std::string first = Header(50) + std::string(30, 'b');
    t.server.Send(first);
    ReceiveUpTo(t.get, first.size(), t.got);
    EXPECT_FALSE(t.get->IsDone());
    t.server.Send(std::string(20, 'c'));
    ReceiveUpTo(t.get, first.size() + 20, t.got);
    EXPECT_TRUE(t.get->IsDone());
    EXPECT_TRUE(t.get->Complete());
}

TEST(HttpGet, LengthLineAndEmptyLineInDifferentPieces) {
    Transfer t;
    t.server.Send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n");
    ReceiveUpTo(t.get, 36, t.got);
    EXPECT_FALSE(t.get->IsDone());
    // The empty line's two bytes and "hel" make five, the promised length; counting them all as
    // body would end the transfer here, two letters early.
    t.server.Send("\r\nhel");
    ReceiveUpTo(t.get, 41, t.got);
    EXPECT_FALSE(t.get->IsDone());  // only the bytes after the empty line count as body
    t.server.Send("lo");
    ReceiveUpTo(t.get, 43, t.got);
    EXPECT_TRUE(t.get->IsDone());
    EXPECT_EQ(t.got.substr(t.got.size() - 5), "hello");
}

TEST(HttpGet, WithoutLengthTheBodyRunsToTheClose) {
    Transfer t;
    std::string header = "HTTP/1.0 200 OK\r\ncontent-type: text/plain\r\n\r\n";
    t.server.Send(header);
    ReceiveUpTo(t.get, header.size(), t.got);
    EXPECT_FALSE(t.get->IsDone());
    t.server.Send("CwTemp=9\r\n");
    ReceiveUpTo(t.get, header.size() + 10, t.got);
    EXPECT_FALSE(t.get->IsDone());
    t.server.Close();
    // The close can reach the client after Close returns, so the loop polls, and its two-second
    // bound keeps a lost close from hanging the test.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!t.get->IsDone() && std::chrono::steady_clock::now() < end) t.get->WaitForData(10);
    EXPECT_TRUE(t.get->IsDone());
    EXPECT_TRUE(t.get->Complete());
    EXPECT_EQ(t.got, header + "CwTemp=9\r\n");
}

TEST(HttpGet, EarlyCloseEndsTheTransferIncomplete) {
    Transfer t;
    std::string sent = Header(100) + std::string(60, 'x');
    t.server.Send(sent);
    t.server.Close();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!t.get->IsDone() && std::chrono::steady_clock::now() < end) t.get->WaitForData(10);
    EXPECT_TRUE(t.get->IsDone());
    EXPECT_FALSE(t.get->Complete());
    char buffer[512];
    // Nothing has been read so far: the received bytes stay available after the end, even when the
    // transfer broke off.
    t.got.append(buffer, t.get->Read(buffer, sizeof buffer));
    EXPECT_EQ(t.got, sent);
}

TEST(HttpGet, RefusedConnectionIsDoneAtOnce) {
    HttpGet* get = HttpGetOpen(Url(UnusedPort()), kConnectLimit);
    ASSERT_NE(get, nullptr);
    EXPECT_TRUE(get->IsDone());
    char buffer[16];
    EXPECT_EQ(get->Read(buffer, sizeof buffer), 0u);
    get->Release();
}

TEST(HttpGet, LargeResponseReadBackWholeAndInOrder) {
    Transfer t;
    std::string body;
    // The alphabet shifts by one letter after each 30000 bytes, so mixed-up chunks can show even
    // where the 26-letter cycle would line up. The largest value, 'a' + 25 + 3, still fits a char.
    for (int i = 0; i < 100000; ++i) body += static_cast<char>('a' + i % 26 + (i / 30000));
    std::string response = Header(body.size()) + body;
    t.server.Send(response);
    ReceiveUpTo(t.get, response.size(), t.got);
    EXPECT_EQ(t.got, response);
    EXPECT_TRUE(t.get->IsDone());
    // Small reads across chunk borders give the same bytes.
    t.get->Rewind();
    std::string again;
    char buffer[7];
    while (uint32_t n = t.get->Read(buffer, sizeof buffer)) again.append(buffer, n);
    EXPECT_EQ(again, response);
}

TEST(HttpGet, AddressRules) {
    // The host limit is tried on both sides: 255 characters pass, 256 do not.
    std::string host255(255, 'h'), host256(256, 'h');
    struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"http://example.com", false},       {"HTTP://example.com/x", false},
        {"https://example.com/x", false},    {"ftp://example.com/x", false},
        {"http://" + host256 + "/x", false}, {"http://" + host255 + "/x", true},
    };
    for (const auto& c : cases) {
        HttpGet* get = HttpGetOpen(c.url, kConnectLimit);
        EXPECT_EQ(get != nullptr, c.accepted) << c.url.substr(0, 40);
        if (get) {
            EXPECT_TRUE(get->IsDone());  // such a host does not resolve
            get->Release();
        }
    }
}

TEST(HttpGet, OverlongPathSendsNothing) {
    LoopbackServer server;
    // The address itself is accepted, so an object comes back; the path of 1537 characters is what
    // ends the transfer at once.
    HttpGet* get = HttpGetOpen(Url(server.port(), "/" + std::string(1536, 'p')), kConnectLimit);
    ASSERT_NE(get, nullptr);
    EXPECT_TRUE(get->IsDone());
    get->Release();
}

}  // namespace
