#pragma once
#include "labels/labels_file.h"
#include "ui/page.h"

class QLineEdit;
struct Workbench;

// The "Labels" tab: the fifteen display texts over pictures of the screens that show them.
// It shows the texts kept for the run and puts them back when it is left.
class CLabelsPage : public CPage {
    Q_OBJECT
public:
    CLabelsPage(QWidget* parent, Workbench& bench);
    void InitialUpdate() override { Show(); }
    bool SaveAndValidate() override { return Take(); }

private:
    void Show();
    bool Take();
    void OnSaveToPc();
    void OnLoadFromPc();
    void OnLoadFromCard();
    void OnStoreOnCard();

    Workbench& bench_;
    QLineEdit* fields_[LABEL_COUNT];
};
