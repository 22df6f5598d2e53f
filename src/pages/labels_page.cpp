#include "pages/labels_page.h"

#include <algorithm>

#include <memory>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "labels/labels_actions.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "resources/dialog_tables.h"
#include "ui/dialog_builder.h"
#include "ui/job_runner.h"
#include "workbench/workbench.h"

namespace {

constexpr int kFirstField = LabelsIds::FirstLabel;

// Cuts what is typed or pasted at the field's limit: the end of the inserted piece (just before
// the cursor) that does not fit is dropped. A longer text put in by a load stays whole and can
// still be shortened. Any character may be typed: one that the labels' code page cannot hold is
// refused, by name, when the texts are taken.
class LabelValidator : public QValidator {
public:
    LabelValidator(QLineEdit* field, int limit) : QValidator(field), limit_(limit) {
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString& t) { accepted_ = t.size(); });
    }
    // A text put in whole by the page (shown from the set) is taken as it is, however long.
    void AcceptWhole(const QString& text) { accepted_ = text.size(); }

    State validate(QString& input, int& cursor) const override {
        qsizetype excess = input.size() - std::max<qsizetype>(limit_, accepted_);
        if (excess > 0) {
            if (excess > cursor) return Invalid;
            qsizetype start = cursor - excess;
            // A character of two units (beyond U+FFFF) is dropped whole, never half of it.
            if (start > 0 && input.at(start).isLowSurrogate()) --start;
            input.remove(start, cursor - start);
            cursor = static_cast<int>(start);
        }
        return Acceptable;
    }

private:
    int limit_;
    qsizetype accepted_ = 0;  // length of the text the field holds
};

}  // namespace

CLabelsPage::CLabelsPage(QWidget* parent, Workbench& bench) : CPage(parent), bench_(bench) {
    BuildDialog(this, LabelsPageDialog());
    for (int i = 0; i < LABEL_COUNT; ++i) {
        fields_[i] = Control<QLineEdit>(this, kFirstField + i);
        fields_[i]->setValidator(new LabelValidator(fields_[i], LabelLimit(i)));
    }
    connect(Control<QPushButton>(this, LabelsIds::SaveToPc), &QPushButton::clicked, this,
            &CLabelsPage::OnSaveToPc);
    connect(Control<QPushButton>(this, LabelsIds::LoadFromPc), &QPushButton::clicked, this,
            &CLabelsPage::OnLoadFromPc);
    connect(Control<QPushButton>(this, LabelsIds::LoadFromCard), &QPushButton::clicked, this,
            &CLabelsPage::OnLoadFromCard);
    connect(Control<QPushButton>(this, LabelsIds::StoreOnCard), &QPushButton::clicked, this,
            &CLabelsPage::OnStoreOnCard);
}

void CLabelsPage::Show() {
    const LabelSet& labels = bench_.labels;
    for (int i = 0; i < LABEL_COUNT; ++i) {
        QString text = QString::fromStdString(ShownLabelText(labels[i]));
        fields_[i]->findChild<LabelValidator*>()->AcceptWhole(text);
        fields_[i]->setText(text);
        fields_[i]->setCursorPosition(0);
    }
}

// The fields' texts as stored; on a text that cannot be stored, its message has been shown, the
// focus is in its field, and the set is left as it was.
bool CLabelsPage::Take() {
    LabelSet taken;
    for (int i = 0; i < LABEL_COUNT; ++i) {
        if (!StoredLabelText(fields_[i]->text().toStdString(), LabelLimit(i), taken[i],
                             UserPrompt())) {
            fields_[i]->setFocus();
            fields_[i]->selectAll();
            return false;
        }
    }
    bench_.labels = taken;
    return true;
}

void CLabelsPage::OnSaveToPc() {
    if (!Take()) return;
    auto path =
        services().dialogs->Save({"Labels files|*.dat|All files|*.*||", "dat", "", "Labels"});
    if (path) SaveLabels(*path, bench_.labels, "Could not write to file!", UserPrompt());
}

void CLabelsPage::OnLoadFromPc() {
    auto path =
        services().dialogs->OpenOne({"Label files|*.dat|All files|*.*||", "labels", "", "Labels"});
    if (path && LoadLabels(*path, bench_.labels, UserPrompt())) Show();
}

void CLabelsPage::OnLoadFromCard() {
    std::string path = CardLabelsPath(bench_.drive, UserPrompt());
    if (path.empty()) return;
    struct Load {
        LabelSet labels;
        bool loaded = false;
    };
    auto load = std::make_shared<Load>();
    load->labels = bench_.labels;
    Workbench& bench = bench_;
    QPointer<CLabelsPage> page(this);
    RunJob(
        bench_.work,
        [load, path](Prompt& prompt) { load->loaded = LoadLabels(path, load->labels, prompt); },
        UserPrompt(), "Loading labels from the SD card...",
        [load, page, &bench] {
            if (!load->loaded) return;
            bench.labels = load->labels;
            if (page) page->Show();
        });
}

void CLabelsPage::OnStoreOnCard() {
    std::string path = CardLabelsPath(bench_.drive, UserPrompt());
    if (path.empty() || !Take()) return;
    const LabelSet labels = bench_.labels;
    RunJob(
        bench_.work,
        [path, labels](Prompt& prompt) {
            SaveLabels(path, labels, "Could not write to SD card!", prompt);
        },
        UserPrompt(), "Storing labels on the SD card...");
}
