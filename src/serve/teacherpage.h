#pragma once
// The teacher's pages, made on the server: the login, the classes, one class with its
// assignment and its list of students, the CSV report, and the small script that keeps
// the list up to date.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "serve/database.h"

namespace serve {

std::string LoginPage(const std::string& csrf, bool wrongPassword);
std::string RefusedPage();
// Why a form of the teacher's was refused.
std::string RefusalPage(const std::string& why);
std::string Dashboard(const std::vector<ClassInfo>& classes, const std::string& csrf);
std::string ClassPage(const ClassInfo& classInfo, const std::optional<Assignment>& assignment,
                      const std::vector<StudentLatest>& list, std::int64_t version, const std::string& csrf);
// The list's rows, as the class page shows them and the script replaces them.
std::string ClassRows(const std::vector<StudentLatest>& list);
// A line per student: the latest hand-in and its verdict.
std::string ClassReport(const ClassInfo& classInfo, const std::vector<StudentLatest>& list);
const std::string& TeacherScript();

// What a verdict's state is called on the pages.
std::string StateText(const std::optional<VerdictRecord>& verdict);

}  // namespace serve
