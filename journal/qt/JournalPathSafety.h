#pragma once

#include <QString>

namespace ormik {

// Why the console must not keep a journal at `path`, in the operator's words, or empty
// when it may: the path is a symbolic link (whoever made it chooses which file the
// console overwrites), or its folder may be written by anyone without the sticky bit
// (anyone may put such a link there, or swap the file). Other folders on the way are the
// system's and the user's own and are not judged.
QString UnsafeJournalPathReason(const QString& path);

}  // namespace ormik
