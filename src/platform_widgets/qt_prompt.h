#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/prompt.h"

// Modal message boxes owned by the main window, captioned "Ludrin", with the warning icon.
class QtPrompt : public Prompt {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override;

private:
    QPointer<QWidget> owner_;
};
