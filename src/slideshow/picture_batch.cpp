#include "slideshow/picture_batch.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "slideshow/picture_worker_protocol.h"

extern char** environ;

namespace {

std::string workerProgram;
PictureWorkerLimits workerLimits;

// Results decoded ahead of the one the caller waits for, per worker: enough to keep every
// worker busy while messages are answered, without holding the whole batch in memory.
constexpr size_t kAheadPerWorker = 2;

}  // namespace

void SetPictureWorkerProgram(const std::string& path, const PictureWorkerLimits& limits) {
    workerProgram = path;
    workerLimits = limits;
}

struct PictureBatch::Worker {
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    std::optional<size_t> busyWith;  // the path index it decodes
    std::vector<uint8_t> answer;
    std::chrono::steady_clock::time_point lastHeard;  // request sent or answer bytes received

    bool Start() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string seconds = std::to_string(workerLimits.seconds);
        std::string memory = std::to_string(workerLimits.memoryMb);
        char* argv[] = {workerProgram.data(), const_cast<char*>("--seconds"),
                        seconds.data(),       const_cast<char*>("--memory-mb"),
                        memory.data(),        nullptr};
        // A process group of its own: a Ctrl+C at the terminal reaches the program, which stops
        // the import itself, and never a worker in the middle of a picture.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        int spawned =
            posix_spawn(&pid, workerProgram.c_str(), &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toWorker = in[1];
        fromWorker = out[0];
        if (spawned != 0) {
            pid = -1;
            Stop();
            return false;
        }
        fcntl(fromWorker, F_SETFL, fcntl(fromWorker, F_GETFL) | O_NONBLOCK);
        return true;
    }

    void Stop() {
        if (toWorker >= 0) close(toWorker);
        if (fromWorker >= 0) close(fromWorker);
        toWorker = fromWorker = -1;
        if (pid > 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        }
        pid = -1;
        busyWith.reset();
        answer.clear();
    }

    bool Running() const { return pid > 0; }
};

PictureBatch::PictureBatch(std::vector<std::string> paths)
    : paths_(std::move(paths)), results_(paths_.size()) {
    // A worker that dies while it is sent a path must not take the program with it.
    signal(SIGPIPE, SIG_IGN);
    if (!workerProgram.empty()) StartWorkers();
    Dispatch();
}

PictureBatch::~PictureBatch() {
    for (auto& worker : workers_) worker->Stop();
}

size_t PictureBatch::WorkerCount() const {
    // The cores this process may run on, which a container or taskset may make fewer than
    // the machine has.
    cpu_set_t allowed;
    size_t cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                       ? static_cast<size_t>(CPU_COUNT(&allowed))
                       : std::thread::hardware_concurrency();
    return std::min(std::max<size_t>(cores, 1), paths_.size());
}

void PictureBatch::StartWorkers() {
    for (size_t i = 0; i < WorkerCount(); ++i) {
        auto worker = std::make_unique<Worker>();
        if (!worker->Start()) break;
        workers_.push_back(std::move(worker));
    }
}

void PictureBatch::Dispatch() {
    size_t window = next_ + kAheadPerWorker * std::max<size_t>(1, workers_.size());
    for (auto& worker : workers_) {
        if (dispatched_ >= paths_.size() || dispatched_ >= window) return;
        if (worker->busyWith) continue;
        if (!worker->Running() && !worker->Start()) {
            results_[dispatched_++] = DecodedPicture{PictureFault::CannotLoad};
            continue;
        }
        std::vector<uint8_t> request = EncodeRequest(paths_[dispatched_]);
        worker->busyWith = dispatched_++;
        worker->lastHeard = std::chrono::steady_clock::now();
        if (!WriteAll(worker->toWorker, request.data(), request.size())) Fail(*worker);
    }
}

// A worker that has said nothing for longer than its own limits allow is stopped or frozen
// where its alarm cannot end it.
bool PictureBatch::Stalled(const Worker& worker) const {
    auto limit = std::chrono::seconds(2 * workerLimits.seconds + 2);
    return std::chrono::steady_clock::now() - worker.lastHeard > limit;
}

void PictureBatch::Fail(Worker& worker) {
    results_[*worker.busyWith] = DecodedPicture{PictureFault::CannotLoad};
    worker.Stop();
}

void PictureBatch::Receive(Worker& worker) {
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(worker.fromWorker, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) return Fail(worker);  // crashed, killed at a limit, or closed its end
        worker.answer.insert(worker.answer.end(), chunk, chunk + n);
        worker.lastHeard = std::chrono::steady_clock::now();
        if (worker.answer.size() >= kAnswerHeaderBytes &&
            worker.answer.size() >= AnswerLength(worker.answer.data())) {
            if (worker.answer.size() > AnswerLength(worker.answer.data())) return Fail(worker);
            results_[*worker.busyWith] = DecodeAnswer(worker.answer);
            worker.answer.clear();
            worker.busyWith.reset();
            return;
        }
    }
}

std::optional<DecodedPicture> PictureBatch::Next(int waitMs) {
    if (Finished()) return std::nullopt;
    if (workers_.empty() && !results_[next_]) {
        results_[next_] = DecodePicture(paths_[next_]);
        ++dispatched_;
    }
    while (!results_[next_]) {
        std::vector<pollfd> waiting;
        std::vector<Worker*> owners;
        for (auto& worker : workers_) {
            if (!worker->busyWith) continue;
            waiting.push_back({worker->fromWorker, POLLIN, 0});
            owners.push_back(worker.get());
        }
        if (waiting.empty()) {
            // Nobody works on it: every worker failed to start again.
            results_[next_] = DecodedPicture{PictureFault::CannotLoad};
            dispatched_ = std::max(dispatched_, next_ + 1);
            break;
        }
        int ready = poll(waiting.data(), waiting.size(), waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
            for (Worker* worker : owners)
                if (Stalled(*worker)) Fail(*worker);
            Dispatch();
            break;
        }
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].revents)
                Receive(*owners[i]);
            else if (Stalled(*owners[i]))
                Fail(*owners[i]);
        }
        Dispatch();
        waitMs = 0;
    }
    if (!results_[next_]) return std::nullopt;
    DecodedPicture result = std::move(*results_[next_]);
    results_[next_++].reset();
    Dispatch();
    return result;
}
