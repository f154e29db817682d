#pragma once

#include <QLabel>
#include <array>

#include "DisplayElement.h"

namespace ormik {

// The two text panels of the window's status bar. Panel 0 shows the link's state, with the
// console's note on a silent controller in front of it, so that a long device name cannot
// push the note out of the panel's fixed width.
class StatusBarLabels : public StatusBar {
 public:
  StatusBarLabels(QLabel& panel0, QLabel& panel1)
      : panels_{&panel0, &panel1}, clockText_(panel1.text()) {}

  void SetPanelText(int index, const std::string& text) override;
  void SetLinkNote(const std::string& text) override;
  // The link's state in plain words, from the serial link.
  void SetLinkText(const QString& text);
  // A note of the program's own after the clock in panel 1 (the person's rights, the plant
  // database's lag); an empty text takes it away. A note longer than the panel leaves room
  // for ends in "…" rather than being cut off at the panel's edge, its whole text in the
  // panel's tooltip.
  void SetClockNote(const QString& text);
  // Fits panel 1's note to the panel's width again (after the panel was resized).
  void Refit() { ShowPanel1(); }

 private:
  void ShowPanel0();
  void ShowPanel1();

  std::array<QLabel*, 2> panels_;
  QString linkText_;
  QString linkNote_;
  QString clockText_;
  QString clockNote_;
};

}  // namespace ormik
