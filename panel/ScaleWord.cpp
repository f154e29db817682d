/*
 * Gives the Russian text for each scale word; a value outside the enum gives an empty text.
 */
#include "ScaleWord.h"

namespace ormik {

std::string ScaleWordText(ScaleWord word) {
  switch (word) {
    case ScaleWord::Idle:
      return "Ожидание";
    case ScaleWord::Dosing:
      return "Дозирование";
    case ScaleWord::Alarm:
      return "Авария";
    case ScaleWord::NoLink:
      return "Нет связи";
  }
  return {};
}

}  // namespace ormik
