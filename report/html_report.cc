/*
 * Turns coverage data into static HTML: an index page and one page for each source file.
 * HtmlPageNames lists the pages and HtmlPage writes one of them, both by the same numbering, where
 * 0 is the index and n is the file at position n - 1. Small helpers return cells, heads and marks
 * as strings, which the table builders join; the index is built whole, while a file's page goes to
 * the output piece by piece. Links work because page names and element ids are formed alike
 * wherever they are used, so a change to one must reach its other uses.
 */
#include "report/html_report.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>

#include "report/text_forms.h"

namespace vrcov {

namespace {

// The class names here are a contract with the code below: high, medium and low come from Level,
// the row classes covered, partial, missed and excluded from SourceRow, and the mark classes from
// Mark. Renaming one on a single side drops its colour without any error. The raw string ends at
// the first closing parenthesis followed by a double quote, so the rules must not contain that
// pair.
constexpr const char* STYLE = R"(<style>
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; margin: 1.5em 1.5em; color: #1f2328; background: #fff; }
h1 { font-size: 1.4em; margin: 0 0 .3em 0; }
h2 { font-size: 1.1em; margin: 1.4em 0 .5em 0; }
a { color: #0550ae; text-decoration: none; }
a:hover { text-decoration: underline; }
.meta { color: #57606a; font-size: .9em; margin: 0 0 1em 0; }
table { border-collapse: collapse; }
table.list th, table.list td { padding: .3em .45em; border-bottom: 1px solid #d0d7de; text-align: right; white-space: nowrap; }
table.list th { background: #f6f8fa; font-weight: 600; }
table.list th button { font: inherit; color: inherit; background: none; border: 0; padding: 0; cursor: pointer; text-align: inherit; }
table.list th button:focus-visible { outline: 2px solid #0969da; outline-offset: 2px; }
table.list th button::after { content: " \2195"; color: #8c959f; }
table.list th[aria-sort="ascending"] button::after { content: " \25B2"; color: #1f2328; }
table.list th[aria-sort="descending"] button::after { content: " \25BC"; color: #1f2328; }
table.list td.name, table.list th.name { text-align: left; }
table.list td.name { white-space: normal; overflow-wrap: anywhere; min-width: 10em; max-width: 30em; }
table.list tr.total td { font-weight: 600; background: #f6f8fa; }
nav.pages { margin: .8em 0; }
nav.pages a { margin-right: 1em; }
.bar { display: inline-block; width: 4.5em; height: .8em; background: #f4b4b4; border-radius: 2px; overflow: hidden; vertical-align: middle; }
.bar span { display: block; height: 100%; background: #4ac26b; }
.bar.none { background: #d0d7de; }
.high { color: #1a7f37; } .medium { color: #9a6700; } .low { color: #cf222e; }
.warning { background: #fff8c5; border: 1px solid #d4a72c; padding: .5em .8em; }
table.source { font-family: ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; font-size: 13px; width: 100%; table-layout: fixed; }
table.source col.num { width: 4.5em; } table.source col.count { width: 6em; } table.source col.marks { width: 34%; }
table.source th { text-align: left; font-family: system-ui, sans-serif; font-size: 12px; color: #57606a; }
table.source td { padding: 0 .6em; vertical-align: top; }
table.source td.num { text-align: right; color: #8c959f; border-right: 1px solid #d0d7de; }
table.source td.num a { color: inherit; }
table.source td.count { text-align: right; border-right: 1px solid #d0d7de; min-width: 3em; }
table.source td.code { white-space: pre-wrap; overflow-wrap: anywhere; }
table.source td.marks { font-family: system-ui, sans-serif; font-size: 12px; overflow-wrap: anywhere; }
tr.covered td.count, tr.covered td.code { background: #dafbe1; }
tr.partial td.count, tr.partial td.code { background: #fff8c5; }
tr.missed td.count, tr.missed td.code { background: #ffebe9; }
tr.excluded td.count, tr.excluded td.code { background: #eaeef2; color: #57606a; }
.mark { display: inline-block; max-width: 100%; border-radius: 3px; padding: 0 .4em; margin: 0 .3em 1px 0; }
.mark.taken { background: #dafbe1; color: #116329; }
.mark.missed { background: #cf222e; color: #fff; font-weight: 600; }
.mark.excl { background: #eaeef2; color: #57606a; }
.mark.uncounted { background: #fff8c5; color: #7d4e00; }
.legend .mark { margin-right: .8em; }
section.mcdc { margin: 0 0 1.2em 0; }
section.mcdc h3 { font-size: 1em; margin: .8em 0 .3em 0; }
table.vectors td, table.vectors th { text-align: center; }
table.vectors td.value-T { color: #116329; } table.vectors td.value-F { color: #cf222e; } table.vectors td.value-skip { color: #8c959f; }
table.vectors tr.notrun td { color: #8c959f; }
ul.pairs { margin: .3em 0; padding-left: 1.2em; }
ul.pairs li.missed { color: #cf222e; }
code { font-family: ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; font-size: 13px; }
</style>
)";

// A column's header is a button that sorts the rows (by keyboard too; the
// header's aria-sort tells a screen reader the order); the page reads the
// same without the script.
constexpr const char* SORT_SCRIPT = R"(<script>
document.querySelectorAll("table.list").forEach(function (table) {
  var heads = table.querySelectorAll("th.sort");
  heads.forEach(function (th) {
    th.querySelector("button").addEventListener("click", function () {
      var body = table.tBodies[0], rows = Array.prototype.slice.call(body.rows);
      var descending = th.getAttribute("aria-sort") !== "descending";
      heads.forEach(function (h) { h.removeAttribute("aria-sort"); });
      th.setAttribute("aria-sort", descending ? "descending" : "ascending");
      var index = th.cellIndex;
      rows.sort(function (a, b) {
        var x = a.cells[index].getAttribute("data-sort"), y = b.cells[index].getAttribute("data-sort");
        var nx = parseFloat(x), ny = parseFloat(y);
        var order = (isNaN(nx) || isNaN(ny)) ? x.localeCompare(y) : nx - ny;
        return descending ? -order : order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
});
</script>
)";

// Used for element text and for quoted attribute values alike, such as the data-sort of a name.
std::string Html(const std::string& text) { return XmlEscape(text); }

// Gives the CSS class for a ratio, or no class when nothing is to cover. The integer division cuts
// downwards, so a ratio just under a limit stays below it: 8999 of 10000 gives 899 and is medium,
// while 9 of 10 gives 900 and is high.
std::string Level(long long covered, long long total) {
  if (total == 0) return "";
  long long permille = covered * 1000 / total;
  return permille >= 900 ? "high" : permille >= 750 ? "medium" : "low";
}

// A sort key: the fraction covered, -1 when nothing is to cover.
std::string SortKey(long long covered, long long total) {
  // As fractions start at 0, the key -1 puts rows with nothing to cover below those with 0
  // percent, instead of among them.
  if (total == 0) return "-1";
  return std::to_string(static_cast<double>(covered) / static_cast<double>(total));
}

// Draws the bar with a width in tenths of a percent, without floating point: 2 of 3 gives 666,
// written as 66.6%. As the value is cut and not rounded, 1999 of 2000 gives 99.9%, and a bar is
// full only when everything is covered. The zero test also guards the division.
std::string Bar(long long covered, long long total) {
  if (total == 0) return "<span class=\"bar none\"></span>";
  long long permille = covered * 1000 / total;
  return "<span class=\"bar\" title=\"" + std::to_string(covered) + " of " + std::to_string(total) +
         "\"><span style=\"width:" + std::to_string(permille / 10) + "." + std::to_string(permille % 10) +
         "%\"></span></span>";
}

// Two cells: the bar with the percentage, and the figures.
std::string CoverageCells(long long covered, long long total) {
  // The two cells sort differently: the first by the fraction covered, the second by the total
  // alone, so 1/8 ranks above 4/5 there. Every call fills two columns, and the table's head must
  // provide two for it.
  return "<td class=\"" + Level(covered, total) + "\" data-sort=\"" + SortKey(covered, total) + "\">" +
         Bar(covered, total) + " " + FormatPercent(covered, total) + "</td><td data-sort=\"" + std::to_string(total) +
         "\">" + std::to_string(covered) + "/" + std::to_string(total) + "</td>";
}

// Opens the body and leaves it open; whoever builds the page must end it with the closing body and
// html tags. The style is embedded, so a page needs no other file to look right.
std::string Head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\">\n<title>" +
         Html(title) + "</title>\n" + STYLE + "</head>\n<body>\n";
}

// The time comes in as seconds since the epoch and is shown in UTC, so the text depends neither on
// the clock nor on the time zone of the machine that writes the report.
std::string Meta(const Coverage& coverage, std::int64_t timestamp, const std::string& version) {
  std::time_t time = static_cast<std::time_t>(timestamp);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", &utc);
  return "<p class=\"meta\">Probe mode: " + Html(ModesOf(coverage)) + " &middot; " + when + " &middot; vrcov " +
         Html(version) + "</p>\n";
}

// Builds the file name of a source's page. The number in front keeps names apart when two
// directories hold files of the same name or when replaced characters make two names equal: the
// file at index 2 with path src/a b.cc becomes f3-a_b.cc.html. The characters left need no
// escaping in a link. The index page and HtmlPageNames both call this with the file's position in
// the coverage, which is what makes the links meet the files.
std::string PageName(std::size_t index, const std::string& displayPath) {
  std::string base = std::filesystem::path(displayPath).filename().string();
  std::string name = "f" + std::to_string(index + 1) + "-";
  // The cast matters: isalnum is undefined for negative values other than EOF, which a plain char
  // can hold for bytes above 127.
  for (char c : base) name.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_');
  return name + ".html";
}

// A header that sorts its table's rows; `first` marks the column the rows
// come sorted by.
std::string SortHead(const std::string& label, bool name = false, bool first = false) {
  // The script finds its columns by the class "sort" and compares the data-sort attributes of the
  // cells at the same position, so each body cell under such a head needs that attribute. A first
  // click sorts descending, also on the column marked as ascending here, since only a column
  // already marked descending turns to ascending.
  return std::string("<th class=\"") + (name ? "name sort" : "sort") + "\"" +
         (first ? " aria-sort=\"ascending\"" : "") + "><button type=\"button\">" + label + "</button></th>";
}

// The heads of a table of files or directories, after the name's.
std::string FigureHeads(bool withLines) {
  // The heads must agree with FigureCells in number and order: two for each CoverageCells call,
  // then one for the excluded count. That makes five columns, or seven with statement lines, and
  // both functions must get the same withLines.
  std::string heads = SortHead("Functions") + SortHead("entered") + SortHead("Decision paths") + SortHead("covered");
  if (withLines) heads += SortHead("Statement lines") + SortHead("run");
  return heads + SortHead("Excluded");
}

// The cells of a row's figures, after the name's.
std::string FigureCells(const Figures& figures, bool withLines) {
  // Also serves the total rows, which pass summed figures; the percentages there come from the
  // sums and are not averages of the rows.
  return CoverageCells(figures.functionsEntered, figures.functions) +
         CoverageCells(figures.pathsCovered, figures.paths) +
         (withLines ? CoverageCells(figures.linesCovered, figures.lines) : std::string()) + "<td data-sort=\"" +
         std::to_string(figures.excluded) + "\">" + std::to_string(figures.excluded) + "</td>";
}

std::string FilesCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

// The directory a file's page is listed under: its display path's, "." for
// none.
std::string DirectoryOf(const std::string& displayPath) {
  // So src/a.cc is listed under "src" and a plain a.cc under ".". The result is also the key by
  // which IndexPage groups the files.
  std::string directory = std::filesystem::path(displayPath).parent_path().string();
  return directory.empty() ? "." : directory;
}

// Above this many files the index lists directories first, then the files
// of each directory.
constexpr std::size_t kFlatIndexFiles = 10;

// The position travels with the figures because grouping by directory moves rows away from their
// place in the list, while PageName needs the original position to form the link.
struct IndexRow {
  std::size_t index;  // of the file in the coverage
  Figures figures;
};

// A table of files: their names (`shown` of each) linked to their pages,
// their figures, and a total row.
std::string FileTable(const Coverage& coverage, const std::vector<IndexRow>& rows, bool withLines, bool baseNames,
                      const std::string& totalLabel) {
  // With baseNames set, the File column shows and sorts by the last path component only, which
  // suits a table whose heading already names the directory. The link is formed from the full path
  // in either case.
  std::string table = "<table class=\"list\">\n<thead><tr>" + SortHead("File", true, true) + FigureHeads(withLines) +
                      "</tr></thead>\n<tbody>\n";
  Figures total;
  for (const IndexRow& row : rows) {
    const std::string& path = coverage.files[row.index].displayPath;
    std::string shown = baseNames ? std::filesystem::path(path).filename().string() : path;
    total.Add(row.figures);
    table += "<tr><td class=\"name\" data-sort=\"" + Html(shown) + "\"><a href=\"" + PageName(row.index, path) +
             "\">" + Html(shown) + "</a></td>" + FigureCells(row.figures, withLines) + "</tr>\n";
  }
  // The total sits in the table's foot, and the script reorders only the rows of the first body,
  // so the total stays at the bottom however the rows are sorted.
  return table + "</tbody>\n<tfoot><tr class=\"total\"><td class=\"name\">" + Html(totalLabel) + " (" +
         FilesCount(rows.size()) + ")</td>" + FigureCells(total, withLines) + "</tr></tfoot>\n</table>\n";
}

// Builds the index in one of two layouts, chosen by the number of files. withLines is settled once
// for the whole coverage, so the heads, rows and totals of all tables on the page have the same
// columns, even where a single file has no statement lines.
std::string IndexPage(const Coverage& coverage, std::int64_t timestamp, const std::string& version) {
  const bool withLines = HasStatementLines(coverage);
  std::string page = Head("Coverage report") + "<h1 id=\"top\">Decision path coverage</h1>\n" +
                     Meta(coverage, timestamp, version);
  std::vector<IndexRow> rows;
  // The figures are worked out once per file here and then reused for the file's row, its
  // directory's row and the totals.
  for (std::size_t i = 0; i < coverage.files.size(); ++i) rows.push_back({i, FileFigures(coverage.files[i])});
  // Ten files still make a single flat table with full paths; from eleven on the page is split by
  // directory.
  if (rows.size() <= kFlatIndexFiles) {
    page += FileTable(coverage, rows, withLines, false, "Total");
    return page + SORT_SCRIPT + "</body>\n</html>\n";
  }
  // Many files: a table of the directories (each a link to its files), then
  // the files of each directory.
  std::map<std::string, std::vector<IndexRow>> directories;
  // The map brings the directories into name order, which the ascending mark on the Directory
  // column relies on. Within a directory the files keep their order from the coverage.
  for (const IndexRow& row : rows) directories[DirectoryOf(coverage.files[row.index].displayPath)].push_back(row);
  std::string table = "<h2>Directories</h2>\n<table class=\"list\">\n<thead><tr>" +
                      SortHead("Directory", true, true) + SortHead("Files") + FigureHeads(withLines) +
                      "</tr></thead>\n<tbody>\n";
  // One loop fills both the directory table and the sections under it, so a directory's link and
  // the heading it leads to get the same id. The sections are kept in a string of their own
  // because they follow the finished table.
  std::string sections;
  Figures total;
  std::size_t number = 0;
  for (const auto& [directory, files] : directories) {
    // Numbered ids (d1, d2 and so on) avoid having to turn a directory name, which may hold spaces
    // or slashes, into a valid anchor.
    std::string id = "d" + std::to_string(++number);
    Figures figures;
    for (const IndexRow& row : files) figures.Add(row.figures);
    // Every file falls into exactly one directory, so adding the directories' sums counts each
    // file once.
    total.Add(figures);
    table += "<tr><td class=\"name\" data-sort=\"" + Html(directory) + "\"><a href=\"#" + id + "\">" +
             Html(directory) + "/</a></td><td data-sort=\"" + std::to_string(files.size()) + "\">" +
             std::to_string(files.size()) + "</td>" + FigureCells(figures, withLines) + "</tr>\n";
    sections += "<h2 id=\"" + id + "\">" + Html(directory) + "/</h2>\n" +
                FileTable(coverage, files, withLines, true, directory + "/") +
                "<nav class=\"pages\"><a href=\"#top\">&uarr; directories</a></nav>\n";
  }
  table += "</tbody>\n<tfoot><tr class=\"total\"><td class=\"name\">Total (" + FilesCount(rows.size()) +
           ")</td><td>" + std::to_string(rows.size()) + "</td>" + FigureCells(total, withLines) +
           "</tr></tfoot>\n</table>\n";
  return page + table + sections + SORT_SCRIPT + "</body>\n</html>\n";
}

// Renders one outcome as a coloured label. The order of the tests decides which state wins: no
// counter, then not compiled, then excluded, then never taken, then taken. An excluded outcome
// thus never shows as missed, even with a count of 0; it shows the count beside its label.
std::string Mark(const FileCoverage& file, const Probe& probe) {
  std::string text = ProbeText(file, probe);
  std::uint64_t count = file.Count(probe);
  // Worked out before the label, because a missed outcome is worded with KindSpelling and all
  // others with KindTakenSpelling.
  bool missed = probe.counter >= 0 && count == 0 && !file.Excluded(probe) && !file.NotCompiled(probe);
  std::string label = missed ? KindSpelling(probe.kind, text) : KindTakenSpelling(probe.kind, text);
  // Adds the probe's text only for kinds whose spelling does not already contain it, so that it is
  // not shown twice.
  if (!SpellingHoldsText(probe.kind) && !text.empty()) label += ": " + text;
  if (probe.counter < 0) return "<span class=\"mark uncounted\" title=\"not counted\">" + Html(label) + "</span>";
  if (file.NotCompiled(probe))
    return "<span class=\"mark uncounted\" title=\"not compiled\">" + Html(label) + "</span>";
  if (file.Excluded(probe))
    return "<span class=\"mark excl\" title=\"excluded\">" + Html(label) + " &times;" + std::to_string(count) + "</span>";
  if (missed) return "<span class=\"mark missed\" title=\"never taken\">" + Html(label) + "</span>";
  return "<span class=\"mark taken\" title=\"taken " + std::to_string(count) + " times\">" + Html(label) + " &times;" +
         std::to_string(count) + "</span>";
}

// Builds one row of the source table. A null info means a line without counts, which gets no
// colour and an empty count cell; a null text leaves the code cell empty, as for lines past the
// end of the source. The row's colour comes from info alone.
std::string SourceRow(const FileCoverage& file, int line, const std::string* text, const LineInfo* info,
                      const std::vector<const Probe*>& uncounted, const std::string& mcdcMarks) {
  std::string status, count, marks, title;
  if (info != nullptr) {
    int paths = 0, taken = 0;
    for (const Probe* probe : info->probes) {
      marks += Mark(file, *probe);
      // An excluded outcome keeps its mark but stays out of both sums, so it can neither spoil nor
      // improve the line's status.
      if (file.Excluded(*probe)) continue;
      ++paths;
      if (file.Count(*probe) > 0) ++taken;
    }
    count = std::to_string(info->count);
    // A statement line that never ran and is not excluded takes this branch even when it has
    // outcomes: it then reads "never run" instead of, say, "2 of 2 paths missed".
    if (info->probes.empty() || (info->statement && info->count == 0 && !file.Excluded(line))) {
      // A statement line: run or not.
      status = file.Excluded(line) ? "excluded" : info->count > 0 ? "covered" : "missed";
      if (status == "missed") title = " title=\"never run\"";
    } else {
      // No path left means that every outcome on the line is excluded. With three outcomes, one of
      // them excluded and one of the others taken, paths is 2 and taken is 1: the line is partial,
      // with the title "1 of 2 paths missed".
      status = paths == 0 ? "excluded" : taken == paths ? "covered" : taken == 0 ? "missed" : "partial";
      if (status == "partial" || status == "missed")
        title = " title=\"" + std::to_string(paths - taken) + " of " + std::to_string(paths) + " paths missed\"";
    }
  }
  // These outcomes are added after the status is settled, so they show on the line without
  // changing its colour or its sums.
  for (const Probe* probe : uncounted) marks += Mark(file, *probe);
  marks += mcdcMarks;
  // The function table and the condition sections link to this id, so its form must stay the same
  // in all three places.
  std::string id = "L" + std::to_string(line);
  return "<tr" + (status.empty() ? std::string() : " class=\"" + status + "\"") + " id=\"" + id +
         "\"><td class=\"num\"><a href=\"#" + id + "\">" + std::to_string(line) + "</a></td><td class=\"count\"" + title + ">" +
         count + "</td><td class=\"code\">" + (text == nullptr ? std::string() : Html(*text)) + "</td><td class=\"marks\">" +
         marks + "</td></tr>\n";
}

// A decision of several conditions: its conditions, every vector of its
// evaluation with how often it ran, and for each condition the pair that
// shows it or the vector that would.  Plain HTML: readable without a script.
std::string ConditionSection(const DecisionFindings& findings, McdcCriterion criterion) {
  const ConditionDecision& decision = *findings.decision;
  const std::size_t n = decision.conditions.size();
  // The marks that FilePage puts on the decision's source line link to this id.
  std::string id = "D" + std::to_string(decision.decision);
  std::string out = "<section class=\"mcdc\" id=\"" + id + "\"><h3><a href=\"#L" + std::to_string(decision.line) +
                    "\">Line " + std::to_string(decision.line) + "</a>: ";
  // Conditions are numbered from 0 in the data and from 1 on the page, so the first one reads C1;
  // the vectors below follow the same rule.
  auto condition = [&decision](std::size_t k) {
    return "C" + std::to_string(k + 1) + " <code>" + Html(FlatText(decision.conditions[k])) + "</code>";
  };
  // Without vectors there are no pairs to show, so the section only lists whether each condition
  // was seen true and seen false, and ends here. A condition that lacks either value is marked as
  // missed.
  if (!decision.withVectors) {
    out += std::to_string(n) + " conditions, recorded by their conditions alone (condition coverage, no MC/DC)</h3>\n"
           "<ul class=\"pairs\">\n";
    for (std::size_t k = 0; k < n; ++k) {
      const ConditionFinding& finding = findings.conditions[k];
      bool both = finding.seenTrue && finding.seenFalse;
      out += std::string("<li") + (both ? "" : " class=\"missed\"") + ">" + condition(k) + ": " +
             (finding.seenTrue ? "seen true" : "never true") + ", " + (finding.seenFalse ? "seen false" : "never false") +
             "</li>\n";
    }
    return out + "</ul></section>\n";
  }
  std::size_t shown = 0;
  for (const ConditionFinding& finding : findings.conditions) shown += finding.shown ? 1 : 0;
  out += "MC/DC " + std::to_string(shown) + " of " + std::to_string(n) + " conditions shown (" +
         McdcCriterionName(criterion) + ")</h3>\n<table class=\"list vectors\">\n<thead><tr><th>Vector</th>";
  for (std::size_t k = 0; k < n; ++k) out += "<th>" + condition(k) + "</th>";
  out += "<th>Outcome</th><th>Evaluations</th></tr></thead>\n<tbody>\n";
  // findings.executed runs parallel to decision.vectors: entry v tells whether vector v ran, and a
  // row that did not run is greyed.
  for (std::size_t v = 0; v < decision.vectors.size(); ++v) {
    const TestVector& vector = decision.vectors[v];
    out += std::string("<tr") + (findings.executed[v] ? "" : " class=\"notrun\"") + "><td>" + std::to_string(v + 1) +
           "</td>";
    // One cell per condition, in the order of the heads above; a value other than T or F gets the
    // grey class for skipped conditions.
    for (char value : vector.values)
      out += std::string("<td class=\"") + (value == 'T' ? "value-T" : value == 'F' ? "value-F" : "value-skip") +
             "\">" + std::string(1, value) + "</td>";
    out += std::string("<td>") + (vector.outcome ? "T" : "F") + "</td><td>" +
           (findings.executed[v] ? "ran" : "not run") + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n<ul class=\"pairs\">\n";
  for (std::size_t k = 0; k < n; ++k) {
    const ConditionFinding& finding = findings.conditions[k];
    // The pair holds two positions in decision.vectors, so a pair of 0 and 2 reads "vectors 1 and
    // 3".
    if (finding.shown) {
      out += "<li>" + condition(k) + ": shown by vectors " + std::to_string(finding.pair[0] + 1) + " and " +
             std::to_string(finding.pair[1] + 1) + "</li>\n";
      continue;
    }
    out += "<li class=\"missed\">" + condition(k) + ": not shown";
    // The hint has three forms. With both entries at 0 or above, they are positions and are
    // printed plus one, and the first vector is spelled out. A negative second entry is printed
    // negated and less one: the hint 2 and -5 reads "vectors 3 and 4". With a negative first entry
    // no advice is given and the line ends at "not shown".
    if (finding.hint[0] >= 0 && finding.hint[1] >= 0)
      out += "; vector " + std::to_string(finding.hint[0] + 1) + " (" + Html(VectorSpelling(decision.vectors[finding.hint[0]])) +
             ") would show it with vector " + std::to_string(finding.hint[1] + 1);
    else if (finding.hint[0] >= 0)
      out += "; vectors " + std::to_string(finding.hint[0] + 1) + " and " + std::to_string(-finding.hint[1] - 1) +
             " would show it";
    out += "</li>\n";
  }
  return out + "</ul></section>\n";
}

// Writes a file's page in order: summary, function table, condition sections, then the source with
// its marks. The condition sections come before the source rows for another reason too: their loop
// collects the marks that those rows show.
void FilePage(const Coverage& coverage, const FileCoverage& file, std::int64_t timestamp, const std::string& version,
              ReportText& out, McdcCriterion criterion) {
  Figures figures = FileFigures(file);
  const std::string nav = "<nav class=\"pages\"><a href=\"index.html\">&larr; all files</a><a href=\"#functions\">"
                          "Functions</a><a href=\"#source\">Source</a><a href=\"#top\">&uarr; top</a></nav>\n";
  out += Head(file.displayPath + " - coverage") + nav + "<h1 id=\"top\">" + Html(file.displayPath) + "</h1>\n" +
         Meta(coverage, timestamp, version);
  // A single row needs no sorting, so the heads here are plain and the script leaves this table
  // alone. The statement line columns depend on this file's own lines, unlike on the index, and
  // the same test must guard both the heads and the cells.
  out += "<table class=\"list\">\n<thead><tr><th class=\"name\"></th><th>Functions</th><th>entered</th>"
          "<th>Decision paths</th><th>covered</th>" +
          std::string(file.map.lines.empty() ? "" : "<th>Statement lines</th><th>run</th>") +
          "<th>Excluded</th></tr></thead>\n<tbody><tr class=\"total\"><td class=\"name\">This file</td>" +
          CoverageCells(figures.functionsEntered, figures.functions) +
          CoverageCells(figures.pathsCovered, figures.paths) +
          (file.map.lines.empty() ? std::string() : CoverageCells(figures.linesCovered, figures.lines)) + "<td>" +
          std::to_string(figures.excluded) + "</td></tr></tbody>\n</table>\n";

  out += "<h2 id=\"functions\">Functions</h2>\n<table class=\"list\">\n<thead><tr>" + SortHead("Function", true, true) +
         SortHead("Line") + SortHead("Entered") + SortHead("Decision paths") + SortHead("covered") +
         "</tr></thead>\n<tbody>\n";
  for (const Function& function : file.map.functions) {
    Figures of = FunctionFigures(file, function.index);
    const Probe* entry = EntryOf(file, function.index);
    // A function without an entry probe is still listed, with a count of 0.
    std::uint64_t entries = entry != nullptr ? file.Count(*entry) : 0;
    FunctionState state = StateOf(file, function.index);
    bool excluded = !FunctionInFigures(file, function.index);
    // A number is shown only for an entered function; any other state is shown in words. For the
    // order, functions whose figures count no entry use 0, so the words never reach the numeric
    // sort.
    std::string entered = state == FunctionState::kEntered ? std::to_string(entries) : StateSpelling(state);
    out += "<tr id=\"F" + std::to_string(function.index) + "\"><td class=\"name\" data-sort=\"" + Html(function.name) + "\"><a href=\"#L" +
            std::to_string(function.line) + "\">" + Html(function.name) + "</a></td><td data-sort=\"" +
            std::to_string(function.line) + "\">" + std::to_string(function.line) + "</td><td class=\"" +
            (excluded ? "" : of.functionsEntered != 0 ? "high" : "low") + "\" data-sort=\"" +
            std::to_string(of.functionsEntered != 0 ? entries : 0) + "\">" + entered + "</td>" +
            CoverageCells(of.pathsCovered, of.paths) + "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  // The decisions of several conditions, each marked on its line.
  std::vector<DecisionFindings> findings = FileDecisionFindings(file, criterion);
  std::map<int, std::string> mcdcMarks;
  if (!findings.empty()) {
    ConditionFigures conditions = FileConditionFigures(file, findings, -1, true);
    out += "<h2 id=\"mcdc\">Conditions and MC/DC</h2>\n<p>MC/DC (" + std::string(McdcCriterionName(criterion)) + "): " +
           std::to_string(conditions.mcdcShown) + " of " + std::to_string(conditions.mcdcConditions) +
           " conditions shown; conditions seen true and false: " + std::to_string(conditions.conditionsCovered) + " of " +
           std::to_string(conditions.conditions) + ".</p>\n";
    // A decision outside the figures gets neither a section nor a mark, so no mark links to a
    // section that is absent.
    for (const DecisionFindings& decision : findings) {
      if (!decision.inFigures) continue;
      out += ConditionSection(decision, criterion);
      // Counts the conditions that are complete by the decision's own measure: shown by a pair
      // where vectors were recorded, else seen both true and false. The mark is green only if all
      // are: two of three gives a red "MC/DC 2/3".
      std::size_t shown = 0, n = decision.conditions.size();
      for (const ConditionFinding& finding : decision.conditions)
        shown += (decision.decision->withVectors ? finding.shown : finding.seenTrue && finding.seenFalse) ? 1 : 0;
      // Appends instead of assigning, because several decisions can stand on one line and each
      // needs its own link.
      mcdcMarks[decision.decision->line] += std::string("<a class=\"mark ") + (shown == n ? "taken" : "missed") +
                                            "\" href=\"#D" + std::to_string(decision.decision->decision) + "\">" +
                                            (decision.decision->withVectors ? "MC/DC " : "conditions ") +
                                            std::to_string(shown) + "/" + std::to_string(n) + "</a>";
    }
  }
  out += "<h2 id=\"source\">Source</h2>\n";
  out += "<p class=\"legend\"><span class=\"mark taken\">taken &times;count</span><span class=\"mark missed\">never "
          "taken</span><span class=\"mark excl\">excluded</span><span class=\"mark uncounted\">not counted or not "
          "compiled</span></p>\n";
  // An unreadable source does not stop the page: the counted lines still get rows further down,
  // only without code.
  if (!file.sourceRead)
    out += "<p class=\"warning\">The source file " + Html(file.map.source) + " could not be read (" +
            Html(file.sourceError) + "); the counted lines follow without their text.</p>\n";

  std::map<int, LineInfo> lines = FileLines(file, true);
  // Gathers by line the probes that have no counter or were not compiled, so that the source rows
  // can show them too. The pointers refer into file.map.probes, which stays unchanged while the
  // page is written.
  std::map<int, std::vector<const Probe*>> uncounted;
  for (const Probe& probe : file.map.probes)
    if (probe.counter < 0 || file.NotCompiled(probe)) uncounted[probe.line].push_back(&probe);
  // One shared empty list gives lines without such probes something to refer to, with no vector
  // built or copied for each row.
  static const std::vector<const Probe*> NONE;
  // Joins what is known of a line from the three maps. It looks up with find because operator[]
  // would insert an empty entry and turn a plain source line into one that seems to have counts.
  auto rowOf = [&](int line, const std::string* text) {
    auto info = lines.find(line);
    auto extra = uncounted.find(line);
    auto marks = mcdcMarks.find(line);
    return SourceRow(file, line, text, info == lines.end() ? nullptr : &info->second,
                     extra == uncounted.end() ? NONE : extra->second,
                     marks == mcdcMarks.end() ? std::string() : marks->second);
  };
  out += "<table class=\"source\">\n<colgroup><col class=\"num\"><col class=\"count\"><col class=\"code\"><col "
         "class=\"marks\"></colgroup>\n<thead><tr><th>Line</th><th>Count</th><th>Source</th><th>Outcomes</th></tr>"
         "</thead>\n<tbody>\n";
  // Lines are numbered from 1 while sourceLines starts at 0, hence the minus one below. With no
  // source text last is 0, the loop does nothing, and every counted line falls to the step after
  // it.
  int last = static_cast<int>(file.sourceLines.size());
  for (int line = 1; line <= last; ++line) out += rowOf(line, &file.sourceLines[line - 1]);
  // Counted lines past the end of the text (or all of them, without it).
  std::map<int, bool> rest;
  // The map serves as an ordered set: a line found in both sources appears once, and the rows come
  // in ascending order.
  for (const auto& [line, info] : lines)
    if (line > last) rest[line] = true;
  for (const auto& [line, probes] : uncounted)
    if (line > last) rest[line] = true;
  for (const auto& [line, unused] : rest) out += rowOf(line, nullptr);
  out += "</tbody>\n</table>\n" + nav;
  // The script runs as soon as the browser reads it and finds only the tables already parsed, so
  // it has to follow all of them.
  out += SORT_SCRIPT;
  out += "</body>\n</html>\n";
}

}  // namespace

// The position in this list is the page number that HtmlPage takes, so the order must stay as it
// is: the index first, then the files in coverage order. Without any files, the index is still
// listed.
std::vector<std::string> HtmlPageNames(const Coverage& coverage) {
  std::vector<std::string> names{"index.html"};
  for (std::size_t i = 0; i < coverage.files.size(); ++i) names.push_back(PageName(i, coverage.files[i].displayPath));
  return names;
}

// Writes a single page per call, so pages can be produced one at a time. The page number must lie
// within the list from HtmlPageNames, as it is used as a position without a check: page 3 is
// coverage.files[2]. The criterion matters for file pages only; the index does not use it.
void HtmlPage(const Coverage& coverage, std::size_t page, std::int64_t timestamp, const std::string& version,
              ReportText& out, McdcCriterion criterion) {
  if (page == 0) out += IndexPage(coverage, timestamp, version);
  else FilePage(coverage, coverage.files[page - 1], timestamp, version, out, criterion);
}

}  // namespace vrcov
