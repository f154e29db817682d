#pragma once

#include <QWidget>

#include "JournalModel.h"

class QComboBox;
class QLineEdit;
class QTimer;

namespace ormik {

// A journal tab's filter: "Вид" (one of the kinds the tab shows, or all), "Код" (the alarms
// tab only: one alarm code with its text, or all) and "Поиск" (a text found in what the
// rows say, case aside). A choice applies at once; the search when Enter is pressed or the
// typing pauses, so that the journal is not read at every key.
class JournalFilterBar : public QWidget {
  Q_OBJECT

 public:
  JournalFilterBar(JournalTab tab, QWidget* parent = nullptr);

  TabFilter filter() const;

  QComboBox& kinds() { return *kinds_; }
  // Null but on the alarms tab.
  QComboBox* codes() { return codes_; }
  QLineEdit& search() { return *search_; }

 signals:
  // The filter changed.
  void filterChanged(const ormik::TabFilter& filter);

 private:
  void changed();

  QComboBox* kinds_;
  QComboBox* codes_ = nullptr;
  QLineEdit* search_;
  QTimer* typingPause_;
};

}  // namespace ormik
