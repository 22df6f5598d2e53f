/*
 * Shows the label texts in line edits and moves them between the fields, labels_ and a file on the
 * PC or the card. Take copies the fields into labels_ before a save, and Show copies labels_ back
 * into the fields after a load that succeeded. The validator limits typing, and Take checks the
 * lengths again because a loaded text may be longer than typing allows.
 */
#include "labels/labels_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "app/dialog_builder.h"
#include "app/page_exchange.h"
#include "labels/labels_actions.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "resources/dialog_tables.h"

namespace {

constexpr int kFirstField = 1376;

// Refuses typing that would take a field past its limit or outside Latin-1. A longer text put
// in by a load stays whole and can still be shortened.
class LabelValidator : public QValidator {
public:
    LabelValidator(QLineEdit* field, int limit) : QValidator(field), limit_(limit) {
        connect(field, &QLineEdit::textChanged, this, [this](const QString& t) { accepted_ = t.size(); });
    }
    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (c.unicode() > 0xFF) return Invalid;
        // With a limit of 10 and a loaded text of 12 characters, an edit to 11 or 12 passes and
        // one to 13 is refused.
        if (input.size() > limit_ && input.size() > accepted_) return Invalid;
        return Acceptable;
    }

private:
    int limit_;
    qsizetype accepted_ = 0;  // length of the text the field holds
};

}  // namespace

CLabelsPage::CLabelsPage(QWidget* parent) : CPage(parent), labels_(DefaultLabels()) {
    BuildDialog(this, LabelsPageDialog());
    for (int i = 0; i < LABEL_COUNT; ++i) {
        // The field ids are consecutive, so text 3 sits in control 1379.
        fields_[i] = Control<QLineEdit>(this, kFirstField + i);
        // The field is the validator's parent and deletes it.
        fields_[i]->setValidator(new LabelValidator(fields_[i], LabelLimit(i)));
    }
    connect(Control<QPushButton>(this, 1313), &QPushButton::clicked, this, &CLabelsPage::OnSaveToPc);
    connect(Control<QPushButton>(this, 1314), &QPushButton::clicked, this, &CLabelsPage::OnLoadFromPc);
    connect(Control<QPushButton>(this, 1315), &QPushButton::clicked, this, &CLabelsPage::OnLoadFromCard);
    connect(Control<QPushButton>(this, 1312), &QPushButton::clicked, this, &CLabelsPage::OnStoreOnCard);
}

void CLabelsPage::Show() {
    for (int i = 0; i < LABEL_COUNT; ++i) {
        fields_[i]->setText(QString::fromLatin1(labels_[i].data(), static_cast<int>(labels_[i].size())));
        // setText leaves the cursor at the end; this brings the start of a long text into view.
        fields_[i]->setCursorPosition(0);
    }
}

// Stops at the first field over its limit. The texts before it are in labels_ by then, the later
// ones keep their old value.
bool CLabelsPage::Take() {
    for (int i = 0; i < LABEL_COUNT; ++i) {
        if (!CheckMaxChars(fields_[i], LabelLimit(i))) return false;
        labels_[i] = fields_[i]->text().toLatin1().toStdString();
    }
    return true;
}

void CLabelsPage::OnSaveToPc() {
    // Comes before the dialog, so a text that is too long ends the save before a path is asked
    // for.
    if (!Take()) return;
    auto path = services().dialogs->Save({"Labels files|*.dat|All files|*.*||", "dat", ""});
    if (path) SaveLabels(*path, labels_, "Could not write to file!");
}

void CLabelsPage::OnLoadFromPc() {
    auto path = services().dialogs->OpenOne({"Label files|*.dat|All files|*.*||", "labels", ""});
    if (path && LoadLabels(*path, labels_)) Show();
}

void CLabelsPage::OnLoadFromCard() {
    std::string path = CardLabelsPath();
    if (!path.empty() && LoadLabels(path, labels_)) Show();
}

void CLabelsPage::OnStoreOnCard() {
    std::string path = CardLabelsPath();
    // Without a card path the fields are not taken and labels_ stays as it was.
    if (path.empty() || !Take()) return;
    SaveLabels(path, labels_, "Could not write to SD card!");
}
