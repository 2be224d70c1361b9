// Host functions on folders, including the three folder-tree operations.
//
// The tree operations work on the trees as the folder listing sees them (FileFunctions.h,
// fileList): regular files and folders, hidden entries (names starting with ".") left alone,
// linked folders never entered, listed or deleted through. A path in one tree maps to the other
// by replacing its leading root only, so a root name that recurs deeper inside the tree is kept.
//
// Before touching anything, each operation refuses (raising ScriptError) an empty argument, a
// source or master folder that does not exist, and two trees that are the same folder or lie one
// inside the other once both are resolved to absolute paths without links. A file is never
// copied onto itself: entries where both trees reach the same file are left alone. Files are
// replaced through a temporary sibling, so an interrupted copy never leaves half a file behind in
// place of a whole one. After each entry the pending-messages handler runs (if one is set).
#pragma once

#include <functional>
#include <string>

namespace ostrel::hostlib {

// Creates one folder (its parent must exist).
bool dirCreate(const std::string& NewDir);
// Creates the folder and every missing parent. Raises ScriptError "Cannot create empty directory"
// for "".
bool dirForce(const std::string& Dir);
// Removes an empty folder.
bool dirRemove(const std::string& Dir);
// Whether a folder of that name exists (links followed).
bool dirExists(const std::string& directory);

// Copies the tree Source into Destination (created with its parents): every folder, including
// empty ones, and every file, replacing files of the same name and keeping modification times.
// Each failed copy appends "Unable to copy file : <source> to <destination>" to the debug text
// as debugLog does, and the copy goes on.
void dirCopy(const std::string& Source, const std::string& Destination);
// Two-way: each file missing on one side is copied there; where both have it, the newer (by
// fileAge) replaces the older. Afterwards, folders of Destination that Source lacks and that hold
// nothing but folders are deleted. Failed copies are ignored.
void dirSync(const std::string& Source, const std::string& Destination);
// Makes Submissive a mirror of Master: files are exchanged as by dirSync (a newer submissive file
// replaces the master's copy); then submissive files the master lacks are deleted, and so are
// submissive folders the master lacks, with everything in them. Empty folders the master has are
// kept. Failed copies are ignored.
void dirMaster(const std::string& Master, const std::string& Submissive);

// Called after each entry of a tree operation so that windows can stay responsive; the host sets
// it to its message pump. Must not call the script. An empty function removes it.
void setPendingMessagesHandler(std::function<void()> handler);

}  // namespace ostrel::hostlib
