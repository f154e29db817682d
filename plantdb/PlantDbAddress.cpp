/*
 * Reads the plant database's address from a connection URI and turns it into the keyword and value
 * pairs libpq takes. ParsePlantDbUrl first compares the text with its password-hidden form and
 * refuses it when they differ; then it cuts off the query, the database and the role, and gives
 * each host to ParseHost and each option to TakeOption. Percent escapes are decoded after the
 * cutting, so an escaped separator stays part of its piece. The parsed address feeds PlantDbPlace
 * for messages and PlantDbConnectionParameters, which adds the defaults the address leaves out.
 */
#include "PlantDbAddress.h"

#include <algorithm>
#include <charconv>

namespace ormik {

namespace {

constexpr char kHint[] =
    "его берут из ~/.pgpass или из файла plant-db-credentials (в том же виде, доступ 0600)";

// The options a console takes from the address, with the values each may have (none:
// any value).
struct AllowedOption {
  const char* name;
  std::vector<const char*> values;
};

// Names are matched after decoding, and their order here is the order a refusal lists them in. An
// empty list leaves the value unchecked by the list; connect_timeout gets its range in TakeOption.
const std::vector<AllowedOption>& AllowedOptions() {
  static const std::vector<AllowedOption> options = {
      {"sslmode", {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}},
      {"sslrootcert", {}},
      {"sslcert", {}},
      {"sslkey", {}},
      {"sslcrl", {}},
      {"connect_timeout", {}},
      {"application_name", {}},
      {"target_session_attrs",
       {"any", "read-write", "read-only", "primary", "standby", "prefer-standby"}},
  };
  return options;
}

std::string AllowedNames() {
  std::string names;
  for (const AllowedOption& option : AllowedOptions()) {
    if (!names.empty()) names += ", ";
    names += option.name;
  }
  return names;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded; false for a broken escape.
bool Decoded(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: a text ending in %4 is refused. %2F gives 2 × 16 + 15 = 47, the
    // slash.
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
      return false;
    }
    out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    i += 2;
  }
  return true;
}

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// The whole text must be a number: 80a stops early, +80 is not read by from_chars, and 0 or 65536
// is out of range.
bool IsPort(const std::string& text) {
  int port = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, port);
  return !text.empty() && text.size() <= 5 && error == std::errc() && stop == end && port >= 1 &&
         port <= 65535;
}

bool IsWholeIn(const std::string& text, int from, int to) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end && value >= from && value <= to;
}

// One entry of the host list: host[:port], [v6][:port], or a socket's folder (%2F...).
bool ParseHost(const std::string& entry, PlantDbAddress::Host& host, std::string& why) {
  std::string name;
  std::string port;
  if (!entry.empty() && entry.front() == '[') {
    const auto close = entry.find(']');
    if (close == std::string::npos) {
      why = "незакрытая «[»";
      return false;
    }
    // For [::1]:5433 the name is ::1 and the port 5433; the brackets are dropped here, and
    // PlantDbPlace puts them back.
    name = entry.substr(1, close - 1);
    const std::string after = entry.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        why = "лишний текст после «]»";
        return false;
      }
      port = after.substr(1);
    }
    const bool v6 = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return c == ':' || c == '.' || HexValue(c) >= 0;
    });
    if (!v6) {
      why = "не адрес IPv6 в скобках";
      return false;
    }
  } else {
    // The colon is looked for before decoding, so %2Frun%2Fpg:5433 gives the folder /run/pg and
    // port 5433. An empty entry passes with an empty name, the local socket.
    const auto colon = entry.find(':');
    if (!Decoded(entry.substr(0, colon), name)) {
      why = "неверная последовательность %XX в имени узла";
      return false;
    }
    if (colon != std::string::npos) port = entry.substr(colon + 1);
    const bool socket = !name.empty() && name.front() == '/';
    // A decoded comma or colon must not get into a host name: the names are later joined by
    // commas, and PlantDbPlace takes a colon for IPv6.
    if (!socket && !std::all_of(name.begin(), name.end(), IsHostChar)) {
      why = "в имени узла недопустимый знак";
      return false;
    }
  }
  if (!port.empty() && !IsPort(port)) {
    why = "порт — от 1 до 65535";
    return false;
  }
  host = {name, port};
  return true;
}

