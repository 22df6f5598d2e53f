#pragma once
#include <QLabel>

// A read-only value shown beside its caption ("Device code" 1234). A screen reader reads it
// with its caption ("Device code: 1234"), as the eye takes them in together; a new value is
// announced as a change of that name.
class CValueLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void SetCaption(const QString& caption) { caption_ = caption; }
    const QString& Caption() const { return caption_; }

private:
    QString caption_;
};

// What a screen reader calls the value: "<caption>: <value>", the caption alone while the value
// is blank, the value alone without a caption.
QString ValueLabelName(const CValueLabel& label);

// Lets screen readers read value labels so; once is enough, more calls do nothing.
void RegisterValueLabelAccessibility();
