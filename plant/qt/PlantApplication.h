#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "PlantDbAccess.h"
#include "PlantOverview.h"
#include "PlantWindow.h"
#include "QtErrorReport.h"

namespace ormik {

class PlantDbPoller;
class PlantLiveFeed;
class PlantReportDialog;
class ScaleJournalWindow;

// The plant overview running: the window and its tiles, the broker's feed, the database's
// looks on their thread, a scale's journal window when its tile is clicked, the report
// dialog. Either source may be missing or silent: the window says what it lacks.
class PlantApplication : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    std::string mqttUrl;  // empty: no broker
    std::string mqttCa;
    QString mqttCredentials;
    std::string plantDb;  // empty: no database
    QString plantDbCredentials;
    int dbIntervalMs = 5000;
  };

  explicit PlantApplication(Settings settings);
  ~PlantApplication() override;

  void Show();
  PlantWindow& window() { return window_; }
  PlantOverview& overview() { return overview_; }
  // The scale's journal window, once its tile has been clicked; null before.
  ScaleJournalWindow* journalWindow(const QString& scale) const;
  PlantReportDialog* reportDialog() const { return report_; }
  QMessageBox* openNotice() const { return notice_.openBox(); }

  void openJournal(const QString& scale);
  void openReport();

 private:
  void looked(const DbLook& look);
  void dbFailed(const QString& why);
  void tell(const QString& text);

  Settings settings_;
  PlantOverview overview_;
  PlantWindow window_;
  QtErrorReport notice_;
  std::unique_ptr<PlantLiveFeed> feed_;
  std::optional<PlantDbAccess> access_;
  std::unique_ptr<PlantDbPoller> poller_;
  // The copies of the journals shown, the overview's own, gone with it.
  QTemporaryDir mirrors_;
  std::map<QString, ScaleJournalWindow*> journals_;
  PlantReportDialog* report_ = nullptr;
};

}  // namespace ormik
