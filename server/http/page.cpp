/*
 * Builds the table's page as one string: a fixed head, one row for each TableRow, and a fixed end.
 * Text fields pass through htmlEscaped on their way in, while numbers go in as std::to_string
 * writes them. The watchLinks flag adds the Play link, a sixth heading and a sixth cell in each
 * row, and these two have to stay in step.
 */
#include "http/page.h"

namespace vorlix {

// Reads the input once and writes to a separate string, so the ampersand of a replacement is not
// escaped again. Bytes outside the five cases, UTF-8 ones among them, pass unchanged.
std::string htmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string tablePage(const std::vector<TableRow>& rows, bool watchLinks) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>VORLIX - shared table</title>\n"
      "<style>body{background:#000;color:#aaa;font-family:monospace;margin:1em}"
      "h1{color:#5ff;font-size:1.2em}table{border-collapse:collapse}"
      "td,th{padding:.2em .5em;text-align:right;white-space:nowrap}"
      "td.i{text-align:left;color:#ff5}"
      "a{color:#5ff}</style>\n</head>\n<body>\n<h1>High scores</h1>\n";
  if (watchLinks) {
    page += "<p><a href=\"vorlix.html\">Play</a></p>\n";
  }
  page += "<table>\n<tr><th>#</th><th>initials</th><th>score</th><th>level</th><th>date</th>";
  page += watchLinks ? "<th></th></tr>\n" : "</tr>\n";
  for (const TableRow& r : rows) {
    page += "<tr><td>" + std::to_string(r.rank) + "</td><td class=\"i\">" +
            htmlEscaped(r.initials) + "</td><td>" + std::to_string(r.score) + "</td><td>" +
            std::to_string(r.level) + "</td><td title=\"" + htmlEscaped(r.date) + "\">" +
            htmlEscaped(r.date.substr(0, 10)) + "</td>";
    if (watchLinks) {
      page += "<td><a href=\"vorlix.html?watch=" + htmlEscaped(r.run) +
              "&amp;game=" + std::to_string(r.game) + "\">watch</a></td>";
    }
    page += "</tr>\n";
  }
  if (rows.empty()) {
    page += "<tr><td colspan=\"5\">No games yet.</td></tr>\n";
  }
  page += "</table>\n</body>\n</html>\n";
  return page;
}

}  // namespace vorlix
