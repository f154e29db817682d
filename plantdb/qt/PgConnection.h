#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PlantDbAddress.h"

struct pg_conn;
struct pg_result;

namespace ormik {

// One result of a statement: its rows as text, or the error.
class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(pg_result* result);
  ~PgResult();
  PgResult(PgResult&&) noexcept;
  PgResult& operator=(PgResult&&) noexcept;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  bool ok() const { return ok_; }
  // The server's SQLSTATE ("42501"), empty when the error is the connection's.
  const std::string& sqlState() const { return sqlState_; }
  const std::string& error() const { return error_; }
  int rows() const;
  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;
  std::int64_t Integer(int row, int column) const;

  // A result made here: a time-out, a lost connection.
  static PgResult Failed(std::string error);

 private:
  pg_result* result_ = nullptr;
  bool ok_ = false;
  std::string sqlState_;
  std::string error_;
};

// A libpq connection that never blocks longer than asked: libpq's non-blocking calls, the
// socket waited for with poll() up to a deadline, and `wakeFd` (an eventfd or a pipe's read
// end, -1 for none) watched beside it, so that whoever ends the program ends any wait at
// once. A statement that outlasts its time is abandoned with its connection (the server
// rolls its transaction back). Use on one thread.
class PgConnection {
 public:
  explicit PgConnection(int wakeFd = -1);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Connects within `timeoutMs`; false with error().
  bool Connect(const PlantDbParameters& parameters, int timeoutMs);
  bool connected() const;
  void Close();
  const std::string& error() const { return error_; }

  // Runs one statement with text parameters (nothing: NULL) and waits up to `timeoutMs`
  // for its result.
  PgResult Exec(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                int timeoutMs);
  // Runs several statements separated by ";" (no parameters), as one query; the result is
  // the first failure, or the last result.
  PgResult ExecScript(const std::string& sql, int timeoutMs);

  // What the open connection is: TLS or not, whether the server asked for a password, the
  // host it went to, the role.
  bool sslInUse() const;
  bool usedPassword() const;
  std::string host() const;
  std::string user() const;

 private:
  // Waits until the socket is readable (or writable) or the deadline passes, or the wake fd
  // fires; false with error_ set.
  bool WaitSocket(bool forWrite, std::int64_t deadlineMs);
  PgResult Finish(std::int64_t deadlineMs, int timeoutMs);

  int wakeFd_;
  pg_conn* conn_ = nullptr;
  std::string error_;
};

}  // namespace ormik
