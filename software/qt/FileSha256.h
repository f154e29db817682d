#pragma once

#include <QString>
#include <string>

namespace ormik {

// The SHA-256 of the file, in lowercase hexadecimal as sha256sum writes it, read in pieces;
// empty, with `error` in Russian, when it cannot be read. A file of the program's size takes
// tens of milliseconds: call it on a worker, never on the thread that polls.
std::string FileSha256(const QString& path, QString* error = nullptr);

// The running program's own file. On Linux "/proc/self/exe", which reads the program that
// runs even when its file on disk has been replaced since; `shownPath` then says where it
// was started from. Works before any QCoreApplication exists.
QString ExecutableToHash(QString* shownPath);

}  // namespace ormik
