/*
 * Translates a system error by working back from its text, since no error code comes with it. Each
 * code in the table is turned into the C library's English wording and compared with the message;
 * the first match gives the Russian text. "No such file or directory", for example, matches
 * ENOENT.
 */
#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <locale.h>
#endif

namespace ormik {

namespace {

struct SystemError {
  int code;
  const char* russian;
};

// The errors opening and setting up a serial device can end in.
constexpr SystemError kErrors[] = {
    {ENOTTY, "это не последовательный порт: устройство не принимает его настройку"},
    {ENOENT, "нет такого файла или каталога"},
    {EACCES, "доступ запрещён"},
    {EPERM, "операция не разрешена"},
    {EBUSY, "устройство занято"},
    {EIO, "ошибка ввода-вывода"},
    {ENXIO, "нет такого устройства или адреса"},
    {ENODEV, "нет такого устройства"},
    {EISDIR, "это каталог"},
    {ENOTDIR, "часть пути не является каталогом"},
    {EAGAIN, "ресурс временно недоступен"},
    {EINVAL, "недопустимый аргумент"},
    {EROFS, "файловая система только для чтения"},
    {ELOOP, "слишком много символических ссылок"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ENOMEM, "не хватает памяти"},
    {EMFILE, "открыто слишком много файлов"},
    {ETIMEDOUT, "время ожидания истекло"},
};

// The C library's text of `code` in its own English, whatever the process's locale.
QString EnglishText(int code) {
#ifdef Q_OS_UNIX
  // Created once and kept for the life of the process. If newlocale fails, the plain strerror
  // below is used, which follows the process's locale.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c) return QString::fromLocal8Bit(strerror_l(code, c));
#endif
  return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

QString RussianSystemError(const QString& text) {
  // Trimmed for the comparison only: an unknown text goes back with its spaces intact.
  const QString trimmed = text.trimmed();
  for (const SystemError& e : kErrors) {
    if (trimmed.compare(EnglishText(e.code), Qt::CaseInsensitive) == 0) {
      return QString::fromUtf8(e.russian);
    }
  }
  return text;
}

}  // namespace ormik
