#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace vorlix {

// Formats the items through a print format, as a formatted print statement shows them:
//   #      a digit position of a right-aligned number; a minus sign takes one of them
//   .      after (or before) the #s, the decimal point; the #s behind it are the decimals
//   \  \   a string field as wide as the two backslashes and the blanks between them
//   !      the first character of a string;  &  the whole string
//   _      prints the character after it as it is
// Any other character prints as it is. A number is rounded to the field's decimals (halves away
// from zero); one too wide for its field is printed whole after a "%". After each item the
// format's text up to its next field follows; items left over after the last field start the
// format again; when the items run out, the text up to the next field ends the output.
// A format without a field throws RuntimeError("Illegal function call"); a number for a string
// field or a string for a number field throws RuntimeError("Type mismatch").
std::string formatUsing(std::string_view format, std::span<const PrintItem> items);

}  // namespace vorlix
