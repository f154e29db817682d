#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "WallClock.h"

namespace ormik {

// A field's value: null, a flag, a whole number, a real number or a text.
using JournalValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

struct JournalField {
  std::string key;
  JournalValue value;
};

// One record of the plant's work. Kinds and their fields (keys in this order):
//   program_start    version, port, journal, user
//   unclean_stop     last_seq, last_at              (the previous run did not end cleanly)
//   program_stop     -
//   batch            net_kg, sum_before_kg, sum_after_kg, total_t, dose, dose_kg,
//                    residual, residual_kg, after_gap
//   dosing_start     -
//   dosing_stop      batches, dosed_kg
//   alarm_begin      code, text, cause               (cause: reply, timeout, write)
//   alarm            code, text, cause, begin, end, duration_s, count, ended_by
//                    (one per episode, written when it ends; ended_by: reply, other_alarm,
//                    program_stop)
//   port_switch      from, to, user                  (the operator chose another port)
//   alarm_ack        code, text, standing, user      (the operator acknowledged the alarm;
//                                                    standing: its fault still stood)
//   command          command, name, total_before     (command: start, stop, zero, zero_total)
//   param_write      param, name, before, field      (param: residual, dose, limit)
//   refused          what, name, reason              (what: zero, zero_total, residual, dose,
//                                                    limit; reason: dosing)
//   link             state, text                     (state: open, no_device, busy,
//                                                    no_permission, vanished, stuck, error)
//   records_dropped  count, first_at, last_at        (memory bound reached while the disk
//                                                    could not be written)
// Texts are UTF-8; times inside fields are local ISO 8601 with the offset
// ("2026-12-15T08:00:05.100+03:00").
struct JournalRecord {
  std::int64_t seq = 0;  // given when the record is stored: increasing, no gaps
  WallTime at;
  std::string kind;
  std::vector<JournalField> fields;

  const JournalValue* Find(const std::string& key) const;
};

}  // namespace ormik
