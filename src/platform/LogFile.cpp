/*
 * Writes the run's diagnostics to a log file. The constructor makes the folder, rotates older logs
 * for a new run and opens the file. Write splits incoming text into lines and hands each to
 * WriteLineLocked, which stamps, escapes and writes it to the file and the echo stream. Text waits
 * in m_pending until its newline arrives, and the destructor writes any unfinished line. All line
 * handling runs under one mutex, so lines from several threads do not interleave.
 */
#include "platform/LogFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Environment.h"
#include "platform/LogText.h"
#include "platform/StateFolder.h"
#include "platform/SystemPath.h"

namespace {

std::string CurrentTimeStamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Only the milliseconds within the second (0 to 999) are kept here; the whole seconds come
    // from to_time_t.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return LogTimeStamp(system_clock::to_time_t(now), static_cast<int>(ms));
}

} // namespace

std::string DefaultLogPath(const EnvironmentLookup& environment)
{
    return StateFilePath(environment, "kt7-updater.log");
}

std::string DefaultLogPath()
{
    return DefaultLogPath(EnvironmentVariable);
}

void RotateLogFiles(const std::string& path, int keep)
{
    std::error_code ignored;
    const auto numbered = [&](int i) { return PathFromUtf8(i == 0 ? path : path + "." + std::to_string(i)); };
    // With keep 5, path.4 is removed, then path.3 becomes path.4 and so on down to path becoming
    // path.1. Going from the oldest down keeps each rename's target free, and errors such as a
    // missing numbered file are ignored.
    std::filesystem::remove(numbered(keep - 1), ignored);
    for (int i = keep - 2; i >= 0; --i)
        std::filesystem::rename(numbered(i), numbered(i + 1), ignored);
}

LogFileDiagnostics::LogFileDiagnostics(const std::string& path, std::FILE* echo, LogStart start) : m_echo(echo)
{
    // This reason stays only when the path is empty; otherwise it is replaced by the open error,
    // or goes unused when the file opens.
    std::string reason = "no home folder";
    if (!path.empty()) {
        std::error_code error;
        std::filesystem::create_directories(PathFromUtf8(path).parent_path(), error);
        if (start == LogStart::NewRun)
            RotateLogFiles(path, kKeptLogFiles);
        // A new run truncates, since rotation has already moved the previous log to path.1; a
        // question appends to the existing log.
        m_file = OpenFile(path, start == LogStart::NewRun ? "wbe" : "abe");
        if (m_file)
            m_path = path;
        else
            reason = std::strerror(errno);
    }
    if (!m_file && m_echo)
        std::fprintf(m_echo, "no log file (%s: %s); diagnostics are shown here only\n",
                     path.empty() ? "kt7-updater.log" : path.c_str(), reason.c_str());
}

LogFileDiagnostics::~LogFileDiagnostics()
{
    std::lock_guard lock(m_mutex);
    if (!m_pending.empty())
        WriteLineLocked(m_pending);
    if (m_file)
        std::fclose(m_file);
}

void LogFileDiagnostics::Write(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    for (;;) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            break;
        m_pending.append(text.substr(0, end));
        WriteLineLocked(m_pending);
        m_pending.clear();
        text.remove_prefix(end + 1);
    }
    m_pending.append(text);
}

bool LogFileDiagnostics::HoldsErrors() const
{
    std::lock_guard lock(m_mutex);
    return m_errorWritten && m_file;
}

void LogFileDiagnostics::WriteLineLocked(std::string_view line)
{
    // Blank lines only space out a terminal; in a time-stamped log they are noise.
    if (line.empty())
        return;
    // Once set, the flag stays set. Only lines starting with ERROR set it, and HoldsErrors also
    // requires an open file.
    m_errorWritten = m_errorWritten || line.starts_with("ERROR");
    const std::string text = CurrentTimeStamp() + " " + EscapeLogText(line) + "\n";
    if (m_file) {
        std::fwrite(text.data(), 1, text.size(), m_file);
        std::fflush(m_file);
    }
    if (m_echo) {
        std::fwrite(text.data(), 1, text.size(), m_echo);
        std::fflush(m_echo);
    }
}
