#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "PaperLines.h"

class QLabel;
class QPushButton;

namespace ormik {

// "Талон партии": the ticket of one batch of the journal, read on a worker as the dialog
// opens and shown as it will be printed, then written to PDF or printed.
class BatchTicketDialog : public QDialog {
  Q_OBJECT

 public:
  BatchTicketDialog(QString journalPath, qint64 seq, QString scaleName, QWidget* parent = nullptr);

  qint64 seq() const { return seq_; }
  // The ticket once read; none while it is read or when it could not be.
  const std::optional<PaperLines>& paper() const { return paper_; }
  // Writes the ticket read to `path` on a worker, as "PDF…" does once the file is chosen.
  void startPdf(const QString& path);
  // Told the status line's text when the ticket has been read, written or has failed.
  std::function<void(const QString& status)> onDone;
  QLabel& statusLine() { return *status_; }

 private:
  void load();
  void finish(const QString& status);
  void saveAsPdf();
  void print();

  QString journalPath_;
  qint64 seq_;
  QString scaleName_;
  std::optional<PaperLines> paper_;
  QLabel* preview_;
  QLabel* status_;
  QPushButton* pdf_;
  QPushButton* print_;
};

}  // namespace ormik
