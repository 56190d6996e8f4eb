#pragma once
// The page's upload of a table into a table folder of drive C:, in plain C++ so that the
// native tests check it too (webtables.cpp hands it to the page).
#include <cstdint>
#include <span>
#include <string>

namespace app {

// Stores `bytes` as the table `name` (UTF-8) of `folder` (TABELA, SEMAFOR, MERITVE): an
// existing table is replaced whole or left as it was. Empty, or the text telling why not.
std::string StoreTable(const std::string& folder, const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace app
