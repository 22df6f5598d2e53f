#pragma once
#include <QWidget>

class Prompt;

// The program's messages and questions, through which a page, and the logic it runs, tells the
// user something.
Prompt& UserPrompt();

// What the tab host asks of every page: it is made as a child of the tab control, gets one
// initial update that fills its fields, is asked to save and validate before it is left (and
// may refuse after telling the user why), and is then destroyed.
class CPage : public QWidget {
    Q_OBJECT
public:
    explicit CPage(QWidget* parent);
    virtual void InitialUpdate() {}
    virtual bool SaveAndValidate() { return true; }
    // The desktop's disk service told of its drives anew (a card came, went, was mounted).
    virtual void DrivesChanged() {}

protected:
    void paintEvent(QPaintEvent* event) override;  // white background
};
