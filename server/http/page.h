#pragma once

// The shared table as a page of its own, every field escaped.

#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace vorlix {

// Text as it stands in HTML, in an element or a quoted attribute.
std::string htmlEscaped(std::string_view text);

// The page; with `watchLinks` each row links to watching its run in the game's page, served
// beside it (vorlix.html?watch=RUN).
std::string tablePage(const std::vector<TableRow>& rows, bool watchLinks);

}  // namespace vorlix
