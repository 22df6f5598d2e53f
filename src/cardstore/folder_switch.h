#pragma once
#include <functional>
#include <string>
#include <vector>

class CardSession;

// A folder of the card replaced as a whole: the new folder is written beside the old one under a
// name of its own (".ludrin-switch-<name>"), then the two are swapped in one step where the file
// system can (an exchange of the two names), else by two renames (the old folder first goes to
// ".ludrin-old-<name>"). The old folder is removed afterwards. A cut anywhere leaves the old
// folder, the new one, or for a moment none; never files of both.

// Where the new content of the native folder `folder` is written: ".ludrin-switch-<name>" beside
// it.
std::string SwitchFolderFor(const std::string& folder);

// Puts the staged folder (SwitchFolderFor(folder)) in place of `folder`, which may not exist
// yet, syncs the parent and removes the old content. False with errno set when the switch did
// not happen (the old folder is then as it was, or, after a failed second rename, back in place
// where it could be put back); true once the new folder is in place, even when removing the old
// one failed (the next store removes what is left). `confirm`, asked once the new folder is at
// its name and before the old content goes, may refuse it: the two are switched back (the new
// content under the staged name again) and the result is false with EIO.
bool SwitchFolderIn(const CardSession& session, const std::string& folder,
                    const std::function<bool()>& confirm = {});

// True when a folder renamed on the file system that holds the native `parent` keeps its files
// there: a folder of its own is made, given a file, renamed and listed afresh, then removed. A
// card whose driver loses a renamed folder's files answers false; one where the probe cannot
// even be made answers true (the switch's own confirmation still stands guard).
bool FolderRenameKeepsFiles(const CardSession& session, const std::string& parent);

// The names in a native folder, "." and ".." left out.
std::vector<std::string> NamesInFolder(const std::string& nativePath);

// True for a folder itself, not a link to one.
bool IsRealDirectory(const std::string& nativePath);

// Removes a folder with everything in it, never following a link out of it. False when
// something could not be removed.
bool RemoveTree(const CardSession& session, const std::string& nativePath);

// What a switch cut short left in the card's root (`nativeRoot`): a folder whose old content
// waits under ".ludrin-old-<name>" while the folder itself is gone is put back; every other
// ".ludrin-switch-*" and ".ludrin-old-*" folder is removed.
void RecoverFolderSwitches(const CardSession& session, const std::string& nativeRoot);
