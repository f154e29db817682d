#pragma once

#include <QString>

namespace ormik {

// A system error as Qt reports it (the C library's English text, "Inappropriate ioctl for
// device") in Russian, for the operator. Texts it does not know, and texts already in
// Russian, come back as they are.
QString RussianSystemError(const QString& text);

}  // namespace ormik
