#pragma once
#include <cstdint>
#include <string>

// The PC's drives as letters A: to Z:. Bit n of the mask is set when drive A + n exists.
class Drives {
public:
    virtual ~Drives() = default;
    virtual uint32_t LogicalDriveMask() = 0;
    // The native directory that stands for the drive's root, or "" when the drive does not exist.
    virtual std::string RootOf(char letter) = 0;
    // What the drive is, for the user to tell it from the others (a volume's label, else where it
    // is mounted); "" when the drive does not exist or nothing more is known.
    virtual std::string DescriptionOf(char letter) = 0;
};
