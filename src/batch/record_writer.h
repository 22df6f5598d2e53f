#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/card_record.h"

// The record's lines, appended on a thread of their own in the order given, so that the thread
// that steps the cards (the window's) never waits for the record's lock or its flush.
class RecordWriter {
public:
    explicit RecordWriter(std::string path) : path_(std::move(path)) {}
    ~RecordWriter();  // every line given is appended first
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Appends the line of card `index`, after the lines given before.
    void Append(size_t index, const CardRecordLine& line);
    // True while a line given is not appended yet, or its failure not taken.
    bool Pending() const;
    // The appends that failed since the last call: the card's index and why.
    std::vector<std::pair<size_t, std::string>> Failures();
    const std::string& Path() const { return path_; }

private:
    void Run();

    std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable given_;
    std::deque<std::pair<size_t, CardRecordLine>> lines_;
    std::vector<std::pair<size_t, std::string>> failures_;
    bool writing_ = false;  // a line is being appended
    bool ending_ = false;
    std::thread thread_;
};
