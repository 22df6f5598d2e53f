#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The label part of a drive's description: "SDCARD, not mounted" is the card SDCARD, and a
// volume without a label is named by where it is mounted.
inline std::string LabelOf(const std::string& description) {
    return description.substr(0, description.find(", "));
}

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

    // The drives the user may choose from: those that exist, and those that choosing makes
    // ready (a card the desktop knows but nobody mounted).
    virtual uint32_t ChoosableDriveMask() { return LogicalDriveMask(); }
    // Makes a chosen drive ready for use; false with the reason when it could not be.
    virtual bool MakeReady(char letter, std::string& error) {
        (void)letter;
        (void)error;
        return true;
    }
    // True when the drive's medium takes no writes: a card whose lock switch is set, a volume
    // mounted read-only.
    virtual bool IsWriteProtected(char letter) {
        (void)letter;
        return false;
    }
    // True when the drive holds removable media that many cards at once may be written onto
    // without naming it (where the desktop mounts cards and sticks); false for a volume of the
    // machine's own (a backup disk under /mnt, one in /etc/fstab, the system's file system).
    // Drives that know only cards say true.
    virtual bool IsRemovableMedia(char letter) {
        (void)letter;
        return true;
    }
    // Whether the drive can be ejected from here, and ejecting it: its file system unmounted and,
    // where its drive allows, the drive powered off. False with the reason when it stays.
    // The file system UUID of the drive's volume, "" when it has none or nothing is known.
    virtual std::string VolumeUuidOf(char letter) {
        (void)letter;
        return "";
    }
    // Which reader holds the drive's medium, so that two readers can be told apart: the drive's
    // maker, model and serial number as the desktop's disk service knows them, else the device.
    virtual std::string ReaderOf(char letter) {
        (void)letter;
        return "";
    }
    virtual bool CanEject(char letter) {
        (void)letter;
        return false;
    }
    virtual bool Eject(char letter, std::string& error) {
        (void)letter;
        error = "not possible here";
        return false;
    }

    // MakeReady and Eject as calls that may run on another thread (a card's job), so that a slow
    // disk service never holds up the thread that drives: what they need is taken now, and the
    // call touches nothing of the drives. Mounting tells where the drive's root is once ready.
    using Mounting = std::function<bool(std::string& root, std::string& error)>;
    using Ejecting = std::function<bool(std::string& error)>;
    virtual Mounting MountingOf(char letter) {
        std::string root = RootOf(letter);
        return [root](std::string& to, std::string&) {
            to = root;
            return true;
        };
    }
    // Null where the drive cannot be ejected from here.
    virtual Ejecting EjectingOf(char letter) {
        (void)letter;
        return nullptr;
    }
};

// The card drives the user may choose, in order: those from D: on (C: is the PC's own root file
// system).
inline std::vector<char> CardLetters(Drives& drives) {
    uint32_t mask = drives.ChoosableDriveMask();
    std::vector<char> letters;
    for (char letter = 'D'; letter <= 'Z'; ++letter)
        if ((mask >> (letter - 'A')) & 1u) letters.push_back(letter);
    return letters;
}

// The card drives that a store or check of every card takes: removable media only.
inline std::vector<char> EveryCardLetters(Drives& drives) {
    std::vector<char> letters;
    for (char letter : CardLetters(drives))
        if (drives.IsRemovableMedia(letter)) letters.push_back(letter);
    return letters;
}
