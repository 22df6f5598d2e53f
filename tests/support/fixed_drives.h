/*
 * Answers drive queries from three public containers that the caller fills directly. A drive
 * exists once `roots` has its letter, while its description and write protection are looked up on
 * their own. Lookups raise the letter to a capital, so the containers' keys must be capitals.
 */
#pragma once
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "platform/drives.h"

// Drives whose letters stand for directories chosen by the caller (tests, page pictures).
class FixedDrives : public Drives {
public:
    uint32_t LogicalDriveMask() override {
        uint32_t mask = 0;
        // Bit 0 is A: roots for C and E give 4 + 16 = 20.
        for (const auto& [letter, root] : roots) mask |= 1u << (letter - 'A');
        return mask;
    }
    std::string RootOf(char letter) override {
        auto it = roots.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        return it == roots.end() ? std::string() : it->second;
    }
    std::string DescriptionOf(char letter) override {
        auto it =
            descriptions.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        return it == descriptions.end() ? std::string() : it->second;
    }
    bool IsWriteProtected(char letter) override {
        return writeProtected.count(
            static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    }
    std::map<char, std::string> roots;
    std::map<char, std::string> descriptions;
    std::set<char> writeProtected;  // capital letters
};
