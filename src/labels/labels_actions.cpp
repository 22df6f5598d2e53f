/*
 * Moves label sets between files and memory, and converts single texts between typed UTF-8 and
 * stored Windows-1252. Loading reads a record, then decodes it; saving needs a store session
 * before it encodes and writes. Failures are told through the prompt, and callers see false, an
 * empty path or the store's result.
 */
#include "labels/labels_actions.h"

#include "card/drive_tracking.h"
#include "cardstore/read_back.h"
#include "cardstore/replacing_file.h"
#include "labels/cp1252.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "stores/begin_store.h"
#include "stores/store_texts.h"

bool LoadLabels(const std::string& path, LabelSet& labels, Prompt& prompt) {
    LabelsRecord record;
    size_t size = 0;
    if (!ReadLabelsFile(path, record, size)) {
        prompt.Show("Could not read file!");
        return false;
    }
    auto decoded = DecodeLabels(record.data(), size);
    if (!decoded) {
        prompt.Show("Wrong labels file!");
        return false;
    }
    // Assigned only after both steps succeed, so a failed load leaves the caller's labels as they
    // were.
    labels = *decoded;
    return true;
}

StoreResult SaveLabels(const std::string& path, const LabelSet& labels, const char* failureText,
                       Prompt& prompt) {
    StoreReport report(prompt);
    auto session = BeginStore(path, report);
    if (!session) return report.Result();
    LabelsRecord record = EncodeLabels(labels);
    TellWholeFileStored(report, WriteLabelsFile(*session, path, record), path, record.size(),
                        "Labels written successfully", failureText);
    session.reset();  // the card is free before its closing message waits for OK
    return report.Result();
}

// With "E:" selected this gives "E:\labels.dat"; an empty result means no drive, so check it
// before use.
std::string CardLabelsPath(const DriveTracking& drive, Prompt& prompt) {
    if (drive.SelectedDrive().empty()) {
        prompt.Show("SD card not inserted or no drive selected");
        return "";
    }
    return drive.SelectedDrive() + "\\labels.dat";
}

bool StoredLabelText(const std::string& typed, int limit, std::string& stored, Prompt& prompt) {
    std::string bytes, refused;
    if (!EncodeCp1252(typed, bytes, refused)) {
        prompt.Show(
            MessageText("The character '%s' can not be stored in a label", refused.c_str()));
        return false;
    }
    // The limit counts encoded bytes, not UTF-8 ones: "€" is typed as three bytes but takes one
    // here.
    if (bytes.size() > static_cast<size_t>(limit)) {
        prompt.Show(MessageText("Please enter no more than %d characters.", limit));
        return false;
    }
    stored = bytes;
    return true;
}

std::string ShownLabelText(const std::string& stored) { return DecodeCp1252(stored); }
