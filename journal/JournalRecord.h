#pragma once

#include <cstdint>
#include <optional>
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

// One record of the plant's work. Kinds and their fields (keys in this order); an operator
// action ends with who did it: user (the desktop login), full_name (empty when the system
// has none) and, for the program's start and stop, host:
//   program_start    version, port, journal, sha256, mqtt_sha256, modbus_sha256,
//                    plantdb_sha256, user, full_name, host
//                                                   (the SHA-256 of the program and of each
//                                                    module it can open, hexadecimal, null
//                                                    for a module not found; absent in
//                                                    records made before they were kept)
//   unclean_stop     last_seq, last_at              (the previous run did not end cleanly)
//   program_stop     port, user, full_name, host
//   batch            net_kg, sum_before_kg, sum_after_kg, total_t, dose, dose_kg,
//                    residual, residual_kg, after_gap, unobserved, decimals
//                    (decimals: the places after the comma of the sum's reply; the
//                    kilograms are rounded to them and shown with them; absent in records
//                    made before it was kept, which show three.
//                    total_t: the first total read after the batch; absent when none was
//                    read before the next record. after_gap: the growth was first seen
//                    after an alarm episode or a link fault, or is the sum read after a
//                    zeroing, so it may be several batches. unobserved: the growth
//                    happened while no console watched, found at the first reading of a
//                    run against the journal's last sum. dose and residual: as read from
//                    this run's controller, null when not read yet)
//   sum_baseline     sum_kg, sum_before_kg, reason, decimals
//                                                   (reason: first, the first sum this
//                                                    journal holds for the scale; fall, the
//                                                    sum fell, it was zeroed on the controller;
//                                                    a batch of the sum since follows;
//                                                    decimals as in batch)
//   dosing_start     -
//   dosing_stop      batches, dosed_kg, decimals     (after the sum read once dosing stopped,
//                                                    and the batch it showed; decimals: the
//                                                    most places among its batches)
//   alarm_begin      code, text, cause               (cause: reply, timeout, write)
//   alarm            code, text, cause, begin, end, duration_s, count, ended_by, begin_seq
//                    (one per episode, written when it ends; ended_by: reply, other_alarm,
//                    program_stop, port_switch, program_end: the run ended uncleanly with
//                    the episode open; written at the next start, at the time of the run's
//                    last record, count null; begin_seq: the seq of its alarm_begin, given
//                    when it is stored, missing in journals written before it was kept)
//   command          command, name, total_before, user, full_name
//                                                    (command: start, stop, zero, zero_total)
//   param_write      param, name, before, field, before_value, value, decimals, unit,
//                    user, full_name                 (param: residual, dose, limit. The
//                                                    numbers: what the panel showed before
//                                                    (null when it was no number) and what
//                                                    the field writes, with its places after
//                                                    the comma and its unit ("кг", "" for
//                                                    the limit); absent in older records and
//                                                    while no weight told the comma's place)
//   refused          what, name, reason, role, user, full_name
//                                                    (what: start, stop, zero, zero_total,
//                                                    residual, dose, limit, and with reason
//                                                    role also order_close, order_cancel,
//                                                    recipe_edit, port, settings; reason:
//                                                    dosing, or role: the person lacks
//                                                    `role` (master, admin), absent with
//                                                    dosing)
//   port_switch      from, to, user, full_name       (the operator moved the console to
//                                                    another port: in the old port's file
//                                                    before its program_stop, in the new
//                                                    one's before its program_start; one file
//                                                    for both ports has it once)
//   alarm_ack        code, text, standing, user, full_name
//                                                    (the operator acknowledged an alarm;
//                                                    standing: its fault still stood)
//   link             state, text                     (state: open, no_device, busy,
//                                                    no_permission, vanished, stuck, error)
//   records_dropped  count, first_at, last_at        (memory bound reached while the disk
//                                                    could not be written)
//   chain_start      reason, last_unchained_seq,     (the hash chain begins here in a journal
//                    stream                          kept before it; reason: migration;
//                                                    stream: the journal's stream id)
//   order_start      id, product, lot, dose_kg, batches, total_kg, tolerance_kg,
//                    tolerance_pct, customer, note, autostart, file, dose_field, user,
//                    full_name                       (a production order started: its
//                                                    file's fields, null where the file had
//                                                    none; file: the inbox file's name;
//                                                    dose_field: the five digits its start
//                                                    wrote as Доза, null when Доза held its
//                                                    dose; absent in older records)
//   order_end        id, status, batches, kg, in_tolerance, out_of_tolerance, user,
//                    full_name                       (status: completed, closed, cancelled)
//                    An order by a recipe has dose_kg, total_kg and the tolerances null,
//                    batches (how many times), and after file: recipe, recipe_name, scale,
//                    components (the recipe copied at the start: a JSON array of {name,
//                    dose_kg, tolerance_kg or tolerance_pct})
//   order_rejected   file, reason                    (an order file the inbox could not take,
//                                                    moved to rejected/ with its reason)
//   order_dose       order, field, value, decimals, confirmed, reason
//                                                    (how the controller answered the Доза
//                                                    an order of one dose started with:
//                                                    confirmed, read back as written; else
//                                                    reason: replaced in the queue, refused,
//                                                    an alarm, no read-back in time)
//   recipe_continue  order, recipe_run, component_no, component, kg, verdict, user,
//                    full_name                       (the operator went on past a component
//                                                    out of tolerance or unjudged)
//   recipe_halt      order, recipe_run, component_no, component, reason
//                                                    (the sequence stopped: a Доза write not
//                                                    confirmed, a Пуск before it, ...)
//   recipe_resume    order, recipe_run, component_no, component, user, full_name
//                                                    (the operator resumed it: its Доза goes
//                                                    again)
//   recipe_edit      recipe, action, changes, before, after, user, full_name
//                                                    (action: created, changed, deleted;
//                                                    changes: every field old → new; before,
//                                                    after: the recipe's file, null for none)
//   seal             stream, sealed_seq, sealed_hash, sealer_utc_ms, uid, sealer_log_no,
//                    key, signature [, previous_key, key_change_utc_ms, key_change_signature]
//                                                    (the sealer signed the journal's head
//                                                    sealed_seq with hash sealed_hash at its
//                                                    own time, for the user uid; key and
//                                                    signature in hex; the key change when
//                                                    the key's epoch began: seal/SealRecord.h)
//   software_changed version_before, version, sha256_before, sha256, mqtt_sha256_before,
//                    mqtt_sha256, modbus_sha256_before, modbus_sha256, plantdb_sha256_before,
//                    plantdb_sha256, user, full_name
//                                                    (after a program_start whose software
//                                                    differs from the journal's last start)
// A record that changes how the scale weighs or doses (param_write, command zero_total,
// port_switch, software_changed) ends with event_count, the event counter after it, given
// when it is stored (EventCount.h).
// A batch recorded while an order runs ends with: order, product, lot, order_batch (its
// number in the order), order_batches (the planned count, null for an order in kilograms)
// and verdict (in, under, over; null for a batch after a gap or unobserved). In a recipe
// order it also ends with recipe_run, component_no, component, correction, component_kg,
// component_dose_kg and component_tolerance_kg, its verdict being its component's (its
// kilograms so far against its dose), and order_batches is null. A recipe's Доза write is a
// param_write ending with order, recipe_run, component_no, component and correction.
// The first record of a journal begun with the hash chain (seq 1, whatever its kind) ends
// with `stream`, the journal's stream id, so that the chain covers whose journal it is.
// Texts are UTF-8; times inside fields are local ISO 8601 with the offset
// ("2026-12-15T08:00:05.100+03:00").
struct JournalRecord {
  std::int64_t seq = 0;  // given when the record is stored: increasing, no gaps
  WallTime at;
  std::string kind;
  std::vector<JournalField> fields;
  // Its link in the hash chain as read from the file (see JournalChain.h); empty for a
  // record not yet stored or stored before the chain.
  std::string hash;

  const JournalValue* Find(const std::string& key) const;
  // A field as a number (whole or real), a text, a flag; nothing, "" or false when the
  // field is missing or of another type.
  std::optional<double> Number(const std::string& key) const;
  std::optional<std::int64_t> Integer(const std::string& key) const;
  std::string Text(const std::string& key) const;
  bool Flag(const std::string& key) const;
  // Sets the field, replacing one of the same key.
  void Set(const std::string& key, JournalValue value);
  // Sets the field, replacing one of the same key; a new one goes right after the field
  // `after` (at the end when there is none), where the kind's list of fields puts it.
  void SetAfter(const std::string& after, const std::string& key, JournalValue value);
};

}  // namespace ormik
