#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OrderFolderLook.h"
#include "WatchedFolder.h"

namespace ormik {

// One scale's orders folder, watched: inbox/ for new orders, done/ for results, rejected/
// for files that could not be taken. The file work runs on the long-work pool, one look at a
// time (the inbox watched); the GUI thread only learns what waits.
class OrderFolder : public WatchedFolder {
  Q_OBJECT

 public:
  explicit OrderFolder(QString dir, QObject* parent = nullptr);
  ~OrderFolder() override;

  const QString& dir() const { return dir_; }

  // The orders taken from the inbox, waiting to be started, by file name.
  const std::vector<WaitingOrder>& waiting() const { return waiting_; }
  // An order started: its id is never taken again, and its file stays in the inbox unread
  // until Finish() has written its result, however long that takes after its end.
  void Keep(const std::string& id, const QString& file);

  // Writes done/ID.json and done/ID.csv, each whole or not at all, then takes the order's
  // file out of the inbox. Tried again on later looks until it succeeds.
  void Finish(const QString& file, const std::string& id, const QByteArray& json,
              const QByteArray& csv);

 signals:
  void waitingChanged();
  void rejected(const QString& file, const QString& reason);
  void finished(const QString& id);
  // What the folder could not do, in Russian; an empty text when it works again.
  void problemChanged(const QString& text);

 private:
  struct Finishing {
    QString file;
    std::string id;
    QByteArray json;
    QByteArray csv;
  };
  struct LookResult;

  void Look() override;
  void Looked(const std::shared_ptr<LookResult>& result);

  QString dir_;
  bool doneListed_ = false;
  QHash<QString, FileStamp> decided_;
  std::vector<WaitingOrder> waiting_;
  std::set<std::string> doneIds_;
  std::map<std::string, QString> kept_;  // id → inbox file, until its result is written
  std::vector<Finishing> finishing_;
  QString problem_;
};

}  // namespace ormik
