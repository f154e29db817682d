#pragma once

#include <QFutureWatcher>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "PlantDbAccess.h"
#include "PlantDbLook.h"
#include "StreamMirror.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ormik {

class FittedLabel;
class JournalPanel;

// One scale's batches, alarms and actions from the plant database, in the console's own
// journal tabs (JournalPanel: the same models, columns, texts and filters, its CSV export,
// its shift report and batch tickets). The tabs read a copy of the scale's journal that a
// worker brings up from the database (StreamMirror), at the opening and every few seconds
// while the window is shown, so that the database is never read on the GUI thread. A scale
// with several journals (another PC, a journal begun afresh) offers each; the latest first.
class ScaleJournalWindow : public QWidget {
  Q_OBJECT

 public:
  ScaleJournalWindow(QString scale, PlantDbAccess access, QString mirrorFolder,
                     QWidget* parent = nullptr);
  ~ScaleJournalWindow() override;

  // The scale's journals as the database lists them now, the latest first.
  void setStreams(const std::vector<DbStream>& streams);
  // Brings the copy up from the database now (also every few seconds while shown).
  void refresh();

  const QString& scale() const { return scale_; }
  // The tabs, once the first copy is done; null before.
  JournalPanel* panel() const { return panel_; }
  QLabel& statusLine() { return *status_; }
  QComboBox& streamChoice() { return *streams_; }
  bool copying() const { return watcher_ != nullptr; }
  // The copy's file of the journal shown.
  QString mirrorPath() const;

  static constexpr int kRefreshMs = 10000;

 signals:
  // A copy ended (for the tests); `ok` when it brought the file up.
  void copied(bool ok);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void chooseStream(int index);
  void copyDone(const MirrorCopy& result);
  void makePanel();

  QString scale_;
  PlantDbAccess access_;
  QString folder_;
  std::vector<DbStream> known_;
  std::string stream_;  // the journal shown
  FittedLabel* title_;
  QComboBox* streams_;
  QLabel* status_;
  QPushButton* refreshButton_;
  QVBoxLayout* layout_;
  QVBoxLayout* panelBox_;
  std::string copyingStream_;  // the journal the copy under way is of
  JournalPanel* panel_ = nullptr;
  QFutureWatcher<MirrorCopy>* watcher_ = nullptr;
  bool again_ = false;  // a refresh was asked while a copy ran
  QTimer timer_;
};

}  // namespace ormik
