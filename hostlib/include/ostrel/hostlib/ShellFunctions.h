// Host functions that start programs and open documents. Nothing here goes through a shell:
// programs get an argument vector, so text from the script is never read as shell syntax.
//
// Documents and verbs go to the desktop: "print" to lp, every other verb to xdg-open (which opens
// with the associated program). A document name starting with "-" gets "./" before it, so no
// program reads it as an option. With OSTREL_TRANSCRIPT naming a file, these requests are
// appended to it as JSON lines ({"kind":"ShellVerb","verb":...,"document":...,"run":[the
// program and its arguments]}) instead of being carried out, so headless runs and tests never
// open anything.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::hostlib {

// Starts the program `cmdline` (taken whole, not split at blanks) with one argument per line of
// `params`, and returns at once. The window type is a request to the desktop that a program
// started from an argument vector cannot pass on, so it is accepted and ignored. Raises
// ScriptError "Failed to execute "<program>": <reason>" when the program cannot be started.
void ShellRun(const std::string& cmdline, const std::string& params, std::int32_t WindowType);
// The same, returning when the program has ended.
void ShellRunWait(const std::string& cmdline, const std::string& params, std::int32_t WindowType);

// Performs `Verb` on `Document` through the desktop; "" as Document does nothing. Params, when
// given, are passed to Document itself when it is an executable file and the verb opens it
// (split by splitCommandLine's rules); otherwise they are not used. Never reports failure.
void ShellVerb(const std::string& Verb, const std::string& Document);
void ShellVerbParams(const std::string& Verb, const std::string& Document, const std::string& Params);
// Opens a file, folder or URL with its associated program.
void shellOpen(const std::string& doc);

// Runs the command line (split into program and arguments by splitCommandLine, Processes.h),
// waits for its end, and puts its standard output into outstr. True when it ran and ended with
// exit code 0; false for an empty or badly quoted command line or a program that cannot start.
bool shellRunCommand(const std::string& cmdline, std::string& outstr);

}  // namespace ostrel::hostlib
