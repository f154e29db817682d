#pragma once

#include <QByteArray>
#include <string>

namespace ormik {

// Whether the person who started the program reads only its screen, as when it is started
// from a desktop entry: stderr is no terminal and a display is given (DISPLAY or
// WAYLAND_DISPLAY) that is not Qt's offscreen or minimal platform.
bool OnlyTheScreenIsRead(bool stderrIsTerminal, const QByteArray& platform, bool displayGiven);

// A start refused (an option or a value the console does not take, a role the person
// lacks): the message on stderr with the line that tells where the usage is and, where only
// the screen is read, in a box as well, which the person closes. Nothing else is started.
// Returns the usage error's exit status, 2.
int RefuseStart(const std::string& message, int argc, char* argv[]);

// The box of a start refused, on the application that exists; returns once it is closed.
void ShowStartRefusal(const std::string& message);

}  // namespace ormik
