/*
 * Turns keyed values into compact JSON text and reads such text back. Writing appends to one
 * growing string. Reading moves a single cursor forward through the text, each step taking what it
 * expects or failing the whole read, so a caller gets a complete result or empty containers.
 * Nesting is limited: a value is a scalar or, when the caller asks for lists, an array of flat
 * objects.
 */
#include "JournalJson.h"

#include <charconv>
#include <cmath>
#include <string>

#include "JsonText.h"

namespace ormik {

namespace {

// For a double, to_chars gives the shortest text that reads back as the same value, with a point
// whatever the locale; 32 characters hold that and any 64-bit integer.
template <typename Number>
void AppendNumber(std::string& out, Number value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  out.append(buffer, end);
}

void AppendValue(std::string& out, const JournalValue& value) {
  if (std::holds_alternative<bool>(value)) {
    out += std::get<bool>(value) ? "true" : "false";
  } else if (std::holds_alternative<std::int64_t>(value)) {
    AppendNumber(out, std::get<std::int64_t>(value));
  } else if (std::holds_alternative<double>(value)) {
    const double d = std::get<double>(value);
    // JSON has no spelling for NaN or infinity, so they become null and read back as an empty
    // value, not as a number.
    if (!std::isfinite(d)) {
      out += "null";
      return;
    }
    // Only the text added for this number is searched, since a point earlier in `out` would hide a
    // missing one: 2.0 is written "2" and becomes "2.0", while 1e+30 already has its mark.
    const auto before = out.size();
    AppendNumber(out, d);
    // A whole double keeps a fraction mark so that it reads back as a real number.
    if (out.find_first_of(".en", before) == std::string::npos) out += ".0";
  } else if (std::holds_alternative<std::string>(value)) {
    AppendJsonString(out, std::get<std::string>(value));
  } else {
    out += "null";
  }
}

// A reader over one flat object; each step says whether the text was as expected.
class FlatObjectReader {
 public:
  explicit FlatObjectReader(const std::string& text) : text_(text) {}

  // The whole text as one object; with `lists`, a value may also be an array of flat
  // objects (at most `maxItems` of them in all).
  bool Read(std::vector<JournalField>& fields, std::vector<JsonObjectList>* lists = nullptr,
            std::size_t maxItems = 0) {
    // `maxItems` is this call's own copy, passed on by reference as a countdown that all the lists
    // share. Anything but whitespace after the closing brace fails the read.
    return Object(fields, lists, maxItems) && AtEnd();
  }

 private:
  bool Object(std::vector<JournalField>& fields, std::vector<JsonObjectList>* lists,
              std::size_t& itemsLeft) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      JournalField field;
      if (!String(field.key) || !Take(':')) return false;
      Space();
      if (lists && at_ < text_.size() && text_[at_] == '[') {
        JsonObjectList list;
        list.key = std::move(field.key);
        if (!List(list.items, itemsLeft)) return false;
        lists->push_back(std::move(list));
        // In a do-while, `continue` goes to the Take(',') condition, so a list is followed by a
        // comma or the closing brace just as a scalar is.
        continue;
      }
      if (!Value(field.value)) return false;
      // Repeated keys are not merged: each pair is kept, in the order of the text.
      fields.push_back(std::move(field));
    } while (Take(','));
    return Take('}');
  }
  // An array of flat objects.
  bool List(std::vector<std::vector<JournalField>>& items, std::size_t& itemsLeft) {
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      // Checked before the decrement because the counter is unsigned. With a limit of 2, lists of
      // one and two items fail at the third object; with 0, only empty arrays pass.
      if (itemsLeft == 0) return false;
      --itemsLeft;
      std::vector<JournalField> item;
      // With nullptr for the lists, a '[' inside an item falls through to Value, which refuses it,
      // so the recursion stops at this depth.
      if (!Object(item, nullptr, itemsLeft)) return false;
      items.push_back(std::move(item));
    } while (Take(','));
    return Take(']');
  }

  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips whitespace before looking, and leaves the cursor past it even when the character is not
  // there. Text inside a string is therefore read by index, where spaces are content.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    Space();
    return at_ == text_.size();
  }
  // Moves the cursor only on a full match, so alternatives can be tried in turn. What follows the
  // word is not looked at: "nullx" matches here and fails at the next comma or brace.
  bool Word(const char* word) {
    const std::size_t n = std::char_traits<char>::length(word);
    if (text_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  bool Hex4(unsigned& value) {
    if (at_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }
  // Expects a code point with surrogates already resolved. U+0416 takes the two-byte branch: 0xC0
  // | 0x10 and 0x80 | 0x16 give D0 96.
  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // The cast matters where char is signed: bytes of UTF-8 Cyrillic would be negative and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {  // a surrogate pair
            unsigned low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. A half without its partner fails the read.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return false;
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Gathers the run of characters a number may hold, then lets from_chars judge it: the whole run
  // must be consumed, so "1-2" fails. A point or exponent makes the value a double even when it is
  // whole, which keeps "2.0" apart from "2".
  bool Number(JournalValue& value) {
    const std::size_t start = at_;
    bool real = false;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '.' || c == 'e' || c == 'E') {
        real = true;
      } else if (!((c >= '0' && c <= '9') || c == '-' || c == '+')) {
        break;
      }
      ++at_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (first == last) return false;
    if (!real) {
      std::int64_t whole = 0;
      const auto [end, ec] = std::from_chars(first, last, whole);
      if (ec == std::errc() && end == last) {
        value = whole;
        return true;
      }
      // Beyond 64 bits: read as a real number below.
    }
    double d = 0.0;
    const auto [end, ec] = std::from_chars(first, last, d);
    // A number too large for a double, such as 1e999, is refused here.
    if (ec != std::errc() || end != last) return false;
    value = d;
    return true;
  }
  bool Value(JournalValue& value) {
    Space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') {
      std::string s;
      if (!String(s)) return false;
      value = std::move(s);
      return true;
    }
    if (Word("null")) {
      value = std::monostate{};
      return true;
    }
    if (Word("true")) {
      value = true;
      return true;
    }
    if (Word("false")) {
      value = false;
      return true;
    }
    return Number(value);
  }

  // A reference, so the text must outlive the reader. The cursor is not reset, so a reader serves
  // one Read.
  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

bool FieldsFromJson(const std::string& json, std::vector<JournalField>& fields) {
  fields.clear();
  if (FlatObjectReader(json).Read(fields)) return true;
  // A failed read may already have stored the pairs before the bad spot.
  fields.clear();
  return false;
}

// Scalars and lists go to separate containers, so their order relative to each other is not kept.
bool ObjectFromJson(const std::string& json, std::vector<JournalField>& fields,
                    std::vector<JsonObjectList>& lists, std::size_t maxItems) {
  fields.clear();
  lists.clear();
  if (FlatObjectReader(json).Read(fields, &lists, maxItems)) return true;
  fields.clear();
  lists.clear();
  return false;
}

// The result is a bare array, which the readers here accept only as a value inside an object, not
// as a whole text.
std::string ListToJson(const std::vector<std::vector<JournalField>>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += FieldsToJson(items[i]);
  }
  out += ']';
  return out;
}

// Fields keep their order and no spaces are added, so equal fields in equal order give identical
// text; no fields give "{}".
std::string FieldsToJson(const std::vector<JournalField>& fields) {
  std::string out = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, fields[i].key);
    out += ':';
    AppendValue(out, fields[i].value);
  }
  out += '}';
  return out;
}

}  // namespace ormik
