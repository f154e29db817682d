/*
 * Builds the CSV of an order's result in memory: label and value lines first, then for a recipe a
 * table of components, then a row per batch, with an empty line between the blocks. Dose orders
 * and recipe orders share most of the head but describe their plan differently, and recipes get
 * two more batch columns. Rows are put together as string lists and handed to AppendCsvLine, with
 * text from outside passed through Outside() first. The result is only read, and saving the bytes
 * is left to the caller.
 */
#include "OrderResultCsv.h"

#include <QString>
#include <QStringList>
#include <algorithm>

#include "CsvText.h"
#include "JournalFormat.h"
#include "OrderTexts.h"
#include "RecipeComponents.h"
#include "RecordText.h"

namespace ormik {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
// For cells whose text was not made here, such as names, notes and reasons: a spreadsheet may run
// a cell that begins with an equals sign as a formula. Q() alone only converts from UTF-8, so a
// new field from the order file belongs here.
QString Outside(const std::string& text) {
  return InertCsvText(Q(text));
}

}  // namespace

// A missing optional value drops its whole line in the head, but leaves an empty cell in the
// tables, where the columns have to stay aligned.
QByteArray OrderResultCsv(const OrderResult& result) {
  const ProductionOrder& order = result.order;
  // Kilograms are given to three places and percent to two, each with its unit. Only the dose
  // branch below prints this text.
  const QString tolerance = order.tolerance.unit == Tolerance::Unit::Kg
                                ? Q(DecimalText(order.tolerance.value, 3)) + QStringLiteral(" кг")
                                : Q(DecimalText(order.tolerance.value, 2)) + QStringLiteral(" %");
  // A plan counted in batches takes precedence over one in kilograms; with neither set, the total
  // is written as zero.
  const QString planned =
      order.batches ? QString::number(*order.batches) + QStringLiteral(" партий")
                    : Q(DecimalText(order.totalKg.value_or(0.0), 3)) + QStringLiteral(" кг");

  // The mark has to be the very first bytes, since Excel looks for it only at the start of the
  // file.
  QByteArray csv(kCsvBom);
  const auto line = [&csv](const QStringList& fields) { AppendCsvLine(csv, fields); };
  line({QStringLiteral("Заказ"), Outside(order.id)});
  line({QStringLiteral("Продукт"), Outside(order.product)});
  line({QStringLiteral("Партия продукта"), Outside(order.lot)});
  if (!order.customer.empty()) line({QStringLiteral("Заказчик"), Outside(order.customer)});
  if (!order.note.empty()) line({QStringLiteral("Примечание"), Outside(order.note)});
  if (order.IsRecipe()) {
    // The id is written even when the order carries no recipe body; the name cell is then empty.
    line({QStringLiteral("Рецепт"), Outside(order.recipeId),
          Outside(order.recipe ? order.recipe->name : std::string())});
    line({QStringLiteral("Масштаб"), Q(DecimalText(order.scale, PlacesShowing(order.scale, 0)))});
    line({QStringLiteral("План"), QString::number(RecipeRuns(order)) + QStringLiteral(" раз")});
  } else {
    line({QStringLiteral("Доза, кг"), Q(DecimalText(order.doseKg, 3))});
    line({QStringLiteral("Допуск"), QStringLiteral("± ") + tolerance});
    line({QStringLiteral("План"), planned});
    // Whether the controller confirmed the Доза the order started with, as the JSON's
    // dose_confirmed says it.
    if (const std::optional<bool> confirmed = result.startDose.Confirmed()) {
      // Three outcomes: no line when there is no answer, «да» with an empty third cell, or «нет»
      // with the reason in it.
      line({QStringLiteral("Доза подтверждена"),
            *confirmed ? QStringLiteral("да") : QStringLiteral("нет"),
            *confirmed ? QString() : Outside(result.startDose.Why())});
    }
  }
  line({QStringLiteral("Статус"), Q(OrderStatusText(OrderEndName(result.status)))});
  line({QStringLiteral("Начат"), Q(IsoFieldText(result.started)), Outside(result.startedBy)});
  line({QStringLiteral("Окончен"), Q(IsoFieldText(result.ended)), Outside(result.endedBy)});
  line({QStringLiteral("Итого, кг"), Q(DecimalText(result.KgDone(), result.KgPlaces()))});
  line({QStringLiteral("В допуске"), QString::number(result.InTolerance())});
  line({QStringLiteral("Вне допуска"), QString::number(result.OutOfTolerance())});
  line({QStringLiteral("Журнал"), Outside(result.stream)});
  const bool recipe = order.IsRecipe();
  if (recipe) {
    // The components as the result's JSON gives them: what each was to get and got.
    csv += "\r\n";
    // Nine columns; the rows below have to give nine cells in the same order.
    line({QStringLiteral("Замес"), QStringLiteral("№"), QStringLiteral("Компонент"),
          QStringLiteral("Доза, кг"), QStringLiteral("Допуск, кг"), QStringLiteral("Набрано, кг"),
          QStringLiteral("Отклонение, кг"), QStringLiteral("Вердикт"), QStringLiteral("Партий")});
    for (const ComponentResult& c : result.Components()) {
      // The weight got and its deviation share these places so that they can be compared: a
      // component with 1 place is shown with 2, one with 3 keeps 3.
      const int places = std::max(c.places, 2);
      // A component without batches has an empty deviation cell, because a figure there would read
      // as a real shortfall from a weighing that never took place. The mark for a continued
      // component joins the verdict in one cell, so it needs no column of its own.
      line({QString::number(c.step.run), QString::number(c.step.component), Outside(c.name),
            Q(DecimalText(c.targetKg, PlacesShowing(c.targetKg, 2))),
            Q(DecimalText(c.toleranceKg, PlacesShowing(c.toleranceKg, 2))),
            Q(DecimalText(c.actualKg, places)),
            c.batches.empty() ? QString() : Q(DecimalText(c.DeviationKg(), places)),
            Q(VerdictText(c.verdict ? VerdictName(*c.verdict) : std::string())) +
                (c.continued ? QStringLiteral(", продолжено") : QString()),
            QString::number(c.batches.size())});
    }
  }
  csv += "\r\n";
  QStringList header = {QStringLiteral("№"),         QStringLiteral("Время"),
                        QStringLiteral("Нетто, кг"), QStringLiteral("Вердикт"),
                        QStringLiteral("Отметки"),   QStringLiteral("Запись"),
                        QStringLiteral("Хэш")};
  // These two headings pair with the two cells added to each row under the same condition; change
  // them together.
  if (recipe) header << QStringLiteral("Компонент") << QStringLiteral("Коррекция");
  line(header);
  // Rows are numbered from 1 by their place in the result, apart from the batch's own seq, which
  // goes under «Запись».
  std::int64_t number = 0;
  for (const OrderBatch& batch : result.batches) {
    // As the journal's Партии tab says it: unobserved first, since it says more.
    const QString flags = batch.unobserved ? QString::fromUtf8(kUnobservedText)
                          : batch.afterGap ? QString::fromUtf8(kAfterGapText)
                                           : QString();
    // Each weight is shown with the places stored for its own batch, so rows may differ in
    // precision.
    QStringList fields = {
        QString::number(++number),
        Q(IsoFieldText(batch.at)),
        Q(DecimalText(batch.netKg, batch.places)),
        Q(VerdictText(batch.verdict ? VerdictName(*batch.verdict) : std::string())),
        flags,
        QString::number(batch.seq),
        Q(batch.hash)};
    // Both cells are added even when empty: a batch without a step leaves the component blank, and
    // one that is no correction leaves the last cell blank. A batch of component 2 shows the
    // number, a space and the name.
    if (recipe) {
      fields << (batch.step ? QString::number(batch.step->component) + QStringLiteral(" ") +
                                  Outside(batch.component)
                            : QString())
             << (batch.correction ? QStringLiteral("да") : QString());
    }
    line(fields);
  }
  return csv;
}

}  // namespace ormik
