#pragma once

#include <QDialog>

class QLabel;

namespace ormik {

class JournalService;
class RoleGrant;
class SoftwareService;

// "О программе" (F1): the software's identity (the version, the SHA-256 of the program and
// of each module, whether it is loaded), the event counter as the journal has it (read on a
// worker, again after each commit while shown), and the person's rights.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  AboutDialog(SoftwareService& software, const RoleGrant& roles, JournalService& journal,
              QWidget* parent = nullptr);

  // What it says now, as plain text.
  QString text() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showSoftware();
  void loadCount();

  SoftwareService& software_;
  JournalService& journal_;
  QLabel* softwareText_;
  QLabel* count_;
  QLabel* rights_;
  bool counting_ = false;
  bool countAgain_ = false;
};

// Opens the dialog from the window with F1 (one at a time).
void AttachAboutDialog(QWidget& window, SoftwareService& software, const RoleGrant& roles,
                       JournalService& journal);

}  // namespace ormik
