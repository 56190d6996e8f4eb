/*
 * Builds the teacher's pages as strings of HTML, the class report as CSV and the script that polls
 * the list. Page puts the shared head and styles around a body, while Token, Hidden and PostButton
 * make the parts of the forms. Page inserts the body as it is, so text from outside goes through
 * Html where the body is put together. ClassRows is used twice: ClassPage sets its rows into the
 * table at first, and TeacherScript later replaces the table's contents with new rows. Nothing
 * here reads the database; callers pass in the records.
 */
#include "serve/teacherpage.h"

#include "serve/text.h"

namespace serve {

namespace {

// Escapes `title` but not `body`, which is markup already. The colour classes in the styles are
// verdict states, which ClassRows writes as the cell's class; "waiting" has no colour. Only
// ClassPage asks for the script, as it alone has the list to refresh.
std::string Page(const std::string& title, const std::string& body, bool withScript = false) {
    return "<!DOCTYPE html>\n<html lang=\"sl\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           Html(title) +
           "</title><style>"
           "body{font:15px sans-serif;margin:1.5em;max-width:72em;color:#222}"
           "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.25em .5em;text-align:left;vertical-align:top}"
           "th{background:#eee}.agrees{background:#dfd}.differs{background:#fed}.unrunnable,.cut{background:#fdd}"
           "form{margin:.5em 0}fieldset{margin:1em 0}label{display:block;margin:.3em 0}code{font-size:1.2em}"
           "</style></head><body>" +
           body + (withScript ? "<script src=\"/teacher/teacher.js\"></script>" : "") + "</body></html>\n";
}

// The hidden field that carries the session's token; each form that posts has to include it.
std::string Token(const std::string& csrf) { return "<input type=\"hidden\" name=\"_csrf\" value=\"" + Html(csrf) + "\">"; }

// A form that is just a button. `label` and the token are escaped here; `action` and `fields` go
// in as they are, so they must be fixed text or markup made by Hidden.
std::string PostButton(const std::string& action, const std::string& csrf, const std::string& label,
                       const std::string& fields = {}) {
    return "<form method=\"post\" action=\"" + action + "\">" + Token(csrf) + fields + "<button>" + Html(label) +
           "</button></form>";
}

// `value` is escaped, `name` is not and has to be a plain literal.
std::string Hidden(const std::string& name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + Html(value) + "\">";
}

}  // namespace

// No verdict means that the hand-in still waits for grading. The last line takes any state not
// named above it, so a new state would read as one that cannot be run until it gets a line of its
// own.
std::string StateText(const std::optional<VerdictRecord>& verdict) {
    if (!verdict) return "v ocenjevanju";
    if (verdict->state == "agrees") return "ujema se";
    if (verdict->state == "differs") return "razlikuje se";
    if (verdict->state == "cut") return "prekinjeno: teče predolgo";
    return "ni mogoče zagnati";
}

std::string LoginPage(const std::string& csrf, bool wrongPassword) {
    return Page("Dronvik: učitelj",
                "<h1>Dronvik: prijava učitelja</h1>" +
                    std::string(wrongPassword ? "<p><strong>Geslo ni pravo.</strong></p>" : "") +
                    "<form method=\"post\" action=\"/teacher/login\">" + Token(csrf) +
                    "<label>Geslo <input type=\"password\" name=\"password\" autofocus></label>"
                    "<button>Prijava</button></form>");
}

std::string RefusedPage() {
    return Page("Dronvik: učitelj", "<h1>Samo za učitelja</h1><p><a href=\"/teacher\">Prijava</a></p>");
}

// `why` is escaped here, so callers pass plain text, not markup.
std::string RefusalPage(const std::string& why) {
    return Page("Dronvik: učitelj", "<h1>Ni sprejeto</h1><p>" + Html(why) + "</p><p><a href=\"/teacher\">Razredi</a></p>");
}

// The same path serves two purposes: a link with ?id= opens a class, a POST with a name adds one.
std::string Dashboard(const std::vector<ClassInfo>& classes, const std::string& csrf) {
    std::string body = "<h1>Dronvik: razredi</h1><ul>";
    for (const ClassInfo& c : classes)
        body += "<li><a href=\"/teacher/class?id=" + std::to_string(c.id) + "\">" + Html(c.name) + "</a> (koda <code>" +
                Html(c.code) + "</code>)</li>";
    body += "</ul><form method=\"post\" action=\"/teacher/class\">" + Token(csrf) +
            "<label>Nov razred <input name=\"name\" maxlength=\"60\" required></label><button>Dodaj</button></form>" +
            PostButton("/teacher/logout", csrf, "Odjava");
    return Page("Dronvik: razredi", body);
}

// One row of seven cells per student: name, number of hand-ins, latest hand-in, verdict, mark,
// findings and chart link. The script puts these rows in through innerHTML, so the escaping here
// matters for the refreshed list as much as for the first page.
std::string ClassRows(const std::vector<StudentLatest>& list) {
    std::string rows;
    for (const StudentLatest& entry : list) {
        rows += "<tr><td>" + Html(entry.student.name) + "</td><td>" + std::to_string(entry.handIns) + "</td>";
        if (!entry.latest) {
            // The five columns after the name and the count are joined into one, so the row still
            // fills the table's seven.
            rows += "<td colspan=\"5\">še ni oddal(a)</td></tr>";
            continue;
        }
        const HandIn& h = *entry.latest;
        const std::string id = std::to_string(h.id);
        // The state as a key for the styles and data-state, apart from the words shown, which
        // StateText gives. "waiting" stands for a missing verdict and is not a state of a record.
        const std::string state = entry.verdict ? entry.verdict->state : "waiting";
        rows += "<td><a href=\"/teacher/handin?id=" + id + "\">" + Html(h.name) + "</a><br><small>" + Html(h.received) +
                "</small></td><td class=\"" + Html(state) + "\" data-state=\"" + Html(state) + "\">" +
                Html(StateText(entry.verdict));
        if (entry.verdict) {
            rows += "<br><small>" + Html(entry.verdict->firstDifference) + "<br>" + Html(entry.verdict->summary) + "</small>";
        }
        rows += "</td><td class=\"mark\">" + Html(entry.verdict ? entry.verdict->mark : "") + "</td><td><small>" +
                Html(entry.verdict ? entry.verdict->findings : "") + "</small></td><td>";
        // A link to the chart is offered only for the two states that come from a comparison; a
        // hand-in that was cut, cannot be run or still waits leaves the cell empty.
        if (entry.verdict && (state == "agrees" || state == "differs"))
            rows += "<a href=\"/teacher/chart?id=" + id + "\">diagram</a>";
        rows += "</td></tr>";
    }
    return rows;
}

// `version` should belong to the same moment as `list`: the script sends it back to ask whether
// anything has changed since.
std::string ClassPage(const ClassInfo& c, const std::optional<Assignment>& assignment,
                      const std::vector<StudentLatest>& list, std::int64_t version, const std::string& csrf) {
    // The class id goes into each form that changes something in this class, as a POST carries no
    // ?id= of its own.
    const std::string id = std::to_string(c.id), classField = Hidden("class", id);
    std::string body = "<p><a href=\"/teacher\">Razredi</a></p><h1>" + Html(c.name) + "</h1><p>Koda razreda: <code>" +
                       Html(c.code) + "</code></p>";
    body += "<fieldset><legend>Naloga</legend>";
    if (assignment) {
        // The seconds are cut to a whole number for display, so 10.5 shows as 10. An empty scale
        // shows a dash, and empty signals are left out.
        body += "<p><strong>" + Html(assignment->title) + "</strong>: vzorec " + Html(assignment->referenceName) + ", " +
                Html(std::to_string(static_cast<int>(assignment->seconds))) + " s, lestvica " +
                Html(assignment->markScale.empty() ? "—" : assignment->markScale) +
                (assignment->signals.empty() ? "" : ", signali " + Html(assignment->signals)) + "</p>";
    } else {
        body += "<p>Razred še nima naloge.</p>";
    }
    // multipart/form-data is what makes a browser send the contents of the two files; with the
    // default encoding only their names would arrive.
    body += "<form method=\"post\" action=\"/teacher/assignment\" enctype=\"multipart/form-data\">" + Token(csrf) + classField +
            "<label>Naslov <input name=\"title\" maxlength=\"60\" required></label>"
            "<label>Vzorčna tabela (.DAT) <input type=\"file\" name=\"reference\" accept=\".dat,.DAT\" required></label>"
            "<label>Scenarij <input type=\"file\" name=\"scenario\" accept=\".txt\"></label>"
            "<label>Tipka za ustavitev po sekundah <input name=\"seconds\" value=\"10\" size=\"5\"></label>"
            "<label>Signali za oceno (prazno: vsi) <input name=\"signals\" placeholder=\"I1-I5,R1,D/A\"></label>"
            "<label>Lestvica ocen <input name=\"scale\" value=\"5=100 4=85 3=70 2=50 1=0\"></label>"
            "<button>Nova naloga</button></form></fieldset>";
    body += "<p><a href=\"/teacher/handins.zip?class=" + id + "\">Vse oddaje (zip)</a> · <a href=\"/teacher/report.html?class=" +
            id + "\">Poročilo</a> · <a href=\"/teacher/report.csv?class=" + id +
            "\">Seznam (CSV)</a> · <a href=\"/teacher/codes.png?class=" + id + "\">List osebnih kod</a></p>";
    // The button names the change, not the present state: while verdicts are shown it offers to
    // hide them and sends show=0, otherwise show=1.
    body += PostButton("/teacher/verdicts", csrf, c.showVerdicts ? "Skrij ocene dijakom" : "Pokaži ocene dijakom",
                       classField + Hidden("show", c.showVerdicts ? "0" : "1"));
    body += "<form method=\"post\" action=\"/teacher/codes\">" + Token(csrf) + classField +
            "<label>Osebne kode: <input name=\"count\" value=\"30\" size=\"4\"></label><button>Dodaj</button></form>";
    // The script finds the table body by its id and reads data-class and data-version from it, so
    // these names have to match those in TeacherScript.
    body += "<table><thead><tr><th>Dijak</th><th>Št. oddaj</th><th>Zadnja oddaja</th><th>Presoja</th><th>Ocena</th>"
            "<th>Preverjanje</th><th></th></tr></thead><tbody id=\"list\" data-class=\"" + id + "\" data-version=\"" +
            std::to_string(version) + "\">" + ClassRows(list) + "</tbody></table>";
    return Page("Dronvik: " + c.name, body, true);
}

// Each line has the ten fields of the header and ends in CR LF, the usual line end of CSV. Text
// goes through Csv, which adds the quotes; the count is a number and needs none.
std::string ClassReport(const ClassInfo& c, const std::vector<StudentLatest>& list) {
    std::string csv = "razred,dijak,oddaj,datoteka,prejeto,sha256,presoja,ocena,prva razlika,povzetek\r\n";
    for (const StudentLatest& entry : list) {
        csv += Csv(c.name) + ',' + Csv(entry.student.name) + ',' + std::to_string(entry.handIns);
        if (entry.latest) {
            csv += ',' + Csv(entry.latest->name) + ',' + Csv(entry.latest->received) + ',' + Csv(entry.latest->sha256) + ',' +
                   Csv(StateText(entry.verdict)) + ',' + Csv(entry.verdict ? entry.verdict->mark : "") + ',' +
                   Csv(entry.verdict ? entry.verdict->firstDifference : "") + ',' +
                   Csv(entry.verdict ? entry.verdict->summary : "");
        } else {
            // Seven commas make seven empty fields after the first three, so a student without a
            // hand-in still fills all ten columns.
            csv += ",,,,,,,";
        }
        csv += "\r\n";
    }
    return csv;
}

// Does nothing on a page without the list. The next poll is set only after the last one has ended,
// so slow answers never overlap. Any status but 200 leaves the rows and the version as they were.
const std::string& TeacherScript() {
    // The list asks every two seconds whether anything changed (204 when not).
    static const std::string script = R"js('use strict';
(() => {
  const list = document.getElementById('list');
  if (!list) return;
  async function poll() {
    try {
      const response = await fetch(`/teacher/list?class=${list.dataset.class}&version=${list.dataset.version}`,
                                   {credentials: 'same-origin'});
      if (response.status === 200) {
        const {version, rows} = await response.json();
        list.innerHTML = rows;
        list.dataset.version = version;
      }
    } catch (error) { /* the server is restarting: ask again */ }
    setTimeout(poll, 2000);
  }
  setTimeout(poll, 2000);
})();
)js";
    return script;
}

}  // namespace serve