bool TakeOption(const std::string& pair, PlantDbAddress& address, std::string& why) {
  const auto equals = pair.find('=');
  std::string name;
  std::string value;
  if (equals == std::string::npos || !Decoded(pair.substr(0, equals), name) ||
      !Decoded(pair.substr(equals + 1), value)) {
    why = "параметр «" + pair.substr(0, equals) + "» без значения или с неверной %XX";
    return false;
  }
  const auto& allowed = AllowedOptions();
  const auto known = std::find_if(allowed.begin(), allowed.end(),
                                  [&name](const AllowedOption& o) { return name == o.name; });
  if (known == allowed.end()) {
    why = "параметр «" + name + "» консоль не принимает (принимает " + AllowedNames() + ")";
    return false;
  }
  if (!known->values.empty() && std::none_of(known->values.begin(), known->values.end(),
                                             [&value](const char* v) { return value == v; })) {
    std::string values;
    for (const char* v : known->values) values += (values.empty() ? "" : ", ") + std::string(v);
    why = name + " принимает " + values + ", а не «" + value + "»";
    return false;
  }
  // 0 is refused as well: libpq takes it as waiting without limit.
  if (name == "connect_timeout" && !IsWholeIn(value, 1, 3600)) {
    why = "connect_timeout — от 1 до 3600 с";
    return false;
  }
  // The last one given wins: sslmode=prefer&sslmode=require keeps only require. Each name is thus
  // held once, which suits Option, as it returns the first match.
  address.options.erase(
      std::remove_if(address.options.begin(), address.options.end(),
                     [&name](const auto& option) { return option.first == name; }),
      address.options.end());
  address.options.emplace_back(name, value);
  return true;
}

}  // namespace

std::string PlantDbAddress::Option(const std::string& name) const {
  for (const auto& [key, value] : options) {
    if (key == name) return value;
  }
  return {};
}

std::string PlantDbUrlWithoutSecrets(const std::string& url) {
  std::string out = url;
  const auto scheme = out.find("://");
  // The last @ ends the password, so one with an @ in it is hidden whole: op:a@b@db becomes
  // op:***@db.
  const auto at = out.rfind('@');
  if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
    const auto colon = out.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  for (std::size_t from = 0;;) {
    const auto key = out.find("password=", from);
    if (key == std::string::npos) break;
    const std::size_t value = key + 9;
    const auto end = out.find('&', value);
    out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
    // Goes on behind the three stars, so a second password= is found and the loop ends.
    from = value + 3;
  }
  return out;
}

