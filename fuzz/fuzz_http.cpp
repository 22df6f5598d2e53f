// An HTTP response of any bytes, arriving in any pieces, then a close or an error.
#include <algorithm>
#include <cstring>
#include <string>

#include "net/http_get.h"
#include "net/tcp_socket.h"

namespace {

const uint8_t* input;
size_t inputSize;
size_t position;

// Each receive takes a piece whose length is given by the next input byte (0: would block).
long FeedReceive(int, char* buffer, size_t size) {
    if (position >= inputSize) return RECEIVE_CLOSED;
    size_t length = input[position++];
    if (length == 0) return RECEIVE_WOULD_BLOCK;
    if (length == 255) return RECEIVE_ERROR;
    // A length byte of 10 asks for 370 bytes and 254 for 9398, cut to the room in the buffer and
    // the input left. A length byte that is the last of the input leaves 0, which counts as a
    // close.
    length = std::min({length * 37, size, inputSize - position});
    if (length == 0) return RECEIVE_CLOSED;
    std::memcpy(buffer, input + position, length);
    position += length;
    return static_cast<long>(length);
}

bool Resolve(const std::string&, uint32_t& a) {
    a = 0x0100007f;
    return true;
}
int Connect(uint32_t, uint16_t, int) { return 5; }
bool NonBlocking(int) { return true; }
long Send(int, const char*, size_t n) { return static_cast<long>(n); }
void Wait(int, int) {}
void Close(int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sockets() = SocketApi{Resolve, Connect, NonBlocking, Send, FeedReceive, Wait, Close};
    input = data;
    inputSize = size;
    // The feed's state outlives a run, so each input must start again from its first byte.
    position = 0;
    HttpGet* get = HttpGetOpen("http://fuzz.example:81/defaults.txt", 10000);
    if (!get) __builtin_trap();
    std::string got;
    char buffer[4096];
    for (int pass = 0; pass < 10000 && !get->IsDone(); ++pass)
        got.append(buffer, get->Read(buffer, sizeof buffer));
    got.append(buffer, get->Read(buffer, sizeof buffer));
    while (uint32_t n = get->Read(buffer, sizeof buffer)) got.append(buffer, n);
    // What is read can only come from the input, and the length bytes use up some of that.
    if (got.size() > size) __builtin_trap();
    get->Rewind();
    // After the rewind the same content is read in pieces of 1 to 7 bytes, 3 for an input of 9, so
    // piece size must not change it.
    std::string again;
    while (uint32_t n = get->Read(buffer, 1 + size % 7)) again.append(buffer, n);
    if (again != got) __builtin_trap();
    get->Release();
    return 0;
}
