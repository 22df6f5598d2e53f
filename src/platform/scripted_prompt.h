#pragma once
#include <deque>
#include <string>
#include <vector>
#include "platform/prompt.h"

// Records every text in order and answers questions from a script (Ok when the script is empty).
class ScriptedPrompt : public Prompt {
public:
    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override {
        texts.push_back(text);
        this->buttons.push_back(buttons);
        if (answers.empty()) return buttons == PromptButtons::Ok ? PromptAnswer::Ok
                                   : buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
                                       ? PromptAnswer::Yes
                                       : PromptAnswer::Ok;
        PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> texts;
    std::vector<PromptButtons> buttons;
    std::deque<PromptAnswer> answers;
};
