#include "labels/labels_actions.h"

#include "card/drive_tracking.h"
#include "labels/cp1252.h"
#include "platform/card_lock.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/read_back.h"
#include "platform/replacing_file.h"
#include "platform/write_protection.h"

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
    labels = *decoded;
    return true;
}

bool SaveLabels(const std::string& path, const LabelSet& labels, const char* failureText,
                Prompt& prompt) {
    if (IsCardPath(path) && IsWriteProtected(path)) {
        prompt.Show(kCardWriteProtected);
        return false;
    }
    // One store at a time onto the card, in this program and in any other.
    CardLock cardLock(CardRootOf(path));
    if (!cardLock.Held()) {
        prompt.Show(kCardLockStopped);
        return false;
    }
    switch (WriteLabelsFile(path, EncodeLabels(labels))) {
        case WHOLE_FILE_OK:
            break;
        case WHOLE_FILE_ERR_NOT_KEPT:
            prompt.Show(NotKeptText({path}, true));
            return false;
        case WHOLE_FILE_ERR_READ_ONLY:
            prompt.Show(IsCardPath(path) ? kCardWriteProtected : failureText);
            return false;
        default:
            prompt.Show(failureText);
            return false;
    }
    prompt.Show("Labels written successfully");
    return true;
}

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
    if (bytes.size() > static_cast<size_t>(limit)) {
        prompt.Show(MessageText("Please enter no more than %d characters.", limit));
        return false;
    }
    stored = bytes;
    return true;
}

std::string ShownLabelText(const std::string& stored) { return DecodeCp1252(stored); }
