#pragma once
// dronvik serve: the class server on the teacher's PC (docs/serve.md).
#include <iosfwd>
#include <string>
#include <vector>

namespace serve {

// `args` after "serve". Exit code 0 after SIGTERM or SIGINT, 2 for bad usage or a data
// folder, page or port that cannot be had.
int RunServe(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace serve
