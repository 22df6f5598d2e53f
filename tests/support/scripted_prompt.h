#pragma once
#include <deque>
#include <string>
#include <vector>
#include "platform/prompt.h"

// Records every text in order and answers questions from a script; with the script used up it
// answers with the first button (OK or Yes).
class ScriptedPrompt : public Prompt {
public:
    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override {
        texts.push_back(text);
        this->buttons.push_back(buttons);
        if (answers.empty()) return FirstButton(buttons);
        PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    static PromptAnswer FirstButton(PromptButtons buttons) {
        bool yes = buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel;
        return yes ? PromptAnswer::Yes : PromptAnswer::Ok;
    }

    std::vector<std::string> texts;
    std::vector<PromptButtons> buttons;
    std::deque<PromptAnswer> answers;
};
