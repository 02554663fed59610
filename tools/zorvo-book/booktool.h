#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorvo::booktool {

enum ExitStatus : int {
    ExitOk = 0,
    ExitProblems = 1, // check found problems
    ExitBadInput = 2, // bad command line, bad manifest, unreadable file, wrong password
};

// Where the tool's lines go and how it asks for a password; the program
// wires them to the terminal, the tests to lists.
struct ToolIo {
    std::function<void(const QString &line)> out;
    std::function<void(const QString &line)> err;
    // Asks on the terminal without echo; nothing when there is no terminal.
    std::function<std::optional<QString>(const QString &prompt)> askPassword;
    // One line of standard input, for --password-stdin; nothing at its end.
    std::function<std::optional<QString>()> readLine;
};

// Runs one command; `arguments` leave out the program's name.
int runBookTool(const QStringList &arguments, const ToolIo &io);

} // namespace zorvo::booktool
