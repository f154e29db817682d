#pragma once

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QString>
#include <QWidget>

namespace ormik {

// Where a file the operator saves is first offered: the documents folder, never the
// working folder the console happened to be started in.
inline QString InDocumentsFolder(const QString& name) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() ? name : QDir(documents).filePath(name);
}

// The save dialog of every export and report. Qt's own dialog, not the desktop's: it speaks
// Russian through Qt's catalogues whatever LANG says, where a desktop's dialog follows LANG.
inline QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& name,
                              const QString& filter) {
  return QFileDialog::getSaveFileName(parent, title, InDocumentsFolder(name), filter, nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

}  // namespace ormik
