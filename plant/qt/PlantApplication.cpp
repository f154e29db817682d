/*
 * Ties the overview's window to its two sources, and opens journal windows and the report dialog
 * on request. The database's answers come through looked and dbFailed, which update overview_,
 * then the status line and the window; the broker's feed is handed overview_ itself and its
 * signals go to the window. access_ holds the parameters for journals and reports; it is empty
 * when no database is given or its settings were refused, so openJournal and openReport test it
 * first. The constructor starts whichever sources are usable.
 */
#include "PlantApplication.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>

#include "PlantClock.h"
#include "PlantDbPoller.h"
#include "PlantLiveFeed.h"
#include "PlantReportDialog.h"
#include "ScaleJournalWindow.h"

namespace ormik {

namespace {

// The overview's looks are small; a statement that takes longer means the database is
// in trouble, and the window says so. A report or a journal's copy may read a year.
constexpr int kLookStatementMs = 5000;
constexpr int kLongStatementMs = 120000;

// Says only which sources the settings name, not whether they can be reached.
PlantSources SourcesOf(const PlantApplication::Settings& settings) {
  PlantSources sources;
  sources.mqttGiven = !settings.mqttUrl.empty();
  sources.dbGiven = !settings.plantDb.empty();
  return sources;
}

}  // namespace

// Members are built in the order the class declares them: overview_ reads settings_, not the
// parameter already moved from, and window_ needs overview_ in place. Keep that order in the
// class.
PlantApplication::PlantApplication(Settings settings)
    : settings_(std::move(settings)),
      overview_(SourcesOf(settings_)),
      window_(overview_),
      notice_(&window_),
      mirrors_(QDir::temp().filePath(QStringLiteral("ormik-plant-XXXXXX"))) {
  const PlantSources& sources = overview_.sources();
  connect(&window_, &PlantWindow::scaleActivated, this, &PlantApplication::openJournal);
  connect(&window_, &PlantWindow::reportRequested, this, &PlantApplication::openReport);

  // Set before the feed starts, so that it cannot overwrite a status the feed reports itself.
  window_.setMqttStatus(QString::fromStdString(MqttSourceText(sources, "MQTT: подключение…")));
  if (sources.mqttGiven) {
    PlantLiveFeed::Settings feed;
    feed.url = settings_.mqttUrl;
    feed.caFile = settings_.mqttCa;
    feed.credentialsPath = settings_.mqttCredentials;
    feed_ = std::make_unique<PlantLiveFeed>(std::move(feed), overview_, this);
    connect(feed_.get(), &PlantLiveFeed::scaleChanged, &window_, &PlantWindow::refreshScale);
    connect(feed_.get(), &PlantLiveFeed::connectionChanged, &window_, &PlantWindow::refreshAll);
    connect(feed_.get(), &PlantLiveFeed::statusChanged, this,
            [this](const QString& text, bool notice) {
              window_.setMqttStatus(text);
              if (notice) tell(text);
            });
    // Started after the connections are made, since a signal sent with no receiver is lost.
    feed_->Start();
  }

  window_.setDbStatus(QString::fromStdString(DbSourceText(sources, "")));
  if (sources.dbGiven) {
    std::string error;
    // The same database is described twice, differing only in the statement limit: 120000 ms for
    // journals and the report, 5000 ms for the poller's looks.
    access_ =
        PlantDbAccessOf(settings_.plantDb, settings_.plantDbCredentials, kLongStatementMs, error);
    const std::optional<PlantDbAccess> looks =
        PlantDbAccessOf(settings_.plantDb, settings_.plantDbCredentials, kLookStatementMs, error);
    if (!access_ || !looks) {
      // The first access may have succeeded where the second failed. Clearing it keeps the rule
      // that access_ is set only if the poller exists too.
      access_.reset();
      dbFailed(QString::fromStdString(error));
      tell(QStringLiteral("База завода: %1").arg(QString::fromStdString(error)));
    } else {
      PlantDbPoller::Settings poll;
      poll.access = *looks;
      poll.intervalMs = settings_.dbIntervalMs;
      poll.statementTimeoutMs = kLookStatementMs;
      poller_ = std::make_unique<PlantDbPoller>(std::move(poll), this);
      window_.setDbStatus(QStringLiteral("База завода: подключение к %1…")
                              .arg(QString::fromStdString(access_->place)));
      connect(poller_.get(), &PlantDbPoller::looked, this, &PlantApplication::looked);
      connect(poller_.get(), &PlantDbPoller::failed, this, &PlantApplication::dbFailed);
      connect(poller_.get(), &PlantDbPoller::warned, this, &PlantApplication::tell);
      connect(&window_, &PlantWindow::refreshRequested, poller_.get(), &PlantDbPoller::LookNow);
      poller_->Start();
    }
  }
  window_.refreshAll();
}

// The database's thread and the journals' windows go before the window they report to.
PlantApplication::~PlantApplication() {
  poller_.reset();
  feed_.reset();
  // Done by hand because the map holds plain pointers. mirrors_ is destroyed after this body, so
  // the directory the windows were given outlives them.
  for (auto& [scale, journal] : journals_) delete journal;
}

void PlantApplication::Show() {
  window_.show();
}

void PlantApplication::tell(const QString& text) {
  notice_.ShowError(text.toStdString());
}

void PlantApplication::looked(const DbLook& look) {
  // The overview is given the steady clock, which a change of the system time does not move; the
  // status line below shows the wall clock.
  overview_.Database(look, PlantSteadyMs());
  // access_ can be read unchecked: looks come from the poller, which is created only when access_
  // is set.
  window_.setDbStatus(QStringLiteral("База завода: %1, прочитана в %2")
                          .arg(QString::fromStdString(access_->place),
                               QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
  window_.refreshAll();
  // A journal's window offers the journals the database lists now.
  for (auto& [scale, journal] : journals_) {
    // A scale the database does not list now leaves its window with the streams it had.
    if (const DbScale* db = overview_.Db(scale.toStdString())) journal->setStreams(db->streams);
  }
}

void PlantApplication::dbFailed(const QString& why) {
  // The overview is told before refreshAll, so that the window refreshes from the new state.
  overview_.DatabaseFailed();
  window_.setDbStatus(QStringLiteral("База завода: %1; повтор через %2 с")
                          .arg(why)
                          .arg(settings_.dbIntervalMs / 1000));
  window_.refreshAll();
}

// Uses find because operator[] would insert a null entry, and looked calls through the entries
// without a null check.
ScaleJournalWindow* PlantApplication::journalWindow(const QString& scale) const {
  const auto found = journals_.find(scale);
  return found != journals_.end() ? found->second : nullptr;
}

void PlantApplication::openJournal(const QString& scale) {
  if (!access_) {
    tell(overview_.sources().dbGiven
             ? QStringLiteral("База завода недоступна: журнал весов %1 не открыть").arg(scale)
             : QStringLiteral("База завода не задана (--plant-db): журнал весов %1 не открыть")
                   .arg(scale));
    return;
  }
  const DbScale* db = overview_.Db(scale.toStdString());
  if (!db || db->streams.empty()) {
    tell(QStringLiteral("В базе завода нет журнала весов %1%2")
             .arg(scale,
                  overview_.sources().dbRead ? QString() : QStringLiteral(" (база не отвечает)")));
    return;
  }
  // A reference to the map's own slot: a first click inserts null here and the assignment below
  // fills it.
  ScaleJournalWindow*& journal = journals_[scale];
  if (!journal) {
    // A window of its own, kept for the next click: its copy of the journal is brought up,
    // not made again.
    journal = new ScaleJournalWindow(scale, *access_, mirrors_.path());
    // Closing must only hide the window; if it deleted it, journals_ would keep a dangling
    // pointer.
    journal->setAttribute(Qt::WA_DeleteOnClose, false);
    journal->setStreams(db->streams);
  } else {
    journal->refresh();
  }
  journal->show();
  // show does nothing for a window already visible, so one lying under others is raised and
  // activated as well.
  journal->raise();
  journal->activateWindow();
}

void PlantApplication::openReport() {
  if (!access_) {
    tell(overview_.sources().dbGiven
             ? QStringLiteral("База завода недоступна: отчёт по заводу не составить")
             : QStringLiteral("База завода не задана (--plant-db): отчёт по заводу не составить"));
    return;
  }
  if (!report_) report_ = new PlantReportDialog(*access_, &window_);
  // An open dialog keeps its list and status line; both are filled anew only when it is brought up
  // from hidden.
  if (!report_->isVisible()) {
    QStringList scales;
    for (const std::string& name : overview_.Names()) {
      // A name may be known without the database having it; such a scale is left out, as the
      // report is read from the database.
      if (overview_.Db(name)) scales << QString::fromStdString(name);
    }
    report_->setScales(scales);
    report_->statusLine().setText(!scales.isEmpty() ? QString()
                                  : overview_.sources().dbRead
                                      ? QStringLiteral("В базе завода пока нет весов")
                                      : QStringLiteral("База завода не отвечает: весы для отчёта "
                                                       "появятся, когда она ответит"));
  }
  report_->show();
  report_->raise();
  report_->activateWindow();
}

}  // namespace ormik
