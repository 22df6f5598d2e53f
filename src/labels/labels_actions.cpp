#include "labels/labels_actions.h"

#include "card/drive_tracking.h"
#include "platform/prompt.h"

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
    if (!WriteLabelsFile(path, EncodeLabels(labels))) {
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
