#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BatchVerdict.h"

namespace ormik {

// The fewest places after the comma, from `places` up to three, that show `value` as it is:
// PlacesShowing(0.05, 2) == 2, PlacesShowing(0.06, 0) == 2, PlacesShowing(0.0605, 2) == 3.
int PlacesShowing(double value, int places);
// A Доза's kilograms in `places`, or more when they show it: "8,50 кг", "4,125 кг".
std::string DoseKgText(double kg, int places);

// The console's own alarm for a batch out of tolerance: "Партия 3 вне допуска: 12,100 кг
// при дозе 12,00 ± 0,05". The net with its reply's places, the dose and the tolerance with
// the dose field's, or more when the tolerance needs them (a percentage of the dose).
std::string ToleranceAlarmText(std::int64_t number, double netKg, int netPlaces, double doseKg,
                               int dosePlaces, double toleranceKg);
// The same for a recipe's component, its kilograms so far against its dose: "Компонент B: 2
// из 3 вне допуска: 34,00 кг при дозе 35,50 ± 0,20" (`stepText` as ComponentStepText).
std::string ComponentToleranceAlarmText(const std::string& stepText, double componentKg,
                                        int kgPlaces, double doseKg, int dosePlaces,
                                        double toleranceKg);
// The Доза a plain order started with is not confirmed: "Доза 12,00 кг заказа «З-17» не
// подтверждена: запись Дозы не ушла: её место в очереди заняла команда «Пуск»".
std::string StartDoseAlarmText(const std::string& orderId, double doseKg, int dosePlaces,
                               const std::string& reason);
// A recipe's sequence stopped: "Рецепт остановлен, B: 2 из 3: контроллер не принял Дозу …".
std::string RecipeHaltAlarmText(const std::string& stepText, const std::string& reason);

}  // namespace ormik
