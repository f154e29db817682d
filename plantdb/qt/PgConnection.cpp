/*
 * Drives libpq's asynchronous calls with poll(), so that each wait for the socket ends at a
 * deadline or when the wake descriptor becomes readable. Connect, Exec and ExecScript each set one
 * deadline for all their waits, which go through WaitSocket to WaitFor. Exec and ExecScript only
 * send; Finish flushes, reads and either drains the results or closes the connection, so the next
 * statement never meets a half-read one. A wait's error travels in error_, a statement's in its
 * PgResult. PgResult owns the pg_result and hands out copies of its text.
 */
#include "PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <chrono>

namespace ormik {

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// libpq's words on one line: its messages end in a line feed and may hold several lines (one
// per host tried).
std::string OneLine(const char* text) {
  // A separator is held back until more text follows, so "a\r\nb\n" becomes "a; b": a run of
  // breaks gives one separator, and breaks at the start or end give none.
  std::string out;
  bool space = false;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    if (*c == '\n' || *c == '\r' || *c == '\t') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += "; ";
    space = false;
    out += *c;
  }
  return out;
}

// The server's notices ("relation already exists, skipping") are no news for the operator.
void DropNotice(void*, const char*) {}

std::string SecondsText(int ms) {
  return std::to_string((ms + 999) / 1000) + " с";
}

enum class Wait { Ready, TimedOut, Woken, Failed };

// The time left is worked out anew on each turn, so signals that interrupt poll() cannot stretch
// the deadline. When poll() itself times out, the next turn finds nothing left and returns
// TimedOut.
Wait WaitFor(int socket, short events, int wakeFd, std::int64_t deadlineMs) {
  for (;;) {
    const std::int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) return Wait::TimedOut;
    pollfd fds[2] = {{socket, events, 0}, {wakeFd, POLLIN, 0}};
    const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::Failed;
    // The wake descriptor is looked at before the socket, so a stop wins over data that came at
    // the same moment. The byte is not read here, so later waits end at once too.
    if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0) return Wait::Woken;
    // An error or hang-up on the socket also counts as ready: the libpq call that follows meets it
    // and has the words for it.
    if (n > 0) return Wait::Ready;
  }
}

}  // namespace

PgResult::PgResult(pg_result* result) : result_(result) {
  const ExecStatusType status = PQresultStatus(result);
  ok_ = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (ok_) return;
  // An error libpq made itself, such as a lost connection, carries no SQLSTATE and may have no
  // primary field; the whole message is used then.
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  sqlState_ = state != nullptr ? state : "";
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  error_ = OneLine(primary != nullptr ? primary : PQresultErrorMessage(result));
}

PgResult::~PgResult() {
  if (result_ != nullptr) PQclear(result_);
}

PgResult::PgResult(PgResult&& other) noexcept
    : result_(other.result_),
      ok_(other.ok_),
      sqlState_(std::move(other.sqlState_)),
      error_(std::move(other.error_)) {
  // The source must let go of the pointer, or both destructors would clear the same result.
  other.result_ = nullptr;
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
  if (this == &other) return *this;
  if (result_ != nullptr) PQclear(result_);
  result_ = other.result_;
  other.result_ = nullptr;
  ok_ = other.ok_;
  sqlState_ = std::move(other.sqlState_);
  error_ = std::move(other.error_);
  return *this;
}

PgResult PgResult::Failed(std::string error) {
  PgResult result;
  result.error_ = std::move(error);
  return result;
}

int PgResult::rows() const {
  // A failed or moved-from result has 0 rows, which makes IsNull true and Text empty without
  // touching a null result_.
  return result_ != nullptr && ok_ ? PQntuples(result_) : 0;
}

bool PgResult::IsNull(int row, int column) const {
  return row >= rows() || column >= PQnfields(result_) || PQgetisnull(result_, row, column) != 0;
}

