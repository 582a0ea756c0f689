/*
 * Gives each test a fresh directory made by mkdtemp under the system temp path, opens the
 * process-wide log there and, on destruction, closes the log before deleting the whole tree. The
 * free helpers read and write whole files as raw bytes, split CR LF text into lines and rewrite
 * one KEY=value line of a configuration file in place.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "core/log.h"

namespace vyr::test {

TempHome::TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vyr-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside pattern's own buffer, so afterwards pattern names the
    // directory it created.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    Log::Instance().Open(File(kLogFileName));
}

TempHome::~TempHome() {
    Log::Instance().Close();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

std::string TempHome::LogText() const { return ReadFileBytes(File(kLogFileName)); }

std::vector<std::string> TempHome::LogLines() const { return CrLfLines(LogText()); }

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Example: "a\r\nb" gives "a" and "b"; a final CR LF adds no empty line, since start then
    // equals the size, and empty text gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool SetConfigurationValue(const std::string& path, const std::string& key, const std::string& value) {
    std::string text = ReadFileBytes(path);
    const std::size_t at = text.find("\r\n" + key + "=");
    if (at == std::string::npos) return false;
    const std::size_t end = text.find("\r\n", at + 2);
    // The match starts at the line break, so at + 2 is the key's first character; the replaced
    // span runs to the next CR LF, or to the end of the text when none follows.
    text.replace(at + 2, end - at - 2, key + "=" + value);
    WriteFileBytes(path, text);
    return true;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SharedFixturesDir() {
#ifdef VYR_SHARED_FIXTURES_DIR
    std::error_code ec;
    if (std::filesystem::is_directory(VYR_SHARED_FIXTURES_DIR, ec)) return VYR_SHARED_FIXTURES_DIR;
#endif
    return {};
}

}  // namespace vyr::test
