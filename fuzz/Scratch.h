#pragma once
// A scratch folder of the fuzz process, shared by every target.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this process under the system's temporary folder, removed at exit.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "pp-fuzz-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        static std::filesystem::path kept = t;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(kept, ec);
        });
        return kept;
    }();
    return dir;
}

}  // namespace fuzz
