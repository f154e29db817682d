#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace ormik {

// A folder other programs write into, looked at one look at a time: when the watcher says
// it changed, every few seconds in case a change notice was lost (a network folder, a
// watcher out of its own resources), and when asked. A look asked for while one runs comes
// after it, once. What a look does is the subclass's; it runs off the GUI thread and ends
// with LookDone() on it.
class WatchedFolder : public QObject {
  Q_OBJECT

 public:
  // How often the folder is looked at when the watcher says nothing.
  static constexpr int kRescanMs = 5000;

  WatchedFolder(QString watched, QObject* parent = nullptr);

  // Looks now, then on changes and every kRescanMs.
  void Start();
  // Looks now (after the look under way, if one is).
  void LookNow();

 protected:
  // One look; it ends with LookDone().
  virtual void Look() = 0;
  // The look under way ended. The folder is watched once a look has made it; what came
  // between that look and the watch is found by one more.
  void LookDone();

 private:
  void Begin();

  QString watched_;
  QFileSystemWatcher watcher_;
  QTimer rescan_;
  bool looking_ = false;
  bool lookAgain_ = false;
};

}  // namespace ormik
