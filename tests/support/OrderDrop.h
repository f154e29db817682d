#pragma once
// An order dropped into a scale's orders folder as ERP is told to write it.

#include <QDir>
#include <QFile>
#include <QString>

namespace ormik::test {

// Under a temporary name in the inbox, then renamed to `name`; false when it cannot be.
inline bool DropOrder(const QString& ordersDir, const QString& name, const QByteArray& json) {
  const QString inbox = ordersDir + QStringLiteral("/inbox");
  if (!QDir().mkpath(inbox)) return false;
  QFile file(inbox + "/." + name + ".tmp");
  if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) return false;
  file.close();
  return QFile::rename(file.fileName(), inbox + "/" + name);
}

}  // namespace ormik::test
