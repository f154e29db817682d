#pragma once

#include <QObject>
#include <QString>
#include <string>

namespace ormik::sim {

// The controller's end of the serial line.
class SimLine : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SimLine() override = default;

  virtual void Write(const std::string& bytes) = 0;
  // The device the console should open.
  virtual QString DeviceName() const = 0;

 signals:
  void received(const std::string& bytes);
};

}  // namespace ormik::sim
