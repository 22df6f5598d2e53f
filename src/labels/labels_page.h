#pragma once
#include "app/page.h"
#include "labels/labels_file.h"

class QLineEdit;

// The "Labels" tab: the fifteen display texts over pictures of the screens that show them.
// It starts with the default texts every time it is made.
class CLabelsPage : public CPage {
    Q_OBJECT
public:
    explicit CLabelsPage(QWidget* parent);
    void InitialUpdate() override { Show(); }
    bool SaveAndValidate() override { return Take(); }

private:
    void Show();
    bool Take();
    void OnSaveToPc();
    void OnLoadFromPc();
    void OnLoadFromCard();
    void OnStoreOnCard();

    LabelSet labels_;
    QLineEdit* fields_[LABEL_COUNT];
};
