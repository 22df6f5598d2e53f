/*
 * Turns the figures of a check into readable text. The formatters for size, pace and duration fix
 * the units and the rounding, and the state, verdict and report texts are built from them, so a
 * change in one formatter shows in all of these.
 */
#include "check/check_text.h"

#include <cctype>
#include <cmath>

#include "check/card_check.h"
#include "platform/message_text.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kGB = kMB * 1024.0;

}  // namespace

std::string SizeText(uint64_t bytes) {
    if (bytes >= 1024ULL * 1024 * 1024) return MessageText("%.1f GB", bytes / kGB);
    return MessageText("%.1f MB", bytes / kMB);
}

std::string PaceText(double bytesPerSecond) {
    return MessageText("%.1f MB/s", bytesPerSecond / kMB);
}

std::string DurationText(double seconds) {
    // Rounded to whole seconds first, so 59.6 gives "1 min", not "60 s". Below an hour, minutes
    // round to the nearest, 90 s giving "2 min"; from an hour on they are cut, 3,719 s giving "1 h
    // 1 min".
    long long s = std::llround(seconds);
    if (s >= 3600) return MessageText("%lld h %lld min", s / 3600, (s % 3600) / 60);
    if (s >= 60) return MessageText("%lld min", (s + 30) / 60);
    return MessageText("%lld s", s);
}

std::string CheckStateText(const CardCheckState& s) {
    std::string phase = s.phase;
    if (!phase.empty())
        phase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(phase[0])));
    int percent = s.total ? static_cast<int>(s.done * 100 / s.total) : 0;
    std::string text =
        MessageText("%s %d%% of %s", phase.c_str(), percent, SizeText(s.total).c_str());
    if (s.bytesPerSecond > 0)
        text += ", " + PaceText(s.bytesPerSecond) + ", " + DurationText(s.secondsLeft) + " left";
    return text;
}

std::string VerdictText(const CardCheckResult& r) {
    // A single lost or overwritten block is enough for the second verdict.
    if (!r.DataLost())
        return "Genuine: " + SizeText(r.good) + " hold their data; writes " +
               PaceText(r.writeBytesPerSecond) + ", reads " + PaceText(r.readBytesPerSecond) + ".";
    return "Counterfeit or failing: only " + SizeText(r.good) + " of " + SizeText(r.claimed) +
           " hold their data.";
}

std::string CheckReportText(const CardCheckResult& r) {
    std::string text;
    auto line = [&text](const char* caption, const std::string& value) {
        text += std::string(caption) + "\t" + value + "\n";
    };
    line("Card size", SizeText(r.cardSize));
    line("Room checked", SizeText(r.claimed));
    line("Hold their data", SizeText(r.good));
    line("Lost", SizeText(r.lost));
    line("Overwritten", SizeText(r.overwritten));
    line("Writes", PaceText(r.writeBytesPerSecond));
    line("Reads", PaceText(r.readBytesPerSecond));
    // The byte offset as a percentage of the room checked: 16 GB into 32 GB gives 50.
    int at = r.claimed ? static_cast<int>(r.slowestAt * 100 / r.claimed) : 0;
    if (r.claimed >= (64ULL << 20))
        line("Slowest 64 MB", PaceText(r.slowestBytesPerSecond) + MessageText(" at %d%%", at));
    return text + VerdictText(r) + "\n";
}

// Counts each byte twice, so 1,200 MB make 2,400 MB of transfer, 120 seconds or "2 min".
std::string CheckDurationText(uint64_t bytes) {
    // Written and read back at 20 MB/s, the pace of a common card in a common reader.
    return DurationText(2.0 * bytes / (20.0 * kMB));
}
