#pragma once
#include <QAbstractItemView>
#include <QComboBox>

// A drop-down list that tells when it is about to open, so its owner can refill it first. The
// open list is as wide as its longest entry, so that an entry wider than the closed box shows
// whole. Its width is taken only then: the list's view is made on first use, not with the box.
class CDropList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit aboutToOpen();
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + 8);
        QComboBox::showPopup();
    }
signals:
    void aboutToOpen();
};
