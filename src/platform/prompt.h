#pragma once
#include <string>

enum class PromptButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Modal messages and questions for the user, captioned with the program's name.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual PromptAnswer Ask(const std::string& text, PromptButtons buttons) = 0;
    void Show(const std::string& text) { Ask(text, PromptButtons::Ok); }
};
