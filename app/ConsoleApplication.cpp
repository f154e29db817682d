#include "ConsoleApplication.h"

#include "PortChoice.h"

namespace ormik {

ConsoleApplication::ConsoleApplication(const ConsoleOptions& options)
    : link_(QString::fromStdString(options.port), options.frameGapMs),
      journal_(options),
      program_(link_),
      journalView_(journal_, program_.window()),
      views_(journal_, program_.window()) {
  if (ConsoleEvents* events = journal_.events()) program_.AddObserver(*events);
  if (ConsoleEvents* sampler = views_.sampler()) program_.AddObserver(*sampler);
  QObject::connect(
      &link_, &QtSerialLink::faultChanged, &journal_,
      [this](LinkFault fault, const QString& text) { journal_.LinkChanged(fault, text); });
  journal_.Start();
  AttachPortChoice(program_.window(), link_);
}

}  // namespace ormik