std::optional<PlantDbAddress> ParsePlantDbUrl(const std::string& rawUrl, std::string& error) {
  // Every message quotes the address with its password hidden: messages go to the
  // terminal, the trace and the window.
  const std::string url = PlantDbUrlWithoutSecrets(rawUrl);
  const auto fail = [&error, &url](const std::string& why) {
    error = why + " в «" + url + "»";
    return std::nullopt;
  };
  // A difference means that hiding replaced something, and that alone decides this refusal: a
  // change to PlantDbUrlWithoutSecrets also changes what is accepted here.
  if (url != rawUrl) {
    error = "пароль в адресе базы завода «" + url +
            "» не задают (адрес виден всем в списке процессов): " + kHint;
    return std::nullopt;
  }
  std::string rest;
  if (url.rfind("postgresql://", 0) == 0) {
    rest = url.substr(13);
  } else if (url.rfind("postgres://", 0) == 0) {
    rest = url.substr(11);
  } else {
    error = "адрес базы завода начинается с postgresql://, а не «" + url + "»";
    return std::nullopt;
  }
  PlantDbAddress address;
  std::string query;
  // The query goes first: in an address without a database, the slashes of a value such as
  // sslrootcert=/etc/ca.pem would be taken for the database's start.
  if (const auto mark = rest.find('?'); mark != std::string::npos) {
    query = rest.substr(mark + 1);
    rest.erase(mark);
  }
  std::string authority = rest;
  if (const auto slash = rest.find('/'); slash != std::string::npos) {
    authority = rest.substr(0, slash);
    if (!Decoded(rest.substr(slash + 1), address.database)) {
      return fail("неверная последовательность %XX в имени базы");
    }
    // Looked for after decoding, so %2F is refused like a plain slash.
    if (address.database.find('/') != std::string::npos) return fail("лишний «/» в имени базы");
  }
  if (const auto at = authority.rfind('@'); at != std::string::npos) {
    if (!Decoded(authority.substr(0, at), address.user)) {
      return fail("неверная последовательность %XX в имени роли");
    }
    authority.erase(0, at + 1);
  }
  // Runs at least once, so an address without a host still gets one empty entry, the local socket.
  // db1:5433,db2 gives two, the second without a port.
  std::size_t from = 0;
  for (;;) {
    const auto comma = authority.find(',', from);
    const std::string entry = authority.substr(from, comma - from);
    PlantDbAddress::Host host;
    std::string why;
    if (!ParseHost(entry, host, why)) return fail(why);
    address.hosts.push_back(host);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // An empty piece, as after a trailing &, reaches TakeOption and is refused there.
  for (std::size_t at = 0; !query.empty();) {
    const auto amp = query.find('&', at);
    std::string why;
    if (!TakeOption(query.substr(at, amp - at), address, why)) return fail(why);
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return address;
}

// Hosts db1 and ::1, the second with port 5433, and database plant give db1:5432,[::1]:5433/plant.
std::string PlantDbPlace(const PlantDbAddress& address) {
  std::string hosts;
  for (const PlantDbAddress::Host& host : address.hosts) {
    if (!hosts.empty()) hosts += ",";
    const bool v6 = host.host.find(':') != std::string::npos;
    hosts += host.host.empty() ? "локальный сокет" : v6 ? "[" + host.host + "]" : host.host;
    hosts += ":" + (host.port.empty() ? std::string("5432") : host.port);
  }
  return hosts + "/" + address.database;
}

PlantDbParameters PlantDbConnectionParameters(const PlantDbAddress& address,
                                              const std::string& passFile,
                                              const std::string& applicationName,
                                              int statementTimeoutMs) {
  PlantDbParameters out;
  std::string hosts;
  std::string ports;
  bool anyHost = false;
  bool anyPort = false;
  // libpq pairs hosts and ports by position, so both lists keep a place for each host even when it
  // is empty: db1:5433,db2 gives "db1,db2" and "5433,", the empty port being the default.
  for (std::size_t i = 0; i < address.hosts.size(); ++i) {
    if (i > 0) {
      hosts += ",";
      ports += ",";
    }
    hosts += address.hosts[i].host;
    ports += address.hosts[i].port;
    anyHost = anyHost || !address.hosts[i].host.empty();
    anyPort = anyPort || !address.hosts[i].port.empty();
  }
  if (anyHost) out.emplace_back("host", hosts);
  if (anyPort) out.emplace_back("port", ports);
  if (!address.user.empty()) out.emplace_back("user", address.user);
  if (!address.database.empty()) out.emplace_back("dbname", address.database);
  for (const auto& option : address.options) out.push_back(option);
  const auto given = [&address](const char* name) { return !address.Option(name).empty(); };
  if (!given("connect_timeout")) {
    out.emplace_back("connect_timeout", std::to_string(kPlantDbConnectTimeoutS));
  }
  if (!given("application_name")) out.emplace_back("application_name", applicationName);
  // A standby takes no records: of several hosts, the primary.
  if (!given("target_session_attrs")) out.emplace_back("target_session_attrs", "read-write");
  // Comes only from the caller: the address cannot name a password file, since passfile is not an
  // allowed option.
  if (!passFile.empty()) out.emplace_back("passfile", passFile);
  out.emplace_back("client_encoding", "UTF8");
  // The keep-alive times are in seconds, tcp_user_timeout in milliseconds. A silent peer is given
  // up after about 10 + 3 × 5 = 25 s; sent data may stay unacknowledged for 20 s.
  out.emplace_back("keepalives", "1");
  out.emplace_back("keepalives_idle", "10");
  out.emplace_back("keepalives_interval", "5");
  out.emplace_back("keepalives_count", "3");
  out.emplace_back("tcp_user_timeout", "20000");
  // Set as the session starts, in milliseconds; the address cannot override it, as options is not
  // an allowed name.
  out.emplace_back("options", "-c statement_timeout=" + std::to_string(statementTimeoutMs));
  return out;
}

std::string PlantDbConnectError(const std::string& place, const std::string& why) {
  // Matched by the English wording; a message in other words falls through to the last line, which
  // quotes it whole.
  if (why.find("no password supplied") != std::string::npos) {
    return "база " + place +
           " просит пароль, а его нет ни в ~/.pgpass, ни в файле plant-db-credentials";
  }
  if (why.find("password authentication failed") != std::string::npos) {
    return "база " + place + " не приняла пароль: " + why;
  }
  return "нет связи с " + place + ": " + why;
}

}  // namespace ormik