std::string PgResult::Text(int row, int column) const {
  if (IsNull(row, column)) return {};
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t PgResult::Integer(int row, int column) const {
  const std::string text = Text(row, column);
  std::int64_t value = 0;
  // A NULL, text that is no number, or an overflow leaves 0, and "12x" gives 12. Where 0 would
  // mislead, the text has to be checked by the caller.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

PgConnection::PgConnection(int wakeFd) : wakeFd_(wakeFd) {}

PgConnection::~PgConnection() {
  Close();
}

bool PgConnection::connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

void PgConnection::Close() {
  if (conn_ == nullptr) return;
  PQfinish(conn_);
  conn_ = nullptr;
}

bool PgConnection::WaitSocket(bool forWrite, std::int64_t deadlineMs) {
  // Asked for on every wait, as libpq may change sockets while connecting, for instance when it
  // goes on to the next host.
  const int socket = PQsocket(conn_);
  if (socket < 0) {
    error_ = "соединение потеряно";
    return false;
  }
  switch (WaitFor(socket, forWrite ? POLLOUT : POLLIN, wakeFd_, deadlineMs)) {
    case Wait::Ready:
      return true;
    case Wait::TimedOut:
      error_.clear();  // the caller says what did not come in time
      return false;
    case Wait::Woken:
      error_ = "остановлено";
      return false;
    case Wait::Failed:
      error_ = "ошибка ожидания сокета";
      return false;
  }
  return false;
}

bool PgConnection::Connect(const PlantDbParameters& parameters, int timeoutMs) {
  Close();
  std::vector<const char*> keys;
  std::vector<const char*> values;
  // The arrays only borrow the strings of `parameters`; a null key ends the list for libpq.
  for (const auto& [key, value] : parameters) {
    keys.push_back(key.c_str());
    values.push_back(value.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectStartParams(keys.data(), values.data(), 0);
  if (conn_ == nullptr) {
    error_ = "libpq не может начать подключение";
    return false;
  }
  const std::int64_t deadline = SteadyMs() + timeoutMs;
  // libpq wants the first wait to be for writing, before PQconnectPoll has been called at all.
  PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
  while (PQstatus(conn_) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
         polling != PGRES_POLLING_FAILED) {
    if (!WaitSocket(polling == PGRES_POLLING_WRITING, deadline)) {
      if (error_.empty()) error_ = "сервер не ответил за " + SecondsText(timeoutMs);
      Close();
      return false;
    }
    polling = PQconnectPoll(conn_);
  }
  if (PQstatus(conn_) != CONNECTION_OK) {
    error_ = OneLine(PQerrorMessage(conn_));
    Close();
    return false;
  }
  // From here on a statement too big for the socket's buffer stays queued in libpq instead of
  // blocking the send, which is why Finish starts by flushing.
  PQsetnonblocking(conn_, 1);
  PQsetNoticeProcessor(conn_, DropNotice, nullptr);
  error_.clear();
  return true;
}

PgResult PgConnection::Finish(std::int64_t deadlineMs, int timeoutMs) {
  const auto lost = [this, timeoutMs] {
    if (error_.empty()) error_ = "сервер не ответил за " + SecondsText(timeoutMs);
    // A connection given up in the middle of a statement still has an answer on its way, so it is
    // closed rather than used again.
    const std::string why = error_;
    // The statement's fate is the server's: it rolls back what it did not commit.
    Close();
    return PgResult::Failed(why);
  };
  for (;;) {
    const int flushed = PQflush(conn_);
    if (flushed == 0) break;
    if (flushed < 0) {
      error_ = OneLine(PQerrorMessage(conn_));
      return lost();
    }
    // libpq may need to read before it can write more.
    if (!WaitSocket(true, deadlineMs)) return lost();
    if (PQconsumeInput(conn_) == 0) {
      error_ = OneLine(PQerrorMessage(conn_));
      return lost();
    }
  }
  PgResult out = PgResult::Failed("нет ответа");
  bool failed = false;
  for (;;) {
    // PQgetResult would block while libpq is busy, so input is taken in under the deadline until a
    // whole result is there.
    while (PQisBusy(conn_) != 0) {
      if (!WaitSocket(false, deadlineMs)) return lost();
      if (PQconsumeInput(conn_) == 0) {
        error_ = OneLine(PQerrorMessage(conn_));
        return lost();
      }
    }
    // Results are read until libpq returns null even after a failure; before that it refuses the
    // next statement.
    pg_result* next = PQgetResult(conn_);
    if (next == nullptr) break;
    PgResult one(next);
    // The first failure tells; the statements after it did not run.
    if (!failed) {
      failed = !one.ok();
      out = std::move(one);
    }
  }
  if (!out.ok() && out.error().empty()) out = PgResult::Failed(OneLine(PQerrorMessage(conn_)));
  return out;
}

PgResult PgConnection::Exec(const std::string& sql,
                            const std::vector<std::optional<std::string>>& params, int timeoutMs) {
  if (!connected()) return PgResult::Failed("нет соединения");
  std::vector<const char*> values;
  values.reserve(params.size());
  // The pointers lead into `params`, and a null one is sent as SQL NULL, unlike an empty string.
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  const std::int64_t deadline = SteadyMs() + timeoutMs;
  if (PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                        nullptr, nullptr, 0) == 0) {
    return PgResult::Failed(OneLine(PQerrorMessage(conn_)));
  }
  return Finish(deadline, timeoutMs);
}

PgResult PgConnection::ExecScript(const std::string& sql, int timeoutMs) {
  if (!connected()) return PgResult::Failed("нет соединения");
  const std::int64_t deadline = SteadyMs() + timeoutMs;
  // The simple query protocol takes several statements in one string, which PQsendQueryParams does
  // not.
  if (PQsendQuery(conn_, sql.c_str()) == 0) return PgResult::Failed(OneLine(PQerrorMessage(conn_)));
  return Finish(deadline, timeoutMs);
}

bool PgConnection::sslInUse() const {
  return conn_ != nullptr && PQsslInUse(conn_) != 0;
}

bool PgConnection::usedPassword() const {
  return conn_ != nullptr && PQconnectionUsedPassword(conn_) != 0;
}

std::string PgConnection::host() const {
  const char* host = conn_ != nullptr ? PQhost(conn_) : nullptr;
  return host != nullptr ? host : "";
}

std::string PgConnection::user() const {
  const char* user = conn_ != nullptr ? PQuser(conn_) : nullptr;
  return user != nullptr ? user : "";
}

}  // namespace ormik
