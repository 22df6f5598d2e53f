/*
 * Queues record lines and appends them one at a time on a worker thread, which starts with the
 * first line. The mutex guards the queue, the failures and both flags, but is released during the
 * file write.
 */
#include "batch/record_writer.h"

RecordWriter::~RecordWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    given_.notify_all();
    // Without any line given there is no thread to join.
    if (thread_.joinable()) thread_.join();
}

void RecordWriter::Append(size_t index, const CardRecordLine& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(index, line);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    given_.notify_all();
}

bool RecordWriter::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writing_ || !lines_.empty() || !failures_.empty();
}

std::vector<std::pair<size_t, std::string>> RecordWriter::Failures() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<size_t, std::string>> failures;
    failures.swap(failures_);
    return failures;
}

void RecordWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        given_.wait(lock, [this] { return ending_ || !lines_.empty(); });
        // The wait also ends on ending_, yet lines still queued are written before the thread
        // returns.
        if (lines_.empty()) return;  // ending, and every line is appended
        auto [index, line] = lines_.front();
        lines_.pop_front();
        // The line has left the queue, so this flag alone keeps Pending() true during the write.
        writing_ = true;
        lock.unlock();
        std::string error = AppendCardRecord(path_, line);
        lock.lock();
        writing_ = false;
        if (!error.empty()) failures_.emplace_back(index, error);
    }
}
