#pragma once
#include <cstdint>
#include <string>

struct CardCheckResult;

// Sizes and paces as the check speaks of them: "7.4 GB", "250.0 MB", "9.8 MB/s" (1 MB = 2^20
// bytes, as card readers and file managers count a card's room).
std::string SizeText(uint64_t bytes);
std::string PaceText(double bytesPerSecond);
// "1 h 5 min", "12 min", "40 s".
std::string DurationText(double seconds);

struct CardCheckState;

// Where a check stands: "Writing 45% of 29.7 GB, 9.8 MB/s, 12 min left".
std::string CheckStateText(const CardCheckState& state);

// The verdict: "Genuine: 7.4 GB hold their data; writes 9.8 MB/s, reads 21.0 MB/s." or
// "Counterfeit or failing: only 1.9 GB of 29.7 GB hold their data."
std::string VerdictText(const CardCheckResult& result);

// The result's figures, one a line ("Room checked\t29.7 GB"), the verdict last.
std::string CheckReportText(const CardCheckResult& result);

// How long a check of `bytes` takes at a card's usual pace, for the question before it begins.
std::string CheckDurationText(uint64_t bytes);
