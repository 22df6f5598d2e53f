#include "labels/labels_actions.h"

#include "card/drive_tracking.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/services.h"

bool LoadLabels(const std::string& path, LabelSet& labels) {
    LabelsRecord record;
    size_t size = 0;
    if (ReadLabelsFile(path, record, size) != LABELS_OK) {
        ShowMessage("Could not read file!");
        return false;
    }
    auto decoded = DecodeLabels(record.data(), size);
    if (!decoded) {
        ShowMessage("Wrong labels file!");
        return false;
    }
    labels = *decoded;
    return true;
}

bool SaveLabels(const std::string& path, const LabelSet& labels, const char* failureText) {
    if (WriteLabelsFile(path, EncodeLabels(labels)) != LABELS_OK) {
        ShowMessage(failureText);
        return false;
    }
    ShowMessage("Labels written successfully");
    return true;
}

std::string CardLabelsPath() {
    if (SelectedDrive().empty()) {
        ShowMessage("SD card not inserted or no drive selected");
        return "";
    }
    return SelectedDrive() + "\\labels.dat";
}
