#pragma once
#include <QComboBox>

// A drop-down list that tells when it is about to open, so its owner can refill it first.
class CDropList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit aboutToOpen();
        QComboBox::showPopup();
    }
signals:
    void aboutToOpen();
};
