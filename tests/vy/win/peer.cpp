/*
 * Lets a Win32 test under Wine run Unix tools. Paths become Unix names through Wine, and
 * peer_shell writes a shell script in the current directory, starts it with /bin/sh through
 * CreateProcess, and gets the script's output and exit status back through files.
 */
#include "tests/vy/win/peer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <windows.h>

std::string peer_unix_path(const std::string &path) {
    WCHAR wide[MAX_PATH];
    // A length of -1 converts the terminator too; a failed conversion gives an empty string.
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return {};
    char *unix_name = wine_get_unix_file_name(wide);
    if (!unix_name) return {};
    std::string result = unix_name;
    HeapFree(GetProcessHeap(), 0, unix_name);
    return result;
}

std::vector<unsigned char> peer_file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int peer_shell(const std::string &script, std::string *out) {
    // Wine does not pass a Unix child's exit status on: the script writes it to a file.
    const std::string name = "peer_run.sh", output = "peer_run.out", status = "peer_run.status";
    // Removing the old status first keeps the wait below from seeing an earlier run's file.
    std::remove(status.c_str());
    {
        std::ofstream file(name, std::ios::binary);
        // The status goes to a ".part" file that is then renamed, so the status file only exists
        // once it is complete.
        file << "{\n"
             << script << "\n} >'" << peer_unix_path(output) << "' 2>&1\necho $? >'"
             << peer_unix_path(status) << ".part'\nmv '" << peer_unix_path(status) << ".part' '"
             << peer_unix_path(status) << "'\n";
    }
    std::string command = "/bin/sh " + peer_unix_path(name);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // The status file is written last; the Unix child may outlive its Windows handle.
    for (int i = 0; i < 600 && GetFileAttributesA(status.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    if (out) {
        std::vector<unsigned char> text = peer_file_bytes(output);
        out->assign(text.begin(), text.end());
    }
    std::vector<unsigned char> code = peer_file_bytes(status);
    // A status file that never appeared gives -1.
    return code.empty() ? -1 : std::atoi(std::string(code.begin(), code.end()).c_str());
}
