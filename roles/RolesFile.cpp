/*
 * Decides whether the roles file counts and reads the group names from it. JudgeRolesFile first
 * looks at the facts about the file and its folder, and only then has the text parsed. The parser
 * stops at the first line it does not understand and reports its number. A refusal at either step
 * ends in the same verdict state, with the reason in words.
 */
#include "RolesFile.h"

namespace ormik {

namespace {

constexpr std::size_t kLongestGroupName = 32;

// Spaces, tabs and a Windows line end around a line or a part of it.
std::string Stripped(const std::string& text) {
  const char* blanks = " \t\r";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A group's name as the system's tools accept it: no spaces, no colon, not too long.
bool IsGroupName(const std::string& name) {
  // A leading dash is refused because command-line tools would take such a name for an option.
  if (name.empty() || name.size() > kLongestGroupName || name[0] == '-') return false;
  for (const char c : name) {
    // Through unsigned char the bytes of non-ASCII text are 0x80 and above whether or not char is
    // signed, so the range test refuses them.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == ':' || c == ',' || c == '/') return false;
  }
  return true;
}

}  // namespace

bool ParseRolesConfig(const std::string& text, RolesConfig& config, std::string& error) {
  RolesConfig read;
  std::size_t begin = 0;
  // The test is <= so that text without a final newline, or empty text, is handled like the rest.
  // Empty text is one blank line and leaves both defaults.
  for (int number = 1; begin <= text.size(); ++number) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = Stripped(text.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first "=", so a later one belongs to the value.
    const std::size_t equals = line.find('=');
    const std::string at = "строка " + std::to_string(number) + ": ";
    if (equals == std::string::npos) {
      error = at + "нет знака «=»";
      return false;
    }
    const std::string key = Stripped(line.substr(0, equals));
    const std::string value = Stripped(line.substr(equals + 1));
    // Points into the local copy; when a key is repeated, the last line wins.
    std::string* group = key == "masters"  ? &read.mastersGroup
                         : key == "admins" ? &read.adminsGroup
                                           : nullptr;
    if (group == nullptr) {
      error = at + "неизвестный ключ «" + key + "»";
      return false;
    }
    if (!IsGroupName(value)) {
      error = at + "«" + value + "» не имя группы";
      return false;
    }
    *group = value;
  }
  // Reached only when every line was understood, so on failure the caller's config is unchanged.
  config = read;
  return true;
}

RolesFileVerdict JudgeRolesFile(const RootFileFacts& facts) {
  RolesFileVerdict verdict;
  const std::string file = kRolesFilePath;
  const auto refuse = [&verdict, &file](const std::string& why) {
    verdict.state = RolesFileVerdict::State::Refused;
    verdict.reason = file + " не принят: " + why;
    return verdict;
  };
  // The verdict starts as Missing, so it is returned as it is.
  if (facts.presence == RootFileFacts::Presence::Missing) return verdict;
  // Ownership and mode come before the text: a file that fails here is never parsed.
  if (const std::string doubt = RootFileDoubt(facts); !doubt.empty()) return refuse(doubt);
  std::string error;
  if (!ParseRolesConfig(facts.text, verdict.config, error)) return refuse(error);
  verdict.state = RolesFileVerdict::State::Taken;
  return verdict;
}

}  // namespace ormik
