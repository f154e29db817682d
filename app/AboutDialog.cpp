/*
 * Builds the F1 dialog and fills its labels from three sources: the software's identity, the
 * person's rights and the journal's event count. The identity is redrawn when the service signals
 * that it is known, and the rights are read once at construction. The count is read on a worker
 * and handed back to the GUI thread. Two flags, touched on the GUI thread, keep one read running
 * at a time and remember that another is due.
 */
#include "AboutDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "JournalReader.h"
#include "JournalService.h"
#include "LongWorkPool.h"
#include "RoleGrant.h"
#include "SoftwareRecords.h"
#include "SoftwareService.h"

namespace ormik {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString PartTitle(const SoftwareFile& file) {
  for (const SoftwarePart& part : kSoftwareParts) {
    if (std::string(part.key) == file.key) return Q(part.title);
  }
  return {};
}

QLabel* Selectable(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

AboutDialog::AboutDialog(SoftwareService& software, const RoleGrant& roles, JournalService& journal,
                         QWidget* parent)
    : QDialog(parent), software_(software), journal_(journal) {
  setWindowTitle(QStringLiteral("О программе"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("ОРМИК — консоль оператора весов"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  softwareText_ = Selectable(this);
  layout->addWidget(softwareText_);
  count_ = Selectable(this);
  layout->addWidget(count_);
  rights_ = Selectable(this);
  rights_->setText(
      QStringLiteral("Права: %1\n%2").arg(Q(roles.StatusText()), Q(roles.DetailText())));
  layout->addWidget(rights_);
  if (journal.enabled()) {
    layout->addWidget(new QLabel(
        QStringLiteral("Журнал: %1").arg(QDir::toNativeSeparators(journal.path())), this));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(&software, &SoftwareService::known, this, &AboutDialog::showSoftware);
  if (JournalWriter* writer = journal.writer()) {
    connect(writer, &JournalWriter::committed, this, [this] {
      // A hidden dialog skips the read, as showEvent loads the count again when it is next shown.
      if (isVisible()) loadCount();
    });
  }
  showSoftware();
  resize(720, sizeHint().height());
}

// Collects whatever labels the dialog holds, title included, so a label added later appears here
// without a change.
QString AboutDialog::text() const {
  QStringList lines;
  for (const QLabel* label : findChildren<QLabel*>()) lines << label->text();
  return lines.join(u'\n');
}

void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  software_.Start();  // not hashed yet when no journal keeps the program's start
  loadCount();
}

void AboutDialog::showSoftware() {
  const std::optional<SoftwareIdentity>& software = software_.identity();
  if (!software) {
    softwareText_->setText(
        QStringLiteral("ПО: %1, контрольная сумма считается…").arg(QStringLiteral(ORMIK_VERSION)));
    return;
  }
  QStringList lines{Q(software->Line())};
  for (const SoftwareFile& file : software->files) {
    // The first row of kSoftwareParts stands for the program itself, for which being loaded or not
    // means nothing. The other files count as modules.
    const bool module = std::string(file.key) != kSoftwareParts[0].key;
    QString state = PartTitle(file);
    if (module && !file.path.empty()) {
      state += file.loaded ? QStringLiteral(", загружен") : QStringLiteral(", не загружен");
    }
    // All three values go in by one arg() call, so a percent sign with a digit in a file name is
    // not taken for a placeholder.
    lines << QStringLiteral("%1 (%2): %3")
                 .arg(Q(file.name), state,
                      file.sha256.empty() ? Q(file.problem)
                                          : QStringLiteral("SHA-256 ") + Q(file.sha256));
    if (!file.path.empty())
      lines << QStringLiteral("    ") + QDir::toNativeSeparators(Q(file.path));
  }
  softwareText_->setText(lines.join(u'\n'));
}

void AboutDialog::loadCount() {
  if (!journal_.enabled()) {
    count_->setText(QStringLiteral("Счётчик событий: журнал не ведётся"));
    return;
  }
  if (counting_) {
    // Commits arriving during a read fold into one more read: three of them set the flag three
    // times, and the running read starts a single new one when it ends.
    countAgain_ = true;
    return;
  }
  counting_ = true;
  countAgain_ = false;
  if (count_->text().isEmpty()) count_->setText(QStringLiteral("Счётчик событий: читается…"));
  // The dialog may be closed and deleted before the worker is done. The worker only carries this
  // pointer along and gets its own copy of the path; the pointer is tested back on the GUI thread.
  QPointer<AboutDialog> self(this);
  (void)QtConcurrent::run(&LongWorkPool(), [path = journal_.path(), self] {
    JournalReader journal(path, "about");
    const std::optional<std::int64_t> count = journal.eventCount();
    const QString text =
        count ? QStringLiteral("Счётчик событий: %1").arg(*count)
              : QStringLiteral("Счётчик событий: не читается (%1)").arg(journal.error());
    // Posted to the application object, which outlives the dialog, so that the labels and flags
    // are touched on the GUI thread only.
    QMetaObject::invokeMethod(
        qApp,
        [self, text] {
          if (!self) return;
          // Cleared before the possible loadCount() below, which would otherwise see a read still
          // running and merely set countAgain_ again.
          self->counting_ = false;
          self->count_->setText(text);
          if (self->countAgain_) self->loadCount();
        },
        Qt::QueuedConnection);
  });
}

void AttachAboutDialog(QWidget& window, SoftwareService& software, const RoleGrant& roles,
                       JournalService& journal) {
  // The pointer is shared because the handler must assign to it across key presses. It turns null
  // when the closed dialog is deleted, and the next F1 builds a new one.
  auto open = std::make_shared<QPointer<AboutDialog>>();
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &window);
  f1->setContext(Qt::ApplicationShortcut);
  QObject::connect(f1, &QShortcut::activated, &window,
                   [&window, &software, &roles, &journal, open] {
                     if (!*open) {
                       *open = new AboutDialog(software, roles, journal, &window);
                       (*open)->setAttribute(Qt::WA_DeleteOnClose);
                     }
                     (*open)->show();
                     (*open)->raise();
                     (*open)->activateWindow();
                   });
}

}  // namespace ormik
