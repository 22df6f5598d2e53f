/*
 * Checks what was typed into a field. Every failed check goes through Fail, which shows the
 * message, then selects the field's text for retyping.
 */
#include "ui/page_exchange.h"

#include <cstdlib>
#include <string>

#include "platform/prompt.h"
#include "ui/page.h"

namespace {

bool Fail(QLineEdit* field, const std::string& message) {
    UserPrompt().Show(message);
    field->setFocus();
    field->selectAll();
    return false;
}

}  // namespace

bool ExchangeIntFromField(QLineEdit* field, long long& value) {
    std::string text = field->text().toLocal8Bit().left(63).toStdString();
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    char* end = nullptr;
    long long parsed = std::strtoll(start, &end, 10);
    // No digits were read, as with an empty field or "abc"; `value` stays untouched. "12abc"
    // passes as 12.
    if (end == start) return Fail(field, "Please enter an integer.");
    value = parsed;
    return true;
}

bool CheckIntRange(QLineEdit* field, long long value, int low, int high) {
    // Both bounds are allowed values.
    if (value >= low && value <= high) return true;
    return Fail(field, "Please enter an integer between " + std::to_string(low) + " and " +
                           std::to_string(high) + ".");
}

bool CheckMaxChars(QLineEdit* field, int limit) {
    // QString counts UTF-16 units, so an emoji can count as two.
    if (field->text().size() <= limit) return true;
    return Fail(field, "Please enter no more than " + std::to_string(limit) + " characters.");
}
