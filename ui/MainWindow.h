#pragma once
// The console window: every control of the layout, bound to the console's elements.

#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>

#include "WghtElements.h"

class QLabel;

namespace ormik {

class TFrmMainWght;
class BevelPanel;
class GroupFrame;
class ParamLineEdit;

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
  // Its tooltip: what else the operator may want to know (the journal's state).
  void setLinkStatusToolTip(const QString& text);
  // One part of that tooltip, under `key` ("journal", "network"): the parts are shown in
  // the order of their keys, one per line; an empty text removes its part.
  void setAuxiliaryStatus(const QString& key, const QString& text);

 private:
  struct Controls;
  struct Adapters;

  void buildLayout();

  std::unique_ptr<Controls> controls_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<QObject> binding_;
  std::map<QString, QString> auxiliaryStatus_;
};

}  // namespace ormik
