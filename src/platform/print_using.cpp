#include "platform/print_using.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/errors.h"
#include "platform/float_text.h"

namespace vorlix {

namespace {

constexpr const char* kTypeMismatch = "Type mismatch";

struct Field {
  enum class Kind { Number, String, FirstCharacter, WholeString };
  Kind kind = Kind::Number;
  std::size_t begin = 0;  // position in the format
  std::size_t end = 0;    // one past the field
  // Number fields.
  std::size_t integerDigits = 0;
  bool hasPoint = false;
  std::size_t decimals = 0;
  // "\  \" fields.
  std::size_t width = 0;
};

// The field that starts at `at`, if one does.
std::optional<Field> fieldAt(std::string_view format, std::size_t at) {
  const char c = format[at];
  Field field;
  field.begin = at;
  if (c == '!') {
    field.kind = Field::Kind::FirstCharacter;
    field.end = at + 1;
    return field;
  }
  if (c == '&') {
    field.kind = Field::Kind::WholeString;
    field.end = at + 1;
    return field;
  }
  if (c == '\\') {
    std::size_t i = at + 1;
    while (i < format.size() && format[i] == ' ') {
      ++i;
    }
    if (i >= format.size() || format[i] != '\\') {
      return std::nullopt;
    }
    field.kind = Field::Kind::String;
    field.end = i + 1;
    field.width = field.end - at;
    return field;
  }
  const bool pointFirst = c == '.' && at + 1 < format.size() && format[at + 1] == '#';
  if (c != '#' && !pointFirst) {
    return std::nullopt;
  }
  std::size_t i = at;
  while (i < format.size() && format[i] == '#') {
    ++i;
  }
  field.integerDigits = i - at;
  if (i < format.size() && format[i] == '.') {
    field.hasPoint = true;
    ++i;
    const std::size_t decimalsBegin = i;
    while (i < format.size() && format[i] == '#') {
      ++i;
    }
    field.decimals = i - decimalsBegin;
  }
  field.end = i;
  return field;
}

// Appends the format's plain text from `at` up to its next field and returns that field, or
// nothing when the format ends first. `at` is left on the field.
std::optional<Field> copyTextToField(std::string_view format, std::size_t& at, std::string& out) {
  while (at < format.size()) {
    if (format[at] == '_') {
      // The character after it prints as it is; a "_" at the very end prints itself.
      if (at + 1 < format.size()) {
        ++at;
      }
      out += format[at++];
      continue;
    }
    if (std::optional<Field> field = fieldAt(format, at)) {
      return field;
    }
    out += format[at++];
  }
  return std::nullopt;
}

bool hasField(std::string_view format) {
  std::size_t at = 0;
  std::string ignored;
  return copyTextToField(format, at, ignored).has_value();
}

// The number as the field shows it, sign, digits and point, before padding: rounded to the
// field's decimals with halves away from zero, without a leading zero when the field has no
// room for one.
std::string numberText(double value, const Field& field) {
  // The game's numbers are single precision; print what that holds.
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value < 0 ? "-Inf" : "Inf";
  }
  const float single = static_cast<float>(value);
  bool negative = std::signbit(single);
  // The shortest decimal text that reads back as the same single-precision number: the digits
  // the player would expect, so 2.675 rounds to 2.68 at two decimals. It has at most 39
  // integer or 45 fraction digits.
  char buffer[128];
  const std::to_chars_result written =
      shortestFixed(std::begin(buffer), std::end(buffer), std::fabs(single));
  const std::string_view all(std::begin(buffer), static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t point = all.find('.');
  std::string integer(all.substr(0, point));
  std::string fraction(point == std::string_view::npos ? std::string_view{}
                                                       : all.substr(point + 1));

  const bool roundUp = field.decimals < fraction.size() && fraction[field.decimals] >= '5';
  if (field.decimals < fraction.size()) {
    fraction.resize(field.decimals);
  } else {
    fraction.append(field.decimals - fraction.size(), '0');
  }
  if (roundUp) {
    // Carry through the kept decimals and on into the integer digits.
    std::size_t i = fraction.size();
    bool carry = true;
    while (carry && i > 0) {
      --i;
      if (fraction[i] == '9') {
        fraction[i] = '0';
      } else {
        ++fraction[i];
        carry = false;
      }
    }
    i = integer.size();
    while (carry && i > 0) {
      --i;
      if (integer[i] == '9') {
        integer[i] = '0';
      } else {
        ++integer[i];
        carry = false;
      }
    }
    if (carry) {
      integer.insert(integer.begin(), '1');
    }
  }

  const std::size_t firstDigit = integer.find_first_not_of('0');
  integer.erase(0, firstDigit == std::string::npos ? integer.size() : firstDigit);
  if (integer.empty() && fraction.find_first_not_of('0') == std::string::npos) {
    negative = false;  // a value that rounds to zero shows no sign
  }
  const std::size_t signWidth = negative ? 1 : 0;
  if (integer.empty() && field.integerDigits > signWidth) {
    integer = "0";
  }

  std::string text = negative ? "-" : "";
  text += integer;
  if (field.hasPoint) {
    text += '.';
    text += fraction;
  }
  return text;
}

void appendNumber(std::string& out, double value, const Field& field) {
  const std::string text = numberText(value, field);
  const std::size_t width = field.integerDigits + (field.hasPoint ? 1 : 0) + field.decimals;
  if (text.size() > width) {
    out += '%';
    out += text;
    return;
  }
  out.append(width - text.size(), ' ');
  out += text;
}

void appendString(std::string& out, const std::string& value, const Field& field) {
  switch (field.kind) {
    case Field::Kind::WholeString:
      out += value;
      return;
    case Field::Kind::FirstCharacter:
      out += value.empty() ? ' ' : value.front();
      return;
    case Field::Kind::String: {
      const std::size_t shown = std::min(value.size(), field.width);
      out.append(value, 0, shown);
      out.append(field.width - shown, ' ');
      return;
    }
    case Field::Kind::Number:
      break;
  }
  throw RuntimeError(kTypeMismatch);
}

}  // namespace

std::string formatUsing(std::string_view format, std::span<const PrintItem> items) {
  if (!hasField(format)) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  std::string out;
  std::size_t at = 0;
  std::size_t next = 0;
  for (;;) {
    const std::optional<Field> field = copyTextToField(format, at, out);
    if (!field) {
      if (next >= items.size()) {
        break;
      }
      at = 0;  // items left over: the format starts again
      continue;
    }
    if (next >= items.size()) {
      break;
    }
    const PrintItem& item = items[next++];
    if (field->kind == Field::Kind::Number) {
      const double* number = std::get_if<double>(&item);
      if (number == nullptr) {
        throw RuntimeError(kTypeMismatch);
      }
      appendNumber(out, *number, *field);
    } else {
      const std::string* text = std::get_if<std::string>(&item);
      if (text == nullptr) {
        throw RuntimeError(kTypeMismatch);
      }
      appendString(out, *text, *field);
    }
    at = field->end;
  }
  return out;
}

}  // namespace vorlix
