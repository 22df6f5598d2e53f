/*
 * Shortens a comma-separated version: the first comma becomes a dot, the second vanishes, the
 * third ends the text, and spaces are dropped.
 */
#include "app/version_text.h"

std::string FormatVersionText(const std::string& version) {
    std::string result;
    int commas = 0;
    for (char c : version) {
        if (c == ',') {
            ++commas;
            if (commas == 1) result += '.';
            if (commas == 3) break;
        } else if (c != ' ') {
            result += c;
        }
    }
    return result;
}
