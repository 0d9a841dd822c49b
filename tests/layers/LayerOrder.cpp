// Keeps the layer order of src/ (see ARCHITECTURE.md): reads every
// #include "..." and #include <Q...> of every source file and prints each one
// that goes up a layer, brings Qt below the user interface, or brings test
// support into production code, as "file:line: ...". Exits 1 when it found
// any, 2 when it cannot read the tree.
//
//   LayerOrder <src folder>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The core, lowest first; then the user interface.
constexpr std::array<std::string_view, 7> kLayers = {"app",   "db",     "schema", "dataflow",
                                                     "model", "engine", "ui"};
constexpr int kUi = 6;

// Where a file or an included header sits.
enum class Place { Core, Ui, Testing, UiTesting, Top, Unknown };

struct Where {
  Place place = Place::Unknown;
  int layer = -1;  // for Core and Ui
  std::string folder;
};

// path is relative to src/, with '/' separators.
Where Locate(std::string_view path) {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {Place::Top, -1, ""};
  std::string folder(path.substr(0, slash));
  if (folder == "composition") return {Place::Top, -1, folder};
  if (folder == "testing") return {Place::Testing, -1, folder};
  if (folder == "ui" && path.substr(slash + 1).starts_with("testing/")) {
    return {Place::UiTesting, kUi, "ui/testing"};
  }
  for (size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] != folder) continue;
    return {static_cast<int>(i) == kUi ? Place::Ui : Place::Core, static_cast<int>(i), folder};
  }
  return {Place::Unknown, -1, folder};
}

bool IsTest(std::string_view path) { return path.ends_with("_test.cpp"); }

// Why a file at from may not include a header at to; "" when it may.
std::string Refusal(const Where& from, bool test, const Where& to) {
  switch (to.place) {
    case Place::Top:
      if (from.place == Place::Top) return "";
      return "the start-up wiring is included only by the program entry";
    case Place::UiTesting:
      if (from.place == Place::Top || from.place == Place::UiTesting) return "";
      if (from.place == Place::Ui && test) return "";
      return "user interface test support is for user interface tests only";
    case Place::Testing:
      if (test || from.place == Place::Top || from.place == Place::Testing) return "";
      if (from.place == Place::UiTesting) return "";
      return "test support is for tests only";
    case Place::Core:
    case Place::Ui:
      break;
    case Place::Unknown:
      return "";
  }
  switch (from.place) {
    case Place::Top:
    case Place::UiTesting:
      return "";
    case Place::Testing:
      if (to.place == Place::Ui) return "src/testing is below the user interface";
      return "";
    case Place::Ui:
      return "";
    case Place::Core:
      if (to.layer <= from.layer) return "";
      // A unit test may build what it tests with the core layers above it,
      // never with the user interface.
      if (test && to.place == Place::Core) return "";
      return std::string(to.folder) + " is above " + from.folder;
    case Place::Unknown:
      return "";
  }
  return "";
}

bool QtAllowed(const Where& from) {
  return from.place == Place::Ui || from.place == Place::UiTesting || from.place == Place::Top;
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b);
}

// The target of an #include line and its bracket ('"' or '<'); empty when the
// line is not an include.
std::string_view IncludeTarget(std::string_view line, char* bracket) {
  line = Trim(line);
  if (!line.starts_with('#')) return {};
  line = Trim(line.substr(1));
  if (!line.starts_with("include")) return {};
  line = Trim(line.substr(7));
  if (line.empty() || (line[0] != '"' && line[0] != '<')) return {};
  *bracket = line[0];
  size_t end = line.find(line[0] == '"' ? '"' : '>', 1);
  if (end == std::string_view::npos) return {};
  return line.substr(1, end - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: LayerOrder <src folder>\n";
    return 2;
  }
  const fs::path src = argv[1];
  if (!fs::is_directory(src)) {
    std::cerr << src.string() << ": not a folder\n";
    return 2;
  }
  int faults = 0;
  int files = 0;
  auto report = [&](const std::string& file, int line, const std::string& what) {
    std::cout << "src/" << file << ":" << line << ": " << what << "\n";
    ++faults;
  };
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::string rel = entry.path().lexically_relative(src).generic_string();
    Where from = Locate(rel);
    bool test = IsTest(rel);
    std::ifstream in(entry.path());
    if (!in) {
      std::cerr << "src/" << rel << ": cannot read\n";
      return 2;
    }
    ++files;
    if (from.place == Place::Unknown) {
      report(rel, 1, "folder " + from.folder + " has no place in the layer order");
      continue;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      char bracket = 0;
      std::string_view target = IncludeTarget(line, &bracket);
      if (target.empty()) continue;
      if (bracket == '<') {
        if (target.starts_with('Q') && !QtAllowed(from)) {
          report(rel, number, "includes <" + std::string(target) + ">: Qt is for src/ui only");
        }
        continue;
      }
      std::string header(target);
      if (header.find('/') == std::string::npos) {
        // Relative to the including file; generated files (moc) are not in src/.
        fs::path beside = entry.path().parent_path() / header;
        if (!fs::exists(beside)) continue;
        header = beside.lexically_relative(src).generic_string();
      }
      Where to = Locate(header);
      std::string why = Refusal(from, test, to);
      if (!why.empty()) report(rel, number, "includes \"" + std::string(target) + "\": " + why);
    }
  }
  if (files == 0) {
    std::cerr << src.string() << ": no source files\n";
    return 2;
  }
  if (faults > 0) {
    std::cout << faults << " include(s) against the layer order of ARCHITECTURE.md\n";
    return 1;
  }
  std::cout << files << " files keep the layer order\n";
  return 0;
}
