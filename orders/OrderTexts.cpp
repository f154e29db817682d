/*
 * Builds the Russian texts the console shows for doses and alarms. Both tolerance alarms share one
 * tail, OutOfToleranceText, and differ only in how they name the batch or component; PlacesShowing
 * keeps a rounded figure from misstating a dose or a tolerance.
 */
#include "OrderTexts.h"

#include <cmath>

#include "JournalFormat.h"

namespace ormik {

int PlacesShowing(double value, int places) {
  // Both sides are scaled to whole numbers, so no doubles are compared. For 0.06 from 0 places: 0
  // against 60, then 1000 against 600, then 6000 against 6000, which gives 2. Anything finer than
  // a gram is rounded away first.
  for (int p = places; p < 3; ++p) {
    const double scale = std::pow(10.0, p);
    if (std::llround(value * scale) * 1000 ==
        std::llround(value * 1000) * static_cast<std::int64_t>(scale)) {
      return p;
    }
  }
  return 3;
}

std::string DoseKgText(double kg, int places) {
  return DecimalText(kg, PlacesShowing(kg, places)) + " кг";
}

namespace {

std::string OutOfToleranceText(double kg, int kgPlaces, double doseKg, int dosePlaces,
                               double toleranceKg) {
  // Only the tolerance may gain places: 1 % of 12.5 kg with two places is shown as 0,125.
  return " вне допуска: " + DecimalText(kg, kgPlaces) + " кг при дозе " +
         DecimalText(doseKg, dosePlaces) + " ± " +
         DecimalText(toleranceKg, PlacesShowing(toleranceKg, dosePlaces));
}

}  // namespace

std::string ToleranceAlarmText(std::int64_t number, double netKg, int netPlaces, double doseKg,
                               int dosePlaces, double toleranceKg) {
  return "Партия " + std::to_string(number) +
         OutOfToleranceText(netKg, netPlaces, doseKg, dosePlaces, toleranceKg);
}

std::string ComponentToleranceAlarmText(const std::string& stepText, double componentKg,
                                        int kgPlaces, double doseKg, int dosePlaces,
                                        double toleranceKg) {
  return "Компонент " + stepText +
         OutOfToleranceText(componentKg, kgPlaces, doseKg, dosePlaces, toleranceKg);
}

std::string StartDoseAlarmText(const std::string& orderId, double doseKg, int dosePlaces,
                               const std::string& reason) {
  return "Доза " + DoseKgText(doseKg, dosePlaces) + " заказа «" + orderId +
         "» не подтверждена: " + reason;
}

std::string RecipeHaltAlarmText(const std::string& stepText, const std::string& reason) {
  return "Рецепт остановлен, " + stepText + ": " + reason;
}

}  // namespace ormik
