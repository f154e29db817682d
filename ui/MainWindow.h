#pragma once
// Interface of the console window, agreed between the window and the program entry.
// (The window's implementation fills this in.)

#include <QMainWindow>
#include <QString>

#include "WghtElements.h"

namespace ormik {

class TFrmMainWght;

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The controls the console drives, under their layout names.
  WghtElements& elements();
  // Routes panel clicks and the parameter edit's events to the console's handlers.
  void bindConsole(TFrmMainWght& console);
  // Status-bar panel 0: the link's state in plain words.
  void setLinkStatus(const QString& text);
};

}  // namespace ormik
